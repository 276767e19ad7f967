#pragma once
// A render engine over one recording rasterizer driver and a render context
// made by its manager on a headless window, for tests of what entities,
// meshes and materials hand to a rasterizer context. The log sees every
// call; the view transform starts as the identity (the camera at the
// origin looking down +z).

#include "engine/testing/rasterizers/ZMRecordingRasterizer.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "platform/window/window.h"
#include "render/engine/ZMRenderContext.h"

#include <map>
#include <utility>

class ZMRecordingRenderContext {
public:
    explicit ZMRecordingRenderContext(const ZMRecordingDriverScript &iDriver = ZMRecordingDriverScript(),
                                      int iWidth = 64, int iHeight = 64, int iStencilBits = 8);
    ~ZMRecordingRenderContext();
    ZMRecordingRenderContext(const ZMRecordingRenderContext &) = delete;
    ZMRecordingRenderContext &operator=(const ZMRecordingRenderContext &) = delete;

    ZMTestContext &Context() { return m_Engine.Context(); }
    ZMRenderManager *Manager() const { return m_Engine.Manager(); }
    ZM2_3D::ZMRenderContext *RenderContext() const { return m_RenderContext; }
    ZMRasterizerContext *Rasterizer() const { return m_RenderContext->GetRasterizerContext(); }
    ZMRasterizerCallLog &Log() { return m_Log; }
    const ZMRasterizerCallLog &Log() const { return m_Log; }

    // The last value each render state, and each (stage, state) of the
    // texture stages, was given since the log was last cleared.
    std::map<DWORD, DWORD> RenderStates() const;
    std::map<std::pair<DWORD, DWORD>, DWORD> StageStates() const;

private:
    // Declared first: the rasterizer writes to it until the engine is gone.
    ZMRasterizerCallLog m_Log;
    ZMTestRenderEngine m_Engine;
    wnd::Node *m_Window = nullptr;
    ZM2_3D::ZMRenderContext *m_RenderContext = nullptr;
};
