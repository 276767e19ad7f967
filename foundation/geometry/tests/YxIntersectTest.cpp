/*
 * Checks the YxIntersect plane, face, box and sphere tests, both for the value they return and for
 * what they write to their output arguments. Many tests walk a table of small cases worked out by
 * hand, while others draw random triangles or planes from fixed seeds and compare the result with
 * a reference or a known property. Outputs are often preset to sentinels, so a check can tell a
 * written value from one left alone. The triangle pair tests share the Tri helper, and two of them
 * repeat their work for both settings of ScopedPath.
 */
#include "foundation/geometry/YxIntersect.h"

#include "foundation/testing/YxIntersectTestSupport.h"
#include "foundation/testing/YxMathTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>

using namespace mathtest;
using geomtest::Ray;

namespace {

// The first float above 1. The segment cases use it to pin the upper limit to the exact float:
// this value still counts as a hit and the next float after it does not.
const float kOnePlus = std::nextafter(1.0f, 2.0f);
// Sentinels that lie far from the results expected in these tests, so an output that still holds
// one was not written.
const YxVector kUntouched(-777.0f);
const float kUntouchedDist = -777.0f;

// The plane z = height, normal +z.
YxPlane PlaneZ(float height) {
    // A plane holds the points where normal · p + d is zero, hence the minus sign: height 5 gives
    // d = -5, and a point at z = 5 yields 5 - 5 = 0.
    return YxPlane(YxVector(0, 0, 1), -height);
}

using PlaneTest = int (*)(const YxRay &, const YxPlane &, YxVector &, float &);

} // namespace

// The tests share one signature, so one table of function pointers covers ray, segment and line,
// with and without culling. They differ in the range of t they accept: a ray refuses t clearly
// below 0, a segment also refuses t above about 1, and a line takes either sign.
TEST(YxIntersectPlane, RaySegmentAndLineAgainstAPlane) {
    struct Case {
        const char *what;
        PlaneTest test;
        YxRay ray;
        YxPlane plane;
        int result;
        float dist; // kUntouchedDist when the test must not write it
    };
    // Distances are in units of the direction vector, not in world units: up starts at z = -1 and
    // moves 2 per unit, so it meets z = 1 at t = 1 and z = 0 at t = 0.5.
    const YxRay down = Ray(YxVector(1, 2, 3), YxVector(0, 0, -1));
    const YxRay up = Ray(YxVector(1, 2, -1), YxVector(0, 0, 2));
    const YxRay flat = Ray(YxVector(0, 0, 1), YxVector(1, 0, 0));
    // Starts at 0 with a step of exactly 1, so t equals the height of the plane with no rounding.
    // The limit cases near 0 and 1 depend on that.
    const YxRay unit = Ray(YxVector(0, 0, 0), YxVector(0, 0, 1));
    // A refused crossing can still report its distance: down against z = 5 solves 3 - t = 5, so
    // dist becomes -2 while the result is 0. The distance stays untouched when the ray is parallel
    // to the plane or is culled, because the test ends before dividing.
    const Case cases[] = {
        {"ray hits", YxIntersect::RayPlane, down, PlaneZ(1), 1, 2.0f},
        {"ray from the back hits", YxIntersect::RayPlane, up, PlaneZ(1), 1, 1.0f},
        {"ray parallel", YxIntersect::RayPlane, flat, PlaneZ(0), 0, kUntouchedDist},
        {"plane behind the ray", YxIntersect::RayPlane, down, PlaneZ(5), 0, -2.0f},
        {"crossing just behind the origin", YxIntersect::RayPlane, unit, PlaneZ(-FLT_EPSILON / 2), 1,
         -FLT_EPSILON / 2},
        {"crossing beyond -EPS", YxIntersect::RayPlane, unit, PlaneZ(-2 * FLT_EPSILON), 0, -2 * FLT_EPSILON},
        {"culled: facing the ray", YxIntersect::RayPlaneCulled, down, PlaneZ(1), 1, 2.0f},
        {"culled: seen from behind", YxIntersect::RayPlaneCulled, up, PlaneZ(1), 0, kUntouchedDist},
        {"culled: parallel", YxIntersect::RayPlaneCulled, flat, PlaneZ(0), 0, kUntouchedDist},
        {"culled: behind", YxIntersect::RayPlaneCulled, down, PlaneZ(4), 0, -1.0f},
        {"segment ends on the plane", YxIntersect::SegmentPlane, unit, PlaneZ(1), 1, 1.0f},
        {"segment ends just short (1+)", YxIntersect::SegmentPlane, unit, PlaneZ(kOnePlus), 1, kOnePlus},
        {"segment too short", YxIntersect::SegmentPlane, unit, PlaneZ(std::nextafter(kOnePlus, 2.0f)), 0,
         std::nextafter(kOnePlus, 2.0f)},
        {"segment behind", YxIntersect::SegmentPlane, down, PlaneZ(4), 0, -1.0f},
        {"segment parallel", YxIntersect::SegmentPlane, flat, PlaneZ(0), 0, kUntouchedDist},
        {"segment from the back", YxIntersect::SegmentPlane, up, PlaneZ(0), 1, 0.5f},
        {"culled segment from the back", YxIntersect::SegmentPlaneCulled, up, PlaneZ(0), 0, kUntouchedDist},
        {"culled segment facing", YxIntersect::SegmentPlaneCulled, Ray(YxVector(0, 0, 1), YxVector(0, 0, -4)),
         PlaneZ(0), 1, 0.25f},
        {"culled segment too short", YxIntersect::SegmentPlaneCulled,
         Ray(YxVector(0, 0, 3), YxVector(0, 0, -1)), PlaneZ(0), 0, 3.0f},
        {"line behind the origin", YxIntersect::LinePlane, down, PlaneZ(5), 1, -2.0f},
        {"line parallel", YxIntersect::LinePlane, flat, PlaneZ(0), 0, kUntouchedDist},
    };
    for (const Case &c : cases) {
        // Reset for each case, otherwise a value written by an earlier case could pass for an
        // untouched output.
        YxVector point = kUntouched;
        float dist = kUntouchedDist;
        EXPECT_EQ(c.test(c.ray, c.plane, point, dist), c.result) << c.what;
        // Compared exactly, since the inputs are chosen so that the division gives the expected
        // float itself.
        EXPECT_EQ(dist, c.dist) << c.what;
        if (c.result)
            EXPECT_EQ(point, c.ray.Interpolate(c.dist)) << c.what;
        else
            EXPECT_EQ(point, kUntouched) << c.what << ": the point is written only on success";
    }
}

