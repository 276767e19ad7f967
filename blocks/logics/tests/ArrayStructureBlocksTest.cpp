// The array blocks that change columns and the order of rows.

#include "ArrayFixture.h"
#include "engine/behavior/parameters/ZMParameterManager.h"

#include <algorithm>

namespace {

using Fired = std::vector<std::string>;

using ArrayStructure = ArrayFixture;

// Every case starts from a fresh 3, 4, 2, 1, because the blocks reorder the array in place. Moving
// row 0 to -1 puts the 3 last, giving 4, 2, 1, 3; moving row 2 to 0 puts the 2 first, giving 2, 3,
// 4, 1.
TEST_F(ArrayStructure, RowOrderBlocksReorderTheRows) {
    struct Case {
        const char *block;
        // Pairs of input position and value. Inputs not listed keep the block's defaults, with
        // which Sort Rows sorts ascending.
        std::vector<std::pair<int, int>> inputs;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"Sort Rows", {}, {1, 2, 3, 4}},
        {"Sort Rows", {{1, FALSE}}, {4, 3, 2, 1}},
        {"Reverse Order", {}, {1, 2, 4, 3}},
        {"Swap Rows", {{0, 0}, {1, 3}}, {1, 4, 2, 3}},
        {"Move Row", {{0, 0}, {1, -1}}, {4, 2, 1, 3}},
        {"Move Row", {{0, 2}, {1, 0}}, {2, 3, 4, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.block);
        ZMDataArray *array = MakeNumbers({3, 4, 2, 1});
        ZMBehavior *block = NewArrayBlock(c.block, array);
        for (auto [position, value] : c.inputs)
            SetInput<int>(block, position, value);
        EXPECT_EQ(Frame(block, {"In"}), Fired{"Out"});
        EXPECT_EQ(Cells(array, 0), c.expected);
    }
}

// The shuffled order can't be predicted, so a sorted copy is compared, which shows that no row was
// lost or doubled. Make Rows Unique compares neighbours alone: 1, 1, 2, 1, 1 becomes 1, 2, 1,
// keeping the later 1. Clearing drops the rows but keeps the column.
TEST_F(ArrayStructure, ShuffleKeepsEveryRowAndUniqueDropsAdjacentDuplicates) {
    ZMDataArray *array = MakeNumbers({1, 2, 3, 4, 5, 6, 7, 8});
    ZMBehavior *shuffle = NewArrayBlock("Shuffle Order", array);
    EXPECT_EQ(Frame(shuffle, {"In"}), Fired{"Out"});
    std::vector<int> cells = Cells(array, 0);
    std::sort(cells.begin(), cells.end());
    EXPECT_EQ(cells, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));

