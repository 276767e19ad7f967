/*
 * Tests closest distances between pairs of lines, rays and segments, and from a point to each of
 * them. All three kinds share one type, an origin and a direction, and differ in the range of the
 * parameter: unlimited, from 0 up, or 0 to 1. Random pairs go against a slow numerical minimum
 * worked out in doubles, while parallel pairs, which can have many closest points, go against
 * fixed answers. Squared and plain forms are held to the same parameters.
 */
#include "foundation/geometry/YxDistance.h"

#include "foundation/testing/YxIntersectTestSupport.h"
#include "foundation/testing/YxMathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace mathtest;
using geomtest::Ray;

namespace {

using PairDistance = float (*)(const YxRay &, const YxRay &, float *, float *);
using PointDistance = float (*)(const YxVector &, const YxRay &, float *);

// How far a parameter may run. It counts in lengths of the direction vector, so a segment ends at
// origin + direction, and directions need not be unit vectors.
enum Reach { kLine, kRay, kSegment };

struct PairForm {
    const char *name;
    PairDistance square, plain;
    Reach r0, r1;
};

const PairForm kPairs[] = {
    {"line-line", YxDistance::LineLineSquareDistance, YxDistance::LineLineDistance, kLine, kLine},
    {"line-ray", YxDistance::LineRaySquareDistance, YxDistance::LineRayDistance, kLine, kRay},
    {"line-segment", YxDistance::LineSegmentSquareDistance, YxDistance::LineSegmentDistance, kLine, kSegment},
    {"ray-ray", YxDistance::RayRaySquareDistance, YxDistance::RayRayDistance, kRay, kRay},
    {"ray-segment", YxDistance::RaySegmentSquareDistance, YxDistance::RaySegmentDistance, kRay, kSegment},
    {"segment-segment", YxDistance::SegmentSegmentSquareDistance, YxDistance::SegmentSegmentDistance,
     kSegment, kSegment},
};

// The bound stands in for minus infinity. The random pairs stay well inside it: origins at most 35
// apart, directions at least 0.5 long and a sine of at least 0.1 limit the parameter to about 35 /
// (0.5 * 0.1) = 700.
double Lo(Reach r) {
    return r == kLine ? -1e4 : 0.0;
}
double Hi(Reach r) {
    return r == kSegment ? 1.0 : 1e4;
}

double PointGap2(const YxRay &a, double s, const YxRay &b, double t) {
    double sum = 0;
    for (int i = 0; i < 3; ++i) {
        const double d = (a.m_Origin[i] + s * a.m_Direction[i]) - (b.m_Origin[i] + t * b.m_Direction[i]);
        sum += d * d;
    }
    return sum;
}

// The smallest squared distance over the parameter ranges: for a fixed s the
// best t is the clamped projection, and the resulting function of s is
// convex, so a ternary search in doubles finds its minimum.
double ReferencePair(const YxRay &a, Reach ra, const YxRay &b, Reach rb) {
    // Projects the point of a at s onto b. A direction of zero length would give 0 / 0, so callers
    // have to keep such pairs out.
    auto bestT = [&](double s) {
        double num = 0, den = 0;
        for (int i = 0; i < 3; ++i) {
            const double d = (a.m_Origin[i] + s * a.m_Direction[i]) - b.m_Origin[i];
            num += d * b.m_Direction[i];
            den += double(b.m_Direction[i]) * b.m_Direction[i];
        }
        // Clamping gives the true best t because the squared distance is a parabola in t: when its
        // lowest point is out of range, the nearer end is best.
        return std::fmin(std::fmax(num / den, Lo(rb)), Hi(rb));
    };
    auto f = [&](double s) { return PointGap2(a, s, b, bestT(s)); };
    double lo = Lo(ra), hi = Hi(ra);
    // Each round keeps two thirds of the interval. Even from 20000 wide, 300 rounds shrink it
    // below what a double can resolve.
    for (int i = 0; i < 300; ++i) {
        const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        // A convex f with f(m1) < f(m2) cannot have its minimum beyond m2, so the right third
        // goes. On a tie a minimum lies between the two, and dropping the left third loses
        // nothing.
        if (f(m1) < f(m2))
            hi = m2;
        else
            lo = m1;
    }
    return f((lo + hi) / 2);
}

} // namespace

