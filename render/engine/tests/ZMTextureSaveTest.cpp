/*
 * Checks what a texture keeps when it is saved and loaded, copied or measured. Some tests send a
 * texture through Save and Load; others build a chunk word by word, in the layout of data version
 * 7 or 4, so that block sizes, unknown formats and damaged values can be tried one at a time. A
 * hand-built chunk gets its version, is opened for writing, filled with identified sections and
 * closed before Load sees it. Source and target are separate textures in one engine context, so a
 * value found in the target came from the chunk or from the target itself.
 */
#include "engine/core/ZMBitmapProperties.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMDependencyContext.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr ZMDWORD kSaveFlags = 0xFFF000;
constexpr DWORD kRawImages = 0x20000;
// The same number as kSaveFlags in another role: this one is a section identifier inside the
// chunk, the other a mask handed to Save.
constexpr DWORD kStateBlock = 0xFFF000;

class TextureSave : public ::testing::Test {
protected:
    // The object is created in the engine's context and the tests never delete it. Loops ask for
    // the name "L" again and again, so a name need not be unique.
    ZMTexture *NewTexture(const char *iName = "T") {
        return static_cast<ZMTexture *>(m_Engine.Context().CreateObject(ZMCID_TEXTURE, iName));
    }
    // Two 4 x 2 slots whose pixels tell them apart.
    static void FillTwoSlots(ZMBitmapData &ioBitmap) {
        for (int slot = 0; slot < 2; ++slot) {
            // A fatal assertion in a helper ends only the helper; the calling test runs on.
            ASSERT_TRUE(ioBitmap.CreateImage(4, 2, 32, slot));
            // The slot goes into bits 16 and up and the pixel's index into the low bits. Pixel (2,
            // 1) of slot 1 has index 6 and becomes 0xFF010006.
            for (int i = 0; i < 8; ++i)
                ioBitmap.SetPixel(i % 4, i / 4, 0xFF000000 | DWORD(slot << 16 | i), slot);
        }
    }
    // A chunk of the present layout: the state block's words and two raw slots.
    static std::unique_ptr<ZMStateChunk> StateBlockChunk(const std::vector<DWORD> &iBlock) {
        auto chunk = std::make_unique<ZMStateChunk>(ZMCID_TEXTURE, nullptr);
        // Version 7 goes with the single state block, version 4 with a section for each setting.
        chunk->SetDataVersion(7);
        chunk->StartWrite();
        chunk->WriteIdentifier(kStateBlock);
        // The number of words is left to the caller because the reader has to work out their
        // meaning from it.
        for (DWORD word : iBlock)
            chunk->WriteDword(word);
        WriteTwoRawSlots(*chunk);
        chunk->CloseChunk();
        return chunk;
    }
    // Both slots get the same picture, so tests using this can check the count and the colour but
    // not which slot is which. The description borrows the local pixels, so both images have to be
    // written before this returns.
    static void WriteTwoRawSlots(ZMStateChunk &ioChunk) {
        std::vector<DWORD> pixels(8, 0xFF102030);
        YxImageDesc image;
        YxPixelFormatToImageDesc(_32_ARGB8888, image);
        image.Width = 4;
        image.Height = 2;
        // Four pixels of 4 bytes each.
        image.BytesPerLine = 16;
        image.Image = reinterpret_cast<BYTE *>(pixels.data());
        ioChunk.WriteIdentifier(kRawImages);
        // The slot count comes before the images.
        ioChunk.WriteInt(2);
        ioChunk.WriteRawImage(image);
        ioChunk.WriteRawImage(image);
    }

    ZMTestRenderEngine m_Engine;
};

