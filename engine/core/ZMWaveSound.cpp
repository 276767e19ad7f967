// Wave sounds: construction, playing, settings and 3D placement.

#include "engine/core/ZMWaveSound.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMEntityLibraryLink.h"
#include "engine/core/ZMTimeManager.h"

ZM_DEFINE_CLASS(ZMWaveSound, ZMCID_WAVESOUND, "Wave Sound");

namespace {

const ZMGUID kParameterType(0x4BF74E5E, 0x45F409EF);
// Sound managers whose SetType changes a source's type in place.
constexpr ZMDWORD kCanChangeType = 1;

} // namespace

// This has to work on the class ID alone, as it concerns the class as a whole and not one sound.
void ZMWaveSound::Register() {
    ZMClassRegisterAssociatedParameter(m_ClassID, kParameterType);
    ZMClassNeedNotificationFrom(m_ClassID, ZMCID_BEOBJECT);
}

ZMWaveSound::ZMWaveSound(ZMContext *iContext, const char *iName) : ZMSound(iContext, iName) {
    // The pointer stays null without a context, or when the manager found is not a ZMSoundManager.
    // Methods that use it therefore test it first or rely on a caller that did.
    if (iContext)
        m_SoundManager = dynamic_cast<ZMSoundManager *>(iContext->GetManagerByGuid(ZM_SOUNDMANAGER_GUID));
}

ZMWaveSound::~ZMWaveSound() {
    ReleaseSource();
    ReleaseReader();
}

void ZMWaveSound::ReleaseSource() {
    // The handle can only be given back through the manager; without one it is just forgotten.
    if (m_Source && m_SoundManager)
        m_SoundManager->ReleaseSource(m_Source);
    m_Source = nullptr;
}

void ZMWaveSound::ReleaseReader() {
    if (m_SoundReader)
        m_SoundReader->Release();
    m_SoundReader = nullptr;
    // The memory is cleared after the reader has been released, so that it outlasts the reader.
    m_ReaderMemory.clear();
}

// Call this only while a reader exists, since it is released without a null test. Afterwards the
// sound has neither reader nor source, which is why callers look at m_Source again after working
// with the reader.
void ZMWaveSound::ReaderFailed() {
    if (m_Context)
        m_Context->OutputToConsoleExBeep("SoundReader Error : %s",
                                         GetSoundFileName() ? GetSoundFileName() : "");
    ZMSoundReader *reader = m_SoundReader;
    // The member is cleared before Release, so an exception from it cannot leave the sound holding
    // a reader that has already failed.
    m_SoundReader = nullptr;
    try {
        reader->Release();
    } catch (...) {
        // A reader that fails even to go is only forgotten.
    }
    m_ReaderMemory.clear();
    ReleaseSource();
}

BOOL ZMWaveSound::IsStreaming() const {
    // Both bits are compared at once: a sound counts as streaming only with FILESTREAMED set and
    // FULLYBUFFERED clear. A file marked as streamed but fully buffered is handled as an ordinary
    // sound.
    return (m_State & (ZMWAVESOUND_FILESTREAMED | ZMWAVESOUND_FULLYBUFFERED)) == ZMWAVESOUND_FILESTREAMED;
}

ZM_WAVESOUND_TYPE ZMWaveSound::TypeBits() const {
    return IsPointSound() ? ZM_WAVESOUND_POINT : ZM_WAVESOUND_BACKGROUND;
}

ZMERROR ZMWaveSound::SetSoundFileName(const char *iName) {
    if (!iName)
        return ZMERR_INVALIDPARAMETER;
    // Only the name changes here; an existing source and reader carry on until the sound is
    // recreated.
    StoreResolvedFileName(iName);
    return ZMERR_OK;
}

// Playing.

void ZMWaveSound::StopNow() {
    // Neither the manager nor the source is tested here, so callers must have done it. The STOPPED
    // bit set below makes the next Play rewind first.
    m_SoundManager->StopAndRewind(this, m_Source);
    CallReader([](ZMSoundReader &iReader) { iReader.Stop(); });
    m_State |= ZMWAVESOUND_STOPPED;
}

