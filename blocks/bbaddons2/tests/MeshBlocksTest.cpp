// "Merge Mesh" on cubes of shared corners and small meshes, and "Get
// Nearest Vertex" on one face.

#include "BBAddons2Fixture.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMContext.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Fired = std::vector<std::string>;

// Returns a copy, so a position saved before a merge can still be compared after the mesh has
// changed.
YxVector Position(ZMMesh *iMesh, int iIndex) {
    YxVector p;
    iMesh->GetVertexPosition(iIndex, &p);
    return p;
}

YxVector Normal(ZMMesh *iMesh, int iIndex) {
    YxVector n;
    iMesh->GetVertexNormal(iIndex, &n);
    return n;
}

// The tolerance is absolute and per component. Positions that went through a rotated frame carry
// float rounding, so exact equality would fail on them.
void ExpectNear(const YxVector &iActual, const YxVector &iExpected) {
    EXPECT_NEAR(iActual.x, iExpected.x, 1e-4f);
    EXPECT_NEAR(iActual.y, iExpected.y, 1e-4f);
    EXPECT_NEAR(iActual.z, iExpected.z, 1e-4f);
}

// Uses only the x, y and z of a matrix row. With a row of a world matrix this gives the coordinate
// of iV along that axis, and the translation in row 3 plays no part.
float Dot(const YxVector &iV, const YxVector4 &iRow) {
    return iV.x * iRow.x + iV.y * iRow.y + iV.z * iRow.z;
}

// gtest builds a new fixture for each test, so meshes and entities made in one test are not there
// in the next.
class MergeMeshTest : public ::testing::Test {
protected:
    // Merges the other object into the target once; the graph outputs fired.
    Fired Merge(ZM3dEntity *iTarget, ZM3dEntity *iOther, BOOL iDestroyMesh = FALSE) {
        // The graph lives for one call only, so a test can merge several times in a row and each
        // block starts from its own fresh state.
        ZMBlockGraph graph(m_Kit.Context());
        ZMBehavior *block = AddMirroredBlock(graph, "Merge Mesh",
                                             {{"In"}, {"Out"}, {{"3D Object", GUID_OBJECT3D}}, {}}, iTarget);
        graph.SetObject(block, 0, iOther);
        graph.SetSetting(block, 0, iDestroyMesh);
        const Fired fired = graph.Frame({0});
        // 0 is expected for a refused merge as well, so the result does not tell the two apart.
        // Callers must look at the outputs returned.
        EXPECT_EQ(ZMBlockGraph::Result(block), 0);
        return fired;
    }
    // Faces use every vertex (a merged mesh keeps only the vertices its faces use).
    ZMMesh *Mesh(const char *iName, int iVertices) {
        // The mesh is owned by the context, not by the caller. Two vertices or fewer give a mesh
        // without faces.
        auto *mesh = static_cast<ZMMesh *>(m_Kit.Context().CreateObject(ZMCID_MESH, iName));
        mesh->SetVertexCount(iVertices);
        for (int j = 0; j < iVertices; ++j) {
            // y and z depend on j % 3, so any three vertices in a row hold one of each kind, (0,
            // 0), (1, 0) and (0, 1) in y and z, and no face collapses to a line.
            const YxVector p(float(j), j % 3 == 1 ? 1.0f : 0.0f, j % 3 == 2 ? 1.0f : 0.0f);
            mesh->SetVertexPosition(j, &p);
        }
        // Rounded up so that leftover vertices get a face too: 4 vertices give (4 + 2) / 3 = 2
        // faces.
        const int faces = (iVertices + 2) / 3;
        mesh->SetFaceCount(iVertices >= 3 ? faces : 0);
        for (int f = 0; iVertices >= 3 && f < faces; ++f) {
            // The last face is moved back when it would run past the end. With 4 vertices face 1
            // would start at 3 but starts at min(3, 1) = 1, so the faces are 0 1 2 and 1 2 3.
            const int first = std::min(3 * f, iVertices - 3);
            mesh->SetFaceVertexIndex(f, first, first + 1, first + 2);
        }
        return mesh;
    }
    ZMMaterial *Material(const char *iName) {
        return static_cast<ZMMaterial *>(m_Kit.Context().CreateObject(ZMCID_MATERIAL, iName));
    }
    // Looks the object up by ID because a pointer to it may dangle once the block has destroyed
    // it.
    bool Alive(ZM_ID iID) { return m_Kit.Context().GetObject(iID) != nullptr; }

