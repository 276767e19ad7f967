// The glyph quads of one line: clipped, slanted, coloured or lit, with the
// caret and the shadow pass, and the background quad behind a text.

#include "blocks/interface/ZMCompiledText.h"
#include "blocks/interface/ZMFontManager.h"
#include "blocks/interface/ZMTextureFont.h"

#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMUtilities.h"
#include "foundation/containers/YxStrided.h"
#include "foundation/math/YxColor.h"
#include "rasterizers/common/YxVertexFormat.h"
#include "rasterizers/common/ZMRasterizerTypes.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMTexture.h"

#include <algorithm>
#include <vector>

namespace {

// Turns one line of text into textured quads, one for each visible character, and draws them as
// indexed triangles. DrawShadowedGlyphs runs DrawGlyphs with the shadow's settings swapped into
// the members and then again with the font's own. DrawGlyphs moves a pen position along the line,
// clips and colours the quads, and notes carets that DrawCaret paints after each draw. The small
// writers fill whichever vertex arrays the chosen format offers, so the same loops serve lit,
// coloured and screen vertices. ZMDrawTextBackground stands apart and needs no font.
constexpr DWORD kLit3DFormat = 0x207;
constexpr DWORD kUnlit3DFormat = 0x215;
constexpr DWORD kScreenFormat = 0x234;
// The caret's colour when m_CaretMaterial does not lead to a material.
constexpr ZMDWORD kBareCaretColor = 0x80FFFFFF;
// Added to the z of the glyphs; carets and backgrounds are written at z 0.
constexpr float kGlyphDepth = 0.01f;

// Screen formats carry x, y, z and 1/w; the others a point to transform.
void WritePosition(YxPrimitiveData *ioData, int i, float iX, float iY, float iZ) {
    if (ioData->Flags & YXVD_POSITIONS)
        YxStridedWrite(ioData->Positions.Ptr, ioData->Positions.Stride, i, YxVector(iX, iY, iZ));
    else
        YxStridedWrite(ioData->Positions.Ptr, ioData->Positions.Stride, i, YxVector4(iX, iY, iZ, 1.0f));
}

void WriteUV(YxPrimitiveData *ioData, int i, float iU, float iV) {
    YxStridedWrite(ioData->TexCoords[0].Ptr, ioData->TexCoords[0].Stride, i, Yx2DVector(iU, iV));
}

// Lit vertices face the viewer; the others take the colours.
void WriteShading(YxPrimitiveData *ioData, int i, ZMDWORD iColor) {
    // Which arrays exist depends on the vertex format, so each is tested before it is written.
    if (ioData->Normals.Ptr && (ioData->Flags & YXVD_NORMALS))
        YxStridedWrite(ioData->Normals.Ptr, ioData->Normals.Stride, i, YxVector(0, 0, 1));
    if (ioData->Colors.Ptr)
        YxStridedWrite(ioData->Colors.Ptr, ioData->Colors.Stride, i, iColor);
    if (ioData->SpecularColors.Ptr)
        YxStridedWrite(ioData->SpecularColors.Ptr, ioData->SpecularColors.Stride, i, ZMDWORD(0));
}

// The unit square's corners, in the quads' corner order.
void WriteUnitUVs(YxPrimitiveData *ioData) {
    const float u[4] = {0, 1, 1, 0};
    const float v[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i)
        WriteUV(ioData, i, u[i], v[i]);
}

// Each channel from a towards b by the fraction.
ZMDWORD Blend(ZMDWORD iA, ZMDWORD iB, float iFraction) {
    ZMDWORD result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float a = float((iA >> shift) & 0xFF);
        const float b = float((iB >> shift) & 0xFF);
        // Adding 0.5 rounds: from 0 to 255 by 0.5 gives 128. The clamp keeps a fraction outside 0
        // to 1 from spilling into the neighbouring channel.
        const int channel = std::clamp(int(a + (b - a) * iFraction + 0.5f), 0, 255);
        result |= ZMDWORD(channel) << shift;
    }
    return result;
}

float Round(float iValue) {
    return float(int(iValue + 0.5f));
}

// A caret noted while the glyph vertices are being filled. Its height is that of the visible line;
// DrawCaret reduces it by m_CaretSize.
struct Caret {
    float x, top, width, height;
};

} // namespace

