// Ray casts into the world, and the raycast car: a body sprung on four rays,
// its tyres pushing it where the rays meet the ground.

#include "platform/physics/cars.h"

#include "platform/physics/physics_internal.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// Casts rays through the Bullet world and reports the nearest colliding body to a listener, then
// builds a car on those rays. The setters only store steering, torque and lock per wheel, and the
// next step reads them. A step places the suspension frames from the body's pose, casts a ray per
// wheel, turns the hit distances into compressions and loads, and pushes the car body once for
// each wheel on the ground. Placing the wheel bodies reads the suspension start and length the
// step left behind, so it belongs after the step.
constexpr double kGravity = 9.81;

btVector3 Bt(const Vector &v) {
    return ToBt(v);
}

Vector FromBt(const btVector3 &v) {
    return {v.x(), v.y(), v.z()};
}

// The nearest body with collision detection on the ray, and the ledge's
// client value of a polygon body's child shape.
class NearestHit : public btCollisionWorld::ClosestRayResultCallback {
public:
    NearestHit(const btVector3 &from, const btVector3 &to, Id ignored)
        : ClosestRayResultCallback(from, to), m_Ignored(ignored) {}

    // Filters before the shape test, so a skipped body does not hide what lies behind it. Objects
    // without a Body are refused here, which lets CastRays use the user pointer of a hit without a
    // check.
    bool needsCollision(btBroadphaseProxy *proxy) const override {
        const auto *object = static_cast<const btCollisionObject *>(proxy->m_clientObject);
        const auto *body = static_cast<const Body *>(object->getUserPointer());
        return body && body->collision && body->id != m_Ignored &&
               ClosestRayResultCallback::needsCollision(proxy);
    }
    // Bullet reports a compound's child index as the triangle index, and passes only hits at least
    // as near as the closest so far. The index kept last therefore belongs to the hit the base
    // class keeps; a plain shape has no shape info and gives -1.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult &result, bool normalInWorld) override {
        m_ChildIndex = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorld);
    }

    int m_ChildIndex = -1;
    Id m_Ignored;
};

int32_t ClientValueOf(const btCollisionObject *object, int child) {
    const auto *compound = dynamic_cast<const btCompoundShape *>(object->getCollisionShape());
    if (!compound || child < 0 || child >= compound->getNumChildShapes())
        return 0;
    return compound->getChildShape(child)->getUserIndex();
}

// A zero direction is refused because CastRays normalises it; a zero length is allowed.
bool IsUsableRay(const Ray &ray) {
    return IsUsablePoint(ray.start) && IsFinite(ray.direction) && std::isfinite(ray.length) &&
           ray.length >= 0 && Bt(ray.direction).length2() > 0;
}

// Keeps the friction and normal of what the kit's own ray met.
class GroundListener : public RayListener {
public:
    void Hit(const RayHit &hit) override { m_Hit = hit; }
    std::optional<RayHit> m_Hit;
};

} // namespace

// A ray that meets nothing leaves its listener uncalled, and a null listener in the array just
// drops that ray's result. Null arrays are accepted only with a count of zero.
Result WorldImpl::CastRays(const Ray *rays, RayListener *const *listeners, size_t count) {
    if (count && (!rays || !listeners))
        return Result::InvalidParam;
    // All rays are checked before the first is cast, so a bad ray late in the batch means no
    // listener has been called.
    for (size_t i = 0; i < count; ++i)
        if (!IsUsableRay(rays[i]))
            return Result::InvalidParam;
    for (size_t i = 0; i < count; ++i) {
        const btVector3 from = Bt(rays[i].start);
        // The direction need not be a unit vector; the length alone sets the reach. That is why
        // the hit fraction times the length is the distance: 0.25 of a ray 2 long is 0.5.
        const btVector3 to = from + Bt(rays[i].direction).normalized() * btScalar(rays[i].length);
        NearestHit nearest(from, to, rays[i].ignored);
        m_Dynamics->rayTest(from, to, nearest);
        if (!nearest.hasHit() || !listeners[i])
            continue;
        const Body *body = static_cast<const Body *>(nearest.m_collisionObject->getUserPointer());
        RayHit hit;
        hit.body = body->id;
        hit.distance = double(nearest.m_closestHitFraction) * rays[i].length;
        // Into the body's own axes: the transpose of its rotation.
        Transform pose;
        GetTransform(body->id, pose);
        const Vector n = FromBt(nearest.m_hitNormalWorld);
        hit.normal = {pose.rotation[0][0] * n.x + pose.rotation[1][0] * n.y + pose.rotation[2][0] * n.z,
                      pose.rotation[0][1] * n.x + pose.rotation[1][1] * n.y + pose.rotation[2][1] * n.z,
                      pose.rotation[0][2] * n.x + pose.rotation[1][2] * n.y + pose.rotation[2][2] * n.z};
        hit.clientValue = ClientValueOf(nearest.m_collisionObject, nearest.m_ChildIndex);
        listeners[i]->Hit(hit);
    }
    return Result::Ok;
}

