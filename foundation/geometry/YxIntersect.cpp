/*
 * Answers whether, and often where, lines, triangles, boxes, planes and spheres meet. The ray,
 * segment and line tests share one plane-crossing routine that differs only in the accepted range
 * of the parameter and in culling; the triangle versions pass its point on to PointInFace. That
 * call also picks the two coordinates which GetPointCoefficients needs to weigh the corners. Two
 * triangles are compared by the intervals they cut from the line common to their planes, with a
 * flat 2D test when they are coplanar. Results are 0 for a miss and non-zero for a hit, and some
 * outputs are written even on a miss.
 */
#include "foundation/geometry/YxIntersect.h"
#include "foundation/geometry/YxIntersectSupport.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Puts the ray's equation into the plane's and solves for t. dist receives t, a multiple of the
// direction's length rather than a distance: from the origin with direction (0, 0, 4), the plane z
// = 2 gives 0.5. It is written before the reach is checked, so a crossing out of reach changes
// dist but leaves point alone.
int PlaneCrossing(const YxRay &ray, const YxPlane &plane, YxVector &point, float &dist, YxReach reach,
                  bool culled) {
    const float k = DotProduct(plane.m_Normal, ray.m_Direction);
    // k is the rate at which the plane value changes along the ray. Values near 0 mean parallel
    // and would blow up the division; culling also drops directions that run along the normal,
    // leaving those that enter from the positive side.
    if (culled ? k > -YX_GEOMETRY_EPS : std::fabs(k) < YX_GEOMETRY_EPS)
        return 0;
    const float t = -(DotProduct(plane.m_Normal, ray.m_Origin) + plane.m_D) / k;
    dist = t;
    // The small margin keeps a start point that rounding put just past the plane.
    if (reach != YxReach::Line && t < -YX_GEOMETRY_EPS)
        return 0;
    if (reach == YxReach::Segment && t > YX_GEOMETRY_ONE_PLUS)
        return 0;
    point = ray.Interpolate(t);
    return 1;
}

using PlaneTest = int (*)(const YxRay &, const YxPlane &, YxVector &, float &);

// Chains a plane test with the triangle test. res and dist are already set when the crossing falls
// outside the triangle, while i1 and i2 stay unset if the plane itself is missed. The result is
// PointInFace's 0, 1 or 2, so callers should test for non-zero.
int FaceCrossing(PlaneTest test, const YxRay &ray, const YxVector &pt0, const YxVector &pt1,
                 const YxVector &pt2, const YxVector &norm, YxVector &res, float &dist, int &i1, int &i2) {
    YxPlane plane;
    plane.Create(norm, pt0);
    if (!test(ray, plane, res, dist))
        return 0;
    return YxIntersect::PointInFace(res, pt0, pt1, pt2, norm, i1, i2);
}

// Where a triangle's edges cross the other triangle's plane, projected on
// the line common to both planes: the two crossings are a + b/x0 and
// a + c/x1, kept undivided so that two triangles compare by products alone.
// The products are taken in doubles, so that only the rounding of the given
// floats is left for the comparison to allow for.
struct Crossing {
    // a is the projection of the vertex alone on its side; b and c belong to its two edges. With
    // that vertex at 0 and distance 1, and another at 4 and distance -3, b = 4 and x0 = 4, so the
    // edge crosses at 0 + 4/4 = 1.
    double a, b, c, x0, x1;
};

// False when all three distances are 0 (the triangle lies in the plane).
bool FindCrossing(const float *proj, const float *dist, Crossing &out) {
    // Expects OneSide to have returned false for these distances. Then the chosen vertex never
    // shares a strict side with both others, so x0 and x1 are non-zero and have the same sign.
    // Distances (1, 1, 0) pick vertex 2 and both crossings fall on it; (1, 0, 0) picks vertex 0
    // and the crossings fall on vertices 1 and 2.
    int k; // the vertex alone on its side of the plane
    if (dist[0] * dist[1] > 0.0f)
        k = 2;
    else if (dist[0] * dist[2] > 0.0f)
        k = 1;
    else if (dist[1] * dist[2] > 0.0f || dist[0] != 0.0f)
        k = 0;
    else if (dist[1] != 0.0f)
        k = 1;
    else if (dist[2] != 0.0f)
        k = 2;
    else
        return false;
    const int i = k == 0 ? 1 : 0, j = k == 2 ? 1 : 2;
    out.a = proj[k];
    out.b = (double(proj[i]) - proj[k]) * dist[k];
    out.c = (double(proj[j]) - proj[k]) * dist[k];
    out.x0 = double(dist[k]) - dist[i];
    out.x1 = double(dist[k]) - dist[j];
    return true;
}