    ZMBlockTestContext m_Kit{{.modules = {BBAddons2Module()}}};
};

TEST_F(MergeMeshTest, TwoCubesGiveOneMeshOfBothAndTheSecondObjectGoes) {
    ZMMesh *a = MakeSharedCornerCube(m_Kit, "A");
    ZMMesh *b = MakeSharedCornerCube(m_Kit, "B");
    ZM3dEntity *target = MakeObject3D(m_Kit, "Target", a);
    ZM3dEntity *other = MakeObject3D(m_Kit, "Other", b);
    // Both IDs are read before the merge, while the two objects certainly exist.
    const ZM_ID otherId = other->GetID(), meshId = b->GetID();
    ASSERT_EQ(a->GetVertexCount(), 8);
    ASSERT_EQ(a->GetFaceCount(), 12);
    EXPECT_EQ(Merge(target, other), Fired{"Out"});
    // The counts simply add up, 8 + 8 and 12 + 12: corners are not welded together. The cube faces
    // share corners within each mesh, and that sharing has to survive.
    ASSERT_EQ(a->GetVertexCount(), 16);
    ASSERT_EQ(a->GetFaceCount(), 24);
    for (int f = 0; f < 12; ++f) {
        int b0, b1, b2, m0, m1, m2;
        // Reading b after the merge relies on the setting being FALSE, which leaves the mesh
        // alive.
        b->GetFaceVertexIndex(f, b0, b1, b2);
        a->GetFaceVertexIndex(12 + f, m0, m1, m2);
        // Appended faces are shifted by the 8 vertices the target had before: a face 0 1 2 of the
        // second cube becomes 8 9 10.
        EXPECT_EQ(std::vector<int>({m0, m1, m2}), std::vector<int>({b0 + 8, b1 + 8, b2 + 8})) << f;
        EXPECT_EQ(a->GetFaceMaterial(12 + f), b->GetFaceMaterial(f));
    }
    EXPECT_FALSE(Alive(otherId));
    EXPECT_TRUE(Alive(meshId)) << "the setting is FALSE";
}

TEST_F(MergeMeshTest, TheSecondObjectLandsInTheTargetsFrameWhateverItsRotation) {
    ZMMesh *a = MakeSharedCornerCube(m_Kit, "A");
    ZMMesh *b = MakeSharedCornerCube(m_Kit, "B");
    // One known normal on every vertex makes the expected normal the same for the whole cube.
    for (int i = 0; i < 8; ++i) {
        const YxVector n(1, 0, 0);
        b->SetVertexNormal(i, &n);
    }
    ZM3dEntity *target = MakeObject3D(m_Kit, "Target", a, YxVector(3, -2, 5));
    // Two turns about different axes leave no axis of the target along a world axis, so a merge
    // that skipped the rotation or applied it the wrong way round would show.
    target->Rotate(0, 0, 1, 0.7f);
    target->Rotate(1, 0, 0, 0.3f);
    // Rows 0 to 2 are the target's axes in world space and row 3 is its position. Copied before
    // the merge, so the expected values do not depend on what the block does to the target.
    const YxMatrix world = target->GetWorldMatrix();
    // 10 units along the target's own x axis, the second object not rotated.
    const YxVector origin(world[3].x, world[3].y, world[3].z);
    const YxVector along(world[0].x, world[0].y, world[0].z);
    ZM3dEntity *other = MakeObject3D(m_Kit, "Other", b, origin + along * 10);
    std::vector<YxVector> before;
    for (int i = 0; i < 8; ++i)
        before.push_back(Position(b, i));
    EXPECT_EQ(Merge(target, other), Fired{"Out"});
    ASSERT_EQ(a->GetVertexCount(), 16);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const YxVector &v = before[size_t(i)];
        // The second object is not rotated, so corner v lies at origin + 10 * X + v in the world.
        // Taking off the origin and projecting on the target's axes gives v.X + 10, v.Y and v.Z:
        // the axes are perpendicular and of unit length, so the 10 units appear in x alone.
        ExpectNear(Position(a, 8 + i), YxVector(Dot(v, world[0]) + 10, Dot(v, world[1]), Dot(v, world[2])));
        const YxVector n(1, 0, 0);
        // A normal is a direction: it takes the same rotation as the position but not the 10 units
        // of offset.
        ExpectNear(Normal(a, 8 + i), YxVector(Dot(n, world[0]), Dot(n, world[1]), Dot(n, world[2])));
    }
}

