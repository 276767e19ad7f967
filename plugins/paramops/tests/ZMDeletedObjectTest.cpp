// Every row that reads an object, given the id of an object that was
// deleted: the output stays as it was, unless the row has a value of its
// own for "nothing found".
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/core/ZMObjectArrays.h"
#include "plugins/paramops/ZMOperationCatalogue.h"
#include "plugins/paramops/ZMOperationGuids.h"
#include "plugins/paramops/tests/ZMParamOpFixture.h"
#include "render/engine/ZMRenderClassIds.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// What a row gives for a deleted object.
enum class Gives { Kept, Zero, One, EmptyText, EmptyCollection };

// A row is named by its operation, both operand types and its result type, so one operation can
// stand in the table more than once: ZM_OP_GETPORTALS has an entry with GUID_NONE and one with
// GUID_PLACE as second operand. One-operand rows must give GUID_NONE there, or they match nothing.
struct Exception {
    ZMGUID operation, operand1, operand2, result;
    Gives gives;
};

// Rows that answer without the object; every object result not found by
// name is 0 as well (see Expected).
const Exception kExceptions[] = {
    {ZM_OP_ADDITION, GUID_OBJECTARRAY, GUID_OBJECT, GUID_BOOL, Gives::Zero},
    {ZM_OP_SUBTRACTION, GUID_OBJECTARRAY, GUID_OBJECT, GUID_BOOL, Gives::Zero},
    {ZM_OP_ISIN, GUID_OBJECTARRAY, GUID_OBJECT, GUID_BOOL, Gives::Zero},
    // Ids compare as values, and two missing arrays or groups have equal contents.
    {ZM_OP_EQUAL, GUID_OBJECT, GUID_OBJECT, GUID_BOOL, Gives::One},
    {ZM_OP_NOTEQUAL, GUID_OBJECT, GUID_OBJECT, GUID_BOOL, Gives::Zero},
    {ZM_OP_ISCONTENTEQUAL, GUID_DATAARRAY, GUID_DATAARRAY, GUID_BOOL, Gives::One},
    {ZM_OP_ISCONTENTEQUAL, GUID_GROUP, GUID_GROUP, GUID_BOOL, Gives::One},
    {ZM_OP_GETANIMATIONCOUNT, GUID_3DENTITY, GUID_NONE, GUID_INT, Gives::Zero},
    {ZM_OP_GETGROUPTYPE, GUID_GROUP, GUID_NONE, GUID_CLASSID, Gives::Zero},
    {ZM_OP_GETTYPE, GUID_BEOBJECT, GUID_NONE, GUID_CLASSID, Gives::Zero},
    // The entity is only the point's space; without a render context the point is (0, 0).
    {ZM_OP_TRANSFORM, GUID_VECTOR, GUID_3DENTITY, GUID_2DVECTOR, Gives::Zero},
    {ZM_OP_GETNAME, GUID_OBJECT, GUID_NONE, GUID_STRING, Gives::EmptyText},
    {ZM_OP_GETMESHLIST, GUID_3DENTITY, GUID_NONE, GUID_OBJECTARRAY, Gives::EmptyCollection},
    {ZM_OP_GETCHILDREN, GUID_3DENTITY, GUID_NONE, GUID_OBJECTARRAY, Gives::EmptyCollection},
    {ZM_OP_GETPORTALS, GUID_PLACE, GUID_NONE, GUID_OBJECTARRAY, Gives::EmptyCollection},
    {ZM_OP_GETPORTALS, GUID_PLACE, GUID_PLACE, GUID_OBJECTARRAY, Gives::EmptyCollection},
};

class DeletedObjectTest : public ParamOpTest {
protected:
    // A type counts as an object type when the manager maps it to a class id other than 0.
    // GUID_NONE is ruled out first, as it marks an absent operand.
    bool IsObjectType(ZMGUID iType) { return iType != GUID_NONE && Manager()->GuidToClassID(iType) != 0; }

    // The table is searched first, so an entry there overrides the general rule for object results
    // below it.
    Gives Expected(const ZMParamOp::ZMOperationSignature &iRow) {
        for (const Exception &e : kExceptions)
            if (e.operation == iRow.m_Operation && e.operand1 == iRow.m_Operand1 &&
                e.operand2 == iRow.m_Operand2 && e.result == iRow.m_Result)
                return e.gives;
        // Look-ups by name write nothing without a match; the others store 0.
        if (IsObjectType(iRow.m_Result))
            return iRow.m_Operand2 == GUID_STRING ? Gives::Kept : Gives::Zero;
        // Numbers, vectors, text and the like fall through to here, so a new row that stores a
        // value of its own for a deleted object needs an entry in kExceptions.
        return Gives::Kept;
    }
};

