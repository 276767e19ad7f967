// The tree of nodes and its geometry, common to both back ends.

#include "platform/window/window_internal.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <unordered_set>

namespace wnd {

namespace {

Backend g_Backend = Backend::Headless;
// Starts as the headless table, so calls can go through it without a null check. SelectBackend
// changes it together with g_Backend.
const internal::BackendOps *g_Ops = &internal::HeadlessOps();
// The registry of live nodes behind IsNode. g_Desktop is not in it, so functions that accept the
// desktop as a parent turn it into null before they check.
std::unordered_set<const Node *> g_Nodes;
// Top-level nodes, in the order they became top-level.
std::vector<Node *> g_TopLevel;
// Only its address is used: what SetParent answers for a former top-level node.
Node g_Desktop;
// The cursor is shown while this is 0 or more.
std::atomic<int> g_CursorCount{0};
// The mode ChangeDisplayMode set, while it holds.
bool g_ModeChanged = false;
DisplayMode g_Mode;
void (*g_GlPreparation)() = nullptr;
// The rectangle ClipCursor keeps the cursor in, while it does.
bool g_CursorClipped = false;
sys::Rect g_CursorClip;
// Written by SetCursorPos and internal::SetCursorPosition; GetCursorPos answers from it without
// asking the back end.
sys::Point g_CursorPosition;

// CreateWindowEx copies both fields into the node, so a window keeps working after its class is
// unregistered.
struct WindowClass {
    uint32_t styles = 0;
    Procedure procedure = nullptr;
};
std::map<std::string, WindowClass> g_Classes;
// Null or a live node: DestroyNode clears it before the node is freed.
Node *g_Focus = nullptr;

// The system metric of the platform the content was made for.
constexpr int32_t kScrollBarHeight = 17;

int32_t Width(const sys::Rect &rect) {
    return rect.right - rect.left;
}

int32_t Height(const sys::Rect &rect) {
    return rect.bottom - rect.top;
}

// The right and bottom edges are outside: a rectangle from 0 to 10 holds 9 but not 10, so two that
// touch never both claim a point.
bool Contains(const sys::Rect &rect, const sys::Point &point) {
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

Node *TopLevelOf(Node *node) {
    while (node->parent)
        node = node->parent;
    return node;
}

// Only top-level nodes have a display window whose geometry can change behind this code. Call it
// before reading rect or frame.
void Refresh(Node *node) {
    if (!node->parent)
        g_Ops->refresh(*node);
}

// The screen position of the node's client area.
sys::Point ClientOrigin(Node *node) {
    // A child's rect is relative to its parent's client area, so the offsets add up to the root.
    // With a top-level node at (100, 50), frame left 8 and top 30, a frameless child at (10, 20)
    // starts at (118, 100).
    Refresh(node);
    sys::Point origin{node->rect.left + node->frame.left, node->rect.top + node->frame.top};
    if (node->parent) {
        sys::Point parent = ClientOrigin(node->parent);
        origin.x += parent.x;
        origin.y += parent.y;
    }
    return origin;
}

// Links the node under the parent (null: top level), making or dropping its
// display window when it changes level.
bool Link(Node *node, Node *parent) {
    // When attach fails the node is in no list and has a null parent, so the caller must delete it
    // or link it again.
    if (!parent) {
        node->parent = nullptr;
        node->frame = sys::Rect();
        if (!g_Ops->attach(*node))
            return false;
        g_TopLevel.push_back(node);
        return true;
    }
    // The end of the list is the top of the stacking order, so a newly linked child lies above its
    // siblings.
    node->parent = parent;
    parent->children.push_back(node);
    return true;
}

// Takes the node out of its list but leaves its own children on it. It changes the list, so it
// must not run inside a loop over that same list.
void Unlink(Node *node) {
    if (node->parent) {
        std::vector<Node *> &siblings = node->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), node), siblings.end());
        node->parent = nullptr;
        return;
    }
    g_TopLevel.erase(std::remove(g_TopLevel.begin(), g_TopLevel.end(), node), g_TopLevel.end());
    g_Ops->detach(*node);
}

// A node counts as its own descendant. SetParent relies on this to refuse a node as its own
// parent, and TakeFocus to accept the top node itself.
bool IsDescendant(const Node *node, const Node *ancestor) {
    for (; node; node = node->parent)
        if (node == ancestor)
            return true;
    return false;
}

