#pragma once
// What the composition file's passes over its entries share about the
// entries' chunks.

#include "engine/persistence/ZMStateChunk.h"

#include <cstddef>

// Asks for the lines of a chunk's own members, where every use of it starts,
// ahead of a pass that will reach it: a large load's chunks have left the
// caches between its passes. Null is ignored.
inline void ZMPrefetchChunk(const ZMStateChunk *iChunk) {
    for (size_t line = 0; iChunk && line < sizeof(ZMStateChunk); line += 64)
        __builtin_prefetch(reinterpret_cast<const char *>(iChunk) + line);
}
