/*
 * Checks the scripted input manager in two settings. The first test runs it inside a full block
 * context, where a probe block reads a key during each frame; the others use a fixture that steps
 * a bare manager by hand through Next. In the fixture the first PreProcess shows Script(0), the
 * second Script(1), and so on, so a frame has to be scripted before the step that shows it. Frames
 * without a script show no input.
 */
#include "engine/testing/blocks/ZMFakeInputManager.h"
#include "ZMBlockKitSupport.h"
#include "engine/core/ZMContext.h"
#include "engine/testing/behavior/ZMTestParameterContext.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMFrameLoop.h"
#include "platform/window/window.h"

#include <gtest/gtest.h>

namespace {

constexpr ZMDWORD kUp = 0xC8;

TEST(ZMFakeInputManager, AScriptedKeyReachesIsKeyDownInItsFramesOnly) {
    ZMBlockTestContext kit;
    ASSERT_NE(kit.Input(), nullptr);
    EXPECT_EQ(kit.Context().GetManagerByGuid(ZM_INPUTMANAGER_GUID), kit.Input());
    kit.Input()->Script(2).keysDown = {kUp};
    kit.Input()->Script(3).keysDown = {kUp, 0x1C};
    std::vector<int> down;
    // The reading is taken while the block runs, so it sees the input as a behavior would, after
    // the manager has stepped to the frame.
    DeclareProbe(
        [](const ZMBehaviorContext &iContext) {
            auto *input =
                static_cast<InputManager *>(iContext.Context->GetManagerByGuid(ZM_INPUTMANAGER_GUID));
            return int(input->IsKeyDown(kUp));
        },
        &down);
    ZMBlockGraph graph(kit.Context(), "Probe");
    // Six frames for the probe match the six the loop runs, so the list gets exactly one reading
    // per frame.
    graph.SetInput<int>(0, 6);
    graph.AttachTo(kit.MakeObject("Owner"));
    graph.Activate();
    ZMFrameLoop(kit.Context(), kit.Clock()).Run(6);
    // The position in the list is the frame: only 2 and 3 were scripted with the key.
    EXPECT_EQ(down, (std::vector<int>{0, 0, 1, 1, 0, 0}));
}

class FakeInput : public ::testing::Test {
protected:
    FakeInput() : m_Input(new ZMFakeInputManager(&m_Parameters.Context())) {}
    // The next frame of the manager.
    void Next() { m_Input->PreProcess(); }

