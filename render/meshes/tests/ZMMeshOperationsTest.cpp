/*
 * Exercises edits to a mesh held in memory: resizing, consolidating, dissociating, transforming,
 * building normals and tangents, swapping materials, copying, cleaning and picking a line on the
 * screen. The tests create their meshes on the fixture's engine context, apply an edit and read
 * the result back through the getters. The helpers turn those getters into values that fit in one
 * expectation. Several tests depend on a rule that others establish, above all that a shrinking
 * vertex array drops the faces and lines naming lost vertices. Tests that need known normals lay
 * the grid flat first and call BuildNormals after that.
 */
#include "ZMMeshTestSupport.h"

#include "engine/core/ZMDependencyContext.h"
#include "engine/testing/rasterizers/ZMRecordingRasterizer.h"
#include "render/meshes/YxIntersectionDesc.h"

#include <cmath>
#include <cstring>
#include <vector>

// TEST_F takes the suite name from this alias, so the tests are reported as MeshOperations while
// they run on the MeshTest fixture.
typedef MeshTest MeshOperations;

namespace {

constexpr float kPi = 3.14159265f;

::testing::AssertionResult Near(const YxVector &iActual, const YxVector &iExpected,
                                float iTolerance = 1e-4f) {
    // The comparison is a negated <= rather than a plain > so that a NaN component fails: NaN <=
    // tolerance is false, and the negation turns that into a failure.
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(iActual[i] - iExpected[i]) <= iTolerance))
            return ::testing::AssertionFailure()
                   << "component " << i << ": " << iActual[i] << " instead of " << iExpected[i];
    return ::testing::AssertionSuccess();
}

YxVector PositionOf(const ZMMesh &iMesh, int iVertex) {
    YxVector position;
    iMesh.GetVertexPosition(iVertex, &position);
    return position;
}

YxVector NormalOf(const ZMMesh &iMesh, int iVertex) {
    YxVector normal;
    iMesh.GetVertexNormal(iVertex, &normal);
    return normal;
}

// The count is set first because the loop writes by index. On a mesh that already has faces, a
// list shorter than the current array therefore also drops the faces that named the lost vertices.
void SetPositions(ZMMesh &ioMesh, const std::vector<YxVector> &iPositions) {
    ioMesh.SetVertexCount(int(iPositions.size()));
    for (size_t i = 0; i < iPositions.size(); ++i)
        ioMesh.SetVertexPosition(int(i), &iPositions[i]);
}

// The grid of MakeGrid laid out in the xy plane at its texture coordinates.
void Flatten(ZMMesh &ioMesh) {
    // Only positions change here. Normals keep their old values, so a caller that wants them to
    // match the flat grid has to call BuildNormals afterwards.
    for (int i = 0; i < ioMesh.GetVertexCount(); ++i) {
        float u = 0, v = 0;
        ioMesh.GetVertexTextureCoordinates(i, &u, &v);
        const YxVector position(u, v, 0.0f);
        ioMesh.SetVertexPosition(i, &position);
    }
}

// Lists three indices per face in face order, so comparing one vector checks the number of faces,
// their order and the winding of each.
std::vector<int> Indices(ZMMesh &iMesh) {
    std::vector<int> indices;
    for (int f = 0; f < iMesh.GetFaceCount(); ++f) {
        // Starting from -1 makes a corner that is never written show up as a mismatch instead of
        // passing for vertex 0.
        int a = -1, b = -1, c = -1;
        iMesh.GetFaceVertexIndex(f, a, b, c);
        indices.insert(indices.end(), {a, b, c});
    }
    return indices;
}

} // namespace

