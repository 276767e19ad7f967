/*
 * Tests the YxIntersect functions that match boxes against boxes, triangles, rays and frustums.
 * Each group first runs cases with hand-worked answers, then random cases judged by a slower
 * reference: SolidsMeet on explicit solids, CrossBox for lines, or ReferenceFaceMeetsBox for
 * triangles. The reference is usually run on a slightly larger and a slightly smaller box, and a
 * case is used only when both agree, which drops those that rounding could decide. Counters at the
 * end make sure enough cases of each outcome were compared. Some frustum tests also pin answers
 * that are deliberately coarse.
 */
#include "foundation/geometry/YxFrustum.h"
#include "foundation/geometry/YxIntersect.h"

#include "foundation/testing/YxIntersectTestSupport.h"
#include "foundation/testing/YxMathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace mathtest;
using namespace geomtest;

namespace {

const YxBbox kCube(YxVector(-1.0f), YxVector(1.0f));

// Takes the first three matrix rows as axes and ignores the fourth. The rows should be at right
// angles and of length 1, because extents are half-sizes measured along them.
YxOBB Obb(const YxVector &center, const YxMatrix &rotation, const YxVector &extents) {
    YxOBB o;
    o.m_Center = center;
    for (int i = 0; i < 3; ++i) {
        o.m_Axis[i] = YxVector(rotation[i].x, rotation[i].y, rotation[i].z);
        o.m_Extents[i] = extents[i];
    }
    return o;
}

YxBbox RandomBox(std::mt19937 &rng, float spread, float minSize, float maxSize) {
    std::uniform_real_distribution<float> pos(-spread, spread), size(minSize, maxSize);
    // The sizes are half-sizes, so a box can be twice maxSize wide. The order in which the
    // arguments draw from rng is up to the compiler, so a seed need not give the same boxes
    // everywhere.
    const YxVector c(pos(rng), pos(rng), pos(rng)), h(size(rng), size(rng), size(rng));
    return YxBbox(c - h, c + h);
}

// The line's crossing of the box in doubles: the parameter interval
// [lo, hi] inside the box and the axis of the face at each end.
struct LineCrossing {
    bool meets = false;
    // Starts as the whole line, and each axis narrows it. An axis of -1 means no face has limited
    // that end yet.
    double lo = -1e300, hi = 1e300;
    int loAxis = -1, hiAxis = -1;
};

// Cuts the line by the pair of faces on each axis in turn and keeps the common interval. The box
// is resized about its centre by scale, which lets callers ask the same question with a margin.
LineCrossing CrossBox(const YxRay &r, const YxBbox &b, double scale) {
    LineCrossing c;
    const D3 center = (D3(b.Max) + D3(b.Min)) * 0.5, h = (D3(b.Max) - D3(b.Min)) * (0.5 * scale);
    for (int i = 0; i < 3; ++i) {
        const double o = r.m_Origin[i], d = r.m_Direction[i];
        const double mn = center[i] - h[i], mx = center[i] + h[i];
        // A line parallel to these faces has no crossing to divide for. It misses if it runs
        // outside them, and the early return leaves meets false; otherwise this axis sets no
        // limit.
        if (d == 0) {
            if (o < mn || o > mx)
                return c;
            continue;
        }
        // The minimum and maximum put the entry first whichever way the line runs. From x = -5
        // with direction 1, the cube's faces give 4 and 6.
        const double t1 = std::fmin((mn - o) / d, (mx - o) / d), t2 = std::fmax((mn - o) / d, (mx - o) / d);
        // The strict comparison lets the earlier axis keep a tie, so a line through an edge
        // reports x before y.
        if (t1 > c.lo) {
            c.lo = t1;
            c.loAxis = i;
        }
        if (t2 < c.hi) {
            c.hi = t2;
            c.hiAxis = i;
        }
    }
    // An interval of zero length, where the line only touches an edge or corner, still counts.
    c.meets = c.lo <= c.hi;
    return c;
}

// Sets which parameters count: from 0 up for a ray, 0 to 1 for a segment, and no limit for a line.
enum class Reach { Ray, Segment, Line };

// What each of the two forms must answer: the plain intersection, and the
// slab form's 0, 1 or -1.
void Expected(const LineCrossing &c, Reach reach, int &meets, int &slab) {
    switch (reach) {
    case Reach::Line:
        // A line has no start that could be inside, so its slab answer is never -1.
        meets = slab = c.meets;
        return;
    case Reach::Ray:
        meets = c.meets && c.hi >= 0;
        // The entry is ahead of the origin for 1. Otherwise the ray starts in the box and gets -1.
        slab = !meets ? 0 : c.lo > 0 ? 1 : -1;
        return;
    case Reach::Segment:
        meets = c.meets && c.hi >= 0 && c.lo <= 1;
        // A segment with its entry before 0 and its exit after 1 lies wholly inside: it meets the
        // box, yet the slab form gives 0 because no face is crossed.
        slab = !meets || (c.lo < 0 && c.hi > 1) ? 0 : c.lo > 0 ? 1 : -1;
        return;
    }
}

// Pairs the two overloads that share a name; the pointer types select which one is meant.
struct Forms {
    Reach reach;
    int (*plain)(const YxRay &, const YxBbox &);
    int (*slab)(const YxRay &, const YxBbox &, YxVector &, YxVector *, YxVector *, YxVector *);
};

// The entries must stay in the order of Reach, since tests index this table with int(c.reach).
const Forms kForms[] = {
    {Reach::Ray, YxIntersect::RayBox, YxIntersect::RayBox},
    {Reach::Segment, YxIntersect::SegmentBox, YxIntersect::SegmentBox},
    {Reach::Line, YxIntersect::LineBox, YxIntersect::LineBox},
};

// The normal always points against the direction of travel, at the exit as well as the entry. A
// line moving along +x therefore has -x at both ends. It sets one component only and relies on a
// new vector being zero.
YxVector AxisNormal(int axis, float direction) {
    YxVector n;
    n[axis] = direction >= 0 ? -1.0f : 1.0f;
    return n;
}

} // namespace

