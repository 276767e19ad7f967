#pragma once
// Shared by the files of the GL module; not part of its interface.

#include "platform/gl/gl.h"

#include <vector>

namespace gl {

namespace internal {

// A format as a back end knows it: what it describes, and its samples.
struct Format {
    PixelFormat pixel;
    int samples = 0;
};

struct BackendOps;

} // namespace internal

struct Device {
    const internal::BackendOps *ops = nullptr;
    wnd::Node *window = nullptr; // null for a memory device
    int width = 0;
    int height = 0;
    // The index taken (the script's own while a script answers), and the
    // back end's format it is drawn with.
    int format = 0;
    int nativeFormat = 0;
    void *surface = nullptr; // the back end's
};

struct Context {
    const internal::BackendOps *ops = nullptr;
    int nativeFormat = 0;
    void *native = nullptr;
};

namespace internal {

// What a back end does for the common code. Formats are numbered from 1.
struct BackendOps {
    // Readies the back end for the device; false when it cannot serve it.
    bool (*open)(Device &device);
    // The device's formats, the listed ones first, and how many are listed.
    // May change the current context (the common code puts it back).
    void (*formats)(Device &device, std::vector<Format> &formats, int &listed);
    bool (*setFormat)(Device &device, int index);
    // The device's size changed.
    bool (*resize)(Device &device);
    void (*release)(Device &device);
    // May change the current context (the common code puts it back).
    void *(*createContext)(Device &device);
    void (*deleteContext)(void *native);
    // Null context: none of this back end's is current.
    bool (*makeCurrent)(Device *device, void *native);
    bool (*swap)(Device &device);
    bool (*swapInterval)(int interval);
    void *(*procAddress)(const char *name);
};

const BackendOps &EglOps();
const BackendOps &SdlOps();

} // namespace internal

} // namespace gl
