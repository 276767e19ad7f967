#pragma once
// Windows as the engine knows them: a tree of nodes kept in memory, each with
// a class name, a procedure that receives its messages, a parent, a
// rectangle, styles, a word of user data and a visibility. Only top-level
// nodes (those without parent) own a window of the display; children are
// regions of their top-level node. One message queue serves every node:
// posted messages come first, then the display's events translated into
// window messages: mouse buttons for the node WindowFromPoint finds under
// the pointer, in its client coordinates; WM_ACTIVATEAPP only when the
// application as a whole gains or loses the display's focus.
//
// Two back ends, chosen once at start-up with SelectBackend: the SDL2 one
// (window_sdl.cpp) shows top-level nodes as SDL windows; the headless one
// (window_headless.cpp) keeps nodes only, produces no events (tests post the
// messages they need) and offers a synthetic list of display modes.
//
// Rectangles of top-level nodes are in screen coordinates and include the
// frame; those of children are in their parent's client coordinates. Nodes
// are made, changed and read on the main thread; PostMessage may be called
// from any thread.

#include "platform/system/system.h"

#include <cstdint>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace wnd {

struct Node;

// Window messages, with their Windows numbers: compositions and the Parts
// that handle them rely on the values.
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_SETFOCUS = 0x0007;
constexpr uint32_t WM_KILLFOCUS = 0x0008;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_ACTIVATEAPP = 0x001C;
constexpr uint32_t WM_GETMINMAXINFO = 0x0024;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr uint32_t WM_USER = 0x0400;

// wParam of WM_SIZE.
constexpr uintptr_t kSizeRestored = 0;
constexpr uintptr_t kSizeMinimized = 1;
constexpr uintptr_t kSizeMaximized = 2;
// wParam of the mouse-button messages: the left button is down.
constexpr uintptr_t kLeftButtonDown = 0x0001;
// lParam bits of the key messages (the low word is the repeat count).
constexpr intptr_t kKeyAltDown = 1 << 29;
constexpr intptr_t kKeyWasDown = 1 << 30;

// Two 16-bit values in one message word, as sizes and positions travel.
constexpr intptr_t PackWords(int32_t low, int32_t high) {
    return intptr_t((uint32_t(high & 0xFFFF) << 16) | uint32_t(low & 0xFFFF));
}
constexpr int32_t LowWord(intptr_t value) {
    return int16_t(uint32_t(value) & 0xFFFF);
}
constexpr int32_t HighWord(intptr_t value) {
    return int16_t((uint32_t(value) >> 16) & 0xFFFF);
}

// Receives the messages of a node; its result goes back to the sender.
typedef intptr_t (*Procedure)(Node *node, uint32_t message, uintptr_t wParam, intptr_t lParam);