    ZMDataArray *repeated = MakeNumbers({1, 1, 2, 1, 1});
    EXPECT_EQ(Frame(NewArrayBlock("Make Rows Unique", repeated), {"In"}), Fired{"Out"});
    EXPECT_EQ(Cells(repeated, 0), (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(Frame(NewArrayBlock("Clear Array", repeated), {"In"}), Fired{"Out"});
    EXPECT_EQ(repeated->GetRowCount(), 0);
    EXPECT_EQ(repeated->GetColumnCount(), 1);
}

// One array goes through all the blocks, so each index depends on the steps before. Moving the
// first column last gives B, C, A; three inserts at 1 then give B, Untyped, Ratio, Where, C, A,
// and removing column 0 leaves five with Untyped in front.
TEST_F(ArrayStructure, ColumnBlocksChangeTheColumns) {
    ZMDataArray *array =
        MakeArray({{"A", ZMARRAYTYPE_INT}, {"B", ZMARRAYTYPE_FLOAT}, {"C", ZMARRAYTYPE_STRING}});
    ZMBehavior *unnamed = NewArrayBlock("Insert Column", array);
    EXPECT_EQ(Frame(unnamed, {"In"}), Fired{"Out"});
    EXPECT_STREQ(array->GetColumnName(3), "New Column") << "appended under the default name";
    // Takes the array back to three columns, so that index 2 is the end again for the move.
    array->RemoveColumn(3);
    ZMBehavior *move = NewArrayBlock("Move Column", array);
    EXPECT_EQ(Frame(move, {"In"}), Fired{"Out"});
    EXPECT_STREQ(array->GetColumnName(2), "A") << "to the end by default";

    ZMBehavior *insert = NewArrayBlock("Insert Column", array);
    SetInput<int>(insert, 0, 1);
    SetText(insert, 1, "Where");
    SetInput<int>(insert, 2, ZMARRAYTYPE_PARAMETER);
    EXPECT_EQ(Frame(insert, {"In"}), Fired{"Out"});
    ASSERT_EQ(array->GetColumnCount(), 4);
    EXPECT_STREQ(array->GetColumnName(1), "Where");
    EXPECT_EQ(array->GetColumnParameterGuid(1), GUID_VECTOR) << "the default registered type";

    // An index of the registered types names a parameter column's type, but
    // only while the input still holds such an index.
    const int floatType = Context().GetParameterManager()->GuidToType(GUID_FLOAT);
    SetInput<int>(insert, 3, floatType);
    SetText(insert, 1, "Ratio");
    EXPECT_EQ(Frame(insert, {"In"}), Fired{"Out"});
    EXPECT_EQ(array->GetColumnParameterGuid(1), GUID_FLOAT);
    // The pin becomes a plain integer and then gets the same number again. The number no longer
    // counts as a type index, so the new column must have a null GUID.
    insert->GetInputParameter(3)->SetGUID(GUID_INT, TRUE);
    SetInput<int>(insert, 3, floatType);
    SetText(insert, 1, "Untyped");
    Frame(insert, {"In"});
    EXPECT_STREQ(array->GetColumnName(1), "Untyped");
    EXPECT_TRUE(array->GetColumnParameterGuid(1).IsNull());

    ZMBehavior *remove = NewArrayBlock("Remove Column", array);
    SetInput<int>(remove, 0, 0);
    EXPECT_EQ(Frame(remove, {"In"}), Fired{"Out"});
    EXPECT_STREQ(array->GetColumnName(0), "Untyped");
    EXPECT_EQ(array->GetColumnCount(), 5);
}

// Index 2 is past the two columns, yet "Out" still fires. The error shows in the result code, and
// the output keeps "First" from the run before.
TEST_F(ArrayStructure, GetColumnNameGivesTheNameOrAnError) {
    ZMDataArray *array = MakeArray({{"First", ZMARRAYTYPE_INT}, {"", ZMARRAYTYPE_INT}});
    ZMBehavior *block = NewArrayBlock("Get Column Name", array);
    EXPECT_EQ(Frame(block, {"In"}), Fired{"Out"});
    EXPECT_EQ(OutText(block, 0), "First");
    SetInput<int>(block, 0, 2);
    EXPECT_EQ(Frame(block, {"In"}), Fired{"Out"}) << "\"Out\" goes first";
    EXPECT_EQ(Result(block), ZMBR_PARAMETERERROR);
    EXPECT_EQ(OutText(block, 0), "First");
    SetInput<int>(block, 0, 1);
    Frame(block, {"In"});
    EXPECT_EQ(OutText(block, 0), "");
}

// Firing "Out" and reporting an error are separate: Move Row passes on with ZMBR_OK, while Swap
// Rows fires nothing with the same result. A block that doesn't pass on must leave its input on.
TEST_F(ArrayStructure, WithoutTargetOnlySomeBlocksPassOn) {
    struct Case {
        const char *block;
        bool passesOn;
        int result;
    };
    const Case cases[] = {
        {"Move Column", true, ZMBR_TARGETERROR},       {"Move Row", true, ZMBR_OK},
        {"Insert Column", true, ZMBR_TARGETERROR},     {"Remove Column", true, ZMBR_TARGETERROR},
        {"Get Column Name", true, ZMBR_TARGETERROR},   {"Swap Rows", false, ZMBR_OK},
        {"Sort Rows", false, ZMBR_TARGETERROR},        {"Clear Array", false, ZMBR_TARGETERROR},
        {"Reverse Order", false, ZMBR_TARGETERROR},    {"Shuffle Order", false, ZMBR_TARGETERROR},
        {"Make Rows Unique", false, ZMBR_TARGETERROR}, {"Array Save", false, ZMBR_TARGETERROR},
        {"Array Load", false, ZMBR_TARGETERROR},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.block);
        ZMBehavior *block = NewArrayBlock(c.block, nullptr);
        EXPECT_EQ(Frame(block, {"In"}), c.passesOn ? Fired{"Out"} : Fired{});
        EXPECT_EQ(Result(block), c.result);
        EXPECT_EQ(block->IsInputActive(0) != FALSE, !c.passesOn);
    }
}

// The block gets no target of its own, so it has to take the array its script is attached to. The
// graph is built by hand, and m_Graphs owns it through a unique_ptr; the local name is only a
// reference.
TEST_F(ArrayStructure, TheArrayOwningTheScriptIsTheTarget) {
    ZMDataArray *array = MakeNumbers({2, 1});
    ZMBlockGraph &graph = *m_Graphs.emplace_back(std::make_unique<ZMBlockGraph>(Context()));
    ZMBehavior *block = graph.AddBlock("Sort Rows");
    graph.Mirror(block);
    graph.AttachTo(array);
    m_Loop.Watch(graph);
    graph.Activate(0);
    ZMGetBehaviorManager(&Context())->AddObjectNextFrame(array);
    EXPECT_EQ(m_Loop.Frame().fired, Fired{"Out"});
    EXPECT_EQ(Cells(array, 0), (std::vector<int>{1, 2}));
}

} // namespace
