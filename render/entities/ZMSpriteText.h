#pragma once
// The sprite text (class ZMCID_SPRITETEXT): a sprite whose current image is
// drawn from a text in a system font, with a text colour, a background
// colour and an alignment, whenever one of them changes (and before a
// render while the image is out of date). Colour keying is on: glyph cells
// whose background is the transparent colour are not drawn. The pixels are
// never saved; the text and its description are, and the image is made
// again from them.

#include "render/entities/ZMSprite.h"

namespace fonts {
struct Font;
}

enum ZMSPRITETEXT_ALIGNMENT : ZMDWORD {
    ZMSPRITETEXT_CENTER = 1,
    ZMSPRITETEXT_LEFT = 2,
    ZMSPRITETEXT_RIGHT = 4,
    ZMSPRITETEXT_TOP = 8,
    // Bottom and vertical centre draw one line.
    ZMSPRITETEXT_BOTTOM = 16,
    ZMSPRITETEXT_VCENTER = 32,
    ZMSPRITETEXT_HCENTER = 64,
};

class ZMSpriteText : public ZMSprite {
public:
    ZM_DECLARE_CLASS(ZMSpriteText)
    static const char *GetDependencies(int, int) { return nullptr; }
    static int GetDependenciesCount(int) { return 0; }

    explicit ZMSpriteText(ZMContext *iContext = nullptr, const char *iName = nullptr);
    // Deletes the font and frees both texts.
    ~ZMSpriteText() override;

    // The 2D entity's part and the text's description: no pixels.
    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    int GetMemoryOccupation() override;
    // The copy gets a font of its own.
    ZMERROR CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) override;
    // Redraws an out-of-date image of a visible sprite text first.
    ZMERROR Render(ZM2_3D::ZMRenderContext *iRenderContext) override;

    // Every setter redraws the image. Null clears a text.
    virtual void SetText(const char *iText);
    virtual const char *GetText() { return m_Text; }
    virtual void SetTextColor(ZMDWORD iColor);
    virtual ZMDWORD GetTextColor() { return m_TextColor; }
    virtual void SetBackgroundColor(ZMDWORD iColor);
    virtual ZMDWORD GetBackgroundColor() { return m_BackgroundColor; }
    // The size in points.
    virtual void SetFont(const char *iFaceName, int iSize, int iWeight, BOOL iItalic, BOOL iUnderline);
    virtual void SetAlign(ZMSPRITETEXT_ALIGNMENT iAlign);
    virtual ZMSPRITETEXT_ALIGNMENT GetAlign() { return ZMSPRITETEXT_ALIGNMENT(m_Align & kAlignMask); }
    // Drawn instead of the 8-bit text while set.
    virtual void SetWideText(const char16_t *iText);
    virtual const char16_t *GetWideText() { return m_WideText; }

    // Draws the text into the current slot's image, which Create must have
    // made; nothing without pixels.
    void Redraw();
    BOOL IsUpToDate() const { return (m_Align & kUpToDate) != 0; }
    const fonts::Font *GetFont() const { return m_Font; }

private:
    static constexpr ZMDWORD kAlignMask = 0xFFFF;
    static constexpr ZMDWORD kUpToDate = 0x10000;

    void ReplaceFont(fonts::Font *iFont);

    char *m_Text = nullptr;
    char16_t *m_WideText = nullptr;
    ZMDWORD m_TextColor = 0xFFFFFFFF;
    ZMDWORD m_BackgroundColor = 0;
    fonts::Font *m_Font = nullptr;
    ZMDWORD m_Align = ZMSPRITETEXT_CENTER;
};
