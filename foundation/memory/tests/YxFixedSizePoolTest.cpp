/*
 * Exercises the growing element pool and its single-chunk sibling through their public calls
 * alone. What a pool does inside is inferred from the addresses it hands out and from its counters
 * for chunks, bytes and occupation, the last being a whole percentage rounded down. Each test
 * builds its own pool, so no state passes between tests. Small chunks of 32 to 200 bytes bring the
 * chunk borders within reach of a few allocations. Linked runs come back as a chain threaded
 * through the elements themselves, so the chain has to be walked before the elements are written
 * to.
 */
#include "foundation/memory/YxFixedSizePool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <vector>

namespace {

// The result keeps the order of allocation. Tests rely on that to tell which chunk an element came
// from: with 4 elements a chunk, indices 4 to 7 are the second chunk.
std::vector<void *> AllocateMany(YxFixedSizePool &pool, int count) {
    std::vector<void *> elements;
    for (int i = 0; i < count; ++i)
        elements.push_back(pool.Allocate());
    return elements;
}

// Counts the places of all chunks, free or in use, not the live elements: two chunks of 200 bytes
// with elements of 20 give 20.
int TotalElements(const YxFixedSizePool &pool) {
    return pool.GetTotalBytes() / pool.GetElementSize();
}

} // namespace

TEST(YxFixedSizePool, ChunkHoldsChunkBytesOverElementSize) {
    YxFixedSizePool pool(8);
    EXPECT_EQ(pool.GetElementsPerChunk(), 512);
    std::vector<void *> elements = AllocateMany(pool, 512);
    EXPECT_EQ(pool.GetChunkCount(), 1);
    EXPECT_EQ(pool.GetOccupation(), 100);
    elements.push_back(pool.Allocate());
    EXPECT_EQ(pool.GetChunkCount(), 2);
    EXPECT_EQ(pool.GetTotalBytes(), 2 * 4096);
    // 51300 / 1024 is 50 after rounding down: the second chunk counts in full although it holds a
    // single element.
    EXPECT_EQ(pool.GetOccupation(), 513 * 100 / 1024);
}

TEST(YxFixedSizePool, ElementsAreDistinctAndDoNotOverlap) {
    // 120 / 12 makes 10 elements a chunk, so 35 elements reach into a fourth chunk and the checks
    // also cover neighbours from different chunks.
    YxFixedSizePool pool(12, 120);
    std::vector<void *> elements = AllocateMany(pool, 35);
    std::sort(elements.begin(), elements.end());
    for (size_t i = 1; i < elements.size(); ++i)
        EXPECT_GE(static_cast<char *>(elements[i]) - static_cast<char *>(elements[i - 1]), 12);
    // All elements are filled before one is read back. They are sorted by address, so an element
    // starting too early would overwrite byte 11 of the one before it with its own, later index.
    // Indices up to 34 fit in the one byte that memset stores.
    for (size_t i = 0; i < elements.size(); ++i)
        memset(elements[i], int(i), 12);
    for (size_t i = 0; i < elements.size(); ++i)
        EXPECT_EQ(static_cast<unsigned char *>(elements[i])[11], i);
}

TEST(YxFixedSizePool, AFreedElementIsHandedOutAgain) {
    YxFixedSizePool pool(16);
    std::vector<void *> elements = AllocateMany(pool, 10);
    pool.Free(elements[4]);
    EXPECT_EQ(pool.Allocate(), elements[4]);
    EXPECT_EQ(pool.GetChunkCount(), 1);
}

TEST(YxFixedSizePool, AtMostOneEntirelyFreeChunkIsKept) {
    YxFixedSizePool pool(8);
    std::vector<void *> first = AllocateMany(pool, 512);
    std::vector<void *> second = AllocateMany(pool, 512);
    ASSERT_EQ(pool.GetChunkCount(), 2);
    // The second chunk is now entirely free, and as the only such chunk it stays. Freeing the
    // first one's elements makes two free chunks, of which one must go.
    for (void *e : second)
        pool.Free(e);
    EXPECT_EQ(pool.GetChunkCount(), 2) << "the second chunk stays while the first is in use";
    for (void *e : first)
        pool.Free(e);
    EXPECT_EQ(pool.GetChunkCount(), 1);
    EXPECT_EQ(pool.GetOccupation(), 0);
}

