/*
 * Computes elapsed milliseconds as the difference of two counter readings times a factor from the
 * processor detection.
 */
#include "foundation/system/YxProfiler.h"

#include "foundation/system/YxProcessor.h"

void YxTimeProfiler::Reset() {
    m_Start = YxReadPerformanceCounter();
}

float YxTimeProfiler::Current() {
    m_Last = YxReadPerformanceCounter();
    return static_cast<float>(m_Last - m_Start) * YxGetMillisecondsPerTick();
}

float YxTimeProfiler::Split() {
    const float elapsed = Current();
    Reset();
    return elapsed;
}

float YxCycleProfiler::Current() {
    m_Elapsed = ElapsedCycles();
    return ToMilliseconds(m_Elapsed);
}

float YxCycleProfiler::ToMilliseconds(uint64_t iCycles) {
    // The signed step turns a count that ran slightly backwards into a small negative time, not a
    // huge one.
    return static_cast<float>(static_cast<int64_t>(iCycles)) * YxGetMillisecondsPerCycle();
}