TEST_F(MergeMeshTest, ChannelsAndWeightsOfTheSecondMeshAreAppended) {
    ZMMesh *a = Mesh("A", 4);
    ZMMesh *b = Mesh("B", 4);
    ZMMaterial *own = Material("Own");
    ZMMaterial *first = Material("First");
    ZMMaterial *second = Material("Second");
    // The target has one channel of its own, so channels 0 and 1 of the second mesh must arrive as
    // 1 and 2.
    a->AddChannel(own, FALSE);
    b->AddChannel(first, FALSE);
    b->AddChannel(second, FALSE);
    // The two channels differ in activity and in both blend modes, so swapped or defaulted
    // settings cannot pass unnoticed.
    b->ActivateChannel(0, FALSE);
    b->ActivateChannel(1, TRUE);
    b->SetChannelSourceBlend(0, YXBLEND_SRCALPHA);
    b->SetChannelDestBlend(0, YXBLEND_ONE);
    b->SetChannelSourceBlend(1, YXBLEND_ZERO);
    b->SetChannelDestBlend(1, YXBLEND_SRCALPHA);
    for (int i = 0; i < 4; ++i)
        b->SetVertexTextureCoordinates(i, 0.25f * float(i), 1 - 0.25f * float(i), 1);
    // The weight count is set first: the pointer written through below needs room for four floats
    // in each mesh.
    a->SetVertexWeightsCount(4);
    b->SetVertexWeightsCount(4);
    for (int i = 0; i < 4; ++i) {
        a->GetVertexWeightsPtr()[i] = float(i + 1);
        b->GetVertexWeightsPtr()[i] = float(10 * (i + 1));
    }
    EXPECT_EQ(Merge(MakeObject3D(m_Kit, "Target", a), MakeObject3D(m_Kit, "Other", b)), Fired{"Out"});
    ASSERT_EQ(a->GetChannelCount(), 3);
    EXPECT_EQ(a->GetChannelMaterial(0), own);
    // What channels 1 and 2 of the merged mesh must hold, in the order of the second mesh.
    const struct {
        ZMMaterial *material;
        BOOL active;
        YXBLEND_MODE source, destination;
    } channels[] = {{first, FALSE, YXBLEND_SRCALPHA, YXBLEND_ONE},
                    {second, TRUE, YXBLEND_ZERO, YXBLEND_SRCALPHA}};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(a->GetChannelMaterial(1 + k), channels[k].material);
        EXPECT_EQ(a->IsChannelActive(1 + k), channels[k].active);
        EXPECT_EQ(a->GetChannelSourceBlend(1 + k), channels[k].source);
        EXPECT_EQ(a->GetChannelDestBlend(1 + k), channels[k].destination);
    }
    for (int i = 0; i < 4; ++i) {
        // Starts outside the 0 to 1 range of the expected coordinates, so a read that writes
        // nothing fails.
        float u = -1, v = -1;
        // Vertex i and channel 1 of the second mesh are now vertex 4 + i and channel 2. For i = 1
        // that is vertex 5 with (0.25, 0.75).
        a->GetVertexTextureCoordinates(4 + i, &u, &v, 2);
        EXPECT_FLOAT_EQ(u, 0.25f * float(i));
        EXPECT_FLOAT_EQ(v, 1 - 0.25f * float(i));
    }
    ASSERT_EQ(a->GetVertexWeightsCount(), 8);
    const std::vector<float> weights(a->GetVertexWeightsPtr(), a->GetVertexWeightsPtr() + 8);
    EXPECT_EQ(weights, (std::vector<float>{1, 2, 3, 4, 10, 20, 30, 40}));
}