TEST_F(MeshOperations, AGrownVertexArrayGivesFreshVerticesAndDiscardsChannelData) {
    ZMMesh mesh(&m_Engine.Context());
    MakeGrid(mesh, 1, 1);
    // The channel and weight values are written while the mesh has four vertices, so the resize
    // below has existing data to deal with.
    const int channel = mesh.AddChannel(NewMaterial());
    mesh.SetVertexTextureCoordinates(0, 0.5f, 0.75f, channel);
    mesh.SetVertexWeightsCount(4);
    mesh.SetVertexWeight(3, 2.0f);
    // Growing from 4 to 6 makes vertices 4 and 5 the new ones. They must come up with a zero
    // position, white diffuse, black specular and zero weight, while the weight already on vertex
    // 3 stays.
    ASSERT_TRUE(mesh.SetVertexCount(6));
    EXPECT_TRUE(Near(PositionOf(mesh, 5), YxVector()));
    EXPECT_EQ(mesh.GetVertexColor(5), 0xFFFFFFFFu);
    EXPECT_EQ(mesh.GetVertexSpecularColor(5), 0u);
    EXPECT_EQ(mesh.GetVertexWeightsCount(), 6);
    EXPECT_EQ(mesh.GetVertexWeight(3), 2.0f);
    EXPECT_EQ(mesh.GetVertexWeight(5), 0.0f);
    // The channel itself survives and has a block sized for six vertices. Its old contents are not
    // compared, so callers should write channel values again after growing the array.
    EXPECT_EQ(mesh.GetChannel(channel)->VertexCount, 6);
    ASSERT_NE(mesh.GetChannel(channel)->Data, nullptr) << "room for every vertex";
    // A box computed from the old positions would be stale, so the flag that vouches for it has to
    // be off after a resize.
    EXPECT_FALSE(mesh.GetFlags() & YXMESH_BOUNDINGUPTODATE);
    // A negative count is taken as zero and still reported as success, for faces as well as
    // vertices.
    EXPECT_TRUE(mesh.SetVertexCount(-3));
    EXPECT_EQ(mesh.GetVertexCount(), 0);
    EXPECT_TRUE(mesh.SetFaceCount(-1));
    EXPECT_EQ(mesh.GetFaceCount(), 0);
}

// Every later operation walks the faces into the vertex array: a face must
// never name a vertex the mesh no longer has.
TEST_F(MeshOperations, AShorterVertexArrayDropsTheFacesThatNameLostVertices) {
    // Faces are (0 1 2) (3 4 5) (0 2 4) (1 2 3). Keeping five vertices loses vertex 5 and with it
    // the second face; keeping four also loses (0 2 4); keeping three leaves only (0 1 2). The
    // surviving faces stay in their original order.
    const struct {
        int count;
        std::vector<int> indices;
    } cases[] = {{6, {0, 1, 2, 3, 4, 5, 0, 2, 4, 1, 2, 3}},
                 {5, {0, 1, 2, 0, 2, 4, 1, 2, 3}},
                 {4, {0, 1, 2, 1, 2, 3}},
                 {3, {0, 1, 2}},
                 {0, {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        ZMMesh mesh(&m_Engine.Context());
        // No three corners of a face lie on one line, so every surviving face has a normal of
        // length one and Consolidate finds no degenerate face to remove.
        SetPositions(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 1}});
        mesh.SetFaceCount(4);
        mesh.SetFaceVertexIndex(0, 0, 1, 2);
        mesh.SetFaceVertexIndex(1, 3, 4, 5);
        mesh.SetFaceVertexIndex(2, 0, 2, 4);
        mesh.SetFaceVertexIndex(3, 1, 2, 3);
        mesh.SetLineCount(2);
        mesh.SetLine(0, 5, 0);
        mesh.SetLine(1, 1, 3);
        // Normals are built before the shrink so that per-face data exists when faces are dropped,
        // and again afterwards to walk the remaining faces through the shorter array.
        mesh.BuildNormals();
        EXPECT_TRUE(mesh.SetVertexCount(c.count));
        EXPECT_EQ(Indices(mesh), c.indices);
        EXPECT_EQ(mesh.GetLineCount(), c.count == 6 ? 2 : (c.count >= 4 ? 1 : 0))
            << "lines are drawn from the vertices too";
        mesh.BuildNormals();
        for (int f = 0; f < mesh.GetFaceCount(); ++f)
            EXPECT_NEAR(mesh.GetFaceNormal(f).Magnitude(), 1.0f, 1e-3f) << "face " << f;
        mesh.Consolidate();
        EXPECT_EQ(mesh.GetFaceCount(), int(c.indices.size() / 3));
    }
}

