// Where each shape places its particles and where it sends them.

#include "blocks/particles/ParticleEmitters.h"

#include "engine/core/ZMContext.h"
#include "foundation/math/YxMatrix.h"
#include "foundation/math/YxQuaternion.h"
#include "foundation/math/YxRandom.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMCurve.h"
#include "render/meshes/ZMMesh.h"

#include <cmath>

namespace {

// Draws a random point on each shape in the owner's local space and carries it through the owner's
// transform into the particle's world position. The cylinder, sphere and mesh shapes also write
// the direction here, and their empty OrientParticle keeps it from being replaced. Only x, y and z
// are written, so the fourth floats of position and velocity keep their angle or spreading values.
// The owner entity must exist whenever a particle is placed.
void SetPosition(Particle &ioParticle, const YxVector &iWorld) {
    ioParticle.position.x = iWorld.x;
    ioParticle.position.y = iWorld.y;
    ioParticle.position.z = iWorld.z;
}

void SetDirection(Particle &ioParticle, const YxVector &iWorld) {
    ioParticle.velocity.x = iWorld.x;
    ioParticle.velocity.y = iWorld.y;
    ioParticle.velocity.z = iWorld.z;
}

void PlaceLocal(Particle &ioParticle, ZM3dEntity *iOwner, const YxVector &iLocal) {
    YxVector world;
    iOwner->Transform(&world, &iLocal);
    SetPosition(ioParticle, world);
}

// Normalizing takes the owner's scale out of the direction: under a scale of 3, (1, 0, 0) becomes
// (3, 0, 0) and then (1, 0, 0) again.
void DirectLocal(Particle &ioParticle, ZM3dEntity *iOwner, const YxVector &iLocal) {
    YxVector world;
    iOwner->TransformVector(&world, &iLocal);
    world.Normalize();
    SetDirection(ioParticle, world);
}

// Two centred draws, the first one for y.
Yx2DVector DrawPlanePoint() {
    // Named locals fix the order of the draws; as constructor arguments they could be evaluated in
    // either order.
    const float y = ParticleCentredRandom();
    const float x = ParticleCentredRandom();
    return Yx2DVector(x, y);
}

} // namespace

void PointEmitter::PlaceParticle(Particle &ioParticle) {
    YxVector position;
    OwnerEntity()->GetPosition(&position);
    SetPosition(ioParticle, position);
}

void LinearEmitter::PlaceParticle(Particle &ioParticle) {
    PlaceLocal(ioParticle, OwnerEntity(), YxVector(ParticleCentredRandom(), 0, 0));
}

void PlanarEmitter::PlaceParticle(Particle &ioParticle) {
    const Yx2DVector point = DrawPlanePoint();
    PlaceLocal(ioParticle, OwnerEntity(), YxVector(point.x, point.y, 0));
}

void CubicEmitter::PlaceParticle(Particle &ioParticle) {
    const float z = ParticleCentredRandom();
    const float y = ParticleCentredRandom();
    const float x = ParticleCentredRandom();
    PlaceLocal(ioParticle, OwnerEntity(), YxVector(x, y, z));
}

void DiscEmitter::PlaceParticle(Particle &ioParticle) {
    Yx2DVector point = DrawPlanePoint();
    // A point of the square outside the circle comes inside by halving.
    if (point.x * point.x + point.y * point.y > 1) {
        // (0.9, 0.8) has squared length 1.45 and becomes (0.45, 0.4). Even a corner, at 1.414,
        // lands at 0.707, so one halving is enough and no redraw is needed.
        point.x *= 0.5f;
        point.y *= 0.5f;
    }
    PlaceLocal(ioParticle, OwnerEntity(), YxVector(point.x, point.y, 0));
}

void CylindricalEmitter::PlaceParticle(Particle &ioParticle) {
    const Yx2DVector point = DrawPlanePoint();
    // Dividing by the length moves the point onto the unit circle: (0.3, 0.4) becomes (0.6, 0.8).
    const float length = std::sqrt(point.x * point.x + point.y * point.y);
    YxVector local(point.x / length, point.y / length, 0);
    ZM3dEntity *owner = OwnerEntity();
    // Must come before z is drawn, so that the direction is purely radial.
    DirectLocal(ioParticle, owner, local);
    local.z = ParticleCentredRandom();
    PlaceLocal(ioParticle, owner, local);
}

