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

#include <algorithm>
#include <vector>

namespace {

// Bits of m_DebugFlags, tested separately in DrawDebug: a value of 3 draws both the springs and
// the surfaces, 0 draws neither.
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
    // The stride decides the write: an array with 12 bytes a vertex has room for three floats
    // only, and a fourth would land in the next vertex's x. Where a fourth fits it is 1, as for a
    // point.
    if (ioData->Positions.Stride >= int(sizeof(YxVector4)))
        YxStridedWrite(ioData->Positions.Ptr, ioData->Positions.Stride, iVertex,
                       YxVector4(iPoint.x, iPoint.y, iPoint.z, 1.0f));
    else
        YxStridedWrite(ioData->Positions.Ptr, ioData->Positions.Stride, iVertex, iPoint);
}

// A draw takes at most as many vertices as 16-bit indices can name: more
// are drawn in several, each of whole primitives.
template <class Fill>
void DrawInBatches(ZM2_3D::ZMRenderContext *iContext, DWORD iFlags, YXPRIMITIVETYPE iType, int iPerPrimitive,
                   int iVertices, Fill iFill) {
    // The largest multiple of iPerPrimitive that is not above 65535: 65534 for lines (2), 65535
    // for triangles (3). No primitive is split between two draws, provided iVertices is itself
    // such a multiple.
    const int batch = 0xFFFF - 0xFFFF % iPerPrimitive;
    for (int first = 0; first < iVertices; first += batch) {
        const int count = std::min(batch, iVertices - first);
        // The structure and the indices are requested anew for each batch, sized to it. If either
        // is refused, the remaining batches are dropped, while those already drawn stay.
        YxPrimitiveData *data = iContext->GetDrawPrimitiveStructure(iFlags, count);
        WORD *indices = iContext->GetDrawPrimitiveIndices(count);
        if (!data || !indices)
            return;
        // The fill gets the batch's offset into the caller's list but writes vertices from 0,
        // which is why the indices below also start again at 0 in each batch.
        iFill(data, first, count);
        for (int i = 0; i < count; ++i)
            indices[i] = WORD(i);
        iContext->DrawPrimitive(iType, indices, count, data);
    }
}

// Both kinds of drawing start from here: no culling, so triangles show from either side, and
// blending off, with factors that replace what is behind. Springs pass 0 for iZWrite and leave the
// depth buffer alone; surfaces pass 1.
void SetLineStates(ZM2_3D::ZMRenderContext *iContext, DWORD iZWrite) {
    iContext->SetState(YXRENDERSTATE_CULLMODE, YXCULL_NONE);
    iContext->SetState(YXRENDERSTATE_ZWRITEENABLE, iZWrite);
    iContext->SetState(YXRENDERSTATE_ALPHABLENDENABLE, 0);
    iContext->SetState(YXRENDERSTATE_SRCBLEND, YXBLEND_ONE);
    iContext->SetState(YXRENDERSTATE_DESTBLEND, YXBLEND_ZERO);
}

// The counterpart of RecordDebugSpring: an anchor without an entity was stored in world
// coordinates and is returned unchanged, the others go through the entity's present transform.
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
    // The cast keeps a null pointer null, so the test after it also covers a null iContext.
    auto *context = static_cast<ZM2_3D::ZMRenderContext *>(iContext);
    if (!context)
        return;
    if ((m_DebugFlags & kDrawSprings) && m_DebugSprings.Size() > 0)
        DrawDebugSprings(context);
    if ((m_DebugFlags & kDrawSurfaces) && PhysicalizedObjects().Size() > 0)
        DrawDebugSurfaces(context);
}

// Notes both ends of a spring for drawing later. Each anchor is stored in the space of its body's
// entity, so the line follows the entity as it moves. Springs made while m_StoreDebugInfo is off
// leave no record, and turning it on later does not bring them in.
void PhysicsManager::RecordDebugSpring(const kit::Spring *iSpring, const kit::SpringTemplate &iTemplate) {
    if (!m_StoreDebugInfo)
        return;
    PhysicsDebugSpring record;
    YxVector *anchors[2] = {&record.m_AnchorA, &record.m_AnchorB};
    ZM3dEntity **entities[2] = {&record.m_EntityA, &record.m_EntityB};
    for (int i = 0; i < 2; ++i) {
        const YxVector point = Narrow(iTemplate.anchors[i].position);
        ZM3dEntity *entity = GetBodyEntity(iTemplate.anchors[i].body);
        // A body without an entity has no local space to use, so the point stays in world
        // coordinates and the null entity stored with it tells AnchorInWorld so.
        if (entity)
            entity->InverseTransform(anchors[i], &point);
        else
            *anchors[i] = point;
        *entities[i] = entity;
    }
    // The spring's address is the key: recording the same address again replaces the older record.
    m_DebugSprings.InsertOrAssign(iSpring, record);
}

// A spring that was never recorded is ignored, so this may be called whatever m_StoreDebugInfo was
// when the spring was made.
void PhysicsManager::RemoveDebugSpring(const kit::Spring *iSpring) {
    auto entry = m_DebugSprings.Find(iSpring);
    if (entry != m_DebugSprings.End())
        m_DebugSprings.Remove(entry);
}

