/*
 * Exercises ZMSprite from creation to copy: drawing, slots, pixel access, memory figures, saving
 * and loading. Drawing tests go through a recording rasterizer: Render() empties m_Log, draws the
 * foreground layer, and the helpers then search the recorded calls for states, creations and
 * uploads. Persistence tests either save a sprite and load the chunk into another one, or write a
 * chunk by hand so that single fields can hold values a normal save would not produce. Image and
 * movie tests write their files into a scratch folder and read them through test readers set up in
 * the same test.
 */
#include "render/entities/ZMSprite.h"

#include "engine/core/ZMBitmapProperties.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/ZMTestFileLink.h"
#include "engine/testing/ZMTestImageReader.h"
#include "engine/testing/ZMTestMovieReader.h"
#include "platform/testing/ScratchFolder.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/entities/ZMSpriteText.h"
#include "render/entities/tests/ZM2dEntityTestSupport.h"

#include <memory>
#include <string>

namespace {

// Adds sprite creation and log queries to the shared 2D entity fixture. The queries see just what
// m_Log holds at that moment, so a test must call them before the next Render() or Clear() wipes
// the calls it wants to check.
class Sprite : public ZM2dEntityFixture {
protected:
    // The default rectangle starts at x = 10 and is 10 wide, which differs from the image sizes
    // the tests use, so a resize by Create() shows up in the rectangle.
    ZMSprite *NewSprite(const YxRect &iRect = YxRect(10, 10, 20, 20)) {
        ZMSprite *sprite = New<ZMSprite>(ZMCID_SPRITE, "Sprite", iRect);
        sprite->ModifyFlags(0, ZM_2DENTITY_RATIOOFFSET | ZM_2DENTITY_CLIPTOCAMERAVIEW);
        return sprite;
    }
    // Renders the foreground layer and returns the draw's sprite index.
    DWORD Render() {
        // Emptying the log first makes each later count or lookup refer to this one frame, which
        // is what lets a test tell a first upload from a redraw that needs none.
        m_Log.Clear();
        Fore()->Render(m_RenderContext);
        const ZMRasterizerCall *draw = m_Log.Last("DrawSprite");
        // Zero stands for "no DrawSprite was recorded", so callers can check for a draw by
        // comparing with 0.
        return draw ? draw->args[0] : 0;
    }
    // Scans the whole log without stopping, so the last write to the state on texture stage 0
    // wins, as it would on a device. The result is -1 if the state was not set at all, which keeps
    // "not set" apart from a state set to 0.
    long long LastStageState(DWORD iState) const {
        long long value = -1;
        for (const ZMRasterizerCall &call : m_Log.GetCalls())
            if (call.name == "SetTextureStageState" && call.args[0] == 0 && call.args[1] == iState)
                value = call.args[2];
        return value;
    }
    // Counts calls by name and by their second argument, the object kind, so that sprite objects
    // are not mixed up with other kinds created or deleted in the same frame. The size check skips
    // calls recorded with fewer than two arguments before args[1] is read.
    int CountCalls(const char *iName, DWORD iKind) const {
        int count = 0;
        for (const ZMRasterizerCall &call : m_Log.GetCalls())
            if (call.name == iName && call.args.size() > 1 && call.args[1] == iKind)
                ++count;
        return count;
    }
};

} // namespace

