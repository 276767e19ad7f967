#pragma once
// The interface library's font manager, one per context: it owns the
// texture fonts and publishes their names as the enum "Font Type" (a font's
// index is its position plus one, 0 is no font), queues the texts and
// rectangles the blocks want drawn during a frame and draws them after the
// sprites (2D texts, rectangles) and after rendering (3D texts), saves its
// fonts with the composition and notes the 2D entity under the mouse. The
// render engine writes its debug texts through it with the font
// "QDebugFont", which has no index.

#include "blocks/interface/ZMCompiledText.h"
#include "blocks/interface/ZMTextureFont.h"
#include "foundation/containers/XArray.h"
#include "foundation/containers/XHashTable.h"
#include "foundation/containers/XRange.h"
#include "foundation/containers/XString.h"
#include "render/engine/ZMFontManagerBase.h"

namespace fonts {
struct Font;
struct CharWidths;
} // namespace fonts
class ZM2dEntity;
class ZM3dEntity;
class ZMParameterManager;

constexpr ZMGUID ZM_FONTTYPE_GUID(0x64FB5811, 0x33862D3B);
constexpr const char *kFontManagerName = "Font Manager";
constexpr const char *kDebugFontName = "QDebugFont";

// Text properties.
constexpr ZMDWORD ZM_TEXT_SCREEN_PROPORTIONAL = 1;
constexpr ZMDWORD ZM_TEXT_BACKGROUND = 2;
constexpr ZMDWORD ZM_TEXT_CLIP_TO_DIMENSION = 4;
constexpr ZMDWORD ZM_TEXT_RESIZE_VERTICALLY = 8;
constexpr ZMDWORD ZM_TEXT_RESIZE_HORIZONTALLY = 16;
constexpr ZMDWORD ZM_TEXT_WORDWRAP = 32;
constexpr ZMDWORD ZM_TEXT_JUSTIFIED = 64;
constexpr ZMDWORD ZM_TEXT_COMPILED = 128;
constexpr ZMDWORD ZM_TEXT_MULTIPLE = 256;
constexpr ZMDWORD ZM_TEXT_SHOW_CARET = 512;
// The text belongs to a 3D entity.
constexpr ZMDWORD ZM_TEXT_3D = 0x400;
// The caller has set the viewport already.
constexpr ZMDWORD ZM_TEXT_VIEWPORT_SET = 0x800;

// A text queued for the frame, one record per entity; the draw settings are
// the font's when the text was queued.
struct ZMTextData {
    ZM_ID entity = 0;
    int font = 0;
    // Owned by the manager's record; the caller's while queuing.
    char *text = nullptr;
    Yx2DVector scale{1, 1};
    ZMDWORD startColor = 0xFFFFFFFF;
    ZMDWORD endColor = 0xFF000000;
    int alignment = 0;
    YxRect rect;
    ZM_ID background = 0;
    ZMDWORD flags = 0;
    YxRect margins;
    Yx2DVector offset{0, 0};
    Yx2DVector paragraphIndentation{0, 0};
    float caretSize = 0;
    ZM_ID caretMaterial = 0;
    YxRect clipRect;
};

// One line of a layout: its characters from start, count negated when the
// line begins a paragraph.
struct ZMTextLine {
    const char *start = nullptr;
    int count = 0;
    int spaces = 0;
    float width = 0;
};

// A rectangle queued for the frame. Border size 0: filled only; positive:
// the interior shrunk by it and a border of that width; negative: the
// border only, of the negated width.
struct ZMRectangleData {
    ZMDWORD fillColor = 0;
    ZM_ID material = 0;
    ZMDWORD borderColor = 0;
    float borderSize = 0;
    YxRect screen;
    YxRect uv;
};

class ZMFontManager : public ZMFontManagerBase {
public:
    // Registers with the context; throws the console text when the screen
    // font context cannot be made.
    explicit ZMFontManager(ZMContext *iContext);
    ~ZMFontManager() override;

