// The streaming blocks keep their pins in step when the user edits them,
// and blocks saved by an older version run their old function once loaded.

#include "LogicsFixture.h"
#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMBeObject.h"
#include "platform/testing/ScratchFolder.h"

namespace {

// Edits a block's pins as a user would, tells the block that its parameters were edited, and
// compares the pin names and types it ends up with. The second half stamps blocks with an older
// version, sends them through a file and runs the loaded copies, whose behaviour must differ from
// that of a current block. In both halves the order matters: pin edits come before the edited
// message, and the version is set before the save.
class StreamingPins : public LogicsFixture {
protected:
    // An unknown name fails the test here but does not stop it: the block is then asked for with
    // an empty GUID.
    ZMBehavior *Block(const char *iName) {
        ZMObjectDeclaration *declaration = FindDeclaration(iName);
        EXPECT_NE(declaration, nullptr) << iName;
        return ZMNewBlock(Context(), declaration ? declaration->GetGuid() : ZMGUID(), iName);
    }
    // Called once after a whole series of pin edits, so the tests check the block's answer to the
    // end state and not to each single step.
    static void Edited(ZMBehavior *iBlock) {
        iBlock->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
    }
    static Names OutputNames(ZMBehavior *iBlock) {
        Names names;
        for (int i = 0; i < iBlock->GetOutputCount(); ++i)
            names.push_back(iBlock->GetOutput(i)->GetName());
        return names;
    }
    static Names InputParameterNames(ZMBehavior *iBlock) {
        Names names;
        for (int i = 0; i < iBlock->GetInputParameterCount(); ++i)
            names.push_back(iBlock->GetInputParameter(i)->GetName());
        return names;
    }
    static std::vector<ZMGUID> InputParameterTypes(ZMBehavior *iBlock) {
        std::vector<ZMGUID> types;
        for (int i = 0; i < iBlock->GetInputParameterCount(); ++i)
            types.push_back(iBlock->GetInputParameter(i)->GetGUID());
        return types;
    }
};

// Grows each block to as many inputs as there are expected names, then shrinks it below its
// initial size, and expects one output per input both times. Names are compared exactly, so the
// spelling in the table counts.
TEST_F(StreamingPins, OutputsFollowTheInputsByTheBlocksPattern) {
    const struct {
        const char *block;
        Names grown;
    } cases[] = {
        {"All But One", {"Out 0", "Out 1", "Out 2", "Out 3"}},
        {"Streaming Event", {"Out 0", "Out 1", "Out 2", "Out 3"}},
        {"Keep Active", {"Out Reset", "Out 1", "Out 2", "Out 3"}},
        {"Priority", {"OutReset", "Out 1", "Out 2", "Out 3", "Out 4"}},
        {"One At A Time", {"Out Reset", "Out 1", "Out 2", "Out 3", "Out 4"}},
        {"FIFO", {"Out Unstack", "Out 1", "Out 2", "Out 3", "Out 4"}},
        {"LIFO", {"Out Unstack", "Out 1", "Out 2", "out3", "out4"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.block);
        ZMBehavior *block = Block(c.block);
        const int first = block->GetInputCount();
        // Every added input is called "In", so the expected numbers in the output names can only
        // come from the position.
        while (block->GetInputCount() < int(c.grown.size()))
            block->AddInput("In");
        Edited(block);
        EXPECT_EQ(OutputNames(block), c.grown);
        // Deletes from the end down to one input fewer than a fresh block has, so an original pin
        // goes too. A block that starts with two inputs keeps one, and only the first expected
        // name must remain.
        while (block->GetInputCount() > first - 1)
            block->DeleteInput(block->GetInputCount() - 1);
        Edited(block);
        EXPECT_EQ(OutputNames(block), Names(c.grown.begin(), c.grown.begin() + first - 1))
            << "removed from the end";
    }
}

TEST_F(StreamingPins, RandomSwitchCoefficientsFollowTheOutputsCountingFromOne) {
    ZMBehavior *block = Block("Random Switch");
    block->AddOutput("Out 3");
    Edited(block);
    EXPECT_EQ(InputParameterNames(block), (Names{"Coef 1", "Coef 2", "Coef 3"}));
    EXPECT_EQ(block->GetInputParameter(2)->GetGUID(), GUID_FLOAT);
    // The higher index goes first; deleting output 1 first would move the last output to index 1
    // and leave nothing at index 2.
    block->DeleteOutput(2);
    block->DeleteOutput(1);
    Edited(block);
    EXPECT_EQ(InputParameterNames(block), (Names{"Coef 1"}));
}

TEST_F(StreamingPins, SwitchOnParameterRetypesItsPinsAndTheirSourcesToTheTest) {
    ZMBlockGraph graph(Context());
    ZMBehavior *block = graph.AddBlock("Switch On Parameter");
    // The source starts as a float while the test value becomes an integer, so the block has to
    // retype this parameter as well as its own pin.
    ZMParameterLocal *source = graph.Graph()->CreateLocalParameter("Pin Source", GUID_FLOAT);
    ASSERT_EQ(block->GetInputParameter(1)->SetDirectSource(source), ZMERR_OK);
    block->GetInputParameter(0)->SetGUID(GUID_INT);
    block->AddOutput("Out 2");
    Edited(block);
    EXPECT_EQ(InputParameterNames(block), (Names{"Test", "Pin 1", "Pin 2"}));
    EXPECT_EQ(InputParameterTypes(block), (std::vector<ZMGUID>{GUID_INT, GUID_INT, GUID_INT}));
    EXPECT_EQ(source->GetGUID(), GUID_INT) << "the pin's source follows it";

    const int three = 3;
    graph.SetInput(block, 0, three);
    // Written after the edit, when the source has become an integer. "Test" and "Pin 1" then both
    // hold 3, which selects "Out 1".
    source->SetValue(&three, sizeof(three));
    graph.Mirror(block);
    EXPECT_EQ(graph.Frame({0}), Names{"Out 1"});

    block->DeleteOutput(2);
    block->DeleteOutput(1);
    Edited(block);
    EXPECT_EQ(InputParameterNames(block), (Names{"Test"}));
}

// Here the type comes from the output parameter, which is set to a vector before the message, and
// the pin names count from 0, unlike the coefficients and switch pins above.
TEST_F(StreamingPins, ParameterSelectorPinsFollowTheInputsWithTheTypeOfSelected) {
    ZMBehavior *block = Block("Parameter Selector");
    block->GetOutputParameter(0)->SetGUID(GUID_VECTOR);
    block->AddInput("In 2");
    Edited(block);
    EXPECT_EQ(InputParameterNames(block), (Names{"pIn 0", "pIn 1", "pIn 2"}));
    EXPECT_EQ(InputParameterTypes(block), (std::vector<ZMGUID>{GUID_VECTOR, GUID_VECTOR, GUID_VECTOR}));
    block->DeleteInput(2);
    block->DeleteInput(1);
    Edited(block);
    EXPECT_EQ(InputParameterNames(block), (Names{"pIn 0"}));
}

// Saved into a composition and loaded back into the context.
class OlderBlocks : public LogicsFixture {
protected:
    // Returns the copy of the given block found among the loaded objects. On failure it returns
    // null after a non-fatal check, so callers must assert before they use the result.
    ZMBehavior *SaveAndLoad(ZMBehavior *iBlock) {
        ZMBehavior *loaded =
            ZMLoadedCopy(ZMSaveAndLoad(Context(), m_Folder / "blocks.zmo", {m_Owner}), iBlock);
        EXPECT_NE(loaded, nullptr) << "the block was not loaded";
        return loaded;
    }
    // Runs the block once and returns the indices of the outputs that fired. Inputs are only ever
    // activated here, so one the block did not consume is still active in the next run.
    static std::vector<int> Run(ZMBehavior *iBlock, std::initializer_list<int> iInputs) {
        for (int input : iInputs)
            iBlock->ActivateInput(input);
        ZMRunBlock(iBlock, -1);
        return ZMTakeOutputs(iBlock);
    }

    ScratchFolder m_Folder;
};

TEST_F(OlderBlocks, AnOlderStreamingEventFiresOnlyItsFirstActiveInput) {
    ZMBehavior *older = NewBlock("Streaming Event");
    older->SetVersion(0x00010000);
    ZMBehavior *loaded = SaveAndLoad(older);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetVersion(), 0x00010000u);
    EXPECT_EQ(Run(loaded, {0, 1}), std::vector<int>{0});
    // Input 1 is still active from the run before. With both inputs active again, the search goes
    // on after the last output fired, 0, and so picks 1.
    EXPECT_EQ(Run(loaded, {0}), std::vector<int>{1}) << "input 1 waited; input 0 is the last output";

    ZMBehavior *current = NewBlock("Streaming Event");
    // This block never goes through a file, so the load message is sent by hand; it must leave a
    // current block firing all its active inputs in one run.
    EXPECT_EQ(current->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_LOAD), ZMBR_OK);
    EXPECT_EQ(Run(current, {0, 1}), (std::vector<int>{0, 1}));
}

TEST_F(OlderBlocks, AnOlderSequencerCountsInItsLocal) {
    ZMBehavior *older = NewBlock("Sequencer", [](ZMBehavior *iBlock) {
        // The older function keeps its count in this local, so it has to exist before the block is
        // saved.
        iBlock->CreateLocalParameter(nullptr, GUID_INT);
        iBlock->SetVersion(0x00010000);
    });
    ZMBehavior *loaded = SaveAndLoad(older);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetVersion(), 0x00010000u);
    EXPECT_EQ(Run(loaded, {0}), std::vector<int>{0});
    EXPECT_EQ(Run(loaded, {0}), std::vector<int>{1});
    EXPECT_EQ(Run(loaded, {0}), std::vector<int>{0}) << "back to output 0 after the last";
    // Input 1 fires output 0 whatever the count was, and the next run on input 0 therefore goes on
    // with output 1.
    EXPECT_EQ(Run(loaded, {1}), std::vector<int>{0});
    EXPECT_EQ(Run(loaded, {0}), std::vector<int>{1}) << "input 1 set the next output to 1";
    loaded->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_RESET);
    EXPECT_EQ(Run(loaded, {0}), std::vector<int>{0});
}

} // namespace
