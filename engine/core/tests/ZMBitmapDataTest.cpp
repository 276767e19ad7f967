/*
 * Tests ZMBitmapData in memory: its slots and their shared size, pixel access, colour key and
 * border alpha, resizing, and saving to and loading from a ZMStateChunk. Most chunks come from
 * SaveToChunk, while the damaged or unusual ones are written field by field to reach cases that
 * Save would not produce. A chunk is left closed after writing, so StartRead comes before each
 * seek or load. Bitmaps mostly have a null context; a ZMTestContext is used where global options
 * or console messages matter.
 */
#include "engine/core/ZMBitmapData.h"
#include "engine/persistence/ZMBlockCodec.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/ZMTestContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Distinct values under which Save files its sections; Load must be given the same set to find
// them.
const ZMBitmapDataIdentifiers kIds = {0x10, 0x20, 0x40, 0x80, 0x100};

// Lets a unique_ptr release chunks through ZMDeleteStateChunk, also when a failed ASSERT leaves a
// test early.
struct ChunkDeleter {
    void operator()(ZMStateChunk *iChunk) const { ZMDeleteStateChunk(iChunk); }
};
typedef std::unique_ptr<ZMStateChunk, ChunkDeleter> ChunkPtr;

// Save only asks whether a composition is being written.
ZMFile *AnyFile() {
    // Static, so the address stays valid after the return. What counts is that it is not null.
    static int file;
    return reinterpret_cast<ZMFile *>(&file);
}

// Two 2 x 2 slots whose pixels tell slot and position apart.
void FillTwoSlots(ZMBitmapData &ioBitmap) {
    for (int slot = 0; slot < 2; ++slot) {
        ASSERT_TRUE(ioBitmap.CreateImage(2, 2, 32, slot));
        // The slot goes into the red byte and the position into blue: slot 1 at (0, 1) has i = 2
        // and holds 0xFF010002.
        for (int i = 0; i < 4; ++i)
            ioBitmap.SetPixel(i % 2, i / 2, 0xFF000000 | (slot << 16) | i, slot);
    }
}

// The chunk comes back closed, so callers must call StartRead before reading. A null iFile saves
// outside a composition, a non-null one as part of it, which is when the external option applies.
ChunkPtr SaveToChunk(ZMBitmapData &iBitmap, ZMFile *iFile) {
    ChunkPtr chunk(ZMCreateStateChunk(1));
    chunk->StartWrite();
    iBitmap.Save(chunk.get(), iFile, kIds);
    chunk->CloseChunk();
    return chunk;
}

} // namespace

TEST(ZMBitmapData, FirstImageFixesTheSize) {
    ZMTestContext context;
    ZMBitmapData bitmap(&context);
    // A new bitmap has no image and so starts invalid; creating the first one replaces that flag
    // with a request to restore.
    EXPECT_EQ(bitmap.GetFlags(), (ZMDWORD)ZMBITMAPDATA_INVALID);
    EXPECT_EQ(bitmap.GetSaveOptions(), ZMBITMAP_USEGLOBAL);
    ASSERT_TRUE(bitmap.CreateImage(64, 32, 32, 0));
    EXPECT_EQ(bitmap.GetFlags(), (ZMDWORD)ZMBITMAPDATA_FORCERESTORE);
    EXPECT_EQ(bitmap.GetPixel(5, 5), 0xFF000000u) << "a new image is opaque black";
    // All slots share one size, so 32 x 32 is refused while slot 0 holds 64 x 32.
    EXPECT_FALSE(bitmap.CreateImage(32, 32, 32, 1));
    // Asking for slot 2 of a one-slot bitmap grows it to three and leaves slot 1 without pixels.
    EXPECT_TRUE(bitmap.CreateImage(64, 32, 32, 2));
    EXPECT_EQ(bitmap.GetSlotCount(), 3);
    EXPECT_EQ(bitmap.LockSurfacePtr(1), nullptr) << "slots made on the way are empty";
    // With the slots gone the size is free again, and the 32 x 32 image refused before is now
    // accepted.
    ASSERT_TRUE(bitmap.ReleaseAllSlots());
    EXPECT_TRUE(bitmap.CreateImage(32, 32, 32, 1));
    EXPECT_EQ(bitmap.GetWidth(), 32);
    // A side of zero is refused and the bitmap is then flagged invalid. A side one past the
    // maximum is refused as well.
    EXPECT_FALSE(bitmap.CreateImage(0, 8, 32, 0));
    EXPECT_TRUE(bitmap.GetFlags() & ZMBITMAPDATA_INVALID);
    EXPECT_FALSE(bitmap.CreateImage(ZM_IMAGE_MAXSIDE + 1, 8, 32, 0));
    // Pins the number itself, so that renumbering the flag does not go unnoticed.
    EXPECT_EQ(ZMBITMAPDATA_DYNAMIC, 0x40);
}

