/*
 * Tests the basic shapes: planes, rays, axis-aligned and oriented boxes, spheres, cones, vector
 * rotation and rectangle mapping. Most expected values are small exact numbers, and the matrix
 * tests instead transform the eight box corners one by one and compare the result with the
 * library's shortcut. Corner and PlaneDistance supply that slow path, and Corner's numbering is
 * also the order that TransformTo must write. Many cases sit exactly on a surface, since whether
 * touching counts as inside differs between shapes.
 */
#include "foundation/geometry/YxGeometry.h"
#include "foundation/geometry/YxRect.h"

#include "foundation/testing/YxMathTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

using namespace mathtest;

namespace {

const float kPi = 3.14159265358979f;

// The constructor takes the minimum corner first, although Max comes first in memory.
const YxBbox kUnit(YxVector(-1.0f), YxVector(1.0f));

// Bits 4, 2 and 1 of k pick the maximum on x, y and z. So 0 is Min, 7 is Max, and 5 is (Max.x,
// Min.y, Max.z).
YxVector Corner(const YxBbox &b, int k) {
    return {k & 4 ? b.Max.x : b.Min.x, k & 2 ? b.Max.y : b.Min.y, k & 1 ? b.Max.z : b.Min.z};
}

// Works in doubles so that it can serve as the yardstick for float results. The value is a true
// distance only when the normal has length 1.
double PlaneDistance(const YxPlane &p, const YxVector &v) {
    return double(p.m_Normal.x) * v.x + double(p.m_Normal.y) * v.y + double(p.m_Normal.z) * v.z + p.m_D;
}

} // namespace

TEST(YxGeometryLayout, FieldsInOrder) {
    EXPECT_EQ(sizeof(YxPlane), 16u);
    EXPECT_EQ(offsetof(YxPlane, m_D), 12u);
    EXPECT_EQ(sizeof(YxRay), 24u);
    EXPECT_EQ(offsetof(YxRay, m_Direction), 12u);
    EXPECT_EQ(sizeof(YxBbox), 24u);
    // Max is stored before Min; code that reads the box as six raw floats depends on this.
    EXPECT_EQ(offsetof(YxBbox, Max), 0u);
    EXPECT_EQ(offsetof(YxBbox, Min), 12u);
    EXPECT_EQ(sizeof(YxOBB), 60u);
    EXPECT_EQ(sizeof(YxSphere), 16u);
    EXPECT_EQ(sizeof(YxCone), 32u);
    EXPECT_EQ(offsetof(YxCone, m_SinTheta), 28u);
    EXPECT_EQ(YXCLIP_ALL,
              YXCLIP_LEFT | YXCLIP_RIGHT | YXCLIP_TOP | YXCLIP_BOTTOM | YXCLIP_FRONT | YXCLIP_BACK);
    EXPECT_EQ(YXCLIP_BACKFRONT, YXCLIP_BACK | YXCLIP_FRONT);
}

TEST(YxPlaneTest, CreateFromNormalOrPoints) {
    YxPlane p;
    // A given normal is kept at its own length, and D is minus its dot product with the point: -(2
    // * 1) = -2.
    p.Create(YxVector(0, 2, 0), YxVector(0, 1, 0));
    EXPECT_EQ(p.m_Normal, YxVector(0, 2, 0));
    EXPECT_EQ(p.m_D, -2.0f);

    p.Create(YxVector(0, 0, 0), YxVector(1, 0, 0), YxVector(0, 0, 1));
    EXPECT_EQ(p.m_Normal, YxVector(0, -1, 0));
    EXPECT_EQ(p.m_D, 0.0f);

    // With three points the normal is the cross product of the edges from the first one, (2, 0, 0)
    // x (0, 5, 0) = (0, 0, 10), scaled to length 1.
    p.Create(YxVector(0, 0, 3), YxVector(2, 0, 3), YxVector(0, 5, 3));
    EXPECT_EQ(p.m_Normal, YxVector(0, 0, 1));
    EXPECT_EQ(p.m_D, -3.0f);
    // Classify is signed, 1 - 3 = -2, while Distance drops the sign. NearestPoint moves the point
    // along the normal only, so x and y stay.
    EXPECT_EQ(p.Classify(YxVector(9, 9, 1)), -2.0f);
    EXPECT_EQ(p.Distance(YxVector(9, 9, 1)), 2.0f);
    EXPECT_EQ(p.NearestPoint(YxVector(9, -4, 1)), YxVector(9, -4, 3));

    // Negation flips the normal and D together, so the plane holds the same points but its sides
    // swap. Equality treats the two as different.
    const YxPlane n = -p;
    EXPECT_EQ(n.m_Normal, YxVector(0, 0, -1));
    EXPECT_EQ(n.m_D, 3.0f);
    EXPECT_TRUE(-n == p);
    EXPECT_FALSE(n == p);
}

