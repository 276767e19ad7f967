#include "foundation/memory/YxMemoryManager.h"

#include "foundation/memory/YxAligned.h"
#include "foundation/memory/YxFixedSizePool.h"
#include "foundation/memory/YxPageAllocators.h"
#include "foundation/memory/YxPrefetch.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Scratch data is aligned to 16 bytes inside a raw block of size + 20 bytes.
constexpr int kScratchAlignment = 16;
constexpr int kScratchSlack = kScratchAlignment + 4;

constexpr int kPoolChunkBytes = 4096;
constexpr DWORD kFreeAllocatorPageBytes = 0x100000;

// The pool index of a size: its 4-byte class, 1 to 255.
int PoolIndex(size_t iSize) {
    return static_cast<int>(((iSize == 0 ? 1 : iSize) + 3) / 4);
}

// The process-wide manager, the only one whose pools have per-thread caches.
YxMemoryManager *s_ProcessManager = nullptr;

// A thread keeps up to about 16 KB of free elements of each size, moved to
// and from the pool half of that at a time; worked out once, as every
// release compares with it.
struct YxCacheLimits {
    static constexpr int kLimitBytes = 16384;
    constexpr YxCacheLimits() : of() {
        for (int i = 1; i < 256; ++i)
            of[i] = kLimitBytes / (4 * i) < 8 ? 8 : kLimitBytes / (4 * i);
    }
    int of[256];
};
constexpr YxCacheLimits kCacheLimits{};

} // namespace

struct YxPoolCache;
// The thread's cache once made, read without the guard of the cache object
// itself; a sentinel once the cache is gone at the thread's exit.
static thread_local YxPoolCache *t_Cache = nullptr;
static YxPoolCache *const kCacheGone = reinterpret_cast<YxPoolCache *>(1);

YxMemoryManager *YxMemoryManager::MakeInstance() {
    // Deliberately never destroyed: static destructors run in an order nobody
    // controls, and strings destroyed late still free their buffers here.
    static YxMemoryManager *const instance = s_ProcessManager = new YxMemoryManager;
    s_Instance.store(instance, std::memory_order_release);
    return instance;
}

YxMemoryManager::YxMemoryManager()
    : m_StringPool(4), m_SmallAllocator(new YxSmallBlockAllocator),
      m_FreeAllocator(new YxFreeBlockAllocator(kFreeAllocatorPageBytes)) {}

YxMemoryManager::~YxMemoryManager() {
    DeleteScratches(m_UsedScratch);
    DeleteScratches(m_FreeScratch);
    for (XString **it = m_StringPool.Begin(); it != m_StringPool.End(); ++it)
        delete *it;
    for (YxFixedSizePool *pool : m_Pools)
        delete pool;
    delete m_SmallAllocator;
    delete m_FreeAllocator;
    for (const char **text = m_ReportTexts.Begin(); text != m_ReportTexts.End(); ++text)
        free(const_cast<char *>(*text));
    for (KeptBlock &kept : m_KeptLarge)
        free(kept.block);
}

// The block starts at the first boundary past the raw block's pointer,
// which is kept just before it. The heap's blocks lie on a multiple of the
// pointer size, so that boundary is at most iAlignment bytes in.
void *YxMemoryManager::MallocAligned(size_t iSize, size_t iAlignment) {
    if (iAlignment <= alignof(std::max_align_t))
        return Malloc(iSize);
    if (iSize > SIZE_MAX - iAlignment)
        return nullptr;
    void *raw = Malloc(iSize + iAlignment);
    return raw ? YxAlignInBlock(raw, static_cast<int>(iAlignment)) : nullptr;
}

void YxMemoryManager::FreeAligned(void *iBlock, size_t iAlignment) {
    if (iAlignment <= alignof(std::max_align_t))
        Free(iBlock);
    else if (iBlock)
        Free(YxRawBlockOf(iBlock));
}

void *YxMemoryManager::MallocTracked(size_t iSize) {
    YxMutexLock lock(m_Lock);
    void *block = Malloc(iSize);
    m_AccumulatedBytes += iSize;
    m_CurrentBytes += iSize;
    if (m_CurrentBytes > m_PeakBytes)
        m_PeakBytes = m_CurrentBytes;
    return block;
}

void YxMemoryManager::FreeTracked(void *iPointer, size_t iSize) {
    {
        YxMutexLock lock(m_Lock);
        m_CurrentBytes = iSize < m_CurrentBytes ? m_CurrentBytes - iSize : 0;
    }
    Free(iPointer);
}

