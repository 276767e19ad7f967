/*
 * Checks the memory layout of the 4x4 matrix and its products, vector transforms, inverses,
 * rotations and projections. Results are compared with plain reference routines from the test
 * support, such as Mul, RowTimes and TransformPoint, or with values worked out by hand. The
 * convention throughout is row vectors with the position in row 3, so a product written as (a, b)
 * applies b first and equals Mul(b, a). Affine routines assume the last column (0, 0, 0, 1), while
 * the full 4x4 forms also handle projections.
 */
#include "foundation/math/YxMatrix.h"

#include "foundation/testing/YxMathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

using namespace mathtest;

namespace {

const float kPi = 3.14159265358979f;

YxMatrix Translation(float x, float y, float z) {
    YxMatrix t = YxMatrix::Identity();
    t[3].Set(x, y, z, 1.0f);
    return t;
}

// Fills the matrix with uneven values, so that a skipped or misplaced entry shows up. Entry 5 with
// start 1 is 1 + 1.85 - 2.2 = 0.65.
YxMatrix Filled(float start) {
    YxMatrix m;
    for (int i = 0; i < 16; ++i)
        static_cast<float *>(m)[i] = start + float(i) * 0.37f - float(i % 3) * 1.1f;
    return m;
}

} // namespace

TEST(YxMatrixLayout, RowsOfFourFloatsRowAfterRow) {
    // Both properties matter to code that copies matrices as raw bytes or reads them as a float
    // array.
    static_assert(std::is_trivially_copyable_v<YxMatrix> && std::is_standard_layout_v<YxMatrix>);
    EXPECT_EQ(sizeof(YxMatrix), 64u);
    YxMatrix m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = float(i * 4 + j);
    const float *f = m;
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(f[k], float(k));
    // Two rows of 16 bytes come before row 2.
    EXPECT_EQ(reinterpret_cast<const BYTE *>(&m[2]) - reinterpret_cast<const BYTE *>(f), 32);
}

TEST(YxMatrixBasics, IdentityClearAndComparison) {
    // Both calls must return a reference to one shared object, not a fresh copy.
    EXPECT_EQ(&YxMatrix::Identity(), &YxMatrix::Identity());
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(YxMatrix::Identity()[i][j], i == j ? 1.0f : 0.0f);

    YxMatrix a = Filled(1.0f), b = a;
    // The operators compare identity, not content: an equal copy is not == to a, while a is == to
    // itself. NearlyEqual is the one that compares values.
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(a == a);
    EXPECT_TRUE(a.NearlyEqual(b));
    b[2][1] += 1e-7f;
    EXPECT_TRUE(a.NearlyEqual(b));
    b[2][1] += 1e-5f;
    // A difference of about 1e-5 in a single entry is already too much.
    EXPECT_FALSE(a.NearlyEqual(b));

    a.Clear();
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(static_cast<const float *>(a)[k], 0.0f);
    a.SetIdentity();
    EXPECT_TRUE(a.NearlyEqual(YxMatrix::Identity()));
    Yx3DMatrixIdentity(b);
    EXPECT_TRUE(b.NearlyEqual(YxMatrix::Identity()));
}

TEST(YxMatrixProducts, AffineProductAppliesTheSecondMatrixFirst) {
    const YxMatrix t = Translation(1.0f, 2.0f, 3.0f);
    YxMatrix r;
    Yx3DMatrixFromRotation(r, YxVector(0, 0, 1), kPi / 2);
    YxMatrix o;
    // The rotation r acts first. In the other order the point would move to (2, 2, 3) and then
    // turn to (2, -2, 3).
    Yx3DMultiplyMatrix(o, t, r);
    YxVector p(1.0f, 0.0f, 0.0f), q;
    Yx3DMultiplyMatrixVector(&q, o, &p);
    ExpectNear(q, YxVector(1.0f, 1.0f, 3.0f), 1e-6); // (1,0,0) turns to (0,-1,0), then moves

    // The output may be either input.
    YxMatrix t2 = t, r2 = r;
    // Writing over an input is allowed, so the product must not read an entry it has already
    // replaced. Each input position is tried in turn.
    Yx3DMultiplyMatrix(t2, t2, r);
    Yx3DMultiplyMatrix(r2, t, r2);
    ExpectNear(t2, o, 0);
    ExpectNear(r2, o, 0);
    ExpectNear(t * r, o, 0);
    YxMatrix m = t;
    m *= r;
    ExpectNear(m, o, 0);
}

