// The sound manager's life cycle: start-up, the frame, reset, pause, play,
// scene launch and deletions.

#include "plugins/managers/ZMDirectSoundManager.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMLog.h"
#include "engine/core/ZMTimeManager.h"
#include "engine/core/ZMVariableManager.h"
#include "engine/core/ZMWaveSound.h"
#include "foundation/log/YxLogger.h"
#include "foundation/system/YxOperatingSystem.h"
#include "render/entities/ZM3dEntity.h"

#include <cmath>
#include <string>

namespace {

// The constructor binds and the destructor unbinds under these exact strings, so both sides must
// use the same constant.
const char kMixingMethod[] = "Sounds/Mixing Method";
const char kMuteAfterMax[] = "Sounds/Mute 3D Sounds After Max Distance";
// These three values are more than menu entries: ZMDirectSoundManager7 puts the chosen number
// straight into its buffer flags.
constexpr int kSoftware = 8;
constexpr int kManaged = 0x40000;
constexpr int kHardware = 4;
// Bits tested in the context's starting flags, unrelated to the buffer flags above.
constexpr int kDisableSound = 1;
constexpr int kDoWarn = 4;
constexpr ZMDWORD kPrimaryFlags = snd::kBufferPrimary | snd::kBufferControl3D | snd::kBufferControlVolume;

snd::Vector ToPlatform(const YxVector &iVector) {
    return {iVector.x, iVector.y, iVector.z};
}

snd::Vector Row(const YxMatrix &iMatrix, int iRow) {
    return {iMatrix[iRow].x, iMatrix[iRow].y, iMatrix[iRow].z};
}

// Units per second of a frame's motion; a frame without duration gives none.
YxVector Velocity(const YxVector &iMotion, float iFrameMs) {
    // The factor 1000 is there because frame times are in milliseconds: 0.5 units in 20 ms gives
    // 0.5 * 50 = 25 units per second.
    return iFrameMs > 0 ? iMotion * (1000.0f / iFrameMs) : YxVector(0, 0, 0);
}

} // namespace

// A gain of 0.5 gives log10(0.5) * 2000 = -602. Zero and negative gains take the early return
// because they have no logarithm, and very small ones are held at the minimum.
int ZMGainToDecibels(float iGain) {
    if (iGain <= 0)
        return snd::kVolumeMin;
    return std::max(snd::kVolumeMin, int(std::log10(iGain) * 2000.0f));
}

// Inverse of ZMGainToDecibels: -602 gives 10^(-0.301), about 0.5. The silent value -10000 becomes
// exactly 0 instead of a tiny remainder, and values above 0 read as full gain.
float ZMDecibelsToGain(int iValue) {
    if (iValue < -9999)
        return 0.0f;
    if (iValue > 0)
        return 1.0f;
    return std::pow(10.0f, float(iValue) * 0.0005f);
}

// The sign tells the side and the size tells how far the opposite side is attenuated: 0.5 gives
// 602, -0.5 gives -602, and the ends 1 and -1 give 10000 and -10000.
int ZMPanToDecibels(float iPan) {
    if (iPan == 0)
        return 0;
    return iPan > 0 ? -ZMGainToDecibels(1.0f - iPan) : ZMGainToDecibels(iPan + 1.0f);
}

// Undoes ZMPanToDecibels: -602 gives 0.5 - 1 = -0.5, 602 gives 1 - 0.5 = 0.5, and 0 comes back as
// a centred 0.
float ZMDecibelsToPan(int iValue) {
    return iValue <= 0 ? ZMDecibelsToGain(iValue) - 1.0f : 1.0f - ZMDecibelsToGain(-iValue);
}