TEST(YxIntersectPlane, NormalIsUsedAsGiven) {
    // A normal of length 2 scales k and the plane value alike: t is unchanged.
    const YxPlane plane(YxVector(0, 0, 2), -2.0f); // z = 1
    YxVector point;
    float dist;
    // The plane value at the origin is 2 * 5 - 2 = 8 and the direction changes it by 2 * -2 = -4
    // per unit, so t = 8 / 4 = 2, which lands on z = 1.
    ASSERT_EQ(YxIntersect::RayPlane(Ray(YxVector(0, 0, 5), YxVector(0, 0, -2)), plane, point, dist), 1);
    EXPECT_EQ(dist, 2.0f);
    EXPECT_EQ(point, YxVector(0, 0, 1));
}

// PointInFace drops the coordinate where the normal is largest in magnitude and works in the
// remaining two, whose indices come back in i1 and i2. It returns 0 for outside, and 1 or 2 for
// inside depending on the winding seen in those two coordinates.
TEST(YxIntersectFace, PointInFaceClassesAndProjection) {
    struct Case {
        const char *what;
        YxVector p, a, b, c, n;
        int result, i1, i2;
    };
    const YxVector o(0, 0, 0), x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    // The point need not lie on the plane: with the x normal, x = 5 is ignored. The sign of the
    // normal does not change the class either, as o, x, y gives 1 even with z = -0.9. Points on
    // the border are not symmetric: the same corner is outside for one winding and inside for the
    // other. When two components tie, the earlier axis is dropped.
    const Case cases[] = {
        {"inside, one winding", {0.25f, 0.25f, 0}, o, x, y, z, 1, 0, 1},
        {"inside, other winding", {0.25f, 0.25f, 0}, o, y, x, z, 2, 0, 1},
        {"vertex, one winding", o, o, x, y, z, 0, 0, 1},
        {"vertex, other winding", o, o, y, x, z, 2, 0, 1},
        {"on an edge", {0.5f, 0, 0}, o, y, x, z, 2, 0, 1},
        {"outside", {1, 1, 0}, o, x, y, z, 0, 0, 1},
        {"x normal keeps y and z", {5, 0.25f, 0.25f}, o, y, z, x, 1, 1, 2},
        {"y normal keeps x and z", {0.25f, -3, 0.25f}, o, x, z, y, 1, 0, 2},
        {"negative normal counts by magnitude", {0.25f, 0.25f, 0}, o, x, y, {0.1f, 0.2f, -0.9f}, 1, 0, 1},
        {"tie of x and y keeps y and z", {0, 0.2f, 0.2f}, o, y, z, {1, 1, 0}, 1, 1, 2},
        {"tie of y and z keeps x and z", {0.2f, 0, 0.2f}, o, x, z, {0, 1, 1}, 1, 0, 2},
        {"tie of x and z keeps y and z", {0, 0.2f, 0.2f}, o, y, z, {1, 0, 1}, 1, 1, 2},
    };
    for (const Case &c : cases) {
        // -1 is no valid index, so the checks below prove that both indices are set, even when the
        // point is outside.
        int i1 = -1, i2 = -1;
        EXPECT_EQ(YxIntersect::PointInFace(c.p, c.a, c.b, c.c, c.n, i1, i2), c.result) << c.what;
        EXPECT_EQ(i1, c.i1) << c.what;
        EXPECT_EQ(i2, c.i2) << c.what;
    }
}