TEST(YxFixedSizePool, AFreeChunkInTheMiddleMovesToTheEnd) {
    YxFixedSizePool pool(8, 32); // 4 elements a chunk
    std::vector<void *> elements = AllocateMany(pool, 12);
    ASSERT_EQ(pool.GetChunkCount(), 3);
    for (int i = 4; i < 8; ++i)
        pool.Free(elements[i]);
    EXPECT_EQ(pool.GetChunkCount(), 3);
    // 800 / 12 gives 66: the free middle chunk still counts towards the capacity.
    EXPECT_EQ(pool.GetOccupation(), 8 * 100 / 12);
    // The next 4 allocations fill the free chunk rather than make a new one.
    for (int i = 4; i < 8; ++i)
        elements[i] = pool.Allocate();
    EXPECT_EQ(pool.GetChunkCount(), 3);
    EXPECT_EQ(pool.GetOccupation(), 100);
    // The first chunk becomes the one free chunk. Emptying the third makes a second free one, so
    // the count drops from 3 to 2, with the refilled middle chunk still in use.
    for (int i = 0; i < 4; ++i)
        pool.Free(elements[i]);
    for (int i = 8; i < 12; ++i)
        pool.Free(elements[i]);
    EXPECT_EQ(pool.GetChunkCount(), 2);
}

TEST(YxFixedSizePool, ElementLargerThanAChunkGetsChunksOfEight) {
    YxFixedSizePool pool(5000);
    EXPECT_EQ(pool.GetElementsPerChunk(), 8);
    void *e = pool.Allocate();
    memset(e, 0x5A, 5000);
    EXPECT_EQ(pool.GetTotalBytes(), 8 * 5000);
}

TEST(YxFixedSizePool, TinyElementsStillHoldTheFreeChain) {
    // A size below 4 is raised to 4. The distance between the first two elements shows that this
    // is the real spacing and not only the reported size.
    YxFixedSizePool pool(1);
    EXPECT_EQ(pool.GetElementSize(), 4);
    std::vector<void *> elements = AllocateMany(pool, 3);
    EXPECT_EQ(static_cast<char *>(elements[1]) - static_cast<char *>(elements[0]), 4);
}

TEST(YxFixedSizePool, ForeignAndNullAddressesAreIgnored) {
    YxFixedSizePool pool(8);
    void *e = pool.Allocate();
    int outside = 0;
    pool.Free(&outside);
    pool.Free(nullptr);
    // One live element of 512 rounds down to 0 percent. That e is still taken shows in the next
    // allocation getting another address.
    EXPECT_EQ(pool.GetOccupation(), 100 / 512);
    EXPECT_NE(pool.Allocate(), e);
}

TEST(YxFixedSizePool, ClearFreesEveryChunk) {
    YxFixedSizePool pool(8);
    // The addresses are dropped because Clear takes back elements that are still in use. 1500
    // elements fill two chunks of 512 and put 476 in a third.
    AllocateMany(pool, 1500);
    EXPECT_EQ(pool.GetChunkCount(), 3);
    pool.Clear();
    EXPECT_EQ(pool.GetChunkCount(), 0);
    EXPECT_EQ(pool.GetTotalBytes(), 0);
    EXPECT_NE(pool.Allocate(), nullptr);
    EXPECT_EQ(pool.GetChunkCount(), 1);
}

