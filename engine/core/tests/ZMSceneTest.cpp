#include "engine/core/ZMScene.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMCoreChunkServices.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMObjectManager.h"
#include "engine/core/ZMRenderContext.h"
#include "engine/persistence/ZMChunkServices.h"
#include "engine/persistence/ZMObsoleteFileFormat.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/ZMRecordingManager.h"
#include "engine/testing/ZMTestBehavior.h"
#include "engine/testing/ZMTestBehaviorLibrary.h"
#include "engine/testing/ZMTestClassRegistry.h"
#include "engine/testing/ZMTestContext.h"
#include "engine/testing/ZMTestEntity.h"
#include "engine/testing/ZMTestFileLink.h"
#include "engine/testing/ZMTestObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr ZMGUID kRecorderGuid(0x5CE7E5A1, 0x11);

// A render context that keeps what a scene asks of it.
class RecordingRenderContext : public ZMRenderContext {
public:
    explicit RecordingRenderContext(ZMContext *iContext) : ZMRenderContext(iContext) {}
    void AddObject(ZMObject *iObject) override { m_Calls.push_back("Add " + Name(iObject)); }
    void RemoveObject(ZMObject *iObject) override { m_Calls.push_back("Remove " + Name(iObject)); }
    void SetSceneUpdatesSuspended(int iSuspended) override {
        m_Calls.push_back("Suspend " + std::to_string(iSuspended));
    }
    void SetFogColor(ZMDWORD iColor) override { m_Calls.push_back("FogColor " + std::to_string(iColor)); }
    void SetFogMode(int iMode) override { m_Calls.push_back("FogMode " + std::to_string(iMode)); }
    // The three float settings are recorded by name alone, so m_Calls shows their order and number
    // but not their values.
    void SetFogStart(float) override { m_Calls.push_back("FogStart"); }
    void SetFogEnd(float) override { m_Calls.push_back("FogEnd"); }
    void SetFogDensity(float) override { m_Calls.push_back("FogDensity"); }
    void SetAmbientLight(ZMDWORD iColor) override { m_Calls.push_back("Ambient " + std::to_string(iColor)); }
    void AttachViewpointToCamera(ZMObject *iCamera) override { m_Calls.push_back("Camera " + Name(iCamera)); }

    std::vector<std::string> m_Calls;

private:
    static std::string Name(ZMObject *iObject) {
        // Building a std::string from a null pointer is undefined, so a null object and an unnamed
        // one both become an empty name.
        return iObject && iObject->GetName() ? iObject->GetName() : "";
    }
};

// A scene object of any class, with children as a place has them.
class TestRenderObject : public ZMSceneObject {
public:
    TestRenderObject(ZMContext *iContext, ZM_CLASSID iClass, const char *iName)
        : ZMSceneObject(iContext, iName), m_Class(iClass) {}
    static TestRenderObject *Create(ZMContext *iContext, ZM_CLASSID iClass, const char *iName) {
        // Constructed in place in a block from ZMAllocateObjectBlock instead of with plain new;
        // the size is that of this class, so the added members fit.
        return new (ZMAllocateObjectBlock(iContext, sizeof(TestRenderObject)))
            TestRenderObject(iContext, iClass, iName);
    }
    // Reports the class chosen at creation, which lets one C++ type stand for a place or for a
    // plain render object wherever code looks at class IDs.
    ZM_CLASSID GetClassID() const override { return m_Class; }

    // Filled by hand in the tests. The vector holds plain pointers, so destroying the parent does
    // not destroy the children.
    std::vector<TestRenderObject *> m_Children;

private:
    ZM_CLASSID m_Class;
};

// Every entity handle is a TestRenderObject.
const ZMEntityLibraryLink kRenderObjects = {
    .EntityObject = [](ZM3dEntity *iEntity) { return reinterpret_cast<ZMObject *>(iEntity); },
    .ObjectEntity = [](ZMObject *iObject) { return reinterpret_cast<ZM3dEntity *>(iObject); },
    .GetChildrenCount =
        [](ZM3dEntity *iEntity) {
            // The handle is an object address under another type. Casting it straight to
            // TestRenderObject relies on the ZMObject base lying at the same address, as
            // ObjectEntity above made the handle from a ZMObject pointer.
            return static_cast<int>(reinterpret_cast<TestRenderObject *>(iEntity)->m_Children.size());
        },
    .GetChild =
        [](ZM3dEntity *iEntity, int iPosition) {
            // No range check: the position has to be below what GetChildrenCount gives for the
            // same handle.
            return reinterpret_cast<ZM3dEntity *>(
                reinterpret_cast<TestRenderObject *>(iEntity)->m_Children[iPosition]);
        },
};

class SceneTest : public ::testing::Test {
protected:
    SceneTest() {
        m_Registry.RegisterCoreTree();
        m_Registry.RegisterCoreObjectClasses();
        ZMTestBehavior::RegisterClass();
        // A place is a render object.
        for (ZM_CLASSID c : {ZMCID_RENDEROBJECT, ZMCID_PLACE})
            ZMClassRegister(c, c == ZMCID_PLACE ? ZMCID_RENDEROBJECT : ZMCID_OBJECT, nullptr, nullptr,
                            ZMReleaseObjectInstance, ZMTestCoreClassName, nullptr, nullptr);
        // Runs after the last registration and before the context exists, so the two classes added
        // above take their place under their parents before objects are created.
        ZMUpdateClassHierarchy();
        m_Context = std::make_unique<ZMTestContext>();
        // The mask asks for the two sequence callbacks alone, which is why several tests can
        // compare the whole of m_Lines with a short expected list.
        m_Recorder = new ZMRecordingManager(
            m_Context.get(), kRecorderGuid, "Recorder",
            ZM_MANAGER_SEQUENCEADDEDTOSCENE | ZM_MANAGER_SEQUENCEREMOVEDFROMSCENE, &m_Log);
        m_Recorder->WriteLinesTo(&m_Lines);
        m_Context->RegisterNewManager(m_Recorder);
        ZMInstallCoreChunkServices();
        // Loading the oldest layout sets this global to TRUE, so without the reset one test's load
        // would show up in the next.
        ZMObsoleteFileFormat = FALSE;
    }
    // The body runs before the members are destroyed, so the chunk services are already unset when
    // the context goes.
    ~SceneTest() override { ZMSetChunkServices(nullptr); }

