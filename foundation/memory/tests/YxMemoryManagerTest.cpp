/*
 * Checks how the memory manager lends scratch buffers, reuses strings and large blocks, aligns
 * blocks and counts tracked bytes, along with the scope-bound and aligned helpers built for such
 * memory. Most tests make a manager of their own, so that counts start at zero. Those for the
 * scope helpers and for shared use by threads work on the process-wide one. Reuse is proved by
 * identity: a record, string or block given back must return at the same address. Sizes are chosen
 * so that only one candidate can satisfy the rule under test.
 */
#include "foundation/memory/YxMemoryManager.h"
#include "foundation/memory/YxAligned.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Lends and gives back scratch buffers of the given sizes, leaving them free.
void MakeFree(YxMemoryManager &m, std::initializer_list<int> sizes,
              std::vector<YxScratchBuffer *> *records = nullptr) {
    // All buffers are borrowed before the first goes back. Otherwise the next request would reuse
    // or grow the one just released, and fewer buffers than sizes would exist.
    std::vector<YxScratchBuffer *> lent;
    for (int size : sizes)
        lent.push_back(m.GetScratch(size));
    for (YxScratchBuffer *s : lent)
        m.ReleaseScratch(s->data);
    // The records stay with the manager after release, so tests can compare these pointers with
    // what later requests return.
    if (records)
        *records = lent;
}

bool Aligned16(const void *p) {
    return reinterpret_cast<uintptr_t>(p) % 16 == 0;
}

// Takes iCount large blocks of iSize bytes at once, then gives them back.
void GiveBackLarge(YxMemoryManager &ioManager, size_t iSize, int iCount) {
    // Holding all blocks at once forces separate ones; a block given back early would be handed
    // out again for the same size. They go back in the order taken, which makes the first one the
    // oldest.
    std::vector<void *> blocks;
    for (int i = 0; i < iCount; ++i)
        blocks.push_back(ioManager.MallocLarge(iSize));
    for (void *block : blocks)
        ioManager.FreeLarge(block, iSize);
}

} // namespace

TEST(YxMemoryManager, InstanceIsOneManager) {
    EXPECT_EQ(YxMemoryManager::Instance(), YxMemoryManager::Instance());
    EXPECT_NE(YxMemoryManager::Instance(), nullptr);
}

TEST(YxMemoryManager, ScratchOfZeroBytesIsNothing) {
    YxMemoryManager m;
    EXPECT_EQ(m.GetScratch(0), nullptr);
    EXPECT_EQ(m.GetScratchData(0), nullptr);
    EXPECT_EQ(m.GetScratchCount(), 0);
    m.ReleaseScratch(nullptr);
}

TEST(YxMemoryManager, ScratchTakesTheSmallestFitOrGrowsTheLargest) {
    YxMemoryManager m;
    std::vector<YxScratchBuffer *> records;
    MakeFree(m, {100, 1000}, &records);
    // Of 100 and 1000 free bytes only the larger holds 500, and it keeps its size of 1000. The
    // request for 2000 then finds only the 100 byte buffer and grows it, so the total is 1000 +
    // 2000 and the count stays 2.
    YxScratchBuffer *mid = m.GetScratch(500);
    EXPECT_EQ(mid, records[1]);
    YxScratchBuffer *big = m.GetScratch(2000);
    EXPECT_EQ(big, records[0]);
    EXPECT_EQ(big->size, 2000);
    EXPECT_EQ(m.GetScratchCount(), 2);
    EXPECT_EQ(m.GetScratchBytes(), 3000);
    memset(big->data, 0xAB, 2000);
    EXPECT_TRUE(Aligned16(big->data));
}

TEST(YxMemoryManager, FreeScratchIsKeptInSizeOrder) {
    YxMemoryManager m;
    std::vector<YxScratchBuffer *> records;
    MakeFree(m, {300, 100, 200}, &records);
    // The buffers came back as 300, 100, 200. The smallest that holds 150 is the one of 200,
    // whatever the order of release.
    EXPECT_EQ(m.GetScratch(150), records[2]);
    // Neither 100 nor 300 holds 400: the last (largest) free one is grown.
    YxScratchBuffer *grown = m.GetScratch(400);
    EXPECT_EQ(grown, records[0]);
    EXPECT_EQ(m.GetScratch(50), records[1]);
}

