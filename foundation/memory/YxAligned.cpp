/*
 * Hands out aligned memory by over-allocating and storing the raw block's address in the
 * pointer-sized slot just before the aligned data. Release and the allocation check read that
 * slot, so they need pointers laid out this way.
 */
#include "foundation/memory/YxAligned.h"

#include <cstdint>

void *YxAlignInBlock(void *iRaw, int iAlignment) {
    uintptr_t mask = static_cast<uintptr_t>(iAlignment) - 1;
    // The mask works only for powers of two. With 8-byte pointers and alignment 16, raw 0x1008
    // gives 0x1010, with the slot at 0x1008.
    uintptr_t data = (reinterpret_cast<uintptr_t>(iRaw) + sizeof(void *) + mask) & ~mask;
    reinterpret_cast<void **>(data)[-1] = iRaw;
    return reinterpret_cast<void *>(data);
}

void *YxRawBlockOf(void *iData) {
    return static_cast<void **>(iData)[-1];
}

void *YxNewAligned(size_t iSize, int iAlignment) {
    return YxAlignInBlock(new char[iSize + iAlignment + sizeof(void *)], iAlignment);
}

void YxDeleteAligned(void *iPointer) {
    if (iPointer)
        delete[] static_cast<char *>(YxRawBlockOf(iPointer));
}

BOOL YxIsAlignedAllocation(void *iPointer, int iAlignment) {
    if (!iPointer)
        return FALSE;
    uintptr_t raw = reinterpret_cast<uintptr_t>(YxRawBlockOf(iPointer));
    uintptr_t start = reinterpret_cast<uintptr_t>(iPointer) - sizeof(void *);
    return raw <= start && start - raw < static_cast<uintptr_t>(iAlignment);
}

YxAlignedBuffer::YxAlignedBuffer(int iSize) {
    Allocate(iSize);
}

void *YxAlignedBuffer::Allocate(int iSize) {
    if (iSize <= 0)
        return m_Data;
    if (m_Size < iSize) {
        // Growing discards the old contents and invalidates earlier pointers.
        Free();
        m_Data = YxNewAligned(iSize, 16);
    }
    m_Size = iSize;
    return m_Data;
}

// The size goes with the block: a later Allocate must not trust a size whose storage is gone.
void YxAlignedBuffer::Free() {
    YxDeleteAligned(m_Data);
    m_Data = nullptr;
    m_Size = 0;
}
