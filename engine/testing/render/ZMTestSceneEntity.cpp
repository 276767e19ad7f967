/*
 * Draws, logs and picks an entity from nothing but its local bounding box. Render and
 * RayIntersection read the same box that SetBox stores, so the face drawn lies on the box a ray is
 * tested against. Render works in a fixed order: log, world matrix, extents, face, then the
 * hand-over of the extents. The log is held by plain pointer, so it must outlive the last Render
 * call.
 */
#include "engine/testing/render/ZMTestSceneEntity.h"

#include "foundation/geometry/YxIntersect.h"
#include "rasterizers/common/ZMRasterizerContext.h"

#include <new>

namespace {

// The world matrix is set already.
constexpr ZMDWORD kMatrixAlreadySet = 0x100;

struct FaceVertex {
    YxVector Position;
    DWORD Color;
};

} // namespace

ZMTestSceneEntity::ZMTestSceneEntity(ZMContext *iContext, const char *iName, ZMTestRenderLog *iLog)
    : ZM3dEntity(iContext, iName), m_Log(iLog) {}

ZMTestSceneEntity *ZMTestSceneEntity::Create(ZMContext *iContext, const char *iName, ZMTestRenderLog *iLog) {
    void *block = ZMAllocateObjectBlock(iContext, sizeof(ZMTestSceneEntity));
    return new (block) ZMTestSceneEntity(iContext, iName, iLog);
}

void ZMTestSceneEntity::SetBox(const YxVector &iMin, const YxVector &iMax) {
    const YxBbox box(iMin, iMax);
    SetBoundingBox(&box, TRUE);
}

BOOL ZMTestSceneEntity::NeedsRendering() {
    return (GetMoveableFlags() & YX_MOVEABLE_VISIBLE) != 0;
}

void ZMTestSceneEntity::DrawFrontFace(ZM2_3D::ZMRenderContext *iContext) {
    ZMRasterizerContext *raster = iContext->GetRasterizerContext();
    const YxBbox &box = GetBoundingBox(TRUE);
    // Clockwise on the screen of a viewer looking along +z.
    FaceVertex vertices[4] = {{YxVector(box.Min.x, box.Min.y, box.Min.z), m_Color},
                              {YxVector(box.Min.x, box.Max.y, box.Min.z), m_Color},
                              {YxVector(box.Max.x, box.Max.y, box.Min.z), m_Color},
                              {YxVector(box.Max.x, box.Min.y, box.Min.z), m_Color}};
    // Both triangles share the diagonal from corner 0 to corner 2 and keep the winding of the
    // corner list.
    WORD indices[6] = {0, 1, 2, 0, 2, 3};
    YxPrimitiveData data;
    data.VertexCount = 4;
    data.Flags = YXVD_POSITIONS | YXVD_COLORS;
    // Positions and colours are interleaved in one array, so both streams step by the whole
    // FaceVertex.
    data.Positions = YxStridedData(&vertices[0].Position, sizeof(FaceVertex));
    data.Colors = YxStridedData(&vertices[0].Color, sizeof(FaceVertex));
    raster->SetRenderState(YXRENDERSTATE_LIGHTING, 0);
    raster->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, indices, 6, &data);
}

BOOL ZMTestSceneEntity::Render(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags) {
    // Logged before the rasterizer is looked for, so a call that returns FALSE is still in the
    // log.
    if (m_Log)
        m_Log->push_back({this, iFlags});
    ZMRasterizerContext *raster = iContext ? iContext->GetRasterizerContext() : nullptr;
    if (!raster)
        return FALSE;
    if (!(iFlags & kMatrixAlreadySet))
        raster->SetTransformMatrix(YXTRANSFORM_WORLD, GetWorldMatrix());
    // The world matrix is in place by now, whoever set it, so the flag is added before passing the
    // call on.
    if ((iFlags & 0xFF) && !(GetMoveableFlags() & YX_MOVEABLE_EXTENTSUPTODATE))
        IsInViewFrustrum(iContext, iFlags | kMatrixAlreadySet);
    if (m_Color)
        DrawFrontFace(iContext);
    YxRect extents;
    GetRenderExtents(extents);
    iContext->AddObjectExtents(extents, this);
    return TRUE;
}

int ZMTestSceneEntity::RayIntersection(const YxVector *iPos1, const YxVector *iPos2,
                                       YxIntersectionDesc *oDesc, ZM3dEntity *iReference,
                                       ZM_RAYINTERSECTION) {
    if (!iPos1 || !iPos2)
        return 0;
    YxVector from, to;
    // Both ends go into the box's own space, where it is axis-aligned even when the entity is
    // turned.
    InverseTransform(&from, iPos1, iReference);
    InverseTransform(&to, iPos2, iReference);
    YxVector point, normal;
    if (YxIntersect::RayBox(YxRay(from, to), GetBoundingBox(TRUE), point, nullptr, &normal) != 1)
        return 0;
    if (oDesc) {
        oDesc->Object = this;
        oDesc->IntersectionPoint = point;
        oDesc->IntersectionNormal = normal;
        // The local hit gives a fraction of the segment, which is then scaled by the length of the
        // segment as given, so the entity's scale does not distort it. A hit a quarter of the way
        // along a segment of length 8 is at distance 2.
        oDesc->Distance =
            (point - from).Magnitude() / (to - from).Magnitude() * (*iPos2 - *iPos1).Magnitude();
        oDesc->FaceIndex = 0;
    }
    return 1;
}