TEST(YxDistancePairs, AgreeWithAReferenceMinimumOnRandomPairs) {
    std::mt19937 rng(163);
    std::uniform_real_distribution<float> pos(-10.0f, 10.0f), dir(-5.0f, 5.0f);
    for (const PairForm &form : kPairs) {
        for (int i = 0; i < 1500; ++i) {
            const YxRay a =
                Ray(YxVector(pos(rng), pos(rng), pos(rng)), YxVector(dir(rng), dir(rng), dir(rng)));
            const YxRay b =
                Ray(YxVector(pos(rng), pos(rng), pos(rng)), YxVector(dir(rng), dir(rng), dir(rng)));
            const double la = SquareMagnitude(a.m_Direction), lb = SquareMagnitude(b.m_Direction);
            const double ab = DotProduct(a.m_Direction, b.m_Direction);
            // la * lb - ab * ab is la * lb times the squared sine of the angle, so pairs within
            // about 5.7 degrees of parallel are skipped, as are directions shorter than 0.5.
            if (la < 0.25 || lb < 0.25 || la * lb - ab * ab < 1e-2 * la * lb)
                continue; // nearly parallel pairs have their own cases
            float s = -99, t = -99;
            const float d2 = form.square(a, b, &s, &t);
            const double ref = ReferencePair(a, form.r0, b, form.r1);
            const double tol = 2e-4 * (1.0 + SquareMagnitude(a.m_Origin - b.m_Origin));
            ASSERT_NEAR(d2, ref, tol) << form.name << " case " << i;
            EXPECT_GE(s, Lo(form.r0)) << form.name;
            EXPECT_LE(s, Hi(form.r0)) << form.name;
            EXPECT_GE(t, Lo(form.r1)) << form.name;
            EXPECT_LE(t, Hi(form.r1)) << form.name;
            // The distance and the parameters are tested apart: a right distance returned with the
            // parameters of another point pair fails here.
            EXPECT_NEAR(PointGap2(a, s, b, t), ref, tol) << form.name << ": the parameters give the distance";
        }
    }
}

TEST(YxDistancePairs, PlainFormsAreSquareRootsWithTheSameOutputs) {
    const YxRay a = Ray(YxVector(0, 0, 0), YxVector(1, 0, 0));
    // The lines come closest at s = 3, t = 0.5 with squared distance 4. Where the first is a
    // segment, s stops at 1 and the result is 2 * 2 + 2 * 2 = 8.
    const YxRay b = Ray(YxVector(3, 2, -1), YxVector(0, 0, 2));
    for (const PairForm &form : kPairs) {
        // The two calls start from different values, so an output left unwritten cannot compare
        // equal by chance.
        float s1 = -1, t1 = -1, s2 = -2, t2 = -2;
        const float sq = form.square(a, b, &s1, &t1);
        EXPECT_FLOAT_EQ(form.plain(a, b, &s2, &t2), std::sqrt(sq)) << form.name;
        EXPECT_EQ(s1, s2) << form.name;
        EXPECT_EQ(t1, t2) << form.name;
        EXPECT_EQ(form.square(a, b, nullptr, nullptr), sq) << form.name << ": outputs are optional";
        EXPECT_EQ(form.plain(a, b, nullptr, nullptr), std::sqrt(sq)) << form.name;
    }
}

