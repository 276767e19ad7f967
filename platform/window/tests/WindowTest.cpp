/*
 * Checks the window module's node tree, geometry, messages, display modes, stacking, classes,
 * focus and cursor, on the headless back end and on SDL windows under the dummy driver. The
 * fixture makes nodes and remembers them; procedures append what they are sent to a shared list,
 * while posted messages wait in the module's queue until a test drains them. A message therefore
 * shows by where it turns up whether it was sent or posted. The SDL fixture adds helpers that push
 * SDL events, which come out of the same drain as window messages. After each test the nodes must
 * go before the back end can change back.
 */
#include "platform/window/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// Messages handed to a procedure, whether sent or dispatched. Tests that count entries clear it
// first when their set-up has already added some.
std::vector<wnd::Message> g_Received;

// Answers the message number plus one, so a test can tell that the procedure's own result came
// back and not the 0 given when no procedure runs.
intptr_t Recording(wnd::Node *node, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    g_Received.push_back(wnd::Message{node, message, wParam, lParam});
    return intptr_t(message) + 1;
}

bool SameRect(const sys::Rect &a, const sys::Rect &b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Takes messages out without dispatching them, so no procedure runs and g_Received does not grow
// from it. With the SDL back end this is also the step that turns pushed events into messages.
std::vector<wnd::Message> Drain() {
    std::vector<wnd::Message> messages;
    wnd::Message message;
    while (wnd::PeekMessage(message))
        messages.push_back(message);
    return messages;
}

// Every node and class a test made goes at its end, so that the back end can change.
class Windows : public ::testing::Test {
protected:
    // The order matters: nodes go before their classes, and both before the back end is selected,
    // because SelectBackend refuses while a node exists. The display mode is put back first, which
    // also ends any full screen a test left on.
    void TearDown() override {
        wnd::RestoreDisplayMode();
        for (wnd::Node *node : m_Nodes)
            wnd::DestroyNode(node);
        for (const char *name : m_Classes)
            wnd::UnregisterClass(name);
        // Empties the module's queue, so that nothing left over is counted by the next test.
        Drain();
        g_Received.clear();
        ASSERT_TRUE(wnd::SelectBackend(wnd::Backend::Headless));
    }

    // Keeps the pointer and not a copy of the name, so the name must outlive the test body; string
    // literals do.
    void Register(const char *name, uint32_t classStyles, wnd::Procedure procedure = Recording) {
        ASSERT_TRUE(wnd::RegisterClass(name, classStyles, procedure)) << name;
        m_Classes.push_back(name);
    }
    // Takes the rectangle as edges and passes on position and size: {10, 20, 110, 220} becomes a
    // window at 10, 20 of 100 by 200.
    wnd::Node *MakeWindow(uint32_t exStyles, const char *className, uint32_t styles, sys::Rect rect,
                          wnd::Node *parent = nullptr) {
        wnd::Node *node = wnd::CreateWindowEx(exStyles, className, "Window", styles, rect.left, rect.top,
                                              rect.right - rect.left, rect.bottom - rect.top, parent);
        // Null is passed back but not remembered, as several tests ask for windows that must be
        // refused.
        if (node)
            m_Nodes.push_back(node);
        return node;
    }
    // Picks one node's messages out of the shared list, in the order they came.
    std::vector<uint32_t> ReceivedBy(wnd::Node *node) const {
        std::vector<uint32_t> messages;
        for (const wnd::Message &message : g_Received)
            if (message.node == node)
                messages.push_back(message.message);
        return messages;
    }

    std::vector<const char *> m_Classes;

    // Makes a node straight from a procedure, with no class registered; "Test Class" is just the
    // name it reports. Unlike MakeWindow, visibility comes from the argument and not from a style.
    wnd::Node *Make(wnd::Node *parent, sys::Rect rect, bool shown = true) {
        wnd::Node *node = wnd::CreateNode("Test Class", "Test", Recording, parent, rect, 0);
        if (node && shown)
            wnd::Show(node, true);
        if (node)
            m_Nodes.push_back(node);
        return node;
    }

    // Nodes for TearDown to destroy. Tests that have destroyed all of theirs clear it.
    std::vector<wnd::Node *> m_Nodes;
};

// Walks one node through several parents, then destroys a tree. SetParent answers with the former
// parent, so each step also checks the result of the one before.
TEST_F(Windows, NodesFormATree) {
    wnd::Node *top = Make(nullptr, {0, 0, 100, 100});
    wnd::Node *child = Make(top, {0, 0, 10, 10});
    wnd::Node *grandchild = Make(child, {0, 0, 5, 5});
    ASSERT_NE(grandchild, nullptr);
    EXPECT_EQ(wnd::GetParent(top), nullptr);
    EXPECT_EQ(wnd::GetParent(grandchild), child);
    EXPECT_STREQ(wnd::GetClassName(child), "Test Class");
    wnd::SetUserData(child, 42);
    wnd::SetStyles(child, 0x10000000);
    EXPECT_EQ(wnd::GetUserData(child), 42);
    EXPECT_EQ(wnd::GetStyles(child), 0x10000000u);

    // A former top-level node answers with the desktop, and failures with null.
    wnd::Node *other = Make(nullptr, {0, 0, 50, 50});
    EXPECT_EQ(wnd::SetParent(other, top), wnd::GetDesktop());
    EXPECT_EQ(wnd::GetParent(other), top);
    EXPECT_EQ(wnd::SetParent(other, child), top);
    EXPECT_EQ(wnd::SetParent(other, nullptr), child);
    EXPECT_EQ(wnd::GetParent(other), nullptr);
    EXPECT_EQ(wnd::SetParent(top, grandchild), nullptr) << "a node under its own descendant";
    EXPECT_EQ(wnd::SetParent(top, top), nullptr);
    // A real address that belongs to no node: the module has to recognise its own nodes and not
    // trust the pointer.
    EXPECT_EQ(wnd::SetParent(top, reinterpret_cast<wnd::Node *>(&g_Received)), nullptr);
    EXPECT_EQ(wnd::SetParent(nullptr, top), nullptr);
    EXPECT_EQ(wnd::GetParent(top), nullptr);
    EXPECT_FALSE(wnd::IsNode(wnd::GetDesktop()));

    wnd::DestroyNode(top);
    EXPECT_FALSE(wnd::IsNode(top));
    EXPECT_FALSE(wnd::IsNode(child));
    EXPECT_FALSE(wnd::IsNode(grandchild));
    // It survives because it was moved back to the top level above; under child it would have gone
    // with top.
    EXPECT_TRUE(wnd::IsNode(other));
    // A pointer to a destroyed node may still be asked about: it has no parent and cannot become
    // one.
    EXPECT_EQ(wnd::GetParent(child), nullptr);
    EXPECT_EQ(wnd::CreateNode("x", nullptr, nullptr, child, {0, 0, 1, 1}, 0), nullptr)
        << "a parent that is gone";
}

// Positions of children count from the parent's client area, while GetWindowRect answers in screen
// coordinates.
TEST_F(Windows, ChildrenArePlacedInTheirParentsClientArea) {
    wnd::Node *top = Make(nullptr, {10, 20, 330, 220});
    wnd::Node *child = Make(top, {5, 6, 105, 56});
    sys::Rect rect;
    ASSERT_TRUE(wnd::GetClientRect(top, rect));
    EXPECT_TRUE(SameRect(rect, {0, 0, 320, 200}));
    ASSERT_TRUE(wnd::GetWindowRect(child, rect));
    // The parent's origin plus the child's: 10 + 5 and 20 + 6 give 15, 26, and the size of 100 by
    // 50 gives the far edges 115, 76.
    EXPECT_TRUE(SameRect(rect, {15, 26, 115, 76}));
    ASSERT_TRUE(wnd::GetClientRect(child, rect));
    EXPECT_TRUE(SameRect(rect, {0, 0, 100, 50}));
    sys::Point point{20, 30};
    ASSERT_TRUE(wnd::ScreenToClient(child, point));
    // The child starts at 15, 26 on the screen, so 20, 30 becomes 5, 4 inside it.
    EXPECT_EQ(point.x, 5);
    EXPECT_EQ(point.y, 4);
    ASSERT_TRUE(wnd::ClientToScreen(child, point));
    EXPECT_EQ(point.x, 20);
    EXPECT_EQ(point.y, 30);

    // Takes the parent's coordinates, then width and height: 0, 0, 40, 30 lands at 10, 20 to 50,
    // 50 on the screen.
    ASSERT_TRUE(wnd::MoveWindow(child, 0, 0, 40, 30));
    ASSERT_TRUE(wnd::GetWindowRect(child, rect));
    EXPECT_TRUE(SameRect(rect, {10, 20, 50, 50}));
    // An empty width is refused. The rectangle checked after the next SetParent is still 40 by 30,
    // so the refused call changed nothing.
    EXPECT_FALSE(wnd::MoveWindow(child, 0, 0, 0, 30));
    EXPECT_FALSE(wnd::GetClientRect(nullptr, rect));
    EXPECT_FALSE(wnd::ScreenToClient(nullptr, point));

    // A new parent keeps the node where it was on the screen.
    wnd::Node *other = Make(nullptr, {200, 100, 300, 200});
    // The node's own position has to change for this: under a parent at 200, 100 the screen point
    // 10, 20 is -190, -80.
    ASSERT_NE(wnd::SetParent(child, other), nullptr);
    ASSERT_TRUE(wnd::GetWindowRect(child, rect));
    EXPECT_TRUE(SameRect(rect, {10, 20, 50, 50}));
    ASSERT_NE(wnd::SetParent(child, nullptr), nullptr);
    ASSERT_TRUE(wnd::GetWindowRect(child, rect));
    EXPECT_TRUE(SameRect(rect, {10, 20, 50, 50}));
}

TEST_F(Windows, TheDeepestVisibleNodeIsUnderAPoint) {
    wnd::Node *back = Make(nullptr, {0, 0, 400, 300});
    // Made after back and so stacked above it, which is why the point 150, 150 belongs to this
    // one.
    wnd::Node *front = Make(nullptr, {100, 100, 200, 200});
    wnd::Node *panel = Make(back, {10, 10, 60, 60});
    wnd::Node *button = Make(panel, {5, 5, 15, 15});
    wnd::Node *hidden = Make(back, {300, 0, 400, 100}, false);
    // Covers the point 350, 50 without being shown, so that point must fall through to back.
    const struct {
        sys::Point point;
        // Left and top edges belong to a node, right and bottom edges do not. The button covers 15
        // to 25 on the screen, so 24, 24 hits it and 25, 25 falls to the panel; 400, 10 is just
        // outside back.
        wnd::Node *node;
    } cases[] = {
        {{150, 150}, front}, {{99, 99}, back},  {{16, 16}, button},   {{14, 14}, panel},  {{24, 24}, button},
        {{25, 25}, panel},   {{350, 50}, back}, {{400, 10}, nullptr}, {{-1, 0}, nullptr}, {{250, 250}, back},
    };
    ASSERT_NE(hidden, nullptr);
    // Covers the last case's point, 250, 250. A disabled node is passed over, so back is still the
    // answer there.
    wnd::Node *disabled = Make(back, {200, 200, 300, 300});
    wnd::SetStyles(disabled, wnd::WS_DISABLED);
    for (const auto &c : cases)
        EXPECT_EQ(wnd::WindowFromPoint(c.point), c.node) << c.point.x << "," << c.point.y;
    wnd::Show(front, false);
    EXPECT_EQ(wnd::WindowFromPoint({150, 150}), back);
    EXPECT_FALSE(wnd::IsVisible(front));
    wnd::Show(back, false);
    EXPECT_FALSE(wnd::IsVisible(button)) << "a node shows only with its ancestors";
}

// Posts from two threads and checks that the queue keeps one common order, then that dispatching
// and sending both return the procedure's result.
TEST_F(Windows, PostedMessagesReachTheirProceduresInOrder) {
    wnd::Node *a = Make(nullptr, {0, 0, 10, 10});
    wnd::Node *b = Make(nullptr, {0, 0, 10, 10});
    wnd::PostMessage(a, wnd::WM_USER + 1, 2, 3);
    std::thread poster([b] {
        for (int i = 0; i < 100; ++i)
            wnd::PostMessage(b, wnd::WM_USER + 2, uintptr_t(i), 0);
    });
    // Joined before the last post, so the order is fixed: one message, then the thread's hundred,
    // then WM_CLOSE.
    poster.join();
    wnd::PostMessage(a, wnd::WM_CLOSE);
    // Refused and not queued, which the count of 102 below confirms.
    EXPECT_FALSE(wnd::PostMessage(nullptr, wnd::WM_CLOSE));

    std::vector<wnd::Message> messages = Drain();
    ASSERT_EQ(messages.size(), 102u);
    EXPECT_EQ(messages[0].node, a);
    EXPECT_EQ(messages[0].lParam, 3);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(messages[1 + i].wParam, uintptr_t(i));
    EXPECT_EQ(messages[101].message, wnd::WM_CLOSE);
    // The message was WM_USER + 1 and Recording adds one to it.
    EXPECT_EQ(wnd::DispatchMessage(messages[0]), intptr_t(wnd::WM_USER + 2));
    ASSERT_EQ(g_Received.size(), 1u);
    EXPECT_EQ(g_Received[0].wParam, 2u);
    EXPECT_EQ(wnd::SendMessage(b, wnd::WM_PAINT), intptr_t(wnd::WM_PAINT + 1));
    EXPECT_EQ(wnd::SendMessage(nullptr, wnd::WM_PAINT), 0);
}

TEST_F(Windows, TheQuitMessageComesForNoNodeInItsTurn) {
    wnd::Node *top = Make(nullptr, {0, 0, 10, 10});
    wnd::PostMessage(top, wnd::WM_PAINT);
    // Posted from another thread, and joined so that it falls between the two messages for top.
    std::thread([] { wnd::PostQuitMessage(3); }).join();
    wnd::PostMessage(top, wnd::WM_CLOSE);
    std::vector<wnd::Message> messages = Drain();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[1].node, nullptr);
    EXPECT_EQ(messages[1].message, wnd::WM_QUIT);
    EXPECT_EQ(messages[1].wParam, 3u);
    EXPECT_EQ(messages[2].message, wnd::WM_CLOSE);
    EXPECT_EQ(wnd::DispatchMessage(messages[1]), 0) << "no procedure receives it";
    EXPECT_TRUE(g_Received.empty());
    wnd::PostMessage(top, wnd::WM_PAINT);
    wnd::PostQuitMessage(0);
    wnd::DestroyNode(top);
    m_Nodes.clear();
    messages = Drain();
    // Destroying top drops its waiting WM_PAINT. The quit message names no node, so it stays.
    ASSERT_EQ(messages.size(), 1u) << "a node that goes does not take the quit message";
    EXPECT_EQ(messages[0].message, wnd::WM_QUIT);
}