RaycastCar::RaycastCar(World &world, const CarTemplate &carTemplate) : WorldCar(world, carTemplate) {
    for (int i = 0; i < kCarWheels; ++i) {
        RaycastWheel &w = m_Wheels[i];
        w.body = carTemplate.wheels[i].body;
        w.radius = carTemplate.wheels[i].size;
        // Both frictions start as the product of the wheel's friction and grip; forces use
        // effectiveFriction.
        w.friction = w.effectiveFriction = carTemplate.wheels[i].friction * carTemplate.wheels[i].grip;
        w.suspensionLength = carTemplate.wheels[i].restLength;
    }
    if (GetId() != kNoId)
        UpdateSuspensionFrames();
}

Result RaycastCar::SetSteering(int wheel, double angle) {
    if (!IsWheel(wheel) || !std::isfinite(angle))
        return Result::InvalidParam;
    m_Wheels[wheel].steeringAngle = angle;
    return Result::Ok;
}

Result RaycastCar::SetAckermannSteering(double angle) {
    if (!std::isfinite(angle))
        return Result::InvalidParam;
    // Only wheels 0 and 1, the first axle, are steered; the others keep the angle they had.
    m_Wheels[0].steeringAngle = AckermannAngle(0, angle);
    m_Wheels[1].steeringAngle = AckermannAngle(1, angle);
    return Result::Ok;
}

Result RaycastCar::SetTorque(int wheel, double torque) {
    if (!IsWheel(wheel) || !std::isfinite(torque))
        return Result::InvalidParam;
    m_Wheels[wheel].torque = torque;
    return Result::Ok;
}

Result RaycastCar::Lock(int wheel) {
    if (!IsWheel(wheel))
        return Result::InvalidParam;
    m_Wheels[wheel].locked = true;
    // Cleared at once, so a reader sees a stopped wheel before the next step. After Release it
    // stays zero until a step finds ground under the wheel.
    m_Wheels[wheel].rotationSpeed = 0;
    return Result::Ok;
}

Result RaycastCar::Release(int wheel) {
    if (!IsWheel(wheel))
        return Result::InvalidParam;
    m_Wheels[wheel].locked = false;
    return Result::Ok;
}

double RaycastCar::GetWheelRotationSpeed(int wheel) const {
    return IsWheel(wheel) ? m_Wheels[wheel].rotationSpeed : 0;
}

// A column of the rotation is a body axis in world coordinates: 0 is x, 1 is y, 2 is z.
Vector RaycastCar::BodyAxis(int axis) const {
    Transform pose;
    m_World.GetTransform(m_Template.body, pose);
    return {pose.rotation[0][axis], pose.rotation[1][axis], pose.rotation[2][axis]};
}

// Includes the body's spin, since Bullet takes the point relative to the mass centre.
Vector RaycastCar::PointVelocity(const Vector &point) const {
    const btRigidBody *rigid = m_Impl.RigidOf(m_Template.body);
    return rigid ? FromBt(rigid->getVelocityInLocalPoint(Bt(point) - rigid->getCenterOfMassPosition()))
                 : Vector();
}

// A positive angle turns z towards x about the body's up axis, so a quarter turn would head along
// the body's x.
Vector RaycastCar::Heading(int wheel) const {
    const btVector3 z = Bt(BodyAxis(2));
    const btVector3 up = Bt(BodyAxis(1));
    return FromBt(z.rotate(up, btScalar(m_Wheels[wheel].steeringAngle)));
}

// The bottom of the wheel along the ray. Off the ground a step sets the suspension to its rest
// length, so the point is then that of a fully hanging wheel.
Vector RaycastCar::ContactPoint(int wheel) const {
    const RaycastWheel &w = m_Wheels[wheel];
    return FromBt(Bt(w.suspensionStart) + Bt(w.direction) * btScalar(w.suspensionLength + w.radius));
}

void RaycastCar::GetSkidRecords(SkidRecord (&out)[kCarWheels]) {
    for (int i = 0; i < kCarWheels; ++i) {
        const Vector point = ContactPoint(i);
        out[i] = SkidRecord();
        out[i].point[0] = float(point.x);
        out[i].point[1] = float(point.y);
        out[i].point[2] = float(point.z);
    }
}

