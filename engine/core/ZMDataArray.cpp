/*
 * Keeps a table of typed columns whose cells are ints: a number, the bits of a float, the address
 * of an owned text, an object's ID or the address of a parameter. Only the column's format tells
 * how to read a cell, so formats and rows have to change together and each row holds one cell per
 * column. Cell writes report to TouchColumn and row edits clear m_SortState, so that an outdated
 * sort is not relied on. Parameter values go through functions of the behavior library link, which
 * may be absent.
 */
#include "engine/core/ZMDataArray.h"

#include "engine/core/ZMBehaviorLibraryLink.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMPooledNew.h"
#include "foundation/memory/YxMemoryManager.h"

#include <cstring>
#include <string>

ZM_DEFINE_CLASS(ZMDataArray, ZMCID_DATAARRAY, "Array");

namespace {

const ZMGUID kParameterType(0x024D52F1, 0x678223B2);
const char *const kCopyOptions[] = {"Objects", "Data"};
const char *const kDeleteOptions[] = {"Objects"};
constexpr ZMDWORD kDeleteObjects = 1;

// Where column iColumn ends up when the column at iSource is placed before
// the one at iTarget (iTarget may be the column count).
int MovedColumnIndex(int iColumn, int iSource, int iTarget) {
    if (iColumn == iSource)
        return iTarget < iSource ? iTarget : iTarget - 1;
    if (iTarget < iSource && iColumn >= iTarget && iColumn < iSource)
        return iColumn + 1;
    if (iTarget > iSource && iColumn > iSource && iColumn < iTarget)
        return iColumn - 1;
    return iColumn;
}

} // namespace

void ZMDataArray::Register() {
    ZMClassRegisterAssociatedParameter(m_ClassID, kParameterType);
    ZMClassNeedNotificationFrom(m_ClassID, ZMCID_OBJECT);
    ZMClassRegisterDefaultDependencies(m_ClassID, kDeleteObjects, ZM_DEPENDENCIES_DELETE);
}

const char *ZMDataArray::GetDependencies(int iOption, int iMode) {
    if (iMode == ZM_DEPENDENCIES_COPY && iOption >= 0 && iOption < 2)
        return kCopyOptions[iOption];
    if (iMode == ZM_DEPENDENCIES_DELETE && iOption == 0)
        return kDeleteOptions[0];
    return nullptr;
}

// The counts must match the sizes of kCopyOptions and kDeleteOptions and the index limits in
// GetDependencies.
int ZMDataArray::GetDependenciesCount(int iMode) {
    return iMode == ZM_DEPENDENCIES_COPY ? 2 : iMode == ZM_DEPENDENCIES_DELETE ? 1 : 0;
}

// The caller owns the result and frees it with delete[]. Null stays null, while an empty text
// becomes a one-byte copy.
char *ZMDataArrayCopyText(const char *iText) {
    if (!iText)
        return nullptr;
    size_t size = std::strlen(iText) + 1;
    char *copy = new char[size];
    std::memcpy(copy, iText, size);
    return copy;
}

// The name is duplicated because each format deletes its own; a shared pointer would be freed
// twice.
ZMColumnFormat::ZMColumnFormat(const ZMColumnFormat &iOther)
    : m_Name(ZMDataArrayCopyText(iOther.m_Name)), m_Type(iOther.m_Type),
      m_ParameterType(iOther.m_ParameterType), m_SortFunction(iOther.m_SortFunction),
      m_TestFunction(iOther.m_TestFunction) {}

ZMColumnFormat::~ZMColumnFormat() {
    delete[] m_Name;
}

ZMDataArray::ZMDataArray(ZMContext *iContext, const char *iName) : ZMBeObject(iContext, iName) {}

// The parameters the array owns go with it as its dependencies.
ZMDataArray::~ZMDataArray() {
    ClearColumns(FALSE);
}

