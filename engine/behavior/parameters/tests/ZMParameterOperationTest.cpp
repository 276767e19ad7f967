/*
 * Exercises parameter operations at two levels. The registry tests cover operation types, the
 * functions kept for each combination of result and operand types, and the listings of what is
 * available. The operation tests build ZMParameterOperation objects on a small library of test
 * operations and follow values from sources through the two inputs to the result, then cover
 * saving, loading, graph membership and copying. An operation must be registered as a type before
 * functions can be added to it, and Setup is what ties an object to a function. Running an
 * operation is observed through the library's call counter.
 */
#include "engine/behavior/parameters/ZMParameterOperation.h"
#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/persistence/ZMChunkServices.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/behavior/ZMTestOperationLibrary.h"
#include "engine/testing/behavior/ZMTestParameterContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Owns the chunks that Save and ZMCreateStateChunk return, and deletes them at the end of the
// scope.
typedef std::unique_ptr<ZMStateChunk> ChunkPtr;

constexpr ZMGUID kOperation(0x1111, 0x2222);
constexpr ZMGUID kOtherOperation(0x3333, 0x4444);

// Neither function is ever run here. They differ by address, which is how the lookups show whether
// the first or the second registration was found.
void Nothing(ZMContext *, ZMParameterOut *, ZMParameterIn *, ZMParameterIn *) {}
void Other(ZMContext *, ZMParameterOut *, ZMParameterIn *, ZMParameterIn *) {}

// Starts without any operation type, as the first index of 0 below shows. Tests that need the test
// library register it themselves.
class OperationRegistryTest : public ::testing::Test {
protected:
    ZMParameterManager *Manager() { return m_Params.Manager(); }
    ZMContext *Context() { return &m_Params.Context(); }
    ZMTestParameterContext m_Params;
};

TEST_F(OperationRegistryTest, TypesAreKnownByNameAndByGuid) {
    int index = Manager()->RegisterOperationType(kOperation, "Multiply");
    EXPECT_EQ(index, 0);
    // A match on either the name or the GUID returns the existing index and stores nothing new.
    // That is why GUID (9, 9) and the name Times stay unknown in the checks below.
    EXPECT_EQ(Manager()->RegisterOperationType(ZMGUID(9, 9), "Multiply"), index) << "the same name";
    EXPECT_EQ(Manager()->RegisterOperationType(kOperation, "Times"), index) << "the same GUID";
    EXPECT_EQ(Manager()->OperationGuidToIndex(ZMGUID(9, 9)), -1);
    EXPECT_EQ(Manager()->OperationNameToGuid("Multiply"), kOperation);
    EXPECT_EQ(Manager()->OperationNameToGuid("Times"), ZMGUID());
    // A name that matches nothing gives an error code, whereas a null name gives -1.
    EXPECT_EQ(Manager()->OperationNameToIndex("Times"), ZMERR_INVALIDOPERATION);
    EXPECT_EQ(Manager()->OperationNameToIndex(nullptr), -1);
    EXPECT_STREQ(Manager()->OperationGuidToName(kOperation), "Multiply");
    EXPECT_EQ(Manager()->OperationGuidToName(kOtherOperation), nullptr);
    EXPECT_EQ(Manager()->OperationIndexToGuid(index), kOperation);
    // With one type registered, 1 is the first index past the table.
    EXPECT_EQ(Manager()->OperationIndexToGuid(1), ZMGUID());
    EXPECT_EQ(Manager()->OperationIndexToGuid(-1), ZMGUID());
    EXPECT_NE(Context()->GenerateUnusedGuid(), kOperation);
}

TEST_F(OperationRegistryTest, NamesCountOnTheirFirstThirtyBytes) {
    // Fills the whole length that counts, so anything appended to it is cut off.
    std::string name(30, 'n');
    Manager()->RegisterOperationType(kOperation, (name + "first").c_str());
    EXPECT_EQ(std::string(Manager()->OperationGuidToName(kOperation)), name);
    EXPECT_EQ(Manager()->OperationNameToIndex((name + "second").c_str()), 0);
    // The GUID is new, but the first 30 bytes equal those of the stored name, so the existing
    // index 0 comes back.
    EXPECT_EQ(Manager()->RegisterOperationType(kOtherOperation, (name + "third").c_str()), 0);
    // With 29 characters, byte 30 is the terminator here and an n in the stored name, so the two
    // differ.
    EXPECT_EQ(Manager()->OperationNameToIndex(name.substr(0, 29).c_str()), ZMERR_INVALIDOPERATION)
        << "a shorter name compares its terminator too";
}

