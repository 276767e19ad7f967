#pragma once
// What the composition file's passes over its entries share about the
// entries' chunks.

#include "engine/persistence/ZMStateChunk.h"
#include "engine/persistence/file/ZMFile.h"

#include <cstddef>

// The cache lines a chunk's own members take.
constexpr int ZM_FILE_CHUNKLINES = static_cast<int>((sizeof(ZMStateChunk) + 63) / 64);

// Asks for the first iLines lines of a chunk, where every use of it starts,
// ahead of a pass that will reach it: a large load's chunks have left the
// caches between its passes. Null is ignored.
inline void ZMPrefetchChunk(const ZMStateChunk *iChunk, int iLines = ZM_FILE_CHUNKLINES) {
    for (int line = 0; iChunk && line < iLines; ++line)
        __builtin_prefetch(reinterpret_cast<const char *>(iChunk) + 64 * line);
}

// Calls iCall on each entry of [iBegin, iEnd) in order, having asked for the
// first iLines lines of the chunk iAhead entries on.
template <class Call>
void ZMForEachEntryPrefetching(ZMFileObject *iBegin, ZMFileObject *iEnd, int iAhead, int iLines,
                               Call &&iCall) {
    for (ZMFileObject *entry = iBegin; entry != iEnd; ++entry) {
        if (iEnd - entry > iAhead)
            ZMPrefetchChunk(entry[iAhead].m_Chunk, iLines);
        iCall(*entry);
    }
}
