// The context's object services: creation with its name-clash policy,
// destruction with dependencies and deferral, copies, lookups and the search
// for unused objects.
#include "engine/core/ZMContext.h"

#include "engine/core/ZMObject.h"
#include "engine/core/ZMObjectManager.h"
#include "engine/core/ZMRenderContext.h"
#include "foundation/memory/YxMemoryManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <typeinfo>

namespace {

// Set with ZM_OBJECT_LOADSKIPBEOBJECT on an object reused by a creation.
constexpr ZMDWORD kReusedByCreation = 0x40000;

// The class's own options beat the caller's. ZM_CLASS_ALWAYSREUSE is tested first, so it also wins
// over ZM_CLASS_NONAMECHECK, and only a class with neither leaves the choice to iOptions.
ZMDWORD NameClashMode(const ZMClassDesc &iClass, ZMDWORD iOptions) {
    if (iClass.m_DefaultOptions & ZM_CLASS_ALWAYSREUSE)
        return ZM_CREATION_REUSE;
    if (iClass.m_DefaultOptions & ZM_CLASS_NONAMECHECK)
        return ZM_CREATION_NONAMECHECK;
    ZMDWORD mode = iOptions & ZM_CREATION_NAMECLASHMASK;
    // The comparison relies on ZM_CREATION_REUSE being the highest valid mode; a masked value
    // above it falls back to no name check instead of reaching CreateObjectLocked as an unknown
    // mode.
    return mode <= ZM_CREATION_REUSE ? mode : ZM_CREATION_NONAMECHECK;
}

BOOL IsChildOfAny(ZM_CLASSID iClass, std::initializer_list<ZM_CLASSID> iParents) {
    for (ZM_CLASSID parent : iParents)
        if (ZMClassIsChildOf(iClass, parent))
            return TRUE;
    return FALSE;
}

} // namespace

ZMObject *ZMContext::FindClash(ZM_CLASSID iClass, const char *iName) const {
    return m_ObjectManager->GetObjectByNameAndClass(iName, iClass, nullptr);
}

// Holds the creation lock over the whole of CreateObjectLocked, so that the clash test, the
// registration and the naming form one step for other callers of this method.
ZMObject *ZMContext::CreateObject(ZM_CLASSID iClass, const char *iName, ZMDWORD iOptions, ZMDWORD *oResult) {
    YxMutexLock lock(m_CreationLock);
    return CreateObjectLocked(iClass, iName, iOptions, oResult);
}

// The caller must hold m_CreationLock. The name clash is settled first, then an object is made if
// none was reused, and naming comes last, for reused objects too. Null comes back for a class id
// outside 1 to ZMGetClassCount() - 1, without an object manager, for a class with no creation
// function and when that function returns null.
ZMObject *ZMContext::CreateObjectLocked(ZM_CLASSID iClass, const char *iName, ZMDWORD iOptions,
                                        ZMDWORD *oResult) {
    if (iClass <= 0 || iClass >= ZMGetClassCount() || !m_ObjectManager)
        return nullptr;
    const ZMClassDesc &desc = *ZMGetClassDesc(iClass);
    // A null name cannot clash, so even a ZM_CLASS_ALWAYSREUSE class gets a new object when none
    // is given.
    ZMDWORD mode = iName ? NameClashMode(desc, iOptions) : ZM_CREATION_NONAMECHECK;
    ZMDWORD result = ZM_CREATED;
    // Made only on a clash: most creations never need one.
    std::optional<XString> uniqueName;
    ZMObject *object = nullptr;
    if (mode == ZM_CREATION_REUSEMARKED || mode == ZM_CREATION_REUSE) {
        object = FindClash(iClass, iName);
        if (object) {
            // The mode doubles as the result code, so the caller can tell a reused object from a
            // new one; without a match the result stays ZM_CREATED.
            result = mode;
            if (mode == ZM_CREATION_REUSEMARKED)
                object->ModifyObjectFlags(ZM_OBJECT_LOADSKIPBEOBJECT | kReusedByCreation, 0);
        }
    } else if (mode == ZM_CREATION_RENAME && FindClash(iClass, iName)) {
        uniqueName.emplace(GetUniqueName(iName, iClass));
        result = ZM_RENAMED;
    }
    if (!object) {
        if (!desc.m_CreationFct)
            return nullptr;
        // The flag is raised only around the creation function, which gets just the context and no
        // options. It is lowered before the null test, so a failed creation does not leave it set
        // for the next one.
        m_CreatingDynamic = (iOptions & ZM_CREATION_DYNAMIC) ? TRUE : FALSE;
        object = desc.m_CreationFct(this);
        m_CreatingDynamic = FALSE;
        if (!object)
            return nullptr;
        // Marked before RecordNewObject, so the object already carries the dynamic flag when the
        // manager registers it.
        if (iOptions & ZM_CREATION_DYNAMIC)
            object->ModifyObjectFlags(ZM_OBJECT_DYNAMIC, 0);
        m_ObjectManager->RecordNewObject(object);
    }
    if (result == ZM_RENAMED) {
        object->SetName(uniqueName->CStr());
    } else if (iOptions & ZM_CREATION_NAMEHANDEDOVER) {
        object->AdoptName(const_cast<char *>(iName));
    } else if (iName || object->GetName() || (object->GetObjectFlags() & ZM_OBJECT_NAMESHARED)) {
        // Naming none an object that has none, and owns it, changes nothing.
        object->SetName(iName);
    }
    // Written only on success; the early null returns leave *oResult as the caller had it.
    if (oResult)
        *oResult = result;
    return object;
}