TEST(ZMBitmapData, ReleasingTheLastSlotMovesTheCurrentOneBack) {
    ZMBitmapData bitmap(nullptr);
    FillTwoSlots(bitmap);
    // Slot 1 is both current and last, so releasing it would leave the current index past the end
    // if it did not move to 0.
    ASSERT_TRUE(bitmap.SetCurrentSlot(1));
    EXPECT_FALSE(bitmap.SetCurrentSlot(2));
    ASSERT_TRUE(bitmap.ReleaseSlot(1));
    EXPECT_EQ(bitmap.GetCurrentSlot(), 0);
    EXPECT_TRUE(bitmap.ToRestore());
    // One slot is left, so index 1 no longer exists and the second release is refused.
    EXPECT_FALSE(bitmap.ReleaseSlot(1));
    ASSERT_TRUE(bitmap.ReleaseSlot(0));
    EXPECT_TRUE(bitmap.GetFlags() & ZMBITMAPDATA_INVALID);
    EXPECT_EQ(bitmap.LockSurfacePtr(), nullptr);
}

// Slots given up serve the slots made next, in the same bitmap or another:
// a new slot holds neither the pixels nor the file name of an old one, and
// the slots still held keep theirs.
TEST(ZMBitmapData, SlotsGivenUpComeBackFresh) {
    // Repeated so that later rounds run on slots that bitmaps of earlier rounds have given up.
    for (int round = 0; round < 24; ++round) {
        ZMBitmapData old(nullptr);
        FillTwoSlots(old);
        ASSERT_TRUE(old.SetSlotFileName(0, "kept.bmp"));
        ASSERT_TRUE(old.SetSlotFileName(1, "dropped.bmp"));
        // Slot 1 is released before fresh grows, so that what it held is there to be reused, and
        // old then grows back to two slots. Neither may show "dropped.bmp" or its pixels.
        ASSERT_TRUE(old.ReleaseSlot(1));
        ZMBitmapData fresh(nullptr);
        ASSERT_TRUE(fresh.SetSlotCount(3));
        ASSERT_TRUE(old.SetSlotCount(2));
        for (int slot = 0; slot < 3; ++slot) {
            EXPECT_STREQ(fresh.GetSlotFileName(slot), "");
            EXPECT_EQ(fresh.LockSurfacePtr(slot), nullptr);
        }
        EXPECT_STREQ(old.GetSlotFileName(1), "");
        EXPECT_EQ(old.LockSurfacePtr(1), nullptr);
        EXPECT_STREQ(old.GetSlotFileName(0), "kept.bmp");
        EXPECT_EQ(old.GetPixel(1, 1, 0), 0xFF000003u);
        // Filling and naming a slot of fresh must not reach into slot 0 of old, which is still
        // held; the two surfaces have to be different memory.
        ASSERT_TRUE(fresh.CreateImage(2, 2, 32, 2));
        ASSERT_TRUE(fresh.SetSlotFileName(2, "new.bmp"));
        EXPECT_STREQ(old.GetSlotFileName(0), "kept.bmp");
        EXPECT_NE(fresh.LockSurfacePtr(2), old.LockSurfacePtr(0));
    }
}

