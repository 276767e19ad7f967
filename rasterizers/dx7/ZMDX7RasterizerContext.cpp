/*
 * Draws into a window or the full screen through DirectDraw 7 surfaces and a Direct3D 7 device.
 * Create notes the request and CreateObjects builds the chain in a fixed order: cooperative level,
 * primary, back buffer, clipper, device, depth buffer, states. A frame runs from BeginScene to
 * EndScene, and BackToFront shows it by a flip or a blit. Resize tears down part of the chain with
 * Destroy(FALSE) and calls Create again. While objects are built or torn down m_Busy is set, and
 * Clear, BackToFront and Resize refuse to work.
 */
#include "rasterizers/dx7/ZMDX7RasterizerContext.h"

#include "foundation/system/YxOperatingSystem.h"
#include "rasterizers/common/ZMRasterizer.h"
#include "rasterizers/dx7/ZMDX7Rasterizer.h"
#include "rasterizers/dx7/ZMDX7RasterizerDriver.h"
#include "rasterizers/dx7/ZMDX7TextureFormats.h"

#include <algorithm>
#include <vector>

namespace {

// Device render states set once a device is made.
constexpr DWORD kDeviceExtents = 138;

// The cull mode the device gets for the engine's, by winding.
constexpr DWORD kCullModes[2][4] = {{1, 1, 2, 3}, {1, 1, 3, 2}};

// Exclusive full-screen access is what allows the mode change and the flipping chain. FpuPreserve
// has Direct3D save and restore the FPU state around its work, whereas the windowed set declares
// the FPU already set up for it.
constexpr uint32_t kFullscreenCooperation = ddraw7::kCoopExclusive | ddraw7::kCoopFullScreen |
                                            ddraw7::kCoopNoWindowChanges | ddraw7::kCoopAllowReboot |
                                            ddraw7::kCoopMultithreaded | ddraw7::kCoopFpuPreserve;
constexpr uint32_t kWindowedCooperation =
    ddraw7::kCoopNormal | ddraw7::kCoopMultithreaded | ddraw7::kCoopFpuSetup;

// A surface that is still busy counts as lost too, so BackToFront answers both in the same way.
bool Lost(ddraw7::Result iResult) {
    return iResult == ddraw7::kSurfaceLost || iResult == ddraw7::kWasStillDrawing;
}

// A surface that lost its memory gets it back before something is attached to it.
void RestoreIfLost(ddraw7::Surface *iSurface) {
    if (iSurface && iSurface->IsLost() == ddraw7::kSurfaceLost)
        iSurface->Restore();
}

sys::Rect ToRect(const YxRect &iRect) {
    return sys::Rect{int32_t(iRect.left), int32_t(iRect.top), int32_t(iRect.right), int32_t(iRect.bottom)};
}

} // namespace

ZMDX7RasterizerContext::ZMDX7RasterizerContext(ZMDX7RasterizerDriver *iDriver)
    : ZMRasterizerContext(iDriver), m_DX7Driver(iDriver) {
    // States marked as handled reach the switch in SetRenderState instead of going straight to the
    // device. The two vertex-blend states have no case there: they are accepted and not sent.
    for (DWORD state : {DWORD(YXRENDERSTATE_CULLMODE), DWORD(YXRENDERSTATE_INVERSEWINDING),
                        DWORD(YXRENDERSTATE_VERTEXBLEND), DWORD(YXRENDERSTATE_INDEXEDVERTEXBLENDENABLE)})
        SetRenderStateHandled(state, TRUE);
    SetRenderStateIgnored(YXRENDERSTATE_TEXTURETARGET, TRUE);
}

ZMDX7RasterizerContext::~ZMDX7RasterizerContext() {
    Destroy(TRUE);
}

