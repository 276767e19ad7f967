/*
 * Tests the codecs that turn parameter values into text and back, through their static Parse and
 * Format functions. Most cases sit in one table: a text is parsed, the value is formatted again,
 * and the result is compared with the expected text. Codecs picks the codec by type name, and
 * FormatOf checks the announced length on every pass. The remaining tests cover what a round trip
 * hides: values left alone after a refusal, stored units, extreme numbers, the locale, and the
 * scan and format functions themselves.
 */
#include "engine/behavior/parameters/ZMValueText.h"
#include "engine/behavior/parameters/ZMTextFormat.h"
#include "platform/testing/ScratchFolder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>

namespace {

// Format is called twice: with a null buffer it just returns the size needed, then it fills a
// buffer of that size. For 42 the size is 3, two digits and the terminator. The '#' filling makes
// a terminator that was never written visible, and the strlen comparison catches one written too
// early.
template <class Codec> std::string FormatOf(const typename Codec::Value &iValue) {
    int length = Codec::Format(iValue, nullptr);
    std::string text(length, '#');
    EXPECT_EQ(Codec::Format(iValue, text.data()), length);
    EXPECT_EQ(text.back(), '\0') << "the length counts the terminator";
    text.pop_back();
    EXPECT_EQ(text.size(), strlen(text.c_str())) << "the text is exactly the announced length";
    return text;
}

// The text a parsed text formats back to, or "<refused>".
template <class Codec> std::string Reformat(const char *iText) {
    // Stays a local so that a refused text has nothing to hand on: the caller gets the marker
    // text, and one string comparison covers both success and refusal.
    typename Codec::Value value{};
    if (!Codec::Parse(iText, value))
        return "<refused>";
    return FormatOf<Codec>(value);
}

// The map is built on the first call and shared after that. Lookups use at(), which throws for a
// name that is not listed, so a misspelt type in the table fails the test.
const std::map<std::string, std::function<std::string(const char *)>> &Codecs() {
    static const std::map<std::string, std::function<std::string(const char *)>> codecs = {
        {"Integer", Reformat<ZMIntText>},
        {"Float", Reformat<ZMFloatText>},
        {"Angle", Reformat<ZMAngleText>},
        {"Percentage", Reformat<ZMPercentageText>},
        {"Time", Reformat<ZMTimeText>},
        {"Float Slider", Reformat<ZMSliderText>},
        {"Boolean", Reformat<ZMBoolText>},
        {"Vector", Reformat<ZMVectorText>},
        {"Euler Angles", Reformat<ZMEulerText>},
        {"Vector 4D", Reformat<ZMVector4Text>},
        {"Vector 2D", Reformat<ZMVector2Text>},
        {"Rectangle", Reformat<ZMRectText>},
        {"Box", Reformat<ZMBoxText>},
        {"Matrix", Reformat<ZMMatrixText>},
        {"Color", Reformat<ZMColorText>},
    };
    return codecs;
}

// The type must be a key of Codecs, and formatted is either the text expected back or "<refused>".
struct TextCase {
    const char *type;
    const char *text;
    const char *formatted;
};

// Parse then format: canonical texts come back unchanged, others show the
// defaults of missing fields, malformed ones are refused.
const TextCase kTextCases[] = {
    {"Integer", "42", "42"},
    {"Integer", "  -17", "-17"},
    {"Integer", "+8xyz", "8"},
    {"Integer", "2147483647", "2147483647"},
    {"Integer", "-2147483648", "-2147483648"},
    {"Integer", "2147483648", "<refused>"},
    {"Integer", "99999999999999999999999", "<refused>"},
    {"Integer", "", "<refused>"},
    {"Integer", "abc", "<refused>"},
    {"Integer", "0x10", "0"},
    {"Float", "1.5", "1.5"},
    {"Float", ".25", "0.25"},
    {"Float", "1e3", "1000"},
    {"Float", "-2.5E-1", "-0.25"},
    {"Float", "3.", "3"},
    {"Float", "1e", "1"},
    {"Float", "1e39", "<refused>"},
    {"Float", "inf", "<refused>"},
    {"Float", "nan", "<refused>"},
    {"Float", ".", "<refused>"},
    {"Float", "", "<refused>"},
    {"Float", "0x1p4", "0"},
    {"Angle", "90", "0:90"},
    {"Angle", "1:90", "1:90"},
    {"Angle", "45.5", "0:45.5"},
    {"Angle", "-1:-30", "-1:-30"},
    {"Angle", "2:0", "2:0"},
    {"Angle", "x", "<refused>"},
    {"Angle", "1:1e39", "<refused>"},
    {"Percentage", "50%", "50%"},
    {"Percentage", "12.5", "12.5%"},
    {"Percentage", "%", "<refused>"},
    {"Time", "1m 1s 500ms", "01m 01s 500ms"},
    {"Time", "00m 02s 250ms", "00m 02s 250ms"},
    {"Time", "10m 0s 0ms", "10m 00s 000ms"},
    {"Time", "2", "02m 00s 000ms"},
    {"Time", "m", "<refused>"},
    {"Float Slider", "0.5:0:2", "0.5"},
    {"Float Slider", "7", "7"},
    {"Float Slider", ":", "<refused>"},
    {"Boolean", "TRUE", "TRUE"},
    {"Boolean", "true", "TRUE"},
    {"Boolean", "True", "TRUE"},
    {"Boolean", "TRUEX", "FALSE"},
    {"Boolean", "FALSE", "FALSE"},
    {"Boolean", "1", "FALSE"},
    {"Boolean", "", "<refused>"},
    {"Vector", "1,2,3", "1,2,3"},
    {"Vector", "1.5,-2", "1.5,-2,0"},
    {"Vector", " 1, 2, 3", "1,2,3"},
    {"Vector", "1;2;3", "1,0,0"},
    {"Vector", "a,b,c", "<refused>"},
    {"Vector", "1e40,0,0", "<refused>"},
    {"Euler Angles", "0:90,1:0,0:-45", "0:90,1:0,0:-45"},
    {"Euler Angles", "10,20,30", "0:10,0:20,0:30"},
    {"Euler Angles", "0:10", "0:10,0:0,0:0"},
    {"Euler Angles", "", "<refused>"},
    {"Euler Angles", "0:10,x", "<refused>"},
    {"Vector 4D", "1,2,3,4", "1,2,3,4"},
    {"Vector 4D", "0,0,0", "0,0,0,1"},
    {"Vector 4D", "q", "<refused>"},
    {"Vector 2D", "3,4", "3,4"},
    {"Vector 2D", "3", "3,0"},
    {"Rectangle", "(1,2),(3,4)", "(1,2),(3,4)"},
    {"Rectangle", "(1,2)", "(1,2),(0,0)"},
    {"Rectangle", "1,2,3,4", "<refused>"},
    {"Box", "(0,1,2),(3,4,5)", "(0,1,2),(3,4,5)"},
    {"Box", "()", "<refused>"},
    {"Matrix", "[1,0,0,0][0,1,0,0][0,0,1,0][5,6,7,1]", "[1,0,0,0][0,1,0,0][0,0,1,0][5,6,7,1]"},
    {"Matrix", "[2,0,0,0][0,2", "[2,0,0,0][0,2,0,0][0,0,1,0][0,0,0,1]"},
    {"Matrix", "[1,1e-6,0,0][0,1,0,0][0,0,1,0][0,0,0,1]", "[1,0,0,0][0,1,0,0][0,0,1,0][0,0,0,1]"},
    {"Matrix", "1,0,0,0", "<refused>"},
    {"Color", "255,127,0,255", "255,127,0,255"},
    {"Color", "255,0", "255,0,0,0"},
    {"Color", "red", "<refused>"},
    {"Color", "99999999999,0,0,0", "<refused>"},
};

// Reading stops at the first character that does not fit, and what was read before it counts:
// "+8xyz" gives 8, "0x10" gives 0, and "1;2;3" gives 1,0,0 for a vector. A number out of range
// refuses the text instead, as 2147483648 does, being one above the largest int. EXPECT lets the
// remaining rows run after a failure.
TEST(ZMValueText, ParsesAndFormatsEveryTypesText) {
    for (const TextCase &c : kTextCases)
        EXPECT_EQ(Codecs().at(c.type)(c.text), c.formatted) << c.type << " \"" << c.text << "\"";
}

// Guards against digits being cut off at a fixed buffer size. The padded text is 42 behind 5000
// zeros and would read as 0 if cut. Too large is refused, whereas a fraction too small for a float
// is accepted as 0.
TEST(ZMValueText, OverlongNumbersAreReadWhole) {
    std::string huge = "1" + std::string(5000, '0');
    int i = 7;
    EXPECT_FALSE(ZMIntText::Parse(huge.c_str(), i));
    EXPECT_EQ(i, 7);
    float f = 1.0f;
    EXPECT_FALSE(ZMFloatText::Parse(huge.c_str(), f));
    std::string padded = std::string(5000, '0') + "42";
    ASSERT_TRUE(ZMIntText::Parse(padded.c_str(), i));
    EXPECT_EQ(i, 42);
    std::string tiny = "0." + std::string(5000, '0') + "1";
    ASSERT_TRUE(ZMFloatText::Parse(tiny.c_str(), f));
    EXPECT_EQ(f, 0.0f);
}

TEST(ZMValueText, RefusedTextLeavesTheValueAlone) {
    int i = 7;
    EXPECT_FALSE(ZMIntText::Parse("12345678901", i));
    EXPECT_EQ(i, 7);
    YxVector v(1.0f, 2.0f, 3.0f);
    EXPECT_FALSE(ZMVectorText::Parse("", v));
    EXPECT_EQ(v.y, 2.0f);
    YxMatrix m = YxMatrix::Identity();
    // Marks a cell the text never reaches. The text fails at its third number, after 1 and 2 were
    // read, so m[0].y would be 2 if cells were stored as they are read.
    m[3].x = 9.0f;
    EXPECT_FALSE(ZMMatrixText::Parse("[1,2,1e50", m));
    EXPECT_EQ(m[0].y, 0.0f) << "no cell of a refused text is stored";
    EXPECT_EQ(m[3].x, 9.0f);
}

// The value is in radians, the text is turns:degrees. 450 degrees is one full turn and 90 left
// over, hence "1:90". Each part carries its own sign: -90 degrees gives "0:-90", and "-1:-90" adds
// up to -360 - 90 = -450.
TEST(ZMValueText, AnglesKeepTurnsAndDegrees) {
    EXPECT_EQ(FormatOf<ZMAngleText>(450.0f * ZM_DEGREES_TO_RADIANS), "1:90");
    EXPECT_EQ(FormatOf<ZMAngleText>(7.8539816f), "1:90");
    EXPECT_EQ(FormatOf<ZMAngleText>(-90.0f * ZM_DEGREES_TO_RADIANS), "0:-90");
    float radians = 0.0f;
    ASSERT_TRUE(ZMAngleText::Parse("1:90", radians));
    EXPECT_NEAR(radians * ZM_RADIANS_TO_DEGREES, 450.0f, 1e-3f) << "a turn counts 360 degrees";
    ASSERT_TRUE(ZMAngleText::Parse("-1:-90", radians));
    EXPECT_NEAR(radians * ZM_RADIANS_TO_DEGREES, -450.0f, 1e-3f);
}

TEST(ZMValueText, FormatsStoredUnits) {
    // Times are stored in milliseconds: 61500 is 60000 + 1000 + 500.
    EXPECT_EQ(FormatOf<ZMTimeText>(61500.0f), "01m 01s 500ms");
    // The fraction is cut, not rounded: 500.9 shows as 500ms.
    EXPECT_EQ(FormatOf<ZMTimeText>(61500.9f), "01m 01s 500ms");
    float ms = 0.0f;
    ASSERT_TRUE(ZMTimeText::Parse("1m 1s 500ms", ms));
    EXPECT_EQ(ms, 61500.0f);
    EXPECT_EQ(FormatOf<ZMPercentageText>(0.25f), "25%");
    // Channels run from 0 to 1 and are scaled to 255, again cutting the fraction: 0.5 gives 127.5
    // and shows as 127.
    EXPECT_EQ(FormatOf<ZMColorText>(YxColor(1.0f, 0.5f, 0.0f, 1.0f)), "255,127,0,255");
    YxBbox box(YxVector(-1.0f, -2.0f, -3.0f), YxVector(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(FormatOf<ZMBoxText>(box), "(-1,-2,-3),(1,2,3)");
    YxBbox parsed;
    ASSERT_TRUE(ZMBoxText::Parse("(-1,-2,-3),(1,2,3)", parsed));
    EXPECT_EQ(parsed.Max.z, 3.0f) << "the stored box keeps its maximum corner first";
    EXPECT_EQ(parsed.Min.x, -1.0f);
}

// Converting a float that does not fit to an int is undefined in C++, so such values need handling
// before the conversion. NaN becomes 0 and the others stop at the limits of int. The angle
// comparison covers the first ten characters, which are the turns, and leaves the degrees open.
TEST(ZMValueText, ValuesOutsideIntegersFormatWithoutOverflow) {
    EXPECT_EQ(FormatOf<ZMTimeText>(NAN), "00m 00s 000ms");
    EXPECT_EQ(FormatOf<ZMColorText>(YxColor(1e30f, -1e30f, 0.0f, 0.0f)), "2147483647,-2147483648,0,0");
    EXPECT_EQ(FormatOf<ZMAngleText>(1e30f).substr(0, 10), "2147483647");
}

// A locale whose decimal separator is ',' would read "1,5" as one number.
// It is compiled for the test, since machines often have none installed.
class DecimalCommaLocale : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied into a string at once, because a later setlocale call may overwrite the text the
        // returned pointer refers to.
        m_Previous = setlocale(LC_NUMERIC, nullptr);
        std::string source =
            m_Folder.Write("comma.src", "LC_CTYPE\ncopy \"POSIX\"\nEND LC_CTYPE\n"
                                        "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\n"
                                        "grouping 3;3\nEND LC_NUMERIC\n");
        std::string command =
            "localedef -c -i '" + source + "' -f UTF-8 '" + (m_Folder / "comma") + "' >/dev/null 2>&1";
        // LOCPATH must be set before setlocale, which searches that folder for "comma". A result
        // of -1 from system means the command could not be started; a localedef that ran but
        // failed shows up as setlocale returning null. Either way the test is skipped, not failed.
        if (system(command.c_str()) == -1 || setenv("LOCPATH", m_Folder.Path().c_str(), 1) != 0 ||
            !setlocale(LC_NUMERIC, "comma"))
            GTEST_SKIP() << "no locale with a decimal comma could be made";
    }
    // The locale belongs to the whole process, so it is put back for the tests that follow. gtest
    // also calls this when SetUp has skipped the test.
    void TearDown() override {
        setlocale(LC_NUMERIC, m_Previous.c_str());
        unsetenv("LOCPATH");
    }

private:
    ScratchFolder m_Folder;
    std::string m_Previous;
};

TEST_F(DecimalCommaLocale, TextsDoNotDependOnTheLocale) {
    // std::to_string follows the locale, so it proves that the comma is active. Without this check
    // the lines below could pass under the ordinary locale and show nothing.
    ASSERT_EQ(std::to_string(1.5).substr(0, 3), "1,5") << "the locale is in force";
    EXPECT_EQ(Codecs().at("Vector")("1.5,2.25,3"), "1.5,2.25,3");
    EXPECT_EQ(FormatOf<ZMFloatText>(0.5f), "0.5");
}

TEST(ZMTextFormat, CountsFieldsAndCharacters) {
    int a = 0, n = 0;
    float f = 0.0f;
    EXPECT_EQ(ZMScanText("3 : 2.5rest", "%d:%f%n", &a, &f, &n), 1) << "':' does not skip blanks before it";
    // The result counts stored values, and %n is not among them: two numbers give 2. n receives
    // the characters consumed, 6 for "3: 2.5".
    EXPECT_EQ(ZMScanText("3: 2.5rest", "%d:%f%n", &a, &f, &n), 2);
    EXPECT_EQ(n, 6);
    EXPECT_EQ(ZMScanText("50 %", "%f %%", &f), 1);
    // The input ends before the comma, so one value is stored and the count says so.
    EXPECT_EQ(ZMScanText("7", "%d,%d", &a, &n), 1);
    // 4294967296 is 2 to the power 32 and would wrap to 0 in a 32-bit int. The scan reports it
    // with a code of its own instead of a count.
    EXPECT_EQ(ZMScanText("1,4294967296", "%d,%d", &a, &n), ZM_SCAN_OUTOFRANGE);
    // "12-ab" takes 6 bytes with its terminator, the same size the null buffer call reports.
    char text[8];
    EXPECT_EQ(ZMFormatText(nullptr, "%d-%s", 12, "ab"), 6);
    EXPECT_EQ(ZMFormatText(text, "%d-%s", 12, "ab"), 6);
    EXPECT_STREQ(text, "12-ab");
}

} // namespace
