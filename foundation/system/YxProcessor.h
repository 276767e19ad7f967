#pragma once
// What the processor is and how fast it runs, measured once at library
// start-up. The feature word chooses the optimised routines; the measured
// factors turn counter readings into milliseconds for the stopwatches.

#include "foundation/YxTypes.h"

// Bits of the feature word (CPUID function 1, EDX).
#define YX_PROCESSOR_FEATURE_MMX (1u << 23)
#define YX_PROCESSOR_FEATURE_SSE (1u << 25)

// Processor type codes.
enum YX_PROCESSOR_TYPE {
    YX_PROCESSOR_UNKNOWN = -1,
    YX_PROCESSOR_PENTIUM = 0,
    YX_PROCESSOR_PENTIUM_MMX = 1,
    YX_PROCESSOR_PENTIUM_PRO = 2,
    YX_PROCESSOR_AMD_K6_3DNOW = 3,
    YX_PROCESSOR_PENTIUM_II_MODEL3 = 4,
    YX_PROCESSOR_PENTIUM_II_MODEL5 = 5,
    YX_PROCESSOR_PENTIUM_II_CELERON6 = 6,
    YX_PROCESSOR_PENTIUM_III = 7,
    YX_PROCESSOR_AMD_ATHLON = 9,
    YX_PROCESSOR_PENTIUM_IV = 10,
};

// Measures and identifies the processor; only the first call does anything.
int YxDetectProcessor();

// The processor's name followed by its speed, for example "Pentium III 733 Mhz".
const char *YxGetProcessorDescription();
// Read inline: math routines test it for every element they compute.
extern DWORD g_YxProcessorFeatures;
inline DWORD YxGetProcessorFeatures() {
    return g_YxProcessorFeatures;
}
// features = (features | add) & ~remove. Routine tables filled earlier keep
// the routines they chose.
DWORD YxModifyProcessorFeatures(DWORD add, DWORD remove);
int YxGetProcessorType();
// Megahertz, rounded to the nominal frequency nearest to the measurement.
DWORD YxGetProcessorFrequency();

void YxReadTimeStampCounter(uint64_t *value);
// The high-resolution counter: a monotonic clock in nanosecond ticks.
int64_t YxReadPerformanceCounter();
// Replaces the system clock under the counter (and so under every time
// stopwatch), for tests that drive time themselves; null restores it.
typedef int64_t (*YxPerformanceCounterSource)();
void YxSetPerformanceCounterSource(YxPerformanceCounterSource iSource);

// Conversion factors of the stopwatches. The tick factor is known before the
// detection runs; the cycle factor is 0 until a measurement succeeded.
float YxGetMillisecondsPerTick();
float YxGetMillisecondsPerCycle();
