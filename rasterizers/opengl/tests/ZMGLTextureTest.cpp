/*
 * Runs textures, texture stages and sprites on a live GL context and compares what GL holds or
 * shows with values worked out beforehand. A test creates an object through the context, loads or
 * locks its texels, then reads the result back, either straight from the GL texture with Level or
 * from the frame after a draw. The helpers go through m_Context, so a test that needs another
 * frame size replaces that pointer first. Driver capabilities are changed before the objects or
 * states that depend on them are set.
 */
#include "GLContextFixture.h"

#include "rasterizers/common/ZMRasterizer.h"
#include "rasterizers/opengl/ZMGLFormats.h"
#include "rasterizers/opengl/ZMGLTexture.h"

#include <cstring>

namespace {

// Interleaved layout: DrawTextured passes the address of one field and sizeof(TexturedVertex) as
// the stride, so fields may move, but x to rhw must stay four adjacent floats, and u and v must
// stay together.
struct TexturedVertex {
    float x, y, z, rhw;
    DWORD color;
    float u, v;
};

// The size_t cast comes before the product, so the multiplication isn't done in int.
std::vector<DWORD> Solid(int iWidth, int iHeight, DWORD iColor) {
    return std::vector<DWORD>(size_t(iWidth) * iHeight, iColor);
}

// The description is built on the vector's own memory, so the vector must outlive it and keep its
// size while it is in use.
YxImageDesc Image(std::vector<DWORD> &ioPixels, int iWidth, int iHeight) {
    return YxMakeImageDesc(_32_ARGB8888, iWidth, iHeight, reinterpret_cast<BYTE *>(ioPixels.data()));
}

// Reads one level back from GL as 0xAARRGGBB values. It binds the texture on whichever unit is
// active and leaves it bound there, past the context's own setters. A level GL doesn't have
// reports a width and height of 0 and gives an empty vector, which a size or content comparison
// then catches.
std::vector<DWORD> Level(GLenum iTarget, GLuint iName, int iLevel) {
    // A cube face such as GL_TEXTURE_CUBE_MAP_POSITIVE_X is a valid target for the queries below
    // but not for binding, which needs the cube map itself.
    glBindTexture(iTarget == GL_TEXTURE_2D ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP, iName);
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(iTarget, iLevel, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(iTarget, iLevel, GL_TEXTURE_HEIGHT, &height);
    std::vector<DWORD> texels(size_t(width) * height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL_BGRA bytes, read as a little-endian DWORD, put blue in the lowest byte and alpha in the
    // highest, the order of the ARGB constants used here.
    glGetTexImage(iTarget, iLevel, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

class TextureTest : public GLContextTest {
protected:
    void SetUp() override {
        GLContextTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // test the lines below would go on with a context that may not exist.
        if (HasFatalFailure())
            return;
        // With lighting, culling and depth testing off, a quad shows its vertex colour and texel
        // whatever its winding, and later quads at the same depth still replace earlier ones.
        m_Context->SetRenderState(YXRENDERSTATE_LIGHTING, 0);
        m_Context->SetRenderState(YXRENDERSTATE_CULLMODE, YXCULL_NONE);
        m_Context->SetRenderState(YXRENDERSTATE_ZENABLE, 0);
    }

    // Describes a texture, reserves an index and creates the object at it. A failure is reported
    // with EXPECT because ASSERT can't be used in a function that returns a value; the index is
    // returned even then.
    DWORD NewTexture(int iWidth, int iHeight, DWORD iMipMaps = 0, DWORD iFlags = 0, int iBits = 32,
                     DWORD iAlpha = 0xFF000000) {
        ZMTextureDesc desc;
        desc.Flags = iFlags;
        desc.MipMapCount = iMipMaps;
        desc.Format.Width = iWidth;
        desc.Format.Height = iHeight;
        desc.Format.BitsPerPixel = iBits;
        desc.Format.AlphaMask = iAlpha;
        const DWORD index = m_Rasterizer->CreateObjectIndex(ZMRASTERIZER_TEXTURE);
        EXPECT_TRUE(m_Context->CreateObject(index, ZMRASTERIZER_TEXTURE, &desc));
        return index;
    }
    // The cast relies on the context storing its own ZMGLTextureDesc for a texture index. Most
    // callers use the result unchecked, so the index must be one that was created.
    ZMGLTextureDesc *Texture(DWORD iIndex) {
        return static_cast<ZMGLTextureDesc *>(m_Context->GetTextureData(iIndex));
    }

    // A quad of pixels (0, 0) to (size, size) with the texture's whole face, in the colour.
    void DrawTextured(float iSize, DWORD iColor) {
        // Two triangles share the diagonal from (0, 0) to (size, size). Texture coordinate v = 0
        // lies at y = 0, so the first row of the image is expected at the top of the frame.
        std::vector<TexturedVertex> v = {
            {0, 0, 0.5f, 1, iColor, 0, 0},         {iSize, 0, 0.5f, 1, iColor, 1, 0},
            {iSize, iSize, 0.5f, 1, iColor, 1, 1}, {0, 0, 0.5f, 1, iColor, 0, 0},
            {iSize, iSize, 0.5f, 1, iColor, 1, 1}, {0, iSize, 0.5f, 1, iColor, 0, 1}};
        YxPrimitiveData data;
        data.VertexCount = 6;
        data.Flags = YXVD_COLORS | YXVD_TEXCOORDS1;
        data.Positions = YxStridedData(&v[0].x, sizeof(TexturedVertex));
        data.Colors = YxStridedData(&v[0].color, sizeof(TexturedVertex));
        data.TexCoords[0] = YxStridedData(&v[0].u, sizeof(TexturedVertex));
        // Set 1 repeats set 0, so a second stage that reads it samples the same places.
        data.TexCoords[1] = data.TexCoords[0];
        // The arrays live only until this function returns, so the draw has to be finished with
        // them by then. A failed assertion leaves this helper, not the test that called it.
        ASSERT_TRUE(m_Context->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, nullptr, 0, &data));
    }
};

// Each row gives the capabilities and the request, then the size and level count the texture must
// end up with. With the power of two rule, 100 x 60 becomes 128 x 64, and a cube map of 64 x 32
// becomes square. Bit 0x100 keeps 100 x 60 only if the texture also carries the conditional flag,
// and with 0x20 both sides become the larger, 128.
TEST_F(TextureTest, SizesFollowWhatTheDriverTakes) {
    ZM3dCapabilities &caps = Driver()->m_3DCaps;
    caps.MaxTextureWidth = caps.MaxTextureHeight = 256;
    const struct {
        DWORD caps;
        int width, height;
        DWORD mipmaps, flags;
        int expectedWidth, expectedHeight;
        // The count is log2 of the longer side plus one: 128 gives 7 + 1 = 8. Asking for 0 levels
        // gives none, and so does asking for 1 in the third row.
        DWORD expectedLevels;
    } cases[] = {
        {ZMRST_TEXTURECAPS_POW2, 100, 60, 2, 0, 128, 64, 8},
        {ZMRST_TEXTURECAPS_POW2, 64, 32, 0, ZMTEXTURE_CUBEMAP, 64, 64, 0},
        {0, 100, 60, 1, 0, 100, 60, 0},
        {ZMRST_TEXTURECAPS_POW2 | 0x100, 100, 60, 0, ZMTEXTURE_CONDITIONALNONPOW2, 100, 60, 0},
        {ZMRST_TEXTURECAPS_POW2 | 0x100, 100, 60, 0, 0, 128, 64, 0},
        {ZMRST_TEXTURECAPS_POW2 | 0x20, 100, 60, 0, 0, 128, 128, 0},
        {ZMRST_TEXTURECAPS_POW2, 1000, 1, 0, 0, 256, 2, 0}, // the driver's largest and smallest
    };
    for (const auto &c : cases) {
        // Set before the texture is made, because the size is settled at creation.
        caps.TextureCaps = c.caps;
        const ZMGLTextureDesc *texture = Texture(NewTexture(c.width, c.height, c.mipmaps, c.flags));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->Format.Width, c.expectedWidth) << c.width << " caps " << c.caps;
        EXPECT_EQ(texture->Format.Height, c.expectedHeight) << c.height << " caps " << c.caps;
        EXPECT_EQ(texture->MipMapCount, c.expectedLevels);
        // Comparing for equality is enough since no row combines two flags.
        EXPECT_EQ(texture->IsCubeMap(), c.flags == ZMTEXTURE_CUBEMAP);
    }
    EXPECT_FALSE(m_Context->CreateObject(0, ZMRASTERIZER_TEXTURE, nullptr));
    ZMTextureDesc desc;
    // The table size is the first index past the end, so this checks the bound itself rather than
    // a number far beyond it.
    EXPECT_FALSE(m_Context->CreateObject(DWORD(m_Context->GetObjectTableSize(ZMRASTERIZER_TEXTURE)),
                                         ZMRASTERIZER_TEXTURE, &desc));
}

// Loads the same 32-bit image into textures described with other depths and alpha masks, and asks
// GL which internal format was chosen. At 16 bits the alpha mask decides: none gives GL_RGB5,
// 0xF000 gives GL_RGBA4 and 0x8000 gives GL_RGB5_A1.
TEST_F(TextureTest, TheInternalFormatFollowsTheDescription) {
    const struct {
        int bits;
        DWORD alpha;
        GLenum internal;
        int storedBits;
    } cases[] = {
        {32, 0xFF000000, GL_RGBA8, 32}, {24, 0, GL_RGB8, 24},         {16, 0, GL_RGB5, 16},
        {16, 0xF000, GL_RGBA4, 16},     {16, 0x8000, GL_RGB5_A1, 16}, {8, 0, GL_R3_G3_B2, 8},
        {8, 0xC0, GL_RGBA2, 8},
    };
    std::vector<DWORD> pixels = Solid(8, 8, 0xFF808080);
    for (const auto &c : cases) {
        const DWORD index = NewTexture(8, 8, 0, 0, c.bits, c.alpha);
        ASSERT_TRUE(m_Context->LoadTexture(index, Image(pixels, 8, 8)));
        GLint internal = 0;
        glBindTexture(GL_TEXTURE_2D, Texture(index)->Name);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
        EXPECT_EQ(GLenum(internal), c.internal) << c.bits << " " << c.alpha;
        EXPECT_EQ(Texture(index)->Format.BitsPerPixel, c.storedBits);
        // Comparing bytes with bits works only because the texture is 8 texels wide: 8 x 24 / 8 =
        // 24 bytes a line. Another width would need its own expected value.
        EXPECT_EQ(Texture(index)->Format.BytesPerLine, c.storedBits);
    }
    ZMTextureDesc compressed;
    compressed.Format.Flags = _DXT3;
    // The second argument says whether compressed formats may be used; without them DXT3 falls
    // back to a 16-bit format that still has alpha.
    EXPECT_EQ(ZMGLInternalFormat(compressed.Format, TRUE), GLenum(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT));
    EXPECT_EQ(ZMGLInternalFormat(compressed.Format, FALSE), GLenum(GL_RGBA4));

    YxImageDesc rebuilt;
    // The second argument is the number of green bits actually stored. GL_RGB5 with 6 of them is
    // described as 565, while with 5 the green mask is 0x3E0, five bits starting at bit 5.
    ZMGLDescribeUploaded(GL_RGB5, 6, rebuilt);
    EXPECT_EQ(YxImageDescToPixelFormat(rebuilt), _16_RGB565);
    ZMGLDescribeUploaded(GL_RGB5, 5, rebuilt);
    EXPECT_EQ(rebuilt.GreenMask, 0x3E0u);
}

// Checks level 0 by drawing it enlarged and the smaller levels by reading them back against
// averages computed here.
TEST_F(TextureTest, AnUploadedImageShowsItsTexelsAndItsMipmapsAreBoxAverages) {
    std::vector<DWORD> pixels(8 * 4);
    // Red rises by 8 to 248 and green falls by 7 to 38, so neither leaves its byte, and no two
    // texels are alike. A shifted, flipped or swapped image therefore shows up.
    for (int i = 0; i < 32; ++i)
        pixels[i] = 0xFF000000u | DWORD(i * 8) << 16 | DWORD(255 - i * 7) << 8 | DWORD((i * 37) & 0xFF);
    const DWORD index = NewTexture(8, 4, 2);
    ASSERT_EQ(Texture(index)->MipMapCount, 4u);
    ASSERT_TRUE(m_Context->LoadTexture(index, Image(pixels, 8, 4)));
    ASSERT_TRUE(m_Context->SetTexture(index, 0));
    m_Context->SetTextureStageState(0, YXTSS_MINFILTER, YXTEXTUREFILTER_NEAREST);
    // 32 pixels over 8 x 4 texels make each texel 4 pixels wide and 8 high, and white leaves the
    // texel unchanged when multiplied. Pixel (5, 9) must show pixels[1 * 8 + 1], which is
    // pixels[9].
    DrawTextured(32, 0xFFFFFFFF);
    const std::vector<DWORD> shown = Colors();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(At(shown, x, y), pixels[(y / 8) * 8 + x / 4]) << x << ", " << y;

    std::vector<DWORD> level = pixels;
    int width = 8, height = 4;
    // The sizes run 4 x 2, 2 x 1, 1 x 1 and 1 x 1 again: MipMapCount is also the number of the
    // last level, so the chain holds one more 1 x 1 level than GL needs.
    for (int i = 1; i <= 4; ++i) {
        // A side that has reached 1 stays there while the other goes on halving.
        const int w = width > 1 ? width / 2 : 1, h = height > 1 ? height / 2 : 1;
        std::vector<DWORD> next(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                DWORD average = 0;
                // Each byte is averaged on its own. The loop conditions drop the second row or
                // column once that side is 1, so going from 2 x 1 to 1 x 1 averages two texels,
                // and count follows.
                for (int c = 0; c < 32; c += 8) {
                    int sum = 0, count = 0;
                    for (int dy = 0; dy < 2 && (height > 1 || dy == 0); ++dy)
                        for (int dx = 0; dx < 2 && (width > 1 || dx == 0); ++dx, ++count)
                            sum += int(level[size_t(2 * y + dy) * width + 2 * x + dx] >> c & 0xFF);
                    average |= DWORD(sum / count) << c;
                }
                next[size_t(y) * w + x] = average;
            }
        // The next round averages this computed level, not the stored one, so a wrong stored level
        // can't hide a mistake in the level after it.
        level = next;
        width = w;
        height = h;
        const std::vector<DWORD> stored = Level(GL_TEXTURE_2D, Texture(index)->Name, i);
        ASSERT_EQ(stored.size(), level.size()) << "level " << i;
        // The division above cuts off the fraction, where the stored level may have been rounded,
        // so a difference of 1 is allowed.
        for (size_t t = 0; t < level.size(); ++t)
            for (int c = 0; c < 32; c += 8)
                EXPECT_NEAR(int(stored[t] >> c & 0xFF), int(level[t] >> c & 0xFF), 1) << "level " << i;
    }
}

TEST_F(TextureTest, ALevelImageOfAnotherSizeIsResizedAndSwappedFormatsConverted) {
    const DWORD index = NewTexture(256, 256, 2);
    std::vector<DWORD> large = Solid(256, 256, 0xFF336699);
    // The full-size image is handed in for level 2, whose side is 256 / 4 = 64, so it has to be
    // shrunk before the upload.
    ASSERT_TRUE(m_Context->LoadTexture(index, Image(large, 256, 256), 2));
    const std::vector<DWORD> stored = Level(GL_TEXTURE_2D, Texture(index)->Name, 2);
    ASSERT_EQ(stored.size(), 64u * 64u) << "resized to the level's 64 x 64";
    EXPECT_EQ(stored[0], 0xFF336699u);

    // With the flag set, the upload has to exchange red and blue and also tell GL about the new
    // order. If only one of the two happened, 0xFF112233 would read back as 0xFF332211.
    Driver()->m_SwapRedBlue[_32_ARGB8888] = TRUE;
    // The alphas differ and one is 0, so a conversion that lost alpha, or dropped the colour of a
    // transparent texel, would be seen.
    std::vector<DWORD> pixels = {0xFF112233, 0x80445566, 0xFFAABBCC, 0x00DDEEFF};
    const DWORD swapped = NewTexture(2, 2);
    ASSERT_TRUE(m_Context->LoadTexture(swapped, Image(pixels, 2, 2)));
    EXPECT_TRUE(Level(GL_TEXTURE_2D, Texture(swapped)->Name, 0) == pixels) << "converted, texels as given";
    Driver()->m_SwapRedBlue[_32_ARGB8888] = FALSE;

    YxImageDesc wrong = Image(pixels, 2, 2);
    // The depth now contradicts the rest of the 32-bit description, and such an image must be
    // refused without harming the texture's GL state.
    wrong.BitsPerPixel = 16;
    EXPECT_FALSE(m_Context->LoadTexture(swapped, wrong));
    EXPECT_FALSE(m_Context->LoadTexture(999, Image(pixels, 2, 2)));
    // GL keeps an error until it is asked for, so this covers the loads, conversions and refusals
    // above together.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextureTest, LocksReadAndWriteOneLevel) {
    std::vector<DWORD> pixels = {0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C};
    const DWORD index = NewTexture(2, 2);
    ASSERT_TRUE(m_Context->LoadTexture(index, Image(pixels, 2, 2)));
    YxImageDesc locked;
    ASSERT_TRUE(m_Context->LockTexture(index, locked, 0, YXTEXTURELOCK_READONLY));
    EXPECT_EQ(locked.Width, 2);
    // Two texels of 4 bytes make a line of 8 bytes, so the whole level is the 16 bytes compared
    // next.
    EXPECT_EQ(locked.BytesPerLine, 8);
    EXPECT_EQ(memcmp(locked.Image, pixels.data(), 16), 0);
    YxImageDesc again;
    EXPECT_FALSE(m_Context->LockTexture(index, again, 0, 0)) << "one lock at a time";
    // The write goes to the memory the lock handed out; after a read-only lock, unlocking must
    // drop it and leave the GL level as it was.
    reinterpret_cast<DWORD *>(locked.Image)[0] = 0xFFFFFFFF;
    ASSERT_TRUE(m_Context->UnlockTexture(index, 0));
    EXPECT_TRUE(Level(GL_TEXTURE_2D, Texture(index)->Name, 0) == pixels) << "a read lock writes nothing back";
    EXPECT_FALSE(m_Context->UnlockTexture(index, 0));

    // With a write lock the same memory is uploaded on unlock, so the level has to be read after
    // UnlockTexture, not before.
    ASSERT_TRUE(m_Context->LockTexture(index, locked, 0, YXTEXTURELOCK_WRITEONLY));
    for (int i = 0; i < 4; ++i)
        reinterpret_cast<DWORD *>(locked.Image)[i] = 0xFF00FF00 + DWORD(i);
    ASSERT_TRUE(m_Context->UnlockTexture(index, 0));
    const std::vector<DWORD> written = Level(GL_TEXTURE_2D, Texture(index)->Name, 0);
    EXPECT_EQ(written[3], 0xFF00FF03u);

    const DWORD cube = NewTexture(4, 4, 0, ZMTEXTURE_CUBEMAP);
    EXPECT_FALSE(m_Context->LockTexture(cube, locked, 0, YXTEXTURELOCK_READONLY));
    EXPECT_FALSE(m_Context->LockTexture(999, locked, 0, YXTEXTURELOCK_READONLY));
    // Flags of 0 ask for neither read-only nor write-only. The lock is left open on purpose so
    // that DeleteObject has to cope with it.
    ASSERT_TRUE(m_Context->LockTexture(index, locked, 0, 0));
    EXPECT_TRUE(m_Context->DeleteObject(index, ZMRASTERIZER_TEXTURE))
        << "a locked texture goes with its lock";
}

// A lock hands out a level the texture has, or nothing: never memory that
// holds no texel of it.
TEST_F(TextureTest, LocksOfLevelsTheTextureLacksAreRefused) {
    const DWORD plain = NewTexture(4, 4);
    const DWORD mipmapped = NewTexture(4, 4, 2);
    std::vector<DWORD> pixels = Solid(4, 4, 0xFF336699);
    ASSERT_TRUE(m_Context->LoadTexture(plain, Image(pixels, 4, 4)));
    // Level -1 loads the image as level 0 and fills the mipmaps too; the last level is read
    // further down and must hold the same colour.
    ASSERT_TRUE(m_Context->LoadTexture(mipmapped, Image(pixels, 4, 4), -1));
    const int levels = int(Texture(mipmapped)->MipMapCount);
    ASSERT_GT(levels, 0);
    struct Case {
        const char *name;
        DWORD texture;
        int level;
        DWORD flags;
    };
    const Case refused[] = {
        {"a mipmap level of a texture without mipmaps", plain, 1, YXTEXTURELOCK_READONLY},
        {"a mipmap level of a texture without mipmaps, written", plain, 1, YXTEXTURELOCK_WRITEONLY},
        {"past the last mipmap level", mipmapped, levels + 1, YXTEXTURELOCK_READONLY},
        {"a level far past", mipmapped, 40, 0},
        {"a negative level", plain, -1, YXTEXTURELOCK_READONLY},
    };
    for (const Case &c : refused) {
        YxImageDesc locked;
        // Cleared first, so that a refused lock that still wrote a pointer would be noticed.
        locked.Image = nullptr;
        EXPECT_FALSE(m_Context->LockTexture(c.texture, locked, c.level, c.flags)) << c.name;
        EXPECT_EQ(locked.Image, nullptr) << c.name;
        // A refusal must not leave a lock behind, or this unlock would succeed.
        EXPECT_FALSE(m_Context->UnlockTexture(c.texture, c.level)) << c.name << ": nothing locked";
    }
    YxImageDesc locked;
    // The level equal to MipMapCount exists, so the first one refused is that count plus one, as
    // in the table above.
    ASSERT_TRUE(m_Context->LockTexture(mipmapped, locked, levels, YXTEXTURELOCK_READONLY))
        << "the last level";
    EXPECT_EQ(reinterpret_cast<DWORD *>(locked.Image)[0], 0xFF336699u);
    ASSERT_TRUE(m_Context->UnlockTexture(mipmapped, levels));

    // A texture never loaded has nothing to read; what is written becomes its level.
    const DWORD empty = NewTexture(2, 2);
    EXPECT_FALSE(m_Context->LockTexture(empty, locked, 0, YXTEXTURELOCK_READONLY));
    // This also shows that the refused read lock just before left nothing locked, since one
    // texture takes a single lock at a time.
    ASSERT_TRUE(m_Context->LockTexture(empty, locked, 0, YXTEXTURELOCK_WRITEONLY));
    const DWORD *given = reinterpret_cast<DWORD *>(locked.Image);
    // The memory is checked before the write below, because texels the caller doesn't fill are
    // uploaded as they stand.
    EXPECT_EQ(std::vector<DWORD>(given, given + 4), std::vector<DWORD>(4, 0u)) << "no stale memory";
    reinterpret_cast<DWORD *>(locked.Image)[3] = 0xFF112233;
    ASSERT_TRUE(m_Context->UnlockTexture(empty, 0));
    // The unlock creates the level, with the three untouched texels as 0 and the written one last.
    EXPECT_TRUE(Level(GL_TEXTURE_2D, Texture(empty)->Name, 0) == (std::vector<DWORD>{0, 0, 0, 0xFF112233}));
}

// Faces are numbered in GL's order of +X, -X, +Y, -Y, +Z, -Z, so face 3 is -Y and 6 is the first
// number out of range. Plain loads refuse a cube map, and face loads refuse a plain texture.
TEST_F(TextureTest, CubeFacesLoadByFaceAndOnlyCubeMapsTakeThem) {
    const DWORD cube = NewTexture(4, 4, 0, ZMTEXTURE_CUBEMAP);
    std::vector<DWORD> first = Solid(4, 4, 0xFF102030), fourth = Solid(4, 4, 0xFF405060);
    ASSERT_TRUE(m_Context->LoadCubeMapTexture(cube, Image(first, 4, 4), 0));
    ASSERT_TRUE(m_Context->LoadCubeMapTexture(cube, Image(fourth, 4, 4), 3));
    const GLuint name = Texture(cube)->Name;
    EXPECT_TRUE(Level(GL_TEXTURE_CUBE_MAP_POSITIVE_X, name, 0) == first);
    EXPECT_TRUE(Level(GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, name, 0) == fourth);
    EXPECT_FALSE(m_Context->LoadCubeMapTexture(cube, Image(first, 4, 4), 6));
    EXPECT_FALSE(m_Context->LoadTexture(cube, Image(first, 4, 4)));
    const DWORD flat = NewTexture(4, 4);
    EXPECT_FALSE(m_Context->LoadCubeMapTexture(flat, Image(first, 4, 4), 0));
}

// GL counts frame rows from the bottom while these images start at the top, so a copy has to turn
// the rows over. The picture differs from row to row, which makes a missing or doubled flip
// visible.
TEST_F(TextureTest, CopyingTheFrameKeepsItsTopRowOnTop) {
    ZMGLRasterizerContext *frame = NewContext(nullptr, 640, 480);
    ASSERT_NE(frame, nullptr);
    // NewTexture and Texture work through m_Context, so it must point to the new context before
    // they are called.
    m_Context = frame;
    std::vector<DWORD> rows(640 * 480);
    // Red and green hold the row, blue the low byte of the column. Pixel (300, 260) is 0xFF04012C:
    // 260 is 1 x 256 + 4, and 300 - 256 is 44, or 0x2C.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            rows[size_t(y) * 640 + x] =
                0xFF000000u | DWORD(y & 0xFF) << 16 | DWORD(y >> 8) << 8 | DWORD(x & 0xFF);
    // The call returns the bytes copied, here 640 x 480 x 4 = 1228800.
    ASSERT_EQ(frame->CopyFromMemoryBuffer(nullptr, YXBUFFER_BACKBUFFER, Image(rows, 640, 480)),
              640 * 480 * 4);
    const DWORD index = NewTexture(640, 480);
    // Null rectangles stand for the whole frame and the whole texture.
    ASSERT_TRUE(frame->CopyToTexture(index, nullptr, nullptr));
    EXPECT_TRUE(Level(GL_TEXTURE_2D, Texture(index)->Name, 0) == rows);

    const DWORD small = NewTexture(16, 8);
    // Right and bottom are exclusive: 116 - 100 = 16 and 58 - 50 = 8, the size of the texture.
    const YxRect source(100, 50, 116, 58), destination(0, 0, 16, 8);
    ASSERT_TRUE(frame->CopyToTexture(small, &source, &destination));
    const std::vector<DWORD> part = Level(GL_TEXTURE_2D, Texture(small)->Name, 0);
    // The first and last texels pin down both axes: they come from (100, 50) and (115, 57). With
    // the rows turned over, part[0] would come from row 57 instead.
    EXPECT_EQ(part[0], rows[50 * 640 + 100]);
    EXPECT_EQ(part[7 * 16 + 15], rows[57 * 640 + 115]);
    EXPECT_FALSE(frame->CopyToTexture(999, nullptr, nullptr));
    // Dithering is on by default in GL, and the copy must leave it that way.
    EXPECT_TRUE(glIsEnabled(GL_DITHER));

    // Rectangles past an edge copy nothing and say so.
    const std::vector<DWORD> before = Level(GL_TEXTURE_2D, Texture(small)->Name, 0);
    // In the first five rows both rectangles measure 16 x 8, so only their place is wrong: 630 +
    // 16 = 646 passes the frame's 640. The last two have a source with no width, or with its edges
    // the wrong way round.
    const struct {
        const char *name;
        YxRect source, destination;
    } refused[] = {
        {"source past the frame's right", YxRect(630, 0, 646, 8), YxRect(0, 0, 16, 8)},
        {"source past the frame's bottom", YxRect(0, 476, 16, 484), YxRect(0, 0, 16, 8)},
        {"source before the frame", YxRect(-4, -2, 12, 6), YxRect(0, 0, 16, 8)},
        {"destination past the texture", YxRect(0, 0, 16, 8), YxRect(8, 4, 24, 12)},
        {"destination before the texture", YxRect(0, 0, 16, 8), YxRect(-1, 0, 15, 8)},
        {"an empty source", YxRect(10, 10, 10, 18), YxRect(0, 0, 16, 8)},
        {"a reversed source", YxRect(26, 18, 10, 10), YxRect(0, 0, 16, 8)},
    };
    for (const auto &c : refused) {
        EXPECT_FALSE(frame->CopyToTexture(small, &c.source, &c.destination)) << c.name;
        // Comparing the whole level also catches a copy that was clipped to the valid part and
        // then reported as failed.
        EXPECT_TRUE(Level(GL_TEXTURE_2D, Texture(small)->Name, 0) == before) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Texture stages

using StageTest = TextureTest;

// Shift 16 picks red, 8 green and 0 blue: Channel(0xFF804020, 8) is 0x40.
int Channel(DWORD iColor, int iShift) {
    return int(iColor >> iShift & 0xFF);
}

// Runs under the suite name StageTest, an alias of TextureTest, so it gets the same SetUp and
// helpers. Each state is set on stage 0 over the previous one and judged by one pixel of a drawn
// quad.
TEST_F(StageTest, BlendModesAndPresetsCombineTexelAndColour) {
    const DWORD texel = 0xFF804020, color = 0xFF4080C0;
    std::vector<DWORD> pixels = Solid(2, 2, texel);
    const DWORD index = NewTexture(2, 2);
    ASSERT_TRUE(m_Context->LoadTexture(index, Image(pixels, 2, 2)));
    ASSERT_TRUE(m_Context->SetTexture(index, 0));
    // For red, 0x80 x 0x40 / 255 is about 32.1, and the sum is 128 + 64 = 192. The three results
    // are far enough apart that a mix-up can't pass within the 1.5 allowed for rounding.
    auto modulate = [](int t, int c) { return t * c / 255.0; };
    auto add = [](int t, int c) { return std::min(t + c, 255) * 1.0; };
    auto texelOnly = [](int t, int) { return t * 1.0; };
    const struct {
        DWORD state, value;
        std::function<double(int, int)> expected;
    } cases[] = {
        {YXTSS_BLENDMODE, 1, texelOnly},      {YXTSS_BLENDMODE, 2, modulate},
        {YXTSS_BLENDMODE, 3, texelOnly},      {YXTSS_BLENDMODE, 4, modulate},
        {YXTSS_BLENDMODE, 5, texelOnly},      {YXTSS_BLENDMODE, 6, modulate},
        {YXTSS_BLENDMODE, 7, texelOnly},      {YXTSS_BLENDMODE, 8, add},
        {YXTSS_COMBINEPRESET, 19, modulate},  {YXTSS_COMBINEPRESET, 34, add},
        {YXTSS_COMBINEPRESET, 145, modulate},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(m_Context->SetTextureStageState(0, c.state, c.value)) << c.value;
        DrawTextured(8, color);
        const DWORD shown = At(Colors(), 4, 4);
        // Stops before shift 24, so alpha is not compared.
        for (int shift = 0; shift < 24; shift += 8)
            EXPECT_NEAR(Channel(shown, shift), c.expected(Channel(texel, shift), Channel(color, shift)), 1.5)
                << "state " << c.state << " value " << c.value << " shift " << shift;
    }
    EXPECT_FALSE(m_Context->SetTextureStageState(0, YXTSS_BLENDMODE, 9)) << "no environment for dot products";
    // Asked twice because a refused value left in the cache would make the second, equal call look
    // like a success.
    EXPECT_FALSE(m_Context->SetTextureStageState(0, YXTSS_BLENDMODE, 9)) << "and nothing cached";

    // A second stage adds its texel to what the first made.
    const DWORD second = NewTexture(2, 2);
    std::vector<DWORD> more = Solid(2, 2, 0xFF101010);
    ASSERT_TRUE(m_Context->LoadTexture(second, Image(more, 2, 2)));
    // Stage 0 is set to multiply again, since the loop and the refused mode don't leave a fixed
    // starting point for the second stage.
    ASSERT_TRUE(m_Context->SetTextureStageState(0, YXTSS_COMBINEPRESET, 19));
    ASSERT_TRUE(m_Context->SetTexture(second, 1));
    ASSERT_TRUE(m_Context->SetTextureStageState(1, YXTSS_COMBINEPRESET, 34));
    DrawTextured(8, color);
    const DWORD shown = At(Colors(), 4, 4);
    // Red should be about 32.1 + 16 = 48.1. The sums stay well under 255, so no clamp is needed in
    // the expected value.
    for (int shift = 0; shift < 24; shift += 8)
        EXPECT_NEAR(Channel(shown, shift), modulate(Channel(texel, shift), Channel(color, shift)) + 0x10,
                    1.5);
    ASSERT_TRUE(m_Context->SetTextureStageState(0, YXTSS_COMBINEPRESET, 0));
    EXPECT_EQ(m_Context->GetStageTexture(1), nullptr) << "preset 0 ends the later stages";
}

// Follows a stage's combiner through its pending state: GetCombinerSetup gives the set-up waiting
// to be completed, and -1 once a draw has completed it.
TEST_F(StageTest, CombinerSetUpsCompleteAtTheNextDraw) {
    if (!Driver()->m_Found.TextureEnvCombine)
        GTEST_SKIP();
    std::vector<DWORD> pixels = Solid(2, 2, 0xFF808080);
    const DWORD index = NewTexture(2, 2);
    ASSERT_TRUE(m_Context->LoadTexture(index, Image(pixels, 2, 2)));
    ASSERT_TRUE(m_Context->SetTexture(index, 0));
    // Reads the active unit only; the answers hold for stage 0 because setting a state on it has
    // selected its unit.
    auto env = [](GLenum iName) {
        GLint value = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, iName, &value);
        return value;
    };
    ASSERT_TRUE(m_Context->SetTextureStageState(0, YXTSS_COLOROP, 4));
    EXPECT_EQ(m_Context->GetCombinerSetup(0), 0);
    EXPECT_EQ(env(GL_TEXTURE_ENV_MODE), GL_COMBINE);
    EXPECT_EQ(env(GL_COMBINE_RGB), GL_MODULATE);
    // 2 names the texture as source, and the added 0x10 inverts it, which GL expresses as the
    // operand one minus source colour.
    ASSERT_TRUE(m_Context->SetTextureStageState(0, YXTSS_COLORARG1, 2 | 0x10));
    EXPECT_EQ(env(GL_SOURCE0_RGB), GL_TEXTURE);
    EXPECT_EQ(env(GL_OPERAND0_RGB), GL_ONE_MINUS_SRC_COLOR);
    EXPECT_FALSE(m_Context->SetTextureStageState(0, YXTSS_COLORARG2, 6)) << "no such source";

    ASSERT_TRUE(m_Context->SetTextureStageState(0, YXTSS_COLORARG1, 2));
    ASSERT_TRUE(m_Context->SetTextureStageState(0, YXTSS_COLORARG2, 0));
    // This operation needs both arguments in other places than the plain ones, so only the combine
    // mode is set here and the sources are arranged at the draw.
    ASSERT_TRUE(m_Context->SetTextureStageState(0, YXTSS_COLOROP, 11));
    EXPECT_EQ(m_Context->GetCombinerSetup(0), 1);
    EXPECT_EQ(env(GL_COMBINE_RGB), GL_INTERPOLATE);
    DrawTextured(8, 0xFF000000);
    EXPECT_EQ(m_Context->GetCombinerSetup(0), -1);
    // GL_INTERPOLATE gives arg0 x arg2 + arg1 x (1 - arg2). With the texel as arg2 and the colour
    // as arg1, arg0 must come out as 1 to make texel + colour x (1 - texel), the smooth sum.
    EXPECT_EQ(env(GL_SOURCE1_RGB), GL_PRIMARY_COLOR) << "argument 2";
    EXPECT_EQ(env(GL_SOURCE2_RGB), GL_TEXTURE) << "argument 1";
    EXPECT_EQ(env(GL_OPERAND0_RGB), GL_ONE_MINUS_SRC_COLOR);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Smooth addition: texel + colour - texel x colour, with a black colour the texel.
    EXPECT_NEAR(Channel(At(Colors(), 4, 4), 8), 0x80, 1.5);

    ASSERT_TRUE(m_Context->SetTextureStageState(0, YXTSS_COLOROP, 4));
    const DWORD hits = m_Context->GetCacheHits();
    // The value 2 is the one set before the draw, but completing the set-up rewrote the GL
    // sources. A cache hit would skip the call and leave the rewritten source in place.
    EXPECT_TRUE(m_Context->SetTextureStageState(0, YXTSS_COLORARG1, 2));
    EXPECT_EQ(m_Context->GetCacheHits(), hits) << "sent again after a completion";
    EXPECT_EQ(env(GL_SOURCE0_RGB), GL_TEXTURE);
}

TEST_F(StageTest, PresetsBeyondTheUnitsAndFiltersWithoutMipmaps) {
    // Leaves stages 0 and 1 as the valid ones, so stage 3 and unit 5 below lie beyond the limit.
    Driver()->m_3DCaps.MaxNumberTextureStage = 2;
    EXPECT_FALSE(m_Context->SetTextureStageState(3, YXTSS_COMBINEPRESET, 34));
    EXPECT_FALSE(m_Context->SetTextureStageState(3, YXTSS_COMBINEPRESET, 34)) << "the entry stays invalid";
    EXPECT_TRUE(m_Context->SetTextureStageState(1, YXTSS_COMBINEPRESET, 34)) << "within the units";
    EXPECT_FALSE(m_Context->SetTextureStageState(3, YXTSS_BLENDMODE, 7));
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    // Preset 34 put GL_ADD on unit 1. The refused blend mode for stage 3 must neither select
    // another unit nor write to this one.
    EXPECT_EQ(mode, GL_ADD) << "set on unit 1, which stays selected";
    EXPECT_TRUE(m_Context->SetTextureStageState(1, YXTSS_BLENDMODE, 1));
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    EXPECT_EQ(mode, GL_REPLACE);
    std::vector<DWORD> pixels = Solid(4, 4, 0xFF808080);
    const DWORD index = NewTexture(4, 4);
    ASSERT_TRUE(m_Context->LoadTexture(index, Image(pixels, 4, 4)));
    ASSERT_TRUE(m_Context->SetTexture(index, 0));
    ASSERT_TRUE(m_Context->SetTextureStageState(0, YXTSS_MAGFILTER, 6));
    // GL treats a texture without mipmaps as incomplete under a mipmap filter and wouldn't apply
    // it, so 6 has to come down to GL_LINEAR while the texture still remembers 6.
    ASSERT_TRUE(m_Context->SetTextureStageState(0, YXTSS_MINFILTER, 6));
    GLint mag = 0, min = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
    EXPECT_EQ(mag, GL_LINEAR);
    EXPECT_EQ(min, GL_LINEAR);
    EXPECT_EQ(Texture(index)->MinFilter, 6u) << "the texture keeps the engine's value";
    ASSERT_TRUE(m_Context->SetTextureStageState(0, YXTSS_ADDRESS, YXTEXTURE_ADDRESSCLAMP));
    GLint wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    EXPECT_FALSE(m_Context->SetTexture(index, 5)) << "beyond the driver's units";

    // Unbinding and binding again makes the stage take its filter from the texture, so setting the
    // same 6 must be answered by the cache.
    ASSERT_TRUE(m_Context->SetTexture(0, 0));
    ASSERT_TRUE(m_Context->SetTexture(index, 0));
    const DWORD hits = m_Context->GetCacheHits();
    EXPECT_TRUE(m_Context->SetTextureStageState(0, YXTSS_MINFILTER, 6))
        << "binding takes the texture's values";
    EXPECT_EQ(m_Context->GetCacheHits(), hits + 1);
}

// Disabling unbinds each stage's texture and resets its states; stages
// already off answer every one of those sets from the caches.
TEST_F(StageTest, DisablingUnbindsTheTexturesAndResetsTheStates) {
    std::vector<DWORD> pixels = Solid(4, 4, 0xFF808080);
    const DWORD index = NewTexture(4, 4);
    ASSERT_TRUE(m_Context->LoadTexture(index, Image(pixels, 4, 4)));
    ASSERT_TRUE(m_Context->SetTexture(index, 1));
    ASSERT_TRUE(m_Context->SetTextureStageState(1, YXTSS_COMBINEPRESET, 34));
    ASSERT_TRUE(m_Context->SetTextureStageState(1, YXTSS_TEXCOORDINDEX, 0));
    // The return value is the highest stage switched off, and -1 when no stage was in use.
    EXPECT_EQ(m_Context->DisableTextureStages(), 1);
    EXPECT_EQ(m_Context->GetStageTexture(1), nullptr);
    EXPECT_EQ(m_Context->DisableTextureStages(), -1) << "nothing touched since";

    const DWORD hits = m_Context->GetCacheHits(), misses = m_Context->GetCacheMisses();
    // Binding no texture still marks stage 1 as touched, so the next call walks stages 0 and 1
    // again although nothing differs.
    ASSERT_TRUE(m_Context->SetTexture(0, 1));
    EXPECT_EQ(m_Context->DisableTextureStages(), 1);
    // Two stages with three sets each give 6 hits, which also means that SetTexture above added
    // none.
    EXPECT_EQ(m_Context->GetCacheHits(), hits + 6) << "three sets of each stage";
    EXPECT_EQ(m_Context->GetCacheMisses(), misses);
    const DWORD before = m_Context->GetCacheHits();
    // The reset values are the stage's own number for the coordinate index and 0 for the preset.
    EXPECT_TRUE(m_Context->SetTextureStageState(1, YXTSS_TEXCOORDINDEX, 1));
    EXPECT_TRUE(m_Context->SetTextureStageState(1, YXTSS_COMBINEPRESET, 0));
    EXPECT_EQ(m_Context->GetCacheHits(), before + 2) << "the reset values are held";

    ASSERT_NE(m_Context->GetEntryPoints().ActiveTexture, nullptr);
    // glIsEnabled answers for the active unit, so unit 1 is selected directly in GL, past the
    // context.
    m_Context->GetEntryPoints().ActiveTexture(GL_TEXTURE1_ARB);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    m_Context->MakeCurrent(TRUE);
}

// The low part of the index names the coordinate set and the high 16 bits the generation: 0x20003
// is set 3 with generation 2, eye linear. It needs cube map support because GL_REFLECTION_MAP
// comes with it.
TEST_F(StageTest, CoordinateIndicesChooseTheSetAndTheirGeneration) {
    if (!Driver()->m_Found.TextureCubeMap)
        GTEST_SKIP();
    ASSERT_TRUE(m_Context->SetTextureStageState(1, YXTSS_TEXTURETRANSFORMFLAGS, 0x100));
    ASSERT_TRUE(m_Context->SetTextureStageState(1, YXTSS_TEXCOORDINDEX, 0x20003));
    EXPECT_EQ(m_Context->GetTexCoordSet(1), 3);
    GLint mode = 0;
    // The query is for the active unit, which setting the state on stage 1 has selected.
    glGetTexGeniv(GL_Q, GL_TEXTURE_GEN_MODE, &mode);
    EXPECT_EQ(mode, GL_EYE_LINEAR);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_Q)) << "four coordinates with the projected flag";
    ASSERT_TRUE(m_Context->SetTextureStageState(1, YXTSS_TEXCOORDINDEX, 0x30001));
    glGetTexGeniv(GL_R, GL_TEXTURE_GEN_MODE, &mode);
    EXPECT_EQ(mode, GL_REFLECTION_MAP);
    // Changing the count alone must also adjust the generation chosen before it: two coordinates
    // keep S and T and turn R off.
    ASSERT_TRUE(m_Context->SetTextureStageState(1, YXTSS_TEXTURETRANSFORMFLAGS, 2));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_T));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_R)) << "two coordinates keep S and T";
    // An index without a high part switches generation off and reads set 2 from the vertices.
    ASSERT_TRUE(m_Context->SetTextureStageState(1, YXTSS_TEXCOORDINDEX, 2));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_EQ(m_Context->GetTexCoordSet(1), 2);
    EXPECT_FALSE(m_Context->SetTextureStageState(1, YXTSS_TEXCOORDINDEX, 0x50000)) << "no such generation";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// ---------------------------------------------------------------------------