TEST(ZMBitmapData, PixelAccessStaysInsideTheImage) {
    ZMBitmapData bitmap(nullptr);
    FillTwoSlots(bitmap);
    struct Case {
        int x, y, slot;
        BOOL inside;
    };
    // The image is 2 x 2 with two slots, so 2 is the first column, row or slot outside. A slot of
    // -1 is accepted, while negative coordinates are not.
    const Case cases[] = {{0, 0, 0, TRUE},  {1, 1, 1, TRUE},   {1, 0, -1, TRUE},  {2, 0, 0, FALSE},
                          {0, 2, 0, FALSE}, {-1, 0, 0, FALSE}, {0, -1, 1, FALSE}, {0, 0, 2, FALSE}};
    for (const Case &c : cases) {
        // A write outside returns FALSE and a read there gives 0, so the two calls have to agree
        // on what is inside.
        EXPECT_EQ(bitmap.SetPixel(c.x, c.y, 0x12345678, c.slot), c.inside)
            << c.x << "," << c.y << " " << c.slot;
        EXPECT_EQ(bitmap.GetPixel(c.x, c.y, c.slot), c.inside ? 0x12345678u : 0u) << c.x << "," << c.y;
    }
    EXPECT_EQ(bitmap.GetPixel(0, 1, 1), 0xFF010002u) << "the row below is untouched";
    // The slot itself remains, but with no pixels to write to even (0, 0) is refused.
    bitmap.FreeSlotPixels(1);
    EXPECT_FALSE(bitmap.SetPixel(0, 0, 1, 1));
}

TEST(ZMBitmapData, SlotImagesAreConvertedTo32Bits) {
    ZMBitmapData bitmap(nullptr);
    // Bytes lie in memory as blue, green, red, so 1, 2, 3 read as 0x030201. A line is 2 * 3 = 6
    // bytes, without padding.
    BYTE *bgr = new BYTE[6]{1, 2, 3, 4, 5, 6};
    YxImageDesc desc;
    desc.Width = 2;
    desc.Height = 1;
    desc.BitsPerPixel = 24;
    desc.BytesPerLine = 6;
    desc.RedMask = 0xFF0000;
    desc.GreenMask = 0xFF00;
    desc.BlueMask = 0xFF;
    ASSERT_TRUE(bitmap.SetSlotImage(0, bgr, desc));
    // The top byte is masked off because the source has no alpha to compare with.
    EXPECT_EQ(bitmap.GetPixel(0, 0) & 0xFFFFFF, 0x030201u);
    EXPECT_EQ(bitmap.GetPixel(1, 0) & 0xFFFFFF, 0x060504u);
    EXPECT_FALSE(bitmap.SetSlotImage(0, nullptr, desc));
}

TEST(ZMBitmapData, ColourKeyIgnoresTheLowestBits) {
    ZMBitmapData bitmap(nullptr);
    bitmap.SetTransparent(TRUE);
    EXPECT_TRUE(bitmap.ToRestore());
    bitmap.SetTransparentColor(0x00FF00FF);
    // No slot is involved: the key is applied to the memory that the description points at.
    DWORD pixels[3] = {0x12FE01FE, 0x34FD00FF, 0x00FF00FF};
    YxImageDesc desc;
    desc.Width = 3;
    desc.Height = 1;
    desc.BitsPerPixel = 32;
    desc.BytesPerLine = 12;
    desc.Image = reinterpret_cast<BYTE *>(pixels);
    // The lowest bit of each channel is dropped before comparing, so the key counts as 0xFE00FE.
    // 0xFE01FE becomes the same and gets alpha 0, while 0xFD00FF becomes 0xFC00FE and gets alpha
    // 0xFF. The cleared bits stay cleared in the result, and the alpha that was there is replaced.
    bitmap.ApplyTransparentColor(desc);
    EXPECT_EQ(pixels[0], 0x00FE00FEu) << "differs only in lowest bits: transparent";
    EXPECT_EQ(pixels[1], 0xFFFC00FEu) << "differs in a higher bit: opaque";
    EXPECT_EQ(pixels[2], 0x00FE00FEu);
}