TEST_F(MeshOperations, FacesNeedVerticesToName) {
    ZMMesh mesh(&m_Engine.Context());
    // A new face names vertex 0, which an empty mesh does not have. The call succeeds but the
    // count stays 0, and the two calls that follow must cope with a mesh that has nothing in it.
    EXPECT_TRUE(mesh.SetFaceCount(3));
    EXPECT_EQ(mesh.GetFaceCount(), 0);
    mesh.BuildNormals();
    mesh.Consolidate();
    SetPositions(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    EXPECT_TRUE(mesh.SetFaceCount(2));
    EXPECT_EQ(Indices(mesh), (std::vector<int>{0, 0, 0, 0, 0, 0})) << "new faces name vertex 0";
}

// Fewer corners than vertices: the faces are renumbered before the array shrinks.
TEST_F(MeshOperations, DissociatingAMeshWithUnusedVerticesKeepsItsFaces) {
    ZMMesh mesh(&m_Engine.Context());
    std::vector<YxVector> positions;
    // The x coordinate equals the original index, so a position read later tells which vertex it
    // came from.
    for (int i = 0; i < 10; ++i)
        positions.emplace_back(float(i), 0.0f, 0.0f);
    SetPositions(mesh, positions);
    mesh.SetFaceCount(1);
    // The three corners become vertices 0, 1 and 2, copied from 0, 5 and 9. If the array shrank to
    // three while the face still named 5 and 9, the face would be dropped as one that names lost
    // vertices.
    mesh.SetFaceVertexIndex(0, 0, 5, 9);
    ASSERT_TRUE(mesh.DissociateAllFaces());
    ASSERT_EQ(mesh.GetVertexCount(), 3);
    EXPECT_EQ(Indices(mesh), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(Near(PositionOf(mesh, 1), YxVector(5, 0, 0)));
    EXPECT_TRUE(Near(PositionOf(mesh, 2), YxVector(9, 0, 0)));
}

// Faces (0 1 5) (0 0 3) (1 4 5) (4 2 5): the second is degenerate, vertex 3
// is left unused and the last vertex takes its place.
TEST_F(MeshOperations, ConsolidateDropsDegenerateFacesAndUnusedVerticesCarryingTheirData) {
    ZMMesh mesh(&m_Engine.Context());
    SetPositions(mesh, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {9, 9, 9}, {2, 0, 0}, {0, 1, 0}});
    mesh.SetFaceCount(4);
    mesh.SetFaceVertexIndex(0, 0, 1, 5);
    mesh.SetFaceVertexIndex(1, 0, 0, 3);
    mesh.SetFaceVertexIndex(2, 1, 4, 5);
    mesh.SetFaceVertexIndex(3, 4, 2, 5);
    const int channel = mesh.AddChannelExt(nullptr, FALSE, CHANNELTYPE_FLOAT1);
    mesh.SetVertexWeightsCount(6);
    // Each vertex carries values derived from its index: data v + 0.5, weight 10v and colour v in
    // the low bits. Whatever lands in a slot then shows its origin.
    for (int v = 0; v < 6; ++v) {
        float value = float(v) + 0.5f;
        mesh.SetVertexData(v, channel, &value);
        mesh.SetVertexWeight(v, 10.0f * float(v));
        mesh.SetVertexColor(v, 0xFF000000u + DWORD(v));
    }
    mesh.Consolidate();
    // Vertex 5 moves into slot 3, so each 5 in the faces becomes 3. The last face (4 2 5) fills
    // the slot of the dropped one, giving (0 1 3) (4 2 3) (1 4 3), which is why the face order
    // changes.
    ASSERT_EQ(mesh.GetVertexCount(), 5);
    EXPECT_EQ(Indices(mesh), (std::vector<int>{0, 1, 3, 4, 2, 3, 1, 4, 3}));
    EXPECT_TRUE(Near(PositionOf(mesh, 3), YxVector(0, 1, 0)));
    EXPECT_EQ(mesh.GetVertexColor(3), 0xFF000005u);
    EXPECT_EQ(mesh.GetVertexWeight(3), 50.0f) << "the weight moves with its vertex";
    float value = 0.0f;
    mesh.GetVertexData(3, channel, &value);
    EXPECT_EQ(value, 5.5f) << "so does the channel data";
    // Vertex 2 is in use and stays in its slot, so its data must be untouched by the move.
    mesh.GetVertexData(2, channel, &value);
    EXPECT_EQ(value, 2.5f);
    EXPECT_EQ(mesh.GetVertexWeightsCount(), 5);
}

TEST_F(MeshOperations, ConsolidateKeepsTheVerticesOfLines) {
    ZMMesh mesh(&m_Engine.Context());
    SetPositions(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}, {6, 5, 5}});
    mesh.SetFaceCount(1);
    mesh.SetFaceVertexIndex(0, 0, 1, 2);
    mesh.SetLineCount(1);
    mesh.SetLine(0, 2, 4);
    mesh.Consolidate();
    ASSERT_EQ(mesh.GetVertexCount(), 4);
    int a = -1, b = -1;
    mesh.GetLine(0, &a, &b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 3) << "the line follows its vertex";
    EXPECT_TRUE(Near(PositionOf(mesh, 3), YxVector(6, 5, 5)));
}

