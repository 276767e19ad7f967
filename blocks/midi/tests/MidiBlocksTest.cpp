// The five MIDI building blocks, created by name from their declarations
// and run frame by frame on the Midi manager's frames.

#include "blocks/midi/MidiBlocks.h"
#include "blocks/midi/tests/MidiFixture.h"
#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMBeObject.h"
#include "engine/core/ZMMidiSound.h"

namespace {

using Strings = std::vector<std::string>;
using Outputs = std::vector<int>;

// Runs the MIDI blocks against a playing Midi manager and checks which outputs fire, what their
// parameters hold and how they follow edits. A test makes a block by name, feeds its inputs from
// local parameters, sends notes and calls Frame, which runs the block between the manager's two
// steps and returns the outputs that fired. Blocks are run directly and not through a behavior
// graph, so each frame and each activated input is the test's own doing. Notes sent before a Frame
// are what the block sees in it.
class MidiBlocksTest : public MidiFixture {
protected:
    MidiBlocksTest() {
        // "Keys" is the only port at first, at index 0. The manager is given a user and put into
        // play by hand, so tests can run blocks that have no owner.
        CreateContext({"Keys"});
        m_Hero = static_cast<ZMBeObject *>(m_Context->CreateObject(ZMCID_BEOBJECT, "Hero"));
        m_Manager->AddUser();
        m_Manager->OnPlay();
    }

    // Searches the global registry, which is separate from the array that the first test fills for
    // itself, and returns the first match or null.
    ZMObjectDeclaration *Declaration(const char *iName) {
        for (int i = 0; i < ZMGetObjectDeclarationCount(); ++i)
            if (std::string(ZMGetObjectDeclaration(i)->GetName()) == iName)
                return ZMGetObjectDeclaration(i);
        return nullptr;
    }

    // A block made from the declaration of that name.
    ZMBehavior *Block(const char *iName) {
        ZMObjectDeclaration *declaration = Declaration(iName);
        EXPECT_NE(declaration, nullptr) << iName;
        ZMBehavior *block = static_cast<ZMBehavior *>(m_Context->CreateObject(ZMCID_BEHAVIOR, iName));
        EXPECT_EQ(block->InitFromGuid(declaration->GetGuid()), ZMERR_OK);
        EXPECT_TRUE(block->GetFunction() != nullptr) << iName;
        return block;
    }

    // Each call makes a new source and connects it in place of the last, so a test may feed the
    // same parameter again. A failed assertion leaves this helper only, not the calling test.
    void Feed(ZMBehavior *iBlock, int iParameter, int iValue) {
        ZMParameterLocal *source = m_Context->CreateParameterLocal("source", GUID_INT);
        source->SetValue(&iValue, sizeof(iValue));
        ASSERT_EQ(iBlock->GetInputParameter(iParameter)->SetDirectSource(source), ZMERR_OK);
    }

    // One frame: the block's run between the manager's two steps; the
    // outputs it activated, reset afterwards.
    Outputs Frame(ZMBehavior *iBlock, int *oResult = nullptr) {
        BeginFrame();
        const int result = iBlock->ExecuteFunction();
        if (oResult)
            *oResult = result;
        Outputs active;
        for (int i = 0; i < iBlock->GetOutputCount(); ++i)
            if (iBlock->IsOutputActive(i)) {
                // Cleared once noted, or an output would still count as active in the next frame.
                // Inputs are left alone, because tests check whether the block clears them itself.
                active.push_back(i);
                iBlock->ActivateOutput(i, FALSE);
            }
        EndFrame();
        return active;
    }

    int OutputInteger(ZMBehavior *iBlock, int iParameter) {
        // A value no test expects, so that a parameter left unread is not mistaken for a real -1
        // or 0.
        int value = -99;
        iBlock->GetOutputParameterValue(iParameter, &value);
        return value;
    }

    // Takes a plain function pointer, which the lambdas below convert to because they capture
    // nothing.
    Strings Names(ZMBehavior *iBlock, int iCount, ZMObject *(*iGet)(ZMBehavior *, int)) {
        Strings names;
        for (int i = 0; i < iCount; ++i)
            names.push_back(iGet(iBlock, i)->GetName());
        return names;
    }
    Strings OutputNames(ZMBehavior *iBlock) {
        return Names(iBlock, iBlock->GetOutputCount(),
                     [](ZMBehavior *b, int i) -> ZMObject * { return b->GetOutput(i); });
    }
    Strings InputParameterNames(ZMBehavior *iBlock) {
        return Names(iBlock, iBlock->GetInputParameterCount(),
                     [](ZMBehavior *b, int i) -> ZMObject * { return b->GetInputParameter(i); });
    }
    Strings OutputParameterNames(ZMBehavior *iBlock) {
        return Names(iBlock, iBlock->GetOutputParameterCount(),
                     [](ZMBehavior *b, int i) -> ZMObject * { return b->GetOutputParameter(i); });
    }