TEST_F(Sprite, ANewSpriteDrawsWithEveryOptionOffClampedAndNearest) {
    ZMSprite *sprite = NewSprite();
    EXPECT_EQ(sprite->GetClassID(), ZMCID_SPRITE);
    EXPECT_TRUE(ZMClassIsChildOf(ZMCID_SPRITE, ZMCID_2DENTITY));
    // Filled with nines first, so a null rectangle afterwards proves that GetSourceRect wrote to
    // it rather than leaving it untouched.
    YxRect source(9, 9, 9, 9);
    sprite->GetSourceRect(source);
    EXPECT_TRUE(source.IsNull());
    EXPECT_EQ(sprite->GetRenderOptions()[0], 0xFFFFFFFFu);
    // Compares the low 16 bits alone; the complete default word, 0x00060550, is checked where
    // default options are loaded back.
    EXPECT_EQ(sprite->GetRenderOptions()[1] & 0xFFFF, 0x0550u);
    EXPECT_FALSE(sprite->AlphaTestEnabled() || sprite->BlendingEnabled() || sprite->FilteringEnabled() ||
                 sprite->ColorModulateEnabled());
    EXPECT_EQ(sprite->GetAlphaTestFunc(), YXCMP_GREATER);
    EXPECT_EQ(sprite->GetAlphaTestRefValue(), 0);
    EXPECT_EQ(sprite->GetSourceBlendMode(), YXBLEND_SRCALPHA);
    EXPECT_EQ(sprite->GetDestinationBlendMode(), YXBLEND_INVSRCALPHA);
    EXPECT_EQ(sprite->Draw(m_RenderContext), ZMERR_INVALIDPARAMETER) << "no image yet";
    EXPECT_EQ(sprite->Draw(nullptr), ZMERR_INVALIDPARAMETER);

    ASSERT_TRUE(sprite->Create(8, 4));
    sprite->GetSourceRect(source);
    EXPECT_EQ(source.right, 8.0f);
    YxRect rect;
    // The left edge stays at 10 and the image is 8 wide, so the right edge moves from 20 to 18.
    sprite->GetRect(rect);
    EXPECT_EQ(rect.right, 18.0f) << "the rectangle takes the image's size";
    EXPECT_NE(Render(), 0u) << "drawn at its object index";
    ASSERT_NE(m_Log.Last("DrawSprite"), nullptr);
    EXPECT_EQ(LastState(YXRENDERSTATE_ALPHATESTENABLE), 0);
    EXPECT_EQ(LastState(YXRENDERSTATE_ALPHABLENDENABLE), 0);
    EXPECT_EQ(LastStageState(YXTSS_MINFILTER), YXTEXTUREFILTER_NEAREST);
    EXPECT_EQ(LastStageState(YXTSS_MAGFILTER), YXTEXTUREFILTER_NEAREST);
    EXPECT_EQ(LastStageState(YXTSS_BLENDMODE), YXTEXTUREBLEND_DECAL);
    EXPECT_EQ(LastStageState(YXTSS_ADDRESSU), YXTEXTURE_ADDRESSCLAMP);
    EXPECT_EQ(LastStageState(YXTSS_ADDRESSV), YXTEXTURE_ADDRESSCLAMP);
    EXPECT_EQ(CountCalls("CreateObject", ZMRASTERIZER_SPRITE), 1);
    EXPECT_EQ(m_Log.Count("LoadSprite"), 1);
    EXPECT_TRUE(sprite->IsInVideoMemory());
    // Second frame with nothing changed: the log now covers this frame alone, so any creation or
    // upload counted below would be a needless one.
    Render();
    EXPECT_EQ(CountCalls("CreateObject", ZMRASTERIZER_SPRITE), 0) << "the copy is kept";
    EXPECT_EQ(m_Log.Count("LoadSprite"), 0) << "and up to date";
}

