/*
 * Tests data arrays with parameter columns, where a cell holds a pointer to a ZMParameter instead
 * of a plain value. The fixture builds a context and an empty array, and the tests add columns
 * first, then rows, and read cells back as text or as raw parameters. Ownership is the common
 * thread: a cell's parameter either belongs to the array and goes with its row, or is a shortcut
 * to a parameter from elsewhere that the array only shows. Sorting, clearing, type conversion,
 * deletion, saving and copying are each checked for keeping that distinction and the values.
 * Objects that may be gone are looked up by ID in the context, not through their old pointers.
 */
#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMDataArray.h"
#include "engine/core/ZMDependencyContext.h"
#include "engine/core/ZMGroup.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/behavior/ZMTestParameterContext.h"
#include "foundation/memory/YxMemoryManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Data arrays whose parameter columns hold the behavior library's parameters.
class DataArrayParameters : public ::testing::Test {
protected:
    // m_Params is a member, so its context already exists when this body runs. The classes are
    // registered and the hierarchy updated before Make, because CreateObject finds the data array
    // class by its ID.
    DataArrayParameters() {
        ZMClassRegisterOf<ZMSceneObject>(ZMCID_OBJECT);
        ZMClassRegisterOf<ZMBeObject>(ZMCID_SCENEOBJECT);
        ZMClassRegisterOf<ZMGroup>(ZMCID_BEOBJECT);
        ZMClassRegisterOf<ZMDataArray>(ZMCID_BEOBJECT);
        ZMUpdateClassHierarchy();
        m_Array = Make("table");
    }

    ZMTestContext &Context() { return m_Params.Context(); }
    ZMDataArray *Make(const char *iName) {
        return static_cast<ZMDataArray *>(Context().CreateObject(ZMCID_DATAARRAY, iName));
    }
    // An element is one integer-sized word, and in a parameter column that word is the parameter's
    // address. The cast is meaningful only for such columns, and the row and column must exist,
    // since the result of GetElement is dereferenced at once.
    ZMParameter *Cell(ZMDataArray *iArray, int iRow, int iColumn) {
        return reinterpret_cast<ZMParameter *>(*iArray->GetElement(iRow, iColumn));
    }
    // Makes a parameter in the same context but outside the array, so it can serve as a shortcut
    // target or as a source of values. The text goes through the type's own string setter, so
    // "2.5" with GUID_FLOAT becomes a float value.
    ZMParameterOut *Parameter(ZMGUID iType, const char *iText) {
        ZMParameterOut *parameter = Context().CreateParameterOut("outside", iType);
        parameter->SetStringValue(iText);
        return parameter;
    }
    // Reads the value straight from the parameter, whereas CellText asks the array. The two differ
    // for shortcuts, which the array puts in parentheses.
    static std::string Text(ZMParameter *iParameter) {
        char text[256] = "";
        iParameter->GetStringValue(text);
        return text;
    }
    static std::string CellText(ZMDataArray *iArray, int iRow, int iColumn) {
        char text[256] = "";
        iArray->GetElementStringValue(iRow, iColumn, text);
        return text;
    }
    // One int parameter column holding the values.
    void FillInts(ZMDataArray *iArray, std::vector<int> iValues) {
        // Position -1 appends the column, which makes it column 0 in an array that has none yet.
        // For {3, 1, 2} the loop then fills rows 0, 1 and 2, writing to the last row after each
        // AddRow.
        iArray->InsertColumn(-1, ZMARRAYTYPE_PARAMETER, "p", GUID_INT);
        for (int value : iValues) {
            iArray->AddRow();
            iArray->SetElementValue(iArray->GetRowCount() - 1, 0, &value);
        }
    }
    // Lists a column's texts from row 0 downwards, so one comparison covers both the values and
    // their order.
    std::vector<std::string> Column(ZMDataArray *iArray, int iColumn = 0) {
        std::vector<std::string> texts;
        for (int r = 0; r < iArray->GetRowCount(); ++r)
            texts.push_back(CellText(iArray, r, iColumn));
        return texts;
    }

    ZMTestParameterContext m_Params;
    ZMDataArray *m_Array;
};

} // namespace