// Signed distances of the points to the plane n.p + d = 0. A distance is
// taken as 0 below EPS, or below the rounding that its terms (those of d in
// iScaleD) carry: a vertex that lies in the plane then counts as touching it,
// whatever the lengths of the normal and of the coordinates. TRUE when all
// three lie strictly on one side.
bool OneSide(const YxVector &n, float d, float iScaleD, const YxVector *pts, float *dist) {
    for (int i = 0; i < 3; ++i) {
        dist[i] = DotProduct(n, pts[i]) + d;
        const YxVector terms = Absolute(n * pts[i]);
        const float rounding = 4.0f * YX_GEOMETRY_EPS * (terms.x + terms.y + terms.z + iScaleD);
        // An exact 0 matters: it makes the products here and in FindCrossing 0, so a touching
        // triangle is not rejected as lying on one side.
        if (std::fabs(dist[i]) < std::max(YX_GEOMETRY_EPS, rounding))
            dist[i] = 0.0f;
    }
    return dist[0] * dist[1] > 0.0f && dist[0] * dist[2] > 0.0f;
}

// The sum of the magnitudes of the terms of n.p.
float DotScale(const YxVector &n, const YxVector &p) {
    // Serves as iScaleD, since d is itself a dot product whose terms may cancel: 1000 and -1000
    // sum to 0 but carry the rounding of 2000.
    const YxVector terms = Absolute(n * p);
    return terms.x + terms.y + terms.z;
}

struct Point2 {
    float u, v;
};

// Whether the segments a0-a1 and b0-b1 meet, end points included.
bool EdgesMeet(const Point2 &a0, const Point2 &a1, const Point2 &b0, const Point2 &b1) {
    // Solves for both parameters by determinants and compares them with f instead of dividing. For
    // (0,0)-(2,0) against (1,-1)-(1,1), f = 4, d = 2 and e = 2, so they meet halfway along each.
    const float ax = a1.u - a0.u, ay = a1.v - a0.v;
    const float bx = b0.u - b1.u, by = b0.v - b1.v;
    const float cx = a0.u - b0.u, cy = a0.v - b0.v;
    const float f = ay * bx - ax * by;
    const float d = by * cx - bx * cy; // f times the parameter along a
    // Parallel edges have f = 0 and fail here. Where collinear edges of two triangles overlap, the
    // neighbouring edge leaving the shared end point makes the contact instead.
    if (!((f > 0.0f && d >= 0.0f && d <= f) || (f < 0.0f && d <= 0.0f && d >= f)))
        return false;
    const float e = ax * cy - ay * cx; // f times the parameter along b
    return f > 0.0f ? e >= 0.0f && e <= f : e <= 0.0f && e >= f;
}

// Positive or negative by the side of the line o-a on which p lies, 0 on it.
float Cross2(const Point2 &o, const Point2 &a, const Point2 &p) {
    return (a.u - o.u) * (p.v - o.v) - (a.v - o.v) * (p.u - o.u);
}

bool StrictlyInside(const Point2 &p, const Point2 *t) {
    const float s0 = Cross2(t[0], t[1], p), s1 = Cross2(t[1], t[2], p), s2 = Cross2(t[2], t[0], p);
    // Three equal signs mean inside for either winding. A point on an edge gives 0 and is refused;
    // EdgesMeet covers such contacts.
    return s0 * s1 > 0.0f && s0 * s2 > 0.0f;
}

