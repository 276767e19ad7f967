/*
 * Tests a table of typed columns and rows, ZMDataArray, with GoogleTest. The fixture registers the
 * engine classes, builds a context and creates one empty array; helpers then fill it and read a
 * column back as plain vectors for comparison. A cell is read as one int word, which stands for an
 * int, a float, a text or an object depending on the column's type. Data reaches an array through
 * cell calls, through tab-separated files and through state chunks. Several tests write a chunk
 * field by field, because that lets it claim a sort order or a count that its data does not bear
 * out.
 */
#include "engine/core/ZMDataArray.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMPathManager.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/ZMTestBehaviorLibrary.h"
#include "engine/testing/ZMTestClassRegistry.h"
#include "engine/testing/ZMTestContext.h"
#include "foundation/memory/YxMemoryManager.h"
#include "foundation/testing/YxArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// GoogleTest constructs a new fixture for each test, so no rows, columns or key setting carry over
// from one test to the next. Files written under the temporary directory are not covered by this.
class DataArray : public ::testing::Test {
protected:
    // The order matters: the core classes and ZMDataArray are registered and the class hierarchy
    // updated before the context exists, since CreateObject needs the class id to be known.
    DataArray() {
        m_Registry.RegisterCoreTree();
        m_Registry.RegisterCoreObjectClasses();
        ZMClassRegisterOf<ZMDataArray>(ZMCID_BEOBJECT);
        ZMUpdateClassHierarchy();
        m_Context = std::make_unique<ZMTestContext>();
        m_Array = Make();
    }

    // Each array gets the same name, "table". A test that looks an object up by that name needs to
    // have a single array in its context, as StringValuesOfCells does.
    ZMDataArray *Make() {
        return static_cast<ZMDataArray *>(m_Context->CreateObject(ZMCID_DATAARRAY, "table"));
    }

