// The structure of the scene graph: children, priorities and their sort,
// render-context masks, the drawable partition and hierarchical boxes.

#include "render/engine/ZMSceneGraphNode.h"

#include "render/engine/ZMRenderManager.h"
#include "render/engine/ZMSceneGraphRootNode.h"
#include "render/entities/ZM3dEntity.h"

#include "engine/core/ZMContext.h"

#include <algorithm>
#include <utility>

namespace {

// Half the edge of the root's box. ComputeHierarchicalBox leaves a node without an entity alone,
// so this box stays as BecomeRoot sets it, whatever is placed below.
constexpr float kRootExtent = 1000000.0f;
// SetPriority adds this to the priority while GetPriority subtracts kPriorityOffset, so the two
// must stay equal. The stored range 0 to 20000 fits a WORD.
constexpr int kPriorityLimit = 10000;

} // namespace

const YxBbox ZMSceneGraphNode::kEmptyBox;

void ZMSceneGraphNode::BecomeRoot() {
    m_DescendantsPriority = kPriorityOffset;
    m_Box.Min = YxVector(-kRootExtent, -kRootExtent, -kRootExtent);
    m_Box.Max = YxVector(kRootExtent, kRootExtent, kRootExtent);
}

// Detach comes first, while this node still holds the mask and priorities that the parent's
// summary counted for it.
void ZMSceneGraphNode::LeaveGraph() {
    Detach();
    if (m_Children.Size() > 0 || m_Summary)
        ForgetChildren();
    if (!(m_Flags & ZM_SCENEGRAPHNODE_TRANSPARENTQUEUED) || !m_Entity)
        return;
    if (ZMRenderManager *manager = ZMGetRenderManager(m_Entity->GetContext()))
        manager->GetSceneGraphRoot().ForgetTransparent(this);
}

// Children are released directly, not through RemoveChild, so no mask, box or priority is worked
// out again for each one. Their m_Slot keeps an old value, which means nothing until a parent
// takes them again.
void ZMSceneGraphNode::ForgetChildren() {
    for (int i = 0; i < m_Children.Size(); ++i)
        if (m_Children[i])
            m_Children[i]->m_Parent = nullptr;
    m_Children.Clear();
    m_Summary.reset();
    m_DrawableChildren = m_Holes = m_DrawableHoles = 0;
}

// The summary of the children.

inline void ZMSceneGraphNode::ChildSummary::Add(ZMDWORD iMask, WORD iHighest) {
    CountBits(iMask, 1);
    // The map is searched only when the priority differs from the last one met. try_emplace
    // returns the existing entry with its count, or a new one at 0.
    if (last == highest.end() || last->first != iHighest)
        last = highest.try_emplace(iHighest, 0).first;
    ++last->second;
}

inline void ZMSceneGraphNode::ChildSummary::Remove(ZMDWORD iMask, WORD iHighest) {
    CountBits(iMask, -1);
    auto found = last != highest.end() && last->first == iHighest ? last : highest.find(iHighest);
    if (found == highest.end() || --found->second != 0)
        return;
    // The remembered iterator is reset before the erase, which would leave it dangling.
    if (found == last)
        last = highest.end();
    highest.erase(found);
}

// Counts the children already in the array, including the one AddChild has just pushed. Once made,
// the summary stays until ForgetChildren, even if the count falls below kSummarizedChildren again.
void ZMSceneGraphNode::SummarizeChildren() {
    m_Summary = std::make_unique<ChildSummary>();
    for (int i = 0; i < m_Children.Size(); ++i)
        if (const ZMSceneGraphNode *child = m_Children[i])
            m_Summary->Add(child->m_HierarchicalMask, child->Highest());
}

// Takes the node out of the parent's summary under its old highest priority and puts it back under
// the new one, so Highest() has to be read on both sides of the assignments. The zero mask leaves
// the bit counts alone.
void ZMSceneGraphNode::SetPriorities(WORD iPriority, WORD iDescendants) {
    ChildSummary *summary = m_Parent ? m_Parent->m_Summary.get() : nullptr;
    if (summary)
        summary->Remove(0, Highest());
    m_Priority = iPriority;
    m_DescendantsPriority = iDescendants;
    if (summary)
        summary->Add(0, Highest());
}