    // The owner for tests that attach a block to an object.
    ZMBeObject *m_Hero = nullptr;
};

// Compares every field of the declarations with fixed values, since saved compositions find a
// block by its GUID and a changed one would no longer match.
TEST_F(MidiBlocksTest, TheLibraryDeclaresItsFiveBlocksInOrder) {
    XObjectDeclarationArray declarations;
    Midi::RegisterBehaviorDeclarations(&declarations);
    const struct Case {
        const char *name;
        ZMGUID guid;
        const char *description;
        const char *category;
        ZMDWORD version;
        ZM_CLASSID compatible;
    } cases[] = {
        {"Read Midi", ZMGUID(0x408C50ED, 0x68BA5988), "Reads a Midi signal.", "Controllers/Midi", 0x00020000,
         19},
        {"Midi Event", ZMGUID(0x7C652F90, 0x64404377), "Gets a Midi event ON/OFF.", "Controllers/Midi",
         0x00010000, 19},
        {"Switch On Midi", ZMGUID(0x624B1BEC, 0x509400A8),
         "Activates the appropriate output when receiving a Midi event.", "Controllers/Midi", 0x00010000, 19},
        {"Midi Player", ZMGUID(0x843CB43A, 0xA12DAC48), "Plays/Stops a MIDI sound.", "Sounds/Midi",
         0x00010000, 26},
        {"Set Midi Input Port", ZMGUID(0x42D96C11, 0x64242546), "Sets the Midi Input Port (usally 0).",
         "Controllers/Midi", 0x00010000, 19},
    };
    // Fatal on a mismatch, because the loop indexes all five entries.
    ASSERT_EQ(declarations.Size(), 5);
    for (int i = 0; i < 5; ++i) {
        const Case &c = cases[i];
        ZMObjectDeclaration *declaration = declarations[i];
        EXPECT_STREQ(declaration->GetName(), c.name);
        EXPECT_EQ(declaration->GetGuid(), c.guid) << c.name;
        EXPECT_STREQ(declaration->GetDescription(), c.description);
        EXPECT_STREQ(declaration->GetCategory(), c.category);
        EXPECT_EQ(declaration->GetVersion(), c.version) << c.name;
        EXPECT_EQ(declaration->GetCompatibleClassId(), c.compatible) << c.name;
        EXPECT_EQ(declaration->GetAuthorGuid(), ZMGUID(0x5A4F524D, 0x414E454C));
        EXPECT_STREQ(declaration->GetAuthorName(), "Zormanel");
        EXPECT_EQ(declaration->GetType(), 4);
        // These were made for this array alone; Block below works with the registered ones, which
        // stay alive.
        delete declaration;
    }
    // The registered ones make their blocks by name.
    ZMBehavior *read = Block("Read Midi");
    EXPECT_EQ(OutputNames(read), (Strings{"Activated", "Deactivated"}));
    EXPECT_EQ(OutputParameterNames(read), (Strings{"Note", "Attack"}));
    // No note has been received yet, and the note output says so with -1.
    EXPECT_EQ(OutputInteger(read, 0), -1);
    EXPECT_EQ(read->GetVersion(), 0x00020000u);
    EXPECT_EQ(InputParameterNames(Block("Switch On Midi")), (Strings{"Channel", "Note 1"}));
    EXPECT_EQ(OutputParameterNames(Block("Switch On Midi")), (Strings{"Nop", "Attack 1"}));
    EXPECT_EQ(Block("Midi Event")->GetLocalParameterCount(), 1);
    ZMBehavior *player = Block("Midi Player");
    EXPECT_EQ(OutputNames(player), (Strings{"Out Play", "Out Stop", "Out Pause/Resume"}));
    EXPECT_TRUE(player->IsTargetable());
    EXPECT_EQ(InputParameterNames(Block("Set Midi Input Port")), Strings{"Midi Input Port"});
}

TEST_F(MidiBlocksTest, MidiEventFiresOnceForTheWholeChordAndOnceAtARelease) {
    ZMBehavior *chord = Block("Midi Event");
    // Added with wrong names and the wrong type on purpose: the edit callback must turn them into
    // "Note 2" and "Note 3" of integer type.
    chord->CreateInputParameter("x", GUID_FLOAT);
    chord->CreateInputParameter("y", GUID_FLOAT);
    chord->NotifyEdition();
    EXPECT_EQ(InputParameterNames(chord), (Strings{"Channel", "Note 1", "Note 2", "Note 3"}));
    EXPECT_EQ(chord->GetInputParameter(3)->GetGUID(), GUID_INT);
    Feed(chord, 0, 0);
    Feed(chord, 1, 60);
    Feed(chord, 2, 64);
    Feed(chord, 3, 67);
    chord->ActivateInput(0);
    int result = 0;
    EXPECT_EQ(Frame(chord, &result), Outputs{});
    // With On active the block asks to be run again in the next frame, even though no note is held
    // yet.
    EXPECT_EQ(result, ZMBR_ACTIVATENEXTFRAME);
    Note(0x90, 60, 100);
    EXPECT_EQ(Frame(chord), Outputs{});
    Note(0x90, 64, 100);
    EXPECT_EQ(Frame(chord), Outputs{});
    Note(0x90, 67, 100);
    EXPECT_EQ(Frame(chord), Outputs{0}) << "the third note completes the chord";
    // The chord is still held, but the output marks the change and not the state, so it does not
    // fire again.
    EXPECT_EQ(Frame(chord), Outputs{});
    // One released note of the three is enough to break the chord.
    Note(0x80, 64, 0);
    EXPECT_EQ(Frame(chord), Outputs{1});
    EXPECT_EQ(Frame(chord), Outputs{});
    chord->ActivateInput(1);
    EXPECT_EQ(Frame(chord, &result), Outputs{});
    EXPECT_EQ(result, ZMBR_OK) << "Off ends it";
    // The block has to clear Off itself, as Frame never touches inputs.
    EXPECT_FALSE(chord->IsInputActive(1));
}

TEST_F(MidiBlocksTest, ChannelsOutsideTheTableHoldNoNotes) {
    ZMBehavior *chord = Block("Midi Event");
    Feed(chord, 1, 60);
    // Sent once on channel 0 and held through all the frames below, so the last check shows that
    // the note was there while the other channels found nothing.
    Note(0x90, 60, 100);
    // One below the range of 0 to 15, one just above it and one far above.
    for (int channel : {-1, 16, 31}) {
        Feed(chord, 0, channel);
        EXPECT_EQ(Frame(chord), Outputs{}) << channel;
    }
    Feed(chord, 0, 0);
    EXPECT_EQ(Frame(chord), Outputs{0});
}

TEST_F(MidiBlocksTest, ReadMidiReportsTheFirstNoteEventOfItsChannel) {
    ZMBehavior *read = Block("Read Midi");
    Feed(read, 0, 2);
    // Channel 3, not the 2 that was fed, so this event is passed over. The next two are on channel
    // 2, and the first of them wins.
    Note(0x93, 50, 10);
    Note(0x82, 61, 33);
    Note(0x92, 62, 44);
    EXPECT_EQ(Frame(read), Outputs{1}) << "the note-off came first";
    EXPECT_EQ(OutputInteger(read, 0), 61);
    EXPECT_EQ(OutputInteger(read, 1), 33);
    Note(0xB2, 7, 100);
    Note(0x92, 63, 55);
    // Reports 63, not the 62 left over from the frame before: events that were not reported are
    // not carried over. The controller message ahead of it is skipped too.
    EXPECT_EQ(Frame(read), Outputs{0});
    EXPECT_EQ(OutputInteger(read, 0), 63);
    Note(0x92, 63, 0);
    EXPECT_EQ(Frame(read), Outputs{1}) << "velocity 0 is a release";
    EXPECT_EQ(Frame(read), Outputs{}) << "nothing received";
}

TEST_F(MidiBlocksTest, ReadMidiAskingForAllCommandsHasOneOutputAndTheCommand) {
    ZMBehavior *read = Block("Read Midi");
    Feed(read, 0, 1);
    BOOL all = TRUE;
    // Local parameter 0 is the setting for all commands. The outputs change only when the settings
    // callback runs afterwards.
    read->SetLocalParameterValue(0, &all);
    read->NotifySettingsEdition();
    EXPECT_EQ(OutputNames(read), Strings{"Message Received"});
    EXPECT_EQ(OutputParameterNames(read), (Strings{"Note", "Attack", "Command"}));
    // A message on channel 0 comes first, to show that a block listening to channel 1 skips it.
    Note(0xB0, 7, 1);
    Note(0xB1, 10, 64);
    EXPECT_EQ(Frame(read), Outputs{0});
    EXPECT_EQ(OutputInteger(read, 0), 10) << "its own channel only, from version 2";
    EXPECT_EQ(OutputInteger(read, 2), 1);
    // Steps back to the older version to check that blocks saved with it keep their behaviour.
    read->SetVersion(0x00010000);
    Note(0xB0, 7, 1);
    EXPECT_EQ(Frame(read), Outputs{0});
    EXPECT_EQ(OutputInteger(read, 0), 7) << "any channel before version 2";
    // The command differs by version: here 0xB, the high four bits of 0xB0, and above 1, the low
    // four bits of 0xB1.
    EXPECT_EQ(OutputInteger(read, 2), 0xB);
    all = FALSE;
    read->SetLocalParameterValue(0, &all);
    read->NotifySettingsEdition();
    // Switching back gives "Activate" and "Deactivate", not the "Activated" and "Deactivated" of a
    // fresh block, so code that looks outputs up by name must allow for both.
    EXPECT_EQ(OutputNames(read), (Strings{"Activate", "Deactivate"}));
    EXPECT_EQ(OutputParameterNames(read), (Strings{"Note", "Attack"}));
}

TEST_F(MidiBlocksTest, SwitchOnMidiKeepsOnePairPerOutput) {
    ZMBehavior *block = Block("Switch On Midi");
    // Every output needs a note input and an attack output. The edit callback renames the new
    // outputs and adds the missing parameters, whatever names they were given.
    block->CreateOutput("new");
    block->CreateOutput("newer");
    block->NotifyEdition();
    EXPECT_EQ(OutputNames(block), (Strings{"Out 1", "Out 2", "Out 3"}));
    EXPECT_EQ(InputParameterNames(block), (Strings{"Channel", "Note 1", "Note 2", "Note 3"}));
    // "Nop" takes place 0 as "Channel" does among the inputs, so note and attack share a number:
    // output 1 goes with input parameter 2 and output parameter 2.
    EXPECT_EQ(OutputParameterNames(block), (Strings{"Nop", "Attack 1", "Attack 2", "Attack 3"}));
    // Index 2 is "Out 3", and its pair must go with it.
    block->DeleteOutput(2);
    block->NotifyEdition();
    EXPECT_EQ(InputParameterNames(block), (Strings{"Channel", "Note 1", "Note 2"}));
    EXPECT_EQ(OutputParameterNames(block), (Strings{"Nop", "Attack 1", "Attack 2"}));

    Feed(block, 0, 0);
    Feed(block, 1, 60);
    Feed(block, 2, 62);
    block->ActivateInput(0);
    Note(0x90, 62, 77);
    EXPECT_EQ(Frame(block), Outputs{1});
    EXPECT_EQ(OutputInteger(block, 2), 77);
    // Unlike Midi Event, this block reports the held state and fires in each frame.
    EXPECT_EQ(Frame(block), Outputs{1}) << "every frame while held";
    Note(0x90, 60, 20);
    Note(0x80, 62, 5);
    // Both changes arrive in one frame: only the pressed note fires, yet the attack of the
    // released one is still updated.
    EXPECT_EQ(Frame(block), Outputs{0});
    EXPECT_EQ(OutputInteger(block, 1), 20);
    EXPECT_EQ(OutputInteger(block, 2), 5) << "the release's velocity";
}

TEST_F(MidiBlocksTest, SetMidiInputPortSwitchesAtTheEndOfTheFrame) {
    // Becomes port 1, after "Keys" at 0, so the number fed below names a real port.
    midi::Headless().ports.push_back({"Pads"});
    ZMBehavior *block = Block("Set Midi Input Port");
    Feed(block, 0, 1);
    block->ActivateInput(0);
    int result = -1;
    EXPECT_EQ(Frame(block, &result), Outputs{0});
    EXPECT_EQ(result, ZMBR_OK);
    EXPECT_FALSE(block->IsInputActive(0));
    // Frame has already run the manager's end step, where the switch takes effect.
    EXPECT_EQ(m_Manager->GetCurrentPort(), 1);
}

TEST_F(MidiBlocksTest, InputBlocksCountAsUsersUntilDeleted) {
    // The constructor left the manager in play with a user added by hand, so it is reset and
    // cleared before the exact counts below.
    m_Manager->OnReset();
    m_Manager->PostClearAll();
    ZMBehavior *read = Block("Read Midi");
    ASSERT_EQ(read->SetOwner(m_Hero), ZMERR_OK);
    EXPECT_EQ(m_Manager->GetUserCount(), 1);
    // The callbacks are called directly to check each one's effect on the count: a load adds a
    // user and a detach takes one away.
    read->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_LOAD);
    EXPECT_EQ(m_Manager->GetUserCount(), 2);
    read->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_DETACH);
    EXPECT_EQ(m_Manager->GetUserCount(), 1);
    // The port opens when play starts, as the block is counted as a user.
    m_Context->Play();
    EXPECT_TRUE(m_Manager->IsOpen());
    // Deleting the block must give its user back without a detach call from the test.
    m_Context->DestroyObject(read);
    EXPECT_EQ(m_Manager->GetUserCount(), 0);
    EXPECT_TRUE(m_Manager->IsOpen()) << "open until the next reset";
    m_Context->Reset();
    EXPECT_FALSE(m_Manager->IsOpen());
}

