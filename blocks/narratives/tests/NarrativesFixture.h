/*
 * Builds a complete engine around each test and takes it down again. The constructor registers
 * readers, classes and libraries, creates the context, files the narrative declarations and
 * launches a level; the destructor undoes this with the context going first. Tests make a block
 * with NewBlock or NewTargetedBlock, feed it through SetInput, SetObject, SetText and SetSetting,
 * step it with Run and read the result with TakeOutputs. Some of the state, such as the plug-in
 * manager, belongs to the process, so whatever is registered here must also be cleaned up here.
 */
#pragma once
// A context with the core's, the behavior library's and the render classes,
// the composition file, the reader modules in the process's plug-in manager
// and the narrative declarations filed; a current level whose level scene
// plays, and blocks made from the declarations.

#include "blocks/narratives/NarrativesLibrary.h"
#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/ZMBehaviorLibrary.h"
#include "engine/behavior/ZMBehaviorLink.h"
#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMCoreChunkServices.h"
#include "engine/core/ZMLevel.h"
#include "engine/persistence/file/ZMFile.h"
#include "engine/testing/ZMScopedLink.h"
#include "engine/testing/ZMTestClassRegistry.h"
#include "engine/testing/ZMTestContext.h"
#include "engine/testing/blocks/ZMBlockDriver.h"
#include "plugins/readers/ZMReaderPlugins.h"
#include "render/engine/ZMRenderEngine.h"
#include "render/entities/ZMEntityLibrary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

class NarrativesFixture : public ::testing::Test {
protected:
    // Order matters: the classes are registered before the context that creates objects from them,
    // and the declarations are filed before a test asks for a block by GUID.
    NarrativesFixture() : m_Link(ZMGetBehaviorLibraryLink()) {
        RegisterReaders();
        m_Registry.RegisterCoreTree();
        m_Registry.RegisterCoreObjectClasses();
        ZMBehaviorLibraryStartUp();
        ZM2_3D::RegisterRenderClasses();
        ZMInstallCoreChunkServices();
        ZMFileLibraryStartUp();
        ZMEntityLibraryStartUp();
        m_Context = std::make_unique<ZMTestContext>();
        m_Context->FinishCreation();
        XObjectDeclarationArray declarations;
        Narratives::RegisterBehaviorDeclarations(&declarations);
        // The array holds plain pointers. A declaration that is accepted stays with the registry
        // until ZMClearObjectDeclarations; a refused one has no owner and is deleted at once.
        for (int i = 0; i < declarations.Size(); ++i)
            if (ZMInsertObjectDeclaration(declarations[i]) != ZMERR_OK)
                delete declarations[i];
        m_Level = Create<ZMLevel>(ZMCID_LEVEL, "Level");
        m_Context->SetCurrentLevel(m_Level);
        // Null launches the level scene, so CurrentScene has an answer before the first block
        // runs.
        m_Level->LaunchScene(nullptr);
    }
    ~NarrativesFixture() override {
        // Objects go first, then the context, and the declarations and libraries after them,
        // because blocks still alive in the context were made from those declarations. The members
        // of derived fixtures are already destroyed at this point.
        m_Context->ClearAll();
        m_Context.reset();
        ZMClearObjectDeclarations();
        ZMEntityLibraryShutdown();
        ZMFileLibraryShutdown();
        ZMGetPluginManager()->Clean();
    }

    // Fills the plug-in manager with the built-in readers, so image files can be loaded without
    // searching for plug-in files. Categories are added before the plug-ins.
    static void RegisterReaders() {
        ZMPluginManager *plugins = ZMGetPluginManager();
        for (const char *category : {"Bitmap Readers", "Sound Readers", "Model Readers", "Managers",
                                     "BuildingBlocks", "Render Engines", "Movie Readers", "Extensions"})
            plugins->AddCategory(category);
        const struct {
            const char *name;
            int count;
            ZMPluginInfo *(*info)(int);
            ZMReader *(*create)(int);
        } modules[] = {
            {"Zormanel Reader", ZormanelReader::ZM_PLUGIN_COUNT, ZormanelReader::ZMGetPluginInfo,
             ZormanelReader::ZMGetReader},
            {"PNG Reader", PngReader::ZM_PLUGIN_COUNT, PngReader::ZMGetPluginInfo, PngReader::ZMGetReader}};
        // Each module registers its plug-ins at indexes 0 to count - 1 and then itself with the
        // same count, so the two must agree. The create function is shared by the module's
        // plug-ins and takes the index.
        for (const auto &module : modules) {
            for (int i = 0; i < module.count; ++i)
                plugins->RegisterStaticPlugin(i, module.info(i), nullptr, module.create);
            plugins->RegisterStaticLibrary(module.name, module.count);
        }
    }