TEST_F(MeshOperations, TransformsMoveTheVerticesAboutThePivot) {
    ZMMesh mesh(&m_Engine.Context());
    SetPositions(mesh, {{2, 0, 0}});
    YxVector scale(2, 2, 2), pivot(1, 0, 0);
    // About the pivot the distance is scaled, not the coordinate: 1 + (2 - 1) * 2 = 3. The
    // overload without a pivot works from the origin, so 3 becomes 6.
    mesh.ScaleVertices(&scale, &pivot);
    EXPECT_TRUE(Near(PositionOf(mesh, 0), YxVector(3, 0, 0)));
    mesh.ScaleVertices(2.0f, 1.0f, 1.0f);
    EXPECT_TRUE(Near(PositionOf(mesh, 0), YxVector(6, 0, 0)));
    YxVector shift(0, 1, -1);
    mesh.TranslateVertices(&shift);
    EXPECT_TRUE(Near(PositionOf(mesh, 0), YxVector(6, 1, -1)));
    YxVector axis(0, 0, 1);
    // Restarts from (1, 0, 0), a unit distance from the axis, so the quarter turn brings x to 0
    // and the half turn to -1 whichever way the rotation goes.
    mesh.SetVertexPosition(0, &pivot);
    mesh.RotateVertices(&axis, kPi / 2.0f);
    // The axis is normalised by the math library, whose SSE form is a 12-bit estimate.
    EXPECT_NEAR(PositionOf(mesh, 0).x, 0.0f, 1e-3f) << "a quarter turn";
    mesh.RotateVertices(&axis, kPi / 2.0f);
    EXPECT_TRUE(Near(PositionOf(mesh, 0), YxVector(-1, 0, 0), 1e-3f)) << "a half turn";
    EXPECT_FALSE(mesh.GetFlags() & YXMESH_BOUNDINGUPTODATE);
}

