#pragma once
// What every operation function of the extension shares: reading an operand
// from its source (running the source's operation first), writing the result
// in place, the divisor guard and a defined float-to-integer conversion.
//
// Operation functions never fail: an operand without a value is its type's
// zero, and they never notify the output's destinations (the operation
// object does once the function returns).

#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMClassRegistry.h"

#include <cstring>

class XObjectArray;

namespace ZMParamOp {

// The value bytes of the operand's source, read with update so that a
// source produced by another operation is computed first; null without a
// source or a value. The size of the value goes to oSize when asked.
const void *ReadOperandPointer(ZMParameterIn *iOperand, int *oSize = nullptr);

// The operand's value of a fixed-size type, zero when it has none.
template <class T> T ReadOperand(ZMParameterIn *iOperand) {
    T value{};
    int size = 0;
    if (const void *data = ReadOperandPointer(iOperand, &size))
        std::memcpy(&value, data, size < static_cast<int>(sizeof(T)) ? size : sizeof(T));
    return value;
}

// The object whose id the operand holds, null when it resolves to nothing.
ZMObject *ReadObject(ZMContext *iContext, ZMParameterIn *iOperand);

// The operand's object when it is of the class or derives from it.
template <class T> T *ReadObjectOf(ZMContext *iContext, ZMParameterIn *iOperand, ZM_CLASSID iClass) {
    ZMObject *object = ReadObject(iContext, iOperand);
    return ZMIsChildClassOf(object, iClass) ? static_cast<T *>(object) : nullptr;
}

// The operand's text when it ends within its value; null otherwise.
const char *ReadText(ZMParameterIn *iOperand);

// The object's name holds the text (an object without a name matches nothing).
bool NameMatches(ZMObject *iObject, const char *iText);

// Stores the value in the output's buffer; nothing when the buffer is too small.
template <class T> void WriteResult(ZMParameterOut *iResult, const T &iValue) {
    if (iResult->GetDataSize() < static_cast<int>(sizeof(T)))
        return;
    if (void *data = iResult->GetWriteDataPtr())
        std::memcpy(data, &iValue, sizeof(T));
}

// Stores the object's id, 0 for none.
void StoreID(ZMParameterOut *iResult, ZMObject *iObject);

// The class of the output's type, so that one function serves object
// results of every type; 0 when the type names no class.
ZM_CLASSID OutputClass(ZMContext *iContext, ZMParameterOut *iResult);

// The array the output's collection value refers to, which collection
// results rebuild in place; null without one.
XObjectArray *OutputCollection(ZMParameterOut *iResult);

// A zero divisor (negative zero included) becomes 1 for this computation,
// and the console is told, naming who owns the operation.
float CheckFloatDivisor(ZMContext *iContext, ZMParameterOut *iResult, float iDivisor);
int CheckIntegerDivisor(ZMContext *iContext, ZMParameterOut *iResult, int iDivisor);

// Truncation toward zero; not-a-number, infinities and values outside the
// 32-bit range give 0x80000000, as the processor's conversion does.
int FloatToInteger(double iValue);

} // namespace ZMParamOp