BOOL ZMDX7RasterizerContext::Create(YxWindowHandle iWindow, int iX, int iY, int iWidth, int iHeight, int iBpp,
                                    BOOL iFullscreen, int iRefreshRate, int iZBpp, int iStencilBpp) {
    ZMEngineLockGuard lock(m_Rasterizer);
    // A window is needed for the clipper and for the position of the blit; full screen can do
    // without one.
    if (!iFullscreen && !iWindow)
        return FALSE;
    // Forgotten, not released: on a resize, Destroy has already released them.
    for (ddraw7::Surface *&depth : m_TargetDepths)
        depth = nullptr;
    ddraw7::SurfaceDesc desktop;
    if (!ddraw7::GetDesktopMode(desktop))
        return FALSE;
    const int desktopBits = int(desktop.pixelFormat.bitCount);
    // A hardware driver in a window works with the desktop's depth and takes 16 or 32 bits. On a
    // 24-bit desktop the call ends here, before an object is made.
    if (m_Driver->m_Hardware && !iFullscreen && desktopBits != 16 && desktopBits != 32)
        return FALSE;
    m_Busy = TRUE;
    m_Window = iWindow;
    m_Fullscreen = iFullscreen;
    m_PosX = iX;
    m_PosY = iY;
    m_Width = iWidth;
    m_Height = iHeight;
    // Full screen with a positive iBpp uses that; all other cases start from the desktop's depth.
    // CreateBackBuffer later replaces it with the depth of the surface it got.
    m_Bpp = iFullscreen && iBpp > 0 ? iBpp : desktopBits;
    m_RefreshRate = iRefreshRate;
    // The requested values are kept apart because the current ones are overwritten by what was
    // really made, and a resize must ask for the original ones again.
    m_ZBpp = m_RequestedZBpp = iZBpp;
    m_StencilBpp = m_RequestedStencilBpp = iStencilBpp;
    m_RequestedBpp = iBpp;
    // A size below 1 is filled from the client area less the offset: a client 800 wide with iX 100
    // gives 700. Full screen, or an unreadable client area, gives 640 by 480.
    if (iWindow && (iWidth < 1 || iHeight < 1)) {
        YxRect client;
        const BOOL known = !iFullscreen && YxGetClientRect(iWindow, client);
        m_Width = known ? int(client.GetWidth()) - iX : 640;
        m_Height = known ? int(client.GetHeight()) - iY : 480;
    }
    if (!CreateObjects()) {
        // Drops whatever part of the chain exists and also clears m_Busy.
        Destroy(TRUE);
        return FALSE;
    }
    m_Busy = FALSE;
    return TRUE;
}

// A resize keeps the DirectDraw object, Direct3D and the primary surface.
BOOL ZMDX7RasterizerContext::CreateObjects() {
    if (!m_DirectDraw)
        m_DirectDraw = ZMDX7CreateDirectDraw(m_DX7Driver->m_DirectDrawGuid);
    if (!m_DirectDraw)
        return FALSE;
    // Saved before the mode change and the move below, so that Destroy can put the window back.
    if (m_Fullscreen && m_Window) {
        m_SavedParent = YxGetParent(m_Window);
        YxRect rect;
        if (YxGetWindowRect(m_Window, rect)) {
            const int saved[4] = {int(rect.left), int(rect.top), int(rect.right), int(rect.bottom)};
            std::copy(saved, saved + 4, m_SavedRect);
        }
    }
    // The order matters: DirectDraw makes no surface before a cooperative level is set, and the
    // full-screen back buffer is taken from the primary.
    if (!SetCooperation() || !CreatePrimary() || !CreateBackBuffer())
        return FALSE;
    if (!m_Direct3D && !ddraw7::Succeeded(m_DirectDraw->QueryDirect3D(&m_Direct3D)))
        return FALSE;
    if (!m_Fullscreen && !CreateClipper())
        return FALSE;
    // The device renders into the back buffer, which must therefore exist by now.
    if (!ddraw7::Succeeded(m_Direct3D->CreateDevice(m_DX7Driver->GetDeviceKind(), m_BackBuffer, &m_Device)))
        return FALSE;
    if (m_Fullscreen && m_Window) {
        YxSetParent(m_Window, nullptr);
        YxMoveWindow(m_Window, 0, 0, m_Width, m_Height, TRUE);
    }
    // Comes after the device, because AttachDepthBuffer sets the render target on it again.
    if (!CreateDepthBuffer(m_RequestedZBpp, TRUE))
        return FALSE;
    SetInitialStates();
    // Plain copies of the pointers, without references of their own; Destroy blanks them together
    // with the objects.
    m_Data = ZMDX7ImplementationData{
        m_BackBuffer, m_Primary, m_DepthBuffer, m_DirectDraw, m_Direct3D, m_Clipper, m_Device, 0, 0x700};
    UpdateObjectArrays(m_Rasterizer, ZMRASTERIZER_ALLOBJECTS);
    // This entry makes BackToFront flip instead of blit.
    if (m_Fullscreen)
        m_Rasterizer->SetFullScreenContext(this);
    return TRUE;
}

