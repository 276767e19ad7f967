// "Joystick Waiter" on scripted joysticks.

#include "ControllersFixture.h"
#include "engine/behavior/ZMBehaviorIO.h"

namespace {

using Names = std::vector<std::string>;
// Bits for setting 1, which selects the axis events that get an output.
constexpr ZMDWORD kSlider1 = 64;
constexpr ZMDWORD kPov = 256;

class JoystickWaiter : public ControllersFixture {
protected:
    // Returns the coming frame's joystick so that a test can fill in more of it. The tests call it
    // again before each frame that needs an attached joystick.
    ZMFakeJoystick &Joystick() {
        ZMFakeJoystick &joystick = Next().joysticks[0];
        joystick.attached = TRUE;
        return joystick;
    }
    // Lists the outputs in index order, which shows the layout the block built from its settings.
    static Names Outputs(ZMBehavior *iBlock) {
        Names names;
        for (int i = 0; i < iBlock->GetOutputCount(); ++i)
            names.push_back(iBlock->GetOutput(i)->GetName());
        return names;
    }
};

TEST_F(JoystickWaiter, DefaultsFireTheXAxisBeyondItsThreshold) {
    ZMBehavior *block = NewBlock("Joystick Waiter");
    EXPECT_EQ(Outputs(block), (Names{"Joystick Idle", "Axis X Moved", "Axis Y Moved", "Button 1 Pressed"}));
    // An axis fires for as long as it is beyond the threshold: 0.6 fires in both frames without
    // moving. At exactly 0.5 it does not fire, and the idle output takes over.
    Joystick().axes = YxVector(0.6f, 0, 0);
    EXPECT_EQ(Start(block).fired, (Names{"Axis X Moved"}));
    Joystick().axes = YxVector(0.6f, 0, 0);
    EXPECT_EQ(Frame().fired, (Names{"Axis X Moved"}));
    Joystick().axes = YxVector(0.5f, 0, 0);
    EXPECT_EQ(Frame().fired, (Names{"Joystick Idle"}));
    Joystick().buttons = 1;
    EXPECT_EQ(Frame().fired, (Names{"Button 1 Pressed"}));
    EXPECT_EQ(Result(block), ZMBR_ACTIVATENEXTFRAME);
}

TEST_F(JoystickWaiter, ARelativeSliderFiresOnlyWhenItMoves) {
    // Selecting only the slider bit replaces both axis outputs with a single slider output. The
    // button output stays, as setting 2 is untouched.
    ZMBehavior *block =
        NewBlock("Joystick Waiter", nullptr, [](ZMBehavior *iBlock) { ZMSetSetting(iBlock, 1, kSlider1); });
    EXPECT_EQ(Outputs(block), (Names{"Joystick Idle", "Slider 1 Moved", "Button 1 Pressed"}));
    // Change counts here, not position. The first 0.5 fires, the step of 0.05 to 0.55 is too
    // small, reaching 0.7 fires, and staying at 0.7 is idle although the slider is far from zero.
    const float sliders[] = {0.5f, 0.55f, 0.7f, 0.7f};
    const Names fired[] = {{"Slider 1 Moved"}, {"Joystick Idle"}, {"Slider 1 Moved"}, {"Joystick Idle"}};
    // Activates without running a frame, so the loop's first Frame is also the block's first and
    // lines up with index 0 of both arrays.
    GraphOf(block).Activate();
    for (int i = 0; i < 4; ++i) {
        Joystick().sliders = Yx2DVector(sliders[i], 0.f);
        EXPECT_EQ(Frame().fired, fired[i]) << i;
    }
}

TEST_F(JoystickWaiter, ACentredHatFiresEveryFrameSoTheBlockIsNeverIdle) {
    ZMBehavior *block = NewBlock("Joystick Waiter", nullptr, [](ZMBehavior *iBlock) {
        ZMSetSetting(iBlock, 3, ZMDWORD(0));
        // Setting 2 is a button mask: 0x5 has bits 0 and 2, which give outputs for buttons 1 and 3
        // but none for button 2.
        ZMSetSetting(iBlock, 2, ZMDWORD(0x5));
        ZMSetSetting(iBlock, 1, kPov);
    });
    EXPECT_EQ(Outputs(block), (Names{"Joystick Idle", "Point Of View Moved", "Point Of View Centered",
                                     "Button 1 Pressed", "Button 3 Pressed"}));
    // Attaches the joystick and leaves its hat untouched, which the block reads as centred. That
    // counts as an event, so the idle output stays quiet.
    Joystick();
    EXPECT_EQ(Start(block).fired, (Names{"Point Of View Centered"}));
    Joystick();
    EXPECT_EQ(Frame().fired, (Names{"Point Of View Centered"}));
    Joystick().hat = 90;
    // No frame has run since the line above, so this is still the same script. Mask 0x4 is bit 2,
    // button 3.
    Next().joysticks[0].buttons = 0x4;
    EXPECT_EQ(Frame().fired, (Names{"Point Of View Moved", "Button 3 Pressed"}));
}

TEST_F(JoystickWaiter, AnOlderBlockRunsItsFixedLayoutAfterALoad) {
    ZMBehavior *block = NewBlock("Joystick Waiter");
    // The version has to be set before the load callback, which is where the block takes up the
    // old layout. The outputs keep their current names, so the old output 0 shows up as "Joystick
    // Idle".
    block->SetVersion(0x10000);
    block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_LOAD);
    Joystick().axes = YxVector(0, -0.6f, 0);
    EXPECT_EQ(Start(block).fired, (Names{"Joystick Idle"})) << "output 0 is the old stick up";
}

TEST_F(JoystickWaiter, AnUnattachedJoystickStopsTheBlock) {
    ZMBehavior *block = NewBlock("Joystick Waiter");
    // No joystick is scripted for this frame, so the block finds none attached.
    Start(block);
    EXPECT_EQ(Result(block), ZMBR_GENERICERROR);
    EXPECT_TRUE(Said("Joystick not attached"));
}

TEST(JoystickWaiterWithoutInput, StopsTheBlock) {
    // Needs its own kit, made without an input manager.
    ControllersKit none(ControllersOptions(ZMBlockTestInput::None));
    ZMBehavior *other = none.NewBlock("Joystick Waiter");
    none.Start(other);
    EXPECT_EQ(none.Result(other), ZMBR_GENERICERROR);
    EXPECT_TRUE(none.Said("Can't get the Input Manager"));
}

} // namespace
