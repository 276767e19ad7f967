// Tests, comparisons, sorting and column arithmetic of data arrays.

#include "engine/core/ZMContext.h"
#include "engine/core/ZMDataArray.h"
#include "engine/core/ZMGroup.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace {

// The comparison state searches and sorts share (they are not re-entrant).
int g_Column = 0;
int g_Operator = 0;
const void *g_Key = nullptr;
int g_KeySize = 0;
BOOL g_Ascending = TRUE;

// Callers pass the address of a row pointer, not of a row, which is why there are two
// dereferences. The column comes from g_Column, so that must be set before a comparison runs.
int RowCell(const void *iRow) {
    return (**static_cast<ZMDataRow *const *>(iRow))[g_Column];
}

// A cell without text yields a literal instead of null, because strcmp must not be given a null
// pointer.
const char *AsText(int iCell) {
    const char *text = ZMDataArrayCellText(iCell);
    return text ? text : "";
}

int Directed(int iDifference) {
    return g_Ascending ? iDifference : -iDifference;
}

// The subtraction is done in 64 bits because an int difference can overflow: -2147483648 against 1
// gives -2147483649, which still sorts as lesser here. Just the sign is passed on.
int SortInt(const void *iFirst, const void *iSecond) {
    long long difference = static_cast<long long>(RowCell(iFirst)) - RowCell(iSecond);
    return Directed(difference > 0 ? 1 : difference < 0 ? -1 : 0);
}

int SortFloat(const void *iFirst, const void *iSecond) {
    float difference = ZMDataArrayCellFloat(RowCell(iFirst)) - ZMDataArrayCellFloat(RowCell(iSecond));
    return Directed(difference > 0 ? 1 : difference < 0 ? -1 : 0);
}

int SortText(const void *iFirst, const void *iSecond) {
    return Directed(std::strcmp(AsText(RowCell(iFirst)), AsText(RowCell(iSecond))));
}

// Calls every pair equal, for column types that have no order.
int SortNone(const void *, const void *) {
    return 0;
}

// The values compared over the shorter of the two sizes.
int SortParameter(const void *iFirst, const void *iSecond) {
    // A value that begins with the whole of the other counts as equal to it: 4 bytes against 8
    // compares the first 4. The result is also 0 when either side has no data.
    int firstSize = 0, secondSize = 0;
    const void *first = ZMDataArrayParameterData(RowCell(iFirst), &firstSize);
    const void *second = ZMDataArrayParameterData(RowCell(iSecond), &secondSize);
    const int size = firstSize < secondSize ? firstSize : secondSize;
    return Directed(first && second && size > 0 ? std::memcmp(first, second, size) : 0);
}

// The text and parameter tests pass a strcmp or memcmp result with 0 as the key, so ZMLESSER there
// means that the cell comes before the key. An operator outside the six matches nothing.
template <class T> BOOL Compare(T iValue, T iKey) {
    switch (g_Operator) {
    case ZMEQUAL:
        return iValue == iKey;
    case ZMNOTEQUAL:
        return iValue != iKey;
    case ZMLESSER:
        return iValue < iKey;
    case ZMLESSEREQUAL:
        return iValue <= iKey;
    case ZMGREATER:
        return iValue > iKey;
    case ZMGREATEREQUAL:
        return iValue >= iKey;
    default:
        return FALSE;
    }
}

// The key arrives as an untyped pointer that may not be aligned for T, so its bytes are copied
// rather than read through a cast. The caller must have checked the pointer and the size.
template <class T> T KeyAs() {
    T key;
    std::memcpy(&key, g_Key, sizeof key);
    return key;
}

// KeyAs reads 4 bytes, so a missing or shorter key fails the test under every operator, ZMNOTEQUAL
// included.
BOOL TestInt(const int *iCell) {
    return g_Key && g_KeySize >= 4 && Compare<int>(*iCell, KeyAs<int>());
}

BOOL TestFloat(const int *iCell) {
    return g_Key && g_KeySize >= 4 && Compare<float>(ZMDataArrayCellFloat(*iCell), KeyAs<float>());
}

// The size merely has to be positive and does not limit the comparison: strcmp runs to the
// terminator, so the key must be null-terminated.
BOOL TestText(const int *iCell) {
    const char *key = g_Key ? static_cast<const char *>(g_Key) : "";
    return g_KeySize > 0 && Compare<int>(std::strcmp(AsText(*iCell), key), 0);
}

BOOL TestNone(const int *) {
    return FALSE;
}

