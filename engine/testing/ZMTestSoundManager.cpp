/*
 * Simulates a sound device in memory, so that a test can follow what the engine asks of it. A
 * handle is the address of a source held in m_Sources, and GetTestSource looks it up there before
 * a source is used. NewSource puts sources in and ReleaseSource takes them out. Many operations
 * also go through Note, which adds a line to m_Calls. Nothing advances with time: a source's state
 * changes when a call, or the test itself, changes it.
 */
#include "engine/testing/ZMTestSoundManager.h"

#include "engine/core/ZMContext.h"

#include <algorithm>
#include <cstdio>

namespace {

// iSet picks the direction for one field: true copies the caller's value to the device, false
// copies the device's value back to the caller.
template <class Field> void Exchange(Field &ioDevice, Field &ioCaller, BOOL iSet) {
    if (iSet)
        ioDevice = ioCaller;
    else
        ioCaller = ioDevice;
}

} // namespace

ZMTestSoundManager::ZMTestSoundManager(ZMContext *iContext, BOOL iRegister)
    : ZMSoundManager(iContext, "Test Sound Manager") {
    if (iRegister)
        iContext->RegisterNewManager(this);
}

ZMTestSoundManager::~ZMTestSoundManager() = default;

// Compares addresses only and does not read through the handle, so a null or released handle can
// be looked up.
ZMTestSoundSource *ZMTestSoundManager::GetTestSource(ZMSOUNDHANDLE iSource) const {
    for (const auto &source : m_Sources)
        if (source.get() == iSource)
            return source.get();
    return nullptr;
}

// A handle without a live source is noted with number 0, which no source has, as in "stop 0".
void ZMTestSoundManager::Note(const std::string &iWhat, ZMSOUNDHANDLE iSource) {
    ZMTestSoundSource *source = GetTestSource(iSource);
    m_Calls.push_back(iWhat + " " + std::to_string(source ? source->m_Number : 0));
}

// The update is noted before anything is checked, so a call with null settings still appears in
// m_Calls.
void ZMTestSoundManager::UpdateListenerSettings(ZMDWORD iMask, ZMListenerSettings *ioSettings, BOOL iSet) {
    char note[40];
    std::snprintf(note, sizeof(note), "listener %s 0x%x", iSet ? "set" : "get", unsigned(iMask));
    m_Calls.push_back(note);
    // Each mask bit is paired with the member it selects. All four together make 0x1700000.
    const struct {
        ZMDWORD bit;
        float ZMListenerSettings::*value;
    } fields[] = {{0x100000, &ZMListenerSettings::m_DistanceFactor},
                  {0x200000, &ZMListenerSettings::m_DopplerFactor},
                  {0x400000, &ZMListenerSettings::m_RollOff},
                  {0x1000000, &ZMListenerSettings::m_GlobalGain}};
    for (const auto &field : fields) {
        if (!(iMask & field.bit) || !ioSettings)
            continue;
        if (iSet)
            m_Listener.*field.value = ioSettings->*field.value;
        else
            ioSettings->*field.value = m_Listener.*field.value;
    }
}

// The number is given on insertion and the counter does not go back, so numbers of released
// sources are not used again. For a duplicate this replaces the number copied from the original.
// The source is held by pointer, so its handle stays valid when the vector grows or closes a gap.
ZMSOUNDHANDLE ZMTestSoundManager::NewSource(std::unique_ptr<ZMTestSoundSource> iSource) {
    iSource->m_Number = m_NextNumber++;
    m_Sources.push_back(std::move(iSource));
    return m_Sources.back().get();
}

// Goes straight to NewSource, so m_RefuseSources has no effect here. The source has no bytes: its
// buffer size is 0 and Lock refuses it until the test fills m_Data.
ZMSoundMinion *ZMTestSoundManager::AddTestMinion() {
    ZMSoundMinion *minion = new ZMSoundMinion;
    minion->m_Source = NewSource(std::make_unique<ZMTestSoundSource>());
    m_Minions.PushBack(minion);
    return minion;
}

ZMSOUNDHANDLE ZMTestSoundManager::CreateSource(ZM_WAVESOUND_TYPE iType, ZMWaveFormat *iFormat, ZMDWORD iSize,
                                               BOOL iStreamed) {
    if (m_RefuseSources || !iFormat || iSize == 0)
        return nullptr;
    auto source = std::make_unique<ZMTestSoundSource>();
    source->m_Type = iType;
    source->m_Format = *iFormat;
    source->m_Streamed = iStreamed;
    // Bytes that have not been written since creation read as 0xEE, which tells them from zeros a
    // caller wrote.
    source->m_Data.assign(iSize, 0xEE);
    return NewSource(std::move(source));
}