TEST_F(MeshOperations, ScalingScalesAndRenormalisesTheNormals) {
    ZMMesh mesh(&m_Engine.Context());
    SetPositions(mesh, {{0, 0, 0}});
    const YxVector diagonal(0.6f, 0.8f, 0.0f);
    mesh.SetVertexNormal(0, &diagonal);
    // The normal is multiplied by the same factors as the positions, not by their inverses: (0.6,
    // 0.8, 0) becomes (2.4, 0.8, 0) and is then brought back to unit length.
    YxVector scale(4, 1, 1);
    mesh.ScaleVertices(&scale);
    const YxVector expected = Normalize(YxVector(2.4f, 0.8f, 0.0f));
    EXPECT_TRUE(Near(NormalOf(mesh, 0), expected, 1e-3f));
}

TEST_F(MeshOperations, InverseWindingTwiceGivesBackTheMesh) {
    ZMMesh mesh(&m_Engine.Context());
    MakeGrid(mesh, 2, 1);
    Flatten(mesh);
    mesh.BuildNormals();
    ASSERT_TRUE(Near(NormalOf(mesh, 1), YxVector(0, 0, 1), 1e-3f));
    // The state is captured before the first call, since both the swapped mesh and the restored
    // one are compared with it.
    const std::vector<int> before = Indices(mesh);
    const YxVector normal = NormalOf(mesh, 1);
    const YxVector face = mesh.GetFaceNormal(0);
    mesh.InverseWinding();
    int a, b, c;
    mesh.GetFaceVertexIndex(0, a, b, c);
    // Reversing a face exchanges its second and third corners and keeps the first, so doing it
    // twice restores the exact index list and not merely a rotated one.
    EXPECT_EQ(b, before[2]);
    EXPECT_EQ(c, before[1]);
    EXPECT_TRUE(Near(NormalOf(mesh, 1), -normal));
    EXPECT_TRUE(Near(mesh.GetFaceNormal(0), -face));
    mesh.InverseWinding();
    EXPECT_EQ(Indices(mesh), before);
    EXPECT_TRUE(Near(NormalOf(mesh, 1), normal));
    EXPECT_TRUE(Near(mesh.GetFaceNormal(0), face));
}

TEST_F(MeshOperations, BuildNormalsMarksTheNormalsAsGenerated) {
    ZMMesh mesh(&m_Engine.Context());
    MakeGrid(mesh, 1, 1);
    Flatten(mesh);
    mesh.BuildNormals();
    EXPECT_TRUE(Near(NormalOf(mesh, 0), YxVector(0, 0, 1), 1e-3f));
    // The masked flags are compared with the whole set because a plain truth test would pass with
    // just one of the three bits on.
    const ZMDWORD set = YXMESH_FACENORMALSVALID | YXMESH_NORMAL_CHANGED | YXMESH_GENNORMALS;
    EXPECT_EQ(mesh.GetFlags() & set, set);
    ZMMesh empty(&m_Engine.Context());
    empty.BuildNormals();
    EXPECT_FALSE(empty.GetFlags() & YXMESH_GENNORMALS) << "nothing without faces";
}

// Faces alternate between A and B, so each case starts with three groups: group 0 for no material,
// A's and B's. Moving A to none leaves two. Replacing none adds a group for C although no face
// lacks a material. A source without a group changes nothing.
TEST_F(MeshOperations, ReplacingAMaterialMovesOrRenamesItsGroup) {
    ZMMaterial *a = NewMaterial(), *b = NewMaterial(), *c = NewMaterial();
    struct Case {
        const char *name;
        ZMMaterial *from, *to;
        BOOL merge;
        std::vector<ZMMaterial *> faces;
        int groups;
    } cases[] = {
        {"A to none", a, nullptr, FALSE, {nullptr, b, nullptr, b}, 2},
        {"A into B, merged", a, b, TRUE, {b, b, b, b}, 3},
        {"A becomes B", a, b, FALSE, {b, b, b, b}, 3},
        {"none to C", nullptr, c, FALSE, {a, b, a, b}, 4},
        {"a material no group has", c, b, TRUE, {a, b, a, b}, 3},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        ZMMesh mesh(&m_Engine.Context());
        MakeGrid(mesh, 2, 1);
        for (int f = 0; f < 4; ++f)
            mesh.SetFaceMaterial(f, f % 2 ? b : a);
        mesh.ReplaceMaterial(test.from, test.to, test.merge);
        for (int f = 0; f < 4; ++f)
            EXPECT_EQ(mesh.GetFaceMaterial(f), test.faces[f]) << "face " << f;
        EXPECT_EQ(mesh.GetGroupCount(), test.groups);
    }
    // Removing A's group shifts B's from index 2 to 1, so a group index held across
    // ReplaceMaterial may point at another group.
    ZMMesh mesh(&m_Engine.Context());
    MakeGrid(mesh, 2, 1);
    mesh.SetFaceMaterial(0, a);
    mesh.SetFaceMaterial(1, b);
    mesh.ReplaceMaterial(a, nullptr);
    EXPECT_EQ(mesh.GetGroup(1)->m_Material, b) << "B's group follows group 0";
}