void ZMDrawTextBackground(ZM2_3D::ZMRenderContext *iContext, ZMMaterial *iMaterial, const YxRect &iRect,
                          BOOL iLit, BOOL i3D) {
    if (!iMaterial)
        return;
    const DWORD format = i3D ? (iLit ? 0x207 : 0x215) : (iLit ? 0x206 : 0x214);
    YxPrimitiveData *data = iContext->GetDrawPrimitiveStructure(format, 4);
    WORD *indices = iContext->GetDrawPrimitiveIndices(4);
    // Both buffers are checked before the material and render state are touched, so a failure
    // changes neither.
    if (!data || !indices)
        return;
    iMaterial->SetAsCurrent(iContext);
    // With depth writes off, the quad leaves no depth values that text drawn over it could fail
    // against. The state is not switched back here.
    iContext->SetState(YXRENDERSTATE_ZWRITEENABLE, FALSE);
    const ZMDWORD color = iMaterial->GetDiffuse().GetRGBA();
    const float x[4] = {iRect.left, iRect.right, iRect.right, iRect.left};
    const float y[4] = {iRect.top, iRect.top, iRect.bottom, iRect.bottom};
    for (int i = 0; i < 4; ++i) {
        WritePosition(data, i, x[i], y[i], 0);
        WriteShading(data, i, color);
        indices[i] = WORD(i);
    }
    WriteUnitUVs(data);
    iContext->DrawPrimitive(YXPRIMITIVE_TRIANGLEFAN, indices, 4, data);
}

void ZMTextureFont::DrawCaret(ZM2_3D::ZMRenderContext *iContext, float iX, float iTop, float iWidth,
                              float iHeight, DWORD iFormat) {
    ZMObject *object = ZMGetObject(m_Context, m_CaretMaterial);
    // The class is checked before the cast, since the stored ID may lead to no object or to one of
    // another class.
    auto *material = ZMIsChildClassOf(object, ZMCID_MATERIAL) ? static_cast<ZMMaterial *>(object) : nullptr;
    YxPrimitiveData *data = iContext->GetDrawPrimitiveStructure(iFormat, 4);
    if (!data)
        return;
    if (material)
        material->SetAsCurrent(iContext);
    const ZMDWORD color = material ? material->GetDiffuse().GetRGBA() : kBareCaretColor;
    const float bottom = iTop + iHeight;
    // m_CaretSize is the share of the height covered, measured from the bottom: a height of 20 and
    // a size of 0.25 put the top 15 below iTop.
    const float top = iTop + iHeight * (1 - m_CaretSize);
    const float x[4] = {iX, iX, iX + iWidth, iX + iWidth};
    const float y[4] = {bottom, top, top, bottom};
    for (int i = 0; i < 4; ++i) {
        WritePosition(data, i, x[i], y[i], 0);
        WriteShading(data, i, color);
    }
    WriteUnitUVs(data);
    // No indices are needed, as the fan takes the four corners in the order written.
    iContext->DrawPrimitive(YXPRIMITIVE_TRIANGLEFAN, nullptr, 4, data);
}

void ZMTextureFont::DrawShadowedGlyphs(ZM2_3D::ZMRenderContext *iContext, const char *iText, int iCount,
                                       float iX, float iY, float iZ, const YxRect *iClip, ZMDWORD iFlags,
                                       ZMCompiledText *iCompiled) {
    // A shadow colour with alpha 0 would be invisible, so the extra pass is left out.
    if ((m_ShadowColor >> 24) != 0) {
        // DrawGlyphs takes colour, scale and properties from the members, so they are saved,
        // replaced for the one call and put back afterwards.
        const ZMDWORD color = m_StartColor;
        const Yx2DVector scale = m_Scale;
        const ZMDWORD properties = m_Properties;
        m_StartColor = m_ShadowColor;
        m_Scale = m_ShadowScale;
        // Without the gradient the shadow has one colour from top to bottom.
        m_Properties &= ~ZM_FONT_GRADIENT;
        DrawGlyphs(iContext, iText, iCount, iX + m_ShadowOffset.x, iY + m_ShadowOffset.y, iZ, iClip, iFlags,
                   iCompiled);
        m_StartColor = color;
        m_Scale = scale;
        m_Properties = properties;
    }
    // The font's own pass comes second, so that the glyphs lie over their shadow.
    DrawGlyphs(iContext, iText, iCount, iX, iY, iZ, iClip, iFlags, iCompiled);
}

