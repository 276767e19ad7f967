// Bitmap fonts: glyphs measured from the separator columns of a sprite's top
// row, drawn by pointing the sprite's source rectangle at each glyph.

#include "blocks/interface/ZMBitmapFont.h"

#include "engine/core/ZMContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZMSprite.h"

namespace {

// Truncates towards zero, so 1.5 times 5 pixels is 7. GetTextWidth and DrawLine both scale piece
// by piece through it to get equal totals.
int Scaled(float iScale, int iPixels) {
    return int(iScale * float(iPixels));
}

Yx2DVector ScaleOf(const Yx2DVector *iScale) {
    return iScale ? *iScale : Yx2DVector(1, 1);
}

} // namespace

// A start of -1 marks a code without a glyph; Glyph and FitsSprite test for it.
ZMBitmapFont::ZMBitmapFont() : sprite(0), height(0), separatorColor(0), backgroundColor(0) {
    for (Cell &cell : cells)
        cell = {-1, 0};
}

// The font keeps only the sprite's ID and looks it up for each use, so every caller must be ready
// for null.
ZMSprite *ZMBitmapFont::Sprite(ZMContext *iContext) const {
    return iContext && sprite ? ZMSprite::Cast(iContext->GetObject(sprite)) : nullptr;
}

// Null covers both codes outside the range and codes the sprite had no room for.
const ZMBitmapFont::Cell *ZMBitmapFont::Glyph(unsigned char iCode) const {
    if (iCode < kFirstCode || iCode > kLastCode || cells[iCode].start < 0)
        return nullptr;
    return &cells[iCode];
}

int ZMBitmapFont::BuildFromSprite(ZM_ID iSprite, ZMContext *iContext) {
    sprite = iSprite;
    ZMSprite *image = Sprite(iContext);
    if (!image)
        return 0;
    iContext->OutputToConsole("Creating Font", TRUE);
    height = image->GetHeight();
    const int width = image->GetWidth();
    separatorColor = image->GetPixel(0, 0);
    backgroundColor = image->GetPixel(1, 0);
    // With equal colours no separator could be told from the background. Clearing the ID makes the
    // later drawing calls do nothing.
    if (separatorColor == backgroundColor) {
        sprite = 0;
        iContext->OutputToConsole("Wrong Bitmap Font", TRUE);
        return 0;
    }
    // Drops the glyphs of an earlier build, which would otherwise survive when the new row holds
    // fewer.
    for (Cell &cell : cells)
        cell = {-1, 0};
    int x = 1;
    for (int code = kFirstCode; code <= kLastCode && x < width; ++code) {
        int end = x;
        // With separators at columns 0, 6 and 10, the first glyph is {1, 5} and the second {7, 3}.
        // Two neighbouring separators give a width of 0, and a last glyph without a closing
        // separator ends at the sprite's edge.
        while (end < width && image->GetPixel(end, 0) != separatorColor)
            ++end;
        cells[code] = {x, end - x};
        x = end + 1;
    }
    return 1;
}

bool ZMBitmapFont::FitsSprite(ZMContext *iContext) const {
    ZMSprite *image = Sprite(iContext);
    if (!image)
        return false;
    const int width = image->GetWidth();
    for (int code = 0; code < 256; ++code) {
        const Cell &cell = cells[code];
        if (cell.start < 0)
            continue;
        const bool printable = code >= kFirstCode && code <= kLastCode;
        // The start must be at least 1 because ShowSeparators paints the column before it.
        // Subtracting instead of adding start and width keeps huge values from overflowing: in a
        // sprite 64 wide, a glyph at 60 may be at most 4 wide.
        if (!printable || cell.start < 1 || cell.width < 0 || cell.width > width - cell.start)
            return false;
    }
    return true;
}

// Paints the full column left of each glyph, though measuring reads only the top row. Once hidden,
// columns 0 and 1 have the same colour, so BuildFromSprite would reject the sprite until the
// separators are shown again.
void ZMBitmapFont::ShowSeparators(BOOL iHide, ZMContext *iContext) {
    ZMSprite *image = Sprite(iContext);
    if (!image)
        return;
    const ZMDWORD color = iHide ? backgroundColor : separatorColor;
    for (int code = kFirstCode; code <= kLastCode; ++code)
        if (const Cell *glyph = Glyph(static_cast<unsigned char>(code)))
            for (int y = 0; y < height; ++y)
                image->SetPixel(glyph->start - 1, y, color);
    image->ReleaseSurfacePtr();
}

// Adds up as DrawLine advances, including the spacing after the last character. Widths 5 and 3
// with spacing 1 at scale 1.5 give 1 + 7 + 1 + 4 = 13.
int ZMBitmapFont::GetTextWidth(const char *iText, int iSpacing, const Yx2DVector *iScale) const {
    const Yx2DVector scale = ScaleOf(iScale);
    int total = 0;
    for (const char *c = iText ? iText : ""; *c; ++c) {
        const Cell *glyph = Glyph(static_cast<unsigned char>(*c));
        total += Scaled(scale.x, iSpacing) + Scaled(scale.x, glyph ? glyph->width : 0);
    }
    return total;
}

// Returns the unscaled width, which DrawLine scales itself, or 0 if nothing was drawn. DrawLine
// must have switched the source rectangle on first.
int ZMBitmapFont::DrawChar(ZM2_3D::ZMRenderContext *iRender, unsigned char iCode, int iX, int iY,
                           const Yx2DVector *iScale) {
    const Cell *glyph = Glyph(iCode);
    ZMSprite *image = iRender ? Sprite(iRender->GetContext()) : nullptr;
    if (!glyph || !image)
        return 0;
    const Yx2DVector scale = ScaleOf(iScale);
    YxRect source(float(glyph->start), 0.0f, float(glyph->start + glyph->width), float(height));
    image->SetSourceRect(source);
    image->SetRect(YxRect(float(iX), float(iY), float(iX + Scaled(scale.x, glyph->width)),
                          float(iY + Scaled(scale.y, height))));
    image->Render(iRender);
    return glyph->width;
}

void ZMBitmapFont::DrawLine(ZM2_3D::ZMRenderContext *iRender, const char *iText, int iX, int iY, int iSpacing,
                            const Yx2DVector *iScale) {
    ZMSprite *image = iRender ? Sprite(iRender->GetContext()) : nullptr;
    if (!image)
        return;
    const Yx2DVector scale = ScaleOf(iScale);
    image->UseSourceRect(TRUE);
    image->Show(ZMSHOW);
    int x = iX;
    for (const char *c = iText ? iText : ""; *c; ++c) {
        const int width = DrawChar(iRender, static_cast<unsigned char>(*c), x, iY, iScale);
        // A code without a glyph has width 0 but still advances by the spacing, as in
        // GetTextWidth.
        x += Scaled(scale.x, width) + Scaled(scale.x, iSpacing);
    }
    image->UseSourceRect(FALSE);
    image->Show(ZMHIDE);
    // DrawChar leaves the sprite's rectangle on the last glyph, so it is reset to full size at the
    // origin; the sprite ends up hidden whatever it was before.
    image->SetRect(YxRect(0.0f, 0.0f, float(image->GetWidth()), float(image->GetHeight())));
}
