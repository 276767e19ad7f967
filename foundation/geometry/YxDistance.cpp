/*
 * Finds the closest points of lines, rays and segments by minimising a quadratic in the two
 * parameters, and those of a point by projection onto the direction. A YxReach bounds each
 * parameter, so one routine serves all the pair forms and another the point forms. The pair
 * routine solves for the free minimum, turns to the edges of the parameter domain when that is out
 * of reach, and picks a fixed pair when the directions are nearly parallel. The public functions
 * choose the reaches, and the plain distances are roots of the squared ones.
 */
#include "foundation/geometry/YxDistance.h"
#include "foundation/geometry/YxIntersectSupport.h"

#include <cmath>
#include <limits>

namespace {

// The bounds themselves are in reach. NaN is not, for a ray or a segment, because its comparisons
// fail.
bool InReach(float v, YxReach reach) {
    return reach == YxReach::Line || (v >= 0.0f && (reach == YxReach::Ray || v <= 1.0f));
}

float Clamp(float v, YxReach reach) {
    if (reach == YxReach::Line)
        return v;
    if (v < 0.0f)
        return 0.0f;
    return reach == YxReach::Segment && v > 1.0f ? 1.0f : v;
}

// The squared distance between o0 + s*d0 and o1 + t*d1 as a quadratic in
// (s, t): a00 s^2 + 2 a01 s t + a11 t^2 + 2 b0 s + 2 b1 t + c.
struct Quadratic {
    float a00, a01, a11, b0, b1, c;

    // The terms with d1 are negated because the second point is subtracted, so a01 is positive
    // when the directions oppose each other. b0 is negative when the second origin lies ahead of
    // the first along d0. ParallelChoice decides by these two signs.
    Quadratic(const YxRay &r0, const YxRay &r1) {
        const YxVector delta = r0.m_Origin - r1.m_Origin;
        a00 = DotProduct(r0.m_Direction, r0.m_Direction);
        a01 = -DotProduct(r0.m_Direction, r1.m_Direction);
        a11 = DotProduct(r1.m_Direction, r1.m_Direction);
        b0 = DotProduct(delta, r0.m_Direction);
        b1 = -DotProduct(delta, r1.m_Direction);
        c = DotProduct(delta, delta);
    }

