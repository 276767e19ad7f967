// The resolutions the player exchanges with the composition, the main
// window's place and the cursor clip.

#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMRenderContext.h"
#include "foundation/math/YxVector.h"
#include "platform/window/window.h"
#include "player/CPlayerEngine.h"
#include "render/engine/ZMRenderManager.h"

#include <algorithm>
#include <cmath>

namespace {

// The attribute's value parameter when it holds exactly iSize bytes: a
// composition may give the name a type of its own.
ZMParameter *ValueOf(ZMLevel *iLevel, int iType, int iSize) {
    // A negative type is GetAttributeType's answer for a name that is not registered, so it is
    // refused before the level is asked.
    if (!iLevel || iType < 0 || !iLevel->HasAttribute(iType))
        return nullptr;
    ZMObject *object = iLevel->GetAttributeParameter(iType);
    if (!object || !ZMIsChildClassOf(object, ZMCID_PARAMETER))
        return nullptr;
    // The class test above makes this cast valid. The size test then lets callers hand GetValue a
    // variable of iSize bytes without it being overrun.
    auto *parameter = static_cast<ZMParameter *>(object);
    return parameter->GetDataSize() == iSize ? parameter : nullptr;
}

// A size the composition asks for, when it is one a display can show: a
// NaN, a size of 0 or less, or one beyond the largest mode keeps the old.
int SizeOr(float iValue, int iLargest, int iOld) {
    // Converting a NaN or an out-of-range float to int is undefined, so the tests come before the
    // cast. With iLargest 1920, 1024.7 gives 1024, while 0.5 and 1921 give iOld. An iLargest of 0
    // refuses every size.
    if (!std::isfinite(iValue) || iValue < 1.0f || iValue > float(iLargest))
        return iOld;
    return int(iValue);
}

} // namespace

int CPlayerEngine::DriverFamily() {
    ZMDriverDesc *description =
        m_RenderManager ? m_RenderManager->GetRenderDriverDescription(m_Driver) : nullptr;
    return description ? int(description->Caps2D.Family) : -1;
}

// Width and height are maximised separately, so the pair need not be a real mode: 1600x900 and
// 1280x1024 give 1600x1024. Without a driver description both stay 0, which makes SizeOr keep the
// old sizes.
void CPlayerEngine::LargestModeSize(int &oWidth, int &oHeight) {
    oWidth = oHeight = 0;
    ZMDriverDesc *description =
        m_RenderManager ? m_RenderManager->GetRenderDriverDescription(m_Driver) : nullptr;
    for (int i = 0; description && i < description->DisplayModes.Size(); ++i) {
        oWidth = std::max(oWidth, description->DisplayModes[i].Width);
        oHeight = std::max(oHeight, description->DisplayModes[i].Height);
    }
}

BOOL CPlayerEngine::ReadSize(int iAttribute, int &ioWidth, int &ioHeight) {
    ZMParameter *parameter = ValueOf(m_Level, GetAttributeType(iAttribute), int(sizeof(Yx2DVector)));
    if (!parameter)
        return FALSE;
    // Each axis falls back by itself: with largest sizes 1920x1080 and 800x600 in use, a request
    // of 1024x5000 becomes 1024x600. TRUE therefore means that the attribute was there, not that a
    // size changed.
    Yx2DVector size{float(ioWidth), float(ioHeight)};
    parameter->GetValue(&size, TRUE);
    int largestWidth = 0, largestHeight = 0;
    LargestModeSize(largestWidth, largestHeight);
    ioWidth = SizeOr(size.x, largestWidth, ioWidth);
    ioHeight = SizeOr(size.y, largestHeight, ioHeight);
    return TRUE;
}

int CPlayerEngine::ReadWindowedResolution() {
    // ReadSize writes straight into the members, so the old sizes are copied first to detect a
    // change. An attribute that repeats the current size gives 0.
    const int oldWidth = m_WindowedWidth, oldHeight = m_WindowedHeight;
    if (!ReadSize(CPLAYER_WINDOWEDRESOLUTION, m_WindowedWidth, m_WindowedHeight))
        return 0;
    return m_WindowedWidth != oldWidth || m_WindowedHeight != oldHeight;
}

