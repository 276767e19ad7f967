// "Solid Trail" behind a box: the ribbon mesh it makes, how its pairs
// brighten toward the head, its frame delay, and what detachment leaves.

#include "blocks/visuals/VisualsLibrary.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMScene.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMFrameLoop.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

namespace {

// Input parameter indices for SetInput, in the order the block declares them.
enum { kWidthAttenuation, kLength, kColor, kFrameDelay, kTexture };
// Local parameter indices. The two points are vertex numbers in the owner's mesh, not positions.
enum { kObject, kFirstPoint, kSecondPoint, kFrameDelayCount, kActive };

// Attachment alone builds the ribbon, so the constructor stops there and does not activate the
// block. Tests that need a moving trail activate input 0 themselves.
class SolidTrail : public ::testing::Test {
protected:
    SolidTrail() {
        m_Owner = static_cast<ZM3dEntity *>(m_Kit.Context().CreateObject(ZMCID_3DOBJECT, "Blade"));
        // The mesh has to be set before AttachTo, since attachment reads its vertices and refuses
        // an owner without one. The box has three different edge lengths, which makes its longest
        // diagonal easy to tell from the others.
        m_Owner->SetCurrentMesh(
            m_Kit.MakeBoxMesh("Blade", YxBbox(YxVector(-1, -0.5f, -0.1f), YxVector(1, 0.5f, 0.1f))));
        m_Kit.Level()->AddObject(m_Owner);
        m_Kit.LevelScene()->Activate(m_Owner, FALSE);
        m_Block = m_Graph.AddBlock("Solid Trail");
        m_Graph.Mirror(m_Block);
        m_Graph.AttachTo(m_Owner);
        m_Loop.Watch(m_Graph);
    }
    // Read from the block on each call, so it turns null once detachment has cleared the
    // parameter.
    ZM3dEntity *Trail() { return dynamic_cast<ZM3dEntity *>(m_Block->GetLocalParameterObject(kObject)); }
    ZMMesh *Mesh() { return Trail() ? Trail()->GetCurrentMesh() : nullptr; }
    // The position in the trail mesh's own coordinates. The mesh must exist: after detachment
    // Mesh() is null and this must not be called.
    YxVector Vertex(int i) {
        YxVector p;
        Mesh()->GetVertexPosition(i, &p);
        return p;
    }

    ZMBlockTestContext m_Kit{
        {.modules = {{"Visuals", 1, Visuals::ZMGetPluginInfo, Visuals::RegisterBehaviorDeclarations}}}};
    ZMBlockGraph m_Graph{m_Kit.Context()};
    ZMFrameLoop m_Loop{m_Kit.Context(), m_Kit.Clock(), m_Kit.RenderContext()};
    ZM3dEntity *m_Owner = nullptr;
    ZMBehavior *m_Block = nullptr;
};

TEST_F(SolidTrail, AttachmentMakesARibbonOfFortyOnePairsBetweenTheFarthestVertices) {
    ASSERT_NE(Mesh(), nullptr);
    EXPECT_STREQ(Trail()->GetName(), "STEntity");
    EXPECT_STREQ(Mesh()->GetName(), "STMesh");
    // 41 pairs of two vertices make 82, and the 40 strips between neighbouring pairs take two
    // triangles each, which makes 80.
    ASSERT_EQ(Mesh()->GetVertexCount(), 82);
    ASSERT_EQ(Mesh()->GetFaceCount(), 80);
    for (int face : {0, 1, 38, 79}) {
        int a, b, c;
        Mesh()->GetFaceVertexIndex(face, a, b, c);
        // Triangles 2n and 2n + 1 fill the strip between pairs n and n + 1. Face 0 gives i = 1 and
        // corners 0, 2, 1; face 1 gives 2, 3, 1. The last, face 79, gives 80, 81, 79 and so
        // reaches the final vertex.
        const int i = face % 2 == 0 ? face + 1 : face;
        const std::vector<int> expected =
            face % 2 == 0 ? std::vector<int>{i - 1, i + 1, i} : std::vector<int>{i + 1, i + 2, i};
        EXPECT_EQ((std::vector<int>{a, b, c}), expected) << face;
    }
    // Pair 0 stands apart; from pair 1 on, v repeats 0, 0, 1, 1. The u coordinate is the side, so
    // each pair tested spans the whole width of the texture.
    const float v[] = {0, 0, 0, 1, 1, 0, 0, 1, 1};
    for (int k = 0; k < 9; ++k)
        for (int side = 0; side < 2; ++side) {
            float tu = -1, tv = -1;
            Mesh()->GetVertexTextureCoordinates(2 * k + side, &tu, &tv);
            EXPECT_EQ(tu, float(side)) << k;
            EXPECT_EQ(tv, v[k]) << k;
        }
    ZMMaterial *material = Mesh()->GetFaceMaterial(0);
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->GetName(), "STMaterial");
    // A blended surface that wrote depth could hide what is drawn behind it later, so blending is
    // on and depth writing off.
    EXPECT_TRUE(material->AlphaBlendEnabled());
    EXPECT_FALSE(material->ZWriteEnabled());
    // Opposite corners of the box, the first such pair found.
    YxVector first, second;
    // 5.04 is the squared diagonal of the 2 x 1 x 0.2 box, and any of its four diagonals would
    // satisfy it. Comparing lengths leaves the test independent of the vertex order.
    m_Owner->GetCurrentMesh()->GetVertexPosition(m_Graph.Local<int>(m_Block, kFirstPoint), &first);
    m_Owner->GetCurrentMesh()->GetVertexPosition(m_Graph.Local<int>(m_Block, kSecondPoint), &second);
    EXPECT_NEAR(SquareMagnitude(first - second), 4 + 1 + 0.04f, 1e-4f);
    // The last pair already spans the diagonal before any frame has run, so the ribbon is laid
    // over the owner on attachment.
    EXPECT_NEAR(SquareMagnitude(Vertex(80) - Vertex(81)), 4 + 1 + 0.04f, 1e-4f);
}

