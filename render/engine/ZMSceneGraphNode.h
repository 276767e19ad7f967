#pragma once
// A node of the scene graph: one per 3D entity, made by the entity and
// placed under its parent's node or the render manager's root node. The
// node keeps the entity's render priority and the flags of its cached
// hierarchical box; the traversal comes with the scene graph's drawing.

#include "engine/core/ZMTypes.h"
#include "foundation/containers/XArray.h"
#include "foundation/geometry/YxGeometry.h"

class ZM3dEntity;

enum ZM_SCENEGRAPHNODE_FLAGS : ZMDWORD {
    ZM_SCENEGRAPHNODE_ALLINSIDE = 0x1,
    ZM_SCENEGRAPHNODE_ALLOUTSIDE = 0x2,
    ZM_SCENEGRAPHNODE_BOXNOTEMPTY = 0x4,
    ZM_SCENEGRAPHNODE_BOXCACHED = 0x8,
    ZM_SCENEGRAPHNODE_RESORT = 0x10,
};

class ZMSceneGraphNode {
public:
    // A node of the entity with an empty box; the root (no entity) has the
    // box of the whole world.
    explicit ZMSceneGraphNode(ZM3dEntity *iEntity = nullptr);
    // Leaves its parent; its children lose their parent.
    ~ZMSceneGraphNode();
    ZMSceneGraphNode(const ZMSceneGraphNode &) = delete;
    ZMSceneGraphNode &operator=(const ZMSceneGraphNode &) = delete;

    ZM3dEntity *GetEntity() const { return m_Entity; }
    ZMSceneGraphNode *GetParent() const { return m_Parent; }
    const YxBbox &GetBox() const { return m_Box; }
    ZMDWORD GetFlags() const { return m_Flags; }
    void ModifyFlags(ZMDWORD iAdd, ZMDWORD iRemove) { m_Flags = (m_Flags | iAdd) & ~iRemove; }
    // Priorities are stored with 10000 added.
    int GetPriority() const { return m_Priority - kPriorityOffset; }
    // Clamped to [-10000, 10000]; the siblings are re-sorted.
    void SetPriority(int iPriority, int iChildrenPriority);
    int GetChildrenPriority() const { return m_ChildrenPriority - kPriorityOffset; }
    int GetChildCount() const { return m_Children.Size(); }
    ZMSceneGraphNode *GetChild(int iIndex) const { return m_Children[iIndex]; }
    // Leaves a former parent first; the cached boxes above are invalidated.
    void AddChild(ZMSceneGraphNode *iChild);
    // Nothing for a node that is not a child.
    void RemoveChild(ZMSceneGraphNode *iChild);
    // Leaves the parent, if any.
    void Detach();

    // Clears the box bits; with iAncestors also on each ancestor as long as
    // it holds a cached box.
    void InvalidateBox(BOOL iAncestors);
    // The world box enclosing the entity and all its descendants, cached
    // until a box below changes; the root's is the whole world.
    const YxBbox &ComputeHierarchicalBox();
    // The entity was shown, hidden or changed its drawing order: the node
    // and its ancestors have their children re-sorted.
    void DrawableStateChanged();

    // Frees the children storage, resets the counters and priorities.
    void Clear();
    // Drops the child entries whose entity is flagged ZM_OBJECT_TOBEDELETED.
    void DropDeletedChildren();

private:
    static constexpr int kPriorityOffset = 10000;
    static constexpr ZMDWORD kBoxFlags = ZM_SCENEGRAPHNODE_BOXNOTEMPTY | ZM_SCENEGRAPHNODE_BOXCACHED;

    void ForgetChildren();

    ZM3dEntity *m_Entity;
    ZMSceneGraphNode *m_Parent = nullptr;
    ZMDWORD m_Flags = 0;
    YxBbox m_Box;
    short m_Priority = kPriorityOffset;
    short m_ChildrenPriority = kPriorityOffset;
    int m_RenderedChildren = 0;
    XArray<ZMSceneGraphNode *> m_Children;
};
