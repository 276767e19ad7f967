// The five level-of-detail blocks in graphs: the attribute's options set
// and read, the manager's settings, the mesh chosen by distance and the
// progressive-mesh options.

#include "blocks/meshes/tests/MeshesFixture.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/testing/blocks/ZMBlockGraph.h"

#include "render/engine/ZMRenderClassIds.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace {

using Fired = std::vector<std::string>;

// Input positions of "Set LOD Attribute". The same numbers serve as bit positions in the block's
// setting mask, so 16 is the bit of kScreenMag, and "Get LOD Attribute" has its outputs in this
// order too.
enum AttributeInput { kMultiple, kCharacter, kPatch, kAlpha, kScreenMag, kScreenMin, kFacesMag, kFacesMin };

// Two ways to run a block are used here. Graph() adds it to a graph that the test owns, and inputs
// are then set by naming the block; "Level Of Detail" is instead built by name as the graph itself
// and attached to its entity, so its inputs are set without a block.
class LODBlocksTest : public MeshesFixture {
protected:
    // A graph holding the block, its target the object when given.
    ZMBehavior *Graph(ZMBlockGraph &ioGraph, const char *iBlock, ZMObject *iTarget) {
        // "LOD Manager Options" has no target.
        ZMBehavior *block = iTarget || std::string(iBlock) != "LOD Manager Options"
                                ? ioGraph.AddBlock(iBlock, iTarget)
                                : ioGraph.AddBlock(iBlock);
        ioGraph.Mirror(block);
        return block;
    }
    // What the block is compatible with: a 3D object, its meshes in order.
    ZM3dEntity *Object(const char *iName, float iDepth, std::initializer_list<ZMMesh *> iMeshes) {
        auto *object = static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DOBJECT, iName));
        const YxVector position(0, 0, iDepth);
        object->SetPosition(&position);
        for (ZMMesh *mesh : iMeshes)
            object->AddMesh(mesh);
        // The first mesh given becomes the current one. An empty list leaves the entity without a
        // current mesh, which the case without meshes relies on.
        if (iMeshes.size())
            object->SetCurrentMesh(*iMeshes.begin(), FALSE);
        return object;
    }
};

// Runs the block twice with different masks. Each run writes the checked inputs and keeps the
// stored value of the unchecked ones.
TEST_F(LODBlocksTest, SetLODAttributeAddsTheAttributeAndWritesOnlyTheCheckedInputs) {
    ZM3dEntity *entity = m_Kit.MakeEntity("Object", YxVector(0, 0, 10), nullptr, Box("Box"));
    ZMBlockGraph graph(Context());
    ZMBehavior *block = Graph(graph, "Set LOD Attribute", entity);
    // 0x3FF checks all ten inputs; taking out 16, bit 4, unchecks kScreenMag. The change shows at
    // once as a disabled input, before any frame runs.
    graph.SetSetting<ZMDWORD>(block, 0, 0x3FF & ~16u);
    EXPECT_FALSE(block->GetInputParameter(kScreenMag)->IsEnabled());
    graph.SetInput<BOOL>(block, kAlpha, TRUE);
    graph.SetInput<BOOL>(block, kMultiple, TRUE);
    graph.SetInput(block, kScreenMag, 0.9f);
    graph.SetInput(block, kScreenMin, 0.2f);
    EXPECT_EQ(graph.Frame({0}), Fired{"Out"});
    const LODOptions *options = Manager()->GetOptions(entity);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->flags, ZMDWORD(LOD_ALPHA | LOD_MULTIPLEMESHES));
    EXPECT_EQ(options->screenMag, 0.4f) << "unchecked: kept";
    EXPECT_EQ(options->screenMin, 0.2f);
    EXPECT_EQ(options->facesMag, 1.0f) << "unread: the block's fallback";
    // A fresh attribute holds 0.02 here, so 0.03 shows that a checked input which was never set
    // still writes the block's own default.
    EXPECT_EQ(options->facesMin, 0.03f);

    graph.SetInput<BOOL>(block, kAlpha, FALSE);
    // Now bit 0 is unchecked and bit 4 checked again. The FALSE given to kMultiple is therefore
    // ignored, while the 0.9 set before the first run is finally written.
    graph.SetSetting<ZMDWORD>(block, 0, 0x3FF & ~ZMDWORD(1u << kMultiple));
    graph.SetInput<BOOL>(block, kMultiple, FALSE);
    EXPECT_EQ(graph.Frame({0}), Fired{"Out"});
    EXPECT_EQ(options->flags, ZMDWORD(LOD_MULTIPLEMESHES)) << "alpha cleared, multiple meshes unchecked";
    EXPECT_EQ(options->screenMag, 0.9f);
}