// Slots.

int ZMSceneGraphNode::GetIndex() const {
    if (!m_Parent)
        return 0;
    // Slots count holes, an index must not: with children A, hole, C, the last has slot 2 but
    // index 1.
    m_Parent->SqueezeHoles();
    return m_Slot;
}

// Dereferences each entry, so the array must be free of holes.
void ZMSceneGraphNode::NumberSlots() const {
    for (int i = 0; i < m_Children.Size(); ++i)
        m_Children[i]->m_Slot = i;
}

// Const because reading by position triggers it; the members it changes are mutable. With A, hole,
// B, C and a drawable part of 3 slots, the array becomes A, B, C and the drawable part 2.
void ZMSceneGraphNode::SqueezeHoles() const {
    if (m_Holes == 0)
        return;
    int kept = 0;
    for (int i = 0; i < m_Children.Size(); ++i)
        if (m_Children[i])
            m_Children[kept++] = m_Children[i];
    m_Children.Resize(kept);
    m_DrawableChildren -= m_DrawableHoles;
    m_Holes = m_DrawableHoles = 0;
    NumberSlots();
}

inline void ZMSceneGraphNode::LeaveHole(int iSlot) {
    m_Children[iSlot] = nullptr;
    ++m_Holes;
    if (iSlot < m_DrawableChildren)
        ++m_DrawableHoles;
    // Holes at the end are popped. If the drawable part then reaches beyond the array, the popped
    // hole was inside it, so both its length and its hole count drop by one.
    while (m_Children.Size() > 0 && !m_Children[m_Children.Size() - 1]) {
        m_Children.PopBack();
        --m_Holes;
        if (m_DrawableChildren > m_Children.Size()) {
            --m_DrawableChildren;
            --m_DrawableHoles;
        }
    }
    // Squeezing waits until at least half the slots are holes, for example 4 of 8, which spreads
    // its cost over many removals. It renumbers slots, so a slot read before this call may be out
    // of date after it.
    if (2 * m_Holes >= m_Children.Size())
        SqueezeHoles();
}

// Priorities.

void ZMSceneGraphNode::SetPriority(int iPriority, int) {
    // Priority 5 is stored as 10005, and -20000 is clamped and stored as 0.
    const WORD stored = WORD(std::clamp(iPriority, -kPriorityLimit, kPriorityLimit) + kPriorityLimit);
    const BOOL changed = stored != m_Priority;
    SetPriorities(stored, m_DescendantsPriority);
    if (!changed || !m_Parent)
        return;
    // Set here because UpdateDescendantsPriority returns early when the highest priority is
    // unchanged, though the order among the siblings may have changed.
    m_Parent->m_Flags |= ZM_SCENEGRAPHNODE_RESORT;
    m_Parent->UpdateDescendantsPriority();
}

WORD ZMSceneGraphNode::ScanHighestChildPriority() const {
    WORD highest = 0;
    for (int i = 0; i < m_Children.Size(); ++i)
        if (const ZMSceneGraphNode *child = m_Children[i])
            highest = std::max(highest, child->Highest());
    return highest;
}

// A node whose descendants' priority changes also moves among its
// siblings: its parent re-sorts too.
void ZMSceneGraphNode::UpdateDescendantsPriority() {
    // Stops at the first node whose value holds, since its ancestors see the change only through
    // it. SetPriorities updates the parent's summary before the loop reaches that parent, which
    // then reads the new highest value.
    for (ZMSceneGraphNode *node = this; node; node = node->m_Parent) {
        const WORD highest = node->HighestChildPriority();
        if (highest == node->m_DescendantsPriority)
            return;
        node->m_Flags |= ZM_SCENEGRAPHNODE_RESORT;
        node->SetPriorities(node->m_Priority, highest);
        if (node->m_Parent)
            node->m_Parent->m_Flags |= ZM_SCENEGRAPHNODE_RESORT;
    }
}

// Both slots must hold a child; the same slot twice is harmless.
void ZMSceneGraphNode::SwapChildren(int iFirst, int iSecond) {
    std::swap(m_Children[iFirst], m_Children[iSecond]);
    m_Children[iFirst]->m_Slot = iFirst;
    m_Children[iSecond]->m_Slot = iSecond;
}