// Appends to iName one more than the highest number found behind that prefix among the objects of
// iClass, with at least three digits. With Box, Box001 and Box007 present, Box is skipped, the
// highest value is 7 and the result is Box008; with Box alone, value stays -1 and the result is
// Box000.
XString ZMContext::GetUniqueName(const char *iName, ZM_CLASSID iClass) const {
    const char *name = iName ? iName : "";
    size_t length = strlen(name);
    // 64 bits: a stored name may end in any number of digits.
    long long value = -1;
    const XArray<ZM_ID> *list = GetObjectsListByClassID(iClass);
    for (int i = 0; list && i < list->Size(); ++i) {
        ZMObject *object = GetObject((*list)[i]);
        const char *other = object ? object->GetName() : nullptr;
        // The test of other[length] drops a name equal to the prefix; strncmp has matched by then,
        // so other is at least that long.
        if (!other || strncmp(other, name, length) != 0 || !other[length])
            continue;
        // A suffix that does not start with a number parses as 0, so Boxer counts as number 0 for
        // Box and leads to Box001.
        long long otherValue = strtoll(other + length, nullptr, 10);
        // strtoll returns the largest 64-bit value when the digits overflow; leaving that value
        // out keeps value + 1 within range.
        if (otherValue > value && otherValue < 0x7FFFFFFFFFFFFFFFLL)
            value = otherValue;
    }
    char digits[24];
    snprintf(digits, sizeof(digits), "%03lld", value + 1);
    return XString(name) + digits;
}

// Refuses a null object or one already marked for deletion. Otherwise it first tries the short way
// of DestroysAlone and falls back on DestroyObjects with an array of one.
ZMERROR ZMContext::DestroyObject(ZMObject *iObject, ZMDWORD iFlags, ZMDependencies *iDependencies) {
    if (!iObject || (iObject->GetObjectFlags() & ZM_OBJECT_TOBEDELETED))
        return ZMERR_INVALIDPARAMETER;
    ZM_ID id = iObject->GetID();
    if (DestroysAlone(id, iFlags))
        return ZMERR_OK;
    return DestroyObjects(&id, 1, iFlags, iDependencies);
}

ZMERROR ZMContext::DestroyObjectByID(ZM_ID iID, ZMDWORD iFlags, ZMDependencies *iDependencies) {
    return DestroyObject(m_ObjectManager ? m_ObjectManager->GetObject(iID) : nullptr, iFlags, iDependencies);
}

ZMERROR ZMContext::DestroyObjects(const ZM_ID *iIDs, int iCount, ZMDWORD iFlags,
                                  ZMDependencies *iDependencies) {
    if (!iIDs || iCount <= 0 || !m_ObjectManager)
        return ZMERR_OK;
    // Deferral is tested before anything is collected, so a deferred call leaves m_DestroyFlags
    // and the current collection as they are.
    if (m_DeferredDestruction) {
        DeferDestruction(iIDs, iCount, iFlags, iDependencies);
        return ZMERR_OK;
    }
    if (iCount == 1 && DestroysAlone(iIDs[0], iFlags))
        return ZMERR_OK;
    // Only the call that opens a collection destroys it. A call made while one is open adds its
    // objects and returns ZMERR_OK with them still alive.
    BOOL starts = !m_DestroyCollecting;
    Collect(iIDs, iCount, iFlags, iDependencies);
    if (starts)
        DestroyCollected();
    return ZMERR_OK;
}

