#pragma once
// The world on Bullet, shared by the files that build it: bodies in slots
// named by ids with a generation count, their cores, the step with its
// pending work and the contact scan.

#include "platform/physics/phantom.h"
#include "platform/physics/physics.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kit {

// Each hull child is rounded by this much, which keeps Bullet's convex
// algorithms away from touching faces exactly.
constexpr double kHullMargin = 0.01;

// The shape of a body in its core's frame (mass centre, principal axes),
// shared by the bodies made from one surface without a mass-centre override.
// A convex piece with volume, for the fluid: points and triangles wound
// counter-clockwise seen from outside, in the core's frame.
struct CoreHull {
    std::vector<Vector> points;
    std::vector<Ledge::Triangle> triangles;
};

struct CoreShape {
    std::unique_ptr<btCollisionShape> root;
    std::vector<std::unique_ptr<btConvexHullShape>> children;
    // The pieces with volume (a ball's as a polyhedron of its volume).
    std::vector<CoreHull> hulls;
};

// A ball of the radius as a polyhedron of its volume about the origin.
CoreHull SphereHull(double radius);

// Where the core sits in the body's own frame, and its mass properties.
struct Core {
    double rotation[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vector origin;
    // Principal moments of a unit mass, before the factors.
    Vector unitInertia;
    double size = 0;
};

Core BallCore(double radius, const std::optional<Vector> &massCentre);
// Centre of volume (or the override), the principal axes of the volume's
// inertia, the farthest point.
Core PolygonCore(const Surface &surface, const std::optional<Vector> &massCentre);
std::shared_ptr<CoreShape> BuildPolygonShape(const Surface &surface, const Core &core);

bool IsFinite(const Vector &v);
// Surface points beyond this (metres) are refused: Bullet holds them in
// floats, and a damaged file must not hand it infinities.
constexpr double kMaxCoordinate = 1e9;
bool IsUsablePoint(const Vector &v);
bool IsUsableMaterial(const Material &material);
inline btVector3 ToBt(const Vector &v) {
    return btVector3(btScalar(v.x), btScalar(v.y), btScalar(v.z));
}
// The pose of a core whose body's own frame is at a position and a unit
// orientation, worked out in doubles.
btTransform CoreTransform(const Core &core, const Vector &position, const Quaternion &orientation);

struct Body {
    Id id = kNoId;
    // Declared first so that the rigid body goes before its shape.
    std::shared_ptr<CoreShape> shape;
    std::unique_ptr<btRigidBody> rigid;
    Core core;
    double mass = 0;
    Vector inertia;
    Material material;
    char group[kCollisionGroupSize] = {};
    bool fixed = false;
    bool collision = false;
    bool ownDamping = false;
    double rotationalDamping[3] = {0, 0, 0};
    void *client = nullptr;
    bool pending = false;
    Vector pendingLinear, pendingRotation;
    Id phantom = kNoId;
};

// The body Bullet's object stands for; null for a phantom's ghost.
inline Body *BodyOf(const btCollisionObject *object) {
    return static_cast<Body *>(object->getUserPointer());
}
// Two bodies of one named collision group, which never collide.
bool SameGroup(const Body &a, const Body &b);

// What the world keeps for a phantom besides the caller's view: the ghost
// that finds the bodies near it in Bullet's broadphase.
struct PhantomState {
    Phantom phantom;
    std::unique_ptr<btBoxShape> box;
    std::unique_ptr<btCompoundShape> ghostShape;
    std::unique_ptr<btGhostObject> ghost;
};

class WorldImpl;
class WorldCar;

// The one form of the work the world runs after every internal step, on
// the bodies as they have just moved: springs, motors, motion controllers
// and cars each hand Bullet one of these, which calls their own step.
// Bullet runs them in the order they were added.
class StepAction final : public btActionInterface {
public:
    explicit StepAction(std::function<void(double)> step) : m_Step(std::move(step)) {}
    void updateAction(btCollisionWorld *, btScalar step) override { m_Step(double(step)); }
    void debugDraw(btIDebugDraw *) override {}

private:
    std::function<void(double)> m_Step;
};

// A constraint, a motor or a motion controller: what Bullet steps for it
// (a constraint, or the joint's own step after every internal step) and
// the bodies it acts on, the first woken when it goes.
struct Joint {
    virtual ~Joint() = default;
    // What a motor or a motion controller does each step; nothing for a constraint.
    virtual void Step(double) {}
    ObjectKind kind = ObjectKind::Constraint;
    Id bodies[2] = {kNoId, kNoId};
    std::unique_ptr<btTypedConstraint> constraint;
    std::unique_ptr<StepAction> action;
};

// Tells Bullet which pairs of bodies are looked at closely: never one
// without collision detection, never two of one named group. Pairs stay in
// the broadphase either way, so switching detection keeps Bullet's order.
class KitDispatcher : public btCollisionDispatcher {
public:
    explicit KitDispatcher(btCollisionConfiguration *configuration) : btCollisionDispatcher(configuration) {}
    bool needsCollision(const btCollisionObject *a, const btCollisionObject *b) override;
};

// Bullet's world with one hook: the contacts of a step are scanned after
// collision detection, while the speeds are still those before the impact.
class KitDynamicsWorld : public btDiscreteDynamicsWorld {
public:
    KitDynamicsWorld(WorldImpl &owner, btDispatcher *dispatcher, btBroadphaseInterface *broadphase,
                     btConstraintSolver *solver, btCollisionConfiguration *configuration)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration), m_Owner(owner) {}
    void solveConstraints(btContactSolverInfo &info) override;

private:
    WorldImpl &m_Owner;
};