TEST_F(MeshOperations, AGlobalMaterialReplacesASingleMaterialInPlace) {
    ZMMaterial *a = NewMaterial(), *b = NewMaterial(), *c = NewMaterial();
    ZMMesh mesh(&m_Engine.Context());
    MakeGrid(mesh, 2, 1);
    for (int f = 0; f < 4; ++f)
        mesh.SetFaceMaterial(f, a);
    // With a single material in use, its group is renamed and keeps index 1. Later, with A back on
    // one face, the call has to bring two materials down to one.
    mesh.ApplyGlobalMaterial(b);
    ASSERT_EQ(mesh.GetMaterialCount(), 1);
    EXPECT_EQ(mesh.GetMaterial(0), b);
    EXPECT_EQ(mesh.GetGroup(1)->m_Material, b) << "the same group";
    mesh.SetFaceMaterial(0, a);
    mesh.ApplyGlobalMaterial(c);
    for (int f = 0; f < 4; ++f)
        EXPECT_EQ(mesh.GetFaceMaterial(f), c);
    mesh.ApplyGlobalMaterial(nullptr);
    EXPECT_EQ(mesh.GetFaceMaterial(2), nullptr);
}

TEST_F(MeshOperations, DissociatingGivesEveryCornerItsOwnVertex) {
    ZMMesh mesh(&m_Engine.Context());
    MakeGrid(mesh, 1, 1);
    mesh.SetVertexWeightsCount(4);
    // Colour and weight identify the source vertex, so each of the six corners can be traced back
    // through the index list taken before the split.
    for (int v = 0; v < 4; ++v) {
        mesh.SetVertexColor(v, 0xFF000000u + DWORD(v));
        mesh.SetVertexWeight(v, float(v));
    }
    const std::vector<int> before = Indices(mesh);
    ASSERT_TRUE(mesh.DissociateAllFaces());
    ASSERT_EQ(mesh.GetVertexCount(), 6);
    EXPECT_EQ(Indices(mesh), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        float u = -1, v = -1;
        mesh.GetVertexTextureCoordinates(i, &u, &v);
        // A 1 x 1 grid has two vertices per row, so the index modulo 2 is the column and therefore
        // u.
        EXPECT_EQ(u, float(before[i] % 2));
        EXPECT_EQ(mesh.GetVertexColor(i), 0xFF000000u + DWORD(before[i]));
        EXPECT_EQ(mesh.GetVertexWeight(i), float(before[i]));
    }
}

TEST_F(MeshOperations, DissociatingRefusesMoreCornersThanSixteenBitIndicesReach) {
    ZMMesh mesh(&m_Engine.Context());
    mesh.SetVertexCount(3);
    // 21846 faces need 65538 corners, more than a 16-bit index can tell apart, while 21845 need
    // 65535 and fit. A refusal must leave the mesh as it was, which the vertex count checks.
    mesh.SetFaceCount(21846);
    ASSERT_EQ(3 * mesh.GetFaceCount(), 65538);
    EXPECT_FALSE(mesh.DissociateAllFaces());
    EXPECT_EQ(mesh.GetVertexCount(), 3);
    mesh.SetFaceCount(21845);
    EXPECT_TRUE(mesh.DissociateAllFaces());
    EXPECT_EQ(mesh.GetVertexCount(), 65535);
}

