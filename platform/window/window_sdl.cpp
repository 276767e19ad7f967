// The SDL2 back end: every top-level node is an SDL window, and SDL's
// events become the window messages the engine handles.

#include "platform/window/window_internal.h"

#include <SDL.h>

#include <algorithm>

namespace wnd::internal {

namespace {

bool Start() {
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// Owned here: SetCursor creates it, and it is freed by Stop or when a new cursor replaces it.
// While it is null, g_CursorKind is not looked at.
SDL_Cursor *g_Cursor = nullptr;
CursorKind g_CursorKind = CursorKind::Arrow;
// Whether one of the application's windows has the display's focus, as the
// WM_ACTIVATEAPP handed out so far tell.
bool g_Active = false;

// The cursor is freed while the video subsystem still runs, since it belongs to it. Clearing
// g_Active lets the first focus after a new Start count as an activation again.
void Stop() {
    if (g_Cursor)
        SDL_FreeCursor(g_Cursor);
    g_Cursor = nullptr;
    g_Active = false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// SDL reports the client area, while rect is the outer rectangle and frame holds four border
// thicknesses, not a position. An 800 x 600 client area at (100, 130), with borders of 30 above
// and 8 on the other sides, gives frame {8, 30, 8, 8} and rect {92, 100, 908, 738}. Borders that
// cannot be read count as 0.
void Refresh(Node &node) {
    if (!node.sdl)
        return;
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(node.sdl, &x, &y);
    SDL_GetWindowSize(node.sdl, &width, &height);
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(node.sdl, &top, &left, &bottom, &right) != 0)
        top = left = bottom = right = 0;
    node.frame = sys::Rect{left, top, right, bottom};
    node.rect = sys::Rect{x - left, y - top, x + width + right, y + height + bottom};
}

// The way back from Refresh, using the frame it stored: the borders are added to the corner and
// taken off the size, so rect {92, 100, 908, 738} again puts 800 x 600 at (100, 130).
void Place(Node &node) {
    if (!node.sdl)
        return;
    SDL_SetWindowTitle(node.sdl, node.title.c_str());
    if (node.minimumSize.x > 0 && node.minimumSize.y > 0)
        SDL_SetWindowMinimumSize(node.sdl, node.minimumSize.x, node.minimumSize.y);
    SDL_SetWindowPosition(node.sdl, node.rect.left + node.frame.left, node.rect.top + node.frame.top);
    SDL_SetWindowSize(node.sdl, node.rect.right - node.rect.left - node.frame.left - node.frame.right,
                      node.rect.bottom - node.rect.top - node.frame.top - node.frame.bottom);
    SDL_SetWindowAlwaysOnTop(node.sdl, node.topmost ? SDL_TRUE : SDL_FALSE);
    if (!node.shown) {
        SDL_HideWindow(node.sdl);
        return;
    }
    SDL_ShowWindow(node.sdl);
    // SDL's own flag is compared first because SDL_RestoreWindow would also take a maximized
    // window back to its normal size.
    const bool iconified = (SDL_GetWindowFlags(node.sdl) & SDL_WINDOW_MINIMIZED) != 0;
    if (node.minimized && !iconified)
        SDL_MinimizeWindow(node.sdl);
    else if (!node.minimized && iconified)
        SDL_RestoreWindow(node.sdl);
}

bool Attach(Node &node) {
    // The frame is only known once the window exists: the client area starts
    // with the whole rectangle, and the rectangle is then read back.
    const int width = node.rect.right - node.rect.left, height = node.rect.bottom - node.rect.top;
    // SDL reads its OpenGL attributes when it creates a window, so the preparation has to run
    // before SDL_CreateWindow.
    if (void (*prepare)() = GlWindowPreparation())
        prepare();
    // Drivers without OpenGL (the dummy one) still make plain windows.
    for (const Uint32 flags : {Uint32(SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL), Uint32(SDL_WINDOW_HIDDEN)}) {
        node.sdl = SDL_CreateWindow(node.title.c_str(), node.rect.left, node.rect.top, width > 0 ? width : 1,
                                    height > 0 ? height : 1, flags);
        if (node.sdl)
            break;
    }
    if (!node.sdl)
        return false;
    if (node.shown)
        SDL_ShowWindow(node.sdl);
    Refresh(node);
    return true;
}

// The null pointer makes Refresh, Place, SetFullScreen and ClipCursor pass the node over until
// Attach gives it a window again.
void Detach(Node &node) {
    if (node.sdl)
        SDL_DestroyWindow(node.sdl);
    node.sdl = nullptr;
}

// Virtual-key codes of the keys whose SDL key codes are not their own
// character.
struct VirtualKey {
    SDL_Keycode key;
    uintptr_t code;
};

// clang-format off
const VirtualKey kVirtualKeys[] = {
    {SDLK_BACKSPACE, 0x08}, {SDLK_TAB, 0x09}, {SDLK_RETURN, 0x0D}, {SDLK_KP_ENTER, 0x0D},
    {SDLK_LSHIFT, 0x10}, {SDLK_RSHIFT, 0x10}, {SDLK_LCTRL, 0x11}, {SDLK_RCTRL, 0x11},
    {SDLK_LALT, 0x12}, {SDLK_RALT, 0x12}, {SDLK_PAUSE, 0x13}, {SDLK_CAPSLOCK, 0x14},
    {SDLK_ESCAPE, 0x1B}, {SDLK_SPACE, 0x20}, {SDLK_PAGEUP, 0x21}, {SDLK_PAGEDOWN, 0x22},
    {SDLK_END, 0x23}, {SDLK_HOME, 0x24}, {SDLK_LEFT, 0x25}, {SDLK_UP, 0x26},
    {SDLK_RIGHT, 0x27}, {SDLK_DOWN, 0x28}, {SDLK_PRINTSCREEN, 0x2C}, {SDLK_INSERT, 0x2D},
    {SDLK_DELETE, 0x2E},
};
// clang-format on

// 0 for a key without virtual-key code.
uintptr_t VirtualKeyOf(SDL_Keycode key) {
    // SDL's letter codes are the lower-case characters, virtual-key codes the upper-case ones:
    // SDLK_c gives 'A' + 2, which is 'C'.
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return 0x70 + (key - SDLK_F1);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return 0x61 + (key - SDLK_KP_1);
    // SDL numbers keypad 0 after keypad 9, so it cannot share the range above.
    if (key == SDLK_KP_0)
        return 0x60;
    for (const VirtualKey &entry : kVirtualKeys)
        if (entry.key == key)
            return entry.code;
    return 0;
}

// An event can outlive its window in SDL's queue; the callers drop an event whose node comes back
// null.
Node *NodeOf(uint32_t windowId) {
    return NodeOfSdlWindow(SDL_GetWindowFromID(windowId));
}

void TranslateWindowEvent(const SDL_WindowEvent &event, std::vector<Message> &messages) {
    Node *node = NodeOf(event.windowID);
    if (!node)
        return;
    auto add = [&](uint32_t message, uintptr_t wParam, intptr_t lParam) {
        messages.push_back(Message{node, message, wParam, lParam});
    };
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
        add(WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        // The event carries the new size but not the window's state, so the present flags tell a
        // maximized window from a restored one.
        const Uint32 flags = SDL_GetWindowFlags(SDL_GetWindowFromID(event.windowID));
        add(WM_SIZE, flags & SDL_WINDOW_MAXIMIZED ? kSizeMaximized : kSizeRestored,
            PackWords(event.data1, event.data2));
        break;
    }
    case SDL_WINDOWEVENT_MINIMIZED:
        add(WM_SIZE, kSizeMinimized, 0);
        break;
    // Activation goes ahead of WM_SETFOCUS; on a loss the order is reversed, WM_KILLFOCUS before
    // the deactivation. KeepActivationChanges may still remove the WM_ACTIVATEAPP messages.
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        add(WM_ACTIVATEAPP, 1, 0);
        messages.push_back(Message{TakeFocus(node), WM_SETFOCUS, 0, 0});
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        if (Node *lost = DropFocus(node))
            messages.push_back(Message{lost, WM_KILLFOCUS, 0, 0});
        add(WM_ACTIVATEAPP, 0, 0);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        add(WM_PAINT, 0, 0);
        break;
    default:
        break;
    }
}

// The pointer at a point of the window's client area is there on the screen.
void NoteCursor(Node *top, const sys::Point &client) {
    sys::Point screen = client;
    ClientToScreen(top, screen);
    SetCursorPosition(screen);
}

// The position is noted before the button test, so a right click updates it too although it makes
// no message. With CS_DBLCLKS, clicks 1, 2, 3, 4 of a run become down, double, down, double.
void TranslateButton(const SDL_MouseButtonEvent &event, std::vector<Message> &messages) {
    Node *top = NodeOf(event.windowID);
    if (!top)
        return;
    sys::Point point{event.x, event.y};
    NoteCursor(top, point);
    if (event.button != SDL_BUTTON_LEFT)
        return;
    Node *node = DeepestNodeAt(top, point);
    // Every second click of a run is a double click, for the classes that ask for them.
    const bool doubleClick = event.clicks % 2 == 0 && (node->classStyles & CS_DBLCLKS);
    messages.push_back(Message{node, doubleClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, kLeftButtonDown,
                               PackWords(point.x, point.y)});
}

// A key without a virtual-key code makes no message, and neither does a release, as Pump passes on
// SDL_KEYDOWN alone.
void TranslateKey(const SDL_KeyboardEvent &event, std::vector<Message> &messages) {
    Node *node = NodeOf(event.windowID);
    const uintptr_t key = VirtualKeyOf(event.keysym.sym);
    if (!node || !key)
        return;
    // Keys pressed with Alt, and F10, go to the system as on the original platform.
    const bool alt = (event.keysym.mod & KMOD_ALT) != 0;
    const bool system = alt || event.keysym.sym == SDLK_F10;
    intptr_t lParam = 1;
    if (alt)
        lParam |= kKeyAltDown;
    if (event.repeat)
        lParam |= kKeyWasDown;
    messages.push_back(Message{node, system ? WM_SYSKEYDOWN : WM_KEYDOWN, key, lParam});
}

// Sees every event Pump takes, before its translation; null means no observer.
SdlEventObserver g_Observer = nullptr;

bool IsActivation(const Message &message, uintptr_t activated) {
    return message.message == WM_ACTIVATEAPP && message.wParam == activated;
}

// SDL reports focus per window: the focus going from one window of the
// application to another, or a window losing and regaining it in a mode
// switch, leaves the application active. Only the changes remain.
void KeepActivationChanges(std::vector<Message> &messages, size_t first) {
    // Messages before first were there when the pump began and stay as they are. The result goes
    // into a second vector because the search ahead needs the batch unchanged.
    std::vector<Message> kept(messages.begin(), messages.begin() + ptrdiff_t(first));
    for (size_t i = first; i < messages.size(); ++i) {
        const Message &message = messages[i];
        if (IsActivation(message, 1)) {
            if (g_Active)
                continue;
            g_Active = true;
        } else if (IsActivation(message, 0)) {
            // A loss followed by a gain in the same batch is dropped. While active, loss then gain
            // leaves nothing: the loss sees the gain ahead, and the gain finds g_Active still
            // true. Loss, gain, loss keeps just the last one.
            const auto regained = std::find_if(messages.begin() + ptrdiff_t(i), messages.end(),
                                               [](const Message &later) { return IsActivation(later, 1); });
            if (!g_Active || regained != messages.end())
                continue;
            g_Active = false;
        }
        kept.push_back(message);
    }
    messages.swap(kept);
}

// Empties SDL's queue into messages. PeekMessage comes here once its translated events are used
// up. The activation filter runs after the loop, because only the whole batch shows whether a loss
// is followed by a gain.
void Pump(std::vector<Message> &messages) {
    const size_t first = messages.size();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (g_Observer)
            g_Observer(event);
        switch (event.type) {
        case SDL_WINDOWEVENT:
            TranslateWindowEvent(event.window, messages);
            break;
        case SDL_MOUSEMOTION:
            if (Node *top = NodeOf(event.motion.windowID))
                NoteCursor(top, sys::Point{event.motion.x, event.motion.y});
            break;
        case SDL_MOUSEBUTTONDOWN:
            TranslateButton(event.button, messages);
            break;
        case SDL_KEYDOWN:
            TranslateKey(event.key, messages);
            break;
        default:
            break;
        }
    }
    KeepActivationChanges(messages, first);
}

// Depth is counted in whole bytes: 24 colour bits stored in 4 bytes read as 32. Modes and FindMode
// both convert through here, so a listed mode matches when it is asked for.
DisplayMode ModeOf(const SDL_DisplayMode &mode) {
    return DisplayMode{mode.w, mode.h, int32_t(SDL_BYTESPERPIXEL(mode.format) * 8), mode.refresh_rate};
}

std::vector<DisplayMode> Modes() {
    std::vector<DisplayMode> modes;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) == 0)
            modes.push_back(ModeOf(mode));
    }
    return modes;
}

