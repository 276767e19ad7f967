#include "engine/behavior/ZMBehaviorManager.h"
#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/behavior/ZMEngineStartUp.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMTimeManager.h"
#include "engine/testing/ZMScopedLink.h"
#include "engine/testing/behavior/ZMTestScriptOwner.h"
#include "foundation/system/YxSharedLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the listed library declares, in order.
struct Listed {
    std::string name;
    ZMGUID guid;
    ZMDWORD version;
    // The plug-in type; 4 is a building block.
    int type = ZM_PLUGIN_BEHAVIOR_DLL;
    const char *description = nullptr;
};
std::vector<Listed> g_Listed;
int g_DeclarationCalls = 0;

void DeclareListed(XObjectDeclarationArray *oDeclarations) {
    ++g_DeclarationCalls;
    for (const Listed &listed : g_Listed) {
        ZMObjectDeclaration *declaration = ZMCreateObjectDeclaration(listed.name.c_str());
        declaration->SetGuid(listed.guid);
        declaration->SetVersion(listed.version);
        declaration->SetType(listed.type);
        declaration->SetDescription(listed.description);
        if (listed.name == "Beta")
            declaration->NeedManager(ZM_TIMEMANAGER_GUID);
        ZMRegisterBehavior(*oDeclarations, declaration);
    }
}

constexpr ZMGUID kAlpha(0xA1, 1);
constexpr ZMGUID kBeta(0xB2, 2);
constexpr ZMGUID kOtherKind(0xC3, 3);

std::vector<ZMGUID> Guids(const XArray<ZMGUID> *iList) {
    return iList ? std::vector<ZMGUID>(iList->Begin(), iList->End()) : std::vector<ZMGUID>{};
}

class PluginDeclarations : public ::testing::Test {
protected:
    PluginDeclarations() {
        g_Listed.clear();
        g_DeclarationCalls = 0;
        ZMStartUp();
    }
    ~PluginDeclarations() override {
        for (ZMContext *context : m_Contexts)
            ZMCloseContext(context);
        ZMShutdown();
    }

    ZMPluginManager *Plugins() { return ZMGetPluginManager(); }

    // A library of one building-block plug-in declaring what is listed.
    ZMPluginEntry *RegisterLibrary(ZMGUID iGuid, std::vector<Listed> iListed) {
        g_Listed = std::move(iListed);
        ZMPluginInfo info;
        info.m_GUID = iGuid;
        info.m_Type = ZM_PLUGIN_BEHAVIOR_DLL;
        Plugins()->RegisterStaticPlugin(0, &info, DeclareListed, nullptr);
        Plugins()->RegisterStaticLibrary("Blocks", 1);
        return Plugins()->GetPluginEntry(ZM_PLUGIN_BEHAVIOR_DLL,
                                         Plugins()->GetPluginCount(ZM_PLUGIN_BEHAVIOR_DLL) - 1);
    }

    ZMContext *NewContext() {
        ZMContext *context = nullptr;
        ZMCreateContext(&context);
        m_Contexts.push_back(context);
        return context;
    }

    // A started script of the building block, run by the behavior manager.
    static ZMBehavior *StartBlock(ZMContext *iContext, ZMGUID iBlock) {
        ZMTestScriptOwner *owner = ZMTestScriptOwner::Create(iContext, "Owner");
        ZMBehavior *script = static_cast<ZMBehavior *>(iContext->CreateObject(ZMCID_BEHAVIOR, "Script"));
        script->InitFromGuid(iBlock);
        owner->AddScript(script);
        script->Activate(TRUE);
        ZMGetBehaviorManager(iContext)->AddObject(owner);
        return script;
    }

    static void RunFrame(ZMContext *iContext) {
        iContext->ExecuteManagersPreProcess();
        ZMGetBehaviorManager(iContext)->Execute(20);
        iContext->ExecuteManagersPostProcess();
    }

    std::vector<ZMContext *> m_Contexts;
    ZMTestScriptOwner::Calls m_ScriptOwners;
};