// Destroying top removes its own message and its child's from the queue; the one for the unrelated
// node between them remains.
TEST_F(Windows, MessagesOfDestroyedNodesAreDropped) {
    wnd::Node *top = Make(nullptr, {0, 0, 10, 10});
    wnd::Node *child = Make(top, {0, 0, 5, 5});
    wnd::Node *other = Make(nullptr, {0, 0, 10, 10});
    wnd::PostMessage(child, wnd::WM_PAINT);
    wnd::PostMessage(other, wnd::WM_PAINT);
    wnd::PostMessage(top, wnd::WM_CLOSE);
    wnd::DestroyNode(top);
    std::vector<wnd::Message> messages = Drain();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].node, other);
}

TEST_F(Windows, TheHeadlessDisplayOffersTheUsualModes) {
    std::vector<wnd::DisplayMode> modes = wnd::GetDisplayModes();
    for (int32_t bits : {32, 16})
        EXPECT_TRUE(std::any_of(modes.begin(), modes.end(), [bits](const wnd::DisplayMode &m) {
            return m.width == 800 && m.height == 600 && m.bitsPerPixel == bits;
        })) << bits;
    wnd::DisplayMode current;
    ASSERT_TRUE(wnd::GetCurrentDisplayMode(current));
    EXPECT_EQ(current.width, 800);
    EXPECT_EQ(current.bitsPerPixel, 32);
    // The headless back end has no SDL window behind a top-level node.
    EXPECT_EQ(wnd::GetSdlWindow(Make(nullptr, {0, 0, 10, 10})), nullptr);
    EXPECT_FALSE(wnd::SetCursor(wnd::CursorKind::Busy));
    EXPECT_FALSE(wnd::AreMouseButtonsSwapped());
    // Each call moves a counter by one and returns it. The two shows bring it back to 0, which
    // matters because TearDown does not touch the counter.
    EXPECT_EQ(wnd::ShowCursor(false), -1);
    EXPECT_EQ(wnd::ShowCursor(false), -2);
    EXPECT_EQ(wnd::ShowCursor(true), -1);
    EXPECT_EQ(wnd::ShowCursor(true), 0);
}

