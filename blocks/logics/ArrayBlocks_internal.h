#pragma once
// What the data-array blocks share: the target array, the pins kept in
// step with the array's columns (one parameter per column, named and typed
// after it), the copies between a row and those pins, the search keys read
// from an input, and the blocks' prototypes.

#include "blocks/logics/Logics_internal.h"

#include <string>

class ZMDataArray;
class ZMParameter;

namespace Logics {

// The behavior's target when it is a data array; null otherwise.
ZMDataArray *TargetArray(ZMBehavior *iBlock);
// "In" taken and the first output ("Found") or the second ("Not Found")
// activated; the result that ends the block's run.
int ArrayAnswer(ZMBehavior *iBlock, bool iFound);
// Messages on which the blocks shape their pins: attached, loaded, edited.
bool IsShapingMessage(ZMDWORD iMessage);

// The parameter type of the column's pins: "Integer", "Float", "String",
// "Behavioral Object", a parameter column's own type, "None" for others.
ZMGUID ArrayColumnParameterGuid(ZMDataArray *iArray, int iColumn);
// The column's pin type in oColumnType; whether a pin of that name and type
// matches the column.
bool ArrayParameterMatchesColumn(ZMDataArray *iArray, int iColumn, const char *iName, ZMGUID iType,
                                 ZMGUID &oColumnType);

// The pin at the position takes the column's type and the name (the
// column's when null); missing, it is appended. Nothing for a column that
// does not exist.
void ArrayShapeInputLikeColumn(ZMDataArray *iArray, ZMBehavior *iBlock, int iColumn, int iPosition,
                               const char *iName = nullptr);
void ArrayShapeOutputLikeColumn(ZMDataArray *iArray, ZMBehavior *iBlock, int iColumn, int iPosition,
                                const char *iName = nullptr);
// The pins from the position on become one per column, in column order. A
// pin that already matches a column is kept (moved into place, so that its
// links stay); one pin alone out of step is renamed and retyped; the others
// are destroyed and the missing ones made.
void ArrayShapeInputsLikeColumns(ZMDataArray *iArray, ZMBehavior *iBlock, int iFirst);
void ArrayShapeOutputsLikeColumns(ZMDataArray *iArray, ZMBehavior *iBlock, int iFirst);

// Every array block carries it.
constexpr ZMDWORD kArrayBlockFlags = 0x00040000;

// The cell into the output at the position when the output suits the
// column: texts as text ("" for none), an object only of the output's class
// (else none), a parameter's value copied.
void ArrayCellToOutput(ZMDataArray *iArray, int iRow, int iColumn, ZMBehavior *iBlock, int iPosition);
// The row's cells into the outputs from the position on, each into the
// output of its column's type only.
void ArrayRowToOutputs(ZMDataArray *iArray, int iRow, ZMBehavior *iBlock, int iFirst);
// The inputs from the position on into the row's cells, each input with a
// source of its column's type only.
void ArrayInputsToRow(ZMDataArray *iArray, int iRow, ZMBehavior *iBlock, int iFirst);

// A search key: a 4-byte value, a text (a terminated copy), or the bytes of
// a parameter's value, which stay the input source's.
struct ArrayKey {
    int value = 0;
    bool isText = false;
    std::string text;
    const void *bytes = nullptr;
    int size = sizeof(int);

    void *Data() { return isText ? text.data() : bytes ? const_cast<void *>(bytes) : &value; }
};
// The input at the position read as a key of the column: 0 without that
// input; the key's size for text (length + 1) and parameter columns; -1
// for the 4-byte columns and for an input whose type does not suit the
// column, whose key is then 0.
int ArrayReadKey(ZMDataArray *iArray, ZMBehavior *iBlock, int iColumn, int iPosition, ArrayKey &oKey);

// The parameter a parameter cell holds; null for any other cell.
ZMParameter *ArrayCellParameter(ZMDataArray *iArray, int iRow, int iColumn);

// The outputs from position 1 on shaped like the target's columns.
int ArrayColumnsCallback(const ZMBehaviorContext &iContext);

// The data-array blocks, each with its prototype.
#define ARRAY_BLOCK(Name) ZMERROR Create##Name##Prototype(ZMBehaviorPrototype **oPrototype);
ARRAY_BLOCK(AddRow)
ARRAY_BLOCK(ChangeValueIf)
ARRAY_BLOCK(ClearArray)
ARRAY_BLOCK(ColumnProduct)
ARRAY_BLOCK(ColumnSum)
ARRAY_BLOCK(ColumnTransform)
ARRAY_BLOCK(ColumnOperation)
ARRAY_BLOCK(CreateGroupFromArray)
ARRAY_BLOCK(GetKeyRow)
ARRAY_BLOCK(SetCell)
ARRAY_BLOCK(GetCell)
ARRAY_BLOCK(GetHighest)
ARRAY_BLOCK(GetLowest)
ARRAY_BLOCK(GetNearest)
ARRAY_BLOCK(GetRow)
ARRAY_BLOCK(GetColumnName)
ARRAY_BLOCK(Iterator)
ARRAY_BLOCK(IteratorIf)
ARRAY_BLOCK(ArrayLoad)
ARRAY_BLOCK(RemoveKeyRow)
ARRAY_BLOCK(RemoveRow)
ARRAY_BLOCK(RemoveRowIf)
ARRAY_BLOCK(ReverseOrder)
ARRAY_BLOCK(RowSearch)
ARRAY_BLOCK(TestCell)
ARRAY_BLOCK(SetKeyRow)
ARRAY_BLOCK(SetRow)
ARRAY_BLOCK(ShuffleOrder)
ARRAY_BLOCK(SortRows)
ARRAY_BLOCK(SwapRows)
ARRAY_BLOCK(MakeRowsUnique)
ARRAY_BLOCK(ValueCount)
ARRAY_BLOCK(ArraySave)
ARRAY_BLOCK(RemoveColumn)
ARRAY_BLOCK(InsertColumn)
ARRAY_BLOCK(MoveRow)
ARRAY_BLOCK(MoveColumn)
#undef ARRAY_BLOCK

} // namespace Logics
