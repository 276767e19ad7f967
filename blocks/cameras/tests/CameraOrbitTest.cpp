// The four orbit blocks, run frame by frame on a camera around a point.

#include "CamerasFixture.h"
#include "blocks/cameras/CameraOrbit_internal.h"
#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/testing/ZMTestContext.h"
#include "render/entities/ZM3dEntity.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace Cameras;

// The angles here are in radians, and the poles and half turns of the expected values are built
// from this.
constexpr float kPi = std::numbers::pi_v<float>;
// Move and return speeds of 1 rad/s: 0.02 rad per 20 ms frame.
constexpr float kStep = 0.02f;
// Input indices of "Generic Camera Orbit", whose own inputs follow "On" (0) and "Off" (1). The
// other orbit blocks have no such inputs; index 2 is "Resume" on the mouse block.
constexpr int kMoveLeft = 2;
constexpr int kMoveUp = 4;
constexpr int kZoomIn = 6;
constexpr ZMDWORD kLeftArrow = 0xCB;
constexpr ZMDWORD kPageUp = 0xC9;

// An orbit keeps two vectors of horizontal angle, vertical angle and radius: Initial is read from
// the entity by "On", Rotation is the offset gathered since. Each later Step changes the offset
// from its input, or lets it return, and places the entity from both. The tests therefore fire
// input 0 first, then step, and read the two locals beside the entity's position.
class CameraOrbit : public CamerasFixture {
protected:
    explicit CameraOrbit(ZMBlockTestInput iInput = ZMBlockTestInput::Fake)
        : CamerasFixture(ZMBlockTestRender::None, iInput) {}

    // The declared speeds are replaced by 1 rad/s, so that one frame of movement or return is
    // exactly kStep. The zoom speed keeps its default of 40.
    ZMBehavior *NewOrbit(const char *iName, ZM3dEntity *iEntity) {
        ZMBehavior *block = NewBlock(iName, iEntity);
        Feed(block, kMoveSpeed, 1.0f);
        Feed(block, kReturnSpeed, 1.0f);
        return block;
    }
    // Writes the offset straight into the block's local, which spares a test the many frames
    // needed to get there.
    static void SetRotation(ZMBehavior *iBlock, const YxVector &iRotation) {
        iBlock->SetLocalParameterValue(kRotation, &iRotation, sizeof(iRotation));
    }
    static YxVector Rotation(ZMBehavior *iBlock) { return Local<YxVector>(iBlock, kRotation); }
    static YxVector Initial(ZMBehavior *iBlock) { return Local<YxVector>(iBlock, kInitial); }
    // Goes through ZMSetSetting and not a plain write, since the block has to hear of the edit: it
    // enables or disables "Return Speed" and, on the mouse block, adds or removes "Resume".
    static void SetReturns(ZMBehavior *iBlock, BOOL iReturns) { ZMSetSetting(iBlock, kReturns, iReturns); }
};

// The expected vectors fit x = r sin(v) cos(h), y = r cos(v), z = r sin(v) sin(h), with v measured
// from straight up. For (0, 0, -2), h = -pi/2 and v = pi/2 give z = -2. An upside-down camera gets
// the other pair for the same point, with v negative and h half a turn further. On the vertical
// axis h could be anything, and pi/2 is what the block reports.
TEST_F(CameraOrbit, OnReadsTheSphericalPlaceOfTheEntityAndDoesNotMoveIt) {
    const YxVector down(0, -1, 0);
    const YxVector facing(0, 0, 1);
    const struct {
        YxVector position;
        bool upsideDown;
        YxVector expected;
    } cases[] = {
        {YxVector(0, 0, 0), false, YxVector(0, 0, 0)},
        {YxVector(0, 5, 0), false, YxVector(kPi / 2, 0, 5)},
        {YxVector(0, -2, 0), false, YxVector(kPi / 2, kPi, 2)},
        {YxVector(3, 0, 0), false, YxVector(0, kPi / 2, 3)},
        {YxVector(0, 0, -2), false, YxVector(-kPi / 2, kPi / 2, 2)},
        {YxVector(3, 0, 0), true, YxVector(kPi, -kPi / 2, 3)},
        {YxVector(0, 0, -2), true, YxVector(kPi / 2, -kPi / 2, 2)},
    };
    for (const auto &c : cases) {
        ZMCamera *camera = m_Kit.MakeCamera("Camera", c.position);
        // Same place, but with the up vector pointing down, which is all that separates the last
        // two cases from the two before them.
        if (c.upsideDown)
            camera->SetOrientation(&facing, &down);
        ZMBehavior *orbit = NewOrbit("Generic Camera Orbit", camera);
        EXPECT_EQ(Step(orbit, 0), ZMBR_ACTIVATENEXTFRAME);
        EXPECT_EQ(ZMTakeOutputs(orbit), std::vector<int>{0});
        ExpectNear(Initial(orbit), c.expected);
        // "On" takes the current place as the start, so the offset is zero and the entity has no
        // reason to move.
        ExpectNear(Rotation(orbit), YxVector(0, 0, 0));
        ExpectNear(Position(camera), c.position);
    }
}