TEST_F(PluginDeclarations, ABlockLibrarysDeclarationsAreFiledUnderItsIndexInCategory) {
    ZMPluginEntry *first = RegisterLibrary(ZMGUID(0x10, 0), {});
    ZMPluginEntry *second = RegisterLibrary(
        ZMGUID(0x11, 0),
        {{"Alpha", kAlpha, 1}, {"Beta", kBeta, 1}, {"Not a block", kOtherKind, 1, ZM_PLUGIN_MANAGER_DLL}});
    ASSERT_EQ(second->m_IndexInCategory, 1);
    EXPECT_EQ(Guids(second->m_BehaviorsInfo), (std::vector<ZMGUID>{kAlpha, kBeta}));
    EXPECT_EQ(Guids(first->m_BehaviorsInfo), std::vector<ZMGUID>{});
    ASSERT_EQ(ZMGetObjectDeclarationCount(), 2) << "only building blocks are filed";
    EXPECT_EQ(ZMGetObjectDeclarationFromGuid(kOtherKind), nullptr);
    EXPECT_EQ(ZMGetObjectDeclarationFromGuid(kAlpha)->GetPluginIndex(), 1);

    EXPECT_EQ(Plugins()->FindPluginByGuid(kAlpha, ZM_PLUGIN_BEHAVIOR_DLL), second);
    EXPECT_EQ(Plugins()->FindPluginByGuid(ZMGUID(0x10, 0), ZM_PLUGIN_BEHAVIOR_DLL), first);
    EXPECT_EQ(Plugins()->FindPluginByGuid(kAlpha, -1), nullptr)
        << "only the building-block category falls back";
    EXPECT_EQ(Plugins()->FindPluginByGuid(ZMGUID(0xDEAD, 0), ZM_PLUGIN_BEHAVIOR_DLL), nullptr);

    int library = -1;
    XArray<ZMGUID> managers;
    ASSERT_TRUE(ZMGetBehaviorLibraryLink()->GetObjectDeclarationPlugin(kBeta, &library, &managers));
    EXPECT_EQ(library, 1);
    EXPECT_EQ(Guids(&managers), std::vector<ZMGUID>{ZM_TIMEMANAGER_GUID});
    EXPECT_FALSE(ZMGetBehaviorLibraryLink()->GetObjectDeclarationPlugin(kOtherKind, &library, nullptr));
}

TEST_F(PluginDeclarations, AGuidDeclaredAgainUpdatesOnlyTheSameBlockOfAGreaterVersion) {
    const struct {
        const char *name;
        ZMDWORD version;
        BOOL updates;
    } cases[] = {
        {"Alpha", 3, TRUE},  {"Alpha", 2, FALSE},    {"Alpha", 1, FALSE},
        {"alpha", 3, FALSE}, {"Alphabet", 3, FALSE}, {"Alpha", 0x80000000, TRUE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.version));
        RegisterLibrary(ZMGUID(0x10, 0), {{"Alpha", kAlpha, 2, ZM_PLUGIN_BEHAVIOR_DLL, "old"}});
        ZMObjectDeclaration *filed = ZMGetObjectDeclarationFromGuid(kAlpha);
        ZMPluginEntry *later =
            RegisterLibrary(ZMGUID(0x11, 0), {{c.name, kAlpha, c.version, ZM_PLUGIN_BEHAVIOR_DLL, "new"}});

        EXPECT_EQ(ZMGetObjectDeclarationFromGuid(kAlpha), filed) << "the filed declaration stays";
        EXPECT_EQ(ZMGetObjectDeclarationCount(), 1);
        EXPECT_EQ(Guids(later->m_BehaviorsInfo), std::vector<ZMGUID>{}) << "the GUID was not new";
        EXPECT_EQ(filed->GetVersion(), c.updates ? c.version : 2u);
        EXPECT_STREQ(filed->GetDescription(), c.updates ? "new" : "old");
        EXPECT_EQ(filed->GetPluginIndex(), c.updates ? 1 : 0);
        ZMShutdown();
        ZMStartUp();
    }
}

TEST_F(PluginDeclarations, AnUpdateKeepsThePrototypeItsBehaviorsUse) {
    RegisterLibrary(ZMGUID(0x10, 0), {{"Alpha", kAlpha, 1}});
    ZMObjectDeclaration *filed = ZMGetObjectDeclarationFromGuid(kAlpha);
    filed->SetCreationFunction([](ZMBehaviorPrototype **oPrototype) {
        *oPrototype = ZMCreateBehaviorPrototype("Alpha");
        return ZMERR_OK;
    });
    ZMBehaviorPrototype *prototype = ZMGetPrototypeFromGuid(kAlpha);
    ASSERT_NE(prototype, nullptr);
    RegisterLibrary(ZMGUID(0x11, 0), {{"Alpha", kAlpha, 2}});
    EXPECT_EQ(filed->GetVersion(), 2u);
    EXPECT_EQ(ZMGetPrototypeFromGuid(kAlpha), prototype);
}

TEST_F(PluginDeclarations, RemovingALibraryRemovesItsBlocksOnly) {
    RegisterLibrary(ZMGUID(0x10, 0), {{"Alpha", kAlpha, 1}});
    RegisterLibrary(ZMGUID(0x11, 0), {{"Beta", kBeta, 1}});
    ASSERT_EQ(Plugins()->RemovePluginEntry(ZM_PLUGIN_BEHAVIOR_DLL, 0), ZMERR_OK);
    EXPECT_EQ(ZMGetObjectDeclarationFromGuid(kAlpha), nullptr);
    ASSERT_NE(ZMGetObjectDeclarationFromGuid(kBeta), nullptr);
    EXPECT_EQ(Plugins()->FindPluginByGuid(kBeta, ZM_PLUGIN_BEHAVIOR_DLL), nullptr)
        << "its library's index is past the end of the category now";

    ASSERT_EQ(Plugins()->RemoveCategory(ZM_PLUGIN_BEHAVIOR_DLL), ZMERR_OK);
    EXPECT_EQ(ZMGetObjectDeclarationCount(), 0);
}

