// The array blocks that add, write, remove and read rows and cells.

#include "ArrayFixture.h"

namespace {

using Fired = std::vector<std::string>;

// This text is contained in kSetNoKey, so a search for it also finds the longer message; a search
// for kSetNoKey does not match the short one.
constexpr const char *kNoKey = "No column criterion defined";
constexpr const char *kSetNoKey = "ArraySet Error : No column criterion defined";

// A key column "Id" and a value column "Score".
class ArrayRows : public ArrayFixture {
protected:
    // Key 1 is in row 0 with score 10, key 2 in row 1 with score 20. The key column has to be set
    // before a block is made on the array, because the callbacks look for it when they shape the
    // pins.
    ZMDataArray *Keyed() {
        ZMDataArray *array = MakeArray({{"Id", ZMARRAYTYPE_INT}, {"Score", ZMARRAYTYPE_INT}});
        array->SetKeyColumn(0);
        AddRow(array, {1, 10});
        AddRow(array, {2, 20});
        return array;
    }
    bool HasConsole(const char *iText) {
        // The line must contain the text and beep as well. All lines count, old ones included, so
        // clear the console before provoking a message.
        for (const ZMConsoleLine &line : Context().GetConsoleLines())
            if (line.text.find(iText) != std::string::npos && line.beep)
                return true;
        return false;
    }
};

TEST_F(ArrayRows, AddRowWithUniqueKeysRefusesAKeyPresent) {
    ZMDataArray *array = Keyed();
    ZMBehavior *block = NewArrayBlock("Add Row", array);
    ASSERT_EQ(InputNames(block), "Id,Score");
    // Key 2 is already in row 1, so neither the key nor the score 99 may reach the array.
    SetInput<int>(block, 0, 2);
    SetInput<int>(block, 1, 99);
    EXPECT_EQ(Frame(block, {"In"}), Fired{"Already Present"});
    EXPECT_EQ(array->GetRowCount(), 2);
    // A refusal is a finished run: the activation is consumed as on success.
    EXPECT_FALSE(block->IsInputActive(0));

    // Only the key changes; the score input still holds 99, which the new row then shows.
    SetInput<int>(block, 0, 3);
    EXPECT_EQ(Frame(block, {"In"}), Fired{"Out"});
    ASSERT_EQ(array->GetRowCount(), 3);
    EXPECT_EQ(Cells(array, 1), (std::vector<int>{10, 20, 99}));
}

TEST_F(ArrayRows, AddRowWithoutUniqueKeysAddsTheDuplicateAndDropsItsOutput) {
    ZMDataArray *array = Keyed();
    // The setting has to be off before the callbacks run, since they decide whether the second
    // output exists.
    ZMBehavior *block =
        NewArrayBlock("Add Row", array, [](ZMBehavior *b) { ZMSetSetting(b, 0, BOOL(FALSE)); });
    EXPECT_EQ(block->GetOutputCount(), 1) << "no \"Already Present\" without unique keys";
    SetInput<int>(block, 0, 2);
    SetInput<int>(block, 1, 21);
    EXPECT_EQ(Frame(block, {"In"}), Fired{"Out"});
    EXPECT_EQ(Cells(array, 0), (std::vector<int>{1, 2, 2}));

    // Switching the setting on brings the output back. Setting it to TRUE once more runs the same
    // path with the output already there, which must not add a third.
    GraphOf(block).SetSetting(block, 0, BOOL(TRUE));
    ASSERT_EQ(block->GetOutputCount(), 2);
    EXPECT_STREQ(block->GetOutput(1)->GetName(), "Already Present");
    GraphOf(block).SetSetting(block, 0, BOOL(TRUE));
    EXPECT_EQ(block->GetOutputCount(), 2) << "added once";
}

TEST_F(ArrayRows, SetRowOverwritesTheRowHoldingTheKey) {
    ZMDataArray *array = Keyed();
    ZMBehavior *block = NewArrayBlock("Set Row", array);
    ASSERT_EQ(InputNames(block), "Row Index,Id,Score");
    // Row 1 already holds key 2. Finding the key in the very row being written is no duplicate, so
    // the score becomes 25.
    SetInput<int>(block, 0, 1);
    SetInput<int>(block, 1, 2);
    SetInput<int>(block, 2, 25);
    EXPECT_EQ(Frame(block, {"In"}), Fired{"Out"});
    EXPECT_EQ(Cells(array, 1), (std::vector<int>{10, 25}));

    // The key of another row is refused.
    SetInput<int>(block, 1, 1);
    EXPECT_EQ(Frame(block, {"In"}), Fired{"Already Present"});
    EXPECT_EQ(Cells(array, 0), (std::vector<int>{1, 2}));

    // A row that does not exist is not written, but the block goes on.
    SetInput<int>(block, 0, 5);
    // Key 7 is unused, so the uniqueness check lets it pass and only the missing row 5 stops the
    // write.
    SetInput<int>(block, 1, 7);
    EXPECT_EQ(Frame(block, {"In"}), Fired{"Out"});
    EXPECT_EQ(array->GetRowCount(), 2);
}

TEST_F(ArrayRows, SetKeyRowWritesTheRowOfTheKey) {
    ZMDataArray *array = Keyed();
    ZMBehavior *block = NewArrayBlock("Set Key Row", array);
    // Input 0 is the key and not a row index: key 2 selects row 1. Key 8 below is in no row.
    SetInput<int>(block, 0, 2);
    SetInput<int>(block, 1, 200);
    EXPECT_EQ(Frame(block, {"In"}), Fired{"Found"});
    EXPECT_EQ(Cells(array, 1), (std::vector<int>{10, 200}));
    SetInput<int>(block, 0, 8);
    EXPECT_EQ(Frame(block, {"In"}), Fired{"Not Found"});
}

TEST_F(ArrayRows, RemoveRowOutsideTheRowsIsNotPresent) {
    // The nearest indices outside the valid range 0 to 1, one on each side.
    for (int row : {-1, 2}) {
        SCOPED_TRACE(row);
        // Made anew for each index, because the valid removal at the end of the loop body changes
        // the array.
        ZMDataArray *array = Keyed();
        ZMBehavior *block = NewArrayBlock("Remove Row", array);
        SetInput<int>(block, 0, row);
        EXPECT_EQ(Frame(block, {"In"}), Fired{"Not Present"});
        EXPECT_EQ(array->GetRowCount(), 2);
        SetInput<int>(block, 0, 1);
        EXPECT_EQ(Frame(block, {"In"}), Fired{"Removed"});
        EXPECT_EQ(Cells(array, 0), std::vector<int>{1});
    }
}

TEST_F(ArrayRows, RemoveKeyRowRemovesTheFirstRowOfTheKey) {
    ZMDataArray *array = Keyed();
    ZMBehavior *block = NewArrayBlock("Remove Key Row", array);
    ASSERT_EQ(InputNames(block), "Reference Value");
    SetInput<int>(block, 0, 1);
    EXPECT_EQ(Frame(block, {"In"}), Fired{"Found"});
    EXPECT_EQ(Cells(array, 0), std::vector<int>{2});
    // The reference value is still 1, but its only row is gone, so the same run now fails.
    EXPECT_EQ(Frame(block, {"In"}), Fired{"Not Found"});
}

TEST_F(ArrayRows, GetRowAndGetKeyRowWriteTheRowToTheirOutputs) {
    ZMDataArray *array = Keyed();
    ZMBehavior *byIndex = NewArrayBlock("Get Row", array);
    ZMBehavior *byKey = NewArrayBlock("Get Key Row", array);
    ASSERT_EQ(OutputNames(byIndex), "Id,Score");
    ASSERT_EQ(InputNames(byKey), "Key Value");
    ASSERT_EQ(OutputNames(byKey), "Id,Score");
    SetInput<int>(byIndex, 0, 1);
    EXPECT_EQ(Frame(byIndex, {"In"}), Fired{"Found"});
    EXPECT_EQ(Out<int>(byIndex, 1), 20);
    // The index equals the row count, the first one past the end.
    SetInput<int>(byIndex, 0, 2);
    EXPECT_EQ(Frame(byIndex, {"In"}), Fired{"Not Found"});

    // Key 1 is in row 0, so output 1 gives 10; read as a row index it would give 20.
    SetInput<int>(byKey, 0, 1);
    EXPECT_EQ(Frame(byKey, {"In"}), Fired{"Found"});
    EXPECT_EQ(Out<int>(byKey, 1), 10);
    SetInput<int>(byKey, 0, 3);
    EXPECT_EQ(Frame(byKey, {"In"}), Fired{"Not Found"});
}

TEST_F(ArrayRows, MissingKeyColumnsAreReported) {
    struct Case {
        const char *block;
        const char *text;
    };
    // The two blocks word the same error differently, so each is checked for its own text.
    for (const Case &c : {Case{"Set Key Row", kSetNoKey}, Case{"Get Key Row", kNoKey}}) {
        SCOPED_TRACE(c.block);
        // The message of the previous turn contains the text looked for in the next, which would
        // then pass without any report.
        Context().ClearConsole();
        // MakeNumbers sets no key column, which is the condition tested here.
        ZMDataArray *array = MakeNumbers({1, 2});
        ZMBehavior *block = NewArrayBlock(c.block, array);
        EXPECT_EQ(Frame(block, {"In"}), Fired{});
        EXPECT_EQ(Result(block), ZMBR_PARAMETERERROR);
        EXPECT_TRUE(HasConsole(c.text));
    }
    // Without a key column "Remove Key Row" gets no input to read a key
    // from, and its callback's error refuses the attachment.
    Context().ClearConsole();
    ZMDataArray *array = MakeNumbers({1});
    // Built by hand, because NewArrayBlock attaches the graph to the owner at once, and that
    // attachment is what has to fail at the end.
    ZMBlockGraph &graph = *m_Graphs.emplace_back(std::make_unique<ZMBlockGraph>(Context()));
    ZMBehavior *remove = graph.AddBlock("Remove Key Row", array);
    // Sent directly so that the callback's own result can be seen before any attachment.
    EXPECT_EQ(graph.SendCallback(remove, ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED), ZMBR_PARAMETERERROR);
    EXPECT_TRUE(HasConsole(kNoKey));
    EXPECT_EQ(remove->GetInputParameterCount(), 0);
    // Run without being attached: the block must report the error itself and leave the row in
    // place.
    EXPECT_EQ(ZMRunBlock(remove), ZMBR_PARAMETERERROR);
    EXPECT_EQ(array->GetRowCount(), 1);
    graph.Graph()->SetType(ZMBEHAVIORTYPE_SCRIPT);
    EXPECT_NE(m_Owner->AddScript(graph.Graph()), ZMERR_OK);
}

TEST_F(ArrayRows, GetCellIntoAPinOfAnotherTypeIsFoundButLeavesIt) {
    ZMDataArray *array = MakeArray({{"T", ZMARRAYTYPE_STRING}, {"N", ZMARRAYTYPE_INT}});
    array->InsertRow(-1);
    SetText(array, 0, 0, "cell");
    int number = 17;
    array->SetElementValue(0, 1, &number);
    ZMBehavior *block = NewArrayBlock("Get Cell", array);
    // A recognizable value in the output, so that an overwritten pin would show. The pin is an
    // integer by its prototype, while column 0 holds text.
    SetOut<int>(block, 0, 5);
    SetInput<int>(block, 1, 0);
    EXPECT_EQ(Frame(block, {"In"}), Fired{"Found"});
    EXPECT_EQ(Out<int>(block, 0), 5) << "an integer pin does not take a text";
    SetInput<int>(block, 1, 1);
    // The same pin does take the integer of column 1, so only the type kept the text out.
    EXPECT_EQ(Frame(block, {"In"}), Fired{"Found"});
    EXPECT_EQ(Out<int>(block, 0), 17);
    SetInput<int>(block, 0, 1);
    EXPECT_EQ(Frame(block, {"In"}), Fired{"Not Found"});
}

TEST_F(ArrayRows, SetCellTakesTheValuesSource) {
    ZMDataArray *array = MakeArray({{"T", ZMARRAYTYPE_STRING}, {"N", ZMARRAYTYPE_INT}});
    array->InsertRow(-1);
    ZMBehavior *block = NewArrayBlock("Set Cell", array);
    // Only column and value are set; the row index keeps its default 0, the single row there is.
    // Row 3 below does not exist.
    SetInput<int>(block, 1, 1);
    SetInput<int>(block, 2, 44);
    EXPECT_EQ(Frame(block, {"In"}), Fired{"Found"});
    EXPECT_EQ(Cells(array, 1), std::vector<int>{44});
    SetInput<int>(block, 0, 3);
    EXPECT_EQ(Frame(block, {"In"}), Fired{"Not Found"});
}

TEST_F(ArrayRows, CellBlocksDropThePinsAddedAfterTheirValue) {
    ZMDataArray *array = MakeNumbers({1});
    ZMBehavior *get = NewArrayBlock("Get Cell", array);
    ZMBehavior *set = NewArrayBlock("Set Cell", array);
    get->CreateOutputParameter("Extra", GUID_INT);
    set->CreateInputParameter("Extra", GUID_INT);
    // The callback trims everything after the pins the block declares: "Cell Value" is the last
    // output of one block, "Value" the last input of the other.
    get->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
    set->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
    EXPECT_EQ(OutputNames(get), "Cell Value");
    EXPECT_EQ(InputNames(set), "Row Index,Column Index,Value");
}

TEST_F(ArrayRows, WithoutTargetTheBlocksStayActiveAndReportIt) {
    for (const char *name : {"Add Row", "Set Row", "Set Key Row", "Remove Row", "Remove Key Row", "Get Row",
                             "Get Key Row", "Get Cell", "Set Cell"}) {
        SCOPED_TRACE(name);
        ZMBehavior *block = NewArrayBlock(name, nullptr);
        // No output fires, not even a failure one such as "Not Found": a missing target is told
        // apart from a missing row or key by the result alone.
        EXPECT_EQ(Frame(block, {"In"}), Fired{});
        EXPECT_EQ(Result(block), ZMBR_TARGETERROR);
        EXPECT_TRUE(block->IsInputActive(0));
    }
}

} // namespace
