#pragma once
// An OpenGL render context (EGL, llvmpipe in software) over a render engine
// of its own, on a headless window of the given size: for the tests that
// read back what was drawn.

#include "engine/testing/render/ZMTestRenderEngine.h"
#include "render/engine/ZMRenderContext.h"

#include <memory>
#include <vector>

namespace wnd {
struct Node;
}

// The OpenGL rasterizer's record for a test render engine, drawing in
// software (llvmpipe).
std::vector<ZMRasterizerInfo> ZMGLTestRasterizers();

class ZMGLTestRenderContext {
public:
    ZMGLTestRenderContext(int iWidth, int iHeight);
    ~ZMGLTestRenderContext();
    ZMGLTestRenderContext(const ZMGLTestRenderContext &) = delete;
    ZMGLTestRenderContext &operator=(const ZMGLTestRenderContext &) = delete;

    ZMTestRenderEngine &Engine() { return *m_Engine; }
    ZMTestContext &Context() { return m_Engine->Context(); }
    ZMRenderManager *Manager() const { return m_Engine->Manager(); }
    // Null when no OpenGL driver or no context could be made.
    ZM2_3D::ZMRenderContext *RenderContext() const { return m_RenderContext; }
    ZMRasterizerContext *Raster() const { return m_RenderContext->GetRasterizerContext(); }
    // Through the manager, for tests of what goes with the context; the
    // manager's answer. RenderContext() is null from then on.
    ZMERROR DestroyRenderContext();
    // The buffer's pixels as 32-bit words, top row first; empty when it
    // cannot be read.
    std::vector<DWORD> ReadBack(YXBUFFER_TYPE iBuffer = YXBUFFER_BACKBUFFER) const;
    // Where the rasterizer context's projection puts a point of view space,
    // in pixels of the whole surface with row 0 at the top.
    Yx2DVector ProjectToPixels(const YxVector &iViewPoint) const;

private:
    std::unique_ptr<ZMTestRenderEngine> m_Engine;
    wnd::Node *m_Window = nullptr;
    int m_Width, m_Height;
    ZM2_3D::ZMRenderContext *m_RenderContext = nullptr;
};