void *YxMemoryManager::MallocLarge(size_t iSize) {
    if (iSize >= kLargeBlockBytes) {
        YxMutexLock lock(m_Lock);
        for (KeptBlock &kept : m_KeptLarge)
            if (kept.block && kept.size == iSize) {
                void *block = kept.block;
                kept = KeptBlock{};
                m_KeptLargeBytes -= iSize;
                return block;
            }
    }
    return Malloc(iSize);
}

void YxMemoryManager::FreeLarge(void *iBlock, size_t iSize) {
    if (!iBlock)
        return;
    if (iSize < kLargeBlockBytes || iSize > kKeptLargeLimit) {
        Free(iBlock);
        return;
    }
    YxMutexLock lock(m_Lock);
    for (;;) {
        if (m_KeptLargeBytes + iSize <= kKeptLargeLimit)
            for (KeptBlock &kept : m_KeptLarge)
                if (!kept.block) {
                    kept = KeptBlock{iBlock, iSize, ++m_KeptLargeAge};
                    m_KeptLargeBytes += iSize;
                    return;
                }
        DropOldestKeptLarge();
    }
}

void YxMemoryManager::DropOldestKeptLarge() {
    KeptBlock *oldest = nullptr;
    for (KeptBlock &kept : m_KeptLarge)
        if (kept.block && (!oldest || kept.age < oldest->age))
            oldest = &kept;
    m_KeptLargeBytes -= oldest->size;
    Free(oldest->block);
    *oldest = KeptBlock{};
}

size_t YxMemoryManager::GetKeptLargeBytes() {
    YxMutexLock lock(m_Lock);
    return m_KeptLargeBytes;
}

void YxMemoryManager::AllocateScratchData(YxScratchBuffer *iScratch, int iSize) {
    iScratch->data = YxAlignInBlock(malloc(iSize + kScratchSlack), kScratchAlignment);
    iScratch->size = iSize;
}

void YxMemoryManager::FreeScratchData(YxScratchBuffer *iScratch) {
    free(YxRawBlockOf(iScratch->data));
}

void YxMemoryManager::DeleteScratches(XArray<YxScratchBuffer *> &iList) {
    for (YxScratchBuffer **it = iList.Begin(); it != iList.End(); ++it) {
        FreeScratchData(*it);
        delete *it;
    }
    iList.Clear();
}

YxScratchBuffer *YxMemoryManager::GetScratch(int iSize) {
    if (iSize <= 0)
        return nullptr;
    YxMutexLock lock(m_Lock);
    YxScratchBuffer *scratch = nullptr;
    for (YxScratchBuffer **it = m_FreeScratch.Begin(); it != m_FreeScratch.End(); ++it)
        if ((*it)->size >= iSize) {
            scratch = *it;
            m_FreeScratch.RemoveAt(it);
            break;
        }
    if (!scratch && m_FreeScratch.Size() > 0) {
        // Grow the largest free buffer rather than add another one.
        scratch = m_FreeScratch.PopBack();
        FreeScratchData(scratch);
        AllocateScratchData(scratch, iSize);
    }
    if (!scratch) {
        scratch = new YxScratchBuffer;
        AllocateScratchData(scratch, iSize);
    }
    m_UsedScratch.PushBack(scratch);
    return scratch;
}

void *YxMemoryManager::GetScratchData(int iSize) {
    YxScratchBuffer *scratch = GetScratch(iSize);
    return scratch ? scratch->data : nullptr;
}

void YxMemoryManager::ReleaseScratch(void *iData) {
    if (!iData)
        return;
    YxMutexLock lock(m_Lock);
    YxScratchBuffer **it = m_UsedScratch.Begin();
    while (it != m_UsedScratch.End() && (*it)->data != iData)
        ++it;
    if (it == m_UsedScratch.End())
        return;
    YxScratchBuffer *scratch = *it;
    m_UsedScratch.RemoveAt(it);
    YxScratchBuffer **place = m_FreeScratch.Begin();
    while (place != m_FreeScratch.End() && (*place)->size < scratch->size)
        ++place;
    m_FreeScratch.Insert(place, scratch);
}

