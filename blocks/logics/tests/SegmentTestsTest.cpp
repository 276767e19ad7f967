// The segment tests of "Object Between" against references written here
// in doubles: slab clipping for boxes and the barycentric solution of the
// segment-plane system for triangles, on seeded random segments. Cases that
// lie within rounding of a boundary are left out of the comparison.

#include "blocks/logics/SegmentTests_internal.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <random>

namespace {

using Logics::SegmentHitsBox;
using Logics::SegmentHitsTriangle;

using D3 = std::array<double, 3>;

// Widening a float to double is exact, so the references start from the very coordinates the
// tested functions receive.
D3 ToD(const YxVector &iV) {
    return {iV.x, iV.y, iV.z};
}

// Clips the segment to each slab in turn.
bool ClipHits(const YxVector &iMin, const YxVector &iMax, const YxVector &iA, const YxVector &iB) {
    const D3 a = ToD(iA), b = ToD(iB), lo = ToD(iMin), hi = ToD(iMax);
    // The part of the segment still inside all slabs seen so far, as fractions of its length. It
    // starts as the whole segment, and each axis can only narrow it.
    double enter = 0.0, leave = 1.0;
    for (int i = 0; i < 3; ++i) {
        const double d = b[i] - a[i];
        if (d == 0.0) {
            // With no movement along this axis the division below is impossible. The segment is
            // then within the slab for its whole length or not at all, and lying on a face counts
            // as within.
            if (a[i] < lo[i] || a[i] > hi[i])
                return false;
            continue;
        }
        double t1 = (lo[i] - a[i]) / d, t2 = (hi[i] - a[i]) / d;
        // Running against the axis meets the high face first. From 2 to -2 against [-1, 1], t1 is
        // 0.75 and t2 is 0.25, so they are swapped to keep entry before exit.
        if (t1 > t2)
            std::swap(t1, t2);
        enter = std::max(enter, t1);
        leave = std::min(leave, t2);
    }
    // Equality is a hit, since the segment then touches the box in one point. From -3 to -1
    // against [-1, 1], both enter and leave are 1.
    return enter <= leave;
}

// The answer when it stays the same for the box grown and shrunk a little.
std::optional<bool> BoxReference(const YxBbox &iBox, const YxVector &iA, const YxVector &iB) {
    // Coordinates stay within 2, where neighbouring floats are about 1e-7 apart, so this margin is
    // far wider than the rounding of a single coordinate.
    const YxVector e(1e-4f, 1e-4f, 1e-4f);
    const bool grown = ClipHits(iBox.Min - e, iBox.Max + e, iA, iB);
    const bool shrunk = ClipHits(iBox.Min + e, iBox.Max - e, iA, iB);
    // The two sizes disagree when the segment passes within the margin of the surface. No value
    // tells the caller to skip the case.
    if (grown != shrunk)
        return std::nullopt;
    return grown;
}

// Solves A + t (B - A) = v0 + u (v1 - v0) + w (v2 - v0) by Cramer's rule.
std::optional<bool> TriangleReference(const YxVector &iA, const YxVector &iB, const YxVector &iV0,
                                      const YxVector &iV1, const YxVector &iV2) {
    const D3 a = ToD(iA), b = ToD(iB), v0 = ToD(iV0), v1 = ToD(iV1), v2 = ToD(iV2);
    // Moving the unknowns to one side gives u e1 + w e2 - t d = s, which is why the third column
    // of the system is the negated direction.
    D3 d, e1, e2, s;
    for (int i = 0; i < 3; ++i) {
        d[i] = b[i] - a[i];
        e1[i] = v1[i] - v0[i];
        e2[i] = v2[i] - v0[i];
        s[i] = a[i] - v0[i];
    }
    auto det = [](const D3 &c0, const D3 &c1, const D3 &c2) {
        return c0[0] * (c1[1] * c2[2] - c1[2] * c2[1]) - c1[0] * (c0[1] * c2[2] - c0[2] * c2[1]) +
               c2[0] * (c0[1] * c1[2] - c0[2] * c1[1]);
    };
    const D3 minusD = {-d[0], -d[1], -d[2]};
    const double m = det(e1, e2, minusD);
    // The determinant nears zero when the segment runs parallel to the plane, or when the triangle
    // or the segment is almost degenerate. Dividing by it would give meaningless coordinates.
    if (std::fabs(m) < 1e-6)
        return std::nullopt;
    // For each unknown, s takes the place of that unknown's column: the first for u, the second
    // for w, the third for t.
    const double u = det(s, e2, minusD) / m;
    const double w = det(e1, s, minusD) / m;
    const double t = det(e1, e2, s) / m;
    constexpr double kNear = 1e-4;
    // Each margin is zero on one boundary: the three edges of the triangle and the two ends of the
    // segment. With u = 0.5 and w = 0.49995 the third is 0.00005, so the case is skipped.
    for (double margin : {u, w, 1.0 - u - w, t, 1.0 - t})
        if (std::fabs(margin) < kNear)
            return std::nullopt;
    // The range of t is open at the start and closed at the end. The margins above already drop
    // both ends, so only TriangleEdgeCases checks that difference.
    return u >= 0 && w >= 0 && u + w <= 1 && t > 0 && t <= 1;
}

// The fixed seed gives each instance the same sequence, so a failing segment index can be
// reproduced, and neither test depends on the other having run.
class Segments {
public:
    YxVector Point(float iRange) {
        std::uniform_real_distribution<float> pick(-iRange, iRange);
        return YxVector(pick(m_Random), pick(m_Random), pick(m_Random));
    }

private:
    std::mt19937 m_Random{20261229};
};

TEST(SegmentTests, BoxTestAgreesWithSlabClippingOnRandomSegments) {
    Segments random;
    int hits = 0, misses = 0, compared = 0;
    for (int i = 0; i < 100000; ++i) {
        const YxVector c1 = random.Point(1.0f), c2 = random.Point(1.0f);
        // Sorting the two corners axis by axis keeps Min at or below Max, whatever points were
        // drawn.
        const YxBbox box(YxVector(std::min(c1.x, c2.x), std::min(c1.y, c2.y), std::min(c1.z, c2.z)),
                         YxVector(std::max(c1.x, c2.x), std::max(c1.y, c2.y), std::max(c1.z, c2.z)));
        // Ends reach twice as far as the box corners, which mixes starts inside, crossings and
        // clear misses.
        const YxVector a = random.Point(2.0f), b = random.Point(2.0f);
        const std::optional<bool> expected = BoxReference(box, a, b);
        if (!expected)
            continue;
        ++compared;
        const bool hit = SegmentHitsBox(box, a, b);
        ASSERT_EQ(hit, *expected) << "segment " << i;
        (hit ? hits : misses)++;
    }
    // These bounds keep the test from passing emptily, through a reference that skips too much or
    // segments that nearly all fall on one side.
    EXPECT_GT(compared, 99000);
    EXPECT_GT(hits, 5000);
    EXPECT_GT(misses, 10000);
}

TEST(SegmentTests, TriangleTestAgreesWithTheBarycentricSolutionOnRandomSegments) {
    Segments random;
    int hits = 0, misses = 0, compared = 0;
    for (int i = 0; i < 100000; ++i) {
        const YxVector v0 = random.Point(1.0f), v1 = random.Point(1.0f), v2 = random.Point(1.0f);
        const YxVector a = random.Point(2.0f), b = random.Point(2.0f);
        const std::optional<bool> expected = TriangleReference(a, b, v0, v1, v2);
        if (!expected)
            continue;
        ++compared;
        const bool hit = SegmentHitsTriangle(a, b, v0, v1, v2);
        ASSERT_EQ(hit, *expected) << "segment " << i;
        (hit ? hits : misses)++;
    }
    // The triangle reference has more ways to give no answer than the box one, so a larger share
    // of skipped cases is allowed here.
    EXPECT_GT(compared, 95000);
    EXPECT_GT(hits, 3000);
    EXPECT_GT(misses, 3000);
}

TEST(SegmentTests, BoxEdgeCases) {
    const YxBbox box(YxVector(-1, -1, -1), YxVector(1, 1, 1));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // In the case past the corner, x is inside from t = 2/3 and y only until t = 1/2, so no part
    // is inside both. The infinite end must miss although its start is inside.
    const struct {
        YxVector a, b;
        bool hit;
        const char *what;
    } cases[] = {
        {{0, 0, 0}, {5, 5, 5}, true, "a start inside hits"},
        {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, true, "a point inside hits"},
        {{-3, 0, 0}, {3, 0, 0}, true, "crossing through"},
        {{-3, 0, 0}, {-2, 0, 0}, false, "stops short"},
        {{-3, 2, 0}, {3, 2, 0}, false, "passes beside, parallel to a face"},
        {{-3, 0, 0}, {-1, 0, 0}, true, "ends on the face"},
        {{-3, 3, 0}, {3, -3, 0}, true, "diagonal through the centre"},
        {{-3, -0.5f, 0}, {0, 2.5f, 0}, false, "diagonal past the corner"},
        {{nan, 0, 0}, {3, 0, 0}, false, "a NaN start"},
        {{0, 0, 0}, {inf, 0, 0}, false, "an infinite end"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SegmentHitsBox(box, c.a, c.b), c.hit) << c.what;
}

TEST(SegmentTests, TriangleEdgeCases) {
    // A right triangle in the plane z = 0 whose long edge is x + y = 1. The point (0.2, 0.2) is
    // inside it, and (0.8, 0.8) is beyond that edge.
    const YxVector v0(0, 0, 0), v1(1, 0, 0), v2(0, 1, 0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        YxVector a, b;
        bool hit;
        const char *what;
    } cases[] = {
        {{0.2f, 0.2f, -1}, {0.2f, 0.2f, 1}, true, "through the face"},
        {{0.2f, 0.2f, 1}, {0.2f, 0.2f, -1}, true, "from the back"},
        {{0.8f, 0.8f, -1}, {0.8f, 0.8f, 1}, false, "beside the long edge"},
        {{0.2f, 0.2f, 0}, {0.2f, 0.2f, 1}, false, "a start on the face is t = 0"},
        {{0.2f, 0.2f, 1}, {0.2f, 0.2f, 0}, true, "an end on the face is t = 1"},
        {{0.2f, 0.2f, 1}, {0.2f, 0.2f, 0.5f}, false, "stops short"},
        {{-1, 0.2f, 0}, {2, 0.2f, 0}, false, "in the plane, parallel"},
        {{0.2f, 0.2f, nan}, {0.2f, 0.2f, 1}, false, "a NaN start"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SegmentHitsTriangle(c.a, c.b, v0, v1, v2), c.hit) << c.what;
    // Repeating v1 leaves a triangle without area. The segment goes straight through its corner v0
    // and must still miss.
    EXPECT_FALSE(SegmentHitsTriangle({0, 0, -1}, {0, 0, 1}, v0, v1, v1)) << "a degenerate triangle";
}

} // namespace
