// The texture blocks on small textures: what "Write In Texture" paints,
// against pixel arrays worked out here, and how the other blocks change a
// texture's slot, colour key, mipmapping, size, video format and levels.

#include "blocks/materials/Materials_internal.h"
#include "blocks/materials/tests/MaterialsFixture.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/testing/blocks/ZMBlockDriver.h"
#include "foundation/math/YxColor.h"
#include "foundation/math/YxVector.h"
#include "platform/window/window.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using Fired = std::vector<std::string>;
using Image = std::vector<ZMDWORD>;

// Input positions of "Write In Texture", in the order in which the block declares them.
enum WriteInput { kUV, kColor, kSize, kPen, kMode };
constexpr int kSide = 8;
constexpr ZMDWORD kWhite = 0xFFFFFFFF;

class TextureBlocksTest : public MaterialsFixture {
protected:
    TextureBlocksTest() : m_Texture(NewTexture("Texture")) {
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions can't be used in a
        // constructor.
        EXPECT_TRUE(m_Texture->Create(kSide, kSide, 32, 0));
        // Cleared explicitly, so that the expected images don't depend on what Create leaves in
        // the pixels.
        Fill(m_Texture, Image(kSide * kSide, 0));
    }

    // Copies the surface as one tight run of 4-byte pixels, row after row, so pixel (x, y) is at y
    // * width + x. It holds for 32-bit textures; the test with 16-bit pixels compares raw bytes
    // instead.
    static Image PixelsOf(ZMTexture *iTexture) {
        ZMBitmapData &bitmap = iTexture->GetBitmapData();
        Image image(std::size_t(bitmap.GetWidth() * bitmap.GetHeight()));
        std::memcpy(image.data(), bitmap.LockSurfacePtr(), image.size() * 4);
        return image;
    }
    // The image decides how much is copied, so it must not hold more pixels than the texture has
    // at that moment. After a change of size the caller has to build an image of the new size.
    static void Fill(ZMTexture *iTexture, const Image &iImage) {
        std::memcpy(iTexture->GetBitmapData().LockSurfacePtr(), iImage.data(), iImage.size() * 4);
    }
    // "Write In Texture" on the texture, white, at the coordinates.
    ZMBehavior *Writer(float iU, float iV, int iSize = 1) {
        // Pen and mode are left unset, so the colour is written. The block is returned for tests
        // that go on to set a pen or a mode, or move the coordinates.
        ZMBehavior *block = Graph("Write In Texture", m_Texture);
        m_Graph->SetInput(block, kUV, Yx2DVector(iU, iV));
        m_Graph->SetInput(block, kColor, YxColor(1, 1, 1, 1));
        m_Graph->SetInput(block, kSize, iSize);
        return block;
    }
    // The expected picture: zero everywhere except at the listed (x, y) pixels.
    static Image With(std::initializer_list<std::pair<int, int>> iPixels, ZMDWORD iColor = kWhite) {
        Image image(kSide * kSide, 0);
        for (const auto &[x, y] : iPixels)
            image[std::size_t(y * kSide + x)] = iColor;
        return image;
    }

    ZMTexture *m_Texture;
};

TEST_F(TextureBlocksTest, WriteInTexturePutsTheCoordinatesIntoTheUnitSquareAndTheTexture) {
    struct Case {
        float u, v;
        Image expected;
    };
    // A fraction is wrapped into the unit square and scaled by 8: -0.25 becomes 0.75 and column 6,
    // 1.5 becomes 0.5 and row 4. Whole numbers keep to an edge instead: the positive ones (1, 2
    // and 1e30) land on the last pixel, and 0 and the negative ones on the first.
    const Case cases[] = {
        {1, 1, With({{7, 7}})},  {-0.25f, 1.5f, With({{6, 4}})}, {0, 0, With({{0, 0}})},
        {2, -1, With({{7, 0}})}, {0.999f, 0.5f, With({{7, 4}})}, {1e30f, -1e30f, With({{7, 0}})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.u) + ", " + std::to_string(c.v));
        // Each case starts from an empty texture, or the pixel of the case before would still be
        // there.
        Fill(m_Texture, Image(kSide * kSide, 0));
        Writer(c.u, c.v);
        EXPECT_EQ(m_Graph->Frame({0}), Fired{"Out"});
        EXPECT_EQ(PixelsOf(m_Texture), c.expected);
    }
}

