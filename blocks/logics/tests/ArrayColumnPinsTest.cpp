// The pins of array blocks kept in step with their array's columns, and the
// copies between rows and pins.

#include "ArrayFixture.h"
#include "blocks/logics/ArrayBlocks_internal.h"

namespace {

using namespace Logics;

// Tests that array blocks keep their pins in step with the columns, and that values pass rightly
// between rows, keys and pins. The pin tests change the array, call Edited and compare output
// names, types and pointers, since a pin that was deleted and made again could look the same by
// name. SetUp ties a reader to each output, so a lost link shows as well. The later tests call the
// row and key functions directly or run the block for a frame.
class ArrayColumnPins : public ArrayFixture {
protected:
    // A "Get Row" block, whose outputs from 0 on follow the columns, with
    // each output read by an input of its own.
    void SetUp() override {
        // Three different column types, so that a pin matched with the wrong column shows in its
        // type.
        m_Array = MakeArray({{"A", ZMARRAYTYPE_INT}, {"B", ZMARRAYTYPE_FLOAT}, {"C", ZMARRAYTYPE_STRING}});
        m_Block = NewArrayBlock("Get Row", m_Array);
        for (int i = 0; i < m_Block->GetOutputParameterCount(); ++i) {
            ZMParameterOut *output = m_Block->GetOutputParameter(i);
            ZMParameterIn *reader = Context().CreateParameterIn("Reader", output->GetGUID());
            ASSERT_EQ(reader->SetDirectSource(output), ZMERR_OK);
            m_Readers.push_back(reader);
        }
    }
    // Gives the pins in their present order. Comparing two such lists checks identity and order at
    // once, which names alone would not.
    std::vector<ZMParameterOut *> Outputs() const {
        std::vector<ZMParameterOut *> outputs;
        for (int i = 0; i < m_Block->GetOutputParameterCount(); ++i)
            outputs.push_back(m_Block->GetOutputParameter(i));
        return outputs;
    }
    // The tests expect the pins to follow the array after this message, so each change to the
    // columns is followed by a call.
    void Edited() { m_Block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED); }
    // Each output still feeds the reader it fed at the start.
    void ExpectReadersKept(const std::vector<ZMParameterOut *> &iBefore) {
        // Reader i was tied to output i in SetUp, so the list passed in must have been taken
        // before the pins moved.
        for (size_t i = 0; i < iBefore.size(); ++i)
            EXPECT_EQ(m_Readers[i]->GetDirectSource(), iBefore[i]) << i;
    }

    ZMDataArray *m_Array = nullptr;
    ZMBehavior *m_Block = nullptr;
    // Indexed by an output's position at SetUp, not by its position after a change.
    std::vector<ZMParameterIn *> m_Readers;
};

TEST_F(ArrayColumnPins, OutputsAlreadyLikeTheColumnsAreLeftAlone) {
    ASSERT_EQ(OutputNames(m_Block), "A,B,C");
    EXPECT_EQ(m_Block->GetOutputParameter(1)->GetGUID(), GUID_FLOAT);
    EXPECT_EQ(m_Block->GetOutputParameter(2)->GetGUID(), GUID_STRING);
    const std::vector<ZMParameterOut *> before = Outputs();
    // Nothing has changed in the array, so this pass must neither replace nor reorder a pin.
    Edited();
    EXPECT_EQ(Outputs(), before);
    ExpectReadersKept(before);
}

// A single changed name is taken as a rename: the pin keeps its object and its reader.
// SeveralChangedColumnsGiveNewPins covers the case where two names change at once.
TEST_F(ArrayColumnPins, ARenamedColumnRenamesOnlyItsPin) {
    const std::vector<ZMParameterOut *> before = Outputs();
    m_Array->SetColumnName(1, "Speed");
    Edited();
    EXPECT_EQ(OutputNames(m_Block), "A,Speed,C");
    EXPECT_EQ(Outputs(), before);
    ExpectReadersKept(before);
}

