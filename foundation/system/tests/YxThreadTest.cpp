/*
 * Starts threads through YxThread and checks their exit codes, names, priorities and the registry
 * that leads from a handle to its object. A Gate holds a thread inside its function so that the
 * test can look at it before it can end; the usual order is Create, checks, Open, Wait, Close.
 * SelfCheckingThread records what a thread finds out about itself, for the test to read after
 * Wait. The registry is shared by the whole process, so its tests compare counts with one taken at
 * their start.
 */
#include "foundation/system/YxThread.h"

#include "platform/system/system.h"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// A gate the test opens once it has looked at the running threads.
class Gate {
public:
    Gate() : m_Event(sys::CreateEvent(true, false)) {}
    ~Gate() { sys::DestroyEvent(m_Event); }
    // One Open has to let through each thread, whether it waits already or arrives later: the last
    // test holds 48 at one gate.
    void Open() { sys::SetEvent(m_Event); }
    void Pass() { sys::WaitForEvent(m_Event, sys::kInfinite); }

private:
    // Owned by the gate, which must therefore outlive the threads that pass it; the tests call
    // Wait before it goes out of scope.
    sys::Event *m_Event;
};

DWORD WaitAtGateThenReturn7(void *iGate) {
    static_cast<Gate *>(iGate)->Pass();
    return 7;
}

DWORD ReturnArgument(void *iArgument) {
    return DWORD(reinterpret_cast<uintptr_t>(iArgument));
}

// Records what the thread saw of itself.
class SelfCheckingThread : public YxThread {
public:
    explicit SelfCheckingThread(Gate *iGate = nullptr) : m_Gate(iGate) {}
    DWORD Run() override {
        m_FoundItself = YxThread::GetCurrentThread() == this;
        // Run can start before Create has returned to its caller, so the handle has to be stored
        // and registered before this point.
        m_FoundByHandle = YxThread::Find(GetHandle()) == this;
        m_Running = IsRunning() && IsCreated();
        m_Id = YxThread::GetCurrentThreadId();
        ++m_Runs;
        if (m_Gate)
            m_Gate->Pass();
        return 11;
    }
    // Written on the new thread and read by the test's thread, hence atomic.
    std::atomic<bool> m_FoundItself{false}, m_FoundByHandle{false}, m_Running{false};
    std::atomic<DWORD> m_Id{0};
    std::atomic<int> m_Runs{0};

private:
    Gate *m_Gate;
};

TEST(YxThread, RunsItsFunctionAndReportsTheExitCode) {
    YxThread thread;
    // True before creation as well: it tells that the thread has not ended, not that it is
    // running.
    EXPECT_TRUE(thread.IsUnfinished());
    EXPECT_FALSE(thread.IsCreated());
    ASSERT_TRUE(thread.Create(ReturnArgument, reinterpret_cast<void *>(uintptr_t(42))));
    DWORD code = 0;
    // A timeout of 0 has to wait for the end here, since a mere poll could find the thread still
    // running. WhileRunning passes 1 to get a timeout.
    EXPECT_EQ(thread.Wait(&code, 0), YXTHREAD_WAIT_ENDED);
    EXPECT_EQ(code, 42u);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.IsUnfinished());
    EXPECT_EQ(thread.Wait(nullptr, 0), YXTHREAD_WAIT_ENDED);
    ASSERT_TRUE(thread.GetExitCode(&code));
    EXPECT_EQ(code, 42u);
    thread.Close();
    EXPECT_EQ(thread.GetHandle(), nullptr);
    EXPECT_FALSE(thread.GetExitCode(&code));
}

TEST(YxThread, WithoutAFunctionRunsTheVirtualRun) {
    YxThread plain;
    ASSERT_TRUE(plain.Create());
    DWORD code = 0;
    EXPECT_EQ(plain.Wait(&code), YXTHREAD_WAIT_ENDED);
    EXPECT_EQ(code, YXTHREAD_DEFAULT_EXIT_CODE);

    SelfCheckingThread derived;
    ASSERT_TRUE(derived.Create());
    EXPECT_EQ(derived.Wait(&code), YXTHREAD_WAIT_ENDED);
    EXPECT_EQ(code, 11u);
    EXPECT_TRUE(derived.m_FoundItself);
    EXPECT_TRUE(derived.m_FoundByHandle);
    EXPECT_TRUE(derived.m_Running);
    EXPECT_EQ(derived.m_Id, derived.GetId());
    EXPECT_NE(derived.GetId(), YxThread::GetCurrentThreadId());
    plain.Close();
    derived.Close();
}

