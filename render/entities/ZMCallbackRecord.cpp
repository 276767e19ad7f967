/*
 * Keeps the functions called before, instead of and after a drawing, and calls them. The typed
 * adds wrap their function in the union, name its kind and meet in one Add, which refuses a kind
 * other than the record's; the calling side tests the kind again before it reads the union. The
 * combined flags grow with each added entry and return to zero only when both lists and the render
 * entry are gone. Calls run under a Walk, whose count Release reads to choose between deleting the
 * record and emptying it.
 */
#include "render/entities/ZMCallbackRecord.h"

#include "render/engine/ZMRenderManager.h"

namespace {

ZMCallbackFunction ObjectFunction(ZMRenderCallBackFunction iFunction) {
    ZMCallbackFunction function;
    function.m_Object = iFunction;
    return function;
}

ZMCallbackFunction MeshFunction(ZMMeshRenderCallBackFunction iFunction) {
    ZMCallbackFunction function;
    function.m_Mesh = iFunction;
    return function;
}

// Both members share one word: comparing either compares the pointer.
bool SameEntry(const ZMCallbackEntry &iEntry, ZMCallbackFunction iFunction, void *iArgument) {
    return iEntry.m_Function.m_Object == iFunction.m_Object && iEntry.m_Argument == iArgument;
}

// Looks for the pair in list order and gives -1 for none. Flags take no part, so the same function
// and argument with other flags still count as a duplicate.
int FindEntry(const XArray<ZMCallbackEntry> &iList, ZMCallbackFunction iFunction, void *iArgument) {
    for (int i = 0; i < iList.Size(); ++i)
        if (SameEntry(iList[i], iFunction, iArgument))
            return i;
    return -1;
}

} // namespace

// Marks the record as being walked for the length of a scope. It is a count and not a switch
// because a callback may start another walk on the same record: the count then goes 1, 2, 1, 0.
// The destructor writes to the record, so the record must outlive the walk.
struct ZMCallbackRecord::Walk {
    explicit Walk(ZMCallbackRecord &iRecord) : m_Record(iRecord) { ++m_Record.m_Walks; }
    ~Walk() { --m_Record.m_Walks; }
    // A copy would lower the count twice for a single raise.
    Walk(const Walk &) = delete;
    Walk &operator=(const Walk &) = delete;
    ZMCallbackRecord &m_Record;
};

// The render entry is a separate allocation owned by the record; the two lists are members and go
// by themselves.
ZMCallbackRecord::~ZMCallbackRecord() {
    RemoveRenderCallBack();
}

// The lists go first: RemoveRenderCallBack then finds the record empty and resets the combined
// flags. In the other order the flags of the erased entries would stay set.
void ZMCallbackRecord::Clear() {
    m_PreCallBacks.Clear();
    m_PostCallBacks.Clear();
    RemoveRenderCallBack();
}

void ZMCallbackRecord::Release(ZMCallbackRecord *&ioRecord) {
    if (!ioRecord)
        return;
    // The owner's pointer stays set here, so the owner keeps an empty record that it can fill
    // again or release later. The running loop reads a size of zero after the callback returns and
    // ends.
    if (ioRecord->m_Walks > 0) {
        ioRecord->Clear();
        return;
    }
    delete ioRecord;
    // A second Release through the same pointer then does nothing.
    ioRecord = nullptr;
}

BOOL ZMCallbackRecord::Add(Phase iPhase, ZMCallbackKind iKind, ZMCallbackFunction iFunction, void *iArgument,
                           ZMDWORD iFlags, ZMRenderManager *iManager) {
    XArray<ZMCallbackEntry> &list = iPhase == Phase::Pre ? m_PreCallBacks : m_PostCallBacks;
    // The refusals come before any change, so a refused entry leaves no flags behind and is not
    // announced to the manager.
    if (!iFunction.m_Object || iKind != m_Kind || FindEntry(list, iFunction, iArgument) >= 0)
        return FALSE;
    // Flags are merged and never recomputed from the remaining entries. Adding one entry with 1
    // and another with 2 gives 3, and removing the second leaves 3 until the record is empty.
    m_Flags |= iFlags;
    list.PushBack(ZMCallbackEntry{iFunction, iArgument, iFlags});
    // Without a manager a temporary entry is stored all the same, but nothing here arranges its
    // removal.
    if ((iFlags & ZM_CALLBACK_TEMPORARY) && iManager) {
        if (iPhase == Phase::Pre)
            iManager->AddTemporaryPreCallBack(this, iFunction, iArgument);
        else
            iManager->AddTemporaryPostCallBack(this, iFunction, iArgument);
    }
    return TRUE;
}

