// The six deflector shapes. A hit reflects the particle's last movement
// about the deflector's normal, may record an impact, message the deflector
// once per update and kill the particle.

#include "blocks/particles/ParticleCarriers.h"
#include "blocks/particles/ParticleEmitter.h"
#include "blocks/particles/ParticleInteractors.h"
#include "engine/core/ZMMessageManager.h"
#include "foundation/geometry/YxGeometry.h"
#include "foundation/geometry/YxIntersect.h"
#include "render/meshes/YxIntersectionDesc.h"
#include "render/meshes/ZMMesh.h"
#include "render/meshes/ZMMeshKernels.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// World-space result of a shape test, used by Respond and Report. uv stays (0, 0) unless the shape
// fills it, as Plane and Object do.
struct Hit {
    YxVector point;
    YxVector normal;
    Yx2DVector uv{0, 0};
};

// What one shape tests: a particle's segment from start to its position.
struct Segment {
    YxVector start;
    YxVector end;
};

YxVector Position(const Particle &iParticle) {
    return YxVector(iParticle.position.x, iParticle.position.y, iParticle.position.z);
}

// Row iRow of the world matrix is a local axis of the carrier in world space. Normalising takes
// out the carrier's scale.
YxVector WorldAxis(ZM3dEntity &iCarrier, int iRow) {
    const YxVector4 &row = iCarrier.GetWorldMatrix()[iRow];
    return Normalize(YxVector(row.x, row.y, row.z));
}

YxVector ToWorld(ZM3dEntity &iCarrier, const YxVector &iLocal) {
    YxVector world;
    iCarrier.Transform(&world, &iLocal);
    return world;
}

// Respond splits a movement with a dot product and needs a unit normal, so the carrier's scale is
// divided out here.
YxVector DirectionToWorld(ZM3dEntity &iCarrier, const YxVector &iLocal) {
    YxVector world;
    iCarrier.TransformVector(&world, &iLocal);
    return Normalize(world);
}

// In the carrier's own space the cylinder and sphere have radius 1 and the box is axis-aligned,
// however the carrier is placed, turned or scaled.
Segment ToLocal(ZM3dEntity &iCarrier, const Segment &iSegment) {
    Segment local;
    iCarrier.InverseTransform(&local.start, &iSegment.start);
    iCarrier.InverseTransform(&local.end, &iSegment.end);
    return local;
}

// The segment against the plane through the carrier with its Y axis as normal.
bool PlaneCrossing(ZM3dEntity &iCarrier, const Segment &iSegment, Hit &oHit) {
    oHit.normal = WorldAxis(iCarrier, 1);
    YxVector origin;
    iCarrier.GetPosition(&origin);
    const YxVector d = iSegment.end - iSegment.start;
    const float den = d.Dot(oHit.normal);
    // Zero when the segment runs parallel to the plane or has no length; the division below needs
    // both ruled out.
    if (den == 0)
        return false;
    // Fraction of the segment at which the plane is reached: from height 3 to height -1, den is -4
    // and t is 0.75. Both ends count as hits.
    const float t = -((iSegment.start - origin).Dot(oHit.normal)) / den;
    if (t < 0 || t > 1)
        return false;
    oHit.point = iSegment.start + t * d;
    return true;
}

bool Plane(ZM3dEntity &iCarrier, const Segment &iSegment, BOOL, Hit &oHit) {
    if (!PlaneCrossing(iCarrier, iSegment, oHit))
        return false;
    YxVector local;
    iCarrier.InverseTransform(&local, &oHit.point);
    if (!(-1 < local.x && local.x < 1 && -1 < local.z && local.z < 1))
        return false;
    // Maps the local square -1..1 to 0..1, with v running against Z: x 0.5 and z -0.5 give u 0.75
    // and v 0.75.
    oHit.uv = Yx2DVector((local.x + 1) * 0.5f, (1 - local.z) * 0.5f);
    return true;
}

bool InfinitePlane(ZM3dEntity &iCarrier, const Segment &iSegment, BOOL, Hit &oHit) {
    return PlaneCrossing(iCarrier, iSegment, oHit);
}

