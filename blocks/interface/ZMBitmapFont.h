#pragma once
// A bitmap font: a sprite whose top row holds the printable characters side
// by side, each followed by a one-pixel column of the separator colour. The
// record is kept by value in a block's local and saved with it, so its
// layout is fixed: 32-bit little-endian fields, 2,064 bytes.

#include "engine/core/ZMTypes.h"
#include "foundation/math/YxVector.h"

#include <bit>
#include <cstdint>

class ZMContext;
class ZMSprite;
namespace ZM2_3D {
class ZMRenderContext;
}

struct ZMBitmapFont {
    static constexpr int kFirstCode = 32;
    static constexpr int kLastCode = 126;

    struct Cell {
        // The first pixel column of the glyph, -1 for none.
        std::int32_t start;
        std::int32_t width;
    };

    // No sprite, no glyph.
    ZMBitmapFont();

    // Measures the glyphs of the sprite's top row; 0 when the sprite does
    // not exist or its first two pixels have one colour ("Wrong Bitmap
    // Font", the sprite forgotten).
    int BuildFromSprite(ZM_ID iSprite, ZMContext *iContext);
    // The separator columns painted in the background colour (hidden) or
    // in their own colour again.
    void ShowSeparators(BOOL iHide, ZMContext *iContext);
    // Whether every glyph's columns lie inside the sprite: a loaded record
    // may come from another sprite.
    bool FitsSprite(ZMContext *iContext) const;

    int GetTextWidth(const char *iText, int iSpacing, const Yx2DVector *iScale) const;
    // The glyph's width in pixels; 0 when the code has none or the sprite is gone.
    int DrawChar(ZM2_3D::ZMRenderContext *iRender, unsigned char iCode, int iX, int iY,
                 const Yx2DVector *iScale);
    void DrawLine(ZM2_3D::ZMRenderContext *iRender, const char *iText, int iX, int iY, int iSpacing,
                  const Yx2DVector *iScale);

    // The glyph of the code, null for none.
    const Cell *Glyph(unsigned char iCode) const;
    // Null when the sprite is gone.
    ZMSprite *Sprite(ZMContext *iContext) const;

    ZM_ID sprite;
    Cell cells[256];
    std::int32_t height;
    ZMDWORD separatorColor;
    ZMDWORD backgroundColor;
};

static_assert(sizeof(ZM_ID) == 4 && sizeof(ZMDWORD) == 4, "the record's fields are 32-bit");
static_assert(sizeof(ZMBitmapFont) == 2064, "the record is stored as 2,064 bytes");
static_assert(std::endian::native == std::endian::little, "the record is stored little-endian");