BOOL ZMDX7RasterizerContext::SetCooperation() {
    if (!m_Fullscreen)
        return ddraw7::Succeeded(m_DirectDraw->SetCooperativeLevel(m_Window, kWindowedCooperation));
    // The exclusive level must be granted before the display mode may change; if it is refused,
    // the mode is not touched.
    return ddraw7::Succeeded(m_DirectDraw->SetCooperativeLevel(m_Window, kFullscreenCooperation)) &&
           ddraw7::Succeeded(m_DirectDraw->SetDisplayMode(m_Width, m_Height, m_Bpp, m_RefreshRate, 0));
}

BOOL ZMDX7RasterizerContext::CreatePrimary() {
    // A primary that survived Destroy(FALSE) is used again.
    if (m_Primary)
        return TRUE;
    ddraw7::SurfaceDesc desc;
    desc.flags = ddraw7::kSdCaps;
    desc.caps.caps = ddraw7::kCapsPrimarySurface;
    // Full screen asks for a flipping chain: the primary with one back buffer attached.
    if (m_Fullscreen) {
        desc.flags |= ddraw7::kSdBackBufferCount;
        desc.caps.caps |= ddraw7::kCapsFlip | ddraw7::kCapsComplex | ddraw7::kCaps3DDevice;
        desc.backBufferCount = 1;
    }
    // The antialiasing hint is tried first; if the surface is refused, the same request goes out
    // again without it.
    if (m_Antialias) {
        desc.caps.caps2 |= ddraw7::kCaps2HintAntialiasing;
        if (ddraw7::Succeeded(m_DirectDraw->CreateSurface(desc, &m_Primary)))
            return TRUE;
        desc.caps.caps2 &= ~uint32_t(ddraw7::kCaps2HintAntialiasing);
    }
    return ddraw7::Succeeded(m_DirectDraw->CreateSurface(desc, &m_Primary));
}

BOOL ZMDX7RasterizerContext::CreateBackBuffer() {
    if (m_Fullscreen) {
        ddraw7::SurfaceCaps caps;
        caps.caps = ddraw7::kCapsBackBuffer;
        // GetAttachedSurface adds a reference, so Destroy releases this back buffer just like one
        // created for a window.
        if (!ddraw7::Succeeded(m_Primary->GetAttachedSurface(caps, &m_BackBuffer)))
            return FALSE;
    } else {
        ddraw7::SurfaceDesc desc;
        desc.flags = ddraw7::kSdCaps | ddraw7::kSdWidth | ddraw7::kSdHeight;
        // A driver without hardware renders in system memory, so its surface must be placed there.
        desc.caps.caps = ddraw7::kCapsOffscreenPlain | ddraw7::kCaps3DDevice |
                         (m_Driver->m_Hardware ? 0u : uint32_t(ddraw7::kCapsSystemMemory));
        desc.width = m_Width;
        desc.height = m_Height;
        if (!ddraw7::Succeeded(m_DirectDraw->CreateSurface(desc, &m_BackBuffer)))
            return FALSE;
    }
    // The windowed request names no pixel format, so the format and depth are read back from the
    // surface that was made.
    ddraw7::SurfaceDesc made;
    if (!ddraw7::Succeeded(m_BackBuffer->GetSurfaceDesc(made)))
        return FALSE;
    YxImageDesc format;
    ZMDX7DescribePixelFormat(made.pixelFormat, format);
    m_Bpp = int(made.pixelFormat.bitCount);
    m_PixelFormat = YxImageDescToPixelFormat(format);
    // Fills the new surface with 0, since its first contents are undefined. A failed fill fails
    // the whole creation.
    return ddraw7::Succeeded(
        m_BackBuffer->Blt(nullptr, nullptr, nullptr, ddraw7::kBltColorFill | ddraw7::kBltWait, 0));
}

