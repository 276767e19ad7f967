// The array blocks that add, write, remove and read whole rows and single
// cells, by index or by the array's key column. Their pins follow the
// array's columns through their callbacks.

#include "blocks/logics/ArrayBlocks_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMDataArray.h"
#include "engine/core/ZMUtilities.h"

namespace Logics {

namespace {

// Copies values between a block's parameters and the cells of its target array. A row is chosen
// either by an index, tested with RowExists, or by FindKeyRow, which compares the key column with
// an input. The callbacks shape the pins so that their positions line up with the columns, and the
// behaviors rely on that alignment when they copy a row. Add Row and Set Row can also refuse a key
// that another row holds; their second output comes and goes with that setting. The other blocks
// report through ArrayAnswer whether the row or cell was there.
constexpr const char *kNoKeyColumn = "No column criterion defined";
constexpr const char *kSetNoKeyColumn = "ArraySet Error : No column criterion defined";
// Counted among the settings alone, so it stays 0 in Set Row too, where the Row Index input is
// listed before it.
constexpr int kUniqueKeySetting = 0;
// Index of the "Already Present" output, right behind "Out". FollowUniqueKeySetting removes it
// from this place and adds it back there.
constexpr int kAlreadyPresent = 1;

// With 3 rows, indices 0 to 2 pass while -1 and 3 fail; an empty array has no valid index.
bool RowExists(ZMDataArray *iArray, int iRow) {
    return iRow >= 0 && iRow < iArray->GetRowCount();
}

// The first row at or after iFrom whose key cell equals the key read from
// the input at the position; -1 for none.
int FindKeyRow(ZMDataArray *iArray, ZMBehavior *iBlock, int iPosition, int iFrom = 0) {
    // Used without a test, so a caller first makes sure that there is a key column, through
    // UniqueKeys or KeyColumn.
    const int key = iArray->GetKeyColumn();
    ArrayKey value;
    ArrayReadKey(iArray, iBlock, key, iPosition, value);
    return iArray->FindRowIndex(key, ZMEQUAL, value.Data(), value.size, iFrom);
}

// The key column; without one the console is told, with a beep.
int KeyColumn(ZMDataArray *iArray, const char *iComplaint) {
    // A negative index is how the array says that it has no key column. It is returned as it is,
    // and each caller decides whether to stop or go on.
    const int key = iArray->GetKeyColumn();
    if (key < 0)
        iArray->GetContext()->OutputToConsole(iComplaint, TRUE);
    return key;
}

// Without a key column the setting has no effect: there is nothing to compare, and rows are
// accepted whatever they hold.
bool UniqueKeys(ZMBehavior *iBlock, ZMDataArray *iArray) {
    return ReadLocal<BOOL>(iBlock, kUniqueKeySetting, TRUE) && iArray->GetKeyColumn() >= 0;
}

// Appends a row filled from the inputs, unless its key is already in the array. The inputs start
// at column 0, so the key column's index is also the position of the key's input: key column 2 is
// read from input 2.
int AddRowBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMDataArray *array = TargetArray(block);
    if (!array)
        return ZMBR_TARGETERROR;
    block->ActivateInput(0, FALSE);
    // The search has to come before the insertion; afterwards it could meet the new row itself.
    if (UniqueKeys(block, array) && FindKeyRow(array, block, array->GetKeyColumn()) >= 0) {
        block->ActivateOutput(kAlreadyPresent);
        return ZMBR_OK;
    }
    array->InsertRow(-1);
    // Relies on InsertRow(-1) adding at the end: with 4 rows before the call the count is now 5,
    // and the inputs go to row 4.
    ArrayInputsToRow(array, array->GetRowCount() - 1, block, 0);
    block->ActivateOutput(0);
    return ZMBR_OK;
}

// Overwrites the row at the given index. The duplicate test comes before the range test, so a key
// held by another row leads to "Already Present" even when the index is out of range.
int SetRowBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMDataArray *array = TargetArray(block);
    if (!array)
        return ZMBR_TARGETERROR;
    block->ActivateInput(0, FALSE);
    const int row = ReadInput<int>(block, 0, 0);
    if (UniqueKeys(block, array)) {
        // Input 0 is Row Index, which moves the columns up by one: key column 2 is read from input
        // 3.
        const int keyInput = array->GetKeyColumn() + 1;
        int found = FindKeyRow(array, block, keyInput);
        // A row may keep its own key, so a hit on the row being written is passed over and the
        // search goes on behind it. For row 3 with the key in rows 3 and 5, found becomes 5 and
        // the write is refused; with the key in row 3 alone it becomes -1 and the write goes
        // ahead. A hit in an earlier row refuses at once.
        if (found == row)
            found = FindKeyRow(array, block, keyInput, row + 1);
        if (found >= 0) {
            block->ActivateOutput(kAlreadyPresent);
            return ZMBR_OK;
        }
    }
    // An index outside the array writes nothing; "Out" is activated all the same.
    if (RowExists(array, row))
        ArrayInputsToRow(array, row, block, 1);
    block->ActivateOutput(0);
    return ZMBR_OK;
}

