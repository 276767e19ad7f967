// The key blocks on scripted keys and key-buffer events.

#include "ControllersFixture.h"
#include "blocks/controllers/Controllers_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterOut.h"

namespace {

using Names = std::vector<std::string>;
// Key codes for the scripts. The tests need them only to differ from one another.
constexpr ZMDWORD kKeyA = 0x1E;
constexpr ZMDWORD kKeyB = 0x30;
constexpr ZMDWORD kKeyC = 0x2E;

class KeyBlocks : public ControllersFixture {
protected:
    // Sets the key on the input parameter at this position. For "Switch On Key", the key at
    // position n belongs to output n.
    void SetKey(ZMBehavior *iBlock, int iPosition, ZMDWORD iKey) {
        GraphOf(iBlock).SetInput(iBlock, iPosition, iKey);
    }
    // Joins the names with commas and none in front, so one comparison checks count, order and
    // names. A block without input parameters gives an empty string.
    static std::string InputNames(ZMBehavior *iBlock) {
        std::string names;
        for (int i = 0; i < iBlock->GetInputParameterCount(); ++i)
            names += std::string(i ? "," : "") + iBlock->GetInputParameter(i)->GetName();
        return names;
    }
};

TEST_F(KeyBlocks, SwitchOnKeyFiresTheOutputOfEveryKeyHeld) {
    ZMBehavior *block = NewBlock("Switch On Key");
    SetKey(block, 0, kKeyA);
    SetKey(block, 1, kKeyB);
    Next().keysDown = {kKeyA, kKeyB};
    EXPECT_EQ(Start(block).fired, (Names{"Out 0", "Out 1"}));
    Next().keysDown = {kKeyA, kKeyB};
    EXPECT_EQ(Frame().fired, (Names{"Out 0", "Out 1"}));
    // Only the second key is still held, so only its output fires. The block looks at the keys
    // held in each frame, not at new presses.
    Next().keysDown = {kKeyB};
    EXPECT_EQ(Frame().fired, (Names{"Out 1"}));
    // Input 1 switches the block off: no output fires, and the result no longer asks for another
    // frame.
    EXPECT_TRUE(Start(block, 1).fired.empty());
    EXPECT_EQ(Result(block), ZMBR_OK);
}

TEST_F(KeyBlocks, SwitchOnKeyKeepsOneKeyPerOutputWhenEdited) {
    ZMBehavior *block = NewBlock("Switch On Key");
    // Leaves three outputs against two keys until the edit callback runs.
    block->AddOutput("Out 2");
    // Calls the behavior function directly with a context for this block, so the exception reaches
    // the test. It is thrown as a plain character pointer, and EXPECT_THROW has to name that exact
    // type.
    EXPECT_THROW(
        {
            ZMBehaviorContext context = m_Kit.Context().GetBehaviorContext();
            context.Behavior = block;
            Controllers::SwitchOnKeyBehavior(context);
        },
        const char *);
    // The callback matches the parameters to the outputs: it adds "Key 2" with the key type here,
    // and removes two keys after the deletions below.
    block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
    EXPECT_EQ(InputNames(block), "Key 0,Key 1,Key 2");
    EXPECT_EQ(block->GetInputParameter(2)->GetGUID(), GUID_KEY);
    // Deletes from the end, so that index 1 still means the same output after the first deletion.
    block->DeleteOutput(2);
    block->DeleteOutput(1);
    block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
    EXPECT_EQ(InputNames(block), "Key 0");
}

TEST_F(KeyBlocks, KeyWaiterWaitsForItsKey) {
    ZMBehavior *block = NewBlock("Key Waiter");
    SetKey(block, 0, kKeyA);
    // Another key does not end the wait. The block asks for the next frame and finishes only once
    // its own key is down.
    Next().keysDown = {kKeyB};
    EXPECT_TRUE(Start(block).fired.empty());
    EXPECT_EQ(Result(block), ZMBR_ACTIVATENEXTFRAME);
    Next().keysDown = {kKeyA};
    EXPECT_EQ(Frame().fired, (Names{"Out"}));
    EXPECT_EQ(Result(block), ZMBR_OK);
}

TEST_F(KeyBlocks, KeyWaiterForAnyKeyTakesOnlyAFrameThatStartsWithAPress) {
    ZMBehavior *block = NewBlock("Key Waiter");
    // Changing the setting rebuilds the parameters: the key is no longer an input to wait for but
    // an output that tells which key came.
    GraphOf(block).SetSetting(block, 0, BOOL(TRUE));
    ASSERT_EQ(block->GetInputParameterCount(), 0);
    ASSERT_EQ(block->GetOutputParameterCount(), 1);
    EXPECT_STREQ(block->GetOutputParameter(0)->GetName(), "Key");
    // The first event has state 2, which is not a press, so the frame is passed over although a
    // press of another key follows it. In the next frame the press, state 1, comes first and is
    // taken.
    Next().keyBuffer = {{kKeyA, 2, 0}, {kKeyB, 1, 0}};
    EXPECT_TRUE(Start(block).fired.empty());
    Next().keyBuffer = {{kKeyC, 1, 0}};
    EXPECT_EQ(Frame().fired, (Names{"Out"}));
    EXPECT_EQ(GraphOf(block).Output<ZMDWORD>(block, 0), kKeyC);

    GraphOf(block).SetSetting(block, 0, BOOL(FALSE));
    EXPECT_EQ(block->GetOutputParameterCount(), 0);
    EXPECT_EQ(InputNames(block), "Key");
    // Writes the same value once more, to check that the rebuild does not add a second "Key".
    GraphOf(block).SetSetting(block, 0, BOOL(FALSE));
    EXPECT_EQ(InputNames(block), "Key") << "a block already in the form is left alone";
}

TEST_F(KeyBlocks, KeyEventFiresWhenTheWholeSetIsHeldAndWhenItBreaks) {
    ZMBehavior *block = NewBlock("Key Event");
    block->CreateInputParameter("Second", GUID_KEY);
    SetKey(block, 0, kKeyA);
    SetKey(block, 1, kKeyB);
    // One row per frame, keys held against outputs fired. Both outputs mark changes: "Pressed"
    // fires once when the set is complete and not again while it is held, "Released" as soon as
    // one key is missing. The last row shows that losing the other key releases nothing more.
    const std::vector<std::pair<std::vector<ZMDWORD>, Names>> frames = {
        {{kKeyA}, {}}, {{kKeyA, kKeyB}, {"Pressed"}}, {{kKeyA, kKeyB}, {}}, {{kKeyB}, {"Released"}}, {{}, {}},
    };
    GraphOf(block).Activate(0);
    for (const auto &[keys, fired] : frames) {
        Next().keysDown = keys;
        EXPECT_EQ(Frame().fired, fired) << LastFrame();
    }
}

TEST_F(KeyBlocks, KeyEventWithoutKeysIsPressedAtOnceAndNeverReleased) {
    ZMBehavior *block = NewBlock("Key Event");
    // Removing the parameter hands it back to the caller, so the test destroys it itself.
    m_Kit.Context().DestroyObject(block->RemoveInputParameter(0));
    // With no key to wait for, the set counts as held from the first frame. Nothing can break it
    // later, so the state output stays TRUE.
    EXPECT_EQ(Start(block).fired, (Names{"Pressed"}));
    EXPECT_TRUE(Frame().fired.empty());
    EXPECT_TRUE(GraphOf(block).Output<BOOL>(block, 0));
}

TEST_F(KeyBlocks, KeyEventGivesAddedParametersTheKeyTypeAndANumberedName) {
    ZMBehavior *block = NewBlock("Key Event");
    // Has the wrong type, so the callback turns it into a key and names it by its position, 1.
    // "Also" is a key already and keeps its name.
    block->CreateInputParameter("Added", GUID_INT);
    block->CreateInputParameter("Also", GUID_KEY);
    block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
    EXPECT_EQ(InputNames(block), "Key Waited,Key Waited 1,Also");
    EXPECT_EQ(block->GetInputParameter(1)->GetGUID(), GUID_KEY);
}

TEST(KeyBlocksWithoutInput, EveryKeyBlockSaysSoAndStops) {
    ControllersKit none(ControllersOptions(ZMBlockTestInput::None));
    // Key parameters keep their type once a manager registered it and went.
    delete new ZMFakeInputManager(&none.m_Kit.Context());
    // Covers "Input String" as well, which reads the keyboard through the same manager.
    for (const char *name : {"Switch On Key", "Key Waiter", "Key Event", "Input String"}) {
        ZMBehavior *block = none.NewBlock(name);
        none.Start(block);
        EXPECT_EQ(none.Result(block), ZMBR_GENERICERROR) << name;
        EXPECT_TRUE(none.Said("Can't get the Input Manager")) << name;
    }
}

} // namespace
