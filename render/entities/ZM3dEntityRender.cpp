// The 3D entity's drawing step: the view test, the callbacks, the skin and
// the current mesh, drawn at once or merged into the render context's
// batches, then the extents for picking and the statistics line.

#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMRenderBatches.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/engine/ZMSceneGraphNode.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"
#include "render/meshes/ZMPatchMesh.h"
#include "render/meshes/ZMSkin.h"

namespace {

// Added to a node's priority to find its batch group. The sum is unsigned, so a priority of -3
// wraps round and comes out as 9997, just below the 10000 of priority 0. Below -10000 the order
// would break, as the result wraps to a huge value.
constexpr DWORD kStoredPriorityOffset = 10000;

BOOL MeshVisible(ZMMesh *iMesh) {
    return iMesh && (iMesh->GetFlags() & YXMESH_VISIBLE);
}

// Toggles the inverted face winding of a mirrored entity.
void InvertWinding(ZMRasterizerContext *iRasterizer) {
    // The opposite of the value read is written, so a second call undoes the first. RenderNow
    // relies on this and calls it on both sides of the drawing.
    DWORD inverted = 0;
    iRasterizer->GetRenderState(YXRENDERSTATE_INVERSEWINDING, &inverted);
    iRasterizer->SetRenderState(YXRENDERSTATE_INVERSEWINDING, !inverted);
}

// What the statistics line shows: 0 ms unless the debug mode timed the entity.
float Elapsed(YxCycleProfiler *iProfiler) {
    return iProfiler ? iProfiler->Current() : 0.0f;
}

} // namespace

BOOL ZM3dEntity::Render(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags) {
    // An entity without a current mesh still goes on if it has a callback record, since a callback
    // can do the drawing. FALSE is returned from this test only: an entity outside the view gives
    // TRUE.
    if ((!m_CurrentMesh && !GetCallBacks()) || !iContext || !iContext->GetRasterizerContext())
        return FALSE;
    ZMRenderManager *manager = iContext->GetRenderManager();
    const BOOL batched = iContext->IsBatchingActive();
    if (!manager || !manager->GetSettings().EnableDebugMode) [[likely]]
        return batched ? RenderBatched(iContext, iFlags, nullptr) : RenderNow(iContext, iFlags, nullptr);
    // A profiler is made only when there is a manager in debug mode, so a non-null iProfiler
    // further down also means that the context has a manager.
    YxCycleProfiler profiler;
    return batched ? RenderBatched(iContext, iFlags, &profiler) : RenderNow(iContext, iFlags, &profiler);
}

// Entities whose drawing a batch cannot take draw one by one after the traversal.
BOOL ZM3dEntity::DrawsBySelf(ZMRenderManager *iManager) {
    ZMCallbackRecord *callbacks = GetCallBacks();
    if (callbacks && (callbacks->GetRenderCallBack() || callbacks->HasUnbatchedCallBacks()))
        return TRUE;
    ZMCallbackRecord *meshCallbacks = m_CurrentMesh ? m_CurrentMesh->GetCallBacks() : nullptr;
    if (meshCallbacks && !meshCallbacks->IsEmpty())
        return TRUE;
    return iManager && iManager->GetSettings().DisplayObjectInformation;
}

BOOL ZM3dEntity::RenderBatched(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags,
                               YxCycleProfiler *iProfiler) {
    // Extents marked as up to date skip the view test, and the entity counts as in view.
    if (!(m_MoveableFlags & YX_MOVEABLE_EXTENTSUPTODATE) && !IsInViewFrustrum(iContext, iFlags)) {
        AddStatistics(iContext, "Skipped", Elapsed(iProfiler));
        return TRUE;
    }
    ZMBatchPriorityGroup *batch =
        iContext->GetBatchList().GetBatch(DWORD(m_Node.GetPriority()) + kStoredPriorityOffset);
    // Both ways use the group of the entity's priority. For a direct object, neither callbacks nor
    // skin run here.
    if (DrawsBySelf(iContext->GetRenderManager())) {
        batch->GetDirectObjects().PushBack(this);
    } else {
        const BOOL visible = MeshVisible(m_CurrentMesh);
        // A plain mesh is skinned before the callbacks run; an IsPM mesh has to wait until
        // UpdatePM below has run.
        if (m_Skin && visible && !m_CurrentMesh->IsPM())
            m_Skin->UpdateMesh(this, iContext);
        CallTimedCallBacks(iContext, FALSE);
        if (visible) {
            m_CurrentMesh->UpdatePM();
            if (m_Skin && m_CurrentMesh->IsPM())
                m_Skin->UpdateMesh(this, iContext);
            ZMBuildPatchRenderMesh(m_CurrentMesh);
            m_CurrentMesh->Draw(iContext, this, batch);
        }
        CallTimedCallBacks(iContext, TRUE);
    }
    KeepExtents(iContext, iFlags);
    return TRUE;
}

