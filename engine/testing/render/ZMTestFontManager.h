#pragma once
// A font manager for tests: it registers itself with the context under the
// font manager's GUID (the context deletes it), keeps every font creation
// and every text drawn, and makes fonts unless told to refuse the next
// creations. "QDebugFont" gets handle 0, other fonts 1, 2, ... in order.

#include "foundation/geometry/YxRect.h"
#include "render/engine/ZMFontManagerBase.h"

#include <string>
#include <vector>

struct ZMTestFontCreation {
    std::string name;
    ZMTexture *texture = nullptr;
    YxRect area;
    Yx2DVector grid;
    BOOL fixedWidth = FALSE;
    int firstCharacter = 0;
    float spaceWidth = 0.0f;
    // What the creation answered.
    int handle = -1;
};

struct ZMTestFontText {
    ZM2_3D::ZMRenderContext *context = nullptr;
    int font = -1;
    std::string text;
    Yx2DVector position;
    Yx2DVector scale;
    ZMDWORD startColor = 0;
    ZMDWORD endColor = 0;
};

class ZMTestFontManager : public ZMFontManagerBase {
public:
    explicit ZMTestFontManager(ZMContext *iContext);

    int CreateTextureFont(const char *iName, ZMTexture *iTexture, const YxRect *iFontRect,
                          const Yx2DVector *iGrid, BOOL iFixedWidth, int iFirstCharacter,
                          float iSpaceWidth) override;
    void DrawText(ZM2_3D::ZMRenderContext *iRenderContext, int iFont, const char *iText,
                  const Yx2DVector &iPosition, const Yx2DVector &iScale, ZMDWORD iStartColor,
                  ZMDWORD iEndColor) override;

    // The next iCount creations answer -1.
    void RefuseCreations(int iCount) { m_Refusals = iCount; }
    const std::vector<ZMTestFontCreation> &GetCreations() const { return m_Creations; }
    const std::vector<ZMTestFontText> &GetTexts() const { return m_Texts; }

private:
    std::vector<ZMTestFontCreation> m_Creations;
    std::vector<ZMTestFontText> m_Texts;
    int m_Refusals = 0;
    int m_NextHandle = 1;
};