// Goes from refused modes to an accepted one and back. A mode must match a listed one in depth
// and, unless it is 0, in refresh rate.
TEST_F(Windows, TheDisplaySwitchesToAListedModeAndBack) {
    wnd::Node *top = Make(nullptr, {100, 50, 420, 250});
    wnd::Node *child = Make(top, {0, 0, 320, 200});
    EXPECT_FALSE(wnd::SetFullScreen(child, true)) << "full screen needs a changed mode";
    EXPECT_FALSE(wnd::ChangeDisplayMode({800, 600, 24, 0})) << "a depth the display does not offer";
    EXPECT_FALSE(wnd::ChangeDisplayMode({800, 600, 16, 75})) << "a refresh rate it does not offer";
    EXPECT_FALSE(wnd::IsDisplayModeChanged());

    ASSERT_TRUE(wnd::ChangeDisplayMode({640, 480, 16, 0}));
    wnd::DisplayMode current;
    ASSERT_TRUE(wnd::GetCurrentDisplayMode(current));
    EXPECT_EQ(current.width, 640);
    EXPECT_EQ(current.bitsPerPixel, 16);
    EXPECT_EQ(current.refreshRate, 60) << "refresh 0 takes the mode's own rate";
    // Asked of the child but applied to its top-level node, whose rectangle then becomes the whole
    // 640 by 480 display.
    ASSERT_TRUE(wnd::SetFullScreen(child, true));
    EXPECT_TRUE(wnd::IsFullScreen(top)) << "the child's top-level node covers the display";
    sys::Rect rect;
    wnd::GetWindowRect(top, rect);
    EXPECT_TRUE(SameRect(rect, {0, 0, 640, 480}));

    wnd::RestoreDisplayMode();
    EXPECT_FALSE(wnd::IsDisplayModeChanged());
    // Restoring the mode ended full screen too; the test made no call for that itself.
    EXPECT_FALSE(wnd::IsFullScreen(top));
    ASSERT_TRUE(wnd::GetCurrentDisplayMode(current));
    EXPECT_EQ(current.width, 800) << "the desktop's mode again";
    EXPECT_FALSE(wnd::SetFullScreen(nullptr, false));
}

// The rows are one sequence and not separate cases: each command works on the state the row before
// left. So SW_SHOW after SW_MINIMIZE leaves the window iconic, and SW_HIDE keeps that too until
// SW_RESTORE clears it.
TEST_F(Windows, ShowCommandsHideShowMinimiseAndRestore) {
    const struct {
        int command;
        bool shown;
        bool iconic;
    } steps[] = {
        {wnd::SW_MINIMIZE, true, true},        {wnd::SW_SHOW, true, true},
        {wnd::SW_HIDE, false, true},           {wnd::SW_SHOWNA, true, true},
        {wnd::SW_RESTORE, true, false},        {wnd::SW_SHOWMINIMIZED, true, true},
        {wnd::SW_SHOWNORMAL, true, false},     {wnd::SW_SHOWMINNOACTIVE, true, true},
        {wnd::SW_SHOWMAXIMIZED, true, false},  {wnd::SW_HIDE, false, false},
        {wnd::SW_SHOWNOACTIVATE, true, false},
    };
    wnd::Node *top = Make(nullptr, {0, 0, 100, 100}, false);
    bool before = false;
    for (const auto &step : steps) {
        // Returns whether the window was visible before the call, not whether the call succeeded.
        EXPECT_EQ(wnd::ShowWindow(top, step.command), before) << step.command;
        EXPECT_EQ(wnd::IsVisible(top), step.shown) << step.command;
        EXPECT_EQ(wnd::IsIconic(top), step.iconic) << step.command;
        before = step.shown;
    }
    // The window is visible here, so a known command would answer true; false marks the refusal.
    EXPECT_FALSE(wnd::ShowWindow(top, 12)) << "no such command";
    EXPECT_TRUE(wnd::IsVisible(top)) << "nothing changed";
    EXPECT_FALSE(wnd::ShowWindow(nullptr, wnd::SW_SHOW));
    EXPECT_FALSE(wnd::IsIconic(nullptr));
}

