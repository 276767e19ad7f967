#include "foundation/memory/YxPageAllocators.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Link words hold pointers: the engine is a 32-bit program.
DWORD *LoadLink(const DWORD *iWord) {
    return reinterpret_cast<DWORD *>(static_cast<uintptr_t>(*iWord));
}
void StoreLink(DWORD *iWord, const DWORD *iTarget) {
    *iWord = static_cast<DWORD>(reinterpret_cast<uintptr_t>(iTarget));
}

// Small-block header: bits 25-31 page, bit 24 free. A free block keeps its
// size in bits 0-17 and the low 6 bits of the distance back to the previous
// block in bits 18-23; a block in use keeps its size in bits 18-23 and the
// distance back in bits 0-17. The previous block of a free block is always
// a block in use (free neighbours merge), so 6 bits hold that distance.
namespace small {

constexpr DWORD kFree = 1u << 24;
constexpr DWORD kLow18 = 0x3FFFF;
constexpr DWORD kSix = 0x3F;
// A free block's second word links it both ways within its page's list: the
// next block's offset in units in bits 0-15, the previous one's in bits
// 16-31, kNoLink for none. Unlinking a neighbour to merge with is then constant time.
constexpr DWORD kNoLink = 0xFFFF;

int PageOf(DWORD h) {
    return static_cast<int>(h >> 25);
}
bool IsFree(DWORD h) {
    return (h & kFree) != 0;
}
int FreeSize(DWORD h) {
    return static_cast<int>(h & kLow18);
}
int FreeBack(DWORD h) {
    return static_cast<int>((h >> 18) & kSix);
}
int UsedSize(DWORD h) {
    return static_cast<int>((h >> 18) & kSix);
}
int UsedBack(DWORD h) {
    return static_cast<int>(h & kLow18);
}
DWORD MakeFree(int page, int size, int back) {
    return static_cast<DWORD>(page) << 25 | kFree | (static_cast<DWORD>(back) & kSix) << 18 |
           static_cast<DWORD>(size);
}
DWORD MakeUsed(int page, int size, int back) {
    return static_cast<DWORD>(page) << 25 | static_cast<DWORD>(size) << 18 | static_cast<DWORD>(back);
}
// The block after a free block is in use; it learns its new distance back.
void SetUsedBack(DWORD *block, int back) {
    *block = (*block & ~kLow18) | static_cast<DWORD>(back);
}
int ListOf(int size) {
    return size <= 32 ? size : 0;
}

} // namespace small

// Free-block header: word 0 the size, word 1 bits 0-22 the distance back,
// bit 23 free, bits 24-31 the page. A free block's words 2 and 3 link it
// forward and backward in the free list.
namespace big {

constexpr DWORD kFree = 1u << 23;
constexpr DWORD kBackMask = 0x7FFFFF;
constexpr int kHeaderUnits = 2;
constexpr int kMinUnits = 4;
// Larger requests would overflow the unit arithmetic.
constexpr size_t kMaxBytes = 0x3FFFFFF0;

int PageOf(const DWORD *b) {
    return static_cast<int>(b[1] >> 24);
}
bool IsFree(const DWORD *b) {
    return (b[1] & kFree) != 0;
}
DWORD Back(const DWORD *b) {
    return b[1] & kBackMask;
}
void SetHeader(DWORD *b, DWORD size, DWORD back, bool isFree, int page) {
    b[0] = size;
    b[1] = (back & kBackMask) | (isFree ? kFree : 0) | static_cast<DWORD>(page) << 24;
}
void SetBack(DWORD *b, DWORD back) {
    b[1] = (b[1] & ~kBackMask) | (back & kBackMask);
}
DWORD *Next(const DWORD *b) {
    return LoadLink(b + 2);
}
DWORD *Prev(const DWORD *b) {
    return LoadLink(b + 3);
}

} // namespace big

} // namespace

// ---------------------------------------------------------------------------
// Small blocks

YxSmallBlockAllocator::YxSmallBlockAllocator() {
    memset(m_Pages, 0, sizeof(m_Pages));
    memset(m_Used, 0, sizeof(m_Used));
    for (int &position : m_OrderPosition)
        position = -1;
}

YxSmallBlockAllocator::~YxSmallBlockAllocator() {
    for (Page &page : m_Pages)
        free(page.memory);
}

int YxSmallBlockAllocator::LivePageCount() const {
    int live = 0;
    for (int i = 0; i < m_PageCount; ++i)
        live += m_Pages[i].memory != nullptr;
    return live;
}

