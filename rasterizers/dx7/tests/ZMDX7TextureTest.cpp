/*
 * Tests textures from the pure rules up to the calls on the device. The first part checks sizes,
 * level counts, the choice of a surface format and the quads of sprite tiles as plain functions,
 * with tables of cases. The second part, built on DX7TextureTest, starts a context on a scripted
 * device with StartWith(), makes textures through the rasterizer's object indices, and then
 * compares surface pixels and logged calls. It covers uploads, locks, copies from the back buffer,
 * render targets with their depth surfaces, lost surfaces, injected failures and sprites.
 */
#include "rasterizers/dx7/ZMDX7Texture.h"

#include "foundation/images/YxResample.h"
#include "foundation/memory/YxMemoryManager.h"
#include "rasterizers/dx7/tests/ZMDX7ContextFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using namespace dx7test;

// ---------------------------------------------------------------------------
// Sizes, level counts and formats

struct SizeCase {
    const char *name;
    DWORD textureCaps;
    DWORD textureFlags;
    int width, height;
    // Limits for both sides; 0 means no limit, as the cases that leave 300 x 200 unchanged show.
    DWORD minSide, maxSide;
    int expectedWidth, expectedHeight;
};

class DX7TextureSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(DX7TextureSizeTest, SizesFollowTheDeviceRules) {
    const SizeCase &c = GetParam();
    ZM3dCapabilities caps;
    caps.TextureCaps = c.textureCaps;
    caps.MinTextureWidth = caps.MinTextureHeight = c.minSide;
    caps.MaxTextureWidth = caps.MaxTextureHeight = c.maxSide;
    int width = c.width, height = c.height;
    // Width and height go in as the wanted size and come back as the size to create.
    ZMDX7TextureSize(caps, c.textureFlags, width, height);
    EXPECT_EQ(width, c.expectedWidth);
    EXPECT_EQ(height, c.expectedHeight);
}

// Sides round up to a power of two, so 300 x 200 becomes 512 x 256, and a square-only device takes
// the larger side for both. Keeping 300 x 200 needs the capability and the texture flag together;
// the flag alone still rounds. Cube maps become square even on a device without such a rule.
// Limits apply as well: 3000 would round to 4096 but is held to 1024, and 2 is raised to 8.
INSTANTIATE_TEST_SUITE_P(
    Sizes, DX7TextureSizeTest,
    testing::Values(SizeCase{"PowersOfTwo", ZMDX7TEXTURECAPS_POW2, 0, 300, 200, 0, 0, 512, 256},
                    SizeCase{"SquareOnly", ZMDX7TEXTURECAPS_POW2 | ZMDX7TEXTURECAPS_SQUAREONLY, 0, 300, 200,
                             0, 0, 512, 512},
                    SizeCase{"KeepSize", ZMDX7TEXTURECAPS_POW2 | ZMDX7TEXTURECAPS_NONPOW2CONDITIONAL,
                             ZMTEXTURE_CONDITIONALNONPOW2, 300, 200, 0, 0, 300, 200},
                    SizeCase{"KeepSizeAskedOfADeviceWithoutIt", ZMDX7TEXTURECAPS_POW2,
                             ZMTEXTURE_CONDITIONALNONPOW2, 300, 200, 0, 0, 512, 256},
                    SizeCase{"BelowTwoIsOne", ZMDX7TEXTURECAPS_POW2, 0, 1, 0, 0, 0, 1, 1},
                    SizeCase{"CubeMapsAreSquare", 0, ZMTEXTURE_CUBEMAP, 64, 32, 0, 0, 64, 64},
                    SizeCase{"Clamped", ZMDX7TEXTURECAPS_POW2, 0, 3000, 2, 8, 1024, 1024, 8},
                    SizeCase{"AnyWithoutCaps", 0, 0, 300, 200, 0, 0, 300, 200}),
    [](const testing::TestParamInfo<SizeCase> &info) { return std::string(info.param.name); });

// The smaller side sets the count. 256 halves to 1 in nine levels, top included; 512 x 64 has
// seven, from 64 down to 1; with a smallest side of 8, 256 gives six: 256, 128, 64, 32, 16, 8. A
// smallest side of 0 counts as 1.
TEST(DX7TextureLevelsTest, TheLevelCountIncludesTheTopAndStopsAtTheSmallestSide) {
    EXPECT_EQ(ZMDX7MipMapCount(256, 256, 1), 9);
    EXPECT_EQ(ZMDX7MipMapCount(256, 256, 0), 9);
    EXPECT_EQ(ZMDX7MipMapCount(512, 64, 1), 7);
    EXPECT_EQ(ZMDX7MipMapCount(256, 256, 8), 6);
}

// Returns a heap record that the caller must delete. The alpha flag comes from the format's own
// mask, so a caller passes only the kind of format.
ZMTextureDesc *Record(YX_PIXELFORMAT iFormat, DWORD iFlags = ZMTEXTUREFORMAT_RGB) {
    ZMTextureDesc *record = new ZMTextureDesc;
    YxPixelFormatToImageDesc(iFormat, record->Format);
    record->Flags = iFlags | (record->Format.AlphaMask ? DWORD(ZMTEXTUREFORMAT_ALPHA) : 0u);
    return record;
}

struct FormatCase {
    const char *name;
    std::vector<YX_PIXELFORMAT> listed;
    YX_PIXELFORMAT wanted;
    YX_PIXELFORMAT expected; // a DXT format: its code
};

class DX7SurfaceFormatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(DX7SurfaceFormatTest, TheClosestListedFormatIsChosen) {
    const FormatCase &c = GetParam();
    XArray<ZMTextureDesc *> formats;
    // Relies on the order of the format codes: those from _16_V8U8 upwards are recorded as bump
    // formats, the lower ones as RGB.
    for (YX_PIXELFORMAT format : c.listed)
        formats.PushBack(Record(format, format >= _16_V8U8 ? DWORD(ZMTEXTUREFORMAT_BUMPDUDV) : 0x800u));
    YxImageDesc wanted;
    YxPixelFormatToImageDesc(c.wanted, wanted);
    const ddraw7::PixelFormat chosen = ZMDX7ChooseSurfaceFormat(wanted, formats);
    // A DXT result is checked by its code alone, since it has no masks to compare. The digit is
    // computed from the distance to _DXT1, so the five codes must follow one another: _DXT5 is 4
    // further on and gives '5'.
    if (c.expected >= _DXT1 && c.expected <= _DXT5) {
        EXPECT_TRUE(chosen.flags & ddraw7::kPfFourCC);
        EXPECT_EQ(chosen.fourCC, ddraw7::MakeFourCC('D', 'X', 'T', char('1' + (c.expected - _DXT1))));
    } else {
        YxImageDesc expected;
        YxPixelFormatToImageDesc(c.expected, expected);
        EXPECT_FALSE(chosen.flags & ddraw7::kPfFourCC);
        EXPECT_EQ(int(chosen.bitCount), expected.BitsPerPixel);
        EXPECT_EQ(chosen.redMask, expected.RedMask);
        EXPECT_EQ(chosen.greenMask, expected.GreenMask);
        EXPECT_EQ(chosen.blueMask, expected.BlueMask);
        EXPECT_EQ(chosen.alphaMask, expected.AlphaMask);
        EXPECT_EQ((chosen.flags & ddraw7::kPfAlphaPixels) != 0, expected.AlphaMask != 0);
    }
    // The array holds bare pointers, so the records made above are deleted by hand.
    for (int i = 0; i < formats.Size(); ++i)
        delete formats[i];
}

