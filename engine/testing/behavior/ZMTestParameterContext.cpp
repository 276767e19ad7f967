/*
 * Sets up the class registry, the behavior library and the chunk services before creating the
 * context that relies on them, and destroys the context first, while link and registry still
 * stand.
 */
#include "engine/testing/behavior/ZMTestParameterContext.h"

#include "engine/behavior/ZMBehaviorLibrary.h"
#include "engine/core/ZMCoreChunkServices.h"

ZMTestParameterContext::ZMTestParameterContext() : m_Link(ZMGetBehaviorLibraryLink()) {
    m_Registry.RegisterCoreTree();
    ZMBehaviorLibraryStartUp();
    ZMUpdateClassHierarchy();
    ZMInstallCoreChunkServices();
    m_Context.reset(new ZMTestContext);
    m_Manager = m_Context->GetParameterManager();
}

ZMTestParameterContext::~ZMTestParameterContext() {
    m_Context.reset();
}

void ZMTestParameterContext::Release(ZMObject *iObject) {
    ZMReleaseObjectInstance(m_Context->GetMemoryManager(), iObject);
}
