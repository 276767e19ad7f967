// A text laid out in a rectangle: lines broken at line feeds and, with word
// wrap or justification, at spaces; measured, aligned, the entity fitted to
// it when asked, and each line drawn from its pen.

#include "blocks/interface/ZMFontManager.h"
#include "blocks/interface/ZMTextureFont.h"

#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMUtilities.h"
#include "rasterizers/common/ZMRasterizerTypes.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZM2dEntity.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMSprite3D.h"

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <cstring>

namespace {

// Texture pixels per unit of a 3D entity's plane.
constexpr float kTexelsPerUnit = 32.0f;

// How far the pen moves for one character, as a fraction of the texture's width; callers multiply
// by W to get layout units.
float Advance(const ZMCharacterEntry &iEntry) {
    return iEntry.before + iEntry.width + iEntry.after;
}

// Nearest whole number for values from zero up: 2.4 gives 2 and 2.5 gives 3.
float Round(float iValue) {
    return float(int(iValue + 0.5f));
}

// Casts only after the class test, so an ID that names another kind of object gives null.
template <class T> T *ObjectOf(ZMContext *iContext, ZM_ID iID, ZM_CLASSID iClass) {
    ZMObject *object = ZMGetObject(iContext, iID);
    return ZMIsChildClassOf(object, iClass) ? static_cast<T *>(object) : nullptr;
}

} // namespace

// Sets the size that turns the table's fractions into layout units, so it has to run before W and
// H are taken from m_TextureSize. With the proportional flag the context's size replaces the
// texture's, and the text grows with the screen.
void ZMTextureFont::UpdateLayoutSize(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags) {
    if (iFlags & ZM_TEXT_SCREEN_PROPORTIONAL)
        m_TextureSize = Yx2DVector(float(iContext->GetWidth()), float(iContext->GetHeight()));
    else if (ZMTexture *texture = GetTexture())
        m_TextureSize = Yx2DVector(float(texture->GetBitmapData().GetWidth()),
                                   float(texture->GetBitmapData().GetHeight()));
    // A texture 256 texels wide counts as 8 units here.
    if (iFlags & ZM_TEXT_3D)
        m_TextureSize = Yx2DVector(m_TextureSize.x / kTexelsPerUnit, m_TextureSize.y / kTexelsPerUnit);
}

// The newer text blocks count the spacing in tenths of a space.
float ZMTextureFont::SpacingOf(float iW) const {
    // A space 8 pixels wide and a spacing of 5 give 8 * 5 * 0.1 = 4 pixels. In the other case the
    // spacing is already in layout units and iW plays no part.
    if (m_Manager && m_Manager->m_TextVersion)
        return Advance(m_Table[' ']) * m_CharacterSpacing * iW * 0.1f;
    return m_CharacterSpacing;
}

