// The engine's data arrays ("Array"), their rows ("DataRow", a value type
// that scripts hold) and the object-pointer arrays in which the engine hands
// out object lists ("ObjectArray"). Indexing a row or an object array is
// checked: an index outside the elements ends the script run.

#include "engine/core/ZMDataArray.h"
#include "script/bindings/ZSLCheckedRows.h"

#include <vector>

namespace {

// Binds data arrays, their rows and object-pointer arrays to scripts. A script call reaches either
// an engine method directly or a wrapper that settles an edge case first: indexing goes through
// this bounds test, which throws, and popping tests for emptiness. The five search wrappers pass
// their key through Key, which turns the script's word into the pointer the engine's search takes.
// ZMDataRow is registered as a value class before its lifetime functions and methods, while the
// object array's binder registers functions and methods only.
template <typename A> auto &Element(A &ioArray, int i) {
    if (i < 0 || i >= ioArray.Size())
        throw std::out_of_range("index outside the array's elements");
    return ioArray[i];
}

// Holds no fields of its own, because its methods run on plain ZMDataRow objects. Cells are int,
// so values that arrive as ZMDWORD are converted on the way in.
struct ScriptRow : ZMDataRow {
    // Returns a reference so that a script can assign to the cell. With three cells, indices 0 to
    // 2 pass; -1 and 3 throw.
    int &At(int i) { return Element(*this, i); }
    void PopBack() {
        // In an empty row End() - 1 would point before the first cell, so popping there does
        // nothing.
        if (Size() > 0)
            RemoveAt(End() - 1);
    }
    // Inserting at Begin() puts the value in front, so the cells already there each move up by one
    // index.
    void PushFront(const ZMDWORD &iValue) { Insert(Begin(), int(iValue)); }
    // A copy of the other row's cells as they were: a row appended to itself
    // doubles once.
    ZMDataRow &Append(const ZMDataRow &iOther) {
        // An empty right-hand row leaves this one untouched, with no new storage made.
        if (iOther.Size() > 0) {
            const std::vector<int> cells(iOther.Begin(), iOther.End());
            ZMDataRow joined;
            // The sum is built in a separate row, so Begin() and Size() still describe the old
            // cells during both copies. With 3 cells here and 2 in the other row, joined has 5:
            // the first copy fills 0 to 2, the second starts at 3.
            joined.Resize(Size() + int(cells.size()));
            std::copy(Begin(), End(), joined.Begin());
            std::copy(cells.begin(), cells.end(), joined.Begin() + Size());
            // Only now does this row change: it takes over the finished cells, and the old ones go
            // out of scope with joined.
            Swap(joined);
        }
        return *this;
    }
    BOOL HasValue(const ZMDWORD &iValue) const { return IsHere(int(iValue)); }
};

// Empties the row through Clear and does not run its destructor; a null row is skipped.
void DestroyRow(ZMDataRow *ioRow) {
    if (ioRow)
        ioRow->Clear();
}

struct ScriptObjects : XObjectPointerArray {
    // The reference is to the stored pointer, so a script can put another object in that place,
    // but only at an index that already exists.
    ZMObject *&At(int i) { return Element(*this, i); }
    // An empty array yields null and PopBack is not called, so scripts can pop until they get
    // null.
    ZMObject *Pop() { return Size() > 0 ? PopBack() : nullptr; }
    BOOL RemoveIndex(int i) { return EraseAt(i); }
    BOOL RemoveObject(ZMObject *const &iObject) { return Erase(iObject); }
};

// The key of a search is the word a cell holds: the address of a string
// column's text, the value itself for the other columns.
// Search keys: the word itself is the text's address in a string column,
// else the key is the word, given by its address. Functions of the array,
// so that its own class is the one bound.
void *Key(const ZMDataArray *iArray, int iColumn, ZMDWORD &iKey) {
    // The range test comes first, so the type is asked only of a column that exists. For any other
    // column number the key is passed by address, and the engine call receives the number
    // unchanged.
    if (iColumn >= 0 && iColumn < iArray->GetColumnCount() &&
        iArray->GetColumnType(iColumn) == ZMARRAYTYPE_STRING)
        return reinterpret_cast<void *>(iKey);
    // iKey must stay a reference: this is the address of the caller's own parameter, which lives
    // until the search returns, whereas a by-value copy would be gone by then. A key of 42 in an
    // integer column thus becomes a pointer to a word holding 42.
    return &iKey;
}
// The key comes by value, giving Key a variable that lasts through the engine call. The row is
// tested only in the given column.
BOOL TestKey(ZMDataArray *iArray, int iRow, int iColumn, ZM_COMPOPERATOR iOperator, ZMDWORD iKey, int iSize) {
    return iArray->TestRow(iRow, iColumn, iOperator, Key(iArray, iColumn, iKey), iSize);
}
// Passes iStart on for the search to begin from and returns the engine's row number; FindKey takes
// the same arguments but returns the row itself.
int FindKeyIndex(ZMDataArray *iArray, int iColumn, ZM_COMPOPERATOR iOperator, ZMDWORD iKey, int iSize,
                 int iStart) {
    return iArray->FindRowIndex(iColumn, iOperator, Key(iArray, iColumn, iKey), iSize, iStart);
}
ZMDataRow *FindKey(ZMDataArray *iArray, int iColumn, ZM_COMPOPERATOR iOperator, ZMDWORD iKey, int iSize,
                   int iStart) {
    return iArray->FindRow(iColumn, iOperator, Key(iArray, iColumn, iKey), iSize, iStart);
}
int CountKey(ZMDataArray *iArray, int iColumn, ZM_COMPOPERATOR iOperator, ZMDWORD iKey, int iSize) {
    return iArray->GetCount(iColumn, iOperator, Key(iArray, iColumn, iKey), iSize);
}
// The order differs from the other wrappers at the end: the group and iObjects follow the size, as
// CreateGroup expects them.
void GroupKey(ZMDataArray *iArray, int iColumn, ZM_COMPOPERATOR iOperator, ZMDWORD iKey, int iSize,
              ZMGroup *iGroup, int iObjects) {
    iArray->CreateGroup(iColumn, iOperator, Key(iArray, iColumn, iKey), iSize, iGroup, iObjects);
}

typedef ZMDataArray D;

// Declarations shared by the search rows, in the order of the wrappers' parameters after the
// array: column, operator, key, size. Reordering them here would shift the arguments of every row
// that uses them, and TestRow puts its row number in front.
constexpr const char *kSearch[] = {"int c = NODEFAULT", "ZM_COMPOPERATOR op = NODEFAULT",
                                   "ZMDWORD key = NODEFAULT", "int size = 0"};

} // namespace

