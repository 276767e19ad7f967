/*
 * Declares functions that build, combine, convert and edit rotations and matrices, all with the
 * same four-parameter signature. Operands are read, a value is computed and the result is written
 * through iResult; there is no return value.
 */
#pragma once
// The operation functions of quaternion, Euler angle and matrix results, in
// the contract of ZMParamOpContract.h.

#include "engine/behavior/parameters/ZMParameterOperation.h"

namespace ZMParamOp {

// Defined only for the list below and undefined after it, so that sibling headers can define the
// same name.
#define ZM_PARAMOP_FUNCTION(name)                                                                            \
    void name(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,                        \
              ZMParameterIn *iOperand2)

ZM_PARAMOP_FUNCTION(QuaternionFromRotation);
ZM_PARAMOP_FUNCTION(QuaternionConvertMatrix);
ZM_PARAMOP_FUNCTION(QuaternionConvertEulerAngles);
ZM_PARAMOP_FUNCTION(QuaternionMultiplication);
ZM_PARAMOP_FUNCTION(QuaternionDivision);
// The four setters take the quaternion as operand 1 and the new component as operand 2.
ZM_PARAMOP_FUNCTION(QuaternionSetX);
ZM_PARAMOP_FUNCTION(QuaternionSetY);
ZM_PARAMOP_FUNCTION(QuaternionSetZ);
ZM_PARAMOP_FUNCTION(QuaternionSetW);
ZM_PARAMOP_FUNCTION(EulerAnglesConvertMatrix);
ZM_PARAMOP_FUNCTION(EulerAnglesConvertQuaternion);
ZM_PARAMOP_FUNCTION(MatrixAddition);
ZM_PARAMOP_FUNCTION(MatrixSubtraction);
ZM_PARAMOP_FUNCTION(MatrixMultiplication);
ZM_PARAMOP_FUNCTION(MatrixDivision);
ZM_PARAMOP_FUNCTION(MatrixInverse);
ZM_PARAMOP_FUNCTION(MatrixMultiplicationByFloat);
ZM_PARAMOP_FUNCTION(MatrixConvertEulerAngles);
ZM_PARAMOP_FUNCTION(MatrixConvertQuaternion);
ZM_PARAMOP_FUNCTION(MatrixFromRotation);
// In the row setters the vector is operand 1 and the matrix is operand 2.
ZM_PARAMOP_FUNCTION(MatrixSetX);
ZM_PARAMOP_FUNCTION(MatrixSetY);
ZM_PARAMOP_FUNCTION(MatrixSetZ);
ZM_PARAMOP_FUNCTION(MatrixSetPosition);
ZM_PARAMOP_FUNCTION(MatrixConvertVectors);

#undef ZM_PARAMOP_FUNCTION

} // namespace ZMParamOp