void SphericalEmitter::PlaceParticle(Particle &ioParticle) {
    const float z = ParticleCentredRandom();
    const float y = ParticleCentredRandom();
    const float x = ParticleCentredRandom();
    YxVector local(x, y, z);
    // One unit vector serves as both the surface point and the outward direction.
    local.Normalize();
    ZM3dEntity *owner = OwnerEntity();
    PlaceLocal(ioParticle, owner, local);
    DirectLocal(ioParticle, owner, local);
}

void ObjectEmitter::PlaceParticle(Particle &ioParticle) {
    ZM3dEntity *owner = OwnerEntity();
    const int faces = m_Source ? m_Source->GetFaceCount() : 0;
    // Without a face there is no surface: the particle starts still at the owner.
    if (faces <= 0) {
        YxVector position;
        owner->GetPosition(&position);
        SetPosition(ioParticle, position);
        SetDirection(ioParticle, YxVector(0, 0, 0));
        return;
    }
    // Faces are picked by number, not area, so small faces emit as often as large ones.
    const int face = YxRand() % faces;
    const YxVector v0 = m_Source->GetFaceVertex(face, 0);
    const YxVector v1 = m_Source->GetFaceVertex(face, 1);
    const YxVector v2 = m_Source->GetFaceVertex(face, 2);
    const YxVector normal = m_Source->GetFaceNormal(face);
    const float a = std::fabs(ParticleCentredRandom());
    const float b = std::fabs(ParticleCentredRandom());
    const float d = std::fabs(ParticleCentredRandom());
    YxVector local = v0 * a + v1 * b + v2 * d;
    // The weights now sum to 1, which keeps the point inside the triangle: 0.4, 0.4 and 0.8 count
    // as 0.25, 0.25 and 0.5.
    local /= a + b + d;
    YxVector position, tip;
    owner->Transform(&position, &local);
    const YxVector outside = local + normal;
    owner->Transform(&tip, &outside);
    SetPosition(ioParticle, position);
    const float pitch = PitchVariance() * ParticleCentredRandom();
    const float yaw = YawVariance() * ParticleCentredRandom();
    YxMatrix turn;
    Yx3DMatrixFromEulerAngles(turn, yaw, pitch, 0);
    // Subtracting two transformed points cancels the owner's position but keeps its scale, and the
    // result is not normalized.
    const YxVector worldNormal = tip - position;
    YxVector direction;
    Yx3DRotateVector(&direction, turn, &worldNormal);
    SetDirection(ioParticle, direction);
}

CurveEmitter::CurveEmitter(ZMContext *iContext, ZM_ID iOwner)
    : ParticleEmitter(iContext, iOwner, "CurveEmitter") {
    ZMObject *owner = iContext->GetObject(iOwner);
    // The class check makes the cast valid; any other owner leaves null, and PlaceParticle then
    // uses the owner's position.
    m_Curve = ZMIsChildClassOf(owner, ZMCID_CURVE) ? static_cast<ZMCurve *>(owner) : nullptr;
}

void CurveEmitter::PlaceParticle(Particle &ioParticle) {
    YxVector position;
    const float step = ParticleUnitRandom();
    if (m_Curve)
        m_Curve->GetPos(step, &position);
    else
        OwnerEntity()->GetPosition(&position);
    SetPosition(ioParticle, position);
}

void CurveEmitter::OrientParticle(Particle &ioParticle) {
    YxVector up;
    OwnerEntity()->GetOrientation(nullptr, &up);
    const float pitch = PitchVariance() * ParticleCentredRandom();
    const float yaw = YawVariance() * ParticleCentredRandom();
    YxMatrix turn;
    // Yaw is the first angle and pitch the third, whereas ObjectEmitter passes pitch second.
    Yx3DMatrixFromEulerAngles(turn, yaw, 0, pitch);
    YxVector direction;
    Yx3DRotateVector(&direction, turn, &up);
    SetDirection(ioParticle, direction);
}
