/*
 * Tests how a context creates, names, finds and destroys objects, and which managers it builds and
 * deletes in what order. Creation goes through the function registered for the class, settles a
 * name clash by the options and then gives the object its name. Destruction gathers the objects
 * that go together, tells the managers and releases each one through its class. The fixtures
 * register their classes and update the hierarchy before they create objects from them. Managers
 * made with plain new are registered with the context, which deletes them.
 */
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMObject.h"
#include "engine/core/ZMObjectManager.h"
#include "engine/core/ZMPathManager.h"
#include "engine/core/ZMRenderContext.h"
#include "engine/core/ZMTimeManager.h"
#include "engine/core/ZMVariableManager.h"
#include "engine/testing/ZMRecordingManager.h"
#include "engine/testing/ZMTestBehaviorLibrary.h"
#include "engine/testing/ZMTestClassRegistry.h"
#include "engine/testing/ZMTestContext.h"
#include "engine/testing/ZMTestNode.h"
#include "engine/testing/ZMTestObject.h"
#include "foundation/memory/YxMemoryManager.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr ZM_CLASSID kNode = 30;
constexpr ZM_CLASSID kOtherNode = 31;
constexpr ZM_CLASSID kUnchecked = 32;
constexpr ZM_CLASSID kReused = 34;
constexpr ZM_CLASSID kSceneNode = 35;
constexpr ZM_CLASSID kWatchingCreation = 36;
constexpr ZM_CLASSID kSelfNaming = 37;
constexpr ZM_CLASSID kSharingName = 38;

// What the creation function of kWatchingCreation saw.
BOOL g_SawCreatingDynamic = FALSE;

// Dynamic creation shows on the context only while it is going on, so the state is noted here for
// the test to read afterwards.
ZMObject *CreateWatching(ZMContext *iContext) {
    g_SawCreatingDynamic = iContext->IsCreatingDynamic();
    return ZMCreateObjectInstance<ZMObject>(iContext);
}

// Creation functions whose objects come with a name of their own, a copy
// or a shared text.
ZMObject *CreateSelfNamed(ZMContext *iContext) {
    return ZMTestObject::Create(iContext, kSelfNaming, "Preset");
}
ZMObject *CreateSharingName(ZMContext *iContext) {
    // A shared name is not copied, so its text must outlive the objects that use it; a static
    // array does.
    static char s_Shared[] = "Shared";
    ZMObject *object = ZMCreateObjectInstance<ZMObject>(iContext);
    object->SetName(s_Shared, TRUE);
    return object;
}

class ContextObjects : public ::testing::Test {
protected:
    ContextObjects() {
        m_Registry.RegisterCoreTree();
        ZMRegisterTestNodeClass({kNode, ZMCID_OBJECT, "Node"});
        ZMRegisterTestNodeClass({kOtherNode, ZMCID_OBJECT, "Other Node"});
        ZMRegisterTestNodeClass({kUnchecked, ZMCID_OBJECT, "Unchecked", {}, ZM_CLASS_NONAMECHECK});
        ZMRegisterTestNodeClass({kReused, ZMCID_OBJECT, "Reused", {}, ZM_CLASS_ALWAYSREUSE});
        ZMRegisterTestNodeClass({kSceneNode, ZMCID_SCENEOBJECT, "Scene Node"});
        // The core tree's group and level are registered again as test node classes, so that the
        // tests can create objects of them.
        ZMRegisterTestNodeClass({ZMCID_GROUP, ZMCID_BEOBJECT, "Group"});
        ZMRegisterTestNodeClass({ZMCID_LEVEL, ZMCID_BEOBJECT, "Level"});
        ZMClassRegister(kWatchingCreation, ZMCID_OBJECT, nullptr, CreateWatching, ZMReleaseObjectInstance,
                        nullptr, nullptr, nullptr);
        ZMClassRegister(kSelfNaming, ZMCID_OBJECT, nullptr, CreateSelfNamed, ZMReleaseObjectInstance, nullptr,
                        nullptr, nullptr);
        ZMClassRegister(kSharingName, ZMCID_OBJECT, nullptr, CreateSharingName, ZMReleaseObjectInstance,
                        nullptr, nullptr, nullptr);
        // Comes after the last registration, since class options and derivation must be settled
        // before the context creates objects.
        ZMUpdateClassHierarchy();
        m_Context = new ZMTestContext;
    }
    // The context goes in the destructor's body, before the members are destroyed, so the log and
    // the registered release functions are still there while it tears down its objects.
    ~ContextObjects() override { delete m_Context; }

