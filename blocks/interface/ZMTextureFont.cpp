/*
 * Builds a font's character table from a texture and sets the render states for drawing with it.
 * Create stores the grid and the texture's ID, then has the table built: every code first gets a
 * plain cell, and unless the font is fixed-width the cells are refined from system font metrics
 * or, failing that, from the inked pixels. The ready state ends this work and keeps later calls
 * from repeating it. Sizes in the table are fractions of the texture, so the layout code scales
 * them by m_TextureSize.
 */
#include "blocks/interface/ZMTextureFont.h"

#include "blocks/interface/ZMFontManager.h"
#include "engine/core/ZMBitmapData.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMUtilities.h"
#include "platform/fonts/fonts.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "rasterizers/common/ZMRasterizerTypes.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMTexture.h"

#include <algorithm>
#include <cstring>

// The font owns its copy of the name, freed in the destructor; the manager and the context are
// only pointed to and must outlive their use here.
ZMTextureFont::ZMTextureFont(ZMFontManager *iManager, ZMContext *iContext, const char *iName)
    : m_Name(ZMStrdup(iName)), m_Manager(iManager), m_Context(iContext) {}

ZMTextureFont::~ZMTextureFont() {
    ZMDeleteString(m_Name);
}

ZMTexture *ZMTextureFont::GetTexture() const {
    // The font keeps an ID and no pointer, so the texture is looked up on each call and callers
    // must be ready for null.
    ZMObject *texture = ZMGetObject(m_Context, m_Texture);
    return ZMIsChildClassOf(texture, ZMCID_TEXTURE) ? static_cast<ZMTexture *>(texture) : nullptr;
}

void ZMTextureFont::Create(ZMTexture *iTexture, YxRect *ioFontRect, const Yx2DVector *iGrid, BOOL iFixedWidth,
                           int iFirstCharacter, float iSpaceWidth) {
    if (!iTexture)
        return;
    m_Grid = iGrid ? *iGrid : Yx2DVector(1, 1);
    // Assigned, not added to, so the ready bit is cleared and BuildCharacterTable below runs again
    // for a font created a second time.
    m_State = iFixedWidth ? ZM_FONTSTATE_FIXED : 0;
    m_FirstCharacter = iFirstCharacter;
    m_Texture = iTexture->GetID();
    const float width = float(iTexture->GetBitmapData().GetWidth());
    const float height = float(iTexture->GetBitmapData().GetHeight());
    m_TextureSize = Yx2DVector(width, height);
    YxRect whole(0, 0, width, height);
    // A reference, so that replacing an empty rectangle also reaches the caller's own.
    YxRect &rect = ioFontRect ? *ioFontRect : whole;
    if (rect.GetWidth() == 0 || rect.GetHeight() == 0)
        rect = whole;
    m_FontRect = rect;
    m_SpaceWidth = iSpaceWidth;
    BuildCharacterTable();
}

template <class F> void ZMTextureFont::ForEachCell(F iVisit) {
    const int columns = int(m_Grid.x);
    const int rows = int(m_Grid.y);
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < columns; ++k) {
            // Codes run row by row: with first character 32 and 16 columns, row 2 and column 1
            // give 65. They only grow, so the first code past the table can end the walk, while
            // negative ones are just skipped.
            const int code = m_FirstCharacter + r * columns + k;
            if (code < 0)
                continue;
            if (code >= kFontCharacterCount)
                return;
            iVisit(code, r, k);
        }
}

