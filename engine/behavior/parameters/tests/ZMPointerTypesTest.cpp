/*
 * Covers parameters whose buffer holds a pointer to a larger value (object array, curve, state
 * chunk, dependency record), then the context calls that create, copy and destroy parameters. The
 * tests reach the pointed-to value through Held and compare pointers as well as contents, so a
 * copy that merely shared the pointer would fail. Save and load go through Reload, which fills a
 * second parameter of the same type. Objects are often looked up again by id, because ids can
 * still be asked for after the object itself is gone.
 */
#include "engine/behavior/ZM2dCurve.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterOperation.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/behavior/parameters/ZMParameterVariable.h"
#include "engine/behavior/parameters/ZMStructHelper.h"
#include "engine/core/ZMDependencyContext.h"
#include "engine/core/ZMObjectArrays.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/ZMTestObject.h"
#include "engine/testing/behavior/ZMTestParameterContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Owns a chunk for the length of a scope, so an ASSERT that leaves a test early still releases it.
typedef std::unique_ptr<ZMStateChunk> ChunkPtr;

// gtest builds a new fixture for each test, so m_Params starts afresh and nothing made in one test
// is reachable through the fixture of the next.
class PointerTypesTest : public ::testing::Test {
protected:
    // The read buffer holds a T pointer, not a T, so its address is cast to T** and dereferenced
    // once. The cast checks nothing: T has to match the parameter's type, for example XObjectArray
    // for GUID_OBJECTARRAY.
    template <class T> static T *Held(ZMParameter *iParameter) {
        return *static_cast<T **>(iParameter->GetReadDataPtr(FALSE));
    }
    ZMParameterOut *Make(ZMGUID iType, const char *iName = nullptr) {
        return m_Params.Make<ZMParameterOut>(iType, iName);
    }
    ZMObject *Object(const char *iName = nullptr, ZM_CLASSID iClass = ZMCID_OBJECT) {
        return ZMTestObject::Create(&m_Params.Context(), iClass, iName);
    }
    // The target is made with the source's GUID before loading, so it already has the right kind
    // of value to load into. The chunk is released on return, and callers read the loaded value
    // after that. EXPECT is used because ASSERT expands to a plain return, which does not compile
    // in a function that returns a value.
    ZMParameterOut *Reload(ZMParameter *iParameter) {
        ChunkPtr chunk(iParameter->Save(nullptr, 0));
        ZMParameterOut *loaded = Make(iParameter->GetGUID());
        EXPECT_EQ(loaded->Load(chunk.get(), nullptr), ZMERR_OK);
        return loaded;
    }

    ZMTestParameterContext m_Params;
};

// The array stores ids, not object pointers. Three things are checked on the same two ids: a copy
// gets its own array, a reload restores the ids in order, and a deleted object's id is taken out.
TEST_F(PointerTypesTest, CollectionsOwnTheirArrays) {
    ZMParameterOut *a = Make(GUID_OBJECTARRAY);
    XObjectArray *array = Held<XObjectArray>(a);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->Size(), 0);
    ZMObject *first = Object("First");
    ZMObject *second = Object("Second");
    array->PushBack(first->GetID());
    array->PushBack(second->GetID());
    // GetStringValue gets no buffer size, so the buffer must be large enough beforehand: "2
    // Elements" needs 11 bytes with its terminator.
    char text[32];
    a->GetStringValue(text);
    EXPECT_STREQ(text, "2 Elements");

    ZMParameterOut *b = Make(GUID_OBJECTARRAY);
    ASSERT_EQ(b->CopyValue(a), ZMERR_OK);
    XObjectArray *copied = Held<XObjectArray>(b);
    EXPECT_NE(copied, array) << "the ids are copied, not the array";
    ASSERT_EQ(copied->Size(), 2);
    EXPECT_EQ((*copied)[1], second->GetID());

    ZMParameterOut *loaded = Reload(a);
    ASSERT_EQ(Held<XObjectArray>(loaded)->Size(), 2);
    EXPECT_EQ((*Held<XObjectArray>(loaded))[0], first->GetID());

    // This comes after the reload check, which still reads the id through first.
    m_Params.Release(first);
    // Drops the ids of objects that no longer exist. The array shrinks from 2 to 1 and second
    // moves from index 1 to 0, seen through the array pointer taken at the start, so the array is
    // edited in place.
    a->CheckPostDeletion();
    ASSERT_EQ(array->Size(), 1);
    EXPECT_EQ((*array)[0], second->GetID());
}