void PhysicsManager::DrawDebugSprings(ZM2_3D::ZMRenderContext *iContext) {
    // Two entries a spring, at 2k and 2k + 1, the pairing the line list below relies on.
    std::vector<YxVector> ends;
    ends.reserve(2 * m_DebugSprings.Size());
    for (auto it = m_DebugSprings.Begin(); it != m_DebugSprings.End(); ++it) {
        const PhysicsDebugSpring &spring = it->value;
        ends.push_back(AnchorInWorld(spring.m_EntityA, spring.m_AnchorA));
        ends.push_back(AnchorInWorld(spring.m_EntityB, spring.m_AnchorB));
    }
    if (ends.empty())
        return;
    SetLineStates(iContext, 0);
    // The ends are already in world space; a matrix left from an earlier draw would move them a
    // second time.
    iContext->SetWorldTransformationMatrix(YxMatrix::Identity());
    const DWORD green = YxColorFromFloats(0, 1, 0, 1);
    DrawInBatches(iContext, kSpringVertices, YXPRIMITIVE_LINELIST, 2, int(ends.size()),
                  [&](YxPrimitiveData *ioData, int iFirst, int iCount) {
                      for (int v = 0; v < iCount; ++v) {
                          WritePosition(ioData, v, ends[iFirst + v]);
                          YxStridedWrite(ioData->Colors.Ptr, ioData->Colors.Stride, v, green);
                      }
                  });
}

// Tries the material chosen by id, then the one made by an earlier call, and creates one only when
// both fail. Materials are held by id and their class is checked on every call, so an id that no
// longer names a material falls through to the next choice. Returns null only when creation fails.
ZMMaterial *PhysicsManager::DebugMaterial() {
    ZMObject *chosen = m_Context->GetObject(m_DebugMaterialId);
    if (chosen && ZMIsChildClassOf(chosen, ZMCID_MATERIAL))
        return static_cast<ZMMaterial *>(chosen);
    ZMObject *own = m_Context->GetObject(m_OwnDebugMaterial);
    if (own && ZMIsChildClassOf(own, ZMCID_MATERIAL))
        return static_cast<ZMMaterial *>(own);
    auto *material = static_cast<ZMMaterial *>(m_Context->CreateObject(ZMCID_MATERIAL));
    if (!material)
        return nullptr;
    // Remembering the id lets the next call find this material instead of creating another one
    // each frame.
    m_OwnDebugMaterial = material->GetID();
    material->ModifyObjectFlags(ZM_OBJECT_NOTTOBELISTEDANDSAVED, 0);
    material->SetAmbient(YxColor(0, 0, 0, 0));
    material->SetDiffuse(YxColor(0, 0.9f, 0, 0.5f));
    material->SetEmissive(YxColor(0, 0.2f, 0, 0));
    material->SetSpecular(YxColor(0, 0, 0, 0));
    // With the diffuse alpha of 0.5, the surface and what lies behind it each contribute half.
    material->EnableAlphaBlend(TRUE);
    material->SetSourceBlend(YXBLEND_SRCALPHA);
    material->SetDestBlend(YXBLEND_INVSRCALPHA);
    return material;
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
        // Only surfaces of the polygon kind go on to DrawDebugSurface, which reads their ledges.
        if (!record || !record->m_Surface || record->m_Surface->GetKind() != kit::Surface::kPolygonKind)
            continue;
        DrawDebugSurface(iContext, entity, *record);
    }
}

// Unrolls the indexed triangles into three corners each, without sharing, so that every triangle
// can carry its own normal. Two triangles with a common edge give six corners, not four.
void PhysicsManager::DrawDebugSurface(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iEntity,
                                      const PhysicsObject &iRecord) {
    std::vector<YxVector> corners;
    for (const kit::Ledge &ledge : iRecord.m_Surface->Ledges()) {
        const std::vector<kit::Vector> &points = ledge.Points();
        for (const kit::Ledge::Triangle &triangle : ledge.Triangles())
            for (int c = 0; c < 3; ++c)
                corners.push_back(Narrow(points[triangle.corners[c]]));
    }
    if (corners.empty())
        return;
    // The surface was built at the entity's scale.
    const YxVector unit(1, 1, 1);
    // The scale is set to 1 just while the world matrix is read, then put back. With a scale of 2,
    // a point at 1 was compiled at 2, and the scaled matrix would draw it at 4.
    iEntity->SetScale(&unit, FALSE, TRUE);
    iContext->SetWorldTransformationMatrix(iEntity->GetWorldMatrix());
    iEntity->SetScale(&iRecord.m_Scale, FALSE, TRUE);

    const YxMatrix projection = iContext->GetProjectionTransformationMatrix();
    YxMatrix biased = projection;
    // With row vectors, [3][2] is the constant added to the projected z, so replacing it shifts
    // depth and leaves the position on screen as it was.
    biased[3][2] = kDepthBias;
    iContext->SetProjectionTransformationMatrix(biased);
    DrawInBatches(iContext, kSurfaceVertices, YXPRIMITIVE_TRIANGLELIST, 3, int(corners.size()),
                  [&](YxPrimitiveData *ioData, int iFirst, int iCount) {
                      // Steps over whole triangles, which holds because DrawInBatches was given 3
                      // and each batch is a multiple of it.
                      for (int v = 0; v < iCount; v += 3) {
                          const YxVector *corner = &corners[iFirst + v];
                          // The order of the corners sets the side the normal points to; all three
                          // share it, so the triangle is lit as a flat face.
                          const YxVector normal = CrossProduct(corner[1] - corner[0], corner[2] - corner[0]);
                          for (int c = 0; c < 3; ++c) {
                              WritePosition(ioData, v + c, corner[c]);
                              YxStridedWrite(ioData->Normals.Ptr, ioData->Normals.Stride, v + c, normal);
                          }
                      }
                  });
    // The projection as it was, whatever its element held.
    iContext->SetProjectionTransformationMatrix(projection);
}
