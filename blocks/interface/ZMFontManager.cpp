// The font list, "Font Type", font creation and deletion.

#include "blocks/interface/ZMFontManager.h"

#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "platform/fonts/fonts.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMTexture.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

fonts::Font *MakeScreenContext() {
    return fonts::CreateFont("", 0, fonts::kWeightNormal, false, false);
}

// A font name as an enum entry: the separators of the enum text dropped.
void AppendEntry(std::string &ioText, const char *iName, int iIndex) {
    if (!ioText.empty())
        ioText += ',';
    // "A,B" at index 2 is written as "AB=2"; a null name leaves an empty label but still keeps its
    // number.
    for (const char *c = iName ? iName : ""; *c; ++c)
        if (*c != ',' && *c != '=')
            ioText += *c;
    ioText += '=';
    ioText += std::to_string(iIndex);
}

} // namespace

ZMFontManager::ScreenContextMaker ZMFontManager::s_MakeScreenContext = MakeScreenContext;

ZMFontManager::ZMFontManager(ZMContext *iContext) : ZMFontManagerBase(iContext, kFontManagerName) {
    iContext->RegisterNewManager(this);
    m_ScreenContext = s_MakeScreenContext ? s_MakeScreenContext() : nullptr;
    if (!m_ScreenContext)
        throw std::runtime_error("Font Manager -- Unable to create a screen compatible DC");
    // The metric readers start on the screen font, so they have one before any selection.
    m_SelectedFont = m_ScreenContext;
}

ZMFontManager::~ZMFontManager() {
    for (ZMTextureFont *font : m_Fonts)
        delete font;
    m_Fonts.Clear();
    delete m_DebugFont;
    // The queue lists only point at the records in m_TextData, so each text is freed once, through
    // that table.
    ClearTexts();
    for (auto *e = m_CompiledTexts.Begin(); e != m_CompiledTexts.End(); ++e)
        delete e->value;
    m_CompiledTexts.Clear();
    DeleteSystemFonts();
    fonts::DeleteFont(m_ScreenContext);
}

ZMCompiledText *ZMFontManager::GetCompiledText(ZM_ID iEntity) {
    ZMCompiledText **found = m_CompiledTexts.FindPtr(iEntity);
    return found ? *found : nullptr;
}

ZMCompiledText *ZMFontManager::CreateCompiledText(ZM_ID iEntity) {
    // The entity's old store is destroyed first; a pointer obtained earlier from GetCompiledText
    // must not be used after this.
    DeleteCompiledText(iEntity);
    auto *text = new ZMCompiledText;
    m_CompiledTexts.Insert(iEntity, text);
    return text;
}

void ZMFontManager::DeleteCompiledText(ZM_ID iEntity) {
    if (ZMCompiledText *text = GetCompiledText(iEntity)) {
        delete text;
        m_CompiledTexts.Remove(iEntity);
    }
}

ZMTextureFont *ZMFontManager::NewFont(const char *iName) {
    return new ZMTextureFont(this, m_Context, iName);
}

// The result is the position plus one, so the font at m_Fonts[2] gives 3 and 0 stays free for no
// match. The first font of a name wins.
int ZMFontManager::GetFontIndex(const char *iName) {
    if (!iName)
        return 0;
    for (int i = 0; i < m_Fonts.Size(); ++i)
        if (m_Fonts[i]->m_Name && std::strcmp(m_Fonts[i]->m_Name, iName) == 0)
            return i + 1;
    return 0;
}

ZMTextureFont *ZMFontManager::GetFont(int iIndex) {
    // FontAt does no range check of its own, so this test has to come before it.
    if (iIndex < 1 || iIndex > m_Fonts.Size())
        return nullptr;
    ZMTextureFont *font = FontAt(iIndex);
    return font->IsReady() ? font : nullptr;
}

int ZMFontManager::CreateTextureFont(const char *iName, ZMTexture *iTexture, const YxRect *iFontRect,
                                     const Yx2DVector *iGrid, BOOL iFixedWidth, int iFirstCharacter,
                                     float iSpaceWidth) {
    if (!iName || !iTexture)
        return -1;
    ZMTextureFont *font = NewFont(iName);
    // The caller's rectangle is corrected in place when it is empty.
    font->Create(iTexture, const_cast<YxRect *>(iFontRect), iGrid, iFixedWidth, iFirstCharacter, iSpaceWidth);
    // The debug font lives outside m_Fonts and so never appears in the enum; the 0 returned is
    // also the index by which DrawText finds it.
    if (std::strcmp(iName, kDebugFontName) == 0) {
        delete m_DebugFont;
        m_DebugFont = font;
        return 0;
    }
    if (const int index = GetFontIndex(iName)) {
        // Replacing in place keeps every index valid, and since the names are equal the enum text
        // needs no rebuild. Pointers to the old font die here.
        delete FontAt(index);
        m_Fonts[index - 1] = font;
        return index;
    }
    return AddFont(font);
}

