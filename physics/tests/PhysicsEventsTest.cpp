// Collisions and contacts, resets, deletions, the world record and the
// handle parameter types.

#include "PhysicsFixture.h"

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/persistence/ZMStateChunk.h"

#include <cstring>

namespace {

// Runs frames until the ball takes part in a collision of the step.
bool RunUntilCollision(ZMFrameLoop &ioLoop, PhysicsManager *iManager, PhysicsObject *iBall,
                       ZMTimeManager *iTime) {
    // The bound ends a run in which the ball never hits anything; the caller then gets false.
    for (int frame = 0; frame < 200; ++frame) {
        ioLoop.Frame();
        // Records alone are not enough, as they may belong to other bodies. The ball's stamp must
        // also equal the current frame number, since an older stamp tells of an earlier collision.
        if (!iManager->GetCollisionListener()->m_Records.empty() &&
            iBall->m_CollisionStamp == iTime->m_FrameNumber)
            return true;
    }
    return false;
}

TEST_F(PhysicsFixture, ABallDroppedOnTheFloorRecordsItsCollisionsUnderTheFrameStamp) {
    ZM3dEntity *floor = Floor();
    PhysicsBodyOptions options;
    options.ball = true;
    PhysicsObject *ball = Physicalize(Box("Ball", YxVector(0, 2, 0)), options);
    ASSERT_NE(ball, nullptr);
    // -1 stands for no collision so far, a value no frame number takes here.
    EXPECT_EQ(ball->m_CollisionStamp, -1);
    ASSERT_TRUE(RunUntilCollision(m_Loop, m_Manager, ball, Time()));
    PhysicsObject *ground = m_Manager->GetPhysicsObject(floor);
    // A reference to the listener's live list, so the size read after the later frames is the
    // current one.
    const std::vector<PhysicsCollisionRecord> &records = m_Manager->GetCollisionListener()->m_Records;
    ASSERT_GT(ball->m_CollisionIndexes.Size(), 0);
    EXPECT_EQ(ground->m_CollisionStamp, Time()->m_FrameNumber);
    for (int i = 0; i < ball->m_CollisionIndexes.Size(); ++i) {
        // The ball stores positions in the listener's list and not the records themselves. They
        // hold for the step whose stamp they carry.
        const PhysicsCollisionRecord &record = records[ball->m_CollisionIndexes[i]];
        // Either body of the pair may come first, so both places are tried.
        EXPECT_TRUE(record.m_BodyA == ball->m_Body || record.m_BodyB == ball->m_Body);
        EXPECT_TRUE(record.m_BodyA == ground->m_Body || record.m_BodyB == ground->m_Body);
        // The floor's top is at y = 0, so that is where the two surfaces meet.
        EXPECT_NEAR(record.m_Point[1], 0, 0.05);
    }
    // Touching, each lists the other.
    EXPECT_TRUE(ball->m_BodiesInContact.IsHere(ground->m_Body));
    EXPECT_TRUE(ground->m_BodiesInContact.IsHere(ball->m_Body));
    // The next step starts a new list.
    m_Loop.Run(2);
    EXPECT_LT(int(records.size()), 100);
}

TEST_F(PhysicsFixture, ContactsLinkAndUnlinkBothSidesOncePerContact) {
    // The boxes are 1 wide and at least 4 apart, and no frame is run. The lists therefore hold
    // just what the calls below put in.
    PhysicsObject *a = Physicalize(Box("A", YxVector(0, 5, 0)));
    PhysicsObject *b = Physicalize(Box("B", YxVector(5, 5, 0)));
    PhysicsObject *c = Physicalize(Box("C", YxVector(9, 5, 0)));
    ASSERT_TRUE(a && b && c);
    // One call enters each body in the other's list, and with FALSE it does so even if the entry
    // is already there.
    a->LinkContact(b, FALSE);
    a->LinkContact(b, FALSE);
    EXPECT_EQ(a->m_BodiesInContact.Size(), 2) << "touching twice lists twice";
    EXPECT_EQ(b->m_BodiesInContact.Size(), 2);
    // With TRUE an existing entry is not repeated, so both lists stay at 2.
    a->LinkContact(b, TRUE);
    EXPECT_EQ(a->m_BodiesInContact.Size(), 2);
    // Takes one entry off on each side, from 2 to 1. A pair touching at two points thus stays in
    // contact until both have ended.
    EXPECT_TRUE(a->UnlinkContact(b));
    EXPECT_EQ(a->m_BodiesInContact.Size(), 1) << "one end removes one";
    EXPECT_EQ(b->m_BodiesInContact.Size(), 1);
    // The same link, with the other record looked up through the manager from its body id.
    a->LinkContactByBody(c->m_Body, m_Manager, FALSE);
    EXPECT_TRUE(c->m_BodiesInContact.IsHere(a->m_Body));
    ZM3dEntity *entity = nullptr;
    // Also hands back the entity that owns the other body.
    EXPECT_TRUE(a->UnlinkContactByBody(c->m_Body, m_Manager, &entity));
    EXPECT_STREQ(entity->GetName(), "C");
    EXPECT_EQ(c->m_BodiesInContact.Size(), 0);
    // The one link to C is gone, so nothing is found and the result is FALSE.
    EXPECT_FALSE(a->UnlinkContactByBody(c->m_Body, m_Manager, &entity));
    // One link to B is left at this point. Clearing has to remove it from B's list too, or B would
    // go on naming a body that no longer lists it.
    a->ClearContacts(m_Manager);
    EXPECT_EQ(a->m_BodiesInContact.Size(), 0);
    EXPECT_EQ(b->m_BodiesInContact.Size(), 0);
}

TEST_F(PhysicsFixture, TheListenerLinksEachBegunContactAndUnlinksEachEnd) {
    PhysicsObject *a = Physicalize(Box("A", YxVector(0, 5, 0)));
    PhysicsObject *b = Physicalize(Box("B", YxVector(5, 5, 0)));
    ASSERT_TRUE(a && b);
    PhysicsCollisionListener *listener = m_Manager->GetCollisionListener();
    // The same pair is reported in both orders, as two contacts. Each report links both sides,
    // which makes two entries each.
    listener->ContactCreated(a->m_Body, b->m_Body);
    listener->ContactCreated(b->m_Body, a->m_Body);
    EXPECT_EQ(a->m_BodiesInContact.Size(), 2);
    EXPECT_EQ(b->m_BodiesInContact.Size(), 2);
    listener->ContactDeleted(a->m_Body, b->m_Body);
    EXPECT_EQ(a->m_BodiesInContact.Size(), 1);
    EXPECT_EQ(b->m_BodiesInContact.Size(), 1);
    // A body without an entity (the world's fixed object) is not followed.
    listener->ContactCreated(a->m_Body, m_Manager->GetWorldRecord()->m_Body);
    EXPECT_EQ(a->m_BodiesInContact.Size(), 1);
    // Contacts feed the bodies' lists, while the collision records stay empty.
    EXPECT_TRUE(listener->m_Records.empty());
}

TEST_F(PhysicsFixture, TheManagerIsKnownByItsGuidAndAsksForItsCallbacks) {
    // The context finds the manager by its GUID, without a pointer being passed around.
    EXPECT_EQ(Context().GetManagerByGuid(PHYSICS_MANAGER_GUID), m_Manager);
    EXPECT_STREQ(m_Manager->GetName(), "Physics Manager");
    EXPECT_EQ(m_Manager->GetValidFunctionsMask(), 0x8201E5u);
    ZMAttributeManager *attributes = Context().GetAttributeManager();
    // The type is looked up by its registered name and must be the very one the manager keeps.
    const int object = attributes->GetAttributeTypeByName("Physics Object");
    ASSERT_EQ(object, m_Manager->GetPhysicsObjectAttribute());
    // Registered with 0x4C (8 keeps its values out of files); the attribute
    // manager adds 0x10, so that a clear-all takes the type with it.
    EXPECT_EQ(attributes->GetAttributeFlags(object), 0x4Cu | ZM_ATTRIBUTE_COMPOSITION);
    EXPECT_EQ(attributes->GetAttributeParameterGUID(object), GUID_POINTER);
    EXPECT_STREQ(attributes->GetAttributeCategoryName(object), "Physics Manager");
    const int car = attributes->GetAttributeTypeByName("Physics Raycast Car Material");
    ASSERT_EQ(car, m_Manager->GetRaycastCarMaterialAttribute());
    // This attribute is a plain float meant for materials, unlike the pointer that a physics
    // object attribute carries.
    EXPECT_EQ(attributes->GetAttributeParameterGUID(car), GUID_FLOAT);
    EXPECT_EQ(attributes->GetAttributeCompatibleClassId(car), ZMCID_MATERIAL);
}

TEST_F(PhysicsFixture, AResetEndsTheWorldAndAllPhysicsState) {
    ZM3dEntity *cube = Box("Cube", YxVector(0, 5, 0));
    ASSERT_NE(Physicalize(cube), nullptr);
    ZMParameterOut *spring = Context().CreateParameterOut("Spring", PHYSICS_SPRING_GUID);
    ASSERT_NE(spring, nullptr);
    // Creating a parameter of a physics type is enough to enter it in the manager's list, which
    // the reset uses to find the handles to clear.
    ASSERT_EQ(m_Manager->GetPhysicsParameters().Size(), 1);
    const ZMDWORD handle = 0x1234;
    spring->SetValue(&handle, sizeof(handle));
    // The first world has seed 0, and the one made after a reset has 13 further down. A reset
    // therefore changes the seed and does not repeat it.
    EXPECT_EQ(m_Manager->GetWorld()->GetSeed(), 0u);
    Context().Reset();
    // Checked before the GetWorld call below, which makes a new world.
    EXPECT_EQ(m_Manager->GetExistingWorld(), nullptr);
    EXPECT_EQ(m_Manager->GetPhysicsObject(cube), nullptr);
    EXPECT_EQ(Context()
                  .GetAttributeManager()
                  ->GetGlobalAttributeListPtr(m_Manager->GetPhysicsObjectAttribute())
                  .Size(),
              0);
    // Starts at 1 so that the 0 must have been read from the parameter.
    ZMDWORD value = 1;
    spring->GetValue(&value, FALSE);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(m_Manager->GetWorld()->GetSeed(), 13u);
    Context().DestroyObject(spring);
    // Destroying the parameter takes it out of the list again, so a later reset does not meet it.
    EXPECT_EQ(m_Manager->GetPhysicsParameters().Size(), 0);
}

TEST_F(PhysicsFixture, AnEntityToBeDeletedLosesItsBody) {
    ZM3dEntity *cube = Box("Cube", YxVector(0, 5, 0));
    PhysicsObject *record = Physicalize(cube);
    ASSERT_NE(record, nullptr);
    // The id is copied now because the record goes with the entity. An id stays usable for asking:
    // the world answers UnknownId once the body is gone.
    const kit::Id body = record->m_Body;
    Context().DestroyObject(cube);
    kit::Transform pose;
    EXPECT_EQ(m_Manager->GetWorld()->GetTransform(body, pose), kit::Result::UnknownId);
    // The following frames must run without the deleted entity.
    m_Loop.Run(2);
}

TEST_F(PhysicsFixture, TakingTheAttributeOffReleasesTheBody) {
    ZM3dEntity *cube = Box("Cube", YxVector(0, 5, 0));
    PhysicsObject *record = Physicalize(cube);
    ASSERT_NE(record, nullptr);
    const kit::Id body = record->m_Body;
    // Taking off the attribute alone has to destroy the body, with no call to UnphysicalizeEntity.
    cube->RemoveAttribute(m_Manager->GetPhysicsObjectAttribute());
    kit::Transform pose;
    EXPECT_EQ(m_Manager->GetWorld()->GetTransform(body, pose), kit::Result::UnknownId);
    // The entity is deleted after its body has gone, so the deletion must cope with finding none.
    Context().DestroyObject(cube);
    m_Loop.Run(2);
}

TEST_F(PhysicsFixture, NoEntityMeansTheWorldRecord) {
    // The last argument decides what no entity means: TRUE gives the world record, FALSE gives
    // null. Neither case writes to the console.
    PhysicsObject *world = m_Manager->GetPhysicsObject(nullptr, TRUE, TRUE);
    EXPECT_EQ(world, m_Manager->GetWorldRecord());
    EXPECT_EQ(m_Manager->GetExistingWorld(), nullptr) << "creates nothing";
    EXPECT_EQ(m_Manager->GetPhysicsObject(nullptr, TRUE, FALSE), nullptr);
    EXPECT_TRUE(Context().GetConsoleLines().empty());
    bool fixed = false;
    // GetWorld creates the world here and is evaluated before the argument, so the record's body
    // is read after the creation has filled it in.
    ASSERT_EQ(m_Manager->GetWorld()->IsFixed(world->m_Body, fixed), kit::Result::Ok);
    EXPECT_TRUE(fixed) << "the world's fixed object";
}

TEST_F(PhysicsFixture, HandlesReadAndWriteTheirTextAndReachNoFile) {
    // The three handle types share one behaviour: four bytes of value, written as hexadecimal
    // text.
    for (ZMGUID type : {PHYSICS_SPRING_GUID, PHYSICS_CONSTRAINT_GUID, PHYSICS_MOTOR_GUID}) {
        ZMParameterOut *handle = Context().CreateParameterOut("Handle", type);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(handle->GetTypeDesc()->m_TypeFlags, ZM_PARAMETERTYPE_VARIABLESIZE);
        handle->SetStringValue("0x0000BEEF");
        ZMDWORD value = 0;
        handle->GetValue(&value, FALSE);
        EXPECT_EQ(value, 0xBEEFu);
        char text[32] = {};
        // The returned length counts the terminator: ten characters for 0x0000BEEF and one more
        // make 11.
        EXPECT_EQ(handle->GetStringValue(text, FALSE), 11);
        EXPECT_STREQ(text, "0x0000BEEF");
        // A made-up non-null pointer, never followed. It shows that the function itself writes the
        // null, meaning there is nothing to save.
        ZMStateChunk *saved = reinterpret_cast<ZMStateChunk *>(1);
        handle->GetTypeDesc()->m_SaveLoadFunction(handle, &saved, FALSE);
        EXPECT_EQ(saved, nullptr);
        ZMParameterOut *copy = Context().CreateParameterOut("Copy", type);
        copy->CopyValue(handle, FALSE);
        copy->GetValue(&value, FALSE);
        EXPECT_EQ(value, 0xBEEFu);
        Context().DestroyObject(copy);
        Context().DestroyObject(handle);
    }
    ZMParameterOut *surface = Context().CreateParameterOut("Surface", PHYSICS_SURFACE_GUID);
    // A surface parameter holds a name as text, not a handle, so the string comes back as it was
    // set.
    surface->SetStringValue("Hull_Surface");
    char text[64] = {};
    surface->GetStringValue(text, FALSE);
    EXPECT_STREQ(text, "Hull_Surface");
    EXPECT_STREQ(Context().GetParameterManager()->GuidToName(PHYSICS_SURFACE_GUID), "Physics Surface");
}

} // namespace
