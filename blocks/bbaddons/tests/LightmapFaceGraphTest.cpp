// Grouping of faces: the seed's normal against each edge neighbour's, the
// result order (the last face seeds the first group), the smooth flag, and
// a large flat mesh that floods into one group.

#include "LightmapFixture.h"
#include "blocks/bbaddons/ZMLightmapFaceGraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The grouping tests state angles in degrees, while std::cos and std::sin take radians.
float Radians(float iDegrees) {
    return iDegrees * std::numbers::pi_v<float> / 180.0f;
}

// Two faces sharing the edge (0, 1): face 0 faces +z, face 1 is turned by the angle about that edge.
MeshShape Hinge(float iDegrees) {
    const float a = Radians(iDegrees);
    // Face 1 lists the shared edge as 1, 0, the reverse of face 0, so that both normals point the
    // same way. Its normal is (0, sin a, cos a): (0, 0, 1) at 0 degrees and about (0, 0.087,
    // 0.996) at 5.
    return {{{0, 0, 0}, {1, 0, 0}, {0.5f, 1, 0}, {0.5f, -std::cos(a), std::sin(a)}},
            {{{0, 1, 2}}, {{1, 0, 3}}}};
}

// Works on a copy, so the group's own list keeps its order. The tests compare which vertices a
// group has, not the order it found them in.
std::vector<int> Sorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
}

class LightmapFaceGraph : public ::testing::Test {
protected:
    ZMMesh *Mesh(const MeshShape &iShape) { return MakeMesh(m_Kit, "Mesh", iShape); }
    ZMBlockTestContext m_Kit{{.modules = {BBAddonsModule()}}};
    // Group takes the cosine of the angle, about 0.985 here, so a larger value means a tighter
    // grouping.
    const float m_TenDegrees = std::cos(Radians(10));
};

TEST_F(LightmapFaceGraph, NeighboursWithinTheAngleJoinTheSeedsGroup) {
    ZMMesh *mesh = Mesh(Hinge(5));
    ZMLightmapFaceGraph graph(mesh);
    graph.Group(m_TenDegrees);
    ASSERT_EQ(graph.GetGroupCount(), 1);
    const ZMLightmapFaceGroup &group = graph.GetGroup(0);
    // Face 1 is the last face and so the seed; face 0 is then reached over the shared edge.
    EXPECT_EQ(group.faces, (std::vector<int>{1, 0}));
    EXPECT_EQ(Sorted(group.vertices), (std::vector<int>{0, 1, 2, 3}));
    // The group keeps the seed's normal, not an average: y is about 0.087, where the mean of the
    // two faces would give about 0.044.
    const YxVector &second = mesh->GetFaceNormal(1);
    EXPECT_FLOAT_EQ(group.normal.y, second.y);
    EXPECT_FLOAT_EQ(group.normal.z, second.z);
    EXPECT_EQ(group.smooth, 0);
    // The lowest y comes from vertex 3, which only the turned face uses, so the box must have
    // grown with both faces.
    EXPECT_FLOAT_EQ(group.box.Min.y, -std::cos(Radians(5)));
    EXPECT_FLOAT_EQ(group.box.Max.y, 1.0f);
}

TEST_F(LightmapFaceGraph, BeyondTheAngleEachFaceKeepsItsGroupTheLastFirst) {
    // The cosine of 20 degrees is about 0.940, below the 0.985 threshold, so the shared edge does
    // not join the faces.
    ZMLightmapFaceGraph graph(Mesh(Hinge(20)));
    graph.Group(m_TenDegrees);
    ASSERT_EQ(graph.GetGroupCount(), 2);
    EXPECT_EQ(graph.GetGroup(0).faces, std::vector<int>{1});
    EXPECT_EQ(graph.GetGroup(1).faces, std::vector<int>{0});
    // Vertices 0 and 1 are listed here although face 1, grouped earlier, uses them too: a vertex
    // may belong to several groups, a face to one.
    EXPECT_EQ(Sorted(graph.GetGroup(1).vertices), (std::vector<int>{0, 1, 2}));
}

TEST_F(LightmapFaceGraph, FacesAreComparedWithTheSeedNotWithTheirNeighbour) {
    // f1 lies 6 degrees from f0 and from f2, which lie about 12 degrees apart.
    const MeshShape strip = {{{0, 0, 0},
                              {2, 0, 0},
                              {1.8793852f, 0.6840403f, 0},
                              {1, -0.9945219f, -0.1045285f},
                              {0.5995461f, 1.2765650f, -0.1045285f}},
                             {{{1, 0, 3}}, {{0, 1, 2}}, {{0, 2, 4}}}};
    ZMMesh *mesh = Mesh(strip);
    auto degrees = [&](int a, int b) {
        // The absolute value mirrors the grouping, which ignores which way a face looks. Rounding
        // can push the dot product just over 1, where acos would return NaN, hence the min.
        const float dot = std::fabs(DotProduct(mesh->GetFaceNormal(a), mesh->GetFaceNormal(b)));
        return std::acos(std::min(dot, 1.0f)) * 180.0f / std::numbers::pi_v<float>;
    };
    ASSERT_NEAR(degrees(0, 1), 6.0f, 0.01f);
    ASSERT_NEAR(degrees(1, 2), 6.0f, 0.01f);
    ASSERT_GT(degrees(0, 2), 10.0f);
    ZMLightmapFaceGraph graph(mesh);
    graph.Group(m_TenDegrees);
    ASSERT_EQ(graph.GetGroupCount(), 2);
    // Seed 2 takes face 1 at 6 degrees. Face 0 is also 6 degrees from face 1 but about 12 from the
    // seed, so it starts its own group; comparing neighbours would have given a single group.
    EXPECT_EQ(graph.GetGroup(0).faces, (std::vector<int>{2, 1}));
    EXPECT_EQ(graph.GetGroup(1).faces, std::vector<int>{0});
}