TEST_F(ArrayColumnPins, ReorderedColumnsMoveThePinsWithTheirLinks) {
    const std::vector<ZMParameterOut *> before = Outputs();
    // Column 2 goes to the front, turning A, B, C into C, A, B; the old pins must follow as 2, 0,
    // 1.
    m_Array->MoveColumn(2, 0);
    Edited();
    ASSERT_EQ(OutputNames(m_Block), "C,A,B");
    EXPECT_EQ(Outputs(), (std::vector<ZMParameterOut *>{before[2], before[0], before[1]}));
    ExpectReadersKept(before);
}

TEST_F(ArrayColumnPins, ANewColumnInsertsAPinInItsPlace) {
    const std::vector<ZMParameterOut *> before = Outputs();
    // Put between A and B, so the old pins 1 and 2 are expected at places 2 and 3, with their
    // readers still attached.
    m_Array->InsertColumn(1, ZMARRAYTYPE_OBJECT, "Who");
    Edited();
    ASSERT_EQ(OutputNames(m_Block), "A,Who,B,C");
    EXPECT_EQ(m_Block->GetOutputParameter(1)->GetGUID(), GUID_BEOBJECT);
    const std::vector<ZMParameterOut *> after = Outputs();
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[2], before[1]);
    EXPECT_EQ(after[3], before[2]);
    ExpectReadersKept(before);
}

TEST_F(ArrayColumnPins, ARemovedColumnTakesOnlyItsPin) {
    const std::vector<ZMParameterOut *> before = Outputs();
    m_Array->RemoveColumn(0);
    Edited();
    EXPECT_EQ(OutputNames(m_Block), "B,C");
    // The readers are not checked here, because the pin that fed the first one is gone.
    EXPECT_EQ(Outputs(), (std::vector<ZMParameterOut *>{before[1], before[2]}));
}

TEST_F(ArrayColumnPins, ARetypedColumnRetypesItsPin) {
    // The name stays "A", so the type is the one thing that tells the pin to change.
    m_Array->SetColumnType(0, ZMARRAYTYPE_FLOAT);
    Edited();
    EXPECT_EQ(OutputNames(m_Block), "A,B,C");
    EXPECT_EQ(m_Block->GetOutputParameter(0)->GetGUID(), GUID_FLOAT);
}

TEST_F(ArrayColumnPins, ParameterColumnsGivePinsOfTheirOwnType) {
    // Position -1 appends the column, which makes it number 3.
    m_Array->InsertColumn(-1, ZMARRAYTYPE_PARAMETER, "Where", GUID_VECTOR);
    Edited();
    EXPECT_EQ(OutputNames(m_Block), "A,B,C,Where");
    EXPECT_EQ(m_Block->GetOutputParameter(3)->GetGUID(), GUID_VECTOR);
    ZMGUID type;
    EXPECT_TRUE(ArrayParameterMatchesColumn(m_Array, 3, "Where", GUID_VECTOR, type));
    EXPECT_FALSE(ArrayParameterMatchesColumn(m_Array, 3, "Where", GUID_FLOAT, type));
    // After the refused match the type is still the column's own, not the GUID_FLOAT that was
    // asked about.
    EXPECT_EQ(type, GUID_VECTOR);
    // The array has four columns, so 9 is past the end and yields GUID_NONE.
    EXPECT_EQ(ArrayColumnParameterGuid(m_Array, 9), GUID_NONE);
}

