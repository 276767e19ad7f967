// "Planar Filter" and "Global Blur" in a graph: the filter's quad over the
// view after the sprites, its blend over a finished OpenGL frame, and the
// blur's background clearing and random opacity.

#include "blocks/visuals/VisualsLibrary.h"
#include "engine/core/ZMScene.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMFrameLoop.h"
#include "engine/testing/rasterizers/ZMRecordingRasterizer.h"
#include "engine/testing/render/ZMGLTestRenderContext.h"
#include "foundation/math/YxRandom.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMCamera.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Runs the two full-view blocks in a live graph and checks what reaches the renderer. The FullView
// fixture puts one block in an active script and steps it frame by frame; tests activate an input
// or send a callback, call Frame(), then inspect the result. The recording rasterizer supplies the
// drawn quads as a call log, while the pixel test reads back an OpenGL surface. Inputs take effect
// when a frame runs, so activation comes before Frame() and the checks after it.
ZMBlockTestModule VisualsModule() {
    return {"Visuals", 1, Visuals::ZMGetPluginInfo, Visuals::RegisterBehaviorDeclarations};
}

// The fans of 4 corners drawn in the frame.
std::vector<const ZMRasterizerCall *> Fans(const ZMRasterizerCallLog &iLog) {
    // The pointers refer to records inside the log, so they must be used before the next Frame()
    // of the fixture, which clears it.
    std::vector<const ZMRasterizerCall *> fans;
    for (const ZMRasterizerCall &call : iLog.GetCalls())
        if (call.name == "DrawPrimitive" && call.args[0] == YXPRIMITIVE_TRIANGLEFAN && call.args[2] == 4)
            fans.push_back(&call);
    return fans;
}

// The stride is in bytes, hence the step through a BYTE pointer; it lets the same helper read
// packed and interleaved vertex data.
DWORD Word(const YxStridedData &iData, int iIndex) {
    return *reinterpret_cast<const DWORD *>(static_cast<const BYTE *>(iData.Ptr) + iIndex * iData.Stride);
}

// Shared setup for one block with its inputs and outputs mirrored on the graph, so that index 0 of
// the graph is index 0 of the block. The derived classes choose the block's name and the renderer.
class FullView : public ::testing::Test {
protected:
    explicit FullView(const char *iBlock, ZMBlockTestRender iRender = ZMBlockTestRender::Recording)
        : m_Kit({.modules = {VisualsModule()}, .render = iRender}) {
        m_Block = m_Graph.AddBlock(iBlock);
        m_Graph.Mirror(m_Block);
        ZMBeObject *holder = m_Kit.MakeObject("Holder");
        m_Graph.AttachTo(holder);
        // The script is active in the level's scene, as a played composition's.
        m_Kit.LevelScene()->AddObjectToScene(holder, TRUE);
        m_Kit.LevelScene()->Activate(m_Graph.Graph(), FALSE);
        m_Loop.Watch(m_Graph);
    }
    // Clears the log first, so that fan counts refer to one frame and not to all frames so far.
    // The null check lets the OpenGL fixture use the same function.
    const ZMFrameRecord &Frame() {
        if (m_Kit.RasterizerLog())
            m_Kit.RasterizerLog()->Clear();
        return m_Loop.Frame();
    }

    // The graph and the loop are built from the kit's context, so the kit has to be declared
    // before them.
    ZMBlockTestContext m_Kit;
    ZMBlockGraph m_Graph{m_Kit.Context()};
    ZMFrameLoop m_Loop{m_Kit.Context(), m_Kit.Clock(), m_Kit.RenderContext()};
    ZMBehavior *m_Block = nullptr;
};

class PlanarFilter : public FullView {
protected:
    PlanarFilter() : FullView("Planar Filter") {}
};