TEST_F(TextureSave, EveryFieldRoundTripsThroughAStateChunk) {
    ZMTexture *texture = NewTexture();
    ZMBitmapData &bitmap = texture->GetBitmapData();
    FillTwoSlots(bitmap);
    bitmap.SetCurrentSlot(1);
    bitmap.SetTransparentColor(0x00ABCDEF);
    bitmap.SetTransparent(TRUE);
    bitmap.SetDesiredVideoFormat(_16_ARGB4444);
    bitmap.SetPickThreshold(77);
    bitmap.SetSaveOptions(ZMBITMAP_RAWDATA);
    bitmap.SetSystemCaching(ZMBITMAP_VIDEOSHADOW);
    ZMBitmapProperties format("tga");
    bitmap.SetSaveFormat(&format);
    // A fresh texture has a count of -1, so the 0 found after loading must have come from the
    // chunk.
    texture->UseMipmap(0);
    // The caller owns the chunk that Save returns.
    std::unique_ptr<ZMStateChunk> chunk(texture->Save(nullptr, kSaveFlags));
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->GetChunkClassID(), ZMCID_TEXTURE);

    ZMTexture *loaded = NewTexture("L");
    ASSERT_EQ(loaded->Load(chunk.get(), nullptr), ZMERR_OK);
    ZMBitmapData &back = loaded->GetBitmapData();
    EXPECT_EQ(back.GetSlotCount(), 2);
    EXPECT_EQ(back.GetWidth(), 4);
    EXPECT_EQ(back.GetHeight(), 2);
    EXPECT_EQ(back.GetCurrentSlot(), 1);
    EXPECT_TRUE(back.IsTransparent());
    EXPECT_EQ(back.GetTransparentColor(), 0x00ABCDEFu);
    EXPECT_EQ(back.GetDesiredVideoFormat(), _16_ARGB4444);
    // The texture holds the desired format a second time, outside its bitmap data, and both have
    // to agree after a load.
    EXPECT_EQ(loaded->GetDesiredVideoFormatCopy(), _16_ARGB4444);
    EXPECT_EQ(back.GetPickThreshold(), 77);
    EXPECT_EQ(back.GetSaveOptions(), ZMBITMAP_RAWDATA);
    EXPECT_EQ(back.GetSystemCaching(), ZMBITMAP_VIDEOSHADOW);
    ASSERT_NE(back.GetSaveFormat(), nullptr);
    EXPECT_EQ(back.GetSaveFormat()->m_Size, format.m_Size);
    EXPECT_STREQ(back.GetSaveFormat()->m_Ext.CStr(), "tga");
    EXPECT_EQ(loaded->GetMipmapCount(), 0);
    for (int slot = 0; slot < 2; ++slot)
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(loaded->GetBitmapData().GetPixel(i % 4, i / 4, slot),
                      0xFF000000 | DWORD(slot << 16 | i));
}

// User level 0 is already half the image: for 8 x 4 it is 4 x 2 and level 1 is 2 x 1. Level 2
// would have no height left, so asking for it fails.
TEST_F(TextureSave, UserLevelsRoundTripWithTheirPixels) {
    ZMTexture *texture = NewTexture();
    ASSERT_TRUE(texture->Create(8, 4));
    ASSERT_TRUE(texture->SetUserMipMapMode(TRUE));
    YxImageDesc level;
    ASSERT_TRUE(texture->GetUserMipMapLevel(1, level));
    // The description points at the texture's own level, so this write changes what Save stores.
    // Index 1 is the second and last pixel of the 2 x 1 level.
    reinterpret_cast<DWORD *>(level.Image)[1] = 0x80FF0000;
    std::unique_ptr<ZMStateChunk> chunk(texture->Save(nullptr, kSaveFlags));

    ZMTexture *loaded = NewTexture("L");
    ASSERT_EQ(loaded->Load(chunk.get(), nullptr), ZMERR_OK);
    YxImageDesc back;
    ASSERT_TRUE(loaded->GetUserMipMapLevel(1, back));
    EXPECT_EQ(back.Width, 2);
    EXPECT_EQ(back.Height, 1);
    ASSERT_NE(back.Image, nullptr);
    EXPECT_EQ(reinterpret_cast<const DWORD *>(back.Image)[1], 0x80FF0000u);
    EXPECT_FALSE(loaded->GetUserMipMapLevel(2, back));
    EXPECT_NE(loaded->GetMipmapCount(), 0);
}

