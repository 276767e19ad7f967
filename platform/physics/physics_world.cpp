// The world: Bullet's parts, the slots behind the ids, making and deleting
// bodies, the fixed internal step with its pending work, and the contact
// events.

#include "platform/physics/cars.h"
#include "platform/physics/physics_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kit {

namespace {

// An id holds the slot in its low 20 bits and the generation in the 12 above. Slot 5 in generation
// 3 has the id 3 * 1048576 + 5 = 3145733.
constexpr uint32_t kSlotBits = 20;
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
constexpr uint32_t kGenerationLimit = 1u << (32 - kSlotBits);

} // namespace

bool SameGroup(const Body &a, const Body &b) {
    // A group whose first element is zero means no group, so two such bodies do not exclude each
    // other.
    return a.group[0] != 0 && std::memcmp(a.group, b.group, kCollisionGroupSize) == 0;
}

bool KitDispatcher::needsCollision(const btCollisionObject *a, const btCollisionObject *b) {
    // Bullet's own rules come first; among others, they skip pairs in which neither object is
    // active.
    if (!btCollisionDispatcher::needsCollision(a, b))
        return false;
    // A phantom's ghost has no body; phantoms themselves touch nothing.
    const Body *first = BodyOf(a), *second = BodyOf(b);
    // Bullet asks this for an overlapping pair whenever it looks for contacts, so a changed group
    // or collision flag counts without the pair being rebuilt.
    return first && second && first->collision && second->collision && !SameGroup(*first, *second) &&
           first->phantom == kNoId && second->phantom == kNoId;
}

// Bullet calls this once contacts are found and before they are resolved. The scan comes first so
// that collisions record the approach speeds, before controllers or the solver change them.
void KitDynamicsWorld::solveConstraints(btContactSolverInfo &info) {
    m_Owner.ScanContacts();
    m_Owner.BeforeSolving(info.m_timeStep);
    btDiscreteDynamicsWorld::solveConstraints(info);
}

Result World::Create(std::unique_ptr<World> &out) {
    out = std::make_unique<WorldImpl>();
    return Result::Ok;
}

// The dynamics world keeps plain pointers to the dispatcher, broadphase, solver and configuration,
// so they must exist before it and outlive it.
WorldImpl::WorldImpl()
    : m_GhostPairs(std::make_unique<btGhostPairCallback>()),
      m_Configuration(std::make_unique<btDefaultCollisionConfiguration>()),
      m_Dispatcher(std::make_unique<KitDispatcher>(m_Configuration.get())),
      m_Broadphase(std::make_unique<btDbvtBroadphase>()),
      m_Solver(std::make_unique<btSequentialImpulseConstraintSolver>()),
      m_Dynamics(std::make_unique<KitDynamicsWorld>(*this, m_Dispatcher.get(), m_Broadphase.get(),
                                                    m_Solver.get(), m_Configuration.get())) {
    m_Dynamics->setGravity(btVector3(0, btScalar(-9.81), 0));
    // The last argument makes this a callback before each internal step instead of after it. The
    // world pointer passed here is what PreTick casts back.
    m_Dynamics->setInternalTickCallback(&WorldImpl::PreTick, this, true);
    // Bullet's ghost objects learn of their overlaps through this callback; without it, the
    // phantoms would find nobody.
    m_Broadphase->getOverlappingPairCache()->setInternalGhostPairCallback(m_GhostPairs.get());
}

WorldImpl::~WorldImpl() {
    // The cars and the controllers (which may listen to phantoms), the
    // joints, then the springs, each freeing its own slot; then the
    // phantoms and the bodies, whose shapes go with the last body that uses
    // them.
    for (size_t i = 0; i < m_Slots.size(); ++i)
        delete m_Slots[i].car;
    // Deleting the null pointer of an empty slot does nothing, so the loops over plain pointers
    // need no test.
    for (size_t i = 0; i < m_Slots.size(); ++i)
        delete m_Slots[i].controller;
    for (size_t i = 0; i < m_Slots.size(); ++i)
        if (m_Slots[i].joint)
            RemoveJoint(IdOf(uint32_t(i)));
    for (size_t i = 0; i < m_Slots.size(); ++i)
        delete m_Slots[i].spring;
    for (size_t i = 0; i < m_Slots.size(); ++i)
        if (m_Slots[i].phantom)
            DestroyPhantom(IdOf(uint32_t(i)));
    // Bullet must let go of the rigid bodies before clearing the slots destroys them, or it would
    // be left with dangling pointers.
    for (Slot &slot : m_Slots)
        if (slot.body)
            m_Dynamics->removeRigidBody(slot.body->rigid.get());
    m_Slots.clear();
}

