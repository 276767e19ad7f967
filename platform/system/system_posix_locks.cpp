// Named locks: flock on a file of the user's, which excludes other open
// files of it (other processes, other locks of the same name), and a mutex,
// which excludes the threads that share this one.

#include "platform/system/system.h"
#include "platform/system/system_internal.h"

#include <cerrno>
#include <chrono>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>

namespace sys {

struct NamedLock {
    int fd = -1;
    std::mutex threads;
    bool held = false;
};

namespace {

class SystemWaitClock : public WaitClock {
public:
    uint32_t Microseconds() override {
        return uint32_t(std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count());
    }
    void Sleep(uint32_t milliseconds) override { sys::Sleep(milliseconds); }
};

// Free (true) or held elsewhere (false); `failed` when the lock cannot work.
bool TryTake(NamedLock &lock, bool &failed) {
    if (!lock.threads.try_lock())
        return false;
    if (flock(lock.fd, LOCK_EX | LOCK_NB) == 0) {
        lock.held = true;
        return true;
    }
    failed = errno != EWOULDBLOCK && errno != EINTR;
    lock.threads.unlock();
    return false;
}

} // namespace

std::string NamedLockPath(const char *name) {
    return internal::LockPath(name ? name : "");
}

NamedLock *CreateNamedLock(const char *name) {
    if (!name || !*name)
        return nullptr;
    const int fd = internal::OpenLockFile(internal::LockPath(name));
    if (fd < 0)
        return nullptr;
    auto *lock = new NamedLock;
    lock->fd = fd;
    return lock;
}

void DestroyNamedLock(NamedLock *lock) {
    if (!lock)
        return;
    if (lock->held)
        ReleaseNamedLock(lock);
    close(lock->fd);
    delete lock;
}

WaitResult AcquireNamedLock(NamedLock *lock, uint32_t timeoutMs, WaitClock *clock) {
    if (!lock)
        return WaitResult::Failed;
    SystemWaitClock systemClock;
    WaitClock &time = clock ? *clock : systemClock;
    const uint32_t start = time.Microseconds();
    for (;;) {
        bool failed = false;
        if (TryTake(*lock, failed))
            return WaitResult::Signaled;
        if (failed)
            return WaitResult::Failed;
        if (timeoutMs != kInfinite && uint64_t(time.Microseconds() - start) >= uint64_t(timeoutMs) * 1000)
            return WaitResult::TimedOut;
        time.Sleep(1);
    }
}

void ReleaseNamedLock(NamedLock *lock) {
    if (!lock || !lock->held)
        return;
    lock->held = false;
    flock(lock->fd, LOCK_UN);
    lock->threads.unlock();
}

} // namespace sys