// With a wheel at y -0.3 and a rest length of 0.4 the ray starts at y 0.1 in body axes, and a
// fully extended suspension brings the centre back to -0.3. The direction is the body's down axis,
// not the world's.
void RaycastCar::UpdateSuspensionFrames() {
    Transform pose;
    m_World.GetTransform(m_Template.body, pose);
    for (int i = 0; i < kCarWheels; ++i) {
        const CarWheelTemplate &t = m_Template.wheels[i];
        // The suspension hangs from its rest length above the wheel's centre.
        const double local[3] = {t.position.x, t.position.y + t.restLength, t.position.z};
        double world[3];
        for (int r = 0; r < 3; ++r)
            world[r] = pose.position[r] + pose.rotation[r][0] * local[0] + pose.rotation[r][1] * local[1] +
                       pose.rotation[r][2] * local[2];
        m_Wheels[i].suspensionStart = {world[0], world[1], world[2]};
        m_Wheels[i].direction = {-pose.rotation[0][1], -pose.rotation[1][1], -pose.rotation[2][1]};
    }
}

void RaycastCar::CastWheelRays(const Ray *rays, int count) {
    GroundListener listeners[kCarWheels];
    RayListener *heard[kCarWheels] = {&listeners[0], &listeners[1], &listeners[2], &listeners[3]};
    m_World.CastRays(rays, heard, size_t(std::min(count, kCarWheels)));
    for (int i = 0; i < kCarWheels; ++i) {
        RaycastWheel &w = m_Wheels[i];
        // If CastRays refuses the rays no listener is called, and all wheels count as off the
        // ground.
        w.hasGround = listeners[i].m_Hit.has_value();
        w.groundFriction = 0;
        w.groundNormal = {0, 1, 0};
        w.groundDistance = 0;
        if (!w.hasGround)
            continue;
        Material material;
        m_World.GetMaterial(listeners[i].m_Hit->body, material);
        w.groundFriction = material.friction;
        w.groundDistance = listeners[i].m_Hit->distance;
        Transform pose;
        m_World.GetTransform(listeners[i].m_Hit->body, pose);
        const Vector &n = listeners[i].m_Hit->normal;
        // CastRays gave the normal in the axes of the body that was hit; its rotation takes it
        // back to world axes.
        w.groundNormal = {pose.rotation[0][0] * n.x + pose.rotation[0][1] * n.y + pose.rotation[0][2] * n.z,
                          pose.rotation[1][0] * n.x + pose.rotation[1][1] * n.y + pose.rotation[1][2] * n.z,
                          pose.rotation[2][0] * n.x + pose.rotation[2][1] * n.y + pose.rotation[2][2] * n.z};
    }
}

void RaycastCar::Step(double seconds) {
    btRigidBody *rigid = m_Impl.RigidOf(m_Template.body);
    if (!rigid || seconds <= 0)
        return;
    UpdateSuspensionFrames();
    Ray rays[kCarWheels];
    // The ray reaches the bottom of the fully extended wheel, so a hit means the wheel touches,
    // and the car's own body is ignored.
    for (int i = 0; i < kCarWheels; ++i)
        rays[i] = {m_Wheels[i].suspensionStart, m_Wheels[i].direction,
                   m_Template.wheels[i].restLength + m_Wheels[i].radius, m_Template.body};
    CastWheelRays(rays, kCarWheels);
    double mass = 0;
    m_World.GetMass(m_Template.body, mass);
    const double weight = mass * kGravity;
    double compression[kCarWheels] = {};
    // All compressions must be known before any load, because the anti-roll term reads the other
    // wheel of the axle.
    for (int i = 0; i < kCarWheels; ++i) {
        RaycastWheel &w = m_Wheels[i];
        const double rest = m_Template.wheels[i].restLength;
        // With rest 0.4, radius 0.3 and ground at 0.5 the length is 0.2 and the compression 0.5.
        // Ground nearer than the radius gives length 0 and compression 1.
        w.suspensionLength = w.hasGround ? std::clamp(w.groundDistance - w.radius, 0.0, rest) : rest;
        compression[i] = (rest - w.suspensionLength) / rest;
    }
    for (int i = 0; i < kCarWheels; ++i) {
        RaycastWheel &w = m_Wheels[i];
        const CarWheelTemplate &t = m_Template.wheels[i];
        double load = 0;
        if (w.hasGround) {
            // Positive while the suspension shortens. A previous length of -1 marks a wheel that
            // was off the ground, so landing causes no damping kick.
            const double closing =
                w.previousLength >= 0 ? (w.previousLength - w.suspensionLength) / seconds : 0;
            // Pairs 0 with 1 and 2 with 3, the same axles that i / 2 numbers.
            const int other = i ^ 1;
            // The anti-roll part adds to the more compressed wheel what it takes from its partner.
            load = t.stiffness * weight * compression[i] + t.damping * mass * closing +
                   m_Template.antiRoll[i / 2] * weight * (compression[i] - compression[other]);
            // The suspension can only push; fast extension would otherwise pull the car to the
            // ground.
            load = std::max(load, 0.0);
        }
        w.previousLength = w.hasGround ? w.suspensionLength : -1;
        ApplyWheelForces(i, seconds, load);
    }
    ApplyBodyForces(seconds);
}