// The parameter in 0..1 where the segment reaches |a·(start + t·d)| = 1,
// a masking the axes; false unless one end is inside and the other outside.
bool UnitCrossing(const Segment &iLocal, const YxVector &iAxes, float &oT) {
    const YxVector s = iLocal.start * iAxes, d = (iLocal.end - iLocal.start) * iAxes;
    const float inner = s.SquareMagnitude() - 1, outer = (iLocal.end * iAxes).SquareMagnitude() - 1;
    // With one end inside and one outside, d cannot be zero, so the divisions by a below are
    // defined. An end exactly on the surface is no crossing.
    if ((inner < 0) == (outer < 0) || inner == 0 || outer == 0)
        return false;
    const float a = d.SquareMagnitude(), b = 2 * s.Dot(d);
    const float root = std::sqrt(std::max(b * b - 4 * a * inner, 0.0f));
    // From inside the larger root is the way out; from outside the smaller is the way in. Start
    // (2, 0, 0) and end (0, 0, 0) give a 4, b -8 and root 4, so oT is 0.5 and the hit lies at x 1.
    oT = inner < 0 ? (-b + root) / (2 * a) : (-b - root) / (2 * a);
    oT = std::clamp(oT, 0.0f, 1.0f);
    return true;
}

bool Cylinder(ZM3dEntity &iCarrier, const Segment &iSegment, BOOL, Hit &oHit) {
    const Segment local = ToLocal(iCarrier, iSegment);
    if (!(local.start.z < 1 || local.end.z < 1) || !(local.start.z > -1 || local.end.z > -1))
        return false;
    float t;
    if (!UnitCrossing(local, YxVector(1, 1, 0), t))
        return false;
    const YxVector h = local.start + t * (local.end - local.start);
    oHit.point = ToWorld(iCarrier, h);
    oHit.normal = DirectionToWorld(iCarrier, YxVector(h.x, h.y, 0));
    return true;
}

bool Sphere(ZM3dEntity &iCarrier, const Segment &iSegment, BOOL, Hit &oHit) {
    const Segment local = ToLocal(iCarrier, iSegment);
    float t;
    if (!UnitCrossing(local, YxVector(1, 1, 1), t))
        return false;
    const YxVector h = local.start + t * (local.end - local.start);
    oHit.point = ToWorld(iCarrier, h);
    oHit.normal = DirectionToWorld(iCarrier, h);
    return true;
}

enum BoxResult { kMissed, kInside, kFace };

// The segment from a to b against the box: the face it enters through
// (bounds count as inside), or inside when a lies in the box.
BoxResult BoxTest(const YxBbox &iBox, const YxVector &iA, const YxVector &iB, YxVector &oPoint,
                  YxVector &oNormal) {
    float candidate[3] = {0, 0, 0}, side[3] = {0, 0, 0};
    for (int axis = 0; axis < 3; ++axis) {
        if (iA[axis] < iBox.Min[axis])
            candidate[axis] = iBox.Min[axis], side[axis] = -1;
        else if (iA[axis] > iBox.Max[axis])
            candidate[axis] = iBox.Max[axis], side[axis] = 1;
    }
    if (side[0] == 0 && side[1] == 0 && side[2] == 0) {
        // oNormal is not written on this path, so callers may use it only after kFace.
        oPoint = iA;
        return kInside;
    }
    const YxVector d = iB - iA;
    int chosen = 0;
    float best = -1;
    for (int axis = 0; axis < 3; ++axis) {
        // Fraction at which the segment reaches the face plane of this axis; -1 marks an axis
        // where the start is within bounds or the segment does not move.
        const float t = side[axis] != 0 && d[axis] != 0 ? (candidate[axis] - iA[axis]) / d[axis] : -1;
        // The box is entered only when the last of these planes is passed, so the largest fraction
        // wins. With bounds -1..1, going from x 3 to x -1 gives (1 - 3) / -4 = 0.5.
        if (axis == 0 || t > best)
            best = t, chosen = axis;
    }
    if (best < 0 || best > 1)
        return kMissed;
    for (int axis = 0; axis < 3; ++axis) {
        // The chosen axis takes the bound itself, free of rounding. If another axis is out of
        // bounds at that moment, the segment passes beside the box.
        oPoint[axis] = axis == chosen ? candidate[axis] : iA[axis] + best * d[axis];
        if (axis != chosen && (oPoint[axis] < iBox.Min[axis] || oPoint[axis] > iBox.Max[axis]))
            return kMissed;
    }
    oNormal = YxVector(0, 0, 0);
    oNormal[chosen] = side[chosen];
    return kFace;
}

