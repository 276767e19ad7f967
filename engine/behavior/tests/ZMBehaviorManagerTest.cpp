/*
 * Checks the manager that keeps a list of objects and runs their active scripts each frame,
 * highest priority first. Objects join or leave at once or by a request that the next Execute
 * applies, and drop out when no script of theirs is active any more. The scripts write their names
 * to a shared static log, whose order shows what ran. The last two tests build one script with a
 * nested graph and run it by whole frames and then step by step, where PreProcess comes first in
 * each frame and Step is called between BeginStep and EndStep.
 */
#include "engine/behavior/ZMBehaviorManager.h"
#include "engine/behavior/tests/ZMBehaviorTestSupport.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMVariableManager.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/behavior/ZMTestScriptOwner.h"

#include <string>

namespace {

// The public part is there for BuildScript and NewBlock at the end, which are free functions and
// cannot reach the protected members of the fixture.
class BehaviorManagerTest : public BehaviorFixture {
protected:
    // The log is static and would otherwise still hold the names from the test before.
    BehaviorManagerTest() { s_Ran.clear(); }

    ZMBehaviorManager *Manager() { return Context()->GetBehaviorManager(); }

    // An owner whose one script is a block logging the owner's name.
    ZMTestScriptOwner *NewOwnerWithScript(const char *iName, int iPriority) {
        // Sets the priority on the owner, which is what the manager sorts by, and does not
        // register the owner: each test decides how it joins. The script has the owner's name, so
        // the log tells whose script ran.
        ZMTestScriptOwner *owner = ZMTestScriptOwner::Create(Context(), iName);
        owner->SetPriority(iPriority);
        ZMBehavior *script = NewBehavior(iName);
        script->SetFunction(LogOwner);
        owner->AddScript(script);
        script->Activate(TRUE);
        return owner;
    }