TEST_F(MergeMeshTest, AnEmptySecondMeshStillAddsItsChannelsAndGoes) {
    ZMMesh *a = MakeSharedCornerCube(m_Kit, "A");
    std::vector<YxVector> before;
    for (int i = 0; i < 8; ++i)
        before.push_back(Position(a, i));
    // Zero vertices also means zero faces, so the channel is all this mesh has to give.
    ZMMesh *b = Mesh("Empty", 0);
    b->AddChannel(Material("Layer"), FALSE);
    // Counted rather than taken as zero, since the cube may come with channels of its own.
    const int channels = a->GetChannelCount();
    ZM3dEntity *other = MakeObject3D(m_Kit, "Other", b);
    const ZM_ID otherId = other->GetID();
    EXPECT_EQ(Merge(MakeObject3D(m_Kit, "Target", a), other), Fired{"Out"});
    EXPECT_EQ(a->GetVertexCount(), 8);
    EXPECT_EQ(a->GetFaceCount(), 12);
    for (int i = 0; i < 8; ++i)
        ExpectNear(Position(a, i), before[size_t(i)]);
    EXPECT_EQ(a->GetChannelCount(), channels + 1);
    EXPECT_FALSE(Alive(otherId));
}

// The entity goes in every case. The mesh goes only when the setting is TRUE and no other entity
// holds it.
TEST_F(MergeMeshTest, TheSettingDestroysTheMeshUnlessAnotherEntityUsesIt) {
    const struct {
        BOOL destroy;
        bool shared;
        bool meshAlive;
    } cases[] = {{FALSE, false, true}, {TRUE, false, false}, {TRUE, true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.destroy << " shared " << c.shared);
        ZMMesh *b = MakeSharedCornerCube(m_Kit, "B");
        ZM3dEntity *other = MakeObject3D(m_Kit, "Other", b);
        // The sharer has to exist before the merge, as its use of the mesh is what must keep the
        // mesh alive.
        if (c.shared)
            MakeObject3D(m_Kit, "Sharer", b);
        const ZM_ID otherId = other->GetID(), meshId = b->GetID();
        EXPECT_EQ(Merge(MakeObject3D(m_Kit, "Target", MakeSharedCornerCube(m_Kit, "A")), other, c.destroy),
                  Fired{"Out"});
        EXPECT_FALSE(Alive(otherId));
        EXPECT_EQ(Alive(meshId), c.meshAlive);
    }
}

// Nothing changes and "Out" stays off: no object, no mesh, the target
// itself, or more vertices than 16-bit faces can index.
TEST_F(MergeMeshTest, RefusedMergesChangeNothing) {
    ZMMesh *a = MakeSharedCornerCube(m_Kit, "A");
    ZM3dEntity *target = MakeObject3D(m_Kit, "Target", a);
    ZM3dEntity *bare = MakeObject3D(m_Kit, "Bare", nullptr);
    // 65528 vertices and the target's 8 make 65536, one more than is accepted.
    ZM3dEntity *huge = MakeObject3D(m_Kit, "Huge", Mesh("Huge", 65535 - 7));
    // 65527 + 8 = 65535, the largest total that still merges.
    ZM3dEntity *fits = MakeObject3D(m_Kit, "Fits", Mesh("Fits", 65535 - 8));
    // The cast gives every element of the braced list the same type, without which the list has no
    // type to deduce.
    for (ZM3dEntity *other : {static_cast<ZM3dEntity *>(nullptr), bare, target, huge}) {
        SCOPED_TRACE(other ? other->GetName() : "none");
        // The destroy setting is TRUE here, so a refusal must also hold back the destruction. With
        // the target as its own second object, the mesh at stake is the very one checked below.
        EXPECT_EQ(Merge(target, other, TRUE), Fired{});
        EXPECT_EQ(a->GetVertexCount(), 8);
        EXPECT_EQ(a->GetFaceCount(), 12);
        EXPECT_TRUE(Alive(target->GetID()));
        if (other) {
            EXPECT_TRUE(Alive(other->GetID()));
        }
    }
    // Comes last because it grows the target's mesh, and the checks in the loop count on 8
    // vertices.
    EXPECT_EQ(Merge(target, fits), Fired{"Out"});
    EXPECT_EQ(a->GetVertexCount(), 65535);
}