TEST_F(TextureBlocksTest, WriteInTextureWithANonFiniteCoordinateWritesNothing) {
    // Neither value has a fractional part to wrap, so no pixel can be chosen. The block still goes
    // out.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        Writer(bad, 0.5f);
        EXPECT_EQ(m_Graph->Frame({0}), Fired{"Out"});
        EXPECT_EQ(PixelsOf(m_Texture), Image(kSide * kSide, 0));
    }
}

TEST_F(TextureBlocksTest, WriteInTextureOfSizeNWritesASquareClippedToTheTexture) {
    // Coordinate 0.5 is pixel 4, and size 2 reaches two pixels to either side, from 2 to 6. Size
    // 1, as in the tests above, is a single pixel.
    Writer(0.5f, 0.5f, 2);
    m_Graph->Frame({0});
    Image square(kSide * kSide, 0);
    for (int y = 2; y <= 6; ++y)
        for (int x = 2; x <= 6; ++x)
            square[std::size_t(y * kSide + x)] = kWhite;
    EXPECT_EQ(PixelsOf(m_Texture), square) << "5 x 5";
    Fill(m_Texture, Image(kSide * kSide, 0));
    // A square reaching 2^30 to both sides is 2^31 + 1 pixels wide, more than a 32-bit int holds,
    // so the block has to clip without computing that width in an int.
    Writer(0, 0, 1 << 30);
    m_Graph->Frame({0});
    EXPECT_EQ(PixelsOf(m_Texture), Image(kSide * kSide, kWhite)) << "a huge size covers the texture, no more";
}

TEST_F(TextureBlocksTest, WriteInTextureCentresThePenAndClipsIt) {
    ZMTexture *pen = NewTexture("Pen");
    ASSERT_TRUE(pen->Create(4, 2, 32, 0));
    // Every pen pixel has its own value, 0x10 + 4 * row + column, so a shifted or swapped pixel
    // shows up in the comparison.
    Fill(pen, {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17});
    // 0.15 * 8 = 1.2 picks column 1, close enough to the corner for the pen to overhang on the
    // left and at the top.
    ZMBehavior *block = Writer(0.15f, 0);
    m_Graph->SetObject(block, kPen, pen);
    m_Graph->Frame({0});
    Image expected(kSide * kSide, 0);
    // Columns x - 2 to x + 1, rows y - 1 to y around (1, 0): the pen's
    // first column and row fall outside.
    expected[0] = 0x15;
    expected[1] = 0x16;
    expected[2] = 0x17;
    EXPECT_EQ(PixelsOf(m_Texture), expected);

    Fill(m_Texture, Image(kSide * kSide, 0));
    // The same block with new coordinates. The centre is now (4, 4), and half the pen's size is
    // taken off: 4 - 4 / 2 = 2 and 4 - 2 / 2 = 3.
    m_Graph->SetInput(block, kUV, Yx2DVector(0.5f, 0.5f));
    m_Graph->Frame({0});
    expected.assign(kSide * kSide, 0);
    const ZMDWORD rows[2][4] = {{0x10, 0x11, 0x12, 0x13}, {0x14, 0x15, 0x16, 0x17}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            expected[std::size_t((3 + y) * kSide + 2 + x)] = rows[y][x];
    EXPECT_EQ(PixelsOf(m_Texture), expected) << "whole, from (2, 3)";
}

TEST_F(TextureBlocksTest, TheFourWriteModesCombineEachChannel) {
    struct Case {
        int mode;
        ZMDWORD destination, source, result;
    };
    // Mode 0 copies the source, and so does the unknown mode 7. Mode 1 blends by alpha; at 0x80
    // that is halfway: red (255 + 1) / 2 = 0x80, green (64 + 2) / 2 = 0x21. Mode 2 adds each
    // channel and stops at 0xFF, as alpha 0x80 + 0x80 does. Mode 3 adds the pixels as whole 32-bit
    // numbers: a carry goes into the next channel, 0xFF + 0x01 = 0x100, and what passes the top
    // bit is lost.
    const Case cases[] = {
        {0, 0x80FF4001, 0x80010203, 0x80010203}, {1, 0x80FF4001, 0x80010203, 0x80802102},
        {2, 0x80FF4001, 0x80010203, 0xFFFF4204}, {3, 0x80FF4001, 0x80010203, 0x01004204},
        {3, 0x000000FF, 0x00000001, 0x00000100}, {3, 0x00000080, 0x00000080, 0x00000100},
        {7, 0x12345678, 0x9ABCDEF0, 0x9ABCDEF0},
    };
    // The arithmetic on its own first, so that a failure here can be told from one in the block's
    // handling of pen and mode.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(Materials::WritePixel(c.mode, c.destination, c.source), c.result);
    }
    // Through the block, with a pen of the source colour.
    ZMTexture *pen = NewTexture("Pen");
    ASSERT_TRUE(pen->Create(2, 2, 32, 0));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        // A pen of one colour makes every covered pixel show the same result, whichever pen pixel
        // lands on it.
        Fill(pen, Image(4, c.source));
        Fill(m_Texture, Image(kSide * kSide, c.destination));
        ZMBehavior *block = Writer(0.5f, 0.5f);
        m_Graph->SetObject(block, kPen, pen);
        m_Graph->SetInput(block, kMode, c.mode);
        m_Graph->Frame({0});
        // A 2 x 2 pen centred on (4, 4) covers columns and rows 3 and 4, so (4, 4) is its last
        // pixel and (5, 5) the first diagonal one beyond it.
        EXPECT_EQ(PixelsOf(m_Texture)[4 * kSide + 4], c.result);
        EXPECT_EQ(PixelsOf(m_Texture)[5 * kSide + 5], c.destination) << "outside the pen";
    }
}