    // Options of 0 leave the name clash mode at its default. The outcome is written to oResult if
    // one is given.
    ZMObject *Create(ZM_CLASSID iClass, const char *iName, ZMDWORD iOptions = 0, ZMDWORD *oResult = nullptr) {
        return m_Context->CreateObject(iClass, iName, iOptions, oResult);
    }

    ZMTestClassRegistry m_Registry;
    ZMManagerCallLog m_Log;
    ZMTestContext *m_Context;
};

TEST_F(ContextObjects, ARenamedCreationNumbersTheName) {
    // Not a creation result, so the checks below show that the call wrote its own.
    ZMDWORD result = 99;
    ZMObject *first = Create(kNode, "Cube", ZM_CREATION_RENAME, &result);
    EXPECT_EQ(result, ZM_CREATED);
    ZMObject *second = Create(kNode, "Cube", ZM_CREATION_RENAME, &result);
    EXPECT_EQ(result, ZM_RENAMED);
    ZMObject *third = Create(kNode, "Cube", ZM_CREATION_RENAME, &result);
    EXPECT_STREQ(first->GetName(), "Cube");
    EXPECT_STREQ(second->GetName(), "Cube000");
    EXPECT_STREQ(third->GetName(), "Cube001");
    // Another class does not clash.
    EXPECT_STREQ(Create(kOtherNode, "Cube", ZM_CREATION_RENAME)->GetName(), "Cube");
    Create(kNode, "Cube017");
    Create(kNode, "Cubes");
    // The number follows the highest one in use and does not fill gaps: Cube000, Cube001 and
    // Cube017 lead to Cube018. "Cubes" only shares the beginning and has no number, so it does not
    // count.
    EXPECT_STREQ(Create(kNode, "Cube", ZM_CREATION_RENAME)->GetName(), "Cube018");
    // Asking for a unique name numbers it even though no object is called "Sphere".
    EXPECT_STREQ(m_Context->GetUniqueName("Sphere", kNode).CStr(), "Sphere000");
}

// Loader threads create while others do: each creation sees every earlier
// one whole, so renamed names and ids never repeat.
TEST_F(ContextObjects, ThreadsCreatingAtOnceGetDistinctObjectsAndNames) {
    constexpr int kThreads = 4;
    constexpr int kEach = 300;
    // Sized before the threads start, and each thread appends only to its own inner vector, so the
    // results need no lock. They are read only after every thread has been joined.
    std::vector<std::vector<ZMObject *>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                made[t].push_back(Create(kNode, "Cube", ZM_CREATION_RENAME));
        });
    for (std::thread &thread : threads)
        thread.join();
    std::set<ZM_ID> ids;
    std::set<std::string> names;
    for (const std::vector<ZMObject *> &objects : made)
        for (ZMObject *object : objects) {
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(m_Context->GetObject(object->GetID()), object);
            ids.insert(object->GetID());
            names.insert(object->GetName());
        }
    EXPECT_EQ(ids.size(), size_t(kThreads * kEach));
    EXPECT_EQ(names.size(), size_t(kThreads * kEach));
    EXPECT_EQ(m_Context->GetObjectsCountByClassID(kNode), kThreads * kEach);
    // Of the 1200 objects the first is plain "Cube", and the other 1199 are numbered from 000 to
    // 1198. The number grows past three digits when it has to.
    EXPECT_EQ(names.count("Cube1198"), 1u);
}

TEST_F(ContextObjects, NameClashModes) {
    ZMObject *cube = Create(kNode, "Cube");
    struct Case {
        ZM_CLASSID classId;
        ZMDWORD options;
        BOOL reused;
        ZMDWORD result;
    } cases[] = {
        {kNode, ZM_CREATION_REUSE, TRUE, ZM_REUSED},
        {kNode, ZM_CREATION_REUSEMARKED, TRUE, ZM_REUSEDMARKED},
        {kNode, ZM_CREATION_NONAMECHECK, FALSE, ZM_CREATED},
        {kNode, 5, FALSE, ZM_CREATED},
        {kNode, ZM_CREATION_REUSE | ZM_CREATION_DYNAMIC, TRUE, ZM_REUSED},
    };
    for (const Case &c : cases) {
        // Clears the bits first, so that if they are set after the creation, this round set them.
        // Only the marked reuse may do so.
        cube->ModifyObjectFlags(0, 0x50000);
        ZMDWORD result = 99;
        ZMObject *object = Create(c.classId, "Cube", c.options, &result);
        // Two of the rounds add further objects called "Cube", yet later reuse must still return
        // the first one.
        EXPECT_EQ(object == cube, c.reused) << c.options;
        EXPECT_EQ(result, c.result) << c.options;
        EXPECT_EQ(cube->GetObjectFlags() & 0x50000, c.result == ZM_REUSEDMARKED ? 0x50000u : 0u) << c.options;
        EXPECT_STREQ(object->GetName(), "Cube");
    }
    // Reusing an object with the dynamic option does not make the existing object dynamic.
    EXPECT_FALSE(cube->IsDynamic());
}