// Both kinds go through the same two routes, CopyValue and Reload, and must come out with equal
// contents in a different instance.
TEST_F(PointerTypesTest, CurvesAndChunksAreCopiedWhole) {
    ZMParameterOut *curve = Make(GUID_2DCURVE);
    ZM2dCurve *held = Held<ZM2dCurve>(curve);
    ASSERT_NE(held, nullptr);
    held->SetFittingCoeff(0.5f);
    // A new curve already has two control points, so index 1 exists without adding any. 0.5 and
    // 0.25 are exact in binary floating point, which lets the checks below compare with EXPECT_EQ.
    held->GetControlPoint(1)->m_Position.y = 0.25f;
    ZMParameterOut *other = Make(GUID_2DCURVE);
    ASSERT_EQ(other->CopyValue(curve), ZMERR_OK);
    EXPECT_NE(Held<ZM2dCurve>(other), held);
    EXPECT_EQ(Held<ZM2dCurve>(other)->GetFittingCoeff(), 0.5f);
    ZM2dCurve *loaded = Held<ZM2dCurve>(Reload(curve));
    EXPECT_EQ(loaded->GetFittingCoeff(), 0.5f);
    EXPECT_EQ(loaded->GetControlPoint(1)->m_Position.y, 0.25f);

    ZMParameterOut *chunk = Make(GUID_STATECHUNK);
    ZMStateChunk *stored = Held<ZMStateChunk>(chunk);
    ASSERT_NE(stored, nullptr);
    // The chunk is written between StartWrite and CloseChunk, with the value directly behind its
    // identifier. Reading mirrors this: StartRead, seek identifier 7, then ReadInt picks up 1234.
    stored->StartWrite();
    stored->WriteIdentifier(7);
    stored->WriteInt(1234);
    stored->CloseChunk();
    ZMParameterOut *copy = Make(GUID_STATECHUNK);
    ASSERT_EQ(copy->CopyValue(chunk), ZMERR_OK);
    ZMStateChunk *copied = Held<ZMStateChunk>(copy);
    EXPECT_NE(copied, stored);
    copied->StartRead();
    ASSERT_TRUE(copied->SeekIdentifier(7));
    EXPECT_EQ(copied->ReadInt(), 1234);
    ZMStateChunk *back = Held<ZMStateChunk>(Reload(chunk));
    back->StartRead();
    ASSERT_TRUE(back->SeekIdentifier(7));
    EXPECT_EQ(back->ReadInt(), 1234);
}

TEST_F(PointerTypesTest, DependenciesStartFromTheClassDefaults) {
    ZMParameterOut *copyOptions = Make(GUID_COPYDEPENDENCIES);
    ZMDependencies *record = Held<ZMDependencies>(copyOptions);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_Flags, static_cast<ZMDWORD>(ZM_DEPENDENCIES_NONE));
    // m_Options is indexed by class id, so the size must exceed ZMCID_OBJECT before the next line
    // may use it as an index. ASSERT stops the test here instead of reading past the end.
    ASSERT_GT(record->m_Options.Size(), ZMCID_OBJECT);
    EXPECT_EQ(record->m_Options[ZMCID_OBJECT], 1u) << "the copy defaults of the object class";

    ChunkPtr chunk(copyOptions->Save(nullptr, 0));
    record->m_Flags = 0;
    // 3 differs from the default of 1, so a load that just rebuilt the class defaults would be
    // noticed.
    record->m_Options[ZMCID_OBJECT] = 3;
    ZMParameterOut *loaded = Reload(copyOptions);
    EXPECT_EQ(Held<ZMDependencies>(loaded)->m_Flags, 0u);
    EXPECT_EQ(Held<ZMDependencies>(loaded)->m_Options[ZMCID_OBJECT], 3u);
    // The record is changed after the first reload. The loaded parameter has a record of its own
    // and is not affected, so it can serve as the source of the copy below with option 3 intact.
    record->m_Flags = ZM_DEPENDENCIES_ALL;
    EXPECT_EQ(Held<ZMDependencies>(Reload(copyOptions))->m_Flags, static_cast<ZMDWORD>(ZM_DEPENDENCIES_ALL));

    ZMParameterOut *copy = Make(GUID_COPYDEPENDENCIES);
    ASSERT_EQ(copy->CopyValue(loaded), ZMERR_OK);
    EXPECT_EQ(Held<ZMDependencies>(copy)->m_Options[ZMCID_OBJECT], 3u);
}