BOOL ZMCallbackRecord::AddPreCallBack(ZMRenderCallBackFunction iFunction, void *iArgument, ZMDWORD iFlags,
                                      ZMRenderManager *iManager) {
    return Add(Phase::Pre, ZMCallbackKind::RenderObject, ObjectFunction(iFunction), iArgument, iFlags,
               iManager);
}

BOOL ZMCallbackRecord::AddPostCallBack(ZMRenderCallBackFunction iFunction, void *iArgument, ZMDWORD iFlags,
                                       ZMRenderManager *iManager) {
    return Add(Phase::Post, ZMCallbackKind::RenderObject, ObjectFunction(iFunction), iArgument, iFlags,
               iManager);
}

BOOL ZMCallbackRecord::AddPreCallBack(ZMMeshRenderCallBackFunction iFunction, void *iArgument, ZMDWORD iFlags,
                                      ZMRenderManager *iManager) {
    return Add(Phase::Pre, ZMCallbackKind::Mesh, MeshFunction(iFunction), iArgument, iFlags, iManager);
}

BOOL ZMCallbackRecord::AddPostCallBack(ZMMeshRenderCallBackFunction iFunction, void *iArgument,
                                       ZMDWORD iFlags, ZMRenderManager *iManager) {
    return Add(Phase::Post, ZMCallbackKind::Mesh, MeshFunction(iFunction), iArgument, iFlags, iManager);
}

BOOL ZMCallbackRecord::Remove(XArray<ZMCallbackEntry> &ioList, ZMCallbackFunction iFunction,
                              void *iArgument) {
    if (!iFunction.m_Object)
        return FALSE;
    const int position = FindEntry(ioList, iFunction, iArgument);
    if (position < 0)
        return FALSE;
    ioList.EraseAt(position);
    // Emptiness covers both lists and the render entry, so the last post callback does not reset
    // the flags while a render callback is still set.
    if (IsEmpty())
        m_Flags = 0;
    return TRUE;
}

BOOL ZMCallbackRecord::RemovePreCallBack(ZMCallbackFunction iFunction, void *iArgument) {
    return Remove(m_PreCallBacks, iFunction, iArgument);
}

BOOL ZMCallbackRecord::RemovePostCallBack(ZMCallbackFunction iFunction, void *iArgument) {
    return Remove(m_PostCallBacks, iFunction, iArgument);
}

BOOL ZMCallbackRecord::RemovePreCallBack(ZMRenderCallBackFunction iFunction, void *iArgument) {
    // The kind is tested before the function is wrapped. Both function types share one word in the
    // union, so the search itself could not tell an object function from a mesh function.
    return m_Kind == ZMCallbackKind::RenderObject && RemovePreCallBack(ObjectFunction(iFunction), iArgument);
}

BOOL ZMCallbackRecord::RemovePostCallBack(ZMRenderCallBackFunction iFunction, void *iArgument) {
    return m_Kind == ZMCallbackKind::RenderObject && RemovePostCallBack(ObjectFunction(iFunction), iArgument);
}

BOOL ZMCallbackRecord::RemovePreCallBack(ZMMeshRenderCallBackFunction iFunction, void *iArgument) {
    return m_Kind == ZMCallbackKind::Mesh && RemovePreCallBack(MeshFunction(iFunction), iArgument);
}

BOOL ZMCallbackRecord::RemovePostCallBack(ZMMeshRenderCallBackFunction iFunction, void *iArgument) {
    return m_Kind == ZMCallbackKind::Mesh && RemovePostCallBack(MeshFunction(iFunction), iArgument);
}

BOOL ZMCallbackRecord::SetRender(ZMCallbackKind iKind, ZMCallbackFunction iFunction, void *iArgument) {
    if (iKind != m_Kind || !iFunction.m_Object)
        return FALSE;
    // The entry is allocated once and then overwritten in place, so a pointer from
    // GetRenderCallBack shows the new values until the entry is removed.
    if (!m_RenderCallBack)
        m_RenderCallBack = new ZMCallbackEntry;
    *m_RenderCallBack = ZMCallbackEntry{iFunction, iArgument, ZM_CALLBACK_UNBATCHED};
    return TRUE;
}

BOOL ZMCallbackRecord::SetRenderCallBack(ZMRenderCallBackFunction iFunction, void *iArgument) {
    return SetRender(ZMCallbackKind::RenderObject, ObjectFunction(iFunction), iArgument);
}

