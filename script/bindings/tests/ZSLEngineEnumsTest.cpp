// The engine enumerations in scripts: every value as listed, the parameter
// types they are tied to, and the keyboard's scan codes.

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "script/bindings/tests/ZSLBindingsFixture.h"

#include <linux/input-event-codes.h>

#include <map>

namespace {

// These tests compare the registry with tables and with the kernel's key codes, then let compiled
// scripts read the values and pass one on to a parameter. The fixture's two helpers look a value
// up by its name alone and give its number or its enumeration. Most tests only read what the
// fixture has registered; the last one removes a group and registers the enumerations again. There
// the order counts: the competing name must be taken before the binder runs.
class ZSLEngineEnumsTest : public ZSLManagerFixture {
protected:
    ZMDWORD Value(const char *iName) {
        const ZSLConstant *value = Registry().FindEnumValue(iName);
        EXPECT_NE(value, nullptr) << iName;
        // An unknown name is reported as a failure, and the fixed number returned after that keeps
        // the test from reading through null. A fatal assertion is not possible in a function that
        // returns a value.
        return value ? value->GetValue() : 0xDEADBEEF;
    }
    const ZSLType *EnumOf(const char *iValue) {
        const ZSLConstant *value = Registry().FindEnumValue(iValue);
        // An unknown name gives null without a failure of its own; the caller's comparison with a
        // real type then fails.
        return value ? value->GetType() : nullptr;
    }
};

TEST_F(ZSLEngineEnumsTest, EveryEnumerationHoldsItsValuesAsListed) {
    int enumerations = 0, values = 0;
    // The table is read as a stream: an enum row opens an enumeration and states how many values
    // it has, and the rows after it belong to it until the next enum row.
    const ZSLType *current = nullptr;
    int expected = 0, found = 0;
    // Runs when the next enumeration opens and once more after the loop, for the last one. At the
    // first enum row there is nothing to close yet.
    auto closeEnumeration = [&] {
        if (current) {
            EXPECT_EQ(found, expected) << current->GetName()->CStr();
        }
    };
    for (const auto &row : ZSLBindingRows("enums.txt")) {
        if (row[0] == "enum") {
            closeEnumeration();
            current = Registry().GetType(row[1].c_str());
            // An unknown name gives the registry's null type, not a null pointer, so the flag is
            // what shows that the enumeration exists.
            ASSERT_TRUE(current->GetFlags() & ZSL_TYPE_ENUM) << row[1];
            expected = int(ZSLNumber(row[2]));
            found = 0;
            ++enumerations;
            continue;
        }
        const ZSLConstant *value = Registry().FindEnumValue(row[1].c_str());
        ASSERT_NE(value, nullptr) << row[1];
        // Values are found by name alone, so a name that belongs to another enumeration is caught
        // here.
        EXPECT_EQ(value->GetType(), current) << row[1];
        EXPECT_EQ(value->GetValue(), ZSLNumber(row[2])) << row[1];
        ++found;
        ++values;
    }
    closeEnumeration();
    // The loop accepts whatever rows it is given. The totals make sure that a shortened table does
    // not pass.
    EXPECT_EQ(enumerations, 56);
    EXPECT_EQ(values, 608);
}

// Most of the numbers are written out here, apart from the table, so a wrong value that stood in
// both the table and the registry would still be noticed.
TEST_F(ZSLEngineEnumsTest, TheIrregularValuesStayAsListed) {
    EXPECT_EQ(Value("ZM_OBJECT_DYNAMIC"), 0x108u);
    EXPECT_EQ(Value("ZM_OBJECT_NOTTOBELISTEDANDSAVED"), 0x23u);
    // Two names for one number, which the registry has to accept within its enumerations.
    EXPECT_EQ(Value("ZMANIMATION_TRANSITION_FROMNOW"), Value("ZMANIMATION_SUBANIMSSORTED"));
    EXPECT_EQ(Value("ZMANIMATION_TRANSITION_WARPSAMEPOS"), 0x1FB00u);
    EXPECT_EQ(Value("YXMESH_ALLFLAGS"), 0x7FF39Fu);
    EXPECT_EQ(Value("YXPLATFORM_UNKNOWN"), 0xFFFFFFFFu);
    EXPECT_EQ(Value("ZMCID_MAXCLASSID"), 58u);
    EXPECT_EQ(Value("ZMGRID_LAYER_FORMAT_NORMAL"), 0u);
}

TEST_F(ZSLEngineEnumsTest, MappedEnumerationsStandForTheirParameterTypes) {
    const auto rows = ZSLBindingRows("enum_mappings.txt");
    ASSERT_EQ(rows.size(), 26u);
    // A later mapping of a GUID replaces the earlier one.
    std::map<std::pair<ZMDWORD, ZMDWORD>, std::string> last;
    // Assigning to an existing key overwrites it, so each GUID ends up with the name from its last
    // row.
    for (const auto &row : rows)
        last[{ZSLNumber(row[1]), ZSLNumber(row[2])}] = row[0];
    // If two rows A and B share a GUID, looking it up must give B for both rows, while only B is
    // asked for its GUID in return.
    for (const auto &row : rows) {
        const ZMGUID guid = ZSLGuid(row[1], row[2]);
        const std::string &winner = last[{guid.d1, guid.d2}];
        EXPECT_EQ(manager->GetTypeFromParameterGuid(guid), Registry().GetType(winner.c_str())) << row[0];
        if (winner == row[0]) {
            EXPECT_EQ(manager->GetParameterGuidFromTypeName(row[0].c_str()), guid) << row[0];
        }
    }
    // The same lookup with the engine's own GUID constants, which ties the table's numbers to
    // them.
    EXPECT_EQ(manager->GetTypeFromParameterGuid(GUID_WRAPMODE), Registry().GetType("YXWRAP_MODE"));
    EXPECT_EQ(manager->GetTypeFromParameterGuid(GUID_KEY), Registry().GetType("ZMKEYBOARD"));
}

struct Key {
    // The name without its ZMKEY_ prefix, which the test puts in front.
    const char *name;
    int code;
};

// Up to F12 the keys have the PC's scan codes, which the kernel's key codes keep.
const Key kScanCodeKeys[] = {
    {"ESCAPE", KEY_ESC},
    {"1", KEY_1},
    {"2", KEY_2},
    {"3", KEY_3},
    {"4", KEY_4},
    {"5", KEY_5},
    {"6", KEY_6},
    {"7", KEY_7},
    {"8", KEY_8},
    {"9", KEY_9},
    {"0", KEY_0},
    {"MINUS", KEY_MINUS},
    {"EQUALS", KEY_EQUAL},
    {"BACK", KEY_BACKSPACE},
    {"TAB", KEY_TAB},
    {"Q", KEY_Q},
    {"W", KEY_W},
    {"E", KEY_E},
    {"R", KEY_R},
    {"T", KEY_T},
    {"Y", KEY_Y},
    {"U", KEY_U},
    {"I", KEY_I},
    {"O", KEY_O},
    {"P", KEY_P},
    {"LBRACKET", KEY_LEFTBRACE},
    {"RBRACKET", KEY_RIGHTBRACE},
    {"RETURN", KEY_ENTER},
    {"LCONTROL", KEY_LEFTCTRL},
    {"A", KEY_A},
    {"S", KEY_S},
    {"D", KEY_D},
    {"F", KEY_F},
    {"G", KEY_G},
    {"H", KEY_H},
    {"J", KEY_J},
    {"K", KEY_K},
    {"L", KEY_L},
    {"SEMICOLON", KEY_SEMICOLON},
    {"APOSTROPHE", KEY_APOSTROPHE},
    {"GRAVE", KEY_GRAVE},
    {"LSHIFT", KEY_LEFTSHIFT},
    {"BACKSLASH", KEY_BACKSLASH},
    {"Z", KEY_Z},
    {"X", KEY_X},
    {"C", KEY_C},
    {"V", KEY_V},
    {"B", KEY_B},
    {"N", KEY_N},
    {"M", KEY_M},
    {"COMMA", KEY_COMMA},
    {"PERIOD", KEY_DOT},
    {"SLASH", KEY_SLASH},
    {"RSHIFT", KEY_RIGHTSHIFT},
    {"MULTIPLY", KEY_KPASTERISK},
    {"LMENU", KEY_LEFTALT},
    {"SPACE", KEY_SPACE},
    {"CAPITAL", KEY_CAPSLOCK},
    {"F1", KEY_F1},
    {"F2", KEY_F2},
    {"F3", KEY_F3},
    {"F4", KEY_F4},
    {"F5", KEY_F5},
    {"F6", KEY_F6},
    {"F7", KEY_F7},
    {"F8", KEY_F8},
    {"F9", KEY_F9},
    {"F10", KEY_F10},
    {"NUMLOCK", KEY_NUMLOCK},
    {"SCROLL", KEY_SCROLLLOCK},
    {"NUMPAD7", KEY_KP7},
    {"NUMPAD8", KEY_KP8},
    {"NUMPAD9", KEY_KP9},
    {"SUBTRACT", KEY_KPMINUS},
    {"NUMPAD4", KEY_KP4},
    {"NUMPAD5", KEY_KP5},
    {"NUMPAD6", KEY_KP6},
    {"ADD", KEY_KPPLUS},
    {"NUMPAD1", KEY_KP1},
    {"NUMPAD2", KEY_KP2},
    {"NUMPAD3", KEY_KP3},
    {"NUMPAD0", KEY_KP0},
    {"DECIMAL", KEY_KPDOT},
    {"F11", KEY_F11},
    {"F12", KEY_F12},
};

// An extended key sends the scan code of the key it doubles, after a prefix.
const Key kExtendedKeys[] = {
    {"NUMPADENTER", KEY_ENTER}, {"RCONTROL", KEY_LEFTCTRL}, {"DIVIDE", KEY_SLASH},
    {"RMENU", KEY_LEFTALT},     {"HOME", KEY_KP7},          {"UP", KEY_KP8},
    {"PRIOR", KEY_KP9},         {"LEFT", KEY_KP4},          {"RIGHT", KEY_KP6},
    {"END", KEY_KP1},           {"DOWN", KEY_KP2},          {"NEXT", KEY_KP3},
    {"INSERT", KEY_KP0},        {"DELETE", KEY_KPDOT},
};

TEST_F(ZSLEngineEnumsTest, KeysHaveThePCsScanCodes) {
    const ZSLType *keyboard = Registry().GetType("ZMKEYBOARD");
    for (const Key &key : kScanCodeKeys) {
        const std::string name = std::string("ZMKEY_") + key.name;
        EXPECT_EQ(EnumOf(name.c_str()), keyboard) << name;
        EXPECT_EQ(Value(name.c_str()), ZMDWORD(key.code)) << name;
    }
    // The prefix becomes an added 0x80. UP doubles the keypad's 8, whose code is 0x48, and so has
    // the value 0xC8.
    for (const Key &key : kExtendedKeys) {
        const std::string name = std::string("ZMKEY_") + key.name;
        EXPECT_EQ(Value(name.c_str()), ZMDWORD(0x80 + key.code)) << name;
    }
}

TEST_F(ZSLEngineEnumsTest, ScriptsReadTheValues) {
    const std::vector<std::pair<std::string, std::string>> hosts = {
        {"a", "int"}, {"b", "int"}, {"c", "int"}, {"d", "int"}, {"e", "int"}};
    for (BOOL release : {FALSE, TRUE}) {
        SCOPED_TRACE(release ? "machine code" : "word code");
        std::string messages;
        // The first value goes through a variable of the enumeration's type before it reaches an
        // int, the others are assigned directly. The last statement compares a value that has the
        // top bit set with the same number written in the script.
        ASSERT_TRUE(
            CompileScript("void main() {\n ZM_CLASSID cid = ZMCID_3DENTITY;\n a = cid;\n b = ZMKEY_SPACE;\n"
                          " c = YXPLATFORM_UNKNOWN;\n d = ZM_OBJECT_IOMASK;\n"
                          " e = ZM_OBJECT_IOMASK == 0xF0000000;\n}\n",
                          release, hosts, &messages))
            << messages;
        ASSERT_EQ(RunScript(), ZSL_STATE_HALTED);
        EXPECT_EQ(*HostWord("a"), 33u);
        EXPECT_EQ(*HostWord("b"), 57u);
        // The host is an int, so the script sees -1 here; the word read back shows the same bits
        // without a sign.
        EXPECT_EQ(*HostWord("c"), 0xFFFFFFFFu);
        EXPECT_EQ(*HostWord("d"), 0xF0000000u);
        // True arrives in an int as 1.
        EXPECT_EQ(*HostWord("e"), 1u);
    }
}

TEST_F(ZSLEngineEnumsTest, AKeyboardVariableExchangesValuesWithAKeyParameter) {
    // The script type that values of the key parameter type reach scripts as.
    const ZSLType *type = manager->GetTypeFromParameterGuid(GUID_KEY);
    ASSERT_EQ(type, Registry().GetType("ZMKEYBOARD"));
    // The input manager registers the key type: here a copy of the integer type.
    ZMParameterTypeDesc keyType = *m_Parameters.Manager()->GetParameterTypeDescriptionByGuid(GUID_INT);
    // Everything but the GUID and the name is taken over from the integer type, so a key is stored
    // and copied as an int is. The type has to be registered before a parameter of it is made.
    keyType.m_Guid = GUID_KEY;
    keyType.m_TypeName = "Keyboard Key";
    ASSERT_EQ(m_Parameters.Manager()->RegisterParameterType(keyType), ZMERR_OK);
    ZMParameterLocal *key = m_Parameters.Make<ZMParameterLocal>(GUID_KEY, "Key");
    // The value of ZMKEY_UP, 0x80 + 0x48, so that the script's condition holds.
    int code = 0xC8;
    ASSERT_EQ(key->SetValue(&code), ZMERR_OK);
    std::string messages;
    // The host is declared with the type found through the GUID, not with a name written here.
    ASSERT_TRUE(CompileScript("void main() {\n if (key == ZMKEY_UP)\n  key = ZMKEY_SPACE;\n}\n", TRUE,
                              {{"key", type->GetName()->CStr()}}, &messages))
        << messages;
    ZMDWORD word = 0;
    // The value makes a full round: from the parameter into a word, into the script's host, and
    // from the host word back into the parameter.
    ASSERT_EQ(key->GetValue(&word), ZMERR_OK);
    ASSERT_EQ(RunScript({{"key", word}}), ZSL_STATE_HALTED);
    ASSERT_EQ(key->SetValue(HostWord("key")), ZMERR_OK);
    ASSERT_EQ(key->GetValue(&code), ZMERR_OK);
    // 57 is ZMKEY_SPACE. Had the comparison in the script failed, the parameter would still hold
    // 200.
    EXPECT_EQ(code, 57);
    m_Parameters.Release(key);
}

TEST_F(ZSLEngineEnumsTest, ANameAnotherBinderTookKeepsItsValueAndTheBinderGoesOn) {
    // The group of the global functions holds the enumerations: without it,
    // the binder meets one value name taken by another enumeration.
    ASSERT_TRUE(Registry().RemoveGroup(ZSLRegistry::FIRST_GROUP - 1, FALSE));
    // Confirms that the enumerations are really gone, since a name that is no longer registered
    // gives the null type.
    ASSERT_EQ(Registry().GetType("ZMKEYBOARD"), Registry().GetNullType());
    ASSERT_TRUE(Registry().BeginGroup(ZSLRegistry::AUTOMATIC_GROUP));
    ASSERT_TRUE(Registry().RegisterEnum("Earlier"));
    // The number 7 differs from the key's usual 57, so the checks below can tell which
    // registration was kept.
    ASSERT_TRUE(Registry().RegisterEnumValue("Earlier", "ZMKEY_SPACE", 7));
    // Counted before the binder runs, because only refusals added by this run matter.
    const size_t refusals = manager->GetRefusedRegistrations().size();
    manager->RegisterEngineEnums();
    EXPECT_EQ(EnumOf("ZMKEY_SPACE"), Registry().GetType("Earlier"));
    EXPECT_EQ(Value("ZMKEY_SPACE"), 7u);
    // ZMKEY_CAPITAL is another value of the enumeration that met the taken name, so finding it
    // shows that the rest of that enumeration was still registered.
    EXPECT_EQ(EnumOf("ZMKEY_CAPITAL"), Registry().GetType("ZMKEYBOARD"));
    EXPECT_EQ(Value("ZMKEY_CAPITAL"), 58u);
    EXPECT_EQ(Value("CHANNELTYPE_FLOAT4"), 4u) << "the last value";
    EXPECT_EQ(manager->GetRefusedRegistrations().size(), refusals) << "refused silently";
    EXPECT_EQ(Context().GetConsoleTexts(), std::vector<std::string>{});
}

} // namespace
