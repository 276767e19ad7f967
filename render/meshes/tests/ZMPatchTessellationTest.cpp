/*
 * Checks what BuildRenderMesh makes of patches: vertex counts and numbering, faces, strips,
 * normals, texture coordinates and positions. The iteration count sets the grid, with n =
 * iterations + 1 segments along each patch edge; corners are numbered first, duplicated corners
 * after them, then edge points. Faces and strips are both reduced to sorted cyclic triples, so
 * they can be compared whatever order they were written in. Positions are checked against
 * Bernstein sums, worked out in place or by a Python script, and some tests build one mesh
 * repeatedly to see what a rebuild keeps.
 */
#include "platform/testing/PythonOracle.h"
#include "render/meshes/tests/ZMPatchTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <sstream>

namespace {

using Face = std::array<int, 3>;

// A face as the cyclic order of its vertices, starting at the smallest.
Face Cyclic(Face f) {
    // Rotation keeps the winding, where sorting would lose it: (3, 1, 0) becomes (0, 3, 1), while
    // the same triangle turned over, (0, 1, 3), stays different.
    std::rotate(f.begin(), std::min_element(f.begin(), f.end()), f.end());
    return f;
}

std::vector<Face> FacesOf(ZMPatchMesh &mesh) {
    std::vector<Face> faces;
    for (int f = 0; f < mesh.GetFaceCount(); ++f) {
        Face face;
        mesh.GetFaceVertexIndex(f, face[0], face[1], face[2]);
        faces.push_back(Cyclic(face));
    }
    // Sorting the list makes the comparison independent of the order in which faces were built;
    // repeated faces stay, so a face drawn twice is noticed.
    std::sort(faces.begin(), faces.end());
    return faces;
}

// Returns a copy, so indices taken before a rebuild can be compared with those after it.
std::vector<int> IndicesOf(const ZMMaterialGroup &group) {
    return std::vector<int>(group.m_Indices.Begin(), group.m_Indices.End());
}

// The faces a strip draws, degenerate ones left out, odd ones turned back.
std::vector<Face> StripFaces(const std::vector<int> &strip) {
    // A strip of k indices holds k - 2 triples, each sharing two indices with the one before. The
    // indices 0, 7, 4, 8 give (0, 7, 4) and then (7, 4, 8), which is turned back to (4, 7, 8).
    std::vector<Face> faces;
    for (size_t i = 2; i < strip.size(); ++i) {
        Face f = {strip[i - 2], strip[i - 1], strip[i]};
        if (f[0] == f[1] || f[1] == f[2] || f[0] == f[2])
            continue;
        // The winding depends on the position in the strip, not on the number of faces kept, so
        // the degenerate triples skipped above still count here.
        if (i % 2 == 1)
            std::swap(f[0], f[1]);
        faces.push_back(Cyclic(f));
    }
    std::sort(faces.begin(), faces.end());
    return faces;
}

const std::vector<YxVector> kSquare = {YxVector(0, 0, 0), YxVector(1, 0, 0), YxVector(1, 1, 0),
                                       YxVector(0, 1, 0)};
const std::vector<YxVector> kTriangle = {YxVector(0, 0, 0), YxVector(1, 0, 0), YxVector(0, 1, 0)};

} // namespace

class PatchTessellation : public PatchMeshTest {};

// The quad is split along the diagonal from corner 1 to corner 3. Without subdivision the group is
// a plain triangle list, primitive type 4, with 2 x 3 = 6 indices; the subdivided patch in the
// next test gives a strip, type 5.
TEST_F(PatchTessellation, OneQuadAtIterationZeroIsTwoFacesInATriangleList) {
    ZMPatchMesh &mesh = *NewPatchMesh();
    BuildPatches(mesh, kSquare, {{{0, 1, 2, 3}}});
    mesh.BuildRenderMesh();
    ASSERT_EQ(mesh.GetVertexCount(), 4);
    EXPECT_EQ(FacesOf(mesh), (std::vector<Face>{Cyclic({0, 3, 1}), Cyclic({1, 3, 2})}));
    ASSERT_EQ(mesh.GetGroupCount(), 1);
    EXPECT_EQ(mesh.GetGroup(0)->m_PrimitiveType, 4);
    EXPECT_EQ(IndicesOf(*mesh.GetGroup(0)), (std::vector<int>{0, 3, 1, 1, 3, 2}));
    EXPECT_EQ(mesh.GetGroup(0)->m_IndexCount, 6);
    EXPECT_EQ(mesh.GetPatchFlags() & 5u, 5u) << "up to date, faces too";
}

