// The root of the scene graph and its queue of transparent entities:
// queued by the traversals, sorted back to front and drawn after the
// opaque objects, dropped when no longer queued or being deleted.

#include "engine/core/ZMClassRegistry.h"
#include "foundation/geometry/YxBoxProjection.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/engine/ZMSceneGraphRootNode.h"
#include "render/entities/ZM3dEntity.h"

#include <utility>

namespace {

// Depths closer than this do not order two overlapping entities.
constexpr float kDepthEpsilon = 1.1920929e-07f;

using Entry = ZMSceneGraphRootNode::TransparentEntry;

// The order test of two entities seen from the viewpoint: a must be drawn after b.
BOOL DrawnAfter(const Entry &a, const Entry &b, const YxVector &iViewpoint) {
    // CompareDepth is asked both ways round. A negative answer from the first entity puts a after
    // b and a positive one keeps the order; on zero the second entity is asked with the signs
    // reversed.
    ZM3dEntity *first = a.Node->GetEntity();
    ZM3dEntity *second = b.Node->GetEntity();
    const int ab = first->CompareDepth(second, &iViewpoint);
    if (ab < 0)
        return TRUE;
    if (ab > 0)
        return FALSE;
    const int ba = second->CompareDepth(first, &iViewpoint);
    // When neither entity can tell, the nearer start decides: a goes after b only if it begins
    // nearer by more than the epsilon, so equal depths keep their order.
    return ba > 0 || (ba == 0 && a.Nearest + kDepthEpsilon < b.Nearest);
}

// Higher priority first, then farther first. Not a strict weak order: only
// adjacent pairs are ever compared.
BOOL MustExchange(const Entry &a, const Entry &b, const YxVector &iViewpoint) {
    const WORD pa = a.Node->GetStoredPriority(), pb = b.Node->GetStoredPriority();
    if (pa != pb)
        return pa < pb;
    // With a wholly behind b the order is right already. With a at 0.2 to 0.4 and b at 0.5 to 0.7
    // the next test exchanges them; only overlapping ranges reach the entity comparison.
    if (!(a.Nearest < b.Farthest))
        return FALSE;
    return b.Nearest > a.Farthest || DrawnAfter(a, b, iViewpoint);
}

} // namespace

ZMSceneGraphRootNode::ZMSceneGraphRootNode() = default;

ZMSceneGraphRootNode::~ZMSceneGraphRootNode() = default;

BOOL ZMSceneGraphRootNode::QueueTransparent(ZMSceneGraphNode *iNode) {
    // The flag on the node stands for membership in the queue, which spares a search for
    // duplicates. It must change together with the array.
    if (!iNode || (iNode->GetFlags() & ZM_SCENEGRAPHNODE_TRANSPARENTQUEUED))
        return FALSE;
    TransparentEntry entry;
    entry.Node = iNode;
    m_Transparent.PushBack(entry);
    iNode->ModifyFlags(ZM_SCENEGRAPHNODE_TRANSPARENTQUEUED, 0);
    return TRUE;
}

void ZMSceneGraphRootNode::EraseTransparent(int iIndex) {
    // The flag goes first, while the index still names this entry; after EraseAt it would name the
    // next one or none. The node must still be alive here.
    m_Transparent[iIndex].Node->ModifyFlags(0, ZM_SCENEGRAPHNODE_TRANSPARENTQUEUED);
    m_Transparent.EraseAt(iIndex);
}

void ZMSceneGraphRootNode::ForgetTransparent(ZMSceneGraphNode *iNode) {
    // Running from the end keeps the indices still to be visited valid when an entry is erased.
    for (int i = m_Transparent.Size() - 1; i >= 0; --i)
        if (m_Transparent[i].Node == iNode)
            EraseTransparent(i);
}

void ZMSceneGraphRootNode::PurgeTransparent() {
    for (int i = m_Transparent.Size() - 1; i >= 0; --i) {
        ZM3dEntity *entity = m_Transparent[i].Node->GetEntity();
        if (entity && (entity->GetObjectFlags() & ZM_OBJECT_TOBEDELETED))
            EraseTransparent(i);
    }
}

void ZMSceneGraphRootNode::Clear() {
    // Each entry goes through EraseTransparent so that its node loses the queued flag; a node left
    // flagged would be refused by QueueTransparent from then on.
    while (m_Transparent.Size() > 0)
        EraseTransparent(m_Transparent.Size() - 1);
    ZMSceneGraphNode::Clear();
}

