#pragma once
// A node of the scene graph: one per 3D entity, part of the entity and
// placed under its parent's node or the render manager's root node. The
// graph keeps what the per-frame traversal needs without asking the
// entities: render priorities with the children sorted by them, the render
// contexts each subtree is attached to (one bit per context), the cached
// hierarchical box and the partition of the children into those with
// something to draw (first) and the others. Sorting, partition and boxes
// are kept lazily: flag ZM_SCENEGRAPHNODE_RESORT defers the sort to the
// next traversal, the box flags are cleared up the ancestors when a box
// below changes.

#include "engine/core/ZMTypes.h"
#include "foundation/containers/XArray.h"
#include "foundation/geometry/YxGeometry.h"

#include <functional>
#include <map>
#include <memory>

class ZM3dEntity;
class ZMContext;
class ZMRasterizerContext;
namespace ZM2_3D {
class ZMRenderContext;
}

enum ZM_SCENEGRAPHNODE_FLAGS : ZMDWORD {
    ZM_SCENEGRAPHNODE_ALLINSIDE = 0x1,
    ZM_SCENEGRAPHNODE_ALLOUTSIDE = 0x2,
    ZM_SCENEGRAPHNODE_BOXNOTEMPTY = 0x4,
    ZM_SCENEGRAPHNODE_BOXCACHED = 0x8,
    ZM_SCENEGRAPHNODE_RESORT = 0x10,
    ZM_SCENEGRAPHNODE_TRANSPARENTQUEUED = 0x20,
};

class ZMSceneGraphNode {
public:
    // A node of the entity; the root (no entity) has the box of the whole world.
    explicit ZMSceneGraphNode(ZM3dEntity *iEntity = nullptr) : m_Entity(iEntity), m_Box(kEmptyBox) {
        if (!iEntity)
            BecomeRoot();
    }
    // The empty box, made once: entities and their nodes start from copies.
    static const YxBbox kEmptyBox;
    // Leaves its parent and the transparent queue; its children lose their
    // parent. Most nodes go alone: nothing is called for those.
    virtual ~ZMSceneGraphNode() {
        if (m_Parent || m_Children.Size() > 0 || m_Summary || (m_Flags & ZM_SCENEGRAPHNODE_TRANSPARENTQUEUED))
            LeaveGraph();
    }
    ZMSceneGraphNode(const ZMSceneGraphNode &) = delete;
    ZMSceneGraphNode &operator=(const ZMSceneGraphNode &) = delete;

    ZM3dEntity *GetEntity() const { return m_Entity; }
    ZMSceneGraphNode *GetParent() const { return m_Parent; }
    // Position in the parent's children (0 without a parent).
    int GetIndex() const;
    // The hierarchical box as last computed.
    const YxBbox &GetBox() const { return m_Box; }
    ZMDWORD GetFlags() const { return m_Flags; }
    void ModifyFlags(ZMDWORD iAdd, ZMDWORD iRemove) { m_Flags = (m_Flags | iAdd) & ~iRemove; }
    // The render context's scene-draw count when last queued as transparent.
    int GetFrameNumber() const { return m_FrameNumber; }
    void SetFrameNumber(int iFrame) { m_FrameNumber = iFrame; }

    // Priorities are stored with 10000 added (0 to 20000).
    int GetPriority() const { return int(m_Priority) - kPriorityOffset; }
    WORD GetStoredPriority() const { return m_Priority; }
    // The highest stored priority below the node; 0 without children.
    WORD GetDescendantsPriority() const { return m_DescendantsPriority; }
    // Clamped to [-10000, 10000]; the second argument is not used.
    void SetPriority(int iPriority, int iIgnored);
    // Up from the node, while a node's highest priority below changes.
    void UpdateDescendantsPriority();
    // The drawable children by descending priority, then descendants' priority.
    void SortChildren();

