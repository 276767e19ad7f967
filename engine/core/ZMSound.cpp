/*
 * Keeps the name of the file behind a sound object and carries it through saving and loading. A
 * name passes through the path manager's sound category before it is stored. SaveSound extends the
 * base object's chunk with the save option and the file name, and Load reads them back in that
 * order. Save finishes the chunk for a plain ZMSound and leaves it open for a derived class.
 */
#include "engine/core/ZMSound.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMFileLink.h"
#include "engine/core/ZMPathManager.h"
#include "engine/core/ZMUtilities.h"
#include "engine/persistence/ZMStateChunk.h"

ZM_DEFINE_CLASS(ZMSound, ZMCID_SOUND, "Sound");

namespace {

const ZMGUID kParameterType(0x40194410, 0x3A773F80);
constexpr DWORD kChunkFile = 0x1000;

} // namespace

void ZMSound::Register() {
    ZMClassRegisterAssociatedParameter(m_ClassID, kParameterType);
}

ZMSound::ZMSound(ZMContext *iContext, const char *iName) : ZMBeObject(iContext, iName) {}

void ZMSound::StoreResolvedFileName(const char *iName) {
    XString name(iName);
    // Without a context or a path manager the name is kept just as it was given.
    if (ZMPathManager *paths = m_Context ? m_Context->GetPathManager() : nullptr)
        paths->ResolveFileName(name, SOUND_PATH_IDX);
    m_FileName = name;
}

ZMStateChunk *ZMSound::SaveSound(ZMFile *iFile, ZMDWORD iFlags) {
    ZMStateChunk *chunk = ZMExtendStateChunk(ZMCID_SOUND, ZMBeObject::Save(iFile, iFlags), iFile);
    if (!chunk)
        return nullptr;
    chunk->WriteIdentifier(kChunkFile);
    chunk->WriteInt(m_SaveOptions);
    chunk->WriteString(GetSoundFileName() ? ZMGetFileName(GetSoundFileName()) : nullptr);
    // The chunk already holds the option as set; only this copy is resolved. A sound left on the
    // global option therefore still follows the context's option after a reload. With no context
    // the copy stays 2 and no file is included.
    int option = m_SaveOptions;
    if (option == ZMSOUND_GLOBALOPTION && m_Context)
        option = m_Context->GetGlobalSoundsSaveOptions();
    if (iFile && option == ZMSOUND_INCLUDEFILE && GetSoundFileName())
        ZMFileIncludeFile(iFile, GetSoundFileName(), SOUND_PATH_IDX);
    return chunk;
}

ZMStateChunk *ZMSound::Save(ZMFile *iFile, ZMDWORD iFlags) {
    ZMStateChunk *chunk = SaveSound(iFile, iFlags);
    // A derived object has another class ID, so only the data size is brought up to date and its
    // own Save can go on writing.
    if (chunk && GetClassID() == m_ClassID)
        chunk->CloseChunk();
    else if (chunk)
        chunk->UpdateDataSize();
    return chunk;
}

ZMERROR ZMSound::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    ZMERROR result = ZMBeObject::Load(iChunk, iFile);
    if (result != ZMERR_OK)
        return result;
    if (iChunk->SeekIdentifier(kChunkFile)) {
        // Values outside 0 to 2 fall back to the global option: a stored 7 becomes 2.
        int option = iChunk->ReadInt();
        m_SaveOptions = option >= ZMSOUND_REFERENCEFILE && option <= ZMSOUND_GLOBALOPTION
                            ? static_cast<ZM_SOUND_SAVEOPTIONS>(option)
                            : ZMSOUND_GLOBALOPTION;
        m_FileName = iChunk->ReadString();
    }
    return iChunk->HasReadError() ? ZMERR_INVALIDFILE : ZMERR_OK;
}

int ZMSound::GetMemoryOccupation() {
    return ZMBeObject::GetMemoryOccupation() + 8;
}