TEST_F(ArrayColumnPins, ARowReachesTheOutputsOfItsTypes) {
    ZMDataArray *array = m_Array;
    // Gives the integer cell alone; the float and the text are set one by one below.
    AddRow(array, {42});
    SetFloat(array, 0, 1, 2.5f);
    SetText(array, 0, 2, "word");
    ArrayRowToOutputs(array, 0, m_Block, 0);
    EXPECT_EQ(Out<int>(m_Block, 0), 42);
    EXPECT_EQ(Out<float>(m_Block, 1), 2.5f);
    EXPECT_EQ(OutText(m_Block, 2), "word");
    // The null check turns a reader without data into a failed comparison with 42 instead of a
    // crash.
    EXPECT_EQ(m_Readers[0]->GetReadDataPtr() ? *static_cast<int *>(m_Readers[0]->GetReadDataPtr()) : 0, 42)
        << "the write reaches the output's readers";

    // A null text comes out empty; an output of another type keeps its value.
    AddRow(array, {7});
    // The output becomes an integer while its column stays a float, so the 99 set next must
    // survive the copy.
    m_Block->GetOutputParameter(1)->SetGUID(GUID_INT);
    SetOut<int>(m_Block, 1, 99);
    ArrayRowToOutputs(array, 1, m_Block, 0);
    EXPECT_EQ(Out<int>(m_Block, 0), 7);
    EXPECT_EQ(Out<int>(m_Block, 1), 99);
    // An empty text is still one byte long, its closing zero.
    EXPECT_EQ(GraphOf(m_Block).OutputBytes(m_Block, 2), std::string(1, '\0'));
}

TEST_F(ArrayColumnPins, AnObjectOfAnotherClassThanTheOutputsIsNoObject) {
    ZMDataArray *array = MakeArray({{"Who", ZMARRAYTYPE_OBJECT}});
    ZMBehavior *block = NewArrayBlock("Get Row", array);
    // An object cell is filled with the object's id.
    AddRow(array, {int(m_Owner->GetID())});
    ArrayRowToOutputs(array, 0, block, 0);
    EXPECT_EQ(block->GetOutputParameterObject(0), m_Owner);

    block->GetOutputParameter(0)->SetGUID(GUID_3DENTITY);
    ArrayRowToOutputs(array, 0, block, 0);
    // The first copy left the owner's id in this output, so 0 shows that the mismatch is written
    // as no object rather than skipped.
    EXPECT_EQ(Out<ZM_ID>(block, 0), 0u) << "the owner is no 3D entity";
}

TEST_F(ArrayColumnPins, InputsOfTheColumnsTypesFillARow) {
    ZMDataArray *array = MakeArray({{"A", ZMARRAYTYPE_INT},
                                    {"T", ZMARRAYTYPE_STRING},
                                    {"V", ZMARRAYTYPE_PARAMETER, GUID_VECTOR},
                                    {"O", ZMARRAYTYPE_OBJECT}});
    ZMBehavior *block = NewArrayBlock("Set Key Row", array);
    ASSERT_EQ(InputNames(block), "A,T,V,O");
    array->InsertRow(-1);
    // An earlier text, so that the check below proves it was replaced.
    SetText(array, 0, 1, "old");
    SetInput<int>(block, 0, 12);
    SetText(block, 1, "new text");
    SetInput(block, 2, YxVector(1, 2, 3));
    SetObject(block, 3, m_Owner);
    ArrayInputsToRow(array, 0, block, 0);
    // The list holds the integer cell alone, though the row has four columns.
    EXPECT_EQ(Cells(array, 0), std::vector<int>{12});
    EXPECT_EQ(Text(array, 0, 1), "new text");
    YxVector vector;
    array->GetElementValue(0, 2, &vector);
    EXPECT_EQ(vector, YxVector(1, 2, 3));
    EXPECT_EQ(array->GetElementObject(0, 3), m_Owner);

    // An input retyped away from its column and one without source are skipped.
    block->GetInputParameter(0)->SetGUID(GUID_FLOAT, TRUE);
    // A value that would show in the row if the retyped input were copied; the cell must keep 12.
    SetInput<float>(block, 0, 5.0f);
    block->GetInputParameter(1)->SetDirectSource(nullptr);
    ArrayInputsToRow(array, 0, block, 0);
    EXPECT_EQ(Cells(array, 0), std::vector<int>{12});
    EXPECT_EQ(Text(array, 0, 1), "new text");
}