// An exact match wins, then one with the same bit and alpha bit counts, whatever the channel
// order. After that the closest depth counts, and the first suitable entry wins: a wanted ARGB8888
// takes ARGB1555 because it stands before ARGB4444. If nothing suits, the first entry of the list
// is taken. A DXT format that is not listed is replaced by a plain request, so DXT1 asks for 16
// bits with 1 alpha bit and passes over ARGB4444 to reach ARGB1555.
INSTANTIATE_TEST_SUITE_P(
    Formats, DX7SurfaceFormatTest,
    testing::Values(
        FormatCase{"Exact", {_16_RGB565, _32_ARGB8888, _16_ARGB4444}, _16_ARGB4444, _16_ARGB4444},
        FormatCase{
            "SameBitsAndAlphaBits", {_16_RGB565, _16_ABGR4444, _32_ARGB8888}, _16_ARGB4444, _16_ABGR4444},
        FormatCase{"FirstWithAlphaOfTheClosestDepth",
                   {_16_RGB565, _16_ARGB1555, _16_ARGB4444},
                   _32_ARGB8888,
                   _16_ARGB1555},
        FormatCase{"ClosestWithoutAlpha", {_32_ARGB8888, _16_RGB565, _24_RGB888}, _24_BGR888, _24_RGB888},
        FormatCase{"TheFirstWhenNothingIsClose", {_16_RGB565, _16_RGB555}, _32_ARGB8888, _16_RGB565},
        FormatCase{"ABumpFormatWithoutMatchDropsTheBump", {_16_RGB565, _32_ARGB8888}, _16_V8U8, _16_RGB565},
        FormatCase{"ListedDXT", {_16_RGB565, _DXT1, _DXT5}, _DXT5, _DXT5},
        FormatCase{
            "UnlistedDXT5AsksFor32BitsWith8AlphaBits", {_16_ARGB4444, _32_ARGB8888}, _DXT5, _32_ARGB8888},
        FormatCase{"UnlistedDXT1AsksFor16BitsWith1AlphaBit",
                   {_16_ARGB4444, _32_ARGB8888, _16_ARGB1555},
                   _DXT1,
                   _16_ARGB1555}),
    [](const testing::TestParamInfo<FormatCase> &info) { return std::string(info.param.name); });

struct QuadCase {
    const char *name;
    ZMSpriteTile tile;
    YxRect source, destination;
    // False when the tile lies outside the source; the expected quad is then not looked at.
    bool drawn;
    ZMDX7SpriteQuad expected;
};

class DX7SpriteQuadTest : public testing::TestWithParam<QuadCase> {};

TEST_P(DX7SpriteQuadTest, ATileShowsThePartUnderTheSourceWhereTheDestinationPutsIt) {
    const QuadCase &c = GetParam();
    ZMDX7SpriteQuad quad;
    ASSERT_EQ(ZMDX7SpriteTileQuad(c.tile, c.source, c.destination, quad), c.drawn);
    if (!c.drawn)
        return;
    // Field by field with a floating-point tolerance, because the texture coordinates come from
    // divisions.
    for (auto [got, expected] : {std::pair{quad.Left, c.expected.Left},
                                 {quad.Top, c.expected.Top},
                                 {quad.Right, c.expected.Right},
                                 {quad.Bottom, c.expected.Bottom},
                                 {quad.U0, c.expected.U0},
                                 {quad.V0, c.expected.V0},
                                 {quad.U1, c.expected.U1},
                                 {quad.V1, c.expected.V1}})
        EXPECT_FLOAT_EQ(got, expected);
}

