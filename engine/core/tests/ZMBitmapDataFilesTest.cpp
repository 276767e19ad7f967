/*
 * Tests how ZMBitmapData moves pixels between picture or movie files, its slots and a
 * ZMStateChunk. The tests register readers for the extensions they use, and those that need files
 * write them into a scratch folder first. A bitmap is then loaded or filled, and where saving is
 * tested a second bitmap loads the chunk so that its pixels can be compared with the source
 * colours. A chunk goes through StartWrite, Save and StartRead in that order, with another
 * StartRead before a Load that follows a seek. Chunks are raw pointers here and must end in
 * ZMDeleteStateChunk.
 */
#include "engine/core/ZMBitmapData.h"
#include "engine/core/ZMBitmapProperties.h"
#include "engine/core/ZMCoreChunkServices.h"
#include "engine/core/ZMPathManager.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/ZMTestContext.h"
#include "engine/testing/ZMTestFileLink.h"
#include "engine/testing/ZMTestImageReader.h"
#include "engine/testing/ZMTestLog.h"
#include "engine/testing/ZMTestMovieReader.h"
#include "platform/system/system.h"
#include "platform/testing/ScratchFolder.h"

#include "foundation/images/YxBlitter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// Six pixels of a 3 x 2 image, row by row: entry i is column i % 3 of row i / 3, so (2, 1) is
// entry 5. The alpha bytes range from 0x00 to 0xFF, so an alpha that is lost or forced shows up.
const std::vector<DWORD> kPixels = {0x80102030, 0xFF405060, 0x00708090, 0x11A0B0C0, 0x22D0E0F0, 0x33010203};

// Each channel of an ARGB colour within what the format's bits keep of it.
::testing::AssertionResult Near(DWORD iActual, DWORD iExpected, YX_PIXELFORMAT iFormat) {
    YxImageDesc desc;
    YxPixelFormatToImageDesc(iFormat, desc);
    int bits[4];
    YxGetBitCounts(desc, bits[0], bits[1], bits[2], bits[3]);
    // The shifts follow the order in which the bit counts were asked for: red, green, blue, alpha.
    const int shifts[4] = {16, 8, 0, 24};
    for (int k = 0; k < 4; ++k) {
        const int actual = (iActual >> shifts[k]) & 0xFF, expected = (iExpected >> shifts[k]) & 0xFF;
        // A channel of n bits may be off by 256 >> n: 8 for the five-bit red of RGB565, 4 for its
        // six-bit green. With no bits the limit is 256, which two bytes cannot exceed, so a
        // missing alpha channel passes here whatever its value.
        if (std::abs(actual - expected) > (256 >> bits[k]))
            return ::testing::AssertionFailure() << ::testing::PrintToString(iActual) << " is not near "
                                                 << ::testing::PrintToString(iExpected);
    }
    return ::testing::AssertionSuccess();
}

// The slot's colours both as GetPixel gives them and as its bytes read in
// the format GetImageDesc describes.
void ExpectColours(ZMBitmapData &iBitmap, const std::vector<DWORD> &iExpected, YX_PIXELFORMAT iFormat) {
    const int width = iBitmap.GetWidth(), height = iBitmap.GetHeight();
    ASSERT_EQ(size_t(width * height), iExpected.size());
    YxImageDesc desc;
    iBitmap.GetImageDesc(desc);
    // The description gives the layout and the locked pointer is put in by hand, so the blit below
    // reads the slot's own bytes without going through GetPixel.
    desc.Image = iBitmap.LockSurfacePtr(0);
    ASSERT_NE(desc.Image, nullptr);
    std::vector<DWORD> described(iExpected.size());
    YxBlitImage(desc,
                YxMakeImageDesc(_32_ARGB8888, width, height, reinterpret_cast<BYTE *>(described.data())));
    for (int i = 0; i < width * height; ++i) {
        const DWORD pixel = iBitmap.GetPixel(i % width, i / width);
        EXPECT_TRUE(Near(pixel, iExpected[i], iFormat)) << i;
        // Near accepts any alpha for a format that has none, so opacity needs this check of its
        // own.
        EXPECT_TRUE(desc.AlphaMask || pixel >> 24 == 0xFF) << "a format without alpha reads opaque";
        // Without an alpha mask the blitted alpha is overwritten with 0xFF, so the comparison does
        // not rest on what the blit puts there.
        EXPECT_TRUE(Near(described[i] | (desc.AlphaMask ? 0 : 0xFF000000), iExpected[i], iFormat))
            << i << " as described";
    }
}