BOOL ZMDX7RasterizerContext::CreateClipper() {
    // The clipper follows the window's visible region, so blits to the primary do not paint over
    // windows in front.
    return ddraw7::Succeeded(m_DirectDraw->CreateClipper(0, &m_Clipper)) &&
           ddraw7::Succeeded(m_Clipper->SetWindow(m_Window)) &&
           ddraw7::Succeeded(m_Primary->SetClipper(m_Clipper));
}

// For the wanted count (24 bits stand for 32) the format with the most
// stencil bits, the later one on a tie; the first format when none has it.
BOOL ZMDX7RasterizerContext::CreateDepthBuffer(int iBits, BOOL iMayRetry) {
    const XArray<ddraw7::PixelFormat> &formats = m_DX7Driver->m_DepthFormats;
    if (formats.Size() == 0)
        return FALSE;
    // A count of 0 or less asks for the depth of the back buffer.
    int wanted = iBits > 0 ? iBits : m_Bpp;
    if (wanted == 24)
        wanted = 32;
    const ddraw7::PixelFormat *chosen = nullptr;
    // With 32/0, 16/0 and 32/8 (depth/stencil bits) and 32 wanted, 32/0 is taken first and then
    // replaced by 32/8.
    for (int i = 0; i < formats.Size(); ++i)
        if (int(formats[i].bitCount) == wanted && (!chosen || formats[i].stencilBits >= chosen->stencilBits))
            chosen = &formats[i];
    if (!chosen)
        chosen = &formats[0];
    if (AttachDepthBuffer(*chosen))
        return TRUE;
    // One more try with the back buffer's depth: if a 32-bit buffer fails beside a 16-bit back
    // buffer, 16 is asked for. Passing FALSE ends the recursion, and a format that already had
    // that depth is not tried again.
    return iMayRetry && int(chosen->bitCount) != m_Bpp && CreateDepthBuffer(m_Bpp, FALSE);
}

BOOL ZMDX7RasterizerContext::AttachDepthBuffer(const ddraw7::PixelFormat &iFormat) {
    ddraw7::SurfaceDesc desc;
    desc.flags = ddraw7::kSdCaps | ddraw7::kSdWidth | ddraw7::kSdHeight | ddraw7::kSdPixelFormat;
    // The depth buffer has the size of the back buffer and lies in the same kind of memory, as the
    // two are used as a pair.
    desc.caps.caps = ddraw7::kCapsZBuffer | (m_Driver->m_Hardware ? 0u : uint32_t(ddraw7::kCapsSystemMemory));
    desc.width = m_Width;
    desc.height = m_Height;
    desc.pixelFormat = iFormat;
    ddraw7::Surface *depth = nullptr;
    if (!ddraw7::Succeeded(m_DirectDraw->CreateSurface(desc, &depth)))
        return FALSE;
    RestoreIfLost(m_Primary);
    RestoreIfLost(m_BackBuffer);
    if (!ddraw7::Succeeded(m_BackBuffer->AddAttachedSurface(depth))) {
        depth->Release();
        return FALSE;
    }
    // The device was made before this surface existed; setting the same target again makes it take
    // up the attached depth buffer.
    if (!ddraw7::Succeeded(m_Device->SetRenderTarget(m_BackBuffer))) {
        // Detached before the release, or the back buffer would keep the refused surface and block
        // the retry.
        m_BackBuffer->DeleteAttachedSurface(depth);
        depth->Release();
        return FALSE;
    }
    // Written on success alone, so the members describe the buffer that is really attached; Clear
    // relies on the two counts.
    m_DepthBuffer = depth;
    m_ZBpp = int(iFormat.bitCount);
    m_StencilBpp = int(iFormat.stencilBits);
    return TRUE;
}