    // One int column holding the values, one row each.
    void FillInts(ZMDataArray *iArray, std::vector<int> iValues) {
        if (iArray->GetColumnCount() == 0)
            iArray->InsertColumn(-1, ZMARRAYTYPE_INT, "n");
        for (int value : iValues) {
            iArray->AddRow();
            // SetElementValue takes the address of the value, so an int is passed by pointer here;
            // for a text column the tests pass the char pointer itself.
            iArray->SetElementValue(iArray->GetRowCount() - 1, 0, &value);
        }
    }
    // Copies the raw cell words of a column. The column must exist, because the pointer from
    // GetElement is dereferenced without a check. On a float or text column the result would be
    // the stored words and not readable values.
    std::vector<int> Ints(ZMDataArray *iArray, int iColumn = 0) {
        std::vector<int> values;
        for (int r = 0; r < iArray->GetRowCount(); ++r)
            values.push_back(*iArray->GetElement(r, iColumn));
        return values;
    }
    std::vector<std::string> Texts(ZMDataArray *iArray, int iColumn) {
        std::vector<std::string> values;
        for (int r = 0; r < iArray->GetRowCount(); ++r) {
            char *text = ZMDataArrayCellText(*iArray->GetElement(r, iColumn));
            // A cell without a text becomes "<null>", so that comparisons can tell it apart from a
            // cell holding an empty text.
            values.push_back(text ? text : "<null>");
        }
        return values;
    }
    // The tests in this fixture share one directory and prefix, so each needs its own file name to
    // avoid reading what another one wrote.
    std::string Path(const char *iName) { return ::testing::TempDir() + "dataarray_" + iName; }
    static std::string ReadFile(const std::string &iPath) {
        // Binary mode keeps line endings as they are on disk, which the exact comparisons of
        // written text depend on. A file that cannot be opened reads as an empty string.
        std::ifstream in(iPath, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void WriteFile(const std::string &iPath, const std::string &iText) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the caller loads the file. Existing content is replaced.
        std::ofstream(iPath, std::ios::binary) << iText;
    }
    // A saved state of one int column "n" holding the values, with the given sort part.
    static std::unique_ptr<ZMStateChunk> IntChunk(std::vector<int> iValues, int iSortState, int iSortedColumn,
                                                  int iKey) {
        std::unique_ptr<ZMStateChunk> chunk(ZMCreateStateChunk(ZMCID_DATAARRAY));
        chunk->StartWrite();
        chunk->SetDataVersion(5);
        chunk->WriteIdentifier(0x1000);
        chunk->WriteInt(1);
        chunk->WriteString("n");
        chunk->WriteInt(ZMARRAYTYPE_INT);
        chunk->WriteIdentifier(0x2000);
        chunk->WriteInt(static_cast<int>(iValues.size()));
        // With a single column a row is one int, so the cell words written equal the row count
        // written just before. Load checks that relation.
        for (int value : iValues)
            chunk->WriteInt(value);
        chunk->WriteIdentifier(0x4000);
        chunk->WriteInt(iSortState);
        chunk->WriteInt(iSortedColumn);
        // A key of -1 means that no column is the key.
        chunk->WriteInt(iKey);
        chunk->CloseChunk();
        return chunk;
    }

    ZMTestClassRegistry m_Registry;
    ZMTestBehaviorLibrary m_Behaviors;
    // Declared after the registry and the behaviors, so it is destroyed before them: members are
    // destroyed in reverse order, and the context's objects belong to classes registered there.
    std::unique_ptr<ZMTestContext> m_Context;
    // A plain pointer obtained from the context's CreateObject; the fixture does not delete it.
    ZMDataArray *m_Array;
};

// Position -1 appends, while a position equal to the column count is refused. After "a" there is
// one column, so inserting at 1 does nothing; a null name is refused as well. What remains is b,
// a, c.
TEST_F(DataArray, ColumnsInsertAppendAndMove) {
    m_Array->InsertColumn(-1, ZMARRAYTYPE_INT, "a");
    m_Array->InsertColumn(1, ZMARRAYTYPE_INT, "past the end");
    m_Array->InsertColumn(0, ZMARRAYTYPE_STRING, "b");
    m_Array->InsertColumn(-1, ZMARRAYTYPE_FLOAT, nullptr);
    m_Array->InsertColumn(-1, ZMARRAYTYPE_FLOAT, "c");
    ASSERT_EQ(m_Array->GetColumnCount(), 3);
    EXPECT_STREQ(m_Array->GetColumnName(0), "b");
    EXPECT_STREQ(m_Array->GetColumnName(1), "a");
    EXPECT_EQ(m_Array->GetColumnName(3), nullptr);
    EXPECT_EQ(m_Array->GetColumnType(2), ZMARRAYTYPE_FLOAT);
    EXPECT_EQ(m_Array->GetColumnType(-1), 0);
    // Moving to -1 puts the column last, giving a, c, b; moving 2 to 0 then restores b, a, c.
    m_Array->MoveColumn(0, -1);
    EXPECT_STREQ(m_Array->GetColumnName(2), "b");
    m_Array->MoveColumn(2, 0);
    EXPECT_STREQ(m_Array->GetColumnName(0), "b");
}

TEST_F(DataArray, RowsCarryTheirCellsWhenColumnsChange) {
    FillInts(m_Array, {1, 2});
    m_Array->InsertColumn(0, ZMARRAYTYPE_STRING, "name");
    m_Array->SetElementValue(1, 0, const_cast<char *>("two"));
    EXPECT_EQ(Ints(m_Array, 1), (std::vector<int>{1, 2}));
    EXPECT_EQ(Texts(m_Array, 0), (std::vector<std::string>{"<null>", "two"}));
    // The key is kept as a column index, so removing column 0 in front of it has to shift it from
    // 1 to 0 to stay on the same cells.
    m_Array->SetKeyColumn(1);
    m_Array->RemoveColumn(0);
    EXPECT_EQ(m_Array->GetKeyColumn(), 0);
    EXPECT_EQ(Ints(m_Array), (std::vector<int>{1, 2}));
    // There are two rows, so row 3 is out of range and the insertion gives null. Reading a row
    // that does not exist also gives null, not a default cell.
    EXPECT_EQ(m_Array->InsertRow(3), nullptr);
    EXPECT_EQ(m_Array->GetElement(2, 0), nullptr);
    m_Array->MoveRow(1, 0);
    EXPECT_EQ(Ints(m_Array), (std::vector<int>{2, 1}));
}

// Rows given up serve the rows made next, by insertion or by a load: a new
// row holds the new cells only, and keeps none of the old row's.
TEST_F(DataArray, RowsGivenUpComeBackFresh) {
    m_Array->InsertColumn(-1, ZMARRAYTYPE_INT, "n");
    m_Array->InsertColumn(-1, ZMARRAYTYPE_STRING, "s");
    for (int i = 0; i < 24; ++i) {
        m_Array->AddRow();
        int value = i + 100;
        m_Array->SetElementValue(i, 0, &value);
        m_Array->SetElementStringValue(i, 1, "old");
    }
    // Removing row 0 twelve times drops the values 100 to 111. Twelve rows inserted at the front
    // then have to read as 0 and null, followed by the surviving values 112 to 123.
    for (int i = 0; i < 12; ++i)
        m_Array->RemoveRow(0);
    for (int i = 0; i < 12; ++i)
        ASSERT_NE(m_Array->InsertRow(0), nullptr);
    std::vector<int> expected(12, 0);
    for (int i = 12; i < 24; ++i)
        expected.push_back(i + 100);
    EXPECT_EQ(Ints(m_Array), expected);
    std::vector<std::string> texts(12, "<null>");
    texts.resize(24, "old");
    EXPECT_EQ(Texts(m_Array, 1), texts);
    // Neighbouring rows must have different addresses; a removed row handed out twice in
    // succession would show up here as two equal pointers.
    for (int r = 1; r < 24; ++r)
        EXPECT_NE(m_Array->GetRow(r), m_Array->GetRow(r - 1));

    ZMDataArray *source = Make();
    FillInts(source, {7, 8, 9});
    // Loading replaces the two columns and 24 rows with the saved single column. The row added
    // afterwards must start at 0, and changing the loaded array must leave the source as it was.
    std::unique_ptr<ZMStateChunk> chunk(source->Save(nullptr, 0xFF0));
    ASSERT_EQ(m_Array->Load(chunk.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(Ints(m_Array), (std::vector<int>{7, 8, 9}));
    m_Array->AddRow();
    EXPECT_EQ(Ints(m_Array), (std::vector<int>{7, 8, 9, 0}));
    EXPECT_EQ(Ints(source), (std::vector<int>{7, 8, 9}));
}

TEST_F(DataArray, FindCountAndTestFollowTheOperator) {
    FillInts(m_Array, {3, 7, 5});
    int five = 5;
    struct Case {
        ZM_COMPOPERATOR op;
        // The start row applies to FindRowIndex; GetCount takes no start and looks at the whole
        // column.
        int start;
        int found;
        int count;
    };
    // The rows are 3, 7, 5 and the operand is 5. With ZMGREATER a search from row 0 finds row 1,
    // while one from row 2 finds nothing and gives -1, although the count stays 1 in both cases.
    // The start row itself is included, as ZMNOTEQUAL from row 1 finds row 1. An unknown operator
    // matches nothing.
    for (const Case &c : std::vector<Case>{{ZMGREATER, 0, 1, 1},
                                           {ZMGREATER, 2, -1, 1},
                                           {ZMEQUAL, 0, 2, 1},
                                           {ZMNOTEQUAL, 1, 1, 2},
                                           {ZMLESSER, 0, 0, 1},
                                           {ZMLESSEREQUAL, 1, 2, 2},
                                           {ZMGREATEREQUAL, 0, 1, 2},
                                           {static_cast<ZM_COMPOPERATOR>(9), 0, -1, 0}}) {
        SCOPED_TRACE(c.op);
        EXPECT_EQ(m_Array->FindRowIndex(0, c.op, &five, 4, c.start), c.found);
        EXPECT_EQ(m_Array->GetCount(0, c.op, &five, 4), c.count);
    }
    // A value size of 0 finds nothing even though a 5 is present, and neither does a column that
    // does not exist.
    EXPECT_EQ(m_Array->FindRowIndex(0, ZMEQUAL, &five, 0, 0), -1);
    EXPECT_EQ(m_Array->FindRowIndex(1, ZMEQUAL, &five, 4, 0), -1);
    EXPECT_EQ(m_Array->TestRow(1, 0, ZMGREATER, &five, 4), 1);
    EXPECT_EQ(m_Array->FindRow(0, ZMEQUAL, &five, 4), m_Array->GetRow(2));
}

TEST_F(DataArray, TextSearchesCompareWholeTexts) {
    m_Array->InsertColumn(-1, ZMARRAYTYPE_STRING, "s");
    const char *texts[] = {"pear", nullptr, "apple"};
    for (const char *text : texts) {
        m_Array->AddRow();
        m_Array->SetElementValue(m_Array->GetRowCount() - 1, 0, const_cast<char *>(text));
    }
    // The size passed for a text includes its terminator: 6 for "apple", 2 for "b".
    EXPECT_EQ(m_Array->FindRowIndex(0, ZMEQUAL, const_cast<char *>("apple"), 6), 2);
    // A null text orders before any other text here: row 1 is the first below "b", ahead of
    // "apple" in row 2, and it is left out of the texts greater than "a".
    EXPECT_EQ(m_Array->FindRowIndex(0, ZMLESSER, const_cast<char *>("b"), 2), 1);
    EXPECT_EQ(m_Array->GetCount(0, ZMGREATER, const_cast<char *>("a"), 2), 2);
}

TEST_F(DataArray, SortOrdersEachType) {
    m_Array->InsertColumn(-1, ZMARRAYTYPE_STRING, "s");
    m_Array->InsertColumn(-1, ZMARRAYTYPE_FLOAT, "f");
    const char *texts[] = {"b", nullptr, "a"};
    float floats[] = {0.5f, -2.0f, 0.25f};
    for (int i = 0; i < 3; ++i) {
        m_Array->AddRow();
        m_Array->SetElementValue(i, 0, const_cast<char *>(texts[i]));
        m_Array->SetElementValue(i, 1, &floats[i]);
    }
    // Ascending order puts the null text first. The rows move as a whole, so the floats now read
    // -2, 0.25, 0.5, and sorting those downwards gives b, a, null in the text column.
    m_Array->Sort(0, TRUE);
    EXPECT_EQ(Texts(m_Array, 0), (std::vector<std::string>{"<null>", "a", "b"}));
    m_Array->Sort(1, FALSE);
    EXPECT_EQ(Texts(m_Array, 0), (std::vector<std::string>{"b", "a", "<null>"}));

    ZMDataArray *ints = Make();
    // The extremes guard against comparing by subtraction: 0x7FFFFFFF minus -5 does not fit in an
    // int and would come out with the wrong sign.
    FillInts(ints, {0x7FFFFFFF, -5, static_cast<int>(0x80000000), 3});
    ints->Sort(0, TRUE);
    EXPECT_EQ(Ints(ints), (std::vector<int>{static_cast<int>(0x80000000), -5, 3, 0x7FFFFFFF}));
}

TEST_F(DataArray, HighestAndLowestScanUnsortedColumns) {
    FillInts(m_Array, {4, 9, 1, 9, 1});
    int row = -1;
    // The return value says whether a row was found, and the row comes back through the second
    // argument. On a tie the first row wins: 9 is in rows 1 and 3 and gives 1, 1 is in rows 2 and
    // 4 and gives 2.
    EXPECT_EQ(m_Array->GetHighest(0, row), 1);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(m_Array->GetLowest(0, row), 1);
    EXPECT_EQ(row, 2);
    // A missing column reports 0, and so does an array without columns or rows.
    EXPECT_EQ(m_Array->GetHighest(1, row), 0);
    EXPECT_EQ(Make()->GetLowest(0, row), 0);
}

// Operations that reorder, add, remove or rewrite rows make a saved sort
// state untrue: highest and lowest must look at the rows again.
TEST_F(DataArray, ReorderingForgetsTheSortState) {
    struct Case {
        const char *name;
        std::function<void(ZMDataArray *)> change;
        // The expected row indexes after the change; -1 marks a case whose row order is random,
        // where the values found are compared instead.
        int highest;
        int lowest;
    };
    // The last case captures this variable by reference, so it must outlive the loop that calls
    // the stored functions.
    int twenty = 20;
    std::vector<Case> cases = {
        {"untouched", [](ZMDataArray *) {}, 2, 0},
        {"reverse", [](ZMDataArray *a) { a->Reverse(); }, 1, 2},
        {"swap", [](ZMDataArray *a) { a->SwapRows(0, 1); }, 0, 1},
        {"move", [](ZMDataArray *a) { a->MoveRow(0, -1); }, 0, 2},
        {"remove", [](ZMDataArray *a) { a->RemoveRow(0); }, 0, 1},
        {"insert", [](ZMDataArray *a) { a->InsertRow(0); }, 2, 0},
        {"shuffle", [](ZMDataArray *a) { a->RandomShuffle(); }, -1, -1},
        {"write", [&](ZMDataArray *a) { a->SetElementValue(0, 0, &twenty); }, 0, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The chunk claims that 2, 9, 4 is sorted ascending. While the claim stands, the highest
        // is taken from the last row (2) and the lowest from the first (0), although 9 is in row
        // 1. A change that drops the claim gives the true rows: after Reverse the rows are 4, 9,
        // 2, so highest is 1 and lowest is 2.
        std::unique_ptr<ZMStateChunk> chunk = IntChunk({2, 9, 4}, 1, 0, -1);
        ZMDataArray *array = Make();
        ASSERT_EQ(array->Load(chunk.get(), nullptr), ZMERR_OK);
        c.change(array);
        int highest = -1, lowest = -1;
        ASSERT_EQ(array->GetHighest(0, highest), 1);
        ASSERT_EQ(array->GetLowest(0, lowest), 1);
        std::vector<int> values = Ints(array);
        if (c.highest < 0) {
            EXPECT_EQ(values[highest], 9);
            EXPECT_EQ(values[lowest], 2);
        } else {
            EXPECT_EQ(highest, c.highest);
            EXPECT_EQ(lowest, c.lowest);
        }
    }
}

// A saved sort state names its column by index, and so does the key. Both must move with the
// column "n" when columns are inserted or moved, or an unsorted column would be taken as sorted.
TEST_F(DataArray, SortedAndKeyColumnsFollowTheirCellsWhenColumnsChange) {
    struct Case {
        const char *name;
        std::function<void(ZMDataArray *)> change;
    };
    std::vector<Case> cases = {
        {"insert before", [](ZMDataArray *a) { a->InsertColumn(0, ZMARRAYTYPE_INT, "p"); }},
        {"insert after", [](ZMDataArray *a) { a->InsertColumn(1, ZMARRAYTYPE_INT, "p"); }},
        {"move to the end", [](ZMDataArray *a) { a->MoveColumn(0, -1); }},
        {"move before", [](ZMDataArray *a) { a->MoveColumn(1, 0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Here the sort claim is true, so it may be kept as long as it stays attached to "n",
        // which is also the key.
        std::unique_ptr<ZMStateChunk> chunk = IntChunk({2, 4, 9}, 1, 0, 0);
        ZMDataArray *array = Make();
        ASSERT_EQ(array->Load(chunk.get(), nullptr), ZMERR_OK);
        array->InsertColumn(-1, ZMARRAYTYPE_INT, "o");
        // Deliberately unsorted: if the sort state stayed on index 0 after "o" moved there, the
        // highest would be row 2 (3) and not row 0 (5).
        int other[] = {5, 1, 3};
        for (int r = 0; r < 3; ++r)
            array->SetElementValue(r, 1, &other[r]);
        c.change(array);
        for (int column = 0; column < array->GetColumnCount(); ++column) {
            SCOPED_TRACE(array->GetColumnName(column));
            std::vector<int> values = Ints(array, column);
            int highest = -1, lowest = -1;
            ASSERT_EQ(array->GetHighest(column, highest), 1);
            ASSERT_EQ(array->GetLowest(column, lowest), 1);
            // max_element and min_element return the first match, the same tie rule as the array.
            // This matters for the inserted column "p", whose cells are all 0: the answer must be
            // row 0, while a misplaced sort state would give the last row as highest.
            EXPECT_EQ(highest, std::max_element(values.begin(), values.end()) - values.begin());
            EXPECT_EQ(lowest, std::min_element(values.begin(), values.end()) - values.begin());
        }
        ASSERT_GE(array->GetKeyColumn(), 0);
        EXPECT_STREQ(array->GetColumnName(array->GetKeyColumn()), "n");
    }
}

TEST_F(DataArray, UniqueRemovesAdjacentDuplicatesOnly) {
    FillInts(m_Array, {1, 1, 2, 1, 1, 1});
    // Each run of equal neighbours shrinks to one row: 1,1 | 2 | 1,1,1 becomes 1, 2, 1. The value
    // 1 stays twice, so duplicates vanish altogether only if equal values are next to each other.
    m_Array->Unique(0);
    EXPECT_EQ(Ints(m_Array), (std::vector<int>{1, 2, 1}));
}

TEST_F(DataArray, ArithmeticOnColumns) {
    FillInts(m_Array, {1, 2});
    m_Array->InsertColumn(-1, ZMARRAYTYPE_INT, "m");
    m_Array->InsertColumn(-1, ZMARRAYTYPE_INT, "r");
    m_Array->ColumnTransform(0, ZMMUL, 2);
    EXPECT_EQ(Ints(m_Array), (std::vector<int>{2, 4}));
    // Division by zero leaves the cells unchanged.
    m_Array->ColumnTransform(0, ZMDIV, 0);
    EXPECT_EQ(Ints(m_Array), (std::vector<int>{2, 4}));
    m_Array->ColumnTransform(1, ZMADD, 3);
    // The arguments are left column, operator, right column, result column. Column 1 now holds 3
    // in both rows, so the results are 2 - 3 = -1 and 4 - 3 = 1.
    m_Array->ColumnsOperate(0, ZMSUB, 1, 2);
    EXPECT_EQ(Ints(m_Array, 2), (std::vector<int>{-1, 1}));
    EXPECT_EQ(m_Array->Sum(0), 6);
    EXPECT_EQ(m_Array->Product(0), 8);
    EXPECT_EQ(Make()->Sum(0), 0);

    m_Array->InsertColumn(-1, ZMARRAYTYPE_FLOAT, "f");
    // The operand travels as a DWORD, so a float has to be passed as its cell word; a plain cast
    // of 1.5f would truncate it to 1. Sum and Product of a float column return a cell word too,
    // which is converted back before comparing.
    m_Array->ColumnTransform(3, ZMADD, static_cast<DWORD>(ZMDataArrayFloatCell(1.5f)));
    EXPECT_FLOAT_EQ(ZMDataArrayCellFloat(m_Array->Sum(3)), 3.0f);
    EXPECT_FLOAT_EQ(ZMDataArrayCellFloat(m_Array->Product(3)), 2.25f);
}

TEST_F(DataArray, SetColumnTypeConvertsCells) {
    m_Array->InsertColumn(-1, ZMARRAYTYPE_STRING, "s");
    m_Array->AddRow();
    m_Array->AddRow();
    m_Array->SetElementValue(0, 0, const_cast<char *>("2.75"));
    // The conversion changes the stored cells, one step after another: "2.75" becomes 2.75 and a
    // null text 0.0, then the int conversion cuts 2.75 to 2. Turning ints into texts does not
    // format them; the cells end up null.
    m_Array->SetColumnType(0, ZMARRAYTYPE_FLOAT);
    EXPECT_FLOAT_EQ(ZMDataArrayCellFloat(*m_Array->GetElement(0, 0)), 2.75f);
    EXPECT_FLOAT_EQ(ZMDataArrayCellFloat(*m_Array->GetElement(1, 0)), 0.0f);
    m_Array->SetColumnType(0, ZMARRAYTYPE_INT);
    EXPECT_EQ(Ints(m_Array), (std::vector<int>{2, 0}));
    m_Array->SetColumnType(0, ZMARRAYTYPE_STRING);
    EXPECT_EQ(Texts(m_Array, 0), (std::vector<std::string>{"<null>", "<null>"}));
}

TEST_F(DataArray, NearestByType) {
    FillInts(m_Array, {10, 4, 6, 20});
    int value = 5, row = -1;
    // 4 and 6 are both 1 away from 5, and the earlier row is chosen.
    EXPECT_EQ(m_Array->GetNearest(0, &value, row), 1);
    EXPECT_EQ(row, 1);
    ZMDataArray *texts = Make();
    texts->InsertColumn(-1, ZMARRAYTYPE_STRING, "s");
    const char *cells[] = {"zebra", nullptr, "apply", "apple"};
    for (int i = 0; i < 4; ++i) {
        texts->AddRow();
        texts->SetElementValue(i, 0, const_cast<char *>(cells[i]));
    }
    // "apple" in row 3 wins over "apply" in row 2, so this is not a tie settled by row order. The
    // null text in row 1 is passed over.
    EXPECT_EQ(texts->GetNearest(0, const_cast<char *>("apples"), row), 1);
    EXPECT_EQ(row, 3);
}

TEST_F(DataArray, StringValuesOfCells) {
    m_Array->InsertColumn(-1, ZMARRAYTYPE_INT, "i");
    m_Array->InsertColumn(-1, ZMARRAYTYPE_FLOAT, "f");
    m_Array->InsertColumn(-1, ZMARRAYTYPE_OBJECT, "o");
    m_Array->AddRow();
    m_Array->SetElementStringValue(0, 0, "-12");
    m_Array->SetElementStringValue(0, 1, "0.5");
    // The object is found by its name and stored, yet the call returns 0; the next check, not the
    // return value, shows the success.
    EXPECT_EQ(m_Array->SetElementStringValue(0, 2, "table"), 0);
    EXPECT_EQ(m_Array->GetElementObject(0, 2), m_Array);
    char buffer[64];
    struct Case {
        int column;
        const char *text;
    };
    for (const Case &c : std::vector<Case>{{0, "-12"}, {1, "0.5000"}, {2, "table"}}) {
        // With a null buffer the call just measures, and the size includes the terminator: "-12"
        // needs 4. Floats are written with four decimals, so 0.5 becomes "0.5000" and needs 7.
        EXPECT_EQ(m_Array->GetElementStringValue(0, c.column, nullptr), static_cast<int>(strlen(c.text)) + 1);
        m_Array->GetElementStringValue(0, c.column, buffer);
        EXPECT_STREQ(buffer, c.text);
    }
    m_Array->SetElementObject(0, 2, nullptr);
    // An empty object cell has no text at all and gives size 0, not the 1 that an empty string
    // would need.
    EXPECT_EQ(m_Array->GetElementStringValue(0, 2, buffer), 0);
}

TEST_F(DataArray, KeyColumnKeepsValuesUnique) {
    FillInts(m_Array, {1, 2});
    m_Array->SetKeyColumn(0);
    // Row 0 already holds 1, so the write to row 1 is refused and its 2 stays. Writing the value a
    // row already has is accepted, so a row does not clash with itself.
    EXPECT_EQ(m_Array->SetElementStringValue(1, 0, "1"), 0);
    EXPECT_EQ(m_Array->SetElementStringValue(1, 0, "2"), 1);
    EXPECT_EQ(m_Array->SetElementStringValue(1, 0, "3"), 1);
    EXPECT_EQ(Ints(m_Array), (std::vector<int>{1, 3}));
    // An index outside the columns is ignored, and the previous key column stays in force.
    m_Array->SetKeyColumn(4);
    EXPECT_EQ(m_Array->GetKeyColumn(), 0);
}

TEST_F(DataArray, GroupsTheObjectsOfPassingRows) {
    m_Array->InsertColumn(-1, ZMARRAYTYPE_INT, "n");
    m_Array->InsertColumn(-1, ZMARRAYTYPE_OBJECT, "o");
    ZMGroup *group = static_cast<ZMGroup *>(m_Context->CreateObject(ZMCID_GROUP, "g"));
    ZMDataArray *other = Make();
    for (int i = 0; i < 3; ++i) {
        m_Array->AddRow();
        m_Array->SetElementValue(i, 0, &i);
        m_Array->SetElementObject(i, 1, i == 1 ? other : m_Array);
    }
    // The group starts with an object whose row fails the test (n is 1), which shows that
    // CreateGroup empties the group first. Rows 0 and 2 pass and both hold the same object, which
    // enters the group once.
    group->AddObject(other);
    int one = 1;
    m_Array->CreateGroup(0, ZMNOTEQUAL, &one, 4, group, 1);
    ASSERT_EQ(group->GetObjectCount(), 1);
    EXPECT_EQ(group->GetObject(0), m_Array);
}

TEST_F(DataArray, ObjectCellsFollowDeletions) {
    m_Array->InsertColumn(-1, ZMARRAYTYPE_OBJECT, "o");
    ZMDataArray *kept = Make();
    ZMDataArray *gone = Make();
    ZMDataArray *unused = Make();
    m_Array->AddRow();
    m_Array->AddRow();
    m_Array->SetElementObject(0, 0, kept);
    m_Array->SetElementObject(1, 0, gone);
    EXPECT_TRUE(m_Array->IsObjectUsed(gone, ZMCID_DATAARRAY));
    EXPECT_FALSE(m_Array->IsObjectUsed(unused, ZMCID_DATAARRAY));
    m_Context->DestroyObject(gone);
    // The cell holding the destroyed object is cleared to 0 by this call, while the other row
    // keeps its object. After DestroyObject the pointer itself must not be followed.
    m_Array->CheckPostDeletion();
    EXPECT_EQ(m_Array->GetElementObject(0, 0), kept);
    EXPECT_EQ(*m_Array->GetElement(1, 0), 0);
}

TEST_F(DataArray, WritesTabSeparatedLines) {
    m_Array->InsertColumn(-1, ZMARRAYTYPE_INT, "i");
    m_Array->InsertColumn(-1, ZMARRAYTYPE_FLOAT, "f");
    m_Array->InsertColumn(-1, ZMARRAYTYPE_STRING, "s");
    m_Array->AddRow();
    int five = 5;
    float half = 0.5f;
    m_Array->SetElementValue(0, 0, &five);
    m_Array->SetElementValue(0, 1, &half);
    std::string path = Path("write.txt");
    // Columns 0 to 2 are requested, but the text cell is still null: it adds neither text nor a
    // tab, so the line ends after the float. Floats have no padding zeros here, unlike in
    // GetElementStringValue.
    ASSERT_TRUE(m_Array->WriteElements(path.c_str(), 0, 2));
    EXPECT_EQ(ReadFile(path), "5\t0.5\n");
    m_Array->SetElementValue(0, 2, const_cast<char *>("x y"));
    // The last column, 5, is cut back to the last one present, and the final argument appends to
    // the file where the default replaces it.
    ASSERT_TRUE(m_Array->WriteElements(path.c_str(), 1, 5, TRUE));
    EXPECT_EQ(ReadFile(path), "5\t0.5\n0.5\tx y\n");
    // The path goes through an existing regular file as though it were a directory, so it cannot
    // be opened.
    EXPECT_FALSE(m_Array->WriteElements((path + "/missing/dir").c_str(), 0, 1));
    std::string windows = path;
    std::replace(windows.begin(), windows.end(), '/', '\\');
    ASSERT_TRUE(m_Array->WriteElements(windows.c_str(), 0, 1)) << "a composition's path of the Windows form";
    EXPECT_EQ(ReadFile(path), "5\n");
    ZMDataArray *empty = Make();
    // An empty array still counts as success and leaves an empty file, replacing the line written
    // before.
    EXPECT_TRUE(empty->WriteElements(path.c_str(), 0, 1));
    EXPECT_EQ(ReadFile(path), "");
}

TEST_F(DataArray, LoadsLinesWithEitherEnding) {
    m_Array->InsertColumn(-1, ZMARRAYTYPE_INT, "i");
    m_Array->InsertColumn(-1, ZMARRAYTYPE_STRING, "s");
    m_Array->AddRow();
    std::string path = Path("load.txt");
    // Without the append flag the lines fill existing rows. The array has one row, so "8" and
    // "eight" are not loaded and the row count stays 1.
    WriteFile(path, "7\tseven\r\n\r\n8\teight\r\n");
    ASSERT_TRUE(m_Array->LoadElements(path.c_str()));
    EXPECT_EQ(m_Array->GetRowCount(), 1);
    EXPECT_EQ(Ints(m_Array), (std::vector<int>{7}));
    EXPECT_EQ(Texts(m_Array, 1), (std::vector<std::string>{"seven"}));

    // Appending adds a row per non-empty line. The line "2" lacks a second cell, which stays null,
    // and "extra" has no column to go to and is dropped.
    WriteFile(path, "1\tone\n\n2\n3\tthree\textra\r");
    ASSERT_TRUE(m_Array->LoadElements(path.c_str(), TRUE));
    EXPECT_EQ(Ints(m_Array), (std::vector<int>{7, 1, 2, 3}));
    EXPECT_EQ(Texts(m_Array, 1), (std::vector<std::string>{"seven", "one", "<null>", "three"}));

    WriteFile(path, "last\r");
    // The last argument is the first column to fill, so "last" goes to the text column. A carriage
    // return is stripped as part of a line ending; with no line feed after it, it remains in the
    // text.
    ASSERT_TRUE(m_Array->LoadElements(path.c_str(), FALSE, 1));
    EXPECT_EQ(Texts(m_Array, 1)[0], "last\r");
    EXPECT_FALSE(m_Array->LoadElements(Path("absent.txt").c_str()));
}

TEST_F(DataArray, LoadsLinesFromAnArchiveEntry) {
    m_Array->InsertColumn(-1, ZMARRAYTYPE_INT, "i");
    m_Array->InsertColumn(-1, ZMARRAYTYPE_STRING, "s");
    std::string archive = Path("lines.yxb");
    WriteFile(archive, YxArchiveBytes({{"table.txt", "1\tone\r\n2\ttwo\n"}}));
    // The archive has to be added to the path manager before a path starting with "%0%" can reach
    // its entry. The entry mixes both line endings, which must read the same as from a plain file.
    ASSERT_EQ(m_Context->GetPathManager()->AddArchive(archive.c_str()), ZMERR_OK);
    ASSERT_TRUE(m_Array->LoadElements("%0%table.txt", TRUE));
    EXPECT_EQ(Ints(m_Array), (std::vector<int>{1, 2}));
    EXPECT_EQ(Texts(m_Array, 1), (std::vector<std::string>{"one", "two"}));
    EXPECT_FALSE(m_Array->LoadElements("%0%absent.txt", TRUE));
    EXPECT_FALSE(m_Array->LoadElements("%7%table.txt", TRUE));
}

// Only texts stored by name and texts read from a chunk count as the
// memory report's unshared strings.
TEST_F(DataArray, TextsStoredByNameCountAsUnsharedStrings) {
    m_Array->InsertColumn(-1, ZMARRAYTYPE_STRING, "s");
    m_Array->InsertColumn(-1, ZMARRAYTYPE_INT, "i");
    m_Array->AddRow();
    auto count = [] { return YxMemoryManager::Instance()->GetStringStatistics().unsharedCount; };
    // The memory manager is shared by the whole process, so the checks use differences from this
    // starting count and not absolute numbers.
    const int start = count();
    m_Array->SetElementStringValue(0, 0, "named");
    EXPECT_EQ(count(), start + 1);
    // A value parsed into an int cell stores no text and does not count. The following writes
    // replace "named" in the cell, and the count still does not move.
    m_Array->SetElementStringValue(0, 1, "5");
    m_Array->SetElementValue(0, 0, const_cast<char *>("value"));
    std::string path = Path("count.txt");
    WriteFile(path, "line\n");
    m_Array->LoadElements(path.c_str());
    EXPECT_EQ(count(), start + 1) << "other ways of storing a text do not count";
}

TEST_F(DataArray, RoundTripsThroughAChunk) {
    m_Array->InsertColumn(-1, ZMARRAYTYPE_INT, "i");
    m_Array->InsertColumn(-1, ZMARRAYTYPE_FLOAT, "f");
    m_Array->InsertColumn(-1, ZMARRAYTYPE_STRING, "s");
    m_Array->InsertColumn(-1, ZMARRAYTYPE_OBJECT, "o");
    for (int i = 0; i < 2; ++i) {
        m_Array->AddRow();
        float f = i + 0.25f;
        m_Array->SetElementValue(i, 0, &i);
        m_Array->SetElementValue(i, 1, &f);
        // Row 0 stores a null text so that the trip through the chunk covers null as well as a
        // real text.
        m_Array->SetElementValue(i, 2, i ? const_cast<char *>("text") : nullptr);
        m_Array->SetElementObject(i, 3, m_Array);
    }
    m_Array->SetKeyColumn(2);
    std::unique_ptr<ZMStateChunk> chunk(m_Array->Save(nullptr, 0xFF0));
    ASSERT_TRUE(chunk);
    ZMDataArray *loaded = Make();
    // This column must be gone after loading: the loaded columns replace the existing ones and are
    // not added to them.
    loaded->InsertColumn(-1, ZMARRAYTYPE_STRING, "old");
    ASSERT_EQ(loaded->Load(chunk.get(), nullptr), ZMERR_OK);
    ASSERT_EQ(loaded->GetColumnCount(), 4);
    EXPECT_STREQ(loaded->GetColumnName(3), "o");
    EXPECT_EQ(loaded->GetColumnType(1), ZMARRAYTYPE_FLOAT);
    EXPECT_EQ(Ints(loaded), (std::vector<int>{0, 1}));
    EXPECT_FLOAT_EQ(ZMDataArrayCellFloat(*loaded->GetElement(1, 1)), 1.25f);
    EXPECT_EQ(Texts(loaded, 2), (std::vector<std::string>{"<null>", "text"}));
    // The object cell comes back as the same live object, although the load is given no context of
    // its own.
    EXPECT_EQ(loaded->GetElementObject(1, 3), m_Array);
    EXPECT_EQ(loaded->GetKeyColumn(), 2);
}

// Texts of one column read one after another, longest first: each row keeps
// its own copy of its own text, none of the row before.
TEST_F(DataArray, LoadedTextsAreEachRowsOwn) {
    const std::vector<const char *> texts = {
        "a text longer than the ones after it", "ab", nullptr, "", "xyz", "q"};
    m_Array->InsertColumn(-1, ZMARRAYTYPE_STRING, "s");
    for (int i = 0; i < int(texts.size()); ++i) {
        m_Array->AddRow();
        m_Array->SetElementValue(i, 0, const_cast<char *>(texts[i]));
    }
    std::unique_ptr<ZMStateChunk> chunk(m_Array->Save(nullptr, 0xFF0));
    ASSERT_TRUE(chunk);
    ZMDataArray *loaded = Make();
    ASSERT_EQ(loaded->Load(chunk.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(Texts(loaded, 0), Texts(m_Array, 0));
    EXPECT_EQ(Texts(loaded, 0)[1], "ab");
    // A text cell's word identifies the stored text, so two rows sharing one text would collapse
    // into one entry. Six texts less the null one leave five distinct cells.
    std::set<int> cells;
    for (int i = 0; i < int(texts.size()); ++i)
        if (texts[i])
            cells.insert(*loaded->GetElement(i, 0));
    EXPECT_EQ(cells.size(), 5u) << "rows share a text";
}

// Counts and indexes from a damaged chunk must not size the table or name missing columns.
TEST_F(DataArray, DamagedChunksAreBounded) {
    struct Case {
        const char *name;
        int columns;
        int rows;
        int sortedColumn;
    };
    // One column and one cell are written whatever the counts claim. 0x40000000 rows of four-byte
    // cells come to 2^32 bytes, which wraps to 0 in 32 bits, so a size check on the wrapped
    // product would let the count through.
    for (const Case &c : std::vector<Case>{{"columns", 0x7FFFFFFF, 0, 0},
                                           {"negative columns", -3, 0, 0},
                                           {"rows", 1, 0x40000000, 0},
                                           {"rows past the data", 1, 1000, 0},
                                           {"sorted column", 1, 0, 7}}) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ZMStateChunk> chunk(ZMCreateStateChunk(ZMCID_DATAARRAY));
        chunk->StartWrite();
        chunk->WriteIdentifier(0x1000);
        chunk->WriteInt(c.columns);
        chunk->WriteString("n");
        chunk->WriteInt(ZMARRAYTYPE_INT);
        chunk->WriteIdentifier(0x2000);
        chunk->WriteInt(c.rows);
        chunk->WriteInt(3);
        chunk->WriteIdentifier(0x4000);
        chunk->WriteInt(1);
        chunk->WriteInt(c.sortedColumn);
        // The bad index is used for the sorted column and for the key, so both have to be checked
        // against the columns actually loaded.
        chunk->WriteInt(c.sortedColumn);
        chunk->CloseChunk();
        ZMDataArray *array = Make();
        // The result is not checked here, just the limits on the loaded table; the exact error
        // codes belong to the next test.
        array->Load(chunk.get(), nullptr);
        EXPECT_LE(array->GetColumnCount(), 1);
        EXPECT_LE(array->GetRowCount(), 1000);
        // With no columns loaded the key has to be negative to pass, meaning no key.
        EXPECT_LT(array->GetKeyColumn(), array->GetColumnCount());
        int row = 0;
        // Column 7 is the one the last case declares as sorted; asking for it must report nothing
        // found and not read past the row's cells.
        EXPECT_EQ(array->GetHighest(7, row), 0);
    }
}

// A row count or column count is taken only when the chunk holds that many
// rows or columns; a count it cannot hold marks the chunk damaged.
TEST_F(DataArray, CountsAreBoundedByWhatTheChunkHolds) {
    struct Case {
        const char *name;
        int declaredColumns;
        int columns; // int columns written
        int rows;
        int cells; // cell words written
        ZMERROR result;
        int loadedColumns;
        int loadedRows;
    };
    // Rows need columns times rows cell words: 2 x 3 = 6 is met exactly, while 2 x 100 = 200
    // against 6 fails and keeps the two columns but no rows. Without columns that product is 0 for
    // any count, so it cannot reject the huge one; 3 rows are accepted, 0x7FFFFFFF are not.
    for (const Case &c : std::vector<Case>{
             {"rows without columns, a huge count", 0, 0, 0x7FFFFFFF, 0, ZMERR_INVALIDFILE, 0, 0},
             {"rows without columns, a small count", 0, 0, 3, 0, ZMERR_OK, 0, 3},
             {"more rows than cells", 2, 2, 100, 6, ZMERR_INVALIDFILE, 2, 0},
             {"every cell present", 2, 2, 3, 6, ZMERR_OK, 2, 3},
             {"more columns than the chunk holds", 1000, 1, 0, 0, ZMERR_INVALIDFILE, 0, 0},
         }) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ZMStateChunk> chunk(ZMCreateStateChunk(ZMCID_DATAARRAY));
        chunk->StartWrite();
        chunk->WriteIdentifier(0x1000);
        chunk->WriteInt(c.declaredColumns);
        for (int i = 0; i < c.columns; ++i) {
            chunk->WriteString("n");
            chunk->WriteInt(ZMARRAYTYPE_INT);
        }
        chunk->WriteIdentifier(0x2000);
        chunk->WriteInt(c.rows);
        for (int i = 0; i < c.cells; ++i)
            chunk->WriteInt(i);
        chunk->CloseChunk();
        ZMDataArray *array = Make();
        EXPECT_EQ(array->Load(chunk.get(), nullptr), c.result);
        EXPECT_EQ(array->GetColumnCount(), c.loadedColumns);
        EXPECT_EQ(array->GetRowCount(), c.loadedRows);
    }
}

} // namespace
