// The manager's debug drawing after the scene: springs as green lines from
// the anchors the spring kinds note, compiled surfaces as triangles of a
// translucent green material.

#include "physics/PhysicsManager_internal.h"

#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "foundation/containers/YxStrided.h"
#include "foundation/math/YxColor.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZM3dEntity.h"

namespace {

constexpr ZMDWORD kDrawSprings = 1;
constexpr ZMDWORD kDrawSurfaces = 2;
// Positions and colours; positions, normals and one texture coordinate set.
constexpr DWORD kSpringVertices = 0x15;
constexpr DWORD kSurfaceVertices = 0x207;
// Pulls the surfaces slightly towards the viewer, so that they show over the
// faces they lie on.
constexpr float kDepthBias = -1.005f;

// The fourth component only where the array has room for it.
void WritePosition(YxPrimitiveData *ioData, int iVertex, const YxVector &iPoint) {
    if (ioData->Positions.Stride >= int(sizeof(YxVector4)))
        YxStridedWrite(ioData->Positions.Ptr, ioData->Positions.Stride, iVertex,
                       YxVector4(iPoint.x, iPoint.y, iPoint.z, 1.0f));
    else
        YxStridedWrite(ioData->Positions.Ptr, ioData->Positions.Stride, iVertex, iPoint);
}

void SetLineStates(ZM2_3D::ZMRenderContext *iContext, DWORD iZWrite) {
    iContext->SetState(YXRENDERSTATE_CULLMODE, YXCULL_NONE);
    iContext->SetState(YXRENDERSTATE_ZWRITEENABLE, iZWrite);
    iContext->SetState(YXRENDERSTATE_ALPHABLENDENABLE, 0);
    iContext->SetState(YXRENDERSTATE_SRCBLEND, YXBLEND_ONE);
    iContext->SetState(YXRENDERSTATE_DESTBLEND, YXBLEND_ZERO);
}

YxVector AnchorInWorld(ZM3dEntity *iEntity, const YxVector &iAnchor) {
    if (!iEntity)
        return iAnchor;
    YxVector world;
    iEntity->Transform(&world, &iAnchor);
    return world;
}

YxVector Narrow(const kit::Vector &iPoint) {
    return YxVector(float(iPoint.x), float(iPoint.y), float(iPoint.z));
}

} // namespace

ZMERROR PhysicsManager::OnPostRender(ZMRenderContext *iContext) {
    if (m_DebugFlags != 0)
        DrawDebug(iContext);
    return ZMERR_OK;
}

void PhysicsManager::DrawDebug(ZMRenderContext *iContext) {
    auto *context = static_cast<ZM2_3D::ZMRenderContext *>(iContext);
    if (!context)
        return;
    if ((m_DebugFlags & kDrawSprings) && m_DebugSprings.Size() > 0)
        DrawDebugSprings(context);
    if ((m_DebugFlags & kDrawSurfaces) && PhysicalizedObjects().Size() > 0)
        DrawDebugSurfaces(context);
}

void PhysicsManager::RecordDebugSpring(const kit::Spring *iSpring, const kit::SpringTemplate &iTemplate) {
    if (!m_StoreDebugInfo)
        return;
    PhysicsDebugSpring record;
    YxVector *anchors[2] = {&record.m_AnchorA, &record.m_AnchorB};
    ZM3dEntity **entities[2] = {&record.m_EntityA, &record.m_EntityB};
    for (int i = 0; i < 2; ++i) {
        const YxVector point = Narrow(iTemplate.anchors[i].position);
        ZM3dEntity *entity = GetBodyEntity(iTemplate.anchors[i].body);
        if (entity)
            entity->InverseTransform(anchors[i], &point);
        else
            *anchors[i] = point;
        *entities[i] = entity;
    }
    m_DebugSprings.InsertOrAssign(iSpring, record);
}

void PhysicsManager::RemoveDebugSpring(const kit::Spring *iSpring) {
    auto entry = m_DebugSprings.Find(iSpring);
    if (entry != m_DebugSprings.End())
        m_DebugSprings.Remove(entry);
}

void PhysicsManager::DrawDebugSprings(ZM2_3D::ZMRenderContext *iContext) {
    const int vertices = 2 * m_DebugSprings.Size();
    YxPrimitiveData *data = iContext->GetDrawPrimitiveStructure(kSpringVertices, vertices);
    WORD *indices = iContext->GetDrawPrimitiveIndices(vertices);
    if (!data || !indices)
        return;
    SetLineStates(iContext, 0);
    const DWORD green = YxColorFromFloats(0, 1, 0, 1);
    int v = 0;
    for (auto it = m_DebugSprings.Begin(); it != m_DebugSprings.End(); ++it) {
        const PhysicsDebugSpring &spring = it->value;
        WritePosition(data, v, AnchorInWorld(spring.m_EntityA, spring.m_AnchorA));
        WritePosition(data, v + 1, AnchorInWorld(spring.m_EntityB, spring.m_AnchorB));
        for (int end = v; end < v + 2; ++end) {
            YxStridedWrite(data->Colors.Ptr, data->Colors.Stride, end, green);
            indices[end] = WORD(end);
        }
        v += 2;
    }
    iContext->SetWorldTransformationMatrix(YxMatrix::Identity());
    iContext->DrawPrimitive(YXPRIMITIVE_LINELIST, indices, vertices, data);
}