void ZMTextureFont::BuildCharacterTable() {
    if (m_State & ZM_FONTSTATE_READY)
        return;
    ZMTexture *texture = GetTexture();
    if (!texture)
        return;
    const float width = float(texture->GetBitmapData().GetWidth());
    const float height = float(texture->GetBitmapData().GetHeight());
    // The sizes are divisors below. Returning here leaves the font not ready, so a later call can
    // try again.
    if (width <= 0 || height <= 0 || m_Grid.x < 1 || m_Grid.y < 1)
        return;
    m_TextureSize = Yx2DVector(width, height);
    // Cell size as a fraction of the texture: a rectangle 256 wide in a 512 texture with 16
    // columns gives 256 / (512 * 16) = 0.03125, or 16 pixels.
    const float cw = m_FontRect.GetWidth() / (width * m_Grid.x);
    const float ch = m_FontRect.GetHeight() / (height * m_Grid.y);
    const float us = m_FontRect.left / width;
    const float vs = m_FontRect.top / height;
    // Codes outside the grid get the first cell, so each entry holds usable values before the
    // grid's own are written.
    std::fill(std::begin(m_Table), std::end(m_Table), ZMCharacterEntry{us, vs, cw, 0, 0, ch});
    ForEachCell([&](int code, int r, int k) { m_Table[code] = {us + k * cw, vs + r * ch, cw, 0, 0, ch}; });
    if (!(m_State & ZM_FONTSTATE_FIXED)) {
        m_State |= ZM_FONTSTATE_MEASURED;
        // Pixels are read only when the manager keeps no system font for this texture.
        if (!MeasureSystemFont(texture))
            MeasurePixels(texture, cw, ch);
    }
    // The layout takes its line height from entry 0, whatever character the grid starts with.
    m_Table[0].height = ch;
    m_State |= ZM_FONTSTATE_READY;
}

namespace {

// Whether a pixel holds ink: any alpha, or, for a colour-keyed image, any
// colour but the key.
struct InkTest {
    BOOL keyed;
    ZMDWORD key;
    bool operator()(ZMDWORD iPixel) const {
        // The top byte is left out of the comparison with the key, so 0xFF00FF00 and 0x0000FF00
        // count as the same colour.
        return keyed ? (iPixel & 0x00FFFFFF) != (key & 0x00FFFFFF) : (iPixel >> 24) != 0;
    }
};

} // namespace

// Each cell's glyph is narrowed to its inked columns; an empty cell gets the
// space width.
void ZMTextureFont::MeasurePixels(ZMTexture *iTexture, float iCellWidth, float iCellHeight) {
    ZMBitmapData &bitmap = iTexture->GetBitmapData();
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    // Without pixels the entries keep their full cells, and there is no lock to release.
    const auto *pixels = reinterpret_cast<const ZMDWORD *>(bitmap.LockSurfacePtr());
    if (!pixels)
        return;
    const InkTest ink{bitmap.IsTransparent(), bitmap.GetTransparentColor()};
    const float cw = iCellWidth;
    const int cwp = int(width * cw);
    const int chp = int(height * iCellHeight);
    // Parts of a cell that lie outside the bitmap count as empty, which keeps the reads within it.
    auto inkedColumn = [&](int x, int top) {
        if (x < 0 || x >= width)
            return false;
        for (int y = std::max(top, 0); y < std::min(top + chp, height); ++y)
            if (ink(pixels[y * width + x]))
                return true;
        return false;
    };
    ForEachCell([&](int code, int r, int k) {
        const int left = int(m_FontRect.left) + k * cwp;
        const int top = int(m_FontRect.top) + r * chp;
        int j = 0;
        while (j < cwp && !inkedColumn(left + j, top))
            ++j;
        ZMCharacterEntry &entry = m_Table[code];
        // No ink in any column. The entry takes its share of the cell's width, 0.3 of it by
        // default.
        if (j == cwp) {
            entry.width = cw * m_SpaceWidth;
            return;
        }
        int m = 0;
        // Needs no bound: the scan from the left has already found an inked column, so this one
        // stops there at the latest.
        while (!inkedColumn(left + cwp - 1 - m, top))
            ++m;
        // In a 512 texture, a 16 pixel cell with 3 empty columns on the left and 4 on the right
        // moves u by 3/512 and leaves a width of 9/512. The room before and after stays 0, so only
        // the character spacing separates such glyphs.
        entry.u += j / float(width);
        entry.width = std::max(0.0f, cw - j / float(width) - m / float(width));
    });
    bitmap.ReleaseSurfacePtr();
}