TEST_F(CameraOrbit, MovesPlaceTheEntityOnItsSphereFacingTheTarget) {
    const YxVector target(1, 0, 0);
    ZMCamera *camera = m_Kit.MakeCamera("Camera", YxVector(4, 0, 0));
    ZMBehavior *orbit = NewOrbit("Generic Camera Orbit", camera);
    Feed(orbit, kTargetPosition, target);
    Step(orbit, 0);
    // A move input is set by hand and Step is then called without an input of its own, as a graph
    // would do with the block already on.
    orbit->ActivateInput(kMoveLeft);
    EXPECT_EQ(Step(orbit), ZMBR_ACTIVATENEXTFRAME);
    ExpectNear(Rotation(orbit), YxVector(kStep, 0, 0));
    // The camera starts 3 units along +x from the target, which is horizontal angle 0. One frame
    // adds 0.02, so it ends at (cos 0.02, 0, sin 0.02) * 3 from the target.
    ExpectNear(Position(camera), target + YxVector(std::cos(kStep), 0, std::sin(kStep)) * 3);
    YxVector dir, up;
    camera->GetOrientation(&dir, &up);
    ExpectNear(dir, Normalize(target - Position(camera)));
    EXPECT_GT(up.y, 0.99f);
    // An input left active would go on moving the entity in the following frames.
    EXPECT_FALSE(orbit->IsInputActive(kMoveLeft)) << "the move input is taken";
}

TEST_F(CameraOrbit, ATargetCameraGetsItsTargetOnThePointAndIsNotTurned) {
    ZMCamera *camera = MakeTargetCamera("Camera", YxVector(0, 0, -3));
    // The aim stands far from the point, so reaching (0, 1, 0) can only come from the block.
    ZM3dEntity *aim = m_Kit.MakeEntity("Aim", YxVector(9, 9, 9));
    camera->SetTarget(aim);
    ZMBehavior *orbit = NewOrbit("Generic Camera Orbit", camera);
    Feed(orbit, kTargetPosition, YxVector(0, 1, 0));
    Step(orbit, 0);
    orbit->ActivateInput(kMoveUp);
    Step(orbit);
    ExpectNear(Position(aim), YxVector(0, 1, 0));
}

TEST_F(CameraOrbit, OffWithoutReturnsEndsAtOnceWhereTheCameraIs) {
    ZMCamera *camera = m_Kit.MakeCamera("Camera", YxVector(0, 0, -3));
    ZMBehavior *orbit = NewOrbit("Generic Camera Orbit", camera);
    SetReturns(orbit, FALSE);
    Step(orbit, 0);
    orbit->ActivateInput(kMoveLeft);
    Step(orbit);
    // Drops the output that "On" fired, leaving just the one from "Off" to be checked.
    ZMTakeOutputs(orbit);
    const YxVector there = Position(camera);
    EXPECT_EQ(Step(orbit, 1), ZMBR_OK);
    EXPECT_EQ(ZMTakeOutputs(orbit), std::vector<int>{1});
    ExpectNear(Position(camera), there);
    // The offset is kept and not cleared, in line with the camera staying where it is.
    ExpectNear(Rotation(orbit), YxVector(kStep, 0, 0));
}

