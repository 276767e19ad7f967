// The headless back end: scripted ports, a recording sink and a clock that
// tests move.

#include "platform/midi/midi_headless.h"
#include "platform/midi/midi_internal.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace midi {

namespace {

// The bytes a short message carries, from its status.
uint32_t ShortMessageLength(uint8_t iStatus) {
    // The mask keeps the top three bits, so 0xC0 to 0xDF, the two kinds with a single data byte,
    // give 2: 0xC5 & 0xE0 is 0xC0. A status of 0x93 gives 0x80 there and counts 3 bytes.
    if (iStatus < 0xF0)
        return (iStatus & 0xE0) == 0xC0 ? 2 : 3;
    if (iStatus == 0xF1 || iStatus == 0xF3)
        return 2;
    return iStatus == 0xF2 ? 3 : 1;
}

// Time stands still here until a test moves it. The stream threads sleep in Wait on their own
// condition variables, and the list of waiters lets Advance see when they have settled. Where both
// locks are taken, m_Mutex comes first and the stream's mutex second; the other order could
// deadlock.
class TestClock : public internal::Clock {
public:
    uint64_t Now() override { return m_Now; }

    void Wait(std::unique_lock<std::mutex> &lock, internal::Waiter &waiter) override {
        waiter.wakeUp->wait(lock, [&] { return waiter.wake || m_Now >= waiter.deadline; });
    }

    void Attach(internal::Waiter *waiter) override {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Waiters.push_back(waiter);
    }

    void Detach(internal::Waiter *waiter) override {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Scans of the list hold m_Mutex too, so once this returns the clock no longer touches the
        // waiter and its stream can be freed.
        m_Waiters.erase(std::remove(m_Waiters.begin(), m_Waiters.end(), waiter), m_Waiters.end());
    }

    void Set(uint64_t iNow) { m_Now = iNow; }

    // Every stream waits for the clock; the earliest deadline among them.
    bool AllWaiting(uint64_t &oNext) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        oNext = internal::kNoDeadline;
        for (internal::Waiter *waiter : m_Waiters) {
            std::lock_guard<std::mutex> streamLock(*waiter->mutex);
            // A deadline already reached counts as busy: the thread has something to play even if
            // it has not woken yet.
            if (!waiter->waiting || waiter->wake || waiter->deadline <= m_Now)
                return false;
            oNext = std::min(oNext, waiter->deadline);
        }
        return true;
    }

    uint64_t WaitForStreams() {
        uint64_t next = internal::kNoDeadline;
        // A stream inside its callback is not waiting, so calling this from such a callback would
        // spin for ever.
        while (!AllWaiting(next))
            std::this_thread::yield();
        return next;
    }

    void Advance(uint64_t iMicroseconds) {
        const uint64_t target = m_Now + iMicroseconds;
        for (;;) {
            // The clock jumps from deadline to deadline. From 0 with a target of 2000000 and an
            // event due at 500000, it stops at 500000, lets the stream play, and then goes on.
            // Without streams the next deadline is kNoDeadline and one jump reaches the target.
            const uint64_t next = WaitForStreams();
            m_Now = std::min(next, target);
            NotifyAll();
            if (next >= target)
                break;
        }
        // Events due exactly at the target are woken by the last jump; this waits until they have
        // played.
        WaitForStreams();
    }

private:
    void NotifyAll() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (internal::Waiter *waiter : m_Waiters) {
            // Taking the stream's mutex closes the gap between a thread testing the time and
            // falling asleep; a notification in that gap would be lost.
            std::lock_guard<std::mutex> streamLock(*waiter->mutex);
            waiter->wakeUp->notify_all();
        }
    }

    std::atomic<uint64_t> m_Now{0};
    std::mutex m_Mutex;
    std::vector<internal::Waiter *> m_Waiters;
};

TestClock &Clock() {
    static TestClock clock;
    return clock;
}

class RecordingSink : public Sink {
public:
    void ShortMessage(uint32_t message) override {
        std::vector<uint8_t> bytes;
        // The status is the lowest byte, so 0x643C90 is recorded as 0x90, 0x3C, 0x64.
        for (uint32_t i = 0; i < ShortMessageLength(uint8_t(message)); ++i)
            bytes.push_back(uint8_t(message >> (8 * i)));
        Record(std::move(bytes));
    }
    void LongMessage(const uint8_t *data, uint32_t length) override {
        // An empty record stands for a silence, so an empty message must not be recorded.
        if (length)
            Record(std::vector<uint8_t>(data, data + length));
    }
    void Silence() override { Record({}); }

    std::vector<RecordedMessage> Copy() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Messages;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Messages.clear();
    }

