#pragma once
// A MIDI file played through the context's MIDI manager, by a player the
// manager makes for the sound. Without a MIDI manager every operation
// answers ZMERR_NOTINITIALIZED.

#include "engine/core/ZMMidiManager.h"
#include "engine/core/ZMSound.h"

class ZMMidiSound : public ZMSound {
public:
    ZM_DECLARE_CLASS(ZMMidiSound)

    explicit ZMMidiSound(ZMContext *iContext = nullptr, const char *iName = nullptr);
    // The MIDI manager releases the player.
    ~ZMMidiSound() override;

    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    int GetMemoryOccupation() override;

    // The name is resolved in the sound category, kept and given to the player.
    ZMERROR SetSoundFileName(const char *iName);
    ZMERROR Play();
    // TRUE pauses, FALSE resumes.
    ZMERROR Pause(BOOL iPause = TRUE);
    ZMERROR Stop();
    BOOL IsPlaying();
    BOOL IsPaused();
    ZMERROR OpenFile();
    ZMERROR CloseFile();
    ZMERROR Preroll();
    ZMERROR GetCurrentPosition(int &oMilliseconds);

private:
    ZMMIDIHANDLE m_Player = nullptr;
    ZMMidiManager *m_MidiManager = nullptr;
};