// Runs in two frames. The first shows the sprite's own alpha test and blending reaching the
// device, the second shows the colour key overriding that alpha test without the sprite's settings
// being edited.
TEST_F(Sprite, AColourKeyForcesTheAlphaTestToPassOnlyNonZeroAlpha) {
    ZMSprite *sprite = NewSprite();
    ASSERT_TRUE(sprite->Create(4, 4));
    sprite->SetAlphaTest(TRUE, 77, YXCMP_LESS);
    sprite->SetBlending(TRUE, YXBLEND_ONE, YXBLEND_ZERO);
    // This format has no alpha bits, so the video copy made by the first frame cannot carry a
    // colour key; that sets up the re-creation checked below.
    sprite->SetDesiredVideoFormat(_16_RGB565);
    Render();
    EXPECT_EQ(sprite->GetVideoPixelFormat(), _16_RGB565);
    EXPECT_EQ(LastState(YXRENDERSTATE_ALPHAREF), 77);
    EXPECT_EQ(LastState(YXRENDERSTATE_ALPHAFUNC), YXCMP_LESS);
    EXPECT_EQ(LastState(YXRENDERSTATE_SRCBLEND), YXBLEND_ONE);
    EXPECT_EQ(LastState(YXRENDERSTATE_DESTBLEND), YXBLEND_ZERO);
    sprite->SetTransparent(TRUE);
    Render();
    EXPECT_EQ(LastState(YXRENDERSTATE_ALPHATESTENABLE), 1);
    // The key replaces LESS 77 with NOTEQUAL 0: a pixel with alpha 0 is rejected and one with
    // alpha 200, which LESS 77 would have dropped, now passes.
    EXPECT_EQ(LastState(YXRENDERSTATE_ALPHAFUNC), YXCMP_NOTEQUAL);
    EXPECT_EQ(LastState(YXRENDERSTATE_ALPHAREF), 0);
    const ZMRasterizerCall *created = nullptr;
    for (const ZMRasterizerCall &call : m_Log.GetCalls())
        if (call.name == "CreateObject" && call.args[1] == ZMRASTERIZER_SPRITE)
            created = &call;
    ASSERT_NE(created, nullptr) << "a copy without alpha is made again for the key";
    // Looks the copy up by the index that was really drawn, so the alpha mask checked is that of
    // the sprite on screen and not of an older copy.
    const ZMSpriteDesc *video =
        m_RenderContext->GetRasterizerContext()->GetSpriteData(m_Log.Last("DrawSprite")->args[0]);
    ASSERT_NE(video, nullptr);
    EXPECT_NE(video->Format.AlphaMask, 0u);
}

TEST_F(Sprite, LoadingSlotZeroResetsTheSourceRectangleAndAnotherSizeDropsTheVideoCopy) {
    ZMTestImageReaders readers({".tga"});
    ScratchFolder folder;
    ASSERT_TRUE(ZMWriteTestImage(folder / "small.tga", 2, 2, 32, {1, 2, 3, 4}));
    ASSERT_TRUE(ZMWriteTestImage(folder / "wide.tga", 6, 3, 32, std::vector<DWORD>(18, 0xFF00FF00)));
    ZMSprite *sprite = NewSprite();
    ASSERT_TRUE(sprite->LoadImage((folder / "small.tga").c_str(), 0));
    // A 1 by 1 rectangle inside a 2 by 2 image: it can be told from the full size, so a reset
    // (right = 2) and a kept rectangle (right = 1) give different values.
    YxRect source(0, 0, 1, 1);
    sprite->SetSourceRect(source);
    ASSERT_TRUE(sprite->LoadImage((folder / "small.tga").c_str(), 1));
    sprite->GetSourceRect(source);
    EXPECT_EQ(source.right, 1.0f) << "slot 1 keeps the source rectangle";
    ASSERT_TRUE(sprite->LoadImage((folder / "small.tga").c_str(), 0));
    sprite->GetSourceRect(source);
    EXPECT_EQ(source.right, 2.0f) << "slot 0 resets it";

    // A video copy has to exist before the size changes, otherwise there would be nothing to drop
    // and the DeleteObject count would prove nothing.
    Render();
    ASSERT_TRUE(sprite->IsInVideoMemory());
    // The log is cleared before the release, so the single deletion expected below covers both the
    // release of the slots and the load of the 6 by 3 image; a second deletion of the same copy
    // would fail the count.
    m_Log.Clear();
    ASSERT_TRUE(sprite->ReleaseAllSlots());
    ASSERT_TRUE(sprite->LoadImage((folder / "wide.tga").c_str(), 0));
    EXPECT_EQ(CountCalls("DeleteObject", ZMRASTERIZER_SPRITE), 1);
    EXPECT_FALSE(sprite->IsInVideoMemory());
    Render();
    EXPECT_EQ(CountCalls("CreateObject", ZMRASTERIZER_SPRITE), 1) << "the next draw makes it again";
    EXPECT_TRUE(sprite->IsInVideoMemory());

    // A failed load still records the name in slot 2, so the slot can tell which file it was meant
    // to hold.
    EXPECT_FALSE(sprite->LoadImage((folder / "missing.tga").c_str(), 2));
    EXPECT_STREQ(sprite->GetSlotFileName(2), (folder / "missing.tga").c_str()) << "the name is kept";
    EXPECT_FALSE(sprite->LoadImage(nullptr));
}

