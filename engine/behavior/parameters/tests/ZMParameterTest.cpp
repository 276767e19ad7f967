/*
 * Exercises parameters the way a behavior graph uses them: typing, writing, copying, pushing,
 * pulling and running operations on demand. Values travel in two directions: a write on an output
 * is pushed forward to its destinations, while an input pulls from the source at the end of its
 * chain of shared inputs. An operation sits between the two, since reading its output with update
 * makes it run first. The tests create their objects in the context owned by the fixture.
 * RecordingLocal writes to a log that the fixture also holds, which makes the order of pushes
 * visible.
 */
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterOperation.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/testing/ZMTestObject.h"
#include "engine/testing/behavior/ZMTestParameterContext.h"
#include "foundation/math/YxMatrix.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A local that notes every copy it receives, so that tests see the order
// in which outputs push.
class RecordingLocal : public ZMParameterLocal {
public:
    // The log is borrowed, so it must outlive every copy made into this local.
    RecordingLocal(ZMContext *iContext, std::vector<std::string> *iLog)
        : ZMParameterLocal(iContext), m_Log(iLog) {}
    // The entry is made before the base class copies, so it appears even if that copy fails. It is
    // the bare name without update and gains " updated" with it, so a log of {"first", "last"}
    // also proves that pushes copy without update. The local must have a name, since a std::string
    // cannot be built from a null pointer.
    ZMERROR CopyValue(ZMParameter *iSource, BOOL iUpdate) override {
        m_Log->push_back(std::string(GetName()) + (iUpdate ? " updated" : ""));
        return ZMParameterLocal::CopyValue(iSource, iUpdate);
    }

private:
    std::vector<std::string> *m_Log;
};

class ParameterTest : public ::testing::Test {
protected:
    // With both defaults the parameter gets a default GUID and no name, which is the untyped state
    // that the first test examines.
    template <class T> T *Make(ZMGUID iType = ZMGUID(), const char *iName = nullptr) {
        return m_Params.Make<T>(iType, iName);
    }
    RecordingLocal *Recording(const char *iName, ZMGUID iType) {
        // The creation functions of the registered classes cannot build this test class, so it is
        // constructed in place. The block is sized for the derived class, which leaves room for
        // the log pointer.
        void *block = ZMAllocateObjectBlock(&m_Params.Context(), sizeof(RecordingLocal));
        RecordingLocal *local = new (block) RecordingLocal(&m_Params.Context(), &m_Log);
        local->SetName(iName);
        local->SetGUID(iType);
        return local;
    }
    // Reinterprets the stored bytes without checking type or null, so the parameter must already
    // hold a value. The default avoids running an owning operation just because a test looks at
    // the stored result.
    static float FloatOf(ZMParameter *iParameter, BOOL iUpdate = FALSE) {
        return *static_cast<float *>(iParameter->GetReadDataPtr(iUpdate));
    }
    static int IntOf(ZMParameter *iParameter) {
        return *static_cast<int *>(iParameter->GetReadDataPtr(FALSE));
    }
    // Writes raw float bytes whatever the type of the parameter is; the copy test relies on this
    // to fill an integer.
    static void SetFloat(ZMParameter *iParameter, float iValue) {
        iParameter->SetValue(&iValue, sizeof(iValue));
    }

    // Declared before the log and therefore destroyed after it, so a recorder must not touch the
    // log from its destructor.
    ZMTestParameterContext m_Params;
    std::vector<std::string> m_Log;
};

