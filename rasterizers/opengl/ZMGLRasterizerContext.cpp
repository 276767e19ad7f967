#include "rasterizers/opengl/ZMGLRasterizerContext.h"

#include "rasterizers/common/ZMRasterizer.h"
#include "rasterizers/opengl/ZMGLRasterizerDriver.h"
#include "rasterizers/opengl/ZMGLSurface.h"

ZMGLRasterizerContext::ZMGLRasterizerContext(ZMGLRasterizerDriver *iDriver)
    : ZMRasterizerContext(iDriver), m_GLDriver(iDriver) {}

ZMGLRasterizerContext::~ZMGLRasterizerContext() {
    if (m_Surface)
        m_Surface->MakeCurrent(TRUE);
    FlushObjects(ZMRASTERIZER_ALLOBJECTS);
    m_Rasterizer->SetFullScreenContext(nullptr);
    if (m_Surface)
        m_Surface->MakeCurrent(FALSE);
    delete m_Surface;
    m_Surface = nullptr;
}

BOOL ZMGLRasterizerContext::Create(YxWindowHandle iWindow, int iX, int iY, int iWidth, int iHeight, int iBpp,
                                   BOOL iFullscreen, int iRefreshRate, int iZBpp, int iStencilBpp) {
    m_Window = iWindow;
    m_PosX = iX;
    m_PosY = iY;
    m_Width = iWidth > 0 ? iWidth : 0;
    m_Height = iHeight > 0 ? iHeight : 0;
    m_Bpp = iBpp > 0 ? iBpp : 0;
    m_ZBpp = iZBpp > 0 ? iZBpp : 0;
    m_StencilBpp = iStencilBpp > 0 ? iStencilBpp : 0;
    m_Fullscreen = iFullscreen;
    m_RefreshRate = iRefreshRate;
    m_SwapIntervalApplied = -1;

    delete m_Surface;
    m_Surface = new ZMGLSurface(m_GLDriver, this);
    if (!m_Surface->Create()) {
        delete m_Surface;
        m_Surface = nullptr;
        return FALSE;
    }
    m_Surface->MakeCurrent(TRUE);
    if (!m_GLDriver->m_CapsUpToDate)
        m_GLDriver->DetectCaps(m_GLDriver->GetWindow(), m_GLDriver->m_Hardware, m_GLDriver->m_Stereo);
    m_Surface->Reposition(0);
    m_Surface->MakeCurrent(TRUE);

    if (m_GLDriver->m_Found.SwapControl)
        m_SwapIntervalEXT = reinterpret_cast<gl::SwapIntervalProc>(gl::GetProcAddress("wglSwapIntervalEXT"));
    if (m_Fullscreen)
        m_Rasterizer->SetFullScreenContext(this);
    return TRUE;
}

BOOL ZMGLRasterizerContext::BackToFront() {
    if (m_InScene)
        EndScene();
    if (!m_Surface)
        return FALSE;
    const int interval = m_WaitVbl ? 1 : 0;
    if (m_SwapIntervalEXT && interval != m_SwapIntervalApplied) {
        m_SwapIntervalEXT(interval);
        m_SwapIntervalApplied = interval;
    }
    return m_Surface->Present();
}

BOOL ZMGLRasterizerContext::MakeCurrent(BOOL iOn) {
    return m_Surface && m_Surface->MakeCurrent(iOn);
}