TEST_F(TextureBlocksTest, WriteInTextureLeavesATextureOf16BitPixelsUntouched) {
    ZMTexture *texture = NewTexture("Sixteen");
    // The caching mode and the 16-bit format are chosen before Create. The check of BitsPerPixel
    // further down proves that the surface really has such pixels; with 32-bit ones the test would
    // be about something else.
    texture->GetBitmapData().SetSystemCaching(ZMBITMAP_VIDEOSHADOW);
    texture->GetBitmapData().SetStoredFormat(_16_RGB565);
    ASSERT_TRUE(texture->Create(kSide, kSide, 16, 0));
    YxImageDesc desc;
    ASSERT_TRUE(texture->GetSystemTextureDesc(desc));
    ASSERT_EQ(desc.BitsPerPixel, 16);
    // Two bytes for each of the 64 pixels. The content is recorded rather than assumed, since
    // nothing here has filled this texture.
    std::vector<BYTE> before(kSide * kSide * 2);
    std::memcpy(before.data(), texture->GetBitmapData().LockSurfacePtr(), before.size());
    ZMBehavior *block = Graph("Write In Texture", texture);
    m_Graph->SetInput(block, kUV, Yx2DVector(0.5f, 0.5f));
    m_Graph->SetInput(block, kColor, YxColor(1, 1, 1, 1));
    m_Graph->SetInput(block, kSize, 3);
    EXPECT_EQ(m_Graph->Frame({0}), Fired{"Out"});
    // The colour and a size of 3 would change pixels around (4, 4) if the block wrote 32-bit
    // values here.
    EXPECT_EQ(std::memcmp(before.data(), texture->GetBitmapData().LockSurfacePtr(), before.size()), 0);
}

TEST_F(TextureBlocksTest, ChangeTextureSizeTakesThePowersOfTwoAboveTheSize) {
    ZMBehavior *block = Graph("Change Texture Size", m_Texture);
    // 100 goes up to 128 and 40 to 64; the sides are rounded separately, so the result needn't be
    // square.
    m_Graph->SetInput(block, 0, Yx2DVector(100.0f, 40.0f));
    m_Graph->SetInput<BOOL>(block, 1, TRUE);
    EXPECT_EQ(m_Graph->Frame({0}), Fired{"Out"});
    EXPECT_EQ(m_Texture->GetBitmapData().GetWidth(), 128);
    EXPECT_EQ(m_Texture->GetBitmapData().GetHeight(), 64);
    ZMTexture *fresh = NewTexture("Fresh");
    // A new texture of the same size serves as the reference, so the test doesn't assume which
    // pixels a creation leaves.
    ASSERT_TRUE(fresh->Create(128, 64, 32, 0));
    EXPECT_EQ(PixelsOf(m_Texture), PixelsOf(fresh)) << "made anew";

    // One colour throughout: scaling can't change it, so white pixels afterwards show that the
    // content was kept, whatever filter the resize uses.
    Fill(m_Texture, Image(128 * 64, kWhite));
    m_Graph->SetInput(block, 0, Yx2DVector(20.0f, 30.0f));
    m_Graph->SetInput<BOOL>(block, 1, FALSE);
    m_Graph->Frame({0});
    EXPECT_EQ(m_Texture->GetBitmapData().GetWidth(), 32);
    EXPECT_EQ(m_Texture->GetBitmapData().GetHeight(), 32);
    EXPECT_EQ(PixelsOf(m_Texture), Image(32 * 32, kWhite)) << "resized, not cleared";
}

