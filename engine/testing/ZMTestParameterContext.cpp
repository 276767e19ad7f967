/*
 * Registers the classes and updates their hierarchy before creating a context with a parameter
 * manager.
 */
#include "engine/testing/ZMTestParameterContext.h"

ZMTestParameterContext::ZMTestParameterContext() {
    m_Registry.RegisterCoreTree();
    ZMRegisterParameterClasses();
    ZMUpdateClassHierarchy();
    m_Context.reset(new ZMTestContext);
    m_Manager = new ZMParameterManager(m_Context.get());
    m_Context->RegisterNewManager(m_Manager);
}

ZMTestParameterContext::~ZMTestParameterContext() {
    // Destroys the context while the registry member still exists.
    m_Context.reset();
}

void ZMTestParameterContext::Release(ZMObject *iObject) {
    ZMReleaseObjectInstance(m_Context->GetMemoryManager(), iObject);
}
