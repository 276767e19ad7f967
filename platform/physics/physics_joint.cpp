// Constraints on Bullet's 6-DOF constraint, hinge and point-to-point joint;
// motors and motion controllers, joints with a step of their own after every
// internal step; the world's book of them.

#include "platform/physics/physics_internal.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// Bullet's own share of a drift corrected per step.
constexpr double kUsualErp = 0.2;

bool IsFiniteValue(double value) {
    return std::isfinite(value);
}

bool IsUsableLimit(double value) {
    return std::isfinite(value) && value >= 0;
}

bool IsFiniteRotation(const Transform &t) {
    for (const auto &row : t.rotation)
        for (double value : row)
            if (!std::isfinite(value))
                return false;
    return true;
}

// Bullet's matrix constructor takes its elements row by row, so the rows of the rotation stay rows
// and the frame's axes are the columns.
btMatrix3x3 Basis(const Transform &t) {
    const auto &r = t.rotation;
    return btMatrix3x3(btScalar(r[0][0]), btScalar(r[0][1]), btScalar(r[0][2]), btScalar(r[1][0]),
                       btScalar(r[1][1]), btScalar(r[1][2]), btScalar(r[2][0]), btScalar(r[2][1]),
                       btScalar(r[2][2]));
}

// The kind is checked as a number because a value outside the enumerators would pass through the
// switch in BulletLimits and leave both limits unset. Limits must be finite even on a free or
// fixed axis.
bool UsableFreedoms(const AxisFreedom (&axes)[3]) {
    for (const AxisFreedom &axis : axes) {
        const int kind = int(axis.kind);
        if (kind < 0 || kind > 2 || !IsFiniteValue(axis.limits[0]) || !IsFiniteValue(axis.limits[1]))
            return false;
    }
    return true;
}

bool UsableConstraint(const ConstraintTemplate &t) {
    // Each optional part is tested for presence before it is read. The force and damp factors must
    // be above zero, which also refuses NaN, while the third factor need only be finite.
    return UsableFreedoms(t.translation) && UsableFreedoms(t.rotation) &&
           (!t.fixingPosition || IsUsablePoint(*t.fixingPosition)) &&
           (!t.attachedPosition || IsUsablePoint(*t.attachedPosition)) &&
           (!t.fixingRotation || IsFiniteRotation(*t.fixingRotation)) &&
           (!t.attachedRotation || IsFiniteRotation(*t.attachedRotation)) && t.forceFactor > 0 &&
           std::isfinite(t.forceFactor) && t.dampFactor > 0 && std::isfinite(t.dampFactor) &&
           IsFiniteValue(t.thirdFactor);
}

bool AllOfKind(const AxisFreedom (&axes)[3], AxisKind kind) {
    return std::all_of(std::begin(axes), std::end(axes),
                       [kind](const AxisFreedom &a) { return a.kind == kind; });
}

// Bullet's limit pair: equal locks the axis, lower above upper frees it.
void BulletLimits(const AxisFreedom &axis, btScalar &lower, btScalar &upper) {
    switch (axis.kind) {
    case AxisKind::Free:
        lower = 1;
        upper = -1;
        break;
    case AxisKind::Fixed:
        lower = upper = 0;
        break;
    case AxisKind::Limited:
        // The two limits may come in either order: 0.4 and -0.2 give lower -0.2 and upper 0.4.
        // Unsorted, lower would lie above upper and Bullet would take the axis as free.
        lower = btScalar(std::min(axis.limits[0], axis.limits[1]));
        upper = btScalar(std::max(axis.limits[0], axis.limits[1]));
        break;
    }
}