Result WorldImpl::SetGravity(const Vector &gravity) {
    if (!IsUsablePoint(gravity))
        return Result::InvalidParam;
    m_Dynamics->setGravity(ToBt(gravity));
    return Result::Ok;
}

Vector WorldImpl::GetGravity() const {
    const btVector3 g = m_Dynamics->getGravity();
    return {g.x(), g.y(), g.z()};
}

Result WorldImpl::SetStepLength(double seconds) {
    // Zero is refused because Advance uses up its time step by step, and each step has to take
    // something away.
    if (!std::isfinite(seconds) || seconds <= 0)
        return Result::InvalidParam;
    m_StepLength = seconds;
    return Result::Ok;
}

Result WorldImpl::Advance(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0)
        return Result::InvalidParam;
    // Time too short for a step is carried over to the next call. With StepNow() at 0.01,
    // Advance(0.025) runs two steps and leaves about 0.005.
    m_TimeLeft += seconds;
    // A step is due when the time left reaches it but for rounding.
    while (m_TimeLeft >= StepNow() * (1 - 1e-9)) {
        // Read afresh in each round, since a listener may change the step length between steps.
        // The copy makes the time taken off equal to the time simulated.
        const double step = StepNow();
        // With zero substeps allowed, Bullet makes one step of exactly this length instead of
        // dividing the time itself.
        m_Dynamics->stepSimulation(btScalar(step), 0);
        // A step accepted through the rounding margin can exceed the time left by a little; the
        // floor at zero drops that debt.
        m_TimeLeft = std::max(0.0, m_TimeLeft - step);
        // Events go out after Bullet has finished the step, so a listener may delete bodies
        // without disturbing it.
        DeliverEvents();
    }
    return Result::Ok;
}

void WorldImpl::Reseed(uint32_t seed) {
    m_Solver->setRandSeed(seed);
}

uint32_t WorldImpl::GetSeed() const {
    // The solver moves its seed on as it draws numbers, so this is the present state and not
    // always the value last given. Passing it to Reseed continues the sequence from here.
    return uint32_t(m_Solver->getRandSeed());
}

void WorldImpl::SetListener(CollisionListener *listener) {
    m_Listener = listener;
    // Old pairs and collisions are forgotten with the old listener. A new one is therefore told of
    // contacts that already exist as if they had just been created.
    m_Touching.clear();
    m_Scanned.clear();
    m_Collisions.clear();
}

const WorldImpl::Slot *WorldImpl::SlotOf(Id id) const {
    const uint32_t slot = id & kSlotMask;
    // The slot must exist and its generation must match, so an id kept after its object was freed
    // finds nothing, even if the slot is in use again.
    if (id == kNoId || slot >= m_Slots.size() || m_Slots[slot].generation != id >> kSlotBits)
        return nullptr;
    return &m_Slots[slot];
}

Body *WorldImpl::Find(Id id) const {
    const uint32_t slot = id & kSlotMask;
    if (id == kNoId || slot >= m_Slots.size() || m_Slots[slot].generation != id >> kSlotBits)
        return nullptr;
    // The id may be valid and still belong to a spring, joint or other kind; the result is then
    // null.
    return m_Slots[slot].body.get();
}

Spring *WorldImpl::FindSpring(Id id) const {
    const uint32_t slot = id & kSlotMask;
    if (id == kNoId || slot >= m_Slots.size() || m_Slots[slot].generation != id >> kSlotBits)
        return nullptr;
    return m_Slots[slot].spring;
}

