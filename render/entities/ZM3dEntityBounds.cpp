// The drawing side of the 3D entity that needs no drawing: which mesh it
// shows, its lazily kept boxes, radius and barycenter, the view tests,
// the depth order of transparent entities and ray picks.

#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMSceneGraphNode.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"
#include "render/meshes/ZMSkin.h"

#include <algorithm>
#include <cmath>

namespace {

// Thinner than this along an axis, a box is a plane for the depth order.
constexpr float kFlatThickness = 1.1920929e-07f;
// An inverted rectangle: left and top start at 1e8, right and bottom at -1e8, so the first real
// point merged by minimum and maximum replaces all four sides.
constexpr float kNoExtent = 1e8f;
constexpr ZMDWORD kMatrixAlreadySet = 0x100;
// The box of an entity with neither a mesh nor a box of its own.
const YxBbox kOrigin(YxVector(0.0f, 0.0f, 0.0f), YxVector(0.0f, 0.0f, 0.0f));

// Only the low byte asks for extents. kMatrixAlreadySet lies above it, so 0x100 alone gives FALSE
// and 0x101 gives TRUE.
BOOL UpdatesExtents(ZMDWORD iFlags) {
    return (iFlags & 0xFF) != 0;
}

// Rows 0 to 2 are the entity's axes in world space, scale included, and row 3 is its position; the
// fourth component is dropped.
YxVector Row(const YxMatrix &iMatrix, int iRow) {
    return YxVector(iMatrix[iRow][0], iMatrix[iRow][1], iMatrix[iRow][2]);
}

} // namespace

// Meshes.

ZMMesh *ZM3dEntity::SetCurrentMesh(ZMMesh *iMesh, BOOL iAddIfNotHere) {
    ZMMesh *previous = m_CurrentMesh;
    if (iMesh == previous)
        return previous;
    // A new mesh discards a box set by hand, which UpdateBox would otherwise prefer to the mesh's.
    // Clearing the mesh with null keeps that box.
    if (iMesh)
        SetBoundingBox(nullptr, FALSE);
    // Without this, UpdateBox could return early and keep the old mesh's box, because the new
    // mesh's own bounds may already be up to date.
    m_MoveableFlags &= ~YX_MOVEABLE_UPTODATE;
    m_CurrentMesh = iMesh;
    m_Node.InvalidateBox(TRUE);
    if (iMesh && iAddIfNotHere)
        AddMesh(iMesh);
    return previous;
}

ZMMesh *ZM3dEntity::GetMesh(int iPosition) const {
    return iPosition >= 0 && iPosition < m_Meshes.Size() ? static_cast<ZMMesh *>(m_Meshes[iPosition])
                                                         : nullptr;
}

ZMERROR ZM3dEntity::AddMesh(ZMMesh *iMesh) {
    // Null is ignored but still reported as OK, and a mesh already in the list is not added twice.
    if (iMesh)
        m_Meshes.AddIfNotHere(iMesh);
    return ZMERR_OK;
}

ZMERROR ZM3dEntity::RemoveMesh(ZMMesh *iMesh) {
    if (!iMesh || !m_Meshes.Erase(iMesh))
        return ZMERR_INVALIDPARAMETER;
    // The mesh has already left the list, so GetMesh(0) is the first one remaining: removing A
    // from {A, B} selects B, and emptying the list selects null.
    if (m_CurrentMesh == iMesh)
        SetCurrentMesh(GetMesh(0), TRUE);
    return ZMERR_OK;
}

// Drawing decisions.

BOOL ZM3dEntity::NeedsRendering() {
    if (!(m_MoveableFlags & YX_MOVEABLE_VISIBLE))
        return FALSE;
    // Callbacks are enough to draw an entity that has no mesh or whose mesh is hidden, but not one
    // that is itself hidden.
    return (m_CurrentMesh && (m_CurrentMesh->GetFlags() & YXMESH_VISIBLE)) || GetCallBacks();
}

