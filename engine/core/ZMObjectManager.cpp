#include "engine/core/ZMObjectManager.h"

#include "engine/core/ZMBehaviorLibraryLink.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMObject.h"
#include "render/entities/ZM3dEntity.h"

#include <cstring>

namespace {

constexpr int kInitialTableSize = 2000;
constexpr int kClassListRoom = 20;
constexpr int kFreeIDRoom = 10000;
// Set with ZM_OBJECT_SINGLEACTIVITY while "Compatibility/KeepSAS" is on: the
// record then outlives the object's additions to scenes.
constexpr ZMDWORD kKeptSingleActivity = 0x20000;

BOOL NameIs(const ZMObject *iObject, const char *iName) {
    const char *name = iObject ? iObject->GetName() : nullptr;
    return name && strcmp(name, iName) == 0;
}

int IndexOf(const XArray<ZM_ID> &iList, ZM_ID iID) {
    for (int i = 0; i < iList.Size(); ++i)
        if (iList[i] == iID)
            return i;
    return -1;
}

} // namespace

// What one deletion batch touches: its objects per class and the classes
// that hear about it, both indexed by class id.
struct ZMObjectManager::Batch {
    XArray<int> objectsPerClass;
    XArray<BOOL> notified;
    int dynamicCount = 0;
};

ZMObjectManager::ZMObjectManager(ZMContext *iContext)
    : ZMBaseManager(iContext, ZM_OBJECTMANAGER_GUID, "Object Manager"), m_AppDataMap(16),
      m_SingleObjectMap(16) {
    m_ObjectArray.Resize(kInitialTableSize);
    m_ObjectArray.Fill(nullptr);
    m_IDByClass.Grow(ZMGetClassIdBound(), kClassListRoom);
    iContext->RegisterNewManager(this);
}

ZMObjectManager::~ZMObjectManager() {
    for (XArray<ZMDeferredDeletion *> &list : m_DeferredDeletions)
        for (ZMDeferredDeletion **record = list.Begin(); record != list.End(); ++record)
            delete *record;
    delete[] m_LoadID;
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
    if ((flags & ZM_OBJECT_FREEID) && !m_Context->IsInClearAll())
        m_FreeIDs.PushBack(iID);
    if (flags & ZM_OBJECT_APPDATA)
        m_AppDataMap.Remove(iID);
    if (flags & ZM_OBJECT_SINGLEACTIVITY)
        m_SingleObjectMap.Remove(iID);
    m_ObjectArray[iID] = nullptr;
}

BOOL ZMObjectManager::IsObjectRegistered(ZMObject *iObject) const {
    // The pointer may be stale: compare it, never follow it.
    if (!iObject)
        return FALSE;
    for (ZM_ID id = 0; id <= m_ObjectCount; ++id)
        if (m_ObjectArray[id] == iObject)
            return TRUE;
    return FALSE;
}

ZMClassIdLists::~ZMClassIdLists() {
    for (XArray<ZM_ID> **list = m_Lists.Begin(); list != m_Lists.End(); ++list)
        delete *list;
}

void ZMClassIdLists::Grow(int iCount, int iRoom) {
    if (iCount > m_Lists.Capacity())
        m_Lists.Reserve(iCount);
    while (m_Lists.Size() < iCount) {
        XArray<ZM_ID> *list = new XArray<ZM_ID>;
        list->Reserve(iRoom);
        m_Lists.PushBack(list);
    }
}

XArray<ZM_ID> *ZMObjectManager::ClassList(ZM_CLASSID iClass) {
    if (iClass < 0)
        return nullptr;
    if (iClass >= m_IDByClass.Size()) {
        int bound = ZMGetClassIdBound();
        m_IDByClass.Grow(iClass < bound ? bound : iClass + 1, kClassListRoom);
    }
    return &m_IDByClass[iClass];
}

