#pragma once
// What the composition file's passes over its entries share about the
// entries' chunks.

#include "engine/persistence/ZMStateChunk.h"
#include "engine/persistence/file/ZMFile.h"
#include "foundation/containers/XArray.h"
#include "foundation/memory/YxPrefetch.h"

// The cache lines a chunk's own members take.
constexpr int ZM_FILE_CHUNKLINES =
    static_cast<int>((sizeof(ZMStateChunk) + kYxCacheLineSize - 1) / kYxCacheLineSize);

// Asks for the first Lines lines of a chunk, where every use of it starts,
// ahead of a pass that will reach it: a large load's chunks have left the
// caches between its passes. Null is ignored.
template <int Lines = ZM_FILE_CHUNKLINES> void ZMPrefetchChunk(const ZMStateChunk *iChunk) {
    if (!iChunk)
        return;
    const char *at = reinterpret_cast<const char *>(iChunk);
    for (int line = 0; line < Lines; ++line)
        YxPrefetchLine(at + line * kYxCacheLineSize);
}

// How many entries ahead a walk over every entry asks for the entries
// themselves: a large load's entry array has left the caches between its
// passes, and a pass that does little with most entries outruns the
// processor's own fetching ahead.
constexpr int ZM_FILE_ENTRIESAHEAD = 24;

// Asks for the entry ZM_FILE_ENTRIESAHEAD entries after iEntry, if [iEntry,
// iEnd) holds it.
inline void ZMPrefetchLaterEntry(const ZMFileObject *iEntry, const ZMFileObject *iEnd) {
    if (iEnd - iEntry > ZM_FILE_ENTRIESAHEAD)
        YxPrefetchLine(reinterpret_cast<const char *>(iEntry + ZM_FILE_ENTRIESAHEAD));
}

// Calls iCall on each entry of [iBegin, iEnd) in order, having called iFetch
// on the entry iAhead entries on (to ask for what iCall will reach there).
template <class Fetch, class Call>
void ZMForEachEntryAhead(ZMFileObject *iBegin, ZMFileObject *iEnd, int iAhead, Fetch &&iFetch, Call &&iCall) {
    for (ZMFileObject *entry = iBegin; entry != iEnd; ++entry) {
        ZMPrefetchLaterEntry(entry, iEnd);
        if (iEnd - entry > iAhead)
            iFetch(entry[iAhead]);
        iCall(*entry);
    }
}

// Calls iCall on each entry of [iBegin, iEnd) in order, having asked for the
// first Lines lines of the chunk iAhead entries on.
template <int Lines = ZM_FILE_CHUNKLINES, class Call>
void ZMForEachEntryPrefetching(ZMFileObject *iBegin, ZMFileObject *iEnd, int iAhead, Call &&iCall) {
    ZMForEachEntryAhead(
        iBegin, iEnd, iAhead, [](const ZMFileObject &iEntry) { ZMPrefetchChunk<Lines>(iEntry.m_Chunk); },
        iCall);
}

// Calls iCall on the entries of iEntries that iIndices names, in its order,
// having called iFetch on the entry iAhead indices on and asked for the
// entry twice as far on, so that iFetch finds it at hand. Null is no index.
template <class Fetch, class Call>
void ZMForEachIndexedEntryAhead(ZMFileObject *iEntries, const XArray<int> *iIndices, int iAhead,
                                Fetch &&iFetch, Call &&iCall) {
    const int count = iIndices ? iIndices->Size() : 0;
    for (int i = 0; i < count; ++i) {
        const int *index = iIndices->Begin() + i;
        if (count - i > 2 * iAhead)
            YxPrefetchLine(reinterpret_cast<const char *>(iEntries + index[2 * iAhead]));
        if (count - i > iAhead)
            iFetch(iEntries[index[iAhead]]);
        iCall(iEntries[*index]);
    }
}
