#pragma once
// Two page allocators the memory manager owns beside its fixed-size pools.
// Neither takes a lock: code that uses the memory manager's allocators holds
// the manager's lock around each call.
//
// Sizes are counted in 4-byte units and include the block's header.

#include "foundation/YxTypes.h"

#include <cstddef>

// Carves 128 KB pages into blocks of up to 63 units (248 bytes of payload).
// Free blocks of 1 to 32 units are kept in one list per size, larger ones in
// a shared list; pages with more units in use are searched first, so that
// nearly empty pages drain and are given back.
class YxSmallBlockAllocator {
public:
    static constexpr int kPageUnits = 0x8000;
    static constexpr int kMaxPages = 128;
    static constexpr int kMaxBlockUnits = 63;
    static constexpr int kMaxBytes = (kMaxBlockUnits - 1) * 4;

    YxSmallBlockAllocator();
    ~YxSmallBlockAllocator();
    YxSmallBlockAllocator(const YxSmallBlockAllocator &) = delete;
    YxSmallBlockAllocator &operator=(const YxSmallBlockAllocator &) = delete;

    // Null for more than kMaxBytes bytes, or when all 128 pages are full.
    void *Allocate(size_t iBytes);
    // Null is ignored.
    void Free(void *iPayload);

    // One past the highest page slot in use.
    int GetPageCount() const { return m_PageCount; }
    // Free units over all pages.
    int GetFreeUnits() const;
    int GetFreeBlockCount() const;
    int GetFreeBlockUnits() const;

private:
    static constexpr int kLists = 33;

    struct Page {
        DWORD *memory;
        DWORD *end;
        // Heads of the free lists: 1 to 32 for blocks of exactly that size,
        // 0 for larger blocks. Each free block's second word links its
        // neighbours in the list, as offsets within the page.
        DWORD *freeLists[kLists];
    };

    int LivePageCount() const;
    void CountFreeBlocks(int &oCount, int &oUnits) const;
    int NewPage();
    void ReleasePage(int iPage);
    DWORD *TakeFreeBlock(Page &iPage, int iUnits);
    static DWORD *NextFree(const Page &iPage, const DWORD *iBlock);
    void Push(Page &iPage, DWORD *iBlock);
    void Unlink(Page &iPage, DWORD *iBlock);
    void PutInOrder(int iPage, int iPosition);
    void RemoveFromOrder(int iPage);
    void MoveTowardsFront(int iPage);
    void MoveTowardsBack(int iPage);

    Page m_Pages[kMaxPages];
    // Units in use of each page, apart from the pages so that the ordering
    // passes over up to 128 pages read one small array.
    int m_Used[kMaxPages];
    int m_PageCount = 0;
    // The order in which pages are searched; full pages are left out. It is
    // always sorted by units in use, most first: after one page's count
    // changes, an ordering pass over the whole list only carries that page
    // to its place, so the page is moved there directly.
    int m_Order[kMaxPages];
    int m_OrderCount = 0;
    // Each page's position in m_Order, -1 when it is not there.
    int m_OrderPosition[kMaxPages];
};

// Carves pages (1 MB unless asked otherwise, larger for a larger request)
// into blocks of any size, kept in one free list ordered by size so that an
// allocation takes the smallest block that fits. Pages are kept until the
// allocator is destroyed.
class YxFreeBlockAllocator {
public:
    static constexpr int kMaxPages = 256;

    explicit YxFreeBlockAllocator(DWORD iPageBytes = 0x100000);
    ~YxFreeBlockAllocator();
    YxFreeBlockAllocator(const YxFreeBlockAllocator &) = delete;
    YxFreeBlockAllocator &operator=(const YxFreeBlockAllocator &) = delete;

    // Null when no block fits and all 256 pages exist, or when memory lacks.
    void *Allocate(size_t iBytes);
    // A block that did not come from this allocator goes to the C runtime's
    // free. Null is ignored.
    void Free(void *iPayload);

    int GetPageCount() const { return m_PageCount; }
    // Free units of every page, or of one page (0 for a page that does not exist).
    DWORD GetFreeUnits() const;
    DWORD GetFreeUnits(int iPage) const;
    // The size in units of the first free block of at least iUnits, 0 when none.
    DWORD FirstFreeBlockOfAtLeast(DWORD iUnits) const;

private:
    struct Page {
        DWORD *memory;
        DWORD *end;
    };

    DWORD *FindFit(DWORD iUnits) const;
    DWORD *NewPage(DWORD iUnits);
    void Insert(DWORD *iBlock);
    static void Unlink(DWORD *iBlock);
    DWORD *ListBegin() const;
    DWORD *Sentinel() const { return const_cast<DWORD *>(m_Sentinel); }

    DWORD m_PageBytes;
    Page m_Pages[kMaxPages] = {};
    int m_PageCount = 0;
    // A block-shaped node that closes the circular free list; its size is
    // larger than any block, so ordered insertion stops at it.
    DWORD m_Sentinel[4];
};