TEST_F(DataArrayParameters, CellsHoldParametersOfTheArraysOwn) {
    m_Array->InsertColumn(-1, ZMARRAYTYPE_INT, "n");
    // Row 0 exists before the parameter column is inserted and row 1 is added after it. Both
    // routes have to put a parameter in the cell, which the loop checks for each row.
    m_Array->AddRow();
    m_Array->InsertColumn(-1, ZMARRAYTYPE_PARAMETER, "p", GUID_INT);
    m_Array->AddRow();
    for (int r = 0; r < 2; ++r) {
        ZMParameter *parameter = Cell(m_Array, r, 1);
        ASSERT_NE(parameter, nullptr) << "row " << r;
        EXPECT_EQ(parameter->GetOwner(), m_Array);
        EXPECT_EQ(parameter->GetGUID(), GUID_INT);
    }
    int five = 5, read = 0;
    EXPECT_EQ(m_Array->SetElementValue(1, 1, &five), 1);
    EXPECT_EQ(m_Array->GetElementValue(1, 1, &read), 1);
    EXPECT_EQ(read, 5);
    // With no buffer the call only reports the size needed, terminator included: "5" takes 2
    // bytes.
    EXPECT_EQ(m_Array->GetElementStringValue(1, 1, nullptr), 2);
    EXPECT_EQ(CellText(m_Array, 1, 1), "5");
    // The 0 returned here is not a refusal. It comes from the parameter's setter, and the next
    // check shows that the cell did change to 12.
    EXPECT_EQ(m_Array->SetElementStringValue(0, 1, "12"), 0) << "the parameter's text setter";
    EXPECT_EQ(Text(Cell(m_Array, 0, 1)), "12");
    // Row 0 now holds 12 and row 1 holds 5, so the search for 5 passes over row 0 and answers 1.
    EXPECT_EQ(m_Array->FindRowIndex(1, ZMEQUAL, &five), 1);
    EXPECT_EQ(m_Array->FindRowIndex(1, ZMEQUAL, &five, 0), -1) << "a key of no size tests false";
}

TEST_F(DataArrayParameters, SortingComparesTheValues) {
    FillInts(m_Array, {3, 1, 2});
    m_Array->Sort(0, TRUE);
    EXPECT_EQ(Column(m_Array), (std::vector<std::string>{"1", "2", "3"}));
    m_Array->Sort(0, FALSE);
    EXPECT_EQ(Column(m_Array), (std::vector<std::string>{"3", "2", "1"}));
    // GetHighest reports the row through its second argument. After the descending sort the 3 is
    // in row 0, and starting from -1 shows that the call wrote the index.
    int row = -1;
    EXPECT_EQ(m_Array->GetHighest(0, row), 1);
    EXPECT_EQ(row, 0);
}

TEST_F(DataArrayParameters, ClearingDestroysOwnedParametersOnlyWhenAsked) {
    FillInts(m_Array, {1, 2});
    // The IDs are taken while the cells still exist. After a clear the rows are gone, and only an
    // ID can still tell whether a parameter lives.
    const ZM_ID first = Cell(m_Array, 0, 0)->GetID(), second = Cell(m_Array, 1, 0)->GetID();
    m_Array->Clear(FALSE);
    EXPECT_NE(Context().GetObject(first), nullptr);
    // Clearing removes the rows but leaves the column, so a new row gets a fresh parameter.
    // Clear(TRUE) destroys that one, while the second parameter, let go by the earlier
    // Clear(FALSE), is no longer the array's and survives.
    m_Array->AddRow();
    const ZM_ID third = Cell(m_Array, 0, 0)->GetID();
    m_Array->Clear(TRUE);
    EXPECT_EQ(Context().GetObject(third), nullptr);
    EXPECT_NE(Context().GetObject(second), nullptr);

    m_Array->AddRow();
    const ZM_ID removed = Cell(m_Array, 0, 0)->GetID();
    m_Array->RemoveRow(0);
    EXPECT_EQ(Context().GetObject(removed), nullptr) << "a removed row takes its parameter";
}