const XArray<ZM_ID> *ZMObjectManager::FindClassList(ZM_CLASSID iClass) const {
    if (iClass >= m_IDByClass.Size() && iClass < ZMGetClassIdBound())
        m_IDByClass.Grow(ZMGetClassIdBound(), kClassListRoom);
    return iClass >= 0 && iClass < m_IDByClass.Size() ? &m_IDByClass[iClass] : nullptr;
}

void ZMObjectManager::RecordNewObject(ZMObject *iObject) {
    if (!iObject)
        return;
    if (iObject->IsDynamic())
        m_DynamicIDs.PushBack(iObject->GetID());
    if (XArray<ZM_ID> *list = ClassList(iObject->GetClassID()))
        list->PushBack(iObject->GetID());
}

void ZMObjectManager::SetObjectDynamic(ZMObject *iObject) {
    if (!iObject || iObject->IsDynamic())
        return;
    iObject->ModifyObjectFlags(ZM_OBJECT_DYNAMIC, 0);
    m_DynamicIDs.PushBack(iObject->GetID());
}

void ZMObjectManager::ClearObjectDynamic(ZMObject *iObject) {
    if (!iObject || !iObject->IsDynamic())
        return;
    iObject->ModifyObjectFlags(0, ZM_OBJECT_DYNAMIC);
    m_DynamicIDs.Erase(iObject->GetID());
}

void ZMObjectManager::FlagBatch(const ZM_ID *iIDs, int iCount, ZMDWORD iFlags, Batch &oBatch) {
    ZMDWORD flags = ZM_OBJECT_TOBEDELETED;
    if (iFlags & ZM_DELETION_FREEID)
        flags |= ZM_OBJECT_FREEID;
    int classes = m_IDByClass.Size() > ZMGetClassCount() ? m_IDByClass.Size() : ZMGetClassCount();
    oBatch.objectsPerClass.Resize(classes);
    oBatch.objectsPerClass.Fill(0);
    for (int i = 0; i < iCount; ++i) {
        ZMObject *object = GetObject(iIDs[i]);
        if (!object)
            continue;
        object->ModifyObjectFlags(flags, 0);
        ZM_CLASSID classId = object->GetClassID();
        if (classId >= 0 && classId < classes)
            ++oBatch.objectsPerClass[classId];
        if (object->IsDynamic())
            ++oBatch.dynamicCount;
    }
}

void ZMObjectManager::FindNotifiedClasses(Batch &ioBatch) const {
    int classes = ZMGetClassCount();
    ioBatch.notified.Resize(classes);
    ioBatch.notified.Fill(FALSE);
    XArray<int> deleted;
    for (int c = 1; c < classes && c < ioBatch.objectsPerClass.Size(); ++c)
        if (ioBatch.objectsPerClass[c])
            deleted.PushBack(c);
    for (int i = 1; i < classes; ++i) {
        const XBitArray &sources = ZMGetClassDesc(i)->m_CommonToBeNotify;
        for (const int *c = deleted.Begin(); c != deleted.End() && !ioBatch.notified[i]; ++c)
            ioBatch.notified[i] = sources.IsSet(*c) ? TRUE : FALSE;
    }
}

void ZMObjectManager::CompactClassLists(const Batch &iBatch) {
    for (int c = 0; c < iBatch.objectsPerClass.Size() && c < m_IDByClass.Size(); ++c) {
        if (!iBatch.objectsPerClass[c])
            continue;
        XArray<ZM_ID> &list = m_IDByClass[c];
        for (int i = 0; i < list.Size();) {
            ZMObject *object = GetObject(list[i]);
            if (object && !(object->GetObjectFlags() & ZM_OBJECT_TOBEDELETED)) {
                ++i;
                continue;
            }
            list[i] = list[list.Size() - 1];
            list.Resize(list.Size() - 1);
        }
    }
}

