// The array blocks that change an array's columns and the order of its
// rows, and the one that reads a column's name.

#include "blocks/logics/ArrayBlocks_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMDataArray.h"

#include <cstring>

namespace Logics {

namespace {

// Hands a block's inputs to one call on the target array that changes its columns or reorders its
// rows, or reads a column's name. The blocks have a single output, so an error shows only in the
// return code. The order of PassOn matters: the behaviors for moving, inserting, removing and
// naming pass on first, whether or not there is an array, while ChangeBehavior and Swap Rows pass
// on only after the change. Indices go to the array as they were read, except in Get Column Name,
// which checks its own.
const std::vector<const char *> kIn = {"In"};
const std::vector<const char *> kOut = {"Out"};

// No callback is given, so these blocks keep the pins they are declared with, whatever the array's
// columns are. The list is taken by value and moved on into the description.
ZMERROR MakeArrayPrototype(const char *iName, std::vector<ParameterDescription> iParameters,
                           ZMBEHAVIORFCT iFunction, ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({iName, kIn, kOut, std::move(iParameters), kArrayBlockFlags, iFunction}, oPrototype);
}

int MoveColumnBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Comes before the lookup, so the graph goes on even when ZMBR_TARGETERROR is returned.
    PassOn(block);
    ZMDataArray *array = TargetArray(block);
    if (!array)
        return ZMBR_TARGETERROR;
    array->MoveColumn(ReadInput<int>(block, 0, 0), ReadInput<int>(block, 1, -1));
    return ZMBR_OK;
}

// A missing array is no error for this block: it passes on and returns ZMBR_OK, where Move Column
// returns ZMBR_TARGETERROR.
int MoveRowBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    if (ZMDataArray *array = TargetArray(block))
        array->MoveRow(ReadInput<int>(block, 0, 0), ReadInput<int>(block, 1, -1));
    return ZMBR_OK;
}

// A parameter column's type comes from "Parameter Type" only while that
// input still holds registered parameter types.
ZMGUID InsertedParameterType(ZMBehavior *iBlock) {
    ZMParameterIn *input = iBlock->GetInputParameter(3);
    // The user can retype or remove the input. Its integer would then not be a type number, so a
    // default ZMGUID is returned instead.
    if (!input || input->GetGUID() != GUID_PARAMETERTYPE)
        return ZMGUID();
    ZMParameterManager *types = iBlock->GetContext()->GetParameterManager();
    // The input holds the manager's number for a type, which is turned back into its GUID. The
    // fallback goes the other way first, from Vector's GUID to its number.
    return types->TypeToGuid(ReadInput<int>(iBlock, 3, types->GuidToType(GUID_VECTOR)));
}

int InsertColumnBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    ZMDataArray *array = TargetArray(block);
    if (!array)
        return ZMBR_TARGETERROR;
    const auto type = static_cast<ZM_ARRAYTYPE>(ReadInput<int>(block, 2, ZMARRAYTYPE_INT));
    const char *name = static_cast<const char *>(block->GetInputParameterReadDataPtr(1));
    // Only a null pointer is replaced; an empty name typed by the user goes to the array
    // unchanged.
    name = name ? name : "New Column";
    // The parameter type is worked out and passed for every kind of column, not just for parameter
    // columns.
    array->InsertColumn(ReadInput<int>(block, 0, -1), type, name, InsertedParameterType(block));
    return ZMBR_OK;
}

int RemoveColumnBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    ZMDataArray *array = TargetArray(block);
    if (!array)
        return ZMBR_TARGETERROR;
    array->RemoveColumn(ReadInput<int>(block, 0, -1));
    return ZMBR_OK;
}

int GetColumnNameBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    ZMDataArray *array = TargetArray(block);
    if (!array)
        return ZMBR_TARGETERROR;
    const int column = ReadInput<int>(block, 0, 0);
    // With 3 columns, 0 to 2 pass. A wrong index returns before the output parameter is written,
    // though the block has already passed on.
    if (column < 0 || column >= array->GetColumnCount())
        return ZMBR_PARAMETERERROR;
    const char *name = array->GetColumnName(column);
    name = name ? name : "";
    // The size includes the terminating zero: "Name" is stored as 5 bytes, and a column without a
    // name as the single byte of an empty string.
    block->SetOutputParameterValue(0, name, int(std::strlen(name)) + 1);
    return ZMBR_OK;
}

// The blocks that only change the array once, then pass on.
template <void (*Change)(ZMBehavior *, ZMDataArray *)> int ChangeBehavior(const ZMBehaviorContext &iContext) {
    // The change is a template argument, so every instantiation is a plain function that fits a
    // prototype. Without an array it returns before PassOn, and the graph does not go on from
    // here.
    ZMBehavior *block = iContext.Behavior;
    ZMDataArray *array = TargetArray(block);
    if (!array)
        return ZMBR_TARGETERROR;
    Change(block, array);
    PassOn(block);
    return ZMBR_OK;
}