TEST_F(Sprite, PixelAccessStaysInsideTheImage) {
    ZMSprite *sprite = NewSprite();
    EXPECT_FALSE(sprite->SetPixel(0, 0, 1)) << "no pixels";
    ASSERT_TRUE(sprite->Create(3, 2));
    struct Case {
        int x, y, slot;
        BOOL inside;
    };
    // On a 3 by 2 image (2, 1) is the last valid pixel. The other rows each break one limit: x or
    // y one past the end, x or y negative, or slot 1 when just slot 0 exists. Slot -1 in the first
    // row is accepted, so a negative slot is not an error by itself.
    const Case cases[] = {{2, 1, -1, TRUE},  {3, 0, -1, FALSE}, {0, 2, 0, FALSE},
                          {-1, 0, 0, FALSE}, {0, -1, 0, FALSE}, {0, 0, 1, FALSE}};
    for (const Case &c : cases) {
        // The write and the read must agree: a refused SetPixel returns FALSE, and GetPixel at the
        // same place gives 0 instead of reading outside the buffer.
        EXPECT_EQ(sprite->SetPixel(c.x, c.y, 0x12345678, c.slot), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(sprite->GetPixel(c.x, c.y, c.slot), c.inside ? 0x12345678u : 0u);
    }
}

// Every reader and writer of the system copy (pixel access, copies, text
// drawing, the upload) takes it as 32-bit pixels: an image made with fewer
// bits must still hold that many.
TEST_F(Sprite, ImagesOfEveryDepthHoldTheirPixelsAsThirtyTwoBits) {
    for (int depth : {8, 16, 24, 32}) {
        SCOPED_TRACE(depth);
        ZMSprite *sprite = NewSprite();
        ASSERT_TRUE(sprite->Create(5, 3, depth));
        YxImageDesc desc;
        sprite->GetSystemTextureDesc(desc);
        EXPECT_EQ(desc.BitsPerPixel, 32);
        // Five pixels of four bytes make 20 bytes a line whatever depth was asked for; with 8 bits
        // kept as such, a line would be far shorter than what the pixel code steps over.
        EXPECT_EQ(desc.BytesPerLine, 20);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(sprite->GetPixel(x, y), 0xFF000000u) << "opaque black at " << x << "," << y;
        // The last pixel of the image occupies bytes 56 to 59 of 60 (2 lines of 20, plus 4 pixels
        // of 4), so a buffer sized for a smaller depth would be overrun here.
        ASSERT_TRUE(sprite->SetPixel(4, 2, 0x80FEDCBA));
        ZMSprite *copy = static_cast<ZMSprite *>(Context().CopyObject(sprite));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetPixel(4, 2), 0x80FEDCBAu);

        ZMSpriteText *text = New<ZMSpriteText>(ZMCID_SPRITETEXT, "Text", YxRect(0, 0, 10, 10));
        ASSERT_TRUE(text->Create(6, 4, depth));
        text->SetTransparentColor(0x00123456);
        // A null text leaves just the background to draw, so each pixel must change from the
        // opaque black of a new image to the transparent colour, the last line and column
        // included.
        text->SetText(nullptr);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(text->GetPixel(x, y), 0x00123456u) << "cleared at " << x << "," << y;
    }
}

