// The sound manager's sources: buffers of the platform, their settings and
// the listener's.

#include "plugins/managers/ZMDirectSoundManager.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMObject.h"

#include <algorithm>
#include <cstring>

namespace {

// The two sets differ in one control: background sources have pan, point sources have 3D. GetType
// and UpdateSettings later tell the kinds apart by Has3D. Global focus lets sources sound while
// another window is active.
constexpr ZMDWORD kBackgroundFlags = snd::kBufferControlVolume | snd::kBufferControlPan |
                                     snd::kBufferControlFrequency | snd::kBufferGlobalFocus |
                                     snd::kBufferAccurateCursor;
constexpr ZMDWORD kPointFlags = snd::kBufferControlVolume | snd::kBufferControlFrequency |
                                snd::kBufferControl3D | snd::kBufferGlobalFocus | snd::kBufferAccurateCursor;
// What a copy made by hand does not take from its original's flags.
constexpr ZMDWORD kPlacementMask =
    snd::kBufferHardware | snd::kBufferSoftware | snd::kBufferAccurateCursor | snd::kBufferDeferred;
// Must equal the constants of the same name in ZMDirectSoundManager.cpp, since both are compared
// with the one mixing-method setting.
constexpr int kSoftware = 8;
constexpr int kHardware = 4;

// The cast is unchecked. It holds for handles made by CreateSource or DuplicateSource, not for the
// minion pointer that Play may receive.
snd::Buffer *AsBuffer(ZMSOUNDHANDLE iSource) {
    return static_cast<snd::Buffer *>(iSource);
}

snd::WaveFormat ToPlatform(const ZMWaveFormat &iFormat) {
    snd::WaveFormat format;
    format.tag = iFormat.wFormatTag;
    format.channels = iFormat.nChannels;
    format.samplesPerSecond = iFormat.nSamplesPerSec;
    format.bytesPerSecond = iFormat.nAvgBytesPerSec;
    format.blockAlign = iFormat.nBlockAlign;
    format.bitsPerSample = iFormat.wBitsPerSample;
    format.extraSize = iFormat.cbSize;
    return format;
}

ZMWaveFormat FromPlatform(const snd::WaveFormat &iFormat) {
    // Filled by position, so the order here has to follow the order of the fields in ZMWaveFormat.
    return {iFormat.tag,        iFormat.channels,      iFormat.samplesPerSecond, iFormat.bytesPerSecond,
            iFormat.blockAlign, iFormat.bitsPerSample, iFormat.extraSize};
}

snd::Vector ToPlatform(const YxVector &iVector) {
    return {iVector.x, iVector.y, iVector.z};
}

YxVector FromPlatform(const snd::Vector &iVector) {
    return YxVector(iVector.x, iVector.y, iVector.z);
}

// Passes the platform's number on unchanged, so callers of SetFormat, Lock and the like see
// platform results, not engine ones.
ZMERROR Code(snd::Result iResult) {
    return ZMERROR(iResult);
}

} // namespace

ZMDWORD ZMDirectSoundManager7::PlacementFlags(ZM_WAVESOUND_TYPE iType) const {
    ZMDWORD flags = MixingFlag();
    // Muting past the maximum distance needs three things together: a point source, software
    // mixing and the setting switched on. With method 8 and the setting on, a point source gets 8
    // plus the mute flag; with method 4 it gets just 4.
    if (iType == ZM_WAVESOUND_POINT && GetMixingMethod() == kSoftware && GetMuteAfterMaxDistance())
        flags |= snd::kBufferMuteAtMaxDistance;
    return flags;
}

// One attempt, with the description size of the implementation in use. It uses m_Device without a
// test, so callers must have made sure that a device is open.
snd::Result ZMDirectSoundManager::CreateBufferOnce(ZMDWORD iFlags, const snd::WaveFormat &iFormat,
                                                   ZMDWORD iSize, std::unique_ptr<snd::Buffer> &oBuffer) {
    snd::BufferDesc desc;
    desc.descSize = DescriptionSize();
    desc.flags = iFlags;
    desc.bytes = iSize;
    // The description borrows the caller's format, which therefore has to live until CreateBuffer
    // returns.
    desc.format = &iFormat;
    return m_Device->CreateBuffer(desc, oBuffer);
}

