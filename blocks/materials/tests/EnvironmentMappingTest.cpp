// "Environment Mapping" on a sphere drawn by the recording render context:
// the coordinates it computes before the drawing, and nothing once the
// behavior is gone.

#include "blocks/materials/tests/MaterialsFixture.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMScene.h"
#include "engine/testing/render/ZMTestEntities.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Fired = std::vector<std::string>;

// Runs the block on a sphere in front of a camera and checks the texture coordinates it leaves on
// the mesh. Mapping builds a graph with the block and a frame loop that also draws, Play runs one
// frame, and Range sums up the coordinates afterwards. The mesh starts out filled with 7, a value
// outside the mapping's range, so untouched vertices can be told from mapped ones. The enumerators
// are input positions of the block.
enum EnvironmentInput { kChannel, kOptions, kProjectionRef };

class EnvironmentMappingTest : public ::testing::Test {
protected:
    EnvironmentMappingTest()
        : m_Kit({.modules = {MaterialsModule()}, .render = ZMBlockTestRender::Recording}),
          m_Sphere(ZMCreateTestSphereMesh(&m_Kit.Context(), "Sphere", 1, 6, 8)) {
        m_Kit.MakeCamera("Camera", YxVector(0, 0, 0), true);
        m_Ball = static_cast<ZM3dEntity *>(m_Kit.Context().CreateObject(ZMCID_3DOBJECT, "Ball"));
        const YxVector position(0, 0, 6);
        m_Ball->SetPosition(&position);
        m_Ball->AddMesh(m_Sphere);
        m_Ball->SetCurrentMesh(m_Sphere, FALSE);
        EXPECT_EQ(m_Kit.Level()->AddObject(m_Ball), ZMERR_OK);
        m_Kit.LevelScene()->Activate(m_Ball, FALSE);
        m_Kit.RenderContext()->AddObject(m_Ball);
        for (int i = 0; i < m_Sphere->GetVertexCount(); ++i)
            m_Sphere->SetVertexTextureCoordinates(i, 7, 7);
    }
    // The block in a graph that is a script of an object of the level.
    ZMBehavior *Mapping(ZMDWORD iOptions, ZMObject *iTarget) {
        m_Graph = std::make_unique<ZMBlockGraph>(m_Kit.Context());
        ZMBehavior *block = m_Graph->AddBlock("Environment Mapping", iTarget);
        m_Graph->Mirror(block);
        m_Graph->SetInput(block, kOptions, iOptions);
        m_Graph->AttachTo(m_Kit.MakeObject("Owner"));
        m_Loop = std::make_unique<ZMFrameLoop>(m_Kit.Context(), m_Kit.Clock(), m_Kit.RenderContext());
        m_Loop->Watch(*m_Graph);
        return block;
    }
    ZMBehavior *Mapping(ZMDWORD iOptions) { return Mapping(iOptions, m_Ball); }
    // One frame, the block started in it when asked: behaviors, then drawing.
    Fired Play(bool iStart) {
        if (iStart)
            m_Graph->Activate(0);
        return m_Loop->Frame().fired;
    }
    std::pair<float, float> Range() const {
        // The start values lie beyond the filler 7 on both sides, so an unmapped mesh gives
        // exactly (7, 7). u and v share one range.
        float low = 9, high = -9;
        for (int i = 0; i < m_Sphere->GetVertexCount(); ++i) {
            float u = 0, v = 0;
            m_Sphere->GetVertexTextureCoordinates(i, &u, &v);
            low = std::min({low, u, v});
            high = std::max({high, u, v});
        }
        return {low, high};
    }

    // Declared first since m_Sphere is built from its context, and so destroyed last, after the
    // loop and the graph that use it.
    ZMBlockTestContext m_Kit;
    ZMMesh *m_Sphere;
    ZM3dEntity *m_Ball = nullptr;
    std::unique_ptr<ZMBlockGraph> m_Graph;
    std::unique_ptr<ZMFrameLoop> m_Loop;
};