// In ClippedAndScaled the source is 50 x 30 and the destination 100 x 60, a scale of 2. The tile
// covers x 64 to 100, so its left edge lands at (64 - 50) * 2 = 28. It starts at y 0 but the
// source at 10, so V0 begins at texel 10 of 64. The inset is a quarter of a screen pixel, which at
// this scale is 0.25 / 2 texels, hence 0.25 / 128. In Outside the tile ends at x 64, just where
// the source begins: touching edges do not overlap.
INSTANTIATE_TEST_SUITE_P(
    Quads, DX7SpriteQuadTest,
    testing::Values(
        // Unscaled, the whole tile: a quarter texel in at the start.
        QuadCase{"Whole",
                 {1, 0, 0, 64, 32, 64, 32},
                 {0, 0, 64, 32},
                 {10, 20, 74, 52},
                 true,
                 {10, 20, 74, 52, 0.25f / 64, 0.25f / 32, 1, 1}},
        // The second tile of a 100-wide sprite clipped by the source, drawn twice as large.
        QuadCase{"ClippedAndScaled",
                 {2, 64, 0, 36, 40, 64, 64},
                 {50, 10, 100, 40},
                 {0, 0, 100, 60},
                 true,
                 {28, 0, 100, 60, 0.25f / 128, 10.0f / 64 + 0.25f / 128, 36.0f / 64, 40.0f / 64}},
        QuadCase{"Outside", {3, 0, 0, 64, 40, 64, 64}, {64, 0, 100, 40}, {0, 0, 36, 40}, false, {}}),
    [](const testing::TestParamInfo<QuadCase> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Textures of a context

class DX7TextureTest : public DX7ContextTest {
protected:
    // Starts a context in a 16 x 16 window on a single HAL device that has just these formats. The
    // log is cleared last, so a test sees its own calls and not those of the start. Sprite tests
    // lower maxSide to force a split into tiles.
    void StartWith(std::vector<ddraw7::PixelFormat> formats, bool mipMaps = true, uint32_t maxSide = 4096) {
        ddraw7::DeviceScript device = Device(DeviceKind::Hal);
        device.desc.maxTextureWidth = device.desc.maxTextureHeight = maxSide;
        device.textureFormats = std::move(formats);
        ddraw7::AdapterScript adapter = Adapter("Card", {device});
        adapter.mipMaps = mipMaps;
        m_Runtime.adapters = {adapter};
        ASSERT_NE(Create(), nullptr);
        m_Context = static_cast<ZMDX7RasterizerContext *>(Driver(0)->CreateContext());
        ASSERT_TRUE(CreateWindowed(0, 0, 16, 16));
        m_Runtime.ClearLog();
    }
    static ddraw7::PixelFormat Argb() { return Rgb(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000); }
    static ddraw7::PixelFormat Rgb565() { return Rgb(16, 0xF800, 0x7E0, 0x1F); }

    // iMipMaps is a request: 0xFFFF asks for the full chain and 0 for none. Creation writes the
    // count actually made back into the descriptor, and m_LastLevels keeps it for the test.
    DWORD MakeTexture(YX_PIXELFORMAT iFormat, int iWidth, int iHeight, DWORD iMipMaps = 0, DWORD iFlags = 0) {
        const DWORD index = m_Rasterizer->CreateObjectIndex(ZMRASTERIZER_TEXTURE);
        ZMTextureDesc desc;
        YxPixelFormatToImageDesc(iFormat, desc.Format);
        desc.Format.Width = iWidth;
        desc.Format.Height = iHeight;
        desc.MipMapCount = iMipMaps;
        desc.Flags = iFlags;
        EXPECT_TRUE(m_Context->CreateObject(index, ZMRASTERIZER_TEXTURE, &desc));
        m_LastLevels = desc.MipMapCount;
        return index;
    }
    // Gives null when the index has no texture, since a dynamic_cast of null is null. Tests use
    // that to see that a texture is gone.
    ZMDX7Texture *Texture(DWORD iIndex) {
        return dynamic_cast<ZMDX7Texture *>(m_Context->GetTextureData(iIndex));
    }

    // Every pixel of a surface level (0 the top) of the texture, as 32-bit words.
    std::vector<uint32_t> Pixels(ddraw7::Surface *iTop, int iLevel = 0) {
        ddraw7::Surface *level = iTop;
        // The extra reference lets the loop treat the caller's surface like the attached ones,
        // which come with a reference of their own: each level is released once the next is held,
        // and the caller's count ends where it began.
        level->AddRef();
        ddraw7::SurfaceCaps caps;
        caps.caps = ddraw7::kCapsTexture | ddraw7::kCapsMipMap;
        for (int i = 0; i < iLevel; ++i) {
            ddraw7::Surface *next = nullptr;
            EXPECT_EQ(level->GetAttachedSurface(caps, &next), ddraw7::kOk);
            level->Release();
            level = next;
        }
        ddraw7::SurfaceDesc desc;
        EXPECT_EQ(level->Lock(nullptr, desc, ddraw7::kLockWait), ddraw7::kOk);
        // A FourCC format has no usable bit count, so its pixels are read as 32-bit words. The DXT
        // upload test compares them with its source image in that form.
        const int bytes = desc.pixelFormat.flags & ddraw7::kPfFourCC ? 4 : int(desc.pixelFormat.bitCount / 8);
        std::vector<uint32_t> pixels;
        for (int y = 0; y < desc.height; ++y)
            for (int x = 0; x < desc.width; ++x) {
                uint32_t value = 0;
                // Rows are stepped by the pitch, which may be larger than width times pixel size.
                // Narrow pixels fill the low bytes of the word and leave the rest 0.
                memcpy(&value, static_cast<uint8_t *>(desc.bits) + y * desc.pitch + x * bytes, size_t(bytes));
                pixels.push_back(value);
            }
        level->Unlock();
        level->Release();
        return pixels;
    }

    // A 32-bit ARGB image of distinct pixels.
    YxImageDesc Image(int iWidth, int iHeight) {
        // The descriptor points into m_Pixels, so it is good only until the next Image() call,
        // which overwrites or moves the buffer. Tests that need the earlier pixels copy them
        // first.
        m_Pixels.resize(size_t(iWidth * iHeight));
        // Pixel 0 is 0x80000000, pixel 1 is 0x800B1D37, and so on. The differing channels make a
        // swapped channel, row or column visible in a comparison.
        for (size_t i = 0; i < m_Pixels.size(); ++i)
            m_Pixels[i] = 0x80000000u | uint32_t(i * 0x0B1D37u);
        YxImageDesc image;
        YxPixelFormatToImageDesc(_32_ARGB8888, image);
        image.Width = iWidth;
        image.Height = iHeight;
        image.BytesPerLine = iWidth * 4;
        image.Image = reinterpret_cast<BYTE *>(m_Pixels.data());
        return image;
    }
    // The truncated 2 × 2 averages of a 32-bit image, channel by channel.
    static std::vector<uint32_t> Halved(const std::vector<uint32_t> &iPixels, int iWidth, int iHeight) {
        std::vector<uint32_t> halved;
        for (int y = 0; y < iHeight / 2; ++y)
            for (int x = 0; x < iWidth / 2; ++x) {
                uint32_t pixel = 0;
                // Each channel is summed on its own so that no carry reaches the next one. The
                // division drops the remainder: 1, 2, 2 and 2 add up to 7 and give 1.
                for (int shift = 0; shift < 32; shift += 8) {
                    uint32_t sum = 0;
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx)
                            sum += iPixels[size_t((2 * y + dy) * iWidth + 2 * x + dx)] >> shift & 0xFF;
                    pixel |= (sum / 4) << shift;
                }
                halved.push_back(pixel);
            }
        return halved;
    }
    // The lookup hands out a reference, which is released at once, so asking does not change the
    // surface's life.
    static bool HasDepth(ddraw7::Surface *iSurface) {
        ddraw7::SurfaceCaps caps;
        caps.caps = ddraw7::kCapsZBuffer;
        ddraw7::Surface *depth = nullptr;
        if (iSurface->GetAttachedSurface(caps, &depth) != ddraw7::kOk)
            return false;
        depth->Release();
        return true;
    }
    // Buffers are freed before counting, so that equal counts before and after an operation show
    // that it kept no scratch buffer.
    static int ScratchBuffers() {
        YxMemoryManager::Instance()->FreeScratchBuffers();
        return YxMemoryManager::Instance()->GetScratchCount();
    }

    // The level count that the last MakeTexture() call got back.
    DWORD m_LastLevels = 0;
    std::vector<uint32_t> m_Pixels;
};

TEST_F(DX7TextureTest, AMipmappedTextureGetsItsLevelCountWrittenBackAndADeviceWithoutMipmapsNone) {
    StartWith({Argb()});
    const DWORD full = MakeTexture(_32_ARGB8888, 256, 256, 0xFFFF);
    EXPECT_EQ(m_LastLevels, 9u);
    EXPECT_EQ(Texture(full)->MipMapCount, 9u);
    EXPECT_EQ(Texture(full)->Format.Width, 256);
    EXPECT_EQ(Texture(full)->Format.BytesPerLine, 1024);
    // A request for one level is an ordinary texture, and 0 is written back rather than 1.
    MakeTexture(_32_ARGB8888, 64, 64, 1);
    EXPECT_EQ(m_LastLevels, 0u);

    // The adapter is changed while the context lives, so the next creation with mipmaps fails. The
    // log shows the second attempt with the mipmap bit 0x400000 left out of the capabilities, and
    // the texture is made after all.
    m_Runtime.adapters[0].mipMaps = false;
    m_Runtime.ClearLog();
    const DWORD without = MakeTexture(_32_ARGB8888, 64, 64, 0xFFFF);
    EXPECT_EQ(m_LastLevels, 0u);
    ASSERT_NE(Texture(without), nullptr);
    EXPECT_EQ(Calls("DirectDraw.CreateSurface"),
              (Lines{"DirectDraw.CreateSurface(caps 0x401008/0x0, 64x64, 32 bits)",
                     "DirectDraw.CreateSurface(caps 0x1008/0x0, 64x64, 32 bits)"}));
}

TEST_F(DX7TextureTest, AnUploadConvertsTheImageIntoTheSurfaceFormat) {
    StartWith({Rgb565()});
    const DWORD index = MakeTexture(_16_RGB565, 4, 2);
    const YxImageDesc image = Image(4, 2);
    ASSERT_TRUE(m_Context->LoadTexture(index, image, 0));
    std::vector<uint32_t> expected;
    // The expected value keeps the top 5, 6 and 5 bits of red, green and blue, without rounding.
    // Pixel 0x800B1D37 has red 0x0B, green 0x1D and blue 0x37, which become 1, 7 and 6 and pack to
    // 0x08E6.
    for (uint32_t pixel : m_Pixels)
        expected.push_back((pixel >> 19 & 0x1F) << 11 | (pixel >> 10 & 0x3F) << 5 | (pixel >> 3 & 0x1F));
    EXPECT_EQ(Pixels(Texture(index)->Surface), expected);
}

TEST_F(DX7TextureTest, LevelMinusOneFillsEveryLevelWithAveragesAndReturnsItsScratch) {
    StartWith({Argb()});
    const DWORD index = MakeTexture(_32_ARGB8888, 4, 4, 0xFFFF);
    ASSERT_EQ(m_LastLevels, 3u);
    const int scratch = ScratchBuffers();
    ASSERT_TRUE(m_Context->LoadTexture(index, Image(4, 4), -1));
    EXPECT_EQ(ScratchBuffers(), scratch);
    ddraw7::Surface *top = Texture(index)->Surface;
    EXPECT_EQ(Pixels(top, 0), m_Pixels);
    // Each level is averaged from the one above it, not from the top. The remainder is dropped at
    // every step, so averaging the top directly could give other values.
    const std::vector<uint32_t> second = Halved(m_Pixels, 4, 4);
    EXPECT_EQ(Pixels(top, 1), second);
    EXPECT_EQ(Pixels(top, 2), Halved(second, 2, 2));

    // An image of another size is resized to the top level first.
    const YxImageDesc large = Image(8, 8);
    // The expected top level comes from YxResizeImage itself, so the comparison asks that the
    // upload use the same filter. No Image() call may come between here and the upload, because
    // large still points into m_Pixels.
    std::vector<uint32_t> resized(16);
    YxImageDesc resizedDesc = large;
    resizedDesc.Width = resizedDesc.Height = 4;
    resizedDesc.BytesPerLine = 16;
    resizedDesc.Image = reinterpret_cast<BYTE *>(resized.data());
    YxResizeImage(large, resizedDesc);
    ASSERT_TRUE(m_Context->LoadTexture(index, large, -1));
    EXPECT_EQ(ScratchBuffers(), scratch);
    EXPECT_EQ(Pixels(top, 0), resized);
    EXPECT_EQ(Pixels(top, 1), Halved(resized, 4, 4));

    // A level beyond the last is the last.
    ASSERT_TRUE(m_Context->LoadTexture(index, Image(1, 1), 7));
    // The last of the three levels is 1 x 1, the size of this image, so level 7 ends up there
    // without any resizing.
    EXPECT_EQ(Pixels(top, 2), m_Pixels);
}

TEST_F(DX7TextureTest, LevelsAreGeneratedFromA32BitCopyOfAnImageOfAnotherDepth) {
    StartWith({Argb()});
    const DWORD index = MakeTexture(_32_ARGB8888, 2, 2, 0xFFFF);
    std::vector<uint16_t> pixels = {0xF800, 0xF800, 0x001F, 0x001F}; // red over blue, 5-6-5
    YxImageDesc image;
    YxPixelFormatToImageDesc(_16_RGB565, image);
    image.Width = image.Height = 2;
    image.BytesPerLine = 4;
    image.Image = reinterpret_cast<BYTE *>(pixels.data());
    ASSERT_TRUE(m_Context->LoadTexture(index, image, -1));
    const std::vector<uint32_t> top = Pixels(Texture(index)->Surface, 0);
    ASSERT_EQ(top.size(), 4u);
    // The mask leaves out the low three bits of each channel, since widening 5 bits to 8 may fill
    // them in more than one way.
    EXPECT_EQ(top[0] & 0xF8F8F8, 0xF80000u);
    EXPECT_EQ(top[3] & 0xF8F8F8, 0x0000F8u);
    // The second level is computed from the top as read back, so the check holds however the
    // channels were widened.
    EXPECT_EQ(Pixels(Texture(index)->Surface, 1), Halved(top, 2, 2));
}

TEST_F(DX7TextureTest, AnImageOfAnotherSizeThatIsNot32BitIsRefused) {
    StartWith({Argb()});
    const DWORD index = MakeTexture(_32_ARGB8888, 4, 4, 0xFFFF);
    std::vector<uint16_t> pixels(8 * 8, 0xFFFF);
    YxImageDesc image;
    YxPixelFormatToImageDesc(_16_RGB565, image);
    image.Width = image.Height = 8;
    image.BytesPerLine = 16;
    image.Image = reinterpret_cast<BYTE *>(pixels.data());
    const int scratch = ScratchBuffers();
    // A change of size needs a 32-bit image, whether all levels are asked for or just one. The
    // refusal must come before anything is written: the texture still reads as zeros and no
    // scratch buffer stays out.
    EXPECT_FALSE(m_Context->LoadTexture(index, image, -1));
    EXPECT_FALSE(m_Context->LoadTexture(index, image, 0));
    EXPECT_EQ(ScratchBuffers(), scratch);
    EXPECT_EQ(Pixels(Texture(index)->Surface, 0), std::vector<uint32_t>(16, 0u));
}

TEST_F(DX7TextureTest, ADXTTextureIsFilledFromA32BitSurfaceByABlit) {
    StartWith({Rgb565(), FourCC(ddraw7::kFourCCDXT1)});
    const DWORD index = MakeTexture(_DXT1, 4, 4);
    m_Runtime.ClearLog();
    // The image is written into a temporary system-memory surface of 32 bits, and the blit into
    // the texture does the compression. The order matters: the surface has to be unlocked before
    // the blit and released after it.
    ASSERT_TRUE(m_Context->LoadTexture(index, Image(4, 4), 0));
    EXPECT_TRUE(
        InOrder({"DirectDraw.CreateSurface(caps 0x840/0x0, 4x4, 32 bits)", "Surface.Lock(all, 0x21)",
                 "Surface.Unlock()", "Surface.Blt(all, surface all, 0x1000000, 0x0)", "Surface.Release()"}));
    EXPECT_EQ(Pixels(Texture(index)->Surface), m_Pixels);
}

TEST_F(DX7TextureTest, CubeFacesLoadByTheirFaceBitAndTargetsAndCubeMapsTakeNoImage) {
    StartWith({Argb()});
    const DWORD cube = MakeTexture(_32_ARGB8888, 2, 2, 0, ZMTEXTURE_CUBEMAP);
    const DWORD plain = MakeTexture(_32_ARGB8888, 2, 2);
    m_Runtime.ClearLog();
    // A plain load on a cube map reports success yet locks nothing, so the call has no effect on
    // the pixels.
    EXPECT_TRUE(m_Context->LoadTexture(cube, Image(2, 2), 0));
    EXPECT_TRUE(Calls("Surface.Lock").empty());
    // Refused because the texture is not a cube map; the next call is refused because faces run
    // from 0 to 5.
    EXPECT_FALSE(m_Context->LoadCubeMapTexture(plain, Image(2, 2), 1, 0));
    EXPECT_FALSE(m_Context->LoadCubeMapTexture(cube, Image(2, 2), 6, 0));
    ASSERT_TRUE(m_Context->LoadCubeMapTexture(cube, Image(2, 2), 3, 0));
    EXPECT_EQ(Logged("Surface.GetAttachedSurface(0x0/0x2000)"), 1);
    // Face 3 is negative Y, the 0x2000 in the logged lookup. The same surface is fetched here to
    // read what arrived, and its reference is given back afterwards.
    ddraw7::SurfaceCaps faceCaps;
    faceCaps.caps2 = ddraw7::kCaps2CubeMapNegativeY;
    ddraw7::Surface *face = nullptr;
    ASSERT_EQ(Texture(cube)->Surface->GetAttachedSurface(faceCaps, &face), ddraw7::kOk);
    EXPECT_EQ(Pixels(face), m_Pixels);
    face->Release();
    // The surface the texture holds is a face of its own and must stay untouched when another face
    // is loaded.
    EXPECT_EQ(Pixels(Texture(cube)->Surface), std::vector<uint32_t>(4, 0u));
}

TEST_F(DX7TextureTest, LocksTakeLevel0OfA2DTextureWithTheReadOrWriteFlag) {
    StartWith({Argb()});
    const DWORD index = MakeTexture(_32_ARGB8888, 4, 2, 0xFFFF);
    const DWORD cube = MakeTexture(_32_ARGB8888, 2, 2, 0, ZMTEXTURE_CUBEMAP);
    YxImageDesc image;
    // Level 1 exists here, since the full chain was asked for, and is refused all the same. So is
    // level 0 of a cube map.
    EXPECT_FALSE(m_Context->LockTexture(index, image, 1, 1));
    EXPECT_FALSE(m_Context->LockTexture(cube, image, 0, 1));
    m_Runtime.ClearLog();
    // The last argument picks the kind of lock: 1 writes and is logged as 0x21, 2 reads and is
    // logged as 0x11. Both contain the wait bit 0x1. The description filled in on success is that
    // of the surface, with a row of 4 * 4 = 16 bytes.
    ASSERT_TRUE(m_Context->LockTexture(index, image, 0, 1));
    EXPECT_EQ(image.Width, 4);
    EXPECT_EQ(image.Height, 2);
    EXPECT_EQ(image.BytesPerLine, 16);
    EXPECT_EQ(image.BitsPerPixel, 32);
    EXPECT_EQ(image.AlphaMask, 0xFF000000u);
    EXPECT_EQ(image.Size, YX_IMAGEDESC_SIZE);
    ASSERT_NE(image.Image, nullptr);
    memset(image.Image, 0x7F, 4);
    EXPECT_TRUE(m_Context->UnlockTexture(index, 0));
    ASSERT_TRUE(m_Context->LockTexture(index, image, 0, 2));
    // The byte written under the first lock is still there under the second, so both reach the
    // same memory.
    EXPECT_EQ(image.Image[0], 0x7F);
    EXPECT_TRUE(m_Context->UnlockTexture(index, 0));
    EXPECT_EQ(Calls("Surface.Lock"), (Lines{"Surface.Lock(all, 0x21)", "Surface.Lock(all, 0x11)"}));
}

// What a texture holds reads back into an image through a read lock; a
// texture that does not exist reads nothing and has nothing to update.
TEST_F(DX7TextureTest, ATexturesDataReadsBackIntoAnImage) {
    StartWith({Argb()});
    const DWORD index = MakeTexture(_32_ARGB8888, 4, 2, 0);
    ASSERT_TRUE(m_Context->LoadTexture(index, Image(4, 2), 0));
    std::vector<uint32_t> back(8, 0);
    YxImageDesc image = Image(4, 2);
    // Image() has filled m_Pixels with the same values as the loaded image, because they depend
    // only on the position. The descriptor is then turned to the empty buffer, so that the read
    // cannot simply find its own source.
    const std::vector<uint32_t> loaded = m_Pixels;
    image.Image = reinterpret_cast<BYTE *>(back.data());
    m_Runtime.ClearLog();
    ASSERT_TRUE(m_Context->ReadTextureData(index, image));
    EXPECT_EQ(back, loaded);
    EXPECT_EQ(Calls("Surface.Lock"), (Lines{"Surface.Lock(all, 0x11)"})) << "a read lock";
    EXPECT_TRUE(m_Context->UpdateTextureData(index));
    EXPECT_FALSE(m_Context->ReadTextureData(index + 100, image));
    EXPECT_FALSE(m_Context->UpdateTextureData(index + 100));
}

TEST_F(DX7TextureTest, CopyToTextureRemakesAManagedOrOtherFormatTextureInTheBackBufferFormat) {
    StartWith({Rgb565(), Argb()});
    const DWORD index = MakeTexture(_16_RGB565, 8, 8, 0, ZMTEXTURE_MANAGED);
    ASSERT_EQ(Texture(index)->Format.BitsPerPixel, 16);
    // One colour over the whole back buffer makes copied pixels differ from the zeros of a new
    // texture.
    Data().BackBuffer->Blt(nullptr, nullptr, nullptr, ddraw7::kBltColorFill, 0xFF123456);
    m_Runtime.ClearLog();
    const YxRect source(2.0f, 2.0f, 6.0f, 4.0f), destination(0.0f, 0.0f, 4.0f, 2.0f);
    ASSERT_TRUE(m_Context->CopyToTexture(index, &source, &destination));
    // The old surface is released before the new one is created. The 32 bits are those of the back
    // buffer, and the new texture is no longer managed.
    EXPECT_TRUE(InOrder({"Surface.Release()", "DirectDraw.CreateSurface(caps 0x1000/0x0, 8x8, 32 bits)",
                         "Surface.Blt(0 0 4 2, surface 2 2 6 4, 0x1000000, 0x0)"}));
    ZMDX7Texture *texture = Texture(index);
    EXPECT_EQ(texture->Format.BitsPerPixel, 32);
    EXPECT_FALSE(texture->Flags & ZMTEXTURE_MANAGED);
    const std::vector<uint32_t> pixels = Pixels(texture->Surface);
    EXPECT_EQ(pixels[0], 0xFF123456u);
    // The copy covers 4 x 2 pixels of a texture 8 wide. Index 8 + 3 is the last copied pixel of
    // the second row, and 8 + 4 is the first one outside.
    EXPECT_EQ(pixels[8 + 3], 0xFF123456u);
    EXPECT_EQ(pixels[8 + 4], 0u);

    // Now in the back buffer's format, a whole copy needs no new surface.
    m_Runtime.ClearLog();
    ASSERT_TRUE(m_Context->CopyToTexture(index, nullptr, nullptr));
    EXPECT_TRUE(Calls("DirectDraw.CreateSurface").empty());

    // Rectangles past an edge copy nothing and say so, as on the OpenGL context.
    const std::vector<uint32_t> before = Pixels(texture->Surface);
    const struct {
        const char *name;
        YxRect source, destination;
    } refused[] = {
        {"source past the frame", YxRect(10000, 0, 10004, 2), YxRect(0, 0, 4, 2)},
        {"source before the frame", YxRect(-2, 0, 2, 2), YxRect(0, 0, 4, 2)},
        {"destination past the texture", YxRect(0, 0, 4, 2), YxRect(6, 7, 10, 9)},
    };
    // The pixels are compared as well as the result, because a refusal must not leave a clipped
    // part of the copy behind.
    for (const auto &c : refused) {
        EXPECT_FALSE(m_Context->CopyToTexture(index, &c.source, &c.destination)) << c.name;
        EXPECT_TRUE(Pixels(texture->Surface) == before) << c.name;
    }
}

TEST_F(DX7TextureTest, AMissingTargetIsMade256SquareWithADepthSurfaceReusedPerSize) {
    StartWith({Argb()});
    const DWORD index = m_Rasterizer->CreateObjectIndex(ZMRASTERIZER_TEXTURE);
    float before = 0.0f;
    m_Context->GetSurfacesVideoMemoryOccupation(nullptr, nullptr, &before, nullptr);
    // An index without a texture is allowed here: the target is created on the spot, 256 x 256
    // when no size is given.
    ASSERT_TRUE(m_Context->SetTargetTexture(index));
    ZMDX7Texture *texture = Texture(index);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Flags, 0x10000001u | ZMDX7TEXTURE_DEPTHATTACHED);
    EXPECT_EQ(texture->Format.Width, 256);
    EXPECT_EQ(texture->Format.Height, 256);
    EXPECT_EQ(m_Context->GetTargetTexture(), index);
    EXPECT_EQ(Logged("DirectDraw.CreateSurface(caps 0x20000/0x0, 256x256, 16 bits)"), 1);
    // A second target is refused while one is set, so a caller has to end the first with
    // SetTargetTexture(0).
    EXPECT_FALSE(m_Context->SetTargetTexture(m_Rasterizer->CreateObjectIndex(ZMRASTERIZER_TEXTURE)));
    int textures = 0;
    float textureBytes = 0.0f;
    const float total =
        m_Context->GetSurfacesVideoMemoryOccupation(&textures, nullptr, &textureBytes, nullptr);
    EXPECT_EQ(textures, 1);
    // Two surfaces of 256 x 256 at 4 bytes are counted, the texture's own and its spare. The
    // 16-bit depth surface is not in the sum.
    EXPECT_FLOAT_EQ(textureBytes, 256.0f * 256.0f * 4.0f + 256.0f * 256.0f * 4.0f);
    EXPECT_FLOAT_EQ(total, textureBytes);
    EXPECT_FLOAT_EQ(before, 0.0f);

    // The spare is drawn into while the texture shows the last image; the
    // release shows the new one.
    ddraw7::Surface *shown = texture->Surface, *drawn = texture->Spare;
    EXPECT_TRUE(HasDepth(drawn));
    EXPECT_FALSE(HasDepth(shown));
    m_Runtime.ClearLog();
    // Ending the target sets the device's render target back once and swaps the two surfaces. The
    // pointers taken above are therefore found in each other's place.
    ASSERT_TRUE(m_Context->SetTargetTexture(0));
    EXPECT_EQ(Logged("Device.SetRenderTarget()"), 1);
    EXPECT_EQ(m_Context->GetTargetTexture(), 0u);
    EXPECT_EQ(texture->Surface, drawn);
    EXPECT_EQ(texture->Spare, shown);
    EXPECT_FALSE(texture->Flags & ZMTEXTURE_RENDERTARGET);

    m_Runtime.ClearLog();
    ASSERT_TRUE(m_Context->SetTargetTexture(index));
    // A second use creates nothing: the spare is already there and the depth surface of that size
    // is used again.
    EXPECT_TRUE(Calls("DirectDraw.CreateSurface").empty());
    EXPECT_TRUE(m_Context->SetTargetTexture(0));
    EXPECT_TRUE(m_Context->DeleteObject(index, ZMRASTERIZER_TEXTURE));
}