// Frees what the cell owns according to iType and leaves it 0, so a second release does no harm.
// iType is passed in because SetColumnType releases cells by their old type after the format has
// changed. A parameter is destroyed only on request and only if the array owns it; a shortcut to
// someone else's parameter is merely forgotten.
void ZMDataArray::ReleaseCell(int &ioCell, int iType, BOOL iDestroyParameter) {
    if (iType == ZMARRAYTYPE_STRING)
        delete[] ZMDataArrayCellText(ioCell);
    else if (iType == ZMARRAYTYPE_PARAMETER && iDestroyParameter && OwnsParameter(CellParameter(ioCell)))
        DestroyParameter(CellParameter(ioCell));
    ioCell = 0;
}

// Frees the row but does not take it out of m_Rows; the caller has to drop the pointer. The
// formats must still be in place, since they tell which cells hold texts.
void ZMDataArray::ReleaseRow(ZMDataRow *iRow, BOOL iDestroyParameters) {
    for (int c = 0; c < iRow->Size() && c < m_Formats.Size(); ++c)
        ReleaseCell((*iRow)[c], Type(c), iDestroyParameters);
    ZMPooledDelete(iRow);
}

// Collects the IDs of the owned parameters first, while the cells can still be read, and destroys
// them together at the end. By then the array has no rows, so nothing that runs during the
// destruction can meet a cell with a dead parameter.
void ZMDataArray::Clear(BOOL iDestroyParameters) {
    XArray<ZM_ID> owned;
    for (int c = 0; iDestroyParameters && c < m_Formats.Size(); ++c)
        for (int r = 0; Type(c) == ZMARRAYTYPE_PARAMETER && r < m_Rows.Size(); ++r)
            if (ZMObject *parameter = CellParameter((*m_Rows[r])[c]); OwnsParameter(parameter))
                owned.PushBack(parameter->GetID());
    // FALSE, because the owned parameters are destroyed as one batch below.
    for (int r = 0; r < m_Rows.Size(); ++r)
        ReleaseRow(m_Rows[r], FALSE);
    m_Rows.Clear();
    m_SortState = 0;
    // While the context itself is being destroyed, the parameters are left to it.
    if (owned.Size() > 0 && m_Context && !m_Context->IsDestroying())
        m_Context->DestroyObjects(owned.Begin(), owned.Size());
}

void ZMDataArray::ClearColumns(BOOL iDestroyParameters) {
    // The rows have to go before the formats, because releasing a cell needs the type of its
    // column.
    Clear(iDestroyParameters);
    for (int c = 0; c < m_Formats.Size(); ++c)
        delete m_Formats[c];
    m_Formats.Clear();
}

// A change in another column does not disturb the row order, so only the sorted column drops the
// sort.
void ZMDataArray::TouchColumn(int iColumn) {
    if (iColumn == m_SortedColumn)
        m_SortState = 0;
}

// Columns

void ZMDataArray::InsertColumn(int iPosition, ZM_ARRAYTYPE iType, const char *iName, ZMGUID iParameterType) {
    // A position at or past the column count is refused; a negative one appends, which is also the
    // only way to add the first column.
    if (!iName || iPosition >= m_Formats.Size())
        return;
    if (iPosition < 0)
        iPosition = m_Formats.Size();
    ZMColumnFormat *format = new ZMColumnFormat;
    format->m_Name = ZMDataArrayCopyText(iName);
    format->SetType(iType);
    if (iType == ZMARRAYTYPE_PARAMETER)
        format->m_ParameterType = iParameterType;
    // The format goes in before the cells, because NewCell is asked for a cell of the column at
    // iPosition and has to find the new one there.
    m_Formats.Insert(m_Formats.Begin() + iPosition, format);
    for (int r = 0; r < m_Rows.Size(); ++r)
        m_Rows[r]->Insert(m_Rows[r]->Begin() + iPosition, NewCell(iPosition));
    // The sorted and key columns follow their cells, or the sort shortcut
    // and the key's uniqueness would answer for another column.
    if (iPosition <= m_SortedColumn)
        ++m_SortedColumn;
    if (m_KeyColumn >= 0 && iPosition <= m_KeyColumn)
        ++m_KeyColumn;
}