// Outline fonts place the ink after its space before and leave the space
// after it; other fonts give plain advances. Failed reads keep the cells.
bool ZMTextureFont::MeasureSystemFont(ZMTexture *iTexture) {
    // False sends the caller on to MeasurePixels. Once a font is selected the result is true even
    // if its widths cannot be read, and the pixels are then not measured.
    if (!m_Manager || !m_Manager->SelectSystemFont(iTexture->GetName()))
        return false;
    const float width = float(iTexture->GetBitmapData().GetWidth());
    if (m_Manager->IsTrueTypeFont()) {
        fonts::CharWidths abc[kFontCharacterCount];
        if (m_Manager->GetCharABCWidths(0, kFontCharacterCount - 1, abc))
            for (int code = 0; code < kFontCharacterCount; ++code) {
                ZMCharacterEntry &entry = m_Table[code];
                // The glyph's rectangle starts at the ink, and the space skipped goes into before,
                // so the pen still moves by all three parts: 1, 7 and 1 pixels advance by 9.
                entry.u += abc[code].a / width;
                entry.width = float(uint32_t(abc[code].b)) / width;
                entry.before = abc[code].a / width;
                entry.after = abc[code].c / width;
            }
    } else {
        int advances[kFontCharacterCount];
        if (m_Manager->GetCharWidths(0, kFontCharacterCount - 1, advances))
            for (int code = 0; code < kFontCharacterCount; ++code)
                m_Table[code].width = advances[code] / width;
    }
    // Undoes the selection above, after failed reads too.
    m_Manager->SelectSystemFont(nullptr);
    return true;
}

void ZMTextureFont::SetRenderStates(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iTextFlags) {
    iContext->SetState(YXRENDERSTATE_FILLMODE, YXFILL_SOLID);
    iContext->SetState(YXRENDERSTATE_SPECULARENABLE, FALSE);
    // A lit font takes its culling and blending from the lighting material. The font's texture and
    // the states after it are set later, so they override whatever the material chose.
    if (m_Properties & ZM_FONT_LIGHTING) {
        ZMObject *material = ZMGetObject(m_Context, m_LightingMaterial);
        if (ZMIsChildClassOf(material, ZMCID_MATERIAL))
            static_cast<ZMMaterial *>(material)->SetAsCurrent(iContext, TRUE, 0);
    } else {
        iContext->SetState(YXRENDERSTATE_CULLMODE, YXCULL_NONE);
        iContext->SetState(YXRENDERSTATE_WRAP0, 0);
        iContext->SetState(YXRENDERSTATE_SRCBLEND, YXBLEND_SRCALPHA);
        iContext->SetState(YXRENDERSTATE_DESTBLEND, YXBLEND_INVSRCALPHA);
    }
    ZMTexture *texture = GetTexture();
    // Without a texture the remaining states stay as they were.
    if (!texture)
        return;
    iContext->SetTexture(texture, FALSE, 0);
    iContext->SetState(YXRENDERSTATE_ALPHABLENDENABLE, TRUE);
    iContext->SetState(YXRENDERSTATE_ZWRITEENABLE, FALSE);
    iContext->SetState(YXRENDERSTATE_ZENABLE, (iTextFlags & ZM_TEXT_3D) ? TRUE : FALSE);
    // A gradient needs colours blended between vertices; flat shading would give each triangle a
    // single colour.
    iContext->SetState(YXRENDERSTATE_SHADEMODE,
                       (m_Properties & ZM_FONT_GRADIENT) ? YXSHADE_GOURAUD : YXSHADE_FLAT);
    // Clamping keeps filtering at the texture's border from picking up texels of the opposite
    // edge.
    iContext->SetTextureStageState(YXTSS_ADDRESS, YXTEXTURE_ADDRESSCLAMP, 0);
    iContext->SetTextureStageState(YXTSS_BLENDMODE, YXTEXTUREBLEND_MODULATEALPHA, 0);
    iContext->SetTextureStageState(YXTSS_COMBINEPRESET, 0, 1);
    if (ZMRasterizerContext *rasterizer = iContext->GetRasterizerContext())
        rasterizer->SetTransformMatrix(YXTRANSFORM_TEXTURE0, YxMatrix::Identity());
    DWORD minification = YXTEXTUREFILTER_NEAREST;
    DWORD magnification = YXTEXTUREFILTER_NEAREST;
    if (!(m_Properties & ZM_FONT_DISABLE_FILTER)) {
        // Mipmap filtering is chosen for more than one level or for a count of -1; any other count
        // gets plain linear filtering.
        const int levels = texture->GetMipmapCount();
        magnification = YXTEXTUREFILTER_LINEAR;
        minification =
            (levels > 1 || levels == -1) ? YXTEXTUREFILTER_LINEARMIPLINEAR : YXTEXTUREFILTER_LINEAR;
    }
    iContext->SetTextureStageState(YXTSS_MINFILTER, minification, 0);
    iContext->SetTextureStageState(YXTSS_MAGFILTER, magnification, 0);
}