TEST_F(DX7TextureTest, ACubeTargetIsFlaggedAsOneAndDrawsIntoItsFace) {
    StartWith({Argb()});
    const DWORD index = m_Rasterizer->CreateObjectIndex(ZMRASTERIZER_TEXTURE);
    // A side of 32 with the height left at -1, and face 2, which is positive Y. The 2D target
    // above has the flags 0x10000001; this one has 0x2000 more.
    ASSERT_TRUE(m_Context->SetTargetTexture(index, 32, -1, 2));
    ZMDX7Texture *texture = Texture(index);
    EXPECT_EQ(texture->Flags & ~DWORD(ZMDX7TEXTURE_DEPTHATTACHED), 0x10002001u);
    // Without a spare there is nothing to swap, so drawing goes straight into the face. The depth
    // surface is attached to that face and not to the surface the texture holds.
    EXPECT_EQ(texture->Spare, nullptr);
    ddraw7::SurfaceCaps faceCaps, depthCaps;
    faceCaps.caps2 = ddraw7::kCaps2CubeMapPositiveY;
    depthCaps.caps = ddraw7::kCapsZBuffer;
    ddraw7::Surface *face = nullptr, *depth = nullptr, *none = nullptr;
    ASSERT_EQ(texture->Surface->GetAttachedSurface(faceCaps, &face), ddraw7::kOk);
    EXPECT_EQ(face->GetAttachedSurface(depthCaps, &depth), ddraw7::kOk);
    EXPECT_EQ(texture->Surface->GetAttachedSurface(depthCaps, &none), ddraw7::kNotFound);
    face->Release();
    if (depth)
        depth->Release();
    EXPECT_TRUE(m_Context->LoadCubeMapTexture(index, Image(2, 2), 1, 0)); // a target takes no image
    EXPECT_TRUE(m_Context->SetTargetTexture(0));
    // The context is destroyed with the rasterizer still alive, and no object may remain.
    // References taken by the test must be released before this, or they would be counted.
    Driver(0)->DestroyContext(m_Context);
    m_Context = nullptr;
    EXPECT_EQ(m_Runtime.LiveObjects(), 0);
}