TEST_F(ContextObjects, ClassOptionsOverrideTheNameClashMode) {
    ZMObject *reused = Create(kReused, "Cube");
    ZMDWORD result = 99;
    // The class is registered as always reused, which wins over the caller's wish to skip the name
    // check.
    EXPECT_EQ(Create(kReused, "Cube", ZM_CREATION_NONAMECHECK, &result), reused);
    EXPECT_EQ(result, ZM_REUSED);
    ZMObject *unchecked = Create(kUnchecked, "Cube");
    // Here the class skips the name check, so the rename option has no effect and two objects
    // share the name.
    ZMObject *again = Create(kUnchecked, "Cube", ZM_CREATION_RENAME, &result);
    EXPECT_NE(again, unchecked);
    EXPECT_STREQ(again->GetName(), "Cube");
    EXPECT_EQ(result, ZM_CREATED);
    // Without a name nothing is reused.
    EXPECT_NE(Create(kReused, nullptr), reused);
}

TEST_F(ContextObjects, ClassesThatCannotCreateGiveNothing) {
    ZMDWORD result = 99;
    EXPECT_EQ(Create(ZMCID_STATE, "x", 0, &result), nullptr);
    // A failed creation leaves the result as it was, so callers must look at the returned pointer
    // to learn of the failure.
    EXPECT_EQ(result, 99u);
    EXPECT_EQ(Create(0, "x"), nullptr);
    EXPECT_EQ(Create(-3, "x"), nullptr);
    EXPECT_EQ(Create(5000, "x"), nullptr);
    EXPECT_EQ(m_Context->GetObjectsCount(), 0);
}

TEST_F(ContextObjects, DynamicCreationIsVisibleToTheClass) {
    ZMObject *dynamic = Create(kWatchingCreation, "d", ZM_CREATION_DYNAMIC);
    EXPECT_TRUE(g_SawCreatingDynamic);
    // The state ends with the creation call, while the object itself stays dynamic.
    EXPECT_FALSE(m_Context->IsCreatingDynamic());
    EXPECT_TRUE(dynamic->IsDynamic());
    EXPECT_EQ(m_Context->GetObjectManager()->GetDynamicObjectCount(), 1);
    Create(kWatchingCreation, "s");
    EXPECT_FALSE(g_SawCreatingDynamic);
    // Both objects are plain ZMObject instances and report that class, not the id they were
    // created under.
    EXPECT_EQ(m_Context->GetObjectsCountByClassID(ZMCID_OBJECT), 2);
}

TEST_F(ContextObjects, AHandedOverNameBecomesTheObjectsOwn) {
    YxMemoryManager *memory = YxMemoryManager::Instance();
    // A handed-over name must come from the memory manager, because the object keeps this very
    // pointer and the caller must not free it afterwards.
    char *name = memory->DuplicateString("Given");
    ZMObject *object = Create(kNode, name, ZM_CREATION_NAMEHANDEDOVER);
    EXPECT_EQ(object->GetName(), name);
    EXPECT_FALSE(object->GetObjectFlags() & ZM_OBJECT_NAMESHARED);
    char *other = memory->DuplicateString("Given");
    // The handover also holds when an object is reused: it takes the new pointer in place of its
    // old one, although the text is the same.
    EXPECT_EQ(Create(kNode, other, ZM_CREATION_REUSE | ZM_CREATION_NAMEHANDEDOVER), object);
    EXPECT_EQ(object->GetName(), other);
}

