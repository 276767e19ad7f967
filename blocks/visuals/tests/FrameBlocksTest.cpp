// The render options, statistics, frame rate and score blocks in graphs run
// on a recording render context.

#include "blocks/visuals/VisualsLibrary.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMContext.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMFrameLoop.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZMSprite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the blocks in a graph and reads the results from their outputs, the render context or the
// sprites they move. Some tests call Frame with the input indexes to fire. Others attach the graph
// to an owner, let a frame loop watch it, activate an input and then run frames, in that order.
// The fixture holds the kit and the graph; a derived fixture adds the digit sprites and a loop for
// the score block, and the drawing counts use a kit of their own because they need OpenGL.
ZMBlockTestModule Module() {
    return {"Visuals", 1, Visuals::ZMGetPluginInfo, Visuals::RegisterBehaviorDeclarations};
}

class FrameBlocksTest : public ::testing::Test {
protected:
    // Mirroring follows at once, so that tests can fire the block's inputs by index through
    // m_Graph and get the names of its outputs back.
    ZMBehavior *Block(const char *iName) {
        ZMBehavior *block = m_Graph.AddBlock(iName);
        m_Graph.Mirror(block);
        return block;
    }
    ZM2_3D::ZMRenderContext *Render() { return m_Kit.RenderContext(); }

    // Declared before m_Graph, whose initialiser takes the context from it; members are destroyed
    // in reverse, so the graph goes first.
    ZMBlockTestContext m_Kit{{.modules = {Module()}, .render = ZMBlockTestRender::Recording}};
    ZMBlockGraph m_Graph{m_Kit.Context()};
};

TEST_F(FrameBlocksTest, FPSWritesTheFrameRateOfTheFrame) {
    ZMBehavior *block = Block("FPS");
    m_Graph.AttachTo(m_Kit.MakeObject("Owner"));
    ZMFrameLoop loop(m_Kit.Context(), m_Kit.Clock(), Render());
    loop.Watch(m_Graph);
    m_Graph.Activate(0);
    // At 20 ms a frame the rate is 1000 / 20 = 50. The assertion stops the test if the step
    // differs, since the expected 50 would no longer follow.
    ASSERT_EQ(loop.GetStep(), 20);
    EXPECT_EQ(loop.Run(1).fired, std::vector<std::string>{"Out"});
    EXPECT_FLOAT_EQ(m_Graph.Output<float>(block, 0), 50.0f);
}

TEST_F(FrameBlocksTest, SetRenderOptionsClearingTheCameraRatioGivesTheWholeWindow) {
    ZMBehavior *block = Block("Set Render Options");
    // Bit 8 is the camera ratio option. It has to be on beforehand, because the block resets the
    // view rectangle when the option goes from on to off.
    Render()->SetRenderOptions(Render()->GetRenderOptions() | 8);
    Render()->SetViewRect(YxRect(5, 5, 20, 20));
    // The sum is 49, without bit 8. The context must end up with exactly this value, so the block
    // replaces the old flags and does not merge them.
    const ZMDWORD options = 1 | 16 | 32;
    m_Graph.SetInput(block, 0, options);
    m_Graph.SetInput(block, 1, 1);
    m_Graph.SetInput(block, 2, BOOL(FALSE));
    m_Graph.SetInput(block, 3, BOOL(TRUE));
    EXPECT_EQ(m_Graph.Frame({0}), std::vector<std::string>{"Out"});
    EXPECT_EQ(Render()->GetRenderOptions(), options);
    YxRect view;
    Render()->GetViewRect(view);
    EXPECT_FLOAT_EQ(view.left, 0);
    EXPECT_FLOAT_EQ(view.top, 0);
    EXPECT_FLOAT_EQ(view.GetWidth(), float(Render()->GetWidth()));
    EXPECT_FLOAT_EQ(view.GetHeight(), float(Render()->GetHeight()));
    // The starting values are the opposite of what is expected, so a call that left them unwritten
    // would fail the checks.
    int shade = -1;
    BOOL textures = TRUE, wireframe = FALSE;
    Render()->GetRenderModeOverride(&shade, &textures, &wireframe);
    EXPECT_EQ(shade, 1);
    EXPECT_FALSE(textures);
    EXPECT_TRUE(wireframe);

    // The same options again leave a view rectangle set since alone.
    Render()->SetViewRect(YxRect(2, 2, 30, 30));
    // Bit 8 is already off, so nothing is switched off this time and left stays 2 instead of
    // returning to 0.
    m_Graph.Frame({0});
    Render()->GetViewRect(view);
    EXPECT_FLOAT_EQ(view.left, 2);
}

