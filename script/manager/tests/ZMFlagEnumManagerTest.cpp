// The flag-and-enum bridge: after a load, the composition's own enumeration
// and flag types are script enumerations; conflicts go to the console.

#include "script/manager/ZMFlagEnumManager.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "script/manager/tests/ZSLManagerFixture.h"

namespace {

// Two distinct keys, so that a test can have two types registered at the same time, or drop one
// and add another between loads.
const ZMGUID kSpeed(0x5EED0001, 0x5EED0001);
const ZMGUID kOther(0x5EED0002, 0x5EED0002);

// The bridge puts this after the conflicts of a load: one console line holds a sentence per
// conflict, then this title and the rule of 60 dashes once.
const std::string kTitle = "ZSL Binding Flags & Enums Error\n" + std::string(60, '-') + "\n";

// What the load leaves of the composition's types before the post-load
// callbacks run: each user type registered and flagged as such.
class ZMFlagEnumManagerTest : public ZSLManagerFixture {
protected:
    // The base fixture is built first, so its context already exists when the bridge registers
    // with it.
    ZMFlagEnumManagerTest() {
        ZMFEMgr::InitInstance(&Context());
        bridge = static_cast<ZMFlagEnumManager *>(Context().GetManagerByGuid(FLAG_ENUM_MANAGER_GUID));
    }
    // Runs before the base fixture's destructor, so the bridge leaves while the context is still
    // there.
    ~ZMFlagEnumManagerTest() override { ZMFEMgr::ExitInstance(&Context()); }

    ZMParameterManager &Types() { return *m_Parameters.Manager(); }
    // Registers an enumeration and marks it as the user's. iFlags adds further type bits, such as
    // the hidden or the flags bit, and 0 adds none.
    ZMParameterTypeDesc *AddUserEnum(ZMGUID iGuid, const char *iName, const char *iDeclaration,
                                     ZMDWORD iFlags = 0) {
        EXPECT_EQ(Types().RegisterEnumType(iGuid, iName, iDeclaration), ZMERR_OK) << iName;
        ZMParameterTypeDesc *type = Types().GetParameterTypeDescriptionByGuid(iGuid);
        // The bits are added, not assigned, so what the registration set stays. Without the user
        // bit the bridge passes the type over, as it does with "BuiltIn" below.
        type->m_TypeFlags |= ZM_PARAMETERTYPE_USER | iFlags;
        return type;
    }
    void Load() { Context().ExecuteManagersPostLoad(); }
    // The console lines of the bridge: the script manager's post-load, which
    // runs after the bridge's, ends each load with its compile summary.
    std::vector<ZMConsoleLine> BridgeLines() {
        // Just the exact summary of a compilation with nothing to report is dropped. A summary
        // that counts an error or a warning stays in the list and breaks the comparisons that use
        // it.
        std::vector<ZMConsoleLine> lines;
        for (const ZMConsoleLine &line : Context().GetConsoleLines())
            if (line.text != "# 0 error(s), 0 warning(s)")
                lines.push_back(line);
        return lines;
    }
    std::vector<std::string> BridgeTexts() {
        std::vector<std::string> texts;
        for (const ZMConsoleLine &line : BridgeLines())
            texts.push_back(line.text);
        return texts;
    }

    const ZSLType *Type(const char *iName) { return Registry().GetType(iName); }
    // An unknown name gives the registry's null type and not a null pointer, so the comparison has
    // to be with that type.
    bool Declared(const char *iName) { return Type(iName) != Registry().GetNullType(); }
    const ZSLConstant *Value(const char *iName) { return Registry().FindEnumValue(iName); }
    // The requests of the manager's own reason.
    std::vector<ZMUICallbackStruct> BridgeRequests() {
        // Requests add up over the loads of a test, and clearing the console does not remove them.
        // Counts in the tests are therefore totals since the fixture was made.
        std::vector<ZMUICallbackStruct> requests;
        for (const ZMUICallbackStruct &request : Context().GetUIRequests())
            if (request.Reason == ZM_UICALLBACK_USERTYPES)
                requests.push_back(request);
        return requests;
    }