int YxSmallBlockAllocator::NewPage() {
    int slot = 0;
    while (slot < kMaxPages && m_Pages[slot].memory)
        ++slot;
    if (slot == kMaxPages)
        return -1;
    DWORD *memory = static_cast<DWORD *>(malloc(kPageUnits * 4));
    if (!memory)
        return -1;
    Page &page = m_Pages[slot];
    memset(&page, 0, sizeof(page));
    m_Used[slot] = 0;
    page.memory = memory;
    page.end = memory + kPageUnits;
    *memory = small::MakeFree(slot, kPageUnits, 0);
    Push(page, memory);
    if (slot >= m_PageCount)
        m_PageCount = slot + 1;
    PutInOrder(slot, m_OrderCount);
    return slot;
}

void YxSmallBlockAllocator::ReleasePage(int iPage) {
    free(m_Pages[iPage].memory);
    memset(&m_Pages[iPage], 0, sizeof(Page));
    m_Used[iPage] = 0;
    RemoveFromOrder(iPage);
    while (m_PageCount > 0 && !m_Pages[m_PageCount - 1].memory)
        --m_PageCount;
}

DWORD *YxSmallBlockAllocator::NextFree(const Page &iPage, const DWORD *iBlock) {
    DWORD next = iBlock[1] & small::kNoLink;
    return next == small::kNoLink ? nullptr : iPage.memory + next;
}

void YxSmallBlockAllocator::Push(Page &iPage, DWORD *iBlock) {
    DWORD *&head = iPage.freeLists[small::ListOf(small::FreeSize(*iBlock))];
    DWORD offset = static_cast<DWORD>(iBlock - iPage.memory);
    iBlock[1] = small::kNoLink << 16 | (head ? static_cast<DWORD>(head - iPage.memory) : small::kNoLink);
    if (head)
        head[1] = (head[1] & small::kNoLink) | offset << 16;
    head = iBlock;
}

void YxSmallBlockAllocator::Unlink(Page &iPage, DWORD *iBlock) {
    DWORD *&head = iPage.freeLists[small::ListOf(small::FreeSize(*iBlock))];
    DWORD next = iBlock[1] & small::kNoLink;
    DWORD prev = iBlock[1] >> 16;
    if (next != small::kNoLink)
        iPage.memory[next + 1] = (iPage.memory[next + 1] & small::kNoLink) | prev << 16;
    if (prev != small::kNoLink)
        iPage.memory[prev + 1] = (iPage.memory[prev + 1] & ~small::kNoLink) | next;
    else
        head = next == small::kNoLink ? nullptr : iPage.memory + next;
}

DWORD *YxSmallBlockAllocator::TakeFreeBlock(Page &iPage, int iUnits) {
    for (int list = iUnits; list < kLists; ++list)
        if (DWORD *block = iPage.freeLists[list]) {
            Unlink(iPage, block);
            return block;
        }
    // The shared list holds blocks of any size above 32 units. A block one
    // unit larger than asked is taken whole, so it must still fit in the
    // 6-bit size of a block in use.
    for (DWORD *block = iPage.freeLists[0]; block; block = NextFree(iPage, block)) {
        int size = small::FreeSize(*block);
        if (size == iUnits || size >= iUnits + 2 || (size == iUnits + 1 && size <= kMaxBlockUnits)) {
            Unlink(iPage, block);
            return block;
        }
    }
    return nullptr;
}

void *YxSmallBlockAllocator::Allocate(size_t iBytes) {
    if (iBytes > static_cast<size_t>(kMaxBytes))
        return nullptr;
    // A block takes at least two units: once free, it holds its list link.
    int units = static_cast<int>((iBytes + 3) / 4) + 1;
    if (units < 2)
        units = 2;
    DWORD *block = nullptr;
    int slot = -1;
    for (int i = 0; i < m_OrderCount && !block; ++i) {
        slot = m_Order[i];
        block = TakeFreeBlock(m_Pages[slot], units);
    }
    if (!block) {
        slot = NewPage();
        if (slot < 0)
            return nullptr;
        block = TakeFreeBlock(m_Pages[slot], units);
    }
    Page &page = m_Pages[slot];
    int size = small::FreeSize(*block);
    int back = small::FreeBack(*block);
    if (size - units >= 2) {
        DWORD *rest = block + units;
        int restSize = size - units;
        *rest = small::MakeFree(slot, restSize, units);
        if (rest + restSize < page.end)
            small::SetUsedBack(rest + restSize, restSize);
        Push(page, rest);
    } else {
        units = size;
    }
    *block = small::MakeUsed(slot, units, back);
    m_Used[slot] += units;
    if (m_Used[slot] == kPageUnits)
        RemoveFromOrder(slot);
    else
        MoveTowardsFront(slot);
    return block + 1;
}