// Save still returns a chunk here; its class id is what shows that the texture's own part was left
// out.
TEST_F(TextureSave, WithoutFileOrSaveFlagsOnlyTheBehavioralPartIsSaved) {
    ZMTexture *texture = NewTexture();
    texture->Create(4, 4);
    std::unique_ptr<ZMStateChunk> chunk(texture->Save(nullptr, 0));
    ASSERT_NE(chunk, nullptr);
    EXPECT_NE(chunk->GetChunkClassID(), ZMCID_TEXTURE);
    EXPECT_EQ(NewTexture("L")->Load(nullptr, nullptr), ZMERR_INVALIDPARAMETER);
}

// The first word holds flags, and the meaning of the rest follows from their number and from bit
// 0x200. Four words give colour, slot and format. With three, the last is the format if the bit is
// set and the slot if not. With two, the second is the format if the bit is set and the colour if
// not.
TEST_F(TextureSave, TheStateBlockIsReadByItsSize) {
    constexpr DWORD kTransparent = 0x100, kDesired = 0x200;
    struct Case {
        std::vector<DWORD> block;
        DWORD colour;
        int slot;
        // UNKNOWN_PF marks a row whose block stores no format.
        YX_PIXELFORMAT desired;
        BOOL transparent;
    };
    // In the second row three words with bit 0x200 give colour 0x445566 and a format, so the slot
    // stays 0; in the third, without the bit, the last word is slot 1. The closing rows set the
    // limit for formats: 37 is still taken as it is, while 38 and 40 fall back to _16_ARGB1555.
    const Case cases[] = {
        {{kDesired | kTransparent, 0x112233, 1, _16_RGB565}, 0x112233, 1, _16_RGB565, TRUE},
        {{kDesired, 0x445566, _16_ARGB4444}, 0x445566, 0, _16_ARGB4444, FALSE},
        {{kTransparent, 0x778899, 1}, 0x778899, 1, UNKNOWN_PF, TRUE},
        {{kDesired, _24_RGB888}, 0, 0, _24_RGB888, FALSE},
        {{kTransparent, 0xAABBCC}, 0xAABBCC, 0, UNKNOWN_PF, TRUE},
        // A format this program does not know.
        {{kDesired, 0, 0, 40}, 0, 0, _16_ARGB1555, FALSE},
        {{kDesired, 0, 0, 38}, 0, 0, _16_ARGB1555, FALSE},
        {{kDesired, 0, 0, 37}, 0, 0, _RESERVED_37, FALSE},
    };
    for (const Case &c : cases) {
        std::unique_ptr<ZMStateChunk> chunk = StateBlockChunk(c.block);
        ZMTexture *loaded = NewTexture("L");
        // Without a stored format the texture keeps its own.
        const YX_PIXELFORMAT before = loaded->GetBitmapData().GetDesiredVideoFormat();
        // The texture's own format has to be read before Load, or the comparison would prove
        // nothing.
        const YX_PIXELFORMAT desired = c.desired == UNKNOWN_PF ? before : c.desired;
        ASSERT_EQ(loaded->Load(chunk.get(), nullptr), ZMERR_OK);
        // The row number comes from the address within the array, so c has to stay a reference.
        const int row = int(&c - cases);
        ZMBitmapData &bitmap = loaded->GetBitmapData();
        EXPECT_EQ(bitmap.GetSlotCount(), 2) << row;
        EXPECT_EQ(bitmap.GetTransparentColor(), c.colour) << row;
        EXPECT_EQ(bitmap.GetCurrentSlot(), c.slot) << row;
        EXPECT_EQ(bitmap.GetDesiredVideoFormat(), desired) << row;
        EXPECT_EQ(loaded->GetDesiredVideoFormatCopy(), desired) << row;
        EXPECT_EQ(bitmap.IsTransparent(), c.transparent) << row;
        // The low byte of each first word is 0, and that byte is the mipmap count.
        EXPECT_EQ(loaded->GetMipmapCount(), 0) << row;
    }
}