TEST(YxDistancePairs, KnownPairs) {
    struct Case {
        const char *what;
        PairDistance test;
        YxRay a, b;
        float d2, s, t;
    };
    const YxVector x(1, 0, 0);
    // In the second case the lines would meet best at s = 3, which is clamped to 1; with t = 0.5
    // the gap (2, 0, 1) gives 5. The parallel cases pin one pair out of several: for the ray
    // behind a same-way segment, s = 3, t = 0 is as close as the expected s = 5, t = 1. Choosing
    // another pair keeps the distance but fails on the parameters.
    const Case cases[] = {
        {"crossing lines at right angles", YxDistance::LineLineSquareDistance, Ray({0, 0, 0}, x),
         Ray({0, 1, 0}, {0, 0, 1}), 1, 0, 0},
        {"segments meeting at a clamped end", YxDistance::SegmentSegmentSquareDistance, Ray({0, 0, 0}, x),
         Ray({3, -1, 1}, {0, 2, 0}), 5, 1, 0.5f},
        {"ray clamped at its origin", YxDistance::RayRaySquareDistance, Ray({0, 0, 0}, x),
         Ray({-2, 5, 1}, {0, -1, 0}), 5, 0, 5},
        // Parallel pairs: one fixed choice among the closest pairs.
        {"parallel lines", YxDistance::LineLineSquareDistance, Ray({0, 0, 0}, x), Ray({5, 1, 0}, {2, 0, 0}),
         1, 5, 0},
        {"parallel line and ray", YxDistance::LineRaySquareDistance, Ray({0, 0, 0}, x),
         Ray({5, 1, 0}, {-1, 0, 0}), 1, 5, 0},
        {"parallel line and segment", YxDistance::LineSegmentSquareDistance, Ray({0, 0, 0}, x),
         Ray({5, 1, 0}, {3, 0, 0}), 1, 5, 0},
        {"opposite rays facing", YxDistance::RayRaySquareDistance, Ray({0, 0, 0}, x),
         Ray({5, 1, 0}, {-1, 0, 0}), 1, 5, 0},
        {"opposite rays apart", YxDistance::RayRaySquareDistance, Ray({0, 0, 0}, x),
         Ray({-5, 1, 0}, {-1, 0, 0}), 26, 0, 0},
        {"same-way rays, first ahead", YxDistance::RayRaySquareDistance, Ray({3, 0, 0}, x),
         Ray({0, 1, 0}, {2, 0, 0}), 1, 0, 1.5f},
        {"same-way rays, second ahead", YxDistance::RayRaySquareDistance, Ray({0, 0, 0}, x),
         Ray({3, 1, 0}, {2, 0, 0}), 1, 3, 0},
        {"ray facing an opposite segment", YxDistance::RaySegmentSquareDistance, Ray({0, 0, 0}, x),
         Ray({5, 1, 0}, {-2, 0, 0}), 1, 5, 0},
        {"ray away from an opposite segment", YxDistance::RaySegmentSquareDistance, Ray({0, 0, 0}, x),
         Ray({-1, 1, 0}, {-2, 0, 0}), 2, 0, 0},
        {"ray beyond a same-way segment", YxDistance::RaySegmentSquareDistance, Ray({5, 0, 0}, x),
         Ray({0, 1, 0}, {2, 0, 0}), 10, 0, 1},
        {"ray behind a same-way segment", YxDistance::RaySegmentSquareDistance, Ray({0, 0, 0}, x),
         Ray({3, 1, 0}, {2, 0, 0}), 1, 5, 1},
        {"opposite segments apart", YxDistance::SegmentSegmentSquareDistance, Ray({0, 0, 0}, x),
         Ray({-1, 1, 0}, {-1, 0, 0}), 2, 0, 0},
        {"opposite segments, start within", YxDistance::SegmentSegmentSquareDistance,
         Ray({0, 0, 0}, {2, 0, 0}), Ray({1, 1, 0}, {-1, 0, 0}), 1, 0.5f, 0},
        {"opposite segments, end to end", YxDistance::SegmentSegmentSquareDistance, Ray({0, 0, 0}, x),
         Ray({5, 1, 0}, {-1, 0, 0}), 10, 1, 1},
        {"opposite segments, end within", YxDistance::SegmentSegmentSquareDistance, Ray({0, 0, 0}, x),
         Ray({3, 1, 0}, {-4, 0, 0}), 1, 1, 0.5f},
        {"same-way segments apart on one line", YxDistance::SegmentSegmentSquareDistance, Ray({0, 0, 0}, x),
         Ray({3, 0, 0}, x), 4, 1, 0},
        {"same-way segments, second starts within", YxDistance::SegmentSegmentSquareDistance,
         Ray({0, 0, 0}, {4, 0, 0}), Ray({2, 1, 0}, {4, 0, 0}), 1, 0.5f, 0},
        {"same-way segments, second wholly behind", YxDistance::SegmentSegmentSquareDistance,
         Ray({5, 0, 0}, x), Ray({0, 1, 0}, {2, 0, 0}), 10, 0, 1},
        {"same-way segments, first starts within", YxDistance::SegmentSegmentSquareDistance,
         Ray({1, 0, 0}, x), Ray({0, 1, 0}, {4, 0, 0}), 1, 0, 0.25f},
    };
    for (const Case &c : cases) {
        float s = -99, t = -99;
        EXPECT_FLOAT_EQ(c.test(c.a, c.b, &s, &t), c.d2) << c.what;
        EXPECT_FLOAT_EQ(s, c.s) << c.what;
        EXPECT_FLOAT_EQ(t, c.t) << c.what;
    }
}

