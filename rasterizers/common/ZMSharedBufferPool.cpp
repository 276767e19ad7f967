/*
 * Hands out ranges of one shared buffer and joins them again when they come back. Allocate and
 * Free edit the same size-sorted list, then refresh the cached largest size that Allocate tests
 * first.
 */
#include "rasterizers/common/ZMSharedBufferPool.h"

namespace {

// A larger block is split rather than wasted only when more than this would be left.
constexpr DWORD kLargestWaste = 4;

} // namespace

ZMSharedBufferPool::ZMSharedBufferPool(ZMRasterizerContext *iOwner, DWORD iKind, DWORD iGroup, DWORD iFormat,
                                       DWORD iBuffer, DWORD iCapacity)
    : m_Owner(iOwner), m_Kind(iKind), m_Group(iGroup), m_Format(iFormat), m_Buffer(iBuffer),
      m_Capacity(iCapacity), m_TotalFree(0) {
    if (iCapacity > 0)
        Free(0, iCapacity);
}

BOOL ZMSharedBufferPool::Allocate(DWORD iCount, DWORD &oOffset, DWORD &oTaken) {
    if (iCount == 0 || iCount > m_LargestFree)
        return FALSE;
    int position = 0;
    // The check above bounds this scan: the last block is the largest, so one that fits is
    // reached.
    while (m_Free[position].Size < iCount)
        ++position;
    const Block block = m_Free[position];
    m_Free.EraseAt(position);
    oOffset = block.Offset;
    // Asked for 30, a block of 34 is taken whole, while one of 35 leaves 5 free. The caller must
    // free oTaken, not iCount, or the surplus is lost.
    oTaken = block.Size - iCount > kLargestWaste ? iCount : block.Size;
    if (oTaken < block.Size)
        Insert({block.Offset + oTaken, block.Size - oTaken});
    m_TotalFree -= oTaken;
    UpdateLargest();
    return TRUE;
}

void ZMSharedBufferPool::Free(DWORD iOffset, DWORD iSize) {
    if (iSize == 0)
        return;
    m_TotalFree += iSize;
    Block block{iOffset, iSize};
    // A merged block can touch another neighbour, so the scan restarts: returning 10..19 between
    // free 0..9 and 20..29 takes two merges.
    for (BOOL merged = TRUE; merged;) {
        merged = FALSE;
        for (int i = 0; i < m_Free.Size(); ++i) {
            const Block &other = m_Free[i];
            if (other.Offset + other.Size != block.Offset && block.Offset + block.Size != other.Offset)
                continue;
            // Computed before the erase, since other refers into the list.
            block = {other.Offset < block.Offset ? other.Offset : block.Offset, other.Size + block.Size};
            m_Free.EraseAt(i);
            merged = TRUE;
            break;
        }
    }
    Insert(block);
    UpdateLargest();
}

void ZMSharedBufferPool::Insert(const Block &iBlock) {
    Block *position = m_Free.Begin();
    while (position != m_Free.End() && position->Size <= iBlock.Size)
        ++position;
    m_Free.Insert(position, iBlock);
}

void ZMSharedBufferPool::UpdateLargest() {
    m_LargestFree = m_Free.Size() > 0 ? m_Free[m_Free.Size() - 1].Size : 0;
}
