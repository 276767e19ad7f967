#pragma once
// A table of typed columns and rows of 32-bit cells that compositions use as
// a small database: search, count, sort, column arithmetic, grouping of the
// objects it names, tab-separated text import and export, and saving in
// state chunks. Texts in text cells belong to the array. Searches, counts,
// groupings, sorts and unique passes share process-wide comparison state:
// they are not re-entrant. Main thread only.

#include "engine/core/ZMBeObject.h"
#include "foundation/containers/XSArray.h"

#include <cstdio>
#include <cstring>
#include <string>

class ZMGroup;

enum ZM_ARRAYTYPE {
    ZMARRAYTYPE_INT = 1,
    ZMARRAYTYPE_FLOAT = 2,
    ZMARRAYTYPE_STRING = 3,
    ZMARRAYTYPE_OBJECT = 4,
    ZMARRAYTYPE_PARAMETER = 5,
};

enum ZM_COMPOPERATOR : int {
    ZMEQUAL = 1,
    ZMNOTEQUAL = 2,
    ZMLESSER = 3,
    ZMLESSEREQUAL = 4,
    ZMGREATER = 5,
    ZMGREATEREQUAL = 6,
};

enum ZM_BINARYOPERATOR : int {
    ZMADD = 1,
    ZMSUB = 2,
    ZMMUL = 3,
    ZMDIV = 4,
};

// Cells hold texts and parameters by address: the engine is a 32-bit program.
static_assert(sizeof(void *) == sizeof(int), "data array cells hold addresses in 32 bits");

typedef XSArray<int> ZMDataRow;

// Cell forms shared by the array's files.
char *ZMDataArrayCopyText(const char *iText);
inline char *ZMDataArrayCellText(int iCell) {
    return reinterpret_cast<char *>(iCell);
}
inline int ZMDataArrayTextCell(char *iText) {
    return reinterpret_cast<int>(iText);
}
inline float ZMDataArrayCellFloat(int iCell) {
    float value;
    std::memcpy(&value, &iCell, sizeof value);
    return value;
}
inline int ZMDataArrayFloatCell(float iValue) {
    int cell;
    std::memcpy(&cell, &iValue, sizeof cell);
    return cell;
}
// The value of a parameter cell and its size; null for none.
const void *ZMDataArrayParameterData(int iCell, int *oSize);
// What plain value a parameter cell's type holds (ZM_PARAMETER_VALUEKIND).
int ZMDataArrayParameterKind(int iCell);
typedef int (*ZMDataSortFunction)(const void *, const void *);
typedef BOOL (*ZMDataTestFunction)(const int *);

struct ZMColumnFormat {
    ZMColumnFormat() = default;
    ZMColumnFormat(const ZMColumnFormat &iOther);
    ~ZMColumnFormat();
    ZMColumnFormat &operator=(const ZMColumnFormat &) = delete;
    // Chooses the two functions for the type.
    void SetType(int iType);

    char *m_Name = nullptr;
    int m_Type = ZMARRAYTYPE_INT;
    ZMGUID m_ParameterType;
    ZMDataSortFunction m_SortFunction = nullptr;
    ZMDataTestFunction m_TestFunction = nullptr;
};

class ZMDataArray : public ZMBeObject {
public:
    // The object typed as this class when it is one or derives from it, else null.
    static ZMDataArray *Cast(ZMObject *iO) {
        return ZMIsChildClassOf(iO, ZMCID_DATAARRAY) ? static_cast<ZMDataArray *>(iO) : nullptr;
    }
    ZM_DECLARE_CLASS(ZMDataArray)
    static const char *GetDependencies(int iOption, int iMode);
    static int GetDependenciesCount(int iMode);

    explicit ZMDataArray(ZMContext *iContext = nullptr, const char *iName = nullptr);
    ~ZMDataArray() override;

