// The 3D sprite before the frustum test, while drawing and when picked.

#include "render/entities/ZMSprite3D.h"

#include "foundation/memory/YxMemoryManager.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/engine/ZMSceneGraphNode.h"
#include "render/meshes/ZMMeshKernels.h"

#include <cstdint>

namespace {

constexpr ZMDWORD kMatrixAlreadySet = 0x100;
constexpr DWORD kQuadFormat = 0x1C2;
constexpr DWORD kQuadDataFlags = 0x235;
constexpr int kQuadVertices = 4;
constexpr float kFarExtent = 1e8f;
// Batches are keyed by the node's stored priority, the priority plus this.
constexpr int kStoredPriorityOffset = 10000;

// One vertex of the immediate fan, as its primitive record describes it.
struct QuadVertex {
    // The record must stay at 32 bytes, because DrawQuad passes this size as the stride of every
    // stream: 12 bytes of position, 4 unused, 4 for each colour and 8 of uv, which starts at byte
    // 24.
    float position[3];
    float unused;
    DWORD diffuse;
    DWORD specular;
    float uv[2];
};
static_assert(sizeof(QuadVertex) == 32);

YxVector Row(const YxMatrix &iMatrix, int iRow) {
    return YxVector(iMatrix[iRow].x, iMatrix[iRow].y, iMatrix[iRow].z);
}

void SetRow(YxMatrix &ioMatrix, int iRow, const YxVector &iValue) {
    ioMatrix[iRow].x = iValue.x;
    ioMatrix[iRow].y = iValue.y;
    ioMatrix[iRow].z = iValue.z;
}

BOOL UpdatesExtents(ZMDWORD iFlags) {
    return (iFlags & 0xFF) != 0;
}

BOOL InDebugMode(ZM2_3D::ZMRenderContext *iContext) {
    ZMRenderManager *manager = iContext->GetRenderManager();
    return manager && manager->GetSettings().EnableDebugMode;
}

DWORD PackedSpecular(const ZMMaterial *iMaterial) {
    const float *s = iMaterial->GetMaterialParams().Specular;
    return YxColor(s[0], s[1], s[2], s[3]).GetRGBA();
}

} // namespace

// Rows 0 to 2 of the world matrix follow the viewpoint; the position stays.
void ZMSprite3D::Orient(ZM2_3D::ZMRenderContext *iContext) {
    ZM3dEntity *viewpoint = iContext->GetViewpoint();
    if (m_Mode == YXSPRITE3D_ORIENTABLE || !viewpoint)
        return;
    const YxMatrix &view = viewpoint->GetWorldMatrix();
    YxMatrix world = GetWorldMatrix();
    if (m_Mode == YXSPRITE3D_XROTATE) {
        // Only the y and z parts of the view's up row count, so the sprite turns about the world X
        // axis alone. An up of (0, 0.8, 0.6) gives z = (0, -0.6, 0.8) and then y = (0, 0.8, 0.6),
        // at right angles to each other and of length 1.
        const YxVector up = Row(view, 1);
        const YxVector z = Normalize(YxVector(0.0f, -up.z, up.y));
        SetRow(world, 0, YxVector(1.0f, 0.0f, 0.0f));
        SetRow(world, 2, z);
        SetRow(world, 1, Normalize(YxVector(0.0f, z.z, -z.y)));
    } else if (m_Mode == YXSPRITE3D_YROTATE) {
        const YxVector dir = Row(view, 2);
        // The view direction is flattened onto the XZ plane, which keeps the sprite upright: (0.6,
        // 0, 0.8) gives x = (0.8, 0, -0.6) and z = (0.6, 0, 0.8).
        const YxVector x = Normalize(YxVector(dir.z, 0.0f, -dir.x));
        SetRow(world, 1, YxVector(0.0f, 1.0f, 0.0f));
        SetRow(world, 0, x);
        SetRow(world, 2, Normalize(YxVector(-x.z, 0.0f, x.x)));
    } else {
        for (int row = 0; row < 3; ++row)
            SetRow(world, row, Row(view, row));
    }
    SetWorldMatrix(world, TRUE);
}