TEST(YxMemoryManager, FreeingScratchBuffersKeepsLentOnes) {
    YxMemoryManager m;
    MakeFree(m, {64, 128});
    // The request for 32 takes the buffer of 64, which leaves the one of 128 as the only free
    // buffer to be dropped.
    YxScratchBuffer *lent = m.GetScratch(32);
    m.FreeScratchBuffers();
    EXPECT_EQ(m.GetScratchCount(), 1);
    EXPECT_EQ(m.GetScratchBytes(), 64);
    int local = 0;
    m.ReleaseScratch(&local); // not lent: ignored
    m.ReleaseScratch(lent->data);
    EXPECT_EQ(m.GetScratchCount(), 1);
}

TEST(YxMemoryManager, StringPoolReusesObjects) {
    YxMemoryManager m;
    XString *first = m.GetString();
    EXPECT_EQ(first->Length(), 0);
    *first = "kept";
    m.ReleaseString(first);
    XString *again = m.GetString();
    EXPECT_EQ(again, first);
    // A reused string still has its old text, so whoever takes one must set it before reading it.
    EXPECT_STREQ(again->CStr(), "kept");
    XString *second = m.GetString();
    EXPECT_NE(second, first);
    m.ReleaseString(again);
    m.ReleaseString(second);
    m.ReleaseString(nullptr);
}

TEST(YxMemoryManager, DuplicateString) {
    YxMemoryManager *m = YxMemoryManager::Instance();
    EXPECT_EQ(m->DuplicateString(nullptr), nullptr);
    char *copy = m->DuplicateString("text");
    EXPECT_STREQ(copy, "text");
    m->Free(copy);
    m->Free(nullptr);
}

TEST(YxMemoryManager, AlignedBlocksLieOnTheirAlignmentAndGoBackWithIt) {
    struct Case {
        size_t size, alignment;
    } cases[] = {{1, 64}, {476, 64}, {100, 4096}, {24, 4}, {40, 16}};
    YxMemoryManager *m = YxMemoryManager::Instance();
    for (const Case &c : cases) {
        // Several blocks live at once, so that a heap block falling on the
        // alignment by chance does not hide one that is not.
        std::vector<void *> blocks;
        // The loop below gives the blocks back at index (i * 3) % 8, which runs 0, 3, 6, 1, 4, 7,
        // 2, 5. Each comes up once because 3 and 8 share no factor; with a count divisible by 3
        // some blocks would be released twice.
        for (int i = 0; i < 8; ++i) {
            void *block = m->MallocAligned(c.size, c.alignment);
            ASSERT_NE(block, nullptr) << c.size << " " << c.alignment;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % c.alignment, 0u) << c.size << " " << c.alignment;
            memset(block, 0xA5, c.size);
            blocks.push_back(block);
        }
        // Given back in another order than made: each block finds its own start.
        for (size_t i = 0; i < blocks.size(); ++i)
            m->FreeAligned(blocks[(i * 3) % blocks.size()], c.alignment);
    }
    // Null is accepted with a large alignment as well as a small one.
    m->FreeAligned(nullptr, 64);
    m->FreeAligned(nullptr, 8);
}

TEST(YxMemoryManager, AnAlignedBlockTooLargeForTheAddressSpaceIsRefused) {
    YxMemoryManager *m = YxMemoryManager::Instance();
    // Adding the alignment of 64 to these sizes wraps round to 63, 31 and 0. A request computed
    // that way would look small and succeed, so the refusal has to come before such a sum is used.
    for (size_t size : {SIZE_MAX, SIZE_MAX - 32, SIZE_MAX - 63})
        EXPECT_EQ(m->MallocAligned(size, 64), nullptr) << size;
}

