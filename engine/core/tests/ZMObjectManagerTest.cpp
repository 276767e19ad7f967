/*
 * Exercises the object manager of a context: the giving out of ids, class lists, name lookups,
 * deletion batches and their notifications, deferred and dynamic deletions, load remapping, index
 * allocation and the memory report. A fixture registers a small tree of test classes, makes a
 * context and points the test nodes at a shared log, which a recording manager can write to as
 * well. Tests create and delete objects through the context and the manager, then compare log,
 * lists and ids in exact order. Classes have to be registered and the hierarchy updated before
 * their notifications count. Towards the end, one test compares two ways of deleting the same
 * object, and another runs random operations beside a simple model of the lists.
 */
#include "engine/core/ZMObjectManager.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMEntityLibraryLink.h"
#include "engine/core/ZMObject.h"
#include "engine/core/ZMScene.h"
#include "engine/core/ZMVariableManager.h"
#include "engine/testing/ZMRecordingManager.h"
#include "engine/testing/ZMTestBehaviorLibrary.h"
#include "engine/testing/ZMTestClassRegistry.h"
#include "engine/testing/ZMTestContext.h"
#include "engine/testing/ZMTestEntity.h"
#include "engine/testing/ZMTestNode.h"
#include "engine/testing/ZMTestObject.h"
#include "platform/testing/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

typedef std::vector<std::string> Calls;

// Test classes: a watcher hears about deletions of sources and of their
// derived classes; a late class takes an id above the built-in ones.
constexpr ZM_CLASSID kSource = 30;
constexpr ZM_CLASSID kDerivedSource = 31;
constexpr ZM_CLASSID kWatcher = 32;
constexpr ZM_CLASSID kDerivedWatcher = 34;
// Several tests register classes of their own at 36 to 38, and others at 40, 60, 61, 63, 64 and 95
// to 97, so a new class of the fixture must keep clear of these ids.
constexpr ZM_CLASSID kBystander = 35;

class ObjectManagerTest : public ::testing::Test {
protected:
    ObjectManagerTest() {
        // The core tree comes first because the test classes name ZMCID_OBJECT as their parent.
        m_Registry.RegisterCoreTree();
        ZMRegisterTestNodeClass({kSource, ZMCID_OBJECT, "Source"});
        ZMRegisterTestNodeClass({kDerivedSource, kSource, "Derived Source"});
        // The list in the fourth place names the classes whose deletions a watcher hears about.
        // The derived watcher gives no list and inherits this one, and the derived source is
        // covered through its parent.
        ZMRegisterTestNodeClass({kWatcher, ZMCID_OBJECT, "Watcher", {kSource}});
        ZMRegisterTestNodeClass({kDerivedWatcher, kWatcher, "Derived Watcher"});
        ZMRegisterTestNodeClass({kBystander, ZMCID_OBJECT, "Bystander"});
        // Has to follow the registrations: a class has no notification sources until the hierarchy
        // is updated.
        ZMUpdateClassHierarchy();
        m_Context = new ZMTestContext;
        ZMTestNode::SetLog(&m_Log);
    }
    ~ObjectManagerTest() override {
        // The context goes while the nodes still have a log to write to. The static pointer is
        // cleared afterwards, because m_Log is destroyed with the fixture and must not be written
        // to by a later test.
        delete m_Context;
        ZMTestNode::SetLog(nullptr);
    }

    ZMObjectManager &Manager() { return *m_Context->GetObjectManager(); }
    // A manager that writes the deletion callbacks into the nodes' log.
    void AddProtocolManager() {
        ZMRecordingManager *manager =
            new ZMRecordingManager(m_Context, ZMGUID(0x5E9, 1), "Protocol",
                                   ZM_MANAGER_SEQUENCETOBEDELETED | ZM_MANAGER_SEQUENCEDELETED, nullptr);
        // Sharing the nodes' log puts the managers' lines and the nodes' lines into one order of
        // time, which is what the protocol tests compare.
        manager->WriteLinesTo(&m_Log);
        m_Context->RegisterNewManager(manager);
    }
    ZMObject *Create(ZM_CLASSID iClass, const char *iName = nullptr, ZMDWORD iOptions = 0) {
        return m_Context->CreateObject(iClass, iName, iOptions);
    }
    // The ids are taken by value, so DeleteObjects gets a pointer into a private copy and the
    // caller's list stays as it was. An empty list arrives as a count of 0.
    ZMERROR Delete(std::vector<ZM_ID> iIDs, ZMDWORD iFlags = 0) {
        return Manager().DeleteObjects(iIDs.data(), static_cast<int>(iIDs.size()), iFlags);
    }
    // The lines of the log that begin with iPrefix, without it.
    Calls Logged(const std::string &iPrefix) const {
        Calls lines;
        // Searching backwards from position 0 can match only at the start of the line, so the
        // prefix "CheckPreDeletion " turns "CheckPreDeletion watcher" into "watcher" and drops
        // "PreDelete source".
        for (const std::string &line : m_Log)
            if (line.rfind(iPrefix, 0) == 0)
                lines.push_back(line.substr(iPrefix.size()));
        return lines;
    }
    std::vector<ZM_ID> List(ZM_CLASSID iClass) {
        const XArray<ZM_ID> *list = Manager().GetObjectsListByClassID(iClass);
        // Returns a copy, which later deletions do not change. A null list and an empty one both
        // come out empty here, so a test that must tell them apart asks the manager directly.
        return list ? std::vector<ZM_ID>(list->Begin(), list->End()) : std::vector<ZM_ID>();
    }

    ZMTestClassRegistry m_Registry;
    // A plain pointer because some tests delete the context and make a new one halfway; the
    // destructor deletes whichever is last.
    ZMTestContext *m_Context;
    Calls m_Log;
};

TEST_F(ObjectManagerTest, IsTheSecondCoreManagerAndAsksForPostProcessAndReset) {
    EXPECT_STREQ(m_Context->GetManager(0)->GetName(), "Variable Manager");
    EXPECT_EQ(m_Context->GetManager(1), &Manager());
    EXPECT_STREQ(Manager().GetName(), "Object Manager");
    EXPECT_EQ(Manager().GetGuid(), ZMGUID(0x7CBB3B91, 0));
    // Exactly two bits are set, 0x4000 and 0x0008, so asking for one more callback would change
    // this number.
    EXPECT_EQ(Manager().GetValidFunctionsMask(), 0x4008u);
}

TEST_F(ObjectManagerTest, IdsAreReusedOnlyWhenFreed) {
    ZMObject *first = Create(kSource);
    ZMObject *second = Create(kSource);
    EXPECT_EQ(first->GetID(), 1u);
    EXPECT_EQ(second->GetID(), 2u);

    // Without ZM_DELETION_FREEID the id is retired with its object: 1 is not given out again and
    // the next object gets 3.
    Delete({1});
    EXPECT_EQ(Create(kSource)->GetID(), 3u);
    Delete({2}, ZM_DELETION_FREEID);
    EXPECT_EQ(Create(kSource)->GetID(), 2u);

    // A dynamic object gives its id back without being told to. The plain deletion of 4 below is
    // enough for the next object to get 4 again.
    ZMObject *dynamic = Create(kSource, nullptr, ZM_CREATION_DYNAMIC);
    EXPECT_EQ(dynamic->GetID(), 4u);
    ASSERT_EQ(Manager().GetDynamicObjectCount(), 1);
    EXPECT_EQ(Manager().GetDynamicObjectID(0), 4u);
    Delete({4});
    EXPECT_EQ(Manager().GetDynamicObjectCount(), 0);
    EXPECT_EQ(Create(kSource)->GetID(), 4u);
    // Freed ids come back last first.
    Delete({3, 4}, ZM_DELETION_FREEID);
    EXPECT_EQ(Create(kSource)->GetID(), 4u);
    EXPECT_EQ(Create(kSource)->GetID(), 3u);
    // Both freed ids are in use again, so numbering goes on after the highest id given out so far.
    EXPECT_EQ(Create(kSource)->GetID(), 5u);
}

// Objects made past the table's first room and its growths, one of them
// taking a freed id just before the table is full: every id names its own
// object, and its name and class find it.
TEST_F(ObjectManagerTest, EveryIdNamesItsObjectAcrossTheTablesGrowth) {
    std::map<ZM_ID, ZMObject *> byID;
    std::map<ZM_ID, std::string> names;
    for (int i = 0; i < 4200; ++i) {
        // At this point ids 1 to 1990 are taken. Freeing 7 gives it to node1990, so node1991 gets
        // id 1991 and the last object, node4199, gets 4199. The 4200 objects thus use 4199
        // different ids.
        if (i == 1990) {
            Delete({7}, ZM_DELETION_FREEID);
            // The entry has to leave the map, or the check that a new id is unused would fail when
            // 7 comes back.
            byID.erase(7);
        }
        std::string name = "node" + std::to_string(i);
        ZMObject *object = Create(i % 3 ? kSource : kBystander, name.c_str());
        ASSERT_NE(object, nullptr);
        ASSERT_EQ(byID.count(object->GetID()), 0u) << i;
        byID[object->GetID()] = object;
        // For id 7 this replaces the name of the destroyed object with that of the new one.
        names[object->GetID()] = name;
    }
    EXPECT_EQ(byID.size(), 4199u);
    EXPECT_EQ(byID.begin()->first, 1u);
    EXPECT_EQ(byID.rbegin()->first, 4199u);
    EXPECT_EQ(byID.at(7)->GetName(), std::string("node1990"));
    for (const auto &entry : byID) {
        ASSERT_EQ(m_Context->GetObject(entry.first), entry.second) << entry.first;
        const char *name = names[entry.first].c_str();
        ASSERT_EQ(m_Context->GetObjectByName(name), entry.second) << name;
        ASSERT_EQ(m_Context->GetObjectByNameAndClass(name, entry.second->GetClassID()), entry.second) << name;
    }
    EXPECT_EQ(Create(kSource)->GetID(), 4200u);
}

