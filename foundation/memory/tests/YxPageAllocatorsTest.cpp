#include "foundation/memory/YxPageAllocators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kPageUnits = YxSmallBlockAllocator::kPageUnits;

struct Block {
    unsigned char *data;
    size_t bytes;
    unsigned char fill;
};

Block Fill(void *data, size_t bytes, unsigned char fill) {
    memset(data, fill, bytes);
    return {static_cast<unsigned char *>(data), bytes, fill};
}

bool Intact(const Block &b) {
    for (size_t i = 0; i < b.bytes; ++i)
        if (b.data[i] != b.fill)
            return false;
    return true;
}

// Allocates and releases blocks of random sizes up to iMaxBytes (mostly
// allocations in the first half, mostly releases after), checking that every
// block keeps its content, then releases the rest. iCheck runs every 1000 steps.
template <class Allocator, class Check>
void UseAtRandom(Allocator &a, unsigned iSeed, int iSteps, size_t iMaxBytes, Check iCheck) {
    std::mt19937 random(iSeed);
    std::vector<Block> live;
    for (int step = 0; step < iSteps; ++step) {
        if (live.empty() || random() % 100 < (step < iSteps / 2 ? 62u : 30u)) {
            size_t bytes = random() % (iMaxBytes + 1);
            void *data = a.Allocate(bytes);
            ASSERT_NE(data, nullptr);
            live.push_back(Fill(data, bytes, static_cast<unsigned char>(step)));
        } else {
            size_t at = random() % live.size();
            ASSERT_TRUE(Intact(live[at]));
            a.Free(live[at].data);
            live[at] = live.back();
            live.pop_back();
        }
        if (step % 1000 == 0)
            iCheck();
    }
    for (const Block &b : live) {
        ASSERT_TRUE(Intact(b));
        a.Free(b.data);
    }
}

} // namespace

TEST(YxSmallBlockAllocator, ServesUpTo248BytesAndRefusesMore) {
    YxSmallBlockAllocator a;
    EXPECT_NE(a.Allocate(0), nullptr);
    void *largest = a.Allocate(248);
    ASSERT_NE(largest, nullptr);
    memset(largest, 1, 248);
    EXPECT_EQ(a.Allocate(249), nullptr);
    EXPECT_EQ(a.Allocate(100000), nullptr);
    EXPECT_EQ(a.GetPageCount(), 1);
    // A header unit for each block, and at least two units a block: 2 + 63.
    EXPECT_EQ(a.GetFreeUnits(), kPageUnits - 65);
}

TEST(YxSmallBlockAllocator, FreeingEveryBlockLeavesOneWholePage) {
    YxSmallBlockAllocator a;
    std::vector<void *> blocks;
    for (int bytes : {4, 0, 12, 100, 248, 60, 1, 33})
        blocks.push_back(a.Allocate(bytes));
    // Release in an order that merges with free blocks on both sides.
    for (int i : {1, 3, 2, 0, 7, 5, 6, 4})
        a.Free(blocks[i]);
    EXPECT_EQ(a.GetPageCount(), 1);
    EXPECT_EQ(a.GetFreeUnits(), kPageUnits);
    EXPECT_EQ(a.GetFreeBlockCount(), 1);
    EXPECT_EQ(a.GetFreeBlockUnits(), kPageUnits);
}

TEST(YxSmallBlockAllocator, AFullPageMakesASecondOneThatIsGivenBack) {
    YxSmallBlockAllocator a;
    std::vector<void *> first;
    // 124 bytes take 32 units: a page holds exactly 1024 of them.
    for (int i = 0; i < kPageUnits / 32; ++i)
        first.push_back(a.Allocate(124));
    EXPECT_EQ(a.GetPageCount(), 1);
    EXPECT_EQ(a.GetFreeUnits(), 0);
    void *second = a.Allocate(124);
    EXPECT_EQ(a.GetPageCount(), 2);
    a.Free(second);
    EXPECT_EQ(a.GetPageCount(), 1) << "an empty page beside another one is released";
    a.Free(first[10]);
    EXPECT_EQ(a.Allocate(124), first[10]) << "a page that was full is searched again";
}