// Returns the chunk rewound for reading; the caller deletes it. The null file means that no
// composition is being written.
ZMStateChunk *SaveToChunk(ZMBitmapData &iBitmap, const ZMBitmapDataIdentifiers &iIds) {
    ZMStateChunk *chunk = ZMCreateStateChunk(1);
    chunk->StartWrite();
    iBitmap.Save(chunk, nullptr, iIds);
    chunk->CloseChunk();
    chunk->StartRead();
    return chunk;
}

} // namespace

// Under shadow caching the slots are kept in the stored format: loading,
// setting, saving and loading, resizing and changing the caching all keep
// the colours, both as read back and as the described bytes hold them.
TEST(ZMBitmapDataFiles, SlotsKeptInAStoredFormatKeepTheirColours) {
    ZMTestImageReaders readers({"tga"});
    ScratchFolder folder;
    // All opaque, because the file is written with 24 bits and has no room for alpha.
    std::vector<DWORD> colours = {0xFF1080F0, 0xFFF04010, 0xFF20C060, 0xFFFFFFFF, 0xFF000000, 0xFF8040C0};
    ASSERT_TRUE(ZMWriteTestImage(folder / "a.tga", 3, 2, 24, colours));
    const DWORD flat = 0xFF6090C0;
    // One colour throughout, so blending neighbours during the resize below cannot change it.
    ASSERT_TRUE(ZMWriteTestImage(folder / "flat.tga", 2, 2, 24, std::vector<DWORD>(4, flat)));
    const ZMBitmapDataIdentifiers ids = {1, 2, 4, 8, 16};
    ZMTestContext context;
    // Caching and stored format are set before there is an image, so the first load already has to
    // go into the requested format.
    auto shadowed = [&](YX_PIXELFORMAT iFormat) {
        auto bitmap = std::make_unique<ZMBitmapData>(&context);
        bitmap->SetSystemCaching(ZMBITMAP_VIDEOSHADOW);
        bitmap->SetStoredFormat(iFormat);
        return bitmap;
    };
    for (YX_PIXELFORMAT format : {_16_RGB565, _16_ARGB4444, _24_RGB888, _8_RGB332}) {
        SCOPED_TRACE(YxPixelFormatToString(format));
        std::unique_ptr<ZMBitmapData> bitmap = shadowed(format);
        ASSERT_TRUE(bitmap->LoadSlotImage((folder / "a.tga").c_str(), 0));
        YxImageDesc desc;
        bitmap->GetImageDesc(desc);
        ASSERT_EQ(YxImageDescToPixelFormat(desc), format);
        ExpectColours(*bitmap, colours, format);
        std::vector<DWORD> expected = colours;
        // (2, 1) in a 3-wide image is index 1 * 3 + 2 = 5, the entry replaced in expected.
        ASSERT_TRUE(bitmap->SetPixel(2, 1, 0xFF3050A0));
        expected[5] = 0xFF3050A0;
        ExpectColours(*bitmap, expected, format);

        ZMStateChunk *chunk = SaveToChunk(*bitmap, ids);
        // One chunk is loaded both by a bitmap with the same stored format and by a plain one:
        // what was saved must be readable whatever the receiver keeps.
        for (BOOL keepsFormat : {TRUE, FALSE}) {
            std::unique_ptr<ZMBitmapData> loaded =
                keepsFormat ? shadowed(format) : std::make_unique<ZMBitmapData>(&context);
            // Rewinds for each round, since the load before has moved the read position.
            chunk->StartRead();
            ASSERT_TRUE(loaded->Load(chunk, nullptr, ids));
            ExpectColours(*loaded, expected, format);
        }
        ZMDeleteStateChunk(chunk);

        // Procedural caching brings the slot back to 32-bit ARGB. The tolerance stays that of the
        // stored format, because bits dropped earlier do not return.
        bitmap->SetSystemCaching(ZMBITMAP_PROCEDURAL);
        bitmap->GetImageDesc(desc);
        EXPECT_EQ(YxImageDescToPixelFormat(desc), _32_ARGB8888);
        ExpectColours(*bitmap, expected, format);
        bitmap->SetSystemCaching(ZMBITMAP_VIDEOSHADOW);
        ExpectColours(*bitmap, expected, format);

        std::unique_ptr<ZMBitmapData> resized = shadowed(format);
        ASSERT_TRUE(resized->LoadSlotImage((folder / "flat.tga").c_str(), 0));
        ASSERT_TRUE(resized->ResizeImages(4, 4));
        ExpectColours(*resized, std::vector<DWORD>(16, flat), format);
    }
}