TEST(YxDistancePoints, PointAgainstLineRayAndSegment) {
    struct Case {
        const char *what;
        PointDistance square, plain;
        YxVector p;
        float d2, t;
    };
    // The segment runs from x = 1 to x = 3, so t = (p.x - 1) / 2 before clamping. For p = (5, 0,
    // 1) that is 2, cut to 1 on the segment, and the gap (2, 0, 1) gives 5. The ray has no upper
    // limit and keeps t = 10 at p.x = 21.
    const YxRay r = Ray({1, 0, 0}, {2, 0, 0});
    const Case cases[] = {
        {"line, beside",
         YxDistance::PointLineSquareDistance,
         YxDistance::PointLineDistance,
         {2, 3, 0},
         9,
         0.5f},
        {"line, behind its origin",
         YxDistance::PointLineSquareDistance,
         YxDistance::PointLineDistance,
         {-3, 0, 4},
         16,
         -2},
        {"ray, behind its origin",
         YxDistance::PointRaySquareDistance,
         YxDistance::PointRayDistance,
         {-3, 0, 3},
         25,
         0},
        {"ray, far along",
         YxDistance::PointRaySquareDistance,
         YxDistance::PointRayDistance,
         {21, 1, 0},
         1,
         10},
        {"segment, behind",
         YxDistance::PointSegmentSquareDistance,
         YxDistance::PointSegmentDistance,
         {0, 1, 0},
         2,
         0},
        {"segment, beyond its end",
         YxDistance::PointSegmentSquareDistance,
         YxDistance::PointSegmentDistance,
         {5, 0, 1},
         5,
         1},
        {"segment, beside",
         YxDistance::PointSegmentSquareDistance,
         YxDistance::PointSegmentDistance,
         {2.5f, 0, 2},
         4,
         0.75f},
    };
    for (const Case &c : cases) {
        float t = -99, t2 = -98;
        EXPECT_FLOAT_EQ(c.square(c.p, r, &t), c.d2) << c.what;
        EXPECT_FLOAT_EQ(t, c.t) << c.what;
        EXPECT_FLOAT_EQ(c.plain(c.p, r, &t2), std::sqrt(c.d2)) << c.what;
        EXPECT_EQ(t2, t) << c.what;
        EXPECT_FLOAT_EQ(c.square(c.p, r, nullptr), c.d2) << c.what;
    }
    // The point sits straight above the start, so t is 0 by projection, not by clamping; the start
    // value of -1 shows that it was written.
    float t = -1;
    EXPECT_FLOAT_EQ(YxDistance::PointSegmentDistance({0, 3, 0}, Ray({0, 0, 0}, {1, 0, 0}), &t), 3.0f);
    EXPECT_EQ(t, 0.0f);
}