// Flattens both triangles to 2D by dropping the coordinate where the normal is largest, which
// keeps them from collapsing to a line. For n = (0, 0, 1) x and y are kept.
int CoplanarFaces(const YxVector &n, const YxVector *a3, const YxVector *b3) {
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    int u, v; // the two coordinates kept
    if (ax > ay) {
        u = ax > az ? 1 : 0;
        v = ax > az ? 2 : 1;
    } else {
        u = 0;
        v = az > ay ? 1 : 2;
    }
    Point2 a[3], b[3];
    for (int i = 0; i < 3; ++i) {
        a[i] = {a3[i][u], a3[i][v]};
        b[i] = {b3[i][u], b3[i][v]};
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (EdgesMeet(a[i], a[(i + 1) % 3], b[j], b[(j + 1) % 3]))
                return 1;
    // With no edges crossing, the triangles are either apart or one holds the other entirely, so
    // one corner of each decides it.
    return StrictlyInside(a[0], b) || StrictlyInside(b[0], a) ? 1 : 0;
}

} // namespace

int YxIntersect::RayPlane(const YxRay &ray, const YxPlane &plane, YxVector &point, float &dist) {
    return PlaneCrossing(ray, plane, point, dist, YxReach::Ray, false);
}

// Counts only rays heading against the plane's normal.
int YxIntersect::RayPlaneCulled(const YxRay &ray, const YxPlane &plane, YxVector &point, float &dist) {
    return PlaneCrossing(ray, plane, point, dist, YxReach::Ray, true);
}

int YxIntersect::SegmentPlane(const YxRay &ray, const YxPlane &plane, YxVector &point, float &dist) {
    return PlaneCrossing(ray, plane, point, dist, YxReach::Segment, false);
}

int YxIntersect::SegmentPlaneCulled(const YxRay &ray, const YxPlane &plane, YxVector &point, float &dist) {
    return PlaneCrossing(ray, plane, point, dist, YxReach::Segment, true);
}

// Accepts any t, so dist may be negative.
int YxIntersect::LinePlane(const YxRay &ray, const YxPlane &plane, YxVector &point, float &dist) {
    return PlaneCrossing(ray, plane, point, dist, YxReach::Line, false);
}

int YxIntersect::RayFace(const YxRay &ray, const YxVector &pt0, const YxVector &pt1, const YxVector &pt2,
                         const YxVector &norm, YxVector &res, float &dist) {
    // The projection axes are needed by PointInFace but not handed out in this form.
    int i1, i2;
    return FaceCrossing(RayPlane, ray, pt0, pt1, pt2, norm, res, dist, i1, i2);
}

// i1 and i2 can go straight to GetPointCoefficients after a hit.
int YxIntersect::RayFace(const YxRay &ray, const YxVector &pt0, const YxVector &pt1, const YxVector &pt2,
                         const YxVector &norm, YxVector &res, float &dist, int &i1, int &i2) {
    return FaceCrossing(RayPlane, ray, pt0, pt1, pt2, norm, res, dist, i1, i2);
}

int YxIntersect::RayFaceCulled(const YxRay &ray, const YxVector &pt0, const YxVector &pt1,
                               const YxVector &pt2, const YxVector &norm, YxVector &res, float &dist, int &i1,
                               int &i2) {
    return FaceCrossing(RayPlaneCulled, ray, pt0, pt1, pt2, norm, res, dist, i1, i2);
}

int YxIntersect::SegmentFace(const YxRay &ray, const YxVector &pt0, const YxVector &pt1, const YxVector &pt2,
                             const YxVector &norm, YxVector &res, float &dist) {
    int i1, i2;
    return FaceCrossing(SegmentPlane, ray, pt0, pt1, pt2, norm, res, dist, i1, i2);
}

int YxIntersect::SegmentFace(const YxRay &ray, const YxVector &pt0, const YxVector &pt1, const YxVector &pt2,
                             const YxVector &norm, YxVector &res, float &dist, int &i1, int &i2) {
    return FaceCrossing(SegmentPlane, ray, pt0, pt1, pt2, norm, res, dist, i1, i2);
}

int YxIntersect::SegmentFaceCulled(const YxRay &ray, const YxVector &pt0, const YxVector &pt1,
                                   const YxVector &pt2, const YxVector &norm, YxVector &res, float &dist,
                                   int &i1, int &i2) {
    return FaceCrossing(SegmentPlaneCulled, ray, pt0, pt1, pt2, norm, res, dist, i1, i2);
}

