#pragma once
// A node of the scene graph: one per 3D entity, under the render manager's
// root node. Only the root exists so far: the entities' own nodes and the
// traversal come with the scene graph's drawing.

#include "engine/core/ZMTypes.h"
#include "foundation/containers/XArray.h"
#include "foundation/geometry/YxGeometry.h"

class ZM3dEntity;

class ZMSceneGraphNode {
public:
    // A node of the entity (null for the root), with the root's box.
    explicit ZMSceneGraphNode(ZM3dEntity *iEntity = nullptr);
    ZMSceneGraphNode(const ZMSceneGraphNode &) = delete;
    ZMSceneGraphNode &operator=(const ZMSceneGraphNode &) = delete;

    ZM3dEntity *GetEntity() const { return m_Entity; }
    const YxBbox &GetBox() const { return m_Box; }
    // Priorities are stored with 10000 added.
    int GetPriority() const { return m_Priority - kPriorityOffset; }
    int GetChildrenPriority() const { return m_ChildrenPriority - kPriorityOffset; }
    int GetChildCount() const { return m_Children.Size(); }
    ZMSceneGraphNode *GetChild(int iIndex) const { return m_Children[iIndex]; }
    void AddChild(ZMSceneGraphNode *iChild) { m_Children.PushBack(iChild); }

    // Frees the children storage, resets the counters and priorities.
    void Clear();
    // Drops the child entries whose entity is flagged ZM_OBJECT_TOBEDELETED.
    void DropDeletedChildren();

private:
    static constexpr int kPriorityOffset = 10000;

    ZM3dEntity *m_Entity;
    YxBbox m_Box;
    short m_Priority = kPriorityOffset;
    short m_ChildrenPriority = kPriorityOffset;
    int m_RenderedChildren = 0;
    XArray<ZMSceneGraphNode *> m_Children;
};
