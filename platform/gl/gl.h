#pragma once
// OpenGL drawing surfaces, pixel formats and rendering contexts, in the shape
// the OpenGL rasterizer expects of its system: a device (a window's drawing
// surface, or one in memory) lists pixel formats, takes one, and rendering
// contexts are made on it, made current and presented. The OpenGL functions
// themselves are the system's (GL/gl.h, included here).
//
// Two back ends, chosen per device:
// - SDL2 (gl_sdl.cpp), for a window whose top-level node owns an SDL window:
//   the context draws into that window. Its pixel format was fixed when the
//   window was made (see PrepareWindows), so the device lists that one.
// - EGL on Mesa's surfaceless platform (gl_egl.cpp), for every other device
//   (headless windows and memory devices): the surface is a pbuffer of the
//   device's size, and the formats are EGL's configurations with RGB buffers
//   of 16, 24 or 32 bits, listed as double-buffered window formats. One EGL
//   display serves the process; it is terminated at exit.
//
// Mesa is this platform's driver: its formats say they are accelerated (no
// generic bit). Contexts are compatibility contexts, never core ones.
//
// The system's own extensions of its pixel formats and swap control are
// entry points like the others: GetProcAddress gives them under their names
// ("wglGetExtensionsStringARB", "wglChoosePixelFormatARB",
// "wglSwapIntervalEXT"), and the extension text lists them
// ("WGL_ARB_pixel_format", "WGL_EXT_swap_control", and
// "WGL_ARB_multisample" when a format has samples). Both back ends give an
// address for any name, known or not: ask only for the entry points of
// extensions the context lists.
//
// Main thread only.

#include "platform/window/window.h"

#include <GL/gl.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace gl {

struct Device;
struct Context;

// Flags of a pixel format, with the values of the original platform's
// descriptor (requests to ChoosePixelFormat are built from them).
enum FormatFlags : uint32_t {
    kDoubleBuffer = 0x1,
    kStereo = 0x2,
    kDrawToWindow = 0x4,
    kDrawToBitmap = 0x8,
    kSupportGdi = 0x10,
    kSupportOpenGl = 0x20,
    kGenericFormat = 0x40,
    kGenericAccelerated = 0x1000,
};

enum PixelType { kTypeRgba = 0, kTypeColorIndex = 1 };

// What a pixel format is; also a request to ChoosePixelFormat.
struct PixelFormat {
    uint32_t flags = 0; // FormatFlags
    int pixelType = kTypeRgba;
    int colorBits = 0;
    int redBits = 0;
    int redShift = 0;
    int greenBits = 0;
    int greenShift = 0;
    int blueBits = 0;
    int blueShift = 0;
    int alphaBits = 0;
    int alphaShift = 0;
    int depthBits = 0;
    int stencilBits = 0;
};

// ---------------------------------------------------------------------------
// Devices and pixel formats

// The drawing surface of a window (a node of platform/window); width and
// height are the surface's size where no display window shows it. Null for
// what is no node or a size below 1.
Device *GetWindowDevice(wnd::Node *window, int width, int height);
// A surface in memory of that size (bits: the requested colour depth, 0 for
// 32). Null for a size below 1.
Device *CreateMemoryDevice(int width, int height, int bits);
// Releases the surface; the contexts made on it stay until deleted, current
// nowhere.
void ReleaseDevice(Device *device);
// Gives a surface without display window a new size (its pixels are lost);
// a window's surface follows its window. False for a size below 1.
bool ResizeDevice(Device *device, int width, int height);
bool IsMemoryDevice(const Device *device);

// The number of formats the device lists (0 for no device); fills the
// format of index 1 to that number (more indices may exist beyond it,
// reached through wglChoosePixelFormatARB) when asked.
int DescribePixelFormat(Device *device, int index, PixelFormat *format);
// The listed format that best fits the request (flags that must be there,
// then the nearest colour, depth and stencil bits); 0 when none fits.
int ChoosePixelFormat(Device *device, const PixelFormat &request);
// A device takes one format, once; false for an index it does not have.
bool SetPixelFormat(Device *device, int index);
// 0 until a format is set.
int GetPixelFormat(const Device *device);

// ---------------------------------------------------------------------------
// Contexts

// A compatibility context for the device's format; null before a format is set.
Context *CreateContext(Device *device);
// A current context is released first.
bool DeleteContext(Context *context);
// Both null: no context is current. False when the context was not made
// for that device's back end and format.
bool MakeCurrent(Device *device, Context *context);
Device *GetCurrentDevice();
Context *GetCurrentContext();
bool SwapBuffers(Device *device);
// The address of an entry point of the current context's back end.
void *GetProcAddress(const char *name);

// The system's extensions, by the names GetProcAddress gives them.
typedef const char *(*GetExtensionsStringProc)(Device *device);
// Formats that fit a list of attribute pairs (ended by 0): up to maxFormats
// indices, best first, and their number; false when the list holds an
// attribute this system does not know.
typedef bool (*ChoosePixelFormatProc)(Device *device, const int *intAttributes, const float *floatAttributes,
                                      unsigned maxFormats, int *formats, unsigned *count);
// Vertical blanks between presents of the current context (0: none).
typedef bool (*SwapIntervalProc)(int interval);

// Attributes and values of ChoosePixelFormatProc (the values the extension
// itself gives them). kAttribSupportGdi constrains nothing: no format here
// is drawn by GDI.
enum FormatAttribute : int {
    kAttribDrawToWindow = 0x2001,
    kAttribDrawToBitmap = 0x2002,
    kAttribAcceleration = 0x2003,
    kAttribSupportGdi = 0x200F,
    kAttribSupportOpenGl = 0x2010,
    kAttribDoubleBuffer = 0x2011,
    kAttribStereo = 0x2012,
    kAttribPixelType = 0x2013,
    kAttribColorBits = 0x2014,
    kAttribAlphaBits = 0x201B,
    kAttribDepthBits = 0x2022,
    kAttribStencilBits = 0x2023,
    kNoAcceleration = 0x2025,
    kGenericAcceleration = 0x2026,
    kFullAcceleration = 0x2027,
    kTypeRgbaArb = 0x202B,
    kAttribSampleBuffers = 0x2041,
    kAttribSamples = 0x2042,
};

// ---------------------------------------------------------------------------
// Windows to come

// States the pixel format of the SDL windows platform/window makes from now
// on: 8-bit colour channels with alpha, 24 depth and 8 stencil bits, double
// buffered, with that many samples (0: none). A window keeps the format it
// was made with.
void PrepareWindows(int samples);

// ---------------------------------------------------------------------------
// Tests

// A scripted list of formats answers DescribePixelFormat (and
// ChoosePixelFormat) for every device in place of the back end's own; a
// scripted format is drawn with the back end's listed format nearest to it.
// The choice answers wglChoosePixelFormatARB with one index (0: none),
// given the attribute pairs asked for. Null: the back end's own again.
struct FormatScript {
    std::vector<PixelFormat> formats;
    std::function<int(const std::vector<int> &attributes)> choose;
};
void SetFormatScript(const FormatScript *script);

} // namespace gl