TEST_F(EnvironmentMappingTest, TheCoordinatesOfUnitNormalsLieWithinTheTexturesMargin) {
    for (ZMDWORD options : {0u, 1u, 2u, 4u, 8u, 4u | 8u, 1u | 2u}) {
        SCOPED_TRACE(options);
        ZMBehavior *block = Mapping(options);
        EXPECT_EQ(Play(true), Fired{"Out"});
        EXPECT_EQ(m_Loop->LastResult(block), ZMBR_OK);
        const auto [low, high] = Range();
        // The coordinates are 0.5 plus or minus 0.45 times a component of the normal, which spans
        // 0.05 to 0.95; the 1e-5 allows for rounding.
        EXPECT_GE(low, 0.05f - 1e-5f);
        EXPECT_LE(high, 0.95f + 1e-5f);
        // Values on both sides of the centre rule out a mapping that puts every vertex on 0.5.
        EXPECT_LT(low, 0.5f);
        EXPECT_GT(high, 0.5f);
        for (int i = 0; i < m_Sphere->GetVertexCount(); ++i)
            m_Sphere->SetVertexTextureCoordinates(i, 7, 7);
        // This frame draws without activating the block, so the filler has to survive it.
        Play(false);
        EXPECT_EQ(Range(), std::make_pair(7.0f, 7.0f)) << "once per run of the block";
    }
}

TEST_F(EnvironmentMappingTest, TheNormalFacingTheCameraTakesTheCentre) {
    Mapping(0);
    Play(true);
    // The vertex whose normal points most towards the camera (-z).
    int facing = 0;
    // Above any component of a unit normal, so the first vertex is always taken.
    float best = 2;
    for (int i = 0; i < m_Sphere->GetVertexCount(); ++i) {
        YxVector normal;
        m_Sphere->GetVertexNormal(i, &normal);
        if (normal.z < best) {
            best = normal.z;
            facing = i;
        }
    }
    float u = 0, v = 0;
    m_Sphere->GetVertexTextureCoordinates(facing, &u, &v);
    YxVector normal;
    m_Sphere->GetVertexNormal(facing, &normal);
    // The mesh need not have a normal of exactly (0, 0, -1), which would give (0.5, 0.5), so the
    // expected values come from the normal found. v runs against y.
    EXPECT_NEAR(u, 0.5f + 0.45f * normal.x, 1e-4f);
    EXPECT_NEAR(v, 0.5f - 0.45f * normal.y, 1e-4f);
}

TEST_F(EnvironmentMappingTest, ABehaviorGoneBeforeTheDrawingChangesNothing) {
    ZMBehavior *block = Mapping(0);
    // Frames of behaviors alone, each drawn afterwards by hand: kept, the
    // block maps at the drawing; gone between its run and the drawing, it
    // leaves the coordinates.
    ZMFrameLoop behaviors(m_Kit.Context(), m_Kit.Clock());
    m_Graph->Activate(0);
    behaviors.Frame();
    ASSERT_EQ(m_Kit.RenderContext()->Render(), ZMERR_OK);
    // Shows that the mapping does happen while the block lives; without this, the final check
    // could pass for a block that never maps.
    ASSERT_LT(Range().second, 1.0f);
    for (int i = 0; i < m_Sphere->GetVertexCount(); ++i)
        m_Sphere->SetVertexTextureCoordinates(i, 7, 7);
    m_Graph->Activate(0);
    behaviors.Frame();
    // The block leaves the test graph and its parent graph before it is destroyed, and all of this
    // lies between its run and the drawing.
    m_Graph->Forget(block);
    m_Graph->Graph()->RemoveSubBehavior(block);
    m_Kit.Context().DestroyObject(block, 0);
    ASSERT_EQ(m_Kit.RenderContext()->Render(), ZMERR_OK);
    EXPECT_EQ(Range(), std::make_pair(7.0f, 7.0f));
}

TEST_F(EnvironmentMappingTest, WithoutTargetItIsATargetError) {
    ZMBehavior *block = Mapping(0, nullptr);
    Play(true);
    EXPECT_EQ(m_Loop->LastResult(block), ZMBR_TARGETERROR);
}

} // namespace