int YxMemoryManager::GetScratchBytes() {
    YxMutexLock lock(m_Lock);
    int bytes = 0;
    for (XArray<YxScratchBuffer *> *list : {&m_UsedScratch, &m_FreeScratch})
        for (YxScratchBuffer **it = list->Begin(); it != list->End(); ++it)
            bytes += (*it)->size;
    return bytes;
}

int YxMemoryManager::GetScratchCount() {
    YxMutexLock lock(m_Lock);
    return m_UsedScratch.Size() + m_FreeScratch.Size();
}

void YxMemoryManager::FreeScratchBuffers() {
    YxMutexLock lock(m_Lock);
    DeleteScratches(m_FreeScratch);
}

XString *YxMemoryManager::GetString() {
    YxMutexLock lock(m_Lock);
    return m_StringPool.Size() > 0 ? m_StringPool.PopBack() : new XString;
}

void YxMemoryManager::ReleaseString(XString *iString) {
    if (!iString)
        return;
    YxMutexLock lock(m_Lock);
    m_StringPool.PushBack(iString);
}

char *YxMemoryManager::DuplicateString(const char *iText) {
    if (!iText)
        return nullptr;
    size_t bytes = strlen(iText) + 1;
    char *copy = static_cast<char *>(Malloc(bytes));
    memcpy(copy, iText, bytes);
    return copy;
}

void YxMemoryManager::CountUnsharedString() {
    YxMutexLock lock(m_Lock);
    ++m_StringStatistics.unsharedCount;
}

YxStringStatistics YxMemoryManager::GetStringStatistics() {
    YxMutexLock lock(m_Lock);
    return m_StringStatistics;
}

YxFixedSizePool *YxMemoryManager::Pool(int iIndex) {
    YxFixedSizePool *&pool = m_Pools[iIndex];
    if (!pool)
        pool = new YxFixedSizePool(iIndex * 4, kPoolChunkBytes);
    return pool;
}

void *YxMemoryManager::AllocFromPoolLocked(int iIndex) {
    YxMutexLock lock(m_Lock);
    return Pool(iIndex)->Allocate();
}

void YxMemoryManager::FreeToPoolLocked(int iIndex, void *iPointer) {
    YxMutexLock lock(m_Lock);
    if (YxFixedSizePool *pool = m_Pools[iIndex])
        pool->Free(iPointer);
}

// Free elements of the process-wide manager's pools kept by one thread, one
// list per size class linked through each element's first word. A thread
// takes elements from its pools and gives them back in batches, so that it
// takes the manager's lock once every few dozen allocations. The caches are
// listed under that lock for the memory report, which counts their elements
// as free; only the owning thread changes a count, the report reads it.
struct YxPoolCache {
    static int Limit(int iIndex) { return kCacheLimits.of[iIndex]; }

    struct List {
        void *head = nullptr;
        std::atomic<int> count{0};
    };

    YxPoolCache() {
        YxMutexLock lock(Manager()->m_Lock);
        next = s_First;
        if (next)
            next->previous = this;
        s_First = this;
    }
    ~YxPoolCache() {
        YxMutexLock lock(Manager()->m_Lock);
        for (int i = 0; i < 256; ++i)
            while (Count(i) > 0)
                Manager()->Pool(i)->Free(Pop(i));
        (previous ? previous->next : s_First) = next;
        if (next)
            next->previous = previous;
        t_Cache = kCacheGone;
    }
    YxPoolCache(const YxPoolCache &) = delete;
    YxPoolCache &operator=(const YxPoolCache &) = delete;

    static YxMemoryManager *Manager() { return YxMemoryManager::Instance(); }
    // The elements of size class iIndex that every thread holds; under the lock.
    static int CountAll(int iIndex) {
        int count = 0;
        for (const YxPoolCache *cache = s_First; cache; cache = cache->next)
            count += cache->lists[iIndex].count.load(std::memory_order_relaxed);
        return count;
    }

    int Count(int iIndex) const { return lists[iIndex].count.load(std::memory_order_relaxed); }
    // Only the owning thread writes a count: a plain store, which the report
    // may read at any time.
    static void AddToCount(List &ioList, int iDelta) {
        ioList.count.store(ioList.count.load(std::memory_order_relaxed) + iDelta, std::memory_order_relaxed);
    }
    void Push(int iIndex, void *iElement) {
        List &list = lists[iIndex];
        memcpy(iElement, &list.head, sizeof(void *));
        list.head = iElement;
        AddToCount(list, 1);
    }
    // The new head is asked for at once: freed elements are long out of the
    // cache when a load takes them back, and the next taker reads its link.
    void *Pop(int iIndex) {
        List &list = lists[iIndex];
        void *element = list.head;
        memcpy(&list.head, element, sizeof(void *));
        if (list.head)
            YxPrefetchLine(static_cast<const char *>(list.head));
        AddToCount(list, -1);
        return element;
    }