std::unique_ptr<btTypedConstraint> MakeSixAxes(btRigidBody &a, btRigidBody &b, const btTransform &inA,
                                               const btTransform &inB, const ConstraintTemplate &t) {
    // The last argument makes Bullet measure the linear limits in the frame of body a, the
    // reference.
    auto six = std::make_unique<btGeneric6DofConstraint>(a, b, inA, inB, true);
    // A force factor of 1 gives Bullet's usual 0.2 and a factor of 3 gives 0.6. From 5 upwards the
    // share stays at 1, the whole drift in one step, since more would overshoot.
    const btScalar erp = btScalar(std::min(1.0, kUsualErp * t.forceFactor));
    // Bullet numbers the translation axes 0 to 2 and the rotation axes 3 to 5. Each rotation axis
    // has a limit motor of its own, the three translation axes share one, hence the damping set
    // inside and after the loop.
    for (int i = 0; i < 3; ++i) {
        btScalar lower, upper;
        BulletLimits(t.translation[i], lower, upper);
        six->setLimit(i, lower, upper);
        BulletLimits(t.rotation[i], lower, upper);
        six->setLimit(i + 3, lower, upper);
        six->getRotationalLimitMotor(i)->m_damping = btScalar(t.dampFactor);
    }
    six->getTranslationalLimitMotor()->m_damping = btScalar(t.dampFactor);
    // A limit stops the body rather than throwing it back.
    six->getTranslationalLimitMotor()->m_restitution = 0;
    for (int axis = 0; axis < 6; ++axis)
        six->setParam(BT_CONSTRAINT_STOP_ERP, erp, axis);
    return six;
}

// The point-to-point joint and the hinge where the freedoms are theirs.
std::unique_ptr<btTypedConstraint> MakeConstraint(btRigidBody &a, btRigidBody &b, const btTransform &inA,
                                                  const btTransform &inB, const ConstraintTemplate &t) {
    // The template's z axis must be the free one for a hinge, because Bullet's hinge turns about
    // the z axis of its frames. A joint free about x or y alone goes to the six-axis constraint.
    // The simpler joints take only the frames; the force and damp factors are used by MakeSixAxes.
    if (AllOfKind(t.translation, AxisKind::Fixed)) {
        if (AllOfKind(t.rotation, AxisKind::Free))
            return std::make_unique<btPoint2PointConstraint>(a, b, inA.getOrigin(), inB.getOrigin());
        if (t.rotation[0].kind == AxisKind::Fixed && t.rotation[1].kind == AxisKind::Fixed &&
            t.rotation[2].kind == AxisKind::Free)
            return std::make_unique<btHingeConstraint>(a, b, inA, inB);
    }
    return MakeSixAxes(a, b, inA, inB, t);
}

// Turns its body towards the maximum speed about the axle with what the
// torque and power limits allow.
class Motor : public Joint {
public:
    // The axle is kept in the core's frame and scaled to unit length, so it must not be zero;
    // CreateMotor checks that.
    Motor(WorldImpl &world, Id body, const btVector3 &localAxle, const MotorTemplate &t)
        : m_MaxSpeed(t.maxSpeed), m_Power(t.power), m_MaxTorque(t.maxTorque), m_World(world), m_Body(body),
          m_LocalAxle(localAxle.normalized()) {}

    void Step(double seconds) override;

    // Public because the world's setters write them directly; a change counts from the next
    // internal step.
    double m_MaxSpeed, m_Power, m_MaxTorque;

private:
    WorldImpl &m_World;
    // The id is kept rather than a pointer, and looked up at each step, so a body that no longer
    // exists gives null instead of a dangling pointer.
    Id m_Body;
    btVector3 m_LocalAxle;
};