// The plain way: one attempt, whose failure is final. ZMDirectSoundManager7 overrides it to add a
// second.
snd::Result ZMDirectSoundManager::MakeBuffer(ZMDWORD iFlags, const snd::WaveFormat &iFormat, ZMDWORD iSize,
                                             std::unique_ptr<snd::Buffer> &oBuffer) {
    return CreateBufferOnce(iFlags, iFormat, iSize, oBuffer);
}

// Hardware buffers may be refused: software ones serve then.
snd::Result ZMDirectSoundManager7::MakeBuffer(ZMDWORD iFlags, const snd::WaveFormat &iFormat, ZMDWORD iSize,
                                              std::unique_ptr<snd::Buffer> &oBuffer) {
    snd::Result result = CreateBufferOnce(iFlags, iFormat, iSize, oBuffer);
    // The retry happens only under the hardware setting and clears just that bit, leaving the
    // other flags as they were. Its result replaces the first, so the caller sees a failure only
    // if both attempts failed. Copies made by DuplicateByHand profit from it as well.
    if (result != snd::Result::Ok && GetMixingMethod() == kHardware)
        result = CreateBufferOnce(iFlags & ~ZMDWORD(kHardware), iFormat, iSize, oBuffer);
    return result;
}

// Returns null for anything it can't make. The streaming argument is unnamed and has no effect:
// streamed and whole sounds get the same kind of buffer.
ZMSOUNDHANDLE ZMDirectSoundManager::CreateSource(ZM_WAVESOUND_TYPE iType, ZMWaveFormat *iFormat,
                                                 ZMDWORD iSize, BOOL) {
    // The disabled case is tested first, because then the device is missing too and the second
    // text would hide the real reason.
    const char *refusal = SoundDisabled() ? "Cannot create sound : Sound Disabled"
                          : !m_Device     ? "Cannot create sound : Sound Manager not initialized"
                                          : nullptr;
    if (refusal) {
        // The console is written to only in interface mode. Otherwise the null result is the sole
        // sign.
        if (m_Context->IsInInterfaceMode())
            m_Context->OutputToConsole(refusal, TRUE);
        return nullptr;
    }
    // Bytes of one channel's sample. A missing format or fewer than 8 bits gives 0, which is
    // refused below and so never divides the size.
    const ZMDWORD sample = iFormat ? iFormat->wBitsPerSample / 8 : 0;
    if (!sample || iSize == 0 || iSize > snd::kMaxBufferBytes)
        return nullptr;
    // Rounds up to whole samples: with 16 bits, 1001 bytes become (1001 + 1) / 2 * 2 = 1002. The
    // unit is a single channel's sample, not a block of all channels.
    const ZMDWORD size = (iSize + sample - 1) / sample * sample;
    const ZMDWORD flags =
        (iType == ZM_WAVESOUND_BACKGROUND ? kBackgroundFlags : kPointFlags) | PlacementFlags(iType);
    std::unique_ptr<snd::Buffer> buffer;
    if (MakeBuffer(flags, ToPlatform(*iFormat), size, buffer) != snd::Result::Ok)
        return nullptr;
    buffer->SetFrequency(iFormat->nSamplesPerSec);
    // From here the caller owns the buffer and has to hand it back through ReleaseSource or hold
    // it in an owner of its own, as StartSources does.
    return buffer.release();
}

// Lets the platform duplicate the buffer first and copies by hand only if it refuses. Either way
// the caller owns the result.
ZMSOUNDHANDLE ZMDirectSoundManager::DuplicateSource(ZMSOUNDHANDLE iSource) {
    if (!m_Device || !iSource)
        return nullptr;
    std::unique_ptr<snd::Buffer> copy;
    if (m_Device->DuplicateBuffer(AsBuffer(iSource), copy) == snd::Result::Ok)
        return copy.release();
    return DuplicateByHand(AsBuffer(iSource));
}

