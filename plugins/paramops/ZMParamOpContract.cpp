/*
 * Gives the operation functions their shared way to read operands, write results and guard
 * divisors. Operand reads go through ReadOperandPointer, which updates the source first, so
 * reading an operand can run another operation. A missing source, context or object becomes null,
 * 0 or an empty name, but the output must be non-null wherever a result is written.
 */
#include "plugins/paramops/ZMParamOpContract.h"

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterOperation.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMObjectArrays.h"

#include <climits>

namespace ZMParamOp {

namespace {

// The behavior owning the operation that computes the output, or the
// behavioral object owning the behavior whose output it is.
const char *OwnerName(ZMParameterOut *iResult) {
    ZMObject *owner = iResult ? iResult->GetOwner() : nullptr;
    ZMObject *named = nullptr;
    if (ZMIsChildClassOf(owner, ZMCID_PARAMETEROPERATION))
        named = static_cast<ZMParameterOperation *>(owner)->GetOwner();
    else if (ZMIsChildClassOf(owner, ZMCID_BEHAVIOR))
        named = static_cast<ZMBehavior *>(owner)->GetOwner();
    const char *name = named ? named->GetName() : nullptr;
    // Never null, because the name goes straight to a %s of the console message.
    return name ? name : "";
}

void ReportDivisionByZero(ZMContext *iContext, ZMParameterOut *iResult) {
    if (iContext)
        iContext->OutputToConsoleEx("ParamerOperation 'Divide' : Divide by zero! in [%s]\n",
                                    OwnerName(iResult));
}

} // namespace

const void *ReadOperandPointer(ZMParameterIn *iOperand, int *oSize) {
    ZMParameter *source = iOperand ? iOperand->GetRealSource() : nullptr;
    const void *data = source ? source->GetReadDataPtr(TRUE) : nullptr;
    // Asked only after the update above, so the size belongs to the value just computed; without
    // data it is 0.
    if (oSize)
        *oSize = data ? source->GetDataSize() : 0;
    return data;
}

ZMObject *ReadObject(ZMContext *iContext, ZMParameterIn *iOperand) {
    ZM_ID id = ReadOperand<ZM_ID>(iOperand);
    return iContext && id ? iContext->GetObject(id) : nullptr;
}

const char *ReadText(ZMParameterIn *iOperand) {
    int size = 0;
    const char *text = static_cast<const char *>(ReadOperandPointer(iOperand, &size));
    // A terminator must lie inside the value: "abc" in 4 bytes passes (3 < 4), while 3 bytes
    // without one, or a size of 0, give null.
    return text && strnlen(text, size) < static_cast<size_t>(size) ? text : nullptr;
}

bool NameMatches(ZMObject *iObject, const char *iText) {
    // A case-sensitive substring test: "Ball" matches "Ball01", and an empty text matches every
    // object that has a name.
    return iObject && iText && iObject->GetName() && strstr(iObject->GetName(), iText);
}

void StoreID(ZMParameterOut *iResult, ZMObject *iObject) {
    WriteResult(iResult, iObject ? iObject->GetID() : ZM_ID(0));
}

ZM_CLASSID OutputClass(ZMContext *iContext, ZMParameterOut *iResult) {
    ZMParameterManager *manager = iContext ? iContext->GetParameterManager() : nullptr;
    return manager ? manager->TypeToClassID(iResult->GetType()) : 0;
}

XObjectArray *OutputCollection(ZMParameterOut *iResult) {
    void *value = iResult->GetWriteDataPtr();
    // The value is itself a pointer to the array, so its size is checked before the bytes are read
    // as one.
    return value && iResult->GetDataSize() >= int(sizeof(XObjectArray *))
               ? *static_cast<XObjectArray **>(value)
               : nullptr;
}

float CheckFloatDivisor(ZMContext *iContext, ZMParameterOut *iResult, float iDivisor) {
    if (iDivisor != 0.0f)
        return iDivisor;
    ReportDivisionByZero(iContext, iResult);
    return 1.0f;
}

int CheckIntegerDivisor(ZMContext *iContext, ZMParameterOut *iResult, int iDivisor) {
    if (iDivisor != 0)
        return iDivisor;
    ReportDivisionByZero(iContext, iResult);
    return 1;
}

int FloatToInteger(double iValue) {
    // Written as a negated range so that not-a-number, which fails both comparisons, lands here
    // too. The bounds are exclusive and one step wide of INT_MIN: -2147483648.9 still truncates to
    // -2147483648. Casting a value outside them would be undefined behaviour.
    if (!(iValue > -2147483649.0 && iValue < 2147483648.0))
        return INT_MIN;
    return static_cast<int>(iValue);
}

} // namespace ZMParamOp
