#include "engine/core/ZMDataArray.h"

#include "engine/core/ZMContext.h"

#include <cstring>

ZM_DEFINE_CLASS(ZMDataArray, ZMCID_DATAARRAY, "Array");

namespace {

const ZMGUID kParameterType(0x024D52F1, 0x678223B2);
const char *const kCopyOptions[] = {"Objects", "Data"};
const char *const kDeleteOptions[] = {"Objects"};
constexpr ZMDWORD kDeleteObjects = 1;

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

int ZMDataArray::GetDependenciesCount(int iMode) {
    return iMode == ZM_DEPENDENCIES_COPY ? 2 : iMode == ZM_DEPENDENCIES_DELETE ? 1 : 0;
}

char *ZMDataArrayCopyText(const char *iText) {
    if (!iText)
        return nullptr;
    size_t size = std::strlen(iText) + 1;
    char *copy = new char[size];
    std::memcpy(copy, iText, size);
    return copy;
}

ZMColumnFormat::ZMColumnFormat(const ZMColumnFormat &iOther)
    : m_Name(ZMDataArrayCopyText(iOther.m_Name)), m_Type(iOther.m_Type),
      m_ParameterType(iOther.m_ParameterType), m_SortFunction(iOther.m_SortFunction),
      m_TestFunction(iOther.m_TestFunction) {}

ZMColumnFormat::~ZMColumnFormat() {
    delete[] m_Name;
}

ZMDataArray::ZMDataArray(ZMContext *iContext, const char *iName) : ZMBeObject(iContext, iName) {}

ZMDataArray::~ZMDataArray() {
    ClearColumns();
}

void ZMDataArray::ReleaseCell(int &ioCell, int iType) {
    if (iType == ZMARRAYTYPE_STRING)
        delete[] ZMDataArrayCellText(ioCell);
    ioCell = 0;
}

void ZMDataArray::ReleaseRow(ZMDataRow *iRow) {
    for (int c = 0; c < iRow->Size() && c < m_Formats.Size(); ++c)
        ReleaseCell((*iRow)[c], Type(c));
    delete iRow;
}

void ZMDataArray::Clear(BOOL) {
    for (int r = 0; r < m_Rows.Size(); ++r)
        ReleaseRow(m_Rows[r]);
    m_Rows.Clear();
    m_SortState = 0;
}

void ZMDataArray::ClearColumns() {
    Clear(TRUE);
    for (int c = 0; c < m_Formats.Size(); ++c)
        delete m_Formats[c];
    m_Formats.Clear();
}

void ZMDataArray::TouchColumn(int iColumn) {
    if (iColumn == m_SortedColumn)
        m_SortState = 0;
}

// Columns

void ZMDataArray::InsertColumn(int iPosition, ZM_ARRAYTYPE iType, const char *iName, ZMGUID iParameterType) {
    if (!iName || iPosition >= m_Formats.Size())
        return;
    if (iPosition < 0)
        iPosition = m_Formats.Size();
    ZMColumnFormat *format = new ZMColumnFormat;
    format->m_Name = ZMDataArrayCopyText(iName);
    format->SetType(iType);
    if (iType == ZMARRAYTYPE_PARAMETER)
        format->m_ParameterType = iParameterType;
    m_Formats.Insert(m_Formats.Begin() + iPosition, format);
    for (int r = 0; r < m_Rows.Size(); ++r)
        m_Rows[r]->Insert(m_Rows[r]->Begin() + iPosition, 0);
}

void ZMDataArray::RemoveColumn(int iColumn) {
    if (!ValidColumn(iColumn))
        return;
    if (m_SortState != 0) {
        if (iColumn == m_SortedColumn)
            m_SortState = 0;
        else if (iColumn < m_SortedColumn)
            --m_SortedColumn;
    }
    if (iColumn < m_KeyColumn)
        --m_KeyColumn;
    int type = Type(iColumn);
    for (int r = 0; r < m_Rows.Size(); ++r) {
        ReleaseCell((*m_Rows[r])[iColumn], type);
        m_Rows[r]->RemoveAt(m_Rows[r]->Begin() + iColumn);
    }
    delete m_Formats[iColumn];
    m_Formats.RemoveAt(m_Formats.Begin() + iColumn);
}

void ZMDataArray::MoveColumn(int iSource, int iDestination) {
    int count = m_Formats.Size();
    if (!ValidColumn(iSource) || iDestination < -1 || iDestination >= count)
        return;
    int target = iDestination < 0 ? count : iDestination;
    if (target == iSource || target == iSource + 1)
        return;
    ZMColumnFormat *format = m_Formats[iSource];
    m_Formats.Insert(m_Formats.Begin() + target, format);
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

char *ZMDataArray::GetColumnName(int iColumn) const {
    return ValidColumn(iColumn) ? m_Formats[iColumn]->m_Name : nullptr;
}

ZM_ARRAYTYPE ZMDataArray::GetColumnType(int iColumn) const {
    return ValidColumn(iColumn) ? static_cast<ZM_ARRAYTYPE>(Type(iColumn)) : static_cast<ZM_ARRAYTYPE>(0);
}

ZMGUID ZMDataArray::GetColumnParameterGuid(int iColumn) const {
    return ValidColumn(iColumn) ? m_Formats[iColumn]->m_ParameterType : ZMGUID();
}

void ZMDataArray::SetKeyColumn(int iColumn) {
    if (iColumn >= -1 && iColumn < m_Formats.Size())
        m_KeyColumn = iColumn;
}

namespace {

// The cell converted between the plain types; texts are copied, never shared.
int ConvertCell(int iCell, int iFrom, int iTo) {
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

} // namespace

void ZMDataArray::SetColumnType(int iColumn, ZM_ARRAYTYPE iType, ZMGUID iParameterType) {
    if (!ValidColumn(iColumn))
        return;
    ZMColumnFormat *format = m_Formats[iColumn];
    int from = format->m_Type;
    if (from == iType && (iType != ZMARRAYTYPE_PARAMETER || format->m_ParameterType == iParameterType))
        return;
    format->SetType(iType);
    format->m_ParameterType = iType == ZMARRAYTYPE_PARAMETER ? iParameterType : ZMGUID();
    if (from == iType)
        return;
    for (int r = 0; r < m_Rows.Size(); ++r) {
        int &cell = (*m_Rows[r])[iColumn];
        int converted = ConvertCell(cell, from, iType);
        ReleaseCell(cell, from);
        cell = converted;
    }
    TouchColumn(iColumn);
}

// Rows

ZMDataRow *ZMDataArray::InsertRow(int iPosition) {
    if (iPosition < -1 || iPosition > m_Rows.Size())
        return nullptr;
    ZMDataRow *row = new ZMDataRow;
    row->Resize(m_Formats.Size());
    row->Fill(0);
    m_Rows.Insert(m_Rows.Begin() + (iPosition < 0 ? m_Rows.Size() : iPosition), row);
    m_SortState = 0;
    return row;
}

void ZMDataArray::RemoveRow(int iRow) {
    if (!ValidRow(iRow))
        return;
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
    m_Rows.EraseAt(target < iSource ? iSource + 1 : iSource);
    m_SortState = 0;
}

void ZMDataArray::SwapRows(int iFirst, int iSecond) {
    if (!ValidRow(iFirst) || !ValidRow(iSecond) || iFirst == iSecond)
        return;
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

int ZMDataArray::SetElementValue(int iRow, int iColumn, void *iValue, int) {
    int *cell = GetElement(iRow, iColumn);
    if (!cell)
        return 0;
    int type = Type(iColumn);
    if (type == ZMARRAYTYPE_STRING) {
        ReleaseCell(*cell, type);
        *cell = ZMDataArrayTextCell(ZMDataArrayCopyText(static_cast<const char *>(iValue)));
    } else if (type != ZMARRAYTYPE_PARAMETER && iValue) {
        std::memcpy(cell, iValue, sizeof *cell);
    }
    TouchColumn(iColumn);
    return 1;
}

int ZMDataArray::SetElementObject(int iRow, int iColumn, ZMObject *iObject) {
    int *cell = GetElement(iRow, iColumn);
    if (!cell)
        return 0;
    *cell = iObject ? static_cast<int>(iObject->GetID()) : 0;
    TouchColumn(iColumn);
    return 1;
}

int ZMDataArray::GetElementValue(int iRow, int iColumn, void *oValue) const {
    int *cell = GetElement(iRow, iColumn);
    if (!cell || !oValue)
        return 0;
    std::memcpy(oValue, cell, sizeof *cell);
    return 1;
}

ZMObject *ZMDataArray::GetElementObject(int iRow, int iColumn) const {
    int *cell = GetElement(iRow, iColumn);
    if (!cell || Type(iColumn) != ZMARRAYTYPE_OBJECT || !m_Context)
        return nullptr;
    return m_Context->GetObject(static_cast<ZM_ID>(*cell));
}

int ZMDataArray::GetElementStringValue(int iRow, int iColumn, char *oBuffer) const {
    int *cell = GetElement(iRow, iColumn);
    return cell ? GetStringValue(*cell, iColumn, oBuffer) : 0;
}

namespace {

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
        ZMObject *object = m_Context ? m_Context->GetObject(static_cast<ZM_ID>(iValue)) : nullptr;
        return object ? PutText(object->GetName(), oBuffer) : 0;
    }
    default:
        return PutText("Error : Parameter Deleted", oBuffer);
    }
}

ZMObject *ZMDataArray::ObjectNamed(const char *iName) const {
    return m_Context && iName ? m_Context->GetObjectByName(iName) : nullptr;
}

void ZMDataArray::StoreField(int iRow, int iColumn, const char *iText) {
    int *cell = GetElement(iRow, iColumn);
    if (!cell)
        return;
    int type = Type(iColumn);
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
    if (iColumn == m_KeyColumn && type <= ZMARRAYTYPE_STRING) {
        int key = 0;
        if (type == ZMARRAYTYPE_INT)
            key = std::atoi(iText);
        else if (type == ZMARRAYTYPE_FLOAT)
            key = ZMDataArrayFloatCell(static_cast<float>(std::atof(iText)));
        void *value = type == ZMARRAYTYPE_STRING ? const_cast<char *>(iText) : static_cast<void *>(&key);
        int size = type == ZMARRAYTYPE_STRING ? static_cast<int>(std::strlen(iText)) + 1 : 4;
        int first = FindRowIndex(iColumn, ZMEQUAL, value, size, 0);
        if (first >= 0 && first != iRow)
            return 0;
        if (first == iRow)
            return FindRowIndex(iColumn, ZMEQUAL, value, size, iRow + 1) < 0 ? 1 : 0;
    }
    StoreField(iRow, iColumn, iText);
    return type == ZMARRAYTYPE_OBJECT || type == ZMARRAYTYPE_PARAMETER ? 0 : 1;
}

int ZMDataArray::GetMemoryOccupation() {
    int columns = m_Formats.Size();
    int size = ZMBeObject::GetMemoryOccupation() + 32 + (columns > 0 ? 4 : 0);
    return size + 4 * (m_Rows.Size() * (columns + 2) + 6 * columns + m_Rows.Capacity());
}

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

BOOL ZMDataArray::IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) {
    ZM_ID id = iObject ? iObject->GetID() : 0;
    if (iObject)
        for (int c = 0; c < m_Formats.Size(); ++c)
            if (Type(c) == ZMARRAYTYPE_OBJECT && FindRowIndex(c, ZMEQUAL, &id, 4, 0) >= 0)
                return TRUE;
    return ZMBeObject::IsObjectUsed(iObject, iClass);
}