void Motor::Step(double seconds) {
    const btScalar step = btScalar(seconds);
    btRigidBody *rigid = m_World.RigidOf(m_Body);
    if (!rigid || m_World.IsFixedBody(m_Body) || step <= 0)
        return;
    // The axle turns with the body, so it is brought into world coordinates afresh at each step.
    const btVector3 axle = rigid->getWorldTransform().getBasis() * m_LocalAxle;
    const double speed = rigid->getAngularVelocity().dot(axle);
    // The change of speed about the axle one unit of torque impulse gives.
    const double response = axle.dot(rigid->getInvInertiaTensorWorld() * axle);
    // A body that cannot be turned about this axle has a response of zero, which would be divided
    // by below.
    if (!(response > 0))
        return;
    // Power is torque times speed, so 1000 W at 10 rad/s allows at most 100 N m. Near standstill
    // the quotient would grow without bound, and the torque limit alone holds.
    double limit = m_MaxTorque;
    if (std::fabs(speed) > 1e-9)
        limit = std::min(limit, m_Power / std::fabs(speed));
    // The torque that would reach the maximum speed in this one step, cut to the limit. With 10
    // rad/s missing, a response of 0.5 and a step of 0.01 s it is 2000; a limit of 100 cuts it to
    // 100, an impulse of 1 that adds 0.5 rad/s. Above the maximum speed the sign turns and the
    // motor brakes. The limit must not be negative, or the clamp's bounds would cross.
    const double torque = std::clamp((m_MaxSpeed - speed) / response / step, -limit, limit);
    // Returning before the activation lets a body already at its speed fall asleep.
    if (torque == 0)
        return;
    // Bullet does not wake a sleeping body for an impulse, so it is woken first.
    rigid->activate(true);
    rigid->applyTorqueImpulse(axle * btScalar(torque * step));
}

// The rotation vector (axis times angle) that turns 'from' into 'to'.
btVector3 RotationBetween(const btQuaternion &from, const btQuaternion &to) {
    // A quaternion and its negative are the same rotation. Keeping w at zero or above picks the
    // shorter way round: a turn of 270 degrees has w near -0.71 and becomes 90 degrees the other
    // way.
    btQuaternion turn = to * from.inverse();
    if (turn.w() < 0)
        turn = -turn;
    const btVector3 part(turn.x(), turn.y(), turn.z());
    const btScalar sine = part.length();
    // The vector part is the axis times the sine of half the angle. For a tiny angle that sine
    // equals the half angle, so doubling is enough and a division by zero is avoided.
    if (sine < btScalar(1e-9))
        return part * 2;
    // Dividing by the sine leaves the unit axis, and twice the arctangent is the angle. For 90
    // degrees both sine and w are about 0.707, which gives 1.571 radians.
    return part * (2 * std::atan2(sine, turn.w()) / sine);
}

// Each axis is cut on its own, so the direction can change: (10, 1, 0) with limits of 5 becomes
// (5, 1, 0). Limits must not be negative.
btVector3 Clamped(const btVector3 &v, const btVector3 &limits) {
    btVector3 out;
    for (int i = 0; i < 3; ++i)
        out[i] = std::clamp(v[i], -limits[i], limits[i]);
    return out;
}

// Corrects the shares of its body's position and orientation errors and
// speeds each step, with forces and torques per world axis held to limits.
class MotionController : public Joint {
public:
    MotionController(WorldImpl &world, Id body, const MotionControllerTemplate &t, const btTransform &target)
        : m_Translation(ToBt(t.translationLimits)),
          m_Rotation(btScalar(t.rotationLimit), btScalar(t.rotationLimit), btScalar(t.rotationLimit)),
          m_Factors{t.forceFactor, t.dampFactor, t.torqueFactor, t.angularDampFactor}, m_Target(target),
          m_World(world), m_Body(body) {}

    void Step(double seconds) override;

    btVector3 m_Translation, m_Rotation;
    // In the order force, damp, torque, angular damp; Step reads them by index and
    // SetControllerFactors copies them in the same order.
    double m_Factors[4];
    // The pose of the body's core wanted.
    btTransform m_Target;

private:
    WorldImpl &m_World;
    Id m_Body;
};