void ZMDataArray::RemoveColumn(int iColumn) {
    if (!ValidColumn(iColumn))
        return;
    // The sorted column's number matters only while a sort is in force. With the sort on column 3,
    // removing column 1 makes it 2, and removing column 3 ends the sort.
    if (m_SortState != 0) {
        if (iColumn == m_SortedColumn)
            m_SortState = 0;
        else if (iColumn < m_SortedColumn)
            --m_SortedColumn;
    }
    if (iColumn < m_KeyColumn)
        --m_KeyColumn;
    int type = Type(iColumn);
    // Cells are released by their type before the format is deleted, and the remaining cells of
    // each row close up just as the formats do.
    for (int r = 0; r < m_Rows.Size(); ++r) {
        ReleaseCell((*m_Rows[r])[iColumn], type);
        m_Rows[r]->RemoveAt(m_Rows[r]->Begin() + iColumn);
    }
    delete m_Formats[iColumn];
    m_Formats.RemoveAt(m_Formats.Begin() + iColumn);
}

// Places the source column before iDestination, or at the end for -1. Row order does not change,
// so the sort stays valid once the column numbers are adjusted.
void ZMDataArray::MoveColumn(int iSource, int iDestination) {
    int count = m_Formats.Size();
    if (!ValidColumn(iSource) || iDestination < -1 || iDestination >= count)
        return;
    int target = iDestination < 0 ? count : iDestination;
    // Placing a column before itself or before its right neighbour changes nothing.
    if (target == iSource || target == iSource + 1)
        return;
    m_SortedColumn = MovedColumnIndex(m_SortedColumn, iSource, target);
    if (m_KeyColumn >= 0)
        m_KeyColumn = MovedColumnIndex(m_KeyColumn, iSource, target);
    ZMColumnFormat *format = m_Formats[iSource];
    m_Formats.Insert(m_Formats.Begin() + target, format);
    // The insertion has pushed the source one place on if it landed before it. Moving 3 before 1
    // leaves the old entry at 4, while moving 1 before 4 leaves it at 1. Only the extra pointer is
    // dropped; the format itself lives on.
    m_Formats.RemoveAt(m_Formats.Begin() + (target < iSource ? iSource + 1 : iSource));
    for (int r = 0; r < m_Rows.Size(); ++r) {
        ZMDataRow &row = *m_Rows[r];
        row.Insert(row.Begin() + target, row[iSource]);
        row.RemoveAt(row.Begin() + (target < iSource ? iSource + 1 : iSource));
    }
}

void ZMDataArray::SetColumnName(int iColumn, const char *iName) {
    if (!ValidColumn(iColumn))
        return;
    delete[] m_Formats[iColumn]->m_Name;
    m_Formats[iColumn]->m_Name = ZMDataArrayCopyText(iName);
}

// Returns the array's own text, which is valid only until the column is renamed or removed.
char *ZMDataArray::GetColumnName(int iColumn) const {
    return ValidColumn(iColumn) ? m_Formats[iColumn]->m_Name : nullptr;
}

ZM_ARRAYTYPE ZMDataArray::GetColumnType(int iColumn) const {
    return ValidColumn(iColumn) ? static_cast<ZM_ARRAYTYPE>(Type(iColumn)) : static_cast<ZM_ARRAYTYPE>(0);
}

ZMGUID ZMDataArray::GetColumnParameterGuid(int iColumn) const {
    return ValidColumn(iColumn) ? m_Formats[iColumn]->m_ParameterType : ZMGUID();
}

// -1 means no key column. Values already in the column are not compared; SetElementStringValue
// tests later writes.
void ZMDataArray::SetKeyColumn(int iColumn) {
    if (iColumn >= -1 && iColumn < m_Formats.Size())
        m_KeyColumn = iColumn;
}