TEST_F(PlanarFilter, OnDrawsOneQuadOverTheViewEachFrameUntilOff) {
    m_Graph.Activate(0);
    EXPECT_EQ(Frame().fired, std::vector<std::string>{"Exit On"});
    std::vector<const ZMRasterizerCall *> fans = Fans(*m_Kit.RasterizerLog());
    ASSERT_EQ(fans.size(), 1u);
    const ZMRecordedVertices &quad = fans[0]->vertices;
    EXPECT_EQ(quad.flags & 0xFFFF, 0x230u);
    EXPECT_EQ(quad.indices, (std::vector<WORD>{0, 1, 2, 3}));
    YxPrimitiveData data = quad.Data();
    YxRect view;
    m_Kit.RenderContext()->GetViewRect(view);
    // Clockwise on the screen from the top left, the order in which the fan's indices 0 to 3 visit
    // them.
    const float corners[4][2] = {
        {view.left, view.top}, {view.right, view.top}, {view.right, view.bottom}, {view.left, view.bottom}};
    for (int i = 0; i < 4; ++i) {
        const float *p = reinterpret_cast<const float *>(static_cast<const BYTE *>(data.Positions.Ptr) +
                                                         i * data.Positions.Stride);
        EXPECT_FLOAT_EQ(p[0], corners[i][0]) << i;
        EXPECT_FLOAT_EQ(p[1], corners[i][1]) << i;
        EXPECT_EQ(Word(data.Colors, i) & 0xFFFFFF, 0xFFFFFFu) << i;
        // The top byte is alpha: about 128 of 255, a half-opaque white. The tolerance of 1 allows
        // either rounding of one half.
        EXPECT_NEAR(double(Word(data.Colors, i) >> 24), 128, 1) << i;
        EXPECT_EQ(Word(data.SpecularColors, i), 0u) << i;
    }
    EXPECT_EQ(Fans(*m_Kit.RasterizerLog()).size(), 1u);
    // No input is activated for this frame, so the quad has to come from the callback left in
    // place by "On".
    Frame();
    EXPECT_EQ(Fans(*m_Kit.RasterizerLog()).size(), 1u) << "a permanent callback draws every frame";
    m_Graph.Activate(1);
    EXPECT_EQ(Frame().fired, std::vector<std::string>{"Exit Off"});
    // The frame that handles "Off" must already be free of the quad, not just the one after it.
    EXPECT_TRUE(Fans(*m_Kit.RasterizerLog()).empty());
}

TEST_F(PlanarFilter, PauseAndDeletionTakeTheCallbackAway) {
    m_Graph.Activate(0);
    Frame();
    m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_PAUSE);
    Frame();
    // The block still runs but added its callback on "On" only.
    EXPECT_TRUE(Fans(*m_Kit.RasterizerLog()).empty());
    // Resuming alone has to bring the quad back; "On" is not activated again.
    m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_RESUME);
    Frame();
    EXPECT_EQ(Fans(*m_Kit.RasterizerLog()).size(), 1u);
    m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_DELETE);
    Frame();
    EXPECT_TRUE(Fans(*m_Kit.RasterizerLog()).empty());
}

// The same block drawn by OpenGL, for checking the blended result instead of the submitted
// vertices.
class PlanarFilterPixels : public FullView {
protected:
    PlanarFilterPixels() : FullView("Planar Filter", ZMBlockTestRender::OpenGL) {}
};

TEST_F(PlanarFilterPixels, TheDefaultsTurnEveryPixelHalfWayToWhite) {
    if (!m_Kit.RenderContext())
        GTEST_SKIP() << "no OpenGL context here";
    const YxBbox box(YxVector(-1, -1, -1), YxVector(1, 1, 1));
    m_Kit.MakeEntity("Box", YxVector(0, 0, 4), nullptr, m_Kit.MakeBoxMesh("Box", box, 0xFF2060A0));
    // Square, so that the view fills the square surface.
    m_Kit.MakeCamera("Eye", YxVector(0, 0, 0), true)->SetAspectRatio(1, 1);
    // None of the colour channels is zero, so the area around the box counts as coloured in the
    // check at the end.
    m_Kit.RenderContext()->GetBackgroundMaterial()->SetDiffuse(YxColor(0.25f, 0.5f, 0.75f, 1));
    Frame();
    // Taken before the block is switched on, as the reference for the same scene without the
    // filter.
    const std::vector<DWORD> before = m_Kit.OpenGL()->ReadBack();
    m_Graph.Activate(0);
    EXPECT_EQ(Frame().fired, std::vector<std::string>{"Exit On"});
    const std::vector<DWORD> after = m_Kit.OpenGL()->ReadBack();
    ASSERT_EQ(before.size(), after.size());
    ASSERT_FALSE(before.empty());
    int coloured = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        coloured += (before[i] & 0xFFFFFF) != 0;
        for (int shift : {0, 8, 16}) {
            const int c = int((before[i] >> shift) & 0xFF), filtered = int((after[i] >> shift) & 0xFF);
            // Half way to white is the mean of the channel and 255: a channel of 0x20 (32) should
            // become 143, and 255 stays 255. The margin of 1 covers alpha being 128/255 and the
            // rounding of the blend. The alpha byte is not compared.
            ASSERT_LE(std::abs(filtered - (c + 255) / 2), 1)
                << i << " channel " << shift << ": " << std::hex << before[i] << " -> " << after[i];
        }
    }
    EXPECT_EQ(coloured, int(before.size())) << "every pixel has a colour of its own to blend";
}

