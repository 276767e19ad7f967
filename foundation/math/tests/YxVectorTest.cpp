/*
 * Pins down the memory layout, arithmetic and edge cases of the vector types and of YxRect. Many
 * checks use exact equality on inputs whose results are exact in binary floating point, so a
 * change in the order of operations or in rounding can fail a test even if it looks harmless. The
 * rectangle editing test carries one object through a chain of calls, so each step starts from the
 * corners the previous one left.
 */
#include "foundation/math/YxVector.h"
#include "foundation/geometry/YxRect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

TEST(YxVectorLayout, FieldsAreConsecutiveFloats) {
    static_assert(std::is_trivially_copyable_v<YxVector> && std::is_standard_layout_v<YxVector>);
    EXPECT_EQ(sizeof(YxVector), 12u);
    EXPECT_EQ(offsetof(YxVector, y), 4u);
    EXPECT_EQ(offsetof(YxVector, z), 8u);
    EXPECT_EQ(sizeof(Yx2DVector), 8u);
    EXPECT_EQ(offsetof(Yx2DVector, y), 4u);
    EXPECT_EQ(sizeof(YxVector4), 16u);
    EXPECT_EQ(offsetof(YxVector4, w), 12u);
    EXPECT_EQ(sizeof(YxRect), 16u);
    EXPECT_EQ(offsetof(YxRect, top), 4u);
    EXPECT_EQ(offsetof(YxRect, right), 8u);
    EXPECT_EQ(offsetof(YxRect, bottom), 12u);

    YxVector v(1.0f, 2.0f, 3.0f);
    // The vector converts to a pointer to its first float, which relies on the components lying
    // next to each other as checked above.
    const float *f = v;
    EXPECT_EQ(f[2], 3.0f);
    v[1] = 7.0f;
    EXPECT_EQ(v.y, 7.0f);
}

TEST(YxVectorLayout, DefaultConstructionClearsEveryComponent) {
    // Sixteen bytes hold the largest of the three types, YxVector4.
    alignas(16) unsigned char storage[16];
    // Four bytes of 0xFF read as a NaN, so a component the constructor skips makes the comparison
    // fail, as NaN equals nothing.
    std::memset(storage, 0xFF, sizeof(storage));
    const YxVector *v = new (storage) YxVector;
    EXPECT_EQ(*v, YxVector(0.0f, 0.0f, 0.0f));
    std::memset(storage, 0xFF, sizeof(storage));
    const Yx2DVector *v2 = new (storage) Yx2DVector;
    EXPECT_TRUE(*v2 == Yx2DVector(0.0f, 0.0f));
    std::memset(storage, 0xFF, sizeof(storage));
    const YxVector4 *v4 = new (storage) YxVector4;
    EXPECT_EQ(v4->x + v4->y + v4->z + v4->w, 0.0f);
    // -0.0f compares equal to 0.0f, so the sign bit needs its own check.
    EXPECT_FALSE(std::signbit(v4->w));
}