// The point becomes the found node's client coordinates.
Node *DeepestAt(Node *node, sys::Point &client) {
    // Goes from the last child to the first because later ones lie on top. A hidden or disabled
    // child is passed over with its whole subtree, and the point falls to a sibling below or to
    // the parent. With a child at (10, 20), the point (15, 30) becomes (5, 10) for the next level.
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) {
        Node *child = *it;
        if (child->shown && !(child->styles & WS_DISABLED) && Contains(child->rect, client)) {
            client.x -= child->rect.left;
            client.y -= child->rect.top;
            return DeepestAt(child, client);
        }
    }
    return node;
}

// Returns the live list, not a copy, so that Restack can reorder it in place.
std::vector<Node *> &SiblingsOf(Node *node) {
    return node->parent ? node->parent->children : g_TopLevel;
}

// Topmost siblings stay above the others: a node goes on top of its group.
void Restack(Node *node, ZOrder order) {
    // The node is removed first so that the search below sees only the others. For A, B, T from
    // bottom to top with T topmost, raising A gives B, A, T. An order that is none of the three
    // named here leaves the topmost flag alone.
    std::vector<Node *> &siblings = SiblingsOf(node);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), node), siblings.end());
    if (order == ZOrder::Topmost)
        node->topmost = true;
    else if (order == ZOrder::NoTopmost || order == ZOrder::Bottom)
        node->topmost = false;
    // The bottom place is below every sibling; the flag was cleared above, so no topmost node ends
    // up under ordinary ones.
    if (order == ZOrder::Bottom) {
        siblings.insert(siblings.begin(), node);
        return;
    }
    // Without a topmost sibling the search gives end(), and the node simply goes on top.
    auto firstTopmost = std::find_if(siblings.begin(), siblings.end(), [](Node *n) { return n->topmost; });
    siblings.insert(node->topmost ? siblings.end() : firstTopmost, node);
}

} // namespace

bool SelectBackend(Backend backend) {
    // Existing nodes are attached to the current back end, so a switch is possible only while
    // there are none.
    if (!g_Nodes.empty())
        return false;
    const internal::BackendOps *ops =
        backend == Backend::Sdl ? &internal::SdlOps() : &internal::HeadlessOps();
    if (ops == g_Ops)
        return true;
    // The new back end starts before the old one stops, so a failed start leaves the old one
    // running and selected.
    if (!ops->start())
        return false;
    g_Ops->stop();
    g_Ops = ops;
    g_Backend = backend;
    return true;
}

Backend CurrentBackend() {
    return g_Backend;
}

Node *CreateNode(const char *className, const char *title, Procedure procedure, Node *parent,
                 const sys::Rect &rect, uint32_t styles) {
    // Must come before the IsNode check, which would refuse the desktop.
    if (parent == &g_Desktop)
        parent = nullptr;
    if (parent && !IsNode(parent))
        return nullptr;
    Node *node = new Node;
    node->className = className ? className : "";
    node->title = title ? title : "";
    node->procedure = procedure;
    node->rect = rect;
    node->styles = styles;
    // The node is registered only after linking succeeds, so IsNode is still false for it while
    // the back end attaches it.
    if (!Link(node, parent)) {
        delete node;
        return nullptr;
    }
    g_Nodes.insert(node);
    return node;
}

void DestroyNode(Node *node) {
    if (!IsNode(node))
        return;
    // Each call unlinks the child it destroys, so the list shrinks until it is empty. Children go
    // before the parent they point to.
    while (!node->children.empty())
        DestroyNode(node->children.back());
    // The focus is dropped without a WM_KILLFOCUS message.
    if (g_Focus == node)
        g_Focus = nullptr;
    // A top-level node may remember this one for TakeFocus, and would otherwise keep a pointer to
    // freed memory.
    for (Node *top : g_TopLevel)
        if (top->lastFocus == node)
            top->lastFocus = nullptr;
    // Unlinking needs the parent and the back end needs the node, so the delete comes last. Once
    // the node is erased from g_Nodes, IsNode answers false for pointers that callers still hold.
    Unlink(node);
    g_Nodes.erase(node);
    internal::ForgetMessagesOf(node);
    delete node;
}

// Looks up the address without reading through it, so a pointer to a destroyed node can be tested.
bool IsNode(const Node *node) {
    return node && g_Nodes.count(node) != 0;
}

// Null means either a top-level node or an unknown one; SetParent tells the two apart by answering
// with the desktop.
Node *GetParent(Node *node) {
    return IsNode(node) ? node->parent : nullptr;
}