BOOL ZM3dEntity::RendersLast() {
    // Render-first is tested before the rest, so it overrides both the render-last flag and a
    // transparent mesh.
    if (m_MoveableFlags & YX_MOVEABLE_RENDERFIRST)
        return FALSE;
    if (m_MoveableFlags & YX_MOVEABLE_RENDERLAST)
        return TRUE;
    return m_CurrentMesh && m_CurrentMesh->IsTransparent();
}

void ZM3dEntity::ResetRenderExtents() {
    m_RenderExtents = YxRect(kNoExtent, kNoExtent, -kNoExtent, -kNoExtent);
}

BOOL ZM3dEntity::IsInViewFrustrum(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags) {
    ZMRasterizerContext *rasterizer = iContext ? iContext->GetRasterizerContext() : nullptr;
    if (!rasterizer)
        return FALSE;
    // The reset comes before the early return for an empty mesh, so extents from an earlier frame
    // do not survive a failed test.
    if (UpdatesExtents(iFlags))
        ResetRenderExtents();
    // The bit asks for none of the work of ModifyMoveableFlags.
    m_MoveableFlags |= YX_MOVEABLE_EXTENTSUPTODATE;
    const YxBbox *box = &kOrigin;
    const ZMDWORD userBox = YX_MOVEABLE_USERBOX | YX_MOVEABLE_BOXVALID;
    // Both bits must be set for the user box to count; otherwise the mesh decides, and with no
    // mesh the entity is tested as a point at its origin.
    if ((m_MoveableFlags & userBox) == userBox) [[unlikely]] {
        box = &m_LocalBox;
    } else if (m_CurrentMesh) {
        if (m_CurrentMesh->GetVertexCount() == 0)
            return FALSE;
        // The entity's boxes derive from the mesh's bounds, so when those are stale the entity's
        // cache and its node's box must go too.
        if (!(m_CurrentMesh->GetFlags() & YXMESH_BOUNDINGUPTODATE)) [[unlikely]] {
            m_MoveableFlags &= ~YX_MOVEABLE_UPTODATE;
            m_Node.InvalidateBox(TRUE);
        }
        // A skinned entity needs the box merged with its bones. Without a skin the mesh's box is
        // used directly, which spares updating the world box.
        box = m_Skin ? &GetBoundingBox(TRUE) : &m_CurrentMesh->GetLocalBox();
    }
    // The box is in local space, so the rasterizer needs this entity's world matrix. With 0x100
    // the caller vouches that it is already set.
    if (!(iFlags & kMatrixAlreadySet))
        rasterizer->SetTransformMatrix(YXTRANSFORM_WORLD, m_World);
    // The result is 0 for wholly outside and 2 for wholly inside; any other value counts as
    // visible but sets neither node flag.
    int visibility =
        rasterizer->ComputeBoxVisibility(*box, FALSE, UpdatesExtents(iFlags) ? &m_RenderExtents : nullptr);
    if (visibility == 0) {
        m_Node.ModifyFlags(ZM_SCENEGRAPHNODE_ALLOUTSIDE, 0);
        return FALSE;
    }
    if (visibility == 2)
        m_Node.ModifyFlags(ZM_SCENEGRAPHNODE_ALLINSIDE, 0);
    return TRUE;
}

BOOL ZM3dEntity::IsInViewFrustrumHierarchic(ZM2_3D::ZMRenderContext *iContext) {
    ZMRasterizerContext *rasterizer = iContext ? iContext->GetRasterizerContext() : nullptr;
    if (!rasterizer)
        return FALSE;
    // Both results are cleared first, so a partly visible subtree does not keep an answer from an
    // earlier test.
    m_Node.ModifyFlags(0, ZM_SCENEGRAPHNODE_ALLINSIDE | ZM_SCENEGRAPHNODE_ALLOUTSIDE);
    int visibility = rasterizer->ComputeBoxVisibility(m_Node.GetHierarchicalBox(), TRUE, nullptr);
    if (visibility == 0) {
        m_Node.ModifyFlags(ZM_SCENEGRAPHNODE_ALLOUTSIDE, 0);
        return FALSE;
    }
    if (visibility == 2)
        m_Node.ModifyFlags(ZM_SCENEGRAPHNODE_ALLINSIDE, 0);
    return TRUE;
}