// The block parameter is unnamed because nothing is read from it; it is there to match the
// signature that ChangeBehavior expects, as in Shuffle and Reverse.
void Clear(ZMBehavior *, ZMDataArray *iArray) {
    iArray->Clear(TRUE);
}

void Unique(ZMBehavior *iBlock, ZMDataArray *iArray) {
    iArray->Unique(ReadInput<int>(iBlock, 0, 0));
}

// Ascending is the fallback as well as the declared default.
void Sort(ZMBehavior *iBlock, ZMDataArray *iArray) {
    iArray->Sort(ReadInput<int>(iBlock, 0, 0), ReadInput<BOOL>(iBlock, 1, TRUE));
}

void Shuffle(ZMBehavior *, ZMDataArray *iArray) {
    iArray->RandomShuffle();
}

void Reverse(ZMBehavior *, ZMDataArray *iArray) {
    iArray->Reverse();
}

// Written out instead of using ChangeBehavior because a missing array returns ZMBR_OK here, not
// ZMBR_TARGETERROR. In both cases the block does not pass on.
int SwapRowsBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMDataArray *array = TargetArray(block);
    if (!array)
        return ZMBR_OK;
    array->SwapRows(ReadInput<int>(block, 0, 0), ReadInput<int>(block, 1, 1));
    PassOn(block);
    return ZMBR_OK;
}

} // namespace

ZMERROR CreateMoveColumnPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeArrayPrototype(
        "Move Column", {{kInput, "Src Column", GUID_INT, "0"}, {kInput, "Dest Column", GUID_INT, "-1"}},
        MoveColumnBehavior, oPrototype);
}

ZMERROR CreateMoveRowPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeArrayPrototype("Move Row",
                              {{kInput, "Src Row", GUID_INT, "0"}, {kInput, "Dest Row", GUID_INT, "-1"}},
                              MoveRowBehavior, oPrototype);
}

ZMERROR CreateInsertColumnPrototype(ZMBehaviorPrototype **oPrototype) {
    // The order is index, name, column type, parameter type. InsertColumnBehavior and
    // InsertedParameterType read by these positions, so a new input belongs at the end.
    return MakeArrayPrototype("Insert Column",
                              {{kInput, "Index", GUID_INT, "-1"},
                               {kInput, "Column Name", GUID_STRING, "New Column"},
                               {kInput, "Column Type", GUID_ARRAYTYPE, "Integer"},
                               {kInput, "Parameter Type", GUID_PARAMETERTYPE, "Vector"}},
                              InsertColumnBehavior, oPrototype);
}

ZMERROR CreateRemoveColumnPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeArrayPrototype("Remove Column", {{kInput, "Index", GUID_INT, "-1"}}, RemoveColumnBehavior,
                              oPrototype);
}

ZMERROR CreateClearArrayPrototype(ZMBehaviorPrototype **oPrototype) {
    // The empty list leaves the block without parameters: Clear reads nothing from it.
    return MakeArrayPrototype("Clear Array", {}, ChangeBehavior<Clear>, oPrototype);
}

ZMERROR CreateMakeRowsUniquePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeArrayPrototype("Make Rows Unique", {{kInput, "Column", GUID_INT, "0"}}, ChangeBehavior<Unique>,
                              oPrototype);
}

ZMERROR CreateSwapRowsPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeArrayPrototype("Swap Rows",
                              {{kInput, "Row 1", GUID_INT, "0"}, {kInput, "Row 2", GUID_INT, "1"}},
                              SwapRowsBehavior, oPrototype);
}

ZMERROR CreateSortRowsPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeArrayPrototype(
        "Sort Rows", {{kInput, "Sorting Column", GUID_INT, "0"}, {kInput, "Ascending", GUID_BOOL, "TRUE"}},
        ChangeBehavior<Sort>, oPrototype);
}

ZMERROR CreateShuffleOrderPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeArrayPrototype("Shuffle Order", {}, ChangeBehavior<Shuffle>, oPrototype);
}

ZMERROR CreateReverseOrderPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeArrayPrototype("Reverse Order", {}, ChangeBehavior<Reverse>, oPrototype);
}

ZMERROR CreateGetColumnNamePrototype(ZMBehaviorPrototype **oPrototype) {
    // Inputs and outputs are counted apart, so Column Name is output 0 although it is second in
    // the list.
    return MakeArrayPrototype(
        "Get Column Name",
        {{kInput, "Column Index", GUID_INT, "0"}, {kOutput, "Column Name", GUID_STRING, "NULL"}},
        GetColumnNameBehavior, oPrototype);
}

} // namespace Logics
