// The array blocks that compare a column's cells with a reference value:
// they count, test, find, remove and change the matching rows, pick the
// row of the lowest, highest or nearest cell and gather the objects of the
// matching rows into a group. The cell is always on the left of the
// comparison, the reference on the right.

#include "blocks/logics/ArrayBlocks_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMDataArray.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMUtilities.h"

namespace Logics {

namespace {

// Compares the cells of one column with a value from the block's inputs, or looks for the column's
// extreme cell, and acts on the rows found. The comparing behaviors build a Search from their
// input positions and ask it for the next row, a test or a count. The nearest, lowest and highest
// blocks call the array directly and share AnswerRow for their outputs. The callbacks reshape the
// reference input after the searched column, so the positions in a behavior, in its callback and
// in its prototype's parameter list must agree.
const char *const kReference = "Reference Value";

// The integer is cast without a range check. The fallback is equality, the same as the "Equal"
// default in the prototypes.
ZM_COMPOPERATOR Operator(ZMBehavior *iBlock, int iPosition) {
    return static_cast<ZM_COMPOPERATOR>(ReadInput<int>(iBlock, iPosition, ZMEQUAL));
}

// A search of one column: the column, the comparison and the reference.
struct Search {
    ZMDataArray *array;
    int column;
    ZM_COMPOPERATOR comparison;
    ArrayKey key;

    // The third argument is the column itself, already read by the caller, whereas iOperator and
    // iReference are positions of inputs still to be read. Test Cell, for instance, passes the
    // value of its input 1 and then the positions 2 and 3.
    Search(ZMDataArray *iArray, ZMBehavior *iBlock, int iColumn, int iOperator, int iReference)
        : array(iArray), column(iColumn), comparison(Operator(iBlock, iOperator)) {
        ArrayReadKey(iArray, iBlock, iColumn, iReference, key);
    }
    // The search includes iFrom itself; a negative result means that no further row matches.
    int Next(int iFrom) { return array->FindRowIndex(column, comparison, key.Data(), key.size, iFrom); }
    bool Test(int iRow) { return array->TestRow(iRow, column, comparison, key.Data(), key.size) != 0; }
    int Count() { return array->GetCount(column, comparison, key.Data(), key.size); }
};

// Zero is an ordinary result here, so the block has a single output and passes on whatever the
// count.
int ValueCountBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMDataArray *array = TargetArray(block);
    if (!array)
        return ZMBR_TARGETERROR;
    // The column falls back to 1, as in this block's prototype, and not to the 0 that kColumn
    // declares for other blocks.
    Search search(array, block, ReadInput<int>(block, 0, 1), 1, 2);
    WriteOutput<int>(block, 0, search.Count());
    PassOn(block);
    return ZMBR_OK;
}

int TestCellBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMDataArray *array = TargetArray(block);
    if (!array)
        return ZMBR_TARGETERROR;
    Search search(array, block, ReadInput<int>(block, 1, 0), 2, 3);
    // The row is input 0 and the column input 1. Output 0 is "True" and output 1 "False".
    block->ActivateOutput(search.Test(ReadInput<int>(block, 0, 0)) ? 0 : 1);
    return ZMBR_OK;
}

// Gives the first match at or after the start row: with matches in rows 2 and 6, a start of 3
// gives 6. A caller walking through the matches has to feed back the found row plus one, or it
// gets the same row again.
int RowSearchBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMDataArray *array = TargetArray(block);
    if (!array)
        return ZMBR_TARGETERROR;
    Search search(array, block, ReadInput<int>(block, 0, 0), 2, 3);
    const int row = search.Next(ReadInput<int>(block, 1, 0));
    // Without a match the output keeps its earlier value, so it is only meaningful after "Found".
    if (row >= 0)
        WriteOutput<int>(block, 0, row);
    return ArrayAnswer(block, row >= 0);
}

int RemoveRowIfBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMDataArray *array = TargetArray(block);
    if (!array)
        return ZMBR_TARGETERROR;
    Search search(array, block, ReadInput<int>(block, 0, 0), 1, 2);
    int removed = 0;
    // The next row moves into the removed one's place, where the search goes on.
    for (int row = search.Next(0); row >= 0; row = search.Next(row)) {
        // Say rows 2 and 3 both match: once row 2 is gone the old row 3 is row 2, and searching
        // from 2 finds it, while searching from 3 would miss it. Each pass shortens the array, so
        // the loop ends.
        array->RemoveRow(row);
        ++removed;
    }
    // Written even when it is 0, so a count from an earlier run does not linger.
    WriteOutput<int>(block, 0, removed);
    return ArrayAnswer(block, removed > 0);
}

// Writes the new value into the same column that was searched. The reference key is read once,
// before the first change.
int ChangeValueIfBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMDataArray *array = TargetArray(block);
    if (!array)
        return ZMBR_TARGETERROR;
    const int column = ReadInput<int>(block, 0, 0);
    Search search(array, block, column, 1, 2);
    ZMParameterIn *value = block->GetInputParameter(3);
    ZMParameter *source = value ? value->GetRealSource() : nullptr;
    int changed = 0;
    // Goes on behind the changed row, because the new value may satisfy the comparison too:
    // replacing cells above 5 with 9 would otherwise find the same row for ever. The array's
    // answers are added up, so a write answered with 0 does not count.
    for (int row = search.Next(0); row >= 0; row = search.Next(row + 1))
        changed += array->SetElementValueFromParameter(row, column, source);
    WriteOutput<int>(block, 0, changed);
    return ArrayAnswer(block, changed > 0);
}

// "Row Number" and the row's cells after it, when there is such a row.
int AnswerRow(ZMBehavior *iBlock, ZMDataArray *iArray, int iFound, int iRow) {
    // A row number left in iRow by an unsuccessful search is ignored and replaced with -1, which
    // is also what "Row Number" then shows.
    const int row = iFound ? iRow : -1;
    WriteOutput<int>(iBlock, 0, row);
    // Checked again here, so that cells are copied only from a row inside the array.
    const bool exists = row >= 0 && row < iArray->GetRowCount();
    if (exists)
        ArrayRowToOutputs(iArray, row, iBlock, 1);
    return ArrayAnswer(iBlock, exists);
}

int GetNearestBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMDataArray *array = TargetArray(block);
    if (!array)
        return ZMBR_TARGETERROR;
    const int column = ReadInput<int>(block, 0, 1);
    ArrayKey key;
    ArrayReadKey(array, block, column, 1, key);
    int row = -1;
    // Unlike the searches, this call takes no operator and no key size. The row comes back through
    // the reference, and the return value tells whether it counts.
    const int found = array->GetNearest(column, key.Data(), row);
    return AnswerRow(block, array, found, row);
}

// Get Lowest and Get Highest differ only in the array method they call. That method is a template
// argument, so each instantiation is a plain function that a prototype can hold.
template <int (ZMDataArray::*Extreme)(int, int &)> int ExtremeBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMDataArray *array = TargetArray(block);
    if (!array)
        return ZMBR_TARGETERROR;
    int row = -1;
    const int found = (array->*Extreme)(ReadInput<int>(block, 0, 0), row);
    return AnswerRow(block, array, found, row);
}

// Index of the "No Elements Found" output. The behavior also activates it when it stops with an
// error, before any search.
constexpr int kNoElementsFound = 1;

int CreateGroupFromArrayBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMDataArray *array = TargetArray(block);
    if (!array) {
        block->ActivateOutput(kNoElementsFound);
        return ZMBR_TARGETERROR;
    }
    // The group is made by the callback, not here; this behavior only fills the one that the
    // output parameter points to.
    ZMGroup *group = ZMGroup::Cast(block->GetOutputParameterObject(0));
    if (!group) {
        block->ActivateOutput(kNoElementsFound);
        return ZMBR_PARAMETERERROR;
    }
    // Serves only to gather the operands, which are handed to CreateGroup one by one. The searched
    // column is input 1, while input 0 names the column that the objects are taken from.
    Search search(array, block, ReadInput<int>(block, 1, 1), 2, 3);
    array->CreateGroup(search.column, search.comparison, search.key.Data(), search.key.size, group,
                       ReadInput<int>(block, 0, 0));
    // Success is judged by the objects in the group, since a row can match without adding one.
    return ArrayAnswer(block, group->GetObjectCount() > 0);
}