namespace {

// Fetches one function of the behavior library link, or null when no link is installed, so callers
// have to test the result before calling it.
template <class Member> Member Service(Member ZMBehaviorLibraryLink::*iMember) {
    const ZMBehaviorLibraryLink *link = ZMGetBehaviorLibraryLink();
    return link ? link->*iMember : nullptr;
}

// The cell converted between the plain types; texts are copied, never shared.
int ConvertPlainCell(int iCell, int iFrom, int iTo) {
    const char *text = ZMDataArrayCellText(iCell);
    switch (iTo) {
    case ZMARRAYTYPE_INT:
        return iFrom == ZMARRAYTYPE_FLOAT    ? static_cast<int>(ZMDataArrayCellFloat(iCell))
               : iFrom == ZMARRAYTYPE_STRING ? (text ? std::atoi(text) : 0)
                                             : 0;
    case ZMARRAYTYPE_FLOAT:
        return iFrom == ZMARRAYTYPE_INT ? ZMDataArrayFloatCell(static_cast<float>(iCell))
               : iFrom == ZMARRAYTYPE_STRING
                   ? ZMDataArrayFloatCell(text ? static_cast<float>(std::atof(text)) : 0.0f)
                   : 0;
    default:
        return 0;
    }
}

// The value of a parameter as a cell of the type: its value when the
// parameter holds that kind of value, else 0 ("" for texts).
int ParameterToCell(ZMObject *iParameter, int iTo) {
    const int kind = ZMDataArrayParameterKind(reinterpret_cast<int>(iParameter));
    int size = 0;
    const void *data = ZMDataArrayParameterData(reinterpret_cast<int>(iParameter), &size);
    if (iTo == ZMARRAYTYPE_STRING)
        return ZMDataArrayTextCell(ZMDataArrayCopyText(
            kind == ZMPARAMETERVALUE_STRING && data ? static_cast<const char *>(data) : ""));
    int cell = 0;
    if (kind == iTo && data && size >= 4)
        std::memcpy(&cell, data, sizeof cell);
    return cell;
}

} // namespace

// The column's format must already carry the new type, while iFrom names the old one. The old cell
// is only read; SetColumnType releases it afterwards.
int ZMDataArray::ConvertCell(int iCell, int iFrom, int iColumn) const {
    const int to = Type(iColumn);
    if (iFrom == ZMARRAYTYPE_PARAMETER)
        return ParameterToCell(CellParameter(iCell), to);
    if (to != ZMARRAYTYPE_PARAMETER)
        return ConvertPlainCell(iCell, iFrom, to);
    ZMObject *parameter = NewParameter(iColumn);
    if (!parameter)
        return 0;
    if (iFrom == ZMARRAYTYPE_STRING) {
        auto text = Service(&ZMBehaviorLibraryLink::SetParameterStringValue);
        if (text && ZMDataArrayCellText(iCell))
            text(parameter, ZMDataArrayCellText(iCell));
    } else if (ZMDataArrayParameterKind(ParameterCell(parameter)) == iFrom) {
        auto set = Service(&ZMBehaviorLibraryLink::SetParameterValue);
        if (set)
            set(parameter, &iCell, sizeof iCell);
    }
    return ParameterCell(parameter);
}

void ZMDataArray::SetColumnType(int iColumn, ZM_ARRAYTYPE iType, ZMGUID iParameterType) {
    if (!ValidColumn(iColumn))
        return;
    ZMColumnFormat *format = m_Formats[iColumn];
    int from = format->m_Type;
    if (from == iType && (iType != ZMARRAYTYPE_PARAMETER || format->m_ParameterType == iParameterType))
        return;
    format->SetType(iType);
    format->m_ParameterType = iType == ZMARRAYTYPE_PARAMETER ? iParameterType : ZMGUID();
    if (from == iType) {
        // The array's own parameters take the new type in place.
        auto retype = Service(&ZMBehaviorLibraryLink::SetParameterGuid);
        // Shortcuts keep their type, since those parameters belong to others.
        for (int r = 0; retype && r < m_Rows.Size(); ++r)
            if (ZMObject *parameter = CellParameter((*m_Rows[r])[iColumn]); OwnsParameter(parameter))
                retype(parameter, iParameterType);
        TouchColumn(iColumn);
        return;
    }
    for (int r = 0; r < m_Rows.Size(); ++r) {
        int &cell = (*m_Rows[r])[iColumn];
        // Conversion comes before the release because it reads the old text or parameter. The
        // release uses the old type, as the format already names the new one.
        int converted = ConvertCell(cell, from, iColumn);
        ReleaseCell(cell, from);
        cell = converted;
    }
    TouchColumn(iColumn);
}