    // Parameter cells are saved as objects of the file.
    void PreSave(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    // Empty parameter cells get parameters; parameters without owner become the array's.
    void PostLoad() override;
    int GetMemoryOccupation() override;
    // A shortcut to a parameter about to be deleted becomes a parameter of
    // the array's own holding its value.
    void CheckPreDeletion() override;
    // Object cells whose object no longer exists become 0.
    void CheckPostDeletion() override;
    // TRUE when an object cell or an object parameter names the object, else
    // the behavioral object's answer.
    BOOL IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) override;
    ZMERROR PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller = TRUE) override;
    ZMERROR RemapDependencies(ZMDependencyContext &iContext) override;
    ZMERROR CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) override;

    // Columns. A negative position appends; a position of count or more and
    // a null name do nothing.
    void InsertColumn(int iPosition, ZM_ARRAYTYPE iType, const char *iName, ZMGUID iParameterType = ZMGUID());
    void RemoveColumn(int iColumn);
    // A destination of -1 is the end, else the column goes before the one there.
    void MoveColumn(int iSource, int iDestination);
    void SetColumnName(int iColumn, const char *iName);
    char *GetColumnName(int iColumn) const;
    // Converts every cell to the new type.
    void SetColumnType(int iColumn, ZM_ARRAYTYPE iType, ZMGUID iParameterType = ZMGUID());
    ZM_ARRAYTYPE GetColumnType(int iColumn) const;
    ZMGUID GetColumnParameterGuid(int iColumn) const;
    int GetColumnCount() const { return m_Formats.Size(); }
    void SetKeyColumn(int iColumn);
    int GetKeyColumn() const { return m_KeyColumn; }

    // Rows. Inserting a row forgets the sort state.
    ZMDataRow *InsertRow(int iPosition = -1);
    void AddRow() { InsertRow(-1); }
    void RemoveRow(int iRow);
    void MoveRow(int iSource, int iDestination);
    void SwapRows(int iFirst, int iSecond);
    ZMDataRow *GetRow(int iRow) const;
    int GetRowCount() const { return m_Rows.Size(); }
    // Parameters the array owns are destroyed when asked, after the rows are gone.
    void Clear(BOOL iDestroyParameters = TRUE);

    // Cells. Writing the sorted column forgets the sort state.
    int *GetElement(int iRow, int iColumn) const;
    int SetElementValue(int iRow, int iColumn, void *iValue, int iSize = sizeof(int));
    int SetElementValueFromParameter(int iRow, int iColumn, ZMObject *iParameter);
    int SetElementObject(int iRow, int iColumn, ZMObject *iObject);
    int GetElementValue(int iRow, int iColumn, void *oValue) const;
    ZMObject *GetElementObject(int iRow, int iColumn) const;
    // A parameter cell holds someone else's parameter (a shortcut): 0 for
    // one of the array's own or of a type that does not derive from the
    // column's.
    int PasteShortcut(int iRow, int iColumn, ZMObject *iParameter);
    // The shortcut, replaced in the cell by a parameter of the array's own
    // with its value; null when the cell holds none.
    ZMObject *RemoveShortcut(int iRow, int iColumn);
    // The size of the text including its zero, 0 without text; a null buffer only asks the size.
    int GetElementStringValue(int iRow, int iColumn, char *oBuffer) const;
    int GetStringValue(int iValue, int iColumn, char *oBuffer) const;
    // Key columns keep their values unique.
    int SetElementStringValue(int iRow, int iColumn, const char *iText);

    // Searching and computing.
    int FindRowIndex(int iColumn, ZM_COMPOPERATOR iOperator, void *iKey, int iSize = sizeof(int),
                     int iStartRow = 0);
    ZMDataRow *FindRow(int iColumn, ZM_COMPOPERATOR iOperator, void *iKey, int iSize = sizeof(int),
                       int iStartRow = 0);
    int TestRow(int iRow, int iColumn, ZM_COMPOPERATOR iOperator, void *iKey, int iSize = sizeof(int));
    int GetCount(int iColumn, ZM_COMPOPERATOR iOperator, void *iKey, int iSize = sizeof(int));
    int GetHighest(int iColumn, int &oRow);
    int GetLowest(int iColumn, int &oRow);
    int GetNearest(int iColumn, void *iValue, int &oRow);
    void Sort(int iColumn, BOOL iAscending);
    void Unique(int iColumn);
    void RandomShuffle();
    void Reverse();
    void ColumnTransform(int iColumn, ZM_BINARYOPERATOR iOperator, DWORD iValue);
    void ColumnsOperate(int iColumn1, ZM_BINARYOPERATOR iOperator, int iColumn2, int iResult);
    int Sum(int iColumn);
    int Product(int iColumn);
    void CreateGroup(int iTestColumn, ZM_COMPOPERATOR iOperator, void *iKey, int iSize, ZMGroup *iGroup,
                     int iObjectColumn = 0);

    // Tab-separated text, one row a line.
    BOOL WriteElements(const char *iFileName, int iFirstColumn, int iColumnCount, BOOL iAppend = FALSE);
    BOOL LoadElements(const char *iFileName, BOOL iAppend = FALSE, int iFirstColumn = 0);

