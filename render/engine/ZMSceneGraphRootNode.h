#pragma once
// The root of the scene graph, held by the render manager: it has no
// entity and keeps the queue of the transparent entities the traversals
// met. Each scene draw sorts the entries of its render context back to
// front (higher priority first) and draws them after the opaque objects;
// an entry stays while its entity keeps being queued every frame.

#include "render/engine/ZMSceneGraphNode.h"

class ZMSceneGraphRootNode : public ZMSceneGraphNode {
public:
    ZMSceneGraphRootNode();
    ~ZMSceneGraphRootNode() override;

    struct TransparentEntry {
        ZMSceneGraphNode *Node = nullptr;
        float Nearest = 0.0f;
        float Farthest = 0.0f;
    };

    // FALSE for a node queued already: its refreshed frame number keeps it.
    BOOL QueueTransparent(ZMSceneGraphNode *iNode);
    // The entries of this frame of the render context, sorted when
    // "ZM2_3D/SortTransparentObjects" is set; stale entries leave.
    void DrawTransparent(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags);
    // The entries whose entity is being deleted leave.
    void PurgeTransparent();
    // The node leaves the queue (it is going away).
    void ForgetTransparent(ZMSceneGraphNode *iNode);
    int GetTransparentCount() const { return m_Transparent.Size(); }
    const TransparentEntry &GetTransparent(int iIndex) const { return m_Transparent[iIndex]; }

    // Also empties the transparent queue.
    void Clear() override;

private:
    void EraseTransparent(int iIndex);
    void DrawSorted(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags);
    void DrawInQueueOrder(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags);
    void KeepCurrentEntries(ZM2_3D::ZMRenderContext *iContext);
    void ComputeDepthRanges(ZM2_3D::ZMRenderContext *iContext);
    void SortBackToFront(ZM2_3D::ZMRenderContext *iContext);

    XArray<TransparentEntry> m_Transparent;
};
