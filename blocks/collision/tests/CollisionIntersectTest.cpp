/*
 * Checks the collision manager's box-box, box-face and face-face tests against slow oracles that
 * work out the same answers in double precision. Random shapes are placed as entities, and their
 * corners are carried through the same matrices for the oracle. Each oracle runs twice, with the
 * shapes slightly grown and slightly shrunk, and a case where the two answers differ is left out
 * as too close to call. Counters make sure that enough cases remain and that both hits and misses
 * are among them. The last test adds hand-made cases that random shapes would rarely produce.
 */
#include "CollisionFixture.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMSprite3D.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace {

// Double-precision geometry for the oracles.
struct D3 {
    double x, y, z;
};
D3 operator-(D3 a, D3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
D3 operator+(D3 a, D3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
D3 operator*(D3 a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
double Dot(D3 a, D3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Gives a zero or nearly zero vector for parallel inputs, which Separated has to cope with when it
// is used as an axis.
D3 Cross(D3 a, D3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
D3 ToD(const YxVector &v) {
    return {v.x, v.y, v.z};
}
// Points are row vectors: rows 0 to 2 of the matrix are the images of the x, y and z axes and row
// 3 is the translation. With identity axes and a row 3 of (100, 0, 0), the point (0, 5, -5) goes
// to (100, 5, -5).
D3 Apply(const YxMatrix &m, D3 p) {
    return {p.x * m[0].x + p.y * m[1].x + p.z * m[2].x + m[3].x,
            p.x * m[0].y + p.y * m[1].y + p.z * m[2].y + m[3].y,
            p.x * m[0].z + p.y * m[1].z + p.z * m[2].z + m[3].z};
}

using Points = std::vector<D3>;

// Separating axes of two convex point sets: the given axes.
bool Separated(const Points &a, const Points &b, const std::vector<D3> &axes) {
    // Projects both sets onto an axis and looks for a gap between the two intervals; a single gap
    // proves that they are apart. The axes need not have unit length, since a longer axis
    // stretches both intervals alike.
    for (D3 axis : axes) {
        // An axis shorter than 1e-9 comes from the cross product of parallel edges. Its direction
        // is rounding noise, so it can't be used to claim a gap.
        if (Dot(axis, axis) < 1e-18)
            continue;
        double amin = 1e300, amax = -1e300, bmin = 1e300, bmax = -1e300;
        for (D3 p : a) {
            amin = std::min(amin, Dot(p, axis));
            amax = std::max(amax, Dot(p, axis));
        }
        for (D3 p : b) {
            bmin = std::min(bmin, Dot(p, axis));
            bmax = std::max(bmax, Dot(p, axis));
        }
        // The comparison is strict, so sets that just touch count as meeting: intervals 0..1 and
        // 1..2 show no gap.
        if (amax < bmin || bmax < amin)
            return true;
    }
    // No gap on the given axes proves an overlap only if the caller passed the full set that its
    // pair of shapes needs.
    return false;
}

// The box's corners placed by the matrix, grown (scale > 1) or shrunk about
// its centre: an oracle that changes its answer between the two is too close
// to call in floats.
Points BoxPoints(const YxBbox &box, const YxMatrix &m, double scale) {
    // Only the half extents are scaled, so the centre stays put: a box from -1 to 1 becomes -1.001
    // to 1.001 at scale 1.001.
    const D3 c = (ToD(box.Max) + ToD(box.Min)) * 0.5, h = (ToD(box.Max) - ToD(box.Min)) * (0.5 * scale);
    Points points;
    // The three bits of k choose the signs: k = 5 has bits 4 and 1 set and gives the corner at +x,
    // -y, +z.
    for (int k = 0; k < 8; ++k)
        points.push_back(
            Apply(m, {c.x + (k & 4 ? h.x : -h.x), c.y + (k & 2 ? h.y : -h.y), c.z + (k & 1 ? h.z : -h.z)}));
    return points;
}
// The matrix rows are the box's edge directions. They are also its face normals as long as the
// rows are perpendicular, which holds for the rotations built by RandomPlacement.
std::vector<D3> BoxAxes(const YxMatrix &m) {
    return {{m[0].x, m[0].y, m[0].z}, {m[1].x, m[1].y, m[1].z}, {m[2].x, m[2].y, m[2].z}};
}
// Scales about the mean of the points, so a triangle stays in its own plane and only its edges
// move.
Points Scaled(const Points &points, double scale) {
    D3 c{0, 0, 0};
    for (D3 p : points)
        c = c + p * (1.0 / double(points.size()));
    Points out;
    for (D3 p : points)
        out.push_back(c + (p - c) * scale);
    return out;
}
std::vector<D3> EdgeAxes(const std::vector<D3> &edgesA, const std::vector<D3> &edgesB) {
    std::vector<D3> axes;
    for (D3 a : edgesA)
        for (D3 b : edgesB)
            axes.push_back(Cross(a, b));
    return axes;
}

// Tests the 15 axes that decide two boxes: three face normals from each and the nine cross
// products of their edges. When the boxes share directions some products vanish, and Separated
// skips those.
bool ObbObb(const Points &a, const std::vector<D3> &axesA, const Points &b, const std::vector<D3> &axesB) {
    std::vector<D3> axes = axesA;
    axes.insert(axes.end(), axesB.begin(), axesB.end());
    for (D3 e : EdgeAxes(axesA, axesB))
        axes.push_back(e);
    return !Separated(a, b, axes);
}

// Tests 13 axes: the box's three, the triangle's normal and the nine products of box and triangle
// edges.
bool BoxTriangle(const Points &box, const std::vector<D3> &boxAxes, const Points &tri) {
    const std::vector<D3> edges = {tri[1] - tri[0], tri[2] - tri[1], tri[0] - tri[2]};
    std::vector<D3> axes = boxAxes;
    axes.push_back(Cross(edges[0], edges[1]));
    for (D3 e : EdgeAxes(boxAxes, edges))
        axes.push_back(e);
    return !Separated(box, tri, axes);
}

// Whether the segment crosses the triangle, strictly inside its edges.
bool SegmentTriangle(D3 p, D3 q, const Points &t) {
    // The normal is left unnormalised because only signs and the ratio of two distances are used
    // below.
    const D3 n = Cross(t[1] - t[0], t[2] - t[0]);
    const double dp = Dot(p - t[0], n), dq = Dot(q - t[0], n);
    // Both ends on one side means no crossing. Equal distances mean a segment parallel to the
    // plane or lying in it; leaving here also keeps the division below from having a zero divisor.
    if ((dp > 0 && dq > 0) || (dp < 0 && dq < 0) || dp == dq)
        return false;
    // With distances 2 and -2 the factor is 2 / 4, so x is the middle of the segment.
    const D3 x = p + (q - p) * (dp / (dp - dq));
    for (int i = 0; i < 3; ++i)
        if (Dot(Cross(t[(i + 1) % 3] - t[i], x - t[i]), n) < 0)
            return false;
    return true;
}
// Two triangles in different planes meet exactly when an edge of one crosses the other, so six
// segment tests decide. Triangles in the same plane come out as apart.
bool TriangleTriangle(const Points &a, const Points &b) {
    for (int i = 0; i < 3; ++i)
        if (SegmentTriangle(a[i], a[(i + 1) % 3], b) || SegmentTriangle(b[i], b[(i + 1) % 3], a))
            return true;
    return false;
}

// Builds a rotation and a translation without scaling, so the matrix rows can serve as box axes.
// The spread limits the translation on each axis and so controls how often two shapes meet.
YxMatrix RandomPlacement(std::mt19937 &random, float spread) {
    std::uniform_real_distribution<float> u(-1, 1), s(0.5f, 2);
    YxVector axis(u(random), u(random), u(random));
    // A very short axis has no reliable direction to normalise, so it gives way to the y axis.
    if (axis.Magnitude() < 0.1f)
        axis = YxVector(0, 1, 0);
    YxMatrix m;
    Yx3DMatrixFromRotation(m, Normalize(axis), 3.0f * u(random));
    m[3] = YxVector4(spread * u(random), spread * u(random), spread * u(random), 1);
    return m;
}

// Adds shapes that have a mesh of their own and a rotated placement. The boxes of the base fixture
// are a stretched unit mesh aligned with the world, for which local and world frames would give
// the same answers.
class NarrowPhase : public CollisionFixture {
protected:
    ZM3dEntity *MakeOrientedBox(const YxBbox &iLocal, const YxMatrix &iWorld) {
        ZMMesh *mesh = ZMCreateTestBoxMesh(&Context(), "Box", iLocal);
        ZM3dEntity *entity = ZMCreateTestEntity(&Context(), "Box", mesh, YxVector(0, 0, 0));
        entity->SetWorldMatrix(iWorld);
        return entity;
    }
    ZM3dEntity *MakeTriangle(const std::array<YxVector, 3> &iCorners, const YxMatrix &iWorld) {
        return MakeMeshEntity({iCorners[0], iCorners[1], iCorners[2]}, {{0, 1, 2}}, iWorld, "Triangle");
    }
};

TEST_F(NarrowPhase, BoxBoxAgreesWithASeparatingAxisTestInEveryFrameChoice) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> half(0.3f, 2);
    int decided = 0, hits = 0;
    for (int n = 0; n < 400; ++n) {
        const YxBbox localA(YxVector(-half(random), -half(random), -half(random)),
                            YxVector(half(random), half(random), half(random)));
        const YxBbox localB(YxVector(-half(random), -half(random), -half(random)),
                            YxVector(half(random), half(random), half(random)));
        const YxMatrix worldA = RandomPlacement(random, 3), worldB = RandomPlacement(random, 3);
        ZM3dEntity *a = MakeOrientedBox(localA, worldA);
        ZM3dEntity *b = MakeOrientedBox(localB, worldB);
        const YxBbox aabbA = a->GetBoundingBox(FALSE), aabbB = b->GetBoundingBox(FALSE);
        const std::vector<D3> world = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        // Bit 0 selects the local frame for the first box and bit 1 for the second, so 0 compares
        // two world boxes, 3 two oriented ones, and 1 and 2 mix them.
        for (int local = 0; local < 4; ++local) {
            const bool l1 = local & 1, l2 = local & 2;
            // The world box is already placed, so its corners go through the identity; the
            // entity's matrix would move them twice.
            auto side = [&](const YxBbox &lb, const YxMatrix &m, const YxBbox &wb, bool l, double scale) {
                return l ? BoxPoints(lb, m, scale) : BoxPoints(wb, YxMatrix::Identity(), scale);
            };
            const std::vector<D3> axesA = l1 ? BoxAxes(worldA) : world, axesB = l2 ? BoxAxes(worldB) : world;
            const bool grown = ObbObb(side(localA, worldA, aabbA, l1, 1.001), axesA,
                                      side(localB, worldB, aabbB, l2, 1.001), axesB);
            const bool shrunk = ObbObb(side(localA, worldA, aabbA, l1, 0.999), axesA,
                                       side(localB, worldB, aabbB, l2, 0.999), axesB);
            if (grown != shrunk)
                continue;
            ++decided;
            hits += grown;
            EXPECT_EQ(bool(m_Manager->BoxBoxIntersection(a, FALSE, l1, b, FALSE, l2)), grown)
                << "case " << n << " local " << l1 << l2;
        }
    }
    // Out of 400 pairs in four frame choices, 1600 cases. These are bounds and not exact counts
    // because standard libraries may turn the same seed into different numbers.
    EXPECT_GT(decided, 1400);
    EXPECT_GT(hits, 200);
    EXPECT_LT(hits, decided - 200);
}

TEST_F(NarrowPhase, BoxFaceAgreesWithABoxTriangleSeparatingAxisTest) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> half(0.3f, 1.5f), corner(-3, 3);
    int decided = 0, hits = 0;
    for (int n = 0; n < 600; ++n) {
        const YxBbox local(YxVector(-half(random), -half(random), -half(random)),
                           YxVector(half(random), half(random), half(random)));
        const YxMatrix worldBox = RandomPlacement(random, 1), worldTri = RandomPlacement(random, 1);
        const std::array<YxVector, 3> tri = {YxVector(corner(random), corner(random), corner(random)),
                                             YxVector(corner(random), corner(random), corner(random)),
                                             YxVector(corner(random), corner(random), corner(random))};
        ZM3dEntity *box = MakeOrientedBox(local, worldBox);
        ZM3dEntity *face = MakeTriangle(tri, worldTri);
        const Points triangle = {Apply(worldTri, ToD(tri[0])), Apply(worldTri, ToD(tri[1])),
                                 Apply(worldTri, ToD(tri[2]))};
        for (bool inLocal : {true, false}) {
            const YxBbox &worldAabb = box->GetBoundingBox(FALSE);
            const std::vector<D3> axes =
                inLocal ? BoxAxes(worldBox) : std::vector<D3>{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
            auto boxPoints = [&](double scale) {
                return inLocal ? BoxPoints(local, worldBox, scale)
                               : BoxPoints(worldAabb, YxMatrix::Identity(), scale);
            };
            // Box and triangle grow and shrink together, each about its own centre, and the axes
            // stay the same because scaling changes no direction.
            const bool grown = BoxTriangle(boxPoints(1.001), axes, Scaled(triangle, 1.001));
            const bool shrunk = BoxTriangle(boxPoints(0.999), axes, Scaled(triangle, 0.999));
            if (grown != shrunk)
                continue;
            ++decided;
            hits += grown;
            EXPECT_EQ(bool(m_Manager->BoxFaceIntersection(box, FALSE, inLocal, face)), grown)
                << "case " << n << " local " << inLocal;
        }
    }
    EXPECT_GT(decided, 1000);
    EXPECT_GT(hits, 150);
    EXPECT_LT(hits, decided - 150);
}

TEST_F(NarrowPhase, FaceFaceAgreesWithBruteForceAndKeepsTheFirstFacesWithTheSecondsOuter) {
    std::mt19937 random(8);
    std::uniform_real_distribution<float> corner(-2, 2);
    int decided = 0, hits = 0;
    for (int n = 0; n < 300; ++n) {
        // Three separate triangles that share no vertices: face f owns vertices 3f to 3f + 2, so
        // face 2 uses 6, 7 and 8. The triangle lambda below relies on this layout.
        auto randomMesh = [&](std::vector<YxVector> &vertices, std::vector<FloorFace> &faces) {
            for (int f = 0; f < 3; ++f) {
                for (int v = 0; v < 3; ++v)
                    vertices.push_back(YxVector(corner(random), corner(random), corner(random)));
                faces.push_back({3 * f, 3 * f + 1, 3 * f + 2});
            }
        };
        std::vector<YxVector> va, vb;
        std::vector<FloorFace> fa, fb;
        randomMesh(va, fa);
        randomMesh(vb, fb);
        const YxMatrix worldA = RandomPlacement(random, 1), worldB = RandomPlacement(random, 1);
        ZM3dEntity *a = MakeMeshEntity(va, fa, worldA, "A");
        ZM3dEntity *b = MakeMeshEntity(vb, fb, worldB, "B");
        auto triangle = [](const std::vector<YxVector> &v, const YxMatrix &m, int f, double scale) {
            return Scaled({Apply(m, ToD(v[3 * f])), Apply(m, ToD(v[3 * f + 1])), Apply(m, ToD(v[3 * f + 2]))},
                          scale);
        };
        // The first pair that meets, B's faces outer, A's inner.
        int expectedA = -1, expectedB = -1;
        bool ambiguous = false;
        // Stops at the first clear hit or the first unclear pair. An unclear pair before any hit
        // leaves open which pair comes first, so the whole case is dropped; pairs after a clear
        // hit can't change the answer.
        for (int j = 0; j < 3 && expectedB < 0 && !ambiguous; ++j)
            for (int i = 0; i < 3 && expectedB < 0 && !ambiguous; ++i) {
                const bool grown =
                    TriangleTriangle(triangle(va, worldA, i, 1.001), triangle(vb, worldB, j, 1.001));
                const bool shrunk =
                    TriangleTriangle(triangle(va, worldA, i, 0.999), triangle(vb, worldB, j, 0.999));
                ambiguous = grown != shrunk;
                if (grown && !ambiguous) {
                    expectedA = i;
                    expectedB = j;
                }
            }
        if (ambiguous)
            continue;
        ++decided;
        const bool hit = expectedB >= 0;
        hits += hit;
        ASSERT_EQ(bool(m_Manager->FaceFaceIntersection(a, b)), hit) << "case " << n;
        if (hit) {
            // The touching face belongs to the first argument and the touched face to the second.
            EXPECT_EQ(m_Manager->GetLastTouchingFace(), expectedA) << "case " << n;
            EXPECT_EQ(m_Manager->GetLastTouchedFace(), expectedB) << "case " << n;
        }
    }
    EXPECT_GT(decided, 250);
    EXPECT_GT(hits, 50);
    EXPECT_LT(hits, decided - 50);
}

TEST_F(NarrowPhase, EdgeCasesOfTheFaceTests) {
    ZM3dEntity *box = MakeBox(YxBbox(YxVector(-1, -1, -1), YxVector(1, 1, 1)));
    const YxMatrix identity = YxMatrix::Identity();
    // A small mesh wholly inside the box.
    ZM3dEntity *inner =
        MakeTriangle({YxVector(-0.1f, 0, 0), YxVector(0.1f, 0, 0), YxVector(0, 0.1f, 0)}, identity);
    EXPECT_TRUE(m_Manager->BoxFaceIntersection(box, FALSE, TRUE, inner));
    EXPECT_TRUE(m_Manager->BoxFaceIntersection(box, FALSE, FALSE, inner));
    // A triangle far larger than the box through its middle: no corner
    // inside, no edge crossing, only the diagonal finds it.
    ZM3dEntity *big =
        MakeTriangle({YxVector(-50, -50, 0.3f), YxVector(50, -50, 0.3f), YxVector(0, 80, 0.3f)}, identity);
    EXPECT_TRUE(m_Manager->BoxFaceIntersection(box, FALSE, TRUE, big));
    // The same triangle moved to z = 1.3, while the box ends at z = 1: its outline still covers
    // the box, but its plane passes 0.3 above.
    ZM3dEntity *beside =
        MakeTriangle({YxVector(-50, -50, 1.3f), YxVector(50, -50, 1.3f), YxVector(0, 80, 1.3f)}, identity);
    EXPECT_FALSE(m_Manager->BoxFaceIntersection(box, FALSE, TRUE, beside));

    // Faces apart: FALSE, and the faces of the last hit stay.
    ZM3dEntity *crossing =
        MakeTriangle({YxVector(0, -5, -5), YxVector(0, 5, -5), YxVector(0, 0, 5)}, identity);
    ZM3dEntity *flat = MakeTriangle({YxVector(-5, 0, -5), YxVector(5, 0, -5), YxVector(0, 0, 5)}, identity);
    ASSERT_TRUE(m_Manager->FaceFaceIntersection(crossing, flat));
    ASSERT_EQ(m_Manager->GetLastTouchingFace(), 0);
    YxMatrix far;
    far.SetIdentity();
    far[3] = YxVector4(100, 0, 0, 1);
    ZM3dEntity *away = MakeTriangle({YxVector(0, -5, -5), YxVector(0, 5, -5), YxVector(0, 0, 5)}, far);
    // Both faces cross the first triangle. Face 0 uses the later vertices, at y = 1, so the check
    // below follows the order of the faces and not that of the vertices.
    ZM3dEntity *second = MakeMeshEntity({YxVector(-5, 0, -5), YxVector(5, 0, -5), YxVector(0, 0, 5),
                                         YxVector(-5, 1, -5), YxVector(5, 1, -5), YxVector(0, 1, 5)},
                                        {{3, 4, 5}, {0, 1, 2}}, identity, "Two");
    ASSERT_TRUE(m_Manager->FaceFaceIntersection(crossing, second));
    EXPECT_EQ(m_Manager->GetLastTouchedFace(), 0) << "the first of B's faces that meets";
    EXPECT_FALSE(m_Manager->FaceFaceIntersection(away, second));
    EXPECT_EQ(m_Manager->GetLastTouchingFace(), 0);
    EXPECT_EQ(m_Manager->GetLastTouchedFace(), 0);
    EXPECT_FALSE(m_Manager->FaceFaceIntersection(nullptr, second));

    // A 3D sprite is its two-triangle quad: of size (2, 2) it spans -1..1 in its plane.
    auto *sprite = static_cast<ZMSprite3D *>(Context().CreateObject(ZMCID_SPRITE3D, "Sprite"));
    sprite->SetSize(Yx2DVector(2, 2));
    ZM3dEntity *through =
        MakeTriangle({YxVector(0.8f, 0.8f, -1), YxVector(0.9f, 0.8f, 1), YxVector(0.8f, 0.9f, 1)}, identity);
    ZM3dEntity *outside =
        MakeTriangle({YxVector(1.2f, 0.8f, -1), YxVector(1.3f, 0.8f, 1), YxVector(1.2f, 0.9f, 1)}, identity);
    // The first triangle's edge from z = -1 to 1 passes z = 0 at x = 0.85, inside the quad; the
    // second's does so at x = 1.25, beyond its edge at 1.
    EXPECT_TRUE(m_Manager->FaceFaceIntersection(sprite, through));
    EXPECT_FALSE(m_Manager->FaceFaceIntersection(sprite, outside));
    // The sprite has to work as the second argument too.
    EXPECT_TRUE(m_Manager->FaceFaceIntersection(through, sprite));
}

} // namespace
