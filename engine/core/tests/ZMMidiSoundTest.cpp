/*
 * Checks how a MIDI sound object hands its work to the MIDI manager of its context. A fake manager
 * registers itself with the context, gives out numbered players and writes down the calls it gets;
 * the tests then compare that list with the operations asked of the sound. The first test builds
 * the manager before the sounds, so their players are numbered in the order the sounds are made.
 * It also follows a file name through save and load into a second sound. The other test makes no
 * manager and checks what each operation answers and what state is left behind.
 */
#include "engine/core/ZMMidiSound.h"
#include "engine/core/ZMContext.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/ZMTestClassRegistry.h"
#include "engine/testing/ZMTestContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A MIDI manager that notes every call with the player it was given; its
// players are numbers from 1, and a position of 40 ticks is 10 ms a tick.
class RecordingMidiManager : public ZMMidiManager {
public:
    explicit RecordingMidiManager(ZMContext *iContext)
        : ZMMidiManager(iContext, ZM_MIDIMANAGER_GUID, "Midi Manager") {
        iContext->RegisterNewManager(this);
    }

    ZMMIDIHANDLE CreateMidiSound(YxWindowHandle) override {
        // The counter is raised before use, so the first player is 1 and a handle is not null. The
        // handle is the number itself cast to a pointer and must not be followed.
        return reinterpret_cast<ZMMIDIHANDLE>(static_cast<intptr_t>(++m_Players));
    }
    void DeleteMidiSound(ZMMIDIHANDLE iPlayer) override { Note("delete", iPlayer); }
    ZMERROR SetMidiSoundFileName(ZMMIDIHANDLE iPlayer, const char *iFileName) override {
        return Note(std::string("name ") + iFileName, iPlayer);
    }
    const char *GetMidiSoundFileName(ZMMIDIHANDLE) override { return nullptr; }
    ZMERROR Play(ZMMIDIHANDLE iPlayer) override { return Note("play", iPlayer); }
    ZMERROR Restart(ZMMIDIHANDLE iPlayer) override { return Note("restart", iPlayer); }
    ZMERROR Stop(ZMMIDIHANDLE iPlayer) override { return Note("stop", iPlayer); }
    ZMERROR Pause(ZMMIDIHANDLE iPlayer) override { return Note("pause", iPlayer); }
    // Note returns ZMERR_OK, so this answers TRUE, while the reversed comparison in IsPaused
    // answers FALSE; both still log the question.
    BOOL IsPlaying(ZMMIDIHANDLE iPlayer) override { return Note("playing?", iPlayer) == ZMERR_OK; }
    BOOL IsPaused(ZMMIDIHANDLE iPlayer) override { return Note("paused?", iPlayer) != ZMERR_OK; }
    ZMERROR OpenFile(ZMMIDIHANDLE iPlayer) override { return Note("open", iPlayer); }
    ZMERROR CloseFile(ZMMIDIHANDLE iPlayer) override { return Note("close", iPlayer); }
    ZMERROR Preroll(ZMMIDIHANDLE iPlayer) override { return Note("preroll", iPlayer); }
    ZMERROR GetPosition(ZMMIDIHANDLE iPlayer, int *oTicks) override {
        *oTicks = 40;
        return Note("position", iPlayer);
    }
    int MillisecsToTicks(ZMMIDIHANDLE, int iMilliseconds) override { return iMilliseconds / 10; }
    int TicksToMillisecs(ZMMIDIHANDLE, int iTicks) override { return iTicks * 10; }

    std::vector<std::string> m_Calls;

private:
    ZMERROR Note(const std::string &iWhat, ZMMIDIHANDLE iPlayer) {
        // Casts the handle back to its number, so playing the second player is logged as "play 2".
        m_Calls.push_back(iWhat + " " + std::to_string(reinterpret_cast<intptr_t>(iPlayer)));
        return ZMERR_OK;
    }

    int m_Players = 0;
};

