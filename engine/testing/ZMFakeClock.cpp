#include "engine/testing/ZMFakeClock.h"

#include "foundation/system/YxProcessor.h"

#include <cmath>

namespace {

// Nanosecond ticks, as the system counter gives; far from 0 so that no
// reading looks like an unset time.
int64_t g_Now = 0;
constexpr int64_t kStart = 1000000000000;

} // namespace

ZMFakeClock::ZMFakeClock() {
    g_Now = kStart;
    YxSetPerformanceCounterSource(Read);
}

ZMFakeClock::~ZMFakeClock() {
    YxSetPerformanceCounterSource(nullptr);
}

void ZMFakeClock::Advance(double iMilliseconds) {
    g_Now += static_cast<int64_t>(std::llround(iMilliseconds * 1000000.0));
}

int64_t ZMFakeClock::Read() {
    return g_Now;
}