// Render vertices of one patch: corners, then each edge's points from its
// first corner, then the interior points.
TEST_F(PatchTessellation, OneQuadAtIterationOneIsTheExactStrip) {
    // One iteration means n = 2, so the grid has 3 x 3 = 9 vertices and 2 x 2 cells of two faces
    // each, 8 in all. Points 4 to 7 are the middles of edges 0 to 3, and 8 is the centre.
    ZMPatchMesh &mesh = *NewPatchMesh();
    BuildPatches(mesh, kSquare, {{{0, 1, 2, 3}}});
    mesh.SetIterationCount(1);
    mesh.BuildRenderMesh();
    ASSERT_EQ(mesh.GetVertexCount(), 9);
    EXPECT_EQ(mesh.GetFaceCount(), 8);
    // G(i, j) with i towards corner 3, j towards corner 1.
    const int G[3][3] = {{0, 4, 1}, {7, 8, 5}, {3, 6, 2}};
    // Each row of cells takes 6 indices. The rows are joined by repeating the last index of the
    // first and the first index of the second, 6 + 2 + 6 = 14. That leaves 12 triples, 4 of them
    // degenerate. Adding two indices starts the second row at position 8, an even one, so its
    // winding is kept.
    const std::vector<int> expected = {G[0][0], G[1][0], G[0][1], G[1][1], G[0][2], G[1][2], G[1][2],
                                       G[1][0], G[1][0], G[2][0], G[1][1], G[2][1], G[1][2], G[2][2]};
    ASSERT_EQ(mesh.GetGroupCount(), 1);
    EXPECT_EQ(mesh.GetGroup(0)->m_PrimitiveType, 5);
    EXPECT_EQ(IndicesOf(*mesh.GetGroup(0)), expected);
    EXPECT_EQ(StripFaces(expected), FacesOf(mesh)) << "the strip draws the faces with their winding";
}

TEST_F(PatchTessellation, OneTriangleAtIterationOneHasTheFacesAndStripOfItsGrid) {
    ZMPatchMesh &mesh = *NewPatchMesh();
    BuildPatches(mesh, kTriangle, {{{0, 1, 2}}});
    mesh.SetIterationCount(1);
    mesh.BuildRenderMesh();
    ASSERT_EQ(mesh.GetVertexCount(), 6);
    // T(i, j): i towards corner 1, j towards corner 2.
    const int T00 = 0, T20 = 1, T02 = 2, T10 = 3, T11 = 4, T01 = 5;
    // The list is sorted by hand because both FacesOf and StripFaces return sorted faces.
    std::vector<Face> faces = {Cyclic({T01, T10, T00}), Cyclic({T01, T11, T10}), Cyclic({T11, T20, T10}),
                               Cyclic({T01, T02, T11})};
    std::sort(faces.begin(), faces.end());
    EXPECT_EQ(FacesOf(mesh), faces);
    // The first row has 5 indices, an odd number. T11 is therefore written twice after T20: the
    // second copy stands at position 6, an even one, and starts the next row with the right
    // winding. The last T02 is repeated to bring the strip to 10 indices, an even length.
    const std::vector<int> strip = {T00, T01, T10, T11, T20, T11, T11, T01, T02, T02};
    EXPECT_EQ(IndicesOf(*mesh.GetGroup(0)), strip);
    EXPECT_EQ(StripFaces(strip), faces);
}

