/*
 * Checks how a context cuts a sprite into textures, and how those tiles are loaded, counted and
 * released. Sprites are mostly made through NewSprite, under an index the rasterizer hands out,
 * and the result is read back from the context's sprite data or from the call log that the
 * recording driver fills. Tests that examine the log clear it just before the step in question, so
 * that calls made during set-up are not counted. One test uses a plain driver, on which textures
 * cannot be made and a sprite must fail as a whole.
 */
#include "rasterizers/common/tests/ZMRecordingContextFixture.h"

#include <cstring>
#include <map>

namespace {

// One piece of a cut along the width: where it starts in the sprite, how many sprite pixels it
// covers and how wide its texture is. The last two differ where a piece does not fill its texture,
// as in {296, 4, 8}.
struct Piece {
    int position, size, texture;
    bool operator==(const Piece &o) const {
        return position == o.position && size == o.size && texture == o.texture;
    }
};

class Sprites : public RecordingContextTest {
protected:
    // The index comes from the rasterizer but the object is made in a context, so one index can
    // name a sprite in several contexts. A failed creation is reported and the index is still
    // returned.
    DWORD NewSprite(int iWidth, int iHeight, ZMRasterizerContext *iContext = nullptr) {
        ZMRasterizerContext *context = iContext ? iContext : m_Context;
        const DWORD index = m_Rasterizer.CreateObjectIndex(ZMRASTERIZER_SPRITE);
        ZMSpriteDesc desc;
        YxPixelFormatToImageDesc(_32_ARGB8888, desc.Format);
        desc.Format.Width = iWidth;
        desc.Format.Height = iHeight;
        EXPECT_TRUE(context->CreateObject(index, ZMRASTERIZER_SPRITE, &desc)) << iWidth << " x " << iHeight;
        return index;
    }

