// "Camera Orbit": one keyboard step around a target object per activation.

#include "CamerasFixture.h"
#include "engine/testing/ZMTestContext.h"
#include "render/entities/ZM3dEntity.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// Codes put into the keysDown list of the fake input. The tests leave the block's key settings
// alone, so these have to be keys it reacts to with its defaults.
constexpr ZMDWORD kPageUp = 0xC9;
constexpr ZMDWORD kPageDown = 0xD1;
constexpr ZMDWORD kUp = 0xC8;
constexpr ZMDWORD kDown = 0xD0;
constexpr ZMDWORD kLeft = 0xCB;
constexpr ZMDWORD kRight = 0xCD;
constexpr ZMDWORD kRightShift = 0x36;

// The angle between the entity's places before and after, seen from the point.
float TurnedAngle(const YxVector &iBefore, const YxVector &iAfter, const YxVector &iPoint) {
    // Neither place may be the point itself, since a vector of length zero has no direction.
    const YxVector a = Normalize(iBefore - iPoint);
    const YxVector b = Normalize(iAfter - iPoint);
    // Rounding can push the dot product of two equal directions just above 1, where acos gives
    // NaN. The cases that do not turn would run into this.
    return std::acos(std::fmin(1.0f, a.x * b.x + a.y * b.y + a.z * b.z));
}

// Run sets the keys of the next input frame, steps the block once and returns the distance it
// reports. The constructor takes the kind of input so that the class further down can reuse this
// setup without an input manager.
class CameraOrbitBlock : public CamerasFixture {
protected:
    explicit CameraOrbitBlock(ZMBlockTestInput iInput = ZMBlockTestInput::Fake)
        : CamerasFixture(ZMBlockTestRender::None, iInput) {}

    // A camera 10 away from a target at the origin, facing it.
    void SetUp() override {
        m_Camera = m_Kit.MakeCamera("Camera", YxVector(0, 0, -10));
        m_Target = m_Kit.MakeEntity("Target");
        m_Block = NewBlock("Camera Orbit", m_Camera);
        FeedObject(m_Block, 0, m_Target);
    }
    float Run(std::vector<ZMDWORD> iKeys) {
        // The keys have to be set before Step, which moves on to that input frame and then runs
        // the block.
        NextInput().keysDown = std::move(iKeys);
        EXPECT_EQ(Step(m_Block, 0), ZMBR_OK);
        EXPECT_EQ(ZMTakeOutputs(m_Block), std::vector<int>{0});
        // Starts at a value no distance can have, so an output that was not written shows up.
        float distance = -1;
        m_Block->GetOutputParameterValue(0, &distance);
        return distance;
    }

    ZMCamera *m_Camera = nullptr;
    ZM3dEntity *m_Target = nullptr;
    ZMBehavior *m_Block = nullptr;
};

// A step lasts 20 ms: 1 radian per second turns 0.02, and the speed key makes it 0.06. Zooming
// runs at 10 units per second, so 10 becomes 9.8, or 10.6 outwards with the speed key. Opposite
// keys cancel out.
TEST_F(CameraOrbitBlock, TurnsAboutOneRadianPerSecondAndThreeWithTheSpeedKey) {
    const struct {
        std::vector<ZMDWORD> keys;
        float angle;
        float distance;
    } cases[] = {
        {{kRight}, 0.02f, 10},
        {{kUp}, 0.02f, 10},
        {{kLeft, kRightShift}, 0.06f, 10},
        {{kLeft, kRight}, 0, 10},
        {{kUp, kDown}, 0, 10},
        {{kPageUp}, 0, 9.8f},
        {{kPageDown, kRightShift}, 0, 10.6f},
        {{kPageUp, kPageDown}, 0, 10},
    };
    for (const auto &c : cases) {
        const YxVector start(0, 0, -10);
        // The block moves the camera from wherever it stands, so each case has to begin from the
        // same place and direction.
        m_Camera->SetPosition(&start);
        m_Camera->LookAt(&YxVector::Zero());
        const float distance = Run(c.keys);
        const YxVector after = Position(m_Camera);
        EXPECT_NEAR(TurnedAngle(start, after, YxVector(0, 0, 0)), c.angle, 2e-4f) << c.keys[0];
        EXPECT_NEAR(distance, c.distance, 1e-3f) << c.keys[0];
        EXPECT_NEAR(Magnitude(after), c.distance, 1e-3f) << c.keys[0];
        YxVector dir;
        m_Camera->GetOrientation(&dir, nullptr);
        // The target is the origin, so the way to it is the negated position.
        ExpectNear(dir, Normalize(-after), 1e-4f);
    }
}

