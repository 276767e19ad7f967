/*
 * Keeps a link's two ends and its delay consistent through editing, saving, loading, copying and
 * deletion. The source IO holds a list of its links, so a change of m_In has to go with a change
 * of that list, while the target is only pointed at. Load and CopyFrom set the ends without
 * joining the source's list; PostLoad and RemapDependencies join it afterwards.
 */
#include "engine/behavior/ZMBehaviorLink.h"

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMDependencyContext.h"
#include "engine/persistence/ZMStateChunk.h"

namespace {

// The delay in the high half of one word, the countdown in the low half.
constexpr DWORD kPackedIdentifier = 0x20;
// Identifiers of older chunks.
constexpr DWORD kOldCountdownIdentifier = 4;
constexpr DWORD kOldEndsIdentifier = 8;
constexpr DWORD kOldDelayIdentifier = 16;

BOOL IsAlive(ZMObject *iObject) {
    return iObject && !(iObject->GetObjectFlags() & ZM_OBJECT_TOBEDELETED);
}

ZMBehaviorIO *AsIO(ZMObject *iObject) {
    return ZMIsChildClassOf(iObject, ZMCID_BEHAVIORIO) ? static_cast<ZMBehaviorIO *>(iObject) : nullptr;
}

// The IO a reference of the chunk names, looked up in the context itself.
ZMBehaviorIO *ReadIO(ZMStateChunk *iChunk, ZMContext *iContext) {
    // The ID is read before any test, so the chunk moves on even when the reference is empty and
    // the next read finds the second end.
    const ZM_ID id = iChunk->ReadObjectID();
    return id && iContext ? AsIO(iContext->GetObject(id)) : nullptr;
}

} // namespace

ZM_DEFINE_CLASS(ZMBehaviorLink, ZMCID_BEHAVIORLINK, "Behavior Link");

ZMBehaviorLink::ZMBehaviorLink(ZMContext *iContext, const char *iName) : ZMObject(iContext, iName) {}

void ZMBehaviorLink::Register() {
    ZMClassRegisterDefaultOptions(m_ClassID, ZM_CLASS_NONAMECHECK);
}

// Leaves m_In set: the caller either replaces it or, when a loaded chunk names no ends, PostLoad
// joins the same source again.
void ZMBehaviorLink::LeaveSource() {
    if (m_In)
        m_In->RemoveLink(this);
}

ZMERROR ZMBehaviorLink::SetInBehaviorIO(ZMBehaviorIO *iIO) {
    LeaveSource();
    m_In = iIO;
    if (m_In) {
        // The sort waits until the link has a target. SetOutBehaviorIO sorts when the target comes
        // later, so the two setters work in either order.
        m_In->AddLink(this);
        if (m_Out)
            m_In->SortLinks();
    }
    return ZMERR_OK;
}

ZMERROR ZMBehaviorLink::SetOutBehaviorIO(ZMBehaviorIO *iIO) {
    m_Out = iIO;
    if (m_In)
        m_In->SortLinks();
    return ZMERR_OK;
}

ZMStateChunk *ZMBehaviorLink::Save(ZMFile *iFile, ZMDWORD iFlags) {
    ZMStateChunk *chunk = ZMExtendStateChunk(ZMCID_BEHAVIORLINK, ZMObject::Save(iFile, iFlags), iFile);
    chunk->WriteIdentifier(kPackedIdentifier);
    // The cast comes first because a WORD would be promoted to a signed int, which a delay of
    // 0x8000 or more would overflow when shifted. A delay of 3 and a countdown of 2 give
    // 0x00030002.
    chunk->WriteDwordRaw(static_cast<DWORD>(m_Delay) << 16 | m_Countdown);
    chunk->WriteObject(m_In);
    chunk->WriteObject(m_Out);
    // A derived class goes on writing to the same chunk, so only a plain link closes it here.
    if (GetClassID() == ZMCID_BEHAVIORLINK)
        chunk->CloseChunk();
    return chunk;
}