TEST_F(Sprite, TheMemoryFigureCountsPixelsHeldWrittenIntoTheFileOrOfTheMovieFrame) {
    ZMSprite *sprite = NewSprite();
    ASSERT_TRUE(sprite->Create(4, 2));
    // The fixed part that holds in each save mode: the entity's own figure plus 80 bytes and one
    // pointer. The pointer is added through sizeof so that the sum holds on 32-bit and 64-bit
    // builds.
    const int base = sprite->ZM2dEntity::GetMemoryOccupation() + 80 + int(sizeof(void *));
    EXPECT_EQ(sprite->GetMemoryOccupation(), base + 4 * 4 * 2 + 12) << "one slot of 32-bit pixels";
    // During a save the figure changes meaning: it counts the pixels that will go into the file.
    // For 4 by 2 pixels that is 32 bytes for the two options that embed images and 0 for the other
    // two, and the extra 12 bytes of the slot are gone.
    Context().SetInSave(TRUE);
    struct Case {
        ZM_BITMAP_SAVEOPTIONS option;
        int images;
    };
    const Case cases[] = {{ZMBITMAP_RAWDATA, 4 * 2 * 4},
                          {ZMBITMAP_IMAGEFORMAT, 4 * 2 * 4},
                          {ZMBITMAP_EXTERNAL, 0},
                          {ZMBITMAP_INCLUDEORIGINAL, 0}};
    for (const Case &c : cases) {
        sprite->SetSaveOptions(c.option);
        EXPECT_EQ(sprite->GetMemoryOccupation(), base + c.images) << "save option " << c.option;
    }
    Context().SetInSave(FALSE);

    ScratchFolder folder;
    ZMTestMovieReaders readers({"avi"});
    // Eight pixels make two frames of 2 by 2. The figure below counts one frame, BytesPerLine
    // times 2 lines, so it does not grow with the length of the movie.
    ASSERT_TRUE(ZMWriteTestMovie(folder / "clip.avi", 2, 2, std::vector<DWORD>(8, 0xFF00FF00)));
    ZMSprite *movie = NewSprite();
    ASSERT_TRUE(movie->LoadMovie((folder / "clip.avi").c_str()));
    YxImageDesc frame;
    movie->GetBitmapData().GetImageDesc(frame);
    EXPECT_EQ(movie->GetMemoryOccupation(),
              movie->ZM2dEntity::GetMemoryOccupation() + frame.BytesPerLine * 2 + 32);
}