TEST(YxMemoryManager, TrackedAllocationsCountBytes) {
    YxMemoryManager m;
    void *a = m.MallocTracked(100);
    void *b = m.MallocTracked(50);
    EXPECT_EQ(m.GetCurrentBytes(), 150u);
    m.FreeTracked(a, 100);
    void *c = m.MallocTracked(10);
    // 150 - 100 + 10 is 60. The peak stays at the earlier 150, while the accumulated count only
    // adds up: 100 + 50 + 10.
    EXPECT_EQ(m.GetCurrentBytes(), 60u);
    EXPECT_EQ(m.GetPeakBytes(), 150u);
    EXPECT_EQ(m.GetAccumulatedBytes(), 160u);
    // The caller states the size, here 500 for a block of 50. With 60 bytes on the count the
    // result stops at 0 instead of wrapping to a huge unsigned value.
    m.FreeTracked(b, 500);
    EXPECT_EQ(m.GetCurrentBytes(), 0u);
    m.FreeTracked(c, 10);
}

TEST(YxMemoryManager, LargeBlocksGivenBackAreHandedOutAgainForTheSameSize) {
    YxMemoryManager m;
    const size_t size = YxMemoryManager::kLargeBlockBytes;
    void *block = m.MallocLarge(size);
    memset(block, 0xCD, size);
    m.FreeLarge(block, size);
    EXPECT_EQ(m.GetKeptLargeBytes(), size);
    // A request for another size leaves the kept block alone, so the kept bytes do not change.
    void *other = m.MallocLarge(2 * size);
    EXPECT_NE(other, block);
    EXPECT_EQ(m.GetKeptLargeBytes(), size);
    EXPECT_EQ(m.MallocLarge(size), block);
    EXPECT_EQ(m.GetKeptLargeBytes(), 0u);
    m.FreeLarge(other, 2 * size);
    m.FreeLarge(block, size);
    // Both blocks are now kept, and their sizes add up: 2 + 1.
    EXPECT_EQ(m.GetKeptLargeBytes(), 3 * size);
    m.FreeLarge(nullptr, size);
    EXPECT_EQ(m.GetKeptLargeBytes(), 3 * size);
}

TEST(YxMemoryManager, LargeBlocksKeptStayFewAndBounded) {
    struct Case {
        size_t size;
        int given;
        size_t kept;
    };
    const size_t large = YxMemoryManager::kLargeBlockBytes;
    // Three blocks of 6 MB would make 18 MB, and only two are kept, which gives the 12 MB of the
    // third case.
    const Case cases[] = {
        {large - 4, 2, 0},              // small blocks go back to the heap
        {large, 6, 4 * large},          // a few blocks at most
        {6 << 20, 3, size_t(12) << 20}, // a bounded number of bytes
        {32 << 20, 1, 0},               // a block above the bound is never kept
    };
    // A new manager for each case, since blocks kept from the case before would count in the
    // result.
    for (const Case &c : cases) {
        YxMemoryManager m;
        GiveBackLarge(m, c.size, c.given);
        EXPECT_EQ(m.GetKeptLargeBytes(), c.kept) << c.size;
    }
}

// A block given back when the kept ones hold every place or the bound makes
// room by dropping those given back longest ago, and is handed out again.
TEST(YxMemoryManager, ALargeBlockGivenBackLastTakesThePlaceOfTheOldest) {
    struct Case {
        size_t first;
        int count;
        size_t last;
        size_t kept;
    };
    const size_t large = YxMemoryManager::kLargeBlockBytes;
    // First case: four blocks less the oldest, plus a double one, make 3 + 2 = 5. Second: 6 + 6 +
    // 8 is 20 MB, and dropping one block of 6 leaves 14. Third: 16 MB leaves no room for any of
    // the blocks of 4.
    const Case cases[] = {
        {large, 4, 2 * large, 5 * large},                 // every place held: the oldest goes
        {6 << 20, 2, 8 << 20, size_t(14) << 20},          // the bound: the older 6 MB goes
        {4 << 20, 3, size_t(16) << 20, size_t(16) << 20}, // a block of the whole bound: all go
    };
    for (const Case &c : cases) {
        YxMemoryManager m;
        GiveBackLarge(m, c.first, c.count);
        // The size differs from that of the kept blocks, so this is a new block and none of them
        // is taken out.
        void *last = m.MallocLarge(c.last);
        m.FreeLarge(last, c.last);
        EXPECT_EQ(m.GetKeptLargeBytes(), c.kept) << c.last;
        EXPECT_EQ(m.MallocLarge(c.last), last) << c.last;
        m.FreeLarge(last, c.last);
    }
}

