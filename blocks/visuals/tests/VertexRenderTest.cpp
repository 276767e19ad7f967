// "Vertex Render" and "Motion Blur" on an owner drawn on the recording
// render context: what each draws in place of the owner's mesh, and what
// gives the owner its own drawing back.

#include "blocks/visuals/VisualsLibrary.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMScene.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMFrameLoop.h"
#include "engine/testing/rasterizers/ZMRecordingRasterizer.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMCamera.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Matches by prefix, since rfind from position 0 can only find the name at its start, so each
// variant of DrawPrimitive counts. The pointers lead into the log's own entries: use them before
// the next Frame() clears the log.
std::vector<const ZMRasterizerCall *> Draws(const ZMRasterizerCallLog &iLog) {
    std::vector<const ZMRasterizerCall *> draws;
    for (const ZMRasterizerCall &call : iLog.GetCalls())
        if (call.name.rfind("DrawPrimitive", 0) == 0)
            draws.push_back(&call);
    return draws;
}

// Base of both blocks' tests: it puts an owner in the level, in the active scene and in the render
// context, and hangs the block's graph on it. A test sets the mesh, activates the block and runs
// Frame, then reads what that frame recorded.
class OwnerDrawing : public ::testing::Test {
protected:
    // The owner is in the scene and active before the graph is attached to it and activated in
    // turn. iMesh may be null; both derived fixtures pass null and set a mesh afterwards.
    OwnerDrawing(const char *iBlock, ZMMesh *iMesh) {
        m_Kit.MakeCamera("Eye", YxVector(0, 0, -10), true);
        m_Owner = static_cast<ZM3dEntity *>(m_Kit.Context().CreateObject(ZMCID_3DOBJECT, "Owner"));
        m_Owner->SetCurrentMesh(iMesh);
        m_Kit.Level()->AddObject(m_Owner);
        m_Kit.LevelScene()->AddObjectToScene(m_Owner, TRUE);
        m_Kit.LevelScene()->Activate(m_Owner, FALSE);
        m_Kit.RenderContext()->AddObject(m_Owner);
        m_Block = m_Graph.AddBlock(iBlock);
        m_Graph.Mirror(m_Block);
        m_Graph.AttachTo(m_Owner);
        m_Kit.LevelScene()->Activate(m_Graph.Graph(), FALSE);
        m_Loop.Watch(m_Graph);
    }
    // The log is emptied first, so after several frames it holds the calls of the last one only.
    const ZMFrameRecord &Frame() {
        m_Kit.RasterizerLog()->Clear();
        return m_Loop.Frame();
    }
    // A mesh of that many vertices along a line, no faces.
    ZMMesh *PointMesh(int iCount) {
        auto *mesh = static_cast<ZMMesh *>(m_Kit.Context().CreateObject(ZMCID_MESH, "Points"));
        mesh->SetVertexCount(iCount);
        for (int i = 0; i < iCount; ++i) {
            const YxVector p(0.01f * float(i), 0, 0);
            mesh->SetVertexPosition(i, &p);
        }
        return mesh;
    }

    // Declared first because the graph and the loop are built from its context.
    ZMBlockTestContext m_Kit{
        {.modules = {{"Visuals", 1, Visuals::ZMGetPluginInfo, Visuals::RegisterBehaviorDeclarations}},
         .render = ZMBlockTestRender::Recording}};
    ZMBlockGraph m_Graph{m_Kit.Context()};
    ZMFrameLoop m_Loop{m_Kit.Context(), m_Kit.Clock(), m_Kit.RenderContext()};
    ZM3dEntity *m_Owner = nullptr;
    ZMBehavior *m_Block = nullptr;
};

// Input positions of "Vertex Render", counted from zero.
enum { kLightTexture, kLightSize, kFogInfluence };
// Local positions of the same block. They mix settings that a test writes, such as
// kUseVertexWeight, with state the block keeps, such as kIsLighting and kLightMaterial.
enum { kSprite, kLightMaterial, kIsLighting, kUseVertexColor, kUseVertexWeight, kSpecificMaterial };

class VertexRender : public OwnerDrawing {
protected:
    // No mesh can be passed here: the kit that makes meshes is a member of the base and does not
    // exist until the base is built.
    VertexRender() : OwnerDrawing("Vertex Render", nullptr) {}
    void Use(ZMMesh *iMesh) { m_Owner->SetCurrentMesh(iMesh); }
};