TEST_F(Sprite, SavesOnlyWhatItsFlagsAskForWithoutAFile) {
    ZMSprite *sprite = NewSprite();
    ASSERT_TRUE(sprite->Create(2, 2));
    sprite->SetTransparentColor(0x00FF00FF);
    // Without a file, each flag asks for one section. Both sections are looked up for each value,
    // so a section written without being asked for fails as surely as one left out.
    for (ZMDWORD flags : {0u, 0x20000u, 0x10000u}) {
        std::unique_ptr<ZMStateChunk> chunk(sprite->Save(nullptr, flags));
        ASSERT_NE(chunk, nullptr);
        EXPECT_EQ(chunk->GetChunkClassID(), ZMCID_SPRITE);
        chunk->StartRead();
        EXPECT_EQ(chunk->SeekIdentifier(0x20000) != 0, flags == 0x20000) << flags;
        EXPECT_EQ(chunk->SeekIdentifier(0x10000) != 0, flags == 0x10000) << flags;
        EXPECT_FALSE(chunk->SeekIdentifier(0x40000000)) << "nothing of the file sections";
    }
    // The 0x20000 section is the one that carries the transparent colour, as the load into a fresh
    // sprite shows.
    std::unique_ptr<ZMStateChunk> keyed(sprite->Save(nullptr, 0x20000));
    ZMSprite *copy = NewSprite();
    ASSERT_EQ(copy->Load(keyed.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(copy->GetTransparentColor(), 0x00FF00FFu);
}

TEST_F(Sprite, DefaultRenderOptionsAreNotWrittenAndLoadBackAsTheDefaults) {
    ZMTestFileLink link;
    ZMTestFile file;
    ZMSprite *sprite = NewSprite();
    ASSERT_TRUE(sprite->Create(2, 2));
    std::unique_ptr<ZMStateChunk> plain(sprite->Save(file.AsFile(), 0));
    ASSERT_NE(plain, nullptr);
    plain->StartRead();
    // Leaving the section out is how defaults are stored, so the loading side has to treat its
    // absence as "defaults", not as "no change".
    EXPECT_FALSE(plain->SeekIdentifier(0x80800000));
    EXPECT_TRUE(plain->SeekIdentifier(0x40000000));

    sprite->SetFiltering(TRUE);
    // Opaque red packs to 0xFFFF0000, alpha in the top byte, which is the first render option word
    // expected after the load.
    sprite->SetColorModulate(TRUE, YxColor(1.0f, 0.0f, 0.0f, 1.0f));
    std::unique_ptr<ZMStateChunk> options(sprite->Save(file.AsFile(), 0));
    options->StartRead();
    EXPECT_TRUE(options->SeekIdentifier(0x80800000));
    ZMSprite *copy = NewSprite();
    ASSERT_EQ(copy->Load(options.get(), file.AsFile()), ZMERR_OK);
    EXPECT_TRUE(copy->FilteringEnabled());
    EXPECT_EQ(copy->GetRenderOptions()[0], 0xFFFF0000u);
    EXPECT_EQ(copy->GetWidth(), 2) << "the images came along";
    // Loads into the sprite that already has filtering and red modulation. With no options section
    // in this chunk, the load must put the defaults back itself; in a fresh sprite the check would
    // pass even if it did nothing.
    ASSERT_EQ(copy->Load(plain.get(), file.AsFile()), ZMERR_OK);
    EXPECT_FALSE(copy->FilteringEnabled());
    EXPECT_EQ(copy->GetRenderOptions()[0], 0xFFFFFFFFu);
    EXPECT_EQ(copy->GetRenderOptions()[1], 0x00060550u);
}

// The render settings give a new sprite its starting format; the saved
// format is kept unless the system copy is kept in the format it was loaded in.
TEST_F(Sprite, ALoadTakesTheVideoFormatOfTheSystemCopyItKeeps) {
    ZMTestFileLink link;
    ZMTestFile file;
    // Set before any sprite is made, because a new sprite takes its starting video format from
    // here. It differs from the format saved below, so the result tells which of the two won.
    Manager()->GetSettings().SpriteVideoFormat = _16_RGB565;
    struct Case {
        ZM_BITMAP_SYSTEMCACHING caching;
        YX_PIXELFORMAT loaded;
    } cases[] = {
        {ZMBITMAP_PROCEDURAL, _32_ARGB8888},
        {ZMBITMAP_VIDEOSHADOW, _16_RGB565},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caching);
        ZMSprite *sprite = NewSprite();
        EXPECT_EQ(sprite->GetDesiredVideoFormat(), _16_RGB565);
        sprite->SetSystemCaching(c.caching);
        // Both rows save the same 32-bit format. With PROCEDURAL the load brings it back; with
        // VIDEOSHADOW the loaded sprite ends up with the 16-bit format instead.
        sprite->SetDesiredVideoFormat(_32_ARGB8888);
        std::unique_ptr<ZMStateChunk> chunk(sprite->Save(file.AsFile(), 0));
        ZMSprite *loaded = NewSprite();
        ASSERT_EQ(loaded->Load(chunk.get(), file.AsFile()), ZMERR_OK);
        EXPECT_EQ(loaded->GetSystemCaching(), c.caching);
        EXPECT_EQ(loaded->GetDesiredVideoFormat(), c.loaded);
    }
}

// A save-format record read from a file is checked against the buffer it
// came in, and its data pointer is never taken.
TEST_F(Sprite, ASaveFormatRecordFromAFileMustFitItsBuffer) {
    ZMTestFileLink link;
    ZMTestFile file;
    ZMSprite *source = NewSprite();
    // The qualified call saves the entity part alone, without sprite sections, so the sections
    // written by hand below are the only ones the sprite's Load can find.
    std::unique_ptr<ZMStateChunk> base(source->ZM2dEntity::Save(file.AsFile(), 0));
    struct Case {
        int sizeField;
        int bufferBytes;
        BOOL kept;
    };
    const int common = int(sizeof(ZMBitmapProperties));
    // Only a size field that matches the buffer is kept. The others claim 40 bytes more than the
    // buffer has, claim less than the common structure, or claim a complete structure while 8
    // bytes were written.
    const Case cases[] = {
        {common, common, TRUE}, {common + 40, common, FALSE}, {8, common, FALSE}, {common, 8, FALSE}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sizeField);
        // Holds at least one complete structure even when 8 bytes go into the chunk, because the
        // memcpy below copies sizeof(format) bytes in each case.
        std::vector<BYTE> record(c.bufferBytes > common ? c.bufferBytes : common);
        ZMBitmapProperties format("png");
        format.m_Size = c.sizeField;
        // A made-up, non-null address: an accepted record must come back with a null pointer,
        // since an address read from a file means nothing in this process.
        format.m_Data = reinterpret_cast<void *>(0x1234);
        memcpy(record.data(), static_cast<const void *>(&format), sizeof(format));
        ZMStateChunk chunk(ZMCID_SPRITE, nullptr);
        chunk.StartWrite();
        // AddChunkAndDelete takes ownership of what it is given, so each case hands over a fresh
        // copy and base stays usable for the next one.
        chunk.AddChunkAndDelete(new ZMStateChunk(base.get()));
        chunk.WriteIdentifier(0x20000000);
        chunk.WriteDword(ZMBITMAP_IMAGEFORMAT);
        chunk.WriteBuffer(c.bufferBytes, record.data());
        chunk.CloseChunk();
        ZMSprite *sprite = NewSprite();
        // A refused record does not fail the load, and the save option written just before it
        // still counts.
        ASSERT_EQ(sprite->Load(&chunk, file.AsFile()), ZMERR_OK);
        EXPECT_EQ(sprite->GetSaveOptions(), ZMBITMAP_IMAGEFORMAT);
        ASSERT_EQ(sprite->GetSaveFormat() != nullptr, c.kept);
        if (c.kept) {
            EXPECT_EQ(sprite->GetSaveFormat()->m_Data, nullptr);
        }
    }
}