TEST(YxIntersectBoxes, AxisAlignedBoxes) {
    struct Case {
        const char *what;
        YxBbox other;
        int result;
    };
    const Case cases[] = {
        {"overlapping", YxBbox(YxVector(0.5f), YxVector(3.0f)), 1},
        {"sharing a face", YxBbox(YxVector(1, -1, -1), YxVector(3, 1, 1)), 1},
        {"sharing only an edge", YxBbox(YxVector(1, 1, -1), YxVector(2, 2, 1)), 1},
        {"inside", YxBbox(YxVector(-0.5f), YxVector(0.5f)), 1},
        {"apart on x", YxBbox(YxVector(1.01f, -1, -1), YxVector(3, 1, 1)), 0},
        {"apart on y", YxBbox(YxVector(-1, -3, -1), YxVector(1, -1.01f, 1)), 0},
        {"apart on z", YxBbox(YxVector(-1, -1, 2), YxVector(1, 1, 3)), 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(YxIntersect::AABBAABB(kCube, c.other), c.result) << c.what;
        // Swapping the boxes must not change the answer.
        EXPECT_EQ(YxIntersect::AABBAABB(c.other, kCube), c.result) << c.what;
    }
}

TEST(YxIntersectBoxes, OrientedBoxesSeparatingAxes) {
    const YxMatrix identity = YxMatrix::Identity();
    const YxMatrix turnZ = RotationMatrix(YxVector(0, 0, 1), 3.14159265 / 4);
    // Axes for a box whose edge along (1, -1, 0) forms a ridge facing the
    // cube's edge at x = y = 1: only the cross product of the two edges,
    // (1, 1, 0), can separate them.
    const float h = std::sqrt(0.5f);
    YxMatrix ridge = YxMatrix::Identity();
    // The rows are the box's own axes: the first is the ridge edge, and the other two slope
    // equally away from the (1, 1, 0) direction.
    ridge[0].Set(h, -h, 0, 0);
    ridge[1].Set(0.5f, 0.5f, h, 0);
    ridge[2].Set(0.5f, 0.5f, -h, 0);
    auto ridgeAt = [&](float gap) {
        // Along the unit vector (h, h, 0) the cube reaches sqrt(2), and the ridge box reaches h +
        // h, also sqrt(2). At 2 * sqrt(2) they touch, and gap moves them apart or together.
        const float along = 2 * std::sqrt(2.0f) + gap;
        return Obb(YxVector(h * along, h * along, 0), ridge, YxVector(1, 1, 1));
    };
    const YxOBB cube = Obb(YxVector(0, 0, 0), identity, YxVector(1, 1, 1));
    const float r2 = std::sqrt(2.0f);
    struct Case {
        const char *what;
        YxOBB other;
        int result;
    };
    // Boxes that touch count as meeting. A cube turned 45 degrees reaches sqrt(2) along x, so a
    // centre at 1 + sqrt(2) just touches and 0.01 more separates them.
    const Case cases[] = {
        {"faces touching", Obb(YxVector(2, 0.3f, 0), identity, YxVector(1, 1, 1)), 1},
        {"apart along a face normal", Obb(YxVector(2.1f, 0, 0), identity, YxVector(1, 1, 1)), 0},
        {"turned, corner touching a face", Obb(YxVector(1 + r2, 0, 0), turnZ, YxVector(1, 1, 1)), 1},
        {"turned, corner short of a face", Obb(YxVector(1.01f + r2, 0, 0), turnZ, YxVector(1, 1, 1)), 0},
        {"edges crossed, apart", ridgeAt(0.02f), 0},
        {"edges crossed, overlapping", ridgeAt(-0.02f), 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(YxIntersect::OBBOBB(cube, c.other), c.result) << c.what;
        EXPECT_EQ(YxIntersect::OBBOBB(c.other, cube), c.result) << c.what;
        EXPECT_EQ(YxIntersect::AABBOBB(kCube, c.other), c.result) << c.what;
    }
}

TEST(YxIntersectBoxes, OrientedBoxesAgreeWithExactSolidsOnRandomCases) {
    std::mt19937 rng(1651);
    std::uniform_real_distribution<float> pos(-3.0f, 3.0f), size(0.1f, 2.0f);
    int compared = 0, meeting = 0;
    for (int i = 0; i < 3000; ++i) {
        const YxOBB a = Obb(YxVector(pos(rng), pos(rng), pos(rng)), RandomAffine(rng, Kind::Rotation),
                            YxVector(size(rng), size(rng), size(rng)));
        const YxOBB b = Obb(YxVector(pos(rng), pos(rng), pos(rng)), RandomAffine(rng, Kind::Rotation),
                            YxVector(size(rng), size(rng), size(rng)));
        const YxBbox box = RandomBox(rng, 3.0f, 0.1f, 2.0f);
        // The exact answer is taken with both boxes 0.2 percent larger and then 0.2 percent
        // smaller. When the two differ, the boxes are almost touching and the case is skipped.
        const bool grown = SolidsMeet(ObbSolid(a, 1.002), ObbSolid(b, 1.002));
        if (grown == SolidsMeet(ObbSolid(a, 0.998), ObbSolid(b, 0.998))) {
            ++compared;
            meeting += grown;
            ASSERT_EQ(YxIntersect::OBBOBB(a, b), grown ? 1 : 0) << "case " << i;
        }
        const bool boxGrown = SolidsMeet(BboxSolid(box, 1.002), ObbSolid(b, 1.002));
        // The same filter applies to the axis-aligned form, but these cases do not feed the
        // counters.
        if (boxGrown == SolidsMeet(BboxSolid(box, 0.998), ObbSolid(b, 0.998))) {
            ASSERT_EQ(YxIntersect::AABBOBB(box, b), boxGrown ? 1 : 0) << "case " << i;
        }
    }
    // Keeps the test meaningful: few cases may be skipped, and at least 500 must fall on each
    // side.
    EXPECT_GT(compared, 2800);
    EXPECT_GT(meeting, 500);
    EXPECT_LT(meeting, compared - 500);
}

TEST(YxIntersectBoxes, FaceAgainstBox) {
    struct Case {
        const char *what;
        YxVector a, b, c;
        bool meets;
    };
    // Where the third coordinate is written as false it converts to 0, placing that corner in the
    // plane z = 0.
    const Case cases[] = {
        {"a corner inside", {0.5f, 0.5f, 0.5f}, {5, 0, false}, {0, 5, false}, true},
        {"a corner on the surface", {1, 0, false}, {5, 0, false}, {5, 5, false}, true},
        {"all beyond one face", {2, -5, -5}, {2, 5, -5}, {3, 0, 5}, false},
        {"an edge through the box", {-5, 0, false}, {5, 0.2f, false}, {0, 9, 9}, true},
        // Larger than the box, through its middle: no corner inside and no
        // edge crossing, so only the diagonal finds it.
        {"through the middle", {-10, -10, false}, {10, -10, false}, {0, 10, false}, true},
        {"tilted through the middle", {-10, -10, -3}, {10, -10, -3}, {0, 10, 4}, true},
        {"around the box but above it", {-10, -10, 5}, {10, -10, 5}, {0, 10, -0.5f}, false},
        {"beside the box in a plane through it",
         {-3, 0.5f, false},
         {0.5f, -3, false},
         {-3, -3, false},
         false},
    };
    for (const Case &c : cases) {
        // The normal is left unnormalised, so AABBFace has to work with one of arbitrary length.
        const YxVector n = CrossProduct(c.b - c.a, c.c - c.a);
        // The diagonal's answer is that of the face test, 1 or 2.
        EXPECT_EQ(YxIntersect::AABBFace(kCube, c.a, c.b, c.c, n) != 0, c.meets) << c.what;
        // Starting from another corner keeps the same triangle, and the negated normal turns it to
        // face the other way. Neither may change the answer.
        EXPECT_EQ(YxIntersect::AABBFace(kCube, c.c, c.a, c.b, n * -1.0f) != 0, c.meets)
            << c.what << " (reversed)";
    }
}

namespace {

// A triangle meets a box exactly when one of its edges has a point in the
// box or one of the box's edges passes through it.
bool ReferenceFaceMeetsBox(const YxVector *t, const YxBbox &box, double scale) {
    const Solid s = BboxSolid(box, scale);
    // First half of the test: an edge of the triangle reaches into the box. This also covers a
    // triangle lying wholly inside.
    for (int i = 0; i < 3; ++i)
        if (SegmentMeets(t[i], t[(i + 1) % 3], s))
            return true;
    const D3 a(t[0]), e1 = D3(t[1]) - a, e2 = D3(t[2]) - a;
    // Second half: a box edge pierces the triangle, which finds a large triangle whose own edges
    // all pass outside the box.
    for (const auto &[i, j] : s.edges) {
        const D3 p = s.corners[i], d = s.corners[j] - p;
        const D3 h = Cross(d, e2);
        const double det = Dot(e1, h);
        // The edge is parallel to the triangle's plane, so there is no single crossing and the
        // divisions below would blow up.
        if (std::fabs(det) < 1e-12)
            continue;
        const D3 q = p - a, k = Cross(q, e1);
        // u and v place the crossing within the triangle, and w places it along the box edge, from
        // 0 at one corner to 1 at the other. Limits are included, so touching counts.
        const double u = Dot(q, h) / det, v = Dot(d, k) / det, w = Dot(e2, k) / det;
        if (u >= 0 && v >= 0 && u + v <= 1 && w >= 0 && w <= 1)
            return true;
    }
    return false;
}

} // namespace

TEST(YxIntersectBoxes, FaceAgainstBoxAgreesWithExactTestOnRandomCases) {
    std::mt19937 rng(1652);
    std::uniform_real_distribution<float> pos(-6.0f, 6.0f);
    int compared = 0, meeting = 0;
    for (int i = 0; i < 3000; ++i) {
        const YxBbox box = RandomBox(rng, 2.0f, 0.2f, 2.5f);
        const YxVector t[3] = {
            {pos(rng), pos(rng), pos(rng)}, {pos(rng), pos(rng), pos(rng)}, {pos(rng), pos(rng), pos(rng)}};
        const bool grown = ReferenceFaceMeetsBox(t, box, 1.002);
        if (grown != ReferenceFaceMeetsBox(t, box, 0.998))
            continue;
        ++compared;
        meeting += grown;
        const YxVector n = CrossProduct(t[1] - t[0], t[2] - t[0]);
        // The result can be 1 or 2 depending on which step found the contact, so only zero against
        // non-zero is compared.
        ASSERT_EQ(YxIntersect::AABBFace(box, t[0], t[1], t[2], n) != 0, grown) << "case " << i;
    }
    EXPECT_GT(compared, 2800);
    EXPECT_GT(meeting, 500);
    EXPECT_LT(meeting, compared - 500);
}

TEST(YxIntersectRays, CrossingsOfTheBox) {
    const YxVector X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    const Reach R = Reach::Ray, S = Reach::Segment, L = Reach::Line;
    struct Case {
        const char *what;
        Reach reach;
        YxRay ray;
        int slab; // the slab form's result; the plain form answers 1
        // These are crossings of the whole line, even beyond the ray or segment. The ray from
        // inside reports its entry behind the origin, at x = -1, and the segment ending inside
        // reports an exit it never reaches.
        YxVector in, out, inNormal, outNormal;
    };
    // The vertical line from inside starts at y = 0.5 and moves by 2. It crosses y = 1 at 0.25 and
    // y = -1 at -0.75, and since 0.25 is nearer to the origin, y = 1 is the entry.
    const Case cases[] = {
        {"ray entering", R, Ray({-5, 0, 0}, X), 1, {-1, 0, 0}, {1, 0, 0}, -X, -X},
        {"ray entering backwards", R, Ray({5, 0.5f, 0}, {-2, 0, 0}), 1, {1, 0.5f, 0}, {-1, 0.5f, 0}, X, X},
        {"ray from inside", R, Ray({0, 0, 0}, X), -1, {-1, 0, 0}, {1, 0, 0}, -X, -X},
        {"ray grazing a face", R, Ray({-5, 1, 0}, X), 1, {-1, 1, 0}, {1, 1, 0}, -X, -X},
        {"ray diagonal", R, Ray({-3, -3, 0.5f}, {1, 1, 0}), 1, {-1, -1, 0.5f}, {1, 1, 0.5f}, -X, -X},
        {"segment ending on a face", S, Ray({-5, 0, 0}, {4, 0, 0}), 1, {-1, 0, 0}, {1, 0, 0}, -X, -X},
        {"segment ending inside", S, Ray({0, -5, 0}, {0, 5, 0}), 1, {0, -1, 0}, {0, 1, 0}, -Y, -Y},
        {"segment leaving", S, Ray({0, 0, 0.5f}, {0, 0, 2}), -1, {0, 0, -1}, {0, 0, 1}, -Z, -Z},
        {"segment through", S, Ray({0.5f, 0.5f, 3}, {0, 0, -6}), 1, {0.5f, 0.5f, 1}, {0.5f, 0.5f, -1}, Z, Z},
        // A line crossing one pair of faces enters at the crossing nearer to
        // its origin, whichever side of the origin that is.
        {"vertical line from above", L, Ray({0.2f, 5, 0.3f}, -Y), 1, {0.2f, 1, 0.3f}, {0.2f, -1, 0.3f}, Y, Y},
        {"vertical line from below",
         L,
         Ray({0.2f, -5, 0.3f}, -Y),
         1,
         {0.2f, -1, 0.3f},
         {0.2f, 1, 0.3f},
         Y,
         Y},
        {"vertical line from inside", L, Ray({0, 0.5f, 0}, {0, 2, 0}), 1, {0, 1, 0}, {0, -1, 0}, -Y, -Y},
        {"oblique line", L, Ray({-6, -5.5f, 0}, {2, 2, 0}), 1, {-1, -0.5f, 0}, {0.5f, 1, 0}, -X, -Y},
        {"oblique line, box behind",
         L,
         Ray({4, 5.5f, 0}, {2, 2, 0}),
         1,
         {-0.5f, 1, 0},
         {-1, 0.5f, 0},
         -Y,
         -X},
        {"oblique line at a corner", L, Ray({-6, -4, 0}, {2, 2, 0}), 1, {-1, 1, 0}, {-1, 1, 0}, -X, -Y},
    };
    for (const Case &c : cases) {
        const Forms &f = kForms[int(c.reach)];
        EXPECT_EQ(f.plain(c.ray, kCube), 1) << c.what;
        YxVector in, out, inN, outN;
        EXPECT_EQ(f.slab(c.ray, kCube, in, &out, &inN, &outN), c.slab) << c.what;
        ExpectNear(in, c.in, 1e-6, c.what);
        ExpectNear(out, c.out, 1e-6, c.what);
        EXPECT_EQ(inN, c.inNormal) << c.what;
        EXPECT_EQ(outN, c.outNormal) << c.what;
        YxVector inOnly;
        // The last three outputs are optional. Leaving them out must change neither the result nor
        // the entry point.
        EXPECT_EQ(f.slab(c.ray, kCube, inOnly, nullptr, nullptr, nullptr), c.slab) << c.what;
        EXPECT_EQ(inOnly, in) << c.what;
    }
}

TEST(YxIntersectRays, MissesOfTheBox) {
    const YxVector X(1, 0, 0), Z(0, 0, 1);
    const Reach R = Reach::Ray, S = Reach::Segment, L = Reach::Line;
    struct Case {
        const char *what;
        Reach reach;
        YxRay ray;
        int meets; // the plain form's answer; the slab form answers 0
    };
    // The ray that misses a corner spends 2 to 4 between the x faces and 0 to about 1.98 between
    // the y faces. The intervals do not overlap, so it passes just beside the edge.
    const Case cases[] = {
        {"ray pointing away", R, Ray({5, 0, 0}, X), 0},
        {"ray parallel beside", R, Ray({-5, 2, 0}, X), 0},
        {"ray missing a corner", R, Ray({-3, -1, 0}, {1, 1.01f, 0}), 0},
        {"segment short of the box", S, Ray({-5, 0, 0}, {3, 0, 0}), 0},
        {"segment behind", S, Ray({0, 0, 3}, Z), 0},
        // A segment inside the box meets it but crosses none of its faces.
        {"segment wholly inside", S, Ray({-0.5f, 0, 0}, X), 1},
        {"oblique line missing", L, Ray({-5, -2.5f, 0}, {1, 1, 0}), 0},
        {"line parallel beside", L, Ray({0, 3, 0}, Z), 0},
    };
    for (const Case &c : cases) {
        const Forms &f = kForms[int(c.reach)];
        EXPECT_EQ(f.plain(c.ray, kCube), c.meets) << c.what;
        // Marks the outputs so that a write on a miss shows up; callers may rely on their values
        // surviving a 0 result.
        const YxVector untouched(-99.0f);
        YxVector in = untouched, out = untouched, inN = untouched, outN = untouched;
        EXPECT_EQ(f.slab(c.ray, kCube, in, &out, &inN, &outN), 0) << c.what;
        EXPECT_EQ(in, untouched) << c.what;
        EXPECT_EQ(out, untouched) << c.what;
        EXPECT_EQ(inN, untouched) << c.what;
    }
}

TEST(YxIntersectRays, AgreeWithExactClippingOnRandomCases) {
    std::mt19937 rng(1653);
    std::uniform_real_distribution<float> pos(-4.0f, 4.0f), aim(-2.5f, 2.5f), reach(-0.5f, 1.6f);
    for (const Forms &f : kForms) {
        int compared = 0, hits = 0, inside = 0;
        for (int i = 0; i < 3000; ++i) {
            // Rays from around the box towards points near it, some short of
            // it, some pointing away.
            const YxBbox box = RandomBox(rng, 3.0f, 0.2f, 3.0f);
            const YxVector center = (box.Max + box.Min) * 0.5f;
            const YxVector origin = center + YxVector(pos(rng), pos(rng), pos(rng));
            const YxVector target = center + YxVector(aim(rng), aim(rng), aim(rng));
            // The factor stretches the direction: a negative one points away from the target, and
            // a segment with one below 1 stops short of it.
            const YxRay ray = Ray(origin, (target - origin) * reach(rng));
            int meets, slab, meetsSmall, slabSmall;
            Expected(CrossBox(ray, box, 1.001), f.reach, meets, slab);
            Expected(CrossBox(ray, box, 0.999), f.reach, meetsSmall, slabSmall);
            // Both answers must survive the resizing, since the slab result can change at a face
            // even when the plain one does not.
            if (meets != meetsSmall || slab != slabSmall)
                continue; // too close to call
            ++compared;
            hits += meets;
            inside += slab < 0;
            ASSERT_EQ(f.plain(ray, box), meets) << "case " << i;
            YxVector in, out, inN, outN;
            ASSERT_EQ(f.slab(ray, box, in, &out, &inN, &outN), slab) << "case " << i;
            // The points and normals are only defined for a non-zero result, so a 0 ends this case
            // here.
            if (!slab)
                continue;
            const LineCrossing c = CrossBox(ray, box, 1.0);
            double tin = c.lo, tout = c.hi;
            int inAxis = c.loAxis, outAxis = c.hiAxis;
            // For a line, the crossing nearer the origin is the entry, so the ends swap when the
            // exit parameter is the smaller in size.
            if (f.reach == Reach::Line && std::fabs(c.hi) < std::fabs(c.lo)) {
                // With both crossings about equally far from the origin, rounding picks the entry,
                // so the case cannot be judged.
                if (std::fabs(std::fabs(c.hi) - std::fabs(c.lo)) < 1e-3)
                    continue;
                std::swap(tin, tout);
                std::swap(inAxis, outAxis);
            }
            // The position error grows with the origin and with the distance travelled along the
            // direction.
            const double tol =
                1e-3 * (1 + Magnitude(ray.m_Origin) + Magnitude(ray.m_Direction) * std::fabs(tin));
            ExpectNear(in, ray.Interpolate(float(tin)), tol, "entry");
            ExpectNear(out, ray.Interpolate(float(tout)), tol, "exit");
            EXPECT_EQ(inN, AxisNormal(inAxis, ray.m_Direction[inAxis])) << "case " << i;
            EXPECT_EQ(outN, AxisNormal(outAxis, ray.m_Direction[outAxis])) << "case " << i;
        }
        EXPECT_GT(compared, 2900);
        EXPECT_GT(hits, 600);
        EXPECT_LT(hits, 2500);
        // Lines are left out because their slab form does not return -1.
        if (f.reach != Reach::Line) {
            EXPECT_GT(inside, 40);
        }
    }
}

TEST(YxIntersectFrustum, FaceAgainstFrustum) {
    const YxFrustum f; // z from 1 to 2, sides at 45 degrees
    struct Case {
        const char *what;
        YxVector a, b, c;
        int result;
    };
    // FrustumFace answers 0 only when one plane has the whole face beyond it. In the last case x =
    // -1.4 is within the left plane and y = 1.4 within the up plane at z = 1.5, so neither rejects
    // the face, and the answer is 1 although it misses.
    const Case cases[] = {
        {"inside", {0, 0, 1.5f}, {0.2f, 0, 1.5f}, {0, 0.2f, 1.6f}, 1},
        {"crossing the near plane", {0, 0, 0.5f}, {0.2f, 0, 1.5f}, {0, 0.2f, 1.6f}, 1},
        {"before the near plane", {0, 0, 0.5f}, {0.2f, 0, 0.6f}, {0, 0.2f, 0.9f}, 0},
        {"beyond the far plane", {0, 0, 2.5f}, {0.2f, 0, 2.6f}, {0, 0.2f, 3}, 0},
        {"wholly left", {-5, 0, 1.5f}, {-4, 0, 1.5f}, {-5, 1, 1.5f}, 0},
        {"wholly below", {0, -5, 1.5f}, {1, -4, 1.5f}, {0, -5, 1.6f}, 0},
        {"touching the right plane", {1.5f, 0, 1.5f}, {3, 0, 1.5f}, {3, 1, 1.5f}, 1},
        // Outside the frustum but not wholly beyond any single plane.
        {"across a side edge, missing", {-1.4f, 3, 1.5f}, {-3, 1.4f, 1.5f}, {-3, 3, 1.5f}, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(YxIntersect::FrustumFace(f, c.a, c.b, c.c), c.result) << c.what;
}

TEST(YxIntersectFrustum, BoxesAgainstTheDefaultFrustum) {
    const YxFrustum f;
    const YxMatrix identity = YxMatrix::Identity();
    struct Case {
        const char *what;
        YxBbox box;
        // Two expected values are needed because the functions differ in care: FrustumBox may
        // answer 1 for a box that the other two reject.
        int aabb, box3; // FrustumAABB (and FrustumOBB with no transform), FrustumBox
    };
    // In the last case the near plane cuts the box, as 0.8 < 1 < 1.2, so FrustumBox settles for 1
    // before it reaches the left plane. FrustumAABB still finds the box wholly left and answers 0.
    const Case cases[] = {
        {"inside", YxBbox(YxVector(-0.1f, -0.1f, 1.4f), YxVector(0.1f, 0.1f, 1.6f)), 1, 1},
        {"around the frustum", YxBbox(YxVector(-9.0f), YxVector(9.0f)), 1, 1},
        {"crossing the far plane", YxBbox(YxVector(-0.1f, -0.1f, 1.9f), YxVector(0.1f, 0.1f, 2.5f)), 1, 1},
        {"touching the far plane", YxBbox(YxVector(-0.1f, -0.1f, 2), YxVector(0.1f, 0.1f, 2.5f)), 1, 1},
        {"beyond the far plane", YxBbox(YxVector(-0.1f, -0.1f, 2.1f), YxVector(0.1f, 0.1f, 2.5f)), 0, 0},
        {"behind the eye", YxBbox(YxVector(-0.1f, -0.1f, -3), YxVector(0.1f, 0.1f, -2)), 0, 0},
        {"wholly right", YxBbox(YxVector(3, -0.1f, 1.2f), YxVector(4, 0.1f, 1.4f)), 0, 0},
        // The plane test stops at the first plane that cuts the box.
        {"crossing near, wholly left", YxBbox(YxVector(-9, -0.2f, 0.8f), YxVector(-5, 0.2f, 1.2f)), 0, 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(YxIntersect::FrustumAABB(f, c.box), c.aabb) << c.what;
        EXPECT_EQ(YxIntersect::FrustumOBB(f, c.box, identity), c.aabb) << c.what;
        EXPECT_EQ(YxIntersect::FrustumBox(f, c.box, identity), c.box3) << c.what;
    }
}

TEST(YxIntersectFrustum, NoEdgeAxesForBoxesBesideAnEdge) {
    // A frustum turned about its view axis puts its side edges where only an
    // edge-against-edge axis would separate a nearby axis-aligned box.
    const YxMatrix turn = RotationMatrix(YxVector(0.3f, 0.2f, 1.0f) * (1.0f / std::sqrt(1.13f)), 0.5);
    const YxFrustum f(YxVector(0, 0, 0), YxVector(turn[0].x, turn[0].y, turn[0].z),
                      YxVector(turn[1].x, turn[1].y, turn[1].z), YxVector(turn[2].x, turn[2].y, turn[2].z),
                      1.0f, 10.0f, 1.2f, 1.0f);
    const Solid frustum = FrustumSolid(f);
    std::mt19937 rng(1654);
    std::uniform_real_distribution<float> pos(-8.0f, 8.0f), depth(0.0f, 11.0f);
    int falseAlarms = 0;
    for (int i = 0; i < 3000; ++i) {
        // The box is built near the origin and then shifted, so that its position covers the
        // frustum's full depth and a wide margin beside it.
        YxBbox box = RandomBox(rng, 1.0f, 0.1f, 1.5f);
        const YxVector shift(pos(rng), pos(rng), depth(rng));
        box.Min += shift;
        box.Max += shift;
        const bool meets = SolidsMeet(BboxSolid(box, 1.002), frustum);
        // Only boxes that are clearly apart from the frustum go on; a 1 for one of these is a
        // false alarm.
        if (meets != SolidsMeet(BboxSolid(box, 0.998), frustum) || meets)
            continue;
        falseAlarms += YxIntersect::FrustumAABB(f, box);
    }
    // Pins the coarse behaviour: FrustumAABB may report a box that is in fact apart. Adding
    // edge-against-edge axes to it would make this expectation fail.
    EXPECT_GT(falseAlarms, 0);
}

namespace {

// A box around a random point near the frustum, its half-sizes a fraction
// of the frustum's depth, and a matrix of the given kind that places it.
struct BoxNear {
    YxVector center, half;
    // The local box is centred on zero and mat carries it to center, so the oriented box shares
    // its centre with the axis-aligned one spanning center - half to center + half.
    YxBbox local;
    YxMatrix mat;
};

BoxNear PlaceNear(std::mt19937 &rng, const YxFrustum &f, float spreadFraction, float minSize, float maxSize,
                  Kind kind) {
    std::normal_distribution<float> spread(0.0f, 1.0f);
    // The position along the view axis runs from a little behind the eye to 1.3 times the far
    // distance.
    std::uniform_real_distribution<float> size(minSize, maxSize), along(-0.2f, 1.3f);
    const float scale = f.GetDMax();
    BoxNear b;
    b.center = f.GetOrigin() + f.GetDir() * (scale * along(rng)) +
               YxVector(spread(rng), spread(rng), spread(rng)) * (scale * spreadFraction);
    b.half = YxVector(size(rng), size(rng), size(rng)) * scale;
    b.local = YxBbox(b.half * -1.0f, b.half);
    b.mat = RandomAffine(rng, kind);
    // Must come after RandomAffine, since it replaces whatever translation that matrix had.
    b.mat[3].Set(b.center.x, b.center.y, b.center.z, 1.0f);
    return b;
}

} // namespace

TEST(YxIntersectFrustum, BoxesAgreeWithExactSolidsOnRandomCases) {
    std::mt19937 rng(1655);
    int meeting = 0, outsidePlane = 0, outsideBox = 0, undecided = 0;
    for (int i = 0; i < 4000; ++i) {
        const YxFrustum f = RandomFrustum(rng);
        const float scale = f.GetDMax();
        const BoxNear near = PlaceNear(rng, f, 0.5f, 0.05f, 0.3f, Kind::Scaled);
        const YxBbox &local = near.local;
        const YxMatrix &mat = near.mat;
        // The axis-aligned form uses the same centre and half-sizes but ignores the rotation and
        // scaling in mat.
        const YxBbox world(near.center - near.half, near.center + near.half);

        const Solid frustum = FrustumSolid(f);
        // Form 0 tests the axis-aligned box and form 1 the placed one, each against its own
        // reference solid.
        for (int form = 0; form < 2; ++form) {
            const bool oriented = form == 1;
            const Solid big = oriented ? TransformedBoxSolid(local, mat, 1.002) : BboxSolid(world, 1.002);
            const Solid small = oriented ? TransformedBoxSolid(local, mat, 0.998) : BboxSolid(world, 0.998);
            const bool meets = SolidsMeet(big, frustum);
            if (meets != SolidsMeet(small, frustum))
                continue;
            const int sat =
                oriented ? YxIntersect::FrustumOBB(f, local, mat) : YxIntersect::FrustumAABB(f, world);
            const int planes = oriented ? YxIntersect::FrustumBox(f, local, mat)
                                        : YxIntersect::FrustumBox(f, world, YxMatrix::Identity());
            const double margin = 1e-3 * scale;
            // When the solids really meet, both tests have to say so. A 0 here would drop
            // something visible.
            if (meets) {
                ++meeting;
                ASSERT_EQ(sat, 1) << "case " << i << " form " << form;
                ASSERT_EQ(planes, 1) << "case " << i << " form " << form;
            } else if (OutsideOnePlane(big, frustum, margin)) {
                ++outsidePlane;
                ASSERT_EQ(sat, 0) << "case " << i << " form " << form;
            } else if (OutsideOnePlane(frustum, big, margin)) {
                ++outsideBox;
                ASSERT_EQ(sat, 0) << "case " << i << " form " << form;
            } else {
                ++undecided; // apart, but only an edge-against-edge axis shows it
            }
        }
    }
    EXPECT_GT(meeting, 1000);
    EXPECT_GT(outsidePlane, 1000);
    EXPECT_GT(outsideBox, 20);
    // Bounds the share of pairs that no assertion covers to fewer than 400 of the 8000 tried.
    EXPECT_LT(undecided, 400);
}

TEST(YxIntersectFrustum, PlaneTestIsExactForBoxesCrossingNoPlane) {
    std::mt19937 rng(1656);
    int inside = 0, outside = 0;
    for (int i = 0; i < 3000; ++i) {
        const YxFrustum f = RandomFrustum(rng);
        const float scale = f.GetDMax();
        // The boxes are small next to the frustum, so that many of them cross no plane.
        const BoxNear near = PlaceNear(rng, f, 0.3f, 0.01f, 0.1f, Kind::Sheared);
        const YxBbox &local = near.local;
        const YxMatrix &mat = near.mat;
        const Solid box = TransformedBoxSolid(local, mat);
        const Solid frustum = FrustumSolid(f);
        // Every corner well on one side of every plane.
        bool crossesNone = true, allInside = true;
        for (const auto &[n, d] : frustum.planes) {
            // Plane normals point outwards, so below means inside that plane. Corners within the
            // margin are counted in neither total, which rules the box out.
            int below = 0, above = 0;
            for (const D3 &p : box.corners) {
                const double v = Dot(n, p) + d;
                below += v < -1e-3 * scale;
                above += v > 1e-3 * scale;
            }
            // The eight corners must share one side of this plane. Once that holds for each plane,
            // a box that is not wholly inside is wholly beyond at least one, which is why 0 is the
            // only other answer expected.
            crossesNone &= below == 8 || above == 8;
            allInside &= below == 8;
        }
        if (!crossesNone)
            continue;
        (allInside ? inside : outside)++;
        ASSERT_EQ(YxIntersect::FrustumBox(f, local, mat), allInside ? 1 : 0) << "case " << i;
    }
    // Both outcomes must occur often enough, or the assertion above would prove little.
    EXPECT_GT(inside, 100);
    EXPECT_GT(outside, 300);
}
