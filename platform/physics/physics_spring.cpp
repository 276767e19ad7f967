// Springs: they push their two ends apart or together after every internal
// step, and the world's book of them.

#include "platform/physics/physics_internal.h"

#include <cmath>

namespace kit {

namespace {

// Zero passes, so a spring may have no rest length, stiffness or damping. NaN and the infinities
// fail the first test and negative numbers the second.
bool IsUsableValue(double value) {
    return std::isfinite(value) && value >= 0;
}

Vector FromBt(const btVector3 &v) {
    return {v.x(), v.y(), v.z()};
}

} // namespace

// The spring's force over the step, as impulses at its two ends.
void Spring::Step(double seconds) {
    // The bodies are looked up by id on every step, and no pointer to them is kept. An end that no
    // longer resolves ends the step without a force, as does a spring whose ends the constructor
    // set to kNoId.
    btRigidBody *rigid[2] = {m_World->RigidOf(m_Bodies[0]), m_World->RigidOf(m_Bodies[1])};
    if (!rigid[0] || !rigid[1])
        return;
    const bool moves[2] = {!m_World->IsFixedBody(m_Bodies[0]), !m_World->IsFixedBody(m_Bodies[1])};
    // Both ends asleep or held: the spring rests with them.
    if (!(moves[0] && rigid[0]->isActive()) && !(moves[1] && rigid[1]->isActive()))
        return;
    btVector3 end[2], offset[2], speed[2];
    for (int i = 0; i < 2; ++i) {
        // The anchor is stored in its body's frame, so the current transform gives the place it
        // has now. The offset is measured from the centre of mass because Bullet's velocity and
        // impulse calls both expect that.
        end[i] = rigid[i]->getWorldTransform() * ToBt(m_Local[i]);
        offset[i] = end[i] - rigid[i]->getCenterOfMassPosition();
        speed[i] = rigid[i]->getVelocityInLocalPoint(offset[i]);
    }
    const btVector3 span = end[1] - end[0];
    const btScalar length = span.length();
    const btVector3 relative = speed[1] - speed[0];
    // This part resists the relative motion of the ends in every direction, sideways too. The
    // spring's own damping is added below and acts only along the line between the ends.
    btVector3 force = relative * btScalar(m_GlobalDamping);
    // Ends that coincide give no direction to pull in, and dividing by the length would yield NaN.
    // Only the global damping then remains.
    if (length > SIMD_EPSILON) {
        const btVector3 along = span / length;
        // With constant 10, rest length 2, damping 4, and ends 3 apart that separate at 0.5, the
        // pull is 10 * (3 - 2) + 4 * 0.5 = 12. Shorter than its rest length, the first term turns
        // negative and pushes the ends apart.
        force += along * btScalar(m_Constant * (length - m_Length) + m_Damping * along.dot(relative));
    }
    // The force pulls end 0 along it and end 1 against it.
    const btVector3 impulse = force * btScalar(seconds);
    for (int i = 0; i < 2; ++i) {
        if (!moves[i])
            continue;
        // One end may be asleep while the other moves, and Bullet does not move a sleeping body.
        // Waking it first lets the impulse take effect.
        rigid[i]->activate(true);
        rigid[i]->applyImpulse(i == 0 ? impulse : -impulse, offset[i]);
    }
}

// The step action captures this, so the spring has to stay at one address while the world holds
// the action. Failure shows only in the id, which is then kNoId.
Spring::Spring(World &world, const SpringTemplate &springTemplate, double globalDamping)
    : m_GlobalDamping(globalDamping), m_World(static_cast<WorldImpl *>(&world)),
      m_Length(springTemplate.length), m_Constant(springTemplate.constant), m_Damping(springTemplate.damping),
      m_Action(std::make_unique<StepAction>([this](double seconds) { Step(seconds); })) {
    const SpringTemplate &t = springTemplate;
    bool usable = IsUsableValue(t.length) && IsUsableValue(t.constant) && IsUsableValue(t.damping) &&
                  IsUsableValue(globalDamping);
    for (int i = 0; i < 2 && usable; ++i) {
        const btRigidBody *rigid = m_World->RigidOf(t.anchors[i].body);
        usable = rigid && IsUsablePoint(t.anchors[i].position);
        if (!usable)
            break;
        m_Bodies[i] = t.anchors[i].body;
        // Anchors arrive in world space and are turned into the body's frame at its present pose.
        // For an unrotated body at (5, 0, 0), an anchor at (6, 0, 0) is kept as (1, 0, 0).
        m_Local[i] = FromBt(rigid->getWorldTransform().invXform(ToBt(t.anchors[i].position)));
    }
    // The world learns of the spring last, and only when every value was usable. A spring without
    // an id has neither slot nor action, which is what the destructor tests for.
    if (!usable || m_World->AddSpring(this, m_Action.get(), m_Id) != Result::Ok) {
        m_Bodies[0] = m_Bodies[1] = kNoId;
        m_Id = kNoId;
    }
}

Spring::~Spring() {
    if (m_Id != kNoId)
        m_World->RemoveSpring(m_Id, m_Action.get());
}

Result Spring::SetLength(double length) {
    // A refused value leaves the old one in force. An accepted one is read by the next Step, and
    // sleeping ends are not woken for it.
    if (!IsUsableValue(length))
        return Result::InvalidParam;
    m_Length = length;
    return Result::Ok;
}

Result Spring::SetConstant(double constant) {
    if (!IsUsableValue(constant))
        return Result::InvalidParam;
    m_Constant = constant;
    return Result::Ok;
}

Result Spring::SetDamping(double damping) {
    if (!IsUsableValue(damping))
        return Result::InvalidParam;
    m_Damping = damping;
    return Result::Ok;
}

// Changes this spring alone, since each one keeps the value its constructor was given.
Result Spring::SetGlobalDampingValue(double damping) {
    if (!IsUsableValue(damping))
        return Result::InvalidParam;
    m_GlobalDamping = damping;
    return Result::Ok;
}

Id Spring::GetAnchorBody(int end) const {
    return end == 0 || end == 1 ? m_Bodies[end] : kNoId;
}

Result Spring::GetAnchorWorldPosition(int end, Vector &out) const {
    if (end != 0 && end != 1)
        return Result::InvalidParam;
    const btRigidBody *rigid = m_World->RigidOf(m_Bodies[end]);
    if (!rigid)
        return Result::UnknownId;
    out = FromBt(rigid->getWorldTransform() * ToBt(m_Local[end]));
    return Result::Ok;
}

Result WorldImpl::AddSpring(Spring *spring, StepAction *action, Id &out) {
    uint32_t slot;
    if (!TakeSlot(slot))
        return Result::InvalidParam;
    // The slot holds a plain pointer; the spring's destructor clears it through RemoveSpring.
    m_Slots[slot].spring = spring;
    out = IdOf(slot);
    m_Dynamics->addAction(action);
    return Result::Ok;
}

void WorldImpl::RemoveSpring(Id id, StepAction *action) {
    m_Dynamics->removeAction(action);
    // The id is checked before the slot is freed, because FreeSlot itself accepts whatever it
    // gets.
    if (FindSpring(id))
        FreeSlot(id);
}

void WorldImpl::DeleteSprings(Id body) {
    // Each delete runs the destructor, which comes back through RemoveSpring to FreeSlot. That
    // clears the slot but does not shrink m_Slots, so the loop stays valid.
    for (Slot &slot : m_Slots)
        if (slot.spring && (slot.spring->GetAnchorBody(0) == body || slot.spring->GetAnchorBody(1) == body))
            delete slot.spring;
}

btRigidBody *WorldImpl::RigidOf(Id id) const {
    const Body *body = Find(id);
    return body ? body->rigid.get() : nullptr;
}

// An unknown id answers false as well, so Step checks RigidOf first.
bool WorldImpl::IsFixedBody(Id id) const {
    const Body *body = Find(id);
    return body && body->fixed;
}

} // namespace kit
