#pragma once
// The rigid-body kit the physics manager and the physics blocks call: worlds
// stepped at a fixed internal step, ball and polygon bodies made from
// templates, compiled surfaces in the kit's own checked format, collision and
// contact events, and the body operations the blocks use.
//
// One rule for the whole kit: a world makes and owns every kit object in it;
// callers hold 32-bit ids, which carry a generation count, so the id of an
// object that is gone is refused (Result::UnknownId), never followed.
// Descriptions of objects to make are ...Template; makers are
// World::Create...; classes callers derive from register in the world they
// are built with. Surfaces (SurfaceBuilder, CompactSurface, Surface) are plain
// values outside any world: a body copies what it needs of its surface.
//
// Bullet simulates underneath, in single precision (its default build); the
// kit adds what Bullet lacks: the surface format, polyhedral mass
// properties, pending speed changes, damping about three axes, the
// collision-group filter, frozen and fixed toggling and the events.
//
// Units are metres, kilograms and seconds. Rotations are matrices whose rows
// are read "world = rotation * local" and quaternions (x, y, z, w).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kit {

enum class Result : int32_t {
    Ok = 0,
    InvalidParam = -1,
    // The id names no live object of this world (never made, or gone).
    UnknownId = -2,
    // The operation does not apply to this object (a fixed body's speed).
    NotApplicable = -3,
    BadData = -4,
};

// Generation in the top 12 bits, slot in the low 20; 0 is no object.
typedef uint32_t Id;
constexpr Id kNoId = 0;

struct Vector {
    double x = 0, y = 0, z = 0;
};

struct Quaternion {
    double x = 0, y = 0, z = 0, w = 1;
};

struct Transform {
    double rotation[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double position[3] = {0, 0, 0};
};

// The floating-point control word, read and loaded around kit calls by the
// physics manager. With SSE arithmetic it governs only the x87 unit.
uint16_t ReadControlWord();
void LoadControlWord(uint16_t word);
// The precision bits of the control word set to extended.
constexpr uint16_t kExtendedPrecision = 0x300;

// ---------------------------------------------------------------------------
// Surfaces

// One convex piece of a surface: its points and the triangles of its hull,
// wound counter-clockwise seen from outside. A flat ledge (coplanar points,
// the face of a concave mesh) has each triangle once per side.
class Ledge {
public:
    struct Triangle {
        uint32_t corners[3];
    };

    const std::vector<Vector> &Points() const { return m_Points; }
    const std::vector<Triangle> &Triangles() const { return m_Triangles; }
    bool IsFlat() const { return m_Flat; }

    // Only the ledges callers make (MakeConvexLedge) accept a client value;
    // the outer hull a compiled surface may keep for itself does not.
    bool AcceptsClientValue() const { return m_AcceptsClientValue; }
    int32_t GetClientValue() const { return m_ClientValue; }
    // False, and nothing set, when the ledge accepts no client value.
    bool SetClientValue(int32_t value);

private:
    friend std::optional<Ledge> MakeConvexLedge(const Vector *points, size_t count);
    friend class SurfaceReader;
    friend class SurfaceBuilder;

    std::vector<Vector> m_Points;
    std::vector<Triangle> m_Triangles;
    int32_t m_ClientValue = 0;
    bool m_Flat = false;
    bool m_AcceptsClientValue = true;
};

// The convex hull of a point list as a ledge, or nothing when the points
// span no triangle (fewer than three distinct points, or all on one line) or
// one of them is not finite or lies beyond 1e9 on an axis.
std::optional<Ledge> MakeConvexLedge(const Vector *points, size_t count);

// A compiled surface as bytes: a block that records its own size, saved and
// loaded byte for byte with compositions. Parse checks every size, offset,
// count and index before anything is read through it.
class CompactSurface {
public:
    static Result Parse(const uint8_t *bytes, size_t size, CompactSurface &out);

    const std::vector<uint8_t> &Bytes() const { return m_Bytes; }
    // The size recorded at the start of a block of bytes, 0 when fewer than
    // the header's bytes are there or the magic is wrong.
    static uint32_t RecordedSize(const uint8_t *bytes, size_t size);

private:
    friend class SurfaceBuilder;
    friend class Surface;
    std::vector<uint8_t> m_Bytes;
};

// What a surface holds, read from its compact form.
class Surface {
public:
    // The compiled polygon surfaces are of kind 0.
    static constexpr uint32_t kPolygonKind = 0;