TEST_F(CameraOrbit, GenericReturnsAfterOneIdleFrameAndOffWaitsForBothAnglesAtZero) {
    ZMCamera *camera = m_Kit.MakeCamera("Camera", YxVector(0, 0, -3));
    ZMBehavior *orbit = NewOrbit("Generic Camera Orbit", camera);
    Step(orbit, 0);
    for (int input : {kMoveLeft, kMoveUp, kZoomIn})
        orbit->ActivateInput(input);
    Step(orbit);
    const YxVector moved = Rotation(orbit);
    // The three inputs act in the same frame: 0.02 on both angles, and 40 * 0.02 = 0.8 off the
    // radius.
    ExpectNear(moved, YxVector(kStep, kStep, -0.8f));
    orbit->ActivateInput(kZoomIn);
    Step(orbit);
    // The first idle frame does nothing, not even zoom.
    ExpectNear(Rotation(orbit), moved);
    // The zoom input left waiting is taken with the first return.
    Step(orbit);
    // Both angles are one frame's return away from zero and get there together, while the waiting
    // zoom takes the radius offset from -0.8 to -1.6.
    ExpectNear(Rotation(orbit), YxVector(0, 0, -1.6f));

    // Two frames build up an offset of 0.04. That takes two frames to return, so "Off" cannot
    // finish in the frame it is fired.
    for (int frame = 0; frame < 2; ++frame) {
        orbit->ActivateInput(kMoveLeft);
        Step(orbit);
    }
    ZMTakeOutputs(orbit);
    EXPECT_EQ(Step(orbit, 1), ZMBR_ACTIVATENEXTFRAME) << "the offset has to come back first";
    EXPECT_EQ(ZMTakeOutputs(orbit), std::vector<int>{});
    int frames = 1;
    // The bound keeps a block that never finishes from hanging the test.
    while (Step(orbit) == ZMBR_ACTIVATENEXTFRAME && frames < 10)
        ++frames;
    EXPECT_EQ(ZMTakeOutputs(orbit), std::vector<int>{1});
    // The zoom is not returned.
    ExpectNear(Rotation(orbit), YxVector(0, 0, -1.6f));
}

TEST_F(CameraOrbit, LoweredLimitsPullTheOffsetBackOnTheNextMove) {
    ZMCamera *camera = m_Kit.MakeCamera("Camera", YxVector(0, 0, -3));
    for (const char *name : {"Generic Camera Orbit", "Joystick Camera Orbit"}) {
        ZMBehavior *orbit = NewOrbit(name, camera);
        // The offset is written to 1, twice the new limit. The move would carry it elsewhere, yet
        // the result has to be exactly 0.5: the limit applies to the whole offset and not just to
        // the added step.
        Feed(orbit, kMaxHorizontal, 0.5f);
        Step(orbit, 0);
        SetRotation(orbit, YxVector(1, 0, 0));
        orbit->ActivateInput(kMoveLeft);
        // The stick is set up for both blocks so that one loop body serves them; the generic block
        // is driven by its move input.
        NextInput().joysticks[0].attached = TRUE;
        NextInput().joysticks[0].axes = YxVector(1, 0, 0);
        Step(orbit);
        EXPECT_FLOAT_EQ(Rotation(orbit).x, 0.5f) << name;
    }
}

TEST_F(CameraOrbit, TheMouseWheelZoomsTenTimesSlowerThanTheKeys) {
    ZMCamera *camera = m_Kit.MakeCamera("Camera", YxVector(0, 0, -3));
    ZMBehavior *keyboard = NewOrbit("Keyboard Camera Orbit", camera);
    ZMBehavior *mouse = NewOrbit("Mouse Camera Orbit", camera);
    Step(keyboard, 0);
    Step(mouse, 0);
    NextInput().keysDown = {kPageUp};
    // Key and wheel belong to the same input frame. The keyboard block moves on to it with Step
    // and the mouse block must read it without another advance.
    NextInput().mouseMotion = YxVector(0, 0, 1);
    Step(keyboard);
    // The same frame of input.
    ZMRunBlock(mouse, -1);
    EXPECT_NEAR(Rotation(keyboard).z, -0.8f, 1e-5f);
    // One unit of wheel motion gives 0.08 where a frame of the key gives 40 * 0.02 = 0.8. The
    // offsets are compared and not the camera, which both blocks place.
    EXPECT_NEAR(Rotation(mouse).z, -0.08f, 1e-5f);
}

