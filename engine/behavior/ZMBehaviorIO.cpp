/*
 * Implements a behavior's trigger pin, whose kind and active state are bits of the object flags,
 * while its owner and links are plain pointers. Save translates the bits into a stored layout of
 * their own and Load translates them back. A copy first holds the source's owner, which
 * RemapDependencies then replaces. PreDelete takes the pin out of its owner and out of the links
 * that name it.
 */
#include "engine/behavior/ZMBehaviorIO.h"

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/ZMBehaviorArrays.h"
#include "engine/behavior/ZMBehaviorLink.h"
#include "engine/core/ZMDependencyContext.h"
#include "engine/persistence/ZMStateChunk.h"

namespace {

constexpr DWORD kStateIdentifier = 8;
// Bits of the stored state word.
constexpr DWORD kStoredInput = 0x1;
constexpr DWORD kStoredOutput = 0x2;
// An active input is stored as 0x101: 0x1 for the kind and 0x100 for the state. These bits are
// part of saved data and must keep their values even if the ZM_BEHAVIORIO flags change.
constexpr DWORD kStoredActive = 0x100;
// Save flags that ask for the class data of an in-memory save.
constexpr ZMDWORD kClassDataFlags = 0xF0;

BOOL IsAlive(ZMObject *iObject) {
    return iObject && !(iObject->GetObjectFlags() & ZM_OBJECT_TOBEDELETED);
}

// Links of the graph that start or end at the IO lose that end.
void CutLinks(ZMBehavior *iGraph, ZMBehaviorIO *iIO) {
    // The loop takes no link out of the graph, it only clears ends. The two ends are tested
    // separately because one link may name the IO at both.
    for (int i = 0; i < iGraph->GetSubBehaviorLinkCount(); ++i) {
        ZMBehaviorLink *link = iGraph->GetSubBehaviorLink(i);
        if (link->GetInBehaviorIO() == iIO)
            link->SetInBehaviorIO(nullptr);
        if (link->GetOutBehaviorIO() == iIO)
            link->SetOutBehaviorIO(nullptr);
    }
}

} // namespace

ZM_DEFINE_CLASS(ZMBehaviorIO, ZMCID_BEHAVIORIO, "Behavior IO");

ZMBehaviorIO::ZMBehaviorIO(ZMContext *iContext, const char *iName) : ZMObject(iContext, iName) {}

void ZMBehaviorIO::Register() {
    ZMClassRegisterDefaultOptions(m_ClassID, ZM_CLASS_NONAMECHECK);
}

void ZMBehaviorIO::SetType(ZMDWORD iType) {
    m_ObjectFlags = (m_ObjectFlags & ~ZM_OBJECT_IOTYPEMASK) | (iType & ZM_OBJECT_IOTYPEMASK);
}

ZMBehaviorLink *ZMBehaviorIO::GetLink(int iPos) const {
    return ZMArrayAt(m_Links, iPos);
}

void ZMBehaviorIO::AddLink(ZMBehaviorLink *iLink) {
    if (iLink)
        m_Links.AddIfNotHere(iLink);
}

void ZMBehaviorIO::RemoveLink(ZMBehaviorLink *iLink) {
    m_Links.Remove(iLink);
}

BOOL ZMBehaviorIO::Activate() {
    m_ObjectFlags |= ZM_BEHAVIORIO_ACTIVE;
    if (!(m_ObjectFlags & ZM_BEHAVIORIO_IN))
        return FALSE;
    // An owner with graph data is also told that inputs were activated; one without only becomes
    // active.
    if (m_Owner)
        m_Owner->ModifyFlags(
            m_Owner->GetGraphData() ? ZMBEHAVIOR_ACTIVE | ZMBEHAVIOR_INPUTSACTIVATED : ZMBEHAVIOR_ACTIVE, 0);
    return TRUE;
}

// The links that lead away close up in front, in place; those that lead
// back wait aside, in a buffer on the stack for all but the busiest IOs.
void ZMBehaviorIO::SortLinks() {
    const int count = m_Links.Size();
    if (count < 2)
        return;
    constexpr int kFew = 16;
    ZMBehaviorLink *few[kFew];
    XArray<ZMBehaviorLink *> many;
    ZMBehaviorLink **back = few;
    if (count > kFew) {
        many.Resize(count);
        back = many.Begin();
    }
    // away never passes i, so writing in front overwrites only links already read. With the order
    // A B C D, where B and D lead to other behaviors, the front becomes B D, back holds A C, and
    // the result is B D A C.
    int away = 0;
    int backs = 0;
    for (int i = 0; i < count; ++i) {
        ZMBehaviorLink *link = m_Links[i];
        ZMBehaviorIO *target = link->GetOutBehaviorIO();
        // A link without a target counts as leading back.
        if (target && target->GetOwner() != m_Owner)
            m_Links[away++] = link;
        else
            back[backs++] = link;
    }
    for (int i = 0; i < backs; ++i)
        m_Links[away + i] = back[i];
}

