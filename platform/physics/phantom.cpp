// Phantoms: bodies turned into volumes that others pass through, the ghost
// that finds the bodies near each one in Bullet's broadphase, the
// narrow-phase test that decides who is inside, and the sets with their
// listeners.

#include "platform/physics/physics_internal.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// The ghost's box reaches this far beyond the phantom and its exit radius,
// so that the broadphase hands bodies over before they touch.
constexpr double kGhostMargin = 0.05;

// Child poses are composed with the body's pose, so visitors get world transforms. Only direct
// children of a compound are visited, and shapes that are not convex are skipped, so a body made
// of nothing else never counts as inside.
template <class Visit> void ForEachConvex(const btRigidBody &rigid, Visit visit) {
    const btCollisionShape *shape = rigid.getCollisionShape();
    const btTransform &pose = rigid.getWorldTransform();
    if (shape->isCompound()) {
        const auto *compound = static_cast<const btCompoundShape *>(shape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            if (compound->getChildShape(i)->isConvex())
                visit(static_cast<const btConvexShape *>(compound->getChildShape(i)),
                      pose * compound->getChildTransform(i));
    } else if (shape->isConvex()) {
        visit(static_cast<const btConvexShape *>(shape), pose);
    }
}

// The distance between two convex shapes, margins included; below 0 when
// they overlap. Bullet's solver measures without the margins.
double SignedGap(const btConvexShape *a, const btTransform &poseA, const btConvexShape *b,
                 const btTransform &poseB) {
    btGjkEpaSolver2::sResults results;
    // When the solver finds no answer the gap counts as 0, which IsInside takes as touching, since
    // its reach is never below 0.
    if (!btGjkEpaSolver2::SignedDistance(a, poseA, b, poseB, poseB.getOrigin() - poseA.getOrigin(), results))
        return 0;
    // For example, a distance of 0.06 between shapes with margins of 0.04 each gives a gap of
    // -0.02, an overlap.
    return double(results.distance) - a->getMargin() - b->getMargin();
}

void TellEntered(const std::vector<PhantomListener *> &listeners, Id core) {
    // The loop runs over a copy, so a listener may add or remove listeners from inside its call
    // without invalidating the iteration.
    for (PhantomListener *listener : std::vector<PhantomListener *>(listeners))
        listener->CoreEntered(core);
}

void TellLeft(const std::vector<PhantomListener *> &listeners, Id core) {
    for (PhantomListener *listener : std::vector<PhantomListener *>(listeners))
        listener->CoreLeft(core);
}

} // namespace

bool PhantomSet::Contains(Id member) const {
    // An empty slot holds kNoId, so without the first test asking for kNoId would find a member
    // wherever a slot is free.
    return member != kNoId && std::find(m_Slots.begin(), m_Slots.end(), member) != m_Slots.end();
}

size_t PhantomSet::Count() const {
    return size_t(std::count_if(m_Slots.begin(), m_Slots.end(), [](Id id) { return id != kNoId; }));
}

void PhantomSet::AddListener(PhantomListener *listener) {
    if (listener && std::find(m_Listeners.begin(), m_Listeners.end(), listener) == m_Listeners.end())
        m_Listeners.push_back(listener);
}

void PhantomSet::RemoveListener(PhantomListener *listener) {
    std::erase(m_Listeners, listener);
}

// Duplicates are not checked here: the caller asks Contains first, or a member would take two
// slots and Erase would clear only one.
void PhantomSet::Insert(Id member) {
    auto empty = std::find(m_Slots.begin(), m_Slots.end(), kNoId);
    if (empty != m_Slots.end())
        *empty = member;
    else
        m_Slots.push_back(member);
}

void PhantomSet::Erase(Id member) {
    auto found = std::find(m_Slots.begin(), m_Slots.end(), member);
    if (found != m_Slots.end())
        *found = kNoId;
}

PhantomState *WorldImpl::FindPhantomState(Id id) const {
    const Slot *slot = SlotOf(id);
    return slot ? slot->phantom.get() : nullptr;
}

Phantom *WorldImpl::FindPhantom(Id id) {
    PhantomState *state = FindPhantomState(id);
    return state ? &state->phantom : nullptr;
}

