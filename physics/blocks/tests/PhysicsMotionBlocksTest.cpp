// The force, motion and contact blocks: impulses and torques against the
// closed forms, beaming, the speeds read back, a motion controller following
// a moving entity, contacts, and the frame's collisions through the filters.

#include "PhysicsBlocksFixture.h"

#include "engine/core/ZMBeObject.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMTimeManager.h"
#include "physics/blocks/PhysicsLibrary.h"
#include "platform/testing/ScratchFolder.h"

#include <cmath>

namespace {

// Checks blocks that push, turn, beam, steer and watch physics bodies by running one block at a
// time and comparing the bodies with values worked out by hand. A test builds a block from one of
// the pin lists, feeds inputs and settings by index, runs it, then reads the body with Speed, Spin
// or Where, or the block with its outputs. Inputs are addressed by position, so the order inside
// each pin list matters as much as the names. Gravity is zero unless a test turns it on, so a
// speed comes from the push under test. The collision tests write their records straight into the
// manager's listener and need no bodies to touch.
std::vector<PhysicsPin> ImpulsePins() {
    return {{PinKind::Input, "Position", GUID_VECTOR},
            {PinKind::Input, "Position Ref", GUID_3DENTITY},
            {PinKind::Input, "Direction", GUID_VECTOR},
            {PinKind::Input, "Direction Ref", GUID_3DENTITY},
            {PinKind::Input, "Impulse", GUID_FLOAT}};
}
std::vector<PhysicsPin> TorquePins() {
    return {{PinKind::Input, "Rotation Values", GUID_VECTOR}, {PinKind::Input, "Referential", GUID_3DENTITY}};
}
// The beaming test feeds only inputs 1 and 2, the two speed switches, and leaves input 0 unfed.
std::vector<PhysicsPin> BeamPins() {
    return {{PinKind::Input, "Optimize for several beaming", GUID_BOOL},
            {PinKind::Input, "Keep Translation Speed", GUID_BOOL},
            {PinKind::Input, "Keep Rotation Speed", GUID_BOOL}};
}
// OutVector reads the vectors at 0, 2 and 4; the scalars at 1 and 3 are read into plain floats. A
// pin inserted in the middle would shift those indexes.
std::vector<PhysicsPin> SpeedPins() {
    return {{PinKind::Output, "Speed Vector", GUID_VECTOR},
            {PinKind::Output, "Speed Value", GUID_FLOAT},
            {PinKind::Output, "Local Rot Speed Angles (rad/s)", GUID_VECTOR},
            {PinKind::Output, "Rot Speed", GUID_ANGLE},
            {PinKind::Output, "Rot Axis", GUID_VECTOR}};
}
// Only input 0 is fed by the controller test, so the six force and damping inputs stay as the
// block was built.
std::vector<PhysicsPin> ControllerPins() {
    return {{PinKind::Input, "Entity to Follow", GUID_3DENTITY},
            {PinKind::Input, "Max Translation Force", GUID_VECTOR},
            {PinKind::Input, "Max Rotation Force", GUID_VECTOR},
            {PinKind::Input, "Force Factor", GUID_FLOAT},
            {PinKind::Input, "Damp Factor", GUID_FLOAT},
            {PinKind::Input, "Torque Factor", GUID_FLOAT},
            {PinKind::Input, "Angular Damp Factor", GUID_FLOAT}};
}
// Separate bits of the impulse block's setting 0, so they can be joined with |. A plain 0 means
// one point with a direction, an instant impulse, applied where "Position" says.
constexpr ZMDWORD kTwoPoints = 1, kConstantForce = 2, kAtCenter = 4;

class PhysicsMotionBlocks : public PhysicsBlocksFixture {
protected:
    // Without gravity a body at rest stays at rest, which lets the tests compare a speed with the
    // effect of one push alone.
    void SetUp() override { World()->SetGravity({0, 0, 0}); }
    // Writes the flags quietly after the pins are built. The renaming test makes its later changes
    // through ZMSetSetting instead, because there the block's reaction to the change is what is
    // checked.
    ZMBehavior *Impulse(ZM3dEntity *iTarget, ZMDWORD iFlags) {
        ZMBehavior *block = NewBlock("Physics Impulse", ImpulsePins(), iTarget);
        SetSettingQuietly(block, 0, iFlags);
        return block;
    }
    // Starts from NaN so that an output the block never wrote cannot pass by luck: no near or
    // equal comparison with NaN holds.
    static YxVector OutVector(ZMBehavior *iBlock, int iPosition) {
        YxVector value(NAN, NAN, NAN);
        iBlock->GetOutputParameterValue(iPosition, &value);
        return value;
    }
};

// The direction (0, 3, 4) has length 5 and is made unit first: (0, 0.6, 0.8) × 10 / mass 2 = (0,
// 3, 4). Used as given, it would yield (0, 15, 20).
TEST_F(PhysicsMotionBlocks, AnImpulseAtTheCentreChangesTheSpeedByItOverTheMass) {
    ZM3dEntity *box = Body("Box", YxVector(0, 0, 0), 2);
    ZMBehavior *push = Impulse(box, kAtCenter);
    Feed(push, 0, YxVector(5, 5, 5)) /* ignored at the centre */;
    Feed(push, 2, YxVector(0, 3, 4));
    Feed(push, 4, 10.0f);
    ASSERT_EQ(ZMRunBlock(push), 0);
    EXPECT_EQ(ZMTakeOutputs(push), std::vector<int>{0});
    Steps(1);
    const kit::Vector v = Speed(box);
    EXPECT_NEAR(v.x, 0, 1e-6);
    EXPECT_NEAR(v.y, 3, 1e-5);
    EXPECT_NEAR(v.z, 4, 1e-5);
    EXPECT_NEAR(Spin(box).z, 0, 1e-6) << "\"Position\" ignored";
}

// Covers both effects of one off-centre push: the spin about z and the full linear speed, 2 / mass
// 1 = 2 along y, which the lever arm does not reduce.
TEST_F(PhysicsMotionBlocks, AnImpulseOffCentreTurnsTheBodyByTheInverseInertiaOfRCrossJ) {
    ZM3dEntity *box = Body("Box", YxVector(0, 0, 0), 1);
    ZMBehavior *push = Impulse(box, 0);
    Feed(push, 0, YxVector(0.5f, 0, 0));
    Feed(push, 2, YxVector(0, 1, 0));
    Feed(push, 4, 2.0f);
    ASSERT_EQ(ZMRunBlock(push), 0);
    kit::Vector inertia;
    // The inertia is asked of the world instead of being computed from the box's size, so the
    // expected spin follows whatever the body really has.
    ASSERT_EQ(World()->GetInertia(BodyOf(box), inertia), kit::Result::Ok);
    // r × J = (0.5, 0, 0) × (0, 2, 0) = (0, 0, 1).
    EXPECT_NEAR(Spin(box).z, 1 / inertia.z, 1e-4);
    EXPECT_NEAR(Speed(box).y, 2, 1e-5);
}

// Separates the cases that succeed without effect (no direction, a fixed body), which return 0,
// from those that fail: an entity without a body gives a generic error, no target at all a target
// error.
TEST_F(PhysicsMotionBlocks, ImpulsesThatCannotPushLeaveTheBodyAsItWas) {
    ZM3dEntity *box = Body("Box", YxVector(0, 0, 0), 1);
    ZM3dEntity *wall = Body("Wall", YxVector(5, 0, 0), 1, TRUE);
    // No direction: the fallback when "Direction" has no source.
    ZMBehavior *none = NewBlock("Physics Impulse", {}, box);
    EXPECT_EQ(ZMRunBlock(none), 0);
    ZMBehavior *fixed = Impulse(wall, 0);
    Feed(fixed, 2, YxVector(1, 0, 0));
    EXPECT_EQ(ZMRunBlock(fixed), 0);
    Steps(1);
    // The comparison is with exactly 0, not near it: these runs must add nothing to the speed, not
    // even a rounding error.
    for (ZM3dEntity *entity : {box, wall}) {
        const kit::Vector v = Speed(entity);
        EXPECT_EQ(std::hypot(v.x, v.y, v.z), 0) << entity->GetName();
    }
    // Cube makes an entity without a body. The impulse block answers that with a generic error,
    // while the beaming and speed blocks return a target error for the same kind of entity.
    EXPECT_EQ(ZMRunBlock(Impulse(Cube("Loose", YxVector(9, 0, 0)), 0)), ZMBR_GENERICERROR);
    EXPECT_EQ(ZMRunBlock(Impulse(nullptr, 0)), ZMBR_TARGETERROR);
}

// With two points the direction runs from the first to the second, from the origin to (0, 0, -7),
// so it is -z and the 7 drops out. The force 8 × 0.25 of step time / mass 1 gives a speed of -2.
TEST_F(PhysicsMotionBlocks, AConstantForceIsScaledByTheStepTimeAndTwoPointsGiveTheDirection) {
    ZM3dEntity *box = Body("Box", YxVector(0, 0, 0), 1);
    // Written straight into the manager, since this is the factor the block multiplies a constant
    // force by. It must be set before the block runs.
    Manager()->m_StepTime = 0.25f;
    ZMBehavior *push = Impulse(box, kConstantForce | kAtCenter | kTwoPoints);
    Feed(push, 0, YxVector(0, 0, 0));
    Feed(push, 2, YxVector(0, 0, -7));
    Feed(push, 4, 8.0f);
    ASSERT_EQ(ZMRunBlock(push), 0);
    Steps(1);
    EXPECT_NEAR(Speed(box).z, -2, 1e-5);
}

// Changes the flags on a block that has no target, so names, types and enabling of the inputs have
// to follow the setting alone.
TEST_F(PhysicsMotionBlocks, TheImpulseSettingsRenameTheInputsForTwoPoints) {
    ZMBehavior *push = Impulse(nullptr, 0);
    ZMSetSetting<ZMDWORD>(push, 0, kTwoPoints);
    const char *twoPoints[] = {"Position 1", "Referential 1", "Position 2", "Referential 2"};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(push->GetInputParameter(i)->GetName(), twoPoints[i]);
    // This clears the two-point bit as well as setting the centre one, so the first four inputs
    // must get their one-point names back.
    ZMSetSetting<ZMDWORD>(push, 0, kAtCenter);
    const char *onePoint[] = {"Position", "Position Ref", "Direction", "Direction Ref"};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(push->GetInputParameter(i)->GetName(), onePoint[i]);
    // The same value is set a second time: the position input has to stay disabled and the
    // direction a vector, so applying the flags must not work as a toggle.
    ZMSetSetting<ZMDWORD>(push, 0, kAtCenter);
    EXPECT_FALSE(push->GetInputParameter(0)->IsEnabled());
    EXPECT_EQ(push->GetInputParameter(2)->GetGUID(), GUID_VECTOR);
}

// Feeds the same torque (2, 0, 0) each time and changes only whose axes it is read in. The
// expected spin keeps the length 2 in every case; what moves is the axis it appears on, because
// Spin is compared in the box's own axes.
TEST_F(PhysicsMotionBlocks, ATorqueIsInTheReferentialsAxes) {
    const struct {
        const char *name;
        int referential; // 0 none, 1 the target, 2 another entity
        kit::Vector local;
    } cases[] = {
        // The target is turned by 90 degrees about z: world x is its -y.
        {"world", 0, {0, -2, 0}},
        {"own", 1, {2, 0, 0}},
        // The other entity is turned by 90 degrees about y: its x is world -z.
        {"other", 2, {0, 0, -2}},
    };
    for (const auto &c : cases) {
        ZM3dEntity *box = Cube(c.name, YxVector(0, 0, 0));
        // With z along world z and y along world -x, the box's x axis is y × z = world y. A torque
        // about world x is therefore (0, -2, 0) in the box's axes.
        const YxVector dir(0, 0, 1), up(-1, 0, 0);
        box->SetOrientation(&dir, &up);
        Undamped(box);
        ZM3dEntity *other = m_Kit.MakeEntity("Other");
        // Its z is world x and its y is world y, so its x is y × z = world -z. The box shares the
        // world's z axis, hence the expected (0, 0, -2).
        const YxVector otherDir(1, 0, 0), otherUp(0, 1, 0);
        other->SetOrientation(&otherDir, &otherUp);
        ZMBehavior *torque = NewBlock("Physics Torque", TorquePins(), box);
        Feed(torque, 0, YxVector(2, 0, 0));
        // In the first case the referential input is left without a source, which must mean world
        // axes.
        if (c.referential)
            FeedObject(torque, 1, c.referential == 1 ? box : other);
        ASSERT_EQ(ZMRunBlock(torque), 0);
        Steps(1);
        // The box's core axes are its own.
        const kit::Vector w = Spin(box);
        EXPECT_NEAR(w.x, c.local.x, 1e-4) << c.name;
        EXPECT_NEAR(w.y, c.local.y, 1e-4) << c.name;
        EXPECT_NEAR(w.z, c.local.z, 1e-4) << c.name;
        // Moves the finished box to y = 10, 20 or 30 by its place in the table, so that the next
        // one, made at the origin, does not overlap it.
        World()->Move(BodyOf(box), {0, 10.0 * (&c - cases + 1), 0}, {}, false);
    }
}

// Runs once without and once with the translation speed kept, on two bodies 10 apart so that they
// cannot meet. The rotation switch is off both times, which shows that keeping one speed does not
// bring the other along.
TEST_F(PhysicsMotionBlocks, BeamingMovesTheBodyKeepingOnlyTheSpeedsAsked) {
    for (BOOL keep : {FALSE, TRUE}) {
        ZM3dEntity *box = Body(keep ? "Kept" : "Stopped", YxVector(keep ? 10.0f : 0.0f, 0, 0), 2);
        ASSERT_EQ(World()->Push(BodyOf(box), Where(box), {2, 4, 0}), kit::Result::Ok);
        ASSERT_EQ(World()->AddRotationChange(BodyOf(box), {0, 3, 0}), kit::Result::Ok);
        Steps(1);
        // Measured after a step and before beaming, so the kept speed is compared with what the
        // body really had, not with a computed figure.
        const kit::Vector before = Speed(box);
        // The entity is placed first and the block run afterwards; the body is then expected at
        // the entity's new height. The wide tolerance of 0.1 on that height leaves room for the
        // distance a kept speed covers in the last step.
        box->SetPosition(keep ? 10.0f : 0.0f, 5, 0);
        ZMBehavior *beam = NewBlock("Beam Physics Object", BeamPins(), box);
        Feed(beam, 1, keep);
        Feed(beam, 2, FALSE);
        ASSERT_EQ(ZMRunBlock(beam), 0);
        Steps(1);
        const kit::Vector w = Spin(box), v = Speed(box);
        EXPECT_NEAR(std::hypot(w.x, w.y, w.z), 0, 1e-6) << "no turning";
        EXPECT_NEAR(v.x, keep ? before.x : 0, 1e-5);
        EXPECT_NEAR(v.y, keep ? before.y : 0, 1e-5);
        EXPECT_NEAR(Where(box).y, 5, 0.1);
    }
    EXPECT_EQ(ZMRunBlock(NewBlock("Beam Physics Object", BeamPins(), Cube("Loose", YxVector(0, 0, 0)))),
              ZMBR_TARGETERROR);
}

TEST_F(PhysicsMotionBlocks, TheSpeedsReadAreTheKits) {
    ZM3dEntity *box = Body("Box", YxVector(0, 0, 0), 1);
    // An off-centre push gives both kinds of speed at once: r × J = (0.5, 0, 0) × (0, 1, 2) = (0,
    // -1, 0.5). Nothing moves or turns along x, which is why the checks below look at y and z.
    ASSERT_EQ(World()->Push(BodyOf(box), {0.5, 0, 0}, {0, 1, 2}), kit::Result::Ok);
    ZMBehavior *read = NewBlock("Get Physics Speed", SpeedPins(), box);
    ASSERT_EQ(ZMRunBlock(read), 0);
    const kit::Vector v = Speed(box);
    kit::RotationSpeed turn;
    ASSERT_EQ(World()->GetRotationSpeed(BodyOf(box), turn), kit::Result::Ok);
    const YxVector speed = OutVector(read, 0), local = OutVector(read, 2), axis = OutVector(read, 4);
    EXPECT_FLOAT_EQ(speed.y, float(v.y));
    EXPECT_FLOAT_EQ(speed.z, float(v.z));
    float value = 0, rot = 0;
    read->GetOutputParameterValue(1, &value);
    read->GetOutputParameterValue(3, &rot);
    EXPECT_FLOAT_EQ(value, float(std::hypot(v.x, v.y, v.z)));
    EXPECT_FLOAT_EQ(local.y, float(turn.local.y));
    EXPECT_FLOAT_EQ(local.z, float(turn.local.z));
    EXPECT_FLOAT_EQ(rot, float(turn.length));
    EXPECT_FLOAT_EQ(axis.y, float(turn.axis.y));

    ZMBehavior *loose = NewBlock("Get Physics Speed", SpeedPins(), Cube("Loose", YxVector(3, 0, 0)));
    EXPECT_EQ(ZMRunBlock(loose), ZMBR_TARGETERROR);
    // The output fires although the run returns an error, so the result has to be looked at as
    // well as the output.
    EXPECT_EQ(ZMTakeOutputs(loose), std::vector<int>{0}) << "\"Out\" first";
}

// Follows the life of a controller: "On" creates it and keeps the block running (result 1), later
// runs track the guide, "Off" destroys it and ends the block (result 0).
TEST_F(PhysicsMotionBlocks, AMotionControllerFollowsAMovingEntityUntilOff) {
    // Turned on here so that the controller has to hold the box up as well as pull it along.
    World()->SetGravity({0, -9.81, 0});
    ZM3dEntity *box = Body("Box", YxVector(0, 0, 0), 1);
    ZM3dEntity *guide = m_Kit.MakeEntity("Guide", YxVector(1, 2, 0));
    ZMBehavior *controller =
        NewBlock("Motion Controller", ControllerPins(), box, {"On", "Off"}, {"Exit On", "Exit Off"});
    FeedObject(controller, 0, guide);
    ASSERT_EQ(ZMRunBlock(controller, 0), 1);
    EXPECT_EQ(ZMTakeOutputs(controller), std::vector<int>{0});
    PhysicsObject *record = Manager()->GetPhysicsObject(box);
    ASSERT_EQ(World()->GetKind(record->m_MotionController), kit::ObjectKind::MotionController);
    double error = 0;
    // Runs 125 frames of 16 ms. The guide moves 0.016 a frame, 1 unit a second, from x = 1 to x =
    // 3, and the world advances by the same 16 ms so both stay in step.
    for (int frame = 0; frame * 16 < 2000; ++frame) {
        guide->SetPosition(1 + 0.016f * float(frame + 1), 2, 0);
        // Input -1 activates no input: this is the run a block gets because its last result asked
        // for another one.
        ASSERT_EQ(ZMRunBlock(controller, -1), 1);
        ASSERT_EQ(World()->Advance(0.016), kit::Result::Ok);
        YxVector at;
        guide->GetPosition(&at);
        const kit::Vector p = Where(box);
        // Overwritten each frame, so only the last distance is judged. The box starts about 2.24
        // away from the guide and is allowed to catch up.
        error = std::hypot(p.x - at.x, p.y - at.y, p.z - at.z);
    }
    EXPECT_LT(error, 0.05);
    // Copied before "Off", because the record's field is reset to kNoId; only the copy can still
    // ask the world whether the object itself is gone.
    const kit::Id made = record->m_MotionController;
    EXPECT_EQ(ZMRunBlock(controller, 1), 0);
    EXPECT_EQ(ZMTakeOutputs(controller), std::vector<int>{1});
    EXPECT_EQ(record->m_MotionController, kit::kNoId);
    EXPECT_EQ(World()->GetKind(made), kit::ObjectKind::None);
}

// Asks about the same target three ways: any contact at all, contact with b, and contact with c.
// Output 0 is "True" and 1 is "False".
TEST_F(PhysicsMotionBlocks, IsContactReadsTheTargetsContacts) {
    ZM3dEntity *a = Body("A", YxVector(0, 0, 0));
    ZM3dEntity *b = Body("B", YxVector(3, 0, 0));
    ZM3dEntity *c = Body("C", YxVector(6, 0, 0));
    // Its "Object 2" is never fed, which makes the question whether the target touches anything.
    ZMBehavior *any = NewBlock("Physics Is Contact", {{PinKind::Input, "Object 2", GUID_3DENTITY}}, a, {"In"},
                               {"True", "False"});
    ZMBehavior *withB = NewBlock("Physics Is Contact", {{PinKind::Input, "Object 2", GUID_3DENTITY}}, a,
                                 {"In"}, {"True", "False"});
    FeedObject(withB, 0, b);
    ZMBehavior *withC = NewBlock("Physics Is Contact", {{PinKind::Input, "Object 2", GUID_3DENTITY}}, a,
                                 {"In"}, {"True", "False"});
    FeedObject(withC, 0, c);
    for (ZMBehavior *block : {any, withB, withC}) {
        ASSERT_EQ(ZMRunBlock(block), 0);
        EXPECT_EQ(ZMTakeOutputs(block), std::vector<int>{1}) << "no contact yet";
    }
    // The contact is linked by hand between bodies 3 apart, so the test covers how the block reads
    // the records, not how the world finds contacts. Only b is linked, so the block asking for c
    // must still say "False".
    Manager()->GetPhysicsObject(a)->LinkContact(Manager()->GetPhysicsObject(b), FALSE);
    const std::pair<ZMBehavior *, int> expected[] = {{any, 0}, {withB, 0}, {withC, 1}};
    for (const auto &[block, output] : expected) {
        ASSERT_EQ(ZMRunBlock(block), 0);
        EXPECT_EQ(ZMTakeOutputs(block), std::vector<int>{output});
    }
}

// Lays four bodies 3 apart in a row and splits them into two groups of two. They are at rest and
// never touch, so the frame holds just the collisions a test records with Collide.
class PhysicsCollisionEvents : public PhysicsMotionBlocks {
protected:
    void SetUp() override {
        PhysicsMotionBlocks::SetUp();
        for (int i = 0; i < 4; ++i)
            m_Bodies[i] = Body(("Body" + std::to_string(i)).c_str(), YxVector(3.0f * float(i), 0, 0));
        m_Group = m_Kit.MakeGroup("Group", {m_Bodies[0], m_Bodies[1]});
        m_Others = m_Kit.MakeGroup("Others", {m_Bodies[2], m_Bodies[3]});
    }
    // A collision of the frame between bodies i and j with a frontal shock
    // of iShock: normal y, speed along it.
    void Collide(int i, int j, float iShock) {
        // Value-initialized, so the components not set here are zero. The point is midway between
        // the bodies: at x = 3i and 3j that is 1.5 (i + j), or 1.5 for bodies 0 and 1. The speed
        // runs against the normal, so a shock of 2 is stored as -2.
        kit::CollisionDescription d{};
        d.normal[1] = 1;
        d.speed[1] = -iShock;
        d.point[0] = 1.5 * (i + j);
        d.bodyA = BodyOf(m_Bodies[i]);
        d.bodyB = BodyOf(m_Bodies[j]);
        Manager()->GetCollisionListener()->RecordCollision(d);
    }
    // The filter numbers, as the table of cases uses them, are 1 for a single entity, 2 for a
    // group and 3 for every body. A null object leaves its input without a source, which "every"
    // needs.
    ZMBehavior *Event(int iBetween, int iAnd, ZMObject *iFirst, ZMObject *iSecond, BOOL iInside = TRUE) {
        ZMBehavior *block = NewBlock("Physics Collision Event", CollisionPins(), nullptr,
                                     {"In", "Next Collision"}, {"No Collision", "Collision"});
        SetSettingQuietly(block, 3, iInside);
        SetSettingQuietly(block, 1, iBetween);
        // Set last and not quietly, so the two quiet settings are already in place when the block
        // reacts to this one.
        ZMSetSetting<int>(block, 2, iAnd);
        if (iFirst)
            FeedObject(block, 0, iFirst);
        if (iSecond)
            FeedObject(block, 1, iSecond);
        return block;
    }
    // The first and second entities of each emitted collision, then whether
    // the walk ended in "No Collision".
    std::vector<std::pair<ZMObject *, ZMObject *>> Walk(ZMBehavior *iBlock) {
        // Starts with "In" and goes on through "Next Collision". Anything but a lone "Collision"
        // output ends the loop, and the limit of ten turns a walk that never ends into a failed
        // comparison instead of a hang.
        std::vector<std::pair<ZMObject *, ZMObject *>> seen;
        int input = 0;
        for (int guard = 0; guard < 10; ++guard) {
            ZMRunBlock(iBlock, input);
            const std::vector<int> outputs = ZMTakeOutputs(iBlock);
            if (outputs != std::vector<int>{1})
                break;
            seen.emplace_back(iBlock->GetOutputParameterObject(0), iBlock->GetOutputParameterObject(1));
            input = 1;
        }
        return seen;
    }
    // The owner saved into a composition and loaded back into the context:
    // the loaded copy of the block its script holds; null when none.
    ZMBehavior *SaveAndLoad(ZMBeObject *iOwner, ZMBehavior *iBlock) {
        return ZMLoadedCopy(ZMSaveAndLoad(Context(), m_Folder / "collisions.zmo", {iOwner}), iBlock);
    }
    ZM3dEntity *m_Bodies[4] = {};
    ZMGroup *m_Group = nullptr;
    ZMGroup *m_Others = nullptr;
    ScratchFolder m_Folder;
};

TEST_F(PhysicsCollisionEvents, TheFiltersPickTheirCollisionsInOrderThenNoCollision) {
    ZM3dEntity **b = m_Bodies;
    Collide(0, 1, 2);
    Collide(2, 0, 3);
    Collide(3, 2, 1);
    // The minimum shock is not fed in these cases, and this record is missing from every expected
    // list, even "every-every", while the shock of 1 above is there. The block's own minimum thus
    // lies above 0.5 and at most at 1.
    Collide(1, 3, 0.5f);
    typedef std::vector<std::pair<ZMObject *, ZMObject *>> Seen;
    // The outputs follow the inputs, not the record: the collision recorded as (2, 0) is seen as
    // (b0, b2) when b0 is asked for first. A record with both bodies in the group, such as (3, 2)
    // in "every-group", is emitted once, not once per member.
    const struct {
        const char *name;
        int between, and_;
        ZMObject *first, *second;
        Seen expected;
    } cases[] = {
        {"single-single", 1, 1, b[0], b[2], Seen{{b[0], b[2]}}},
        {"single-every", 1, 3, b[0], nullptr, Seen{{b[0], b[1]}, {b[0], b[2]}}},
        {"single-group", 1, 2, b[2], m_Group, Seen{{b[2], b[0]}}},
        {"every-every", 3, 3, nullptr, nullptr, Seen{{b[0], b[1]}, {b[2], b[0]}, {b[3], b[2]}}},
        {"group-group", 2, 2, m_Group, m_Others, Seen{{b[0], b[2]}}},
        {"group-every", 2, 3, m_Group, nullptr, Seen{{b[0], b[1]}, {b[0], b[2]}}},
        // The three swapped pairs scan the narrower side first and write the
        // outputs in the inputs' order.
        {"every-single", 3, 1, nullptr, b[2], Seen{{b[0], b[2]}, {b[3], b[2]}}},
        {"every-group", 3, 2, nullptr, m_Others, Seen{{b[0], b[2]}, {b[2], b[3]}}},
        {"group-single", 2, 1, m_Group, b[2], Seen{{b[0], b[2]}}},
    };
    for (const auto &c : cases) {
        // A fresh block for each case walks the same records again, so a walk must not use up the
        // frame's collisions for the blocks after it.
        ZMBehavior *block = Event(c.between, c.and_, c.first, c.second);
        EXPECT_EQ(Walk(block), c.expected) << c.name;
    }
}

TEST_F(PhysicsCollisionEvents, AShockEqualToTheMinimumEmitsWithTheRecordsValues) {
    Collide(0, 1, 2);
    // The first entity is body 1, which the record holds as B, so the block has to present the
    // collision from the other side.
    ZMBehavior *block = Event(1, 1, m_Bodies[1], m_Bodies[0]);
    Feed(block, 2, 2.0f);
    ASSERT_EQ(ZMRunBlock(block, 0), 0);
    ASSERT_EQ(ZMTakeOutputs(block), std::vector<int>{1});
    float shock = 0;
    block->GetOutputParameterValue(5, &shock);
    EXPECT_FLOAT_EQ(shock, 2);
    // Seen from body 1 (record B) the normal turns round.
    EXPECT_FLOAT_EQ(OutVector(block, 2).y, -1);
    EXPECT_FLOAT_EQ(OutVector(block, 3).y, -2);
    EXPECT_FLOAT_EQ(OutVector(block, 4).x, 1.5f);
    // Just over the recorded 2, this pins the comparison from above: equal passes, slightly less
    // does not. Running "In" again starts the walk afresh on the same record.
    Feed(block, 2, 2.01f);
    ASSERT_EQ(ZMRunBlock(block, 0), 0);
    EXPECT_EQ(ZMTakeOutputs(block), std::vector<int>{0});
}

TEST_F(PhysicsCollisionEvents, ACollisionInsideThePrimaryGroupIsSkippedWhenAskedAndBadIndexesAreIgnored) {
    Collide(0, 1, 2);
    Collide(0, 2, 2);
    // Both bodies of the first record belong to the group and the last argument turns such
    // collisions off, so only the one that reaches outside, with body 2, remains.
    EXPECT_EQ(Walk(Event(2, 3, m_Group, nullptr, FALSE)),
              (std::vector<std::pair<ZMObject *, ZMObject *>>{{m_Bodies[0], m_Bodies[2]}}));
    // An index beyond the frame's records names nothing.
    Manager()->GetPhysicsObject(m_Bodies[3])->m_CollisionIndexes.PushBack(99);
    // The stamp marks the index list as this frame's. Without it the list could be passed over as
    // old, and the bad index would never be tried.
    Manager()->GetPhysicsObject(m_Bodies[3])->m_CollisionStamp = Context().GetTimeManager()->m_FrameNumber;
    EXPECT_TRUE(Walk(Event(1, 3, m_Bodies[3], nullptr)).empty());
}

// Plants a meaningless address in the block's local 0, then walks, then destroys. The walk must
// still give the right collision, so the block has to keep track of its state by some other means
// than that value.
TEST_F(PhysicsCollisionEvents, WhatTheStateLocalHoldsIsNeverFollowedOrFreed) {
    Collide(0, 1, 2);
    ZMBehavior *block = Event(1, 3, m_Bodies[0], nullptr);
    // A copy, a file or a script may leave any address there.
    const ZMDWORD stale = 0xDEADBEE0;
    block->GetLocalParameter(0)->SetValue(&stale, sizeof(stale));
    EXPECT_EQ(Walk(block), (std::vector<std::pair<ZMObject *, ZMObject *>>{{m_Bodies[0], m_Bodies[1]}}));
    // Written again because the walk may have replaced it; this time the block's destruction has
    // to leave the address alone.
    block->GetLocalParameter(0)->SetValue(&stale, sizeof(stale));
    EXPECT_EQ(Context().DestroyObject(block), ZMERR_OK);
}

TEST_F(PhysicsCollisionEvents, ALoadedEventHasExactlyItsSavedLocalAndSettingsAndFindsItsCollisions) {
    ZMBeObject *owner = m_Kit.MakeObject("Watcher");
    ZMBlockGraph graph(Context());
    ZMBehavior *block = graph.AddBlock("Physics Collision Event");
    BuildPins(block, CollisionPins(), {"In", "Next Collision"}, {"No Collision", "Collision"});
    // The graph goes into the owner's script before saving, since the copy is looked for in the
    // script the loaded owner holds.
    graph.AttachTo(owner);
    SetSettingQuietly(block, 1, 3);
    SetSettingQuietly(block, 3, FALSE);
    ZMSetSetting<int>(block, 2, 3);

    ZMBehavior *loaded = SaveAndLoad(owner, block);
    // An assertion, not an expectation: the lines after it use the pointer.
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetInputParameterCount(), 3);
    EXPECT_EQ(loaded->GetOutputParameterCount(), 6);
    // One state local plus three settings. Extra ones would move the settings away from the
    // indexes 1 to 3 they are read at.
    ASSERT_EQ(loaded->GetLocalParameterCount(), 4) << "the prototype adds none to a loaded block";
    const char *const names[] = {"", "Collision Between", "and", "Inside Group Collision"};
    for (int i = 0; i < 4; ++i) {
        const char *name = loaded->GetLocalParameter(i)->GetName();
        EXPECT_STREQ(name ? name : "", names[i]);
        EXPECT_EQ((loaded->GetLocalParameter(i)->GetObjectFlags() & ZM_PARAMETEROUT_SETTINGS) != 0, i > 0)
            << i;
    }
    EXPECT_EQ(loaded->GetLocalParameter(0)->GetGUID(), GUID_POINTER);
    EXPECT_EQ(Setting<int>(loaded, 1), 3);
    EXPECT_EQ(Setting<int>(loaded, 2), 3);
    EXPECT_EQ(Setting<BOOL>(loaded, 3), FALSE);
    // Its state made anew on load and its settings where it reads them.
    Collide(0, 1, 2);
    // Bodies 0 and 1 share a group and the inside setting is off, yet the collision is reported:
    // both filters are "every", so no group is involved.
    EXPECT_EQ(Walk(loaded), (std::vector<std::pair<ZMObject *, ZMObject *>>{{m_Bodies[0], m_Bodies[1]}}));
}

} // namespace