TEST(YxMemoryManager, ThreadsShareStringsAndScratch) {
    std::vector<std::thread> threads;
    // Sized before the threads start, and each thread writes only its own entry, so the counts
    // need no lock. They are read after the join.
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 500; ++i) {
                // Sizes run from 64 to 664 in seven steps, so threads keep asking for buffers that
                // others have just released.
                YxScratch scratch(64 + (i % 7) * 100);
                memset(scratch.GetData(), t, scratch.GetSize());
                YxTempString temp;
                temp->Format("%d-%d", t, i);
                XString s(temp->CStr());
                s += s;
                // The fill is checked after the string work, which gives other threads time to
                // write. A buffer lent to two threads at once would show a foreign value.
                for (int k = 0; k < scratch.GetSize(); ++k)
                    failures[t] += static_cast<char *>(scratch.GetData())[k] != t;
            }
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(failures, std::vector<int>(8, 0));
}

TEST(YxScratch, HoldsABufferForItsScope) {
    YxMemoryManager *m = YxMemoryManager::Instance();
    // Drops free buffers left by earlier tests; the count of 1 at the end depends on it.
    m->FreeScratchBuffers();
    void *data;
    {
        YxScratch scratch(300);
        data = scratch.GetData();
        EXPECT_TRUE(Aligned16(data));
        EXPECT_EQ(scratch.GetSize(), 300);
        EXPECT_EQ(scratch.Reserve(200), data);
        // From here on the returned address is used and no longer data, because growing may move
        // the buffer.
        void *grown = scratch.Reserve(5000);
        EXPECT_EQ(scratch.GetSize(), 5000);
        memset(grown, 1, 5000);
    }
    // The first scope has ended and given back its 5000 bytes, so this request reuses them and the
    // manager still has one buffer.
    YxScratch again(5000);
    EXPECT_EQ(m->GetScratchCount(), 1);
    EXPECT_EQ(YxScratch().GetData(), nullptr);
}

TEST(YxAligned, NewAlignedStoresTheRawBlockBeforeTheData) {
    for (int alignment : {4, 8, 16, 32, 64}) {
        void *p = YxNewAligned(10, alignment);
        uintptr_t address = reinterpret_cast<uintptr_t>(p);
        EXPECT_EQ(address % alignment, 0u) << alignment;
        uintptr_t raw = reinterpret_cast<uintptr_t>(YxRawBlockOf(p));
        // The data starts at the first suitable address at least 4 bytes after the raw block. For
        // alignment 16 the distance is thus 4 to 19, and a raw block already on a multiple of 16
        // gives 16.
        EXPECT_GE(address - raw, 4u);
        EXPECT_LT(address - raw, 4u + alignment);
        EXPECT_TRUE(YxIsAlignedAllocation(p, alignment));
        memset(p, 0, 10);
        YxDeleteAligned(p);
    }
    EXPECT_FALSE(YxIsAlignedAllocation(nullptr, 16));
    YxDeleteAligned(nullptr);
}

TEST(YxAligned, BufferGrowsOnlyWhenTooSmall) {
    YxAlignedBuffer empty;
    EXPECT_EQ(empty.GetData(), nullptr);
    YxAlignedBuffer buffer(100);
    void *first = buffer.GetData();
    EXPECT_TRUE(Aligned16(first));
    EXPECT_EQ(buffer.Allocate(50), first);
    // The size is the one last asked for, not the room available: the block still has space for
    // 100.
    EXPECT_EQ(buffer.GetSize(), 50);
    void *grown = buffer.Allocate(400);
    EXPECT_TRUE(Aligned16(grown));
    memset(grown, 0, 400);
    buffer.Free();
    EXPECT_EQ(buffer.GetData(), nullptr);
    // Free must also forget the old room. If 100 or 400 were still remembered, a request for 10
    // would seem to fit and get no memory.
    void *again = buffer.Allocate(10);
    ASSERT_NE(again, nullptr);
    memset(again, 0, 10);
}