// Unlike the editing blocks, this one does not fire "Out" when it has no target.
TEST_F(LODBlocksTest, SetLODAttributeWithoutTargetDoesNothing) {
    ZMBlockGraph graph(Context());
    Graph(graph, "Set LOD Attribute", nullptr);
    EXPECT_EQ(graph.Frame({0}), Fired{});
}

TEST_F(LODBlocksTest, GetLODAttributeReadsTheOptionsOrFiresOnlyNotFound) {
    ZM3dEntity *plain = m_Kit.MakeEntity("Plain", YxVector(0, 0, 10), nullptr, Box("Box"));
    ZMBlockGraph graph(Context());
    ZMBehavior *block = Graph(graph, "Get LOD Attribute", plain);
    // The outputs are taken as raw bytes before the frame, so that the comparison covers flags and
    // fractions alike and shows that a failed lookup leaves all ten untouched.
    std::vector<std::string> before;
    for (int i = 0; i < 10; ++i)
        before.push_back(graph.OutputBytes(block, i));
    EXPECT_EQ(graph.Frame({0}), Fired{"LOD Attribute Not Found"});
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(graph.OutputBytes(block, i), before[i]) << i;

    ZM3dEntity *entity =
        LODEntity("Object", YxVector(0, 0, 10), Box("Other"), LOD_CHARACTERANIMATION | LOD_ALPHA);
    // GetOptions gives access to the stored record itself, so this write changes the attribute.
    // 0.07 differs from the default 0.05, which shows that the last output is really read from the
    // entity.
    Manager()->GetOptions(entity)->screenAlphaMin = 0.07f;
    ZMBlockGraph reader(Context());
    ZMBehavior *get = Graph(reader, "Get LOD Attribute", entity);
    EXPECT_EQ(reader.Frame({0}), Fired{"LOD Attribute Found"});
    const BOOL flags[4] = {FALSE, TRUE, FALSE, TRUE};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(reader.Output<BOOL>(get, i), flags[i]) << i;
    // Outputs 4 to 9 in the order screen mag and min, faces mag and min, alpha mag and min.
    const float fractions[6] = {0.4f, 0.01f, 1.0f, 0.02f, 0.1f, 0.07f};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(reader.Output<float>(get, 4 + i), fractions[i]) << i;
}

TEST_F(LODBlocksTest, LODManagerOptionsWithActivateUncheckedReportsWithoutChanging) {
    ZMBlockGraph graph(Context());
    ZMBehavior *block = Graph(graph, "LOD Manager Options", nullptr);
    // 6 is bits 1 and 2: the factor and the normals are applied, the activation is not. The FALSE
    // on input 0 is therefore ignored and output 0 reports the state the manager is really in.
    graph.SetSetting<ZMDWORD>(block, 0, 6);
    graph.SetInput<BOOL>(block, 0, FALSE);
    graph.SetInput(block, 1, 0.25f);
    graph.SetInput<BOOL>(block, 2, TRUE);
    EXPECT_EQ(graph.Frame({0}), Fired{"Out"});
    EXPECT_TRUE(Manager()->IsActive());
    EXPECT_EQ(Manager()->GetGlobalLODFactor(), 0.25f);
    EXPECT_TRUE(Manager()->GetBuildNormals());
    EXPECT_EQ(graph.Output<BOOL>(block, 0), TRUE);
    EXPECT_EQ(graph.Output<float>(block, 1), 0.25f);
    EXPECT_EQ(graph.Output<BOOL>(block, 2), TRUE);

    // 7 adds bit 0, so the FALSE that has been waiting on input 0 now takes effect.
    graph.SetSetting<ZMDWORD>(block, 0, 7);
    EXPECT_EQ(graph.Frame({0}), Fired{"Out"});
    EXPECT_FALSE(Manager()->IsActive());
    EXPECT_EQ(graph.Output<BOOL>(block, 0), FALSE);
}

// The expected meshes fit a range of 100 to 1000 cut into two steps of 450, one fewer than the
// meshes. Distance 549 gives 449 / 450, truncated to mesh 0; 550 gives mesh 1, 999 still mesh 1
// and 1000 mesh 2. Values outside the range stop at the first or last mesh.
TEST_F(LODBlocksTest, LevelOfDetailPicksTheMeshByDistanceAndFiresExitOnEveryFrame) {
    ZMMesh *meshes[3] = {Box("Fine"), Box("Middle"), Box("Coarse")};
    ZM3dEntity *entity = Object("Object", 50, {meshes[0], meshes[1], meshes[2]});
    ZMBlockGraph graph(Context(), "Level Of Detail");
    graph.AttachTo(entity);
    const struct {
        float z;
        int mesh;
    } cases[] = {{50, 0}, {2000, 2}, {550, 1}, {549, 0}, {100, 0}, {1000, 2}, {999, 1}};
    // Input 0 starts the block, which then keeps running: the later frames trigger nothing and
    // still fire, until input 1 stops it.
    EXPECT_EQ(graph.Frame({0}), Fired{"Exit On"});
    for (const auto &c : cases) {
        const YxVector position(0, 0, c.z);
        entity->SetPosition(&position);
        EXPECT_EQ(graph.Frame(), Fired{"Exit On"}) << "every frame while it runs";
        EXPECT_EQ(entity->GetCurrentMesh(), meshes[c.mesh]) << c.z;
    }
    EXPECT_EQ(graph.Frame({1}), Fired{"Exit Off"});
    EXPECT_EQ(graph.Frame(), Fired{}) << "stopped";
}