TEST_F(OperationRegistryTest, FreedIndicesAreTakenHighestFirst) {
    for (DWORD i = 0; i < 4; ++i)
        EXPECT_EQ(Manager()->RegisterOperationType(ZMGUID(0x100, i), ("Op " + std::to_string(i)).c_str()),
                  static_cast<int>(i));
    // Entries 0 and 2 are freed in this order. The next registrations take 2, then 0, and only
    // then extend the table with 4.
    EXPECT_EQ(Manager()->UnregisterOperationType(ZMGUID(0x100, 0)), ZMERR_OK);
    EXPECT_EQ(Manager()->UnregisterOperationType(ZMGUID(0x100, 2)), ZMERR_OK);
    EXPECT_EQ(Manager()->UnregisterOperationType(ZMGUID(0x100, 2)), ZMERR_INVALIDOPERATION);
    EXPECT_EQ(Manager()->OperationIndexToGuid(2), ZMGUID());
    EXPECT_EQ(Manager()->OperationNameToIndex("Op 2"), ZMERR_INVALIDOPERATION);
    EXPECT_EQ(Manager()->RegisterOperationType(kOperation, "New"), 2);
    EXPECT_EQ(Manager()->RegisterOperationType(kOtherOperation, "Newer"), 0);
    EXPECT_EQ(Manager()->RegisterOperationType(ZMGUID(7, 7), "Newest"), 4);
    for (DWORD i = 0; i < 60; ++i)
        Manager()->RegisterOperationType(ZMGUID(0x200, i), ("More " + std::to_string(i)).c_str());
    EXPECT_STREQ(Manager()->OperationGuidToName(kOperation), "New") << "records survive the table's growth";
    // Five entries are in use before the loop, so its first type gets index 5 and its last 5 + 59
    // = 64.
    EXPECT_EQ(Manager()->OperationGuidToIndex(ZMGUID(0x200, 59)), 64);
}