void YxSmallBlockAllocator::Free(void *iPayload) {
    if (!iPayload)
        return;
    DWORD *block = static_cast<DWORD *>(iPayload) - 1;
    int slot = small::PageOf(*block);
    Page &page = m_Pages[slot];
    if (small::IsFree(*block) || block < page.memory || block >= page.end)
        return;
    bool wasFull = m_Used[slot] == kPageUnits;
    int size = small::UsedSize(*block);
    int back = small::UsedBack(*block);
    m_Used[slot] -= size;

    DWORD *start = block;
    int total = size;
    int startBack = back;
    if (back != 0 && small::IsFree(*(block - back))) {
        start = block - back;
        Unlink(page, start);
        total += small::FreeSize(*start);
        startBack = small::FreeBack(*start);
    }
    DWORD *next = block + size;
    if (next < page.end && small::IsFree(*next)) {
        Unlink(page, next);
        total += small::FreeSize(*next);
    }
    if (start + total < page.end)
        small::SetUsedBack(start + total, total);
    *start = small::MakeFree(slot, total, startBack);

    if (total == kPageUnits && LivePageCount() > 1) {
        ReleasePage(slot);
        return;
    }
    Push(page, start);
    if (wasFull)
        PutInOrder(slot, 0);
    MoveTowardsBack(slot);
}

void YxSmallBlockAllocator::PutInOrder(int iPage, int iPosition) {
    for (int i = m_OrderCount; i > iPosition; --i) {
        m_Order[i] = m_Order[i - 1];
        m_OrderPosition[m_Order[i]] = i;
    }
    m_Order[iPosition] = iPage;
    m_OrderPosition[iPage] = iPosition;
    ++m_OrderCount;
}

void YxSmallBlockAllocator::RemoveFromOrder(int iPage) {
    int position = m_OrderPosition[iPage];
    if (position < 0)
        return;
    for (int i = position; i + 1 < m_OrderCount; ++i) {
        m_Order[i] = m_Order[i + 1];
        m_OrderPosition[m_Order[i]] = i;
    }
    --m_OrderCount;
    m_OrderPosition[iPage] = -1;
}

// A page that gained units passes the pages with fewer, as the pass from
// the back of the list would carry it.
void YxSmallBlockAllocator::MoveTowardsFront(int iPage) {
    int i = m_OrderPosition[iPage];
    for (; i > 0 && m_Used[m_Order[i - 1]] < m_Used[iPage]; --i) {
        m_Order[i] = m_Order[i - 1];
        m_OrderPosition[m_Order[i]] = i;
    }
    m_Order[i] = iPage;
    m_OrderPosition[iPage] = i;
}

// A page that lost units passes the pages with more, as the pass from the
// front of the list would carry it.
void YxSmallBlockAllocator::MoveTowardsBack(int iPage) {
    int i = m_OrderPosition[iPage];
    for (; i + 1 < m_OrderCount && m_Used[m_Order[i + 1]] > m_Used[iPage]; ++i) {
        m_Order[i] = m_Order[i + 1];
        m_OrderPosition[m_Order[i]] = i;
    }
    m_Order[i] = iPage;
    m_OrderPosition[iPage] = i;
}

int YxSmallBlockAllocator::GetFreeUnits() const {
    int units = 0;
    for (int i = 0; i < m_PageCount; ++i)
        if (m_Pages[i].memory)
            units += kPageUnits - m_Used[i];
    return units;
}

void YxSmallBlockAllocator::CountFreeBlocks(int &oCount, int &oUnits) const {
    oCount = oUnits = 0;
    for (int i = 0; i < m_PageCount; ++i)
        for (DWORD *head : m_Pages[i].freeLists)
            for (DWORD *block = head; block; block = NextFree(m_Pages[i], block)) {
                ++oCount;
                oUnits += small::FreeSize(*block);
            }
}

int YxSmallBlockAllocator::GetFreeBlockCount() const {
    int count, units;
    CountFreeBlocks(count, units);
    return count;
}

int YxSmallBlockAllocator::GetFreeBlockUnits() const {
    int count, units;
    CountFreeBlocks(count, units);
    return units;
}

// ---------------------------------------------------------------------------
// Free blocks

YxFreeBlockAllocator::YxFreeBlockAllocator(DWORD iPageBytes) : m_PageBytes((iPageBytes + 3) & ~3u) {
    m_Sentinel[0] = 0xFFFFFFFF;
    m_Sentinel[1] = 0;
    StoreLink(m_Sentinel + 2, m_Sentinel);
    StoreLink(m_Sentinel + 3, m_Sentinel);
}

