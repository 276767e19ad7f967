#pragma once
// The controller library's sense of time. Its timer and all its sleeps go
// through one clock, the system's unless another is put in its place (tests
// run the library on a clock of their own).

#include <cstdint>

namespace ctl {

class ControllerClock {
public:
    virtual ~ControllerClock() = default;
    // Microseconds since an arbitrary start, held in 32 bits: the count wraps
    // after 71 minutes, so differences are taken unsigned.
    virtual uint32_t Microseconds() = 0;
    virtual void Sleep(uint32_t iMilliseconds) = 0;
};

// Puts a clock in place (null: the system's again) and returns the one it
// replaces. Only while the library is closed.
ControllerClock *SetControllerClock(ControllerClock *iClock);

class Timer {
public:
    // The clock's microseconds; with the system's clock, since the timer's
    // first use, from the high-resolution counter.
    static uint32_t Microseconds();
};

void ControllerSleep(uint32_t iMilliseconds);

} // namespace ctl
