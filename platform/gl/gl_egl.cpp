// The EGL back end: Mesa's surfaceless platform, every surface a pbuffer of
// its device's size. One display serves the process and is terminated at
// exit, when no context can be in use any more.

#include "platform/gl/gl_internal.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <cstdlib>
#include <cstring>

namespace gl::internal {

namespace {

// Draws OpenGL into off-screen pbuffers and gives the common code a table of functions for it. The
// first open brings up the display and fills g_Configs and g_Formats in step; the later calls rely
// on that having succeeded. A device's nativeFormat is an index from 1 into both vectors, so its
// surface and its contexts come from one configuration. SetFormat makes the surface, and
// MakeCurrent refuses a device that has none.
EGLDisplay g_Display = EGL_NO_DISPLAY;
// Set by the first attempt whatever its outcome, so a failure is remembered and not tried again.
bool g_Tried = false;
// Whether eglCreateContext takes the profile mask attribute.
bool g_CanAskProfile = false;
// Entry i here and entry i of g_Formats are the same configuration; the two grow together.
std::vector<EGLConfig> g_Configs;
std::vector<Format> g_Formats;
// How many formats at the front of g_Formats have no samples.
int g_Listed = 0;

// A name of a space-separated extension list.
bool Lists(const char *extensions, const char *name) {
    const size_t length = strlen(name);
    // Only a whole word counts: a hit inside a longer name is stepped over and the search goes on
    // behind it. A null list, which eglQueryString gives on failure, ends the loop at once.
    for (const char *at = extensions; at && (at = strstr(at, name)); at += length)
        if ((at == extensions || at[-1] == ' ') && (at[length] == ' ' || at[length] == 0))
            return true;
    return false;
}

void Terminate() {
    // A context that is still current would outlive eglTerminate, so it is let go first.
    eglMakeCurrent(g_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglTerminate(g_Display);
    g_Display = EGL_NO_DISPLAY;
}

EGLint Attribute(EGLConfig config, EGLint name) {
    // Stays 0 when the query fails, which reads as a missing feature.
    EGLint value = 0;
    eglGetConfigAttrib(g_Display, config, name, &value);
    return value;
}

// The configuration as a format; false for one this layer does not offer:
// no RGB buffer of 16, 24 or 32 bits in channels of at most 8 bits, or no
// OpenGL pbuffer.
bool FormatOf(EGLConfig config, Format &format) {
    const EGLint size = Attribute(config, EGL_BUFFER_SIZE);
    const EGLint red = Attribute(config, EGL_RED_SIZE), green = Attribute(config, EGL_GREEN_SIZE),
                 blue = Attribute(config, EGL_BLUE_SIZE), alpha = Attribute(config, EGL_ALPHA_SIZE);
    if ((size != 16 && size != 24 && size != 32) ||
        Attribute(config, EGL_COLOR_BUFFER_TYPE) != EGL_RGB_BUFFER ||
        !(Attribute(config, EGL_SURFACE_TYPE) & EGL_PBUFFER_BIT) ||
        !(Attribute(config, EGL_RENDERABLE_TYPE) & EGL_OPENGL_BIT) || red > 8 || green > 8 || blue > 8 ||
        alpha > 8)
        return false;
    PixelFormat &pixel = format.pixel;
    pixel.flags = kDrawToWindow | kSupportOpenGl | kDoubleBuffer;
    pixel.pixelType = kTypeRgba;
    pixel.colorBits = size;
    pixel.blueBits = blue;
    pixel.greenBits = green;
    // Channels are stacked from blue upwards: for 5-6-5, green starts at bit 5 and red at 11; with
    // 8 bits each, green is at 8, red at 16 and alpha at 24.
    pixel.greenShift = blue;
    pixel.redBits = red;
    pixel.redShift = blue + green;
    pixel.alphaBits = alpha;
    pixel.alphaShift = alpha ? blue + green + red : 0;
    pixel.depthBits = Attribute(config, EGL_DEPTH_SIZE);
    pixel.stencilBits = Attribute(config, EGL_STENCIL_SIZE);
    format.samples = Attribute(config, EGL_SAMPLES);
    return true;
}

// Formats without samples are listed; the others follow, for the choice by attributes.
void ReadConfigs() {
    EGLint count = 0;
    // With a null array EGL only reports how many configurations there are.
    if (!eglGetConfigs(g_Display, nullptr, 0, &count) || count <= 0)
        return;
    std::vector<EGLConfig> configs(count);
    eglGetConfigs(g_Display, configs.data(), count, &count);
    // The second call writes back how many it stored, so unused entries are cut off.
    configs.resize(count);
    // Two passes put the formats without samples first and keep EGL's order within each group.
    // Configurations with 0, 4 and 0 samples become formats 1, 3 and 2, and g_Listed is 2.
    for (const bool multisampled : {false, true})
        for (EGLConfig config : configs) {
            Format format;
            if (FormatOf(config, format) && (format.samples > 0) == multisampled) {
                g_Configs.push_back(config);
                g_Formats.push_back(format);
            }
        }
    for (const Format &format : g_Formats)
        g_Listed += format.samples == 0;
}

bool OpenDisplay() {
    if (g_Tried)
        return g_Display != EGL_NO_DISPLAY;
    g_Tried = true;
    // Without a display this asks for the client extensions, which must be known before a platform
    // display can be requested.
    const char *client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!Lists(client, "EGL_EXT_platform_base") || !Lists(client, "EGL_MESA_platform_surfaceless"))
        return false;
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display = getPlatformDisplay
                             ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                             : EGL_NO_DISPLAY;
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
        return false;
    // EGL starts with OpenGL ES bound; without this call eglCreateContext would not make desktop
    // OpenGL contexts.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        eglTerminate(display);
        return false;
    }
    // Assigned only after every step above has passed, since a set g_Display is what later calls
    // take for success.
    g_Display = display;
    // EGL 1.5 has the attribute built in; a 1.4 display needs the extension.
    g_CanAskProfile =
        major > 1 || minor >= 5 || Lists(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_create_context");
    atexit(Terminate);
    ReadConfigs();
    return true;
}

bool Open(Device &) {
    // A display without a single usable configuration cannot serve a device either.
    return OpenDisplay() && !g_Formats.empty();
}

void Formats(Device &, std::vector<Format> &formats, int &listed) {
    formats = g_Formats;
    listed = g_Listed;
}

bool MakeSurface(Device &device) {
    const EGLint attributes[] = {EGL_WIDTH, device.width, EGL_HEIGHT, device.height, EGL_NONE};
    // Needs a nativeFormat that SetFormat has checked, as the index is not tested here.
    EGLSurface surface = eglCreatePbufferSurface(g_Display, g_Configs[device.nativeFormat - 1], attributes);
    device.surface = surface == EGL_NO_SURFACE ? nullptr : surface;
    return device.surface != nullptr;
}

void DropSurface(Device &device) {
    // EGL puts off destroying a surface while it is current. Unbinding first frees it now, but
    // leaves no context current afterwards.
    if (device.surface && eglGetCurrentSurface(EGL_DRAW) == device.surface)
        eglMakeCurrent(g_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (device.surface)
        eglDestroySurface(g_Display, device.surface);
    device.surface = nullptr;
}

bool SetFormat(Device &device, int index) {
    if (index < 1 || index > int(g_Configs.size()))
        return false;
    const int previous = device.nativeFormat;
    // Set before the attempt because MakeSurface reads it, and put back if no surface can be made.
    device.nativeFormat = index;
    if (MakeSurface(device))
        return true;
    device.nativeFormat = previous;
    return false;
}

bool Resize(Device &device) {
    // Before a format is set there is nothing to replace; SetFormat will use the new size.
    if (!device.surface)
        return true;
    // A pbuffer cannot change its size, so a new one takes its place. The old contents are lost,
    // and a context that was drawing on it is no longer current.
    DropSurface(device);
    return MakeSurface(device);
}

void Release(Device &device) {
    DropSurface(device);
}

void *CreateContext(Device &device) {
    const EGLint compatibility[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                    EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    // Where the profile attribute is unknown it would make the call fail, so no attributes are
    // passed.
    EGLContext context = eglCreateContext(g_Display, g_Configs[device.nativeFormat - 1], EGL_NO_CONTEXT,
                                          g_CanAskProfile ? compatibility : nullptr);
    return context == EGL_NO_CONTEXT ? nullptr : context;
}

void DeleteContext(void *native) {
    eglDestroyContext(g_Display, native);
}

bool MakeCurrent(Device *device, void *native) {
    if (!native)
        return eglMakeCurrent(g_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    return device->surface && eglMakeCurrent(g_Display, device->surface, device->surface, native);
}

// Nothing paces a pbuffer: without a wait at each present the driver queues
// frames as fast as they are asked for, and their memory with them.
bool Swap(Device &device) {
    if (!device.surface || !eglSwapBuffers(g_Display, device.surface))
        return false;
    glFinish();
    return true;
}

bool SwapInterval(int interval) {
    return eglSwapInterval(g_Display, interval);
}

void *ProcAddress(const char *name) {
    return reinterpret_cast<void *>(eglGetProcAddress(name));
}

} // namespace

const BackendOps &EglOps() {
    // Filled by position, so the order must follow the fields of BackendOps. Open, Resize and Swap
    // share one signature, and the compiler would not notice them exchanged.
    static const BackendOps ops = {Open,    Formats,       SetFormat,     Resize,
                                   Release, CreateContext, DeleteContext, MakeCurrent,
                                   Swap,    SwapInterval,  ProcAddress};
    return ops;
}

} // namespace gl::internal
