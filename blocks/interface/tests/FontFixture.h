/*
 * Swaps the drawing methods of a texture font for ones that append a FontCall to a list, so tests
 * can check what was drawn without looking at pixels. The manager's NewFont override makes every
 * font it creates a recording one, and all of them write to the manager's single calls list, which
 * keeps the order across fonts. FontWorld builds the test context first, then the manager on it,
 * and runs OnZMInit before a font is made. Tests create fonts, drive the manager and read calls.
 */
#pragma once
// A block test context with the font manager whose fonts note the texts
// they are asked to draw, and textures to make fonts from.

#include "blocks/interface/ZMFontManager.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/core/ZMContext.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMTexture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

// Texts and values are copied at the moment of drawing, and the entity is kept as an ID, so a
// record can still be read after the font or the entity has changed.
struct FontCall {
    // True for RenderScreenText, which gets no entity and no world matrix: entity is then 0 and
    // world a default matrix.
    bool screen;
    std::string font;
    std::string text;
    ZM_ID entity;
    YxRect rect;
    ZMDWORD flags;
    float spacing;
    Yx2DVector scale;
    YxMatrix world;
};

class RecordingFont : public ZMTextureFont {
public:
    RecordingFont(ZMFontManager *iManager, ZMContext *iContext, const char *iName,
                  std::vector<FontCall> &oCalls)
        : ZMTextureFont(iManager, iContext, iName), m_Calls(oCalls) {}
    void RenderText(ZM2_3D::ZMRenderContext *iContext, ZMObject *iEntity, const char *iText, int,
                    const YxRect &iRect, ZM_ID, ZMDWORD iFlags, BOOL) override {
        // A null font name or entity is allowed, but iText must not be null. The world matrix is
        // read from the render context now, since it holds only for this text.
        m_Calls.push_back({false, m_Name ? m_Name : "", iText, iEntity ? iEntity->GetID() : 0, iRect, iFlags,
                           m_CharacterSpacing, m_Scale, iContext->GetWorldTransformationMatrix()});
    }
    void RenderScreenText(ZM2_3D::ZMRenderContext *, const char *iText, const YxRect *iRect,
                          ZMDWORD iFlags) override {
        m_Calls.push_back(
            {true, m_Name ? m_Name : "", iText, 0, *iRect, iFlags, m_CharacterSpacing, m_Scale, YxMatrix()});
    }

private:
    // A reference to the manager's list, which must therefore outlive every draw.
    std::vector<FontCall> &m_Calls;
};

class RecordingFontManager : public ZMFontManager {
public:
    explicit RecordingFontManager(ZMContext *iContext) : ZMFontManager(iContext) {}
    // Grows until a test clears it.
    std::vector<FontCall> calls;

protected:
    ZMTextureFont *NewFont(const char *iName) override {
        return new RecordingFont(this, m_Context, iName, calls);
    }
};

// A 32-bit texture whose pixels the function gives (x, y from the top-left).
inline ZMTexture *MakeTexture(ZMContext &iContext, const char *iName, int iWidth, int iHeight,
                              const std::function<ZMDWORD(int, int)> &iPixel = {}, ZMDWORD iOptions = 0) {
    auto *texture = static_cast<ZMTexture *>(iContext.CreateObject(ZMCID_TEXTURE, iName, iOptions));
    texture->Create(iWidth, iHeight, 32, 0);
    ZMBitmapData &bitmap = texture->GetBitmapData();
    auto *pixels = reinterpret_cast<ZMDWORD *>(bitmap.LockSurfacePtr());
    // Without a function every pixel is opaque white. Rows are taken to follow each other without
    // padding: pixel (3, 2) of a texture 64 wide is element 2 * 64 + 3 = 131.
    for (int y = 0; y < iHeight; ++y)
        for (int x = 0; x < iWidth; ++x)
            pixels[y * iWidth + x] = iPixel ? iPixel(x, y) : 0xFFFFFFFF;
    bitmap.ReleaseSurfacePtr();
    return texture;
}

class FontWorld {
public:
    explicit FontWorld(ZMBlockTestRender iRender = ZMBlockTestRender::None)
        : m_Kit({.render = iRender}), m_Fonts(new RecordingFontManager(&m_Kit.Context())) {
        m_Fonts->OnZMInit();
    }
    ZMBlockTestContext &Kit() { return m_Kit; }
    ZMContext &Context() { return m_Kit.Context(); }
    RecordingFontManager &Fonts() { return *m_Fonts; }
    // A fixed-width font of a 16 x 16 grid over a 64 x 64 texture.
    int MakeFont(const char *iName, ZMTexture *iTexture = nullptr) {
        if (!iTexture)
            iTexture = MakeTexture(Context(), (std::string(iName) + " texture").c_str(), 64, 64);
        YxRect rect(0, 0, 64, 64);
        Yx2DVector grid(16, 16);
        return m_Fonts->CreateTextureFont(iName, iTexture, &rect, &grid, TRUE, 0, 0.3f);
    }
    std::string FontTypeText() {
        ZMParameterManager *types = Context().GetParameterManager();
        return types->GetEnumDescByType(types->GuidToType(ZM_FONTTYPE_GUID))->GetDeclaration().CStr();
    }

private:
    // Must stay before m_Fonts, whose initializer uses this context.
    ZMBlockTestContext m_Kit;
    RecordingFontManager *m_Fonts;
};