Node *SetParent(Node *node, Node *parent) {
    if (parent == &g_Desktop)
        parent = nullptr;
    // A parent from the node's own subtree would close a loop, and walks up the parents such as
    // TopLevelOf would never end.
    if (!IsNode(node) || (parent && (!IsNode(parent) || IsDescendant(parent, node))))
        return nullptr;
    Node *previous = node->parent;
    if (previous == parent)
        return previous ? previous : &g_Desktop;
    // The rectangle keeps its place on the screen.
    const sys::Rect previousRect = node->rect;
    sys::Rect screen;
    // The screen rectangle and the new origin are read while the old links still hold, since both
    // depend on the chain of parents. A node at (300, 200) on the screen, moved under a parent
    // whose client area starts at (118, 100), gets (182, 100).
    GetWindowRect(node, screen);
    sys::Point origin = parent ? ClientOrigin(parent) : sys::Point();
    Unlink(node);
    node->rect = sys::Rect{screen.left - origin.x, screen.top - origin.y, screen.right - origin.x,
                           screen.bottom - origin.y};
    if (!Link(node, parent)) {
        // The display refused a window: the node stays where it was.
        node->rect = previousRect;
        // Link fails only for a null parent, so the previous parent is a real node here and
        // linking back to it succeeds.
        Link(node, previous);
        return nullptr;
    }
    if (!parent)
        g_Ops->place(*node);
    return previous ? previous : &g_Desktop;
}

Node *GetDesktop() {
    return &g_Desktop;
}

// The pointer leads into the node's own string and is good only until the node is destroyed.
const char *GetClassName(const Node *node) {
    return IsNode(node) ? node->className.c_str() : "";
}

Procedure GetProcedure(const Node *node) {
    return IsNode(node) ? node->procedure : nullptr;
}

void SetProcedure(Node *node, Procedure procedure) {
    if (IsNode(node))
        node->procedure = procedure;
}

uint32_t GetStyles(const Node *node) {
    return IsNode(node) ? node->styles : 0;
}

void SetStyles(Node *node, uint32_t styles) {
    if (IsNode(node))
        node->styles = styles;
}

intptr_t GetUserData(const Node *node) {
    return IsNode(node) ? node->userData : 0;
}

void SetUserData(Node *node, intptr_t data) {
    if (IsNode(node))
        node->userData = data;
}

uint32_t GetExStyles(const Node *node) {
    return IsNode(node) ? node->exStyles : 0;
}

void SetExStyles(Node *node, uint32_t exStyles) {
    if (IsNode(node))
        node->exStyles = exStyles;
}

bool RegisterClass(const char *name, uint32_t classStyles, Procedure procedure) {
    if (!name || !*name || !procedure)
        return false;
    // A name already registered is not overwritten: the first class stays and the answer is false.
    return g_Classes.emplace(name, WindowClass{classStyles, procedure}).second;
}

bool UnregisterClass(const char *name) {
    return name && g_Classes.erase(name) != 0;
}

uint32_t GetClassStyles(const Node *node) {
    return IsNode(node) ? node->classStyles : 0;
}

Node *CreateWindowEx(uint32_t exStyles, const char *className, const char *title, uint32_t styles, int32_t x,
                     int32_t y, int32_t width, int32_t height, Node *parent) {
    const auto found = className ? g_Classes.find(className) : g_Classes.end();
    if (parent == &g_Desktop)
        parent = nullptr;
    // A null or unregistered class name is refused, and so is a WS_CHILD window without a parent.
    if (found == g_Classes.end() || ((styles & WS_CHILD) && !parent))
        return nullptr;
    Node *node = CreateNode(className, title, found->second.procedure, parent,
                            sys::Rect{x, y, x + width, y + height}, styles);
    if (!node)
        return nullptr;
    node->exStyles = exStyles;
    node->classStyles = found->second.styles;
    node->shown = (styles & WS_VISIBLE) != 0;
    // Child windows stop here: they are not asked for size limits and have no display window to
    // place.
    if (node->parent)
        return node;
    if (exStyles & WS_EX_TOPMOST)
        Restack(node, ZOrder::Topmost);
    // The procedure is offered the screen size as the maximum; only the minimum tracking size is
    // read back.
    MinMaxInfo sizes;
    sizes.maxSize = sizes.maxTrackSize = sys::Point{GetScreenWidth(), GetScreenHeight()};
    SendMessage(node, WM_GETMINMAXINFO, 0, reinterpret_cast<intptr_t>(&sizes));
    // The procedure may have destroyed the window.
    if (!IsNode(node))
        return nullptr;
    node->minimumSize = sys::Point{std::max(sizes.minTrackSize.x, 0), std::max(sizes.minTrackSize.y, 0)};
    // Placed only now, when visibility, stacking and minimum size are all set, so the back end
    // sees them together.
    g_Ops->place(*node);
    return node;
}

