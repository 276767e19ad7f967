#pragma once
// The world of the screen and control block tests: the Interface library on
// a recording render context, and the scripted input manager answering
// absolute mouse positions on the screen, through the render window, so
// that a block reading the wrong kind of position misses.

#include "blocks/interface/InterfaceLibrary.h"
#include "blocks/interface/ZMFontManager.h"
#include "engine/core/ZMScene.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMFakeInputManager.h"
#include "engine/testing/blocks/ZMFrameLoop.h"
#include "engine/testing/rasterizers/ZMRecordingRasterizer.h"
#include "foundation/system/YxOperatingSystem.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZM2dEntity.h"

#include <gtest/gtest.h>

#include <vector>

inline ZMBlockTestModule InterfaceModule() {
    return {"Interface", 2, Interface::ZMGetPluginInfo, Interface::RegisterBehaviorDeclarations};
}

class ScreenWorld {
public:
    explicit ScreenWorld(int iWidth = 200, int iHeight = 150, bool iInput = true)
        : m_Kit({.modules = {InterfaceModule()},
                 .input = iInput ? ZMBlockTestInput::Fake : ZMBlockTestInput::None,
                 .render = ZMBlockTestRender::Recording,
                 .width = iWidth,
                 .height = iHeight}),
          m_Loop(m_Kit.Context(), m_Kit.Clock(), m_Kit.RenderContext()) {
        if (m_Kit.Input())
            m_Kit.Input()->SetScreenWindow(Render()->GetWindowHandle());
    }
    ZMBlockTestContext &Kit() { return m_Kit; }
    ZMContext &Context() { return m_Kit.Context(); }
    ZM2_3D::ZMRenderContext *Render() const { return m_Kit.RenderContext(); }
    ZMRasterizerCallLog &Log() const { return *m_Kit.RasterizerLog(); }
    // Null when made without one.
    ZMFakeInputManager *Input() const { return m_Kit.Input(); }
    ZMFontManager *Fonts() {
        return static_cast<ZMFontManager *>(Context().GetManagerByGuid(ZM_FONTMANAGER_GUID));
    }
    ZMFrameLoop &Loop() { return m_Loop; }
    // The window somewhere else on the screen than the origin.
    void MoveWindow(int iX, int iY) {
        ASSERT_TRUE(YxMoveWindow(Render()->GetWindowHandle(), iX, iY, Render()->GetWidth(),
                                 Render()->GetHeight(), FALSE));
    }

    // A screen entity of the scene over that window rectangle.
    ZM2dEntity *Sprite(const char *iName, const YxRect &iRect, int iZ = 1) {
        auto *sprite = static_cast<ZM2dEntity *>(Context().CreateObject(ZMCID_2DENTITY, iName));
        sprite->ModifyFlags(0, ZM_2DENTITY_RATIOOFFSET | ZM_2DENTITY_CLIPTOCAMERAVIEW);
        sprite->SetRect(iRect);
        sprite->SetZOrder(iZ);
        m_Kit.LevelScene()->AddObject(sprite);
        Render()->AddObject(sprite);
        return sprite;
    }
    // The graph runs as a script of the owner (a new object of the level
    // for null), frame by frame, active in the level's scene.
    void Run(ZMBlockGraph &ioGraph, ZMBeObject *iOwner = nullptr) {
        ioGraph.AttachTo(iOwner ? iOwner : m_Kit.MakeObject("Owner"));
        ZMScene *scene = m_Kit.LevelScene();
        scene->AddObject(ioGraph.Graph());
        scene->ModifyObjectFlags(ioGraph.Graph(), ZM_SCENEENTRY_ACTIVE, 0);
        m_Loop.Watch(ioGraph);
    }
    // The mouse of the frame the loop runs next.
    ZMFakeInputFrame &Next() { return Input()->Script(Input()->GetFrame() + 1); }

private:
    ZMBlockTestContext m_Kit;
    ZMFrameLoop m_Loop;
};