bool CurrentMode(DisplayMode &mode) {
    SDL_DisplayMode current;
    if (SDL_GetCurrentDisplayMode(0, &current) != 0)
        return false;
    mode = ModeOf(current);
    return true;
}

// The display's own mode that is the one asked for.
bool FindMode(const DisplayMode &wanted, SDL_DisplayMode &found) {
    // DisplayMode lacks SDL's pixel format and driver data, so SDL's own record is looked up
    // again. Formats of equal byte size look alike here, and the first in SDL's list wins.
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0)
            continue;
        const DisplayMode offered = ModeOf(mode);
        if (offered.width == wanted.width && offered.height == wanted.height &&
            offered.bitsPerPixel == wanted.bitsPerPixel && offered.refreshRate == wanted.refreshRate) {
            found = mode;
            return true;
        }
    }
    return false;
}

// A null mode leaves full screen. Otherwise the mode is stored before the switch, since
// SDL_WINDOW_FULLSCREEN uses the window's stored mode; one the display does not offer ends the
// chain before the window is touched.
bool SetFullScreen(Node &node, const DisplayMode *mode) {
    if (!node.sdl)
        return false;
    if (!mode)
        return SDL_SetWindowFullscreen(node.sdl, 0) == 0;
    SDL_DisplayMode found;
    return FindMode(*mode, found) && SDL_SetWindowDisplayMode(node.sdl, &found) == 0 &&
           SDL_SetWindowFullscreen(node.sdl, SDL_WINDOW_FULLSCREEN) == 0;
}