// Reads the result left on the node by the view tests and tests nothing itself.
BOOL ZM3dEntity::IsAllInsideFrustrum() {
    return (m_Node.GetFlags() & ZM_SCENEGRAPHNODE_ALLINSIDE) != 0;
}

BOOL ZM3dEntity::IsAllOutsideFrustrum() {
    return (m_Node.GetFlags() & ZM_SCENEGRAPHNODE_ALLOUTSIDE) != 0;
}

int ZM3dEntity::CompareDepth(ZM3dEntity *iOther, const YxVector *iViewpoint) {
    const YxBbox &local = GetBoundingBox(TRUE);
    const YxBbox &world = GetBoundingBox(FALSE);
    const YxBbox &other = iOther->GetBoundingBox(FALSE);
    int flatAxis = -1;
    // Thickness is measured on the local box, since a rotated plane has a thick world box. The
    // search runs from z down to x and stops at the first flat axis, so a size of (4, 0, 0) picks
    // axis 2.
    for (int axis = 2; axis >= 0 && flatAxis < 0; --axis)
        if (local.Max[axis] - local.Min[axis] < kFlatThickness)
            flatAxis = axis;
    if (flatAxis < 0)
        return world.Classify(other, *iViewpoint);
    YxPlane plane;
    plane.Create(Row(m_World, flatAxis), Row(m_World, 3));
    // The product is positive when the other box and the viewpoint lie on the same side of this
    // plane: -1 and 3 give -3, hence -1, while 1 and 3 give 1. Zero leaves the side undecided, so
    // the boxes are compared instead.
    float side = plane.Classify(other) * plane.Classify(*iViewpoint);
    if (side == 0.0f)
        return world.Classify(other, *iViewpoint);
    return side < 0.0f ? -1 : 1;
}

// Picking.

int ZM3dEntity::RayIntersection(const YxVector *iPos1, const YxVector *iPos2, YxIntersectionDesc *oDesc,
                                ZM3dEntity *iReference, ZM_RAYINTERSECTION iOptions) {
    if (!m_CurrentMesh || !iPos1 || !iPos2)
        return 0;
    YxVector from = *iPos1, to = *iPos2;
    // The mesh is tested in local space. Passing the entity itself as reference means the points
    // are already local.
    if (iReference != this) {
        InverseTransform(&from, iPos1, iReference);
        InverseTransform(&to, iPos2, iReference);
    }
    if (!(m_CurrentMesh->GetFlags() & YXMESH_FACENORMALSVALID))
        m_CurrentMesh->BuildFaceNormals();
    if (oDesc)
        oDesc->Object = iReference;
    int hits = g_ZMMeshKernels.ZMRayIntersectMesh(m_CurrentMesh, from, to - from, oDesc, iOptions, m_World);
    if (hits && oDesc) {
        oDesc->Object = this;
        // The scale is the length of the segment as the caller gave it, so the distance is in the
        // reference's units even if this entity is scaled: 0.25 on a segment 8 long becomes 2.
        oDesc->Distance *= (*iPos2 - *iPos1).Magnitude();
    }
    return hits;
}

// Bounding volumes.

