/*
 * Checks the sine table, the conversion from radians to table steps, and the lookups and direction
 * vectors built on them. A turn has 16384 steps, and the cosine is the sine entry 4096 steps
 * further on. The table is shared global state that has to be filled by YxInitSinTable before a
 * lookup, which the fixture does once for the suite.
 */
#include "foundation/math/YxTrigTables.h"
#include "foundation/math/YxVector.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>

namespace {

class YxTrigTablesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { YxInitSinTable(); }
};

const double kTwoPi = 6.283185307179586;

} // namespace

TEST_F(YxTrigTablesTest, TableHoldsSinesOfTheSteps) {
    EXPECT_EQ(YxSinTable[0], 0.0f);
    EXPECT_EQ(YxSinTable[4096], 1.0f);
    EXPECT_NEAR(YxSinTable[8192], 0.0f, 1e-7);
    EXPECT_EQ(YxSinTable[12288], -1.0f);
    for (int i = 0; i < YX_SINTABLE_STEPS; i += 7)
        EXPECT_NEAR(YxSinTable[i], std::sin(i * kTwoPi / YX_SINTABLE_STEPS), 2e-7) << i;
    // The table runs a quarter turn past its end. An index masked to 16383 plus 4096 gives 20479,
    // still a valid entry, so the cosine needs no second wrap.
    for (int k = 0; k < YX_SINTABLE_QUARTER; ++k)
        ASSERT_EQ(YxSinTable[YX_SINTABLE_STEPS + k], YxSinTable[k]) << k;
    // The step is the float nearest pi / 8192, a little above it: half a
    // turn lands just past pi.
    EXPECT_NEAR(YxSinTable[8192], -8.742278e-8f, 1e-13);
}

TEST_F(YxTrigTablesTest, AngleIndexTruncatesTowardZero) {
    struct Case {
        float angle;
        int index;
    };
    // One radian is about 2607.59 steps, so -1 gives -2607 where rounding down would give -2608.
    // The result is not wrapped: 100 radians gives 260759, and the lookups do the masking.
    const Case cases[] = {
        {0.0f, 0},     {1.57079637f, 4095}, // pi / 2 as a float: 4095.99995, truncated
        {-0.0001f, 0}, {-1.0f, -2607},      {3.14159274f, 8191}, {100.0f, 260759},
    };
    for (const Case &c : cases)
        EXPECT_EQ(YxTableAngleIndex(c.angle), c.index) << c.angle;
    // Beyond the range of an int the conversion answers as the processor
    // does, which masks to step 0.
    EXPECT_EQ(YxTableAngleIndex(1e10f), INT_MIN);
    EXPECT_EQ(YxTableSin(YxTableAngleIndex(1e10f)), 0.0f);
}

TEST_F(YxTrigTablesTest, LookupsWrapEveryTurn) {
    EXPECT_EQ(YxTableSin(4096), 1.0f);
    EXPECT_EQ(YxTableCos(4096), YxSinTable[8192]);
    EXPECT_NEAR(YxTableCos(4096), -8.7e-8f, 1e-9);
    EXPECT_EQ(YxTableSin(-1), YxSinTable[16383]);
    EXPECT_EQ(YxTableCos(16383), YxSinTable[4095]);
    EXPECT_EQ(YxTableCos(16383), YxSinTable[20479]);
    EXPECT_EQ(YxTableCos(0), 1.0f);
    EXPECT_EQ(YxTableSin(16384 * 3 + 100), YxSinTable[100]);
    EXPECT_EQ(YxTableCos(-4096), YxSinTable[0]);
    // The index must be masked before the quarter turn is added, since INT_MAX + 4096 would
    // overflow. The low 14 bits are 16383, which leads to entry 4095.
    EXPECT_EQ(YxTableCos(INT_MAX), YxSinTable[(16383 + 4096) & 16383]);
    std::mt19937 rng(164);
    std::uniform_real_distribution<float> angle(-20.0f, 20.0f);
    for (int i = 0; i < 500; ++i) {
        const float a = angle(rng);
        const int index = YxTableAngleIndex(a);
        // The index is short of the angle by less than one step.
        const double step = kTwoPi / YX_SINTABLE_STEPS;
        EXPECT_NEAR(YxTableSin(index), std::sin(index * step), 2e-7);
        // The cosine is compared with the original angle, so truncation may cost up to one step,
        // about 0.00038; the extra hundredth leaves room for rounding in the table.
        EXPECT_NEAR(YxTableCos(index), std::cos(a), 1.01 * step) << a;
    }
}

TEST_F(YxTrigTablesTest, DirectionFromTableAngles) {
    YxVector v(9, 9, 9);
    v.FromTableAngles(0, 0);
    EXPECT_EQ(v, YxVector(0, 0, 1));
    // The first index tilts and the second turns about Y: a quarter turn of the first gives -Y, of
    // the second +X. The zeros are checked with a tolerance because the cosine entry for a quarter
    // turn is about -8.7e-8.
    v.FromTableAngles(4096, 0);
    EXPECT_NEAR(v.x, 0.0f, 1e-7);
    EXPECT_EQ(v.y, -1.0f);
    EXPECT_NEAR(v.z, 0.0f, 1e-7);
    v.FromTableAngles(0, 4096);
    EXPECT_NEAR(v.x, 1.0f, 1e-7);
    EXPECT_NEAR(v.z, 0.0f, 1e-7);
    // Only the low 14 bits of each index count.
    YxVector w;
    w.FromTableAngles(1000 + 16384, 3000 + 3 * 16384);
    v.FromTableAngles(1000, 3000);
    EXPECT_EQ(w, v);
    const double step = kTwoPi / YX_SINTABLE_STEPS;
    EXPECT_NEAR(v.x, std::sin(3000 * step) * std::cos(1000 * step), 3e-7);
    EXPECT_NEAR(v.y, -std::sin(1000 * step), 3e-7);
    EXPECT_NEAR(v.z, std::cos(3000 * step) * std::cos(1000 * step), 3e-7);
    EXPECT_NEAR(v.Magnitude(), 1.0f, 1e-6);
}
