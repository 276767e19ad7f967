#pragma once
// A font drawn from a texture holding a grid of character images: each of
// the 256 character codes maps to a rectangle of the texture and the room
// left before and after it. The appearance members are public: the
// interface blocks set them before drawing and the font manager copies them
// in and out of its queued texts.

#include "engine/core/ZMTypes.h"
#include "foundation/geometry/YxGeometry.h"
#include "foundation/geometry/YxRect.h"

class ZMCompiledText;
class ZMContext;
class ZMMaterial;
class ZMObject;
class ZMFontManager;
class ZMTexture;
namespace ZM2_3D {
class ZMRenderContext;
}

// Font properties.
constexpr ZMDWORD ZM_FONT_GRADIENT = 1;
constexpr ZMDWORD ZM_FONT_SHADOW = 2;
constexpr ZMDWORD ZM_FONT_LIGHTING = 4;
constexpr ZMDWORD ZM_FONT_DISABLE_FILTER = 8;

// Font states.
constexpr ZMDWORD ZM_FONTSTATE_FIXED = 1;
constexpr ZMDWORD ZM_FONTSTATE_MEASURED = 2;
constexpr ZMDWORD ZM_FONTSTATE_READY = 4;

// One character code: its glyph's top-left and size in texture coordinates
// and the room before and after it, as fractions of the texture's size.
struct ZMCharacterEntry {
    float u, v, width, before, after, height;
};
constexpr int kFontCharacterCount = 256;
// The character table as saved: six floats per code.
constexpr int kFontTableBytes = kFontCharacterCount * int(sizeof(ZMCharacterEntry));

class ZMTextureFont {
public:
    ZMTextureFont(ZMFontManager *iManager, ZMContext *iContext, const char *iName);
    virtual ~ZMTextureFont();
    ZMTextureFont(const ZMTextureFont &) = delete;
    ZMTextureFont &operator=(const ZMTextureFont &) = delete;

    // The whole text laid out in the rectangle (lines, wrapping, alignment),
    // for the entity it belongs to; iDraw 0 only measures.
    virtual void RenderText(ZM2_3D::ZMRenderContext *iContext, ZMObject *iEntity, const char *iText,
                            int iAlignment, const YxRect &iRect, ZM_ID iBackground, ZMDWORD iFlags,
                            BOOL iDraw);
    // One line of text from the rectangle's top-left, line feeds not read.
    virtual void RenderScreenText(ZM2_3D::ZMRenderContext *iContext, const char *iText, const YxRect *iRect,
                                  ZMDWORD iFlags);

    // Nothing for a null texture. A rectangle of zero width or height
    // becomes the whole texture, in the caller's rectangle too.
    void Create(ZMTexture *iTexture, YxRect *ioFontRect, const Yx2DVector *iGrid, BOOL iFixedWidth,
                int iFirstCharacter, float iSpaceWidth);
    // Nothing once ready; a font whose texture is gone stays not ready.
    void BuildCharacterTable();
    void SetRenderStates(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iTextFlags);

    // Of the manager's layout lines: the widest line and the total height;
    // the line count, kept in the font too.
    int MeasureLines(float &oWidest, float &oHeight);
    // One line of iCount characters from the pen, clipped to iClip; into
    // the compiled text too when the flags say "Compiled".
    void DrawGlyphs(ZM2_3D::ZMRenderContext *iContext, const char *iText, int iCount, float iX, float iY,
                    float iZ, const YxRect *iClip, ZMDWORD iFlags, ZMCompiledText *iCompiled);
    // The same, after the shadow pass when the shadow colour shows.
    void DrawShadowedGlyphs(ZM2_3D::ZMRenderContext *iContext, const char *iText, int iCount, float iX,
                            float iY, float iZ, const YxRect *iClip, ZMDWORD iFlags,
                            ZMCompiledText *iCompiled);
    void DrawCaret(ZM2_3D::ZMRenderContext *iContext, float iX, float iTop, float iWidth, float iHeight,
                   DWORD iFormat);

    BOOL IsReady() const { return (m_State & ZM_FONTSTATE_READY) != 0; }
    const char *GetName() const { return m_Name; }
    ZMTexture *GetTexture() const;

    char *m_Name;
    int m_FirstCharacter = 0;
    float m_CharacterSpacing = 0;
    float m_LineSpacing = 0;
    Yx2DVector m_Scale{1, 1};
    float m_Italic = 0;
    Yx2DVector m_ParagraphIndentation{0, 0};
    Yx2DVector m_Offset{0, 0};
    ZMDWORD m_StartColor = 0xFFFFFFFF;
    ZMDWORD m_EndColor = 0xFF000000;
    ZMDWORD m_ShadowColor = 0x80000000;
    Yx2DVector m_ShadowOffset{4, 4};
    Yx2DVector m_ShadowScale{1, 1};
    Yx2DVector m_TextureSize{0, 0};
    ZM_ID m_LightingMaterial = 0;
    ZMDWORD m_Properties = 0;
    YxRect m_Margins;
    YxRect m_TextExtents;
    YxRect m_ClipRect;
    float m_SpaceWidth = 0.3f;
    int m_LineCount = 0;
    ZM_ID m_CaretMaterial = 0;
    float m_CaretSize = 0;
    float m_SpaceAdvance = 0;
    float m_CurrentSpacing = 0;
    float m_CurrentLineWidth = 0;
    Yx2DVector m_Grid{0, 0};
    YxRect m_FontRect;
    ZMDWORD m_State = 0;
    ZM_ID m_Texture = 0;
    ZMFontManager *m_Manager;
    ZMCharacterEntry m_Table[kFontCharacterCount] = {};
    ZMContext *m_Context;

private:
    // The layout texture size for the flags and the font's spacing, W
    // units of the space character included.
    void UpdateLayoutSize(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags);
    float SpacingOf(float iW) const;
    void BreakLines(const char *iText, float iW, float iSpacing, float iSpaceAdvance, float iAvailable,
                    ZMDWORD iFlags);
    void FitEntity(ZMObject *iEntity, YxRect &ioOuter, float iTop, float iWidest, float iHeight,
                   ZMDWORD iFlags);
    // The cells of the grid as entries, each from the cell's top-left.
    template <class F> void ForEachCell(F iVisit);
    void MeasurePixels(ZMTexture *iTexture, float iCellWidth, float iCellHeight);
    // From the metrics of the system font kept for the texture; false when
    // the manager keeps none.
    bool MeasureSystemFont(ZMTexture *iTexture);
};

// The material's quad behind a text; nothing without a material.
void ZMDrawTextBackground(ZM2_3D::ZMRenderContext *iContext, ZMMaterial *iMaterial, const YxRect &iRect,
                          BOOL iLit, BOOL i3D);
