/*
 * Checks how a matrix is split into position, scale, rotation and shear, how those parts are put
 * together again, and how two matrices are blended. The fast split keeps a mirror as a negative
 * scale, while the total split reports it as a separate sign and adds a shear quaternion that
 * turns the stretch axes. Typical tests build a matrix from known parts or a seeded generator,
 * split it, recompose it and compare, because different sets of parts can describe one matrix. The
 * polar, spectral and snuggle steps are also tested alone. Expected matrices use row vectors: a
 * point multiplies from the left and the position sits in row 3.
 */
#include "foundation/math/YxMatrixDecompose.h"

#include "foundation/testing/YxMathTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace mathtest;

namespace {

const float kPi = 3.14159265358979f;

YxMatrix Diagonal(float a, float b, float c) {
    YxMatrix m = YxMatrix::Identity();
    m[0][0] = a;
    m[1][1] = b;
    m[2][2] = c;
    return m;
}

// Drops the position row and the last column, so that products and comparisons see only the 3x3
// part.
YxMatrix Block(const YxMatrix &m) {
    YxMatrix b = m;
    for (int i = 0; i < 3; ++i)
        b[i][3] = 0.0f;
    b[3].Set(0, 0, 0, 1);
    return b;
}

YxMatrix TransposeOf(const YxMatrix &m) {
    YxMatrix t;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            t[i][j] = m[j][i];
    return t;
}

// The rotation matrix of a unit quaternion, written out.
YxMatrix QuatMatrix(const YxQuaternion &q) {
    // Worked in double and rounded to float once per entry. With q = (0, 0, h, h) and h =
    // sqrt(0.5), row 0 becomes (0, -1, 0), so a row vector along x turns to minus y.
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    YxMatrix m = YxMatrix::Identity();
    m[0].Set(float(1 - 2 * (y * y + z * z)), float(2 * (x * y - w * z)), float(2 * (x * z + w * y)), 0);
    m[1].Set(float(2 * (x * y + w * z)), float(1 - 2 * (x * x + z * z)), float(2 * (y * z - w * x)), 0);
    m[2].Set(float(2 * (x * z - w * y)), float(2 * (y * z + w * x)), float(1 - 2 * (x * x + y * y)), 0);
    return m;
}

// A mirrored matrix passes this check too, so callers that care about handedness test the
// determinant as well.
void ExpectOrthogonal(const YxMatrix &q, double tol) {
    ExpectNear(Mul(q, TransposeOf(q)), YxMatrix::Identity(), tol, "Q * Qt");
}

// Angles stop at 3 radians, just short of a half turn in either direction.
YxQuaternion RandomRotation(std::mt19937 &rng) {
    std::uniform_real_distribution<float> angle(-3.0f, 3.0f);
    return YxQuaternion(RandomUnit(rng), angle(rng));
}

} // namespace

TEST(YxDecompose, FastSplitOfAScaledMirror) {
    const YxMatrix m = Diagonal(2, 3, -4);
    // The outputs start with junk values, so a split that failed to write one of them would be
    // noticed.
    YxQuaternion q(1, 2, 3, 4);
    YxVector pos(9.0f), scale;
    Yx3DDecomposeMatrix(m, q, pos, scale);
    // The fast split leaves the mirror in the sign of the z scale and the rotation stays the
    // identity. The total split of this same matrix gives different parts.
    EXPECT_EQ(scale, YxVector(2, 3, -4));
    EXPECT_EQ(q, YxQuaternion(0, 0, 0, 1));
    EXPECT_EQ(pos, YxVector(0.0f));
}

