/*
 * Pins down the colour type's memory layout and the exact bytes it packs to and unpacks from,
 * including which channels truncate, clamp or round.
 */
#include "foundation/math/YxColor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

TEST(YxColor, LayoutIsFourFloats) {
    EXPECT_EQ(sizeof(YxColor), 16u);
    EXPECT_EQ(offsetof(YxColor, g), 4u);
    EXPECT_EQ(offsetof(YxColor, b), 8u);
    EXPECT_EQ(offsetof(YxColor, a), 12u);
}

TEST(YxColor, UnpacksArgbBytes) {
    const YxColor c(DWORD(0x80FF3300));
    EXPECT_FLOAT_EQ(c.a, 128.0f / 255.0f);
    EXPECT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 51.0f / 255.0f);
    EXPECT_EQ(c.b, 0.0f);
    // Packing truncates, so the round trip holds only if 51/255 scaled back by 255 does not fall
    // below 51.
    EXPECT_EQ(c.GetRGBA(), 0x80FF3300u);
}

struct PackCase {
    YxColor c;
    DWORD argb, abgr;
};

TEST(YxColor, PackingTruncatesThenClamps) {
    // In the last row 254.745 gives FE, 1.02 gives 01 and 127.5 gives 7F; ABGR swaps the red and
    // blue bytes.
    const PackCase cases[] = {
        {{1.0f, 0.5f, 0.0f, 1.0f}, 0xFFFF7F00, 0xFF007FFF},  // 127.5 truncates
        {{-0.5f, 2.0f, 0.0f, 1.0f}, 0xFF00FF00, 0xFF00FF00}, // clamps both ways
        {{1.0f, 0.0f, 0.0f, 1.0f}, 0xFFFF0000, 0xFF0000FF},
        {{0.999f, 0.004f, 0.5f, 0.0f}, 0x00FE017F, 0x007F01FE},
    };
    for (const PackCase &p : cases) {
        EXPECT_EQ(p.c.GetRGBA(), p.argb) << std::hex << p.argb;
        EXPECT_EQ(p.c.GetABGR(), p.abgr) << std::hex << p.abgr;
    }
}

TEST(YxColor, FromFloatsFloorsRedAndGreenAndRoundsBlueAndAlpha) {
    struct Case {
        float r, g, b, a;
        DWORD expected;
    };
    // Halves go to the even integer where rounding applies: 127.5 becomes 128 (0x80) in blue and
    // alpha, while red and green floor it to 0x7F.
    const Case cases[] = {
        {0.5f, 0.5f, 0.5f, 0.5f, 0x807F7F80},
        {1.0f, 1.0f, 1.0f, 1.0f, 0xFFFFFFFF},
        {0.0f, 0.0f, 0.0f, 0.0f, 0x00000000},
        {0.0f, 0.0f, 1.5f, 0.0f, 0x0000007E},     // not clamped: round(382.5) = 382, low byte
        {0.0f, 0.0f, -1.0f / 255.0f, 0.0f, 0xFF}, // two's-complement low bits
        {0.999f, 0.999f, 0.999f, 0.999f, 0xFFFEFEFF},
    };
    for (const Case &c : cases)
        EXPECT_EQ(YxColorFromFloats(c.r, c.g, c.b, c.a), c.expected) << std::hex << c.expected;
}