// Makes a new buffer of the same format and size, then copies volume, pan, frequency and samples.
// A failure on the way returns null, and the unfinished copy is freed by its owner.
snd::Buffer *ZMDirectSoundManager::DuplicateByHand(snd::Buffer *iSource) {
    snd::WaveFormat format;
    iSource->GetFormat(format);
    const ZMDWORD size = iSource->GetSize();
    std::unique_ptr<snd::Buffer> copy;
    // The original's placement is dropped and the current mixing method put in its place: a buffer
    // made in software (8) is copied as hardware (4) if the setting has changed since. The volume,
    // pan, frequency and 3D controls are kept.
    if (MakeBuffer((iSource->GetFlags() & ~kPlacementMask) | MixingFlag(), format, size, copy) !=
        snd::Result::Ok)
        return nullptr;
    int32_t volume = 0, pan = 0;
    uint32_t frequency = 0;
    // A value is carried over only if the original could report it, as a buffer may lack that
    // control.
    if (iSource->GetVolume(volume) == snd::Result::Ok)
        copy->SetVolume(volume);
    if (iSource->GetPan(pan) == snd::Result::Ok)
        copy->SetPan(pan);
    if (iSource->GetFrequency(frequency) == snd::Result::Ok)
        copy->SetFrequency(frequency);
    // A lock on a circular buffer can come back in two parts, the second holding what wraps past
    // the end. Locking from 0 over the full size should need just the first, but both are handled.
    void *from[2] = {}, *to[2] = {};
    uint32_t fromSize[2] = {}, toSize[2] = {};
    if (iSource->Lock(0, size, &from[0], &fromSize[0], &from[1], &fromSize[1], 0) != snd::Result::Ok)
        return nullptr;
    if (copy->Lock(0, size, &to[0], &toSize[0], &to[1], &toSize[1], 0) != snd::Result::Ok) {
        // The original is already locked here and has to be unlocked before leaving, or it would
        // stay locked after a failed copy.
        iSource->Unlock(from[0], fromSize[0], from[1], fromSize[1]);
        return nullptr;
    }
    for (int part = 0; part < 2; ++part)
        if (from[part] && to[part])
            std::memcpy(to[part], from[part], std::min(fromSize[part], toSize[part]));
    copy->Unlock(to[0], toSize[0], to[1], toSize[1]);
    iSource->Unlock(from[0], fromSize[0], from[1], fromSize[1]);
    return copy.release();
}

// Ends the ownership given out by CreateSource and DuplicateSource. The handle must not be used
// afterwards.
void ZMDirectSoundManager::ReleaseSource(ZMSOUNDHANDLE iSource) {
    if (!iSource)
        return;
    AsBuffer(iSource)->Stop();
    delete AsBuffer(iSource);
}

// What iSource means depends on iSound. With a sound it is a buffer; with null it is a
// ZMSoundMinion, whose own buffer is played. Passing a bare buffer with a null sound would read it
// as a minion.
ZMERROR ZMDirectSoundManager::Play(ZMObject *iSound, ZMSOUNDHANDLE iSource, BOOL iLoop) {
    if (!iSource)
        return ZMERR_OK;
    if (iSound) {
        // The id is listed once, however often the sound is played, since PostProcess would
        // otherwise update it twice a frame. Minions are kept in their own list and are not added.
        if (!m_Playing.IsHere(iSound->GetID()))
            m_Playing.PushBack(iSound->GetID());
        InternalPlay(iSource, iLoop);
    } else {
        InternalPlay(static_cast<ZMSoundMinion *>(iSource)->m_Source, iLoop);
    }
    return ZMERR_OK;
}

// Takes the buffer itself in either case, unlike Play. The sound's id is left in m_Playing until
// PostProcess finds it no longer playing.
void ZMDirectSoundManager::Stop(ZMObject *, ZMSOUNDHANDLE iSource) {
    if (iSource)
        InternalStop(iSource);
}

