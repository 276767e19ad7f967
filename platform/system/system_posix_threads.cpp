// Threads over POSIX threads. A handle is shared by its owner and by the
// thread itself, so either may finish first.

#include "platform/system/system.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace sys {

// Runs functions on POSIX threads behind reference-counted handles. CreateThread allocates the
// handle, starts Run and waits until the thread has stored its id; a thread started elsewhere gets
// a handle on its first CurrentThread call. Once a handle is shared, its mutex guards the id, the
// flags, the exit code and the priority, and waiters sleep on the condition variable until
// MarkEnded. Calls that act on a live thread check for its end under that mutex, so the id cannot
// yet belong to another thread.
struct Thread {
    pthread_t thread{};
    ThreadFunction function = nullptr;
    void *argument = nullptr;
    bool owned = false; // made by CreateThread: its owner closes it

    std::atomic<int> references{1};
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool ended = false;
    pid_t tid = 0;
    uint32_t exitCode = 0;
    int priority = 0;
};

namespace {

// The niceness threads start from; a new thread otherwise inherits its
// creator's, which would carry one thread's priority over to the next.
const int g_baseNice = getpriority(PRIO_PROCESS, 0);

// Whoever drops the last reference deletes the handle. The acquire-release order makes the other
// holder's writes visible before the delete.
void Release(Thread *thread) {
    if (thread->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete thread;
}

// The caller must still hold a reference, since the notify comes after the unlock and touches the
// handle.
void MarkEnded(Thread *thread, uint32_t code) {
    {
        std::lock_guard<std::mutex> lock(thread->mutex);
        thread->exitCode = code;
        thread->ended = true;
    }
    thread->changed.notify_all();
}

// Gives threads started elsewhere a handle for as long as they run.
struct ForeignHandle {
    Thread *thread = nullptr;
    ~ForeignHandle();
};

thread_local Thread *t_current = nullptr;
thread_local bool t_ending = false;
thread_local ForeignHandle t_foreign;

ForeignHandle::~ForeignHandle() {
    t_current = nullptr;
    // Thread-local destructors that run later get null from CurrentThread instead of a new handle
    // that nothing would release.
    t_ending = true;
    if (!thread)
        return;
    MarkEnded(thread, 0);
    // This is the only reference to such a handle, so pointers to it must not be used after the
    // thread has ended.
    Release(thread);
}

pid_t OwnTid() {
    return pid_t(syscall(SYS_gettid));
}

void *Run(void *parameter) {
    auto *thread = static_cast<Thread *>(parameter);
    t_current = thread;
    setpriority(PRIO_PROCESS, 0, g_baseNice);
    {
        std::lock_guard<std::mutex> lock(thread->mutex);
        // The id is set before the flag, under one lock, so CreateThread can hand it out as soon
        // as its wait ends.
        thread->tid = OwnTid();
        thread->started = true;
    }
    thread->changed.notify_all();
    uint32_t code = thread->function(thread->argument);
    MarkEnded(thread, code);
    Release(thread);
    return nullptr;
}

// Higher priority means lower niceness, in steps: -14 to -2 give 10, 2 to 14 give -10, and 15
// upwards gives -20.
int NiceFor(int priority) {
    if (priority <= -15)
        return 19;
    if (priority <= -2)
        return 10;
    if (priority == -1)
        return 5;
    if (priority == 0)
        return 0;
    if (priority == 1)
        return -5;
    if (priority < 15)
        return -10;
    return -20;
}

// The processors the process may use, as it started.
cpu_set_t ProcessProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        CPU_SET(0, &set);
    return set;
}

const cpu_set_t g_processProcessors = ProcessProcessors();

} // namespace

Thread *CreateThread(ThreadFunction function, void *argument, uint32_t *id) {
    if (!function)
        return nullptr;
    auto *thread = new Thread;
    thread->function = function;
    thread->argument = argument;
    thread->owned = true;
    // Both references are counted before the thread starts, as it may finish and release its own
    // before pthread_create returns.
    thread->references.store(2); // the owner's handle and the running thread
    if (pthread_create(&thread->thread, nullptr, Run, thread) != 0) {
        delete thread;
        return nullptr;
    }
    std::unique_lock<std::mutex> lock(thread->mutex);
    thread->changed.wait(lock, [thread] { return thread->started; });
    if (id)
        *id = uint32_t(thread->tid);
    return thread;
}