Car *WorldImpl::GetCar(Id id) const {
    const uint32_t slot = id & kSlotMask;
    if (id == kNoId || slot >= m_Slots.size() || m_Slots[slot].generation != id >> kSlotBits)
        return nullptr;
    return m_Slots[slot].car;
}

Joint *WorldImpl::FindAnyJoint(Id id) const {
    const uint32_t slot = id & kSlotMask;
    if (id == kNoId || slot >= m_Slots.size() || m_Slots[slot].generation != id >> kSlotBits)
        return nullptr;
    return m_Slots[slot].joint.get();
}

bool WorldImpl::TakeSlot(uint32_t &slot) {
    // Fails only when all 1048576 slots are taken. Callers do this after their other checks,
    // because a slot taken and left empty would not return to the free list.
    if (m_FreeSlots.empty() && m_Slots.size() > kSlotMask)
        return false;
    if (m_FreeSlots.empty()) {
        slot = uint32_t(m_Slots.size());
        m_Slots.emplace_back();
    } else {
        slot = m_FreeSlots.back();
        m_FreeSlots.pop_back();
    }
    return true;
}

Id WorldImpl::IdOf(uint32_t slot) const {
    return (m_Slots[slot].generation << kSlotBits) | slot;
}

// Does not check the id, so the caller must pass a live one. Objects the slot owns are destroyed
// here; the spring, car and controller pointers are merely cleared.
void WorldImpl::FreeSlot(Id id) {
    Slot &slot = m_Slots[id & kSlotMask];
    slot.body.reset();
    slot.spring = nullptr;
    slot.car = nullptr;
    slot.joint.reset();
    slot.phantom.reset();
    slot.controller = nullptr;
    // The new generation makes every id handed out for this use of the slot stale. It runs from
    // 4095 back to 1 and skips 0, so slot 0 cannot produce the id 0.
    slot.generation = slot.generation + 1 == kGenerationLimit ? 1 : slot.generation + 1;
    m_FreeSlots.push_back(id & kSlotMask);
}

Result WorldImpl::CreateBall(double radius, const BodyTemplate &bodyTemplate, const Quaternion &orientation,
                             const Vector &position, Id &out) {
    // The negated range also refuses NaN, which would slip through two separate tests for too
    // small and too large.
    if (!(radius >= 0 && radius <= kMaxCoordinate))
        return Result::InvalidParam;
    auto body = std::make_unique<Body>();
    body->core = BallCore(radius, bodyTemplate.massCentre);
    auto shape = std::make_shared<CoreShape>();
    shape->root = std::make_unique<btSphereShape>(btScalar(radius));
    shape->hulls.push_back(SphereHull(radius));
    return AddBody(std::move(body), std::move(shape), bodyTemplate, orientation, position, out);
}

Result WorldImpl::CreatePolygonBody(const Surface &surface, const BodyTemplate &bodyTemplate,
                                    const Quaternion &orientation, const Vector &position, Id &out) {
    if (surface.Ledges().empty())
        return Result::InvalidParam;
    auto body = std::make_unique<Body>();
    body->core = PolygonCore(surface, bodyTemplate.massCentre);
    // Bodies of one surface share its shape unless they move its mass centre.
    std::shared_ptr<CoreShape> shape;
    if (!bodyTemplate.massCentre) {
        // The cache holds weak pointers, so it does not keep a shape alive. A surface's first body
        // finds a new empty entry, and once its last body is gone the next one builds the shape
        // again.
        std::weak_ptr<CoreShape> &cached = m_Shapes[surface.GetSerial()];
        shape = cached.lock();
        if (!shape) {
            shape = BuildPolygonShape(surface, body->core);
            cached = shape;
        }
    } else {
        // The shape is built around the body's core, so a body with a mass centre of its own
        // cannot use or fill the cache.
        shape = BuildPolygonShape(surface, body->core);
    }
    return AddBody(std::move(body), std::move(shape), bodyTemplate, orientation, position, out);
}

