/*
 * Takes chunks apart into bytes and words and builds them from such vectors, so that tests can
 * compare stored forms or write them by hand. ChunkPtr owns the chunks that NewChunk and Load
 * return.
 */
#pragma once
// Helpers for looking at chunks word by word.

#include "engine/persistence/ZMStateChunk.h"

#include <cstring>
#include <memory>
#include <vector>

struct ChunkDeleter {
    // Chunks are released through the engine's own function, not with delete.
    void operator()(ZMStateChunk *iChunk) const { ZMDeleteStateChunk(iChunk); }
};
typedef std::unique_ptr<ZMStateChunk, ChunkDeleter> ChunkPtr;

// Moves every reference on by one.
class IdentityPlusOne final : public ZMObjectIdMap {
public:
    ZM_ID Map(ZM_ID iID) const override { return iID + 1; }
};

inline ChunkPtr NewChunk(ZM_CLASSID iClassID = 1, ZMFile *iFile = nullptr) {
    return ChunkPtr(ZMCreateStateChunk(iClassID, iFile));
}

inline std::vector<BYTE> Stored(ZMStateChunk &iChunk) {
    std::vector<BYTE> bytes(iChunk.WriteStoredForm(nullptr));
    iChunk.WriteStoredForm(bytes.data());
    return bytes;
}

// The closed buffer's words: N, the data, the lists.
inline std::vector<DWORD> ClosedWords(ZMStateChunk &iChunk) {
    std::vector<BYTE> bytes = Stored(iChunk);
    // Leaves out the 4 header bytes: a stored form of 24 bytes gives 5 words.
    std::vector<DWORD> words((bytes.size() - 4) / 4);
    memcpy(words.data(), bytes.data() + 4, words.size() * 4);
    return words;
}

// The stored form of a header and words.
inline std::vector<BYTE> StoredForm(BYTE iDataVersion, BYTE iClassID, BYTE iVersion, BYTE iFlags,
                                    const std::vector<DWORD> &iWords) {
    std::vector<BYTE> bytes = {iDataVersion, iClassID, iVersion, iFlags};
    bytes.resize(4 + 4 * iWords.size());
    // An empty vector may have a null data pointer, which memcpy must not be given.
    if (!iWords.empty())
        memcpy(bytes.data() + 4, iWords.data(), 4 * iWords.size());
    return bytes;
}

inline ChunkPtr Load(const std::vector<BYTE> &iStored, ZMFile *iFile = nullptr) {
    ChunkPtr chunk = NewChunk(0, iFile);
    // A refused form gives a null pointer, and the chunk made for it is deleted on return.
    if (!chunk->ReadStoredForm(iStored.data(), static_cast<int>(iStored.size())))
        return nullptr;
    return chunk;
}
