// The cloth's relaxation: the particle deflectors push the points out, then
// the distance constraints pull neighbours towards their lengths, with a
// plain pass and a 4-wide one that visit the constraints in the same order.

#include "blocks/particles/Cloth.h"

#include "blocks/particles/ParticleCarriers.h"
#include "blocks/particles/ParticleManager.h"
#include "foundation/geometry/YxGeometry.h"
#include "foundation/geometry/YxIntersect.h"
#include "foundation/math/YxSseMatrix.h"
#include "render/meshes/YxIntersectionDesc.h"
#include "render/meshes/ZMMeshKernels.h"

#include <cmath>
#include <xmmintrin.h>

namespace {

// The values index the constraint lengths, so they must keep the order in which BuildGrid fills
// m_RestLengths.
enum Constraint { kHorizontal, kVertical, kDiagonal };

// Handles one constraint at a time in scalar code, for machines where SSE is not in use.
class PlainSolver {
public:
    PlainSolver(float iK, const float *iLengths) : m_K(iK), m_Lengths(iLengths) {}
    void operator()(ClothParticle &ioA, ClothParticle &ioB, Constraint iKind) const {
        const YxVector d = ioB.position - ioA.position;
        const float length = m_Lengths[iKind];
        // Summed in the order of the vector pass.
        const float squared = (d.x * d.x + d.y * d.y) + d.z * d.z;
        // With L the squared target length and s the squared distance, L / (L + s) is 0.5 when
        // they agree, so u is 0. For L = 1, a distance of 2 and K = 0.75, u is 0.75 * (1/5 - 0.5)
        // = -0.225: each end moves 0.45 inwards and the gap shrinks from 2 to 1.1. No square root
        // is needed.
        const float u = m_K * (length / (length + squared) - 0.5f);
        // A hung end stays put, and the free end still makes just its own share of the correction.
        if (!ioA.hangObject)
            ioA.position -= u * d;
        if (!ioB.hangObject)
            ioB.position += u * d;
    }
    void Cell(ClothParticle &ioA, ClothParticle &ioRight, ClothParticle &ioBelow,
              ClothParticle &ioDiagonal) const {
        (*this)(ioA, ioRight, kHorizontal);
        (*this)(ioA, ioBelow, kVertical);
        (*this)(ioA, ioDiagonal, kDiagonal);
    }

private:
    float m_K;
    const float *m_Lengths;
};

// Positions as 4 floats whose fourth lane (the previous x) is masked out of
// every difference, so that it is written back unchanged.
class VectorSolver {
public:
    // _mm_set_epi32 takes the highest lane first, so the leading 0 clears the fourth lane and the
    // three -1 values keep x, y and z.
    VectorSolver(float iK, const float *iLengths)
        : m_K(_mm_set1_ps(iK)), m_Half(_mm_set1_ps(0.5f)),
          m_Mask(_mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1))) {
        for (int i = 0; i < 3; ++i)
            m_Lengths[i] = _mm_set1_ps(iLengths[i]);
    }
    // The step is computed before either store, because both ends must move by the same amount
    // taken from their old positions.
    void operator()(ClothParticle &ioA, ClothParticle &ioB, Constraint iKind) const {
        const __m128 step = Step(ioA, ioB, iKind);
        if (!ioA.hangObject)
            Store(ioA, _mm_sub_ps(Load(ioA), step));
        if (!ioB.hangObject)
            Store(ioB, _mm_add_ps(Load(ioB), step));
    }
    void Cell(ClothParticle &ioA, ClothParticle &ioRight, ClothParticle &ioBelow,
              ClothParticle &ioDiagonal) const {
        // One test of the four points replaces two tests per constraint for cells without a hung
        // point. Both branches visit the constraints in the same order, which matters since each
        // one starts from the positions the last one left.
        if (ioA.hangObject || ioRight.hangObject || ioBelow.hangObject || ioDiagonal.hangObject) {
            (*this)(ioA, ioRight, kHorizontal);
            (*this)(ioA, ioBelow, kVertical);
            (*this)(ioA, ioDiagonal, kDiagonal);
            return;
        }
        Free(ioA, ioRight, kHorizontal);
        Free(ioA, ioBelow, kVertical);
        Free(ioA, ioDiagonal, kDiagonal);
    }

