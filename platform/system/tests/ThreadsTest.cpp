/*
 * Tests threads, events, timers and critical sections against the real scheduler. Many thread
 * tests follow one pattern: a thread blocks on an event, the test examines or changes it while it
 * is certain to be running, then sets the event, waits for the end and reads the exit code. The
 * exit code also carries measurements made inside the thread, such as its processors or niceness.
 * An event has to outlive the thread waiting on it, so it is destroyed last.
 */
#include "platform/system/system.h"

#include <atomic>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

uint32_t ReturnArgument(void *argument) {
    // The pointer is just a carrier for a number and is never followed.
    return uint32_t(reinterpret_cast<uintptr_t>(argument));
}

uint32_t WaitForEventThenReturn7(void *argument) {
    // Keeps the thread alive for as long as the test needs it, however fast or slow the machine
    // is.
    sys::WaitForEvent(static_cast<sys::Event *>(argument), sys::kInfinite);
    return 7;
}

TEST(Threads, RunTheirFunctionAndKeepItsResult) {
    uint32_t id = 0;
    sys::Thread *thread = sys::CreateThread(ReturnArgument, reinterpret_cast<void *>(uintptr_t(42)), &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, sys::CurrentThreadId());
    EXPECT_EQ(sys::WaitForThread(thread, sys::kInfinite), sys::WaitResult::Signaled);
    bool running = true;
    uint32_t code = 0;
    ASSERT_TRUE(sys::GetThreadExitCode(thread, running, code));
    EXPECT_FALSE(running);
    EXPECT_EQ(code, 42u);
    // The exit code is read before this, because closing gives up the handle.
    sys::CloseThread(thread);
    EXPECT_EQ(sys::CreateThread(nullptr, nullptr), nullptr);
}

TEST(Threads, WaitTimesOutWhileTheThreadRuns) {
    // The first argument selects manual reset, the second the initial state: here an event that
    // starts unset and stays set once set.
    sys::Event *go = sys::CreateEvent(true, false);
    sys::Thread *thread = sys::CreateThread(WaitForEventThenReturn7, go);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(sys::WaitForThread(thread, 1), sys::WaitResult::TimedOut);
    // Both start with values that differ from the expected ones, so the checks show what the call
    // wrote.
    bool running = false;
    uint32_t code = 1;
    ASSERT_TRUE(sys::GetThreadExitCode(thread, running, code));
    EXPECT_TRUE(running);
    sys::SetEvent(go);
    EXPECT_EQ(sys::WaitForThread(thread, sys::kInfinite), sys::WaitResult::Signaled);
    ASSERT_TRUE(sys::GetThreadExitCode(thread, running, code));
    EXPECT_EQ(code, 7u);
    // A thread that has already ended cannot be terminated, and its exit code stays 7.
    EXPECT_FALSE(sys::TerminateThread(thread));
    sys::CloseThread(thread);
    sys::DestroyEvent(go);
}

TEST(Threads, ClosingARunningThreadLetsItFinishAlone) {
    // Static because the thread function must be a plain function pointer and so cannot capture a
    // local variable.
    static std::atomic<int> finished{0};
    sys::Event *go = sys::CreateEvent(true, false);
    sys::Thread *thread = sys::CreateThread(
        [](void *event) -> uint32_t {
            sys::WaitForEvent(static_cast<sys::Event *>(event), sys::kInfinite);
            finished = 1;
            return 0;
        },
        go);
    ASSERT_NE(thread, nullptr);
    sys::CloseThread(thread);
    sys::SetEvent(go);
    // The handle is closed, so there is nothing left to wait on and the flag is polled instead,
    // for up to 2000 sleeps of 1 ms. Once it is set the thread is past its wait and no longer
    // needs the event.
    for (int i = 0; i < 2000 && !finished; ++i)
        sys::Sleep(1);
    EXPECT_EQ(finished.load(), 1);
    sys::DestroyEvent(go);
}

