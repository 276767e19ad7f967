/*
 * Edits what a graph is made of: its subs, links and parameter operations. UseGraph and
 * UseFunction switch a behavior between graph data and block data, each deleting the other kind.
 * Adding or removing a sub keeps the list in falling priority order and m_CompatibleClassID in
 * step with what the subs accept. A link is held both in the graph's list, which PrepareStep
 * reads, and at its source pin, which ProcessSubOutputs reads, so both are changed together.
 * GetMinimalActivationDelay searches forward along the links and adds up their delays.
 */
#include "engine/behavior/ZMBehavior.h"

#include "engine/behavior/ZMBehaviorArrays.h"
#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/ZMBehaviorLink.h"
#include "engine/behavior/parameters/ZMParameterOperation.h"
#include "engine/core/ZMPooledNew.h"
#include "foundation/containers/XRange.h"

namespace {

// What an activation that finds no way costs.
constexpr int kNoPath = 1000;

// The newcomer, last, goes before every sub of lower priority at once: the
// stable sort that follows then finds the subs in order and stops after one
// pass, instead of moving the newcomer a place a pass.
void MoveNewcomerToItsPlace(XSArray<ZMBehavior *> &ioSubs) {
    // With priorities 5, 3, 1 and a newcomer of 4, the 1 and the 3 move back a place and the
    // result is 5, 4, 3, 1. An equal priority stops the loop, so the newcomer goes behind its
    // equals.
    ZMBehavior *newcomer = ioSubs[ioSubs.Size() - 1];
    int place = ioSubs.Size() - 1;
    for (; place > 0 && ioSubs[place - 1]->GetPriority() < newcomer->GetPriority(); --place)
        ioSubs[place] = ioSubs[place - 1];
    ioSubs[place] = newcomer;
}

} // namespace

// Deletes the block data, and with it the function and callback. Calling it on a graph keeps the
// existing graph data.
ZMERROR ZMBehavior::UseGraph() {
    if (!m_GraphData)
        m_GraphData = ZMPooledNew<ZMBehaviorGraphData>();
    ZMPooledDelete(m_BlockData);
    m_BlockData = nullptr;
    m_Flags &= ~(ZMBEHAVIOR_USEFUNCTION | ZMBEHAVIOR_BUILDINGBLOCK);
    return ZMERR_OK;
}

// Deletes the graph data with its lists of subs, links and operations; existing block data is
// kept.
ZMERROR ZMBehavior::UseFunction() {
    if (!m_BlockData)
        m_BlockData = ZMPooledNew<ZMBehaviorBlockData>();
    ZMPooledDelete(m_GraphData);
    m_GraphData = nullptr;
    m_Flags |= ZMBEHAVIOR_USEFUNCTION | ZMBEHAVIOR_BUILDINGBLOCK;
    return ZMERR_OK;
}

// The compatible class matters only for a behavior without a target parameter that is given a real
// owner.
BOOL ZMBehavior::AcceptsOwner(ZMObject *iOwner) const {
    return HasTargetParameter() || !iOwner || ZMIsChildClassOf(iOwner, m_CompatibleClassID);
}

// A graph inside its own sub-behavior would have every walk down the graph
// (owners, resets) run without end, so a graph refuses its ancestors.
ZMERROR ZMBehavior::AddSubBehavior(ZMBehavior *iSub) {
    if (!iSub || iSub == this || !m_GraphData)
        return ZMERR_INVALIDPARAMETER;
    int depth = 0;
    // Besides iSub among the ancestors, this refuses a parent chain that already leads back here
    // or runs deeper than ZM_BEHAVIOR_DEEPESTGRAPH.
    for (ZMBehavior *above = GetParent(); above; above = above->GetParent())
        if (above == iSub || above == this || ++depth > ZM_BEHAVIOR_DEEPESTGRAPH)
            return ZMERR_INVALIDPARAMETER;
    ZMObject *owner = GetOwner();
    if (!iSub->AcceptsOwner(owner))
        return ZMERR_BEHAVIORNOTADDABLE;
    // Kept for the way back: if SetOwner fails, the sub gets its old parent and owner again and
    // the graph's list is unchanged.
    ZM_ID previousParent = iSub->m_Parent;
    ZMObject *previousOwner = iSub->GetOwner();
    iSub->m_Parent = m_ID;
    ZMERROR result = iSub->SetOwner(owner, TRUE);
    if (result != ZMERR_OK) {
        iSub->m_Parent = previousParent;
        iSub->SetOwner(previousOwner, TRUE);
        return result;
    }
    iSub->m_Flags &= ~ZMBEHAVIOR_TOPMOST;
    if (m_GraphData->m_SubBehaviors.AddIfNotHere(iSub))
        MoveNewcomerToItsPlace(m_GraphData->m_SubBehaviors);
    SortSubs();
    // A sub with a target parameter does not depend on the owner's class, so it puts no limit on
    // the graph.
    if (!iSub->HasTargetParameter())
        NarrowCompatibleClass(iSub->m_CompatibleClassID);
    return ZMERR_OK;
}