TEST(YxPlaneTest, ClassifyBoxGivesTheNearestCornerOrZero) {
    const YxPlane ground(YxVector(0, 1, 0), 0.0f);
    struct Case {
        YxBbox box;
        float expected;
    };
    const Case cases[] = {
        {YxBbox(YxVector(-1, 0, -1), YxVector(1, 2, 1)), 0.0f},    // resting on the plane
        {YxBbox(YxVector(-1, 3, -1), YxVector(1, 5, 1)), 3.0f},    // above: lowest corner
        {YxBbox(YxVector(-1, -5, -1), YxVector(1, -2, 1)), -2.0f}, // below: highest corner
        {YxBbox(YxVector(-1, -1, -1), YxVector(1, 1, 1)), 0.0f},   // cut
        {YxBbox(YxVector(-1, -3, -1), YxVector(1, 0, 1)), 0.0f},   // touching from below
    };
    for (const Case &c : cases)
        EXPECT_EQ(ground.Classify(c.box), c.expected) << c.box.Min.y;

    // The normal has length 1, since 0.36 + 0.64 = 1. The whole box is on the positive side, so
    // the smallest corner value is the answer: at x = -2, z = 4 it is 1.2 + 3.2 - 1 = 3.4.
    const YxPlane slanted(YxVector(-0.6f, 0.0f, 0.8f), -1.0f);
    const YxBbox box(YxVector(-3, 0, 4), YxVector(-2, 1, 6));
    double nearest = 1e9;
    for (int k = 0; k < 8; ++k)
        nearest = std::min(nearest, PlaneDistance(slanted, Corner(box, k)));
    EXPECT_NEAR(slanted.Classify(box), nearest, 1e-5);
}

TEST(YxPlaneTest, ClassifyTransformedBoxMatchesItsCorners) {
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> d(-30.0f, 30.0f);
    for (int n = 0; n < 40; ++n) {
        const YxMatrix m = RandomAffine(rng, Kind(n % 4));
        const YxVector normal = RandomUnit(rng);
        const YxPlane plane(normal, d(rng));
        const YxBbox box(YxVector(-1.0f, -2.0f, 0.0f), YxVector(2.0f, 1.0f, 3.0f));
        // Eight corners are enough, because a matrix of this kind maps the box to a solid whose
        // extremes in a given direction are at corners.
        double lo = 1e30, hi = -1e30;
        for (int k = 0; k < 8; ++k) {
            const double dist = PlaneDistance(plane, TransformPoint(m, Corner(box, k)));
            lo = std::min(lo, dist);
            hi = std::max(hi, dist);
        }
        // Corner values from -5 to -2 give -2, from 3 to 7 give 3, and from -3 to 2 give 0 because
        // the plane cuts the box.
        const double expected = lo > 0 ? lo : hi < 0 ? hi : 0.0;
        EXPECT_NEAR(plane.Classify(box, m), expected, 1e-3) << n;
    }
}