// With n = iterations + 1 a triangle has (n + 1)(n + 2) / 2 vertices and n * n faces, a quad (n +
// 1)(n + 1) vertices and 2 * n * n faces. A triangle at 4 iterations has n = 5, which gives 21 and
// 25; a quad at 3 has n = 4, which gives 25 and 32.
TEST_F(PatchTessellation, CountsAndStripsOfSinglePatches) {
    struct Case {
        bool quad;
        int iterations, vertices, faces;
    };
    for (const Case &c :
         {Case{false, 2, 10, 9}, Case{false, 4, 21, 25}, Case{true, 3, 25, 32}, Case{true, 0, 4, 2}}) {
        SCOPED_TRACE(testing::Message() << (c.quad ? "quad " : "triangle ") << c.iterations);
        ZMPatchMesh &mesh = *NewPatchMesh();
        if (c.quad)
            BuildPatches(mesh, kSquare, {{{0, 1, 2, 3}}});
        else
            BuildPatches(mesh, kTriangle, {{{0, 1, 2}}});
        mesh.SetIterationCount(c.iterations);
        mesh.BuildRenderMesh();
        EXPECT_EQ(mesh.GetVertexCount(), c.vertices);
        EXPECT_EQ(mesh.GetFaceCount(), c.faces);
        const std::vector<int> strip = IndicesOf(*mesh.GetGroup(0));
        // At iteration 0 the indices are a triangle list, which StripFaces would misread. An even
        // strip length matters because two strips are joined by two indices, and the second must
        // begin at an even position to keep its winding.
        if (c.iterations > 0) {
            EXPECT_EQ(strip.size() % 2, 0u);
            EXPECT_EQ(StripFaces(strip), FacesOf(mesh));
        }
    }
}