TEST(ZMBitmapDataFiles, SlotsLoadThroughTheReaderOfTheirExtension) {
    // Extensions are registered with and without the dot, and b.PNG is found through "png":
    // neither the dot nor the case matters.
    ZMTestImageReaders readers({".tga", "png"});
    ScratchFolder folder;
    ASSERT_TRUE(ZMWriteTestImage(folder / "a.tga", 3, 2, 32, kPixels));
    ASSERT_TRUE(ZMWriteTestImage(folder / "b.PNG", 3, 2, 24, kPixels));
    ZMTestContext context;
    ZMBitmapData bitmap(&context);
    ASSERT_TRUE(bitmap.LoadSlotImage((folder / "a.tga").c_str(), 0));
    ASSERT_TRUE(bitmap.LoadSlotImage((folder / "b.PNG").c_str(), 1));
    EXPECT_EQ(ZMTestImageReaders::GetReads().size(), 2u);
    EXPECT_EQ(bitmap.GetWidth(), 3);
    EXPECT_EQ(bitmap.GetHeight(), 2);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(bitmap.GetPixel(i % 3, i / 3, 0), kPixels[i]) << i;
        // The 24-bit file dropped the alpha, so 0x80102030 comes back as 0xFF102030, while slot 0
        // above keeps its alpha exactly.
        EXPECT_EQ(bitmap.GetPixel(i % 3, i / 3, 1), kPixels[i] | 0xFF000000)
            << "no alpha in the file: opaque";
    }
    EXPECT_STREQ(bitmap.GetSlotFileName(1), (folder / "b.PNG").c_str());
    ASSERT_NE(bitmap.GetSaveFormat(), nullptr) << "the reader's options become the save format";
}

TEST(ZMBitmapDataFiles, FailedLoadsKeepTheSlotCount) {
    ZMTestImageReaders readers({".tga"});
    ScratchFolder folder;
    folder.Write("broken.tga", "TIMG\x09");
    ASSERT_TRUE(ZMWriteTestImage(folder / "big.tga", 4, 4, 32, std::vector<DWORD>(16, 1)));
    ZMTestLog log;
    ZMTestContext context;
    ZMBitmapData bitmap(&context);
    // Fixes the size at 3 x 2 with one slot, which makes the 4 x 4 picture below a misfit.
    ASSERT_TRUE(bitmap.CreateImage(3, 2, 32, 0));
    struct Case {
        std::string name;
        int slot;
    };
    // A damaged file, an absent one, one of the wrong size and one without a reader. Each aims at
    // a slot that does not exist yet, so slots added for the load must be gone after it fails. The
    // jpg case stays last because the log checks below look at the last entry.
    const Case cases[] = {{folder / "broken.tga", 3},
                          {folder / "missing.tga", 2},
                          {folder / "big.tga", 1},
                          {folder / "picture.jpg", 4}};
    for (const Case &c : cases) {
        EXPECT_FALSE(bitmap.LoadSlotImage(c.name.c_str(), c.slot)) << c.name;
        EXPECT_EQ(bitmap.GetSlotCount(), 1) << c.name;
    }
    ASSERT_FALSE(log.GetTexts().empty());
    EXPECT_EQ(log.GetTexts().back(),
              "Cannot find reader for extension : jpg while loading " + (folder / "picture.jpg"));
    EXPECT_EQ(log.GetLines().back().severity, 4);
}

TEST(ZMBitmapDataFiles, AlphaIsSavedAsAGreyPicture) {
    ZMTestImageReaders readers({"bmp"});
    ScratchFolder folder;
    ZMBitmapData bitmap(nullptr);
    ASSERT_TRUE(bitmap.CreateImage(3, 2, 32, 0));
    for (int i = 0; i < 6; ++i)
        bitmap.SetPixel(i % 3, i / 3, kPixels[i]);
    ASSERT_TRUE(bitmap.SaveImageAlpha((folder / "alpha").c_str(), 0)) << "no extension: the bmp writer";
    EXPECT_FALSE(bitmap.SaveImageAlpha(nullptr, 0));
    EXPECT_FALSE(bitmap.SaveImageAlpha((folder / "alpha.bmp").c_str(), 3));
    std::vector<DWORD> grey;
    // Alpha becomes an opaque grey by repeating it in three bytes: 0x80102030 has alpha 0x80 and
    // gives 0xFF808080.
    for (DWORD pixel : kPixels)
        grey.push_back(0xFF000000 | (pixel >> 24) * 0x010101);
    const std::vector<BYTE> expected = ZMMakeTestImage(3, 2, 32, grey);
    EXPECT_EQ(ScratchFolder::Read(folder / "alpha"), std::string(expected.begin(), expected.end()));
}

