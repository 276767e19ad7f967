// The streaming blocks run frame by frame in a graph, their inputs started
// by the test and their outputs read from the graph.

#include "LogicsFixture.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "foundation/math/YxRandom.h"

#include <climits>

namespace {

using StreamingBlocks = LogicsFixture;

// A frame's inputs and the outputs the block fires in it.
struct Step {
    // An empty list still stands for a frame, which lets a step show what a block does when its
    // input stays away.
    std::vector<const char *> inputs;
    Names fired;
};

// The steps share one block and its memory, so their order matters and one wrong frame can make
// later ones fail too. Steps are numbered from 0 in the messages.
void ExpectSteps(LogicsKit &ioKit, ZMBehavior *iBlock, std::initializer_list<Step> iSteps) {
    int frame = 0;
    for (const Step &step : iSteps) {
        EXPECT_EQ(ioKit.Frame(iBlock, step.inputs), step.fired) << "step " << frame;
        ++frame;
    }
}

TEST_F(StreamingBlocks, TriggerEventFiresOnTheEdgesOfARunOfActivations) {
    ZMBehavior *once = NewBlock("Trigger Event");
    ExpectSteps(*this, once, {{{"In"}, {"Activate"}}, {{}, {"Deactivate"}}, {{}, {}}});
    // A fresh block, so the longer run does not inherit anything from the single activation above.
    ZMBehavior *held = NewBlock("Trigger Event");
    // The frames in the middle of the run are silent. The gap in the fourth frame ends the run, so
    // the fifth counts as a new edge.
    ExpectSteps(
        *this, held,
        {{{"In"}, {"Activate"}}, {{"In"}, {}}, {{"In"}, {}}, {{}, {"Deactivate"}}, {{"In"}, {"Activate"}}});
}

TEST_F(StreamingBlocks, StreamingEventFiresOncePerRunOfAnInput) {
    ZMBehavior *block = NewBlock("Streaming Event");
    // In the last step In 0 fires again because it was absent the frame before, while In 1 is in
    // the second frame of its run and stays silent.
    ExpectSteps(*this, block,
                {{{"In 0"}, {"Out 0"}},
                 {{"In 0"}, {}},
                 {{"In 0"}, {}},
                 {{"In 1"}, {"Out 1"}},
                 {{"In 0", "In 1"}, {"Out 0"}}});
    EXPECT_EQ(GraphOf(block).Output<int>(0), 0) << "the last output that fired";
}

TEST_F(StreamingBlocks, StopAndGoFiresWhenTheInputStops) {
    ZMBehavior *block = NewBlock("Stop & Go");
    // Out comes in the first frame without the input, and the extra empty frame shows that it
    // comes only once.
    ExpectSteps(*this, block, {{{"In"}, {}}, {{"In"}, {}}, {{}, {"Out"}}, {{}, {}}});
}

TEST_F(StreamingBlocks, SpecificBoolEventNamesEveryChange) {
    ZMBehavior *block = NewBlock("Specific Bool Event");
    // The first TRUE counts as a change, so a new block remembers FALSE. In the sixth step Reset
    // forgets the TRUE before In is compared, otherwise "Still True" would fire. "STill False"
    // must match the output's name letter for letter.
    const struct {
        BOOL value;
        std::vector<const char *> inputs;
        Names fired;
    } steps[] = {
        {TRUE, {"In"}, {"False -> True"}},
        {TRUE, {"In"}, {"Still True"}},
        {FALSE, {"In"}, {"True -> False"}},
        {FALSE, {"In"}, {"STill False"}},
        {TRUE, {"In"}, {"False -> True"}},
        {TRUE, {"In", "Reset"}, {"False -> True"}},
        {TRUE, {"Reset"}, {}},
    };
    for (const auto &step : steps) {
        SetInput(block, 0, step.value);
        EXPECT_EQ(Frame(block, step.inputs), step.fired);
    }
    // The last step above has already reset the block. This frame stores TRUE again, so that the
    // callback has something to forget.
    SetInput(block, 0, TRUE);
    Frame(block, {"In"});
    GraphOf(block).SendCallback(block, ZMBEHAVIOR_CALLBACK_RESET);
    EXPECT_EQ(Frame(block, {"In"}), Names{"False -> True"}) << "a reset forgets the value";
}

TEST_F(StreamingBlocks, BoolEventComparesTheStoredValuesAndKeepsThemOverAReset) {
    ZMBehavior *block = NewBlock("Bool Event");
    // Going from 1 to 2 is a change although both are true, so the raw values are compared. In the
    // fifth step Reset replaces the stored 2 before the comparison, and the 0 that arrives finds
    // no change.
    const struct {
        int value;
        std::vector<const char *> inputs;
        Names fired;
    } steps[] = {
        {0, {"In"}, {"No Change"}}, {1, {"In"}, {"Change Detected"}},    {2, {"In"}, {"Change Detected"}},
        {2, {"In"}, {"No Change"}}, {0, {"In", "Reset"}, {"No Change"}}, {5, {"In"}, {"Change Detected"}},
    };
    for (const auto &step : steps) {
        SetInput(block, 0, step.value);
        EXPECT_EQ(Frame(block, step.inputs), step.fired) << step.value;
    }
    // The stored value is 5 here and the input still holds 5. Had the callback cleared it, the
    // next frame would fire "Change Detected".
    GraphOf(block).SendCallback(block, ZMBEHAVIOR_CALLBACK_RESET);
    EXPECT_EQ(Frame(block, {"In"}), Names{"No Change"}) << "only its own input forgets";
}

TEST_F(StreamingBlocks, SequencerUsesItsOutputsInTurn) {
    ZMBehavior *block = NewBlock("Sequencer", [](ZMBehavior *iBlock) { iBlock->AddOutput("Out 2"); });
    // A new block acts as if Out 1 had just been used, so its first In goes to Out 2. When In and
    // Reset come together, In still moves on from the old position, Out 1 to Out 2.
    ExpectSteps(*this, block,
                {{{"In"}, {"Out 2"}},
                 {{"Reset"}, {"Exit Reset"}},
                 {{"In"}, {"Out 1"}},
                 {{"In"}, {"Out 2"}},
                 {{"In"}, {"Out 1"}},
                 {{"In", "Reset"}, {"Exit Reset", "Out 2"}},
                 {{"In"}, {"Out 1"}}});
    GraphOf(block).SendCallback(block, ZMBEHAVIOR_CALLBACK_RESET);
    // The position is kept in the output parameter, counted from 0. The value -1 is the place
    // before the first output, so the next In gives Out 1.
    EXPECT_EQ(GraphOf(block).Output<int>(0), -1);
    EXPECT_EQ(Frame(block, {"In"}), Names{"Out 1"});
}

TEST_F(StreamingBlocks, ASequencerPositionAtTheLimitWrapsToTheFirstOutput) {
    ZMBehavior *block = NewBlock("Sequencer", [](ZMBehavior *iBlock) { iBlock->AddOutput("Out 2"); });
    // The position is written straight into the output parameter, as a saved graph might hold it.
    // Adding one to INT_MAX would overflow, so the block has to wrap without that sum.
    const int last = INT_MAX;
    block->SetOutputParameterValue(0, &last, sizeof(last));
    EXPECT_EQ(Frame(block, {"In"}), Names{"Out 1"});
    EXPECT_EQ(GraphOf(block).Output<int>(0), 0);
}

TEST_F(StreamingBlocks, PrioritySwallowsLowerInputsUntilAReset) {
    ZMBehavior *block = NewBlock("Priority");
    // The higher input number has priority: after In 2, In 1 is swallowed until a reset. Reset
    // acts before the inputs of its own frame, so In 1 passes along with it in the seventh step.
    ExpectSteps(*this, block,
                {{{"In 2"}, {"Out 2"}},
                 {{"In 1"}, {}},
                 {{"In 2"}, {"Out 2"}},
                 {{"In 1", "In 2"}, {"Out 2"}},
                 {{"Reset"}, {"OutReset"}},
                 {{"In 1"}, {"Out 1"}},
                 {{"Reset", "In 1"}, {"OutReset", "Out 1"}},
                 {{}, {}},
                 {{"In 2"}, {"Out 2"}}});
    // In 2 fired last and would swallow In 1. That Out 1 fires next shows that the callback clears
    // the priority as the Reset input does.
    GraphOf(block).SendCallback(block, ZMBEHAVIOR_CALLBACK_RESET);
    EXPECT_EQ(Frame(block, {"In 1"}), Names{"Out 1"});
}

TEST_F(StreamingBlocks, OneAtATimeFiresTheLastInputOnReset) {
    ZMBehavior *block = NewBlock("One At A Time");
    // Inputs are only remembered and fire nothing themselves. A later input replaces an earlier
    // one, but when both come in one frame In 1 is kept, as the final Reset shows.
    ExpectSteps(*this, block,
                {{{"In 1"}, {}},
                 {{"In 2"}, {}},
                 {{"Reset"}, {"Out Reset", "Out 2"}},
                 {{"In 1", "In 2"}, {}},
                 {{"Reset"}, {"Out Reset", "Out 1"}}});
    GraphOf(block).SendCallback(block, ZMBEHAVIOR_CALLBACK_RESET);
    // With no input remembered, Reset fires its own output alone.
    EXPECT_EQ(Frame(block, {"Reset"}), Names{"Out Reset"});
}

TEST_F(StreamingBlocks, KeepActiveKeepsFiringUntilReset) {
    ZMBehavior *all = NewBlock("Keep Active", [](ZMBehavior *iBlock) {
        iBlock->AddInput("In 2");
        iBlock->AddOutput("Out 2");
    });
    // By default each input adds its output to those kept active, so Out 1 goes on beside Out 2.
    // Reset silences them in its own frame, not one frame later.
    ExpectSteps(*this, all,
                {{{"In 1"}, {"Out 1"}},
                 {{}, {"Out 1"}},
                 {{"In 2"}, {"Out 1", "Out 2"}},
                 {{"Reset"}, {"Out Reset"}},
                 {{}, {}}});
    ZMBehavior *one = NewBlock("Keep Active", [](ZMBehavior *iBlock) {
        iBlock->AddInput("In 2");
        iBlock->AddOutput("Out 2");
        // With this setting on, a new input replaces the active output instead of joining it, so
        // In 2 ends Out 1.
        ZMSetSetting<BOOL>(iBlock, 0, TRUE);
    });
    ExpectSteps(*this, one,
                {{{"In 1"}, {"Out 1"}},
                 {{}, {"Out 1"}},
                 {{"In 2"}, {"Out 2"}},
                 {{}, {"Out 2"}},
                 {{"Reset"}, {"Out Reset"}},
                 {{}, {}}});
}

TEST_F(StreamingBlocks, NopAllButOneAndTheSwitchesRouteTheStream) {
    ZMBehavior *nop = NewBlock("Nop", [](ZMBehavior *iBlock) { iBlock->AddOutput("Out 1"); });
    // One input is enough to fire every output.
    EXPECT_EQ(Frame(nop, {"In 0"}), (Names{"Out 0", "Out 1"}));
    ZMBehavior *allButOne = NewBlock("All But One", [](ZMBehavior *iBlock) {
        iBlock->AddInput("In 2");
        iBlock->AddOutput("Out 2");
    });
    // Each input fires all outputs except the one with its own number. In 0 gives Out 1 and Out 2,
    // In 2 gives Out 0 and Out 1, so together they leave none out.
    ExpectSteps(*this, allButOne,
                {{{"In 1"}, {"Out 0", "Out 2"}}, {{"In 0", "In 2"}, {"Out 0", "Out 1", "Out 2"}}});

    ZMBehavior *binary = NewBlock("Binary Switch");
    EXPECT_EQ(Frame(binary, {"In"}), Names{"True"}) << "an unread condition is TRUE";
    SetInput(binary, 0, FALSE);
    EXPECT_EQ(Frame(binary, {"In"}), Names{"False"});
    // Any non-zero value counts as true, not just TRUE itself.
    SetInput(binary, 0, 7);
    EXPECT_EQ(Frame(binary, {"In"}), Names{"True"});
}

TEST_F(StreamingBlocks, BinaryMemoryRemembersItsLastInputOverAReset) {
    ZMBehavior *block = NewBlock("Binary Memory");
    // In 0 stands for TRUE and In 1 for FALSE, the reverse of what the numbers suggest.
    EXPECT_EQ(Frame(block, {"In 0"}), Names{"Out 0"});
    EXPECT_EQ(GraphOf(block).Output<BOOL>(0), TRUE);
    EXPECT_EQ(Frame(block, {"In 1"}), Names{"Out 1"});
    EXPECT_EQ(GraphOf(block).Output<BOOL>(0), FALSE);
    // In 0 wins when both inputs come in one frame. It also leaves TRUE in the output, so a reset
    // that cleared the value would be noticed below.
    EXPECT_EQ(Frame(block, {"In 0", "In 1"}), Names{"Out 0"});
    GraphOf(block).SendCallback(block, ZMBEHAVIOR_CALLBACK_RESET);
    EXPECT_EQ(GraphOf(block).Output<BOOL>(0), TRUE);
}

TEST_F(StreamingBlocks, ParameterSelectorRoutesTheParameterOfTheInputThatCame) {
    ZMBehavior *block = NewBlock("Parameter Selector");
    // Two different values let the output show which parameter was copied. In 1 is tried first, so
    // a block that simply took the first parameter would fail.
    SetInput(block, 0, 1.5f);
    SetInput(block, 1, 2.5f);
    EXPECT_EQ(Frame(block, {"In 1"}), Names{"Out"});
    EXPECT_EQ(GraphOf(block).Output<float>(0), 2.5f);
    EXPECT_EQ(Frame(block, {"In 0"}), Names{"Out"});
    EXPECT_EQ(GraphOf(block).Output<float>(0), 1.5f);
}

class Queues : public LogicsFixture {
protected:
    // Pushes "In 2" and "In 1", then unstacks three times.
    std::vector<Names> PushTwoAndUnstack(ZMBehavior *iBlock) {
        // One entry per frame, five in all. In 2 is pushed before In 1 so that the order of
        // arrival differs from the order of the pins, and the third Unstack meets an empty stack.
        std::vector<Names> fired;
        fired.push_back(Frame(iBlock, {"In 2"}));
        fired.push_back(Frame(iBlock, {"In 1"}));
        for (int i = 0; i < 3; ++i)
            fired.push_back(Frame(iBlock, {"Unstack"}));
        return fired;
    }
};

TEST_F(Queues, FifoGivesTheFirstInputFirstAndLifoTheLast) {
    // The first unstack returns In 2, the first to arrive. An empty stack still answers with "Out
    // Unstack", but with no other output.
    const std::vector<Names> fifo = PushTwoAndUnstack(NewBlock("FIFO"));
    EXPECT_EQ(fifo, (std::vector<Names>{
                        {}, {}, {"Out Unstack", "Out 2"}, {"Out Unstack", "Out 1"}, {"Out Unstack"}}));
    const std::vector<Names> lifo = PushTwoAndUnstack(NewBlock("LIFO"));
    EXPECT_EQ(lifo, (std::vector<Names>{
                        {}, {}, {"Out Unstack", "Out 1"}, {"Out Unstack", "Out 2"}, {"Out Unstack"}}));
}

TEST_F(Queues, PushesBeyondTheStackSizeAreDropped) {
    // Setting 2 is the stack size. With room for one entry In 2 is kept and In 1 is dropped, so
    // only the first unstack has something to return.
    ZMBehavior *block = NewBlock("FIFO", [](ZMBehavior *iBlock) { ZMSetSetting<int>(iBlock, 2, 1); });
    EXPECT_EQ(PushTwoAndUnstack(block),
              (std::vector<Names>{{}, {}, {"Out Unstack", "Out 2"}, {"Out Unstack"}, {"Out Unstack"}}));
    // Local parameter 1 is the count of stored entries. The dropped push and the unstacks of an
    // empty stack must leave it at 0, not below.
    EXPECT_EQ(GraphOf(block).Local<int>(block, 1), 0);
}

TEST_F(Queues, PushesStayWithinTheStackBytesWhateverTheStackSize) {
    for (const char *name : {"FIFO", "LIFO"}) {
        SCOPED_TRACE(name);
        ZMBehavior *block = NewBlock(name);
        // Despite its name the variable holds 0. It first becomes the whole content of the stack,
        // shrinking it to the bytes of a single int, and later serves as a count of zero.
        const int one = 0;
        block->SetLocalParameterValue(0, &one, sizeof(one));
        // This count claims far more entries than the bytes can hold. Both pushes must find the
        // stack full, and reading must not go past its one entry.
        const int count = 40;
        block->SetLocalParameterValue(1, &count, sizeof(count));
        EXPECT_EQ(PushTwoAndUnstack(block),
                  (std::vector<Names>{{}, {}, {"Out Unstack"}, {"Out Unstack"}, {"Out Unstack"}}))
            << "a saved count beyond the stack holds the one entry it has";
        EXPECT_EQ(GraphOf(block).Local<int>(block, 1), 0);
        // With the count back at 0 the same small stack has one free place: In 2 takes it and In 1
        // is dropped, although the stack size setting was never changed.
        block->SetLocalParameterValue(1, &one, sizeof(one));
        EXPECT_EQ(PushTwoAndUnstack(block),
                  (std::vector<Names>{{}, {}, {"Out Unstack", "Out 2"}, {"Out Unstack"}, {"Out Unstack"}}));
    }
}

TEST_F(Queues, UnequalInputsAndOutputsEndTheRunWithAnError) {
    // The extra input has no output to match it, which breaks the pairing these blocks rely on.
    ZMBehavior *block = NewBlock("LIFO", [](ZMBehavior *iBlock) { iBlock->AddInput("In 3"); });
    // Emptied first, so that the text found below can only come from this run.
    Context().ClearConsole();
    // Unstack would normally fire "Out Unstack" even on an empty stack, so the empty result shows
    // that the run ends before handling any input.
    EXPECT_EQ(Frame(block, {"In 1", "Unstack"}), Names{});
    EXPECT_EQ(GraphOf(block).Local<int>(block, 1), 0) << "nothing pushed";
    EXPECT_EQ(m_Loop.LastResult(block), ZMBR_GENERICERROR);
    const std::vector<std::string> console = Context().GetConsoleTexts();
    EXPECT_TRUE(std::any_of(console.begin(), console.end(), [](const std::string &iText) {
        return iText.find("Wrong number of Input/Output") != std::string::npos;
    })) << "the block is reported in error with the text";
}

class SwitchOnParameter : public LogicsFixture {
protected:
    // Adds a second output and then sends the edited callback by hand. Afterwards the block has
    // three input parameters: the tested value and one pin for each of Out 1 and Out 2.
    ZMBehavior *Switch() {
        return NewBlock("Switch On Parameter", [](ZMBehavior *iBlock) {
            iBlock->AddOutput("Out 2");
            iBlock->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
        });
    }
};

TEST_F(SwitchOnParameter, TheFirstPinWithinEpsilonWinsAndEpsilonZeroWantsTheSameBits) {
    ZMBehavior *block = Switch();
    ASSERT_EQ(block->GetInputParameterCount(), 3);
    // Pin 2 equals the value exactly, yet pin 1, off by 0.0005, wins because it comes first and is
    // within the default epsilon.
    SetInput(block, 0, 1.0f);
    SetInput(block, 1, 1.0005f);
    SetInput(block, 2, 1.0f);
    EXPECT_EQ(Frame(block, {"In"}), Names{"Out 1"});
    // Without a tolerance pin 1 no longer matches, and the choice falls to pin 2.
    ZMSetSetting<float>(block, 0, 0.0f);
    EXPECT_EQ(Frame(block, {"In"}), Names{"Out 2"});
    SetInput(block, 0, -0.0f);
    SetInput(block, 2, 0.0f);
    EXPECT_EQ(Frame(block, {"In"}), Names{"None"}) << "-0 and 0 differ in their bits";
    SetInput(block, 0, 3.0f);
    ZMSetSetting<float>(block, 0, 0.001f);
    EXPECT_EQ(Frame(block, {"In"}), Names{"None"});
    // Off by 0.0009, this is just within the epsilon of 0.001 set above.
    SetInput(block, 2, 3.0009f);
    EXPECT_EQ(Frame(block, {"In"}), Names{"Out 2"});
    SetInput(block, 2, 3.001f);
    EXPECT_EQ(Frame(block, {"In"}), Names{"None"}) << "the upper bound is outside";
}

TEST_F(SwitchOnParameter, PinsOfAnotherTypeOrWithoutSourceAreIgnored) {
    ZMBehavior *block = Switch();
    SetInput(block, 0, 2.0f);
    // The pin gets the same number as the tested value, so only its type can keep it from
    // matching.
    block->GetInputParameter(1)->SetGUID(GUID_ANGLE);
    SetInput(block, 1, 2.0f);
    EXPECT_EQ(Frame(block, {"In"}), Names{"None"}) << "pin 1 is an angle, pin 2 has no source";
    // Pin 2 now has a source and matches, while pin 1 is still passed over.
    SetInput(block, 2, 2.0f);
    EXPECT_EQ(Frame(block, {"In"}), Names{"Out 2"});
}

TEST_F(SwitchOnParameter, TextsTruthAndBytesCompareByTheirKind) {
    ZMBehavior *block = Switch();
    // The callback has to follow each change of type, so that the block adapts to it before the
    // values are set.
    block->GetInputParameter(0)->SetGUID(GUID_STRING);
    block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
    ZMBlockGraph &graph = GraphOf(block);
    graph.SetText(block, 0, "abc");
    // This text begins with the whole of "abc", so a comparison that stopped at the shorter text
    // would wrongly pick Out 1.
    graph.SetText(block, 1, "abcd");
    graph.SetText(block, 2, "abc");
    EXPECT_EQ(Frame(block, {"In"}), Names{"Out 2"});

    block->GetInputParameter(0)->SetGUID(GUID_BOOL);
    block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
    SetInput(block, 0, 5);
    SetInput(block, 1, 0);
    SetInput(block, 2, 9);
    EXPECT_EQ(Frame(block, {"In"}), Names{"Out 2"}) << "any two non-zero values are both true";

    block->GetInputParameter(0)->SetGUID(GUID_VOIDBUF);
    block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
    const char test[] = "ABCDEFGH";
    // The value has eight bytes and the pins four. "ABXD" differs in the third byte, while "ABCD"
    // equals the first four bytes of the value.
    graph.SetInput(block, 0, test, 8);
    graph.SetInput(block, 1, "ABXD", 4);
    graph.SetInput(block, 2, "ABCD", 4);
    EXPECT_EQ(Frame(block, {"In"}), Names{"Out 2"}) << "compared over the shorter value only";
}

class RandomSwitch : public LogicsFixture {
protected:
    // The outputs the Part's draw gives from the current generator state,
    // without forbidding repeats.
    static std::vector<int> Expected(const std::vector<float> &iCoefficients, int iDraws) {
        // Each draw takes exactly one number from the generator, and the sums are done in float so
        // that results near a boundary agree with the block's.
        float sum = 0.0f;
        for (float coefficient : iCoefficients)
            sum += coefficient;
        std::vector<int> outputs;
        for (int d = 0; d < iDraws; ++d) {
            // Scales the draw to lie between 0 and the sum. With coefficients 1, 2 and 0.5 a draw
            // of 16384 gives about 1.75, which is above 1 but not above 3, so output 1 is chosen.
            const float r = float(YxRand()) * sum * (1.0f / 32767);
            float running = 0.0f;
            int chosen = -1;
            // The running sum grows inside the test, and the first output to reach r ends the
            // loop. If none does, the choice stays -1.
            for (int i = 0; i < int(iCoefficients.size()) && chosen < 0; ++i)
                if (r <= (running += iCoefficients[i]))
                    chosen = i;
            outputs.push_back(chosen);
        }
        return outputs;
    }
    std::vector<int> Run(ZMBehavior *iBlock, int iDraws) {
        std::vector<int> outputs;
        for (int d = 0; d < iDraws; ++d) {
            const Names fired = Frame(iBlock, {"In"});
            EXPECT_LE(fired.size(), 1u);
            // Turns a name into an index from 0, so "Out 3" becomes 2. A frame that fires nothing
            // gives -1, the same mark that Expected uses.
            outputs.push_back(fired.empty() ? -1 : std::stoi(fired[0].substr(4)) - 1);
        }
        return outputs;
    }
    ZMBehavior *Switch(const std::vector<float> &iCoefficients) {
        ZMBehavior *block = NewBlock("Random Switch", [&iCoefficients](ZMBehavior *iBlock) {
            // Names each added output after its place, because Run reads the number back from the
            // name.
            while (iBlock->GetOutputCount() < int(iCoefficients.size()))
                iBlock->AddOutput(("Out " + std::to_string(iBlock->GetOutputCount() + 1)).c_str());
            // Sent before any coefficient is set, so that the block can first bring its parameters
            // in line with its outputs.
            iBlock->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
        });
        for (int i = 0; i < int(iCoefficients.size()); ++i)
            SetInput(block, i, iCoefficients[i]);
        return block;
    }
};

TEST_F(RandomSwitch, FollowsTheGeneratorThroughTheCoefficients) {
    const struct {
        std::vector<float> coefficients;
        // An output that the sequence reaches; -1 for none firing.
        int reached;
    } cases[] = {{{1.0f, 2.0f, 0.5f}, 2}, {{-1.0f, -1.0f}, -1}};
    for (const auto &c : cases) {
        ZMBehavior *block = Switch(c.coefficients);
        YxSrand(1234);
        const std::vector<int> expected = Expected(c.coefficients, 40);
        // Expected has used up 40 numbers. Seeding again makes the block draw the same ones.
        YxSrand(1234);
        EXPECT_EQ(Run(block, 40), expected);
        // Checks that the chosen seed really reaches the interesting output, since otherwise the
        // comparison above would not cover it.
        EXPECT_GT(std::count(expected.begin(), expected.end(), c.reached), 0) << c.reached;
    }
}

TEST_F(RandomSwitch, CoefficientsZeroAndOneGiveTheSecondOutputUnlessTheDrawIsZero) {
    ZMBehavior *block = Switch({0.0f, 1.0f});
    DWORD seed = 0;
    // Searches for a seed whose first draw is 0, so the test does not depend on knowing the
    // generator's sequence.
    for (;; ++seed) {
        YxSrand(seed);
        if (YxRand() == 0)
            break;
    }
    // The search has already taken the zero from the sequence, so the seed is set again to bring
    // it back.
    YxSrand(seed);
    const std::vector<int> expected = Expected({0.0f, 1.0f}, 20);
    // A draw of 0 gives r = 0, which is not above the first running sum of 0, so even a
    // coefficient of zero is chosen. Any larger draw goes to the second output.
    EXPECT_EQ(expected[0], 0);
    EXPECT_EQ(std::count(expected.begin(), expected.end(), 1), 19);
    YxSrand(seed);
    EXPECT_EQ(Run(block, 20), expected);
}

TEST_F(RandomSwitch, ForbiddingRepeatsAlternatesTwoOutputs) {
    ZMBehavior *block =
        NewBlock("Random Switch", [](ZMBehavior *iBlock) { ZMSetSetting<BOOL>(iBlock, 0, TRUE); });
    YxSrand(77);
    // With two outputs and no repeats, each draw after the first has only one output left to
    // choose, whatever the generator gives.
    EXPECT_EQ(Run(block, 8), (std::vector<int>{1, 0, 1, 0, 1, 0, 1, 0}));
}

TEST_F(RandomSwitch, UnreadCoefficientsCountOne) {
    ZMBehavior *block = NewBlock("Random Switch");
    YxSrand(5);
    // No coefficient is set on the block, so it has to draw as if both were 1.
    const std::vector<int> expected = Expected({1.0f, 1.0f}, 16);
    YxSrand(5);
    EXPECT_EQ(Run(block, 16), expected);
}

} // namespace