// Builds the saved form by hand, because a parameter filled through normal calls would not hold
// class ids that do not exist. The load must succeed all the same and keep just the valid pair.
TEST_F(PointerTypesTest, DependencyOptionsOfUnknownClassesAreDropped) {
    ZMParameterOut *options = Make(GUID_SAVEDEPENDENCIES);
    ZMStateChunk *sub = ZMCreateStateChunk(0);
    sub->StartWrite();
    sub->WriteIdentifier(0x12248768);
    // Each pair is a class id and its options. -1 lies below the range, 100000 far above it, and
    // ZMGetClassCount() is the first index past the last class, which catches an off-by-one in the
    // bounds check. Only the object class pair, with options 9, may be stored.
    const int pairs[][2] = {{ZMCID_OBJECT, 9}, {-1, 1}, {100000, 2}, {ZMGetClassCount(), 3}};
    for (const auto &pair : pairs) {
        sub->WriteInt(pair[0]);
        sub->WriteInt(pair[1]);
    }
    sub->CloseChunk();
    ChunkPtr chunk(ZMCreateStateChunk(ZMCID_PARAMETEROUT));
    chunk->StartWrite();
    chunk->SetDataVersion(10);
    chunk->WriteIdentifier(0x40);
    chunk->WriteGuid(GUID_SAVEDEPENDENCIES);
    chunk->WriteInt(0);
    chunk->WriteSubChunk(sub);
    // The sub chunk is deleted before the outer one is closed and loaded, so the load depends
    // solely on what WriteSubChunk put into the outer chunk.
    ZMDeleteStateChunk(sub);
    chunk->CloseChunk();
    ASSERT_EQ(options->Load(chunk.get(), nullptr), ZMERR_OK);
    ZMDependencies *record = Held<ZMDependencies>(options);
    EXPECT_EQ(record->m_Flags, 0u);
    EXPECT_EQ(record->m_Options[ZMCID_OBJECT], 9u);
    // Storing an option at index ZMGetClassCount() would need one element more than this limit, so
    // the size reveals a wrongly accepted pair.
    EXPECT_LE(record->m_Options.Size(), ZMGetClassCount()) << "no option lands beyond the registry";
}

TEST_F(PointerTypesTest, ObjectTextsNameObjectsOfTheTypesClass) {
    ZMObject *thing = m_Params.Context().CreateParameterLocalByType("Thing", 0);
    ZMParameterOut *p = Make(GUID_OBJECT);
    ASSERT_EQ(p->SetStringValue("Thing"), ZMERR_OK);
    EXPECT_EQ(p->GetValueObject(), thing) << "a derived class matches";
    // A name that matches no object is not an error: the call succeeds and the id becomes 0,
    // replacing the id of "Thing" set just before.
    ASSERT_EQ(p->SetStringValue("Nothing"), ZMERR_OK);
    EXPECT_EQ(*static_cast<ZM_ID *>(p->GetReadDataPtr()), 0u);
    ZMParameterOut *script = Make(GUID_SCRIPT);
    // The text is accepted here too, although the only object called "Thing" has the wrong class.
    // The mismatch shows in the value, which gives no object.
    ASSERT_EQ(script->SetStringValue("Thing"), ZMERR_OK);
    EXPECT_EQ(script->GetValueObject(), nullptr) << "a parameter is no behavior";
}