void ZMContext::DeferDestruction(const ZM_ID *iIDs, int iCount, ZMDWORD iFlags,
                                 ZMDependencies *iDependencies) {
    // Only the two lowest flag bits choose the record: flags 5 and 1 both give 1 here, so they ask
    // for the same record if their dependencies match.
    ZMDWORD list = iFlags & 3;
    ZMDeferredDeletion *record = m_ObjectManager->FindDeferredDeletion(iDependencies, list);
    if (!record) {
        record = new ZMDeferredDeletion;
        record->m_Flags = list;
        // The record gets its own copy of the options, because it outlasts this call and the
        // caller's may be gone by then.
        if (iDependencies)
            record->m_Dependencies = new ZMDependencies(*iDependencies);
        m_ObjectManager->AddDeferredDeletion(record);
    }
    for (int i = 0; i < iCount; ++i)
        record->m_Objects.PushBack(iIDs[i]);
}

// Opens or extends a collection without destroying anything. m_DestroyCollecting stays set until
// DestroyCollectedObjects, and until then DestroyObjects without deferral only adds to the
// collection. The object manager must exist.
void ZMContext::CollectObjectsToDestroy(const ZM_ID *iIDs, int iCount, ZMDWORD iFlags,
                                        ZMDependencies *iDependencies) {
    Collect(iIDs, iCount, iFlags, iDependencies);
}

void ZMContext::DestroyCollectedObjects() {
    DestroyCollected();
}

// Deletes at once an object that needs no collection of dependencies. FALSE means that nothing was
// changed and the caller must go the long way.
[[gnu::always_inline]] inline BOOL ZMContext::DestroysAlone(ZM_ID iID, ZMDWORD iFlags) {
    if (!m_ObjectManager || m_DeferredDestruction)
        return FALSE;
    ZMObject *object = m_ObjectManager->GetObject(iID);
    ZM_CLASSID classId = SelfCollectingClass(object);
    if (!classId)
        return FALSE;
    // The collection's own result, without collecting.
    m_DestroyFlags = iFlags;
    m_DestroyDependencies.m_Mode = ZM_DEPENDENCIES_DELETE;
    m_ObjectManager->DeleteObject(iID, object, classId, iFlags);
    return TRUE;
}

[[gnu::always_inline]] inline ZM_CLASSID ZMContext::SelfCollectingClass(const ZMObject *iObject) const {
    // Outside a collection nothing is collected and no dynamic object entered.
    if (m_DestroyCollecting || !iObject || (iObject->GetObjectFlags() & ZM_OBJECT_TOBEDELETED))
        return 0;
    ZM_CLASSID classId = iObject->GetClassID();
    const ZMClassDeletion *record = ZMGetClassDeletion(classId);
    // The address of the exact run-time type is compared, so a C++ subclass that shares the class
    // id does not match. A mismatch costs only the short way, as the caller then collects.
    if (!record || record->selfCollecting != &typeid(*iObject))
        return 0;
    return !record->collectsAlone || record->collectsAlone(iObject) ? classId : 0;
}

[[gnu::always_inline]] inline void ZMContext::Collect(const ZM_ID *iIDs, int iCount, ZMDWORD iFlags,
                                                      ZMDependencies *iDependencies) {
    // A nested call can only take flags away: with 3 in force and 1 passed, 3 & 1 leaves 1. The
    // first call of a collection sets them afresh.
    m_DestroyFlags = m_DestroyCollecting ? (m_DestroyFlags & iFlags) : iFlags;
    m_DestroyCollecting = TRUE;
    m_DestroyDependencies.m_Mode = ZM_DEPENDENCIES_DELETE;
    // Options already in force need no push: the collection sees the same.
    BOOL pushes = iDependencies != m_DestroyDependencies.GetCurrentDependencies();
    if (pushes)
        m_DestroyDependencies.PushDependencies(iDependencies);
    // Only a context with its object manager collects.
    for (int i = 0; i < iCount; ++i) {
        ZMObject *object = m_ObjectManager->GetObject(iIDs[i]);
        if (object && !(object->GetObjectFlags() & ZM_OBJECT_TOBEDELETED))
            object->PrepareCopyDependencies(m_DestroyDependencies, TRUE);
    }
    if (pushes)
        m_DestroyDependencies.PopDependencies();
}