// A line longer than one draw's 16-bit indices can number goes in several
// draws. The carets are drawn after the glyphs they belong to, so that
// their vertices never take the place of glyphs not yet drawn.
void ZMTextureFont::DrawGlyphs(ZM2_3D::ZMRenderContext *iContext, const char *iText, int iCount, float iX,
                               float iY, float iZ, const YxRect *iClip, ZMDWORD iFlags,
                               ZMCompiledText *iCompiled) {
    if (iCount <= 0 || !iText || !iContext || !iClip)
        return;
    // The compiled text is used just when the flag asks for it; otherwise the buffers come from
    // the context.
    if (!(iFlags & ZM_TEXT_COMPILED))
        iCompiled = nullptr;
    YxRect clip = *iClip;
    // Narrows the rectangle to what it shares with m_ClipRect; with nothing in common there is
    // nothing to draw. The glyphs are cut to the result later, if ZM_TEXT_CLIP_TO_DIMENSION is set
    // as well.
    if (iFlags & ZM_TEXT_VIEWPORT_SET) {
        clip = YxRect(std::max(clip.left, m_ClipRect.left), std::max(clip.top, m_ClipRect.top),
                      std::min(clip.right, m_ClipRect.right), std::min(clip.bottom, m_ClipRect.bottom));
        if (clip.left >= clip.right || clip.top >= clip.bottom)
            return;
    }
    const BOOL is3D = (iFlags & ZM_TEXT_3D) != 0;
    const BOOL lit = (m_Properties & ZM_FONT_LIGHTING) != 0;
    const DWORD format = is3D ? (lit ? kLit3DFormat : kUnlit3DFormat) : kScreenFormat;
    ZMTexture *texture = GetTexture();
    if (!texture)
        return;
    // A quarter of a texel, added to the left and top texture coordinates. For a width of 256, du
    // is about 0.001.
    const float du = 0.25f / float(texture->GetBitmapData().GetWidth());
    const float dv = 0.25f / float(texture->GetBitmapData().GetHeight());
    // Table entries are fractions of the texture, and W and H turn them into output units: with a
    // 256 wide texture at scale 1, a width of 0.05 becomes 12.8.
    const float W = m_TextureSize.x * m_Scale.x;
    const float H = m_TextureSize.y * m_Scale.y;
    const float italic = W * m_Italic;
    float x = iX, y = iY;
    if (!is3D) {
        x = Round(x);
        y = Round(y);
        // Justified spacing stays fractional, because rounding it would change the width of the
        // fitted line. Otherwise the member itself is rounded and stays so after the call.
        if (!(iFlags & ZM_TEXT_JUSTIFIED))
            m_CurrentSpacing = Round(m_CurrentSpacing);
    }
    // Entry 0 gives the height for the whole line, so all glyphs share the same top and bottom.
    const float g = H * m_Table[0].height;
    float top = y, bottom = y + g, topFraction = 0, bottomFraction = 1;
    const BOOL clipping = (iFlags & ZM_TEXT_CLIP_TO_DIMENSION) != 0;
    if (clipping) {
        // Drops a line that lies wholly outside. The test relies on m_CurrentLineWidth having been
        // set for this line beforehand.
        if (y > clip.bottom || bottom < clip.top || x > clip.right || x + m_CurrentLineWidth < clip.left)
            return;
        // The fractions say which part of the line height stays visible. With y = 100, a height of
        // 20 and a clip from 105 to 110, they are 0.25 and 0.5.
        if (y < clip.top) {
            top = clip.top;
            topFraction = g > 0 ? (clip.top - y) / g : 0;
        }
        if (bottom > clip.bottom) {
            bottom = clip.bottom;
            bottomFraction = g > 0 ? 1 - (y + g - clip.bottom) / g : 1;
        }
    }
    const BOOL gradient = (m_Properties & ZM_FONT_GRADIENT) != 0;
    // The clipped edges take the colours the full gradient has at those heights, so cutting a line
    // does not squeeze its gradient.
    const ZMDWORD topColor = gradient ? Blend(m_StartColor, m_EndColor, topFraction) : m_StartColor;
    const ZMDWORD bottomColor = gradient ? Blend(m_EndColor, m_StartColor, 1 - bottomFraction) : m_StartColor;
    const BOOL showCaret = (iFlags & ZM_TEXT_SHOW_CARET) != 0;
    BOOL caretPending = FALSE;
    BOOL stopped = FALSE;
    std::vector<Caret> carets;

    // The pen position and a pending caret are declared outside this loop, so they carry over from
    // one draw to the next.
    for (int first = 0; first < iCount && !stopped; first += kMaxGlyphsPerDraw) {
        const int chunk = std::min(kMaxGlyphsPerDraw, iCount - first);
        // Room is reserved as if each character of the chunk gave a quad; skipped ones leave the
        // end unused.
        YxPrimitiveData *data = iCompiled ? iCompiled->AllocateVertices(format, 4 * chunk)
                                          : iContext->GetDrawPrimitiveStructure(format, 4 * chunk);
        WORD *indices =
            iCompiled ? iCompiled->AllocateIndices(6 * chunk) : iContext->GetDrawPrimitiveIndices(6 * chunk);
        if (!data || !indices)
            return;
        int glyphs = 0;
        for (int i = first; i < first + chunk; ++i) {
            const unsigned char c = static_cast<unsigned char>(iText[i]);
            if (c == ' ') {
                // A space has no quad, so a caret waiting for it takes the width of the space.
                if (caretPending && showCaret) {
                    carets.push_back({x, top, m_SpaceAdvance, bottom - top});
                    caretPending = FALSE;
                }
                x += m_SpaceAdvance;
                continue;
            }
            // Code 8 marks the caret and takes no room itself. At the end of the line it gets the
            // width of a space at once; elsewhere it waits for the next space or drawn glyph.
            if (c == 8) {
                if (i == iCount - 1 && showCaret)
                    carets.push_back({x, top, m_SpaceAdvance, bottom - top});
                else
                    caretPending = TRUE;
                continue;
            }
            const ZMCharacterEntry &e = m_Table[c];
            // A height of 0 marks a character without a glyph: the pen stays where it is, and a
            // pending caret waits on.
            if (e.height == 0)
                continue;
            float left = x + W * e.before;
            float right = left + W * e.width;
            float leftU = e.u;
            float rightU = e.u + e.width;
            if (clipping) {
                // The pen is past the right edge, so the rest of the line is given up. The quads
                // gathered so far are still drawn below.
                if (left > clip.right) {
                    stopped = TRUE;
                    break;
                }
                if (right < clip.left) {
                    // The glyph is hidden, but its advance still counts for those after it.
                    x = right + W * e.after + m_CurrentSpacing;
                    continue;
                }
                if (left < clip.left) {
                    // The texture is cut by the same share as the quad: 8 units off with W = 256
                    // move the coordinate by 0.03125.
                    leftU += (clip.left - left) / W;
                    left = clip.left;
                }
                if (right > clip.right) {
                    rightU -= (right - clip.right) / W;
                    right = clip.right;
                }
            }
            const int b = 4 * glyphs;
            // Corners run top left, top right, bottom right, bottom left. Only the upper two are
            // shifted, which gives the slant, and this happens after the clipping.
            float xs[4] = {left + italic, right + italic, right, left};
            // On screen the corners go to whole pixels less a quarter, so 12.6 becomes 12.75.
            if (!is3D)
                for (float &v : xs)
                    v = float(int(v + 0.5f)) - 0.25f;
            const float ys[4] = {top, top, bottom, bottom};
            const float vTop = e.v + topFraction * e.height + dv;
            const float vBottom = e.v + bottomFraction * e.height;
            const float us[4] = {leftU + du, rightU, rightU, leftU + du};
            const float vs[4] = {vTop, vTop, vBottom, vBottom};
            for (int k = 0; k < 4; ++k) {
                WritePosition(data, b + k, xs[k], ys[k], iZ + kGlyphDepth);
                WriteUV(data, b + k, us[k], vs[k]);
                WriteShading(data, b + k, k < 2 ? topColor : bottomColor);
            }
            // Two triangles share the diagonal from corner 0 to corner 2; the third glyph, with b
            // = 8, gets 8, 9, 10 and 8, 10, 11.
            const WORD quad[6] = {0, 1, 2, 0, 2, 3};
            for (int k = 0; k < 6; ++k)
                indices[6 * glyphs + k] = WORD(b + quad[k]);
            if (caretPending && showCaret) {
                // The caret covers the glyph's visible box, after clipping and without the slant.
                carets.push_back({left, top, right - left, bottom - top});
                caretPending = FALSE;
            }
            x = right + W * e.after + m_CurrentSpacing;
            ++glyphs;
        }
        if (glyphs > 0) {
            // Only the glyphs' vertices, which lie first: skipped characters
            // leave the rest unwritten.
            YxPrimitiveData drawn = *data;
            drawn.VertexCount = 4 * glyphs;
            iContext->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, indices, 6 * glyphs, &drawn);
        }
        // Skipped characters make the two numbers differ: the first is what was reserved, the
        // second what was filled.
        if (iCompiled)
            iCompiled->RebaseIndices(6 * chunk, 6 * glyphs);
        for (const Caret &caret : carets) {
            DrawCaret(iContext, caret.x, caret.top, caret.width, caret.height, format);
            // DrawCaret may have made its own material current, so the text's states are set again
            // before anything else is drawn.
            SetRenderStates(iContext, iFlags);
        }
        // Emptied so that the next draw of a long line does not repeat these carets.
        carets.clear();
    }
}