// Marks an output as not written; a negative number cannot be mistaken for a time or a count.
constexpr float kUntouched = -7;

TEST_F(FrameBlocksTest, StatisticsWritesOnlyTheChosenOutputs) {
    ZMBehavior *block = Block("Statistics");
    for (int i = 1; i <= 8; ++i)
        block->SetOutputParameterValue(i, &kUntouched, sizeof(float));
    // Local 1 is "General Time", whose third name is Rendering. The third bit is 4, and the times
    // start at output 1, so this choice leaves output 3 as the one time to be written.
    const ZMDWORD renderingOnly = 4;
    block->SetLocalParameterValue(1, &renderingOnly, sizeof(renderingOnly));
    EXPECT_EQ(m_Graph.Frame({0}), std::vector<std::string>{"Exit On"});
    EXPECT_TRUE(m_Kit.Context().IsProfilingEnabled());
    // The first frame switches profiling on; this one runs with it already enabled and without
    // firing an input again.
    m_Graph.Frame();
    EXPECT_NE(m_Graph.Output<float>(block, 3), kUntouched);
    for (int i : {1, 2, 4, 5, 6, 7, 8})
        EXPECT_EQ(m_Graph.Output<float>(block, i), kUntouched) << i;

    // The outputs are enabled or disabled in answer to this callback, so it must follow the change
    // to the local.
    m_Graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_SETTINGSEDITED);
    for (int i = 0; i < 25; ++i) {
        // Output 0 is the frame rate and 3 the chosen time. The outputs from 9 up belong to the
        // other settings, whose defaults select everything. Disabled outputs keep their index: 2
        // is off, yet 3 is still the rendering time.
        const bool enabled = i == 0 || i == 3 || i >= 9;
        EXPECT_EQ(block->IsOutputParameterEnabled(i) != FALSE, enabled) << i;
    }

    EXPECT_EQ(m_Graph.Frame({1}), std::vector<std::string>{"Exit Off"});
    EXPECT_FALSE(m_Kit.Context().IsProfilingEnabled());
}

TEST_F(FrameBlocksTest, StatisticsCountsTheBehaviorStep) {
    ZMBehavior *block = Block("Statistics");
    m_Graph.AttachTo(m_Kit.MakeObject("Owner"));
    ZMFrameLoop loop(m_Kit.Context(), m_Kit.Clock(), Render());
    loop.Watch(m_Graph);
    m_Graph.Activate(0);
    loop.Run(3);
    // The block itself runs in every profiled frame.
    EXPECT_GE(m_Graph.Output<int>(block, 11), 1);
    // Output 9 counts active objects, and the graph's owner is one. The check is a lower bound, so
    // other activity in the context does not break it.
    EXPECT_GE(m_Graph.Output<int>(block, 9), 1);
    EXPECT_FLOAT_EQ(m_Graph.Output<float>(block, 0), 50.0f);
}

TEST_F(FrameBlocksTest, StatisticsGivesTheRenderingBufferMemory) {
    ZMBehavior *block = Block("Statistics");
    m_Graph.Frame({0});
    int colour = 0, depth = 0;
    Render()->GetPixelFormat(&colour, &depth);
    // Bits per pixel are one depth and two colour buffers, and the shift by 3 turns bits into
    // bytes. With 32 bit colour and 24 bit depth, 64 * 64 * 88 >> 3 gives 45056.
    const float expected = float((64 * 64 * (depth + 2 * colour)) >> 3);
    EXPECT_FLOAT_EQ(m_Graph.Output<float>(block, 24), expected);
}