// Rows

ZMDataRow *ZMDataArray::InsertRow(int iPosition) {
    if (iPosition < -1 || iPosition > m_Rows.Size())
        return nullptr;
    ZMDataRow *row = ZMPooledNew<ZMDataRow>();
    if (!row)
        return nullptr;
    row->Resize(m_Formats.Size());
    for (int c = 0; c < m_Formats.Size(); ++c)
        (*row)[c] = NewCell(c);
    m_Rows.Insert(m_Rows.Begin() + (iPosition < 0 ? m_Rows.Size() : iPosition), row);
    m_SortState = 0;
    return row;
}

void ZMDataArray::RemoveRow(int iRow) {
    if (!ValidRow(iRow))
        return;
    // The row is freed first, then its pointer leaves the list.
    ReleaseRow(m_Rows[iRow]);
    m_Rows.EraseAt(iRow);
    m_SortState = 0;
}

void ZMDataArray::MoveRow(int iSource, int iDestination) {
    int count = m_Rows.Size();
    if (!ValidRow(iSource) || iDestination < -1 || iDestination >= count)
        return;
    int target = iDestination < 0 ? count : iDestination;
    if (target == iSource || target == iSource + 1)
        return;
    ZMDataRow *row = m_Rows[iSource];
    m_Rows.Insert(m_Rows.Begin() + target, row);
    // As with columns, the source has moved on by one if the insertion landed before it. For rows
    // A B C, moving 0 to 2 gives A B A C and then B A C.
    m_Rows.EraseAt(target < iSource ? iSource + 1 : iSource);
    m_SortState = 0;
}

void ZMDataArray::SwapRows(int iFirst, int iSecond) {
    if (!ValidRow(iFirst) || !ValidRow(iSecond) || iFirst == iSecond)
        return;
    // Only the row pointers change places; no cell is copied.
    std::swap(m_Rows[iFirst], m_Rows[iSecond]);
    m_SortState = 0;
}

ZMDataRow *ZMDataArray::GetRow(int iRow) const {
    return ValidRow(iRow) ? m_Rows[iRow] : nullptr;
}

// Cells

int *ZMDataArray::GetElement(int iRow, int iColumn) const {
    return ValidRow(iRow) && ValidColumn(iColumn) ? &(*m_Rows[iRow])[iColumn] : nullptr;
}

// For a text column iValue is the text itself, ended by a zero; for numbers and object IDs it
// points at 4 bytes. iSize counts only for parameters. A null iValue makes a text cell null but
// leaves a number as it was, and the result is still 1.
int ZMDataArray::SetElementValue(int iRow, int iColumn, void *iValue, int iSize) {
    int *cell = GetElement(iRow, iColumn);
    if (!cell)
        return 0;
    int type = Type(iColumn);
    if (type == ZMARRAYTYPE_STRING) {
        ReleaseCell(*cell, type);
        *cell = ZMDataArrayTextCell(ZMDataArrayCopyText(static_cast<const char *>(iValue)));
    } else if (type == ZMARRAYTYPE_PARAMETER) {
        auto set = Service(&ZMBehaviorLibraryLink::SetParameterValue);
        if (set && CellParameter(*cell))
            set(CellParameter(*cell), iValue, iSize);
    } else if (iValue) {
        std::memcpy(cell, iValue, sizeof *cell);
    }
    TouchColumn(iColumn);
    return 1;
}

// The cell holds the ID and not the pointer, so a deleted object is noticed by a failed lookup. A
// null object empties the cell.
int ZMDataArray::SetElementObject(int iRow, int iColumn, ZMObject *iObject) {
    int *cell = GetElement(iRow, iColumn);
    if (!cell)
        return 0;
    *cell = iObject ? static_cast<int>(iObject->GetID()) : 0;
    TouchColumn(iColumn);
    return 1;
}