    // Fetched once, in the constructor. A test that takes the bridge out and registers a new one
    // leaves this pointer at the old one and must not use it afterwards.
    ZMFlagEnumManager *bridge = nullptr;
};

TEST_F(ZMFlagEnumManagerTest, TheManagerOfTheModule) {
    ZMPluginInfo *info = ZMFEMgr::ZMGetPluginInfo(0);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->m_GUID, ZMGUID(0x55DA38DE, 0x73F86071));
    EXPECT_STREQ(info->m_Description.CStr(), "Bind User's Flags and Enums in ZSL on file load");
    EXPECT_STREQ(info->m_Author.CStr(), "Zormanel");
    EXPECT_STREQ(info->m_Summary.CStr(), "ZMFlagEnumManager");
    EXPECT_EQ(info->m_Version, 0x00010000u);
    EXPECT_EQ(info->m_Type, ZM_PLUGIN_MANAGER_DLL);
    ASSERT_NE(bridge, nullptr);
    EXPECT_STREQ(bridge->GetName(), "ZMFlagEnumManager");
    EXPECT_EQ(bridge->GetValidFunctionsMask(), 0x8010u);
    // The high number puts the bridge's post-load ahead of managers with the default priority, so
    // the types are declared before those managers run.
    EXPECT_EQ(bridge->GetFunctionPriority(ZM_MANAGER_POSTLOAD), 10000);
    EXPECT_EQ(bridge->GetFunctionPriority(ZM_MANAGER_PRECLEARALL), 0);
    EXPECT_EQ(bridge->SaveData(nullptr), nullptr);
    // Leaving and entering go through the function pointers of the plugin information here. The
    // test ends with the manager registered again, so the fixture's destructor has one to remove.
    EXPECT_EQ(info->m_ExitInstanceFct(&Context()), ZMERR_OK);
    EXPECT_EQ(Context().GetManagerByGuid(FLAG_ENUM_MANAGER_GUID), nullptr);
    EXPECT_EQ(info->m_InitInstanceFct(&Context()), ZMERR_OK);
    EXPECT_NE(Context().GetManagerByGuid(FLAG_ENUM_MANAGER_GUID), nullptr);
}

TEST_F(ZMFlagEnumManagerTest, ScriptsUseAUserEnumerationAfterTheLoad) {
    AddUserEnum(kSpeed, "Speed", "Slow=0,Fast=1");
    Load();
    ASSERT_TRUE(Declared("Speed"));
    EXPECT_TRUE(Type("Speed")->GetFlags() & ZSL_TYPE_ENUM);
    ASSERT_NE(Value("Slow"), nullptr);
    EXPECT_EQ(Value("Slow")->GetValue(), 0u);
    EXPECT_EQ(Value("Fast")->GetValue(), 1u);
    EXPECT_EQ(Value("Fast")->GetType(), Type("Speed"));
    EXPECT_EQ(manager->GetTypeFromParameterGuid(kSpeed), Type("Speed"));
    EXPECT_EQ(BridgeTexts(), std::vector<std::string>{});

    // A script variable of the type exchanges its value with a parameter of it.
    ZMParameterLocal *speed = m_Parameters.Make<ZMParameterLocal>(kSpeed, "Speed");
    // Starts at 0, the value of Slow, so that the script's condition holds and the assignment is
    // reached.
    int value = 0;
    ASSERT_EQ(speed->SetValue(&value), ZMERR_OK);
    for (BOOL release : {FALSE, TRUE}) {
        std::string messages;
        ASSERT_TRUE(CompileScript("void main() {\n Speed s = Fast;\n if (v == Slow)\n  v = s;\n}\n", release,
                                  {{"v", "Speed"}}, &messages))
            << messages;
        // Filled with a value that is neither Slow nor Fast: if GetValue left it alone, the
        // script's condition would fail and v would not become 1.
        ZMDWORD word = 0xDEADBEEF;
        ASSERT_EQ(speed->GetValue(&word), ZMERR_OK);
        ASSERT_EQ(RunScript({{"v", word}}), ZSL_STATE_HALTED);
        // The word went in as 0, which equals Slow, so v took s, which is Fast, or 1.
        EXPECT_EQ(*HostWord("v"), 1u);
        value = 0;
        ASSERT_EQ(speed->SetValue(&value), ZMERR_OK);
    }
    m_Parameters.Release(speed);
}