TEST_F(ObjectManagerTest, ABatchFollowsTheDeletionProtocol) {
    AddProtocolManager();
    ZMObject *source = Create(kSource, "source");
    ZMObject *derived = Create(kDerivedSource, "derived");
    Create(kWatcher, "watcher");
    Create(kDerivedWatcher, "derived watcher");
    Create(kBystander, "bystander");
    Create(kSource, "kept source");

    // The ids run from 1 in order of creation, so the batch is 1, 99 and 2. The missing 99 is
    // passed on to the managers in its place but causes no line from a node and no error.
    EXPECT_EQ(Delete({source->GetID(), 99, derived->GetID()}), ZMERR_OK);
    // All watchers are asked before the first object gets its PreDelete, and asked again only
    // after the last one. The managers' two lines enclose the whole.
    EXPECT_EQ(m_Log, (Calls{"SequenceToBeDeleted 1 99 2", "CheckPreDeletion watcher",
                            "CheckPreDeletion derived watcher", "PreDelete source", "PreDelete derived",
                            "CheckPostDeletion watcher", "CheckPostDeletion derived watcher",
                            "SequenceDeleted 1 99 2"}));
    EXPECT_EQ(m_Context->GetObject(1), nullptr);
    EXPECT_EQ(m_Context->GetObject(2), nullptr);
    EXPECT_EQ(List(kSource), (std::vector<ZM_ID>{6}));
    EXPECT_TRUE(List(kDerivedSource).empty());
}

// A class that hears about sources only from referrers is skipped while
// none of its objects is counted; its derived class, and a class that also
// asked to hear always, hear every time.
TEST_F(ObjectManagerTest, ReferrerClassesHearAboutDeletionsOnlyWhileCounted) {
    constexpr ZM_CLASSID kReferrer = 36, kDerivedReferrer = 37, kBoth = 38;
    // The first list names sources heard about at all times, the last one sources heard about only
    // while a referrer is counted. This class has only the second kind, kBoth has both.
    ZMRegisterTestNodeClass({kReferrer, ZMCID_OBJECT, "Referrer", {}, 0, 1, 1, {kSource}});
    ZMRegisterTestNodeClass({kDerivedReferrer, kReferrer, "Derived Referrer"});
    ZMRegisterTestNodeClass({kBoth, ZMCID_OBJECT, "Both", {kSource}, 0, 1, 1, {kSource}});
    ZMUpdateClassHierarchy();
    Create(kReferrer, "referrer");
    Create(kDerivedReferrer, "derived referrer");
    Create(kBoth, "both");
    // TRUE means that the count decides whether the class hears. Adding 1 and taking it off again
    // leaves the count at 0 for the first deletions below.
    EXPECT_TRUE(Manager().CountReferrer(kReferrer, kSource, 1) &&
                Manager().CountReferrer(kReferrer, kSource, -1));
    EXPECT_FALSE(Manager().CountReferrer(kDerivedReferrer, kSource, 1)) << "derived classes hear always";
    EXPECT_FALSE(Manager().CountReferrer(kBoth, kSource, 1));

    // Makes one new object for each class given, deletes them as one batch and returns the names
    // of the nodes that were told beforehand.
    const auto deleteSources = [&](std::vector<ZM_CLASSID> iClasses) {
        m_Log.clear();
        std::vector<ZM_ID> ids;
        for (ZM_CLASSID c : iClasses)
            ids.push_back(Create(c, "source")->GetID());
        Delete(ids);
        return Logged("CheckPreDeletion ");
    };
    const Calls always{"derived referrer", "both"};
    EXPECT_EQ(deleteSources({kSource}), always);
    EXPECT_EQ(deleteSources({kDerivedSource, kSource}), always);
    EXPECT_TRUE(Manager().CountReferrer(kReferrer, kSource, 1));
    EXPECT_EQ(Manager().GetReferrerCount(kReferrer, kSource), 1);
    // The object deleted is only derived from a source, yet the count held for kSource applies to
    // it.
    EXPECT_EQ(deleteSources({kDerivedSource}), (Calls{"referrer", "derived referrer", "both"}));
    // One watched class in the batch is enough for the listeners to be told, even beside a
    // bystander.
    EXPECT_EQ(deleteSources({kSource, kBystander}), (Calls{"referrer", "derived referrer", "both"}));
    Manager().CountReferrer(kReferrer, kSource, -1);
    // The count was 1, so this second decrement finds it at 0 already and must leave it there.
    Manager().CountReferrer(kReferrer, kSource, -1);
    EXPECT_EQ(Manager().GetReferrerCount(kReferrer, kSource), 0) << "a count never goes below zero";
    EXPECT_EQ(deleteSources({kSource}), always);
    // A bystander is no source, so even the classes that hear at all times stay silent.
    EXPECT_EQ(deleteSources({kBystander}), Calls{});
}

// A class that hears about its own objects only through referrers: the
// survivors of a deletion of one of them hear about it, before and after,
// exactly while some object is counted, whichever count the previous
// deletion met, one object or a batch; its derived class hears always.
TEST_F(ObjectManagerTest, AClassHearsAboutItsOwnDeletionsOnlyWhileCounted) {
    constexpr ZM_CLASSID kSelf = 36, kDerivedSelf = 37;
    ZMRegisterTestNodeClass({kSelf, ZMCID_OBJECT, "Self", {}, 0, 1, 1, {kSelf}});
    ZMRegisterTestNodeClass({kDerivedSelf, kSelf, "Derived Self"});
    ZMUpdateClassHierarchy();
    Create(kSelf, "kept");
    Create(kDerivedSelf, "derived");
    const auto deleteNew = [&](std::vector<ZM_CLASSID> iClasses) {
        std::vector<ZM_ID> ids;
        for (ZM_CLASSID c : iClasses)
            ids.push_back(Create(c, "leaving")->GetID());
        // Cleared after the new objects are made, so that only the deletion itself is looked at.
        m_Log.clear();
        Delete(ids);
        // The short prefix keeps both phases apart: "CheckPostDeletion kept" comes back as
        // "PostDeletion kept". The objects named "leaving" are gone by the second phase and are
        // not asked in the first.
        return Logged("Check");
    };
    const Calls derivedOnly{"PreDeletion derived", "PostDeletion derived"};
    const Calls both{"PreDeletion kept", "PreDeletion derived", "PostDeletion kept", "PostDeletion derived"};
    EXPECT_EQ(deleteNew({kSelf}), derivedOnly);
    EXPECT_TRUE(Manager().CountReferrer(kSelf, kSelf, 1));
    EXPECT_EQ(deleteNew({kSelf}), both);
    EXPECT_EQ(deleteNew({kSelf, kSelf}), both);
    // Deleting an object of the derived class counts as a deletion of a Self object too.
    EXPECT_EQ(deleteNew({kDerivedSelf}), both);
    Manager().CountReferrer(kSelf, kSelf, -1);
    EXPECT_EQ(deleteNew({kSelf}), derivedOnly) << "the count of the previous deletion is not kept";
    EXPECT_EQ(deleteNew({kSelf, kSelf}), derivedOnly);
    EXPECT_EQ(deleteNew({kDerivedSelf}), derivedOnly);
    EXPECT_TRUE(Manager().CountReferrer(kSelf, kSelf, 1));
    EXPECT_EQ(deleteNew({kSelf}), both);
}

// Settled at compile time. A type with its own check after a deletion must not pass as quiet, or
// its objects could be passed over and their check would not run.
static_assert(ZMQuietAfterDeletion<ZMObject> && ZMQuietAfterDeletion<ZMTestObject>);
static_assert(!ZMQuietAfterDeletion<ZMTestNode>, "a node logs its check after a deletion");

// After a deletion a listener class is passed over only while every object
// of it is of the type recorded as keeping the empty check; registering the
// class again forgets the type.
TEST_F(ObjectManagerTest, OnlyObjectsOfTheRecordedQuietTypeArePassedOverAfterADeletion) {
    // The pointers themselves are compared, so this holds only if the registration recorded the
    // very type_info object that typeid gives here.
    EXPECT_EQ(ZMGetClassDeletion(ZMCID_OBJECT)->quietAfterDeletion, &typeid(ZMObject));
    EXPECT_EQ(ZMGetClassDeletion(kWatcher)->quietAfterDeletion, nullptr);
    Create(kWatcher, "watcher");
    // Deletes one fresh source and returns what the watchers heard in both phases.
    const auto heard = [&] {
        ZMObject *source = Create(kSource, "source");
        m_Log.clear();
        Delete({source->GetID()});
        return Logged("Check");
    };
    const Calls both{"PreDeletion watcher", "PostDeletion watcher"};
    EXPECT_EQ(heard(), both);
    ZMClassRegisterQuietAfterDeletion(kWatcher, typeid(ZMTestObject));
    EXPECT_EQ(heard(), both) << "a node is not of the recorded type";
    // A node does log its check after a deletion. With its own type recorded as quiet, the missing
    // PostDeletion line shows that the call was left out, while the check before the deletion
    // still runs.
    ZMClassRegisterQuietAfterDeletion(kWatcher, typeid(ZMTestNode));
    EXPECT_EQ(heard(), Calls{"PreDeletion watcher"});
    Create(kWatcher, "second");
    // A second object of the recorded type does not bring the later check back, since every object
    // of the class is still of that type.
    EXPECT_EQ(heard(), (Calls{"PreDeletion watcher", "PreDeletion second"}));
    ZMRegisterTestNodeClass({kWatcher, ZMCID_OBJECT, "Watcher", {kSource}});
    ZMUpdateClassHierarchy();
    EXPECT_EQ(heard(), (Calls{"PreDeletion watcher", "PreDeletion second", "PostDeletion watcher",
                              "PostDeletion second"}));
}

TEST_F(ObjectManagerTest, DeletionsOfClassesNobodyWatchesNotifyNoObject) {
    AddProtocolManager();
    Create(kWatcher, "watcher");
    ZMObject *bystander = Create(kBystander, "bystander");
    Delete({bystander->GetID()});
    // The watcher, object 1, stays silent, but the managers' sequence and the object's own
    // PreDelete run whether or not anybody watches the class.
    EXPECT_EQ(m_Log, (Calls{"SequenceToBeDeleted 2", "PreDelete bystander", "SequenceDeleted 2"}));
}