    template <class T = ZMBeObject> T *Make(ZM_CLASSID iClass = ZMCID_BEOBJECT, const char *iName = nullptr) {
        // With the defaults this makes an unnamed ZMBeObject. The cast is unchecked: a class ID
        // given by the caller has to match T.
        return static_cast<T *>(m_Context->CreateObject(iClass, iName));
    }
    ZMScene *Scene() { return Make<ZMScene>(ZMCID_SCENE); }
    ZMTestBehavior *Script(ZMObject *iOwner) {
        ZMTestBehavior *script = Make<ZMTestBehavior>(ZMCID_BEHAVIOR);
        // Writes the owner's ID into the script and nothing more: the owner does not list the
        // script until a test calls AddScript. A null owner becomes ID 0.
        script->m_Owner = iOwner ? iOwner->GetID() : 0;
        return script;
    }
    std::string Line(const char *iCallback, std::initializer_list<ZMObject *> iObjects) {
        // Builds a line as the recorder writes it: the callback's name, then each ID after a
        // space, such as "SequenceAddedToScene 5 6" for objects 5 and 6. The order of the objects
        // matters.
        std::string line = iCallback;
        for (ZMObject *object : iObjects)
            line += " " + std::to_string(object->GetID());
        return line;
    }

    // The recorder is given pointers to m_Log and m_Lines. Both are declared before the context,
    // and so are destroyed after it.
    ZMManagerCallLog m_Log;
    std::vector<std::string> m_Lines;
    ZMTestClassRegistry m_Registry;
    ZMTestBehaviorLibrary m_Behaviors;
    std::unique_ptr<ZMTestContext> m_Context;
    // A plain pointer, handed to the context by RegisterNewManager; the fixture does not delete
    // it.
    ZMRecordingManager *m_Recorder;
};