TEST_F(VertexRender, AThousandVerticesDrawFourThousandCornersAndSixThousandIndices) {
    Use(PointMesh(1000));
    m_Graph.Activate(0);
    EXPECT_EQ(Frame().fired, std::vector<std::string>{"Out (Loop)"});
    std::vector<const ZMRasterizerCall *> draws = Draws(*m_Kit.RasterizerLog());
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->args[0], DWORD(YXPRIMITIVE_TRIANGLELIST));
    EXPECT_EQ(draws[0]->args[2], 6000u);
    EXPECT_EQ(draws[0]->vertices.count, 4000);
    // Each vertex becomes a square of 4 corners and 6 indices. Square 7 starts at index 42 and at
    // corner 28, so its two triangles are 28, 29, 30 and 28, 30, 31.
    const std::vector<WORD> &indices = draws[0]->vertices.indices;
    ASSERT_EQ(indices.size(), 6000u);
    EXPECT_EQ(std::vector<WORD>(indices.begin() + 6 * 7, indices.begin() + 6 * 8),
              (std::vector<WORD>{28, 29, 30, 28, 30, 31}));
    // The block marks the mesh as transparent while it draws; the test of Off checks that the mark
    // is gone again.
    EXPECT_TRUE(m_Owner->GetCurrentMesh()->IsTransparent());
}

// 16-bit indices reach 16,383 squares: more vertices draw in batches.
TEST_F(VertexRender, MoreVerticesThanSixteenBitIndicesReachDrawInBatches) {
    Use(PointMesh(20000));
    m_Graph.Activate(0);
    Frame();
    std::vector<const ZMRasterizerCall *> draws = Draws(*m_Kit.RasterizerLog());
    ASSERT_EQ(draws.size(), 2u);
    // 16,383 squares have 65,532 corners, so the highest index is 65,531 and still fits in a WORD.
    // The second batch takes the 3,617 squares left over, and its corners count from its own
    // start.
    EXPECT_EQ(draws[0]->vertices.count, 4 * 16383);
    EXPECT_EQ(draws[0]->args[2], 6u * 16383);
    EXPECT_EQ(draws[1]->vertices.count, 4 * (20000 - 16383));
    EXPECT_EQ(*std::max_element(draws[0]->vertices.indices.begin(), draws[0]->vertices.indices.end()),
              WORD(4 * 16383 - 1));
}

TEST_F(VertexRender, LightSizeTwoGivesSquaresOfSideTwoAndMissingWeightsActAsNone) {
    ZMMesh *mesh = PointMesh(1);
    Use(mesh);
    m_Graph.SetInput(m_Block, kLightSize, 2.0f);
    // PointMesh sets positions and no weights, so this asks for weights the mesh lacks; the
    // squares must then keep the full light size.
    m_Graph.SetSetting(m_Block, kUseVertexWeight, TRUE);
    m_Graph.Activate(0);
    Frame();
    std::vector<const ZMRasterizerCall *> draws = Draws(*m_Kit.RasterizerLog());
    ASSERT_EQ(draws.size(), 1u);
    const YxPrimitiveData data = draws[0]->vertices.Data();
    // The stride is in bytes, so the step to corner i is taken on a BYTE pointer before the cast
    // to a vector.
    auto corner = [&](int i) {
        return *reinterpret_cast<const YxVector *>(static_cast<const BYTE *>(data.Positions.Ptr) +
                                                   i * data.Positions.Stride);
    };
    EXPECT_NEAR(Magnitude(corner(1) - corner(0)), 2, 1e-4f);
    EXPECT_NEAR(Magnitude(corner(2) - corner(1)), 2, 1e-4f);
    // Corners 0 and 2 lie opposite each other. With two sides of 2, a diagonal of about 2.83
    // proves the right angle, which the sides alone would not.
    EXPECT_NEAR(Magnitude(corner(2) - corner(0)), 2 * std::sqrt(2.0f), 1e-4f);
}