    void *Allocate(int iIndex) {
        if (!lists[iIndex].head && !Refill(iIndex))
            return nullptr;
        return Pop(iIndex);
    }
    void Free(int iIndex, void *iElement) {
        Push(iIndex, iElement);
        if (Count(iIndex) > Limit(iIndex))
            Drain(iIndex);
    }

    // Called with an empty list: the run taken becomes the list.
    BOOL Refill(int iIndex) {
        YxMutexLock lock(Manager()->m_Lock);
        List &list = lists[iIndex];
        AddToCount(list, Manager()->Pool(iIndex)->AllocateLinked(Limit(iIndex) / 2, &list.head));
        return list.head != nullptr;
    }
    void Drain(int iIndex) {
        YxMutexLock lock(Manager()->m_Lock);
        YxFixedSizePool *pool = Manager()->Pool(iIndex);
        for (int k = Limit(iIndex) / 2; k > 0; --k)
            pool->Free(Pop(iIndex));
    }

    static YxPoolCache *s_First;
    YxPoolCache *next = nullptr;
    YxPoolCache *previous = nullptr;
    List lists[256];
};

YxPoolCache *YxPoolCache::s_First = nullptr;

int YxMemoryManager::CachedPoolElements(int iIndex) const {
    return this == Instance() ? YxPoolCache::CountAll(iIndex) : 0;
}

namespace {

thread_local YxPoolCache t_PoolCache;

// Touching the thread's cache object makes it, once per thread.
[[gnu::noinline]] YxPoolCache *FirstCache() {
    t_Cache = &t_PoolCache;
    return t_Cache;
}

// The cache of this thread, or null for another manager than the
// process-wide one and once the thread's cache is gone at its exit. Every
// pool request asks: the made cache is one thread-local read away.
[[gnu::always_inline]] inline YxPoolCache *CacheFor(YxMemoryManager *iManager) {
    if (iManager != s_ProcessManager)
        return nullptr;
    YxPoolCache *cache = t_Cache;
    if (__builtin_expect(!cache, 0))
        cache = FirstCache();
    return cache == kCacheGone ? nullptr : cache;
}

} // namespace

void *YxMemoryManager::AllocFromPool(size_t iSize) {
    if (iSize > kLargestPoolSize)
        return Malloc(iSize);
    int index = PoolIndex(iSize);
    if (YxPoolCache *cache = CacheFor(this))
        return cache->Allocate(index);
    return AllocFromPoolLocked(index);
}

void YxMemoryManager::FreeToPool(size_t iSize, void *iPointer) {
    if (!iPointer)
        return;
    if (iSize > kLargestPoolSize) {
        Free(iPointer);
        return;
    }
    int index = PoolIndex(iSize);
    if (YxPoolCache *cache = CacheFor(this))
        cache->Free(index, iPointer);
    else
        FreeToPoolLocked(index, iPointer);
}

void YxMemoryManager::FreeToPool(size_t iSize, void *const *iPointers, int iCount) {
    if (iSize > kLargestPoolSize) {
        for (int i = 0; i < iCount; ++i)
            Free(iPointers[i]);
        return;
    }
    YxMutexLock lock(m_Lock);
    YxFixedSizePool *pool = m_Pools[PoolIndex(iSize)];
    for (int i = 0; pool && i < iCount; ++i)
        if (iPointers[i])
            pool->Free(iPointers[i]);
}

void YxMemoryManager::AddReportText(const char *iText) {
    if (!iText)
        return;
    char *copy = strdup(iText);
    YxMutexLock lock(m_Lock);
    m_ReportTexts.PushBack(copy);
}

void YxScratch::Release() {
    if (m_Buffer)
        YxMemoryManager::Instance()->ReleaseScratch(m_Buffer->data);
    m_Buffer = nullptr;
}

void *YxScratch::Reserve(int iSize) {
    if (GetSize() < iSize) {
        Release();
        m_Buffer = YxMemoryManager::Instance()->GetScratch(iSize);
    }
    return GetData();
}