// Each case starts from {10, 20, 110, 120} and asks for position 5, 6 and size 40 by 30. With
// SWP_NOMOVE the result is 10 + 40 and 20 + 30, so {10, 20, 50, 50}; with SWP_NOSIZE it is 5 + 100
// and 6 + 100, so {5, 6, 105, 106}.
TEST_F(Windows, SetWindowPosMovesSizesAndKeepsWhatItsFlagsKeep) {
    const struct {
        uint32_t flags;
        sys::Rect rect;
        bool shown;
    } cases[] = {
        {0, {5, 6, 45, 36}, true},
        {wnd::SWP_NOMOVE, {10, 20, 50, 50}, true},
        {wnd::SWP_NOSIZE, {5, 6, 105, 106}, true},
        {wnd::SWP_NOMOVE | wnd::SWP_NOSIZE, {10, 20, 110, 120}, true},
        {wnd::SWP_HIDEWINDOW, {5, 6, 45, 36}, false},
        {wnd::SWP_NOZORDER | wnd::SWP_SHOWWINDOW, {5, 6, 45, 36}, true},
    };
    for (const auto &c : cases) {
        for (bool child : {false, true}) {
            // Placed at 0, 0, so a child's coordinates equal those on the screen and one expected
            // rectangle serves both kinds of node.
            wnd::Node *top = Make(nullptr, {0, 0, 400, 400});
            wnd::Node *node = child ? Make(top, {10, 20, 110, 120}) : Make(nullptr, {10, 20, 110, 120});
            // Hidden first, or the case would pass without the flag doing anything.
            if (c.flags & wnd::SWP_SHOWWINDOW)
                wnd::Show(node, false);
            ASSERT_TRUE(wnd::SetWindowPos(node, wnd::ZOrder::Top, 5, 6, 40, 30, c.flags));
            sys::Rect rect;
            wnd::GetWindowRect(node, rect);
            EXPECT_TRUE(SameRect(rect, c.rect)) << c.flags << " " << child;
            EXPECT_EQ(wnd::IsVisible(node), c.shown) << c.flags << " " << child;
        }
    }
    wnd::Node *node = Make(nullptr, {10, 20, 110, 120});
    EXPECT_FALSE(wnd::SetWindowPos(node, wnd::ZOrder::Top, 0, 0, 0, 30, 0)) << "no client area";
    EXPECT_FALSE(wnd::SetWindowPos(nullptr, wnd::ZOrder::Top, 0, 0, 10, 10, 0));
    sys::Rect rect;
    wnd::GetWindowRect(node, rect);
    EXPECT_TRUE(SameRect(rect, {10, 20, 110, 120}));
}

TEST_F(Windows, TopmostNodesStayAboveTheOthers) {
    wnd::Node *a = Make(nullptr, {0, 0, 100, 100});
    wnd::Node *b = Make(nullptr, {0, 0, 100, 100});
    wnd::Node *c = Make(nullptr, {0, 0, 100, 100});
    // The list runs from the bottom to the top, so a newly made window is its last entry.
    const auto order = [] { return wnd::GetZOrder(wnd::GetDesktop()); };
    ASSERT_EQ(order(), (std::vector<wnd::Node *>{a, b, c}));
    // Position and size are kept, so the zeros in the calls below are not read as an empty window,
    // which would be refused.
    const uint32_t keep = wnd::SWP_NOMOVE | wnd::SWP_NOSIZE;
    ASSERT_TRUE(wnd::SetWindowPos(a, wnd::ZOrder::Topmost, 0, 0, 0, 0, keep));
    EXPECT_TRUE(wnd::IsTopmost(a));
    EXPECT_EQ(order(), (std::vector<wnd::Node *>{b, c, a}));
    EXPECT_EQ(wnd::WindowFromPoint({50, 50}), a) << "the topmost window is under the point";
    ASSERT_TRUE(wnd::SetWindowPos(b, wnd::ZOrder::Top, 0, 0, 0, 0, keep));
    EXPECT_EQ(order(), (std::vector<wnd::Node *>{c, b, a})) << "on top of the windows that are not topmost";
    ASSERT_TRUE(wnd::SetWindowPos(c, wnd::ZOrder::Topmost, 0, 0, 0, 0, keep | wnd::SWP_NOZORDER));
    EXPECT_FALSE(wnd::IsTopmost(c)) << "no z-order change asked for";
    // Losing the topmost state does not lower it: it stays above the ordinary windows, so the
    // order is the same as before.
    ASSERT_TRUE(wnd::SetWindowPos(a, wnd::ZOrder::NoTopmost, 0, 0, 0, 0, keep));
    EXPECT_FALSE(wnd::IsTopmost(a));
    EXPECT_EQ(order(), (std::vector<wnd::Node *>{c, b, a}));
    ASSERT_TRUE(wnd::SetWindowPos(a, wnd::ZOrder::Topmost, 0, 0, 0, 0, keep));
    // Made topmost again just before, to show that going to the bottom takes that state away.
    ASSERT_TRUE(wnd::SetWindowPos(a, wnd::ZOrder::Bottom, 0, 0, 0, 0, keep));
    EXPECT_FALSE(wnd::IsTopmost(a)) << "the bottom is below every topmost window";
    EXPECT_EQ(order(), (std::vector<wnd::Node *>{a, c, b}));

    wnd::Node *first = Make(a, {0, 0, 10, 10});
    wnd::Node *second = Make(a, {0, 0, 10, 10});
    ASSERT_TRUE(wnd::SetWindowPos(first, wnd::ZOrder::Top, 0, 0, 0, 0, keep));
    // Children have a stacking order of their own under their parent: raising the first puts it
    // last in the list.
    EXPECT_EQ(wnd::GetZOrder(a), (std::vector<wnd::Node *>{second, first}));
    EXPECT_EQ(wnd::GetZOrder(a).size(), 2u);
}

// The screen size comes from the current mode and not from the desktop's. TearDown restores the
// mode.
TEST_F(Windows, TheScreenSizeFollowsTheDisplayModeAndFramesAddNothing) {
    EXPECT_EQ(wnd::GetScreenWidth(), 800);
    EXPECT_EQ(wnd::GetScreenHeight(), 600);
    ASSERT_TRUE(wnd::ChangeDisplayMode({1024, 768, 32, 0}));
    EXPECT_EQ(wnd::GetScreenWidth(), 1024);
    EXPECT_EQ(wnd::GetScreenHeight(), 768);
    sys::Rect rect{112, 84, 912, 684};
    EXPECT_TRUE(wnd::AdjustWindowRect(rect, wnd::WS_CAPTION, false));
    // A caption adds nothing to the rectangle, so a window's outer size and its client size are
    // the same.
    EXPECT_TRUE(SameRect(rect, {112, 84, 912, 684}));
}

// GetClipCursor answers false while no clip is set, so its result and not the rectangle tells
// whether one is in force.
TEST_F(Windows, TheCursorClipIsKeptUntilReleased) {
    sys::Rect rect;
    EXPECT_FALSE(wnd::GetClipCursor(rect));
    const sys::Rect clip{10, 20, 810, 620};
    ASSERT_TRUE(wnd::ClipCursor(&clip));
    ASSERT_TRUE(wnd::GetClipCursor(rect));
    EXPECT_TRUE(SameRect(rect, {10, 20, 810, 620}));
    ASSERT_TRUE(wnd::ClipCursor(nullptr));
    EXPECT_FALSE(wnd::GetClipCursor(rect));
}

