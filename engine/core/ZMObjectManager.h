#pragma once
// The manager that owns a context's table from id to object and what is kept
// per object outside it: the ids of each class, the free ids, application
// data, scene-activity records, the dynamic objects, the scene and group
// indices, the id remapping of a composition being loaded and the deletions
// deferred to the end of the frame. It carries out the deletion of batches
// of objects with their notifications, and the destruction of all objects.
//
// Every operation runs on the main thread and takes no lock (see
// ZMContext::CreateObject).

#include "engine/core/ZMBaseManager.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMObject.h"
#include "engine/core/ZMObjectNameIndex.h"
#include "foundation/containers/XArray.h"
#include "foundation/containers/XBitArray.h"
#include "foundation/containers/XClassArray.h"
#include "foundation/containers/XHashTable.h"
#include "foundation/memory/YxMemoryManager.h"

constexpr ZMGUID ZM_OBJECTMANAGER_GUID(0x7CBB3B91, 0);

// Flags of a deletion batch; they also number the deferred lists.
// The ids go back to the free ids (the objects get ZM_OBJECT_FREEID).
constexpr ZMDWORD ZM_DELETION_FREEID = 1;
// No manager callbacks, no CheckPreDeletion and CheckPostDeletion.
constexpr ZMDWORD ZM_DELETION_NONOTIFICATION = 2;

// A deletion asked for while the context defers deletions.
struct ZMDeferredDeletion {
    ZMDeferredDeletion() = default;
    ZMDeferredDeletion(const ZMDeferredDeletion &) = delete;
    ZMDeferredDeletion &operator=(const ZMDeferredDeletion &) = delete;
    ~ZMDeferredDeletion() { delete m_Dependencies; }

    XArray<ZM_ID> m_Objects;
    // The record's own copy of the options given, or null.
    ZMDependencies *m_Dependencies = nullptr;
    // The deletion flags, which are also the number of the record's list.
    ZMDWORD m_Flags = 0;
};

// The id lists of each class. Each list lives in its own allocation, so that
// growing the table for a class registered later never moves a list that a
// caller holds.
class ZMClassIdLists {
public:
    ZMClassIdLists() = default;
    ~ZMClassIdLists();
    ZMClassIdLists(const ZMClassIdLists &) = delete;
    ZMClassIdLists &operator=(const ZMClassIdLists &) = delete;

    int Size() const { return m_Lists.Size(); }
    int Capacity() const { return m_Lists.Capacity(); }
    XArray<ZM_ID> &operator[](int i) { return *m_Lists[i]; }
    const XArray<ZM_ID> &operator[](int i) const { return *m_Lists[i]; }
    // Up to iCount lists; each new one has room for iRoom ids.
    void Grow(int iCount, int iRoom);

private:
    XArray<XArray<ZM_ID> *> m_Lists;
};

// What ZMReleaseObjectInstance does, inline for the deletions that release
// objects of classes keeping the registry's release function; with
// iAlignment, what ZMReleaseAlignedObjectInstance does.
inline void ZMDestroyObjectInstance(YxMemoryManager *iMemory, ZMObject *iObject,
                                    int iAlignment = alignof(std::max_align_t)) {
    if (!iObject)
        return;
    if (!iMemory) {
        delete iObject;
        return;
    }
    iObject->~ZMObject();
    if (iAlignment <= int(alignof(std::max_align_t)))
        iMemory->Free(iObject);
    else
        iMemory->FreeAligned(iObject, iAlignment);
}

class ZMObjectManager : public ZMBaseManager {
public:
    typedef XArray<ZMObject *> ObjectList;

    // Registers itself with the context.
    explicit ZMObjectManager(ZMContext *iContext);
    // The objects must have been released before (ReleaseAllObjects).
    ~ZMObjectManager() override;

