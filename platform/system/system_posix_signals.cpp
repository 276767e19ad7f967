// Close requests. The signal handler only sets the request and ends a
// message box that is up: what the program is doing when the signal comes
// looks at the request at its next step.

#include "platform/system/system.h"
#include "platform/system/system_internal.h"

#include <atomic>
#include <csignal>
#include <signal.h>

namespace sys {

namespace {

std::atomic<bool> g_CloseRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

const int kCloseSignals[] = {SIGINT, SIGTERM};

void OnCloseSignal(int) {
    RequestClose();
}

} // namespace

void CloseOnSignals(bool on) {
    struct sigaction action = {};
    action.sa_handler = on ? OnCloseSignal : SIG_DFL;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : kCloseSignals) {
        sigaction(signal, &action, nullptr);
        sigaddset(&signals, signal);
    }
    if (on)
        pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}

void RequestClose() {
    g_CloseRequested.store(true, std::memory_order_relaxed);
    internal::EndMessageBox();
}

bool CloseRequested() {
    return g_CloseRequested.load(std::memory_order_relaxed);
}

void ClearCloseRequest() {
    g_CloseRequested.store(false, std::memory_order_relaxed);
}

} // namespace sys