int YxIntersect::LineFace(const YxRay &ray, const YxVector &pt0, const YxVector &pt1, const YxVector &pt2,
                          const YxVector &norm, YxVector &res, float &dist) {
    int i1, i2;
    return FaceCrossing(LinePlane, ray, pt0, pt1, pt2, norm, res, dist, i1, i2);
}

int YxIntersect::LineFace(const YxRay &ray, const YxVector &pt0, const YxVector &pt1, const YxVector &pt2,
                          const YxVector &norm, YxVector &res, float &dist, int &i1, int &i2) {
    return FaceCrossing(LinePlane, ray, pt0, pt1, pt2, norm, res, dist, i1, i2);
}

// Projects along the largest component of norm and checks the point against the three edges.
// Returns 1 or 2 when it lies on the same side of all of them, which of the two depending on the
// winding, and 0 otherwise. With norm +z, the triangle (0,0), (1,0), (0,1) and the point (0.25,
// 0.25) give 1; listing the corners the other way round gives 2.
int YxIntersect::PointInFace(const YxVector &point, const YxVector &pt0, const YxVector &pt1,
                             const YxVector &pt2, const YxVector &norm, int &i1, int &i2) {
    const float ax = std::fabs(norm.x), ay = std::fabs(norm.y), az = std::fabs(norm.z);
    i1 = 1;
    i2 = 2;
    if (ax < ay) {
        i1 = 0;
        i2 = 2;
    }
    if (std::max(ax, ay) < az) {
        i1 = 0;
        i2 = 1;
    }
    const int u = i1, v = i2;
    auto side = [&](const YxVector &a, const YxVector &b) {
        const float s = (b[v] - a[v]) * (point[u] - a[u]) - (b[u] - a[u]) * (point[v] - a[v]);
        // A point exactly on an edge line counts as side 2, so it is accepted only where the other
        // edges give 2 as well.
        return s < 0.0f ? 1 : 2;
    };
    const int s0 = side(pt0, pt1), s1 = side(pt1, pt2), s2 = side(pt2, pt0);
    return s0 == s1 && s1 == s2 ? s0 : 0;
}

// Finds weights that rebuild pt from the corners, by solving two equations in the coordinates i1
// and i2. These should come from PointInFace for the same triangle, so that its projection has
// area and the divisors are not 0. For corners (0,0), (4,0), (0,4) and the point (1,2) the weights
// are 0.25, 0.25 and 0.5. A point outside gets a negative weight.
void YxIntersect::GetPointCoefficients(const YxVector &pt, const YxVector &pt0, const YxVector &pt1,
                                       const YxVector &pt2, const int &i1, const int &i2, float &V0Coef,
                                       float &V1Coef, float &V2Coef) {
    const float au = pt1[i1] - pt0[i1], av = pt1[i2] - pt0[i2];
    const float bu = pt2[i1] - pt0[i1], bv = pt2[i2] - pt0[i2];
    const float qu = pt[i1] - pt0[i1], qv = pt[i2] - pt0[i2];
    if (au != 0.0f) {
        V2Coef = (au * qv - qu * av) / (au * bv - bu * av);
        V1Coef = (qu - bu * V2Coef) / au;
    } else {
        // With au = 0 the first equation holds V2Coef alone; bu and av are then non-zero for any
        // triangle whose projection has area.
        V2Coef = qu / bu;
        V1Coef = (qv - bv * V2Coef) / av;
    }
    V0Coef = 1.0f - (V1Coef + V2Coef);
}

