/*
 * Checks the variable manager in memory: binding names to storage, typed and textual access,
 * waiting values, watchers, resets, saved flags and parameter types. The fixture owns a context
 * and one member per variable, so a test acts through the manager and compares the member, or the
 * reverse. The context brings settings of its own, which are counted before anything is bound and
 * kept out of the results. The last test builds its own context to see what is logged when
 * bindings and watchers are left over.
 */
#include "engine/core/ZMVariableManager.h"
#include "engine/testing/ZMRecordingVariableWatcher.h"
#include "engine/testing/ZMTestBehaviorLibrary.h"
#include "engine/testing/ZMTestContext.h"
#include "engine/testing/ZMTestLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

typedef std::vector<std::string> Calls;

const char kCompression[] = "enum:0=Uncompressed;8=Compressed";

using RecordingWatcher = ZMRecordingVariableWatcher;

class VariableManager : public ::testing::Test {
protected:
    // The bound members die before m_Context, which is declared first and so destroyed last.
    // Unbinding in the destructor body, while all of them still exist, keeps the manager from
    // holding pointers to dead storage. Tests that bind other names, such as Range, unbind them
    // themselves.
    ~VariableManager() override {
        for (const char *name :
             {"Int", "Float", "Text", "Enum", "Flags", "Bool", "Fixed", "File Options/Compression"})
            Manager().UnBind(name);
        Manager().RemoveWatcher("Int");
        Manager().RemoveWatcher("Enum");
    }

    ZMVariableManager &Manager() { return *m_Context.GetVariableManager(); }
    // The context's own settings come first.
    int Added() const { return m_Context.GetVariableManager()->GetVariableCount() - m_Settings; }

    // The members start at values unlike their defaults, such as -1 against 3, so a default that
    // was not written would show.
    void BindAll() {
        Manager().Bind("Int", &m_Int, 3, 0, "an integer");
        Manager().Bind("Float", &m_Float, 0.5f, 0, "a float");
        Manager().Bind("Text", &m_Text, XString("abc"), 0, "a text");
        // 12 is the saved bit 4 together with 8, the combination for which SetVariableSaved
        // refuses a change.
        Manager().Bind("Enum", &m_Enum, 8, 12, kCompression, "an enum");
        Manager().Bind("Flags", &m_Flags, 0, 0, "flag:1=Sound;2=Input", "flags");
        Manager().Bind("Bool", &m_Bool, 1, 0, "bool:", "a switch");
        Manager().Bind("Fixed", &m_Fixed, 0, ZM_VARIABLE_READONLY, "read only");
    }

    ZMTestContext m_Context;
    int m_Int = -1;
    float m_Float = -1;
    XString m_Text = "unset";
    int m_Enum = -1;
    int m_Flags = -1;
    int m_Bool = -1;
    int m_Fixed = 77;
    // Members are initialised in the order of declaration, so this line must stay below m_Context;
    // it counts the context's variables before a test adds more.
    const int m_Settings = m_Context.GetVariableManager()->GetVariableCount();
};

TEST_F(VariableManager, BindingSetsTheDefaultUnlessReadOnly) {
    BindAll();
    EXPECT_EQ(m_Int, 3);
    EXPECT_EQ(m_Float, 0.5f);
    EXPECT_STREQ(m_Text.CStr(), "abc");
    EXPECT_EQ(m_Enum, 8);
    // A read-only variable belongs to its owner: binding leaves the 77 in place and ignores the
    // default 0.
    EXPECT_EQ(m_Fixed, 77);
    EXPECT_EQ(Added(), 7);
    ZMVariable *variable = Manager().GetVariable("Enum");
    ASSERT_NE(variable, nullptr);
    EXPECT_EQ(variable->GetFlags(), 12u);
    EXPECT_STREQ(variable->GetDescription(), "an enum");
    // Names are case-sensitive.
    EXPECT_EQ(Manager().GetVariable("enum"), nullptr);
}

TEST_F(VariableManager, ABoundNameKeepsItsFirstBinding) {
    int first = 0, second = 42;
    Manager().Bind("Int", &first, 1, 0, "first");
    // The second call changes nothing: second is not even given its default 2, and later writes
    // still reach first.
    Manager().Bind("Int", &second, 2, 0, "second");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 42);
    EXPECT_STREQ(Manager().GetVariable("Int")->GetDescription(), "first");
    Manager().SetValue("Int", 9);
    EXPECT_EQ(first, 9);
}

