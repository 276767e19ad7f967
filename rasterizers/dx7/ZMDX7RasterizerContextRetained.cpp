// Retained mode: the context keeps a copy of the screen under its window and
// draws every frame over it, so that what the window shows beneath the
// engine's drawing stays.

#include "platform/window/window.h"
#include "rasterizers/common/ZMRasterizer.h"
#include "rasterizers/dx7/ZMDX7Rasterizer.h"
#include "rasterizers/dx7/ZMDX7RasterizerContext.h"
#include "rasterizers/dx7/ZMDX7RasterizerDriver.h"

#include <algorithm>
#include <vector>

namespace {

// Screen pixels travel from the primary surface into an off-screen copy and from there to the back
// buffer. UpdateRetainedCopy takes the dirty rectangles, or the whole surface when that is marked
// dirty, reads them from the screen and then fills the back buffer from the copy.
// RestoreRetainedImage goes the other way and puts the copy back on the screen. Both rely on
// RetainedArea to place the window and on RetainedPart to clip, so that no blit reaches past
// either surface.
sys::Rect Intersection(const sys::Rect &iA, const sys::Rect &iB) {
    return sys::Rect{std::max(iA.left, iB.left), std::max(iA.top, iB.top), std::min(iA.right, iB.right),
                     std::min(iA.bottom, iB.bottom)};
}

sys::Rect Offset(const sys::Rect &iRect, int iX, int iY) {
    return sys::Rect{iRect.left + iX, iRect.top + iY, iRect.right + iX, iRect.bottom + iY};
}

} // namespace

void ZMDX7RasterizerContext::SetRetainedMode(BOOL iOn) {
    ZMEngineLockGuard lock(m_Rasterizer);
    ZMRasterizerContext::SetRetainedMode(iOn);
    // A null m_RetainedCopy is what makes UpdateRetainedCopy build a new one and read the whole
    // area again.
    if (!iOn)
        ZMDX7Release(m_RetainedCopy);
}

sys::Rect ZMDX7RasterizerContext::RetainedArea() const {
    sys::Rect area;
    // The empty rectangle makes RetainedPart fail for any part, so a window that cannot be
    // measured copies nothing.
    if (!wnd::GetWindowRect(m_Window, area))
        return sys::Rect();
    const uint32_t styles = wnd::GetStyles(m_Window);
    const uint32_t extended = wnd::GetExStyles(m_Window);
    const int32_t bar = wnd::GetHorizontalScrollBarHeight();
    if (styles & wnd::WS_HSCROLL)
        area.bottom -= bar;
    // The vertical bar's width counts unless the window has none and an
    // extended style that does not put it at the left.
    const BOOL noVerticalBar =
        !(styles & wnd::WS_VSCROLL) && extended != 0 && !(extended & wnd::WS_EX_LEFTSCROLLBAR);
    if (!noVerticalBar && (extended & wnd::WS_EX_LEFTSCROLLBAR))
        area.left += bar;
    else if (!noVerticalBar)
        area.right -= bar;
    // Subtracting the origin brings the area into the primary surface's coordinates, which
    // RetainedPart clips from 0, 0.
    int originX = 0, originY = 0;
    SecondaryMonitorOrigin(originX, originY);
    return Offset(area, -originX, -originY);
}

BOOL ZMDX7RasterizerContext::RetainedPart(const sys::Rect &iArea, sys::Rect &ioCopy,
                                          sys::Rect &oScreen) const {
    ddraw7::SurfaceDesc screen;
    if (!m_Primary || !ddraw7::Succeeded(m_Primary->GetSurfaceDesc(screen)))
        return FALSE;
    // Everything in the copy's coordinates, whose origin is the area's.
    sys::Rect part = Intersection(ioCopy, sys::Rect{0, 0, m_Width, m_Height});
    part = Intersection(part, Offset(iArea, -iArea.left, -iArea.top));
    // With an area at 100, 50 and a screen of 700 × 600, this rectangle is -100, -50, 600, 550. A
    // 640 × 480 copy is cut to 0, 0, 600, 480 and oScreen becomes 100, 50, 700, 530.
    part = Intersection(
        part, sys::Rect{-iArea.left, -iArea.top, screen.width - iArea.left, screen.height - iArea.top});
    if (part.right <= part.left || part.bottom <= part.top)
        return FALSE;
    ioCopy = part;
    oScreen = Offset(part, iArea.left, iArea.top);
    return TRUE;
}

BOOL ZMDX7RasterizerContext::MakeRetainedCopy() {
    ddraw7::SurfaceDesc desc;
    desc.flags = ddraw7::kSdCaps | ddraw7::kSdWidth | ddraw7::kSdHeight;
    desc.caps.caps =
        ddraw7::kCapsOffscreenPlain | (m_Driver->m_Hardware ? 0u : uint32_t(ddraw7::kCapsSystemMemory));
    desc.width = m_Width;
    desc.height = m_Height;
    return ddraw7::Succeeded(m_DirectDraw->CreateSurface(desc, &m_RetainedCopy));
}

BOOL ZMDX7RasterizerContext::UpdateRetainedCopy() {
    if (!m_RetainedCopy) {
        if (!MakeRetainedCopy())
            return FALSE;
        // A new surface holds no picture yet, so single dirty rectangles would leave the rest of
        // it undefined.
        m_WholeSurfaceDirty = TRUE;
    }
    std::vector<sys::Rect> parts;
    if (m_WholeSurfaceDirty)
        parts.push_back(sys::Rect{0, 0, m_Width, m_Height});
    for (int i = 0; !m_WholeSurfaceDirty && i < m_DirtyRects.Size(); ++i) {
        const YxRect &dirty = m_DirtyRects[i];
        parts.push_back(
            sys::Rect{int32_t(dirty.left), int32_t(dirty.top), int32_t(dirty.right), int32_t(dirty.bottom)});
    }
    m_DirtyRects.Resize(0);
    m_WholeSurfaceDirty = FALSE;
    const sys::Rect area = RetainedArea();
    BOOL copied = TRUE;
    for (sys::Rect &part : parts) {
        // A part that lies wholly off the screen is skipped and does not count as a failure.
        sys::Rect screen;
        if (RetainedPart(area, part, screen))
            copied &= ddraw7::Succeeded(m_RetainedCopy->Blt(&part, m_Primary, &screen, ddraw7::kBltWait, 0));
    }
    // The back buffer is filled even when a part failed; the result then still reports that
    // failure.
    return ddraw7::Succeeded(m_BackBuffer->Blt(nullptr, m_RetainedCopy, nullptr, ddraw7::kBltWait, 0)) &&
           copied;
}

BOOL ZMDX7RasterizerContext::RestoreRetainedImage() {
    ZMEngineLockGuard lock(m_Rasterizer);
    if (!m_RetainedMode || !m_RetainedCopy)
        return FALSE;
    // RetainedPart shrinks copy and fills screen before the blit reads them. The blit does not
    // wait for a busy device but fails instead.
    sys::Rect copy{0, 0, m_Width, m_Height}, screen;
    return RetainedPart(RetainedArea(), copy, screen) &&
           ddraw7::Succeeded(m_Primary->Blt(&screen, m_RetainedCopy, &copy, ddraw7::kBltDoNotWait, 0));
}