void MotionController::Step(double seconds) {
    const btScalar step = btScalar(seconds);
    btRigidBody *rigid = m_World.RigidOf(m_Body);
    // The inverse mass and the step are both divided by below, so neither may be zero.
    if (!rigid || m_World.IsFixedBody(m_Body) || step <= 0 || !(rigid->getInvMass() > 0))
        return;
    rigid->activate(true);
    const btVector3 error = m_Target.getOrigin() - rigid->getCenterOfMassPosition();
    // The change of speed wanted. With an error of 0.1 m, a force factor of 0.5, a damp factor of
    // 1, a step of 0.01 s and a speed of 2 m/s it is 5 - 2 = 3 m/s. The body then moves at 5 m/s
    // and covers 0.05 m, half the error, in the step.
    const btVector3 change =
        error * btScalar(m_Factors[0] / step) - rigid->getLinearVelocity() * btScalar(m_Factors[1]);
    // Mass times change over step is the force needed. For 10 kg and 3 m/s in 0.01 s that is 3000
    // N; a limit of 1000 N lets only 1 m/s through.
    const btVector3 force = Clamped(change / (rigid->getInvMass() * step), m_Translation);
    rigid->applyCentralImpulse(force * step);

    // The same scheme for orientation, with the error as a rotation vector in world axes.
    const btVector3 turn = RotationBetween(rigid->getOrientation(), m_Target.getRotation());
    const btVector3 spin =
        turn * btScalar(m_Factors[2] / step) - rigid->getAngularVelocity() * btScalar(m_Factors[3]);
    const btMatrix3x3 &inverse = rigid->getInvInertiaTensorWorld();
    // An inverse inertia with a determinant this near zero is not inverted. The impulse for the
    // position has already been applied and stands.
    if (std::fabs(inverse.determinant()) < btScalar(1e-12))
        return;
    const btVector3 torque = Clamped(inverse.inverse() * spin / step, m_Rotation);
    rigid->applyTorqueImpulse(torque * step);
}

bool UsableLimits(const Vector &v) {
    return IsUsableLimit(v.x) && IsUsableLimit(v.y) && IsUsableLimit(v.z);
}

} // namespace

// An id whose transform cannot be read gives the identity.
btTransform WorldImpl::OwnFrame(Id id) const {
    Transform own;
    btTransform frame = btTransform::getIdentity();
    if (GetTransform(id, own) == Result::Ok) {
        frame.setBasis(Basis(own));
        frame.setOrigin(ToBt({own.position[0], own.position[1], own.position[2]}));
    }
    return frame;
}

Result WorldImpl::CreateConstraint(const ConstraintTemplate &t, Id &out) {
    // Cleared first, so that every failure below leaves no id behind.
    out = kNoId;
    Body *a = Find(t.reference), *b = Find(t.attached);
    if (!a || !b)
        return Result::UnknownId;
    if (a == b || !UsableConstraint(t))
        return Result::InvalidParam;
    // The template's frames are given either in the world or in the reference body's own frame.
    // With the identity here, the same products below serve both cases.
    const btTransform own = t.frameInWorld ? btTransform::getIdentity() : OwnFrame(t.reference);
    btTransform local = btTransform::getIdentity();
    if (t.fixingPosition)
        local.setOrigin(ToBt(*t.fixingPosition));
    if (t.fixingRotation)
        local.setBasis(Basis(*t.fixingRotation));
    const btTransform frame = own * local;
    // Without attached parts both frames coincide in the world, so the bodies are joined as they
    // stand now.
    btTransform attachedFrame = frame;
    // Attached parts replace the fixing ones rather than adding to them, hence the product with
    // the own frame and not with the joint's.
    if (t.attachedRotation)
        attachedFrame.setBasis(own.getBasis() * Basis(*t.attachedRotation));
    if (t.attachedPosition)
        attachedFrame.setOrigin(own * ToBt(*t.attachedPosition));
    auto joint = std::make_unique<Joint>();
    joint->kind = ObjectKind::Constraint;
    joint->bodies[0] = t.reference;
    joint->bodies[1] = t.attached;
    // Bullet wants each frame relative to its body's mass centre. With unturned axes, a core at x
    // = 5 and a joint at x = 7 give a local x of 2.
    joint->constraint = MakeConstraint(*a->rigid, *b->rigid, a->rigid->getWorldTransform().inverse() * frame,
                                       b->rigid->getWorldTransform().inverse() * attachedFrame, t);
    return AddJoint(std::move(joint), out);
}

