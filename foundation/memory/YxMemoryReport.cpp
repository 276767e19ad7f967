// The memory report of YxMemoryManager: strings, fixed-size pools, page
// allocators, scratch buffers and the allocation counts by block size.

#include "foundation/files/YxOutputFile.h"
#include "foundation/memory/YxFixedSizePool.h"
#include "foundation/memory/YxMemoryManager.h"
#include "foundation/memory/YxPageAllocators.h"

#include <cstdint>

namespace {

void WriteTitle(FILE *iFile, const char *iTitle) {
    static const char kBar[] = "|--------------------------------------------------------|\n";
    fputs(kBar, iFile);
    fputs(iTitle, iFile);
    fputs(kBar, iFile);
}

struct SizeCounts {
    int size;
    YxAllocationCounts counts;
    int64_t Accumulated() const { return int64_t(size) * counts.accumulated; }
};

} // namespace

void YxMemoryManager::WriteReportTo(FILE *iFile) {
    const YxStringStatistics &s = m_StringStatistics;
    fputs("Strings Statistics :\n", iFile);
    WriteTitle(iFile, "|                        S T R I N G S                   |  \n");
    fprintf(iFile, "  Total Strings       : %10d, size = %10d ko\n", s.count, s.bytes / 1024);
    fprintf(iFile, "  Peak Strings        : %10d, size = %10d ko\n", s.peakCount, s.peakBytes / 1000);
    fprintf(iFile, "  Accumulated Strings : %10d, size = %10d ko\n\n", s.accumulatedCount,
            s.accumulatedBytes / 1000);
    fprintf(iFile, "  Shared Strings\t     : %10d\n", s.sharedCount);
    fprintf(iFile, "  UnShared Strings\t : %10d\n", s.unsharedCount);
    for (const char **text = m_ReportTexts.Begin(); text != m_ReportTexts.End(); ++text)
        if (*text)
            fprintf(iFile, "%s\n", *text);

    fputs("\n", iFile);
    WriteTitle(iFile, "|                        M E M O R Y                     |  \n");
    fputs("\n", iFile);
    WriteTitle(iFile, "|                          FIXED SIZE POOLS\t            |\n");
    int poolBytes = 0;
    int poolChunks = 0;
    for (int i = 0; i < 256; ++i)
        if (const YxFixedSizePool *pool = m_Pools[i]) {
            fprintf(iFile, " Pool %10d : Chunks Count : %d (%5dKo), Occupation : %d%% \n", i * 4,
                    pool->GetChunkCount(), pool->GetTotalBytes() / 1024,
                    pool->GetOccupation(CachedPoolElements(i)));
            poolBytes += pool->GetTotalBytes();
            poolChunks += pool->GetChunkCount();
        }
    fprintf(iFile, " Pools : %d Kb in %d pools\n", poolBytes / 1024, poolChunks);

    // Free space is counted in 4-byte units: 256 of them make a kilobyte.
    fputs("\n", iFile);
    WriteTitle(iFile, "|                   SMALL SIZE POOLS                     |\n");
    fprintf(iFile, "  Small Allocator\t : %10d Pages\n", m_SmallAllocator->GetPageCount());
    fprintf(iFile, "    Occupation\t\t : %10d ko\n", m_SmallAllocator->GetPageCount() * 128);
    fprintf(iFile, "    Unoccupied\t\t : %10d ko\n", m_SmallAllocator->GetFreeUnits() / 256);

    fputs("\n", iFile);
    WriteTitle(iFile, "|                   FREE SIZE POOLS                     |\n");
    fprintf(iFile, "  Free Allocator\t : %10d Pages\n", m_FreeAllocator->GetPageCount());
    fprintf(iFile, "+-- Occupation\t : %10d ko\n", 0);
    fprintf(iFile, "    Unoccupied\t : %10d ko\n", static_cast<int>(m_FreeAllocator->GetFreeUnits() / 256));

    fputs("\n", iFile);
    WriteTitle(iFile, "|                   SCRATCHS\t\t\t                    |\n");
    fprintf(iFile, " Total Scratch memory  %d Kb in %d pools \n", GetScratchBytes() / 1024,
            GetScratchCount());

    fputs("\n", iFile);
    WriteTitle(iFile, "|                       G E N E R A L                    |\n");
    int64_t total = 0, peak = 0, accumulated = 0;
    // Largest accumulated product first; equal products keep table order.
    XArray<SizeCounts> sorted;
    for (auto *e = m_AllocationsBySize.Begin(); e != m_AllocationsBySize.End(); ++e) {
        SizeCounts entry{e->key, e->value};
        total += int64_t(entry.size) * entry.counts.current;
        peak += int64_t(entry.size) * entry.counts.highest;
        accumulated += entry.Accumulated();
        SizeCounts *at = sorted.Begin();
        while (at != sorted.End() && at->Accumulated() >= entry.Accumulated())
            ++at;
        sorted.Insert(at, entry);
    }
    fputs("            S U M M A R Y\n\n", iFile);
    fprintf(iFile, "        Total %10lld octets\n", static_cast<long long>(total));
    fprintf(iFile, "         Peak %10lld octets\n", static_cast<long long>(peak));
    fprintf(iFile, "  Accumulated %10lld octets\n\n", static_cast<long long>(accumulated));
    for (const SizeCounts *e = sorted.Begin(); e != sorted.End(); ++e)
        fprintf(iFile, "  Current     %10lld (%5d x %10d) octets\n",
                static_cast<long long>(int64_t(e->size) * e->counts.current), e->counts.current, e->size);
}

BOOL YxMemoryManager::WriteReport(const char *iName) {
    if (!iName || !*iName)
        return FALSE;
    XString name(iName);
    name += ".txt";
    YxMutexLock lock(m_Lock);
    FILE *file = YxOpenOutputFile(YxGetProgramFolder().CStr(), name.CStr(), "w+", TRUE);
    if (!file)
        return FALSE;
    WriteReportTo(file);
    fclose(file);
    return TRUE;
}