// A 12-byte cell and a 4-byte key are compared over 4 bytes, so the cell is equal if it starts
// with the key. The order is that of the bytes, not of numbers stored in them. Without data on
// both sides the test fails under every operator.
BOOL TestParameter(const int *iCell) {
    int size = 0;
    const void *value = ZMDataArrayParameterData(*iCell, &size);
    if (size > g_KeySize)
        size = g_KeySize;
    return value && g_Key && size > 0 && Compare<int>(std::memcmp(value, g_Key, size), 0);
}

// An unknown operator also returns iUnchanged. Float division by zero is carried out and gives an
// infinity or NaN.
template <class T> T Apply(T iFirst, int iOperator, T iSecond, T iUnchanged) {
    switch (iOperator) {
    case ZMADD:
        return iFirst + iSecond;
    case ZMSUB:
        return iFirst - iSecond;
    case ZMMUL:
        return iFirst * iSecond;
    case ZMDIV:
        // An integer division by zero would end the program: the cell stays.
        return iSecond == T(0) && std::is_integral_v<T> ? iUnchanged : iFirst / iSecond;
    default:
        return iUnchanged;
    }
}

// Cells are ints whatever the column holds, so float operands are converted on the way in and the
// result on the way out. Every type but ZMARRAYTYPE_INT is treated as float, so callers must turn
// the others away first. 7 ZMDIV 2 gives 3 in an int column and 3.5 in a float one.
int Operate(int iType, int iFirst, int iOperator, int iSecond) {
    if (iType == ZMARRAYTYPE_INT)
        return Apply<int>(iFirst, iOperator, iSecond, iFirst);
    return ZMDataArrayFloatCell(Apply<float>(ZMDataArrayCellFloat(iFirst), iOperator,
                                             ZMDataArrayCellFloat(iSecond), ZMDataArrayCellFloat(iFirst)));
}

} // namespace

// Binds the comparison and the test to the type once, so that searches and sorts need not look at
// the type again. The three fields must change together. Object cells are compared as plain
// integers.
void ZMColumnFormat::SetType(int iType) {
    m_Type = iType;
    switch (iType) {
    case ZMARRAYTYPE_INT:
    case ZMARRAYTYPE_OBJECT:
        m_SortFunction = SortInt;
        m_TestFunction = TestInt;
        break;
    case ZMARRAYTYPE_FLOAT:
        m_SortFunction = SortFloat;
        m_TestFunction = TestFloat;
        break;
    case ZMARRAYTYPE_STRING:
        m_SortFunction = SortText;
        m_TestFunction = TestText;
        break;
    case ZMARRAYTYPE_PARAMETER:
        m_SortFunction = SortParameter;
        m_TestFunction = TestParameter;
        break;
    default:
        m_SortFunction = SortNone;
        m_TestFunction = TestNone;
        break;
    }
}

// Must run before the first PassesTest of a walk. It keeps the key's pointer, not a copy, so the
// key has to stay valid until the walk ends.
void ZMDataArray::PrepareTest(int iColumn, ZM_COMPOPERATOR iOperator, void *iKey, int iSize) {
    g_Column = iColumn;
    g_Operator = iOperator;
    g_Key = iKey;
    g_KeySize = iSize;
}

// Checks neither index; each caller validates the column and keeps the row in range.
BOOL ZMDataArray::PassesTest(int iRow, int iColumn) const {
    return m_Formats[iColumn]->m_TestFunction(&(*m_Rows[iRow])[iColumn]);
}

// The start row is itself tested, so to find the next match pass the last result plus 1. A start
// beyond the last row gives -1.
int ZMDataArray::FindRowIndex(int iColumn, ZM_COMPOPERATOR iOperator, void *iKey, int iSize, int iStartRow) {
    if (!ValidColumn(iColumn) || iStartRow < 0)
        return -1;
    PrepareTest(iColumn, iOperator, iKey, iSize);
    for (int r = iStartRow; r < m_Rows.Size(); ++r)
        if (PassesTest(r, iColumn))
            return r;
    return -1;
}

ZMDataRow *ZMDataArray::FindRow(int iColumn, ZM_COMPOPERATOR iOperator, void *iKey, int iSize,
                                int iStartRow) {
    // When nothing matches, GetRow receives -1.
    return GetRow(FindRowIndex(iColumn, iOperator, iKey, iSize, iStartRow));
}

int ZMDataArray::TestRow(int iRow, int iColumn, ZM_COMPOPERATOR iOperator, void *iKey, int iSize) {
    if (!ValidRow(iRow) || !ValidColumn(iColumn))
        return 0;
    PrepareTest(iColumn, iOperator, iKey, iSize);
    return PassesTest(iRow, iColumn) ? 1 : 0;
}

int ZMDataArray::GetCount(int iColumn, ZM_COMPOPERATOR iOperator, void *iKey, int iSize) {
    if (!ValidColumn(iColumn))
        return 0;
    PrepareTest(iColumn, iOperator, iKey, iSize);
    int count = 0;
    for (int r = 0; r < m_Rows.Size(); ++r)
        count += PassesTest(r, iColumn) ? 1 : 0;
    return count;
}

