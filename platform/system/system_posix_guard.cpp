// Guarded calls: processor faults inside run-time machine code end the call.

#include "platform/system/system.h"

#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <ctime>
#include <memory>
#include <mutex>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

namespace sys {

namespace {

struct Guard {
    sigjmp_buf jump;
    GuardedFault fault;
    Guard *outer = nullptr;
};

thread_local Guard *t_Guard = nullptr;

static_assert(kGuardTimeSignal == SIGVTALRM, "the time signal's number is SIGVTALRM's");

const int kFaultSignals[] = {SIGSEGV, SIGFPE, SIGILL, SIGBUS};
constexpr int kFaultSignalCount = sizeof kFaultSignals / sizeof kFaultSignals[0];
struct sigaction g_Previous[kFaultSignalCount];
std::once_flag g_Installed;

thread_local uint32_t t_TimeLimit = 0;
struct sigaction g_PreviousTime;
std::once_flag g_TimeInstalled;
// The time signals of the guard's timers carry its address, which tells them
// from other signals of the same number.
const char g_TimerMark = 0;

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

// Hands a signal that is not ours to the handler before ours, or to the
// default action: a faulting instruction runs again and ends the process.
void PassOn(const struct sigaction &previous, int signal, siginfo_t *info, void *context) {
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

// Ends the innermost guarded call when the interrupted instruction lies
// inside code pages; false otherwise.
bool EndGuardedCode(int signal, void *context) {
    const ucontext_t *machine = static_cast<const ucontext_t *>(context);
    const void *instruction = reinterpret_cast<const void *>(machine->uc_mcontext.gregs[REG_EIP]);
    Guard *guard = t_Guard;
    if (!guard || !IsInCodePages(instruction))
        return false;
    guard->fault.signal = signal;
    guard->fault.address = instruction;
    siglongjmp(guard->jump, 1);
}

void FaultHandler(int signal, siginfo_t *info, void *context) {
    if (!EndGuardedCode(signal, context))
        PassOn(Previous(signal), signal, info, context);
}

// A tick outside code pages, or after the call ended, is dropped: the next
// one tries again.
void TimeHandler(int signal, siginfo_t *info, void *context) {
    if (info->si_code != SI_TIMER || info->si_value.sival_ptr != &g_TimerMark) {
        PassOn(g_PreviousTime, signal, info, context);
        return;
    }
    const int saved = errno;
    EndGuardedCode(signal, context);
    errno = saved;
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

void InstallTimeHandler() {
    struct sigaction action = {};
    action.sa_sigaction = TimeHandler;
    // The calls that a dropped tick interrupts go on.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGVTALRM, &action, &g_PreviousTime);
}

timespec Milliseconds(uint32_t milliseconds) {
    return {time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
}

// The thread's timer while an outermost call runs under a limit.
class CallTimer {
public:
    explicit CallTimer(bool outermost) {
        if (!outermost || t_TimeLimit == 0)
            return;
        std::call_once(g_TimeInstalled, InstallTimeHandler);
        sigevent event = {};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = SIGVTALRM;
        event.sigev_value.sival_ptr = const_cast<char *>(&g_TimerMark);
        event._sigev_un._tid = static_cast<pid_t>(syscall(SYS_gettid));
        if (timer_create(CLOCK_MONOTONIC, &event, &m_Timer) != 0)
            return;
        m_Armed = true;
        itimerspec ticks = {};
        ticks.it_value = Milliseconds(t_TimeLimit);
        ticks.it_interval = Milliseconds(1);
        timer_settime(m_Timer, 0, &ticks, nullptr);
    }
    ~CallTimer() {
        if (m_Armed)
            timer_delete(m_Timer);
    }
    CallTimer(const CallTimer &) = delete;
    CallTimer &operator=(const CallTimer &) = delete;

private:
    timer_t m_Timer = {};
    bool m_Armed = false;
};

} // namespace

void SetGuardTimeLimit(uint32_t milliseconds) {
    t_TimeLimit = milliseconds;
}

bool GuardedCall(void (*function)(void *), void *argument, GuardedFault *fault) {
    std::call_once(g_Installed, InstallFaultHandlers);
    thread_local AlternateStack alternateStack;
    Guard guard;
    guard.outer = t_Guard;
    const CallTimer timer(guard.outer == nullptr);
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