bool DestroyWindow(Node *node) {
    if (!IsNode(node))
        return false;
    DestroyNode(node);
    return true;
}

// After WM_CLOSE the node no longer exists, so a procedure that passes the message on must not use
// it afterwards.
intptr_t DefWindowProc(Node *node, uint32_t message, uintptr_t, intptr_t) {
    if (message == WM_CLOSE)
        DestroyWindow(node);
    return 0;
}

// Sends WM_PAINT at each call, whether or not anything has changed, unless the node or an ancestor
// is hidden.
bool UpdateWindow(Node *node) {
    if (!IsVisible(node))
        return false;
    SendMessage(node, WM_PAINT);
    return true;
}

Node *SetFocus(Node *node) {
    // Null is allowed and takes the focus away from everything.
    if (node && !IsNode(node))
        return nullptr;
    Node *previous = g_Focus;
    if (node == previous)
        return previous;
    // Set before the messages go out, so that a procedure calling GetFocus sees the new state and
    // a change it makes can be noticed below.
    g_Focus = node;
    if (previous)
        SendMessage(previous, WM_KILLFOCUS, reinterpret_cast<uintptr_t>(node));
    // The old window's procedure may have moved the focus on.
    if (node && g_Focus == node)
        SendMessage(node, WM_SETFOCUS, reinterpret_cast<uintptr_t>(previous));
    return previous;
}

Node *GetFocus() {
    return g_Focus;
}

// Unlike ShowWindow, the answer tells whether the node exists, not whether it was shown before.
bool Show(Node *node, bool visible) {
    if (!IsNode(node))
        return false;
    node->shown = visible;
    if (!node->parent)
        g_Ops->place(*node);
    return true;
}

bool ShowWindow(Node *node, int command) {
    if (!IsNode(node))
        return false;
    // Read before the switch changes it. This is the node's own flag, whatever its ancestors'
    // flags are.
    const bool wasShown = node->shown;
    switch (command) {
    case SW_HIDE:
        node->shown = false;
        break;
    case SW_SHOWNORMAL:
    case SW_SHOWMAXIMIZED:
    case SW_RESTORE:
        node->shown = true;
        node->minimized = false;
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        node->shown = true;
        node->minimized = true;
        break;
    // These show the node without touching minimized, so a minimized window stays so; SW_RESTORE
    // is among those that clear it.
    case SW_SHOWNOACTIVATE:
    case SW_SHOW:
    case SW_SHOWNA:
        node->shown = true;
        break;
    default:
        return false;
    }
    if (!node->parent)
        g_Ops->place(*node);
    return wasShown;
}

bool IsIconic(const Node *node) {
    return IsNode(node) && node->minimized;
}

// A node is visible only if it and all its ancestors are shown. Being minimized does not count as
// hidden.
bool IsVisible(const Node *node) {
    if (!IsNode(node))
        return false;
    for (; node; node = node->parent)
        if (!node->shown)
            return false;
    return true;
}

bool GetWindowRect(Node *node, sys::Rect &rect) {
    if (!IsNode(node))
        return false;
    Refresh(node);
    if (!node->parent) {
        rect = node->rect;
        return true;
    }
    // The rectangle of a child is relative to the parent's client area; the call also refreshes
    // the top-level node at the root.
    sys::Point origin = ClientOrigin(node->parent);
    rect = sys::Rect{node->rect.left + origin.x, node->rect.top + origin.y, node->rect.right + origin.x,
                     node->rect.bottom + origin.y};
    return true;
}

bool GetClientRect(Node *node, sys::Rect &rect) {
    if (!IsNode(node))
        return false;
    Refresh(node);
    // The frame is taken off: an 800 by 600 window with a frame of 8 left, 30 top, 8 right and 8
    // bottom has a client area of 784 by 562.
    rect = sys::Rect{0, 0, Width(node->rect) - node->frame.left - node->frame.right,
                     Height(node->rect) - node->frame.top - node->frame.bottom};
    return true;
}