    static Result Create(const CompactSurface &compact, std::unique_ptr<Surface> &out);

    const std::vector<Ledge> &Ledges() const { return m_Ledges; }
    // The outer hull kept for fast rejection when compiled with that option.
    const std::optional<Ledge> &OuterHull() const { return m_OuterHull; }
    size_t TriangleCount() const;
    uint32_t GetKind() const { return m_Kind; }
    // The centre of volume (for a surface without volume, the centre of its
    // points), in the surface's own coordinates.
    Vector GetMassCentre() const { return m_MassCentre; }
    double GetVolume() const { return m_Volume; }
    // The second moments of the volume about the surface's origin,
    // integral of x·xᵀ over the solid.
    const double (&GetSecondMoments() const)[3][3] { return m_SecondMoments; }
    // Identifies the shapes the worlds build from this surface; copies share it.
    uint64_t GetSerial() const { return m_Serial; }

private:
    std::vector<Ledge> m_Ledges;
    std::optional<Ledge> m_OuterHull;
    uint32_t m_Kind = kPolygonKind;
    Vector m_MassCentre;
    double m_Volume = 0;
    double m_SecondMoments[3][3] = {};
    uint64_t m_Serial = 0;
};

// Gathers ledges and compiles them into a compact surface.
class SurfaceBuilder {
public:
    void AddLedge(const Ledge &ledge);
    size_t LedgeCount() const { return m_Ledges.size(); }
    // With outerHull set the surface also keeps the hull of all its points.
    // Refuses an empty builder.
    Result Compile(bool outerHull, CompactSurface &out) const;

private:
    std::vector<Ledge> m_Ledges;
};

// ---------------------------------------------------------------------------
// Bodies and worlds

struct Material {
    double friction = 0.4;
    double elasticity = 0.5;
    // A different friction along the body's x axis, when switched on.
    bool differentXFriction = false;
    double xFriction = 0;
};

constexpr size_t kCollisionGroupSize = 8;

struct BodyTemplate {
    const char *name = nullptr;
    double mass = 1;
    Material material;
    double linearDamping = 0;
    // About the core's three principal axes; fractions of speed lost per second.
    double rotationalDamping[3] = {0, 0, 0};
    // Scales of the core's rotational inertia about its three axes.
    double factors[3] = {1, 1, 1};
    bool fixed = false;
    // At most 8 characters, not terminated when 8; empty collides with all.
    char collisionGroup[kCollisionGroupSize] = {};
    // Without it the kit puts the mass centre at the centre of volume.
    std::optional<Vector> massCentre;
};

// One collision of a step: the normal points from body B towards body A; the
// speed is A's speed relative to B at the point, just before the impact.
struct CollisionDescription {
    float normal[3];
    float speed[3];
    double point[3];
    Id bodyA;
    Id bodyB;
};

// Events of a step, delivered after the step; the bodies may be used (and
// deleted) from inside.
class CollisionListener {
public:
    virtual ~CollisionListener() = default;
    // Each new contact point where the bodies approach each other.
    virtual void Collision(const CollisionDescription &description) = 0;
    // The same collision once the step has resolved it: the speed is the
    // one the bodies leave with.
    virtual void PostCollision(const CollisionDescription &) {}
    // Two bodies start touching, and stop touching.
    virtual void ContactCreated(Id a, Id b) = 0;
    virtual void ContactDeleted(Id a, Id b) = 0;
};

struct RotationSpeed {
    // Radians per second about the core's own axes.
    Vector local;
    double length = 0;
    // The unit axis in the core's axes, (0, 0, 0) when not turning.
    Vector axis;
};

// What an id names.
enum class ObjectKind {
    None,
    Body,
    Spring,
    Constraint,
    Motor,
    MotionController,
    Phantom,
    Controller,
    Car,
};

class Car;

// A ray from a world point: along the unit direction for the length.
struct Ray {
    Vector start;
    Vector direction = {0, -1, 0};
    double length = 0;
    // A body the ray passes through (the one it starts in).
    Id ignored = kNoId;
};

// The nearest body a ray met: the distance along it, the surface normal
// in the body's own axes, and the client value of the ledge it met (0 for
// a ball or a ledge without one).
struct RayHit {
    Id body = kNoId;
    double distance = 0;
    Vector normal;
    int32_t clientValue = 0;
};

// Hears what its ray met; nothing is called for a ray that met nothing.
class RayListener {
public:
    virtual ~RayListener() = default;
    virtual void Hit(const RayHit &hit) = 0;
};

enum class AxisKind : int32_t {
    Free = 0,
    Fixed = 1,
    // Kept between two limit values.
    Limited = 2,
};

struct AxisFreedom {
    AxisKind kind = AxisKind::Free;
    // Of a limited axis, in either order: the kit takes the smaller as the
    // lower limit. Metres along, or radians about, the axis.
    double limits[2] = {0, 0};
};

// A joint between a reference and an attached body, about a frame: the
// fixing position and rotation. Without a fixing position the frame sits at
// the reference body's origin; without a rotation it has its axes. The
// translation and rotation freedoms are along and about the frame's axes.
// Three fixed translations and three free rotations make a ball joint, two
// fixed rotations about x and y with z free a hinge about the frame's z.
struct ConstraintTemplate {
    // The world's fixed body stands for "nothing" at either side.
    Id reference = kNoId;
    Id attached = kNoId;
    // In world coordinates instead of the reference body's own frame.
    bool frameInWorld = false;
    std::optional<Vector> fixingPosition;
    // Rows read "frame axes in reference = rotation * frame axes".
    std::optional<Transform> fixingRotation;
    // Where the frame sits on the attached body, in the fixing position's
    // coordinates, when not where it sits on the reference (a ball joint
    // between two points pulls the points together).
    std::optional<Vector> attachedPosition;
    // The attached body's frame turned by this (in the same coordinates as
    // the fixing rotation) instead of sharing the reference's frame.
    std::optional<Transform> attachedRotation;
    AxisFreedom translation[3];
    AxisFreedom rotation[3];
    // How firmly a drift is corrected (1: the kit's usual share per step)
    // and how strongly the limits damp; both above 0. The third factor is
    // kept with them.
    double forceFactor = 1;
    double dampFactor = 1;
    double thirdFactor = 1;
};

// Turns a body about an axle fixed in it, from one anchor to the other.
struct MotorTemplate {
    Id body = kNoId;
    // World positions when the motor is made; the axle then turns with its body.
    Vector anchors[2];
    // Radians per second, signed about the axle.
    double maxSpeed = 0;
    // Watts: the torque is at most the power over the speed.
    double power = 0;
    // Newton-metres.
    double maxTorque = 0;
};

// Pulls a body towards a target pose each step: forces per world axis at
// most the translation limits, torques at most the rotation limits.
struct MotionControllerTemplate {
    Id body = kNoId;
    Vector translationLimits = {100, 100, 100};
    // The same limit about the three axes until set apart.
    double rotationLimit = 100;
    // Shares of the position error and of the speed corrected per step,
    // and the same for the orientation and the rotation speed.
    double forceFactor = 0.8;
    double dampFactor = 1.2;
    double torqueFactor = 0.8;
    double angularDampFactor = 1.2;
};

struct PhantomTemplate;
struct BuoyancyTemplate;
struct BuoyancyMedium;
class Phantom;
class PhantomSet;

enum class Deletion {
    // Gone now; bodies resting on it sleep on.
    Immediate,
    // The bodies touching it are woken first, so that they settle.
    Settling,
};

class World {
public:
    // A world with the kit's defaults: gravity (0, -9.81, 0), an internal
    // step of 1/66 s, no listener, seed 0.
    static Result Create(std::unique_ptr<World> &out);
    // Destroys controllers, motion controllers, motors, constraints, springs,
    // phantoms, bodies and shapes, in that order.
    virtual ~World() = default;

