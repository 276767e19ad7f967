/*
 * Supplies a handful of arithmetic operations and registers them in a parameter manager. Each one
 * reads its two inputs, computes, writes the result through the output's data pointer and adds to
 * one call counter. The table kFunctions ties each function to its operation and its parameter
 * types.
 */
#include "engine/testing/behavior/ZMTestOperationLibrary.h"

#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "foundation/math/YxVector.h"

namespace {

// One count for the whole process, shared by all managers; registering does not reset it.
int g_Calls = 0;

// A missing input reads as a value-initialised T, which is 0 for numbers.
template <class T> T Read(ZMParameterIn *iInput) {
    T value{};
    if (iInput)
        iInput->GetValue(&value);
    return value;
}

// Without an output, or without a pointer to write to, the value is dropped, but the call has been
// counted.
template <class T> void Write(ZMParameterOut *iResult, const T &iValue) {
    if (T *value = iResult ? static_cast<T *>(iResult->GetWriteDataPtr()) : nullptr)
        *value = iValue;
}

void AddFloats(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iFirst, ZMParameterIn *iSecond) {
    ++g_Calls;
    Write(iResult, Read<float>(iFirst) + Read<float>(iSecond));
}

void AddIntegers(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iFirst, ZMParameterIn *iSecond) {
    ++g_Calls;
    Write(iResult, Read<int>(iFirst) + Read<int>(iSecond));
}

// The order of operands matters: 5 and 1.5 give 3.5.
void SubtractFloatFromInteger(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iFirst,
                              ZMParameterIn *iSecond) {
    ++g_Calls;
    Write(iResult, static_cast<float>(Read<int>(iFirst)) - Read<float>(iSecond));
}

void ScaleVector(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iFirst, ZMParameterIn *iSecond) {
    ++g_Calls;
    Write(iResult, Read<YxVector>(iFirst) * Read<float>(iSecond));
}

struct TestFunction {
    ZMGUID operation;
    ZMGUID result;
    ZMGUID first;
    ZMGUID second;
    ZMParameterOperationFunction function;
};

// The GUIDs of a row must match the types its function reads and writes, since the values pass
// through untyped pointers. "Add" has two rows, told apart by their types.
const TestFunction kFunctions[] = {
    {ZM_TESTOP_ADD, GUID_FLOAT, GUID_FLOAT, GUID_FLOAT, AddFloats},
    {ZM_TESTOP_ADD, GUID_INT, GUID_INT, GUID_INT, AddIntegers},
    {ZM_TESTOP_SUBTRACT, GUID_FLOAT, GUID_INT, GUID_FLOAT, SubtractFloatFromInteger},
    {ZM_TESTOP_SCALE, GUID_VECTOR, GUID_VECTOR, GUID_FLOAT, ScaleVector},
};

} // namespace

ZMERROR ZMRegisterTestOperations(ZMParameterManager *iManager) {
    if (!iManager)
        return ZMERR_INVALIDPARAMETER;
    const struct {
        ZMGUID guid;
        const char *name;
    } types[] = {{ZM_TESTOP_ADD, "Add"}, {ZM_TESTOP_SUBTRACT, "Subtract"}, {ZM_TESTOP_SCALE, "Scale"}};
    // Operation types go in first, because the functions below refer to them by GUID.
    for (const auto &type : types) {
        int index = iManager->RegisterOperationType(type.guid, type.name);
        // A negative index is itself the error code.
        if (index < 0)
            return index;
    }
    for (const TestFunction &f : kFunctions) {
        ZMERROR result =
            iManager->RegisterOperationFunction(f.operation, f.result, f.first, f.second, f.function);
        // Stops at the first failure; what was registered before it stays.
        if (result != ZMERR_OK)
            return result;
    }
    return ZMERR_OK;
}

int ZMGetTestOperationCalls() {
    return g_Calls;
}

void ZMResetTestOperationCalls() {
    g_Calls = 0;
}