int CPlayerEngine::ReadFullscreenResolution() {
    // The resolution attribute decides alone: without it a depth attribute is not even read.
    if (!ValueOf(m_Level, GetAttributeType(CPLAYER_FULLSCREENRESOLUTION), int(sizeof(Yx2DVector))))
        return 0;
    const int oldWidth = m_FullscreenWidth, oldHeight = m_FullscreenHeight, oldBpp = m_FullscreenBpp;
    if (ZMParameter *bpp = ValueOf(m_Level, GetAttributeType(CPLAYER_FULLSCREENBPP), int(sizeof(int))))
        bpp->GetValue(&m_FullscreenBpp, TRUE);
    ReadSize(CPLAYER_FULLSCREENRESOLUTION, m_FullscreenWidth, m_FullscreenHeight);
    // ReadSize limits each axis only, so size and depth are checked here together as one mode of
    // the driver. On refusal all three go back and the level is rewritten to show what is in use;
    // the result is then 0.
    if (!CheckFullscreenMode(FALSE)) {
        m_FullscreenWidth = oldWidth;
        m_FullscreenHeight = oldHeight;
        m_FullscreenBpp = oldBpp;
        WriteResolutionAttributes();
    }
    return m_FullscreenWidth != oldWidth || m_FullscreenHeight != oldHeight || m_FullscreenBpp != oldBpp;
}

// Each attribute is written independently, and one that is absent or of another size is skipped.
// The attribute types must have been looked up first, as StartLevel does; until then they are -1
// and nothing is written.
void CPlayerEngine::WriteResolutionAttributes() {
    const int vector = int(sizeof(Yx2DVector));
    if (ZMParameter *windowed = ValueOf(m_Level, GetAttributeType(CPLAYER_WINDOWEDRESOLUTION), vector)) {
        const Yx2DVector size{float(m_WindowedWidth), float(m_WindowedHeight)};
        windowed->SetValue(&size, vector);
    }
    if (ZMParameter *fullscreen = ValueOf(m_Level, GetAttributeType(CPLAYER_FULLSCREENRESOLUTION), vector)) {
        const Yx2DVector size{float(m_FullscreenWidth), float(m_FullscreenHeight)};
        fullscreen->SetValue(&size, vector);
    }
    if (ZMParameter *bpp = ValueOf(m_Level, GetAttributeType(CPLAYER_FULLSCREENBPP), int(sizeof(int))))
        bpp->SetValue(&m_FullscreenBpp, int(sizeof(int)));
}

int CPlayerEngine::ClipMouse(int iOn) {
    if (!iOn)
        return wnd::ClipCursor(nullptr);
    if (!m_RenderContext)
        return 0;
    YxRect rect;
    m_RenderContext->GetWindowRect(rect, TRUE);
    const sys::Rect clip{int32_t(rect.left), int32_t(rect.top), int32_t(rect.right), int32_t(rect.bottom)};
    return wnd::ClipCursor(&clip);
}

void CPlayerEngine::CentreMainWindow() {
    // Only computes the rectangle; the callers move the window. On a 1920x1080 screen an 800x600
    // window gets left 560 and top 240, and AdjustWindowRect then adds the caption's frame around
    // that client area.
    const int left = (wnd::GetScreenWidth() - m_WindowedWidth) / 2;
    const int top = (wnd::GetScreenHeight() - m_WindowedHeight) / 2;
    sys::Rect rect{left, top, left + m_WindowedWidth, top + m_WindowedHeight};
    wnd::AdjustWindowRect(rect, wnd::WS_CAPTION, false);
    m_SavedWindowRect = {rect.left, rect.top, rect.right, rect.bottom};
}

void CPlayerEngine::RemoveSizeBox() {
    wnd::SetStyles(m_MainWindow, wnd::GetStyles(m_MainWindow) & ~wnd::WS_SIZEBOX);
}

void CPlayerEngine::CoverScreen() {
    sys::Rect rect;
    // Saved before the window is moved, or the full-screen rectangle would be stored instead. If
    // the query fails, the earlier rectangle stays.
    if (wnd::GetWindowRect(m_MainWindow, rect))
        m_SavedWindowRect = {rect.left, rect.top, rect.right, rect.bottom};
    wnd::SetWindowPos(m_MainWindow, wnd::ZOrder::Topmost, 0, 0, m_FullscreenWidth, m_FullscreenHeight, 0);
    RemoveSizeBox();
}

void CPlayerEngine::OnActivateApp(int iActivated) {
    // Moving and minimising windows during a switch can itself change the activation; m_Switching
    // keeps that from starting a second switch inside the first.
    if (!m_RenderContext || m_Switching)
        return;
    const BOOL fullScreen = m_RenderContext->IsFullScreen();
    // Acts only when activation and display mode disagree, so a repeated notification changes
    // nothing.
    if ((iActivated == 0 && fullScreen) || (iActivated == 1 && !fullScreen))
        SwitchFullscreen();
}