BOOL ZMSprite3D::IsInViewFrustrum(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags) {
    ZMRasterizerContext *rasterizer = iContext ? iContext->GetRasterizerContext() : nullptr;
    if (!rasterizer)
        return FALSE;
    Orient(iContext);
    // Render reads this flag to tell that the test has been made, and does not repeat it.
    ModifyMoveableFlags(YX_MOVEABLE_EXTENTSUPTODATE, 0);
    if (!(iFlags & kMatrixAlreadySet))
        rasterizer->SetTransformMatrix(YXTRANSFORM_WORLD, GetWorldMatrix());
    YxRect *extents = nullptr;
    if (UpdatesExtents(iFlags)) {
        // The rectangle starts inside out, left at 1e8 and right at -1e8, so the first point
        // merged into it by minimum and maximum replaces all four sides.
        RenderExtents() = YxRect(kFarExtent, kFarExtent, -kFarExtent, -kFarExtent);
        extents = &RenderExtents();
    }
    const int visibility = rasterizer->ComputeBoxVisibility(LocalBox(), FALSE, extents);
    if (visibility == 0) {
        GetSceneGraphNode()->ModifyFlags(ZM_SCENEGRAPHNODE_ALLOUTSIDE, 0);
        return FALSE;
    }
    if (visibility == 2)
        GetSceneGraphNode()->ModifyFlags(ZM_SCENEGRAPHNODE_ALLINSIDE, 0);
    return TRUE;
}

BOOL ZMSprite3D::Render(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags) {
    ZMRasterizerContext *rasterizer = iContext ? iContext->GetRasterizerContext() : nullptr;
    if (!rasterizer)
        return TRUE;
    // Read only in the debug mode: the time outside it is not measured.
    YxCycleProfiler profiler;
    const BOOL debug = InDebugMode(iContext);
    ZMCallbackRecord *callbacks = GetCallBacks();
    if (!(GetMoveableFlags() & YX_MOVEABLE_EXTENTSUPTODATE)) {
        if (!IsInViewFrustrum(iContext, iFlags)) {
            AddStatistics(iContext, "Skipped", debug ? profiler.Current() : 0.0f);
            return TRUE;
        }
    } else if (callbacks && !(iFlags & kMatrixAlreadySet)) {
        // The frustum test was made earlier, and other objects may have set their own matrix
        // since, so the callbacks need this one again. Without callbacks it can be left out, as
        // DrawQuad works with an identity matrix.
        rasterizer->SetTransformMatrix(YXTRANSFORM_WORLD, GetWorldMatrix());
    }
    ZMRenderBatchList &batches = iContext->GetBatchList();
    if (iContext->IsBatchingActive()) {
        // The offset keeps the key from going negative before the cast to DWORD, for priorities
        // from -10000 up: 0 becomes 10000 and -5 becomes 9995, so lower priorities still give
        // lower keys.
        const int priority = GetSceneGraphNode()->GetPriority() + kStoredPriorityOffset;
        ZMBatchPriorityGroup *group = batches.GetBatch(DWORD(priority));
        if (callbacks && callbacks->HasUnbatchedCallBacks()) {
            group->GetDirectObjects().PushBack(this);
        } else {
            group->AddSpriteQuad(iContext, ZMMaterialKey::Of(m_Material, kQuadFormat, 0), this);
        }
    } else {
        CallTimedCallBacks(iContext, FALSE);
        if (m_Material)
            DrawQuad(iContext);
        CallTimedCallBacks(iContext, TRUE);
        AddStatistics(iContext, "Not Batched", debug ? profiler.Current() : 0.0f);
    }
    RecordDrawn(iContext, iFlags);
    return TRUE;
}

// For picking: the extents when this pass rebuilt them, else the render record's list.
void ZMSprite3D::RecordDrawn(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags) {
    if (UpdatesExtents(iFlags))
        iContext->AddObjectExtents(RenderExtents(), this);
    else if (XArray<ZMRenderObject *> *drawn = iContext->GetDrawnObjects())
        drawn->PushBack(this);
}

