#include "foundation/memory/YxMemoryManager.h"

#include "foundation/memory/YxAligned.h"
#include "foundation/memory/YxFixedSizePool.h"
#include "foundation/memory/YxPageAllocators.h"

#include <cstdlib>
#include <cstring>

namespace {

// How deeply the manager's own operations are nested on this thread. A Free
// made while it is non-zero goes straight to the C runtime: the caller
// already holds the lock, or is one that must not take it. Kept per thread
// so that threads do not race on it.
thread_local int t_Reentrance = 0;

// Scratch data is aligned to 16 bytes inside a raw block of size + 20 bytes.
constexpr int kScratchAlignment = 16;
constexpr int kScratchSlack = kScratchAlignment + 4;

constexpr int kPoolChunkBytes = 4096;
constexpr DWORD kFreeAllocatorPageBytes = 0x100000;

// The pool index of a size: its 4-byte class, 1 to 255.
int PoolIndex(size_t iSize) {
    return static_cast<int>(((iSize == 0 ? 1 : iSize) + 3) / 4);
}

} // namespace

YxMemoryManager *YxMemoryManager::Instance() {
    // Deliberately never destroyed: static destructors run in an order nobody
    // controls, and strings destroyed late still free their buffers here.
    static YxMemoryManager *const instance = new YxMemoryManager;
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
}

void *YxMemoryManager::Malloc(size_t iSize) {
    ++t_Reentrance;
    m_Lock.Lock();
    void *block = malloc(iSize);
    m_Lock.Unlock();
    --t_Reentrance;
    return block;
}

void YxMemoryManager::Free(void *iPointer) {
    if (t_Reentrance != 0) {
        free(iPointer);
        return;
    }
    t_Reentrance = 1;
    if (iPointer) {
        m_Lock.Lock();
        free(iPointer);
        m_Lock.Unlock();
    }
    --t_Reentrance;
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

void *YxMemoryManager::AllocFromPool(size_t iSize) {
    if (iSize > kLargestPoolSize)
        return Malloc(iSize);
    int index = PoolIndex(iSize);
    ++t_Reentrance;
    void *element;
    {
        YxMutexLock lock(m_Lock);
        YxFixedSizePool *&pool = m_Pools[index];
        if (!pool)
            pool = new YxFixedSizePool(index * 4, kPoolChunkBytes);
        element = pool->Allocate();
    }
    --t_Reentrance;
    return element;
}

void YxMemoryManager::FreeToPool(size_t iSize, void *iPointer) {
    if (!iPointer)
        return;
    if (iSize > kLargestPoolSize) {
        Free(iPointer);
        return;
    }
    ++t_Reentrance;
    {
        YxMutexLock lock(m_Lock);
        if (YxFixedSizePool *pool = m_Pools[PoolIndex(iSize)])
            pool->Free(iPointer);
    }
    --t_Reentrance;
}

void YxMemoryManager::AddReportText(const char *iText) {
    if (!iText)
        return;
    char *copy = strdup(iText);
    YxMutexLock lock(m_Lock);
    m_ReportTexts.PushBack(copy);
}

void YxMemoryManager::RunLocked(void (*iCall)(void *), void *iArgument) {
    ++t_Reentrance;
    {
        YxMutexLock lock(m_Lock);
        iCall(iArgument);
    }
    --t_Reentrance;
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
