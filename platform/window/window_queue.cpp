// The message queue: messages posted from any thread wait under a lock and
// come out before the display's events, which are translated on the main
// thread as the queue is read.

#include "platform/window/window_internal.h"

#include <algorithm>
#include <deque>
#include <mutex>

namespace wnd {

namespace {

std::mutex g_PostedLock;
std::deque<Message> g_Posted;
// Translated events not handed out yet (main thread only).
std::deque<Message> g_Events;

bool TakeFrom(std::deque<Message> &queue, Message &message) {
    while (!queue.empty()) {
        message = queue.front();
        queue.pop_front();
        if (IsNode(message.node) || (!message.node && message.message == WM_QUIT))
            return true;
    }
    return false;
}

bool TakePosted(Message &message) {
    std::lock_guard<std::mutex> lock(g_PostedLock);
    return TakeFrom(g_Posted, message);
}

} // namespace

bool PostMessage(Node *node, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!node)
        return false;
    std::lock_guard<std::mutex> lock(g_PostedLock);
    g_Posted.push_back(Message{node, message, wParam, lParam});
    return true;
}

void PostQuitMessage(int exitCode) {
    std::lock_guard<std::mutex> lock(g_PostedLock);
    g_Posted.push_back(Message{nullptr, WM_QUIT, uintptr_t(exitCode), 0});
}

bool PeekMessage(Message &message) {
    if (TakePosted(message))
        return true;
    if (g_Events.empty()) {
        std::vector<Message> events;
        internal::CurrentOps().pump(events);
        g_Events.insert(g_Events.end(), events.begin(), events.end());
    }
    return TakeFrom(g_Events, message);
}

intptr_t DispatchMessage(const Message &message) {
    return SendMessage(message.node, message.message, message.wParam, message.lParam);
}

intptr_t SendMessage(Node *node, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    Procedure procedure = GetProcedure(node);
    return procedure ? procedure(node, message, wParam, lParam) : 0;
}

namespace internal {

// A node that goes takes its waiting messages with it: a later node may
// reuse its address.
void ForgetMessagesOf(const Node *node) {
    auto of = [node](const Message &message) { return message.node == node; };
    {
        std::lock_guard<std::mutex> lock(g_PostedLock);
        g_Posted.erase(std::remove_if(g_Posted.begin(), g_Posted.end(), of), g_Posted.end());
    }
    g_Events.erase(std::remove_if(g_Events.begin(), g_Events.end(), of), g_Events.end());
}

} // namespace internal

} // namespace wnd
