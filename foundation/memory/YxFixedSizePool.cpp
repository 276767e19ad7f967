/*
 * Hands out equal-size elements and takes them back, keeping the free ones in lists whose links
 * are indices stored in the elements themselves. In the growing pool both ways of allocating ask
 * ChunkWithRoom for a chunk, which calls NewChunk when the others are full; Free goes from an
 * address to its chunk through FindChunk, then may reorder or drop chunks. The block table maps to
 * chunk indices, so a change to the chunk order has to update it too. The single-chunk pool shares
 * the link helpers but chains its elements at construction and never grows.
 */
#include "foundation/memory/YxFixedSizePool.h"

#include <cstdlib>
#include <cstring>

namespace {

// The first word of a free element holds the index of the next free one.
int NextFree(const BYTE *iElement) {
    // Copied bytewise because elements may have any size from 4 up: with 6-byte elements, the
    // index in element 1 sits at offset 6, unaligned for an int.
    int next;
    memcpy(&next, iElement, sizeof(next));
    return next;
}
void SetNextFree(BYTE *iElement, int iNext) {
    memcpy(iElement, &iNext, sizeof(iNext));
}

// Chains elements 0 .. count-1 by index; the last one points past the end.
void ChainElements(BYTE *iMemory, int iElementSize, int iCount) {
    // Four elements get the links 1, 2, 3 and 4; 4 is no element, and the owner's free count keeps
    // it from being followed.
    for (int i = 0; i < iCount; ++i)
        SetNextFree(iMemory + i * iElementSize, i + 1);
}

constexpr int kMinElementSize = 4;
constexpr int kElementsOfLargeChunks = 8;

} // namespace

YxFixedSizePool::YxFixedSizePool(int iElementSize, int iChunkBytes)
    : m_ChunkBytes(iChunkBytes),
      m_ElementSize(iElementSize < kMinElementSize ? kMinElementSize : iElementSize) {
    // With 4096-byte chunks, 12-byte elements give 341 per chunk; 5000-byte ones give 0 and take
    // the fallback below.
    m_ElementsPerChunk = m_ChunkBytes / m_ElementSize;
    if (m_ElementsPerChunk <= 0)
        m_ElementsPerChunk = kElementsOfLargeChunks;
    // Finds the smallest power of two, from 16 up, that holds a chunk: 341 x 12 = 4092 bytes give
    // shift 12. It serves as the alignment for posix_memalign, which demands a power of two that
    // is a multiple of the pointer size.
    m_BlockShift = 4;
    while ((1 << m_BlockShift) < m_ElementSize * m_ElementsPerChunk)
        ++m_BlockShift;
}

YxFixedSizePool::~YxFixedSizePool() {
    Clear();
}

void YxFixedSizePool::Clear() {
    for (Chunk *c = m_Chunks.Begin(); c != m_Chunks.End(); ++c)
        free(c->memory);
    m_Chunks.Clear();
    m_ChunkOfBlock.Clear();
    m_Current = -1;
    m_LastReleased = -1;
    m_FirstWithRoom = 0;
}

int YxFixedSizePool::NewChunk() {
    void *memory = nullptr;
    if (posix_memalign(&memory, size_t(1) << m_BlockShift,
                       static_cast<size_t>(m_ElementSize) * m_ElementsPerChunk))
        return -1;
    // firstFree equal to fresh, here both 0, means that the chain is empty and the next element is
    // an untouched one.
    m_Chunks.PushBack({static_cast<BYTE *>(memory), 0, m_ElementsPerChunk, m_ElementsPerChunk, 0});
    m_ChunkOfBlock.InsertOrAssign(BlockOf(memory), m_Chunks.Size() - 1);
    return m_Chunks.Size() - 1;
}

