/*
 * Exercises a symmetric 3x3 matrix through covariance, tridiagonal form and eigenvectors, then the
 * fitting of an oriented box to a point cloud. The matrix steps depend on their order: Tridiagonal
 * replaces the matrix by its transform, and QLAlgorithm carries on from that transform and the two
 * arrays. Eigenvectors have no fixed sign or order, so random cases are judged by properties such
 * as q^T a q being diagonal. A fitted box is a matrix whose rows 0 to 2 are axes as long as the
 * half-sizes and whose row 3 is the center.
 */
#include "foundation/geometry/YxBoundingVolumes.h"

#include "foundation/testing/YxMathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace mathtest;

namespace {

// Takes the upper triangle row by row and mirrors it, so the diagonal is a, d, f. Symmetric(1, 0,
// 0, 1, 0, 1) is therefore the identity.
YxSymMatrix3 Symmetric(float a, float b, float c, float d, float e, float f) {
    YxSymMatrix3 s;
    const float v[9] = {a, b, c, b, d, e, c, e, f};
    for (int i = 0; i < 9; ++i)
        s.m[i] = v[i];
    return s;
}

// Entry (i, j) pairs column i of q with column j of r, so the vectors of a transform are its
// columns, not its rows.
double Entry(const YxSymMatrix3 &a, const YxSymMatrix3 &q, const YxSymMatrix3 &r, int i, int j) {
    // (q^T a r)[i][j]
    double sum = 0;
    for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l)
            sum += double(q(k, i)) * a(k, l) * r(l, j);
    return sum;
}

YxVector Row(const YxMatrix &m, int i) {
    return {m[i].x, m[i].y, m[i].z};
}

// Checks that the fitted box holds every point and that each of its six
// faces touches one (margin 0).
void ExpectContainsAndTouches(const std::vector<YxVector> &pts, const YxMatrix &box, float margin,
                              double tol) {
    const YxVector center = Row(box, 3);
    for (int i = 0; i < 3; ++i) {
        // The length of an axis row is the half-size, margin included. It must not be zero, as the
        // next step divides by it; the flat cloud below passes a margin of 0.1 for that reason.
        const double half = Magnitude(Row(box, i));
        const YxVector u = Row(box, i) * float(1.0 / half);
        double lo = 1e30, hi = -1e30;
        for (const YxVector &p : pts) {
            const double v = DotProduct(p - center, u);
            lo = std::fmin(lo, v);
            hi = std::fmax(hi, v);
        }
        EXPECT_LE(hi, half - margin + tol) << "axis " << i;
        EXPECT_GE(lo, -(half - margin) - tol) << "axis " << i;
        // The margin is taken off before comparing: with half-size 1.5 and margin 0.5 the
        // outermost point has to lie at 1, within tol. A box that is merely large enough fails
        // here.
        EXPECT_NEAR(hi, half - margin, tol) << "axis " << i << ": a point touches each face";
        EXPECT_NEAR(lo, -(half - margin), tol) << "axis " << i;
    }
}

// The eight corners of a box with the given half-sizes, turned by rot and
// moved to center.
std::vector<YxVector> BoxCorners(const YxMatrix &rot, const YxVector &half, const YxVector &center) {
    std::vector<YxVector> pts;
    for (int k = 0; k < 8; ++k) {
        // Bits 4, 2 and 1 of k pick the sign on x, y and z, so k = 5 gives (+x, -y, +z).
        const YxVector local(k & 4 ? half.x : -half.x, k & 2 ? half.y : -half.y, k & 1 ? half.z : -half.z);
        pts.push_back(center + Row(rot, 0) * local.x + Row(rot, 1) * local.y + Row(rot, 2) * local.z);
    }
    return pts;
}

} // namespace