TEST(YxMatrixProducts, MatchTheRowVectorProduct) {
    std::mt19937 rng(7);
    for (int n = 0; n < 20; ++n) {
        // Neighbouring kinds are paired, so mirrored matrices appear as both first and second
        // factor.
        const YxMatrix a = RandomAffine(rng, Kind(n % 4)), b = RandomAffine(rng, Kind((n + 1) % 4));
        YxMatrix o;
        Yx3DMultiplyMatrix(o, a, b);
        ExpectNear(o, Mul(b, a), 1e-4, "affine");
        // For affine inputs the full product has to agree with the affine one.
        Yx3DMultiplyMatrix4(o, a, b);
        ExpectNear(o, Mul(b, a), 1e-4, "full");
    }
}

TEST(YxMatrixProducts, OnlyTheFullProductKeepsTheLastColumn) {
    YxMatrix p1, p2;
    p1.Perspective(1.0f, 1.3f, 1.0f, 100.0f);
    p2.PerspectiveRect(-1.0f, 2.0f, 1.5f, -0.5f, 0.5f, 50.0f);
    YxMatrix full, affine;
    Yx3DMultiplyMatrix4(full, p1, p2);
    Yx3DMultiplyMatrix(affine, p1, p2);
    ExpectNear(full, Mul(p2, p1), 1e-4);
    // The affine product writes (0, 0, 0, 1) as its last column whatever the inputs hold, which
    // would lose the perspective divide.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(affine[i][3], i == 3 ? 1.0f : 0.0f);
    // This entry is row 2 of p2 times the last column of p1, which has 1 in row 2 and 0 in row 3,
    // so it equals p2[2][2].
    EXPECT_NE(full[2][3], 0.0f);
}

TEST(YxMatrixTransforms, PointsDirectionsAndHomogeneousPoints) {
    std::mt19937 rng(11);
    const YxMatrix m = RandomAffine(rng, Kind::Sheared);
    YxMatrix proj;
    proj.Perspective(1.2f, 0.75f, 2.0f, 300.0f);
    // Points go through m first and the projection second, which makes w differ from 1 and gives
    // the homogeneous forms something to show.
    const YxMatrix mp = Mul(m, proj);
    const YxVector p(3.0f, -4.0f, 25.0f);
    YxVector out;

    Yx3DMultiplyMatrixVector(&out, m, &p);
    ExpectNear(out, TransformPoint(m, p), 1e-4);
    Yx3DRotateVector(&out, m, &p);
    // With w = 0 the position row drops out, so a direction is turned and scaled but not moved.
    const YxVector4 dir = RowTimes(m, p.x, p.y, p.z, 0.0);
    ExpectNear(out, YxVector(dir.x, dir.y, dir.z), 1e-4);

    YxVector4 h;
    Yx3DMultiplyMatrixVector4(&h, mp, &p);
    const YxVector4 eh = RowTimes(mp, p.x, p.y, p.z, 1.0);
    EXPECT_NEAR(h.w, eh.w, 1e-3);
    EXPECT_NEAR(h.x, eh.x, 1e-3);
    // With w = 0.5 the position row counts by half, which would expose a routine that assumed w =
    // 1.
    const YxVector4 p4(3.0f, -4.0f, 25.0f, 0.5f);
    Yx3DMultiplyMatrixVector4(&h, mp, &p4);
    const YxVector4 eh4 = RowTimes(mp, p4.x, p4.y, p4.z, p4.w);
    EXPECT_NEAR(h.z, eh4.z, 1e-3);
    EXPECT_NEAR(h.w, eh4.w, 1e-3);

    // In place.
    YxVector q = p;
    Yx3DMultiplyMatrixVector(&q, m, &q);
    ExpectNear(q, TransformPoint(m, p), 1e-4);
}

TEST(YxMatrixTransforms, ManyOverVector4DataLeavesW) {
    std::mt19937 rng(3);
    const YxMatrix m = RandomAffine(rng, Kind::Scaled);
    YxVector4 data[5], orig[5];
    for (int i = 0; i < 5; ++i)
        orig[i] = data[i] = YxVector4(float(i), float(2 - i), float(i * i), 100.0f + i);
    // The 16-byte stride steps over w, which is neither read as part of the point nor written.
    // Source and target are the same array, so each point must be read before it is overwritten.
    Yx3DMultiplyMatrixVectorMany(reinterpret_cast<YxVector *>(data), m, reinterpret_cast<YxVector *>(data), 5,
                                 16);
    for (int i = 0; i < 5; ++i) {
        const YxVector e = TransformPoint(m, YxVector(orig[i].x, orig[i].y, orig[i].z));
        ExpectNear(YxVector(data[i].x, data[i].y, data[i].z), e, 1e-4);
        EXPECT_EQ(data[i].w, 100.0f + i);
    }
    // A count of 0 must leave the data alone: element 0 still holds the transformed (0, 2, 0) from
    // the call before.
    Yx3DRotateVectorMany(reinterpret_cast<YxVector *>(data), m, reinterpret_cast<YxVector *>(data), 0, 16);
    EXPECT_EQ(data[0].x, TransformPoint(m, YxVector(0, 2, 0)).x);
}