TEST(YxPlaneTest, XClassifyGivesTheCentreDistance) {
    const YxPlane p(YxVector(1, 0, 0), 0.0f);
    // The three half-axes reach |2| + 0 + 0 = 2 along the normal. A centre 5 away clears that, and
    // the result is the centre's 5, not the gap of 3. Centres at 1.5 and at exactly 2 give 0.
    const YxVector a0(2, 0, 0), a1(0, 3, 0), a2(0, 0, 1);
    EXPECT_EQ(p.XClassify(a0, a1, a2, YxVector(5, 0, 0)), 5.0f);
    EXPECT_EQ(p.XClassify(a0, a1, a2, YxVector(-5, 0, 0)), -5.0f);
    EXPECT_EQ(p.XClassify(a0, a1, a2, YxVector(1.5f, 0, 0)), 0.0f);
    EXPECT_EQ(p.XClassify(a0, a1, a2, YxVector(2.0f, 0, 0)), 0.0f);
}

TEST(YxPlaneTest, ClassifyFace) {
    const YxPlane p(YxVector(0, 0, 1), 0.0f);
    struct Case {
        float z0, z1, z2, expected;
    };
    // With the plane at z = 0 the corner heights are the distances. A face wholly on one side
    // gives the value closest to zero, and a corner on the plane gives 0 even when the other two
    // share a side.
    const Case cases[] = {
        {3, 1, 2, 1},  {1, 3, 0.5f, 0.5f}, {-3, -1, -2, -1}, {-1, -3, -0.5f, -0.5f},
        {1, -1, 2, 0}, {-1, 1, -2, 0},     {1, 2, -1, 0},    {-1, -2, 1, 0},
        {0, 0, 0, 0},  {0, -1, -2, 0},     {2, 0, 1, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(p.ClassifyFace(YxVector(0, 0, c.z0), YxVector(1, 0, c.z1), YxVector(0, 1, c.z2)),
                  c.expected)
            << c.z0 << " " << c.z1 << " " << c.z2;
}

TEST(YxRayTest, BuildInterpolateDistanceAndTransform) {
    const YxRay r(YxVector(1, 2, 3), YxVector(1, 2, 5));
    // The direction is end minus start and keeps its length, so parameter 1 is the end point and
    // 0.5 is the middle.
    EXPECT_EQ(r.m_Direction, YxVector(0, 0, 2));
    EXPECT_EQ(r.Interpolate(0.5f), YxVector(1, 2, 4));

    YxRay unit;
    unit.m_Origin = YxVector(0, 0, 0);
    // Length 1, so the projection on the direction is a distance along the line. The test points
    // are offset at right angles, by 7 and by 2.
    unit.m_Direction = YxVector(0.6f, 0.8f, 0.0f);
    EXPECT_NEAR(unit.SquareDistance(YxVector(0, 0, 7)), 49.0f, 1e-4);
    EXPECT_NEAR(unit.Distance(YxVector(-0.8f * 2, 0.6f * 2, 0)), 2.0f, 1e-5);
    // Points on the line: never NaN even when rounding undershoots zero.
    for (float t : {0.1f, 3.7f, 123.456f, -9876.5f})
        EXPECT_NEAR(unit.Distance(unit.Interpolate(t)), 0.0f, 1e-2 * (1.0f + std::fabs(t))) << t;

    std::mt19937 rng(2);
    const YxMatrix m = RandomAffine(rng, Kind::Sheared);
    YxRay t;
    // The first argument receives the result and r stays as it was.
    r.Transform(t, m);
    ExpectNear(t.m_Origin, TransformPoint(m, r.m_Origin), 1e-4);
    // Checking the point at parameter 1 as well as the origin shows that the direction is
    // transformed without the translation.
    ExpectNear(t.Interpolate(1.0f), TransformPoint(m, r.Interpolate(1.0f)), 1e-3);
    EXPECT_TRUE(r == YxRay(YxVector(1, 2, 3), YxVector(1, 2, 5)));
    EXPECT_FALSE(r == t);
}

TEST(YxBboxTest, EmptyBoxAndMerging) {
    YxBbox b;
    EXPECT_FALSE(b.IsValid());
    // The empty box has its corners the wrong way round, so a plain minimum and maximum with the
    // first point sets both corners to it.
    EXPECT_EQ(b.Max, YxVector(-1000000.0f));
    EXPECT_EQ(b.Min, YxVector(1000000.0f));
    b.Merge(YxVector(1, -2, 3));
    EXPECT_EQ(b.Max, YxVector(1, -2, 3));
    EXPECT_EQ(b.Min, YxVector(1, -2, 3));
    // A box holding a single point has no volume but is valid.
    EXPECT_TRUE(b.IsValid());
    b.Merge(YxVector(-1, 5, 3));
    EXPECT_EQ(b.Min, YxVector(-1, -2, 3));
    EXPECT_EQ(b.Max, YxVector(1, 5, 3));
    b.Reset();
    EXPECT_FALSE(b.IsValid());
    b.SetCorners(YxVector(0.0f), YxVector(1.0f));
    EXPECT_TRUE(b.VectorIn(YxVector(1, 0, 0.5f)));
    EXPECT_FALSE(b.VectorIn(YxVector(1.01f, 0, 0.5f)));
    // The argument is the box being held. The two share the corner (1, 1, 1), which is allowed.
    EXPECT_TRUE(kUnit.IsBoxInside(b));
    EXPECT_FALSE(b.IsBoxInside(kUnit));
}

TEST(YxBboxTest, MergeAndIntersectBoxes) {
    const YxBbox a(YxVector(0, 0, 0), YxVector(2, 2, 2)), b(YxVector(1, -1, 1), YxVector(3, 1, 4));
    YxBbox merged = a;
    merged.Merge(b);
    EXPECT_EQ(merged.Min, YxVector(0, -1, 0));
    EXPECT_EQ(merged.Max, YxVector(3, 2, 4));
    YxBbox shared = a;
    shared.Intersect(b);
    // The overlap takes the larger minimum and the smaller maximum on each axis; on y that is
    // max(0, -1) = 0 and min(2, 1) = 1.
    EXPECT_EQ(shared.Min, YxVector(1, 0, 1));
    EXPECT_EQ(shared.Max, YxVector(2, 1, 2));
    YxBbox grown = a;
    grown.Merge(YxBbox());
    EXPECT_EQ(grown.Min, a.Min) << "the empty box adds nothing";
    EXPECT_EQ(grown.Max, a.Max);
    YxBbox apart = a;
    apart.Intersect(YxBbox(YxVector(5, 5, 5), YxVector(6, 6, 6)));
    // Boxes that do not meet leave Min at 5 above Max at 2, which IsValid reports as no box.
    EXPECT_FALSE(apart.IsValid());
}

TEST(YxBboxTest, ClassifyPointsAndBoxes) {
    EXPECT_EQ(kUnit.Classify(YxVector(-2, 5, 0)), DWORD(YXCLIP_LEFT | YXCLIP_TOP));
    // A point on the surface sets no flag; the comparisons are strict.
    EXPECT_EQ(kUnit.Classify(YxVector(1, -1, 1)), 0u);
    EXPECT_EQ(kUnit.Classify(YxVector(3, -3, 3)), DWORD(YXCLIP_RIGHT | YXCLIP_BOTTOM | YXCLIP_FRONT));
    EXPECT_EQ(kUnit.Classify(YxVector(0, 0, -1.5f)), DWORD(YXCLIP_BACK));

    // For a box, a flag is set only if the whole box is beyond that face. Here z runs from -0.5 to
    // 0.5, inside the unit range, so neither front nor back appears.
    EXPECT_EQ(kUnit.Classify(YxBbox(YxVector(-4, 2, -0.5f), YxVector(-2, 3, 0.5f))),
              DWORD(YXCLIP_LEFT | YXCLIP_TOP));
    EXPECT_EQ(kUnit.Classify(YxBbox(YxVector(1, 1, 1), YxVector(2, 2, 2))), 0u); // touching
    // On x this box runs from 0 to 3 and still overlaps the unit range, so there is no right flag.
    EXPECT_EQ(kUnit.Classify(YxBbox(YxVector(0, -5, -9), YxVector(3, -2, -3))),
              DWORD(YXCLIP_BOTTOM | YXCLIP_BACK));
    EXPECT_EQ(kUnit.Classify(YxBbox(YxVector(2, 0, 2), YxVector(3, 0, 3))),
              DWORD(YXCLIP_RIGHT | YXCLIP_FRONT));
}

TEST(YxBboxTest, ClassifyBoxAndPoint) {
    const YxBbox big(YxVector(-5.0f), YxVector(5.0f));
    const YxBbox small(YxVector(-0.5f), YxVector(0.5f));
    const YxBbox far(YxVector(10.0f), YxVector(11.0f));
    const YxBbox overlapping(YxVector(0.0f), YxVector(3.0f));
    // The answer depends on the point as well as the boxes. With the same pair, a point at 4 lies
    // within the big box, which reaches 5, and gives -1, while a point at 6 lies outside both and
    // gives 1.
    struct Case {
        const YxBbox *self, *other;
        YxVector p;
        int expected;
    };
    const Case cases[] = {
        {&kUnit, &far, YxVector(7.0f), 0},         // p outside, boxes apart
        {&kUnit, &small, YxVector(7.0f), -1},      // p outside, other inside this
        {&kUnit, &overlapping, YxVector(7.0f), 0}, // p outside, this not inside other
        {&kUnit, &big, YxVector(4.0f), -1},        // p outside, other holds this and p
        {&kUnit, &big, YxVector(6.0f), 1},         // p outside, other holds this but not p
        {&kUnit, &far, YxVector(0.0f), -1},        // p inside, boxes apart
        {&kUnit, &big, YxVector(0.0f), 1},         // p inside, this inside other
        {&kUnit, &overlapping, YxVector(0.0f), 0}, // p inside, boxes overlap
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.self->Classify(*c.other, c.p), c.expected) << c.p.x << " vs " << c.other->Max.x;
}

TEST(YxBboxTest, VertexCodesAreStrict) {
    // The padding makes the stride 16 bytes instead of 12, so code that assumed tightly packed
    // vectors would read the wrong coordinates.
    struct Vertex {
        YxVector p;
        float pad;
    };
    const Vertex v[] = {
        {{-2, 5, 0}, 0}, {{1, -1, 1}, 0},       {{0, 0, 0}, 0},       {{-3, -3, -3}, 0},
        {{3, 3, 3}, 0},  {{0, 1.5f, -1.5f}, 0}, {{1.0001f, 0, 0}, 0},
    };
    // Bits 1, 2 and 4 mean below Min on x, y and z; 8, 16 and 32 mean above Max. So (-2, 5, 0)
    // gives 1 | 16. A point on the surface gives 0, and 1.0001 is already outside.
    const DWORD expected[] = {1 | 16, 0, 0, 1 | 2 | 4, 8 | 16 | 32, 16 | 4, 8};
    const int n = int(sizeof(v) / sizeof(v[0]));
    DWORD codes[n + 1];
    // The extra slot holds a marker that shows if the call writes one code too many.
    codes[n] = 0xDEADBEEF;
    kUnit.ClassifyVertices(n, &v[0].p, sizeof(Vertex), codes);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(codes[i], expected[i]) << i;
    EXPECT_EQ(codes[n], 0xDEADBEEFu);

    for (int axis = 0; axis < 3; ++axis) {
        // The codes from the previous call are still in the array, so the function must overwrite
        // them and not add bits to them.
        kUnit.ClassifyVerticesOneAxis(n, &v[0].p, sizeof(Vertex), axis, codes);
        for (int i = 0; i < n; ++i) {
            // Picks the two bits of one axis and packs them as 1 for below and 2 for above. For
            // code 17 on axis 1, lo is 0 and hi is 1, giving 2.
            const DWORD lo = (expected[i] >> axis) & 1, hi = (expected[i] >> (axis + 3)) & 1;
            EXPECT_EQ(codes[i], lo | hi << 1) << "axis " << axis << " point " << i;
        }
    }
    // With no points, neither pointer may be read or written.
    kUnit.ClassifyVertices(0, nullptr, 12, nullptr);
}

TEST(YxBboxTest, TransformToGivesTheCornersInOrder) {
    std::mt19937 rng(8);
    const YxMatrix m = RandomAffine(rng, Kind::Sheared);
    const YxBbox box(YxVector(-1, 0, 2), YxVector(3, 1, 2.5f));
    YxVector out[8];
    box.TransformTo(out, m);
    // The output order is part of the contract: entry k is the corner that Corner numbers k,
    // starting at Min.
    for (int k = 0; k < 8; ++k)
        ExpectNear(out[k], TransformPoint(m, Corner(box, k)), 1e-3);
    ExpectNear(out[0], TransformPoint(m, box.Min), 1e-4);
}

TEST(YxBboxTest, TransformFromEnclosesTheTransformedBox) {
    YxMatrix r;
    Yx3DMatrixFromRotation(r, YxVector(0, 1, 0), kPi / 4);
    YxBbox b;
    b.TransformFrom(kUnit, r);
    // Turned by 45 degrees about y, the corner (1, y, 1) reaches sqrt(2) along an axis, while y
    // keeps its range.
    ExpectNear(b.Max, YxVector(std::sqrt(2.0f), 1.0f, std::sqrt(2.0f)), 1e-5);
    ExpectNear(b.Min, -b.Max, 0);

    std::mt19937 rng(4);
    for (int n = 0; n < 12; ++n) {
        const YxMatrix m = RandomAffine(rng, Kind(n % 4));
        const YxBbox src(YxVector(-2, -1, 0), YxVector(1, 3, 0.5f));
        // Merging the eight moved corners gives the tightest box, so the result must not merely
        // enclose them but match it.
        YxBbox expected;
        for (int k = 0; k < 8; ++k)
            expected.Merge(TransformPoint(m, Corner(src, k)));
        b = src;
        // The source must therefore be read in full before the first corner is overwritten.
        b.TransformFrom(b, m); // the source may be the box itself
        ExpectNear(b.Max, expected.Max, 1e-3);
        ExpectNear(b.Min, expected.Min, 1e-3);
    }
}

TEST(YxShapesTest, OrientedBoxes) {
    YxOBB o;
    o.m_Center = YxVector(10, 0, 0);
    const float h = std::sqrt(0.5f);
    // The box is turned 45 degrees about z, with half-sizes 2, 1 and 3 along its own axes.
    o.m_Axis[0] = YxVector(h, h, 0);
    o.m_Axis[1] = YxVector(-h, h, 0);
    o.m_Axis[2] = YxVector(0, 0, 1);
    o.m_Extents[0] = 2.0f;
    o.m_Extents[1] = 1.0f;
    o.m_Extents[2] = 3.0f;
    EXPECT_TRUE(o.VectorIn(YxVector(10, 0, 3)));
    // The offset (2h, 2h, 0) projects on the first axis as 2h * h + 2h * h = 2, exactly its
    // extent, so the face counts as inside.
    EXPECT_TRUE(o.VectorIn(YxVector(10 + h * 2, h * 2, 0)));
    EXPECT_FALSE(o.VectorIn(YxVector(10 + h * 2.1f, h * 2.1f, 0)));
    EXPECT_FALSE(o.VectorIn(YxVector(10, 0, 3.01f)));
    EXPECT_TRUE(o.IsBoxInside(YxBbox(YxVector(9.5f, -0.5f, -1), YxVector(10.5f, 0.2f, 2))));
    // The corner at offset (1.5, -0.5) projects on the second axis as about -1.41, beyond its
    // extent of 1, though the centre of the tested box is well inside.
    EXPECT_FALSE(o.IsBoxInside(YxBbox(YxVector(9.5f, -0.5f, -1), YxVector(11.5f, 0.2f, 2))));
    YxOBB copy = o;
    EXPECT_TRUE(copy == o);
    copy.m_Extents[2] = 4.0f;
    EXPECT_FALSE(copy == o);
}

TEST(YxShapesTest, OrientedBoxOfAPlacedBoxHoldsExactlyItsCorners) {
    std::mt19937 rng(9);
    const YxBbox src(YxVector(-2, -1, 0), YxVector(1, 3, 0.5f));
    // Rotated and scaled boxes: a shear would leave no box to be exact about.
    for (int n = 0; n < 12; ++n) {
        const YxMatrix m = RandomAffine(rng, n % 2 ? Kind::Scaled : Kind::Rotation);
        const YxOBB o(src, m);
        // A scaling matrix must show up in the extents, leaving the axes at length 1.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(o.m_Axis[i].Magnitude(), 1.0f, 1e-5) << n;
        for (int k = 0; k < 8; ++k) {
            const YxVector corner = TransformPoint(m, Corner(src, k));
            const YxVector w = corner - o.m_Center;
            // Each corner must be at the full extent along each axis, which a box that was merely
            // large enough would fail.
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(std::fabs(DotProduct(w, o.m_Axis[i])), o.m_Extents[i], 1e-3) << n << " " << k;
        }
    }
    YxOBB flat;
    YxMatrix collapse;
    collapse.SetIdentity();
    // Clearing this row flattens the box along z. That axis then has no length to divide by, and
    // it must still come out finite.
    collapse[2] = YxVector4(0, 0, 0, 0);
    flat.Create(src, collapse);
    EXPECT_EQ(flat.m_Extents[2], 0.0f);
    EXPECT_TRUE(std::isfinite(flat.m_Axis[2].z));
}

TEST(YxShapesTest, SpheresCountTheSurfaceAsInside) {
    const YxSphere s(YxVector(1, 1, 1), 2.0f);
    // This point is exactly 2 from the centre. Moving it by 0.1 on y makes the squared distance
    // 4.01, above 4.
    EXPECT_TRUE(s.IsPointInside(YxVector(3, 1, 1)));
    EXPECT_TRUE(s.IsPointOnSurface(YxVector(3, 1, 1)));
    EXPECT_TRUE(s.IsPointInside(YxVector(1, 2, 1)));
    EXPECT_FALSE(s.IsPointOnSurface(YxVector(1, 2, 1)));
    EXPECT_FALSE(s.IsPointInside(YxVector(3, 1.1f, 1)));
}

TEST(YxShapesTest, Cones) {
    // The angle is measured from the axis to the side, so at 45 degrees the radius equals the
    // height: 0.5 is inside at height 1, and 1.5 is not.
    const YxCone c(YxVector(0, 0, 0), YxVector(0, 0, 1), kPi / 4);
    EXPECT_FLOAT_EQ(c.m_CosTheta, std::sqrt(0.5f));
    EXPECT_FLOAT_EQ(c.m_SinTheta, std::sqrt(0.5f));
    EXPECT_TRUE(c.IsPointInside(YxVector(0.5f, 0, 1)));
    EXPECT_FALSE(c.IsPointInside(YxVector(1.5f, 0, 1)));
    EXPECT_FALSE(c.IsPointInside(YxVector(0, 0, -1))); // behind the apex
    const YxCone right(YxVector(0, 0, 0), YxVector(0, 0, 1), 0.0f);
    // The axis itself is the surface here. Unlike the sphere, the cone does not count its surface
    // as inside.
    EXPECT_FALSE(right.IsPointInside(YxVector(0, 0, 2))); // on a zero-angle cone's surface

    EXPECT_FLOAT_EQ(c.Distance(YxVector(0, 3, -4)), 5.0f);  // behind: to the apex
    EXPECT_NEAR(c.Distance(YxVector(1, 0, 1)), 0.0f, 1e-6); // on the surface
    // Inside, the distance to the side is negative. From height 2 on the axis it is 2 * sin(45
    // degrees), about 1.41.
    EXPECT_NEAR(c.Distance(YxVector(0, 0, 2)), -2.0f * std::sqrt(0.5f), 1e-6);
    EXPECT_NEAR(c.Distance(YxVector(2, 0, 0)), 2.0f * std::sqrt(0.5f), 1e-6);

    YxMatrix m;
    Yx3DMatrixFromRotation(m, YxVector(1, 0, 0), kPi / 2);
    m[3].Set(1, 2, 3, 1);
    // The destination starts with other values and angle 0.3. Transform replaces the origin and
    // direction but leaves the angle, so its cosine is still that of 0.3.
    YxCone dest(YxVector(9, 9, 9), YxVector(1, 0, 0), 0.3f);
    c.Transform(dest, m);
    ExpectNear(dest.m_Origin, YxVector(1, 2, 3), 1e-6);
    ExpectNear(dest.m_Direction, YxVector(0, 1, 0), 1e-6);
    EXPECT_FLOAT_EQ(dest.m_CosTheta, std::cos(0.3f));
}

TEST(YxRotateTest, AboutAnAxisAndByAMatrix) {
    // Fixes the turning sense: a positive quarter turn about y takes x to +z.
    ExpectNear(Rotate(YxVector(1, 0, 0), YxVector(0, 1, 0), kPi / 2), YxVector(0, 0, 1), 1e-6);
    std::mt19937 rng(12);
    for (int n = 0; n < 10; ++n) {
        const YxVector axis = RandomUnit(rng), v = RandomUnit(rng) * 3.0f;
        const float angle = 0.6f * float(n) - 2.5f;
        // The axis is passed at a quarter of its length, so the function has to normalise it or
        // the result would be distorted.
        ExpectNear(Rotate(v, axis * 0.25f, angle), RotateAbout(v, axis, angle), 1e-5);
        YxMatrix m;
        Yx3DMatrixFromRotation(m, axis, angle);
        // A translation row must not affect the rotation of a direction.
        m[3].Set(5, 5, 5, 1); // ignored
        ExpectNear(Rotate(m, v), RotateAbout(v, axis, angle), 1e-5);
        YxVector w = v;
        w.Rotate(m);
        ExpectNear(w, RotateAbout(v, axis, angle), 1e-5);
    }
}

TEST(YxRectTransforms, BetweenScreensAndHomogeneousCoordinates) {
    const YxRect screen(100, 50, 900, 650);
    YxRect r = screen;
    r.TransformToHomogeneous(screen);
    EXPECT_EQ(r.left, 0.0f);
    EXPECT_EQ(r.top, 0.0f);
    EXPECT_EQ(r.right, 1.0f);
    EXPECT_EQ(r.bottom, 1.0f);
    // The same screen rectangle undoes the mapping, bringing 0 and 1 back to its edges.
    r.TransformFromHomogeneous(screen);
    EXPECT_EQ(r.left, 100.0f);
    EXPECT_EQ(r.bottom, 650.0f);

    YxRect part(300, 200, 500, 350);
    part.TransformToHomogeneous(screen);
    // The screen is 800 by 600 with its corner at (100, 50), so left is (300 - 100) / 800 and top
    // is (200 - 50) / 600, both 0.25.
    EXPECT_FLOAT_EQ(part.left, 0.25f);
    EXPECT_FLOAT_EQ(part.top, 0.25f);
    EXPECT_FLOAT_EQ(part.right, 0.5f);
    EXPECT_FLOAT_EQ(part.bottom, 0.5f);

    YxRect m(300, 200, 500, 350);
    // Goes from the second rectangle to the first: 0.25 of 400 is 100 and 0.25 of 300 is 75.
    m.Transform(YxRect(0, 0, 400, 300), screen);
    EXPECT_FLOAT_EQ(m.left, 100.0f);
    EXPECT_FLOAT_EQ(m.top, 75.0f);
    EXPECT_FLOAT_EQ(m.right, 200.0f);
    EXPECT_FLOAT_EQ(m.bottom, 150.0f);

    YxRect s(10, 20, 30, 40);
    // With sizes alone there is no offset, only scaling by new / old: 2 on x and 0.5 on y.
    s.Transform(Yx2DVector(200.0f, 50.0f), Yx2DVector(100.0f, 100.0f));
    EXPECT_EQ(s.left, 20.0f);
    EXPECT_EQ(s.top, 10.0f);
    EXPECT_EQ(s.right, 60.0f);
    EXPECT_EQ(s.bottom, 20.0f);
}