bool Box(ZM3dEntity &iCarrier, const Segment &iSegment, BOOL, Hit &oHit) {
    const Segment local = ToLocal(iCarrier, iSegment);
    const YxBbox &box = iCarrier.GetBoundingBox(TRUE);
    YxVector point, normal;
    BoxResult result = BoxTest(box, local.start, local.end, point, normal);
    // A segment that starts inside is tested backwards, which finds the face it leaves through.
    // With both ends inside the result is kInside again and there is no hit.
    if (result == kInside)
        result = BoxTest(box, local.end, local.start, point, normal);
    if (result != kFace)
        return false;
    oHit.point = ToWorld(iCarrier, point);
    oHit.normal = DirectionToWorld(iCarrier, normal);
    return true;
}

bool Object(ZM3dEntity &iCarrier, const Segment &iSegment, BOOL iSmoothed, Hit &oHit) {
    YxVector point, normal;
    // The box test spares the mesh intersection for segments that miss the box. A start inside the
    // box goes on, and point and normal are not used.
    if (BoxTest(iCarrier.GetBoundingBox(), iSegment.start, iSegment.end, point, normal) == kMissed)
        return false;
    YxIntersectionDesc desc;
    if (!iCarrier.RayIntersection(&iSegment.start, &iSegment.end, &desc))
        return false;
    ZMMesh *mesh = iCarrier.GetCurrentMesh();
    // The face's own normal needs a mesh; without one the intersection's normal serves even when
    // smoothing is off.
    const YxVector local = iSmoothed || !mesh ? desc.IntersectionNormal : mesh->GetFaceNormal(desc.FaceIndex);
    oHit.point = ToWorld(iCarrier, desc.IntersectionPoint);
    oHit.normal = DirectionToWorld(iCarrier, local);
    oHit.uv = Yx2DVector(desc.TexU, desc.TexV);
    return true;
}

using ShapeTest = bool (*)(ZM3dEntity &, const Segment &, BOOL, Hit &);

struct Shape {
    int flag;
    ParticleAttribute attribute;
    ShapeTest test;
    // The plane keeps its particles' drawn random and starts at the old position.
    bool stored;
    // The plane's box grows by this in Y before the overlap test; -1: no test.
    float overlapMargin;
};

// Shapes run in this order, and a hit moves the particle, so later shapes test it at its reflected
// position.
const Shape kShapes[] = {
    {DF_PLANE, PA_PLANEDEFLECTOR, Plane, true, 0.1f},
    {DF_INFINITEPLANE, PA_INFINITEPLANEDEFLECTOR, InfinitePlane, false, -1},
    {DF_CYLINDER, PA_CYLINDERDEFLECTOR, Cylinder, false, 0},
    {DF_SPHERE, PA_SPHEREDEFLECTOR, Sphere, false, 0},
    {DF_BOX, PA_BOXDEFLECTOR, Box, false, 0},
    {DF_OBJECT, PA_OBJECTDEFLECTOR, Object, false, 0},
};

// Lives for one ParticleRunDeflectors call. m_Messaged is shared by all shapes and carriers of
// that call, which limits each carrier to one message.
class Deflection {
public:
    Deflection(ParticleEmitter &ioEmitter, float iDelta) : m_Emitter(ioEmitter), m_Delta(iDelta) {}