ZMSOUNDHANDLE ZMTestSoundManager::DuplicateSource(ZMSOUNDHANDLE iSource) {
    ZMTestSoundSource *original = GetTestSource(iSource);
    if (m_RefuseSources || !original)
        return nullptr;
    // Noted once the duplicate is sure to be made, under the original's number: duplicating source
    // 1 gives "duplicate 1", though the copy may be number 2.
    Note("duplicate", iSource);
    // The copy takes the format, settings and loop flag, and its own copy of the bytes, so later
    // writes to one source do not show in the other. It starts stopped at position 0.
    auto copy = std::make_unique<ZMTestSoundSource>(*original);
    copy->m_Playing = FALSE;
    copy->m_PlayPosition = 0;
    return NewSource(std::move(copy));
}

void ZMTestSoundManager::ReleaseSource(ZMSOUNDHANDLE iSource) {
    // Has to come before the erase, since the number can't be found afterwards.
    Note("release", iSource);
    m_Sources.erase(std::remove_if(m_Sources.begin(), m_Sources.end(),
                                   [&](const auto &iHeld) { return iHeld.get() == iSource; }),
                    m_Sources.end());
}

ZMERROR ZMTestSoundManager::Play(ZMObject *iSound, ZMSOUNDHANDLE iSource, BOOL iLoop) {
    // Without a sound object the handle is a minion, not a source, and the minion's own source is
    // played. The cast is unchecked, so iSource must then point to a minion.
    ZMSOUNDHANDLE played = iSound ? iSource : static_cast<ZMSoundMinion *>(iSource)->m_Source;
    ZMTestSoundSource *source = GetTestSource(played);
    if (!source)
        return ZMERR_INVALIDPARAMETER;
    // Only a play that succeeds is noted. The play position is left where it was.
    Note(iLoop ? "play loop" : "play", played);
    source->m_Playing = TRUE;
    source->m_Loop = iLoop;
    if (iSound)
        m_PlayedSounds.push_back(iSound);
    return ZMERR_OK;
}

// Leaves the play position alone, so a caller that wants to rewind must call SetPlayPosition.
void ZMTestSoundManager::Stop(ZMObject *, ZMSOUNDHANDLE iSource) {
    Note("stop", iSource);
    if (ZMTestSoundSource *source = GetTestSource(iSource))
        source->m_Playing = FALSE;
}

// The position is stored as given, without a check against the buffer size. Position 512 on source
// 3 is noted as "position 512 3".
void ZMTestSoundManager::SetPlayPosition(ZMSOUNDHANDLE iSource, int iPosition) {
    Note("position " + std::to_string(iPosition), iSource);
    if (ZMTestSoundSource *source = GetTestSource(iSource))
        source->m_PlayPosition = iPosition;
}

int ZMTestSoundManager::GetPlayPosition(ZMSOUNDHANDLE iSource) {
    ZMTestSoundSource *source = GetTestSource(iSource);
    return source ? source->m_PlayPosition : 0;
}

// A source without looping does not end by itself; it counts as playing until Stop or until the
// test clears m_Playing.
BOOL ZMTestSoundManager::IsPlaying(ZMSOUNDHANDLE iSource) {
    ZMTestSoundSource *source = GetTestSource(iSource);
    return source && source->m_Playing;
}

ZMERROR ZMTestSoundManager::SetFormat(ZMSOUNDHANDLE iSource, ZMWaveFormat *iFormat) {
    ZMTestSoundSource *source = GetTestSource(iSource);
    if (!source || !iFormat)
        return ZMERR_INVALIDPARAMETER;
    source->m_Format = *iFormat;
    return ZMERR_OK;
}

ZMERROR ZMTestSoundManager::GetFormat(ZMSOUNDHANDLE iSource, ZMWaveFormat *oFormat) {
    ZMTestSoundSource *source = GetTestSource(iSource);
    if (!source || !oFormat)
        return ZMERR_INVALIDPARAMETER;
    *oFormat = source->m_Format;
    return ZMERR_OK;
}

int ZMTestSoundManager::GetBufferSize(ZMSOUNDHANDLE iSource) {
    ZMTestSoundSource *source = GetTestSource(iSource);
    return source ? static_cast<int>(source->m_Data.size()) : 0;
}

// Treats the buffer as a ring and hands out pointers into the source's own bytes, so writes take
// effect at once, before Unlock. The four output pointers must not be null; on failure they are
// left untouched.
ZMERROR ZMTestSoundManager::Lock(ZMSOUNDHANDLE iSource, ZMDWORD iOffset, ZMDWORD iSize, void **oPart1,
                                 ZMDWORD *oSize1, void **oPart2, ZMDWORD *oSize2, ZMDWORD) {
    ZMTestSoundSource *source = GetTestSource(iSource);
    const ZMDWORD size = source ? static_cast<ZMDWORD>(source->m_Data.size()) : 0;
    // With iSize no larger than the buffer, the wrapped part ends at or before iOffset and the two
    // parts can't overlap. An empty buffer fails for every offset.
    if (!source || iOffset >= size || iSize > size)
        return ZMERR_INVALIDPARAMETER;
    // With 1000 bytes, offset 800 and size 300, the first part is the 200 bytes from 800 and the
    // second the 100 bytes from 0. Without a wrap the second part is null with size 0.
    const ZMDWORD first = std::min(iSize, size - iOffset);
    *oPart1 = source->m_Data.data() + iOffset;
    *oSize1 = first;
    *oPart2 = first < iSize ? source->m_Data.data() : nullptr;
    *oSize2 = iSize - first;
    return ZMERR_OK;
}

