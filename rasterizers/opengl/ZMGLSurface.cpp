/*
 * Builds and tears down what a rasterizer context draws into: a window or memory device, its pixel
 * format and the GL rendering context. Create takes a snapshot of the context's settings, switches
 * the display for fullscreen, makes the window and then the device, and picks a format from the
 * startup table, with the system's own choice as second try. Setting a format can lead to a
 * multisample search that destroys and remakes window, device and rendering context, so these
 * handles may change until Create returns. The format finally in use is written back to the
 * context. DropAll undoes the window, device and rendering context, and Release also restores the
 * display mode.
 */
#include "rasterizers/opengl/ZMGLSurface.h"

#include "foundation/images/YxPixelFormat.h"
#include "rasterizers/opengl/ZMGLRasterizer.h"
#include "rasterizers/opengl/ZMGLRasterizerContext.h"
#include "rasterizers/opengl/ZMGLRasterizerDriver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Window styles of the surfaces' windows, with their Windows values.
constexpr uint32_t WS_CHILD = 0x40000000;
constexpr uint32_t WS_DISABLED = 0x08000000;
constexpr uint32_t WS_CLIPSIBLINGS = 0x04000000;
constexpr uint32_t WS_CLIPCHILDREN = 0x02000000;
constexpr uint32_t WS_MAXIMIZE = 0x01000000;
constexpr uint32_t WM_ERASEBKGND = 0x0014;

// The flags a format request carries.
enum RequestFlags : DWORD {
    kRequestHardwareWindow = 15,
    kRequestSoftwareWindow = 7,
    kRequestNoWindow = 9,
    // This bit is contained in 15 and 7 but not in 9, so FindFormat demands window support only
    // when there is a window.
    kRequestNeedsWindowFormat = 4,
    kRequestStereo = 16,
};
constexpr int kNoFormatDistance = 100000;

// The fallback's descriptor flags.
constexpr uint32_t kFallbackHardwareWindow = gl::kDoubleBuffer | gl::kDrawToWindow | gl::kSupportOpenGl;
constexpr uint32_t kFallbackSoftwareWindow = kFallbackHardwareWindow | gl::kGenericFormat;
constexpr uint32_t kFallbackNoWindow =
    gl::kDrawToBitmap | gl::kSupportGdi | gl::kSupportOpenGl | gl::kGenericFormat | gl::kGenericAccelerated;

// Samples as the choice is asked for them: 1 becomes 2, other counts the
// highest power of two not above them.
int RoundSamples(int iSamples) {
    if (iSamples <= 0)
        return 0;
    if (iSamples == 1)
        return 2;
    // For 6 samples, power goes 1, 2, 4 and stops there because 8 is above 6.
    int power = 1;
    while (power * 2 <= iSamples)
        power *= 2;
    return power;
}

// Five bits at shift 11 give 0x1F << 11 = 0xF800. A channel without bits gives an empty mask;
// iBits must stay below 32, as a shift by the full width is undefined.
DWORD ChannelMask(int iBits, int iShift) {
    return iBits > 0 ? ((1u << iBits) - 1) << iShift : 0;
}

} // namespace

ZMGLSurface::ZMGLSurface(ZMGLRasterizerDriver *iDriver, ZMGLRasterizerContext *iContext)
    : m_Driver(iDriver), m_Context(iContext) {}

ZMGLSurface::~ZMGLSurface() {
    Release();
}

// Later steps and every rebuild work from this copy, so the values asked for survive
// WriteBackFormat changing the context's own.
ZMGLSurface::Request ZMGLSurface::ReadRequest() const {
    Request request;
    if (!m_Context)
        return request;
    const ZMGLRasterizerContext &context = *m_Context;
    request.Owner = context.m_Window;
    request.X = context.m_PosX;
    request.Y = context.m_PosY;
    request.Width = context.m_Width;
    request.Height = context.m_Height;
    request.ColorBits = context.m_Bpp;
    request.DepthBits = context.m_ZBpp;
    request.StencilBits = context.m_StencilBpp;
    request.Samples = int(context.m_Antialias);
    request.RefreshRate = context.m_RefreshRate;
    request.Fullscreen = context.m_Fullscreen;
    return request;
}

