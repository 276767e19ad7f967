/*
 * Checks the calls a building block uses on its own behavior: switching inputs and outputs,
 * reading and writing parameters by index, receiving callbacks and reporting errors. Much of it
 * concerns the edges: bad indices, parameters without a source, callbacks that throw and names
 * that are missing or too long. Callback tests read the messages that a recording block collects
 * in s_Messages, and report tests compare the console texts, so both lists are cleared before the
 * step under test.
 */
#include "engine/behavior/tests/ZMBehaviorTestSupport.h"
#include "engine/core/ZMContext.h"
#include "engine/testing/behavior/ZMTestScriptOwner.h"

#include <string>

namespace {

// Adds nothing to BehaviorFixture; it only gives these tests a suite name of their own.
class BlockInterfaceTest : public BehaviorFixture {};

TEST_F(BlockInterfaceTest, ActivatingAnInvalidInputStillMarksTheGraph) {
    ZMBehavior *graph = NewGraph();
    graph->AddInput("A");
    graph->AddInput("B");
    // The graph has two inputs, so index 5 names none and the result is null. The INPUTSACTIVATED
    // flag is set all the same, while the graph itself stays inactive.
    EXPECT_EQ(graph->ActivateInput(5), nullptr);
    EXPECT_TRUE(graph->GetFlags() & ZMBEHAVIOR_INPUTSACTIVATED);
    EXPECT_FALSE(graph->IsActive()) << "only links and Activate make it active";
    EXPECT_EQ(graph->ActivateInput(1), graph->GetInput(1));
    EXPECT_TRUE(graph->IsInputActive(1));
    // The second argument is the new state, so the same call also switches an input off.
    graph->ActivateInput(1, FALSE);
    EXPECT_FALSE(graph->IsInputActive(1));
    EXPECT_FALSE(graph->IsInputActive(7));

    ZMBehavior *block = NewBehavior();
    block->AddOutput("Out");
    EXPECT_EQ(block->ActivateOutput(0), block->GetOutput(0));
    EXPECT_TRUE(block->IsOutputActive(0));
    EXPECT_EQ(block->ActivateOutput(3), nullptr);
    EXPECT_EQ(block->GetFlags() & ZMBEHAVIOR_ACTIVE, 0u) << "outputs leave the flags alone";
}

TEST_F(BlockInterfaceTest, ParametersAreReadThroughTheirRealSource) {
    ZMBehavior *block = NewBehavior();
    ZMParameterIn *alone = block->CreateInputParameter("Alone", GUID_INT);
    ZMParameterIn *shared = block->CreateInputParameter("Shared", GUID_INT);
    ZMBehavior *graph = NewGraph();
    ZMParameterIn *outer = graph->CreateInputParameter("Outer", GUID_INT);
    ZMParameterIn *middle = graph->CreateInputParameter("Middle", GUID_INT);
    ZMParameterLocal *source = m_Params.Make<ZMParameterLocal>(GUID_INT);
    int seven = 7;
    source->SetValue(&seven);
    outer->SetDirectSource(source);
    // Builds the chain shared, middle, outer, source. Only outer is tied to the source directly,
    // so the block's read has to walk through two shared links before it finds the 7.
    middle->ShareSourceWith(outer);
    shared->ShareSourceWith(middle);
    ASSERT_TRUE(alone && shared);

    // The -5 is a marker: a failed read must not write to the buffer, so a caller may preset a
    // fallback value there.
    int value = -5;
    EXPECT_EQ(block->GetInputParameterValue(0, &value), -24) << "no source";
    EXPECT_EQ(value, -5) << "the buffer is left alone";
    EXPECT_EQ(block->GetInputParameterReadDataPtr(0), nullptr);
    EXPECT_EQ(block->GetInputParameterValue(1, &value), ZMERR_OK);
    EXPECT_EQ(value, 7) << "the final source of the chain";
    EXPECT_EQ(*static_cast<int *>(block->GetInputParameterReadDataPtr(1)), 7);
    // The block has inputs 0 and 1. An index out of range gives a different error from an input
    // that exists but has no source, so callers can tell the two apart.
    EXPECT_EQ(block->GetInputParameterValue(2, &value), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(block->GetInputParameterObject(9), nullptr);
}

TEST_F(BlockInterfaceTest, OutputsAndLocalsHoldValuesAndObjects) {
    ZMBehavior *block = NewBehavior();
    block->CreateOutputParameter("Out", GUID_BEOBJECT);
    block->CreateLocalParameter("Local", GUID_INT);
    ZMObject *owner = NewOwner();
    EXPECT_EQ(block->SetOutputParameterObject(0, owner), ZMERR_OK);
    EXPECT_EQ(block->GetOutputParameterObject(0), owner);
    EXPECT_EQ(block->SetOutputParameterObject(0, nullptr), ZMERR_OK);
    EXPECT_EQ(block->GetOutputParameterObject(0), nullptr);
    // The parameter holds no object now, but its storage still exists, so the write pointer is not
    // null.
    EXPECT_NE(block->GetOutputParameterWriteDataPtr(0), nullptr);
    int nine = 9, read = 0;
    EXPECT_EQ(block->SetLocalParameterValue(0, &nine), ZMERR_OK);
    EXPECT_EQ(block->GetLocalParameterValue(0, &read), ZMERR_OK);
    EXPECT_EQ(read, 9);
    EXPECT_EQ(*static_cast<int *>(block->GetLocalParameterReadDataPtr(0)), 9);

    // Index 1 is the first one past the end, since the block has one output and one local. The
    // calls run while the array is being filled, and the loop only compares the stored results.
    const struct {
        const char *what;
        ZMERROR result;
    } invalid[] = {
        {"set output", block->SetOutputParameterValue(1, &nine)},
        {"get output", block->GetOutputParameterValue(1, &read)},
        {"set output object", block->SetOutputParameterObject(1, owner)},
        {"set local", block->SetLocalParameterValue(1, &nine)},
        {"get local", block->GetLocalParameterValue(1, &read)},
        {"set local object", block->SetLocalParameterObject(1, owner)},
    };
    for (const auto &c : invalid)
        EXPECT_EQ(c.result, ZMERR_INVALIDPARAMETER) << c.what;
    EXPECT_EQ(block->GetLocalParameterWriteDataPtr(1), nullptr);
    EXPECT_EQ(block->GetLocalParameterObject(1), nullptr);
}

TEST_F(BlockInterfaceTest, TheMaskSelectsTheMessages) {
    ZMBehavior *block = NewRecordingBlock();
    // Three bits are set, yet four of the messages 0 to 20 come through, so the mask must not be
    // read as one bit for each message number. The expected list is in rising order because the
    // loop sends the messages that way.
    block->GetBlockData()->m_CallbackMask = 0x1808;
    for (ZMDWORD message = 0; message <= 20; ++message)
        block->CallCallbackFunction(message);
    EXPECT_EQ(s_Messages,
              (std::vector<ZMDWORD>{ZMBEHAVIOR_CALLBACK_DETACH, ZMBEHAVIOR_CALLBACK_RESET,
                                    ZMBEHAVIOR_CALLBACK_SETTINGSEDITED, ZMBEHAVIOR_CALLBACK_READSTATE}));
    s_Messages.clear();
    // NotifyEdition passes through the same mask and is held back by it; only the settings message
    // arrives.
    block->NotifyEdition();
    block->NotifySettingsEdition();
    EXPECT_EQ(s_Messages, (std::vector<ZMDWORD>{ZMBEHAVIOR_CALLBACK_SETTINGSEDITED}));
}

TEST_F(BlockInterfaceTest, SubBehaviorCallbacksGiveTheLastNonNegativeResult) {
    ZMBehavior *graph = NewGraph();
    EXPECT_EQ(graph->CallSubBehaviorsCallbackFunction(ZMBEHAVIOR_CALLBACK_RESET), -1) << "no subs";
    ZMBehavior *first = NewBehavior();
    ZMBehavior *second = NewRecordingBlock();
    graph->AddSubBehavior(first);
    graph->AddSubBehavior(second);
    // Drops whatever was recorded while the graph was put together, so that the count of 1 belongs
    // to the call below.
    s_Messages.clear();
    // Only the recording block gets the message recorded, and its result of 0 replaces the initial
    // -1. A -1 therefore means that no sub-behavior gave a usable result.
    EXPECT_EQ(graph->CallSubBehaviorsCallbackFunction(ZMBEHAVIOR_CALLBACK_RESET), 0);
    EXPECT_EQ(s_Messages.size(), 1u);
    // A GUID that neither sub-behavior has as its prototype. Used as a filter it leaves no one to
    // call, so the result is -1 again.
    ZMGUID other(1, 2);
    EXPECT_EQ(graph->CallSubBehaviorsCallbackFunction(ZMBEHAVIOR_CALLBACK_RESET, &other), -1);
    EXPECT_EQ(s_Messages.size(), 1u) << "another prototype is not called";
}

TEST_F(BlockInterfaceTest, AThrowingCallbackIsReportedWithItsMessage) {
    ZMTestScriptOwner *owner = ZMTestScriptOwner::Create(Context(), "Hero");
    ZMBehavior *script = NewGraph("Main");
    ZMBehavior *block = NewBehavior("Block");
    script->AddSubBehavior(block);
    owner->AddScript(script);
    block->SetCallbackFunction([](const ZMBehaviorContext &) -> int { throw "oops"; });
    // With the whole mask set, the Pause message is sure to reach the callback that throws.
    block->GetBlockData()->m_CallbackMask = 0xFFFFFFFF;
    Context()->ClearConsole();
    // The exception must not leave this call: it ends in a result of 0 and one report. The report
    // names the message that was being handled, not the thrown text.
    EXPECT_EQ(block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_PAUSE), 0);
    EXPECT_EQ(Context()->GetConsoleTexts(),
              (std::vector<std::string>{"Block=>Error(Pause)\nScript:Main\nOwner:Hero"}));
}

TEST_F(BlockInterfaceTest, ErrorReportsNameWhatTheyCan) {
    ZMBehavior *block = NewBehavior();
    const struct {
        // These switches ask for the owner and script lines. A line that was asked for is still
        // printed when there is nothing to name, with a fixed text in its place.
        BOOL owner, script;
        const char *what;
        const char *text;
    } cases[] = {
        {FALSE, FALSE, nullptr, "Unnamed Behavior=>Label"},
        {FALSE, FALSE, "Why", "Unnamed Behavior=>Label(Why)"},
        {TRUE, FALSE, nullptr, "Unnamed Behavior=>Label\nOwner:Not applied to any object"},
        {FALSE, TRUE, nullptr, "Unnamed Behavior=>Label\nScript:Unnamed Script"},
    };
    for (const auto &c : cases) {
        Context()->ClearConsole();
        block->ReportError("Label", c.what, c.owner, c.script);
        EXPECT_EQ(Context()->GetConsoleTexts(), (std::vector<std::string>{c.text}));
    }
    block->SetOwner(NewOwner(), FALSE);
    Context()->ClearConsole();
    // 99 has no message name of its own, so the report falls back to \"Execution\". The owner
    // exists this time but has no name, which gives a different text from having no owner.
    block->ReportCallbackError("Error", 99, TRUE, FALSE);
    EXPECT_EQ(Context()->GetConsoleTexts(),
              (std::vector<std::string>{"Unnamed Behavior=>Error(Execution)\nOwner:Unnamed Owner"}));

    std::string longName(2000, 'x');
    block->SetName(longName.c_str());
    Context()->ClearConsole();
    // The name and the reason are 2000 characters each, so the full text would pass 4000. The
    // report must come out as one entry cut to 511 characters, neither split up nor written past
    // its buffer.
    block->ReportError("Label", longName.c_str(), TRUE, TRUE);
    ASSERT_EQ(Context()->GetConsoleTexts().size(), 1u);
    EXPECT_EQ(Context()->GetConsoleTexts()[0].size(), 511u) << "cut to the report's size";
}

} // namespace
