/*
 * Checks the view volume YxFrustum: its stored values, outward-facing planes, corners, point test,
 * movement by a matrix, box classification and equality. Expected answers are worked out by hand
 * on the default frustum, or come from Depth, which measures a point against the bounds without
 * touching the planes. The random tests draw their shapes from RandomFrustum with fixed seeds, and
 * the point test skips points so close to a face that rounding could flip the answer. Plane
 * numbers the six planes so that loops and the corner table can share one order.
 */
#include "foundation/geometry/YxFrustum.h"

#include "foundation/testing/YxIntersectTestSupport.h"
#include "foundation/testing/YxMathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace mathtest;
using geomtest::RandomFrustum;

namespace {

const float kPi = 3.14159265358979f;

// The order is near, far, left, right, up, bottom, and the sides table in the vertex test relies
// on these numbers. Index 5 and anything out of range fall into the default branch. The result
// refers to a plane obtained from f, so f must outlive it.
const YxPlane &Plane(const YxFrustum &f, int i) {
    switch (i) {
    case 0:
        return f.GetNearPlane();
    case 1:
        return f.GetFarPlane();
    case 2:
        return f.GetLeftPlane();
    case 3:
        return f.GetRightPlane();
    case 4:
        return f.GetUpPlane();
    default:
        return f.GetBottomPlane();
    }
}

// Inside by the definition of the volume, in the frustum's own axes, with
// the distance of p from the nearest face (negative outside).
double Depth(const YxFrustum &f, const YxVector &p) {
    const YxVector w = p - f.GetOrigin();
    const double z = DotProduct(w, f.GetDir());
    // The bounds are half-sizes at the near plane and grow in proportion to depth. On the default
    // frustum, with bound 1 and near distance 1, a point at z = 1.5 has a half-width of 1.5 around
    // it.
    const double scale = z / f.GetDMin();
    // The gaps dx and dy are measured across the axis, not square to the slanted side. Their sign
    // is what decides inside or outside.
    const double dx = f.GetRBound() * scale - std::fabs(DotProduct(w, f.GetRight()));
    const double dy = f.GetUBound() * scale - std::fabs(DotProduct(w, f.GetUp()));
    // One negative gap makes the minimum negative. A point behind the eye has z below the near
    // distance, so it comes out as outside whatever dx and dy say.
    return std::fmin(std::fmin(z - f.GetDMin(), f.GetDMax() - z), std::fmin(dx, dy));
}

} // namespace

TEST(YxFrustumTest, LayoutAndDefault) {
    // 172 bytes is 43 floats: four vectors, seven scalars and six planes of four floats each.
    EXPECT_EQ(sizeof(YxFrustum), 172u);
    const YxFrustum f;
    EXPECT_EQ(f.GetOrigin(), YxVector(0, 0, 0));
    EXPECT_EQ(f.GetDir(), YxVector(0, 0, 1));
    EXPECT_EQ(f.GetDRatio(), 2.0f);
    // Both -4 here and -20 times the bound in the next test fit -2 * bound * far distance, with a
    // near distance of 1.
    EXPECT_EQ(f.GetRF(), -4.0f);
    EXPECT_EQ(f.GetUF(), -4.0f);
    // The plane's value is 1 - z, positive between the eye and the near plane, because normals
    // point out of the volume.
    EXPECT_EQ(f.GetNearPlane().m_Normal, YxVector(0, 0, -1));
    EXPECT_EQ(f.GetNearPlane().m_D, 1.0f);
    EXPECT_EQ(f.GetFarPlane().m_Normal, YxVector(0, 0, 1));
    EXPECT_EQ(f.GetFarPlane().m_D, -2.0f);
    // The half-width equals the depth, so the side planes lean at 45 degrees and each normal has
    // two parts of size sqrt(0.5).
    const float h = std::sqrt(0.5f);
    ExpectNear(f.GetLeftPlane().m_Normal, YxVector(-h, 0, -h), 1e-6, "left");
    ExpectNear(f.GetRightPlane().m_Normal, YxVector(h, 0, -h), 1e-6, "right");
    ExpectNear(f.GetUpPlane().m_Normal, YxVector(0, h, -h), 1e-6, "up");
    ExpectNear(f.GetBottomPlane().m_Normal, YxVector(0, -h, -h), 1e-6, "bottom");

    struct Case {
        YxVector p;
        BOOL inside;
    };
    // Points on a face or corner count as inside, as (0, 0, 1) and (1, 1, 1) show. At z = 1.5 the
    // half-height is 1.5, so y = -1.6 is just outside.
    const Case cases[] = {
        {{0, 0, 1.5f}, TRUE},  {{0, 0, 0.5f}, FALSE}, {{2, 0, 1.5f}, FALSE},
        {{0, 0, 2.5f}, FALSE}, {{0, 0, 1}, TRUE},     {{0, 0, 2}, TRUE},
        {{1, 1, 1}, TRUE},     {{-2, -2, 2}, TRUE},   {{0, -1.6f, 1.5f}, FALSE},
    };
    for (const Case &c : cases)
        EXPECT_EQ(f.IsInside(c.p), c.inside) << c.p.x << "," << c.p.y << "," << c.p.z;
}