    int GetChildCount() const { return m_Children.Size() - m_Holes; }
    ZMSceneGraphNode *GetChild(int iIndex) const {
        SqueezeHoles();
        return m_Children[iIndex];
    }
    // The first this-many children are drawable.
    int GetDrawableChildCount() const { return m_DrawableChildren - m_DrawableHoles; }
    // The room the children take, the places of children that left included.
    int GetChildSlotCount() const { return m_Children.Size(); }
    // Something below (or the entity) may be drawn in some render context.
    // A node attached nowhere with nothing drawable below is answered
    // without asking the entity for its flags: a new node and one that left
    // every render context are such.
    BOOL IsDrawable() const;
    // Leaves a former parent first.
    void AddChild(ZMSceneGraphNode *iChild);
    // Nothing for a node that is not a child.
    void RemoveChild(ZMSceneGraphNode *iChild);
    // Leaves the parent, if any.
    void Detach();

    // The render contexts the entity is attached to, and those of the subtree.
    ZMDWORD GetRenderContextMask() const { return m_OwnMask; }
    ZMDWORD GetHierarchicalMask() const { return m_HierarchicalMask; }
    // Nothing when unchanged unless forced; the hierarchical masks and
    // drawable places are brought up to date up the ancestors.
    void SetRenderContextMask(ZMDWORD iMask, BOOL iForce);
    // Stores the mask alone, for a render context that defers the updates.
    void StoreRenderContextMask(ZMDWORD iMask) { m_OwnMask = iMask; }
    // Moves the node into or out of its parent's drawable children; with
    // iRecurse the ancestors do the same.
    void UpdateDrawablePlace(BOOL iRecurse) {
        if (m_Parent)
            TakeDrawablePlaces(iRecurse);
    }
    // Masks and drawable partitions of the whole subtree again; the
    // hierarchical mask.
    ZMDWORD RebuildDrawablePartition();

    // Clears the box bits; with iAncestors also on each ancestor as long as
    // it holds a cached box.
    void InvalidateBox(BOOL iAncestors) {
        m_Flags &= ~kBoxFlags;
        if (iAncestors && m_Parent && (m_Parent->m_Flags & ZM_SCENEGRAPHNODE_BOXCACHED))
            m_Parent->InvalidateAncestorBoxes();
    }
    // The world box enclosing the entity and all its descendants, cached
    // until a box below changes; FALSE when it is empty.
    BOOL ComputeHierarchicalBox();
    // The box after ComputeHierarchicalBox; the root's is the whole world.
    const YxBbox &GetHierarchicalBox();

    // The node and its drawable descendants are entirely outside the frustum.
    void SetOutside();
    // Draws the opaque entities of the subtree attached to the render
    // context and queues the transparent ones, skipping subtrees by masks,
    // the drawable partition and hierarchical frustum tests.
    void Traverse(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags);
    // As Traverse for a subtree known to lie inside the frustum.
    void TraverseInside(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags);

    // Frees the children storage, resets the counters and priorities.
    virtual void Clear();
    // Drops the children whose entity is among the objects being deleted.
    void DropDeletedChildren(ZMContext *iContext, const ZM_ID *iIDs, int iCount);

protected:
    static constexpr int kPriorityOffset = 10000;

private:
    static constexpr ZMDWORD kBoxFlags = ZM_SCENEGRAPHNODE_BOXNOTEMPTY | ZM_SCENEGRAPHNODE_BOXCACHED;
    // From this many children on, a node keeps a summary of them.
    static constexpr int kSummarizedChildren = 32;

    // What a node with many children knows of them without visiting them:
    // how many children's hierarchical masks hold each bit, and how many
    // children have each highest priority (their own or below them), the
    // greatest first.
    struct ChildSummary {
        using Priorities = std::map<WORD, int, std::greater<WORD>>;
        int bitCounts[32] = {};
        ZMDWORD mask = 0;
        Priorities highest;
        // The entry of the priority met last: children mostly share one.
        Priorities::iterator last = highest.end();

        inline void Add(ZMDWORD iMask, WORD iHighest);
        inline void Remove(ZMDWORD iMask, WORD iHighest);
        void CountBits(ZMDWORD iMask, int iChange) {
            for (ZMDWORD bits = iMask; bits; bits &= bits - 1) {
                const int bit = __builtin_ctz(bits);
                bitCounts[bit] += iChange;
                if (bitCounts[bit] > 0)
                    mask |= ZMDWORD(1) << bit;
                else
                    mask &= ~(ZMDWORD(1) << bit);
            }
        }
        // A child's mask changed: the bits both masks hold keep their counts.
        void Recount(ZMDWORD iOld, ZMDWORD iNew) {
            CountBits(iOld & ~iNew, -1);
            CountBits(iNew & ~iOld, 1);
        }
    };

