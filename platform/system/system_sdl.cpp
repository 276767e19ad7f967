// Message boxes, the mouse cursor and window geometry through SDL2. Nothing
// here starts SDL's video: the window module does; until then the helpers
// answer false, and message boxes go to standard error.

#include "platform/system/system.h"

#include <SDL.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace sys {

namespace {

bool VideoRunning() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

bool DisplayPresent() {
    const char *x11 = getenv("DISPLAY");
    const char *wayland = getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

struct Button {
    int answer;
    const char *label;
};

std::vector<Button> ButtonsOf(uint32_t type) {
    switch (type & 0xF) {
    case kMessageBoxOkCancel:
        return {{kAnswerOk, "OK"}, {kAnswerCancel, "Cancel"}};
    case kMessageBoxAbortRetryIgnore:
        return {{kAnswerAbort, "Abort"}, {kAnswerRetry, "Retry"}, {kAnswerIgnore, "Ignore"}};
    case kMessageBoxYesNoCancel:
        return {{kAnswerYes, "Yes"}, {kAnswerNo, "No"}, {kAnswerCancel, "Cancel"}};
    case kMessageBoxYesNo:
        return {{kAnswerYes, "Yes"}, {kAnswerNo, "No"}};
    case kMessageBoxRetryCancel:
        return {{kAnswerRetry, "Retry"}, {kAnswerCancel, "Cancel"}};
    default:
        return {{kAnswerOk, "OK"}};
    }
}

uint32_t IconFlags(uint32_t type) {
    switch (type & 0xF0) {
    case kMessageBoxIconError:
        return SDL_MESSAGEBOX_ERROR;
    case kMessageBoxIconWarning:
        return SDL_MESSAGEBOX_WARNING;
    default:
        return SDL_MESSAGEBOX_INFORMATION;
    }
}

// The answer when the box is dismissed without a button: Cancel when there
// is one, else the default button.
int EscapeAnswer(const std::vector<Button> &buttons, int defaultAnswer) {
    for (const Button &button : buttons)
        if (button.answer == kAnswerCancel)
            return kAnswerCancel;
    return defaultAnswer;
}

int ShowOnDisplay(SDL_Window *parent, const char *text, const char *caption, uint32_t type,
                  const std::vector<Button> &buttons, size_t defaultIndex) {
    std::vector<SDL_MessageBoxButtonData> data;
    int escape = EscapeAnswer(buttons, buttons[defaultIndex].answer);
    for (size_t i = 0; i < buttons.size(); ++i) {
        uint32_t flags = i == defaultIndex ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
        if (buttons[i].answer == escape)
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data.push_back({flags, buttons[i].answer, buttons[i].label});
    }
    SDL_MessageBoxData box{IconFlags(type) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                           parent,
                           caption,
                           text,
                           int(data.size()),
                           data.data(),
                           nullptr};
    int hit = -1;
    if (SDL_ShowMessageBox(&box, &hit) != 0)
        return 0;
    return hit < 0 ? escape : hit;
}

} // namespace

int MessageBox(SDL_Window *parent, const char *text, const char *caption, uint32_t type) {
    std::vector<Button> buttons = ButtonsOf(type);
    size_t defaultIndex = (type >> 8) & 0xF;
    if (defaultIndex >= buttons.size())
        defaultIndex = 0;
    if (!text)
        text = "";
    if (!caption)
        caption = "Error";
    if (CurrentBackend() == Backend::Posix && DisplayPresent()) {
        int answer = ShowOnDisplay(parent, text, caption, type, buttons, defaultIndex);
        if (answer != 0)
            return answer;
    }
    if (fprintf(stderr, "%s: %s\n", caption, text) < 0)
        return 0;
    return buttons[defaultIndex].answer;
}

// ---------------------------------------------------------------------------

namespace {
std::atomic<int> g_cursorCount{0};
std::mutex g_cursorMutex;
SDL_Cursor *g_cursor = nullptr;
CursorKind g_cursorKind = CursorKind::Arrow;
} // namespace

int ShowCursor(bool show) {
    int count = show ? ++g_cursorCount : --g_cursorCount;
    if (VideoRunning())
        SDL_ShowCursor(count >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return count;
}

bool SetCursor(CursorKind kind) {
    if (!VideoRunning())
        return false;
    std::lock_guard<std::mutex> lock(g_cursorMutex);
    SDL_Cursor *shown = SDL_GetCursor();
    if (g_cursor && shown == g_cursor && kind == g_cursorKind)
        return true;
    SDL_SystemCursor id = kind == CursorKind::Busy   ? SDL_SYSTEM_CURSOR_WAIT
                          : kind == CursorKind::Move ? SDL_SYSTEM_CURSOR_SIZEALL
                                                     : SDL_SYSTEM_CURSOR_ARROW;
    SDL_Cursor *cursor = SDL_CreateSystemCursor(id);
    if (!cursor)
        return false;
    SDL_SetCursor(cursor);
    // Only a cursor still shown is known to be alive (video may have restarted).
    if (g_cursor && shown == g_cursor)
        SDL_FreeCursor(g_cursor);
    g_cursor = cursor;
    g_cursorKind = kind;
    return true;
}

// ---------------------------------------------------------------------------

namespace {

bool Usable(SDL_Window *window) {
    return window && VideoRunning();
}

struct Borders {
    int top = 0, left = 0, bottom = 0, right = 0;
};

Borders BordersOf(SDL_Window *window) {
    Borders borders;
    if (SDL_GetWindowBordersSize(window, &borders.top, &borders.left, &borders.bottom, &borders.right) != 0)
        borders = Borders();
    return borders;
}

} // namespace

bool GetClientRect(SDL_Window *window, Rect &rect) {
    if (!Usable(window))
        return false;
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    rect = Rect{0, 0, width, height};
    return true;
}

bool GetWindowRect(SDL_Window *window, Rect &rect) {
    if (!Usable(window))
        return false;
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &width, &height);
    Borders borders = BordersOf(window);
    rect = Rect{x - borders.left, y - borders.top, x + width + borders.right, y + height + borders.bottom};
    return true;
}

bool ScreenToClient(SDL_Window *window, Point &point) {
    if (!Usable(window))
        return false;
    int x = 0, y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    point.x -= x;
    point.y -= y;
    return true;
}

bool ClientToScreen(SDL_Window *window, Point &point) {
    if (!Usable(window))
        return false;
    int x = 0, y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    point.x += x;
    point.y += y;
    return true;
}

bool MoveWindow(SDL_Window *window, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!Usable(window))
        return false;
    // The rectangle given is the outer one, frame included.
    Borders borders = BordersOf(window);
    int clientWidth = width - borders.left - borders.right;
    int clientHeight = height - borders.top - borders.bottom;
    if (clientWidth <= 0 || clientHeight <= 0)
        return false;
    SDL_SetWindowPosition(window, x + borders.left, y + borders.top);
    SDL_SetWindowSize(window, clientWidth, clientHeight);
    return true;
}

SDL_Window *WindowFromPoint(const Point &point) {
    if (!VideoRunning())
        return nullptr;
    for (SDL_Window *window : {SDL_GetMouseFocus(), SDL_GetKeyboardFocus()}) {
        Rect rect;
        if (window && GetWindowRect(window, rect) && point.x >= rect.left && point.x < rect.right &&
            point.y >= rect.top && point.y < rect.bottom)
            return window;
    }
    return nullptr;
}

} // namespace sys