TEST_F(OperationRegistryTest, FunctionsAreFoundForTheTypesOrTheirParents) {
    // Refused, because the operation type itself is not registered yet.
    EXPECT_EQ(Manager()->RegisterOperationFunction(kOperation, GUID_FLOAT, GUID_FLOAT, GUID_FLOAT, Nothing),
              ZMERR_INVALIDOPERATION);
    Manager()->RegisterOperationType(kOperation, "Float Op");
    Manager()->RegisterOperationType(kOtherOperation, "Int Op");
    ASSERT_EQ(Manager()->RegisterOperationFunction(kOperation, GUID_FLOAT, GUID_FLOAT, GUID_FLOAT, Nothing),
              0);
    ASSERT_EQ(Manager()->RegisterOperationFunction(kOtherOperation, GUID_INT, GUID_INT, GUID_INT, Nothing),
              0);
    // Arguments go in the order result, first operand, second operand. Time, Angle and Percentage
    // all derive from Float and so reach the Float function, while Integer does not. Functions
    // belong to one operation: the Float function of kOperation is not found through
    // kOtherOperation.
    struct Case {
        ZMGUID operation, result, first, second;
        ZMParameterOperationFunction expected;
    } cases[] = {
        {kOperation, GUID_FLOAT, GUID_FLOAT, GUID_FLOAT, Nothing},
        {kOperation, GUID_TIME, GUID_ANGLE, GUID_PERCENTAGE, Nothing},
        {kOperation, GUID_FLOAT, GUID_ANGLE, GUID_FLOAT, Nothing},
        {kOperation, GUID_TIME, GUID_FLOAT, GUID_FLOAT, Nothing},
        {kOperation, GUID_FLOAT, GUID_INT, GUID_FLOAT, nullptr},
        {kOperation, GUID_VECTOR, GUID_FLOAT, GUID_FLOAT, nullptr},
        {kOtherOperation, GUID_FLOAT, GUID_FLOAT, GUID_FLOAT, nullptr},
        {kOtherOperation, GUID_BOOL, GUID_BOOL, GUID_INT, Nothing},
        {ZMGUID(5, 5), GUID_FLOAT, GUID_FLOAT, GUID_FLOAT, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(Manager()->GuidToName(c.result) + std::string(" <- ") + Manager()->GuidToName(c.first) +
                     ", " + Manager()->GuidToName(c.second));
        EXPECT_EQ(Manager()->GetOperationFunction(c.operation, c.result, c.first, c.second), c.expected);
    }
    EXPECT_EQ(Manager()->RegisterOperationFunction(kOperation, GUID_FLOAT, GUID_FLOAT, GUID_FLOAT, Other), 0);
    EXPECT_EQ(Manager()->GetOperationFunction(kOperation, GUID_FLOAT, GUID_FLOAT, GUID_FLOAT), Other)
        << "a second registration replaces the function";
    // Removing clears the function but keeps the entry for this combination of types. A second
    // removal therefore succeeds, while a combination that was never registered gives an error.
    EXPECT_EQ(Manager()->UnregisterOperationFunction(kOperation, GUID_FLOAT, GUID_FLOAT, GUID_FLOAT), 0);
    EXPECT_EQ(Manager()->GetOperationFunction(kOperation, GUID_FLOAT, GUID_FLOAT, GUID_FLOAT), nullptr);
    EXPECT_EQ(Manager()->UnregisterOperationFunction(kOperation, GUID_FLOAT, GUID_FLOAT, GUID_FLOAT), 0)
        << "the node stays";
    EXPECT_EQ(Manager()->UnregisterOperationFunction(kOperation, GUID_INT, GUID_FLOAT, GUID_FLOAT),
              ZMERR_OPERATIONNOTIMPLEMENTED);
    EXPECT_EQ(Manager()->UnregisterOperationFunction(ZMGUID(5, 5), GUID_INT, GUID_FLOAT, GUID_FLOAT),
              ZMERR_INVALIDOPERATION);
}

TEST_F(OperationRegistryTest, TypesThatGoTakeTheirFunctionsAlong) {
    constexpr ZMGUID kSpeed(0xABC, 0xDEF);
    ZMParameterTypeDesc speed;
    speed.m_Guid = kSpeed;
    speed.m_DerivedFrom = GUID_FLOAT;
    speed.m_TypeName = "Speed";
    speed.m_DefaultSize = 4;
    ASSERT_EQ(Manager()->RegisterParameterType(speed), ZMERR_OK);
    Manager()->RegisterOperationType(kOperation, "Op");
    // The type to be removed appears once as each operand and once as the result, so no position
    // can be forgotten. The fourth function does not use it and must remain.
    Manager()->RegisterOperationFunction(kOperation, GUID_FLOAT, kSpeed, GUID_FLOAT, Nothing);
    Manager()->RegisterOperationFunction(kOperation, GUID_FLOAT, GUID_FLOAT, kSpeed, Other);
    Manager()->RegisterOperationFunction(kOperation, kSpeed, GUID_FLOAT, GUID_FLOAT, Nothing);
    Manager()->RegisterOperationFunction(kOperation, GUID_FLOAT, GUID_INT, GUID_INT, Nothing);
    // Null filters accept everything, and a null list only counts. Combinations with derived types
    // are counted too, hence more than the four functions registered.
    EXPECT_EQ(Manager()->GetAvailableOperationsDesc(nullptr, nullptr, nullptr, nullptr, nullptr) > 4, TRUE);
    Manager()->UnregisterParameterType(kSpeed);
    // The call is given no capacity, so the array has to be large enough for every entry.
    ZMOperationDesc list[64];
    int count = Manager()->GetAvailableOperationsDesc(nullptr, nullptr, nullptr, nullptr, list);
    // Without an entry the loop below would check nothing.
    ASSERT_GE(count, 1);
    for (int i = 0; i < count; ++i) {
        EXPECT_NE(list[i].P1Guid, kSpeed);
        EXPECT_NE(list[i].P2Guid, kSpeed);
        EXPECT_NE(list[i].ResGuid, kSpeed);
    }
    EXPECT_EQ(Manager()->GetOperationFunction(kOperation, GUID_FLOAT, GUID_INT, GUID_INT), Nothing);
}

TEST_F(OperationRegistryTest, ListingsFollowTheParametersTypes) {
    ASSERT_EQ(ZMRegisterTestOperations(Manager()), ZMERR_OK);
    // The parameters act as filters: only their types matter here, and they need no value.
    ZMParameter *floatParameter = m_Params.Make<ZMParameter>(GUID_FLOAT);
    ZMParameter *angle = m_Params.Make<ZMParameter>(GUID_ANGLE);
    ZMParameter *integer = m_Params.Make<ZMParameter>(GUID_INT);
    ZMOperationDesc list[256];
    EXPECT_EQ(
        Manager()->GetAvailableOperationsDesc(nullptr, floatParameter, floatParameter, floatParameter, list),
        1);
    EXPECT_EQ(list[0].OpGuid, ZM_TESTOP_ADD);
    EXPECT_EQ(Manager()->GetAvailableOperationsDesc(nullptr, floatParameter, angle, floatParameter, list), 1)
        << "an Angle is a Float";
    // The entry names the type the function was registered with, not the Angle that was asked for.
    EXPECT_EQ(list[0].P1Guid, GUID_FLOAT);
    ZMGUID subtract = ZM_TESTOP_SUBTRACT;
    EXPECT_EQ(Manager()->GetAvailableOperationsDesc(&subtract, nullptr, integer, integer, list), 0);
    // The library knows subtraction for an Integer and a Float. The Angle passes as the Float,
    // whereas two Integers, as asked for above, have no function.
    EXPECT_EQ(Manager()->GetAvailableOperationsDesc(&subtract, floatParameter, integer, angle, list), 1);

    // Only the second operand is fixed, so the result and the first operand are also listed with
    // types derived from the registered ones.
    int count = Manager()->GetAvailableOperationsDesc(&subtract, nullptr, nullptr, floatParameter, list);
    ASSERT_LE(count, 256);
    // Gathered over the whole list, because the order of the entries is not part of the check.
    BOOL base = FALSE, boolean = FALSE, angleResult = FALSE;
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(list[i].OpGuid, ZM_TESTOP_SUBTRACT);
        EXPECT_EQ(list[i].P2Guid, GUID_FLOAT);
        base |= list[i].P1Guid == GUID_INT && list[i].ResGuid == GUID_FLOAT;
        boolean |= list[i].P1Guid == GUID_BOOL && list[i].ResGuid == GUID_FLOAT;
        angleResult |= list[i].P1Guid == GUID_INT && list[i].ResGuid == GUID_ANGLE;
        // Direction derives from Integer just as Boolean does, but only Boolean may appear.
        EXPECT_NE(list[i].P1Guid, GUID_DIRECTION) << "enums are left out";
    }
    EXPECT_TRUE(base && boolean && angleResult);
    EXPECT_EQ(count,
              Manager()->GetAvailableOperationsDesc(&subtract, nullptr, nullptr, floatParameter, nullptr));
}