TEST_F(VertexRender, OffAndPauseGiveTheOwnerItsDrawingBack) {
    Use(m_Kit.MakeBoxMesh("Box", YxBbox(YxVector(-1, -1, -1), YxVector(1, 1, 1))));
    m_Graph.Activate(0);
    Frame();
    // Proves that the block was drawing, so that the false after Off means a change.
    ASSERT_TRUE(m_Graph.Local<BOOL>(m_Block, kIsLighting));
    m_Graph.Activate(1);
    Frame();
    EXPECT_FALSE(m_Graph.Local<BOOL>(m_Block, kIsLighting));
    EXPECT_FALSE(m_Owner->GetCurrentMesh()->IsTransparent());
    // Having no callback container at all is accepted too, as it equally leaves the owner its own
    // drawing.
    EXPECT_EQ(m_Owner->GetCallBacks() ? m_Owner->GetCallBacks()->GetRenderCallBack() : nullptr, nullptr);
    m_Graph.Activate(0);
    Frame();
    // No frame runs after the message, so the handler itself has to remove the render callback.
    m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_PAUSE);
    EXPECT_EQ(m_Owner->GetCallBacks()->GetRenderCallBack(), nullptr);
}

TEST_F(VertexRender, DeletionDestroysTheLightMaterialAndTheCallbackFindsNoBlock) {
    Use(PointMesh(3));
    // The material is there before the first activation: adding the block is enough to make it.
    auto *material = static_cast<ZMMaterial *>(m_Block->GetLocalParameterObject(kLightMaterial));
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->GetName(), "MLMaterial");
    // Comparing with the whole mask asks for each of its bits, where a test for non-zero would
    // pass with just one.
    EXPECT_EQ(material->GetObjectFlags() & ZM_OBJECT_NOTTOBELISTEDANDSAVED,
              ZMDWORD(ZM_OBJECT_NOTTOBELISTEDANDSAVED));
    // Kept because the material is gone after the delete message, and only its id can still be
    // asked for.
    const ZM_ID id = material->GetID();
    m_Graph.Activate(0);
    Frame();
    m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_DELETE);
    EXPECT_EQ(m_Kit.Context().GetObject(id), nullptr);
    EXPECT_EQ(m_Owner->GetCallBacks()->GetRenderCallBack(), nullptr);
}

class MotionBlur : public OwnerDrawing {
protected:
    // The mesh and its material come after the base, which owns the kit. The alpha of 0.8 is the
    // value the ramps scale down and the one that must be back after drawing.
    MotionBlur() : OwnerDrawing("Motion Blur", nullptr) {
        m_Material = static_cast<ZMMaterial *>(m_Kit.Context().CreateObject(ZMCID_MATERIAL, "Skin"));
        m_Material->SetDiffuse(YxColor(1, 1, 1, 0.8f));
        m_Owner->SetCurrentMesh(m_Kit.MakeBoxMesh("Box", YxBbox(YxVector(-1, -1, -1), YxVector(1, 1, 1)),
                                                  0xFFFFFFFF, m_Material));
        // Lit, so that each drawing sets the material's colours on the device.
        m_Owner->GetCurrentMesh()->SetLitMode(YX_LITMESH);
    }
    // The draws' materials' alphas (the device's material sets) in order.
    std::vector<float> MaterialAlphas() {
        std::vector<float> alphas;
        for (const ZMRasterizerCall &call : m_Kit.RasterizerLog()->GetCalls())
            if (call.name == "SetMaterial" && (alphas.empty() || alphas.back() != call.material.Diffuse[3]))
                alphas.push_back(call.material.Diffuse[3]);
        return alphas;
    }
    // The draws of the owner's own drawing.
    size_t PlainDraws() {
        // Call it before the block is activated: the count is the unit in which the tests measure
        // the block's drawings.
        Frame();
        return Draws(*m_Kit.RasterizerLog()).size();
    }
    // Steps of 0.05 along x, so that a recorded x divided by 0.05 gives back the frame number.
    void MoveOwner(int iFrame) {
        const YxVector p(0.05f * float(iFrame), 0, 0);
        m_Owner->SetPosition(&p);
    }
    ZMMaterial *m_Material = nullptr;
};

TEST_F(MotionBlur, AStillOwnerIsDrawnOnceWithoutBlending) {
    const size_t plain = PlainDraws();
    ASSERT_GT(plain, 0u);
    m_Graph.Activate(0);
    EXPECT_EQ(Frame().fired, std::vector<std::string>{"Exit On"});
    // Eleven frames at one place in all, enough to fill the ten kept matrices with equal ones; the
    // owner must still be drawn just once.
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(Draws(*m_Kit.RasterizerLog()).size(), plain);
    EXPECT_EQ(m_Owner->GetMoveableFlags() & 0x10000, 0x10000u);
    EXPECT_FALSE(m_Material->AlphaBlendEnabled());
}