class GetNearestVertexTest : public ::testing::Test {
protected:
    // Face 0 holds the mesh's vertices 3, 1 and 2, in that order.
    void SetUp() override {
        m_Mesh = static_cast<ZMMesh *>(m_Kit.Context().CreateObject(ZMCID_MESH, "Face"));
        m_Mesh->SetVertexCount(4);
        // Vertex 0 belongs to no face. The face starts with vertex 3, so a block that gave the
        // corner's place in the face (0) instead of its mesh index (3) would be caught.
        const YxVector corners[] = {{9, 9, 9}, {2, 0, 0}, {0, 2, 0}, {0, 0, 0}};
        for (int i = 0; i < 4; ++i)
            m_Mesh->SetVertexPosition(i, &corners[i]);
        m_Mesh->SetFaceCount(1);
        m_Mesh->SetFaceVertexIndex(0, 3, 1, 2);
    }
    // The graph outputs fired; oIndex is what "Vertex Index" holds after.
    Fired Nearest(ZMObject *iTarget, int iFace, const YxVector &iPosition, int &oIndex) {
        ZMBlockGraph graph(m_Kit.Context());
        ZMBehavior *block = AddMirroredBlock(graph, "Get Nearest Vertex",
                                             {{"In"},
                                              {"Out"},
                                              {{"Face", GUID_INT}, {"Local Position", GUID_VECTOR}},
                                              {{"Vertex Index", GUID_INT}}},
                                             iTarget);
        // No vertex has this index, so finding it afterwards proves that the block wrote nothing.
        const int unset = -5;
        block->SetOutputParameterValue(0, &unset, sizeof unset);
        graph.SetInput(block, 0, iFace);
        graph.SetInput(block, 1, iPosition);
        const Fired fired = graph.Frame({0});
        // Result and output are copied out here because the graph and its block end with this
        // call.
        m_Result = ZMBlockGraph::Result(block);
        oIndex = graph.Output<int>(block, 0);
        return fired;
    }

    ZMBlockTestContext m_Kit{{.modules = {BBAddons2Module()}}};
    ZMMesh *m_Mesh = nullptr;
    // Starts at a value that no test expects, so a result that was not fetched cannot pass.
    int m_Result = -1;
};

TEST_F(GetNearestVertexTest, GivesTheMeshIndexOfTheClosestCorner) {
    // In squared distances, (1.9, 0.2) is 0.05 from vertex 1. (0.2, 5) is 9.04 from vertex 2 and
    // 25.04 from vertex 3, so there is no limit on how far away the corner may be. The ties are
    // (1, 0), at 1 from both 3 and 1, and (1.5, 1.5), at 2.5 from both 1 and 2. In the first tie
    // vertex 3 wins over the lower index 1.
    const struct {
        YxVector position;
        int index;
    } cases[] = {
        {{0.1f, 0.1f, 0}, 3},
        {{1.9f, 0.2f, 0}, 1},
        {{0.2f, 5, 0}, 2},
        // At equal distance the corner that comes first in the face wins.
        {{1, 0, 0}, 3},
        {{1.5f, 1.5f, 0}, 1},
    };
    for (const auto &c : cases) {
        int index = 0;
        EXPECT_EQ(Nearest(m_Mesh, 0, c.position, index), Fired{"Out"});
        EXPECT_EQ(index, c.index) << c.position.x << "," << c.position.y;
        EXPECT_EQ(m_Result, 0);
    }
}

// Comparisons with NaN are false. The bad corner is the first of the face, where a search that
// took its first candidate without comparing would stay stuck. Vertices 1 and 2 are both 2 away,
// and 1 comes first.
TEST_F(GetNearestVertexTest, ACornerAtNoNumberNeverWins) {
    const YxVector nowhere(NAN, 0, 0);
    m_Mesh->SetVertexPosition(3, &nowhere);
    int index = 0;
    Nearest(m_Mesh, 0, YxVector(0, 0, 0), index);
    EXPECT_EQ(index, 1);
}

TEST_F(GetNearestVertexTest, AFaceOutOfRangeLeavesTheIndexAndStillFiresOut) {
    // The mesh has a single face, so 1 is the first index past the end and -1 the first below the
    // range.
    for (int face : {1, -1}) {
        int index = 0;
        EXPECT_EQ(Nearest(m_Mesh, face, YxVector(0, 0, 0), index), Fired{"Out"});
        EXPECT_EQ(index, -5) << face;
        EXPECT_EQ(m_Result, 0);
    }
}

// The error shows only in the block's result: "Out" fires as usual and the index keeps its old
// value.
TEST_F(GetNearestVertexTest, WithoutATargetMeshTheResultIs40964) {
    int index = 0;
    EXPECT_EQ(Nearest(m_Kit.MakeObject("Not a mesh"), 0, YxVector(0, 0, 0), index), Fired{"Out"});
    EXPECT_EQ(m_Result, 40964);
    EXPECT_EQ(index, -5);
}

} // namespace
