/*
 * Brings up a test context with a render manager, in dependency order, and tears it down again.
 */
#include "engine/testing/render/ZMTestRenderEngine.h"

#include "engine/behavior/ZMBehaviorLibrary.h"
#include "engine/core/ZMCoreChunkServices.h"
#include "render/engine/ZMRenderEngine.h"

ZMTestRenderEngine::ZMTestRenderEngine(const std::vector<ZMRasterizerInfo> &iRasterizers)
    : m_Link(ZMGetBehaviorLibraryLink()), m_EntityLink(ZMGetEntityLibraryLink()) {
    m_Registry.RegisterCoreTree();
    m_Registry.RegisterCoreObjectClasses();
    ZMBehaviorLibraryStartUp();
    ZM2_3D::RegisterRenderClasses();
    ZMInstallCoreChunkServices();
    // Records left from an earlier engine are dropped first. An empty argument then means the
    // built list; otherwise the list holds only the records given.
    ZM2_3D::ResetRasterizerList();
    if (iRasterizers.empty())
        ZM2_3D::BuildRasterizerList();
    for (const ZMRasterizerInfo &record : iRasterizers)
        ZM2_3D::GetRasterizerList().PushBack(record);
    // The context comes after the classes and rasterizers are registered, and the render manager
    // is created before FinishCreation runs.
    m_Context.reset(new ZMTestContext);
    ZM2_3D::CreateRenderManager(m_Context.get());
    m_Manager = ZMGetRenderManager(m_Context.get());
    m_Context->FinishCreation();
}

ZMTestRenderEngine::~ZMTestRenderEngine() {
    Close();
    ZM2_3D::ResetRasterizerList();
}

// May be called early and again by the destructor: once the context is gone it does nothing.
// Objects are cleared and managers ended while the context still exists.
void ZMTestRenderEngine::Close() {
    if (!m_Context)
        return;
    m_Context->ClearAll();
    m_Context->ExecuteManagersOnZMEnd();
    m_Context.reset();
    m_Manager = nullptr;
}