    // Refuses a gravity that is not finite.
    virtual Result SetGravity(const Vector &gravity) = 0;
    virtual Vector GetGravity() const = 0;
    // Refuses a length that is not finite and positive.
    virtual Result SetStepLength(double seconds) = 0;
    virtual double GetStepLength() const = 0;
    // Runs as many internal steps as fit in the time given plus the time
    // kept from before, and keeps the rest. Refuses negative or non-finite times.
    virtual Result Advance(double seconds) = 0;
    virtual void Reseed(uint32_t seed) = 0;
    // The seed of the solver's pseudo-random generator as it stands now.
    virtual uint32_t GetSeed() const = 0;
    // Null removes; the listener is not owned.
    virtual void SetListener(CollisionListener *listener) = 0;

    // Bodies start frozen (asleep until put into simulation or touched) and
    // without collision detection. The pose is that of the body's own frame.
    virtual Result CreateBall(double radius, const BodyTemplate &bodyTemplate, const Quaternion &orientation,
                              const Vector &position, Id &out) = 0;
    virtual Result CreatePolygonBody(const Surface &surface, const BodyTemplate &bodyTemplate,
                                     const Quaternion &orientation, const Vector &position, Id &out) = 0;
    // The springs anchored to the body go with it.
    virtual Result DeleteBody(Id body, Deletion how) = 0;
    // Destroys any kit object of the world; a body goes at once, with the
    // springs, constraints, motors, motion controllers and phantom on it.
    // A phantom takes its buoyancies with it and leaves a plain body. The
    // first body a spring, constraint, motor or controller acted on is
    // woken at the next step.
    virtual Result Destroy(Id object) = 0;
    virtual ObjectKind GetKind(Id object) const = 0;

