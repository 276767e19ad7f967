/*
 * Checks the behavioral object of the engine core against a test context: its script list,
 * execution, messages, groups, attributes, saving, loading and copying. The fixture registers the
 * classes, then builds a context that creates the objects and scripts. A test sets public fields
 * on its scripts to steer them, calls the object, and reads back counters, flags and owners from
 * the scripts or requests recorded by the behavior library. Derived fixtures add three counting
 * scripts for execution, or a file for persistence. The order is fixed: classes are registered
 * before the context exists, and scripts get their priority before they are added.
 */
#include "engine/core/ZMBeObject.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMCoreChunkServices.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMMessage.h"
#include "engine/core/ZMObjectManager.h"
#include "engine/core/ZMScene.h"
#include "engine/persistence/ZMChunkServices.h"
#include "engine/persistence/ZMObsoleteFileFormat.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/ZMTestBehavior.h"
#include "engine/testing/ZMTestBehaviorLibrary.h"
#include "engine/testing/ZMTestClassRegistry.h"
#include "engine/testing/ZMTestContext.h"
#include "engine/testing/ZMTestFileLink.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The id that ties TestCharacter to its registration; Make passes it to the context to get an
// object of this class.
constexpr ZM_CLASSID kCharacter = 40;

// Characters are never dropped from the executed objects.
class TestCharacter : public ZMBeObject {
public:
    ZM_DECLARE_CLASS(TestCharacter)
    explicit TestCharacter(ZMContext *iContext = nullptr) : ZMBeObject(iContext) {}
};

} // namespace

ZM_DEFINE_CLASS(TestCharacter, kCharacter, "Character");
// Empty because the class adds nothing of its own; the fixture makes it known through
// ZMClassRegisterOf.
void TestCharacter::Register() {}

namespace {

// Base of the fixtures here. Each test gets a newly built registry, behavior library and context,
// so objects and attribute types start from nothing.
class BeObject : public ::testing::Test {
protected:
    BeObject() {
        // Order matters: the core classes come first, then the behavior and character classes that
        // derive from them, and the hierarchy is updated once all are registered. The context is
        // created last because it makes objects of these classes by id.
        m_Registry.RegisterCoreTree();
        m_Registry.RegisterCoreObjectClasses();
        ZMTestBehavior::RegisterClass();
        ZMClassRegisterOf<TestCharacter>(ZMCID_BEOBJECT);
        ZMUpdateClassHierarchy();
        m_Context = std::make_unique<ZMTestContext>();
        m_Attributes = m_Context->GetAttributeManager();
    }

    // The cast is unchecked, so T must fit the class that iClass names: a caller asking for a
    // scene passes both ZMScene and ZMCID_SCENE. Tests don't delete the result; where one has to
    // go, it goes through DestroyObject of the context.
    template <class T = ZMBeObject> T *Make(ZM_CLASSID iClass = ZMCID_BEOBJECT, const char *iName = nullptr) {
        return static_cast<T *>(m_Context->CreateObject(iClass, iName));
    }
    // Writes the priority straight into the field, before the script has an owner, so that
    // AddScript already finds it when it picks the position.
    ZMTestBehavior *Script(const char *iName, int iPriority = 0) {
        ZMTestBehavior *script = Make<ZMTestBehavior>(ZMCID_BEHAVIOR, iName);
        script->m_Priority = iPriority;
        return script;
    }
    // Reads by index, so the result shows the order of the list and not just its content. Scripts
    // need a name here, since a std::string can't be built from null.
    std::vector<std::string> ScriptNames(ZMBeObject *iObject) {
        std::vector<std::string> names;
        for (int i = 0; i < iObject->GetScriptCount(); ++i)
            names.push_back(iObject->GetScript(i)->GetName());
        return names;
    }
    // Passes a default ZMGUID as parameter type, so attributes of these types carry no value.
    // iClass restricts which objects may hold the type. The returned number is what SetAttribute
    // and HasAttribute take.
    int Register(const char *iName, ZMDWORD iFlags = 0, ZM_CLASSID iClass = ZMCID_BEOBJECT) {
        return m_Attributes->RegisterAttributeType(iName, ZMGUID(), iClass, iFlags);
    }