TEST_F(DX7TextureTest, LostSurfacesEndTheTargetSoThatANewOneCanBeSet) {
    StartWith({Argb()});
    const DWORD index = m_Rasterizer->CreateObjectIndex(ZMRASTERIZER_TEXTURE);
    ASSERT_TRUE(m_Context->SetTargetTexture(index));
    m_Runtime.LoseSurfaces();
    // The loss is noticed when the frame is shown. That call fails, ends the target and removes
    // the texture, so the index is free to be made again.
    EXPECT_FALSE(m_Context->BackToFront());
    EXPECT_EQ(m_Context->GetTargetTexture(), 0u);
    EXPECT_EQ(Texture(index), nullptr);
    // The primary surface and the back buffer have to be restored before a new target can be set.
    for (ddraw7::Surface *surface : {Data().Primary, Data().BackBuffer})
        surface->Restore();
    EXPECT_TRUE(m_Context->SetTargetTexture(index));
}

TEST_F(DX7TextureTest, SizesSharingADepthSlotGetADepthSurfaceOfTheirOwnSize) {
    StartWith({Argb()});
    const DWORD first = m_Rasterizer->CreateObjectIndex(ZMRASTERIZER_TEXTURE);
    const DWORD second = m_Rasterizer->CreateObjectIndex(ZMRASTERIZER_TEXTURE);
    ASSERT_TRUE(m_Context->SetTargetTexture(first, 300, 200));
    ASSERT_TRUE(m_Context->SetTargetTexture(0));
    m_Runtime.ClearLog();
    // Both sizes lead to the same slot, as their sides have the same whole logarithms. The sizes
    // still differ, so the stored 300 x 200 surface must not be attached and a new one is made.
    ASSERT_TRUE(m_Context->SetTargetTexture(second, 256, 128)); // log2 8 and 7, as 300 × 200
    EXPECT_EQ(Logged("DirectDraw.CreateSurface(caps 0x20000/0x0, 256x128, 16 bits)"), 1);
    EXPECT_TRUE(Texture(second)->Flags & ZMDX7TEXTURE_DEPTHATTACHED);
}