    ZMTestContext &Context() { return *m_Context; }
    ZMParameterManager *Types() { return m_Context->GetParameterManager(); }
    ZMScene *LevelScene() { return m_Level->GetLevelScene(); }
    // The cast is unchecked: T must match the class id. The context owns the object, so tests do
    // not delete it.
    template <class T> T *Create(ZM_CLASSID iClass, const char *iName = nullptr, ZMDWORD iOptions = 0) {
        return static_cast<T *>(m_Context->CreateObject(iClass, iName, iOptions));
    }
    // A behavioral object of the level.
    ZMBeObject *NewObject(const char *iName, ZM_CLASSID iClass = ZMCID_BEOBJECT) {
        auto *object = Create<ZMBeObject>(iClass, iName);
        m_Level->AddObject(object);
        return object;
    }
    // A block of the declaration owned by the object; with a target, it acts
    // on the target.
    ZMBehavior *NewBlock(ZMGUID iDeclaration, ZMObject *iOwner = nullptr) {
        ZMBehavior *block = ZMNewBlock(*m_Context, iDeclaration);
        if (iOwner)
            block->SetOwner(iOwner);
        return block;
    }
    // The block gets a target but no owner; a test that needs one sets it afterwards.
    ZMBehavior *NewTargetedBlock(ZMGUID iDeclaration, ZMObject *iTarget) {
        ZMBehavior *block = NewBlock(iDeclaration);
        ZMSetBlockTarget(*m_Context, block, iTarget);
        return block;
    }
    // A source of the value for the block's input parameter, of the input's type.
    template <class T> void SetInput(ZMBehavior *iBlock, int iInput, const T &iValue) {
        ZMFeedInput(*m_Context, iBlock, iInput, &iValue, sizeof(T));
    }
    void SetObject(ZMBehavior *iBlock, int iInput, ZMObject *iObject) {
        // Object parameters carry an id, not a pointer, and 0 stands for no object.
        SetInput<ZM_ID>(iBlock, iInput, iObject ? iObject->GetID() : 0);
    }
    void SetText(ZMBehavior *iBlock, int iInput, const std::string &iText) {
        // The size counts the terminating zero: "abc" is fed as 4 bytes. The string type is named
        // explicitly.
        ZMFeedInput(*m_Context, iBlock, iInput, iText.c_str(), int(iText.size() + 1), GUID_STRING);
    }
    template <class T> void SetSetting(ZMBehavior *iBlock, int iLocal, T iValue) {
        ZMSetSetting(iBlock, iLocal, iValue);
    }
    // Activates the input (none for -1) and runs one frame; the result.
    int Run(ZMBehavior *iBlock, int iInput = 0) { return ZMRunBlock(iBlock, iInput); }
    // The active outputs' positions, each deactivated.
    std::vector<int> TakeOutputs(ZMBehavior *iBlock) { return ZMTakeOutputs(iBlock); }
    // Reading empties the console, so each call returns the lines written since the previous one.
    std::vector<std::string> Console() {
        std::vector<std::string> lines = m_Context->GetConsoleTexts();
        m_Context->ClearConsole();
        return lines;
    }
    // A script of the owner whose "Start" input starts the block at once.
    ZMBehavior *NewScript(const char *iName, ZMBeObject *iOwner, ZMBehavior *iBlock) {
        // The block must already have an input, since the link runs from "Start" to its input 0.
        // Delay and countdown are both 0, so the signal crosses the link without waiting a frame.
        auto *script = Create<ZMBehavior>(ZMCID_BEHAVIOR, iName);
        script->UseGraph();
        script->AddInput("Start");
        script->AddSubBehavior(iBlock);
        auto *link = Create<ZMBehaviorLink>(ZMCID_BEHAVIORLINK);
        link->SetActivationDelay(0);
        link->SetCountdown(0);
        link->SetInBehaviorIO(script->GetInput(0));
        link->SetOutBehaviorIO(iBlock->GetInput(0));
        script->AddSubBehaviorLink(link);
        script->SetType(ZMBEHAVIORTYPE_SCRIPT);
        // EXPECT is used because the ASSERT macros return void and cannot stand in a function that
        // returns a value.
        EXPECT_EQ(iOwner->AddScript(script), ZMERR_OK);
        return script;
    }

    // Declared first: the context releases its objects through the registry.
    ZMTestClassRegistry m_Registry;
    ZMScopedBehaviorLibraryLink m_Link;
    std::unique_ptr<ZMTestContext> m_Context;
    // A borrowed pointer: the level belongs to the context and goes with it.
    ZMLevel *m_Level = nullptr;
};