TEST(YxThread, WhileRunning) {
    Gate gate;
    YxThread thread;
    ASSERT_TRUE(thread.Create(WaitAtGateThenReturn7, &gate));
    EXPECT_TRUE(thread.IsCreated());
    EXPECT_EQ(thread.Wait(nullptr, 1), YXTHREAD_WAIT_TIMEOUT);
    DWORD code = 0;
    ASSERT_TRUE(thread.GetExitCode(&code));
    EXPECT_EQ(code, YXTHREAD_STILL_RUNNING);
    // The refused Terminate leaves the thread alone, as its own exit code 7 shows once the gate is
    // open.
    EXPECT_FALSE(thread.Terminate(nullptr));
    gate.Open();
    EXPECT_EQ(thread.Wait(&code), YXTHREAD_WAIT_ENDED);
    EXPECT_EQ(code, 7u);
    thread.Close();
}

TEST(YxThread, ASecondCreateOnACreatedThreadStartsNoOther) {
    Gate gate;
    SelfCheckingThread thread(&gate);
    ASSERT_TRUE(thread.Create());
    // The gate still holds the first run, so this call meets a live thread. It reports success,
    // yet m_Runs stays 1.
    ASSERT_TRUE(thread.Create());
    gate.Open();
    EXPECT_EQ(thread.Wait(), YXTHREAD_WAIT_ENDED);
    EXPECT_EQ(thread.m_Runs, 1);
    thread.Close();
}

TEST(YxThread, NamesAreKeptFromBeforeCreation) {
    YxThread named, unnamed;
    named.SetName("Loader");
    ASSERT_TRUE(named.Create(ReturnArgument, nullptr));
    named.SetName("Other");
    EXPECT_STREQ(named.GetName().CStr(), "Loader");

    ASSERT_TRUE(unnamed.Create(ReturnArgument, nullptr));
    unnamed.SetName("Late");
    // Without a name, creation derives one from the handle's value in decimal, so a handle of 0x10
    // would give "THREAD_16". The later SetName does not replace it.
    const std::string expected = "THREAD_" + std::to_string(reinterpret_cast<uintptr_t>(unnamed.GetHandle()));
    EXPECT_EQ(unnamed.GetName().CStr(), expected);
    named.Wait();
    unnamed.Wait();
    named.Close();
    unnamed.Close();
}

TEST(YxThread, PrioritiesInTheTableAreAppliedOthersOnlyStored) {
    // 7 and -1 are not in the table: GetPriority gives them back, but the thread runs at 0.
    struct Case {
        int priority;
        int applied;
    } cases[] = {
        {YXTHREAD_PRIORITY_NORMAL, 0},
        {YXTHREAD_PRIORITY_BELOW_NORMAL, -1},
        {YXTHREAD_PRIORITY_LOWEST, -2},
        {YXTHREAD_PRIORITY_IDLE, -15},
        {7, 0},
        {-1, 0},
    };
    for (const Case &c : cases) {
        // Keeps the thread alive until its priority has been read from the system.
        Gate gate;
        YxThread thread;
        thread.SetPriority(c.priority);
        ASSERT_TRUE(thread.Create(WaitAtGateThenReturn7, &gate));
        // Without effect, since the thread exists by now: GetPriority must still give the value
        // set before Create.
        thread.SetPriority(YXTHREAD_PRIORITY_HIGHEST);
        EXPECT_EQ(thread.GetPriority(), c.priority);
        EXPECT_EQ(sys::GetThreadPriority(thread.GetHandle()), c.applied) << c.priority;
        gate.Open();
        thread.Wait();
        thread.Close();
    }
}

TEST(YxThread, WaitWithoutAThreadFails) {
    YxThread thread;
    EXPECT_EQ(thread.Wait(nullptr, 1), YXTHREAD_WAIT_FAILED);
    DWORD code = 0;
    EXPECT_FALSE(thread.GetExitCode(&code));
}

TEST(YxThreadRegistry, AThreadIsFoundFromItsHandleWhileItRunsAndGoneOnceDestroyed) {
    const int before = YxThread::GetRegisteredCount();
    Gate gate;
    auto thread = std::make_unique<YxThread>();
    ASSERT_TRUE(thread->Create(WaitAtGateThenReturn7, &gate));
    sys::Thread *handle = thread->GetHandle();
    EXPECT_EQ(YxThread::Find(handle), thread.get());
    EXPECT_EQ(YxThread::GetRegisteredCount(), before + 1);
    gate.Open();
    EXPECT_EQ(thread->Wait(), YXTHREAD_WAIT_ENDED);
    // Closing keeps the entry; destruction removes it.
    thread->Close();
    EXPECT_EQ(YxThread::GetRegisteredCount(), before + 1);
    thread.reset();
    EXPECT_EQ(YxThread::GetRegisteredCount(), before);
    EXPECT_EQ(YxThread::Find(handle), nullptr);
    EXPECT_EQ(YxThread::Find(nullptr), nullptr);
}