// Follows a class from registration to removal, with a top-level window and a child made from it.
TEST_F(Windows, WindowsAreMadeFromRegisteredClasses) {
    Register("Framed", wnd::CS_DBLCLKS | wnd::CS_HREDRAW);
    EXPECT_FALSE(wnd::RegisterClass("Framed", 0, Recording)) << "registered twice";
    EXPECT_FALSE(wnd::RegisterClass("", 0, Recording));
    EXPECT_FALSE(wnd::RegisterClass(nullptr, 0, Recording));
    EXPECT_FALSE(wnd::RegisterClass("No Procedure", 0, nullptr));

    wnd::Node *top = MakeWindow(wnd::WS_EX_TOPMOST, "Framed", wnd::WS_CAPTION, {10, 20, 110, 220});
    ASSERT_NE(top, nullptr);
    EXPECT_STREQ(wnd::GetClassName(top), "Framed");
    EXPECT_EQ(wnd::GetProcedure(top), &Recording);
    EXPECT_EQ(wnd::GetClassStyles(top), wnd::CS_DBLCLKS | wnd::CS_HREDRAW);
    EXPECT_EQ(wnd::GetStyles(top), wnd::WS_CAPTION);
    EXPECT_EQ(wnd::GetExStyles(top), wnd::WS_EX_TOPMOST);
    EXPECT_TRUE(wnd::IsTopmost(top));
    EXPECT_FALSE(wnd::IsVisible(top)) << "without WS_VISIBLE";
    sys::Rect rect;
    wnd::GetWindowRect(top, rect);
    EXPECT_TRUE(SameRect(rect, {10, 20, 110, 220}));
    // The message is sent during creation, even to a hidden window, so it is in the list without a
    // drain. Its lParam carries the address of a MinMaxInfo that the procedure may change.
    ASSERT_EQ(g_Received.size(), 1u) << "asked for its sizes";
    EXPECT_EQ(g_Received[0].message, wnd::WM_GETMINMAXINFO);
    EXPECT_NE(g_Received[0].lParam, 0);

    wnd::Node *child =
        MakeWindow(wnd::WS_EX_TOPMOST, "Framed", wnd::WS_CHILD | wnd::WS_VISIBLE, {0, 0, 50, 40}, top);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(wnd::GetParent(child), top);
    // The top window was made hidden, and a child counts as visible only under visible ancestors.
    wnd::Show(top, true);
    EXPECT_TRUE(wnd::IsVisible(child)) << "WS_VISIBLE shows it";
    EXPECT_FALSE(wnd::IsTopmost(child)) << "only top-level windows stay above the others";
    EXPECT_EQ(g_Received.size(), 1u) << "a child is not asked for sizes";
    wnd::SetExStyles(child, wnd::WS_EX_LEFTSCROLLBAR);
    EXPECT_EQ(wnd::GetExStyles(child), wnd::WS_EX_LEFTSCROLLBAR);

    EXPECT_EQ(MakeWindow(0, "Unknown", 0, {0, 0, 10, 10}), nullptr) << "a class not registered";
    EXPECT_EQ(MakeWindow(0, nullptr, 0, {0, 0, 10, 10}), nullptr);
    EXPECT_EQ(MakeWindow(0, "Framed", wnd::WS_CHILD, {0, 0, 10, 10}), nullptr) << "a child without parent";
    // The desktop does not count as a parent for a child window.
    EXPECT_EQ(MakeWindow(0, "Framed", wnd::WS_CHILD, {0, 0, 10, 10}, wnd::GetDesktop()), nullptr);

    EXPECT_TRUE(wnd::UnregisterClass("Framed"));
    EXPECT_FALSE(wnd::UnregisterClass("Framed"));
    EXPECT_EQ(MakeWindow(0, "Framed", 0, {0, 0, 10, 10}), nullptr);
    EXPECT_EQ(wnd::GetProcedure(top), &Recording) << "its windows keep their procedure";
    // The class is already gone, so TearDown has none left to unregister.
    m_Classes.clear();
}

// Raises the smallest window size to 300 by 200 when asked for sizes, and leaves the other
// messages to the default procedure. With a null lParam there is nothing to fill in.
intptr_t GrowingMinimum(wnd::Node *node, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == wnd::WM_GETMINMAXINFO && lParam) {
        auto *sizes = reinterpret_cast<wnd::MinMaxInfo *>(lParam);
        // The wParam slot is reused to carry the largest width offered, read before anything is
        // changed, so that the test can check it later.
        g_Received.push_back(wnd::Message{node, message, uintptr_t(sizes->maxTrackSize.x), 0});
        sizes->minTrackSize = sys::Point{300, 200};
    }
    return wnd::DefWindowProc(node, message, wParam, lParam);
}

// The default procedure answers 0 to everything sent here, so the result says nothing about
// WM_CLOSE; only IsNode shows that the window went.
TEST_F(Windows, TheDefaultProcedureDestroysAClosedWindowOnly) {
    Register("Default", 0, wnd::DefWindowProc);
    wnd::Node *top = MakeWindow(0, "Default", 0, {0, 0, 100, 100});
    wnd::Node *child = MakeWindow(0, "Default", wnd::WS_CHILD, {0, 0, 10, 10}, top);
    for (uint32_t message : {wnd::WM_PAINT, wnd::WM_SIZE, wnd::WM_SETFOCUS, wnd::WM_SYSKEYDOWN, wnd::WM_USER})
        EXPECT_EQ(wnd::SendMessage(top, message, 1, 2), 0) << message;
    EXPECT_TRUE(wnd::IsNode(top));
    EXPECT_EQ(wnd::SendMessage(top, wnd::WM_CLOSE), 0);
    EXPECT_FALSE(wnd::IsNode(top));
    EXPECT_FALSE(wnd::IsNode(child)) << "with its children";
    // A second destruction of the same window is refused.
    EXPECT_FALSE(wnd::DestroyWindow(top));
    EXPECT_EQ(wnd::DefWindowProc(nullptr, wnd::WM_CLOSE, 0, 0), 0);

    wnd::Node *other = Make(nullptr, {0, 0, 10, 10});
    EXPECT_TRUE(wnd::DestroyWindow(other));
    EXPECT_FALSE(wnd::IsNode(other));
    m_Nodes.clear();
}

// The paint arrives through the procedure before UpdateWindow returns. A hidden window gets none
// and the call answers false.
TEST_F(Windows, UpdateWindowPaintsAVisibleWindowAtOnce) {
    wnd::Node *top = Make(nullptr, {0, 0, 100, 100});
    wnd::Node *hidden = Make(top, {0, 0, 10, 10}, false);
    EXPECT_TRUE(wnd::UpdateWindow(top));
    EXPECT_EQ(ReceivedBy(top), std::vector<uint32_t>{wnd::WM_PAINT});
    EXPECT_FALSE(wnd::UpdateWindow(hidden));
    EXPECT_TRUE(ReceivedBy(hidden).empty());
    EXPECT_FALSE(wnd::UpdateWindow(nullptr));
    EXPECT_TRUE(Drain().empty()) << "sent, not posted";
}

// SetFocus returns the node that had the focus. The loser is told first, with the winner in
// wParam, and then the winner is told, with the loser in wParam.
TEST_F(Windows, TheFocusMovesWithItsTwoMessages) {
    wnd::Node *top = Make(nullptr, {0, 0, 100, 100});
    wnd::Node *child = Make(top, {0, 0, 10, 10});
    EXPECT_EQ(wnd::GetFocus(), nullptr);
    EXPECT_EQ(wnd::SetFocus(child), nullptr);
    EXPECT_EQ(wnd::GetFocus(), child);
    EXPECT_EQ(wnd::SetFocus(top), child);
    EXPECT_EQ(wnd::SetFocus(top), top) << "already there: no message";
    // One message for the first focus and two for the move; setting it again to the same node adds
    // none.
    ASSERT_EQ(g_Received.size(), 3u);
    const struct {
        wnd::Node *node;
        uint32_t message;
        wnd::Node *other;
    } expected[] = {
        {child, wnd::WM_SETFOCUS, nullptr},
        {child, wnd::WM_KILLFOCUS, top},
        {top, wnd::WM_SETFOCUS, child},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(g_Received[i].node, expected[i].node) << i;
        EXPECT_EQ(g_Received[i].message, expected[i].message) << i;
        EXPECT_EQ(g_Received[i].wParam, reinterpret_cast<uintptr_t>(expected[i].other)) << i;
    }
    EXPECT_EQ(wnd::SetFocus(reinterpret_cast<wnd::Node *>(&g_Received)), nullptr);
    EXPECT_EQ(wnd::GetFocus(), top) << "what is no node changes nothing";
    wnd::SetFocus(child);
    // Cleared so that what follows counts just the messages of the destruction, and there are
    // none: the focus goes without WM_KILLFOCUS.
    g_Received.clear();
    wnd::DestroyNode(top);
    m_Nodes.clear();
    EXPECT_EQ(wnd::GetFocus(), nullptr) << "a destroyed window loses it";
    EXPECT_TRUE(g_Received.empty());
}