TEST_F(ParameterTest, ANewParameterHasNoTypeNorValue) {
    ZMParameterOut *p = Make<ZMParameterOut>();
    EXPECT_EQ(p->GetType(), -1);
    EXPECT_EQ(p->GetGUID(), ZMGUID());
    EXPECT_EQ(p->GetDataSize(), 0);
    EXPECT_EQ(p->GetReadDataPtr(), nullptr);
    char buffer[8];
    EXPECT_EQ(p->GetValue(buffer), ZMERR_NOTINITIALIZED);
    // Both the buffer and the type are missing here, and the code for the null buffer wins over
    // the one for the missing value.
    EXPECT_EQ(p->GetValue(nullptr), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(p->SetValue(buffer, 0), ZMERR_NOTINITIALIZED);
    EXPECT_EQ(p->SetStringValue("1"), ZMERR_INVALIDPARAMETER);
    // Seeded with a non-zero byte, so the check after the call proves that a terminator is written
    // even when the length is 0.
    buffer[0] = 'x';
    EXPECT_EQ(p->GetStringValue(buffer), 0);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(p->CreateDefaultValue(), ZMERR_INVALIDPARAMETER);
}

// A single parameter goes through all the changes, because each step depends on the type and value
// left by the one before.
TEST_F(ParameterTest, TypeChangesKeepWhatTheNewTypeCanHold) {
    ZMParameterOut *p = Make<ZMParameterOut>(GUID_INT);
    int seven = 7;
    p->SetValue(&seven);
    p->SetGUID(GUID_BOOL);
    EXPECT_EQ(p->GetGUID(), GUID_BOOL);
    EXPECT_EQ(IntOf(p), 7) << "a derived type of the same size only swaps the type";

    p->SetGUID(GUID_FLOAT);
    SetFloat(p, 2.5f);
    p->SetGUID(GUID_FLOATSLIDER);
    // The float's 4 bytes grow to 12: 2.5 stays in the first float and the next one reads 0.
    ASSERT_EQ(p->GetDataSize(), 12);
    const float *slider = static_cast<float *>(p->GetReadDataPtr());
    EXPECT_EQ(slider[0], 2.5f);
    EXPECT_EQ(slider[1], 0.0f);

    YxVector v(1.0f, 2.0f, 3.0f);
    p->SetGUID(GUID_VECTOR);
    p->SetValue(&v);
    p->SetGUID(GUID_MATRIX);
    // If the vector's bytes were carried over, the matrix would begin with 1, 2, 3, so equality
    // with the identity also proves that the old value was dropped.
    ASSERT_EQ(p->GetDataSize(), 64);
    EXPECT_EQ(memcmp(p->GetReadDataPtr(), &YxMatrix::Identity(), 64), 0)
        << "Matrix values start as the identity";

    p->SetGUID(GUID_VECTOR);
    // Puts non-zero bytes back, so the zeros found after the next change come from the change
    // itself.
    p->SetValue(&v);
    p->SetGUID(GUID_RECT);
    ASSERT_EQ(p->GetDataSize(), 16);
    const float zero[4] = {};
    EXPECT_EQ(memcmp(p->GetReadDataPtr(), zero, 16), 0) << "an unrelated type starts from zeros";

    // An index without a registered type does not keep the previous one: the parameter falls back
    // to the untyped state, with type -1, size 0 and no storage.
    p->SetType(10000);
    EXPECT_EQ(p->GetType(), -1);
    EXPECT_EQ(p->GetDataSize(), 0);
    EXPECT_EQ(p->GetReadDataPtr(), nullptr);
}

TEST_F(ParameterTest, BufferValuesFollowTheSizeTheyAreGiven) {
    ZMParameterOut *p = Make<ZMParameterOut>(GUID_STRING);
    p->SetValue("abc", 4);
    EXPECT_EQ(p->GetDataSize(), 4);
    // Eleven characters and the terminator fill the 12 bytes exactly.
    char twelve[12] = "eleven char";
    ASSERT_EQ(p->SetValue(twelve, 12), ZMERR_OK);
    EXPECT_EQ(p->GetDataSize(), 12);
    EXPECT_STREQ(static_cast<char *>(p->GetReadDataPtr()), "eleven char");
    char other[12] = "other text";
    ASSERT_EQ(p->SetValue(other), ZMERR_OK) << "size 0 copies the current size";
    EXPECT_EQ(p->GetDataSize(), 12);
    EXPECT_STREQ(static_cast<char *>(p->GetReadDataPtr()), "other text");
    // A null source with a size only resizes. The contents are not compared, just the new size and
    // the fact that 20 bytes can be read back.
    ASSERT_EQ(p->SetValue(nullptr, 20), ZMERR_OK);
    EXPECT_EQ(p->GetDataSize(), 20);
    char back[20];
    EXPECT_EQ(p->GetValue(back), ZMERR_OK);

    ZMParameterOut *i = Make<ZMParameterOut>(GUID_INT);
    int value = 42;
    // The 100 must be ignored, because the source is a single int and copying 100 bytes would read
    // far past it.
    ASSERT_EQ(i->SetValue(&value, 100), ZMERR_OK) << "in-place values take 4 bytes whatever the size";
    EXPECT_EQ(i->GetDataSize(), 4);
    int read = 0;
    EXPECT_EQ(i->GetValue(&read), ZMERR_OK);
    EXPECT_EQ(read, 42);
}

TEST_F(ParameterTest, CopiesNeedCompatibleTypes) {
    ZMParameterOut *f = Make<ZMParameterOut>(GUID_FLOAT);
    ZMParameterOut *a = Make<ZMParameterOut>(GUID_ANGLE);
    ZMParameterOut *i = Make<ZMParameterOut>(GUID_INT);
    ZMParameterOut *none = Make<ZMParameterOut>();
    SetFloat(f, 1.5f);
    // Float bits go into an integer parameter on purpose: after the refused copy below, the same
    // 9.0f must still be there.
    SetFloat(i, 9.0f);
    EXPECT_EQ(i->CopyValue(nullptr), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(i->CopyValue(f), ZMERR_INVALIDARGUMENT);
    EXPECT_EQ(FloatOf(i), 9.0f);
    EXPECT_EQ(a->CopyValue(f), ZMERR_OK);
    EXPECT_EQ(FloatOf(a), 1.5f);
    EXPECT_EQ(f->CopyValue(a), ZMERR_OK) << "compatibility goes both ways";
    // An untyped parameter takes no typed value, although two untyped ones count as compatible
    // with each other.
    EXPECT_EQ(none->CopyValue(f), ZMERR_INVALIDARGUMENT);
    EXPECT_TRUE(none->IsCompatibleWith(Make<ZMParameterOut>()));
    ZMParameterOut *vector = Make<ZMParameterOut>(GUID_VECTOR);
    ZMParameterOut *euler = Make<ZMParameterOut>(GUID_EULERANGLES);
    YxVector v(1.0f, 2.0f, 3.0f);
    vector->SetValue(&v);
    ASSERT_EQ(euler->CopyValue(vector), ZMERR_OK);
    // The third component is checked because a copy that moved just the first 4 bytes would leave
    // it wrong.
    EXPECT_EQ(static_cast<float *>(euler->GetReadDataPtr())[2], 3.0f);
}

TEST_F(ParameterTest, OutputsPushToEveryDestinationInOrder) {
    ZMParameterOut *out = Make<ZMParameterOut>(GUID_FLOAT, "out");
    RecordingLocal *first = Recording("first", GUID_FLOAT);
    // The relay logs nothing itself. Since "last" can be reached only through it, that entry shows
    // that the relay received the value and passed it on.
    ZMParameterOut *relay = Make<ZMParameterOut>(GUID_FLOAT, "relay");
    RecordingLocal *last = Recording("last", GUID_FLOAT);
    ASSERT_EQ(out->AddDestination(first), ZMERR_OK);
    ASSERT_EQ(out->AddDestination(relay), ZMERR_OK);
    ASSERT_EQ(relay->AddDestination(last), ZMERR_OK);

    SetFloat(out, 4.0f);
    EXPECT_EQ(m_Log, (std::vector<std::string>{"first", "last"}));
    EXPECT_EQ(FloatOf(first), 4.0f);
    EXPECT_EQ(FloatOf(last), 4.0f) << "a destination that is an output pushes on";

    m_Log.clear();
    ZMParameterOut *source = Make<ZMParameterOut>(GUID_FLOAT);
    SetFloat(source, 6.0f);
    ASSERT_EQ(out->CopyValue(source), ZMERR_OK);
    EXPECT_EQ(m_Log, (std::vector<std::string>{"first", "last"})) << "one push per copy";
    EXPECT_EQ(FloatOf(last), 6.0f);

    m_Log.clear();
    *static_cast<float *>(out->GetWriteDataPtr()) = 8.0f;
    // The text replaces the 8 written through the pointer, while the destinations stay at 6.
    // DataChanged then pushes whatever is stored at that moment, so they jump from 6 to 9 and
    // never see the 8. Code that writes through the pointer must make that call itself.
    out->SetStringValue("9");
    EXPECT_TRUE(m_Log.empty()) << "writes through the pointer and texts do not push";
    EXPECT_EQ(FloatOf(first), 6.0f);
    EXPECT_EQ(out->DataChanged(), ZMERR_OK);
    EXPECT_EQ(FloatOf(first), 9.0f);
}

TEST_F(ParameterTest, DestinationsAreCheckedWhenAdded) {
    ZMParameterOut *out = Make<ZMParameterOut>(GUID_FLOAT);
    ZMParameterOut *other = Make<ZMParameterOut>(GUID_FLOAT);
    ZMParameterLocal *integer = Make<ZMParameterLocal>(GUID_INT);
    ZMParameterLocal *myself = Make<ZMParameterLocal>();
    myself->SetAsMyselfParameter(TRUE);
    EXPECT_EQ(out->AddDestination(nullptr), ZMERR_INVALIDPARAMETER);
    // A local that stands for its owner cannot be written, so it is no use as a destination and is
    // turned down when it is added.
    EXPECT_EQ(out->AddDestination(myself), ZMERR_INCOMPATIBLEPARAMETERS);
    EXPECT_EQ(out->AddDestination(integer), ZMERR_INCOMPATIBLEPARAMETERS);
    // FALSE turns off the type check, so the integer refused just before is now accepted.
    EXPECT_EQ(out->AddDestination(integer, FALSE), ZMERR_OK);
    EXPECT_EQ(out->AddDestination(other), ZMERR_OK);
    EXPECT_EQ(out->AddDestination(other), ZMERR_ALREADYPRESENT);
    EXPECT_EQ(other->AddDestination(out), ZMERR_INVALIDPARAMETER) << "two outputs may not feed each other";
    // Of the six calls on this output, only the two that returned ZMERR_OK added an entry: the
    // integer at index 0 and the other output at 1. Index 2 is one past the end and gives null.
    EXPECT_EQ(out->GetDestinationCount(), 2);
    EXPECT_EQ(out->GetDestination(1), other);
    EXPECT_EQ(out->GetDestination(2), nullptr);
    EXPECT_TRUE(out->IsObjectUsed(other, ZMCID_PARAMETEROUT));
    out->RemoveDestination(integer);
    // Removal closes the gap, moving the remaining destination from index 1 to 0, so an index kept
    // across a removal no longer names the same destination.
    EXPECT_EQ(out->GetDestination(0), other);
    EXPECT_FALSE(out->IsObjectUsed(integer, ZMCID_PARAMETERLOCAL));
}

TEST_F(ParameterTest, ALoopOfOutputsEnds) {
    ZMParameterOut *a = Make<ZMParameterOut>(GUID_FLOAT);
    ZMParameterOut *b = Make<ZMParameterOut>(GUID_FLOAT);
    ZMParameterOut *c = Make<ZMParameterOut>(GUID_FLOAT);
    ASSERT_EQ(a->AddDestination(b), ZMERR_OK);
    ASSERT_EQ(b->AddDestination(c), ZMERR_OK);
    // Adding refuses two outputs that feed each other directly but accepts this longer loop, so
    // the push itself has to stop. A write on a goes to b, then c, then back towards a, and the
    // test can finish only if that ends.
    ASSERT_EQ(c->AddDestination(a), ZMERR_OK);
    SetFloat(a, 3.0f);
    EXPECT_EQ(FloatOf(c), 3.0f);
}

TEST_F(ParameterTest, InputsReadThroughTheirSourceAndSharedInputs) {
    ZMParameterOut *source = Make<ZMParameterOut>(GUID_FLOAT);
    SetFloat(source, 5.0f);
    ZMParameterIn *direct = Make<ZMParameterIn>(GUID_FLOAT);
    ZMParameterIn *middle = Make<ZMParameterIn>(GUID_FLOAT);
    ZMParameterIn *outer = Make<ZMParameterIn>(GUID_FLOAT);
    float value = 0.0f;
    // Without a source an input has nothing to read, so the value call reports not initialized and
    // the pointer is null.
    EXPECT_EQ(direct->GetValue(&value), ZMERR_NOTINITIALIZED);
    EXPECT_EQ(direct->GetReadDataPtr(), nullptr);
    ASSERT_EQ(direct->SetDirectSource(source), ZMERR_OK);
    // The chain becomes outer, middle, direct, source. Each read resolves it anew, which is why
    // later changes to middle show up in outer without touching outer.
    ASSERT_EQ(middle->ShareSourceWith(direct), ZMERR_OK);
    ASSERT_EQ(outer->ShareSourceWith(middle), ZMERR_OK);
    EXPECT_EQ(outer->GetRealSource(), source);
    ASSERT_EQ(outer->GetValue(&value), ZMERR_OK);
    EXPECT_EQ(value, 5.0f);
    EXPECT_EQ(*static_cast<float *>(outer->GetReadDataPtr()), 5.0f);
    EXPECT_TRUE(outer->IsObjectUsed(middle, ZMCID_PARAMETERIN));

    ASSERT_EQ(middle->ShareSourceWith(nullptr), ZMERR_OK);
    EXPECT_EQ(outer->GetRealSource(), nullptr);
    EXPECT_EQ(outer->GetValue(&value), ZMERR_NOTINITIALIZED) << "a broken chain reads nothing";

    // Outer already shares with middle, so this closes a circle. The call succeeds; it is the
    // search for the real source that notices the loop and gives null.
    ASSERT_EQ(middle->ShareSourceWith(outer), ZMERR_OK);
    EXPECT_EQ(outer->GetRealSource(), nullptr) << "a chain that loops reads nothing";
    EXPECT_EQ(middle->GetRealSource(), nullptr);

    // Setting a direct source replaces the share, which opens the loop again and lets outer reach
    // the source.
    ASSERT_EQ(middle->SetDirectSource(source), ZMERR_OK);
    EXPECT_FALSE(middle->IsShared());
    EXPECT_EQ(outer->GetRealSource(), source);
}

TEST_F(ParameterTest, SourcesMustBeOfARelatedType) {
    ZMParameterIn *in = Make<ZMParameterIn>(GUID_FLOAT);
    EXPECT_EQ(in->SetDirectSource(Make<ZMParameterOut>(GUID_INT)), ZMERR_INCOMPATIBLEPARAMETERS);
    EXPECT_EQ(in->GetDirectSource(), nullptr);
    EXPECT_EQ(in->SetDirectSource(Make<ZMParameterOut>(GUID_ANGLE)), ZMERR_OK);
    EXPECT_EQ(in->SetDirectSource(Make<ZMParameterOut>()), ZMERR_OK) << "a source without type fits";
    EXPECT_EQ(in->ShareSourceWith(Make<ZMParameterIn>(GUID_VECTOR)), ZMERR_INCOMPATIBLEPARAMETERS);

    // Object types whose GUIDs are unrelated but whose classes derive.
    ZMParameterTypeDesc scene, beObject;
    scene.m_Guid = ZMGUID(0x60, 1);
    scene.m_TypeName = "Test Scene";
    scene.m_DefaultSize = 4;
    scene.m_Cid = ZMCID_SCENE;
    // Copying keeps the 4-byte default size. GUID, name and class id are then replaced, leaving
    // the class ids as the link between the two types.
    beObject = scene;
    beObject.m_Guid = ZMGUID(0x60, 2);
    beObject.m_TypeName = "Test Be Object";
    beObject.m_Cid = ZMCID_BEOBJECT;
    ASSERT_EQ(m_Params.Manager()->RegisterParameterType(scene), ZMERR_OK);
    ASSERT_EQ(m_Params.Manager()->RegisterParameterType(beObject), ZMERR_OK);
    ZMParameterIn *objects = Make<ZMParameterIn>(beObject.m_Guid);
    // A scene fits where a be-object is asked for because its class derives from it. A float has
    // no such tie and is refused below.
    EXPECT_EQ(objects->SetDirectSource(Make<ZMParameterOut>(scene.m_Guid)), ZMERR_OK);
    EXPECT_EQ(objects->SetDirectSource(Make<ZMParameterOut>(GUID_FLOAT)), ZMERR_INCOMPATIBLEPARAMETERS);
}

TEST_F(ParameterTest, ReadingWithUpdateRunsTheOwningOperationFirst) {
    ZMParameterOut *source = Make<ZMParameterOut>(GUID_FLOAT);
    SetFloat(source, 2.0f);
    ZMParameterOperation *operation = static_cast<ZMParameterOperation *>(
        ZMGetClassDesc(ZMCID_PARAMETEROPERATION)->m_CreationFct(&m_Params.Context()));
    // Nothing in this test registers a function under this GUID; the checks below see the result
    // take the value of the first input. That makes the source's current number a marker for when
    // the operation last ran.
    operation->Setup(ZMGUID(0x70, 1), GUID_FLOAT, GUID_FLOAT, GUID_FLOAT);
    ZMParameterOut *result = operation->GetOutParameter();
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->GetObjectFlags() & ZM_PARAMETEROUT_PARAMOP);
    EXPECT_STREQ(result->GetName(), "Pout 0");
    EXPECT_STREQ(operation->GetInParameter1()->GetName(), "Pin 0");
    EXPECT_EQ(result->GetOwner(), operation);
    ASSERT_EQ(operation->GetInParameter1()->SetDirectSource(source), ZMERR_OK);

    float value = 0.0f;
    ASSERT_EQ(result->GetValue(&value, FALSE), ZMERR_OK);
    EXPECT_EQ(value, 0.0f) << "without update the operation does not run";
    ASSERT_EQ(result->GetValue(&value), ZMERR_OK);
    EXPECT_EQ(value, 2.0f);

    SetFloat(source, 3.0f);
    ZMParameterIn *reader = Make<ZMParameterIn>(GUID_FLOAT);
    ASSERT_EQ(reader->SetDirectSource(result), ZMERR_OK);
    ASSERT_EQ(reader->GetValue(&value), ZMERR_OK);
    EXPECT_EQ(value, 3.0f) << "inputs read their source with update";

    // The source now holds 4 while the operation still stores 3. Copying without update takes the
    // stale 3, and copying with update runs the operation first and takes 4.
    SetFloat(source, 4.0f);
    ZMParameterLocal *copy = Make<ZMParameterLocal>(GUID_FLOAT);
    ASSERT_EQ(copy->CopyValue(result, FALSE), ZMERR_OK);
    EXPECT_EQ(FloatOf(copy), 3.0f);
    ASSERT_EQ(copy->CopyValue(result, TRUE), ZMERR_OK);
    EXPECT_EQ(FloatOf(copy), 4.0f);
    SetFloat(source, 5.0f);
    char text[16];
    // The text call also updates by default, so it shows the new 5 and not the stored 4.
    result->GetStringValue(text);
    EXPECT_STREQ(text, "5");

    // Setting the flag by hand imitates a deletion in progress while the object can still be read.
    // The source moves to 6, yet the read returns the stored 5 although update is requested.
    result->ModifyObjectFlags(ZM_OBJECT_TOBEDELETED, 0);
    SetFloat(source, 6.0f);
    EXPECT_EQ(FloatOf(result, TRUE), 5.0f) << "an output being deleted does not run its operation";
}

TEST_F(ParameterTest, OperationsReadingOneAnothersResultsEnd) {
    ZMContext *context = &m_Params.Context();
    ZMClassCreationFct create = ZMGetClassDesc(ZMCID_PARAMETEROPERATION)->m_CreationFct;
    ZMParameterOperation *a = static_cast<ZMParameterOperation *>(create(context));
    ZMParameterOperation *b = static_cast<ZMParameterOperation *>(create(context));
    a->Setup(ZMGUID(0x70, 2), GUID_FLOAT, GUID_FLOAT, GUID_FLOAT);
    b->Setup(ZMGUID(0x70, 2), GUID_FLOAT, GUID_FLOAT, GUID_FLOAT);
    ASSERT_EQ(a->GetInParameter1()->SetDirectSource(b->GetOutParameter()), ZMERR_OK);
    ASSERT_EQ(b->GetInParameter1()->SetDirectSource(a->GetOutParameter()), ZMERR_OK);
    // Starts at 1 so that the expected 0 must come from the read. Evaluating a needs b, which
    // needs a again, and the call has to return with the initial value instead of recursing
    // without end.
    float value = 1.0f;
    EXPECT_EQ(a->GetOutParameter()->GetValue(&value), ZMERR_OK);
    EXPECT_EQ(value, 0.0f);
}

TEST_F(ParameterTest, AMyselfLocalHoldsItsOwnersIdAndRefusesWrites) {
    ZMTestObject *owner = ZMTestObject::Create(&m_Params.Context(), ZMCID_OBJECT, "Owner");
    ZMTestObject *other = ZMTestObject::Create(&m_Params.Context(), ZMCID_OBJECT, "Other");
    ZMParameterLocal *myself = Make<ZMParameterLocal>();
    myself->SetOwner(owner);
    // The owner is already set, so switching the flag on can at once give the local the owner's
    // type and id.
    myself->SetAsMyselfParameter(TRUE);
    EXPECT_TRUE(myself->IsMyselfParameter());
    EXPECT_EQ(myself->GetGUID(), GUID_OBJECT) << "the type registered for the owner's class";
    EXPECT_EQ(static_cast<ZM_ID>(IntOf(myself)), owner->GetID());
    EXPECT_EQ(myself->GetValueObject(), owner);
    // The following calls try to write by value, by text, by copy and through the pointer. All are
    // refused, and the id is read again afterwards to show that it survived.
    int zero = 0;
    EXPECT_EQ(myself->SetValue(&zero), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(myself->SetStringValue("Other"), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(myself->CopyValue(Make<ZMParameterOut>(GUID_OBJECT)), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(myself->GetWriteDataPtr(), nullptr);
    EXPECT_EQ(static_cast<ZM_ID>(IntOf(myself)), owner->GetID());
    myself->SetOwner(other);
    EXPECT_EQ(static_cast<ZM_ID>(IntOf(myself)), other->GetID()) << "a new owner rewrites the id";
    char name[16];
    // Five letters of "Other" plus the terminator.
    EXPECT_EQ(myself->GetStringValue(name), 6);
    EXPECT_STREQ(name, "Other");
    myself->SetAsMyselfParameter(FALSE);
    EXPECT_EQ(myself->SetValue(&zero), ZMERR_OK);
}

TEST_F(ParameterTest, MemoryOccupationCountsTheValue) {
    ZMParameter *plain = Make<ZMParameter>(GUID_VECTOR);
    ZMParameterOut *out = Make<ZMParameterOut>(GUID_VECTOR);
    ZMParameterIn *in = Make<ZMParameterIn>(GUID_VECTOR);
    // The sums are literal, so a change in what is counted must be repeated here. The 16 appears
    // for the two classes that store a value and is absent for the input, and one destination
    // raises the output from 56 to 60.
    EXPECT_EQ(plain->GetMemoryOccupation(), 20 + 12 + 16);
    EXPECT_EQ(out->GetMemoryOccupation(), 20 + 12 + 16 + 8);
    out->AddDestination(plain);
    EXPECT_EQ(out->GetMemoryOccupation(), 20 + 12 + 16 + 12);
    EXPECT_EQ(in->GetMemoryOccupation(), 20 + 12);
}

TEST_F(ParameterTest, ClassesAreRegisteredUnderTheirIds) {
    // Each row pairs a class id with its expected parent and registered name.
    struct Case {
        ZM_CLASSID id, parent;
        const char *name;
    } cases[] = {
        {ZMCID_PARAMETER, ZMCID_OBJECT, "Parameter"},
        {ZMCID_PARAMETEROUT, ZMCID_PARAMETER, "Parameter Out"},
        {ZMCID_PARAMETERLOCAL, ZMCID_PARAMETER, "Parameter Local"},
        {ZMCID_PARAMETERIN, ZMCID_OBJECT, "Parameter In"},
        {ZMCID_PARAMETEROPERATION, ZMCID_OBJECT, "Parameter Operation"},
        {ZMCID_PARAMETERVARIABLE, ZMCID_PARAMETERLOCAL, "Variable Parameter"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ZMGetParentClassID(c.id), c.parent);
        EXPECT_STREQ(ZMClassIDToString(c.id), c.name);
        ZMObject *object = ZMGetClassDesc(c.id)->m_CreationFct(&m_Params.Context());
        // The created object must report the id it was looked up by, which catches a descriptor
        // tied to another class's creation function.
        EXPECT_EQ(object->GetClassID(), c.id);
    }
}

} // namespace
