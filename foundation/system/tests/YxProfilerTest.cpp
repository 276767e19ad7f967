/*
 * Sleeps for known times and checks that both profilers report at least about that much, that
 * Current keeps its start while Reset and Split move it, and that the cycle profiler gives
 * milliseconds once the processor is detected.
 */
#include "foundation/system/YxProfiler.h"
#include "foundation/system/YxProcessor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

void SleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

TEST(YxTimeProfiler, CurrentGrowsFromTheSameStart) {
    YxTimeProfiler watch;
    const float first = watch.Current();
    EXPECT_GE(first, 0.0f);
    EXPECT_LT(first, 1000.0f);
    SleepMs(5);
    const float second = watch.Current();
    EXPECT_GE(second, first + 4.9f);
    watch.Reset();
    EXPECT_LT(watch.Current(), second);
}

TEST(YxTimeProfiler, SplitStartsANewInterval) {
    // Works without the processor detection: the counter's rate is fixed.
    YxTimeProfiler watch;
    SleepMs(20);
    const float first = watch.Split();
    EXPECT_GE(first, 19.9f);
    const float second = watch.Split();
    EXPECT_GE(second, 0.0f);
    EXPECT_LT(second, first);
}

TEST(YxCycleProfiler, MeasuresMillisecondsAfterDetection) {
    // Cycles turn into milliseconds only through the detected rate, so detection comes first. The
    // lower limit of 15 leaves room for that rate being rounded to a nominal value.
    YxDetectProcessor();
    YxCycleProfiler watch;
    SleepMs(20);
    const float elapsed = watch.Current();
    EXPECT_GT(elapsed, 15.0f);
    EXPECT_LT(elapsed, 2000.0f);
}

TEST(YxCycleProfiler, ElapsedCyclesCountFromReset) {
    YxCycleProfiler watch;
    const uint64_t first = watch.ElapsedCycles();
    SleepMs(1);
    const uint64_t second = watch.ElapsedCycles();
    EXPECT_GT(second, first);
    watch.Reset();
    EXPECT_LT(watch.ElapsedCycles(), second);
}

} // namespace