TEST_F(Windows, TheCursorIsWhereItWasLastPut) {
    ASSERT_TRUE(wnd::SetCursorPos(120, 45));
    sys::Point point;
    ASSERT_TRUE(wnd::GetCursorPos(point));
    EXPECT_EQ(point.x, 120);
    EXPECT_EQ(point.y, 45);
    EXPECT_GT(wnd::GetHorizontalScrollBarHeight(), 0);
}

TEST_F(Windows, TheBackEndIsChosenBeforeTheFirstNode) {
    Make(nullptr, {0, 0, 10, 10});
    // Refused because a node exists, and the back end in use stays as it was.
    EXPECT_FALSE(wnd::SelectBackend(wnd::Backend::Sdl));
    EXPECT_EQ(wnd::CurrentBackend(), wnd::Backend::Headless);
}

// SDL's dummy video driver gives real SDL windows without a display.
class SdlWindows : public Windows {
protected:
    void SetUp() override {
        // Set before the back end is selected, since SDL reads the variable when its video part
        // starts. The last argument replaces a value already in the environment.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_TRUE(wnd::SelectBackend(wnd::Backend::Sdl)) << SDL_GetError();
    }

    // The events of making and showing windows go first.
    wnd::Node *MakeQuiet(wnd::Node *parent, sys::Rect rect) {
        wnd::Node *node = Make(parent, rect);
        Drain();
        return node;
    }

    // SDL copies the event into its queue, so the local one may go. A result of 1 means it was
    // queued; 0 would mean an event filter dropped it.
    void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

    // SDL names windows by number, so the node needs an SDL window behind it; a child lends its
    // top-level node's.
    void PushWindowEvent(wnd::Node *node, Uint8 kind, Sint32 data1 = 0, Sint32 data2 = 0) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(wnd::GetSdlWindow(node));
        event.window.event = kind;
        event.window.data1 = data1;
        event.window.data2 = data2;
        Push(event);
    }

    // Sets the key code and modifiers but no scan code, so the module has to work from the key
    // code.
    void PushKey(wnd::Node *node, SDL_Keycode key, Uint16 mod, Uint8 repeat = 0) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.windowID = SDL_GetWindowID(wnd::GetSdlWindow(node));
        event.key.keysym.sym = key;
        event.key.keysym.mod = mod;
        event.key.repeat = repeat;
        Push(event);
    }

    // The position counts from the client area of the SDL window, even when a child lies under it.
    void PushClick(wnd::Node *node, Uint8 button, Uint8 clicks, Sint32 x, Sint32 y) {
        SDL_Event event{};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.windowID = SDL_GetWindowID(wnd::GetSdlWindow(node));
        event.button.button = button;
        event.button.clicks = clicks;
        event.button.x = x;
        event.button.y = y;
        Push(event);
    }
};

// A child shares the SDL window of its top-level node. Moving between the top level and a parent
// has to create or give up a window.
TEST_F(SdlWindows, OnlyTopLevelNodesOwnADisplayWindow) {
    wnd::Node *top = MakeQuiet(nullptr, {100, 50, 420, 250});
    wnd::Node *child = MakeQuiet(top, {10, 10, 20, 20});
    SDL_Window *window = wnd::GetSdlWindow(top);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(wnd::GetSdlWindow(child), window);
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);

    ASSERT_NE(wnd::SetParent(child, nullptr), nullptr);
    SDL_Window *own = wnd::GetSdlWindow(child);
    ASSERT_NE(own, nullptr);
    // Top still owns the first window at this point, so the two exist side by side and their
    // addresses must differ.
    EXPECT_NE(own, window);
    ASSERT_NE(wnd::SetParent(top, child), nullptr);
    EXPECT_EQ(wnd::GetSdlWindow(top), own);
}

TEST_F(SdlWindows, GeometryFollowsTheDisplayWindow) {
    wnd::Node *top = MakeQuiet(nullptr, {100, 50, 420, 250});
    sys::Rect rect;
    ASSERT_TRUE(wnd::GetClientRect(top, rect));
    EXPECT_TRUE(SameRect(rect, {0, 0, 320, 200}));
    sys::Point point{10, 20};
    // The client area starts at the window's position: 100 + 10 and 50 + 20 give 110, 70.
    ASSERT_TRUE(wnd::ClientToScreen(top, point));
    EXPECT_EQ(point.x, 110);
    EXPECT_EQ(point.y, 70);
    ASSERT_TRUE(wnd::MoveWindow(top, 10, 20, 640, 480));
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(wnd::GetSdlWindow(top), &x, &y);
    SDL_GetWindowSize(wnd::GetSdlWindow(top), &width, &height);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    ASSERT_TRUE(wnd::GetWindowRect(top, rect));
    EXPECT_TRUE(SameRect(rect, {10, 20, 650, 500}));
    // The window now covers 10 to 650 across and 20 to 500 down; at its old place the point would
    // have been outside.
    EXPECT_EQ(wnd::WindowFromPoint({600, 400}), top);
}