void ZM3dEntity::UpdateBox(BOOL) {
    // The local user box is the source, and the world box is derived from it again on each call so
    // that it follows the matrix.
    if (m_MoveableFlags & YX_MOVEABLE_USERBOX) {
        m_MoveableFlags |= YX_MOVEABLE_BOXVALID;
        m_WorldBox.TransformFrom(m_LocalBox, m_World);
        return;
    }
    // With no mesh both boxes shrink to a point, and clearing the valid bit makes GetRadius answer
    // 0.
    if (!m_CurrentMesh) {
        YxVector position = Row(m_World, 3);
        m_WorldBox.SetCorners(position, position);
        m_LocalBox.SetCorners(YxVector(0.0f, 0.0f, 0.0f), YxVector(0.0f, 0.0f, 0.0f));
        m_MoveableFlags &= ~YX_MOVEABLE_BOXVALID;
        return;
    }
    // Both the entity's cache and the mesh's bounds must be current; either one alone forces a
    // rebuild.
    if ((m_MoveableFlags & YX_MOVEABLE_UPTODATE) && (m_CurrentMesh->GetFlags() & YXMESH_BOUNDINGUPTODATE))
        return;
    m_MoveableFlags |= YX_MOVEABLE_BOXVALID;
    m_LocalBox = m_CurrentMesh->GetLocalBox();
    if (m_Skin)
        m_LocalBox.Merge(m_Skin->BoneBox(this));
    m_WorldBox.TransformFrom(m_LocalBox, m_World);
    m_MoveableFlags |= YX_MOVEABLE_UPTODATE;
}

// The reference is to a member that later updates overwrite, so copy the box to keep its present
// value.
const YxBbox &ZM3dEntity::GetBoundingBox(BOOL iLocal) {
    UpdateBox();
    return iLocal ? m_LocalBox : m_WorldBox;
}

BOOL ZM3dEntity::SetBoundingBox(const YxBbox *iBox, BOOL iLocal) {
    if (!iBox) {
        // Dropping the up-to-date bit as well makes the next UpdateBox take the mesh's box again.
        m_MoveableFlags &= ~(YX_MOVEABLE_USERBOX | YX_MOVEABLE_UPTODATE);
        m_Node.InvalidateBox(TRUE);
        return TRUE;
    }
    if (iLocal) {
        m_LocalBox = *iBox;
        m_WorldBox.TransformFrom(*iBox, m_World);
    } else {
        // A world box is also converted to local space, because UpdateBox later rebuilds the world
        // box from the local one.
        m_WorldBox = *iBox;
        m_LocalBox.TransformFrom(*iBox, GetInverseWorldMatrix());
    }
    m_Node.InvalidateBox(TRUE);
    m_MoveableFlags |= YX_MOVEABLE_USERBOX | YX_MOVEABLE_BOXVALID;
    return TRUE;
}

const YxBbox &ZM3dEntity::GetHierarchicalBox(BOOL iLocal) {
    if (!iLocal)
        return m_Node.GetHierarchicalBox();
    // Without children the entity's own box is the whole hierarchy, so no inverse matrix is
    // needed.
    if (m_Children.Size() == 0) {
        UpdateBox();
        return m_LocalBox;
    }
    m_HierarchicalBox.TransformFrom(m_Node.GetHierarchicalBox(), GetInverseWorldMatrix());
    return m_HierarchicalBox;
}

BOOL ZM3dEntity::GetBaryCenter(YxVector *oCenter) {
    if (!oCenter)
        return FALSE;
    // The position is written even though the answer is FALSE, so the output is usable without a
    // mesh.
    if (!m_CurrentMesh) {
        *oCenter = Row(m_World, 3);
        return FALSE;
    }
    YxVector center;
    m_CurrentMesh->GetBaryCenter(&center);
    Transform(oCenter, &center);
    return TRUE;
}

float ZM3dEntity::GetRadius() {
    if (m_CurrentMesh) {
        float radius = m_CurrentMesh->GetRadius();
        float largest = 0.0f;
        // The longest axis sets the scale, so the sphere still covers an unevenly scaled mesh:
        // radius 2 with axis lengths 1, 3 and 1 gives 6.
        for (int row = 0; row < 3; ++row)
            largest = std::max(largest, Row(m_World, row).Magnitude() * radius);
        return largest;
    }
    UpdateBox();
    if (!(m_MoveableFlags & YX_MOVEABLE_BOXVALID))
        return 0.0f;
    // Half the longest side of the world box: a size of (2, 6, 4) gives 3.
    YxVector size = m_WorldBox.Max - m_WorldBox.Min;
    return 0.5f * std::max({size.x, size.y, size.z});
}