void ZSLManager::RegisterDataArrayMethods() {
    // The class is announced first, with its size in bytes, so that the name ZMDataRow is known
    // when the functions and methods below refer to it.
    RegisterClass("ZMDataRow", int(sizeof(ZMDataRow)), "DataRow", ZSL_CLASS_VALUE);
    // A value held by a script needs both of these: the constructor thunk sets up a row in place,
    // and DestroyRow empties it at the end.
    static const ZSLBinding kRowFunctions[] = {
        {"__newZMDataRow", ZSLConstructorThunk<ZMDataRow>(), "void", {}},
        {"__destZMDataRow", ZSLGlobalThunk<&DestroyRow>(), "void", {}},
    };
    ZSLRegisterGlobals(*this, kRowFunctions);
    // The index operator hands out an int& that scripts see as ZMDWORD&, so the two types must
    // keep the same size. RemoveAt takes the address of a cell, not an index, whereas PopBack
    // works that address out itself. Assignment is the engine's, but += goes to Append for the
    // sake of a row added to itself.
    static const ZSLBinding kRowMethods[] = {
        ZSLMethodRow<&ZMDataRow::Size>("Size", {"int", {}}),
        ZSLMethodRow<&ScriptRow::PopBack>("PopBack", {"void", {}}),
        ZSLMethodRow<&ScriptRow::At>("[]", {"ZMDWORD&", {"int iPos"}}),
        ZSLMethodRow<&ZMDataRow::Resize>("Resize", {"void", {"int n"}}),
        ZSLMethodRow<&ZMDataRow::Clear>("Clear", {"void", {}}),
        ZSLMethodRow < &ZMDataRow::operator=>("=", {"ZMDataRow&", {"const ZMDataRow& iArray"}}),
        ZSLMethodRow<&ScriptRow::Append>("+=", {"ZMDataRow&", {"const ZMDataRow& iArray"}}),
        ZSLMethodRow<&ScriptRow::HasValue>("IsHere", {"BOOL", {"const ZMDWORD & iValue"}}),
        ZSLMethodRow<&ZMDataRow::RemoveAt>("RemoveAt", {"int*", {"int* pos"}}),
        ZSLMethodRow<&ScriptRow::PushFront>("PushFront", {"void", {"ZMDWORD const& iValue"}}),
        ZSLMethodRow<&ZMDataRow::PushBack>("PushBack", {"void", {"const int& value"}}),
    };
    ZSLRegisterMethods(*this, "ZMDataRow", kRowMethods);

    // Rows that search by key bind the free functions above, whose leading array parameter is the
    // object called on and is left out of the declarations. CreateGroup spells out its column and
    // size strings, since its size has NODEFAULT where kSearch[3] has 0; it reuses only the
    // operator and key strings. GetHighest, GetLowest and GetNearest hand back a second result
    // through the reference oRow.
    static const ZSLBinding kMethods[] = {
        ZSLMethodRow<&D::InsertColumn>(
            "InsertColumn", {"void",
                             {"int iPosition = NODEFAULT", "ZM_ARRAYTYPE iType = NODEFAULT",
                              "const char* iName = NODEFAULT", "ZMGUID iParameterType = ZMGUID()"}}),
        ZSLMethodRow<&D::MoveColumn>("MoveColumn", {"void", {"int iSource", "int iDestination"}}),
        ZSLMethodRow<&D::RemoveColumn>("RemoveColumn", {"void", {"int iColumn"}}),
        ZSLMethodRow<&D::SetColumnName>("SetColumnName", {"void", {"int iColumn", "const char* iName"}}),
        ZSLMethodRow<&D::GetColumnName>("GetColumnName", {"char*", {"int iColumn"}}),
        ZSLMethodRow<&D::SetColumnType>("SetColumnType",
                                        {"void",
                                         {"int iColumn = NODEFAULT", "ZM_ARRAYTYPE iType = NODEFAULT",
                                          "ZMGUID iParameterType = ZMGUID()"}}),
        ZSLMethodRow<&D::GetColumnType>("GetColumnType", {"ZM_ARRAYTYPE", {"int iColumn"}}),
        ZSLMethodRow<&D::GetColumnParameterGuid>("GetColumnParameterGuid", {"ZMGUID", {"int iColumn"}}),
        ZSLMethodRow<&D::GetKeyColumn>("GetKeyColumn", {"int", {}}),
        ZSLMethodRow<&D::SetKeyColumn>("SetKeyColumn", {"void", {"int iColumn"}}),
        ZSLMethodRow<&D::GetColumnCount>("GetColumnCount", {"int", {}}),
        ZSLMethodRow<&D::GetElement>("GetElement", {"int*", {"int iRow", "int iColumn"}}),
        ZSLMethodRow<&D::GetElementValue>("GetElementValue",
                                          {"int", {"int iRow", "int iColumn", "void* oValue"}}),
        ZSLMethodRow<&D::GetElementObject>("GetElementObject", {"ZMObject*", {"int iRow", "int iColumn"}}),
        ZSLMethodRow<&D::SetElementValue>(
            "SetElementValue",
            {"XBOOL", {"int i = NODEFAULT", "int c = NODEFAULT", "void* value = NODEFAULT", "int size = 0"}}),
        ZSLMethodRow<&D::SetElementValueFromParameter>(
            "SetElementValueFromParameter", {"int", {"int iRow", "int iColumn", "ZMObject* iParameter"}}),
        ZSLMethodRow<&D::SetElementObject>("SetElementObject",
                                           {"int", {"int iRow", "int iColumn", "ZMObject* iObject"}}),
        ZSLMethodRow<&D::PasteShortcut>("PasteShortcut",
                                        {"int", {"int iRow", "int iColumn", "ZMObject* iParameter"}}),
        ZSLMethodRow<&D::RemoveShortcut>("RemoveShortcut", {"ZMObject*", {"int iRow", "int iColumn"}}),
        ZSLMethodRow<&D::SetElementStringValue>("SetElementStringValue",
                                                {"int", {"int iRow", "int iColumn", "const char* iText"}}),
        ZSLMethodRow<&D::GetStringValue>("GetStringValue",
                                         {"int", {"int iValue", "int iColumn", "char* oBuffer"}}),
        ZSLMethodRow<&D::GetElementStringValue>("GetElementStringValue",
                                                {"int", {"int iRow", "int iColumn", "char* oBuffer"}}),
        ZSLMethodRow<&D::LoadElements>(
            "LoadElements",
            {"BOOL", {"const char* iFileName = NODEFAULT", "BOOL iAppend = FALSE", "int iFirstColumn = 0"}}),
        ZSLMethodRow<&D::WriteElements>("WriteElements",
                                        {"XBOOL",
                                         {"char * string = NODEFAULT", "int column = NODEFAULT",
                                          "int number = NODEFAULT", "XBOOL iAppend = FALSE"}}),
        ZSLMethodRow<&D::GetRowCount>("GetRowCount", {"int", {}}),
        ZSLMethodRow<&D::GetRow>("GetRow", {"ZMDataRow*", {"int iRow"}}),
        ZSLMethodRow<&D::AddRow>("AddRow", {"void", {}}),
        ZSLMethodRow<&D::InsertRow>("InsertRow", {"ZMDataRow*", {"int n = -1"}}),
        ZSLMethodRow<&TestKey>(
            "TestRow", {"XBOOL", {"int row = NODEFAULT", kSearch[0], kSearch[1], kSearch[2], kSearch[3]}}),
        ZSLMethodRow<&FindKeyIndex>(
            "FindRowIndex",
            {"int", {kSearch[0], kSearch[1], kSearch[2], kSearch[3], "int startingindex = 0"}}),
        ZSLMethodRow<&FindKey>(
            "FindRow",
            {"ZMDataRow*", {kSearch[0], kSearch[1], kSearch[2], kSearch[3], "int startindex = 0"}}),
        ZSLMethodRow<&D::RemoveRow>("RemoveRow", {"void", {"int iRow"}}),
        ZSLMethodRow<&D::MoveRow>("MoveRow", {"void", {"int iSource", "int iDestination"}}),
        ZSLMethodRow<&D::SwapRows>("SwapRows", {"void", {"int iFirst", "int iSecond"}}),
        ZSLMethodRow<&D::Clear>("Clear", {"void", {"XBOOL Params = TRUE"}}),
        ZSLMethodRow<&D::GetHighest>("GetHighest", {"int", {"int iColumn", "int& oRow"}}),
        ZSLMethodRow<&D::GetLowest>("GetLowest", {"int", {"int iColumn", "int& oRow"}}),
        ZSLMethodRow<&D::GetNearest>("GetNearest", {"int", {"int iColumn", "void* iValue", "int& oRow"}}),
        ZSLMethodRow<&D::ColumnTransform>(
            "ColumnTransform", {"void", {"int iColumn", "ZM_BINARYOPERATOR iOperator", "DWORD iValue"}}),
        ZSLMethodRow<&D::ColumnsOperate>(
            "ColumnsOperate",
            {"void", {"int iColumn1", "ZM_BINARYOPERATOR iOperator", "int iColumn2", "int iResult"}}),
        ZSLMethodRow<&D::Sort>("Sort", {"void", {"int iColumn", "BOOL iAscending"}}),
        ZSLMethodRow<&D::Unique>("Unique", {"void", {"int iColumn"}}),
        ZSLMethodRow<&D::RandomShuffle>("RandomShuffle", {"void", {}}),
        ZSLMethodRow<&D::Reverse>("Reverse", {"void", {}}),
        ZSLMethodRow<&D::Sum>("Sum", {"int", {"int iColumn"}}),
        ZSLMethodRow<&D::Product>("Product", {"int", {"int iColumn"}}),
        ZSLMethodRow<&CountKey>("GetCount", {"int", {kSearch[0], kSearch[1], kSearch[2], kSearch[3]}}),
        ZSLMethodRow<&GroupKey>("CreateGroup",
                                {"void",
                                 {"int mc = NODEFAULT", kSearch[1], kSearch[2], "int size = NODEFAULT",
                                  "ZMGroup* group = NODEFAULT", "int ec = 0"}}),
        ZSLMethodRow<&D::GetClassID>("GetClassID", {"ZM_CLASSID", {}}),
        ZSLMethodRow<&D::PostLoad>("PostLoad", {"void", {}}),
        ZSLMethodRow<&D::CheckPreDeletion>("CheckPreDeletion", {"void", {}}),
        ZSLMethodRow<&D::CheckPostDeletion>("CheckPostDeletion", {"void", {}}),
        ZSLMethodRow<&D::GetMemoryOccupation>("GetMemoryOccupation", {"int", {}}),
        ZSLMethodRow<&D::IsObjectUsed>("IsObjectUsed", {"BOOL", {"ZMObject* iObject", "ZM_CLASSID iClass"}}),
    };
    ZSLRegisterMethods(*this, "ZMDataArray", kMethods);
}