// iSign is 1 for the highest and -1 for the lowest value. oRow is written only when the result is
// 1.
int ZMDataArray::ExtremeRow(int iColumn, int iSign, int &oRow) {
    if (!ValidColumn(iColumn) || m_Rows.Size() == 0)
        return 0;
    // On the sorted column the answer is at one end, without a scan. Ascending rows (state above
    // 0) have the highest last; descending rows have the lowest last.
    if (m_SortState != 0 && iColumn == m_SortedColumn) {
        BOOL last = (m_SortState > 0) == (iSign > 0);
        oRow = last ? m_Rows.Size() - 1 : 0;
        return 1;
    }
    g_Column = iColumn;
    // An earlier descending sort leaves this flag FALSE, which would swap highest and lowest.
    g_Ascending = TRUE;
    ZMDataSortFunction compare = m_Formats[iColumn]->m_SortFunction;
    oRow = 0;
    // The strict comparison keeps the first of several equal rows.
    for (int r = 1; r < m_Rows.Size(); ++r)
        if (iSign * compare(&m_Rows[r], &m_Rows[oRow]) > 0)
            oRow = r;
    return 1;
}

int ZMDataArray::GetHighest(int iColumn, int &oRow) {
    return ExtremeRow(iColumn, 1, oRow);
}

int ZMDataArray::GetLowest(int iColumn, int &oRow) {
    return ExtremeRow(iColumn, -1, oRow);
}

namespace {

// -100 for every character pair compared up to the first that differs, plus their distance.
int TextDistance(const char *iFirst, const char *iSecond) {
    // A lower score is nearer, so a longer common beginning wins. Against "abc", "abc" scores
    // -300, "abd" -300 + 1 = -299 and "b" -100 + 1 = -99.
    int score = 0;
    for (; *iFirst && *iSecond; ++iFirst, ++iSecond) {
        score -= 100;
        if (*iFirst != *iSecond)
            return score + std::abs(static_cast<signed char>(*iFirst) - static_cast<signed char>(*iSecond));
    }
    return score;
}

} // namespace

int ZMDataArray::GetNearest(int iColumn, void *iValue, int &oRow) {
    if (!ValidColumn(iColumn) || m_Rows.Size() == 0)
        return 0;
    // Row 0 is the answer when there is no value, when the type cannot be measured, or when no row
    // scores below the starting limit.
    oRow = 0;
    int type = Type(iColumn);
    if (!iValue || type > ZMARRAYTYPE_STRING)
        return 1;
    double best = 100000000.0;
    for (int r = 0; r < m_Rows.Size(); ++r) {
        int cell = (*m_Rows[r])[iColumn];
        double score;
        if (type == ZMARRAYTYPE_INT)
            score = std::fabs(static_cast<double>(*static_cast<int *>(iValue)) - cell);
        else if (type == ZMARRAYTYPE_FLOAT)
            score = std::fabs(*static_cast<float *>(iValue) - ZMDataArrayCellFloat(cell));
        else if (ZMDataArrayCellText(cell))
            score = TextDistance(static_cast<const char *>(iValue), ZMDataArrayCellText(cell));
        else
            continue;
        // On a tie the earlier row stays: for the value 5, cells 3 and 7 both score 2 and the 3 is
        // kept.
        if (score < best) {
            best = score;
            oRow = r;
        }
    }
    return 1;
}

void ZMDataArray::Sort(int iColumn, BOOL iAscending) {
    if (!ValidColumn(iColumn))
        return;
    if (m_SortState != 0 && iColumn == m_SortedColumn && (m_SortState > 0) == (iAscending != FALSE))
        return;
    if (m_Rows.Size() < 2)
        return;
    g_Column = iColumn;
    g_Ascending = iAscending;
    // Row pointers are what qsort moves, so the rows themselves stay where they are in memory. It
    // does not promise to keep equal rows in their former order.
    std::qsort(m_Rows.Begin(), m_Rows.Size(), sizeof(ZMDataRow *), m_Formats[iColumn]->m_SortFunction);
}

// Compares neighbours only, so the column should be sorted first: 3, 3, 5, 3 becomes 3, 5, 3. The
// first row of each run stays.
void ZMDataArray::Unique(int iColumn) {
    if (!ValidColumn(iColumn))
        return;
    g_Column = iColumn;
    g_Ascending = TRUE;
    ZMDataSortFunction compare = m_Formats[iColumn]->m_SortFunction;
    // The index stands still after a removal, because the following row has moved into its place
    // and must be compared too.
    for (int r = 1; r < m_Rows.Size();) {
        if (compare(&m_Rows[r], &m_Rows[r - 1]) == 0)
            RemoveRow(r);
        else
            ++r;
    }
}

