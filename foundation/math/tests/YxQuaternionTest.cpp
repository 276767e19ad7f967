/*
 * Checks quaternion arithmetic, conversions to and from matrices, axis-angle form and Euler
 * angles, and interpolation, against values worked out by hand or by the small helpers at the top.
 * Hamilton and Conj spell out the algebra, so products, quotients and log differences have an
 * expectation that does not pass through the operators under test. RandomUnitQuaternion feeds the
 * loops from generators with fixed seeds, which makes a failing pass repeatable. Where q and -q
 * are equally right, the comparison goes through ExpectSameRotation instead of ExpectNear.
 */
#include "foundation/math/YxQuaternion.h"

#include "foundation/testing/YxMathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

using namespace mathtest;

namespace {

// As a float this is 3.14159274, a little above pi, so a half turn built from it has a w very near
// 0 but not exactly 0.
const float kPi = 3.14159265358979f;

// The Hamilton product written out component by component.
YxQuaternion Hamilton(const YxQuaternion &p, const YxQuaternion &q) {
    return {p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y, p.w * q.y - p.x * q.z + p.y * q.w + p.z * q.x,
            p.w * q.z + p.x * q.y - p.y * q.x + p.z * q.w, p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z};
}

YxQuaternion Conj(const YxQuaternion &q) {
    return {-q.x, -q.y, -q.z, q.w};
}

// The half angle stays within 1.55, short of pi / 2, so w is at least cos(1.55), about 0.02, and
// the result lies on the positive-w side. Axis and angle are drawn in separate statements, which
// fixes the order in which they use up the generator.
YxQuaternion RandomUnitQuaternion(std::mt19937 &rng) {
    std::uniform_real_distribution<float> angle(-3.1f, 3.1f);
    const YxVector u = RandomUnit(rng);
    const float a = angle(rng);
    return {u.x * std::sin(a / 2), u.y * std::sin(a / 2), u.z * std::sin(a / 2), std::cos(a / 2)};
}

void ExpectNear(const YxQuaternion &a, const YxQuaternion &b, double tol, const char *what = "") {
    // Indices 0 to 3 run x, y, z, w, so a failure reported for component 3 is in w.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(a[i], b[i], tol) << what << " component " << i;
}

} // namespace

TEST(YxQuaternionLayout, XyzThenW) {
    static_assert(std::is_trivially_copyable_v<YxQuaternion> && std::is_standard_layout_v<YxQuaternion>);
    EXPECT_EQ(sizeof(YxQuaternion), 16u);
    EXPECT_EQ(offsetof(YxQuaternion, y), 4u);
    EXPECT_EQ(offsetof(YxQuaternion, z), 8u);
    EXPECT_EQ(offsetof(YxQuaternion, w), 12u);
    // Default construction gives the identity, not four zeros; later tests rely on this where they
    // declare q1 without arguments.
    const YxQuaternion id;
    EXPECT_EQ(id, YxQuaternion(0, 0, 0, 1));
    EXPECT_EQ(id[3], 1.0f);
}