TEST(YxFrustumTest, ConstructorFromFieldOfView) {
    const YxFrustum f(YxVector(1, 2, 3), YxVector(1, 0, 0), YxVector(0, 1, 0), YxVector(0, 0, 1), 1.0f, 10.0f,
                      kPi / 2, 0.75f);
    // The angle is the full horizontal one: 1 * tan(90 / 2 degrees) = 1. The last argument then
    // scales it to the vertical bound, 0.75.
    EXPECT_NEAR(f.GetRBound(), 1.0f, 1e-6);
    EXPECT_NEAR(f.GetUBound(), 0.75f, 1e-6);
    EXPECT_EQ(f.GetDMin(), 1.0f);
    EXPECT_EQ(f.GetDMax(), 10.0f);
    EXPECT_EQ(f.GetDRatio(), 10.0f);
    EXPECT_FLOAT_EQ(f.GetRF(), -20.0f * f.GetRBound());
    EXPECT_FLOAT_EQ(f.GetUF(), -20.0f * f.GetUBound());
    EXPECT_EQ(f.GetOrigin(), YxVector(1, 2, 3));
}

TEST(YxFrustumTest, VerticesLieOnTheirPlanesAndPlanesFaceOutwards) {
    std::mt19937 rng(1631);
    for (int n = 0; n < 100; ++n) {
        const YxFrustum f = RandomFrustum(rng);
        YxVector v[8];
        f.ComputeVertices(v);
        // Which planes each vertex lies on: near/far, then the two sides.
        const int sides[4][2] = {{2, 5}, {2, 4}, {3, 4}, {3, 5}};
        for (int k = 0; k < 8; ++k) {
            // Rounding error grows with the size of the coordinates, so the tolerance grows with
            // them.
            const double scale = 1.0 + Magnitude(v[k]);
            for (int i = 0; i < 6; ++i) {
                // Corners 0 to 3 are on the near plane and 4 to 7 on the far one. Corner 6, for
                // example, has 6 % 4 = 2 and so lies on planes 1, 3 and 4: far, right and up.
                const bool on = i == (k < 4 ? 0 : 1) || i == sides[k % 4][0] || i == sides[k % 4][1];
                const float d = Plane(f, i).Classify(v[k]);
                if (on)
                    EXPECT_NEAR(d, 0.0f, 1e-5 * scale) << "vertex " << k << " plane " << i;
                else
                    EXPECT_LT(d, 0.0f) << "vertex " << k << " plane " << i;
            }
        }
        // A point on the axis midway between near and far is strictly inside, so it must be behind
        // each outward-facing plane.
        const YxVector center = f.GetOrigin() + f.GetDir() * ((f.GetDMin() + f.GetDMax()) / 2);
        for (int i = 0; i < 6; ++i) {
            EXPECT_NEAR(Magnitude(Plane(f, i).m_Normal), 1.0f, 1e-5);
            EXPECT_LT(Plane(f, i).Classify(center), 0.0f) << "plane " << i;
            // The four side planes meet at the eye; near and far do not pass through it and are
            // left out.
            if (i >= 2) {
                EXPECT_NEAR(Plane(f, i).Classify(f.GetOrigin()), 0.0f, 1e-4 * (1 + Magnitude(f.GetOrigin())))
                    << "side plane " << i << " passes through the eye";
            }
        }
        // The near corners span exactly the bounds around the axis.
        EXPECT_NEAR(Magnitude(v[2] - v[1]), 2 * f.GetRBound(), 1e-4);
        EXPECT_NEAR(Magnitude(v[1] - v[0]), 2 * f.GetUBound(), 1e-4);
        // The length alone would accept swapped sides. The projection on the right vector also
        // fixes the direction from corner 1 to corner 2.
        EXPECT_NEAR(DotProduct(v[2] - v[1], f.GetRight()), 2 * f.GetRBound(), 1e-4);
        // Far corners are the near ones pushed out from the eye by far / near, which is the stored
        // ratio.
        ExpectNear(v[6] - f.GetOrigin(), (v[2] - f.GetOrigin()) * f.GetDRatio(), 1e-3, "far corner");
    }
}