// The removed behavior is top-most again, also when it was the last one.
ZMBehavior *ZMBehavior::RemoveSubBehavior(int iPos) {
    if (!m_GraphData)
        return nullptr;
    ZMBehavior *sub = ZMArrayRemove(m_GraphData->m_SubBehaviors, iPos);
    if (!sub)
        return nullptr;
    sub->m_Flags |= ZMBEHAVIOR_TOPMOST;
    // An empty graph accepts the widest class again. Otherwise the class is worked out anew only
    // if the removed sub had the graph's class and may have been the one that set it.
    if (m_GraphData->m_SubBehaviors.Size() == 0)
        m_CompatibleClassID = ZMCID_BEOBJECT;
    else if (sub->m_CompatibleClassID == m_CompatibleClassID)
        RecomputeCompatibleClass();
    return sub;
}

ZMBehavior *ZMBehavior::RemoveSubBehavior(ZMBehavior *iSub) {
    return m_GraphData ? RemoveSubBehavior(ZMArrayPosition(m_GraphData->m_SubBehaviors, iSub)) : nullptr;
}

int ZMBehavior::GetSubBehaviorCount() const {
    return m_GraphData ? m_GraphData->m_SubBehaviors.Size() : 0;
}

ZMBehavior *ZMBehavior::GetSubBehavior(int iPos) const {
    return m_GraphData ? ZMArrayAt(m_GraphData->m_SubBehaviors, iPos) : nullptr;
}

// Moves only down the class tree; a class that is not derived from the current one leaves it as it
// is.
void ZMBehavior::NarrowCompatibleClass(ZM_CLASSID iClass) {
    if (ZMClassIsChildOf(iClass, m_CompatibleClassID))
        m_CompatibleClassID = iClass;
}

// Narrowing cannot be undone one sub at a time, so this starts from the widest class and applies
// the remaining subs again.
void ZMBehavior::RecomputeCompatibleClass() {
    m_CompatibleClassID = ZMCID_BEOBJECT;
    for (int i = 0; i < GetSubBehaviorCount(); ++i) {
        ZMBehavior *sub = m_GraphData->m_SubBehaviors[i];
        if (!sub->HasTargetParameter())
            NarrowCompatibleClass(sub->m_CompatibleClassID);
    }
}

ZMERROR ZMBehavior::AddSubBehaviorLink(ZMBehaviorLink *iLink) {
    if (!iLink || !m_GraphData)
        return ZMERR_INVALIDPARAMETER;
    // A link new to this graph is not waiting in its m_ActiveLinks; with the flag still set,
    // QueueDelayedLink would not queue it.
    iLink->ModifyObjectFlags(0, ZMBEHAVIORLINK_RESERVED);
    m_GraphData->m_Links.AddIfNotHere(iLink);
    if (ZMBehaviorIO *source = iLink->GetInBehaviorIO())
        source->AddLink(iLink);
    return ZMERR_OK;
}

ZMBehaviorLink *ZMBehavior::RemoveSubBehaviorLink(ZMBehaviorLink *iLink) {
    return m_GraphData ? RemoveSubBehaviorLink(ZMArrayPosition(m_GraphData->m_Links, iLink)) : nullptr;
}

ZMBehaviorLink *ZMBehavior::RemoveSubBehaviorLink(int iPos) {
    ZMBehaviorLink *link = m_GraphData ? ZMArrayRemove(m_GraphData->m_Links, iPos) : nullptr;
    if (!link)
        return nullptr;
    // The link is not deleted but handed back, so the pin must let go of it as well.
    if (ZMBehaviorIO *source = link->GetInBehaviorIO())
        source->RemoveLink(link);
    // A link still waiting here would be counted down and fired by FinishStep after its removal.
    m_GraphData->m_ActiveLinks.Erase(link);
    return link;
}

int ZMBehavior::GetSubBehaviorLinkCount() const {
    return m_GraphData ? m_GraphData->m_Links.Size() : 0;
}