ZMDirectSoundManager::ZMDirectSoundManager(ZMContext *iContext)
    : ZMSoundManager(iContext, "DirectX Sound Manager") {
    // Builds "enum:8=Software;262144=Managed;4=Hardware" from the constants, so that the choices
    // offered can't drift from the values used.
    const std::string representation = "enum:" + std::to_string(kSoftware) + "=Software;" +
                                       std::to_string(kManaged) + "=Managed;" + std::to_string(kHardware) +
                                       "=Hardware";
    // The text is held in a member, so the pointer given to Bind outlasts this constructor, which
    // the local string does not.
    m_MixingRepresentation = representation.c_str();
    ZMVariableManager *variables = iContext->GetVariableManager();
    variables->Bind(kMixingMethod, &m_MixingMethod, kSoftware, 12, m_MixingRepresentation.CStr(),
                    "Sound Mixing Method.");
    variables->Bind(kMuteAfterMax, &m_MuteAfterMax, 0, 0,
                    "bool:", "Enable mute after max distance for 3D sound created in software mixing method");
    iContext->RegisterNewManager(this);
}

ZMDirectSoundManager::~ZMDirectSoundManager() {
    // The bound variables point at members of this object, so they must be unbound before it goes.
    if (ZMVariableManager *variables = m_Context->GetVariableManager()) {
        variables->UnBind(kMixingMethod);
        variables->UnBind(kMuteAfterMax);
    }
    // Minions hold buffers of the device and so go before it.
    ReleaseMinions();
    EndDevice();
}

BOOL ZMDirectSoundManager::SoundDisabled() const {
    return (m_Context->GetStartingFlags() & kDisableSound) != 0;
}

// The list holds ids and not pointers, so a deleted sound shows up here as null. Callers have to
// test the result.
ZMWaveSound *ZMDirectSoundManager::ListedSound(int iIndex) const {
    return dynamic_cast<ZMWaveSound *>(m_Context->GetObject(m_Playing[iIndex]));
}

// Start and end.

void ZMDirectSoundManager::ShowWarning(const char *iText) {
    YxMessageBox(m_Context->GetMainWindow(), iText, "Warning", 0);
}

// Common exit for a failed start. It takes down whatever StartDevice had made so far, which leaves
// IsInitialized false and CreateSource refusing. A null text fails without a box.
ZMERROR ZMDirectSoundManager::Fail(const char *iText, ZMERROR iResult) {
    if (iText && (m_Context->GetStartingFlags() & kDoWarn))
        ShowWarning(iText);
    EndDevice();
    return iResult;
}

// Opens the device, takes the primary buffer and its listener, then sets the mixing format. The
// order matters: the primary buffer comes from the device, and changing its format calls for the
// priority level asked for first.
ZMERROR ZMDirectSoundManager::StartDevice() {
    snd::Result result = snd::CreateDevice(m_Device);
    if (result != snd::Result::Ok)
        return Fail("DirectX Sound Engine Initialization Failed", ZMERROR(result));
    result = m_Device->SetCooperativeLevel(m_Context->GetMainWindow(), snd::kCooperativePriority);
    if (result != snd::Result::Ok)
        return Fail("DirectX Coop level failed", ZMERROR(result));
    snd::BufferDesc primary;
    primary.descSize = DescriptionSize();
    primary.flags = kPrimaryFlags;
    result = m_Device->CreateBuffer(primary, m_Primary);
    if (result != snd::Result::Ok)
        return Fail("DirectX primary buffer failed", ZMERROR(result));
    // The starting volume is remembered so that OnReset can undo a global gain set by the
    // composition.
    int32_t volume = 0;
    m_Primary->GetVolume(volume);
    m_PrimaryVolume = volume;
    // The listener belongs to the primary buffer. This pointer is borrowed and must not outlive
    // it.
    m_Listener = m_Primary->GetListener();
    if (!m_Listener)
        return Fail("DirectX listener failed", ZMERROR(snd::Result::Failed));
    // The fields depend on one another: 2 channels of 16 bits make a block of 4 bytes, and 44100 *
    // 4 = 176400 bytes per second.
    snd::WaveFormat format;
    format.channels = 2;
    format.samplesPerSecond = 44100;
    format.bytesPerSecond = 176400;
    format.blockAlign = 4;
    format.bitsPerSample = 16;
    result = m_Primary->SetFormat(format);
    switch (result) {
    case snd::Result::Ok:
        return ZMERR_OK;
    case snd::Result::NotImplemented:
    // The results grouped here end the start without a box, and others show one. In both cases the
    // device is closed and the code returned.
    case snd::Result::OutOfMemory:
    case snd::Result::InvalidParam:
    case snd::Result::BadFormat:
    case snd::Result::PriorityNeeded:
    case snd::Result::Uninitialized:
        return Fail(nullptr, ZMERROR(result));
    default:
        return Fail("DirectX set format failed", ZMERROR(result));
    }
}

