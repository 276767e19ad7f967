#include "engine/core/ZMObjectManager.h"

#include "engine/core/ZMBehaviorLibraryLink.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMEntityLibraryLink.h"
#include "engine/core/ZMObject.h"
#include "engine/core/ZMScene.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <typeinfo>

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

// Doubles the table, its new entries null, until iCount entries fit.
void GrowObjectTable(XArray<ZMObject *> &ioTable, int iCount) {
    int size = ioTable.Size();
    int capacity = size > 0 ? size : 1;
    while (capacity < iCount)
        capacity *= 2;
    if (capacity == size)
        return;
    ioTable.Resize(capacity);
    for (int i = size; i < capacity; ++i)
        ioTable[i] = nullptr;
}

// A load makes room at its start for at most this many more ids (1 MB of
// table and slots): a file's highest id may lie far beyond the objects it
// holds, and larger loads grow the table past it as usual.
constexpr int kLoadTableRoom = 1 << 16;

// Name groups this small are searched entry by entry; a larger group is
// walked over instead when the walk is expected to be shorter (a name shared
// by more than the square root of the objects is met every few objects).
constexpr int kSmallNameGroup = 16;

// Removes the entries at the ascending, distinct positions iBad from the
// list exactly as a front-to-back scan that moves the last entry into each
// hole would: a bad entry takes the last entry that is not bad, bad entries
// at the end are dropped. iIsBad tells whether the entry at a position is
// bad; iRemoved hears of every id dropped, iMoved of every id moved.
template <class IsBad, class Removed, class Moved>
void CompactAt(XArray<ZM_ID> &ioList, const int *iBad, int iCount, IsBad iIsBad, Removed iRemoved,
               Moved iMoved) {
    int size = ioList.Size();
    for (int k = 0; k < iCount && iBad[k] < size; ++k) {
        int hole = iBad[k];
        iRemoved(ioList[hole]);
        while (size - 1 > hole && iIsBad(size - 1)) {
            iRemoved(ioList[size - 1]);
            --size;
        }
        if (size - 1 == hole) {
            --size;
            break;
        }
        ioList[hole] = ioList[size - 1];
        iMoved(ioList[hole], hole);
        --size;
    }
    ioList.Resize(size);
}

// CompactAt for the single hole iHole, the last entry moving into it: FALSE,
// with nothing changed, when the last entry is bad too (CompactAt drops it).
template <class IsBad, class Moved>
inline bool MoveLastInto(XArray<ZM_ID> &ioList, int iHole, IsBad iIsBad, Moved iMoved) {
    int last = ioList.Size() - 1;
    if (iHole < last) {
        if (iIsBad(last))
            return false;
        ioList[iHole] = ioList[last];
        iMoved(ioList[iHole], iHole);
    }
    ioList.Resize(last);
    return true;
}

// Sorts the positions and drops repeated ones; returns how many are left.
int SortManyPositions(int *ioPositions, int iCount) {
    std::sort(ioPositions, ioPositions + iCount);
    return static_cast<int>(std::unique(ioPositions, ioPositions + iCount) - ioPositions);
}

// Most batches hold one object: their single position needs no sort.
inline int SortPositions(int *ioPositions, int iCount) {
    return iCount > 1 ? SortManyPositions(ioPositions, iCount) : iCount;
}

inline void SortPositions(XArray<int> &ioPositions) {
    ioPositions.Resize(SortPositions(ioPositions.Begin(), ioPositions.Size()));
}

// What the classes hear before and after a batch goes.
constexpr auto kCheckPreDeletion = [](ZMObject *iObject) { iObject->CheckPreDeletion(); };
struct CheckPostDeletionCall {
    void operator()(ZMObject *iObject) const { iObject->CheckPostDeletion(); }
};
constexpr CheckPostDeletionCall kCheckPostDeletion;

// Releases an object of class iClass as the class asks. Every object of a
// context comes from its memory manager; most classes keep the registry's
// own release, which needs no call through the pointer.
inline void ReleaseAs(ZMContext *iContext, ZMObject *iObject, ZM_CLASSID iClass) {
    ZMClassReleaseFct release = ZMGetClassReleaseFct(iClass);
    if (release && release != ZMReleaseObjectInstance)
        release(iContext->GetMemoryManager(), iObject);
    else
        ZMDestroyObjectInstance(iContext->GetMemoryManager(), iObject);
}

} // namespace

// What one deletion batch touches: its objects per class and the classes
// that hear about it, both indexed by class id.
struct ZMObjectManager::Batch {
    XArray<ZM_ID> idCopy;
    const ZM_ID *ids = nullptr;
    int count = 0;
    // By class id, non-zero while FlagBatch meets the class's first object;
    // all zero between batches, so that a batch touches only its own classes.
    XArray<BYTE> classSeen;
    // The classes with objects in the batch, ascending.
    XArray<int> classes;
    // The classes that hear about the batch, ascending.
    XArray<int> notified;
    int dynamicCount = 0;
    XArray<int> dynamicPositions;
};

// The classes that hear about the deletion of an object of one class, as
// the registry's bits of them. Kept at hand, so that a batch of one object
// needs no record of its own and a registration made by a callback leaves
// them as they were. Most words of the registry's bits are empty: only the
// others are kept, with their places, and the walks of the deletion pass
// over the empty ones once, here.
struct ZMObjectManager::SingleListeners {
    static constexpr int kRoom = 16;
    DWORD bits[kRoom];
    int at[kRoom];
    int words = 0;
    // The referrer channels through which the class hears about its own
    // objects, read with the bits; 0 when it hears about them otherwise.
    ZMDWORD ownChannels = 0;

