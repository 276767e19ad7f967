#pragma once
// Pools of equal-size elements. They take no lock: each user serializes its
// own access (the memory manager uses its pools under its lock).

#include "foundation/YxTypes.h"
#include "foundation/containers/XArray.h"
#include "foundation/containers/XHashTable.h"

#include <cstdint>

// Elements carved from chunks (4096 bytes unless asked otherwise). Allocation
// is served in constant time from the chunk that served the last one; at most
// one entirely free chunk is kept, at the end of the chunk list, so a pool
// that shrinks gives its memory back. Each chunk's memory is aligned to the
// power of two that holds it, so a release finds its chunk by one hash lookup
// whatever the order of releases.
class YxFixedSizePool {
public:
    // Elements are at least 4 bytes (a free element holds the index of the
    // next free one). An element larger than a chunk gets chunks of 8 elements.
    explicit YxFixedSizePool(int iElementSize, int iChunkBytes = 4096);
    ~YxFixedSizePool();
    YxFixedSizePool(const YxFixedSizePool &) = delete;
    YxFixedSizePool &operator=(const YxFixedSizePool &) = delete;

    // Null only when memory for a new chunk lacks.
    void *Allocate();
    // Takes up to iCount elements, as Allocate would one by one, and links
    // each in front of *ioHead through its first word (a pointer to the
    // previous head); returns how many it took, fewer only when memory for
    // a new chunk lacks. A whole run is taken from a chunk at once.
    int AllocateLinked(int iCount, void **ioHead);
    // Null and addresses that no chunk holds are ignored.
    void Free(void *iElement);
    // Frees every chunk; every element handed out becomes invalid.
    void Clear();

    int GetElementSize() const { return m_ElementSize; }
    int GetElementsPerChunk() const { return m_ElementsPerChunk; }
    int GetChunkCount() const { return m_Chunks.Size(); }
    // Element size x elements of all chunks.
    int GetTotalBytes() const;
    // Percentage of the elements handed out, 0 for a pool without chunks;
    // iHeldFree of those handed out are counted as free (the memory
    // manager's per-thread caches hold them for the next allocation).
    int GetOccupation(int iHeldFree = 0) const;

private:
    // The elements from `fresh` on were never handed out: they are free
    // without being chained, and the chain of the others ends at `fresh`,
    // so a new chunk is not walked over before its first use.
    struct Chunk {
        BYTE *memory;
        int firstFree;
        int freeCount;
        int elementCount;
        int fresh;
    };
    // Takes the first free element of the chunk, which has one.
    BYTE *Take(Chunk &ioChunk) const;

    int NewChunk();
    // The chunk the next allocation is served from, made when none has room; -1 when none can be.
    int ChunkWithRoom();
    BOOL Holds(int iChunk, const BYTE *iAddress) const;
    int FindChunk(const BYTE *iAddress);
    DWORD BlockOf(const void *iAddress) const {
        return static_cast<DWORD>(reinterpret_cast<uintptr_t>(iAddress) >> m_BlockShift);
    }
    bool IsEntirelyFree(int iChunk) const {
        return m_Chunks[iChunk].freeCount == m_Chunks[iChunk].elementCount;
    }
    void DropLastChunk();
    void SwapChunks(int a, int b);

    int m_ChunkBytes;
    int m_ElementSize;
    int m_ElementsPerChunk;
    XArray<Chunk> m_Chunks;
    // Indices, not pointers: the chunk array moves when it grows.
    int m_Current = -1; // where the last allocation was served
    // Every chunk before this one is full: the search for a free element starts here.
    int m_FirstWithRoom = 0;
    // The chunk the last release was found in; any index, as it is checked.
    int m_LastReleased = -1;
    // Chunks are aligned to 1 << m_BlockShift bytes, at least their size.
    int m_BlockShift;
    XHashTable<DWORD, int> m_ChunkOfBlock;
};

// The single-chunk form: a fixed number of elements allocated at once.
class YxSingleChunkPool {
public:
    YxSingleChunkPool(int iElementSize, int iCount);
    ~YxSingleChunkPool();
    YxSingleChunkPool(const YxSingleChunkPool &) = delete;
    YxSingleChunkPool &operator=(const YxSingleChunkPool &) = delete;

    // Null when every element is handed out.
    void *Allocate();
    // The element becomes the next one handed out. Null and addresses
    // outside the chunk are ignored.
    void Free(void *iElement);
    int GetFreeCount() const { return m_FreeCount; }
    int GetCount() const { return m_Count; }

private:
    BYTE *m_Memory;
    int m_ElementSize;
    int m_Count;
    int m_FirstFree = 0;
    int m_FreeCount;
};
