#pragma once
// Shared by the files of the DirectDraw 7 module; not part of its interface.

#include "platform/ddraw7/ddraw7.h"

namespace ddraw7::internal {

// What a back end does for the library and monitor functions.
struct Backend {
    Library *(*load)(const char *name);
    void *(*procAddress)(Library *library, const char *name);
    void (*free)(Library *library);
    bool (*monitorInfo)(Monitor *monitor, MonitorInfo &info);
    bool (*desktopMode)(SurfaceDesc &mode);
};

// Null: the absent runtime again.
void SetBackend(const Backend *backend);

} // namespace ddraw7::internal