// Shared end of both creators: checks the template, takes a slot, fills in the body and hands it
// to Bullet. All checks come before TakeSlot, so a refused request leaves the world as it was.
Result WorldImpl::AddBody(std::unique_ptr<Body> body, std::shared_ptr<CoreShape> shape,
                          const BodyTemplate &bodyTemplate, const Quaternion &orientation,
                          const Vector &position, Id &out) {
    const BodyTemplate &t = bodyTemplate;
    // A fixed body may have zero mass; a moving one may not, since speed changes are divided by
    // it.
    bool massOk = std::isfinite(t.mass) && (t.fixed ? t.mass >= 0 : t.mass > 0);
    for (int i = 0; i < 3; ++i)
        massOk = massOk && t.factors[i] >= 0 && std::isfinite(t.factors[i]) &&
                 std::isfinite(t.rotationalDamping[i]);
    const Quaternion &q = orientation;
    // The orientation need not have unit length, as it is divided by its length below: (0, 0, 0,
    // 2) becomes (0, 0, 0, 1). A zero quaternion names no rotation and is refused.
    const double qLength = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!massOk || !IsUsablePoint(position) || !std::isfinite(qLength) || qLength == 0 ||
        !std::isfinite(t.linearDamping) || (t.massCentre && !IsUsablePoint(*t.massCentre)) ||
        !IsUsableMaterial(t.material))
        return Result::InvalidParam;
    uint32_t slot;
    if (!TakeSlot(slot))
        return Result::InvalidParam;
    Body &b = *body;
    b.id = IdOf(slot);
    b.mass = t.mass;
    // Each axis is the core's inertia for unit mass, times the mass and the template's factor: 0.4
    // * 5 * 2 = 4.
    b.inertia = {b.core.unitInertia.x * t.mass * t.factors[0], b.core.unitInertia.y * t.mass * t.factors[1],
                 b.core.unitInertia.z * t.mass * t.factors[2]};
    b.material = t.material;
    std::memcpy(b.group, t.collisionGroup, kCollisionGroupSize);
    b.fixed = t.fixed;
    const double *d = t.rotationalDamping;
    // Bullet has one angular damping per body. If the three axes differ, Bullet's value is set to
    // 0 and ApplyPending damps each axis instead, so the body is not damped twice.
    b.ownDamping = !(d[0] == d[1] && d[1] == d[2]);
    std::copy(d, d + 3, b.rotationalDamping);
    b.shape = std::move(shape);

    // Zero mass is how Bullet marks a static body. The template's mass stays in b.mass.
    btRigidBody::btRigidBodyConstructionInfo info(t.fixed ? 0 : btScalar(t.mass), nullptr,
                                                  b.shape->root.get(),
                                                  t.fixed ? btVector3(0, 0, 0) : ToBt(b.inertia));
    info.m_startWorldTransform =
        CoreTransform(b.core, position, {q.x / qLength, q.y / qLength, q.z / qLength, q.w / qLength});
    info.m_friction = btScalar(t.material.friction);
    info.m_restitution = btScalar(t.material.elasticity);
    info.m_linearDamping = btScalar(t.linearDamping);
    info.m_angularDamping = b.ownDamping ? 0 : btScalar(d[0]);
    b.rigid = std::make_unique<btRigidBody>(info);
    b.rigid->setUserPointer(&b);
    b.rigid->setUserIndex(int(b.id));
    // Only the owning pointer moves; the Body stays where it is, so b and the user pointer remain
    // valid.
    m_Slots[slot].body = std::move(body);
    m_Dynamics->addRigidBody(b.rigid.get());
    // New bodies start asleep and stay where they were put until a wake request or an active
    // neighbour rouses them.
    b.rigid->forceActivationState(ISLAND_SLEEPING);
    ApplyMaterial(b);
    if (b.ownDamping)
        m_OwnDamping.push_back(b.id);
    out = b.id;
    return Result::Ok;
}

void WorldImpl::DropContacts(Body &body) {
    // Pairs stay (see KitDispatcher); their contact points go.
    if (btBroadphaseProxy *proxy = body.rigid->getBroadphaseHandle())
        m_Broadphase->getOverlappingPairCache()->cleanProxyFromPairs(proxy, m_Dispatcher.get());
}