TEST(ZMBitmapDataFiles, NamedSlotsLoadFromTheirFilesAfterAChunk) {
    ZMTestImageReaders readers({"tga"});
    ScratchFolder folder;
    ASSERT_TRUE(ZMWriteTestImage(folder / "a.tga", 3, 2, 32, kPixels));
    ZMTestContext context;
    // The chunk holds the file name without its folder, so the second bitmap needs this path to
    // find a.tga again.
    context.GetPathManager()->AddPath(BITMAP_PATH_IDX, folder.Path().c_str());
    // The bitmap keeps its default save options, which defer to this global setting.
    context.SetGlobalImagesSaveOptions(ZMBITMAP_EXTERNAL);
    ZMBitmapData bitmap(&context);
    ASSERT_TRUE(bitmap.LoadSlotImage((folder / "a.tga").c_str(), 0));
    ZMStateChunk *chunk = ZMCreateStateChunk(1);
    chunk->StartWrite();
    static int file;
    const ZMBitmapDataIdentifiers ids = {1, 2, 4, 8, 16};
    // A non-null file marks the save as part of a composition, where the external option leaves
    // the pixels out.
    bitmap.Save(chunk, reinterpret_cast<ZMFile *>(&file), ids);
    chunk->StartRead();
    EXPECT_FALSE(chunk->SeekIdentifier(ids.m_RawImages));

    ZMBitmapData loaded(&context);
    chunk->StartRead();
    EXPECT_TRUE(loaded.Load(chunk, nullptr, ids));
    ZMDeleteStateChunk(chunk);
    // Entry 5 with its alpha 0x33 can only have come from the file, as the chunk carries no raw
    // images.
    EXPECT_EQ(loaded.GetPixel(2, 1), kPixels[5]);
    EXPECT_EQ(sys::HostPath(loaded.GetSlotFileName(0)), folder / "a.tga") << "the name as it resolved";
}

TEST(ZMBitmapDataFiles, IncludedOriginalsStandForTheImagesOfNamedSlots) {
    ZMTestImageReaders readers({"tga"});
    ScratchFolder folder;
    ASSERT_TRUE(ZMWriteTestImage(folder / "a.tga", 3, 2, 32, kPixels));
    ZMTestContext context;
    ZMTestFileLink link;
    const ZMBitmapDataIdentifiers ids = {1, 2, 4, 8, 16};
    ZMBitmapData bitmap(&context);
    // Set on the bitmap itself, so the global options do not come into play.
    bitmap.SetSaveOptions(ZMBITMAP_INCLUDEORIGINAL);
    ASSERT_TRUE(bitmap.LoadSlotImage((folder / "a.tga").c_str(), 0));
    ZMTestFile file;
    ZMStateChunk *chunk = ZMCreateStateChunk(1);
    chunk->StartWrite();
    bitmap.Save(chunk, file.AsFile(), ids);
    chunk->StartRead();
    EXPECT_FALSE(chunk->SeekIdentifier(ids.m_RawImages));
    ASSERT_EQ(file.includedFiles.size(), 1u);
    EXPECT_EQ(sys::HostPath(file.includedFiles[0].c_str()), folder / "a.tga");
    ZMDeleteStateChunk(chunk);

    // A slot without a file keeps every image in the chunk.
    ASSERT_TRUE(bitmap.CreateImage(3, 2, 32, 1));
    // A second file object starts with an empty list, so the check below sees just this save.
    ZMTestFile other;
    chunk = ZMCreateStateChunk(1);
    chunk->StartWrite();
    bitmap.Save(chunk, other.AsFile(), ids);
    chunk->StartRead();
    EXPECT_TRUE(chunk->SeekIdentifier(ids.m_RawImages));
    EXPECT_TRUE(other.includedFiles.empty());
    ZMDeleteStateChunk(chunk);
}

