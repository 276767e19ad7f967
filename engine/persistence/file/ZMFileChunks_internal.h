#pragma once
// What the composition file's passes over its entries share about the
// entries' chunks.

#include "engine/persistence/ZMStateChunk.h"
#include "engine/persistence/file/ZMFile.h"

#include <utility>

// The cache lines a chunk's own members take.
constexpr int ZM_FILE_CHUNKLINES = static_cast<int>((sizeof(ZMStateChunk) + 63) / 64);

// Asks for the first Lines lines of a chunk, where every use of it starts,
// ahead of a pass that will reach it: a large load's chunks have left the
// caches between its passes. Null is ignored. No loop: the compiler drops a
// loop that only prefetches.
template <int Lines = ZM_FILE_CHUNKLINES> void ZMPrefetchChunk(const ZMStateChunk *iChunk) {
    if (!iChunk)
        return;
    const char *at = reinterpret_cast<const char *>(iChunk);
    [at]<int... Line>(std::integer_sequence<int, Line...>) {
        (__builtin_prefetch(at + 64 * Line), ...);
    }
    (std::make_integer_sequence<int, Lines>());
}

// Calls iCall on each entry of [iBegin, iEnd) in order, having asked for the
// first Lines lines of the chunk iAhead entries on.
template <int Lines = ZM_FILE_CHUNKLINES, class Call>
void ZMForEachEntryPrefetching(ZMFileObject *iBegin, ZMFileObject *iEnd, int iAhead, Call &&iCall) {
    for (ZMFileObject *entry = iBegin; entry != iEnd; ++entry) {
        if (iEnd - entry > iAhead)
            ZMPrefetchChunk<Lines>(entry[iAhead].m_Chunk);
        iCall(*entry);
    }
}