private:
    BOOL ValidColumn(int iColumn) const { return iColumn >= 0 && iColumn < m_Formats.Size(); }
    BOOL ValidRow(int iRow) const { return iRow >= 0 && iRow < m_Rows.Size(); }
    int Type(int iColumn) const { return m_Formats[iColumn]->m_Type; }
    // Frees what a cell owns (destroying its parameter when asked) and zeroes it.
    void ReleaseCell(int &ioCell, int iType, BOOL iDestroyParameter = TRUE);
    void ReleaseRow(ZMDataRow *iRow, BOOL iDestroyParameters = TRUE);
    void TouchColumn(int iColumn);
    void ClearColumns(BOOL iDestroyParameters = TRUE);
    // Parameter cells.
    static ZMObject *CellParameter(int iCell) { return reinterpret_cast<ZMObject *>(iCell); }
    static int ParameterCell(ZMObject *iParameter) { return reinterpret_cast<int>(iParameter); }
    // A new parameter of the column's type, the array's own.
    ZMObject *NewParameter(int iColumn) const;
    BOOL OwnsParameter(ZMObject *iParameter) const;
    void DestroyParameter(ZMObject *iParameter) const;
    // The cell of the column's type in a new row.
    int NewCell(int iColumn) const;
    // The cell converted to the column's new type; the old cell is left as it is.
    int ConvertCell(int iCell, int iFrom, int iColumn) const;
    int ParameterString(ZMObject *iParameter, char *oBuffer) const;
    // The object whose id an object parameter holds, else null.
    ZMObject *ParameterObject(ZMObject *iParameter) const;
    // Sets the process-wide comparison state for a test of the column.
    void PrepareTest(int iColumn, ZM_COMPOPERATOR iOperator, void *iKey, int iSize);
    BOOL PassesTest(int iRow, int iColumn) const;
    int ExtremeRow(int iColumn, int iSign, int &oRow);
    void StoreField(int iRow, int iColumn, const char *iText);
    void WriteCell(std::FILE *iFile, int iRow, int iColumn) const;
    ZMObject *ObjectNamed(const char *iName) const;
    void SaveParameterCell(ZMStateChunk *iChunk, ZMObject *iParameter, ZMFile *iFile, ZMDWORD iFlags);
    int LoadParameterCell(ZMStateChunk *iChunk, int iColumn, ZMFile *iFile);
    // FALSE for a count the chunk cannot hold.
    BOOL LoadColumns(ZMStateChunk *iChunk);
    BOOL LoadRows(ZMStateChunk *iChunk, ZMFile *iFile);
    // The text of the file, or of the archive entry it names; FALSE without any.
    BOOL ReadTextFile(const char *iFileName, std::string &oText) const;
    void LoadLines(const char *iText, const char *iEnd, BOOL iAppend, int iFirstColumn);

    XSArray<ZMColumnFormat *> m_Formats;
    XArray<ZMDataRow *> m_Rows;
    int m_KeyColumn = -1;
    int m_SortState = 0;
    int m_SortedColumn = 0;
};