void ZMDX7RasterizerContext::SetInitialStates() {
    const YxViewportParams viewport = {0, 0, m_Width, m_Height, 0.0f, 1.0f};
    ZMRasterizerContext::SetViewport(&viewport);
    // The device is new, so the remembered state values no longer tell what it holds. This must
    // come before the SetRenderState calls below.
    InvalidateStateCache();
    m_Device->SetViewport(ddraw7::Viewport{0, 0, m_Width, m_Height, 0.0f, 1.0f});
    m_Device->SetRenderState(kDeviceExtents, FALSE);
    SetRenderState(YXRENDERSTATE_NORMALIZENORMALS, TRUE);
    SetRenderState(YXRENDERSTATE_LOCALVIEWER, TRUE);
    SetRenderState(YXRENDERSTATE_COLORVERTEX, FALSE);
    if (m_Antialias)
        m_Device->SetRenderState(YXRENDERSTATE_ANTIALIAS, 2);
}

// With iFull FALSE the DirectDraw object, Direct3D and the primary stay for the next Create.
// Pointers are tested before release, so a half-built context can be destroyed as well.
void ZMDX7RasterizerContext::Destroy(BOOL iFull) {
    ZMEngineLockGuard lock(m_Rasterizer);
    if (iFull)
        FlushObjects(ZMRASTERIZER_ALLOBJECTS);
    m_Busy = TRUE;
    RestoreRetainedImage();
    ZMDX7Release(m_RetainedCopy);
    ReleaseTargetDepths();
    ZMDX7Release(m_SavedTarget);
    // Another context may own the full-screen entry; it is cleared only when it is this one.
    if (m_Rasterizer && m_Rasterizer->GetFullScreenContext() == this)
        m_Rasterizer->SetFullScreenContext(nullptr);
    if (m_Fullscreen && m_DirectDraw) {
        // The mode is restored while the exclusive level is still held, and the level is lowered
        // afterwards.
        m_DirectDraw->RestoreDisplayMode();
        m_DirectDraw->SetCooperativeLevel(m_Window, ddraw7::kCoopNormal);
        if (m_SavedParent) {
            // The saved rectangle holds edges, so the size is their difference: 100, 50, 740, 530
            // gives 640 by 480.
            YxMoveWindow(m_Window, m_SavedRect[0], m_SavedRect[1], m_SavedRect[2] - m_SavedRect[0],
                         m_SavedRect[3] - m_SavedRect[1], TRUE);
            YxSetParent(m_Window, m_SavedParent);
        }
        m_SavedParent = nullptr;
    }
    // The device goes before the surfaces it renders to. References left on it are logged and then
    // released by force.
    if (m_Device && !ZMDX7ReleaseAll(m_Device))
        ZMDX7DebugOutput("Device Destroy : Invalid Device Reference Count\n");
    m_Device = nullptr;
    ZMDX7Release(m_DepthBuffer);
    ZMDX7Release(m_BackBuffer);
    ZMDX7Release(m_Clipper);
    if (iFull) {
        ZMDX7Release(m_Primary);
        ZMDX7Release(m_Direct3D);
        if (m_DirectDraw && !ZMDX7ReleaseAll(m_DirectDraw))
            ZMDX7DebugOutput("Device Destroy : Invalid DirectDraw Reference Count\n");
        m_DirectDraw = nullptr;
    } else {
        // Textures and sprites stay through a resize, as the DirectDraw object does; the other
        // kinds of object are flushed.
        FlushObjects(ZMRASTERIZER_ALLOBJECTS & ~DWORD(ZMRASTERIZER_TEXTURE | ZMRASTERIZER_SPRITE));
    }
    m_Data = ZMDX7ImplementationData();
    m_InScene = FALSE;
    m_Busy = FALSE;
}

void ZMDX7RasterizerContext::ReleaseTargetDepths() {
    for (ddraw7::Surface *&depth : m_TargetDepths)
        ZMDX7Release(depth);
}

