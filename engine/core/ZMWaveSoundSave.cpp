// Wave sounds: state chunks, copies and deletion checks.

#include "engine/core/ZMContext.h"
#include "engine/core/ZMDependencyContext.h"
#include "engine/core/ZMWaveSound.h"
#include "engine/persistence/ZMStateChunk.h"

namespace {

constexpr DWORD kChunkDuration = 0x800000;
constexpr DWORD kChunkSettings = 0x400000;
// Old chunks name the file again here.
constexpr DWORD kChunkOldFileName = 0x100000;
// Save flags that ask for the wave sound's data without a file, and the two
// that ask for each part.
constexpr ZMDWORD kDataSaveFlags = 0xFF00000;
// Both part flags lie inside kDataSaveFlags, so either one alone is enough to get past the early
// return in Save.
constexpr ZMDWORD kSaveDuration = 0x800000;
constexpr ZMDWORD kSaveSettings = 0x400000;
// From this data version on the saved cone is applied.
constexpr BYTE kDataVersion = 10;
// From this version on Load calls Recreate(TRUE); version 2 calls it with FALSE and has a layout
// of its own.
constexpr BYTE kSettingsVersion = 3;
constexpr BYTE kOldSettingsVersion = 2;

} // namespace

// Builds on the chunk from SaveSound and extends it with up to two parts, the duration and the
// settings. With a file both parts are written whatever the flags say; without one, each part
// needs its own flag. The order of the writes is the format: Load and LoadSettingsTail read the
// values back by position.
ZMStateChunk *ZMWaveSound::Save(ZMFile *iFile, ZMDWORD iFlags) {
    ZMStateChunk *sound = SaveSound(iFile, iFlags);
    if (!sound)
        return nullptr;
    if (!iFile && !(iFlags & kDataSaveFlags)) {
        sound->CloseChunk();
        return sound;
    }
    ZMStateChunk *chunk = ZMExtendStateChunk(ZMCID_WAVESOUND, sound, iFile);
    if (!chunk)
        return nullptr;
    chunk->SetDataVersion(kDataVersion);
    if (iFile || (iFlags & kSaveDuration)) {
        chunk->WriteIdentifier(kChunkDuration);
        chunk->WriteInt(m_Duration);
    }
    if (iFile || (iFlags & kSaveSettings)) {
        chunk->WriteIdentifier(kChunkSettings);
        chunk->WriteDword(m_State);
        chunk->WriteFloat(GetPriority());
        chunk->WriteFloat(m_Gain);
        chunk->WriteFloat(GetPan());
        chunk->WriteFloat(GetPitch());
        // Three zeros hold places that Load passes over with Skip(3); without them the cone would
        // be read from the wrong values.
        for (int i = 0; i < 3; ++i)
            chunk->WriteFloat(0);
        float inAngle, outAngle, outsideGain, minDistance, maxDistance;
        WORD muteAfterMax;
        GetCone(&inAngle, &outAngle, &outsideGain);
        GetMinMaxDistance(&minDistance, &maxDistance, &muteAfterMax);
        chunk->WriteFloat(inAngle);
        chunk->WriteFloat(outAngle);
        chunk->WriteFloat(outsideGain);
        chunk->WriteFloat(minDistance);
        chunk->WriteFloat(maxDistance);
        chunk->WriteInt(muteAfterMax);
        chunk->WriteObjectID(m_AttachedEntity);
        chunk->WriteVector(m_Position);
        chunk->WriteVector(m_Direction);
        // LoadSettingsTail passes over this last value with Skip(1).
        chunk->WriteInt(0);
    }
    chunk->CloseChunk();
    return chunk;
}

void ZMWaveSound::LoadSettingsTail(ZMStateChunk *iChunk) {
    // Named locals fix the order of the two reads, since C++ leaves the order in which call
    // arguments are evaluated open. Only one read remains inside the call below.
    const float minDistance = iChunk->ReadFloat();
    const float maxDistance = iChunk->ReadFloat();
    SetMinMaxDistance(minDistance, maxDistance, static_cast<WORD>(iChunk->ReadInt()));
    m_AttachedEntity = iChunk->ReadObjectID();
    iChunk->ReadVector(m_Position);
    iChunk->ReadVector(m_Direction);
    iChunk->Skip(1);
}