// The rasterizer context counts what the OpenGL driver draws; the block
// reports the last frame drawn before it runs.
TEST(StatisticsOfDrawing, TheRenderCountsAreThoseOfTheLastFrame) {
    ZMBlockTestContext kit({.modules = {Module()}, .render = ZMBlockTestRender::OpenGL});
    ZM2_3D::ZMRenderContext *render = kit.RenderContext();
    ASSERT_NE(render, nullptr);
    kit.MakeEntity("Quad", YxVector(0, 0, 10), nullptr, kit.MakeQuadMesh("Quad", 1.0f));
    ZMBlockGraph graph(kit.Context());
    ZMBehavior *block = graph.AddBlock("Statistics");
    graph.Mirror(block);
    graph.AttachTo(kit.MakeObject("Owner"));
    ZMFrameLoop loop(kit.Context(), kit.Clock(), render);
    loop.Watch(graph);
    // The float's bytes go into integer outputs, where they read as a large negative number. The
    // zeros expected below for lines and points must therefore have been written by the block.
    for (int i = 14; i <= 18; ++i)
        block->SetOutputParameterValue(i, &kUntouched, sizeof(float));
    graph.Activate(0);
    // The block runs before the drawing of its own frame, so the second frame reports the quad
    // drawn in the first.
    loop.Run(2);
    enum { kFaces = 14, kLines, kPoints, kObjects, kVertices };
    // A quad is two triangles on four vertices, drawn as one object.
    EXPECT_EQ(graph.Output<int>(block, kFaces), 2);
    EXPECT_EQ(graph.Output<int>(block, kLines), 0);
    EXPECT_EQ(graph.Output<int>(block, kPoints), 0);
    EXPECT_EQ(graph.Output<int>(block, kObjects), 1);
    EXPECT_EQ(graph.Output<int>(block, kVertices), 4);
}

// Adds what the score block needs to draw: an owner, a watched loop and sprites. The base is
// constructed first, so m_Kit and m_Graph are ready for the initialisers and the constructor.
// m_Sprites[n] is the sprite of digit n as long as Digits is called once per test, because it
// appends.
class DisplayScoreTest : public FrameBlocksTest {
protected:
    DisplayScoreTest() {
        m_Graph.AttachTo(m_Owner);
        m_Loop.Watch(m_Graph);
    }
    ZMSprite *Sprite(const std::string &iName) {
        auto *sprite = static_cast<ZMSprite *>(m_Kit.Context().CreateObject(ZMCID_SPRITE, iName.c_str()));
        // The width of 10 is the distance between neighbouring digits that the tests expect.
        sprite->Create(10, 10);
        sprite->SetSize(Yx2DVector(10, 10));
        return sprite;
    }
    void Digits(const std::string &iPrefix, const std::string &iSuffix, int iCount) {
        // The suffix goes on the zero alone: "Num" and "Big" with a count of 3 would give Num0Big,
        // Num1, Num2.
        for (int digit = 0; digit < iCount; ++digit)
            m_Sprites.push_back(Sprite(iPrefix + std::to_string(digit) + (digit == 0 ? iSuffix : "")));
    }
    ZMBehavior *Score(int iScore) {
        ZMBehavior *block = Block("Display Score");
        m_Graph.SetInput(block, 0, 100);
        m_Graph.SetInput(block, 1, 7);
        m_Graph.SetInput(block, 2, iScore);
        return block;
    }
    // Gives the setting the sprite of 0; the callback's answer.
    int SetZero(ZMBehavior *iBlock, ZMSprite *iZero) {
        iBlock->SetLocalParameterObject(0, iZero);
        // Sent after the local is set, because the callback starts from the name of that sprite to
        // find the other nine. The tests expect 0 on success and 0xA008 when a sprite is missing.
        return m_Graph.SendCallback(iBlock, ZMBEHAVIOR_CALLBACK_SETTINGSEDITED);
    }
    float X(int iDigit) {
        Yx2DVector position;
        m_Sprites[size_t(iDigit)]->GetPosition(position);
        return position.x;
    }

    ZMBeObject *m_Owner = m_Kit.MakeObject("Owner");
    ZMFrameLoop m_Loop{m_Kit.Context(), m_Kit.Clock(), m_Kit.RenderContext()};
    std::vector<ZMSprite *> m_Sprites;
};

