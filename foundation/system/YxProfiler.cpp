#include "foundation/system/YxProfiler.h"

#include "foundation/system/YxProcessor.h"

#include <x86intrin.h>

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

void YxCycleProfiler::Reset() {
    m_Start = __rdtsc();
}

float YxCycleProfiler::Current() {
    m_Elapsed = __rdtsc() - m_Start;
    return static_cast<float>(static_cast<int64_t>(m_Elapsed)) * YxGetMillisecondsPerCycle();
}

uint64_t YxCycleProfiler::ElapsedCycles() const {
    return __rdtsc() - m_Start;
}