    // The root's priority and box of the whole world.
    void BecomeRoot();
    // What the destructor does for a node with a parent, children or a
    // place in the transparent queue.
    void LeaveGraph();
    // From this node up, as long as each holds a cached box.
    void InvalidateAncestorBoxes();
    void ForgetChildren();
    void SwapChildren(int iFirst, int iSecond);
    // The child's slot becomes a hole; holes at the end are dropped, and
    // all of them once they are as many as the children.
    inline void LeaveHole(int iSlot);
    // The children close up over the holes, keeping their order.
    void SqueezeHoles() const;
    // Each child's slot is its position again.
    void NumberSlots() const;
    // The body of UpdateDrawablePlace, for a node with a parent.
    void TakeDrawablePlaces(BOOL iRecurse);
    // The child in iSlot joins the drawable part, or leaves it.
    void GrowDrawablePart(int iSlot);
    void ShrinkDrawablePart(int iSlot);
    WORD Highest() const { return m_Priority > m_DescendantsPriority ? m_Priority : m_DescendantsPriority; }
    // The entity's flags decide for a node with a mask or drawable children.
    inline BOOL EntityShowsSubtree() const;
    // What IsDrawable answers, inline for the graph's own walks.
    inline BOOL Drawable() const;
    // Every change of the mask or of the priorities goes through these, so
    // that the parent's summary follows.
    void SetHierarchicalMask(ZMDWORD iMask) {
        if (iMask == m_HierarchicalMask)
            return;
        if (m_Parent && m_Parent->m_Summary)
            m_Parent->m_Summary->Recount(m_HierarchicalMask, iMask);
        m_HierarchicalMask = iMask;
    }
    void SetPriorities(WORD iPriority, WORD iDescendants);
    void SummarizeChildren();
    ZMDWORD ChildrenMask() const {
        if (m_Summary)
            return m_Summary->mask;
        return m_Children.Size() > 0 ? ScanChildrenMask() : 0;
    }
    // The union of the children's masks, visiting them.
    ZMDWORD ScanChildrenMask() const;
    WORD HighestChildPriority() const {
        if (m_Summary)
            return m_Summary->highest.empty() ? 0 : m_Summary->highest.begin()->first;
        return ScanHighestChildPriority();
    }
    WORD ScanHighestChildPriority() const;
    DWORD SortKey() const { return DWORD(m_Priority) << 16 | m_DescendantsPriority; }
    BOOL MergeChildrenBoxes();

    // Traversal steps.
    void DrawEntity(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags, BOOL iInside);
    BOOL EnterEntity(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags, BOOL iInside, BOOL &oClipped);
    void MarkCharacterOutside(ZM2_3D::ZMRenderContext *iContext);
    void QueueTransparent(ZM2_3D::ZMRenderContext *iContext);
    void PrefetchChildren(int iCurrent, const ZMRasterizerContext *iBuffers) const;
    void VisitChildren(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags, BOOL iInside);
    void Visit(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags, BOOL iInside);

    // An entity's move reads the flags and the parent, the traversal the
    // masks and children next: they come first.
    ZMDWORD m_Flags = 0;
    ZMSceneGraphNode *m_Parent = nullptr;
    ZM3dEntity *m_Entity;
    ZMDWORD m_OwnMask = 0;
    ZMDWORD m_HierarchicalMask = 0;
    // A child that leaves leaves a hole (null) in its slot, so that it goes
    // in constant time and the others keep their order and slots; the
    // holes are squeezed out before anything reads the children by
    // position. The drawable part ends at a slot, and the counts of holes,
    // in all and in the drawable part, give the counts of children.
    mutable int m_DrawableChildren = 0;
    mutable int m_Holes = 0;
    mutable int m_DrawableHoles = 0;
    mutable XArray<ZMSceneGraphNode *> m_Children;
    // The node's slot in its parent's children.
    int m_Slot = 0;
    std::unique_ptr<ChildSummary> m_Summary;
    WORD m_DescendantsPriority = 0;
    WORD m_Priority = kPriorityOffset;
    int m_FrameNumber = 0;
    YxBbox m_Box;
};