// Sprites

TEST_F(TextureTest, ASpriteShowsEachTilesTexelsAtItsPlace) {
    ZMGLRasterizerContext *wide = NewContext(nullptr, 128, 64);
    ASSERT_NE(wide, nullptr);
    m_Context = wide;
    ZM3dCapabilities &caps = Driver()->m_3DCaps;
    // Lowered before CreateObject, which splits the image to fit: 64 + 32 + 4 = 100 across, while
    // a height of 40 needs a single row.
    caps.MaxTextureWidth = caps.MaxTextureHeight = 64;
    ZMTextureDesc desc;
    desc.Format.Width = 100;
    desc.Format.Height = 40;
    desc.Format.BitsPerPixel = 32;
    desc.Format.AlphaMask = 0xFF000000;
    const DWORD index = m_Rasterizer->CreateObjectIndex(ZMRASTERIZER_SPRITE);
    ASSERT_TRUE(wide->CreateObject(index, ZMRASTERIZER_SPRITE, &desc));
    ZMSpriteDesc *sprite = wide->GetSpriteData(index);
    ASSERT_EQ(sprite->Tiles.Size(), 3) << "pieces of 64, 32 and 4 across";
    // White leaves the texels unchanged when they are multiplied by it.
    sprite->ModulateColor = 0xFFFFFFFF;
    std::vector<DWORD> pixels(100 * 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x)
            pixels[size_t(y) * 100 + x] =
                0xFF000000u | DWORD(x * 2) << 16 | DWORD(y * 6) << 8 | DWORD((x + y) & 0xFF);
    ASSERT_TRUE(wide->LoadSprite(index, Image(pixels, 100, 40)));
    wide->Clear(YXCLEAR_BACKBUFFER, 0xFF000000, 1.0f, 0, 0, nullptr);
    // Source and destination are both 100 x 40, so one texel covers one pixel. The seams fall at x
    // = 10 + 64 = 74 and 10 + 96 = 106.
    const YxRect source(0, 0, 100, 40), destination(10, 12, 110, 52);
    ASSERT_TRUE(wide->DrawSprite(index, &source, &destination));
    const std::vector<DWORD> shown = Read<DWORD>(nullptr, YXBUFFER_BACKBUFFER);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) {
            const bool inside = x >= 10 && x < 110 && y >= 12 && y < 52;
            // Pixel (74, 12) must show pixels[64], the first texel after the 64 wide piece;
            // outside the destination the cleared black must remain.
            const DWORD expected = inside ? pixels[size_t(y - 12) * 100 + (x - 10)] : 0xFF000000u;
            ASSERT_EQ(shown[size_t(y) * 128 + x], expected) << x << ", " << y;
        }
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << "depth testing back on";
    // One column wider than the image, the smallest step past its right edge.
    const YxRect outside(0, 0, 101, 40);
    EXPECT_FALSE(wide->DrawSprite(index, &outside, &destination));
    EXPECT_FALSE(wide->DrawSprite(999, &source, &destination));
}

} // namespace
