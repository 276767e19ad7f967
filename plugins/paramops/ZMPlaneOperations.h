/*
 * Declares functions that share one signature, each taking a context, a place for the result and
 * two operands. The list is grouped by the kind of result, not of operand, so RectGetSize and its
 * neighbours stand among the 2D vectors although they start from a rectangle. Values come in
 * through the operands and the outcome leaves through iResult, as the functions return nothing. No
 * state is declared here that one call could leave for the next.
 */
#pragma once
// The operation functions of rectangle, 2D vector, colour, text and box
// results that work on values alone, in the contract of ZMParamOpContract.h.

#include "engine/behavior/parameters/ZMParameterOperation.h"

namespace ZMParamOp {

// Expands to one prototype without its semicolon, which each use supplies. The macro is undefined
// at the end because sibling headers define the same name, and one source file may include several
// of them.
#define ZM_PARAMOP_FUNCTION(name)                                                                            \
    void name(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,                        \
              ZMParameterIn *iOperand2)

// Rectangles.
ZM_PARAMOP_FUNCTION(RectTransformBySize);
ZM_PARAMOP_FUNCTION(RectTransformByScreen);
ZM_PARAMOP_FUNCTION(RectSetLeft);
ZM_PARAMOP_FUNCTION(RectSetTop);
ZM_PARAMOP_FUNCTION(RectSetRight);
ZM_PARAMOP_FUNCTION(RectSetBottom);
ZM_PARAMOP_FUNCTION(RectSetWidth);
ZM_PARAMOP_FUNCTION(RectSetHeight);
ZM_PARAMOP_FUNCTION(RectSetGeometricCenter);
// 2D vectors.
ZM_PARAMOP_FUNCTION(Vector2DOpposite);
ZM_PARAMOP_FUNCTION(Vector2DAddition);
ZM_PARAMOP_FUNCTION(Vector2DSubtraction);
ZM_PARAMOP_FUNCTION(Vector2DMultiplication);
ZM_PARAMOP_FUNCTION(Vector2DDivision);
ZM_PARAMOP_FUNCTION(Vector2DMax);
ZM_PARAMOP_FUNCTION(Vector2DMin);
ZM_PARAMOP_FUNCTION(Vector2DInverse);
ZM_PARAMOP_FUNCTION(Vector2DSymmetry);
ZM_PARAMOP_FUNCTION(Vector2DMultiplicationByFloat);
ZM_PARAMOP_FUNCTION(Vector2DDivisionByFloat);
ZM_PARAMOP_FUNCTION(RectGetGeometricCenter);
ZM_PARAMOP_FUNCTION(RectGetSize);
ZM_PARAMOP_FUNCTION(RectGetPosition);
ZM_PARAMOP_FUNCTION(RectGetBottomRightCorner);
ZM_PARAMOP_FUNCTION(Vector2DConvertFloats);
ZM_PARAMOP_FUNCTION(Vector2DConvertIntegers);
ZM_PARAMOP_FUNCTION(Vector2DConvertVector);
ZM_PARAMOP_FUNCTION(Vector2DSetX);
ZM_PARAMOP_FUNCTION(Vector2DSetY);
// Colours, clamped above at 1.0 where they are multiplied or added.
ZM_PARAMOP_FUNCTION(ColorAddition);
ZM_PARAMOP_FUNCTION(ColorSubtraction);
ZM_PARAMOP_FUNCTION(ColorInverse);
ZM_PARAMOP_FUNCTION(ColorMultiplicationByFloat);
ZM_PARAMOP_FUNCTION(ColorSetRed);
ZM_PARAMOP_FUNCTION(ColorSetGreen);
ZM_PARAMOP_FUNCTION(ColorSetBlue);
ZM_PARAMOP_FUNCTION(ColorSetAlpha);
ZM_PARAMOP_FUNCTION(RainbowColor);
// Texts and boxes.
ZM_PARAMOP_FUNCTION(ObjectGetName);
ZM_PARAMOP_FUNCTION(BoxAddition);
ZM_PARAMOP_FUNCTION(BoxSubtraction);

#undef ZM_PARAMOP_FUNCTION

} // namespace ZMParamOp