TEST_F(MeshOperations, CleanLeavesNoGroupSoTheNextTakesIndexZero) {
    ZMMesh mesh(&m_Engine.Context());
    MakeGrid(mesh, 1, 1);
    mesh.SetFaceMaterial(0, NewMaterial());
    mesh.AddChannel(NewMaterial());
    mesh.SetLineCount(2);
    // TRUE keeps the vertices but removes the groups, group 0 included. The next AddGroup
    // therefore returns 0, a slot that otherwise belongs to faces without a material.
    mesh.Clean(TRUE);
    EXPECT_EQ(mesh.GetFaceCount(), 0);
    EXPECT_EQ(mesh.GetLineCount(), 0);
    EXPECT_EQ(mesh.GetChannelCount(), 0);
    EXPECT_EQ(mesh.GetGroupCount(), 0);
    EXPECT_EQ(mesh.GetVertexCount(), 4) << "kept";
    EXPECT_EQ(mesh.AddGroup(NewMaterial()), 0);
    mesh.Clean();
    EXPECT_EQ(mesh.GetVertexCount(), 0);
}

TEST_F(MeshOperations, ACopyTakesEverythingButLinesWithSharedMaterials) {
    ZMMaterial *a = NewMaterial(), *lightMap = NewMaterial();
    ZMMesh *source = static_cast<ZMMesh *>(m_Engine.Context().CreateObject(ZMCID_MESH, "Source"));
    MakeGrid(*source, 1, 1);
    source->SetFaceMaterial(1, a);
    const int channel = source->AddChannel(lightMap);
    source->SetVertexTextureCoordinates(2, 0.25f, 0.5f, channel);
    source->SetVertexWeightsCount(4);
    source->SetVertexWeight(1, 3.0f);
    source->SetLineCount(1);
    source->SetLine(0, 0, 1);
    source->SetFlags(source->GetFlags() | YXMESH_WRAPU);
    ZMMesh *copy = static_cast<ZMMesh *>(m_Engine.Context().CreateObject(ZMCID_MESH, "Copy"));
    ZMDependencyContext context(&m_Engine.Context());
    // Materials are compared by pointer: the copy must refer to the same objects rather than to
    // duplicates. The face left without a material must stay so.
    ASSERT_EQ(copy->CopyFrom(source, context), ZMERR_OK);
    EXPECT_EQ(Indices(*copy), Indices(*source));
    EXPECT_EQ(copy->GetFaceMaterial(1), a);
    EXPECT_EQ(copy->GetFaceMaterial(0), nullptr);
    ASSERT_EQ(copy->GetChannelCount(), 1);
    EXPECT_EQ(copy->GetChannelMaterial(0), lightMap);
    float u = 0, v = 0;
    copy->GetVertexTextureCoordinates(2, &u, &v, 0);
    EXPECT_EQ(u, 0.25f);
    EXPECT_EQ(v, 0.5f);
    EXPECT_EQ(copy->GetVertexWeight(1), 3.0f);
    EXPECT_EQ(copy->GetLineCount(), 0) << "lines are not copied";
    // A setting such as wrapping is carried over, whereas a bit that records a change is not.
    EXPECT_TRUE(copy->GetFlags() & YXMESH_WRAPU);
    EXPECT_FALSE(copy->GetFlags() & YXMESH_UV_CHANGED) << "no change flag";
}