// Every test here starts with the test library registered and the call counter at zero. m_Params
// is already built when the constructor's body runs, although it is declared last.
class ParameterOperationTest : public ::testing::Test {
protected:
    ParameterOperationTest() {
        ZMRegisterTestOperations(Manager());
        // The counter is kept outside the fixture, so calls made by an earlier test would
        // otherwise be counted.
        ZMResetTestOperationCalls();
    }
    ZMParameterManager *Manager() { return m_Params.Manager(); }
    ZMContext *Context() { return &m_Params.Context(); }
    // The types follow the order of the registry's functions: result first, then the two operands.
    ZMParameterOperation *NewOperation(ZMGUID iOperation, ZMGUID iResult, ZMGUID iFirst, ZMGUID iSecond) {
        ZMParameterOperation *operation =
            static_cast<ZMParameterOperation *>(Context()->CreateObject(ZMCID_PARAMETEROPERATION));
        operation->Setup(iOperation, iResult, iFirst, iSecond);
        return operation;
    }
    // The C++ type of iValue must fit iType, since the bytes are handed over as they are. A Float
    // needs 2.0f; a plain 2 would store the bits of an integer.
    template <class T> ZMParameterLocal *Source(ZMGUID iType, T iValue) {
        ZMParameterLocal *local = m_Params.Make<ZMParameterLocal>(iType);
        local->SetValue(&iValue, sizeof(iValue));
        return local;
    }
    // With iUpdate the value is brought up to date first, which runs the operation behind it;
    // without it the stored value is returned. The zero start makes a read that delivers nothing
    // come back as zero.
    template <class T> static T Read(ZMParameter *iParameter, BOOL iUpdate) {
        T value{};
        iParameter->GetValue(&value, iUpdate);
        return value;
    }

    ZMTestParameterContext m_Params;
};

