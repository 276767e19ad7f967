// The back end chosen, and the checks both back ends share.

#include "platform/input/input_internal.h"

#include <atomic>

namespace inp {

namespace {

std::atomic<Backend> g_Backend{Backend::Headless};

bool Send(const SentInput &input) {
    return g_Backend.load(std::memory_order_relaxed) == Backend::Sdl ? internal::SdlSend(input)
                                                                     : internal::HeadlessSend(input);
}

} // namespace

bool SelectBackend(Backend backend) {
    if (backend == Backend::Sdl && !internal::SdlStart())
        return false;
    g_Backend.store(backend, std::memory_order_relaxed);
    return true;
}

Backend CurrentBackend() {
    return g_Backend.load(std::memory_order_relaxed);
}

bool SendKeyInput(uint16_t virtualKey, uint16_t scanCode, uint32_t flags) {
    SentInput input;
    input.kind = SentInput::Kind::Key;
    input.virtualKey = virtualKey;
    input.scanCode = scanCode;
    input.flags = flags;
    return Send(input);
}

bool SendMouseInput(int32_t dx, int32_t dy, uint32_t flags) {
    if (flags != (kMouseEventMove | kMouseEventAbsolute))
        return false;
    SentInput input;
    input.kind = SentInput::Kind::Mouse;
    input.dx = dx;
    input.dy = dy;
    input.flags = flags;
    return Send(input);
}

bool IsKeyDown(uint16_t virtualKey) {
    return CurrentBackend() == Backend::Sdl ? internal::SdlKeyDown(virtualKey)
                                            : internal::HeadlessKeyDown(virtualKey);
}

bool AreKeysDown(std::initializer_list<uint16_t> virtualKeys) {
    for (uint16_t key : virtualKeys)
        if (!IsKeyDown(key))
            return false;
    return true;
}

void WaitBetweenKeyPolls(uint32_t milliseconds) {
    if (CurrentBackend() == Backend::Sdl)
        internal::SdlWaitForKeys(milliseconds);
    else
        internal::HeadlessNextKeyStep();
}

void WaitForKeysReleased(std::initializer_list<uint16_t> virtualKeys, uint32_t milliseconds) {
    for (;;) {
        bool down = false;
        for (uint16_t key : virtualKeys)
            down = down || IsKeyDown(key);
        if (!down)
            return;
        WaitBetweenKeyPolls(milliseconds);
    }
}

} // namespace inp