    void Run(const Shape &iShape, ZM3dEntity &iCarrier, const DeflectorValues &iValues) {
        if (!Considered(iShape, iCarrier))
            return;
        for (Particle *p = m_Emitter.GetLiveParticles(); p;) {
            // Taken before the particle can be killed, since Kill changes the lists; after a kill
            // the walk goes on from what Kill returns.
            Particle *next = m_Emitter.Next(*p);
            // Density 1 means every particle, a draw of exactly 1 included.
            const float random = iShape.stored ? p->random : ParticleUnitRandom();
            Hit hit;
            if ((iValues.density >= 1 || random < iValues.density) &&
                iShape.test(iCarrier, SegmentOf(iShape, *p), iValues.smoothedNormal, hit)) {
                // The start has to be worked out before Respond runs: without a stored start it is
                // derived from the position and velocity that Respond overwrites.
                Respond(*p, SegmentOf(iShape, *p).start, hit, iValues);
                Report(iCarrier, hit);
                if (m_Emitter.GetDeflectors() & kDieOnImpact)
                    next = m_Emitter.Kill(*p);
            }
            p = next;
        }
    }

private:
    bool Considered(const Shape &iShape, ZM3dEntity &iCarrier) {
        if (iShape.overlapMargin < 0)
            return true;
        // The overlap test needs the owner's box, so without a 3D owner these shapes are skipped,
        // while a shape with a negative margin still runs.
        ZM3dEntity *owner = m_Emitter.OwnerEntity();
        if (!owner)
            return false;
        YxBbox box = iCarrier.GetBoundingBox();
        box.Max.y += iShape.overlapMargin;
        box.Min.y -= iShape.overlapMargin;
        return YxIntersect::AABBAABB(box, owner->GetBoundingBox()) != 0;
    }

    static Segment SegmentOf(const Shape &iShape, const Particle &iParticle) {
        const YxVector end = Position(iParticle);
        if (iShape.stored)
            return {iParticle.oldPosition, end};
        const YxVector v(iParticle.velocity.x, iParticle.velocity.y, iParticle.velocity.z);
        // Steps back along the velocity by the last time step: velocity 10 and lastStep 0.01 put
        // the start 0.1 behind the position.
        return {end - v * iParticle.lastStep, end};
    }

    void Respond(Particle &ioParticle, const YxVector &iStart, const Hit &iHit,
                 const DeflectorValues &iValues) {
        const YxVector d = Position(ioParticle) - iStart;
        const float n = iHit.normal.Dot(d);
        // Friction scales the part along the surface, and bounce times response scales the
        // reversed part along the normal. Movement (2, -3, 0) on normal (0, 1, 0) with friction
        // 0.5, bounce 1 and response 0.5 has n -3 and becomes (1, 1.5, 0). Negating the normal
        // gives the same result, so shapes need not care which side was hit.
        const YxVector reflected = iValues.friction * (d - n * iHit.normal) -
                                   (n * ioParticle.bounce * iValues.response) * iHit.normal;
        const YxVector position = iHit.point + reflected;
        ioParticle.position.x = position.x;
        ioParticle.position.y = position.y;
        ioParticle.position.z = position.z;
        // The reflected movement is a distance, so dividing by the update's time step turns it
        // back into a velocity: 1.5 over 0.5 gives 3.
        ioParticle.velocity.x = reflected.x / m_Delta;
        ioParticle.velocity.y = reflected.y / m_Delta;
        ioParticle.velocity.z = reflected.z / m_Delta;
    }

    void Report(ZM3dEntity &iCarrier, const Hit &iHit) {
        if (m_Emitter.GetDeflectors() & kOutputsImpacts)
            m_Emitter.AddImpact({iHit.point, iHit.normal, iHit.uv, &iCarrier});
        const int message = m_Emitter.GetDeflectorMessage();
        // -1 means no message is configured. The search keeps a carrier hit by many particles from
        // being messaged for each of them.
        if (message == -1 || std::find(m_Messaged.begin(), m_Messaged.end(), &iCarrier) != m_Messaged.end())
            return;
        m_Messaged.push_back(&iCarrier);
        if (ZMMessageManager *messages = iCarrier.GetContext()->GetMessageManager())
            messages->SendMessageSingle(message, &iCarrier, m_Emitter.OwnerEntity());
    }

    ParticleEmitter &m_Emitter;
    float m_Delta;
    std::vector<ZM3dEntity *> m_Messaged;
};

} // namespace

// A new Deflection for each call resets the list of messaged carriers. Carriers without an
// attribute value are passed over.
void ParticleRunDeflectors(ParticleManager &iManager, ParticleEmitter &ioEmitter, float iDelta) {
    Deflection deflection(ioEmitter, iDelta);
    for (const Shape &shape : kShapes) {
        if (!(ioEmitter.GetDeflectors() & shape.flag))
            continue;
        ForEachCarrier(iManager, shape.attribute, [&](ZM3dEntity &carrier, ZMParameter *value) {
            if (value)
                deflection.Run(shape, carrier, ReadDeflectorValues(value));
        });
    }
}