void WorldImpl::WakeTouching(const Body &body) {
    for (int i = 0; i < m_Dispatcher->getNumManifolds(); ++i) {
        btPersistentManifold *manifold = m_Dispatcher->getManifoldByIndexInternal(i);
        // Bullet also keeps manifolds for pairs that are merely close. Those without points do not
        // count as touching.
        if (manifold->getNumContacts() == 0)
            continue;
        const btCollisionObject *a = manifold->getBody0(), *b = manifold->getBody1();
        if (a == body.rigid.get())
            const_cast<btCollisionObject *>(b)->activate(true);
        else if (b == body.rigid.get())
            const_cast<btCollisionObject *>(a)->activate(true);
    }
}

// Takes the body out together with all that refers to it. Phantom, cars, springs and joints go
// first, while the id still resolves and the rigid body still exists.
Result WorldImpl::DeleteBody(Id id, Deletion how) {
    Body *body = Find(id);
    if (!body)
        return Result::UnknownId;
    // This has to run while the body's contacts still exist, since they are how its neighbours are
    // found.
    if (how == Deletion::Settling)
        WakeTouching(*body);
    if (body->phantom != kNoId)
        DestroyPhantom(body->phantom);
    ForgetCore(id);
    for (Slot &slot : m_Slots)
        if (slot.car && slot.car->UsesBody(id))
            delete slot.car;
    DeleteSprings(id);
    DeleteJoints(id);
    m_Dynamics->removeRigidBody(body->rigid.get());
    // With its pairs gone from both lists, no contact event is sent for the deleted body. The
    // erase keeps the remaining pairs in order, as DeliverEvents needs.
    auto gone = [id](const Pair &p) { return p.first == id || p.second == id; };
    m_Touching.erase(std::remove_if(m_Touching.begin(), m_Touching.end(), gone), m_Touching.end());
    m_Scanned.erase(std::remove_if(m_Scanned.begin(), m_Scanned.end(), gone), m_Scanned.end());
    std::erase(m_OwnDamping, id);
    // Comes last because it destroys the Body, after which the local pointer must not be used.
    FreeSlot(id);
    return Result::Ok;
}

Result WorldImpl::Destroy(Id object) {
    // The kinds are tried in turn, and the id resolves through the slot for whichever kind it
    // holds. An id that matches none reaches DeleteBody, which answers UnknownId.
    if (Car *car = GetCar(object)) {
        delete car;
        return Result::Ok;
    }
    if (Spring *spring = FindSpring(object)) {
        // The anchor is read before the spring is deleted. The wake is only queued here and
        // happens at the next internal step.
        Wake(spring->GetAnchorBody(0));
        delete spring;
        return Result::Ok;
    }
    if (Joint *joint = FindAnyJoint(object)) {
        Wake(joint->bodies[0]);
        RemoveJoint(object);
        return Result::Ok;
    }
    if (Controller *controller = FindController(object)) {
        if (!controller->GetCores().empty())
            Wake(controller->GetCores().front());
        delete controller;
        return Result::Ok;
    }
    if (FindPhantomState(object)) {
        DestroyPhantom(object);
        return Result::Ok;
    }
    return DeleteBody(object, Deletion::Immediate);
}

ObjectKind WorldImpl::GetKind(Id object) const {
    if (Find(object))
        return ObjectKind::Body;
    if (FindSpring(object))
        return ObjectKind::Spring;
    if (FindController(object))
        return ObjectKind::Controller;
    if (FindPhantomState(object))
        return ObjectKind::Phantom;
    if (GetCar(object))
        return ObjectKind::Car;
    const Joint *joint = FindAnyJoint(object);
    // Joints carry their own kind, so the answer tells the sorts of joint apart. A stale or
    // unknown id gives None.
    return joint ? joint->kind : ObjectKind::None;
}

Result WorldImpl::Wake(Id object) {
    if (!Find(object))
        return Result::UnknownId;
    // Waking waits for the start of the next internal step, where the id is looked up again.
    // Asking twice does no harm.
    m_ToWake.push_back(object);
    return Result::Ok;
}