// Every line starts between words, whatever ended the line before it.
void ZMTextureFont::BreakLines(const char *iText, float iW, float iSpacing, float iSpaceAdvance,
                               float iAvailable, ZMDWORD iFlags) {
    // The lines live in the manager and each call replaces them, so measuring and drawing must be
    // done before another text is broken into lines.
    XArray<ZMTextLine> &lines = m_Manager->m_LayoutLines;
    lines.Clear();
    const BOOL wrap = (iFlags & (ZM_TEXT_WORDWRAP | ZM_TEXT_JUSTIFIED)) != 0;
    const char *p = iText;
    BOOL newParagraph = TRUE;
    for (;;) {
        // A paragraph's first line starts with the indentation already in its width, so wrapping
        // leaves room for it.
        ZMTextLine line{p, 0, 0, newParagraph ? iW * m_Table[0].width * m_ParagraphIndentation.x : 0};
        BOOL inWord = FALSE;
        // The break values describe the line as cut at its latest gap: width and count without
        // that gap's last space, and the place where the next line starts.
        float breakWidth = 0;
        int breakCount = 0;
        const char *breakAt = p;
        const char *wordStart = p;
        while (*p && *p != '\n') {
            const unsigned char c = static_cast<unsigned char>(*p);
            const float advance = c == ' ' ? iSpaceAdvance : Advance(m_Table[c]) * iW + iSpacing;
            if (c == ' ') {
                inWord = FALSE;
                breakWidth = line.width;
                breakCount = line.count;
                breakAt = p + 1;
                ++line.spaces;
            } else if (!inWord) {
                inWord = TRUE;
                // The space before the word is already counted, so it is taken off again. For a
                // word that opens the line this leaves a count of -1, which the breakCount test
                // below turns down.
                breakWidth = line.width - iSpaceAdvance;
                breakCount = line.count - 1;
                breakAt = p;
                wordStart = p;
            }
            line.width += advance;
            if (wrap && line.width > iAvailable) {
                // Take "aa bb" with every advance 10 and 35 available. The second word records
                // width 20, count 2 and its own start; its first letter brings the width to 40, so
                // the line is cut back to "aa", loses its counted space, and the next line starts
                // at "bb".
                if (breakCount > 0) {
                    line.count = breakCount;
                    line.width = breakWidth;
                    --line.spaces;
                    p = breakAt;
                } else if (c != ' ') {
                    // With no gap to break at, the word is cut before this character, which opens
                    // the next line. If it is also the word's first character it is stepped over,
                    // since the loop would otherwise meet the same position again without end.
                    line.width -= advance;
                    if (p == wordStart)
                        ++p;
                } else {
                    line.width -= advance;
                    --line.spaces;
                    // A space too wide for an empty line would start every
                    // following line again.
                    if (line.count == 0)
                        ++p;
                }
                break;
            }
            ++line.count;
            ++p;
        }
        // A negative count marks a paragraph's first line, so readers must take the absolute
        // value. An empty line has count 0 and therefore carries no mark.
        if (newParagraph) {
            line.count = -line.count;
            newParagraph = FALSE;
        }
        // The line feed belongs to no line. A text that ends in one gets no empty line after it,
        // while an empty text still gives one line of count 0.
        if (*p == '\n') {
            newParagraph = TRUE;
            ++p;
        }
        lines.PushBack(line);
        if (!*p)
            return;
    }
}

int ZMTextureFont::MeasureLines(float &oWidest, float &oHeight) {
    const float H = m_TextureSize.y * m_Scale.y;
    // Entry 0's height serves as the line height of the whole font. RenderText steps its pen by
    // the same formula, so the two must change together.
    const float lineAdvance = H * m_Table[0].height + m_LineSpacing;
    oWidest = 0;
    oHeight = 0;
    const XArray<ZMTextLine> &lines = m_Manager->m_LayoutLines;
    for (int i = 0; i < lines.Size(); ++i) {
        oWidest = std::max(oWidest, lines[i].width);
        oHeight += lineAdvance;
        // The extra gap comes before each marked paragraph but the first. It has to equal the one
        // added while drawing, or centred and bottom-aligned text would miss its place.
        if (i > 0 && lines[i].count < 0)
            oHeight += H * m_ParagraphIndentation.y * m_Table[0].height;
    }
    m_LineCount = lines.Size();
    return m_LineCount;
}

// Fits the entity to the measured text and hands the adjusted rectangle back in ioOuter, which
// RenderText then uses for the background and the compiled text.
void ZMTextureFont::FitEntity(ZMObject *iEntity, YxRect &ioOuter, float iTop, float iWidest, float iHeight,
                              ZMDWORD iFlags) {
    const BOOL horizontal = (iFlags & ZM_TEXT_RESIZE_HORIZONTALLY) != 0;
    const BOOL vertical = (iFlags & ZM_TEXT_RESIZE_VERTICALLY) != 0;
    if (!horizontal && !vertical)
        return;
    // Justified text fills the width it was given, so left and right stay and only the height
    // follows the text, whichever resize flag is set.
    const BOOL justified = (iFlags & ZM_TEXT_JUSTIFIED) != 0;
    ioOuter.top = iTop;
    if (!justified) {
        if (horizontal)
            ioOuter.right = ioOuter.left + iWidest;
        if (vertical)
            ioOuter.bottom = iTop + iHeight;
    } else {
        ioOuter.bottom = iTop + iHeight;
    }
    // Tested first, so that a sprite gets a size and not a scale even if its class also counts as
    // a 3D entity.
    if (ZMIsChildClassOf(iEntity, ZMCID_SPRITE3D)) {
        static_cast<ZMSprite3D *>(iEntity)->SetSize(Yx2DVector(iWidest, iHeight));
    } else if (ZMIsChildClassOf(iEntity, ZMCID_3DENTITY)) {
        auto *entity = static_cast<ZM3dEntity *>(iEntity);
        YxVector scale;
        // Read first so that an axis that is not being fitted keeps its scale. The others get half
        // their extent, 6 units giving a scale of 3, and the epsilon keeps an empty text from
        // scaling to exactly zero.
        entity->GetScale(&scale, FALSE);
        if (horizontal)
            scale.x = (ioOuter.right - ioOuter.left) * 0.5f + FLT_EPSILON;
        if (vertical || justified)
            scale.y = (ioOuter.bottom - iTop) * 0.5f + FLT_EPSILON;
        entity->SetScale(&scale, TRUE, FALSE);
    } else if (ZMIsChildClassOf(iEntity, ZMCID_2DENTITY)) {
        auto *entity = static_cast<ZM2dEntity *>(iEntity);
        Yx2DVector size;
        entity->GetSize(size);
        if (horizontal)
            size.x = ioOuter.right - ioOuter.left;
        if (vertical || justified)
            size.y = ioOuter.bottom - iTop;
        entity->SetSize(size);
    }
}