TEST_F(LODBlocksTest, LevelOfDetailWithEqualDistancesOneMeshOrNoneStaysInRange) {
    ZMMesh *meshes[2] = {Box("Fine"), Box("Coarse")};
    ZM3dEntity *entity = Object("Object", 200, {meshes[0], meshes[1]});
    ZMBlockGraph graph(Context(), "Level Of Detail");
    graph.AttachTo(entity);
    // Inputs 0 and 1 are the near and far distances. Equal values leave a span of zero, which
    // cannot be divided by, so the choice becomes a step: the first mesh at 200, the last at 201.
    graph.SetInput(0, 200.0f);
    graph.SetInput(1, 200.0f);
    EXPECT_EQ(graph.Frame({0}), Fired{"Exit On"});
    EXPECT_EQ(entity->GetCurrentMesh(), meshes[0]) << "at the distance";
    const YxVector beyond(0, 0, 201);
    entity->SetPosition(&beyond);
    graph.Frame();
    EXPECT_EQ(entity->GetCurrentMesh(), meshes[1]) << "beyond it";

    ZMMesh *single = Box("Single");
    // With one mesh there are no steps between meshes, so even a far distance has to give index 0.
    ZM3dEntity *one = Object("One", 5000, {single});
    ZMBlockGraph oneGraph(Context(), "Level Of Detail");
    oneGraph.AttachTo(one);
    EXPECT_EQ(oneGraph.Frame({0}), Fired{"Exit On"});
    EXPECT_EQ(one->GetCurrentMesh(), single);

    ZM3dEntity *none = Object("None", 5000, {});
    ZMBlockGraph noneGraph(Context(), "Level Of Detail");
    noneGraph.AttachTo(none);
    EXPECT_EQ(noneGraph.Frame({0}), Fired{"Exit On"});
    EXPECT_EQ(none->GetCurrentMesh(), nullptr);
}

// Input 0 switches the progressive mesh on or off and is left unset for the first run, so the
// block's default is to create it. Inputs 1 and 2 are the geomorph switch and its step.
TEST_F(LODBlocksTest, SetProgressiveMeshOptionsMakesAndUndoesTheProgressiveMesh) {
    ZMMesh *mesh = Box("Box");
    ZMBlockGraph graph(Context());
    ZMBehavior *block = Graph(graph, "Set Progressive Mesh Options", mesh);
    graph.SetInput<BOOL>(block, 1, TRUE);
    graph.SetInput(block, 2, 3);
    EXPECT_EQ(graph.Frame({0}), Fired{"Out"});
    EXPECT_TRUE(mesh->IsPM());
    EXPECT_TRUE(mesh->IsPMGeoMorphEnabled());
    EXPECT_EQ(mesh->GetPMGeoMorphStep(), 3);
    graph.SetInput<BOOL>(block, 0, FALSE);
    EXPECT_EQ(graph.Frame({0}), Fired{"Out"});
    EXPECT_FALSE(mesh->IsPM());

    ZMBlockGraph without(Context());
    Graph(without, "Set Progressive Mesh Options", nullptr);
    EXPECT_EQ(without.Frame({0}), Fired{});
}

TEST_F(LODBlocksTest, ThePlayerSendsNoSettingsMessageButCreationAppliesTheMask) {
    ZMBlockGraph graph(Context());
    ZMBehavior *block = Graph(graph, "LOD Manager Options", nullptr);
    ZMDWORD mask = 2;
    // Writing the parameter directly changes the mask without telling the block, unlike
    // SetSetting, after which the inputs follow at once. The inputs therefore match the mask only
    // after the creation callback: 2 is bit 1, so input 1 alone stays enabled.
    block->SetLocalParameterValue(0, &mask, sizeof(mask));
    EXPECT_EQ(graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_RESET), 0);
    EXPECT_TRUE(block->GetInputParameter(0)->IsEnabled()) << "other messages change nothing";
    graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_CREATE);
    EXPECT_FALSE(block->GetInputParameter(0)->IsEnabled());
    EXPECT_TRUE(block->GetInputParameter(1)->IsEnabled());
    EXPECT_FALSE(block->GetInputParameter(2)->IsEnabled());
}

} // namespace