TEST_F(TextureBlocksTest, ChangeTextureSizeRefusesNegativeNonFiniteAndOverflowingSides) {
    // One side is a valid 8 in each case, so the other alone must cause the refusal. 3e9 is
    // finite, but above 2147483647, the largest 32-bit int.
    for (Yx2DVector size :
         {Yx2DVector(-1.0f, 8.0f), Yx2DVector(8.0f, std::numeric_limits<float>::quiet_NaN()),
          Yx2DVector(std::numeric_limits<float>::infinity(), 8.0f), Yx2DVector(8.0f, 3e9f)}) {
        ZMBehavior *block = Graph("Change Texture Size", m_Texture);
        m_Graph->SetInput(block, 0, size);
        EXPECT_EQ(m_Graph->Frame({0}), Fired{"Out"});
        EXPECT_EQ(ZMBlockGraph::Result(block), ZMBR_PARAMETERERROR);
        EXPECT_EQ(m_Texture->GetBitmapData().GetWidth(), kSide);
    }
}

TEST_F(TextureBlocksTest, TheVideoFormatsMapToTheEnginesPixelFormats) {
    // The index plus one gives the format for the first nine entries. Then the values jump (19,
    // 21, 23, 24, 26) before running on from 28 to 33, so a table is needed and an offset won't
    // do.
    const YX_PIXELFORMAT expected[] = {
        YX_PIXELFORMAT(1),  YX_PIXELFORMAT(2),  YX_PIXELFORMAT(3),  YX_PIXELFORMAT(4),  YX_PIXELFORMAT(5),
        YX_PIXELFORMAT(6),  YX_PIXELFORMAT(7),  YX_PIXELFORMAT(8),  YX_PIXELFORMAT(9),  YX_PIXELFORMAT(19),
        YX_PIXELFORMAT(21), YX_PIXELFORMAT(23), YX_PIXELFORMAT(24), YX_PIXELFORMAT(26), YX_PIXELFORMAT(28),
        YX_PIXELFORMAT(29), YX_PIXELFORMAT(30), YX_PIXELFORMAT(31), YX_PIXELFORMAT(32), YX_PIXELFORMAT(33),
    };
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Materials::VideoFormatOf(i), expected[i]) << i;
    // The two indices next to the valid range 0 to 19.
    EXPECT_EQ(Materials::VideoFormatOf(-1), UNKNOWN_PF);
    EXPECT_EQ(Materials::VideoFormatOf(20), UNKNOWN_PF);
}

