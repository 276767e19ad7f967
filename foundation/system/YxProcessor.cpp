/*
 * Times a loop against the clock and the cycle counter, identifies the processor through CPUID,
 * and keeps the results in file-level state that the getters return. YxDetectProcessor drives this
 * once: speed first, then identity, then the description built from both. The hardware steps run
 * under YxRunGuarded, so a processor fault leads to default values instead of ending the process.
 * Before detection the getters give an empty description, the unknown type and a speed of zero.
 * The performance counter needs no detection, and the speed measurement itself reads it.
 */
#include "foundation/system/YxProcessor.h"

#include "foundation/system/YxProcessorDetail.h"
#include "platform/system/system.h"

#include <atomic>
#include <chrono>
#include <cpuid.h>
#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>
#include <x86intrin.h>

namespace {

// The monotonic clock counts nanoseconds.
constexpr double kCounterFrequency = 1e9;
constexpr DWORD kAmd3DNowBit = 1u << 31;

// Written once by the detection on the main thread, then only read.
BOOL s_Detected = FALSE;
char s_Description[64] = {};
YxProcessorIdentity s_Identity;
DWORD s_MeasuredSpeed = 0;
DWORD s_RoundedSpeed = 0;
float s_MillisecondsPerTick = static_cast<float>(1000.0 / kCounterFrequency);
float s_MillisecondsPerCycle = 0.0f;

// Indexed by type code, so the order must follow YX_PROCESSOR_TYPE. The empty entry fills code 8,
// which the enum lacks, and keeps the Athlon at 9.
const char *const kTypeNames[] = {
    "Pentium",
    "Pentium MMX",
    "Pentium Pro",
    "AMD K6 3DNow",
    "Pentium II (Model 3)",
    "Pentium II (Xeon or Celeron Model 5)",
    "Pentium II (Celeron Model 6)",
    "Pentium III",
    "",
    "AMD Athlon",
    "Pentium IV",
};

// Upper bound (inclusive) of a measured speed and the nominal speed it stands for.
struct SpeedStep {
    DWORD bound;
    DWORD nominal;
};

// Bounds must stay in ascending order, because the lookup takes the first one that is not below
// the measurement.
const SpeedStep kSpeedSteps[] = {
    {68, 66},     {77, 75},     {92, 90},     {102, 100},   {123, 120},   {136, 133},   {153, 150},
    {169, 166},   {183, 180},   {203, 200},   {227, 225},   {236, 233},   {255, 250},   {270, 266},
    {280, 275},   {286, 285},   {303, 300},   {328, 325},   {336, 333},   {351, 350},   {367, 366},
    {376, 375},   {405, 400},   {430, 425},   {455, 450},   {480, 475},   {505, 500},   {555, 550},
    {605, 600},   {655, 650},   {705, 700},   {736, 733},   {755, 750},   {770, 766},   {805, 800},
    {836, 833},   {855, 850},   {870, 866},   {905, 900},   {936, 933},   {955, 950},   {970, 966},
    {1008, 1000}, {1115, 1100}, {1215, 1200}, {1315, 1300}, {1415, 1400}, {1515, 1500},
};

// The innermost active guard of this thread, or null outside any guard.
thread_local sigjmp_buf *t_GuardJump = nullptr;

// Jumps out instead of returning, since a return would run the faulting instruction again.
void OnGuardedFault(int) {
    siglongjmp(*t_GuardJump, 1);
}

void HardwareCpuid(DWORD function, DWORD regs[4]) {
    __cpuid(function, regs[0], regs[1], regs[2], regs[3]);
}

void IdentifyWithHardware(void *identity) {
    YxIdentifyProcessor(HardwareCpuid, static_cast<YxProcessorIdentity *>(identity));
}

// Tries an SSE instruction for real, as the CPUID bit alone does not show that it can be executed.
// The volatile keeps the compiler from dropping it, although its result is unused.
void RunOneSseInstruction(void *) {
    float value = 1.0f;
    __asm__ volatile("sqrtss %0, %0" : "+x"(value));
}

void SetNameFromType(YxProcessorIdentity *identity) {
    snprintf(identity->name, sizeof(identity->name), "%s", YxProcessorTypeName(identity->type));
}

struct SpeedMeasurement {
    DWORD measured = 0;
    float millisecondsPerCycle = 0.0f;
};

void MeasureSpeed(void *result) {
    auto *measurement = static_cast<SpeedMeasurement *>(result);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    s_MillisecondsPerTick = static_cast<float>(1000.0 / kCounterFrequency);
    (void)__rdtsc();
    // Both ends read the clock first and the cycle counter second, so the two intervals cover
    // nearly the same stretch of time.
    const int64_t c0 = YxReadPerformanceCounter();
    const uint64_t t1 = __rdtsc();
    // Being volatile, the sum forces the loop to run; otherwise the compiler could remove it and
    // leave nothing to time.
    volatile DWORD sum = 0;
    for (DWORD i = 0; i < 500000; ++i)
        sum = sum + i;
    const int64_t c1 = YxReadPerformanceCounter();
    const uint64_t t2 = __rdtsc();
    // Unsigned 32-bit differences stay right across one wrap: from 0xFFFFFFF0 to 0x10 is 32. The
    // interval must stay below 2^32 counts, about 4.29 seconds of clock ticks.
    const DWORD ticks = static_cast<DWORD>(c1) - static_cast<DWORD>(c0);
    const DWORD cycles = static_cast<DWORD>(t2) - static_cast<DWORD>(t1);
    // A counter that did not move gives no speed rather than a division by zero.
    if (ticks == 0 || cycles == 0)
        return;
    const double seconds = ticks / kCounterFrequency;
    // With 1,000,000 ticks (0.001 s) and 3,000,000 cycles, the factor is 1 ms / 3,000,000 and the
    // speed 3000 MHz.
    measurement->millisecondsPerCycle = static_cast<float>(1000.0 * seconds / cycles);
    measurement->measured = static_cast<DWORD>(cycles / seconds / 1000000.0);
}

void DetectSpeed() {
    SpeedMeasurement measurement;
    const int previousPriority = sys::RaiseCurrentThreadToTimeCritical();
    // A fault could leave the result half written, so it is reset to zeros. Control comes back
    // here either way, and the priority is restored.
    if (!YxRunGuarded(MeasureSpeed, &measurement))
        measurement = SpeedMeasurement();
    sys::RestoreCurrentThreadPriority(previousPriority);
    s_MeasuredSpeed = measurement.measured;
    s_MillisecondsPerCycle = measurement.millisecondsPerCycle;
    s_RoundedSpeed = YxRoundProcessorSpeed(s_MeasuredSpeed);
}

void DetectIdentity() {
    if (!YxRunGuarded(IdentifyWithHardware, &s_Identity)) {
        s_Identity = YxProcessorIdentity();
        SetNameFromType(&s_Identity);
    }
    g_YxProcessorFeatures = s_Identity.rawFeatures;
    // When the trial faults, the bit is cleared in both feature words. The type keeps its value,
    // as it was derived before the trial.
    if ((g_YxProcessorFeatures & YX_PROCESSOR_FEATURE_SSE) && !YxRunGuarded(RunOneSseInstruction, nullptr)) {
        g_YxProcessorFeatures &= ~YX_PROCESSOR_FEATURE_SSE;
        s_Identity.rawFeatures &= ~YX_PROCESSOR_FEATURE_SSE;
    }
}

} // namespace