TEST_F(ParameterOperationTest, SetupNamesTheParametersAndFindsTheFunction) {
    ZMParameterOperation *add = NewOperation(ZM_TESTOP_ADD, GUID_FLOAT, GUID_FLOAT, GUID_FLOAT);
    EXPECT_STREQ(add->GetName(), "Add");
    // The parameters are made by Setup, and the lines below need all three.
    ASSERT_TRUE(add->GetInParameter1() && add->GetInParameter2() && add->GetOutParameter());
    EXPECT_STREQ(add->GetInParameter1()->GetName(), "Pin 0");
    EXPECT_STREQ(add->GetInParameter2()->GetName(), "Pin 1");
    EXPECT_STREQ(add->GetOutParameter()->GetName(), "Pout 0");
    EXPECT_EQ(add->GetInParameter1()->GetOwner(), add);
    EXPECT_EQ(add->GetOutParameter()->GetOwner(), add);
    EXPECT_TRUE(add->GetOutParameter()->GetObjectFlags() & ZM_PARAMETEROUT_PARAMOP);
    EXPECT_NE(add->GetOperationFunction(), nullptr);
    EXPECT_FALSE(add->IsSwapped());
    // Enough registrations to make the table grow, which would leave the name dangling if it
    // pointed into the table's own storage.
    for (DWORD i = 0; i < 60; ++i)
        Manager()->RegisterOperationType(ZMGUID(0x200, i), ("More " + std::to_string(i)).c_str());
    EXPECT_STREQ(add->GetName(), "Add") << "the name outlives the growth of the registry's table";
    // Called again on a finished operation, Setup also looks for a function for the new types.
    add->Setup(ZM_TESTOP_ADD, GUID_INT, GUID_INT, GUID_INT);
    EXPECT_EQ(add->GetInParameter1()->GetGUID(), GUID_INT) << "the existing parameters change type";
    EXPECT_NE(add->GetOperationFunction(), nullptr);
    EXPECT_TRUE(add->IsObjectUsed(add->GetInParameter2(), ZMCID_PARAMETERIN));
}

TEST_F(ParameterOperationTest, ResultsAreComputedWhenReadWithUpdate) {
    ZMParameterOperation *add = NewOperation(ZM_TESTOP_ADD, GUID_FLOAT, GUID_FLOAT, GUID_FLOAT);
    ZMParameterLocal *a = Source(GUID_FLOAT, 2.0f);
    ZMParameterLocal *b = Source(GUID_FLOAT, 3.5f);
    // Setting a source does not compute anything; the result is still zero at the first read
    // below.
    add->GetInParameter1()->SetDirectSource(a);
    add->GetInParameter2()->SetDirectSource(b);
    ZMParameterLocal *destination = Source(GUID_FLOAT, 0.0f);
    add->GetOutParameter()->AddDestination(destination);
    ZMParameterOut *result = add->GetOutParameter();

    EXPECT_EQ(Read<float>(result, FALSE), 0.0f);
    EXPECT_EQ(ZMGetTestOperationCalls(), 0) << "reading without update runs nothing";
    EXPECT_EQ(Read<float>(result, TRUE), 5.5f);
    EXPECT_EQ(ZMGetTestOperationCalls(), 1);
    // Read without update, so the value can only have arrived when the operation ran.
    EXPECT_EQ(Read<float>(destination, FALSE), 5.5f) << "the result is pushed on";

    // An input plugged into the result reads it through the operation.
    ZMParameterOperation *twice = NewOperation(ZM_TESTOP_ADD, GUID_FLOAT, GUID_FLOAT, GUID_FLOAT);
    twice->GetInParameter1()->SetDirectSource(result);
    twice->GetInParameter2()->SetDirectSource(result);
    // Both inputs read the same result, and each read runs the first operation again: 5.5 + 5.5 =
    // 11.
    EXPECT_EQ(Read<float>(twice->GetOutParameter(), TRUE), 11.0f);
    // One call from before, two for the inputs and one for the second addition. Results are not
    // kept between reads.
    EXPECT_EQ(ZMGetTestOperationCalls(), 4);
}

TEST_F(ParameterOperationTest, OperandsAreExchangedWhenOnlyTheOtherOrderIsKnown) {
    // The library has subtraction for Integer and then Float, the reverse of what is asked here.
    // Setup tries the other order and remembers the exchange.
    ZMParameterOperation *subtract = NewOperation(ZM_TESTOP_SUBTRACT, GUID_FLOAT, GUID_FLOAT, GUID_INT);
    EXPECT_TRUE(subtract->IsSwapped());
    subtract->GetInParameter1()->SetDirectSource(Source(GUID_FLOAT, 0.5f));
    subtract->GetInParameter2()->SetDirectSource(Source(GUID_INT, 4));
    EXPECT_EQ(subtract->DoOperation(), ZMERR_OK);
    // The inputs reach the function exchanged, giving 4 - 0.5 = 3.5. Without the exchange it would
    // be -3.5.
    EXPECT_EQ(Read<float>(subtract->GetOutParameter(), FALSE), 3.5f) << "the integer minus the float";

    // The function for scaling takes the vector first, so a factor in front needs the exchange as
    // well.
    ZMParameterOperation *scale = NewOperation(ZM_TESTOP_SCALE, GUID_VECTOR, GUID_FLOAT, GUID_VECTOR);
    EXPECT_TRUE(scale->IsSwapped());
    scale->GetInParameter1()->SetDirectSource(Source(GUID_FLOAT, 2.0f));
    scale->GetInParameter2()->SetDirectSource(Source(GUID_VECTOR, YxVector(1, 2, 3)));
    EXPECT_EQ(Read<YxVector>(scale->GetOutParameter(), TRUE), YxVector(2, 4, 6));
}

