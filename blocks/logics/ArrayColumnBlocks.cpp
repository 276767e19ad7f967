// The array blocks that walk the rows one activation at a time, and those
// that compute with whole columns. An iterator keeps its place in its index
// output, so that it survives between frames and is saved with the
// composition.

#include "blocks/logics/ArrayBlocks_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMDataArray.h"

namespace Logics {

namespace {

// Walks the rows of the target array one activation at a time, or computes once over whole
// columns. The prototypes at the end tie each block's pins to a behavior function and, for all but
// one, to a callback that reshapes pins after the array's columns. The behaviors read those pins
// by position, so the order in a prototype and the numbers in its functions must change together.
// Between activations an iterator remembers nothing but its index output: "In" starts afresh,
// "Loop In" goes on from that index.
enum IteratorPins { kIn = 0, kLoopIn = 1, kOut = 0, kLoopOut = 1, kIndex = 0, kFirstCell = 1 };

// The next row of a walk from S to E going around the end of the array.
struct Walk {
    int rows;
    int start;
    int end;
    bool backward;

    // A backward walk swaps the ends: with start 1 and end 4 it begins at row 4 and works down to
    // row 1.
    int First() const { return backward ? end : start; }
    // With 5 rows, row 4 is followed by 0 going forward, and row 0 by 4 going backward.
    int Next(int iCurrent) const {
        const int next = backward ? iCurrent - 1 : iCurrent + 1;
        return next < 0 ? rows - 1 : next >= rows ? 0 : next;
    }
    // The row after the last one to visit.
    int Stop() const {
        // With 5 rows, start 2 and end 3, the stop is row 1 going backward and row 4 going
        // forward. When the range covers the whole array, the stop is the first row itself, which
        // is why the caller treats the first step apart.
        if (backward)
            return start == 0 ? rows - 1 : start - 1;
        return end + 1 >= rows ? 0 : end + 1;
    }
};

int IteratorBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMDataArray *array = TargetArray(block);
    if (!array)
        return ZMBR_TARGETERROR;
    // "In" has precedence: when it is taken, "Loop In" is not touched in this run.
    const bool first = TakeInput(block, kIn);
    if (!first)
        TakeInput(block, kLoopIn);
    const int rows = array->GetRowCount();
    const int end = ReadInput<int>(block, 1, -1);
    // Any end before the first row stands for the last one, so that a walk
    // always comes back to its stop.
    const Walk walk{rows, ReadInput<int>(block, 0, 0), end < 0 ? rows - 1 : end,
                    ReadInput<BOOL>(block, 2, FALSE) != FALSE};
    // A start past the last row ends the walk at once and leaves the index as it was. An empty
    // array with the default start of 0 ends here too.
    if (walk.start >= rows) {
        block->ActivateOutput(kOut);
        return ZMBR_OK;
    }
    // The place is read back from the output, so whatever changes that output between two
    // activations moves the walk.
    const int current = first ? walk.First() : walk.Next(ReadOutput<int>(block, kIndex, 0));
    // Written before the test for the end, so a finished walk leaves its stop row in the index,
    // not the last row visited.
    WriteOutput<int>(block, kIndex, current);
    // With 3 rows and the default range, the stop is row 0. The first step visits row 0 although
    // it equals the stop, the next two visit 1 and 2, and the fourth comes back to 0 and leaves by
    // "Out".
    if ((first && rows > 0) || current != walk.Stop()) {
        ArrayRowToOutputs(array, current, block, kFirstCell);
        block->ActivateOutput(kLoopOut);
    } else {
        block->ActivateOutput(kOut);
    }
    return ZMBR_OK;
}

// Each activation is one new search that reads the column, operator and reference value again, so
// changing them during a loop affects the matches still to come.
int IteratorIfBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMDataArray *array = TargetArray(block);
    if (!array)
        return ZMBR_TARGETERROR;
    int start = 0;
    // Goes on from the row after the last match; an index of -1 would give row 0. When "In" is
    // taken, the second test is skipped and the search starts at row 0.
    if (!TakeInput(block, kIn) && TakeInput(block, kLoopIn))
        start = ReadOutput<int>(block, kIndex, -1) + 1;
    const int column = ReadInput<int>(block, 0, 0);
    ArrayKey key;
    // A reference value whose type does not suit the column leaves a zero key, and the search
    // still runs with it.
    ArrayReadKey(array, block, column, 2, key);
    const auto comparison = static_cast<ZM_COMPOPERATOR>(ReadInput<int>(block, 1, ZMEQUAL));
    // After a match in the last row, say row 4 of 5, the start is 5: the search is skipped and the
    // walk ends as if nothing were found.
    const int row = start >= 0 && start < array->GetRowCount()
                        ? array->FindRowIndex(column, comparison, key.Data(), key.size, start)
                        : -1;
    // The index and the cell outputs keep the last match when the walk ends.
    if (row < 0) {
        block->ActivateOutput(kOut);
        return ZMBR_OK;
    }
    ArrayRowToOutputs(array, row, block, kFirstCell);
    WriteOutput<int>(block, kIndex, row);
    block->ActivateOutput(kLoopOut);
    return ZMBR_OK;
}

int IteratorIfCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMDataArray *array = TargetArray(block);
    if (!array || !IsShapingMessage(iContext.CallbackMessage))
        return ZMBR_OK;
    ArrayShapeOutputsLikeColumns(array, block, kFirstCell);
    // The explicit name keeps the pin's label; only its type follows the column chosen in input 0.
    ArrayShapeInputLikeColumn(array, block, ReadInput<int>(block, 0, 0), 2, "Reference Value");
    return ZMBR_OK;
}

// The blocks that change the array once with their inputs, then pass on.
template <void (*Change)(ZMBehavior *, ZMDataArray *)> int ColumnBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMDataArray *array = TargetArray(block);
    // Without a data array the function returns before PassOn, so the change and the passing on
    // happen together or not at all.
    if (!array)
        return ZMBR_TARGETERROR;
    Change(block, array);
    PassOn(block);
    return ZMBR_OK;
}

// Falls back to addition, the same default as the "+" in the prototypes.
ZM_BINARYOPERATOR BinaryOperator(ZMBehavior *iBlock, int iPosition) {
    return static_cast<ZM_BINARYOPERATOR>(ReadInput<int>(iBlock, iPosition, ZMADD));
}

// The fallbacks 0, 1 and 2 repeat the prototype's defaults: column 0 combined with column 1, the
// result in column 2.
void Operate(ZMBehavior *iBlock, ZMDataArray *iArray) {
    iArray->ColumnsOperate(ReadInput<int>(iBlock, 0, 0), BinaryOperator(iBlock, 1),
                           ReadInput<int>(iBlock, 2, 1), ReadInput<int>(iBlock, 3, 2));
}

void Transform(ZMBehavior *iBlock, ZMDataArray *iArray) {
    const int column = ReadInput<int>(iBlock, 0, 0);
    ArrayKey operand;
    ArrayReadKey(iArray, iBlock, column, 2, operand);
    // Only the key's four-byte value is handed over, with its bits unchanged. For text and
    // parameter columns that value stays 0, because their keys are kept elsewhere in ArrayKey.
    iArray->ColumnTransform(column, BinaryOperator(iBlock, 1), static_cast<DWORD>(operand.value));
}

// The result goes out only through an output of the column's number type.
template <int (ZMDataArray::*Compute)(int)> void Total(ZMBehavior *iBlock, ZMDataArray *iArray) {
    const int column = ReadInput<int>(iBlock, 0, 0);
    // The type is looked up at each run and compared with the pin's, since the column input can
    // have changed after the pin was last shaped. On a mismatch nothing is computed or written,
    // and the old result stays in the output.
    const ZMGUID type = ArrayColumnParameterGuid(iArray, column);
    ZMParameterOut *result = iBlock->GetOutputParameter(0);
    if (result && result->GetGUID() == type && (type == GUID_INT || type == GUID_FLOAT))
        WriteOutput<int>(iBlock, 0, (iArray->*Compute)(column));
}

int TransformCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMDataArray *array = TargetArray(block);
    if (array && IsShapingMessage(iContext.CallbackMessage))
        ArrayShapeInputLikeColumn(array, block, ReadInput<int>(block, 0, 0), 2, "Operand");
    return ZMBR_OK;
}

// No name is given, so the result pin takes the column's name as well as its type, and "Sum" or
// "Product" lasts just until the first shaping.
int TotalCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMDataArray *array = TargetArray(block);
    if (array && IsShapingMessage(iContext.CallbackMessage))
        ArrayShapeOutputLikeColumn(array, block, ReadInput<int>(block, 0, 0), 0);
    return ZMBR_OK;
}

const std::vector<const char *> kInputs = {"In"};
// The order of this list and the next is the one IteratorPins counts on.
const std::vector<const char *> kLoopInputs = {"In", "Loop In"};
const std::vector<const char *> kLoopOutputs = {"Out", "Loop Out"};

// The result starts out as an integer, and TotalCallback retypes it once the block has an array
// and an existing column.
ZMERROR MakeTotalPrototype(const char *iName, const char *iResult, ZMBEHAVIORFCT iFunction,
                           ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({iName,
                          kInputs,
                          {"Out"},
                          {{kInput, "Column", GUID_INT, "0"}, {kOutput, iResult, GUID_INT}},
                          0x08040000,
                          iFunction,
                          TotalCallback},
                         oPrototype);
}

} // namespace

// "Row Index" must stay the first output: the callback shapes the outputs from position 1 on and
// leaves position 0 alone.
ZMERROR CreateIteratorPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Iterator",
                          kLoopInputs,
                          kLoopOutputs,
                          {{kInput, "Starting Row", GUID_INT, "0"},
                           {kInput, "Ending Row", GUID_INT, "-1"},
                           {kInput, "Backward", GUID_BOOL, "FALSE"},
                           {kOutput, "Row Index", GUID_INT}},
                          0x08040000,
                          IteratorBehavior,
                          ArrayColumnsCallback},
                         oPrototype);
}

// "Reference Value" is declared as an integer, then takes the type of the chosen column in
// IteratorIfCallback.
ZMERROR CreateIteratorIfPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Iterator If",
                          kLoopInputs,
                          kLoopOutputs,
                          {{kInput, "Column", GUID_INT, "0"},
                           {kInput, "Operator", GUID_COMPOPERATOR, "Equal"},
                           {kInput, "Reference Value", GUID_INT},
                           {kOutput, "Index", GUID_INT}},
                          0x0C040000,
                          IteratorIfBehavior,
                          IteratorIfCallback},
                         oPrototype);
}

// Has no callback, because its inputs are column numbers and an operator, whose types do not
// depend on the columns.
ZMERROR CreateColumnOperationPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Column Operation",
                          kInputs,
                          {"Out"},
                          {{kInput, "Column 1", GUID_INT, "0"},
                           {kInput, "Operation", GUID_BINARYOPERATOR, "+"},
                           {kInput, "Column 2", GUID_INT, "1"},
                           {kInput, "Result Column", GUID_INT, "2"}},
                          0x04040000,
                          ColumnBehavior<Operate>},
                         oPrototype);
}

ZMERROR CreateColumnTransformPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Column Transform",
                          kInputs,
                          {"Out"},
                          {{kInput, "Column", GUID_INT, "0"},
                           {kInput, "Operation", GUID_BINARYOPERATOR, "+"},
                           {kInput, "Operand", GUID_INT}},
                          0x04040000,
                          ColumnBehavior<Transform>,
                          TransformCallback},
                         oPrototype);
}

// The member function is a template argument, so sum and product become two plain functions that
// fit the prototype's function pointer.
ZMERROR CreateColumnSumPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeTotalPrototype("Column Sum", "Sum", ColumnBehavior<Total<&ZMDataArray::Sum>>, oPrototype);
}

ZMERROR CreateColumnProductPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeTotalPrototype("Column Product", "Product", ColumnBehavior<Total<&ZMDataArray::Product>>,
                              oPrototype);
}

} // namespace Logics