TEST_F(ZMFlagEnumManagerTest, AFlagsTypeAndATypeOfBothKindsGiveTheirValues) {
    // Flags without numbers take one bit each in order: Red 1, Green 2, Blue 4.
    ASSERT_EQ(Types().RegisterFlagsType(kSpeed, "Lamps", "Red,Green,Blue"), ZMERR_OK);
    Types().GetParameterTypeDescriptionByGuid(kSpeed)->m_TypeFlags |= ZM_PARAMETERTYPE_USER;
    // Also carries the flags bit, yet its values come from the enumeration: Angry has no number
    // and follows Calm, so 3 + 1 = 4.
    AddUserEnum(kOther, "Moods", "Calm=3,Angry", ZM_PARAMETERTYPE_FLAGS);
    Load();
    ASSERT_TRUE(Declared("Lamps"));
    EXPECT_EQ(Value("Blue")->GetValue(), 4u);
    EXPECT_EQ(Value("Blue")->GetType(), Type("Lamps"));
    EXPECT_EQ(Value("Angry")->GetValue(), 4u) << "the enumeration's values";
    EXPECT_EQ(manager->GetTypeFromParameterGuid(kOther), Type("Moods"));
}

TEST_F(ZMFlagEnumManagerTest, ATypeNamedLikeAScriptTypeIsReported) {
    // An engine class, an engine enumeration, a value type, a keyword.
    for (const char *name : {"Vector", "ZM_CLASSID", "GUID", "while"}) {
        SCOPED_TRACE(name);
        // Drops the lines of the previous name, so that the count of one below belongs to this
        // load alone.
        Context().ClearConsole();
        ZMParameterTypeDesc *type = AddUserEnum(kOther, name, "Clash0,Clash1");
        Load();
        const std::vector<ZMConsoleLine> lines = BridgeLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].text, "<" + std::string(name) +
                                     "> enum/flag is already used in ZSLManager, please change it\n" +
                                     kTitle);
        EXPECT_TRUE(lines[0].beep);
        EXPECT_EQ(Value("Clash0"), nullptr) << "its values are not declared";
        // A clash of the type's name rejects the whole type: no values and no mapping from its
        // GUID.
        EXPECT_EQ(manager->GetTypeFromParameterGuid(kOther), nullptr);
        // Frees the GUID, which the next name in the loop registers again.
        ASSERT_EQ(Types().UnregisterParameterType(type->m_Guid), ZMERR_OK);
    }
    // Four names, four loads, four requests, although each of these loads ended in a clash.
    EXPECT_EQ(BridgeRequests().size(), 4u) << "the call follows every binding";
}

TEST_F(ZMFlagEnumManagerTest, AValueNamedLikeAnotherIsReportedAlone) {
    // The good value stands between two clashing ones, which shows that a clash skips that value
    // and the rest are still declared.
    AddUserEnum(kSpeed, "Meshes", "ZMCID_MESH=5,Plain=6,while=7");
    Load();
    EXPECT_EQ(BridgeTexts(),
              std::vector<std::string>{
                  "<Meshes: ZMCID_MESH>, value's name is already used in ZSL, please change it\n"
                  "<Meshes: while>, value's name is already used in ZSL, please change it\n" +
                  kTitle});
    // Had the user's value replaced the engine's, this would be 5.
    EXPECT_EQ(Value("ZMCID_MESH")->GetValue(), 32u) << "the engine's value stays";
    EXPECT_EQ(Value("ZMCID_MESH")->GetType(), Type("ZM_CLASSID"));
    ASSERT_NE(Value("Plain"), nullptr);
    EXPECT_EQ(Value("Plain")->GetType(), Type("Meshes"));
    EXPECT_EQ(manager->GetTypeFromParameterGuid(kSpeed), Type("Meshes")) << "the type is mapped";
}