void WorldImpl::PreTick(btDynamicsWorld *world, btScalar step) {
    static_cast<WorldImpl *>(world->getWorldUserInfo())->ApplyPending(step);
}

void WorldImpl::BeforeSolving(double step) {
    // The broadphase has just found who is near each phantom; what the
    // controllers ask for is applied before this step integrates.
    RefreshPhantoms();
    // Controllers run after the phantoms are refreshed, so they see who is near in this step.
    // Applying the speed changes here spares their requests a wait until the next PreTick.
    RunControllers(step);
    ApplySpeedChanges();
}

void WorldImpl::ApplyPending(btScalar step) {
    // A body deleted since the request no longer resolves and is passed over.
    for (Id id : m_ToWake)
        if (Body *body = Find(id))
            body->rigid->activate(true);
    m_ToWake.clear();
    // Comes before the damping below, so that newly added spin is damped in the same step.
    ApplySpeedChanges();
    for (Id id : m_OwnDamping) {
        Body *body = Find(id);
        if (!body || !body->rigid->isActive())
            continue;
        btRigidBody &rigid = *body->rigid;
        const btMatrix3x3 &basis = rigid.getWorldTransform().getBasis();
        // The damping is given per body axis, so the spin is turned into the body's frame and back
        // afterwards. A rotation's transpose is its inverse.
        btVector3 local = basis.transpose() * rigid.getAngularVelocity();
        // Each axis keeps (1 - damping) to the power of the step, so the loss per second does not
        // depend on the step length. Damping 0.75 over half a second leaves 0.25 ^ 0.5 = 0.5 of
        // the spin. The clamp keeps the base between 0 and 1.
        for (int i = 0; i < 3; ++i)
            local[i] *=
                btPow(btScalar(1) - btClamped(btScalar(body->rotationalDamping[i]), btScalar(0), btScalar(1)),
                      step);
        rigid.setAngularVelocity(basis * local);
    }
}

void WorldImpl::ApplySpeedChanges() {
    for (Id id : m_Pending) {
        Body *body = Find(id);
        // Fixed since the change was asked for: it has no speed to change.
        if (!body || body->fixed) {
            if (body)
                body->pendingLinear = body->pendingRotation = Vector();
            continue;
        }
        btRigidBody &rigid = *body->rigid;
        // The linear part is an impulse in world axes and is divided by the mass: 6 on a mass of 3
        // adds a speed of 2. The rotation part is already a change of angular speed, given in body
        // axes.
        const Vector &l = body->pendingLinear;
        rigid.setLinearVelocity(rigid.getLinearVelocity() +
                                ToBt({l.x / body->mass, l.y / body->mass, l.z / body->mass}));
        rigid.setAngularVelocity(rigid.getAngularVelocity() +
                                 rigid.getWorldTransform().getBasis() * ToBt(body->pendingRotation));
        body->pending = false;
        body->pendingLinear = body->pendingRotation = Vector();
    }
    m_Pending.clear();
}

