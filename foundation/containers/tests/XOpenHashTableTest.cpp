// The open-addressing table: cell counts, probing past taken and deleted
// cells, growth at the load factor with every value kept, and clearing.

#include "foundation/containers/XOpenHashTable.h"

#include <gtest/gtest.h>

namespace {

// A request is rounded down to a power of two, so 9 gives 8 cells and 31 gives 16. A request of
// zero still gets one cell.
TEST(XOpenHashTable, HasTheLargestPowerOfTwoNotAboveTheRequest) {
    struct Case {
        int requested;
        int cells;
    };
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{8, 8}, Case{9, 8}, Case{31, 16}})
        EXPECT_EQ((XOpenHashTable<DWORD, int>(c.requested).CellCount()), c.cells) << c.requested;
}

TEST(XOpenHashTable, ProbesPastCollisionsAndDeletedCells) {
    XOpenHashTable<DWORD, int> table(8);
    // 1, 9 and 17 share the home cell 1.
    *table.FindOrInsert(1) = 10;
    *table.FindOrInsert(9) = 90;
    *table.FindOrInsert(17) = 170;
    EXPECT_EQ(table.CellAt(2).key, 9u);
    // Cell 2 lies on the way from home cell 1 to the cell holding 17. It must be marked as
    // deleted, not empty, or the search for 17 would stop here.
    table.RemoveAt(2);
    EXPECT_EQ(table.Find(9), nullptr);
    ASSERT_NE(table.Find(17), nullptr) << "a deleted cell does not end the probe";
    EXPECT_EQ(*table.Find(17), 170);
    *table.FindOrInsert(25) = 250;
    EXPECT_EQ(table.CellAt(2).key, 25u) << "the deleted cell is taken again";
    EXPECT_EQ(table.Size(), 3);
}

TEST(XOpenHashTable, GrowsAtTheLoadFactorKeepingEveryValue) {
    XOpenHashTable<DWORD, int> table(8);
    // The keys 0, 8, 16, 24 and 32 are equal modulo eight, so they crowd one home cell. Five cells
    // of eight is 0.625, still below the limit.
    for (DWORD key = 0; key < 5; ++key)
        *table.FindOrInsert(key * 8) = int(key);
    EXPECT_EQ(table.CellCount(), 8);
    *table.FindOrInsert(100) = 100;
    EXPECT_EQ(table.CellCount(), 16) << "the sixth cell taken of eight reaches 0.75";
    for (DWORD key = 0; key < 5; ++key) {
        ASSERT_NE(table.Find(key * 8), nullptr);
        EXPECT_EQ(*table.Find(key * 8), int(key));
    }
    EXPECT_EQ(*table.Find(100), 100);
    // Clearing must also make old keys unfindable, not just reset the count.
    table.Clear();
    EXPECT_EQ(table.Size(), 0);
    EXPECT_EQ(table.Find(100), nullptr);
}

} // namespace