void ZMDirectSoundManager::InternalStop(ZMSOUNDHANDLE iSource) {
    if (iSource)
        AsBuffer(iSource)->Stop();
}

void ZMDirectSoundManager::InternalPlay(ZMSOUNDHANDLE iSource, BOOL iLoop) {
    if (iSource)
        AsBuffer(iSource)->Play(iLoop ? snd::kPlayLooping : 0);
}

void ZMDirectSoundManager::SetPlayPosition(ZMSOUNDHANDLE iSource, int iPosition) {
    // Negative positions are ignored, because the cast would turn -1 into 4294967295.
    if (iSource && iPosition >= 0)
        AsBuffer(iSource)->SetCurrentPosition(uint32_t(iPosition));
}

int ZMDirectSoundManager::GetPlayPosition(ZMSOUNDHANDLE iSource) {
    // Stays 0 for a null handle, so a caller can't tell that from a source at its start.
    uint32_t play = 0;
    if (iSource)
        AsBuffer(iSource)->GetCurrentPosition(&play, nullptr);
    return int(play);
}

// A null handle counts as not playing, which lets PositionMinions pass a minion's source without
// testing it.
BOOL ZMDirectSoundManager::IsPlaying(ZMSOUNDHANDLE iSource) {
    return iSource && (AsBuffer(iSource)->GetStatus() & snd::kStatusPlaying);
}

ZMERROR ZMDirectSoundManager::SetFormat(ZMSOUNDHANDLE iSource, ZMWaveFormat *iFormat) {
    if (!iSource || !iFormat)
        return ZMERR_INVALIDPARAMETER;
    return Code(AsBuffer(iSource)->SetFormat(ToPlatform(*iFormat)));
}

ZMERROR ZMDirectSoundManager::GetFormat(ZMSOUNDHANDLE iSource, ZMWaveFormat *oFormat) {
    if (!iSource || !oFormat)
        return ZMERR_INVALIDPARAMETER;
    snd::WaveFormat format;
    const snd::Result result = AsBuffer(iSource)->GetFormat(format);
    // The caller's format is written only on success and otherwise keeps its old contents.
    if (result == snd::Result::Ok)
        *oFormat = FromPlatform(format);
    return Code(result);
}

int ZMDirectSoundManager::GetBufferSize(ZMSOUNDHANDLE iSource) {
    return iSource ? int(AsBuffer(iSource)->GetSize()) : 0;
}

// Gives direct access to the samples. The range may come back in two parts when it wraps past the
// buffer's end, and both have to be returned through Unlock with their sizes.
ZMERROR ZMDirectSoundManager::Lock(ZMSOUNDHANDLE iSource, ZMDWORD iOffset, ZMDWORD iSize, void **oPart1,
                                   ZMDWORD *oSize1, void **oPart2, ZMDWORD *oSize2, ZMDWORD iFlags) {
    if (!iSource)
        return 1;
    // Sizes go through locals so that the caller may pass null for either one.
    uint32_t size1 = 0, size2 = 0;
    const snd::Result result =
        AsBuffer(iSource)->Lock(iOffset, iSize, oPart1, &size1, oPart2, &size2, iFlags);
    if (oSize1)
        *oSize1 = size1;
    if (oSize2)
        *oSize2 = size2;
    return Code(result);
}

ZMERROR ZMDirectSoundManager::Unlock(ZMSOUNDHANDLE iSource, void *iPart1, ZMDWORD iSize1, void *iPart2,
                                     ZMDWORD iSize2) {
    return iSource ? Code(AsBuffer(iSource)->Unlock(iPart1, iSize1, iPart2, iSize2)) : 1;
}

// A source's kind is fixed by the flags it was created with, so a change of type is only reported
// and the source stays as it is.
void ZMDirectSoundManager::SetType(ZMSOUNDHANDLE iSource, ZM_WAVESOUND_TYPE) {
    if (iSource)
        m_Context->OutputToConsole("Warning: DirectX SoundManager doesn't support on fly type changes", TRUE);
}