TEST_F(DeletedObjectTest, LeavesTheOutputAsItWasUnlessTheRowSaysOtherwise) {
    ZMObject *gone = Context().CreateObject(ZMCID_3DENTITY, "Gone");
    // The id has to be taken before DestroyObject, since the pointer must not be used afterwards.
    // The assertion then ends the test if the id still resolves, because the rows would be reading
    // a live object.
    const ZM_ID goneId = gone->GetID();
    Context().DestroyObject(gone);
    ASSERT_EQ(Context().GetObject(goneId), nullptr);
    constexpr ZM_ID kStale = 4242;

    int checked = 0;
    for (const ZMParamOp::ZMOperationSignature &row : ZMParamOp::g_OperationSignatures) {
        const ZMGUID types[2] = {row.m_Operand1, row.m_Operand2};
        // One object operand is enough for a row to be checked. Rows working on plain values alone
        // are passed over and not counted.
        if (!IsObjectType(types[0]) && !IsObjectType(types[1]))
            continue;
        ZMParameterOperation *operation = NewOperation(row.m_Operation, row.m_Result, types[0], types[1]);
        SCOPED_TRACE(operation->GetName() + std::string(" ") +
                     Signature(Manager(), row.m_Operand1, row.m_Operand2, row.m_Result));
        ZMParameterIn *inputs[2] = {operation->GetInParameter1(), operation->GetInParameter2()};
        // Both object operands receive the same deleted id, which is why the row comparing two
        // objects for equality gives one. A plain operand gets a real value, so the deleted object
        // is the only thing missing, and an absent operand gets no source.
        for (int i = 0; i < 2; ++i)
            if (types[i] != GUID_NONE)
                inputs[i]->SetDirectSource(IsObjectType(types[i]) ? Source(types[i], goneId)
                                                                  : SourceOf(Of(types[i], 1)));
        ZMParameterOut *out = operation->GetOutParameter();
        const Gives gives = Expected(row);
        if (row.m_Result == GUID_OBJECTARRAY) {
            XObjectArray *collection = Result<XObjectArray *>(operation);
            // The array starts with one known id, so the outcomes differ: a row that leaves it
            // alone ends with {4242}, one that empties it ends with {}.
            collection->Resize(0);
            collection->PushBack(kStale);
            row.m_Function(&Context(), out, inputs[0], inputs[1]);
            EXPECT_EQ(std::vector<ZM_ID>(collection->Begin(), collection->End()),
                      gives == Gives::EmptyCollection ? std::vector<ZM_ID>{} : std::vector<ZM_ID>{kStale});
        } else if (row.m_Result == GUID_STRING) {
            // The length 5 counts the terminating zero. Empty text is therefore one zero byte, not
            // a size of 0, and the comparison covers the terminator too.
            out->SetValue("kept", 5);
            row.m_Function(&Context(), out, inputs[0], inputs[1]);
            const char *text = static_cast<const char *>(out->GetReadDataPtr(FALSE));
            EXPECT_EQ(std::string(text, out->GetDataSize()),
                      gives == Gives::EmptyText ? std::string(1, '\0') : std::string("kept", 5));
        } else {
            // Filling the whole value with a nonzero byte shows a partial write as well: a row
            // expected to give zero must clear all the bytes, and a kept value must match in each
            // of them.
            std::vector<unsigned char> kept(out->GetDataSize(), 0x5A);
            out->SetValue(kept.data(), int(kept.size()));
            row.m_Function(&Context(), out, inputs[0], inputs[1]);
            std::vector<unsigned char> expected = kept;
            if (gives == Gives::Zero || gives == Gives::One)
                expected.assign(kept.size(), 0);
            // One is expected as a first byte of 1 with zeros after it, which is how a
            // little-endian integer 1 lies in memory.
            if (gives == Gives::One)
                expected[0] = 1;
            std::vector<unsigned char> after(kept.size());
            std::memcpy(after.data(), out->GetReadDataPtr(FALSE), after.size());
            EXPECT_EQ(after, expected);
        }
        ++checked;
    }
    // Without this bound the test would still pass if the filter above skipped every row. At least
    // 141 rows must have been run.
    EXPECT_GT(checked, 140) << "rows reading objects";
}

} // namespace