    // FALSE when the registry does not list them (a class registered since
    // the last hierarchy update) or they are more than there is room for.
    BOOL Take(ZM_CLASSID iClass) {
        const ZMClassDeletion *record = ZMGetClassDeletion(iClass);
        if (!record || !record->listenerBits)
            return iClass < 1 || iClass >= ZMGetClassCount();
        if (record->listenerWords > kRoom)
            return FALSE;
        for (int w = 0; w < record->listenerWords; ++w)
            if (DWORD word = record->listenerBits[w]) {
                bits[words] = word;
                at[words++] = w;
            }
        ownChannels = ZMGetClassReferrerChannels(iClass, iClass);
        return TRUE;
    }

    // Whether some object is counted in one of the channels.
    static BOOL Counts(const ZMObjectManager &iManager, ZMDWORD iChannels) {
        for (int k = 0; iChannels; ++k, iChannels >>= 1)
            if ((iChannels & 1) && iManager.m_ReferrerCounts[k] > 0)
                return TRUE;
        return FALSE;
    }

    // FALSE for the class of the deleted objects when it hears about them
    // only through referrer channels none of its objects is counted in: its
    // objects, most often the many others of the same class, are not called.
    BOOL MayHear(const ZMObjectManager &iManager, int iListener, ZM_CLASSID iClass) const {
        return iListener != iClass || !ownChannels || Counts(iManager, ownChannels);
    }

    // Whether every object of the listener is of the type its class keeps
    // ZMObject's empty CheckPostDeletion with: calling them after a deletion
    // would do nothing.
    static BOOL QuietAfterDeletion(const ZMObjectManager &iManager, int iListener) {
        const ZMClassDeletion *record = ZMGetClassDeletion(iListener);
        const std::type_info *quiet = record ? record->quietAfterDeletion : nullptr;
        if (!quiet)
            return FALSE;
        const auto &list = iManager.m_IDByClass[iListener];
        for (int i = 0; i < list.Size(); ++i)
            if (const ZMObject *object = iManager.GetObject(list[i]))
                if (&typeid(*object) != quiet)
                    return FALSE;
        return TRUE;
    }

    // Calls the objects of a listener with objects when it hears about
    // iClass. Out of line, so that the walk around it keeps its few values
    // in registers.
    template <class Call>
    [[gnu::noinline]] static void Visit(ZMObjectManager &ioManager, int iListener, ZM_CLASSID iClass,
                                        Call iCall) {
        if (!ioManager.HearsBatch(iListener, &iClass, 1))
            return;
        // Indexed: a callback may change the list.
        const ZMClassIdLists &lists = ioManager.m_IDByClass;
        for (int i = 0; i < lists[iListener].Size(); ++i)
            if (ZMObject *object = ioManager.GetObject(lists[iListener][i]))
                iCall(object);
    }
};

ZMObjectManager::ZMObjectManager(ZMContext *iContext)
    : ZMBaseManager(iContext, ZM_OBJECTMANAGER_GUID, "Object Manager"), m_AppDataMap(16),
      m_SingleObjectMap(16) {
    m_ObjectArray.Resize(kInitialTableSize);
    m_ObjectArray.Fill(nullptr);
    m_IDByClass.Grow(ZMGetClassIdBound(), kClassListRoom);
    GrowSlots();
    iContext->RegisterNewManager(this);
}

ZMObjectManager::~ZMObjectManager() {
    for (XArray<ZMDeferredDeletion *> &list : m_DeferredDeletions)
        for (ZMDeferredDeletion **record = list.Begin(); record != list.End(); ++record)
            delete *record;
    for (Batch **batch = m_Batches.Begin(); batch != m_Batches.End(); ++batch)
        delete *batch;
    delete[] m_LoadID;
}

void ZMObjectManager::GrowSlots() {
    int size = m_Slots.Size();
    m_Slots.Resize(m_ObjectArray.Size());
    for (int i = size; i < m_Slots.Size(); ++i)
        m_Slots[i] = Slot();
}

ZM_ID ZMObjectManager::RegisterReusedOrGrown(ZMObject *iObject) {
    if (m_FreeIDs.Size() > 0) {
        ZM_ID id = m_FreeIDs.PopBack();
        m_ObjectArray[id] = iObject;
        m_Slots[id] = Slot();
        return id;
    }
    ++m_ObjectCount;
    if (static_cast<int>(m_ObjectCount) >= m_ObjectArray.Size()) {
        GrowObjectTable(m_ObjectArray, 2 * m_ObjectArray.Size());
        GrowSlots();
    }
    m_ObjectArray[m_ObjectCount] = iObject;
    m_Slots[m_ObjectCount] = Slot();
    return m_ObjectCount;
}

void ZMObjectManager::ForgetRecords(ZM_ID iID, ZMDWORD iFlags) {
    if (iFlags & ZM_OBJECT_APPDATA)
        m_AppDataMap.Remove(iID);
    if (iFlags & ZM_OBJECT_SINGLEACTIVITY)
        m_SingleObjectMap.Remove(iID);
    // Entries left behind in the lists make them irregular until their next compaction.
    const Slot &slot = m_Slots[iID];
    if (slot.classList >= 0)
        MarkIrregularClass(slot.classList);
    if (slot.dynamicPos >= 0)
        m_IrregularDynamicIDs = TRUE;
}