    // Both bodies must be of the world and different; limits and factors finite.
    virtual Result CreateConstraint(const ConstraintTemplate &constraintTemplate, Id &out) = 0;
    // A body of the world, two distinct finite anchors, finite limits not below 0.
    virtual Result CreateMotor(const MotorTemplate &motorTemplate, Id &out) = 0;
    virtual Result SetMotorMaxSpeed(Id motor, double radiansPerSecond) = 0;
    virtual Result SetMotorPower(Id motor, double watts) = 0;
    virtual Result SetMotorMaxTorque(Id motor, double newtonMetres) = 0;
    // The target starts at the body's pose.
    virtual Result CreateMotionController(const MotionControllerTemplate &controllerTemplate, Id &out) = 0;
    virtual Result SetControllerTranslationLimits(Id controller, const Vector &limits) = 0;
    virtual Result SetControllerRotationLimits(Id controller, const Vector &limits) = 0;
    virtual Result SetControllerFactors(Id controller, double force, double damp, double torque,
                                        double angularDamp) = 0;
    virtual Result SetControllerTarget(Id controller, const Vector &position,
                                       const Quaternion &orientation) = 0;
    // Puts the object on the list of objects woken at the next step.
    virtual Result Wake(Id object) = 0;

    virtual Result GetTransform(Id body, Transform &out) const = 0;
    virtual Result SetClientValue(Id body, void *client) = 0;
    virtual Result GetClientValue(Id body, void *&out) const = 0;
    virtual Result GetMaterial(Id body, Material &out) const = 0;
    // Takes effect at the next core refresh.
    virtual Result SetMaterial(Id body, const Material &material) = 0;
    virtual Result Simulate(Id body) = 0;
    virtual Result IsSimulated(Id body, bool &out) const = 0;
    virtual Result SetCollisionDetection(Id body, bool enabled) = 0;
    virtual Result HasCollisionDetection(Id body, bool &out) const = 0;
    virtual Result SetFixed(Id body, bool fixed) = 0;
    virtual Result IsFixed(Id body, bool &out) const = 0;
    // The core's mass, kept while the body is fixed.
    virtual Result GetMass(Id body, double &out) const = 0;
    // Replaces the mass and scales the rotational inertia by new / old.
    virtual Result ChangeMass(Id body, double mass) = 0;
    // The principal moments of inertia about the core's axes.
    virtual Result GetInertia(Id body, Vector &out) const = 0;
    // Applies the material after property changes.
    virtual Result RefreshCore(Id body) = 0;
    // Empty or null clears the group; more than 8 characters is refused.
    virtual Result SetCollisionGroup(Id body, const char *group) = 0;
    virtual Result GetCollisionGroup(Id body, char (&out)[kCollisionGroupSize]) const = 0;
    // The radius of the smallest sphere about the mass centre that holds the body.
    virtual Result GetCoreSize(Id body, double &out) const = 0;
    // Pending changes, applied at the next internal step and waking the
    // body: the linear one (world axes) is scaled by the inverse mass, the
    // rotation one (core axes) is a change of rotation speed.
    virtual Result AddSpeedChange(Id body, const Vector &change) = 0;
    virtual Result AddRotationChange(Id body, const Vector &change) = 0;
    // An impulse at a world position, at once.
    virtual Result Push(Id body, const Vector &position, const Vector &impulse) = 0;
    // Puts the body's frame at a pose and stops it, dropping the speed
    // changes still pending. A repeated move (a body
    // beamed every frame) leaves the broadphase to the next step.
    virtual Result Move(Id body, const Vector &position, const Quaternion &orientation, bool repeated) = 0;
    virtual Result GetSpeed(Id body, Vector &out) const = 0;
    virtual Result GetRotationSpeed(Id body, RotationSpeed &out) const = 0;
    // The phantom the body was converted to, kNoId when none.
    virtual Result GetPhantom(Id body, Id &out) const = 0;

