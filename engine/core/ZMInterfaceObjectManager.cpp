/*
 * Keeps an array of state chunks and a GUID, and carries both through saving and loading. Added
 * chunks belong to the manager: removal, destruction and a load that finds a chunk list delete
 * them. Save writes the list and the GUID under separate identifiers, which Load seeks in turn, in
 * interface mode only.
 */
#include "engine/core/ZMInterfaceObjectManager.h"

#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/persistence/ZMStateChunk.h"

#include <algorithm>

namespace {

constexpr DWORD kChunkChunks = 0x1234567;
constexpr DWORD kChunkGuid = 0x87654321;

} // namespace

ZM_DEFINE_CLASS(ZMInterfaceObjectManager, ZMCID_INTERFACEOBJECTMANAGER, "ZormanelInterfaceObject");

void ZMInterfaceObjectManager::Register() {
    ZMClassRegisterDefaultOptions(m_ClassID, ZM_CLASS_NONAMECHECK);
}

ZMInterfaceObjectManager::~ZMInterfaceObjectManager() {
    DeleteChunks();
}

void ZMInterfaceObjectManager::DeleteChunks() {
    for (int i = 0; i < m_ChunkCount; ++i)
        ZMDeleteStateChunk(m_Chunks[i]);
    delete[] m_Chunks;
    m_Chunks = nullptr;
    m_ChunkCount = 0;
}

// Reallocates for one more slot on every call. A null chunk is ignored, so Load can pass on what
// ReadSubChunk returns.
void ZMInterfaceObjectManager::AddChunk(ZMStateChunk *iChunk) {
    if (!iChunk)
        return;
    ZMStateChunk **chunks = new ZMStateChunk *[m_ChunkCount + 1];
    std::copy(m_Chunks, m_Chunks + m_ChunkCount, chunks);
    chunks[m_ChunkCount++] = iChunk;
    delete[] m_Chunks;
    m_Chunks = chunks;
}

ZMStateChunk *ZMInterfaceObjectManager::GetChunk(int iIndex) const {
    return iIndex >= 0 && iIndex < m_ChunkCount ? m_Chunks[iIndex] : nullptr;
}

// Later entries shift down, so order holds but their indices fall by one: removing B from A, B, C
// leaves C at 1. A chunk not in the list is not deleted.
void ZMInterfaceObjectManager::RemoveChunk(ZMStateChunk *iChunk) {
    ZMStateChunk **end = m_Chunks + m_ChunkCount;
    ZMStateChunk **found = iChunk ? std::find(m_Chunks, end, iChunk) : end;
    if (found == end)
        return;
    std::copy(found + 1, end, found);
    --m_ChunkCount;
    ZMDeleteStateChunk(iChunk);
}

ZMStateChunk *ZMInterfaceObjectManager::Save(ZMFile *iFile, ZMDWORD iFlags) {
    ZMStateChunk *base = ZMObject::Save(iFile, iFlags);
    ZMStateChunk *chunk = ZMCreateStateChunk(ZMCID_INTERFACEOBJECTMANAGER, iFile);
    if (!chunk) {
        ZMDeleteStateChunk(base);
        return nullptr;
    }
    chunk->StartWrite();
    chunk->AddChunkAndDelete(base);
    chunk->WriteIdentifier(kChunkChunks);
    chunk->WriteInt(m_ChunkCount);
    for (int i = 0; i < m_ChunkCount; ++i)
        chunk->WriteSubChunk(m_Chunks[i]);
    chunk->WriteIdentifier(kChunkGuid);
    chunk->WriteGuid(m_Guid);
    if (GetClassID() == m_ClassID)
        chunk->CloseChunk();
    else
        chunk->UpdateDataSize();
    return chunk;
}

ZMERROR ZMInterfaceObjectManager::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    if (!iChunk || !m_Context || !m_Context->IsInInterfaceMode())
        return ZMERR_INVALIDPARAMETER;
    ZMObject::Load(iChunk, iFile);
    if (iChunk->SeekIdentifier(kChunkChunks)) {
        DeleteChunks();
        // The count comes from the file: every entry takes at least a word.
        int count = std::min(iChunk->ReadInt(), iChunk->GetDataSize() / static_cast<int>(sizeof(DWORD)));
        // A stored count of 1000 with 40 data bytes is cut to 10; a negative count reads nothing.
        for (int i = 0; i < count && !iChunk->HasReadError(); ++i)
            AddChunk(iChunk->ReadSubChunk());
    }
    // Without a stored GUID the old one gives way to a default, whereas a missing chunk list
    // leaves the held chunks in place.
    m_Guid = iChunk->SeekIdentifier(kChunkGuid) ? iChunk->ReadGuid() : ZMGUID();
    return ZMERR_OK;
}
