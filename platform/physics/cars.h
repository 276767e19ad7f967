#pragma once
// The kit's car systems: a body on four wheels on two axles, driven by
// per-wheel torques and steered by the front wheels. A wheeled car hangs
// wheel bodies from the body on spring suspensions; a raycast car finds the
// ground under each wheel by a ray, springs the body on what it finds and
// places fixed wheel bodies there.
//
// What the template's values do, the same in both kinds unless said:
// - per wheel, `stiffness`: the suspension's force at full compression, in
//   weights of the body; `damping`: the suspension's damping per kilogram of
//   body (newton-seconds per metre and kilogram); `restLength`: the
//   suspension's length unloaded (metres); `sideGrip`: (raycast) the share
//   of a wheel's side speed its tyre cancels per second, before the friction
//   limit;
// - per axle, `antiRoll`: (raycast) the force, in weights of the body, that
//   evens out a full compression difference between the axle's two wheels;
//   `maxWheelSpeed`: the rotation speed (radians per second) above which
//   the torque no longer drives a wheel;
// - `drag`: the body's air drag, a force of drag × speed² against its
//   speed; `bodyForce`: a constant force along the body's up axis (newtons,
//   negative pushes down); `forceHeight`: (raycast) the height above the
//   mass centre, along the body's up axis, at which the wheels' forces act
//   on the body (0 keeps the body from rolling or pitching under them).
//
// Wheels are numbered front-left, front-right, back-left, back-right; a
// wheel turning forward has a negative rotation speed, and a negative
// torque drives the car forward.

#include "platform/physics/physics.h"

#include <memory>

class btVector3;

namespace kit {

constexpr int kCarWheels = 4;

struct CarWheelTemplate {
    Id body = kNoId;
    double friction = 1;
    // The wheel's radius.
    double size = 0;
    // Scales the wheel's friction on the ground.
    double grip = 1;
    // Of the wheel's centre, in the body's own frame.
    Vector position;
    double stiffness = 10;
    double damping = 3;
    double restLength = 0.2;
    double sideGrip = 6;
};

struct CarTemplate {
    Id body = kNoId;
    CarWheelTemplate wheels[kCarWheels];
    double antiRoll[2] = {0, 0};
    double maxWheelSpeed[2] = {1e9, 1e9};
    double drag = 0;
    double bodyForce = 0;
    double forceHeight = 0;
};

// A 4-wheel, 2-axle template with the kit's defaults, the body's given.
CarTemplate MakeCarTemplate(Id body);

struct SkidRecord {
    float point[3] = {0, 0, 0};
    float skid = 0;
    double time = 0;
};

// What drives a car system: the operations its owner calls every frame.
class Car {
public:
    virtual ~Car() = default;
    virtual Result SetSteering(int wheel, double angle) = 0;
    // The front wheels turned about one centre: the inner one further.
    virtual Result SetAckermannSteering(double angle) = 0;
    virtual Result SetTorque(int wheel, double torque) = 0;
    virtual Result Lock(int wheel) = 0;
    virtual Result Release(int wheel) = 0;
    // A force along the body's up axis from now on (negative pushes down).
    virtual Result SetDownForce(double force) = 0;
    virtual void Update() = 0;
    // Of the body, along its own axis 0, 1 or 2.
    virtual double GetBodySpeed(int axis) const = 0;
    virtual double GetWheelRotationSpeed(int wheel) const = 0;
    virtual void GetSkidRecords(SkidRecord (&out)[kCarWheels]) = 0;
};

class StepAction;
class WorldImpl;

// A car system made in a world with an id: the world steps it after every
// internal step and deletes it with World::Destroy, with the deletion of
// one of its bodies and at its end (so it must come from new), and a
// caller may delete it itself. A template that names a body not of the
// world makes a car without an id, which does nothing.
class WorldCar : public Car {
public:
    ~WorldCar() override;
    WorldCar(const WorldCar &) = delete;
    WorldCar &operator=(const WorldCar &) = delete;