// A free block one unit larger than the request cannot be split (a free
// block needs two units) and, at 64 units, does not fit in the size of a
// block in use: the request must be served elsewhere.
TEST(YxSmallBlockAllocator, ABlockTooLargeToTakeWholeIsPassedOver) {
    YxSmallBlockAllocator a;
    void *x1 = a.Allocate(124); // 32 units
    void *x2 = a.Allocate(124); // 32 units
    void *y = a.Allocate(4);
    a.Free(x1);
    a.Free(x2); // a free block of 64 units, bounded by y
    ASSERT_EQ(a.GetFreeBlockCount(), 2);
    void *big = a.Allocate(248); // 63 units
    EXPECT_NE(big, x1);
    memset(big, 0xEE, 248);
    a.Free(big);
    a.Free(y);
    EXPECT_EQ(a.GetFreeBlockCount(), 1);
    EXPECT_EQ(a.GetFreeUnits(), kPageUnits);
}

TEST(YxSmallBlockAllocator, RandomUseKeepsDataAndAccounts) {
    YxSmallBlockAllocator a;
    UseAtRandom(a, 11, 30000, 248, [&a] { ASSERT_EQ(a.GetFreeBlockUnits(), a.GetFreeUnits()); });
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    // One page stays, whichever slot it holds.
    EXPECT_EQ(a.GetFreeUnits(), kPageUnits);
    EXPECT_EQ(a.GetFreeBlockCount(), 1);
}

namespace {

// The page a small block was carved from, as its header tells.
int PageOfSmallBlock(const void *iPayload) {
    return static_cast<int>(static_cast<const DWORD *>(iPayload)[-1] >> 25);
}

// The page search order as the allocator's rules state it, for blocks of
// one size only (then a page can serve a request exactly when it has that
// many units free): after an allocation one pass from the back of the list,
// after a release one pass from the front, each swapping neighbours so that
// pages with more units in use come first.
class PageOrderModel {
public:
    explicit PageOrderModel(int iUnits) : m_Units(iUnits) {}

    // The page that serves the next allocation.
    int Allocate() {
        int page = -1;
        for (int candidate : m_Order)
            if (kPageUnits - m_Used[candidate] >= m_Units) {
                page = candidate;
                break;
            }
        if (page < 0) {
            page = static_cast<int>(std::find(m_Live.begin(), m_Live.end(), false) - m_Live.begin());
            m_Live[page] = true;
            m_Order.push_back(page);
        }
        m_Used[page] += m_Units;
        if (m_Used[page] == kPageUnits)
            m_Order.erase(std::find(m_Order.begin(), m_Order.end(), page));
        for (size_t i = m_Order.size(); i-- > 1;)
            if (m_Used[m_Order[i]] > m_Used[m_Order[i - 1]])
                std::swap(m_Order[i], m_Order[i - 1]);
        return page;
    }
    void Free(int iPage) {
        bool wasFull = m_Used[iPage] == kPageUnits;
        m_Used[iPage] -= m_Units;
        if (m_Used[iPage] == 0 && std::count(m_Live.begin(), m_Live.end(), true) > 1) {
            m_Live[iPage] = false;
            m_Order.erase(std::find(m_Order.begin(), m_Order.end(), iPage));
        } else if (wasFull) {
            m_Order.insert(m_Order.begin(), iPage);
        }
        for (size_t i = 0; i + 1 < m_Order.size(); ++i)
            if (m_Used[m_Order[i]] < m_Used[m_Order[i + 1]])
                std::swap(m_Order[i], m_Order[i + 1]);
    }

private:
    int m_Units;
    std::vector<int> m_Used = std::vector<int>(YxSmallBlockAllocator::kMaxPages, 0);
    std::vector<bool> m_Live = std::vector<bool>(YxSmallBlockAllocator::kMaxPages, false);
    std::vector<int> m_Order;
};

} // namespace