TEST_F(CameraOrbit, KeysAndMouseTurnTheOffsetTheirWay) {
    ZMCamera *camera = m_Kit.MakeCamera("Camera", YxVector(0, 0, -3));
    ZMBehavior *keyboard = NewOrbit("Keyboard Camera Orbit", camera);
    Step(keyboard, 0);
    NextInput().keysDown = {kLeftArrow};
    Step(keyboard);
    // The arrow key turns the other way from the generic block's "Move Left", which adds to the
    // angle.
    ExpectNear(Rotation(keyboard), YxVector(-kStep, 0, 0));

    ZMBehavior *mouse = NewOrbit("Mouse Camera Orbit", camera);
    Step(mouse, 0);
    NextInput().mouseMotion = YxVector(2, -1, 0);
    Step(mouse);
    // Mouse motion is scaled by its size and reversed on both axes: 2 to the right gives -0.04 and
    // -1 gives +0.02.
    ExpectNear(Rotation(mouse), YxVector(-2 * kStep, kStep, 0));
}

TEST_F(CameraOrbit, AnOffsetExactlyAtAPoleIsNudged) {
    ZMCamera *camera = m_Kit.MakeCamera("Camera", YxVector(0, 0, -3));
    ZMBehavior *orbit = NewOrbit("Keyboard Camera Orbit", camera);
    // No key is pressed in this test, so with returns on the idle frames would pull the offset
    // back and hide the nudge.
    SetReturns(orbit, FALSE);
    Step(orbit, 0);
    // The camera starts level with the target, at a vertical angle of pi/2. An offset of pi/2
    // either way puts it right above or below, where the view direction runs along the up axis and
    // no longer fixes how the camera is turned.
    SetRotation(orbit, YxVector(0, kPi / 2, 0));
    Step(orbit);
    EXPECT_FLOAT_EQ(Rotation(orbit).y, kPi / 2 - 0.0001f) << "towards the horizontal limit of pi/2";
    Feed(orbit, kMaxHorizontal, 1.0f);
    SetRotation(orbit, YxVector(0, -kPi / 2, 0));
    Step(orbit);
    EXPECT_FLOAT_EQ(Rotation(orbit).y, -kPi / 2 + 0.0001f);
}

TEST_F(CameraOrbit, BeforeOnNothingMovesAndNothingFires) {
    ZMCamera *camera = m_Kit.MakeCamera("Camera", YxVector(0, 0, -3));
    ZMBehavior *orbit = NewOrbit("Generic Camera Orbit", camera);
    // The sentinel in the initial vector marks a block that was never switched on, and the step
    // below has to recognise it: it returns ZMBR_OK and asks for no further frame.
    ExpectNear(Initial(orbit), YxVector(kOrbitSentinel, kOrbitSentinel, kOrbitSentinel));
    orbit->ActivateInput(kMoveLeft);
    EXPECT_EQ(Step(orbit), ZMBR_OK);
    EXPECT_EQ(ZMTakeOutputs(orbit), std::vector<int>{});
    ExpectNear(Position(camera), YxVector(0, 0, -3));
}