// The caller must have checked the rasterizer context and the material, as Render does: neither is
// tested here.
void ZMSprite3D::DrawQuad(ZM2_3D::ZMRenderContext *iContext) {
    ZMRasterizerContext *rasterizer = iContext->GetRasterizerContext();
    m_Material->SetAsCurrent(iContext, FALSE, 0);
    if (m_Material->GetEffect() == YXEFFECT_NONE)
        rasterizer->SetTextureStageState(1, YXTSS_COMBINEPRESET, 0);
    rasterizer->SetRenderState(YXRENDERSTATE_LIGHTING, 0);
    rasterizer->SetRenderState(YXRENDERSTATE_WRAP0, 0);
    // The corners below already include the sprite's world matrix, which would otherwise be
    // applied twice.
    rasterizer->SetTransformMatrix(YXTRANSFORM_WORLD, YxMatrix::Identity());

    const YxMatrix &world = GetWorldMatrix();
    Yx2DVector size;
    GetSize(size);
    const YxVector x = Row(world, 0) * size.x, y = Row(world, 1) * size.y;
    YxVector corners[kQuadVertices];
    // Offset 0 centres the quad on the position, 1 puts its low edge there and -1 its high edge.
    // With a width of 4 the quad runs from -2 to 2, from 0 to 4 and from -4 to 0 along x.
    corners[0] = Row(world, 3) + x * ((m_Offset.x - 1.0f) * 0.5f) + y * ((m_Offset.y - 1.0f) * 0.5f);
    corners[1] = corners[0] + y;
    corners[2] = corners[1] + x;
    corners[3] = corners[0] + x;
    const YxRect &uv = m_UVMapping;
    const float uvs[kQuadVertices][2] = {
        {uv.left, uv.bottom}, {uv.left, uv.top}, {uv.right, uv.top}, {uv.right, uv.bottom}};

    // The strided records below point into this block, so it has to live until DrawPrimitive has
    // returned.
    YxScratch scratch(kQuadVertices * int(sizeof(QuadVertex)));
    QuadVertex *vertices = static_cast<QuadVertex *>(scratch.GetData());
    const DWORD diffuse = m_Material->GetDiffuse().GetRGBA(), specular = PackedSpecular(m_Material);
    for (int i = 0; i < kQuadVertices; ++i) {
        vertices[i] = {
            {corners[i].x, corners[i].y, corners[i].z}, 0.0f, diffuse, specular, {uvs[i][0], uvs[i][1]}};
    }
    YxPrimitiveData data;
    data.Clear();
    data.VertexCount = kQuadVertices;
    data.Flags = kQuadDataFlags;
    const int stride = int(sizeof(QuadVertex));
    data.Positions = YxStridedData(vertices[0].position, stride);
    data.Colors = YxStridedData(&vertices[0].diffuse, stride);
    data.SpecularColors = YxStridedData(&vertices[0].specular, stride);
    data.TexCoords[0] = YxStridedData(vertices[0].uv, stride);
    rasterizer->DrawPrimitive(YXPRIMITIVE_TRIANGLEFAN, nullptr, kQuadVertices, &data);
}

int ZMSprite3D::RayIntersection(const YxVector *iPos1, const YxVector *iPos2, YxIntersectionDesc *oDesc,
                                ZM3dEntity *iReference, ZM_RAYINTERSECTION iOptions) {
    YxVector p1 = *iPos1, p2 = *iPos2;
    if (iReference != this) {
        InverseTransform(&p1, iPos1, iReference);
        InverseTransform(&p2, iPos2, iReference);
    }
    const YxVector d = p2 - p1;
    if (d.z == 0.0f)
        return 0;
    // A segment with both ends on one side misses; an end on the plane gives a product of 0 and
    // goes on. With z from -2 to 3 the product is -6 and t is 2 / 5 = 0.4.
    if ((iOptions & ZMRAYINTERSECTION_SEGMENT) && p1.z * p2.z > 0.0f)
        return 0;
    const float t = -p1.z / d.z;
    YxVector hit = p1 + d * t;
    hit.z = 0.0f;
    const YxBbox &box = LocalBox();
    if (hit.x < box.Min.x || hit.x > box.Max.x || hit.y < box.Min.y || hit.y > box.Max.y)
        return 0;
    if (!oDesc)
        return 1;
    oDesc->Object = this;
    // t is a share of the way between the two points and is the same in either space, so the
    // length in the reference's units gives the distance there: 0.4 of a length of 5 is 2.
    oDesc->Distance = t * (*iPos2 - *iPos1).Magnitude();
    oDesc->FaceIndex = 0;
    oDesc->IntersectionPoint = hit;
    const YxRect &uv = m_UVMapping;
    oDesc->TexU = uv.left + (uv.right - uv.left) * (hit.x - box.Min.x) / (box.Max.x - box.Min.x);
    // V runs against local y, matching the corners in DrawQuad. With a box from -1 to 1, top 0 and
    // bottom 1, a hit at y = 0.5 gives 1 - 1.5 / 2 = 0.25.
    oDesc->TexV = uv.bottom - (uv.bottom - uv.top) * (hit.y - box.Min.y) / (box.Max.y - box.Min.y);
    // A failed alpha test turns the hit into a miss after most of the description has been filled,
    // so a caller may use it only when 1 is returned. A call without a description has left
    // earlier and gets the answer of the box alone.
    if (!(iOptions & ZMRAYINTERSECTION_IGNOREALPHA) && m_Material &&
        !ZMMaterialPickTest(m_Material, oDesc->TexU, oDesc->TexV))
        return 0;
    oDesc->IntersectionNormal = YxVector(0.0f, 0.0f, -1.0f);
    return 1;
}