// Needs a working device and primary buffer, so OnZMInit calls it after StartDevice has succeeded.
// Wave sounds that already exist in the context get their sources made again here.
void ZMDirectSoundManager::StartSources() {
    AfterSourcesReset();
    if (const XArray<ZM_ID> *sounds = m_Context->GetObjectsListByClassID(ZMCID_WAVESOUND))
        for (int i = 0; i < sounds->Size(); ++i)
            if (auto *sound = dynamic_cast<ZMWaveSound *>(m_Context->GetObject((*sounds)[i])))
                sound->Recreate(FALSE);
    m_KeepAlive.reset();
    // One second of mono 8-bit sound, 8000 bytes at 8000 bytes per second, looped at minimum
    // volume. If the buffer is refused, start-up carries on without it.
    ZMWaveFormat quiet = {ZM_WAVE_FORMAT_PCM, 1, 8000, 8000, 1, 8, 0};
    m_KeepAlive.reset(static_cast<snd::Buffer *>(CreateSource(ZM_WAVESOUND_BACKGROUND, &quiet, 8000, FALSE)));
    if (m_KeepAlive) {
        m_KeepAlive->SetVolume(snd::kVolumeMin);
        m_KeepAlive->Play(snd::kPlayLooping);
    }
    m_Primary->Play(snd::kPlayLooping);
}

ZMERROR ZMDirectSoundManager::OnZMInit() {
    // With sound disabled no device is opened and this still counts as success. CreateSource then
    // refuses by the same flag.
    if (SoundDisabled())
        return ZMERR_OK;
    ZMERROR result = StartDevice();
    if (result != ZMERR_OK) {
        // Every source creation now yields null: the composition plays on,
        // silent.
        YxLogger::Instance()
            ->SetSource(ZMGetLogCategory(), YXLOG_WARNING, __LINE__, __FILE__)
            ->Report("No sound device could be opened (error %d): playing without sound", int(result));
        return result;
    }
    StartSources();
    return ZMERR_OK;
}

// Buffers go before the device that made them, and the borrowed listener pointer is cleared before
// its primary buffer. Fail, OnZMEnd and the destructor all come here, so it has to cope with a
// half-started or already closed device.
void ZMDirectSoundManager::EndDevice() {
    m_KeepAlive.reset();
    m_Listener = nullptr;
    if (m_Primary)
        m_Primary->Stop();
    m_Primary.reset();
    m_Device.reset();
}

ZMERROR ZMDirectSoundManager::OnZMEnd() {
    if (SoundDisabled())
        return ZMERR_OK;
    // The sounds hold handles to buffers of this device, so they give them up before it closes.
    if (const XArray<ZM_ID> *sounds = m_Context->GetObjectsListByClassID(ZMCID_WAVESOUND))
        for (int i = 0; i < sounds->Size(); ++i)
            if (auto *sound = dynamic_cast<ZMWaveSound *>(m_Context->GetObject((*sounds)[i])))
                sound->ReleaseSource();
    EndDevice();
    return ZMERR_OK;
}

// The frame.

