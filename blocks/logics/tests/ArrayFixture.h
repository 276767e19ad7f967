/*
 * Builds data arrays, puts blocks that target them into running graphs, and reads back cells, pins
 * and results. A test makes an array first, since the columns of the target decide which pins a
 * block gets, and then passes it to NewArrayBlock. Each block made that way has its own graph,
 * attached to m_Owner and watched by m_Loop. Pin values are normally set after that call; what the
 * callbacks must already see goes into the preparation.
 */
#pragma once
// Data arrays made by the test, and array blocks acting on them through
// their target, each in a graph of the owner run frame by frame.

#include "LogicsFixture.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMDataArray.h"
#include "engine/core/ZMUtilities.h"

#include <string>
#include <vector>

// An aggregate, so {"N", ZMARRAYTYPE_INT} is enough and the parameter type stays an empty GUID.
struct ArrayColumn {
    const char *name;
    ZM_ARRAYTYPE type;
    ZMGUID parameterType = ZMGUID();
};

class ArrayKit : public LogicsKit {
public:
    ZMDataArray *MakeArray(std::initializer_list<ArrayColumn> iColumns, const char *iName = "Array") {
        auto *array = static_cast<ZMDataArray *>(Context().CreateObject(ZMCID_DATAARRAY, iName));
        // Position -1 appends, so column indices follow the order of the list.
        for (const ArrayColumn &column : iColumns)
            array->InsertColumn(-1, column.type, column.name, column.parameterType);
        return array;
    }
    // An array of one integer column "N" holding the values.
    ZMDataArray *MakeNumbers(std::initializer_list<int> iValues) {
        ZMDataArray *array = MakeArray({{"N", ZMARRAYTYPE_INT}});
        for (int value : iValues)
            AddRow(array, {value});
        return array;
    }
    // A row of 4-byte cells, in column order.
    static void AddRow(ZMDataArray *iArray, std::initializer_list<int> iCells) {
        // The row is appended first and then filled as the last one, GetRowCount() - 1. Cells
        // missing from the list are left as InsertRow made them.
        iArray->InsertRow(-1);
        int column = 0;
        for (int cell : iCells)
            iArray->SetElementValue(iArray->GetRowCount() - 1, column++, &cell);
    }
    static void SetFloat(ZMDataArray *iArray, int iRow, int iColumn, float iValue) {
        iArray->SetElementValue(iRow, iColumn, &iValue);
    }
    static void SetText(ZMDataArray *iArray, int iRow, int iColumn, const char *iText) {
        // A string cell takes the text pointer itself as its value, not the address of a pointer
        // as the numeric cells do. The cast is there only because the parameter is not const.
        iArray->SetElementValue(iRow, iColumn, const_cast<char *>(iText));
    }
    // Raw cell values as integers: a float column gives its stored bits, which serve for equality
    // but not as numbers. Use Text() for strings.
    static std::vector<int> Cells(ZMDataArray *iArray, int iColumn) {
        std::vector<int> cells;
        for (int r = 0; r < iArray->GetRowCount(); ++r)
            cells.push_back(*iArray->GetElement(r, iColumn));
        return cells;
    }
    // A cell without text reads as "", so null and empty cannot be told apart here.
    static std::string Text(ZMDataArray *iArray, int iRow, int iColumn) {
        const char *text = ZMDataArrayCellText(*iArray->GetElement(iRow, iColumn));
        return text ? text : "";
    }

    // The block acting on the array; its callbacks shape its pins when the
    // graph is attached. The preparation runs before.
    ZMBehavior *NewArrayBlock(const char *iName, ZMObject *iArray,
                              const std::function<void(ZMBehavior *)> &iPrepare = nullptr) {
        // m_Graphs owns the graph through a pointer, so the reference stays valid when more blocks
        // are made in the same test.
        ZMBlockGraph &graph = *m_Graphs.emplace_back(std::make_unique<ZMBlockGraph>(Context()));
        ZMBehavior *block = graph.AddBlock(iName, iArray);
        if (iPrepare)
            iPrepare(block);
        graph.Mirror(block);
        graph.AttachTo(m_Owner);
        m_Loop.Watch(graph);
        return block;
    }
    // A preparation feeding an integer input before the callbacks shape the pins.
    static std::function<void(ZMBehavior *)> WithInput(int iPosition, int iValue) {
        // Both values are captured by copy, because the function runs only later, inside
        // NewArrayBlock.
        return [iPosition, iValue](ZMBehavior *iBlock) {
            ZMFeedInput(*iBlock->GetContext(), iBlock, iPosition, &iValue, sizeof iValue);
        };
    }
    void SetText(ZMBehavior *iBlock, int iPosition, const char *iText) {
        GraphOf(iBlock).SetText(iBlock, iPosition, iText);
    }
    void SetObject(ZMBehavior *iBlock, int iPosition, ZMObject *iObject) {
        GraphOf(iBlock).SetObject(iBlock, iPosition, iObject);
    }
    // Presets an output, so that a test can show that a block left it alone.
    template <class T> static void SetOut(ZMBehavior *iBlock, int iPosition, const T &iValue) {
        iBlock->SetOutputParameterValue(iPosition, &iValue, sizeof(T));
    }
    template <class T> T Out(ZMBehavior *iBlock, int iPosition) {
        return GraphOf(iBlock).Output<T>(iBlock, iPosition);
    }
    std::string OutText(ZMBehavior *iBlock, int iPosition) {
        const std::string bytes = GraphOf(iBlock).OutputBytes(iBlock, iPosition);
        // Drops whatever follows the terminator; without a terminator find gives npos and all
        // bytes are kept.
        return bytes.substr(0, bytes.find('\0'));
    }
    int Result(ZMBehavior *iBlock) const { return m_Loop.LastResult(iBlock); }
    std::vector<std::string> Console() { return Context().GetConsoleTexts(); }

    // Joined by commas so that one comparison checks names, count and order, as in "Row
    // Index,Id,Score". A block without inputs gives "".
    static std::string InputNames(ZMBehavior *iBlock) {
        std::string names;
        for (int i = 0; i < iBlock->GetInputParameterCount(); ++i)
            names += (i ? "," : "") + std::string(iBlock->GetInputParameter(i)->GetName());
        return names;
    }
    static std::string OutputNames(ZMBehavior *iBlock) {
        std::string names;
        for (int i = 0; i < iBlock->GetOutputParameterCount(); ++i)
            names += (i ? "," : "") + std::string(iBlock->GetOutputParameter(i)->GetName());
        return names;
    }
};

class ArrayFixture : public ::testing::Test, public ArrayKit {};