TEST_F(SolidTrail, AFullLengthLeavesTheTwoOldestPairsBlackAndBrightensTheRestInFortiethSteps) {
    m_Graph.SetInput(m_Block, kLength, 1.0f);
    m_Graph.SetInput(m_Block, kColor, YxColor(1, 1, 1, 1));
    m_Graph.Activate(0);
    EXPECT_EQ(m_Loop.Frame().fired, std::vector<std::string>{"ExitOn"});
    EXPECT_TRUE(m_Graph.Local<BOOL>(m_Block, kActive));
    for (int pair = 0; pair <= 40; ++pair) {
        // Pair 0 has the full colour. Pair 1 gets 38/40 = 0.95, about 242 of 255, and pair 39 gets
        // 0. The formula would give pair 40 a negative value, hence its own case. The tolerance of
        // 1.5 allows for rounding to a byte.
        const float c = pair == 0 ? 1.0f : pair == 40 ? 0.0f : float(39 - pair) / 40;
        for (int side = 0; side < 2; ++side) {
            const DWORD colour = Mesh()->GetVertexColor(2 * pair + side);
            // The fade is in the three colour bytes; the alpha byte stays full along the whole
            // trail.
            EXPECT_EQ(colour >> 24, 0xFFu) << pair;
            for (int shift : {0, 8, 16})
                EXPECT_NEAR(double((colour >> shift) & 0xFF), 255.0 * c, 1.5) << pair << " channel " << shift;
        }
    }
}

TEST_F(SolidTrail, AFrameDelayOfThreeMovesTheTrailEveryThirdFrame) {
    m_Graph.SetInput(m_Block, kFrameDelay, 3);
    m_Graph.Activate(0);
    std::vector<int> moved;
    for (int frame = 0; frame < 7; ++frame) {
        // The owner moves one unit before each frame, so a trail that stands still does so because
        // of the delay and not for want of movement.
        const YxVector p(0, float(frame + 1), 0);
        m_Owner->SetPosition(&p);
        const YxVector before = Vertex(0);
        m_Loop.Frame();
        if (SquareMagnitude(Vertex(0) - before) > 0)
            moved.push_back(frame);
    }
    // The first frame moves at once and the next two wait. Seven frames are needed to see the
    // interval twice.
    EXPECT_EQ(moved, (std::vector<int>{0, 3, 6}));
}

TEST_F(SolidTrail, OffHidesTheTrailAndDetachmentDestroysItsObjects) {
    m_Graph.Activate(0);
    m_Loop.Frame();
    EXPECT_TRUE(Trail()->IsVisible());
    // Switching off hides the trail but leaves its objects alive, which is why their ids can still
    // be collected below.
    m_Graph.Activate(1);
    EXPECT_EQ(m_Loop.Frame().fired, std::vector<std::string>{"ExitOff"});
    EXPECT_FALSE(Trail()->IsVisible());
    // The ids are taken before detachment, because afterwards neither Trail() nor Mesh() leads to
    // the objects any more.
    const ZM_ID ids[] = {Trail()->GetID(), Mesh()->GetID(), Mesh()->GetFaceMaterial(0)->GetID()};
    m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_DETACH);
    for (ZM_ID id : ids)
        EXPECT_EQ(m_Kit.Context().GetObject(id), nullptr) << id;
    EXPECT_EQ(m_Block->GetLocalParameterObject(kObject), nullptr);
}

TEST(SolidTrailAttachment, AnOwnerWithoutAMeshIsRefused) {
    ZMBlockTestContext kit(
        {.modules = {{"Visuals", 1, Visuals::ZMGetPluginInfo, Visuals::RegisterBehaviorDeclarations}}});
    ZMBlockGraph graph(kit.Context());
    ZMBehavior *block = graph.AddBlock("Solid Trail");
    auto *bare = static_cast<ZM3dEntity *>(kit.Context().CreateObject(ZMCID_3DOBJECT, "Bare"));
    // The block is in a graph that no object owns yet, so attachment has nothing to read a mesh
    // from.
    EXPECT_EQ(graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_ATTACH), 0xA004) << "no owner";
    // The graph is made a script before it is added, so that its type does not stand in the way
    // and the owner's missing mesh is what is tested.
    graph.Graph()->SetType(ZMBEHAVIORTYPE_SCRIPT);
    EXPECT_NE(bare->AddScript(graph.Graph()), ZMERR_OK) << "an owner without a mesh";
    // Neither refused attempt may leave a trail object behind in the block.
    EXPECT_EQ(block->GetLocalParameterObject(kObject), nullptr);
}

} // namespace