TEST(YxDecompose, FastSplitUndoesRecompose) {
    std::mt19937 rng(10);
    std::uniform_real_distribution<float> s(0.2f, 5.0f), p(-100.0f, 100.0f);
    for (int n = 0; n < 30; ++n) {
        const YxVector pos(p(rng), p(rng), p(rng)), scale(s(rng), s(rng), s(rng));
        const YxQuaternion rot = RandomRotation(rng);
        YxMatrix m;
        m.RecomposeMatrix(pos, scale, rot);
        // Scale first, then rotate, then move.
        const YxMatrix expected = Mul(Diagonal(scale.x, scale.y, scale.z), QuatMatrix(rot));
        // Only the 3x3 part is compared here, since the expected product has no position.
        ExpectNear(Block(m), expected, 1e-5);
        EXPECT_EQ(m[3][0], pos.x);

        YxQuaternion q;
        YxVector pos2, scale2;
        Yx3DDecomposeMatrix(m, q, pos2, scale2);
        // The position must return exactly; the scale tolerance is sized for the largest scale
        // drawn, 5.
        ExpectNear(pos2, pos, 0);
        ExpectNear(scale2, scale, 2e-5 * 5);
        ExpectSameRotation(q, rot, 1e-5);
    }
}

TEST(YxDecompose, TotalSplitOfAScaledMirror) {
    YxQuaternion q, shear;
    YxVector pos, scale;
    const float sign = Yx3DDecomposeMatrixTotal(Diagonal(2, 3, -4), q, pos, scale, shear);
    // The parts multiply back as sign * rotation * scale: the quaternion (0, 0, 1, 0) is a half
    // turn about z, diag(-1, -1, 1), and -1 * diag(-1, -1, 1) * diag(2, 3, 4) = diag(2, 3, -4).
    EXPECT_EQ(sign, -1.0f);
    // Compared with its sign, so the negated quaternion would fail here although it stands for the
    // same rotation.
    ExpectNear(YxVector(q.x, q.y, q.z), YxVector(0, 0, 1), 1e-6);
    EXPECT_NEAR(q.w, 0.0f, 1e-6);
    ExpectNear(scale, YxVector(2, 3, 4), 1e-5);
    ExpectSameRotation(shear, YxQuaternion(), 1e-6);
}

TEST(YxDecompose, TotalSplitOfAUniformlyScaledRotation) {
    const YxQuaternion rot(YxVector(0.0f, 0.6f, 0.8f), 1.1f);
    YxMatrix m;
    m.RecomposeMatrix(YxVector(1, 2, 3), YxVector(2.0f), rot);
    YxQuaternion q, shear;
    YxVector pos, scale;
    EXPECT_EQ(Yx3DDecomposeMatrixTotal(m, q, pos, scale, shear), 1.0f);
    ExpectSameRotation(q, rot, 1e-6);
    ExpectNear(scale, YxVector(2.0f), 1e-5);
    ExpectNear(pos, YxVector(1, 2, 3), 0);
    // A uniform stretch has no preferred axes, so any shear rotation would reproduce the matrix.
    // The split has to settle on the identity.
    ExpectSameRotation(shear, YxQuaternion(), 1e-6);
}

TEST(YxDecompose, StretchAlongTheMatrixAxesHasNoShear) {
    // Rows scaled differently: the stretch lies along the matrix's own axes.
    std::mt19937 rng(30);
    for (int n = 0; n < 10; ++n) {
        const YxQuaternion rot = RandomRotation(rng);
        // The x scale runs from 0.5 to 3.2 and meets y at about 2.0 when n is 5, where the axes of
        // those two stretches are no longer unique. The shear must be the identity there as well.
        const YxVector s(0.5f + n * 0.3f, 2.0f, 1.25f);
        YxMatrix m;
        m.RecomposeMatrix(YxVector(0.0f), s, rot);
        YxQuaternion q, shear;
        YxVector pos, scale;
        EXPECT_EQ(Yx3DDecomposeMatrixTotal(m, q, pos, scale, shear), 1.0f);
        ExpectSameRotation(q, rot, 1e-5);
        ExpectSameRotation(shear, YxQuaternion(), 1e-5);
        // Compared axis by axis, so the right stretches in another order would fail.
        ExpectNear(scale, s, 1e-4);
    }
}

