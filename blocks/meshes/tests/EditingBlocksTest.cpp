// The editing blocks in graphs: each changes exactly what its operation
// says, fires "Out" first, and leaves faces and vertices it cannot reach.

#include "blocks/meshes/tests/DeformationFixture.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "foundation/math/YxColor.h"
#include "render/meshes/ZMPatchMesh.h"

#include <cmath>
#include <limits>
#include <string>

namespace {

using Fired = std::vector<std::string>;

// Each test makes a block with Editor, sets its inputs through GraphOf() and runs one frame.
// GraphOf() is the graph made last, so a block's inputs must be set and its frame run before the
// next Editor or Deformer call; after that the same calls would reach the newer graph.
class EditingBlocksTest : public DeformationFixture {
protected:
    // Like Deformer, but without the attach callback: these blocks have no mesh to measure
    // beforehand. The graph goes into m_Graphs, so the returned block stays usable after the
    // helper returns.
    ZMBehavior *Editor(const char *iBlock, ZMObject *iTarget) {
        m_Graphs.push_back(std::make_unique<ZMBlockGraph>(Context()));
        ZMBehavior *block = m_Graphs.back()->AddBlock(iBlock, iTarget);
        m_Graphs.back()->Mirror(block);
        return block;
    }
    // The indices keep the order stored in the face, so comparing two results shows a change of
    // winding as well as a change of corners.
    std::vector<int> Corners(ZMMesh *iMesh, int iFace) {
        int a, b, c;
        iMesh->GetFaceVertexIndex(iFace, a, b, c);
        return {a, b, c};
    }
};

TEST_F(EditingBlocksTest, TheMultiMeshBlocksAddRemoveAndSelectTheEntitysMeshes) {
    ZMMesh *first = Box("First"), *second = Box("Second", 2), *stranger = Box("Stranger", 3);
    ZM3dEntity *entity = Target(first);
    ZMBehavior *add = Editor("Add Mesh", entity);
    GraphOf().SetObject(add, 0, second);
    // Frame({0}) triggers input 0 and returns the names of the outputs that fired in that frame,
    // in order; comparing the whole list also rules out extra outputs.
    EXPECT_EQ(GraphOf().Frame({0}), Fired{"Out"});
    EXPECT_EQ(entity->GetMeshCount(), 2);
    EXPECT_EQ(entity->GetCurrentMesh(), first);

    ZMBehavior *select = Editor("Select Mesh", entity);
    GraphOf().SetObject(select, 0, second);
    EXPECT_EQ(GraphOf().Frame({0}), Fired{"Out"});
    EXPECT_EQ(entity->GetCurrentMesh(), second);
    GraphOf().SetObject(select, 0, stranger);
    // Input 1 says whether a mesh the entity does not hold yet is added when it is selected.
    GraphOf().SetInput<BOOL>(select, 1, FALSE);
    GraphOf().Frame({0});
    // The entity's own rule: shown, but not added to its meshes.
    EXPECT_EQ(entity->GetMeshCount(), 2) << "not added when missing";
    GraphOf().SetInput<BOOL>(select, 1, TRUE);
    // The stranger is still shown from the step before. Selecting the second mesh first makes the
    // later check on the current mesh depend on the new selection.
    GraphOf().SetObject(select, 0, second);
    GraphOf().Frame({0});
    GraphOf().SetObject(select, 0, stranger);
    GraphOf().Frame({0});
    EXPECT_EQ(entity->GetCurrentMesh(), stranger);
    EXPECT_EQ(entity->GetMeshCount(), 3);

    ZMBehavior *remove = Editor("Remove Mesh", entity);
    GraphOf().SetObject(remove, 0, first);
    EXPECT_EQ(GraphOf().Frame({0}), Fired{"Out"});
    // Three meshes less the first leaves two. The removed mesh was not the current one, so the
    // stranger stays shown.
    EXPECT_EQ(entity->GetMeshCount(), 2);
    EXPECT_EQ(entity->GetCurrentMesh(), stranger);
}

TEST_F(EditingBlocksTest, TheMeshBlocksSetCountsAndInvertTheWinding) {
    ZMMesh *mesh = Box("Box");
    const std::vector<int> before = Corners(mesh, 0);
    Editor("Invert Winding", mesh);
    EXPECT_EQ(GraphOf().Frame({0}), Fired{"Out"});
    const std::vector<int> after = Corners(mesh, 0);
    EXPECT_NE(after, before);
    // The first corner stays and the other two swap, so (a, b, c) becomes (a, c, b); swapping them
    // back here must give the original list.
    EXPECT_EQ(std::vector<int>({after[0], after[2], after[1]}), before)
        << "the same corners the other way round";

    Editor("Set Vertex Count", mesh);
    GraphOf().Frame({0});
    EXPECT_EQ(mesh->GetVertexCount(), 100) << "the block's fallback";
    ZMBehavior *faces = Editor("Set Face Count", mesh);
    GraphOf().SetInput(faces, 0, 5);
    GraphOf().Frame({0});
    EXPECT_EQ(mesh->GetFaceCount(), 5);
}

// The missing target is reported through the block's result and not through its outputs: "Out"
// fires all the same, so a graph chained behind the block goes on.
TEST_F(EditingBlocksTest, WithoutTargetEachFiresOutAndFails) {
    for (const char *name :
         {"Add Mesh", "Remove Mesh", "Select Mesh", "Invert Winding", "Change Referential", "Set Face Count",
          "Set Vertex Count", "Set Face Properties", "Set Vertex Properties"}) {
        ZMBehavior *block = Editor(name, nullptr);
        EXPECT_EQ(GraphOf().Frame({0}), Fired{"Out"}) << name;
        EXPECT_EQ(ZMBlockGraph::Result(block), ZMBR_TARGETERROR) << name;
    }
}

// The entity moves from x = 3 to x = 1 while its shape stays put in the world. A corner at local x
// = c lies at c + 3 before, so its local x has to become c + 2 to lie there again.
TEST_F(EditingBlocksTest, ChangeReferentialKeepsTheWorldShapeInTheNewFrame) {
    ZMMesh *mesh = Box("Box");
    ZM3dEntity *entity = Target(mesh);
    ZM3dEntity *other = Target(nullptr);
    const YxVector at(3, 0, 0), there(1, 0, 0);
    entity->SetPosition(&at);
    other->SetPosition(&there);
    YxVector corner, worldBefore, worldAfter, position;
    mesh->GetVertexPosition(0, &corner);
    entity->Transform(&worldBefore, &corner);
    ZMBehavior *block = Editor("Change Referential", entity);
    GraphOf().SetObject(block, 0, other);
    EXPECT_EQ(GraphOf().Frame({0}), Fired{"Out"});
    entity->GetPosition(&position);
    EXPECT_EQ(position, there);
    // The corner is read again because the block rewrites the vertices; the old local value in the
    // moved frame would land two units away.
    mesh->GetVertexPosition(0, &corner);
    entity->Transform(&worldAfter, &corner);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(worldAfter[k], worldBefore[k], 1e-5) << k;
}

TEST_F(EditingBlocksTest, SetPatchMeshStepsReachesAPatchMeshOnly) {
    auto *patch = static_cast<ZMPatchMesh *>(Context().CreateObject(ZMCID_PATCHMESH, "Patch"));
    ZMBehavior *block = Editor("Set PatchMesh Steps", patch);
    GraphOf().SetInput(block, 0, 4);
    EXPECT_EQ(GraphOf().Frame({0}), Fired{"Out"});
    EXPECT_EQ(patch->GetIterationCount(), 4);
}

// Input 0 is the face index and input 2 holds the three corner indices as floats, which is why
// they need truncating and checking before they reach the mesh.
TEST_F(EditingBlocksTest, SetFacePropertiesSetsTheCornersAndRefusesOnesOutsideTheMesh) {
    ZMMesh *mesh = Box("Box");
    ZMBehavior *block = Editor("Set Face Properties", mesh);
    GraphOf().SetInput(block, 0, 1);
    GraphOf().SetInput(block, 2, YxVector(3.7f, 5, 6));
    EXPECT_EQ(GraphOf().Frame({0}), Fired{"Out"});
    EXPECT_EQ(Corners(mesh, 1), std::vector<int>({3, 5, 6})) << "truncated";
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One index equal to the vertex count, one negative, one NaN and one far too big for an int.
    // NaN fails every ordered comparison, and converting NaN or 1e20 to int is undefined in C++,
    // so the range has to be tested on the float.
    for (const YxVector corners : {YxVector(0, 1, float(mesh->GetVertexCount())), YxVector(-1, 1, 2),
                                   YxVector(nan, 1, 2), YxVector(1e20f, 1, 2)}) {
        GraphOf().SetInput(block, 2, corners);
        GraphOf().Frame({0});
        EXPECT_EQ(Corners(mesh, 1), std::vector<int>({3, 5, 6})) << corners.x << " " << corners.z;
    }
    // The corners are valid this time, so the face index, one past the end, is the sole reason to
    // refuse.
    GraphOf().SetInput(block, 0, mesh->GetFaceCount());
    GraphOf().SetInput(block, 2, YxVector(0, 1, 2));
    EXPECT_EQ(GraphOf().Frame({0}), Fired{"Out"}) << "a face past the last one";
}

// The inputs are set once and the same block runs in both lighting modes, so the mode alone
// decides between normal and colour. The position is written in both.
TEST_F(EditingBlocksTest, SetVertexPropertiesWritesColoursOnPrelitMeshesAndNormalsOnLitOnes) {
    ZMMesh *mesh = Box("Box");
    ZMBehavior *block = Editor("Set Vertex Properties", mesh);
    GraphOf().SetInput(block, 0, 2);
    GraphOf().SetInput(block, 1, YxVector(9, 8, 7));
    GraphOf().SetInput(block, 2, YxVector(0, 0, 1));
    GraphOf().SetInput(block, 3, YxColor(1, 0, 0, 1));
    GraphOf().SetInput(block, 5, Yx2DVector(0.25f, 0.75f));
    for (const YXMESH_LITMODE mode : {YX_LITMESH, YX_PRELITMESH}) {
        mesh->SetLitMode(mode);
        const YxVector normal(1, 0, 0);
        // Normal and colour go back to known values before each run, so a write that must not
        // happen shows up as a changed value, and nothing carries over from the previous mode.
        mesh->SetVertexNormal(2, &normal);
        mesh->SetVertexColor(2, 0x11223344);
        EXPECT_EQ(GraphOf().Frame({0}), Fired{"Out"});
        YxVector position, written;
        mesh->GetVertexPosition(2, &position);
        EXPECT_EQ(position, YxVector(9, 8, 7));
        mesh->GetVertexNormal(2, &written);
        EXPECT_EQ(written, mode == YX_LITMESH ? YxVector(0, 0, 1) : normal) << mode;
        EXPECT_EQ(mesh->GetVertexColor(2),
                  mode == YX_PRELITMESH ? YxColor(1, 0, 0, 1).GetRGBA() : 0x11223344u)
            << mode;
    }
    GraphOf().SetInput(block, 0, 1000);
    EXPECT_EQ(GraphOf().Frame({0}), Fired{"Out"}) << "a vertex past the last one";
}

} // namespace