TEST(YxMatrixTransforms, StridedFormsUseSeparateStrides) {
    std::mt19937 rng(5);
    const YxMatrix m = RandomAffine(rng, Kind::Mirrored);
    struct Vertex {
        YxVector p;
        float u, v;
    };
    Vertex in[7];
    for (int i = 0; i < 7; ++i)
        in[i] = {YxVector(float(i) - 3.0f, 1.5f * i, -2.0f), 0.0f, 0.0f};
    YxVector packed[7];
    YxVector4 homog[7];
    YxVector dirs[7];
    // The source step is the size of a Vertex, while the targets step by 12 or 16 bytes. Using one
    // stride for both sides would mix up the elements.
    Yx3DMultiplyMatrixVectorStrided(YxStridedData(packed, 12), YxStridedData(in, sizeof(Vertex)), m, 7);
    Yx3DMultiplyMatrixVector4Strided(YxStridedData(homog, 16), YxStridedData(in, sizeof(Vertex)), m, 7);
    Yx3DRotateVectorStrided(YxStridedData(dirs, 12), YxStridedData(in, sizeof(Vertex)), m, 7);
    for (int i = 0; i < 7; ++i) {
        ExpectNear(packed[i], TransformPoint(m, in[i].p), 1e-4);
        const YxVector4 e = RowTimes(m, in[i].p.x, in[i].p.y, in[i].p.z, 1.0);
        EXPECT_NEAR(homog[i].y, e.y, 1e-4);
        EXPECT_NEAR(homog[i].w, 1.0f, 1e-6);
        const YxVector4 d = RowTimes(m, in[i].p.x, in[i].p.y, in[i].p.z, 0.0);
        ExpectNear(dirs[i], YxVector(d.x, d.y, d.z), 1e-4);
    }
}

TEST(YxMatrixInverse, AffineInverseUndoesRandomTransforms) {
    std::mt19937 rng(42);
    for (int n = 0; n < 40; ++n) {
        const YxMatrix m = RandomAffine(rng, Kind(n % 4));
        YxMatrix inv;
        Yx3DInverseMatrix(inv, m);
        // Both orders are checked, the second one catching errors that the first might hide within
        // its tolerance.
        ExpectNear(Mul(m, inv), YxMatrix::Identity(), 2e-4, "m * inv");
        ExpectNear(Mul(inv, m), YxMatrix::Identity(), 2e-4, "inv * m");
    }
}

TEST(YxMatrixInverse, SingularAffineMatrixLeavesTheOutput) {
    YxMatrix zero3 = Translation(1, 2, 3);
    for (int i = 0; i < 3; ++i)
        zero3[i].Set(0, 0, 0, 0);
    YxMatrix rank2 = YxMatrix::Identity();
    // The determinant is 0 although no row is zero.
    rank2[2].Set(1.0f, 1.0f, 0.0f, 0.0f);       // row 2 = row 0 + row 1
    YxMatrix cancelling = YxMatrix::Identity(); // non-zero terms that cancel exactly
    cancelling[0].Set(1, 2, 3, 0);
    cancelling[1].Set(4, 5, 6, 0);
    // The determinant is 1 * (45 - 48) - 2 * (36 - 42) + 3 * (32 - 35) = -3 + 12 - 9 = 0, and
    // floats hold these small integers exactly.
    cancelling[2].Set(7, 8, 9, 0);
    for (const YxMatrix *m : {&zero3, &rank2, &cancelling}) {
        // The output starts with recognisable values and must keep them exactly. There is no
        // return value to test, so a caller that needs to notice a singular matrix has to look at
        // the output or the determinant.
        YxMatrix out = Filled(5.0f);
        const YxMatrix before = out;
        Yx3DInverseMatrix(out, *m);
        ExpectNear(out, before, 0);
    }
}