// The array is almost always sorted already: a bubble sort from the end
// stops after its first pass without exchange and keeps equal keys in order.
void ZMSceneGraphNode::SortChildren() {
    m_Flags &= ~ZM_SCENEGRAPHNODE_RESORT;
    SqueezeHoles();
    // After each pass the greatest remaining key is at front - 1. Own priority outranks
    // descendants' priority: keys (10000, 0), (10000, 10002), (10001, 0) end up in reverse order
    // after two passes. Children past the drawable part are not sorted.
    for (int front = 1; front < m_DrawableChildren; ++front) {
        BOOL exchanged = FALSE;
        for (int i = m_DrawableChildren - 1; i >= front; --i)
            if (m_Children[i]->SortKey() > m_Children[i - 1]->SortKey()) {
                SwapChildren(i, i - 1);
                exchanged = TRUE;
            }
        if (!exchanged)
            return;
    }
}

// Children.

inline BOOL ZMSceneGraphNode::EntityShowsSubtree() const {
    // For a visible entity the mask alone decides. A hidden one still counts while a child is
    // drawable, unless it hides its whole hierarchy.
    const ZMDWORD flags = m_Entity->GetMoveableFlags();
    if (flags & YX_MOVEABLE_VISIBLE)
        return m_HierarchicalMask != 0;
    return !(flags & YX_MOVEABLE_HIERARCHICALHIDE) && GetDrawableChildCount() > 0;
}

inline BOOL ZMSceneGraphNode::Drawable() const {
    if (!m_Entity || (m_HierarchicalMask == 0 && GetDrawableChildCount() == 0))
        return FALSE;
    return EntityShowsSubtree();
}

BOOL ZMSceneGraphNode::IsDrawable() const {
    return Drawable();
}

ZMDWORD ZMSceneGraphNode::ScanChildrenMask() const {
    ZMDWORD mask = 0;
    for (int i = 0; i < m_Children.Size(); ++i)
        if (const ZMSceneGraphNode *child = m_Children[i])
            mask |= child->m_HierarchicalMask;
    return mask;
}

void ZMSceneGraphNode::AddChild(ZMSceneGraphNode *iChild) {
    if (!iChild || iChild == this)
        return;
    // Detaching may shorten this very array when the child is already here, so the new slot is
    // read only afterwards. Adding a present child again thus moves it to the end.
    iChild->Detach();
    iChild->m_Slot = m_Children.Size();
    iChild->m_Parent = this;
    m_Children.PushBack(iChild);
    // The child is already in the array, so a summary made now counts it by itself; adding it as
    // well would count it twice.
    if (m_Summary)
        m_Summary->Add(iChild->m_HierarchicalMask, iChild->Highest());
    else if (GetChildCount() >= kSummarizedChildren)
        SummarizeChildren();
    iChild->m_Flags &= ~kBoxFlags;
    InvalidateBox(TRUE);
    // Forced, because the node's own mask is usually unchanged while the union with its children's
    // masks may not be.
    SetRenderContextMask(m_Entity ? m_Entity->GetRenderContextMask() : 0, TRUE);
    // The child was appended past the drawable part and moves into it here if it qualifies. The
    // ancestors follow, as this may make them drawable too.
    iChild->UpdateDrawablePlace(TRUE);
    if (std::max(iChild->m_Priority, iChild->m_DescendantsPriority) > m_DescendantsPriority)
        UpdateDescendantsPriority();
}

// A node left without drawable children may stop being drawable while its
// mask stays: it looks for its place again.
void ZMSceneGraphNode::RemoveChild(ZMSceneGraphNode *iChild) {
    if (!iChild || iChild->m_Parent != this)
        return;
    // The summary must forget the child before the priority and mask updates below read it.
    if (m_Summary)
        m_Summary->Remove(iChild->m_HierarchicalMask, iChild->Highest());
    iChild->m_Parent = nullptr;
    LeaveHole(iChild->m_Slot);
    UpdateDescendantsPriority();
    InvalidateBox(TRUE);
    SetRenderContextMask(m_Entity ? m_Entity->GetRenderContextMask() : 0, TRUE);
    UpdateDrawablePlace(TRUE);
}