// A handed-over name replaces the one the class's own creation gave, copied
// or shared: lookups find the object under the new name only.
TEST_F(ContextObjects, AHandedOverNameReplacesTheClasssOwn) {
    YxMemoryManager *memory = YxMemoryManager::Instance();
    for (ZM_CLASSID classId : {kSelfNaming, kSharingName}) {
        char *name = memory->DuplicateString("Handed");
        ZMObject *object = Create(classId, name, ZM_CREATION_NAMEHANDEDOVER);
        ASSERT_NE(object, nullptr) << classId;
        EXPECT_EQ(object->GetName(), name) << classId;
        EXPECT_FALSE(object->GetObjectFlags() & ZM_OBJECT_NAMESHARED) << classId;
        EXPECT_EQ(m_Context->GetObjectByName("Handed"), object) << classId;
        // Both built-in names are looked up in both rounds; neither class may leave its own name
        // behind in the name lookup.
        EXPECT_EQ(m_Context->GetObjectByName("Preset"), nullptr) << classId;
        EXPECT_EQ(m_Context->GetObjectByName("Shared"), nullptr) << classId;
        // Destroyed so that the next round's lookup of the same name can only find that round's
        // object.
        m_Context->DestroyObject(object);
        EXPECT_EQ(m_Context->GetObjectByName("Handed"), nullptr) << classId;
    }
}

// The creation names the object with the name given, none included: a name
// the class's own creation gave, copied or shared, does not stay.
TEST_F(ContextObjects, ACreationWithoutANameLeavesTheObjectNone) {
    for (ZM_CLASSID classId : {kSelfNaming, kSharingName}) {
        ZMObject *object = Create(classId, nullptr);
        ASSERT_NE(object, nullptr) << classId;
        EXPECT_EQ(object->GetName(), nullptr) << classId;
        EXPECT_FALSE(object->GetObjectFlags() & ZM_OBJECT_NAMESHARED) << classId;
        EXPECT_EQ(m_Context->GetObjectByName("Preset"), nullptr) << classId;
        EXPECT_EQ(m_Context->GetObjectByName("Shared"), nullptr) << classId;
    }
    ZMObject *named = Create(kSelfNaming, "Given");
    EXPECT_STREQ(named->GetName(), "Given");
    EXPECT_EQ(m_Context->GetObjectByName("Given"), named);
    ZMObject *plain = Create(kNode, nullptr);
    EXPECT_EQ(plain->GetName(), nullptr);
    // Objects without a name exist at this point, but looking for a null name must not return one
    // of them.
    EXPECT_EQ(m_Context->GetObjectByName(nullptr), nullptr);
}

TEST_F(ContextObjects, LookupsThroughTheContext) {
    ZMObject *a = Create(kNode, "a");
    ZMObject *scene = Create(kSceneNode, "a");
    EXPECT_EQ(m_Context->GetObjectByName("a"), a);
    // Given a previous object, the search goes on after it, so repeated calls walk through all
    // objects of one name.
    EXPECT_EQ(m_Context->GetObjectByName("a", a), scene);
    EXPECT_EQ(m_Context->GetObjectByNameAndClass("a", kSceneNode), scene);
    EXPECT_EQ(m_Context->GetObjectByNameAndParentClass("a", ZMCID_SCENEOBJECT), scene);
    EXPECT_EQ(m_Context->GetObjectByNameAndParentClass("a", ZMCID_OBJECT, a), scene);
    EXPECT_EQ(m_Context->GetObjectsCountByClassID(kNode), 1);
    EXPECT_EQ(m_Context->GetObjectsListByClassID(kNode)->Size(), 1);
    // TRUE takes in derived classes, so the root class returns both objects; FALSE keeps to the
    // exact class.
    const XObjectPointerArray &all = m_Context->GetObjectListByType(ZMCID_OBJECT, TRUE);
    EXPECT_EQ(all.Size(), 2);
    EXPECT_EQ(m_Context->GetObjectListByType(kNode, FALSE).Size(), 1);
    // Ids 1 and 2 are taken, so 3 is the next free one, while 100000 lies far beyond those in use.
    // Both give null.
    EXPECT_EQ(m_Context->GetObject(3), nullptr);
    EXPECT_EQ(m_Context->GetObject(100000), nullptr);
}

