// The pins of the array blocks kept in step with their array's columns, and
// the copies between a row and those pins. Cells go through the array's
// accessors, so that the texts and parameters they own stay the array's.

#include "blocks/logics/ArrayBlocks_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMDataArray.h"
#include "engine/core/ZMUtilities.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Logics {

namespace {

// The parameter list of one side of a block, with what shaping does to it.
struct InputPins {
    using Pin = ZMParameterIn;
    // Borrowed for the length of one shaping call. The shaping templates use this type and
    // OutputPins through the same member names, so a change to one list of members must be made in
    // the other.
    ZMBehavior *block;

    int Count() const { return block->GetInputParameterCount(); }
    Pin *Get(int i) const { return block->GetInputParameter(i); }
    // Changes the pin in place, so that it remains the same object and what is linked to it stays
    // linked. The type is set only when it differs; the name is set regardless.
    void Reshape(Pin *iPin, ZMGUID iType, const char *iName) const {
        if (iPin->GetGUID() != iType)
            iPin->SetGUID(iType, FALSE);
        iPin->SetName(iName);
    }
    void Append(const char *iName, ZMGUID iType) const { block->CreateInputParameter(iName, iType); }
    // Insertion takes the manager's type index, where creation takes the GUID itself, hence the
    // conversion.
    void Insert(int i, const char *iName, ZMGUID iType) const {
        block->InsertInputParameter(i, iName, block->GetContext()->GetParameterManager()->GuidToType(iType));
    }
    // The pin leaves the block and is then the caller's to destroy or to attach again.
    Pin *Remove(int i) const { return block->RemoveInputParameter(i); }
    // Returns the pin that was at the position, which the caller must also place or destroy.
    Pin *Replace(int i, Pin *iPin) const { return block->ReplaceInputParameter(i, iPin); }
    void AppendPin(Pin *iPin) const { block->AddInputParameter(iPin); }
};

struct OutputPins {
    using Pin = ZMParameterOut;
    ZMBehavior *block;

