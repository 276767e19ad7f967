/*
 * Checks the blocks that call, attach, execute, activate and deactivate scripts, and those that
 * activate and deactivate objects. Most scripts here wrap a counting block that lives for a set
 * number of frames, so the shared counter s_Frames tells afterwards how often a script ran. Blocks
 * that only schedule a script leave flags on it, which the tests either read directly or apply
 * through StartFrame in place of the behavior manager. A test must set s_Frames before its script
 * runs, since the counter is static and keeps its value between tests.
 */
#include "NarrativesFixture.h"

#include "engine/behavior/ZMBehaviorManager.h"
#include "engine/core/ZMScene.h"

namespace {

class ScriptBlocksTest : public NarrativesFixture {
protected:
    // A plain block that stays active for s_Frames frames, then ends.
    ZMBehavior *NewCountingBlock() {
        auto *block = Create<ZMBehavior>(ZMCID_BEHAVIOR, "Counting");
        block->AddInput("In");
        block->AddOutput("Out");
        // The counter drops before the test: from 3, two calls leave 2 and 1 and ask for another
        // frame, and the third leaves 0 and ends. Starting from 0 it ends on the first call. The
        // lambda captures nothing, which is why the counter has to be static.
        block->SetFunction([](const ZMBehaviorContext &iContext) -> int {
            iContext.Behavior->ActivateInput(0, FALSE);
            return --s_Frames > 0 ? ZMBR_ACTIVATENEXTFRAME : ZMBR_OK;
        });
        return block;
    }
    // A Call Script block, resetting what it calls, in its own script of the owner.
    ZMBehavior *NewCaller(const char *iScript, ZMBeObject *iOwner, ZMBehavior **oScript) {
        // Created without an owner, because NewScript places it in the script that is handed back
        // through oScript.
        ZMBehavior *block = NewBlock(ZM_CALLSCRIPT_GUID);
        *oScript = NewScript(iScript, iOwner, block);
        // The called scripts start from their beginning.
        SetInput<BOOL>(block, 0, TRUE);
        return block;
    }
    // For blocks that run nested inside a called script, whose return code the test does not
    // receive from Run.
    static int LastResult(ZMBehavior *iBlock) { return iBlock->GetBlockData()->m_LastResult; }
    // What the behavior manager does at the start of a frame: a script's
    // scheduled activation or deactivation takes effect.
    static void StartFrame(ZMBehavior *iScript) {
        const ZMDWORD flags = iScript->GetFlags();
        if (flags & (ZMBEHAVIOR_ACTIVATENEXTFRAME | ZMBEHAVIOR_DEACTIVATENEXTFRAME))
            iScript->Activate((flags & ZMBEHAVIOR_ACTIVATENEXTFRAME) != 0,
                              (flags & ZMBEHAVIOR_RESETNEXTFRAME) != 0);
        // Clears all three requests, so that each takes effect in one frame only.
        iScript->ModifyFlags(0, ZMBEHAVIOR_ACTIVATENEXTFRAME | ZMBEHAVIOR_DEACTIVATENEXTFRAME |
                                    ZMBEHAVIOR_RESETNEXTFRAME);
    }
    // True only if all the given flags are set: asking for activation and reset fails when only
    // activation is scheduled.
    static BOOL Scheduled(ZMBehavior *iScript, ZMDWORD iFlags) {
        return (iScript->GetFlags() & iFlags) == iFlags;
    }