// A face test first runs the matching plane test and then asks whether the point lies in the
// triangle. The point can therefore be written although the result is 0, as for a ray that meets
// the plane beside the face.
TEST(YxIntersectFace, FaceTestsCombinePlaneAndTriangle) {
    using Face9 = int (*)(const YxRay &, const YxVector &, const YxVector &, const YxVector &,
                          const YxVector &, YxVector &, float &, int &, int &);
    using Face7 = int (*)(const YxRay &, const YxVector &, const YxVector &, const YxVector &,
                          const YxVector &, YxVector &, float &);
    struct Case {
        const char *what;
        // The pointer type picks the overload, so the same name in the table can fill both
        // members.
        Face9 test9;
        Face7 test7; // the short form of the same test, null when it has none
        YxRay ray;
        int result;
        float dist;
        // Kept apart from result because the two differ for a ray that crosses the plane outside
        // the triangle: result is 0 but the point is there.
        bool written; // whether the plane test wrote the point
    };
    const YxRay hit = Ray(YxVector(0.25f, 0.25f, 2), YxVector(0, 0, -1));
    const YxRay miss = Ray(YxVector(2, 2, 2), YxVector(0, 0, -1));
    const YxRay fromBelow = Ray(YxVector(0.25f, 0.25f, -1), YxVector(0, 0, 1));
    const YxRay away = Ray(YxVector(0.25f, 0.25f, 2), YxVector(0, 0, 1));
    const Case cases[] = {
        {"ray hits", YxIntersect::RayFace, YxIntersect::RayFace, hit, 1, 2.0f, true},
        {"ray meets the plane outside the face", YxIntersect::RayFace, YxIntersect::RayFace, miss, 0, 2.0f,
         true},
        {"ray hits the back", YxIntersect::RayFace, YxIntersect::RayFace, fromBelow, 1, 1.0f, true},
        {"ray pointing away", YxIntersect::RayFace, YxIntersect::RayFace, away, 0, -2.0f, false},
        {"culled ray hits the front", YxIntersect::RayFaceCulled, nullptr, hit, 1, 2.0f, true},
        {"culled ray ignores the back", YxIntersect::RayFaceCulled, nullptr, fromBelow, 0, kUntouchedDist,
         false},
        {"segment too short", YxIntersect::SegmentFace, YxIntersect::SegmentFace, hit, 0, 2.0f, false},
        {"segment reaches", YxIntersect::SegmentFace, YxIntersect::SegmentFace,
         Ray(YxVector(0.25f, 0.25f, -1), YxVector(0, 0, 2)), 1, 0.5f, true},
        {"culled segment ignores the back", YxIntersect::SegmentFaceCulled, nullptr,
         Ray(YxVector(0.25f, 0.25f, -1), YxVector(0, 0, 2)), 0, kUntouchedDist, false},
        {"culled segment hits the front", YxIntersect::SegmentFaceCulled, nullptr,
         Ray(YxVector(0.25f, 0.25f, 1), YxVector(0, 0, -2)), 1, 0.5f, true},
        {"line behind its origin", YxIntersect::LineFace, YxIntersect::LineFace, away, 1, -2.0f, true},
        {"line outside the face", YxIntersect::LineFace, YxIntersect::LineFace, miss, 0, 2.0f, true},
    };
    // The unit right triangle in z = 0 facing +z. Its normal is largest in z, so the kept
    // coordinates are x and y, which is why i1 = 0 and i2 = 1 are expected below.
    const YxVector p0(0, 0, 0), p1(1, 0, 0), p2(0, 1, 0), n(0, 0, 1);
    for (const Case &c : cases) {
        YxVector res = kUntouched;
        float dist = kUntouchedDist;
        int i1 = -1, i2 = -1;
        EXPECT_EQ(c.test9(c.ray, p0, p1, p2, n, res, dist, i1, i2), c.result) << c.what;
        EXPECT_EQ(dist, c.dist) << c.what;
        // The indices are checked just when the plane test succeeded, since the triangle step that
        // sets them comes after it.
        if (c.written) {
            EXPECT_EQ(res, c.ray.Interpolate(c.dist)) << c.what << ": written by the plane test";
            EXPECT_EQ(i1, 0) << c.what;
            EXPECT_EQ(i2, 1) << c.what;
        } else {
            EXPECT_EQ(res, kUntouched) << c.what;
        }
        // The short form must agree with the long one in result, point and distance, including
        // outputs that stay untouched.
        if (c.test7) {
            YxVector res7 = kUntouched;
            float dist7 = kUntouchedDist;
            EXPECT_EQ(c.test7(c.ray, p0, p1, p2, n, res7, dist7), c.result) << c.what;
            EXPECT_EQ(res7, res) << c.what;
            EXPECT_EQ(dist7, dist) << c.what;
        }
    }
}