TEST(ZMBitmapData, BorderAlphaIsCleared) {
    ZMBitmapData bitmap(nullptr);
    ASSERT_TRUE(bitmap.CreateImage(3, 3, 32, 0));
    YxImageDesc desc;
    bitmap.GetImageDesc(desc);
    EXPECT_EQ(desc.BytesPerLine, 12);
    // GetImageDesc is used for the layout; the surface pointer is filled in separately before the
    // pixels are changed.
    desc.Image = bitmap.LockSurfacePtr();
    bitmap.ClearBorderAlpha(desc);
    EXPECT_TRUE(bitmap.GetFlags() & ZMBITMAPDATA_CLAMPUPTODATE);
    // The image started opaque, and in 3 x 3 the centre is the one pixel not on the border, so it
    // alone keeps 0xFF.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(bitmap.GetPixel(x, y) >> 24, x == 1 && y == 1 ? 0xFFu : 0u) << x << "," << y;
}

TEST(ZMBitmapData, MapKindsAndRestores) {
    ZMBitmapData bitmap(nullptr);
    bitmap.SetVolumeMap(TRUE);
    EXPECT_TRUE(bitmap.IsVolumeMap());
    // Cube and volume exclude each other, so turning cube on turns volume off. It also makes six
    // slots, one for each face.
    bitmap.SetCubeMap(TRUE);
    EXPECT_TRUE(bitmap.IsCubeMap());
    EXPECT_FALSE(bitmap.IsVolumeMap());
    EXPECT_EQ(bitmap.GetSlotCount(), 6);
    ASSERT_TRUE(bitmap.CreateImage(4, 4, 32, 0));
    ASSERT_TRUE(bitmap.CreateImage(4, 4, 32, 1));
    bitmap.SetCubeMap(FALSE);
    EXPECT_FALSE(bitmap.IsCubeMap());
    bitmap.AuthorizeConditionalNonPow2(TRUE);
    EXPECT_TRUE(bitmap.IsConditionalNonPow2Authorized());
}

TEST(ZMBitmapData, ResizingKeepsEverySlot) {
    ZMTestContext context;
    ZMBitmapData bitmap(&context);
    ASSERT_TRUE(bitmap.CreateImage(2, 2, 32, 0));
    for (int i = 0; i < 4; ++i)
        bitmap.SetPixel(i % 2, i / 2, 0xFF808080);
    // Naming a slot past the end adds it without pixels, which gives the resize an empty slot to
    // deal with.
    bitmap.SetSlotFileName(1, "b.tga");
    // In discard mode the resize must fail with a console message and leave the size as it was.
    bitmap.SetSystemCaching(ZMBITMAP_DISCARD);
    EXPECT_FALSE(bitmap.ResizeImages(4, 4));
    EXPECT_EQ(context.GetConsoleTexts().back(),
              "Image can not be resized in discard mode. Resize the source image file.");
    EXPECT_EQ(bitmap.GetWidth(), 2);
    bitmap.SetSystemCaching(ZMBITMAP_PROCEDURAL);
    ASSERT_TRUE(bitmap.ResizeImages(4, 4));
    EXPECT_EQ(bitmap.GetWidth(), 4);
    // All four source pixels are the same grey, so blending them cannot change the value.
    EXPECT_EQ(bitmap.GetPixel(3, 3, 0), 0xFF808080u);
    EXPECT_EQ(bitmap.GetPixel(2, 1, 1), 0xFF000000u) << "a slot without pixels becomes opaque black";
    EXPECT_FALSE(bitmap.ResizeImages(0, 4));
}

