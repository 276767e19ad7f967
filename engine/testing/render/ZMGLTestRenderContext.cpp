/*
 * Brings up a software OpenGL context on a window of its own, lets a test read its pixels back,
 * and takes it down again. The constructor can leave the context null, so RenderContext() has to
 * be checked before Raster() or ProjectToPixels() is used.
 */
#include "engine/testing/render/ZMGLTestRenderContext.h"

#include "platform/testing/MesaDrivers.h"
#include "platform/window/window.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "rasterizers/opengl/ZMGLRasterizer.h"

#include <cstdlib>

std::vector<ZMRasterizerInfo> ZMGLTestRasterizers() {
    // Set before the rasterizer record is filled in; the final 1 replaces a value already in the
    // environment.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    ZMRasterizerInfo info;
    ZMGLRasterizerInfo(&info);
    return {info};
}

ZMGLTestRenderContext::ZMGLTestRenderContext(int iWidth, int iHeight) : m_Width(iWidth), m_Height(iHeight) {
    m_Engine = std::make_unique<ZMTestRenderEngine>(ZMGLTestRasterizers());
    m_Window = wnd::CreateNode("Render", "Render", nullptr, nullptr, sys::Rect{0, 0, iWidth, iHeight}, 0);
    if (!m_Window || Manager()->GetRenderDriverCount() < 1)
        return;
    const ZMIntRect rect{0, 0, iWidth, iHeight};
    m_RenderContext = static_cast<ZM2_3D::ZMRenderContext *>(
        Manager()->CreateRenderContext(m_Window, 0, &rect, FALSE, 32, 24, 8));
}

ZMGLTestRenderContext::~ZMGLTestRenderContext() {
    if (m_RenderContext)
        DestroyRenderContext();
    // The engine goes while the window that its context was made on still exists.
    m_Engine.reset();
    if (m_Window)
        wnd::DestroyNode(m_Window);
    KeepMesaDriversLoaded();
}

ZMERROR ZMGLTestRenderContext::DestroyRenderContext() {
    const ZMERROR result = Manager()->DestroyRenderContext(m_RenderContext);
    m_RenderContext = nullptr;
    return result;
}

std::vector<DWORD> ZMGLTestRenderContext::ReadBack(YXBUFFER_TYPE iBuffer) const {
    if (!m_RenderContext)
        return {};
    YxImageDesc image;
    image.Image = nullptr;
    // With no destination this call only gives the size in bytes: 64 x 64 pixels of 4 bytes make
    // 16384, so 4096 words.
    const int bytes = Raster()->CopyToMemoryBuffer(nullptr, iBuffer, image);
    std::vector<DWORD> pixels(size_t(bytes > 0 ? bytes / 4 : 0));
    image.Image = reinterpret_cast<BYTE *>(pixels.data());
    if (bytes <= 0 || Raster()->CopyToMemoryBuffer(nullptr, iBuffer, image) != bytes)
        return {};
    return pixels;
}

Yx2DVector ZMGLTestRenderContext::ProjectToPixels(const YxVector &iViewPoint) const {
    const YxMatrix &p = Raster()->GetProjectionMatrix();
    float clip[4];
    // The point is a row vector with w = 1, so row p[3] is added unscaled.
    for (int c = 0; c < 4; ++c)
        clip[c] = iViewPoint.x * p[0][c] + iViewPoint.y * p[1][c] + iViewPoint.z * p[2][c] + p[3][c];
    // With a width of 640, clip x = 0 over w = 1 lands on 320; y is flipped because clip space
    // points up.
    return Yx2DVector((clip[0] / clip[3] + 1.0f) * 0.5f * float(m_Width),
                      (1.0f - clip[1] / clip[3]) * 0.5f * float(m_Height));
}
