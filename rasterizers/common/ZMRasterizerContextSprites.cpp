// Sprites: pictures larger than a texture may be, or of sizes a device
// cannot hold, cut into tiles whose textures the implementation creates.

#include "rasterizers/common/ZMRasterizer.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "rasterizers/common/ZMRasterizerContext_internal.h"
#include "rasterizers/common/ZMRasterizerDriver.h"

#include <cstring>

using namespace zm_context;

namespace {

// Tiles get textures of at least 8 texels a side even where the device takes smaller ones, so
// narrow remainders do not break up into slivers.
constexpr int kSmallestTile = 8;
// Together with one piece for the remainder this makes 16, the length of the arrays that CutAxis
// fills.
constexpr int kMostGreedyPieces = 15;
// A size this much below its next power of two is cut rather than padded.
constexpr int kLargestPadding = 32;

// One piece of an axis: where it starts in the picture, its length, and the
// length of the texture holding it.
struct Piece {
    int Position;
    // Picture texels in the piece. TextureSize may be larger; the surplus is padding that
    // LoadSprite clears.
    int Size;
    int TextureSize;
};

// Comparing with half the value keeps the doubling from overflowing: 100 stops at 64, as 64
// exceeds 50. Values below 1 give 0, so CreateSprite refuses a device that reports no maximum
// size.
int LargestPowerOfTwoUpTo(int iValue) {
    int power = 1;
    while (power <= iValue / 2)
        power *= 2;
    return iValue >= 1 ? power : 0;
}

int SmallestPowerOfTwoFrom(int iValue) {
    int power = 1;
    while (power < iValue)
        power *= 2;
    return power;
}

// Cuts one axis of iSize (> 0) into at most 16 pieces; returns their count.
int CutAxis(int iSize, int iMinimum, int iMaximum, Piece oPieces[kMostGreedyPieces + 1]) {
    const int padded = SmallestPowerOfTwoFrom(iSize);
    if (iSize < iMinimum) {
        oPieces[0] = {0, iSize, iMinimum};
        return 1;
    }
    if (padded == iSize && iSize <= iMaximum) {
        oPieces[0] = {0, iSize, iSize};
        return 1;
    }
    // With a maximum of 256, a size of 100 takes one texture of 128, the gap being 28; a size of
    // 90 would waste 38 and is cut into 64, 16, 8 and a remainder of 2.
    if (padded <= iMaximum && padded - iSize <= kLargestPadding) {
        oPieces[0] = {0, iSize, padded};
        return 1;
    }
    int count = 0, position = 0, left = iSize;
    // With limits of 8 and 256, 300 becomes 256, 32 and 8, and the 4 left go into a texture of 8.
    // The greedy pieces do not grow along the axis, so the first is the widest of them.
    while (count < kMostGreedyPieces && left >= iMinimum) {
        const int piece = LargestPowerOfTwoUpTo(left < iMaximum ? left : iMaximum);
        oPieces[count++] = {position, piece, piece};
        position += piece;
        left -= piece;
    }
    // What the greedy pieces leave goes into a texture of the smallest size,
    // or of the power of two that holds it when the pieces ran out early.
    if (left > 0) {
        const int texture = left > iMinimum ? SmallestPowerOfTwoFrom(left) : iMinimum;
        oPieces[count++] = {position, left, texture};
    }
    return count;
}

int MaxOf(int iA, int iB) {
    return iA > iB ? iA : iB;
}

} // namespace

TiledSprite::~TiledSprite() {
    if (!Owner)
        return;
    for (int i = 0; i < Tiles.Size(); ++i)
        Owner->ReleaseObjectIndex(Tiles[i].Texture, ZMRASTERIZER_TEXTURE, TRUE);
}