    int Count() const { return block->GetOutputParameterCount(); }
    Pin *Get(int i) const { return block->GetOutputParameter(i); }
    // Differs from the input version in the call that sets the type, which has no second argument
    // here.
    void Reshape(Pin *iPin, ZMGUID iType, const char *iName) const {
        if (iPin->GetGUID() != iType)
            iPin->SetGUID(iType);
        iPin->SetName(iName);
    }
    void Append(const char *iName, ZMGUID iType) const { block->CreateOutputParameter(iName, iType); }
    void Insert(int i, const char *iName, ZMGUID iType) const {
        block->InsertOutputParameter(i, iName, block->GetContext()->GetParameterManager()->GuidToType(iType));
    }
    Pin *Remove(int i) const { return block->RemoveOutputParameter(i); }
    Pin *Replace(int i, Pin *iPin) const { return block->ReplaceOutputParameter(i, iPin); }
    void AppendPin(Pin *iPin) const { block->AddOutputParameter(iPin); }
};

// Turns a null name into an empty one, so that callers can compare and assign it directly.
const char *ColumnName(ZMDataArray *iArray, int iColumn) {
    const char *name = iArray->GetColumnName(iColumn);
    return name ? name : "";
}

bool ColumnExists(ZMDataArray *iArray, int iColumn) {
    return iColumn >= 0 && iColumn < iArray->GetColumnCount();
}

template <class Pins> bool Matches(ZMDataArray *iArray, const Pins &iPins, int iPosition, int iColumn) {
    ZMGUID type;
    typename Pins::Pin *pin = iPins.Get(iPosition);
    return pin && ArrayParameterMatchesColumn(iArray, iColumn, pin->GetName(), pin->GetGUID(), type);
}

// With no columns this is false for any pin, so shaping then removes every pin from the first
// position on.
template <class Pins> bool MatchesAnyColumn(ZMDataArray *iArray, const Pins &iPins, int iPosition) {
    for (int c = 0; c < iArray->GetColumnCount(); ++c)
        if (Matches(iArray, iPins, iPosition, c))
            return true;
    return false;
}

template <class Pins>
void ShapeLikeColumn(ZMDataArray *iArray, const Pins &iPins, int iColumn, int iPosition, const char *iName) {
    if (!ColumnExists(iArray, iColumn))
        return;
    const ZMGUID type = ArrayColumnParameterGuid(iArray, iColumn);
    const char *name = iName ? iName : ColumnName(iArray, iColumn);
    // A missing pin is appended at the end of the list, so it lands on the asked position only
    // when all the earlier ones exist.
    if (typename Pins::Pin *pin = iPins.Get(iPosition))
        iPins.Reshape(pin, type, name);
    else
        iPins.Append(name, type);
}

// With as many pins as columns, the one pin out of step (if it is alone)
// takes its column's name and type: a renamed column keeps its pin.
template <class Pins> void RenameLonePin(ZMDataArray *iArray, const Pins &iPins, int iFirst) {
    const int columns = iArray->GetColumnCount();
    // Different counts mean that columns came or went, and a mismatch then no longer tells which
    // column a pin belonged to.
    if (iPins.Count() - iFirst != columns || columns <= 0)
        return;
    int mismatch = -1;
    for (int c = 0; c < columns; ++c) {
        if (Matches(iArray, iPins, iFirst + c, c))
            continue;
        // Two mismatches may be two columns that changed places, which the later moves handle
        // without renaming anything.
        if (mismatch >= 0)
            return;
        mismatch = c;
    }
    // For columns A, B, C and pins A, X, C of the right types, X becomes B and keeps its links.
    if (mismatch >= 0)
        iPins.Reshape(iPins.Get(iFirst + mismatch), ArrayColumnParameterGuid(iArray, mismatch),
                      ColumnName(iArray, mismatch));
}

// The pin at the position becomes the first later one that matches the
// column; the one it replaces goes to the end. Whether one was found.
template <class Pins>
bool MoveMatchInPlace(ZMDataArray *iArray, const Pins &iPins, int iPosition, int iColumn) {
    // Looks only at later pins, since the earlier ones are already settled on their columns.
    for (int j = iPosition + 1; j < iPins.Count(); ++j) {
        if (!Matches(iArray, iPins, j, iColumn))
            continue;
        // Taking out a later pin does not shift the position to fill, so the replacement below
        // still hits the right one. For columns C, A, B, the pins A, B, C become C, B, A and, at
        // the next column, C, A, B.
        typename Pins::Pin *found = iPins.Remove(j);
        iPins.AppendPin(iPins.Replace(iPosition, found));
        return true;
    }
    return false;
}

// Works in four steps: rename a lone misfit, destroy pins that match no column, put one pin per
// column in order, and cut what is left over.
template <class Pins> void ShapeLikeColumns(ZMDataArray *iArray, const Pins &iPins, int iFirst) {
    // Must come before the removal below, which would otherwise destroy the pin of a renamed
    // column together with its links.
    RenameLonePin(iArray, iPins, iFirst);
    // After a removal the next pin slides into the same position, so the counter moves on only
    // past a pin that is kept.
    for (int i = iFirst; i < iPins.Count();) {
        if (MatchesAnyColumn(iArray, iPins, i))
            ++i;
        else
            ZMDestroyObject(iPins.Remove(i));
    }
    const int columns = iArray->GetColumnCount();
    // Once a column is done, the pins up to its position match the columns so far. With columns A,
    // N, B and pins A, B, the pin A stays, N is inserted before B, and B then already fits.
    for (int c = 0; c < columns; ++c) {
        const int position = iFirst + c;
        const ZMGUID type = ArrayColumnParameterGuid(iArray, c);
        if (position >= iPins.Count())
            iPins.Append(ColumnName(iArray, c), type);
        else if (!Matches(iArray, iPins, position, c) && !MoveMatchInPlace(iArray, iPins, position, c))
            iPins.Insert(position, ColumnName(iArray, c), type);
    }
    // Two pins with the same name and type both survive the removal step although there is one
    // column for them; the extra one ends up here.
    while (iPins.Count() > iFirst + columns && iPins.Count() > 0)
        ZMDestroyObject(iPins.Remove(iPins.Count() - 1));
}

// The source's text, cut at its value's end when it lacks its zero; false
// when it holds none.
bool SourceText(ZMParameter *iSource, std::string &oText) {
    const char *bytes = static_cast<const char *>(iSource->GetReadDataPtr(TRUE));
    if (!bytes)
        return false;
    // The bound also covers a value without a terminator: four bytes "abcd" give "abcd". An empty
    // text still counts as a text and returns true.
    oText.assign(bytes, strnlen(bytes, std::max(iSource->GetDataSize(), 0)));
    return true;
}

void InputToCell(ZMDataArray *iArray, int iRow, int iColumn, ZMBehavior *iBlock, int iPosition) {
    ZMParameterIn *input = iBlock->GetInputParameter(iPosition);
    ZMParameter *source = input ? input->GetRealSource() : nullptr;
    // An input with no source, or of another type, leaves the cell as it is, so a row can be
    // filled in part.
    if (!source || input->GetGUID() != ArrayColumnParameterGuid(iArray, iColumn))
        return;
    switch (iArray->GetColumnType(iColumn)) {
    case ZMARRAYTYPE_INT:
    case ZMARRAYTYPE_FLOAT:
    case ZMARRAYTYPE_OBJECT: {
        int value = 0;
        // The cell is written only after a full four-byte read; a shorter one would store a
        // half-filled value.
        if (ReadInputBytes(iBlock, iPosition, &value, sizeof(value)) == int(sizeof(value)))
            iArray->SetElementValue(iRow, iColumn, &value);
        break;
    }
    case ZMARRAYTYPE_STRING: {
        std::string text;
        const bool hasText = SourceText(source, text);
        // A source without data passes null, which is kept distinct from an empty text.
        iArray->SetElementValue(iRow, iColumn, hasText ? text.data() : nullptr);
        break;
    }
    case ZMARRAYTYPE_PARAMETER:
        iArray->SetElementValueFromParameter(iRow, iColumn, source);
        break;
    default:
        break;
    }
}

// Whether an input of that type gives keys for the column.
bool KeySuitsColumn(ZMParameterIn *iInput, ZMDataArray *iArray, int iColumn) {
    // Any input type that carries a class id will do for an object column, not just the exact type
    // its pins get. Other columns need the exact type.
    if (iArray->GetColumnType(iColumn) == ZMARRAYTYPE_OBJECT)
        return iInput->GetTypeDesc() && iInput->GetTypeDesc()->m_Cid != 0;
    return iInput->GetGUID() == ArrayColumnParameterGuid(iArray, iColumn);
}

} // namespace