Result WorldImpl::CreateMotor(const MotorTemplate &t, Id &out) {
    out = kNoId;
    const btRigidBody *rigid = RigidOf(t.body);
    if (!rigid)
        return Result::UnknownId;
    if (!IsUsablePoint(t.anchors[0]) || !IsUsablePoint(t.anchors[1]) || !std::isfinite(t.maxSpeed) ||
        !IsUsableLimit(t.power) || !IsUsableLimit(t.maxTorque))
        return Result::InvalidParam;
    const btTransform &pose = rigid->getWorldTransform();
    // The anchors are world points and only the direction from the first to the second counts, not
    // where the axle lies.
    const btVector3 axle = pose.invXform(ToBt(t.anchors[1])) - pose.invXform(ToBt(t.anchors[0]));
    // Anchors that coincide give no direction, and normalizing their difference would divide by
    // zero.
    if (!(axle.length() > SIMD_EPSILON))
        return Result::InvalidParam;
    auto joint = std::make_unique<Motor>(*this, t.body, axle, t);
    joint->kind = ObjectKind::Motor;
    joint->bodies[0] = t.body;
    return AddJoint(std::move(joint), out);
}

namespace {

// The cast is unchecked, so the joint must have been looked up with the kind that belongs to A. A
// null joint becomes UnknownId.
template <class A, class F> Result SetOn(Joint *joint, F &&set) {
    if (!joint)
        return Result::UnknownId;
    set(*static_cast<A *>(joint));
    return Result::Ok;
}

} // namespace

Result WorldImpl::SetMotorMaxSpeed(Id motor, double radiansPerSecond) {
    // A negative speed is allowed and drives the body the other way, unlike power and torque,
    // which bound a magnitude. The value is checked before the id, so a bad value with an unknown
    // id reports InvalidParam.
    if (!std::isfinite(radiansPerSecond))
        return Result::InvalidParam;
    return SetOn<Motor>(FindJoint(motor, ObjectKind::Motor),
                        [&](Motor &m) { m.m_MaxSpeed = radiansPerSecond; });
}

Result WorldImpl::SetMotorPower(Id motor, double watts) {
    if (!IsUsableLimit(watts))
        return Result::InvalidParam;
    return SetOn<Motor>(FindJoint(motor, ObjectKind::Motor), [&](Motor &m) { m.m_Power = watts; });
}

Result WorldImpl::SetMotorMaxTorque(Id motor, double newtonMetres) {
    if (!IsUsableLimit(newtonMetres))
        return Result::InvalidParam;
    return SetOn<Motor>(FindJoint(motor, ObjectKind::Motor), [&](Motor &m) { m.m_MaxTorque = newtonMetres; });
}

Result WorldImpl::CreateMotionController(const MotionControllerTemplate &t, Id &out) {
    out = kNoId;
    const btRigidBody *rigid = RigidOf(t.body);
    if (!rigid)
        return Result::UnknownId;
    const double factors[] = {t.forceFactor, t.dampFactor, t.torqueFactor, t.angularDampFactor};
    if (!UsableLimits(t.translationLimits) || !IsUsableLimit(t.rotationLimit) ||
        !std::all_of(std::begin(factors), std::end(factors), IsUsableLimit))
        return Result::InvalidParam;
    // The target starts as the core's present pose, so a new controller holds the body where it is
    // until SetControllerTarget is called.
    auto joint = std::make_unique<MotionController>(*this, t.body, t, rigid->getWorldTransform());
    joint->kind = ObjectKind::MotionController;
    joint->bodies[0] = t.body;
    return AddJoint(std::move(joint), out);
}

Result WorldImpl::SetControllerTranslationLimits(Id controller, const Vector &limits) {
    if (!UsableLimits(limits))
        return Result::InvalidParam;
    return SetOn<MotionController>(FindJoint(controller, ObjectKind::MotionController),
                                   [&](MotionController &c) { c.m_Translation = ToBt(limits); });
}

