// The nine interactors after gravity. Each walks its attribute's carriers in
// the current scene and, per carrier, the live particles from the head.

#include "blocks/particles/ParticleInteractors.h"

#include "blocks/particles/ParticleCarriers.h"
#include "blocks/particles/ParticleEmitter.h"
#include "blocks/particles/ParticleManager.h"
#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/core/ZMBitmapData.h"
#include "foundation/geometry/YxGeometry.h"
#include "foundation/geometry/YxIntersect.h"
#include "foundation/math/YxMatrix.h"
#include "foundation/math/YxQuaternion.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMSprite3D.h"

#include <cmath>

namespace {

// Runs the table of interactors that push, move, resize or recolour an emitter's live particles.
// ParticleRunInteractors takes the rows of kInteractors in order, skips those whose flag the
// emitter lacks, and calls the row's function for each carrier of its attribute. Such a function
// reads its parameter and the carrier's geometry up front, then passes a lambda to
// ForEachParticle. The functions share no state but the particles themselves, so a later row works
// on what an earlier one wrote: the boxes, for instance, test positions that Vortex has already
// turned.
YxVector Position(const Particle &iParticle) {
    return YxVector(iParticle.position.x, iParticle.position.y, iParticle.position.z);
}
YxVector Velocity(const Particle &iParticle) {
    return YxVector(iParticle.velocity.x, iParticle.velocity.y, iParticle.velocity.z);
}
void SetPosition(Particle &ioParticle, const YxVector &iPosition) {
    ioParticle.position.x = iPosition.x;
    ioParticle.position.y = iPosition.y;
    ioParticle.position.z = iPosition.z;
}
void SetVelocity(Particle &ioParticle, const YxVector &iVelocity) {
    ioParticle.velocity.x = iVelocity.x;
    ioParticle.velocity.y = iVelocity.y;
    ioParticle.velocity.z = iVelocity.z;
}

YxVector Direction(ZM3dEntity &iCarrier) {
    YxVector direction;
    iCarrier.GetOrientation(&direction, nullptr);
    return direction;
}

YxVector Local(ZM3dEntity &iCarrier, const Particle &iParticle) {
    const YxVector world = Position(iParticle);
    YxVector local;
    iCarrier.InverseTransform(&local, &world);
    return local;
}

// The successor is looked up after iAction has run, so an action may change a particle's fields
// but must not free or relink it.
template <class Action> void ForEachParticle(ParticleEmitter &ioEmitter, Action iAction) {
    for (Particle *p = ioEmitter.GetLiveParticles(); p; p = ioEmitter.Next(*p))
        iAction(*p);
}

void Atmosphere(ParticleEmitter &ioEmitter, ZM3dEntity &, ZMParameter *iValue, float iDelta) {
    const float drag = ReadFloat(iValue) * iDelta;
    ForEachParticle(ioEmitter, [&](Particle &p) {
        // The loss is a share of the current velocity: a value of 0.003, an iDelta of 20 and a
        // surface of 1 give 0.06, so 94% of the velocity stays.
        const float factor = drag * p.surface;
        SetVelocity(p, Velocity(p) - Velocity(p) * factor);
    });
}

// Position plays no part here: a particle gains the same push wherever it is, scaled only by its
// surface.
void GlobalWind(ParticleEmitter &ioEmitter, ZM3dEntity &iCarrier, ZMParameter *iValue, float iDelta) {
    const float force = ReadFloat(iValue);
    const YxVector direction = Direction(iCarrier);
    ForEachParticle(ioEmitter, [&](Particle &p) {
        SetVelocity(p, Velocity(p) + (force * p.surface * iDelta) * direction);
    });
}

void LocalWind(ParticleEmitter &ioEmitter, ZM3dEntity &iCarrier, ZMParameter *iValue, float iDelta) {
    // x is the force and y the decay; without a parameter both stay 0 and the wind adds nothing.
    Yx2DVector wind(0, 0);
    if (iValue)
        iValue->GetValue(&wind);
    const YxVector direction = Direction(iCarrier);
    const float radius = iCarrier.GetRadius();
    ForEachParticle(ioEmitter, [&](Particle &p) {
        const YxVector local = Local(iCarrier, p);
        // Only particles in front of the carrier and inside a cylinder around its z axis feel the
        // wind. The divisor weakens it with depth: decay 0.5 at local z 2 halves the force, while
        // decay 0 keeps it constant. As z is positive here, a decay of 0 or more keeps the divisor
        // at 1 or above.
        if (local.z > 0 && local.x * local.x + local.y * local.y < radius * radius)
            SetVelocity(p, Velocity(p) + (iDelta * wind.x * p.surface / (local.z * wind.y + 1)) * direction);
    });
}

void Magnet(ParticleEmitter &ioEmitter, ZM3dEntity &iCarrier, ZMParameter *iValue, float iDelta) {
    const float strength = ReadFloat(iValue);
    const float radius = iCarrier.GetRadius();
    YxVector centre;
    iCarrier.GetPosition(&centre);
    ForEachParticle(ioEmitter, [&](Particle &p) {
        // The offset is taken to the magnet's centre and shifted by the particle's motion over
        // this step; both the distance test and the pull use this shifted vector.
        const YxVector d = (centre - Position(p)) + iDelta * Velocity(p);
        const float n = d.Magnitude();
        // A zero offset has no direction, and the pull below divides by n squared.
        if (n <= 0)
            return;
        // Inside the radius the particle is braked, not pulled: at n = 3 it keeps a quarter of its
        // velocity. Outside, d is not normalised, so d / (n * n) has length 1 / n and the pull at
        // distance 10 is a tenth of that at 1.
        if (n <= radius)
            SetVelocity(p, Velocity(p) * (1 / (n + 1)));
        else
            SetVelocity(p, Velocity(p) + (strength * iDelta * 0.001f / (n * n)) * d);
    });
}

// Moves positions directly and leaves velocity alone. The time step is unused, so the angles are a
// turn per call, not per unit of time.
void Vortex(ParticleEmitter &ioEmitter, ZM3dEntity &iCarrier, ZMParameter *iValue, float) {
    YxVector angles(0, 0, 0);
    if (iValue)
        iValue->GetValue(&angles);
    ForEachParticle(ioEmitter, [&](Particle &p) {
        const YxVector local = Local(iCarrier, p);
        // The turn fades with the squared local distance: the full angles at the carrier's origin,
        // a tenth of them at distance 3.
        const float g = 1 / (local.SquareMagnitude() + 1);
        YxMatrix rotation;
        Yx3DMatrixFromEulerAngles(rotation, g * angles.x, g * angles.y, g * angles.z);
        YxVector turned, world;
        Yx3DRotateVector(&turned, rotation, &local);
        iCarrier.Transform(&world, &turned);
        SetPosition(p, world);
    });
}

// The carrier's world box when it overlaps the owner's.
bool OverlappingBox(ParticleEmitter &ioEmitter, ZM3dEntity &iCarrier, YxBbox &oBox) {
    ZM3dEntity *owner = ioEmitter.OwnerEntity();
    oBox = iCarrier.GetBoundingBox();
    // An emitter without an owner entity counts as no overlap. oBox has been written by then in
    // either case, so callers use it only when the result is true.
    return owner && YxIntersect::AABBAABB(oBox, owner->GetBoundingBox()) != 0;
}

void DisruptionBox(ParticleEmitter &ioEmitter, ZM3dEntity &iCarrier, ZMParameter *iValue, float iDelta) {
    YxBbox box;
    if (!OverlappingBox(ioEmitter, iCarrier, box))
        return;
    YxVector strength(0, 0, 0);
    if (iValue)
        iValue->GetValue(&strength);
    ForEachParticle(ioEmitter, [&](Particle &p) {
        if (box.Classify(Position(p)) != 0)
            return;
        YxVector target;
        // A new random point is drawn per particle and per call, one coordinate per axis; it lies
        // inside the box as long as ParticleUnitRandom stays within 0 to 1. The push grows with
        // the distance to that point, and strength weighs the axes separately.
        for (int axis = 0; axis < 3; ++axis)
            target[axis] = box.Min[axis] + ParticleUnitRandom() * (box.Max[axis] - box.Min[axis]);
        const YxVector position = Position(p);
        SetVelocity(p, Velocity(p) + iDelta * strength * (target - position));
    });
}

void MutationBox(ParticleEmitter &ioEmitter, ZM3dEntity &iCarrier, ZMParameter *iValue, float iDelta) {
    YxBbox box;
    if (!OverlappingBox(ioEmitter, iCarrier, box))
        return;
    const MutationElements m = ReadMutationElements(iValue);
    // Speeds become the share of the remaining gap closed in this step. With speed 0.01 and iDelta
    // 20 the share is 0.2, so a size of 10 heading for 1 becomes 8.2.
    const float sizeSpeed = m.sizeSpeed * iDelta;
    const float colourSpeed = m.colourSpeed * iDelta;
    ForEachParticle(ioEmitter, [&](Particle &p) {
        if (box.Classify(Position(p)) != 0)
            return;
        // A speed of 0 leaves both the size and its own rate of change alone. Otherwise sizeDelta
        // is cleared so that it no longer works against the box, and nothing here restores it once
        // the particle has left.
        if (sizeSpeed != 0) {
            p.size += sizeSpeed * (m.size - p.size);
            p.sizeDelta = 0;
        }
        if (colourSpeed != 0) {
            p.colour.r += (m.colour.r - p.colour.r) * colourSpeed;
            p.colour.g += (m.colour.g - p.colour.g) * colourSpeed;
            p.colour.b += (m.colour.b - p.colour.b) * colourSpeed;
            p.colour.a += (m.colour.a - p.colour.a) * colourSpeed;
            p.colourDelta = YxColor(0, 0, 0, 0);
        }
    });
}

// What Tunnel works out once per carrier and Funnel then reads for each particle: rate is the
// scaled time step, axis the unit z axis in world space, shape how fast the funnel widens.
struct TunnelFrame {
    TunnelValues values;
    float rate;
    YxVector axis;
    float shape;
    YxVector centre;
};

void Funnel(ZM3dEntity &iCarrier, const TunnelFrame &iTunnel, const YxVector &iLocal, Particle &ioParticle) {
    // The funnel's half-width u is 1 at the mouth, the same as the tube's, and grows with depth:
    // shape 0.5 at local z -4 gives q = -2 and u = 5. A particle there at x = 2.5 is drawn along x
    // by -2 and along z by 2, towards the axis and the mouth.
    const float q = iTunnel.shape * iLocal.z;
    const float u = q * q + 1;
    if (std::fabs(iLocal.x) >= u || std::fabs(iLocal.y) >= u)
        return;
    // A flat funnel pulls straight along its axis.
    const YxVector towards = iTunnel.shape != 0
                                 ? YxVector(2 * iLocal.x * q / u, 2 * iLocal.y * q / u, 1 / iTunnel.shape)
                                 : YxVector(0, 0, 1);
    YxVector d;
    iCarrier.TransformVector(&d, &towards);
    // The carrier's scale may have stretched the vector, and the blend with the unit heading n
    // needs unit length.
    d.Normalize();
    const YxVector velocity = Velocity(ioParticle);
    const float speed = velocity.Magnitude();
    // A particle at rest has no heading of its own: it takes the funnel's.
    const YxVector n = speed > 0 ? velocity * (1 / speed) : d;
    // k is the share of the turn made in this step: 0 keeps the particle's heading and 1 takes the
    // funnel's. Speed is eased separately: rate 0.02, attractionSpeed 10 and weight 1 move a speed
    // of 1 towards 3 by a fifth of the gap, to 1.4.
    const float k = iTunnel.rate * iTunnel.values.attractionDirection * ioParticle.weight;
    const YxVector turned = n + (d - n) * k;
    const float newSpeed = speed + iTunnel.rate * (iTunnel.values.velocity - speed) *
                                       iTunnel.values.attractionSpeed * ioParticle.weight;
    SetVelocity(ioParticle, newSpeed * turned);
}

void Tunnel(ParticleEmitter &ioEmitter, ZM3dEntity &iCarrier, ZMParameter *iValue, float iDelta) {
    const YxMatrix &world = iCarrier.GetWorldMatrix();
    const YxVector z(world[2].x, world[2].y, world[2].z), x(world[0].x, world[0].y, world[0].z);
    TunnelFrame tunnel{ReadTunnelValues(iValue), iDelta * 0.001f, Normalize(z), 0, YxVector(0, 0, 0)};
    // Lengths of the world axes carry the carrier's scale, so the funnel follows its proportions:
    // a z axis of 4, an x axis of 2 and an attractionShape of 0.1 give 0.2. The x axis must not
    // have zero length.
    tunnel.shape = z.Magnitude() / x.Magnitude() * tunnel.values.attractionShape;
    iCarrier.GetPosition(&tunnel.centre);
    ForEachParticle(ioEmitter, [&](Particle &p) {
        const YxVector local = Local(iCarrier, p);
        if (local.z >= 1)
            return;
        // Local z from 0 up to 1 is the tube itself. Velocity is overwritten there, not added to,
        // so whatever earlier interactors gave the particle in this update is lost.
        if (local.z >= 0) {
            if (std::fabs(local.x) < 1 && std::fabs(local.y) < 1)
                SetVelocity(p, tunnel.values.velocity * tunnel.axis);
            return;
        }
        // Behind the mouth, reach is measured in world units from the carrier's position, so
        // scaling the carrier does not change it.
        if ((Position(p) - tunnel.centre).Magnitude() < tunnel.values.radius)
            Funnel(iCarrier, tunnel, local, p);
    });
}

// The sprite's view and projection: a particle maps to (x, y, z, w).
YxMatrix ProjectorMatrix(ZMSprite3D &iSprite, const YxVector &iLens) {
    const float h = iLens.x * 0.5f;
    // The eye sits n behind the sprite, where a half angle of h spans exactly half a sprite:
    // lens.x = 1 gives h = 0.5 and n of about 0.915. The sprite's plane is then the near plane,
    // and the far plane lies lens.z beyond it.
    const float n = 0.5f / std::tan(h);
    const float f = iLens.z + n;
    YxMatrix projection;
    projection.Clear();
    projection[0].x = std::cos(h) / std::sin(h);
    projection[1].y = projection[0].x * iLens.y;
    projection[2].z = f / (f - n);
    projection[3].z = -n * f / (f - n);
    // Puts the view depth into w, so dividing by w gives the perspective.
    projection[2].w = 1;
    Yx2DVector size;
    iSprite.GetSize(size);
    YxMatrix view = iSprite.GetWorldMatrix();
    // Scaling by the sprite's size makes one view unit span the whole sprite across x and y; the
    // negative signs mirror x and turn the view to face against the sprite's z axis.
    const float scales[3] = {-size.x, size.y, -1};
    for (int row = 0; row < 3; ++row) {
        view[row].x *= scales[row];
        view[row].y *= scales[row];
        view[row].z *= scales[row];
    }
    const YxVector back = Normalize(YxVector(view[2].x, view[2].y, view[2].z)) * n;
    view[3].x -= back.x;
    view[3].y -= back.y;
    view[3].z -= back.z;
    YxMatrix inverse, result;
    Yx3DInverseMatrix(inverse, view);
    Yx3DMultiplyMatrix4(result, projection, inverse);
    return result;
}

void Project(ZMBitmapData &iImage, const YxColor &iTint, const YxVector4 &iHomogeneous,
             Particle &ioParticle) {
    const YxVector4 &h = iHomogeneous;
    // Written as a negated test so that a NaN coordinate fails it too. Passing it implies w > 0,
    // which the divisions below need. A particle outside the view is made fully transparent, not
    // left as it was.
    if (!(0 < h.z && h.z < h.w && -h.w < h.x && h.x < h.w && -h.w < h.y && h.y < h.w)) {
        ioParticle.colour = YxColor(0, 0, 0, 0);
        return;
    }
    // Both image axes run against the projected ones: x = 0.5w gives s = 0.25, column 64 of a
    // 256-pixel-wide image. depth falls from 1 at the sprite to 0 at the far plane and fades alpha
    // only.
    const float s = (1 - h.x / h.w) * 0.5f, t = (1 - h.y / h.w) * 0.5f, depth = 1 - h.z / h.w;
    const YxColor texel(static_cast<DWORD>(
        iImage.GetPixel(static_cast<int>(s * iImage.GetWidth()), static_cast<int>(t * iImage.GetHeight()))));
    ioParticle.colour =
        YxColor(texel.r * iTint.r, texel.g * iTint.g, texel.b * iTint.b, texel.a * iTint.a * depth);
}

void Projector(ParticleEmitter &ioEmitter, ZM3dEntity &iCarrier, ZMParameter *iValue, float) {
    if (!ZMIsChildClassOf(&iCarrier, ZMCID_SPRITE3D))
        return;
    ZMSprite3D &sprite = static_cast<ZMSprite3D &>(iCarrier);
    ZMMaterial *material = sprite.GetMaterial();
    ZMTexture *texture = material ? material->GetTexture(0) : nullptr;
    // A texture here implies a material, which GetDiffuse below relies on. Carriers without one
    // leave the particles' colours alone.
    if (!texture)
        return;
    YxVector lens(0, 0, 0);
    if (iValue)
        iValue->GetValue(&lens);
    const YxMatrix projection = ProjectorMatrix(sprite, lens);
    const YxColor tint = material->GetDiffuse();
    // Each projector replaces the colour outright, so with several carriers the last one visited
    // decides it.
    ForEachParticle(ioEmitter, [&](Particle &p) {
        YxVector4 h;
        const YxVector position = Position(p);
        Yx3DMultiplyMatrixVector4(&h, projection, &position);
        Project(texture->GetBitmapData(), tint, h, p);
    });
}

using Interactor = void (*)(ParticleEmitter &, ZM3dEntity &, ZMParameter *, float);

// Row order is run order. Projector comes last and so overrides any colour set by MutationBox. The
// flag, attribute and function in a row must belong together, as nothing checks that they do.
const struct {
    int flag;
    ParticleAttribute attribute;
    Interactor run;
} kInteractors[] = {
    {PI_ATMOSPHERE, PA_ATMOSPHERE, Atmosphere},
    {PI_GLOBALWIND, PA_GLOBALWIND, GlobalWind},
    {PI_LOCALWIND, PA_LOCALWIND, LocalWind},
    {PI_MAGNET, PA_MAGNET, Magnet},
    {PI_VORTEX, PA_VORTEX, Vortex},
    {PI_DISRUPTIONBOX, PA_DISRUPTIONBOX, DisruptionBox},
    {PI_MUTATIONBOX, PA_MUTATIONBOX, MutationBox},
    {PI_TUNNEL, PA_TUNNEL, Tunnel},
    {PI_PROJECTOR, PA_PROJECTOR, Projector},
};

} // namespace

void ParticleRunInteractors(ParticleManager &iManager, ParticleEmitter &ioEmitter, float iDelta) {
    for (const auto &interactor : kInteractors) {
        // The flag is tested before the carriers are looked up, so an interactor the emitter does
        // not manage costs no walk.
        if (!(ioEmitter.GetInteractors() & interactor.flag))
            continue;
        ForEachCarrier(iManager, interactor.attribute, [&](ZM3dEntity &carrier, ZMParameter *value) {
            interactor.run(ioEmitter, carrier, value, iDelta);
        });
    }
}
