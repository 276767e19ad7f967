// The body operations: poses between the body's own frame and its core's,
// states, mass, material, groups, speeds and pushes.

#include "platform/physics/physics_internal.h"

#include <cmath>
#include <cstring>

namespace kit {

namespace {

typedef double Matrix[3][3];

// Holds only for a unit quaternion, since nothing is normalised here: (0, 0, 1, 1) would give
// m[0][0] = -1 and m[0][1] = -2, which is no rotation. A quarter turn about z, (0, 0, √½, √½),
// gives m[0][1] = -1 and m[1][0] = 1, taking local x to world y.
void FromQuaternion(const Quaternion &q, Matrix &m) {
    m[0][0] = 1 - 2 * (q.y * q.y + q.z * q.z);
    m[0][1] = 2 * (q.x * q.y - q.z * q.w);
    m[0][2] = 2 * (q.x * q.z + q.y * q.w);
    m[1][0] = 2 * (q.x * q.y + q.z * q.w);
    m[1][1] = 1 - 2 * (q.x * q.x + q.z * q.z);
    m[1][2] = 2 * (q.y * q.z - q.x * q.w);
    m[2][0] = 2 * (q.x * q.z - q.y * q.w);
    m[2][1] = 2 * (q.y * q.z + q.x * q.w);
    m[2][2] = 1 - 2 * (q.x * q.x + q.y * q.y);
}

// out = a · b, or a · bᵀ with transposeB.
void Multiply(const Matrix &a, const Matrix &b, bool transposeB, Matrix &out) {
    // The entries of out are cleared and summed while a and b are still being read, so out must be
    // neither of them.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            out[i][j] = 0;
            for (int k = 0; k < 3; ++k)
                out[i][j] += a[i][k] * (transposeB ? b[j][k] : b[k][j]);
        }
}

Vector Apply(const Matrix &m, const Vector &v) {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

Vector FromBt(const btVector3 &v) {
    return {v.x(), v.y(), v.z()};
}

} // namespace

bool IsFinite(const Vector &v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A NaN fails each comparison, so it is refused here without a separate test.
bool IsUsablePoint(const Vector &v) {
    return std::fabs(v.x) <= kMaxCoordinate && std::fabs(v.y) <= kMaxCoordinate &&
           std::fabs(v.z) <= kMaxCoordinate;
}

// Takes the pose of the body's own frame to the pose of its core, the one Bullet simulates;
// GetTransform is the inverse. The orientation must be a unit quaternion. With the frame at (5, 0,
// 0) turned a quarter about z and core.origin (1, 0, 0), the offset becomes (0, 1, 0) and the core
// sits at (5, 1, 0).
btTransform CoreTransform(const Core &core, const Vector &position, const Quaternion &orientation) {
    Matrix frame, basis;
    FromQuaternion(orientation, frame);
    Multiply(frame, core.rotation, false, basis);
    const Vector offset = Apply(frame, core.origin);
    btMatrix3x3 bt;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            bt[i][j] = btScalar(basis[i][j]);
    return btTransform(bt, ToBt({position.x + offset.x, position.y + offset.y, position.z + offset.z}));
}

// Undoes CoreTransform: the simulated basis is frame · core.rotation, so multiplying by the
// transpose of core.rotation leaves the frame.
Result WorldImpl::GetTransform(Id id, Transform &out) const {
    const Body *body = Find(id);
    if (!body)
        return Result::UnknownId;
    const btTransform &pose = body->rigid->getWorldTransform();
    Matrix basis;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            basis[i][j] = pose.getBasis()[i][j];
    Multiply(basis, body->core.rotation, true, out.rotation);
    // The core's offset has to be turned by the frame's rotation just recovered, so out.rotation
    // must be complete before this. A core at (5, 1, 0) with offset (0, 1, 0) gives back the frame
    // at (5, 0, 0).
    const Vector offset = Apply(out.rotation, body->core.origin);
    out.position[0] = pose.getOrigin().x() - offset.x;
    out.position[1] = pose.getOrigin().y() - offset.y;
    out.position[2] = pose.getOrigin().z() - offset.z;
    return Result::Ok;
}

Result WorldImpl::SetClientValue(Id id, void *client) {
    Body *body = Find(id);
    if (!body)
        return Result::UnknownId;
    body->client = client;
    return Result::Ok;
}

Result WorldImpl::GetClientValue(Id id, void *&out) const {
    const Body *body = Find(id);
    if (!body)
        return Result::UnknownId;
    out = body->client;
    return Result::Ok;
}

Result WorldImpl::GetMaterial(Id id, Material &out) const {
    const Body *body = Find(id);
    if (!body)
        return Result::UnknownId;
    out = body->material;
    return Result::Ok;
}

// Only NaN and infinities are refused, and xFriction is tested even while differentXFriction is
// off.
bool IsUsableMaterial(const Material &material) {
    return std::isfinite(material.friction) && std::isfinite(material.elasticity) &&
           std::isfinite(material.xFriction);
}

Result WorldImpl::SetMaterial(Id id, const Material &material) {
    Body *body = Find(id);
    if (!body)
        return Result::UnknownId;
    if (!IsUsableMaterial(material))
        return Result::InvalidParam;
    // Only the stored copy changes: GetMaterial returns it at once, while Bullet goes on with the
    // old values until ApplyMaterial runs.
    body->material = material;
    return Result::Ok;
}

void WorldImpl::ApplyMaterial(Body &body) {
    const Material &m = body.material;
    body.rigid->setFriction(btScalar(m.friction));
    body.rigid->setRestitution(btScalar(m.elasticity));
    // Bullet scales the friction along each of the body's axes.
    if (m.differentXFriction && m.friction > 0)
        body.rigid->setAnisotropicFriction(btVector3(btScalar(m.xFriction / m.friction), 1, 1),
                                           btCollisionObject::CF_ANISOTROPIC_FRICTION);
    else
        body.rigid->setAnisotropicFriction(btVector3(1, 1, 1),
                                           btCollisionObject::CF_ANISOTROPIC_FRICTION_DISABLED);
}

Result WorldImpl::RefreshCore(Id id) {
    Body *body = Find(id);
    if (!body)
        return Result::UnknownId;
    ApplyMaterial(*body);
    ApplyMassProperties(*body);
    return Result::Ok;
}

Result WorldImpl::Simulate(Id id) {
    Body *body = Find(id);
    if (!body)
        return Result::UnknownId;
    // A fixed body is left as it is and the call still reports Ok.
    if (!body->fixed) {
        body->rigid->forceActivationState(ACTIVE_TAG);
        // Restarts the count of quiet time, so that the body does not fall asleep again on time
        // gathered before.
        body->rigid->setDeactivationTime(0);
    }
    return Result::Ok;
}

Result WorldImpl::IsSimulated(Id id, bool &out) const {
    const Body *body = Find(id);
    if (!body)
        return Result::UnknownId;
    // A fixed body reports false whatever activation state Bullet keeps for it.
    out = !body->fixed && body->rigid->isActive();
    return Result::Ok;
}

Result WorldImpl::SetCollisionDetection(Id id, bool enabled) {
    Body *body = Find(id);
    if (!body)
        return Result::UnknownId;
    body->collision = enabled;
    if (!enabled)
        DropContacts(*body);
    return Result::Ok;
}

Result WorldImpl::HasCollisionDetection(Id id, bool &out) const {
    const Body *body = Find(id);
    if (!body)
        return Result::UnknownId;
    out = body->collision;
    return Result::Ok;
}

// Bullet treats mass 0 as immovable. The body's own mass and inertia are not touched, so freeing
// it later restores them from here.
void WorldImpl::ApplyMassProperties(Body &body) {
    btRigidBody &rigid = *body.rigid;
    if (body.fixed)
        rigid.setMassProps(0, btVector3(0, 0, 0));
    else
        rigid.setMassProps(btScalar(body.mass), ToBt(body.inertia));
    // setMassProps changes only the inertia in the core's axes; the world tensor the solver uses
    // has to be rebuilt from it and the current orientation.
    rigid.updateInertiaTensor();
}

Result WorldImpl::SetFixed(Id id, bool fixed) {
    Body *body = Find(id);
    if (!body)
        return Result::UnknownId;
    // Without this, repeating the current state would stop a moving body and add it to the world
    // again.
    if (body->fixed == fixed)
        return Result::Ok;
    // A body without mass would stay static in Bullet even when freed; ChangeMass has to give it
    // one first.
    if (!fixed && !(body->mass > 0))
        return Result::NotApplicable;
    // Bullet sorts bodies into static and moving when they are added.
    m_Dynamics->removeRigidBody(body->rigid.get());
    // The flag goes first because ApplyMassProperties reads it, and the mass must be set before
    // addRigidBody, which sorts the body by it.
    body->fixed = fixed;
    ApplyMassProperties(*body);
    body->rigid->setLinearVelocity(btVector3(0, 0, 0));
    body->rigid->setAngularVelocity(btVector3(0, 0, 0));
    m_Dynamics->addRigidBody(body->rigid.get());
    if (!fixed)
        body->rigid->activate(true);
    return Result::Ok;
}

Result WorldImpl::IsFixed(Id id, bool &out) const {
    const Body *body = Find(id);
    if (!body)
        return Result::UnknownId;
    out = body->fixed;
    return Result::Ok;
}

Result WorldImpl::GetMass(Id id, double &out) const {
    const Body *body = Find(id);
    if (!body)
        return Result::UnknownId;
    out = body->mass;
    return Result::Ok;
}

Result WorldImpl::ChangeMass(Id id, double mass) {
    Body *body = Find(id);
    if (!body)
        return Result::UnknownId;
    if (!std::isfinite(mass) || mass <= 0)
        return Result::InvalidParam;
    // The ratio needs the old mass, so it is taken before the mass is replaced. Going from 2 to 6
    // scales by 3, and inertia (1, 2, 4) becomes (3, 6, 12). With an old mass of 0 there is no
    // ratio and the inertia stays.
    if (body->mass > 0) {
        const double scale = mass / body->mass;
        body->inertia = {body->inertia.x * scale, body->inertia.y * scale, body->inertia.z * scale};
    }
    body->mass = mass;
    // On a fixed body this leaves Bullet's mass at 0; the new mass counts once the body is freed.
    ApplyMassProperties(*body);
    return Result::Ok;
}

Result WorldImpl::GetInertia(Id id, Vector &out) const {
    const Body *body = Find(id);
    if (!body)
        return Result::UnknownId;
    out = body->inertia;
    return Result::Ok;
}

Result WorldImpl::SetCollisionGroup(Id id, const char *group) {
    Body *body = Find(id);
    if (!body)
        return Result::UnknownId;
    // Looks at no more than 9 characters, enough to tell a full name of 8 from one too long, so a
    // long string is not read to its end.
    const size_t length = group ? strnlen(group, kCollisionGroupSize + 1) : 0;
    if (length > kCollisionGroupSize)
        return Result::InvalidParam;
    // Clears all 8 bytes first, so that "ab" set after "abcdefgh" leaves no tail of the old name.
    std::memset(body->group, 0, kCollisionGroupSize);
    if (length)
        std::memcpy(body->group, group, length);
    DropContacts(*body);
    return Result::Ok;
}

Result WorldImpl::GetCollisionGroup(Id id, char (&out)[kCollisionGroupSize]) const {
    const Body *body = Find(id);
    if (!body)
        return Result::UnknownId;
    // Copies the raw 8 bytes: a name of full length comes out without a terminator.
    std::memcpy(out, body->group, kCollisionGroupSize);
    return Result::Ok;
}

Result WorldImpl::GetCoreSize(Id id, double &out) const {
    const Body *body = Find(id);
    if (!body)
        return Result::UnknownId;
    out = body->core.size;
    return Result::Ok;
}

// The member pointer picks which of the two sums grows. Changes add up until they are applied: (1,
// 0, 0) and then (0, 2, 0) leave (1, 2, 0).
Result WorldImpl::AddPending(Id id, const Vector &change, Vector Body::*pending) {
    Body *body = Find(id);
    if (!body)
        return Result::UnknownId;
    if (!IsFinite(change))
        return Result::InvalidParam;
    if (body->fixed)
        return Result::NotApplicable;
    Vector &p = body->*pending;
    p = {p.x + change.x, p.y + change.y, p.z + change.z};
    // Both kinds of change share one flag, so the id is queued once however many changes are
    // added.
    if (!body->pending)
        m_Pending.push_back(id);
    body->pending = true;
    body->rigid->activate(true);
    return Result::Ok;
}

Result WorldImpl::AddSpeedChange(Id id, const Vector &change) {
    return AddPending(id, change, &Body::pendingLinear);
}

Result WorldImpl::AddRotationChange(Id id, const Vector &change) {
    return AddPending(id, change, &Body::pendingRotation);
}

Result WorldImpl::Push(Id id, const Vector &position, const Vector &impulse) {
    Body *body = Find(id);
    if (!body)
        return Result::UnknownId;
    if (!IsUsablePoint(position) || !IsFinite(impulse))
        return Result::InvalidParam;
    if (body->fixed)
        return Result::NotApplicable;
    btRigidBody &rigid = *body->rigid;
    // Bullet wants the arm from the mass centre, not a world position. With the centre at (0, 2,
    // 0), an impulse (0, 3, 0) at (1, 2, 0) has the arm (1, 0, 0) and adds the angular impulse (0,
    // 0, 3).
    rigid.applyImpulse(ToBt(impulse), ToBt(position) - rigid.getCenterOfMassPosition());
    rigid.activate(true);
    return Result::Ok;
}

// The body's pending flag and its queued id stay when the sums are cleared, so a change added
// after the move is still found in the queue.
Result WorldImpl::Move(Id id, const Vector &position, const Quaternion &orientation, bool repeated) {
    Body *body = Find(id);
    if (!body)
        return Result::UnknownId;
    const Quaternion &q = orientation;
    // FromQuaternion needs unit length, so (0, 0, 0, 2) is divided down to (0, 0, 0, 1). A length
    // of 0 names no rotation, and a NaN or infinite component shows up as a length that is not
    // finite.
    const double length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!IsUsablePoint(position) || !std::isfinite(length) || length == 0)
        return Result::InvalidParam;
    btRigidBody &rigid = *body->rigid;
    // Stopped: the speed changes still pending go too.
    body->pendingLinear = body->pendingRotation = Vector();
    // The speeds are cleared before the pose is set because setCenterOfMassTransform copies the
    // current speeds into Bullet's interpolation state.
    rigid.setLinearVelocity(btVector3(0, 0, 0));
    rigid.setAngularVelocity(btVector3(0, 0, 0));
    rigid.setCenterOfMassTransform(
        CoreTransform(body->core, position, {q.x / length, q.y / length, q.z / length, q.w / length}));
    // Until the box is refreshed, the broadphase still holds the one of the old pose.
    if (!repeated)
        m_Dynamics->updateSingleAabb(&rigid);
    if (!body->fixed)
        rigid.activate(true);
    return Result::Ok;
}

// The speed of the mass centre in world axes; changes still pending are not in it.
Result WorldImpl::GetSpeed(Id id, Vector &out) const {
    const Body *body = Find(id);
    if (!body)
        return Result::UnknownId;
    out = FromBt(body->rigid->getLinearVelocity());
    return Result::Ok;
}

Result WorldImpl::GetRotationSpeed(Id id, RotationSpeed &out) const {
    const Body *body = Find(id);
    if (!body)
        return Result::UnknownId;
    const btRigidBody &rigid = *body->rigid;
    // Bullet keeps the angular velocity in world axes; the transposed basis, its inverse, turns it
    // into the core's. For a core turned a quarter about z, (2, 0, 0) becomes (0, -2, 0), with
    // length 2 and axis (0, -1, 0).
    out.local = FromBt(rigid.getWorldTransform().getBasis().transpose() * rigid.getAngularVelocity());
    const Vector &l = out.local;
    out.length = std::sqrt(l.x * l.x + l.y * l.y + l.z * l.z);
    out.axis = out.length > 0 ? Vector{l.x / out.length, l.y / out.length, l.z / out.length} : Vector();
    return Result::Ok;
}

Result WorldImpl::GetPhantom(Id id, Id &out) const {
    const Body *body = Find(id);
    if (!body)
        return Result::UnknownId;
    out = body->phantom;
    return Result::Ok;
}

} // namespace kit