    static int s_Frames;
};

int ScriptBlocksTest::s_Frames = 0;

TEST_F(ScriptBlocksTest, CallScriptRefusesToCallAScriptThatIsCallingAlready) {
    ZMBeObject *hero = NewObject("Hero");
    ZMBehavior *self = nullptr;
    ZMBehavior *selfCaller = NewCaller("Self", hero, &self);
    SetObject(selfCaller, 1, self);
    EXPECT_EQ(Run(selfCaller), ZMBR_PARAMETERERROR) << "a script calling itself";
    // Output 0 is taken even though the call was refused.
    EXPECT_EQ(TakeOutputs(selfCaller), std::vector<int>{0});

    ZMBehavior *first = nullptr, *second = nullptr;
    ZMBehavior *firstCaller = NewCaller("First", hero, &first);
    ZMBehavior *secondCaller = NewCaller("Second", hero, &second);
    // The two scripts call each other, which closes a loop of two.
    SetObject(firstCaller, 1, second);
    SetObject(secondCaller, 1, first);
    SetInput<BOOL>(firstCaller, 2, TRUE);
    s_Frames = 0;
    // The outer call succeeds; the refusal shows only in the last result of the nested block.
    EXPECT_EQ(Run(firstCaller), ZMBR_OK);
    EXPECT_EQ(LastResult(secondCaller), ZMBR_PARAMETERERROR)
        << "First called Second, which called First back";
    EXPECT_FALSE(second->IsActive()) << "the called script ends deactivated";

    // Every entry was taken out again: the second script calls the first one now.
    secondCaller->ActivateOutput(0, FALSE);
    // Roles are swapped: now the first caller is the nested one and is refused. Had the first run
    // left an entry behind, the second caller would be refused itself.
    EXPECT_EQ(Run(secondCaller), ZMBR_OK);
    EXPECT_EQ(LastResult(firstCaller), ZMBR_PARAMETERERROR);
}

TEST_F(ScriptBlocksTest, CallScriptRunsAScriptToItsEndOrTheIterationLimit) {
    ZMBeObject *hero = NewObject("Hero");
    ZMBehavior *called = NewScript("Never Ending", hero, NewCountingBlock());
    ZMBehavior *script = nullptr;
    ZMBehavior *caller = NewCaller("Caller", hero, &script);
    SetObject(caller, 1, called);
    // Input 2 makes the caller run the script until it ends, within this single call.
    SetInput<BOOL>(caller, 2, TRUE);
    ZMGetBehaviorManager(&Context())->SetMaxIteration(5);

    // Far more frames than the limit allows, so only the limit can stop the script. Hitting it
    // writes a console message but is not an error: the caller returns ZMBR_OK and takes output 0.
    s_Frames = 1000;
    EXPECT_EQ(Run(caller), ZMBR_OK);
    EXPECT_EQ(s_Frames, 1000 - 6) << "executed once past the limit of 5";
    EXPECT_EQ(Console(),
              std::vector<std::string>{"Execute Script : Script Never Ending Executed too much times"});
    EXPECT_FALSE(called->IsActive());
    EXPECT_EQ(TakeOutputs(caller), std::vector<int>{0});

    s_Frames = 3;
    EXPECT_EQ(Run(caller), ZMBR_OK);
    EXPECT_EQ(s_Frames, 0) << "a script that ends within the limit runs to its end";
    EXPECT_TRUE(Console().empty());

    SetInput<BOOL>(caller, 2, FALSE);
    // One execution takes the counter from 3 to 2. The counting block asks for another frame, yet
    // the script is left inactive.
    s_Frames = 3;
    EXPECT_EQ(Run(caller), ZMBR_OK);
    EXPECT_EQ(s_Frames, 2) << "without waiting it runs once";
    EXPECT_FALSE(called->IsActive());
}

TEST_F(ScriptBlocksTest, AttachScriptAttachesAnActiveDynamicCopy) {
    ZMBeObject *hero = NewObject("Hero");
    ZMBeObject *model = NewObject("Model");
    s_Frames = 100;
    ZMBehavior *original = NewScript("Walk", model, NewCountingBlock());
    // Put to sleep first, so that finding the owner active later proves the block woke it.
    LevelScene()->DeActivate(hero);
    ZMBehavior *attach = NewTargetedBlock(ZM_ATTACHSCRIPT_GUID, hero);
    SetObject(attach, 1, original);
    EXPECT_EQ(Run(attach), ZMBR_OK);
    ASSERT_EQ(hero->GetScriptCount(), 1);
    auto *copy = static_cast<ZMBehavior *>(hero->GetScript(0));
    EXPECT_NE(copy, original);
    EXPECT_EQ(attach->GetOutputParameterObject(0), copy);
    EXPECT_EQ(copy->GetOwner(), hero);
    EXPECT_TRUE(copy->IsDynamic());
    // The copy is scheduled to start, from its beginning, in the next frame.
    EXPECT_TRUE(Scheduled(copy, ZMBEHAVIOR_ACTIVATENEXTFRAME | ZMBEHAVIOR_RESETNEXTFRAME));
    EXPECT_TRUE(LevelScene()->IsObjectActive(copy));
    EXPECT_TRUE(LevelScene()->IsObjectActive(hero)) << "the owner is woken";
    EXPECT_EQ(model->GetScriptCount(), 1);

    // Each row has one thing wrong. The count stays at 1, the script attached above, so a refused
    // call leaves no copy behind.
    const struct {
        const char *what;
        ZMObject *target, *script;
    } refused[] = {
        {"no target", nullptr, original}, {"no script", hero, nullptr}, {"not a script", hero, model}};
    for (const auto &c : refused) {
        ZMBehavior *block = NewTargetedBlock(ZM_ATTACHSCRIPT_GUID, c.target);
        SetObject(block, 1, c.script);
        EXPECT_EQ(Run(block), ZMBR_PARAMETERERROR) << c.what;
        EXPECT_EQ(hero->GetScriptCount(), 1) << c.what;
    }
}

TEST_F(ScriptBlocksTest, ExecuteScriptEndsInTheFrameItsScriptEnds) {
    ZMBeObject *hero = NewObject("Hero");
    ZMBehavior *script = NewScript("Walk", hero, NewCountingBlock());
    ZMBehavior *execute = NewBlock(ZM_EXECUTESCRIPT_GUID, hero);
    SetObject(execute, 1, script);
    s_Frames = 3;
    // The first run only schedules the script, without a reset, and stays active with no output
    // taken.
    EXPECT_EQ(Run(execute), ZMBR_ACTIVATENEXTFRAME);
    EXPECT_TRUE(Scheduled(script, ZMBEHAVIOR_ACTIVATENEXTFRAME));
    EXPECT_FALSE(Scheduled(script, ZMBEHAVIOR_RESETNEXTFRAME));
    EXPECT_TRUE(TakeOutputs(execute).empty());
    // Leaves the script inactive and reset, as the activation scheduled above does not reset it.
    script->Activate(FALSE, TRUE);
    int frames = 0;
    // One pass is one frame: the request takes effect, the script runs, then the block looks
    // whether it has ended. The counter goes 3, 2, 1, 0 over passes 0, 1 and 2, so the loop breaks
    // with frames at 2. The bound of 10 keeps a script that never ends from hanging the test.
    for (; frames < 10; ++frames) {
        StartFrame(script);
        script->Execute(20);
        if (Run(execute, -1) == ZMBR_OK)
            break;
        EXPECT_TRUE(TakeOutputs(execute).empty());
    }
    EXPECT_EQ(frames, 2) << "the script runs three frames";
    EXPECT_FALSE(script->IsActive());
    EXPECT_EQ(TakeOutputs(execute), std::vector<int>{0});

    // With no script set there is nothing to wait for, so the block ends in its first run.
    ZMBehavior *none = NewBlock(ZM_EXECUTESCRIPT_GUID, hero);
    EXPECT_EQ(Run(none), ZMBR_OK);
    EXPECT_EQ(TakeOutputs(none), std::vector<int>{0});
}

TEST_F(ScriptBlocksTest, ActivateScriptTakesTheOlderLayoutAndRetypesItsInputs) {
    ZMBeObject *hero = NewObject("Hero");
    s_Frames = 100;
    ZMBehavior *script = NewScript("Walk", hero, NewCountingBlock());
    ZMBehavior *older = NewBlock(ZM_ACTIVATESCRIPT_GUID, hero);
    // Removing input 0 moves the script input to the front, and the new bool lands behind it. The
    // removed parameter is handed back and has to be destroyed here.
    Context().DestroyObject(older->RemoveInputParameter(0));
    older->CreateInputParameter("Reset ?", GUID_BOOL);
    SetObject(older, 0, script);
    SetInput<BOOL>(older, 1, FALSE);
    EXPECT_EQ(Run(older), ZMBR_OK);
    EXPECT_TRUE(Scheduled(script, ZMBEHAVIOR_ACTIVATENEXTFRAME)) << "script first, reset second";
    EXPECT_FALSE(Scheduled(script, ZMBEHAVIOR_RESETNEXTFRAME));
    LevelScene()->DeActivate(script);
    SetObject(older, 0, nullptr);
    EXPECT_EQ(Run(older), ZMBR_PARAMETERERROR);

    ZMBehavior *current = NewBlock(ZM_ACTIVATESCRIPT_GUID, hero);
    // Added as an integer on purpose: the callback must turn it into a script input while input 0
    // stays a bool.
    current->CreateInputParameter("More", GUID_INT);
    current->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
    EXPECT_EQ(current->GetInputParameter(0)->GetType(), Types()->GuidToType(GUID_BOOL));
    EXPECT_EQ(current->GetInputParameter(2)->GetType(), Types()->GuidToType(GUID_SCRIPT));
    SetObject(current, 2, script);
    // Nothing was written to input 0, so the reset expected below comes from its default.
    EXPECT_EQ(Run(current), ZMBR_OK);
    EXPECT_TRUE(Scheduled(script, ZMBEHAVIOR_ACTIVATENEXTFRAME | ZMBEHAVIOR_RESETNEXTFRAME));

    ZMBehavior *deactivate = NewBlock(ZM_DEACTIVATESCRIPT_GUID, hero);
    // This block has no reset input in front, so already input 1 must be retyped to a script.
    deactivate->CreateInputParameter("Other", GUID_BOOL);
    deactivate->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
    EXPECT_EQ(deactivate->GetInputParameter(1)->GetType(), Types()->GuidToType(GUID_SCRIPT));
    SetObject(deactivate, 1, script);
    EXPECT_EQ(Run(deactivate), ZMBR_OK);
    // Both effects are expected: the flag for the next frame and, at once, the inactive state in
    // the scene.
    EXPECT_TRUE(Scheduled(script, ZMBEHAVIOR_DEACTIVATENEXTFRAME));
    EXPECT_FALSE(LevelScene()->IsObjectActive(script));
}

TEST_F(ScriptBlocksTest, ActivateAndDeactivateObject) {
    ZMBeObject *hero = NewObject("Hero");
    ZMBehavior *deactivate = NewBlock(ZM_DEACTIVATEOBJECT_GUID, hero);
    // With no object set, both blocks return a parameter error. The deactivated hero is then the
    // starting state for the activate half.
    EXPECT_EQ(Run(deactivate), ZMBR_PARAMETERERROR);
    SetObject(deactivate, 0, hero);
    EXPECT_EQ(Run(deactivate), ZMBR_OK);
    EXPECT_FALSE(LevelScene()->IsObjectActive(hero));
    ZMBehavior *activate = NewBlock(ZM_ACTIVATEOBJECT_GUID, hero);
    EXPECT_EQ(Run(activate), ZMBR_PARAMETERERROR);
    SetObject(activate, 0, hero);
    EXPECT_EQ(Run(activate), ZMBR_OK);
    EXPECT_TRUE(LevelScene()->IsObjectActive(hero));
}

} // namespace