class GlobalBlur : public FullView {
protected:
    GlobalBlur() : FullView("Global Blur") {}
    BOOL Clears() { return m_Kit.RenderContext()->GetClearBackground(); }
};

// Clearing must stop with the first input and return with the second, and also return when the
// block is paused or deleted while running. Otherwise the context would keep its background
// uncleared after the block has gone.
TEST_F(GlobalBlur, BackgroundClearingIsOffWhileStarted) {
    ASSERT_TRUE(Clears());
    m_Graph.Activate(0);
    EXPECT_TRUE(Frame().fired.empty()) << "the block has no outputs";
    EXPECT_FALSE(Clears());
    m_Graph.Activate(1);
    Frame();
    EXPECT_TRUE(Clears());
    EXPECT_TRUE(Fans(*m_Kit.RasterizerLog()).empty());

    struct Case {
        const char *what;
        ZMDWORD message;
    };
    for (const Case c :
         {Case{"pause", ZMBEHAVIOR_CALLBACK_PAUSE}, Case{"deletion", ZMBEHAVIOR_CALLBACK_DELETE}}) {
        // Each round starts the block again. The pause is not followed by a resume, so the second
        // round also shows that activation works after a pause.
        m_Graph.Activate(0);
        Frame();
        ASSERT_FALSE(Clears()) << c.what;
        m_Graph.SendCallback(m_Block, c.message);
        // Checked before the next frame: the callback itself must restore the clearing.
        EXPECT_TRUE(Clears()) << c.what;
        Frame();
        EXPECT_TRUE(Fans(*m_Kit.RasterizerLog()).empty()) << c.what;
    }
}

// Alpha is 0.01 + 0.0002 times the low ten bits of a random number, so it runs from 0.01 to
// 0.2146; low bits of 500 give 0.11.
TEST_F(GlobalBlur, TheQuadTakesTheMaterialsColourWithARandomLowAlpha) {
    auto *material = static_cast<ZMMaterial *>(m_Kit.Context().CreateObject(ZMCID_MATERIAL, "Blur"));
    material->SetDiffuse(YxColor(0.2f, 0.4f, 0.6f, 1));
    m_Graph.SetObject(m_Block, 0, material);
    m_Graph.Activate(0);
    Frame();
    for (unsigned seed : {1u, 77u, 4096u}) {
        // Seeding, drawing one number and seeding again lets the test know the number the block
        // will get. This holds as long as the block's draw is the first one in the frame.
        YxSrand(seed);
        const int r = YxRand();
        YxSrand(seed);
        Frame();
        std::vector<const ZMRasterizerCall *> fans = Fans(*m_Kit.RasterizerLog());
        ASSERT_EQ(fans.size(), 1u);
        EXPECT_EQ(fans[0]->vertices.flags & 0xFFFF, 0x210u);
        const YxPrimitiveData data = fans[0]->vertices.Data();
        const DWORD expected = YxColor(0.2f, 0.4f, 0.6f, 0.01f + 0.0002f * float(r & 1023)).GetRGBA();
        // One random number serves the whole quad, so the four corners must carry the same packed
        // colour.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Word(data.Colors, i), expected) << seed << " corner " << i;
    }
}

} // namespace
