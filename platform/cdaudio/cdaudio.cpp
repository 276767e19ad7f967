// The back end's choice.

#include "platform/cdaudio/cdaudio_internal.h"

namespace cda {

namespace {

// Headless until SelectBackend is called. It is read only when a drive is opened, so open drives
// keep their kind.
Backend g_Backend = Backend::Headless;

} // namespace

void SelectBackend(Backend backend) {
    g_Backend = backend;
}

Backend CurrentBackend() {
    return g_Backend;
}

std::unique_ptr<Drive> OpenDrive() {
    return g_Backend == Backend::System ? internal::OpenSystemDrive() : internal::OpenHeadlessDrive();
}

} // namespace cda
