/*
 * Plays a MIDI file by forwarding calls to the MIDI manager, which the constructor looks up once
 * together with a player handle made for this sound. Both pointers stay fixed for the sound's
 * life, and the manager must still exist when the destructor runs. The forwarding methods test the
 * manager but not the player, leaving a null player to the manager. Loading ends in
 * SetSoundFileName, so a loaded sound goes through the same name resolving and opening as one set
 * by hand.
 */
#include "engine/core/ZMMidiSound.h"

#include "engine/core/ZMContext.h"
#include "engine/persistence/ZMStateChunk.h"

ZM_DEFINE_CLASS(ZMMidiSound, ZMCID_MIDISOUND, "Midi Sound");

namespace {

const ZMGUID kParameterType(0x4B81218B, 0x2EB7145E);
constexpr DWORD kChunkOldFileName = 0x100000;
// Save flags that ask for the sound's data without a file.
constexpr ZMDWORD kDataSaveFlags = 0xFF00000;

} // namespace

void ZMMidiSound::Register() {
    ZMClassRegisterAssociatedParameter(m_ClassID, kParameterType);
}

ZMMidiSound::ZMMidiSound(ZMContext *iContext, const char *iName) : ZMSound(iContext, iName) {
    if (iContext)
        m_MidiManager = dynamic_cast<ZMMidiManager *>(iContext->GetManagerByGuid(ZM_MIDIMANAGER_GUID));
    // A non-null manager implies a non-null iContext, so the context needs no second test here.
    if (m_MidiManager)
        m_Player = m_MidiManager->CreateMidiSound(iContext->GetMainWindow());
}

ZMMidiSound::~ZMMidiSound() {
    if (m_MidiManager && m_Player)
        m_MidiManager->DeleteMidiSound(m_Player);
}

ZMStateChunk *ZMMidiSound::Save(ZMFile *iFile, ZMDWORD iFlags) {
    ZMStateChunk *chunk = SaveSound(iFile, iFlags);
    // With no file and no bit of kDataSaveFlags the chunk stays the base class's: iFlags 0 skips
    // this step, 0x100000 takes it.
    if (chunk && (iFile || (iFlags & kDataSaveFlags)))
        chunk = ZMExtendStateChunk(ZMCID_MIDISOUND, chunk, iFile);
    if (chunk)
        chunk->CloseChunk();
    return chunk;
}

ZMERROR ZMMidiSound::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    ZMERROR result = ZMSound::Load(iChunk, iFile);
    if (result != ZMERR_OK)
        return result;
    // A copy, because SetSoundFileName stores into m_FileName while it still needs the name passed
    // in. A name under the old identifier replaces it.
    XString name = m_FileName;
    if (iChunk->SeekIdentifier(kChunkOldFileName))
        name = iChunk->ReadString();
    // An empty name leaves the player without a file. The result is dropped, so a file that fails
    // to open, or an absent manager, doesn't fail the load.
    if (name.Length() > 0)
        SetSoundFileName(name.CStr());
    return iChunk->HasReadError() ? ZMERR_INVALIDFILE : ZMERR_OK;
}

int ZMMidiSound::GetMemoryOccupation() {
    return ZMSound::GetMemoryOccupation() + 8;
}

ZMERROR ZMMidiSound::SetSoundFileName(const char *iName) {
    if (!iName)
        return ZMERR_INVALIDPARAMETER;
    // Stored before the manager is tested, so the name is kept even when the call answers
    // ZMERR_NOTINITIALIZED.
    StoreResolvedFileName(iName);
    return m_MidiManager ? m_MidiManager->SetMidiSoundFileName(m_Player, m_FileName.CStr())
                         : ZMERR_NOTINITIALIZED;
}

ZMERROR ZMMidiSound::Play() {
    return m_MidiManager ? m_MidiManager->Play(m_Player) : ZMERR_NOTINITIALIZED;
}

ZMERROR ZMMidiSound::Pause(BOOL iPause) {
    if (!m_MidiManager)
        return ZMERR_NOTINITIALIZED;
    // Restart also plays a player that is merely opened, so Pause(FALSE) can start a sound that
    // was never paused.
    return iPause ? m_MidiManager->Pause(m_Player) : m_MidiManager->Restart(m_Player);
}

ZMERROR ZMMidiSound::Stop() {
    return m_MidiManager ? m_MidiManager->Stop(m_Player) : ZMERR_NOTINITIALIZED;
}

BOOL ZMMidiSound::IsPlaying() {
    return m_MidiManager ? m_MidiManager->IsPlaying(m_Player) : FALSE;
}

BOOL ZMMidiSound::IsPaused() {
    return m_MidiManager ? m_MidiManager->IsPaused(m_Player) : FALSE;
}

ZMERROR ZMMidiSound::OpenFile() {
    return m_MidiManager ? m_MidiManager->OpenFile(m_Player) : ZMERR_NOTINITIALIZED;
}

ZMERROR ZMMidiSound::CloseFile() {
    return m_MidiManager ? m_MidiManager->CloseFile(m_Player) : ZMERR_NOTINITIALIZED;
}

ZMERROR ZMMidiSound::Preroll() {
    return m_MidiManager ? m_MidiManager->Preroll(m_Player) : ZMERR_NOTINITIALIZED;
}

ZMERROR ZMMidiSound::GetCurrentPosition(int &oMilliseconds) {
    if (!m_MidiManager)
        return ZMERR_NOTINITIALIZED;
    // Zero is what gets converted if GetPosition fails without writing. With a null player the
    // conversion itself yields -1; without a manager oMilliseconds is left untouched.
    int ticks = 0;
    ZMERROR result = m_MidiManager->GetPosition(m_Player, &ticks);
    oMilliseconds = m_MidiManager->TicksToMillisecs(m_Player, ticks);
    return result;
}
