#include "engine/core/ZMDependencyContext.h"

#include "engine/core/ZMObject.h"

ZMDynamicObjectScope::~ZMDynamicObjectScope() {
    if (m_Context)
        --m_Context->m_DynamicNesting;
}

ZMDependencyContext::ZMDependencyContext(ZMContext *iContext) : m_Context(iContext), m_ObjectsToCopy(256) {}

void ZMDependencyContext::PushDependencies(ZMDependencies *iDependencies) {
    m_DependenciesStack.PushBack(iDependencies);
    m_Dependencies = iDependencies;
}

void ZMDependencyContext::PopDependencies() {
    if (m_DependenciesStack.Size() > 0)
        m_DependenciesStack.PopBack();
    m_Dependencies =
        m_DependenciesStack.Size() > 0 ? m_DependenciesStack[m_DependenciesStack.Size() - 1] : nullptr;
}

BOOL ZMDependencyContext::AddObject(ZM_ID iID) {
    return m_ObjectsToCopy.Insert(iID, 0).added;
}

ZMDWORD ZMDependencyContext::GetClassDependencies(ZM_CLASSID iClass) const {
    const ZMDependencies *options = m_Dependencies;
    if (!options) {
        options = ZMGetDefaultClassDependencies(m_Mode);
        if (!options)
            return 0;
    } else if (options->m_Flags & ZM_DEPENDENCIES_NONE) {
        return 0;
    } else if (options->m_Flags & ZM_DEPENDENCIES_ALL) {
        return 0xFFFF;
    }
    if (static_cast<unsigned>(iClass) >= static_cast<unsigned>(options->m_Options.Size()))
        return 0;
    return options->m_Options[iClass];
}

ZMDynamicObjectScope ZMDependencyContext::EnterDynamicObject(ZMObject *iObject, BOOL iCaller) {
    if (!iCaller || !iObject || !iObject->IsDynamic())
        return ZMDynamicObjectScope();
    ++m_DynamicNesting;
    return ZMDynamicObjectScope(this);
}
