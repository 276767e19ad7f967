// Floats, vectors, matrices, rectangles, colours and boxes read out of 3D
// and 2D entities, cameras, lights and curves.
#include "plugins/paramops/ZMEntityOperations.h"

#include "foundation/geometry/YxGeometry.h"
#include "foundation/geometry/YxRect.h"
#include "foundation/math/YxMatrix.h"
#include "foundation/math/YxQuaternion.h"
#include "foundation/math/YxVector.h"
#include "plugins/paramops/ZMRenderOperands_internal.h"
#include "render/entities/ZMSprite3D.h"

#include <cmath>
#include <utility>

namespace ZMParamOp {

namespace {

// Two positions this close along the curve give its tangent.
constexpr float kTangentStep = 0.001f;

// The template type and the class ID must name the same class, as the result is used as that type
// without another cast. The three helpers below follow the same rule, and their callers have to
// expect null.
ZMCamera *Camera(ZMContext *iContext, ZMParameterIn *iOperand) {
    return ReadObjectOf<ZMCamera>(iContext, iOperand, ZMCID_CAMERA);
}

ZMLight *Light(ZMContext *iContext, ZMParameterIn *iOperand) {
    return ReadObjectOf<ZMLight>(iContext, iOperand, ZMCID_LIGHT);
}

ZMCurve *Curve(ZMContext *iContext, ZMParameterIn *iOperand) {
    return ReadObjectOf<ZMCurve>(iContext, iOperand, ZMCID_CURVE);
}

ZMCurvePoint *CurvePoint(ZMContext *iContext, ZMParameterIn *iOperand) {
    return ReadObjectOf<ZMCurvePoint>(iContext, iOperand, ZMCID_CURVEPOINT);
}

// A null reference asks for world coordinates. The result is a copy, so it stays usable whatever
// happens to the entity afterwards.
YxVector Position(ZM3dEntity *iEntity, ZM3dEntity *iReference = nullptr) {
    YxVector position;
    iEntity->GetPosition(&position, iReference);
    return position;
}

template <int Index>
void StorePositionComponent(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand) {
    // The lambda dereferences its entity unchecked: it counts on StoreReading to call it for a
    // resolved entity alone, and to leave the output as it was otherwise.
    StoreReading(iResult, Entity3D(iContext, iOperand),
                 [](ZM3dEntity *iEntity) { return Position(iEntity)[Index]; });
}

// The world axes of the entity: direction, up, right.
struct Axes {
    YxVector dir, up, right;
    static Axes Of(ZM3dEntity *iEntity) {
        Axes axes;
        // The argument order has to match the meaning of the members, since the three pointers
        // share one type and a swap would still compile. All three axes are fetched even though
        // each caller takes just one.
        iEntity->GetOrientation(&axes.dir, &axes.up, &axes.right);
        return axes;
    }
};

// Both entities are needed; the second is not read without the first.
template <class Measure>
void StoreBetweenEntities(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                          ZMParameterIn *iOperand2, Measure iMeasure) {
    ZM3dEntity *first = Entity3D(iContext, iOperand1);
    // Null here stands for either entity missing, so one test below covers both failures.
    ZM3dEntity *second = first ? Entity3D(iContext, iOperand2) : nullptr;
    // The measure receives the first entity's position, then the second's. Both are in world
    // space, so entities under different parents can be compared.
    if (second)
        WriteResult(iResult, iMeasure(Position(first), Position(second)));
}

// The entity (operand 2) first, then the vector, moved by the entity's method.
void StoreMoved(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                ZMParameterIn *iOperand2,
                void (ZM3dEntity::*iMove)(YxVector *, const YxVector *, ZM3dEntity *)) {
    // The roles are reversed against most operations here: operand 1 is the vector and operand 2
    // the entity. Without an entity the vector operand is not read at all, so whatever feeds it
    // does not run.
    ZM3dEntity *entity = Entity3D(iContext, iOperand2);
    if (!entity)
        return;
    YxVector source = ReadOperand<YxVector>(iOperand1);
    // Kept apart from the source, so the entity's method never writes into the vector it is still
    // reading. The null passed as its last argument means that no reference entity is given.
    YxVector moved;
    (entity->*iMove)(&moved, &source, nullptr);
    WriteResult(iResult, moved);
}

// The step goes to the curve as it is, without clamping, so callers that need a limit have to
// apply it themselves.
YxVector CurvePosition(ZMCurve *iCurve, float iStep) {
    YxVector position;
    iCurve->GetPos(iStep, &position);
    return position;
}

// The tangents a curve point stores, (in, out).
std::pair<YxVector, YxVector> Tangents(ZMCurvePoint *iPoint) {
    // The pair follows the storage order, in before out. The exchange between the two tangent
    // operations is made by their choice of first or second, so reordering the pair here would
    // undo it.
    YxVector in, out;
    iPoint->GetTangents(&in, &out);
    return {in, out};
}

Yx2DVector Position2D(ZM2dEntity *iEntity) {
    // Preset to zero because the outcome of the getter is not examined: if it writes nothing, the
    // caller receives (0, 0) and not indeterminate values. Size2D does the same.
    Yx2DVector position(0.0f, 0.0f);
    iEntity->GetPosition(position);
    return position;
}

Yx2DVector Size2D(ZM2dEntity *iEntity) {
    Yx2DVector size(0.0f, 0.0f);
    iEntity->GetSize(size);
    return size;
}

} // namespace

void EntityGetX(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    StorePositionComponent<0>(iContext, iResult, iOperand1);
}

void EntityGetY(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    StorePositionComponent<1>(iContext, iResult, iOperand1);
}

void EntityGetZ(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    StorePositionComponent<2>(iContext, iResult, iOperand1);
}

void EntityGetDistance(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                       ZMParameterIn *iOperand2) {
    // Length of the difference, so the order of the entities does not matter: from (1, 2, 3) to
    // (4, 6, 3) the difference is (3, 4, 0) and the distance 5.
    StoreBetweenEntities(iContext, iResult, iOperand1, iOperand2,
                         [](const YxVector &a, const YxVector &b) { return Magnitude(b - a); });
}

void EntityGetRadius(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                     ZMParameterIn *) {
    StoreReading(iResult, Entity3D(iContext, iOperand1),
                 [](ZM3dEntity *iEntity) { return iEntity->GetRadius(); });
}

void Entity2DGetDistance(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                         ZMParameterIn *iOperand2) {
    ZM2dEntity *first = Entity2D(iContext, iOperand1);
    // Same rule as for 3D entities: the second operand is not read when the first resolves to
    // nothing, and one null test then covers both.
    ZM2dEntity *second = first ? Entity2D(iContext, iOperand2) : nullptr;
    if (second)
        WriteResult(iResult, (Position2D(second) - Position2D(first)).Magnitude());
}

void LightGetRange(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    StoreReading(iResult, Light(iContext, iOperand1), [](ZMLight *iLight) { return iLight->GetRange(); });
}

void CameraGetNearClip(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                       ZMParameterIn *) {
    // The near clip is the camera's front plane, and the far clip below its back plane.
    StoreReading(iResult, Camera(iContext, iOperand1),
                 [](ZMCamera *iCamera) { return iCamera->GetFrontPlane(); });
}

void CameraGetFarClip(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                      ZMParameterIn *) {
    StoreReading(iResult, Camera(iContext, iOperand1),
                 [](ZMCamera *iCamera) { return iCamera->GetBackPlane(); });
}

void CameraGetFieldOfView(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                          ZMParameterIn *) {
    StoreReading(iResult, Camera(iContext, iOperand1), [](ZMCamera *iCamera) { return iCamera->GetFov(); });
}

void CameraGetOrthographicZoom(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                               ZMParameterIn *) {
    StoreReading(iResult, Camera(iContext, iOperand1),
                 [](ZMCamera *iCamera) { return iCamera->GetOrthographicZoom(); });
}

void CurveGetLength(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    StoreReading(iResult, Curve(iContext, iOperand1), [](ZMCurve *iCurve) { return iCurve->GetLength(); });
}

// The curve only has to exist: the length is the point's own.
void CurvePointGetLength(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                         ZMParameterIn *iOperand2) {
    // The curve is read and then dropped. Nothing checks that the point lies on this curve, so a
    // point of another curve delivers its length as well.
    if (Curve(iContext, iOperand1))
        StoreReading(iResult, CurvePoint(iContext, iOperand2),
                     [](ZMCurvePoint *iPoint) { return iPoint->GetLength(); });
}

void CurveGetCount(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    StoreReading(iResult, Curve(iContext, iOperand1),
                 [](ZMCurve *iCurve) { return iCurve->GetControlPointCount(); });
}

// A 3D sprite's scale is its size, flat in z; other entities give their local scale.
void EntityGetScale(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    ZM3dEntity *entity = Entity3D(iContext, iOperand1);
    if (!entity)
        return;
    // Both branches fill this one vector, so the single write at the end serves sprites and other
    // entities alike.
    YxVector scale(0.0f, 0.0f, 0.0f);
    // Tested before the cast, since GetSize is called through the sprite type. Classes derived
    // from the 3D sprite take this branch too.
    if (ZMIsChildClassOf(entity, ZMCID_SPRITE3D)) {
        Yx2DVector size(0.0f, 0.0f);
        static_cast<ZMSprite3D *>(entity)->GetSize(size);
        // A sprite of size 2 by 3 gives (2, 3, 0). The z of 0 is a real part of the result, so
        // using it as a scaling factor would flatten what it is applied to.
        scale = YxVector(size.x, size.y, 0.0f);
    } else {
        entity->GetScale(&scale, TRUE);
    }
    WriteResult(iResult, scale);
}

void EntityGetPosition(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                       ZMParameterIn *) {
    StoreReading(iResult, Entity3D(iContext, iOperand1),
                 [](ZM3dEntity *iEntity) { return Position(iEntity); });
}

// A reference that resolves to nothing is the world.
void EntityGetRelativePosition(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                               ZMParameterIn *iOperand2) {
    ZM3dEntity *entity = Entity3D(iContext, iOperand1);
    // Read whether or not the entity resolved, unlike in StoreBetweenEntities, because a missing
    // reference is a valid case here and not a failure.
    ZM3dEntity *reference = Entity3D(iContext, iOperand2);
    if (entity)
        WriteResult(iResult, Position(entity, reference));
}

void EntityGetDistanceVector(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                             ZMParameterIn *iOperand2) {
    // Points from the first entity to the second: from (1, 2, 3) to (4, 6, 3) it is (3, 4, 0), and
    // swapping the operands flips the sign.
    StoreBetweenEntities(iContext, iResult, iOperand1, iOperand2,
                         [](const YxVector &a, const YxVector &b) { return b - a; });
}

void EntityGetGeometricCenter(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                              ZMParameterIn *) {
    StoreReading(iResult, Entity3D(iContext, iOperand1), [](ZM3dEntity *iEntity) {
        // Zero stands as the result if GetBaryCenter leaves the vector alone, as its outcome is
        // not looked at.
        YxVector center(0.0f, 0.0f, 0.0f);
        iEntity->GetBaryCenter(&center);
        return center;
    });
}

void EntityGetDir(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    StoreReading(iResult, Entity3D(iContext, iOperand1),
                 [](ZM3dEntity *iEntity) { return Axes::Of(iEntity).dir; });
}

void EntityGetUp(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    StoreReading(iResult, Entity3D(iContext, iOperand1),
                 [](ZM3dEntity *iEntity) { return Axes::Of(iEntity).up; });
}

void EntityGetRight(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    StoreReading(iResult, Entity3D(iContext, iOperand1),
                 [](ZM3dEntity *iEntity) { return Axes::Of(iEntity).right; });
}

void EntityTransform(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                     ZMParameterIn *iOperand2) {
    // This operation and the three after it differ only in the member function they pass, which
    // must keep the signature that StoreMoved declares.
    StoreMoved(iContext, iResult, iOperand1, iOperand2, &ZM3dEntity::Transform);
}

void EntityTransformVector(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                           ZMParameterIn *iOperand2) {
    StoreMoved(iContext, iResult, iOperand1, iOperand2, &ZM3dEntity::TransformVector);
}

void EntityInverseTransform(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                            ZMParameterIn *iOperand2) {
    StoreMoved(iContext, iResult, iOperand1, iOperand2, &ZM3dEntity::InverseTransform);
}

void EntityInverseTransformVector(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                                  ZMParameterIn *iOperand2) {
    StoreMoved(iContext, iResult, iOperand1, iOperand2, &ZM3dEntity::InverseTransformVector);
}

// The curve (operand 2) first, then the step.
void CurveGetPosition(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                      ZMParameterIn *iOperand2) {
    ZMCurve *curve = Curve(iContext, iOperand2);
    // The step is read inside the call, so it is evaluated only once a curve is known to exist.
    if (curve)
        WriteResult(iResult, CurvePosition(curve, ReadOperand<float>(iOperand1)));
}

// At the end of the curve the two positions step back from it.
void CurveGetTangent(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                     ZMParameterIn *iOperand2) {
    ZMCurve *curve = Curve(iContext, iOperand2);
    if (!curve)
        return;
    float step = ReadOperand<float>(iOperand1);
    // Compared for exact equality, so just the end itself is moved: 1 becomes 0.999 and the
    // positions are taken at 0.999 and 1. A step of 0.5 stays and uses 0.5 and 0.501.
    if (step == 1.0f)
        step = 1.0f - kTangentStep;
    YxVector start = CurvePosition(curve, step);
    // A plain difference, neither normalised nor divided by the step. Its direction follows the
    // curve, while its length is the small distance covered in 0.001 of it: about 0.01 on a
    // straight curve of length 10 passed at even speed. Callers needing a unit vector have to
    // normalise it.
    WriteResult(iResult, CurvePosition(curve, step + kTangentStep) - start);
}

// The in-tangent operation delivers the stored out tangent, and the
// out-tangent operation the in one: compositions rely on the exchange.
void CurvePointGetInTangent(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                            ZMParameterIn *) {
    StoreReading(iResult, CurvePoint(iContext, iOperand1),
                 [](ZMCurvePoint *iPoint) { return Tangents(iPoint).second; });
}

void CurvePointGetOutTangent(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                             ZMParameterIn *) {
    StoreReading(iResult, CurvePoint(iContext, iOperand1),
                 [](ZMCurvePoint *iPoint) { return Tangents(iPoint).first; });
}

void EntityGetWorldMatrix(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                          ZMParameterIn *) {
    StoreReading(iResult, Entity3D(iContext, iOperand1),
                 [](ZM3dEntity *iEntity) { return iEntity->GetWorldMatrix(); });
}

void EntityGetLocalMatrix(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                          ZMParameterIn *) {
    StoreReading(iResult, Entity3D(iContext, iOperand1),
                 [](ZM3dEntity *iEntity) { return iEntity->GetLocalMatrix(); });
}

// The angles of the world matrix, seen from the reference when it resolves.
void EntityGetEulerAngles(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                          ZMParameterIn *iOperand2) {
    // The entity is settled before the reference is read, so without an entity the second operand
    // is not evaluated.
    ZM3dEntity *entity = Entity3D(iContext, iOperand1);
    if (!entity)
        return;
    // Already the final matrix when no reference resolves; the branch below replaces it otherwise.
    YxMatrix matrix = entity->GetWorldMatrix();
    // The inverse of the reference's world matrix is the left factor, which expresses the entity
    // in the reference's space. An entity used as its own reference gives the identity, apart from
    // rounding, and so no rotation. The entity's matrix is fetched again for the right factor, so
    // the destination is not one of the inputs being multiplied.
    if (ZM3dEntity *reference = Entity3D(iContext, iOperand2))
        Yx3DMultiplyMatrix(matrix, reference->GetInverseWorldMatrix(), entity->GetWorldMatrix());
    YxVector angles;
    // The angles come back through three separate pointers, here the components of one vector, so
    // the output gets a single vector value.
    Yx3DMatrixToEulerAngles(matrix, &angles.x, &angles.y, &angles.z);
    WriteResult(iResult, angles);
}

void EntityGetRenderExtents(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                            ZMParameterIn *) {
    StoreReading(iResult, Entity3D(iContext, iOperand1), [](ZM3dEntity *iEntity) {
        YxRect extents;
        iEntity->GetRenderExtents(extents);
        return extents;
    });
}

// Pixel rectangles are rounded down; homogeneous ones are kept.
void Entity2DGetRect(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                     ZMParameterIn *) {
    StoreReading(iResult, Entity2D(iContext, iOperand1), [](ZM2dEntity *iEntity) {
        YxRect rect;
        iEntity->GetRect(rect);
        // std::floor goes towards negative infinity, so an edge at -0.5 becomes -1 and not 0.
        // Edges are rounded one by one, which can change the width: 0.6 to 10.4 is 9.8 wide, and 0
        // to 10 is 10. Homogeneous rectangles are fractions of a whole, and flooring would
        // collapse most of them to 0.
        if (!iEntity->IsHomogeneousCoordinates())
            rect = YxRect(std::floor(rect.left), std::floor(rect.top), std::floor(rect.right),
                          std::floor(rect.bottom));
        return rect;
    });
}

void Entity2DGetPosition(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                         ZMParameterIn *) {
    // Position2D already has the shape StoreReading calls, one entity in and one value out, so no
    // lambda is needed.
    StoreReading(iResult, Entity2D(iContext, iOperand1), Position2D);
}

void Entity2DGetSize(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                     ZMParameterIn *) {
    StoreReading(iResult, Entity2D(iContext, iOperand1), Size2D);
}

void Entity2DGetWidth(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                      ZMParameterIn *) {
    // Width and height are delivered as integers, while Entity2DGetSize keeps the floats. The
    // conversion is left to FloatToInteger, so both operations turn fractions into integers by the
    // same rule.
    StoreReading(iResult, Entity2D(iContext, iOperand1),
                 [](ZM2dEntity *iEntity) { return FloatToInteger(Size2D(iEntity).x); });
}

void Entity2DGetHeight(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                       ZMParameterIn *) {
    StoreReading(iResult, Entity2D(iContext, iOperand1),
                 [](ZM2dEntity *iEntity) { return FloatToInteger(Size2D(iEntity).y); });
}

void CameraGetAspectRatio(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                          ZMParameterIn *) {
    StoreReading(iResult, Camera(iContext, iOperand1), [](ZMCamera *iCamera) {
        // The ratio is delivered as its two terms and not as a quotient: 4 by 3 gives (4, 3), not
        // 1.33. A caller that divides has to handle a second term of 0, which is also the preset
        // value.
        int width = 0, height = 0;
        iCamera->GetAspectRatio(width, height);
        return Yx2DVector(float(width), float(height));
    });
}

void LightGetColor(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    StoreReading(iResult, Light(iContext, iOperand1), [](ZMLight *iLight) { return iLight->GetColor(); });
}

void EntityGetBoundingBox(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                          ZMParameterIn *) {
    // The flag is fixed here and in the hierarchical box below; no operand lets a composition
    // choose it.
    StoreReading(iResult, Entity3D(iContext, iOperand1),
                 [](ZM3dEntity *iEntity) { return iEntity->GetBoundingBox(FALSE); });
}

void EntityGetHierarchicalBox(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                              ZMParameterIn *) {
    StoreReading(iResult, Entity3D(iContext, iOperand1),
                 [](ZM3dEntity *iEntity) { return iEntity->GetHierarchicalBox(FALSE); });
}

} // namespace ZMParamOp
