#pragma once
// The operation functions of Boolean results that depend only on operand
// values, and those that read the context, draw random values or work on
// texts, in the contract of ZMParamOpContract.h.

#include "engine/behavior/parameters/ZMParameterOperation.h"

namespace ZMParamOp {

#define ZM_PARAMOP_FUNCTION(name)                                                                            \
    void name(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,                        \
              ZMParameterIn *iOperand2)

// Byte equality of 4-, 8-, 12- and 16-byte values.
ZM_PARAMOP_FUNCTION(Equal4Bytes);
ZM_PARAMOP_FUNCTION(Equal8Bytes);
ZM_PARAMOP_FUNCTION(Equal12Bytes);
ZM_PARAMOP_FUNCTION(Equal16Bytes);
ZM_PARAMOP_FUNCTION(NotEqual4Bytes);
ZM_PARAMOP_FUNCTION(NotEqual8Bytes);
ZM_PARAMOP_FUNCTION(NotEqual12Bytes);
ZM_PARAMOP_FUNCTION(NotEqual16Bytes);
ZM_PARAMOP_FUNCTION(MatrixEqual);
ZM_PARAMOP_FUNCTION(MatrixNotEqual);
ZM_PARAMOP_FUNCTION(BooleanEqual);
ZM_PARAMOP_FUNCTION(BooleanNotEqual);
ZM_PARAMOP_FUNCTION(IntegerEqualFloat);
ZM_PARAMOP_FUNCTION(IntegerNotEqualFloat);
ZM_PARAMOP_FUNCTION(BooleanAnd);
ZM_PARAMOP_FUNCTION(BooleanOr);
ZM_PARAMOP_FUNCTION(BooleanXor);
// "Not" and "Opposite".
ZM_PARAMOP_FUNCTION(BooleanNot);
ZM_PARAMOP_FUNCTION(BooleanConvertInteger);
ZM_PARAMOP_FUNCTION(BooleanConvertFloat);
// Order comparisons; the suffix names operand 1's and operand 2's types.
ZM_PARAMOP_FUNCTION(InferiorFloatFloat);
ZM_PARAMOP_FUNCTION(InferiorFloatInteger);
ZM_PARAMOP_FUNCTION(InferiorIntegerFloat);
ZM_PARAMOP_FUNCTION(InferiorIntegerInteger);
ZM_PARAMOP_FUNCTION(SuperiorFloatFloat);
ZM_PARAMOP_FUNCTION(SuperiorFloatInteger);
ZM_PARAMOP_FUNCTION(SuperiorIntegerFloat);
ZM_PARAMOP_FUNCTION(SuperiorIntegerInteger);
ZM_PARAMOP_FUNCTION(InferiorOrEqualFloatFloat);
ZM_PARAMOP_FUNCTION(InferiorOrEqualFloatInteger);
ZM_PARAMOP_FUNCTION(InferiorOrEqualIntegerFloat);
ZM_PARAMOP_FUNCTION(InferiorOrEqualIntegerInteger);
ZM_PARAMOP_FUNCTION(SuperiorOrEqualFloatFloat);
ZM_PARAMOP_FUNCTION(SuperiorOrEqualFloatInteger);
ZM_PARAMOP_FUNCTION(SuperiorOrEqualIntegerFloat);
ZM_PARAMOP_FUNCTION(SuperiorOrEqualIntegerInteger);

// Random values without operands.
ZM_PARAMOP_FUNCTION(BooleanRandom);
ZM_PARAMOP_FUNCTION(VectorRandom);
ZM_PARAMOP_FUNCTION(Vector2DRandom);
ZM_PARAMOP_FUNCTION(ColorRandom);
// Readings of the context's main render context, current scene and level.
ZM_PARAMOP_FUNCTION(GetViewRect);
ZM_PARAMOP_FUNCTION(GetScreenOrigin);
ZM_PARAMOP_FUNCTION(GetRenderWidth);
ZM_PARAMOP_FUNCTION(GetRenderHeight);
ZM_PARAMOP_FUNCTION(GetCurrentScene);
ZM_PARAMOP_FUNCTION(GetCurrentLevel);
// Texts.
ZM_PARAMOP_FUNCTION(StringAddition);
ZM_PARAMOP_FUNCTION(ConvertToString);
ZM_PARAMOP_FUNCTION(ConvertFromString);
ZM_PARAMOP_FUNCTION(StringLength);
ZM_PARAMOP_FUNCTION(StringEqual);
ZM_PARAMOP_FUNCTION(StringContain);

#undef ZM_PARAMOP_FUNCTION

} // namespace ZMParamOp
