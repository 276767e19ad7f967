/*
 * Implements the system layer's locks, events, clocks, environment access, user folders and thread
 * priority on POSIX and Linux calls. An event keeps its state under its own mutex, and waiters
 * test that state again after waking. The clock functions share one monotonic nanosecond reading.
 * User folders are first worked out from the environment and then created level by level. The
 * thread priority calls form a pair: the value returned by the raise goes back into the restore,
 * on the same thread.
 */
#include "platform/system/system.h"
#include "platform/system/system_internal.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

CriticalSection *CreateCriticalSection() {
    return new CriticalSection;
}

void DestroyCriticalSection(CriticalSection *cs) {
    delete cs;
}

// Every sleeper marks the section contended, so that the leave that lets it
// in also wakes the next one.
void internal::WaitForCriticalSection(CriticalSection *cs, int iState) {
    // The exchange both marks the section and tries to take it: an old value of kFree means this
    // thread now owns it. A caller that already saw kContended can go straight to sleep.
    if (iState != CriticalSection::kContended)
        iState = cs->state.exchange(CriticalSection::kContended, std::memory_order_acquire);
    while (iState != CriticalSection::kFree) {
        // Blocks only while the state is still kContended, so a leave between the exchange and
        // this line is not missed. Relaxed order is enough because the next exchange does the
        // acquiring.
        cs->state.wait(CriticalSection::kContended, std::memory_order_relaxed);
        iState = cs->state.exchange(CriticalSection::kContended, std::memory_order_acquire);
    }
}

void internal::WakeCriticalSectionSleeper(CriticalSection *cs) {
    cs->state.notify_one();
}

// ---------------------------------------------------------------------------

namespace {
std::atomic<Backend> g_backend{Backend::Posix};
}

void SelectBackend(Backend backend) {
    g_backend.store(backend, std::memory_order_relaxed);
    internal::ResetRegistry();
}

Backend CurrentBackend() {
    return g_backend.load(std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------

struct Event {
    std::mutex mutex;
    std::condition_variable changed;
    bool manualReset = false;
    // Guarded by the mutex. Repeated sets before a wait collapse into one signal.
    bool set = false;
};

Event *CreateEvent(bool manualReset, bool initiallySet) {
    auto *event = new Event;
    event->manualReset = manualReset;
    event->set = initiallySet;
    return event;
}

void DestroyEvent(Event *event) {
    delete event;
}

void SetEvent(Event *event) {
    if (!event)
        return;
    {
        std::lock_guard<std::mutex> lock(event->mutex);
        event->set = true;
    }
    // A manual-reset event stays set and releases all its waiters; otherwise one waiter consumes
    // the signal, so waking more would be wasted.
    if (event->manualReset)
        event->changed.notify_all();
    else
        event->changed.notify_one();
}

void ResetEvent(Event *event) {
    if (!event)
        return;
    std::lock_guard<std::mutex> lock(event->mutex);
    event->set = false;
}

WaitResult WaitForEvent(Event *event, uint32_t timeoutMs) {
    if (!event)
        return WaitResult::Failed;
    std::unique_lock<std::mutex> lock(event->mutex);
    // Testing the flag handles spurious wakes and a signal that came before the wait. With a
    // timeout of 0 the call just polls.
    auto isSet = [event] { return event->set; };
    if (timeoutMs == kInfinite)
        event->changed.wait(lock, isSet);
    else if (!event->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), isSet))
        return WaitResult::TimedOut;
    // Cleared under the same lock that saw it set, so one signal lets a single waiter through.
    if (!event->manualReset)
        event->set = false;
    return WaitResult::Signaled;
}

// ---------------------------------------------------------------------------

namespace {
uint64_t MonotonicNanoseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
}
} // namespace

uint32_t GetTickCount() {
    // Wraps to 0 after 2^32 ms, about 49.7 days of the clock; unsigned subtraction of two ticks
    // stays right across one wrap.
    return uint32_t(MonotonicNanoseconds() / 1000000u);
}

uint64_t GetHighResolutionCounter() {
    return MonotonicNanoseconds();
}

uint64_t GetHighResolutionFrequency() {
    return 1000000000u;
}

void Sleep(uint32_t milliseconds) {
    // 1500 ms becomes 1 s and 500000000 ns, as tv_nsec must stay below one second.
    timespec left{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
    // An interrupted nanosleep writes the time remaining into `left`, so the loop sleeps only the
    // rest.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

// ---------------------------------------------------------------------------

bool GetEnvironmentVariable(const char *name, std::string &value) {
    const char *text = name ? getenv(name) : nullptr;
    if (!text)
        return false;
    value = text;
    return true;
}

bool SetEnvironmentVariable(const char *name, const char *value) {
    if (!name || !*name)
        return false;
    // A null value removes the variable, while an empty string sets it to empty.
    return (value ? setenv(name, value, 1) : unsetenv(name)) == 0;
}

std::string GetUserFolder(UserFolder kind) {
    struct Place {
        const char *variable, *underHome;
    };
    static const Place kPlaces[] = {
        {"XDG_CONFIG_HOME", ".config"}, {"XDG_CACHE_HOME", ".cache"}, {"XDG_STATE_HOME", ".local/state"}};
    // The enumerator's value is the index, so the table must keep the order of UserFolder.
    const Place &place = kPlaces[int(kind)];
    const char *folder = getenv(place.variable);
    // Relative values count as unset, as the XDG rules ask; HOME is then the fallback, and an
    // empty result means neither is usable.
    if (folder && folder[0] == '/')
        return std::string(folder) + "/tundrel";
    const char *home = getenv("HOME");
    if (!home || home[0] != '/')
        return std::string();
    return std::string(home) + "/" + place.underHome + "/tundrel";
}

bool MakeUserFolder(UserFolder kind, std::string &path) {
    std::string folder = GetUserFolder(kind);
    // Mode 0700 keeps newly made folders private to the user. On failure `path` is left as it was.
    if (folder.empty() || !internal::MakeFolders(folder, 0700))
        return false;
    path = folder;
    return true;
}

namespace internal {

bool MakeFolders(const std::string &path, unsigned mode) {
    // For "/a/b" this makes "/a", then "/a/b"; starting at 1 skips the root.
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/')
            continue;
        std::string prefix = path.substr(0, at);
        if (mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST)
            return false;
    }
    struct stat info;
    // EEXIST is also reported for a plain file, so the end result is checked to be a folder.
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace internal

// Linux schedules each thread by its own nice value, addressed by thread id.
int RaiseCurrentThreadToTimeCritical() {
    const id_t tid = static_cast<id_t>(gettid());
    // -1 is also a valid nice value, so only errno tells it from a failure.
    errno = 0;
    int previous = getpriority(PRIO_PROCESS, tid);
    if (previous == -1 && errno != 0)
        previous = 0;
    // Lowering the nice value needs privilege; without it the thread keeps running at its old
    // priority.
    setpriority(PRIO_PROCESS, tid, -20);
    return previous;
}

void RestoreCurrentThreadPriority(int previous) {
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), previous);
}

} // namespace sys