void ZMDataArray::RandomShuffle() {
    int count = m_Rows.Size();
    for (int r = 0; r < count; ++r)
        std::swap(m_Rows[r], m_Rows[std::rand() % count]);
    // ExtremeRow and Sort skip work on the strength of this state, so it is cleared once rows have
    // moved.
    m_SortState = 0;
}

void ZMDataArray::Reverse() {
    int count = m_Rows.Size();
    // With 5 rows this swaps 0 with 4 and 1 with 3; the middle row stays.
    for (int r = 0; r < count / 2; ++r)
        std::swap(m_Rows[r], m_Rows[count - 1 - r]);
    m_SortState = 0;
}

// iValue is read as a cell of the column's type, so for a float column it must hold a float in
// cell form, not a whole number.
void ZMDataArray::ColumnTransform(int iColumn, ZM_BINARYOPERATOR iOperator, DWORD iValue) {
    if (!ValidColumn(iColumn) || Type(iColumn) > ZMARRAYTYPE_FLOAT)
        return;
    for (int r = 0; r < m_Rows.Size(); ++r) {
        int &cell = (*m_Rows[r])[iColumn];
        cell = Operate(Type(iColumn), cell, iOperator, static_cast<int>(iValue));
    }
    TouchColumn(iColumn);
}

void ZMDataArray::ColumnsOperate(int iColumn1, ZM_BINARYOPERATOR iOperator, int iColumn2, int iResult) {
    if (!ValidColumn(iColumn1) || !ValidColumn(iColumn2) || !ValidColumn(iResult))
        return;
    // All three columns must share one type, since Operate reads both operands and writes the
    // result by a single type.
    int type = Type(iColumn1);
    if (type > ZMARRAYTYPE_FLOAT || Type(iColumn2) != type || Type(iResult) != type)
        return;
    for (int r = 0; r < m_Rows.Size(); ++r) {
        ZMDataRow &row = *m_Rows[r];
        // Both operands are read before the result is stored, so iResult may be one of the operand
        // columns.
        row[iResult] = Operate(type, row[iColumn1], iOperator, row[iColumn2]);
    }
    TouchColumn(iResult);
}

// The total is returned as a cell: for a float column the caller must convert it back to float. An
// unsuitable column gives 0.
int ZMDataArray::Sum(int iColumn) {
    if (!ValidColumn(iColumn) || Type(iColumn) > ZMARRAYTYPE_FLOAT)
        return 0;
    int total = Type(iColumn) == ZMARRAYTYPE_INT ? 0 : ZMDataArrayFloatCell(0.0f);
    for (int r = 0; r < m_Rows.Size(); ++r)
        total = Operate(Type(iColumn), total, ZMADD, (*m_Rows[r])[iColumn]);
    return total;
}

int ZMDataArray::Product(int iColumn) {
    if (!ValidColumn(iColumn) || Type(iColumn) > ZMARRAYTYPE_FLOAT)
        return 0;
    // Starts at 1, the neutral value of a product, so an array without rows gives 1, in cell form
    // for a float column.
    int total = Type(iColumn) == ZMARRAYTYPE_INT ? 1 : ZMDataArrayFloatCell(1.0f);
    for (int r = 0; r < m_Rows.Size(); ++r)
        total = Operate(Type(iColumn), total, ZMMUL, (*m_Rows[r])[iColumn]);
    return total;
}

void ZMDataArray::CreateGroup(int iTestColumn, ZM_COMPOPERATOR iOperator, void *iKey, int iSize,
                              ZMGroup *iGroup, int iObjectColumn) {
    if (!iGroup)
        return;
    // The group is emptied before the columns are checked, so an unsuitable column leaves it empty
    // rather than with its old members.
    while (iGroup->GetObjectCount() > 0)
        iGroup->RemoveObject(iGroup->GetObject(0));
    if (!ValidColumn(iObjectColumn) || Type(iObjectColumn) != ZMARRAYTYPE_OBJECT || !ValidColumn(iTestColumn))
        return;
    PrepareTest(iTestColumn, iOperator, iKey, iSize);
    for (int r = 0; r < m_Rows.Size(); ++r) {
        if (!PassesTest(r, iTestColumn))
            continue;
        ZMObject *object = GetElementObject(r, iObjectColumn);
        // The class check must come before the cast, as an object column can refer to objects that
        // are not behavioral.
        if (object && ZMIsChildClassOf(object, ZMCID_BEOBJECT))
            iGroup->AddObject(static_cast<ZMBeObject *>(object));
    }
}