TEST_F(LightmapFaceGraph, CoplanarFacesFacingOppositeWaysJoin) {
    // Both faces run along the shared edge from 1 to 2, so their normals come out opposite, +z and
    // -z.
    const MeshShape sheet = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{{0, 1, 2}}, {{1, 2, 3}}}};
    ZMMesh *mesh = Mesh(sheet);
    ASSERT_LT(DotProduct(mesh->GetFaceNormal(0), mesh->GetFaceNormal(1)), -0.99f);
    ZMLightmapFaceGraph graph(mesh);
    graph.Group(m_TenDegrees);
    ASSERT_EQ(graph.GetGroupCount(), 1);
    EXPECT_EQ(graph.GetGroup(0).faces.size(), 2u);
}

TEST_F(LightmapFaceGraph, AVertexNormalOffTheFaceNormalMakesTheGroupSmooth) {
    struct Case {
        float degrees;
        int smooth;
    };
    for (const Case &c : {Case{0, 0}, Case{10, 1}}) {
        SCOPED_TRACE(c.degrees);
        MeshShape shape = Square(1);
        const float a = Radians(c.degrees);
        // One tilted vertex normal out of four is enough to set the flag. MakeMesh writes these
        // normals after the face normals are built, so the faces themselves stay flat.
        shape.normals = {{0, 0, 1}, {0, std::sin(a), std::cos(a)}, {0, 0, 1}, {0, 0, 1}};
        ZMLightmapFaceGraph graph(Mesh(shape));
        graph.Group(m_TenDegrees);
        ASSERT_EQ(graph.GetGroupCount(), 1);
        EXPECT_EQ(graph.GetGroup(0).smooth, c.smooth);
    }
}

TEST_F(LightmapFaceGraph, FacesNamingAVertexBeyondTheMeshGetNoGroup) {
    ZMMesh *mesh = Mesh(Hinge(0));
    // The mesh refuses such an index; a damaged file could still leave one.
    mesh->GetFacesIndices()[2] = 9;
    ZMLightmapFaceGraph graph(mesh);
    graph.Group(m_TenDegrees);
    // Entry 2 of the index array is the last corner of face 0, and 9 lies past the four vertices.
    // The faces are coplanar and would otherwise join, so the lone face 1 shows that face 0 was
    // left out.
    ASSERT_EQ(graph.GetGroupCount(), 1);
    EXPECT_EQ(graph.GetGroup(0).faces, std::vector<int>{1});
}

TEST_F(LightmapFaceGraph, ALargeFlatGridFloodsIntoOneGroupOnTheHeap) {
    // This gives 45000 faces and 151 x 151 = 22801 vertices, enough that a flood recursing once
    // per face could run very deep on the stack.
    constexpr int kQuads = 150;
    MeshShape grid;
    for (int y = 0; y <= kQuads; ++y)
        for (int x = 0; x <= kQuads; ++x)
            grid.positions.push_back(YxVector(float(x), float(y), 0));
    // Must match the order in which the positions were pushed, row by row: at(1, 1) is 152.
    auto at = [](int x, int y) { return y * (kQuads + 1) + x; };
    for (int y = 0; y < kQuads; ++y)
        for (int x = 0; x < kQuads; ++x) {
            // The two triangles of a quad share its diagonal and both turn counterclockwise, so
            // the flood can cross from one to the other.
            grid.faces.push_back({at(x, y), at(x + 1, y), at(x + 1, y + 1)});
            grid.faces.push_back({at(x, y), at(x + 1, y + 1), at(x, y + 1)});
        }
    grid.normals.assign(grid.positions.size(), YxVector(0, 0, 1));
    ZMLightmapFaceGraph graph(Mesh(grid));
    graph.Group(m_TenDegrees);
    ASSERT_EQ(graph.GetGroupCount(), 1);
    EXPECT_EQ(graph.GetGroup(0).faces.size(), size_t(2 * kQuads * kQuads));
    // Inner vertices are shared by six faces, yet each may appear once in the group.
    EXPECT_EQ(graph.GetGroup(0).vertices.size(), grid.positions.size());
}

} // namespace
