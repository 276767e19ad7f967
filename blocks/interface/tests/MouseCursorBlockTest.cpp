// "Mouse Cursor" on the recording render context: the system cursor hidden
// and shown again, and the shadow and cursor quads drawn over the sprites at
// the window-relative mouse with the states of an alpha-blended quad.

#include "FontFixture.h"
#include "ScreenFixture.h"

#include "foundation/math/YxColor.h"
#include "rasterizers/common/ZMRasterizerTypes.h"
#include "render/engine/ZMTexture.h"

#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace {

// Input pins of the block by position, in the order its prototype declares them, because SetInput
// and SetObject address a pin by index alone.
enum { kTexture, kSize, kColor, kShadow, kShadowDistance, kShadowAngle, kShadowIntensity };

struct Quad {
    YxRect rect;
    float z;
    float rhw;
    DWORD color;
    std::vector<Yx2DVector> uv;
};

// Turns each DrawPrimitive in the log into one Quad and checks on the way that it is a four-vertex
// fan indexed 0 to 3. The colour comes from the first vertex, while z and rhw keep the value of
// the last one, so a quad whose vertices differ in these would not be noticed here.
std::vector<Quad> DrawnQuads(const ZMRasterizerCallLog &iLog) {
    std::vector<Quad> quads;
    for (const ZMRasterizerCall &call : iLog.GetCalls()) {
        if (call.name != "DrawPrimitive")
            continue;
        EXPECT_EQ(call.args[0], DWORD(YXPRIMITIVE_TRIANGLEFAN));
        EXPECT_EQ(call.vertices.indices, (std::vector<WORD>{0, 1, 2, 3}));
        const YxPrimitiveData data = call.vertices.Data();
        // The bounds start inside out, so the first vertex replaces both sides: with x = 40,
        // min(1e9, 40) and max(-1e9, 40) both give 40.
        Quad quad{YxRect(1e9f, 1e9f, -1e9f, -1e9f), 0, 0, *static_cast<const DWORD *>(data.Colors.Ptr), {}};
        for (int i = 0; i < data.VertexCount; ++i) {
            // The stride is in bytes, so the step to vertex i is made on a BYTE pointer before the
            // cast. The four floats are x, y, z and rhw.
            const auto *p = reinterpret_cast<const float *>(static_cast<const BYTE *>(data.Positions.Ptr) +
                                                            i * data.Positions.Stride);
            quad.rect = YxRect(std::min(quad.rect.left, p[0]), std::min(quad.rect.top, p[1]),
                               std::max(quad.rect.right, p[0]), std::max(quad.rect.bottom, p[1]));
            quad.z = p[2];
            quad.rhw = p[3];
            quad.uv.push_back(*reinterpret_cast<const Yx2DVector *>(
                static_cast<const BYTE *>(data.TexCoords[0].Ptr) + i * data.TexCoords[0].Stride));
        }
        quads.push_back(quad);
    }
    return quads;
}

void ExpectRect(const YxRect &iActual, float iLeft, float iTop, float iWidth, float iHeight) {
    EXPECT_NEAR(iActual.left, iLeft, 1e-3f);
    EXPECT_NEAR(iActual.top, iTop, 1e-3f);
    EXPECT_NEAR(iActual.right, iLeft + iWidth, 1e-3f);
    EXPECT_NEAR(iActual.bottom, iTop + iHeight, 1e-3f);
}

class MouseCursor : public ::testing::Test {
protected:
    MouseCursor() : m_Graph(m_World.Context()) {
        // With the window at (300, 200), a quad placed at the screen position instead of the
        // window-relative one would be off by that much.
        m_World.MoveWindow(300, 200);
        m_Block = m_Graph.AddBlock("Mouse Cursor");
        m_Graph.Mirror(m_Block);
        m_Texture = MakeTexture(m_World.Context(), "arrow", 8, 8);
        m_Graph.SetObject(m_Block, kTexture, m_Texture);
        m_World.Run(m_Graph);
    }
    // A frame with the mouse there, then what the cursor draws over the sprites.
    std::vector<Quad> FrameAt(const Yx2DVector &iMouse) {
        m_World.Next().mousePosition = iMouse;
        m_World.Loop().Frame();
        // Cleared after the frame, so that the log holds just what the post-sprite callbacks draw
        // and nothing the frame itself sent to the rasterizer.
        m_World.Log().Clear();
        // The callbacks are called directly, without a full render, so sprites and scene add no
        // primitives to the result.
        m_World.Render()->GetSpriteCallBacks().CallPostCallBacks(m_World.Render(), nullptr);
        return DrawnQuads(m_World.Log());
    }