ZMMaterial *PhysicsManager::DebugMaterial() {
    ZMObject *chosen = m_Context->GetObject(m_DebugMaterialId);
    if (chosen && ZMIsChildClassOf(chosen, ZMCID_MATERIAL))
        return static_cast<ZMMaterial *>(chosen);
    if (m_OwnDebugMaterial)
        return m_OwnDebugMaterial;
    m_OwnDebugMaterial = static_cast<ZMMaterial *>(m_Context->CreateObject(ZMCID_MATERIAL));
    if (!m_OwnDebugMaterial)
        return nullptr;
    m_OwnDebugMaterial->ModifyObjectFlags(ZM_OBJECT_NOTTOBELISTEDANDSAVED, 0);
    m_OwnDebugMaterial->SetAmbient(YxColor(0, 0, 0, 0));
    m_OwnDebugMaterial->SetDiffuse(YxColor(0, 0.9f, 0, 0.5f));
    m_OwnDebugMaterial->SetEmissive(YxColor(0, 0.2f, 0, 0));
    m_OwnDebugMaterial->SetSpecular(YxColor(0, 0, 0, 0));
    m_OwnDebugMaterial->EnableAlphaBlend(TRUE);
    m_OwnDebugMaterial->SetSourceBlend(YXBLEND_SRCALPHA);
    m_OwnDebugMaterial->SetDestBlend(YXBLEND_INVSRCALPHA);
    return m_OwnDebugMaterial;
}

void PhysicsManager::DrawDebugSurfaces(ZM2_3D::ZMRenderContext *iContext) {
    SetLineStates(iContext, 1);
    if (ZMMaterial *material = DebugMaterial())
        material->SetAsCurrent(iContext, TRUE, 0);
    // A copy: drawing may change the list.
    const XObjectPointerArray objects = PhysicalizedObjects();
    for (int i = 0; i < objects.Size(); ++i) {
        auto *entity = static_cast<ZM3dEntity *>(objects[i]);
        if (entity->IsAllOutsideFrustrum())
            continue;
        const PhysicsObject *record = GetPhysicsObject(entity);
        if (!record || !record->m_Surface || record->m_Surface->GetKind() != kit::Surface::kPolygonKind)
            continue;
        DrawDebugSurface(iContext, entity, *record);
    }
}

void PhysicsManager::DrawDebugSurface(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iEntity,
                                      const PhysicsObject &iRecord) {
    const std::vector<kit::Ledge> &ledges = iRecord.m_Surface->Ledges();
    size_t triangles = 0;
    for (const kit::Ledge &ledge : ledges)
        triangles += ledge.Triangles().size();
    const int vertices = int(3 * triangles);
    YxPrimitiveData *data = iContext->GetDrawPrimitiveStructure(kSurfaceVertices, vertices);
    WORD *indices = iContext->GetDrawPrimitiveIndices(vertices);
    if (!data || !indices || vertices == 0)
        return;
    int v = 0;
    for (const kit::Ledge &ledge : ledges) {
        const std::vector<kit::Vector> &points = ledge.Points();
        for (const kit::Ledge::Triangle &triangle : ledge.Triangles()) {
            YxVector corner[3];
            for (int c = 0; c < 3; ++c)
                corner[c] = Narrow(points[triangle.corners[c]]);
            const YxVector normal = CrossProduct(corner[1] - corner[0], corner[2] - corner[0]);
            for (int c = 0; c < 3; ++c, ++v) {
                WritePosition(data, v, corner[c]);
                YxStridedWrite(data->Normals.Ptr, data->Normals.Stride, v, normal);
                indices[v] = WORD(v);
            }
        }
    }
    // The surface was built at the entity's scale.
    const YxVector unit(1, 1, 1);
    iEntity->SetScale(&unit, FALSE, TRUE);
    iContext->SetWorldTransformationMatrix(iEntity->GetWorldMatrix());
    iEntity->SetScale(&iRecord.m_Scale, FALSE, TRUE);

    const YxMatrix projection = iContext->GetProjectionTransformationMatrix();
    YxMatrix biased = projection;
    biased[3][2] = kDepthBias;
    iContext->SetProjectionTransformationMatrix(biased);
    iContext->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, indices, vertices, data);
    // The projection as it was, whatever its element held.
    iContext->SetProjectionTransformationMatrix(projection);
}
