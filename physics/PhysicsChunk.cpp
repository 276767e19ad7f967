// The manager's chunk in compositions: the compiled surfaces that came from
// a composition, by name, byte for byte.

#include "physics/PhysicsManager_internal.h"

#include "engine/persistence/ZMStateChunk.h"

namespace {

struct LoadedSurface {
    XString name;
    std::vector<uint8_t> bytes;
};

// The bytes a surface saves: those the kit records for itself, or all of
// them for a format it does not read.
int SavedSize(const std::vector<uint8_t> &iBytes) {
    const uint32_t recorded = kit::CompactSurface::RecordedSize(iBytes.data(), iBytes.size());
    return int(recorded && recorded <= iBytes.size() ? recorded : iBytes.size());
}

} // namespace

ZMStateChunk *PhysicsManager::SaveData(ZMFile *iFile) {
    if (m_Surfaces.Size() == 0)
        return nullptr;
    ZMStateChunk *chunk = ZMCreateStateChunk(0, iFile);
    chunk->StartWrite();
    chunk->WriteIdentifier(PHYSICS_CHUNK_IDENTIFIER);
    chunk->WriteInt(PHYSICS_CHUNK_VERSION);
    int count = 0;
    for (SurfaceCache::Iterator it = m_Surfaces.Begin(); it != m_Surfaces.End(); ++it)
        count += it->value->m_Savable ? 1 : 0;
    chunk->WriteInt(count);
    for (SurfaceCache::Iterator it = m_Surfaces.Begin(); it != m_Surfaces.End(); ++it) {
        const PhysicsSurfaceEntry &entry = *it->value;
        if (!entry.m_Savable)
            continue;
        chunk->WriteString(entry.m_Name.CStr());
        chunk->WriteBuffer(SavedSize(entry.m_CompactSurface), entry.m_CompactSurface.data());
    }
    chunk->CloseChunk();
    return chunk;
}

ZMERROR PhysicsManager::LoadData(ZMStateChunk *iChunk, ZMFile *) {
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    iChunk->StartRead();
    if (!iChunk->SeekIdentifier(PHYSICS_CHUNK_IDENTIFIER) || iChunk->ReadInt() > PHYSICS_CHUNK_VERSION)
        return ZMERR_OK;
    const int count = iChunk->ReadInt();
    // A damaged chunk is taken whole or not at all.
    std::vector<LoadedSurface> loaded;
    for (int i = 0; i < count && !iChunk->HasReadError(); ++i) {
        LoadedSurface surface;
        iChunk->ReadString(&surface.name);
        void *bytes = nullptr;
        const int size = iChunk->ReadBuffer(&bytes);
        if (bytes)
            surface.bytes.assign(static_cast<uint8_t *>(bytes), static_cast<uint8_t *>(bytes) + size);
        delete[] static_cast<uint8_t *>(bytes);
        loaded.push_back(std::move(surface));
    }
    if (iChunk->HasReadError())
        return ZMERR_INVALIDFILE;
    PhysicsSimulationScope simulation(*this);
    for (LoadedSurface &surface : loaded) {
        // Bytes of a format the kit does not read stay unresolved: kept and
        // saved again, never used.
        kit::CompactSurface compact;
        std::unique_ptr<kit::Surface> resolved;
        if (kit::CompactSurface::Parse(surface.bytes.data(), surface.bytes.size(), compact) ==
            kit::Result::Ok)
            kit::Surface::Create(compact, resolved);
        AddSurface(surface.name.CStr(), std::move(resolved), std::move(surface.bytes), 1, 0);
    }
    return ZMERR_OK;
}