    float At(float s, float t) const {
        return s * (a00 * s + a01 * t + 2.0f * b0) + t * (a01 * s + a11 * t + 2.0f * b1) + c;
    }
};

// The minimum over the edges of the parameter domain, for when the free
// minimum lies outside it: on each edge one parameter is fixed at a bound
// and the other minimises the quadratic within its own reach.
void EdgeMinimum(const Quadratic &q, YxReach r0, YxReach r1, float &s, float &t) {
    // The quadratic is convex, so with the free minimum out of reach the best allowed pair lies on
    // an edge. For the segments (0,0,0) + s(1,0,0) and (3,1,0) + t(0,1,0) the free minimum is s =
    // 3, t = -1; the edges s = 0, s = 1, t = 0 and t = 1 give 10, 5, 5 and 8, so s = 1, t = 0 is
    // taken.
    float best = std::numeric_limits<float>::infinity();
    auto consider = [&](float cs, float ct) {
        const float v = q.At(cs, ct);
        if (v < best) {
            best = v;
            s = cs;
            t = ct;
        }
    };
    const float bounds[2] = {0.0f, 1.0f};
    // A segment has two bounds to try, a ray only 0 and a line none. The divisors are nonzero,
    // since a determinant that reaches the epsilon needs two nonzero directions.
    for (int i = 0; i < (r0 == YxReach::Segment ? 2 : r0 == YxReach::Ray ? 1 : 0); ++i)
        consider(bounds[i], Clamp(-(q.a01 * bounds[i] + q.b1) / q.a11, r1));
    for (int i = 0; i < (r1 == YxReach::Segment ? 2 : r1 == YxReach::Ray ? 1 : 0); ++i)
        consider(Clamp(-(q.a01 * bounds[i] + q.b0) / q.a00, r0), bounds[i]);
}

// One of the closest pairs of parallel primitives; the first reaches no
// further than the second.
void ParallelChoice(const Quadratic &q, YxReach r0, YxReach r1, float &s, float &t) {
    // Branches that leave t at 0 pair the second origin with the nearest point the first primitive
    // can reach.
    t = 0.0f;
    if (r0 == YxReach::Line) {
        s = -q.b0 / q.a00;
    } else if (r1 == YxReach::Ray) {
        // The callers pass the longer reach first, so both primitives are rays here.
        if (q.a01 > 0.0f) {
            s = q.b0 < 0.0f ? -q.b0 / q.a00 : 0.0f;
        } else if (q.b0 >= 0.0f) {
            s = 0.0f;
            t = -q.b1 / q.a11;
        } else {
            s = -q.b0 / q.a00;
        }
    } else if (r0 == YxReach::Ray) {
        if (q.a01 > 0.0f) {
            s = q.b0 < 0.0f ? -q.b0 / q.a00 : 0.0f;
        } else {
            // With like directions the segment's end t = 1 lies furthest along the ray; if even
            // that is behind the ray's origin, s stays 0.
            const float m = q.a01 + q.b0;
            t = 1.0f;
            s = m >= 0.0f ? 0.0f : -m / q.a00;
        }
    } else if (q.a01 > 0.0f) {
        if (q.b0 >= 0.0f) {
            s = 0.0f;
        } else if (-q.b0 <= q.a00) {
            s = -q.b0 / q.a00;
        } else {
            // The second segment starts past the end of the first and leads back towards it, so t
            // advances until it is level with that end, or stops at 1. With a00 = 1, a01 = 4 and
            // b0 = -3, m is -2 and t is 0.5.
            const float m = q.a00 + q.b0;
            s = 1.0f;
            t = -m >= q.a01 ? 1.0f : -m / q.a01;
        }
    } else if (-q.b0 >= q.a00) {
        s = 1.0f;
    } else if (q.b0 <= 0.0f) {
        s = -q.b0 / q.a00;
    } else if (q.b0 >= -q.a01) {
        s = 0.0f;
        t = 1.0f;
    } else {
        // The first origin lies alongside the second segment: a01 = -4 and b0 = 2 give t = 0.5.
        s = 0.0f;
        t = -q.b0 / q.a01;
    }
}

float PairSquareDistance(const YxRay &p0, YxReach r0, const YxRay &p1, YxReach r1, float *t0, float *t1) {
    const Quadratic q(p0, p1);
    // This equals the squared length of the directions' cross product, so it shrinks with short
    // directions as well as with small angles.
    const float det = std::fabs(q.a00 * q.a11 - q.a01 * q.a01);
    float s, t;
    if (det >= YX_GEOMETRY_EPS) {
        // Both partial derivatives set to zero, solved by Cramer's rule.
        s = (q.a01 * q.b1 - q.a11 * q.b0) / det;
        t = (q.a01 * q.b0 - q.a00 * q.b1) / det;
        if (!InReach(s, r0) || !InReach(t, r1))
            EdgeMinimum(q, r0, r1, s, t);
    } else {
        ParallelChoice(q, r0, r1, s, t);
    }
    if (t0)
        *t0 = s;
    if (t1)
        *t1 = t;
    // Rounding can take the quadratic a little below zero.
    return std::fabs(q.At(s, t));
}

float PointSquareDistance(const YxVector &point, const YxRay &ray, YxReach reach, float *t0) {
    const YxVector w = point - ray.m_Origin;
    const float along = DotProduct(w, ray.m_Direction);
    const float length2 = DotProduct(ray.m_Direction, ray.m_Direction);
    float t;
    // The ends are settled before the division, so a ray or segment with a zero direction gets t =
    // 0. For a segment of direction (2,0,0), along = 6 reaches length2 = 4 and gives t = 1, while
    // along = 2 gives 0.5.
    if (reach != YxReach::Line && along <= 0.0f)
        t = 0.0f;
    else if (reach == YxReach::Segment && along >= length2)
        t = 1.0f;
    else
        t = along / length2;
    if (t0)
        *t0 = t;
    return SquareMagnitude(w - ray.m_Direction * t);
}

} // namespace

