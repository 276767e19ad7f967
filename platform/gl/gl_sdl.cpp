// The SDL2 back end: contexts draw into the SDL window of the device's
// top-level node, whose pixel format was fixed when platform/window made it.

#include "platform/gl/gl_internal.h"

#include <SDL.h>

namespace gl {

namespace {

// Serves the same function table from SDL windows, where the pixel format belongs to the window
// and not to the device. PrepareWindows stores the sample count and installs Prepare, so it has to
// run before the window is created. The functions that need the window look it up from the device
// each time and keep no surface. The window's format is always number 1.
int g_Samples = 0;

// SDL keeps these attributes globally and reads them when a window is made. The sizes are
// minimums, so Formats reads back what was really given.
void Prepare() {
    const SDL_GLattr attributes[] = {SDL_GL_RED_SIZE, SDL_GL_GREEN_SIZE, SDL_GL_BLUE_SIZE, SDL_GL_ALPHA_SIZE};
    for (SDL_GLattr attribute : attributes)
        SDL_GL_SetAttribute(attribute, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // A count of 4 asks for one sample buffer with 4 samples; 0 or less turns multisampling off.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, g_Samples > 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, g_Samples > 0 ? g_Samples : 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
}

} // namespace

void PrepareWindows(int samples) {
    g_Samples = samples;
    wnd::SetGlWindowPreparation(Prepare);
}

namespace internal {

namespace {

SDL_Window *WindowOf(const Device &device) {
    SDL_Window *window = wnd::GetSdlWindow(device.window);
    // A window made without OpenGL counts as none, since no context can be created on it.
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) ? window : nullptr;
}

bool Open(Device &device) {
    return WindowOf(device) != nullptr;
}

int Read(SDL_GLattr attribute) {
    int value = 0;
    // SDL answers for the current context, so one must be current; a failed query reads as 0.
    return SDL_GL_GetAttribute(attribute, &value) == 0 ? value : 0;
}

// The window's one format, read from a context made on it for the purpose.
void Formats(Device &device, std::vector<Format> &formats, int &listed) {
    SDL_Window *window = WindowOf(device);
    // Creating the context also makes it current, which the calls of Read below depend on. If it
    // fails, formats and listed stay as the caller passed them.
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context)
        return;
    Format format;
    PixelFormat &pixel = format.pixel;
    pixel.flags = kDrawToWindow | kSupportOpenGl;
    if (Read(SDL_GL_DOUBLEBUFFER))
        pixel.flags |= kDoubleBuffer;
    if (Read(SDL_GL_STEREO))
        pixel.flags |= kStereo;
    pixel.blueBits = Read(SDL_GL_BLUE_SIZE);
    pixel.greenBits = Read(SDL_GL_GREEN_SIZE);
    pixel.greenShift = pixel.blueBits;
    pixel.redBits = Read(SDL_GL_RED_SIZE);
    pixel.redShift = pixel.greenShift + pixel.greenBits;
    pixel.alphaBits = Read(SDL_GL_ALPHA_SIZE);
    // With 8 bits a channel, green is at 8, red at 16, alpha at 24 and colorBits is 32; without
    // alpha the shift is 0 and colorBits 24.
    pixel.alphaShift = pixel.alphaBits ? pixel.redShift + pixel.redBits : 0;
    pixel.colorBits = pixel.redBits + pixel.greenBits + pixel.blueBits + pixel.alphaBits;
    pixel.depthBits = Read(SDL_GL_DEPTH_SIZE);
    pixel.stencilBits = Read(SDL_GL_STENCIL_SIZE);
    format.samples = Read(SDL_GL_MULTISAMPLEBUFFERS) ? Read(SDL_GL_MULTISAMPLESAMPLES) : 0;
    // Only after the last Read, which needs this context.
    SDL_GL_DeleteContext(context);
    formats.push_back(format);
    listed = 1;
}

bool SetFormat(Device &device, int index) {
    // The format came with the window, so there is nothing to set, only the number to check.
    return index == 1 && WindowOf(device);
}

bool Resize(Device &) {
    return true;
}

void Release(Device &) {}

void *CreateContext(Device &device) {
    SDL_Window *window = WindowOf(device);
    if (!window)
        return nullptr;
    // Set again because the attributes are global and may have changed since Prepare ran.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    return SDL_GL_CreateContext(window);
}

void DeleteContext(void *native) {
    SDL_GL_DeleteContext(native);
}

bool MakeCurrent(Device *device, void *native) {
    if (!native)
        return SDL_GL_MakeCurrent(nullptr, nullptr) == 0;
    SDL_Window *window = WindowOf(*device);
    return window && SDL_GL_MakeCurrent(window, native) == 0;
}

bool Swap(Device &device) {
    SDL_Window *window = WindowOf(device);
    if (window)
        SDL_GL_SwapWindow(window);
    // SDL_GL_SwapWindow reports no result, so true only means that there was a window.
    return window != nullptr;
}

bool SwapInterval(int interval) {
    return SDL_GL_SetSwapInterval(interval) == 0;
}

void *ProcAddress(const char *name) {
    return SDL_GL_GetProcAddress(name);
}

} // namespace

const BackendOps &SdlOps() {
    // Filled by position, in the order of the fields of BackendOps.
    static const BackendOps ops = {Open,    Formats,       SetFormat,     Resize,
                                   Release, CreateContext, DeleteContext, MakeCurrent,
                                   Swap,    SwapInterval,  ProcAddress};
    return ops;
}

} // namespace internal

} // namespace gl