    // Called by the object's constructor: the last freed id, else the next
    // one. Every creation passes here, so taking the next id while the table
    // has room for it stays inline.
    [[gnu::always_inline]] ZM_ID RegisterObject(ZMObject *iObject) {
        const ZM_ID id = m_ObjectCount + 1;
        if (m_FreeIDs.Size() > 0 || static_cast<int>(id) >= m_ObjectArray.Size())
            return RegisterReusedOrGrown(iObject);
        m_ObjectCount = id;
        m_ObjectArray[id] = iObject;
        m_Slots[id] = Slot();
        return id;
    }
    // Called by the object's destructor, on every destruction: the records
    // most objects lack are forgotten out of line.
    [[gnu::always_inline]] void UnregisterObject(ZM_ID iID) {
        ZMObject *object = GetObject(iID);
        if (iID == 0 || !object)
            return;
        ZMDWORD flags = object->GetObjectFlags();
        // Dynamic objects give their ids back.
        if ((flags & ZM_OBJECT_FREEID) && !m_Context->IsInClearAll())
            m_FreeIDs.PushBack(iID);
        Slot &slot = m_Slots[iID];
        if ((flags & kUnregisteredRecords) || slot.classList >= 0 || slot.dynamicPos >= 0)
            ForgetRecords(iID, flags);
        slot = Slot();
        m_Names.Remove(iID);
        m_ObjectArray[iID] = nullptr;
    }
    BOOL IsObjectRegistered(ZMObject *iObject) const;
    // Called once a created object exists: joins its class's list and, when
    // dynamic, the dynamic objects.
    void RecordNewObject(ZMObject *iObject);
    void SetObjectDynamic(ZMObject *iObject);
    void ClearObjectDynamic(ZMObject *iObject);
    // Called by the object whenever its name is set: files it under the new
    // name. Every named creation passes here, so it stays inline.
    [[gnu::always_inline]] void ObjectRenamed(ZMObject *iObject) {
        ZM_ID id = iObject->GetID();
        if (GetObject(id) != iObject)
            return;
        m_Names.Remove(id);
        if (const char *name = iObject->GetName())
            m_Names.Add(id, name);
    }
    // Called by an object of exactly iClass when it starts (iDelta 1) or
    // stops (-1) referring to objects of iSource, for a class that hears about their deletions
    // only while some of its objects do (ZMClassNeedNotificationFromReferrers);
    // nothing for other classes. Each start is matched by one stop, at the
    // latest when the object goes.
    // TRUE when the pair is counted (iClass hears about iSource's deletions
    // only from referrers).
    BOOL CountReferrer(ZM_CLASSID iClass, ZM_CLASSID iSource, int iDelta);
    // The objects counted for that class and source.
    int GetReferrerCount(ZM_CLASSID iClass, ZM_CLASSID iSource) const;
    // Called by the object when something else than a deletion batch flags
    // it ZM_OBJECT_TOBEDELETED: its class list then gets the full compaction.
    void ObjectFlaggedForDeletion(ZMObject *iObject);
    // Null for an id above the highest one handed out.
    ZMObject *GetObject(ZM_ID iID) const { return iID <= m_ObjectCount ? m_ObjectArray[iID] : nullptr; }
    // The highest id handed out so far.
    int GetObjectsCount() const { return static_cast<int>(m_ObjectCount); }

    // The batch deletion: flags every object, tells the managers and the
    // classes that asked to hear about it, pre-deletes, releases, then tells
    // them again. ZMERR_INVALIDPARAMETER for no ids; ignored (0) while all
    // objects are being destroyed.
    ZMERROR DeleteObjects(const ZM_ID *iIDs, int iCount, ZMDWORD iFlags);
    // DeleteObjects of the one id, for a caller that holds the object of
    // that id and the object's class id.
    ZMERROR DeleteObject(ZM_ID iID, ZMObject *iObject, ZM_CLASSID iClass, ZMDWORD iFlags);
    // Destroys every object without ZM_OBJECT_NOTTOBEDELETED, behaviors first;
    // new ids continue after the highest survivor.
    ZMERROR DeleteAllObjects();
    // The context's destruction: releases every object, without notification.
    ZMERROR ReleaseAllObjects();

