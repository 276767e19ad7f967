/*
 * Checks how a level manages its scenes, objects, render contexts, scripts and saved state. A
 * fixture sets up the class registry, a context, a recording manager and one level. The tests
 * drive the level through its public calls, then read the outcome back from the level, its scenes,
 * the context and the recorded calls. Classes have to be registered before the context creates
 * objects, because the tests make engine objects by class ID. Where a test replaces a library
 * link, a captureless lambda does the hooking and leaves its findings in globals.
 */
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMRenderContext.h"
#include "engine/core/ZMUtilities.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/ZMRecordingManager.h"
#include "engine/testing/ZMScopedLink.h"
#include "engine/testing/ZMTestBehavior.h"
#include "engine/testing/ZMTestBehaviorLibrary.h"
#include "engine/testing/ZMTestClassRegistry.h"
#include "engine/testing/ZMTestContext.h"
#include "engine/testing/ZMTestFileLink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Shared on purpose by the fixture's recorder, by a second manager that collides with it when
// saving, and by the list of managers to switch off when loading.
constexpr ZMGUID kRecorderGuid(0x1E7E0001, 0x1E7E0002);

// A render context of the render engine's class, whose deletions levels hear of.
class TestRenderContext : public ZMRenderContext {
public:
    ZM_DECLARE_CLASS(TestRenderContext)
    explicit TestRenderContext(ZMContext *iContext = nullptr) : ZMRenderContext(iContext) {}
};

// Records the objects it is given to draw.
class ShowingRenderContext : public ZMRenderContext {
public:
    ZM_DECLARE_CLASS(ShowingRenderContext)
    explicit ShowingRenderContext(ZMContext *iContext = nullptr) : ZMRenderContext(iContext) {}
    // Keeps the pointers in call order and does not filter duplicates, so comparing the whole
    // vector also catches an object shown twice.
    void AddObject(ZMObject *iObject) override { m_Shown.push_back(iObject); }
    std::vector<ZMObject *> m_Shown;
};

// Registered only by the test that needs it. It derives from ZMBeObject so that it can be a member
// of a scene as well as something to draw.
class TestRenderObject : public ZMBeObject {
public:
    ZM_DECLARE_CLASS(TestRenderObject)
    explicit TestRenderObject(ZMContext *iContext = nullptr, const char *iName = nullptr)
        : ZMBeObject(iContext, iName) {}
};

class TestPlace : public ZMBeObject {
public:
    ZM_DECLARE_CLASS(TestPlace)
    explicit TestPlace(ZMContext *iContext = nullptr, const char *iName = nullptr)
        : ZMBeObject(iContext, iName) {}
};

} // namespace

ZM_DEFINE_CLASS(TestRenderContext, ZMCID_RENDERCONTEXT, "Render Context");
void TestRenderContext::Register() {}
// Carries the same class ID as TestRenderContext. The test that wants this class registers it
// after the fixture has registered the other, and relies on the later registration deciding what
// CreateObject builds.
ZM_DEFINE_CLASS(ShowingRenderContext, ZMCID_RENDERCONTEXT, "Render Context");
void ShowingRenderContext::Register() {}
ZM_DEFINE_CLASS(TestRenderObject, ZMCID_RENDEROBJECT, "Render Object");
void TestRenderObject::Register() {}
ZM_DEFINE_CLASS(TestPlace, ZMCID_PLACE, "Place");
void TestPlace::Register() {}