// Every block whose reference input follows its searched column.
template <int Column, int ColumnFallback, int Reference, bool Named>
int ReferenceCallback(const ZMBehaviorContext &iContext) {
    // Column and Reference are input positions, and ColumnFallback is the column used when that
    // input gives none. Test Cell's <1, 0, 3, true> reads the column from input 1, falls back to 0
    // and reshapes input 3 under the label kReference; with Named false a null label is passed.
    ZMBehavior *block = iContext.Behavior;
    ZMDataArray *array = TargetArray(block);
    if (array && IsShapingMessage(iContext.CallbackMessage))
        ArrayShapeInputLikeColumn(array, block, ReadInput<int>(block, Column, ColumnFallback), Reference,
                                  Named ? kReference : nullptr);
    return ZMBR_OK;
}

// Two inputs follow the column: the reference is compared with its cells and the new value is
// stored in them.
int ChangeValueIfCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMDataArray *array = TargetArray(block);
    if (!array || !IsShapingMessage(iContext.CallbackMessage))
        return ZMBR_OK;
    const int column = ReadInput<int>(block, 0, 0);
    ArrayShapeInputLikeColumn(array, block, column, 2, kReference);
    ArrayShapeInputLikeColumn(array, block, column, 3, "New Value");
    return ZMBR_OK;
}

int GetNearestCallback(const ZMBehaviorContext &iContext) {
    // The result can be dropped, as ReferenceCallback returns ZMBR_OK on every path. The input is
    // handled first, then the general column callback decides what is returned.
    ReferenceCallback<0, 1, 1, true>(iContext);
    return ArrayColumnsCallback(iContext);
}

// The group lives as long as the block and is never saved.
int CreateGroupFromArrayCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_DELETE:
        // Nothing else here frees the group, so it has to go with its block.
        ZMDestroyObject(ZMGroup::Cast(block->GetOutputParameterObject(0)));
        break;
    case ZMBEHAVIOR_CALLBACK_CREATE:
    case ZMBEHAVIOR_CALLBACK_LOAD:
        // Loading needs this as much as creating does: the composition does not carry the group,
        // so the output parameter has to be pointed at a new one.
        block->SetOutputParameterObject(0, CreateHelperObject(block, ZMCID_GROUP, "ArrayGroup"));
        break;
    case ZMBEHAVIOR_CALLBACK_ATTACH:
    case ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED:
        // Only the reference input is reshaped; the group stays as it is. The template arguments
        // repeat the position and default of Search Column.
        return ReferenceCallback<1, 1, 3, false>(iContext);
    default:
        break;
    }
    return ZMBR_OK;
}

const std::vector<const char *> kIn = {"In"};
const std::vector<const char *> kFoundOrNot = {"Found", "Not Found"};
// For the blocks whose column defaults to 0. Those that start at 1 spell out their own
// description, and their behaviors use 1 as the fallback.
const ParameterDescription kColumn = {kInput, "Column", GUID_INT, "0"};
// Declared as an integer, but the callbacks reshape the pin to the type of the searched column.
const ParameterDescription kReferenceValue = {kInput, kReference, GUID_INT};
const ParameterDescription kOperation = {kInput, "Operation", GUID_COMPOPERATOR, "Equal"};
const ParameterDescription kRowNumber = {kOutput, "Row Number", GUID_INT, "0"};

// "Row Number" is the one output declared here, and it has to stay first: AnswerRow writes it at 0
// and the row's cells from 1 on.
ZMERROR MakeExtremePrototype(const char *iName, ZMBEHAVIORFCT iFunction, ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(
        {iName, kIn, kFoundOrNot, {kColumn, kRowNumber}, 0x08040000, iFunction, ArrayColumnsCallback},
        oPrototype);
}

} // namespace