struct Message {
    Node *node = nullptr;
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// What WM_GETMINMAXINFO's lParam points to, in the Windows layout; a
// procedure may lower or raise the sizes.
struct MinMaxInfo {
    sys::Point reserved;
    sys::Point maxSize;
    sys::Point maxPosition;
    sys::Point minTrackSize;
    sys::Point maxTrackSize;
};

// ---------------------------------------------------------------------------
// Back end

enum class Backend { Headless, Sdl };

// Refused (false) while nodes exist, and when the display cannot be used
// (the headless back end then stays).
bool SelectBackend(Backend backend);
Backend CurrentBackend();

// ---------------------------------------------------------------------------
// Nodes

// A new node, hidden, with a copy of the class name and of the title (null
// gives ""). Null for a parent that is no node, or when the display refuses
// a top-level window.
Node *CreateNode(const char *className, const char *title, Procedure procedure, Node *parent,
                 const sys::Rect &rect, uint32_t styles);
// Destroys the node and its children, and forgets the messages waiting for them.
void DestroyNode(Node *node);
// Whether the pointer names a node that exists: handles come from outside.
bool IsNode(const Node *node);

// Null for a top-level node and for what is no node.
Node *GetParent(Node *node);
// Makes the node a child of the parent (null: a top-level node) and returns
// the previous parent, or the desktop node when it was a top-level node.
// Null, and nothing changes, for what is no node, a parent that is no node,
// the node itself or one of its descendants.
Node *SetParent(Node *node, Node *parent);
// The root of the tree that top-level nodes hang from; it is no node.
Node *GetDesktop();

const char *GetClassName(const Node *node);
Procedure GetProcedure(const Node *node);
void SetProcedure(Node *node, Procedure procedure);
uint32_t GetStyles(const Node *node);
void SetStyles(Node *node, uint32_t styles);
intptr_t GetUserData(const Node *node);
void SetUserData(Node *node, intptr_t data);

bool Show(Node *node, bool visible);
// A node is visible when it and every ancestor are shown.
bool IsVisible(const Node *node);

// Show commands, with their Windows numbers.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
// Hides, shows, minimises or restores the node; a minimised node stays shown
// (its top-level window is iconified). Whether it was visible before; false
// for what is no node and for a command not listed above.
bool ShowWindow(Node *node, int command);
// Minimised by ShowWindow, until shown normally or restored.
bool IsIconic(const Node *node);

// Styles, with their Windows numbers.
constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;
constexpr uint32_t WS_SIZEBOX = 0x00040000;
constexpr uint32_t WS_SYSMENU = 0x00080000;
constexpr uint32_t WS_HSCROLL = 0x00100000;
constexpr uint32_t WS_VSCROLL = 0x00200000;
constexpr uint32_t WS_CAPTION = 0x00C00000;
constexpr uint32_t WS_DISABLED = 0x08000000;
constexpr uint32_t WS_VISIBLE = 0x10000000;
constexpr uint32_t WS_CHILD = 0x40000000;
// Extended styles.
constexpr uint32_t WS_EX_TOPMOST = 0x00000008;
constexpr uint32_t WS_EX_LEFTSCROLLBAR = 0x00004000;

uint32_t GetExStyles(const Node *node);
void SetExStyles(Node *node, uint32_t exStyles);

// ---------------------------------------------------------------------------
// Window classes and the windows made from them

// Class styles, with their Windows numbers. Only CS_DBLCLKS changes what
// happens here: the display's double clicks reach the windows of such a
// class as WM_LBUTTONDBLCLK, those of other classes as WM_LBUTTONDOWN.
constexpr uint32_t CS_VREDRAW = 0x0001;
constexpr uint32_t CS_HREDRAW = 0x0002;
constexpr uint32_t CS_DBLCLKS = 0x0008;

// False for an empty name, no procedure, or a name already registered.
bool RegisterClass(const char *name, uint32_t classStyles, Procedure procedure);
// False for a class that is not registered; its windows keep what they had.
bool UnregisterClass(const char *name);
uint32_t GetClassStyles(const Node *node);

// A window of a registered class: its procedure and class styles, the
// rectangle (x, y, x + width, y + height), shown with WS_VISIBLE, topmost
// with WS_EX_TOPMOST (top-level windows). A top-level window is then asked
// for its sizes with WM_GETMINMAXINFO; the smallest tracking size it
// answers is the least size the user can give its display window. Null for
// a class not registered, a parent that is no node, WS_CHILD without a
// parent, and when the display refuses the window.
Node *CreateWindowEx(uint32_t exStyles, const char *className, const char *title, uint32_t styles, int32_t x,
                     int32_t y, int32_t width, int32_t height, Node *parent);
// DestroyNode, false for what is no node.
bool DestroyWindow(Node *node);
// What a procedure hands on for the messages it leaves to the system:
// WM_CLOSE destroys the window; every message answers 0.
intptr_t DefWindowProc(Node *node, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Sends WM_PAINT at once to a visible window; false otherwise.
bool UpdateWindow(Node *node);

// The window keys go to. SetFocus sends WM_KILLFOCUS to the window that
// had it (wParam: the new one) and WM_SETFOCUS to the new one (wParam: the
// old one), and returns the old one; null removes the focus, and what is no
// node changes nothing (null). When the display takes the focus from a
// top-level window and gives it back, the window inside that had it gets
// it again. A destroyed window loses it without message.
Node *SetFocus(Node *node);
Node *GetFocus();

// ---------------------------------------------------------------------------
// Geometry (false for what is no node)

bool GetWindowRect(Node *node, sys::Rect &rect);
// (0, 0, width, height) of the area inside the frame.
bool GetClientRect(Node *node, sys::Rect &rect);
bool ScreenToClient(Node *node, sys::Point &point);
bool ClientToScreen(Node *node, sys::Point &point);
// The rectangle includes the frame; sizes that leave no client area are refused.
bool MoveWindow(Node *node, int32_t x, int32_t y, int32_t width, int32_t height);

// Where SetWindowPos puts the node among its siblings: on top, at the
// bottom, on top and above every window that is not topmost (a top-level
// node's display window then stays above the others), or on top without
// that.
enum class ZOrder { Top, Bottom, Topmost, NoTopmost };
// Flags of SetWindowPos, with their Windows numbers.
constexpr uint32_t SWP_NOSIZE = 0x0001;
constexpr uint32_t SWP_NOMOVE = 0x0002;
constexpr uint32_t SWP_NOZORDER = 0x0004;
constexpr uint32_t SWP_SHOWWINDOW = 0x0040;
constexpr uint32_t SWP_HIDEWINDOW = 0x0080;
// Moves and sizes the node as MoveWindow does (unless SWP_NOMOVE or
// SWP_NOSIZE keep the position or the size), changes its place in the
// z-order (unless SWP_NOZORDER) and shows or hides it. False for what is no
// node and for a size that leaves no client area; nothing changes then.
bool SetWindowPos(Node *node, ZOrder order, int32_t x, int32_t y, int32_t width, int32_t height,
                  uint32_t flags);
// Set by SetWindowPos with ZOrder::Topmost, cleared with ZOrder::NoTopmost.
bool IsTopmost(const Node *node);
// Sibling nodes from the bottom of the z-order up; the desktop gives the
// top-level nodes.
std::vector<Node *> GetZOrder(Node *parent);

// The size of the display in the mode it shows (the screen metrics).
int32_t GetScreenWidth();
int32_t GetScreenHeight();
// Turns a client rectangle into the rectangle of a window with those
// styles. The window manager draws frames outside the client area here, so
// the rectangle stays as it is.
bool AdjustWindowRect(sys::Rect &rect, uint32_t styles, bool menu);

// The height of a horizontal scroll bar (the width of a vertical one):
// windows here draw none, so it only counts in the areas computed from the
// scroll-bar styles.
int32_t GetHorizontalScrollBarHeight();

// The deepest visible node under a point of the screen, the last made
// top-level node first; null when none is there. Children with WS_DISABLED
// are passed over, their parent answers for them.
Node *WindowFromPoint(const sys::Point &point);

// ---------------------------------------------------------------------------
// Messages

// Queues a message for the node; any thread. False for a null node.
bool PostMessage(Node *node, uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
// Asks the message loop to end: queues WM_QUIT, for no node, with the exit
// code as wParam. Any thread.
void PostQuitMessage(int exitCode);
// Takes the next message: posted ones first, then the display's events.
// False when there is none. Messages of nodes destroyed meanwhile are dropped;
// WM_QUIT comes for no node.
bool PeekMessage(Message &message);
// Hands the message to its node's procedure; 0 without one.
intptr_t DispatchMessage(const Message &message);
// Calls the node's procedure at once.
intptr_t SendMessage(Node *node, uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);

// ---------------------------------------------------------------------------
// Display modes

struct DisplayMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    int32_t refreshRate = 0; // Hz, 0 when unknown
};

// The modes of the main display, largest first.
std::vector<DisplayMode> GetDisplayModes();
// The mode the display shows: the one ChangeDisplayMode set, else the desktop's.
bool GetCurrentDisplayMode(DisplayMode &mode);

// The full-screen switch. The display takes one of the listed modes (same
// size and bits; a refresh rate of 0 takes any) until RestoreDisplayMode;
// false, and nothing changes, for a mode the display does not offer. With
// the SDL back end the mode is shown by the top-level windows made full
// screen, which follow a later change.
bool ChangeDisplayMode(const DisplayMode &mode);
void RestoreDisplayMode();
bool IsDisplayModeChanged();
// Makes the node's top-level node cover the display in the changed mode, or
// become a window again. False for what is no node, and for full screen
// while the display keeps the desktop's mode.
bool SetFullScreen(Node *node, bool on);
bool IsFullScreen(Node *node);

// ---------------------------------------------------------------------------
// Mouse cursor

enum class CursorKind { Arrow, Busy, Move };

// Counts shows and hides; the cursor is visible while the count is 0 or
// more. Returns the new count.
int ShowCursor(bool show);
// False without a display.
bool SetCursor(CursorKind kind);
// The system reports no swapped buttons.
bool AreMouseButtonsSwapped();
// Keeps the cursor inside a rectangle of the screen; null releases it. With
// the SDL back end the display window under the rectangle confines and grabs
// the mouse; headless the rectangle is only kept.
bool ClipCursor(const sys::Rect *rect);
// The rectangle the cursor is kept in; false while it is free.
bool GetClipCursor(sys::Rect &rect);
// Where the cursor is on the screen: where the display's last mouse event
// put it, or where SetCursorPos did (which moves no cursor of the display).
bool GetCursorPos(sys::Point &point);
bool SetCursorPos(int32_t x, int32_t y);

// ---------------------------------------------------------------------------

// The display's window of the node's top-level node; null with the headless
// back end and for what is no node. For the modules that draw into windows.
SDL_Window *GetSdlWindow(Node *node);
// Top-level windows of the SDL back end are made for OpenGL drawing when the
// display can (else as plain windows), and their pixel format is fixed when
// they are made: the function set here (platform/gl sets its own; null:
// none) states that format just before each one is made.
void SetGlWindowPreparation(void (*prepare)());
// The SDL key code that the SDL back end turns into this virtual-key code; 0
// when none does. For the modules that feed the display's event queue.
int32_t SdlKeyOfVirtualKey(uint32_t code);
// Sees every event the SDL back end's pump takes from the display's queue,
// before it becomes a message; null stops. For the input devices, which
// read keys, buttons and moves from the same queue.
using SdlEventObserver = void (*)(const SDL_Event &event);
void SetSdlEventObserver(SdlEventObserver observer);

} // namespace wnd