TEST_F(ObjectManagerTest, WithoutNotificationOnlyPreDeleteIsCalled) {
    AddProtocolManager();
    ZMObject *source = Create(kSource, "source");
    Create(kWatcher, "watcher");
    // The object is a watched source and a manager is listening, so both would have been told
    // without this flag.
    Delete({source->GetID()}, ZM_DELETION_NONOTIFICATION);
    EXPECT_EQ(m_Log, (Calls{"PreDelete source"}));
}

TEST_F(ObjectManagerTest, BatchesOfNothingOrOfMissingObjects) {
    AddProtocolManager();
    EXPECT_EQ(Delete({}), ZMERR_INVALIDPARAMETER);
    // A null array is refused even with a count above 0. Neither refusal leaves a line in the log:
    // the expected calls begin with the batch that follows.
    EXPECT_EQ(Manager().DeleteObjects(nullptr, 3, 0), ZMERR_INVALIDPARAMETER);
    // Ids that name nothing are not an error. The managers hear about the batch, and no node does.
    EXPECT_EQ(Delete({7, 8}), ZMERR_OK);
    EXPECT_EQ(m_Log, (Calls{"SequenceToBeDeleted 7 8", "SequenceDeleted 7 8"}));
}

TEST_F(ObjectManagerTest, ClassesRegisteredAfterTheContextAreCountedAndNotified) {
    ZM_CLASSID late = ZMAllocateClassId();
    // The context already exists here, so its class lists have to take in an id at or above
    // ZMCID_MAXCLASSID.
    ASSERT_GE(late, ZMCID_MAXCLASSID);
    ZMRegisterTestNodeClass({late, ZMCID_OBJECT, "Late"});
    ZM_CLASSID lateWatcher = ZMAllocateClassId();
    ZMRegisterTestNodeClass({lateWatcher, ZMCID_OBJECT, "Late Watcher", {late}});
    ZMUpdateClassHierarchy();

    ZMObject *lateObject = Create(late, "late");
    Create(lateWatcher, "late watcher");
    EXPECT_EQ(Manager().GetObjectsCountByClassID(late), 1);
    Delete({lateObject->GetID()});
    EXPECT_EQ(m_Log,
              (Calls{"CheckPreDeletion late watcher", "PreDelete late", "CheckPostDeletion late watcher"}));
    EXPECT_EQ(Manager().GetObjectsCountByClassID(late), 0);
    EXPECT_EQ(Manager().GetObjectsCountByClassID(lateWatcher), 1);
}

// Until the next hierarchy update a newly registered class has no
// notification sources, and a class registered again loses its own.
TEST_F(ObjectManagerTest, NotificationsFollowTheLastHierarchyUpdate) {
    ZM_CLASSID lateWatcher = ZMAllocateClassId();
    ZMRegisterTestNodeClass({lateWatcher, ZMCID_OBJECT, "Late Watcher", {kSource}});
    // Registering the class again takes away the sources it inherited at the last update. Of the
    // three watchers made below only the plain one hears the first deletion.
    ZMRegisterTestNodeClass({kDerivedWatcher, kWatcher, "Derived Watcher"});
    Create(kWatcher, "watcher");
    Create(kDerivedWatcher, "derived watcher");
    Create(lateWatcher, "late watcher");
    Delete({Create(kSource, "first")->GetID()});
    EXPECT_EQ(m_Log, (Calls{"CheckPreDeletion watcher", "PreDelete first", "CheckPostDeletion watcher"}));

    m_Log.clear();
    ZMUpdateClassHierarchy();
    // After the update all three hear, in the order of their class ids: 32, then 34, then the
    // allocated one.
    Delete({Create(kSource, "second")->GetID()});
    EXPECT_EQ(m_Log, (Calls{"CheckPreDeletion watcher", "CheckPreDeletion derived watcher",
                            "CheckPreDeletion late watcher", "PreDelete second", "CheckPostDeletion watcher",
                            "CheckPostDeletion derived watcher", "CheckPostDeletion late watcher"}));
}

// Watchers whose ids fall at the ends of the words of the registry's
// listener bits hear about a deletion, in ascending class order.
TEST_F(ObjectManagerTest, WatchersHearInClassOrderWhateverTheirIds) {
    // 63 and 64 lie on either side of a boundary of both 32-bit and 64-bit words, 95 and 96 on
    // either side of one of 32-bit words only.
    const std::vector<ZM_CLASSID> late{63, 64, 95, 96};
    for (ZM_CLASSID c : late)
        ZMRegisterTestNodeClass({c, ZMCID_OBJECT, "Late Watcher", {kSource}});
    ZMUpdateClassHierarchy();
    // The watchers are made in the order 96, 63, 95, 64, with the one of class 32 last. An order
    // taken from creation or from object ids would therefore differ from the expected class order.
    for (ZM_CLASSID c : {late[3], late[0], late[2], late[1]})
        Create(c, ("watcher " + std::to_string(c)).c_str());
    Create(kWatcher, "watcher");
    Delete({Create(kSource, "source")->GetID()});
    Calls expected{"CheckPreDeletion watcher"};
    for (ZM_CLASSID c : late)
        expected.push_back("CheckPreDeletion watcher " + std::to_string(c));
    expected.push_back("PreDelete source");
    expected.push_back("CheckPostDeletion watcher");
    for (ZM_CLASSID c : late)
        expected.push_back("CheckPostDeletion watcher " + std::to_string(c));
    EXPECT_EQ(m_Log, expected);
}

// A watcher that, hearing of a deletion, creates the first object of a
// watcher class of a higher id: the new object hears of it too, as every
// object that exists when its class's turn comes, whether its class id lies
// beside the spawner's or among ids none of which had objects yet.
constexpr ZM_CLASSID kSpawner = 60;
// 61 shares the range 32 to 63 with the spawner's 60; 97 lies in 96 to 127, a range in which this
// test has no other class.
constexpr ZM_CLASSID kSpawnedClasses[] = {61, 97};

class SpawningWatcher : public ZMTestObject {
public:
    explicit SpawningWatcher(ZMContext *iContext) : ZMTestObject(iContext, kSpawner) {}
    // Only the check before a deletion is overridden, so the spawner leaves no line after one.
    // That is why the expected log has a CheckPostDeletion line for the spawned object alone.
    void CheckPreDeletion() override {
        if (s_Log)
            s_Log->push_back("CheckPreDeletion spawner");
        // Each spawner makes one object in its life. The pointer serves only as a mark that this
        // is done and is not followed later, so it does no harm once the spawned object is
        // deleted.
        if (!m_Spawned)
            m_Spawned = GetContext()->CreateObject(s_Spawned, "spawned");
    }
    // Static because the class's creation function builds the object from a context alone, which
    // leaves no way to pass a log or a class id to the constructor.
    static Calls *s_Log;
    static ZM_CLASSID s_Spawned;

private:
    ZMObject *m_Spawned = nullptr;
};
Calls *SpawningWatcher::s_Log = nullptr;
ZM_CLASSID SpawningWatcher::s_Spawned = 0;

// Handed to ZMClassRegister as a callback, this makes the spawner's class a listener to deletions
// of sources.
void RegisterSpawner() {
    ZMClassNeedNotificationFrom(kSpawner, kSource);
}

TEST_F(ObjectManagerTest, AWatcherCreatedByAnEarlierOneHearsOfTheSameDeletion) {
    ZMClassRegister(kSpawner, ZMCID_OBJECT, RegisterSpawner, ZMCreateObjectInstance<SpawningWatcher>,
                    ZMReleaseObjectInstance, nullptr, nullptr, nullptr);
    for (ZM_CLASSID spawned : kSpawnedClasses)
        ZMRegisterTestNodeClass({spawned, ZMCID_OBJECT, "Spawned", {kSource}});
    ZMUpdateClassHierarchy();
    SpawningWatcher::s_Log = &m_Log;
    for (ZM_CLASSID spawned : kSpawnedClasses)
        for (bool batch : {false, true}) {
            SpawningWatcher::s_Spawned = spawned;
            ZMObject *spawner = Create(kSpawner, "spawner");
            m_Log.clear();
            std::vector<ZM_ID> ids{Create(kSource, "source")->GetID()};
            // The extra bystander turns the deletion into a batch of two, since a single object is
            // carried out apart from larger batches and both ways have to reach the new watcher.
            if (batch)
                ids.push_back(Create(kBystander, "bystander")->GetID());
            Delete(ids);
            // The spawned object did not exist when the deletion began, yet it hears before the
            // source goes, because its class id is higher than the spawner's 60 and its turn is
            // still to come.
            Calls expected{"CheckPreDeletion spawner", "CheckPreDeletion spawned", "PreDelete source"};
            if (batch)
                expected.push_back("PreDelete bystander");
            expected.push_back("CheckPostDeletion spawned");
            EXPECT_EQ(m_Log, expected) << "class " << spawned << ", batch " << batch;
            ZMObject *made = m_Context->GetObjectByName("spawned");
            ASSERT_NE(made, nullptr);
            // Both go, so that the next round starts with a spawner that has made nothing yet and
            // the lookup by name finds only that round's object.
            Delete({spawner->GetID(), made->GetID()});
        }
    // m_Log ends with the fixture, so the static pointer must not outlive this test.
    SpawningWatcher::s_Log = nullptr;
}