TEST(YxThreadRegistry, ThreadsStartedElsewhereHaveNoObjectUntilAdopted) {
    // A plain std::thread supplies a thread that has no YxThread object yet, and adopting it
    // leaves the test's own thread untouched.
    std::thread other([] {
        EXPECT_EQ(YxThread::GetCurrentThread(), nullptr);
        YxThread main;
        main.SetName("QJTMAINTHREAD");
        main.AdoptCurrentThread();
        EXPECT_EQ(YxThread::GetCurrentThread(), &main);
        EXPECT_TRUE(main.IsAdopted());
        EXPECT_TRUE(main.IsCreated());
        EXPECT_FALSE(main.IsRunning());
        EXPECT_EQ(main.GetId(), YxThread::GetCurrentThreadId());
        EXPECT_STREQ(main.GetName().CStr(), "QJTMAINTHREAD");
        // Its thread is the caller: waiting for it would never end.
        EXPECT_TRUE(main.Create(ReturnArgument, nullptr));
        EXPECT_EQ(main.Wait(), YXTHREAD_WAIT_FAILED);
    });
    other.join();
}

TEST(YxThreadRegistry, AClosedThreadsObjectDoesNotHideTheNextThread) {
    // The closed handle's storage may be reused by the next thread's handle.
    auto first = std::make_unique<YxThread>();
    ASSERT_TRUE(first->Create(ReturnArgument, nullptr));
    first->Wait();
    first->Close();
    Gate gate;
    auto checker = std::make_unique<SelfCheckingThread>(&gate);
    ASSERT_TRUE(checker->Create());
    // Destroyed only after checker is registered, perhaps under the same handle value. Removal by
    // handle alone would then drop checker's entry, and the lookup below would fail.
    first.reset();
    EXPECT_EQ(YxThread::Find(checker->GetHandle()), checker.get());
    gate.Open();
    checker->Wait();
    EXPECT_TRUE(checker->m_FoundItself);
    checker->Close();
}

TEST(YxThreadRegistry, ManyThreadsStartingAndEndingAtOnceLeaveItConsistent) {
    constexpr int kCreators = 4, kThreadsEach = 12, kRounds = 3;
    const int before = YxThread::GetRegisteredCount();
    for (int round = 0; round < kRounds; ++round) {
        Gate gate;
        // Each creator fills its own vector, so no lock is needed; the test reads them only after
        // the join.
        std::vector<std::unique_ptr<SelfCheckingThread>> threads[kCreators];
        std::vector<std::thread> creators;
        for (auto &group : threads)
            creators.emplace_back([&group, &gate] {
                for (int i = 0; i < kThreadsEach; ++i) {
                    group.push_back(std::make_unique<SelfCheckingThread>(&gate));
                    EXPECT_TRUE(group.back()->Create());
                }
            });
        for (std::thread &creator : creators)
            creator.join();
        // The gate still holds the 4 * 12 = 48 threads of this round, so an insertion lost between
        // the creators shows as a lower count.
        EXPECT_EQ(YxThread::GetRegisteredCount(), before + kCreators * kThreadsEach);
        for (auto &group : threads)
            for (auto &thread : group)
                EXPECT_EQ(YxThread::Find(thread->GetHandle()), thread.get());
        gate.Open();

        // Threads already joined cannot be joined again, so they go before the vector takes four
        // new ones, which destroy the objects in parallel.
        creators.clear();
        for (auto &group : threads)
            creators.emplace_back([&group] {
                for (auto &thread : group) {
                    DWORD code = 0;
                    EXPECT_EQ(thread->Wait(&code), YXTHREAD_WAIT_ENDED);
                    EXPECT_EQ(code, 11u);
                    EXPECT_TRUE(thread->m_FoundItself);
                    EXPECT_TRUE(thread->m_FoundByHandle);
                    sys::Thread *handle = thread->GetHandle();
                    thread->Close();
                    // Kept only to compare addresses: after the reset the object is gone and must
                    // not be read.
                    SelfCheckingThread *object = thread.get();
                    thread.reset();
                    EXPECT_NE(YxThread::Find(handle), object);
                }
            });
        for (std::thread &creator : creators)
            creator.join();
        EXPECT_EQ(YxThread::GetRegisteredCount(), before);
    }
}

} // namespace