TEST(YxMatrixInverse, FullInverseOfGeneralMatrices) {
    YxMatrix r;
    Yx3DMatrixFromRotation(r, YxVector(0, 0, 1), -kPi / 2); // maps x to y
    r[3].Set(2.0f, 3.0f, 4.0f, 1.0f);
    YxVector x(1, 0, 0), y;
    Yx3DRotateVector(&y, r, &x);
    ExpectNear(y, YxVector(0, 1, 0), 1e-6);
    YxMatrix inv;
    Yx3DInverseMatrix44(inv, r);
    ExpectNear(Mul(r, inv), YxMatrix::Identity(), 1e-6);

    std::mt19937 rng(9);
    std::uniform_real_distribution<float> u(-2.0f, 2.0f);
    for (int n = 0; n < 20; ++n) {
        YxMatrix m;
        // All sixteen entries are random, the last column included, so these matrices are not
        // affine.
        for (int k = 0; k < 16; ++k)
            static_cast<float *>(m)[k] = u(rng);
        m[0][0] += 4.0f; // keep it well conditioned
        m[1][1] += 4.0f;
        m[2][2] += 4.0f;
        m[3][3] += 4.0f;
        Yx3DInverseMatrix44(inv, m);
        ExpectNear(Mul(m, inv), YxMatrix::Identity(), 1e-5);
    }

    YxMatrix singular = YxMatrix::Identity();
    singular[3].Set(0, 0, 0, 0);
    Yx3DInverseMatrix44(inv, singular);
    // Unlike the affine inverse, the full one does write its output for a singular matrix, and the
    // entries are not finite. Callers must rule out a zero determinant themselves.
    EXPECT_FALSE(std::isfinite(inv[0][0]));
}

TEST(YxMatrixInverse, TransposeAndDeterminant) {
    std::mt19937 rng(1);
    for (int n = 0; n < 8; ++n) {
        const YxMatrix m = RandomAffine(rng, Kind(n % 4));
        YxMatrix t;
        Yx3DTransposeMatrix(t, m);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_EQ(t[i][j], m[j][i]);
        // The tolerance follows the size of the determinant, with a small floor for values near
        // zero.
        EXPECT_NEAR(Yx3DMatrixDeterminant(m), Det3(m), 1e-4 * std::fabs(Det3(m)) + 1e-6);
        EXPECT_EQ(Yx3DMatrixDeterminant(m) < 0.0f, Kind(n % 4) == Kind::Mirrored);
    }
}

TEST(YxMatrixRotation, FollowsTheRowConvention) {
    YxMatrix m;
    Yx3DMatrixFromRotation(m, YxVector(1, 0, 0), kPi / 2);
    const YxVector y(0, 1, 0);
    YxVector out;
    Yx3DRotateVector(&out, m, &y);
    // A positive quarter turn about x takes y to minus z. With column vectors the same matrix
    // would take it to plus z.
    ExpectNear(out, YxVector(0, 0, -1), 1e-6);

    std::mt19937 rng(17);
    for (int n = 0; n < 10; ++n) {
        const YxVector u = RandomUnit(rng);
        // Runs from -3.0 to 3.3, so the last angle lies past a half turn.
        const float angle = float(n) * 0.7f - 3.0f;
        Yx3DMatrixFromRotation(m, u * 3.5f, angle); // the axis length does not matter
        ExpectNear(m, RotationMatrix(u, angle), 1e-5);
    }
}

TEST(YxMatrixRotation, AboutAnOriginLeavesTheOriginFixed) {
    const YxVector origin(4.0f, -2.0f, 7.0f), axis(0.0f, 1.0f, 0.0f);
    YxMatrix m;
    Yx3DMatrixFromRotationAndOrigin(m, axis, origin, 1.1f);
    YxVector out;
    Yx3DMultiplyMatrixVector(&out, m, &origin);
    // The origin is the one point that shows the position row is right: it must cancel exactly
    // what the rotation does to it.
    ExpectNear(out, origin, 1e-5);
    const YxVector p(5.0f, 3.0f, 7.0f);
    Yx3DMultiplyMatrixVector(&out, m, &p);
    ExpectNear(out, origin + RotateAbout(p - origin, axis, 1.1), 1e-5);
    EXPECT_EQ(m[3][3], 1.0f);
}

