/*
 * Gives a manager its own copy of the name, freed on destruction, and takes it off its context
 * unless that is being destroyed too.
 */
#include "engine/core/ZMBaseManager.h"

#include "engine/core/ZMContext.h"
#include "foundation/memory/YxMemoryManager.h"

ZMBaseManager::ZMBaseManager(ZMContext *iContext, ZMGUID iGuid, const char *iName)
    : m_ManagerGuid(iGuid), m_ManagerName(YxMemoryManager::Instance()->DuplicateString(iName)),
      m_Context(iContext) {
    m_Profiler.Reset();
}

ZMBaseManager::~ZMBaseManager() {
    if (m_Context && !m_Context->IsDestroying())
        m_Context->ForgetManager(this);
    YxMemoryManager::Instance()->Free(m_ManagerName);
}