// Finds the row by its key and overwrites the whole row, key cell included. The inputs mirror the
// columns from 0 on, so the key is taken from the input at the key column's own position.
int SetKeyRowBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMDataArray *array = TargetArray(block);
    if (!array)
        return ZMBR_TARGETERROR;
    const int key = KeyColumn(array, kSetNoKeyColumn);
    // Returns before ArrayAnswer, so neither "Found" nor "Not Found" is reported; the console
    // message and the error code are the only signs.
    if (key < 0)
        return ZMBR_PARAMETERERROR;
    const int row = FindKeyRow(array, block, key);
    if (row >= 0)
        ArrayInputsToRow(array, row, block, 0);
    return ArrayAnswer(block, row >= 0);
}

int RemoveRowBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMDataArray *array = TargetArray(block);
    if (!array)
        return ZMBR_TARGETERROR;
    // Read once and kept, because after the removal the same index stands for the following row.
    // For the same reason, exists is settled before RemoveRow: removing the last row would make a
    // later test fail.
    const int row = ReadInput<int>(block, 0, 0);
    const bool exists = RowExists(array, row);
    if (exists)
        array->RemoveRow(row);
    return ArrayAnswer(block, exists);
}

// Removes the first row whose key matches; further rows with the same key stay in the array.
int RemoveKeyRowBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMDataArray *array = TargetArray(block);
    if (!array)
        return ZMBR_TARGETERROR;
    // The prototype declares no input, as RemoveKeyRowCallback makes it, so the pin may not exist
    // yet. The count is tested first, and a missing pin therefore gives the error without the
    // console message.
    if (block->GetInputParameterCount() == 0 || KeyColumn(array, kNoKeyColumn) < 0)
        return ZMBR_PARAMETERERROR;
    const int row = FindKeyRow(array, block, 0);
    if (row >= 0)
        array->RemoveRow(row);
    return ArrayAnswer(block, row >= 0);
}

int GetRowBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMDataArray *array = TargetArray(block);
    if (!array)
        return ZMBR_TARGETERROR;
    const int row = ReadInput<int>(block, 0, 0);
    const bool exists = RowExists(array, row);
    // The output pins are written only for an existing row; otherwise this behavior leaves them as
    // they were.
    if (exists)
        ArrayRowToOutputs(array, row, block, 0);
    return ArrayAnswer(block, exists);
}

int GetKeyRowBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMDataArray *array = TargetArray(block);
    if (!array)
        return ZMBR_TARGETERROR;
    if (KeyColumn(array, kNoKeyColumn) < 0)
        return ZMBR_PARAMETERERROR;
    // The key always comes from input 0 here, whichever column is the key, because this block has
    // one key pin instead of one input per column.
    const int row = FindKeyRow(array, block, 0);
    if (row >= 0)
        ArrayRowToOutputs(array, row, block, 0);
    return ArrayAnswer(block, row >= 0);
}

int GetCellBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMDataArray *array = TargetArray(block);
    if (!array)
        return ZMBR_TARGETERROR;
    const int row = ReadInput<int>(block, 0, 0);
    const int column = ReadInput<int>(block, 1, 0);
    // One null test stands for both indices, so row and column need no range check of their own.
    const bool exists = array->GetElement(row, column) != nullptr;
    if (exists)
        ArrayCellToOutput(array, row, column, block, 0);
    return ArrayAnswer(block, exists);
}

int SetCellBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMDataArray *array = TargetArray(block);
    if (!array)
        return ZMBR_TARGETERROR;
    ZMParameterIn *value = block->GetInputParameter(2);
    // The parameter that feeds the pin is passed on, not the pin itself; source is null when the
    // third input is missing.
    ZMParameter *source = value ? value->GetRealSource() : nullptr;
    const int set =
        array->SetElementValueFromParameter(ReadInput<int>(block, 0, 0), ReadInput<int>(block, 1, 0), source);
    // The array's own answer picks the output: 0 means that the cell was not set. The indices are
    // not tested beforehand.
    return ArrayAnswer(block, set != 0);
}

// "Already Present" exists while the setting asks for unique keys.
void FollowUniqueKeySetting(ZMBehavior *iBlock) {
    const BOOL unique = ReadLocal<BOOL>(iBlock, kUniqueKeySetting, TRUE);
    // Repeated calls change nothing: with the setting on and two outputs, or off and one, neither
    // branch is taken. Switching it off cuts two outputs to one, and switching it on again finds a
    // count of 1 and adds the second back.
    if (!unique && iBlock->GetOutputCount() > kAlreadyPresent)
        iBlock->DeleteOutput(kAlreadyPresent);
    else if (unique && iBlock->GetOutputCount() == 1)
        iBlock->AddOutput("Already Present");
}

// Edited settings count as well, since the unique key setting decides on an output pin.
bool IsRowMessage(ZMDWORD iMessage) {
    return IsShapingMessage(iMessage) || iMessage == ZMBEHAVIOR_CALLBACK_SETTINGSEDITED;
}

// "Add Row" and "Set Row": one input per column from the position on.
template <int First> int RowInputsCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (!IsRowMessage(iContext.CallbackMessage))
        return ZMBR_OK;
    // Only the inputs need the array. The output depends on the setting alone, so it is brought up
    // to date even while the block has no target.
    if (ZMDataArray *array = TargetArray(block))
        ArrayShapeInputsLikeColumns(array, block, First);
    FollowUniqueKeySetting(block);
    return ZMBR_OK;
}

int SetKeyRowCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMDataArray *array = TargetArray(block);
    if (array && IsShapingMessage(iContext.CallbackMessage))
        ArrayShapeInputsLikeColumns(array, block, 0);
    return ZMBR_OK;
}

int RemoveKeyRowCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMDataArray *array = TargetArray(block);
    if (!array || !IsShapingMessage(iContext.CallbackMessage))
        return ZMBR_OK;
    // Without a key column there is no type to follow, so the input pin keeps its present shape
    // and the callback returns an error.
    const int key = KeyColumn(array, kNoKeyColumn);
    if (key < 0)
        return ZMBR_PARAMETERERROR;
    ArrayShapeInputLikeColumn(array, block, key, 0, "Reference Value");
    return ZMBR_OK;
}

int GetRowCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMDataArray *array = TargetArray(block);
    if (array && IsShapingMessage(iContext.CallbackMessage))
        ArrayShapeOutputsLikeColumns(array, block, 0);
    return ZMBR_OK;
}

int GetKeyRowCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMDataArray *array = TargetArray(block);
    if (!array || !IsShapingMessage(iContext.CallbackMessage))
        return ZMBR_OK;
    const int key = KeyColumn(array, kNoKeyColumn);
    // A missing key column only skips the key pin. The outputs follow all the columns and are
    // shaped in either case.
    if (key >= 0)
        ArrayShapeInputLikeColumn(array, block, key, 0, "Key Value");
    ArrayShapeOutputsLikeColumns(array, block, 0);
    return ZMBR_OK;
}