ZMDataArray *TargetArray(ZMBehavior *iBlock) {
    return ZMDataArray::Cast(iBlock->GetTarget());
}

// Only input 0 is switched off, so this suits blocks whose run starts from their first input.
int ArrayAnswer(ZMBehavior *iBlock, bool iFound) {
    iBlock->ActivateInput(0, FALSE);
    iBlock->ActivateOutput(iFound ? 0 : 1);
    return ZMBR_OK;
}

bool IsShapingMessage(ZMDWORD iMessage) {
    return iMessage == ZMBEHAVIOR_CALLBACK_ATTACH || iMessage == ZMBEHAVIOR_CALLBACK_LOAD ||
           iMessage == ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED;
}

ZMGUID ArrayColumnParameterGuid(ZMDataArray *iArray, int iColumn) {
    switch (iArray->GetColumnType(iColumn)) {
    case ZMARRAYTYPE_INT:
        return GUID_INT;
    case ZMARRAYTYPE_FLOAT:
        return GUID_FLOAT;
    case ZMARRAYTYPE_STRING:
        return GUID_STRING;
    case ZMARRAYTYPE_OBJECT:
        return GUID_BEOBJECT;
    case ZMARRAYTYPE_PARAMETER:
        // Two parameter columns can have different types, so the GUID is asked of the column
        // itself.
        return iArray->GetColumnParameterGuid(iColumn);
    default:
        return GUID_NONE;
    }
}

bool ArrayParameterMatchesColumn(ZMDataArray *iArray, int iColumn, const char *iName, ZMGUID iType,
                                 ZMGUID &oColumnType) {
    // Set before the comparison, so the caller gets the column's type even when the answer is
    // false.
    oColumnType = ArrayColumnParameterGuid(iArray, iColumn);
    const char *column = ColumnName(iArray, iColumn);
    // A pin without a name matches only a column without one.
    const bool sameName = iName ? std::strcmp(iName, column) == 0 : *column == '\0';
    return sameName && iType == oColumnType;
}

// This and the three functions below pick the input or output view; the templates above do the
// work for both.
void ArrayShapeInputLikeColumn(ZMDataArray *iArray, ZMBehavior *iBlock, int iColumn, int iPosition,
                               const char *iName) {
    ShapeLikeColumn(iArray, InputPins{iBlock}, iColumn, iPosition, iName);
}

void ArrayShapeOutputLikeColumn(ZMDataArray *iArray, ZMBehavior *iBlock, int iColumn, int iPosition,
                                const char *iName) {
    ShapeLikeColumn(iArray, OutputPins{iBlock}, iColumn, iPosition, iName);
}

void ArrayShapeInputsLikeColumns(ZMDataArray *iArray, ZMBehavior *iBlock, int iFirst) {
    ShapeLikeColumns(iArray, InputPins{iBlock}, iFirst);
}

void ArrayShapeOutputsLikeColumns(ZMDataArray *iArray, ZMBehavior *iBlock, int iFirst) {
    ShapeLikeColumns(iArray, OutputPins{iBlock}, iFirst);
}

