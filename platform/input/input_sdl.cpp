// The SDL2 back end: input becomes SDL events in SDL's own queue, addressed
// to the window that has the keyboard (keys) or the mouse (moves), as the
// user's input would be. SDL_PushEvent may be called from any thread.

#include "platform/input/input_internal.h"
#include "platform/window/window.h"

#include <SDL.h>

namespace inp::internal {

namespace {

uint32_t IdOf(SDL_Window *window) {
    return window ? SDL_GetWindowID(window) : 0;
}

bool Push(SDL_Event &event) {
    event.common.timestamp = SDL_GetTicks();
    return SDL_PushEvent(&event) == 1;
}

bool PushKey(const SentInput &input) {
    const SDL_Keycode key = wnd::SdlKeyOfVirtualKey(input.virtualKey);
    if (!key)
        return false;
    const bool up = (input.flags & kKeyEventKeyUp) != 0;
    SDL_Event event{};
    event.type = up ? SDL_KEYUP : SDL_KEYDOWN;
    event.key.windowID = IdOf(SDL_GetKeyboardFocus());
    event.key.state = up ? SDL_RELEASED : SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    event.key.keysym.mod = Uint16(SDL_GetModState());
    return Push(event);
}

// The position on the main display, in the coordinates of the window under
// the mouse when there is one.
bool PushMouse(const SentInput &input) {
    SDL_Rect display;
    if (SDL_GetDisplayBounds(0, &display) != 0)
        return false;
    int x = display.x + int(int64_t(input.dx) * display.w / 65536);
    int y = display.y + int(int64_t(input.dy) * display.h / 65536);
    SDL_Window *window = SDL_GetMouseFocus();
    if (window) {
        int left = 0, top = 0;
        SDL_GetWindowPosition(window, &left, &top);
        x -= left;
        y -= top;
    }
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = IdOf(window);
    event.motion.x = x;
    event.motion.y = y;
    return Push(event);
}

} // namespace

bool SdlStart() {
    return SDL_WasInit(SDL_INIT_EVENTS) != 0;
}

bool SdlKeyDown(uint16_t virtualKey) {
    if (!SdlStart())
        return false;
    struct Pair {
        uint16_t code;
        SDL_Scancode left, right;
    };
    static const Pair kPairs[] = {{0x10, SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT},
                                  {0x11, SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL},
                                  {0x12, SDL_SCANCODE_LALT, SDL_SCANCODE_RALT}};
    const Uint8 *state = SDL_GetKeyboardState(nullptr);
    for (const Pair &pair : kPairs)
        if (pair.code == virtualKey)
            return state[pair.left] || state[pair.right];
    const SDL_Keycode key = wnd::SdlKeyOfVirtualKey(virtualKey);
    return key && state[SDL_GetScancodeFromKey(key)];
}

void SdlWaitForKeys(uint32_t milliseconds) {
    if (SdlStart())
        SDL_PumpEvents();
    SDL_Delay(milliseconds);
}

bool SdlSend(const SentInput &input) {
    if (!SdlStart())
        return false;
    return input.kind == SentInput::Kind::Key ? PushKey(input) : PushMouse(input);
}

} // namespace inp::internal