BOOL ZM3dEntity::RenderNow(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags, YxCycleProfiler *iProfiler) {
    ZMRasterizerContext *raster = iContext->GetRasterizerContext();
    if (!(m_MoveableFlags & YX_MOVEABLE_EXTENTSUPTODATE)) {
        if (!IsInViewFrustrum(iContext, iFlags)) {
            AddStatistics(iContext, "Skipped", Elapsed(iProfiler));
            return TRUE;
        }
    } else if (!(iFlags & ZMRENDER_MATRIXSET)) {
        // The view test was skipped on this way, so the world matrix is set here unless the
        // caller's flag tells that it is set already.
        raster->SetTransformMatrix(YXTRANSFORM_WORLD, m_World);
    }
    const BOOL mirrored = (m_MoveableFlags & YX_MOVEABLE_INDIRECTMATRIX) != 0;
    if (mirrored) [[unlikely]]
        InvertWinding(raster);
    // For an IsPM mesh the skin update is put off until just before the drawing, after the first
    // round of callbacks.
    const BOOL deferredSkin = m_Skin && m_CurrentMesh && m_CurrentMesh->IsPM();
    if (m_Skin && m_CurrentMesh && !deferredSkin) [[unlikely]]
        m_Skin->UpdateMesh(this, iContext);
    if (ZMCallbackRecord *callbacks = GetCallBacks()) [[unlikely]] {
        CallTimedCallBacks(iContext, FALSE);
        // A render callback replaces the drawing of the mesh, and runs even when the mesh is
        // hidden or null.
        if (callbacks->GetRenderCallBack()) {
            if (deferredSkin)
                m_Skin->UpdateMesh(this, iContext);
            callbacks->CallRenderCallBack(iContext, this);
        } else if (MeshVisible(m_CurrentMesh)) {
            DrawCurrentMesh(iContext, deferredSkin);
            raster->SetRenderState(YXRENDERSTATE_VERTEXBLEND, 0);
            raster->SetRenderState(YXRENDERSTATE_INDEXEDVERTEXBLENDENABLE, 0);
        }
        CallTimedCallBacks(iContext, TRUE);
    } else if (MeshVisible(m_CurrentMesh)) {
        DrawCurrentMesh(iContext, deferredSkin);
        if (m_Skin) [[unlikely]] {
            // SetupDriverBlending may have left vertex blending on; without this reset the next
            // unskinned object would be drawn with it.
            raster->SetRenderState(YXRENDERSTATE_VERTEXBLEND, 0);
            raster->SetRenderState(YXRENDERSTATE_INDEXEDVERTEXBLENDENABLE, 0);
        }
    }
    if (mirrored) [[unlikely]]
        InvertWinding(raster);
    KeepExtents(iContext, iFlags);
    if (iProfiler) [[unlikely]] {
        iContext->GetRenderManager()->DrawObjectInformation(iContext, this);
        AddStatistics(iContext, "", iProfiler->Current());
    }
    return TRUE;
}

void ZM3dEntity::DrawCurrentMesh(ZM2_3D::ZMRenderContext *iContext, BOOL iDeferredSkin) {
    iContext->SetCurrentEntity(this);
    if (m_Skin) [[unlikely]] {
        // Driver blending is set up before a deferred UpdateMesh, and both come before the mesh
        // renders.
        m_Skin->SetupDriverBlending(iContext->GetRasterizerContext(), this);
        if (iDeferredSkin)
            m_Skin->UpdateMesh(this, iContext);
    }
    m_CurrentMesh->Render(iContext, this);
    iContext->SetCurrentEntity(nullptr);
}

void ZM3dEntity::KeepExtents(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags) {
    // The two records exclude each other: with the flag set, the entity does not go into the drawn
    // list here.
    if (iFlags & ZMRENDER_UPDATEEXTENTS)
        iContext->AddObjectExtents(m_RenderExtents, this);
    else if (XArray<ZMRenderObject *> *drawn = iContext->GetDrawnObjects())
        drawn->PushBack(this);
}

void ZM3dEntity::AddStatistics(ZM2_3D::ZMRenderContext *iContext, const char *iStatus, float iMilliseconds) {
    if (!iContext->IsCollectingStatistics())
        return;
    XString line(GetName());
    if (RendersLast())
        line += " (as transparent Object)";
    line += " : ";
    // The status stands directly before the time, so the empty status of a drawn entity leaves
    // just name and milliseconds.
    line += iStatus;
    line += iMilliseconds;
    line += " ms ";
    iContext->AddStatisticsLine(line.CStr());
}
