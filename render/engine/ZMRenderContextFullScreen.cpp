// Switching a render context between its window and the full screen, and
// between drivers: each switch destroys the rasterizer context and makes a
// new one, and a switch that fails leaves the context as it was before.

#include "engine/core/ZMContext.h"
#include "foundation/system/YxOperatingSystem.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "rasterizers/common/ZMRasterizerDriver.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"

namespace ZM2_3D {

namespace {

// Going full screen records the window's settings, parent and rectangle before the rasterizer
// context is destroyed; RestoreWindow and CreateWindowed use that record both for a failed switch
// and for the later return. Managers are told before and after each full-screen switch, and the
// later call carries the result. A driver change applies only to a windowed context and goes
// through MakeRasterizerContext, with RasterizerContextMade finishing the setup.
constexpr int kToFullScreen = 1;
constexpr int kToWindow = 0;
constexpr DWORD kRasterizerCreated = 1;
constexpr DWORD kClearAll = ZM_RENDER_CLEARZ | ZM_RENDER_CLEARBACK | ZM_RENDER_CLEARSTENCIL;

// The window's rectangle in its parent's client coordinates (the screen's
// without a parent).
YxRect RectInParent(YxWindowHandle iWindow, YxWindowHandle iParent) {
    YxRect rect;
    YxGetWindowRect(iWindow, rect);
    if (!iParent)
        return rect;
    // Corners are converted one by one: with the parent's client origin at screen (100, 50), a
    // window corner at (300, 200) becomes (200, 150).
    YxPoint corners[2] = {{int(rect.left), int(rect.top)}, {int(rect.right), int(rect.bottom)}};
    for (YxPoint &corner : corners)
        YxScreenToClient(iParent, corner);
    return YxRect(float(corners[0].x), float(corners[0].y), float(corners[1].x), float(corners[1].y));
}

} // namespace

// The parent must come back first, because the saved rectangle is in that parent's client
// coordinates.
void ZMRenderContext::RestoreWindow() {
    YxSetParent(m_Window, m_SavedParent);
    const YxRect &r = m_SavedWindowRect;
    YxMoveWindow(m_Window, int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top), TRUE);
}

ZMERROR ZMRenderContext::CreateWindowed() {
    // Working from a copy keeps these arguments unchanged even if m_WindowedSettings is written
    // during Create.
    const ZMSurfaceSettings w = m_WindowedSettings;
    const YxRect rect(float(w.X), float(w.Y), float(w.X + w.Width), float(w.Y + w.Height));
    return Create(m_Window, m_WindowedDriver, &rect, FALSE, w.Bpp, w.ZBpp, w.StencilBpp, 0);
}

ZMERROR ZMRenderContext::GoFullScreen(int iWidth, int iHeight, int iBpp, int iDriver, int iRefreshRate) {
    if (m_FullScreen)
        return ZMERR_ALREADYFULLSCREEN;
    // Without a rasterizer context there is nothing to read, so the earlier windowed settings stay
    // in use for the way back.
    if (m_RasterizerContext)
        ReadSettings(m_WindowedSettings);
    m_SavedParent = YxGetParent(m_Window);
    m_SavedWindowRect = RectInParent(m_Window, m_SavedParent);
    DestroyRasterizerContext();
    m_Context->ExecuteManagersOnPreFullScreen(kToFullScreen, this);
    const YxRect rect(0.0f, 0.0f, float(iWidth), float(iHeight));
    const ZMERROR result = Create(m_Window, iDriver, &rect, TRUE, iBpp, 0, 0, iRefreshRate);
    if (result != ZMERR_OK) {
        RestoreWindow();
        // The result of this call is dropped: managers and caller both receive the full-screen
        // error.
        CreateWindowed();
        m_Context->ExecuteManagersOnPostFullScreen(result, this);
        return result;
    }
    m_Context->ExecuteManagersOnPostFullScreen(result, this);
    m_Scene->UpdateViewport(TRUE, 0);
    // Clearing on both sides of the swap keeps old contents out of the image shown and out of the
    // buffer drawn next.
    Clear(kClearAll, 0);
    BackToFront(0);
    Clear(kClearAll, 0);
    return ZMERR_OK;
}

ZMERROR ZMRenderContext::StopFullScreen() {
    if (!m_FullScreen)
        return ZMERR_OK;
    m_Context->ExecuteManagersOnPreFullScreen(kToWindow, this);
    DestroyRasterizerContext();
    RestoreWindow();
    // A failure here still reaches the managers and the caller through the result.
    const ZMERROR result = CreateWindowed();
    m_Scene->UpdateViewport(TRUE, 0);
    m_Context->ExecuteManagersOnPostFullScreen(result, this);
    return result;
}

BOOL ZMRenderContext::ChangeDriver(int iDriver) {
    if (m_FullScreen || !m_RenderManager || iDriver == m_CurrentDriver)
        return FALSE;
    // A negative index means the current driver and rebuilds its context: with driver 2 current,
    // passing 2 returns FALSE above, while -1 becomes 2 and goes on.
    if (iDriver < 0)
        iDriver = m_CurrentDriver;
    iDriver = DriverForSoftware(iDriver);
    ZMRasterizerDriver *driver = m_RenderManager->GetDriver(iDriver);
    // This test comes before anything is destroyed, so a refused driver costs nothing.
    if (!driver || !(driver->m_2DCaps.Caps & ZM2DCAPS_WINDOWED))
        return FALSE;
    ZMRasterizerDriver *oldDriver = m_RasterizerDriver;
    if (m_RasterizerContext)
        ReadSettings(m_CurrentSettings);
    m_WindowedSettings = m_CurrentSettings;
    DestroyRasterizerContext();
    const ZMRenderSettings &settings = m_RenderManager->GetSettings();
    const int wait = settings.ForceVBLRate ? settings.ForceVBLRate : 1;
    const BOOL created = MakeRasterizerContext(driver, m_WindowedSettings, FALSE, 0, wait);
    if (!created) {
        // Even when the old driver takes over again the answer is FALSE, and the driver indices,
        // written only on success, still name it.
        if (oldDriver && MakeRasterizerContext(oldDriver, m_WindowedSettings, FALSE, 0, wait))
            RasterizerContextMade();
        return FALSE;
    }
    m_WindowedDriver = m_CurrentDriver = iDriver;
    RasterizerContextMade();
    return TRUE;
}

void ZMRenderContext::RasterizerContextMade() {
    ReadSettings(m_CurrentSettings);
    m_Context->ExecuteManagersOnRasterizerEvent(kRasterizerCreated, this);
    // Retained mode is handed to each new rasterizer context, and the projection is marked invalid
    // because it was set up for the previous one.
    m_RasterizerContext->SetRetainedMode(m_RetainedMode);
    m_ProjectionValid = FALSE;
}

} // namespace ZM2_3D