// Random allocation and release keep every element distinct, the counts
// right and the chunks few: every chunk but one free one holds a live element.
TEST(YxFixedSizePool, RandomUseKeepsThePoolConsistent) {
    YxFixedSizePool pool(20, 200);
    // A fixed seed makes each run repeat the same sequence, so a failure can be reproduced.
    std::mt19937 random(7);
    std::vector<void *> live;
    for (int step = 0; step < 20000; ++step) {
        // The first half allocates 60 times in 100 and grows the pool; the second does so 35 times
        // in 100 and shrinks it again. An empty list forces an allocation, since there is nothing
        // to release.
        bool allocate = live.empty() || random() % 100 < (step < 10000 ? 60u : 35u);
        if (allocate) {
            void *e = pool.Allocate();
            memset(e, 0xC3, 20);
            live.push_back(e);
        } else {
            size_t at = random() % live.size();
            pool.Free(live[at]);
            // The last entry fills the gap, which avoids shifting the rest; the order of the list
            // does not matter here.
            live[at] = live.back();
            live.pop_back();
        }
        if (step % 500 == 0) {
            std::set<void *> distinct(live.begin(), live.end());
            ASSERT_EQ(distinct.size(), live.size());
            int total = TotalElements(pool);
            // A pool without chunks has a capacity of 0, which must not become the divisor.
            ASSERT_EQ(pool.GetOccupation(), total ? int(live.size()) * 100 / total : 0);
            ASSERT_LE(pool.GetChunkCount(), int(live.size()) + 1);
        }
    }
    for (void *e : live)
        pool.Free(e);
    EXPECT_EQ(pool.GetChunkCount(), 1);
    EXPECT_EQ(pool.GetOccupation(), 0);
}

// Released elements of a chunk not yet used up are handed out again before
// its untouched ones, and no element is handed out twice.
TEST(YxFixedSizePool, AReleaseInAPartlyUsedChunkComesBackBeforeItsUntouchedElements) {
    YxFixedSizePool pool(16, 160);
    std::vector<void *> live = AllocateMany(pool, 4);
    pool.Free(live[1]);
    pool.Free(live[3]);
    EXPECT_EQ(pool.Allocate(), live[3]);
    EXPECT_EQ(pool.Allocate(), live[1]);
    // Six untouched elements remain of the chunk's 10, so these allocations use it up exactly and
    // the one after them opens a second chunk.
    std::vector<void *> rest = AllocateMany(pool, 6);
    std::set<void *> all(live.begin(), live.end());
    all.insert(rest.begin(), rest.end());
    EXPECT_EQ(all.size(), 10u);
    EXPECT_EQ(pool.GetChunkCount(), 1);
    EXPECT_EQ(pool.GetOccupation(), 100);
    pool.Allocate();
    EXPECT_EQ(pool.GetChunkCount(), 2);
}

// Follows a run from AllocateLinked: the first pointer-sized bytes of each element hold the
// address of the next, and null ends the chain. Call it before writing to the elements, as a fill
// destroys the links.
std::vector<void *> Unlink(void *iHead) {
    std::vector<void *> elements;
    for (void *e = iHead; e; memcpy(&e, e, sizeof(e)))
        elements.push_back(e);
    return elements;
}

// A linked run takes the elements freed in a chunk first, then crosses into
// fresh chunks, and leaves the pool as the same allocations one by one would.
TEST(YxFixedSizePool, ALinkedRunTakesWhatSingleAllocationsWould) {
    YxFixedSizePool pool(16, 160);
    std::vector<void *> first = AllocateMany(pool, 10);
    std::set<void *> freed = {first[2], first[5], first[9]};
    for (void *e : freed)
        pool.Free(e);
    void *head = nullptr;
    // Three of the 25 come from the freed elements and 22 from new chunks of 10, which takes three
    // more chunks: 4 in all. In use are 7 + 25 = 32 of 40, or 80 percent.
    EXPECT_EQ(pool.AllocateLinked(25, &head), 25);
    std::vector<void *> run = Unlink(head);
    ASSERT_EQ(run.size(), 25u);
    // Linked in front of the head: the last taken comes first.
    std::vector<void *> taken(run.rbegin(), run.rend());
    // Compared as sets, because the three were released in address order of the set and only their
    // coming first matters here.
    EXPECT_EQ(std::set<void *>(taken.begin(), taken.begin() + 3), freed);
    std::set<void *> all(first.begin(), first.end());
    all.insert(taken.begin(), taken.end());
    EXPECT_EQ(all.size(), 10u + 25u - 3u);
    EXPECT_EQ(pool.GetChunkCount(), 4);
    EXPECT_EQ(TotalElements(pool) * pool.GetOccupation() / 100, 32);
    for (void *e : taken)
        memset(e, 0x5A, 16);
    for (void *e : taken)
        pool.Free(e);
    // The three freed at the start were handed out again in the run and have just been released
    // with it, so they are skipped to avoid a double release.
    for (size_t i = 0; i < first.size(); ++i)
        if (!freed.count(first[i]))
            pool.Free(first[i]);
    EXPECT_EQ(pool.GetChunkCount(), 1);
    EXPECT_EQ(pool.GetOccupation(), 0);
}