    // Members are destroyed in reverse order, so the context goes before the behavior library and
    // the class registry it was built on.
    ZMTestClassRegistry m_Registry;
    ZMTestBehaviorLibrary m_Behaviors;
    std::unique_ptr<ZMTestContext> m_Context;
    // Borrowed from the context and valid as long as m_Context is.
    ZMAttributeManager *m_Attributes;
};

TEST_F(BeObject, AddingScripts) {
    ZMBeObject *object = Make();
    ZMTestBehavior *script = Script("script");
    EXPECT_EQ(object->AddScript(nullptr), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(object->AddScript(script), ZMERR_OK);
    // A second add is refused and leaves the list as it was, which the count of 2 further down
    // relies on.
    EXPECT_EQ(object->AddScript(script), ZMERR_ALREADYPRESENT);
    EXPECT_EQ(script->m_Owner, object->GetID());
    // A behavior made for 3D entities, unless it acts on a target.
    ZMTestBehavior *entityScript = Script("entity");
    // The object is a plain behavioral object and no 3D entity, so the class check fails until
    // m_UsesTarget lifts it.
    entityScript->m_CompatibleClass = ZMCID_3DENTITY;
    EXPECT_EQ(object->AddScript(entityScript), ZMERR_BEHAVIORNOTADDABLE);
    entityScript->m_UsesTarget = TRUE;
    EXPECT_EQ(object->AddScript(entityScript), ZMERR_OK);
    // A behavior that refuses its new owner goes back to its previous one.
    ZMBeObject *other = Make();
    ZMTestBehavior *refusing = Script("refusing");
    other->AddScript(refusing);
    // Set only after the script has joined the other object; set earlier, that first add would be
    // refused too and there would be no previous owner to return to.
    refusing->m_OwnerRefusal = ZMERR_BEHAVIORADDREFUSED;
    EXPECT_EQ(object->AddScript(refusing), ZMERR_BEHAVIORADDREFUSED);
    EXPECT_EQ(refusing->m_Owner, other->GetID());
    // The two are "script" and "entity"; the refused one must not stay in the list.
    EXPECT_EQ(object->GetScriptCount(), 2);
    EXPECT_TRUE(object->IsObjectUsed(script, ZMCID_BEHAVIOR));
    EXPECT_FALSE(object->IsObjectUsed(refusing, ZMCID_BEHAVIOR));
    // The class id has to match the kind of use: the same script asked for as a plain object
    // doesn't count as used.
    EXPECT_FALSE(object->IsObjectUsed(script, ZMCID_OBJECT));
}

TEST_F(BeObject, ScriptsRunByPriorityAndKeepTheirOrderOtherwise) {
    struct Case {
        std::vector<int> priorities;
        std::vector<std::string> order;
    };
    // Higher priorities come first and equal ones keep the order of their addition. In the first
    // case s1 and s3 share 5 and lead in that order, then s2 with 3 and s0 with 1.
    const Case cases[] = {
        {{1, 5, 3, 5}, {"s1", "s3", "s2", "s0"}},
        {{0, 0, 0}, {"s0", "s1", "s2"}},
        {{-2, 7, -2, 7, 0}, {"s1", "s3", "s4", "s0", "s2"}},
    };
    for (const Case &c : cases) {
        // A new object for each case, so that scripts of the previous one don't mix in.
        ZMBeObject *object = Make();
        for (size_t i = 0; i < c.priorities.size(); ++i)
            object->AddScript(Script(("s" + std::to_string(i)).c_str(), c.priorities[i]));
        EXPECT_EQ(ScriptNames(object), c.order);
    }
}

TEST_F(BeObject, RemovingScripts) {
    ZMBeObject *object = Make();
    ZMTestBehavior *a = Script("a"), *b = Script("b"), *c = Script("c");
    for (ZMTestBehavior *script : {a, b, c})
        object->AddScript(script);
    // RemoveScript takes either a position or an object id, chosen by the argument's type.
    // Positions outside the list, negative ones included, give null and change nothing.
    EXPECT_EQ(object->RemoveScript(5), nullptr);
    EXPECT_EQ(object->RemoveScript(-1), nullptr);
    // The list is now a, c. Removing by position or by id hands the script back to the caller,
    // still alive, and sets its owner to 0.
    EXPECT_EQ(object->RemoveScript(1), b);
    EXPECT_EQ(b->m_Owner, 0u);
    EXPECT_EQ(object->RemoveScript(c->GetID()), c);
    EXPECT_EQ(object->RemoveScript(c->GetID()), nullptr);
    EXPECT_EQ(ScriptNames(object), (std::vector<std::string>{"a"}));
    EXPECT_EQ(object->RemoveScript(0), a);
    EXPECT_EQ(object->GetScriptCount(), 0);
    EXPECT_EQ(object->GetScript(0), nullptr);
    // All at once: the owners are left alone.
    object->AddScript(a);
    object->AddScript(b);
    EXPECT_EQ(object->RemoveAllScripts(), ZMERR_OK);
    EXPECT_EQ(object->GetScriptCount(), 0);
    EXPECT_EQ(a->m_Owner, object->GetID());
}

// An object takes its scripts along when it joins or leaves a scene, and a script added to or
// removed from an object already in a scene follows at once.
TEST_F(BeObject, ScriptsFollowTheirObjectIntoScenes) {
    ZMScene *scene = Make<ZMScene>(ZMCID_SCENE);
    ZMBeObject *object = Make();
    ZMTestBehavior *early = Script("early");
    object->AddScript(early);
    scene->AddObjectToScene(object);
    EXPECT_TRUE(scene->IsObjectHere(early));
    ZMTestBehavior *late = Script("late");
    ZMTestBehavior *unflagged = Script("unflagged");
    object->AddScript(late);
    EXPECT_TRUE(scene->IsObjectHere(late));
    object->RemoveScript(late->GetID());
    EXPECT_FALSE(scene->IsObjectHere(late));
    object->AddScript(unflagged);
    // The plain assignment drops ZM_BEHAVIOR_SCRIPT, the flag that makes a script follow its
    // object. It happens after AddScript, so the script is in the scene by then and stays behind
    // when the object leaves.
    unflagged->m_Flags = ZM_BEHAVIOR_ACTIVE;
    scene->RemoveObjectFromScene(object);
    EXPECT_FALSE(scene->IsObjectHere(object));
    EXPECT_FALSE(scene->IsObjectHere(early));
    EXPECT_TRUE(scene->IsObjectHere(unflagged));
    // Only flagged scripts join with their object.
    ZMScene *other = Make<ZMScene>(ZMCID_SCENE);
    object->AddToScene(other);
    EXPECT_TRUE(other->IsObjectHere(early));
    EXPECT_FALSE(other->IsObjectHere(unflagged));
    // Objects added to the same scenes as another.
    ZMBeObject *companion = Make();
    // The object has left the first scene and is in the second alone, so the companion must appear
    // only there.
    object->AddObjectToSameScenes(companion);
    EXPECT_TRUE(other->IsObjectHere(companion));
    EXPECT_FALSE(scene->IsObjectHere(companion));
    object->RemoveObjectFromSameScenes(companion);
    EXPECT_FALSE(other->IsObjectHere(companion));
}

// UpdateScripts checks each entry for ZM_BEHAVIOR_SCRIPT, drops those without it and raises the
// global ZMObsoleteFileFormat when it had to drop one.
TEST_F(BeObject, EntriesThatAreNoScriptsAreDropped) {
    ZMBeObject *object = Make();
    ZMTestBehavior *a = Script("a"), *b = Script("b");
    object->AddScript(a);
    object->AddScript(b);
    // The flag is global and outlives the test, so it is cleared here for a known start and again
    // at the end for the tests that follow.
    ZMObsoleteFileFormat = FALSE;
    object->UpdateScripts(0, nullptr);
    EXPECT_FALSE(ZMObsoleteFileFormat);
    // Leaves ZM_BEHAVIOR_ACTIVE alone: an active behavior without the script flag is still no
    // script.
    a->m_Flags = ZM_BEHAVIOR_ACTIVE;
    object->UpdateScripts(0, nullptr);
    EXPECT_EQ(ScriptNames(object), (std::vector<std::string>{"b"}));
    EXPECT_TRUE(ZMObsoleteFileFormat);
    ZMObsoleteFileFormat = FALSE;
}

// Adds an object with three equal-priority scripts, whose step counters tell which of them ran and
// how often.
class Execution : public BeObject {
protected:
    // Scripts a, b, c in that order, each counting its steps.
    void MakeScripts() {
        // Appends to m_Scripts without emptying it. A test that calls this repeatedly clears the
        // list first, or Steps would report the earlier scripts as well.
        m_Object = Make(ZMCID_BEOBJECT, "object");
        for (const char *name : {"a", "b", "c"}) {
            ZMTestBehavior *script = Script(name);
            m_Object->AddScript(script);
            m_Scripts.push_back(script);
        }
    }
    // Follows the order of creation in m_Scripts, not the object's current list, so a script that
    // was removed while running still shows its count.
    std::vector<int> Steps() const {
        std::vector<int> steps;
        for (ZMTestBehavior *script : m_Scripts)
            steps.push_back(script->m_Steps);
        return steps;
    }

    ZMBeObject *m_Object = nullptr;
    std::vector<ZMTestBehavior *> m_Scripts;
};

TEST_F(Execution, ActiveScriptsRunWithTheDelta) {
    MakeScripts();
    float seen = 0;
    m_Scripts[0]->m_Step = [&](float iDelta) { seen = iDelta; };
    // Clears just the active bit and keeps the script flag, so b stays in the list but is passed
    // over.
    m_Scripts[1]->m_Flags &= ~ZM_BEHAVIOR_ACTIVE;
    m_Scripts[0]->m_ExecutionTime = 2;
    m_Scripts[2]->m_ExecutionTime = 3;
    m_Object->ExecuteBehaviors(16);
    EXPECT_EQ(Steps(), (std::vector<int>{1, 0, 1}));
    EXPECT_FLOAT_EQ(seen, 16);
    // The sum over the scripts that ran: 2 from a and 3 from c. One active script is enough to
    // keep the object among the executed ones.
    EXPECT_FLOAT_EQ(m_Object->GetLastExecutionTime(), 5);
    EXPECT_TRUE(m_Behaviors.GetRemovedNextFrame().empty());
}

// An object that ran nothing is put down for removal from the next frame. Having only inactive
// scripts counts the same as having none; a character in the same state is left in.
TEST_F(Execution, AnObjectWithoutActiveScriptsIsDroppedUnlessACharacter) {
    ZMBeObject *idle = Make();
    ZMTestBehavior *inactive = Script("inactive");
    inactive->m_Flags = ZM_BEHAVIOR_SCRIPT;
    idle->AddScript(inactive);
    ZMBeObject *bare = Make();
    TestCharacter *character = Make<TestCharacter>(kCharacter);
    // The cast gives the braced list a single element type, which the range-based loop needs to
    // deduce it.
    for (ZMBeObject *object : {idle, bare, static_cast<ZMBeObject *>(character)})
        object->ExecuteBehaviors(10);
    EXPECT_EQ(m_Behaviors.GetRemovedNextFrame(), (std::vector<ZMObject *>{idle, bare}));
    EXPECT_EQ(inactive->m_Steps, 0);
}

// The list shrinks while it is being walked, so the walk can't rely on a plain index. When b
// removes itself, c slides from position 1 to 2's predecessor, and stepping on to position 2 would
// miss it.
TEST_F(Execution, ScriptsThatLeaveWhileRunningSkipAndRepeatNothing) {
    struct Case {
        const char *what;
        // Which script's step removes which script.
        int remover, removed;
        std::vector<int> steps;
    };
    // Steps are listed for a, b, c. Only a script removed before its turn stays at 0, as when a
    // removes b; a script that removes itself or an earlier one has run already, and the rest
    // still run once.
    const Case cases[] = {
        {"itself", 1, 1, {1, 1, 1}},
        {"an earlier one", 1, 0, {1, 1, 1}},
        {"a later one", 0, 1, {1, 0, 1}},
        {"the first itself", 0, 0, {1, 1, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m_Scripts.clear();
        MakeScripts();
        ZMBeObject *object = m_Object;
        ZMTestBehavior *removed = m_Scripts[c.removed];
        // Captures copies of the pointers, since m_Object points to another object in the next
        // round.
        m_Scripts[c.remover]->m_Step = [object, removed](float) { object->RemoveScript(removed->GetID()); };
        object->ExecuteBehaviors(1);
        EXPECT_EQ(Steps(), c.steps);
    }
}

TEST_F(Execution, AScriptAddedWhileRunningRunsNoOtherTwice) {
    MakeScripts();
    // Priority 10 beats the others' 0, so the script goes in at the front while b is running. That
    // pushes b from position 1 to 2, where a walk by index would run it a second time.
    ZMTestBehavior *added = Script("added", 10);
    ZMBeObject *object = m_Object;
    m_Scripts[1]->m_Step = [object, added](float) { object->AddScript(added); };
    object->ExecuteBehaviors(1);
    EXPECT_EQ(Steps(), (std::vector<int>{1, 1, 1}));
    // In this pass b adds the same script again, which is refused as already present. The new
    // script now runs first; its total of 1 shows that it sat out the pass in which it joined.
    object->ExecuteBehaviors(1);
    EXPECT_EQ(Steps(), (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(added->m_Steps, 1);
}

// An exception from a script doesn't leave ExecuteBehaviors: it becomes an error report, and the
// script loses its active flag so that it can't throw again in the next frame.
TEST_F(Execution, AThrowingScriptIsReportedAndDeactivated) {
    MakeScripts();
    m_Scripts[1]->m_Step = [](float) { throw std::runtime_error("broken"); };
    m_Object->ExecuteBehaviors(1);
    // The object's execution ends for the frame.
    EXPECT_EQ(Steps(), (std::vector<int>{1, 1, 0}));
    ASSERT_EQ(m_Behaviors.GetErrorReports().size(), 1u);
    const ZMTestBehaviorLibrary::ErrorReport &report = m_Behaviors.GetErrorReports()[0];
    EXPECT_EQ(report.behavior, m_Scripts[1]->GetID());
    EXPECT_EQ(report.text, "Error");
    EXPECT_EQ(report.detail, "Execution");
    EXPECT_TRUE(report.withOwner);
    EXPECT_TRUE(report.withScript);
    EXPECT_FALSE(m_Scripts[1]->m_Flags & ZM_BEHAVIOR_ACTIVE);
    m_Object->ExecuteBehaviors(1);
    // In the second frame a and c run while b stays at 1, so c makes up no missed step and ends
    // with one fewer than a.
    EXPECT_EQ(Steps(), (std::vector<int>{2, 1, 1}));
    EXPECT_TRUE(m_Behaviors.GetRemovedNextFrame().empty());
}

// A reset requested by a ends the pass before b and c. The time total isn't stored either: it
// stays 0 although a reports 4. Stopping early must not look like having no active scripts, so the
// object isn't put down for removal.
TEST_F(Execution, AResetAskedForStopsTheScriptsAtOnce) {
    MakeScripts();
    ZMContext *context = m_Context.get();
    m_Scripts[0]->m_Step = [context](float) { context->SetResetRequested(TRUE); };
    m_Scripts[0]->m_ExecutionTime = 4;
    m_Object->ExecuteBehaviors(1);
    EXPECT_EQ(Steps(), (std::vector<int>{1, 0, 0}));
    EXPECT_FLOAT_EQ(m_Object->GetLastExecutionTime(), 0);
    EXPECT_TRUE(m_Behaviors.GetRemovedNextFrame().empty());
}

// Times are reset only while profiling is on. The first call adds up to 2; the second clears the
// scripts' times before they run, so its total is 0.
TEST_F(Execution, ProfilingCountsObjectsAndRestartsTheirTimes) {
    MakeScripts();
    m_Scripts[0]->m_ExecutionTime = 2;
    m_Object->ExecuteBehaviors(1);
    EXPECT_FLOAT_EQ(m_Object->GetLastExecutionTime(), 2);
    m_Context->SetProfilingEnabled(TRUE);
    m_Object->ExecuteBehaviors(1);
    // An object without scripts counts as well. With the one call of m_Object made since profiling
    // began, that gives 2; the call before it isn't counted.
    Make()->ExecuteBehaviors(1);
    // The scripts' times were reset before they ran.
    EXPECT_FLOAT_EQ(m_Object->GetLastExecutionTime(), 0);
    EXPECT_EQ(m_Scripts[2]->m_ExecutionTimeResets, 1);
    // Starts a new frame so that the statistics of the one just measured can be read.
    m_Context->StartProfileFrame();
    ZMProfileStats stats;
    m_Context->GetProfileStats(stats);
    int32_t objects;
    // Slot 9 holds the count as the bits of an int32_t, so they are copied and not converted.
    memcpy(&objects, &stats.values[9], sizeof(objects));
    EXPECT_EQ(objects, 2);
}

TEST_F(BeObject, CallbacksReachEveryScriptAndAnswerWithTheLast) {
    ZMBeObject *object = Make();
    // Without scripts there is no answer to pass on, and the result is 0.
    EXPECT_EQ(object->CallBehaviorCallbackFunction(16), 0);
    ZMTestBehavior *a = Script("a"), *b = Script("b");
    a->m_CallbackResult = 5;
    b->m_CallbackResult = 7;
    object->AddScript(a);
    object->AddScript(b);
    EXPECT_EQ(object->CallBehaviorCallbackFunction(16), 7);
    // Called once, with 16. Its answer 5 is overridden by the 7 of b, which comes later in the
    // list, but a still gets the message.
    EXPECT_EQ(a->m_CallbackMessages, (std::vector<ZMDWORD>{16}));
}

TEST_F(BeObject, PrioritiesAreClampedAndReSortedInTheCurrentScene) {
    struct Case {
        int given, stored;
    };
    // Priorities are limited to the range from -32000 to 32000; the limit itself and smaller
    // values pass unchanged.
    const Case cases[] = {{40000, 32000}, {-40000, -32000}, {32000, 32000}, {-5, -5}, {0, 0}};
    ZMBeObject *object = Make();
    for (const Case &c : cases) {
        object->SetPriority(c.given);
        EXPECT_EQ(object->GetPriority(), c.stored) << c.given;
    }
    // Five priorities were set without a current scene, and none of them asked for a sort. Once
    // the object is in the current scene, a single change asks for exactly one.
    EXPECT_EQ(m_Behaviors.GetSortRequests(), 0);
    ZMScene *scene = Make<ZMScene>(ZMCID_SCENE);
    scene->AddObject(object);
    m_Context->GetBehaviorContext().CurrentScene = scene;
    object->SetPriority(3);
    EXPECT_EQ(m_Behaviors.GetSortRequests(), 1);
}

// Waiting is a counter that doesn't go below 0. The calls give 0, 1, 2, 1, 0, so the object still
// waits after the first of the two releases. Had the opening FALSE led to -1, that check would
// fail.
TEST_F(BeObject, WaitingForMessagesCounts) {
    ZMBeObject *object = Make();
    object->SetAsWaitingForMessages(FALSE);
    EXPECT_FALSE(object->IsWaitingForMessages());
    object->SetAsWaitingForMessages(TRUE);
    object->SetAsWaitingForMessages(TRUE);
    object->SetAsWaitingForMessages(FALSE);
    EXPECT_TRUE(object->IsWaitingForMessages());
    object->SetAsWaitingForMessages(FALSE);
    EXPECT_FALSE(object->IsWaitingForMessages());
}

TEST_F(BeObject, LastFrameMessagesHoldOneReferenceEach) {
    ZMBeObject *object = Make();
    // The test holds the first reference itself and gives it back with Release at the end.
    ZMMessage *message = new ZMMessage(m_Context.get());
    EXPECT_EQ(object->AddLastFrameMessage(nullptr), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(object->GetLastFrameMessage(0), nullptr);
    EXPECT_EQ(object->AddLastFrameMessage(message), ZMERR_OK);
    // Adding the same message again succeeds but stores nothing and takes no reference: one entry
    // and a count of 2, of which one is the test's own. Emptying the list returns exactly the one.
    EXPECT_EQ(object->AddLastFrameMessage(message), ZMERR_OK);
    EXPECT_EQ(object->GetLastFrameMessageCount(), 1);
    EXPECT_EQ(object->GetLastFrameMessage(0), message);
    EXPECT_EQ(object->GetLastFrameMessage(1), nullptr);
    EXPECT_EQ(message->GetRefCount(), 2);
    EXPECT_EQ(object->RemoveAllLastFrameMessages(), ZMERR_OK);
    EXPECT_EQ(object->GetLastFrameMessageCount(), 0);
    EXPECT_EQ(message->GetRefCount(), 1);
    message->Release();
}

// Leaving every group clears the membership bits too, so that the object
// can join those groups again.
TEST_F(BeObject, LeavingEveryGroupClearsTheMembership) {
    ZMGroup *first = Make<ZMGroup>(ZMCID_GROUP), *second = Make<ZMGroup>(ZMCID_GROUP);
    ZMGroup *unrelated = Make<ZMGroup>(ZMCID_GROUP);
    ZMBeObject *object = Make(), *other = Make();
    EXPECT_FALSE(object->IsInGroup(nullptr));
    // Leaving all groups is allowed for an object that is in none.
    object->RemoveFromAllGroups();
    first->AddObject(object);
    first->AddObject(other);
    second->AddObject(object);
    unrelated->AddObject(other);
    EXPECT_TRUE(object->IsInGroup(first));
    EXPECT_FALSE(object->IsInGroup(unrelated));
    object->RemoveFromAllGroups();
    // Only this object's entries go: first keeps the other member, and the group it never joined
    // is untouched.
    EXPECT_EQ(first->GetObjectCount(), 1);
    EXPECT_EQ(first->GetObject(0), other);
    EXPECT_EQ(second->GetObjectCount(), 0);
    EXPECT_EQ(unrelated->GetObjectCount(), 1);
    EXPECT_FALSE(object->IsInGroup(first));
    EXPECT_FALSE(object->IsInGroup(second));
    // The first add succeeds because the membership is really gone; the second shows the answer a
    // member gets.
    EXPECT_EQ(first->AddObject(object), ZMERR_OK);
    EXPECT_EQ(first->AddObject(object), ZMERR_ALREADYPRESENT);
}

TEST_F(BeObject, AttributesWithoutValue) {
    int a = Register("a"), b = Register("b"), c = Register("c");
    ZMBeObject *object = Make();
    EXPECT_EQ(object->GetAttributeCount(), 0);
    EXPECT_EQ(object->GetAttributeType(0), -1);
    // Set in the order b, a, c, unlike the order of registration, so that the checks by index
    // below show the list follows the order of setting.
    EXPECT_EQ(object->SetAttribute(b, 77), 1);
    EXPECT_EQ(object->SetAttribute(a), 1);
    EXPECT_EQ(object->SetAttribute(c), 1);
    // A type without parameter type keeps no value, whatever id is given.
    EXPECT_EQ(object->GetAttributeParameter(b), nullptr);
    XArray<ZMAttributePair> pairs;
    object->GetAttributeList(pairs);
    ASSERT_EQ(pairs.Size(), 3);
    EXPECT_EQ(pairs[0].m_Type, b);
    EXPECT_EQ(pairs[0].m_Parameter, 0u);
    EXPECT_EQ(object->GetAttributeType(2), c);
    EXPECT_EQ(object->GetAttributeType(3), -1);
    EXPECT_EQ(object->GetAttributeParameterByIndex(0), nullptr);
    EXPECT_EQ(object->RemoveAttribute(a), 1);
    EXPECT_FALSE(object->HasAttribute(a));
    EXPECT_EQ(object->GetAttributeCount(), 2);
    object->RemoveAllAttributes();
    EXPECT_EQ(object->GetAttributeCount(), 0);
    // The manager keeps a list of carriers for each type besides the object's own table, and both
    // must be emptied together.
    EXPECT_EQ(m_Attributes->GetGlobalAttributeListPtr(b).Size(), 0);
    EXPECT_EQ(m_Attributes->GetGlobalAttributeListPtr(c).Size(), 0);
}

// The manager's lists hold plain pointers to the carriers, so an object has to leave them when it
// is destroyed. The pointer must not be used after DestroyObject.
TEST_F(BeObject, ADeletedObjectLeavesTheAttributeLists) {
    int type = Register("Tag");
    ZMBeObject *object = Make(), *kept = Make();
    object->SetAttribute(type);
    kept->SetAttribute(type);
    m_Context->DestroyObject(object);
    EXPECT_EQ(m_Attributes->GetGlobalAttributeListPtr(type).Size(), 1);
    EXPECT_EQ(m_Attributes->GetGlobalAttributeListPtr(type)[0], kept);
}

TEST_F(BeObject, CopyingAttributesBetweenObjects) {
    int a = Register("a"), b = Register("b"), groups = Register("groups", 0, ZMCID_GROUP);
    ZMBeObject *source = Make(), *target = Make();
    source->SetAttribute(a);
    source->SetAttribute(b);
    EXPECT_EQ(ZMCopyAttributes(source, target), ZMERR_OK);
    EXPECT_TRUE(target->HasAttribute(a));
    EXPECT_TRUE(target->HasAttribute(b));
    // A type the target already has makes the copy report ALREADYPRESENT.
    EXPECT_EQ(ZMCopyAttributes(source, target), ZMERR_ALREADYPRESENT);
    // A target that may not carry a type refuses it; the copy stops there.
    ZMGroup *group = Make<ZMGroup>(ZMCID_GROUP);
    // The restricted type is set first on purpose: the copy meets it before a, is refused, and so
    // a never reaches the plain object. In the other order a would have been copied.
    group->SetAttribute(groups);
    group->SetAttribute(a);
    ZMBeObject *plain = Make();
    EXPECT_EQ(ZMCopyAttributes(group, plain), ZMERR_INVALIDOPERATION);
    EXPECT_FALSE(plain->HasAttribute(a));
    EXPECT_EQ(ZMCopyAttributes(nullptr, plain), ZMERR_INVALIDPARAMETER);
}

TEST_F(BeObject, MovingAScriptKeepsTheScenesRecords) {
    ZMScene *scene = Make<ZMScene>(ZMCID_SCENE);
    ZMBeObject *from = Make(), *to = Make();
    scene->AddObjectToScene(from);
    scene->AddObjectToScene(to);
    ZMTestBehavior *script = Script("script");
    from->AddScript(script);
    // Both bits must read back after the move, even though the script leaves one object and joins
    // another within the same scene.
    scene->SetObjectFlags(script, ZM_SCENEENTRY_ACTIVE | 0x20);
    EXPECT_EQ(ZMMoveScript(from, to, script), ZMERR_OK);
    EXPECT_EQ(from->GetScriptCount(), 0);
    EXPECT_EQ(to->GetScript(0), script);
    EXPECT_EQ(script->m_Owner, to->GetID());
    EXPECT_EQ(scene->GetObjectFlags(script), ZM_SCENEENTRY_ACTIVE | 0x20);
    // A target that refuses the script leaves it with its source.
    ZMGroup *group = Make<ZMGroup>(ZMCID_GROUP);
    ZMTestBehavior *groupScript = Script("group script");
    // The group may hold this script and the plain object may not, so the move fails and the
    // script ends where it began, with the group as its owner.
    groupScript->m_CompatibleClass = ZMCID_GROUP;
    group->AddScript(groupScript);
    EXPECT_EQ(ZMMoveScript(group, to, groupScript), ZMERR_BEHAVIORNOTADDABLE);
    EXPECT_EQ(group->GetScript(0), groupScript);
    EXPECT_EQ(groupScript->m_Owner, group->GetID());
    from->AddScript(Script("one"));
    from->AddScript(Script("two"));
    EXPECT_EQ(ZMMoveAllScripts(from, to), ZMERR_OK);
    EXPECT_EQ(from->GetScriptCount(), 0);
    // All priorities are 0, so the moved scripts line up behind the one already there, in their
    // old order.
    EXPECT_EQ(ScriptNames(to), (std::vector<std::string>{"script", "one", "two"}));
}

// Adds a file to save to and load from. Save and Load get it through AsFile; null in its place
// means a state chunk without a file. No test names m_Link, which is built before m_File and
// destroyed after it.
class Persistence : public BeObject {
protected:
    ZMTestFileLink m_Link;
    ZMTestFile m_File;
};

// Chunks that name objects find them in the context.
class ScriptPersistence : public Persistence {
protected:
    // The chunk services are global, so the destructor takes them away again. It runs before the
    // context and the file of the base fixtures are destroyed.
    ScriptPersistence() { ZMInstallCoreChunkServices(); }
    ~ScriptPersistence() override { ZMSetChunkServices(nullptr); }
};

TEST_F(Persistence, WithoutDataFlagsOnlyTheBaseIsSaved) {
    ZMBeObject *object = Make();
    object->SetAttribute(Register("Tag"));
    std::unique_ptr<ZMStateChunk> chunk(object->Save(nullptr, 0));
    ASSERT_NE(chunk, nullptr);
    // With nothing of its own to write, the object hands back the chunk of its base class, and the
    // attribute section 0x11 is absent although an attribute is set.
    EXPECT_EQ(chunk->GetChunkClassID(), ZMCID_OBJECT);
    chunk->StartRead();
    EXPECT_FALSE(chunk->SeekIdentifier(0x11));
    EXPECT_EQ(object->Load(nullptr, nullptr), ZMERR_INVALIDPARAMETER);
}

TEST_F(Persistence, AttributesComeBackWithTheirTypes) {
    // Registered as a, hidden, b but set as b, hidden, a. The loaded object has b before a, so the
    // order saved is that of the object.
    int a = Register("a"), hidden = Register("hidden", ZM_ATTRIBUTE_NOTSAVED), b = Register("b");
    ZMBeObject *object = Make();
    object->SetAttribute(b);
    object->SetAttribute(hidden);
    object->SetAttribute(a);
    std::unique_ptr<ZMStateChunk> chunk(object->Save(nullptr, 0xFF0));
    EXPECT_EQ(chunk->GetChunkClassID(), ZMCID_BEOBJECT);
    chunk->StartRead();
    // Scripts and priority are a file's only.
    EXPECT_FALSE(chunk->SeekIdentifier(0x800));
    EXPECT_FALSE(chunk->SeekIdentifier(0x40));
    ZMBeObject *loaded = Make();
    ASSERT_EQ(loaded->Load(chunk.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(loaded->GetAttributeCount(), 2);
    EXPECT_EQ(loaded->GetAttributeType(0), b);
    EXPECT_EQ(loaded->GetAttributeType(1), a);
    EXPECT_FALSE(loaded->HasAttribute(hidden));
    // A type left out by ZM_ATTRIBUTE_NOTSAVED is no mismatch in the data, so nothing is printed.
    EXPECT_TRUE(m_Context->GetConsoleTexts().empty());
}

// The section holds three parallel sequences: an id, a sub-chunk and a type for each attribute.
// Here there are two ids and two sub-chunks but one type. Load still returns OK; it skips the
// attributes and prints one line with the object's name.
TEST_F(Persistence, MismatchedAttributeDataIsReportedOnceAndSetsNothing) {
    std::unique_ptr<ZMStateChunk> chunk(ZMCreateStateChunk(ZMCID_BEOBJECT, nullptr));
    chunk->StartWrite();
    chunk->WriteIdentifier(0x11);
    chunk->StartObjectIDSequence(2);
    chunk->WriteObjectIDSequence(0);
    chunk->WriteObjectIDSequence(0);
    chunk->StartSubChunkSequence(2);
    chunk->WriteSubChunkSequence(nullptr);
    chunk->WriteSubChunkSequence(nullptr);
    chunk->StartManagerSequence(ZM_ATTRIBUTEMANAGER_GUID, 1);
    // The type is a registered one, so the differing counts are the only thing wrong with the
    // data.
    chunk->WriteManagerSequence(Register("Tag"));
    chunk->CloseChunk();
    ZMBeObject *object = Make(ZMCID_BEOBJECT, "Cube");
    EXPECT_EQ(object->Load(chunk.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(object->GetAttributeCount(), 0);
    EXPECT_EQ(m_Context->GetConsoleTexts(), (std::vector<std::string>{"Load:Cube :Invalid Attribute Data"}));
}

TEST_F(Persistence, AFileSavesScriptsPriorityAndTheSceneRecord) {
    ZMBeObject *object = Make();
    ZMScene *scene = Make<ZMScene>(ZMCID_SCENE);
    scene->AddObject(object);
    scene->SetObjectFlags(object, 0x09);
    m_Context->GetBehaviorContext().CurrentScene = scene;
    ZMTestBehavior *script = Script("script");
    object->AddScript(script);
    object->SetPriority(-12);
    // Asks for the scene record, which Save takes from the current scene set above, hence the 0x09
    // in section 0x400.
    m_File.savesSceneRecords = TRUE;
    std::unique_ptr<ZMStateChunk> chunk(object->Save(m_File.AsFile(), 0));
    chunk->StartRead();
    EXPECT_TRUE(chunk->SeekIdentifier(0x800));
    ASSERT_TRUE(chunk->SeekIdentifier(0x40));
    // A dword stands before the priority in this section, so it has to be read first.
    EXPECT_EQ(chunk->ReadDword(), 0x10000000u);
    EXPECT_EQ(chunk->ReadInt(), -12);
    ASSERT_TRUE(chunk->SeekIdentifier(0x400));
    EXPECT_EQ(chunk->ReadDword(), 0x09u);

    ZMBeObject *loaded = Make();
    // Gives the load something to clear: a loaded object isn't waiting for messages, whatever it
    // did before.
    loaded->SetAsWaitingForMessages(TRUE);
    ASSERT_EQ(loaded->Load(chunk.get(), m_File.AsFile()), ZMERR_OK);
    EXPECT_EQ(loaded->GetPriority(), -12);
    EXPECT_FALSE(loaded->IsWaitingForMessages());
    // The record waits with the object manager for the load to finish.
    ZMDWORD record = 0;
    EXPECT_TRUE(m_Context->GetObjectManager()->GetSingleActivity(loaded, record));
    EXPECT_EQ(record, 0x09u);
    // Pre-saving adds the scripts to the file.
    object->PreSave(m_File.AsFile(), 0);
    EXPECT_EQ(m_File.savedObjects, (std::vector<ZMObject *>{script}));
}

// Script lists given up serve the lists made next, by a load, an addition
// or a copy: a new list holds its own scripts only, and the lists still held
// keep theirs.
TEST_F(ScriptPersistence, ScriptListsGivenUpComeBackFresh) {
    ZMBeObject *saved = Make();
    ZMTestBehavior *first = Script("first"), *second = Script("second");
    saved->AddScript(first);
    saved->AddScript(second);
    // The scripts by their ids, as a file's chunk holds them once renumbered.
    std::unique_ptr<ZMStateChunk> chunk(ZMCreateStateChunk(ZMCID_BEOBJECT, nullptr));
    chunk->StartWrite();
    chunk->SetDataVersion(5);
    chunk->WriteIdentifier(0x800);
    chunk->StartObjectIDSequence(2);
    chunk->WriteObjectIDSequence(first->GetID());
    chunk->WriteObjectIDSequence(second->GetID());
    chunk->CloseChunk();
    // Each round gives up a list holding "dropped" and then asks for new ones by a load, an
    // addition and a copy. Repeating this gives lists from earlier rounds many chances to return
    // with old entries.
    for (int round = 0; round < 24; ++round) {
        ZMBeObject *dropping = Make();
        dropping->AddScript(Script("dropped"));
        ASSERT_EQ(dropping->RemoveAllScripts(), ZMERR_OK);
        ZMBeObject *loaded = Make();
        ASSERT_EQ(loaded->Load(chunk.get(), m_File.AsFile()), ZMERR_OK);
        EXPECT_EQ(ScriptNames(loaded), (std::vector<std::string>{"first", "second"}));
        ZMBeObject *added = Make();
        ASSERT_EQ(added->AddScript(Script("added")), ZMERR_OK);
        EXPECT_EQ(ScriptNames(added), (std::vector<std::string>{"added"}));
        // Loading again into the same object must give two names; appending to the list would give
        // four.
        ASSERT_EQ(loaded->Load(chunk.get(), m_File.AsFile()), ZMERR_OK);
        EXPECT_EQ(ScriptNames(loaded), (std::vector<std::string>{"first", "second"}))
            << "a reload replaces the list";
        ZMBeObject *copy = static_cast<ZMBeObject *>(m_Context->CopyObject(added));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetScriptCount(), 1);
        EXPECT_EQ(ScriptNames(added), (std::vector<std::string>{"added"}));
        EXPECT_EQ(ScriptNames(saved), (std::vector<std::string>{"first", "second"}));
        // The object that gave up its list must stay empty, even if that list now serves another
        // object.
        EXPECT_EQ(dropping->GetScriptCount(), 0);
    }
}

TEST_F(Persistence, APriorityOfZeroIsNotWritten) {
    ZMBeObject *object = Make();
    std::unique_ptr<ZMStateChunk> chunk(object->Save(m_File.AsFile(), 0));
    chunk->StartRead();
    EXPECT_FALSE(chunk->SeekIdentifier(0x40));
    EXPECT_FALSE(chunk->SeekIdentifier(0x400));
    ZMBeObject *loaded = Make();
    // The file has no priority section, and the load must take that as 0 rather than keep the 5.
    loaded->SetPriority(5);
    ASSERT_EQ(loaded->Load(chunk.get(), m_File.AsFile()), ZMERR_OK);
    EXPECT_EQ(loaded->GetPriority(), 0);
}

TEST_F(Persistence, OwnershipIsRestoredWithoutCallbacks) {
    ZMBeObject *object = Make();
    ZMTestBehavior *script = Script("script");
    object->AddScript(script);
    // AddScript has recorded an owner change of its own, which is removed so that only the one
    // from RestoreOwnership remains. The second half of each entry tells whether callbacks were
    // asked for.
    script->m_OwnerChanges.clear();
    object->RestoreOwnership();
    ASSERT_EQ(script->m_OwnerChanges.size(), 1u);
    EXPECT_EQ(script->m_OwnerChanges[0].first, object->GetID());
    EXPECT_FALSE(script->m_OwnerChanges[0].second);
}

TEST_F(BeObject, CopiesTakeScriptsAttributesGroupsAndPriority) {
    int copied = Register("copied"), local = Register("local", ZM_ATTRIBUTE_NOTCOPIED);
    ZMGroup *group = Make<ZMGroup>(ZMCID_GROUP);
    ZMBeObject *source = Make(ZMCID_BEOBJECT, "source");
    ZMTestBehavior *script = Script("script");
    ZMTestBehavior *excluded = Script("excluded");
    // Adds to the flags, so the script stays a valid script of the source and is left out of the
    // copy for this reason alone.
    excluded->m_Flags |= ZM_BEHAVIOR_EXCLUDEDFROMCOPY;
    source->AddScript(script);
    source->AddScript(excluded);
    source->SetAttribute(copied);
    source->SetAttribute(local);
    source->SetPriority(9);
    group->AddObject(source);
    ZMDependencies options;
    ZMCopyDefaultClassDependencies(&options, ZM_DEPENDENCIES_COPY);
    // Bit 4 is 1 << 2 and stands for the option at index 2, "Groups Belonging", which the default
    // of 3 leaves off.
    options.m_Options[ZMCID_BEOBJECT] |= 4;
    ZMBeObject *copy = static_cast<ZMBeObject *>(m_Context->CopyObject(source, &options));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetPriority(), 9);
    ASSERT_EQ(copy->GetScriptCount(), 1);
    // The script is duplicated, not shared: another object under the same name.
    EXPECT_NE(copy->GetScript(0), script);
    EXPECT_STREQ(copy->GetScript(0)->GetName(), "script");
    EXPECT_TRUE(copy->HasAttribute(copied));
    EXPECT_FALSE(copy->HasAttribute(local));
    EXPECT_TRUE(copy->IsInGroup(group));
    EXPECT_EQ(group->GetObjectCount(), 2);
    // Without the group option the copy stays out of the groups.
    ZMBeObject *plain = static_cast<ZMBeObject *>(m_Context->CopyObject(source));
    EXPECT_FALSE(plain->IsInGroup(group));
    EXPECT_EQ(plain->GetScriptCount(), 1);
}

TEST_F(BeObject, ClassDescription) {
    const ZMClassDesc *desc = ZMGetClassDesc(ZMCID_BEOBJECT);
    EXPECT_STREQ(ZMClassIDToString(ZMCID_BEOBJECT), "Behavioral Object");
    EXPECT_EQ(desc->m_Parameter, ZMGUID(0x71D80779, 0x402F42F3));
    // The table is indexed by mode less one. The value 3 sets bits 0 and 1, so the first two of
    // the three options are on and the groups are off.
    EXPECT_EQ(desc->m_DefaultDependencies[ZM_DEPENDENCIES_COPY - 1], 3u);
    for (int mode : {ZM_DEPENDENCIES_COPY, ZM_DEPENDENCIES_SAVE}) {
        EXPECT_EQ(ZMBeObject::GetDependenciesCount(mode), 3);
        EXPECT_STREQ(ZMBeObject::GetDependencies(2, mode), "Groups Belonging");
    }
    EXPECT_STREQ(ZMBeObject::GetDependencies(0, ZM_DEPENDENCIES_COPY), "Scripts");
    // Deleting has no options here. An index past the last option gives null in the same way as a
    // mode without any.
    EXPECT_EQ(ZMBeObject::GetDependenciesCount(ZM_DEPENDENCIES_DELETE), 0);
    EXPECT_EQ(ZMBeObject::GetDependencies(0, ZM_DEPENDENCIES_DELETE), nullptr);
    EXPECT_EQ(ZMBeObject::GetDependencies(3, ZM_DEPENDENCIES_COPY), nullptr);
    // Storage of the scripts, the messages and the attribute table is counted.
    ZMBeObject *object = Make();
    int bare = object->GetMemoryOccupation();
    object->AddScript(Script("s"));
    EXPECT_GT(object->GetMemoryOccupation(), bare);
}

} // namespace