TEST_F(ZMFlagEnumManagerTest, HiddenBuiltInAndEmptyTypesGiveNothing) {
    // Has the user bit like any bound type, so the hidden bit alone keeps it out.
    AddUserEnum(kSpeed, "Hidden", "Covert", ZM_PARAMETERTYPE_HIDDEN);
    ZMParameterTypeDesc *empty = AddUserEnum(kOther, "Empty", "Gone");
    // The type stays registered, but its enumeration loses its values and names. Both arrays are
    // cleared, since they describe the same entries.
    ZMEnumDesc *values = Types().GetEnumDescByType(empty->m_Index);
    values->m_Values.Clear();
    values->m_Names.Clear();
    // Registered directly and not through AddUserEnum, so it lacks the user bit.
    ASSERT_EQ(Types().RegisterEnumType(ZMGUID(0x5EED0003, 3), "BuiltIn", "Engine"), ZMERR_OK);
    Load();
    for (const char *name : {"Hidden", "Empty", "BuiltIn"})
        EXPECT_FALSE(Declared(name)) << name;
    EXPECT_EQ(Value("Covert"), nullptr);
    EXPECT_EQ(Value("Engine"), nullptr);
    EXPECT_EQ(BridgeTexts(), std::vector<std::string>{});
    const std::vector<ZMUICallbackStruct> requests = BridgeRequests();
    ASSERT_EQ(requests.size(), 1u) << "also when nothing was bound";
    // Both are zero because the request speaks of the whole binding. The request for a single type
    // carries that type's GUID in the first one.
    EXPECT_EQ(requests[0].Param1, 0u);
    EXPECT_EQ(requests[0].Param2, 0u);
    EXPECT_EQ(requests[0].Param3, ZM_USERTYPES_BOUND);
}

TEST_F(ZMFlagEnumManagerTest, EachLoadReplacesThePreviousBinding) {
    ZMParameterTypeDesc *speed = AddUserEnum(kSpeed, "Speed", "Slow,Fast");
    Load();
    // The second load meets the names that the first declared. They cause no conflict, because the
    // earlier binding is taken back before the new one is made.
    Load();
    EXPECT_TRUE(Declared("Speed"));
    EXPECT_EQ(BridgeTexts(), std::vector<std::string>{}) << "the same names again";
    ASSERT_EQ(Types().UnregisterParameterType(speed->m_Guid), ZMERR_OK);
    AddUserEnum(kOther, "Gear", "Low,High");
    // Speed is no longer a registered type, so its script declarations can vanish only if the
    // bridge removes what it declared before.
    Load();
    EXPECT_FALSE(Declared("Speed"));
    EXPECT_EQ(Value("Slow"), nullptr);
    EXPECT_TRUE(Declared("Gear"));
    EXPECT_EQ(BridgeRequests().size(), 3u);
    EXPECT_EQ(bridge->UnbindUserTypes(), TRUE);
    EXPECT_FALSE(Declared("Gear"));
    EXPECT_TRUE(Declared("ZM_CLASSID")) << "the engine's declarations stay";
}

// Notes, at its own post-load, whether the user enumeration is declared.
class PostLoadProbe : public ZMBaseManager {
public:
    // Keeps a reference to the registry, which must therefore outlive the probe's last post-load.
    PostLoadProbe(ZMContext *iContext, ZSLRegistry &iRegistry)
        : ZMBaseManager(iContext, ZMGUID(0x9B0BE, 1), "Probe"), m_Registry(iRegistry) {}
    ZMERROR PostLoad() override {
        sawSpeed = m_Registry.GetType("Speed") != m_Registry.GetNullType();
        ++calls;
        return ZMERR_OK;
    }
    ZMDWORD GetValidFunctionsMask() override { return ZM_MANAGER_POSTLOAD; }