    // Objects of exactly one class; 0 or null for a class id out of range.
    int GetObjectsCountByClassID(ZM_CLASSID iClass) const;
    const XArray<ZM_ID> *GetObjectsListByClassID(ZM_CLASSID iClass) const;
    // Appends the objects of the class, or of it and every class deriving
    // from it, in class-id order and list order.
    void FillObjectListByType(ZM_CLASSID iClass, ObjectList &oList, BOOL iDerived) const;
    // The number of ids, copied into the buffer when one is given.
    int CopyObjectIDsByClass(ZM_CLASSID iClass, BOOL iDerived, ZM_ID *oBuffer) const;
    // Appends every 3D entity without a parent, as the entities library
    // tells (ZMEntityLibraryLink); without its link every 3D entity.
    ZMERROR FillRootEntityList(ObjectList &oList) const;
    int GetDynamicObjectCount() const { return m_DynamicIDs.Size(); }
    // Unchecked position.
    ZM_ID GetDynamicObjectID(int iPosition) const { return m_DynamicIDs[iPosition]; }

    // Name lookups compare bytes; each continues after the previous object
    // given. With a class, the search runs through that class's list (and
    // for the parent-class form the lists of every derived class, by class
    // id); a previous object not found there gives null.
    ZMObject *GetObjectByName(const char *iName, ZMObject *iPrevious) const;
    ZMObject *GetObjectByNameAndClass(const char *iName, ZM_CLASSID iClass, ZMObject *iPrevious) const;
    ZMObject *GetObjectByNameAndParentClass(const char *iName, ZM_CLASSID iClass, ZMObject *iPrevious) const;

    void *GetAppData(ZM_ID iID) const;
    void SetAppData(ZM_ID iID, void *iData);
    // Scene-activity records of objects loaded with one.
    void SetSingleActivity(ZMObject *iObject, ZMDWORD iValue);
    BOOL GetSingleActivity(ZMObject *iObject, ZMDWORD &oValue) const;
    void RemoveSingleActivity(ZMObject *iObject);

    // The first free index, which is then taken.
    int AllocateSceneIndex() { return AllocateIndex(m_ScenesMask, m_LowestFreeScene); }
    int AllocateGroupIndex() { return AllocateIndex(m_GroupsMask, m_LowestFreeGroup); }
    void ReleaseSceneIndex(int iIndex) { ReleaseIndex(m_ScenesMask, m_LowestFreeScene, iIndex); }
    void ReleaseGroupIndex(int iIndex) { ReleaseIndex(m_GroupsMask, m_LowestFreeGroup, iIndex); }

    // The manager takes the record and replays it at its next post-process.
    void AddDeferredDeletion(ZMDeferredDeletion *iRecord);
    // The first record of list iFlags holding that dependencies pointer.
    ZMDeferredDeletion *FindDeferredDeletion(const ZMDependencies *iDependencies, ZMDWORD iFlags) const;
    // At the next post-process, destroys the dynamic objects (all of them
    // without a scene; a scene limits the cleanup to its own).
    void RequestDynamicObjectsCleanup(ZMScene *iScene);

    // The composition loader's remapping of file indices to ids.
    void StartLoadRemap(int iCount);
    void EndLoadRemap();
    void SetLoadedObject(ZMObject *iObject, int iIndex);
    // Without a remap table, the index itself.
    ZM_ID GetRealID(int iIndex) const;

    // FALSE when the file cannot be written.
    BOOL WriteMemoryReport(const char *iPath, BOOL iDetailed) const;