void ZMObjectManager::MarkIrregularClass(ZM_CLASSID iClass) {
    if (iClass < 0)
        return;
    if (iClass >= m_IrregularClasses.Size()) {
        int size = m_IrregularClasses.Size();
        m_IrregularClasses.Resize(iClass + 1);
        for (int i = size; i <= iClass; ++i)
            m_IrregularClasses[i] = 0;
    }
    m_IrregularClasses[iClass] = 1;
}

BOOL ZMObjectManager::HasIrregularClasses() const {
    for (const BYTE *irregular = m_IrregularClasses.Begin(); irregular != m_IrregularClasses.End();
         ++irregular)
        if (*irregular)
            return TRUE;
    return FALSE;
}

void ZMObjectManager::ObjectFlaggedForDeletion(ZMObject *iObject) {
    ZM_ID id = iObject->GetID();
    if (GetObject(id) == iObject)
        MarkIrregularClass(m_Slots[id].classList);
}

int ZMObjectManager::ClassPosition(ZM_CLASSID iClass, ZM_ID iID) const {
    const XArray<ZM_ID> *list = FindClassList(iClass);
    if (!list)
        return -1;
    if (iID < static_cast<ZM_ID>(m_Slots.Size())) {
        const Slot &slot = m_Slots[iID];
        if (slot.classList == iClass && slot.classPos < list->Size() && (*list)[slot.classPos] == iID)
            return slot.classPos;
    }
    BOOL irregular = iClass < m_IrregularClasses.Size() && m_IrregularClasses[iClass];
    return irregular ? IndexOf(*list, iID) : -1;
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

inline XArray<ZM_ID> *ZMObjectManager::ClassList(ZM_CLASSID iClass) {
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
    ZM_ID id = iObject->GetID();
    // An object recorded twice, or not registered here, leaves entries the slots cannot follow.
    BOOL tracked = GetObject(id) == iObject;
    if (iObject->IsDynamic()) {
        m_DynamicIDs.PushBack(id);
        if (!tracked || m_Slots[id].dynamicPos >= 0)
            m_IrregularDynamicIDs = TRUE;
        else
            m_Slots[id].dynamicPos = m_DynamicIDs.Size() - 1;
    }
    ZM_CLASSID classId = iObject->GetClassID();
    if (XArray<ZM_ID> *list = ClassList(classId)) {
        list->PushBack(id);
        NoteClassPopulated(classId);
        if (!tracked || m_Slots[id].classList >= 0)
            MarkIrregularClass(classId);
        else
            m_Slots[id] = {classId, list->Size() - 1, m_Slots[id].dynamicPos};
    }
}

void ZMObjectManager::SetObjectDynamic(ZMObject *iObject) {
    if (!iObject || iObject->IsDynamic())
        return;
    iObject->ModifyObjectFlags(ZM_OBJECT_DYNAMIC, 0);
    m_DynamicIDs.PushBack(iObject->GetID());
    if (GetObject(iObject->GetID()) == iObject && m_Slots[iObject->GetID()].dynamicPos < 0)
        m_Slots[iObject->GetID()].dynamicPos = m_DynamicIDs.Size() - 1;
    else
        m_IrregularDynamicIDs = TRUE;
}

void ZMObjectManager::ClearObjectDynamic(ZMObject *iObject) {
    if (!iObject || !iObject->IsDynamic())
        return;
    iObject->ModifyObjectFlags(0, ZM_OBJECT_DYNAMIC);
    m_DynamicIDs.Erase(iObject->GetID());
    // The entries after it moved: positions a deletion under way noted no longer hold.
    ++m_DynamicCompactions;
    if (GetObject(iObject->GetID()) == iObject)
        m_Slots[iObject->GetID()].dynamicPos = -1;
    NumberDynamicIDs();
}

void ZMObjectManager::NoteDynamicPositions(const XArray<ZM_ID> &iIDs, XArray<int> &oPositions) {
    ++m_PendingDynamicNotes;
    for (const ZM_ID *id = iIDs.Begin(); id != iIDs.End(); ++id) {
        int pos = TakeDynamicPosition(*id);
        if (pos >= 0)
            oPositions.PushBack(pos);
    }
}

inline int ZMObjectManager::TakeDynamicPosition(ZM_ID iID) {
    if (!GetObject(iID) || m_Slots[iID].dynamicPos < 0)
        return -1;
    int pos = m_Slots[iID].dynamicPos;
    m_Slots[iID].dynamicPos = -1;
    if (pos < m_DynamicIDs.Size() && m_DynamicIDs[pos] == iID)
        return pos;
    m_IrregularDynamicIDs = TRUE;
    return -1;
}

void ZMObjectManager::NumberDynamicIDs() {
    for (int i = 0; i < m_DynamicIDs.Size(); ++i)
        if (GetObject(m_DynamicIDs[i]))
            m_Slots[m_DynamicIDs[i]].dynamicPos = i;
}

void ZMObjectManager::ForgetDynamicPositions(const XArray<ZM_ID> &iIDs) {
    for (const ZM_ID *id = iIDs.Begin(); id != iIDs.End(); ++id)
        if (GetObject(*id))
            m_Slots[*id].dynamicPos = -1;
}

void ZMObjectManager::NumberClassList(ZM_CLASSID iClass) {
    const XArray<ZM_ID> &list = m_IDByClass[iClass];
    for (int i = 0; i < list.Size(); ++i)
        if (GetObject(list[i]))
            m_Slots[list[i]] = {iClass, i, m_Slots[list[i]].dynamicPos};
    if (iClass < m_IrregularClasses.Size())
        m_IrregularClasses[iClass] = 0;
}

ZM_CLASSID ZMObjectManager::FlagObject(ZM_ID iID, ZMDWORD iFlags, Batch &ioBatch) {
    ZMObject *object = GetObject(iID);
    if (!object)
        return -1;
    object->m_ObjectFlags |= iFlags;
    if (object->IsDynamic())
        ++ioBatch.dynamicCount;
    return object->GetClassID();
}

ZMDWORD ZMObjectManager::BatchObjectFlags(ZMDWORD iFlags) {
    return (iFlags & ZM_DELETION_FREEID) ? ZM_OBJECT_TOBEDELETED | ZM_OBJECT_FREEID : ZM_OBJECT_TOBEDELETED;
}

void ZMObjectManager::FlagBatch(const ZM_ID *iIDs, int iCount, ZMDWORD iFlags, Batch &oBatch) {
    ZMDWORD flags = BatchObjectFlags(iFlags);
    int classes = m_IDByClass.Size() > ZMGetClassCount() ? m_IDByClass.Size() : ZMGetClassCount();
    oBatch.classes.Resize(0);
    if (iCount == 1) {
        // The common single object: one class, nothing to mark or sort.
        ZM_CLASSID classId = FlagObject(iIDs[0], flags, oBatch);
        if (classId >= 0 && classId < classes)
            oBatch.classes.PushBack(classId);
        return;
    }
    XArray<BYTE> &seen = oBatch.classSeen;
    if (seen.Size() < classes) {
        int size = seen.Size();
        seen.Resize(classes);
        for (int c = size; c < classes; ++c)
            seen[c] = 0;
    }
    for (int i = 0; i < iCount; ++i) {
        ZM_CLASSID classId = FlagObject(iIDs[i], flags, oBatch);
        if (classId >= 0 && classId < classes && !seen[classId]) {
            seen[classId] = 1;
            oBatch.classes.PushBack(classId);
        }
    }
    for (const int *c = oBatch.classes.Begin(); c != oBatch.classes.End(); ++c)
        seen[*c] = 0;
    if (oBatch.classes.Size() > 1)
        std::sort(oBatch.classes.Begin(), oBatch.classes.End());
}

void ZMObjectManager::FindNotifiedClasses(Batch &ioBatch) const {
    XArray<int> &notified = ioBatch.notified;
    notified.Resize(0);
    BOOL listed = TRUE;
    for (const int *c = ioBatch.classes.Begin(); c != ioBatch.classes.End() && listed; ++c) {
        const XArray<ZM_CLASSID> *listeners = ZMGetClassListeners(*c);
        listed = listeners != nullptr || *c < 1 || *c >= ZMGetClassCount();
        for (int i = 0; listeners && i < listeners->Size(); ++i)
            notified.PushBack((*listeners)[i]);
    }
    if (listed) {
        // A single class's listeners come ascending and distinct.
        if (ioBatch.classes.Size() > 1)
            SortPositions(notified);
        return;
    }
    // Classes registered since the last hierarchy update: every class is asked.
    int classes = ZMGetClassCount();
    notified.Resize(0);
    for (int i = 1; i < classes; ++i) {
        const XBitArray &sources = ZMGetClassDesc(i)->m_CommonToBeNotify;
        for (const int *c = ioBatch.classes.Begin(); c != ioBatch.classes.End(); ++c)
            if (*c >= 1 && *c < classes && sources.IsSet(*c)) {
                notified.PushBack(i);
                break;
            }
    }
}

void ZMObjectManager::CompactClassLists(const Batch &iBatch) {
    for (const int *c = iBatch.classes.Begin(); c != iBatch.classes.End(); ++c)
        if (*c < m_IDByClass.Size())
            CompactClassList(*c, iBatch.ids, iBatch.count);
}

inline BOOL ZMObjectManager::IsLeaving(ZM_ID iID) const {
    ZMObject *object = GetObject(iID);
    return !object || (object->GetObjectFlags() & ZM_OBJECT_TOBEDELETED);
}

// Removes every entry whose object is gone or flagged for deletion, the last
// entries moving into the holes. A regular list holds no such entry but
// those of the batch, so only their positions are visited.
void ZMObjectManager::CompactClassList(ZM_CLASSID iClass, const ZM_ID *iIDs, int iCount) {
    XArray<ZM_ID> &list = m_IDByClass[iClass];
    if (IsIrregularClass(iClass)) {
        FullyCompactClassList(iClass);
        return;
    }
    XArray<int> &positions = m_ScratchPositions;
    positions.Resize(0);
    for (int i = 0; i < iCount; ++i) {
        if (!GetObject(iIDs[i]) || m_Slots[iIDs[i]].classList != iClass)
            continue;
        int pos = m_Slots[iIDs[i]].classPos;
        if (pos >= list.Size() || list[pos] != iIDs[i]) {
            FullyCompactClassList(iClass);
            return;
        }
        positions.PushBack(pos);
    }
    SortPositions(positions);
    CompactClassListAt(iClass, positions.Begin(), positions.Size());
}

// The same for the one object of a batch. Mostly the object stands where
// its slot says in a regular list, and the last entry moves into its place.
inline void ZMObjectManager::CompactClassListOf(ZM_CLASSID iClass, ZM_ID iID) {
    XArray<ZM_ID> &list = m_IDByClass[iClass];
    Slot &slot = m_Slots[iID];
    int pos = slot.classPos;
    int last = list.Size() - 1;
    if (slot.classList != iClass || IsIrregularClass(iClass) || pos < 0 || pos > last || list[pos] != iID ||
        (pos < last && IsLeaving(list[last]))) {
        CompactIrregularClassListOf(iClass, iID);
        return;
    }
    slot.classList = -1;
    slot.classPos = -1;
    if (pos < last) {
        ZM_ID moved = list[last];
        list[pos] = moved;
        m_Slots[moved].classPos = pos;
    }
    list.PopBack();
}

void ZMObjectManager::CompactIrregularClassListOf(ZM_CLASSID iClass, ZM_ID iID) {
    XArray<ZM_ID> &list = m_IDByClass[iClass];
    Slot &slot = m_Slots[iID];
    BOOL irregular = IsIrregularClass(iClass);
    if (!irregular && slot.classList != iClass)
        return;
    int pos = slot.classPos;
    if (irregular || pos >= list.Size() || list[pos] != iID) {
        FullyCompactClassList(iClass);
        return;
    }
    slot.classList = -1;
    slot.classPos = -1;
    auto leaving = [this, &list](int i) { return IsLeaving(list[i]); };
    auto moved = [this](ZM_ID iMoved, int iPos) { m_Slots[iMoved].classPos = iPos; };
    if (!MoveLastInto(list, pos, leaving, moved))
        CompactClassListAt(iClass, &pos, 1);
}

void ZMObjectManager::CompactClassListAt(ZM_CLASSID iClass, const int *iPositions, int iCount) {
    XArray<ZM_ID> &list = m_IDByClass[iClass];
    CompactAt(
        list, iPositions, iCount, [this, &list](int i) { return IsLeaving(list[i]); },
        [this](ZM_ID iID) {
            if (GetObject(iID))
                m_Slots[iID].classList = -1, m_Slots[iID].classPos = -1;
        },
        [this](ZM_ID iID, int iPos) { m_Slots[iID].classPos = iPos; });
}

void ZMObjectManager::FullyCompactClassList(ZM_CLASSID iClass) {
    XArray<ZM_ID> &list = m_IDByClass[iClass];
    for (int i = 0; i < list.Size(); ++i)
        if (IsLeaving(list[i]) && GetObject(list[i]))
            m_Slots[list[i]].classList = -1, m_Slots[list[i]].classPos = -1;
    for (int i = 0; i < list.Size();) {
        if (!IsLeaving(list[i])) {
            ++i;
            continue;
        }
        list[i] = list[list.Size() - 1];
        list.Resize(list.Size() - 1);
    }
    NumberClassList(iClass);
}

BOOL ZMObjectManager::CountReferrer(ZM_CLASSID iClass, ZM_CLASSID iSource, int iDelta) {
    int channel = ZMGetClassReferrerChannel(iClass, iSource);
    if (channel < 0)
        return FALSE;
    int &count = m_ReferrerCounts[channel];
    count = count + iDelta > 0 ? count + iDelta : 0;
    return TRUE;
}

int ZMObjectManager::GetReferrerCount(ZM_CLASSID iClass, ZM_CLASSID iSource) const {
    int channel = ZMGetClassReferrerChannel(iClass, iSource);
    return channel < 0 ? 0 : m_ReferrerCounts[channel];
}

inline BOOL ZMObjectManager::HearsBatch(int iListener, const int *iClasses, int iClassCount) const {
    ZMDWORD channels = 0;
    for (int k = 0; k < iClassCount; ++k) {
        ZMDWORD heard = ZMGetClassReferrerChannels(iListener, iClasses[k]);
        if (heard)
            channels |= heard;
        else if (ZMGetClassDesc(iListener)->m_CommonToBeNotify.IsSet(iClasses[k]))
            return TRUE;
    }
    return SingleListeners::Counts(*this, channels);
}

inline void ZMObjectManager::NoteClassPopulated(ZM_CLASSID iClass) {
    int word = iClass / 32;
    if (word >= m_PopulatedClasses.Size()) {
        int size = m_PopulatedClasses.Size();
        m_PopulatedClasses.Resize(word + 1);
        for (int w = size; w <= word; ++w)
            m_PopulatedClasses[w] = 0;
    }
    m_PopulatedClasses[word] |= DWORD(1) << (iClass % 32);
}

// The listeners are met in ascending class id, each as CallNotifiedObjects
// meets it; only those that ever had objects are looked at, and the bits are
// read again after each call, which may give objects to a later class.
template <class Call>
inline void ZMObjectManager::CallListeners(const SingleListeners &iListeners, ZM_CLASSID iClass, Call iCall) {
    for (int k = 0; k < iListeners.words; ++k) {
        const int w = iListeners.at[k];
        // The listeners of the word above the last one met.
        DWORD ahead = iListeners.bits[k];
        for (;;) {
            DWORD bits = ahead & (w < m_PopulatedClasses.Size() ? m_PopulatedClasses[w] : 0);
            if (!bits)
                break;
            int bit = __builtin_ctz(bits);
            // At bit 31 the mask wraps to every bit: nothing is left ahead.
            ahead &= ~((DWORD(2) << bit) - 1);
            int c = w * 32 + bit;
            // The listeners met later lie further beyond the table.
            if (c >= m_IDByClass.Size())
                return;
            if (m_IDByClass[c].Size() == 0 || !iListeners.MayHear(*this, c, iClass))
                continue;
            if constexpr (std::is_same_v<Call, CheckPostDeletionCall>)
                if (SingleListeners::QuietAfterDeletion(*this, c))
                    continue;
            SingleListeners::Visit(*this, c, iClass, iCall);
        }
    }
}

template <class Call>
inline void ZMObjectManager::CallNotifiedObjects(const int *iBegin, const int *iEnd, const int *iClasses,
                                                 int iClassCount, Call iCall) {
    for (const int *notified = iBegin; notified != iEnd; ++notified) {
        int c = *notified;
        if (c >= m_IDByClass.Size())
            break;
        // Most classes that could hear have no objects: asking whether
        // they hear costs more than looking.
        if (m_IDByClass[c].Size() == 0 || !HearsBatch(c, iClasses, iClassCount))
            continue;
        // Indexed: a callback may change the list.
        for (int i = 0; i < m_IDByClass[c].Size(); ++i)
            if (ZMObject *object = GetObject(m_IDByClass[c][i]))
                iCall(object);
    }
}

inline void ZMObjectManager::ReleaseObject(ZMObject *iObject) {
    ReleaseAs(m_Context, iObject, iObject->GetClassID());
}

// The same for the one object of a batch, at its noted position or -1.
inline void ZMObjectManager::RemoveMissingDynamicID(int iPosition, int iCompactions) {
    BOOL regular =
        !m_IrregularDynamicIDs && iCompactions == m_DynamicCompactions && m_PendingDynamicNotes == 1;
    auto missing = [this](int i) { return GetObject(m_DynamicIDs[i]) == nullptr; };
    auto moved = [this](ZM_ID iID, int iPos) { m_Slots[iID].dynamicPos = iPos; };
    if (regular && iPosition >= 0 && MoveLastInto(m_DynamicIDs, iPosition, missing, moved)) {
        ++m_DynamicCompactions;
        --m_PendingDynamicNotes;
        return;
    }
    RemoveMissingDynamicIDs(&iPosition, iPosition >= 0 ? 1 : 0, iCompactions);
}

void ZMObjectManager::RemoveMissingDynamicIDs(int *ioPositions, int iCount, int iCompactions) {
    // The noted positions hold when nothing else left dead entries or moved
    // entries since they were noted (a deletion nested in the releases does).
    BOOL regular =
        !m_IrregularDynamicIDs && iCompactions == m_DynamicCompactions && m_PendingDynamicNotes == 1;
    ++m_DynamicCompactions;
    --m_PendingDynamicNotes;
    if (!regular) {
        for (int i = 0; i < m_DynamicIDs.Size();) {
            if (GetObject(m_DynamicIDs[i])) {
                ++i;
                continue;
            }
            m_DynamicIDs[i] = m_DynamicIDs[m_DynamicIDs.Size() - 1];
            m_DynamicIDs.Resize(m_DynamicIDs.Size() - 1);
        }
        NumberDynamicIDs();
        m_IrregularDynamicIDs = FALSE;
        return;
    }
    CompactAt(
        m_DynamicIDs, ioPositions, SortPositions(ioPositions, iCount),
        [this](int i) { return GetObject(m_DynamicIDs[i]) == nullptr; }, [](ZM_ID) {},
        [this](ZM_ID iID, int iPos) { m_Slots[iID].dynamicPos = iPos; });
}

ZMERROR ZMObjectManager::DeleteObjects(const ZM_ID *iIDs, int iCount, ZMDWORD iFlags) {
    if (m_Context->IsInClearAll())
        return ZMERR_OK;
    if (!iIDs || iCount <= 0)
        return ZMERR_INVALIDPARAMETER;
    ZMObject *single = iCount == 1 ? GetObject(iIDs[0]) : nullptr;
    if (single && DeleteSingleObject(iIDs[0], single, single->GetClassID(), iFlags))
        return ZMERR_OK;
    DeleteBatch(iIDs, iCount, iFlags);
    return ZMERR_OK;
}

ZMERROR ZMObjectManager::DeleteObject(ZM_ID iID, ZMObject *iObject, ZM_CLASSID iClass, ZMDWORD iFlags) {
    if (m_Context->IsInClearAll())
        return ZMERR_OK;
    if (!DeleteSingleObject(iID, iObject, iClass, iFlags))
        DeleteBatch(&iID, 1, iFlags);
    return ZMERR_OK;
}

void ZMObjectManager::DeleteBatch(const ZM_ID *iIDs, int iCount, ZMDWORD iFlags) {
    // Each nesting depth keeps its batch record, whose arrays keep their
    // room from one deletion to the next.
    if (m_BatchDepth == m_Batches.Size())
        m_Batches.PushBack(new Batch);
    Batch &batch = *m_Batches[m_BatchDepth++];
    // The caller's ids may live in storage that the callbacks change.
    XArray<ZM_ID> &ids = batch.idCopy;
    ids.Resize(iCount);
    if (iCount == 1)
        ids[0] = iIDs[0];
    else
        memcpy(ids.Begin(), iIDs, iCount * sizeof(ZM_ID));
    batch.ids = ids.Begin();
    batch.count = iCount;
    batch.dynamicCount = 0;
    FlagBatch(ids.Begin(), iCount, iFlags, batch);
    BOOL notify = !(iFlags & ZM_DELETION_NONOTIFICATION);
    if (notify)
        FindNotifiedClasses(batch);
    CompactClassLists(batch);
    if (notify) {
        m_Context->ExecuteManagersSequenceToBeDeleted(ids.Begin(), iCount);
        CallNotifiedObjects(batch.notified.Begin(), batch.notified.End(), batch.classes.Begin(),
                            batch.classes.Size(), kCheckPreDeletion);
    }
    for (int i = 0; i < iCount; ++i)
        if (ZMObject *object = GetObject(ids[i]))
            object->PreDelete();
    // The dynamic entries of the batch are noted before their objects go;
    // another deletion that compacts the list meanwhile voids the note.
    XArray<int> &dynamicPositions = batch.dynamicPositions;
    dynamicPositions.Resize(0);
    int compactions = m_DynamicCompactions;
    if (batch.dynamicCount)
        NoteDynamicPositions(ids, dynamicPositions);
    for (int i = 0; i < iCount; ++i)
        if (ZMObject *object = GetObject(ids[i]))
            ReleaseObject(object);
    if (batch.dynamicCount)
        RemoveMissingDynamicIDs(dynamicPositions.Begin(), dynamicPositions.Size(), compactions);
    if (notify) {
        CallNotifiedObjects(batch.notified.Begin(), batch.notified.End(), batch.classes.Begin(),
                            batch.classes.Size(), kCheckPostDeletion);
        m_Context->ExecuteManagersSequenceDeleted(ids.Begin(), iCount);
    }
    --m_BatchDepth;
}

// A batch of one object, with the same steps in the same order as any
// batch. FALSE, with nothing done, when finding who hears about the object
// takes the long way.
[[gnu::always_inline]] inline BOOL ZMObjectManager::DeleteSingleObject(ZM_ID iID, ZMObject *iObject,
                                                                       ZM_CLASSID iClass, ZMDWORD iFlags) {
    BOOL notify = !(iFlags & ZM_DELETION_NONOTIFICATION);
    BOOL counted = iClass >= 0 && (iClass < m_IDByClass.Size() || iClass < ZMGetClassCount());
    SingleListeners notified;
    if (notify && counted && !notified.Take(iClass))
        return FALSE;
    // The managers are handed this copy of the id.
    ZM_ID id = iID;
    iObject->m_ObjectFlags |= BatchObjectFlags(iFlags);
    BOOL dynamic = iObject->IsDynamic();
    if (counted && iClass < m_IDByClass.Size())
        CompactClassListOf(iClass, id);
    if (notify) {
        m_Context->ExecuteManagersSequenceToBeDeleted(&id, 1);
        CallListeners(notified, iClass, kCheckPreDeletion);
    }
    if (ZMObject *deleted = GetObject(id))
        deleted->PreDelete();
    int compactions = m_DynamicCompactions;
    int dynamicPosition = -1;
    if (dynamic) {
        ++m_PendingDynamicNotes;
        dynamicPosition = TakeDynamicPosition(id);
    }
    // The object whose class the caller read, unless a callback put another in its place.
    if (ZMObject *deleted = GetObject(id))
        ReleaseAs(m_Context, deleted, deleted == iObject ? iClass : deleted->GetClassID());
    if (dynamic)
        RemoveMissingDynamicID(dynamicPosition, compactions);
    if (notify) {
        CallListeners(notified, iClass, kCheckPostDeletion);
        m_Context->ExecuteManagersSequenceDeleted(&id, 1);
    }
    return TRUE;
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
    ForgetListPositions();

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
            if (XArray<ZM_ID> *list = ClassList(object->GetClassID())) {
                list->PushBack(id);
                NoteClassPopulated(object->GetClassID());
            }
    ForgetListPositions();
    for (int c = 0; c < m_IDByClass.Size(); ++c)
        NumberClassList(c);
    m_AppDataMap.Clear();
    m_SingleObjectMap.Clear();
    return ZMERR_OK;
}

void ZMObjectManager::ForgetListPositions() {
    for (Slot *slot = m_Slots.Begin(); slot != m_Slots.End(); ++slot)
        *slot = Slot();
    for (BYTE *irregular = m_IrregularClasses.Begin(); irregular != m_IrregularClasses.End(); ++irregular)
        *irregular = 0;
    m_IrregularDynamicIDs = FALSE;
}

ZMERROR ZMObjectManager::ReleaseAllObjects() {
    for (int c = 0; c < m_IDByClass.Size(); ++c)
        m_IDByClass[c].Resize(0);
    m_DynamicIDs.Clear();
    ForgetListPositions();
    for (ZM_ID id = 1; id <= m_ObjectCount; ++id) {
        if (ZMObject *object = m_ObjectArray[id])
            ReleaseObject(object);
        m_ObjectArray[id] = nullptr;
    }
    m_ObjectCount = 0;
    m_FreeIDs.Clear();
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
    const ZMEntityLibraryLink *link = ZMGetEntityLibraryLink();
    for (ZMObject **object = entities.Begin(); object != entities.End(); ++object)
        if (!link || !link->IsRootEntity || link->IsRootEntity(*object))
            oList.PushBack(*object);
    return ZMERR_OK;
}

bool ZMObjectManager::ScansNameGroup(const ZMObjectNameIndex::IDs &iGroup) const {
    long long size = iGroup.Size();
    return size <= kSmallNameGroup || size * size <= static_cast<long long>(m_ObjectCount);
}

ZMObject *ZMObjectManager::GetObjectByName(const char *iName, ZMObject *iPrevious) const {
    const ZMObjectNameIndex::IDs group = m_Names.Find(iName);
    if (group.Size() == 0)
        return nullptr;
    if (!ScansNameGroup(group))
        return WalkByName(iName, iPrevious);
    // The first in id order after the previous object.
    ZM_ID after = iPrevious ? iPrevious->GetID() : 0;
    ZM_ID best = 0;
    for (const ZM_ID *id = group.Begin(); id != group.End(); ++id)
        if (*id > after && *id <= m_ObjectCount && (best == 0 || *id < best))
            best = *id;
    return best ? m_ObjectArray[best] : nullptr;
}

ZMObject *ZMObjectManager::WalkByName(const char *iName, ZMObject *iPrevious) const {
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
        from = ClassPosition(iClass, iPrevious->GetID()) + 1;
        if (from == 0)
            return nullptr;
    }
    const ZMObjectNameIndex::IDs group = m_Names.Find(iName);
    if (group.Size() == 0)
        return nullptr;
    if (!ScansNameGroup(group) || (iClass < m_IrregularClasses.Size() && m_IrregularClasses[iClass]))
        return FindByName(iName, *list, from);
    // The first in list order after the previous object.
    int best = -1;
    for (const ZM_ID *id = group.Begin(); id != group.End(); ++id) {
        const Slot &slot = m_Slots[*id];
        if (slot.classList == iClass && slot.classPos >= from && (best < 0 || slot.classPos < best))
            best = slot.classPos;
    }
    return best >= 0 ? GetObject((*list)[best]) : nullptr;
}