    static int LogOwner(const ZMBehaviorContext &iContext) {
        s_Ran.push_back(iContext.Behavior->GetName());
        // Keeps the script active after each run. With a plain success it would stop, and the
        // manager would soon drop the owner.
        return ZMBR_ACTIVATENEXTFRAME;
    }

public:
    ZMTestContext *Ctx() { return Context(); }
    static std::vector<std::string> &Ran() { return s_Ran; }
    void Connect(ZMBehavior *iGraph, ZMBehaviorIO *iFrom, ZMBehaviorIO *iTo, WORD iDelay) {
        Link(iGraph, iFrom, iTo, iDelay);
    }

protected:
    static std::vector<std::string> s_Ran;
    ZMTestScriptOwner::Calls m_Calls;
};

std::vector<std::string> BehaviorManagerTest::s_Ran;

TEST_F(BehaviorManagerTest, TheContextCreatesAndRegistersIt) {
    ASSERT_NE(Manager(), nullptr);
    EXPECT_EQ(Context()->GetManagerByGuid(ZM_BEHAVIORMANAGER_GUID), Manager());
    EXPECT_EQ(Context()->GetManagerByName("Behavior Manager"), Manager());
    EXPECT_EQ(Manager()->GetValidFunctionsMask(), 791u);
    ZMVariable *limit = Context()->GetVariableManager()->GetVariable("BehaviorManager/MaxIteration");
    ASSERT_NE(limit, nullptr);
}

// At the limit of 8000 nothing is saved, so a missing chunk stands for that value. Loading null
// therefore reports an error and still sets the limit back, here from 120 to 8000.
TEST_F(BehaviorManagerTest, TheLimitIsSavedOnlyWhenChanged) {
    EXPECT_EQ(Manager()->SaveData(nullptr), nullptr);
    EXPECT_EQ(Manager()->LoadData(nullptr, nullptr), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(Manager()->GetMaxIteration(), 8000);
    Manager()->SetMaxIteration(120);
    ZMStateChunk *chunk = Manager()->SaveData(nullptr);
    ASSERT_NE(chunk, nullptr);
    // Moves away from the saved value, so that the 120 found afterwards can come from nothing but
    // the chunk.
    Manager()->SetMaxIteration(5);
    EXPECT_EQ(Manager()->LoadData(chunk, nullptr), ZMERR_OK);
    EXPECT_EQ(Manager()->GetMaxIteration(), 120);
    ZMDeleteStateChunk(chunk);
    EXPECT_EQ(Manager()->LoadData(nullptr, nullptr), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(Manager()->GetMaxIteration(), 8000);
}

// The calls that act at once and those for the next frame refuse null with different codes. An
// object that exists but is not in the list is a third case, not found.
TEST_F(BehaviorManagerTest, NullObjectsAreRefused) {
    EXPECT_EQ(Manager()->AddObject(nullptr), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(Manager()->AddObjectNextFrame(nullptr), ZMERR_INVALIDOBJECT);
    EXPECT_EQ(Manager()->RemoveObjectNextFrame(nullptr), ZMERR_INVALIDOBJECT);
    EXPECT_EQ(Manager()->RemoveObject(nullptr), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(Manager()->RemoveObject(NewOwner()), ZMERR_NOTFOUND);
    EXPECT_EQ(Manager()->GetObject(0), nullptr);
}

// The list itself is kept in running order: equal priorities stay in the order they were added,
// and adding an object again changes nothing. With low removed the list is High, AlsoLow, so index
// 1 is also.
TEST_F(BehaviorManagerTest, HigherPrioritiesRunFirst) {
    ZMTestScriptOwner *low = NewOwnerWithScript("Low", 3);
    ZMTestScriptOwner *high = NewOwnerWithScript("High", 7);
    ZMTestScriptOwner *also = NewOwnerWithScript("AlsoLow", 3);
    Manager()->AddObject(low);
    Manager()->AddObject(high);
    Manager()->AddObject(also);
    Manager()->AddObject(high);
    EXPECT_EQ(Manager()->GetObjectsCount(), 3);
    Manager()->Execute(20);
    EXPECT_EQ(s_Ran, (std::vector<std::string>{"High", "Low", "AlsoLow"}));
    EXPECT_EQ(Manager()->RemoveObjectByID(low->GetID()), ZMERR_OK);
    EXPECT_EQ(Manager()->GetObject(1), also);
}

// A request leaves the list alone until Execute, which applies it before running scripts, so the
// owner already runs in that same call.
TEST_F(BehaviorManagerTest, RequestsApplyAtTheNextFrame) {
    ZMTestScriptOwner *owner = NewOwnerWithScript("Owner", 0);
    Manager()->AddObjectNextFrame(owner);
    EXPECT_EQ(Manager()->GetObjectsCount(), 0);
    Manager()->Execute(20);
    EXPECT_EQ(s_Ran, (std::vector<std::string>{"Owner"}));

    // The owner is in the list at this point, and with both requests pending it must still be
    // there afterwards.
    Manager()->RemoveObjectNextFrame(owner);
    Manager()->AddObjectNextFrame(owner);
    Manager()->Execute(20);
    EXPECT_EQ(Manager()->GetObjectsCount(), 1) << "an add and a remove cancel to an add";

    Manager()->RemoveObjectNextFrame(owner);
    Manager()->Execute(20);
    EXPECT_EQ(Manager()->GetObjectsCount(), 0);
}

// The object stays in the list through the frame that finds nothing active and is gone after the
// next one.
TEST_F(BehaviorManagerTest, AnObjectWithoutActiveScriptLeavesAfterAFrame) {
    ZMTestScriptOwner *owner = NewOwnerWithScript("Owner", 0);
    owner->GetScript(0)->Activate(FALSE);
    Manager()->AddObject(owner);
    Manager()->Execute(20);
    EXPECT_EQ(Manager()->GetObjectsCount(), 1);
    Manager()->Execute(20);
    EXPECT_EQ(Manager()->GetObjectsCount(), 0);
    EXPECT_TRUE(s_Ran.empty());
}

// The script is active when Execute starts but must not run, so the flag is applied ahead of the
// scripts and then cleared, to act once.
TEST_F(BehaviorManagerTest, ScheduledActivationsApplyBeforeTheScriptsRun) {
    ZMTestScriptOwner *owner = NewOwnerWithScript("Owner", 0);
    ZMBehavior *script = owner->GetScript(0);
    Manager()->AddObject(owner);
    script->ModifyFlags(ZMBEHAVIOR_DEACTIVATENEXTFRAME, 0);
    Manager()->Execute(20);
    EXPECT_TRUE(s_Ran.empty());
    EXPECT_FALSE(script->IsActive());
    EXPECT_FALSE(script->GetFlags() & ZMBEHAVIOR_DEACTIVATENEXTFRAME);

    script->ModifyFlags(ZMBEHAVIOR_ACTIVATENEXTFRAME, 0);
    // With its script switched off the owner is due to leave the list, so it is asked for again to
    // be there when the script is activated.
    Manager()->AddObjectNextFrame(owner);
    Manager()->Execute(20);
    EXPECT_EQ(s_Ran, (std::vector<std::string>{"Owner"}));
    EXPECT_FALSE(script->GetFlags() & ZMBEHAVIOR_ACTIVATENEXTFRAME);
}

// The manager gets no list of objects here and goes by the flag on them. Clearing everything has
// to empty the object list, the executed list with its marks, and the pending requests.
TEST_F(BehaviorManagerTest, DeletionAndClearingDropObjects) {
    ZMTestScriptOwner *first = NewOwnerWithScript("First", 0);
    ZMTestScriptOwner *second = NewOwnerWithScript("Second", 0);
    Manager()->AddObject(first);
    Manager()->AddObject(second);
    Manager()->Execute(20);
    EXPECT_EQ(Manager()->GetExecutedCount(), 2);
    first->ModifyObjectFlags(ZM_OBJECT_TOBEDELETED, 0);
    Manager()->SequenceToBeDeleted(nullptr, 0);
    // The object is not really deleted and is used again below, so the mark must come off.
    first->ModifyObjectFlags(0, ZM_OBJECT_TOBEDELETED);
    EXPECT_EQ(Manager()->GetObjectsCount(), 1);
    EXPECT_EQ(Manager()->GetObject(0), second);

    Manager()->AddObjectNextFrame(first);
    Manager()->PreClearAll();
    EXPECT_EQ(Manager()->GetObjectsCount(), 0);
    EXPECT_EQ(Manager()->GetExecutedCount(), 0);
    EXPECT_FALSE(second->GetScript(0)->GetFlags() & ZMBEHAVIOR_EXECUTEDTHISFRAME);
    Manager()->Execute(20);
    EXPECT_EQ(Manager()->GetObjectsCount(), 0) << "the pending add went too";
}

TEST_F(BehaviorManagerTest, PauseAndPlayReachOwnedBehaviorsOnly) {
    ZMBehavior *owned = NewRecordingBlock();
    owned->SetOwner(NewOwner(), FALSE);
    // This second block has no owner. If the manager called it too, there would be four messages
    // instead of two.
    NewRecordingBlock();
    // Drops whatever was recorded during the setup.
    s_Messages.clear();
    Manager()->OnPause();
    Manager()->OnPlay();
    EXPECT_EQ(s_Messages, (std::vector<ZMDWORD>{ZMBEHAVIOR_CALLBACK_PAUSE, ZMBEHAVIOR_CALLBACK_RESUME}));
}

// The request names an object that is destroyed before the next frame. It has to be forgotten when
// the deletion is announced, or Execute would add an object that no longer exists.
TEST_F(BehaviorManagerTest, RequestsForDeletedObjectsAreDropped) {
    ZMTestScriptOwner *gone = NewOwnerWithScript("Gone", 0);
    ZMTestScriptOwner *kept = NewOwnerWithScript("Kept", 0);
    Manager()->AddObjectNextFrame(gone);
    Manager()->AddObjectNextFrame(kept);
    Context()->DestroyObject(gone);
    Manager()->SequenceDeleted(nullptr, 0);
    Manager()->Execute(20);
    EXPECT_EQ(Manager()->GetObjectsCount(), 1);
    EXPECT_EQ(Manager()->GetObject(0), kept);
}

// An owner's script: Start -> First (no delay) -> Second (delay 2), and
// Start -> Third (no delay) inside a sub-graph, Third above First.
ZMBehavior *BuildScript(BehaviorManagerTest &iTest, ZMTestScriptOwner *iOwner);

// Third and First run in frame 0, and the delay of 2 puts Second in frame 2. The two idle frames
// after that give the manager time to let the owner go.
TEST_F(BehaviorManagerTest, AGraphRunsFrameByFrameThroughItsOwner) {
    ZMTestScriptOwner *owner = ZMTestScriptOwner::Create(Context(), "Owner");
    BuildScript(*this, owner);
    Manager()->AddObject(owner);
    std::vector<std::vector<std::string>> frames;
    for (int f = 0; f < 5; ++f) {
        s_Ran.clear();
        // Empties the executed list of the frame before, as the test does ahead of each Execute.
        Manager()->PreProcess();
        Manager()->Execute(20);
        frames.push_back(s_Ran);
    }
    EXPECT_EQ(frames, (std::vector<std::vector<std::string>>{{"Third", "First"}, {}, {"Second"}, {}, {}}));
    EXPECT_EQ(Manager()->GetObjectsCount(), 0) << "left once nothing was active";
}

// Stepping must give the same rows as whole frames do. It counts the steps that return true; frame
// 1 runs no block and still takes five.
TEST_F(BehaviorManagerTest, TheSteppedModeRunsOneBehaviorPerStep) {
    ZMTestScriptOwner *owner = ZMTestScriptOwner::Create(Context(), "Owner");
    ZMBehavior *script = BuildScript(*this, owner);
    Manager()->AddObject(owner);
    std::vector<std::vector<std::string>> frames;
    std::vector<int> steps;
    for (int f = 0; f < 3; ++f) {
        s_Ran.clear();
        Manager()->PreProcess();
        Manager()->BeginStep(20);
        int count = 0;
        // The bound ends the loop should Step go on returning true; the test then fails on its
        // numbers instead of hanging.
        while (Manager()->Step() && count < 100)
            ++count;
        Manager()->EndStep();
        frames.push_back(s_Ran);
        steps.push_back(count);
    }
    EXPECT_EQ(frames, (std::vector<std::vector<std::string>>{{"Third", "First"}, {}, {"Second"}}));
    EXPECT_EQ(steps[1], 5) << "object, script, preparation, finish, no further script";
    EXPECT_FALSE(Ctx()->GetDebugStepState()->m_Pending);
    EXPECT_EQ(Manager()->GetCurrentBehavior(), nullptr);
    // The mark from the last frame is still set, as it is PreProcess of the following frame that
    // clears it.
    EXPECT_TRUE(script->GetFlags() & ZMBEHAVIOR_EXECUTEDTHISFRAME);
}

} // namespace

namespace {

// A block that runs once for each activation: it logs its name, fires its output and does not ask
// for another frame, unlike LogOwner.
ZMBehavior *NewBlock(BehaviorManagerTest &iTest, const char *iName, ZMBehavior *iGraph) {
    ZMBehavior *block = static_cast<ZMBehavior *>(iTest.Ctx()->CreateObject(ZMCID_BEHAVIOR, iName));
    block->AddInput("In");
    block->AddOutput("Out");
    block->SetFunction([](const ZMBehaviorContext &iContext) -> int {
        BehaviorManagerTest::Ran().push_back(iContext.Behavior->GetName());
        iContext.Behavior->ActivateOutput(0);
        return ZMBR_OK;
    });
    iGraph->AddSubBehavior(block);
    return block;
}

// In frame 0 Start readies both inner and First. Priority 5 puts inner ahead, and Third runs as
// part of it, so the log reads Third, First.
ZMBehavior *BuildScript(BehaviorManagerTest &iTest, ZMTestScriptOwner *iOwner) {
    ZMBehavior *script = static_cast<ZMBehavior *>(iTest.Ctx()->CreateObject(ZMCID_BEHAVIOR, "Script"));
    // Makes the behavior a graph before anything is put inside, since a building block holds no
    // links.
    script->UseGraph();
    script->AddInput("Start");
    ZMBehavior *inner = static_cast<ZMBehavior *>(iTest.Ctx()->CreateObject(ZMCID_BEHAVIOR, "Inner"));
    inner->UseGraph();
    inner->AddInput("In");
    inner->SetPriority(5);
    script->AddSubBehavior(inner);
    ZMBehavior *first = NewBlock(iTest, "First", script);
    ZMBehavior *second = NewBlock(iTest, "Second", script);
    ZMBehavior *third = NewBlock(iTest, "Third", inner);
    iTest.Connect(script, script->GetInput(0), first->GetInput(0), 0);
    iTest.Connect(script, first->GetOutput(0), second->GetInput(0), 2);
    iTest.Connect(script, script->GetInput(0), inner->GetInput(0), 0);
    // The input of inner is the target of a link held by script and the source of this one, held
    // by inner. That is how an activation passes from one level to the next.
    iTest.Connect(inner, inner->GetInput(0), third->GetInput(0), 0);
    iOwner->AddScript(script);
    // Start is not activated by hand here, yet the tests expect its links to fire in the first
    // frame.
    script->Activate(TRUE, TRUE);
    return script;
}

} // namespace