TEST_F(ObjectManagerTest, AHeldClassListSurvivesClassesAddedLater) {
    Create(kSource, "first");
    // Callers may hold this pointer while classes are added. The test keeps it across five new
    // classes and compares the address at the end, so the list itself must not move when the table
    // of classes grows.
    const XArray<ZM_ID> *held = Manager().GetObjectsListByClassID(kSource);
    ASSERT_NE(held, nullptr);
    // Classes beyond the table the context was made with, each with an object.
    std::vector<ZM_CLASSID> late;
    for (int i = 0; i < 5; ++i) {
        late.push_back(ZMAllocateClassId());
        ZMRegisterTestNodeClass({late.back(), ZMCID_OBJECT, "Late"});
    }
    ZMUpdateClassHierarchy();
    EXPECT_EQ(Manager().GetObjectsCountByClassID(late.back()), 0);
    // A registered class without objects has an empty list, not a null one.
    ASSERT_NE(Manager().GetObjectsListByClassID(late.back()), nullptr);
    for (ZM_CLASSID c : late)
        Create(c);
    ZMObject *second = Create(kSource, "second");
    ASSERT_EQ(held, Manager().GetObjectsListByClassID(kSource));
    ASSERT_EQ(held->Size(), 2);
    EXPECT_EQ((*held)[1], second->GetID());
    EXPECT_EQ(Manager().GetObjectsCountByClassID(late.back()), 1);
    // One past the last registered class there is no list at all, and the answer is null.
    EXPECT_EQ(Manager().GetObjectsListByClassID(late.back() + 1), nullptr);
}

TEST_F(ObjectManagerTest, ClassListsAndTheirQueries) {
    ZMObject *a = Create(kSource, "a");
    ZMObject *b = Create(kDerivedSource, "b");
    ZMObject *c = Create(kSource, "c");
    ZMObject *d = Create(kSource, "d");
    // The ids are 1 for a, 2 for b, 3 for c and 4 for d; b is missing because a class list holds
    // only the objects of exactly that class.
    EXPECT_EQ(List(kSource), (std::vector<ZM_ID>{1, 3, 4}));
    Delete({a->GetID()});
    // The last id fills the hole.
    EXPECT_EQ(List(kSource), (std::vector<ZM_ID>{4, 3}));

    XObjectPointerArray objects;
    Manager().FillObjectListByType(kSource, objects, TRUE);
    // The class's own list comes first, in its order of 4 then 3, and the objects of derived
    // classes follow.
    EXPECT_EQ(std::vector<ZMObject *>(objects.Begin(), objects.End()), (std::vector<ZMObject *>{d, c, b}));
    objects.Resize(0);
    Manager().FillObjectListByType(kSource, objects, FALSE);
    EXPECT_EQ(objects.Size(), 2);

    ZM_ID ids[4] = {};
    // With a null destination nothing is copied and only the number is returned, so a caller can
    // size its array first.
    EXPECT_EQ(Manager().CopyObjectIDsByClass(kSource, TRUE, nullptr), 3);
    EXPECT_EQ(Manager().CopyObjectIDsByClass(kSource, TRUE, ids), 3);
    EXPECT_EQ(std::vector<ZM_ID>(ids, ids + 3), (std::vector<ZM_ID>{4, 3, 2}));
    EXPECT_EQ(Manager().CopyObjectIDsByClass(kSource, FALSE, ids), 2);
    EXPECT_EQ(Manager().CopyObjectIDsByClass(5000, TRUE, ids), 0);
    // Class ids outside the table, negative or too large, give a count of 0, an empty copy or a
    // null list.
    EXPECT_EQ(Manager().GetObjectsCountByClassID(-1), 0);
    EXPECT_EQ(Manager().GetObjectsListByClassID(5000), nullptr);
}

TEST_F(ObjectManagerTest, NameLookupsContinueAfterThePreviousObject) {
    ZMObject *first = Create(kSource, "Cube");
    Create(kBystander, "Sphere");
    ZMObject *derived = Create(kDerivedSource, "Cube");
    ZMObject *third = Create(kSource, "Cube");
    Create(kSource);

    EXPECT_EQ(Manager().GetObjectByName("Cube", nullptr), first);
    // This lookup goes by rising id over all classes: the cubes are 1, 3 and 4, so after the first
    // comes the derived one.
    EXPECT_EQ(Manager().GetObjectByName("Cube", first), derived);
    EXPECT_EQ(Manager().GetObjectByName("Cube", third), nullptr);
    // Names are compared with case, and a null name finds nothing.
    EXPECT_EQ(Manager().GetObjectByName("cube", nullptr), nullptr);
    EXPECT_EQ(Manager().GetObjectByName(nullptr, nullptr), nullptr);

    EXPECT_EQ(Manager().GetObjectByNameAndClass("Cube", kSource, nullptr), first);
    EXPECT_EQ(Manager().GetObjectByNameAndClass("Cube", kSource, first), third);
    EXPECT_EQ(Manager().GetObjectByNameAndClass("Cube", kSource, third), nullptr);
    // A previous object outside the class's list ends the search.
    EXPECT_EQ(Manager().GetObjectByNameAndClass("Cube", kSource, derived), nullptr);

    EXPECT_EQ(Manager().GetObjectByNameAndParentClass("Cube", kSource, nullptr), first);
    // Here the order is by class and not by id. The source with id 4 comes before the derived
    // source with id 3, because the class's own list is finished before those of derived classes.
    EXPECT_EQ(Manager().GetObjectByNameAndParentClass("Cube", kSource, first), third);
    EXPECT_EQ(Manager().GetObjectByNameAndParentClass("Cube", kSource, third), derived);
    EXPECT_EQ(Manager().GetObjectByNameAndParentClass("Cube", kSource, derived), nullptr);
    EXPECT_EQ(Manager().GetObjectByNameAndParentClass("Sphere", kSource, nullptr), nullptr);
}

TEST_F(ObjectManagerTest, DestroyingEverythingSparesTheObjectsThatMustStay) {
    ZMTestBehaviorLibrary behaviors;
    // These take ids 1 to 9. The third is a plain object, so that more than one class has to be
    // emptied.
    for (int i = 0; i < 9; ++i)
        Create(i == 2 ? ZMCID_OBJECT : kSource);
    ZMObject *kept = m_Context->GetObject(7);
    kept->ModifyObjectFlags(ZM_OBJECT_NOTTOBEDELETED, 0);
    kept->SetAppData(&m_Log);
    // Behaviors are released first, from the highest id down.
    ZMObject *behaviorA = ZMTestObject::Create(m_Context, ZMCID_BEHAVIOR);
    ZMObject *behaviorB = ZMTestObject::Create(m_Context, ZMCID_BEHAVIOR);
    ZM_ID ids[2] = {behaviorA->GetID(), behaviorB->GetID()};
    // Leaves a freed id waiting when everything is deleted. If it were kept, the first object made
    // afterwards would get 4 and not 8.
    Delete({4}, ZM_DELETION_FREEID);

    EXPECT_EQ(Manager().DeleteAllObjects(), ZMERR_OK);
    EXPECT_EQ(behaviors.GetReleasedBehaviors(), (std::vector<ZM_ID>{ids[1], ids[0]}));
    EXPECT_FALSE(m_Context->IsInClearAll());
    // The count is the highest id in use and not the number of living objects: one object is left,
    // and its id is 7.
    EXPECT_EQ(Manager().GetObjectsCount(), 7);
    EXPECT_EQ(m_Context->GetObject(7), kept);
    EXPECT_EQ(List(kSource), (std::vector<ZM_ID>{7}));
    // The survivor keeps its id and its place in the class list, but its application data is
    // cleared.
    EXPECT_EQ(kept->GetAppData(), nullptr);
    // Freed ids were forgotten: new ids continue after the survivor.
    EXPECT_EQ(Create(kSource)->GetID(), 8u);

    // The flag spares the object only from DeleteAllObjects. Destroyed by name of its pointer it
    // does go, and with an empty table the ids start from 1 again.
    m_Context->DestroyObject(kept);
    EXPECT_EQ(Manager().DeleteAllObjects(), ZMERR_OK);
    EXPECT_EQ(Create(kSource)->GetID(), 1u);
}

TEST_F(ObjectManagerTest, DeletionsAskedForWhileEverythingGoesAreIgnored) {
    ZMObject *object = Create(kSource, "x");
    m_Context->SetInClearAll(TRUE);
    EXPECT_EQ(Delete({object->GetID()}), ZMERR_OK);
    // An empty batch is otherwise refused as an invalid parameter. While everything is being
    // deleted, the answer is ZMERR_OK before the arguments matter.
    EXPECT_EQ(Delete({}), ZMERR_OK);
    m_Context->SetInClearAll(FALSE);
    EXPECT_EQ(m_Context->GetObject(1), object);
    EXPECT_TRUE(m_Log.empty());
}

TEST_F(ObjectManagerTest, DeferredDeletionsHappenOnceAtTheEndOfTheFrame) {
    AddProtocolManager();
    ZMObject *a = Create(kSource, "a");
    ZMObject *b = Create(kSource, "b");
    ZMObject *c = Create(kSource, "c");
    m_Context->SetDeferredDestruction(TRUE);
    // Requests are gathered by their options. This one is made first but goes last, since
    // ZM_DELETION_FREEID puts it in another list than a and b. Object a is asked for twice and
    // goes once.
    EXPECT_EQ(m_Context->DestroyObject(c, ZM_DELETION_FREEID), ZMERR_OK);
    EXPECT_EQ(m_Context->DestroyObject(a), ZMERR_OK);
    EXPECT_EQ(m_Context->DestroyObject(a), ZMERR_OK);
    EXPECT_EQ(m_Context->DestroyObject(b), ZMERR_OK);
    // Until the end of the frame the object can still be found and nobody has been told.
    EXPECT_EQ(m_Context->GetObject(1), a);
    EXPECT_TRUE(m_Log.empty());
    m_Context->SetDeferredDestruction(FALSE);

    m_Context->ExecuteManagersPostProcess();
    // List 0 first (one batch), then list 1.
    EXPECT_EQ(m_Log, (Calls{"SequenceToBeDeleted 1 2", "PreDelete a", "PreDelete b", "SequenceDeleted 1 2",
                            "SequenceToBeDeleted 3", "PreDelete c", "SequenceDeleted 3"}));
    EXPECT_EQ(m_Context->GetObject(1), nullptr);
    // The option was kept with the request: 3 was freed, while 1 and 2 are retired.
    EXPECT_EQ(Create(kSource)->GetID(), 3u);
    m_Log.clear();
    // The lists were emptied by the first pass, so a second one has nothing to do.
    m_Context->ExecuteManagersPostProcess();
    EXPECT_TRUE(m_Log.empty());
}