void ZMWaveSound::Play(float iFadeIn, float iFinalGain) {
    if (!m_SoundManager)
        return;
    // The source is made on demand; if that fails, Play gives up without touching any state.
    if (!m_Source)
        Recreate(FALSE);
    if (!m_Source)
        return;
    // A fade still running from an earlier Play or Stop is dropped before the new one is set up.
    m_State &= ~ZMWAVESOUND_FADE;
    m_CurrentTime = 0;
    m_FadeTime = iFadeIn;
    if (iFadeIn > 0) {
        m_State |= ZMWAVESOUND_FADEIN;
        // iFinalGain counts only with a fade-in. It becomes the level that UpdateFade climbs to,
        // while the source itself starts silent.
        m_Gain = iFinalGain;
        SendGain(0);
    }
    // This must come before the streaming branch, because Rewind clears the pending-block bit and
    // would throw away a block decoded below.
    if (m_State & ZMWAVESOUND_STOPPED)
        Rewind();
    m_State &= ~ZMWAVESOUND_PAUSED;
    if (IsStreaming()) {
        // Starting from an error means that playback is not begun unless the reader's Play was
        // reached and returned ZMERR_OK.
        ZMERROR started = ZMERR_INVALIDPARAMETER;
        // A block the reader decodes here is written first by the stream
        // step; a block already waiting is not decoded over.
        CallReader([&](ZMSoundReader &iReader) {
            if (!(m_State & ZMWAVESOUND_STREAMBLOCKPENDING) && iReader.Decode() == ZMSOUNDREADER_DATAREADY)
                m_State |= ZMWAVESOUND_STREAMBLOCKPENDING;
            started = iReader.Play();
        });
        if (started != ZMERR_OK)
            return;
        // The first data is written before the source starts. The source is tested again
        // afterwards because a reader failure releases it.
        UpdateStream();
        if (m_Source)
            m_SoundManager->Play(this, m_Source, TRUE);
        return;
    }
    if (m_State & ZMWAVESOUND_REWINDONPLAY)
        Rewind();
    // A streamed source above is always played looping; only here does the sound's own loop mode
    // reach the manager.
    m_SoundManager->Play(this, m_Source, GetLoopMode());
}

void ZMWaveSound::Stop(float iFadeOut) {
    if (!m_Source || !m_SoundManager)
        return;
    if (iFadeOut == 0)
        StopNow();
    if (m_State & ZMWAVESOUND_FADEIN) {
        // The fade-out goes on from the level the fade-in has reached.
        const float duration = iFadeOut + m_CurrentTime;
        // Fading out uses 1 - m_CurrentTime / m_FadeTime, so the time is converted to keep the
        // level. With a fade-in at 250 of 1000 and iFadeOut 500, the duration is 750 and the new
        // time 562.5, which gives 1 - 0.75 = 0.25, the level already reached.
        m_CurrentTime = duration * (m_FadeTime - m_CurrentTime) / m_FadeTime;
        m_FadeTime = duration;
        m_State &= ~ZMWAVESOUND_FADEIN;
    } else {
        m_CurrentTime = 0;
        m_FadeTime = iFadeOut;
    }
    if (m_FadeTime > 0)
        m_State |= ZMWAVESOUND_FADEOUT;
    m_State &= ~ZMWAVESOUND_PAUSED;
}

void ZMWaveSound::UpdateFade() {
    if (!(m_State & ZMWAVESOUND_FADE) || !m_SoundManager)
        return;
    ZMTimeManager *time = m_Context ? m_Context->GetTimeManager() : nullptr;
    // Without a time manager the fade stands still.
    m_CurrentTime += time ? time->m_LastDeltaTime : 0;
    // Clamping makes the last step land exactly on the end value instead of overshooting it.
    if (m_CurrentTime > m_FadeTime)
        m_CurrentTime = m_FadeTime;
    // The test on m_FadeTime avoids a division by zero and treats an empty fade as finished. With
    // m_Gain 0.8, a quarter of the way through, a fade-in sends 0.2 and a fade-out 0.6.
    const float done = m_FadeTime > 0 ? m_CurrentTime / m_FadeTime : 1.0f;
    SendGain(m_State & ZMWAVESOUND_FADEIN ? m_Gain * done : m_Gain * (1.0f - done));
    if (m_CurrentTime < m_FadeTime)
        return;
    // The source is stopped only when a fade-out has run its course; a finished fade-in simply
    // leaves the sound playing at m_Gain.
    if ((m_State & ZMWAVESOUND_FADEOUT) && m_Source)
        StopNow();
    m_State &= ~ZMWAVESOUND_FADE;
}