TEST(ZMBitmapData, RawDataRoundTrip) {
    ZMBitmapData bitmap(nullptr);
    FillTwoSlots(bitmap);
    // The folder is there to be stripped: the chunk keeps just "a.tga".
    bitmap.SetSlotFileName(0, "C:\\art\\a.tga");
    ChunkPtr chunk = SaveToChunk(bitmap, nullptr);
    ZMBitmapData loaded(nullptr);
    chunk->StartRead();
    ASSERT_TRUE(loaded.Load(chunk.get(), nullptr, kIds));
    ASSERT_EQ(loaded.GetSlotCount(), 2);
    EXPECT_STREQ(loaded.GetSlotFileName(0), "a.tga") << "names are kept without their folder";
    EXPECT_STREQ(loaded.GetSlotFileName(1), "");
    for (int slot = 0; slot < 2; ++slot)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(loaded.GetPixel(i % 2, i / 2, slot), bitmap.GetPixel(i % 2, i / 2, slot))
                << slot << " " << i;
}

TEST(ZMBitmapData, ExternalFilesStandForTheImages) {
    ZMTestContext context;
    // Reaches the bitmap through its context, as its own save options still defer to the global
    // ones.
    context.SetGlobalImagesSaveOptions(ZMBITMAP_EXTERNAL);
    ZMBitmapData bitmap(&context);
    FillTwoSlots(bitmap);
    bitmap.SetSlotFileName(0, "a.tga");
    bitmap.SetSlotFileName(1, "b.tga");
    EXPECT_TRUE(bitmap.UsesOriginalFiles());
    ChunkPtr named = SaveToChunk(bitmap, AnyFile());
    named->StartRead();
    EXPECT_FALSE(named->SeekIdentifier(kIds.m_RawImages)) << "only the names";
    EXPECT_TRUE(named->SeekIdentifier(kIds.m_FileNames));

    // One unnamed slot brings the raw section back, but it carries pixels for that slot alone; the
    // named one is still represented by its name.
    bitmap.SetSlotFileName(1, "");
    ChunkPtr mixed = SaveToChunk(bitmap, AnyFile());
    ZMBitmapData loaded(nullptr);
    mixed->StartRead();
    ASSERT_TRUE(loaded.Load(mixed.get(), nullptr, kIds));
    ASSERT_EQ(loaded.GetSlotCount(), 2);
    EXPECT_EQ(loaded.LockSurfacePtr(0), nullptr) << "a named slot comes from its file";
    EXPECT_STREQ(loaded.GetSlotFileName(0), "a.tga");
    EXPECT_EQ(loaded.GetPixel(1, 1, 1), 0xFF010003u) << "the unnamed slot carries its pixels";
}

TEST(ZMBitmapData, DamagedChunksAreRefused) {
    ChunkPtr chunk(ZMCreateStateChunk(1));
    chunk->StartWrite();
    chunk->WriteIdentifier(kIds.m_RawImages);
    // Promises 0x10000000 images with none following. The load must fail without making slots for
    // the count.
    chunk->WriteInt(0x10000000);
    chunk->CloseChunk();
    ZMBitmapData bitmap(nullptr);
    chunk->StartRead();
    EXPECT_FALSE(bitmap.Load(chunk.get(), nullptr, kIds));
    EXPECT_EQ(bitmap.GetSlotCount(), 0);

    // A second slot of another size than the first.
    DWORD pixels[9] = {};
    YxImageDesc desc;
    desc.BitsPerPixel = 32;
    desc.Image = reinterpret_cast<BYTE *>(pixels);
    ChunkPtr sizes(ZMCreateStateChunk(1));
    sizes->StartWrite();
    sizes->WriteIdentifier(kIds.m_RawImages);
    sizes->WriteInt(2);
    // Lines are 4 * side bytes, 8 and then 12; the nine pixels are enough for the larger image.
    for (int side : {2, 3}) {
        desc.Width = desc.Height = side;
        desc.BytesPerLine = 4 * side;
        sizes->WriteRawImage(desc);
    }
    sizes->CloseChunk();
    sizes->StartRead();
    ZMBitmapData loaded(nullptr);
    EXPECT_FALSE(loaded.Load(sizes.get(), nullptr, kIds));
    // The first image was taken before the second failed, so its size remains.
    EXPECT_EQ(loaded.GetWidth(), 2);
}