TEST(YxIntersectFace, PointCoefficientsRebuildThePoint) {
    std::mt19937 rng(162);
    std::uniform_real_distribution<float> coord(-10.0f, 10.0f), weight(0.0f, 1.0f);
    for (int i = 0; i < 500; ++i) {
        YxVector t[3];
        for (YxVector &v : t)
            v.Set(coord(rng), coord(rng), coord(rng));
        // Scaling the second weight by 1 - w1 keeps w1 + w2 at or below 1, so p falls inside the
        // triangle: w1 = 0.6 leaves at most 0.4 for w2.
        const float w1 = weight(rng), w2 = weight(rng) * (1.0f - w1);
        const YxVector p = t[0] + (t[1] - t[0]) * w1 + (t[2] - t[0]) * w2;
        const YxVector n = CrossProduct(t[1] - t[0], t[2] - t[0]);
        // The cross product's length is twice the triangle's area. Thin triangles are skipped
        // because dividing by a small area magnifies rounding beyond the 1e-3 tolerance.
        const double area = Magnitude(n);
        if (area < 1.0)
            continue;
        int i1, i2;
        // Called for the two coordinate indices, which GetPointCoefficients needs as input. The
        // class is ignored, because p can lie close enough to an edge for rounding to decide it.
        YxIntersect::PointInFace(p, t[0], t[1], t[2], n, i1, i2);
        float v0, v1, v2;
        YxIntersect::GetPointCoefficients(p, t[0], t[1], t[2], i1, i2, v0, v1, v2);
        EXPECT_NEAR(v1, w1, 1e-3) << i;
        EXPECT_NEAR(v2, w2, 1e-3) << i;
        // The coefficients weigh t[0], t[1] and t[2] in that order and must add up to 1.
        EXPECT_NEAR(v0 + v1 + v2, 1.0f, 1e-5) << i;
    }
}

TEST(YxIntersectFace, PointCoefficientsOfTheCorners) {
    // The first edge has no extent in the first kept coordinate, so a solution that divides by
    // that component would fail here.
    const YxVector p0(0, 0, 0), p1(0, 2, 0), p2(4, 0, 0); // first edge along the second coordinate
    struct Case {
        YxVector p;
        float v0, v1, v2;
    };
    // The last point is inside: 0.5 / 2 gives 0.25 for p1, 1 / 4 gives 0.25 for p2, and p0 keeps
    // the remaining 0.5.
    const Case cases[] = {{p0, 1, 0, 0}, {p1, 0, 1, 0}, {p2, 0, 0, 1}, {{1, 0.5f, 0}, 0.5f, 0.25f, 0.25f}};
    for (const Case &c : cases) {
        float v0, v1, v2;
        YxIntersect::GetPointCoefficients(c.p, p0, p1, p2, 0, 1, v0, v1, v2);
        EXPECT_FLOAT_EQ(v0, c.v0);
        EXPECT_FLOAT_EQ(v1, c.v1);
        EXPECT_FLOAT_EQ(v2, c.v2);
    }
}