void ShowCursor(bool visible) {
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

bool SetCursor(CursorKind kind) {
    SDL_Cursor *shown = SDL_GetCursor();
    if (g_Cursor && shown == g_Cursor && kind == g_CursorKind)
        return true;
    const SDL_SystemCursor id = kind == CursorKind::Busy   ? SDL_SYSTEM_CURSOR_WAIT
                                : kind == CursorKind::Move ? SDL_SYSTEM_CURSOR_SIZEALL
                                                           : SDL_SYSTEM_CURSOR_ARROW;
    SDL_Cursor *cursor = SDL_CreateSystemCursor(id);
    if (!cursor)
        return false;
    // The new cursor is in use before the old one is freed, so SDL does not fall back to its
    // default in between.
    SDL_SetCursor(cursor);
    if (g_Cursor)
        SDL_FreeCursor(g_Cursor);
    g_Cursor = cursor;
    g_CursorKind = kind;
    return true;
}

// The part of the screen rectangle inside the window's client area, in
// client coordinates; false when they do not meet.
bool ClientPart(Node &node, const sys::Rect &screen, SDL_Rect &part) {
    // The window may have moved since the last Refresh, and the subtraction needs its present
    // corner. For an 800 x 600 client area at (100, 130), screen rectangle {0, 0, 500, 430} starts
    // at (-100, -130), and the part inside is 400 x 300 at (0, 0).
    Refresh(node);
    const int left = node.rect.left + node.frame.left, top = node.rect.top + node.frame.top;
    int width = 0, height = 0;
    SDL_GetWindowSize(node.sdl, &width, &height);
    const SDL_Rect client{0, 0, width, height};
    const SDL_Rect wanted{screen.left - left, screen.top - top, screen.right - screen.left,
                          screen.bottom - screen.top};
    return SDL_IntersectRect(&client, &wanted, &part) == SDL_TRUE;
}

// Confines the pointer to the first top-level window whose client area meets the rectangle and
// releases the others, so an earlier confinement does not linger. A null rectangle releases them
// all.
void ClipCursor(const sys::Rect *rect) {
    bool confined = false;
    for (Node *node : TopLevelNodes()) {
        if (!node->sdl)
            continue;
        SDL_Rect part;
        if (rect && !confined && ClientPart(*node, *rect, part)) {
            SDL_SetWindowMouseRect(node->sdl, &part);
            SDL_SetWindowMouseGrab(node->sdl, SDL_TRUE);
            confined = true;
            continue;
        }
        SDL_SetWindowMouseRect(node->sdl, nullptr);
        SDL_SetWindowMouseGrab(node->sdl, SDL_FALSE);
    }
}

// The first key of the table that gives the code; 0 when none does.
SDL_Keycode KeyOfVirtualKey(uint32_t code) {
    if (code >= 'A' && code <= 'Z')
        return SDLK_a + SDL_Keycode(code - 'A');
    if (code >= '0' && code <= '9')
        return SDLK_0 + SDL_Keycode(code - '0');
    if (code >= 0x70 && code <= 0x7B)
        return SDLK_F1 + SDL_Keycode(code - 0x70);
    if (code >= 0x61 && code <= 0x69)
        return SDLK_KP_1 + SDL_Keycode(code - 0x61);
    if (code == 0x60)
        return SDLK_KP_0;
    // Table order matters: 0x0D gives SDLK_RETURN rather than SDLK_KP_ENTER, and 0x10 the left
    // Shift, because those entries come first.
    for (const VirtualKey &entry : kVirtualKeys)
        if (entry.code == code)
            return entry.key;
    return 0;
}

} // namespace

const BackendOps &SdlOps() {
    // The functions are matched to the fields of BackendOps by position, so this list has to
    // follow that struct's order.
    static const BackendOps ops = {Start, Stop,        Attach,        Detach,     Refresh,   Place,     Pump,
                                   Modes, CurrentMode, SetFullScreen, ShowCursor, SetCursor, ClipCursor};
    return ops;
}

} // namespace wnd::internal

namespace wnd {

void SetSdlEventObserver(SdlEventObserver observer) {
    internal::g_Observer = observer;
}

int32_t SdlKeyOfVirtualKey(uint32_t code) {
    return internal::KeyOfVirtualKey(code);
}

} // namespace wnd