TEST_F(DisplayScoreTest, DrawsEachDigitBesideTheLast) {
    Digits("Digit", "", 10);
    // Parks the sprites where no digit of a score starting at x = 100 can land, so a sprite still
    // at -50 was not drawn.
    for (ZMSprite *sprite : m_Sprites)
        sprite->SetPosition(Yx2DVector(-50, -50));
    // The digits of 120 differ, so no sprite is placed twice and each position can be checked: 1
    // at 100, 2 at 110, 0 at 120.
    ZMBehavior *block = Score(120);
    EXPECT_EQ(SetZero(block, m_Sprites[0]), 0);
    EXPECT_TRUE(m_Graph.Local<BOOL>(block, 10));
    // A successful callback also hides the digit sprites themselves, although they were just
    // found.
    for (ZMSprite *sprite : m_Sprites)
        EXPECT_FALSE(sprite->IsVisible());
    m_Graph.Activate(0);
    m_Loop.Run(1);
    EXPECT_FLOAT_EQ(X(1), 100);
    EXPECT_FLOAT_EQ(X(2), 110);
    EXPECT_FLOAT_EQ(X(0), 120);
    EXPECT_FLOAT_EQ(X(3), -50);

    // After "Off" nothing is drawn any more.
    m_Sprites[1]->SetPosition(Yx2DVector(-50, -50));
    m_Graph.Activate(1);
    // The score is still 120, so a draw in either frame would put the sprite of 1 back at 100.
    m_Loop.Run(2);
    EXPECT_FLOAT_EQ(X(1), -50);
}

TEST_F(DisplayScoreTest, ANegativeScoreDrawsZero) {
    Digits("Digit", "", 10);
    for (ZMSprite *sprite : m_Sprites)
        sprite->SetPosition(Yx2DVector(-50, -50));
    // Drawn as 0, not as 5 with its sign dropped: sprite 0 lands at 100 and sprite 5 stays parked.
    ZMBehavior *block = Score(-5);
    SetZero(block, m_Sprites[0]);
    m_Graph.Activate(0);
    m_Loop.Run(1);
    EXPECT_FLOAT_EQ(X(0), 100);
    EXPECT_FLOAT_EQ(X(5), -50);
}

TEST_F(DisplayScoreTest, MissingSpritesAreNamedOnTheConsole) {
    const struct {
        const char *zero;
        int others;
        const char *message;
    } cases[] = {
        {"Num0Big", 9, "You didn't provide sprite Num9"},
        {"Digits", 0, "You didn't provide a valid sprite (0 in the name)"},
    };
    // Num1 … Num8 exist: the name after the '0' is dropped.
    for (int digit = 1; digit <= 8; ++digit)
        Sprite("Num" + std::to_string(digit));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.zero);
        // The texts are compared as a whole list, so a message left from the previous case would
        // fail this one.
        m_Kit.Context().ClearConsole();
        ZMBehavior *block = Score(1);
        // "Num0Big" leads to Num1 up to Num8 and fails at Num9, while "Digits" contains no 0 to
        // replace and fails at once.
        EXPECT_EQ(SetZero(block, Sprite(c.zero)), 0xA008);
        EXPECT_EQ(m_Kit.Context().GetConsoleTexts(), std::vector<std::string>{c.message});
        EXPECT_FALSE(m_Graph.Local<BOOL>(block, 10));
    }
    // With no sprite set at all the callback gives the same answer.
    ZMBehavior *unset = Score(1);
    EXPECT_EQ(m_Graph.SendCallback(unset, ZMBEHAVIOR_CALLBACK_SETTINGSEDITED), 0xA008);
}

TEST_F(DisplayScoreTest, ADeletedBlockLeavesNoDrawingBehind) {
    Digits("Digit", "", 10);
    ZMBehavior *block = Score(3);
    SetZero(block, m_Sprites[0]);
    m_Graph.Activate(0);
    m_Loop.Run(1);
    // The first frame put this sprite at 100, so it is parked again to reveal any later draw.
    m_Sprites[3]->SetPosition(Yx2DVector(-50, -50));
    // The graph lets go of the block before it is destroyed, so the frames that follow do not
    // reach a deleted object through it.
    m_Graph.Forget(block);
    ASSERT_EQ(m_Kit.Context().DestroyObject(block), ZMERR_OK);
    m_Loop.Run(2);
    EXPECT_FLOAT_EQ(X(3), -50);
}

} // namespace