class WorldImpl : public World {
public:
    WorldImpl();
    ~WorldImpl() override;

    Result SetGravity(const Vector &gravity) override;
    Vector GetGravity() const override;
    Result SetStepLength(double seconds) override;
    double GetStepLength() const override { return m_StepLength; }
    Result Advance(double seconds) override;
    void Reseed(uint32_t seed) override;
    uint32_t GetSeed() const override;
    void SetListener(CollisionListener *listener) override;

    Result CreateBall(double radius, const BodyTemplate &bodyTemplate, const Quaternion &orientation,
                      const Vector &position, Id &out) override;
    Result CreatePolygonBody(const Surface &surface, const BodyTemplate &bodyTemplate,
                             const Quaternion &orientation, const Vector &position, Id &out) override;
    Result DeleteBody(Id body, Deletion how) override;
    Result Destroy(Id object) override;
    Result Wake(Id object) override;
    ObjectKind GetKind(Id object) const override;

    Result CreateConstraint(const ConstraintTemplate &constraintTemplate, Id &out) override;
    Result CreateMotor(const MotorTemplate &motorTemplate, Id &out) override;
    Result SetMotorMaxSpeed(Id motor, double radiansPerSecond) override;
    Result SetMotorPower(Id motor, double watts) override;
    Result SetMotorMaxTorque(Id motor, double newtonMetres) override;
    Result CreateMotionController(const MotionControllerTemplate &controllerTemplate, Id &out) override;
    Result SetControllerTranslationLimits(Id controller, const Vector &limits) override;
    Result SetControllerRotationLimits(Id controller, const Vector &limits) override;
    Result SetControllerFactors(Id controller, double force, double damp, double torque,
                                double angularDamp) override;
    Result SetControllerTarget(Id controller, const Vector &position, const Quaternion &orientation) override;

    Result GetTransform(Id body, Transform &out) const override;
    Result SetClientValue(Id body, void *client) override;
    Result GetClientValue(Id body, void *&out) const override;
    Result GetMaterial(Id body, Material &out) const override;
    Result SetMaterial(Id body, const Material &material) override;
    Result Simulate(Id body) override;
    Result IsSimulated(Id body, bool &out) const override;
    Result SetCollisionDetection(Id body, bool enabled) override;
    Result HasCollisionDetection(Id body, bool &out) const override;
    Result SetFixed(Id body, bool fixed) override;
    Result IsFixed(Id body, bool &out) const override;
    Result GetMass(Id body, double &out) const override;
    Result ChangeMass(Id body, double mass) override;
    Result GetInertia(Id body, Vector &out) const override;
    Result RefreshCore(Id body) override;
    Result SetCollisionGroup(Id body, const char *group) override;
    Result GetCollisionGroup(Id body, char (&out)[kCollisionGroupSize]) const override;
    Result GetCoreSize(Id body, double &out) const override;
    Result AddSpeedChange(Id body, const Vector &change) override;
    Result AddRotationChange(Id body, const Vector &change) override;
    Result Push(Id body, const Vector &position, const Vector &impulse) override;
    Result Move(Id body, const Vector &position, const Quaternion &orientation, bool repeated) override;
    Result GetSpeed(Id body, Vector &out) const override;
    Result GetRotationSpeed(Id body, RotationSpeed &out) const override;
    Result GetPhantom(Id body, Id &out) const override;
    Result ConvertToPhantom(Id body, const PhantomTemplate &phantomTemplate, Id &out) override;
    Phantom *FindPhantom(Id phantom) override;
    Result CreateBuoyancy(const BuoyancyTemplate &buoyancyTemplate, PhantomSet &cores,
                          const BuoyancyMedium &medium, Id &out) override;

    // Controllers: an id of their own, run before each internal step.
    Result AddController(Controller *controller, Id &out);
    void RemoveController(Id id);
    const Body *FindBody(Id id) const { return Find(id); }
    Result CastRays(const Ray *rays, RayListener *const *listeners, size_t count) override;
    Car *GetCar(Id car) const override;