Result WorldImpl::SetControllerRotationLimits(Id controller, const Vector &limits) {
    if (!UsableLimits(limits))
        return Result::InvalidParam;
    return SetOn<MotionController>(FindJoint(controller, ObjectKind::MotionController),
                                   [&](MotionController &c) { c.m_Rotation = ToBt(limits); });
}

Result WorldImpl::SetControllerFactors(Id controller, double force, double damp, double torque,
                                       double angularDamp) {
    const double factors[] = {force, damp, torque, angularDamp};
    if (!std::all_of(std::begin(factors), std::end(factors), IsUsableLimit))
        return Result::InvalidParam;
    return SetOn<MotionController>(FindJoint(controller, ObjectKind::MotionController),
                                   [&](MotionController &c) { std::copy_n(factors, 4, c.m_Factors); });
}

Result WorldImpl::SetControllerTarget(Id controller, const Vector &position, const Quaternion &orientation) {
    Joint *joint = FindJoint(controller, ObjectKind::MotionController);
    if (!joint)
        return Result::UnknownId;
    const Body *body = Find(joint->bodies[0]);
    const double norm = std::sqrt(orientation.x * orientation.x + orientation.y * orientation.y +
                                  orientation.z * orientation.z + orientation.w * orientation.w);
    if (!body || !IsUsablePoint(position) || !(norm > 1e-12) || !std::isfinite(norm))
        return Result::InvalidParam;
    // CoreTransform needs a unit orientation, so any usable length is accepted and divided out
    // here; one near zero has been refused above.
    const Quaternion unit{orientation.x / norm, orientation.y / norm, orientation.z / norm,
                          orientation.w / norm};
    // The caller gives the pose of the body's own frame, while Step compares mass centres and
    // principal axes, so the target is stored as the core's pose.
    static_cast<MotionController *>(joint)->m_Target = CoreTransform(body->core, position, unit);
    return Result::Ok;
}

Joint *WorldImpl::FindJoint(Id id, ObjectKind kind) const {
    Joint *joint = FindAnyJoint(id);
    // An id of another kind of joint counts as unknown, which is what makes the casts in SetOn and
    // SetControllerTarget valid.
    return joint && joint->kind == kind ? joint : nullptr;
}

Result WorldImpl::AddJoint(std::unique_ptr<Joint> joint, Id &out) {
    uint32_t slot;
    // The slot is taken before Bullet is given anything, so on failure the joint is simply
    // destroyed with its pointer.
    if (!TakeSlot(slot))
        return Result::InvalidParam;
    if (joint->constraint) {
        // The flag switches off collisions between the two bodies the constraint links.
        m_Dynamics->addConstraint(joint->constraint.get(), true);
    } else {
        // The action refers to the joint itself, not to the pointer that owns it. The joint stays
        // at its address when ownership moves into the slot and when the slots are reallocated.
        Joint &stepped = *joint;
        joint->action = std::make_unique<StepAction>([&stepped](double seconds) { stepped.Step(seconds); });
        m_Dynamics->addAction(joint->action.get());
    }
    m_Slots[slot].joint = std::move(joint);
    out = IdOf(slot);
    return Result::Ok;
}

void WorldImpl::RemoveJoint(Id id) {
    Joint *joint = FindAnyJoint(id);
    if (!joint)
        return;
    // Bullet holds bare pointers to the constraint and the action, which the joint owns, so they
    // are taken out of the world before the slot is freed.
    if (joint->constraint)
        m_Dynamics->removeConstraint(joint->constraint.get());
    if (joint->action)
        m_Dynamics->removeAction(joint->action.get());
    FreeSlot(id);
}

// Must run while the body's Bullet body still exists, because a constraint refers to both of its
// bodies and Bullet reaches them when it is removed.
void WorldImpl::DeleteJoints(Id body) {
    for (size_t i = 0; i < m_Slots.size(); ++i) {
        const Joint *joint = m_Slots[i].joint.get();
        if (joint && (joint->bodies[0] == body || joint->bodies[1] == body))
            RemoveJoint(IdOf(uint32_t(i)));
    }
}

} // namespace kit