    bool sawSpeed = false;
    // Tells a post-load that ran too early, with sawSpeed false and one call, from one that never
    // ran.
    int calls = 0;

private:
    ZSLRegistry &m_Registry;
};

TEST_F(ZMFlagEnumManagerTest, ItsPostLoadRunsBeforeThoseOfDefaultPriority) {
    // Registered before the bridge, as the script manager is.
    ZMFEMgr::ExitInstance(&Context());
    PostLoadProbe *probe = new PostLoadProbe(&Context(), Registry());
    ASSERT_EQ(Context().RegisterNewManager(probe), ZMERR_OK);
    // Now the probe is the older of the two. By order of registration it would run first, so the
    // bridge's priority has to decide.
    ZMFEMgr::InitInstance(&Context());
    AddUserEnum(kSpeed, "Speed", "Slow,Fast");
    Context().ExecuteManagersPostLoad();
    EXPECT_EQ(probe->calls, 1);
    EXPECT_TRUE(probe->sawSpeed);
}

TEST_F(ZMFlagEnumManagerTest, WithoutTheScriptManagerNothingIsBound) {
    AddUserEnum(kSpeed, "Speed", "Slow,Fast");
    ZSL::ExitInstance(&Context());
    Load();
    // Reads the console unfiltered: with the script manager gone there is no compile summary to
    // leave out.
    EXPECT_EQ(Context().GetConsoleTexts(), std::vector<std::string>{});
    EXPECT_EQ(BridgeRequests().size(), 0u);
    EXPECT_EQ(bridge->UnbindUserTypes(), 0);
    // Puts a script manager back and renews the fixture's pointer, which otherwise would still
    // refer to the one removed above.
    ZSL::InitInstance(&Context());
    manager = static_cast<ZSLManager *>(Context().GetManagerByGuid(ZSL_MANAGER_GUID));
}

TEST_F(ZMFlagEnumManagerTest, UnbindingOneTypeTurnsItsParametersIntoIntegers) {
    const ZMParameterTypeDesc *speed = AddUserEnum(kSpeed, "Speed", "Slow,Fast");
    Load();
    // Parameters of the context, where the replacement looks for them.
    ZMParameterLocal *local = Context().CreateParameterLocal("Local", kSpeed);
    ZMParameterOut *output = Context().CreateParameterOut("Out", kSpeed);
    ZMParameterIn *input = Context().CreateParameterIn("In", kSpeed);
    // A parameter of an unrelated type, to show that the replacement touches those of the unbound
    // type and not every parameter.
    ZMParameterLocal *other = Context().CreateParameterLocal("Other", GUID_FLOAT);
    ASSERT_TRUE(local && output && input && other);
    bridge->UnbindUserType(*speed);
    EXPECT_EQ(manager->GetTypeFromParameterGuid(kSpeed), nullptr);
    // Unbinding one type removes the mapping from its GUID but leaves the script declaration,
    // unlike UnbindUserTypes, which removes the declarations at once.
    EXPECT_TRUE(Declared("Speed")) << "until the next binding";
    const std::vector<ZMUICallbackStruct> requests = BridgeRequests();
    ASSERT_EQ(requests.size(), 2u);
    // The first request came from the load, the second from the unbinding. Its first parameter is
    // the address of a GUID held as an integer, hence the cast back to a pointer.
    EXPECT_EQ(*reinterpret_cast<const ZMGUID *>(uintptr_t(requests[1].Param1)), kSpeed);
    EXPECT_EQ(requests[1].Param3, ZM_USERTYPE_UNBOUND);
    EXPECT_EQ(local->GetGUID(), GUID_INT);
    EXPECT_EQ(output->GetGUID(), GUID_INT);
    EXPECT_EQ(input->GetGUID(), GUID_INT);
    EXPECT_EQ(other->GetGUID(), GUID_FLOAT);
}

} // namespace