TEST(YxMatrixProjection, PerspectiveMapsDepthAndCorners) {
    const float fov = 1.1f, aspect = 1.25f, n = 2.0f, f = 500.0f;
    YxMatrix m;
    m.Perspective(fov, aspect, n, f);
    // The field of view is the full horizontal angle, and the aspect then scales the vertical
    // entry.
    EXPECT_NEAR(m[0][0], 1.0 / std::tan(fov / 2), 1e-6);
    EXPECT_NEAR(m[1][1], m[0][0] * aspect, 1e-6);
    EXPECT_EQ(m[2][3], 1.0f);
    EXPECT_EQ(m[3][3], 0.0f);
    // With w equal to z, the two ends fix the depth as f * (z - n) / (z * (f - n)). It is far from
    // linear: z = 4 already gives 1000 / 1992, about 0.502.
    for (float z : {n, f}) {
        const YxVector4 h = RowTimes(m, 1.0, 2.0, z, 1.0);
        EXPECT_FLOAT_EQ(h.w, z);
        EXPECT_NEAR(h.z / h.w, z == n ? 0.0 : 1.0, 1e-6);
    }

    // The sides are left, right, top and bottom, measured on the near plane.
    m.PerspectiveRect(-1.0f, 3.0f, 2.0f, -1.0f, n, f);
    const YxVector4 tr = RowTimes(m, 3.0, 2.0, n, 1.0);
    EXPECT_NEAR(tr.x / tr.w, 1.0, 1e-6);
    EXPECT_NEAR(tr.y / tr.w, 1.0, 1e-6);
    // The same corner ray reaches the far plane f / n = 250 times further out, at (-250, -250,
    // 500).
    const YxVector4 bl = RowTimes(m, -1.0 * f / n, -1.0 * f / n, f, 1.0);
    EXPECT_NEAR(bl.x / bl.w, -1.0, 1e-5);
    EXPECT_NEAR(bl.y / bl.w, -1.0, 1e-5);
    EXPECT_NEAR(bl.z / bl.w, 1.0, 1e-6);
}

TEST(YxMatrixProjection, OrthographicMapsDepthAndCorners) {
    YxMatrix m;
    m.Orthographic(0.5f, 2.0f, 1.0f, 11.0f);
    // The first argument is the x scale itself, and the second multiplies it for y: 0.5 * 2 = 1.
    EXPECT_EQ(m[0][0], 0.5f);
    EXPECT_EQ(m[1][1], 1.0f);
    EXPECT_EQ(m[3][3], 1.0f);
    EXPECT_EQ(m[2][3], 0.0f);
    // Depth is linear here: z = 6 gives (6 - 1) / (11 - 1) = 0.5.
    EXPECT_NEAR(RowTimes(m, 0, 0, 6.0, 1).z, 0.5, 1e-6);

    m.OrthographicRect(-2.0f, 6.0f, 4.0f, -4.0f, 1.0f, 11.0f);
    // Opposite corners: x = 6 maps to 1 and x = -2 to -1, while depth runs from 0 at the near
    // plane to 1 at the far one. No divide is needed because w stays 1.
    const YxVector4 a = RowTimes(m, 6.0, 4.0, 1.0, 1.0), b = RowTimes(m, -2.0, -4.0, 11.0, 1.0);
    EXPECT_NEAR(a.x, 1.0, 1e-6);
    EXPECT_NEAR(a.y, 1.0, 1e-6);
    EXPECT_NEAR(a.z, 0.0, 1e-6);
    EXPECT_NEAR(b.x, -1.0, 1e-6);
    EXPECT_NEAR(b.y, -1.0, 1e-6);
    EXPECT_NEAR(b.z, 1.0, 1e-6);
    EXPECT_EQ(a.w, 1.0f);
}

TEST(YxMatrixProjection, UnprojectUndoesAPerspective) {
    YxMatrix m;
    m.Perspective(0.9f, 1.0f, 1.0f, 100.0f);
    YxVector v;
    YxUnproject(m, Yx2DVector(0.25f, -0.5f), 10.0f, v);
    EXPECT_NEAR(v.x, 0.25f * 10.0f / m[0][0], 1e-5);
    // Dividing by m[0][0] works for y too because the aspect is 1, which makes m[1][1] the same.
    // Here m[0][0] is about 2.07, so x is about 1.21 and y about -2.42.
    EXPECT_NEAR(v.y, -0.5f * 10.0f / m[0][0], 1e-5);
    EXPECT_EQ(v.z, 10.0f);
    // Projecting the result lands on the screen point again.
    const YxVector4 h = RowTimes(m, v.x, v.y, v.z, 1.0);
    // w equals the depth 10, so x is 2.5 before the divide and 0.25 after it.
    EXPECT_NEAR(h.x / h.w, 0.25, 1e-5);
}