class MidiSound : public ::testing::Test {
protected:
    MidiSound() {
        m_Registry.RegisterCoreTree();
        m_Registry.RegisterCoreObjectClasses();
        m_Context = std::make_unique<ZMTestContext>();
    }
    ZMMidiSound *Make(ZMContext *iContext) {
        // The cast is unchecked and holds only while ZMCID_MIDISOUND is registered to create a
        // ZMMidiSound.
        return static_cast<ZMMidiSound *>(iContext->CreateObject(ZMCID_MIDISOUND, "tune"));
    }

    // Members are destroyed in reverse order, so the context goes first, while the class registry
    // still exists.
    ZMTestClassRegistry m_Registry;
    std::unique_ptr<ZMTestContext> m_Context;
};

} // namespace

TEST_F(MidiSound, OperationsGoToItsPlayer) {
    RecordingMidiManager *midi = new RecordingMidiManager(m_Context.get());
    // This sound takes player 1. The 2 in the expected calls then shows that the operations went
    // to the second sound's own player and not to the first one made.
    Make(m_Context.get());
    ZMMidiSound *sound = Make(m_Context.get());
    EXPECT_EQ(sound->SetSoundFileName("tune.mid"), ZMERR_OK);
    EXPECT_STREQ(sound->GetSoundFileName(), "tune.mid");
    EXPECT_EQ(sound->Play(), ZMERR_OK);
    // Pausing with TRUE reaches the manager as a pause, with FALSE as a restart.
    sound->Pause(TRUE);
    sound->Pause(FALSE);
    sound->Stop();
    sound->IsPlaying();
    sound->IsPaused();
    sound->OpenFile();
    sound->Preroll();
    sound->CloseFile();
    int milliseconds = 0;
    EXPECT_EQ(sound->GetCurrentPosition(milliseconds), ZMERR_OK);
    EXPECT_EQ(milliseconds, 400) << "ticks converted by the manager";
    EXPECT_EQ(midi->m_Calls, (std::vector<std::string>{"name tune.mid 2", "play 2", "pause 2", "restart 2",
                                                       "stop 2", "playing? 2", "paused? 2", "open 2",
                                                       "preroll 2", "close 2", "position 2"}));

    std::unique_ptr<ZMStateChunk> chunk(sound->Save(nullptr, 0));
    // Cleared before the copy is made, so that the list holds only what making and loading the
    // copy cause.
    midi->m_Calls.clear();
    ZMMidiSound *copy = Make(m_Context.get());
    ASSERT_EQ(copy->Load(chunk.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(midi->m_Calls, (std::vector<std::string>{"name tune.mid 3"}))
        << "the loaded name reaches the player";
    m_Context->DestroyObject(copy);
    EXPECT_EQ(midi->m_Calls.back(), "delete 3");
}

TEST_F(MidiSound, WithoutAMidiManagerEveryOperationIsRefused) {
    ZMMidiSound *sound = Make(m_Context.get());
    // The 7 is a marker: a refused position query must leave the caller's variable as it was.
    int milliseconds = 7;
    // The braced list runs its calls from left to right before the loop body starts, so all seven
    // operations are over when the first result is compared.
    for (ZMERROR result : {sound->Play(), sound->Pause(TRUE), sound->Stop(), sound->OpenFile(),
                           sound->CloseFile(), sound->Preroll(), sound->GetCurrentPosition(milliseconds)})
        EXPECT_EQ(result, ZMERR_NOTINITIALIZED);
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_FALSE(sound->IsPaused());
    EXPECT_EQ(milliseconds, 7);
    // The name is stored even though the call reports a refusal, whereas a null name gets an error
    // code of its own.
    EXPECT_EQ(sound->SetSoundFileName("tune.mid"), ZMERR_NOTINITIALIZED);
    EXPECT_STREQ(sound->GetSoundFileName(), "tune.mid") << "the name is kept";
    EXPECT_EQ(sound->SetSoundFileName(nullptr), ZMERR_INVALIDPARAMETER);
}