DWORD g_YxProcessorFeatures = 0;

// Installs fault handlers, runs fn, then puts the previous handlers back. Calls may nest, since
// the outer jump target is saved and restored. A fault leaves fn by a jump that runs no
// destructors, so fn must not hold objects that need cleaning up.
BOOL YxRunGuarded(void (*fn)(void *), void *arg) {
    const int signals[] = {SIGILL, SIGSEGV, SIGBUS, SIGFPE};
    struct sigaction previous[4];
    struct sigaction action = {};
    action.sa_handler = OnGuardedFault;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 4; ++i)
        sigaction(signals[i], &action, &previous[i]);

    sigjmp_buf jump;
    sigjmp_buf *outer = t_GuardJump;
    t_GuardJump = &jump;
    // Only a volatile local has a defined value after siglongjmp if it was changed since
    // sigsetjmp.
    volatile BOOL completed = FALSE;
    // The 1 saves the signal mask. The caught signal is blocked while its handler runs, and the
    // jump must unblock it.
    if (sigsetjmp(jump, 1) == 0) {
        fn(arg);
        completed = TRUE;
    }
    t_GuardJump = outer;
    for (int i = 0; i < 4; ++i)
        sigaction(signals[i], &previous[i], nullptr);
    return completed;
}

const char *YxProcessorTypeName(int type) {
    if (type == YX_PROCESSOR_UNKNOWN)
        return "Unknown Processor";
    if (type < 0 || type >= static_cast<int>(sizeof(kTypeNames) / sizeof(kTypeNames[0])))
        return "";
    return kTypeNames[type];
}

