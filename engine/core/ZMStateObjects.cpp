/*
 * Implements a shared on/off state, a rendezvous and a single-owner lock, none of which blocks:
 * callers ask again until the answer suits them. The rendezvous and the lock refer to objects by
 * ID, and CheckPostDeletion removes the IDs whose objects are gone. The three classes save alike:
 * StartOwnChunk wraps the base object's chunk and opens a data section, the class writes its
 * fields, then closes the chunk. Each Load reads the fields in the order in which Save wrote them.
 */
#include "engine/core/ZMStateObjects.h"

#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMObjectArrays.h"
#include "engine/persistence/ZMStateChunk.h"

namespace {

constexpr DWORD kChunkData = 16;
constexpr int kIdNodeSize = 12;
constexpr int kSynchroFields = 44;

// The class's chunk bound to the file, holding the object part, open for
// the class's own data; null when none can be had.
ZMStateChunk *StartOwnChunk(ZMObject &iObject, ZM_CLASSID iClass, ZMFile *iFile, ZMDWORD iFlags) {
    // The qualified call picks the base version. A virtual call would reach the class's own Save,
    // which calls this function again without end.
    ZMStateChunk *base = iObject.ZMObject::Save(iFile, iFlags);
    ZMStateChunk *chunk = ZMCreateStateChunk(iClass, iFile);
    if (!chunk) {
        // The base chunk has not been handed over yet, so it is deleted here; on the normal path
        // AddChunkAndDelete disposes of it.
        ZMDeleteStateChunk(base);
        return nullptr;
    }
    chunk->StartWrite();
    chunk->AddChunkAndDelete(base);
    chunk->WriteIdentifier(kChunkData);
    return chunk;
}

// Missing objects are written as 0.
void SaveIds(ZMStateChunk *iChunk, const ZMObjectArray &iList, ZMContext *iContext) {
    XObjectArray ids;
    for (int i = 0; i < iList.Size(); ++i)
        ids.PushBack(iList.GetIdAtPosition(i));
    ids.Save(iChunk, iContext);
}

// Replaces the list with the stored IDs in their stored order, then drops the entries for which
// the context has no object, so that they do not count as arrived or passed.
void LoadIds(ZMStateChunk *iChunk, ZMObjectArray &oList, ZMContext *iContext) {
    XObjectArray ids;
    ids.Load(iChunk);
    oList.Clear();
    for (ZM_ID *id = ids.Begin(); id != ids.End(); ++id)
        oList.AppendId(*id);
    oList.RemoveMissingObjects(iContext);
}

void RegisterShared(ZM_CLASSID iClass, ZMGUID iParameter) {
    ZMClassRegisterDefaultOptions(iClass, ZM_CLASS_ALWAYSREUSE);
    ZMClassRegisterAssociatedParameter(iClass, iParameter);
}

} // namespace

ZM_DEFINE_CLASS(ZMStateObject, ZMCID_STATE, "State");
ZM_DEFINE_CLASS(ZMSynchroObject, ZMCID_SYNCHRO, "Synchronization Object");
ZM_DEFINE_CLASS(ZMCriticalSectionObject, ZMCID_CRITICALSECTION, "Critical Section");

void ZMStateObject::Register() {
    RegisterShared(m_ClassID, ZM_GUID_STATE);
}

ZMStateChunk *ZMStateObject::Save(ZMFile *iFile, ZMDWORD iFlags) {
    ZMStateChunk *chunk = StartOwnChunk(*this, ZMCID_STATE, iFile, iFlags);
    if (chunk) {
        chunk->WriteInt(static_cast<int>(m_State));
        chunk->CloseChunk();
    }
    return chunk;
}

ZMERROR ZMStateObject::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    ZMObject::Load(iChunk, iFile);
    // Without a data section the current state is kept and the load still succeeds.
    if (iChunk->SeekIdentifier(kChunkData))
        m_State = static_cast<ZMDWORD>(iChunk->ReadInt());
    return ZMERR_OK;
}

int ZMStateObject::GetMemoryOccupation() {
    return ZMObject::GetMemoryOccupation() + static_cast<int>(sizeof(m_State));
}

void ZMSynchroObject::Register() {
    // The lists hold IDs of behavioral objects, so the class asks for notifications about them.
    ZMClassNeedNotificationFrom(m_ClassID, ZMCID_BEOBJECT);
    RegisterShared(m_ClassID, ZM_GUID_SYNCHRO);
}

