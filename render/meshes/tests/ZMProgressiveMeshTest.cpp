// The progressive mesh: its settings, the collapse map and face order that
// CreatePM leaves, levels going down and back up, geomorph levels, the edge
// cost and its chunk.
#include "render/meshes/ZMProgressiveMesh.h"
#include "engine/persistence/ZMStateChunk.h"
#include "render/meshes/ZMPatchMesh.h"
#include "render/meshes/tests/ZMMeshTestSupport.h"

#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace {

using Triangle = std::array<std::array<float, 3>, 3>;

// A w x h grid of vertices on a gentle bump, so that collapses cost differently.
void MakeBumpGrid(ZMMesh &ioMesh, int iWidth, int iHeight) {
    ioMesh.SetVertexCount(iWidth * iHeight);
    for (int y = 0; y < iHeight; ++y)
        for (int x = 0; x < iWidth; ++x) {
            YxVector p(float(x), float(y), 0.3f * std::sin(0.7f * x) * std::cos(0.5f * y));
            ioMesh.SetVertexPosition(y * iWidth + x, &p);
            ioMesh.SetVertexTextureCoordinates(y * iWidth + x, float(x), float(y));
        }
    ioMesh.SetFaceCount(2 * (iWidth - 1) * (iHeight - 1));
    // Each cell is split along the diagonal from v + 1 to v + iWidth, and f ends at the face count
    // set above: 4 x 4 vertices give 9 cells and 18 faces.
    for (int y = 0, f = 0; y + 1 < iHeight; ++y)
        for (int x = 0; x + 1 < iWidth; ++x) {
            const int v = y * iWidth + x;
            ioMesh.SetFaceVertexIndex(f++, v, v + 1, v + iWidth);
            ioMesh.SetFaceVertexIndex(f++, v + 1, v + iWidth + 1, v + iWidth);
        }
}

// Identifies a face by its corner positions, because CreatePM renumbers the vertices and indices
// from before and after cannot be compared. Corner order counts: the same face started at another
// corner is a different Triangle.
Triangle TriangleOf(ZMMesh &iMesh, int iA, int iB, int iC) {
    Triangle t;
    const int corners[3] = {iA, iB, iC};
    for (int c = 0; c < 3; ++c) {
        YxVector p;
        iMesh.GetVertexPosition(corners[c], &p);
        t[c] = {p.x, p.y, p.z};
    }
    return t;
}

// The multiset ignores the order of the faces but counts repeats, so sorting the faces leaves it
// equal while a lost or doubled face does not.
std::multiset<Triangle> FaceTriangles(ZMMesh &iMesh) {
    std::multiset<Triangle> all;
    for (int f = 0; f < iMesh.GetFaceCount(); ++f) {
        int a, b, c;
        iMesh.GetFaceVertexIndex(f, a, b, c);
        all.insert(TriangleOf(iMesh, a, b, c));
    }
    return all;
}

// The mesh vertex behind entry k of a group's index list.
int MeshVertexOf(const ZMMaterialGroup &iGroup, int k) {
    const WORD index = iGroup.m_Indices[k];
    // A group with its own vertex list holds indices into that list; if the list is empty, the
    // index already is the mesh vertex.
    return iGroup.m_Vertices.Size() > 0 ? iGroup.m_Vertices[index] : index;
}

// Reads the index lists as they stand, so UpdatePM must have run for the level under test.
std::multiset<Triangle> DrawnTriangles(ZMMesh &iMesh) {
    std::multiset<Triangle> drawn;
    for (int g = 0; g < iMesh.GetGroupCount(); ++g) {
        const ZMMaterialGroup &group = *iMesh.GetGroup(g);
        for (int k = 0; k + 2 < group.m_Indices.Size(); k += 3)
            drawn.insert(TriangleOf(iMesh, MeshVertexOf(group, k), MeshVertexOf(group, k + 1),
                                    MeshVertexOf(group, k + 2)));
    }
    return drawn;
}

int DrawnIndices(ZMMesh &iMesh) {
    int count = 0;
    for (int g = 0; g < iMesh.GetGroupCount(); ++g)
        count += iMesh.GetGroup(g)->m_Indices.Size();
    return count;
}

// Follows the collapse map until the index is below the level. The walk ends because each entry
// after 0 lies below its own index, which the collapse map test checks. At level 1 every vertex
// ends at 0; level 0 leaves no vertex, and 0 is returned without a walk.
int Reduce(int iIndex, int iLevel, const XArray<int> &iMap) {
    if (iLevel <= 0)
        return 0;
    while (iIndex >= iLevel && iIndex > 0)
        iIndex = iMap[iIndex];
    return iIndex;
}

