#pragma once
// The operation functions of vector results, in the contract of
// ZMParamOpContract.h: component arithmetic, products, normalisation,
// reflection, the component setters (which also serve "Euler Angles") and
// the conversions into vectors.

#include "engine/behavior/parameters/ZMParameterOperation.h"

namespace ZMParamOp {

#define ZM_PARAMOP_FUNCTION(name)                                                                            \
    void name(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,                        \
              ZMParameterIn *iOperand2)

ZM_PARAMOP_FUNCTION(VectorOpposite);
ZM_PARAMOP_FUNCTION(VectorAddition);
ZM_PARAMOP_FUNCTION(VectorSubtraction);
ZM_PARAMOP_FUNCTION(VectorMultiplication);
ZM_PARAMOP_FUNCTION(VectorDivision);
ZM_PARAMOP_FUNCTION(VectorCrossProduct);
ZM_PARAMOP_FUNCTION(VectorMax);
ZM_PARAMOP_FUNCTION(VectorMin);
ZM_PARAMOP_FUNCTION(VectorInverse);
ZM_PARAMOP_FUNCTION(VectorNormalize);
ZM_PARAMOP_FUNCTION(VectorReflect);
ZM_PARAMOP_FUNCTION(VectorSymmetry);
ZM_PARAMOP_FUNCTION(VectorPerSecond);
ZM_PARAMOP_FUNCTION(VectorSphericToCartesian);
ZM_PARAMOP_FUNCTION(VectorSetX);
ZM_PARAMOP_FUNCTION(VectorSetY);
ZM_PARAMOP_FUNCTION(VectorSetZ);
ZM_PARAMOP_FUNCTION(VectorConvertVector2D);
ZM_PARAMOP_FUNCTION(VectorConvertFloatSlider);
ZM_PARAMOP_FUNCTION(VectorMultiplicationByFloat);
ZM_PARAMOP_FUNCTION(VectorDivisionByFloat);
ZM_PARAMOP_FUNCTION(VectorMultiplicationByMatrix);
ZM_PARAMOP_FUNCTION(Vector4ConvertVectorFloat);

#undef ZM_PARAMOP_FUNCTION

} // namespace ZMParamOp