// Pushes fourteen events after one posted message and expects fifteen messages: gaining and losing
// the focus give two each, while the right click and the unknown key give none.
TEST_F(SdlWindows, EventsBecomeWindowMessagesAfterThePostedOnes) {
    Register("Clicked", wnd::CS_DBLCLKS);
    wnd::Node *top = MakeWindow(0, "Clicked", wnd::WS_VISIBLE, {0, 0, 320, 200});
    // Making the window leaves SDL events behind and the size query in g_Received; both go before
    // the test starts.
    Drain();
    g_Received.clear();
    wnd::PostMessage(top, wnd::WM_USER);
    PushWindowEvent(top, SDL_WINDOWEVENT_CLOSE);
    PushWindowEvent(top, SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480);
    PushWindowEvent(top, SDL_WINDOWEVENT_MINIMIZED);
    PushWindowEvent(top, SDL_WINDOWEVENT_FOCUS_GAINED);
    PushWindowEvent(top, SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(top, SDL_WINDOWEVENT_EXPOSED);
    PushClick(top, SDL_BUTTON_LEFT, 1, 12, 34);
    // The click count of 2 becomes a double click because the class has CS_DBLCLKS.
    PushClick(top, SDL_BUTTON_LEFT, 2, 12, 34);
    PushClick(top, SDL_BUTTON_RIGHT, 1, 12, 34);
    PushKey(top, SDLK_a, KMOD_NONE);
    // Alt turns the key into a system key and sets a flag in lParam. F10 below is a system key by
    // itself, without that flag.
    PushKey(top, SDLK_RETURN, KMOD_LALT);
    PushKey(top, SDLK_F10, KMOD_NONE);
    // A repeated key press carries the flag saying that the key was already down.
    PushKey(top, SDLK_ESCAPE, KMOD_NONE, 1);
    PushKey(top, SDLK_UNKNOWN, KMOD_NONE);
    const struct {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
    } expected[] = {
        {wnd::WM_USER, 0, 0},
        {wnd::WM_CLOSE, 0, 0},
        {wnd::WM_SIZE, wnd::kSizeRestored, wnd::PackWords(640, 480)},
        {wnd::WM_SIZE, wnd::kSizeMinimized, 0},
        {wnd::WM_ACTIVATEAPP, 1, 0},
        {wnd::WM_SETFOCUS, 0, 0},
        {wnd::WM_KILLFOCUS, 0, 0},
        {wnd::WM_ACTIVATEAPP, 0, 0},
        {wnd::WM_PAINT, 0, 0},
        {wnd::WM_LBUTTONDOWN, wnd::kLeftButtonDown, wnd::PackWords(12, 34)},
        {wnd::WM_LBUTTONDBLCLK, wnd::kLeftButtonDown, wnd::PackWords(12, 34)},
        {wnd::WM_KEYDOWN, 'A', 1},
        {wnd::WM_SYSKEYDOWN, 0x0D, 1 | wnd::kKeyAltDown},
        {wnd::WM_SYSKEYDOWN, 0x79, 1},
        {wnd::WM_KEYDOWN, 0x1B, 1 | wnd::kKeyWasDown},
    };
    std::vector<wnd::Message> messages = Drain();
    ASSERT_EQ(messages.size(), std::size(expected));
    for (size_t i = 0; i < messages.size(); ++i) {
        EXPECT_EQ(messages[i].node, top) << i;
        EXPECT_EQ(messages[i].message, expected[i].message) << i;
        EXPECT_EQ(messages[i].wParam, expected[i].wParam) << i;
        EXPECT_EQ(messages[i].lParam, expected[i].lParam) << i;
    }
    EXPECT_EQ(wnd::LowWord(wnd::PackWords(640, 480)), 640);
    // A negative low word must not spill into the high one: -3 is packed as 0xFFFD and 480 comes
    // back unchanged. LowWord extends the sign, so -3 comes back too.
    EXPECT_EQ(wnd::HighWord(wnd::PackWords(-3, 480)), 480);
    EXPECT_EQ(wnd::LowWord(wnd::PackWords(-3, 480)), -3);
}

// The window clicked decides by its own class whether a double click is reported, and the position
// is given in that window's client area.
TEST_F(SdlWindows, ClicksGoToTheDeepestWindowDoubleOnlyForClassesAskingForThem) {
    Register("Double", wnd::CS_DBLCLKS);
    Register("Single", 0);
    wnd::Node *top = MakeWindow(0, "Single", wnd::WS_VISIBLE, {100, 50, 420, 250});
    wnd::Node *panel = MakeWindow(0, "Double", wnd::WS_CHILD | wnd::WS_VISIBLE, {20, 10, 220, 110}, top);
    wnd::Node *button = MakeWindow(0, "Single", wnd::WS_CHILD | wnd::WS_VISIBLE, {5, 5, 25, 25}, panel);
    // Not visible, though it covers all of top. If it were hit, the double click at 5, 6 would go
    // to its class and come out as a double.
    MakeWindow(0, "Double", wnd::WS_CHILD, {0, 0, 320, 200}, top);
    // As a drawing surface over its owner: the owner answers for it.
    MakeWindow(0, "Single", wnd::WS_CHILD | wnd::WS_VISIBLE | wnd::WS_DISABLED, {100, 0, 200, 100}, panel);
    Drain();
    // In top's coordinates the panel starts at 20, 10 and the button at 25, 15, so 60, 60 becomes
    // 40, 50 and 26, 16 becomes 1, 1. Even click counts are doubles: 2 and 4 are, 3 is not. The
    // last row lies on the disabled window, and the panel answers with 130, 30.
    const struct {
        Uint8 clicks;
        Sint32 x, y;
        wnd::Node *node;
        uint32_t message;
        int32_t clientX, clientY;
    } cases[] = {
        {1, 5, 6, top, wnd::WM_LBUTTONDOWN, 5, 6},
        {2, 5, 6, top, wnd::WM_LBUTTONDOWN, 5, 6},
        {2, 60, 60, panel, wnd::WM_LBUTTONDBLCLK, 40, 50},
        {3, 60, 60, panel, wnd::WM_LBUTTONDOWN, 40, 50},
        {4, 219, 109, panel, wnd::WM_LBUTTONDBLCLK, 199, 99},
        {2, 26, 16, button, wnd::WM_LBUTTONDOWN, 1, 1},
        {1, 44, 34, button, wnd::WM_LBUTTONDOWN, 19, 19},
        {2, 150, 40, panel, wnd::WM_LBUTTONDBLCLK, 130, 30},
    };
    for (const auto &c : cases)
        PushClick(top, SDL_BUTTON_LEFT, c.clicks, c.x, c.y);
    std::vector<wnd::Message> messages = Drain();
    ASSERT_EQ(messages.size(), std::size(cases));
    for (size_t i = 0; i < messages.size(); ++i) {
        EXPECT_EQ(messages[i].node, cases[i].node) << i;
        EXPECT_EQ(messages[i].message, cases[i].message) << i;
        EXPECT_EQ(wnd::LowWord(messages[i].lParam), cases[i].clientX) << i;
        EXPECT_EQ(wnd::HighWord(messages[i].lParam), cases[i].clientY) << i;
    }
    // Gives no message but still moves the cursor: the window is at 100, 50, so 7, 8 becomes 107,
    // 58.
    PushClick(top, SDL_BUTTON_RIGHT, 1, 7, 8);
    EXPECT_TRUE(Drain().empty()) << "only the left button";
    sys::Point cursor;
    ASSERT_TRUE(wnd::GetCursorPos(cursor));
    EXPECT_EQ(cursor.x, 107) << "any button puts the cursor on the screen";
    EXPECT_EQ(cursor.y, 58);
}

// A focus loss followed by a gain in the same drain is a move inside the application and gives no
// WM_ACTIVATEAPP. The pushes are therefore grouped by drain, and moving a Drain call would change
// what is expected.
TEST_F(SdlWindows, TheApplicationIsActivatedOnlyWhenItsFocusReallyChanges) {
    wnd::Node *first = MakeQuiet(nullptr, {0, 0, 320, 200});
    wnd::Node *child = MakeQuiet(first, {0, 0, 20, 20});
    wnd::Node *second = MakeQuiet(nullptr, {400, 0, 720, 200});
    wnd::SetFocus(child);
    g_Received.clear();
    // Focus leaves the child's window for the other, and comes back in a later pump.
    PushWindowEvent(first, SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(second, SDL_WINDOWEVENT_FOCUS_GAINED);
    std::vector<wnd::Message> messages = Drain();
    PushWindowEvent(second, SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(first, SDL_WINDOWEVENT_FOCUS_GAINED);
    std::vector<wnd::Message> back = Drain();
    // A mode switch's lost and regained pair, then the application loses the display.
    PushWindowEvent(first, SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(first, SDL_WINDOWEVENT_FOCUS_GAINED);
    std::vector<wnd::Message> pair = Drain();
    PushWindowEvent(first, SDL_WINDOWEVENT_FOCUS_LOST);
    // The loss stands alone in this drain, so here the application is taken as deactivated.
    std::vector<wnd::Message> away = Drain();
    PushWindowEvent(second, SDL_WINDOWEVENT_FOCUS_GAINED);
    std::vector<wnd::Message> again = Drain();
    // Packs message and wParam into one number, message times ten plus wParam, so that a whole
    // list compares at once. This holds as the wParam values expected here are 0 or 1.
    const auto text = [](const std::vector<wnd::Message> &list) {
        std::vector<std::pair<wnd::Node *, uint32_t>> pairs;
        for (const wnd::Message &message : list)
            pairs.emplace_back(message.node, uint32_t(message.message * 10 + message.wParam));
        return pairs;
    };
    using Pairs = std::vector<std::pair<wnd::Node *, uint32_t>>;
    const uint32_t kill = wnd::WM_KILLFOCUS * 10, set = wnd::WM_SETFOCUS * 10;
    const uint32_t activated = wnd::WM_ACTIVATEAPP * 10 + 1, deactivated = wnd::WM_ACTIVATEAPP * 10;
    // The application started without the display's focus: the first gain activates it.
    EXPECT_EQ(text(messages), (Pairs{{child, kill}, {second, activated}, {second, set}}));
    EXPECT_EQ(text(back), (Pairs{{second, kill}, {child, set}})) << "the child gets the focus back";
    EXPECT_EQ(text(pair), (Pairs{{child, kill}, {child, set}}));
    // The focus loss goes to the child that had the focus, the deactivation to its top-level
    // window.
    EXPECT_EQ(text(away), (Pairs{{child, kill}, {first, deactivated}}));
    EXPECT_EQ(text(again), (Pairs{{second, activated}, {second, set}}));
    EXPECT_EQ(wnd::GetFocus(), second);
}

// What a procedure writes into MinMaxInfo during creation reaches the SDL window as its minimum
// size.
TEST_F(SdlWindows, TheSmallestTrackingSizeBoundsTheDisplayWindow) {
    Register("Bounded", 0, GrowingMinimum);
    Register("Free", 0);
    wnd::Node *bounded = MakeWindow(0, "Bounded", wnd::WS_VISIBLE, {0, 0, 640, 480});
    wnd::Node *free = MakeWindow(0, "Free", wnd::WS_VISIBLE, {0, 0, 640, 480});
    ASSERT_FALSE(g_Received.empty());
    // The first entry comes from the bounded window, which was made first, and holds the largest
    // width it was offered.
    EXPECT_EQ(g_Received[0].wParam, uintptr_t(wnd::GetScreenWidth())) << "offered the screen at most";
    int width = 0, height = 0;
    SDL_GetWindowMinimumSize(wnd::GetSdlWindow(bounded), &width, &height);
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 200);
    SDL_GetWindowMinimumSize(wnd::GetSdlWindow(free), &width, &height);
    // Recording leaves the sizes alone, so this window keeps the module's own minimum; the test
    // asks just that it be smaller.
    EXPECT_LT(width, 300);
    EXPECT_LT(height, 200);
}

// Turns each code into an SDL key, pushes that key and expects the same code back, so the two
// mappings must agree in both directions.
TEST_F(SdlWindows, VirtualKeysGoBackToTheKeysThatGiveThem) {
    wnd::Node *top = MakeQuiet(nullptr, {0, 0, 320, 200});
    const uint32_t codes[] = {'A', 'Z', '0', '9', 0x70, 0x7B, 0x60, 0x69, 0x0D, 0x10, 0x1B, 0x20, 0x25, 0x2E};
    for (uint32_t code : codes)
        PushKey(top, wnd::SdlKeyOfVirtualKey(code), KMOD_NONE);
    std::vector<wnd::Message> messages = Drain();
    ASSERT_EQ(messages.size(), std::size(codes));
    for (size_t i = 0; i < messages.size(); ++i)
        EXPECT_EQ(messages[i].wParam, codes[i]) << i;
    EXPECT_EQ(wnd::SdlKeyOfVirtualKey(0x07), 0) << "a code no key gives";
    EXPECT_EQ(wnd::SdlKeyOfVirtualKey(0x0D), SDLK_RETURN) << "the main Enter key, not the keypad's";
}

TEST_F(SdlWindows, AFullScreenWindowShowsTheChangedMode) {
    wnd::Node *top = MakeQuiet(nullptr, {100, 50, 420, 250});
    wnd::DisplayMode current;
    ASSERT_TRUE(wnd::GetCurrentDisplayMode(current));
    // Full screen needs a changed mode. The current one is used because the display is sure to
    // offer it.
    ASSERT_TRUE(wnd::ChangeDisplayMode(current));
    ASSERT_TRUE(wnd::SetFullScreen(top, true)) << SDL_GetError();
    EXPECT_TRUE(SDL_GetWindowFlags(wnd::GetSdlWindow(top)) & SDL_WINDOW_FULLSCREEN);
    wnd::RestoreDisplayMode();
    // Restoring the mode must take the flag off the SDL window as well as off the node.
    EXPECT_FALSE(SDL_GetWindowFlags(wnd::GetSdlWindow(top)) & SDL_WINDOW_FULLSCREEN);
    EXPECT_FALSE(wnd::IsFullScreen(top));
}

// Reads the results back from SDL itself, to show that changes to a node reach its window.
TEST_F(SdlWindows, ANodesStateDrivesItsDisplayWindow) {
    wnd::Node *top = MakeQuiet(nullptr, {100, 50, 420, 250});
    SDL_Window *window = wnd::GetSdlWindow(top);
    // The dummy driver keeps no stacking and no iconified state to read back.
    ASSERT_TRUE(wnd::SetWindowPos(top, wnd::ZOrder::Topmost, 30, 40, 200, 100, 0));
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    EXPECT_EQ(width, 200);
    EXPECT_EQ(height, 100);
    wnd::ShowWindow(top, wnd::SW_HIDE);
    EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN);
    wnd::ShowWindow(top, wnd::SW_SHOW);
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN);

    // Given in screen coordinates, while SDL confines the mouse in window coordinates. With the
    // window at 30, 40 the rectangle becomes 10, 10 with a size of 90 by 40.
    const sys::Rect clip{40, 50, 130, 90};
    ASSERT_TRUE(wnd::ClipCursor(&clip));
    const SDL_Rect *confined = SDL_GetWindowMouseRect(window);
    ASSERT_NE(confined, nullptr);
    EXPECT_EQ(confined->x, 10);
    EXPECT_EQ(confined->y, 10);
    EXPECT_EQ(confined->w, 90);
    EXPECT_EQ(confined->h, 40);
    ASSERT_TRUE(wnd::ClipCursor(nullptr));
    // Releasing the clip must also free the SDL window's mouse rectangle.
    EXPECT_EQ(SDL_GetWindowMouseRect(window), nullptr);
}

// The dummy driver has no system cursors to show.
TEST_F(SdlWindows, TheDisplayListsItsModes) {
    wnd::DisplayMode current;
    ASSERT_TRUE(wnd::GetCurrentDisplayMode(current));
    // The sizes depend on the video driver, so the test asks just that they be positive.
    EXPECT_GT(current.width, 0);
    EXPECT_GT(current.bitsPerPixel, 0);
    std::vector<wnd::DisplayMode> modes = wnd::GetDisplayModes();
    // Compares size and depth; the refresh rate is left out.
    EXPECT_TRUE(std::any_of(modes.begin(), modes.end(), [&current](const wnd::DisplayMode &m) {
        return m.width == current.width && m.height == current.height &&
               m.bitsPerPixel == current.bitsPerPixel;
    })) << "the current mode is among the modes";
}

} // namespace