class ProgressiveMesh : public MeshTest {};

TEST_F(ProgressiveMesh, SettingsAreClampedIgnoredWhenNotProgressiveAndClearTheUpToDateFlagOnChange) {
    ZMMesh plain(&m_Engine.Context());
    MakeBumpGrid(plain, 4, 4);
    // Until CreatePM has run, the setters change nothing and the getters give 0 or false.
    plain.SetVerticesRendered(5);
    plain.EnablePMGeoMorph(TRUE);
    plain.SetPMGeoMorphStep(3);
    EXPECT_EQ(plain.GetVerticesRendered(), 0);
    EXPECT_FALSE(plain.IsPMGeoMorphEnabled());
    EXPECT_EQ(plain.GetPMGeoMorphStep(), 0);

    ZMMesh mesh(&m_Engine.Context());
    MakeBumpGrid(mesh, 4, 4);
    ASSERT_EQ(mesh.CreatePM(), 0);
    EXPECT_EQ(mesh.GetVerticesRendered(), 16);
    struct Case {
        int given;
        int stored;
    };
    // Values are clamped to 0 through 16, the vertex count, and a repeat is judged by the clamped
    // value: 100 given twice is stored as 16 both times, so the second call leaves the flag set.
    for (const Case &c : std::vector<Case>{{-5, 0}, {7, 7}, {100, 16}, {16, 16}, {0, 0}}) {
        mesh.SetVerticesRendered(c.given);
        EXPECT_EQ(mesh.GetVerticesRendered(), c.stored) << c.given;
        mesh.UpdatePM();
        EXPECT_TRUE(mesh.IsUpToDate());
        mesh.SetVerticesRendered(c.given);
        EXPECT_TRUE(mesh.IsUpToDate()) << "the same value again changes nothing";
    }
    mesh.EnablePMGeoMorph(TRUE);
    EXPECT_FALSE(mesh.IsUpToDate());
    EXPECT_TRUE(mesh.IsPMGeoMorphEnabled());
    // Sets the flag again first; otherwise the check after SetPMGeoMorphStep would pass whatever
    // that call did.
    mesh.UpdatePM();
    mesh.SetPMGeoMorphStep(4);
    EXPECT_FALSE(mesh.IsUpToDate());
    EXPECT_EQ(mesh.GetPMGeoMorphStep(), 4);
    EXPECT_EQ(mesh.CreatePM(), -1) << "already progressive";
    ZMPatchMesh patches(&m_Engine.Context());
    EXPECT_EQ(patches.CreatePM(), -1);
    EXPECT_FALSE(patches.IsPM());
}

// Because no drawable face lies behind a dropped one, a level can be drawn from the front of the
// face list alone.
TEST_F(ProgressiveMesh, CollapseMapPointsDownAndEveryLevelDrawsAFacePrefix) {
    ZMMesh mesh(&m_Engine.Context());
    MakeBumpGrid(mesh, 9, 7);
    const std::multiset<Triangle> original = FaceTriangles(mesh);
    ASSERT_EQ(mesh.CreatePM(), 0);
    EXPECT_EQ(FaceTriangles(mesh), original) << "renumbering and sorting keep every face";
    const XArray<int> &map = mesh.GetProgressiveData()->CollapseMap;
    const int n = mesh.GetVertexCount();
    ASSERT_EQ(map.Size(), n);
    EXPECT_EQ(map[0], 0);
    // Entry 0 maps to itself and ends the chains, so the strict check starts at 1.
    for (int k = 1; k < n; ++k)
        EXPECT_LT(map[k], k) << k;
    // The mesh has 63 vertices: at level 63 no corner is mapped, while at level 1 all corners
    // become vertex 0 and every face is dropped.
    for (int level : {n, n - 1, n / 2, 10, 3, 1}) {
        bool ended = false;
        for (int f = 0; f < mesh.GetFaceCount(); ++f) {
            int corners[3];
            mesh.GetFaceVertexIndex(f, corners[0], corners[1], corners[2]);
            for (int &c : corners)
                c = Reduce(c, level, map);
            // Two merged corners are enough to leave a face without area, so it counts as dropped.
            const bool drawn =
                corners[0] != corners[1] && corners[1] != corners[2] && corners[0] != corners[2];
            EXPECT_FALSE(drawn && ended) << "face " << f << " after a dropped face at level " << level;
            ended = ended || !drawn;
        }
    }
}

