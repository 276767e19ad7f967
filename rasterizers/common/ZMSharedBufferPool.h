#pragma once
// A vertex or index buffer shared by many sub buffers, each a range of it.
// The free ranges are kept sorted by ascending size so that an allocation
// takes the smallest one that holds it; freed ranges merge with their
// neighbours.

#include "foundation/YxTypes.h"
#include "foundation/containers/XArray.h"

class ZMRasterizerContext;

class ZMSharedBufferPool {
public:
    struct Block {
        DWORD Offset = 0; // in vertices or indices
        DWORD Size = 0;
    };

    // A pool of the buffer at that index (kind 4 or 8) of iCapacity elements, all free.
    ZMSharedBufferPool(ZMRasterizerContext *iOwner, DWORD iKind, DWORD iGroup, DWORD iFormat, DWORD iBuffer,
                       DWORD iCapacity);

    // Takes the smallest free block holding iCount elements (> 0): the block
    // itself when at most 4 elements would be left over, else its first
    // iCount elements. oTaken receives what was taken. FALSE when no block holds it.
    BOOL Allocate(DWORD iCount, DWORD &oOffset, DWORD &oTaken);
    // Gives back a range Allocate handed out.
    void Free(DWORD iOffset, DWORD iSize);

    ZMRasterizerContext *GetOwner() const { return m_Owner; }
    DWORD GetKind() const { return m_Kind; }
    DWORD GetGroup() const { return m_Group; }
    // The vertex format of a vertex pool.
    DWORD GetFormat() const { return m_Format; }
    DWORD GetBuffer() const { return m_Buffer; }
    DWORD GetCapacity() const { return m_Capacity; }
    DWORD GetTotalFree() const { return m_TotalFree; }
    DWORD GetLargestFree() const { return m_LargestFree; }
    const XArray<Block> &GetFreeBlocks() const { return m_Free; }

private:
    void Insert(const Block &iBlock);
    void UpdateLargest();

    ZMRasterizerContext *m_Owner;
    DWORD m_Kind;
    DWORD m_Group;
    DWORD m_Format;
    DWORD m_Buffer;
    DWORD m_Capacity;
    DWORD m_TotalFree;
    DWORD m_LargestFree = 0;
    XArray<Block> m_Free;
};