ZMERROR ZMWaveSound::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    ZMERROR result = ZMSound::Load(iChunk, iFile);
    if (result != ZMERR_OK)
        return result;
    // The name already held is used unless an old chunk supplies another one.
    XString name = m_FileName;
    if (iChunk->SeekIdentifier(kChunkOldFileName))
        name = iChunk->ReadString();
    if (iChunk->SeekIdentifier(kChunkDuration))
        m_Duration = iChunk->ReadInt();
    if (!iChunk->SeekIdentifier(kChunkSettings)) {
        SetSoundFileName(name.CStr());
        Recreate(FALSE);
        return iChunk->HasReadError() ? ZMERR_INVALIDFILE : ZMERR_OK;
    }
    const BYTE version = iChunk->GetDataVersion();
    const ZMDWORD state = iChunk->ReadDword();
    if (version < kOldSettingsVersion) {
        SetLoopMode((state & ZMWAVESOUND_LOOPED) != 0);
        return iChunk->HasReadError() ? ZMERR_INVALIDFILE : ZMERR_OK;
    }
    // State and file name are set before Recreate, and the gain, pan and pitch setters run after
    // it, so that they act on the recreated source.
    m_State = state;
    SetSoundFileName(name.CStr());
    Recreate(version >= kSettingsVersion);
    SetPriority(iChunk->ReadFloat());
    if (version == kOldSettingsVersion)
        iChunk->Skip(2);
    SetGain(iChunk->ReadFloat());
    SetPan(iChunk->ReadFloat());
    SetPitch(iChunk->ReadFloat());
    BOOL applyCone = TRUE;
    // Version 2 also ends up three values further on: one is read and dropped here, two are
    // skipped below. A sound of that version that is not a point sound stops in between, with no
    // cone, distances, entity or vectors read.
    if (version == kOldSettingsVersion) {
        iChunk->ReadFloat();
        if (!IsPointSound())
            return iChunk->HasReadError() ? ZMERR_INVALIDFILE : ZMERR_OK;
        iChunk->Skip(2);
    } else {
        iChunk->Skip(3);
        applyCone = version >= kDataVersion;
    }
    // The cone is read even when it is not applied, as in versions 3 to 9, because the distances
    // follow directly after it.
    const float inAngle = iChunk->ReadFloat();
    const float outAngle = iChunk->ReadFloat();
    const float outsideGain = iChunk->ReadFloat();
    if (applyCone)
        SetCone(inAngle, outAngle, outsideGain);
    LoadSettingsTail(iChunk);
    return iChunk->HasReadError() ? ZMERR_INVALIDFILE : ZMERR_OK;
}

// The entity is held by id, so its deletion leaves a stale number here. The id is cleared when the
// context no longer finds the object, or when there is no context.
void ZMWaveSound::CheckPostDeletion() {
    ZMSound::CheckPostDeletion();
    if (m_AttachedEntity && !(m_Context && m_Context->GetObject(m_AttachedEntity)))
        m_AttachedEntity = 0;
}

int ZMWaveSound::GetMemoryOccupation() {
    return ZMSound::GetMemoryOccupation() + 208;
}

ZMERROR ZMWaveSound::RemapDependencies(ZMDependencyContext &iContext) {
    ZMERROR result = ZMSound::RemapDependencies(iContext);
    if (result != ZMERR_OK)
        return result;
    iContext.RemapID(m_AttachedEntity);
    return ZMERR_OK;
}

// The base copy runs before the class check, so a source of another class gives
// ZMERR_INVALIDPARAMETER after the base part was already copied. The entity id is taken over
// unchanged; RemapDependencies is what translates it.
ZMERROR ZMWaveSound::CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) {
    ZMERROR result = ZMSound::CopyFrom(iSource, iContext);
    if (result != ZMERR_OK)
        return result;
    if (!ZMIsChildClassOf(iSource, ZMCID_WAVESOUND))
        return ZMERR_INVALIDPARAMETER;
    ZMWaveSound *source = static_cast<ZMWaveSound *>(iSource);
    m_FileName = source->m_FileName;
    m_SaveOptions = source->m_SaveOptions;
    m_SoundManager = source->m_SoundManager;
    m_AttachedEntity = source->m_AttachedEntity;
    m_OldPosition = source->m_OldPosition;
    m_Position = source->m_Position;
    m_Direction = source->m_Direction;
    m_WaveFormat = source->m_WaveFormat;
    float inAngle, outAngle, outsideGain, minDistance, maxDistance;
    WORD muteAfterMax;
    source->GetCone(&inAngle, &outAngle, &outsideGain);
    source->GetMinMaxDistance(&minDistance, &maxDistance, &muteAfterMax);
    // Only the type bits come from the source; the other state bits stay as they are in this
    // object.
    m_State = (m_State & ~ZMWAVESOUND_TYPEMASK) | source->GetType();
    // The copy's source comes first, so that the settings reach it.
    Recreate(TRUE);
    SetCone(inAngle, outAngle, outsideGain);
    SetMinMaxDistance(minDistance, maxDistance, muteAfterMax);
    return ZMERR_OK;
}