// Caching, video format and save option are enumerations a damaged file
// can leave: the sprite keeps its own and the load says so.
TEST_F(Sprite, ChoicesAFileNamesWronglyLeaveTheSpritesOwn) {
    ZMTestFileLink link;
    ZMTestFile file;
    ZMSprite *source = NewSprite();
    std::unique_ptr<ZMStateChunk> base(source->ZM2dEntity::Save(file.AsFile(), 0));
    struct Case {
        const char *what;
        DWORD caching, format, options;
    };
    // Each row spoils one field and leaves the other two valid, which shows that one bad value
    // does not stop the rest from being read. 0x80000000 and 0xFFFFFFFF turn negative as signed
    // integers, so a check against the upper limit alone would let them through.
    const Case cases[] = {
        {"system caching", 3, _16_RGB565, ZMBITMAP_EXTERNAL},
        {"system caching", 0x80000000, _16_RGB565, ZMBITMAP_EXTERNAL},
        {"video format", ZMBITMAP_PROCEDURAL, YX_PIXELFORMAT_COUNT, ZMBITMAP_EXTERNAL},
        {"video format", ZMBITMAP_PROCEDURAL, 0xFFFFFFFF, ZMBITMAP_EXTERNAL},
        {"save option", ZMBITMAP_PROCEDURAL, _16_RGB565, 5},
    };
    for (const Case &c : cases) {
        ZMStateChunk chunk(ZMCID_SPRITE, nullptr);
        chunk.StartWrite();
        chunk.AddChunkAndDelete(new ZMStateChunk(base.get()));
        chunk.WriteIdentifier(0x80000000);
        chunk.WriteDword(c.caching);
        chunk.WriteIdentifier(0x40000000);
        chunk.WriteDword(c.format);
        chunk.WriteIdentifier(0x20000000);
        chunk.WriteDword(c.options);
        // An empty buffer stands where the save format record goes, so the section has its usual
        // layout but holds no record.
        chunk.WriteBuffer(0, nullptr);
        chunk.CloseChunk();
        ZMSprite *sprite = NewSprite();
        // Starting values that differ from the valid ones in the chunk, so that "kept its own" and
        // "took the file's" cannot look alike.
        sprite->SetSystemCaching(ZMBITMAP_DISCARD);
        sprite->SetDesiredVideoFormat(_32_ARGB8888);
        sprite->SetSaveOptions(ZMBITMAP_INCLUDEORIGINAL);
        // Cleared for each case so that the count below covers this load alone: one bad field must
        // give exactly one line, and that line must name the field.
        m_Engine.Context().ClearConsole();
        ASSERT_EQ(sprite->Load(&chunk, file.AsFile()), ZMERR_OK) << c.what;
        const std::string what = c.what;
        EXPECT_EQ(sprite->GetSystemCaching(),
                  what == "system caching" ? ZMBITMAP_DISCARD : ZMBITMAP_PROCEDURAL);
        // A caching that keeps the stored format takes the video format from it.
        if (what != "system caching") {
            EXPECT_EQ(sprite->GetDesiredVideoFormat(), what == "video format" ? _32_ARGB8888 : _16_RGB565);
        }
        EXPECT_EQ(sprite->GetSaveOptions(),
                  what == "save option" ? ZMBITMAP_INCLUDEORIGINAL : ZMBITMAP_EXTERNAL);
        const std::vector<std::string> lines = m_Engine.Context().GetConsoleTexts();
        ASSERT_EQ(lines.size(), 1u) << c.what;
        EXPECT_NE(lines[0].find(c.what), std::string::npos) << lines[0];
    }
}