void ArrayCellToOutput(ZMDataArray *iArray, int iRow, int iColumn, ZMBehavior *iBlock, int iPosition) {
    ZMParameterOut *output = iBlock->GetOutputParameter(iPosition);
    const int *cell = iArray->GetElement(iRow, iColumn);
    // With no such output or no cell, the output keeps the value it had.
    if (!output || !cell)
        return;
    const ZMGUID type = output->GetGUID();
    switch (iArray->GetColumnType(iColumn)) {
    case ZMARRAYTYPE_INT:
    case ZMARRAYTYPE_FLOAT:
        // The cell's four bytes are copied as they are, for floats too, so the types must be equal
        // because nothing is converted.
        if (type == ArrayColumnParameterGuid(iArray, iColumn))
            output->SetValue(cell, sizeof(int));
        break;
    case ZMARRAYTYPE_STRING:
        if (type == GUID_STRING) {
            const char *text = ZMDataArrayCellText(*cell);
            text = text ? text : "";
            // The length includes the terminator: "abc" goes out as 4 bytes, an empty text as 1.
            output->SetValue(text, int(std::strlen(text)) + 1);
        }
        break;
    case ZMARRAYTYPE_OBJECT:
        // An output whose type has no class is left alone. One that has a class gets the object's
        // id, or 0 when the cell is empty or its object is of another class, so an object from an
        // earlier row does not linger.
        if (const ZM_CLASSID holds = output->GetParameterClassID()) {
            ZMObject *object = iArray->GetElementObject(iRow, iColumn);
            const ZM_ID id = object && ZMIsChildClassOf(object, holds) ? object->GetID() : 0;
            output->SetValue(&id, sizeof(id));
        }
        break;
    case ZMARRAYTYPE_PARAMETER:
        if (ZMParameter *parameter = ArrayCellParameter(iArray, iRow, iColumn))
            output->CopyValue(parameter, TRUE);
        break;
    default:
        break;
    }
}

// Column c goes to output iFirst + c; with iFirst at 1, column 0 fills output 1. Outputs that do
// not exist are skipped by the cell copy.
void ArrayRowToOutputs(ZMDataArray *iArray, int iRow, ZMBehavior *iBlock, int iFirst) {
    for (int c = 0; c < iArray->GetColumnCount(); ++c)
        ArrayCellToOutput(iArray, iRow, c, iBlock, iFirst + c);
}

void ArrayInputsToRow(ZMDataArray *iArray, int iRow, ZMBehavior *iBlock, int iFirst) {
    for (int c = 0; c < iArray->GetColumnCount(); ++c)
        InputToCell(iArray, iRow, c, iBlock, iFirst + c);
}

int ArrayReadKey(ZMDataArray *iArray, ZMBehavior *iBlock, int iColumn, int iPosition, ArrayKey &oKey) {
    // Resets the key first, so that each early return below leaves a usable four-byte zero in it.
    oKey = ArrayKey();
    ZMParameterIn *input = iBlock->GetInputParameter(iPosition);
    if (!input)
        return 0;
    if (!KeySuitsColumn(input, iArray, iColumn))
        return -1;
    const ZM_ARRAYTYPE type = iArray->GetColumnType(iColumn);
    // The -1 for these columns is not a failure: the key holds the value, and its size stays at
    // four bytes.
    if (type != ZMARRAYTYPE_STRING && type != ZMARRAYTYPE_PARAMETER) {
        ReadInputBytes(iBlock, iPosition, &oKey.value, sizeof(oKey.value));
        return -1;
    }
    ZMParameter *source = input->GetRealSource();
    if (!source)
        return -1;
    if (type == ZMARRAYTYPE_STRING) {
        // On failure isText stays false, so Data() points to the zero value and not to the empty
        // string.
        if (!SourceText(source, oKey.text))
            return -1;
        oKey.isText = true;
        // Counts the terminator, which std::string keeps after its characters: "abc" has size 4.
        oKey.size = int(oKey.text.size()) + 1;
        return oKey.size;
    }
    // Points into the source's own value, so the key must be used before that value is changed or
    // freed.
    oKey.bytes = source->GetReadDataPtr(TRUE);
    // Without data the size falls back to that of an int, in step with Data(), which then gives
    // the zero value.
    oKey.size = oKey.bytes ? source->GetDataSize() : int(sizeof(int));
    return oKey.bytes ? oKey.size : -1;
}

ZMParameter *ArrayCellParameter(ZMDataArray *iArray, int iRow, int iColumn) {
    const int *cell = iArray->GetElement(iRow, iColumn);
    if (!cell || iArray->GetColumnType(iColumn) != ZMARRAYTYPE_PARAMETER)
        return nullptr;
    // The cell's integer is the address of the object, so this needs a build where a pointer fits
    // into an int.
    ZMObject *parameter = reinterpret_cast<ZMObject *>(*cell);
    // The class is checked before the downcast; an object that is not a parameter gives null.
    return ZMIsChildClassOf(parameter, ZMCID_PARAMETER) ? static_cast<ZMParameter *>(parameter) : nullptr;
}

int ArrayColumnsCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMDataArray *array = TargetArray(block);
    // Starts at 1 because output 0 belongs to the block itself, such as the iterator's row index.
    if (array && IsShapingMessage(iContext.CallbackMessage))
        ArrayShapeOutputsLikeColumns(array, block, 1);
    return ZMBR_OK;
}

} // namespace Logics