TEST(YxSymMatrix3Test, CovarianceOfPoints) {
    // Stored with a stride of 16 bytes: each point followed by a tag.
    struct Tagged {
        YxVector p;
        float tag;
    };
    // The mean is zero, so the entries are averages of products, divided by 4 and not by 3: yy =
    // (4 + 4) / 4 = 2, yz = (2 + 2) / 4 = 1. The tag of 9 would spoil the sums if the stride were
    // ignored.
    const Tagged pts[4] = {{{1, 0, 0}, 9}, {{-1, 0, 0}, 9}, {{0, 2, 1}, 9}, {{0, -2, -1}, 9}};
    YxSymMatrix3 s;
    s.Covariance(&pts[0].p, sizeof(Tagged), 4);
    const float expected[9] = {0.5f, 0, 0, 0, 2, 1, 0, 1, 0.5f};
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(s.m[i], expected[i]) << i;
    EXPECT_EQ(&s(1, 2), &s.m[5]);

    // Shifting every point changes nothing.
    Tagged moved[4];
    for (int i = 0; i < 4; ++i)
        moved[i] = {pts[i].p + YxVector(10, -20, 5), 0};
    YxSymMatrix3 t;
    t.Covariance(&moved[0].p, sizeof(Tagged), 4);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(t.m[i], expected[i], 1e-4) << i;
}

TEST(YxSymMatrix3Test, TridiagonalForm) {
    // With m02 = 0 the matrix is already tridiagonal.
    YxSymMatrix3 s = Symmetric(1, 2, 0, 4, 5, 6);
    // Starting from -1 shows that all six values are written, including e[2], which has no matrix
    // entry behind it and must come back as 0.
    float d[3] = {-1, -1, -1}, e[3] = {-1, -1, -1};
    s.Tridiagonal(d, e);
    EXPECT_EQ(d[0], 1.0f);
    EXPECT_EQ(d[1], 4.0f);
    EXPECT_EQ(d[2], 6.0f);
    EXPECT_EQ(e[0], 2.0f);
    EXPECT_EQ(e[1], 5.0f);
    EXPECT_EQ(e[2], 0.0f);
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(s.m[i], identity[i]);

    // Otherwise the transform left in the matrix takes a to the form.
    std::mt19937 rng(1641);
    std::uniform_real_distribution<float> v(-5.0f, 5.0f);
    for (int n = 0; n < 100; ++n) {
        const YxSymMatrix3 a = Symmetric(v(rng), v(rng), v(rng), v(rng), v(rng), v(rng));
        YxSymMatrix3 q = a;
        q.Tridiagonal(d, e);
        const double tri[3][3] = {{d[0], e[0], 0}, {e[0], d[1], e[1]}, {0, e[1], d[2]}};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                EXPECT_NEAR(Entry(a, q, q, i, j), tri[i][j], 1e-4) << n;
                // With the identity in the middle the product is q^T q, which is the identity just
                // when the columns are orthonormal.
                EXPECT_NEAR(Entry(YxSymMatrix3(Symmetric(1, 0, 0, 1, 0, 1)), q, q, i, j), i == j ? 1 : 0,
                            1e-5)
                    << "orthogonal";
            }
    }
}

TEST(YxSymMatrix3Test, EigenvectorsOfRandomSymmetricMatrices) {
    std::mt19937 rng(1642);
    std::uniform_real_distribution<float> v(-5.0f, 5.0f);
    for (int n = 0; n < 300; ++n) {
        const YxSymMatrix3 a = Symmetric(v(rng), v(rng), v(rng), v(rng), v(rng), v(rng));
        YxSymMatrix3 q = a;
        float d[3], e[3];
        q.Tridiagonal(d, e);
        ASSERT_TRUE(q.QLAlgorithm(d, e));
        // q^T a q is diagonal with the eigenvalues that QL left in d.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(Entry(a, q, q, i, j), i == j ? d[i] : 0.0f, 2e-4)
                    << n << " [" << i << "][" << j << "]";

        YxSymMatrix3 r = a;
        // The results are compared for exact equality, so the single call has to match the two
        // steps above down to the last bit.
        ASSERT_TRUE(r.EigenDecomposition());
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(r.m[i], q.m[i]);
    }
    // Repeated eigenvalues: the identity and a diagonal matrix.
    YxSymMatrix3 id = Symmetric(2, 0, 0, 2, 0, 2);
    // Any orthonormal basis is an eigenbasis of twice the identity, yet the coordinate axes are
    // required here. The absolute value leaves their signs free.
    ASSERT_TRUE(id.EigenDecomposition());
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(std::fabs(id(i, j)), i == j ? 1.0f : 0.0f, 1e-6);
}