void ZMTextureFont::RenderText(ZM2_3D::ZMRenderContext *iContext, ZMObject *iEntity, const char *iText,
                               int iAlignment, const YxRect &iRect, ZM_ID iBackground, ZMDWORD iFlags,
                               BOOL iDraw) {
    if (!iContext || !iText || !m_Manager)
        return;
    const ZM_ID entity = iEntity ? iEntity->GetID() : 0;
    const BOOL lit = (m_Properties & ZM_FONT_LIGHTING) != 0;
    const BOOL is3D = (iFlags & ZM_TEXT_3D) != 0;
    auto *background = ObjectOf<ZMMaterial>(m_Context, iBackground, ZMCID_MATERIAL);
    ZMCompiledText *compiled = nullptr;
    if (iFlags & ZM_TEXT_COMPILED) {
        // Only a drawing call replays a kept text. The replay returns before any layout, so a
        // changed iText does not show while the kept one exists, and m_TextExtents and m_LineCount
        // keep their earlier values.
        ZMCompiledText *kept = iDraw ? m_Manager->GetCompiledText(entity) : nullptr;
        if (kept) {
            if (iFlags & ZM_TEXT_BACKGROUND)
                ZMDrawTextBackground(iContext, background, kept->m_Rect, lit, is3D);
            SetRenderStates(iContext, iFlags);
            kept->Draw(iContext);
            return;
        }
        compiled = m_Manager->CreateCompiledText(entity);
    } else {
        // Dropped so that a later compiled call lays the text out afresh and does not replay an
        // old one.
        m_Manager->DeleteCompiledText(entity);
    }

    YxRect outer = iRect;
    // The margins bound the text and its clipping; the background covers the outer rectangle.
    const YxRect inner(outer.left + m_Margins.left, outer.top + m_Margins.top, outer.right - m_Margins.right,
                       outer.bottom - m_Margins.bottom);
    UpdateLayoutSize(iContext, iFlags);
    const float W = m_TextureSize.x * m_Scale.x;
    const float H = m_TextureSize.y * m_Scale.y;
    const BOOL justified = (iFlags & ZM_TEXT_JUSTIFIED) != 0;
    float s = SpacingOf(W);
    // Flat text that is not justified gets whole pixels of spacing. This must come before the
    // space advance, which includes it.
    if (!is3D && !justified)
        s = Round(s);
    const float a = Advance(m_Table[' ']) * W + s;
    const float available = inner.right - inner.left;
    BreakLines(iText, W, s, a, available, iFlags);

    float widest = 0, total = 0;
    MeasureLines(widest, total);
    // Bits 4 and 8 choose top and bottom, bits 1 and 2 left and right; with neither of a pair the
    // text is centred. An inner rectangle from 0 to 100 and a total of 30 give 50 - 15 = 35.
    float y0 = (iAlignment & 4)   ? inner.top
               : (iAlignment & 8) ? inner.bottom - total
                                  : (inner.top + inner.bottom) / 2 - total / 2;
    const float x0 = (iAlignment & 1)   ? inner.left
                     : (iAlignment & 2) ? inner.right - widest
                                        : (inner.left + inner.right) / 2 - widest / 2;
    // Set in measuring calls too, and before m_Offset is added, so the extents do not include the
    // offset.
    m_TextExtents = YxRect(x0, y0, x0 + widest, y0 + total);
    FitEntity(iEntity, outer, y0, widest, total, iFlags);
    // Vertically centred text ignores the offset.
    if (iAlignment & 12)
        y0 += m_Offset.y;

    // SetRenderStates changes the depth test, so the old value is kept here and put back after the
    // last line.
    const DWORD depthTest = iContext->GetState(YXRENDERSTATE_ZENABLE);
    if (iDraw) {
        if (compiled)
            compiled->m_Rect = outer;
        if (iFlags & ZM_TEXT_BACKGROUND)
            ZMDrawTextBackground(iContext, background, outer, lit, is3D);
        SetRenderStates(iContext, iFlags);
    }
    const float lineAdvance = H * m_Table[0].height + m_LineSpacing;
    const XArray<ZMTextLine> &lines = m_Manager->m_LayoutLines;
    float y = y0;
    for (int i = 0; i < lines.Size(); ++i) {
        const ZMTextLine line = lines[i];
        const int count = std::abs(line.count);
        // Reset for each line, because justification below changes one of these for a single line.
        m_CurrentSpacing = s;
        m_SpaceAdvance = a;
        m_CurrentLineWidth = line.width;
        float x;
        if (justified) {
            x = inner.left;
            // The slack is shared among the spaces: 100 available, a width of 80 and 4 spaces
            // widen each space by 5. A line without spaces spreads it over the gaps between
            // characters, and a single character stays as it is. A paragraph's last line is
            // stretched as well.
            if (line.spaces > 0)
                m_SpaceAdvance = a + (available - line.width) / float(line.spaces);
            else if (count > 1)
                m_CurrentSpacing = s + (available - line.width) / float(count - 1);
        } else if (iAlignment & 1) {
            x = m_Offset.x + inner.left;
        } else if (iAlignment & 2) {
            x = m_Offset.x + inner.right - line.width;
        } else {
            x = (inner.left + inner.right) / 2 - line.width / 2;
        }
        if (line.count < 0) {
            // Only left alignment moves the pen by the indentation; a right-aligned line already
            // has it in its width.
            if (iAlignment & 1)
                x += W * m_Table[0].width * m_ParagraphIndentation.x;
            if (i > 0)
                y += H * m_ParagraphIndentation.y * m_Table[0].height;
        }
        if (iDraw) {
            if (m_Properties & ZM_FONT_SHADOW)
                DrawShadowedGlyphs(iContext, line.start, count, x, y, 0, &inner, iFlags, compiled);
            else
                DrawGlyphs(iContext, line.start, count, x, y, 0, &inner, iFlags, compiled);
        }
        y += lineAdvance;
    }
    iContext->SetState(YXRENDERSTATE_ZENABLE, depthTest);
}