TEST_F(VariableManager, IterationShowsEveryNameWithItsVariable) {
    BindAll();
    std::vector<std::string> names;
    int position = 0;
    for (const auto &entry : Manager().GetVariableIterator()) {
        // The counter advances for every entry, while only those after the context's own settings
        // are collected. This relies on iteration following the order of binding, which the list
        // below also checks.
        if (position++ >= m_Settings)
            names.push_back(entry.key);
        EXPECT_EQ(entry.value, Manager().GetVariable(entry.key));
    }
    EXPECT_EQ(names, (Calls{"Int", "Float", "Text", "Enum", "Flags", "Bool", "Fixed"}));
    Manager().UnBind("Float");
    // Removing a name that is already gone has no effect, so the count drops from 7 to 6 once.
    Manager().UnBind("Float");
    EXPECT_EQ(Added(), 6);
    EXPECT_EQ(Manager().GetVariable("Float"), nullptr);
}

TEST_F(VariableManager, TypedAccessAppliesOnlyToItsOwnType) {
    BindAll();
    int i = 0;
    float f = 0;
    XString s;
    EXPECT_EQ(Manager().GetValue("Int", i), 1);
    EXPECT_EQ(i, 3);
    EXPECT_EQ(Manager().GetValue("Float", f), 1);
    EXPECT_EQ(f, 0.5f);
    EXPECT_EQ(Manager().GetValue("Text", s), 1);
    EXPECT_STREQ(s.CStr(), "abc");
    // An enum is stored as an integer, so the integer overload reads it and yields the number 8
    // rather than its text.
    EXPECT_EQ(Manager().GetValue("Enum", i), 1);
    EXPECT_EQ(i, 8);

    // The overload chosen by the argument must match the variable's type. There is no conversion,
    // not even from 5 to a float or from the text 7 to an integer; a mismatch returns 0 and leaves
    // the value alone.
    EXPECT_EQ(Manager().GetValue("Float", i), 0);
    EXPECT_EQ(Manager().SetValue("Float", 5), 0);
    EXPECT_EQ(Manager().SetValue("Int", 1.5f), 0);
    EXPECT_EQ(Manager().SetValue("Int", "7"), 0);
    EXPECT_EQ(Manager().GetValue("Missing", i), 0);
    EXPECT_EQ(Manager().SetValue("Missing", 1), 0);
    EXPECT_EQ(m_Int, 3);
    EXPECT_EQ(m_Float, 0.5f);

    EXPECT_EQ(Manager().SetValue("Int", 11), 1);
    EXPECT_EQ(Manager().SetValue("Float", 2.5f), 1);
    EXPECT_EQ(Manager().SetValue("Text", "xyz"), 1);
    EXPECT_EQ(m_Int, 11);
    EXPECT_EQ(m_Float, 2.5f);
    EXPECT_STREQ(m_Text.CStr(), "xyz");

    // Both ways of writing refuse a read-only variable, the typed one and the textual one.
    EXPECT_EQ(Manager().SetValue("Fixed", 1), 0);
    EXPECT_EQ(Manager().SetValueFromString("Fixed", "1"), 0);
    EXPECT_EQ(m_Fixed, 77);
}

