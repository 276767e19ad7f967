// Guarded calls: processor faults inside run-time machine code end the call.

#include "platform/system/system.h"

#include <csetjmp>
#include <csignal>
#include <memory>
#include <mutex>
#include <ucontext.h>

namespace sys {

namespace {

struct Guard {
    sigjmp_buf jump;
    GuardedFault fault;
    Guard *outer = nullptr;
};

thread_local Guard *t_Guard = nullptr;

const int kFaultSignals[] = {SIGSEGV, SIGFPE, SIGILL, SIGBUS};
constexpr int kFaultSignalCount = sizeof kFaultSignals / sizeof kFaultSignals[0];
struct sigaction g_Previous[kFaultSignalCount];
std::once_flag g_Installed;

// A handler for a stack overflowed by generated code needs a stack of its own.
// Threads that had one keep theirs.
class AlternateStack {
public:
    AlternateStack() {
        stack_t current = {};
        if (sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE))
            return;
        m_Memory.reset(new char[kSize]);
        stack_t stack = {};
        stack.ss_sp = m_Memory.get();
        stack.ss_size = kSize;
        if (sigaltstack(&stack, nullptr) != 0)
            m_Memory.reset();
    }
    ~AlternateStack() {
        if (!m_Memory)
            return;
        stack_t none = {};
        none.ss_flags = SS_DISABLE;
        sigaltstack(&none, nullptr);
    }

private:
    static constexpr size_t kSize = 64 * 1024;
    std::unique_ptr<char[]> m_Memory;
};

const struct sigaction &Previous(int signal) {
    int i = 0;
    while (i < kFaultSignalCount - 1 && kFaultSignals[i] != signal)
        ++i;
    return g_Previous[i];
}

// Hands a fault that is not ours to the handler before ours, or to the
// default action: the faulting instruction runs again and ends the process.
void PassOn(int signal, siginfo_t *info, void *context) {
    const struct sigaction &previous = Previous(signal);
    if ((previous.sa_flags & SA_SIGINFO) && previous.sa_sigaction) {
        previous.sa_sigaction(signal, info, context);
        return;
    }
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler != SIG_DFL &&
        previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
        return;
    }
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigaction(signal, &fallback, nullptr);
    if (info->si_code <= 0)
        raise(signal);
}

void FaultHandler(int signal, siginfo_t *info, void *context) {
    const ucontext_t *machine = static_cast<const ucontext_t *>(context);
    const void *instruction = reinterpret_cast<const void *>(machine->uc_mcontext.gregs[REG_EIP]);
    Guard *guard = t_Guard;
    if (guard && IsInCodePages(instruction)) {
        guard->fault.signal = signal;
        guard->fault.address = instruction;
        siglongjmp(guard->jump, 1);
    }
    PassOn(signal, info, context);
}

void InstallFaultHandlers() {
    for (int i = 0; i < kFaultSignalCount; ++i) {
        struct sigaction action = {};
        action.sa_sigaction = FaultHandler;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(kFaultSignals[i], &action, &g_Previous[i]);
    }
}

} // namespace

bool GuardedCall(void (*function)(void *), void *argument, GuardedFault *fault) {
    std::call_once(g_Installed, InstallFaultHandlers);
    thread_local AlternateStack alternateStack;
    Guard guard;
    guard.outer = t_Guard;
    if (sigsetjmp(guard.jump, 1) != 0) {
        t_Guard = guard.outer;
        // The fault may have left values on the x87 stack or a changed control word.
        asm volatile("fninit");
        if (fault)
            *fault = guard.fault;
        return false;
    }
    t_Guard = &guard;
    function(argument);
    t_Guard = guard.outer;
    if (fault)
        *fault = GuardedFault();
    return true;
}

} // namespace sys