    ZMERROR PostProcess() override;
    ZMERROR OnReset() override;
    ZMDWORD GetValidFunctionsMask() override { return ZM_MANAGER_POSTPROCESS | ZM_MANAGER_ONRESET; }

private:
    struct Batch;
    struct SingleListeners;
    // Where an id stands in its class list and in the dynamic ids, so that a
    // deletion touches only the entries of its own objects.
    struct Slot {
        ZM_CLASSID classList = -1;
        int classPos = -1;
        int dynamicPos = -1;
    };
    // Object flags whose records an unregistration updates out of line.
    static constexpr ZMDWORD kUnregisteredRecords = ZM_OBJECT_APPDATA | ZM_OBJECT_SINGLEACTIVITY;

    // The id's application-data and activity records, and the list entries
    // it leaves behind.
    void ForgetRecords(ZM_ID iID, ZMDWORD iFlags);

    // The class's list; the table grows to the class-id bound of the
    // registry (and to an object's class beyond it) as classes are added.
    XArray<ZM_ID> *ClassList(ZM_CLASSID iClass);
    // Null for a class id not below the bound.
    const XArray<ZM_ID> *FindClassList(ZM_CLASSID iClass) const;
    BOOL DeleteSingleObject(ZM_ID iID, ZMObject *iObject, ZM_CLASSID iClass, ZMDWORD iFlags);
    void DeleteBatch(const ZM_ID *iIDs, int iCount, ZMDWORD iFlags);
    // The object flags a batch with these deletion flags sets.
    static ZMDWORD BatchObjectFlags(ZMDWORD iFlags);
    // The classes of the batch, its dynamic objects, and who hears about it.
    void FlagBatch(const ZM_ID *iIDs, int iCount, ZMDWORD iFlags, Batch &oBatch);
    // Flags an object of the batch; its class id, -1 when it is gone.
    ZM_CLASSID FlagObject(ZM_ID iID, ZMDWORD iFlags, Batch &ioBatch);
    void FindNotifiedClasses(Batch &ioBatch) const;
    void CompactClassLists(const Batch &iBatch);
    void CompactClassList(ZM_CLASSID iClass, const ZM_ID *iIDs, int iCount);
    void CompactClassListOf(ZM_CLASSID iClass, ZM_ID iID);
    void CompactIrregularClassListOf(ZM_CLASSID iClass, ZM_ID iID);
    // Compacts a regular list at the ascending, distinct positions of the batch's entries.
    void CompactClassListAt(ZM_CLASSID iClass, const int *iPositions, int iCount);
    void FullyCompactClassList(ZM_CLASSID iClass);
    BOOL IsIrregularClass(ZM_CLASSID iClass) const {
        return iClass < m_IrregularClasses.Size() && m_IrregularClasses[iClass];
    }
    // A list entry whose object is gone or flagged for deletion.
    BOOL IsLeaving(ZM_ID iID) const;
    void NumberClassList(ZM_CLASSID iClass);
    void NumberDynamicIDs();
    void ForgetListPositions();
    void ForgetDynamicPositions(const XArray<ZM_ID> &iIDs);
    // The position of the id in the class list, -1 when it is not there.
    int ClassPosition(ZM_CLASSID iClass, ZM_ID iID) const;
    // The walk by name is kept for names that many objects share.
    bool ScansNameGroup(const ZMObjectNameIndex::IDs &iGroup) const;
    // Calls the objects of the notified classes [iBegin, iEnd) for a batch of
    // objects of the classes [iClasses, + iClassCount).
    // Calls the objects of the listeners of a batch of objects of iClass alone.
    template <class Call>
    void CallListeners(const SingleListeners &iListeners, ZM_CLASSID iClass, Call iCall);
    // Sets the class's bit in m_PopulatedClasses.
    void NoteClassPopulated(ZM_CLASSID iClass);
    template <class Call>
    void CallNotifiedObjects(const int *iBegin, const int *iEnd, const int *iClasses, int iClassCount,
                             Call iCall);
    // FALSE for a class that hears about the batch's classes only through
    // referrer channels none of its objects is counted in.
    BOOL HearsBatch(int iListener, const int *iClasses, int iClassCount) const;
    void ReleaseObject(ZMObject *iObject);
    void NoteDynamicPositions(const XArray<ZM_ID> &iIDs, XArray<int> &oPositions);
    // The id's noted position in the dynamic ids, which it then forgets; -1
    // when it has none that holds.
    int TakeDynamicPosition(ZM_ID iID);
    void RemoveMissingDynamicIDs(int *ioPositions, int iCount, int iCompactions);
    void RemoveMissingDynamicID(int iPosition, int iCompactions);
    void ReplayDeferredDeletions();
    void CleanupDynamicObjects();
    // The kept ids that still name objects become the dynamic ids again.
    void KeepDynamicIDs(const XArray<ZM_ID> &iKept);
    void DestroyDynamicIDs(XArray<ZM_ID> &ioIDs);
    ZMObject *FindByName(const char *iName, const XArray<ZM_ID> &iList, int iFrom) const;
    ZMObject *WalkByName(const char *iName, ZMObject *iPrevious) const;
    ZMObject *WalkByNameAndParentClass(const char *iName, ZM_CLASSID iClass, ZMObject *iPrevious) const;
    BOOL HasIrregularClasses() const;
    void MarkIrregularClass(ZM_CLASSID iClass);
    void GrowSlots();
    // RegisterObject with a freed id to take, or once the table is full.
    ZM_ID RegisterReusedOrGrown(ZMObject *iObject);
    // Every index of the mask below ioLowestFree is taken: a search starts
    // there, so that indices taken one after another are found at once.
    static int AllocateIndex(XBitArray &ioMask, int &ioLowestFree);
    static void ReleaseIndex(XBitArray &ioMask, int &ioLowestFree, int iIndex) {
        ioMask.Unset(iIndex);
        if (iIndex >= 0 && iIndex < ioLowestFree)
            ioLowestFree = iIndex;
    }