TEST_F(ParameterOperationTest, WithoutAFunctionTheFirstInputFlowsThrough) {
    // The library has no scaling of a Float by a Float in either order, so Setup leaves the
    // operation without a function.
    ZMParameterOperation *scale = NewOperation(ZM_TESTOP_SCALE, GUID_FLOAT, GUID_FLOAT, GUID_FLOAT);
    EXPECT_EQ(scale->GetOperationFunction(), nullptr);
    scale->GetInParameter1()->SetDirectSource(Source(GUID_FLOAT, 4.25f));
    EXPECT_EQ(scale->DoOperation(), ZMERR_NOTINITIALIZED);
    // The first input was copied to the result although DoOperation reported an error, so the
    // error does not mean that the result is unchanged.
    EXPECT_EQ(Read<float>(scale->GetOutParameter(), FALSE), 4.25f);
    scale->GetInParameter1()->SetDirectSource(nullptr);
    EXPECT_EQ(scale->DoOperation(), ZMERR_NOTINITIALIZED) << "also when nothing could be copied";
}

TEST_F(ParameterOperationTest, InMemoryStatesBringTheOperationBack) {
    ZMParameterOperation *add = NewOperation(ZM_TESTOP_ADD, GUID_FLOAT, GUID_FLOAT, GUID_FLOAT);
    ZMBehavior *graph = static_cast<ZMBehavior *>(Context()->CreateObject(ZMCID_BEHAVIOR));
    // The behavior is made a graph before an operation is added to it.
    graph->UseGraph();
    graph->AddParameterOperation(add);
    EXPECT_EQ(add->GetOwner(), graph);
    ZMParameterLocal *source = Source(GUID_FLOAT, 1.0f);
    add->GetInParameter1()->SetDirectSource(source);
    // A null file asks for an in-memory state, which is loaded back into the same objects further
    // down.
    ChunkPtr chunk(add->Save(nullptr, 0x3C0));
    ASSERT_EQ(chunk->GetChunkClassID(), ZMCID_PARAMETEROPERATION);

    // Changes everything the state should restore: the operation, the parameter types, the source
    // and the owner. Otherwise the checks after Load could pass on values that were never touched.
    add->Setup(ZM_TESTOP_SCALE, GUID_VECTOR, GUID_VECTOR, GUID_FLOAT);
    add->GetInParameter1()->SetDirectSource(nullptr);
    add->SetOwner(nullptr);
    ASSERT_EQ(add->Load(chunk.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(add->GetOperationGuid(), ZM_TESTOP_ADD);
    EXPECT_STREQ(add->GetName(), "Add");
    EXPECT_EQ(add->GetOwner(), graph);
    EXPECT_EQ(add->GetInParameter1()->GetDirectSource(), source) << "the inputs' states load into them";
    EXPECT_EQ(add->GetInParameter1()->GetGUID(), GUID_FLOAT);
    EXPECT_EQ(add->GetOutParameter()->GetGUID(), GUID_FLOAT);
    EXPECT_NE(add->GetOperationFunction(), nullptr) << "reconstructed";
}

// Chunks bound to a file keep file indices for references: here a file
// whose index of each object is its id.
class IdentityFileServices final : public ZMChunkServices {
public:
    // The services in use are remembered before this object takes their place, since members are
    // initialized before the body runs.
    IdentityFileServices() : m_Previous(ZMGetChunkServices()) { ZMSetChunkServices(this); }
    // Puts the earlier services back, so tests that run later do not meet the file indices of this
    // class.
    ~IdentityFileServices() { ZMSetChunkServices(m_Previous); }
    // Questions about live objects go on to the earlier services; only file indices and id
    // remapping are answered here.
    ZM_ID GetObjectID(ZMObject *iObject) override { return m_Previous->GetObjectID(iObject); }
    DWORD GetObjectFlags(ZMObject *iObject) override { return m_Previous->GetObjectFlags(iObject); }
    ZMObject *GetObject(ZMContext *iContext, ZM_ID iID) override {
        return m_Previous->GetObject(iContext, iID);
    }
    // Index and id are the same number in both directions, so a reference written to a file leads
    // back to the very same object.
    int GetObjectFileIndex(ZMFile *, ZM_ID iID) override { return static_cast<int>(iID); }
    ZM_ID GetObjectIDFromIndex(ZMFile *, int iIndex) override { return static_cast<ZM_ID>(iIndex); }
    // Loaded and copied ids are not redirected, so the references stay comparable by pointer.
    ZM_ID RemapLoadedID(ZMContext *, ZM_ID iID) override { return iID; }
    ZM_ID RemapCopiedID(ZMDependencyContext *, ZM_ID iID) override { return iID; }

private:
    // Not owned; it must outlive this object.
    ZMChunkServices *m_Previous;
};

TEST_F(ParameterOperationTest, FilesHoldTheTypeAndReferencesAndOldTypesAreTranslated) {
    // Declared first and so destroyed last, after the chunks written and read through it.
    IdentityFileServices services;
    int fileObject = 0;
    // IdentityFileServices never looks into the file pointer, so the address of a local integer is
    // enough for a non-null ZMFile.
    ZMFile *file = reinterpret_cast<ZMFile *>(&fileObject);
    ZMParameterOperation *add = NewOperation(ZM_TESTOP_ADD, GUID_FLOAT, GUID_FLOAT, GUID_FLOAT);
    ChunkPtr chunk(add->Save(file, 0));
    chunk->StartRead();
    // The operation's GUID follows directly after this identifier, so the seek has to succeed
    // before the read.
    ASSERT_TRUE(chunk->SeekIdentifier(0x400));
    EXPECT_EQ(chunk->ReadGuid(), ZM_TESTOP_ADD);

    ZMParameterOperation *loaded =
        static_cast<ZMParameterOperation *>(Context()->CreateObject(ZMCID_PARAMETEROPERATION));
    ASSERT_EQ(loaded->Load(chunk.get(), file), ZMERR_OK);
    EXPECT_EQ(loaded->GetOperationGuid(), ZM_TESTOP_ADD);
    // The file holds references, not the parameters themselves, so the loaded operation points at
    // the parameters of the saved one.
    EXPECT_EQ(loaded->GetInParameter1(), add->GetInParameter1());
    EXPECT_EQ(loaded->GetInParameter2(), add->GetInParameter2());
    EXPECT_EQ(loaded->GetOutParameter(), add->GetOutParameter());
    EXPECT_EQ(loaded->GetOperationFunction(), nullptr) << "the owning graph reconstructs it after the load";

    // Pairs of the GUID in the chunk and the GUID expected after loading. The first two old ones
    // lead to the same operation, and the last row shows that a current GUID passes unchanged.
    struct Old {
        ZMGUID stored;
        ZMGUID loaded;
    } olds[] = {
        {ZMGUID(0x48C20DED, 0xFEC20DA3), ZMGUID(0x4BC87AEA, 0x6B5B643E)},
        {ZMGUID(0x0CD9471A, 0x52D93818), ZMGUID(0x4BC87AEA, 0x6B5B643E)},
        {ZMGUID(0x48C20DEF, 0xFECD00A0), ZMGUID(0x12926657, 0x6228322E)},
        {ZMGUID(0x48C20DEE, 0xFEC200AD), ZMGUID(0x389F72BD, 0x7AEF3482)},
        {ZMGUID(0x48C20DED, 0xFEC20DA0), ZMGUID(0x093D5158, 0x53EF47A0)},
        {ZMGUID(0x06B94737, 0x20D32C21), ZMGUID(0x25991E7E, 0x32CC55E7)},
        {ZM_TESTOP_SCALE, ZM_TESTOP_SCALE},
    };
    for (const Old &old : olds) {
        // Data version 4: one more reference comes first.
        ChunkPtr written(ZMCreateStateChunk(ZMCID_PARAMETEROPERATION, file));
        written->StartWrite();
        written->SetDataVersion(4);
        written->WriteIdentifier(0x400);
        written->WriteGuid(old.stored);
        // The number announced here matches the four references written below.
        written->StartObjectIDSequence(4);
        // This extra reference has to be skipped. If it were taken as the first input, all the
        // others would move by one place.
        written->WriteObjectSequence(add);
        // The inputs are written in reverse order. Finding the second one as the first input
        // proves that the position in the chunk decides.
        written->WriteObjectSequence(add->GetInParameter2());
        written->WriteObjectSequence(add->GetInParameter1());
        written->WriteObjectSequence(add->GetOutParameter());
        written->CloseChunk();
        ASSERT_EQ(loaded->Load(written.get(), file), ZMERR_OK);
        EXPECT_EQ(loaded->GetOperationGuid(), old.loaded);
        EXPECT_EQ(loaded->GetInParameter1(), add->GetInParameter2());
        EXPECT_EQ(loaded->GetOutParameter(), add->GetOutParameter());
    }
    // The last row loaded was the scaling operation, so that is the name expected after
    // reconstruction.
    loaded->Reconstruct();
    EXPECT_STREQ(loaded->GetName(), "Scale");
}

TEST_F(ParameterOperationTest, InMemoryStatesTranslateOldTypesToo) {
    // Starts as an operation that has no function for these types, so a function found at the end
    // must come from the load.
    ZMParameterOperation *operation = NewOperation(ZM_TESTOP_SCALE, GUID_FLOAT, GUID_FLOAT, GUID_FLOAT);
    ChunkPtr chunk(ZMCreateStateChunk(ZMCID_PARAMETEROPERATION));
    chunk->StartWrite();
    // The chunk holds nothing but the old GUID. The Float parameters from Setup stay, and the
    // addition has a function for them.
    chunk->WriteIdentifier(0x100);
    chunk->WriteGuid(ZMGUID(0x48C20DED, 0xFEC20DA3));
    chunk->CloseChunk();
    ASSERT_EQ(operation->Load(chunk.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(operation->GetOperationGuid(), ZM_TESTOP_ADD);
    EXPECT_STREQ(operation->GetName(), "Add");
    EXPECT_NE(operation->GetOperationFunction(), nullptr);
}

TEST_F(ParameterOperationTest, OperationsLeaveTheirGraphAndForgetDeletedParameters) {
    ZMBehavior *graph = static_cast<ZMBehavior *>(Context()->CreateObject(ZMCID_BEHAVIOR));
    graph->UseGraph();
    ZMParameterOperation *kept = NewOperation(ZM_TESTOP_ADD, GUID_FLOAT, GUID_FLOAT, GUID_FLOAT);
    ZMParameterOperation *gone = NewOperation(ZM_TESTOP_ADD, GUID_FLOAT, GUID_FLOAT, GUID_FLOAT);
    EXPECT_EQ(graph->AddParameterOperation(kept), ZMERR_OK);
    EXPECT_EQ(graph->AddParameterOperation(gone), ZMERR_OK);
    // Adding an operation that is already in the graph succeeds without listing it twice, so the
    // count stays at 2.
    EXPECT_EQ(graph->AddParameterOperation(gone), ZMERR_OK);
    EXPECT_EQ(graph->GetParameterOperationCount(), 2);
    Context()->DestroyObject(kept->GetInParameter2());
    // The operation drops its pointer when the parameter is destroyed, instead of keeping one to a
    // deleted object.
    EXPECT_EQ(kept->GetInParameter2(), nullptr);
    kept->Setup(ZM_TESTOP_ADD, GUID_FLOAT, GUID_FLOAT, GUID_FLOAT);
    EXPECT_NE(kept->GetInParameter2(), nullptr) << "a missing parameter is made again";
    // Destroying an operation also takes it out of its graph, and the remaining one moves to index
    // 0.
    Context()->DestroyObject(gone);
    EXPECT_EQ(graph->GetParameterOperationCount(), 1);
    EXPECT_EQ(graph->GetParameterOperation(0), kept);
    EXPECT_EQ(graph->RemoveParameterOperation(kept), kept);
    EXPECT_EQ(kept->GetOwner(), nullptr);
    // This 0 is an index. The graph has no operations left, so nothing is returned.
    EXPECT_EQ(graph->RemoveParameterOperation(0), nullptr);
}

TEST_F(ParameterOperationTest, CopiesWorkOnCopiesOfTheParameters) {
    ZMParameterOperation *add = NewOperation(ZM_TESTOP_ADD, GUID_INT, GUID_INT, GUID_INT);
    ZMObject *copy = Context()->CopyObject(add);
    // Checked before the cast below, which does not verify the class itself.
    ASSERT_TRUE(ZMIsChildClassOf(copy, ZMCID_PARAMETEROPERATION));
    ZMParameterOperation *twin = static_cast<ZMParameterOperation *>(copy);
    EXPECT_EQ(twin->GetOperationGuid(), ZM_TESTOP_ADD);
    ASSERT_NE(twin->GetInParameter1(), nullptr);
    // Parameters shared with the original would let a change to one operation affect the other.
    EXPECT_NE(twin->GetInParameter1(), add->GetInParameter1());
    EXPECT_EQ(twin->GetInParameter1()->GetOwner(), twin);
    EXPECT_EQ(twin->GetOutParameter()->GetOwner(), twin);
    // The copy is ready to run without a call to Setup.
    EXPECT_NE(twin->GetOperationFunction(), nullptr);
}

} // namespace