TEST_F(ObjectManagerTest, DeferredRequestsKeepTheirOwnOptions) {
    ZMObject *target = Create(kSource, "target");
    ZMTestNode *holder = static_cast<ZMTestNode *>(Create(kSource, "holder"));
    holder->LinkTo(target);
    ZMDependencies follow;
    // One entry for each registered class, all 0 except that of kSource, which makes the deletion
    // of the holder take its linked target along.
    follow.m_Options.Resize(ZMGetClassCount());
    follow.m_Options.Fill(0);
    follow.m_Options[kSource] = 1;
    m_Context->SetDeferredDestruction(TRUE);
    m_Context->DestroyObject(holder, 0, &follow);
    m_Context->SetDeferredDestruction(FALSE);
    // The waiting request is not filed under the caller's own structure, so the caller may change
    // or drop that structure.
    EXPECT_EQ(Manager().FindDeferredDeletion(&follow, 0), nullptr);
    // Changed after the request was made. If the request still read this structure, the target
    // would stay; it has to go with the holder.
    follow.m_Options[kSource] = 0;

    // The id is read now because the object behind the pointer is gone after the next call.
    ZM_ID targetID = target->GetID();
    m_Context->ExecuteManagersPostProcess();
    EXPECT_EQ(m_Context->GetObject(targetID), nullptr);
}

TEST_F(ObjectManagerTest, DynamicObjectsGoAtResetOrOnRequest) {
    Create(kSource, "static");
    Create(kSource, "first", ZM_CREATION_DYNAMIC);
    ZMObject *made = Create(kSource, "made");
    m_Context->SetObjectDynamic(made, TRUE);
    // Setting the flag a second time must not enter the object twice: the count stays at 2.
    m_Context->SetObjectDynamic(made, TRUE);
    EXPECT_EQ(Manager().GetDynamicObjectCount(), 2);
    m_Context->ExecuteManagersOnReset();
    EXPECT_EQ(Manager().GetDynamicObjectCount(), 0);
    EXPECT_EQ(m_Context->GetObjectByName("first"), nullptr);
    EXPECT_EQ(m_Context->GetObjectByName("made"), nullptr);
    EXPECT_NE(m_Context->GetObjectByName("static"), nullptr);

    ZMObject *kept = Create(kSource, "kept", ZM_CREATION_DYNAMIC);
    m_Context->SetObjectDynamic(kept, FALSE);
    // Clearing the dynamic state takes the leave to reuse the id with it.
    EXPECT_FALSE(kept->GetObjectFlags() & ZM_OBJECT_FREEID);
    Create(kSource, "second", ZM_CREATION_DYNAMIC);
    // The end of a frame alone does not remove dynamic objects; it takes a request or a reset.
    m_Context->ExecuteManagersPostProcess();
    EXPECT_NE(m_Context->GetObjectByName("second"), nullptr);
    // A request limited to a scene leaves the dynamic objects it does not
    // hold; one for all is carried out.
    ZMScene *scene = new (ZMAllocateObjectBlock(m_Context, sizeof(ZMScene))) ZMScene(m_Context);
    m_Context->RequestDynamicObjectsCleanup(scene);
    m_Context->ExecuteManagersPostProcess();
    EXPECT_NE(m_Context->GetObjectByName("second"), nullptr);
    m_Context->DestroyObject(scene);
    m_Context->RequestDynamicObjectsCleanup(nullptr);
    m_Context->ExecuteManagersPostProcess();
    EXPECT_EQ(m_Context->GetObjectByName("second"), nullptr);
    // This object was made dynamic but lost that state above, so the general request passes it by.
    EXPECT_NE(m_Context->GetObjectByName("kept"), nullptr);
}

// A class whose release function, once the object is gone, clears the
// dynamic flag of another object while the deletion is still under way.
constexpr ZM_CLASSID kUnflagging = 36;
// Read by the release function below, which is registered as a plain function and has no other way
// to reach the test's data. Null means there is nothing to clear.
ZMObject *g_Unflagged = nullptr;

class UnflaggingObject : public ZMTestObject {
public:
    explicit UnflaggingObject(ZMContext *iContext) : ZMTestObject(iContext, kUnflagging) {}
};

void ReleaseUnflagging(YxMemoryManager *iMemory, ZMObject *iObject) {
    // The context has to be read first, because the object must not be touched once it has been
    // released.
    ZMContext *context = iObject->GetContext();
    ZMReleaseObjectInstance(iMemory, iObject);
    if (g_Unflagged)
        context->SetObjectDynamic(g_Unflagged, FALSE);
}

TEST_F(ObjectManagerTest, AReleaseThatClearsAnotherDynamicFlagLosesNoDynamicObject) {
    ZMClassRegister(kUnflagging, ZMCID_OBJECT, nullptr, ZMCreateObjectInstance<UnflaggingObject>,
                    ReleaseUnflagging, nullptr, nullptr, nullptr);
    ZMUpdateClassHierarchy();
    for (bool batch : {false, true}) {
        // A fresh context for each round gives the same ids and an empty dynamic list to both ways
        // of deleting.
        delete m_Context;
        m_Context = new ZMTestContext;
        // The cleared entry lies before the deleted one's: the entries after it move.
        g_Unflagged = Create(kSource, "unflagged", ZM_CREATION_DYNAMIC);
        // The dynamic list holds unflagged, deleted, third and fourth, at positions 0 to 3.
        // Clearing the first during the release shifts the rest, so a position of 1 noted
        // beforehand would no longer name the deleted object, and removing by it could lose
        // another one.
        ZMObject *deleted = Create(kUnflagging, "deleted", ZM_CREATION_DYNAMIC);
        const ZM_ID third = Create(kSource, "third", ZM_CREATION_DYNAMIC)->GetID();
        const ZM_ID fourth = Create(kSource, "fourth", ZM_CREATION_DYNAMIC)->GetID();
        std::vector<ZM_ID> ids{deleted->GetID()};
        if (batch)
            ids.push_back(Create(kBystander, "also deleted", ZM_CREATION_DYNAMIC)->GetID());
        EXPECT_EQ(Delete(ids), ZMERR_OK);
        EXPECT_FALSE(g_Unflagged->IsDynamic()) << "batch " << batch;
        // The pointer is reset before this context goes, so that a release later on cannot reach
        // an object that no longer exists.
        g_Unflagged = nullptr;

        std::vector<ZM_ID> dynamic;
        for (int i = 0; i < Manager().GetDynamicObjectCount(); ++i)
            dynamic.push_back(Manager().GetDynamicObjectID(i));
        // Only the contents matter here; removals may leave the list in another order.
        std::sort(dynamic.begin(), dynamic.end());
        EXPECT_EQ(dynamic, (std::vector<ZM_ID>{third, fourth})) << "batch " << batch;
        // The reset deletes what the dynamic list names, so a lost entry would show up as an
        // object that stays.
        m_Context->ExecuteManagersOnReset();
        EXPECT_EQ(m_Context->GetObject(third), nullptr) << "batch " << batch;
        EXPECT_EQ(m_Context->GetObject(fourth), nullptr) << "batch " << batch;
        EXPECT_NE(m_Context->GetObjectByName("unflagged"), nullptr) << "batch " << batch;
    }
}

TEST_F(ObjectManagerTest, LoadRemapTurnsFileIndicesIntoIds) {
    ZMObject *object = Create(kSource);
    // Outside a load an id stands for itself.
    EXPECT_EQ(Manager().GetRealID(5), 5u);
    Manager().StartLoadRemap(3);
    // During a load the answer is 0 for an index that has no object yet, whether it is negative,
    // past the table or just not filled.
    EXPECT_EQ(Manager().GetRealID(5), 0u);
    EXPECT_EQ(Manager().GetRealID(-1), 0u);
    EXPECT_EQ(Manager().GetRealID(1), 0u);
    Manager().SetLoadedObject(object, 1);
    // One object may be entered under more than one index. 3 equals the count the table was
    // started with, and nothing below reads it back.
    Manager().SetLoadedObject(object, 3);
    EXPECT_EQ(Manager().GetRealID(1), object->GetID());
    // A second start keeps the table in use.
    Manager().StartLoadRemap(10);
    EXPECT_EQ(Manager().GetRealID(1), object->GetID());
    EXPECT_EQ(Manager().GetRealID(5), 0u);
    // A null object takes the entry back to 0.
    Manager().SetLoadedObject(nullptr, 1);
    EXPECT_EQ(Manager().GetRealID(1), 0u);
    Manager().EndLoadRemap();
    // With the table gone, ids stand for themselves again.
    EXPECT_EQ(Manager().GetRealID(1), 1u);
}

// A load that makes room for its objects up front, for fewer of them than
// the table already holds, for more than it takes at once and for more than
// the room it made: every object keeps the next id and is found under it.
TEST_F(ObjectManagerTest, ObjectsMadeDuringALoadTakeTheNextIds) {
    // With 2500 objects made for the first two counts and 6000 for the rest, the counts 0, 10 and
    // 5000 promise fewer objects than arrive, and the last two, 65539 and 1048579, promise far
    // more.
    for (int fileCount : {0, 10, 5000, (1 << 16) + 3, (1 << 20) + 3}) {
        SCOPED_TRACE(fileCount);
        const int made = fileCount < 5000 ? 2500 : 6000;
        Manager().StartLoadRemap(fileCount);
        std::vector<ZMObject *> objects;
        // The count includes ids whose objects are gone. The first round starts at 1 and the
        // second at 2501, as destroying the 2500 objects did not free their ids.
        const ZM_ID first = static_cast<ZM_ID>(Manager().GetObjectsCount()) + 1;
        for (int i = 0; i < made; ++i)
            objects.push_back(Create(kSource, i % 2 ? "Odd" : nullptr));
        Manager().EndLoadRemap();
        for (int i = 0; i < made; ++i) {
            ASSERT_EQ(objects[i]->GetID(), first + static_cast<ZM_ID>(i));
            ASSERT_EQ(Manager().GetObject(objects[i]->GetID()), objects[i]);
        }
        // Room made in advance must not make an id look used: the one after the last object names
        // nothing.
        EXPECT_EQ(Manager().GetObject(first + static_cast<ZM_ID>(made)), nullptr);
        EXPECT_EQ(Manager().GetObjectsCountByClassID(kSource), made);
        for (ZMObject *object : objects)
            m_Context->DestroyObject(object);
        EXPECT_EQ(Manager().GetObjectsCountByClassID(kSource), 0);
        // Half of the objects shared this name, and none of them may be found once they are all
        // destroyed.
        EXPECT_EQ(m_Context->GetObjectByName("Odd"), nullptr);
    }
}