TEST_F(DX7TextureTest, TargetsOfASide65536OrMoreAreRefused) {
    StartWith({Argb()});
    // Each side is tested alone and then both together. The refusal comes before any surface is
    // created, and no target is left set.
    const int sizes[][2] = {{65536, 1}, {1, 65536}, {70000, 70000}};
    for (const int(&size)[2] : sizes) {
        const DWORD index = m_Rasterizer->CreateObjectIndex(ZMRASTERIZER_TEXTURE);
        m_Runtime.ClearLog();
        EXPECT_FALSE(m_Context->SetTargetTexture(index, size[0], size[1]));
        EXPECT_TRUE(Calls("DirectDraw.CreateSurface").empty());
        EXPECT_EQ(m_Context->GetTargetTexture(), 0u);
    }
    const DWORD largest = m_Rasterizer->CreateObjectIndex(ZMRASTERIZER_TEXTURE);
    EXPECT_TRUE(m_Context->SetTargetTexture(largest, 32768, 1));
    EXPECT_EQ(Logged("DirectDraw.CreateSurface(caps 0x20000/0x0, 32768x1, 16 bits)"), 1);
}

struct FailureCase {
    const char *call;
    // Which call of that name fails, counted from 1 after the failure is armed.
    int occurrence;
};

class DX7TextureFailureTest : public DX7TextureTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(DX7TextureFailureTest, AFailingDeviceCallFailsTheOperationAndLeavesNothingHeld) {
    StartWith({Argb(), FourCC(ddraw7::kFourCCDXT1)});
    const DWORD texture = m_Rasterizer->CreateObjectIndex(ZMRASTERIZER_TEXTURE);
    const DWORD dxt = MakeTexture(_DXT1, 4, 4);
    const DWORD mipmapped = MakeTexture(_32_ARGB8888, 4, 4, 0xFFFF);
    const int scratch = ScratchBuffers();
    // The baselines are taken after the textures are made and before the failure is armed, so the
    // setup neither uses up an occurrence nor counts as a leak.
    const int live = m_Runtime.LiveObjects();
    m_Runtime.Fail(GetParam().call, GetParam().occurrence);
    ZMTextureDesc desc;
    YxPixelFormatToImageDesc(_32_ARGB8888, desc.Format);
    desc.Format.Width = desc.Format.Height = 4;
    // The four operations all run whatever the earlier ones returned, because which of them meets
    // the failure depends on the case. Their results are kept and judged together afterwards.
    const BOOL made = m_Context->CreateObject(texture, ZMRASTERIZER_TEXTURE, &desc);
    const BOOL loaded = m_Context->LoadTexture(mipmapped, Image(4, 4), -1);
    const BOOL compressed = m_Context->LoadTexture(dxt, Image(4, 4), 0);
    const BOOL target =
        m_Context->SetTargetTexture(m_Rasterizer->CreateObjectIndex(ZMRASTERIZER_TEXTURE), 8, 8);
    // At least one operation must report the failure. The next two checks tie each result to the
    // state: a texture exists exactly when its creation succeeded, and a target is set exactly
    // when setting it did.
    EXPECT_FALSE(made && loaded && compressed && target);
    EXPECT_EQ(made, m_Context->GetTextureData(texture) != nullptr);
    EXPECT_EQ(target, m_Context->GetTargetTexture() != 0);
    EXPECT_EQ(ScratchBuffers(), scratch);
    EXPECT_TRUE(LockIsFree());
    // The target is ended first, so that flushing the textures does not remove one that is still
    // being drawn into.
    m_Context->SetTargetTexture(0);
    m_Context->FlushObjects(ZMRASTERIZER_TEXTURE);
    m_Context->FlushObjects(ZMRASTERIZER_TEXTURE);
    // Fewer objects than at the start are fine, because the flush also removes the two textures
    // made before the count.
    EXPECT_LE(m_Runtime.LiveObjects(), live);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, DX7TextureFailureTest,
    testing::Values(FailureCase{"DirectDraw.CreateSurface", 1}, FailureCase{"DirectDraw.CreateSurface", 2},
                    FailureCase{"DirectDraw.CreateSurface", 3}, FailureCase{"Surface.Lock", 1},
                    FailureCase{"Surface.Lock", 2}, FailureCase{"Surface.Blt", 1},
                    FailureCase{"Surface.GetSurfaceDesc", 1}, FailureCase{"Surface.AddAttachedSurface", 1},
                    FailureCase{"Device.SetRenderTarget", 1}),
    [](const testing::TestParamInfo<FailureCase> &info) {
        // Test names may not contain a dot, so "Surface.Lock" with occurrence 2 becomes
        // SurfaceLock2.
        std::string name = info.param.call;
        name.erase(std::remove(name.begin(), name.end(), '.'), name.end());
        return name + std::to_string(info.param.occurrence);
    });

