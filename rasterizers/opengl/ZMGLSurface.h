#pragma once
// The drawing surface of one OpenGL context, or of a driver describing
// itself without one: its window (a child of the context's window, or a
// hidden one of its own), the device it draws on, the pixel format chosen
// from the rasterizer's list (with multisampling), the rendering context,
// and the display's full-screen mode while a full-screen context has it.

#include "platform/gl/gl.h"
#include "rasterizers/common/ZMRasterizerTypes.h"

#include <vector>

class ZMGLRasterizerDriver;
class ZMGLRasterizerContext;

class ZMGLSurface {
public:
    // Without a context, the surface is a hidden 16 x 16 window of the driver's kind.
    ZMGLSurface(ZMGLRasterizerDriver *iDriver, ZMGLRasterizerContext *iContext);
    ~ZMGLSurface();
    ZMGLSurface(const ZMGLSurface &) = delete;
    ZMGLSurface &operator=(const ZMGLSurface &) = delete;

    // Switches the display for a full-screen context, makes the window, the
    // device, the format and the rendering context, and writes the format's
    // colour, depth and stencil bits and its pixel format into the context.
    // FALSE, everything released, on failure.
    BOOL Create();
    BOOL MakeCurrent(BOOL iOn);
    BOOL Present();
    // iFlags: 1 keeps the position, 2 the size (as the context's Resize).
    BOOL Reposition(DWORD iFlags);
    // Makes nothing current and releases everything; a full-screen surface
    // gives the display its own mode back.
    void Release();

    wnd::Node *GetWindow() const { return m_Window; }
    gl::Device *GetDevice() const { return m_Device; }
    gl::Context *GetRenderingContext() const { return m_RenderingContext; }
    // The format chosen, 0 before Create.
    int GetFormat() const { return m_Format; }

    // The procedure of the surfaces' windows.
    static intptr_t WindowProcedure(wnd::Node *iNode, uint32_t iMessage, uintptr_t iWParam, intptr_t iLParam);

private:
    // What the surface is asked for: the context's values, or the hidden window's.
    struct Request {
        YxWindowHandle Owner = nullptr;
        int X = 0, Y = 0, Width = 16, Height = 16;
        int ColorBits = 0, DepthBits = 0, StencilBits = 0, Samples = 0, RefreshRate = 0;
        BOOL Fullscreen = FALSE;
    };
    Request ReadRequest() const;
    BOOL SwitchDisplay();
    BOOL MakeWindow();
    BOOL MakeDevice();
    // The best entry of the rasterizer's list, or 0.
    int FindFormat() const;
    BOOL UseFormat(int iFormat);
    int FallbackFormat() const;
    BOOL RefineMultisample(int &ioFormat);
    // The attribute pairs (ended by 0, 0) the multisampled format is asked with.
    std::vector<int> FormatAttributes(int iSamples, int iDepth) const;
    // The rendering context, device and window again, with that format.
    BOOL Remake(int iFormat);
    void DropAll();
    void PlaceFullscreen();
    void WriteBackFormat(int iFormat);

    ZMGLRasterizerDriver *m_Driver;
    ZMGLRasterizerContext *m_Context;
    Request m_Request;
    wnd::Node *m_Window = nullptr;
    gl::Device *m_Device = nullptr;
    gl::Context *m_RenderingContext = nullptr;
    int m_Format = 0;
    // The window module keeps the desktop's mode to go back to.
    BOOL m_DisplaySwitched = FALSE;
};
