/*
 * Gives the controller library its time and its sleeps through one replaceable clock. Timer and
 * ControllerSleep ask for the current clock on every call, which is the one put in place or, when
 * that is null, the system's.
 */
#include "player/controller/ControllerClock.h"

#include "platform/system/system.h"

#include <atomic>

namespace ctl {

namespace {

class SystemClock : public ControllerClock {
public:
    // At 10,000,000 ticks a second, 25,000,000 ticks give 2 * 1000000 + 5,000,000 * 1000000 /
    // 10,000,000 = 2,500,000.
    uint32_t Microseconds() override {
        const uint64_t elapsed = sys::GetHighResolutionCounter() - m_Start;
        const uint64_t frequency = sys::GetHighResolutionFrequency();
        // Split so that the product cannot overflow however long the program runs.
        return uint32_t(elapsed / frequency * 1000000 + elapsed % frequency * 1000000 / frequency);
    }
    void Sleep(uint32_t iMilliseconds) override { sys::Sleep(iMilliseconds); }

private:
    const uint64_t m_Start = sys::GetHighResolutionCounter();
};

ControllerClock &SystemClockInstance() {
    // Built on first use, which is when its count starts.
    static SystemClock clock;
    return clock;
}

std::atomic<ControllerClock *> g_Clock{nullptr};

ControllerClock &CurrentClock() {
    ControllerClock *clock = g_Clock.load(std::memory_order_acquire);
    return clock ? *clock : SystemClockInstance();
}

} // namespace

// The clock is not owned here and must outlive its use. Null comes back when the system's clock
// was in place, so passing the result in again restores it.
ControllerClock *SetControllerClock(ControllerClock *iClock) {
    return g_Clock.exchange(iClock, std::memory_order_acq_rel);
}

uint32_t Timer::Microseconds() {
    return CurrentClock().Microseconds();
}

void ControllerSleep(uint32_t iMilliseconds) {
    CurrentClock().Sleep(iMilliseconds);
}

} // namespace ctl