TEST(YxQuaternionAlgebra, ProductsAndQuotients) {
    std::mt19937 rng(3);
    for (int n = 0; n < 10; ++n) {
        // p has length 1.5, so an operation that normalised its result would show. q keeps unit
        // length, where conjugate and inverse are the same.
        const YxQuaternion p = RandomUnitQuaternion(rng) * 1.5f, q = RandomUnitQuaternion(rng);
        YxQuaternion out;
        YxQuaternionMultiply(out, p, q);
        ExpectNear(out, Hamilton(p, q), 1e-6, "multiply");
        ExpectNear(p * q, Hamilton(p, q), 1e-6, "operator*");
        // The quotient puts the conjugated divisor on the left: conj(q) * p.
        YxQuaternionDivide(out, p, q);
        ExpectNear(out, Hamilton(Conj(q), p), 1e-6, "divide");
        ExpectNear(p / q, Hamilton(Conj(q), p), 1e-6, "operator/");
        YxQuaternion m = p;
        m.Multiply(q);
        ExpectNear(m, Hamilton(p, q), 1e-6, "Multiply");
        YxQuaternionMultiply(m, m, m); // the output may be an input
        ExpectNear(m, Hamilton(Hamilton(p, q), Hamilton(p, q)), 1e-5, "aliased");
    }
    // conj(r) * l differs from l * conj(r) for non-commuting inputs.
    const YxQuaternion l(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)), r(std::sqrt(0.5f), 0, 0, std::sqrt(0.5f));
    YxQuaternion out;
    YxQuaternionDivide(out, l, r);
    // l is a quarter turn about Z and r one about X. conj(r) * l has y = 0.5 while l * conj(r) has
    // y = -0.5, so the gap is 1 and a swapped order cannot pass.
    EXPECT_GT(std::fabs(out.y - Hamilton(l, Conj(r)).y), 0.5f);

    YxQuaternionConjugate(out, YxQuaternion(1, 2, 3, 4));
    EXPECT_EQ(out, YxQuaternion(-1, -2, -3, 4));
    EXPECT_EQ(-YxQuaternion(1, 2, 3, 4), YxQuaternion(-1, -2, -3, -4));
    EXPECT_EQ(+YxQuaternion(1, 2, 3, 4), YxQuaternion(1, 2, 3, 4));
    EXPECT_EQ(YxQuaternion(1, 2, 3, 4) + YxQuaternion(1, 1, 1, 1), YxQuaternion(2, 3, 4, 5));
    EXPECT_EQ(YxQuaternion(1, 2, 3, 4) - YxQuaternion(1, 1, 1, 1), YxQuaternion(0, 1, 2, 3));
    EXPECT_EQ(2.0f * YxQuaternion(1, 2, 3, 4), YxQuaternion(2, 4, 6, 8));
    EXPECT_NE(YxQuaternion(1, 2, 3, 4), YxQuaternion(1, 2, 3, 5));
    // Magnitude is the sum of the squares with no root taken: four ones give 4, not 2.
    EXPECT_EQ(Magnitude(YxQuaternion(1, 1, 1, 1)), 4.0f);
    EXPECT_EQ(DotProduct(YxQuaternion(1, 2, 3, 4), YxQuaternion(1, 0, -1, 2)), 6.0f);
}

TEST(YxQuaternionAlgebra, Normalize) {
    // A zero quaternion has no direction to keep; it becomes the identity instead of dividing by
    // zero.
    YxQuaternion q(0, 0, 0, 0);
    q.Normalize();
    EXPECT_EQ(q, YxQuaternion(0, 0, 0, 1));
    // 1 + 4 + 4 + 16 = 25, so each component is divided by 5.
    q = YxQuaternion(1, -2, 2, 4);
    q.Normalize();
    ExpectNear(q, YxQuaternion(0.2f, -0.4f, 0.4f, 0.8f), 1e-7);
}

TEST(YxQuaternionConversion, AxisAngleAndItsMatrix) {
    const YxQuaternion q(YxVector(0, 0, 1), kPi / 2);
    ExpectNear(q, YxQuaternion(0, 0, 0.7071068f, 0.7071068f), 1e-7);
    YxMatrix m, r;
    q.ToMatrix(m);
    Yx3DMatrixFromRotation(r, YxVector(0, 0, 1), kPi / 2);
    ExpectNear(m, r, 1e-6);
    YxVector out;
    const YxVector x(1, 0, 0);
    // A positive quarter turn about Z takes +X to -Y. Code that expects +Y has to negate the
    // angle.
    Yx3DRotateVector(&out, m, &x);
    ExpectNear(out, YxVector(0, -1, 0), 1e-6);

    std::mt19937 rng(5);
    for (int n = 0; n < 20; ++n) {
        const YxVector u = RandomUnit(rng);
        const float angle = float(n) * 0.31f - 3.0f;
        YxQuaternion(u, angle).ToMatrix(m);
        ExpectNear(m, RotationMatrix(u, angle), 2e-6);
    }
    YxQuaternion(0, 0, 0, 2).ToMatrix(m); // the squared norm divides out
    ExpectNear(m, YxMatrix::Identity(), 1e-7);
}

TEST(YxQuaternionConversion, ToRotation) {
    YxVector axis;
    float angle;
    YxQuaternion(0, 0, 0.7071068f, 0.7071068f).ToRotation(axis, angle);
    EXPECT_NEAR(angle, kPi / 2, 1e-6);
    ExpectNear(axis, YxVector(0, 0, 1), 1e-6);

    std::mt19937 rng(8);
    for (int n = 0; n < 20; ++n) {
        const YxVector u = RandomUnit(rng);
        // Angles run from 0.05 to 2.9. Staying between 0 and pi matters because (u, a) and (-u,
        // -a) are the same turn, and only one of them can come back. At the small end the axis is
        // recovered from a sine near 0.025, hence its looser tolerance.
        const float a = 0.05f + float(n) * 0.15f;
        YxQuaternion(u, a).ToRotation(axis, angle);
        EXPECT_NEAR(angle, a, 1e-5);
        ExpectNear(axis, u, 1e-4);
    }

    // No rotation: the axis is undefined, not NaN.
    for (const YxQuaternion &q : {YxQuaternion(), YxQuaternion(0, 0, 0, -1), YxQuaternion(0, 0, 0, 2),
                                  YxQuaternion(0.0001f, 0, 0, 1)}) {
        // The last input is a turn of about 0.0002 radians and is still reported as exactly 0
        // about X, so very small turns are lost here. A w of 2 lies outside the domain of an arc
        // cosine and must end in the same fallback.
        YxQuaternion(q).ToRotation(axis, angle);
        EXPECT_EQ(angle, 0.0f);
        EXPECT_EQ(axis, YxVector(1, 0, 0));
    }
}