    ZM_ID m_ObjectCount = 0;
    // Entry [id] for every id up to the count; entry 0 is never used.
    XArray<ZMObject *> m_ObjectArray;
    // Grown by queries too when classes were registered since.
    mutable ZMClassIdLists m_IDByClass;
    ZM_ID *m_LoadID = nullptr;
    BOOL m_DynamicCleanupPending = FALSE;
    ZMScene *m_DynamicCleanupScene = nullptr;
    int m_LoadIDSize = 0;
    XHashTable<ZM_ID, void *> m_AppDataMap;
    XHashTable<ZM_ID, ZMDWORD> m_SingleObjectMap;
    XArray<ZM_ID> m_FreeIDs;
    XArray<ZMDeferredDeletion *> m_DeferredDeletions[4];
    XArray<ZM_ID> m_DynamicIDs;
    XBitArray m_ScenesMask;
    XBitArray m_GroupsMask;
    int m_LowestFreeScene = 0;
    int m_LowestFreeGroup = 0;

    // By id, beside the object table.
    XArray<Slot> m_Slots;
    ZMObjectNameIndex m_Names;
    // Lists that may hold entries other than their live, unflagged objects
    // and those of the batch being deleted: they get the full compaction.
    XArray<BYTE> m_IrregularClasses;
    // Bit c for every class c whose list ever held an id: every class with
    // objects has its bit, so a deletion looks only at the listeners set here.
    XArray<DWORD> m_PopulatedClasses;
    BOOL m_IrregularDynamicIDs = FALSE;
    // Counts the compactions of m_DynamicIDs, so that a batch sees whether a
    // nested one moved the entries it noted.
    int m_DynamicCompactions = 0;
    int m_PendingDynamicNotes = 0;
    XArray<Batch *> m_Batches;
    int m_BatchDepth = 0;
    XArray<int> m_ScratchPositions;
    // By referrer channel of the class registry.
    int m_ReferrerCounts[ZM_MAX_REFERRER_CHANNELS] = {};
};
