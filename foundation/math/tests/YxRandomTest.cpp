#include "foundation/math/YxRandom.h"

#include <gtest/gtest.h>

// Seed 1 gives the sequence every Windows program's rand() starts with; seed
// 42 from state' = state * 214013 + 2531011, value = (state' >> 16) & 0x7FFF.
TEST(YxRandom, SeedsGiveTheKnownSequences) {
    struct Case {
        DWORD seed;
        int values[4];
    } cases[] = {
        {1, {41, 18467, 6334, 26500}},
        {42, {175, 400, 17869, 30056}},
    };
    for (const Case &c : cases) {
        YxSrand(c.seed);
        for (int expected : c.values)
            EXPECT_EQ(YxRand(), expected) << "seed " << c.seed;
    }
}

TEST(YxRandom, ValuesStayWithinTheRange) {
    YxSrand(0xDEADBEEF);
    for (int i = 0; i < 100000; ++i) {
        int v = YxRand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, YX_RAND_MAX);
    }
}