TEST_F(MidiBlocksTest, MidiPlayerDrivesItsTargetSound) {
    Track track;
    // With 500 ticks to a quarter note and no tempo event, the standard 500 ms per quarter makes
    // one tick a millisecond. The track ends 5000 ticks later, so the song cannot run out during
    // the test.
    track.Event(0, {0x90, 60, 1}).End(5000);
    TempFile file(StandardMidiFile(0, 500, {track}));
    ZMMidiSound *sound = static_cast<ZMMidiSound *>(m_Context->CreateObject(ZMCID_MIDISOUND, "Song"));
    ASSERT_EQ(sound->SetSoundFileName(file.Name()), ZMERR_OK);

    ZMBehavior *player = Block("Midi Player");
    ASSERT_EQ(player->SetOwner(m_Hero), ZMERR_OK);
    player->ActivateInput(0);
    EXPECT_EQ(Frame(player), Outputs{});
    // The Play input is kept for later, and the frame after the target is set starts the sound
    // without a new activation.
    EXPECT_TRUE(player->IsInputActive(0)) << "without a sound the inputs stay";

    ASSERT_EQ(player->UseTarget(TRUE), ZMERR_OK);
    ZMParameterLocal *target = m_Context->CreateParameterLocal("song", GUID_MIDISOUND);
    // An object parameter holds the object's ID, not its pointer.
    ZM_ID id = sound->GetID();
    target->SetValue(&id, sizeof(id));
    ASSERT_EQ(player->GetTargetParameter()->SetDirectSource(target), ZMERR_OK);
    EXPECT_EQ(Frame(player), Outputs{0});
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_FALSE(player->IsInputActive(0));
    player->ActivateInput(2);
    EXPECT_EQ(Frame(player), Outputs{2});
    EXPECT_TRUE(sound->IsPaused());
    player->ActivateInput(2);
    Frame(player);
    EXPECT_TRUE(sound->IsPlaying()) << "Pause/Resume resumes a paused sound";
    // Pausing and resuming the whole composition reaches the block through these callbacks, which
    // must act on the target sound and not on the block's inputs.
    player->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_PAUSE);
    EXPECT_TRUE(sound->IsPaused());
    player->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_RESUME);
    EXPECT_TRUE(sound->IsPlaying());
    // The headless clock moves only when told to, so the position is exact: 250 ms on, 250 ms
    // played.
    midi::AdvanceClock(250);
    int milliseconds = 0;
    EXPECT_EQ(sound->GetCurrentPosition(milliseconds), ZMERR_OK);
    EXPECT_EQ(milliseconds, 250);
    player->ActivateInput(1);
    EXPECT_EQ(Frame(player), Outputs{1});
    EXPECT_FALSE(sound->IsPlaying());
    // Started again after the stop, so that the reset has a playing sound to end.
    player->ActivateInput(0);
    Frame(player);
    player->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_RESET);
    EXPECT_FALSE(sound->IsPlaying()) << "a reset stops it";
}

} // namespace