YxFreeBlockAllocator::~YxFreeBlockAllocator() {
    for (int i = 0; i < m_PageCount; ++i)
        free(m_Pages[i].memory);
}

DWORD *YxFreeBlockAllocator::ListBegin() const {
    return big::Next(m_Sentinel);
}

DWORD *YxFreeBlockAllocator::FindFit(DWORD iUnits) const {
    DWORD *block = ListBegin();
    while (block != Sentinel() && block[0] < iUnits)
        block = big::Next(block);
    return block == Sentinel() ? nullptr : block;
}

void YxFreeBlockAllocator::Insert(DWORD *iBlock) {
    DWORD *before = FindFit(iBlock[0]);
    if (!before)
        before = Sentinel();
    DWORD *prev = big::Prev(before);
    StoreLink(iBlock + 2, before);
    StoreLink(iBlock + 3, prev);
    StoreLink(prev + 2, iBlock);
    StoreLink(before + 3, iBlock);
}

void YxFreeBlockAllocator::Unlink(DWORD *iBlock) {
    DWORD *next = big::Next(iBlock);
    DWORD *prev = big::Prev(iBlock);
    StoreLink(prev + 2, next);
    StoreLink(next + 3, prev);
}

DWORD *YxFreeBlockAllocator::NewPage(DWORD iUnits) {
    if (m_PageCount == kMaxPages)
        return nullptr;
    DWORD bytes = m_PageBytes > iUnits * 4 ? m_PageBytes : iUnits * 4;
    DWORD *memory = static_cast<DWORD *>(malloc(bytes));
    if (!memory)
        return nullptr;
    int slot = m_PageCount++;
    m_Pages[slot] = {memory, memory + bytes / 4};
    big::SetHeader(memory, bytes / 4, 0, false, slot);
    return memory;
}

void *YxFreeBlockAllocator::Allocate(size_t iBytes) {
    if (iBytes > big::kMaxBytes)
        return nullptr;
    DWORD units = static_cast<DWORD>((iBytes + 3) / 4) + big::kHeaderUnits;
    if (units < big::kMinUnits)
        units = big::kMinUnits;
    DWORD *block = FindFit(units);
    if (block)
        Unlink(block);
    else if (!(block = NewPage(units)))
        return nullptr;
    int slot = big::PageOf(block);
    DWORD size = block[0];
    if (size - units >= big::kMinUnits) {
        DWORD *rest = block + units;
        big::SetHeader(rest, size - units, units, true, slot);
        if (rest + rest[0] < m_Pages[slot].end)
            big::SetBack(rest + rest[0], rest[0]);
        Insert(rest);
        size = units;
    }
    big::SetHeader(block, size, big::Back(block), false, slot);
    return block + big::kHeaderUnits;
}

void YxFreeBlockAllocator::Free(void *iPayload) {
    if (!iPayload)
        return;
    DWORD *block = static_cast<DWORD *>(iPayload) - big::kHeaderUnits;
    int slot = big::PageOf(block);
    if (slot >= m_PageCount || block < m_Pages[slot].memory || block >= m_Pages[slot].end) {
        free(iPayload);
        return;
    }
    if (big::IsFree(block))
        return;
    const Page &page = m_Pages[slot];
    DWORD *start = block;
    DWORD total = block[0];
    if (big::Back(block) != 0 && big::IsFree(block - big::Back(block))) {
        start = block - big::Back(block);
        Unlink(start);
        total += start[0];
    }
    DWORD *next = block + block[0];
    if (next < page.end && big::IsFree(next)) {
        Unlink(next);
        total += next[0];
    }
    big::SetHeader(start, total, big::Back(start), true, slot);
    if (start + total < page.end)
        big::SetBack(start + total, total);
    Insert(start);
}

DWORD YxFreeBlockAllocator::GetFreeUnits() const {
    DWORD units = 0;
    for (DWORD *block = ListBegin(); block != Sentinel(); block = big::Next(block))
        units += block[0];
    return units;
}

DWORD YxFreeBlockAllocator::GetFreeUnits(int iPage) const {
    DWORD units = 0;
    for (DWORD *block = ListBegin(); block != Sentinel(); block = big::Next(block))
        if (big::PageOf(block) == iPage)
            units += block[0];
    return units;
}

DWORD YxFreeBlockAllocator::FirstFreeBlockOfAtLeast(DWORD iUnits) const {
    DWORD *block = FindFit(iUnits);
    return block ? block[0] : 0;
}
