// Constraints, motors and motion controllers against closed forms: the hinge
// and the ball joint, freed, fixed and limited axes, momentum through a
// joint, a motor's speed and limits, a controller following a moving target,
// and the ids of all three.

#include "KitScene.h"

#include <cmath>
#include <numbers>

namespace {

// Gravity is zero from the base fixture unless a test sets it, so in most tests only pushes,
// motors and joints change a speed.
class Joints : public KitWorld {
protected:
    kit::Id Anchor() {
        kit::BodyTemplate t = Template();
        t.fixed = true;
        return Ball(0.1, t, {0, 0, 0});
    }
    kit::Vector Spin(kit::Id id) const {
        kit::RotationSpeed speed;
        EXPECT_EQ(world->GetRotationSpeed(id, speed), kit::Result::Ok);
        // Balls keep their core axes on the world's.
        return speed.local;
    }
    kit::Id Constraint(const kit::ConstraintTemplate &t) {
        kit::Id id = kit::kNoId;
        EXPECT_EQ(world->CreateConstraint(t, id), kit::Result::Ok);
        return id;
    }
    // Fixes the first axes in the order x, y, z and leaves the others as the template has them.
    // With the frame in world axes at the origin, (3, 2) is a hinge about z, (3, 0) a ball joint
    // and (3, 3) a rigid link.
    static kit::ConstraintTemplate Joint(kit::Id reference, kit::Id attached, int fixedTranslations,
                                         int fixedRotations) {
        kit::ConstraintTemplate t;
        t.reference = reference;
        t.attached = attached;
        t.frameInWorld = true;
        t.fixingPosition = kit::Vector{};
        for (int i = 0; i < fixedTranslations; ++i)
            t.translation[i].kind = kit::AxisKind::Fixed;
        for (int i = 0; i < fixedRotations; ++i)
            t.rotation[i].kind = kit::AxisKind::Fixed;
        return t;
    }
};

TEST_F(Joints, AHingeAboutWorldZLetsTheBodyTurnOnlyAboutZ) {
    world->SetGravity({0, -9.81, 0});
    const kit::Id anchor = Anchor();
    const kit::Id box = Ball(0.2, Template(), {1, 0.3, 0.2});
    Constraint(Joint(anchor, box, 3, 2));
    // A twist about every axis; the hinge keeps only z.
    ASSERT_EQ(world->AddRotationChange(box, {3, -2, 1}), kit::Result::Ok);
    for (int i = 0; i < 60; ++i) {
        Steps(1);
        const kit::Vector w = Spin(box);
        // The bound scales with the spin about z; the small constant keeps it meaningful when that
        // spin is near zero.
        EXPECT_LT(std::hypot(w.x, w.y), 1e-3 * std::fabs(w.z) + 1e-6) << "step " << i;
    }
    const kit::Vector at = Position(box);
    EXPECT_NEAR(at.z, 0.2, 1e-3);
    // The hinge runs through the origin, so the distance from the z axis must stay at hypot(1,
    // 0.3), about 1.044, however far the body swings.
    EXPECT_NEAR(std::hypot(at.x, at.y), std::hypot(1, 0.3), 1e-2);
}

TEST_F(Joints, ABallOnABallJointSwingsWithThePendulumPeriod) {
    world->SetGravity({0, -9.81, 0});
    // Finer than the default 1/66, so that the error of stepping stays small against the 2 %
    // allowed below.
    ASSERT_EQ(world->SetStepLength(1.0 / 240), kit::Result::Ok);
    // Wide enough that the ball never rests long enough to fall asleep; the
    // period grows by θ²/16 (0.6 %) over the small-swing one.
    const double length = 1.5, amplitude = 0.3;
    const kit::Id anchor = Anchor();
    const double radius = 0.2;
    const kit::Id ball =
        Ball(radius, Template(), {length * std::sin(amplitude), -length * std::cos(amplitude), 0});
    Constraint(Joint(anchor, ball, 3, 0));
    // The times x crosses zero going down.
    std::vector<double> crossings;
    double previous = Position(ball).x, time = 0;
    // Four crossings take three and a quarter periods, about 8 seconds; the limit of 20 only ends
    // the loop when the ball does not swing.
    while (crossings.size() < 4 && time < 20) {
        Steps(1);
        time += world->GetStepLength();
        const double x = Position(ball).x;
        // Counting one direction only puts successive crossings a whole period apart. The time is
        // that of the step's end, so the part of the step after the crossing is taken off: from
        // 0.003 to -0.001 that is a quarter of a step.
        if (previous > 0 && x <= 0)
            crossings.push_back(time - world->GetStepLength() * x / (x - previous));
        previous = x;
    }
    ASSERT_EQ(crossings.size(), 4u);
    // Four crossings enclose three periods, which also spreads the error of a single crossing over
    // three.
    const double period = (crossings[3] - crossings[0]) / 3;
    // A solid ball swinging about a point at its centre's distance.
    const double expected =
        2 * std::numbers::pi * std::sqrt((length * length + 0.4 * radius * radius) / (9.81 * length));
    // The squared length plus 0.4 r² is the ball's inertia per mass about the pivot: 2.25 + 0.016
    // over 9.81 * 1.5 gives a period of about 2.47. The tolerance also covers the 0.6 % due to the
    // amplitude.
    EXPECT_NEAR(period, expected, 0.02 * expected);
}

TEST_F(Joints, TranslationFreedomsFixFreeAndLimitAlongTheirAxes) {
    const kit::Id anchor = Anchor();
    const kit::Id box = Ball(0.2, Template(), {0, 0, 0});
    kit::ConstraintTemplate t = Joint(anchor, box, 3, 3);
    t.translation[1].kind = kit::AxisKind::Free;
    const kit::Id slide = Constraint(t);
    // The push goes through the centre, so it causes no turn. The joint must take up its x and z
    // parts, while y moves on at 1 unit per second, about 0.45 in 30 steps.
    ASSERT_EQ(world->Push(box, {0, 0, 0}, {1, 1, 1}), kit::Result::Ok);
    Steps(30);
    kit::Vector at = Position(box);
    EXPECT_NEAR(at.x, 0, 1e-3);
    EXPECT_NEAR(at.z, 0, 1e-3);
    EXPECT_GT(at.y, 0.3) << "y is free";

    // The limits in the box's order, maximum first.
    ASSERT_EQ(world->Destroy(slide), kit::Result::Ok);
    // The first joint is destroyed before the body goes back, so only the limited one acts from
    // here on.
    ASSERT_EQ(world->Move(box, {0, 0, 0}, {}, false), kit::Result::Ok);
    t.translation[1] = {kit::AxisKind::Limited, {-1, 1}};
    Constraint(t);
    ASSERT_EQ(world->Push(box, {0, 0, 0}, {0, 3, 0}), kit::Result::Ok);
    // At 3 units per second, 120 steps would carry a free body beyond 5; ending at 1 shows that
    // the limit stopped it and that it did not bounce away.
    Steps(120);
    at = Position(box);
    EXPECT_NEAR(at.y, 1, 0.02);
    EXPECT_NEAR(at.x, 0, 1e-3);
}

TEST_F(Joints, AnInternalPushBetweenHingedBodiesKeepsTheirMomentum) {
    const kit::Id a = Ball(0.3, Template(2), {0, 0, 0});
    const kit::Id b = Ball(0.3, Template(1), {1, 0, 0});
    kit::ConstraintTemplate t = Joint(a, b, 3, 2);
    t.fixingPosition = kit::Vector{0.5, 0, 0};
    Constraint(t);
    // The two pushes are equal and opposite, so the total momentum starts at zero. Both act beside
    // the centres and set the balls turning, which makes the hinge pull on them; its impulses are
    // internal and must cancel, with a weighing 2 and b weighing 1.
    ASSERT_EQ(world->Push(a, {0, 0.2, 0}, {0.5, 1, 0}), kit::Result::Ok);
    ASSERT_EQ(world->Push(b, {1, -0.1, 0}, {-0.5, -1, 0}), kit::Result::Ok);
    for (int i = 0; i < 40; ++i) {
        Steps(1);
        const kit::Vector va = Speed(a), vb = Speed(b);
        EXPECT_NEAR(2 * va.x + vb.x, 0, 1e-6);
        EXPECT_NEAR(2 * va.y + vb.y, 0, 1e-6);
        EXPECT_NEAR(2 * va.z + vb.z, 0, 1e-6);
    }
}

TEST_F(Joints, AMotorReachesItsMaximumSpeedWithinItsTorqueAndPowerLimits) {
    const double radius = 0.5, mass = 2;
    const double inertia = 0.4 * mass * radius * radius;
    const kit::Id ball = Ball(radius, Template(mass), {0, 0, 0});
    kit::MotorTemplate t;
    t.body = ball;
    // The two anchors span the axis, here z through the centre, and the motor turns the ball in
    // the positive sense about it.
    t.anchors[0] = {0, 0, -1};
    t.anchors[1] = {0, 0, 1};
    t.maxSpeed = 12;
    // Torque is the tighter limit up to a speed of 4 / 1.5, about 2.67; above that the power is,
    // leaving only a torque of 0.33 at full speed.
    t.power = 4;
    t.maxTorque = 1.5;
    kit::Id motor = kit::kNoId;
    ASSERT_EQ(world->CreateMotor(t, motor), kit::Result::Ok);
    const double step = world->GetStepLength();
    double before = Spin(ball).z;
    // Twenty seconds of steps. With an inertia of 0.2 the ball needs 14.4 of energy to turn at 12,
    // which the power of 4 supplies in just under 4 seconds.
    for (int i = 0; i < 66 * 20; ++i) {
        Steps(1);
        const double now = Spin(ball).z;
        // The torque is not reported by the world, so it is worked out from the change of spin
        // over one step. The power check multiplies it by the speed at the start of that step.
        const double torque = inertia * (now - before) / step;
        EXPECT_LE(torque, t.maxTorque * 1.001);
        EXPECT_LE(torque * before, t.power * 1.001 + 1e-9);
        EXPECT_LE(now, t.maxSpeed * 1.02);
        before = now;
    }
    EXPECT_NEAR(before, t.maxSpeed, 0.02 * t.maxSpeed);
    EXPECT_NEAR(Spin(ball).x, 0, 1e-6);

    // The new maximum lies below the present speed of 12, so the motor has to brake the ball and
    // not merely stop driving it.
    ASSERT_EQ(world->SetMotorMaxSpeed(motor, 2), kit::Result::Ok);
    ASSERT_EQ(world->SetMotorMaxTorque(motor, 100), kit::Result::Ok);
    ASSERT_EQ(world->SetMotorPower(motor, 1000), kit::Result::Ok);
    Steps(200);
    EXPECT_NEAR(Spin(ball).z, 2, 0.04);
    // Setters refuse a negative or NaN value with InvalidParam, as creation does for a bad
    // template.
    EXPECT_EQ(world->SetMotorPower(motor, -1), kit::Result::InvalidParam);
    EXPECT_EQ(world->SetMotorMaxSpeed(motor, NAN), kit::Result::InvalidParam);
}

TEST_F(Joints, AMotionControllerFollowsATargetMovingAtOneUnitPerSecond) {
    world->SetGravity({0, -9.81, 0});
    const kit::Id ball = Ball(0.3, Template(), {0, 0, 0});
    kit::MotionControllerTemplate t;
    t.body = ball;
    kit::Id controller = kit::kNoId;
    ASSERT_EQ(world->CreateMotionController(t, controller), kit::Result::Ok);
    ASSERT_EQ(world->SetControllerRotationLimits(controller, {100, 100, 100}), kit::Result::Ok);
    kit::Vector target{1, 2, 0};
    double error = 0;
    // A frame of 0.016 is slightly longer than a step of 1/66, so now and then a frame runs two
    // steps. The target is set once per frame, before the advance.
    for (int frame = 0; frame * 0.016 < 2; ++frame) {
        target.x += 0.016;
        // The last two parts are the sine and cosine of 22.5 degrees, half the turn, as a
        // quaternion needs.
        ASSERT_EQ(world->SetControllerTarget(controller, target, {0, 0, 0.38268343, 0.92387953}),
                  kit::Result::Ok);
        ASSERT_EQ(world->Advance(0.016), kit::Result::Ok);
        const kit::Vector at = Position(ball);
        // Overwritten each frame, so only the last one is judged. The ball starts more than 2
        // units behind the target and is allowed to lag while it catches up.
        error = std::hypot(at.x - target.x, at.y - target.y, at.z - target.z);
    }
    EXPECT_LT(error, 0.05);
    kit::Transform pose;
    ASSERT_EQ(world->GetTransform(ball, pose), kit::Result::Ok);
    // Turned by 45 degrees about z.
    EXPECT_NEAR(pose.rotation[0][0], std::sqrt(0.5), 0.02);
    // A quaternion of length zero names no rotation, so it is refused and not normalised.
    EXPECT_EQ(world->SetControllerTarget(controller, target, {0, 0, 0, 0}), kit::Result::InvalidParam);
    EXPECT_EQ(world->SetControllerFactors(controller, 1, -1, 1, 1), kit::Result::InvalidParam);
}

TEST_F(Joints, IdsNameTheirKindAndGoWithTheirBodies) {
    const kit::Id anchor = Anchor();
    const kit::Id ball = Ball(0.3, Template(), {0, 0, 0});
    const kit::Id joint = Constraint(Joint(anchor, ball, 3, 0));
    kit::MotorTemplate m;
    m.body = ball;
    // One anchor is enough here: the other keeps its default at the origin, and the two differ.
    m.anchors[1] = {0, 0, 1};
    kit::Id motor = kit::kNoId, controller = kit::kNoId;
    ASSERT_EQ(world->CreateMotor(m, motor), kit::Result::Ok);
    kit::MotionControllerTemplate c;
    c.body = ball;
    ASSERT_EQ(world->CreateMotionController(c, controller), kit::Result::Ok);
    EXPECT_EQ(world->GetKind(anchor), kit::ObjectKind::Body);
    EXPECT_EQ(world->GetKind(joint), kit::ObjectKind::Constraint);
    EXPECT_EQ(world->GetKind(motor), kit::ObjectKind::Motor);
    EXPECT_EQ(world->GetKind(controller), kit::ObjectKind::MotionController);
    // A living id of another kind is answered like one that does not exist, so a setter cannot
    // reach an object of the wrong type.
    EXPECT_EQ(world->SetMotorPower(controller, 1), kit::Result::UnknownId) << "not a motor";
    EXPECT_EQ(world->SetControllerFactors(motor, 1, 1, 1, 1), kit::Result::UnknownId) << "not a controller";
    EXPECT_EQ(world->GetKind(0x7FFFFu), kit::ObjectKind::None);

    ASSERT_EQ(world->DeleteBody(ball, kit::Deletion::Immediate), kit::Result::Ok);
    // Deleting one body takes along all that was attached to it, even the joint whose other body,
    // the anchor, lives on.
    for (kit::Id gone : {joint, motor, controller}) {
        EXPECT_EQ(world->GetKind(gone), kit::ObjectKind::None);
        EXPECT_EQ(world->Destroy(gone), kit::Result::UnknownId);
    }
    // Stepping on after the deletion would expose a joint, motor or controller that still acted on
    // the deleted ball.
    Steps(3);
}

TEST_F(Joints, DestroyingAJointWakesItsFirstBody) {
    const kit::Id ball = Ball(0.3, Template(), {0, 0, 0});
    const kit::Id other = Ball(0.3, Template(), {2, 0, 0});
    const kit::Id joint = Constraint(Joint(ball, other, 3, 3));
    // About 6 seconds with no gravity and no push, long enough for the jointed pair to fall
    // asleep.
    Steps(400);
    bool simulated = true;
    ASSERT_EQ(world->IsSimulated(ball, simulated), kit::Result::Ok);
    ASSERT_FALSE(simulated) << "resting bodies fall asleep";
    ASSERT_EQ(world->Destroy(joint), kit::Result::Ok);
    Steps(1);
    ASSERT_EQ(world->IsSimulated(ball, simulated), kit::Result::Ok);
    EXPECT_TRUE(simulated);
}

TEST_F(Joints, TemplatesThatCannotBeMetAreRefused) {
    const kit::Id a = Ball(0.3, Template(), {0, 0, 0});
    const kit::Id b = Ball(0.3, Template(), {1, 0, 0});
    // Starts at a value other than kNoId, so the check below can tell that a refused creation
    // overwrites it.
    kit::Id out = 1;
    EXPECT_EQ(world->CreateConstraint(Joint(a, kit::kNoId, 3, 0), out), kit::Result::UnknownId);
    EXPECT_EQ(out, kit::kNoId);
    EXPECT_EQ(world->CreateConstraint(Joint(a, a, 3, 0), out), kit::Result::InvalidParam);
    kit::ConstraintTemplate t = Joint(a, b, 3, 0);
    t.translation[0] = {kit::AxisKind::Limited, {0, INFINITY}};
    EXPECT_EQ(world->CreateConstraint(t, out), kit::Result::InvalidParam);
    // The template is built anew so that the fixing position is its only bad value; the infinite
    // limit would be refused by itself.
    t = Joint(a, b, 3, 0);
    t.fixingPosition = kit::Vector{NAN, 0, 0};
    EXPECT_EQ(world->CreateConstraint(t, out), kit::Result::InvalidParam);
    kit::MotorTemplate m;
    m.body = a;
    EXPECT_EQ(world->CreateMotor(m, out), kit::Result::InvalidParam) << "the two anchors are one point";
    kit::MotionControllerTemplate c;
    c.body = a;
    c.translationLimits.y = -1;
    EXPECT_EQ(world->CreateMotionController(c, out), kit::Result::InvalidParam);
}

} // namespace