ZMERROR ZMBehaviorLink::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    ZMERROR result = ZMObject::Load(iChunk, iFile);
    if (result != ZMERR_OK)
        return result;
    // Must come before m_In is overwritten, or the old source would keep a link that no longer
    // starts there.
    LeaveSource();
    if (iChunk->SeekIdentifier(kPackedIdentifier)) {
        DWORD packed = iChunk->ReadDwordRaw();
        m_Countdown = static_cast<WORD>(packed & 0xFFFF);
        m_Delay = static_cast<WORD>(packed >> 16);
        m_In = ReadIO(iChunk, m_Context);
        m_Out = ReadIO(iChunk, m_Context);
        return ZMERR_OK;
    }
    if (iChunk->SeekIdentifier(kOldCountdownIdentifier))
        m_Countdown = static_cast<WORD>(iChunk->ReadDword());
    if (iChunk->SeekIdentifier(kOldEndsIdentifier)) {
        m_In = ReadIO(iChunk, m_Context);
        m_Out = ReadIO(iChunk, m_Context);
    }
    if (iChunk->SeekIdentifier(kOldDelayIdentifier))
        m_Delay = static_cast<WORD>(iChunk->ReadDword());
    return ZMERR_OK;
}

void ZMBehaviorLink::PostLoad() {
    ZMObject::PostLoad();
    if (m_In)
        m_In->AddLink(this);
}

// A link between two sub-behaviors belongs to the graph above its source's
// behavior: it leaves that graph too, so that no graph keeps it once released.
void ZMBehaviorLink::PreDelete() {
    ZMObject::PreDelete();
    if (!m_In)
        return;
    if (IsAlive(m_In))
        m_In->RemoveLink(this);
    ZMBehavior *owner = m_In->GetOwner();
    // The source may be an IO of the graph itself, whose owner is then the graph, or of a
    // sub-behavior, whose parent is. Both are tried, and one that is being deleted or has no graph
    // data is passed over.
    ZMBehavior *graphs[2] = {owner, owner ? owner->GetParent() : nullptr};
    for (ZMBehavior *graph : graphs) {
        if (!IsAlive(graph) || !graph->GetGraphData())
            continue;
        graph->GetGraphData()->m_Links.Remove(this);
        graph->GetGraphData()->m_ActiveLinks.Erase(this);
    }
}

int ZMBehaviorLink::GetMemoryOccupation() {
    return ZMObject::GetMemoryOccupation() + 12;
}

BOOL ZMBehaviorLink::IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) {
    if (iObject && (iObject == m_In || iObject == m_Out))
        return TRUE;
    return ZMObject::IsObjectUsed(iObject, iClass);
}

ZMERROR ZMBehaviorLink::RemapDependencies(ZMDependencyContext &iContext) {
    ZMERROR result = ZMObject::RemapDependencies(iContext);
    // After CopyFrom the ends are still those of the copied link, so they are remapped before the
    // link joins a source; joining first would add it to the original's source.
    m_In = static_cast<ZMBehaviorIO *>(iContext.Remap(m_In));
    m_Out = static_cast<ZMBehaviorIO *>(iContext.Remap(m_Out));
    if (m_In)
        m_In->AddLink(this);
    return result;
}

ZMERROR ZMBehaviorLink::CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) {
    ZMERROR result = ZMObject::CopyFrom(iSource, iContext);
    // A source of another class leaves the link's own fields as they were and returns the base
    // class's result.
    if (result != ZMERR_OK || !ZMIsChildClassOf(iSource, ZMCID_BEHAVIORLINK))
        return result;
    ZMBehaviorLink *source = static_cast<ZMBehaviorLink *>(iSource);
    m_Countdown = source->m_Countdown;
    m_Delay = source->m_Delay;
    m_In = source->m_In;
    m_Out = source->m_Out;
    return ZMERR_OK;
}