TEST_F(TextureBlocksTest, ChangeTextureVideoFormatSucceedsWithAFormatOfTheDriversList) {
    wnd::Node *window = wnd::CreateNode("Window", "Window", nullptr, nullptr, sys::Rect{0, 0, 64, 64}, 0);
    const ZMIntRect rect{0, 0, 64, 64};
    auto *render = static_cast<ZM2_3D::ZMRenderContext *>(
        m_Kit.RenderManager()->CreateRenderContext(window, 0, &rect, FALSE, 32, 24, 8));
    ASSERT_NE(render, nullptr);
    // The block needs a main render context to find a usable format; the next test shows that it
    // fails without one.
    Context().GetBehaviorContext().MainRenderContext = render;
    struct Case {
        int format;
        const char *fired;
        int result;
    };
    // The NULL rasterizer's driver offers 32-bit ARGB alone.
    const Case cases[] = {{3, "Failed", ZMBR_OK},
                          {0, "Success", ZMBR_OK},
                          {0, "Success", ZMBR_OK},
                          {20, "Failed", ZMBR_PARAMETERERROR},
                          {-1, "Failed", ZMBR_PARAMETERERROR}};
    // A format that the driver lacks is "Failed" with result ZMBR_OK, while an index outside the
    // table is also a parameter error. Format 0 runs twice, because asking again for the format
    // already set must succeed too.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        ZMBehavior *block = Graph("Change Texture Video Format", m_Texture);
        m_Graph->SetInput(block, 0, c.format);
        EXPECT_EQ(m_Graph->Frame({0}), Fired{c.fired});
        EXPECT_EQ(ZMBlockGraph::Result(block), c.result);
    }
    // Two failing cases ran after the last success, so this also shows that a failure leaves the
    // format alone.
    EXPECT_EQ(m_Texture->GetBitmapData().GetDesiredVideoFormat(), _32_ARGB8888);
    // Taken down in reverse: first the shared context forgets the pointer, then the render context
    // goes, and last the window it was created on.
    Context().GetBehaviorContext().MainRenderContext = nullptr;
    m_Kit.RenderManager()->DestroyRenderContext(render);
    wnd::DestroyNode(window);
}

TEST_F(TextureBlocksTest, ChangeTextureVideoFormatFailsWithoutRenderContextOrInput) {
    ZMBehavior *block = Graph("Change Texture Video Format", m_Texture);
    EXPECT_EQ(m_Graph->Frame({0}), Fired{"Failed"});
    EXPECT_EQ(ZMBlockGraph::Result(block), ZMBR_OK);
    EXPECT_EQ(m_Graph->Frame(), Fired{}) << "not run without \"In\"";
    // Runs the block directly, past the graph's activation, to reach the case in which no input is
    // active. Output 1 is "Failed".
    EXPECT_EQ(ZMRunBlock(block, -1), ZMBR_OK);
    EXPECT_EQ(ZMTakeOutputs(block), std::vector<int>{1}) << "run without \"In\": \"Failed\"";
    block = Graph("Change Texture Video Format", nullptr);
    m_Graph->Frame({0});
    EXPECT_EQ(ZMBlockGraph::Result(block), ZMBR_MISSINGOBJECT);
}

TEST_F(TextureBlocksTest, SetMipMapTextureRefusesALevelOfTheWrongSize) {
    ZMTexture *full = NewTexture("Full");
    ASSERT_TRUE(full->Create(64, 64, 32, 0));
    ZMTexture *half = NewTexture("Half");
    // The width of 32 is right for half of 64 but the height of 16 isn't, so the block has to
    // check both sides.
    ASSERT_TRUE(half->Create(32, 16, 32, 0));
    ZMBehavior *block = OwnedGraph("Set MipMap Texture");
    m_Graph->SetObject(block, 0, full);
    m_Graph->SetObject(block, 1, half);
    // Emptied first, since the console is compared as a whole and must hold this one message.
    Context().ClearConsole();
    EXPECT_EQ(m_Graph->Frame({0}), Fired{"Out"});
    EXPECT_EQ(ZMBlockGraph::Result(block), ZMBR_TARGETERROR);
    EXPECT_EQ(Context().GetConsoleTexts(),
              std::vector<std::string>{"Wrong texture size for pIn: \"Size/2 Texture\", must be [32,32]"});
}

TEST_F(TextureBlocksTest, SetMipMapTextureCopiesEachLevelIntoTheFullTexture) {
    ZMTexture *full = NewTexture("Full");
    ASSERT_TRUE(full->Create(8, 8, 32, 0));
    ZMTexture *half = NewTexture("Half");
    ASSERT_TRUE(half->Create(4, 4, 32, 0));
    Fill(half, Image(16, 0xFF00FF00));
    ZMBehavior *block = OwnedGraph("Set MipMap Texture");
    m_Graph->SetObject(block, 0, full);
    m_Graph->SetObject(block, 1, half);
    m_Graph->Frame({0});
    EXPECT_EQ(ZMBlockGraph::Result(block), ZMBR_OK);
    YxImageDesc level;
    // User level 0 is the first one below full size, so for a texture of 8 x 8 it is 4 x 4.
    ASSERT_TRUE(full->GetUserMipMapLevel(0, level));
    ASSERT_EQ(level.Width, 4);
    // Row 3 and byte 12, the fourth 4-byte pixel, is the last pixel of the level, so a copy that
    // stopped early would be noticed.
    EXPECT_EQ(*reinterpret_cast<const ZMDWORD *>(level.Image + level.BytesPerLine * 3 + 12), 0xFF00FF00u);
    block = OwnedGraph("Set MipMap Texture");
    m_Graph->Frame({0});
    EXPECT_EQ(ZMBlockGraph::Result(block), ZMBR_TARGETERROR) << "no full texture";
}