// An unknown type is handled differently by kind: inputs and locals are not created and the call
// returns null, while an output is created with type -1. Callers that make outputs must therefore
// look at the type, not just at the pointer.
TEST_F(PointerTypesTest, ContextsMakeTypedParameters) {
    ZMContext *context = &m_Params.Context();
    ZMParameterIn *in = context->CreateParameterIn("in", GUID_FLOAT, TRUE);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->GetGUID(), GUID_FLOAT);
    EXPECT_STREQ(in->GetName(), "in");
    EXPECT_TRUE(in->IsDynamic());
    EXPECT_EQ(context->CreateParameterIn("bad", ZMGUID(1, 1)), nullptr);
    EXPECT_EQ(context->CreateParameterLocalByType("bad", 10000), nullptr);
    ZMParameterOut *out = context->CreateParameterOut("untyped", ZMGUID(1, 1));
    ASSERT_NE(out, nullptr) << "an output is made even without type";
    EXPECT_EQ(out->GetType(), -1);
    EXPECT_FALSE(out->IsDynamic());
    ZMParameterLocal *local =
        context->CreateParameterLocalByType("local", m_Params.Manager()->GuidToType(GUID_INT));
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->GetClassID(), ZMCID_PARAMETERLOCAL);
    EXPECT_EQ(context->GetObject(local->GetID()), local);
}

// Every form names the type its own way and makes its own class.
TEST_F(PointerTypesTest, TypesAreNamedByIndexGuidOrName) {
    ZMContext *context = &m_Params.Context();
    const int vector = m_Params.Manager()->GuidToType(GUID_VECTOR);
    // The order matters to the loop below, which expects outputs at indices 0 to 2 and locals from
    // 3 on. The last entry is the one made with TRUE, which back() relies on when IsDynamic is
    // checked.
    const std::vector<ZMParameter *> made = {
        context->CreateParameterOutByType("o1", vector),
        context->CreateParameterOut("o2", GUID_VECTOR),
        context->CreateParameterOutByName("o3", "Vector"),
        context->CreateParameterLocalByType("l1", vector),
        context->CreateParameterLocal("l2", GUID_VECTOR),
        context->CreateParameterLocalByName("l3", "Vector", TRUE),
    };
    for (size_t i = 0; i < made.size(); ++i) {
        ASSERT_NE(made[i], nullptr) << i;
        EXPECT_EQ(made[i]->GetGUID(), GUID_VECTOR) << i;
        EXPECT_EQ(made[i]->GetClassID(), i < 3 ? ZMCID_PARAMETEROUT : ZMCID_PARAMETERLOCAL) << i;
    }
    EXPECT_TRUE(made.back()->IsDynamic());
    ZMParameterIn *in = context->CreateParameterInByName("i", "Vector");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->GetGUID(), GUID_VECTOR);
    EXPECT_EQ(context->CreateParameterInByName("i", "No Such Type"), nullptr);
    // A null name is refused in the same way as an unknown one.
    EXPECT_EQ(context->CreateParameterInByName("i", nullptr), nullptr);
    EXPECT_EQ(context->CreateParameterLocalByName("l", "No Such Type"), nullptr);
    ZMParameterOut *untyped = context->CreateParameterOutByName("o", "No Such Type");
    ASSERT_NE(untyped, nullptr);
    EXPECT_EQ(untyped->GetType(), -1);
}

