#pragma once
// Shared by the files of the window module; not part of its interface.

#include "platform/window/window.h"

#include <string>
#include <vector>

namespace wnd {

struct Node {
    std::string className;
    std::string title;
    Procedure procedure = nullptr;
    Node *parent = nullptr;
    std::vector<Node *> children;
    // Screen coordinates for a top-level node, frame included; the parent's
    // client coordinates for a child.
    sys::Rect rect;
    // The frame's thickness on each side (top-level nodes only).
    sys::Rect frame;
    uint32_t styles = 0;
    uint32_t exStyles = 0;
    uint32_t classStyles = 0;
    intptr_t userData = 0;
    // The least client size the user may give the display window (0: any).
    sys::Point minimumSize;
    // The node inside a top-level node that had the focus when the display
    // took it away.
    Node *lastFocus = nullptr;
    bool shown = false;
    bool fullScreen = false;
    // Iconified by ShowWindow (top-level nodes show it).
    bool minimized = false;
    bool topmost = false;
    // The display's window of a top-level node (SDL back end only).
    SDL_Window *sdl = nullptr;
};

namespace internal {

// What a back end does for the common code.
struct BackendOps {
    // Starting fails when the display cannot be used.
    bool (*start)();
    void (*stop)();
    // A node became top-level, or stops being one.
    bool (*attach)(Node &node);
    void (*detach)(Node &node);
    // Reads the top-level node's rectangle and frame back from the display.
    void (*refresh)(Node &node);
    // Gives the display the top-level node's rectangle, title, visibility,
    // minimised state and topmost flag.
    void (*place)(Node &node);
    // Appends the events that arrived, as messages.
    void (*pump)(std::vector<Message> &messages);
    std::vector<DisplayMode> (*modes)();
    bool (*currentMode)(DisplayMode &mode);
    // The top-level node covers the display in the mode (one of the list),
    // or, without one, becomes a window again; false when the display refuses.
    bool (*setFullScreen)(Node &node, const DisplayMode *mode);
    // The cursor's visibility and kind; setCursor is false without a display.
    void (*showCursor)(bool visible);
    bool (*setCursor)(CursorKind kind);
    // Confines the mouse to the rectangle of the screen, or frees it (null).
    void (*clipCursor)(const sys::Rect *rect);
};

const BackendOps &HeadlessOps();
const BackendOps &SdlOps();
// The back end chosen.
const BackendOps &CurrentOps();

// Drops the messages waiting for a node that goes.
void ForgetMessagesOf(const Node *node);

// The top-level nodes, from the bottom of the z-order up.
const std::vector<Node *> &TopLevelNodes();

// The top-level node that owns the display window, null when none does.
Node *NodeOfSdlWindow(SDL_Window *window);
// The node under a point of the top-level node's client area, as
// WindowFromPoint finds it; the point becomes that node's client coordinates.
Node *DeepestNodeAt(Node *top, sys::Point &point);

// The display's focus reaches the top-level node or leaves it: the node
// inside it that gets WM_SETFOCUS, or loses it with WM_KILLFOCUS (null:
// none).
Node *TakeFocus(Node *top);
Node *DropFocus(Node *top);

// Where the display's mouse events put the cursor (screen coordinates).
void SetCursorPosition(const sys::Point &point);

// What SetGlWindowPreparation set, or null.
void (*GlWindowPreparation())();

} // namespace internal

} // namespace wnd
