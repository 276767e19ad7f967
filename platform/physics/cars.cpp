// Car systems: the world's book of them, what both kinds share, and the
// wheeled car, whose wheels hang from the body on Bullet's hinge-2 joints
// (a spring along the steering axis, free spin about the axle).

#include "platform/physics/cars.h"

#include "platform/physics/physics_internal.h"

#include <BulletDynamics/ConstraintSolver/btHinge2Constraint.h>

#include <cmath>

namespace kit {

namespace {

constexpr double kGravity = 9.81;
// A locked wheel is held against any torque its ground can give.
constexpr double kLockTorque = 1e6;

// The columns of the basis are the body's own axes in world space: 0 is x, 1 is y, 2 is z.
btVector3 BodyAxisOf(const btRigidBody &rigid, int axis) {
    return rigid.getWorldTransform().getBasis().getColumn(axis);
}

} // namespace

CarTemplate MakeCarTemplate(Id body) {
    CarTemplate t;
    t.body = body;
    return t;
}

Result WorldImpl::AddCar(WorldCar *car, StepAction *action, Id &out) {
    uint32_t slot;
    if (!TakeSlot(slot))
        return Result::InvalidParam;
    m_Slots[slot].car = car;
    out = IdOf(slot);
    // Bullet keeps only the pointer. The car owns the action and must take it out through
    // RemoveCar before freeing it.
    m_Dynamics->addAction(action);
    return Result::Ok;
}

void WorldImpl::RemoveCar(Id id, StepAction *action) {
    m_Dynamics->removeAction(action);
    // The slot is freed only while the id still leads to a car.
    if (GetCar(id))
        FreeSlot(id);
}

WorldCar::WorldCar(World &world, const CarTemplate &carTemplate)
    : m_World(world), m_Impl(static_cast<WorldImpl &>(world)), m_Template(carTemplate) {
    // A constructor cannot return a result, so an unusable template leaves the car without an id
    // and without a step action. The rest length must be above zero because the spring's stiffness
    // is divided by it.
    bool usable = m_Impl.RigidOf(carTemplate.body) != nullptr;
    for (const CarWheelTemplate &wheel : carTemplate.wheels)
        usable = usable && m_Impl.RigidOf(wheel.body) && IsFinite(wheel.position) && wheel.size >= 0 &&
                 wheel.restLength > 0 && std::isfinite(wheel.stiffness) && std::isfinite(wheel.damping);
    if (!usable)
        return;
    m_Step = std::make_unique<StepAction>([this](double seconds) { Step(seconds); });
    if (m_Impl.AddCar(this, m_Step.get(), m_Id) != Result::Ok)
        m_Id = kNoId;
}

WorldCar::~WorldCar() {
    // Runs after the derived destructor but before m_Step is freed, so Bullet is never left with a
    // dangling action.
    if (m_Id != kNoId)
        m_Impl.RemoveCar(m_Id, m_Step.get());
}

bool WorldCar::UsesBody(Id body) const {
    if (body == m_Template.body)
        return true;
    for (const CarWheelTemplate &wheel : m_Template.wheels)
        if (wheel.body == body)
            return true;
    return false;
}

Result WorldCar::SetDownForce(double force) {
    if (!std::isfinite(force))
        return Result::InvalidParam;
    m_DownForce = force;
    return Result::Ok;
}

double WorldCar::GetBodySpeed(int axis) const {
    const btRigidBody *rigid = m_Impl.RigidOf(m_Template.body);
    if (!rigid || axis < 0 || axis > 2)
        return 0;
    // The velocity projected on one of the body's own axes, signed, and not its overall speed.
    return double(rigid->getLinearVelocity().dot(rigid->getWorldTransform().getBasis().getColumn(axis)));
}

double WorldCar::AckermannAngle(int wheel, double angle) const {
    const Vector &front = m_Template.wheels[wheel].position;
    const Vector &back = m_Template.wheels[2].position;
    // Wheels 0 and 1 steer and wheel 2 gives the rear axle. Without a wheelbase or a turn there is
    // no turning circle, so the angle is returned unchanged.
    const double base = std::fabs(front.z - back.z);
    if (angle == 0 || base == 0)
        return angle;
    const double middle = 0.5 * (m_Template.wheels[0].position.x + m_Template.wheels[1].position.x);
    const double side = angle > 0 ? 1 : -1;
    // The turning radius at the middle of the front axle; each wheel then aims at the same centre.
    // With a base of 2.5 and tan(angle) = 0.5 the radius is 5. Wheels at x = 0.75 and -0.75 get
    // atan(2.5 / 4.25) = 0.53 and atan(2.5 / 5.75) = 0.41 for a middle angle of 0.46.
    const double radius = base / std::tan(std::fabs(angle));
    // The wheel on the side the car turns to is the inner one.
    return side * std::atan(base / (radius - side * (front.x - middle)));
}

void WorldCar::ApplyBodyForces(double seconds) {
    btRigidBody *rigid = m_Impl.RigidOf(m_Template.body);
    if (!rigid || m_Impl.IsFixedBody(m_Template.body))
        return;
    const btVector3 speed = rigid->getLinearVelocity();
    const btVector3 up = rigid->getWorldTransform().getBasis().getColumn(1);
    // Velocity times its own length makes the drag grow with the square of the speed: a drag of
    // 0.5 at speed 20 gives 200.
    const btVector3 force = -speed * btScalar(m_Template.drag * double(speed.length())) +
                            up * btScalar(m_Template.bodyForce + m_DownForce);
    // Returning here lets a car at rest with no force on it stay asleep.
    if (force.isZero())
        return;
    rigid->activate(true);
    rigid->applyCentralImpulse(force * btScalar(seconds));
}

// Owns the joint, which the dynamics world only points to. The locked flag tells Step to leave the
// wheel undriven.
struct WheeledCar::Suspension {
    std::unique_ptr<btHinge2Constraint> joint;
    bool locked = false;
};

WheeledCar::WheeledCar(World &world, const CarTemplate &carTemplate) : WorldCar(world, carTemplate) {
    // Without an id some body may be missing. The suspensions then stay null, which the other
    // methods test for.
    if (GetId() == kNoId)
        return;
    btRigidBody &body = *m_Impl.RigidOf(carTemplate.body);
    double mass = 0;
    m_World.GetMass(carTemplate.body, mass);
    for (int i = 0; i < kCarWheels; ++i) {
        const CarWheelTemplate &w = carTemplate.wheels[i];
        btRigidBody &wheel = *m_Impl.RigidOf(w.body);
        // The joint is built from the current poses, so the wheels must already stand at their
        // rest positions when the car is made.
        btVector3 anchor = wheel.getCenterOfMassPosition();
        btVector3 up = BodyAxisOf(body, 1);
        // Spinning about the body's -x makes forward rolling negative.
        btVector3 axle = -BodyAxisOf(body, 0);
        auto suspension = std::make_unique<Suspension>();
        suspension->joint = std::make_unique<btHinge2Constraint>(body, wheel, anchor, up, axle);
        btHinge2Constraint &joint = *suspension->joint;
        // In the hinge-2 joint's frame z is the steering axis and x the axle. Index 2 below is
        // therefore travel along the steering axis, and index 3, used by Lock, rotation about the
        // axle.
        joint.setLinearLowerLimit(btVector3(0, 0, btScalar(-w.restLength)));
        joint.setLinearUpperLimit(btVector3(0, 0, btScalar(w.restLength)));
        // A stiffness of 1 carries the body's whole weight on one wheel when deflected by the rest
        // length. Mass 1000 and rest length 0.2 give 49050; four such wheels each give way by
        // 0.05.
        joint.setStiffness(2, btScalar(w.stiffness * mass * kGravity / w.restLength));
        joint.setDamping(2, btScalar(w.damping * mass));
        // Equal limits hold the steering straight ahead until SetSteering moves them both.
        joint.setLowerLimit(0);
        joint.setUpperLimit(0);
        // The flag turns off collisions between the wheel and the body, which may overlap.
        m_Impl.Dynamics().addConstraint(&joint, true);
        m_Suspensions[i] = std::move(suspension);
    }
}

WheeledCar::~WheeledCar() {
    // The joints leave the world before their owners free them; entries are null if the car was
    // never usable.
    for (auto &suspension : m_Suspensions)
        if (suspension)
            m_Impl.Dynamics().removeConstraint(suspension->joint.get());
}

Result WheeledCar::SetSteering(int wheel, double angle) {
    if (!IsWheel(wheel) || !std::isfinite(angle))
        return Result::InvalidParam;
    if (!m_Suspensions[wheel])
        return Result::NotApplicable;
    // Also read by Axle, which turns the drive direction with the wheel.
    m_Steering[wheel] = angle;
    m_Suspensions[wheel]->joint->setLowerLimit(btScalar(angle));
    m_Suspensions[wheel]->joint->setUpperLimit(btScalar(angle));
    m_Impl.RigidOf(m_Template.wheels[wheel].body)->activate(true);
    return Result::Ok;
}

Result WheeledCar::SetAckermannSteering(double angle) {
    // An angle that is not finite passes through the calculation and is refused by SetSteering, so
    // wheel 1 is touched only if wheel 0 was accepted.
    Result result = SetSteering(0, AckermannAngle(0, angle));
    return result == Result::Ok ? SetSteering(1, AckermannAngle(1, angle)) : result;
}

Result WheeledCar::SetTorque(int wheel, double torque) {
    if (!IsWheel(wheel) || !std::isfinite(torque))
        return Result::InvalidParam;
    // Only stored here. Step applies it at every step until it is changed, and a locked wheel
    // takes it up again after Release.
    m_Torque[wheel] = torque;
    return Result::Ok;
}

Result WheeledCar::Lock(int wheel) {
    if (!IsWheel(wheel))
        return Result::InvalidParam;
    if (!m_Suspensions[wheel])
        return Result::NotApplicable;
    btHinge2Constraint &joint = *m_Suspensions[wheel]->joint;
    // A motor aiming for zero speed about the axle acts as the brake.
    joint.enableMotor(3, true);
    joint.setTargetVelocity(3, 0);
    joint.setMaxMotorForce(3, btScalar(kLockTorque));
    m_Suspensions[wheel]->locked = true;
    return Result::Ok;
}

Result WheeledCar::Release(int wheel) {
    if (!IsWheel(wheel))
        return Result::InvalidParam;
    if (!m_Suspensions[wheel])
        return Result::NotApplicable;
    m_Suspensions[wheel]->joint->enableMotor(3, false);
    m_Suspensions[wheel]->locked = false;
    return Result::Ok;
}

double WheeledCar::GetWheelRotationSpeed(int wheel) const {
    if (!IsWheel(wheel) || !m_Suspensions[wheel])
        return 0;
    const btRigidBody *body = m_Impl.RigidOf(m_Template.body);
    const btRigidBody *rigid = m_Impl.RigidOf(m_Template.wheels[wheel].body);
    // The body's own rotation is taken off, so a car turning as a whole does not count as a
    // rolling wheel.
    return double((rigid->getAngularVelocity() - body->getAngularVelocity()).dot(Axle(wheel)));
}

btVector3 WheeledCar::Axle(int wheel) const {
    const btRigidBody &body = *m_Impl.RigidOf(m_Template.body);
    return (-BodyAxisOf(body, 0)).rotate(BodyAxisOf(body, 1), btScalar(m_Steering[wheel]));
}

void WheeledCar::GetSkidRecords(SkidRecord (&out)[kCarWheels]) {
    const btRigidBody *body = m_Impl.RigidOf(m_Template.body);
    const btVector3 up = body->getWorldTransform().getBasis().getColumn(1);
    for (int i = 0; i < kCarWheels; ++i) {
        const btRigidBody *rigid = m_Impl.RigidOf(m_Template.wheels[i].body);
        // The contact point is assumed to be one wheel size below the centre along the body's up
        // axis; no contact is looked up. Spin counts in its velocity, so clean rolling gives a
        // skid of 0 and a locked wheel sliding at 10 gives 10.
        const btVector3 offset = -up * btScalar(m_Template.wheels[i].size);
        const btVector3 point = rigid->getCenterOfMassPosition() + offset;
        out[i] = SkidRecord();
        for (int j = 0; j < 3; ++j)
            out[i].point[j] = float(point[j]);
        // The contact point's slip: its speed on the ground.
        out[i].skid = float(rigid->getVelocityInLocalPoint(offset).length());
    }
}

void WheeledCar::Step(double seconds) {
    btRigidBody *body = m_Impl.RigidOf(m_Template.body);
    for (int i = 0; i < kCarWheels; ++i) {
        // Skipping undriven wheels before activate lets a parked car sleep.
        if (m_Torque[i] == 0 || !m_Suspensions[i] || m_Suspensions[i]->locked)
            continue;
        // Speed and torque with the same sign mean the wheel is being driven faster. At a limit of
        // 50 and a speed of -60, a torque of -200 is skipped while one of 200 still slows the
        // wheel.
        const double speed = GetWheelRotationSpeed(i);
        // Wheels 0 and 1 share the first limit, 2 and 3 the second.
        const int axle = i / 2;
        // Past its top speed a wheel is no longer driven faster.
        if (std::fabs(speed) > m_Template.maxWheelSpeed[axle] && speed * m_Torque[i] > 0)
            continue;
        btRigidBody *wheel = m_Impl.RigidOf(m_Template.wheels[i].body);
        const btVector3 impulse = Axle(i) * btScalar(m_Torque[i] * seconds);
        wheel->activate(true);
        body->activate(true);
        wheel->applyTorqueImpulse(impulse);
        // The body takes the opposite impulse, so driving the wheels adds no angular momentum to
        // the car as a whole.
        body->applyTorqueImpulse(-impulse);
    }
    ApplyBodyForces(seconds);
}

} // namespace kit