ZMERROR ZMTestSoundManager::Unlock(ZMSOUNDHANDLE iSource, void *, ZMDWORD, void *, ZMDWORD) {
    return GetTestSource(iSource) ? ZMERR_OK : ZMERR_INVALIDPARAMETER;
}

void ZMTestSoundManager::SetType(ZMSOUNDHANDLE iSource, ZM_WAVESOUND_TYPE iType) {
    if (ZMTestSoundSource *source = GetTestSource(iSource))
        source->m_Type = iType;
}

ZM_WAVESOUND_TYPE ZMTestSoundManager::GetType(ZMSOUNDHANDLE iSource) {
    ZMTestSoundSource *source = GetTestSource(iSource);
    return source ? source->m_Type : ZM_WAVESOUND_BACKGROUND;
}

// Fields whose bit is clear keep their value on both sides. For an unknown handle a read leaves
// the caller's structure as it was.
void ZMTestSoundManager::UpdateSettings(ZMSOUNDHANDLE iSource, ZMDWORD iMask, ZMWaveSoundSettings *ioSettings,
                                        BOOL iSet) {
    ZMTestSoundSource *source = GetTestSource(iSource);
    if (!source || !ioSettings)
        return;
    ZMWaveSoundSettings &device = source->m_Settings;
    if (iMask & ZMSOUND_GAIN)
        Exchange(device.m_Gain, ioSettings->m_Gain, iSet);
    if (iMask & ZMSOUND_EQUALIZATION)
        Exchange(device.m_Equalization, ioSettings->m_Equalization, iSet);
    if (iMask & ZMSOUND_PITCH)
        Exchange(device.m_Pitch, ioSettings->m_Pitch, iSet);
    if (iMask & ZMSOUND_PRIORITY)
        Exchange(device.m_Priority, ioSettings->m_Priority, iSet);
    if (iMask & ZMSOUND_PAN)
        Exchange(device.m_Pan, ioSettings->m_Pan, iSet);
}

void ZMTestSoundManager::Update3DSettings(ZMSOUNDHANDLE iSource, ZMDWORD iMask,
                                          ZMWaveSound3DSettings *ioSettings, BOOL iSet) {
    ZMTestSoundSource *source = GetTestSource(iSource);
    if (!source || !ioSettings)
        return;
    ZMWaveSound3DSettings &device = source->m_3DSettings;
    if (iMask & ZMSOUND_3DHEADRELATIVE)
        Exchange(device.m_HeadRelative, ioSettings->m_HeadRelative, iSet);
    // One bit moves a whole group here, as with the distances and the orientation below, so the
    // caller must fill all fields of a group before setting it.
    if (iMask & ZMSOUND_3DCONE) {
        Exchange(device.m_InAngle, ioSettings->m_InAngle, iSet);
        Exchange(device.m_OutAngle, ioSettings->m_OutAngle, iSet);
        Exchange(device.m_OutsideGain, ioSettings->m_OutsideGain, iSet);
    }
    if (iMask & ZMSOUND_3DMINMAXDISTANCE) {
        Exchange(device.m_MinDistance, ioSettings->m_MinDistance, iSet);
        Exchange(device.m_MaxDistance, ioSettings->m_MaxDistance, iSet);
        Exchange(device.m_MuteAfterMax, ioSettings->m_MuteAfterMax, iSet);
    }
    if (iMask & ZMSOUND_3DPOSITION)
        Exchange(device.m_Position, ioSettings->m_Position, iSet);
    if (iMask & ZMSOUND_3DVELOCITY)
        Exchange(device.m_Velocity, ioSettings->m_Velocity, iSet);
    if (iMask & ZMSOUND_3DORIENTATION) {
        Exchange(device.m_OrientationDir, ioSettings->m_OrientationDir, iSet);
        Exchange(device.m_OrientationUp, ioSettings->m_OrientationUp, iSet);
    }
}

// Like InternalPlay, only noted: m_Playing does not change, so IsPlaying answers as before.
void ZMTestSoundManager::InternalStop(ZMSOUNDHANDLE iSource) {
    Note("internal stop", iSource);
}

void ZMTestSoundManager::InternalPlay(ZMSOUNDHANDLE iSource, BOOL iLoop) {
    Note(iLoop ? "internal play loop" : "internal play", iSource);
}