namespace {

class Level : public ::testing::Test {
protected:
    // The order matters: the core classes come first because the test classes name them as
    // parents, the hierarchy is updated once the classes are in, and only then are the context and
    // the level made.
    Level() {
        m_Registry.RegisterCoreTree();
        m_Registry.RegisterCoreObjectClasses();
        ZMClassRegisterOf<TestRenderContext>(ZMCID_OBJECT);
        ZMClassRegisterOf<TestPlace>(ZMCID_BEOBJECT);
        ZMTestBehavior::RegisterClass();
        ZMUpdateClassHierarchy();
        m_Context = std::make_unique<ZMTestContext>();
        // The mask asks for the two launch callbacks only, so one launch adds exactly two entries
        // to m_Lines. Tests count on this when they compare or count lines.
        m_Recorder = new ZMRecordingManager(m_Context.get(), kRecorderGuid, "Recorder",
                                            ZM_MANAGER_PRELAUNCHSCENE | ZM_MANAGER_POSTLAUNCHSCENE, &m_Log);
        m_Recorder->WriteLinesTo(&m_Lines);
        m_Context->RegisterNewManager(m_Recorder);
        m_Level = Make<ZMLevel>(ZMCID_LEVEL, "Level");
    }

    // The cast is unchecked, so T must be the class registered under iClass or one of its bases. A
    // wrong pair compiles and gives undefined behavior.
    template <class T> T *Make(ZM_CLASSID iClass, const char *iName = nullptr) {
        return static_cast<T *>(m_Context->CreateObject(iClass, iName));
    }

    ZMRenderContext *NewRenderContext(const char *iName) {
        return Make<ZMRenderContext>(ZMCID_RENDERCONTEXT, iName);
    }