// The user retypes the one value pin; any pin added after it goes.
int GetCellCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Pins are taken from the end, so the first one, with the type the user gave it, is never
    // touched. A removed parameter no longer belongs to the block and is destroyed here.
    if (iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED)
        while (block->GetOutputParameterCount() > 1)
            ZMDestroyObject(block->RemoveOutputParameter(block->GetOutputParameterCount() - 1));
    return ZMBR_OK;
}

int SetCellCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Row index, column index and value are the three inputs that stay.
    if (IsShapingMessage(iContext.CallbackMessage))
        while (block->GetInputParameterCount() > 3)
            ZMDestroyObject(block->RemoveInputParameter(block->GetInputParameterCount() - 1));
    return ZMBR_OK;
}

// The "0" agrees with the fallback that the behaviors pass when they read input 0.
const ParameterDescription kRowIndex = {kInput, "Row Index", GUID_INT, "0"};
const ParameterDescription kUniqueKeyColumn = {kSetting, "Unique Key Column", GUID_BOOL, "TRUE"};
const std::vector<const char *> kIn = {"In"};
const std::vector<const char *> kFoundOrNot = {"Found", "Not Found"};

} // namespace

ZMERROR CreateAddRowPrototype(ZMBehaviorPrototype **oPrototype) {
    // No inputs are declared; RowInputsCallback<0> makes one per column once the block has a
    // target array.
    return MakePrototype({"Add Row",
                          kIn,
                          {"Out", "Already Present"},
                          {kUniqueKeyColumn},
                          0x06040000,
                          AddRowBehavior,
                          RowInputsCallback<0>},
                         oPrototype);
}

ZMERROR CreateSetRowPrototype(ZMBehaviorPrototype **oPrototype) {
    // The template argument is 1 because Row Index holds input 0, and it has to agree with the
    // position SetRowBehavior copies from.
    return MakePrototype({"Set Row",
                          kIn,
                          {"Out", "Already Present"},
                          {kRowIndex, kUniqueKeyColumn},
                          0x06040000,
                          SetRowBehavior,
                          RowInputsCallback<1>},
                         oPrototype);
}

ZMERROR CreateSetKeyRowPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(
        {"Set Key Row", kIn, kFoundOrNot, {}, 0x04040000, SetKeyRowBehavior, SetKeyRowCallback}, oPrototype);
}

ZMERROR CreateRemoveRowPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(
        {"Remove Row", kIn, {"Removed", "Not Present"}, {kRowIndex}, kArrayBlockFlags, RemoveRowBehavior},
        oPrototype);
}

ZMERROR CreateRemoveKeyRowPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(
        {"Remove Key Row", kIn, kFoundOrNot, {}, 0x04040000, RemoveKeyRowBehavior, RemoveKeyRowCallback},
        oPrototype);
}

ZMERROR CreateGetRowPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(
        {"Get Row", kIn, kFoundOrNot, {kRowIndex}, 0x08040000, GetRowBehavior, GetRowCallback}, oPrototype);
}

ZMERROR CreateGetKeyRowPrototype(ZMBehaviorPrototype **oPrototype) {
    // The integer type of Key Value is only a start: the callback reshapes the pin after the key
    // column. The outputs come from the callback altogether.
    return MakePrototype({"Get Key Row",
                          kIn,
                          kFoundOrNot,
                          {{kInput, "Key Value", GUID_INT}},
                          0x0C040000,
                          GetKeyRowBehavior,
                          GetKeyRowCallback},
                         oPrototype);
}

ZMERROR CreateGetCellPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(
        {"Get Cell",
         kIn,
         kFoundOrNot,
         {kRowIndex, {kInput, "Column Index", GUID_INT, "0"}, {kOutput, "Cell Value", GUID_INT}},
         0x00040400,
         GetCellBehavior,
         GetCellCallback},
        oPrototype);
}

ZMERROR CreateSetCellPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(
        {"Set Cell",
         kIn,
         kFoundOrNot,
         {kRowIndex, {kInput, "Column Index", GUID_INT, "0"}, {kInput, "Value", GUID_INT, "0"}},
         0x00040200,
         SetCellBehavior,
         SetCellCallback},
        oPrototype);
}

} // namespace Logics