TEST(Threads, CurrentThreadIsTheCallersOwnHandle) {
    sys::Thread *main = sys::CurrentThread();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(sys::CurrentThread(), main);
    EXPECT_EQ(sys::WaitForThread(main, sys::kInfinite), sys::WaitResult::Failed) << "would never return";
    // A limited wait on oneself does end, so it times out instead of failing.
    EXPECT_EQ(sys::WaitForThread(main, 1), sys::WaitResult::TimedOut);
    sys::CloseThread(main); // not owned: ignored
    EXPECT_EQ(sys::CurrentThread(), main);

    static sys::Thread *seen = nullptr;
    sys::Thread *thread = sys::CreateThread(
        [](void *) -> uint32_t {
            // Inside the thread the call gives the very handle the creator received, not a second
            // one for the same thread.
            seen = sys::CurrentThread();
            return 0;
        },
        nullptr);
    ASSERT_NE(thread, nullptr);
    sys::WaitForThread(thread, sys::kInfinite);
    EXPECT_EQ(seen, thread);
    sys::CloseThread(thread);
}

TEST(Threads, ManyAtOnce) {
    std::vector<sys::Thread *> threads;
    for (uintptr_t i = 0; i < 48; ++i)
        threads.push_back(sys::CreateThread(ReturnArgument, reinterpret_cast<void *>(i)));
    // Threads may end in any order; waiting in order of creation works because each result is kept
    // until its handle is closed.
    for (uintptr_t i = 0; i < threads.size(); ++i) {
        ASSERT_NE(threads[i], nullptr);
        EXPECT_EQ(sys::WaitForThread(threads[i], sys::kInfinite), sys::WaitResult::Signaled);
        bool running;
        uint32_t code;
        ASSERT_TRUE(sys::GetThreadExitCode(threads[i], running, code));
        // Each thread returns its own index, so a mixed-up argument or result would show.
        EXPECT_EQ(code, i);
        sys::CloseThread(threads[i]);
    }
}

TEST(Threads, PrioritiesAreAppliedOrLeftUnchanged) {
    sys::Event *go = sys::CreateEvent(true, false);
    sys::Thread *thread = sys::CreateThread(WaitForEventThenReturn7, go);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(sys::GetThreadPriority(thread), 0);
    // Lowering is always allowed.
    ASSERT_TRUE(sys::SetThreadPriority(thread, -2));
    EXPECT_EQ(sys::GetThreadPriority(thread), -2);
    // Raising may need a privilege, so both outcomes are accepted. What matters is that the
    // reported priority matches what was really applied.
    if (sys::SetThreadPriority(thread, 15))
        EXPECT_EQ(sys::GetThreadPriority(thread), 15);
    else
        EXPECT_EQ(sys::GetThreadPriority(thread), -2) << "a refused raise changes nothing";
    EXPECT_TRUE(sys::SetThreadName(thread, "worker"));
    sys::SetEvent(go);
    sys::WaitForThread(thread, sys::kInfinite);
    EXPECT_FALSE(sys::SetThreadPriority(thread, 0)) << "the thread is gone";
    EXPECT_FALSE(sys::SetThreadName(thread, "late"));
    sys::CloseThread(thread);
    sys::DestroyEvent(go);

    ASSERT_TRUE(sys::SetThreadName(sys::CurrentThread(), "A_NAME_LONGER_THAN_FIFTEEN"));
    char name[32] = {};
    ASSERT_EQ(pthread_getname_np(pthread_self(), name, sizeof name), 0);
    // Linux allows 15 characters and a terminator for a thread name, so a longer one is cut to fit
    // instead of being refused.
    EXPECT_STREQ(name, "A_NAME_LONGER_T");
}