void ZMSceneGraphNode::Detach() {
    if (m_Parent)
        m_Parent->RemoveChild(this);
}

// Masks and the drawable partition.

void ZMSceneGraphNode::SetRenderContextMask(ZMDWORD iMask, BOOL iForce) {
    if (iMask == m_OwnMask && !iForce)
        return;
    m_OwnMask = iMask;
    // Each hierarchical mask is the node's own mask joined with its children's: own 0x1 and a
    // child's 0x2 give 0x3. The climb ends where the result is unchanged. The mask is stored
    // before the place is updated, because Drawable reads it.
    for (ZMSceneGraphNode *node = this;; node = node->m_Parent) {
        const ZMDWORD mask = node->m_OwnMask | node->ChildrenMask();
        if (mask == node->m_HierarchicalMask)
            return;
        node->SetHierarchicalMask(mask);
        if (!node->m_Parent)
            return;
        node->UpdateDrawablePlace(TRUE);
    }
}

// A child that moves changes places with the first child outside the
// drawable part or the last one inside; the holes between that child and
// the end of the drawable part change sides with it.
void ZMSceneGraphNode::GrowDrawablePart(int iSlot) {
    int first = m_DrawableChildren;
    while (!m_Children[first])
        ++first;
    m_DrawableHoles += first - m_DrawableChildren;
    m_DrawableChildren = first + 1;
    SwapChildren(iSlot, first);
}

void ZMSceneGraphNode::ShrinkDrawablePart(int iSlot) {
    // The child in iSlot lies inside the drawable part, so the search ends there at the latest.
    // With A, B, hole | C and A leaving, the result is B | A, hole, C.
    int last = m_DrawableChildren - 1;
    while (!m_Children[last])
        --last;
    m_DrawableHoles -= m_DrawableChildren - 1 - last;
    m_DrawableChildren = last;
    SwapChildren(iSlot, last);
}

void ZMSceneGraphNode::TakeDrawablePlaces(BOOL iRecurse) {
    // Goes from the bottom up, because a parent's own drawability depends on the drawable count
    // just changed. Changing places upsets the sorted order, hence the re-sort flag.
    for (ZMSceneGraphNode *node = this; node->m_Parent; node = node->m_Parent) {
        ZMSceneGraphNode *parent = node->m_Parent;
        const BOOL drawable = node->Drawable();
        if (drawable && node->m_Slot >= parent->m_DrawableChildren)
            parent->GrowDrawablePart(node->m_Slot);
        else if (!drawable && node->m_Slot < parent->m_DrawableChildren)
            parent->ShrinkDrawablePart(node->m_Slot);
        parent->m_Flags |= ZM_SCENEGRAPHNODE_RESORT;
        if (!iRecurse)
            return;
    }
}

ZMDWORD ZMSceneGraphNode::RebuildDrawablePartition() {
    SqueezeHoles();
    const int count = m_Children.Size();
    if (count == 0) {
        SetHierarchicalMask(m_OwnMask);
        return m_HierarchicalMask;
    }
    if (count == 1) {
        // The child is rebuilt before Drawable is asked, which depends on its new mask and
        // partition. A single child needs no sorting.
        SetHierarchicalMask(m_OwnMask | m_Children[0]->RebuildDrawablePartition());
        m_DrawableChildren = m_Children[0]->Drawable() ? 1 : 0;
        return m_HierarchicalMask;
    }
    m_Flags |= ZM_SCENEGRAPHNODE_RESORT;
    XArray<ZMSceneGraphNode *> partition;
    partition.Resize(count);
    int front = 0, back = count - 1;
    ZMDWORD mask = m_OwnMask;
    // Drawable children fill the front in order, the others fill the back in reverse: A, b, C, d
    // with A and C drawable becomes A, C, d, b. Slots are wrong until NumberSlots runs after the
    // swap.
    for (int i = 0; i < count; ++i) {
        ZMSceneGraphNode *child = m_Children[i];
        mask |= child->RebuildDrawablePartition();
        const int place = child->Drawable() ? front++ : back--;
        partition[place] = child;
    }
    m_Children.Swap(partition);
    NumberSlots();
    m_DrawableChildren = front;
    SetHierarchicalMask(mask);
    return m_HierarchicalMask;
}