    Id GetId() const { return m_Id; }
    bool UsesBody(Id body) const;
    Result SetDownForce(double force) override;
    void Update() override {}
    double GetBodySpeed(int axis) const override;

protected:
    WorldCar(World &world, const CarTemplate &carTemplate);
    // Once per internal step.
    virtual void Step(double seconds) = 0;
    // The body's forces that are not the wheels': drag, body and down force.
    void ApplyBodyForces(double seconds);
    static bool IsWheel(int wheel) { return wheel >= 0 && wheel < kCarWheels; }
    // The front wheel's angle when the two turn about one centre on the
    // rear axle's line.
    double AckermannAngle(int wheel, double angle) const;

    World &m_World;
    WorldImpl &m_Impl;
    CarTemplate m_Template;
    double m_DownForce = 0;

private:
    Id m_Id = kNoId;
    std::unique_ptr<StepAction> m_Step;
};

// Wheel bodies (made by the caller) on spring suspensions: each turns
// about the body's up axis to steer and about its own axle to roll.
class WheeledCar : public WorldCar {
public:
    WheeledCar(World &world, const CarTemplate &carTemplate);
    ~WheeledCar() override;

    Result SetSteering(int wheel, double angle) override;
    Result SetAckermannSteering(double angle) override;
    Result SetTorque(int wheel, double torque) override;
    Result Lock(int wheel) override;
    Result Release(int wheel) override;
    double GetWheelRotationSpeed(int wheel) const override;
    void GetSkidRecords(SkidRecord (&out)[kCarWheels]) override;

protected:
    void Step(double seconds) override;

private:
    struct Suspension;
    // The wheel's axle in world axes: the body's -x turned by its steering.
    btVector3 Axle(int wheel) const;

    std::unique_ptr<Suspension> m_Suspensions[kCarWheels];
    double m_Torque[kCarWheels] = {};
    double m_Steering[kCarWheels] = {};
};

// The state of one wheel of a raycast car; the subclasses' overrides read
// and write it. Points and directions in world axes, as of the last ray.
struct RaycastWheel {
    Id body = kNoId;
    double torque = 0;
    double rotationSpeed = 0;
    double radius = 0;
    double friction = 1;
    double effectiveFriction = 1;
    Vector suspensionStart;
    Vector direction = {0, -1, 0};
    double suspensionLength = 0;
    double steeringAngle = 0;
    bool locked = false;
    // What the last ray found: the ground's friction (0 without ground),
    // its normal in world axes, and the distance from the suspension start.
    bool hasGround = false;
    double groundFriction = 0;
    Vector groundNormal = {0, 1, 0};
    double groundDistance = 0;
    double previousLength = -1;
};

// Fixed wheel bodies placed where the rays under them meet the ground.
class RaycastCar : public WorldCar {
public:
    RaycastCar(World &world, const CarTemplate &carTemplate);

    Result SetSteering(int wheel, double angle) override;
    Result SetAckermannSteering(double angle) override;
    Result SetTorque(int wheel, double torque) override;
    Result Lock(int wheel) override;
    Result Release(int wheel) override;
    double GetWheelRotationSpeed(int wheel) const override;
    // Contact points, skid 0.
    void GetSkidRecords(SkidRecord (&out)[kCarWheels]) override;
    // Moves each wheel body to the end of its suspension, turned by its steering.
    virtual void PlaceWheels();

    const RaycastWheel &Wheel(int wheel) const { return m_Wheels[wheel]; }

protected:
    void Step(double seconds) override;
    // Fills each wheel's ground from its ray (ray i for wheel i; the kit
    // hands over one ray per wheel): friction, distance and normal.
    virtual void CastWheelRays(const Ray *rays, int count);
    // The wheel's contact point: the end of its suspension plus its radius.
    Vector ContactPoint(int wheel) const;
    Vector BodyAxis(int axis) const;
    // The body's velocity at a world point.
    Vector PointVelocity(const Vector &point) const;
    // The wheel's heading on the ground: the body's z turned by its steering.
    Vector Heading(int wheel) const;

    RaycastWheel m_Wheels[kCarWheels];

private:
    void UpdateSuspensionFrames();
    void ApplyWheelForces(int wheel, double seconds, double load);
};

} // namespace kit