void ZSLManager::RegisterObjectArrayMethods() {
    // Here the real destructor runs, unlike for a data row, which is only cleared.
    static const ZSLBinding kFunctions[] = {
        {"__newXObjectPointerArray", ZSLConstructorThunk<XObjectPointerArray>(), "void", {}},
        {"__destXObjectPointerArray", ZSLDestructorThunk<XObjectPointerArray>(), "void", {}},
    };
    ZSLRegisterGlobals(*this, kFunctions);
    typedef XObjectPointerArray A;
    typedef ScriptObjects SA;
    // PopBack, the index operator, EraseAt and Erase go through ScriptObjects: the first two for
    // their tests, the last two to return a BOOL as declared. The other rows bind
    // XObjectPointerArray itself.
    static const ZSLBinding kMethods[] = {
        ZSLMethodRow<&A::Size>("Size", {"int", {}}),
        ZSLMethodRow<&SA::Pop>("PopBack", {"ZMObject*", {}}),
        ZSLMethodRow<&SA::At>("[]", {"ZMObject*&", {"int iIndex"}}),
        ZSLMethodRow<&A::Reserve>("Reserve", {"void", {"int n"}}),
        ZSLMethodRow<&A::Resize>("Resize", {"void", {"int n"}}),
        ZSLMethodRow < &A::operator=>("=", {"XObjectPointerArray&", {"const XObjectPointerArray& iArray"}}),
        ZSLMethodRow < &A::operator+=>("+=", {"XObjectPointerArray&", {"const XObjectPointerArray& iArray"}}),
        ZSLMethodRow<&A::IsHere>("IsHere", {"BOOL", {"ZMObject* const& value"}}),
        ZSLMethodRow<&SA::RemoveIndex>("EraseAt", {"BOOL", {"int iIndex"}}),
        ZSLMethodRow<&A::PushFront>("PushFront", {"void", {"ZMObject* const& value"}}),
        ZSLMethodRow<&A::PushBack>("PushBack", {"ZMObject**", {"ZMObject* const& value"}}),
        ZSLMethodRow<&SA::RemoveObject>("Erase", {"BOOL", {"ZMObject* const& iObject"}}),
        ZSLMethodRow<&A::Clear>("Clear", {"void", {}}),
    };
    ZSLRegisterMethods(*this, "XObjectPointerArray", kMethods);
}