int YxFixedSizePool::ChunkWithRoom() {
    int chunk = m_Current;
    if (chunk < 0 || chunk >= m_Chunks.Size() || m_Chunks[chunk].freeCount == 0) {
        // The chunks passed over are full, so the advanced start is kept for the next search. When
        // the search reaches the end, that start is also the index a new chunk gets.
        chunk = m_FirstWithRoom;
        while (chunk < m_Chunks.Size() && m_Chunks[chunk].freeCount == 0)
            ++chunk;
        m_FirstWithRoom = chunk;
        if (chunk == m_Chunks.Size()) {
            chunk = NewChunk();
            if (chunk < 0)
                return -1;
        }
    }
    m_Current = chunk;
    return chunk;
}

BYTE *YxFixedSizePool::Take(Chunk &ioChunk) const {
    BYTE *element = ioChunk.memory + ioChunk.firstFree * m_ElementSize;
    // An untouched element holds no link, so both indices step past it: 0 and 0 become 1 and 1. If
    // element 0 is then freed, it links to 1, and taking it again brings firstFree back to fresh.
    ioChunk.firstFree = ioChunk.firstFree == ioChunk.fresh ? ++ioChunk.fresh : NextFree(element);
    --ioChunk.freeCount;
    return element;
}

void *YxFixedSizePool::Allocate() {
    int chunk = ChunkWithRoom();
    return chunk < 0 ? nullptr : Take(m_Chunks[chunk]);
}

int YxFixedSizePool::AllocateLinked(int iCount, void **ioHead) {
    int taken = 0;
    while (taken < iCount) {
        int chunk = ChunkWithRoom();
        if (chunk < 0)
            break;
        Chunk &c = m_Chunks[chunk];
        // The chunk has at least one free element, so run is at least 1 and the loop advances.
        const int run = iCount - taken < c.freeCount ? iCount - taken : c.freeCount;
        c.freeCount -= run;
        taken += run;
        // The chained elements first, then the untouched ones in a row. Kept
        // in locals: the stores into the elements may alias any member.
        BYTE *const memory = c.memory;
        const int size = m_ElementSize;
        const int fresh = c.fresh;
        void *head = *ioHead;
        int next = c.firstFree;
        int left = run;
        for (; left > 0 && next != fresh; --left) {
            BYTE *element = memory + next * size;
            // The index must be read before the head pointer overwrites it.
            next = NextFree(element);
            memcpy(element, &head, sizeof(head));
            head = element;
        }
        BYTE *element = memory + fresh * size;
        for (int k = 0; k < left; ++k, element += size) {
            memcpy(element, &head, sizeof(head));
            head = element;
        }
        c.fresh = fresh + left;
        // With the chain 2, 5 and fresh at 6, a run of 4 takes 2, 5, 6 and 7 and leaves both
        // indices at 8; a run of 1 leaves firstFree at 5.
        c.firstFree = left > 0 ? c.fresh : next;
        *ioHead = head;
    }
    return taken;
}

BOOL YxFixedSizePool::Holds(int iChunk, const BYTE *iAddress) const {
    const Chunk &c = m_Chunks[iChunk];
    return iAddress >= c.memory && iAddress < c.memory + c.elementCount * m_ElementSize;
}

int YxFixedSizePool::FindChunk(const BYTE *iAddress) {
    // Releases come in runs from one chunk (a batch made together and
    // dropped together): the chunk of the last release is tried first.
    if (m_LastReleased >= 0 && m_LastReleased < m_Chunks.Size() && Holds(m_LastReleased, iAddress))
        return m_LastReleased;
    const int *chunk = m_ChunkOfBlock.FindPtr(BlockOf(iAddress));
    // A matching block number is not enough: a 4092-byte chunk leaves 4 bytes of its 4096-byte
    // block outside any element.
    if (!chunk || !Holds(*chunk, iAddress))
        return -1;
    m_LastReleased = *chunk;
    return *chunk;
}

void YxFixedSizePool::DropLastChunk() {
    BYTE *memory = m_Chunks[m_Chunks.Size() - 1].memory;
    // The table entry goes first, while the chunk's address is still at hand to compute its key.
    m_ChunkOfBlock.Remove(BlockOf(memory));
    free(memory);
    m_Chunks.Resize(m_Chunks.Size() - 1);
}