ZMStateChunk *ZMBehaviorIO::Save(ZMFile *iFile, ZMDWORD iFlags) {
    ZMStateChunk *base = ZMObject::Save(iFile, iFlags);
    if (!iFile && !(iFlags & kClassDataFlags))
        return base;
    ZMStateChunk *chunk = ZMExtendStateChunk(ZMCID_BEHAVIORIO, base, iFile);
    DWORD state = 0;
    if (m_ObjectFlags & ZM_BEHAVIORIO_IN)
        state |= kStoredInput;
    if (m_ObjectFlags & ZM_BEHAVIORIO_OUT)
        state |= kStoredOutput;
    if (m_ObjectFlags & ZM_BEHAVIORIO_ACTIVE)
        state |= kStoredActive;
    chunk->WriteIdentifier(kStateIdentifier);
    chunk->WriteDword(state);
    // A derived class gets the chunk still open, so that it can add its own data before closing
    // it.
    if (GetClassID() == ZMCID_BEHAVIORIO)
        chunk->CloseChunk();
    return chunk;
}

// A chunk without the class part leaves the kind and state as they are.
ZMERROR ZMBehaviorIO::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    ZMERROR result = ZMObject::Load(iChunk, iFile);
    if (result != ZMERR_OK || !iChunk->SeekIdentifier(kStateIdentifier))
        return result;
    DWORD state = iChunk->ReadDword();
    // Clearing first makes the stored bits replace the old ones; otherwise an output that loads an
    // input's state would end up as both.
    m_ObjectFlags &= ~ZM_OBJECT_IOMASK;
    if (state & kStoredInput)
        m_ObjectFlags |= ZM_BEHAVIORIO_IN;
    if (state & kStoredOutput)
        m_ObjectFlags |= ZM_BEHAVIORIO_OUT;
    if (state & kStoredActive)
        m_ObjectFlags |= ZM_BEHAVIORIO_ACTIVE;
    return ZMERR_OK;
}

void ZMBehaviorIO::PreDelete() {
    ZMObject::PreDelete();
    if (!IsAlive(m_Owner))
        return;
    if (GetType() == ZM_BEHAVIORIO_IN)
        m_Owner->RemoveInput(m_Owner->GetInputPosition(this));
    else
        m_Owner->RemoveOutput(m_Owner->GetOutputPosition(this));
    CutLinks(m_Owner, this);
    // A pin can be linked from inside its owner's graph and from the graph around the owner, so
    // both are searched.
    ZMBehavior *parent = m_Owner->GetParent();
    if (IsAlive(parent))
        CutLinks(parent, this);
}

int ZMBehaviorIO::GetMemoryOccupation() {
    return ZMObject::GetMemoryOccupation() + 12;
}

ZMERROR ZMBehaviorIO::RemapDependencies(ZMDependencyContext &iContext) {
    ZMERROR result = ZMObject::RemapDependencies(iContext);
    m_Owner = static_cast<ZMBehavior *>(iContext.Remap(m_Owner));
    return result;
}

ZMERROR ZMBehaviorIO::CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) {
    ZMERROR result = ZMObject::CopyFrom(iSource, iContext);
    if (result != ZMERR_OK || !ZMIsChildClassOf(iSource, ZMCID_BEHAVIORIO))
        return result;
    ZMBehaviorIO *source = static_cast<ZMBehaviorIO *>(iSource);
    m_ObjectFlags = (m_ObjectFlags & ~ZM_OBJECT_IOMASK) | (source->m_ObjectFlags & ZM_OBJECT_IOMASK);
    // This is still the source's owner; RemapDependencies swaps it for the behavior the context
    // maps it to.
    m_Owner = source->m_Owner;
    return ZMERR_OK;
}

BOOL ZMBehaviorIOActivate(ZMBehaviorIO *iIO) {
    return iIO && iIO->Activate();
}