TEST_F(DataArrayParameters, ShortcutsShowOthersParameters) {
    // Two columns of different types let the same float be refused in the int column and accepted
    // in the float one.
    m_Array->InsertColumn(-1, ZMARRAYTYPE_PARAMETER, "f", GUID_FLOAT);
    m_Array->InsertColumn(-1, ZMARRAYTYPE_PARAMETER, "i", GUID_INT);
    m_Array->AddRow();
    ZMParameterOut *speed = Parameter(GUID_FLOAT, "2.5");
    EXPECT_EQ(m_Array->PasteShortcut(0, 1, speed), 0) << "a float is no integer";
    EXPECT_EQ(m_Array->PasteShortcut(0, 0, Cell(m_Array, 0, 1)), 0) << "one of the array's own";
    EXPECT_EQ(m_Array->PasteShortcut(0, 0, nullptr), 0);
    // A successful paste destroys the parameter the cell owned, so its ID has to be read before
    // the shortcut replaces it.
    const ZM_ID replaced = Cell(m_Array, 0, 0)->GetID();
    EXPECT_EQ(m_Array->PasteShortcut(0, 0, speed), 1);
    EXPECT_EQ(Context().GetObject(replaced), nullptr) << "the cell's own parameter went";
    // A shortcut's text is the shown parameter's text in parentheses. The size reported below
    // therefore counts both parentheses and the terminator.
    const std::string shown = "(" + Text(speed) + ")";
    EXPECT_EQ(CellText(m_Array, 0, 0), shown);
    EXPECT_EQ(m_Array->GetElementStringValue(0, 0, nullptr), static_cast<int>(shown.size()) + 1);

    EXPECT_EQ(m_Array->RemoveShortcut(0, 1), nullptr) << "the array's own";
    // Removing a shortcut hands back the outside parameter and leaves the cell with a new one
    // owned by the array, which carries over the value shown so far.
    EXPECT_EQ(m_Array->RemoveShortcut(0, 0), speed);
    ZMParameter *own = Cell(m_Array, 0, 0);
    EXPECT_NE(own, speed);
    EXPECT_EQ(own->GetOwner(), m_Array);
    EXPECT_EQ(Text(own), Text(speed));
}

TEST_F(DataArrayParameters, AShortcutToADeletedParameterBecomesTheArraysOwn) {
    // One float column with two rows gives each way of losing the target its own cell: row 0 for
    // the announced deletion, row 1 for the real one.
    m_Array->InsertColumn(-1, ZMARRAYTYPE_PARAMETER, "f", GUID_FLOAT);
    m_Array->AddRow();
    m_Array->AddRow();
    ZMParameterOut *speed = Parameter(GUID_FLOAT, "4.5");
    ASSERT_EQ(m_Array->PasteShortcut(0, 0, speed), 1);
    // Told of a deletion to come, the cell keeps the value.
    speed->ModifyObjectFlags(ZM_OBJECT_TOBEDELETED, 0);
    // The first argument of ModifyObjectFlags sets flags and the second clears them.
    // CheckPreDeletion is called directly while the flag is set, so the cell can copy the value
    // from a parameter that still exists. Clearing the flag afterwards lets the same parameter be
    // pasted again into row 1.
    m_Array->CheckPreDeletion();
    speed->ModifyObjectFlags(0, ZM_OBJECT_TOBEDELETED);
    ZMParameter *own = Cell(m_Array, 0, 0);
    EXPECT_EQ(own->GetOwner(), m_Array);
    EXPECT_EQ(Text(own), Text(speed));

    // A deletion itself: the cell never holds the parameter that went.
    ASSERT_EQ(m_Array->PasteShortcut(1, 0, speed), 1);
    Context().DestroyObject(speed);
    own = Cell(m_Array, 1, 0);
    ASSERT_NE(own, nullptr);
    // The cell's parameter is looked up in the context by its ID, to prove that it is a live
    // object and not the one just destroyed. Only its owner and type are checked here, not its
    // value.
    EXPECT_NE(Context().GetObject(own->GetID()), nullptr);
    EXPECT_EQ(own->GetOwner(), m_Array);
    EXPECT_EQ(own->GetGUID(), GUID_FLOAT);
}