// The impulse changes the body's velocity at once, so each wheel reads the speed left by the
// wheels before it.
void RaycastCar::ApplyWheelForces(int wheel, double seconds, double load) {
    RaycastWheel &w = m_Wheels[wheel];
    btRigidBody *rigid = m_Impl.RigidOf(m_Template.body);
    if (!w.hasGround) {
        if (w.locked)
            w.rotationSpeed = 0;
        return;
    }
    const btVector3 up = -Bt(w.direction);
    const btVector3 normal = Bt(w.groundNormal);
    btVector3 heading = Bt(Heading(wheel));
    // Drops the part of the heading along the ground normal, so drive and side forces lie in the
    // ground plane.
    heading -= normal * heading.dot(normal);
    if (heading.length2() < 1e-12)
        return;
    heading.normalize();
    const btVector3 side = normal.cross(heading);
    const btVector3 contact = Bt(ContactPoint(wheel));
    btVector3 arm = contact - rigid->getCenterOfMassPosition();
    // Replaces the arm's height along the body's up axis by forceHeight, so the leverage of tyre
    // forces does not vary with suspension travel. The speed below is still taken at the real
    // contact.
    arm = arm - up * arm.dot(up) + up * btScalar(m_Template.forceHeight);
    const btVector3 speed = rigid->getVelocityInLocalPoint(contact - rigid->getCenterOfMassPosition());
    double mass = 0;
    m_World.GetMass(m_Template.body, mass);
    const double share = mass / kCarWheels;
    const double forward = double(speed.dot(heading));
    const double across = double(speed.dot(side));
    const int axle = wheel / 2;
    double along = 0;
    if (w.locked) {
        // The force that would stop this wheel's quarter of the mass within one step: 300 kg at 2
        // m/s over 0.01 s asks for 60000 N, before the friction limit cuts it.
        along = -forward * share / seconds;
    } else if (w.radius > 0 && !(std::fabs(w.rotationSpeed) > m_Template.maxWheelSpeed[axle] &&
                                 w.rotationSpeed * w.torque > 0)) {
        // Negative torque drives forward: -300 at radius 0.3 gives 1000. Above the axle's top
        // speed, torque along the spin gives no force, while opposing torque still brakes.
        along = -w.torque / w.radius;
    }
    // The tyre cancels a share of the side speed, never more than all of it.
    double lateral = -across * share * std::min(m_Template.wheels[wheel].sideGrip, 1.0 / seconds);
    const double limit = w.effectiveFriction * w.groundFriction * load;
    const double total = std::hypot(along, lateral);
    if (total > limit && total > 0) {
        // Both parts shrink by one factor, keeping the direction: 3000 and 4000 under a limit of
        // 2500 become 1500 and 2000.
        along *= limit / total;
        lateral *= limit / total;
    }
    // The spin follows the ground speed, not the torque: 3 m/s forward at radius 0.3 gives -10.
    // The next step compares it with the top speed.
    w.rotationSpeed = w.locked || w.radius <= 0 ? 0 : -forward / w.radius;
    const btVector3 force = up * btScalar(load) + heading * btScalar(along) + side * btScalar(lateral);
    // An impulse alone would not wake a sleeping body.
    rigid->activate(true);
    rigid->applyImpulse(force * btScalar(seconds), arm);
}

void RaycastCar::PlaceWheels() {
    Transform pose;
    if (m_World.GetTransform(m_Template.body, pose) != Result::Ok)
        return;
    btMatrix3x3 basis;
    for (int r = 0; r < 3; ++r)
        basis[r] = btVector3(btScalar(pose.rotation[r][0]), btScalar(pose.rotation[r][1]),
                             btScalar(pose.rotation[r][2]));
    btQuaternion body;
    basis.getRotation(body);
    for (int i = 0; i < kCarWheels; ++i) {
        const RaycastWheel &w = m_Wheels[i];
        // Multiplying on the right applies the steering about the body's own y axis. The rolling
        // angle is not part of this pose.
        const btQuaternion turned = body * btQuaternion(btVector3(0, 1, 0), btScalar(w.steeringAngle));
        const Vector at = FromBt(Bt(w.suspensionStart) + Bt(w.direction) * btScalar(w.suspensionLength));
        m_World.Move(w.body, at, {turned.x(), turned.y(), turned.z(), turned.w()}, true);
    }
}

} // namespace kit
