/*
 * Exercises the objects that hold state for behaviors: a switch, a rendezvous, a critical section
 * and an interface object that carries chunks. Objects are made through the context by class ID,
 * so the class registry and chunk services have to be set up first. The tests follow that state
 * through use, deletion of the objects it refers to, a save and load into a second object, and a
 * context reset. Objects are referred to by ID or pointer within one context, which is why a
 * loaded copy can name the same entity as its source.
 */
#include "engine/core/ZMStateObjects.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMCoreChunkServices.h"
#include "engine/core/ZMInterfaceObjectManager.h"
#include "engine/core/ZMLevel.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/ZMTestClassRegistry.h"
#include "engine/testing/ZMTestContext.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class StateObjects : public ::testing::Test {
protected:
    // The order counts: the classes and chunk services are in place before the context exists.
    // That is why m_Context is a pointer filled in here and not a plain member.
    StateObjects() {
        m_Registry.RegisterCoreTree();
        m_Registry.RegisterCoreObjectClasses();
        ZMInstallCoreChunkServices();
        m_Context = std::make_unique<ZMTestContext>();
    }

    // The cast is unchecked, so T must be the type registered for iClass. A name already in use by
    // an object of that class returns the existing object, so tests that want a second one must
    // pick another name.
    template <class T> T *Make(ZM_CLASSID iClass, const char *iName = nullptr) {
        return static_cast<T *>(m_Context->CreateObject(iClass, iName));
    }

    // Declared before the context so that the registrations outlast it on teardown.
    ZMTestClassRegistry m_Registry;
    std::unique_ptr<ZMTestContext> m_Context;
};

TEST_F(StateObjects, ARendezvousLetsTheExpectedObjectsPassTogether) {
    ZMSynchroObject *synchro = Make<ZMSynchroObject>(ZMCID_SYNCHRO, "Meet");
    ZMBeObject *a = Make<ZMBeObject>(ZMCID_BEOBJECT, "A");
    ZMBeObject *b = Make<ZMBeObject>(ZMCID_BEOBJECT, "B");
    ZMBeObject *late = Make<ZMBeObject>(ZMCID_BEOBJECT, "Late");
    synchro->SetExpectedCount(2);
    const struct {
        ZMObject *object;
        BOOL passes;
        // With 2 expected, a second call by a counts once. The arrival of b completes the group,
        // yet the list stays until both have passed: late is turned away, b may pass again, and
        // when a passes the count falls to 0. The next call by late then starts a new group with
        // 1.
        int arrived;
    } calls[] = {
        {nullptr, FALSE, 0}, {a, FALSE, 1}, {a, FALSE, 1}, {b, TRUE, 2},
        {late, FALSE, 2},    {b, TRUE, 2},  {a, TRUE, 0},  {late, FALSE, 1},
    };
    for (size_t i = 0; i < sizeof(calls) / sizeof(calls[0]); ++i) {
        EXPECT_EQ(synchro->Rendezvous(calls[i].object), calls[i].passes) << "call " << i;
        EXPECT_EQ(synchro->GetArrivedCount(), calls[i].arrived) << "call " << i;
    }
    EXPECT_EQ(synchro->GetArrivedObject(0), late) << "a new rendezvous begins";
    EXPECT_TRUE(synchro->IsObjectUsed(late, ZMCID_BEOBJECT));
    // The finished group is forgotten: a is no longer referred to.
    EXPECT_FALSE(synchro->IsObjectUsed(a, ZMCID_BEOBJECT));
    m_Context->DestroyObject(late);
    // Run by hand after the deletion; it removes arrived objects that no longer exist.
    synchro->CheckPostDeletion();
    EXPECT_EQ(synchro->GetArrivedCount(), 0);
}

