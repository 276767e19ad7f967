#pragma once
// Stopwatches that give elapsed milliseconds: one on the high-resolution
// counter for the engine's clock, one on the processor's cycle counter for
// fine-grained profiling. Each belongs to one thread.

#include "foundation/YxTypes.h"

class YxTimeProfiler {
public:
    YxTimeProfiler() { Reset(); }

    void Reset();
    // Milliseconds since the last Reset.
    float Current();
    // Current, then Reset: the length of the interval just ended.
    float Split();

private:
    int64_t m_Start = 0;
    int64_t m_Last = 0;
};

// Cycle counts are per processor: readings taken on different processors may
// not compare. Reads 0 ms until the processor detection measured the speed.
class YxCycleProfiler {
public:
    YxCycleProfiler() { Reset(); }

    // Inline, as the reading of the elapsed cycles: a watch may be restarted
    // around every entity of a frame.
    void Reset() { m_Start = __builtin_ia32_rdtsc(); }
    float Current();
    uint64_t ElapsedCycles() const { return __builtin_ia32_rdtsc() - m_Start; }
    // A count of cycles in milliseconds.
    static float ToMilliseconds(uint64_t iCycles);

private:
    uint64_t m_Start = 0;
    uint64_t m_Elapsed = 0;
};