void ZMWaveSound::Pause() {
    if (!m_Source || !m_SoundManager)
        return;
    // The reader is paused before the source. STOPPED is not set, so a later Play does not rewind
    // on that account.
    if (IsStreaming())
        CallReader([](ZMSoundReader &iReader) { iReader.Pause(); });
    if (m_Source)
        m_SoundManager->Stop(this, m_Source);
    m_State |= ZMWAVESOUND_PAUSED;
}

void ZMWaveSound::Resume() {
    if (!m_Source || !m_SoundManager)
        return;
    if (IsStreaming()) {
        CallReader([](ZMSoundReader &iReader) { iReader.Resume(); });
        // The reader call may have ended in ReaderFailed, which drops the source.
        if (m_Source)
            m_SoundManager->Play(this, m_Source, TRUE);
    } else {
        m_SoundManager->Play(this, m_Source, GetLoopMode());
    }
    m_State &= ~ZMWAVESOUND_PAUSED;
}

void ZMWaveSound::Rewind() {
    if (!m_Source || !m_SoundManager)
        return;
    m_SoundManager->SetPlayPosition(m_Source, 0);
    if (IsStreaming()) {
        CallReader([](ZMSoundReader &iReader) { iReader.Seek(0); });
        // A block decoded before the seek belongs to the old position and must not be written
        // after it. The write position and the counters start over together for the same reason.
        m_State &= ~ZMWAVESOUND_STREAMBLOCKPENDING;
        m_WritePosition = -1;
        m_DataWritten = m_DataPlayed = m_OldPlayPosition = 0;
    }
    m_State &= ~ZMWAVESOUND_STOPPED;
}

BOOL ZMWaveSound::IsPlaying() {
    return m_SoundManager && m_Source ? m_SoundManager->IsPlaying(m_Source) : FALSE;
}

ZMSOUNDHANDLE ZMWaveSound::PlayMinion(BOOL iBackground, ZM3dEntity *iEntity, YxVector *iPosition,
                                      YxVector *iDirection, float iMinimumDelay, float iGain) {
    // Unlike Play, this does not create a source: a sound that has none yet yields no minion.
    if (!m_SoundManager || !m_Source || (m_State & ZMWAVESOUND_NOMINION))
        return nullptr;
    if (IsStreaming()) {
        if (m_Context)
            m_Context->OutputToConsole("Cannot Play instances of streamed sounds.", FALSE);
        return nullptr;
    }
    ZMSoundMinion *minion = m_SoundManager->CreateMinion(m_Source, iMinimumDelay);
    if (!minion)
        return nullptr;
    ZMSOUNDHANDLE copy = minion->m_Source;
    minion->m_OriginalSound = GetID();
    const ZM_WAVESOUND_TYPE type = iBackground ? ZM_WAVESOUND_BACKGROUND : ZM_WAVESOUND_POINT;
    if (m_SoundManager->GetType(copy) != type)
        m_SoundManager->SetType(copy, type);
    // The copy takes over this sound's current settings, with only the gain replaced by iGain.
    ZMWaveSoundSettings general =
        ReadSettings(iBackground ? ZMSOUND_BACKGROUND_SETTINGS : ZMSOUND_POINT_SETTINGS);
    general.m_Gain = iGain;
    if (iBackground) {
        m_SoundManager->UpdateSettings(copy, ZMSOUND_GAIN, &general, TRUE);
    } else {
        m_SoundManager->UpdateSettings(copy, ZMSOUND_POINT_SETTINGS, &general, TRUE);
        ZMObject *entity = ZMEntityObject(iEntity);
        minion->m_Entity = entity ? entity->GetID() : 0;
        // Position and direction are given relative to iEntity; left out, they become the origin
        // and the positive z axis.
        minion->m_Position = iPosition ? *iPosition : YxVector(0, 0, 0);
        minion->m_Direction = iDirection ? *iDirection : YxVector(0, 0, 1);
        ZMWaveSound3DSettings placed = Read3DSettings(ZMSOUND_3DSETTINGS);
        ZMEntityTransform(iEntity, &placed.m_Position, minion->m_Position);
        ZMEntityTransformVector(iEntity, &placed.m_OrientationDir, minion->m_Direction);
        // The last position starts at the place just computed, so the first movement is measured
        // from there and not from the origin.
        minion->m_LastPosition = placed.m_Position;
        m_SoundManager->Update3DSettings(copy, ZMSOUND_3DSETTINGS, &placed, TRUE);
    }
    m_SoundManager->SetPlayPosition(copy, 0);
    // With a null sound, the handle passed is the minion itself, not its source. The caller
    // receives the source handle instead.
    m_SoundManager->Play(nullptr, reinterpret_cast<ZMSOUNDHANDLE>(minion), FALSE);
    return copy;
}