TEST_F(SceneTest, ANewSceneHoldsOnlyItself) {
    ZMScene *scene = Scene();
    // The scene is active in itself and has its own bit, yet it is not counted among its objects.
    EXPECT_EQ(scene->GetObjectCount(), 0);
    EXPECT_TRUE(scene->IsObjectActive(scene));
    EXPECT_TRUE(scene->IsInScene(scene));
    EXPECT_EQ(scene->GetPriority(), 30000);
    EXPECT_EQ(scene->GetSceneFlags(), ZM_SCENE_APPLYENVIRONMENT);
    EXPECT_EQ(scene->GetAmbientLightColor(), 0x0F0F0Fu);
    EXPECT_EQ(scene->GetFogEnd(), 100.0f);
    // A scene cannot be a member of another scene; the refused call leaves the count at 0.
    EXPECT_EQ(scene->AddObject(Scene()), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(scene->GetObjectCount(), 0);
}

TEST_F(SceneTest, EntriesAndTheirFlags) {
    ZMScene *scene = Scene();
    ZMBeObject *object = Make();
    EXPECT_EQ(scene->AddObject(object), ZMERR_OK);
    // Adding a member again succeeds without a second entry, and m_Lines below shows that it
    // reports nothing either.
    EXPECT_EQ(scene->AddObject(object), ZMERR_OK);
    EXPECT_EQ(scene->GetObjectCount(), 1);
    EXPECT_EQ(m_Lines, (std::vector<std::string>{Line("SequenceAddedToScene", {object})}));
    EXPECT_EQ(scene->GetObjectFlags(object), ZM_SCENEENTRY_NEW);
    // The second argument is set, the third cleared, and the resulting flags come back: NEW with
    // LEAVE added and RESET removed reads 0x21.
    EXPECT_EQ(scene->ModifyObjectFlags(object, ZM_SCENEENTRY_LEAVE, ZM_SCENEENTRY_RESET), 0x21u);
    // An object without an entry gives 0, and an initial value for such an object is refused
    // below.
    EXPECT_EQ(scene->ModifyObjectFlags(Make(), 1, 0), 0u);
    EXPECT_FALSE(scene->IsObjectActive(object));
    EXPECT_EQ(scene->GetObjectInitialValue(object), nullptr);
    EXPECT_FALSE(scene->SetObjectInitialValue(Make(), nullptr));
    // The saved chunk is handed to the entry, so the test does not delete it.
    EXPECT_TRUE(scene->SetObjectInitialValue(object, object->Save(nullptr, 0)));
    EXPECT_NE(scene->GetObjectInitialValue(object), nullptr);
    scene->RemoveObject(object);
    EXPECT_FALSE(scene->IsObjectHere(object));
    EXPECT_EQ(m_Lines.back(), Line("SequenceRemovedFromScene", {object}));
}

TEST_F(SceneTest, NestedSequencesReportOnceAtTheEnd) {
    ZMScene *scene = Scene();
    ZMBeObject *a = Make(), *b = Make();
    scene->BeginAddSequence(TRUE);
    scene->AddObject(a);
    scene->BeginAddSequence(TRUE);
    scene->AddObject(b);
    // Closes the inner sequence only. The outer one is still open, so nothing has been reported
    // yet.
    scene->BeginAddSequence(FALSE);
    EXPECT_TRUE(m_Lines.empty());
    scene->BeginAddSequence(FALSE);
    // One end more than there were beginnings: it adds no line, as the exact comparison below
    // shows.
    scene->BeginAddSequence(FALSE);
    scene->BeginRemoveSequence(TRUE);
    scene->RemoveObject(a);
    scene->RemoveObject(b);
    scene->BeginRemoveSequence(FALSE);
    // Each outer sequence gives one line with both objects in the order they were added or
    // removed.
    EXPECT_EQ(m_Lines, (std::vector<std::string>{Line("SequenceAddedToScene", {a, b}),
                                                 Line("SequenceRemovedFromScene", {a, b})}));
}

TEST_F(SceneTest, WhichBehaviorsGetEntries) {
    ZMScene *scene = Scene();
    ZMObject *level = ZMTestObject::Create(m_Context.get(), ZMCID_LEVEL);
    ZMTestBehavior *levelScript = Script(level), *orphan = Script(nullptr), *block = Script(Make());
    // Overwrites the flags so that ZM_BEHAVIOR_SCRIPT is absent. The scene then refuses the
    // behavior although it has an owner, while the orphan is refused for having none.
    block->m_Flags = ZM_BEHAVIOR_ACTIVE;
    EXPECT_EQ(scene->AddObject(levelScript), ZMERR_OK);
    // A level's script starts with ACTIVATE alone, not with the NEW flags that an ordinary object
    // gets.
    EXPECT_EQ(scene->GetObjectFlags(levelScript), ZM_SCENEENTRY_ACTIVATE);
    EXPECT_EQ(scene->AddObject(orphan), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(scene->AddObject(block), ZMERR_INVALIDPARAMETER);
    // Activating the block gives 1 although it has no entry, and does not create one: the count
    // below is the level's script alone.
    EXPECT_EQ(scene->Activate(block, TRUE), 1);
    EXPECT_EQ(scene->GetObjectCount(), 1);
}

TEST_F(SceneTest, ActivityInAndOutsideTheCurrentScene) {
    ZMScene *scene = Scene();
    ZMBeObject *object = Make();
    ZMTestBehavior *script = Script(object);
    // The script is attached before its owner joins, so AddObjectToScene has to bring it along;
    // the assertion below confirms its entry.
    object->AddScript(script);
    scene->AddObjectToScene(object);
    ASSERT_TRUE(scene->IsObjectHere(script));
    // Outside the current scene only the entry changes.
    scene->Activate(object, TRUE);
    EXPECT_TRUE(scene->IsObjectActive(object));
    EXPECT_TRUE(m_Behaviors.GetAddedNextFrame().empty());
    scene->DeActivate(object);
    // From here on the scene is current, so the same calls also reach the behavior library and the
    // object's scripts.
    m_Context->GetBehaviorContext().CurrentScene = scene;
    scene->Activate(object, FALSE);
    // The object is already active, so this second call changes nothing: one addition and one
    // message 16 are expected for both calls.
    scene->Activate(object, FALSE);
    EXPECT_EQ(m_Behaviors.GetAddedNextFrame(), (std::vector<ZMObject *>{object}));
    EXPECT_EQ(script->m_CallbackMessages, (std::vector<ZMDWORD>{16}));
    scene->DeActivate(object);
    EXPECT_EQ(m_Behaviors.GetRemovedNextFrame(), (std::vector<ZMObject *>{object}));
    EXPECT_EQ(script->m_CallbackMessages, (std::vector<ZMDWORD>{16, 17}));
    // A script: flags for the next frame and its owner executed when active.
    scene->Activate(object, FALSE);
    scene->Activate(script, TRUE);
    // The mask keeps three bits. Activate leaves 0x10000000 and 0x800000 set, 0x10800000 together;
    // DeActivate clears both and leaves 0x400000.
    EXPECT_EQ(script->m_Flags & 0x10C00000u, 0x10800000u);
    EXPECT_EQ(m_Behaviors.GetAddedNextFrame().back(), object);
    scene->DeActivate(script);
    EXPECT_EQ(script->m_Flags & 0x10C00000u, 0x400000u);
    EXPECT_FALSE(scene->IsObjectActive(script));
}

// An object loaded with a scene record takes it when it joins a scene; with
// 0x80 its state at that moment becomes its initial value.
TEST_F(SceneTest, ASingleActivityRecordIsTakenOnce) {
    ZMScene *scene = Scene(), *other = Scene();
    ZMBeObject *object = Make();
    m_Context->GetObjectManager()->SetSingleActivity(object, ZM_SCENEENTRY_TAKESTATE | ZM_SCENEENTRY_LEAVE |
                                                                 ZM_SCENEENTRY_DEACTIVATE |
                                                                 ZM_SCENEENTRY_ACTIVE);
    scene->AddObject(object);
    // Of the four recorded flags two remain. TAKESTATE has turned into the initial value checked
    // next, and ACTIVE is not carried into the entry.
    EXPECT_EQ(scene->GetObjectFlags(object), ZM_SCENEENTRY_LEAVE | ZM_SCENEENTRY_DEACTIVATE);
    EXPECT_NE(scene->GetObjectInitialValue(object), nullptr);
    ZMDWORD record = 0;
    // Joining the first scene used the record up, so the second scene gives the object the
    // ordinary NEW flags.
    EXPECT_FALSE(m_Context->GetObjectManager()->GetSingleActivity(object, record));
    other->AddObject(object);
    EXPECT_EQ(other->GetObjectFlags(object), ZM_SCENEENTRY_NEW);
}

// Launching decides every member's activity and reset from the options, or
// from the entry with the scene defaults.
TEST_F(SceneTest, StartingDecidesActivityAndReset) {
    struct Case {
        // The two options passed to Start, followed by the entry flags and earlier state that they
        // act on.
        ZMDWORD activity, reset;
        ZMDWORD flags;
        BOOL wasActive, active, restored;
        // The pair the script's activation is expected to receive. Its second half does not simply
        // repeat restored: the fifth row restores the state but expects {FALSE, FALSE}, the
        // seventh expects {FALSE, TRUE}.
        std::pair<BOOL, BOOL> activation;
    };
    // With the default activity, 0x41 activates, 0x21 keeps the earlier state (TRUE stays TRUE,
    // FALSE stays FALSE) and 0x40 turns an active script off. ACTIVATE and DEACTIVATE overrule the
    // entry: the sixth row is active with flags 0, the last inactive with 0x41. For the default
    // reset, 0x41 restores and 0x21 does not.
    const Case cases[] = {
        {ZM_SCENEOBJECTACTIVITY_SCENEDEFAULT,
         ZM_SCENEOBJECTRESET_SCENEDEFAULT,
         0x41,
         FALSE,
         TRUE,
         TRUE,
         {TRUE, TRUE}},
        {ZM_SCENEOBJECTACTIVITY_SCENEDEFAULT,
         ZM_SCENEOBJECTRESET_SCENEDEFAULT,
         0x21,
         TRUE,
         TRUE,
         FALSE,
         {TRUE, FALSE}},
        {ZM_SCENEOBJECTACTIVITY_SCENEDEFAULT,
         ZM_SCENEOBJECTRESET_SCENEDEFAULT,
         0x21,
         FALSE,
         FALSE,
         FALSE,
         {FALSE, FALSE}},
        {ZM_SCENEOBJECTACTIVITY_SCENEDEFAULT,
         ZM_SCENEOBJECTRESET_DONOTHING,
         0x40,
         TRUE,
         FALSE,
         FALSE,
         {FALSE, FALSE}},
        {ZM_SCENEOBJECTACTIVITY_DONOTHING,
         ZM_SCENEOBJECTRESET_RESET,
         0x01,
         FALSE,
         FALSE,
         TRUE,
         {FALSE, FALSE}},
        {ZM_SCENEOBJECTACTIVITY_ACTIVATE,
         ZM_SCENEOBJECTRESET_SCENEDEFAULT,
         0x00,
         FALSE,
         TRUE,
         FALSE,
         {TRUE, FALSE}},
        {ZM_SCENEOBJECTACTIVITY_DEACTIVATE,
         ZM_SCENEOBJECTRESET_RESET,
         0x41,
         TRUE,
         FALSE,
         TRUE,
         {FALSE, TRUE}},
    };
    // Row number from 0, printed when a check fails.
    int n = 0;
    for (const Case &c : cases) {
        ZMScene *scene = Scene();
        ZMGroup *group = Make<ZMGroup>(ZMCID_GROUP);
        ZMBeObject *member = Make();
        group->AddObject(member);
        ZMTestBehavior *script = Script(group);
        group->AddScript(script);
        // The group joins with its script already attached, so that both have entries whose flags
        // can be set below.
        scene->AddObjectToScene(group);
        // The group's initial value holds its member; the script's its own state.
        scene->SetObjectInitialValue(group, group->Save(nullptr, 0xFFFFFFFF));
        // Emptied after its state was saved, so the member count tells whether Start loaded the
        // initial value: 1 when it did, 0 when it did not.
        group->Clear();
        scene->SetObjectFlags(group, c.flags);
        scene->SetObjectFlags(script, c.flags);
        // Rows that begin active also begin with 0x10000000 set; the check after Start shows that
        // launching clears it.
        script->m_Flags =
            c.wasActive ? ZM_BEHAVIOR_SCRIPT | ZM_BEHAVIOR_ACTIVE | 0x10000000 : ZM_BEHAVIOR_SCRIPT;
        // No render contexts are passed: activity and reset are decided without them.
        scene->Start(nullptr, c.activity, c.reset);
        EXPECT_EQ(group->GetObjectCount(), c.restored ? 1 : 0) << n;
        EXPECT_EQ(scene->IsObjectActive(script), c.active) << n;
        // Start notifies the script exactly once, even in rows that leave it inactive. An
        // assertion, since the next check reads element 0.
        ASSERT_EQ(script->m_Activations.size(), 1u) << n;
        EXPECT_EQ(script->m_Activations[0], c.activation) << n;
        EXPECT_FALSE(script->m_Flags & 0x10000000) << n;
        EXPECT_TRUE(scene->GetSceneFlags() & ZM_SCENE_STARTED);
        ++n;
    }
}

TEST_F(SceneTest, StartAndStopOnRenderContexts) {
    // Makes entity handles lead back to TestRenderObject for this test, which lets the scene walk
    // the children of a place.
    ZMScopedEntityLibraryLink entities(&kRenderObjects);
    ZMScene *scene = Scene();
    RecordingRenderContext *render = new RecordingRenderContext(m_Context.get());
    XObjectPointerArray contexts;
    contexts.PushBack(render);
    TestRenderObject *place = TestRenderObject::Create(m_Context.get(), ZMCID_PLACE, "place");
    // The child is linked to the place but not added to the scene, so it has no entry of its own.
    place->m_Children.push_back(TestRenderObject::Create(m_Context.get(), ZMCID_RENDEROBJECT, "child"));
    ZMSceneObject *camera = Make<ZMSceneObject>(ZMCID_SCENEOBJECT, "camera");
    // Created but not added to the scene, which is why it is refused as the starting camera below.
    ZMObject *elsewhere = Make<ZMSceneObject>(ZMCID_SCENEOBJECT, "elsewhere");
    scene->AddObject(camera);
    EXPECT_EQ(scene->SetStartingCamera(elsewhere), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(scene->SetStartingCamera(camera), ZMERR_OK);
    scene->SetFogMode(2);
    scene->SetAmbientLightColor(7);
    scene->AddObject(place);
    scene->Start(&contexts, ZM_SCENEOBJECTACTIVITY_SCENEDEFAULT, ZM_SCENEOBJECTRESET_SCENEDEFAULT);
    // The camera and the environment come first, then the place is added between Suspend 1 and
    // Suspend 0. The camera has no Add line, because its class is not a render object.
    EXPECT_EQ(render->m_Calls,
              (std::vector<std::string>{"Camera camera", "FogColor 0", "FogMode 2", "FogStart", "FogEnd",
                                        "FogDensity", "Ambient 7", "Suspend 1", "Add place", "Suspend 0"}));
    render->m_Calls.clear();
    scene->Stop(&contexts, FALSE);
    // Removing the place also removes its child, although starting recorded no Add for the child.
    // The list ends with the removals, with no Suspend 0 after them.
    EXPECT_EQ(render->m_Calls, (std::vector<std::string>{"Suspend 1", "Remove place", "Remove child"}));
    scene->SetEnvironmentSettings(FALSE);
    render->m_Calls.clear();
    scene->Start(&contexts, ZM_SCENEOBJECTACTIVITY_SCENEDEFAULT, ZM_SCENEOBJECTRESET_SCENEDEFAULT);
    // Without the environment settings neither the camera nor the fog and light calls come before
    // the suspension.
    EXPECT_EQ(render->m_Calls.front(), "Suspend 1");
    // Destroying the camera makes the scene drop it, so the starting camera reads as null and not
    // as a dangling pointer.
    m_Context->DestroyObject(camera);
    EXPECT_EQ(scene->GetStartingCamera(), nullptr);
    // Made with plain new for this test, so the test deletes it, while the context it was built on
    // still exists.
    delete render;
}

TEST_F(SceneTest, ObjectListsByClass) {
    ZMScene *scene = Scene();
    ZMBeObject *object = Make();
    ZMGroup *group = Make<ZMGroup>(ZMCID_GROUP);
    scene->AddObject(group);
    scene->AddObject(object);
    // By default derived classes count as well, so the group is listed as a ZMBeObject; with FALSE
    // below only the exact class remains.
    EXPECT_EQ(scene->ComputeObjectList(ZMCID_BEOBJECT).Size(), 2);
    const XObjectPointerArray &exact = scene->ComputeObjectList(ZMCID_BEOBJECT, FALSE);
    ASSERT_EQ(exact.Size(), 1);
    EXPECT_EQ(exact[0], object);
    XObjectPointerArray list;
    EXPECT_EQ(scene->FillObjectList(nullptr, ZMCID_GROUP), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(scene->FillObjectList(&list, ZMCID_GROUP), ZMERR_OK);
    EXPECT_EQ(list.Size(), 1);
}

TEST_F(SceneTest, MergingTakesMembersScriptsAndInitialValues) {
    ZMScene *scene = Scene(), *other = Scene();
    ZMBeObject *shared = Make(), *moved = Make();
    scene->AddObject(shared);
    other->AddObject(shared);
    other->AddObject(moved);
    other->SetObjectFlags(moved, 0x21);
    // Built by hand to hold the ID of the scene being merged, so that the test can see whether
    // references inside an initial value are changed.
    ZMStateChunk *value = ZMCreateStateChunk(ZMCID_OBJECT);
    value->StartWrite();
    value->WriteObjectID(other->GetID());
    value->CloseChunk();
    other->SetObjectInitialValue(moved, value);
    ZMTestBehavior *script = Script(other);
    other->AddScript(script);
    m_Lines.clear();
    EXPECT_EQ(scene->Merge(nullptr), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(scene->Merge(other), ZMERR_OK);
    // Three entries: the shared object once, the moved one and the other scene's script.
    EXPECT_EQ(scene->GetObjectCount(), 3);
    EXPECT_EQ(scene->GetObjectFlags(moved), 0x21u);
    ZMStateChunk *taken = scene->GetObjectInitialValue(moved);
    ASSERT_NE(taken, nullptr);
    // The initial value is moved, not copied: the merged scene no longer has one for this object.
    EXPECT_EQ(other->GetObjectInitialValue(moved), nullptr);
    taken->StartRead();
    // The chunk was written with the other scene's ID and now reads this scene's, so merging
    // remaps the references inside it.
    EXPECT_EQ(taken->ReadObjectID(), scene->GetID());
    EXPECT_EQ(script->m_Owner, scene->GetID());
    EXPECT_TRUE(scene->IsObjectHere(script));
    // The scripts come first, each on its own; the members together.
    EXPECT_EQ(m_Lines.back(), Line("SequenceAddedToScene", {moved}));
    // Object parameters of any class that held the merged scene now hold this one.
    ASSERT_EQ(m_Behaviors.GetReplacements().size(), 1u);
    const ZMTestBehaviorLibrary::Replacement &replaced = m_Behaviors.GetReplacements()[0];
    EXPECT_EQ(replaced.oldID, other->GetID());
    EXPECT_EQ(replaced.newID, scene->GetID());
    EXPECT_EQ(replaced.classID, ZMCID_OBJECT);
    EXPECT_TRUE(replaced.derived);
}

TEST_F(SceneTest, SavingAndLoadingTheEntries) {
    ZMScene *scene = Scene();
    ZMBeObject *kept = Make(), *plain = Make(), *dynamic = Make(), *hidden = Make();
    // Dynamic and private members are left out of the saved entries, so of the four objects added
    // two come back after loading.
    m_Context->SetObjectDynamic(dynamic, TRUE);
    hidden->ModifyObjectFlags(ZM_OBJECT_PRIVATE, 0);
    for (ZMBeObject *object : {kept, plain, dynamic, hidden})
        scene->AddObject(object);
    scene->SetObjectFlags(kept, 0x21);
    scene->SetObjectInitialValue(kept, kept->Save(nullptr, 0));
    scene->SetFogMode(2);
    scene->SetBackgroundColor(0xFF102030);
    ZMStateChunk *chunk = scene->Save(nullptr, 0);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->GetChunkClassID(), ZMCID_SCENE);

    ZMScene *loaded = Scene();
    // The chunk names its members by ID and is loaded in the same context, so the loaded scene
    // finds the very same objects.
    ASSERT_EQ(loaded->Load(chunk, nullptr), ZMERR_OK);
    ASSERT_EQ(loaded->GetObjectCount(), 2);
    EXPECT_EQ(loaded->GetObjectFlags(kept), 0x21u);
    EXPECT_NE(loaded->GetObjectInitialValue(kept), nullptr);
    EXPECT_EQ(loaded->GetObjectInitialValue(plain), nullptr);
    EXPECT_FALSE(loaded->IsObjectHere(dynamic));
    EXPECT_TRUE(loaded->IsObjectHere(plain));
    EXPECT_EQ(loaded->GetFogMode(), 2);
    EXPECT_EQ(loaded->GetBackgroundColor(), 0xFF102030u);

    // Files made before the fog modes changed store 1 and 2 for 3.
    ZMTestFileLink link;
    ZMTestFile file;
    // The chunk is the one read above: without a file its fog mode 2 stayed 2, with a file of this
    // version it becomes 3.
    file.versions[1] = 0x2000000;
    ASSERT_EQ(loaded->Load(chunk, file.AsFile()), ZMERR_OK);
    EXPECT_EQ(loaded->GetFogMode(), 3);
    EXPECT_EQ(loaded->Load(nullptr, nullptr), ZMERR_INVALIDPARAMETER);
    ZMDeleteStateChunk(chunk);

    // Older data versions store the flags in their own form.
    scene->SetObjectFlags(kept, 0x03);
    scene->SetObjectFlags(plain, 0x00);
    chunk = scene->Save(nullptr, 0);
    // Lowering the version on the finished chunk leaves its words alone and changes only how Load
    // reads them.
    chunk->SetDataVersion(7);
    ASSERT_EQ(loaded->Load(chunk, nullptr), ZMERR_OK);
    EXPECT_EQ(loaded->GetObjectFlags(kept), ZM_SCENEENTRY_ACTIVATE | ZM_SCENEENTRY_RESET);
    EXPECT_EQ(loaded->GetObjectFlags(plain), ZM_SCENEENTRY_DEACTIVATE);
    ZMDeleteStateChunk(chunk);
}

TEST_F(SceneTest, AllDynamicMembersSaveNoEntry) {
    ZMScene *scene = Scene();
    ZMBeObject *dynamic = Make();
    m_Context->SetObjectDynamic(dynamic, TRUE);
    scene->AddObject(dynamic);
    ZMStateChunk *chunk = scene->Save(nullptr, 0);
    chunk->StartRead();
    ASSERT_TRUE(chunk->SeekIdentifier(0x20000));
    // The object ID stored before the entry count has to be read past first.
    chunk->ReadObjectID();
    // The one member is dynamic, so the count is 0 and no entry follows. The ID and the count take
    // 4 bytes each, which gives the section size of 8 below.
    EXPECT_EQ(chunk->ReadInt(), 0);
    // The next word is already the next section.
    EXPECT_EQ(chunk->SeekIdentifierAndReturnSize(0x20000), 8);
    ZMDeleteStateChunk(chunk);
}

// Every script of a loaded scene has an entry, even when the chunk lists none.
TEST_F(SceneTest, LoadingGivesTheScenesScriptsEntries) {
    ZMScene *scene = Scene();
    ZMTestBehavior *script = Script(scene);
    scene->AddScript(script);
    // Takes away the entry while the script stays attached to the scene, so the chunk saved next
    // has no entry for it.
    scene->RemoveObject(script);
    ZMStateChunk *chunk = scene->Save(nullptr, 0);
    ASSERT_EQ(scene->Load(chunk, nullptr), ZMERR_OK);
    EXPECT_TRUE(scene->IsObjectHere(script));
    ZMDeleteStateChunk(chunk);
}

// A copied scene names the same members, which know they belong to it, with
// initial values of its own; a deleted scene leaves its members' bits.
TEST_F(SceneTest, CopiedAndDeletedScenesKeepBothSidesInStep) {
    ZMScene *scene = Scene();
    ZMBeObject *member = Make();
    scene->AddObject(member);
    scene->SetObjectFlags(member, 0x21);
    scene->SetObjectInitialValue(member, member->Save(nullptr, 0));
    scene->SetFogDensity(0.5f);
    ZMDependencies options;
    ZMCopyDefaultClassDependencies(&options, ZM_DEPENDENCIES_COPY);
    // Clears one bit and keeps the other defaults, so the new scene does not join scenes as a
    // copied object. The member's second scene therefore comes from copying the scene's entries.
    options.m_Options[ZMCID_SCENEOBJECT] &= ~ZM_SCENEOBJECT_COPYSCENES;
    ZMScene *copy = static_cast<ZMScene *>(m_Context->CopyObject(scene, &options));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsObjectHere(member));
    EXPECT_EQ(copy->GetObjectFlags(member), 0x21u);
    EXPECT_EQ(copy->GetFogDensity(), 0.5f);
    ASSERT_NE(copy->GetObjectInitialValue(member), nullptr);
    // The copy has a chunk of its own, so the initial value does not depend on the source scene,
    // which is destroyed below.
    EXPECT_NE(copy->GetObjectInitialValue(member), scene->GetObjectInitialValue(member));
    EXPECT_EQ(member->GetSceneCount(), 2);
    m_Context->DestroyObject(scene);
    EXPECT_EQ(member->GetSceneCount(), 1);
    // Once the first scene's bit is gone, the copy moves up to position 0.
    EXPECT_EQ(member->GetScene(0), copy);
}

// Between levels the source's level scene stands for the target's: a moved
// script keeps its record there.
TEST_F(SceneTest, AScriptMovedBetweenLevelsKeepsItsLevelSceneRecord) {
    ZMLevel *from = Make<ZMLevel>(ZMCID_LEVEL), *to = Make<ZMLevel>(ZMCID_LEVEL);
    ZMTestBehavior *script = Script(nullptr);
    // The script has no owner yet. Adding it to the level also gives it an entry in that level's
    // own scene, as the assertion below checks.
    ASSERT_EQ(from->AddScript(script), ZMERR_OK);
    ZMScene *source = from->GetLevelScene(), *target = to->GetLevelScene();
    ASSERT_TRUE(source->IsObjectHere(script));
    source->SetObjectFlags(script, 0x21);
    source->SetObjectInitialValue(script, script->Save(nullptr, 0));
    // The entry leaves the source level's scene and appears in the target's with flags 0x21 and an
    // initial value, not with the flags of a newly added script.
    ASSERT_EQ(ZMMoveScript(from, to, script), ZMERR_OK);
    EXPECT_FALSE(source->IsObjectHere(script));
    EXPECT_EQ(target->GetObjectFlags(script), 0x21u);
    EXPECT_NE(target->GetObjectInitialValue(script), nullptr);
}

// The two older layouts: entries in sub-chunks of their own.
class OlderSceneLayouts : public SceneTest {
protected:
    // Writes one entry as a chunk: the object's ID, two empty sub-chunks and the flags. With
    // iShort an integer 0 and an empty section 2 follow. The caller receives the chunk, and
    // EntryList deletes it once it is written.
    ZMStateChunk *Entry(ZM_CLASSID iClass, ZMObject *iObject, ZMDWORD iFlags, BOOL iShort = FALSE) {
        ZMStateChunk *entry = ZMCreateStateChunk(iClass);
        entry->StartWrite();
        entry->WriteIdentifier(0xFF);
        entry->WriteObjectID(iObject->GetID());
        entry->WriteSubChunk(nullptr);
        entry->WriteSubChunk(nullptr);
        entry->WriteDword(iFlags);
        if (iShort) {
            entry->WriteInt(0);
            entry->WriteIdentifier(2);
        }
        entry->CloseChunk();
        return entry;
    }
    // Chunks read with a file hold no object reference before each entry.
    void EntryList(ZMStateChunk *ioChunk, const std::vector<ZMStateChunk *> &iEntries, BOOL iFile) {
        // The count comes first, then the entries. Each entry chunk is deleted after writing, so
        // the pointers passed in cannot be used again.
        ioChunk->WriteDword(static_cast<DWORD>(iEntries.size()));
        for (ZMStateChunk *entry : iEntries) {
            if (!iFile)
                ioChunk->WriteObjectID(0);
            ioChunk->WriteSubChunk(entry);
            ZMDeleteStateChunk(entry);
        }
    }
    ZMStateChunk *Finish(ZMStateChunk *ioChunk) {
        // Closing ends the writing; data version 0 then makes Load treat the chunk as one of the
        // older layouts.
        ioChunk->CloseChunk();
        ioChunk->SetDataVersion(0);
        return ioChunk;
    }
};

TEST_F(OlderSceneLayouts, TheOldLayout) {
    ZMScene *scene = Scene();
    ZMBeObject *a = Make(), *b = Make();
    ZMObject *level = ZMTestObject::Create(m_Context.get(), ZMCID_LEVEL);
    ZMTestFileLink link;
    ZMTestFile file;
    ZMStateChunk *chunk = ZMCreateStateChunk(ZMCID_SCENE);
    chunk->StartWrite();
    // Read with a file, this count marks the old layout.
    chunk->WriteIdentifier(0x100);
    chunk->WriteDword(0xE192BD47);
    chunk->WriteIdentifier(0x8000);
    chunk->WriteObjectID(level->GetID());
    chunk->WriteIdentifier(0x10000);
    // The list is in section 0x10000 here. Flags 0x03 become ACTIVATE with RESET, and 0x10008
    // becomes ACTIVE with DEACTIVATE; the second entry uses the iShort form. TRUE leaves out the
    // object references, because the chunk is loaded with a file.
    EntryList(chunk, {Entry(ZMCID_OBJECT, a, 0x03), Entry(ZMCID_OBJECT, b, 0x10008, TRUE)}, TRUE);
    Finish(chunk);
    ASSERT_EQ(scene->Load(chunk, file.AsFile()), ZMERR_OK);
    EXPECT_EQ(scene->GetLevel(), level->GetID());
    EXPECT_EQ(scene->GetObjectFlags(a), ZM_SCENEENTRY_ACTIVATE | ZM_SCENEENTRY_RESET);
    EXPECT_EQ(scene->GetObjectFlags(b), ZM_SCENEENTRY_ACTIVE | ZM_SCENEENTRY_DEACTIVATE);
    EXPECT_TRUE(scene->IsObjectHere(b));
    // This layout leaves the global flag alone, unlike the oldest layout tested next.
    EXPECT_FALSE(ZMObsoleteFileFormat);
    ZMDeleteStateChunk(chunk);
}

TEST_F(OlderSceneLayouts, TheOldestLayout) {
    // One run per way of loading: with a file the entry chunks have class 81, without one class
    // 47.
    struct Case {
        BOOL file;
        ZM_CLASSID entryClass;
    };
    for (const Case &c : {Case{TRUE, 81}, Case{FALSE, 47}}) {
        // Reset for each run: the first load sets the flag, and the check in the second run would
        // otherwise pass whatever that load did.
        ZMObsoleteFileFormat = FALSE;
        ZMScene *scene = Scene();
        ZMBeObject *a = Make();
        ZMTestFileLink link;
        ZMTestFile file;
        ZMStateChunk *chunk = ZMCreateStateChunk(ZMCID_SCENE);
        chunk->StartWrite();
        chunk->WriteIdentifier(0x40);
        chunk->WriteInt(5);
        // Here section 0x100 holds the entry list itself, where the layout tested before has its
        // marking count.
        chunk->WriteIdentifier(0x100);
        EntryList(chunk, {Entry(c.entryClass, a, 0x01)}, c.file);
        Finish(chunk);
        ASSERT_EQ(scene->Load(chunk, c.file ? file.AsFile() : nullptr), ZMERR_OK);
        EXPECT_EQ(scene->GetObjectFlags(a), ZM_SCENEENTRY_ACTIVATE) << c.file;
        EXPECT_TRUE(ZMObsoleteFileFormat) << c.file;
        ZMDeleteStateChunk(chunk);
    }
}

// Copies join the scenes of their sources ("Scenes Belonging", on by
// default), with the source's flags and activity.
TEST_F(SceneTest, CopiesJoinTheScenesOfTheirSources) {
    ZMScene *scene = Scene(), *other = Scene(), *unrelated = Scene();
    ZMBeObject *source = Make();
    scene->AddObject(source);
    other->AddObject(source);
    // Set in one scene only, so the copy must end up with different flags in each: 0x21 with
    // ACTIVE here, NEW in the other.
    scene->SetObjectFlags(source, 0x21 | ZM_SCENEENTRY_ACTIVE);
    ZMObject *copy = m_Context->CopyObject(source);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(scene->IsObjectHere(copy));
    EXPECT_TRUE(other->IsObjectHere(copy));
    EXPECT_FALSE(unrelated->IsObjectHere(copy));
    EXPECT_EQ(scene->GetObjectFlags(copy), 0x21u | ZM_SCENEENTRY_ACTIVE);
    EXPECT_EQ(other->GetObjectFlags(copy), ZM_SCENEENTRY_NEW);
    // Without the option a copy joins only the level scene, and there is none.
    ZMDependencies options;
    ZMCopyDefaultClassDependencies(&options, ZM_DEPENDENCIES_COPY);
    // Guards the index in the next line: the option array has to reach as far as the scene
    // object's class ID.
    ASSERT_GT(options.m_Options.Size(), ZMCID_SCENEOBJECT);
    options.m_Options[ZMCID_SCENEOBJECT] &= ~ZM_SCENEOBJECT_COPYSCENES;
    ZMObject *lone = m_Context->CopyObject(source, &options);
    ASSERT_NE(lone, nullptr);
    EXPECT_FALSE(scene->IsObjectHere(lone));
}

TEST_F(SceneTest, TheDynamicCleanupOfOneScene) {
    ZMScene *scene = Scene();
    ZMBeObject *inScene = Make(), *outside = Make(), *alsoIn = Make();
    for (ZMBeObject *object : {inScene, outside, alsoIn})
        m_Context->SetObjectDynamic(object, TRUE);
    scene->AddObject(inScene);
    scene->AddObject(alsoIn);
    // IDs are taken before the cleanup, because the pointer to the destroyed object cannot be used
    // afterwards, while looking up its ID gives null.
    ZM_ID gone = inScene->GetID(), stays = outside->GetID();
    // This is the request; the results are checked after PostProcess has run.
    m_Context->RequestDynamicObjectsCleanup(scene);
    m_Context->GetObjectManager()->PostProcess();
    EXPECT_EQ(m_Context->GetObject(gone), nullptr);
    EXPECT_EQ(m_Context->GetObject(stays), outside);
    ZMObjectManager *objects = m_Context->GetObjectManager();
    // The object outside the scene is the one dynamic object left, which shows that the second
    // member went as well.
    ASSERT_EQ(objects->GetDynamicObjectCount(), 1);
    EXPECT_EQ(objects->GetDynamicObjectID(0), stays);
    // The kept ones still go at a reset.
    objects->OnReset();
    EXPECT_EQ(m_Context->GetObject(stays), nullptr);
}

// A file that records scenes marks a record with an initial value by 0x80,
// and moving a script keeps the scenes' initial values of it.
TEST_F(SceneTest, RecordsCarryTheirInitialValues) {
    ZMTestFileLink link;
    ZMTestFile file;
    // Makes the file ask for scene records, so that saving the object also writes section 0x400,
    // read below.
    file.savesSceneRecords = TRUE;
    ZMScene *scene = Scene();
    ZMBeObject *object = Make(), *target = Make();
    scene->AddObject(object);
    scene->AddObject(target);
    m_Context->GetBehaviorContext().CurrentScene = scene;
    scene->SetObjectInitialValue(object, object->Save(nullptr, 0));
    ZMStateChunk *chunk = object->Save(file.AsFile(), 0);
    chunk->StartRead();
    ASSERT_TRUE(chunk->SeekIdentifier(0x400));
    // The entry itself has just the NEW flags; TAKESTATE is added in the saved record because the
    // entry has an initial value.
    EXPECT_EQ(chunk->ReadDword(), ZM_SCENEENTRY_NEW | ZM_SCENEENTRY_TAKESTATE);
    ZMDeleteStateChunk(chunk);

    ZMTestBehavior *script = Script(object);
    // The owner is already in the scene, so attaching the script gives it the entry that
    // SetObjectInitialValue needs.
    object->AddScript(script);
    scene->SetObjectInitialValue(script, script->Save(nullptr, 0));
    // Both owners are in the same scene, so the script is still a member after the move, and its
    // initial value has to survive the change of owner.
    ASSERT_EQ(ZMMoveScript(object, target, script), ZMERR_OK);
    EXPECT_NE(scene->GetObjectInitialValue(script), nullptr);
}

} // namespace