TEST(YxSymMatrix3Test, QLAlgorithmReportsNoConvergence) {
    YxSymMatrix3 s = Symmetric(1, 0, 0, 1, 0, 1);
    // A NaN beside the diagonal fails every ordered comparison, so it cannot pass as having shrunk
    // to nothing. The call must return false rather than iterate without end.
    float d[3] = {1, 2, 3}, e[3] = {std::numeric_limits<float>::quiet_NaN(), 1, 0};
    EXPECT_FALSE(s.QLAlgorithm(d, e));
}

TEST(YxBestFitBox, CubeCornersGiveTheCube) {
    const std::vector<YxVector> pts = BoxCorners(YxMatrix::Identity(), YxVector(1, 1, 1), YxVector(1, 1, 1));
    YxMatrix box;
    ASSERT_TRUE(YxComputeBestFitBox(pts.data(), sizeof(YxVector), 8, box, 0.0f));
    EXPECT_EQ(box[3].x, 1.0f);
    EXPECT_EQ(box[3].y, 1.0f);
    EXPECT_EQ(box[3].z, 1.0f);
    EXPECT_EQ(box[3].w, 1.0f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(Magnitude(Row(box, i)), 1.0f, 1e-6);
        EXPECT_EQ(box[i].w, 0.0f);
    }
    ASSERT_TRUE(YxComputeBestFitBox(pts.data(), sizeof(YxVector), 8, box, 0.5f));
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(Magnitude(Row(box, i)), 1.5f, 1e-6);
    ExpectContainsAndTouches(pts, box, 0.5f, 1e-5);
}

TEST(YxBestFitBox, BoxesOfPointsAreFittedTightly) {
    std::mt19937 rng(1643);
    std::uniform_real_distribution<float> half(0.5f, 8.0f), pos(-10.0f, 10.0f), unit(-1.0f, 1.0f);
    for (int n = 0; n < 200; ++n) {
        const YxMatrix rot = n % 4 == 0 ? YxMatrix::Identity() : RandomAffine(rng, Kind::Rotation);
        // Distinct half-sizes, so that the box's axes are the eigenvectors.
        const float a = half(rng);
        // With a = 1 the half-sizes are 1, 1.7 and 2.6. They stay in increasing order for every
        // positive a, so no two axes are interchangeable.
        const YxVector h(a, a * 1.4f + 0.3f, a * 2.0f + 0.6f);
        const YxVector center(pos(rng), pos(rng), pos(rng));
        std::vector<YxVector> pts = BoxCorners(rot, h, center);
        // Points inside, mirrored in the box's three middle planes so that
        // the box's axes stay those of the cloud.
        for (int k = 0; k < 20; ++k) {
            // Factors between -1 and 1 keep the point inside, so the corners alone decide the
            // extents. The eight mirror images cancel the mixed terms of the covariance.
            const YxVector local(unit(rng) * h.x, unit(rng) * h.y, unit(rng) * h.z);
            for (int mirror = 0; mirror < 8; ++mirror)
                pts.push_back(center + Row(rot, 0) * (mirror & 4 ? local.x : -local.x) +
                              Row(rot, 1) * (mirror & 2 ? local.y : -local.y) +
                              Row(rot, 2) * (mirror & 1 ? local.z : -local.z));
        }
        YxMatrix box;
        ASSERT_TRUE(YxComputeBestFitBox(pts.data(), sizeof(YxVector), int(pts.size()), box, 0.0f));
        const double tol = 1e-4 * (1 + Magnitude(center));
        ExpectContainsAndTouches(pts, box, 0.0f, tol);
        ExpectNear(Row(box, 3), center, tol, "center");
        // Each fitted axis lies along one of the box's axes with its half-size.
        for (int i = 0; i < 3; ++i) {
            const YxVector axis = Row(box, i);
            int matched = 0;
            for (int j = 0; j < 3; ++j) {
                // The fit may return the axes in another order or reversed, so they are matched by
                // the absolute cosine. The threshold accepts directions within about 0.8 degrees.
                const double cosine = std::fabs(DotProduct(axis, Row(rot, j))) / Magnitude(axis);
                if (cosine > 1 - 1e-4) {
                    ++matched;
                    EXPECT_NEAR(Magnitude(axis), h[j], 1e-3 * h[j]) << n;
                }
            }
            EXPECT_EQ(matched, 1) << n << " axis " << i;
        }
        EXPECT_GT(Det3(box), 0.0) << "right-handed";
    }
}