ZM_WAVESOUND_TYPE ZMDirectSoundManager::GetType(ZMSOUNDHANDLE iSource) {
    if (!iSource)
        return ZM_WAVESOUND_TYPE(0);
    // The type is not stored anywhere. It is read back from the buffer's 3D control, which
    // CreateSource gives to point sources.
    return AsBuffer(iSource)->Has3D() ? ZM_WAVESOUND_POINT : ZM_WAVESOUND_BACKGROUND;
}

// Settings.

void ZMDirectSoundManager::UpdateSettings(ZMSOUNDHANDLE iSource, ZMDWORD iMask,
                                          ZMWaveSoundSettings *ioSettings, BOOL iSet) {
    if (!iSource || !ioSettings)
        return;
    snd::Buffer *buffer = AsBuffer(iSource);
    snd::WaveFormat format;
    // The format supplies the recorded rate, against which pitch is measured in both directions.
    buffer->GetFormat(format);
    // Background sources can be panned in both implementations; point sources depend on the
    // implementation.
    const BOOL pans = PansPointSources() || !buffer->Has3D();
    if (iSet) {
        if (iMask & ZMSOUND_GAIN)
            buffer->SetVolume(ZMGainToDecibels(ioSettings->m_Gain));
        // Pitch is a factor on the recorded rate: 44100 at 0.5 plays at 22050. Being taken from
        // the format and not from the current frequency, repeated calls don't add up.
        if (iMask & ZMSOUND_PITCH)
            buffer->SetFrequency(uint32_t(float(format.samplesPerSecond) * ioSettings->m_Pitch));
        if ((iMask & ZMSOUND_PAN) && pans)
            buffer->SetPan(ZMPanToDecibels(ioSettings->m_Pan));
        return;
    }
    // Reading fills in the fields asked for and leaves a field alone if the buffer can't report
    // it. The rate is tested for 0 because it divides: 22050 / 44100 gives a pitch of 0.5.
    int32_t volume = 0, pan = 0;
    uint32_t frequency = 0;
    if ((iMask & ZMSOUND_GAIN) && buffer->GetVolume(volume) == snd::Result::Ok)
        ioSettings->m_Gain = ZMDecibelsToGain(volume);
    if ((iMask & ZMSOUND_PITCH) && buffer->GetFrequency(frequency) == snd::Result::Ok &&
        format.samplesPerSecond)
        ioSettings->m_Pitch = float(frequency) / float(format.samplesPerSecond);
    if ((iMask & ZMSOUND_PAN) && buffer->GetPan(pan) == snd::Result::Ok)
        ioSettings->m_Pan = ZMDecibelsToPan(pan);
}