TEST_F(ProgressiveMesh, GoingDownAndBackUpDrawsTheWholeMeshAgain) {
    ZMMesh mesh(&m_Engine.Context());
    MakeBumpGrid(mesh, 8, 8);
    const std::multiset<Triangle> original = FaceTriangles(mesh);
    ASSERT_EQ(mesh.CreatePM(), 0);
    mesh.UpdatePM();
    EXPECT_EQ(DrawnTriangles(mesh), original);
    std::vector<int> counts;
    // The levels must fall, since each count is later compared with the one before it.
    for (int level : {48, 20, 6, 3}) {
        mesh.SetVerticesRendered(level);
        mesh.UpdatePM();
        counts.push_back(DrawnIndices(mesh));
        for (int g = 0; g < mesh.GetGroupCount(); ++g)
            for (int k = 0; k < mesh.GetGroup(g)->m_Indices.Size(); ++k)
                EXPECT_LT(MeshVertexOf(*mesh.GetGroup(g), k), level);
    }
    for (size_t i = 1; i < counts.size(); ++i)
        EXPECT_LT(counts[i], counts[i - 1]) << "fewer vertices draw fewer faces";
    EXPECT_GT(counts.back(), 0);
    mesh.SetVerticesRendered(0);
    mesh.UpdatePM();
    EXPECT_EQ(DrawnIndices(mesh), 0) << "no vertex, no face";
    // 64 is the full vertex count of the 8 x 8 grid. Equal triangles here show that the lower
    // levels took nothing away from the mesh itself.
    mesh.SetVerticesRendered(64);
    mesh.UpdatePM();
    EXPECT_EQ(DrawnTriangles(mesh), original);
    EXPECT_EQ(mesh.GetModifierVertexCount(), 64);
}

TEST_F(ProgressiveMesh, GeomorphLevelsAndMorphVertices) {
    // coarse and fine enclose the rendered count, and lambda tells where it lies between them:
    // (300 - 250) / (500 - 250) = 0.2 and (350 - 300) / (400 - 300) = 0.5. At step 0 the two
    // levels are a quarter and half of the 1000 vertices; at step 100 they are the neighbouring
    // multiples of 100.
    struct Case {
        int step;
        int rendered;
        int coarse;
        int fine;
        float lambda;
    };
    ZMMesh mesh(&m_Engine.Context());
    MakeBumpGrid(mesh, 25, 40);
    ASSERT_EQ(mesh.CreatePM(), 0);
    ASSERT_EQ(mesh.GetVertexCount(), 1000);
    mesh.EnablePMGeoMorph(TRUE);
    const XArray<int> &map = mesh.GetProgressiveData()->CollapseMap;
    for (const Case &c : std::vector<Case>{{0, 300, 250, 500, 0.2f}, {100, 350, 300, 400, 0.5f}}) {
        mesh.SetPMGeoMorphStep(c.step);
        mesh.SetVerticesRendered(c.rendered);
        mesh.UpdatePM();
        const ZMProgressiveMeshData &pm = *mesh.GetProgressiveData();
        EXPECT_EQ(pm.VerticesUsed, c.fine) << "step " << c.step;
        ASSERT_EQ(pm.MorphVertices.Size(), 1000);
        int checked = 0;
        for (int g = 0; g < mesh.GetGroupCount(); ++g)
            for (int k = 0; k < mesh.GetGroup(g)->m_Indices.Size(); ++k) {
                const int fine = MeshVertexOf(*mesh.GetGroup(g), k);
                ASSERT_LT(fine, c.fine);
                // Finds the vertex that stands in for this one at the coarse level. A vertex
                // already below that level stands for itself, and the formula then gives its own
                // position for any lambda.
                const int coarse = Reduce(fine, c.coarse, map);
                YxVector a, b;
                mesh.GetVertexPosition(coarse, &a);
                mesh.GetVertexPosition(fine, &b);
                const ZMMeshVertex &morph = pm.MorphVertices[fine];
                EXPECT_NEAR(morph.Pos[0], a.x + c.lambda * (b.x - a.x), 1e-4) << fine;
                EXPECT_NEAR(morph.Pos[1], a.y + c.lambda * (b.y - a.y), 1e-4) << fine;
                // Counts the vertices with a different coarse partner, so that the position checks
                // cannot pass on unmoved vertices alone.
                checked += coarse != fine;
            }
        EXPECT_GT(checked, 0) << "some drawn vertices morph";
    }
}

