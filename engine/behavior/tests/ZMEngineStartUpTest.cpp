/*
 * Runs the engine's whole life cycle without a window: start-up, plug-in registration, contexts,
 * frames, closing and shutdown. The tests play the part of a player program whose game module
 * holds a manager plug-in and a building-block library. Plug-ins are registered before a context
 * is created, since creating one runs their initialisation, and closing it runs their exit. The
 * plug-in functions are plain functions, so they leave what they saw in a record reached through a
 * global pointer. The fixture sets that pointer and starts the engine before each test, then shuts
 * the engine down before clearing the pointer.
 */
#include "engine/behavior/ZMEngineStartUp.h"
#include "engine/behavior/ZMBehaviorManager.h"
#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMEnginePaths.h"
#include "engine/core/ZMPluginManager.h"
#include "engine/persistence/ZMChunkServices.h"
#include "engine/testing/ZMRecordingManager.h"
#include "engine/testing/behavior/ZMTestScriptOwner.h"
#include "foundation/images/YxPixelFormat.h"
#include "foundation/log/YxLogger.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The manager's GUID is used twice, for the manager object and for the plug-in that makes it. The
// block library and its block have separate GUIDs, so a lookup by block can be told from a lookup
// by library.
constexpr ZMGUID kGameManagerGuid(0x6A3E0001, 0x6A3E0002);
constexpr ZMGUID kGameTypeGuid(0x6A3E0003, 0x6A3E0004);
constexpr ZMGUID kGameBlocksGuid(0x6A3E0005, 0x6A3E0006);
constexpr ZMGUID kCountFramesGuid(0x6A3E0007, 0x6A3E0008);
// Selects the callbacks that the recording manager is to receive. The tests count these calls and
// check their order, so dropping a flag would make the matching expectations fail.
constexpr ZMDWORD kGameManagerMask = ZM_MANAGER_PREPROCESS | ZM_MANAGER_POSTPROCESS | ZM_MANAGER_ONZMINIT |
                                     ZM_MANAGER_ONZMEND | ZM_MANAGER_PRECLEARALL | ZM_MANAGER_POSTCLEARALL;

// What the game's plug-in saw, for the plain functions the plug-in manager calls.
struct GamePlugin {
    // The log also records the manager's destruction, so it has to outlive the context that holds
    // the manager.
    ZMManagerCallLog log;
    int inits = 0;
    int exits = 0;
    int blockRuns = 0;
    ZMPluginEntry *creator = nullptr;
};
// Null outside a test. The plug-in functions use it unchecked, so it must be set before a context
// is created and stay set until the engine has shut down.
GamePlugin *g_Game = nullptr;

// The plug-in's initialisation makes its manager and a parameter type of its own.
ZMERROR InitGame(ZMContext *iContext) {
    // Runs once for each context created, so a hundred contexts give a hundred calls.
    ++g_Game->inits;
    iContext->RegisterNewManager(
        new ZMRecordingManager(iContext, kGameManagerGuid, "Game Manager", kGameManagerMask, &g_Game->log));
    ZMParameterManager *parameters = ZMGetParameterManager(iContext);
    parameters->RegisterEnumType(kGameTypeGuid, "Game Mode", "Easy,Hard");
    // Read back while the initialisation is still running. The test later compares it with the
    // plug-in's entry to see that the type was credited to this plug-in.
    g_Game->creator = parameters->GetParameterTypeDescriptionByGuid(kGameTypeGuid)->m_CreatorPlugin;
    return ZMERR_OK;
}

ZMERROR ExitGame(ZMContext *) {
    ++g_Game->exits;
    return ZMERR_OK;
}

// The game's one building block runs every frame once started.
int CountFrames(const ZMBehaviorContext &) {
    ++g_Game->blockRuns;
    // This result asks for another run in the next frame, so one activation is enough for three
    // runs in three frames.
    return ZMBR_ACTIVATENEXTFRAME;
}

// Called to build the prototype behind the declaration. The name given here is also the one a
// behavior ends up with after InitFromGuid.
ZMERROR CreateCountFrames(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = ZMCreateBehaviorPrototype("Count Frames");
    prototype->DeclareInput("In");
    prototype->SetFunction(CountFrames);
    *oPrototype = prototype;
    return ZMERR_OK;
}