template <class Call> void ZMObjectManager::CallNotifiedObjects(const Batch &iBatch, Call iCall) {
    for (int c = 1; c < iBatch.notified.Size() && c < m_IDByClass.Size(); ++c) {
        if (!iBatch.notified[c])
            continue;
        // Indexed: a callback may change the list.
        for (int i = 0; i < m_IDByClass[c].Size(); ++i)
            if (ZMObject *object = GetObject(m_IDByClass[c][i]))
                iCall(object);
    }
}

void ZMObjectManager::ReleaseObject(ZMObject *iObject) {
    ZM_CLASSID classId = iObject->GetClassID();
    ZMClassReleaseFct release =
        classId > 0 && classId < ZMGetClassCount() ? ZMGetClassDesc(classId)->m_ReleaseFct : nullptr;
    // Every object of a context comes from its memory manager.
    (release ? release : ZMReleaseObjectInstance)(m_Context->GetMemoryManager(), iObject);
}

void ZMObjectManager::RemoveMissingDynamicIDs() {
    for (int i = 0; i < m_DynamicIDs.Size();) {
        if (GetObject(m_DynamicIDs[i])) {
            ++i;
            continue;
        }
        m_DynamicIDs[i] = m_DynamicIDs[m_DynamicIDs.Size() - 1];
        m_DynamicIDs.Resize(m_DynamicIDs.Size() - 1);
    }
}

ZMERROR ZMObjectManager::DeleteObjects(const ZM_ID *iIDs, int iCount, ZMDWORD iFlags) {
    if (m_Context->IsInClearAll())
        return ZMERR_OK;
    if (!iIDs || iCount <= 0)
        return ZMERR_INVALIDPARAMETER;
    // The caller's ids may live in storage that the callbacks change.
    XArray<ZM_ID> ids;
    ids.Resize(iCount);
    memcpy(ids.Begin(), iIDs, iCount * sizeof(ZM_ID));

    Batch batch;
    FlagBatch(ids.Begin(), iCount, iFlags, batch);
    BOOL notify = !(iFlags & ZM_DELETION_NONOTIFICATION);
    if (notify)
        FindNotifiedClasses(batch);
    CompactClassLists(batch);
    if (notify) {
        m_Context->ExecuteManagersSequenceToBeDeleted(ids.Begin(), iCount);
        CallNotifiedObjects(batch, [](ZMObject *iObject) { iObject->CheckPreDeletion(); });
    }
    for (int i = 0; i < iCount; ++i)
        if (ZMObject *object = GetObject(ids[i]))
            object->PreDelete();
    for (int i = 0; i < iCount; ++i)
        if (ZMObject *object = GetObject(ids[i]))
            ReleaseObject(object);
    if (batch.dynamicCount)
        RemoveMissingDynamicIDs();
    if (notify) {
        CallNotifiedObjects(batch, [](ZMObject *iObject) { iObject->CheckPostDeletion(); });
        m_Context->ExecuteManagersSequenceDeleted(ids.Begin(), iCount);
    }
    return ZMERR_OK;
}

