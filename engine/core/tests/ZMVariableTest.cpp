/*
 * Checks how representation strings turn integers into text and back, and how variables bound to a
 * local int, float or string use them. A representation is a kind such as enum or flag, a colon,
 * then items parted by semicolons; the first tests run it directly against tables of expected
 * results. The later tests wrap locals in variables, which read and write through the pointer they
 * are given, so the local itself shows whether a text was taken.
 */
#include "engine/core/ZMVariable.h"
#include "engine/testing/ZMTestLog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char kCompression[] = "enum:0=Uncompressed;8=Compressed";
const char kStartingFlags[] = "flag:1=Disable Sound;2=Disable Input;4=Do Warn";
// One value under two names, as some engine enums list it.
const char kTwoNames[] = "enum:1=32 bits ARGB 8888;2=_24_RGB888;1=_32_ARGB8888";

// The text starts as a marker, so a kind for which Format writes nothing, such as rang, shows up
// as "untouched" and not as an empty string.
std::string Format(const char *iRepresentation, int iValue) {
    XString text("untouched");
    ZMRepresentation(iRepresentation).Format(iValue, text);
    return text.CStr();
}

// Flags join the labels of the set bits: 5 is 1 + 4 and gives "Disable Sound,Do Warn", while no
// bits at all give "NA". For an enum value listed twice, as 1 is in kTwoNames, the earlier label
// wins.
TEST(Representation, FormatsValuesAsItsKindSays) {
    struct Case {
        const char *representation;
        int value;
        const char *text;
    } cases[] = {
        {kCompression, 8, "Compressed"},
        {kCompression, 0, "Uncompressed"},
        {kCompression, 5, "Invalid Value"},
        {kTwoNames, 1, "32 bits ARGB 8888"},
        {"enum:3;4=Four", 3, "3"},
        {"enum:;;1=One;", 1, "One"},
        {"enum:", 0, "Invalid Value"},
        {kStartingFlags, 5, "Disable Sound,Do Warn"},
        {kStartingFlags, 7, "Disable Sound,Disable Input,Do Warn"},
        {kStartingFlags, 0, "NA"},
        {"bool:", 3, "TRUE"},
        {"bool:", 0, "FALSE"},
        {"rang:0;10", 5, "untouched"},
        {"vect:1=a", 1, "Unknown Type"},
        {"enum 0=a", 0, "Invalid Representation"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Format(c.representation, c.value), c.text) << c.representation << " " << c.value;
}

// An enum takes a listed label, case included, or a listed value in digits, so "0" fails where the
// list is empty. Flags combine their labels: "Disable Input,Do Warn" is 2 + 4 = 6.
TEST(Representation, ParsesItsOwnTextsAndRefusesOthers) {
    struct Case {
        const char *representation;
        const char *text;
        BOOL parsed;
        int value;
    } cases[] = {
        {kCompression, "Compressed", TRUE, 8},
        {kCompression, "8", TRUE, 8},
        {kCompression, "Uncompressed", TRUE, 0},
        {kCompression, "compressed", FALSE, 0},
        {kCompression, "", FALSE, 0},
        {kTwoNames, "_32_ARGB8888", TRUE, 1},
        {kTwoNames, "32 bits ARGB 8888", TRUE, 1},
        {"enum:", "0", FALSE, 0},
        {kStartingFlags, "Disable Input,Do Warn", TRUE, 6},
        {kStartingFlags, "Do Warn", TRUE, 4},
        {kStartingFlags, "1", TRUE, 1},
        {kStartingFlags, "NA", TRUE, 0},
        {kStartingFlags, "", TRUE, 0},
        {kStartingFlags, "Bogus", FALSE, 0},
        {"bool:", "TRUE", TRUE, 1},
        {"bool:", "1", TRUE, 1},
        {"bool:", "FALSE", TRUE, 0},
        {"bool:", "0", TRUE, 0},
        {"bool:", "true", FALSE, 0},
        {"rang:0;10", "7", TRUE, 7},
        {"rang:0;10", "seven", FALSE, 0},
        {"vect:1=a", "a", FALSE, 0},
        {"enum 0=a", "0", FALSE, 0},
    };
    for (const Case &c : cases) {
        // No row expects -99, so it tells a refused text, which must leave the value alone, from
        // one parsed as 0.
        int value = -99;
        EXPECT_EQ(ZMRepresentation(c.representation).Parse(c.text, value), c.parsed)
            << c.representation << " '" << c.text << "'";
        EXPECT_EQ(value, c.parsed ? c.value : -99) << c.representation << " '" << c.text << "'";
    }
}

TEST(Representation, ItemsKeepTheirTextsAndValues) {
    // Four pieces give three items, as the empty one is dropped. A value that is not a number
    // counts as 0 but keeps its text, and an item without "=" uses its value as its label.
    ZMRepresentation representation("flag:1=A;;x=B;16");
    ASSERT_EQ(representation.GetItemCount(), 3);
    EXPECT_STREQ(representation.GetItem(1).valueText.CStr(), "x");
    EXPECT_EQ(representation.GetItem(1).value, 0);
    EXPECT_STREQ(representation.GetItem(2).Label().CStr(), "16");
    EXPECT_EQ(representation.GetItem(2).value, 16);
}

TEST(Variables, TextFormsOfEachKind) {
    int i = -42;
    float f = 0.5f;
    XString s("a text");
    int e = 8;
    ZMIntVariable intVariable(&i, 0);
    ZMFloatVariable floatVariable(&f, 0);
    ZMStringVariable stringVariable(&s, XString());
    ZMRepresentedIntVariable enumVariable(&e, 0, kCompression);
    XString text;
    intVariable.GetAsString(text);
    EXPECT_STREQ(text.CStr(), "-42");
    floatVariable.GetAsString(text);
    EXPECT_STREQ(text.CStr(), "0.500000");
    stringVariable.GetAsString(text);
    EXPECT_STREQ(text.CStr(), "a text");
    enumVariable.GetAsString(text);
    EXPECT_STREQ(text.CStr(), "Compressed");
    EXPECT_STREQ(enumVariable.GetRepresentation(), kCompression);
    EXPECT_EQ(intVariable.GetRepresentation(), nullptr);
}

TEST(Variables, UnreadableTextsLeaveTheValue) {
    int i = 7;
    float f = 1.5f;
    ZMIntVariable intVariable(&i, 0);
    ZMFloatVariable floatVariable(&f, 0);
    EXPECT_FALSE(intVariable.SetFromString("seven"));
    EXPECT_FALSE(intVariable.SetFromString(nullptr));
    EXPECT_FALSE(floatVariable.SetFromString("x1"));
    EXPECT_EQ(i, 7);
    EXPECT_EQ(f, 1.5f);
    // Reading skips the leading blank and ends at the first character after the digits. A number
    // that is too large stops at the largest 32-bit int.
    EXPECT_TRUE(intVariable.SetFromString(" -12abc"));
    EXPECT_EQ(i, -12);
    EXPECT_TRUE(intVariable.SetFromString("99999999999"));
    EXPECT_EQ(i, 2147483647);
    EXPECT_TRUE(floatVariable.SetFromString("2.25"));
    EXPECT_EQ(f, 2.25f);
}

TEST(Variables, AnEnumTextNotListedIsLoggedAndRefused) {
    ZMTestLog log;
    int e = 8;
    ZMRepresentedIntVariable variable(&e, 0, kCompression);
    EXPECT_FALSE(variable.SetFromString("compressed"));
    EXPECT_EQ(e, 8);
    // This has to be an ASSERT, since the lines below index the first entry.
    ASSERT_EQ(log.GetLines().size(), 1u);
    EXPECT_EQ(log.GetLines()[0].severity, 8);
    EXPECT_EQ(log.GetLines()[0].line, 125);
    EXPECT_EQ(log.GetLines()[0].file, "ZMVariableManager_variables");
    EXPECT_EQ(log.GetLines()[0].text,
              "'compressed' .ini file value was not found in the corresponding variable.");
    // Other kinds refuse without a log line.
    int b = 1;
    ZMRepresentedIntVariable flag(&b, 0, "bool:");
    EXPECT_FALSE(flag.SetFromString("yes"));
    EXPECT_EQ(log.GetLines().size(), 1u);
}

TEST(Variables, ModifiedAndResetCompareWithTheDefault) {
    int i = 3;
    XString s("x");
    ZMIntVariable intVariable(&i, 3);
    ZMStringVariable stringVariable(&s, XString("y"));
    EXPECT_FALSE(intVariable.IsModified());
    EXPECT_TRUE(stringVariable.IsModified());
    stringVariable.ResetToDefault();
    EXPECT_STREQ(s.CStr(), "y");
    EXPECT_FALSE(stringVariable.IsModified());
    // The first argument adds flags, the second removes them, and the new set is returned. From 5,
    // bit 1 goes, 4 stays and 8 comes in, which makes 12.
    EXPECT_EQ(intVariable.ModifyFlags(ZM_VARIABLE_SAVED | ZM_VARIABLE_READONLY, 0), 5u);
    EXPECT_EQ(intVariable.ModifyFlags(ZM_VARIABLE_SAVEDIFMODIFIED, ZM_VARIABLE_READONLY), 12u);
}

} // namespace