void ZMDX7RasterizerContext::ReleaseDeviceObjects() {
    // A target whose surfaces go would keep refusing every new target.
    EndTextureTarget();
    ReleaseTargetDepths();
    ZMDX7Release(m_RetainedCopy);
    FlushObjects(ZMRASTERIZER_TEXTURE | ZMRASTERIZER_SPRITE | ZMRASTERIZER_VERTEXBUFFER);
}

BOOL ZMDX7RasterizerContext::Resize(int iX, int iY, int iWidth, int iHeight, DWORD iFlags) {
    // Bit 1 of iFlags keeps the position and bit 2 keeps the size, so a negative size is refused
    // only when it would be used. Full screen does not resize.
    if (m_Busy || m_Fullscreen || (!(iFlags & 2) && (iWidth < 0 || iHeight < 0)))
        return FALSE;
    m_Rasterizer->RaiseEvent(this, ZMRASTERIZER_EVENT_PRERESIZE);
    {
        ZMEngineLockGuard lock(m_Rasterizer);
        ZMDX7Release(m_RetainedCopy);
    }
    const BOOL made = ResizeSurfaces(iX, iY, iWidth, iHeight, iFlags);
    // Raised after a failed resize too, so each PRERESIZE gets its POSTRESIZE.
    m_Rasterizer->RaiseEvent(this, ZMRASTERIZER_EVENT_POSTRESIZE);
    return made;
}

BOOL ZMDX7RasterizerContext::ResizeSurfaces(int iX, int iY, int iWidth, int iHeight, DWORD iFlags) {
    if (!(iFlags & 1)) {
        m_PosX = iX;
        m_PosY = iY;
    }
    if (iFlags & 2)
        return TRUE;
    YxRect client;
    // A zero in either dimension replaces both by the client area less the offset. If that cannot
    // be read, the zero goes on to Create, which has its own fallback.
    if ((iWidth == 0 || iHeight == 0) && YxGetClientRect(m_Window, client)) {
        iWidth = int(client.GetWidth()) - m_PosX;
        iHeight = int(client.GetHeight()) - m_PosY;
    }
    if (iWidth == m_Width && iHeight == m_Height)
        return TRUE;
    const int oldWidth = m_Width, oldHeight = m_Height;
    Destroy(FALSE);
    // If the new size fails, Create has already destroyed everything, and the second call builds
    // the old size from nothing. TRUE can therefore mean that the old size is back.
    return Create(m_Window, m_PosX, m_PosY, iWidth, iHeight, m_RequestedBpp, FALSE, m_RefreshRate,
                  m_RequestedZBpp, m_RequestedStencilBpp) ||
           Create(m_Window, m_PosX, m_PosY, oldWidth, oldHeight, m_RequestedBpp, FALSE, m_RefreshRate,
                  m_RequestedZBpp, m_RequestedStencilBpp);
}

BOOL ZMDX7RasterizerContext::Clear(DWORD iFlags, DWORD iColor, float iZ, DWORD iStencil, int iRectCount,
                                   const YxRect *iRects) {
    ZMEngineLockGuard lock(m_Rasterizer);
    if (m_Busy || !m_Device)
        return FALSE;
    uint32_t flags = 0;
    // In retained mode the colour is left out here, and UpdateRetainedCopy runs after the clear
    // instead. Depth and stencil are dropped when the context has no bits for them.
    if ((iFlags & YXCLEAR_BACKBUFFER) && m_Bpp && !m_RetainedMode)
        flags |= ddraw7::kClearTarget;
    if ((iFlags & YXCLEAR_DEPTH) && m_ZBpp)
        flags |= ddraw7::kClearZBuffer;
    if ((iFlags & YXCLEAR_STENCIL) && m_StencilBpp)
        flags |= ddraw7::kClearStencil;
    std::vector<sys::Rect> rects;
    for (int i = 0; iRects && i < iRectCount; ++i)
        rects.push_back(ToRect(iRects[i]));
    // Without rectangles the count is 0 and the device clears the whole target.
    const int count = int(rects.size());
    ddraw7::Result result =
        m_Device->Clear(count, count ? rects.data() : nullptr, flags, iColor, iZ, iStencil);
    // With no depth buffer present the device refuses the whole call, so the colour is cleared
    // alone.
    if (result == ddraw7::kZBufferNotPresent)
        result = m_Device->Clear(count, count ? rects.data() : nullptr, flags & ddraw7::kClearTarget, iColor,
                                 iZ, iStencil);
    if (m_RetainedMode && !UpdateRetainedCopy())
        return FALSE;
    return ddraw7::Succeeded(result);
}