    ZMStateChunk *SaveData(ZMFile *iFile) override;
    ZMERROR LoadData(ZMStateChunk *iChunk, ZMFile *iFile) override;
    ZMERROR PostClearAll() override;
    ZMERROR PreProcess() override;
    ZMERROR OnZMInit() override;
    ZMERROR OnZMEnd() override { return ZMERR_OK; }
    ZMERROR OnReset() override;
    ZMERROR SequenceToBeDeleted(ZM_ID *iObjects, int iCount) override;
    ZMERROR PostLoad() override;
    ZMERROR OnPostRender(ZMRenderContext *iContext) override;
    ZMERROR OnPostSpriteRender(ZMRenderContext *iContext) override;
    ZMDWORD GetValidFunctionsMask() override { return 0x0580C0E5; }
    ZMERROR OnPostBackToFront(ZMRenderContext *iContext) override;

    // Case-sensitive, fonts without a name skipped; 0 for null or none.
    virtual int GetFontIndex(const char *iName);
    // Null for 0, beyond the list or a font that is not ready.
    virtual ZMTextureFont *GetFont(int iIndex);
    // -1 for a null name or texture, 0 for "QDebugFont", else the index; a
    // font of an existing name replaces it at its index.
    int CreateTextureFont(const char *iName, ZMTexture *iTexture, const YxRect *iFontRect,
                          const Yx2DVector *iGrid, BOOL iFixedWidth, int iFirstCharacter,
                          float iSpaceWidth) override;
    // Font 0 is the debug font; nothing without a font.
    void DrawText(ZM2_3D::ZMRenderContext *iRenderContext, int iFont, const char *iText,
                  const Yx2DVector &iPosition, const Yx2DVector &iScale, ZMDWORD iStartColor,
                  ZMDWORD iEndColor) override;
    // Later fonts move down one index; parameters holding indices are left.
    virtual void DeleteFont(int iIndex);

    // Nothing for a null text; a compiled text keeps its first record.
    void AddText(const ZMTextData &iText);
    void AddRectangle(const ZMRectangleData &iRectangle);
    // The new font count.
    int AddFont(ZMTextureFont *iFont);
    void RegisterFontTypeEnum();
    void UpdateFontTypeEnum();
    void ClearTexts();

    // The cached drawing of an entity's compiled text; null when none.
    ZMCompiledText *GetCompiledText(ZM_ID iEntity);
    // A new empty one, replacing (and destroying) the entity's old one.
    ZMCompiledText *CreateCompiledText(ZM_ID iEntity);
    void DeleteCompiledText(ZM_ID iEntity);
    int GetCompiledTextCount() const { return m_CompiledTexts.Size(); }

    int GetFontCount() const { return m_Fonts.Size(); }
    ZMTextureFont *GetDebugFont() const { return m_DebugFont; }
    int GetQueuedTextCount() const { return m_2DTexts.Size() + m_3DTexts.Size(); }
    int GetQueuedRectangleCount() const { return m_Rectangles.Size(); }