// Turns a body into a phantom, replacing the one it may already have. The body and template are
// checked first, so a refusal on those grounds leaves the old phantom as it was.
Result WorldImpl::ConvertToPhantom(Id id, const PhantomTemplate &t, Id &out) {
    out = kNoId;
    Body *body = Find(id);
    if (!body)
        return Result::UnknownId;
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(t.extraExitRadius >= 0 && t.extraExitRadius <= kMaxCoordinate))
        return Result::InvalidParam;
    if (body->phantom != kNoId)
        DestroyPhantom(body->phantom);
    uint32_t slot;
    if (!TakeSlot(slot))
        return Result::InvalidParam;
    auto state = std::make_unique<PhantomState>();
    Phantom &phantom = state->phantom;
    phantom.m_Body = id;
    phantom.m_Template = t;
    phantom.m_Objects.m_Phantom = phantom.m_Cores.m_Phantom = IdOf(slot);
    // The ghost is a box about the core's shape, in the core's frame.
    btVector3 low, high;
    // The identity transform gives the bounds in the body's own frame, where the ghost's child box
    // is placed.
    body->rigid->getCollisionShape()->getAabb(btTransform::getIdentity(), low, high);
    const btScalar reach = btScalar(t.extraExitRadius + kGhostMargin);
    // Half extents, grown on each side: a shape from -1 to 1 with an exit radius of 0.5 gets 1 +
    // 0.5 + 0.05 = 1.55.
    state->box = std::make_unique<btBoxShape>((high - low) * btScalar(0.5) + btVector3(reach, reach, reach));
    state->ghostShape = std::make_unique<btCompoundShape>();
    // The box is centred on its own origin, so the child transform carries the offset of a shape
    // whose bounds are not centred on the body's.
    state->ghostShape->addChildShape(btTransform(btMatrix3x3::getIdentity(), (high + low) * btScalar(0.5)),
                                     state->box.get());
    state->ghost = std::make_unique<btGhostObject>();
    state->ghost->setCollisionShape(state->ghostShape.get());
    state->ghost->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
    state->ghost->setWorldTransform(body->rigid->getWorldTransform());
    m_Dynamics->addCollisionObject(state->ghost.get(), btBroadphaseProxy::SensorTrigger,
                                   btBroadphaseProxy::AllFilter);
    body->phantom = IdOf(slot);
    DropContacts(*body);
    m_Slots[slot].phantom = std::move(state);
    m_Phantoms.push_back(body->phantom);
    // The first refresh tests every body instead of relying on the ghost's overlaps. The new sets
    // have no listeners yet, so bodies already inside enter without a CoreEntered call.
    RefreshPhantom(*m_Slots[slot].phantom, true);
    out = body->phantom;
    return Result::Ok;
}

void WorldImpl::DestroyPhantom(Id id) {
    PhantomState *state = FindPhantomState(id);
    if (!state)
        return;
    // The ids are gathered first because deleting a controller runs RemoveController, which erases
    // from m_Buoyancies.
    std::vector<Id> buoyancies;
    for (const auto &[controller, phantom] : m_Buoyancies)
        if (phantom == id)
            buoyancies.push_back(controller);
    for (Id controller : buoyancies)
        delete FindController(controller);
    // Listeners are told while the phantom still has its slot and its sets, so they can still look
    // it up by id.
    for (PhantomListener *listener : std::vector<PhantomListener *>(state->phantom.m_Cores.m_Listeners))
        listener->PhantomDeleted(id);
    // The ghost must leave the Bullet world before its slot is freed, as the world keeps only a
    // plain pointer to it.
    m_Dynamics->removeCollisionObject(state->ghost.get());
    if (Body *body = Find(state->phantom.m_Body))
        body->phantom = kNoId;
    std::erase(m_Phantoms, id);
    FreeSlot(id);
}

// Takes a body out of every phantom's sets and every controller's cores. Only leaving a core set
// is announced; the object sets change silently.
void WorldImpl::ForgetCore(Id body) {
    for (Id id : std::vector<Id>(m_Phantoms)) {
        PhantomState *state = FindPhantomState(id);
        if (!state)
            continue;
        state->phantom.m_Objects.Erase(body);
        PhantomSet &cores = state->phantom.m_Cores;
        if (cores.Contains(body)) {
            cores.Erase(body);
            TellLeft(cores.m_Listeners, body);
        }
    }
    for (Id id : std::vector<Id>(m_Controllers)) {
        Controller *controller = FindController(id);
        if (!controller)
            continue;
        const std::vector<Id> &cores = controller->GetCores();
        if (std::find(cores.begin(), cores.end(), body) == cores.end())
            continue;
        // The membership test comes before these calls because RemoveCore may change the vector
        // that cores refers to.
        controller->CoreAboutToBeDeleted(body);
        controller->RemoveCore(body);
    }
}