// A load makes the stored count of slots over whatever slots the bitmap
// had: each holds its own pixels, and slots added after it keep them.
TEST(ZMBitmapData, LoadedSlotsHoldTheirOwnPixelsOverAnyEarlierSlots) {
    constexpr int kSlots = 5;
    ZMBitmapData saved(nullptr);
    for (int slot = 0; slot < kSlots; ++slot) {
        ASSERT_TRUE(saved.CreateImage(2, 2, 32, slot));
        for (int i = 0; i < 4; ++i)
            saved.SetPixel(i % 2, i / 2, 0xFF000000 | (slot << 16) | i, slot);
    }
    ChunkPtr chunk = SaveToChunk(saved, nullptr);
    // Starts with no slots, with fewer than the five stored and with more, so the load has to
    // create, overwrite and drop slots.
    for (int before : {0, 3, 8}) {
        SCOPED_TRACE(before);
        ZMBitmapData loaded(nullptr);
        for (int slot = 0; slot < before; ++slot)
            ASSERT_TRUE(loaded.CreateImage(2, 2, 32, slot));
        chunk->StartRead();
        ASSERT_TRUE(loaded.Load(chunk.get(), nullptr, kIds));
        ASSERT_EQ(loaded.GetSlotCount(), kSlots);
        // Slot 6 is asked for when the count is 5, so slot 5 is made on the way. After starting
        // with 8 slots it had an image before the load, which must not reappear.
        ASSERT_TRUE(loaded.CreateImage(2, 2, 32, kSlots + 1));
        EXPECT_EQ(loaded.LockSurfacePtr(kSlots), nullptr) << "a slot made on the way is empty";
        for (int slot = 0; slot < kSlots; ++slot)
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(loaded.GetPixel(i % 2, i / 2, slot), saved.GetPixel(i % 2, i / 2, slot))
                    << slot << " " << i;
    }
}

// The pixels a load takes are every byte the planes hold, alpha included;
// planes that fail part way leave what they gave on an opaque image.
TEST(ZMBitmapData, RawPlanesGiveEveryByteOrAnOpaqueImage) {
    ZMBitmapData bitmap(nullptr);
    ASSERT_TRUE(bitmap.CreateImage(2, 2, 32, 0));
    // The alphas 0x00, 0x7F, 0xFF and 0x01 show that loading neither forces opacity nor drops the
    // colour of faint pixels.
    const ZMDWORD pixels[] = {0x00000000, 0x7F102030, 0xFFFFFFFF, 0x01020304};
    for (int i = 0; i < 4; ++i)
        bitmap.SetPixel(i % 2, i / 2, pixels[i], 0);
    ChunkPtr chunk = SaveToChunk(bitmap, nullptr);
    ZMBitmapData loaded(nullptr);
    chunk->StartRead();
    ASSERT_TRUE(loaded.Load(chunk.get(), nullptr, kIds));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(loaded.GetPixel(i % 2, i / 2, 0), pixels[i]) << i;

    // Blue and green planes, then a red plane one byte short.
    ChunkPtr damaged(ZMCreateStateChunk(1));
    damaged->StartWrite();
    damaged->WriteIdentifier(kIds.m_RawImages);
    damaged->WriteInt(1);
    // The image header: 32 bits, 2 x 2 and the channel masks. Each plane then needs 2 * 2 = 4
    // bytes.
    for (DWORD word : {32u, 2u, 2u, 0xFF000000u, 0xFF0000u, 0xFF00u, 0xFFu, 0u})
        damaged->WriteDword(word);
    const BYTE blue[4] = {1, 2, 3, 4}, green[4] = {5, 6, 7, 8};
    damaged->WriteBuffer(4, blue);
    damaged->WriteBuffer(4, green);
    // Three bytes where four are due: the load fails here, after blue and green were taken.
    damaged->WriteBuffer(3, green);
    damaged->WriteBuffer(4, blue);
    damaged->CloseChunk();
    damaged->StartRead();
    ZMBitmapData partial(nullptr);
    EXPECT_FALSE(partial.Load(damaged.get(), nullptr, kIds));
    ASSERT_EQ(partial.GetSlotCount(), 1);
    // Planes run from the bottom row up.
    EXPECT_EQ(partial.GetPixel(0, 1, 0), 0xFF000501u);
    // Entry 3 is the top right pixel, with blue 4 and green 8.
    EXPECT_EQ(partial.GetPixel(1, 0, 0), 0xFF000804u);
}