// Draws the whole string as one run without BreakLines, so the manager's layout lines stay
// untouched and neither alignment nor wrapping applies.
void ZMTextureFont::RenderScreenText(ZM2_3D::ZMRenderContext *iContext, const char *iText,
                                     const YxRect *iRect, ZMDWORD iFlags) {
    if (!iContext || !iText || !iRect)
        return;
    const YxRect inner(iRect->left + m_Margins.left, iRect->top + m_Margins.top,
                       iRect->right - m_Margins.right, iRect->bottom - m_Margins.bottom);
    // The screen-proportional and 3D flags do not change the units here. Without a texture the
    // size from the last layout stays in use.
    if (ZMTexture *texture = GetTexture())
        m_TextureSize = Yx2DVector(float(texture->GetBitmapData().GetWidth()),
                                   float(texture->GetBitmapData().GetHeight()));
    const float W = m_TextureSize.x * m_Scale.x;
    const float s = SpacingOf(W);
    SetRenderStates(iContext, iFlags);
    m_CurrentSpacing = s;
    m_SpaceAdvance = W * Advance(m_Table[' ']) + s;
    DrawGlyphs(iContext, iText, int(std::strlen(iText)), inner.left + m_Offset.x, inner.top, 0, &inner,
               iFlags, nullptr);
}