TEST(YxVectorConstants, AreSharedObjectsWithTheirValues) {
    // Equal addresses show that the accessor returns a reference to one object, not a fresh copy.
    EXPECT_EQ(&YxVector::One(), &YxVector::One());
    EXPECT_EQ(YxVector::One(), YxVector(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(YxVector::Zero(), YxVector(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(YxVector::AxisX(), YxVector(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(YxVector::AxisY(), YxVector(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(YxVector::AxisZ(), YxVector(0.0f, 0.0f, 1.0f));
}

TEST(YxVectorOps, DotProductAddsZThenYThenX) {
    // The x product would be absorbed if it were added to the y product first.
    const YxVector a(1.0f, 1e8f, -1e8f);
    // z and y cancel first, leaving 0 + 1 = 1. Starting with x, 1 + 1e8 rounds back to 1e8 in a
    // float and the sum would end at 0.
    EXPECT_EQ(DotProduct(a, YxVector(1.0f)), 1.0f);
    EXPECT_EQ(a.Dot(YxVector(1.0f)), 1.0f);
    // The w of 9 must not count, or the result would be 10.
    const YxVector4 a4(1.0f, 1e8f, -1e8f, 9.0f);
    EXPECT_EQ(a4.Dot(YxVector4(1.0f)), 1.0f);
}

TEST(YxVectorOps, MatchTheirFormulas) {
    const YxVector a(1.0f, -2.0f, 3.0f), b(0.5f, 4.0f, -1.0f);
    EXPECT_EQ(CrossProduct(a, b),
              YxVector(-2.0f * -1.0f - 3.0f * 4.0f, 3.0f * 0.5f - 1.0f * -1.0f, 1.0f * 4.0f - -2.0f * 0.5f));
    const YxVector axis(0.0f, 1.0f, 0.0f);
    // Reflect keeps the part along the axis and flips the rest, 2 * (v.n) * n - v. A mirror in the
    // plane across the axis would give (1, -1, 0) instead.
    EXPECT_EQ(Reflect(YxVector(1.0f, 1.0f, 0.0f), axis), YxVector(-1.0f, 1.0f, 0.0f));
    // A factor of 0 gives a and 1 gives b; a quarter of the way is (0.875, -0.5, 2).
    EXPECT_EQ(Interpolate(0.25f, a, b), YxVector(1.0f - 0.125f, -2.0f + 1.5f, 3.0f - 1.0f));
    EXPECT_EQ(Absolute(a), YxVector(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(Min(a), -2.0f);
    EXPECT_EQ(Max(a), 3.0f);
    EXPECT_EQ(Minimize(a, b), YxVector(0.5f, -2.0f, -1.0f));
    EXPECT_EQ(Maximize(a, b), YxVector(1.0f, 4.0f, 3.0f));
    EXPECT_EQ(SquareMagnitude(a), 14.0f);
    EXPECT_FLOAT_EQ(Magnitude(a), std::sqrt(14.0f));
    EXPECT_EQ(a * b, YxVector(0.5f, -8.0f, -3.0f));

    YxVector c = a;
    // The steps run (0.25, -0.5, 0.75), then (0, -0.75, 0.5), then (0, -1.5, 2).
    c /= 4.0f;
    EXPECT_EQ(c, YxVector(0.25f, -0.5f, 0.75f));
    c -= YxVector(0.25f);
    c *= YxVector(2.0f, 2.0f, 4.0f);
    EXPECT_EQ(c, YxVector(0.0f, -1.5f, 2.0f));
    EXPECT_EQ(c.Set(1.0f, 2.0f, 3.0f), YxVector(1.0f, 2.0f, 3.0f));
}

// The inverse length of a zero vector is 1 / 0, infinity, and 0 times infinity is NaN in each
// component. A caller that may hold a zero vector has to test for it first;
// YxQuaternion::Normalize differs and falls back to the identity.
TEST(YxVectorOps, ZeroLengthGivesInfinityAndNaN) {
    const YxVector zero(0.0f);
    EXPECT_TRUE(std::isinf(InvMagnitude(zero)) && InvMagnitude(zero) > 0);
    const YxVector n = Normalize(zero);
    EXPECT_TRUE(std::isnan(n.x) && std::isnan(n.y) && std::isnan(n.z));
    YxVector m = zero;
    m.Normalize();
    EXPECT_TRUE(std::isnan(m.x) && std::isnan(m.y) && std::isnan(m.z));
}

TEST(YxVectorOps, NormalizeInPlaceIsExactForAPythagoreanVector) {
    YxVector v(3.0f, 0.0f, 4.0f);
    // The length is exactly 5, and the results must be the floats nearest 0.6 and 0.8.
    v.Normalize();
    EXPECT_EQ(v, YxVector(0.6f, 0.0f, 0.8f));
}

TEST(YxVectorOps, ScalarHelpers) {
    // The expected value is computed in double and rounded once to float.
    EXPECT_EQ(YxSqrt(2.0f), float(std::sqrt(2.0)));
    EXPECT_EQ(YxSin(0.5f), float(std::sin(0.5)));
}

TEST(YxVector4Ops, AssigningAVectorKeepsW) {
    YxVector4 v(1.0f, 2.0f, 3.0f, 5.0f);
    v = YxVector(7.0f, 8.0f, 9.0f);
    EXPECT_EQ(v.w, 5.0f);
    EXPECT_EQ(v.x, 7.0f);
    // Dot leaves w out: 1 + 1 + 1 = 3, where counting it would give 28.
    EXPECT_EQ(YxVector4(1, 1, 1, 5).Dot(YxVector4(1, 1, 1, 5)), 3.0f);

    // Adding a three-component vector leaves w at 5, while the scalar product below doubles it to
    // 10.
    v += YxVector(1.0f);
    EXPECT_EQ(v.x + v.w, 8.0f + 5.0f);
    v *= 2.0f;
    EXPECT_EQ(v.w, 10.0f);
    v /= YxVector4(2.0f, 2.0f, 2.0f, 5.0f);
    EXPECT_EQ(v[3], 2.0f);
    EXPECT_EQ(v[0], 8.0f);
    const YxVector4 s = YxVector4(1, 2, 3, 4) + YxVector4(1, 1, 1, 1) * YxVector4(2.0f);
    EXPECT_EQ(s.y + s.w, 4.0f + 6.0f);
}

// Both components must satisfy the comparison, so (1, 5) and (2, 5) are not less than each other
// in either direction. That makes operator< a containment test, not an order to sort by.
TEST(Yx2DVectorOps, ComparisonsNeedBothComponents) {
    EXPECT_FALSE(Yx2DVector(1.0f, 5.0f) < Yx2DVector(2.0f, 5.0f));
    EXPECT_TRUE(Yx2DVector(1.0f, 5.0f) <= Yx2DVector(2.0f, 5.0f));
    EXPECT_TRUE(Yx2DVector(1.0f, 4.0f) < Yx2DVector(2.0f, 5.0f));
    EXPECT_TRUE(Yx2DVector(1, 2) == Yx2DVector(1.0f, 2.0f));
    EXPECT_TRUE(Yx2DVector(1, 2) != Yx2DVector(1.0f, 3.0f));

    Yx2DVector v(3.0f, 4.0f);
    EXPECT_EQ(v.Magnitude(), 5.0f);
    EXPECT_EQ(v.Dot(Yx2DVector(2.0f, 1.0f)), 10.0f);
    v /= 2.0f;
    v += 1.0f;
    EXPECT_TRUE(v == Yx2DVector(2.5f, 3.0f));
    EXPECT_TRUE(2.0f * v - Yx2DVector(1.0f, 1.0f) == Yx2DVector(4.0f, 5.0f));
}

TEST(YxRectOps, IsInsideTellsOutsideCrossingAndInside) {
    struct Case {
        YxRect clip;
        int expected;
    };
    // The result is 0 for outside, 1 for wholly within the clip and 2 for crossing. Touching edges
    // are not symmetric: our left or top on the clip's far edge counts as outside, but our right
    // or bottom on its near edge still counts as crossing.
    const Case cases[] = {
        {{-10, 0, 0, 10}, 0},  // our left side lies on the clip's right side
        {{10, 0, 20, 10}, 2},  // our right side touches the clip's left side
        {{-5, -5, 20, 20}, 1}, // wholly inside
        {{0, 0, 10, 10}, 1},   // equal rectangles
        {{2, 2, 8, 8}, 2},     // the clip inside us
        {{0, 10, 10, 20}, 2},  // bottom touching the clip's top
        {{0, -10, 10, 0}, 0},  // top on the clip's bottom
        {{20, 20, 30, 30}, 0}, // far away
    };
    const YxRect r(0, 0, 10, 10);
    for (const Case &c : cases)
        EXPECT_EQ(r.IsInside(c.clip), c.expected) << c.clip.left << "," << c.clip.top;
}

TEST(YxRectOps, EditingKeepsTheStatedCorners) {
    YxRect r;
    r.SetDimension(1, 2, 10, 20);
    EXPECT_EQ(r.right, 11.0f);
    EXPECT_EQ(r.bottom, 22.0f);
    EXPECT_TRUE(r.GetCenter() == Yx2DVector(6.0f, 12.0f));
    EXPECT_TRUE(r.GetHalfSize() == Yx2DVector(5.0f, 10.0f));

    // Scaling holds the top left corner: the width goes from 10 to 5 and the height from 20 to 40.
    r.Scale(Yx2DVector(0.5f, 2.0f));
    EXPECT_EQ(r.right, 6.0f);
    EXPECT_EQ(r.bottom, 42.0f);

    // Move takes the new top left corner, not an offset: left goes from 1 to -1, and the size
    // stays.
    r.Move(Yx2DVector(-1.0f, -2.0f));
    EXPECT_EQ(r.left, -1.0f);
    EXPECT_EQ(r.GetWidth(), 5.0f);
    EXPECT_EQ(r.GetHeight(), 40.0f);

    // The corner accessors return references into the rectangle, so writing one corner changes the
    // size and leaves the other corner alone.
    r.GetTopLeft() = Yx2DVector(0.0f, 0.0f);
    EXPECT_EQ(r.left, 0.0f);
    EXPECT_EQ(r.top, 0.0f);
    r.GetBottomRight().x = 8.0f;
    EXPECT_EQ(r.right, 8.0f);

    // The second argument is the half size, giving (-2, -3, 2, 3); Inflate then pushes each side
    // out by 1.
    r.SetCenter(Yx2DVector(0.0f, 0.0f), Yx2DVector(2.0f, 3.0f));
    r.Inflate(Yx2DVector(1.0f, 1.0f));
    EXPECT_EQ(r.left, -3.0f);
    EXPECT_EQ(r.bottom, 4.0f);

    // The two points may be given in mixed order; the smaller and larger coordinate are picked per
    // axis.
    r.Bounding(Yx2DVector(5.0f, -1.0f), Yx2DVector(2.0f, 7.0f));
    EXPECT_EQ(r.left, 2.0f);
    EXPECT_EQ(r.top, -1.0f);
    EXPECT_EQ(r.right, 5.0f);
    EXPECT_EQ(r.bottom, 7.0f);

    r.Merge(YxRect(0, 0, 3, 9));
    EXPECT_EQ(r.left, 0.0f);
    EXPECT_EQ(r.top, -1.0f);
    EXPECT_EQ(r.right, 5.0f);
    EXPECT_EQ(r.bottom, 9.0f);

    r.Interpolate(0.5f, YxRect(2, 1, 7, 11));
    EXPECT_EQ(r.left, 1.0f);
    EXPECT_EQ(r.top, 0.0f);
    EXPECT_EQ(r.right, 6.0f);
    EXPECT_EQ(r.bottom, 10.0f);

    // HMove sets left to 10 outright, while VTranslate adds 5 to top and bottom; both keep the
    // size.
    r.HMove(10.0f);
    r.VTranslate(5.0f);
    EXPECT_EQ(r.left, 10.0f);
    EXPECT_EQ(r.right, 15.0f);
    EXPECT_EQ(r.top, 5.0f);
    EXPECT_EQ(r.bottom, 15.0f);
}