// Runs that end inside a chunk's released elements, and runs that go on
// from them into its untouched ones, leave the next allocation where a run
// of single ones would.
TEST(YxFixedSizePool, LinkedRunsWithinOneChunkTakeReleasedThenUntouchedElements) {
    YxFixedSizePool pool(16, 160);
    std::vector<void *> live = AllocateMany(pool, 4);
    // Address of the i-th place of the chunk, counted from its first element. The assertion below
    // confirms the spacing of 16 on which this rests.
    auto at = [&](int i) { return static_cast<void *>(static_cast<char *>(live[0]) + 16 * i); };
    ASSERT_EQ(live[3], at(3));
    pool.Free(live[1]);
    pool.Free(live[3]);
    void *head = nullptr;
    EXPECT_EQ(pool.AllocateLinked(1, &head), 1);
    EXPECT_EQ(Unlink(head), (std::vector<void *>{at(3)}));
    head = nullptr;
    // Place 1 is the last released one left, then come the untouched 4 and 5. Each is linked in
    // front, hence the order 5, 4, 1.
    EXPECT_EQ(pool.AllocateLinked(3, &head), 3);
    EXPECT_EQ(Unlink(head), (std::vector<void *>{at(5), at(4), at(1)}));
    EXPECT_EQ(pool.Allocate(), at(6));
    head = nullptr;
    EXPECT_EQ(pool.AllocateLinked(3, &head), 3);
    EXPECT_EQ(Unlink(head), (std::vector<void *>{at(9), at(8), at(7)}));
    EXPECT_EQ(pool.GetChunkCount(), 1);
    EXPECT_EQ(pool.GetOccupation(), 100);
}

TEST(YxFixedSizePool, ALinkedRunKeepsTheHeadItWasGiven) {
    YxFixedSizePool pool(8);
    void *kept = pool.Allocate();
    // Zeroed bytes read as a null link, so the element given as head ends the chain when it is
    // walked.
    memset(kept, 0, 8);
    void *head = kept;
    EXPECT_EQ(pool.AllocateLinked(3, &head), 3);
    std::vector<void *> list = Unlink(head);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list.back(), kept);
    EXPECT_EQ(pool.AllocateLinked(0, &head), 0);
    EXPECT_EQ(Unlink(head).size(), 4u);
}

TEST(YxSingleChunkPool, HandsOutItsElementsThenNothing) {
    YxSingleChunkPool pool(8, 3);
    std::set<void *> elements;
    for (int i = 0; i < 3; ++i)
        elements.insert(pool.Allocate());
    EXPECT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements.count(nullptr), 0u);
    // This pool does not grow: once its elements are used up it returns null, and callers must
    // check for that.
    EXPECT_EQ(pool.Allocate(), nullptr);
    EXPECT_EQ(pool.GetFreeCount(), 0);
}

TEST(YxSingleChunkPool, AReleasedElementComesBackFirst) {
    YxSingleChunkPool pool(16, 4);
    void *a = pool.Allocate();
    void *b = pool.Allocate();
    pool.Free(a);
    pool.Free(b);
    EXPECT_EQ(pool.GetFreeCount(), 4);
    EXPECT_EQ(pool.Allocate(), b);
    EXPECT_EQ(pool.Allocate(), a);
    int outside = 0;
    // Two of four elements are out again, and an address from elsewhere must not raise the free
    // count above 2.
    pool.Free(&outside);
    EXPECT_EQ(pool.GetFreeCount(), 2);
}
