/*
 * Sets up and takes down everything a block test needs around its blocks. One of three render
 * holders supplies the context, and input, sound, modules and level are then built on it in that
 * order. The plug-in manager, the declarations and the file library are shared by the process, so
 * the destructor empties them for the next test. Two such contexts should therefore not be alive
 * at once.
 */
#include "engine/testing/blocks/ZMBlockTestContext.h"

#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/core/ZMLevel.h"
#include "engine/persistence/file/ZMFile.h"
#include "engine/testing/ZMTestPlugins.h"
#include "engine/testing/ZMTestSoundManager.h"
#include "engine/testing/blocks/ZMFakeInputManager.h"
#include "engine/testing/render/ZMGLTestRenderContext.h"
#include "engine/testing/render/ZMRecordingRenderContext.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "platform/input/devices_headless.h"
#include "plugins/managers/DX5InputPlugin.h"

#include <gtest/gtest.h>

ZMBlockTestContext::ZMBlockTestContext(const ZMBlockTestOptions &iOptions) {
    // Compositions save and load wherever a module brings their reader.
    ZMFileLibraryStartUp();
    // Each case fills one holder and leaves the other two null; m_Context only points at the
    // context that holder gives. RenderManager and RenderContext tell the cases apart by which
    // holder is set.
    switch (iOptions.render) {
    case ZMBlockTestRender::None:
        m_Engine = std::make_unique<ZMTestRenderEngine>();
        m_Context = &m_Engine->Context();
        break;
    case ZMBlockTestRender::Recording: {
        ZMRecordingDriverScript driver;
        // The driver's limits have to be filled in before the render context is built from the
        // script.
        driver.caps3D.MaxClipPlanes = iOptions.clipPlanes;
        m_Recording = std::make_unique<ZMRecordingRenderContext>(driver, iOptions.width, iOptions.height,
                                                                 iOptions.stencilBits);
        m_Context = &m_Recording->Context();
        break;
    }
    case ZMBlockTestRender::OpenGL:
        m_OpenGL = std::make_unique<ZMGLTestRenderContext>(iOptions.width, iOptions.height);
        m_Context = &m_OpenGL->Context();
        break;
    }
    StartInput(iOptions.input);
    if (iOptions.sound)
        m_Sound = new ZMTestSoundManager(m_Context);
    RegisterModules(iOptions.modules);
    m_Level = static_cast<ZMLevel *>(m_Context->CreateObject(ZMCID_LEVEL, "Level"));
    m_Context->SetCurrentLevel(m_Level);
    // Play comes last, once the modules are initialised and the level is current.
    EXPECT_EQ(m_Context->Play(), ZMERR_OK);
}

ZMBlockTestContext::~ZMBlockTestContext() {
    // The module exits and the input plug-in's exit both use m_Context, so they must run before
    // the holders are reset. The plug-in records and declarations are cleared only after the
    // context is gone.
    ExitModules();
    if (m_HeadlessInput)
        DX5Input::ExitInstance(m_Context);
    m_Engine.reset();
    m_Recording.reset();
    m_OpenGL.reset();
    ZMGetPluginManager()->Clean();
    ZMClearObjectDeclarations();
    ZMFileLibraryShutdown();
}

void ZMBlockTestContext::StartInput(ZMBlockTestInput iInput) {
    // For None neither branch runs, and no input manager is made here.
    if (iInput == ZMBlockTestInput::Fake) {
        m_FakeInput = new ZMFakeInputManager(m_Context);
    } else if (iInput == ZMBlockTestInput::Headless) {
        // The headless devices are reset before the manager starts on them, so that it does not
        // begin with state left by an earlier test.
        inp::ResetHeadless();
        DX5Input::InitInstance(m_Context);
        m_HeadlessInput = true;
    }
}

void ZMBlockTestContext::RegisterModules(const std::vector<ZMBlockTestModule> &iModules) {
    ZMPluginManager *plugins = ZMGetPluginManager();
    // Registers no reader: the manager gets its standard categories.
    ZMRegisterTestReaders(ZM_PLUGIN_BITMAP_READER, 0, {}, nullptr);
    for (const ZMBlockTestModule &module : iModules) {
        for (int i = 0; i < module.count; ++i) {
            ZMPluginInfo *info = module.info(i);
            // Declarations go only with building-block records; other records, or a null one, are
            // registered without them.
            const bool library = info && info->m_Type == ZM_PLUGIN_BEHAVIOR_DLL;
            plugins->RegisterStaticPlugin(i, info, library ? module.declarations : nullptr, module.readers);
        }
        // Follows the module's own records and states how many there were: a module with 3 records
        // registers positions 0, 1 and 2, then its name with 3. Positions start at 0 again for the
        // next module.
        plugins->RegisterStaticLibrary(module.name, module.count);
    }
    // Initialisation waits until all the modules are registered.
    plugins->InitializePlugins(m_Context);
}

void ZMBlockTestContext::ExitModules() {
    if (m_ModulesExited)
        return;
    // The flag is set before the callbacks run, so a test that exits the modules early does not
    // have them exited again by the destructor.
    m_ModulesExited = true;
    ZMGetPluginManager()->ExitPlugins(m_Context);
}

ZMRenderManager *ZMBlockTestContext::RenderManager() const {
    if (m_Engine)
        return m_Engine->Manager();
    // With no engine and no recording context, the OpenGL holder must be the one that was set.
    return m_Recording ? m_Recording->Manager() : m_OpenGL->Manager();
}

ZM2_3D::ZMRenderContext *ZMBlockTestContext::RenderContext() const {
    if (m_Recording)
        return m_Recording->RenderContext();
    return m_OpenGL ? m_OpenGL->RenderContext() : nullptr;
}

ZMRasterizerCallLog *ZMBlockTestContext::RasterizerLog() const {
    return m_Recording ? &m_Recording->Log() : nullptr;
}

ZMScene *ZMBlockTestContext::LevelScene() const {
    return m_Level->GetLevelScene();
}