TEST_F(VariableManager, TextsGoThroughTheRepresentation) {
    BindAll();
    // The rows run in order on the same variables, so each row starts from what earlier rows left.
    // A refused text has result 0 and its last column repeats the value from before. Flags show
    // the pattern: Input,Sound sets 2 + 1 = 3 and reads back as Sound,Input in the order of the
    // representation, Nothing is refused, and NA clears all bits.
    struct Case {
        const char *name;
        const char *text;
        int result;
        const char *after;
    } cases[] = {
        {"Enum", "Uncompressed", 1, "Uncompressed"},
        {"Enum", "8", 1, "Compressed"},
        {"Enum", "compressed", 0, "Compressed"},
        {"Flags", "Input,Sound", 1, "Sound,Input"},
        {"Flags", "Nothing", 0, "Sound,Input"},
        {"Flags", "NA", 1, "NA"},
        {"Bool", "FALSE", 1, "FALSE"},
        {"Bool", "true", 0, "FALSE"},
        {"Bool", "1", 1, "TRUE"},
        {"Int", "-5", 1, "-5"},
        {"Int", "five", 0, "-5"},
        {"Float", "0.25", 1, "0.250000"},
        {"Float", "", 0, "0.250000"},
        {"Text", "", 1, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Manager().SetValueFromString(c.name, c.text), c.result) << c.name << " '" << c.text << "'";
        // Starting from a marker text proves that the call really replaced it, which matters for
        // the row that expects an empty result.
        XString text("untouched");
        EXPECT_EQ(Manager().GetValueAsString(c.name, text), 1);
        EXPECT_STREQ(text.CStr(), c.after) << c.name << " '" << c.text << "'";
    }
}

TEST_F(VariableManager, AValueWaitsForItsName) {
    // No variable has this name yet, so the call returns 0 but keeps the text. The second call
    // does not replace it: the binding below receives 3, not 4.
    EXPECT_EQ(Manager().SetValueFromString("Int", "3"), 0);
    EXPECT_EQ(Manager().SetValueFromString("Int", "4"), 0);
    Manager().Bind("Int", &m_Int, 0, 0, "");
    EXPECT_EQ(m_Int, 3);
    // The waiting value was used up.
    Manager().UnBind("Int");
    // With no waiting value left, the default 0 overwrites the 3 still in the member.
    Manager().Bind("Int", &m_Int, 0, 0, "");
    EXPECT_EQ(m_Int, 0);

    // A read-only binding still takes a waiting value; a refused one leaves the default.
    Manager().SetValueFromString("Fixed", "12");
    Manager().Bind("Fixed", &m_Fixed, 0, ZM_VARIABLE_READONLY, "");
    EXPECT_EQ(m_Fixed, 12);
    // Huge is no name in the representation, so the kept text fails at binding time.
    Manager().SetValueFromString("Enum", "Huge");
    Manager().Bind("Enum", &m_Enum, 8, 0, kCompression, "");
    EXPECT_EQ(m_Enum, 8);
}

TEST_F(VariableManager, WatchersHearReadsAndWritesThatHappen) {
    RecordingWatcher watcher, other;
    // A name has one watcher and the first one stays, so other must hear nothing. Registering
    // before the variables exist is allowed and lets the watcher hear the defaults being written.
    Manager().RegisterWatcher("Int", &watcher);
    Manager().RegisterWatcher("Int", &other);
    Manager().RegisterWatcher("Enum", &watcher);
    BindAll();
    int i;
    XString s;
    Manager().GetValue("Int", i);
    Manager().GetValueAsString("Int", s);
    Manager().SetValue("Int", 4);
    Manager().SetValueFromString("Int", "x");
    Manager().SetValueFromString("Enum", "Uncompressed");
    Manager().SetValueFromString("Enum", "bogus");
    Manager().ResetVariable("Int");
    // The first two calls come from BindAll, the two reads from GetValue and GetValueAsString, and
    // the last three from SetValue, the accepted enum text and the reset. The refused texts x and
    // bogus add nothing, because a watcher is told only about writes that took place.
    EXPECT_EQ(watcher.calls, (Calls{"PostWrite Int", "PostWrite Enum", "PreRead Int", "PreRead Int",
                                    "PostWrite Int", "PostWrite Enum", "PostWrite Int"}));
    EXPECT_TRUE(other.calls.empty());
    // Removing hands the watcher back to the caller; a second removal finds none. The count of 7
    // below confirms that later writes go unheard.
    EXPECT_EQ(Manager().RemoveWatcher("Int"), &watcher);
    EXPECT_EQ(Manager().RemoveWatcher("Int"), nullptr);
    Manager().SetValue("Int", 5);
    EXPECT_EQ(watcher.calls.size(), 7u);
}