ZMERROR ZMObjectManager::DeleteAllObjects() {
    m_Context->SetInClearAll(TRUE);
    for (ZM_ID id = m_ObjectCount; id >= 1; --id)
        if (ZMObject *object = m_ObjectArray[id])
            if (!(object->GetObjectFlags() & ZM_OBJECT_NOTTOBEDELETED))
                object->ModifyObjectFlags(ZM_OBJECT_TOBEDELETED, 0);
    for (int c = 0; c < m_IDByClass.Size(); ++c)
        m_IDByClass[c].Resize(0);
    m_FreeIDs.Resize(0);
    if (m_FreeIDs.Capacity() < kFreeIDRoom)
        m_FreeIDs.Reserve(kFreeIDRoom);
    m_DynamicIDs.Clear();

    const ZMBehaviorLibraryLink *link = ZMGetBehaviorLibraryLink();
    for (ZM_ID id = m_ObjectCount; id >= 1; --id) {
        ZMObject *object = GetObject(id);
        if (!object || !(object->GetObjectFlags() & ZM_OBJECT_TOBEDELETED) ||
            !ZMClassIsChildOf(object->GetClassID(), ZMCID_BEHAVIOR))
            continue;
        if (link && link->ReleasingBehavior)
            link->ReleasingBehavior(object);
        ReleaseObject(object);
    }

    ZM_ID highest = 0;
    for (ZM_ID id = 0; id <= m_ObjectCount; ++id) {
        ZMObject *object = m_ObjectArray[id];
        if (!object)
            continue;
        if (object->GetObjectFlags() & ZM_OBJECT_TOBEDELETED)
            ReleaseObject(object);
        else
            highest = id;
    }
    m_ObjectCount = highest;
    m_Context->SetInClearAll(FALSE);

    for (ZM_ID id = 1; id <= m_ObjectCount; ++id)
        if (ZMObject *object = m_ObjectArray[id])
            if (XArray<ZM_ID> *list = ClassList(object->GetClassID()))
                list->PushBack(id);
    m_AppDataMap.Clear();
    m_SingleObjectMap.Clear();
    return ZMERR_OK;
}

ZMERROR ZMObjectManager::ReleaseAllObjects() {
    for (int c = 0; c < m_IDByClass.Size(); ++c)
        m_IDByClass[c].Resize(0);
    for (ZM_ID id = 1; id <= m_ObjectCount; ++id) {
        if (ZMObject *object = m_ObjectArray[id])
            ReleaseObject(object);
        m_ObjectArray[id] = nullptr;
    }
    m_ObjectCount = 0;
    m_FreeIDs.Clear();
    m_DynamicIDs.Clear();
    m_AppDataMap.Clear();
    m_SingleObjectMap.Clear();
    return ZMERR_OK;
}

int ZMObjectManager::GetObjectsCountByClassID(ZM_CLASSID iClass) const {
    const XArray<ZM_ID> *list = FindClassList(iClass);
    return list ? list->Size() : 0;
}

const XArray<ZM_ID> *ZMObjectManager::GetObjectsListByClassID(ZM_CLASSID iClass) const {
    return FindClassList(iClass);
}

void ZMObjectManager::FillObjectListByType(ZM_CLASSID iClass, ObjectList &oList, BOOL iDerived) const {
    for (int c = 0; c < m_IDByClass.Size(); ++c) {
        if (iDerived ? !ZMClassIsChildOf(c, iClass) : c != iClass)
            continue;
        const XArray<ZM_ID> &list = m_IDByClass[c];
        for (int i = 0; i < list.Size(); ++i)
            if (ZMObject *object = GetObject(list[i]))
                oList.PushBack(object);
    }
}

int ZMObjectManager::CopyObjectIDsByClass(ZM_CLASSID iClass, BOOL iDerived, ZM_ID *oBuffer) const {
    if (!FindClassList(iClass))
        return 0;
    int count = 0;
    for (int c = iDerived ? 1 : iClass; c < m_IDByClass.Size(); ++c) {
        if (iDerived ? !ZMClassIsChildOf(c, iClass) : c != iClass)
            continue;
        const XArray<ZM_ID> &list = m_IDByClass[c];
        if (oBuffer)
            memcpy(oBuffer + count, list.Begin(), list.Size() * sizeof(ZM_ID));
        count += list.Size();
        if (!iDerived)
            break;
    }
    return count;
}

ZMERROR ZMObjectManager::FillRootEntityList(ObjectList &oList) const {
    ObjectList entities;
    FillObjectListByType(ZMCID_3DENTITY, entities, TRUE);
    for (ZMObject **object = entities.Begin(); object != entities.End(); ++object)
        if (!static_cast<ZM3dEntity *>(*object)->GetParent())
            oList.PushBack(*object);
    return ZMERR_OK;
}