TEST(YxQuaternionConversion, MatrixRoundTripsInEveryBranch) {
    // Identity and half turns reach the trace branch and each diagonal branch.
    YxMatrix m;
    // The trace of the 3x3 part is 4 * w * w - 1 for a unit quaternion: 3 for the identity, -1 for
    // the five half turns. For (0.6, 0.8, 0, 0) the diagonal is -0.28, 0.28, -1, so the y entry is
    // the largest; for (0, 0.28, 0.96, 0) it is the z entry.
    const YxQuaternion fixed[] = {
        YxQuaternion(),           YxQuaternion(1, 0, 0, 0),       YxQuaternion(0, 1, 0, 0),
        YxQuaternion(0, 0, 1, 0), YxQuaternion(0.6f, 0.8f, 0, 0), YxQuaternion(0, 0.28f, 0.96f, 0)};
    for (const YxQuaternion &q : fixed) {
        q.ToMatrix(m);
        YxQuaternion back;
        back.FromMatrix(m);
        ExpectSameRotation(back, q, 1e-6);
    }
    // The nines make a component that FromMatrix leaves unwritten stand out.
    YxQuaternion back(9, 9, 9, 9);
    // FromMatrix takes a non-const reference because it can normalise the rows in place, so the
    // shared constant needs a cast.
    back.FromMatrix(const_cast<YxMatrix &>(YxMatrix::Identity()));
    EXPECT_EQ(back, YxQuaternion(0, 0, 0, 1));
    // With w about 0, x = 1 and x = -1 describe this half turn equally well; the positive one is
    // expected.
    Yx3DMatrixFromRotation(m, YxVector(1, 0, 0), kPi);
    back.FromMatrix(m);
    ExpectNear(back, YxQuaternion(1, 0, 0, 0), 1e-6);

    std::mt19937 rng(12);
    for (int n = 0; n < 100; ++n) {
        const YxQuaternion q = RandomUnitQuaternion(rng);
        q.ToMatrix(m);
        back.FromMatrix(m, TRUE, TRUE);
        ExpectSameRotation(back, q, 2e-6);
        YxMatrix again;
        back.ToMatrix(again);
        ExpectNear(again, m, 2e-6);
    }
}

TEST(YxQuaternionConversion, FromScaledMatrixNormalisesRows) {
    YxMatrix r;
    Yx3DMatrixFromRotation(r, YxVector(1, 2, 3), 0.7f);
    YxMatrix scaled = r;
    for (int j = 0; j < 3; ++j) {
        scaled[0][j] *= 2.0f;
        scaled[1][j] *= 0.5f;
        scaled[2][j] *= -3.0f; // a mirror: the cross product of rows 0 and 1 replaces it
    }
    // A translation is added to show that it neither affects the rotation nor gets lost.
    scaled[3].Set(4, 5, 6, 1);
    const YxMatrix before = scaled;
    YxQuaternion q, expected;
    expected.FromMatrix(r);

    // FALSE as the second argument has the rows normalised; TRUE as the third puts the caller's
    // matrix back afterwards.
    q.FromMatrix(scaled, FALSE, TRUE);
    ExpectSameRotation(q, expected, 1e-6);
    // Tolerance 0 asks for the very same values, so scaling the rows back with rounding errors
    // would not do.
    ExpectNear(scaled, before, 0, "restored");

    // This call leaves scaled changed, so it has to come after the check against before.
    q.FromMatrix(scaled, FALSE, FALSE);
    ExpectSameRotation(q, expected, 1e-6);
    r[3].Set(4, 5, 6, 1); // the translation row is not touched
    ExpectNear(scaled, r, 1e-6, "kept normalised");
}