BOOL ZMCallbackRecord::SetRenderCallBack(ZMMeshRenderCallBackFunction iFunction, void *iArgument) {
    return SetRender(ZMCallbackKind::Mesh, MeshFunction(iFunction), iArgument);
}

void ZMCallbackRecord::RemoveRenderCallBack() {
    delete m_RenderCallBack;
    // The pointer has to be null before IsEmpty reads it, or the record would still count as
    // holding a render callback and keep its flags.
    m_RenderCallBack = nullptr;
    if (IsEmpty())
        m_Flags = 0;
}

BOOL ZMCallbackRecord::IsEmpty() const {
    return m_PreCallBacks.Size() == 0 && m_PostCallBacks.Size() == 0 && !m_RenderCallBack;
}

// A record with only a render entry has combined flags of 0 and gives FALSE here, whatever flags
// value that entry carries.
BOOL ZMCallbackRecord::HasUnbatchedCallBacks() const {
    return !IsEmpty() && (m_Flags & ZM_CALLBACK_UNBATCHED);
}

void ZMCallbackRecord::CallObjects(XArray<ZMCallbackEntry> &iList, ZMRenderContext *iRenderContext,
                                   ZMRenderObject *iObject) {
    if (m_Kind != ZMCallbackKind::RenderObject)
        return;
    // Raised before the first call, so that a Release from inside a callback finds the count above
    // zero.
    Walk walk(*this);
    for (int i = 0; i < iList.Size(); ++i) {
        // Copied out of the list, because the callback may add or remove entries, and that can
        // move or overwrite the storage a reference would point to.
        const ZMCallbackEntry entry = iList[i];
        entry.m_Function.m_Object(iRenderContext, iObject, entry.m_Argument);
    }
}

void ZMCallbackRecord::CallMeshes(XArray<ZMCallbackEntry> &iList, ZMRenderContext *iRenderContext,
                                  ZM3dEntity *iEntity, ZMMesh *iMesh) {
    if (m_Kind != ZMCallbackKind::Mesh)
        return;
    Walk walk(*this);
    for (int i = 0; i < iList.Size(); ++i) {
        // A copy for the same reason as in CallObjects: the list may change during the call.
        const ZMCallbackEntry entry = iList[i];
        entry.m_Function.m_Mesh(iRenderContext, iEntity, iMesh, entry.m_Argument);
    }
}

void ZMCallbackRecord::CallPreCallBacks(ZMRenderContext *iRenderContext, ZMRenderObject *iObject) {
    CallObjects(m_PreCallBacks, iRenderContext, iObject);
}

void ZMCallbackRecord::CallPostCallBacks(ZMRenderContext *iRenderContext, ZMRenderObject *iObject) {
    CallObjects(m_PostCallBacks, iRenderContext, iObject);
}

void ZMCallbackRecord::CallPreCallBacks(ZMRenderContext *iRenderContext, ZM3dEntity *iEntity, ZMMesh *iMesh) {
    CallMeshes(m_PreCallBacks, iRenderContext, iEntity, iMesh);
}

void ZMCallbackRecord::CallPostCallBacks(ZMRenderContext *iRenderContext, ZM3dEntity *iEntity,
                                         ZMMesh *iMesh) {
    CallMeshes(m_PostCallBacks, iRenderContext, iEntity, iMesh);
}

BOOL ZMCallbackRecord::CallRenderCallBack(ZMRenderContext *iRenderContext, ZMRenderObject *iObject) {
    if (!m_RenderCallBack || m_Kind != ZMCallbackKind::RenderObject)
        return FALSE;
    // The callback may remove or replace the render entry, which frees or overwrites it, so the
    // call works from a copy.
    const ZMCallbackEntry entry = *m_RenderCallBack;
    Walk walk(*this);
    entry.m_Function.m_Object(iRenderContext, iObject, entry.m_Argument);
    return TRUE;
}

BOOL ZMCallbackRecord::CallRenderCallBack(ZMRenderContext *iRenderContext, ZM3dEntity *iEntity,
                                          ZMMesh *iMesh) {
    if (!m_RenderCallBack || m_Kind != ZMCallbackKind::Mesh)
        return FALSE;
    const ZMCallbackEntry entry = *m_RenderCallBack;
    // Release called from the mesh callback then only empties the record, which this object's
    // destructor still has to reach.
    Walk walk(*this);
    entry.m_Function.m_Mesh(iRenderContext, iEntity, iMesh, entry.m_Argument);
    return TRUE;
}