TEST_F(StateObjects, ACriticalSectionHasOneOwner) {
    ZMCriticalSectionObject *section = Make<ZMCriticalSectionObject>(ZMCID_CRITICALSECTION, "Door");
    ZMBeObject *a = Make<ZMBeObject>(ZMCID_BEOBJECT, "A");
    ZMBeObject *b = Make<ZMBeObject>(ZMCID_BEOBJECT, "B");
    // Null is refused even while the section is free, so it can never become the owner.
    EXPECT_FALSE(section->Enter(nullptr));
    EXPECT_TRUE(section->Enter(a));
    EXPECT_FALSE(section->Enter(b));
    // Only the owner can leave. The failed call must not free the section, as the owner check
    // below shows.
    EXPECT_FALSE(section->Leave(b));
    EXPECT_EQ(section->GetOwnerID(), a->GetID());
    EXPECT_TRUE(section->IsObjectUsed(a, ZMCID_BEOBJECT));
    EXPECT_TRUE(section->Leave(a));
    EXPECT_TRUE(section->Enter(b));
    m_Context->DestroyObject(b);
    EXPECT_EQ(section->GetOwnerID(), 0u) << "a deleted owner frees the section";
    EXPECT_TRUE(section->Enter(a));
}

TEST_F(StateObjects, TheyKeepTheirStateInChunks) {
    ZMStateObject *state = Make<ZMStateObject>(ZMCID_STATE, "On");
    ZMSynchroObject *synchro = Make<ZMSynchroObject>(ZMCID_SYNCHRO, "Meet");
    ZMCriticalSectionObject *section = Make<ZMCriticalSectionObject>(ZMCID_CRITICALSECTION, "Door");
    ZMBeObject *a = Make<ZMBeObject>(ZMCID_BEOBJECT, "A");
    state->Activate();
    synchro->SetExpectedCount(3);
    // One arrival out of 3 leaves the group incomplete, so there is an arrived list to save.
    synchro->Rendezvous(a);
    section->Enter(a);
    ZMStateChunk *chunks[] = {state->Save(nullptr, 0), synchro->Save(nullptr, 0), section->Save(nullptr, 0)};
    EXPECT_EQ(chunks[0]->GetChunkClassID(), ZMCID_STATE);
    EXPECT_EQ(chunks[1]->GetChunkClassID(), ZMCID_SYNCHRO);
    EXPECT_EQ(chunks[2]->GetChunkClassID(), ZMCID_CRITICALSECTION);
    // The new name keeps Make from returning the saved objects themselves, which would let the
    // loads pass without reading anything.
    ZMStateObject *state2 = Make<ZMStateObject>(ZMCID_STATE, "Other");
    ZMSynchroObject *synchro2 = Make<ZMSynchroObject>(ZMCID_SYNCHRO, "Other");
    ZMCriticalSectionObject *section2 = Make<ZMCriticalSectionObject>(ZMCID_CRITICALSECTION, "Other");
    EXPECT_EQ(state2->Load(chunks[0], nullptr), ZMERR_OK);
    EXPECT_EQ(synchro2->Load(chunks[1], nullptr), ZMERR_OK);
    EXPECT_EQ(section2->Load(chunks[2], nullptr), ZMERR_OK);
    EXPECT_EQ(state2->IsActive(), 1u);
    EXPECT_EQ(synchro2->GetExpectedCount(), 3);
    // The chunk leads back to the very same a, since both objects live in one context.
    EXPECT_EQ(synchro2->GetArrivedObject(0), a);
    EXPECT_EQ(section2->GetOwnerID(), a->GetID());
    // Saved chunks belong to the caller; loading reads them without taking them over.
    for (ZMStateChunk *chunk : chunks)
        ZMDeleteStateChunk(chunk);
    EXPECT_EQ(state2->Load(nullptr, nullptr), ZMERR_INVALIDPARAMETER);
}

TEST_F(StateObjects, AnExistingObjectOfTheSameNameIsReused) {
    ZMStateObject *state = Make<ZMStateObject>(ZMCID_STATE, "On");
    EXPECT_EQ(Make<ZMStateObject>(ZMCID_STATE, "On"), state);
    EXPECT_EQ(ZMGetClassDesc(ZMCID_SYNCHRO)->m_Parameter, ZM_GUID_SYNCHRO);
}