BOOL ZMDX7RasterizerContext::BackToFront() {
    ZMEngineLockGuard lock(m_Rasterizer);
    if (m_Busy || !m_Device)
        return FALSE;
    // The frame must be complete before it is shown, so a scene still open is closed here.
    if (m_InScene)
        EndScene();
    const ddraw7::Result result =
        m_Rasterizer->GetFullScreenContext() == this ? PresentFullscreen() : PresentWindowed();
    if (Lost(result)) {
        // Listeners hear of the loss before the textures, sprites and vertex buffers are flushed.
        m_Rasterizer->RaiseEvent(this, ZMRASTERIZER_EVENT_LOST);
        ReleaseDeviceObjects();
        return FALSE;
    }
    return ddraw7::Succeeded(result);
}

ddraw7::Result ZMDX7RasterizerContext::PresentFullscreen() {
    const uint32_t flags =
        m_WaitVbl ? uint32_t(ddraw7::kFlipWait) : ddraw7::kFlipDoNotWait | ddraw7::kFlipNoVSync;
    const ddraw7::Result result = m_Primary->Flip(flags);
    // A flip that was refused, for instance because the previous one is pending, is repeated with
    // waiting. A lost surface fails again, and BackToFront sees that result.
    return ddraw7::Succeeded(result) ? result : m_Primary->Flip(ddraw7::kFlipWait);
}

ddraw7::Result ZMDX7RasterizerContext::PresentWindowed() {
    YxRect window;
    if (!YxGetWindowRect(m_Window, window))
        return ddraw7::kFailed;
    int x = int(window.left) + m_PosX, y = int(window.top) + m_PosY;
    int originX = 0, originY = 0;
    // The primary of a secondary monitor starts at that monitor's corner. A window at 2020 with
    // m_PosX 10 on a monitor starting at 1920 lands at 2030 - 1920 = 110.
    SecondaryMonitorOrigin(originX, originY);
    x -= originX;
    y -= originY;
    int width = m_Width, height = m_Height;
    if (m_RetainedMode) {
        // The part of the back buffer over the window, scroll bars left out.
        const sys::Rect area = RetainedArea();
        x = area.left + m_PosX;
        y = area.top + m_PosY;
        // An area 900 wide over an 800 wide back buffer is cut to 800, and a negative width
        // becomes 0.
        width = std::clamp(area.right - area.left, 0, m_Width);
        height = std::clamp(area.bottom - area.top, 0, m_Height);
    }
    const sys::Rect destination = {x, y, x + width, y + height};
    // Same size as the destination, so the blit never scales.
    const sys::Rect source = {0, 0, width, height};
    // A blit is not tied to the refresh as a flip is, so the wait comes first.
    if (m_WaitVbl)
        m_DirectDraw->WaitForVerticalBlank();
    m_Primary->SetClipper(m_Clipper);
    const ddraw7::Result result = m_Primary->Blt(&destination, m_BackBuffer, &source, ddraw7::kBltWait, 0);
    m_Primary->SetClipper(nullptr);
    return result;
}

void ZMDX7RasterizerContext::SecondaryMonitorOrigin(int &oX, int &oY) const {
    ddraw7::MonitorInfo monitor;
    // Leaves oX and oY as they are for the primary display or an unknown monitor; the caller must
    // set them to 0 beforehand.
    if (m_DX7Driver->m_PrimaryDisplay || !ddraw7::GetMonitorInfo(m_DX7Driver->m_Monitor, monitor))
        return;
    oX = monitor.monitor.left;
    oY = monitor.monitor.top;
}

