// The record of a physicalized entity: its contacts and its body, and the
// collision listener that fills both.

#include "physics/PhysicsManager_internal.h"

#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/core/ZMBeObject.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMTimeManager.h"
#include "render/entities/ZM3dEntity.h"

namespace {

// Removes the first occurrence; whether there was one.
BOOL RemoveOne(XArray<kit::Id> &ioBodies, kit::Id iBody) {
    return ioBodies.Erase(iBody);
}

// When iOnlyIfAbsent is FALSE a body already listed is appended again, so a list can hold the same
// body several times. RemoveOne takes out one of them per call.
void AddBody(XArray<kit::Id> &ioBodies, kit::Id iBody, BOOL iOnlyIfAbsent) {
    if (!iOnlyIfAbsent || !ioBodies.IsHere(iBody))
        ioBodies.PushBack(iBody);
}

// The record of the body's entity, null when either is missing.
PhysicsObject *RecordOfBody(PhysicsManager *iManager, kit::Id iBody) {
    ZM3dEntity *entity = iManager->GetBodyEntity(iBody);
    return entity ? iManager->GetPhysicsObject(entity) : nullptr;
}

} // namespace

// A contact is kept on both sides: each record lists the other's body, and the unlinking methods
// rely on that symmetry.
void PhysicsObject::LinkContact(PhysicsObject *iOther, BOOL iOnlyIfAbsent) {
    if (!iOther)
        return;
    AddBody(m_BodiesInContact, iOther->m_Body, iOnlyIfAbsent);
    AddBody(iOther->m_BodiesInContact, m_Body, iOnlyIfAbsent);
}

void PhysicsObject::LinkContactByBody(kit::Id iBody, PhysicsManager *iManager, BOOL iOnlyIfAbsent) {
    LinkContact(RecordOfBody(iManager, iBody), iOnlyIfAbsent);
}

// The result tells whether the other record listed this body; what happened to this record's own
// list is not reported.
BOOL PhysicsObject::UnlinkContact(PhysicsObject *iOther) {
    if (!iOther)
        return FALSE;
    RemoveOne(m_BodiesInContact, iOther->m_Body);
    return RemoveOne(iOther->m_BodiesInContact, m_Body);
}

// This record's list is cleaned even when the body has no entity or record left. Unlike
// UnlinkContact, the result speaks of this record's own list. oEntity, when given, receives the
// entity found, null included.
BOOL PhysicsObject::UnlinkContactByBody(kit::Id iBody, PhysicsManager *iManager, ZM3dEntity **oEntity) {
    ZM3dEntity *entity = iManager->GetBodyEntity(iBody);
    if (oEntity)
        *oEntity = entity;
    if (PhysicsObject *other = entity ? iManager->GetPhysicsObject(entity) : nullptr)
        RemoveOne(other->m_BodiesInContact, m_Body);
    return RemoveOne(m_BodiesInContact, iBody);
}

void PhysicsObject::ClearContacts(PhysicsManager *iManager) {
    // A body listed twice is visited twice, so the other side loses as many entries: with body 7
    // listed two times here, two mentions of this body leave 7's record.
    for (int i = 0; i < m_BodiesInContact.Size(); ++i)
        if (PhysicsObject *other = RecordOfBody(iManager, m_BodiesInContact[i]))
            RemoveOne(other->m_BodiesInContact, m_Body);
    m_BodiesInContact.Clear();
}

void PhysicsObject::ReleaseBody(PhysicsManager *iManager, BOOL iImmediate) {
    // The contacts go while m_Body is still valid, because the other records are searched for that
    // id.
    ClearContacts(iManager);
    if (m_Body == kit::kNoId)
        return;
    // Without a world there is nothing to delete, yet the record is still reset below.
    if (kit::World *world = iManager->GetExistingWorld()) {
        PhysicsSimulationScope simulation(*iManager);
        // The fields listen to the body's phantom: they go before it.
        ReleaseFields(world);
        world->DeleteBody(m_Body, iImmediate ? kit::Deletion::Immediate : kit::Deletion::Settling);
    }
    m_Body = kit::kNoId;
    m_Material.reset();
    m_BuoyancyMedium.reset();
    m_ForceField = kit::kNoId;
}

// With a null world nothing is destroyed, but the ids are forgotten all the same, so a second call
// finds nothing to do.
void PhysicsObject::ReleaseFields(kit::World *iWorld) {
    if (iWorld && m_ForceField != kit::kNoId)
        iWorld->Destroy(m_ForceField);
    if (iWorld && m_BuoyancyMedium && m_BuoyancyMedium->m_Buoyancy != kit::kNoId)
        iWorld->Destroy(m_BuoyancyMedium->m_Buoyancy);
    m_ForceField = kit::kNoId;
    m_BuoyancyMedium.reset();
}

PhysicsObject *PhysicsRecordOf(ZMBeObject *iObject, int iAttribute) {
    // The attribute's data is itself a PhysicsObject pointer, written by PhysicalizeEntity, hence
    // the extra dereference at the end. A missing object, parameter or data block gives null.
    auto *value = iObject ? static_cast<ZMParameter *>(iObject->GetAttributeParameter(iAttribute)) : nullptr;
    const void *data = value ? value->GetReadDataPtr(FALSE) : nullptr;
    return data ? *static_cast<PhysicsObject *const *>(data) : nullptr;
}

// ---------------------------------------------------------------------------
// Listener

void PhysicsCollisionListener::RecordCollision(const kit::CollisionDescription &iDescription) {
    PhysicsObject *records[2] = {RecordOfBody(m_Manager, iDescription.bodyA),
                                 RecordOfBody(m_Manager, iDescription.bodyB)};
    // A collision counts only when both bodies have a record; otherwise neither side notes it.
    if (!records[0] || !records[1])
        return;
    PhysicsCollisionRecord record;
    for (int i = 0; i < 3; ++i) {
        record.m_Normal[i] = iDescription.normal[i];
        record.m_Speed[i] = iDescription.speed[i];
        record.m_Point[i] = iDescription.point[i];
    }
    record.m_BodyA = iDescription.bodyA;
    record.m_BodyB = iDescription.bodyB;
    m_Records.push_back(record);
    // Both sides store this position in m_Records rather than a copy of the collision.
    const int index = int(m_Records.size()) - 1;
    ZMTimeManager *time = m_Manager->GetContext()->GetTimeManager();
    const int frame = time ? time->m_FrameNumber : 0;
    for (PhysicsObject *side : records) {
        // The first collision of a new frame drops the indexes of an earlier one. With stamp 41
        // and frame 42 the list is emptied and restamped; a second collision in frame 42 is only
        // appended.
        if (side->m_CollisionStamp != frame) {
            side->m_CollisionStamp = frame;
            side->m_CollisionIndexes.Clear();
        }
        side->m_CollisionIndexes.PushBack(index);
    }
}

void PhysicsCollisionListener::ContactCreated(kit::Id iA, kit::Id iB) {
    PhysicsObject *first = RecordOfBody(m_Manager, iA), *second = RecordOfBody(m_Manager, iB);
    // FALSE lets repeated contacts pile up: two creations list the pair twice, and each
    // ContactDeleted takes one away, so the pair stays linked until the second deletion.
    if (first && second)
        first->LinkContact(second, FALSE);
}

void PhysicsCollisionListener::ContactDeleted(kit::Id iA, kit::Id iB) {
    PhysicsObject *first = RecordOfBody(m_Manager, iA), *second = RecordOfBody(m_Manager, iB);
    if (first && second)
        first->UnlinkContact(second);
}