[[gnu::always_inline]] inline void ZMContext::DestroyCollected() {
    if (m_DestroyDependencies.GetCollectedCount() == 1) {
        // The common single object needs no array.
        ZM_ID id = m_DestroyDependencies.GetCollectedID(0);
        m_DestroyDependencies.Clear();
        // Lowered before the deletion, so that a destruction started from its callbacks opens a
        // collection of its own instead of adding to one already taken.
        m_DestroyCollecting = FALSE;
        m_ObjectManager->DeleteObjects(&id, 1, m_DestroyFlags);
        return;
    }
    // The deletion copies the ids before it calls anyone, so a destruction
    // nested in its callbacks may reuse the array.
    XArray<ZM_ID> &ids = m_DestroyIDs;
    m_DestroyDependencies.GetCollectedIDs(ids);
    m_DestroyDependencies.Clear();
    m_DestroyCollecting = FALSE;
    if (ids.Size() > 0)
        m_ObjectManager->DeleteObjects(ids.Begin(), ids.Size(), m_DestroyFlags);
}

// Returns the first object the copy context holds after Copy, or null if it holds none.
ZMObject *ZMContext::CopyObject(ZMObject *iObject, ZMDependencies *iDependencies, const char *iNameSuffix,
                                ZMDWORD iCreationOptions) {
    if (!iObject)
        return nullptr;
    ZMDependencyContext copy(this);
    copy.m_CreationOptions = iCreationOptions;
    copy.PushDependencies(iDependencies);
    ZM_ID id = iObject->GetID();
    copy.AddObjects(&id, 1);
    copy.Copy(iNameSuffix);
    return copy.GetObjectsCount() > 0 ? copy.GetObject(0) : nullptr;
}

// The result lives in m_ScratchIDs, so the next call overwrites it; a caller that needs it longer
// must copy it.
const XArray<ZM_ID> &ZMContext::CopyObjects(const XObjectPointerArray &iObjects,
                                            ZMDependencies *iDependencies, ZMDWORD iCreationOptions,
                                            const char *iNameSuffix) {
    ZMDependencyContext copy(this);
    copy.m_CreationOptions = iCreationOptions;
    copy.PushDependencies(iDependencies);
    for (ZMObject *const *object = iObjects.Begin(); object != iObjects.End(); ++object) {
        ZM_ID id = *object ? (*object)->GetID() : 0;
        copy.AddObjects(&id, 1);
    }
    copy.Copy(iNameSuffix);
    copy.GetCollectedIDs(m_ScratchIDs);
    // Each collected ID is replaced in place by the ID of its copy.
    for (ZM_ID *id = m_ScratchIDs.Begin(); id != m_ScratchIDs.End(); ++id)
        *id = copy.GetCopyID(*id);
    return m_ScratchIDs;
}

ZMObject *ZMContext::GetObjectByName(const char *iName, ZMObject *iPrevious) const {
    return m_ObjectManager ? m_ObjectManager->GetObjectByName(iName, iPrevious) : nullptr;
}

ZMObject *ZMContext::GetObjectByNameAndClass(const char *iName, ZM_CLASSID iClass,
                                             ZMObject *iPrevious) const {
    return m_ObjectManager ? m_ObjectManager->GetObjectByNameAndClass(iName, iClass, iPrevious) : nullptr;
}

ZMObject *ZMContext::GetObjectByNameAndParentClass(const char *iName, ZM_CLASSID iClass,
                                                   ZMObject *iPrevious) const {
    return m_ObjectManager ? m_ObjectManager->GetObjectByNameAndParentClass(iName, iClass, iPrevious)
                           : nullptr;
}

int ZMContext::GetObjectsCountByClassID(ZM_CLASSID iClass) const {
    return m_ObjectManager ? m_ObjectManager->GetObjectsCountByClassID(iClass) : 0;
}