TEST_F(PatchTessellation, SharedEdgesArePointsOfBothPatchesOnlyWhereSmoothingAndTextureAgree) {
    // Two unit squares side by side sharing the edge 1-4, at iteration 2 (n = 3).
    const std::vector<YxVector> vertices = {YxVector(0, 0, 0), YxVector(1, 0, 0), YxVector(2, 0, 0),
                                            YxVector(0, 1, 0), YxVector(1, 1, 0), YxVector(2, 1, 0)};
    struct Case {
        const char *name;
        ZMDWORD second;
        bool seam;
        int vertices;
        std::vector<int> duplicates;
    };
    // At n = 3 an edge has 2 inner points and a patch 4. Smooth patches share 6 corners and 7
    // edges: 6 + 14 + 8 = 28 vertices. When the shared edge is split, its 2 corners are duplicated
    // and it has two sides of 2 points: 8 + 12 + 4 + 8 = 32. The duplicates list holds the control
    // vertices that were copied, here 1 and 4.
    const Case cases[] = {
        {"smooth", 1, false, 6 + 7 * 2 + 2 * 4, {}},
        {"disjoint smoothing", 2, false, 8 + 6 * 2 + 2 * 2 + 2 * 4, {1, 4}},
        {"texture seam", 1, true, 8 + 6 * 2 + 2 * 2 + 2 * 4, {1, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZMPatchMesh &mesh = *NewPatchMesh();
        BuildPatches(mesh, vertices, {{{0, 1, 4, 3}, 1}, {{1, 2, 5, 4}, c.second}});
        TextureByVertex(mesh);
        if (c.seam) {
            // The second patch's corners on the shared edge name texture vertices of their own.
            mesh.SetTVCount(8);
            // Texture vertices 6 and 7 stand at the x and y of corners 1 and 4. The second patch
            // names them where the first names others, and this difference in index is what the
            // build takes as a seam.
            mesh.SetTV(6, 1.0f, 0.0f);
            mesh.SetTV(7, 1.0f, 1.0f);
            const ZMTVPatch tv = {{6, 2, 5, 7}};
            mesh.SetTVPatch(1, &tv);
        }
        // A bent surface: normals differ across the shared edge unless summed.
        for (int i = 0; i < mesh.GetVecCount(); ++i) {
            YxVector v;
            mesh.GetVec(i, &v);
            v.z = 0.3f * std::sin(3.0f * v.x + float(i));
            mesh.SetVec(i, &v);
        }
        mesh.SetIterationCount(2);
        mesh.BuildRenderMesh();
        EXPECT_EQ(mesh.GetVertexCount(), c.vertices);
        const XArrayInt &duplicates = mesh.GetDuplicatedCorners();
        EXPECT_EQ(std::vector<int>(duplicates.Begin(), duplicates.End()), c.duplicates);
        // The comparison of normals below is for the seam case, where the smoothing groups agree
        // and the normals are still summed across the split. The smooth case has no duplicates,
        // and disjoint groups are not expected to give equal normals.
        if (!c.seam)
            continue;
        // Seam duplicates share their control vertex's normal, and so do both sides of the seam edge.
        for (int j = 0; j < duplicates.Size(); ++j) {
            // The 6 control vertices come first among the render vertices, so duplicate j is
            // render vertex 6 + j and its source is duplicates[j].
            const YxVector a = RenderNormal(mesh, duplicates[j]), b = RenderNormal(mesh, 6 + j);
            EXPECT_EQ(a, b) << "duplicate " << j;
            // Unit within the kernel table's precision (its SSE form normalizes by estimate).
            EXPECT_NEAR(a.Magnitude(), 1.0f, 1.0f / 2048.0f);
        }
        // The shared edge is the second edge of the first patch: its sides follow the first edge.
        const int side1 = 8 + 2, side2 = side1 + 2;
        for (int i = 0; i < 2; ++i) {
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(RenderPosition(mesh, side1 + i)[k], RenderPosition(mesh, side2 + i)[k], 1e-6f);
            EXPECT_EQ(RenderNormal(mesh, side1 + i), RenderNormal(mesh, side2 + i));
        }
    }
}

// The grid has 11 x 21 = 231 corners and 430 edges. The requested 20 iterations are lowered to 7,
// so n = 8, and the mesh reports the count it really used. Vertices: 231 + 430 * 7 + 200 * 49 =
// 13041. Faces: 200 * 2 * 64 = 25600. One step more would give 16471 vertices and 32400 faces.
TEST_F(PatchTessellation, ALargeGridIsBuiltAtTheLargestIterationCountWithinTheLimits) {
    ZMPatchMesh &mesh = *NewPatchMesh();
    BuildQuadGrid(mesh, 10, 20);
    ASSERT_EQ(mesh.GetVertCount(), 231);
    mesh.SetIterationCount(20);
    mesh.BuildRenderMesh();
    EXPECT_EQ(mesh.GetIterationCount(), 7);
    EXPECT_EQ(mesh.GetVertexCount(), 13041);
    EXPECT_EQ(mesh.GetFaceCount(), 25600);
    EXPECT_TRUE(mesh.GetDuplicatedCorners().Size() == 0) << "all edges are smooth";
}

// At iteration 0 there is no lower count to fall back on, so the build is refused instead of being
// made coarser. 70,000 vertices are more than the 65,536 that a 16-bit index can tell apart.
TEST_F(PatchTessellation, AtIterationZeroMoreVerticesThanIndicesReachAreRefused) {
    ZMPatchMesh &mesh = *NewPatchMesh();
    BuildPatches(mesh, kSquare, {{{0, 1, 2, 3}}});
    mesh.BuildRenderMesh();
    ASSERT_EQ(mesh.GetVertexCount(), 4);
    // The same patch among 70,000 control vertices: every one is a render vertex.
    std::vector<YxVector> vertices(70000, YxVector(5, 5, 5));
    std::copy(kSquare.begin(), kSquare.end(), vertices.begin());
    BuildPatches(mesh, vertices, {{{0, 1, 2, 3}}});
    mesh.BuildRenderMesh();
    EXPECT_EQ(mesh.GetVertexCount(), 4) << "the old render mesh stays";
    EXPECT_EQ(mesh.GetFaceCount(), 2);
    // With this bit clear the old render mesh does not pass for a build of the new patches, even
    // though it is still there to be drawn.
    EXPECT_EQ(mesh.GetPatchFlags() & ZM_PATCHMESH_UPTODATE, 0u);
    EXPECT_TRUE(mesh.IsTopologyDirty()) << "the corners of the refused build are not the render mesh's";
}

TEST_F(PatchTessellation, AutoSmoothPutsTheEdgeVectorsOfAFlatSquareOnItAtAThirdOfTheirEdge) {
    ZMPatchMesh &mesh = *NewPatchMesh();
    BuildQuadGrid(mesh, 2, 2);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> offset(-1.0f, 1.0f);
    // The vectors start at random places, off the plane as well, so the positions checked below
    // can come from nothing but the smoothing. The fixed seed keeps a run repeatable.
    for (int i = 0; i < mesh.GetVecCount(); ++i) {
        const YxVector v(offset(random), offset(random), offset(random));
        mesh.SetVec(i, &v);
    }
    // The flag is added to those already set; writing it alone would drop the request for normals.
    mesh.SetPatchFlags(mesh.GetPatchFlags() | ZM_PATCHMESH_AUTOSMOOTH);
    mesh.BuildRenderMesh();
    for (int e = 0; e < mesh.GetEdgeCount(); ++e) {
        ZMPatchEdge edge;
        mesh.GetEdge(e, &edge);
        YxVector p0, p1, near1, near2;
        mesh.GetVert(edge.V1, &p0);
        mesh.GetVert(edge.V2, &p1);
        mesh.GetVec(edge.Vec12, &near1);
        mesh.GetVec(edge.Vec21, &near2);
        for (int k = 0; k < 3; ++k) {
            // The factor is 0.333 and not 1/3. On an edge of length 1 the two differ by about
            // 0.0003, far more than the tolerance, so changing the factor in the mesh fails here.
            EXPECT_NEAR(near1[k], p0[k] + 0.333f * (p1[k] - p0[k]), 1e-6f) << "edge " << e;
            EXPECT_NEAR(near2[k], p1[k] - 0.333f * (p1[k] - p0[k]), 1e-6f) << "edge " << e;
        }
    }
}

TEST_F(PatchTessellation, ABuildWithoutChangeReturnsAtOnceAndMovedPointsKeepTheFaces) {
    ZMPatchMesh &mesh = *NewPatchMesh();
    BuildQuadGrid(mesh, 2, 1);
    mesh.SetIterationCount(2);
    mesh.BuildRenderMesh();
    // The scribble goes straight into the render mesh and leaves the patch flags alone. It would
    // be overwritten by a build that ran, so its survival shows that the build returned early.
    const YxVector scribble(9, 9, 9);
    mesh.SetVertexPosition(0, &scribble);
    mesh.BuildRenderMesh();
    EXPECT_EQ(RenderPosition(mesh, 0), scribble) << "nothing rebuilt";

    // The same group address and the same indices after the next build show that moving a control
    // point recomputes positions and leaves the faces as they were.
    const ZMMaterialGroup *group = mesh.GetGroup(0);
    const std::vector<int> strip = IndicesOf(*group);
    const std::vector<Face> faces = FacesOf(mesh);
    const YxVector moved(0, 0, 2);
    mesh.SetVert(0, &moved);
    mesh.BuildRenderMesh();
    EXPECT_EQ(RenderPosition(mesh, 0), moved);
    EXPECT_EQ(mesh.GetGroup(0), group);
    EXPECT_EQ(IndicesOf(*group), strip);
    EXPECT_EQ(FacesOf(mesh), faces);
}

TEST_F(PatchTessellation, NewSmoothingGroupsTakeEffectAtTheNextBuildThatRuns) {
    ZMPatchMesh &mesh = *NewPatchMesh();
    BuildQuadGrid(mesh, 2, 1);
    mesh.SetIterationCount(1);
    mesh.BuildRenderMesh();
    const int smooth = mesh.GetVertexCount();
    // SetPatchSM stores the group without clearing the up to date bit, so the build right after it
    // does nothing. A caller who wants the change to show must also do something that marks the
    // mesh out of date.
    mesh.SetPatchSM(0, 1);
    mesh.SetPatchSM(1, 2);
    mesh.BuildRenderMesh();
    EXPECT_EQ(mesh.GetVertexCount(), smooth) << "still up to date";
    YxVector corner;
    mesh.GetVert(0, &corner);
    // Writing back the same position is enough: SetVert marks the mesh out of date without regard
    // to whether the value changed, unlike SetIterationCount.
    mesh.SetVert(0, &corner);
    mesh.BuildRenderMesh();
    // The smooth mesh has 5 x 3 = 15 vertices. Splitting the shared edge copies its 2 corners and
    // its single inner point at n = 2, which gives 18.
    EXPECT_EQ(mesh.GetVertexCount(), smooth + 2 + 1) << "two duplicated corners, one more edge side";
    // The faces follow the new numbering: as a mesh built afresh with these groups.
    ZMPatchMesh &fresh = *NewPatchMesh("Fresh");
    BuildQuadGrid(fresh, 2, 1);
    fresh.SetPatchSM(0, 1);
    fresh.SetPatchSM(1, 2);
    fresh.SetIterationCount(1);
    fresh.BuildRenderMesh();
    EXPECT_EQ(FacesOf(mesh), FacesOf(fresh));
    EXPECT_EQ(IndicesOf(*mesh.GetGroup(0)), IndicesOf(*fresh.GetGroup(0)));
}

// Each patch gives 8 faces and 14 strip indices at iteration 1. Patches 0 and 1 stay in the first
// group, so faces 0 to 15 have no material and faces 16 to 23 belong to the new group. Its vertex
// list holds all 9 points its patch uses, including those on the edge to patch 1.
TEST_F(PatchTessellation, PatchesOfAMaterialFormItsGroupWithItsOwnVertices) {
    ZMPatchMesh &mesh = *NewPatchMesh();
    BuildQuadGrid(mesh, 3, 1);
    ZMMaterial *material = NewMaterial();
    mesh.SetPatchMaterial(2, material);
    mesh.SetIterationCount(1);
    mesh.BuildRenderMesh();
    ASSERT_EQ(mesh.GetGroupCount(), 2);
    const ZMMaterialGroup &group = *mesh.GetGroup(1);
    EXPECT_EQ(group.m_Material, material);
    EXPECT_EQ(group.m_VertexCount, 9) << "the patch's own vertices";
    EXPECT_EQ(group.m_Vertices.Size(), 9);
    EXPECT_EQ(group.m_IndexCount, 14);
    EXPECT_EQ(mesh.GetGroup(0)->m_IndexCount, 2 * 14 + 2) << "two runs joined by two indices";
    for (int f = 0; f < mesh.GetFaceCount(); ++f)
        EXPECT_EQ(mesh.GetFaceMaterial(f), f >= 16 ? material : nullptr) << f;
    mesh.SetPatchMaterial(2, nullptr);
    mesh.BuildRenderMesh();
    EXPECT_EQ(mesh.GetGroupCount(), 1) << "an empty group goes";
}

TEST_F(PatchTessellation, TextureCoordinatesAreBilinearInTheTexturePatchCorners) {
    ZMPatchMesh &mesh = *NewPatchMesh();
    BuildPatches(mesh, kSquare, {{{0, 1, 2, 3}}});
    mesh.SetTVCount(4);
    // The four corners do not form a parallelogram, so the centre tells bilinear weights from a
    // split into triangles: the mean of all four u values is 0.475, while the middles of the two
    // diagonals are at 0.4 and 0.55.
    const float uv[4][2] = {{0.1f, 0.2f}, {0.9f, 0.1f}, {0.7f, 0.8f}, {0.2f, 0.6f}};
    for (int t = 0; t < 4; ++t)
        mesh.SetTV(t, uv[t][0], uv[t][1]);
    mesh.SetTVPatchCount(1);
    const ZMTVPatch tv = {{0, 1, 2, 3}};
    mesh.SetTVPatch(0, &tv);
    mesh.SetIterationCount(1);
    mesh.BuildRenderMesh();
    EXPECT_EQ(mesh.GetUsedTextureChannels(), 1);
    // The interior point G(1, 1) sits at a = b = 1/2, the point of edge 0
    // at a = 0, b = 1/2; the corners at their texture vertices.
    float u = 0, v = 0;
    mesh.GetVertexTextureCoordinates(4, &u, &v);
    EXPECT_NEAR(u, (0.1f + 0.9f) / 2, 1e-6f);
    EXPECT_NEAR(v, (0.2f + 0.1f) / 2, 1e-6f);
    mesh.GetVertexTextureCoordinates(8, &u, &v);
    EXPECT_NEAR(u, (0.1f + 0.9f + 0.7f + 0.2f) / 4, 1e-6f);
    EXPECT_NEAR(v, (0.2f + 0.1f + 0.8f + 0.6f) / 4, 1e-6f);
    for (int t = 0; t < 4; ++t) {
        mesh.GetVertexTextureCoordinates(t, &u, &v);
        EXPECT_EQ(u, uv[t][0]);
        EXPECT_EQ(v, uv[t][1]);
    }
}

// Positions of random patches against an evaluation of the Bernstein forms
// written independently in numpy: the net of a bicubic patch, and the
// quartic triangle whose edges are the cubic edges raised in degree, the
// interiors taken as the parallelogram points of their corners.
TEST_F(PatchTessellation, RenderVerticesOfRandomPatchesAreTheBernsteinSurfaceAtTheGridParameters) {
    // Each input record is Q or T, the corners, the edge vectors two per edge, a count and that
    // many parameter pairs; each pair prints one line of x, y and z. For a quad, a runs from
    // corner 0 towards corner 3 and b towards corner 1. For a triangle the pair holds the weights
    // of corners 1 and 2, the first weight being the rest. Interiors are not sent but derived in
    // the script, so the mesh's own interiors are tested too.
    const char *script = R"(
import sys
import numpy as np
from math import comb, factorial
data = sys.stdin.read().split()
pos = 0
def take(k):
    global pos
    values = np.array([float(x) for x in data[pos:pos + k]])
    pos += k
    return values
def B(t):
    return np.array([comb(3, k) * t**k * (1 - t)**(3 - k) for k in range(4)])
while pos < len(data):
    kind = data[pos]; pos += 1
    if kind == 'Q':
        c = take(12).reshape(4, 3); v = take(24).reshape(8, 3)
        I = [v[0] + v[7] - c[0], v[2] + v[1] - c[1], v[4] + v[3] - c[2], v[6] + v[5] - c[3]]
        N = np.array([[c[0], v[7], v[6], c[3]], [v[0], I[0], I[3], v[5]],
                      [v[1], I[1], I[2], v[4]], [c[1], v[2], v[3], c[2]]])
        m = int(take(1)[0])
        for a, b in take(2 * m).reshape(m, 2):
            print(*np.einsum('r,c,rcx->x', B(b), B(a), N))
    else:
        c = take(9).reshape(3, 3); v = take(18).reshape(6, 3)
        P = {(4, 0, 0): c[0], (0, 4, 0): c[1], (0, 0, 4): c[2]}
        for i in range(3):
            cubic = [c[i], v[2 * i], v[2 * i + 1], c[(i + 1) % 3]]
            quartic = [cubic[0]] + [k / 4 * cubic[k - 1] + (1 - k / 4) * cubic[k] for k in range(1, 4)] + [cubic[3]]
            for k in range(1, 4):
                e = [0, 0, 0]; e[i] = 4 - k; e[(i + 1) % 3] = k
                P[tuple(e)] = quartic[k]
        P[(2, 1, 1)] = v[0] + v[5] - c[0]
        P[(1, 2, 1)] = v[2] + v[1] - c[1]
        P[(1, 1, 2)] = v[4] + v[3] - c[2]
        m = int(take(1)[0])
        for w1, w2 in take(2 * m).reshape(m, 2):
            w = [1 - w1 - w2, w1, w2]
            p = sum(factorial(4) / (factorial(e[0]) * factorial(e[1]) * factorial(e[2]))
                    * w[0]**e[0] * w[1]**e[1] * w[2]**e[2] * P[e] for e in P)
            print(*p)
)";
    std::mt19937 random(52);
    std::uniform_real_distribution<float> coordinate(-2.0f, 2.0f);
    std::ostringstream input;
    // Nine significant digits are enough to read a float back exactly, so the script works on the
    // same control points as the mesh.
    input.precision(9);
    // The script runs once for the whole input, so the rendered positions wait here in the order
    // in which the records are written.
    std::vector<std::vector<YxVector>> rendered;
    const int iterations[] = {3, 4, 5, 6};
    for (int iteration : iterations) {
        for (bool quad : {true, false}) {
            ZMPatchMesh &mesh = *NewPatchMesh();
            const int corners = quad ? 4 : 3;
            std::vector<YxVector> vertices;
            for (int k = 0; k < corners; ++k)
                vertices.push_back(YxVector(coordinate(random), coordinate(random), coordinate(random)));
            std::vector<int> order;
            for (int k = 0; k < corners; ++k)
                order.push_back(k);
            BuildPatches(mesh, vertices, {{order}});
            for (int i = 0; i < 2 * corners; ++i) {
                const YxVector v(coordinate(random), coordinate(random), coordinate(random));
                mesh.SetVec(i, &v);
            }
            mesh.SetIterationCount(iteration);
            mesh.BuildRenderMesh();
            ZMPatch patch;
            mesh.GetPatch(0, &patch);
            input << (quad ? "Q" : "T");
            for (const YxVector &c : vertices)
                input << ' ' << c.x << ' ' << c.y << ' ' << c.z;
            for (int k = 0; k < 2 * corners; ++k) {
                YxVector v;
                // Vectors are read back after the build and through the patch record, so the
                // script receives them in the patch's own order and with the values the build
                // left.
                mesh.GetVec(patch.Vectors[k], &v);
                input << ' ' << v.x << ' ' << v.y << ' ' << v.z;
            }
            // Grid parameters of the render vertices in their order.
            const int n = iteration + 1;
            std::vector<std::pair<double, double>> parameters;
            if (quad) {
                // The pairs must follow the render vertex order exactly, as results are matched by
                // position. Corners 0 to 3 come first, then each edge from its first corner: edge
                // 2 goes from corner 2 to corner 3, so a stays 1 and b falls from 1 to 0. In the
                // interior a is the outer loop.
                parameters = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
                for (int i = 1; i < n; ++i)
                    parameters.push_back({0, double(i) / n});
                for (int i = 1; i < n; ++i)
                    parameters.push_back({double(i) / n, 1});
                for (int i = 1; i < n; ++i)
                    parameters.push_back({1, 1 - double(i) / n});
                for (int i = 1; i < n; ++i)
                    parameters.push_back({1 - double(i) / n, 0});
                for (int i = 1; i < n; ++i)
                    for (int j = 1; j < n; ++j)
                        parameters.push_back({double(i) / n, double(j) / n});
            } else {
                parameters = {{0, 0}, {1, 0}, {0, 1}};
                for (int i = 1; i < n; ++i)
                    parameters.push_back({double(i) / n, 0});
                for (int i = 1; i < n; ++i)
                    parameters.push_back({1 - double(i) / n, double(i) / n});
                for (int i = 1; i < n; ++i)
                    parameters.push_back({0, 1 - double(i) / n});
                // Here the weight of corner 2 is the outer loop, the reverse of the quad. The
                // bounds leave out the points on the edges: n = 4 gives (1, 1), (2, 1) and (1, 2)
                // over 4, which makes 3 + 9 + 3 = 15 vertices.
                for (int j = 1; j <= n - 2; ++j)
                    for (int i = 1; i <= n - 1 - j; ++i)
                        parameters.push_back({double(i) / n, double(j) / n});
            }
            ASSERT_EQ(mesh.GetVertexCount(), int(parameters.size()));
            input << ' ' << parameters.size();
            for (const auto &p : parameters)
                input << ' ' << p.first << ' ' << p.second;
            input << '\n';
            std::vector<YxVector> positions;
            for (int i = 0; i < mesh.GetVertexCount(); ++i)
                positions.push_back(RenderPosition(mesh, i));
            rendered.push_back(positions);
        }
    }
    const PythonOracleResult oracle = RunPythonOracle(script, input.str());
    ASSERT_TRUE(oracle.ok) << oracle.output;
    const std::vector<double> expected = ParseOracleNumbers(oracle.output);
    size_t at = 0;
    for (size_t m = 0; m < rendered.size(); ++m)
        for (size_t i = 0; i < rendered[m].size(); ++i, at += 3) {
            // Stops before reading past the end if the script printed too little; the check after
            // the loops catches output that is too long.
            ASSERT_LT(at + 2, expected.size());
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(rendered[m][i][k], expected[at + k], 1e-5) << "mesh " << m << " vertex " << i;
        }
    EXPECT_EQ(at, expected.size());
}

// The build draws a triangle patch as a quartic surface, but raising the degree leaves an edge's
// curve unchanged, so edge 0 must still be the cubic through its own four control points.
TEST_F(PatchTessellation, ATrianglePatchEdgeIsItsCubicEdgeCurve) {
    ZMPatchMesh &mesh = *NewPatchMesh();
    BuildPatches(mesh, {YxVector(0, 0, 0), YxVector(3, 0, 1), YxVector(0, 2, -1)}, {{{0, 1, 2}}});
    const YxVector u(1, 1, 2), w(2, -1, 0);
    ZMPatch patch;
    mesh.GetPatch(0, &patch);
    mesh.SetVec(patch.Vectors[0], &u);
    mesh.SetVec(patch.Vectors[1], &w);
    mesh.SetIterationCount(4);
    mesh.BuildRenderMesh();
    const int n = 5;
    for (int i = 1; i < n; ++i) {
        // At i = 1, t is 0.2 and the weights are 0.512, 0.384, 0.096 and 0.008, which puts the
        // point at (0.6, 0.288, 0.776). It is render vertex 3, the first after the three corners.
        const double t = double(i) / n, s = 1 - t;
        const double b[4] = {s * s * s, 3 * t * s * s, 3 * t * t * s, t * t * t};
        const YxVector points[4] = {YxVector(0, 0, 0), u, w, YxVector(3, 0, 1)};
        const YxVector rendered = RenderPosition(mesh, 3 + i - 1);
        for (int k = 0; k < 3; ++k) {
            double expected = 0;
            for (int c = 0; c < 4; ++c)
                expected += b[c] * points[c][k];
            EXPECT_NEAR(rendered[k], expected, 1e-5) << "point " << i;
        }
    }
}