TEST(YxDecompose, TotalSplitRoundTripsThroughRecomposeEx) {
    std::mt19937 rng(99);
    for (int n = 0; n < 80; ++n) {
        const Kind kind = Kind(n % 4);
        const YxMatrix m = RandomAffine(rng, kind);
        YxQuaternion q, shear;
        YxVector pos, scale;
        const float sign = Yx3DDecomposeMatrixTotal(m, q, pos, scale, shear);
        // The sign carries the mirror, which is why the scales checked next must be positive for
        // mirrored input too.
        EXPECT_EQ(sign, kind == Kind::Mirrored ? -1.0f : 1.0f) << n;
        EXPECT_GT(Min(scale), 0.0f);
        EXPECT_NEAR(Magnitude(q), 1.0f, 1e-5);
        EXPECT_NEAR(Magnitude(shear), 1.0f, 1e-5);

        YxMatrix back;
        back.RecomposeMatrixEx(pos, scale, q, shear, sign);
        // The recomposed block equals sign * block of m, so a mirrored input comes back negated.
        // The position is not part of that factor and is copied from m unchanged.
        YxMatrix expected = Block(m);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                expected[i][j] *= sign; // the recomposition never mirrors
        expected[3] = m[3];
        ExpectNear(back, expected, 2e-4 * (1.0 + std::fabs(Max(scale))), "recomposed");

        // The sign argument has no effect on the result: the opposite sign must give exactly the
        // same matrix.
        YxMatrix withOtherSign;
        withOtherSign.RecomposeMatrixEx(pos, scale, q, shear, -sign);
        ExpectNear(withOtherSign, back, 0, "sign");
    }
}

TEST(YxDecompose, TotalExWritesOnlyWhatIsAsked) {
    const YxMatrix mirror = Diagonal(2, 3, -4);
    YxVector pos(7.0f);
    // With only the position asked for, the return is 1 even for this mirror. The -1 appears once
    // rotation, scale or shear is requested, so a caller that needs the sign must ask for one of
    // those.
    EXPECT_EQ(Yx3DDecomposeMatrixTotalEx(mirror, nullptr, &pos, nullptr, nullptr), 1.0f);
    EXPECT_EQ(pos, YxVector(0.0f));

    YxQuaternion q(5, 5, 5, 5);
    EXPECT_EQ(Yx3DDecomposeMatrixTotalEx(mirror, &q, nullptr, nullptr, nullptr), -1.0f);
    ExpectSameRotation(q, YxQuaternion(0, 0, 1, 0), 1e-6);

    YxVector scale;
    YxQuaternion shear(5, 5, 5, 5);
    // The scale order depends on the same axis choice as the shear, so asking for one without the
    // other must still give the values of the full split.
    EXPECT_EQ(Yx3DDecomposeMatrixTotalEx(mirror, nullptr, nullptr, &scale, nullptr), -1.0f);
    ExpectNear(scale, YxVector(2, 3, 4), 1e-5);
    EXPECT_EQ(Yx3DDecomposeMatrixTotalEx(mirror, nullptr, nullptr, nullptr, &shear), -1.0f);
    ExpectSameRotation(shear, YxQuaternion(), 1e-6);
}

TEST(YxPolarDecomposition, FactorsIntoRotationAndSymmetricStretch) {
    std::mt19937 rng(55);
    for (int n = 0; n < 40; ++n) {
        const YxMatrix m = Block(RandomAffine(rng, Kind(n % 4)));
        YxMatrix q, s;
        const float det = YxPolarDecompose(m, q, s);
        // The return tells the orientation as about 1 or -1, not the size of the determinant of m.
        EXPECT_NEAR(det, Det3(m) < 0 ? -1.0 : 1.0, 1e-5);
        ExpectOrthogonal(q, 1e-5);
        // Zero tolerance: the stretch has to be exactly symmetric, not just within rounding.
        ExpectNear(s, TransposeOf(s), 0, "symmetric");
        ExpectNear(Mul(q, s), m, 1e-4, "Q * S");
        // Here the mirror stays inside the orthogonal factor, whereas the total split moves it
        // into its sign.
        EXPECT_EQ(Det3(q) < 0, Kind(n % 4) == Kind::Mirrored);
    }
}