ZMObject *ZMObjectManager::GetObjectByNameAndParentClass(const char *iName, ZM_CLASSID iClass,
                                                         ZMObject *iPrevious) const {
    if (!iName || !FindClassList(iClass))
        return nullptr;
    const ZMObjectNameIndex::IDs group = m_Names.Find(iName);
    if (group.Size() == 0)
        return nullptr;
    if (!ScansNameGroup(group) || HasIrregularClasses())
        return WalkByNameAndParentClass(iName, iClass, iPrevious);
    // The first in (class, list position) order after the previous object.
    ZM_CLASSID fromClass = 1;
    int fromPos = 0;
    if (iPrevious) {
        ZM_ID previous = iPrevious->GetID();
        fromClass = previous < static_cast<ZM_ID>(m_Slots.Size()) ? m_Slots[previous].classList : -1;
        if (fromClass < 1 || !ZMClassIsChildOf(fromClass, iClass) || ClassPosition(fromClass, previous) < 0)
            return nullptr;
        fromPos = m_Slots[previous].classPos + 1;
    }
    ZM_CLASSID bestClass = -1;
    int bestPos = -1;
    for (const ZM_ID *id = group.Begin(); id != group.End(); ++id) {
        const Slot &slot = m_Slots[*id];
        if (slot.classList < fromClass || (slot.classList == fromClass && slot.classPos < fromPos))
            continue;
        if (bestClass >= 0 &&
            (slot.classList > bestClass || (slot.classList == bestClass && slot.classPos > bestPos)))
            continue;
        if (!ZMClassIsChildOf(slot.classList, iClass))
            continue;
        bestClass = slot.classList;
        bestPos = slot.classPos;
    }
    return bestClass >= 0 ? GetObject(m_IDByClass[bestClass][bestPos]) : nullptr;
}