TEST_F(ContextObjects, DestructionInsideAFrameWaitsForItsEnd) {
    ZMObject *object = Create(kNode, "x");
    m_Context->SetDeferredDestruction(TRUE);
    EXPECT_EQ(m_Context->DestroyObject(object), ZMERR_OK);
    // The call has succeeded, but the object must stay usable until the managers' post-process
    // step carries the destruction out.
    EXPECT_EQ(m_Context->GetObject(object->GetID()), object);
    m_Context->SetDeferredDestruction(FALSE);
    m_Context->ExecuteManagersPostProcess();
    // Looked up by number, as the pointer no longer refers to an object. It was the first one
    // created, so its id is 1.
    EXPECT_EQ(m_Context->GetObject(1), nullptr);

    ZMObject *flagged = Create(kNode, "y");
    flagged->ModifyObjectFlags(ZM_OBJECT_TOBEDELETED, 0);
    // An object already marked for deletion is refused, so it cannot be destroyed twice. The mark
    // is taken off again so that the object can go with the context.
    EXPECT_EQ(m_Context->DestroyObject(flagged), ZMERR_INVALIDPARAMETER);
    flagged->ModifyObjectFlags(0, ZM_OBJECT_TOBEDELETED);
    EXPECT_EQ(m_Context->DestroyObjects(nullptr, 1), ZMERR_OK);
}

class TestRenderContext : public ZMRenderContext {
public:
    explicit TestRenderContext(ZMContext *iContext) : ZMRenderContext(iContext) {}
    static TestRenderContext *Create(ZMContext *iContext) {
        // Built in a block from the engine's allocator instead of with plain new, because the
        // context destroys and frees it like any other object.
        return new (ZMAllocateObjectBlock(iContext, sizeof(TestRenderContext))) TestRenderContext(iContext);
    }
    // Adds the objects it shows to the collection, which is what makes them reachable in the
    // search for unused objects. It goes on to them only if the base class's own step returns
    // ZMERR_OK.
    ZMERROR PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller) override {
        ZMERROR result = ZMObject::PrepareCopyDependencies(iContext, iCaller);
        if (result == ZMERR_OK)
            m_Shown.PrepareDependencies(iContext);
        return result;
    }
    XObjectArray m_Shown;
};

TEST_F(ContextObjects, TheFirstRenderContextIsTheMainOne) {
    EXPECT_EQ(m_Context->GetPlayerRenderContext(), nullptr);
    TestRenderContext *first = TestRenderContext::Create(m_Context);
    TestRenderContext *second = TestRenderContext::Create(m_Context);
    EXPECT_EQ(m_Context->GetPlayerRenderContext(), first);
    // The behavior context holds a pointer of its own to the main render context, which must
    // follow the same object.
    EXPECT_EQ(m_Context->GetBehaviorContext().MainRenderContext, first);
    m_Context->DestroyObject(second);
    EXPECT_EQ(m_Context->GetPlayerRenderContext(), first);
    m_Context->DestroyObject(first);
    // Once the main render context is destroyed the pointer is cleared, not left pointing at a
    // freed object.
    EXPECT_EQ(m_Context->GetPlayerRenderContext(), nullptr);
}

TEST_F(ContextObjects, UnusedObjectsAreTheOnesNothingReaches) {
    TestRenderContext *renderContext = TestRenderContext::Create(m_Context);
    ZMTestNode *shown = static_cast<ZMTestNode *>(Create(kNode, "shown"));
    ZMTestNode *behindShown = static_cast<ZMTestNode *>(Create(kNode, "behind shown"));
    ZMTestNode *group = static_cast<ZMTestNode *>(Create(ZMCID_GROUP, "group"));
    ZMTestNode *member = static_cast<ZMTestNode *>(Create(kOtherNode, "member"));
    ZMObject *unused = Create(kNode, "unused");
    Create(kSceneNode, "scene object");
    Create(ZMCID_LEVEL, "level");
    ZMObject *alsoUnused = Create(kOtherNode, "also unused");
    // The render context reaches "shown" directly and "behind shown" through the link; the group
    // reaches its member. The group, the level and the scene object are not reported although
    // nothing links to them.
    renderContext->m_Shown.PushBack(shown->GetID());
    shown->LinkTo(behindShown);
    group->LinkTo(member);

    const XObjectPointerArray &found = m_Context->GetUnusedObjects();
    // The order is compared too, so the list must come back as written here.
    EXPECT_EQ(std::vector<ZMObject *>(found.Begin(), found.End()),
              (std::vector<ZMObject *>{unused, alsoUnused}));
}

