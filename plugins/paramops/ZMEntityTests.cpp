// Tests of entities (visibility, hierarchy, collisions, containment), the
// projections between the screen and the world, and picking.
#include "plugins/paramops/ZMEntityOperations.h"

#include "engine/core/ZMContext.h"
#include "foundation/geometry/YxGeometry.h"
#include "foundation/geometry/YxRect.h"
#include "foundation/math/YxMatrix.h"
#include "foundation/math/YxVector.h"
#include "plugins/paramops/ZMObjectQueries.h"
#include "plugins/paramops/ZMRenderOperands_internal.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZMBodyPart.h"
#include "render/entities/ZMCharacter.h"
#include "render/meshes/YxIntersectionDesc.h"

#include <cmath>

namespace ZMParamOp {

namespace {

void StoreBoolean(ZMParameterOut *iResult, bool iValue) {
    WriteResult(iResult, iValue ? 1 : 0);
}

::ZMRenderContext *PlayerRenderContext(ZMContext *iContext) {
    return iContext ? iContext->GetPlayerRenderContext() : nullptr;
}

ZMCamera *AttachedCamera(::ZMRenderContext *iRenderContext) {
    ZMObject *camera = iRenderContext->GetAttachedCamera();
    return ZMIsChildClassOf(camera, ZMCID_CAMERA) ? static_cast<ZMCamera *>(camera) : nullptr;
}

// The point in the camera's space under the view point (nx, ny) at the
// depth: on the view plane scaled by the depth in perspective, on the zoomed
// plane otherwise.
YxVector CameraSpacePoint(ZMCamera *iCamera, float nx, float ny, float iDepth) {
    if (iCamera->GetProjectionType() == ZM_PROJECTIONPERSPECTIVE) {
        float t = std::tan(iCamera->GetFov() * 0.5f);
        return YxVector(iDepth * t * nx, iDepth * t * ny, iDepth);
    }
    float zoom = iCamera->GetOrthographicZoom();
    return YxVector(nx / zoom, ny / zoom, iDepth);
}

// What the pick gave, as the class of the output asks: the 2D entity under
// the point, a body part's character, the 3D entity, or for any render
// object a 2D entity in front of the background before the 3D entity.
ZMObject *PickedAs(ZM_CLASSID iClass, ZMRenderObject *iPicked, ZM2dEntity *iSprite) {
    if (ZMClassIsChildOf(iClass, ZMCID_2DENTITY))
        return iSprite;
    if (ZMClassIsChildOf(iClass, ZMCID_CHARACTER))
        return ZMIsChildClassOf(iPicked, ZMCID_BODYPART)
                   ? static_cast<ZMBodyPart *>(iPicked)->GetOwnerCharacter()
                   : nullptr;
    if (!ZMClassIsChildOf(iClass, ZMCID_RENDEROBJECT))
        return nullptr;
    if (ZMClassIsChildOf(iClass, ZMCID_3DENTITY))
        return iPicked;
    return iSprite && !iSprite->IsBackground() ? static_cast<ZMObject *>(iSprite) : iPicked;
}

// The point is in screen pixels.
void StorePicked(ZMContext *iContext, ZMParameterOut *iResult, int iX, int iY) {
    ::ZMRenderContext *renderContext = PlayerRenderContext(iContext);
    if (!renderContext)
        return;
    Yx2DVector point(static_cast<float>(iX), static_cast<float>(iY));
    renderContext->ScreenToClient(point);
    YxIntersectionDesc hit;
    ZMRenderObject *picked =
        renderContext->Pick(FloatToInteger(point.x), FloatToInteger(point.y), &hit, FALSE);
    StoreID(iResult, PickedAs(OutputClass(iContext, iResult), picked, hit.Entity2d));
}

} // namespace

void EntityIsVisible(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                     ZMParameterIn *) {
    if (ZM3dEntity *entity = Entity3D(iContext, iOperand1))
        StoreBoolean(iResult, entity->IsVisible());
}

void Entity2DIsVisible(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                       ZMParameterIn *) {
    if (ZM2dEntity *entity = Entity2D(iContext, iOperand1))
        StoreBoolean(iResult, entity->IsVisible());
}

// An entity is not its own child.
void EntityIsChildOf(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                     ZMParameterIn *iOperand2) {
    ZM3dEntity *child = Entity3D(iContext, iOperand1);
    ZM3dEntity *ancestor = Entity3D(iContext, iOperand2);
    if (!child || !ancestor)
        return;
    ZM3dEntity *parent = child->GetParent();
    while (parent && parent != ancestor)
        parent = parent->GetParent();
    StoreBoolean(iResult, parent != nullptr);
}

// The world boxes overlap.
void EntityIsCollision(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                       ZMParameterIn *iOperand2) {
    ZM3dEntity *first = Entity3D(iContext, iOperand1);
    ZM3dEntity *second = Entity3D(iContext, iOperand2);
    if (!first || !second)
        return;
    YxBbox box = first->GetBoundingBox(FALSE);
    StoreBoolean(iResult, BoxesOverlap(box, second->GetBoundingBox(FALSE)));
}

// Some vertex of the current mesh, in the mesh's own coordinates, lies in the box.
void BoxIsCollisionEntity(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                          ZMParameterIn *iOperand2) {
    YxBbox box = ReadOperand<YxBbox>(iOperand1);
    ZM3dEntity *entity = Entity3D(iContext, iOperand2);
    ZMMesh *mesh = entity ? entity->GetCurrentMesh() : nullptr;
    if (!mesh)
        return;
    bool inside = false;
    for (int i = 0; !inside && i < mesh->GetVertexCount(); ++i) {
        YxVector vertex;
        mesh->GetVertexPosition(i, &vertex);
        inside = box.VectorIn(vertex);
    }
    StoreBoolean(iResult, inside);
}

// The point, brought into the entity's space, lies in its current mesh's box.
void VectorIsInEntity(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                      ZMParameterIn *iOperand2) {
    ZM3dEntity *entity = Entity3D(iContext, iOperand2);
    ZMMesh *mesh = entity ? entity->GetCurrentMesh() : nullptr;
    if (!mesh)
        return;
    YxMatrix inverse = entity->GetInverseWorldMatrix();
    YxVector point = ReadOperand<YxVector>(iOperand1);
    YxVector local;
    Yx3DMultiplyMatrixVector(&local, inverse, &point);
    StoreBoolean(iResult, mesh->GetLocalBox().VectorIn(local));
}

// The world point under the screen point at the depth, seen through the
// render context's camera. Both view coordinates are divided by the view's
// width.
void ScreenPointToWorld(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                        ZMParameterIn *iOperand2) {
    ::ZMRenderContext *renderContext = PlayerRenderContext(iContext);
    if (!renderContext) {
        WriteResult(iResult, YxVector(0.0f, 0.0f, 0.0f));
        return;
    }
    ZMCamera *camera = AttachedCamera(renderContext);
    if (!camera)
        return;
    Yx2DVector point = ReadOperand<Yx2DVector>(iOperand1);
    float depth = ReadOperand<float>(iOperand2);
    YxRect view;
    renderContext->GetViewRect(view);
    float width = view.right - view.left;
    float nx = (point.x - view.left - width * 0.5f) * 2.0f / width;
    float ny = (view.top + (view.bottom - view.top) * 0.5f - point.y) * 2.0f / width;
    YxVector local = CameraSpacePoint(camera, nx, ny, depth);
    YxVector world;
    camera->Transform(&world, &local);
    WriteResult(iResult, world);
}

// The screen point of a point given in the entity's space (the world's
// without one); (0, 0) without the render engine's context.
void WorldPointToScreen(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                        ZMParameterIn *iOperand2) {
    ZM3dEntity *reference = Entity3D(iContext, iOperand2);
    YxVector point = ReadOperand<YxVector>(iOperand1);
    auto *renderContext = dynamic_cast<ZM2_3D::ZMRenderContext *>(PlayerRenderContext(iContext));
    YxVector screen(0.0f, 0.0f, 0.0f);
    if (renderContext)
        renderContext->Transform(&screen, &point, reference);
    WriteResult(iResult, Yx2DVector(screen.x, screen.y));
}

// The result is 0 until something is found.
void PickObjectAtIntegers(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                          ZMParameterIn *iOperand2) {
    StoreID(iResult, nullptr);
    int x = ReadOperand<int>(iOperand1);
    int y = ReadOperand<int>(iOperand2);
    StorePicked(iContext, iResult, x, y);
}

// The vector's coordinates are truncated.
void PickObjectAtVector(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                        ZMParameterIn *) {
    StoreID(iResult, nullptr);
    Yx2DVector point = ReadOperand<Yx2DVector>(iOperand1);
    StorePicked(iContext, iResult, FloatToInteger(point.x), FloatToInteger(point.y));
}

} // namespace ZMParamOp
