// The back-end choice and the input functions over it.

#include "platform/midi/midi_internal.h"

#include <atomic>
#include <chrono>

namespace midi {

namespace {

// Atomic, so one thread may choose while others read without a lock.
std::atomic<Backend> g_Backend{Backend::Headless};

class SteadyClockImpl : public internal::Clock {
public:
    uint64_t Now() override {
        auto since = std::chrono::steady_clock::now() - m_Start;
        return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(since).count());
    }
    // Returns with the lock held again, once the waiter is woken or its deadline has come.
    // Deadlines count microseconds from m_Start, as Now() does: 1500000 is 1.5 seconds after
    // construction. Both predicates send a spurious wake-up back to sleep.
    void Wait(std::unique_lock<std::mutex> &lock, internal::Waiter &waiter) override {
        auto ready = [&] { return waiter.wake || Now() >= waiter.deadline; };
        // The no-deadline marker is not a time, so it is never added to m_Start; only wake ends
        // this wait.
        if (waiter.deadline == internal::kNoDeadline)
            waiter.wakeUp->wait(lock, [&] { return waiter.wake; });
        else
            waiter.wakeUp->wait_until(lock, m_Start + std::chrono::microseconds(waiter.deadline), ready);
    }

private:
    const std::chrono::steady_clock::time_point m_Start = std::chrono::steady_clock::now();
};

} // namespace

void SelectBackend(Backend backend) {
    g_Backend = backend;
}

Backend CurrentBackend() {
    return g_Backend;
}

namespace internal {

BackendImpl &Current() {
    return g_Backend == Backend::System ? SystemBackend() : HeadlessBackend();
}

Clock &SteadyClock() {
    // Built on the first call, which fixes time zero for everyone sharing it.
    static SteadyClockImpl clock;
    return clock;
}

} // namespace internal

int InputPortCount() {
    return internal::Current().InputPortCount();
}

bool GetInputPortName(int port, std::string &name) {
    return internal::Current().GetInputPortName(port, name);
}

Input *OpenInput(int port, InputCallback callback, void *user) {
    // A null callback stops here, since AlsaInput calls its callback unchecked.
    return callback ? internal::Current().OpenInput(port, callback, user) : nullptr;
}

bool StartInput(Input *input) {
    return input && input->Start();
}

bool StopInput(Input *input) {
    return input && input->Stop();
}

bool ResetInput(Input *input) {
    return input && input->Reset();
}

bool CloseInput(Input *input) {
    // Deleted only after Close succeeds, so a failed close leaves the caller a usable input.
    if (!input || !input->Close())
        return false;
    delete input;
    return true;
}

} // namespace midi