// Code that reads or writes a variable's storage itself tells the watcher
// through these; a name without watcher, or no name, is told nothing.
TEST_F(VariableManager, NotifiesTheWatcherOnRequest) {
    RecordingWatcher watcher;
    // No variable named Int is bound in this test: the notification depends on the watcher's name
    // alone.
    Manager().RegisterWatcher("Int", &watcher);
    Manager().NotifyWatcherRead("Int");
    Manager().NotifyWatcherWrite("Int");
    Manager().NotifyWatcherRead("Enum");
    Manager().NotifyWatcherWrite(nullptr);
    EXPECT_EQ(watcher.calls, (Calls{"PreRead Int", "PostWrite Int"}));
}

TEST_F(VariableManager, ResetsBySavedFlags) {
    int plain = 0, saved = 0, savedIfModified = 0;
    Manager().Bind("Int", &plain, 1, 0, "");
    Manager().Bind("Enum", &saved, 2, ZM_VARIABLE_SAVED, "");
    Manager().Bind("Fixed", &savedIfModified, 3, ZM_VARIABLE_SAVED | ZM_VARIABLE_SAVEDIFMODIFIED, "");
    struct Case {
        int mode;
        int plain, saved, savedIfModified;
    } cases[] = {{0, 9, 9, 9}, {4, 9, 9, 9}, {3, 9, 9, 3}, {2, 9, 2, 3}, {1, 1, 2, 3}};
    // The modes narrow as the number grows: 1 resets all three variables, 2 the two with the saved
    // flag, 3 only the one saved while modified, and 0 and 4 none. Mode 2, for example, turns 9,
    // 9, 9 into 9, 2, 3.
    for (const Case &c : cases) {
        plain = saved = savedIfModified = 9;
        Manager().ResetVariables(c.mode);
        EXPECT_EQ(plain, c.plain) << c.mode;
        EXPECT_EQ(saved, c.saved) << c.mode;
        EXPECT_EQ(savedIfModified, c.savedIfModified) << c.mode;
    }
    EXPECT_EQ(Manager().ResetVariable("Missing"), 0);
}

TEST_F(VariableManager, SavedFlagIsFixedForVariablesSavedWhenModified) {
    BindAll();
    // Enum was bound with 12. Its saved bit cannot be taken away, so the call returns 0 and the
    // flags stay whole.
    EXPECT_EQ(Manager().SetVariableSaved("Enum", FALSE), 0);
    EXPECT_EQ(Manager().GetVariable("Enum")->GetFlags(), 12u);
    EXPECT_EQ(Manager().SetVariableSaved("Int", TRUE), 1);
    EXPECT_EQ(Manager().GetVariable("Int")->GetFlags(), 4u);
    // Clearing restores the flags to 0, so the call touches nothing but the saved bit.
    EXPECT_EQ(Manager().SetVariableSaved("Int", FALSE), 1);
    EXPECT_EQ(Manager().GetVariable("Int")->GetFlags(), 0u);
    EXPECT_EQ(Manager().SetVariableSaved("Missing", TRUE), 0);
}

TEST_F(VariableManager, TypeNames) {
    BindAll();
    int rangeValue = 0;
    // A range limits an integer but gets no type name of its own, unlike enum, flag and bool.
    Manager().Bind("Range", &rangeValue, 0, 0, "rang:0;9", "");
    struct Case {
        const char *name;
        const char *type;
    } cases[] = {{"Int", "int"},    {"Float", "float"}, {"Text", "string"}, {"Enum", "enum"},
                 {"Flags", "flag"}, {"Bool", "bool"},   {"Range", "int"}};
    for (const Case &c : cases)
        EXPECT_STREQ(ZMVariableManager::GetVariableTypeName(Manager().GetVariable(c.name)), c.type) << c.name;
    EXPECT_STREQ(ZMVariableManager::GetVariableTypeName(nullptr), "N/A");
    Manager().UnBind("Range");
}

