// The back end's device system and the clock that stamps records.

#include "platform/input/input_internal.h"
#include "platform/system/system.h"

namespace inp {

namespace {

uint32_t SystemClock() {
    return sys::GetTickCount();
}

Clock g_Clock = SystemClock;

} // namespace

DeviceSystem *Devices() {
    return CurrentBackend() == Backend::Sdl ? internal::SdlDeviceSystem() : internal::HeadlessDeviceSystem();
}

void SetClock(Clock clock) {
    g_Clock = clock ? clock : SystemClock;
}

uint32_t Now() {
    return g_Clock();
}

} // namespace inp
