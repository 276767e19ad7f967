// The portals manager's occluder pass: before a frame, what lies wholly
// behind an occluder's hull, seen from the camera, is hidden for the frame.

#include "blocks/3dtransfo/PortalsManager.h"

#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMBeObject.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMRenderContext.h"
#include "foundation/geometry/YxFrustum.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMCamera.h"
#include "render/meshes/ZMMesh.h"

namespace {

// Hides objects that lie wholly behind an occluder, as seen from the rendered camera. For each
// usable occluder, OccluderPass takes the hull of its mesh from the cache, has it make the planes
// around the hidden space and walks the object trees with VisitForOccluder. Whole subtrees are
// tested by their boxes, single objects by sphere and then box. What is hidden goes into
// m_HiddenObjects, which RestoreHiddenObjects empties before the next frame's pass. The planes are
// refilled for each occluder, so the tests hold only for the one being visited.
ZMMesh *OccluderMesh(ZM3dEntity *iEntity, int iAttribute) {
    ZMObject *parameter = iEntity->GetAttributeParameter(iAttribute);
    if (ZMIsChildClassOf(parameter, ZMCID_PARAMETER)) {
        ZMObject *value = static_cast<ZMParameter *>(parameter)->GetValueObject();
        if (ZMIsChildClassOf(value, ZMCID_MESH))
            return static_cast<ZMMesh *>(value);
    }
    return iEntity->GetCurrentMesh();
}

// Rows 0 to 2 of the world matrix are the camera's axes and row 3 is its position. The aspect is
// height over width, so 4 by 3 gives 0.75, and a zero width falls back to 1.
YxFrustum CameraFrustum(ZMCamera *iCamera) {
    const YxMatrix &world = iCamera->GetWorldMatrix();
    auto row = [&world](int i) { return YxVector(world[i][0], world[i][1], world[i][2]); };
    int width = 1, height = 1;
    iCamera->GetAspectRatio(width, height);
    const float aspect = width ? float(height) / float(width) : 1.0f;
    return YxFrustum(row(3), row(0), row(1), row(2), iCamera->GetFrontPlane(), iCamera->GetBackPlane(),
                     iCamera->GetFov(), aspect);
}

} // namespace

OccluderHull *PortalsManager::GetOccluderHull(ZM3dEntity *iEntity) {
    ZMMesh *mesh = OccluderMesh(iEntity, m_OccluderAttribute);
    // Without faces a mesh has no face normals to build from.
    if (!mesh || mesh->GetFaceCount() == 0)
        return nullptr;
    // Keyed by mesh, so entities sharing one share its hull. A new key goes in with null and gets
    // its hull at once; a hull without edges is kept too, so the mesh is not tried again.
    HullCache::Insertion entry = m_Hulls.Insert(mesh, nullptr);
    if (entry.added)
        entry.it->value = new OccluderHull(mesh);
    return entry.it->value;
}

ZMERROR PortalsManager::PostLoad() {
    ZMAttributeManager *attributes = m_Context->GetAttributeManager();
    if (!attributes)
        return ZMERR_OK;
    const XObjectPointerArray &occluders = attributes->GetGlobalAttributeListPtr(m_OccluderAttribute);
    for (int i = 0; i < occluders.Size(); ++i)
        if (ZMIsChildClassOf(occluders[i], ZMCID_3DENTITY))
            GetOccluderHull(static_cast<ZM3dEntity *>(occluders[i]));
    return ZMERR_OK;
}