    // Called by KitDynamicsWorld between collision detection and solving.
    void ScanContacts();
    // The phantoms refreshed and the controllers run, then.
    void BeforeSolving(double step);

    // Springs: an id of their own, stepped by the action given.
    Result AddSpring(Spring *spring, StepAction *action, Id &out);
    void RemoveSpring(Id id, StepAction *action);
    // Cars: an id of their own, stepped by the action given; the world
    // deletes those still alive when it goes.
    Result AddCar(WorldCar *car, StepAction *action, Id &out);
    void RemoveCar(Id id, StepAction *action);
    btDiscreteDynamicsWorld &Dynamics() { return *m_Dynamics; }
    // The body's Bullet body, null when the id names no body.
    btRigidBody *RigidOf(Id id) const;
    bool IsFixedBody(Id id) const;
    // The mass-centre frame of a body Bullet steps, its own frame in world coordinates.
    btTransform OwnFrame(Id id) const;

private:
    struct Slot {
        uint32_t generation = 1;
        std::unique_ptr<Body> body;
        // Not owned by the slot: the spring frees its slot when deleted.
        Spring *spring = nullptr;
        // Not owned by the slot either.
        WorldCar *car = nullptr;
        std::unique_ptr<Joint> joint;
        std::unique_ptr<PhantomState> phantom;
        // Not owned by the slot, as a spring.
        Controller *controller = nullptr;
    };
    typedef std::pair<Id, Id> Pair;

    // The live slot the id names, null when none.
    const Slot *SlotOf(Id id) const;
    Body *Find(Id id) const;
    Spring *FindSpring(Id id) const;
    // A free slot, false when every id is taken.
    bool TakeSlot(uint32_t &slot);
    Id IdOf(uint32_t slot) const;
    void DeleteSprings(Id body);
    // A joint of the kind, null when the id names none.
    Joint *FindJoint(Id id, ObjectKind kind) const;
    Joint *FindAnyJoint(Id id) const;
    Result AddJoint(std::unique_ptr<Joint> joint, Id &out);
    void RemoveJoint(Id id);
    void DeleteJoints(Id body);
    Result AddBody(std::unique_ptr<Body> body, std::shared_ptr<CoreShape> shape,
                   const BodyTemplate &bodyTemplate, const Quaternion &orientation, const Vector &position,
                   Id &out);
    void FreeSlot(Id id);
    Result AddPending(Id id, const Vector &change, Vector Body::*pending);
    static void PreTick(btDynamicsWorld *world, btScalar step);
    void ApplyPending(btScalar step);
    void ApplySpeedChanges();
    void DeliverEvents();
    // The speed of A relative to B at a world point, now.
    btVector3 RelativeSpeed(const Body &a, const Body &b, const btVector3 &point) const;
    void ApplyMassProperties(Body &body);
    void ApplyMaterial(Body &body);
    void DropContacts(Body &body);
    void WakeTouching(const Body &body);

    PhantomState *FindPhantomState(Id id) const;
    Controller *FindController(Id id) const;
    void DestroyPhantom(Id id);
    // The body leaves every phantom's sets and every controller.
    void ForgetCore(Id body);
    // The members of every phantom brought up to date, their listeners told.
    void RefreshPhantoms();
    void RefreshPhantom(PhantomState &state, bool everyBody);
    bool IsInside(const Body &phantom, const Body &other, bool member, double exitRadius) const;
    void RunControllers(double step);
    // The internal step, shortened for the controllers that need it.
    double StepNow() const;

    // First, so that it outlives the broadphase that calls it.
    std::unique_ptr<btGhostPairCallback> m_GhostPairs;
    std::unique_ptr<btDefaultCollisionConfiguration> m_Configuration;
    std::unique_ptr<KitDispatcher> m_Dispatcher;
    std::unique_ptr<btDbvtBroadphase> m_Broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> m_Solver;
    std::unique_ptr<KitDynamicsWorld> m_Dynamics;

    std::vector<Slot> m_Slots;
    std::vector<uint32_t> m_FreeSlots;
    std::unordered_map<uint64_t, std::weak_ptr<CoreShape>> m_Shapes;
    double m_StepLength = 1.0 / 66;
    double m_TimeLeft = 0;
    CollisionListener *m_Listener = nullptr;

    // Work for the next internal step.
    std::vector<Id> m_Pending;
    std::vector<Id> m_ToWake;
    std::vector<Id> m_OwnDamping;
    // In the order they were made.
    std::vector<Id> m_Phantoms;
    std::vector<Id> m_Controllers;
    // The buoyancies and the phantom each goes with.
    std::vector<std::pair<Id, Id>> m_Buoyancies;

    // Contacts: the pairs touching at the last scan, and the events of the
    // step being run.
    std::vector<Pair> m_Touching;
    std::vector<Pair> m_Scanned;
    std::vector<CollisionDescription> m_Collisions;
};

} // namespace kit