BOOL ZMGLSurface::Create() {
    m_Request = ReadRequest();
    // A failed switch has made nothing yet, so this return needs no Release; the failures after it
    // do, which also restores the display.
    if (m_Request.Fullscreen && !SwitchDisplay())
        return FALSE;
    if (!MakeWindow() || !MakeDevice()) {
        Release();
        return FALSE;
    }
    // Format numbers start at 1 here: 0 from either search means that no format was found.
    const int listed = FindFormat();
    BOOL made = listed && UseFormat(listed);
    if (!made) {
        // A device takes one format: the fallback starts on a new one.
        DropAll();
        made = MakeWindow() && MakeDevice();
        const int chosen = made ? FallbackFormat() : 0;
        made = chosen && UseFormat(chosen);
    }
    if (!made) {
        Release();
        return FALSE;
    }
    // The multisample search may have replaced m_Format, so the context learns the depths of the
    // format in use and not those first chosen.
    WriteBackFormat(m_Format);
    return TRUE;
}

BOOL ZMGLSurface::SwitchDisplay() {
    // One missing dimension discards the other too: 800 by 0 becomes 640 by 480 at 16 bits.
    // Request and context are both changed so that later sizing agrees with the mode set.
    if (m_Request.Width == 0 || m_Request.Height == 0) {
        m_Request.Width = m_Context->m_Width = 640;
        m_Request.Height = m_Context->m_Height = 480;
        m_Request.ColorBits = m_Context->m_Bpp = 16;
        m_Request.RefreshRate = m_Context->m_RefreshRate = 0;
    }
    const wnd::DisplayMode mode = {m_Request.Width, m_Request.Height, m_Request.ColorBits,
                                   m_Request.RefreshRate};
    if (!wnd::ChangeDisplayMode(mode))
        return FALSE;
    // Set only after the mode has changed, so Release restores the display only if this surface
    // switched it.
    m_DisplaySwitched = TRUE;
    PlaceFullscreen();
    return TRUE;
}

// Does nothing while there is no window; MakeWindow calls it again once a fullscreen window
// exists.
void ZMGLSurface::PlaceFullscreen() {
    if (!m_Window)
        return;
    wnd::MoveWindow(m_Window, 0, 0, m_Request.Width, m_Request.Height);
    wnd::SetFullScreen(m_Window, true);
}

