#pragma once
// ZMSoundManager: the base of the engine's sound managers, registered under
// ZM_SOUNDMANAGER_GUID, through which wave sounds create, fill, play and
// place their sources. The base keeps the listener, the length of streaming
// buffers and the minions (copies of a sound that play on their own); the
// sound device implementations (plug-ins) give the source operations.

#include "engine/core/ZMBaseManager.h"
#include "engine/core/ZMWaveFormat.h"
#include "foundation/containers/XArray.h"
#include "foundation/math/YxVector.h"

class ZM3dEntity;

constexpr ZMGUID ZM_SOUNDMANAGER_GUID(0xDCE135F6, 0);

// An implementation's handle of one sound buffer.
typedef void *ZMSOUNDHANDLE;

enum ZM_WAVESOUND_TYPE {
    ZM_WAVESOUND_BACKGROUND = 1,
    ZM_WAVESOUND_POINT = 2,
};

// Mask bits of the settings records.
enum ZM_SOUND_SETTINGS_MASK : ZMDWORD {
    ZMSOUND_GAIN = 0x10,
    ZMSOUND_EQUALIZATION = 0x20,
    ZMSOUND_PITCH = 0x40,
    ZMSOUND_PRIORITY = 0x80,
    ZMSOUND_PAN = 0x100,
    ZMSOUND_BACKGROUND_SETTINGS = 0x1F0,
    ZMSOUND_POINT_SETTINGS = 0xF0,
    ZMSOUND_3DCONE = 0x1000,
    ZMSOUND_3DMINMAXDISTANCE = 0x2000,
    ZMSOUND_3DPOSITION = 0x10000,
    ZMSOUND_3DVELOCITY = 0x20000,
    ZMSOUND_3DORIENTATION = 0x40000,
    ZMSOUND_3DHEADRELATIVE = 0x80000,
    ZMSOUND_3DSETTINGS = 0xFF000,
    ZMSOUND_LISTENERDISTANCE = 0x100000,
    ZMSOUND_LISTENERDOPPLER = 0x200000,
    ZMSOUND_LISTENERROLLOFF = 0x400000,
    ZMSOUND_LISTENERGAIN = 0x1000000,
};

struct ZMWaveSoundSettings {
    float m_Gain = 1.0f;
    float m_Equalization = 1.0f;
    // A factor of the format's sample rate.
    float m_Pitch = 1.0f;
    float m_Priority = 0.5f;
    float m_Pan = 0.0f;
};

struct ZMWaveSound3DSettings {
    WORD m_HeadRelative = 0;
    // What the sound does beyond the maximum distance.
    WORD m_MuteAfterMax = 0;
    float m_InAngle = 360.0f;
    float m_OutAngle = 360.0f;
    float m_OutsideGain = 0.0f;
    float m_MinDistance = 10.0f;
    float m_MaxDistance = 20.0f;
    YxVector m_Position;
    YxVector m_Velocity;
    YxVector m_OrientationDir = YxVector(0.0f, 0.0f, 1.0f);
    YxVector m_OrientationUp = YxVector(0.0f, 1.0f, 0.0f);
};

// The listener's settings, for all sounds.
struct ZMListenerSettings {
    float m_DistanceFactor = 1.0f;
    float m_DopplerFactor = 1.0f;
    float m_RollOff = 1.0f;
    float m_GlobalGain = 1.0f;
};

// One further play of a wave sound's source.
struct ZMSoundMinion {
    // The copy, made by DuplicateSource from the next field.
    ZMSOUNDHANDLE m_Source = nullptr;
    ZMSOUNDHANDLE m_OriginalSource = nullptr;
    // The 3D entity followed, 0 for none.
    ZM_ID m_Entity = 0;
    ZM_ID m_OriginalSound = 0;
    // Relative to the entity when there is one.
    YxVector m_Position;
    YxVector m_Direction;
    // The world position last given to the copy, for its velocity.
    YxVector m_LastPosition;
    // The time manager's absolute time at the start, in milliseconds.
    float m_TimeStamp = 0.0f;
};

class ZMSoundManager : public ZMBaseManager {
public:
    ZMSoundManager(ZMContext *iContext, const char *iName);
    // Frees the minion records.
    ~ZMSoundManager() override;

    // Both forget a listener whose object is gone.
    ZMERROR SequenceDeleted(ZM_ID *iIDs, int iCount) override;
    ZMERROR PostClearAll() override;
    ZMDWORD GetValidFunctionsMask() override { return ZM_MANAGER_SEQUENCEDELETED | ZM_MANAGER_POSTCLEARALL; }