TEST(YxFrustumTest, IsInsideMatchesTheVolume) {
    std::mt19937 rng(1632);
    std::normal_distribution<float> spread(0.0f, 1.0f);
    int inside = 0, compared = 0;
    for (int n = 0; n < 50; ++n) {
        const YxFrustum f = RandomFrustum(rng);
        const float reach = f.GetDMax();
        for (int i = 0; i < 100; ++i) {
            // Centring the cloud at 0.6 of the far distance, with a spread of half that distance,
            // gives a mix of points inside and outside.
            const YxVector p = f.GetOrigin() + f.GetDir() * (reach * 0.6f) +
                               YxVector(spread(rng), spread(rng), spread(rng)) * (reach * 0.5f);
            const double depth = Depth(f, p);
            if (std::fabs(depth) < 1e-3 * reach)
                continue;
            ++compared;
            inside += depth > 0;
            EXPECT_EQ(f.IsInside(p), depth > 0 ? TRUE : FALSE) << n << "/" << i;
        }
    }
    // Guards the test itself: if nearly all the points fell on one side, a constant answer from
    // IsInside could pass.
    EXPECT_GT(inside, compared / 10);
    EXPECT_LT(inside, compared * 9 / 10);
}

TEST(YxFrustumTest, TransformScalesAndMovesTheVolume) {
    YxFrustum f(YxVector(1, 0, 0), YxVector(1, 0, 0), YxVector(0, 1, 0), YxVector(0, 0, 1), 0.5f, 4.0f, 1.0f,
                0.8f);
    const YxFrustum before = f;
    YxMatrix scale = YxMatrix::Identity();
    // A uniform scale of 2 doubles distances and bounds, moves the eye from x = 1 to x = 2, and
    // leaves the far / near ratio and the unit direction alone.
    scale[0].x = scale[1].y = scale[2].z = 2.0f;
    f.Transform(scale);
    EXPECT_FLOAT_EQ(f.GetDMin(), 2 * before.GetDMin());
    EXPECT_FLOAT_EQ(f.GetDMax(), 2 * before.GetDMax());
    EXPECT_FLOAT_EQ(f.GetRBound(), 2 * before.GetRBound());
    EXPECT_FLOAT_EQ(f.GetUBound(), 2 * before.GetUBound());
    EXPECT_EQ(f.GetDRatio(), before.GetDRatio());
    EXPECT_EQ(f.GetOrigin(), YxVector(2, 0, 0));
    EXPECT_EQ(f.GetDir(), before.GetDir());

    std::mt19937 rng(1633);
    for (int n = 0; n < 50; ++n) {
        YxFrustum g = RandomFrustum(rng);
        YxMatrix m = RandomAffine(rng, Kind::Rotation);
        YxVector v[8], w[8];
        // The corners must be taken before Transform changes g, since they are then moved by the
        // same matrix and compared with the new ones.
        g.ComputeVertices(v);
        g.Transform(m);
        g.ComputeVertices(w);
        for (int k = 0; k < 8; ++k)
            ExpectNear(w[k], TransformPoint(m, v[k]), 2e-3 * (1 + Magnitude(v[k])), "moved vertex");
        EXPECT_NEAR(Magnitude(g.GetRight()), 1.0f, 1e-5);
        // The corners could be right while the planes were stale, so a moved near corner is tested
        // against the moved near plane.
        EXPECT_NEAR(g.GetNearPlane().Classify(w[0]), 0.0f, 1e-3) << "planes follow the transform";
    }
}