BOOL ZMDX7RasterizerContext::BeginScene() {
    ZMEngineLockGuard lock(m_Rasterizer);
    // Direct3D does not nest scenes, so a second call just reports the open one.
    if (m_InScene)
        return TRUE;
    if (!m_Device)
        return FALSE;
    ZMRasterizerContext::BeginScene();
    // Stays FALSE when the device refuses, so the next call tries again.
    m_InScene = ddraw7::Succeeded(m_Device->BeginScene());
    return m_InScene;
}

BOOL ZMDX7RasterizerContext::EndScene() {
    ZMEngineLockGuard lock(m_Rasterizer);
    // Cleared whatever the device answers, so a failed end does not block the next BeginScene.
    m_InScene = FALSE;
    return m_Device && ddraw7::Succeeded(m_Device->EndScene());
}

BOOL ZMDX7RasterizerContext::SetViewport(const YxViewportParams *iViewport) {
    ZMEngineLockGuard lock(m_Rasterizer);
    // Without a device the result is FALSE even if the base class took the viewport.
    if (!ZMRasterizerContext::SetViewport(iViewport) || !m_Device)
        return FALSE;
    const ddraw7::Viewport viewport = {iViewport->X,      iViewport->Y,    iViewport->Width,
                                       iViewport->Height, iViewport->MinZ, iViewport->MaxZ};
    return ddraw7::Succeeded(m_Device->SetViewport(viewport));
}

BOOL ZMDX7RasterizerContext::SetRenderState(DWORD iState, DWORD iValue) {
    // Tested first, because the state is used as an index further on.
    if (iState >= DWORD(YXRENDERSTATE_COUNT))
        return FALSE;
    if (ZMRasterizerContext::SetRenderState(iState, iValue))
        return TRUE;
    if (!(GetRenderStateFlags(iState) & ZMSTATE_HANDLED))
        return SendRenderState(iState, iValue);
    switch (iState) {
    case YXRENDERSTATE_CULLMODE:
        // Modes 0 and 1 both become 1 (no culling). Mode 2 becomes 2 normally and 3 with inverse
        // winding; mode 3 the other way round. Values from 4 up are refused, as the table ends
        // there.
        return iValue < 4 && SendRenderState(iState, kCullModes[m_InverseWinding ? 1 : 0][iValue]);
    case YXRENDERSTATE_INVERSEWINDING:
        m_InverseWinding = iValue != 0;
        // The device is not told here. Dropping the valid mark lets the next cull mode through
        // even if its value is unchanged, and it is then translated for the new winding.
        m_RenderStates[YXRENDERSTATE_CULLMODE].Flags &= ~DWORD(ZMSTATE_VALID);
        return TRUE;
    default:
        return TRUE;
    }
}

BOOL ZMDX7RasterizerContext::SendRenderState(DWORD iState, DWORD iValue) {
    ZMEngineLockGuard lock(m_Rasterizer);
    return m_Device && ddraw7::Succeeded(m_Device->SetRenderState(iState, iValue));
}

BOOL ZMDX7RasterizerContext::GetRenderState(DWORD iState, DWORD *oValue) {
    // The winding lives in m_InverseWinding, so it is answered from there; a null oValue is
    // accepted for it.
    if (iState != YXRENDERSTATE_INVERSEWINDING)
        return ZMRasterizerContext::GetRenderState(iState, oValue);
    if (oValue)
        *oValue = m_InverseWinding;
    return TRUE;
}

void *ZMDX7RasterizerContext::GetImplementationData() {
    // The address stays the same for the context's lifetime, but its contents change with Create
    // and Destroy, so callers should read the pointers afresh after a resize.
    return &m_Data;
}

// This call and the two below do nothing in this context and report that with FALSE.
BOOL ZMDX7RasterizerContext::MakeCurrent(BOOL) {
    return FALSE;
}

BOOL ZMDX7RasterizerContext::SetDrawBuffer(int) {
    return FALSE;
}

BOOL ZMDX7RasterizerContext::Flush() {
    return FALSE;
}