    // Bit 1: SetType changes a source's type in place.
    virtual ZMDWORD GetCapabilities() = 0;
    virtual ZMSOUNDHANDLE CreateSource(ZM_WAVESOUND_TYPE iType, ZMWaveFormat *iFormat, ZMDWORD iSize,
                                       BOOL iStreamed) = 0;
    virtual ZMSOUNDHANDLE DuplicateSource(ZMSOUNDHANDLE iSource) = 0;
    virtual void ReleaseSource(ZMSOUNDHANDLE iSource) = 0;
    // Without a sound object the source is a minion record, whose copy plays.
    virtual ZMERROR Play(ZMObject *iSound, ZMSOUNDHANDLE iSource, BOOL iLoop) = 0;
    virtual void Stop(ZMObject *iSound, ZMSOUNDHANDLE iSource) = 0;
    virtual void SetPlayPosition(ZMSOUNDHANDLE iSource, int iPosition) = 0;
    virtual int GetPlayPosition(ZMSOUNDHANDLE iSource) = 0;
    // Stop, then play position 0.
    virtual ZMERROR StopAndRewind(ZMObject *iSound, ZMSOUNDHANDLE iSource);
    virtual BOOL IsPlaying(ZMSOUNDHANDLE iSource) = 0;
    virtual ZMERROR SetFormat(ZMSOUNDHANDLE iSource, ZMWaveFormat *iFormat) = 0;
    virtual ZMERROR GetFormat(ZMSOUNDHANDLE iSource, ZMWaveFormat *oFormat) = 0;
    virtual int GetBufferSize(ZMSOUNDHANDLE iSource) = 0;
    // 0 on success; the region may wrap into a second part.
    virtual ZMERROR Lock(ZMSOUNDHANDLE iSource, ZMDWORD iOffset, ZMDWORD iSize, void **oPart1,
                         ZMDWORD *oSize1, void **oPart2, ZMDWORD *oSize2, ZMDWORD iFlags) = 0;
    virtual ZMERROR Unlock(ZMSOUNDHANDLE iSource, void *iPart1, ZMDWORD iSize1, void *iPart2,
                           ZMDWORD iSize2) = 0;
    virtual void SetType(ZMSOUNDHANDLE iSource, ZM_WAVESOUND_TYPE iType) = 0;
    virtual ZM_WAVESOUND_TYPE GetType(ZMSOUNDHANDLE iSource) = 0;
    // Only the masked fields are written (iSet) or read.
    virtual void UpdateSettings(ZMSOUNDHANDLE iSource, ZMDWORD iMask, ZMWaveSoundSettings *ioSettings,
                                BOOL iSet) = 0;
    virtual void Update3DSettings(ZMSOUNDHANDLE iSource, ZMDWORD iMask, ZMWaveSound3DSettings *ioSettings,
                                  BOOL iSet) = 0;
    virtual void UpdateListenerSettings(ZMDWORD iMask, ZMListenerSettings *ioSettings, BOOL iSet) = 0;
    // A new listener's world position is taken; null clears the listener.
    virtual void SetListener(ZM3dEntity *iEntity);
    // The listener, else the viewpoint of the player's render context.
    virtual ZM3dEntity *GetListener();
    // A pointer the host keeps with the manager; never read here.
    virtual void SetUserPointer(void *iPointer) { m_UserPointer = iPointer; }
    virtual void *GetUserPointer() { return m_UserPointer; }
    // Stored unchecked, in milliseconds.
    virtual void SetStreamBufferDuration(int iMilliseconds) { m_StreamBufferDuration = iMilliseconds; }
    virtual int GetStreamBufferDuration() { return m_StreamBufferDuration; }
    virtual BOOL IsInitialized() = 0;
    virtual void InternalStop(ZMSOUNDHANDLE iSource) = 0;
    virtual void InternalPlay(ZMSOUNDHANDLE iSource, BOOL iLoop) = 0;

    // The same length under the name the sound blocks use.
    void SetStreamingBufferLength(int iMilliseconds) { SetStreamBufferDuration(iMilliseconds); }
    int GetStreamingBufferLength() { return GetStreamBufferDuration(); }
    ZM_ID GetListenerID() const { return m_Listener; }
    const YxVector &GetListenerPosition() const { return m_ListenerPosition; }

    // For the implementations' pause and play callbacks: every minion's copy
    // stops, or plays again without looping, in list order.
    void PauseMinions();
    void ResumeMinions();
    // Called when the sound engine started and after a clearing; nothing here.
    void AfterSourcesReset() {}
    // A new minion playing a copy of the source, or null when a minion of
    // that source started less than the minimum delay ago (milliseconds of
    // the time manager's absolute time) or the source cannot be duplicated.
    ZMSoundMinion *CreateMinion(ZMSOUNDHANDLE iSource, float iMinimumDelay = 0);
    // Ends the minions whose copy stopped playing.
    void ProcessMinions();
    // Stops, rewinds and releases every copy; the list is emptied.
    void ReleaseMinions();
    int GetMinionCount() const { return m_Minions.Size(); }
    ZMSoundMinion *GetMinion(int iIndex) { return m_Minions[iIndex]; }

protected:
    void ForgetMissingListener();
    void EndMinion(int iIndex);

    ZM_ID m_Listener = 0;
    void *m_UserPointer = nullptr;
    int m_StreamBufferDuration = 2000;
    XArray<ZMSoundMinion *> m_Minions;
    YxVector m_ListenerPosition;
};