ZMObject *ZMObjectManager::GetObjectByName(const char *iName, ZMObject *iPrevious) const {
    if (!iName)
        return nullptr;
    for (ZM_ID id = iPrevious ? iPrevious->GetID() + 1 : 1; id <= m_ObjectCount; ++id)
        if (NameIs(m_ObjectArray[id], iName))
            return m_ObjectArray[id];
    return nullptr;
}

ZMObject *ZMObjectManager::FindByName(const char *iName, const XArray<ZM_ID> &iList, int iFrom) const {
    for (int i = iFrom; i < iList.Size(); ++i) {
        ZMObject *object = GetObject(iList[i]);
        if (NameIs(object, iName))
            return object;
    }
    return nullptr;
}

ZMObject *ZMObjectManager::GetObjectByNameAndClass(const char *iName, ZM_CLASSID iClass,
                                                   ZMObject *iPrevious) const {
    const XArray<ZM_ID> *list = FindClassList(iClass);
    if (!iName || !list)
        return nullptr;
    int from = 0;
    if (iPrevious) {
        from = IndexOf(*list, iPrevious->GetID()) + 1;
        if (from == 0)
            return nullptr;
    }
    return FindByName(iName, *list, from);
}

ZMObject *ZMObjectManager::GetObjectByNameAndParentClass(const char *iName, ZM_CLASSID iClass,
                                                         ZMObject *iPrevious) const {
    if (!iName || !FindClassList(iClass))
        return nullptr;
    BOOL resumed = iPrevious == nullptr;
    for (int c = 1; c < m_IDByClass.Size(); ++c) {
        if (!ZMClassIsChildOf(c, iClass))
            continue;
        int from = 0;
        if (!resumed) {
            from = IndexOf(m_IDByClass[c], iPrevious->GetID()) + 1;
            if (from == 0)
                continue;
            resumed = TRUE;
        }
        if (ZMObject *object = FindByName(iName, m_IDByClass[c], from))
            return object;
    }
    return nullptr;
}

void *ZMObjectManager::GetAppData(ZM_ID iID) const {
    void **data = m_AppDataMap.FindPtr(iID);
    return data ? *data : nullptr;
}

void ZMObjectManager::SetAppData(ZM_ID iID, void *iData) {
    m_AppDataMap.InsertOrAssign(iID, iData);
}

void ZMObjectManager::SetSingleActivity(ZMObject *iObject, ZMDWORD iValue) {
    if (!iObject)
        return;
    ZMDWORD kept = m_Context->IsKeepingStartingActivity() ? kKeptSingleActivity : 0;
    iObject->ModifyObjectFlags(ZM_OBJECT_SINGLEACTIVITY | kept, 0);
    m_SingleObjectMap.InsertOrAssign(iObject->GetID(), iValue);
}

BOOL ZMObjectManager::GetSingleActivity(ZMObject *iObject, ZMDWORD &oValue) const {
    if (!iObject || !(iObject->GetObjectFlags() & ZM_OBJECT_SINGLEACTIVITY))
        return FALSE;
    const ZMDWORD *value = m_SingleObjectMap.FindPtr(iObject->GetID());
    if (!value)
        return FALSE;
    oValue = *value;
    return TRUE;
}

void ZMObjectManager::RemoveSingleActivity(ZMObject *iObject) {
    if (!iObject || (iObject->GetObjectFlags() & (ZM_OBJECT_SINGLEACTIVITY | kKeptSingleActivity)) !=
                        ZM_OBJECT_SINGLEACTIVITY)
        return;
    m_SingleObjectMap.Remove(iObject->GetID());
    iObject->ModifyObjectFlags(0, ZM_OBJECT_SINGLEACTIVITY);
}

int ZMObjectManager::AllocateIndex(XBitArray &ioMask) {
    int index = ioMask.GetUnsetBitPosition(0);
    ioMask.Set(index);
    return index;
}

