#pragma once
// The vocabulary of the extension: every operation type, in registration
// order, and every signature (operation, operand types, result type) with
// the function that computes it.

#include "engine/behavior/parameters/ZMParameterOperation.h"

namespace ZMParamOp {

struct ZMOperationType {
    ZMGUID m_Guid;
    const char *m_Name;
};

// A missing operand has the type "None".
struct ZMOperationSignature {
    ZMGUID m_Operation;
    ZMGUID m_Operand1;
    ZMGUID m_Operand2;
    ZMGUID m_Result;
    ZMParameterOperationFunction m_Function;
};

constexpr int kOperationTypeCount = 180;
constexpr int kOperationSignatureCount = 425;

extern const ZMOperationType g_OperationTypes[kOperationTypeCount];
extern const ZMOperationSignature g_OperationSignatures[kOperationSignatureCount];

} // namespace ZMParamOp
