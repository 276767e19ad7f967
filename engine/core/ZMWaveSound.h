#pragma once
// A sampled sound played through the context's sound manager: loaded whole
// into a source or streamed from its file through a sound reader, heard
// everywhere (background) or placed in 3D (point), with fades and minions
// (copies that play on their own). Without a sound manager it keeps its
// settings and plays nothing. Main thread only.

#include "engine/core/ZMSound.h"
#include "engine/core/ZMSoundManager.h"
#include "engine/core/ZMSoundReader.h"

#include <vector>

// State bits; the low three bits hold the ZM_WAVESOUND_TYPE.
enum ZM_WAVESOUND_STATE : ZMDWORD {
    ZMWAVESOUND_TYPEMASK = 0x7,
    ZMWAVESOUND_LOOPED = 0x8,
    ZMWAVESOUND_FADEIN = 0x20,
    ZMWAVESOUND_FADEOUT = 0x40,
    ZMWAVESOUND_FADE = 0x60,
    // Rewound before every play.
    ZMWAVESOUND_REWINDONPLAY = 0x80,
    ZMWAVESOUND_NOMINION = 0x100,
    // Placed by PositionSound.
    ZMWAVESOUND_POSITIONED = 0x1000,
    ZMWAVESOUND_FILESTREAMED = 0x2000,
    // A block the source refused waits for the next frame.
    ZMWAVESOUND_STREAMBLOCKPENDING = 0x4000,
    ZMWAVESOUND_FULLYBUFFERED = 0x8000,
    ZMWAVESOUND_STOPPED = 0x10000,
    ZMWAVESOUND_PAUSED = 0x20000,
};

// Consecutive reader failures a stream step takes before the sound stops.
constexpr int ZMWAVESOUND_MAXREADERFAILURES = 8;

class ZMWaveSound : public ZMSound {
public:
    // The object typed as this class when it is one or derives from it, else null.
    static ZMWaveSound *Cast(ZMObject *iO) {
        return ZMIsChildClassOf(iO, ZMCID_WAVESOUND) ? static_cast<ZMWaveSound *>(iO) : nullptr;
    }
    ZM_DECLARE_CLASS(ZMWaveSound)

    explicit ZMWaveSound(ZMContext *iContext = nullptr, const char *iName = nullptr);
    // Releases the source and the reader.
    ~ZMWaveSound() override;

    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    // Forgets an attached entity that no longer exists.
    void CheckPostDeletion() override;
    int GetMemoryOccupation() override;
    ZMERROR RemapDependencies(ZMDependencyContext &iContext) override;
    ZMERROR CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) override;

    // File. Setting the name (resolved in the sound category) reloads nothing.
    ZMERROR SetSoundFileName(const char *iName);
    const char *GetSoundFileName() const { return ZMSound::GetSoundFileName(); }
    // Rebuilds the source from the file; with the report flag a file that
    // cannot be read becomes a silent sound, with a console line.
    ZMERROR Recreate(BOOL iReportFailure = FALSE);

    // Playing. Fades are in milliseconds.
    void Play(float iFadeIn = 0, float iFinalGain = 1.0f);
    void Stop(float iFadeOut = 0);
    void Pause();
    void Resume();
    void Rewind();
    BOOL IsPlaying();
    BOOL IsPaused() const { return (m_State & ZMWAVESOUND_PAUSED) != 0; }
    // A copy of the sound that plays once on its own; null when refused.
    ZMSOUNDHANDLE PlayMinion(BOOL iBackground = TRUE, ZM3dEntity *iEntity = nullptr,
                             YxVector *iPosition = nullptr, YxVector *iDirection = nullptr,
                             float iMinimumDelay = 0, float iGain = 1.0f);

    // Modes.
    void SetLoopMode(BOOL iLoop);
    BOOL GetLoopMode() const { return (m_State & ZMWAVESOUND_LOOPED) != 0; }
    ZMERROR SetFileStreaming(BOOL iStreaming, BOOL iRecreate = FALSE);
    BOOL GetFileStreaming() const { return (m_State & ZMWAVESOUND_FILESTREAMED) != 0; }
    void SetType(ZM_WAVESOUND_TYPE iType);
    ZM_WAVESOUND_TYPE GetType();
    ZMDWORD GetState() const { return m_State; }

    // Settings, sent to the source through the sound manager.
    void SetGain(float iGain);
    float GetGain() const { return m_SoundManager ? m_Gain : 0.0f; }
    void SetPitch(float iPitch);
    float GetPitch();
    void SetPriority(float iPriority);
    float GetPriority();
    void SetPan(float iPan);
    float GetPan();
    void SetCone(float iInAngle, float iOutAngle, float iOutsideGain);
    void GetCone(float *oInAngle, float *oOutAngle, float *oOutsideGain);
    // iMuteAfterMax: what the sound does beyond the maximum distance.
    void SetMinMaxDistance(float iMinDistance, float iMaxDistance, WORD iMuteAfterMax = 1);
    void GetMinMaxDistance(float *oMinDistance, float *oMaxDistance, WORD *oMuteAfterMax = nullptr);
    void SetVelocity(const YxVector &iVelocity);
    void GetVelocity(YxVector &oVelocity);
    void SetOrientation(const YxVector &iDirection, const YxVector &iUp);
    void GetOrientation(YxVector &oDirection, YxVector &oUp);

    // 3D placement. The position and direction are relative to the entity
    // when there is one; null vectors are left as they are.
    void PositionSound(ZM3dEntity *iEntity, YxVector *iPosition = nullptr, YxVector *iDirection = nullptr,
                       BOOL iCommit = FALSE);
    void GetPosition(YxVector &oPosition) const { oPosition = m_Position; }
    void GetDirection(YxVector &oDirection) const { oDirection = m_Direction; }
    ZM3dEntity *GetAttachedEntity() const;
    // The distance is measured in the listener's frame; without a listener
    // it is not written.
    void GetSound3DInformation(YxVector &oPosition, YxVector &oDirection, float &oDistance);

    // Data.
    ZMERROR GetSoundFormat(ZMWaveFormat &oFormat) const;
    int GetPlayPosition();
    // Milliseconds.
    int GetSoundLength();
    int GetPlayedMs();
    // ZMERR_INVALIDPARAMETERSIZE (the buffer is full) when the data would
    // overtake the play position, ZMERR_CANTWRITETOFILE without a source.
    ZMERROR WriteDataToBuffer(const void *iData, int iSize);
    // A new source of the type, format and size in place of the old one.
    ZMERROR Create(ZM_WAVESOUND_TYPE iType, ZMWaveFormat *iFormat, int iSize);
    // A load whose file is read by another thread: the file-streaming bit
    // when streamed, the source released and the write position cleared.
    void PrepareThreadedLoad(BOOL iStreamed);
    // Takes over the opened reader and the bytes the other thread decoded
    // (none: what the reader still decodes) into a new source. -1 when the
    // sound cannot tell its size or no source can be made.
    ZMERROR ApplyLoadedSound(ZMSoundReader *iReader, const BYTE *iData, int iSize);
    // The sound streams from the given reader from now on.
    ZMERROR SetReader(ZMSoundReader *iReader);
    ZMSoundReader *GetReader() const { return m_SoundReader; }
    ZMERROR Lock(ZMDWORD iOffset, ZMDWORD iSize, void **oPart1, ZMDWORD *oSize1, void **oPart2,
                 ZMDWORD *oSize2, ZMDWORD iFlags = 0);
    ZMERROR Unlock(void *iPart1, ZMDWORD iSize1, void *iPart2, ZMDWORD iSize2);
    ZMSOUNDHANDLE GetSource() const { return m_Source; }
    // The sound manager's end: the source goes, the settings stay.
    void ReleaseSource();

    // What the sound manager runs each frame for a playing sound.
    ZMERROR UpdateStream();
    void UpdateFade();
    // Milliseconds of the frame.
    void UpdatePosition(float iFrameTime);

    // The source's settings kept in the object, and written back.
    void StoreSourceSettings();
    void ApplyStoredSettings();