// Handed to the plug-in manager as the library's declaration function. The GUID set here is what
// InitFromGuid and the lookups use to find the block, and the creation function supplies its
// prototype.
void DeclareGameBlocks(XObjectDeclarationArray *oDeclarations) {
    ZMObjectDeclaration *declaration = ZMCreateObjectDeclaration("Count Frames");
    declaration->SetGuid(kCountFramesGuid);
    declaration->SetCompatibleClassId(ZMCID_BEOBJECT);
    declaration->SetCreationFunction(CreateCountFrames);
    ZMRegisterBehavior(*oDeclarations, declaration);
}

class EngineStartUp : public ::testing::Test {
protected:
    EngineStartUp() {
        g_Game = &m_Game;
        EXPECT_EQ(ZMStartUp(), ZMERR_OK);
    }
    ~EngineStartUp() override {
        // g_Game is cleared only after the shutdown, so an exit function that runs during it can
        // still count. The record itself is a member and outlives this body.
        EXPECT_EQ(ZMShutdown(), ZMERR_OK);
        g_Game = nullptr;
    }

    // The player's way: every plug-in of a module, then the module. The
    // game's module has a manager and a building-block library.
    void RegisterGame() {
        ZMPluginInfo info;
        info.m_GUID = kGameManagerGuid;
        info.m_Summary = "Game Manager";
        info.m_Type = ZM_PLUGIN_MANAGER_DLL;
        info.m_Version = 1;
        info.m_InitInstanceFct = InitGame;
        info.m_ExitInstanceFct = ExitGame;
        // The first argument numbers the plug-in within the module: 0 for the manager, 1 for the
        // blocks. The library call at the end then closes the module with its count of 2.
        ZMGetPluginManager()->RegisterStaticPlugin(0, &info, nullptr, nullptr);
        ZMPluginInfo blocks;
        blocks.m_GUID = kGameBlocksGuid;
        blocks.m_Summary = "Game Blocks";
        blocks.m_Type = ZM_PLUGIN_BEHAVIOR_DLL;
        blocks.m_Version = 1;
        ZMGetPluginManager()->RegisterStaticPlugin(1, &blocks, DeclareGameBlocks, nullptr);
        ZMGetPluginManager()->RegisterStaticLibrary("Game", 2);
    }

    // A script built from the game's block, run by the behavior manager.
    ZMBehavior *StartCounter(ZMContext *iContext) {
        ZMTestScriptOwner *owner = ZMTestScriptOwner::Create(iContext, "Player");
        ZMBehavior *counter = static_cast<ZMBehavior *>(iContext->CreateObject(ZMCID_BEHAVIOR, "Counter"));
        // Needs the declaration filed by RegisterGame. The behavior then gets its function from
        // the prototype, joins its owner and is activated, and last the owner goes to the behavior
        // manager, which runs it from the next Execute on.
        EXPECT_EQ(counter->InitFromGuid(kCountFramesGuid), ZMERR_OK);
        owner->AddScript(counter);
        counter->Activate(TRUE);
        ZMGetBehaviorManager(iContext)->AddObject(owner);
        return counter;
    }

    // Plays frames by hand in the order pre-process, behaviors, post-process, so each frame gives
    // one call of each manager callback and one run of an active counter.
    static void RunFrames(ZMContext *iContext, int iCount) {
        for (int frame = 0; frame < iCount; ++frame) {
            iContext->ExecuteManagersPreProcess();
            ZMGetBehaviorManager(iContext)->Execute(20);
            iContext->ExecuteManagersPostProcess();
        }
    }

    GamePlugin m_Game;
    ZMTestScriptOwner::Calls m_ScriptOwners;
};

