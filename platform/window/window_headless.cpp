// The headless back end: nodes only. Nothing is shown, no event arrives
// (tests post the messages they need), and the display offers a fixed list
// of modes.

#include "platform/window/window_internal.h"

namespace wnd::internal {

namespace {

bool Start() {
    return true;
}

void Stop() {}

bool Attach(Node &) {
    return true;
}

void Detach(Node &) {}

void Refresh(Node &) {}

void Place(Node &) {}

void Pump(std::vector<Message> &) {}

std::vector<DisplayMode> Modes() {
    std::vector<DisplayMode> modes;
    for (const DisplayMode size :
         {DisplayMode{1024, 768, 0, 60}, DisplayMode{800, 600, 0, 60}, DisplayMode{640, 480, 0, 60}})
        for (int32_t bits : {32, 16}) {
            DisplayMode mode = size;
            mode.bitsPerPixel = bits;
            modes.push_back(mode);
        }
    return modes;
}

bool CurrentMode(DisplayMode &mode) {
    mode = DisplayMode{800, 600, 32, 60};
    return true;
}

bool SetFullScreen(Node &, const DisplayMode *) {
    return true;
}

void ShowCursor(bool) {}

bool SetCursor(CursorKind) {
    return false;
}

void ClipCursor(const sys::Rect *) {}

} // namespace

const BackendOps &HeadlessOps() {
    static const BackendOps ops = {Start, Stop,        Attach,        Detach,     Refresh,   Place,     Pump,
                                   Modes, CurrentMode, SetFullScreen, ShowCursor, SetCursor, ClipCursor};
    return ops;
}

} // namespace wnd::internal
