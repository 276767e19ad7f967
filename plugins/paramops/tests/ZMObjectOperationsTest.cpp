/*
 * Checks the parameter operations on object collections, groups, scripts and names: set
 * arithmetic, membership, lookups and casts. The fixture numbers its objects, so a test writes a
 * collection as {1, 2, 3} and reads one back the same way. On builds an operation for a type
 * signature and connects its sources; DoOperation or Result then runs it. Sources stay connected,
 * so a function that edits its operand, as adding to a collection does, changes the parameter the
 * test still holds.
 */
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/core/ZMBeObject.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMObjectArrays.h"
#include "plugins/paramops/ZMOperationGuids.h"
#include "plugins/paramops/tests/ZMParamOpFixture.h"

#include <cstring>

namespace {

class ObjectOperationsTest : public ParamOpTest {
protected:
    // The lookups by name below rely on these names. Counting from 1 leaves slot 0 null, so an
    // object's number is also its index.
    ObjectOperationsTest() {
        for (int i = 1; i <= 4; ++i)
            m_Objects[i] = Context().CreateObject(ZMCID_OBJECT, ("Object" + std::to_string(i)).c_str());
    }
    // A collection source holding the objects numbered 1 to 4.
    ZMParameterLocal *CollectionOf(std::vector<int> iNumbers) {
        ZMParameterLocal *local = NewLocal(GUID_OBJECTARRAY);
        XObjectArray *array = ArrayOf(local);
        for (int n : iNumbers)
            array->PushBack(m_Objects[n]->GetID());
        return local;
    }
    // The value of a collection parameter is a pointer to its array, hence the double dereference.
    // The caller gets the parameter's own array, so pushing to it changes the parameter.
    static XObjectArray *ArrayOf(ZMParameter *iParameter) {
        return *static_cast<XObjectArray **>(iParameter->GetWriteDataPtr());
    }
    // The numbers of the objects in a collection.
    std::vector<int> Numbers(ZMParameter *iParameter) {
        // The collection drives the outer loop, so its order and duplicates survive into the
        // result. An ID that belongs to none of the four objects adds no number.
        std::vector<int> numbers;
        XObjectArray *array = ArrayOf(iParameter);
        for (const ZM_ID *id = array->Begin(); id != array->End(); ++id)
            for (int n = 1; n <= 4; ++n)
                if (m_Objects[n]->GetID() == *id)
                    numbers.push_back(n);
        return numbers;
    }
    // A null source leaves that input unconnected. The types choose the function, so they must
    // form a registered signature or the expectation on the function pointer fails.
    ZMParameterOperation *On(ZMGUID iOperation, ZMGUID iResult, ZMGUID iFirstType, ZMParameter *iFirst,
                             ZMGUID iSecondType = GUID_NONE, ZMParameter *iSecond = nullptr) {
        ZMParameterOperation *operation = NewOperation(iOperation, iResult, iFirstType, iSecondType);
        EXPECT_NE(operation->GetOperationFunction(), nullptr);
        if (iFirst)
            operation->GetInParameter1()->SetDirectSource(iFirst);
        if (iSecond)
            operation->GetInParameter2()->SetDirectSource(iSecond);
        return operation;
    }
    // Null gives a connected source that holds ID 0, a different case from passing a null source
    // to On.
    ZMParameterLocal *Id(ZMObject *iObject) {
        return Source(GUID_OBJECT, iObject ? iObject->GetID() : ZM_ID(0));
    }
    ZMParameterLocal *Text(const char *iText) {
        ZMParameterLocal *local = NewLocal(GUID_STRING);
        local->SetValue(iText, static_cast<int>(strlen(iText)) + 1);
        return local;
    }