// Modes.

void ZMWaveSound::SetLoopMode(BOOL iLoop) {
    if (iLoop)
        m_State |= ZMWAVESOUND_LOOPED;
    else
        m_State &= ~ZMWAVESOUND_LOOPED;
    // For a stream only the state bit changes, as its source loops in any case. IsPlaying is false
    // without a manager or source, so the call below needs no further test.
    if (!IsStreaming() && IsPlaying())
        m_SoundManager->Play(this, m_Source, iLoop);
}

ZMERROR ZMWaveSound::SetFileStreaming(BOOL iStreaming, BOOL iRecreate) {
    if (iStreaming)
        m_State |= ZMWAVESOUND_FILESTREAMED;
    else
        m_State &= ~ZMWAVESOUND_FILESTREAMED;
    // Without iRecreate the new mode is only noted in the state, and the existing source is left
    // as it was built.
    return iRecreate ? Recreate(FALSE) : ZMERR_OK;
}

void ZMWaveSound::SetType(ZM_WAVESOUND_TYPE iType) {
    if (!m_SoundManager || iType == TypeBits())
        return;
    // Settings are saved before the type bits change, because StoreSourceSettings chooses what to
    // read by the present type.
    StoreSourceSettings();
    // The enum values are themselves state bits within ZMWAVESOUND_TYPEMASK, so they can be merged
    // in directly.
    m_State = (m_State & ~ZMWAVESOUND_TYPEMASK) | iType;
    if (m_SoundManager->GetCapabilities() & kCanChangeType) {
        if (m_Source)
            m_SoundManager->SetType(m_Source, iType);
    } else {
        Recreate(FALSE);
    }
}

ZM_WAVESOUND_TYPE ZMWaveSound::GetType() {
    if (!m_SoundManager)
        return ZM_WAVESOUND_BACKGROUND;
    // An existing source is asked for its real type; the state bits answer only when there is
    // none.
    return m_Source ? m_SoundManager->GetType(m_Source) : TypeBits();
}

// Settings.

void ZMWaveSound::SendSettings(ZMDWORD iMask, const ZMWaveSoundSettings &iSettings) {
    // UpdateSettings takes a pointer it may write through, hence the local copy. The mask selects
    // the fields that count, and the last argument chooses writing (TRUE) or reading (FALSE).
    // Without a source the values are dropped.
    ZMWaveSoundSettings settings = iSettings;
    if (m_SoundManager && m_Source)
        m_SoundManager->UpdateSettings(m_Source, iMask, &settings, TRUE);
}

void ZMWaveSound::Send3DSettings(ZMDWORD iMask, const ZMWaveSound3DSettings &iSettings) {
    ZMWaveSound3DSettings settings = iSettings;
    if (m_SoundManager && m_Source)
        m_SoundManager->Update3DSettings(m_Source, iMask, &settings, TRUE);
}

ZMWaveSoundSettings ZMWaveSound::ReadSettings(ZMDWORD iMask) {
    // The stored settings are the starting point, so without a source they are the answer, and
    // fields outside the mask also come from them.
    ZMWaveSoundSettings settings = m_StoredSettings;
    if (m_SoundManager && m_Source)
        m_SoundManager->UpdateSettings(m_Source, iMask, &settings, FALSE);
    return settings;
}

ZMWaveSound3DSettings ZMWaveSound::Read3DSettings(ZMDWORD iMask) {
    ZMWaveSound3DSettings settings = m_Stored3DSettings;
    if (m_SoundManager && m_Source)
        m_SoundManager->Update3DSettings(m_Source, iMask, &settings, FALSE);
    return settings;
}

void ZMWaveSound::SendGain(float iGain) {
    // The other fields keep their defaults, which do no harm since the mask names only the gain.
    // The other single-value setters work the same way.
    ZMWaveSoundSettings settings;
    settings.m_Gain = iGain;
    SendSettings(ZMSOUND_GAIN, settings);
}