TEST_F(CameraOrbit, CallbacksResetTheStateAndFollowTheSettings) {
    ZMCamera *camera = m_Kit.MakeCamera("Camera", YxVector(0, 0, -3));
    for (const char *name : {"Generic Camera Orbit", "Mouse Camera Orbit"}) {
        ZMBehavior *orbit = NewOrbit(name, camera);
        Step(orbit, 0);
        SetRotation(orbit, YxVector(1, 2, 3));
        // Loading drops the initial place, so "On" has to be fired again before the block moves
        // anything. The offset is cleared by the generic block but kept by the mouse block.
        orbit->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_LOAD);
        ExpectNear(Initial(orbit), YxVector(kOrbitSentinel, kOrbitSentinel, kOrbitSentinel));
        const bool mouse = std::string(name) == "Mouse Camera Orbit";
        ExpectNear(Rotation(orbit), mouse ? YxVector(1, 2, 3) : YxVector(0, 0, 0));

        ZMSetSetting(orbit, kLimits, BOOL(FALSE));
        for (int input : {kMinHorizontal, kMaxHorizontal, kMinVertical, kMaxVertical, kZoomMin, kZoomMax})
            EXPECT_FALSE(orbit->IsInputParameterEnabled(input)) << name << " " << input;
        EXPECT_TRUE(orbit->IsInputParameterEnabled(kReturnSpeed));
        SetReturns(orbit, FALSE);
        EXPECT_FALSE(orbit->IsInputParameterEnabled(kReturnSpeed));
        // The mouse block has "Resume" and its output only while returns are on, so its counts go
        // from 3 to 2 and back. The generic block keeps its 8 inputs and 2 outputs whatever the
        // setting.
        EXPECT_EQ(orbit->GetInputCount(), mouse ? 2 : 8) << name;
        EXPECT_EQ(orbit->GetOutputCount(), 2) << name;
        // Both settings are switched back to show that the changes are undone as well.
        SetReturns(orbit, TRUE);
        ZMSetSetting(orbit, kLimits, BOOL(TRUE));
        EXPECT_TRUE(orbit->IsInputParameterEnabled(kZoomMax));
        EXPECT_EQ(orbit->GetInputCount(), mouse ? 3 : 8) << name;
        EXPECT_EQ(orbit->GetOutputCount(), mouse ? 3 : 2) << name;
        if (mouse) {
            EXPECT_STREQ(orbit->GetInput(2)->GetName(), "Resume");
            EXPECT_STREQ(orbit->GetOutput(2)->GetName(), "Exit Resume");
        }
    }
}

TEST_F(CameraOrbit, ResumeGivesTheMouseBackControlWhileReturning) {
    ZMCamera *camera = m_Kit.MakeCamera("Camera", YxVector(0, 0, -3));
    ZMBehavior *orbit = NewOrbit("Mouse Camera Orbit", camera);
    Step(orbit, 0);
    // A motion of -5 gives an offset of 0.1, five frames of return at 0.02 each, so the block is
    // still on its way back when "Resume" arrives.
    NextInput().mouseMotion = YxVector(-5, 0, 0);
    Step(orbit);
    Step(orbit, 1);
    EXPECT_TRUE(Local<BOOL>(orbit, kStopping));
    ZMTakeOutputs(orbit);
    orbit->ActivateInput(2);
    NextInput().mouseMotion = YxVector(-5, 0, 0);
    // Without "Resume" the block would go on returning and finally fire "Exit Off". Instead it
    // fires "Exit Resume", clears the stopping flag and stays active.
    EXPECT_EQ(Step(orbit), ZMBR_ACTIVATENEXTFRAME);
    EXPECT_EQ(ZMTakeOutputs(orbit), std::vector<int>{2});
    EXPECT_FALSE(Local<BOOL>(orbit, kStopping));
}

class CameraOrbitWithoutInput : public CameraOrbit {
protected:
    CameraOrbitWithoutInput() : CameraOrbit(ZMBlockTestInput::None) {}
};

TEST_F(CameraOrbitWithoutInput, TheDeviceMembersReportTheMissingManager) {
    ZMCamera *camera = m_Kit.MakeCamera("Camera", YxVector(0, 0, -3));
    for (const char *name : {"Joystick Camera Orbit", "Mouse Camera Orbit", "Keyboard Camera Orbit"}) {
        ZMBehavior *orbit = NewOrbit(name, camera);
        // "On" is fired without checks: the missing manager is reported by the following frame,
        // which is the first to read a device.
        Step(orbit, 0);
        // Cleared for each block, so exactly one message may come from the step below.
        m_Kit.Context().ClearConsole();
        EXPECT_EQ(Step(orbit), ZMBR_GENERICERROR) << name;
        EXPECT_EQ(m_Kit.Context().GetConsoleTexts(), std::vector<std::string>{"Can't get the Input Manager"});
    }
    // The generic block is driven by its own inputs and has to work without the manager.
    ZMBehavior *generic = NewOrbit("Generic Camera Orbit", camera);
    Step(generic, 0);
    generic->ActivateInput(kMoveLeft);
    EXPECT_EQ(Step(generic), ZMBR_ACTIVATENEXTFRAME);
    ExpectNear(Rotation(generic), YxVector(kStep, 0, 0));
}

} // namespace
