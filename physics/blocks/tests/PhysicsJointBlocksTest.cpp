// The constraint, hinge, ball-joint and motor blocks: the joints they make
// against the motion they allow, the handles they hand out, and handles
// that are stale, typed in, of another kind or outlived by their body.

#include "PhysicsBlocksFixture.h"

#include "foundation/geometry/YxGeometry.h"

#include <cmath>

namespace {

// The tests feed pins by position, not by name: ConstraintBlock puts the second object on pin 0
// and the translation box on pin 1. A pin inserted ahead of these would shift the indexes without
// an error at the call.
std::vector<PhysicsPin> ConstraintPins() {
    return {{PinKind::Input, "Object2", GUID_3DENTITY},
            {PinKind::Input, "Translation Freedoms", GUID_BOX},
            {PinKind::Input, "Rotation Freedoms", GUID_BOX},
            {PinKind::Input, "Primary Referential", GUID_3DENTITY},
            {PinKind::Input, "Secondary Referential", GUID_3DENTITY},
            {PinKind::Input, "Force Factor", GUID_FLOAT},
            {PinKind::Input, "Damp Factor", GUID_FLOAT}};
}
std::vector<PhysicsPin> HingePins() {
    return {{PinKind::Input, "Object2", GUID_3DENTITY}, {PinKind::Input, "Joint Referential", GUID_3DENTITY}};
}
// Only the pins of the one-point form. The two-point setting appends "Position 2" and "Referential
// 2", which then stand at indexes 3 and 4.
std::vector<PhysicsPin> BallJointPins() {
    return {{PinKind::Input, "Object2", GUID_3DENTITY},
            {PinKind::Input, "Position 1", GUID_VECTOR},
            {PinKind::Input, "Referential 1", GUID_3DENTITY}};
}
// Pins 2, 3 and 4 carry speed, power and torque. The speed is an angle here, so it is fed with
// GUID_ANGLE, while ModifyMotorPins takes it as a plain float on pin 1.
std::vector<PhysicsPin> MotorPins() {
    return {{PinKind::Input, "Axle", GUID_VECTOR},
            {PinKind::Input, "Axle Referential", GUID_3DENTITY},
            {PinKind::Input, "Max Rotation Speed (angle/sec)", GUID_ANGLE},
            {PinKind::Input, "Power", GUID_FLOAT},
            {PinKind::Input, "Max Torque", GUID_FLOAT}};
}
std::vector<PhysicsPin> ModifyMotorPins() {
    return {{PinKind::Input, "Motor", PHYSICS_MOTOR_GUID},
            {PinKind::Input, "Max Rotation Speed", GUID_FLOAT},
            {PinKind::Input, "Power", GUID_FLOAT},
            {PinKind::Input, "Max Torque", GUID_FLOAT}};
}
// Like ModifyMotorPins, this keeps the handle on pin 0, which is what lets OnHandle drive the
// destroy and modify blocks alike.
std::vector<PhysicsPin> DestroyPins(const char *iName, ZMGUID iType) {
    return {{PinKind::Input, iName, iType}};
}

class PhysicsJointBlocks : public PhysicsBlocksFixture {
protected:
    // Without gravity a body moves only through the pushes, spins, joints and motors of the test,
    // so the expected positions need no allowance for a fall.
    void SetUp() override { World()->SetGravity({0, 0, 0}); }
    // A creation block that hands its object out.
    ZMBehavior *Retrieving(const char *iName, const std::vector<PhysicsPin> &iPins, ZM3dEntity *iTarget,
                           int iSetting = 0) {
        ZMBehavior *block = NewBlock(iName, iPins, iTarget);
        // The output that carries the handle exists only while this setting is on, so it is
        // switched on before the block runs. Its index is 0 except for the ball joint, where
        // setting 0 is the two-point choice and the callers pass 1.
        ZMSetSetting<BOOL>(block, iSetting, TRUE);
        return block;
    }
    // Runs a creation block and checks that the handle it gives names a constraint in the world.
    // The checks are EXPECTs, so after a failure the handle is still returned and the test goes
    // on.
    ZMDWORD Joint(ZMBehavior *iBlock) {
        EXPECT_EQ(ZMRunBlock(iBlock), 0);
        const ZMDWORD handle = Handle(iBlock);
        EXPECT_EQ(World()->GetKind(handle), kit::ObjectKind::Constraint);
        return handle;
    }
    // Feeds only the second object and the translation box. The rotation box, the referentials and
    // the two factors stay unfed, so a test using this judges translation alone.
    ZMBehavior *ConstraintBlock(ZM3dEntity *iTarget, ZM3dEntity *iObject2, const YxBbox &iTranslation) {
        ZMBehavior *block = Retrieving("Set Physics Constraint", ConstraintPins(), iTarget);
        FeedObject(block, 0, iObject2);
        Feed(block, 1, iTranslation, GUID_BOX);
        return block;
    }
    // Returns the block's result without judging it, so accepted and refused handles go through
    // the same path. The handle is fed anew on each call, whatever an earlier run left in the pin.
    int OnHandle(ZMBehavior *iBlock, ZMDWORD iHandle, ZMGUID iType) {
        Feed(iBlock, 0, iHandle, iType);
        return ZMRunBlock(iBlock);
    }
};

TEST_F(PhysicsJointBlocks, AHingeWithoutReferentialTurnsAboutWorldZAtTheOrigin) {
    ZM3dEntity *post = Body("Post", YxVector(0, 0, 0), 1, TRUE);
    ZM3dEntity *door = Body("Door", YxVector(2, 0.5f, 0));
    ZMBehavior *hinge = Retrieving("Set Physics Hinge", HingePins(), post);
    FeedObject(hinge, 0, door);
    Joint(hinge);
    // Most of this spin is about x and y, which the hinge has to take away, and the push below has
    // a z part that would carry the door out of its plane.
    ASSERT_EQ(World()->AddRotationChange(BodyOf(door), {2, 3, 1}), kit::Result::Ok);
    ASSERT_EQ(World()->Push(BodyOf(door), {2, 0.5, 0}, {0, 1, 1}), kit::Result::Ok);
    for (int i = 0; i < 40; ++i) {
        Steps(1);
        const kit::Vector w = Spin(door);
        // The bound scales with the spin about z: at w.z = 1 the x and y part must stay below
        // 0.001001. The added 1e-6 lets a door at rest pass, where the test would otherwise be 0 <
        // 0. Checking after each step also catches a wobble that later dies out.
        EXPECT_LT(std::hypot(w.x, w.y), 1e-3 * std::fabs(w.z) + 1e-6) << "step " << i;
    }
    const kit::Vector at = Where(door);
    EXPECT_NEAR(at.z, 0, 1e-3);
    // The angle reached does not matter, only the radius: sqrt(2*2 + 0.5*0.5) is about 2.062 and
    // has to be kept.
    EXPECT_NEAR(std::hypot(at.x, at.y), std::hypot(2, 0.5), 1e-2) << "about the origin";
}

TEST_F(PhysicsJointBlocks, TranslationFreedomsFixFreeOrLimitEachAxis) {
    ZM3dEntity *base = Body("Base", YxVector(0, 0, 0), 1, TRUE);
    // On the base, which it does not collide with once joined.
    ZM3dEntity *slider = Body("Slider", YxVector(0, 0, 0));
    // Minimum (0,0,0), maximum (0,1,0): x and z fixed, y free.
    ZMBehavior *free = ConstraintBlock(base, slider, YxBbox(YxVector(0, 0, 0), YxVector(0, 1, 0)));
    const ZMDWORD handle = Joint(free);
    // The push is equal on all three axes, so the difference between x, z and y afterwards comes
    // from the joint and not from the push.
    ASSERT_EQ(World()->Push(BodyOf(slider), {0, 0, 0}, {1, 1, 1}), kit::Result::Ok);
    Steps(30);
    kit::Vector at = Where(slider);
    EXPECT_NEAR(at.x, 0, 1e-3);
    EXPECT_NEAR(at.z, 0, 1e-3);
    EXPECT_GT(at.y, 0.3);

    // The first joint has to go before the second is made, so that the limits are tested on their
    // own. The slider is then put back at the origin, since the free axis let it travel beyond
    // 0.3.
    ASSERT_EQ(World()->Destroy(handle), kit::Result::Ok);
    ASSERT_EQ(World()->Move(BodyOf(slider), {0, 0, 0}, {}, false), kit::Result::Ok);
    // Minimum (0,1,0), maximum (0,-1,0): y between -1 and 1.
    Joint(ConstraintBlock(base, slider, YxBbox(YxVector(0, 1, 0), YxVector(0, -1, 0))));
    ASSERT_EQ(World()->Push(BodyOf(slider), {0, 0, 0}, {0, 3, 0}), kit::Result::Ok);
    Steps(120);
    at = Where(slider);
    // The push is upward, so the slider should end at the upper limit. Where both corners hold 0,
    // as for x here, the axis is still fixed although the box is inverted in y.
    EXPECT_NEAR(at.y, 1, 0.02);
    EXPECT_NEAR(at.x, 0, 1e-3);
}

TEST_F(PhysicsJointBlocks, CreationWaitsForBodiesAndRefusesOneBodyTwice) {
    ZM3dEntity *a = Cube("A", YxVector(0, 0, 0));
    ZMBehavior *joint = Retrieving("Set Physics Ball Joint", BallJointPins(), a, 1);
    Context().ClearConsole();
    // A result of 1 with a silent console means waiting, not failure: the same block instance is
    // run again below once A has a body.
    EXPECT_EQ(ZMRunBlock(joint), 1) << "not physicalized yet";
    EXPECT_TRUE(Console().empty());
    ASSERT_EQ(PhysicalizeWithBlock(a), 0);
    // Object2 is now the target itself, which is refused with an error and exactly one message.
    FeedObject(joint, 0, a);
    EXPECT_EQ(ZMRunBlock(joint), ZMBR_GENERICERROR);
    EXPECT_EQ(
        Console(),
        std::vector<std::string>{
            "Creating a physics constraint is only permitted if the two physics objects are different"});
    // No Object2: the world's fixed body holds the other end.
    ZMBehavior *toWorld = Retrieving("Set Physics Ball Joint", BallJointPins(), a, 1);
    // A second block is used because the first still has A on its Object2 pin. Here that pin is
    // left unfed.
    Joint(toWorld);
}

TEST_F(PhysicsJointBlocks, ABallJointBetweenTwoPointsPullsThemTogether) {
    ZM3dEntity *a = Body("A", YxVector(0, 0, 0), 1, TRUE);
    ZM3dEntity *b = Body("B", YxVector(3, 0, 0));
    ZMBehavior *joint = Retrieving("Set Physics Ball Joint", BallJointPins(), a, 1);
    // The setting must be on before pins 3 and 4 are fed, as it is what creates them. The single
    // output counted below shows that it leaves the retrieve setting's output in place.
    ZMSetSetting<BOOL>(joint, 0, TRUE);
    ASSERT_EQ(joint->GetInputParameterCount(), 5);
    EXPECT_STREQ(joint->GetInputParameter(3)->GetName(), "Position 2");
    EXPECT_STREQ(joint->GetInputParameter(4)->GetName(), "Referential 2");
    ASSERT_EQ(joint->GetOutputParameterCount(), 1);
    FeedObject(joint, 0, b);
    // A sits at the origin, so its point is at x = 1. B's point starts at 3 - 0.5 = 2.5, a gap of
    // 1.5 that the joint must close by moving B, whose centre then lies at 1 + 0.5 = 1.5.
    Feed(joint, 1, YxVector(1, 0, 0));
    Feed(joint, 3, YxVector(-0.5f, 0, 0));
    FeedObject(joint, 4, b);
    Joint(joint);
    Steps(200);
    // B's point (-0.5, 0, 0) is held at A's point (1, 0, 0).
    EXPECT_NEAR(Where(b).x, 1.5, 0.02);
    ZMSetSetting<BOOL>(joint, 0, FALSE);
    EXPECT_EQ(joint->GetInputParameterCount(), 3);
}

TEST_F(PhysicsJointBlocks, TheRetrieveSettingsAddTheirKindOfOutput) {
    const struct {
        const char *block;
        std::vector<PhysicsPin> pins;
        // Index of the retrieve setting among the block's settings, not among its pins.
        int setting;
        const char *output;
        ZMGUID type;
    } cases[] = {{"Set Physics Constraint", ConstraintPins(), 0, "Constraint", PHYSICS_CONSTRAINT_GUID},
                 {"Set Physics Hinge", HingePins(), 0, "Constraint", PHYSICS_CONSTRAINT_GUID},
                 {"Set Physics Ball Joint", BallJointPins(), 1, "Constraint", PHYSICS_CONSTRAINT_GUID},
                 {"Set Physics Motor", MotorPins(), 0, "Motor", PHYSICS_MOTOR_GUID}};
    for (const auto &c : cases) {
        ZMBehavior *block = NewBlock(c.block, c.pins);
        ZMSetSetting<BOOL>(block, c.setting, TRUE);
        // Switching the setting on twice must not add a second output, hence the exact count of 1
        // below.
        ZMSetSetting<BOOL>(block, c.setting, TRUE);
        ASSERT_EQ(block->GetOutputParameterCount(), 1) << c.block;
        EXPECT_STREQ(block->GetOutputParameter(0)->GetName(), c.output);
        EXPECT_EQ(block->GetOutputParameter(0)->GetGUID(), c.type);
        ZMSetSetting<BOOL>(block, c.setting, FALSE);
        EXPECT_EQ(block->GetOutputParameterCount(), 0) << c.block;
    }
}

TEST_F(PhysicsJointBlocks, AMotorTurnsItsBodyUpToItsSpeedAndIsChangedThroughItsHandle) {
    ZM3dEntity *wheel = Body("Wheel", YxVector(0, 0, 0));
    ZMBehavior *motor = Retrieving("Set Physics Motor", MotorPins(), wheel);
    // The two axle pins stay unfed, and the wheel is then expected to turn about z. The tolerance
    // of 0.06 is 2 percent of the speed 3, as 0.02 is of the speed 1 further down.
    Feed(motor, 2, 3.0f, GUID_ANGLE);
    Feed(motor, 3, 50.0f);
    Feed(motor, 4, 5.0f);
    ASSERT_EQ(ZMRunBlock(motor), 0);
    const ZMDWORD handle = Handle(motor);
    ASSERT_EQ(World()->GetKind(handle), kit::ObjectKind::Motor);
    Steps(200);
    EXPECT_NEAR(Spin(wheel).z, 3, 0.06);

    ZMBehavior *modify = NewBlock("Modify Physics Motor", ModifyMotorPins());
    // Only the speed is fed. Going from 3 to 1 shows that the change reaches the running motor and
    // that it can slow its body as well as drive it.
    Feed(modify, 1, 1.0f);
    EXPECT_EQ(OnHandle(modify, handle, PHYSICS_MOTOR_GUID), 0);
    Steps(200);
    EXPECT_NEAR(Spin(wheel).z, 1, 0.02);

    // Not physicalized: the warning and a failure.
    ZMBehavior *unphysical = NewBlock("Set Physics Motor", MotorPins(), Cube("Loose", YxVector(5, 0, 0)));
    // Unlike the ball joint, which answers 1 and waits for a body, the motor block fails on the
    // first run.
    EXPECT_EQ(ZMRunBlock(unphysical), ZMBR_GENERICERROR);
}

TEST_F(PhysicsJointBlocks, HandlesThatNameNoLiveObjectOfTheirKindAreRefused) {
    ZM3dEntity *a = Body("A", YxVector(0, 0, 0));
    ZM3dEntity *b = Body("B", YxVector(2, 0, 0));
    ZMBehavior *hinge = Retrieving("Set Physics Hinge", HingePins(), a);
    FeedObject(hinge, 0, b);
    const ZMDWORD constraint = Joint(hinge);
    ZMBehavior *motorBlock = Retrieving("Set Physics Motor", MotorPins(), b);
    ASSERT_EQ(ZMRunBlock(motorBlock), 0);
    const ZMDWORD motor = Handle(motorBlock);

    ZMBehavior *destroyConstraint =
        NewBlock("Destroy Physics Constraint", DestroyPins("Constraint", PHYSICS_CONSTRAINT_GUID));
    ZMBehavior *destroyMotor = NewBlock("Destroy Physics Motor", DestroyPins("Motor", PHYSICS_MOTOR_GUID));
    ZMBehavior *modifyMotor = NewBlock("Modify Physics Motor", ModifyMotorPins());
    const std::string badConstraint = "Invalid Physics Constraint Parameter";
    const std::string badMotor = "Invalid Physics Motor Parameter";
    const struct {
        ZMBehavior *block;
        ZMDWORD handle;
        ZMGUID type;
        // A reference, so the two message strings must outlive the table; they are declared before
        // it in the same test.
        const std::string &message;
    } refused[] = {
        {destroyConstraint, motor, PHYSICS_CONSTRAINT_GUID, badConstraint},
        {destroyConstraint, BodyOf(a), PHYSICS_CONSTRAINT_GUID, badConstraint},
        {destroyConstraint, 0x00012345, PHYSICS_CONSTRAINT_GUID, badConstraint},
        {destroyConstraint, 0, PHYSICS_CONSTRAINT_GUID, badConstraint},
        {destroyMotor, constraint, PHYSICS_MOTOR_GUID, badMotor},
        {modifyMotor, constraint, PHYSICS_MOTOR_GUID, badMotor},
        {modifyMotor, 0xFFFFFFFF, PHYSICS_MOTOR_GUID, badMotor},
    };
    // The rows cover live handles of another kind, a body's id, an invented number, zero and all
    // bits set. The console is cleared for each row, so each refusal must print its one message,
    // and no output may fire.
    for (const auto &r : refused) {
        Context().ClearConsole();
        EXPECT_EQ(OnHandle(r.block, r.handle, r.type), ZMBR_TARGETERROR) << r.handle;
        EXPECT_EQ(Console(), std::vector<std::string>{r.message});
        EXPECT_TRUE(ZMTakeOutputs(r.block).empty());
    }
    EXPECT_EQ(World()->GetKind(BodyOf(a)), kit::ObjectKind::Body) << "a body's id destroys nothing";

    // Succeeds only if the constraint survived being handed to the motor blocks above.
    EXPECT_EQ(OnHandle(destroyConstraint, constraint, PHYSICS_CONSTRAINT_GUID), 0);
    EXPECT_EQ(World()->GetKind(constraint), kit::ObjectKind::None);
    // OnHandle feeds the old number again, so what is refused is the dead handle itself and not a
    // pin emptied by the destruction.
    EXPECT_EQ(OnHandle(destroyConstraint, constraint, PHYSICS_CONSTRAINT_GUID), ZMBR_TARGETERROR) << "stale";

    // The motor's body unphysicalized: the motor went with it.
    ZMBehavior *unphysicalize = NewBlock("UnPhysicalize", UnPhysicalizePins(), b);
    ASSERT_EQ(ZMRunBlock(unphysicalize), 0);
    Context().ClearConsole();
    EXPECT_EQ(OnHandle(modifyMotor, motor, PHYSICS_MOTOR_GUID), ZMBR_TARGETERROR);
    EXPECT_EQ(OnHandle(destroyMotor, motor, PHYSICS_MOTOR_GUID), ZMBR_TARGETERROR);
    // The console is not cleared between the two runs, so both refusals must show, one message
    // each.
    EXPECT_EQ(Console(), (std::vector<std::string>{badMotor, badMotor}));
}

TEST_F(PhysicsJointBlocks, DestroyingAConstraintClearsItsHandlesAndWakesItsFirstBody) {
    ZM3dEntity *a = Body("A", YxVector(0, 0, 0));
    ZM3dEntity *b = Body("B", YxVector(2, 0, 0));
    ZMBehavior *hinge = Retrieving("Set Physics Hinge", HingePins(), a);
    FeedObject(hinge, 0, b);
    const ZMDWORD constraint = Joint(hinge);
    Steps(400);
    // Starts as true so that a call that left it unwritten would fail the assertion below instead
    // of passing as sleep.
    bool awake = true;
    ASSERT_EQ(World()->IsSimulated(BodyOf(a), awake), kit::Result::Ok);
    ASSERT_FALSE(awake) << "at rest the bodies sleep";
    ZMBehavior *destroy =
        NewBlock("Destroy Physics Constraint", DestroyPins("Constraint", PHYSICS_CONSTRAINT_GUID));
    EXPECT_EQ(OnHandle(destroy, constraint, PHYSICS_CONSTRAINT_GUID), 0);
    EXPECT_EQ(ZMTakeOutputs(destroy), std::vector<int>{0});
    // Starts as 1, so that the 0 expected below must have been read from the source that OnHandle
    // filled.
    ZMDWORD source = 1;
    destroy->GetInputParameter(0)->GetRealSource()->GetValue(&source);
    EXPECT_EQ(source, 0u) << "the block's source is cleared";
    // The world is stepped once before asking, and A is the body asked about because it is the
    // target the hinge was made on.
    Steps(1);
    ASSERT_EQ(World()->IsSimulated(BodyOf(a), awake), kit::Result::Ok);
    EXPECT_TRUE(awake);
}

} // namespace
