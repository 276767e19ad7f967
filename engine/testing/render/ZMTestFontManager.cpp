/*
 * Records the arguments of font creations and text draws in call order instead of rendering, and
 * hands out predictable handles.
 */
#include "engine/testing/render/ZMTestFontManager.h"

#include "engine/core/ZMContext.h"

#include <cstring>

ZMTestFontManager::ZMTestFontManager(ZMContext *iContext) : ZMFontManagerBase(iContext, "Test Font Manager") {
    iContext->RegisterNewManager(this);
}

int ZMTestFontManager::CreateTextureFont(const char *iName, ZMTexture *iTexture, const YxRect *iFontRect,
                                         const Yx2DVector *iGrid, BOOL iFixedWidth, int iFirstCharacter,
                                         float iSpaceWidth) {
    // Every call is recorded, refused ones too, with handle -1 when no font is made. A null name
    // is stored as empty text, and a null rectangle or grid leaves the default.
    ZMTestFontCreation creation;
    creation.name = iName ? iName : "";
    creation.texture = iTexture;
    if (iFontRect)
        creation.area = *iFontRect;
    if (iGrid)
        creation.grid = *iGrid;
    creation.fixedWidth = iFixedWidth;
    creation.firstCharacter = iFirstCharacter;
    creation.spaceWidth = iSpaceWidth;
    // A pending refusal is used up before the arguments are looked at. After one refusal, creating
    // A, QDebugFont and B with textures answers 1, 0, 2, as the debug font takes no number from
    // the counter.
    if (m_Refusals > 0)
        --m_Refusals;
    else if (iName && iTexture)
        creation.handle = std::strcmp(iName, "QDebugFont") == 0 ? 0 : m_NextHandle++;
    m_Creations.push_back(creation);
    return creation.handle;
}

void ZMTestFontManager::DrawText(ZM2_3D::ZMRenderContext *iRenderContext, int iFont, const char *iText,
                                 const Yx2DVector &iPosition, const Yx2DVector &iScale, ZMDWORD iStartColor,
                                 ZMDWORD iEndColor) {
    m_Texts.push_back({iRenderContext, iFont, iText ? iText : "", iPosition, iScale, iStartColor, iEndColor});
}
