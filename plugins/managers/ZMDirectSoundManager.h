#pragma once
// The "DirectX Sound Manager": the engine's sound manager over the
// platform's sound buffers (platform/sound). A source is a buffer; the
// primary buffer carries the master volume and the 3D listener, which
// follows the listener entity every frame. Two implementations differ in
// their buffer descriptions and in what they allow: ZMDirectSoundManagerLegacy
// (older runtimes) and ZMDirectSoundManager7 (mixing-method flags, a retry
// in software when hardware buffers are refused, no pan on point sources).
// Main thread only; the platform mixes on its own thread.

#include "engine/core/ZMSoundManager.h"
#include "foundation/containers/XString.h"
#include "platform/sound/sound.h"

#include <memory>

class ZMWaveSound;

// Attenuations in hundredths of a decibel: -10000 silent, 0 full.
int ZMGainToDecibels(float iGain);
float ZMDecibelsToGain(int iValue);
int ZMPanToDecibels(float iPan);
float ZMDecibelsToPan(int iValue);

class ZMDirectSoundManager : public ZMSoundManager {
public:
    static constexpr ZMDWORD kFunctionsMask = 0x53EB;
    static constexpr ZMDWORD kCapabilities = 0x057FF150;

    explicit ZMDirectSoundManager(ZMContext *iContext);
    // Unbinds the settings.
    ~ZMDirectSoundManager() override;

    ZMDWORD GetValidFunctionsMask() override { return kFunctionsMask; }
    ZMERROR PostClearAll() override;
    ZMERROR PostProcess() override;
    ZMERROR PreLaunchScene(ZMScene *iOldScene, ZMScene *iNewScene) override;
    ZMERROR OnZMInit() override;
    ZMERROR OnZMEnd() override;
    ZMERROR OnReset() override;
    ZMERROR OnPause() override;
    ZMERROR OnPlay() override;
    ZMERROR SequenceToBeDeleted(ZM_ID *iIDs, int iCount) override;

    ZMDWORD GetCapabilities() override { return kCapabilities; }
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
    void UpdateListenerSettings(ZMDWORD iMask, ZMListenerSettings *ioSettings, BOOL iSet) override;
    BOOL IsInitialized() override { return m_Device && m_Primary; }
    void InternalStop(ZMSOUNDHANDLE iSource) override;
    void InternalPlay(ZMSOUNDHANDLE iSource, BOOL iLoop) override;

    int GetMixingMethod() const { return m_MixingMethod; }
    int GetMuteAfterMaxDistance() const { return m_MuteAfterMax; }
    int GetPlayingCount() const { return m_Playing.Size(); }
    ZM_ID GetPlaying(int iIndex) const { return m_Playing[iIndex]; }

protected:
    // The size of the buffer descriptions of the implementation.
    virtual ZMDWORD DescriptionSize() const = 0;
    // The mixing-method flag the implementation adds to its buffers.
    virtual ZMDWORD MixingFlag() const = 0;
    // The flags of a source's buffer beyond the controls.
    virtual ZMDWORD PlacementFlags(ZM_WAVESOUND_TYPE iType) const = 0;
    virtual BOOL PansPointSources() const = 0;
    // The buffer, made as the implementation makes them.
    virtual snd::Result MakeBuffer(ZMDWORD iFlags, const snd::WaveFormat &iFormat, ZMDWORD iSize,
                                   std::unique_ptr<snd::Buffer> &oBuffer);
    // A start-up failure's box, shown when warnings are wanted.
    virtual void ShowWarning(const char *iText);

    snd::Result CreateBufferOnce(ZMDWORD iFlags, const snd::WaveFormat &iFormat, ZMDWORD iSize,
                                 std::unique_ptr<snd::Buffer> &oBuffer);

private:
    ZMERROR Fail(const char *iText, ZMERROR iResult);
    ZMERROR StartDevice();
    void StartSources();
    void EndDevice();
    BOOL SoundDisabled() const;
    snd::Buffer *DuplicateByHand(snd::Buffer *iSource);
    void PositionMinions(BOOL &ioActivity);
    void PositionListener();
    // The listed sound, null when it is gone.
    ZMWaveSound *ListedSound(int iIndex) const;

    std::unique_ptr<snd::Device> m_Device;
    std::unique_ptr<snd::Buffer> m_Primary;
    snd::Listener *m_Listener = nullptr;
    std::unique_ptr<snd::Buffer> m_KeepAlive;
    XArray<ZM_ID> m_Playing;
    int m_MixingMethod = 8;
    XString m_MixingRepresentation;
    int m_MuteAfterMax = 0;
    int m_PrimaryVolume = 0;
    BOOL m_GlobalGainChanged = FALSE;
};

class ZMDirectSoundManagerLegacy : public ZMDirectSoundManager {
public:
    using ZMDirectSoundManager::ZMDirectSoundManager;

protected:
    ZMDWORD DescriptionSize() const override { return 20; }
    ZMDWORD MixingFlag() const override { return 0; }
    ZMDWORD PlacementFlags(ZM_WAVESOUND_TYPE) const override { return 0; }
    BOOL PansPointSources() const override { return TRUE; }
};

class ZMDirectSoundManager7 : public ZMDirectSoundManager {
public:
    using ZMDirectSoundManager::ZMDirectSoundManager;

protected:
    ZMDWORD DescriptionSize() const override { return 36; }
    ZMDWORD MixingFlag() const override { return ZMDWORD(GetMixingMethod()); }
    ZMDWORD PlacementFlags(ZM_WAVESOUND_TYPE iType) const override;
    BOOL PansPointSources() const override { return FALSE; }
    snd::Result MakeBuffer(ZMDWORD iFlags, const snd::WaveFormat &iFormat, ZMDWORD iSize,
                           std::unique_ptr<snd::Buffer> &oBuffer) override;
};
