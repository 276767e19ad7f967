/*
 * Prepares class registration and the behavior library first, then creates the context, attaches
 * the video manager and looks it up; closing runs clear, end notice and deletion.
 */
#include "engine/testing/plugins/ZMTestVideoContext.h"

#include "engine/behavior/ZMBehaviorLibrary.h"
#include "engine/core/ZMCoreChunkServices.h"
#include "plugins/managers/ZMVideoManagerPlugin.h"
#include "render/engine/ZMRenderEngine.h"

ZMTestVideoContext::ZMTestVideoContext() : m_Link(ZMGetBehaviorLibraryLink()) {
    m_Registry.RegisterCoreTree();
    m_Registry.RegisterCoreObjectClasses();
    ZMBehaviorLibraryStartUp();
    ZM2_3D::RegisterRenderClasses();
    VideoManager::ZMGetPluginInfo(0);
    ZMInstallCoreChunkServices();
    m_Context.reset(new ZMTestContext);
    VideoManager::InitInstance(m_Context.get());
    m_Manager = ZMGetVideoManager(m_Context.get());
}

ZMTestVideoContext::~ZMTestVideoContext() {
    Close();
}

ZMTestVideoEngine *ZMTestVideoContext::AddEngine(int iId, const char *iName) {
    ZMTestVideoEngine *engine = new ZMTestVideoEngine(m_Context.get(), iId, iName);
    m_Manager->RegisterEngine(engine);
    return engine;
}

void ZMTestVideoContext::Close() {
    // A second call, such as the destructor's after an explicit Close, finds no context and
    // returns.
    if (!m_Context)
        return;
    m_Context->ClearAll();
    m_Context->ExecuteManagersOnZMEnd();
    m_Context.reset();
    // The pointer is dropped because it came from the context just deleted.
    m_Manager = nullptr;
}
