#include "foundation/memory/YxFixedSizePool.h"

#include <cstdlib>
#include <cstring>

namespace {

// The first word of a free element holds the index of the next free one.
int NextFree(const BYTE *iElement) {
    int next;
    memcpy(&next, iElement, sizeof(next));
    return next;
}
void SetNextFree(BYTE *iElement, int iNext) {
    memcpy(iElement, &iNext, sizeof(iNext));
}

// Chains elements 0 .. count-1 by index; the last one points past the end.
void ChainElements(BYTE *iMemory, int iElementSize, int iCount) {
    for (int i = 0; i < iCount; ++i)
        SetNextFree(iMemory + i * iElementSize, i + 1);
}

constexpr int kMinElementSize = 4;
constexpr int kElementsOfLargeChunks = 8;

} // namespace

YxFixedSizePool::YxFixedSizePool(int iElementSize, int iChunkBytes)
    : m_ChunkBytes(iChunkBytes),
      m_ElementSize(iElementSize < kMinElementSize ? kMinElementSize : iElementSize) {
    m_ElementsPerChunk = m_ChunkBytes / m_ElementSize;
    if (m_ElementsPerChunk <= 0)
        m_ElementsPerChunk = kElementsOfLargeChunks;
}

YxFixedSizePool::~YxFixedSizePool() {
    Clear();
}

void YxFixedSizePool::Clear() {
    for (Chunk *c = m_Chunks.Begin(); c != m_Chunks.End(); ++c)
        free(c->memory);
    m_Chunks.Clear();
    m_Current = m_Hint = -1;
}

int YxFixedSizePool::NewChunk() {
    BYTE *memory = static_cast<BYTE *>(malloc(static_cast<size_t>(m_ElementSize) * m_ElementsPerChunk));
    if (!memory)
        return -1;
    ChainElements(memory, m_ElementSize, m_ElementsPerChunk);
    m_Chunks.PushBack({memory, 0, m_ElementsPerChunk, m_ElementsPerChunk});
    return m_Chunks.Size() - 1;
}

void *YxFixedSizePool::Allocate() {
    int chunk = m_Current;
    if (chunk < 0 || chunk >= m_Chunks.Size() || m_Chunks[chunk].freeCount == 0) {
        chunk = 0;
        while (chunk < m_Chunks.Size() && m_Chunks[chunk].freeCount == 0)
            ++chunk;
        if (chunk == m_Chunks.Size()) {
            chunk = NewChunk();
            if (chunk < 0)
                return nullptr;
            m_Hint = chunk;
        }
    }
    m_Current = chunk;
    Chunk &c = m_Chunks[chunk];
    BYTE *element = c.memory + c.firstFree * m_ElementSize;
    c.firstFree = NextFree(element);
    --c.freeCount;
    return element;
}

int YxFixedSizePool::FindChunk(const BYTE *iAddress) const {
    int count = m_Chunks.Size();
    int start = m_Hint >= 0 && m_Hint < count ? m_Hint : count - 1;
    auto holds = [&](int i) {
        const Chunk &c = m_Chunks[i];
        return iAddress >= c.memory && iAddress < c.memory + c.elementCount * m_ElementSize;
    };
    for (int back = start, forward = start + 1; back >= 0 || forward < count; --back, ++forward) {
        if (back >= 0 && holds(back))
            return back;
        if (forward < count && holds(forward))
            return forward;
    }
    return -1;
}

void YxFixedSizePool::DropLastChunk() {
    free(m_Chunks[m_Chunks.Size() - 1].memory);
    m_Chunks.Resize(m_Chunks.Size() - 1);
}

void YxFixedSizePool::SwapChunks(int a, int b) {
    Chunk chunk = m_Chunks[a];
    m_Chunks[a] = m_Chunks[b];
    m_Chunks[b] = chunk;
}

void YxFixedSizePool::Free(void *iElement) {
    BYTE *element = static_cast<BYTE *>(iElement);
    int chunk = element ? FindChunk(element) : -1;
    if (chunk < 0)
        return;
    m_Hint = chunk;
    Chunk &c = m_Chunks[chunk];
    SetNextFree(element, c.firstFree);
    c.firstFree = static_cast<int>((element - c.memory) / m_ElementSize);
    ++c.freeCount;
    if (!IsEntirelyFree(chunk))
        return;

    // Keep at most one entirely free chunk, and keep it last.
    int last = m_Chunks.Size() - 1;
    if (chunk == last) {
        if (last == 0 || !IsEntirelyFree(last - 1))
            return;
        DropLastChunk();
        m_Hint = m_Chunks.Size() - 1;
    } else {
        if (IsEntirelyFree(last)) {
            DropLastChunk();
            --last;
        }
        SwapChunks(chunk, last);
    }
    m_Current = 0;
}

int YxFixedSizePool::GetTotalBytes() const {
    int elements = 0;
    for (const Chunk *c = m_Chunks.Begin(); c != m_Chunks.End(); ++c)
        elements += c->elementCount;
    return elements * m_ElementSize;
}

int YxFixedSizePool::GetOccupation() const {
    int elements = 0;
    int free = 0;
    for (const Chunk *c = m_Chunks.Begin(); c != m_Chunks.End(); ++c) {
        elements += c->elementCount;
        free += c->freeCount;
    }
    return elements == 0 ? 0 : (elements - free) * 100 / elements;
}

// ---------------------------------------------------------------------------

YxSingleChunkPool::YxSingleChunkPool(int iElementSize, int iCount)
    : m_ElementSize(iElementSize < kMinElementSize ? kMinElementSize : iElementSize),
      m_Count(iCount > 0 ? iCount : 0) {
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
    if (!element || element < m_Memory || element >= m_Memory + m_Count * m_ElementSize)
        return;
    SetNextFree(element, m_FirstFree);
    m_FirstFree = static_cast<int>((element - m_Memory) / m_ElementSize);
    ++m_FreeCount;
}
