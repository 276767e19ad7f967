#pragma once
// The OpenGL rasterizer's drawing context. This part of it owns the drawing
// surface: Create makes the surface and makes it current, describes the
// driver from it when that was not done with a live context yet, and places
// it; MakeCurrent, the present of BackToFront and destruction work on it.
// Drawing, states and textures are built on the surface made here.

#include "platform/gl/gl.h"
#include "rasterizers/common/ZMRasterizerContext.h"

class ZMGLRasterizerDriver;
class ZMGLSurface;

class ZMGLRasterizerContext : public ZMRasterizerContext {
public:
    explicit ZMGLRasterizerContext(ZMGLRasterizerDriver *iDriver);
    // Makes the surface current, deletes every device object, clears the
    // rasterizer's full-screen context, releases and deletes the surface.
    ~ZMGLRasterizerContext() override;

    // Stores the request (negative or zero bits become 0), makes the surface
    // and makes it current, completes the driver's description, places the
    // surface; FALSE when no surface can be made.
    BOOL Create(YxWindowHandle iWindow, int iX, int iY, int iWidth, int iHeight, int iBpp, BOOL iFullscreen,
                int iRefreshRate, int iZBpp, int iStencilBpp) override;
    // Ends an open scene, applies the swap interval the render engine asks
    // for (m_WaitVbl) when it changed, and presents the back buffer.
    BOOL BackToFront() override;
    // Makes the surface current, or releases it.
    BOOL MakeCurrent(BOOL iOn) override;

    ZMGLSurface *GetSurface() const { return m_Surface; }
    ZMGLRasterizerDriver *GetGLDriver() const { return m_GLDriver; }
    YxWindowHandle GetWindow() const { return m_Window; }
    BOOL IsFullscreen() const { return m_Fullscreen; }
    int GetColorBits() const { return m_Bpp; }
    int GetDepthBits() const { return m_ZBpp; }
    int GetStencilBits() const { return m_StencilBpp; }
    YX_PIXELFORMAT GetPixelFormat() const { return m_PixelFormat; }
    // -1 until the first present.
    int GetSwapIntervalApplied() const { return m_SwapIntervalApplied; }

protected:
    // The surface reads the request and writes back what it got.
    friend class ZMGLSurface;

    ZMGLRasterizerDriver *m_GLDriver;
    ZMGLSurface *m_Surface = nullptr;
    gl::SwapIntervalProc m_SwapIntervalEXT = nullptr;
    int m_SwapIntervalApplied = -1;
};