TEST_F(DX7TextureTest, AStageTakesATextureOnceAndAnUnknownOneAsNone) {
    StartWith({Argb()});
    const DWORD index = MakeTexture(_32_ARGB8888, 4, 4);
    m_Runtime.ClearLog();
    EXPECT_TRUE(m_Context->SetTexture(index, 1));
    // The second call with the same texture succeeds without reaching the device, so the log holds
    // one call for both.
    EXPECT_TRUE(m_Context->SetTexture(index, 1));
    EXPECT_EQ(m_Context->GetStageTexture(1), Texture(index));
    // An index without a texture clears the stage and still reports success.
    EXPECT_TRUE(m_Context->SetTexture(9999, 1));
    EXPECT_EQ(m_Context->GetStageTexture(1), nullptr);
    EXPECT_EQ(Calls("Device.SetTexture("),
              (Lines{"Device.SetTexture(1, surface)", "Device.SetTexture(1, null)"}));
}

TEST_F(DX7TextureTest, ASpriteDrawsEachTileUnderTheSourceAsAScreenQuad) {
    // Textures of at most 64 a side force the 100-wide sprite into more than one tile, which the
    // test needs for its count at the end.
    StartWith({Argb()}, true, 64);
    const DWORD index = m_Rasterizer->CreateObjectIndex(ZMRASTERIZER_SPRITE);
    ZMTextureDesc desc;
    YxPixelFormatToImageDesc(_32_ARGB8888, desc.Format);
    desc.Format.Width = 100;
    desc.Format.Height = 40;
    ASSERT_TRUE(m_Context->CreateObject(index, ZMRASTERIZER_SPRITE, &desc));
    ZMSpriteDesc *sprite = m_Context->GetSpriteData(index);
    ASSERT_NE(sprite, nullptr);
    sprite->ModulateColor = 0x80FF8040;
    ASSERT_GT(sprite->Tiles.Size(), 1);
    // The first tile alone is the source, so the first draw touches one texture and one quad.
    const YxRect firstTile(0.0f, 0.0f, float(sprite->Tiles[0].Width), float(sprite->Tiles[0].Height));

    // The window is 16 x 16 and the sprite 100 x 40. A rectangle that is empty, reversed or one
    // pixel too wide is refused; it is not clipped.
    const YxRect bad[][2] = {{{10, 0, 10, 40}, {0, 0, 16, 16}}, // no source width
                             {{0, 10, 50, 5}, {0, 0, 16, 16}},  // negative source height
                             {{0, 0, 101, 40}, {0, 0, 16, 16}}, // beyond the sprite
                             {{0, 0, 50, 40}, {0, 4, 16, 4}},   // no destination height
                             {{0, 0, 50, 40}, {0, 0, 17, 16}}}; // beyond the surface
    for (const YxRect(&rects)[2] : bad)
        EXPECT_FALSE(m_Context->DrawSprite(index, &rects[0], &rects[1]));

    // A viewport smaller than the window shows that the sprite ignores it: the log has the full 16
    // x 16 viewport for the draw and then this one again.
    YxViewportParams viewport;
    viewport.X = 2;
    viewport.Width = viewport.Height = 8;
    ASSERT_TRUE(m_Context->SetViewport(&viewport));
    m_Runtime.ClearLog();
    ASSERT_TRUE(m_Context->DrawSprite(index, &firstTile, nullptr));
    EXPECT_EQ(Calls("Device.SetTexture("), Lines{"Device.SetTexture(0, surface)"});
    EXPECT_EQ(Calls("Device.DrawPrimitiveVB(6").size(), 1u);
    // Depth writes, the depth test and lighting (states 14, 7 and 137) are turned off before the
    // quad is drawn. The viewport and the depth test are put back afterwards, so later 3D drawing
    // finds them as they were.
    EXPECT_TRUE(InOrder({"Device.SetRenderState(14, 0)", "Device.SetRenderState(7, 0)",
                         "Device.SetRenderState(137, 0)", "Device.SetViewport(0, 0, 16, 16, 0, 1)",
                         "Device.SetTexture(0, surface)", "Device.SetTextureStageState(0, 1, 4)",
                         "Device.DrawPrimitiveVB(6, 0, 4)", "Device.SetViewport(2, 0, 8, 8, 0, 1)",
                         "Device.SetRenderState(7, 1)"}));

    // The quad's vertices: screen corners, the sprite colour, black specular,
    // the start coordinates a quarter screen pixel in.
    int size = 0;
    ZMGetVertexFormat(YXVD_POSITIONS | YXVD_TRANSFORMED | YXVD_COLORS | YXVD_SPECULARCOLORS | YXVD_TEXCOORDS1,
                      &size);
    // 32 bytes are four floats of position, two colours and two texture coordinates. Read as eight
    // floats, the colours stand at 4 and 5 and the coordinates at 6 and 7.
    ASSERT_EQ(size, 32);
    DWORD buffer = 0;
    // Takes the first vertex buffer in the context's table. Index 0 is left out because it serves
    // here as "not found yet".
    for (DWORD i = 1; i < DWORD(m_Context->GetObjectTableSize(ZMRASTERIZER_VERTEXBUFFER)) && !buffer; ++i)
        buffer = m_Context->GetVertexBufferData(i) ? i : 0;
    ASSERT_NE(buffer, 0u);
    const BYTE *written = static_cast<const BYTE *>(m_Context->LockVertexBuffer(buffer, 0, 4, 0));
    ASSERT_NE(written, nullptr);
    float vertex[2][8];
    memcpy(vertex, written, sizeof(vertex));
    m_Context->UnlockVertexBuffer(buffer);
    // With no destination given, the tile is stretched over the whole 16-pixel width, so the scale
    // is 16 over the tile's width.
    const float scale = 16.0f / sprite->Tiles[0].Width;
    EXPECT_FLOAT_EQ(vertex[0][0], 0.0f);
    EXPECT_FLOAT_EQ(vertex[1][0], 16.0f);
    EXPECT_FLOAT_EQ(vertex[0][3], 1.0f);
    DWORD colors[2];
    // The two colours are stored as integers in the float array, so their bits are copied out
    // instead of being converted.
    memcpy(colors, &vertex[0][4], sizeof(colors));
    EXPECT_EQ(colors[0], 0x80FF8040u);
    EXPECT_EQ(colors[1], 0xFF000000u);
    // A quarter of a screen pixel is 0.25 / scale texels, and dividing by the texture's width
    // turns that into a coordinate. The end coordinate has no inset; it is the used part of the
    // texture.
    EXPECT_FLOAT_EQ(vertex[0][6], 0.25f / (scale * sprite->Tiles[0].TextureWidth));
    EXPECT_FLOAT_EQ(vertex[1][6], float(sprite->Tiles[0].Width) / sprite->Tiles[0].TextureWidth);

    m_Runtime.ClearLog();
    // With no rectangles the whole sprite fills the window. Each tile then sets its own texture,
    // colour operation and quad, so the three counts equal the number of tiles.
    ASSERT_TRUE(m_Context->DrawSprite(index, nullptr, nullptr));
    EXPECT_EQ(Calls("Device.SetTexture(").size(), size_t(sprite->Tiles.Size()));
    EXPECT_EQ(Calls("Device.DrawPrimitiveVB(6").size(), size_t(sprite->Tiles.Size()));
    EXPECT_EQ(Calls("Device.SetTextureStageState(0, 1, 4)").size(), size_t(sprite->Tiles.Size()));
}

} // namespace