TEST(YxQuaternionConversion, MatrixAgreesOnBothPaths) {
    std::mt19937 rng(14);
    for (int n = 0; n < 20; ++n) {
        // Lengths from 0.5 to 4.3 make both paths divide by the squared norm; unit input would
        // hide a path that skips it.
        const YxQuaternion q = RandomUnitQuaternion(rng) * (0.5f + float(n) * 0.2f);
        YxMatrix plain, sse;
        {
            // The inner blocks end one path selection before the next begins.
            ScopedPath p(false);
            q.ToMatrix(plain);
        }
        {
            ScopedPath p(true);
            q.ToMatrix(sse);
        }
        ExpectNear(sse, plain, 2e-6);
    }
}

TEST(YxEulerAngles, MatrixIsTheProductOfThreeTurns) {
    std::mt19937 rng(6);
    std::uniform_real_distribution<float> a(-3.0f, 3.0f);
    for (int n = 0; n < 20; ++n) {
        const float ex = a(rng), ey = a(rng) * 0.5f, ez = a(rng);
        YxMatrix m;
        Yx3DMatrixFromEulerAngles(m, ex, ey, ez);
        // An Euler angle turns the opposite way to an axis-angle turn of the same sign, so the
        // angles are negated. The product order is X, Y, Z and cannot be rearranged.
        const YxMatrix expected =
            Mul(Mul(RotationMatrix(YxVector(1, 0, 0), -ex), RotationMatrix(YxVector(0, 1, 0), -ey)),
                RotationMatrix(YxVector(0, 0, 1), -ez));
        ExpectNear(m, expected, 2e-6);
    }
    YxMatrix m;
    // Plain sines would leave entries near 1e-8 off the diagonal. Tolerance 0 requires the exact
    // identity, so angles this small count as zero.
    Yx3DMatrixFromEulerAngles(m, 5e-9f, -5e-9f, 1e-8f);
    ExpectNear(m, YxMatrix::Identity(), 0);
}

TEST(YxEulerAngles, RoundTripThroughMatricesAndQuaternions) {
    std::mt19937 rng(16);
    std::uniform_real_distribution<float> a(-3.0f, 3.0f);
    for (int n = 0; n < 50; ++n) {
        // Halving keeps ey within 1.5, short of pi / 2, where cos(ey) is still about 0.07. Closer
        // in, ex and ez could no longer be told apart, and beyond it another triple would describe
        // the same matrix.
        const float ex = a(rng), ey = a(rng) * 0.5f, ez = a(rng);
        YxMatrix m;
        Yx3DMatrixFromEulerAngles(m, ex, ey, ez);
        for (int j = 0; j < 3; ++j) { // scaled rows give the same angles
            m[0][j] *= 3.0f;
            m[2][j] *= 0.25f;
        }
        float rx, ry, rz;
        Yx3DMatrixToEulerAngles(m, &rx, &ry, &rz);
        EXPECT_NEAR(rx, ex, 1e-4);
        EXPECT_NEAR(ry, ey, 1e-4);
        EXPECT_NEAR(rz, ez, 1e-4);

        YxQuaternion q;
        q.FromEulerAngles(ex, ey, ez);
        q.ToEulerAngles(&rx, &ry, &rz);
        EXPECT_NEAR(rx, ex, 1e-4);
        EXPECT_NEAR(ry, ey, 1e-4);
        EXPECT_NEAR(rz, ez, 1e-4);
    }
}

// With ey at a quarter turn, the X and Z turns act about the same line and only their combination
// can be read from the matrix. The conversion sets rz to exactly 0 and puts the combined turn into
// rx, so the test compares rebuilt matrices rather than 0.3 and 0.5.
TEST(YxEulerAngles, GimbalLockPutsTheWholeTurnInX) {
    for (float ey : {kPi / 2, -kPi / 2}) {
        YxMatrix m;
        Yx3DMatrixFromEulerAngles(m, 0.3f, ey, 0.5f);
        float rx, ry, rz;
        Yx3DMatrixToEulerAngles(m, &rx, &ry, &rz);
        EXPECT_EQ(rz, 0.0f);
        // The sine is flat here: an error of 1e-7 in it moves the angle by about sqrt(2e-7), or
        // 0.00045, which explains the wide tolerance.
        EXPECT_NEAR(ry, ey, 1e-3);
        YxMatrix again;
        Yx3DMatrixFromEulerAngles(again, rx, ry, rz);
        ExpectNear(again, m, 1e-3);
    }
    YxMatrix m;
    Yx3DMatrixFromEulerAngles(m, 0.0f, kPi / 2, 0.0f);
    float rx, ry, rz;
    Yx3DMatrixToEulerAngles(m, &rx, &ry, &rz);
    EXPECT_EQ(rz, 0.0f);
    EXPECT_NEAR(rx, 0.0f, 1e-6);
}