    // System fonts. "Font Name" lists the installed faces (and the names the
    // system resolves onto them) sorted, each with its position from 0; 1,
    // or 0 without a parameter manager.
    int EnumerateSystemFonts();
    // The face of that position in "Font Name"; null outside the list.
    const char *GetSystemFontName(int iFace);
    // The face of that exact name in "Font Name"; -1 when it lacks one.
    int FindSystemFont(const char *iName);
    // A font of the face kept under the key: 1 when one is kept, 0 for a
    // null key, a face outside the list or a font that cannot be made.
    // Size 0 takes the resolution's default; a negative size asks for a
    // cell height, a positive one for a character height, in points.
    virtual int CreateSystemFont(const char *iKey, int iFace, int iWeight, BOOL iItalic, BOOL iUnderline,
                                 int iResolution, int iSize);
    // The face rasterised into a texture of 16 columns of 8 x resolution
    // pixel cells (8 rows, 16 when extended), white with the glyphs'
    // coverage as alpha; the texture of the same name when it exists. Null
    // for a face outside the list or a font or texture that cannot be made.
    virtual ZMTexture *CreateSystemFontTexture(int iFace, int iResolution, BOOL iExtended, int iWeight,
                                               BOOL iItalic, BOOL iUnderline, BOOL iControlCharacters,
                                               BOOL iDynamic, int iSize);
    // Selects the font kept under the key for the metric readers (0 when
    // none is); a null key selects back the font it replaced.
    int SelectSystemFont(const char *iKey);
    void DeleteSystemFont(const char *iKey);
    // Whether the selected font has TrueType outlines.
    int IsTrueTypeFont();
    // Of the selected font, for the codes first to last (bytes): the space
    // before, the ink's width and the space after, or the advances; 0 when
    // they cannot be read.
    int GetCharABCWidths(int iFirst, int iLast, fonts::CharWidths *oWidths);
    int GetCharWidths(int iFirst, int iLast, int *oWidths);
    int GetSystemFontCount() const { return m_SystemFonts.Size(); }

    // The font context made at construction; tests replace the maker.
    using ScreenContextMaker = fonts::Font *(*)();
    static ScreenContextMaker s_MakeScreenContext;

    // Set by the text blocks before they draw: 1 for a block version above
    // 0x1FFFF.
    int m_TextVersion = 0;
    ZM2dEntity *m_EntityUnderMouse = nullptr;
    // The lines of the layout in progress, shared by every font: layouts
    // run one at a time.
    XArray<ZMTextLine> m_LayoutLines;

protected:
    // A new font of the kind this manager makes.
    virtual ZMTextureFont *NewFont(const char *iName);

private:
    ZMTextureFont *FontAt(int iIndex) const { return m_Fonts[iIndex - 1]; }
    // Out of the list, its texture destroyed when dynamic and unused.
    void RemoveFont(int iIndex, BOOL iDestroyTexture);
    // Fonts whose texture is gone or dynamic.
    void DeleteLostFonts();
    void CopyIntoFont(const ZMTextData &iText, ZMTextureFont *iFont);
    void Draw2DTexts(ZM2_3D::ZMRenderContext *iContext);
    void DrawRectangles(ZM2_3D::ZMRenderContext *iContext);
    void RemapFontParameters(int iDeleted);
    void DropTextsOf(const XArray<ZM_ID> &iGone);
    void DeleteSystemFonts();
    void RasteriseFace(ZMTexture *iTexture, fonts::Font *iFont, int iRows, BOOL iControlCharacters);

    XArray<ZMTextureFont *> m_Fonts;
    ZMTextureFont *m_DebugFont = nullptr;
    XArray<ZMRectangleData> m_Rectangles;
    XArray<ZMTextData *> m_2DTexts;
    XArray<ZMTextData *> m_3DTexts;
    XHashTable<ZM_ID, ZMTextData *> m_TextData{8};
    XHashTable<ZM_ID, ZMCompiledText *> m_CompiledTexts{8};
    BOOL m_RebuildAfterLoad = FALSE;
    fonts::Font *m_ScreenContext = nullptr;
    // Keyed by the name of the texture each font was made for.
    XHashTable<XString, fonts::Font *> m_SystemFonts{16};
    // What the metric readers read: the screen context's font unless one
    // was selected, and the font that selection replaced.
    fonts::Font *m_SelectedFont = nullptr;
    fonts::Font *m_ReplacedFont = nullptr;
};

// The entity's world matrix without its scale, y and z turned over: the
// frame a 3D text is laid out in.
YxMatrix ZMTextWorldMatrix(ZM3dEntity *iEntity);

// Replaces the values of an enum type; an empty text leaves it without any.
void ZMSetEnumValues(ZMParameterManager *iTypes, ZMGUID iType, const char *iValues);