void ZMSceneGraphRootNode::DrawTransparent(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags) {
    if (m_Transparent.Size() == 0)
        return;
    const BOOL sort = iContext->GetRenderManager()->GetSettings().SortTransparentObjects;
    // A single entry needs no order. The two paths also differ in what they keep: sorting drops
    // the entries of other render contexts, queue order only passes over them.
    if (sort && m_Transparent.Size() >= 2)
        DrawSorted(iContext, iFlags);
    else
        DrawInQueueOrder(iContext, iFlags);
}

// Entries of other render contexts leave too: their own traversal queues
// them again.
void ZMSceneGraphRootNode::KeepCurrentEntries(ZM2_3D::ZMRenderContext *iContext) {
    const ZMDWORD bit = iContext->GetRenderContextMask();
    const int frame = iContext->GetSceneDrawCount();
    for (int i = m_Transparent.Size() - 1; i >= 0; --i) {
        const ZMSceneGraphNode *node = m_Transparent[i].Node;
        if (!(node->GetRenderContextMask() & bit) || node->GetFrameNumber() != frame)
            EraseTransparent(i);
    }
}

void ZMSceneGraphRootNode::ComputeDepthRanges(ZM2_3D::ZMRenderContext *iContext) {
    ZMRasterizerContext *raster = iContext->GetRasterizerContext();
    // The product is brought up to date before it is copied, since the depths of all entries are
    // measured with it.
    raster->UpdateMatrices(ZMMATRIX_VIEWPROJECTION);
    const YxMatrix viewProjection = raster->GetViewProjectionMatrix();
    for (int i = 0; i < m_Transparent.Size(); ++i) {
        TransparentEntry &entry = m_Transparent[i];
        ZM3dEntity *entity = entry.Node->GetEntity();
        if (ZMIsChildClassOf(entity, ZMCID_SPRITE3D)) {
            // Clearing the flag makes a sprite's box count as out of date, so it is computed anew
            // before its depth range is taken.
            entity->ModifyMoveableFlags(0, YX_MOVEABLE_UPTODATE);
            entity->UpdateBox();
        }
        YxMatrix toScreen;
        Yx3DMultiplyMatrix4(toScreen, viewProjection, entity->GetWorldMatrix());
        YxComputeBoxDepthRange(toScreen, entity->GetBoundingBox(TRUE), entry.Nearest, entry.Farthest);
    }
}

void ZMSceneGraphRootNode::SortBackToFront(ZM2_3D::ZMRenderContext *iContext) {
    YxVector viewpoint(0.0f, 0.0f, 0.0f);
    if (ZM3dEntity *eye = iContext->GetViewpoint())
        eye->GetPosition(&viewpoint);
    const int count = m_Transparent.Size();
    // Each pass runs from the end and carries the entry to be drawn first up to front - 1. Single
    // depths 0.2, 0.5, 0.9 become 0.9, 0.2, 0.5 and then 0.9, 0.5, 0.2. The number of passes is
    // bounded, so the loop ends even if the pairwise answers contradict each other.
    for (int front = 1; front < count; ++front) {
        BOOL exchanged = FALSE;
        for (int i = count - 1; i >= front; --i)
            if (MustExchange(m_Transparent[i - 1], m_Transparent[i], viewpoint)) {
                std::swap(m_Transparent[i - 1], m_Transparent[i]);
                exchanged = TRUE;
            }
        if (!exchanged)
            return;
    }
}

void ZMSceneGraphRootNode::DrawSorted(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags) {
    YxTimeProfiler watch;
    // Stale entries leave first, so that no depth is computed for them; the depth ranges must be
    // there before the sort reads them. The time is taken before the drawing and covers these
    // three steps only.
    KeepCurrentEntries(iContext);
    ComputeDepthRanges(iContext);
    SortBackToFront(iContext);
    iContext->AddSortTime(watch.Current());
    for (int i = 0; i < m_Transparent.Size(); ++i)
        m_Transparent[i].Node->GetEntity()->Render(iContext, iFlags);
}

void ZMSceneGraphRootNode::DrawInQueueOrder(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags) {
    const ZMDWORD bit = iContext->GetRenderContextMask();
    const int frame = iContext->GetSceneDrawCount();
    for (int i = 0; i < m_Transparent.Size(); ++i) {
        ZMSceneGraphNode *node = m_Transparent[i].Node;
        // This test comes before the frame number: an entry of another render context stays,
        // whatever its frame.
        if (!(node->GetRenderContextMask() & bit))
            continue;
        if (node->GetFrameNumber() == frame) {
            node->GetEntity()->Render(iContext, iFlags);
        } else {
            EraseTransparent(i);
            // The next entry has moved into this index, so the step is taken back to avoid missing
            // it.
            --i;
        }
    }
}