TEST_F(PointerTypesTest, ContextsMakeOperationsAndVariableParameters) {
    ZMContext *context = &m_Params.Context();
    // The three type GUIDs are for the output, the first input and the second input, in that
    // order. GUID_INT comes last so that swapped inputs would be noticed.
    ZMParameterOperation *operation =
        context->CreateParameterOperation("sum", ZMGUID(0x51, 0x52), GUID_FLOAT, GUID_FLOAT, GUID_INT);
    ASSERT_NE(operation, nullptr);
    EXPECT_STREQ(operation->GetName(), "sum");
    EXPECT_EQ(operation->GetOperationGuid(), ZMGUID(0x51, 0x52));
    ASSERT_NE(operation->GetOutParameter(), nullptr);
    EXPECT_EQ(operation->GetOutParameter()->GetGUID(), GUID_FLOAT);
    EXPECT_EQ(operation->GetInParameter1()->GetGUID(), GUID_FLOAT);
    EXPECT_EQ(operation->GetInParameter2()->GetGUID(), GUID_INT);

    // No type is passed: the parameter takes it from the variable, here an integer. GetValue then
    // yields the variable's current value, which must equal what the context reports.
    ZMParameterVariable *variable = context->CreateParameterVariable("File Options/Compression Level", TRUE);
    ASSERT_NE(variable, nullptr);
    EXPECT_STREQ(variable->GetVariableName(), "File Options/Compression Level");
    EXPECT_EQ(variable->GetGUID(), GUID_INT);
    EXPECT_TRUE(variable->IsDynamic());
    int level = 0;
    ASSERT_EQ(variable->GetValue(&level), ZMERR_OK);
    EXPECT_EQ(level, context->GetCompressionLevel());
    // A name without a variable still gives a parameter, but one whose variable name is empty, so
    // a null check alone does not tell whether it is bound.
    ZMParameterVariable *unbound = context->CreateParameterVariable("Test/Nothing");
    ASSERT_NE(unbound, nullptr);
    EXPECT_STREQ(unbound->GetVariableName(), "");
}

TEST_F(PointerTypesTest, DestroyingAStructureThroughTheContextTakesItsMembers) {
    // The member names in "A,B" pair up with the GUIDs that follow: A is an integer, B a float.
    ASSERT_EQ(m_Params.Manager()->RegisterStructureType(ZMGUID(0x90, 1), "Pair", "A,B", GUID_INT, GUID_FLOAT),
              ZMERR_OK);
    ZMContext *context = &m_Params.Context();
    ZMParameterOut *pair = context->CreateParameterOut("pair", ZMGUID(0x90, 1));
    ZMStructHelper helper(pair);
    // The ids are taken before the destruction, since neither pair nor helper may be used
    // afterwards. Looking them up in the context is how the test sees that the structure and both
    // members are gone.
    ZM_ID a = helper.GetMemberID(0), b = helper.GetMemberID(1);
    ASSERT_NE(context->GetObject(a), nullptr);
    ZM_ID id = pair->GetID();
    ASSERT_EQ(context->DestroyObject(pair), ZMERR_OK);
    EXPECT_EQ(context->GetObject(id), nullptr);
    EXPECT_EQ(context->GetObject(a), nullptr);
    EXPECT_EQ(context->GetObject(b), nullptr);
}

// A reference to an object outside the copy operation keeps pointing to the original. This is
// checked in both directions, for the destinations of an output and for the source of an input.
TEST_F(PointerTypesTest, CopiesThroughTheContextReferToTheCopies) {
    ZMContext *context = &m_Params.Context();
    ZMParameterOut *out = context->CreateParameterOut("out", GUID_FLOAT);
    ZMParameterLocal *destination =
        context->CreateParameterLocalByType("local", m_Params.Manager()->GuidToType(GUID_FLOAT));
    out->AddDestination(destination);
    float value = 2.0f;
    out->SetValue(&value);
    ZMParameterOut *copy = static_cast<ZMParameterOut *>(context->CopyObject(out));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, out);
    EXPECT_EQ(copy->GetGUID(), GUID_FLOAT);
    EXPECT_EQ(*static_cast<float *>(copy->GetReadDataPtr()), 2.0f);
    ASSERT_EQ(copy->GetDestinationCount(), 1);
    EXPECT_EQ(copy->GetDestination(0), destination) << "a destination not copied stays";

    ZMParameterIn *in = context->CreateParameterIn("in", GUID_FLOAT);
    in->SetDirectSource(out);
    ZMParameterIn *inCopy = static_cast<ZMParameterIn *>(context->CopyObject(in));
    ASSERT_NE(inCopy, nullptr);
    // A copy of out exists by now, but it was made by an earlier CopyObject call, so the copied
    // input still refers to out itself.
    EXPECT_EQ(inCopy->GetRealSource(), out);
    EXPECT_EQ(inCopy->GetGUID(), GUID_FLOAT);
}

} // namespace