TEST(YxPolarDecomposition, SingularBlocksStillGiveAnOrthogonalFactor) {
    std::mt19937 rng(1);
    YxMatrix rank2 = Block(RandomAffine(rng, Kind::Sheared));
    // A zero row leaves two independent rows. The next matrix has the multiples 1, 2 and -1 of (1,
    // 2, 3) as its rows, and the last has no direction at all.
    rank2[1].Set(0, 0, 0, 0);
    YxMatrix rank1 = YxMatrix::Identity();
    rank1[0].Set(1, 2, 3, 0);
    rank1[1].Set(2, 4, 6, 0);
    rank1[2].Set(-1, -2, -3, 0);
    YxMatrix rank0 = Diagonal(0, 0, 0);
    for (const YxMatrix *m : {&rank2, &rank1, &rank0}) {
        YxMatrix q, s;
        // Exactly 0 marks a singular block, yet q is still orthogonal and Q * S still rebuilds the
        // input.
        EXPECT_EQ(YxPolarDecompose(*m, q, s), 0.0f);
        ExpectOrthogonal(q, 1e-5);
        ExpectNear(Mul(q, s), *m, 1e-4, "Q * S");
    }
    YxMatrix q, s;
    YxPolarDecompose(rank0, q, s);
    // With nothing to fix a direction, the factor falls back to the exact identity.
    ExpectNear(q, YxMatrix::Identity(), 0);
}