const XArray<ZM_ID> *ZMContext::GetObjectsListByClassID(ZM_CLASSID iClass) const {
    return m_ObjectManager ? m_ObjectManager->GetObjectsListByClassID(iClass) : nullptr;
}

// The returned array is m_ScratchObjects, shared with GetUnusedObjects: a call of either replaces
// the other's result.
const XObjectPointerArray &ZMContext::GetObjectListByType(ZM_CLASSID iClass, BOOL iDerived) {
    m_ScratchObjects.Resize(0);
    if (m_ObjectManager)
        m_ObjectManager->FillObjectListByType(iClass, m_ScratchObjects, iDerived);
    return m_ScratchObjects;
}

BOOL ZMContext::IsObjectValid(ZMObject *iObject) const {
    return m_ObjectManager && m_ObjectManager->IsObjectRegistered(iObject);
}

int ZMContext::GetObjectsCount() const {
    return m_ObjectManager ? m_ObjectManager->GetObjectsCount() : 0;
}

void ZMContext::SetObjectDynamic(ZMObject *iObject, BOOL iDynamic) {
    if (!m_ObjectManager)
        return;
    if (iDynamic)
        m_ObjectManager->SetObjectDynamic(iObject);
    else
        m_ObjectManager->ClearObjectDynamic(iObject);
}

BOOL ZMContext::WriteMemoryReport(const char *iFileName) const {
    return m_ObjectManager && m_ObjectManager->WriteMemoryReport(iFileName, TRUE);
}

void ZMContext::RequestDynamicObjectsCleanup(ZMScene *iScene) {
    if (m_ObjectManager)
        m_ObjectManager->RequestDynamicObjectsCleanup(iScene);
}

// Works by elimination: what the render context, data arrays, groups, behaviors and animations
// reach through their dependencies is collected in used, and the objects left over, apart from the
// scene classes, are returned in the shared m_ScratchObjects.
const XObjectPointerArray &ZMContext::GetUnusedObjects() {
    m_ScratchObjects.Resize(0);
    if (!m_ObjectManager)
        return m_ScratchObjects;
    ZMDependencyContext used(this);
    ZMDependencies everything;
    everything.m_Flags = ZM_DEPENDENCIES_ALL;
    used.m_Mode = ZM_DEPENDENCIES_COLLECT;
    used.PushDependencies(&everything);
    if (ZMRenderContext *renderContext = GetPlayerRenderContext())
        renderContext->PrepareCopyDependencies(used, TRUE);
    for (ZM_CLASSID classId : {ZMCID_DATAARRAY, ZMCID_GROUP, ZMCID_BEHAVIOR}) {
        const XArray<ZM_ID> *list = GetObjectsListByClassID(classId);
        for (int i = 0; list && i < list->Size(); ++i)
            if (ZMObject *object = GetObject((*list)[i]))
                object->PrepareCopyDependencies(used, TRUE);
    }
    // Which character an animation belongs to is the animation's own
    // business: every animation counts as used.
    XObjectPointerArray animations;
    m_ObjectManager->FillObjectListByType(ZMCID_ANIMATION, animations, TRUE);
    for (ZMObject **animation = animations.Begin(); animation != animations.End(); ++animation)
        (*animation)->PrepareCopyDependencies(used, TRUE);

    for (int id = 1; id <= GetObjectsCount(); ++id) {
        ZMObject *object = GetObject(id);
        if (!object || used.IsCollected(id))
            continue;
        ZM_CLASSID classId = object->GetClassID();
        // Scene objects count only in the current scene, and the context has
        // none until a level sets one.
        if (IsChildOfAny(classId,
                         {ZMCID_INTERFACEOBJECTMANAGER, ZMCID_SCENE, ZMCID_LEVEL, ZMCID_SCENEOBJECT}))
            continue;
        m_ScratchObjects.PushBack(object);
    }
    return m_ScratchObjects;
}

// The composition version starts out equal to the first file version, and ClearAll sets it back to
// m_FileVersions[0].
void ZMContext::SetFileVersions(DWORD iFirst, DWORD iSecond) {
    m_FileVersions[0] = iFirst;
    m_FileVersions[1] = iSecond;
    m_CompositionVersion = iFirst;
}
