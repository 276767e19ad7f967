/*
 * Checks the manager from the outside: the plugin records, its creation and removal in a context,
 * the settings it binds, its flags and the parameter types it maps. The ZSLPluginTest cases work
 * without the fixture, while the ZSLManagerTest cases start from a context that already holds a
 * manager. Settings are changed through the context's variable manager, and the effect is read
 * back from the manager's machine, compiler or flags. Expected settings and type mappings come
 * from text files, so those tests follow the rows found there.
 */
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMVariableManager.h"
#include "script/compiler/ZSLCompiler.h"
#include "script/manager/tests/ZSLManagerFixture.h"

#include <fstream>
#include <iterator>

namespace {

using ZSLManagerTest = ZSLManagerFixture;

// Two hexadecimal words parted by white space become the two halves of the GUID, so "4F243100
// 28AB3F51" gives ZMGUID(0x4F243100, 0x28AB3F51). Text that does not yield both words fails the
// expectation and shows itself in the message, but the function still returns, with zero for a
// word that was not read.
ZMGUID ReadGuid(const std::string &iText) {
    unsigned d1 = 0, d2 = 0;
    EXPECT_EQ(sscanf(iText.c_str(), "%x %x", &d1, &d2), 2) << iText;
    return ZMGUID(d1, d2);
}

TEST(ZSLPluginTest, TheTwoRecords) {
    struct Expected {
        int index;
        ZMGUID guid;
        int type;
        const char *description, *summary;
        bool functions;
    };
    // Index 7 expects the same record as index 1: an index past the last record must still give
    // the manager's record.
    const Expected records[] = {
        {0, ZSL_BEHAVIORS_GUID, ZM_PLUGIN_BEHAVIOR_DLL, "Zormanel Script Language Building Blocks",
         "ZSL Building Blocks", false},
        {1, ZSL_MANAGER_GUID, ZM_PLUGIN_MANAGER_DLL, "Zormanel Script Language Manager", "ZSL Manager", true},
        {7, ZSL_MANAGER_GUID, ZM_PLUGIN_MANAGER_DLL, "Zormanel Script Language Manager", "ZSL Manager", true},
    };
    for (const Expected &e : records) {
        SCOPED_TRACE(e.index);
        const ZMPluginInfo *info = ZSL::ZMGetPluginInfo(e.index);
        EXPECT_EQ(info->m_GUID, e.guid);
        EXPECT_EQ(info->m_Type, e.type);
        EXPECT_STREQ(info->m_Description.CStr(), e.description);
        EXPECT_STREQ(info->m_Summary.CStr(), e.summary);
        EXPECT_STREQ(info->m_Author.CStr(), "Zormanel");
        EXPECT_EQ(info->m_Version, 1u);
        // Compared as present or absent, since the addresses themselves do not matter. The
        // building blocks' record carries neither function.
        EXPECT_EQ(info->m_InitInstanceFct != nullptr, e.functions);
        EXPECT_EQ(info->m_ExitInstanceFct != nullptr, e.functions);
    }
}

TEST(ZSLPluginTest, WithoutTheStringTypeNoManagerIsMade) {
    // A plain TEST with its own registry and context, because the fixture would bring a manager
    // that was already made and this case is about creation failing.
    ZMTestClassRegistry registry;
    ZMTestContext context;
    EXPECT_EQ(ZSL::InitInstance(&context), ZMERROR(0xA002));
    EXPECT_EQ(context.GetManagerByGuid(ZSL_MANAGER_GUID), nullptr);
    // The order counts: the cause is reported first, then the failure of the manager that follows
    // from it.
    EXPECT_EQ(context.GetConsoleTexts(), (std::vector<std::string>{"'ZSL Script' parameter creation failed.",
                                                                   "ZSL manager creation failed."}));
    for (const ZMConsoleLine &line : context.GetConsoleLines())
        EXPECT_TRUE(line.beep);
}

TEST_F(ZSLManagerTest, TheManagerOfTheContext) {
    ASSERT_NE(manager, nullptr);
    EXPECT_STREQ(manager->GetName(), "ZSL Manager");
    EXPECT_EQ(manager->GetGuid(), ZMGUID(0x4F243100, 0x28AB3F51));
    EXPECT_EQ(manager->GetValidFunctionsMask(), 0x20C221u);
    // Compared as a whole and not masked, so any further flag set at creation would fail here.
    EXPECT_EQ(*manager->GetFlags(), ZSL_FLAG_NO_SCRIPT);
    EXPECT_EQ(manager->LoadData(nullptr, nullptr), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(ZSLRefusalsButDuplicateAccessors(*manager).size(), 2u)
        << "the render classes' second scene object and the class still to be bound";
    // Leaving must undo both things that creation did to the context: the manager is no longer
    // found by its GUID, and the settings are gone from the variable manager.
    ZSL::ExitInstance(&Context());
    EXPECT_EQ(Context().GetManagerByGuid(ZSL_MANAGER_GUID), nullptr);
    EXPECT_EQ(Context().GetVariableManager()->GetVariable("ZSL/Stack Size"), nullptr) << "settings unbound";
    // Makes a manager again, so that the context ends the test with one, as it began.
    ZSL::InitInstance(&Context());
}

TEST_F(ZSLManagerTest, TheScriptParameterTypeHoldsTheDefaultScript) {
    // Binary mode, because the bytes are compared as they are stored, without any translation of
    // line ends.
    std::ifstream file(std::string(TUNDREL_TEST_DATA) + "/default_script.bin", std::ios::binary);
    std::string expected((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file that cannot be opened reads as an empty string, so this stops the test before an
    // empty text is taken for the expected script.
    ASSERT_EQ(expected.size(), 42u);
    ZMParameterManager *types = m_Parameters.Manager();
    const ZMParameterTypeDesc *desc = types->GetParameterTypeDescriptionByGuid(ZSL_SCRIPT_PARAMETER_GUID);
    ASSERT_NE(desc, nullptr);
    EXPECT_STREQ(desc->m_TypeName.CStr(), "ZSL Script");
    EXPECT_EQ(desc->m_DerivedFrom, GUID_STRING);
    ZMParameter *parameter = m_Parameters.Make<ZMParameterLocal>(ZSL_SCRIPT_PARAMETER_GUID);
    ASSERT_EQ(parameter->GetDataSize(), 42);
    // The explicit length makes this a comparison of all 42 bytes; without it the string would end
    // at the first zero byte.
    EXPECT_EQ(std::string(static_cast<const char *>(parameter->GetReadDataPtr()), 42), expected);
    m_Parameters.Release(parameter);
}

TEST_F(ZSLManagerTest, TheSettingsAreBoundWithTheirDefaults) {
    ZMVariableManager *variables = Context().GetVariableManager();
    // The columns of a row are name, default value, representation and description.
    for (const std::vector<std::string> &row : ZSLReadRows("settings.txt")) {
        SCOPED_TRACE(row[0]);
        ASSERT_EQ(row.size(), 4u);
        ZMVariable *variable = variables->GetVariable(row[0].c_str());
        ASSERT_NE(variable, nullptr);
        EXPECT_STREQ(variable->GetDescription(), row[3].c_str());
        // A variable may have no representation at all. Null counts as the empty text here, since
        // std::string must not be built from a null pointer.
        EXPECT_EQ(std::string(variable->GetRepresentation() ? variable->GetRepresentation() : ""), row[2]);
        // Reset first, so that the value read next is the default itself and not whatever the
        // variable held before.
        variable->ResetToDefault();
        int value = -1;
        EXPECT_EQ(variables->GetValue(row[0].c_str(), value), 1);
        EXPECT_EQ(value, std::stoi(row[1]));
    }
    // The loop has put the settings back to their defaults, so the machine and compiler must now
    // show them too.
    EXPECT_EQ(manager->GetMachine()->GetStackSize(), 1024);
    EXPECT_EQ(manager->GetMachine()->GetDataSize(), 0x40000);
    EXPECT_TRUE(manager->GetCompiler()->GetDebugCheck());
    EXPECT_TRUE(manager->GetCompiler()->GetShowWarnings());
}

// The rows run in order on one manager, with no reset between them, so an expectation includes
// what earlier rows left behind. Stack size 64 goes back to 1024 through the row with 0, and the
// last row brings the data size back from 8192 to 0x40000.
TEST_F(ZSLManagerTest, ASizeOfZeroOrLessIsTheDefault) {
    ZMVariableManager *variables = Context().GetVariableManager();
    const struct {
        const char *name;
        int value, stack, data;
    } cases[] = {
        {"ZSL/Stack Size", 64, 64, 0x40000},   {"ZSL/Stack Size", 0, 1024, 0x40000},
        {"ZSL/Stack Size", -5, 1024, 0x40000}, {"ZSL/Data Size", 8192, 1024, 8192},
        {"ZSL/Data Size", 0, 1024, 0x40000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.value);
        EXPECT_EQ(variables->SetValue(c.name, c.value), 1);
        EXPECT_EQ(manager->GetMachine()->GetStackSize(), c.stack);
        EXPECT_EQ(manager->GetMachine()->GetDataSize(), c.data);
    }
}

// Both values set here are the ones already in force. The data version and the stack's address are
// taken beforehand, because a rebuilt area could have the same size and go unnoticed by a size
// check.
TEST_F(ZSLManagerTest, TheSameSizeAgainKeepsTheAreas) {
    ZMVariableManager *variables = Context().GetVariableManager();
    const ZMDWORD version = manager->GetMachine()->GetDataVersion();
    const ZMDWORD *stack = manager->GetMachine()->GetStackBase();
    variables->SetValue("ZSL/Stack Size", 1024);
    variables->SetValue("ZSL/Data Size", 0x40000);
    EXPECT_EQ(manager->GetMachine()->GetDataVersion(), version);
    EXPECT_EQ(manager->GetMachine()->GetStackBase(), stack);
}

// While playing, a new size is only noted in a flag; the machine keeps its old areas until the
// manager is paused or reset, which applies the size and clears the flag.
TEST_F(ZSLManagerTest, ASizeChangeWhilePlayingWaitsForAPauseOrAReset) {
    ZMVariableManager *variables = Context().GetVariableManager();
    Context().Play();
    ASSERT_TRUE(Context().IsPlaying());
    variables->SetValue("ZSL/Stack Size", 300);
    EXPECT_EQ(manager->GetMachine()->GetStackSize(), 1024);
    EXPECT_EQ(*manager->GetFlags() & ZSL_FLAG_SIZE_CHANGE_WAITING, ZSL_FLAG_SIZE_CHANGE_WAITING);
    // Without scripts a reset does nothing, a waiting change included.
    manager->OnReset();
    EXPECT_EQ(manager->GetMachine()->GetStackSize(), 1024);
    manager->OnPause();
    EXPECT_EQ(manager->GetMachine()->GetStackSize(), 300);
    EXPECT_EQ(*manager->GetFlags() & ZSL_FLAG_SIZE_CHANGE_WAITING, 0u);

    // A second change, so that the reset below has something to apply. It needs the no-script flag
    // cleared, since with that flag set OnReset leaves the change waiting, as seen above.
    variables->SetValue("ZSL/Data Size", 5000);
    *manager->GetFlags() &= ~ZSL_FLAG_NO_SCRIPT; // as a script record does
    manager->OnReset();
    EXPECT_EQ(manager->GetMachine()->GetDataSize(), 5000);
    EXPECT_EQ(*manager->GetFlags() & ZSL_FLAG_SIZE_CHANGE_WAITING, 0u);
}

// Unlike the sizes, these two switches touch no area of the machine, so they take effect during
// play and never raise the waiting flag. Changing one must leave the other as it was.
TEST_F(ZSLManagerTest, CompilerOptionsChangeAtOnceAlsoWhilePlaying) {
    ZMVariableManager *variables = Context().GetVariableManager();
    Context().Play();
    variables->SetValue("ZSL/Debug Check", 0);
    EXPECT_FALSE(manager->GetCompiler()->GetDebugCheck());
    EXPECT_TRUE(manager->GetCompiler()->GetShowWarnings());
    variables->SetValue("ZSL/Show Warnings", 0);
    EXPECT_FALSE(manager->GetCompiler()->GetShowWarnings());
    variables->SetValue("ZSL/Debug Check", 1);
    EXPECT_TRUE(manager->GetCompiler()->GetDebugCheck());
    EXPECT_EQ(*manager->GetFlags() & ZSL_FLAG_SIZE_CHANGE_WAITING, 0u);
}

TEST_F(ZSLManagerTest, ClearingAllMarksTheManagerEmpty) {
    *manager->GetFlags() = ZSL_FLAG_SAVE_ALWAYS | ZSL_FLAG_SAVE_WITHOUT_GLOBALS;
    // Clearing works on single bits: the save-always flag goes, the no-script flag comes, and the
    // flag for saving without globals survives.
    EXPECT_EQ(manager->PostClearAll(), ZMERR_OK);
    EXPECT_EQ(*manager->GetFlags(), ZSL_FLAG_NO_SCRIPT | ZSL_FLAG_SAVE_WITHOUT_GLOBALS);
}

TEST_F(ZSLManagerTest, InternedStringsAreOneCopy) {
    XString *text = manager->InternString("Global ZSL");
    EXPECT_STREQ(text->CStr(), "Global ZSL");
    // The pointers are compared, not the texts: equal text must give the very same object.
    EXPECT_EQ(manager->InternString("Global ZSL"), text);
}

TEST_F(ZSLManagerTest, TheBuiltInParameterTypes) {
    // Every row is mapped when its type is declared, else refused by name:
    // the types of the class binders are still to come.
    std::vector<std::string> refused;
    for (const std::vector<std::string> &row : ZSLReadRows("parameter_types.txt")) {
        SCOPED_TRACE(row[0]);
        ASSERT_EQ(row.size(), 2u);
        ZMGUID guid = ReadGuid(row[1]);
        ZSLType *type = Registry().GetType(row[0].c_str());
        // An unknown name gives the registry's null type, an object of its own, so the test
        // compares with that and not with nullptr.
        if (type == Registry().GetNullType()) {
            refused.push_back("MapTypeToParameterGuid " + row[0]);
            EXPECT_EQ(manager->GetTypeFromParameterGuid(guid), nullptr);
            continue;
        }
        EXPECT_EQ(manager->GetTypeFromParameterGuid(guid), type);
        EXPECT_EQ(manager->GetParameterGuidFromTypeName(row[0].c_str()), guid);
    }
    EXPECT_EQ(refused.size(), 1u);
    // The render classes declare the core's scene object again first.
    refused.insert(refused.begin(), "RegisterClass ZMSceneObject");
    // Compared in order and in full, which is why the scene object's entry had to be put at the
    // front.
    EXPECT_EQ(ZSLRefusalsButDuplicateAccessors(*manager), refused);
    // The 13 rows of value types, the 24 object classes the core and render
    // class declarations name, 25 GUIDs of engine enumerations (two share
    // one), "Attribute" and "Message".
    EXPECT_EQ(manager->GetParameterGuidTable()->Size(), 13 + 24 + 25 + 2);
}

} // namespace