    // Declared before m_Input because members are built in this order, and the manager's
    // constructor is given the context held here.
    ZMTestParameterContext m_Parameters;
    ZMFakeInputManager *m_Input;
};

TEST_F(FakeInput, KeysAreDownInTheirFramesAndReleasedInTheNext) {
    m_Input->Script(0).keysDown = {kUp};
    // The buffer is separate from the key states: kUp appears in it here but is not in keysDown,
    // so the key counts as released in this frame.
    m_Input->Script(1).keyBuffer = {{kUp, 2, 40}, {0x1C, 1, 45}};
    Next();
    ZMDWORD stamp = 99;
    EXPECT_TRUE(m_Input->IsKeyDown(kUp, &stamp));
    EXPECT_FALSE(m_Input->IsKeyUp(kUp));
    EXPECT_FALSE(m_Input->IsKeyToggled(kUp));
    EXPECT_EQ(m_Input->GetKeyboardStateArray()[kUp], ZM_KEY_DOWN);
    // Valid key numbers are 0 to 255, so 256 is the first one outside.
    EXPECT_FALSE(m_Input->IsKeyDown(256)) << "no key past the table";
    Next();
    EXPECT_FALSE(m_Input->IsKeyDown(kUp));
    EXPECT_TRUE(m_Input->IsKeyToggled(kUp)) << "released in this frame";
    EXPECT_EQ(m_Input->GetNumberOfKeyInBuffer(), 2);
    ZMDWORD key = 0;
    // Buffer positions count from 0, so 1 is the second entry, {0x1C, 1, 45}: the key and the
    // stamp come back through the arguments, the middle value as the result.
    EXPECT_EQ(m_Input->GetKeyFromBuffer(1, key, &stamp), 1);
    EXPECT_EQ(key, 0x1Cu);
    EXPECT_EQ(stamp, 45u);
    EXPECT_EQ(m_Input->GetKeyFromBuffer(2, key), 0) << "outside the buffer";
    EXPECT_EQ(m_Input->GetKeyFromBuffer(-1, key), 0);
    Next();
    EXPECT_TRUE(m_Input->IsKeyUp(kUp));
    EXPECT_EQ(m_Input->GetNumberOfKeyInBuffer(), 0) << "a frame left alone shows nothing";
}

TEST_F(FakeInput, TheMouseMovesRollsAndClicks) {
    ZMFakeInputFrame &first = m_Input->Script(0);
    first.mousePosition = Yx2DVector(10, 20);
    first.mouseMotion = YxVector(3, -4, 120);
    // The buttons are a bit mask in which the button's number is the bit's position.
    first.mouseButtons = 1 << ZM_MOUSEBUTTON_LEFT;
    // The same bit again in the next frame means held: a click needs the button to be up in the
    // frame before.
    m_Input->Script(1).mouseButtons = 1 << ZM_MOUSEBUTTON_LEFT;
    Next();
    Yx2DVector position;
    m_Input->GetMousePosition(position);
    EXPECT_FLOAT_EQ(position.y, 20);
    YxVector motion;
    m_Input->GetMouseRelativePosition(motion);
    EXPECT_FLOAT_EQ(motion.z, 120) << "the wheel";
    EXPECT_TRUE(m_Input->IsMouseClicked(ZM_MOUSEBUTTON_LEFT));
    EXPECT_FALSE(m_Input->IsMouseButtonDown(ZM_MOUSEBUTTON_RIGHT));
    Next();
    EXPECT_TRUE(m_Input->IsMouseButtonDown(ZM_MOUSEBUTTON_LEFT));
    EXPECT_FALSE(m_Input->IsMouseClicked(ZM_MOUSEBUTTON_LEFT)) << "held, not pressed again";
    // Nothing is scripted for this third frame, so the button goes up and is reported as released
    // for this one frame.
    Next();
    EXPECT_TRUE(m_Input->IsMouseToggled(ZM_MOUSEBUTTON_LEFT));
    uint8_t states[4];
    m_Input->GetMouseButtonsState(states);
    EXPECT_EQ(states[ZM_MOUSEBUTTON_LEFT], ZM_KEY_RELEASED);
    EXPECT_FALSE(m_Input->IsMouseToggled(ZM_MOUSEBUTTON(7)));
}

TEST_F(FakeInput, AbsolutePositionsAreOnTheScreenOfTheWindowGivenAndCursorCallsAreKept) {
    wnd::Node *window = wnd::CreateNode("Fake", "Fake", nullptr, nullptr, sys::Rect{0, 0, 64, 48}, 0);
    ASSERT_NE(window, nullptr);
    // Moves the window away from the screen's origin; at 0, 0 the absolute and the relative
    // position could not be told apart.
    ASSERT_TRUE(wnd::MoveWindow(window, 300, 200, 64, 48));
    m_Input->Script(0).mousePosition = Yx2DVector(10.5f, 20.0f);
    Next();
    Yx2DVector position;
    m_Input->GetMousePosition(position, TRUE);
    EXPECT_FLOAT_EQ(position.x, 10.5f) << "without a window, the same";
    m_Input->SetScreenWindow(window);
    m_Input->GetMousePosition(position, FALSE);
    EXPECT_FLOAT_EQ(position.x, 10.5f);
    m_Input->GetMousePosition(position, TRUE);
    sys::Point origin{0, 0};
    // The offset is asked of the window rather than taken as 300, 200, so the expected values
    // follow wherever its client area really lies.
    ASSERT_TRUE(wnd::ClientToScreen(window, origin));
    EXPECT_NE(origin.x, 0);
    EXPECT_FLOAT_EQ(position.x, 10.5f + float(origin.x));
    EXPECT_FLOAT_EQ(position.y, 20 + float(origin.y));
    // Taken back before the window is destroyed, so the manager does not keep a pointer to a
    // window that is gone.
    m_Input->SetScreenWindow(nullptr);
    wnd::DestroyNode(window);

    m_Input->ShowCursor(FALSE);
    m_Input->ShowCursor(TRUE);
    m_Input->ShowCursor(FALSE);
    // The calls are kept one by one and in order, repeats included, while the visibility follows
    // the last of them.
    EXPECT_EQ(m_Input->GetCursorCalls(), (std::vector<BOOL>{FALSE, TRUE, FALSE}));
    EXPECT_FALSE(m_Input->GetCursorVisibility());
    m_Input->ClearCursorCalls();
    EXPECT_TRUE(m_Input->GetCursorCalls().empty());
}

TEST_F(FakeInput, JoysticksShowTheirAxesHatAndButtons) {
    ZMFakeJoystick &stick = m_Input->Script(0).joysticks[1];
    stick.attached = TRUE;
    stick.axes = YxVector(0.5f, -1, 0);
    stick.rotations = YxVector(0, 0, 0.25f);
    stick.sliders = Yx2DVector(0.1f, 0.9f);
    stick.hat = 9000;
    // 0x5 is binary 101, so buttons 0 and 2 are down and button 1 is not.
    stick.buttons = 0x5;
    Next();
    EXPECT_FALSE(m_Input->IsJoystickAttached(0));
    EXPECT_TRUE(m_Input->IsJoystickAttached(1));
    EXPECT_FALSE(m_Input->IsJoystickAttached(4));
    YxVector axes, rotations;
    m_Input->GetJoystickPosition(1, &axes);
    m_Input->GetJoystickRotation(1, &rotations);
    EXPECT_FLOAT_EQ(axes.y, -1);
    EXPECT_FLOAT_EQ(rotations.z, 0.25f);
    Yx2DVector sliders;
    m_Input->GetJoystickSliders(1, &sliders);
    EXPECT_FLOAT_EQ(sliders.y, 0.9f);
    float hat = 0;
    m_Input->GetJoystickPointOfViewAngle(1, &hat);
    EXPECT_FLOAT_EQ(hat, 9000);
    EXPECT_EQ(m_Input->GetJoystickButtonsState(1), 0x5u);
    EXPECT_TRUE(m_Input->IsJoystickButtonDown(1, 2));
    EXPECT_FALSE(m_Input->IsJoystickButtonDown(1, 1));
    EXPECT_FALSE(m_Input->IsJoystickButtonDown(1, 40));
    // The sevens are a marker: if they are still there after the call, the manager left the output
    // alone for an invalid index.
    YxVector untouched(7, 7, 7);
    m_Input->GetJoystickPosition(-1, &untouched);
    EXPECT_FLOAT_EQ(untouched.x, 7) << "nothing for a joystick that is not one";
}

} // namespace