// Three cases: a context without an owner window gets no window and still succeeds, which sends
// MakeDevice to a memory device; a surface without a context gets a 16 by 16 disabled window
// without a parent; otherwise a child window covers the owner's client area.
BOOL ZMGLSurface::MakeWindow() {
    if (m_Context && !m_Request.Owner)
        return TRUE;
    char name[32];
    snprintf(name, sizeof(name), "GL_%d", int(intptr_t(this)));
    const char *className = ZMGLGetStartupData().ClassName;
    if (!m_Context) {
        m_Window = wnd::CreateNode(className, name, WindowProcedure, nullptr, sys::Rect{0, 0, 16, 16},
                                   WS_DISABLED | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    } else {
        sys::Rect client;
        if (!wnd::GetClientRect(m_Request.Owner, client))
            return FALSE;
        const uint32_t styles = m_Request.Fullscreen
                                    ? WS_CHILD | WS_DISABLED | WS_CLIPCHILDREN | WS_MAXIMIZE
                                    : WS_CHILD | WS_DISABLED | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
        m_Window = wnd::CreateNode(className, name, WindowProcedure, m_Request.Owner, client, styles);
        if (m_Window && m_Request.Fullscreen)
            PlaceFullscreen();
        if (m_Window)
            wnd::Show(m_Window, true);
    }
    if (!m_Window)
        return FALSE;
    // WindowProcedure finds its surface through this value, and DropAll clears it before
    // destroying the window.
    wnd::SetUserData(m_Window, intptr_t(this));
    return TRUE;
}

BOOL ZMGLSurface::MakeDevice() {
    if (!m_Window) {
        // Without a window the bitmap has to have a depth, so an unspecified one becomes 32 bits.
        m_Device = gl::CreateMemoryDevice(m_Request.Width, m_Request.Height,
                                          m_Request.ColorBits ? m_Request.ColorBits : 32);
        return m_Device != nullptr;
    }
    int width = m_Request.Width, height = m_Request.Height;
    sys::Rect client;
    // If either dimension is missing, both come from the client area, whose left and top are 0, so
    // right and bottom are its size. The device is never asked for less than 1 by 1.
    if ((width <= 0 || height <= 0) && wnd::GetClientRect(m_Window, client)) {
        width = client.right;
        height = client.bottom;
    }
    m_Device = gl::GetWindowDevice(m_Window, width > 0 ? width : 1, height > 0 ? height : 1);
    return m_Device != nullptr;
}

// Picks the table entry with the smallest sum of colour, depth and stencil differences, after
// dropping those that fail on hardware, window or stereo support. For a request of 32/24/8, an
// entry of 32/16/8 is at distance 8.
int ZMGLSurface::FindFormat() const {
    const BOOL hardware = m_Driver->m_Hardware;
    DWORD flags = !m_Window ? kRequestNoWindow : hardware ? kRequestHardwareWindow : kRequestSoftwareWindow;
    if (m_Driver->m_Stereo)
        flags |= kRequestStereo;
    const int color = m_Request.ColorBits ? m_Request.ColorBits : 16;
    const int stencil = m_Request.StencilBits ? m_Request.StencilBits : 8;
    const XArray<ZMGLPixelFormatEntry> &formats = ZMGLGetStartupData().PixelFormats;
    int best = 0, bestDistance = kNoFormatDistance;
    for (int i = 0; i < formats.Size(); ++i) {
        const ZMGLPixelFormatEntry &entry = formats[i];
        // The stereo bits are compared as numbers, so kRequestStereo has to keep the same value as
        // ZMGLPF_STEREO.
        if (BOOL(entry.Hardware) != hardware ||
            ((flags & kRequestNeedsWindowFormat) && (entry.Flags & ZMGLPF_WINDOW) != ZMGLPF_WINDOW) ||
            (entry.Flags & ZMGLPF_STEREO) != (flags & kRequestStereo))
            continue;
        // With no depth requested, each entry is measured against a depth that suits its own
        // colour: 32 for entries above 16 colour bits, 16 for the rest.
        const int depth = m_Request.DepthBits ? m_Request.DepthBits : entry.ColorBits > 16 ? 32 : 16;
        const int distance =
            abs(color - entry.ColorBits) + abs(depth - entry.DepthBits) + abs(stencil - entry.StencilBits);
        // The strict comparison keeps the earlier of two equally near entries, so the order of the
        // table matters.
        if (distance < bestDistance) {
            best = int(entry.Index);
            bestDistance = distance;
        }
    }
    return best;
}

// Leaves the choice to the system. Unlike FindFormat, it passes unspecified colour and depth on as
// 0; only stencil gets a default.
int ZMGLSurface::FallbackFormat() const {
    gl::PixelFormat request;
    request.flags = !m_Window              ? kFallbackNoWindow
                    : m_Driver->m_Hardware ? kFallbackHardwareWindow
                                           : kFallbackSoftwareWindow;
    request.pixelType = gl::kTypeRgba;
    request.colorBits = m_Request.ColorBits;
    request.depthBits = m_Request.DepthBits;
    request.stencilBits = m_Request.StencilBits ? m_Request.StencilBits : 8;
    return gl::ChoosePixelFormat(m_Device, request);
}

BOOL ZMGLSurface::UseFormat(int iFormat) {
    gl::PixelFormat described;
    // Only the success of the description counts here; its contents are not read. The format must
    // be set before the rendering context is created on the device.
    if (!gl::DescribePixelFormat(m_Device, iFormat, &described) || !gl::SetPixelFormat(m_Device, iFormat))
        return FALSE;
    m_RenderingContext = gl::CreateContext(m_Device);
    if (!m_RenderingContext)
        return FALSE;
    // m_Format is passed by reference and must hold the working format first, because a failed
    // search pass rebuilds with it.
    m_Format = iFormat;
    return RefineMultisample(m_Format);
}

// Looks for a better format through the extension, lowering the demands until one is found. TRUE
// with ioFormat unchanged means the plain format stays in use; FALSE means a rebuild failed and
// the surface is not usable.
BOOL ZMGLSurface::RefineMultisample(int &ioFormat) {
    const char *extensions = m_Driver->m_Extensions.CStr();
    if (!strcasestr(extensions, "WGL_ARB_pixel_format"))
        return TRUE;
    gl::ChoosePixelFormatProc choose = nullptr;
    for (const char *name : {"wglChoosePixelFormatARB", "wglChoosePixelFormatEXT", "wglChoosePixelFormat"})
        if (!choose)
            choose = reinterpret_cast<gl::ChoosePixelFormatProc>(gl::GetProcAddress(name));
    if (!choose)
        return TRUE;
    int samples = m_Request.Samples;
    if (samples && !strcasestr(extensions, "WGL_ARB_multisample"))
        samples = 0;
    samples = RoundSamples(samples);
    int depth = m_Request.DepthBits;
    for (;;) {
        // Needed in every pass: Remake creates a new rendering context but does not select it, and
        // the format query is made with one current.
        MakeCurrent(TRUE);
        const std::vector<int> attributes = FormatAttributes(samples, depth);
        int format = 0;
        unsigned count = 0;
        const BOOL found =
            choose(m_Device, attributes.data(), nullptr, 1, &format, &count) && count > 0 && format > 0;
        if (!found) {
            // Without samples there is nothing left to lower, so the surface stays as the last
            // pass built it.
            if (samples == 0)
                return TRUE;
            // Starting at 8 samples and 32 depth bits, failures lead to 4, then 2, then 2 samples
            // with 24 depth bits, then none with 24. With 24 bits or fewer from the start, the
            // second round at 2 samples is skipped.
            samples /= 2;
            if (samples == 1) {
                if (depth <= 24) {
                    samples = 0;
                } else {
                    depth = 24;
                    samples = 2;
                }
            }
        }
        // A failed pass rebuilds too, with the format already held, so the next query starts from
        // a fresh window and device.
        if (!Remake(found ? format : ioFormat))
            return FALSE;
        if (found) {
            ioFormat = format;
            return TRUE;
        }
    }
}

// Builds the list as name and value pairs; the closing pair of zeros ends it and must stay last.
std::vector<int> ZMGLSurface::FormatAttributes(int iSamples, int iDepth) const {
    std::vector<int> attributes;
    auto add = [&attributes](int iName, int iValue) { attributes.insert(attributes.end(), {iName, iValue}); };
    add(m_Window ? gl::kAttribDrawToWindow : gl::kAttribDrawToBitmap, 1);
    if (m_Driver->m_Hardware) {
        add(gl::kAttribAcceleration, gl::kFullAcceleration);
        add(gl::kAttribSupportGdi, 1);
    } else {
        add(gl::kAttribAcceleration, gl::kGenericAcceleration);
        add(gl::kAttribSupportOpenGl, 1);
    }
    add(gl::kAttribDoubleBuffer, 1);
    if (m_Driver->m_Stereo)
        add(gl::kAttribStereo, 1);
    add(gl::kAttribPixelType, gl::kTypeRgbaArb);
    // Alpha is asked for separately from colour: a request of 32, or an unspecified one, becomes
    // 24 colour bits plus 8 alpha bits, while 16 and 24 ask for no alpha.
    add(gl::kAttribColorBits, m_Request.ColorBits == 16 ? 16 : 24);
    if (m_Request.ColorBits != 16 && m_Request.ColorBits != 24)
        add(gl::kAttribAlphaBits, 8);
    // An unspecified depth is left out of the list, which puts no demand on the depth buffer.
    if (iDepth)
        add(gl::kAttribDepthBits, iDepth);
    add(gl::kAttribStencilBits, m_Request.StencilBits ? m_Request.StencilBits : 8);
    if (iSamples) {
        add(gl::kAttribSampleBuffers, 1);
        add(gl::kAttribSamples, iSamples);
    }
    add(0, 0);
    return attributes;
}

// Replaces the window as well as the device, so any copy of the old handles is stale afterwards.
// On FALSE, parts already made remain until Create drops them.
BOOL ZMGLSurface::Remake(int iFormat) {
    DropAll();
    if (!MakeWindow() || !MakeDevice())
        return FALSE;
    gl::PixelFormat described;
    if (!gl::DescribePixelFormat(m_Device, iFormat, &described) || !gl::SetPixelFormat(m_Device, iFormat))
        return FALSE;
    m_RenderingContext = gl::CreateContext(m_Device);
    return m_RenderingContext != nullptr;
}

void ZMGLSurface::WriteBackFormat(int iFormat) {
    gl::PixelFormat format;
    if (!m_Context || !gl::DescribePixelFormat(m_Device, iFormat, &format))
        return;
    ZMGLRasterizerContext &context = *m_Context;
    context.m_Bpp = format.colorBits;
    context.m_ZBpp = format.depthBits;
    context.m_StencilBpp = format.stencilBits;
    // A 16-bit colour, 16-bit depth format with 8 stencil bits is reported as having no stencil;
    // one of 32/24/8 keeps its 8.
    if (context.m_StencilBpp > 7 && context.m_Bpp <= 16 && context.m_ZBpp <= 16)
        context.m_StencilBpp = 0;
    YxImageDesc layout;
    layout.BitsPerPixel = format.colorBits;
    layout.RedMask = ChannelMask(format.redBits, format.redShift);
    layout.GreenMask = ChannelMask(format.greenBits, format.greenShift);
    layout.BlueMask = ChannelMask(format.blueBits, format.blueShift);
    layout.AlphaMask = ChannelMask(format.alphaBits, format.alphaShift);
    context.m_PixelFormat = YxImageDescToPixelFormat(layout);
}

// Turning off releases whichever rendering context is current on the thread, even one of another
// surface. Turning on fails until both device and rendering context exist.
BOOL ZMGLSurface::MakeCurrent(BOOL iOn) {
    if (!iOn)
        return gl::MakeCurrent(nullptr, nullptr);
    return m_Device && m_RenderingContext && gl::MakeCurrent(m_Device, m_RenderingContext);
}

BOOL ZMGLSurface::Present() {
    return gl::SwapBuffers(m_Device);
}

// Bit 1 of iFlags skips the move and bit 2 skips the resize, so 0 does both and 3 only returns
// TRUE. A resize ends by making the rendering context current, and its result is returned.
BOOL ZMGLSurface::Reposition(DWORD iFlags) {
    if (!m_Context)
        return FALSE;
    const ZMGLRasterizerContext &context = *m_Context;
    sys::Rect client;
    if (!(iFlags & 1) && m_Window && wnd::GetClientRect(m_Window, client))
        wnd::MoveWindow(m_Window, context.m_PosX, context.m_PosY, client.right, client.bottom);
    if (iFlags & 2)
        return TRUE;
    if (m_Window) {
        // The window rectangle is in screen coordinates while a child is moved in those of its
        // parent, so the corner is converted to keep the window in place while its size changes.
        sys::Rect rect;
        wnd::GetWindowRect(m_Window, rect);
        sys::Point corner{rect.left, rect.top};
        if (wnd::Node *parent = wnd::GetParent(m_Window))
            wnd::ScreenToClient(parent, corner);
        wnd::MoveWindow(m_Window, corner.x, corner.y, context.m_Width, context.m_Height);
    }
    // An empty size leaves the device at its previous dimensions.
    if (context.m_Width > 0 && context.m_Height > 0)
        gl::ResizeDevice(m_Device, context.m_Width, context.m_Height);
    return MakeCurrent(TRUE);
}

void ZMGLSurface::DropAll() {
    // The rendering context is deselected before it is deleted, but only if it is this surface's
    // own, so another surface stays current.
    if (m_RenderingContext && gl::GetCurrentContext() == m_RenderingContext)
        gl::MakeCurrent(nullptr, nullptr);
    gl::DeleteContext(m_RenderingContext);
    m_RenderingContext = nullptr;
    gl::ReleaseDevice(m_Device);
    m_Device = nullptr;
    if (m_Window) {
        // Messages sent while the window is being destroyed then find no surface to act on.
        wnd::SetUserData(m_Window, 0);
        wnd::DestroyNode(m_Window);
    }
    m_Window = nullptr;
}

// Restoring the mode is kept out of DropAll so that Create and Remake can replace the window
// without switching the display back and forth.
void ZMGLSurface::Release() {
    DropAll();
    if (m_DisplaySwitched)
        wnd::RestoreDisplayMode();
    m_DisplaySwitched = FALSE;
}

intptr_t ZMGLSurface::WindowProcedure(wnd::Node *iNode, uint32_t iMessage, uintptr_t iWParam,
                                      intptr_t iLParam) {
    ZMGLSurface *surface = reinterpret_cast<ZMGLSurface *>(wnd::GetUserData(iNode));
    switch (iMessage) {
    case wnd::WM_ACTIVATEAPP:
        // Leaving the program changes nothing: these windows have no place above others to give up.
        if (surface && iWParam && surface->m_Request.Fullscreen) {
            // A nonzero iWParam means the program is being activated: the fullscreen window takes
            // its place again and its rendering context is selected again.
            surface->PlaceFullscreen();
            surface->MakeCurrent(TRUE);
        }
        return 1;
    case WM_ERASEBKGND:
        // Reports the background as erased, so nothing is painted over the GL image.
        return 1;
    case wnd::WM_LBUTTONDOWN:
        // The window takes no clicks for itself: the parent receives the message with its
        // parameters unchanged.
        wnd::SendMessage(wnd::GetParent(iNode), iMessage, iWParam, iLParam);
        return 0;
    default:
        return 0;
    }
}