TEST_F(CameraOrbitBlock, AtTheTargetNothingMovesAndTheDistanceIsZero) {
    m_Camera->SetPosition(&YxVector::Zero());
    // With no distance there is no direction to turn or zoom along; the pressed keys must leave
    // the camera alone instead of producing NaN.
    EXPECT_EQ(Run({kRight, kPageUp}), 0);
    ExpectNear(Position(m_Camera), YxVector(0, 0, 0));
}

TEST_F(CameraOrbitBlock, WithoutTargetObjectTheCameraCirclesTheOrigin) {
    const YxVector there(5, 0, 0);
    // The target is moved away to tell the two centres apart: turning 0.02 about (5, 0, 0) would
    // change the distance from the origin by about 0.1, far beyond the tolerance.
    m_Target->SetPosition(&there);
    ZMBehavior *free = NewBlock("Camera Orbit", m_Camera);
    NextInput().keysDown = {kRight};
    Step(free, 0);
    EXPECT_NEAR(Magnitude(Position(m_Camera)), 10, 1e-3f);
}

TEST_F(CameraOrbitBlock, ATargetCameraGetsItsTargetOnTheObject) {
    ZMCamera *camera = MakeTargetCamera("Targeted", YxVector(0, 0, -10));
    ZM3dEntity *aim = m_Kit.MakeEntity("Aim", YxVector(3, 3, 3));
    // The aim starts away from the block's target object, so finding it at the origin proves that
    // the block moved it.
    camera->SetTarget(aim);
    ZMBehavior *block = NewBlock("Camera Orbit", camera);
    FeedObject(block, 0, m_Target);
    NextInput().keysDown = {kRight};
    EXPECT_EQ(Step(block, 0), ZMBR_OK);
    ExpectNear(Position(aim), YxVector(0, 0, 0));
}

TEST_F(CameraOrbitBlock, WithoutCameraOnlyOutFires) {
    ZMBehavior *block = NewBlock("Camera Orbit", nullptr);
    EXPECT_EQ(Step(block, 0), ZMBR_TARGETERROR);
    // "Out" fires in spite of the error, so a graph behind the block goes on.
    EXPECT_EQ(ZMTakeOutputs(block), std::vector<int>{0});
}

class CameraOrbitBlockWithoutInput : public CameraOrbitBlock {
protected:
    CameraOrbitBlockWithoutInput() : CameraOrbitBlock(ZMBlockTestInput::None) {}
};

// Fixes the order inside the block: the camera's target is moved first and the input manager is
// asked for afterwards. Unlike the device blocks in CameraOrbitTest.cpp, this one prints nothing.
TEST_F(CameraOrbitBlockWithoutInput, TheTargetIsPlacedThenTheBlockFailsSilently) {
    ZMCamera *camera = MakeTargetCamera("Targeted", YxVector(0, 0, -10));
    ZM3dEntity *aim = m_Kit.MakeEntity("Aim", YxVector(3, 3, 3));
    camera->SetTarget(aim);
    ZMBehavior *block = NewBlock("Camera Orbit", camera);
    FeedObject(block, 0, m_Target);
    // Anything printed while setting up must not count against the block.
    m_Kit.Context().ClearConsole();
    EXPECT_EQ(Step(block, 0), ZMBR_GENERICERROR);
    ExpectNear(Position(aim), YxVector(0, 0, 0));
    EXPECT_EQ(m_Kit.Context().GetConsoleTexts(), std::vector<std::string>{});
}

} // namespace