TEST_F(ObjectManagerTest, SceneAndGroupIndicesTakeTheFirstFreeOne) {
    EXPECT_EQ(Manager().AllocateSceneIndex(), 0);
    EXPECT_EQ(Manager().AllocateSceneIndex(), 1);
    Manager().ReleaseSceneIndex(0);
    EXPECT_EQ(Manager().AllocateSceneIndex(), 0);
    EXPECT_EQ(Manager().AllocateGroupIndex(), 0);
    // Forty indices are taken in all, so that 33, given back below, lies past the first 32.
    for (int i = 1; i < 40; ++i)
        EXPECT_EQ(Manager().AllocateGroupIndex(), i);
    Manager().ReleaseGroupIndex(33);
    EXPECT_EQ(Manager().AllocateGroupIndex(), 33);
}

// Indices given back, in any order, are taken again lowest first, and only
// then new ones; giving back an index never taken changes nothing.
TEST_F(ObjectManagerTest, GivenBackIndicesAreTakenAgainLowestFirst) {
    for (int i = 0; i < 70; ++i)
        ASSERT_EQ(Manager().AllocateGroupIndex(), i);
    for (int index : {64, 7, 31, -1, 500})
        Manager().ReleaseGroupIndex(index);
    // 7, 31 and 64 come back in rising order although they were given back as 64, 7, 31. Then the
    // new indices 70 and 71 follow, with no trace of -1 or 500.
    for (int expected : {7, 31, 64, 70, 71})
        EXPECT_EQ(Manager().AllocateGroupIndex(), expected);
    Manager().ReleaseGroupIndex(0);
    // Group index 0 has just been given back, but this 0 comes from the scenes' own set: the group
    // index is still free on the next line. With no other group index free, 72 follows as a new
    // one.
    EXPECT_EQ(Manager().AllocateSceneIndex(), 0) << "scene indices are counted apart";
    EXPECT_EQ(Manager().AllocateGroupIndex(), 0);
    EXPECT_EQ(Manager().AllocateGroupIndex(), 72);
}

TEST_F(ObjectManagerTest, SingleActivityRecords) {
    ZMObject *object = Create(kSource);
    ZMDWORD value = 0;
    // An object without a record and a null object both answer FALSE.
    EXPECT_FALSE(Manager().GetSingleActivity(object, value));
    EXPECT_FALSE(Manager().GetSingleActivity(nullptr, value));
    Manager().SetSingleActivity(object, 7);
    EXPECT_TRUE(Manager().GetSingleActivity(object, value));
    EXPECT_EQ(value, 7u);
    // The mask picks two flag bits, 0x20000 and 0x8000. Of these only ZM_OBJECT_SINGLEACTIVITY may
    // be set here, whereas with the variable below set to 1 both are.
    EXPECT_EQ(object->GetObjectFlags() & 0x28000, ZMDWORD(ZM_OBJECT_SINGLEACTIVITY));
    Manager().RemoveSingleActivity(object);
    EXPECT_FALSE(Manager().GetSingleActivity(object, value));
    EXPECT_FALSE(object->GetObjectFlags() & ZM_OBJECT_SINGLEACTIVITY);

    // The variable is read when the record is made. A record made while it is 1 outlives
    // RemoveSingleActivity, so the value 9 can still be fetched.
    m_Context->GetVariableManager()->SetValue("Compatibility/KeepSAS", 1);
    Manager().SetSingleActivity(object, 9);
    EXPECT_EQ(object->GetObjectFlags() & 0x28000, 0x28000u);
    Manager().RemoveSingleActivity(object);
    EXPECT_TRUE(Manager().GetSingleActivity(object, value));
    EXPECT_EQ(value, 9u);
}

TEST_F(ObjectManagerTest, RootEntitiesAreTheOnesWithoutParent) {
    ZMRegisterTestNodeClass({ZMCID_3DENTITY, ZMCID_OBJECT, "3D Entity"});
    ZMRegisterTestNodeClass({40, ZMCID_3DENTITY, "Character"});
    ZMUpdateClassHierarchy();
    ZMTestEntity *root = ZMTestEntity::Create(m_Context);
    ZMTestEntity *child = ZMTestEntity::Create(m_Context, root);
    ZMTestEntity *character = ZMTestEntity::Create(m_Context, nullptr, 40);
    // The entities come from ZMTestEntity and not from CreateObject, so the manager is told of
    // them by hand.
    for (ZMObject *entity :
         {static_cast<ZMObject *>(root), static_cast<ZMObject *>(child), static_cast<ZMObject *>(character)})
        Manager().RecordNewObject(entity);

    XObjectPointerArray roots;
    {
        // The block bounds the life of the library object, so that after its end there is no
        // entity library link and the second half can run without one.
        ZMTestEntityLibrary entities;
        EXPECT_EQ(Manager().FillRootEntityList(roots), ZMERR_OK);
        // The child is left out because the library knows its parent. The 3D entities come before
        // the class derived from them.
        EXPECT_EQ(std::vector<ZMObject *>(roots.Begin(), roots.End()),
                  (std::vector<ZMObject *>{root, character}));
    }
    // Without the entities library nobody knows parents: every entity is a root.
    ASSERT_EQ(ZMGetEntityLibraryLink(), nullptr);
    roots.Clear();
    EXPECT_EQ(Manager().FillRootEntityList(roots), ZMERR_OK);
    EXPECT_EQ(std::vector<ZMObject *>(roots.Begin(), roots.End()),
              (std::vector<ZMObject *>{root, child, character}));
}

TEST_F(ObjectManagerTest, RegistrationIsAnsweredWithoutFollowingThePointer) {
    ZMObject *object = Create(kSource);
    EXPECT_TRUE(m_Context->IsObjectValid(object));
    EXPECT_FALSE(m_Context->IsObjectValid(nullptr));
    m_Context->DestroyObject(object);
    // The pointer dangles here. The answer has to come from comparing it with the registered
    // objects, since reading through it would touch released memory.
    EXPECT_FALSE(m_Context->IsObjectValid(object));
}

TEST_F(ObjectManagerTest, TheMemoryReportDescribesTheTables) {
    ScratchFolder folder;
    Create(kSource, "Cube");
    std::string path = folder / "report.txt";
    ASSERT_TRUE(Manager().WriteMemoryReport(path.c_str(), FALSE));
    std::string report = ScratchFolder::Read(path);
    // A position of 0 means that the report begins with this text.
    EXPECT_EQ(
        report.find("Memory Report of Object Managers Members\n\nm_ObjectArray : 1 elements 4 Bytes\n\n"),
        0u);
    EXPECT_NE(report.find("m_LoadID is empty which is normal\n\n"), std::string::npos);
    EXPECT_NE(report.find("m_IDByClass[30,Source] in use : 16 Bytes  1 objects in that Array\n"),
              std::string::npos);
    EXPECT_NE(report.find("m_ScenesMask allocated : 8 Bytes\n"), std::string::npos);
    EXPECT_EQ(report.find("Dumping All objects"), std::string::npos);
    EXPECT_NE(report.find("GRAND TOTAL : "), std::string::npos);

    // Left open while the report is written, so that the load table is not empty.
    Manager().StartLoadRemap(2);
    // Switching the deferral off again does not carry out the request. The deletion is still
    // waiting when the report is written, so the object appears both in the deferred list and in
    // the dump.
    m_Context->SetDeferredDestruction(TRUE);
    m_Context->DestroyObjectByID(1);
    m_Context->SetDeferredDestruction(FALSE);
    ASSERT_TRUE(Manager().WriteMemoryReport(path.c_str(), TRUE));
    report = ScratchFolder::Read(path);
    EXPECT_NE(report.find("m_LoadID is not empty which is NOT normal\n\n"), std::string::npos);
    EXPECT_NE(report.find("m_DeferredDeletions[0][0]->m_Objects allocated : "), std::string::npos);
    EXPECT_NE(report.find("m_DeferredDeletions is NULL\n"), std::string::npos);
    EXPECT_NE(
        report.find("Class Source 1 objects\n\tSource 1 Cube 25\nTotal of 25 Bytes for Class Source\n\n"),
        std::string::npos);
    Manager().EndLoadRemap();
    // The folder "missing" was not made, so the file cannot be opened and the report answers
    // FALSE.
    EXPECT_FALSE(Manager().WriteMemoryReport((folder / "missing/report.txt").c_str(), FALSE));
}

