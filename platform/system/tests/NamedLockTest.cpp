/*
 * Exercises the named locks across processes, across threads that share one lock object, and
 * across several lock objects of one name. The fixture points XDG_RUNTIME_DIR at a scratch folder,
 * so the lock files land there, and kills any child still holding a lock when a test ends.
 * Timeouts run on a simulated clock, so a five second wait takes no such time. The last test
 * checks where the lock file goes and who may use it.
 */
#include "platform/system/system.h"
#include "platform/testing/ScratchFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr const char *kName = "{D6074143-EB5E-4795-90BC-4436C2B9E215}";

// Time moves only when the waiter sleeps.
class CountingClock : public sys::WaitClock {
public:
    uint32_t Microseconds() override { return now; }
    void Sleep(uint32_t milliseconds) override {
        ++sleeps;
        now += milliseconds * 1000;
    }
    // 1024 microseconds before the 32-bit wrap: the first 1 ms sleep gives 0xFFFFFFE8, the second
    // wraps to 976. A timeout that compared absolute times instead of differences would go wrong
    // here.
    uint32_t now = 0xFFFFFC00; // close to the wrap
    int sleeps = 0;
};

class NamedLockTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("XDG_RUNTIME_DIR", m_Runtime.Path().c_str(), 1); }
    void TearDown() override {
        if (m_Child > 0) {
            kill(m_Child, SIGKILL);
            waitpid(m_Child, nullptr, 0);
        }
        unsetenv("XDG_RUNTIME_DIR");
    }

    // Another process takes the lock and holds it until killed.
    void HoldInChild() {
        // The pipe makes the parent wait until the child has tried to take the lock; without it
        // the test could get there first.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        m_Child = fork();
        if (m_Child == 0) {
            sys::NamedLock *lock = sys::CreateNamedLock(kName);
            const char taken = lock && sys::AcquireNamedLock(lock, 0) == sys::WaitResult::Signaled ? 1 : 0;
            if (write(ready[1], &taken, 1) != 1)
                _exit(1);
            // Keeps the process, and with it the lock, alive. The child never returns into the
            // test framework.
            pause();
            _exit(0);
        }
        // With the parent's write end closed, a child that dies before writing gives end of file,
        // so the read returns 0 instead of blocking forever.
        close(ready[1]);
        char taken = 0;
        ASSERT_EQ(read(ready[0], &taken, 1), 1);
        close(ready[0]);
        ASSERT_EQ(taken, 1);
    }

    ScratchFolder m_Runtime;
    pid_t m_Child = -1;
};

TEST_F(NamedLockTest, AnotherProcessHoldsItUntilTheTimeOutHasPassed) {
    HoldInChild();
    sys::NamedLock *lock = sys::CreateNamedLock(kName);
    ASSERT_NE(lock, nullptr);
    CountingClock clock;
    EXPECT_EQ(sys::AcquireNamedLock(lock, 5000, &clock), sys::WaitResult::TimedOut);
    EXPECT_EQ(clock.sleeps, 5000) << "polled once a millisecond of the clock, across its wrap";

    kill(m_Child, SIGKILL);
    waitpid(m_Child, nullptr, 0);
    // The child is already reaped, so TearDown must not signal that process id again.
    m_Child = -1;
    clock.sleeps = 0;
    EXPECT_EQ(sys::AcquireNamedLock(lock, 5000, &clock), sys::WaitResult::Signaled);
    EXPECT_EQ(clock.sleeps, 0);
    sys::ReleaseNamedLock(lock);
    sys::DestroyNamedLock(lock);
}

TEST_F(NamedLockTest, ThreadsSharingOneLockExcludeEachOther) {
    sys::NamedLock *lock = sys::CreateNamedLock(kName);
    ASSERT_NE(lock, nullptr);
    ASSERT_EQ(sys::AcquireNamedLock(lock, 0), sys::WaitResult::Signaled);
    std::atomic<int> result{-1};
    std::thread other([&] {
        CountingClock clock;
        // Both threads use the same lock object, so separate objects or processes are not what
        // keeps them apart. The 20 ms pass on the thread's own clock.
        result = int(sys::AcquireNamedLock(lock, 20, &clock));
    });
    other.join();
    EXPECT_EQ(result, int(sys::WaitResult::TimedOut));

    sys::ReleaseNamedLock(lock);
    std::thread after([&] {
        result = int(sys::AcquireNamedLock(lock, 0));
        sys::ReleaseNamedLock(lock);
    });
    after.join();
    EXPECT_EQ(result, int(sys::WaitResult::Signaled));
    sys::DestroyNamedLock(lock);
}

TEST_F(NamedLockTest, TwoLocksOfOneNameExcludeEachOther) {
    sys::NamedLock *first = sys::CreateNamedLock(kName);
    sys::NamedLock *second = sys::CreateNamedLock(kName);
    sys::NamedLock *other = sys::CreateNamedLock("Other");
    ASSERT_TRUE(first && second && other);
    ASSERT_EQ(sys::AcquireNamedLock(first, 0), sys::WaitResult::Signaled);
    EXPECT_EQ(sys::AcquireNamedLock(second, 0), sys::WaitResult::TimedOut);
    EXPECT_EQ(sys::AcquireNamedLock(other, 0), sys::WaitResult::Signaled);
    sys::DestroyNamedLock(first); // releases
    EXPECT_EQ(sys::AcquireNamedLock(second, 0), sys::WaitResult::Signaled);
    sys::DestroyNamedLock(second);
    sys::DestroyNamedLock(other);
    EXPECT_EQ(sys::AcquireNamedLock(nullptr, 0), sys::WaitResult::Failed);
    EXPECT_EQ(sys::CreateNamedLock(""), nullptr);
}

TEST_F(NamedLockTest, TheFileIsTheUsersOwn) {
    const std::string path = sys::NamedLockPath(kName);
    // The braces of the name become underscores while its hyphens stay. The runtime folder needs
    // no user id in the file name; the temporary folder below does.
    EXPECT_EQ(path, m_Runtime / "tundrel-_D6074143-EB5E-4795-90BC-4436C2B9E215_.lock");

    ScratchFolder temp;
    setenv("TMPDIR", temp.Path().c_str(), 1);
    unsetenv("XDG_RUNTIME_DIR");
    const std::string shared = sys::NamedLockPath(kName);
    EXPECT_EQ(shared, temp / ("tundrel-" + std::to_string(geteuid()) +
                              "-_D6074143-EB5E-4795-90BC-4436C2B9E215_.lock"));
    sys::NamedLock *lock = sys::CreateNamedLock(kName);
    ASSERT_NE(lock, nullptr);
    sys::DestroyNamedLock(lock);
    struct stat info;
    // The file outlives the destroyed lock, so its mode can still be read.
    ASSERT_EQ(stat(shared.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    if (geteuid() == 0) {
        // A file of another user in its place is refused, not shared.
        ASSERT_EQ(chown(shared.c_str(), 1, 1), 0);
        EXPECT_EQ(sys::CreateNamedLock(kName), nullptr);
    }
    unsetenv("TMPDIR");
}

} // namespace