TEST_F(ContextObjects, FileVersionsAndTheCompositionVersion) {
    EXPECT_EQ(m_Context->GetFileVersion(0), 0u);
    EXPECT_EQ(m_Context->GetFileVersion(1), 0x03000000u);
    // Sets both versions at once: the first is the composition version, the second the one
    // returned for index 1.
    m_Context->SetFileVersions(5, 7);
    EXPECT_EQ(m_Context->GetCompositionVersion(), 5u);
    EXPECT_EQ(m_Context->GetFileVersion(1), 7u);
    m_Context->SetCompositionVersion(9);
    EXPECT_EQ(m_Context->GetCompositionVersion(), 9u);
}

TEST(ContextCreation, CoreManagersComeInTheirOrder) {
    ZMManagerCallLog log;
    // Created before the context, which takes its parameter manager from it. Built without a log,
    // as in the services test below, the library brings none.
    ZMTestBehaviorLibrary behaviors(&log);
    ZMTestContext context;
    std::vector<std::string> names;
    for (int i = 0; i < context.GetManagerCount(); ++i)
        names.push_back(context.GetManager(i)->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"Variable Manager", "Object Manager", "Parameter Manager",
                                               "Attribute Manager", "Time Manager", "Message Manager",
                                               "Path Manager"}));
    EXPECT_EQ(context.GetBehaviorContext().Context, &context);
    // The places in the list are checked against the getters: the attribute manager is at index 3
    // and the time manager at index 4.
    EXPECT_EQ(context.GetAttributeManager(), context.GetManager(3));
    EXPECT_EQ(context.GetTimeManager(), context.GetManager(4));
}

// Reads a setting while the context deletes it.
class LateReader : public ZMBaseManager {
public:
    LateReader(ZMContext *iContext, std::string *oSeen)
        : ZMBaseManager(iContext, ZMGUID(0x1A7E, 0), "Late"), m_Seen(oSeen) {
        iContext->RegisterNewManager(this);
    }
    // Runs while the context is being torn down. If the variable manager were already gone,
    // nothing would be written and the test would see an empty string.
    ~LateReader() override {
        XString text;
        ZMVariableManager *variables = m_Context->GetVariableManager();
        if (variables && variables->GetValueAsString("File Options/Compression", text))
            *m_Seen = text.CStr();
    }

private:
    std::string *m_Seen;
};

TEST(ContextCreation, TheVariableManagerGoesLast) {
    std::string seen;
    {
        ZMContext context;
        // Registers itself in its constructor and is deleted by the context at the end of the
        // block. The string is declared outside, since the destructor still writes to it.
        new LateReader(&context, &seen);
    }
    EXPECT_EQ(seen, "Compressed");
}

// Destroys an object when the context deletes it, after the object manager,
// and notes what it got.
class LateDestroyer : public ZMBaseManager {
public:
    // A successful destruction is the starting value, so the expected error can only come from the
    // call. The created pointer starts as null, which is also the expected result, so the ran flag
    // is needed to show that the destructor did its work.
    struct Seen {
        BOOL ran = FALSE;
        ZMERROR destroyed = ZMERR_OK;
        ZMObject *created = nullptr;
    };

    LateDestroyer(ZMContext *iContext, ZM_ID iObject, Seen *oSeen)
        : ZMBaseManager(iContext, ZMGUID(0xDE57, 0), "Late Destroyer"), m_Object(iObject), m_Seen(oSeen) {
        iContext->RegisterNewManager(this);
    }
    ~LateDestroyer() override {
        m_Seen->ran = TRUE;
        m_Seen->destroyed = m_Context->DestroyObjectByID(m_Object);
        m_Seen->created = m_Context->CreateObject(ZMCID_OBJECT, "late");
    }

private:
    ZM_ID m_Object;
    Seen *m_Seen;
};

TEST(ContextCreation, ManagersDeletedAfterTheObjectsFindNone) {
    ZMTestClassRegistry registry;
    registry.RegisterCoreTree();
    LateDestroyer::Seen seen;
    {
        ZMContext context;
        // Keeps the id and not the pointer, because the object is gone by the time the manager is
        // deleted.
        new LateDestroyer(&context, context.CreateObject(ZMCID_OBJECT, "early")->GetID(), &seen);
    }
    ASSERT_TRUE(seen.ran);
    EXPECT_EQ(seen.destroyed, ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(seen.created, nullptr);
}

} // namespace