// Ten thousand objects of mixed classes, some dynamic, made and destroyed in
// random batches: the tables end empty and consistent.
TEST_F(ObjectManagerTest, TenThousandObjectsLeaveNothingBehind) {
    // A fixed seed makes a failure repeat with the same standard library.
    std::mt19937 random(20260612);
    const ZM_CLASSID classes[] = {kSource, kDerivedSource, kWatcher, kDerivedWatcher, kBystander};
    std::vector<ZM_ID> alive;
    // The ids that may come back: those freed by option and those of dynamic objects.
    std::set<ZM_ID> freed;
    int made = 0;
    while (made < 10000 || !alive.empty()) {
        // Until ten thousand are made, about seven steps in eight create and the others delete.
        // After that only deletions remain, until nothing is alive.
        if (made < 10000 && (alive.empty() || random() % 8 != 0)) {
            ZMDWORD options = random() % 4 == 0 ? ZM_CREATION_DYNAMIC : 0;
            ZMTestNode *node = static_cast<ZMTestNode *>(Create(classes[random() % 5], "node", options));
            ASSERT_NE(node, nullptr);
            // A new object takes either a freed id, which then leaves the set, or a new one, which
            // is equal to the manager's count right after the creation.
            ASSERT_EQ(freed.erase(node->GetID()) == 1 || node->GetID() == ZM_ID(Manager().GetObjectsCount()),
                      true);
            if (!alive.empty())
                node->LinkTo(m_Context->GetObject(alive[random() % alive.size()]));
            alive.push_back(node->GetID());
            ++made;
            continue;
        }
        std::shuffle(alive.begin(), alive.end(), random);
        // Between 1 and 10 ids from the end of the shuffled list, but no more than are alive.
        size_t count = std::min<size_t>(alive.size(), 1 + random() % 10);
        std::vector<ZM_ID> batch(alive.end() - count, alive.end());
        alive.resize(alive.size() - count);
        ZMDWORD flags = random() % 2 ? ZM_DELETION_FREEID : 0;
        // Worked out before the deletion, because the dynamic flag can only be read while the
        // object exists.
        for (ZM_ID id : batch)
            if (flags || m_Context->GetObject(id)->IsDynamic())
                freed.insert(id);
        ASSERT_EQ(Delete(batch, flags), ZMERR_OK);
    }
    for (ZM_CLASSID c : classes)
        EXPECT_EQ(Manager().GetObjectsCountByClassID(c), 0) << c;
    EXPECT_EQ(Manager().GetDynamicObjectCount(), 0);
    int highest = Manager().GetObjectsCount();
    for (int id = 0; id <= highest; ++id)
        EXPECT_EQ(m_Context->GetObject(id), nullptr) << id;
    // Exactly the freed ids come back, each once, before new ones.
    ASSERT_FALSE(freed.empty());
    // The size is kept beforehand, since each round takes one id out of the set.
    size_t expected = freed.size();
    for (size_t i = 0; i < expected; ++i)
        EXPECT_EQ(freed.erase(Create(kSource)->GetID()), 1u);
    EXPECT_EQ(Create(kSource)->GetID(), ZM_ID(highest + 1));
}

// A manager that destroys a chosen object as soon as it hears that a batch
// goes, as a manager dropping what refers to the deleted objects may do.
class DestroyingManager : public ZMBaseManager {
public:
    explicit DestroyingManager(ZMContext *iContext)
        : ZMBaseManager(iContext, ZMGUID(0x5EA, 2), "Destroying") {}
    void DestroyNext(ZM_ID iID) { m_Next = iID; }
    ZMDWORD GetValidFunctionsMask() override { return ZM_MANAGER_SEQUENCETOBEDELETED; }
    ZMERROR SequenceToBeDeleted(ZM_ID *, int) override {
        ZM_ID next = m_Next;
        // Cleared before the nested deletion, which tells the managers too and so comes back to
        // this method. With the id still set, the calls would go on without end.
        m_Next = 0;
        if (next)
            m_Context->GetObjectManager()->DeleteObjects(&next, 1, 0);
        return ZMERR_OK;
    }

private:
    ZM_ID m_Next = 0;
};

// What a deletion leaves behind and what it told on the way.
struct DeletionOutcome {
    Calls log;
    std::map<ZM_CLASSID, std::vector<ZM_ID>> lists;
    std::vector<ZM_ID> dynamic;
    // One line for each living object: id, name, flags and a 1 if its name can still be looked up.
    std::vector<std::string> survivors;
    // The ids of three objects made afterwards, which show whether an id was freed and in what
    // order freed ids come back.
    std::vector<ZM_ID> nextIDs;
};

// A batch of one object is carried out apart from larger ones: it must do
// exactly what the batch of the same object with an id naming nothing does
// (such an id is skipped at every step but the managers' sequences).
TEST_F(ObjectManagerTest, OneObjectGoesAsInABatchWithAnIdOfNothing) {
    // Far above the ids a run reaches, so it names no object.
    constexpr ZM_ID kNothing = 9999;
    struct Case {
        const char *name;
        ZMDWORD flags;
        // Makes the objects around the one to delete and returns it.
        std::function<ZMObject *(DestroyingManager &)> make;
    };
    const Case cases[] = {
        {"a watched source in the middle of its list", 0,
         [this](DestroyingManager &) { return Create(kSource, "s2"); }},
        {"the last object of its list", ZM_DELETION_FREEID,
         [this](DestroyingManager &) { return Create(kWatcher, "last watcher"); }},
        {"without notification", ZM_DELETION_NONOTIFICATION,
         [this](DestroyingManager &) { return Create(kDerivedSource, "d"); }},
        {"a dynamic object among dynamic ones", ZM_DELETION_FREEID,
         [this](DestroyingManager &) {
             // The dynamic list already begins with s1, so this object lies in the middle of it,
             // with two more entries after it.
             ZMObject *first = Create(kSource, "dynamic", ZM_CREATION_DYNAMIC);
             Create(kBystander, "dynamic bystander", ZM_CREATION_DYNAMIC);
             Create(kSource, "dynamic", ZM_CREATION_DYNAMIC);
             return first;
         }},
        {"a dynamic object while a manager destroys another", 0,
         [this](DestroyingManager &iManager) {
             ZMObject *first = Create(kSource, "dynamic", ZM_CREATION_DYNAMIC);
             ZMObject *second = Create(kSource, "dynamic", ZM_CREATION_DYNAMIC);
             Create(kWatcher, "dynamic watcher", ZM_CREATION_DYNAMIC);
             // The second object goes while the deletion of the first has only begun, which shifts
             // the dynamic list under it.
             iManager.DestroyNext(second->GetID());
             return first;
         }},
        {"an object a manager destroys meanwhile", 0,
         [this](DestroyingManager &iManager) {
             ZMObject *object = Create(kSource, "destroyed twice", ZM_CREATION_DYNAMIC);
             // The nested deletion takes the very object the outer one was asked for, so the outer
             // one finds its id naming nothing in the steps that are left.
             iManager.DestroyNext(object->GetID());
             return object;
         }},
        {"beside an object flagged by hand", 0,
         [this](DestroyingManager &) {
             ZMObject *flagged = Create(kSource, "flagged");
             ZMObject *deleted = Create(kSource, "deleted");
             Create(kSource, "after");
             // The flag marks the object as going although it is not in the batch. Sweeping its
             // class list drops such objects as well, and one object alone must have the same
             // effect.
             flagged->ModifyObjectFlags(ZM_OBJECT_TOBEDELETED, 0);
             return deleted;
         }},
        {"half dynamic, then giving its id back", ZM_DELETION_FREEID,
         [this](DestroyingManager &) {
             ZMObject *object = Create(kSource, "half");
             // Takes the id-freeing part out of the dynamic flags, so that here only the
             // deletion's own option gives the id back.
             object->ModifyObjectFlags(ZM_OBJECT_DYNAMIC & ~ZM_OBJECT_FREEID, 0);
             return object;
         }},
        {"with application data and an activity record", 0,
         [this](DestroyingManager &) {
             ZMObject *object = Create(kWatcher, "recorded");
             // Any pointer that is not null would do; the test does not read it back.
             object->SetAppData(this);
             Manager().SetSingleActivity(object, 3);
             return object;
         }},
        {"an object nobody watches", 0, [this](DestroyingManager &) { return Create(kBystander, "nobody"); }},
    };

    // Carries out one case in a new context, so that ids start from 1 and the two runs differ only
    // in the added id. What it returns can be compared member by member.
    auto run = [&](const Case &iCase, bool iWithNothing) {
        delete m_Context;
        m_Context = new ZMTestContext;
        m_Log.clear();
        AddProtocolManager();
        DestroyingManager *destroying = new DestroyingManager(m_Context);
        m_Context->RegisterNewManager(destroying);
        Create(kWatcher, "watcher");
        Create(kSource, "s1", ZM_CREATION_DYNAMIC);
        Create(kDerivedWatcher, "derived watcher");
        Create(kSource, "s3");
        ZMObject *object = iCase.make(*destroying);
        // Made after the object to delete, so that a source lies between other entries of its list
        // and its place has to be filled by the last one.
        Create(kSource, "s4");
        m_Log.clear();
        std::vector<ZM_ID> batch{object->GetID()};
        if (iWithNothing)
            batch.push_back(kNothing);
        EXPECT_EQ(Delete(batch, iCase.flags), ZMERR_OK);

        DeletionOutcome outcome;
        for (std::string line : m_Log) {
            // Cuts the line at the added id: "SequenceToBeDeleted 5 9999" becomes
            // "SequenceToBeDeleted 5". This works because the id is last in the batch.
            size_t nothing = line.find(" " + std::to_string(kNothing));
            outcome.log.push_back(nothing == std::string::npos ? line : line.erase(nothing));
        }
        for (ZM_CLASSID c : {kSource, kDerivedSource, kWatcher, kDerivedWatcher, kBystander})
            outcome.lists[c] = List(c);
        for (int i = 0; i < Manager().GetDynamicObjectCount(); ++i)
            outcome.dynamic.push_back(Manager().GetDynamicObjectID(i));
        for (int id = 1; id <= Manager().GetObjectsCount(); ++id)
            if (ZMObject *survivor = m_Context->GetObject(id))
                outcome.survivors.push_back(
                    std::to_string(id) + " " + (survivor->GetName() ? survivor->GetName() : "") + " " +
                    std::to_string(survivor->GetObjectFlags()) + " " +
                    std::to_string(m_Context->GetObjectByName(survivor->GetName()) != nullptr));
        for (int i = 0; i < 3; ++i)
            outcome.nextIDs.push_back(Create(kBystander)->GetID());
        return outcome;
    };
    for (const Case &c : cases) {
        DeletionOutcome alone = run(c, false);
        DeletionOutcome batch = run(c, true);
        EXPECT_EQ(alone.log, batch.log) << c.name;
        EXPECT_EQ(alone.lists, batch.lists) << c.name;
        EXPECT_EQ(alone.dynamic, batch.dynamic) << c.name;
        EXPECT_EQ(alone.survivors, batch.survivors) << c.name;
        EXPECT_EQ(alone.nextIDs, batch.nextIDs) << c.name;
        // The deletion told someone: the comparison has something to compare.
        EXPECT_FALSE(alone.log.empty()) << c.name;
    }
}