void WorldImpl::ScanContacts() {
    if (!m_Listener)
        return;
    m_Scanned.clear();
    for (int i = 0; i < m_Dispatcher->getNumManifolds(); ++i) {
        const btPersistentManifold *manifold = m_Dispatcher->getManifoldByIndexInternal(i);
        if (manifold->getNumContacts() == 0)
            continue;
        const btRigidBody *a = btRigidBody::upcast(manifold->getBody0());
        const btRigidBody *b = btRigidBody::upcast(manifold->getBody1());
        // Both bodies can be used without a test, because KitDispatcher::needsCollision lets no
        // pair through unless each object has a Body.
        const Id idA = BodyOf(a)->id, idB = BodyOf(b)->id;
        // The lower id goes first, so a pair compares equal whichever way round Bullet lists it.
        m_Scanned.push_back(std::minmax(idA, idB));
        for (int p = 0; p < manifold->getNumContacts(); ++p) {
            const btManifoldPoint &point = manifold->getContactPoint(p);
            // A point that has lived through more than one refresh belongs to a lasting contact
            // and is not reported as a new collision.
            if (point.getLifeTime() > 1)
                continue;
            const btVector3 &onB = point.getPositionWorldOnB();
            const btVector3 speed = RelativeSpeed(*BodyOf(a), *BodyOf(b), onB);
            const btVector3 &n = point.m_normalWorldOnB;
            // The normal points from B towards A and the speed is A's relative to B, so a negative
            // product means they approach. With normal (0, 1, 0) and A falling at 3, it is -3 and
            // the collision is recorded.
            if (speed.dot(n) >= 0)
                continue;
            m_Collisions.push_back({{float(n.x()), float(n.y()), float(n.z())},
                                    {float(speed.x()), float(speed.y()), float(speed.z())},
                                    {onB.x(), onB.y(), onB.z()},
                                    idA,
                                    idB});
        }
    }
    // Two bodies can share several manifolds, so duplicates are removed, which needs equal pairs
    // side by side. The set differences in DeliverEvents need sorted input too.
    std::sort(m_Scanned.begin(), m_Scanned.end());
    m_Scanned.erase(std::unique(m_Scanned.begin(), m_Scanned.end()), m_Scanned.end());
}

// Speed of a's material at a world point as seen from b, spin included. Each body takes the point
// relative to its own centre of mass.
btVector3 WorldImpl::RelativeSpeed(const Body &a, const Body &b, const btVector3 &point) const {
    const btRigidBody &ra = *a.rigid, &rb = *b.rigid;
    return ra.getVelocityInLocalPoint(point - ra.getCenterOfMassPosition()) -
           rb.getVelocityInLocalPoint(point - rb.getCenterOfMassPosition());
}

// Compares the pairs of the latest scan with those known before and tells the listener about
// collisions first, then new contacts, then ended ones.
void WorldImpl::DeliverEvents() {
    if (!m_Listener)
        return;
    // The list is swapped out before the first call, so a listener that calls SetListener, which
    // clears m_Collisions, does not empty the list being walked.
    std::vector<CollisionDescription> collisions;
    collisions.swap(m_Collisions);
    std::vector<Pair> created, deleted;
    // If the scan holds (1,2) and (2,3) while (1,2) and (3,4) were touching, then (2,3) is created
    // and (3,4) deleted.
    std::set_difference(m_Scanned.begin(), m_Scanned.end(), m_Touching.begin(), m_Touching.end(),
                        std::back_inserter(created));
    std::set_difference(m_Touching.begin(), m_Touching.end(), m_Scanned.begin(), m_Scanned.end(),
                        std::back_inserter(deleted));
    // Updated before any callback, so that a DeleteBody made from one removes its pairs from the
    // list the next step compares with.
    m_Touching = m_Scanned;
    // The listener may delete bodies or itself: every id is checked again.
    for (CollisionDescription &description : collisions) {
        if (m_Listener && Find(description.bodyA) && Find(description.bodyB))
            m_Listener->Collision(description);
        // Looked up again because the Collision call just made may have deleted either body or
        // removed the listener.
        const Body *a = Find(description.bodyA), *b = Find(description.bodyB);
        if (!m_Listener || !a || !b)
            continue;
        const double *p = description.point;
        const btVector3 after =
            RelativeSpeed(*a, *b, btVector3(btScalar(p[0]), btScalar(p[1]), btScalar(p[2])));
        // The solver has run by now, so the approach speed is replaced with the speed the two
        // bodies have after the step at the same point.
        for (int i = 0; i < 3; ++i)
            description.speed[i] = float(after[i]);
        m_Listener->PostCollision(description);
    }
    for (const Pair &pair : created)
        if (m_Listener && Find(pair.first) && Find(pair.second))
            m_Listener->ContactCreated(pair.first, pair.second);
    // A pair that ended because a body was deleted is passed over, since one of its ids no longer
    // resolves.
    for (const Pair &pair : deleted)
        if (m_Listener && Find(pair.first) && Find(pair.second))
            m_Listener->ContactDeleted(pair.first, pair.second);
}

} // namespace kit