TEST_F(PluginDeclarations, BeforeTheBehaviorLibraryStartsNothingIsDeclared) {
    ZMScopedBehaviorLibraryLink none(nullptr);
    ZMPluginEntry *entry = RegisterLibrary(ZMGUID(0x10, 0), {{"Alpha", kAlpha, 1}});
    EXPECT_EQ(g_DeclarationCalls, 0) << "nothing could take the declarations";
    EXPECT_EQ(Guids(entry->m_BehaviorsInfo), std::vector<ZMGUID>{});
    EXPECT_EQ(ZMGetObjectDeclarationCount(), 0);
}

// Building-block libraries as modules.
constexpr ZMGUID kModuleLibrary(0xB10C0000, 1);
constexpr ZMGUID kCountRuns(0xB10C0001, 1);
constexpr ZMGUID kIdle(0xB10C0001, 2);

int ModuleRuns(ZMPluginLibrary *iLibrary) {
    YxSharedLibrary module;
    module.Attach(iLibrary->m_DllInstance);
    typedef int (*CountFct)();
    CountFct count = reinterpret_cast<CountFct>(module.GetFunctionPtr("TestBlockRunCount"));
    return count ? count() : -1;
}

TEST_F(PluginDeclarations, AModuleDeclaresThroughEitherNameOfItsEntryPoint) {
    const struct {
        const char *module;
        std::vector<ZMGUID> blocks;
    } cases[] = {
        {TUNDREL_TEST_BLOCKS_MODULE, {kCountRuns, kIdle}},
        {TUNDREL_TEST_OLD_BLOCKS_MODULE, {kCountRuns, kIdle}},
        {TUNDREL_TEST_NO_BLOCKS_MODULE, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.module);
        ASSERT_EQ(Plugins()->LoadPluginLibrary(c.module), ZMERR_OK);
        ZMPluginEntry *entry = Plugins()->FindPluginByGuid(kModuleLibrary, ZM_PLUGIN_BEHAVIOR_DLL);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(Guids(entry->m_BehaviorsInfo), c.blocks);
        EXPECT_EQ(ZMGetObjectDeclarationCount(), static_cast<int>(c.blocks.size()));
        for (ZMGUID block : c.blocks) {
            EXPECT_EQ(ZMGetObjectDeclarationFromGuid(block)->GetPluginIndex(), entry->m_IndexInCategory);
            EXPECT_EQ(Plugins()->FindPluginByGuid(block, ZM_PLUGIN_BEHAVIOR_DLL), entry);
        }
        ASSERT_EQ(Plugins()->UnloadPluginLibrary(0), ZMERR_OK);
        EXPECT_EQ(ZMGetObjectDeclarationCount(), 0) << "unloading takes its blocks away";
        EXPECT_EQ(Guids(entry->m_BehaviorsInfo), std::vector<ZMGUID>{});
        ZMShutdown();
        ZMStartUp();
    }
}

TEST_F(PluginDeclarations, AModulesBlockRunsUntilItsModuleIsUnloadedAndComesBackWithIt) {
    ZMContext *context = NewContext();
    ASSERT_EQ(Plugins()->LoadPluginLibrary(TUNDREL_TEST_BLOCKS_MODULE), ZMERR_OK);
    ZMBehavior *script = StartBlock(context, kCountRuns);
    ASSERT_NE(script->GetFunction(), nullptr) << "built by the module's creation function";
    RunFrame(context);
    RunFrame(context);
    EXPECT_EQ(ModuleRuns(Plugins()->GetLibrary(0)), 2);

    ASSERT_EQ(Plugins()->UnloadPluginLibrary(0), ZMERR_OK);
    EXPECT_EQ(ZMGetObjectDeclarationFromGuid(kCountRuns), nullptr);
    EXPECT_EQ(script->GetFunction(), nullptr) << "nothing of the module is left to call";
    EXPECT_STREQ(script->GetName(), "Count Runs") << "a name of its own, the prototype is gone";
    RunFrame(context);

    ASSERT_EQ(Plugins()->LoadPluginLibrary(TUNDREL_TEST_BLOCKS_MODULE), ZMERR_OK) << "reloaded";
    ZMPluginEntry *entry = Plugins()->FindPluginByGuid(kModuleLibrary, ZM_PLUGIN_BEHAVIOR_DLL);
    EXPECT_EQ(Guids(entry->m_BehaviorsInfo), (std::vector<ZMGUID>{kCountRuns, kIdle}));
    ZMBehavior *again = StartBlock(context, kCountRuns);
    int before = ModuleRuns(Plugins()->GetLibrary(0));
    RunFrame(context);
    EXPECT_EQ(ModuleRuns(Plugins()->GetLibrary(0)), before + 1);
    EXPECT_NE(again->GetFunction(), nullptr);

    Plugins()->ReleaseAllPlugins();
    EXPECT_EQ(ZMGetObjectDeclarationCount(), 0) << "released with the module";
    EXPECT_EQ(again->GetFunction(), nullptr);
}

} // namespace