    ZMObject *m_Objects[5] = {};
};

// "Or" puts b first, then the elements of a that b lacks: {1, 2, 3} with {3, 4} gives 3, 4 and
// then 1, 2. The results of "and" and subtraction follow a's order.
TEST_F(ObjectOperationsTest, SetOperationsRebuildTheOutputInOrder) {
    const ZMGUID list = GUID_OBJECTARRAY;
    const struct {
        const char *label;
        ZMGUID operation;
        std::vector<int> a, b, expected;
    } cases[] = {
        {"or", ZM_OP_OR, {1, 2, 3}, {3, 4}, {3, 4, 1, 2}},
        {"and", ZM_OP_AND, {1, 2, 3}, {3, 4}, {3}},
        {"subtraction", ZM_OP_SUBTRACTION, {1, 2, 3}, {3, 4}, {1, 2}},
        {"or with an empty one", ZM_OP_OR, {}, {2, 1}, {2, 1}},
        {"and keeps a's order", ZM_OP_AND, {4, 1, 3}, {1, 3, 4}, {4, 1, 3}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        ZMParameterOperation *operation =
            On(c.operation, list, list, CollectionOf(c.a), list, CollectionOf(c.b));
        // Object 4 is in the output ahead of the run. Were it not dropped, "and" would read {4, 3}
        // instead of {3}.
        ArrayOf(operation->GetOutParameter())->PushBack(m_Objects[4]->GetID());
        operation->DoOperation();
        EXPECT_EQ(Numbers(operation->GetOutParameter()), c.expected) << "the old content goes";
    }
    ZMParameterOperation *unconnected = On(ZM_OP_OR, list, list, nullptr, list, nullptr);
    unconnected->DoOperation();
    EXPECT_TRUE(Numbers(unconnected->GetOutParameter()).empty());
}

// "Or" appends b at once, into storage of both sizes plus one, then a's
// elements one by one, each doubling a full array.
TEST_F(ObjectOperationsTest, OrGrowsTheOutputAsTheArraysDo) {
    const ZMGUID list = GUID_OBJECTARRAY;
    // The first case reserves 3 + 2 + 1 = 6 slots, and 3, 4, 1, 2 fit without growth; the second
    // reserves 0 + 3 + 1 = 4. An empty b reserves nothing, so in the third the two elements of a
    // grow the array to 2 by themselves.
    const struct {
        std::vector<int> a, b;
        int capacity;
    } cases[] = {
        {{1, 2, 3}, {3, 4}, 6},
        {{}, {1, 2, 3}, 4},
        {{1, 2}, {}, 2},
    };
    for (const auto &c : cases) {
        ZMParameterOperation *operation =
            On(ZM_OP_OR, list, list, CollectionOf(c.a), list, CollectionOf(c.b));
        XObjectArray *out = ArrayOf(operation->GetOutParameter());
        // Capacity depends on the array's past, so it is emptied first. Reading it after the run
        // relies on the function refilling this same array.
        out->Clear();
        operation->DoOperation();
        EXPECT_EQ(out->Capacity(), c.capacity) << out->Size();
    }
}

TEST_F(ObjectOperationsTest, MembershipAndEquality) {
    const ZMGUID list = GUID_OBJECTARRAY;
    // Equality means the same members in any order: in {1, 1, 2} and {1, 2, 2} each element of one
    // is found in the other.
    auto equal = [&](std::vector<int> a, std::vector<int> b) {
        return Result<int>(On(ZM_OP_EQUAL, GUID_BOOL, list, CollectionOf(a), list, CollectionOf(b)));
    };
    EXPECT_EQ(equal({1, 2}, {2, 1}), 1);
    EXPECT_EQ(equal({1, 1, 2}, {1, 2, 2}), 1) << "duplicates are not counted";
    EXPECT_EQ(equal({1, 2}, {1, 2, 3}), 0);
    EXPECT_EQ(equal({1, 3}, {1, 2}), 0);
    EXPECT_EQ(Result<int>(On(ZM_OP_EQUAL, GUID_BOOL, list, nullptr, list, nullptr)), 1)
        << "two empty collections";

    // The checks share this collection, so their order matters. It starts as {1, 2}, gains 3,
    // refuses a second 1, loses 2, and finds no 2 to remove again. The result tells whether the
    // collection changed, and ID 0 from a null object is not added.
    ZMParameterLocal *collection = CollectionOf({1, 2});
    auto change = [&](ZMGUID iOperation, ZMObject *iObject) {
        return Result<int>(On(iOperation, GUID_BOOL, list, collection, GUID_OBJECT, Id(iObject)));
    };
    EXPECT_EQ(change(ZM_OP_ADDITION, m_Objects[3]), 1);
    EXPECT_EQ(change(ZM_OP_ADDITION, m_Objects[1]), 0) << "already there";
    EXPECT_EQ(Numbers(collection), (std::vector<int>{1, 2, 3})) << "the operand itself changes";
    EXPECT_EQ(change(ZM_OP_SUBTRACTION, m_Objects[2]), 1);
    EXPECT_EQ(change(ZM_OP_SUBTRACTION, m_Objects[2]), 0);
    EXPECT_EQ(change(ZM_OP_ADDITION, nullptr), 0);
    EXPECT_EQ(Numbers(collection), (std::vector<int>{1, 3}));
    EXPECT_EQ(change(ZM_OP_ISIN, m_Objects[3]), 1);
    EXPECT_EQ(change(ZM_OP_ISIN, m_Objects[4]), 0);
}

TEST_F(ObjectOperationsTest, LookUpsByPositionAndName) {
    const ZMGUID list = GUID_OBJECTARRAY;
    // Positions count from 0: in {2, 4} position 1 is object 4, and position 2 is the first one
    // outside.
    ZMParameterLocal *collection = CollectionOf({2, 4});
    auto element = [&](int iPosition) {
        return Result<ZM_ID>(
            On(ZM_OP_GETELEMENT, GUID_OBJECT, list, collection, GUID_INT, Source(GUID_INT, iPosition)));
    };
    EXPECT_EQ(element(1), m_Objects[4]->GetID());
    EXPECT_EQ(element(2), 0u) << "past the end";
    EXPECT_EQ(element(-1), 0u);

    ZMGroup *group = static_cast<ZMGroup *>(Context().CreateObject(ZMCID_GROUP, "Group"));
    ZMBeObject *member = static_cast<ZMBeObject *>(Context().CreateObject(ZMCID_BEOBJECT, "Member"));
    group->AddObject(member);
    auto groupElement = [&](int iPosition) {
        return Result<ZM_ID>(
            On(ZM_OP_GETELEMENT, GUID_OBJECT, GUID_GROUP, Id(group), GUID_INT, Source(GUID_INT, iPosition)));
    };
    EXPECT_EQ(groupElement(0), member->GetID());
    EXPECT_EQ(groupElement(5), 0u);
    EXPECT_EQ(Result<ZM_CLASSID>(On(ZM_OP_GETTYPE, GUID_CLASSID, GUID_BEOBJECT, Id(member))), ZMCID_BEOBJECT);
    EXPECT_EQ(Result<ZM_CLASSID>(On(ZM_OP_GETGROUPTYPE, GUID_CLASSID, GUID_GROUP, Id(group))),
              group->GetCommonClassID());
    EXPECT_EQ(Result<ZM_CLASSID>(On(ZM_OP_GETTYPE, GUID_CLASSID, GUID_BEOBJECT, Id(m_Objects[1]))), 0)
        << "not a behavioral object";

    EXPECT_EQ(Result<ZM_ID>(On(ZM_OP_GETOBJECTBYNAME, GUID_OBJECT, GUID_STRING, Text("Object3"))),
              m_Objects[3]->GetID());
    EXPECT_EQ(Result<ZM_ID>(On(ZM_OP_GETOBJECTBYNAME, GUID_GROUP, GUID_STRING, Text("Group"))),
              group->GetID());
    EXPECT_EQ(Result<ZM_ID>(On(ZM_OP_GETOBJECTBYNAME, GUID_GROUP, GUID_STRING, Text("Object3"))), 0u)
        << "the class comes from the output's type";
    EXPECT_EQ(Result<ZM_ID>(On(ZM_OP_GETOBJECTBYNAME, GUID_OBJECT, GUID_STRING, Text("Object"))), 0u)
        << "by exact name";

    // A cast returns the ID it was given when the object fits the class of the output's type, and
    // 0 when it does not, as for the plain object 2.
    EXPECT_EQ(Result<ZM_ID>(On(ZM_OP_DYNAMICCAST, GUID_BEOBJECT, GUID_OBJECT, Id(member))), member->GetID());
    EXPECT_EQ(Result<ZM_ID>(On(ZM_OP_DYNAMICCAST, GUID_BEOBJECT, GUID_OBJECT, Id(m_Objects[2]))), 0u);
    EXPECT_EQ(Result<ZM_ID>(On(ZM_OP_DYNAMICCAST, GUID_GROUP, GUID_OBJECT, Id(group))), group->GetID());
}

TEST_F(ObjectOperationsTest, ScriptsByPositionAndByPartOfTheirName) {
    ZMBeObject *owner = static_cast<ZMBeObject *>(Context().CreateObject(ZMCID_BEOBJECT, "Owner"));
    ZMObject *walk = Context().CreateObject(ZMCID_BEHAVIOR, "Owner Walk Script");
    ZMObject *jump = Context().CreateObject(ZMCID_BEHAVIOR, "Owner Jump Script");
    // Positions follow the order of adding, walk at 0 and jump at 1, so the test stops here if a
    // script fails to attach.
    ASSERT_EQ(owner->AddScript(walk), ZMERR_OK);
    ASSERT_EQ(owner->AddScript(jump), ZMERR_OK);
    auto at = [&](int iPosition) {
        return Result<ZM_ID>(On(ZM_OP_GETSCRIPT, GUID_SCRIPT, GUID_BEOBJECT, Id(owner), GUID_INT,
                                Source(GUID_INT, iPosition)));
    };
    EXPECT_EQ(at(1), jump->GetID());
    EXPECT_EQ(at(2), 0u) << "outside the scripts";
    EXPECT_EQ(at(-3), 0u);
    auto named = [&](const char *iText) {
        ZMParameterOperation *operation =
            On(ZM_OP_GETSCRIPT, GUID_SCRIPT, GUID_BEOBJECT, Id(owner), GUID_STRING, Text(iText));
        // Presets the output so that one left alone can be told from one set to 0.
        const ZM_ID kept = 77;
        operation->GetOutParameter()->SetValue(&kept);
        return Result<ZM_ID>(operation);
    };
    EXPECT_EQ(named("Jump"), jump->GetID()) << "a part of the name matches";
    EXPECT_EQ(named("Script"), walk->GetID()) << "the first match";
    EXPECT_EQ(named("Swim"), 77u) << "no match leaves the output";
}

} // namespace
