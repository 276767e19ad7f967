#pragma once
// The operation functions that read one float out of a value (a component,
// a length, a distance, an angle) or out of a 2D curve, the vectors of
// matrices and boxes, and the position on a 2D curve, in the contract of
// ZMParamOpContract.h.

#include "engine/behavior/parameters/ZMParameterOperation.h"

namespace ZMParamOp {

#define ZM_PARAMOP_FUNCTION(name)                                                                            \
    void name(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,                        \
              ZMParameterIn *iOperand2)

// Components of vectors, 2D vectors and Euler angles (zero without a value).
ZM_PARAMOP_FUNCTION(GetFirstComponent);
ZM_PARAMOP_FUNCTION(GetSecondComponent);
ZM_PARAMOP_FUNCTION(GetThirdComponent);
// Components of quaternions and colours: (0, 0, 0, 1) without a value.
ZM_PARAMOP_FUNCTION(GetQuadrupleX);
ZM_PARAMOP_FUNCTION(GetQuadrupleY);
ZM_PARAMOP_FUNCTION(GetQuadrupleZ);
ZM_PARAMOP_FUNCTION(GetQuadrupleW);
ZM_PARAMOP_FUNCTION(VectorDotProduct);
ZM_PARAMOP_FUNCTION(VectorDistance);
ZM_PARAMOP_FUNCTION(VectorAngle);
ZM_PARAMOP_FUNCTION(VectorMagnitude);
ZM_PARAMOP_FUNCTION(Vector2DDotProduct);
ZM_PARAMOP_FUNCTION(Vector2DDistance);
ZM_PARAMOP_FUNCTION(Vector2DAngle);
ZM_PARAMOP_FUNCTION(Vector2DMagnitude);
// Vectors read out of matrices and boxes.
ZM_PARAMOP_FUNCTION(MatrixGetScale);
ZM_PARAMOP_FUNCTION(MatrixGetX);
ZM_PARAMOP_FUNCTION(MatrixGetY);
ZM_PARAMOP_FUNCTION(MatrixGetZ);
ZM_PARAMOP_FUNCTION(MatrixGetPosition);
ZM_PARAMOP_FUNCTION(BoxGetGeometricCenter);
ZM_PARAMOP_FUNCTION(BoxMin);
ZM_PARAMOP_FUNCTION(BoxMax);
ZM_PARAMOP_FUNCTION(BoxGetScale);
ZM_PARAMOP_FUNCTION(Curve2DGetLength);
ZM_PARAMOP_FUNCTION(Curve2DGetY);
ZM_PARAMOP_FUNCTION(Curve2DGetPosition);

#undef ZM_PARAMOP_FUNCTION

} // namespace ZMParamOp
