#include "engine/testing/behavior/ZMTestParameterContext.h"

#include "engine/behavior/ZMBehaviorLibrary.h"
#include "engine/core/ZMBehaviorLibraryLink.h"
#include "engine/core/ZMCoreChunkServices.h"

ZMTestParameterContext::ZMTestParameterContext() : m_PreviousLink(ZMGetBehaviorLibraryLink()) {
    m_Registry.RegisterCoreTree();
    ZMBehaviorLibraryStartUp();
    ZMUpdateClassHierarchy();
    ZMInstallCoreChunkServices();
    m_Context.reset(new ZMTestContext);
    m_Manager = m_Context->GetParameterManager();
}

ZMTestParameterContext::~ZMTestParameterContext() {
    m_Context.reset();
    ZMSetBehaviorLibraryLink(m_PreviousLink);
}

void ZMTestParameterContext::Release(ZMObject *iObject) {
    ZMReleaseObjectInstance(m_Context->GetMemoryManager(), iObject);
}