TEST_F(TextureSave, TheStateBlockCarriesMipmapsMapsAndSaveOptions) {
    // The first word is 0x208FF. Its low byte 0xFF is read as a signed -1 for the mipmap count,
    // 0x800 marks a volume map, and the 2 from bit 16 up is the save option.
    std::unique_ptr<ZMStateChunk> chunk = StateBlockChunk({0xFF | 0x800 | (2u << 16), 0});
    ZMTexture *loaded = NewTexture("L");
    // Moves the count away from the fresh texture's -1, so that finding -1 later proves it was
    // loaded.
    loaded->UseMipmap(0);
    ASSERT_EQ(loaded->Load(chunk.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(loaded->GetMipmapCount(), -1);
    EXPECT_TRUE(loaded->GetBitmapData().IsVolumeMap());
    EXPECT_FALSE(loaded->GetBitmapData().IsCubeMap());
    EXPECT_EQ(loaded->GetBitmapData().GetSaveOptions(), ZMBITMAP_IMAGEFORMAT);
}

// Save options and caching are enumerations a damaged file can leave: the
// texture keeps its own and the load says so.
TEST_F(TextureSave, OptionsAFileNamesWronglyLeaveTheTexturesOwn) {
    struct Case {
        // Names the damaged setting and is also the text the console line must contain.
        const char *what;
        DWORD caching, options;
        BOOL older;
    };
    // Each row damages one of the two settings and leaves the other valid, so one load shows both
    // the refusal and the normal path.
    const Case cases[] = {
        {"save option", ZMBITMAP_DISCARD, 5, FALSE},
        {"save option", ZMBITMAP_DISCARD, 0xFF, FALSE},
        {"save option", ZMBITMAP_DISCARD, 9, TRUE},
        {"system caching", 3, ZMBITMAP_EXTERNAL, FALSE},
        {"system caching", 0xFFFFFFFF, ZMBITMAP_EXTERNAL, TRUE},
    };
    for (const Case &c : cases) {
        ZMStateChunk chunk(ZMCID_TEXTURE, nullptr);
        chunk.SetDataVersion(c.older ? 4 : 7);
        chunk.StartWrite();
        chunk.WriteIdentifier(0x800000);
        chunk.WriteDword(c.caching);
        // The older layout gives the save option a section of its own after the images. The newer
        // one packs it into the flag word, where option 5 becomes 0x50000.
        if (c.older) {
            WriteTwoRawSlots(chunk);
            chunk.WriteIdentifier(0x80000);
            chunk.WriteDword(c.options);
        } else {
            chunk.WriteIdentifier(kStateBlock);
            chunk.WriteDword(c.options << 16);
            chunk.WriteDword(0);
            WriteTwoRawSlots(chunk);
        }
        chunk.CloseChunk();
        ZMTexture *loaded = NewTexture("L");
        ZMBitmapData &bitmap = loaded->GetBitmapData();
        // Neither value occurs as the valid one in the rows above, so a kept setting can be told
        // from a loaded one.
        bitmap.SetSaveOptions(ZMBITMAP_INCLUDEORIGINAL);
        bitmap.SetSystemCaching(ZMBITMAP_VIDEOSHADOW);
        // Leaves only this load's messages to count below.
        m_Engine.Context().ClearConsole();
        ASSERT_EQ(loaded->Load(&chunk, nullptr), ZMERR_OK) << c.what;
        const bool options = std::string(c.what) == "save option";
        EXPECT_EQ(bitmap.GetSaveOptions(), options ? ZMBITMAP_INCLUDEORIGINAL : ZMBITMAP_EXTERNAL)
            << c.options;
        EXPECT_EQ(bitmap.GetSystemCaching(), options ? ZMBITMAP_DISCARD : ZMBITMAP_VIDEOSHADOW) << c.caching;
        EXPECT_EQ(bitmap.GetSlotCount(), 2) << "the rest loads";
        const std::vector<std::string> lines = m_Engine.Context().GetConsoleTexts();
        ASSERT_EQ(lines.size(), 1u) << c.what;
        EXPECT_NE(lines[0].find(c.what), std::string::npos) << lines[0];
    }
}

// Data version 4: a section for each setting, and an image description of
// 13 words after the mipmap count whose addresses are meaningless here.
TEST_F(TextureSave, AChunkOfTheOlderLayoutLoads) {
    ZMStateChunk chunk(ZMCID_TEXTURE, nullptr);
    chunk.SetDataVersion(4);
    chunk.StartWrite();
    WriteTwoRawSlots(chunk);
    // The key colour and then the transparency switch share this section.
    chunk.WriteIdentifier(0x8000);
    chunk.WriteDword(0x00FF00FF);
    chunk.WriteDword(1);
    chunk.WriteIdentifier(0x2000);
    chunk.WriteInt(1);
    chunk.WriteIdentifier(0x40000);
    chunk.WriteInt(0);
    // 13 words are the 52 bytes that the first word states. They describe a 4 x 2 image with 8
    // bytes per line and 16 bits per pixel; the masks 0xF800, 0x7E0 and 0x1F are what turn into
    // _16_RGB565 as the desired format.
    const DWORD desc[13] = {52, 0, 4, 2, 8, 16, 0xF800, 0x7E0, 0x1F, 0, 0, 0xDEADBEEF, 0xCAFEF00D};
    for (DWORD word : desc)
        chunk.WriteDword(word);
    chunk.WriteIdentifier(0x80000);
    chunk.WriteDword(ZMBITMAP_EXTERNAL);
    chunk.CloseChunk();

    ZMTexture *loaded = NewTexture("L");
    ASSERT_EQ(loaded->Load(&chunk, nullptr), ZMERR_OK);
    ZMBitmapData &bitmap = loaded->GetBitmapData();
    EXPECT_EQ(bitmap.GetSlotCount(), 2);
    EXPECT_EQ(bitmap.GetPixel(3, 1, 1), 0xFF102030u);
    EXPECT_EQ(bitmap.GetTransparentColor(), 0x00FF00FFu);
    EXPECT_TRUE(bitmap.IsTransparent());
    EXPECT_EQ(bitmap.GetCurrentSlot(), 1);
    EXPECT_EQ(loaded->GetMipmapCount(), 0);
    EXPECT_EQ(bitmap.GetDesiredVideoFormat(), _16_RGB565);
    EXPECT_EQ(bitmap.GetSaveOptions(), ZMBITMAP_EXTERNAL);
}

// The record is copied as long as its first word says.
TEST_F(TextureSave, ASaveFormatRecordMustFitWhatTheChunkHeld) {
    struct Case {
        int stored;  // bytes in the chunk
        int claimed; // the record's first word
        BOOL kept;
    };
    // A record is kept if its claimed length is positive and within the stored bytes, as with 72
    // of 100. It is dropped if it claims 200 of 72, if the length is 0 or negative, or if 2 bytes
    // cannot even hold the length. 300 of 300 is dropped too, so fitting the chunk is not enough.
    const Case cases[] = {{72, 72, TRUE}, {100, 72, TRUE}, {72, 200, FALSE},  {8, 72, FALSE},
                          {72, 0, FALSE}, {72, -4, FALSE}, {300, 300, FALSE}, {2, 2, FALSE}};
    for (const Case &c : cases) {
        std::vector<BYTE> record(size_t(c.stored), 0);
        // A record of 2 bytes has no room for the length, and copying it would write past the
        // vector.
        if (c.stored >= 4)
            memcpy(record.data(), &c.claimed, sizeof(int));
        ZMStateChunk chunk(ZMCID_TEXTURE, nullptr);
        chunk.SetDataVersion(7);
        chunk.StartWrite();
        chunk.WriteIdentifier(kStateBlock);
        chunk.WriteDword(0);
        chunk.WriteDword(0);
        // After a state block this identifier carries the save format record; in version 4 it
        // carries the save option.
        chunk.WriteIdentifier(0x80000);
        chunk.WriteBuffer(c.stored, record.data());
        chunk.CloseChunk();
        ZMTexture *loaded = NewTexture("L");
        // A dropped record is no load error: the rest loads and the save format stays null.
        ASSERT_EQ(loaded->Load(&chunk, nullptr), ZMERR_OK);
        EXPECT_EQ(loaded->GetBitmapData().GetSaveFormat() != nullptr, c.kept) << c.stored << " " << c.claimed;
    }
}

TEST_F(TextureSave, MemoryOccupationCountsTheStoredImages) {
    ZMTexture *empty = NewTexture("E");
    // Measuring an empty texture first keeps the object's own size out of the expected numbers.
    const int base = empty->GetMemoryOccupation();
    ZMTexture *texture = NewTexture();
    FillTwoSlots(texture->GetBitmapData());
    // Each slot costs a pointer, and each image 4 * 2 * 4 = 32 bytes of pixels plus 12. With
    // 8-byte pointers that is 16 + 88 = 104 bytes above the base.
    EXPECT_EQ(texture->GetMemoryOccupation(), base + 2 * int(sizeof(void *)) + 2 * (4 * 2 * 4 + 12));
    texture->GetBitmapData().FreeSlotPixels(0);
    // Freeing the pixels keeps the slot, so both pointers still count: 16 + 44 = 60 with 8-byte
    // pointers.
    EXPECT_EQ(texture->GetMemoryOccupation(), base + 2 * int(sizeof(void *)) + (4 * 2 * 4 + 12));
}

TEST_F(TextureSave, ACopyTakesTheImagesAndSettings) {
    ZMTexture *texture = NewTexture();
    ZMBitmapData &bitmap = texture->GetBitmapData();
    FillTwoSlots(bitmap);
    bitmap.SetSlotFileName(1, "second.tga");
    bitmap.SetCurrentSlot(1);
    bitmap.SetTransparent(TRUE);
    bitmap.SetTransparentColor(0x123456);
    bitmap.SetPickThreshold(9);
    bitmap.SetDesiredVideoFormat(_16_RGB555);
    texture->UseMipmap(0);
    ZMTexture *copy = NewTexture("C");
    ZMDependencyContext dependencies(&m_Engine.Context());
    ASSERT_EQ(copy->CopyFrom(texture, dependencies), ZMERR_OK);
    ZMBitmapData &back = copy->GetBitmapData();
    EXPECT_EQ(back.GetSlotCount(), 2);
    // Index 1 * 4 + 2 = 6 in slot 1.
    EXPECT_EQ(back.GetPixel(2, 1, 1), 0xFF010006u);
    EXPECT_NE(back.LockSurfacePtr(1), bitmap.LockSurfacePtr(1)) << "pixels of its own";
    EXPECT_STREQ(back.GetSlotFileName(1), "second.tga");
    EXPECT_EQ(back.GetCurrentSlot(), 1);
    EXPECT_TRUE(back.IsTransparent());
    EXPECT_EQ(back.GetTransparentColor(), 0x123456u);
    EXPECT_EQ(back.GetPickThreshold(), 9);
    EXPECT_EQ(back.GetDesiredVideoFormat(), _16_RGB555);
    EXPECT_EQ(copy->GetDesiredVideoFormatCopy(), _16_RGB555);
    EXPECT_EQ(copy->GetMipmapCount(), 0);
}

} // namespace
