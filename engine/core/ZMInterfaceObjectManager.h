#pragma once
// State chunks and a GUID kept in a composition on behalf of the authoring
// interface; the player keeps them as they are. Main thread only.

#include "engine/core/ZMObject.h"

class ZMInterfaceObjectManager : public ZMObject {
public:
    ZM_DECLARE_CLASS(ZMInterfaceObjectManager)
    explicit ZMInterfaceObjectManager(ZMContext *iContext = nullptr, const char *iName = nullptr)
        : ZMObject(iContext, iName) {}
    // Deletes the chunks.
    ~ZMInterfaceObjectManager() override;

    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    // -1 without a chunk and outside interface mode (nothing is read).
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;

    int GetChunkCount() const { return m_ChunkCount; }
    // The object owns the chunk from now on; null is ignored.
    void AddChunk(ZMStateChunk *iChunk);
    // Null outside 0..count - 1.
    ZMStateChunk *GetChunk(int iIndex) const;
    // Removes and deletes a chunk it holds; nothing for any other.
    void RemoveChunk(ZMStateChunk *iChunk);
    ZMGUID GetGuid() const { return m_Guid; }
    void SetGuid(ZMGUID iGuid) { m_Guid = iGuid; }

private:
    void DeleteChunks();

    int m_ChunkCount = 0;
    ZMStateChunk **m_Chunks = nullptr;
    ZMGUID m_Guid;
};