// Empty names (a size of 0, or only the terminator) leave their slot
// unnamed and the names after them in place; names that run past the
// chunk fail the load.
TEST(ZMBitmapData, FileNamesSkipEmptyOnesAndFailPastTheChunk) {
    ChunkPtr names(ZMCreateStateChunk(1));
    names->StartWrite();
    names->WriteIdentifier(kIds.m_FileNames);
    names->WriteInt(5);
    names->WriteString(nullptr);
    names->WriteString("a.tga");
    names->WriteString("");
    // A text whose terminator comes first, more bytes after it.
    names->WriteBuffer(6, "\0b.tga");
    names->WriteString("c.tga");
    names->CloseChunk();
    names->StartRead();
    ZMBitmapData loaded(nullptr);
    EXPECT_TRUE(loaded.Load(names.get(), nullptr, kIds));
    ASSERT_EQ(loaded.GetSlotCount(), 5);
    const char *expected[] = {"", "a.tga", "", "", "c.tga"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(loaded.GetSlotFileName(i), expected[i]) << i;

    // An empty text whose bytes the chunk does not hold.
    ChunkPtr unheld(ZMCreateStateChunk(1));
    unheld->StartWrite();
    unheld->WriteIdentifier(kIds.m_FileNames);
    unheld->WriteInt(2);
    unheld->WriteString("a.tga");
    // A size of 1 with no byte after it. Even though the name could only be empty, the load must
    // fail, and the name read before it stays.
    unheld->WriteDword(1);
    unheld->CloseChunk();
    unheld->StartRead();
    ZMBitmapData unheldLoaded(nullptr);
    EXPECT_FALSE(unheldLoaded.Load(unheld.get(), nullptr, kIds));
    EXPECT_STREQ(unheldLoaded.GetSlotFileName(0), "a.tga");

    // Three names promised, one empty name and one real name given.
    ChunkPtr cut(ZMCreateStateChunk(1));
    cut->StartWrite();
    cut->WriteIdentifier(kIds.m_FileNames);
    cut->WriteInt(3);
    cut->WriteString(nullptr);
    cut->WriteString("b.tga");
    cut->CloseChunk();
    cut->StartRead();
    ZMBitmapData cutLoaded(nullptr);
    EXPECT_FALSE(cutLoaded.Load(cut.get(), nullptr, kIds));
    // Slots are added as names are read, so two remain and not the three promised. The empty first
    // name still takes slot 0, which puts "b.tga" in slot 1.
    ASSERT_EQ(cutLoaded.GetSlotCount(), 2);
    EXPECT_STREQ(cutLoaded.GetSlotFileName(1), "b.tga");
}