    ScreenWorld m_World;
    ZMBlockGraph m_Graph;
    ZMBehavior *m_Block = nullptr;
    ZMTexture *m_Texture = nullptr;
};

TEST_F(MouseCursor, OnHidesTheSystemCursorAndDrawsTheQuadAtTheMouseEachFrame) {
    m_Graph.Activate(0);
    // Two channels are out of range on purpose. Red 1 gives FF, green 0.5 gives 127.5 cut to 7F,
    // blue -1 is raised to 00 and alpha 2 is lowered to FF, which makes 0xFFFF7F00.
    m_Graph.SetInput(m_Block, kColor, YxColor(1, 0.5f, -1, 2));
    std::vector<Quad> quads = FrameAt(Yx2DVector(40, 30));
    EXPECT_EQ(m_World.Input()->GetCursorCalls(), std::vector<BOOL>{FALSE});
    ASSERT_EQ(quads.size(), 1u) << "no shadow unless asked";
    // The mouse is the top-left corner of the quad, not its middle, and 32 by 32 is the default of
    // the size pin.
    ExpectRect(quads[0].rect, 40, 30, 32, 32);
    EXPECT_FLOAT_EQ(quads[0].z, 0.5f);
    EXPECT_FLOAT_EQ(quads[0].rhw, 1.0f);
    EXPECT_EQ(quads[0].color, 0xFFFF7F00u) << "channels clamped";
    ASSERT_EQ(quads[0].uv.size(), 4u);
    EXPECT_EQ(quads[0].uv[1].x, 1);
    EXPECT_EQ(quads[0].uv[1].y, 0);
    EXPECT_EQ(quads[0].uv[2].y, 1);

    quads = FrameAt(Yx2DVector(100, 90));
    ASSERT_EQ(quads.size(), 1u);
    ExpectRect(quads[0].rect, 100, 90, 32, 32);
    // The list still has one entry after a second frame: hiding belongs to the On input and is not
    // repeated while the block draws.
    EXPECT_EQ(m_World.Input()->GetCursorCalls(), std::vector<BOOL>{FALSE}) << "hidden once, on On";

    m_Graph.Activate(1);
    // After Off the same mouse position draws nothing, the cursor is shown once more and the block
    // no longer runs.
    EXPECT_TRUE(FrameAt(Yx2DVector(100, 90)).empty());
    EXPECT_EQ(m_World.Input()->GetCursorCalls(), (std::vector<BOOL>{FALSE, TRUE}));
    EXPECT_FALSE(m_Block->IsActive());
}

TEST_F(MouseCursor, TheShadowGoesFirstInBlackAwayFromTheAngle) {
    m_Graph.SetInput(m_Block, kShadow, TRUE);
    m_Graph.SetInput(m_Block, kSize, Yx2DVector(16, 24));
    m_Graph.Activate(0);
    const std::vector<Quad> quads = FrameAt(Yx2DVector(40, 30));
    ASSERT_EQ(quads.size(), 2u);
    // The default angle 120 degrees and distance 4.
    const float angle = 120 * std::numbers::pi_v<float> / 180;
    // The shadow is moved by minus the cosine and plus the sine. For 120 degrees and distance 4
    // that is +2 and about +3.46, so its corner lies near (42, 33.46), to the right of and below
    // the cursor because y grows downwards.
    ExpectRect(quads[0].rect, 40 - std::cos(angle) * 4, 30 + std::sin(angle) * 4, 16, 24);
    // The default intensity of 30 percent becomes the alpha of a black quad.
    EXPECT_EQ(quads[0].color, YxColor(0, 0, 0, 0.3f).GetRGBA());
    ExpectRect(quads[1].rect, 40, 30, 16, 24);
    EXPECT_EQ(quads[1].color, 0xFFFFFFFFu);
}