// Rejects a pair when one triangle lies strictly on one side of the other's plane. Otherwise each
// triangle cuts an interval from the line common to both planes, and they meet when the intervals
// overlap. N0 and N1 must be perpendicular to their triangles but may have any length. Touching
// counts as meeting.
int YxIntersect::FaceFace(const YxVector &A0, const YxVector &A1, const YxVector &A2, const YxVector &N0,
                          const YxVector &B0, const YxVector &B1, const YxVector &B2, const YxVector &N1) {
    const YxVector a[3] = {A0, A1, A2}, b[3] = {B0, B1, B2};
    // A shared corner is a touch, even where the given normals, rounded,
    // put it a little off the other plane.
    for (const YxVector &p : a)
        for (const YxVector &q : b)
            if (p == q)
                return 1;
    float distB[3], distA[3];
    if (OneSide(N0, -DotProduct(N0, A0), DotScale(N0, A0), b, distB))
        return 0;
    if (OneSide(N1, -DotProduct(N1, B0), DotScale(N1, B0), a, distA))
        return 0;

    const YxVector line = CrossProduct(N0, N1);
    // Projecting on the coordinate axis closest to the line keeps the order of points along it,
    // and needs no dot products.
    int axis = 0;
    if (std::fabs(line.y) > std::fabs(line[axis]))
        axis = 1;
    if (std::fabs(line.z) > std::fabs(line[axis]))
        axis = 2;
    const float projA[3] = {A0[axis], A1[axis], A2[axis]};
    const float projB[3] = {B0[axis], B1[axis], B2[axis]};

    Crossing ca, cb;
    if (!FindCrossing(projA, distA, ca) || !FindCrossing(projB, distB, cb))
        return CoplanarFaces(N0, a, b);

    // Both intervals scaled by the positive product of all four denominators.
    const double xx = ca.x0 * ca.x1, yy = cb.x0 * cb.x1, xxyy = xx * yy;
    // Multiplying a + b/x0 by xxyy cancels x0 and leaves a * xxyy + b * x1 * yy; the other terms
    // follow the same pattern. The factor is positive because x0 and x1 share a sign within each
    // triangle, so the order of the ends survives.
    const double terms[6] = {ca.a * xxyy, ca.b * ca.x1 * yy, ca.c * ca.x0 * yy,
                             cb.a * xxyy, cb.b * xx * cb.x1, cb.c * xx * cb.x0};
    double ia0 = terms[0] + terms[1], ia1 = terms[0] + terms[2];
    double ib0 = terms[3] + terms[4], ib1 = terms[3] + terms[5];
    // The two crossings come in no fixed order along the line.
    if (ia1 < ia0)
        std::swap(ia0, ia1);
    if (ib1 < ib0)
        std::swap(ib0, ib1);
    // Intervals that touch (a corner on the other's edge) meet only up to the
    // rounding of the floats they come from.
    double scale = 0.0;
    for (double t : terms)
        scale = std::max(scale, std::fabs(t));
    // The margin grows with the largest term because the interval ends carry the scale of xxyy,
    // which makes a fixed tolerance meaningless.
    const double touch = 16.0 * YX_GEOMETRY_EPS * scale;
    return ia1 < ib0 - touch || ib1 < ia0 - touch ? 0 : 1;
}

int YxIntersect::BoxPlane(const YxBbox &box, const YxPlane &plane) {
    // Classify gives exactly 0 for a box cut or touched by the plane, so no tolerance is needed.
    return plane.Classify(box) == 0.0f;
}

int YxIntersect::BoxPlane(const YxBbox &box, const YxMatrix &mat, const YxPlane &plane) {
    return plane.Classify(box, mat) == 0.0f;
}

// Solves the three plane equations by Cramer's rule. The planes x = 1, y = 2, z = 3 have m_D of
// -1, -2, -3 and a determinant of 1, giving p = (1, 2, 3). Normals of any length work; p is
// untouched when 0 is returned.
int YxIntersect::Planes(const YxPlane &plane1, const YxPlane &plane2, const YxPlane &plane3, YxVector &p) {
    const YxVector c23 = CrossProduct(plane2.m_Normal, plane3.m_Normal);
    const float det = DotProduct(plane1.m_Normal, c23);
    // Parallel normals give a determinant of rounding noise, not always 0:
    // it counts as 0 below the rounding of a product of the three lengths.
    const float lengths =
        Magnitude(plane1.m_Normal) * Magnitude(plane2.m_Normal) * Magnitude(plane3.m_Normal);
    if (std::fabs(det) <= 8.0f * YX_GEOMETRY_EPS * lengths)
        return 0;
    const YxVector c31 = CrossProduct(plane3.m_Normal, plane1.m_Normal);
    const YxVector c12 = CrossProduct(plane1.m_Normal, plane2.m_Normal);
    p = (c23 * -plane1.m_D + c31 * -plane2.m_D + c12 * -plane3.m_D) * (1.0f / det);
    return 1;
}

