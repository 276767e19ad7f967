// Switching the render context between full screen and a centred window.

#include "engine/core/ZMContext.h"
#include "engine/core/ZMRenderContext.h"
#include "platform/window/window.h"
#include "player/CPlayerEngine.h"

namespace {

constexpr int kFamilyDirectX = 0;

} // namespace

int CPlayerEngine::SwitchFullscreen() {
    if (!m_RenderContext || !m_FullscreenAvailable)
        return 0;
    m_Switching = TRUE;
    if (m_RenderContext->IsFullScreen()) {
        // Read before centring, so that the window takes the size the composition last wrote.
        ReadWindowedResolution();
        m_Context->Pause();
        m_RenderContext->StopFullScreen();
        // Bottom is 0 until a rectangle has been saved, so the size box is left alone on a first
        // switch back that had none.
        if (m_SavedWindowRect.Bottom != 0 && !m_RenderContext->IsFullScreen())
            RemoveSizeBox();
        // Replaces the rectangle CoverScreen saved: the window comes back centred, not where it
        // stood before.
        CentreMainWindow();
        const CPlayerRect &rect = m_SavedWindowRect;
        wnd::SetWindowPos(m_MainWindow, wnd::ZOrder::NoTopmost, rect.Left, rect.Top, rect.Right - rect.Left,
                          rect.Bottom - rect.Top, 0);
        // Paused until the switch back to full screen.
        wnd::ShowWindow(m_MainWindow, wnd::SW_MINIMIZE);
    } else {
        ReadFullscreenResolution();
        m_Context->Pause();
        m_RenderContext->GoFullScreen(m_FullscreenWidth, m_FullscreenHeight, m_FullscreenBpp, m_Driver, 0);
        m_Context->Play();
        // GoFullScreen's result is not used, so the context is asked whether it really is full
        // screen before the window covers the screen.
        if (DriverFamily() == kFamilyDirectX && m_RenderContext->IsFullScreen())
            CoverScreen();
    }
    m_Switching = FALSE;
    // Done last because the render window's rectangle may have changed; a clear m_MouseClipped
    // releases the cursor.
    ClipMouse(m_MouseClipped);
    return 1;
}

int CPlayerEngine::SwitchResolution() {
    if (!m_RenderContext)
        return 0;
    if (m_RenderContext->IsFullScreen()) {
        // An unchanged or refused mode still counts as handled, and skips leaving and re-entering
        // full screen.
        if (!ReadFullscreenResolution())
            return 1;
        m_Context->Pause();
        m_RenderContext->StopFullScreen();
        m_RenderContext->GoFullScreen(m_FullscreenWidth, m_FullscreenHeight, m_FullscreenBpp, m_Driver, 0);
        if (DriverFamily() == kFamilyDirectX && m_RenderContext->IsFullScreen())
            CoverScreen();
        m_Context->Play();
        return 1;
    }
    if (!ReadWindowedResolution())
        return 1;
    RemoveSizeBox();
    CentreMainWindow();
    const CPlayerRect &rect = m_SavedWindowRect;
    wnd::SetWindowPos(m_MainWindow, wnd::ZOrder::Top, rect.Left, rect.Top, rect.Right - rect.Left,
                      rect.Bottom - rect.Top, 0);
    // The flags make the position and the z-order argument ignored, so only the size changes,
    // matching the Resize that follows.
    wnd::SetWindowPos(m_RenderWindow, wnd::ZOrder::Top, 0, 0, m_WindowedWidth, m_WindowedHeight,
                      wnd::SWP_NOZORDER | wnd::SWP_NOMOVE);
    m_RenderContext->Resize(0, 0, m_WindowedWidth, m_WindowedHeight, 0);
    return 1;
}
