/*
 * Checks the conversion between parameter values and their text in both directions. The largest
 * test is driven by a table: each row is parsed, formatted, parsed again and compared byte for
 * byte, then offered a text it must refuse. TextOf follows the two-call protocol, in which the
 * length is asked with a null buffer before the text is written. The other tests cover types
 * without text, strings of varying length, and values that are looked up by name among objects,
 * attributes and messages.
 */
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMMessageManager.h"
#include "engine/testing/ZMTestObject.h"
#include "engine/testing/behavior/ZMTestParameterContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class ParameterTextTest : public ::testing::Test {
protected:
    // The text as a caller gets it: the length asked first, then the text.
    static std::string TextOf(ZMParameter *iParameter) {
        // The length includes the terminator, so an empty string gives 1 and 0 means that there is
        // no text. Values without text must therefore be tested without this helper.
        int length = iParameter->GetStringValue(nullptr);
        EXPECT_GT(length, 0);
        // Eight '#' bytes guard the end. For "TRUE" the length is 5, the buffer has 13 bytes,
        // index 4 must be the terminator and index 5 must still be '#'.
        std::string text(length + 8, '#');
        EXPECT_EQ(iParameter->GetStringValue(text.data()), length);
        EXPECT_EQ(text[length - 1], '\0');
        EXPECT_EQ(text[length], '#') << "nothing is written past the announced length";
        text.resize(length - 1);
        return text;
    }

    ZMTestParameterContext m_Params;
};

// The type is given by its registered name, which the test turns into a GUID.
struct TypeText {
    const char *type;
    // A text the type reads, and the text it then writes.
    const char *text;
    const char *formatted;
    // A text the type refuses, or null when it reads every text.
    const char *refused;
};

// The two texts differ where a type has its own spelling: "640.0,480.0" loses its decimals, "1"
// becomes the name Lit, and the two render options come out in another order than they were given.
const TypeText kTypeTexts[] = {
    {"Integer", "-12", "-12", "12345678901"},
    {"Float", "0.5", "0.5", "abc"},
    {"Angle", "1:90", "1:90", ":"},
    {"Percentage", "50%", "50%", ""},
    {"Time", "1m 1s 500ms", "01m 01s 500ms", "ms"},
    {"Float Slider", "0.25:0:1", "0.25", "x"},
    {"Boolean", "true", "TRUE", ""},
    {"String", "any text, even 1e999", "any text, even 1e999", nullptr},
    {"Vector", "1,2,3", "1,2,3", "(1,2,3)"},
    {"Euler Angles", "0:90,0:0,0:45", "0:90,0:0,0:45", "x"},
    {"Quaternion", "0,0,0", "0,0,0,1", "q"},
    {"Vector 4D", "1,2,3,4", "1,2,3,4", ""},
    {"Rectangle", "(0,0),(640,480)", "(0,0),(640,480)", "0,0,640,480"},
    {"Vector 2D", "640.0,480.0", "640,480", "a,b"},
    {"Matrix", "[1,0,0,0][0,1,0,0][0,0,1,0][1,2,3,1]", "[1,0,0,0][0,1,0,0][0,0,1,0][1,2,3,1]", "[x]"},
    {"Color", "255,127,0,255", "255,127,0,255", "red,0,0,0"},
    {"Box", "(-1,-1,-1),(1,1,1)", "(-1,-1,-1),(1,1,1)", "-1,-1,-1"},
    {"Direction", "-Y", "-Y", "Up"},
    {"Lit Mode", "1", "Lit", "Very Lit"},
    {"Render Options", "Vertical Sync,Clear Stencil Buffer", "Clear Stencil Buffer,Vertical Sync", nullptr},
    {"Registered Parameter", "Float", "Float", "Not A Type"},
    {"Shader Pass", "Pass 1", "Pass 1", nullptr},
};

TEST_F(ParameterTextTest, EveryTypeReadsAndWritesItsText) {
    for (const TypeText &c : kTypeTexts) {
        SCOPED_TRACE(c.type);
        ZMGUID type = m_Params.Manager()->ParameterNameToGuid(c.type);
        // Stops on a name that is not registered, before a misspelt row could fail in a more
        // confusing way.
        ASSERT_NE(type, ZMGUID());
        ZMParameterOut *p = m_Params.Make<ZMParameterOut>(type);
        ASSERT_EQ(p->SetStringValue(c.text), ZMERR_OK) << c.text;
        std::string formatted = TextOf(p);
        EXPECT_EQ(formatted, c.formatted);
        ZMParameterOut *again = m_Params.Make<ZMParameterOut>(type);
        ASSERT_EQ(again->SetStringValue(formatted.c_str()), ZMERR_OK);
        EXPECT_EQ(TextOf(again), formatted) << "the written text reads back to the same value";
        EXPECT_EQ(p->GetDataSize(), again->GetDataSize());
        // Bytes can differ where the text does not. The slider writes "0.25" without its range, so
        // its row passes only because a bare 0.25 parses to the same bytes as "0.25:0:1".
        EXPECT_EQ(memcmp(p->GetReadDataPtr(), again->GetReadDataPtr(), p->GetDataSize()), 0);
        if (!c.refused)
            continue;
        EXPECT_EQ(p->SetStringValue(c.refused), ZMERR_INVALIDPARAMETER) << c.refused;
        EXPECT_EQ(TextOf(p), c.formatted) << "a refused text leaves the value";
    }
}