// Blocks of 32 units fill pages exactly (full pages leave the search and come
// back); blocks of 3 units leave two units of each page unused.
TEST(YxSmallBlockAllocator, PagesAreSearchedInTheOrderOfTheirPasses) {
    for (size_t bytes : {124u, 8u}) {
        SCOPED_TRACE(bytes);
        int units = static_cast<int>((bytes + 3) / 4) + 1;
        YxSmallBlockAllocator a;
        PageOrderModel model(units);
        std::mt19937 random(3);
        std::vector<void *> live;
        int pagesWorth = 5 * (kPageUnits / units);
        for (int step = 0; step < 4 * pagesWorth; ++step) {
            bool allocate = live.empty() || (step < pagesWorth ? random() % 8 != 0 : random() % 2 == 0);
            if (allocate) {
                void *block = a.Allocate(bytes);
                ASSERT_NE(block, nullptr);
                ASSERT_EQ(PageOfSmallBlock(block), model.Allocate()) << "step " << step;
                live.push_back(block);
            } else {
                size_t at = random() % live.size();
                model.Free(PageOfSmallBlock(live[at]));
                a.Free(live[at]);
                live[at] = live.back();
                live.pop_back();
            }
        }
        for (void *block : live)
            a.Free(block);
        EXPECT_EQ(a.GetFreeUnits(), kPageUnits);
    }
}

TEST(YxFreeBlockAllocator, TakesTheSmallestFreeBlockThatFits) {
    YxFreeBlockAllocator a(4096);
    std::vector<void *> blocks;
    // Free blocks of 10, 30 and 20 units, each bounded by blocks in use.
    for (size_t bytes : {32, 4, 112, 4, 72, 4})
        blocks.push_back(a.Allocate(bytes));
    a.Free(blocks[0]);
    a.Free(blocks[2]);
    a.Free(blocks[4]);
    EXPECT_EQ(a.FirstFreeBlockOfAtLeast(1), 10u);
    EXPECT_EQ(a.FirstFreeBlockOfAtLeast(11), 20u);
    EXPECT_EQ(a.FirstFreeBlockOfAtLeast(21), 30u);
    EXPECT_EQ(a.Allocate(60), blocks[4]) << "17 units: the 20-unit block";
    EXPECT_EQ(a.Allocate(32), blocks[0]);
}

TEST(YxFreeBlockAllocator, ReleasedNeighboursMerge) {
    YxFreeBlockAllocator a(4096);
    const DWORD pageUnits = 1024;
    void *b1 = a.Allocate(100);
    void *b2 = a.Allocate(200);
    void *b3 = a.Allocate(300);
    EXPECT_EQ(a.GetFreeUnits(), pageUnits - (27 + 52 + 77));
    a.Free(b1);
    a.Free(b3);
    EXPECT_EQ(a.FirstFreeBlockOfAtLeast(1), 27u);
    a.Free(b2);
    EXPECT_EQ(a.GetFreeUnits(), pageUnits);
    EXPECT_EQ(a.FirstFreeBlockOfAtLeast(pageUnits), pageUnits);
    EXPECT_EQ(a.GetPageCount(), 1);
}

TEST(YxFreeBlockAllocator, SmallRequestsTakeFourUnits) {
    YxFreeBlockAllocator a(4096);
    a.Allocate(0);
    a.Allocate(8);
    EXPECT_EQ(a.GetFreeUnits(), 1024u - 8);
}

TEST(YxFreeBlockAllocator, ALargeRequestGetsAPageOfItsOwn) {
    YxFreeBlockAllocator a(4096);
    void *small = a.Allocate(16);
    void *large = a.Allocate(10000);
    ASSERT_NE(large, nullptr);
    memset(large, 0x11, 10000);
    EXPECT_EQ(a.GetPageCount(), 2);
    EXPECT_EQ(a.GetFreeUnits(1), 0u) << "a page made to measure has no room left";
    a.Free(large);
    EXPECT_EQ(a.GetFreeUnits(1), (10000u + 8) / 4);
    EXPECT_EQ(a.GetFreeUnits(0), 1024u - 6);
    EXPECT_EQ(a.GetFreeUnits(5), 0u);
    a.Free(small);
}

TEST(YxFreeBlockAllocator, RefusesWhenEveryPageIsTaken) {
    YxFreeBlockAllocator a(64);
    for (int i = 0; i < YxFreeBlockAllocator::kMaxPages; ++i)
        ASSERT_NE(a.Allocate(56), nullptr);
    EXPECT_EQ(a.Allocate(56), nullptr);
    EXPECT_EQ(a.Allocate(0x7FFFFFFF), nullptr);
}

TEST(YxFreeBlockAllocator, RandomUseKeepsData) {
    YxFreeBlockAllocator a(8192);
    UseAtRandom(a, 5, 10000, 600, [] {});
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    for (int page = 0; page < a.GetPageCount(); ++page)
        EXPECT_EQ(a.GetFreeUnits(page), 8192u / 4);
}