namespace {

struct Tri {
    YxVector a, b, c;
    // Not normalised: its length is twice the area, so callers that want a unit normal must
    // normalise the copy themselves.
    YxVector Normal() const { return CrossProduct(b - a, c - a); }
};

int FaceFace(const Tri &s, const Tri &t) {
    return YxIntersect::FaceFace(s.a, s.b, s.c, s.Normal(), t.a, t.b, t.c, t.Normal());
}

// Reference for triangles in general position: they meet when an edge of
// one passes through the other, computed in doubles. The margin is how far
// the decision is from changing (the smallest relevant barycentric or
// parameter value); tiny margins are left out of the comparison.
bool EdgeThroughTriangle(const YxVector &p, const YxVector &q, const Tri &t, double &margin) {
    // Each coordinate is widened to double before subtracting, so the differences do not carry
    // float rounding into the reference.
    double e1[3], e2[3], d[3], s[3];
    for (int i = 0; i < 3; ++i) {
        e1[i] = double(t.b[i]) - t.a[i];
        e2[i] = double(t.c[i]) - t.a[i];
        d[i] = double(q[i]) - p[i];
        s[i] = double(p[i]) - t.a[i];
    }
    auto cross = [](const double *u, const double *v, double *r) {
        r[0] = u[1] * v[2] - u[2] * v[1];
        r[1] = u[2] * v[0] - u[0] * v[2];
        r[2] = u[0] * v[1] - u[1] * v[0];
    };
    auto dot = [](const double *u, const double *v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
    double h[3], k[3];
    cross(d, e2, h);
    // Möller-Trumbore: det is zero when the edge runs parallel to the triangle's plane. Such an
    // edge counts as no crossing and leaves margin as it was.
    const double det = dot(e1, h);
    if (std::fabs(det) < 1e-9)
        return false;
    // u and v are the barycentric weights of t.b and t.c at the crossing, and w is the position
    // along the edge, 0 at p and 1 at q.
    const double u = dot(s, h) / det;
    cross(s, e1, k);
    const double v = dot(d, k) / det;
    const double w = dot(e2, k) / det;
    // Lowers the caller's margin rather than replacing it, so the value must be set before the
    // first call. With u = 0.2, v = 0.3 and w = 0.5 the distances to a change are 0.2, 0.3, 0.5,
    // 0.5 and 0.5, so margin drops to at most 0.2.
    margin = std::fmin(margin, std::fmin(std::fmin(std::fabs(u), std::fabs(v)), std::fabs(1 - u - v)));
    margin = std::fmin(margin, std::fmin(std::fabs(w), std::fabs(1 - w)));
    return u >= 0 && v >= 0 && u + v <= 1 && w >= 0 && w <= 1;
}

bool ReferenceFacesMeet(const Tri &s, const Tri &t, double &margin) {
    // Larger than any real margin, so the first edge that is not parallel sets it.
    margin = 1e30;
    bool meet = false;
    const YxVector sv[3] = {s.a, s.b, s.c}, tv[3] = {t.a, t.b, t.c};
    for (int i = 0; i < 3; ++i) {
        // Edges of both triangles are tried, since one can be pierced without its own edges
        // passing through the other. The |= operator does not short-circuit, so margin covers the
        // remaining edges even after a crossing is found.
        meet |= EdgeThroughTriangle(sv[i], sv[(i + 1) % 3], t, margin);
        meet |= EdgeThroughTriangle(tv[i], tv[(i + 1) % 3], s, margin);
    }
    return meet;
}

} // namespace

TEST(YxIntersectFace, FaceFaceCases) {
    // Lies in the plane y = 0. At z = 0 it spans x from -1.2 to 1.2, which places the piercing
    // edge at the origin well inside.
    const Tri ground{{-2, 0, -2}, {2, 0, -2}, {0, 0, 3}};
    struct Case {
        const char *what;
        Tri other;
        int result;
    };
    // Touching counts as meeting, both in one plane and across planes. Coplanar pairs need a
    // containment check besides edge crossings, as a small triangle inside a large one crosses
    // none of its edges.
    const Case cases[] = {
        {"piercing", {{0, -1, 0}, {0, 1, 0}, {1, 1, 0.5f}}, 1},
        {"wholly above", {{0, 1, 0}, {0, 2, 0}, {1, 2, 0.5f}}, 0},
        {"crossing the plane beside the triangle", {{5, -1, 0}, {5, 1, 0}, {6, 1, 0.5f}}, 0},
        {"crossing planes, one shared vertex", {{0, 0, 3}, {0, 2, 3}, {1, 2, 5}}, 1},
        {"vertex resting on the face", {{0, 0, 0}, {1, 2, 0}, {-1, 2, 0.5f}}, 1},
        {"edge lying in the face", {{-1, 0, 0}, {1, 0, 0}, {0, 2, 0.5f}}, 1},
        {"coplanar overlapping", {{0, 0, 0}, {3, 0, 1}, {-3, 0, 1}}, 1},
        {"coplanar, wholly inside (no edge crossing)", {{-0.1f, 0, 0}, {0.1f, 0, 0}, {0, 0, 0.2f}}, 1},
        {"coplanar, containing the first", {{-20, 0, -20}, {20, 0, -20}, {0, 0, 30}}, 1},
        {"coplanar apart", {{10, 0, 0}, {11, 0, 0}, {10, 0, 1}}, 0},
        {"coplanar, touching at a vertex", {{2, 0, -2}, {3, 0, -2}, {3, 0, -1}}, 1},
        {"parallel planes", {{-2, 1e-3f, -2}, {2, 1e-3f, -2}, {0, 1e-3f, 3}}, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FaceFace(ground, c.other), c.result) << c.what;
        // The answer must not depend on which triangle comes first.
        EXPECT_EQ(FaceFace(c.other, ground), c.result) << c.what << " (swapped)";
    }
}

TEST(YxIntersectFace, FaceFaceAgreesWithEdgeCrossingsOnRandomTriangles) {
    std::mt19937 rng(1162);
    std::uniform_real_distribution<float> coord(-3.0f, 3.0f);
    int compared = 0, meeting = 0;
    for (int i = 0; i < 4000; ++i) {
        Tri s, t;
        for (YxVector *v : {&s.a, &s.b, &s.c, &t.a, &t.b, &t.c})
            v->Set(coord(rng), coord(rng), coord(rng));
        double margin;
        const bool expected = ReferenceFacesMeet(s, t, margin);
        // Near a tie, float and double may fairly decide differently, so these cases are not
        // compared.
        if (margin < 1e-3)
            continue;
        ++compared;
        meeting += expected;
        ASSERT_EQ(FaceFace(s, t), expected ? 1 : 0) << "case " << i;
    }
    // These floors keep the test from passing emptily: enough pairs must survive the margin
    // filter, and enough of them must really meet.
    EXPECT_GT(compared, 3500);
    EXPECT_GT(meeting, 300);
}

// The shared corner has identical coordinates in both triangles, so they touch exactly and a
// result of 0 is a miss.
TEST(YxIntersectFace, TrianglesSharingAVertexTouch) {
    for (bool sse : {false, true}) {
        ScopedPath path(sse);
        // Seeded inside the loop so that both settings get the same triangles.
        std::mt19937 rng(2024);
        std::uniform_real_distribution<float> coord(-3.0f, 3.0f);
        int missed = 0;
        for (int i = 0; i < 3000; ++i) {
            YxVector v[5];
            for (YxVector &p : v)
                p.Set(coord(rng), coord(rng), coord(rng));
            // The shared vertex is first in one triangle and last in the other.
            const Tri s{v[0], v[1], v[2]}, t{v[3], v[4], v[0]};
            YxVector n0 = s.Normal(), n1 = t.Normal();
            // The cross product's length is the product of both lengths times the sine of the
            // angle, so this skips planes within about 0.001 radian of parallel, whatever the
            // triangle sizes.
            if (Magnitude(CrossProduct(n0, n1)) < 1e-3f * Magnitude(n0) * Magnitude(n1))
                continue; // the planes must cross
            if (i % 2) {  // unit normals, through the path's own normalisation
                n0.Normalize();
                n1.Normalize();
            }
            // Misses are counted, so a failure gives one total per path instead of thousands of
            // messages.
            missed += YxIntersect::FaceFace(s.a, s.b, s.c, n0, t.a, t.b, t.c, n1) == 0;
            missed += YxIntersect::FaceFace(t.a, t.b, t.c, n1, s.a, s.b, s.c, n0) == 0;
        }
        EXPECT_EQ(missed, 0) << (sse ? "SSE" : "plain");
    }
}

// Rotating and shifting rounds the coordinates, so a touching corner may end up slightly off the
// face and must still count as contact. The cases with a gap of 0.01 bound the slack from the
// other side.
TEST(YxIntersectFace, TrianglesTouchingAtAPointIntersectInAnyPose) {
    const Tri ground{{0, 0, 0}, {4, 0, 0}, {0, 4, 0}};
    struct Case {
        const char *what;
        Tri other;
        int result;
    } cases[] = {
        {"a corner resting on the face", {{1, 1, 0}, {2, 1, 3}, {1, 2, 3}}, 1},
        {"a corner touching an edge from outside, across the plane", {{2, 0, 0}, {2, -1, 1}, {2, -1, -1}}, 1},
        {"the same a little apart", {{2, -0.01f, 0}, {2, -1, 1}, {2, -1, -1}}, 0},
        {"a corner a little above the face", {{1, 1, 0.01f}, {2, 1, 3}, {1, 2, 3}}, 0},
    };
    for (bool sse : {false, true}) {
        ScopedPath path(sse);
        std::mt19937 rng(77);
        std::uniform_real_distribution<float> angle(0.0f, 6.2831853f), offset(-5.0f, 5.0f);
        for (const Case &c : cases) {
            int wrong = 0;
            for (int i = 0; i < 500; ++i) {
                const YxVector axis = RandomUnit(rng), shift(offset(rng), offset(rng), offset(rng));
                const float turn = angle(rng);
                // Both triangles get the same turn and shift, so their relation stays the same
                // apart from rounding.
                auto pose = [&](const Tri &t) {
                    return Tri{RotateAbout(t.a, axis, turn) + shift, RotateAbout(t.b, axis, turn) + shift,
                               RotateAbout(t.c, axis, turn) + shift};
                };
                const Tri s = pose(ground), t = pose(c.other);
                // Taken from the posed corners, so the normals carry the same rounding as the
                // points. Odd rounds use unit length and even rounds the raw length, and the
                // result must be the same for both.
                YxVector n0 = s.Normal(), n1 = t.Normal();
                if (i % 2) {
                    n0.Normalize();
                    n1.Normalize();
                }
                wrong += YxIntersect::FaceFace(s.a, s.b, s.c, n0, t.a, t.b, t.c, n1) != c.result;
                wrong += YxIntersect::FaceFace(t.a, t.b, t.c, n1, s.a, s.b, s.c, n0) != c.result;
            }
            EXPECT_EQ(wrong, 0) << c.what << (sse ? " (SSE)" : " (plain)");
        }
    }
}

TEST(YxIntersectPlanes, BoxPlaneAndThreePlanes) {
    const YxBbox box(YxVector(-1, 0, -1), YxVector(1, 2, 1));
    // The box spans y from 0 to 2. The three planes lie at y = 1, y = 0 and y = -0.5, so contact
    // at the lower face counts as a hit.
    EXPECT_EQ(YxIntersect::BoxPlane(box, YxPlane(YxVector(0, 1, 0), -1)), 1);   // cuts
    EXPECT_EQ(YxIntersect::BoxPlane(box, YxPlane(YxVector(0, 1, 0), 0)), 1);    // touches from below
    EXPECT_EQ(YxIntersect::BoxPlane(box, YxPlane(YxVector(0, 1, 0), 0.5f)), 0); // apart
    YxMatrix lift = YxMatrix::Identity();
    // Row 3 carries the translation, which moves the box to y from 10 to 12. The plane y = 1 now
    // misses it and y = 11 cuts it.
    lift[3].Set(0, 10, 0, 1);
    EXPECT_EQ(YxIntersect::BoxPlane(box, lift, YxPlane(YxVector(0, 1, 0), -1)), 0);
    EXPECT_EQ(YxIntersect::BoxPlane(box, lift, YxPlane(YxVector(0, 1, 0), -11)), 1);

    YxVector p = kUntouched;
    // Solves x - 1 = 0, 2y + 4 = 0 and z - 3 = 0, giving (1, -2, 3). The second normal has length
    // 2, so unit length is not required.
    EXPECT_EQ(YxIntersect::Planes(YxPlane(YxVector(1, 0, 0), -1), YxPlane(YxVector(0, 2, 0), 4),
                                  YxPlane(YxVector(0, 0, 1), -3), p),
              1);
    EXPECT_EQ(p, YxVector(1, -2, 3));

    p = kUntouched;
    // The first two normals are parallel, so no single point exists and p must stay as it was.
    EXPECT_EQ(YxIntersect::Planes(YxPlane(YxVector(0, 1, 0), 0), YxPlane(YxVector(0, 2, 0), 1),
                                  YxPlane(YxVector(1, 0, 0), 0), p),
              0);
    EXPECT_EQ(p, kUntouched);

    std::mt19937 rng(3);
    std::uniform_real_distribution<float> d(-20.0f, 20.0f);
    for (int i = 0; i < 200; ++i) {
        const YxPlane planes[3] = {YxPlane(RandomUnit(rng), d(rng)), YxPlane(RandomUnit(rng), d(rng)),
                                   YxPlane(RandomUnit(rng), d(rng))};
        // The determinant of the three unit normals is near 0 when they almost share a plane. The
        // meeting point is then far away or poorly fixed, so those sets are skipped.
        const double det = Det3([&] {
            YxMatrix m = YxMatrix::Identity();
            for (int k = 0; k < 3; ++k)
                m[k].Set(planes[k].m_Normal.x, planes[k].m_Normal.y, planes[k].m_Normal.z, 0);
            return m;
        }());
        if (std::fabs(det) < 0.2)
            continue;
        ASSERT_EQ(YxIntersect::Planes(planes[0], planes[1], planes[2], p), 1);
        for (const YxPlane &plane : planes)
            EXPECT_NEAR(plane.Classify(p), 0.0f, 1e-3) << i;
    }
}

TEST(YxIntersectPlanes, ParallelNormalsInAnyPositionMeetNowhere) {
    const YxVector n(0.1f, 0.2f, 0.3f), other(0.3f, -0.5f, 0.7f);
    // Puts the parallel pair in each possible position, since rounding can leave a determinant
    // slightly off zero in one order and exactly zero in another.
    const YxVector orders[3][3] = {{n, n * 2.0f, other}, {n, other, n * 2.0f}, {other, n, n * 2.0f}};
    for (const auto &normals : orders)
        for (float scale : {1.0f, 1e-3f, 1e3f}) {
            YxVector p = kUntouched;
            EXPECT_EQ(YxIntersect::Planes(YxPlane(normals[0] * scale, 1), YxPlane(normals[1] * scale, -2),
                                          YxPlane(normals[2] * scale, 3), p),
                      0)
                << scale;
            EXPECT_EQ(p, kUntouched);
        }
    // Small but independent normals still meet.
    YxVector p;
    // This determinant is just 1e-9, yet the planes do meet at x = 1 and z = -2. A fixed cutoff on
    // the determinant could not both accept this and reject the parallel normals scaled by 1e3.
    ASSERT_EQ(YxIntersect::Planes(YxPlane(YxVector(1e-3f, 0, 0), -1e-3f), YxPlane(YxVector(0, 1e-3f, 0), 0),
                                  YxPlane(YxVector(0, 0, 1e-3f), 2e-3f), p),
              1);
    EXPECT_NEAR(p.x, 1.0f, 1e-5);
    EXPECT_NEAR(p.z, -2.0f, 1e-5);
}

TEST(YxIntersectSphere, SphereAgainstBox) {
    const YxBbox box(YxVector(0, 0, 0), YxVector(2, 2, 2));
    struct Case {
        YxSphere sphere;
        int result;
    };
    // The distance runs from the center to the nearest point of the box. From (3, 3, 3) that is
    // the corner (2, 2, 2), at sqrt(3). From (-1, 1, -1) it is (0, 1, 0) on an edge, at about
    // 1.414, within the radius 1.5.
    const Case cases[] = {
        {{{1, 1, 1}, 0.1f}, 1},                     // center inside
        {{{3, 1, 1}, 1.0f}, 1},                     // touching a face
        {{{3, 1, 1}, 0.999f}, 0},                   // just short of a face
        {{{3, 3, 3}, std::sqrt(3.0f) * 1.001f}, 1}, // reaching a corner
        {{{3, 3, 3}, std::sqrt(3.0f) * 0.999f}, 0}, // short of a corner, though past each face's plane
        {{{-1, 1, -1}, 1.5f}, 1},                   // over an edge
    };
    for (const Case &c : cases)
        EXPECT_EQ(YxIntersect::SphereAABB(c.sphere, box), c.result)
            << c.sphere.m_Center.x << "," << c.sphere.m_Center.y << "," << c.sphere.m_Center.z << " r "
            << c.sphere.m_Radius;
}

// The result is the number of crossings of the whole line, so points behind the origin count too.
// in1 comes first along the direction, and a tangent leaves in2 untouched.
TEST(YxIntersectSphere, RayLineThroughSphere) {
    const YxSphere sphere(YxVector(0, 1, 0), 1.0f);
    struct Case {
        const char *what;
        YxRay ray;
        int result;
        YxVector in1, in2;
    };
    const Case cases[] = {
        {"miss", Ray(YxVector(-5, 3, 0), YxVector(1, 0, 0)), 0, kUntouched, kUntouched},
        {"tangent", Ray(YxVector(-5, 0, 0), YxVector(1, 0, 0)), 1, YxVector(0, 0, 0), kUntouched},
        {"through the center", Ray(YxVector(-5, 1, 0), YxVector(1, 0, 0)), 2, YxVector(-1, 1, 0),
         YxVector(1, 1, 0)},
        {"direction not normalised", Ray(YxVector(-5, 1, 0), YxVector(4, 0, 0)), 2, YxVector(-1, 1, 0),
         YxVector(1, 1, 0)},
        {"origin beyond, pointing away: the line still crosses", Ray(YxVector(5, 1, 0), YxVector(1, 0, 0)), 2,
         YxVector(-1, 1, 0), YxVector(1, 1, 0)},
        {"origin inside", Ray(YxVector(0, 1, 0), YxVector(0, 0, -1)), 2, YxVector(0, 1, 1),
         YxVector(0, 1, -1)},
    };
    for (const Case &c : cases) {
        YxVector in1 = kUntouched, in2 = kUntouched;
        EXPECT_EQ(YxIntersect::RaySphere(c.ray, sphere, &in1, &in2), c.result) << c.what;
        ExpectNear(in1, c.in1, 1e-5, c.what);
        ExpectNear(in2, c.in2, 1e-5, c.what);
        // Both output pointers may be null when just the count is wanted.
        EXPECT_EQ(YxIntersect::RaySphere(c.ray, sphere, nullptr, nullptr), c.result) << c.what;
    }
}

// Both spheres move in a straight line over one step, and t1 and t2 are the fractions of it at
// which contact begins and ends. The result is 1 when contact begins within the step, even if it
// ends later.
TEST(YxIntersectSphere, MovingSpheres) {
    const float untouched = -9.0f;
    struct Case {
        const char *what;
        YxSphere s1;
        YxVector end1;
        YxSphere s2;
        YxVector end2;
        int result;
        float t1, t2;
    };
    const YxSphere a({0, 0, 0}, 1.0f);
    // In the third case the gap of 10 closes by 20 per step and the radii sum to 2, so contact
    // runs from 8 / 20 = 0.4 to 12 / 20 = 0.6. Times outside the step are still written, as 4 and
    // 6 show, but paths that never come close enough write none. Equal motion has no closing speed
    // to divide by and gives 0 for both times.
    const Case cases[] = {
        {"already touching", a, {5, 0, 0}, {{2, 0, 0}, 1.0f}, {2, 0, 0}, 1, 0.0f, 0.0f},
        {"already overlapping", a, {0, 0, 0}, {{1, 0, 0}, 1.0f}, {1, 0, 0}, 1, 0.0f, 0.0f},
        {"meet during the step", a, {0, 0, 0}, {{10, 0, 0}, 1.0f}, {-10, 0, 0}, 1, 0.4f, 0.6f},
        {"both move", a, {5, 0, 0}, {{10, 0, 0}, 1.0f}, {5, 0, 0}, 1, 0.8f, 1.2f},
        {"meet only after the step", a, {0, 0, 0}, {{10, 0, 0}, 1.0f}, {8, 0, 0}, 0, 4.0f, 6.0f},
        {"moving apart", a, {0, 0, 0}, {{10, 0, 0}, 1.0f}, {20, 0, 0}, 0, -1.2f, -0.8f},
        {"passing beside", a, {0, 0, 0}, {{10, 5, 0}, 1.0f}, {-10, 5, 0}, 0, untouched, untouched},
        {"grazing", a, {0, 0, 0}, {{10, 2, 0}, 1.0f}, {-10, 2, 0}, 1, 0.5f, 0.5f},
        {"same motion, apart", a, {3, 0, 0}, {{10, 0, 0}, 1.0f}, {13, 0, 0}, 0, 0.0f, 0.0f},
    };
    for (const Case &c : cases) {
        float t1 = untouched, t2 = untouched;
        EXPECT_EQ(YxIntersect::SphereSphere(c.s1, c.end1, c.s2, c.end2, &t1, &t2), c.result) << c.what;
        EXPECT_NEAR(t1, c.t1, 1e-5) << c.what;
        EXPECT_NEAR(t2, c.t2, 1e-5) << c.what;
        EXPECT_EQ(YxIntersect::SphereSphere(c.s1, c.end1, c.s2, c.end2, nullptr, nullptr), c.result)
            << c.what;
    }
}