TEST_F(MeshOperations, TheTangentSpaceFollowsTheTextureAxesAndSkipsFlatTextureFaces) {
    ZMMesh mesh(&m_Engine.Context());
    MakeGrid(mesh, 1, 1);
    mesh.BuildNormals();
    // A third face whose corners share one (u, v).
    SetPositions(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}});
    // The coordinates repeat x and y of the first four positions, since i % 2 is the column and i
    // / 2 the row. The expected tangent is then along x and the binormal along y.
    for (int i = 0; i < 4; ++i)
        mesh.SetVertexTextureCoordinates(i, float(i % 2), float(i / 2));
    const YxVector up(0, 0, 1);
    for (int i = 0; i < 7; ++i)
        mesh.SetVertexNormal(i, &up);
    mesh.SetFaceCount(3);
    mesh.SetFaceVertexIndex(0, 0, 1, 2);
    mesh.SetFaceVertexIndex(1, 1, 3, 2);
    mesh.SetFaceVertexIndex(2, 4, 5, 6);
    // Setting the flag is what fills the arrays, one entry per vertex, and clearing it at the end
    // empties them again.
    mesh.SetFlags(mesh.GetFlags() | YXMESH_GENTANSPACE);
    ASSERT_EQ(mesh.GetTangents().Size(), 7);
    for (int i = 0; i < 4; ++i) {
        // Absolute values are used, so the test fixes the axis of each vector but not its sign.
        SCOPED_TRACE(i);
        EXPECT_NEAR(std::fabs(mesh.GetTangents()[i].x), 1.0f, 1e-3f) << "along u";
        EXPECT_NEAR(std::fabs(mesh.GetBinormals()[i].y), 1.0f, 1e-3f) << "along v";
    }
    // The third face has no area in texture space, so solving for its axes would divide by zero.
    // Its vertices must still not end up with NaN.
    for (int i = 4; i < 7; ++i)
        for (int k = 0; k < 3; ++k) {
            EXPECT_FALSE(std::isnan(mesh.GetTangents()[i][k]));
            EXPECT_FALSE(std::isnan(mesh.GetBinormals()[i][k]));
        }
    mesh.SetFlags(mesh.GetFlags() & ~YXMESH_GENTANSPACE);
    EXPECT_EQ(mesh.GetTangents().Size(), 0);
}

// Identity transforms on a 100 x 100 viewport: the line runs from (25, 50)
// to (75, 50) on the screen.
TEST_F(MeshOperations, ALineIsPickedWithinTenPixels) {
    ZMRasterizerCallLog log;
    ZMRecordingRasterizer rasterizer(&log, {ZMRecordingDriverScript()});
    rasterizer.Start(nullptr);
    ZMRasterizerContext *context = rasterizer.GetDriver(0)->CreateContext();
    YxViewportParams viewport;
    viewport.Width = viewport.Height = 100;
    context->SetViewport(&viewport);
    ZMMesh mesh(&m_Engine.Context());
    SetPositions(mesh, {{-0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.5f}});
    YxIntersectionDesc desc;
    EXPECT_FALSE(mesh.PickLine(context, Yx2DVector(50.0f, 50.0f), &desc)) << "no line yet";
    mesh.SetLineCount(1);
    mesh.SetLine(0, 0, 1);
    // A point at y 59 is nine pixels from the line and hits; y 61 is eleven away and misses.
    // Screen x 60 maps to 60 / 100 * 2 - 1 = 0.2. The point at x 20 is five pixels from the end
    // but beyond it, so it misses too.
    struct Case {
        Yx2DVector point;
        BOOL hit;
        float x;
    } cases[] = {
        {{60.0f, 59.0f}, TRUE, 0.2f},
        {{60.0f, 61.0f}, FALSE, 0.0f},
        {{40.0f, 41.0f}, TRUE, -0.2f},
        {{20.0f, 50.0f}, FALSE, 0.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.point.y);
        EXPECT_EQ(mesh.PickLine(context, c.point, &desc), c.hit);
        if (c.hit) {
            EXPECT_TRUE(Near(desc.IntersectionPoint, YxVector(c.x, 0.0f, 0.5f)));
        }
        EXPECT_EQ(desc.Distance, -1.0f);
    }
    rasterizer.GetDriver(0)->DestroyContext(context);
}