private:
    // Reads 16 bytes from position.x, which takes in previousPosition.x as well. _mm_load_ps
    // faults on an address that is not 16-byte aligned, so the alignment of ClothParticle must
    // stay.
    static __m128 Load(const ClothParticle &iParticle) { return _mm_load_ps(&iParticle.position.x); }
    static void Store(ClothParticle &ioParticle, __m128 iValue) {
        _mm_store_ps(&ioParticle.position.x, iValue);
    }
    __m128 Step(const ClothParticle &iA, const ClothParticle &iB, Constraint iKind) const {
        const __m128 d = _mm_and_ps(_mm_sub_ps(Load(iB), Load(iA)), m_Mask);
        __m128 dot = _mm_mul_ps(d, d);
        // Adds across the lanes in two shuffles, leaving the sum in all four. Squares (1, 4, 9, 0)
        // become (5, 5, 9, 9) and then (14, 14, 14, 14).
        dot = _mm_add_ps(dot, _mm_shuffle_ps(dot, dot, _MM_SHUFFLE(2, 3, 0, 1)));
        dot = _mm_add_ps(dot, _mm_shuffle_ps(dot, dot, _MM_SHUFFLE(1, 0, 3, 2)));
        const __m128 length = m_Lengths[iKind];
        const __m128 u = _mm_mul_ps(m_K, _mm_sub_ps(_mm_div_ps(length, _mm_add_ps(length, dot)), m_Half));
        return _mm_mul_ps(u, d);
    }
    void Free(ClothParticle &ioA, ClothParticle &ioB, Constraint iKind) const {
        const __m128 step = Step(ioA, ioB, iKind);
        Store(ioA, _mm_sub_ps(Load(ioA), step));
        Store(ioB, _mm_add_ps(Load(ioB), step));
    }

    __m128 m_K, m_Half, m_Mask;
    __m128 m_Lengths[3];
};

// Rejects a carrier by bounding boxes before its loop over the points. Without a cloth entity the
// answer is false, so spheres, boxes and objects then have no effect, while infinite planes still
// do.
bool Overlaps(ZM3dEntity &iCarrier, ZM3dEntity *iCloth) {
    return iCloth && YxIntersect::AABBAABB(iCarrier.GetBoundingBox(), iCloth->GetBoundingBox()) != 0;
}

} // namespace

// Visits each constraint once: a cell covers its right, lower and diagonal links, so the last
// column still needs its verticals and the last row its horizontals. A 3 by 3 grid has 4 cells
// with 12 links, plus 2 and 2, so 16 in all.
template <class Solver> void Cloth::ConstraintPass(Solver &ioSolver) {
    const int w = m_Columns;
    for (int r = 0; r < m_Rows - 1; ++r) {
        ClothParticle *row = &m_Particles[r * w];
        for (int c = 0; c < w - 1; ++c)
            ioSolver.Cell(row[c], row[c + 1], row[c + w], row[c + w + 1]);
        // row[2 * w - 1] is the last point of the row below.
        ioSolver(row[w - 1], row[2 * w - 1], kVertical);
    }
    ClothParticle *last = &m_Particles[(m_Rows - 1) * w];
    for (int c = 0; c < w - 1; ++c)
        ioSolver(last[c], last[c + 1], kHorizontal);
}

void Cloth::Relax(float iDt) {
    // The stiffness grows with the sub-step: 15 ms gives 0.75 and the longest one, 30 ms, gives
    // 1.5.
    const float k = iDt * 50;
    // Deflection comes first in each round, so the constraints have the last word and may draw a
    // point slightly back into a deflector. Moves made here leave previousPosition alone and so
    // count as velocity in the next Integrate. A count of 0 or less skips both.
    for (int i = 0; i < m_Iterations; ++i) {
        if (m_ParticleManager)
            Deflect();
        if (YxMathUsesSSE()) {
            VectorSolver solver(k, m_ConstraintLengths);
            ConstraintPass(solver);
        } else {
            PlainSolver solver(k, m_ConstraintLengths);
            ConstraintPass(solver);
        }
    }
}

// Each kind starts from the positions the one before it left. The helpers dereference the manager,
// so the caller tests it first.
void Cloth::Deflect() {
    DeflectInfinitePlanes();
    DeflectSpheres();
    DeflectBoxes();
    DeflectObjects();
}