// The lists and lookups of the manager against a model that follows the
// plain algorithms: a walk over ids or lists for names, a front-to-back scan
// that moves the last entry into each hole for deletions.
class ObjectModel {
public:
    explicit ObjectModel(ZMContext *iContext) : m_Context(iContext) {}

    // Has to be called for each object right after its creation, as the order of the calls is the
    // order of the lists.
    void Created(ZMObject *iObject) {
        m_Lists[iObject->GetClassID()].push_back(iObject->GetID());
        if (iObject->IsDynamic())
            m_Dynamic.push_back(iObject->GetID());
    }
    // Before the batch goes: the entries the scan will drop.
    std::set<ZM_ID> BadBefore(const std::vector<ZM_ID> &iBatch) const {
        // The batch itself, together with listed objects that are gone or carry the deletion flag.
        // It has to be collected before the deletion, since the flags cannot be read afterwards.
        std::set<ZM_ID> bad(iBatch.begin(), iBatch.end());
        for (const auto &list : m_Lists)
            for (ZM_ID id : list.second) {
                ZMObject *object = m_Context->GetObject(id);
                if (!object || (object->GetObjectFlags() & ZM_OBJECT_TOBEDELETED))
                    bad.insert(id);
            }
        return bad;
    }
    void Deleted(const std::vector<ZM_ID> &iBatch, const std::set<ZM_ID> &iBad,
                 const std::set<ZM_CLASSID> &iClasses, bool iDynamic) {
        // Only the lists of classes with an object in the batch are swept, so an object flagged by
        // hand in another class keeps its entry.
        for (ZM_CLASSID c : iClasses)
            Scan(m_Lists[c], [&](ZM_ID id) { return iBad.count(id) != 0; });
        // The dynamic list follows another rule: it is swept only if the batch held a dynamic
        // object, and it drops only ids that name nothing any more.
        if (iDynamic)
            Scan(m_Dynamic, [&](ZM_ID id) { return m_Context->GetObject(id) == nullptr; });
        (void)iBatch;
    }
    const std::vector<ZM_ID> &List(ZM_CLASSID iClass) { return m_Lists[iClass]; }
    const std::vector<ZM_ID> &Dynamic() const { return m_Dynamic; }

private:
    template <class Bad> static void Scan(std::vector<ZM_ID> &ioList, Bad iBad) {
        for (size_t i = 0; i < ioList.size();) {
            if (!iBad(ioList[i])) {
                ++i;
                continue;
            }
            // The position is not advanced, because the entry moved here has still to be tested.
            // Dropping 1 from 1, 3, 4 gives 4, 3. If the bad entry is the last one, it is copied
            // onto itself and removed.
            ioList[i] = ioList.back();
            ioList.pop_back();
        }
    }

    ZMContext *m_Context;
    std::map<ZM_CLASSID, std::vector<ZM_ID>> m_Lists;
    std::vector<ZM_ID> m_Dynamic;
};

TEST_F(ObjectManagerTest, ListsAndNameLookupsMatchThePlainAlgorithmsOverRandomSequences) {
    const ZM_CLASSID classes[] = {kSource, kDerivedSource, kWatcher, kBystander};
    // "a" is shared by many objects (the lookups then walk), the others by few.
    const char *names[] = {"a", "a", "a", "b", "c", "d", nullptr};
    // Holds the same text as one of the names but in an array of its own, so the lookups have to
    // compare characters and not addresses. Static storage keeps the text in place longer than the
    // objects.
    static const char shared[] = "c";
    ObjectModel model(m_Context);
    std::mt19937 random(11);
    std::vector<ZM_ID> alive;
    auto objectAt = [&](size_t i) { return m_Context->GetObject(alive[i]); };

    // Follows each kind of lookup from its first hit to null and compares the hits with a plain
    // walk, so both the set and the order have to match.
    auto checkNames = [&](const char *iName) {
        std::vector<ZMObject *> walk, found;
        for (int id = 1; id <= Manager().GetObjectsCount(); ++id)
            if (ZMObject *object = m_Context->GetObject(id))
                if (object->GetName() && strcmp(object->GetName(), iName) == 0)
                    walk.push_back(object);
        for (ZMObject *o = Manager().GetObjectByName(iName, nullptr); o;
             o = Manager().GetObjectByName(iName, o))
            found.push_back(o);
        // A failed ASSERT here leaves only this lambda; the steps of the test go on.
        ASSERT_EQ(found, walk) << iName;
        std::vector<ZMObject *> parentWalk;
        for (ZM_CLASSID c : classes) {
            std::vector<ZMObject *> classWalk, classFound;
            // Walks the model's list and not the manager's. Lookups by class follow the list,
            // whose order changes when a hole is filled.
            for (ZM_ID id : model.List(c))
                if (ZMObject *object = m_Context->GetObject(id))
                    if (object->GetName() && strcmp(object->GetName(), iName) == 0)
                        classWalk.push_back(object);
            for (ZMObject *o = Manager().GetObjectByNameAndClass(iName, c, nullptr); o;
                 o = Manager().GetObjectByNameAndClass(iName, c, o))
                classFound.push_back(o);
            ASSERT_EQ(classFound, classWalk) << iName << " in " << c;
            // Sources stand before derived sources in the array of classes, so this gathers them
            // in the order the parent lookup uses: own class first, then the derived one.
            if (c == kSource || c == kDerivedSource)
                parentWalk.insert(parentWalk.end(), classWalk.begin(), classWalk.end());
        }
        std::vector<ZMObject *> parentFound;
        for (ZMObject *o = Manager().GetObjectByNameAndParentClass(iName, kSource, nullptr); o;
             o = Manager().GetObjectByNameAndParentClass(iName, kSource, o))
            parentFound.push_back(o);
        ASSERT_EQ(parentFound, parentWalk) << iName;
    };

    for (int step = 0; step < 3000; ++step) {
        // Of ten values four create, three rename, one flips the deletion flag and two delete.
        // With fewer than three objects alive the step creates in any case.
        int action = static_cast<int>(random() % 10);
        if (action < 4 || alive.size() < 3) {
            ZMDWORD options = random() % 3 == 0 ? ZM_CREATION_DYNAMIC : 0;
            ZMObject *object = Create(classes[random() % 4], names[random() % 7], options);
            model.Created(object);
            alive.push_back(object->GetID());
        } else if (action < 7) {
            ZMObject *object = objectAt(random() % alive.size());
            if (random() % 5 == 0)
                object->SetName(shared, TRUE);
            else
                object->SetName(names[random() % 7]);
        } else if (action == 7) {
            // Flagged by hand and unflagged again, as a caller may do.
            ZMObject *object = objectAt(random() % alive.size());
            // The flag is only a mark here: the object stays in its lists until a batch of its
            // class sweeps them.
            if (object->GetObjectFlags() & ZM_OBJECT_TOBEDELETED)
                object->ModifyObjectFlags(0, ZM_OBJECT_TOBEDELETED);
            else
                object->ModifyObjectFlags(ZM_OBJECT_TOBEDELETED, 0);
        } else {
            std::shuffle(alive.begin(), alive.end(), random);
            size_t count = std::min<size_t>(alive.size(), 1 + random() % 3);
            std::vector<ZM_ID> batch(alive.end() - count, alive.end());
            alive.resize(alive.size() - count);
            std::set<ZM_CLASSID> batchClasses;
            bool dynamic = false;
            // Classes and dynamic state are read first, as the objects do not exist after the
            // deletion.
            for (ZM_ID id : batch) {
                batchClasses.insert(m_Context->GetObject(id)->GetClassID());
                dynamic = dynamic || m_Context->GetObject(id)->IsDynamic();
            }
            std::set<ZM_ID> bad = model.BadBefore(batch);
            ASSERT_EQ(Delete(batch, random() % 2 ? ZM_DELETION_FREEID : 0), ZMERR_OK);
            model.Deleted(batch, bad, batchClasses, dynamic);
            // Objects flagged by hand left their lists with the batch: the model drops them too.
            for (size_t i = 0; i < alive.size();)
                if (objectAt(i)->GetObjectFlags() & ZM_OBJECT_TOBEDELETED) {
                    bool listed = false;
                    for (ZM_ID id : model.List(objectAt(i)->GetClassID()))
                        listed = listed || id == alive[i];
                    // The object lives on outside its class list. It is unflagged and taken out of
                    // the test's own list so that later steps do not pick it, while lookups over
                    // all ids still find it. The position stays, since the next id has moved into
                    // it.
                    if (!listed) {
                        objectAt(i)->ModifyObjectFlags(0, ZM_OBJECT_TOBEDELETED);
                        alive.erase(alive.begin() + i);
                        continue;
                    }
                    // Still listed, because the batch had no object of its class: the flag stays
                    // for a later batch.
                    ++i;
                } else {
                    ++i;
                }
        }
        for (ZM_CLASSID c : classes)
            ASSERT_EQ(List(c), model.List(c)) << "class " << c << " at step " << step;
        std::vector<ZM_ID> dynamicIDs;
        for (int i = 0; i < Manager().GetDynamicObjectCount(); ++i)
            dynamicIDs.push_back(Manager().GetDynamicObjectID(i));
        // The order is compared too, so the manager has to fill holes just as the model does.
        ASSERT_EQ(dynamicIDs, model.Dynamic()) << "at step " << step;
        // Each name check walks the whole table and all lists, so it runs only on every tenth
        // step. No object is named "e", which covers a lookup that finds nothing.
        if (step % 10 == 0)
            for (const char *name : {"a", "b", "c", "d", "e"})
                checkNames(name);
    }
}

} // namespace
