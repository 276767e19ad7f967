#include "InputFixture.h"

#include <cmath>

namespace {

using JoystickTest = InputFixture;

inp::HeadlessJoystick PolledJoystick() {
    inp::HeadlessJoystick joystick;
    for (inp::AxisRange &range : joystick.device.ranges)
        range = {0, 1000};
    return joystick;
}

inp::HeadlessJoystick MultimediaJoystick() {
    inp::HeadlessJoystick joystick;
    joystick.polledInterface = false;
    joystick.caps = {0, 100, 0, 100, 0, 100, 0, 200, 0, 50, 10, 20};
    return joystick;
}

TEST_F(JoystickTest, PolledAxesRunFromMinusOneToOneWithADeadZone) {
    Devices().joysticks = {PolledJoystick()};
    inp::JoystickState &state = Devices().joysticks[0].device.joystick;
    state = {};
    state.x = 0;
    state.y = 1000;
    state.z = 504; // within 1 % of the centre
    state.rx = 750;
    state.ry = 250;
    state.rz = 506;
    state.sliders[0] = 1000;
    state.sliders[1] = 0;
    state.hats[0] = 9000;
    state.buttons[1] = 0x80;
    state.buttons[31] = 0x80;
    DX5InputManager *input = Start();
    ASSERT_EQ(input->GetJoystickCount(), 1);
    EXPECT_TRUE(input->IsJoystickAttached(0));
    EXPECT_NE(input->GetJoystickDevice(0), nullptr);
    BeginFrame();
    YxVector position, rotation;
    Yx2DVector sliders;
    float angle = 0;
    input->GetJoystickPosition(0, &position);
    input->GetJoystickRotation(0, &rotation);
    input->GetJoystickSliders(0, &sliders);
    input->GetJoystickPointOfViewAngle(0, &angle);
    EXPECT_EQ(position, YxVector(-1, 1, 0));
    EXPECT_NEAR(rotation.x, 0.5f, 1e-6);
    EXPECT_NEAR(rotation.y, -0.5f, 1e-6);
    EXPECT_NEAR(rotation.z, 0.012f, 1e-6) << "just outside the dead zone";
    EXPECT_EQ(sliders, Yx2DVector(1, -1));
    EXPECT_NEAR(angle, float(M_PI) / 2, 1e-6);
    EXPECT_EQ(input->GetJoystickButtonsState(0), 0x80000002u);
    EXPECT_TRUE(input->IsJoystickButtonDown(0, 1));
    EXPECT_TRUE(input->IsJoystickButtonDown(0, 33)) << "button 33 is button 1";
    EXPECT_FALSE(input->IsJoystickButtonDown(0, 0));
}

TEST_F(JoystickTest, OneReadPerFrame) {
    Devices().joysticks = {PolledJoystick()};
    DX5InputManager *input = Start();
    BeginFrame();
    YxVector position;
    input->GetJoystickPosition(0, &position);
    Devices().joysticks[0].device.joystick.x = 1000;
    input->GetJoystickPosition(0, &position);
    input->GetJoystickButtonsState(0);
    EXPECT_EQ(Devices().joysticks[0].device.stateReads, 1);
    EXPECT_EQ(position.x, -1.0f) << "the frame's first reading stays";
    BeginFrame();
    input->GetJoystickPosition(0, &position);
    EXPECT_EQ(Devices().joysticks[0].device.stateReads, 2);
    EXPECT_EQ(position.x, 1.0f);
}

TEST_F(JoystickTest, ALostJoystickIsAcquiredAndReadAgain) {
    Devices().joysticks = {PolledJoystick()};
    Devices().joysticks[0].device.joystick.x = 1000;
    DX5InputManager *input = Start();
    Devices().joysticks[0].device.failures = {inp::Result::InputLost};
    BeginFrame();
    YxVector position;
    input->GetJoystickPosition(0, &position);
    EXPECT_EQ(position.x, 1.0f);
    EXPECT_EQ(Devices().joysticks[0].device.stateReads, 2);
}

TEST_F(JoystickTest, CentredHatsAndAxesWithoutExtent) {
    Devices().joysticks = {PolledJoystick(), MultimediaJoystick()};
    Devices().joysticks[0].device.ranges[0] = {500, 500};
    Devices().joysticks[0].device.joystick.x = 700;
    Devices().joysticks[0].device.joystick.hats[0] = 0xFFFF;
    Devices().joysticks[1].caps.xMin = Devices().joysticks[1].caps.xMax = 40;
    Devices().joysticks[1].position.x = 90;
    DX5InputManager *input = Start();
    BeginFrame();
    YxVector position;
    float angle = 0;
    input->GetJoystickPosition(0, &position);
    input->GetJoystickPointOfViewAngle(0, &angle);
    EXPECT_EQ(position.x, 0.0f);
    EXPECT_NEAR(angle, -float(M_PI) / 18000, 1e-9);
    input->GetJoystickPosition(1, &position);
    input->GetJoystickPointOfViewAngle(1, &angle);
    EXPECT_EQ(position.x, 0.0f);
    EXPECT_NEAR(angle, 65535 * float(M_PI) / 18000, 1e-4);
}

TEST_F(JoystickTest, MultimediaJoysticksReadRotationAndSlidersFromZeroToOne) {
    Devices().joysticks = {MultimediaJoystick(), MultimediaJoystick()};
    inp::MultimediaPosition &position = Devices().joysticks[1].position;
    position = {0, 100, 50, 150, 25, 15, 0x5, 4500};
    DX5InputManager *input = Start();
    ASSERT_EQ(input->GetJoystickCount(), 2);
    EXPECT_EQ(input->GetJoystickDevice(1), nullptr);
    EXPECT_TRUE(input->IsJoystickAttached(1));
    BeginFrame();
    YxVector axes, rotation;
    Yx2DVector sliders;
    input->GetJoystickPosition(1, &axes);
    input->GetJoystickRotation(1, &rotation);
    input->GetJoystickSliders(1, &sliders);
    EXPECT_EQ(axes, YxVector(-1, 1, 0));
    EXPECT_EQ(rotation, YxVector(0.75f, 0, 0));
    EXPECT_EQ(sliders, Yx2DVector(0.5f, 0.5f));
    EXPECT_EQ(input->GetJoystickButtonsState(1), 0x5u);
    EXPECT_EQ(Devices().joysticks[1].positionReads, 2) << "the probe, then one read in the frame";
}

TEST_F(JoystickTest, TheMultimediaPathServesTheFirstTwoOnly) {
    Devices().joysticks = {PolledJoystick(), PolledJoystick(), MultimediaJoystick(), PolledJoystick()};
    DX5InputManager *input = Start();
    EXPECT_EQ(input->GetJoystickCount(), 2) << "the third joystick without polled interface ends the search";

    inp::ResetHeadless();
    Devices().joysticks = {MultimediaJoystick(), PolledJoystick(), PolledJoystick(), PolledJoystick(),
                           PolledJoystick()};
    DX5InputManager five(&Context());
    EXPECT_EQ(five.GetJoystickCount(), 4);
    EXPECT_TRUE(five.IsJoystickAttached(0));
    EXPECT_EQ(five.GetJoystickDevice(0), nullptr);

    inp::ResetHeadless();
    Devices().joysticks = {MultimediaJoystick()};
    Devices().joysticks[0].multimediaPresent = false;
    DX5InputManager failed(&Context());
    EXPECT_EQ(failed.GetJoystickCount(), 0) << "a failed probe ends the search";
}

TEST_F(JoystickTest, AnIndexOutsideTheListWritesNothing) {
    Devices().joysticks = {PolledJoystick()};
    Devices().joysticks[0].device.joystick.buttons[0] = 0x80;
    DX5InputManager *input = Start();
    BeginFrame();
    for (int index : {1, -1, 4}) {
        YxVector position(7, 7, 7);
        Yx2DVector sliders(7, 7);
        float angle = 7;
        input->GetJoystickPosition(index, &position);
        input->GetJoystickRotation(index, &position);
        input->GetJoystickSliders(index, &sliders);
        input->GetJoystickPointOfViewAngle(index, &angle);
        EXPECT_EQ(position, YxVector(7, 7, 7));
        EXPECT_EQ(sliders, Yx2DVector(7, 7));
        EXPECT_EQ(angle, 7.0f);
        EXPECT_FALSE(input->IsJoystickAttached(index));
        EXPECT_FALSE(input->IsJoystickButtonDown(index, 0));
        EXPECT_EQ(input->GetJoystickButtonsState(index), 0u);
        EXPECT_EQ(input->GetJoystickDevice(index), nullptr);
    }
    input->GetJoystickPosition(0, nullptr);
    EXPECT_EQ(Devices().joysticks[0].device.stateReads, 0) << "a null output reads nothing";
}

TEST_F(JoystickTest, AFailedRangeQueryKeepsThePreviousAxis) {
    Devices().joysticks = {PolledJoystick()};
    Devices().joysticks[0].device.ranges[0] = {-100, 100};
    Devices().joysticks[0].device.failedRanges = 1u << 1;
    Devices().joysticks[0].device.joystick.x = 100;
    Devices().joysticks[0].device.joystick.y = -100;
    DX5InputManager *input = Start();
    BeginFrame();
    YxVector position;
    input->GetJoystickPosition(0, &position);
    EXPECT_EQ(position.x, 1.0f);
    EXPECT_EQ(position.y, -1.0f) << "y normalised with the range of x";
    EXPECT_EQ(position.z, -1.0f) << "z has its own range again";
}

} // namespace