void YxFixedSizePool::SwapChunks(int a, int b) {
    Chunk chunk = m_Chunks[a];
    m_Chunks[a] = m_Chunks[b];
    m_Chunks[b] = chunk;
    *m_ChunkOfBlock.FindPtr(BlockOf(m_Chunks[a].memory)) = a;
    *m_ChunkOfBlock.FindPtr(BlockOf(m_Chunks[b].memory)) = b;
}

void YxFixedSizePool::Free(void *iElement) {
    BYTE *element = static_cast<BYTE *>(iElement);
    int chunk = element ? FindChunk(element) : -1;
    if (chunk < 0)
        return;
    Chunk &c = m_Chunks[chunk];
    // The freed element becomes the head of the chain, so it is the next one taken from this
    // chunk.
    SetNextFree(element, c.firstFree);
    c.firstFree = static_cast<int>((element - c.memory) / m_ElementSize);
    ++c.freeCount;
    if (chunk < m_FirstWithRoom)
        m_FirstWithRoom = chunk;
    if (!IsEntirelyFree(chunk))
        return;

    // Keep at most one entirely free chunk, and keep it last.
    int last = m_Chunks.Size() - 1;
    if (chunk == last) {
        if (last == 0 || !IsEntirelyFree(last - 1))
            return;
        DropLastChunk();
    } else {
        if (IsEntirelyFree(last)) {
            DropLastChunk();
            --last;
        }
        // If the chunk stood just before the dropped one, it is now last itself and the swap
        // changes nothing.
        SwapChunks(chunk, last);
    }
    // The old index may now name another chunk or none; 0 is valid, as at least one chunk remains.
    m_Current = 0;
}

int YxFixedSizePool::GetTotalBytes() const {
    int elements = 0;
    for (const Chunk *c = m_Chunks.Begin(); c != m_Chunks.End(); ++c)
        elements += c->elementCount;
    return elements * m_ElementSize;
}

int YxFixedSizePool::GetOccupation(int iHeldFree) const {
    int elements = 0;
    int free = iHeldFree;
    for (const Chunk *c = m_Chunks.Begin(); c != m_Chunks.End(); ++c) {
        elements += c->elementCount;
        free += c->freeCount;
    }
    // Multiplying first keeps the percentage, rounded down: 341 elements with 141 free give 20000
    // / 341 = 58.
    return elements == 0 ? 0 : (elements - free) * 100 / elements;
}

// ---------------------------------------------------------------------------

YxSingleChunkPool::YxSingleChunkPool(int iElementSize, int iCount)
    : m_ElementSize(iElementSize < kMinElementSize ? kMinElementSize : iElementSize),
      m_Count(iCount > 0 ? iCount : 0) {
    // At least one element is requested even for a count of 0, so a null result means failure; the
    // count then becomes 0 and nothing is chained.
    m_Memory = static_cast<BYTE *>(malloc(static_cast<size_t>(m_ElementSize) * (m_Count > 0 ? m_Count : 1)));
    if (!m_Memory)
        m_Count = 0;
    ChainElements(m_Memory, m_ElementSize, m_Count);
    m_FreeCount = m_Count;
}

YxSingleChunkPool::~YxSingleChunkPool() {
    free(m_Memory);
}

void *YxSingleChunkPool::Allocate() {
    if (m_FreeCount == 0)
        return nullptr;
    BYTE *element = m_Memory + m_FirstFree * m_ElementSize;
    m_FirstFree = NextFree(element);
    --m_FreeCount;
    return element;
}

void YxSingleChunkPool::Free(void *iElement) {
    BYTE *element = static_cast<BYTE *>(iElement);
    // With a count of 0 this range is empty, so every address is ignored.
    if (!element || element < m_Memory || element >= m_Memory + m_Count * m_ElementSize)
        return;
    SetNextFree(element, m_FirstFree);
    m_FirstFree = static_cast<int>((element - m_Memory) / m_ElementSize);
    ++m_FreeCount;
}