TEST_F(MotionBlur, AMovingOwnerIsDrawnAtEachKeptMatrixWithTheTwoRampsOfAlpha) {
    const size_t plain = PlainDraws();
    m_Graph.Activate(0);
    // Frames 0 to 11, two more than the ten matrices kept, so the oldest places have already been
    // dropped when the last frame is examined.
    for (int i = 0; i < 12; ++i) {
        MoveOwner(i);
        Frame();
    }
    ASSERT_EQ(Draws(*m_Kit.RasterizerLog()).size(), 10 * plain);
    // n is the number of kept matrices and d the place where the order splits: drawing goes from d
    // to the oldest, then from d - 1 down to the newest.
    const int n = 10, d = 3;
    std::vector<float> expected;
    // Falls from 0.8 at k = 3, 0.8 * 7 / 7, to about 0.114 at k = 9, 0.8 * 1 / 7.
    for (int k = d; k < n; ++k)
        expected.push_back(0.8f * float(n - k) / float(n - d));
    // Falls again for the newest matrices: 0.6 at k = 2, 0.4 at k = 1 and 0.2 at k = 0.
    for (int k = d - 1; k >= 0; --k)
        expected.push_back(0.8f * float(k + 1) / float(d + 1));
    const std::vector<float> alphas = MaterialAlphas();
    ASSERT_EQ(alphas.size(), expected.size());
    for (size_t i = 0; i < alphas.size(); ++i)
        EXPECT_NEAR(alphas[i], expected[i], 1e-5f) << i;
    // Each drawing at its kept matrix: the owner's place k frames ago.
    std::vector<float> places;
    for (const ZMRasterizerCall &call : m_Kit.RasterizerLog()->GetCalls())
        if (call.name == "SetTransformMatrix" && call.args[0] == YXTRANSFORM_WORLD)
            places.push_back(std::round(call.matrix[3][0] / 0.05f));
    // The whole run is 11, then 8 down to 2, then 9, 10, 11, and 11 once more.
    std::vector<float> kept = {11};
    for (int k = d; k < n; ++k)
        kept.push_back(float(11 - k));
    for (int k = d - 1; k >= 0; --k)
        kept.push_back(float(11 - k));
    kept.push_back(11);
    // The run must appear without gaps, but other world matrices may come before or after it in
    // the same frame.
    EXPECT_NE(std::search(places.begin(), places.end(), kept.begin(), kept.end()), places.end())
        << "the owner's matrix, the kept ones, then the owner's again";
    EXPECT_FLOAT_EQ(m_Material->GetDiffuse().a, 0.8f) << "the material is restored";
    EXPECT_FALSE(m_Material->AlphaBlendEnabled());
    EXPECT_EQ(m_Material->GetSourceBlend(), YXBLEND_ONE);
}

TEST_F(MotionBlur, TheTrailCountIsKeptBetweenOneAndThirty) {
    const size_t plain = PlainDraws();
    // The trail count given to the block and the number of drawings expected from it.
    struct Case {
        int trails;
        size_t draws;
    };
    // 50 is cut to 30, -3 is raised to 1 and 4 passes unchanged. The cases share one block, so
    // each also follows on from the history of the one before.
    for (const Case c : {Case{50, 30}, Case{-3, 1}, Case{4, 4}}) {
        m_Graph.SetInput(m_Block, 0, c.trails);
        m_Graph.Activate(0);
        // Forty frames are more than the upper bound of thirty, so even the longest history is
        // full of distinct places when the draws are counted.
        for (int i = 0; i < 40; ++i) {
            MoveOwner(i);
            Frame();
        }
        EXPECT_EQ(Draws(*m_Kit.RasterizerLog()).size(), c.draws * plain) << c.trails;
        // The stored history has the same size for each count, so changing the count does not
        // resize it.
        EXPECT_EQ(m_Block->GetLocalParameter(0)->GetDataSize(), 1924) << c.trails;
    }
}

TEST_F(MotionBlur, OffGivesBackTheOwnersDrawingAndItsRenderOrder) {
    m_Graph.Activate(0);
    // Lets the block switch on first, so that Off has a callback and a flag to take away.
    Frame();
    m_Graph.Activate(1);
    EXPECT_EQ(Frame().fired, std::vector<std::string>{"Exit Off"});
    EXPECT_EQ(m_Owner->GetMoveableFlags() & 0x10000, 0u);
    EXPECT_EQ(m_Owner->GetCallBacks()->GetRenderCallBack(), nullptr);
    EXPECT_FALSE(m_Graph.Local<BOOL>(m_Block, 1));
}

} // namespace
