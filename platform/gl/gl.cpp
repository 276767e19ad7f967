// Devices, formats and contexts, common to both back ends, and the system's
// pixel-format and swap-control extensions built on them.

#include "platform/gl/gl_internal.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace gl {

namespace {

using internal::BackendOps;
using internal::Format;

// Borrowed, not copied: the script must outlive its use, until SetFormatScript replaces it or sets
// null.
const FormatScript *g_Script = nullptr;
// MakeCurrent sets this and g_CurrentContext together, so both are null or both are set;
// RestoreCurrent relies on that when it tests the context alone.
Device *g_CurrentDevice = nullptr;
Context *g_CurrentContext = nullptr;

// Flags a request to ChoosePixelFormat needs a format to have.
constexpr uint32_t kRequiredFlags =
    kDoubleBuffer | kStereo | kDrawToWindow | kDrawToBitmap | kSupportGdi | kSupportOpenGl;

Device *OpenDevice(const BackendOps &ops, wnd::Node *window, int width, int height) {
    if (width < 1 || height < 1)
        return nullptr;
    // The fields are filled before open, because the back end receives nothing but the device and
    // has to find window and size there.
    Device *device = new Device;
    device->ops = &ops;
    device->window = window;
    device->width = width;
    device->height = height;
    if (!ops.open(*device)) {
        delete device;
        return nullptr;
    }
    return device;
}

// Back ends may make their own contexts current while they work.
void RestoreCurrent() {
    // Called after back-end work that may have switched contexts, so the caller's binding survives
    // queries and set-up on other devices. With no current context it does nothing.
    if (g_CurrentContext)
        g_CurrentContext->ops->makeCurrent(g_CurrentDevice, g_CurrentContext->native);
}

// Fills the back end's full list; listed is the count of leading entries that DescribePixelFormat
// reports. Entries past it can still be picked by index.
void NativeFormats(Device &device, std::vector<Format> &formats, int &listed) {
    formats.clear();
    listed = 0;
    device.ops->formats(device, formats, listed);
    RestoreCurrent();
}

// The script's formats while one answers, else the back end's.
void Formats(Device &device, std::vector<Format> &formats, int &listed) {
    if (!g_Script) {
        NativeFormats(device, formats, listed);
        return;
    }
    formats.clear();
    for (const PixelFormat &pixel : g_Script->formats)
        formats.push_back(Format{pixel, 0});
    // A script has no hidden tail: all its formats count as listed.
    listed = int(formats.size());
}

// Sum of the differences in colour, depth and stencil bits, whether above or below the request. A
// 32/24/8 format against a request of 24/16/0 gives 8 + 8 + 8 = 24. Alpha bits do not count.
int Distance(const PixelFormat &a, const PixelFormat &b) {
    return std::abs(a.colorBits - b.colorBits) + std::abs(a.depthBits - b.depthBits) +
           std::abs(a.stencilBits - b.stencilBits);
}

// The first of the listed formats nearest to the request; 0 when none has its flags.
int Nearest(const std::vector<Format> &formats, int listed, const PixelFormat &request) {
    int best = 0, bestDistance = INT_MAX;
    for (int i = 0; i < listed; ++i) {
        const PixelFormat &pixel = formats[i].pixel;
        // Each required flag in the request must be present, while additional flags in the format
        // do no harm: a request of 0x21 accepts a format with 0x25. The pixel type must match
        // exactly.
        if ((pixel.flags & request.flags & kRequiredFlags) != (request.flags & kRequiredFlags) ||
            pixel.pixelType != request.pixelType)
            continue;
        const int distance = Distance(pixel, request);
        // Strictly less, so the earliest of equally near formats wins. Results are 1-based, which
        // leaves 0 free to mean none.
        if (distance < bestDistance) {
            best = i + 1;
            bestDistance = distance;
        }
    }
    return best;
}

// The back end's format that draws the device's chosen one.
int NativeFormatOf(Device &device, int index) {
    if (!g_Script)
        return index;
    std::vector<Format> formats;
    int listed = 0;
    NativeFormats(device, formats, listed);
    PixelFormat request = g_Script->formats[index - 1];
    // Drops demands such as double buffering or stereo, which the real formats may lack; OpenGL
    // support, if the scripted format has it, stays required, as does the pixel type.
    request.flags &= kSupportOpenGl;
    return Nearest(formats, listed, request);
}

// What wglChoosePixelFormatARB's attribute pairs ask for.
struct Request {
    int window = -1, bitmap = -1, doubleBuffer = -1, stereo = -1, opengl = -1;
    int acceleration = 0;
    int pixelType = kTypeRgbaArb;
    int colorBits = 0, alphaBits = 0, depthBits = 0, stencilBits = 0;
    int sampleBuffers = 0, samples = 0;
};

// Walks name and value pairs up to a zero name; a null list asks for nothing. An unknown name
// fails the whole read, and the caller then drops the partly filled request.
bool ReadRequest(const int *attributes, Request &request) {
    for (; attributes && attributes[0]; attributes += 2) {
        const int value = attributes[1];
        switch (attributes[0]) {
        case kAttribDrawToWindow:
            request.window = value;
            break;
        case kAttribDrawToBitmap:
            request.bitmap = value;
            break;
        case kAttribAcceleration:
            request.acceleration = value;
            break;
        case kAttribSupportGdi: // no format here is drawn by GDI
            break;
        case kAttribSupportOpenGl:
            request.opengl = value;
            break;
        case kAttribDoubleBuffer:
            request.doubleBuffer = value;
            break;
        case kAttribStereo:
            request.stereo = value;
            break;
        case kAttribPixelType:
            request.pixelType = value;
            break;
        case kAttribColorBits:
            request.colorBits = value;
            break;
        case kAttribAlphaBits:
            request.alphaBits = value;
            break;
        case kAttribDepthBits:
            request.depthBits = value;
            break;
        case kAttribStencilBits:
            request.stencilBits = value;
            break;
        case kAttribSampleBuffers:
            request.sampleBuffers = value;
            break;
        case kAttribSamples:
            request.samples = value;
            break;
        default:
            return false;
        }
    }
    return true;
}

// A negative wish fits every format. Otherwise presence must agree both ways: a wish of 0 for
// double buffering rejects a double-buffered format.
bool FlagFits(int wanted, const PixelFormat &pixel, uint32_t flag) {
    return wanted < 0 || (wanted != 0) == ((pixel.flags & flag) != 0);
}

// -1 when the format does not fit; else how far above the request it is.
int Excess(const Request &request, const Format &format) {
    const PixelFormat &pixel = format.pixel;
    const bool generic = (pixel.flags & kGenericFormat) != 0;
    const bool genericAccelerated = generic && (pixel.flags & kGenericAccelerated);
    // A format without the generic bit counts as fully accelerated; with it, the
    // generic-accelerated bit decides between the two lesser grades.
    const int acceleration = !generic             ? kFullAcceleration
                             : genericAccelerated ? kGenericAcceleration
                                                  : kNoAcceleration;
    if (!FlagFits(request.window, pixel, kDrawToWindow) || !FlagFits(request.bitmap, pixel, kDrawToBitmap) ||
        !FlagFits(request.doubleBuffer, pixel, kDoubleBuffer) || !FlagFits(request.stereo, pixel, kStereo) ||
        !FlagFits(request.opengl, pixel, kSupportOpenGl) ||
        (request.acceleration && request.acceleration != acceleration) || request.pixelType != kTypeRgbaArb ||
        pixel.pixelType != kTypeRgba)
        return -1;
    // The sample count matters only together with sample buffers: 4 samples with 0 buffers is read
    // as no multisampling, and the test below then rejects formats that have samples.
    const int samples = request.sampleBuffers ? request.samples : 0;
    if (pixel.colorBits < request.colorBits || pixel.alphaBits < request.alphaBits ||
        pixel.depthBits < request.depthBits || pixel.stencilBits < request.stencilBits ||
        format.samples < samples || (samples == 0 && format.samples != 0))
        return -1;
    // The surplus ranks the fitting formats, smallest first. A 32/24/8 format without samples,
    // asked for as 24/16/0, scores 8 + 8 + 8 = 24. Surplus alpha must be enough but adds nothing
    // to the score.
    return pixel.colorBits - request.colorBits + pixel.depthBits - request.depthBits + pixel.stencilBits -
           request.stencilBits + format.samples - samples;
}

// Backs wglChoosePixelFormatARB. Finding nothing that fits is still success with a count of 0;
// false means a missing device or count, or an unknown attribute.
bool ChooseFormats(Device *device, const int *intAttributes, const float *, unsigned maxFormats, int *formats,
                   unsigned *count) {
    if (!device || !count)
        return false;
    *count = 0;
    if (g_Script) {
        // The script's chooser gets the pairs copied into a vector that ends with two zeros, so it
        // can read them like the original list.
        std::vector<int> attributes;
        for (const int *a = intAttributes; a && a[0]; a += 2)
            attributes.insert(attributes.end(), {a[0], a[1]});
        attributes.insert(attributes.end(), {0, 0});
        // A script without a chooser behaves as one that answers 0, because calling an empty
        // std::function would throw.
        const int index = g_Script->choose ? g_Script->choose(attributes) : 0;
        if (index > 0 && maxFormats > 0 && formats) {
            formats[0] = index;
            *count = 1;
        }
        return true;
    }
    Request request;
    if (!ReadRequest(intAttributes, request))
        return false;
    std::vector<Format> all;
    int listed = 0;
    NativeFormats(*device, all, listed);
    std::vector<std::pair<int, int>> fitting; // excess, index
    // Goes through the full list, not just the listed part; this is how formats beyond the
    // DescribePixelFormat count are reached.
    for (size_t i = 0; i < all.size(); ++i) {
        const int excess = Excess(request, all[i]);
        if (excess >= 0)
            fitting.push_back({excess, int(i) + 1});
    }
    // The stable sort keeps the back end's own order among formats with equal excess.
    std::stable_sort(fitting.begin(), fitting.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    // The count ends as the number of indices written, so it stops at maxFormats even if more fit,
    // and stays 0 without an output array.
    for (size_t i = 0; i < fitting.size() && *count < maxFormats && formats; ++i)
        formats[(*count)++] = fitting[i].second;
    return true;
}

const char *ExtensionsString(Device *device) {
    // The text lives in a static string and is rebuilt per call, so a returned pointer holds only
    // until the next call.
    static std::string text;
    text = "WGL_ARB_extensions_string WGL_ARB_pixel_format WGL_EXT_swap_control ";
    if (device) {
        std::vector<Format> formats;
        int listed = 0;
        // Asks the back end even while a script is set, so the multisample entry reflects the real
        // formats, including those past the listed ones.
        NativeFormats(*device, formats, listed);
        for (const Format &format : formats)
            if (format.samples > 0) {
                text += "WGL_ARB_multisample ";
                break;
            }
    }
    return text.c_str();
}

bool SwapInterval(int interval) {
    // With no current context there is nothing to set the interval on, and the answer is false.
    return g_CurrentContext && g_CurrentContext->ops->swapInterval(interval);
}

} // namespace

Device *GetWindowDevice(wnd::Node *window, int width, int height) {
    if (!wnd::IsNode(window))
        return nullptr;
    // The back end is fixed here for the device's lifetime: SDL when the window has an SDL window
    // to draw into, EGL otherwise.
    const BackendOps &ops = wnd::GetSdlWindow(window) ? internal::SdlOps() : internal::EglOps();
    return OpenDevice(ops, window, width, height);
}

Device *CreateMemoryDevice(int width, int height, int) {
    // The null window is the mark that IsMemoryDevice looks for later.
    return OpenDevice(internal::EglOps(), nullptr, width, height);
}

void ReleaseDevice(Device *device) {
    if (!device)
        return;
    // Must come before the release: the globals would otherwise keep pointing at a deleted device,
    // which RestoreCurrent would pass to the back end.
    if (g_CurrentDevice == device)
        MakeCurrent(nullptr, nullptr);
    device->ops->release(*device);
    delete device;
}

bool ResizeDevice(Device *device, int width, int height) {
    if (!device || width < 1 || height < 1)
        return false;
    // The back end is given just the device, so the new size has to be in its fields before resize
    // runs.
    device->width = width;
    device->height = height;
    if (!device->ops->resize(*device))
        return false;
    RestoreCurrent();
    return true;
}

bool IsMemoryDevice(const Device *device) {
    return device && !device->window;
}

int DescribePixelFormat(Device *device, int index, PixelFormat *format) {
    if (!device)
        return 0;
    std::vector<Format> formats;
    int listed = 0;
    Formats(*device, formats, listed);
    // Checked against the full list while the return value is the listed count. With 10 listed out
    // of 14, index 12 is filled and the result is 10.
    if (format && index >= 1 && index <= int(formats.size()))
        *format = formats[index - 1].pixel;
    return listed;
}

int ChoosePixelFormat(Device *device, const PixelFormat &request) {
    if (!device)
        return 0;
    std::vector<Format> formats;
    int listed = 0;
    Formats(*device, formats, listed);
    return Nearest(formats, listed, request);
}

bool SetPixelFormat(Device *device, int index) {
    // A format other than 0 means one was already taken, and a second choice is refused, even of
    // the same index.
    if (!device || device->format != 0 || index < 1)
        return false;
    std::vector<Format> formats;
    int listed = 0;
    Formats(*device, formats, listed);
    // Compared with the full list, so that indices from wglChoosePixelFormatARB beyond the listed
    // ones are accepted.
    if (index > int(formats.size()))
        return false;
    const int native = NativeFormatOf(*device, index);
    if (native < 1 || !device->ops->setFormat(*device, native))
        return false;
    RestoreCurrent();
    // Both are stored only after the back end agreed, so a failed attempt leaves the device free
    // for another. Callers see format; contexts are made and matched by nativeFormat, and the two
    // can differ under a script.
    device->format = index;
    device->nativeFormat = native;
    return true;
}

int GetPixelFormat(const Device *device) {
    return device ? device->format : 0;
}

Context *CreateContext(Device *device) {
    if (!device || device->format == 0)
        return nullptr;
    void *native = device->ops->createContext(*device);
    // Runs before the null check, so the previous context is bound again even when creation fails.
    RestoreCurrent();
    if (!native)
        return nullptr;
    Context *context = new Context;
    // The context keeps its own copy of the back end and format and no pointer to the device, so
    // it can outlive the device and be used on another one that matches.
    context->ops = device->ops;
    context->nativeFormat = device->nativeFormat;
    context->native = native;
    return context;
}

bool DeleteContext(Context *context) {
    if (!context)
        return false;
    // Unbinding first keeps g_CurrentContext from pointing at the deleted object.
    if (g_CurrentContext == context)
        MakeCurrent(nullptr, nullptr);
    context->ops->deleteContext(context->native);
    delete context;
    return true;
}

bool MakeCurrent(Device *device, Context *context) {
    // Either argument being null releases the current context, and that succeeds even if none was
    // current.
    if (!device || !context) {
        if (g_CurrentContext)
            g_CurrentContext->ops->makeCurrent(nullptr, nullptr);
        g_CurrentDevice = nullptr;
        g_CurrentContext = nullptr;
        return true;
    }
    // This refusal comes before anything is touched, so the present binding stays in force.
    if (context->ops != device->ops || context->nativeFormat != device->nativeFormat)
        return false;
    // The old back end has to let go itself, since the call below reaches only the new one.
    if (g_CurrentContext && g_CurrentContext->ops != context->ops)
        g_CurrentContext->ops->makeCurrent(nullptr, nullptr);
    if (!context->ops->makeCurrent(device, context->native)) {
        // After a failed switch the old binding can no longer be relied on, so nothing is recorded
        // as current.
        g_CurrentDevice = nullptr;
        g_CurrentContext = nullptr;
        return false;
    }
    g_CurrentDevice = device;
    g_CurrentContext = context;
    return true;
}

Device *GetCurrentDevice() {
    return g_CurrentDevice;
}

Context *GetCurrentContext() {
    return g_CurrentContext;
}

bool SwapBuffers(Device *device) {
    return device && device->format != 0 && device->ops->swap(*device);
}

void *GetProcAddress(const char *name) {
    if (!name)
        return nullptr;
    // The extension names are caught before the back end is asked, as it would return an address
    // for them too. The static_cast makes the compiler check each function against its published
    // type before the reinterpret_cast discards it.
    if (!strcmp(name, "wglGetExtensionsStringARB"))
        return reinterpret_cast<void *>(static_cast<GetExtensionsStringProc>(ExtensionsString));
    if (!strcmp(name, "wglChoosePixelFormatARB"))
        return reinterpret_cast<void *>(static_cast<ChoosePixelFormatProc>(ChooseFormats));
    if (!strcmp(name, "wglSwapIntervalEXT"))
        return reinterpret_cast<void *>(static_cast<SwapIntervalProc>(SwapInterval));
    // Without a current context the EGL back end answers, even if the devices in use belong to
    // SDL.
    const BackendOps &ops = g_CurrentContext ? *g_CurrentContext->ops : internal::EglOps();
    return ops.procAddress(name);
}

// Devices that already took a format keep the native one stored with them; the change affects
// later queries and choices.
void SetFormatScript(const FormatScript *script) {
    g_Script = script;
}

} // namespace gl