bool ScreenToClient(Node *node, sys::Point &point) {
    if (!IsNode(node))
        return false;
    sys::Point origin = ClientOrigin(node);
    point.x -= origin.x;
    point.y -= origin.y;
    return true;
}

bool ClientToScreen(Node *node, sys::Point &point) {
    if (!IsNode(node))
        return false;
    sys::Point origin = ClientOrigin(node);
    point.x += origin.x;
    point.y += origin.y;
    return true;
}

bool MoveWindow(Node *node, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!IsNode(node))
        return false;
    Refresh(node);
    // The size includes the frame, and a client area must remain. With 8 on each side a width of
    // 16 is refused and 17 accepted.
    if (width - node->frame.left - node->frame.right <= 0 ||
        height - node->frame.top - node->frame.bottom <= 0)
        return false;
    node->rect = sys::Rect{x, y, x + width, y + height};
    if (!node->parent)
        g_Ops->place(*node);
    return true;
}

bool SetWindowPos(Node *node, ZOrder order, int32_t x, int32_t y, int32_t width, int32_t height,
                  uint32_t flags) {
    if (!IsNode(node))
        return false;
    Refresh(node);
    if (flags & SWP_NOMOVE) {
        x = node->rect.left;
        y = node->rect.top;
    }
    if (flags & SWP_NOSIZE) {
        width = Width(node->rect);
        height = Height(node->rect);
    }
    // Checked before anything is changed, so a refused call leaves position, stacking and
    // visibility alone. Sizes kept by SWP_NOSIZE are checked too.
    if (width - node->frame.left - node->frame.right <= 0 ||
        height - node->frame.top - node->frame.bottom <= 0)
        return false;
    node->rect = sys::Rect{x, y, x + width, y + height};
    if (!(flags & SWP_NOZORDER))
        Restack(node, order);
    // If both flags are given, showing wins.
    if (flags & SWP_SHOWWINDOW)
        node->shown = true;
    else if (flags & SWP_HIDEWINDOW)
        node->shown = false;
    if (!node->parent)
        g_Ops->place(*node);
    return true;
}

bool IsTopmost(const Node *node) {
    return IsNode(node) && node->topmost;
}

// A copy, from bottom to top, so the caller may destroy or restack windows while walking through
// it.
std::vector<Node *> GetZOrder(Node *parent) {
    if (!parent || parent == &g_Desktop)
        return g_TopLevel;
    return IsNode(parent) ? parent->children : std::vector<Node *>();
}

int32_t GetScreenWidth() {
    DisplayMode mode;
    return GetCurrentDisplayMode(mode) ? mode.width : 0;
}

int32_t GetScreenHeight() {
    DisplayMode mode;
    return GetCurrentDisplayMode(mode) ? mode.height : 0;
}

bool AdjustWindowRect(sys::Rect &, uint32_t, bool) {
    return true;
}

int32_t GetHorizontalScrollBarHeight() {
    return kScrollBarHeight;
}

Node *WindowFromPoint(const sys::Point &point) {
    // Goes from the uppermost window down and ends at the first shown one that holds the point;
    // windows below it are not tried.
    for (auto it = g_TopLevel.rbegin(); it != g_TopLevel.rend(); ++it) {
        Node *top = *it;
        Refresh(top);
        if (!top->shown || !Contains(top->rect, point))
            continue;
        sys::Point client = point;
        ScreenToClient(top, client);
        return DeepestAt(top, client);
    }
    return nullptr;
}

std::vector<DisplayMode> GetDisplayModes() {
    return g_Ops->modes();
}

bool GetCurrentDisplayMode(DisplayMode &mode) {
    // While a changed mode holds, it is the answer in place of the back end's, so the screen width
    // and height follow it.
    if (g_ModeChanged) {
        mode = g_Mode;
        return true;
    }
    return g_Ops->currentMode(mode);
}

bool ChangeDisplayMode(const DisplayMode &mode) {
    for (const DisplayMode &offered : g_Ops->modes()) {
        // A refresh rate of 0 accepts any rate, and the first match wins. The offered mode is
        // stored, so g_Mode has its actual rate and not the 0.
        if (offered.width != mode.width || offered.height != mode.height ||
            offered.bitsPerPixel != mode.bitsPerPixel ||
            (mode.refreshRate != 0 && offered.refreshRate != mode.refreshRate))
            continue;
        g_Mode = offered;
        g_ModeChanged = true;
        // Windows already in full screen are fitted to the new mode. SetFullScreen reads g_Mode
        // and refuses without g_ModeChanged, so both are set first.
        for (Node *node : g_TopLevel)
            if (node->fullScreen)
                SetFullScreen(node, true);
        return true;
    }
    return false;
}