void WorldImpl::RefreshPhantoms() {
    for (Id id : std::vector<Id>(m_Phantoms))
        if (PhantomState *state = FindPhantomState(id))
            RefreshPhantom(*state, false);
}

bool WorldImpl::IsInside(const Body &phantom, const Body &other, bool member, double exitRadius) const {
    if (&phantom == &other || other.phantom != kNoId || !other.collision || SameGroup(phantom, other))
        return false;
    // A newcomer must touch, while a member may drift out to the exit radius. With a radius of
    // 0.5, a body at a gap of 0.3 stays if it is a member but does not enter if it is not.
    const double reach = member ? exitRadius : 0;
    btVector3 low, high, otherLow, otherHigh;
    phantom.rigid->getAabb(low, high);
    other.rigid->getAabb(otherLow, otherHigh);
    const btScalar r = btScalar(reach);
    const btVector3 widen(r, r, r);
    // A cheap test on bounding boxes, widened by the same reach so that it cannot drop a member
    // still within the exit radius.
    if (!TestAabbAgainstAabb2(low - widen, high + widen, otherLow, otherHigh))
        return false;
    bool inside = false;
    ForEachConvex(*phantom.rigid, [&](const btConvexShape *a, const btTransform &poseA) {
        ForEachConvex(*other.rigid, [&](const btConvexShape *b, const btTransform &poseB) {
            // Once one pair is close enough, the short circuit spares the solver for the remaining
            // pairs.
            inside = inside || SignedGap(a, poseA, b, poseB) <= reach;
        });
    });
    return inside;
}

void WorldImpl::RefreshPhantom(PhantomState &state, bool everyBody) {
    Phantom &phantom = state.phantom;
    const Body *self = Find(phantom.m_Body);
    if (!self)
        return;
    state.ghost->setWorldTransform(self->rigid->getWorldTransform());
    std::vector<Id> candidates;
    if (everyBody) {
        for (const Slot &slot : m_Slots)
            if (slot.body)
                candidates.push_back(slot.body->id);
    } else {
        for (int i = 0; i < state.ghost->getNumOverlappingObjects(); ++i)
            if (const Body *near = BodyOf(state.ghost->getOverlappingObject(i)))
                candidates.push_back(near->id);
    }
    // The members are looked at too, to see them leave.
    for (const PhantomSet *set : {&phantom.m_Objects, &phantom.m_Cores})
        for (Id member : set->m_Slots)
            if (member != kNoId)
                candidates.push_back(member);
    // The order matters beyond removing duplicates: inside and moving are filled in this order,
    // and the binary search in outside needs them sorted.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

    const PhantomTemplate &t = phantom.m_Template;
    std::vector<Id> inside, moving;
    for (Id id : candidates) {
        const Body *other = Find(id);
        // Being in either set earns the exit radius, so both sets judge a body by the same
        // distance.
        const bool member = phantom.m_Objects.Contains(id) || phantom.m_Cores.Contains(id);
        if (!other || !IsInside(*self, *other, member, t.extraExitRadius))
            continue;
        inside.push_back(id);
        // A body that has become fixed is missing from moving, so it leaves the cores even while
        // it stays among the objects.
        if (!other->fixed)
            moving.push_back(id);
    }
    auto outside = [](const std::vector<Id> &ids, Id id) {
        return !std::binary_search(ids.begin(), ids.end(), id);
    };
    if (t.trackObjects) {
        // Leavers go before newcomers enter, so their slots are reused at once: with slots 5, 8,
        // if 5 leaves and 9 enters, the result is 9, 8.
        for (Id member : std::vector<Id>(phantom.m_Objects.m_Slots))
            if (member != kNoId && outside(inside, member))
                phantom.m_Objects.Erase(member);
        for (Id id : inside)
            if (!phantom.m_Objects.Contains(id))
                phantom.m_Objects.Insert(id);
    }
    if (t.trackCores) {
        PhantomSet &cores = phantom.m_Cores;
        for (Id member : std::vector<Id>(cores.m_Slots))
            if (member != kNoId && outside(moving, member)) {
                // The set changes before the listeners hear of it, here and on entry, so a
                // listener reading the set sees the new state.
                cores.Erase(member);
                TellLeft(cores.m_Listeners, member);
            }
        for (Id id : moving)
            if (!cores.Contains(id)) {
                cores.Insert(id);
                TellEntered(cores.m_Listeners, id);
            }
    }
}

} // namespace kit