// Boxes.

void ZMSceneGraphNode::InvalidateAncestorBoxes() {
    // Computing a box computes those of all children, so a node without a cached box is taken to
    // have no cached ancestor, and the walk stops there.
    for (ZMSceneGraphNode *node = this; node && (node->m_Flags & ZM_SCENEGRAPHNODE_BOXCACHED);
         node = node->m_Parent)
        node->m_Flags &= ~kBoxFlags;
}

// Without a box of its own, the node's box is that of its children that have one.
BOOL ZMSceneGraphNode::MergeChildrenBoxes() {
    BOOL found = FALSE;
    for (int i = 0; i < m_Children.Size(); ++i) {
        ZMSceneGraphNode *child = m_Children[i];
        if (!child->ComputeHierarchicalBox())
            continue;
        // The first box found replaces m_Box instead of merging, since m_Box still holds the
        // entity's own box, which must not count.
        if (found)
            m_Box.Merge(child->m_Box);
        else
            m_Box = child->m_Box;
        found = TRUE;
    }
    return found;
}

BOOL ZMSceneGraphNode::ComputeHierarchicalBox() {
    // A cached box answers with its stored result; the root always answers TRUE.
    if (!m_Entity || (m_Flags & ZM_SCENEGRAPHNODE_BOXCACHED))
        return (m_Flags & ZM_SCENEGRAPHNODE_BOXNOTEMPTY) != 0 || !m_Entity;
    m_Flags |= ZM_SCENEGRAPHNODE_BOXCACHED;
    // The loops over the children here and in MergeChildrenBoxes dereference each entry without a
    // null check.
    SqueezeHoles();
    m_Entity->UpdateBox();
    if (!(m_Entity->GetMoveableFlags() & YX_MOVEABLE_BOXVALID)) {
        m_Box = m_Entity->GetBoundingBox();
        if (MergeChildrenBoxes())
            m_Flags |= ZM_SCENEGRAPHNODE_BOXNOTEMPTY;
        return (m_Flags & ZM_SCENEGRAPHNODE_BOXNOTEMPTY) != 0;
    }
    m_Box = m_Entity->GetBoundingBox();
    for (int i = 0; i < m_Children.Size(); ++i)
        if (m_Children[i]->ComputeHierarchicalBox())
            m_Box.Merge(m_Children[i]->m_Box);
    m_Flags |= ZM_SCENEGRAPHNODE_BOXNOTEMPTY;
    return TRUE;
}

const YxBbox &ZMSceneGraphNode::GetHierarchicalBox() {
    ComputeHierarchicalBox();
    return m_Box;
}

void ZMSceneGraphNode::SetOutside() {
    m_Flags = (m_Flags & ~ZM_SCENEGRAPHNODE_ALLINSIDE) | ZM_SCENEGRAPHNODE_ALLOUTSIDE;
    // Needed before walking by position: the drawable part may contain holes.
    SqueezeHoles();
    for (int i = 0; i < m_DrawableChildren; ++i)
        m_Children[i]->SetOutside();
}

// Life cycle.

void ZMSceneGraphNode::Clear() {
    ForgetChildren();
    // Restores the descendants' priority a new node starts with: 0 under an entity,
    // kPriorityOffset for the root.
    SetPriorities(kPriorityOffset, m_Entity ? 0 : kPriorityOffset);
}

// Only the objects being deleted are looked at, not every child.
void ZMSceneGraphNode::DropDeletedChildren(ZMContext *iContext, const ZM_ID *iIDs, int iCount) {
    // The loop runs over the ids, so RemoveChild may squeeze the children meanwhile. Only direct
    // children of this node are removed.
    for (int i = 0; i < iCount; ++i) {
        ZMObject *object = iContext->GetObject(iIDs[i]);
        if (!ZMIsChildClassOf(object, ZMCID_3DENTITY) || !(object->GetObjectFlags() & ZM_OBJECT_TOBEDELETED))
            continue;
        ZMSceneGraphNode *node = static_cast<ZM3dEntity *>(object)->GetSceneGraphNode();
        if (node->m_Parent == this)
            RemoveChild(node);
    }
}