TEST(YxPolarDecomposition, SpectralStepFindsTheStretchAxes) {
    std::mt19937 rng(66);
    for (int n = 0; n < 20; ++n) {
        const YxMatrix r = QuatMatrix(RandomRotation(rng));
        // Every third round repeats the stretch 2.0, and at n = 15 all three are about 2.0.
        // Repeated stretches leave their axes free, so the axes themselves are never compared,
        // only what they rebuild.
        const YxMatrix d = Diagonal(0.5f + n * 0.1f, 2.0f, n % 3 == 0 ? 2.0f : 3.5f);
        const YxMatrix s = Mul(Mul(r, d), TransposeOf(r));
        YxMatrix u;
        const YxVector k = YxSpectralDecompose(s, u);
        ExpectOrthogonal(u, 1e-5);
        // The axes must form a rotation, since a mirrored set could not be held in a quaternion.
        EXPECT_NEAR(Det3(u), 1.0, 1e-5);
        const YxMatrix back = Mul(Mul(u, Diagonal(k.x, k.y, k.z)), TransposeOf(u));
        ExpectNear(back, s, 1e-4);
        // The stretches may come out in any order, so both lists are sorted before they are
        // compared.
        float sorted[3] = {k.x, k.y, k.z};
        std::sort(sorted, sorted + 3);
        float want[3] = {d[0][0], d[1][1], d[2][2]};
        std::sort(want, want + 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(sorted[i], want[i], 1e-4);
    }
}

TEST(YxPolarDecomposition, SnuggleChoosesTheNearestAxisPermutation) {
    // Every rotation that permutes and negates the axes, as a quaternion.
    std::vector<YxQuaternion> group;
    const float h = 0.5f, r = std::sqrt(0.5f);
    for (int i = 0; i < 8; ++i) {
        YxQuaternion q(0, 0, 0, 0);
        // Each pair of i values covers one component with both signs: i = 5 sets q[2] to -1.
        q[i / 2] = i % 2 ? -1.0f : 1.0f;
        group.push_back(q);
    }
    for (int signs = 0; signs < 16; ++signs)
        group.emplace_back(signs & 1 ? -h : h, signs & 2 ? -h : h, signs & 4 ? -h : h, signs & 8 ? -h : h);
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            for (int signs = 0; signs < 4; ++signs) {
                YxQuaternion q(0, 0, 0, 0);
                q[i] = signs & 1 ? -r : r;
                q[j] = signs & 2 ? -r : r;
                group.push_back(q);
            }
    ASSERT_EQ(group.size(), 48u);

    std::mt19937 rng(88);
    for (int n = 0; n < 60; ++n) {
        const YxQuaternion shear = RandomRotation(rng);
        YxVector scale(1.0f + n * 0.01f, 2.5f, 0.75f);
        if (n % 3 == 1)
            scale.y = scale.x; // two equal: any turn about the third axis keeps the stretch
        if (n % 6 == 2)
            scale.z = scale.x = scale.y; // uniform
        // Kept because YxSnuggle takes the scale by reference, and the stretch afterwards is
        // rebuilt from what it leaves there.
        const YxVector before = scale;
        const YxQuaternion p = YxSnuggle(shear, scale);
        YxQuaternion snug;
        YxQuaternionMultiply(snug, shear, p);

        // The stretch is unchanged.
        YxMatrix k1, k2;
        // With an identity rotation and no position, the recomposed matrix is the bare stretch.
        // Both pairs of shear and scale must describe the same one.
        k1.RecomposeMatrixEx(YxVector(0.0f), before, YxQuaternion(), shear, 1.0f);
        k2.RecomposeMatrixEx(YxVector(0.0f), scale, YxQuaternion(), snug, 1.0f);
        ExpectNear(k2, k1, 1e-5, "stretch");

        double best = 0.0;
        for (const YxQuaternion &g : group) {
            YxQuaternion c;
            YxQuaternionMultiply(c, shear, g);
            // For a unit quaternion |w| is the cosine of half the angle, so a larger value means
            // closer to the identity. The absolute value treats q and -q alike.
            best = std::max(best, double(std::fabs(c.w)));
        }
        // At least as close to the identity as the best permutation.
        EXPECT_GE(std::fabs(snug.w), best - 1e-5) << n;
        // These rounds have three different scales, so only the permutations keep the stretch and
        // the best of them cannot be beaten. Equal scales allow further turns that may come
        // closer.
        if (n % 3 == 0) {
            EXPECT_NEAR(std::fabs(snug.w), best, 1e-5) << n;
        }
    }
}

TEST(YxInterpolateMatrix, BlendsPositionScaleAndRotation) {
    YxMatrix a, b;
    a.RecomposeMatrix(YxVector(0, 0, 0), YxVector(1, 2, 3), YxQuaternion(YxVector(0, 0, 1), 0.2f));
    b.RecomposeMatrix(YxVector(10, -20, 30), YxVector(3, 2, 1), YxQuaternion(YxVector(0, 0, 1), 1.0f));
    YxMatrix o;
    Yx3DInterpolateMatrix(0.0f, o, a, b);
    ExpectNear(o, a, 1e-5, "start");
    Yx3DInterpolateMatrix(1.0f, o, a, b);
    ExpectNear(o, b, 1e-5, "end");
    Yx3DInterpolateMatrix(0.5f, o, a, b);
    YxMatrix mid;
    // The parts are blended, not the entries: averaging row 0 of a and b directly would give it a
    // length of about 1.88 instead of 2.
    mid.RecomposeMatrix(YxVector(5, -10, 15), YxVector(2, 2, 2), YxQuaternion(YxVector(0, 0, 1), 0.6f));
    ExpectNear(o, mid, 1e-5, "middle");

    // The output may be an input.
    YxMatrix c = a;
    Yx3DInterpolateMatrix(0.5f, c, c, b);
    ExpectNear(c, mid, 1e-5, "aliased");

    std::mt19937 rng(71);
    for (int n = 0; n < 10; ++n) {
        const YxMatrix m1 = RandomAffine(rng, Kind(n % 4)), m2 = RandomAffine(rng, Kind((n + 1) % 4));
        YxMatrix withScale, noScale;
        Yx3DInterpolateMatrix(0.3f, withScale, m1, m2);
        Yx3DInterpolateMatrixNoScale(0.3f, noScale, m1, m2);
        // The NoScale form must give exactly the same result as the other one, scales included.
        ExpectNear(noScale, withScale, 0);
        EXPECT_EQ(withScale[3][3], 1.0f);
    }
}

TEST(YxInterpolateMatrix, RotationsTakeTheShorterWay) {
    YxMatrix a, b;
    // The angles are 162 and -162 degrees. The short way between them is 36 degrees through the
    // half turn; averaging the angles would end at 0 instead.
    Yx3DMatrixFromRotation(a, YxVector(0, 1, 0), kPi * 0.9f);
    Yx3DMatrixFromRotation(b, YxVector(0, 1, 0), -kPi * 0.9f);
    YxMatrix o;
    Yx3DInterpolateMatrix(0.5f, o, a, b);
    YxMatrix halfway;
    Yx3DMatrixFromRotation(halfway, YxVector(0, 1, 0), kPi);
    ExpectNear(o, halfway, 1e-5);
}

TEST(YxDecompose, ZeroScalesStayFiniteAndRoundTrip) {
    std::mt19937 rng(123);
    // One, two and three zero scales, in different places.
    const YxVector scales[] = {{0, 2, 3}, {1, 0, 3}, {1, 2, 0}, {0, 0, 3}, {0, 2, 0}, {0, 0, 0}};
    for (const YxVector &s : scales) {
        for (int n = 0; n < 4; ++n) {
            const YxQuaternion rot = RandomRotation(rng);
            YxMatrix m;
            m.RecomposeMatrix(YxVector(1, 2, 3), s, rot);

            YxQuaternion q;
            YxVector pos, scale;
            Yx3DDecomposeMatrix(m, q, pos, scale);
            // A zero row has no length to divide by, so an unguarded normalisation would put NaN
            // or infinity into the quaternion.
            for (int i = 0; i < 4; ++i)
                EXPECT_TRUE(std::isfinite(q[i])) << s.x << s.y << s.z;
            EXPECT_NEAR(Magnitude(q), 1.0f, 1e-5);
            ExpectNear(scale, s, 1e-5, "fast scale");
            YxMatrix back;
            back.RecomposeMatrix(pos, scale, q);
            // With two or three zero scales the rotation is not unique, so the test compares the
            // rebuilt matrix and not the quaternion.
            ExpectNear(back, m, 1e-5, "fast");
            // Only {0, 0, 3} and {0, 0, 0} go on to the total split here.
            if (s.y != 0.0f || s.x != 0.0f)
                continue;

            YxQuaternion shear;
            const float sign = Yx3DDecomposeMatrixTotal(m, q, pos, scale, shear);
            // A block with determinant 0 counts as not mirrored.
            EXPECT_EQ(sign, 1.0f);
            back.RecomposeMatrixEx(pos, scale, q, shear, sign);
            ExpectNear(back, m, 1e-4, "total");
        }
    }
}

TEST(YxDecompose, ZeroScaledAxisOfARotatedMatrixKeepsTheRotation) {
    std::mt19937 rng(321);
    for (int axis = 0; axis < 3; ++axis) {
        for (int n = 0; n < 6; ++n) {
            const YxQuaternion rot = RandomRotation(rng);
            YxVector s(1.5f, 2.0f, 0.5f);
            s[axis] = 0.0f;
            YxMatrix m;
            m.RecomposeMatrix(YxVector(0.0f), s, rot);

            YxQuaternion q, shear;
            YxVector pos, scale;
            Yx3DDecomposeMatrix(m, q, pos, scale);
            // The two remaining rows are perpendicular and fix the third through their cross
            // product, so the full rotation can be recovered.
            ExpectSameRotation(q, rot, 1e-5);

            const float sign = Yx3DDecomposeMatrixTotal(m, q, pos, scale, shear);
            YxMatrix back;
            back.RecomposeMatrixEx(pos, scale, q, shear, sign);
            ExpectNear(back, m, 1e-4, "total");

            // An animation growing from nothing stays finite all the way.
            YxMatrix full, o;
            full.RecomposeMatrix(YxVector(0.0f), YxVector(1.0f), rot);
            Yx3DInterpolateMatrix(0.25f, o, m, full);
            for (int i = 0; i < 16; ++i)
                EXPECT_TRUE(std::isfinite(static_cast<const float *>(o)[i]));

            float ex, ey, ez;
            Yx3DMatrixToEulerAngles(m, &ex, &ey, &ez);
            EXPECT_TRUE(std::isfinite(ex) && std::isfinite(ey) && std::isfinite(ez));
        }
    }
}