TEST(ZMBitmapDataFiles, ImageFormatSavesThroughTheReader) {
    ZMTestImageReaders readers({"tga"});
    // Has to come before the saves, which write and read pictures inside the chunk.
    ZMInstallCoreChunkImageServices();
    ZMBitmapData bitmap(nullptr);
    for (int slot = 0; slot < 2; ++slot) {
        ASSERT_TRUE(bitmap.CreateImage(3, 2, 32, slot));
        // Adding the slot number changes the lowest blue bit, 0x80102030 becoming 0x80102031, so
        // swapped slots would be noticed.
        for (int i = 0; i < 6; ++i)
            bitmap.SetPixel(i % 3, i / 3, kPixels[i] + slot, slot);
    }
    const ZMBitmapDataIdentifiers ids = {1, 2, 4, 8, 16};
    static int file;
    // Hands back a chunk rewound for reading, which the caller deletes.
    auto save = [&] {
        ZMStateChunk *chunk = ZMCreateStateChunk(1);
        chunk->StartWrite();
        bitmap.Save(chunk, reinterpret_cast<ZMFile *>(&file), ids);
        chunk->StartRead();
        return chunk;
    };
    bitmap.SetSaveOptions(ZMBITMAP_IMAGEFORMAT);
    ZMStateChunk *raw = save();
    EXPECT_TRUE(raw->SeekIdentifier(ids.m_RawImages)) << "without a save format the images stay raw";
    ZMDeleteStateChunk(raw);

    ZMBitmapProperties format("tga");
    bitmap.SetSaveFormat(&format);
    ZMStateChunk *chunk = save();
    EXPECT_FALSE(chunk->SeekIdentifier(ids.m_RawImages));
    ZMBitmapData loaded(nullptr);
    // The failed seek came first, so the chunk is rewound before loading.
    chunk->StartRead();
    ASSERT_TRUE(loaded.Load(chunk, nullptr, ids));
    ZMDeleteStateChunk(chunk);
    ASSERT_EQ(loaded.GetSlotCount(), 2);
    EXPECT_TRUE(loaded.ToRestore());
    for (int slot = 0; slot < 2; ++slot)
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(loaded.GetPixel(i % 3, i / 3, slot), kPixels[i] + slot) << slot << " " << i;
}

TEST(ZMBitmapDataFiles, MovieFramesFeedSlotZero) {
    ZMTestMovieReaders readers({"avi"});
    ScratchFolder folder;
    std::vector<DWORD> frames;
    // Green carries the frame and blue the position: frame 2 at (1, 0) is 0xFF000201.
    for (int frame = 0; frame < 3; ++frame)
        for (int i = 0; i < 4; ++i)
            frames.push_back(0xFF000000 | frame << 8 | i);
    ASSERT_TRUE(ZMWriteTestMovie(folder / "clip.avi", 2, 2, frames));
    ZMBitmapData bitmap(nullptr);
    // No reader is registered for mpg; the refusal must leave the bitmap without a movie name.
    EXPECT_FALSE(bitmap.LoadMovieFile((folder / "clip.mpg").c_str()));
    EXPECT_EQ(bitmap.GetMovieFileName(), nullptr);
    ASSERT_TRUE(bitmap.LoadMovieFile((folder / "clip.avi").c_str()));
    EXPECT_EQ(bitmap.GetSlotCount(), 3) << "the frames";
    EXPECT_EQ(bitmap.GetPixel(1, 1), 0xFF000003u);
    ASSERT_TRUE(bitmap.SetCurrentSlot(2));
    EXPECT_EQ(bitmap.GetCurrentSlot(), 2);
    EXPECT_EQ(bitmap.GetPixel(1, 0), 0xFF000201u) << "frame 2 in slot 0";
    EXPECT_FALSE(bitmap.SetCurrentSlot(3));
    // While a movie is loaded its frames set the slot count, so resizing or releasing slots is
    // refused.
    EXPECT_FALSE(bitmap.SetSlotCount(2));
    EXPECT_FALSE(bitmap.ReleaseSlot(0));
    EXPECT_FALSE(bitmap.ReleaseAllSlots());

    ZMTestContext context;
    // The chunk holds just "clip.avi", so the loading bitmap finds the movie through this path.
    context.GetPathManager()->AddPath(BITMAP_PATH_IDX, folder.Path().c_str());
    const ZMBitmapDataIdentifiers ids = {1, 2, 4, 8, 16};
    ZMStateChunk *chunk = ZMCreateStateChunk(1);
    chunk->StartWrite();
    bitmap.Save(chunk, nullptr, ids);
    chunk->StartRead();
    ASSERT_TRUE(chunk->SeekIdentifier(ids.m_Movie));
    EXPECT_STREQ(chunk->ReadString().CStr(), "clip.avi") << "the name without its folder";
    EXPECT_FALSE(chunk->SeekIdentifier(ids.m_FileNames));
    ZMBitmapData loaded(&context);
    chunk->StartRead();
    EXPECT_TRUE(loaded.Load(chunk, nullptr, ids));
    ZMDeleteStateChunk(chunk);
    EXPECT_EQ(loaded.GetSlotCount(), 3);
    // Position 2 of frame 0: the loaded movie starts at its first frame.
    EXPECT_EQ(loaded.GetPixel(0, 1), 0xFF000002u);
}
