// The hexcone conversions against Python's colorsys over grids of colours
// (hue scaled to degrees, colorsys' 0 for a grey being -1 here), and the
// cases that write nothing.

#include "blocks/logics/HsvColor.h"
#include "platform/testing/PythonOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

namespace {

// Holds red, green, blue or hue, saturation, value, depending on the direction of the conversion.
struct Triple {
    float a, b, c;
};

// The oracle's three numbers per line of input, converted by the function named.
std::vector<double> Colorsys(const char *iFunction, const std::vector<Triple> &iInputs) {
    std::ostringstream input;
    // Nine significant digits are enough to carry any float through text unchanged, so the oracle
    // converts the same numbers as the code under test.
    input.precision(9);
    for (const Triple &t : iInputs)
        input << t.a << " " << t.b << " " << t.c << "\n";
    const std::string script = std::string(R"(
import sys, colorsys
mode = ")") + iFunction + R"("
for line in sys.stdin.read().splitlines():
    a, b, c = (float(x) for x in line.split())
    if mode == "rgb_to_hsv":
        h, s, v = colorsys.rgb_to_hsv(a, b, c)
        print("%.9f %.9f %.9f" % (h * 360.0 if s != 0 else -1.0, s, v))
    else:
        print("%.9f %.9f %.9f" % colorsys.hsv_to_rgb(a / 360.0, b, c))
)";
    const PythonOracleResult oracle = RunPythonOracle(script, input.str());
    // A function that returns a value cannot use ASSERT, so a failed oracle is recorded here, and
    // the size check in the caller stops the test before it indexes the numbers.
    EXPECT_TRUE(oracle.ok) << oracle.output;
    return ParseOracleNumbers(oracle.output);
}

TEST(HsvColor, RgbToHsvAgreesWithColorsys) {
    const float levels[] = {0.0f, 0.2f, 0.5f, 0.75f, 1.0f};
    std::vector<Triple> colours;
    for (float r : levels)
        for (float g : levels)
            for (float b : levels)
                colours.push_back({r, g, b});
    // The grid gives 125 colours. These two add values off the grid: one whose green and blue tie
    // for the largest channel, and one with three different channels.
    colours.push_back({0.3f, 0.9f, 0.9f});
    colours.push_back({0.12f, 0.34f, 0.56f});
    const std::vector<double> expected = Colorsys("rgb_to_hsv", colours);
    ASSERT_EQ(expected.size(), colours.size() * 3);
    for (size_t i = 0; i < colours.size(); ++i) {
        const Triple &c = colours[i];
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b << ", " << c.c);
        float h = 0, s = 0, v = 0;
        Logics::RgbToHsv(c.a, c.b, c.c, h, s, v);
        // Hue runs up to 360 while the other two stay within 1, so its tolerance is wider.
        EXPECT_NEAR(h, expected[i * 3], 2e-4);
        EXPECT_NEAR(s, expected[i * 3 + 1], 1e-6);
        EXPECT_NEAR(v, expected[i * 3 + 2], 1e-6);
    }
}

TEST(HsvColor, HsvToRgbAgreesWithColorsys) {
    std::vector<Triple> colours;
    for (float h = 0.0f; h < 360.0f; h += 12.5f)
        for (float s : {0.25f, 0.5f, 1.0f})
            for (float v : {0.0f, 0.3f, 1.0f})
                colours.push_back({h, s, v});
    colours.push_back({359.9f, 0.8f, 0.6f});
    const std::vector<double> expected = Colorsys("hsv_to_rgb", colours);
    ASSERT_EQ(expected.size(), colours.size() * 3);
    for (size_t i = 0; i < colours.size(); ++i) {
        const Triple &c = colours[i];
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b << ", " << c.c);
        // -9 lies far from any colour value, so an output left unwritten fails the comparison.
        float r = -9, g = -9, b = -9;
        Logics::HsvToRgb(c.a, c.b, c.c, r, g, b);
        EXPECT_NEAR(r, expected[i * 3], 1e-5);
        EXPECT_NEAR(g, expected[i * 3 + 1], 1e-5);
        EXPECT_NEAR(b, expected[i * 3 + 2], 1e-5);
    }
}

TEST(HsvColor, GreysHaveNoHueAndComeBackAsTheirValue) {
    for (float level : {0.0f, 0.5f, 1.0f}) {
        // Hue and saturation start away from their expected -1 and 0, so the conversion has to
        // write both.
        float h = 0, s = 1, v = 0;
        Logics::RgbToHsv(level, level, level, h, s, v);
        EXPECT_EQ(h, -1.0f) << level;
        EXPECT_EQ(s, 0.0f) << level;
        EXPECT_EQ(v, level) << level;
    }
    float r = 0, g = 0, b = 0;
    Logics::HsvToRgb(-1.0f, 0.0f, 0.5f, r, g, b);
    EXPECT_EQ(r, 0.5f);
    EXPECT_EQ(g, 0.5f);
    EXPECT_EQ(b, 0.5f);
}

TEST(HsvColor, HueOf360IsRed) {
    // Green and blue start at 9, so their zeros must have been written. Hue 360 has to fall back
    // into the first sextant and give the same red as hue 0.
    float r = 0, g = 9, b = 9;
    Logics::HsvToRgb(360.0f, 1.0f, 1.0f, r, g, b);
    EXPECT_EQ(r, 1.0f);
    EXPECT_EQ(g, 0.0f);
    EXPECT_EQ(b, 0.0f);
}

TEST(HsvColor, HuesNoSextantHoldsWriteNothing) {
    // The -1 that marks a grey is refused here because the saturation is 0.5. 720 shows that 360
    // is accepted as an end of the circle and not through a general wrap.
    const float hues[] = {-30.0f,
                          -1.0f,
                          720.0f,
                          std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(),
                          1e30f};
    for (float h : hues) {
        float r = 7, g = 8, b = 9;
        Logics::HsvToRgb(h, 0.5f, 1.0f, r, g, b);
        EXPECT_EQ(r, 7.0f) << h;
        EXPECT_EQ(g, 8.0f) << h;
        EXPECT_EQ(b, 9.0f) << h;
    }
    float r = 7, g = 8, b = 9;
    Logics::HsvToRgb(120.0f, 0.0f, 1.0f, r, g, b);
    // 24 is 7 + 8 + 9, the starting values. Even a full value of 1 is not turned into white.
    EXPECT_EQ(r + g + b, 24.0f) << "no saturation with a defined hue writes nothing";
}

} // namespace