// Sums the squared distance from the center to the box, where an axis on which the center lies
// within the bounds adds nothing. A center 2 beyond one face with radius 2 gives 4 <= 4, a touch
// that counts.
int YxIntersect::SphereAABB(const YxSphere &iSphere, const YxBbox &iBox) {
    float d2 = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float c = iSphere.m_Center[i];
        if (c < iBox.Min[i])
            d2 += (iBox.Min[i] - c) * (iBox.Min[i] - c);
        else if (c > iBox.Max[i])
            d2 += (c - iBox.Max[i]) * (c - iBox.Max[i]);
    }
    return d2 <= iSphere.m_Radius * iSphere.m_Radius;
}

// Returns the number of crossings and treats the ray as a whole line, so points behind the origin
// are reported too. The direction may have any length but 0. Either output pointer may be null.
int YxIntersect::RaySphere(const YxRay &iRay, const YxSphere &iSphere, YxVector *oInter1, YxVector *oInter2) {
    const YxVector u = iRay.m_Direction * (1.0f / Magnitude(iRay.m_Direction));
    const YxVector w = iSphere.m_Center - iRay.m_Origin;
    const float s = DotProduct(w, u);
    // q is the square of half the chord. From the origin along z, a sphere at z = 5 with radius 3
    // has s = 5 and q = 9, so the crossings are at 2 and 8.
    const float q = iSphere.m_Radius * iSphere.m_Radius - (SquareMagnitude(w) - s * s);
    if (q < 0.0f)
        return 0;
    if (q == 0.0f) {
        // A tangent line has one point; oInter2 is left as it was.
        if (oInter1)
            *oInter1 = iRay.m_Origin + u * s;
        return 1;
    }
    const float root = std::sqrt(q);
    if (oInter1)
        *oInter1 = iRay.m_Origin + u * (s - root);
    if (oInter2)
        *oInter2 = iRay.m_Origin + u * (s + root);
    return 2;
}

// Sweeps both spheres in straight lines from their centers to iP1 and iP2 over the time 0 to 1,
// and returns 1 if they touch in that span. Only the relative motion matters, so this becomes a
// quadratic in the time at which the center distance equals the sum of the radii.
int YxIntersect::SphereSphere(const YxSphere &iS1, const YxVector &iP1, const YxSphere &iS2,
                              const YxVector &iP2, float *oCollisionTime1, float *oCollisionTime2) {
    auto write = [&](float t1, float t2) {
        if (oCollisionTime1)
            *oCollisionTime1 = t1;
        if (oCollisionTime2)
            *oCollisionTime2 = t2;
    };
    const YxVector delta = iS2.m_Center - iS1.m_Center;
    const float r = iS1.m_Radius + iS2.m_Radius;
    if (SquareMagnitude(delta) <= r * r) {
        write(0.0f, 0.0f);
        return 1;
    }
    // Positive from here on, so two real roots share a sign: both are negative when the spheres
    // are moving apart.
    const float c = SquareMagnitude(delta) - r * r;
    const YxVector v = (iP2 - iS2.m_Center) - (iP1 - iS1.m_Center);
    const float a = DotProduct(v, v), b = 2.0f * DotProduct(v, delta);
    float t1, t2;
    if (a != 0.0f) {
        // With radii 1, centers 10 apart and a closing motion of 10, a = 100, b = -200, c = 96 and
        // disc = 1600, giving times 0.8 and 1.2. A negative value means they never come close
        // enough, and the times are not written.
        const float disc = b * b - 4.0f * a * c;
        if (disc < 0.0f)
            return 0;
        if (disc == 0.0f) {
            t1 = t2 = -b / (2.0f * a);
        } else {
            const float root = std::sqrt(disc);
            t1 = (root - b) / (2.0f * a);
            t2 = (-b - root) / (2.0f * a);
        }
    } else {
        // Equal motions keep the gap constant; the zero times written here go with a result of 0,
        // unlike those for spheres that already overlap.
        if (b == 0.0f) {
            write(0.0f, 0.0f);
            return 0;
        }
        t1 = t2 = -c / b;
    }
    if (t2 < t1)
        std::swap(t1, t2);
    write(t1, t2);
    // The times are written even when the first contact falls outside the step, so the result must
    // be checked before using them.
    return t1 > 1.0f || t1 < 0.0f ? 0 : 1;
}