Thread *CurrentThread() {
    if (t_current || t_ending)
        return t_current;
    auto *thread = new Thread;
    thread->thread = pthread_self();
    thread->tid = OwnTid();
    thread->started = true;
    t_foreign.thread = thread;
    t_current = thread;
    return thread;
}

uint32_t CurrentThreadId() {
    return uint32_t(OwnTid());
}

// A timeout of 0 only polls. The end is a lasting flag, so a wait that starts after it returns at
// once.
WaitResult WaitForThread(Thread *thread, uint32_t timeoutMs) {
    if (!thread)
        return WaitResult::Failed;
    std::unique_lock<std::mutex> lock(thread->mutex);
    auto ended = [thread] { return thread->ended; };
    if (timeoutMs == kInfinite) {
        if (thread == t_current)
            return WaitResult::Failed; // would never return
        thread->changed.wait(lock, ended);
    } else if (!thread->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), ended)) {
        return WaitResult::TimedOut;
    }
    return WaitResult::Signaled;
}

bool GetThreadExitCode(Thread *thread, bool &running, uint32_t &code) {
    if (!thread)
        return false;
    std::lock_guard<std::mutex> lock(thread->mutex);
    running = !thread->ended;
    code = thread->ended ? thread->exitCode : 0;
    return true;
}

bool TerminateThread(Thread *) {
    return false;
}

// Closing does not stop a running thread: it is detached, and its own reference keeps the handle
// alive until Run is done. Handles of threads started elsewhere are left alone, as ForeignHandle
// releases them.
void CloseThread(Thread *thread) {
    if (!thread || !thread->owned)
        return;
    bool ended;
    {
        std::lock_guard<std::mutex> lock(thread->mutex);
        ended = thread->ended;
    }
    if (ended)
        pthread_join(thread->thread, nullptr);
    else
        pthread_detach(thread->thread);
    Release(thread);
}

bool SetThreadPriority(Thread *thread, int priority) {
    if (!thread)
        return false;
    std::lock_guard<std::mutex> lock(thread->mutex);
    // Linux applies the niceness to the single thread whose id is given. If the system refuses,
    // the stored priority stays as it was.
    if (thread->ended || setpriority(PRIO_PROCESS, id_t(thread->tid), NiceFor(priority)) != 0)
        return false;
    thread->priority = priority;
    return true;
}

int GetThreadPriority(Thread *thread) {
    if (!thread)
        return 0;
    std::lock_guard<std::mutex> lock(thread->mutex);
    return thread->priority;
}

// Bit n, counted from 0, stands for the nth processor the process may use, not for processor n:
// with 2, 3 and 6 allowed, mask 5 picks 2 and 6. A mask that picks none is refused.
bool SetThreadAffinityMask(Thread *thread, uint32_t mask) {
    if (!thread)
        return false;
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    int allowed = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && allowed < 32; ++cpu) {
        if (!CPU_ISSET(cpu, &g_processProcessors))
            continue;
        if (mask & (1u << allowed))
            CPU_SET(cpu, &chosen);
        ++allowed;
    }
    if (CPU_COUNT(&chosen) == 0)
        return false;
    std::lock_guard<std::mutex> lock(thread->mutex);
    return !thread->ended && sched_setaffinity(thread->tid, sizeof chosen, &chosen) == 0;
}

bool SetThreadName(Thread *thread, const char *name) {
    if (!thread || !name)
        return false;
    char shortName[16];
    // Linux takes at most 15 bytes and a null. strncpy adds no null to a name that fills the
    // space, so it is set by hand.
    strncpy(shortName, name, sizeof shortName - 1);
    shortName[sizeof shortName - 1] = '\0';
    std::lock_guard<std::mutex> lock(thread->mutex);
    return !thread->ended && pthread_setname_np(thread->thread, shortName) == 0;
}

} // namespace sys