// The 3DNow flag decides before the model is looked at: family 6 is an Athlon with it, while
// without it model 8 is a Pentium III only if the SSE bit is set.
int YxClassifyProcessor(BOOL threeDNow, int family, int model, DWORD rawFeatures) {
    if (threeDNow) {
        if (family == 5)
            return YX_PROCESSOR_AMD_K6_3DNOW;
        return family >= 6 ? YX_PROCESSOR_AMD_ATHLON : YX_PROCESSOR_UNKNOWN;
    }
    switch (family) {
    case 5:
        return model == 4 ? YX_PROCESSOR_PENTIUM_MMX : YX_PROCESSOR_PENTIUM;
    case 6:
        switch (model) {
        case 1:
            return YX_PROCESSOR_PENTIUM_PRO;
        case 3:
            return YX_PROCESSOR_PENTIUM_II_MODEL3;
        case 5:
            return YX_PROCESSOR_PENTIUM_II_MODEL5;
        case 6:
            return YX_PROCESSOR_PENTIUM_II_CELERON6;
        default:
            if (model >= 7 && (rawFeatures & YX_PROCESSOR_FEATURE_SSE))
                return YX_PROCESSOR_PENTIUM_III;
            return YX_PROCESSOR_UNKNOWN;
        }
    case 15:
        return YX_PROCESSOR_PENTIUM_IV;
    default:
        return YX_PROCESSOR_UNKNOWN;
    }
}

void YxIdentifyProcessor(YxCpuidFunction cpuid, YxProcessorIdentity *identity) {
    *identity = YxProcessorIdentity();
    DWORD regs[4];
    // Function 0 returns the twelve vendor letters in EBX, EDX, ECX order, hence the copies from
    // regs 1, 3 and 2. The thirteenth byte stays zero as terminator.
    cpuid(0, regs);
    char vendor[13] = {};
    memcpy(vendor, &regs[1], 4);
    memcpy(vendor + 4, &regs[3], 4);
    memcpy(vendor + 8, &regs[2], 4);

    BOOL threeDNow = FALSE;
    if (strcmp(vendor, "AuthenticAMD") == 0) {
        cpuid(0x80000000u, regs);
        const DWORD highest = regs[0];
        if (highest != 0) {
            cpuid(0x80000001u, regs);
            threeDNow = (regs[3] & kAmd3DNowBit) != 0;
        }
        // The brand text needs functions up to 0x80000004. Its three blocks of 16 bytes fill 48 of
        // the name's 49 bytes, and the last stays zero.
        if ((highest & 0xF) >= 4) {
            for (DWORD i = 0; i < 3; ++i) {
                cpuid(0x80000002u + i, regs);
                memcpy(identity->name + 16 * i, regs, 16);
            }
        }
    }

    // EAX packs the identity in bit fields: 0x673 splits into stepping 3, model 7, family 6 and
    // processor type 0.
    cpuid(1, regs);
    identity->rawFeatures = regs[3];
    identity->stepping = regs[0] & 0xF;
    identity->model = (regs[0] >> 4) & 0xF;
    identity->family = (regs[0] >> 8) & 0xF;
    identity->processorType = (regs[0] >> 12) & 0x3;
    identity->type = YxClassifyProcessor(threeDNow, identity->family, identity->model, identity->rawFeatures);
    // Covers processors for which no brand text was read.
    if (identity->name[0] == '\0')
        SetNameFromType(identity);
}