TEST_F(StateObjects, AContextResetSwitchesThemOff) {
    ZMLevel *level = Make<ZMLevel>(ZMCID_LEVEL, "Level");
    // The reset below acts on the current level too, so one has to be set.
    m_Context->SetCurrentLevel(level);
    ZMStateObject *state = Make<ZMStateObject>(ZMCID_STATE, "On");
    ZMSynchroObject *synchro = Make<ZMSynchroObject>(ZMCID_SYNCHRO, "Meet");
    ZMCriticalSectionObject *section = Make<ZMCriticalSectionObject>(ZMCID_CRITICALSECTION, "Door");
    ZMBeObject *a = Make<ZMBeObject>(ZMCID_BEOBJECT, "A");
    state->Activate();
    synchro->SetExpectedCount(2);
    synchro->Rendezvous(a);
    section->Enter(a);
    EXPECT_EQ(m_Context->Reset(), ZMERR_OK);
    EXPECT_EQ(state->IsActive(), 0u);
    EXPECT_EQ(synchro->GetArrivedCount(), 0);
    // The expected count is a setting, not progress, and so survives the reset that empties the
    // arrivals.
    EXPECT_EQ(synchro->GetExpectedCount(), 2);
    EXPECT_EQ(section->GetOwnerID(), 0u);
    EXPECT_TRUE(level->IsResetPending());
}

TEST_F(StateObjects, InterfaceObjectsKeepTheirChunksForTheInterfaceOnly) {
    ZMInterfaceObjectManager *object =
        Make<ZMInterfaceObjectManager>(ZMCID_INTERFACEOBJECTMANAGER, "Interface");
    // Carries one value under identifier 7, so that the content can be recognised after the round
    // trip.
    ZMStateChunk *first = ZMCreateStateChunk(ZMCID_OBJECT);
    first->WriteIdentifier(7);
    first->WriteInt(42);
    first->CloseChunk();
    object->AddChunk(first);
    object->AddChunk(ZMCreateStateChunk(ZMCID_OBJECT));
    object->SetGuid(ZMGUID(3, 4));
    EXPECT_EQ(object->GetChunkCount(), 2);
    // Valid indices are 0 and 1; one past the end gives null.
    EXPECT_EQ(object->GetChunk(2), nullptr);
    // Saving works outside interface mode; only loading demands it.
    ZMStateChunk *saved = object->Save(nullptr, 0);

    ZMInterfaceObjectManager *copy = Make<ZMInterfaceObjectManager>(ZMCID_INTERFACEOBJECTMANAGER, "Copy");
    EXPECT_EQ(copy->Load(saved, nullptr), ZMERR_INVALIDPARAMETER) << "outside interface mode";
    // The refused load has to leave the copy empty, not partly filled.
    EXPECT_EQ(copy->GetChunkCount(), 0);
    m_Context->SetInterfaceMode(TRUE, nullptr, nullptr);
    EXPECT_EQ(copy->Load(saved, nullptr), ZMERR_OK);
    // Deleted before the copy is read, so the copy's chunks cannot depend on the saved one.
    ZMDeleteStateChunk(saved);
    ASSERT_EQ(copy->GetChunkCount(), 2);
    EXPECT_EQ(copy->GetGuid(), ZMGUID(3, 4));
    ZMStateChunk *read = copy->GetChunk(0);
    read->StartRead();
    ASSERT_TRUE(read->SeekIdentifier(7));
    EXPECT_EQ(read->ReadInt(), 42);

    // Chunks are matched by identity: read has the same content as first but belongs to copy, so
    // nothing is removed.
    object->RemoveChunk(read);
    EXPECT_EQ(object->GetChunkCount(), 2) << "another object's chunk";
    object->RemoveChunk(first);
    EXPECT_EQ(object->GetChunkCount(), 1);
}

} // namespace