TEST(YxBestFitBox, CloudsAreContained) {
    std::mt19937 rng(1644);
    std::normal_distribution<float> g(0.0f, 1.0f);
    std::uniform_real_distribution<float> spread(0.1f, 20.0f), pos(-500.0f, 500.0f), margin(0.0f, 1.0f);
    for (int n = 0; n < 100; ++n) {
        const YxMatrix rot = RandomAffine(rng, Kind::Rotation);
        const YxVector s(spread(rng), spread(rng), spread(rng)), center(pos(rng), pos(rng), pos(rng));
        std::vector<YxVector> pts;
        // The principal axes of a random sample differ from rot, so directions are not compared
        // here; containment, contact on each face and right angles are.
        for (int k = 0; k < 50 + n; ++k)
            pts.push_back(center + Row(rot, 0) * (g(rng) * s.x) + Row(rot, 1) * (g(rng) * s.y) +
                          Row(rot, 2) * (g(rng) * s.z));
        const float m = margin(rng);
        YxMatrix box;
        ASSERT_TRUE(YxComputeBestFitBox(pts.data(), sizeof(YxVector), int(pts.size()), box, m));
        ExpectContainsAndTouches(pts, box, m, 1e-3 * (1 + Magnitude(center)));
        // The axes are orthogonal.
        for (int i = 0; i < 3; ++i)
            for (int j = i + 1; j < 3; ++j)
                EXPECT_NEAR(DotProduct(Row(box, i), Row(box, j)) / Magnitude(Row(box, i)) /
                                Magnitude(Row(box, j)),
                            0.0f, 1e-4);
    }
}

TEST(YxBestFitBox, DegenerateAndFailingInputs) {
    YxMatrix box;
    // Sevens mark the box so that a write by a rejected call would show. A count of zero and a
    // null pointer both have to leave it alone.
    box[0].Set(7, 7, 7, 7);
    const YxVector one(3, 4, 5);
    EXPECT_FALSE(YxComputeBestFitBox(&one, sizeof(YxVector), 0, box, 0.0f));
    EXPECT_FALSE(YxComputeBestFitBox(nullptr, sizeof(YxVector), 4, box, 0.0f));
    EXPECT_EQ(box[0].x, 7.0f) << "left as it was";

    // One point: a box of the margin's size around it.
    ASSERT_TRUE(YxComputeBestFitBox(&one, sizeof(YxVector), 1, box, 0.25f));
    ExpectNear(Row(box, 3), one, 1e-6, "center");
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(Magnitude(Row(box, i)), 0.25f, 1e-6);

    // Flat points: one axis has no extent but the margin.
    const std::vector<YxVector> flat = {{0, 0, 2}, {4, 0, 2}, {0, 1, 2}, {4, 1, 2}, {2, 0.5f, 2}};
    // The spans are 4, 1 and 0, so the half-sizes come to 2.1, 0.6 and 0.1.
    ASSERT_TRUE(YxComputeBestFitBox(flat.data(), sizeof(YxVector), int(flat.size()), box, 0.1f));
    ExpectContainsAndTouches(flat, box, 0.1f, 1e-5);
    ExpectNear(Row(box, 3), YxVector(2, 0.5f, 2), 1e-5, "center");

    // Far from the origin: written, but reported as failed.
    const std::vector<YxVector> far = {{2e6f, 0, 0}, {2e6f + 1, 0, 0}, {2e6f, 1, 0}, {2e6f, 0, 1}};
    box[0].Set(7, 7, 7, 7);
    // False has two meanings: the rejected calls above leave the box alone, while this one fills
    // it in. A caller cannot take false as a sign that its old box survived.
    EXPECT_FALSE(YxComputeBestFitBox(far.data(), sizeof(YxVector), 4, box, 0.0f));
    EXPECT_NE(box[0].w, 7.0f);
    EXPECT_NEAR(std::fabs(box[3].x), 2e6f, 2.0f);
}