TEST_F(MouseCursor, TheQuadIsAlphaBlendedWithoutCullingOrDepthOverTheWholeWindow) {
    // A view rectangle smaller than the window shows whether the block widens the viewport for its
    // own drawing and puts the old rectangle back afterwards.
    m_World.Render()->SetViewRect(YxRect(10, 10, 50, 40));
    m_Graph.Activate(0);
    FrameAt(Yx2DVector(40, 30));
    std::map<DWORD, DWORD> states;
    std::map<std::pair<DWORD, DWORD>, DWORD> stages;
    const ZMRasterizerCall *viewport = nullptr;
    // Collects what is in force at the first draw: a later call for the same state overwrites the
    // earlier one, and the loop stops at the first DrawPrimitive, so states restored after it do
    // not count.
    for (const ZMRasterizerCall &call : m_World.Log().GetCalls()) {
        if (call.name == "DrawPrimitive")
            break;
        if (call.name == "SetRenderState")
            states[call.args[0]] = call.args[1];
        if (call.name == "SetTextureStageState")
            stages[{call.args[0], call.args[1]}] = call.args[2];
        if (call.name == "SetViewport")
            viewport = &call;
    }
    const std::map<DWORD, DWORD> expected = {{22, 1}, {19, 5}, {20, 6}, {27, 1}, {7, 0}, {14, 0}, {128, 0}};
    for (const auto &[state, value] : expected) {
        // Presence is checked first because operator[] would insert a 0 for a state that was not
        // set, and the expectations of 0 would then pass by accident.
        ASSERT_TRUE(states.count(state)) << "render state " << state;
        EXPECT_EQ(states[state], value) << "render state " << state;
    }
    const std::map<std::pair<DWORD, DWORD>, DWORD> expectedStages = {
        {{0, 39}, 4}, {{0, 16}, 1}, {{0, 17}, 1}, {{0, 24}, 0}, {{0, 11}, 0}, {{1, 40}, 0}};
    for (const auto &[key, value] : expectedStages) {
        ASSERT_TRUE(stages.count(key)) << "stage " << key.first << " state " << key.second;
        EXPECT_EQ(stages[key], value) << "stage " << key.first << " state " << key.second;
    }
    ASSERT_NE(viewport, nullptr);
    EXPECT_EQ(viewport->viewport.Width, DWORD(m_World.Render()->GetWidth()));
    EXPECT_EQ(viewport->viewport.X, 0u);
    YxRect view;
    m_World.Render()->GetViewRect(view);
    EXPECT_EQ(view.left, 10);
    EXPECT_EQ(view.bottom, 40) << "the view comes back";
}

TEST_F(MouseCursor, PauseAndDeactivationShowTheCursorAndResumingHidesItOnlyWhileActive) {
    const auto send = [&](ZMDWORD iMessage) { m_Graph.SendCallback(m_Block, iMessage); };
    // A resume sent before the first On must not hide the cursor, since the block has nothing on
    // screen to take its place.
    send(ZMBEHAVIOR_CALLBACK_RESUME);
    EXPECT_TRUE(m_World.Input()->GetCursorCalls().empty()) << "inactive: left alone";
    m_Graph.Activate(0);
    m_World.Loop().Frame();
    // Drops the FALSE recorded by On, so that the list below matches the five messages one to one.
    m_World.Input()->ClearCursorCalls();
    // The order matters: pause and script deactivation each show the cursor, and the message after
    // each hides it again. A new scene hides it too, though no message showed it just before.
    for (ZMDWORD message :
         {ZMBEHAVIOR_CALLBACK_PAUSE, ZMBEHAVIOR_CALLBACK_RESUME, ZMBEHAVIOR_CALLBACK_DEACTIVATESCRIPT,
          ZMBEHAVIOR_CALLBACK_ACTIVATESCRIPT, ZMBEHAVIOR_CALLBACK_NEWSCENE})
        send(message);
    EXPECT_EQ(m_World.Input()->GetCursorCalls(), (std::vector<BOOL>{TRUE, FALSE, TRUE, FALSE, FALSE}));
}

} // namespace