TEST_F(ParameterTextTest, TypesWithoutTextWriteNothing) {
    for (ZMGUID type : {GUID_2DCURVE, GUID_STATECHUNK, GUID_POINTER, GUID_NONE}) {
        ZMParameterOut *p = m_Params.Make<ZMParameterOut>(type);
        // Filled beforehand, so that the empty string below proves the call cleared the buffer
        // while returning 0.
        char text[4] = "xyz";
        EXPECT_EQ(p->GetStringValue(text), 0);
        EXPECT_STREQ(text, "");
        EXPECT_EQ(p->SetStringValue("1"), ZMERR_INVALIDPARAMETER);
    }
}

TEST_F(ParameterTextTest, StringsFollowTheirText) {
    ZMParameterOut *p = m_Params.Make<ZMParameterOut>(GUID_STRING);
    ASSERT_EQ(p->SetStringValue(""), ZMERR_OK);
    // The terminator alone takes one byte.
    EXPECT_EQ(p->GetDataSize(), 1);
    EXPECT_EQ(TextOf(p), "");
    std::string longText(5000, 'w');
    ASSERT_EQ(p->SetStringValue(longText.c_str()), ZMERR_OK);
    EXPECT_EQ(p->GetDataSize(), 5001);
    EXPECT_EQ(TextOf(p), longText);
    // Here the scan for the end must be bounded by the data size of 4. The text call adds the
    // terminator itself, giving a length of 5.
    char unterminated[4] = {'a', 'b', 'c', 'd'};
    p->SetValue(unterminated, 4);
    EXPECT_EQ(TextOf(p), "abcd") << "a value without terminator stops at its end";
}

TEST_F(ParameterTextTest, ObjectsAreWrittenByName) {
    ZMTestObject *named = ZMTestObject::Create(&m_Params.Context(), ZMCID_OBJECT, "Named");
    ZMTestObject *unnamed = ZMTestObject::Create(&m_Params.Context(), ZMCID_OBJECT);
    ZMParameterOut *p = m_Params.Make<ZMParameterOut>(GUID_OBJECT);
    // The parameter stores the object's id, not a pointer, and the name is looked up when the text
    // is asked for.
    ZM_ID id = named->GetID();
    p->SetValue(&id);
    EXPECT_EQ(TextOf(p), "Named");
    id = unnamed->GetID();
    p->SetValue(&id);
    char text[4] = "xyz";
    EXPECT_EQ(p->GetStringValue(text), 0);
    EXPECT_STREQ(text, "");
    // An id that leads to no object is treated like an unnamed object: length 0 and no failure.
    id = 999;
    p->SetValue(&id);
    EXPECT_EQ(p->GetStringValue(nullptr), 0);
}

TEST_F(ParameterTextTest, AttributesAreWrittenByName) {
    ZMAttributeManager *attributes = m_Params.Context().GetAttributeManager();
    // Registered ahead of "Quit" so that a lookup that simply took the first attribute would be
    // noticed.
    attributes->RegisterAttributeType("Floor", ZMGUID(), ZMCID_BEOBJECT);
    int quit = attributes->RegisterAttributeType("Quit", ZMGUID(), ZMCID_BEOBJECT);
    ZMParameterOut *p = m_Params.Make<ZMParameterOut>(GUID_ATTRIBUTE);
    ASSERT_EQ(p->SetStringValue("Quit"), ZMERR_OK);
    // Neither a valid index nor the -1 for no type, so the check shows that GetValue really wrote.
    int value = -7;
    p->GetValue(&value);
    EXPECT_EQ(value, quit);
    EXPECT_EQ(TextOf(p), "Quit");
    // Names compare exactly; a name no type has reads as no type.
    ASSERT_EQ(p->SetStringValue("quit"), ZMERR_OK);
    p->GetValue(&value);
    EXPECT_EQ(value, -1);
    char text[4] = "xyz";
    EXPECT_EQ(p->GetStringValue(text), 0);
    EXPECT_STREQ(text, "");
    // The parameter can still hold the number of a type that is gone; it then has no text.
    attributes->UnregisterAttributeType(quit);
    value = quit;
    p->SetValue(&value);
    EXPECT_EQ(p->GetStringValue(nullptr), 0);
}

// A message value reads as its type's name; a new name becomes a new type.
TEST_F(ParameterTextTest, MessagesAreWrittenByName) {
    ZMMessageManager *messages = m_Params.Context().GetMessageManager();
    ASSERT_NE(messages, nullptr);
    ZMParameterOut *p = m_Params.Make<ZMParameterOut>(GUID_MESSAGE);
    struct Case {
        const char *text;
        int value;
        const char *read;
    };
    // The rows share one parameter and one manager, so their order matters. The first "Opened"
    // gets number 2, the second finds it again, and both "NULL" and the empty text store -1.
    const Case cases[] = {{"OnDblClick", 1, "OnDblClick"},
                          {"Opened", 2, "Opened"},
                          {"Opened", 2, "Opened"},
                          {"NULL", -1, ""},
                          {"", -1, ""}};
    for (const Case &c : cases) {
        ASSERT_EQ(p->SetStringValue(c.text), ZMERR_OK) << c.text;
        int value = -7;
        p->GetValue(&value);
        EXPECT_EQ(value, c.value) << c.text;
        if (*c.read) {
            EXPECT_EQ(TextOf(p), c.read) << c.text;
        } else {
            char text[4] = "xyz";
            EXPECT_EQ(p->GetStringValue(text), 0) << c.text;
            EXPECT_STREQ(text, "");
        }
    }
    // Numbers 0 to 2 make three types, so neither the repeated name nor the rows storing -1 added
    // one.
    EXPECT_EQ(messages->GetMessageTypeCount(), 3);
}

} // namespace