namespace {

// Without the behavior library the core has neither the managers it does not
// build itself nor parameters to make.
TEST(ContextServices, AbsentManagersAndParametersAreNull) {
    ZMTestBehaviorLibrary library;
    ZMTestContext context;
    EXPECT_NE(context.GetVariableManager(), nullptr);
    EXPECT_EQ(context.GetParameterManager(), nullptr);
    // The attribute, time and message managers are the core's own.
    EXPECT_NE(context.GetAttributeManager(), nullptr);
    EXPECT_NE(context.GetTimeManager(), nullptr);
    ASSERT_NE(context.GetMessageManager(), nullptr);
    // The behavior context must hold the same manager as the getter returns.
    EXPECT_EQ(context.GetBehaviorContext().MessageManager, context.GetMessageManager());
    EXPECT_EQ(context.GetBehaviorManager(), nullptr);
    ASSERT_NE(context.GetPathManager(), nullptr) << "the path manager needs nothing above the core";
    EXPECT_EQ(context.GetManagerByGuid(ZM_PATHMANAGER_GUID), context.GetPathManager());
    EXPECT_EQ(context.CreateParameterIn("in", ZMGUID(1, 2)), nullptr);
    EXPECT_EQ(context.CreateParameterOutByName("out", "Float"), nullptr);
    EXPECT_EQ(context.CreateParameterLocalByType("local", 0), nullptr);
    EXPECT_EQ(context.CreateParameterOperation("op", ZMGUID(1, 2), ZMGUID(), ZMGUID(), ZMGUID()), nullptr);
    EXPECT_EQ(context.CreateParameterVariable("File Options/Compression"), nullptr);
    // The refused parameter creations must not leave half-made objects behind.
    EXPECT_EQ(context.GetObjectsCount(), 0);
}

} // namespace

namespace {

constexpr ZM_CLASSID kPlain = 40;
constexpr ZM_CLASSID kLinking = 41;

// Keeps ZMObject's own collection: destroyed alone.
class PlainThing : public ZMObject {
public:
    ZM_DECLARE_CLASS(PlainThing)
    using ZMObject::ZMObject;
};

// Does not declare its class, so it reports the plain class, but collects
// the object it links to; or, asked to, destroys another object before it
// collects itself.
class LinkingThing : public PlainThing {
public:
    using PlainThing::PlainThing;
    // Any destruction comes before the object's own collection, so the other object enters the
    // batch first. A linked object is added afterwards, and only if the object's own step returned
    // ZMERR_OK. An id of 0 means there is no such object.
    ZMERROR PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller) override {
        if (m_DestroyedMeanwhile)
            m_Context->DestroyObjectByID(m_DestroyedMeanwhile);
        ZMERROR result = ZMObject::PrepareCopyDependencies(iContext, iCaller);
        if (result != ZMERR_OK)
            return result;
        if (ZMObject *linked = m_Context->GetObject(m_Linked))
            linked->PrepareCopyDependencies(iContext, TRUE);
        return result;
    }
    ZM_ID m_Linked = 0;
    ZM_ID m_DestroyedMeanwhile = 0;
};

int g_ElsewhereReleases = 0;

void ReleaseElsewhere(YxMemoryManager *iMemory, ZMObject *iObject) {
    // Counts and then passes the object on to the usual release, so it is still freed properly.
    ++g_ElsewhereReleases;
    ZMReleaseObjectInstance(iMemory, iObject);
}

class AloneDestruction : public ::testing::Test {
protected:
    AloneDestruction() {
        m_Registry.RegisterCoreTree();
        // An id that is already set is kept, so the class gets 40 and not an allocated one.
        PlainThing::m_ClassID = kPlain;
        ZMClassRegisterOf<PlainThing>(ZMCID_OBJECT);
        // Gives the linking type a creation function under an id of its own, although its objects
        // report the plain class. CreateObject can thus build it, and the tests may cast the
        // result.
        ZMClassRegister(kLinking, ZMCID_OBJECT, nullptr, ZMCreateObjectInstance<LinkingThing>,
                        ZMReleaseObjectInstance, nullptr, nullptr, nullptr);
        ZMUpdateClassHierarchy();
        // Writes a line with the object ids for each of the two deletion calls, so a test can see
        // both the batches and the order within them.
        ZMRecordingManager *protocol =
            new ZMRecordingManager(&m_Context, ZMGUID(0x5E9, 2), "Protocol",
                                   ZM_MANAGER_SEQUENCETOBEDELETED | ZM_MANAGER_SEQUENCEDELETED, nullptr);
        protocol->WriteLinesTo(&m_Lines);
        m_Context.RegisterNewManager(protocol);
    }