void PortalsManager::OccluderPass(ZMRenderContext *iRenderContext) {
    ZMAttributeManager *attributes = m_Context->GetAttributeManager();
    if (!attributes || !iRenderContext)
        return;
    const XObjectPointerArray &occluders = attributes->GetAttributeListPtr(m_OccluderAttribute);
    ZMObject *attached = iRenderContext->GetAttachedCamera();
    if (occluders.Size() == 0 || !ZMIsChildClassOf(attached, ZMCID_CAMERA))
        return;
    const YxFrustum frustum = CameraFrustum(static_cast<ZMCamera *>(attached));
    // Copied: hiding an object may rebuild the render context's list.
    XArray<ZM_ID> roots = iRenderContext->ListRoot3dObjects();
    for (int i = 0; i < occluders.Size(); ++i) {
        if (!ZMIsChildClassOf(occluders[i], ZMCID_3DENTITY))
            continue;
        auto *occluder = static_cast<ZM3dEntity *>(occluders[i]);
        // An occluder hidden earlier in this same pass is no longer visible and hides nothing
        // itself.
        if (occluder->IsAllOutsideFrustrum() || !occluder->IsVisible())
            continue;
        m_OcclusionPlanes.Resize(0);
        OccluderHull *hull = GetOccluderHull(occluder);
        if (!hull)
            continue;
        hull->ComputeOcclusionPlanes(occluder, frustum, m_SilhouettePoints, m_OcclusionPlanes);
        // With no planes, IsBehindEveryPlane and IsOccluded both return TRUE, so going on would
        // hide objects that nothing covers.
        if (m_OcclusionPlanes.Size() == 0)
            continue;
        for (int r = 0; r < roots.Size(); ++r) {
            ZMObject *root = m_Context->GetObject(roots[r]);
            if (ZMIsChildClassOf(root, ZMCID_3DENTITY))
                VisitForOccluder(static_cast<ZM3dEntity *>(root), occluder);
        }
    }
}

BOOL PortalsManager::IsBehindEveryPlane(const YxBbox &iBox) const {
    // The planes point away from the hidden space, so a negative result means the box is wholly
    // behind; 0, a box cut by the plane, already fails.
    for (int i = 0; i < m_OcclusionPlanes.Size(); ++i)
        if (m_OcclusionPlanes[i].Classify(iBox) >= 0)
            return FALSE;
    return TRUE;
}

void PortalsManager::HideForFrame(ZM3dEntity *iObject, ZM_OBJECT_SHOWOPTION iHow) {
    iObject->Show(iHow);
    if (!m_HiddenObjects.IsHere(iObject))
        m_HiddenObjects.PushBack(iObject);
}

void PortalsManager::VisitForOccluder(ZM3dEntity *iObject, ZM3dEntity *iOccluder) {
    if (iObject == iOccluder)
        return;
    if (iObject->GetChildrenCount() > 0) {
        if (iObject->IsVisible() && IsBehindEveryPlane(iObject->GetHierarchicalBox(FALSE))) {
            HideForFrame(iObject, ZMHIERARCHICALHIDE);
            return;
        }
        for (int i = 0; i < iObject->GetChildrenCount(); ++i)
            if (ZM3dEntity *child = iObject->GetChild(i))
                VisitForOccluder(child, iOccluder);
    }
    // The object is hidden alone, with ZMHIDE, since its children were judged above. The class ID
    // must match exactly, so objects of derived classes are not hidden singly.
    if (!iObject->IsAllOutsideFrustrum() && iObject->GetClassID() == ZMCID_3DOBJECT && iObject->IsVisible() &&
        IsOccluded(iObject))
        HideForFrame(iObject, ZMHIDE);
}

BOOL PortalsManager::IsOccluded(ZM3dEntity *iObject) const {
    YxVector center;
    iObject->GetBaryCenter(&center);
    const float radius = iObject->GetRadius();
    BOOL cut = FALSE;
    for (int i = 0; i < m_OcclusionPlanes.Size(); ++i) {
        const YxPlane &plane = m_OcclusionPlanes[i];
        // Signed distance of the centre. With radius 2, -5 is wholly behind this plane, 0.5 puts
        // the centre in front and the object stays shown, and -1 means the plane cuts the sphere
        // and the box must decide.
        const float d = DotProduct(plane.m_Normal, center) + plane.m_D;
        if (!(d > -radius))
            continue;
        if (d > 0)
            return FALSE;
        cut = TRUE;
    }
    if (!cut)
        return TRUE;
    const YxBbox &box = iObject->GetBoundingBox(TRUE);
    const YxMatrix &world = iObject->GetWorldMatrix();
    for (int i = 0; i < m_OcclusionPlanes.Size(); ++i)
        if (m_OcclusionPlanes[i].Classify(box, world) >= 0)
            return FALSE;
    return TRUE;
}