// With an expected count of 2, A arrives and gets FALSE. B then completes the group and gets TRUE
// in the same call, with one of two passed. A's next call gets TRUE, makes it two of two and
// empties both lists. While the count is 0 no object is ever added.
BOOL ZMSynchroObject::Rendezvous(ZMObject *iObject) {
    if (!iObject)
        return FALSE;
    if (m_Arrived.Size() < m_ExpectedCount) {
        // An object that is already waiting is not added again, so asking each frame cannot fill
        // the group by itself.
        if (m_Arrived.FindObjectPosition(iObject) >= 0)
            return FALSE;
        m_Arrived.AppendObject(iObject);
        if (m_Arrived.Size() < m_ExpectedCount)
            return FALSE;
    }
    // A latecomer to a full group is turned away without being recorded; it can join once the
    // group has passed and the lists are empty.
    if (m_Arrived.FindObjectPosition(iObject) < 0)
        return FALSE;
    // Adding only when absent keeps an object that asks twice from being counted twice, which
    // would empty the lists before the others had passed.
    m_Passed.AddObjectIfNotHere(iObject);
    if (m_Passed.Size() >= m_Arrived.Size())
        Reset();
    return TRUE;
}

ZMObject *ZMSynchroObject::GetArrivedObject(int iIndex) const {
    ZM_ID id = m_Arrived.GetIdAtPosition(iIndex);
    // The ID is looked up at the time of the call, so an empty ID or a missing context gives null.
    return id && m_Context ? m_Context->GetObject(id) : nullptr;
}

void ZMSynchroObject::Reset() {
    m_Arrived.Clear();
    m_Passed.Clear();
}

ZMStateChunk *ZMSynchroObject::Save(ZMFile *iFile, ZMDWORD iFlags) {
    ZMStateChunk *chunk = StartOwnChunk(*this, ZMCID_SYNCHRO, iFile, iFlags);
    if (chunk) {
        chunk->WriteInt(m_ExpectedCount);
        SaveIds(chunk, m_Arrived, m_Context);
        SaveIds(chunk, m_Passed, m_Context);
        chunk->CloseChunk();
    }
    return chunk;
}

ZMERROR ZMSynchroObject::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    ZMObject::Load(iChunk, iFile);
    if (iChunk->SeekIdentifier(kChunkData)) {
        m_ExpectedCount = iChunk->ReadInt();
        LoadIds(iChunk, m_Arrived, m_Context);
        LoadIds(iChunk, m_Passed, m_Context);
    }
    return ZMERR_OK;
}

void ZMSynchroObject::CheckPostDeletion() {
    // A deleted object left in the arrived list would still count toward the expected number,
    // although it can no longer call to pass.
    m_Arrived.RemoveMissingObjects(m_Context);
    m_Passed.RemoveMissingObjects(m_Context);
}

int ZMSynchroObject::GetMemoryOccupation() {
    // Two arrived and one passed add 12 * 3 + 44 = 80 to the base object's figure.
    return ZMObject::GetMemoryOccupation() + kIdNodeSize * (m_Arrived.Size() + m_Passed.Size()) +
           kSynchroFields;
}

BOOL ZMSynchroObject::IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) {
    return ZMClassIsChildOf(iClass, ZMCID_BEOBJECT) &&
           (m_Arrived.FindObjectPosition(iObject) >= 0 || m_Passed.FindObjectPosition(iObject) >= 0);
}

void ZMCriticalSectionObject::Register() {
    ZMClassNeedNotificationFrom(m_ClassID, ZMCID_BEOBJECT);
    RegisterShared(m_ClassID, ZM_GUID_CRITICALSECTION);
}

BOOL ZMCriticalSectionObject::Enter(ZMObject *iObject) {
    // The owner itself is refused as well: entries do not nest, so one Leave frees the section.
    if (!iObject || m_Owner)
        return FALSE;
    m_Owner = iObject->GetID();
    return TRUE;
}

BOOL ZMCriticalSectionObject::Leave(ZMObject *iObject) {
    // A free section has owner 0, which matches no object with a nonzero ID, so a second Leave by
    // the former owner gets FALSE.
    if (!iObject || iObject->GetID() != m_Owner)
        return FALSE;
    m_Owner = 0;
    return TRUE;
}

ZMStateChunk *ZMCriticalSectionObject::Save(ZMFile *iFile, ZMDWORD iFlags) {
    ZMStateChunk *chunk = StartOwnChunk(*this, ZMCID_CRITICALSECTION, iFile, iFlags);
    if (chunk) {
        chunk->WriteObjectID(m_Owner);
        chunk->CloseChunk();
    }
    return chunk;
}

ZMERROR ZMCriticalSectionObject::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    ZMObject::Load(iChunk, iFile);
    // Without a data section the owner stays as it was.
    if (iChunk->SeekIdentifier(kChunkData))
        m_Owner = iChunk->ReadObjectID();
    return ZMERR_OK;
}

void ZMCriticalSectionObject::CheckPostDeletion() {
    if (m_Owner && (!m_Context || !m_Context->GetObject(m_Owner)))
        m_Owner = 0;
}

int ZMCriticalSectionObject::GetMemoryOccupation() {
    return ZMObject::GetMemoryOccupation() + static_cast<int>(sizeof(m_Owner));
}

BOOL ZMCriticalSectionObject::IsObjectUsed(ZMObject *iObject, ZM_CLASSID) {
    // The class argument is ignored; only the owner's ID decides.
    return iObject && m_Owner && iObject->GetID() == m_Owner;
}