ZMBehaviorLink *ZMBehavior::GetSubBehaviorLink(int iPos) const {
    return m_GraphData ? ZMArrayAt(m_GraphData->m_Links, iPos) : nullptr;
}

ZMERROR ZMBehavior::AddParameterOperation(ZMParameterOperation *iOperation) {
    if (!iOperation || !m_GraphData)
        return ZMERR_INVALIDPARAMETER;
    m_GraphData->m_Operations.AddIfNotHere(iOperation);
    iOperation->SetOwner(this);
    return ZMERR_OK;
}

ZMParameterOperation *ZMBehavior::RemoveParameterOperation(int iPos) {
    return m_GraphData ? ZMArrayRemove(m_GraphData->m_Operations, iPos) : nullptr;
}

// Also clears the operation's owner, which the overload by position leaves as it is.
ZMParameterOperation *ZMBehavior::RemoveParameterOperation(ZMParameterOperation *iOperation) {
    ZMParameterOperation *operation =
        m_GraphData ? RemoveParameterOperation(ZMArrayPosition(m_GraphData->m_Operations, iOperation))
                    : nullptr;
    if (operation)
        operation->SetOwner(nullptr);
    return operation;
}

// For operations in this graph's list that name another owner: they are taken out of the
// ancestors' lists and given to this graph. Operations without an owner are left alone.
void ZMBehavior::FixParameterOperationOwners() {
    if (!m_GraphData)
        return;
    for (ZMParameterOperation *operation : m_GraphData->m_Operations) {
        if (!operation || !operation->GetOwner() || operation->GetOwner() == this)
            continue;
        // Starts at the parent, so the list being looped over is not changed.
        ZMWalkUpBehaviors(GetParent(), [operation](ZMBehavior *iAncestor) {
            if (iAncestor->m_GraphData)
                iAncestor->m_GraphData->m_Operations.Remove(operation);
        });
        operation->SetOwner(this);
    }
}

int ZMBehavior::GetParameterOperationCount() const {
    return m_GraphData ? m_GraphData->m_Operations.Size() : 0;
}

ZMParameterOperation *ZMBehavior::GetParameterOperation(int iPos) const {
    return m_GraphData ? ZMArrayAt(m_GraphData->m_Operations, iPos) : nullptr;
}

// Bubble sort, highest priority first, until a pass makes no swap. Equal priorities are not
// swapped, so they keep their order.
void ZMBehavior::SortSubs() {
    if (!m_GraphData)
        return;
    XSArray<ZMBehavior *> &subs = m_GraphData->m_SubBehaviors;
    for (BOOL swapped = TRUE; swapped;) {
        swapped = FALSE;
        for (int i = 1; i < subs.Size(); ++i) {
            if (subs[i]->m_Priority > subs[i - 1]->m_Priority) {
                std::swap(subs[i], subs[i - 1]);
                swapped = TRUE;
            }
        }
    }
}

// Gives 0 when iTarget is this behavior and 1000 when the search finds no way, also for a null
// target.
int ZMBehavior::GetMinimalActivationDelay(ZMBehavior *iTarget) {
    XArray<ZMBehavior *> visited;
    return ActivationDelay(iTarget, visited);
}

// Depth first over the outputs and their links; only links that end at an
// input carry the activation on.
int ZMBehavior::ActivationDelay(ZMBehavior *iTarget, XArray<ZMBehavior *> &ioVisited) {
    if (this == iTarget)
        return 0;
    // A behavior already on the list counts as a dead end, which stops the recursion when links
    // run in a circle.
    if (ioVisited.IsHere(this))
        return kNoPath;
    ioVisited.PushBack(this);
    int best = kNoPath;
    for (int o = 0; o < m_Outputs.Size(); ++o) {
        ZMBehaviorIO *output = m_Outputs[o];
        for (int l = 0; l < output->GetLinkCount(); ++l) {
            ZMBehaviorLink *link = output->GetLink(l);
            ZMBehaviorIO *end = link->GetOutBehaviorIO();
            ZMBehavior *next = end && end->GetType() == ZM_BEHAVIORIO_IN ? end->GetOwner() : nullptr;
            if (!next)
                continue;
            // Delays of 2 and then 3 on the way to the target add up to 5. A dead end behind a
            // delay of 3 gives 1003, which is not below kNoPath and is dropped.
            int delay = link->GetActivationDelay() + next->ActivationDelay(iTarget, ioVisited);
            if (delay < best)
                best = delay;
        }
    }
    return best;
}
