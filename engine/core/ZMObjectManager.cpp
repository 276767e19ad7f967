#include "engine/core/ZMObjectManager.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMObject.h"

namespace {

constexpr int kInitialTableSize = 2000;

} // namespace

ZMObjectManager::ZMObjectManager(ZMContext *iContext)
    : ZMBaseManager(iContext, ZM_OBJECTMANAGER_GUID, "Object Manager"), m_AppDataMap(16) {
    m_ObjectArray.Resize(kInitialTableSize);
    m_ObjectArray.Fill(nullptr);
    iContext->RegisterNewManager(this);
}

ZM_ID ZMObjectManager::RegisterObject(ZMObject *iObject) {
    if (m_FreeIDs.Size() > 0) {
        ZM_ID id = m_FreeIDs.PopBack();
        m_ObjectArray[id] = iObject;
        return id;
    }
    ++m_ObjectCount;
    int capacity = m_ObjectArray.Size();
    if (static_cast<int>(m_ObjectCount) >= capacity) {
        m_ObjectArray.Resize(2 * capacity);
        for (int i = capacity; i < 2 * capacity; ++i)
            m_ObjectArray[i] = nullptr;
    }
    m_ObjectArray[m_ObjectCount] = iObject;
    return m_ObjectCount;
}

void ZMObjectManager::UnregisterObject(ZM_ID iID) {
    ZMObject *object = GetObject(iID);
    if (iID == 0 || !object)
        return;
    ZMDWORD flags = object->GetObjectFlags();
    if (flags & ZM_OBJECT_FREEID)
        m_FreeIDs.PushBack(iID);
    if (flags & ZM_OBJECT_APPDATA)
        m_AppDataMap.Remove(iID);
    m_ObjectArray[iID] = nullptr;
}

void *ZMObjectManager::GetAppData(ZM_ID iID) const {
    void **data = m_AppDataMap.FindPtr(iID);
    return data ? *data : nullptr;
}

void ZMObjectManager::SetAppData(ZM_ID iID, void *iData) {
    m_AppDataMap.InsertOrAssign(iID, iData);
}

ZMERROR ZMObjectManager::ReleaseAllObjects() {
    for (ZM_ID id = 1; id <= m_ObjectCount; ++id) {
        ZMObject *object = m_ObjectArray[id];
        if (!object)
            continue;
        ZM_CLASSID classId = object->GetClassID();
        ZMClassReleaseFct release =
            classId >= 0 && classId < ZMGetClassCount() ? ZMGetClassDesc(classId)->m_ReleaseFct : nullptr;
        if (release)
            release(m_Context->GetMemoryManager(), object);
        m_ObjectArray[id] = nullptr;
    }
    m_ObjectCount = 0;
    m_FreeIDs.Clear();
    m_AppDataMap.Clear();
    return ZMERR_OK;
}
