#pragma once
// A sound device for tests: a source is a buffer of bytes whose play
// position the test moves; sources play, stop and take settings as a
// device's would. The operations that a test follows are noted in order
// ("play 1", "play loop 1", "stop 1", "position 0 1", "release 1",
// "duplicate 1", "internal stop 1", "internal play 1"), sources named by
// their number, counted from 1 in creation order; listener updates are
// noted with their mask ("listener set 0x1700000").

#include "engine/core/ZMSoundManager.h"

#include <memory>
#include <string>
#include <vector>

struct ZMTestSoundSource {
    int m_Number = 0;
    ZM_WAVESOUND_TYPE m_Type = ZM_WAVESOUND_BACKGROUND;
    ZMWaveFormat m_Format = {};
    BOOL m_Streamed = FALSE;
    std::vector<BYTE> m_Data;
    int m_PlayPosition = 0;
    BOOL m_Playing = FALSE;
    BOOL m_Loop = FALSE;
    ZMWaveSoundSettings m_Settings;
    ZMWaveSound3DSettings m_3DSettings;
};

class ZMTestSoundManager : public ZMSoundManager {
public:
    // Registered, it is the context's sound manager and the context deletes it.
    explicit ZMTestSoundManager(ZMContext *iContext, BOOL iRegister = TRUE);
    ~ZMTestSoundManager() override;

    // Null for a handle that names no live source.
    ZMTestSoundSource *GetTestSource(ZMSOUNDHANDLE iSource) const;
    int GetLiveSourceCount() const { return static_cast<int>(m_Sources.size()); }
    // A minion with a new source, put in the list as CreateMinion would.
    ZMSoundMinion *AddTestMinion();
    // The sound objects Play was given, in order.
    const std::vector<ZMObject *> &GetPlayedSounds() const { return m_PlayedSounds; }

    ZMDWORD GetCapabilities() override { return m_Capabilities; }
    ZMSOUNDHANDLE CreateSource(ZM_WAVESOUND_TYPE iType, ZMWaveFormat *iFormat, ZMDWORD iSize,
                               BOOL iStreamed) override;
    ZMSOUNDHANDLE DuplicateSource(ZMSOUNDHANDLE iSource) override;
    void ReleaseSource(ZMSOUNDHANDLE iSource) override;
    ZMERROR Play(ZMObject *iSound, ZMSOUNDHANDLE iSource, BOOL iLoop) override;
    void Stop(ZMObject *iSound, ZMSOUNDHANDLE iSource) override;
    void SetPlayPosition(ZMSOUNDHANDLE iSource, int iPosition) override;
    int GetPlayPosition(ZMSOUNDHANDLE iSource) override;
    BOOL IsPlaying(ZMSOUNDHANDLE iSource) override;
    ZMERROR SetFormat(ZMSOUNDHANDLE iSource, ZMWaveFormat *iFormat) override;
    ZMERROR GetFormat(ZMSOUNDHANDLE iSource, ZMWaveFormat *oFormat) override;
    int GetBufferSize(ZMSOUNDHANDLE iSource) override;
    ZMERROR Lock(ZMSOUNDHANDLE iSource, ZMDWORD iOffset, ZMDWORD iSize, void **oPart1, ZMDWORD *oSize1,
                 void **oPart2, ZMDWORD *oSize2, ZMDWORD iFlags) override;
    ZMERROR Unlock(ZMSOUNDHANDLE iSource, void *iPart1, ZMDWORD iSize1, void *iPart2,
                   ZMDWORD iSize2) override;
    void SetType(ZMSOUNDHANDLE iSource, ZM_WAVESOUND_TYPE iType) override;
    ZM_WAVESOUND_TYPE GetType(ZMSOUNDHANDLE iSource) override;
    void UpdateSettings(ZMSOUNDHANDLE iSource, ZMDWORD iMask, ZMWaveSoundSettings *ioSettings,
                        BOOL iSet) override;
    void Update3DSettings(ZMSOUNDHANDLE iSource, ZMDWORD iMask, ZMWaveSound3DSettings *ioSettings,
                          BOOL iSet) override;
    // Writes or reads the settings the mask selects in m_Listener.
    void UpdateListenerSettings(ZMDWORD iMask, ZMListenerSettings *ioSettings, BOOL iSet) override;
    BOOL IsInitialized() override { return TRUE; }
    void InternalStop(ZMSOUNDHANDLE iSource) override;
    void InternalPlay(ZMSOUNDHANDLE iSource, BOOL iLoop) override;

    std::vector<std::string> m_Calls;
    ZMListenerSettings m_Listener;
    ZMDWORD m_Capabilities = 0;
    // Sources asked for from now on are refused.
    BOOL m_RefuseSources = FALSE;

private:
    void Note(const std::string &iWhat, ZMSOUNDHANDLE iSource);
    ZMSOUNDHANDLE NewSource(std::unique_ptr<ZMTestSoundSource> iSource);

    std::vector<std::unique_ptr<ZMTestSoundSource>> m_Sources;
    std::vector<ZMObject *> m_PlayedSounds;
    int m_NextNumber = 1;
};