    ZMTestClassRegistry m_Registry;
    // Outlives the context, whose protocol manager writes to it to the end.
    std::vector<std::string> m_Lines;
    // Declared last and so destroyed first, while the registry can still supply the release
    // functions.
    ZMTestContext m_Context;
};

} // namespace

ZM_DEFINE_CLASS(PlainThing, kPlain, "Plain Thing");

void PlainThing::Register() {}

TEST_F(AloneDestruction, APlainObjectGoesAloneInOneBatchWithItsFlags) {
    ZMObject *first = m_Context.CreateObject(kPlain, "first");
    ZMObject *second = m_Context.CreateObject(kPlain, "second");
    EXPECT_EQ(m_Context.DestroyObject(first, ZM_DELETION_FREEID), ZMERR_OK);
    // Objects are numbered from 1 in order of creation. One line for each call shows that the
    // object went in a single batch with nothing else in it.
    EXPECT_EQ(m_Lines, (std::vector<std::string>{"SequenceToBeDeleted 1", "SequenceDeleted 1"}));
    EXPECT_EQ(m_Context.GetObject(1), nullptr);
    EXPECT_EQ(m_Context.GetObject(2), second);
    // The deletion freed id 1, so the next object gets it instead of 3.
    EXPECT_EQ(m_Context.CreateObject(kPlain)->GetID(), 1u) << "the flags reach the deletion";
    m_Context.SetDeferredDestruction(TRUE);
    EXPECT_EQ(m_Context.DestroyObject(second), ZMERR_OK);
    EXPECT_EQ(m_Context.GetObject(2), second) << "a deferred destruction waits";
    m_Context.SetDeferredDestruction(FALSE);
}

// An object of a type that collects more reports the plain class: its type,
// not its class, decides.
TEST_F(AloneDestruction, AnObjectOfATypeThatCollectsTakesItsDependenciesAlong) {
    LinkingThing *linking = static_cast<LinkingThing *>(m_Context.CreateObject(kLinking, "linking"));
    ZMObject *linked = m_Context.CreateObject(kPlain, "linked");
    // Both types report the same class id, so a choice made by id would treat this object as plain
    // and leave the linked one behind.
    ASSERT_EQ(linking->GetClassID(), kPlain);
    linking->m_Linked = linked->GetID();
    m_Context.DestroyObject(linking);
    EXPECT_EQ(m_Lines, (std::vector<std::string>{"SequenceToBeDeleted 1 2", "SequenceDeleted 1 2"}));
    EXPECT_EQ(m_Context.GetObjectsCountByClassID(kPlain), 0);
}

TEST_F(AloneDestruction, APlainObjectDestroyedDuringACollectionJoinsIt) {
    LinkingThing *linking = static_cast<LinkingThing *>(m_Context.CreateObject(kLinking, "linking"));
    ZMObject *plain = m_Context.CreateObject(kPlain, "plain");
    linking->m_DestroyedMeanwhile = plain->GetID();
    m_Context.DestroyObject(linking);
    // The plain object has id 2 but comes first, as it is destroyed before the linking one
    // collects itself. A nested destruction joins the running batch and does not start one of its
    // own.
    EXPECT_EQ(m_Lines, (std::vector<std::string>{"SequenceToBeDeleted 2 1", "SequenceDeleted 2 1"}));
}

// The class's record follows a registration made after the hierarchy update.
TEST_F(AloneDestruction, ARegistrationSinceTheUpdateGivesTheNewReleaseFunction) {
    ZMObject *object = m_Context.CreateObject(kPlain, "plain");
    g_ElsewhereReleases = 0;
    // No hierarchy update follows, so the destruction must read the release function from the
    // class's current record and not from one kept since the last update.
    ZMClassRegister(kPlain, ZMCID_OBJECT, nullptr, ZMCreateObjectInstance<PlainThing>, ReleaseElsewhere,
                    nullptr, nullptr, nullptr);
    m_Context.DestroyObject(object);
    EXPECT_EQ(g_ElsewhereReleases, 1);
    EXPECT_EQ(m_Lines, (std::vector<std::string>{"SequenceToBeDeleted 1", "SequenceDeleted 1"}));
}