void Cloth::DeflectInfinitePlanes() {
    ForEachCarrier(*m_ParticleManager, PA_INFINITEPLANEDEFLECTOR, [&](ZM3dEntity &carrier, ZMParameter *) {
        if (!carrier.IsActiveInCurrentScene())
            return;
        // The plane passes through the carrier's origin with the carrier's Y axis as its normal.
        const YxVector4 &row = carrier.GetWorldMatrix()[1];
        YxVector normal = Normalize(YxVector(row.x, row.y, row.z)), origin;
        carrier.GetPosition(&origin, m_Entity);
        if (m_Entity)
            m_Entity->InverseTransformVector(&normal, &normal);
        // The change of frame can alter the normal's length when the cloth is scaled, and the
        // signed distance below needs a unit normal.
        normal.Normalize();
        const float d = -normal.Dot(origin);
        for (int i = 0; i < GetParticleCount(); ++i) {
            ClothParticle &particle = m_Particles[i];
            // Negative means behind the plane. With normal (0, 1, 0) and origin height 2, a point
            // at 1.5 gives -0.5 and is lifted to 2.
            const float side = normal.Dot(particle.position) + d;
            if (!particle.hangObject && side < 0)
                particle.position -= side * normal;
        }
    });
}

void Cloth::DeflectSpheres() {
    ForEachCarrier(*m_ParticleManager, PA_SPHEREDEFLECTOR, [&](ZM3dEntity &carrier, ZMParameter *) {
        if (!carrier.IsActiveInCurrentScene() || !Overlaps(carrier, m_Entity))
            return;
        YxVector centre;
        carrier.GetPosition(&centre, m_Entity);
        const float radius = carrier.GetRadius();
        for (int i = 0; i < GetParticleCount(); ++i) {
            ClothParticle &particle = m_Particles[i];
            const YxVector out = particle.position - centre;
            const float distance = out.Magnitude();
            // A point exactly at the centre has no direction to leave by and would divide by zero,
            // so it is left where it is. Elsewhere, a point 2 from the centre of a sphere of
            // radius 5 has its offset scaled by 2.5.
            if (!particle.hangObject && distance < radius && distance > 0)
                particle.position = centre + out * (radius / distance);
        }
    });
}

void Cloth::DeflectBoxes() {
    ForEachCarrier(*m_ParticleManager, PA_BOXDEFLECTOR, [&](ZM3dEntity &carrier, ZMParameter *) {
        if (!carrier.IsActiveInCurrentScene() || !Overlaps(carrier, m_Entity))
            return;
        // Works in the carrier's own frame, where the box is aligned with the axes even if the
        // carrier is rotated.
        const YxBbox &box = carrier.GetBoundingBox(TRUE);
        const YxVector centre = (box.Min + box.Max) * 0.5f;
        for (int i = 0; i < GetParticleCount(); ++i) {
            YxVector local;
            carrier.InverseTransform(&local, &m_Particles[i].position, m_Entity);
            if (box.Classify(local) != 0)
                continue;
            // Taken once before the loop, so that changing local does not affect the comparisons
            // for the remaining axes.
            const YxVector away = local - centre;
            for (int axis = 0; axis < 3; ++axis) {
                const float distance = std::fabs(away[axis]);
                // The point leaves through the face on the axis where it is farthest from the
                // centre: an offset of (0.2, 0.7, -0.1) sets y to Max.y. The comparison is strict,
                // so with two equal largest offsets no axis is chosen.
                if (distance > std::fabs(away[(axis + 1) % 3]) && distance > std::fabs(away[(axis + 2) % 3]))
                    local[axis] = away[axis] > 0 ? box.Max[axis] : box.Min[axis];
            }
            carrier.Transform(&m_Particles[i].position, &local, m_Entity);
        }
    });
}

void Cloth::DeflectObjects() {
    ForEachCarrier(*m_ParticleManager, PA_OBJECTDEFLECTOR, [&](ZM3dEntity &carrier, ZMParameter *) {
        if (!carrier.IsActiveInCurrentScene() || !Overlaps(carrier, m_Entity))
            return;
        for (int i = 0; i < GetParticleCount(); ++i) {
            ClothParticle &particle = m_Particles[i];
            YxIntersectionDesc desc;
            // Tests the path from the previous position to the current one rather than the end
            // point alone, which also catches a point that went right through a thin object. The
            // hit is in the carrier's frame and is converted back to the cloth's.
            if (carrier.RayIntersection(&particle.previousPosition, &particle.position, &desc, m_Entity,
                                        ZMRAYINTERSECTION_SEGMENT))
                carrier.Transform(&particle.position, &desc.IntersectionPoint, m_Entity);
        }
    });
}