int ZMFontManager::AddFont(ZMTextureFont *iFont) {
    // The capacity goes from 0 to 2, then doubles to 4, 8 and so on.
    if (m_Fonts.Size() == m_Fonts.Capacity())
        m_Fonts.Reserve(m_Fonts.Capacity() < 1 ? 2 : 2 * m_Fonts.Capacity());
    m_Fonts.PushBack(iFont);
    UpdateFontTypeEnum();
    // The font was appended, so the new count is also its index.
    return m_Fonts.Size();
}

void ZMFontManager::RegisterFontTypeEnum() {
    ZMParameterManager *types = m_Context->GetParameterManager();
    if (!types)
        return;
    types->RegisterEnumType(ZM_FONTTYPE_GUID, "Font Type", "No Font=0");
    // PostClearAll comes through here again, when the type may already list fonts; this puts the
    // list back to the single entry.
    types->ChangeEnumDeclaration(ZM_FONTTYPE_GUID, "No Font=0");
    if (ZMParameterTypeDesc *desc = types->GetParameterTypeDescriptionByGuid(ZM_FONTTYPE_GUID))
        desc->m_ManagerGuid = ZM_FONTMANAGER_GUID;
}

void ZMFontManager::UpdateFontTypeEnum() {
    ZMParameterManager *types = m_Context->GetParameterManager();
    if (!types)
        return;
    std::string text;
    // Fonts "Small" and "Big" give "Small=1,Big=2". The numbers are written out so that they match
    // GetFontIndex; the entry for 0 is used only while the list is empty.
    for (int i = 0; i < m_Fonts.Size(); ++i)
        AppendEntry(text, m_Fonts[i]->m_Name, i + 1);
    types->ChangeEnumDeclaration(ZM_FONTTYPE_GUID, text.empty() ? "No Font=0" : text.c_str());
}

// The index must lie within the list, as nothing here checks it. The enum is left alone:
// DeleteFont and SequenceToBeDeleted rebuild it once they are done removing.
void ZMFontManager::RemoveFont(int iIndex, BOOL iDestroyTexture) {
    ZMTextureFont *font = FontAt(iIndex);
    // The font leaves the list before the search for other users of its texture, so it cannot
    // count as one of them. It is deleted only after its name and texture have been read.
    m_Fonts.EraseAt(iIndex - 1);
    // Kept by texture name, so a font named otherwise leaves it for a rebuild.
    DeleteSystemFont(font->m_Name);
    ZMTexture *texture = font->GetTexture();
    delete font;
    if (!iDestroyTexture || !texture || (texture->GetObjectFlags() & ZM_OBJECT_DYNAMIC) != ZM_OBJECT_DYNAMIC)
        return;
    // Another font drawn from the same texture keeps it alive.
    for (ZMTextureFont *other : m_Fonts)
        if (other->m_Texture == texture->GetID())
            return;
    m_Context->DestroyObject(texture);
}

void ZMFontManager::DeleteFont(int iIndex) {
    // An index outside the list, or a font that is not ready, changes nothing.
    if (!GetFont(iIndex))
        return;
    RemoveFont(iIndex, TRUE);
    UpdateFontTypeEnum();
}

void ZMFontManager::DeleteLostFonts() {
    // Walking from the end, an erase shifts only fonts already visited, so none is skipped.
    for (int i = m_Fonts.Size(); i >= 1; --i) {
        ZMTexture *texture = FontAt(i)->GetTexture();
        if (!texture || (texture->GetObjectFlags() & ZM_OBJECT_DYNAMIC) == ZM_OBJECT_DYNAMIC)
            RemoveFont(i, FALSE);
    }
}

void ZMFontManager::DrawText(ZM2_3D::ZMRenderContext *iRenderContext, int iFont, const char *iText,
                             const Yx2DVector &iPosition, const Yx2DVector &iScale, ZMDWORD iStartColor,
                             ZMDWORD iEndColor) {
    ZMTextureFont *font = iFont ? GetFont(iFont) : m_DebugFont;
    if (!font || !iRenderContext)
        return;
    // These settings are written into the font itself and stay there; queued texts are unaffected
    // because CopyIntoFont sets the scale and colours again before each is drawn.
    font->m_Scale = iScale;
    font->m_StartColor = iStartColor;
    font->m_EndColor = iEndColor;
    font->m_Properties |= ZM_FONT_DISABLE_FILTER;
    font->m_CharacterSpacing = -3.0f;
    // The position is the top left corner and the context's size the bottom right: at (10, 20) in
    // 640 x 480 the text has the area from (10, 20) to (640, 480).
    const YxRect rect(iPosition.x, iPosition.y, float(iRenderContext->GetWidth()),
                      float(iRenderContext->GetHeight()));
    font->RenderScreenText(iRenderContext, iText, &rect, 0);
}

ZMERROR ZMFontManager::OnZMInit() {
    RegisterFontTypeEnum();
    EnumerateSystemFonts();
    return ZMERR_OK;
}

ZMERROR ZMFontManager::OnReset() {
    DeleteLostFonts();
    // This frees the text records too, unlike the end of a frame, which only empties the queues. A
    // compiled text queued afterwards therefore gets a new record.
    ClearTexts();
    return ZMERR_OK;
}

ZMERROR ZMFontManager::PostClearAll() {
    RegisterFontTypeEnum();
    DeleteLostFonts();
    ClearTexts();
    DeleteSystemFonts();
    return ZMERR_OK;
}