TEST_F(ProgressiveMesh, EdgeCostIsLengthTimesCurvatureWithBordersAtOne) {
    // A flat 3 x 3 grid: the centre is inside, the others on the border.
    std::vector<YxVector> positions;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            positions.push_back(YxVector(2.0f * x, 2.0f * y, 0.0f));
    std::vector<WORD> faces;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            const WORD v = WORD(3 * y + x);
            // Cells are split from v + 1 to v + 3, so 2 and 4 share an edge while 0 and 4 do not.
            for (WORD i : {v, WORD(v + 1), WORD(v + 3), WORD(v + 1), WORD(v + 4), WORD(v + 3)})
                faces.push_back(i);
        }
    ZMPMBuilder builder(positions.data(), 9, faces.data(), 8);
    // The cost is distance times curvature. Vertices 2 and 0 are both sqrt(8) away from 4, but
    // only the pair with 2 is an edge, so the pair with 0 costs a thousand times more.
    EXPECT_NEAR(builder.EdgeCost(4, 1), 0.001f * 2.0f, 1e-6) << "coplanar inside: the curvature floor";
    EXPECT_NEAR(builder.EdgeCost(1, 0), 1.0f * 2.0f, 1e-6) << "on the border: curvature 1";
    EXPECT_NEAR(builder.EdgeCost(4, 2), 0.001f * std::sqrt(8.0f), 1e-6) << "a diagonal inside";
    EXPECT_NEAR(builder.EdgeCost(4, 0), std::sqrt(8.0f), 1e-5) << "no face along the pair: curvature 1";
    XArray<int> newIndex, map;
    builder.Simplify(newIndex, map);
    // New numbers are given from the top down: the first of 9 vertices to go becomes 8, so
    // lowering the level by one drops exactly that vertex.
    EXPECT_EQ(newIndex[4], 8) << "the inside vertex, cheapest, is removed first";
}

TEST_F(ProgressiveMesh, TheRecordRoundTripsThroughTheChunk) {
    ZMMesh mesh(&m_Engine.Context());
    MakeBumpGrid(mesh, 5, 5);
    ASSERT_EQ(mesh.CreatePM(), 0);
    // These calls must follow CreatePM, since a mesh that is not progressive ignores them.
    mesh.SetVerticesRendered(11);
    mesh.EnablePMGeoMorph(TRUE);
    mesh.SetPMGeoMorphStep(6);
    std::unique_ptr<ZMStateChunk> chunk(mesh.Save(nullptr, 0xFFFFFFFF));
    ZMMesh loaded(&m_Engine.Context());
    ASSERT_EQ(loaded.Load(chunk.get(), nullptr), ZMERR_OK);
    ASSERT_TRUE(loaded.IsPM());
    EXPECT_EQ(loaded.GetVerticesRendered(), 11);
    EXPECT_TRUE(loaded.IsPMGeoMorphEnabled());
    EXPECT_EQ(loaded.GetPMGeoMorphStep(), 6);
    const XArray<int> &a = mesh.GetProgressiveData()->CollapseMap,
                      &b = loaded.GetProgressiveData()->CollapseMap;
    ASSERT_EQ(a.Size(), b.Size());
    for (int k = 0; k < a.Size(); ++k)
        EXPECT_EQ(a[k], b[k]);
    EXPECT_FALSE(loaded.IsUpToDate()) << "the loaded level is applied at the next draw";
    // Both meshes have settings not yet applied, so both need an update before their index lists
    // are compared.
    loaded.UpdatePM();
    mesh.UpdatePM();
    EXPECT_EQ(DrawnTriangles(loaded), DrawnTriangles(mesh));
    mesh.DestroyPM();
    EXPECT_FALSE(mesh.IsPM());
    EXPECT_EQ(mesh.GetModifierVertexCount(), 25);
}

TEST_F(ProgressiveMesh, WithoutAUsableCollapseMapNoCornerIsDrawnAboveTheLevel) {
    ZMMesh mesh(&m_Engine.Context());
    MakeBumpGrid(mesh, 6, 6);
    ASSERT_EQ(mesh.CreatePM(), 0);
    // What a load leaves of a record whose map was refused.
    mesh.GetProgressiveData()->CollapseMap.Resize(0);
    // Without a map a corner at 12 or above has no lower vertex to go to, so a face that uses one
    // must stay out of the index lists.
    mesh.SetVerticesRendered(12);
    mesh.UpdatePM();
    for (int g = 0; g < mesh.GetGroupCount(); ++g)
        for (int k = 0; k < mesh.GetGroup(g)->m_Indices.Size(); ++k)
            EXPECT_LT(MeshVertexOf(*mesh.GetGroup(g), k), 12);
}

} // namespace
