#pragma once
// The sound objects: ZMSound holds the sound file's name and how a saved
// composition keeps the file; ZMWaveSound (sampled sound through the sound
// manager) and ZMMidiSound (a MIDI file through the MIDI manager) derive from
// it. Main thread only.

#include "engine/core/ZMBeObject.h"
#include "foundation/containers/XString.h"

// How a saved composition keeps a sound's file.
enum ZM_SOUND_SAVEOPTIONS {
    ZMSOUND_REFERENCEFILE = 0,
    ZMSOUND_INCLUDEFILE = 1,
    // The context's option "File Options/Sounds" decides.
    ZMSOUND_GLOBALOPTION = 2,
};

class ZMSound : public ZMBeObject {
public:
    ZM_DECLARE_CLASS(ZMSound)

    explicit ZMSound(ZMContext *iContext = nullptr, const char *iName = nullptr);

    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    int GetMemoryOccupation() override;

    // Null when none.
    const char *GetSoundFileName() const { return m_FileName.Length() > 0 ? m_FileName.CStr() : nullptr; }
    void SetSaveOptions(ZM_SOUND_SAVEOPTIONS iOptions) { m_SaveOptions = iOptions; }
    ZM_SOUND_SAVEOPTIONS GetSaveOptions() const { return m_SaveOptions; }

protected:
    // Keeps the name as the path manager's sound category resolves it.
    void StoreResolvedFileName(const char *iName);
    // The chunk of a derived class is closed by that class.
    ZMStateChunk *SaveSound(ZMFile *iFile, ZMDWORD iFlags);

    XString m_FileName;
    ZM_SOUND_SAVEOPTIONS m_SaveOptions = ZMSOUND_GLOBALOPTION;
};