    // Phantoms and buoyancy (platform/physics/phantom.h). The body becomes a
    // phantom of its own shape and pose, in place of the phantom it was.
    virtual Result ConvertToPhantom(Id body, const PhantomTemplate &phantomTemplate, Id &out) = 0;
    // Null when the id names no phantom; valid until the phantom goes.
    virtual Phantom *FindPhantom(Id phantom) = 0;
    // A buoyancy on the cores of a phantom's core set, kept by the world
    // until it or its phantom goes. Refuses a set of another world, a
    // template or current that is not finite, and a density below 0.
    virtual Result CreateBuoyancy(const BuoyancyTemplate &buoyancyTemplate, PhantomSet &cores,
                                  const BuoyancyMedium &medium, Id &out) = 0;
    // Each ray with its own listener; bodies without collision detection
    // are not met. Refuses rays that are not finite.
    virtual Result CastRays(const Ray *rays, RayListener *const *listeners, size_t count) = 0;
    // The car system of that id, null when none (cars are in cars.h).
    virtual Car *GetCar(Id car) const = 0;
};

// ---------------------------------------------------------------------------
// Springs

class StepAction;
class WorldImpl;

struct SpringAnchor {
    // A body of the world; the world's fixed body holds an end in place.
    Id body = kNoId;
    // In world coordinates when the spring is made; the end then moves with its body.
    Vector position;
};

struct SpringTemplate {
    SpringAnchor anchors[2];
    // Rest length (metres).
    double length = 1;
    // Newtons per metre of stretch: absolute, not scaled by the bodies' masses.
    double constant = 0;
    // Newton-seconds per metre of the ends' relative speed along the spring.
    double damping = 0;
    // The same over the whole relative speed of the ends; read by DampedSpring only.
    double globalDamping = 0;
};

// A spring between two anchors, stepped by the world as an action. Callers
// derive from the two kinds; a spring made in a world is owned by it from
// then on: World::Destroy with its id, the deletion of either anchor's body
// and the world's end delete it (through the virtual destructor, so it must
// come from new unless it goes before all three), and a caller may delete
// it itself. A template with an unknown body or a value
// that is not finite (a length or constant below 0 included) makes a spring
// without an id, which the world never steps.
class Spring {
public:
    static constexpr int kStiffType = 460;
    static constexpr int kDampedType = 461;

    virtual ~Spring();
    Spring(const Spring &) = delete;
    Spring &operator=(const Spring &) = delete;

    Id GetId() const { return m_Id; }
    virtual int GetType() const = 0;
    // Each refuses a value that is not finite or is below 0.
    Result SetLength(double length);
    Result SetConstant(double constant);
    Result SetDamping(double damping);
    double GetLength() const { return m_Length; }
    double GetConstant() const { return m_Constant; }
    double GetDamping() const { return m_Damping; }
    Id GetAnchorBody(int end) const;
    // The end (0 or 1) in world coordinates as its body stands now.
    Result GetAnchorWorldPosition(int end, Vector &out) const;

protected:
    Spring(World &world, const SpringTemplate &springTemplate, double globalDamping);
    Result SetGlobalDampingValue(double damping);
    double m_GlobalDamping = 0;

private:
    // The force of one internal step, after the bodies have moved.
    void Step(double seconds);

    WorldImpl *m_World = nullptr;
    Id m_Id = kNoId;
    Id m_Bodies[2] = {kNoId, kNoId};
    // The ends in their bodies' simulated frames.
    Vector m_Local[2];
    double m_Length = 0, m_Constant = 0, m_Damping = 0;
    std::unique_ptr<StepAction> m_Action;
};

// Pulls its ends towards the rest length, damped along the spring.
class StiffSpring : public Spring {
public:
    StiffSpring(World &world, const SpringTemplate &springTemplate) : Spring(world, springTemplate, 0) {}
    int GetType() const override { return kStiffType; }
};

// A stiff spring whose ends also lose their whole relative speed by the global damping.
class DampedSpring : public Spring {
public:
    DampedSpring(World &world, const SpringTemplate &springTemplate)
        : Spring(world, springTemplate, springTemplate.globalDamping) {}
    int GetType() const override { return kDampedType; }
    Result SetGlobalDamping(double damping) { return SetGlobalDampingValue(damping); }
    double GetGlobalDamping() const { return m_GlobalDamping; }
};

} // namespace kit