TEST_F(TextureBlocksTest, SetMipMapTextureNamesItsLevelInputsByTheirDivisor) {
    ZMBehavior *block = OwnedGraph("Set MipMap Texture");
    // Two inputs with a wrong name and type, as a user adding inputs might leave them. The
    // callback for edited parameters must turn both into texture inputs.
    ASSERT_NE(block->CreateInputParameter("Extra", GUID_INT), nullptr);
    ASSERT_NE(block->CreateInputParameter("Extra", GUID_INT), nullptr);
    m_Graph->SendCallback(block, ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
    const char *names[] = {"Full Size Texture", "Size/2", "Size/4", "Size/8"};
    // The divisor doubles with every input: input i is Size/2^i, so input 3 is Size/8.
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(block->GetInputParameter(i)->GetName(), names[i]);
        EXPECT_EQ(block->GetInputParameter(i)->GetGUID(), GUID_TEXTURE);
    }
}

TEST_F(TextureBlocksTest, SlotColourKeyAndMipmappingAreSetOnTheTexture) {
    // With three slots, index 2 is the last valid one.
    m_Texture->GetBitmapData().SetSlotCount(3);
    ZMBehavior *slot = Graph("Set Current Slot", m_Texture);
    m_Graph->SetInput(slot, 0, 2);
    EXPECT_EQ(m_Graph->Frame({0}), Fired{"Out"});
    EXPECT_EQ(m_Texture->GetBitmapData().GetCurrentSlot(), 2);

    ZMBehavior *key = Graph("Set Color Key", m_Texture);
    // Run before any input is set, so that the fallbacks for colour and transparency are seen.
    m_Graph->Frame({0});
    EXPECT_EQ(m_Texture->GetBitmapData().GetTransparentColor(), 0xFF000000u) << "fallback opaque black";
    EXPECT_TRUE(m_Texture->GetBitmapData().IsTransparent());
    // Opaque red packs to alpha FF, red FF, green 00, blue 00.
    m_Graph->SetInput(key, 0, YxColor(1, 0, 0, 1));
    m_Graph->SetInput<BOOL>(key, 1, FALSE);
    m_Graph->Frame({0});
    EXPECT_EQ(m_Texture->GetBitmapData().GetTransparentColor(), 0xFFFF0000u);
    EXPECT_FALSE(m_Texture->GetBitmapData().IsTransparent());

    Graph("Set MipMap Level", m_Texture);
    m_Graph->SetInput<BOOL>(m_Graph->Block(), 0, FALSE);
    m_Graph->Frame({0});
    // Mipmapping off reads back as a count of 0, and on as -1 rather than as a number of levels.
    EXPECT_EQ(m_Texture->GetMipmapCount(), 0);
    Graph("Set MipMap Level", m_Texture);
    m_Graph->Frame({0});
    EXPECT_EQ(m_Texture->GetMipmapCount(), -1) << "fallback: mipmapping on";
    ZMBehavior *mipmap = Graph("Set MipMap Level", nullptr);
    EXPECT_EQ(m_Graph->Frame({0}), Fired{"Out"});
    EXPECT_EQ(ZMBlockGraph::Result(mipmap), ZMBR_OK) << "also without target";
    // These two report a missing target, whereas "Set MipMap Level" above accepts it.
    for (const char *name : {"Set Current Slot", "Set Color Key"}) {
        ZMBehavior *block = Graph(name, nullptr);
        m_Graph->Frame({0});
        EXPECT_EQ(ZMBlockGraph::Result(block), ZMBR_TARGETERROR) << name;
    }
}

} // namespace