private:
    // A program left on the headless back end keeps only the latest messages.
    void Record(std::vector<uint8_t> iBytes) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Messages.size() >= kMaxRecorded)
            m_Messages.erase(m_Messages.begin(), m_Messages.begin() + kMaxRecorded / 2);
        m_Messages.push_back({uint32_t(Clock().Now() / 1000), std::move(iBytes)});
    }

    static constexpr size_t kMaxRecorded = 1 << 16;

    std::mutex m_Mutex;
    std::vector<RecordedMessage> m_Messages;
};

RecordingSink &Recorder() {
    static RecordingSink sink;
    return sink;
}

HeadlessMidi g_Script;

class HeadlessInput;
// The open inputs; their callbacks run under this lock.
std::mutex g_InputsMutex;
std::vector<HeadlessInput *> g_Inputs;

class HeadlessInput : public Input {
public:
    HeadlessInput(int iPort, InputCallback iCallback, void *iUser)
        : m_Port(iPort), m_Callback(iCallback), m_User(iUser) {}

    bool Start() override {
        if (Port().refuseStart)
            return false;
        std::lock_guard<std::mutex> lock(g_InputsMutex);
        m_Started = true;
        m_StartedAt = Clock().Now();
        return true;
    }
    bool Stop() override {
        // SendInput holds this lock while callbacks run, so after Stop returns no callback is
        // under way. For the same reason a callback must not start, stop or close an input: the
        // mutex is not recursive.
        std::lock_guard<std::mutex> lock(g_InputsMutex);
        m_Started = false;
        return true;
    }
    bool Reset() override { return !Port().refuseReset && Stop(); }
    bool Close() override {
        if (Port().refuseClose)
            return false;
        ++Port().closes;
        std::lock_guard<std::mutex> lock(g_InputsMutex);
        g_Inputs.erase(std::remove(g_Inputs.begin(), g_Inputs.end(), this), g_Inputs.end());
        return true;
    }

    bool Deliver(int iPort, uint8_t iStatus, uint8_t iData1, uint8_t iData2) {
        if (iPort != m_Port || !m_Started)
            return false;
        m_Callback(m_User, iStatus, iData1, iData2, uint32_t((Clock().Now() - m_StartedAt) / 1000));
        return true;
    }

private:
    // Looked up by index at each use, so flags a test changes after opening still count; the port
    // must stay in the script while the input is open.
    HeadlessPort &Port() { return g_Script.ports[m_Port]; }

    int m_Port;
    InputCallback m_Callback;
    void *m_User;
    bool m_Started = false;
    uint64_t m_StartedAt = 0;
};

class HeadlessBackendImpl : public internal::BackendImpl {
public:
    int InputPortCount() override { return int(g_Script.ports.size()); }

    bool GetInputPortName(int port, std::string &name) override {
        if (port < 0 || port >= InputPortCount())
            return false;
        name = g_Script.ports[port].name;
        return true;
    }

    Input *OpenInput(int port, InputCallback callback, void *user) override {
        if (port < 0 || port >= InputPortCount() || g_Script.ports[port].refuseOpen)
            return nullptr;
        ++g_Script.ports[port].opens;
        HeadlessInput *input = new HeadlessInput(port, callback, user);
        std::lock_guard<std::mutex> lock(g_InputsMutex);
        g_Inputs.push_back(input);
        return input;
    }

    internal::Clock &GetClock() override { return Clock(); }

    Sink *MapperSink() override { return g_Script.refuseStreamOpen ? nullptr : &Recorder(); }
};

} // namespace

namespace internal {

BackendImpl &HeadlessBackend() {
    static HeadlessBackendImpl backend;
    return backend;
}

} // namespace internal

HeadlessMidi &Headless() {
    return g_Script;
}

void ResetHeadless() {
    g_Script = HeadlessMidi();
    // Stream time is an unsigned difference from the clock at the start, so turning the clock back
    // under a playing stream would give a huge value.
    Clock().Set(0);
    Recorder().Clear();
}

bool SendInput(int port, uint8_t status, uint8_t data1, uint8_t data2) {
    std::lock_guard<std::mutex> lock(g_InputsMutex);
    bool delivered = false;
    // Deliver stands left of the || so that it still runs for the remaining inputs after one has
    // taken the message.
    for (HeadlessInput *input : g_Inputs)
        delivered = input->Deliver(port, status, data1, data2) || delivered;
    return delivered;
}

void AdvanceClock(uint32_t milliseconds) {
    // Widened first: in 32 bits the product would wrap past 4294967 milliseconds.
    Clock().Advance(uint64_t(milliseconds) * 1000);
}

uint64_t ClockMicroseconds() {
    return Clock().Now();
}

void WaitUntilStreamsIdle() {
    Clock().WaitForStreams();
}

std::vector<RecordedMessage> Recorded() {
    return Recorder().Copy();
}

void ClearRecorded() {
    Recorder().Clear();
}

} // namespace midi
