// The per-frame walk of the scene graph for one render context: opaque
// entities are drawn at once, transparent ones queued at the root; whole
// subtrees are skipped by the render context's bit, by the drawable
// partition and by hierarchical frustum tests, and once a subtree lies
// entirely inside the frustum its descendants are not tested again.

#include "engine/core/ZMClassRegistry.h"
#include "foundation/memory/YxPrefetch.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/engine/ZMSceneGraphRootNode.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMPlace.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>

namespace {

// The world matrix is set already: the frustum test just set it.
constexpr ZMDWORD kMatrixAlreadySet = 0x100;
constexpr float kCharacterMargin = 2.0f;

BOOL Has(ZMDWORD iMask, ZM2_3D::ZMRenderContext *iContext) {
    return (iMask & iContext->GetRenderContextMask()) != 0;
}

// The place's clip rectangle within the render context's viewport; FALSE
// when nothing of it remains.
BOOL ClipToViewport(const YxRect &iClip, const YxViewportParams &iViewport, YxRect &oClip) {
    oClip = YxRect(std::max(iClip.left, float(iViewport.X)), std::max(iClip.top, float(iViewport.Y)),
                   std::min(iClip.right, float(iViewport.X + iViewport.Width)),
                   std::min(iClip.bottom, float(iViewport.Y + iViewport.Height)));
    return oClip.GetWidth() > 0.0f && oClip.GetHeight() > 0.0f;
}

} // namespace

void ZMSceneGraphNode::QueueTransparent(ZM2_3D::ZMRenderContext *iContext) {
    m_FrameNumber = iContext->GetSceneDrawCount();
    if (ZMRenderManager *manager = iContext->GetRenderManager())
        manager->GetSceneGraphRoot().QueueTransparent(this);
}

// A node without drawable children: only its entity can be drawn.
void ZMSceneGraphNode::DrawEntity(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags, BOOL iInside) {
    if (!m_Entity || !Has(m_OwnMask, iContext) || !m_Entity->NeedsRendering())
        return;
    if (iInside)
        m_Entity->ModifyMoveableFlags(0, YX_MOVEABLE_EXTENTSUPTODATE);
    else if (!m_Entity->IsInViewFrustrum(iContext, iFlags))
        return;
    if (m_Entity->RendersLast() && iContext->GetEffectMode() == 0)
        QueueTransparent(iContext);
    else
        iContext->RenderTraversedEntity(m_Entity, iInside ? iFlags : iFlags | kMatrixAlreadySet);
}

// A character just outside the view is still animated when twice its box
// would be seen.
void ZMSceneGraphNode::MarkCharacterOutside(ZM2_3D::ZMRenderContext *iContext) {
    if (!ZMIsChildClassOf(m_Entity, ZMCID_CHARACTER))
        return;
    const YxBbox wide(m_Box.Min * kCharacterMargin, m_Box.Max * kCharacterMargin);
    if (iContext->GetRasterizerContext()->ComputeBoxVisibility(wide, TRUE, nullptr) != 0)
        m_Entity->ModifyMoveableFlags(YX_MOVEABLE_CHARACTERRENDERED, 0);
}

// The entity of a node with drawable children: frustum test (unless
// inside), place clipping, character marking and its own drawing. FALSE
// when the subtree is not to be visited.
BOOL ZMSceneGraphNode::EnterEntity(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags, BOOL iInside,
                                   BOOL &oClipped) {
    oClipped = FALSE;
    m_Entity->ModifyMoveableFlags(0, YX_MOVEABLE_EXTENTSUPTODATE);
    if (!iInside && !m_Entity->IsInViewFrustrumHierarchic(iContext)) {
        MarkCharacterOutside(iContext);
        SetOutside();
        return FALSE;
    }
    if (ZMIsChildClassOf(m_Entity, ZMCID_PLACE)) {
        const YxRect &clip = static_cast<ZMPlace *>(m_Entity)->ViewportClip();
        if (!clip.IsNull()) {
            YxRect visible;
            if (!ClipToViewport(clip, iContext->GetViewportParams(), visible))
                return FALSE;
            iContext->SetClippedViewport(visible);
            oClipped = TRUE;
        }
    }
    if (ZMIsChildClassOf(m_Entity, ZMCID_CHARACTER))
        m_Entity->ModifyMoveableFlags(YX_MOVEABLE_CHARACTERRENDERED, 0);
    if (!Has(m_OwnMask, iContext) || !m_Entity->NeedsRendering())
        return TRUE;
    if (!m_Entity->RendersLast() || iContext->GetEffectMode() != 0)
        iContext->RenderTraversedEntity(m_Entity, iFlags);
    else if (iInside || (m_Flags & ZM_SCENEGRAPHNODE_ALLINSIDE) ||
             m_Entity->IsInViewFrustrum(iContext, iFlags))
        QueueTransparent(iContext);
    return TRUE;
}