void ZMObjectManager::AddDeferredDeletion(ZMDeferredDeletion *iRecord) {
    if (iRecord)
        m_DeferredDeletions[iRecord->m_Flags & 3].PushBack(iRecord);
}

ZMDeferredDeletion *ZMObjectManager::FindDeferredDeletion(const ZMDependencies *iDependencies,
                                                          ZMDWORD iFlags) const {
    const XArray<ZMDeferredDeletion *> &list = m_DeferredDeletions[iFlags & 3];
    for (ZMDeferredDeletion **record = list.Begin(); record != list.End(); ++record)
        if ((*record)->m_Dependencies == iDependencies)
            return *record;
    return nullptr;
}

void ZMObjectManager::RequestDynamicObjectsCleanup(ZMScene *iScene) {
    m_DynamicCleanupPending = TRUE;
    m_DynamicCleanupScene = iScene;
}

void ZMObjectManager::StartLoadRemap(int iCount) {
    if (m_LoadID)
        return;
    m_LoadIDSize = iCount > 0 ? iCount : 0;
    m_LoadID = new ZM_ID[m_LoadIDSize]();
}

void ZMObjectManager::EndLoadRemap() {
    delete[] m_LoadID;
    m_LoadID = nullptr;
    m_LoadIDSize = 0;
}

void ZMObjectManager::SetLoadedObject(ZMObject *iObject, int iIndex) {
    if (m_LoadID && iIndex >= 0 && iIndex < m_LoadIDSize)
        m_LoadID[iIndex] = iObject ? iObject->GetID() : 0;
}

ZM_ID ZMObjectManager::GetRealID(int iIndex) const {
    if (!m_LoadID)
        return static_cast<ZM_ID>(iIndex);
    return iIndex >= 0 && iIndex < m_LoadIDSize ? m_LoadID[iIndex] : 0;
}

void ZMObjectManager::DestroyDynamicIDs(XArray<ZM_ID> &ioIDs) {
    if (ioIDs.Size() > 0)
        m_Context->DestroyObjects(ioIDs.Begin(), ioIDs.Size(), 0, nullptr);
}

void ZMObjectManager::ReplayDeferredDeletions() {
    for (ZMDWORD k = 0; k < 4; ++k) {
        if (m_DeferredDeletions[k].Size() == 0)
            continue;
        XArray<ZMDeferredDeletion *> records;
        records.Swap(m_DeferredDeletions[k]);
        for (ZMDeferredDeletion **record = records.Begin(); record != records.End(); ++record)
            m_Context->CollectObjectsToDestroy((*record)->m_Objects.Begin(), (*record)->m_Objects.Size(), k,
                                               (*record)->m_Dependencies);
        m_Context->DestroyCollectedObjects();
        for (ZMDeferredDeletion **record = records.Begin(); record != records.End(); ++record)
            delete *record;
    }
}

void ZMObjectManager::CleanupDynamicObjects() {
    // Only a cleanup of every dynamic object is carried out: limiting one to
    // a scene's objects needs the scene's membership, so such a request is
    // dropped.
    if (m_DynamicCleanupPending && !m_DynamicCleanupScene && m_DynamicIDs.Size() > 0) {
        XArray<ZM_ID> ids;
        ids.Swap(m_DynamicIDs);
        DestroyDynamicIDs(ids);
    }
    m_DynamicCleanupPending = FALSE;
    m_DynamicCleanupScene = nullptr;
}

ZMERROR ZMObjectManager::PostProcess() {
    ReplayDeferredDeletions();
    CleanupDynamicObjects();
    return ZMERR_OK;
}

ZMERROR ZMObjectManager::OnReset() {
    XArray<ZM_ID> ids;
    ids.Swap(m_DynamicIDs);
    DestroyDynamicIDs(ids);
    return ZMERR_OK;
}