ZMERROR CreateValueCountPrototype(ZMBehaviorPrototype **oPrototype) {
    // ReferenceCallback<0, 1, 2, false> repeats this list: column at input 0 with default 1,
    // reference at input 2.
    return MakePrototype({"Value Count",
                          kIn,
                          {"Out"},
                          {{kInput, "Column", GUID_INT, "1"},
                           {kInput, "Operator", GUID_COMPOPERATOR, "Equal"},
                           kReferenceValue,
                           {kOutput, "Count", GUID_INT, "0"}},
                          0x04040000,
                          ValueCountBehavior,
                          ReferenceCallback<0, 1, 2, false>},
                         oPrototype);
}

ZMERROR CreateTestCellPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Test Cell",
                          kIn,
                          {"True", "False"},
                          {{kInput, "Row Index", GUID_INT, "0"}, kColumn, kOperation, kReferenceValue},
                          0x04040000,
                          TestCellBehavior,
                          ReferenceCallback<1, 0, 3, true>},
                         oPrototype);
}

ZMERROR CreateRowSearchPrototype(ZMBehaviorPrototype **oPrototype) {
    // First Search Row takes position 1 and pushes the operator to 2 and the reference to 3, one
    // further than in Remove Row If.
    return MakePrototype({"Row Search",
                          kIn,
                          kFoundOrNot,
                          {kColumn,
                           {kInput, "First Search Row", GUID_INT, "0"},
                           kOperation,
                           kReferenceValue,
                           {kOutput, "First Row Found", GUID_INT, "0"}},
                          0x04040000,
                          RowSearchBehavior,
                          ReferenceCallback<0, 0, 3, true>},
                         oPrototype);
}

ZMERROR CreateRemoveRowIfPrototype(ZMBehaviorPrototype **oPrototype) {
    // The output is not counted among the inputs, so the reference is input 2, as the callback's
    // third argument says.
    return MakePrototype({"Remove Row If",
                          kIn,
                          kFoundOrNot,
                          {kColumn, kOperation, kReferenceValue, {kOutput, "Number Removed", GUID_INT, "0"}},
                          0x04040000,
                          RemoveRowIfBehavior,
                          ReferenceCallback<0, 0, 2, true>},
                         oPrototype);
}

ZMERROR CreateChangeValueIfPrototype(ZMBehaviorPrototype **oPrototype) {
    // New Value has to stay at input 3, where both the behavior and the callback look for it.
    return MakePrototype({"Change Value If",
                          kIn,
                          kFoundOrNot,
                          {kColumn,
                           kOperation,
                           kReferenceValue,
                           {kInput, "New Value", GUID_INT},
                           {kOutput, "Number Changed", GUID_INT, "0"}},
                          0x04040000,
                          ChangeValueIfBehavior,
                          ChangeValueIfCallback},
                         oPrototype);
}

ZMERROR CreateGetNearestPrototype(ZMBehaviorPrototype **oPrototype) {
    // There is no operator input, so the reference is input 1. The outputs for the row's cells are
    // left to the callback.
    return MakePrototype({"Get Nearest",
                          kIn,
                          kFoundOrNot,
                          {{kInput, "Column", GUID_INT, "1"}, kReferenceValue, kRowNumber},
                          0x0C040000,
                          GetNearestBehavior,
                          GetNearestCallback},
                         oPrototype);
}

ZMERROR CreateGetLowestPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeExtremePrototype("Get Lowest", ExtremeBehavior<&ZMDataArray::GetLowest>, oPrototype);
}

ZMERROR CreateGetHighestPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeExtremePrototype("Get Highest", ExtremeBehavior<&ZMDataArray::GetHighest>, oPrototype);
}

ZMERROR CreateCreateGroupFromArrayPrototype(ZMBehaviorPrototype **oPrototype) {
    // The output starts without a group; the callback supplies one when the block is created or
    // loaded, before the behavior can fill it.
    return MakePrototype({"Create Group From Array",
                          kIn,
                          {"Created", "No Elements Found"},
                          {{kInput, "Entities Column", GUID_INT, "0"},
                           {kInput, "Search Column", GUID_INT, "1"},
                           {kInput, "Operator", GUID_COMPOPERATOR, "Equal"},
                           kReferenceValue,
                           {kOutput, "Group", GUID_GROUP}},
                          0x04040000,
                          CreateGroupFromArrayBehavior,
                          CreateGroupFromArrayCallback},
                         oPrototype);
}

} // namespace Logics
