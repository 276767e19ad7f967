#pragma once
// The process-wide allocator that strings and temporary buffers go through:
// the C runtime's heap behind one lock, scratch buffers lent and reused from
// one caller to the next, a pool of XString objects for temporary texts,
// large blocks kept for reuse, fixed-size pools by 4-byte size class for
// small records, two page allocators, and a memory report.

#include "foundation/containers/XArray.h"
#include "foundation/containers/XClassArray.h"
#include "foundation/containers/XHashTable.h"
#include "foundation/containers/XString.h"
#include "foundation/system/YxMutex.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

class YxFixedSizePool;
class YxSmallBlockAllocator;
class YxFreeBlockAllocator;

// A lent scratch buffer. The data is aligned to 16 bytes and the raw block
// pointer sits in the 4 bytes before it.
struct YxScratchBuffer {
    void *data;
    int size;
};

// How many blocks of one size are live, at most were live, were ever made.
struct YxAllocationCounts {
    int current;
    int highest;
    int accumulated;
};

// Counts of the strings the manager has seen, with their byte sizes.
struct YxStringStatistics {
    int count = 0;
    int peakCount = 0;
    int accumulatedCount = 0;
    int bytes = 0;
    int peakBytes = 0;
    int accumulatedBytes = 0;
    int sharedCount = 0;
    int unsharedCount = 0;
};

class YxMemoryManager {
public:
    // The single manager, made on first use and never destroyed, so that
    // strings freed during process exit still find it working. Once made it
    // is one load away: every object and string release asks for it.
    static YxMemoryManager *Instance() {
        YxMemoryManager *instance = s_Instance.load(std::memory_order_acquire);
        return instance ? instance : MakeInstance();
    }

    // Other instances serve tools and tests; the engine uses Instance().
    YxMemoryManager();
    ~YxMemoryManager();
    YxMemoryManager(const YxMemoryManager &) = delete;
    YxMemoryManager &operator=(const YxMemoryManager &) = delete;

    // The C runtime's heap, which is thread-safe itself: no lock of the
    // manager's is taken around it.
    void *Malloc(size_t iSize) { return malloc(iSize); }
    void Free(void *iPointer) { free(iPointer); }
    // As Malloc, on a multiple of iAlignment (a power of two). Above the
    // heap's own alignment the block lies inside a larger one from Malloc,
    // which is cheaper to make and give back than a block the heap aligns
    // itself: FreeAligned, with the same alignment, gives it back.
    void *MallocAligned(size_t iSize, size_t iAlignment);
    // Null is ignored.
    void FreeAligned(void *iBlock, size_t iAlignment);
    // As Malloc and Free, keeping the current, peak and accumulated byte counts.
    void *MallocTracked(size_t iSize);
    void FreeTracked(void *iPointer, size_t iSize);
    DWORD GetCurrentBytes() const { return m_CurrentBytes; }
    DWORD GetPeakBytes() const { return m_PeakBytes; }
    DWORD GetAccumulatedBytes() const { return m_AccumulatedBytes; }

    // Blocks of kLargeBlockBytes and more, for buffers that are made and
    // dropped again and again (a state chunk's words). The C runtime maps
    // each such block afresh and the system clears every page on first
    // touch, which costs far more than filling the block; so the manager
    // keeps a few blocks given back and hands one out again for a request
    // of the same size; a block given back when they are all held takes the
    // place of the ones given back longest ago (the sizes of a buffer that
    // grew, say, which are not asked for again). Smaller sizes are Malloc
    // and Free. A block goes back to FreeLarge with the size it was asked
    // with; null is ignored.
    static constexpr size_t kLargeBlockBytes = 128 << 10;
    void *MallocLarge(size_t iSize);
    void FreeLarge(void *iBlock, size_t iSize);
    // The bytes of the large blocks kept for reuse.
    size_t GetKeptLargeBytes();

    // Lends the smallest free buffer of at least iSize bytes (a too-small free
    // buffer is grown rather than a new one made); null for 0.
    YxScratchBuffer *GetScratch(int iSize);
    void *GetScratchData(int iSize);
    // Takes a lent buffer back by its data pointer; null is ignored.
    void ReleaseScratch(void *iData);
    // Bytes and number of all scratch buffers, lent and free.
    int GetScratchBytes();
    int GetScratchCount();
    void FreeScratchBuffers();

    // A string from the pool (a new empty one when the pool is empty), with
    // whatever content it had when it was released.
    XString *GetString();
    void ReleaseString(XString *iString);
    // A copy of the text in a block from Malloc; null for null.
    char *DuplicateString(const char *iText);
    // Texts that callers keep outside the pool are counted for the report.
    void CountUnsharedString();
    YxStringStatistics GetStringStatistics();

    BOOL Lock() { return m_Lock.Lock(); }
    BOOL Unlock() { return m_Lock.Unlock(); }