// Speeds below 64 or above the last bound, 1515, come back unchanged. 734 passes 705, stops at 736
// and gives 733.
DWORD YxRoundProcessorSpeed(DWORD measured) {
    if (measured < 64)
        return measured;
    for (const SpeedStep &step : kSpeedSteps) {
        if (measured <= step.bound)
            return step.nominal;
    }
    return measured;
}

void YxFormatProcessorDescription(char out[64], const char *name, DWORD rounded, DWORD measured) {
    if (rounded == measured) {
        if (measured >= 1000)
            snprintf(out, 64, "%s %g Ghz", name, measured / 1000.0);
        else
            snprintf(out, 64, "%s %d Mhz", name, static_cast<int>(measured));
    } else if (rounded >= 1000) {
        // The rounded speed picks the unit for both numbers, so 1000 with a measured 990 prints "1
        // Ghz (Estimated:0.99 Ghz)".
        snprintf(out, 64, "%s %g Ghz (Estimated:%g Ghz)", name, rounded / 1000.0, measured / 1000.0);
    } else {
        snprintf(out, 64, "%s %d Mhz (Estimated:%d Mhz)", name, static_cast<int>(rounded),
                 static_cast<int>(measured));
    }
}

int YxDetectProcessor() {
    if (s_Detected)
        return 0;
    memset(s_Description, 0, sizeof(s_Description));
    DetectSpeed();
    DetectIdentity();
    YxFormatProcessorDescription(s_Description, s_Identity.name, s_RoundedSpeed, s_MeasuredSpeed);
    s_Detected = TRUE;
    return 0;
}

const char *YxGetProcessorDescription() {
    return s_Description;
}

// A bit present in both words ends up cleared. The first detection overwrites the feature word, so
// changes made before it are lost.
DWORD YxModifyProcessorFeatures(DWORD add, DWORD remove) {
    g_YxProcessorFeatures = (g_YxProcessorFeatures | add) & ~remove;
    return g_YxProcessorFeatures;
}

int YxGetProcessorType() {
    return s_Identity.type;
}

DWORD YxGetProcessorFrequency() {
    return s_RoundedSpeed;
}

void YxReadTimeStampCounter(uint64_t *value) {
    *value = __rdtsc();
}

namespace {

std::atomic<YxPerformanceCounterSource> s_CounterSource{nullptr};

} // namespace

void YxSetPerformanceCounterSource(YxPerformanceCounterSource iSource) {
    s_CounterSource.store(iSource, std::memory_order_relaxed);
}

int64_t YxReadPerformanceCounter() {
    if (YxPerformanceCounterSource source = s_CounterSource.load(std::memory_order_relaxed))
        return source();
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Widened before multiplying so the product is computed in 64 bits: 2 s and 5 ns give
    // 2000000005.
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

float YxGetMillisecondsPerTick() {
    return s_MillisecondsPerTick;
}

float YxGetMillisecondsPerCycle() {
    return s_MillisecondsPerCycle;
}