TEST_F(ArrayColumnPins, KeysAreReadAsTheColumnsValues) {
    ZMDataArray *array =
        MakeArray({{"A", ZMARRAYTYPE_INT}, {"T", ZMARRAYTYPE_STRING}, {"F", ZMARRAYTYPE_FLOAT}});
    ZMBehavior *block = NewArrayBlock("Set Key Row", array);
    SetInput<int>(block, 0, 31);
    SetText(block, 1, "key");
    ArrayKey key;
    // The result is -1 for a key held in key.value, the size in bytes for a text and 0 when there
    // is no input. "key" with its closing zero gives 4.
    EXPECT_EQ(ArrayReadKey(array, block, 0, 0, key), -1);
    EXPECT_EQ(key.value, 31);
    EXPECT_EQ(ArrayReadKey(array, block, 1, 1, key), 4);
    EXPECT_STREQ(static_cast<const char *>(key.Data()), "key");
    EXPECT_EQ(key.size, 4);
    // An integer input read for a float column does not suit it: the key is 0.
    EXPECT_EQ(ArrayReadKey(array, block, 2, 0, key), -1);
    // The same key object held 31 earlier, so 0 shows that an unsuitable input resets it rather
    // than leaving the old value.
    EXPECT_EQ(key.value, 0);
    EXPECT_EQ(key.size, 4);
    EXPECT_EQ(ArrayReadKey(array, block, 0, 9, key), 0) << "no input there";

    // A text without its zero ends with its value.
    ZMFeedInput(Context(), block, 1, "abcdef", 3);
    // Three bytes were fed, "abc" without a zero; the key adds one and so measures 4.
    EXPECT_EQ(ArrayReadKey(array, block, 1, 1, key), 4);
    EXPECT_STREQ(static_cast<const char *>(key.Data()), "abc");
    array->InsertRow(-1);
    ArrayInputsToRow(array, 0, block, 0);
    // The copy into a row keeps the same bound: the "def" that follows in memory must not appear.
    EXPECT_EQ(Text(array, 0, 1), "abc");
}

TEST_F(ArrayColumnPins, SeveralChangedColumnsGiveNewPins) {
    const std::vector<ZMParameterOut *> before = Outputs();
    // With two names changed at once the old pins are not matched to the new names: both are
    // replaced, while C, which still fits, keeps its pin.
    m_Array->SetColumnName(0, "X");
    m_Array->SetColumnName(1, "Y");
    Edited();
    ASSERT_EQ(OutputNames(m_Block), "X,Y,C");
    EXPECT_NE(m_Block->GetOutputParameter(0), before[0]);
    EXPECT_NE(m_Block->GetOutputParameter(1), before[1]);
    EXPECT_EQ(m_Block->GetOutputParameter(2), before[2]);
    EXPECT_EQ(m_Block->GetOutputParameter(1)->GetGUID(), GUID_FLOAT);
}

TEST_F(ArrayColumnPins, ParameterCellsGiveTheirValue) {
    ZMDataArray *array = MakeArray({{"Where", ZMARRAYTYPE_PARAMETER, GUID_VECTOR}});
    ZMBehavior *block = NewArrayBlock("Get Row", array);
    ASSERT_EQ(block->GetOutputParameter(0)->GetGUID(), GUID_VECTOR);
    array->InsertRow(-1);
    const YxVector where(4, 5, 6);
    // SetElementValue takes a pointer to non-const, hence the cast.
    array->SetElementValue(0, 0, const_cast<YxVector *>(&where), sizeof where);
    // Selects row 0, the one just inserted.
    SetInput<int>(block, 0, 0);
    // Runs the whole block for a frame instead of calling the copy function, so the parameter cell
    // is checked through the behavior too.
    EXPECT_EQ(Frame(block, {"In"}), (std::vector<std::string>{"Found"}));
    EXPECT_EQ(Out<YxVector>(block, 0), where);
}

} // namespace