ZMObject *ZMObjectManager::WalkByNameAndParentClass(const char *iName, ZM_CLASSID iClass,
                                                    ZMObject *iPrevious) const {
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

int ZMObjectManager::AllocateIndex(XBitArray &ioMask, int &ioLowestFree) {
    int index = ioLowestFree;
    while (ioMask.IsSet(index))
        ++index;
    ioMask.Set(index);
    if (ioMask.IsSet(index))
        ioLowestFree = index + 1;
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
    // The file's objects take new ids: the table grows once, not by halves.
    int room = m_LoadIDSize < kLoadTableRoom ? m_LoadIDSize : kLoadTableRoom;
    int needed = static_cast<int>(m_ObjectCount) + room + 1;
    if (needed > m_ObjectArray.Size()) {
        GrowObjectTable(m_ObjectArray, needed);
        GrowSlots();
    }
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
    if (m_DynamicCleanupPending && m_DynamicIDs.Size() > 0) {
        XArray<ZM_ID> ids, kept;
        ids.Swap(m_DynamicIDs);
        ForgetDynamicPositions(ids);
        if (m_DynamicCleanupScene) {
            XArray<ZM_ID> all;
            all.Swap(ids);
            for (int i = 0; i < all.Size(); ++i) {
                ZMObject *object = GetObject(all[i]);
                (object && m_DynamicCleanupScene->IsObjectHere(object) ? ids : kept).PushBack(all[i]);
            }
        }
        // The list is seen empty while the objects go.
        DestroyDynamicIDs(ids);
        KeepDynamicIDs(kept);
    }
    m_DynamicCleanupPending = FALSE;
    m_DynamicCleanupScene = nullptr;
}

void ZMObjectManager::KeepDynamicIDs(const XArray<ZM_ID> &iKept) {
    // Dynamic objects made meanwhile come after the kept ones.
    XArray<ZM_ID> made;
    made.Swap(m_DynamicIDs);
    for (int i = 0; i < iKept.Size(); ++i)
        if (GetObject(iKept[i]))
            m_DynamicIDs.PushBack(iKept[i]);
    for (int i = 0; i < made.Size(); ++i)
        m_DynamicIDs.PushBack(made[i]);
    NumberDynamicIDs();
}

ZMERROR ZMObjectManager::PostProcess() {
    ReplayDeferredDeletions();
    CleanupDynamicObjects();
    return ZMERR_OK;
}

ZMERROR ZMObjectManager::OnReset() {
    XArray<ZM_ID> ids;
    ids.Swap(m_DynamicIDs);
    ForgetDynamicPositions(ids);
    DestroyDynamicIDs(ids);
    return ZMERR_OK;
}
