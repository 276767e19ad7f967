#pragma once
// The interface of the MIDI manager, registered under ZM_MIDIMANAGER_GUID by
// the MIDI plug-in: MIDI sounds play their files through the players it
// makes. Every operation but the first takes the player; with a null player
// they do nothing and return -1.

#include "engine/core/ZMBaseManager.h"

constexpr ZMGUID ZM_MIDIMANAGER_GUID(0x594154A6, 0);

// An implementation's handle of one MIDI player.
typedef void *ZMMIDIHANDLE;

class ZMMidiManager : public ZMBaseManager {
public:
    using ZMBaseManager::ZMBaseManager;

    // The window receives the end-of-play notification.
    virtual ZMMIDIHANDLE CreateMidiSound(YxWindowHandle iWindow) = 0;
    virtual void DeleteMidiSound(ZMMIDIHANDLE iPlayer) = 0;
    // Sets the name and opens the file.
    virtual ZMERROR SetMidiSoundFileName(ZMMIDIHANDLE iPlayer, const char *iFileName) = 0;
    virtual const char *GetMidiSoundFileName(ZMMIDIHANDLE iPlayer) = 0;
    virtual ZMERROR Play(ZMMIDIHANDLE iPlayer) = 0;
    // Resumes a paused player, or plays an opened one.
    virtual ZMERROR Restart(ZMMIDIHANDLE iPlayer) = 0;
    virtual ZMERROR Stop(ZMMIDIHANDLE iPlayer) = 0;
    virtual ZMERROR Pause(ZMMIDIHANDLE iPlayer) = 0;
    virtual BOOL IsPlaying(ZMMIDIHANDLE iPlayer) = 0;
    virtual BOOL IsPaused(ZMMIDIHANDLE iPlayer) = 0;
    virtual ZMERROR OpenFile(ZMMIDIHANDLE iPlayer) = 0;
    virtual ZMERROR CloseFile(ZMMIDIHANDLE iPlayer) = 0;
    virtual ZMERROR Preroll(ZMMIDIHANDLE iPlayer) = 0;
    virtual ZMERROR GetPosition(ZMMIDIHANDLE iPlayer, int *oTicks) = 0;
    virtual int MillisecsToTicks(ZMMIDIHANDLE iPlayer, int iMilliseconds) = 0;
    virtual int TicksToMillisecs(ZMMIDIHANDLE iPlayer, int iTicks) = 0;
};