// The processors the thread may use once it is let go: count × 1000 + lowest.
uint32_t WaitThenDescribeProcessors(void *argument) {
    // The test sets the affinity before it sets the event, so the measurement below sees the new
    // mask.
    sys::WaitForEvent(static_cast<sys::Event *>(argument), sys::kInfinite);
    cpu_set_t set;
    CPU_ZERO(&set);
    // Process id 0 means the calling thread, not the whole process.
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 0;
    int lowest = 0;
    while (!CPU_ISSET(lowest, &set))
        ++lowest;
    // Packs two facts into one exit code: processors 2 and 3 give 2 * 1000 + 2 = 2002.
    return uint32_t(CPU_COUNT(&set) * 1000 + lowest);
}

TEST(Threads, AffinityNamesTheProcessorsTheProcessMayUse) {
    cpu_set_t process;
    CPU_ZERO(&process);
    ASSERT_EQ(sched_getaffinity(0, sizeof process, &process), 0);
    // The process may itself be confined to some processors, so the lowest it may use need not be
    // 0.
    int first = 0;
    while (!CPU_ISSET(first, &process))
        ++first;
    const int allowed = CPU_COUNT(&process);

    sys::Event *go = sys::CreateEvent(true, false);
    sys::Thread *thread = sys::CreateThread(WaitThenDescribeProcessors, go);
    ASSERT_NE(thread, nullptr);
    EXPECT_FALSE(sys::SetThreadAffinityMask(thread, 0));
    // Bit number allowed is the first one with no processor behind it: with 4 allowed, bits 0 to 3
    // are valid and 1u << 4 is refused. The condition keeps the shift within the 32 bits of the
    // mask.
    if (allowed < 32) {
        EXPECT_FALSE(sys::SetThreadAffinityMask(thread, 1u << allowed)) << "beyond the processors allowed";
    }
    EXPECT_FALSE(sys::SetThreadAffinityMask(nullptr, 1));
    EXPECT_TRUE(sys::SetThreadAffinityMask(thread, 1));
    sys::SetEvent(go);
    sys::WaitForThread(thread, sys::kInfinite);
    bool running;
    uint32_t processors = 0;
    ASSERT_TRUE(sys::GetThreadExitCode(thread, running, processors));
    // Mask bits count the allowed processors, not those of the machine: if the process may use 4
    // to 7, bit 0 means processor 4 and the thread returns 1004.
    EXPECT_EQ(processors, uint32_t(1000 + first)) << "only the first processor the process may use";
    EXPECT_FALSE(sys::SetThreadAffinityMask(thread, 1)) << "the thread is gone";
    sys::CloseThread(thread);
    sys::DestroyEvent(go);
}

uint32_t NicenessOfThread(void *) {
    // On Linux niceness belongs to the thread, and 0 names the calling one. A negative value
    // survives the trip through the unsigned exit code, as the test converts it back to int.
    return uint32_t(getpriority(PRIO_PROCESS, 0));
}

// A thread lowers its own priority, then starts another: that one starts at
// the normal priority, not at its creator's.
uint32_t LowerThenStartAnother(void *) {
    sys::SetThreadPriority(sys::CurrentThread(), -15);
    // Linux lets a new thread inherit the niceness of its creator, so the normal value has to be
    // restored for this one.
    sys::Thread *inner = sys::CreateThread(NicenessOfThread, nullptr);
    sys::WaitForThread(inner, sys::kInfinite);
    bool running;
    uint32_t niceness = 0;
    sys::GetThreadExitCode(inner, running, niceness);
    sys::CloseThread(inner);
    return niceness;
}

TEST(Threads, NewThreadsStartAtNormalPriority) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only a privileged process may raise a priority back";
    // Measured instead of assumed to be 0, because the test program itself may have been started
    // with another niceness.
    int normal = getpriority(PRIO_PROCESS, 0);
    sys::Thread *outer = sys::CreateThread(LowerThenStartAnother, nullptr);
    ASSERT_NE(outer, nullptr);
    sys::WaitForThread(outer, sys::kInfinite);
    bool running;
    uint32_t niceness = 0;
    ASSERT_TRUE(sys::GetThreadExitCode(outer, running, niceness));
    sys::CloseThread(outer);
    EXPECT_EQ(int(niceness), normal);
}