private:
    BOOL IsStreaming() const;
    BOOL IsPointSound() const { return (m_State & ZMWAVESOUND_TYPEMASK) == ZM_WAVESOUND_POINT; }
    ZM_WAVESOUND_TYPE TypeBits() const;
    // A settings record holding only the masked field, sent to the source.
    void SendSettings(ZMDWORD iMask, const ZMWaveSoundSettings &iSettings);
    void Send3DSettings(ZMDWORD iMask, const ZMWaveSound3DSettings &iSettings);
    ZMWaveSoundSettings ReadSettings(ZMDWORD iMask);
    ZMWaveSound3DSettings Read3DSettings(ZMDWORD iMask);
    void SendGain(float iGain);
    void StopNow();
    void ReleaseReader();
    // Runs a reader call; an exception is reported and ends the source and
    // the reader (FALSE).
    template <class Call> BOOL CallReader(Call iCall);
    void ReaderFailed();
    // The creation from the file; 0 or -1.
    ZMERROR CreateFromFile();
    ZMERROR OpenReader();
    ZMERROR LoadWhole();
    // Writes the block, growing the source when it is full.
    ZMERROR WriteGrowing(const BYTE *iData, int iSize, int &ioWritten);
    // A source of iSize bytes holding the first iKeep bytes of the current one.
    BOOL Resize(int iSize, int iKeep);
    ZMERROR CreateSilentSound();
    void FillSilence(BOOL iMoveWritePosition);
    // One decode step of a stream; FALSE when the step is over.
    BOOL StreamStep(int iAdvance, int &ioFailures);
    BOOL StreamCurrentBlock();
    int BytesToMs(int iBytes) const;
    void LoadSettingsTail(ZMStateChunk *iChunk);

    ZMSoundManager *m_SoundManager = nullptr;
    ZMSOUNDHANDLE m_Source = nullptr;
    ZMDWORD m_State = ZM_WAVESOUND_BACKGROUND;
    ZM_ID m_AttachedEntity = 0;
    YxVector m_OldPosition;
    YxVector m_Position;
    YxVector m_Direction = YxVector(0.0f, 0.0f, 1.0f);
    float m_Gain = 1.0f;
    float m_FadeTime = 0;
    float m_CurrentTime = 0;
    int m_WritePosition = -1;
    int m_BufferSize = 0;
    ZMSoundReader *m_SoundReader = nullptr;
    // An archive entry the reader was opened on, kept while it reads.
    std::vector<BYTE> m_ReaderMemory;
    int m_DataWritten = 0;
    int m_DataLength = 0;
    int m_DataPlayed = 0;
    int m_OldPlayPosition = 0;
    int m_Duration = 0;
    ZMWaveFormat m_WaveFormat = {};
    ZMWaveSoundSettings m_StoredSettings;
    ZMWaveSound3DSettings m_Stored3DSettings;
};

template <class Call> BOOL ZMWaveSound::CallReader(Call iCall) {
    if (!m_SoundReader)
        return FALSE;
    try {
        iCall(*m_SoundReader);
        return TRUE;
    } catch (...) {
        ReaderFailed();
        return FALSE;
    }
}