    // The largest size served by a fixed-size pool.
    static constexpr size_t kLargestPoolSize = 1020;
    // One element of the pool of the size's 4-byte class (0 counts as 1).
    // Larger sizes are served by Malloc. A block goes back to FreeToPool with
    // the size it was allocated with; null is ignored. The process-wide
    // manager keeps a few free elements of each size per thread, so that
    // threads seldom meet on its lock; the report counts them as free.
    // Other instances go to their pools under the lock every time.
    void *AllocFromPool(size_t iSize);
    void FreeToPool(size_t iSize, void *iPointer);
    // Gives back many blocks of one size under one hold of the lock, straight
    // to the pool, for callers that drop thousands at once (a file's chunks);
    // null entries are passed over.
    void FreeToPool(size_t iSize, void *const *iPointers, int iCount);

    // The page allocators, for code that asks for them. They take no lock of
    // their own: hold Lock() around each call.
    YxSmallBlockAllocator *GetSmallBlockAllocator() { return m_SmallAllocator; }
    YxFreeBlockAllocator *GetFreeBlockAllocator() { return m_FreeAllocator; }

    // A text the memory report lists (copied).
    void AddReportText(const char *iText);
    // Writes the memory report to iName.txt beside the program (or in the
    // user's state folder when the program's folder does not take it).
    // FALSE when there is no name or the file cannot be opened.
    BOOL WriteReport(const char *iName);

private:
    friend struct YxPoolCache;
    static YxMemoryManager *MakeInstance();
    void WriteReportTo(FILE *iFile);
    // The locked forms of the pool operations; the process-wide manager
    // serves most requests from per-thread caches in front of them.
    void *AllocFromPoolLocked(int iIndex);
    void FreeToPoolLocked(int iIndex, void *iPointer);
    YxFixedSizePool *Pool(int iIndex);
    // Elements of pool iIndex that per-thread caches hold; under the lock.
    int CachedPoolElements(int iIndex) const;
    static void AllocateScratchData(YxScratchBuffer *iScratch, int iSize);
    static void FreeScratchData(YxScratchBuffer *iScratch);
    static void DeleteScratches(XArray<YxScratchBuffer *> &iList);

    struct KeptBlock {
        void *block;
        size_t size;
        // When it was given back: the oldest makes room for a newer one.
        DWORD age;
    };
    // Frees the kept block given back longest ago; under the lock.
    void DropOldestKeptLarge();
    // At most this many large blocks of at most this many bytes in all.
    static constexpr int kKeptLargeBlocks = 4;
    static constexpr size_t kKeptLargeLimit = 16 << 20;

    YxMutex m_Lock;
    // The statistics tables, report texts, size-class pools and page
    // allocators serve the fixed-size pools and the memory report.
    XHashTable<int, YxAllocationCounts> m_AllocationsBySize;
    XHashTable<DWORD, DWORD> m_Allocations;
    XHashTable<XString, DWORD> m_AllocationsByName;
    XString m_Name;
    XArray<YxScratchBuffer *> m_UsedScratch;
    XArray<YxScratchBuffer *> m_FreeScratch; // by size, smallest first
    XArray<void *> m_Reserved;
    XArray<XString *> m_StringPool;
    YxStringStatistics m_StringStatistics;
    DWORD m_CurrentBytes = 0;
    DWORD m_PeakBytes = 0;
    DWORD m_AccumulatedBytes = 0;
    XArrayString m_ReservedStrings;
    XArray<const char *> m_ReportTexts;
    KeptBlock m_KeptLarge[kKeptLargeBlocks] = {};
    size_t m_KeptLargeBytes = 0;
    DWORD m_KeptLargeAge = 0;
    YxFixedSizePool *m_Pools[256] = {};
    YxSmallBlockAllocator *m_SmallAllocator = nullptr;
    YxFreeBlockAllocator *m_FreeAllocator = nullptr;

    // Set once by MakeInstance.
    static inline std::atomic<YxMemoryManager *> s_Instance{nullptr};
};

// Holds one scratch buffer for the length of a scope.
class YxScratch {
public:
    explicit YxScratch(int iSize = 0) : m_Buffer(YxMemoryManager::Instance()->GetScratch(iSize)) {}
    ~YxScratch() { Release(); }
    YxScratch(const YxScratch &) = delete;
    YxScratch &operator=(const YxScratch &) = delete;

    void *GetData() const { return m_Buffer ? m_Buffer->data : nullptr; }
    int GetSize() const { return m_Buffer ? m_Buffer->size : 0; }
    // Makes sure the buffer holds at least iSize bytes (the content is not
    // kept when a larger buffer is needed); returns the data.
    void *Reserve(int iSize);

private:
    void Release();

    YxScratchBuffer *m_Buffer;
};