BOOL ZMRasterizerContext::CreateSprite(DWORD iIndex, const ZMTextureDesc &iDesc) {
    const int width = iDesc.Format.Width, height = iDesc.Format.Height;
    // Tile positions and sizes are stored as short, hence the limit of 0x7FFF.
    if (!m_Rasterizer || !m_Driver || width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF)
        return FALSE;
    const ZM3dCapabilities &caps = m_Driver->m_3DCaps;
    const int widthMaximum = LargestPowerOfTwoUpTo(int(caps.MaxTextureWidth));
    const int heightMaximum = LargestPowerOfTwoUpTo(int(caps.MaxTextureHeight));
    const int widthMinimum = MaxOf(int(caps.MinTextureWidth), kSmallestTile);
    if (widthMaximum < widthMinimum)
        return FALSE;
    Piece columns[kMostGreedyPieces + 1], rows[kMostGreedyPieces + 1];
    const int columnCount = CutAxis(width, widthMinimum, widthMaximum, columns);
    int heightMinimum = MaxOf(int(caps.MinTextureHeight), kSmallestTile);
    // With a ratio limit of 8 and a first column of 256, rows need textures at least 32 high;
    // shorter ones are padded up to that. The columns must therefore be cut before the rows.
    if (caps.MaxTextureRatio)
        heightMinimum = MaxOf(heightMinimum, columns[0].TextureSize / int(caps.MaxTextureRatio));
    if (heightMaximum < heightMinimum)
        return FALSE;
    const int rowCount = CutAxis(height, heightMinimum, heightMaximum, rows);

    TiledSprite *sprite = new TiledSprite;
    sprite->Owner = m_Rasterizer;
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < columnCount; ++c) {
            ZMSpriteTile tile;
            tile.Texture = m_Rasterizer->CreateObjectIndex(ZMRASTERIZER_TEXTURE, TRUE);
            tile.X = short(columns[c].Position);
            tile.Y = short(rows[r].Position);
            tile.Width = short(columns[c].Size);
            tile.Height = short(rows[r].Size);
            tile.TextureWidth = short(columns[c].TextureSize);
            tile.TextureHeight = short(rows[r].TextureSize);
            // The tile joins the sprite before its texture is created, so that on failure deleting
            // the sprite gives back this index along with the earlier ones.
            sprite->Tiles.PushBack(tile);
            ZMTextureDesc texture(iDesc);
            texture.Format.Width = tile.TextureWidth;
            texture.Format.Height = tile.TextureHeight;
            if (!CreateObject(tile.Texture, ZMRASTERIZER_TEXTURE, &texture)) {
                delete sprite;
                return FALSE;
            }
        }
    const ZMTextureDesc *first = TextureObject(sprite->Tiles[0].Texture);
    if (!first) {
        delete sprite;
        return FALSE;
    }
    // The description comes from the texture as created, not from the request, so the sprite
    // reports what its tiles really hold. Its size is that of one tile and is replaced by the
    // picture's below.
    static_cast<ZMTextureDesc &>(*sprite) = *first;
    sprite->Format.Width = width;
    sprite->Format.Height = height;
    sprite->Flags |= ZMTEXTURE_TILED;
    return SetObject(iIndex, ZMRASTERIZER_SPRITE, sprite);
}

BOOL ZMRasterizerContext::LoadSprite(DWORD iSprite, const YxImageDesc &iImage) {
    const ZMSpriteDesc *sprite = SpriteObject(iSprite);
    const int pixelBytes = iImage.BitsPerPixel / 8;
    if (!sprite || !iImage.Image || pixelBytes <= 0 || iImage.BitsPerPixel % 8 != 0)
        return FALSE;
    if (iImage.Width < sprite->Format.Width || iImage.Height < sprite->Format.Height ||
        iImage.BytesPerLine < iImage.Width * pixelBytes)
        return FALSE;
    YxScratch scratch;
    BOOL loaded = TRUE;
    for (int i = 0; i < sprite->Tiles.Size(); ++i) {
        const ZMSpriteTile &tile = sprite->Tiles[i];
        const int line = tile.TextureWidth * pixelBytes;
        BYTE *pixels = static_cast<BYTE *>(scratch.Reserve(line * tile.TextureHeight));
        // One scratch block serves the tiles in turn and may still hold the previous tile's
        // pixels, so padding has to be cleared. A tile that fills its texture is overwritten
        // completely and skips this.
        if (tile.Width < tile.TextureWidth || tile.Height < tile.TextureHeight)
            memset(pixels, 0, size_t(line) * tile.TextureHeight);
        const BYTE *source = iImage.Image + tile.Y * iImage.BytesPerLine + tile.X * pixelBytes;
        for (int y = 0; y < tile.Height; ++y)
            memcpy(pixels + y * line, source + y * iImage.BytesPerLine, size_t(tile.Width) * pixelBytes);
        YxImageDesc image(iImage);
        image.Width = tile.TextureWidth;
        image.Height = tile.TextureHeight;
        image.BytesPerLine = line;
        image.Image = pixels;
        // A tile that fails does not stop the others; the result is FALSE if one or more failed.
        if (!LoadTexture(tile.Texture, image, -1))
            loaded = FALSE;
    }
    return loaded;
}