void RestoreDisplayMode() {
    for (Node *node : g_TopLevel)
        if (node->fullScreen)
            SetFullScreen(node, false);
    // g_Mode keeps its old value, but nothing reads it while the flag is off.
    g_ModeChanged = false;
}

bool IsDisplayModeChanged() {
    return g_ModeChanged;
}

bool SetFullScreen(Node *node, bool on) {
    // Full screen needs a mode set by ChangeDisplayMode first; leaving it does not.
    if (!IsNode(node) || (on && !g_ModeChanged))
        return false;
    // The display window belongs to the top-level node, so a child switches the whole window it is
    // in.
    Node *top = TopLevelOf(node);
    if (!g_Ops->setFullScreen(*top, on ? &g_Mode : nullptr))
        return false;
    top->fullScreen = on;
    if (on) {
        top->rect = sys::Rect{0, 0, g_Mode.width, g_Mode.height};
        top->frame = sys::Rect();
    }
    Refresh(top);
    return true;
}

bool IsFullScreen(Node *node) {
    return IsNode(node) && TopLevelOf(node)->fullScreen;
}

int ShowCursor(bool show) {
    // Calls must balance: hiding twice takes the count from 0 to -2, one show gives -1 and the
    // cursor stays hidden, and the second brings it back.
    int count = show ? ++g_CursorCount : --g_CursorCount;
    g_Ops->showCursor(count >= 0);
    return count;
}

bool SetCursor(CursorKind kind) {
    return g_Ops->setCursor(kind);
}

bool AreMouseButtonsSwapped() {
    return false;
}

bool ClipCursor(const sys::Rect *rect) {
    // A null rectangle lifts the limit.
    g_CursorClipped = rect != nullptr;
    g_CursorClip = rect ? *rect : sys::Rect();
    g_Ops->clipCursor(rect);
    return true;
}

bool GetClipCursor(sys::Rect &rect) {
    // The caller's rectangle is left untouched when the cursor is not clipped.
    if (g_CursorClipped)
        rect = g_CursorClip;
    return g_CursorClipped;
}

bool GetCursorPos(sys::Point &point) {
    point = g_CursorPosition;
    return true;
}

bool SetCursorPos(int32_t x, int32_t y) {
    g_CursorPosition = sys::Point{x, y};
    return true;
}

SDL_Window *GetSdlWindow(Node *node) {
    return IsNode(node) ? TopLevelOf(node)->sdl : nullptr;
}

void SetGlWindowPreparation(void (*prepare)()) {
    g_GlPreparation = prepare;
}

namespace internal {

const BackendOps &CurrentOps() {
    return *g_Ops;
}

// A function without arguments that returns the pointer stored by SetGlWindowPreparation, or null
// if none was set.
void (*GlWindowPreparation())() {
    return g_GlPreparation;
}

// This is the live list: creating, destroying, restacking or reparenting top-level nodes changes
// it under a loop.
const std::vector<Node *> &TopLevelNodes() {
    return g_TopLevel;
}

Node *DeepestNodeAt(Node *top, sys::Point &point) {
    return DeepestAt(top, point);
}

Node *TakeFocus(Node *top) {
    // A focus already inside this window stays. Otherwise the remembered node gets it, if it is
    // still in this window, since SetParent may have moved it elsewhere; failing that, the top
    // node itself. No message is sent here.
    if (!g_Focus || !IsDescendant(g_Focus, top))
        g_Focus = top->lastFocus && IsDescendant(top->lastFocus, top) ? top->lastFocus : top;
    return g_Focus;
}

Node *DropFocus(Node *top) {
    // A focus in another window is left alone, and the remembered node does not change.
    if (!g_Focus || !IsDescendant(g_Focus, top))
        return nullptr;
    Node *lost = g_Focus;
    // Remembered so that TakeFocus can give the focus back to the same node later.
    top->lastFocus = lost;
    g_Focus = nullptr;
    return lost;
}

void SetCursorPosition(const sys::Point &point) {
    g_CursorPosition = point;
}

Node *NodeOfSdlWindow(SDL_Window *window) {
    // The null check keeps a null window from matching a node that has no SDL window.
    for (Node *node : g_TopLevel)
        if (window && node->sdl == window)
            return node;
    return nullptr;
}

} // namespace internal

} // namespace wnd
