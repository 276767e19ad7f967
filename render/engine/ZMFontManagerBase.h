#pragma once
// The font manager as the render engine sees it: the interface building-block
// library owns it and registers it with the context under
// ZM_FONTMANAGER_GUID; the render manager finds it there to write its debug
// texts, and writes none while no font manager is registered.

#include "engine/core/ZMBaseManager.h"

class ZMTexture;
struct YxRect;
struct Yx2DVector;
namespace ZM2_3D {
class ZMRenderContext;
}

constexpr ZMGUID ZM_FONTMANAGER_GUID(0x64FB5810, 0x73262D3B);

class ZMFontManagerBase : public ZMBaseManager {
public:
    ZMFontManagerBase(ZMContext *iContext, const char *iName)
        : ZMBaseManager(iContext, ZM_FONTMANAGER_GUID, iName) {}

    // A font whose characters lie in a grid (columns, rows) over the
    // rectangle of the texture; its handle, -1 when it cannot be made.
    virtual int CreateTextureFont(const char *iName, ZMTexture *iTexture, const YxRect *iFontRect,
                                  const Yx2DVector *iGrid, BOOL iFixedWidth, int iFirstCharacter,
                                  float iSpaceWidth) = 0;
    // Writes the text at the screen position, the colour running from the
    // start colour to the end colour.
    virtual void DrawText(ZM2_3D::ZMRenderContext *iRenderContext, int iFont, const char *iText,
                          const Yx2DVector &iPosition, const Yx2DVector &iScale, ZMDWORD iStartColor,
                          ZMDWORD iEndColor) = 0;
};
