// The library's noise against an independent rendering of the classic
// gradient noise (noise_reference.py prints the table) whose tables come
// from the same generator sequence. The tables are built once per process
// at the first evaluation, so the comparison runs in a fresh process that
// seeds the generator first.

#include "blocks/logics/LogicsNoise.h"
#include "foundation/math/YxRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr DWORD kSeed = 20260;

struct NoiseCase {
    float x, alpha, beta;
    int octaves;
    float expected;
};

const NoiseCase kCases[] = {
    {0.000000000e+00f, 2.000000000e+00f, 2.000000000e+00f, 4, 0.000000000e+00f},
    {2.500000000e-01f, 2.000000000e+00f, 2.000000000e+00f, 4, 2.508239746e-01f},
    {5.000000000e-01f, 2.000000000e+00f, 2.000000000e+00f, 4, 1.689453125e-01f},
    {3.333333433e-01f, 2.000000000e+00f, 2.000000000e+00f, 4, 2.527214272e-01f},
    {7.500000000e-01f, 2.000000000e+00f, 2.000000000e+00f, 1, 5.538940430e-02f},
    {1.500000000e+00f, 1.500000000e+00f, 3.000000000e+00f, 3, 2.323133681e-01f},
    {7.125000000e+00f, 2.000000000e+00f, 2.000000000e+00f, 6, -6.091880798e-02f},
    {-2.599999905e+00f, 2.000000000e+00f, 2.000000000e+00f, 4, 3.848482817e-01f},
    {1.003000031e+02f, 3.000000000e+00f, 1.700000000e+00f, 2, -6.281291751e-02f},
    {8.999999762e-01f, 2.000000000e+00f, 2.000000000e+00f, 0, 0.000000000e+00f},
};

// Seeds, evaluates every case, and exits 0 only when all match.
void CompareInAFreshProcess() {
    YxSrand(kSeed);
    int mismatches = 0;
    for (const NoiseCase &c : kCases) {
        const float value = Logics::FractalNoise1D(c.x, c.alpha, c.beta, c.octaves);
        if (!(std::fabs(value - c.expected) <= 2e-6f)) {
            std::fprintf(stderr, "noise(%g, %g, %g, %d) = %.9g, expected %.9g\n", c.x, c.alpha, c.beta,
                         c.octaves, value, c.expected);
            ++mismatches;
        }
    }
    std::exit(mismatches ? 1 : 0);
}

TEST(LogicsNoise, MatchesTheReferenceNoiseFromTheSameSeed) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CompareInAFreshProcess(), testing::ExitedWithCode(0), "");
}

TEST(LogicsNoise, StaysWithinTheGradientBoundsAndRepeatsItself) {
    for (float x = -3.0f; x < 3.0f; x += 0.37f) {
        const float once = Logics::FractalNoise1D(x, 2.0f, 2.0f, 1);
        EXPECT_LE(std::fabs(once), 0.5f) << x << ": one octave of gradients within [-1, 1]";
        EXPECT_EQ(Logics::FractalNoise1D(x, 2.0f, 2.0f, 3), Logics::FractalNoise1D(x, 2.0f, 2.0f, 3));
    }
    EXPECT_EQ(Logics::FractalNoise1D(2.0f, 2.0f, 2.0f, 4), 0.0f) << "zero on the lattice";
}

} // namespace