// A plain cell is copied as 4 raw bytes; for a text that is the address of the array's own string,
// which the caller must not free. For a parameter all its bytes are copied, so oValue needs room
// for the parameter's full size.
int ZMDataArray::GetElementValue(int iRow, int iColumn, void *oValue) const {
    int *cell = GetElement(iRow, iColumn);
    if (!cell || !oValue)
        return 0;
    if (Type(iColumn) != ZMARRAYTYPE_PARAMETER) {
        std::memcpy(oValue, cell, sizeof *cell);
        return 1;
    }
    int size = 0;
    if (const void *data = ZMDataArrayParameterData(*cell, &size))
        std::memcpy(oValue, data, size);
    return 1;
}

// A parameter column answers with the object its parameter refers to, an object column with the
// object of the stored ID, other types with null.
ZMObject *ZMDataArray::GetElementObject(int iRow, int iColumn) const {
    int *cell = GetElement(iRow, iColumn);
    if (!cell || !m_Context)
        return nullptr;
    if (Type(iColumn) == ZMARRAYTYPE_PARAMETER)
        return ParameterObject(CellParameter(*cell));
    return Type(iColumn) == ZMARRAYTYPE_OBJECT ? m_Context->GetObject(static_cast<ZM_ID>(*cell)) : nullptr;
}

int ZMDataArray::GetElementStringValue(int iRow, int iColumn, char *oBuffer) const {
    int *cell = GetElement(iRow, iColumn);
    return cell ? GetStringValue(*cell, iColumn, oBuffer) : 0;
}

namespace {

// The size includes the terminator, so Cube gives 5 and 0 means no text. With a null buffer it
// only measures, which lets a caller ask for the size, allocate and call again.
int PutText(const char *iText, char *oBuffer) {
    if (!iText)
        return 0;
    int size = static_cast<int>(std::strlen(iText)) + 1;
    if (oBuffer)
        std::memcpy(oBuffer, iText, size);
    return size;
}

} // namespace

int ZMDataArray::GetStringValue(int iValue, int iColumn, char *oBuffer) const {
    if (!ValidColumn(iColumn))
        return 0;
    // Enough for the largest float: 39 digits, a sign, a point and four decimals.
    char text[64];
    switch (Type(iColumn)) {
    case ZMARRAYTYPE_INT:
        std::snprintf(text, sizeof text, "%d", iValue);
        return PutText(text, oBuffer);
    case ZMARRAYTYPE_FLOAT:
        std::snprintf(text, sizeof text, "%.4f", ZMDataArrayCellFloat(iValue));
        return PutText(text, oBuffer);
    case ZMARRAYTYPE_STRING:
        return PutText(ZMDataArrayCellText(iValue), oBuffer);
    case ZMARRAYTYPE_OBJECT: {
        // An ID whose object no longer exists yields 0 and leaves the buffer alone.
        ZMObject *object = m_Context ? m_Context->GetObject(static_cast<ZM_ID>(iValue)) : nullptr;
        return object ? PutText(object->GetName(), oBuffer) : 0;
    }
    default:
        break;
    }
    ZMObject *parameter = CellParameter(iValue);
    if (!parameter)
        return PutText("Error : Parameter Deleted", oBuffer);
    if (OwnsParameter(parameter))
        return ParameterString(parameter, oBuffer);
    // A shortcut shows its text in brackets.
    const int size = ParameterString(parameter, nullptr);
    if (size <= 0)
        return PutText("(N/A)", oBuffer);
    // The size counts the terminator, so the text is rebuilt from its C string before the bracket
    // is added; otherwise a zero would stand before the closing bracket. A shortcut showing 5
    // comes out as (5), size 4.
    std::string shown(size, '\0');
    ParameterString(parameter, shown.data());
    return PutText(("(" + std::string(shown.c_str()) + ")").c_str(), oBuffer);
}

ZMObject *ZMDataArray::ObjectNamed(const char *iName) const {
    return m_Context && iName ? m_Context->GetObjectByName(iName) : nullptr;
}

