/*
 * Checks the loop that drives a context frame by frame: how the clock moves, what is recorded of
 * watched graphs, and how rendering is called. The graph tests declare the probe block first,
 * since the graph is created from that declaration by name, then attach, watch and activate it
 * before running frames. Records are kept in frame order from 0, and the outputs in them are raw
 * parameter bytes.
 */
#include "engine/testing/blocks/ZMFrameLoop.h"
#include "ZMBlockKitSupport.h"
#include "engine/core/ZMTimeManager.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/rasterizers/ZMRecordingRasterizer.h"
#include "engine/testing/render/ZMGLTestRenderContext.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Gives an int's bytes as they lie in memory, the form in which the records hold a parameter, so
// the two compare directly on any byte order.
std::string Bytes(int iValue) {
    return std::string(reinterpret_cast<const char *>(&iValue), sizeof(iValue));
}

TEST(ZMFrameLoop, FiftyFramesOfTwentyMillisecondsAdvanceTheTimeManagerOneSecond) {
    ZMBlockTestContext kit;
    ZMFrameLoop loop(kit.Context(), kit.Clock());
    EXPECT_EQ(loop.GetStep(), 20);
    loop.Run(50);
    ZMTimeManager *time = kit.Context().GetTimeManager();
    // 50 frames of 20 ms make 1000 ms.
    EXPECT_FLOAT_EQ(time->m_AbsoluteTime, 1000);
    EXPECT_FLOAT_EQ(time->GetLastDeltaTime(), 20);
    EXPECT_EQ(loop.Records().size(), 50u);
    // A new step counts from the next frame on; the time already elapsed is not recalculated.
    loop.SetStep(35);
    loop.Frame();
    EXPECT_FLOAT_EQ(time->GetLastDeltaTime(), 35);
}

TEST(ZMFrameLoop, RecordsWhatTheWatchedGraphsFiredRanAndWrote) {
    ZMBlockTestContext kit;
    // With neither a reading nor a list the probe only counts.
    DeclareProbe(nullptr, nullptr);
    ZMBlockGraph graph(kit.Context(), "Probe");
    graph.SetInput<int>(0, 3);
    graph.AttachTo(kit.MakeObject("Owner"));
    ZMFrameLoop loop(kit.Context(), kit.Clock());
    loop.Watch(graph);
    // -1 stands for a block that has not run yet.
    EXPECT_EQ(loop.LastResult(graph.Block()), -1);
    graph.Activate();
    loop.Run(4);
    const std::vector<ZMFrameRecord> &records = loop.Records();
    // The input is 3, so the counts 1 and 2 ask for another frame and the count 3 ends the run.
    const int results[] = {ZMBR_ACTIVATENEXTFRAME, ZMBR_ACTIVATENEXTFRAME, ZMBR_OK};
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(records[frame].frame, frame);
        ASSERT_EQ(records[frame].runs.size(), 1u);
        EXPECT_EQ(records[frame].runs[0].block, graph.Block());
        EXPECT_EQ(records[frame].runs[0].result, results[frame]);
        ASSERT_EQ(records[frame].outputs.size(), 1u);
        // The probe raises its count before writing it, so frame 0 shows 1 and frame 2 shows 3.
        EXPECT_EQ(records[frame].outputs[0], std::vector<std::string>{Bytes(frame + 1)});
        EXPECT_EQ(records[frame].fired,
                  frame == 2 ? std::vector<std::string>{"Out"} : std::vector<std::string>{});
    }
    EXPECT_TRUE(records[3].runs.empty()) << "done, the block rests";
    EXPECT_EQ(loop.LastResult(graph.Block()), ZMBR_OK);
}

TEST(ZMFrameLoop, AGraphActivatedAgainAfterItRestedRunsAgain) {
    ZMBlockTestContext kit;
    DeclareProbe(nullptr, nullptr);
    ZMBlockGraph graph(kit.Context(), "Probe");
    // One frame is enough to finish, so the block is already at rest in the later frames of the
    // run.
    graph.SetInput<int>(0, 1);
    graph.AttachTo(kit.MakeObject("Owner"));
    ZMFrameLoop loop(kit.Context(), kit.Clock());
    loop.Watch(graph);
    graph.Activate();
    loop.Run(3);
    ASSERT_TRUE(loop.Frame().runs.empty());
    graph.Activate();
    const ZMFrameRecord &again = loop.Frame();
    ASSERT_EQ(again.runs.size(), 1u);
    EXPECT_EQ(again.runs[0].block, graph.Block());
}

TEST(ZMFrameLoop, RendersTheRenderContextEachFrame) {
    ZMBlockTestContext kit({.render = ZMBlockTestRender::Recording});
    ASSERT_NE(kit.RenderContext(), nullptr);
    ZMFrameLoop loop(kit.Context(), kit.Clock(), kit.RenderContext());
    // Drops the calls logged while the context was set up, so that only those of the frames are
    // counted.
    kit.RasterizerLog()->Clear();
    loop.Frame();
    const size_t once = kit.RasterizerLog()->GetCalls().size();
    EXPECT_GT(once, 0u);
    loop.Frame();
    // The log keeps growing, and an unchanged scene is drawn with the same calls, so two frames
    // give twice the count of one.
    EXPECT_EQ(kit.RasterizerLog()->GetCalls().size(), 2 * once);
}

TEST(ZMFrameLoop, DrawsThroughOpenGLWhenAskedTo) {
    ZMBlockTestContext kit({.render = ZMBlockTestRender::OpenGL, .width = 16, .height = 8});
    ASSERT_NE(kit.RenderContext(), nullptr);
    kit.MakeCamera("Camera", YxVector(0, 0, -5), true);
    kit.MakeEntity("Box", YxVector(0, 0, 0), nullptr,
                   kit.MakeBoxMesh("Box", YxBbox(YxVector(1, 1, 1), YxVector(-1, -1, -1)), 0xFFFF0000));
    ZMFrameLoop(kit.Context(), kit.Clock(), kit.RenderContext()).Frame();
    const std::vector<DWORD> pixels = kit.OpenGL()->ReadBack();
    ASSERT_EQ(pixels.size(), 16u * 8u);
    // Row 4, column 8 of a 16 by 8 image is pixel 4 * 16 + 8 = 72. The mask removes the top byte,
    // alpha, so only the red of the box is compared.
    EXPECT_EQ(pixels[4 * 16 + 8] & 0xFFFFFF, 0xFF0000u) << "the box fills the middle of the view";
}

} // namespace
