// The array iterators, walked one activation a frame.

#include "ArrayFixture.h"

namespace {

using Fired = std::vector<std::string>;

// Walk() plays the part of a script that links "Loop Out" back to "Loop In", and Rows() makes
// arrays whose cells reveal their row, so that index and cell outputs can be checked against each
// other.
class ArrayIterators : public ArrayFixture {
protected:
    // The rows "Loop Out" gives, "In" then "Loop In" until "Out" (at most
    // iLimit steps), each with the cell its row output received.
    std::vector<int> Walk(ZMBehavior *iBlock, int iLimit = 20) {
        std::vector<int> rows;
        Fired fired = Frame(iBlock, {"In"});
        // The limit ends the walk of a block that never finishes; "Loop Out" is then still the
        // last output fired and the check after the loop fails.
        while (fired == Fired{"Loop Out"} && int(rows.size()) < iLimit) {
            rows.push_back(Out<int>(iBlock, 0));
            // Row 3 must come with cell 103, so an index that advances without its cell, or the
            // reverse, is noticed.
            EXPECT_EQ(Out<int>(iBlock, 1), 100 + rows.back()) << "the row's cell";
            fired = Frame(iBlock, {"Loop In"});
        }
        EXPECT_EQ(fired, Fired{"Out"});
        return rows;
    }
    // Cells 100, 101, ... so that each row shows which it is.
    ZMDataArray *Rows(int iCount) {
        // The empty list still makes the column "N", so the block gets its cell output even with
        // no rows.
        ZMDataArray *array = MakeNumbers({});
        for (int r = 0; r < iCount; ++r)
            AddRow(array, {100 + r});
        return array;
    }
};

TEST_F(ArrayIterators, IteratorWalksTheRowsAroundTheEnd) {
    struct Case {
        int rows;
        int start;
        int end;
        BOOL backward;
        std::vector<int> visited;
    };
    // A negative end, -1 or -7, means the last row. An end before the start wraps: 3 to 1 of 5
    // rows visits 3, 4, 0, 1. Backward walks the same rows in reverse, beginning at the end row:
    // 1, 0, 4, 3. A start at the row count, 3 of 3, visits nothing, like an empty array.
    const Case cases[] = {
        {0, 0, -1, FALSE, {}},          {3, 0, -1, FALSE, {0, 1, 2}},  {3, 0, -1, TRUE, {2, 1, 0}},
        {5, 3, 1, FALSE, {3, 4, 0, 1}}, {5, 2, 2, FALSE, {2}},         {5, 4, 4, FALSE, {4}},
        {3, 0, 0, TRUE, {0}},           {5, 3, 1, TRUE, {1, 0, 4, 3}}, {3, 1, -7, FALSE, {1, 2}},
        {3, 3, -1, FALSE, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.rows << " rows " << c.start << " to " << c.end << (c.backward ? " backward" : ""));
        // A new block for each case, so that no iteration state carries over from the one before.
        ZMBehavior *block = NewArrayBlock("Iterator", Rows(c.rows));
        ASSERT_EQ(OutputNames(block), "Row Index,N");
        SetInput<int>(block, 0, c.start);
        SetInput<int>(block, 1, c.end);
        SetInput<BOOL>(block, 2, c.backward);
        EXPECT_EQ(Walk(block), c.visited);
    }
}

TEST_F(ArrayIterators, IteratorIfYieldsEachMatchingRow) {
    ZMDataArray *array = MakeNumbers({5, 1, 7, 2, 9});
    ZMBehavior *block = NewArrayBlock("Iterator If", array);
    ASSERT_EQ(InputNames(block), "Column,Operator,Reference Value");
    ASSERT_EQ(OutputNames(block), "Index,N");
    SetInput<int>(block, 1, ZMGREATER);
    // "Greater than 4" keeps 5, 7 and 9 of the column, which are rows 0, 2 and 4. The column input
    // keeps its default 0.
    SetInput<int>(block, 2, 4);
    std::vector<std::pair<int, int>> seen;
    Fired fired = Frame(block, {"In"});
    while (fired == Fired{"Loop Out"} && seen.size() < 10) {
        seen.emplace_back(Out<int>(block, 0), Out<int>(block, 1));
        fired = Frame(block, {"Loop In"});
    }
    EXPECT_EQ(fired, Fired{"Out"});
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 5}, {2, 7}, {4, 9}}));
    EXPECT_EQ(Out<int>(block, 0), 4) << "\"Out\" leaves the index";

    // "In" starts a new search on the same block, and without a match "Out" fires at once with no
    // "Loop Out" before it.
    SetInput<int>(block, 2, 50);
    EXPECT_EQ(Frame(block, {"In"}), Fired{"Out"}) << "no match";
    EXPECT_EQ(Frame(NewArrayBlock("Iterator If", MakeNumbers({})), {"In"}), Fired{"Out"});
}

TEST_F(ArrayIterators, WithoutTargetTheIteratorsWait) {
    for (const char *name : {"Iterator", "Iterator If"}) {
        SCOPED_TRACE(name);
        ZMBehavior *block = NewArrayBlock(name, nullptr);
        EXPECT_EQ(Frame(block, {"In"}), Fired{});
        EXPECT_EQ(Result(block), ZMBR_TARGETERROR);
        // The activation is not consumed, unlike in a normal run.
        EXPECT_TRUE(block->IsInputActive(0));
    }
}

} // namespace