// Drawing one child takes far longer than a load from memory, and what it
// reads lies behind a chain of pointers: the child's node, its entity
// (which holds the node), the mesh, the mesh's group list, the groups and
// the device records of their buffers. Before child i is visited, each
// link is loaded for the child whose previous link came in during the last
// step: the node of child i + 5, the entity of child i + 4, the mesh of
// child i + 3 and so on down to the buffer records of child i, so that
// every child finds its data at hand. Only pointers of the children array
// as it is now are followed.
void ZMSceneGraphNode::PrefetchChildren(int iCurrent, const ZMRasterizerContext *iBuffers) const {
    constexpr int kDepth = ZMMesh::kDrawPrefetchDepth;
    const int end = std::min(m_DrawableChildren, m_Children.Size());
    if (iCurrent + kDepth + 1 < end)
        YxPrefetch<sizeof(ZMSceneGraphNode)>(m_Children[iCurrent + kDepth + 1]);
    if (iCurrent + kDepth < end)
        YxPrefetch<sizeof(ZM3dEntity)>(m_Children[iCurrent + kDepth]->m_Entity);
    const ZMMesh *meshes[kDepth] = {};
    for (int k = 0; k < kDepth && iCurrent + k < end; ++k)
        if (const ZM3dEntity *entity = m_Children[iCurrent + k]->m_Entity)
            meshes[k] = entity->GetDrawnMesh();
    ZMMesh::PrefetchDraws(meshes, iBuffers);
}

// Drawing may change the graph: the counts are read again at every step,
// and a child that left in the last step is squeezed out as it would have
// been at once. The buffer records are loaded only for immediate drawing:
// the batches draw after the traversal.
void ZMSceneGraphNode::VisitChildren(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags, BOOL iInside) {
    const ZMRasterizerContext *buffers =
        iContext->IsBatchingActive() ? nullptr : iContext->GetRasterizerContext();
    for (int i = 0;; ++i) {
        SqueezeHoles();
        if (i >= m_DrawableChildren || i >= m_Children.Size())
            return;
        PrefetchChildren(i, buffers);
        ZMSceneGraphNode *child = m_Children[i];
        if (!Has(child->m_HierarchicalMask, iContext))
            continue;
        if (iInside)
            child->TraverseInside(iContext, iFlags);
        else
            child->Traverse(iContext, iFlags);
    }
}

void ZMSceneGraphNode::Visit(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags, BOOL iInside) {
    iContext->CountNodeVisit();
    m_Flags &= ~(ZM_SCENEGRAPHNODE_ALLINSIDE | ZM_SCENEGRAPHNODE_ALLOUTSIDE);
    if (iInside)
        m_Flags |= ZM_SCENEGRAPHNODE_ALLINSIDE;
    if (GetDrawableChildCount() == 0) {
        DrawEntity(iContext, iFlags, iInside);
        return;
    }
    if (m_Flags & ZM_SCENEGRAPHNODE_RESORT)
        SortChildren();
    BOOL clipped = FALSE;
    if (m_Entity && !EnterEntity(iContext, iFlags, iInside, clipped))
        return;
    VisitChildren(iContext, iFlags, (m_Flags & ZM_SCENEGRAPHNODE_ALLINSIDE) != 0);
    if (clipped)
        iContext->RestoreViewport();
}

void ZMSceneGraphNode::Traverse(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags) {
    Visit(iContext, iFlags, FALSE);
}

void ZMSceneGraphNode::TraverseInside(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags) {
    Visit(iContext, iFlags, TRUE);
}