TEST_F(VariableManager, ParameterTypesFollowTheVariable) {
    ZMTestBehaviorLibrary link;
    BindAll();
    struct Case {
        const char *name;
        ZMGUID guid;
    } cases[] = {{"Int", ZMGUID(0x5A5716FD, 0x44E276D7)},
                 {"Float", ZMGUID(0x47884C3F, 0x432C2C20)},
                 {"Text", ZMGUID(0x6BD010E2, 0x115617EA)},
                 {"Bool", ZMGUID(0x1AD52A8E, 0x5E741920)},
                 {"Missing", ZMGUID()}};
    for (const Case &c : cases) {
        // Starting from a GUID that is not null shows that the call writes its output even for a
        // missing name, which gets the null GUID.
        ZMGUID guid(1, 1);
        Manager().GetVariableParameterType(guid, c.name);
        EXPECT_EQ(guid, c.guid) << c.name;
    }
    // Plain types and bool map to fixed GUIDs and need no registration with the library.
    EXPECT_TRUE(link.GetTypes().empty());

    ZMGUID first, again, flags;
    // An enum or flag type is registered on the first request and found again on the second, so
    // three requests leave two types.
    Manager().GetVariableParameterType(first, "Enum");
    Manager().GetVariableParameterType(again, "Enum");
    Manager().GetVariableParameterType(flags, "Flags");
    EXPECT_FALSE(first.IsNull());
    EXPECT_EQ(again, first);
    EXPECT_NE(flags, first);
    ASSERT_EQ(link.GetTypes().size(), 2u);
    const ZMTestParameterType &enumType = link.GetTypes()[0];
    EXPECT_EQ(enumType.guid, first);
    // The type is named after the kind of representation and not after the variable, as Flag for
    // the variable Flags shows. Its values turn number=name into name=number.
    EXPECT_EQ(enumType.name, "Enum");
    EXPECT_EQ(enumType.values, "Uncompressed=0,Compressed=8");
    EXPECT_FALSE(enumType.flags);
    EXPECT_TRUE(enumType.hidden);
    EXPECT_EQ(link.GetTypes()[1].name, "Flag");
    EXPECT_EQ(link.GetTypes()[1].values, "Sound=1,Input=2");
    EXPECT_TRUE(link.GetTypes()[1].flags);
}

TEST_F(VariableManager, RepresentationTypesNeedTheParameterManager) {
    BindAll();
    // With no behavior library present there is nowhere to register the type, so the GUID set here
    // is overwritten with null.
    ZMGUID guid(1, 1);
    Manager().GetVariableParameterType(guid, "Enum");
    EXPECT_TRUE(guid.IsNull());

    ZMTestBehaviorLibrary link;
    // A library that rejects the registration gives the same outcome: the caller gets a null GUID
    // and not one that names no type.
    link.SetRegistrationResult(ZMERR_INVALIDGUID);
    Manager().GetVariableParameterType(guid, "Enum");
    EXPECT_TRUE(guid.IsNull());
    // Other kinds are only recorded; ranges and texts without ':' not at all.
    Manager().RegisterRepresentationType("vect:1=x", ZMGUID(5, 6));
    int vector = 0, range = 0;
    Manager().Bind("Vector", &vector, 0, 0, "vect:1=x", "");
    Manager().Bind("Range", &range, 0, 0, "rang:1;2", "");
    // Vector gets the GUID recorded under its representation text. For Range the same output
    // variable must change from that GUID back to null.
    Manager().GetVariableParameterType(guid, "Vector");
    EXPECT_EQ(guid, ZMGUID(5, 6));
    Manager().GetVariableParameterType(guid, "Range");
    EXPECT_TRUE(guid.IsNull());
    Manager().UnBind("Vector");
    Manager().UnBind("Range");
}

TEST(VariableManagerLife, LeftoversAreReportedWhenTheManagerGoes) {
    // The log is created first so that it outlives the context and can collect what the manager
    // reports while being destroyed.
    ZMTestLog log;
    int value = 0;
    RecordingWatcher watcher;
    {
        // The inner block ends the context's life on purpose with one binding and one watcher
        // still in place.
        ZMTestContext context;
        context.GetVariableManager()->Bind("Left/Behind", &value, 1, 0, "");
        context.GetVariableManager()->RegisterWatcher("Still/Watched", &watcher);
    }
    std::vector<std::string> texts;
    for (const ZMLogLine &line : log.GetLines())
        if (line.file == "ZMVariableManager")
            texts.push_back(line.text + " " + std::to_string(line.line));
    // The trailing numbers are the line values logged with each message, so the test fixes them
    // along with the text and the order: variables first, then watchers.
    EXPECT_EQ(texts, (Calls{"Variable 'Left/Behind' was not unbound 61",
                            "Watcher for the variable 'Still/Watched' unremoved 72"}));
}

} // namespace
