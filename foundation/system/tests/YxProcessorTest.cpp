/*
 * Checks processor detection in two ways. Rounding, formatting, type names and CPUID decoding get
 * fixed inputs: FakeCpuid answers from the FakeCpu that g_Cpu points at, so a test sets g_Cpu and
 * then hands FakeCpuid to YxIdentifyProcessor. The guard and detection tests use the real machine.
 * Detection results last for the whole process, so the test that changes the feature bits puts
 * them back at its end.
 */
#include "foundation/system/YxProcessor.h"
#include "foundation/system/YxProcessorDetail.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>

namespace {

struct SpeedCase {
    DWORD measured;
    DWORD rounded;
};

// Rounding does not go to the nearest neighbour: 1008 falls to 1000, but 1009 already rises to
// 1100. The cases above 1515 come back unchanged, so 1516 stays 1516.
TEST(YxProcessor, RoundsSpeedToNominalFrequency) {
    const SpeedCase cases[] = {{0, 0},       {63, 63},     {64, 66},     {68, 66},     {69, 75},
                               {731, 733},   {733, 733},   {736, 733},   {737, 750},   {1008, 1000},
                               {1009, 1100}, {1450, 1500}, {1515, 1500}, {1516, 1516}, {1990, 1990}};
    for (const SpeedCase &c : cases)
        EXPECT_EQ(YxRoundProcessorSpeed(c.measured), c.rounded) << "measured " << c.measured;
}

struct DescriptionCase {
    DWORD rounded;
    DWORD measured;
    const char *expected;
};

// The estimate is added only when the two speeds differ. Speeds from 1000 up are divided by 1000
// and lose trailing zeros: 1450 gives "1.45 Ghz" and 1000 gives "1 Ghz".
TEST(YxProcessor, FormatsDescription) {
    const DescriptionCase cases[] = {
        {733, 733, "Pentium III 733 Mhz"},
        {733, 731, "Pentium III 733 Mhz (Estimated:731 Mhz)"},
        {1990, 1990, "Pentium III 1.99 Ghz"},
        {1500, 1450, "Pentium III 1.5 Ghz (Estimated:1.45 Ghz)"},
        {1000, 1008, "Pentium III 1 Ghz (Estimated:1.008 Ghz)"},
        {0, 0, "Pentium III 0 Mhz"},
    };
    for (const DescriptionCase &c : cases) {
        char text[64];
        YxFormatProcessorDescription(text, "Pentium III", c.rounded, c.measured);
        EXPECT_STREQ(text, c.expected);
    }
}

TEST(YxProcessor, LongDescriptionIsCutAt63Characters) {
    // One byte more than the 64 the formatter may fill, so the 'x' in text[64] reveals a write
    // past the terminator at text[63]. The uncut text would have 77 characters, 48 of them the
    // name.
    char text[65];
    memset(text, 'x', sizeof(text));
    const std::string name(48, 'A');
    YxFormatProcessorDescription(text, name.c_str(), 1500, 1450);
    EXPECT_EQ(strlen(text), 63u);
    EXPECT_EQ(text[64], 'x');
}

// A processor as CPUID shows it.
struct FakeCpu {
    const char *vendor;
    DWORD signature; // function 1 EAX
    DWORD features;  // function 1 EDX
    DWORD highestExtended;
    DWORD extendedFeatures; // function 0x80000001 EDX
    const char *brand;
};

// Must be set before YxIdentifyProcessor runs, as FakeCpuid uses it without a null check. It does
// not own the FakeCpu.
const FakeCpu *g_Cpu = nullptr;

void FakeCpuid(DWORD function, DWORD regs[4]) {
    memset(regs, 0, 4 * sizeof(DWORD));
    if (function == 0) {
        // CPUID spreads the vendor text over EBX, EDX and ECX in that order, which are regs[1],
        // regs[3] and regs[2]: "Genu", "ineI", "ntel".
        memcpy(&regs[1], g_Cpu->vendor, 4);
        memcpy(&regs[3], g_Cpu->vendor + 4, 4);
        memcpy(&regs[2], g_Cpu->vendor + 8, 4);
    } else if (function == 1) {
        regs[0] = g_Cpu->signature;
        regs[3] = g_Cpu->features;
    } else if (function == 0x80000000u) {
        regs[0] = g_Cpu->highestExtended;
    } else if (function == 0x80000001u) {
        regs[3] = g_Cpu->extendedFeatures;
    } else if (function >= 0x80000002u && function <= 0x80000004u) {
        char block[16] = {};
        const size_t offset = 16 * (function - 0x80000002u);
        const size_t length = strlen(g_Cpu->brand);
        // This check also keeps the unsigned length - offset from wrapping. The 24 characters of
        // "AMD Athlon(tm) Processor" fill the first block, put 8 in the second and leave the third
        // zero.
        if (offset < length)
            memcpy(block, g_Cpu->brand + offset, length - offset < 16 ? length - offset : 16);
        memcpy(regs, block, 16);
    }
}

// Packs the fields as CPUID does, four bits each, so no argument may exceed 15: family 6, model 8,
// stepping 3 give 0x683.
constexpr DWORD Signature(int family, int model, int stepping) {
    return static_cast<DWORD>(family << 8 | model << 4 | stepping);
}

constexpr DWORD kSse = YX_PROCESSOR_FEATURE_SSE;
constexpr DWORD k3DNow = 1u << 31;

struct IdentityCase {
    FakeCpu cpu;
    int type;
    const char *name;
};

TEST(YxProcessor, IdentifiesProcessorFromCpuid) {
    // Fills all three brand blocks without a zero byte, so the identity's name needs room for a
    // terminator after 48 characters.
    const std::string fullBrand(48, 'B');
    // The first two rows differ only in SSE: family 6, model 8 is type 7 with it and unknown
    // without. For AMD, a highest extended function of 0x80000003 gives the fixed name "AMD K6
    // 3DNow", while 0x80000004 is enough for the brand text, whose last block that function
    // returns.
    const IdentityCase cases[] = {
        {{"GenuineIntel", Signature(6, 8, 3), kSse, 0, 0, ""}, 7, "Pentium III"},
        {{"GenuineIntel", Signature(6, 8, 3), 0, 0, 0, ""}, -1, "Unknown Processor"},
        {{"GenuineIntel", Signature(6, 5, 0), 0, 0, 0, ""}, 5, "Pentium II (Xeon or Celeron Model 5)"},
        {{"GenuineIntel", Signature(6, 2, 0), kSse, 0, 0, ""}, -1, "Unknown Processor"},
        {{"GenuineIntel", Signature(15, 2, 9), 0, 0, 0, ""}, 10, "Pentium IV"},
        {{"GenuineIntel", Signature(15, 13, 9), kSse, 0, 0, ""}, 10, "Pentium IV"},
        {{"GenuineIntel", Signature(5, 4, 0), 0, 0, 0, ""}, 1, "Pentium MMX"},
        {{"GenuineIntel", Signature(5, 2, 0), 0, 0, 0, ""}, 0, "Pentium"},
        // Intel processors carry a brand text too, but only AMD's is read.
        {{"GenuineIntel", Signature(6, 8, 0), kSse, 0x80000008u, 0, "Intel Brand"}, 7, "Pentium III"},
        {{"AuthenticAMD", Signature(6, 4, 2), 0, 0x80000008u, k3DNow, "AMD Athlon(tm) Processor"},
         9,
         "AMD Athlon(tm) Processor"},
        {{"AuthenticAMD", Signature(15, 1, 2), kSse, 0x80000018u, 0, "AMD Ryzen"}, 10, "AMD Ryzen"},
        {{"AuthenticAMD", Signature(5, 8, 0), 0, 0x80000003u, k3DNow, "ignored"}, 3, "AMD K6 3DNow"},
        {{"AuthenticAMD", Signature(4, 8, 0), 0, 0x80000001u, k3DNow, ""}, -1, "Unknown Processor"},
        {{"AuthenticAMD", Signature(5, 4, 0), 0, 0, k3DNow, ""}, 1, "Pentium MMX"},
        {{"AuthenticAMD", Signature(6, 1, 0), 0, 0x80000004u, 0, fullBrand.c_str()}, 2, fullBrand.c_str()},
    };
    for (const IdentityCase &c : cases) {
        g_Cpu = &c.cpu;
        YxProcessorIdentity identity;
        YxIdentifyProcessor(FakeCpuid, &identity);
        EXPECT_EQ(identity.type, c.type) << c.cpu.vendor << " " << std::hex << c.cpu.signature;
        EXPECT_STREQ(identity.name, c.name) << c.cpu.vendor << " " << std::hex << c.cpu.signature;
        EXPECT_EQ(identity.rawFeatures, c.cpu.features);
    }
}

TEST(YxProcessor, SplitsSignatureIntoFields) {
    const FakeCpu cpu = {"GenuineIntel", 0x2000u | Signature(6, 11, 4), kSse, 0, 0, ""};
    g_Cpu = &cpu;
    YxProcessorIdentity identity;
    YxIdentifyProcessor(FakeCpuid, &identity);
    EXPECT_EQ(identity.family, 6);
    EXPECT_EQ(identity.model, 11);
    EXPECT_EQ(identity.stepping, 4);
    EXPECT_EQ(identity.processorType, 2);
}

TEST(YxProcessor, NamesEveryTypeCode) {
    EXPECT_STREQ(YxProcessorTypeName(-1), "Unknown Processor");
    EXPECT_STREQ(YxProcessorTypeName(4), "Pentium II (Model 3)");
    EXPECT_STREQ(YxProcessorTypeName(8), "");
    EXPECT_STREQ(YxProcessorTypeName(9), "AMD Athlon");
    EXPECT_STREQ(YxProcessorTypeName(11), "");
}

void SetFlag(void *flag) {
    *static_cast<bool *>(flag) = true;
}
void IllegalInstruction(void *) {
    __asm__ volatile("ud2");
}

TEST(YxProcessor, GuardCatchesFaultAndRestoresHandlers) {
    struct sigaction before;
    sigaction(SIGILL, nullptr, &before);

    EXPECT_FALSE(YxRunGuarded(IllegalInstruction, nullptr));
    bool ran = false;
    EXPECT_TRUE(YxRunGuarded(SetFlag, &ran));
    EXPECT_TRUE(ran);
    // A second fault shows that the guard can be used again. If SIGILL had stayed blocked after
    // the first one, the process would be killed here.
    EXPECT_FALSE(YxRunGuarded(IllegalInstruction, nullptr));

    struct sigaction after;
    sigaction(SIGILL, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST(YxProcessor, DetectionMeasuresTheRunningProcessor) {
    EXPECT_EQ(YxDetectProcessor(), 0);
    // Every x86 processor this engine can run on has both.
    EXPECT_TRUE(YxGetProcessorFeatures() & YX_PROCESSOR_FEATURE_MMX);
    EXPECT_TRUE(YxGetProcessorFeatures() & YX_PROCESSOR_FEATURE_SSE);
    EXPECT_GT(YxGetProcessorFrequency(), 0u);
    EXPECT_NE(std::string(YxGetProcessorDescription()).find("hz"), std::string::npos);
    // One cycle lasts the inverse of the frequency, within the rounding to a nominal value.
    const double cycleMs = 1e-3 / YxGetProcessorFrequency();
    // 1 MHz is 1000 cycles per millisecond, so 2000 MHz gives 5e-7 ms. The margin covers the
    // rounding: 1009 reported as 1100 is about 9% off.
    EXPECT_NEAR(YxGetMillisecondsPerCycle(), cycleMs, cycleMs * 0.1);
    EXPECT_FLOAT_EQ(YxGetMillisecondsPerTick(), 1e-6f);
}

TEST(YxProcessor, SecondDetectionKeepsFirstResults) {
    YxDetectProcessor();
    const std::string description = YxGetProcessorDescription();
    const DWORD features = YxGetProcessorFeatures();

    EXPECT_EQ(YxModifyProcessorFeatures(0x1, YX_PROCESSOR_FEATURE_SSE), (features | 0x1) & ~kSse);
    EXPECT_EQ(YxDetectProcessor(), 0);
    EXPECT_EQ(YxGetProcessorFeatures(), (features | 0x1) & ~kSse);
    EXPECT_EQ(YxGetProcessorDescription(), description);

    // Restores the features for later tests. The first mask brings SSE back; the second clears bit
    // 0 only if it was clear at the start.
    EXPECT_EQ(YxModifyProcessorFeatures(features, 0x1 & ~features), features);
}

} // namespace