void ZMDirectSoundManager::PositionMinions(BOOL &ioActivity) {
    const float frame = m_Context->GetTimeManager() ? m_Context->GetTimeManager()->GetLastDeltaTime() : 0;
    for (int i = 0; i < m_Minions.Size(); ++i) {
        ZMSoundMinion *minion = m_Minions[i];
        if (!IsPlaying(minion->m_Source))
            continue;
        // Set before the entity is looked up: a playing minion without an entity still needs the
        // listener kept up to date.
        ioActivity = TRUE;
        auto *entity = dynamic_cast<ZM3dEntity *>(m_Context->GetObject(minion->m_Entity));
        auto *buffer = static_cast<snd::Buffer *>(minion->m_Source);
        if (!entity)
            continue;
        YxVector position, direction;
        entity->Transform(&position, &minion->m_Position);
        // TransformVector is for directions, which turn with the entity but are not moved by its
        // position.
        entity->TransformVector(&direction, &minion->m_Direction);
        buffer->SetPosition(ToPlatform(position), snd::kApplyImmediate);
        // Velocity is measured from the last frame's position, so m_LastPosition may be
        // overwritten only after this call.
        buffer->SetVelocity(ToPlatform(Velocity(position - minion->m_LastPosition, frame)),
                            snd::kApplyImmediate);
        buffer->SetConeOrientation(ToPlatform(direction), snd::kApplyImmediate);
        minion->m_LastPosition = position;
    }
}

// The listener entity's world matrix: position row 3, front row 2, top row 1.
void ZMDirectSoundManager::PositionListener() {
    ZM3dEntity *listener = GetListener();
    if (!listener)
        return;
    const float frame = m_Context->GetTimeManager() ? m_Context->GetTimeManager()->GetLastDeltaTime() : 0;
    const YxMatrix &world = listener->GetWorldMatrix();
    const YxVector position(world[3].x, world[3].y, world[3].z);
    const YxVector velocity = Velocity(position - m_ListenerPosition, frame);
    m_ListenerPosition = position;
    // The three settings are deferred so that PostProcess can commit them together. Applied one by
    // one, the mixer could use the new position with the old orientation.
    m_Listener->SetPosition(ToPlatform(position), snd::kApplyDeferred);
    m_Listener->SetVelocity(ToPlatform(velocity), snd::kApplyDeferred);
    m_Listener->SetOrientation(Row(world, 2), Row(world, 1), snd::kApplyDeferred);
}

// Per-frame work: drop finished sounds, feed and fade the others, place the point sources, then
// the listener. Without a device it does nothing and reports success.
ZMERROR ZMDirectSoundManager::PostProcess() {
    if (!m_Device || !m_Listener)
        return ZMERR_OK;
    BOOL activity = FALSE;
    const float frame = m_Context->GetTimeManager() ? m_Context->GetTimeManager()->GetLastDeltaTime() : 0;
    for (int i = 0; i < m_Playing.Size();) {
        ZMWaveSound *sound = ListedSound(i);
        if (!sound || !sound->IsPlaying()) {
            // The next entry slides into place i, so the index stays where it is. This is also how
            // a sound stopped through Stop leaves the list.
            m_Playing.EraseAt(i);
            continue;
        }
        // Streamed sounds need refilling until the whole file is in the buffer.
        if (sound->GetFileStreaming() && !(sound->GetState() & ZMWAVESOUND_FULLYBUFFERED))
            sound->UpdateStream();
        sound->UpdateFade();
        // Background sounds have no place in space. If they are all that plays, the listener is
        // not moved.
        if (sound->GetType() != ZM_WAVESOUND_BACKGROUND) {
            activity = TRUE;
            sound->UpdatePosition(frame);
        }
        ++i;
    }
    // Comes before the test below because a playing minion can also raise the activity flag.
    PositionMinions(activity);
    if (activity)
        PositionListener();
    // Runs even without activity, so listener settings deferred elsewhere take effect at the
    // latest here.
    m_Listener->CommitDeferredSettings();
    ProcessMinions();
    return ZMERR_OK;
}

// Life cycle.

