// The functions of the runtime library, handed to the back end in use, and
// the absent back end: no runtime to load, no monitors to describe.

#include "platform/ddraw7/ddraw7_internal.h"

#include <cstring>

namespace ddraw7 {

namespace {

// The entries are matched by position, so their order must follow the fields of internal::Backend.
const internal::Backend kAbsent = {
    [](const char *) -> Library * { return nullptr; },
    [](Library *, const char *) -> void * { return nullptr; },
    [](Library *) {},
    [](Monitor *, MonitorInfo &) { return false; },
    [](SurfaceDesc &) { return false; },
};

// Never null, since SetBackend replaces null with the absent back end; the functions below
// therefore call through it unchecked.
const internal::Backend *g_Backend = &kAbsent;

} // namespace

void internal::SetBackend(const Backend *backend) {
    g_Backend = backend ? backend : &kAbsent;
}

bool operator==(const Guid &a, const Guid &b) {
    // Compared field by field, with the last eight bytes taken as a block.
    return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 &&
           memcmp(a.data4, b.data4, sizeof(a.data4)) == 0;
}

const char *DeviceKindName(DeviceKind kind) {
    switch (kind) {
    case DeviceKind::Rgb:
        return "RGB";
    case DeviceKind::Mmx:
        return "MMX";
    case DeviceKind::Hal:
        return "HAL";
    case DeviceKind::TnLHal:
        return "TnLHAL";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}

bool GetMonitorInfo(Monitor *monitor, MonitorInfo &info) {
    return g_Backend->monitorInfo(monitor, info);
}

bool GetDesktopMode(SurfaceDesc &mode) {
    return g_Backend->desktopMode(mode);
}

Library *LoadLibrary(const char *name) {
    // Null names, and null libraries in the two functions below, are stopped here, so back ends do
    // not receive them. The monitor above is passed on as it is, null included.
    return name ? g_Backend->load(name) : nullptr;
}

void *GetProcAddress(Library *library, const char *name) {
    return library && name ? g_Backend->procAddress(library, name) : nullptr;
}

void FreeLibrary(Library *library) {
    if (library)
        g_Backend->free(library);
}

} // namespace ddraw7