// Writes the text in the column's type without testing the key. iText must not be null, since atoi
// and atof read it directly.
void ZMDataArray::StoreField(int iRow, int iColumn, const char *iText) {
    int *cell = GetElement(iRow, iColumn);
    if (!cell)
        return;
    int type = Type(iColumn);
    // The parameter stays and only takes a new value, so the cell is not released here.
    if (type == ZMARRAYTYPE_PARAMETER) {
        auto text = Service(&ZMBehaviorLibraryLink::SetParameterStringValue);
        if (text && CellParameter(*cell))
            text(CellParameter(*cell), iText);
        TouchColumn(iColumn);
        return;
    }
    ReleaseCell(*cell, type);
    switch (type) {
    case ZMARRAYTYPE_INT:
        *cell = std::atoi(iText);
        break;
    case ZMARRAYTYPE_FLOAT:
        *cell = ZMDataArrayFloatCell(static_cast<float>(std::atof(iText)));
        break;
    case ZMARRAYTYPE_STRING:
        *cell = ZMDataArrayTextCell(ZMDataArrayCopyText(iText));
        break;
    case ZMARRAYTYPE_OBJECT: {
        // A name that no object bears stores 0, the empty reference.
        ZMObject *object = ObjectNamed(iText);
        *cell = object ? static_cast<int>(object->GetID()) : 0;
        break;
    }
    default:
        break;
    }
    TouchColumn(iColumn);
}

int ZMDataArray::SetElementStringValue(int iRow, int iColumn, const char *iText) {
    int *cell = GetElement(iRow, iColumn);
    if (!cell || !iText)
        return 0;
    int type = Type(iColumn);
    // The key is parsed the same way as in StoreField, so the search looks for exactly the value
    // that would be stored.
    if (iColumn == m_KeyColumn && type <= ZMARRAYTYPE_STRING) {
        int key = 0;
        if (type == ZMARRAYTYPE_INT)
            key = std::atoi(iText);
        else if (type == ZMARRAYTYPE_FLOAT)
            key = ZMDataArrayFloatCell(static_cast<float>(std::atof(iText)));
        void *value = type == ZMARRAYTYPE_STRING ? const_cast<char *>(iText) : static_cast<void *>(&key);
        int size = type == ZMARRAYTYPE_STRING ? static_cast<int>(std::strlen(iText)) + 1 : 4;
        // Keys stay unique: with 1, 2, 3 in the rows, writing 1 to row 2 finds row 0 and is
        // refused with 0. Writing 1 to row 0 finds the row itself, and since no later row holds
        // it, the answer is 1 with nothing to store.
        int first = FindRowIndex(iColumn, ZMEQUAL, value, size, 0);
        if (first >= 0 && first != iRow)
            return 0;
        if (first == iRow)
            return FindRowIndex(iColumn, ZMEQUAL, value, size, iRow + 1) < 0 ? 1 : 0;
    }
    StoreField(iRow, iColumn, iText);
    if (type == ZMARRAYTYPE_STRING)
        YxMemoryManager::Instance()->CountUnsharedString();
    // Object and parameter columns answer 0 even though the text was stored, so 0 does not prove
    // that the cell is unchanged.
    return type == ZMARRAYTYPE_OBJECT || type == ZMARRAYTYPE_PARAMETER ? 0 : 1;
}

// An estimate in 4-byte units on top of the base object. With 3 columns, 10 rows and a capacity of
// 16 it adds 36 + 4 * (50 + 18 + 16) = 372 bytes. The lengths of texts are not counted.
int ZMDataArray::GetMemoryOccupation() {
    int columns = m_Formats.Size();
    int size = ZMBeObject::GetMemoryOccupation() + 32 + (columns > 0 ? 4 : 0);
    return size + 4 * (m_Rows.Size() * (columns + 2) + 6 * columns + m_Rows.Capacity());
}

// Empties object cells whose ID no longer leads to an object. Without a context no ID can be
// looked up, so all of them are emptied.
void ZMDataArray::CheckPostDeletion() {
    for (int c = 0; c < m_Formats.Size(); ++c) {
        if (Type(c) != ZMARRAYTYPE_OBJECT)
            continue;
        for (int r = 0; r < m_Rows.Size(); ++r) {
            int &cell = (*m_Rows[r])[c];
            if (cell && !(m_Context && m_Context->GetObject(static_cast<ZM_ID>(cell))))
                cell = 0;
        }
    }
}
