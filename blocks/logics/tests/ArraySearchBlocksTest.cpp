// The array blocks that compare cells with a reference, pick extremes,
// gather groups and compute with columns.

#include "ArrayFixture.h"
#include "engine/core/ZMGroup.h"

#include <numeric>

namespace {

using Fired = std::vector<std::string>;

using ArraySearch = ArrayFixture;

// The expected rows fix the operand order as "cell operator reference". In the column 7, 3, 9,
// ZMLESSER with 5 must find row 1, the 3; with the operands swapped it would stop at row 0, since
// 5 is less than 7.
TEST_F(ArraySearch, RowSearchPutsTheCellLeftOfTheOperator) {
    struct Case {
        int operation;
        int reference;
        int first;
        int found;
    };
    const Case cases[] = {
        {ZMLESSER, 5, 0, 1}, {ZMGREATER, 5, 0, 0},  {ZMGREATER, 5, 1, 2},
        {ZMEQUAL, 9, 0, 2},  {ZMNOTEQUAL, 7, 0, 1}, {ZMGREATEREQUAL, 10, 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.operation);
        ZMDataArray *array = MakeNumbers({7, 3, 9});
        ZMBehavior *block = NewArrayBlock("Row Search", array);
        ASSERT_EQ(InputNames(block), "Column,First Search Row,Operation,Reference Value");
        // The output is primed with 42, which no case expects as a row, so the last case can show
        // that "Not Found" leaves the row output as it was.
        SetOut<int>(block, 0, 42);
        SetInput<int>(block, 1, c.first);
        SetInput<int>(block, 2, c.operation);
        SetInput<int>(block, 3, c.reference);
        EXPECT_EQ(Frame(block, {"In"}), Fired{c.found >= 0 ? "Found" : "Not Found"});
        EXPECT_EQ(Out<int>(block, 0), c.found >= 0 ? c.found : 42);
    }
}

// Of pear, apple and plum only apple sorts before banana, so the search must give row 1. The
// reference pin has to follow the column's type, which makes it a string here.
TEST_F(ArraySearch, TextsCompareAsTexts) {
    ZMDataArray *array = MakeArray({{"Name", ZMARRAYTYPE_STRING}});
    for (const char *name : {"pear", "apple", "plum"}) {
        array->InsertRow(-1);
        SetText(array, array->GetRowCount() - 1, 0, name);
    }
    ZMBehavior *block = NewArrayBlock("Row Search", array);
    EXPECT_EQ(block->GetInputParameter(3)->GetGUID(), GUID_STRING);
    SetInput<int>(block, 2, ZMLESSER);
    SetText(block, 3, "banana");
    EXPECT_EQ(Frame(block, {"In"}), Fired{"Found"});
    EXPECT_EQ(Out<int>(block, 0), 1);
}

// Rows 1 and 2 both hold 5. Removing row 1 moves the second 5 into its place, so a walk that
// stepped on after each removal would miss it. The first run must report 3 removed rows, and the
// second must write 0 over that count. The operator input isn't set, so its default has to test
// for equality.
TEST_F(ArraySearch, RemoveRowIfRemovesAdjacentMatches) {
    ZMDataArray *array = MakeNumbers({1, 5, 5, 2, 5});
    ZMBehavior *block = NewArrayBlock("Remove Row If", array);
    SetInput<int>(block, 2, 5);
    EXPECT_EQ(Frame(block, {"In"}), Fired{"Found"});
    EXPECT_EQ(Cells(array, 0), (std::vector<int>{1, 2}));
    EXPECT_EQ(Out<int>(block, 0), 3);
    EXPECT_EQ(Frame(block, {"In"}), Fired{"Not Found"});
    EXPECT_EQ(Out<int>(block, 0), 0);
}

// The new value 0 is itself below 5, so a changed cell still matches. Each row must nevertheless
// count once: 4, 1 and 3 become 0, the 6 stays, and the count is 3.
TEST_F(ArraySearch, ChangeValueIfChangesEveryMatchOnce) {
    ZMDataArray *array = MakeNumbers({4, 1, 6, 3});
    ZMBehavior *block = NewArrayBlock("Change Value If", array);
    ASSERT_EQ(InputNames(block), "Column,Operation,Reference Value,New Value");
    SetInput<int>(block, 1, ZMLESSER);
    SetInput<int>(block, 2, 5);
    SetInput<int>(block, 3, 0);
    EXPECT_EQ(Frame(block, {"In"}), Fired{"Found"});
    std::vector<int> expected = {4, 1, 6, 3};
    for (int &cell : expected)
        cell = cell < 5 ? 0 : cell;
    EXPECT_EQ(Cells(array, 0), expected);
    EXPECT_EQ(Out<int>(block, 0), 3);
}

// The values sit in column 1 behind a float column of zeros. Value Count gets no column input, yet
// its reference pin is named N, so its default column must be 1. Of the six values 16, 23 and 42
// exceed 15, giving 3.
TEST_F(ArraySearch, ValueCountAndTestCellCompareLikeTheSearches) {
    const std::vector<int> values = {4, 8, 15, 16, 23, 42};
    ZMDataArray *array = MakeArray({{"Other", ZMARRAYTYPE_FLOAT}, {"N", ZMARRAYTYPE_INT}});
    for (int value : values)
        AddRow(array, {0, value});
    ZMBehavior *count = NewArrayBlock("Value Count", array);
    ASSERT_EQ(InputNames(count), "Column,Operator,N");
    SetInput<int>(count, 1, ZMGREATER);
    SetInput<int>(count, 2, 15);
    EXPECT_EQ(Frame(count, {"In"}), Fired{"Out"});
    EXPECT_EQ(Out<int>(count, 0), std::count_if(values.begin(), values.end(), [](int v) { return v > 15; }));

    ZMBehavior *test = NewArrayBlock("Test Cell", array, WithInput(1, 1));
    // Runs one row past the end. For row 6 the bound check in `expected` short-circuits before
    // values[6] is read, and the block has to answer "False" for the nonexistent row.
    for (int row = 0; row < int(values.size()) + 1; ++row) {
        SCOPED_TRACE(row);
        SetInput<int>(test, 0, row);
        SetInput<int>(test, 2, ZMLESSEREQUAL);
        SetInput<int>(test, 3, 15);
        const bool expected = row < int(values.size()) && values[row] <= 15;
        EXPECT_EQ(Frame(test, {"In"}), Fired{expected ? "True" : "False"});
        EXPECT_TRUE(test->IsInputActive(0)) << "\"Test Cell\" leaves \"In\" on";
    }
}

// The 2 stands in rows 1 and 2, so the value alone can't tell which row was taken; the tag t1 and
// the row number can. For the nearest to 8, the 9 is 1 away and the 4 is 4 away.
TEST_F(ArraySearch, ExtremesAndNearestGiveTheFirstBestRow) {
    ZMDataArray *array = MakeArray({{"N", ZMARRAYTYPE_INT}, {"Tag", ZMARRAYTYPE_STRING}});
    for (int value : {4, 2, 2, 9}) {
        AddRow(array, {value});
        SetText(array, array->GetRowCount() - 1, 1, ("t" + std::to_string(array->GetRowCount() - 1)).c_str());
    }
    ZMBehavior *lowest = NewArrayBlock("Get Lowest", array);
    ASSERT_EQ(OutputNames(lowest), "Row Number,N,Tag");
    EXPECT_EQ(Frame(lowest, {"In"}), Fired{"Found"});
    EXPECT_EQ(Out<int>(lowest, 0), 1);
    EXPECT_EQ(OutText(lowest, 2), "t1");

    ZMBehavior *highest = NewArrayBlock("Get Highest", array);
    EXPECT_EQ(Frame(highest, {"In"}), Fired{"Found"});
    EXPECT_EQ(Out<int>(highest, 0), 3);

    ZMBehavior *nearest = NewArrayBlock("Get Nearest", array, WithInput(0, 0));
    ASSERT_EQ(InputNames(nearest), "Column,Reference Value");
    SetInput<int>(nearest, 1, 8);
    EXPECT_EQ(Frame(nearest, {"In"}), Fired{"Found"});
    EXPECT_EQ(Out<int>(nearest, 0), 3);
    EXPECT_EQ(Out<int>(nearest, 1), 9);

    // The array has two columns, so column 5 doesn't exist. The block writes -1 over the earlier
    // row number, where Row Search keeps its old output on "Not Found".
    SetInput<int>(lowest, 0, 5);
    EXPECT_EQ(Frame(lowest, {"In"}), Fired{"Not Found"}) << "no such column";
    EXPECT_EQ(Out<int>(lowest, 0), -1);
}

// Red and the owner are in team 1 and Blue is in team 2, so a search for 1 must gather Red and the
// owner, in row order. Object cells hold object IDs, not pointers.
TEST_F(ArraySearch, GroupsGatherTheBehavioralObjectsOfMatchingRows) {
    ZMDataArray *array = MakeArray({{"Who", ZMARRAYTYPE_OBJECT}, {"Team", ZMARRAYTYPE_INT}});
    ZMBeObject *red = m_Kit.MakeObject("Red");
    ZMBeObject *blue = m_Kit.MakeObject("Blue");
    AddRow(array, {int(red->GetID()), 1});
    AddRow(array, {int(blue->GetID()), 2});
    AddRow(array, {int(m_Owner->GetID()), 1});
    ZMBehavior *block = NewArrayBlock("Create Group From Array", array);
    // The group hangs on output 0 before any frame has run, so making the block creates it and
    // running only fills it.
    ZMGroup *group = ZMGroup::Cast(block->GetOutputParameterObject(0));
    ASSERT_NE(group, nullptr);
    EXPECT_STREQ(group->GetName(), "ArrayGroup");
    EXPECT_EQ(group->GetObjectFlags() & 0x23u, 0x23u);
    EXPECT_EQ(InputNames(block), "Entities Column,Search Column,Operator,Team");
    SetInput<int>(block, 3, 1);
    EXPECT_EQ(Frame(block, {"In"}), Fired{"Created"});
    ASSERT_EQ(group->GetObjectCount(), 2);
    EXPECT_EQ(group->GetObject(0), red);
    EXPECT_EQ(group->GetObject(1), m_Owner);

    // A load makes the block a group of its own again.
    GraphOf(block).SendCallback(block, ZMBEHAVIOR_CALLBACK_LOAD);
    ZMGroup *loaded = ZMGroup::Cast(block->GetOutputParameterObject(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded, group);
    EXPECT_EQ(loaded->GetObjectCount(), 0);
    // The load put a new group in the output, so the test destroys the first one itself and
    // follows the new one from here.
    Context().DestroyObject(group);
    group = loaded;

    // The block's group goes with it.
    const ZM_ID id = group->GetID();
    GraphOf(block).Forget(block);
    Context().DestroyObject(block);
    // The group pointer may dangle once the block is destroyed, so the check looks the group up by
    // the ID read beforehand.
    EXPECT_EQ(Context().GetObject(id), nullptr);
}

// Both rows match team 1, but one names a parameter object and the other has ID 0, so neither adds
// a member. The error cases below take the same exit; only the result code tells a missing array
// from a missing group.
TEST_F(ArraySearch, GroupsOfObjectsThatAreNotBehavioralObjectsStayEmpty) {
    ZMDataArray *array = MakeArray({{"What", ZMARRAYTYPE_OBJECT}, {"Team", ZMARRAYTYPE_INT}});
    ZMObject *parameter = Context().CreateParameterLocal("Loose", GUID_INT);
    AddRow(array, {int(parameter->GetID()), 1});
    AddRow(array, {0, 1});
    ZMBehavior *block = NewArrayBlock("Create Group From Array", array);
    SetInput<int>(block, 3, 1);
    EXPECT_EQ(Frame(block, {"In"}), Fired{"No Elements Found"});
    ZMGroup *group = ZMGroup::Cast(block->GetOutputParameterObject(0));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetObjectCount(), 0);
    EXPECT_FALSE(block->IsInputActive(0));

    ZMBehavior *lost = NewArrayBlock("Create Group From Array", nullptr);
    EXPECT_EQ(Frame(lost, {"In"}), Fired{"No Elements Found"});
    EXPECT_EQ(Result(lost), ZMBR_TARGETERROR);
    EXPECT_TRUE(lost->IsInputActive(0));
    ZMBehavior *groupless = NewArrayBlock("Create Group From Array", array);
    ZMDestroyObject(groupless->GetOutputParameterObject(0));
    EXPECT_EQ(Frame(groupless, {"In"}), Fired{"No Elements Found"});
    EXPECT_EQ(Result(groupless), ZMBR_PARAMETERERROR);
}

// The blocks share one array, so their order matters. R becomes 6, -20, -30, 7; the transform then
// turns A into -1, -8, 6, 3, and the sum must use those new cells, giving 0. B isn't changed, so
// its product is 2 * 5 * -3 * 1 = -30.
TEST_F(ArraySearch, ColumnArithmeticMatchesTheSameComputation) {
    const std::vector<int> a = {3, -4, 10, 7};
    const std::vector<int> b = {2, 5, -3, 1};
    ZMDataArray *array = MakeArray({{"A", ZMARRAYTYPE_INT}, {"B", ZMARRAYTYPE_INT}, {"R", ZMARRAYTYPE_INT}});
    for (size_t i = 0; i < a.size(); ++i)
        AddRow(array, {a[i], b[i], 0});

    ZMBehavior *operation = NewArrayBlock("Column Operation", array);
    SetInput<int>(operation, 1, ZMMUL);
    EXPECT_EQ(Frame(operation, {"In"}), Fired{"Out"});
    std::vector<int> product(a.size());
    for (size_t i = 0; i < a.size(); ++i)
        product[i] = a[i] * b[i];
    EXPECT_EQ(Cells(array, 2), product);

    ZMBehavior *transform = NewArrayBlock("Column Transform", array);
    ASSERT_EQ(InputNames(transform), "Column,Operation,Operand");
    SetInput<int>(transform, 1, ZMSUB);
    SetInput<int>(transform, 2, 4);
    EXPECT_EQ(Frame(transform, {"In"}), Fired{"Out"});
    std::vector<int> shifted = a;
    for (int &value : shifted)
        value -= 4;
    EXPECT_EQ(Cells(array, 0), shifted);

    ZMBehavior *sum = NewArrayBlock("Column Sum", array);
    ZMBehavior *times = NewArrayBlock("Column Product", array, WithInput(0, 1));
    ASSERT_EQ(OutputNames(sum), "A");
    ASSERT_EQ(OutputNames(times), "B");
    Frame(sum, {"In"});
    Frame(times, {"In"});
    EXPECT_EQ(Out<int>(sum, 0), std::accumulate(shifted.begin(), shifted.end(), 0));
    EXPECT_EQ(Out<int>(times, 0), std::accumulate(b.begin(), b.end(), 1, std::multiplies<int>()));
}

// The values and results are exact in binary floating point, so plain equality works: the sum is
// -0.25, the product -1.25, and 1.25 * 4 gives 5.
TEST_F(ArraySearch, FloatColumnsComputeAsFloats) {
    const std::vector<float> values = {0.5f, 1.25f, -2.0f};
    ZMDataArray *array = MakeArray({{"F", ZMARRAYTYPE_FLOAT}});
    for (float value : values) {
        array->InsertRow(-1);
        SetFloat(array, array->GetRowCount() - 1, 0, value);
    }
    ZMBehavior *sum = NewArrayBlock("Column Sum", array);
    ZMBehavior *product = NewArrayBlock("Column Product", array);
    EXPECT_EQ(sum->GetOutputParameter(0)->GetGUID(), GUID_FLOAT);
    Frame(sum, {"In"});
    Frame(product, {"In"});
    EXPECT_EQ(Out<float>(sum, 0), 0.5f + 1.25f - 2.0f);
    EXPECT_EQ(Out<float>(product, 0), 0.5f * 1.25f * -2.0f);

    ZMBehavior *transform = NewArrayBlock("Column Transform", array);
    EXPECT_EQ(transform->GetInputParameter(2)->GetGUID(), GUID_FLOAT);
    SetInput<int>(transform, 1, ZMMUL);
    SetInput<float>(transform, 2, 4.0f);
    Frame(transform, {"In"});
    EXPECT_EQ(ZMDataArrayCellFloat(*array->GetElement(1, 0)), 5.0f);
}

} // namespace