float YxDistance::LineLineSquareDistance(const YxRay &line0, const YxRay &line1, float *t0, float *t1) {
    return PairSquareDistance(line0, YxReach::Line, line1, YxReach::Line, t0, t1);
}

float YxDistance::LineRaySquareDistance(const YxRay &line, const YxRay &ray, float *t0, float *t1) {
    return PairSquareDistance(line, YxReach::Line, ray, YxReach::Ray, t0, t1);
}

float YxDistance::LineSegmentSquareDistance(const YxRay &line, const YxRay &segment, float *t0, float *t1) {
    return PairSquareDistance(line, YxReach::Line, segment, YxReach::Segment, t0, t1);
}

float YxDistance::RayRaySquareDistance(const YxRay &ray0, const YxRay &ray1, float *t0, float *t1) {
    return PairSquareDistance(ray0, YxReach::Ray, ray1, YxReach::Ray, t0, t1);
}

float YxDistance::RaySegmentSquareDistance(const YxRay &ray, const YxRay &segment, float *t0, float *t1) {
    return PairSquareDistance(ray, YxReach::Ray, segment, YxReach::Segment, t0, t1);
}

float YxDistance::SegmentSegmentSquareDistance(const YxRay &segment0, const YxRay &segment1, float *t0,
                                               float *t1) {
    return PairSquareDistance(segment0, YxReach::Segment, segment1, YxReach::Segment, t0, t1);
}

float YxDistance::PointLineSquareDistance(const YxVector &point, const YxRay &line1, float *t0) {
    return PointSquareDistance(point, line1, YxReach::Line, t0);
}

float YxDistance::PointRaySquareDistance(const YxVector &point, const YxRay &ray, float *t0) {
    return PointSquareDistance(point, ray, YxReach::Ray, t0);
}

float YxDistance::PointSegmentSquareDistance(const YxVector &point, const YxRay &segment, float *t0) {
    return PointSquareDistance(point, segment, YxReach::Segment, t0);
}

// The root relies on the squared form never being negative, which the fabs in PairSquareDistance
// ensures.
float YxDistance::LineLineDistance(const YxRay &line0, const YxRay &line1, float *t0, float *t1) {
    return std::sqrt(LineLineSquareDistance(line0, line1, t0, t1));
}

float YxDistance::LineRayDistance(const YxRay &line, const YxRay &ray, float *t0, float *t1) {
    return std::sqrt(LineRaySquareDistance(line, ray, t0, t1));
}

float YxDistance::LineSegmentDistance(const YxRay &line, const YxRay &segment, float *t0, float *t1) {
    return std::sqrt(LineSegmentSquareDistance(line, segment, t0, t1));
}

float YxDistance::RayRayDistance(const YxRay &ray0, const YxRay &ray1, float *t0, float *t1) {
    return std::sqrt(RayRaySquareDistance(ray0, ray1, t0, t1));
}

float YxDistance::RaySegmentDistance(const YxRay &ray, const YxRay &segment, float *t0, float *t1) {
    return std::sqrt(RaySegmentSquareDistance(ray, segment, t0, t1));
}

float YxDistance::SegmentSegmentDistance(const YxRay &segment0, const YxRay &segment1, float *t0, float *t1) {
    return std::sqrt(SegmentSegmentSquareDistance(segment0, segment1, t0, t1));
}

float YxDistance::PointLineDistance(const YxVector &point, const YxRay &line, float *t0) {
    return std::sqrt(PointLineSquareDistance(point, line, t0));
}

float YxDistance::PointRayDistance(const YxVector &point, const YxRay &ray, float *t0) {
    return std::sqrt(PointRaySquareDistance(point, ray, t0));
}

float YxDistance::PointSegmentDistance(const YxVector &point, const YxRay &segment, float *t0) {
    return std::sqrt(PointSegmentSquareDistance(point, segment, t0));
}