void ZMWaveSound::SetGain(float iGain) {
    // m_Gain is remembered separately because UpdateFade scales it; SendGain alone, as used during
    // fades, leaves it untouched.
    m_Gain = iGain;
    SendGain(iGain);
}

void ZMWaveSound::SetPitch(float iPitch) {
    ZMWaveSoundSettings settings;
    settings.m_Pitch = iPitch;
    SendSettings(ZMSOUND_PITCH, settings);
}

float ZMWaveSound::GetPitch() {
    // Without a manager the pitch is reported as 1, whatever is stored.
    return m_SoundManager ? ReadSettings(ZMSOUND_PITCH).m_Pitch : 1.0f;
}

void ZMWaveSound::SetPriority(float iPriority) {
    ZMWaveSoundSettings settings;
    settings.m_Priority = iPriority;
    SendSettings(ZMSOUND_PRIORITY, settings);
}

float ZMWaveSound::GetPriority() {
    return ReadSettings(ZMSOUND_PRIORITY).m_Priority;
}

void ZMWaveSound::SetPan(float iPan) {
    ZMWaveSoundSettings settings;
    settings.m_Pan = iPan;
    SendSettings(ZMSOUND_PAN, settings);
}

float ZMWaveSound::GetPan() {
    return ReadSettings(ZMSOUND_PAN).m_Pan;
}

void ZMWaveSound::SetCone(float iInAngle, float iOutAngle, float iOutsideGain) {
    ZMWaveSound3DSettings settings;
    settings.m_InAngle = iInAngle;
    settings.m_OutAngle = iOutAngle;
    settings.m_OutsideGain = iOutsideGain;
    Send3DSettings(ZMSOUND_3DCONE, settings);
}

void ZMWaveSound::GetCone(float *oInAngle, float *oOutAngle, float *oOutsideGain) {
    ZMWaveSound3DSettings settings = Read3DSettings(ZMSOUND_3DCONE);
    // Each output pointer may be null when the caller does not want that value.
    if (oInAngle)
        *oInAngle = settings.m_InAngle;
    if (oOutAngle)
        *oOutAngle = settings.m_OutAngle;
    if (oOutsideGain)
        *oOutsideGain = settings.m_OutsideGain;
}

void ZMWaveSound::SetMinMaxDistance(float iMinDistance, float iMaxDistance, WORD iMuteAfterMax) {
    ZMWaveSound3DSettings settings;
    settings.m_MinDistance = iMinDistance;
    settings.m_MaxDistance = iMaxDistance;
    settings.m_MuteAfterMax = iMuteAfterMax;
    Send3DSettings(ZMSOUND_3DMINMAXDISTANCE, settings);
}

void ZMWaveSound::GetMinMaxDistance(float *oMinDistance, float *oMaxDistance, WORD *oMuteAfterMax) {
    ZMWaveSound3DSettings settings = Read3DSettings(ZMSOUND_3DMINMAXDISTANCE);
    if (oMinDistance)
        *oMinDistance = settings.m_MinDistance;
    if (oMaxDistance)
        *oMaxDistance = settings.m_MaxDistance;
    if (oMuteAfterMax)
        *oMuteAfterMax = settings.m_MuteAfterMax;
}

void ZMWaveSound::SetVelocity(const YxVector &iVelocity) {
    ZMWaveSound3DSettings settings;
    settings.m_Velocity = iVelocity;
    Send3DSettings(ZMSOUND_3DVELOCITY, settings);
}

void ZMWaveSound::GetVelocity(YxVector &oVelocity) {
    oVelocity = Read3DSettings(ZMSOUND_3DVELOCITY).m_Velocity;
}

void ZMWaveSound::SetOrientation(const YxVector &iDirection, const YxVector &iUp) {
    ZMWaveSound3DSettings settings;
    settings.m_OrientationDir = iDirection;
    settings.m_OrientationUp = iUp;
    Send3DSettings(ZMSOUND_3DORIENTATION, settings);
}

void ZMWaveSound::GetOrientation(YxVector &oDirection, YxVector &oUp) {
    ZMWaveSound3DSettings settings = Read3DSettings(ZMSOUND_3DORIENTATION);
    oDirection = settings.m_OrientationDir;
    oUp = settings.m_OrientationUp;
}