TEST_F(EngineStartUp, StartsTheCoreAndTheLibrariesOnIt) {
    EXPECT_STREQ(ZMClassIDToString(ZMCID_OBJECT), "Basic Object");
    EXPECT_TRUE(ZMClassIsChildOf(ZMCID_PARAMETEROUT, ZMCID_PARAMETER)) << "the hierarchy was updated";
    EXPECT_NE(ZMGetChunkServices(), nullptr);
    EXPECT_NE(YxLogger::Instance()->GetListener("OUTPUTDEBUG LISTENER"), nullptr);

    const char *const categories[] = {"Bitmap Readers", "Sound Readers",  "Model Readers", "Managers",
                                      "BuildingBlocks", "Render Engines", "Movie Readers", "Extensions"};
    // A category's index is its place in the list above, and these indices must match the plug-in
    // types used for lookups.
    ZMPluginManager *plugins = ZMGetPluginManager();
    ASSERT_EQ(plugins->GetCategoryCount(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(plugins->GetCategoryIndex(categories[i]), i);

    char program[4096] = {};
    // readlink adds no terminator. The zeroed buffer and the size of one less keep the path a
    // valid string.
    ASSERT_GT(readlink("/proc/self/exe", program, sizeof program - 1), 0);
    std::string folder(program);
    // Cuts after the last slash and keeps it: "/a/b/test" becomes "/a/b/", and the plug-in path is
    // that folder followed by "Plugins".
    folder.erase(folder.rfind('/') + 1);
    EXPECT_EQ(std::string(ZMGetStartPath()), folder);
    EXPECT_EQ(std::string(ZMGetPluginPath()), folder + "Plugins");

    const YxImageDesc &format = ZMGetDefault32BitImageFormat();
    EXPECT_EQ(format.BitsPerPixel, 32);
    EXPECT_EQ(format.RedMask, 0x00FF0000u);
    EXPECT_EQ(format.GreenMask, 0x0000FF00u);
    EXPECT_EQ(format.BlueMask, 0x000000FFu);
    EXPECT_EQ(format.AlphaMask, 0xFF000000u);
}

TEST_F(EngineStartUp, ShutdownForgetsThePluginsAndThePaths) {
    RegisterGame();
    // A declaration inserted directly, apart from the game's library, so that the count of 0 after
    // shutdown covers this kind too.
    ZMObjectDeclaration *declaration = ZMCreateObjectDeclaration("Block");
    ASSERT_EQ(ZMInsertObjectDeclaration(declaration), ZMERR_OK);
    ZMShutdown();
    EXPECT_EQ(ZMGetObjectDeclarationCount(), 0) << "declarations go with the engine";
    EXPECT_EQ(ZMGetPluginManager()->GetCategoryCount(), 0);
    EXPECT_EQ(ZMGetPluginManager()->GetLibraryCount(), 0);
    EXPECT_STREQ(ZMGetStartPath(), "");
    EXPECT_STREQ(ZMGetPluginPath(), "");
    // The restart also leaves a running engine for the fixture's destructor, which shuts it down
    // again and expects success.
    ZMStartUp();
    EXPECT_EQ(ZMGetPluginManager()->GetCategoryIndex("Extensions"), 7) << "it starts again";
}

TEST_F(EngineStartUp, AHeadlessRunFromStartToShutdown) {
    RegisterGame();
    ZMContext *context = nullptr;
    ASSERT_EQ(ZMCreateContext(&context, nullptr, nullptr), ZMERR_OK);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(ZMGetContextByIndex(0), context);
    EXPECT_TRUE(context->IsInitialized());

    // The order matters as much as the names. The built-in managers come first and the game's
    // last, because it is registered by the plug-in's initialisation.
    std::vector<std::string> managers;
    for (int i = 0; i < context->GetManagerCount(); ++i)
        managers.push_back(context->GetManager(i)->GetName());
    EXPECT_EQ(managers, (std::vector<std::string>{"Variable Manager", "Object Manager", "Parameter Manager",
                                                  "Attribute Manager", "Time Manager", "Message Manager",
                                                  "Behavior Manager", "Path Manager", "Game Manager"}));
    EXPECT_EQ(m_Game.log.Count("Game Manager", "OnZMInit"), 1) << "registered during creation, started once";
    EXPECT_TRUE(ZMGetPluginManager()->GetPluginEntry(ZM_PLUGIN_MANAGER_DLL, 0)->m_Active);
    EXPECT_EQ(m_Game.creator, ZMGetPluginManager()->GetPluginEntry(ZM_PLUGIN_MANAGER_DLL, 0))
        << "the parameter type remembers the plug-in that made it";
    EXPECT_EQ(context->GetCompressionLevel(), 4);
    EXPECT_EQ(context->GetFileWriteMode(), 8);

    ZMObjectDeclaration *declaration = ZMGetObjectDeclarationFromGuid(kCountFramesGuid);
    ASSERT_NE(declaration, nullptr) << "filed by the plug-in manager";
    EXPECT_STREQ(declaration->GetName(), "Count Frames");
    // The GUID searched for is the block's, while the entry found carries the library's own.
    ZMPluginEntry *blocks = ZMGetPluginManager()->FindPluginByGuid(kCountFramesGuid, ZM_PLUGIN_BEHAVIOR_DLL);
    ASSERT_NE(blocks, nullptr) << "a block's GUID resolves to its library";
    EXPECT_EQ(blocks->m_PluginInfo.m_GUID, kGameBlocksGuid);
    ZMBehavior *counter = StartCounter(context);
    EXPECT_EQ(counter->GetPrototypeGuid(), kCountFramesGuid);

    RunFrames(context, 3);
    EXPECT_EQ(m_Game.log.Count("Game Manager", "PreProcess"), 3);
    EXPECT_EQ(m_Game.log.Count("Game Manager", "PostProcess"), 3);
    EXPECT_EQ(m_Game.blockRuns, 3);

    // Emptied so that only the calls made while closing remain. They must come in this order, with
    // the manager destroyed last.
    m_Game.log.Clear();
    EXPECT_EQ(ZMCloseContext(context), ZMERR_OK);
    std::vector<std::string> calls;
    for (const ZMManagerCall &call : m_Game.log.GetCalls())
        calls.push_back(call.callback);
    EXPECT_EQ(calls, (std::vector<std::string>{"PreClearAll", "PostClearAll", "OnZMEnd", "Destroyed"}));
    EXPECT_EQ(m_Game.exits, 1);
    EXPECT_EQ(ZMGetContextCount(), 0);
    EXPECT_EQ(ZMCloseContext(context), ZMERR_INVALIDPARAMETER) << "closed already: nothing is touched";
    EXPECT_EQ(ZMCloseContext(nullptr), ZMERR_INVALIDPARAMETER);
}

TEST_F(EngineStartUp, RemovingTheBlockLibraryTakesItsBlocksAway) {
    RegisterGame();
    ZMContext *context = nullptr;
    ZMCreateContext(&context);
    ZMBehavior *counter = StartCounter(context);
    // One frame first proves that the block does run, so a count that stays at 1 later is due to
    // the removal.
    RunFrames(context, 1);
    ASSERT_EQ(m_Game.blockRuns, 1);

    ZMPluginManager *plugins = ZMGetPluginManager();
    ASSERT_EQ(plugins->RemovePluginEntry(ZM_PLUGIN_BEHAVIOR_DLL, 0), ZMERR_OK);
    EXPECT_EQ(ZMGetObjectDeclarationFromGuid(kCountFramesGuid), nullptr);
    EXPECT_EQ(plugins->FindPluginByGuid(kCountFramesGuid, ZM_PLUGIN_BEHAVIOR_DLL), nullptr);
    EXPECT_EQ(counter->GetFunction(), nullptr) << "its behaviors keep no function of the library";
    EXPECT_STREQ(counter->GetName(), "Count Frames") << "a name of its own, the prototype is gone";
    // The behavior still belongs to its owner and the frames go on, but without a function there
    // is nothing to call.
    RunFrames(context, 2);
    EXPECT_EQ(m_Game.blockRuns, 1);
    EXPECT_EQ(ZMCloseContext(context), ZMERR_OK);
}

TEST_F(EngineStartUp, AHundredContextsComeAndGo) {
    RegisterGame();
    for (int i = 0; i < 100; ++i) {
        ZMContext *context = nullptr;
        ZMCreateContext(&context);
        // A count of exactly 1 in each round shows that the previous context has left the list
        // before the next one enters.
        ASSERT_EQ(ZMGetContextCount(), 1);
        ZMCloseContext(context);
    }
    EXPECT_EQ(ZMGetContextCount(), 0);
    EXPECT_EQ(m_Game.inits, 100);
    EXPECT_EQ(m_Game.exits, 100);
    // Each context had a manager of its own, and each of those was destroyed with it.
    EXPECT_EQ(m_Game.log.Count("Game Manager", "Destroyed"), 100);
}

} // namespace