    // Members are destroyed in reverse order, so the context goes before the line list, the call
    // log and the registry. Keep those three above it, as the recorder holds pointers to the log
    // and the lines.
    ZMTestClassRegistry m_Registry;
    ZMManagerCallLog m_Log;
    std::vector<std::string> m_Lines;
    std::unique_ptr<ZMTestContext> m_Context;
    // Plain pointers to objects made during construction. The fixture never deletes them, and a
    // test that destroys the level must not use m_Level afterwards.
    ZMRecordingManager *m_Recorder;
    ZMLevel *m_Level;
};

TEST_F(Level, ANewLevelHasALevelSceneThatIsCurrentAndHoldsIt) {
    ZMScene *scene = m_Level->GetLevelScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(m_Level->GetCurrentScene(), scene);
    // Membership runs both ways: the level owns a level scene and is itself a member of it, which
    // is why its own scripts can take part in play.
    EXPECT_TRUE(scene->IsObjectHere(m_Level));
    EXPECT_EQ(m_Level->GetSceneCount(), 0) << "the level scene is not among the scenes";
    EXPECT_EQ(m_Level->GetPriority(), 32000);
    EXPECT_TRUE(m_Level->IsObjectUsed(scene, ZMCID_SCENE));
}

TEST_F(Level, AScenesIsAddedOnceAndTheInterfaceHearsOfItOnce) {
    ZMScene *room = Make<ZMScene>(ZMCID_SCENE, "Room");
    EXPECT_EQ(m_Level->AddScene(room), ZMERR_OK);
    // Adding a scene again succeeds without effect: the count stays at 1 and no second interface
    // request is made.
    EXPECT_EQ(m_Level->AddScene(room), ZMERR_OK);
    EXPECT_EQ(m_Level->GetSceneCount(), 1);
    EXPECT_EQ(m_Level->GetScene(0), room);
    EXPECT_EQ(m_Level->GetScene(1), nullptr);
    // This has to be an ASSERT, because the next lines index the first request and would read past
    // the end of an empty list.
    ASSERT_EQ(m_Context->GetUIRequests().size(), 1u);
    EXPECT_EQ(m_Context->GetUIRequests()[0].Reason, 12u);
    EXPECT_EQ(m_Context->GetUIRequests()[0].Param1, room->GetID());
    EXPECT_TRUE(room->IsObjectHere(m_Level));

    // Removal also takes the level out of the scene. Unlike a repeated add, a repeated removal is
    // reported, as ZMERR_NOTFOUND.
    EXPECT_EQ(m_Level->RemoveScene(room), ZMERR_OK);
    EXPECT_FALSE(room->IsObjectHere(m_Level));
    EXPECT_EQ(m_Level->RemoveScene(room), ZMERR_NOTFOUND);
    EXPECT_EQ(m_Level->AddScene(nullptr), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(m_Level->RemoveScene(nullptr), ZMERR_INVALIDPARAMETER);
}

TEST_F(Level, ObjectsGoIntoTheLevelScene) {
    ZMBeObject *hero = Make<ZMBeObject>(ZMCID_BEOBJECT, "Hero");
    EXPECT_EQ(m_Level->AddObject(hero), ZMERR_OK);
    EXPECT_TRUE(m_Level->GetLevelScene()->IsObjectHere(hero));
    ZMLevel *other = Make<ZMLevel>(ZMCID_LEVEL, "Other");
    EXPECT_EQ(m_Level->AddObject(other), ZMERR_INVALIDPARAMETER) << "a level is no member";
    EXPECT_FALSE(m_Level->GetLevelScene()->IsObjectHere(other));
    EXPECT_EQ(m_Level->RemoveObject(hero->GetID()), ZMERR_OK);
    EXPECT_FALSE(m_Level->GetLevelScene()->IsObjectHere(hero));
    // A bare 0 also converts to a null pointer, so the cast makes plain that removal by ID is
    // meant.
    EXPECT_EQ(m_Level->RemoveObject(static_cast<ZM_ID>(0)), ZMERR_INVALIDPARAMETER);
}

TEST_F(Level, ScenesAreLaunchedAtOnceOrAtTheNextFrame) {
    ZMScene *room = Make<ZMScene>(ZMCID_SCENE, "Room");
    m_Level->AddScene(room);
    ZMScene *levelScene = m_Level->GetLevelScene();

    EXPECT_EQ(m_Level->LaunchScene(room), ZMERR_OK);
    EXPECT_EQ(m_Level->GetCurrentScene(), room);
    EXPECT_EQ(m_Context->GetBehaviorContext().CurrentScene, room);
    EXPECT_EQ(m_Context->GetBehaviorContext().PreviousScene, levelScene);
    EXPECT_EQ(m_Lines, (std::vector<std::string>{"PreLaunchScene", "PostLaunchScene"}));
    // The first logged call carries the scene being left and then the scene being entered, as
    // integers. Swapping the two would fail here even though the line names above still match.
    EXPECT_EQ(m_Log.GetCalls()[0].args, (std::vector<uintptr_t>{reinterpret_cast<uintptr_t>(levelScene),
                                                                reinterpret_cast<uintptr_t>(room)}));

    EXPECT_EQ(m_Level->LaunchScene(nullptr), ZMERR_OK);
    EXPECT_EQ(m_Level->GetCurrentScene(), levelScene) << "none launches the level scene";

    // Drops the lines of the earlier launches, so that the final count covers the deferred change
    // alone.
    m_Lines.clear();
    m_Level->SetNextActiveScene(room, ZM_SCENEOBJECTACTIVITY_ACTIVATE, ZM_SCENEOBJECTRESET_RESET);
    EXPECT_EQ(m_Level->GetCurrentScene(), levelScene) << "nothing changes before the frame";
    EXPECT_EQ(m_Level->GetNextActiveScene(), room);
    m_Level->ProcessPendingSceneChange();
    EXPECT_EQ(m_Level->GetCurrentScene(), room);
    EXPECT_EQ(m_Level->GetNextActiveScene(), nullptr);
    // The first call cleared the pending scene, so this one has nothing to launch. A second launch
    // would bring the count from 2 to 4.
    m_Level->ProcessPendingSceneChange();
    EXPECT_EQ(m_Lines.size(), 2u) << "one launch";
}

// A launch starts the new scene with the options given, so that its members
// take their activity, and leaves the entries of the old one as they were.
TEST_F(Level, LaunchingStartsTheNewScene) {
    ZMScene *room = Make<ZMScene>(ZMCID_SCENE, "Room");
    m_Level->AddScene(room);
    ZMBeObject *chair = Make<ZMBeObject>(ZMCID_BEOBJECT, "Chair");
    ZMBeObject *lamp = Make<ZMBeObject>(ZMCID_BEOBJECT, "Lamp");
    room->AddObject(chair);
    room->AddObject(lamp);
    // The chair's entry is left alone while the lamp's is marked, so one launch with default
    // options must leave the chair active and the lamp inactive.
    room->SetObjectFlags(lamp, ZM_SCENEENTRY_DEACTIVATE);
    ASSERT_EQ(m_Level->LaunchScene(room), ZMERR_OK);
    EXPECT_TRUE(room->GetSceneFlags() & ZM_SCENE_STARTED);
    EXPECT_TRUE(room->IsObjectActive(chair));
    EXPECT_FALSE(room->IsObjectActive(lamp));
    EXPECT_TRUE(chair->IsActiveInCurrentScene());
    // The room is already current, yet launching it again is not skipped: the options are applied
    // afresh and turn off the chair that the first launch had activated.
    ASSERT_EQ(m_Level->LaunchScene(room, ZM_SCENEOBJECTACTIVITY_DEACTIVATE, ZM_SCENEOBJECTRESET_DONOTHING),
              ZMERR_OK);
    EXPECT_FALSE(room->IsObjectActive(chair));
    ASSERT_EQ(m_Level->LaunchScene(nullptr), ZMERR_OK);
    EXPECT_FALSE(room->IsObjectActive(chair)) << "stopping changes no entry";
}

TEST_F(Level, PlacesAreTheLevelScenesPlacesInItsOrder) {
    EXPECT_EQ(m_Level->GetPlaceCount(), 0);
    EXPECT_EQ(m_Level->GetPlace(0), nullptr);
    TestPlace *hall = Make<TestPlace>(ZMCID_PLACE, "Hall");
    TestPlace *attic = Make<TestPlace>(ZMCID_PLACE, "Attic");
    TestPlace *outside = Make<TestPlace>(ZMCID_PLACE, "Outside");
    // Attic goes in before Hall although it was made later, and a chair sits between them. Index 0
    // must therefore be Attic and index 1 Hall, with the chair taking up no index.
    m_Level->AddObject(attic);
    m_Level->AddObject(Make<ZMBeObject>(ZMCID_BEOBJECT, "Chair"));
    m_Level->AddObject(hall);
    ZMScene *room = Make<ZMScene>(ZMCID_SCENE, "Room");
    m_Level->AddScene(room);
    room->AddObject(outside);
    ASSERT_EQ(m_Level->GetPlaceCount(), 2) << "only the level scene's places";
    EXPECT_EQ(m_Level->GetPlace(0), attic);
    EXPECT_EQ(m_Level->GetPlace(1), hall);
    // Two places give valid indices 0 and 1. An index past the end or below zero returns null, so
    // callers can probe without checking the count first.
    EXPECT_EQ(m_Level->GetPlace(2), nullptr);
    EXPECT_EQ(m_Level->GetPlace(-1), nullptr);
}

// Which owners' scripts were reset and activated, in order.
std::vector<std::string> g_Activated;

TEST_F(Level, PlayStartsTheScriptsOfTheLevelScenesObjectsInItsOrder) {
    ZMTestBehaviorLibrary behaviors;
    // Static so that the lambda can reach the replaced function without a capture, since only a
    // captureless lambda converts to a plain function pointer.
    static void (*activate)(ZMObject *, BOOL, BOOL);
    activate = ZMGetBehaviorLibraryLink()->ActivateBehavior;
    // Copies the whole link and swaps a single entry, so the other behavior functions go on
    // working as before.
    ZMBehaviorLibraryLink link = *ZMGetBehaviorLibraryLink();
    link.ActivateBehavior = [](ZMObject *iBehavior, BOOL iActivate, BOOL iReset) {
        ZMObject *owner =
            iBehavior->GetContext()->GetObject(static_cast<ZMTestBehavior *>(iBehavior)->m_Owner);
        // The bare name is recorded only when activation and reset arrive together. Any other
        // combination adds the suffix and so fails the comparison below.
        g_Activated.push_back(std::string(owner->GetName()) + (iActivate && iReset ? "" : " (not reset)"));
        activate(iBehavior, iActivate, iReset);
    };
    // Declared after the link it points to, so it is destroyed first and the replacement never
    // outlives its target.
    ZMScopedBehaviorLibraryLink scoped(&link);
    // The list is global and would otherwise carry names over when the test is repeated in one
    // process.
    g_Activated.clear();
    // Made in one order, placed in the level scene in another.
    const char *names[] = {"First made", "Second made", "Third made"};
    ZMBeObject *objects[3];
    for (int i = 0; i < 3; ++i) {
        objects[i] = Make<ZMBeObject>(ZMCID_BEOBJECT, names[i]);
        objects[i]->AddScript(Make<ZMTestBehavior>(ZMCID_BEHAVIOR, "Script"));
    }
    // Adds the objects as third, first, second. The expected list follows this order and not the
    // order of creation, and the level's own script comes last.
    for (int i : {2, 0, 1})
        m_Level->AddObject(objects[i]);
    ASSERT_EQ(m_Level->AddScript(Make<ZMTestBehavior>(ZMCID_BEHAVIOR, "Script")), ZMERR_OK);
    // The reset has to be pending before play starts. StartPlay uses it up, as the last check
    // shows.
    m_Level->SetResetPending();
    m_Level->StartPlay();
    EXPECT_EQ(g_Activated, (std::vector<std::string>{"Third made", "First made", "Second made", "Level"}));
    EXPECT_FALSE(m_Level->IsResetPending());
}

// The render engine hears of a launch once the new scene has started and
// before the behaviors are told of the new scene.
std::vector<std::string> *g_LaunchLines;
// The scene the behavior context called current at the moment the render engine was told, kept so
// the test can check it after the launch has finished.
ZMScene *g_StartedScene;

TEST_F(Level, TheRenderEngineHearsOfEachLaunch) {
    ZMEntityLibraryLink render;
    render.SceneLaunched = [](ZMContext *iContext) {
        g_LaunchLines->push_back("SceneLaunched");
        g_StartedScene = iContext->GetBehaviorContext().CurrentScene;
    };
    ZMScopedEntityLibraryLink scoped(&render);
    // The hook writes to the same list as the recorder, which is what makes the relative order of
    // the three calls visible.
    g_LaunchLines = &m_Lines;
    ZMScene *room = Make<ZMScene>(ZMCID_SCENE, "Room");
    m_Level->AddScene(room);
    // Makes the level scene the behaviors' current scene first, so that the check on the old scene
    // below has a known value. Its own lines are then cleared.
    ASSERT_EQ(m_Level->LaunchScene(nullptr), ZMERR_OK);
    m_Lines.clear();
    ASSERT_EQ(m_Level->LaunchScene(room), ZMERR_OK);
    EXPECT_EQ(m_Lines, (std::vector<std::string>{"PreLaunchScene", "SceneLaunched", "PostLaunchScene"}));
    EXPECT_TRUE(room->GetSceneFlags() & ZM_SCENE_STARTED);
    EXPECT_EQ(g_StartedScene, m_Level->GetLevelScene()) << "the behaviors' scene is still the old one";
    // The list belongs to the fixture and goes away with it, so the global must not keep pointing
    // there.
    g_LaunchLines = nullptr;
}

TEST_F(Level, TheMainRenderContextComesFirstAndHandsOver) {
    ZMRenderContext *extra = NewRenderContext("Extra");
    ZMRenderContext *main = NewRenderContext("Main");
    ZMRenderContext *third = NewRenderContext("Third");
    // Gives the context the main flag and one other bit. Once it is in the level without being
    // main, the flag must be gone and the value 1 must remain.
    extra->SetFlags(ZM_RENDERCONTEXT_MAIN | 1);
    m_Level->AddRenderContext(extra);
    m_Level->AddRenderContext(main, TRUE);
    m_Level->AddRenderContext(third);
    // Adding the main context again must neither duplicate it nor move it: the count stays at 3
    // and it keeps index 0.
    m_Level->AddRenderContext(main, TRUE);
    ASSERT_EQ(m_Level->GetRenderContextCount(), 3);
    EXPECT_EQ(m_Level->GetRenderContext(0), main);
    EXPECT_EQ(m_Level->GetRenderContext(1), extra);
    EXPECT_EQ(m_Level->GetRenderContext(3), nullptr);
    EXPECT_EQ(main->GetFlags(), ZM_RENDERCONTEXT_MAIN);
    EXPECT_EQ(extra->GetFlags(), 1u) << "a context that is not the main one loses the flag";
    EXPECT_EQ(m_Context->GetPlayerRenderContext(), main);

    // This leaves Extra at index 0 and Third at 1, so Extra becomes the player's context. The
    // removed one loses its main flag.
    m_Level->RemoveRenderContext(main);
    EXPECT_EQ(m_Context->GetPlayerRenderContext(), extra) << "the first remaining one takes over";
    EXPECT_EQ(main->GetFlags(), 0u);
    EXPECT_FALSE(m_Level->IsObjectUsed(main, ZMCID_RENDERCONTEXT));
    EXPECT_TRUE(m_Level->IsObjectUsed(third, ZMCID_RENDERCONTEXT));
    // Main has already left the level and is only destroyed here. The other two are still listed,
    // so their deletion is what brings the count to 0.
    for (ZMRenderContext *context : {extra, main, third})
        m_Context->DestroyObject(context);
    EXPECT_EQ(m_Level->GetRenderContextCount(), 0) << "deleted render contexts leave";
}

TEST_F(Level, AnAddedRenderContextShowsTheRenderObjectsOfTheCurrentScene) {
    ZMClassRegisterOf<TestRenderObject>(ZMCID_BEOBJECT);
    ZMClassRegisterOf<ShowingRenderContext>(ZMCID_OBJECT);
    ZMUpdateClassHierarchy();
    ZMScene *room = Make<ZMScene>(ZMCID_SCENE, "Room");
    m_Level->AddScene(room);
    ZMObject *table = Make<ZMObject>(ZMCID_RENDEROBJECT, "Table");
    ZMBeObject *ghost = Make<ZMBeObject>(ZMCID_BEOBJECT, "Ghost");
    // The object was made through its base type, so it needs a cast to be accepted as a scene
    // member. The cast holds because TestRenderObject derives from ZMBeObject.
    room->AddObject(static_cast<ZMSceneObject *>(table));
    room->AddObject(ghost);
    // The null round runs first, while the level scene is still current, and puts the table there.
    // The second round launches the room, which holds both the table and the ghost.
    for (ZMScene *current : {static_cast<ZMScene *>(nullptr), room}) {
        SCOPED_TRACE(current ? "current scene" : "level scene");
        if (current)
            ASSERT_EQ(m_Level->LaunchScene(current), ZMERR_OK);
        else
            m_Level->GetLevelScene()->AddObject(static_cast<ZMSceneObject *>(table));
        for (BOOL main : {FALSE, TRUE}) {
            // A new context for each pass starts with an empty list, so exactly one entry proves
            // that the table was shown once and the ghost not at all, whether or not the context
            // is main.
            auto *context = static_cast<ShowingRenderContext *>(m_Context->CreateObject(ZMCID_RENDERCONTEXT));
            m_Level->AddRenderContext(context, main);
            EXPECT_EQ(context->m_Shown, std::vector<ZMObject *>{table}) << "render objects only";
            m_Level->RemoveRenderContext(context);
            m_Context->DestroyObject(context);
        }
    }
}

TEST_F(Level, DeletedScenesLeaveTheLevel) {
    ZMScene *room = Make<ZMScene>(ZMCID_SCENE, "Room");
    m_Level->AddScene(room);
    m_Level->LaunchScene(room);
    // The room is now listed, current and next at once, so a single deletion has to clear three
    // separate references.
    m_Level->SetNextActiveScene(room);
    m_Context->DestroyObject(room);
    EXPECT_EQ(m_Level->GetSceneCount(), 0);
    // The current scene becomes null and does not fall back to the level scene, so code that runs
    // after a deletion must allow for having no current scene.
    EXPECT_EQ(m_Level->GetCurrentScene(), nullptr);
    EXPECT_EQ(m_Level->GetNextActiveScene(), nullptr);
    EXPECT_NE(m_Level->GetLevelScene(), nullptr);
}

TEST_F(Level, TheContextForgetsADestroyedCurrentLevel) {
    m_Context->SetCurrentLevel(m_Level);
    EXPECT_EQ(m_Context->GetCurrentLevel(), m_Level);
    EXPECT_EQ(m_Context->GetBehaviorContext().CurrentLevel, m_Level);
    EXPECT_EQ(m_Context->GetCurrentScene(), m_Level->GetLevelScene());
    m_Context->DestroyObject(m_Level);
    EXPECT_EQ(m_Context->GetCurrentLevel(), nullptr);
    EXPECT_EQ(m_Context->GetBehaviorContext().CurrentLevel, nullptr);
}

// A chunk's identifiers are found by seeking them.
BOOL Holds(ZMStateChunk *iChunk, DWORD iIdentifier) {
    // Reading restarts for each question, so an answer does not depend on where an earlier seek
    // stopped.
    iChunk->StartRead();
    return iChunk->SeekIdentifier(iIdentifier) != 0;
}

TEST_F(Level, SavesItsScenesAndOnlyInactiveManagersThatExist) {
    ZMScene *room = Make<ZMScene>(ZMCID_SCENE, "Room");
    m_Level->AddScene(room);
    m_Level->LaunchScene(room);
    ZMTestFileLink link;
    ZMTestFile saved;
    ZMFile *file = saved.AsFile();
    // PreSave runs before Save and hands the scenes to the file. The expected list holds the room
    // alone, so the level scene is not passed on here.
    m_Level->PreSave(file, 0);
    EXPECT_EQ(saved.savedObjects, (std::vector<ZMObject *>{room})) << "the scenes go into the file";
    ZMStateChunk *chunk = m_Level->Save(file, 0);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->GetChunkClassID(), ZMCID_LEVEL);
    EXPECT_TRUE(Holds(chunk, 0x20000000));
    EXPECT_TRUE(Holds(chunk, 0x80000000));
    EXPECT_FALSE(Holds(chunk, 0x2000)) << "no inactive manager";
    EXPECT_FALSE(Holds(chunk, 0x4000));

    // A second manager of the recorder's GUID stays inactive beside it.
    ZMRecordingManager *twin = new ZMRecordingManager(m_Context.get(), kRecorderGuid, "Twin", 0, &m_Log);
    // The error code reports the clash, yet the twin is kept as an inactive manager: the 0x4000
    // part missing from the first save is present in the next one.
    EXPECT_EQ(m_Context->RegisterNewManager(twin), ZMERR_ALREADYPRESENT);
    chunk = m_Level->Save(file, 0);
    chunk->StartRead();
    ASSERT_EQ(chunk->SeekIdentifierAndReturnSize(0x2000), 0) << "the twin's GUID has a registered manager";
    // The seek leaves the read position at the names, so the two strings must be read straight
    // after it and in this order.
    ASSERT_TRUE(chunk->SeekIdentifier(0x4000));
    EXPECT_STREQ(chunk->ReadString().CStr(), "Recorder");
    EXPECT_STREQ(chunk->ReadString().CStr(), "");
    ZMDeleteStateChunk(chunk);
}

// A level chunk as a file holds it, with ids in place of file indices.
ZMStateChunk *LevelChunk(const std::vector<std::vector<ZM_ID>> &iSequences, ZM_ID iCurrent,
                         const std::vector<ZMGUID> &iInactive, const std::vector<const char *> &iActive) {
    // Under 0x20000000 come the scene lists, each with its length first, and under 0x80000000 the
    // current scene, a zero ID and an empty sub-chunk. The manager lists are written only when
    // they have entries, so a load also meets chunks without them. The caller deletes the chunk.
    ZMStateChunk *chunk = ZMCreateStateChunk(ZMCID_LEVEL);
    chunk->StartWrite();
    chunk->WriteIdentifier(0x20000000);
    for (const std::vector<ZM_ID> &sequence : iSequences) {
        // The length must match the number of IDs that follow. An empty list is still written,
        // which keeps the position of the lists after it.
        chunk->StartObjectIDSequence(static_cast<int>(sequence.size()));
        for (ZM_ID id : sequence)
            chunk->WriteObjectIDSequence(id);
    }
    chunk->WriteIdentifier(0x80000000);
    chunk->WriteObjectID(iCurrent);
    chunk->WriteObjectID(0);
    chunk->WriteSubChunk(nullptr);
    if (!iInactive.empty()) {
        chunk->WriteIdentifier(0x2000);
        for (ZMGUID guid : iInactive)
            chunk->WriteGuid(guid);
    }
    if (!iActive.empty()) {
        chunk->WriteIdentifier(0x4000);
        for (const char *name : iActive)
            chunk->WriteString(name);
    }
    chunk->CloseChunk();
    return chunk;
}

TEST_F(Level, LoadsTheLastSceneListAndTheManagersToSwitch) {
    ZMTestFile file;
    ZMScene *room = Make<ZMScene>(ZMCID_SCENE, "Room");
    ZMBeObject *hero = Make<ZMBeObject>(ZMCID_BEOBJECT, "Hero");
    // The last list has four IDs and yields one scene: the first is the room, the hero is no
    // scene, the third repeats the room and 999 names no object made here.
    ZMStateChunk *chunk = LevelChunk({{999}, {}, {room->GetID(), hero->GetID(), room->GetID(), 999}},
                                     room->GetID(), {kRecorderGuid}, {});
    EXPECT_EQ(m_Level->Load(chunk, nullptr), ZMERR_OK) << "without a file nothing is read";
    EXPECT_EQ(m_Level->GetSceneCount(), 0);
    // A missing chunk is an error, while a missing file above counted as success and left the
    // level unchanged.
    EXPECT_EQ(m_Level->Load(nullptr, file.AsFile()), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(m_Level->Load(chunk, file.AsFile()), ZMERR_OK);
    ZMDeleteStateChunk(chunk);
    ASSERT_EQ(m_Level->GetSceneCount(), 1) << "scenes only, each once";
    EXPECT_EQ(m_Level->GetScene(0), room);
    EXPECT_EQ(m_Level->GetCurrentScene(), room);
    EXPECT_NE(m_Level->GetLevelScene(), nullptr);
    // The recorder was switched off because its GUID stands in the chunk's 0x2000 list. The second
    // load needs this state to show that a manager is switched on again by name.
    EXPECT_FALSE(m_Context->IsManagerActive(m_Recorder));

    // The GUID (5, 6) belongs to no manager this test creates, and the load still succeeds and
    // goes on to the list of names.
    chunk = LevelChunk({{}, {}, {room->GetID()}}, room->GetID(), {ZMGUID(5, 6)},
                       {"Recorder", "", "Object Manager"});
    EXPECT_EQ(m_Level->Load(chunk, file.AsFile()), ZMERR_OK);
    ZMDeleteStateChunk(chunk);
    EXPECT_TRUE(m_Context->IsManagerActive(m_Recorder));
}

} // namespace
