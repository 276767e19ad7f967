// The mouse blocks on the scripted mouse.

#include "ControllersFixture.h"
#include "engine/behavior/ZMBehaviorIO.h"

namespace {

using Names = std::vector<std::string>;
// Bits for setting 1, which selects the events that get an output.
constexpr ZMDWORD kLeftDown = 2;
constexpr ZMDWORD kRoll = 128;

class MouseBlocks : public ControllersFixture {
protected:
    // Lists the output names in index order, to check the layout that the settings produce.
    static Names Outputs(ZMBehavior *iBlock) {
        Names names;
        for (int i = 0; i < iBlock->GetOutputCount(); ++i)
            names.push_back(iBlock->GetOutput(i)->GetName());
        return names;
    }
};

TEST_F(MouseBlocks, TheWaiterHasOneOutputPerSelectedEvent) {
    ZMBehavior *block = NewBlock("Mouse Waiter", nullptr,
                                 [](ZMBehavior *iBlock) { ZMSetSetting(iBlock, 1, kLeftDown | kRoll); });
    EXPECT_EQ(Outputs(block), (Names{"Left Button Down Received", "Roll Received"}));
    // The mouse also moves by 5 in x, but no move event is selected, so only the button and the
    // roll fire. The z of the motion is the wheel, and its 120 comes out at output 1.
    Next().mouseMotion = YxVector(5, 0, 120);
    Next().mouseButtons = 1;
    EXPECT_EQ(Start(block).fired, (Names{"Left Button Down Received", "Roll Received"}));
    EXPECT_FLOAT_EQ(GraphOf(block).Output<float>(block, 1), 120.f);
    EXPECT_TRUE(GraphOf(block).Output<BOOL>(block, 2));
}

TEST_F(MouseBlocks, ASubPixelMoveIsNoMove) {
    ZMBehavior *block = NewBlock("Mouse Waiter");
    // Both parts stay below one in size, so neither counts. In the next frame -1.2 in y alone is
    // enough.
    Next().mouseMotion = YxVector(0.9f, -0.9f, 0);
    EXPECT_TRUE(Start(block).fired.empty());
    Next().mouseMotion = YxVector(0, -1.2f, 0);
    EXPECT_EQ(Frame().fired, (Names{"Move"})) << "the outputs keep their names until the settings are edited";
}

TEST(MouseBlocksInAWindow, APressOutsideTheWindowIsNotedButOnlyTheReleaseInsideFires) {
    // Asks for a recording render context too, since the test needs a window rectangle to place
    // the mouse inside or outside of.
    ControllersKit kit(ControllersOptions(ZMBlockTestInput::Fake, ZMBlockTestRender::Recording));
    // Setting 2 limits the button events to the window.
    ZMBehavior *block = kit.NewBlock("Mouse Waiter", nullptr,
                                     [](ZMBehavior *iBlock) { ZMSetSetting(iBlock, 2, BOOL(TRUE)); });
    YxRect window;
    kit.m_Kit.RenderContext()->GetWindowRect(window, TRUE);
    const Yx2DVector outside(window.right + 10, window.bottom + 10);
    const Yx2DVector inside((window.left + window.right) / 2, (window.top + window.bottom) / 2);
    // The press lands ten units past the window's corner, so its event is held back. The move
    // still fires, and the button state output still turns TRUE.
    kit.Next().mousePosition = outside;
    kit.Next().mouseButtons = 1;
    kit.Next().mouseMotion = YxVector(3, 0, 0);
    EXPECT_EQ(kit.Start(block).fired, (Names{"Move Received"}));
    EXPECT_TRUE(kit.GraphOf(block).Output<BOOL>(block, 2));
    // This frame scripts no buttons, so the left one counts as released. The block remembers the
    // press it did not announce, which is why the release inside fires.
    kit.Next().mousePosition = inside;
    EXPECT_EQ(kit.Frame().fired, (Names{"Left Button Up Received"}));
}

TEST_F(MouseBlocks, WithoutStayActiveTheWaiterEndsOnItsFirstFiring) {
    ZMBehavior *block =
        NewBlock("Mouse Waiter", nullptr, [](ZMBehavior *iBlock) { ZMSetSetting(iBlock, 0, BOOL(FALSE)); });
    EXPECT_EQ(block->GetInputCount(), 1);
    EXPECT_STREQ(block->GetInput(0)->GetName(), "In");
    Start(block);
    EXPECT_EQ(Result(block), ZMBR_ACTIVATENEXTFRAME);
    // Mask 4 is the middle button. The empty frame before it kept the block waiting, and this
    // first event ends it.
    Next().mouseButtons = 4;
    EXPECT_EQ(Frame().fired, (Names{"Middle Button Down Received"}));
    EXPECT_EQ(Result(block), ZMBR_OK);
}

TEST_F(MouseBlocks, TheDisplacementIsTruncatedTowardZero) {
    ZMBehavior *block = NewBlock("Get Mouse Displacement");
    // Truncation gives -1 and 2, where rounding down would turn -1.7 into -2. The vector output
    // keeps the fraction.
    Next().mouseMotion = YxVector(-1.7f, 2.2f, 0);
    EXPECT_EQ(Start(block).fired, (Names{"Out"}));
    EXPECT_EQ(GraphOf(block).Output<int>(block, 0), -1);
    EXPECT_EQ(GraphOf(block).Output<int>(block, 1), 2);
    EXPECT_FLOAT_EQ(GraphOf(block).Output<Yx2DVector>(block, 2).x, -1.7f);
    ZMBehavior *position = NewBlock("Get Mouse Position");
    // Positions are cut the same way: 10.6 becomes 10, where rounding to the nearest would give
    // 11.
    Next().mousePosition = Yx2DVector(10.6f, 20.2f);
    Start(position);
    EXPECT_EQ(GraphOf(position).Output<int>(position, 0), 10);
    EXPECT_EQ(GraphOf(position).Output<int>(position, 1), 20);
}

TEST(MouseBlocksWithoutInput, EveryMouseBlockSaysSoAndStops) {
    // A kit without an input manager, in which each block has to report that and end with an
    // error.
    ControllersKit none(ControllersOptions(ZMBlockTestInput::None));
    for (const char *name : {"Mouse Waiter", "Get Mouse Displacement", "Get Mouse Position"}) {
        ZMBehavior *block = none.NewBlock(name);
        none.Start(block);
        EXPECT_EQ(none.Result(block), ZMBR_GENERICERROR) << name;
        EXPECT_TRUE(none.Said("Can't get the Input Manager")) << name;
    }
}

} // namespace