TEST_F(DataArrayParameters, ColumnTypesConvertThroughParameters) {
    struct Case {
        ZM_ARRAYTYPE from;
        ZMGUID fromGuid;
        const char *value;
        ZM_ARRAYTYPE to;
        ZMGUID toGuid;
        const char *expected;
    };
    // A value survives when the two types match, as with int 3 to an int parameter, or when text
    // can be parsed, as with "7" to an int parameter. An int parameter turned into a float one
    // starts again at 0. Plain column types need no GUID, so they pass an empty one.
    const Case cases[] = {
        {ZMARRAYTYPE_INT, ZMGUID(), "3", ZMARRAYTYPE_PARAMETER, GUID_INT, "3"},
        {ZMARRAYTYPE_INT, ZMGUID(), "3", ZMARRAYTYPE_PARAMETER, GUID_STRING, ""},
        {ZMARRAYTYPE_STRING, ZMGUID(), "7", ZMARRAYTYPE_PARAMETER, GUID_INT, "7"},
        {ZMARRAYTYPE_PARAMETER, GUID_INT, "9", ZMARRAYTYPE_INT, ZMGUID(), "9"},
        {ZMARRAYTYPE_PARAMETER, GUID_INT, "9", ZMARRAYTYPE_FLOAT, ZMGUID(), "0.0000"},
        {ZMARRAYTYPE_PARAMETER, GUID_STRING, "word", ZMARRAYTYPE_STRING, ZMGUID(), "word"},
        {ZMARRAYTYPE_PARAMETER, GUID_INT, "9", ZMARRAYTYPE_STRING, ZMGUID(), ""},
        {ZMARRAYTYPE_PARAMETER, GUID_INT, "9", ZMARRAYTYPE_PARAMETER, GUID_FLOAT, "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " " + c.value + " -> " + std::to_string(c.to));
        ZMDataArray *array = Make("convert");
        array->InsertColumn(-1, c.from, "c", c.fromGuid);
        array->AddRow();
        array->SetElementStringValue(0, 0, c.value);
        // Only a parameter column has a pointer worth keeping. The ID is for the cases where the
        // parameter is destroyed, the pointer for the one where it must stay the same object.
        ZMParameter *before = c.from == ZMARRAYTYPE_PARAMETER ? Cell(array, 0, 0) : nullptr;
        const ZM_ID beforeID = before ? before->GetID() : 0;
        array->SetColumnType(0, c.to, c.toGuid);
        EXPECT_EQ(array->GetColumnType(0), c.to);
        if (c.to == ZMARRAYTYPE_PARAMETER) {
            ASSERT_NE(Cell(array, 0, 0), nullptr);
            EXPECT_EQ(Cell(array, 0, 0)->GetGUID(), c.toGuid);
            EXPECT_EQ(Cell(array, 0, 0)->GetOwner(), array);
        }
        if (c.from == ZMARRAYTYPE_PARAMETER && c.to != ZMARRAYTYPE_PARAMETER) {
            EXPECT_EQ(Context().GetObject(beforeID), nullptr) << "converted away";
        }
        if (c.from == ZMARRAYTYPE_PARAMETER && c.to == ZMARRAYTYPE_PARAMETER) {
            EXPECT_EQ(Cell(array, 0, 0), before) << "changed in place";
        }
        // Only the start of the text is compared, as long as the expected string. "0" thus accepts
        // a float written with decimals, and an empty expectation accepts any text.
        EXPECT_EQ(CellText(array, 0, 0).substr(0, std::string(c.expected).size()), c.expected);
    }
}

TEST_F(DataArrayParameters, CellsTakeParameterValues) {
    // One column of each storage kind receives its value through the same call: text, a plain
    // integer and a parameter.
    m_Array->InsertColumn(-1, ZMARRAYTYPE_STRING, "s");
    m_Array->InsertColumn(-1, ZMARRAYTYPE_INT, "n");
    m_Array->InsertColumn(-1, ZMARRAYTYPE_PARAMETER, "p", GUID_INT);
    m_Array->AddRow();
    EXPECT_EQ(m_Array->SetElementValueFromParameter(0, 0, Parameter(GUID_STRING, "hello")), 1);
    EXPECT_EQ(CellText(m_Array, 0, 0), "hello");
    // The cell held "hello" before, so this also shows that an empty text clears the old one.
    EXPECT_EQ(m_Array->SetElementValueFromParameter(0, 0, Parameter(GUID_STRING, "")), 1);
    EXPECT_EQ(ZMDataArrayCellText(*m_Array->GetElement(0, 0)), nullptr) << "an empty text stores none";
    EXPECT_EQ(m_Array->SetElementValueFromParameter(0, 1, Parameter(GUID_INT, "42")), 1);
    EXPECT_EQ(*m_Array->GetElement(0, 1), 42);
    EXPECT_EQ(m_Array->SetElementValueFromParameter(0, 2, Parameter(GUID_INT, "17")), 1);
    EXPECT_EQ(Text(Cell(m_Array, 0, 2)), "17");
    EXPECT_EQ(m_Array->SetElementValueFromParameter(0, 2, nullptr), 0);
    // The array has a single row, so row 5 does not exist and the call returns 0.
    EXPECT_EQ(m_Array->SetElementValueFromParameter(5, 2, Parameter(GUID_INT, "1")), 0);
}

TEST_F(DataArrayParameters, ObjectParametersNameObjects) {
    ZMGroup *group = static_cast<ZMGroup *>(Context().CreateObject(ZMCID_GROUP, "friends"));
    m_Array->InsertColumn(-1, ZMARRAYTYPE_PARAMETER, "o", ZM_GUID_OBJECT);
    m_Array->AddRow();
    // The value of an object parameter is the object's ID, not its address. GetElementObject turns
    // it back into the group.
    ZM_ID id = group->GetID();
    m_Array->SetElementValue(0, 0, &id);
    EXPECT_EQ(m_Array->GetElementObject(0, 0), group);
    EXPECT_TRUE(m_Array->IsObjectUsed(group, ZMCID_GROUP));
    EXPECT_FALSE(m_Array->IsObjectUsed(m_Array, ZMCID_DATAARRAY));
}

TEST_F(DataArrayParameters, RoundTripsThroughAChunkWithoutFile) {
    FillInts(m_Array, {4, 8});
    m_Array->InsertColumn(-1, ZMARRAYTYPE_STRING, "s");
    m_Array->SetElementStringValue(1, 1, "eight");
    std::unique_ptr<ZMStateChunk> chunk(m_Array->Save(nullptr, 0));
    EXPECT_EQ(Cell(m_Array, 0, 0)->GetOwner(), m_Array) << "the owner comes back after the save";
    ZMDataArray *copy = Make("copy");
    // Counted after the copy is made, so that the difference covers the load alone. The text
    // column has two rows, one null and one "eight", hence two more.
    const int unshared = YxMemoryManager::Instance()->GetStringStatistics().unsharedCount;
    ASSERT_EQ(copy->Load(chunk.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(YxMemoryManager::Instance()->GetStringStatistics().unsharedCount, unshared + 2)
        << "every text cell read counts, null ones too";
    EXPECT_EQ(Column(copy), (std::vector<std::string>{"4", "8"}));
    EXPECT_EQ(Cell(copy, 1, 0)->GetOwner(), copy);
    // The loaded array must have parameters of its own, not the addresses held by the original.
    EXPECT_NE(Cell(copy, 1, 0), Cell(m_Array, 1, 0));
    EXPECT_EQ(CellText(copy, 1, 1), "eight");
}

TEST_F(DataArrayParameters, CopiesWithDataOwnCopiesOfTheParameters) {
    FillInts(m_Array, {6});
    m_Array->InsertColumn(-1, ZMARRAYTYPE_STRING, "s");
    m_Array->SetElementStringValue(0, 1, "six");
    ZMDependencies options;
    ZMCopyDefaultClassDependencies(&options, ZM_DEPENDENCIES_COPY);
    // Option 2 copies the rows along with the columns, and the 0 used further down copies the
    // columns alone.
    options.m_Options[ZMCID_DATAARRAY] = 2;
    ZMDependencyContext copying(&Context());
    copying.PushDependencies(&options);
    ZM_ID id = m_Array->GetID();
    copying.AddObjects(&id, 1);
    copying.Copy(nullptr);
    // The dependency context maps an original's ID to that of its copy, which is how the new array
    // is found.
    ZMDataArray *copy = static_cast<ZMDataArray *>(Context().GetObject(copying.GetCopyID(id)));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetRowCount(), 1);
    EXPECT_NE(Cell(copy, 0, 0), Cell(m_Array, 0, 0));
    EXPECT_EQ(Cell(copy, 0, 0)->GetOwner(), copy);
    EXPECT_EQ(CellText(copy, 0, 0), "6");
    // Text cells hold pointers, so different addresses show that the text was duplicated, and the
    // next check shows that its content is the same.
    EXPECT_NE(ZMDataArrayCellText(*copy->GetElement(0, 1)), ZMDataArrayCellText(*m_Array->GetElement(0, 1)));
    EXPECT_EQ(CellText(copy, 0, 1), "six");

    options.m_Options[ZMCID_DATAARRAY] = 0;
    ZMDependencyContext formats(&Context());
    formats.PushDependencies(&options);
    formats.AddObjects(&id, 1);
    formats.Copy(nullptr);
    ZMDataArray *empty = static_cast<ZMDataArray *>(Context().GetObject(formats.GetCopyID(id)));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetColumnCount(), 2) << "the columns without the data";
    EXPECT_EQ(empty->GetRowCount(), 0);
}