TEST(Events, AutomaticAndManualReset) {
    sys::Event *automatic = sys::CreateEvent(false, true);
    // The event was created already set, so a wait of 0 succeeds at once.
    EXPECT_EQ(sys::WaitForEvent(automatic, 0), sys::WaitResult::Signaled);
    EXPECT_EQ(sys::WaitForEvent(automatic, 0), sys::WaitResult::TimedOut) << "the wait cleared it";
    sys::SetEvent(automatic);
    EXPECT_EQ(sys::WaitForEvent(automatic, 1), sys::WaitResult::Signaled);
    sys::DestroyEvent(automatic);

    sys::Event *manual = sys::CreateEvent(true, false);
    EXPECT_EQ(sys::WaitForEvent(manual, 1), sys::WaitResult::TimedOut);
    sys::SetEvent(manual);
    EXPECT_EQ(sys::WaitForEvent(manual, 0), sys::WaitResult::Signaled);
    EXPECT_EQ(sys::WaitForEvent(manual, 0), sys::WaitResult::Signaled) << "stays set";
    sys::ResetEvent(manual);
    EXPECT_EQ(sys::WaitForEvent(manual, 0), sys::WaitResult::TimedOut);
    sys::DestroyEvent(manual);
    EXPECT_EQ(sys::WaitForEvent(nullptr, 0), sys::WaitResult::Failed);
}

TEST(Events, WakeAWaitingThread) {
    sys::Event *event = sys::CreateEvent(false, false);
    sys::Thread *thread = sys::CreateThread(WaitForEventThenReturn7, event);
    ASSERT_NE(thread, nullptr);
    // The thread may not be waiting yet. The event then stays set until its wait consumes it, so
    // either order wakes the thread.
    sys::SetEvent(event);
    // A limit instead of an endless wait, so a lost wake-up fails the test and does not hang it
    // here.
    EXPECT_EQ(sys::WaitForThread(thread, 10000), sys::WaitResult::Signaled);
    sys::CloseThread(thread);
    sys::DestroyEvent(event);
}

TEST(Timers, CountForward) {
    uint32_t tick = sys::GetTickCount();
    uint64_t counter = sys::GetHighResolutionCounter();
    sys::Sleep(20);
    // One millisecond of slack allows for a tick count cut to whole milliseconds. The unsigned
    // difference also holds if the count wraps during the sleep.
    EXPECT_GE(sys::GetTickCount() - tick, 19u);
    // The frequency is in counts per second, so this is 19 ms in counts: 1000000000 per second
    // gives 19000000.
    EXPECT_GE(sys::GetHighResolutionCounter() - counter, sys::GetHighResolutionFrequency() / 1000 * 19);
}

} // namespace

// Another thread gets in only once the owner has left every level it took.
TEST(CriticalSection, IsHeldUntilItsOwnerLeavesEveryLevel) {
    sys::CriticalSection *cs = sys::CreateCriticalSection();
    // Tries from a new thread, because the owner itself would be let in again. It leaves at once
    // if it got in, so the probe does not change the state it examines.
    auto othersGetIn = [cs] {
        bool entered = false;
        std::thread([&] {
            entered = sys::TryEnterCriticalSection(cs);
            if (entered)
                sys::LeaveCriticalSection(cs);
        }).join();
        return entered;
    };
    EXPECT_TRUE(othersGetIn());
    sys::EnterCriticalSection(cs);
    // The owner enters a second time without blocking, which makes two levels to leave.
    EXPECT_TRUE(sys::TryEnterCriticalSection(cs));
    EXPECT_FALSE(othersGetIn());
    sys::LeaveCriticalSection(cs);
    // One level is still held, so the first leave must not open the section to others.
    EXPECT_FALSE(othersGetIn());
    sys::LeaveCriticalSection(cs);
    EXPECT_TRUE(othersGetIn());
    sys::DestroyCriticalSection(cs);
}