ZMERROR ZMDirectSoundManager::PostClearAll() {
    ZMSoundManager::PostClearAll();
    // Drops ids only, no buffer is stopped or released by this line.
    m_Playing.Clear();
    ReleaseMinions();
    AfterSourcesReset();
    return ZMERR_OK;
}

// Silences what is playing and empties both lists, keeping the device open.
ZMERROR ZMDirectSoundManager::OnReset() {
    if (!m_Device || !m_Listener)
        return ZMERR_OK;
    for (int i = 0; i < m_Playing.Size(); ++i)
        if (ZMWaveSound *sound = ListedSound(i))
            if (sound->GetSource())
                InternalStop(sound->GetSource());
    m_Playing.Clear();
    ReleaseMinions();
    // The volume is written back only if UpdateListenerSettings changed it, and goes to the value
    // read in StartDevice.
    if (m_GlobalGainChanged) {
        m_Primary->SetVolume(m_PrimaryVolume);
        m_GlobalGainChanged = FALSE;
    }
    m_Listener->CommitDeferredSettings();
    return ZMERR_OK;
}

ZMERROR ZMDirectSoundManager::OnPause() {
    // Paused sounds stay in the list, which is where OnPlay finds them again.
    for (int i = 0; i < m_Playing.Size(); ++i)
        if (ZMWaveSound *sound = ListedSound(i))
            sound->Pause();
    PauseMinions();
    return ZMERR_OK;
}

ZMERROR ZMDirectSoundManager::OnPlay() {
    for (int i = 0; i < m_Playing.Size(); ++i)
        if (ZMWaveSound *sound = ListedSound(i))
            sound->Resume();
    ResumeMinions();
    return ZMERR_OK;
}

ZMERROR ZMDirectSoundManager::PreLaunchScene(ZMScene *, ZMScene *iNewScene) {
    // Sounds outside the new scene are paused but stay listed, while minions outside it are ended
    // for good.
    for (int i = 0; i < m_Playing.Size(); ++i)
        if (ZMWaveSound *sound = ListedSound(i))
            if (!sound->IsInScene(iNewScene))
                sound->Pause();
    for (int i = 0; i < m_Minions.Size();) {
        auto *sound = dynamic_cast<ZMWaveSound *>(m_Context->GetObject(m_Minions[i]->m_OriginalSound));
        // A minion carries no scene of its own, so its original sound decides. If that sound is
        // gone, the minion ends too.
        if (sound && sound->IsInScene(iNewScene)) {
            ++i;
            continue;
        }
        StopAndRewind(nullptr, m_Minions[i]->m_Source);
        // The index is not advanced, so the loop relies on EndMinion taking entry i off the list.
        EndMinion(i);
    }
    return ZMERR_OK;
}

// The id array is ignored: doomed objects are known by their flag. They can still be looked up at
// this point, which is what lets a sound be stopped properly.
ZMERROR ZMDirectSoundManager::SequenceToBeDeleted(ZM_ID *, int) {
    auto doomed = [this](ZM_ID iID) {
        ZMObject *object = m_Context->GetObject(iID);
        return object && (object->GetObjectFlags() & ZM_OBJECT_TOBEDELETED);
    };
    for (int i = 0; i < m_Playing.Size();) {
        ZMWaveSound *sound = ListedSound(i);
        if (sound && doomed(m_Playing[i]))
            sound->Stop(0);
        // Ids that no longer resolve are cleared out along with the doomed ones.
        if (!sound || doomed(m_Playing[i]))
            m_Playing.EraseAt(i);
        else
            ++i;
    }
    // Minions are not ended here. They lose the link to a deleted sound or entity and keep their
    // place in the list.
    for (int i = 0; i < m_Minions.Size(); ++i) {
        ZMSoundMinion *minion = m_Minions[i];
        if (doomed(minion->m_OriginalSound))
            minion->m_OriginalSound = 0;
        if (!m_Context->GetObject(minion->m_Entity) || doomed(minion->m_Entity))
            minion->m_Entity = 0;
    }
    return ZMERR_OK;
}