void ZMWaveSound::StoreSourceSettings() {
    if (!m_SoundManager || !m_Source) {
        // With no source to read, the stored settings return to their defaults, so older values
        // are not carried over.
        m_StoredSettings = ZMWaveSoundSettings();
        m_Stored3DSettings = ZMWaveSound3DSettings();
        return;
    }
    m_SoundManager->UpdateSettings(m_Source,
                                   IsPointSound() ? ZMSOUND_POINT_SETTINGS : ZMSOUND_BACKGROUND_SETTINGS,
                                   &m_StoredSettings, FALSE);
    // A background sound leaves m_Stored3DSettings as it was, because its source is not asked for
    // placement.
    if (IsPointSound())
        m_SoundManager->Update3DSettings(m_Source, ZMSOUND_3DSETTINGS, &m_Stored3DSettings, FALSE);
}

// Writes the stored settings to the present source, the reverse of StoreSourceSettings, so that
// they can pass from one source to the next.
void ZMWaveSound::ApplyStoredSettings() {
    if (!m_SoundManager || !m_Source)
        return;
    m_SoundManager->UpdateSettings(m_Source, ZMSOUND_BACKGROUND_SETTINGS, &m_StoredSettings, TRUE);
    m_SoundManager->Update3DSettings(m_Source, ZMSOUND_3DSETTINGS, &m_Stored3DSettings, TRUE);
}

// 3D placement.

ZM3dEntity *ZMWaveSound::GetAttachedEntity() const {
    // Only the entity's ID is kept, with 0 for none, and it is looked up on each call, so no
    // pointer to a deleted entity is held.
    return m_AttachedEntity && m_Context ? ZMObjectEntity(m_Context->GetObject(m_AttachedEntity)) : nullptr;
}

void ZMWaveSound::PositionSound(ZM3dEntity *iEntity, YxVector *iPosition, YxVector *iDirection,
                                BOOL iCommit) {
    ZMObject *entity = ZMEntityObject(iEntity);
    // A null entity detaches the sound, whereas a null position or direction keeps the previous
    // one.
    m_AttachedEntity = entity ? entity->GetID() : 0;
    if (iPosition)
        m_Position = *iPosition;
    if (iDirection)
        m_Direction = *iDirection;
    m_State |= ZMWAVESOUND_POSITIONED;
    if (iCommit)
        UpdatePosition(0);
}

// iFrameTime is in milliseconds. A move of 0.5 units in a step of 20 gives 0.5 * 1000 / 20 = 25
// units per second.
void ZMWaveSound::UpdatePosition(float iFrameTime) {
    ZM3dEntity *entity = GetAttachedEntity();
    // The orientation is read first to keep the up vector, since it is sent back below along with
    // the new direction.
    ZMWaveSound3DSettings placed = Read3DSettings(ZMSOUND_3DORIENTATION);
    ZMEntityTransform(entity, &placed.m_Position, m_Position);
    ZMEntityTransformVector(entity, &placed.m_OrientationDir, m_Direction);
    // A zero direction cannot be normalized and is passed on as it is.
    if (placed.m_OrientationDir.SquareMagnitude() > 0)
        placed.m_OrientationDir.Normalize();
    // Units per second; a step without duration (a commit) gives no motion.
    placed.m_Velocity =
        iFrameTime > 0 ? (placed.m_Position - m_OldPosition) * (1000.0f / iFrameTime) : YxVector(0, 0, 0);
    Send3DSettings(ZMSOUND_3DPOSITION | ZMSOUND_3DVELOCITY | ZMSOUND_3DORIENTATION, placed);
    // Saved on every call, commits included, so the next step measures its motion from this place.
    m_OldPosition = placed.m_Position;
}

void ZMWaveSound::GetSound3DInformation(YxVector &oPosition, YxVector &oDirection, float &oDistance) {
    // These are the values as given to PositionSound, relative to the attached entity if there is
    // one, not world coordinates.
    oPosition = m_Position;
    oDirection = m_Direction;
    ZM3dEntity *listener = m_SoundManager ? m_SoundManager->GetListener() : nullptr;
    // Without a listener oDistance is not written, so the caller should set it beforehand.
    if (!listener)
        return;
    YxVector heard;
    // The position is taken from the attached entity's space into the listener's, where the
    // listener is the origin, so the vector's length is the distance.
    ZMEntityInverseTransform(listener, &heard, m_Position, GetAttachedEntity());
    oDistance = heard.Magnitude();
}