TEST_F(Sprite, ACopyTakesTheImagesAndTheOptions) {
    ZMSprite *sprite = NewSprite();
    ASSERT_TRUE(sprite->Create(3, 3));
    sprite->SetPixel(1, 1, 0xFFABCDEF);
    sprite->SetBlending(TRUE, YXBLEND_ONE, YXBLEND_ONE);
    sprite->SetPickThreshold(9);
    ZMSprite *copy = static_cast<ZMSprite *>(Context().CopyObject(sprite));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, sprite);
    EXPECT_EQ(copy->GetPixel(1, 1), 0xFFABCDEFu);
    // Equal pixels at different addresses show that the buffer was duplicated; with a shared one,
    // editing or destroying either sprite would affect the other.
    EXPECT_NE(copy->LockSurfacePtr(), sprite->LockSurfacePtr()) << "pixels of its own";
    EXPECT_TRUE(copy->BlendingEnabled());
    EXPECT_EQ(copy->GetDestinationBlendMode(), YXBLEND_ONE);
    EXPECT_EQ(copy->GetPickThreshold(), 9);
}

TEST_F(Sprite, SaveImageWritesThroughTheReaderOfTheNameOrOfTheSaveFormat) {
    ZMTestImageReaders readers({".tga"});
    ScratchFolder folder;
    ZMSprite *sprite = NewSprite();
    EXPECT_FALSE(sprite->SaveImage((folder / "none.tga").c_str())) << "no pixels";
    ASSERT_TRUE(sprite->Create(2, 1));
    sprite->SetPixel(1, 0, 0xFF102030);
    EXPECT_FALSE(sprite->SaveImage(nullptr));
    EXPECT_FALSE(sprite->SaveImage((folder / "out.xyz").c_str())) << "no reader for the extension";
    ASSERT_TRUE(sprite->SaveImage((folder / "out.tga").c_str()));
    const ZMBitmapProperties format("tga");
    sprite->SetSaveFormat(&format);
    // The third argument makes the save format choose the reader. The extension .xyz, refused
    // above, is replaced by that of the format, which is why the loop below looks for
    // formatted.tga.
    ASSERT_TRUE(sprite->SaveImage((folder / "formatted.xyz").c_str(), 0, TRUE));
    for (const char *name : {"out.tga", "formatted.tga"}) {
        ZMSprite *loaded = NewSprite();
        ASSERT_TRUE(loaded->LoadImage((folder / name).c_str())) << name;
        EXPECT_EQ(loaded->GetPixel(1, 0), 0xFF102030u) << name;
    }
}