TEST(YxQuaternionInterpolation, SlerpFollowsTheShorterArc) {
    const YxQuaternion q1, q2(YxVector(0, 1, 0), 1.2f);
    YxQuaternion out;
    YxQuaternionSlerp(out, 0.0f, q1, q2);
    ExpectNear(out, q1, 1e-6);
    YxQuaternionSlerp(out, 1.0f, q1, q2);
    ExpectNear(out, q2, 1e-6);
    // A quarter of the 1.2 radian turn is 0.3 about the same axis.
    YxQuaternionSlerp(out, 0.25f, q1, q2);
    ExpectNear(out, YxQuaternion(YxVector(0, 1, 0), 0.3f), 1e-6);
    EXPECT_NEAR(Magnitude(out), 1.0f, 1e-6);

    // -q2 is the same rotation: the result is the same turn, not the long way.
    YxQuaternionSlerp(out, 0.25f, q1, -q2);
    ExpectNear(out, YxQuaternion(YxVector(0, 1, 0), 0.3f), 1e-6);

    // Blending these two without flipping a sign would give 0.5 - 0.5 = 0 in w, a zero quaternion.
    // Treated as the same rotation, they give the identity exactly.
    YxQuaternionSlerp(out, 0.5f, YxQuaternion(0, 0, 0, 1), YxQuaternion(0, 0, 0, -1));
    EXPECT_EQ(out, YxQuaternion(0, 0, 0, 1));
}

TEST(YxQuaternionInterpolation, NearlyEqualInputsBlendLinearly) {
    // Dot product 0.995: within 0.01 of 1.
    const float s = std::sqrt(1.0f - 0.995f * 0.995f);
    const YxQuaternion q1, q2(s, 0, 0, 0.995f);
    YxQuaternion out;
    YxQuaternionSlerp(out, 0.5f, q1, q2);
    // The blend is not renormalised: w is 0.9975 and the sum of squares is also about 0.9975,
    // which the last check pins below 1. Callers that need unit length must normalise.
    ExpectNear(out, YxQuaternion(0.5f * s, 0, 0, 0.5f + 0.5f * 0.995f), 1e-7);
    EXPECT_LT(Magnitude(out), 1.0f);
}

// At t = 0 and t = 1 the curve passes through q1 and q2 whatever the inner controls a and b are.
// Four equal inputs must stay put in between.
TEST(YxQuaternionInterpolation, SquadMeetsItsKeys) {
    std::mt19937 rng(2);
    const YxQuaternion q1 = RandomUnitQuaternion(rng), a = RandomUnitQuaternion(rng),
                       b = RandomUnitQuaternion(rng), q2 = RandomUnitQuaternion(rng);
    YxQuaternion out;
    YxQuaternionSquad(out, 0.0f, q1, a, b, q2);
    ExpectSameRotation(out, q1, 1e-6);
    YxQuaternionSquad(out, 1.0f, q1, a, b, q2);
    ExpectSameRotation(out, q2, 1e-6);
    YxQuaternionSquad(out, 0.5f, q1, q1, q1, q1);
    ExpectSameRotation(out, q1, 1e-6);
}

TEST(YxQuaternionInterpolation, LogarithmAndExponential) {
    YxQuaternion out;
    YxQuaternionLn(out, YxQuaternion());
    EXPECT_EQ(out, YxQuaternion(0, 0, 0, 0));
    YxQuaternionExp(out, YxQuaternion(0, 0, 0, 0));
    EXPECT_EQ(out, YxQuaternion(0, 0, 0, 1));

    const YxVector u(0.6f, 0.0f, 0.8f);
    // The logarithm is the axis times half the angle, with w = 0: 1.4 / 2 = 0.7 gives (0.42, 0,
    // 0.56, 0).
    YxQuaternionLn(out, YxQuaternion(u, 1.4f));
    ExpectNear(out, YxQuaternion(u.x * 0.7f, 0.0f, u.z * 0.7f, 0.0f), 1e-6);

    std::mt19937 rng(4);
    for (int n = 0; n < 20; ++n) {
        const YxQuaternion p = RandomUnitQuaternion(rng), q = RandomUnitQuaternion(rng);
        YxQuaternion ln, back;
        YxQuaternionLn(ln, q);
        YxQuaternionExp(back, ln);
        ExpectNear(back, q, 2e-6);

        YxQuaternionLogDifference(ln, p, q);
        YxQuaternionExp(back, ln);
        // The log difference is the logarithm of conj(p) * q, the turn that leads from p to q when
        // multiplied on the right of p. Comparing components also fixes the sign, which a
        // comparison by rotation would let slip.
        ExpectNear(back, Hamilton(Conj(p), q), 2e-6);
    }
}
