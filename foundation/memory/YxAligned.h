#pragma once
// Allocations aligned to a power of two, for data handed to SSE code and
// machine code. The raw block pointer is kept in the 4 bytes before the data.

#include "foundation/YxTypes.h"

#include <cstddef>

// The first address at least 4 bytes into raw that is a multiple of iAlignment
// (a power of two), with raw stored just before it. The block needs
// iAlignment + 4 bytes beyond the data.
void *YxAlignInBlock(void *iRaw, int iAlignment);
// The raw block pointer stored before data placed by YxAlignInBlock.
void *YxRawBlockOf(void *iData);

void *YxNewAligned(size_t iSize, int iAlignment);
// Null is ignored.
void YxDeleteAligned(void *iPointer);
// Whether iPointer looks like a YxNewAligned block of that alignment; the 4
// bytes before it are read, so it must be a pointer from some allocation.
BOOL YxIsAlignedAllocation(void *iPointer, int iAlignment);

// A buffer aligned to 16 bytes that grows on demand; its content is not kept
// across growth.
class YxAlignedBuffer {
public:
    explicit YxAlignedBuffer(int iSize = 0);
    ~YxAlignedBuffer() { Free(); }
    YxAlignedBuffer(const YxAlignedBuffer &) = delete;
    YxAlignedBuffer &operator=(const YxAlignedBuffer &) = delete;

    // Makes room for iSize bytes (reallocating when the buffer is smaller); returns the data.
    void *Allocate(int iSize);
    void Free();

    void *GetData() const { return m_Data; }
    int GetSize() const { return m_Size; }

private:
    void *m_Data = nullptr;
    int m_Size = 0;
};