    // The tiles with Y 0 are the first row and hold one tile for each column, so the result is the
    // cut of the width whatever the height. The sprite must exist in m_Context, since the pointer
    // is used untested.
    std::vector<Piece> Columns(DWORD iSprite) {
        std::vector<Piece> columns;
        const ZMSpriteDesc *sprite = m_Context->GetSpriteData(iSprite);
        for (int i = 0; i < sprite->Tiles.Size(); ++i)
            if (sprite->Tiles[i].Y == 0)
                columns.push_back(
                    {sprite->Tiles[i].X, sprite->Tiles[i].Width, sprite->Tiles[i].TextureWidth});
        return columns;
    }
};

// For 300, a piece of 256 leaves 44, which is cut into 32, 8 and 4, the last in a texture of 8. By
// contrast 100 and 240 stay whole in textures of 128 and 256, while 200 becomes 128 + 64 + 8.
TEST_F(Sprites, EachAxisIsCutIntoPowersOfTwo) {
    const struct {
        int width;
        std::vector<Piece> pieces;
    } cases[] = {
        {640, {{0, 256, 256}, {256, 256, 256}, {512, 128, 128}}},
        {100, {{0, 100, 128}}},
        {300, {{0, 256, 256}, {256, 32, 32}, {288, 8, 8}, {296, 4, 8}}},
        {256, {{0, 256, 256}}},
        {5, {{0, 5, 8}}},
        {200, {{0, 128, 128}, {128, 64, 64}, {192, 8, 8}}},
        {240, {{0, 240, 256}}},
        {512, {{0, 256, 256}, {256, 256, 256}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Columns(NewSprite(c.width, 16)), c.pieces) << c.width;
}

TEST_F(Sprites, ALongSpriteKeepsItsLastPieceInsideItsTexture) {
    // Fifteen pieces of 256 leave 160: a texture of the smallest size could not hold them.
    const std::vector<Piece> columns = Columns(NewSprite(15 * 256 + 160, 8));
    // Asserted rather than expected, because the next lines index pieces 14 and 15.
    ASSERT_EQ(columns.size(), 16u);
    EXPECT_EQ(columns[14], (Piece{14 * 256, 256, 256}));
    EXPECT_EQ(columns[15], (Piece{15 * 256, 160, 256}));
}

// Tiles are stored row by row, so with three columns t % 3 is the column and t / 3 the row. Tile 7
// is column 1 of row 2: X 256, Y 288, height 8.
TEST_F(Sprites, TilesAreRowsOfColumnsEachWithItsOwnTexture) {
    const DWORD index = NewSprite(640, 300);
    const ZMSpriteDesc *sprite = m_Context->GetSpriteData(index);
    ASSERT_EQ(sprite->Tiles.Size(), 12);
    // The height of 300 is cut as a width of 300 would be: 256 + 32 + 8 + 4. Just the last row has
    // a texture taller than its tile, 8 for 4.
    const int rows[] = {0, 256, 288, 296}, heights[] = {256, 32, 8, 4}, textureHeights[] = {256, 32, 8, 8};
    for (int t = 0; t < 12; ++t) {
        const ZMSpriteTile &tile = sprite->Tiles[t];
        EXPECT_EQ(tile.X, (t % 3) * 256) << t;
        EXPECT_EQ(tile.Y, rows[t / 3]) << t;
        EXPECT_EQ(tile.Height, heights[t / 3]) << t;
        const ZMTextureDesc *texture = m_Context->GetTextureData(tile.Texture);
        ASSERT_NE(texture, nullptr) << t;
        EXPECT_EQ(texture->Format.Width, tile.TextureWidth) << t;
        EXPECT_EQ(texture->Format.Height, textureHeights[t / 3]) << t;
        EXPECT_EQ(texture->Format.BitsPerPixel, 32);
    }
    EXPECT_EQ(sprite->Flags & (ZMTEXTURE_TILED | ZMTEXTURE_CREATED),
              DWORD(ZMTEXTURE_TILED | ZMTEXTURE_CREATED));
    EXPECT_EQ(sprite->Format.Width, 640);
    EXPECT_EQ(sprite->Format.Height, 300);
    EXPECT_EQ(sprite->Owner, &m_Rasterizer);
    EXPECT_EQ(sprite->ModulateColor, 0u);
    // Three columns by four rows: the sprite made no texture beyond those of its tiles.
    EXPECT_EQ(m_Context->GetObjectCount(ZMRASTERIZER_TEXTURE), 12);
}

// With a ratio limit of 4, a texture 256 wide must be at least 64 high. That already holds all 50
// lines, so the height is not cut further.
TEST_F(Sprites, TheAspectRatioRaisesTheSmallestRow) {
    ZMRecordingDriverScript script = SmallTexturesDriver();
    script.caps3D.MaxTextureRatio = 4;
    // The limit is part of the script a rasterizer is built from, so this test needs its own
    // rasterizer and context instead of the fixture's.
    ZMRecordingRasterizer rasterizer(&m_Log, {script});
    rasterizer.Start(nullptr);
    ZMRasterizerContext *context = rasterizer.GetDriver(0)->CreateContext();
    const DWORD index = rasterizer.CreateObjectIndex(ZMRASTERIZER_SPRITE);
    ZMSpriteDesc desc;
    desc.Format.Width = 256;
    desc.Format.Height = 50;
    ASSERT_TRUE(context->CreateObject(index, ZMRASTERIZER_SPRITE, &desc));
    const ZMSpriteDesc *sprite = context->GetSpriteData(index);
    ASSERT_EQ(sprite->Tiles.Size(), 1);
    EXPECT_EQ(sprite->Tiles[0].TextureHeight, 64) << "256 / 4 above 50: one row in a texture of 64";
}

// A picture whose pixels name their own place: (y << 16) | x.
struct Picture {
    // The padding lengthens each line in memory: 300 pixels with 12 bytes more make 1212 bytes per
    // line. A loader that stepped by width * 4 would read shifted pixels from the second line on.
    Picture(int iWidth, int iHeight, int iPadding) : pixels(size_t(iWidth * 4 + iPadding) * iHeight) {
        YxPixelFormatToImageDesc(_32_ARGB8888, image);
        image.Width = iWidth;
        image.Height = iHeight;
        image.BytesPerLine = iWidth * 4 + iPadding;
        // The description points into the vector, which is sized in the initializer list and not
        // resized afterwards.
        image.Image = pixels.data();
        for (int y = 0; y < iHeight; ++y)
            for (int x = 0; x < iWidth; ++x) {
                // The pixel at x 3, y 2 holds 0x00020003, so a misplaced texel tells where it was
                // taken from.
                const DWORD value = DWORD(y) << 16 | DWORD(x);
                memcpy(&pixels[size_t(y) * image.BytesPerLine + x * 4], &value, 4);
            }
    }
    YxImageDesc image;
    std::vector<BYTE> pixels;
};

// The sprite is compared texel by texel with what reached the driver. In the tile at X 256, texel
// (1, 2) must be 0x00020101, the picture's pixel (257, 2).
TEST_F(Sprites, LoadingHandsEachTileExactlyItsRectangle) {
    const DWORD index = NewSprite(300, 100);
    const Picture picture(300, 100, 12);
    m_Log.Clear();
    ASSERT_TRUE(m_Context->LoadSprite(index, picture.image));
    const ZMSpriteDesc *sprite = m_Context->GetSpriteData(index);
    // Keyed by texture, so the check does not depend on the order in which the tiles are loaded.
    std::map<DWORD, const ZMSpriteTile *> tiles;
    for (int i = 0; i < sprite->Tiles.Size(); ++i)
        tiles[sprite->Tiles[i].Texture] = &sprite->Tiles[i];
    const std::vector<const ZMRasterizerCall *> loads = Calls("LoadTexture");
    ASSERT_EQ(loads.size(), tiles.size());
    for (const ZMRasterizerCall *load : loads) {
        ASSERT_TRUE(tiles.count(load->args[0]));
        const ZMSpriteTile &tile = *tiles[load->args[0]];
        EXPECT_EQ(load->args[2], DWORD(-1)) << "level 0 and the mipmaps built from it";
        ASSERT_EQ(load->image.Width, tile.TextureWidth);
        ASSERT_EQ(load->image.Height, tile.TextureHeight);
        // The image handed on is packed to the texture's width; the picture's padding must not
        // reach the driver.
        ASSERT_EQ(load->image.BytesPerLine, tile.TextureWidth * 4);
        EXPECT_EQ(load->image.RedMask, 0x00FF0000u);
        for (int y = 0; y < tile.TextureHeight; ++y)
            for (int x = 0; x < tile.TextureWidth; ++x) {
                DWORD texel;
                memcpy(&texel, &load->pixels[size_t(y) * load->image.BytesPerLine + x * 4], 4);
                const BOOL inside = x < tile.Width && y < tile.Height;
                const DWORD expected = inside ? DWORD(tile.Y + y) << 16 | DWORD(tile.X + x) : 0;
                ASSERT_EQ(texel, expected)
                    << "tile at " << tile.X << ", " << tile.Y << ": " << x << ", " << y;
            }
    }
}

TEST_F(Sprites, LoadingRefusesAnImageSmallerThanTheSprite) {
    const DWORD index = NewSprite(300, 100);
    // Each image is one pixel short in one direction, so width and height are both tested.
    const YxImageDesc refused[] = {Picture(299, 100, 0).image, Picture(300, 99, 0).image};
    m_Log.Clear();
    for (const YxImageDesc &image : refused)
        EXPECT_FALSE(m_Context->LoadSprite(index, image));
    Picture larger(320, 120, 0);
    // Checked before the successful load below: a refused image must not have loaded some of the
    // tiles first.
    EXPECT_EQ(Calls("LoadTexture").size(), 0u);
    EXPECT_TRUE(m_Context->LoadSprite(index, larger.image)) << "a larger image gives its top-left part";
    YxImageDesc noPixels = larger.image;
    noPixels.Image = nullptr;
    EXPECT_FALSE(m_Context->LoadSprite(index, noPixels));
    // No sprite was created under the next index.
    EXPECT_FALSE(m_Context->LoadSprite(index + 1, larger.image));
}

// The same sprite index holds 300 x 16 in one context, four tiles, and 20 x 20 in the other, one
// tile. Releasing the index once at the rasterizer must remove all five textures and give their
// indices back.
TEST_F(Sprites, DeletingASpriteReleasesItsTilesInEveryContext) {
    ZMRasterizerContext *second = m_Rasterizer.GetDriver(0)->CreateContext();
    const DWORD index = NewSprite(300, 16);
    ZMSpriteDesc desc;
    desc.Format.Width = 20;
    desc.Format.Height = 20;
    ASSERT_TRUE(second->CreateObject(index, ZMRASTERIZER_SPRITE, &desc));
    // Collected before the release, because the sprite data is gone afterwards.
    std::vector<DWORD> textures;
    for (ZMRasterizerContext *context : {m_Context, second}) {
        const ZMSpriteDesc *sprite = context->GetSpriteData(index);
        for (int i = 0; i < sprite->Tiles.Size(); ++i)
            textures.push_back(sprite->Tiles[i].Texture);
    }
    ASSERT_EQ(textures.size(), 5u);
    m_Log.Clear();
    EXPECT_TRUE(m_Rasterizer.ReleaseObjectIndex(index, ZMRASTERIZER_SPRITE));
    for (DWORD texture : textures) {
        EXPECT_FALSE(m_Rasterizer.IsObjectIndexUsed(texture, ZMRASTERIZER_TEXTURE)) << texture;
        EXPECT_EQ(m_Context->GetTextureData(texture), nullptr);
        EXPECT_EQ(second->GetTextureData(texture), nullptr);
    }
    // Counts just the releases of textures that carry the notification argument; a release logged
    // for the sprite itself does not add to the sum.
    int released = 0;
    for (const ZMRasterizerCall *call : Calls("ReleaseObjectIndex"))
        released += call->args[1] == ZMRASTERIZER_TEXTURE && call->args[2] == TRUE;
    EXPECT_EQ(released, 5) << "with notification";
    EXPECT_EQ(m_Context->GetObjectCount(ZMRASTERIZER_TEXTURE) + second->GetObjectCount(ZMRASTERIZER_TEXTURE),
              0);
    EXPECT_EQ(m_Context->GetSpriteData(index), nullptr);
}

// The base context refuses to create textures, so the first tile already fails. The index reserved
// for it must be returned, which shows in the next texture index being 1 again.
TEST(SpritesWithoutADevice, FailAndGiveTheirTileIndicesBack) {
    ZMRasterizer rasterizer;
    ZMRasterizerDriver *driver = new ZMRasterizerDriver(&rasterizer);
    driver->m_3DCaps.MaxTextureWidth = driver->m_3DCaps.MaxTextureHeight = 256;
    rasterizer.AddDriver(driver);
    ZMRasterizerContext *context = driver->CreateContext();
    ZMSpriteDesc desc;
    desc.Format.Width = 300;
    desc.Format.Height = 20;
    EXPECT_FALSE(context->CreateObject(1, ZMRASTERIZER_SPRITE, &desc));
    EXPECT_EQ(rasterizer.CreateObjectIndex(ZMRASTERIZER_TEXTURE), 1u) << "no tile index kept";
    // With a largest width of 0 there is no size to cut to, and creation must still end in a plain
    // failure.
    driver->m_3DCaps.MaxTextureWidth = 0;
    EXPECT_FALSE(context->CreateObject(1, ZMRASTERIZER_SPRITE, &desc)) << "a driver without texture sizes";
    EXPECT_EQ(context->GetObjectCount(ZMRASTERIZER_SPRITE), 0);
}

TEST_F(Sprites, SurfacesCountTheirBytes) {
    const DWORD plain = NewTexture(64, 32);
    // 256 bytes per line times 32 lines give the 8192 expected below.
    m_Context->GetTextureData(plain)->Format.BytesPerLine = 256;
    const DWORD index = m_Rasterizer.CreateObjectIndex(ZMRASTERIZER_TEXTURE);
    ZMTextureDesc desc;
    desc.Format.Width = desc.Format.Height = 64;
    desc.Format.BytesPerLine = 256;
    desc.MipMapCount = 7;
    ASSERT_TRUE(m_Context->CreateObject(index, ZMRASTERIZER_TEXTURE, &desc));
    const DWORD compressed = NewTexture(64, 64);
    // For a compressed format the line size stands for the whole surface: 2048 is added once, not
    // multiplied by the 64 lines.
    m_Context->GetTextureData(compressed)->Format.Flags = _DXT1;
    m_Context->GetTextureData(compressed)->Format.BytesPerLine = 2048;
    int textures = 0, sprites = -1;
    float textureBytes = 0, spriteBytes = -1;
    // The base level of 256 * 64 bytes, then a quarter of the previous term for each of the seven
    // counted mipmaps.
    const float mipmapped = 16384 + 4096 + 1024 + 256 + 64 + 16 + 4 + 1;
    EXPECT_EQ(m_Context->GetSurfacesVideoMemoryOccupation(&textures, &sprites, &textureBytes, &spriteBytes),
              8192 + mipmapped + 2048);
    EXPECT_EQ(textures, 3);
    EXPECT_EQ(sprites, 0);
    EXPECT_EQ(textureBytes, 8192 + mipmapped + 2048);
    EXPECT_EQ(spriteBytes, 0.0f);
    // Empties the texture table so that the next total starts from nothing.
    m_Context->FlushObjects(ZMRASTERIZER_TEXTURE);
    NewSprite(100, 10);
    // The tiles' descriptions say no line size: only the sprite counts.
    EXPECT_EQ(m_Context->GetSurfacesVideoMemoryOccupation(nullptr, &sprites, nullptr, &spriteBytes), 4000.0f);
    EXPECT_EQ(sprites, 1);
    EXPECT_EQ(spriteBytes, 4000.0f);
}

} // namespace