TEST(YxFrustumTest, ClassifyBoxes) {
    const YxFrustum f; // z from 1 to 2, sides through the eye at 45 degrees
    struct Case {
        const char *what;
        YxBbox box;
        int sign;             // of the result
        // Points into f, which therefore has to stay in place while the cases run.
        const YxPlane *plane; // the plane whose value a positive result carries
    };
    // The sign is -1 for a box wholly inside, 0 for one that is cut, and 1 for one wholly beyond
    // some plane. The box that crosses near but is wholly left shows that a cut by one plane must
    // not end the search, because the left plane still rejects it.
    const Case cases[] = {
        {"inside", YxBbox(YxVector(-0.2f, -0.2f, 1.2f), YxVector(0.2f, 0.2f, 1.8f)), -1, nullptr},
        {"crossing the near plane", YxBbox(YxVector(-0.2f, -0.2f, 0.8f), YxVector(0.2f, 0.2f, 1.2f)), 0,
         nullptr},
        {"crossing a side", YxBbox(YxVector(1.0f, -0.2f, 1.2f), YxVector(2.0f, 0.2f, 1.5f)), 0, nullptr},
        {"beyond the far plane", YxBbox(YxVector(-0.2f, -0.2f, 2.5f), YxVector(0.2f, 0.2f, 3.0f)), 1,
         &f.GetFarPlane()},
        {"in front of the eye", YxBbox(YxVector(-0.2f, -0.2f, 0.2f), YxVector(0.2f, 0.2f, 0.5f)), 1,
         &f.GetNearPlane()},
        {"crossing near, wholly left", YxBbox(YxVector(-9, -0.2f, 0.8f), YxVector(-5, 0.2f, 1.2f)), 1,
         &f.GetLeftPlane()},
        {"wholly below", YxBbox(YxVector(-0.2f, -9, 1.2f), YxVector(0.2f, -5, 1.5f)), 1, &f.GetBottomPlane()},
    };
    for (const Case &c : cases) {
        const float v = f.Classify(c.box);
        EXPECT_EQ((v > 0) - (v < 0), c.sign) << c.what;
        if (c.plane) {
            EXPECT_EQ(v, c.plane->Classify(c.box)) << c.what;
        }
    }
    const YxBbox inner(YxVector(-0.2f, -0.2f, 1.2f), YxVector(0.2f, 0.2f, 1.8f));
    // Inside values are negative, so the nearest plane has the largest one. Here near gives 1 -
    // 1.2 and far gives 1.8 - 2, both about -0.2, while the sides give about -0.7.
    float nearest = -INFINITY;
    for (int i = 0; i < 6; ++i)
        nearest = std::max(nearest, Plane(f, i).Classify(inner));
    EXPECT_EQ(f.Classify(inner), nearest) << "the plane nearest to an inside box";
}

// Planes a few thousandths from a box: six such values multiplied together
// fall below the smallest float, and the box must still read as inside. A
// large frustum keeps its sign too.
TEST(YxFrustumTest, ClassifyKeepsInsideForTinyAndHugeFrustums) {
    const YxVector right(1, 0, 0), up(0, 1, 0), dir(0, 0, 1);
    const struct {
        float nearPlane, farPlane, half;
    } cases[] = {{0.001f, 0.003f, 0.0001f}, {1e-8f, 3e-8f, 1e-10f}, {1000.0f, 1e8f, 1e6f}};
    // In the 1e-8 case each plane value is around 1e-8, and six of them multiply to about 1e-48,
    // which a float cannot hold.
    for (const auto &c : cases) {
        const YxFrustum f(YxVector(0, 0, 0), right, up, dir, c.nearPlane, c.farPlane, 1.5f, 1.0f);
        // The box sits on the axis halfway between near and far, and half is small enough to keep
        // it clear of the six planes.
        const float z = (c.nearPlane + c.farPlane) * 0.5f;
        const YxBbox box(YxVector(-c.half, -c.half, z - c.half), YxVector(c.half, c.half, z + c.half));
        EXPECT_LT(f.Classify(box), 0.0f) << "near " << c.nearPlane;
        // The overload that takes a matrix must agree when the matrix changes nothing.
        EXPECT_LT(f.Classify(box, YxMatrix::Identity()), 0.0f) << "near " << c.nearPlane;
    }
}

TEST(YxFrustumTest, EqualityComparesTheDefiningValues) {
    YxFrustum a;
    YxFrustum b = a;
    EXPECT_TRUE(a == b);
    // Writing through the returned reference changes only the far distance. The values derived
    // from it are refreshed by Update, as below.
    b.GetDMax() = 3.0f;
    EXPECT_FALSE(a == b);
    b.GetDMax() = 2.0f;
    b.Update();
    EXPECT_TRUE(a == b);
    // Flipping up leaves this symmetric volume covering the same space, yet the frustums differ,
    // because the vectors themselves are compared.
    b.GetUp() = YxVector(0, -1, 0);
    EXPECT_FALSE(a == b);
}