// Works in both directions like UpdateSettings, with the mask choosing the groups. Background
// sources have no 3D side, so for them the call changes nothing, and on reading the caller's
// values stay as they were.
void ZMDirectSoundManager::Update3DSettings(ZMSOUNDHANDLE iSource, ZMDWORD iMask,
                                            ZMWaveSound3DSettings *ioSettings, BOOL iSet) {
    if (!iSource || !ioSettings || !AsBuffer(iSource)->Has3D())
        return;
    snd::Buffer *buffer = AsBuffer(iSource);
    ZMWaveSound3DSettings &s = *ioSettings;
    const uint32_t now = snd::kApplyImmediate;
    if (iSet) {
        if (iMask & ZMSOUND_3DCONE) {
            // Angles are whole numbers on the platform, so the fraction is lost: 45.7 is set, and
            // later read back, as 45.
            buffer->SetConeAngles(uint32_t(s.m_InAngle), uint32_t(s.m_OutAngle), now);
            buffer->SetConeOutsideVolume(ZMGainToDecibels(s.m_OutsideGain), now);
        }
        if (iMask & ZMSOUND_3DMINMAXDISTANCE) {
            buffer->SetMinDistance(s.m_MinDistance, now);
            buffer->SetMaxDistance(s.m_MaxDistance, now);
        }
        if (iMask & ZMSOUND_3DPOSITION)
            buffer->SetPosition(ToPlatform(s.m_Position), now);
        if (iMask & ZMSOUND_3DVELOCITY)
            buffer->SetVelocity(ToPlatform(s.m_Velocity), now);
        if (iMask & ZMSOUND_3DORIENTATION)
            buffer->SetConeOrientation(ToPlatform(s.m_OrientationDir), now);
        if (iMask & ZMSOUND_3DHEADRELATIVE)
            buffer->SetMode(s.m_HeadRelative ? snd::kMode3DHeadRelative : snd::kMode3DNormal, now);
        return;
    }
    if (iMask & ZMSOUND_3DCONE) {
        uint32_t inside = 0, outside = 0;
        int32_t volume = 0;
        buffer->GetConeAngles(inside, outside);
        buffer->GetConeOutsideVolume(volume);
        s.m_InAngle = float(inside);
        s.m_OutAngle = float(outside);
        s.m_OutsideGain = ZMDecibelsToGain(volume);
    }
    if (iMask & ZMSOUND_3DMINMAXDISTANCE) {
        buffer->GetMinDistance(s.m_MinDistance);
        buffer->GetMaxDistance(s.m_MaxDistance);
    }
    snd::Vector vector;
    if ((iMask & ZMSOUND_3DPOSITION) && buffer->GetPosition(vector) == snd::Result::Ok)
        s.m_Position = FromPlatform(vector);
    if ((iMask & ZMSOUND_3DVELOCITY) && buffer->GetVelocity(vector) == snd::Result::Ok)
        s.m_Velocity = FromPlatform(vector);
    if ((iMask & ZMSOUND_3DORIENTATION) && buffer->GetConeOrientation(vector) == snd::Result::Ok)
        s.m_OrientationDir = FromPlatform(vector);
    uint32_t mode = 0;
    // Any mode other than head-relative reads as FALSE.
    if ((iMask & ZMSOUND_3DHEADRELATIVE) && buffer->GetMode(mode) == snd::Result::Ok)
        s.m_HeadRelative = mode == snd::kMode3DHeadRelative;
}

// Distance, Doppler and roll-off go to the listener, while the global gain is the volume of the
// primary buffer. Changes apply at once, unlike the deferred ones of PositionListener.
void ZMDirectSoundManager::UpdateListenerSettings(ZMDWORD iMask, ZMListenerSettings *ioSettings, BOOL iSet) {
    // Testing the listener covers the primary buffer too: StartDevice takes the one from the
    // other, and EndDevice clears the listener first.
    if (!m_Listener || !ioSettings)
        return;
    ZMListenerSettings &s = *ioSettings;
    const uint32_t now = snd::kApplyImmediate;
    if (iSet) {
        if (iMask & ZMSOUND_LISTENERDISTANCE)
            m_Listener->SetDistanceFactor(s.m_DistanceFactor, now);
        if (iMask & ZMSOUND_LISTENERDOPPLER)
            m_Listener->SetDopplerFactor(s.m_DopplerFactor, now);
        if (iMask & ZMSOUND_LISTENERROLLOFF)
            m_Listener->SetRolloffFactor(s.m_RollOff, now);
        if (iMask & ZMSOUND_LISTENERGAIN) {
            m_Primary->SetVolume(ZMGainToDecibels(s.m_GlobalGain));
            // Tells OnReset to put back the volume found at start-up.
            m_GlobalGainChanged = TRUE;
        }
        return;
    }
    if (iMask & ZMSOUND_LISTENERDISTANCE)
        m_Listener->GetDistanceFactor(s.m_DistanceFactor);
    if (iMask & ZMSOUND_LISTENERDOPPLER)
        m_Listener->GetDopplerFactor(s.m_DopplerFactor);
    if (iMask & ZMSOUND_LISTENERROLLOFF)
        m_Listener->GetRolloffFactor(s.m_RollOff);
    int32_t volume = 0;
    // A primary volume of -2000 reads as a gain of 10^-1 = 0.1.
    if ((iMask & ZMSOUND_LISTENERGAIN) && m_Primary->GetVolume(volume) == snd::Result::Ok)
        s.m_GlobalGain = ZMDecibelsToGain(volume);
}
