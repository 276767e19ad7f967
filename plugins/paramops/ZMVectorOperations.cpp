// Vector results, computed in single precision component by component.
#include "plugins/paramops/ZMVectorOperations.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMTimeManager.h"
#include "foundation/math/YxMatrix.h"
#include "foundation/math/YxVector.h"
#include "plugins/paramops/ZMParamOpContract.h"

#include <cmath>

#include <functional>

namespace ZMParamOp {

namespace {

// Turns the last frame's time into seconds: a 20 ms frame gives 0.02.
constexpr float kMillisecondsToSeconds = 0.001f;

// Reading an operand can run the operation plugged into it, so callers read once into a local and
// the order of their reads can be observed.
YxVector Vector(ZMParameterIn *iOperand) {
    return ReadOperand<YxVector>(iOperand);
}

float Float(ZMParameterIn *iOperand) {
    return ReadOperand<float>(iOperand);
}

// Operand 2 first, as the arithmetic of two vectors reads them.
template <class Combine>
void Combine2(ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    // The reading order is part of the behaviour. When both operands come from operations with
    // side effects, such as random draws, swapping these two lines would hand the draws to the
    // other operand.
    YxVector b = Vector(iOperand2);
    YxVector a = Vector(iOperand1);
    // The functor gets operand 1 on the left although it was read last, so the operations that do
    // not commute keep their sense.
    WriteResult(iResult, YxVector(Combine()(a.x, b.x), Combine()(a.y, b.y), Combine()(a.z, b.z)));
}

// An equal component takes operand 2.
struct Greater {
    // A not-a-number on either side makes the comparison false, so operand 2's component is taken
    // then as well.
    float operator()(float a, float b) const { return a > b ? a : b; }
};
// Ties go the same way as in Greater, which shows with signed zeros: of 0.0 and -0.0 the result is
// whichever stands in operand 2.
struct Lesser {
    float operator()(float a, float b) const { return a < b ? a : b; }
};

// Operand 1 first: the vector, then the component.
void SetComponent(ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2,
                  int iComponent) {
    YxVector a = Vector(iOperand1);
    // iComponent must be 0, 1 or 2 for x, y or z, which is what the three setters below pass. The
    // other two components come through from operand 1: (1, 2, 3) with component 1 set to 9 gives
    // (1, 9, 3).
    a[iComponent] = Float(iOperand2);
    WriteResult(iResult, a);
}

} // namespace

void VectorOpposite(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    YxVector a = Vector(iOperand1);
    WriteResult(iResult, YxVector(-a.x, -a.y, -a.z));
}

void VectorAddition(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                    ZMParameterIn *iOperand2) {
    Combine2<std::plus<float>>(iResult, iOperand1, iOperand2);
}

void VectorSubtraction(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                       ZMParameterIn *iOperand2) {
    // Operand 2 is subtracted from operand 1: (5, 5, 5) and (1, 2, 3) give (4, 3, 2).
    Combine2<std::minus<float>>(iResult, iOperand1, iOperand2);
}

void VectorMultiplication(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                          ZMParameterIn *iOperand2) {
    // This is the product component by component, neither a dot nor a cross product: (1, 2, 3) and
    // (4, 5, 6) give (4, 10, 18).
    Combine2<std::multiplies<float>>(iResult, iOperand1, iOperand2);
}

// No divisor guard: a zero component gives an infinity or not-a-number.
void VectorDivision(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                    ZMParameterIn *iOperand2) {
    Combine2<std::divides<float>>(iResult, iOperand1, iOperand2);
}

void VectorCrossProduct(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                        ZMParameterIn *iOperand2) {
    YxVector b = Vector(iOperand2);
    YxVector a = Vector(iOperand1);
    // The product is operand 1 cross operand 2, whatever the reading order above; exchanging the
    // factors would flip the sign. For example (1, 0, 0) cross (0, 1, 0) gives (0, 0, 1).
    WriteResult(iResult, YxVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x));
}

// Operand 1 first for the comparisons.
void VectorMax(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    // Written out instead of going through Combine2, because that helper reads operand 2 first.
    YxVector a = Vector(iOperand1);
    YxVector b = Vector(iOperand2);
    WriteResult(iResult, YxVector(Greater()(a.x, b.x), Greater()(a.y, b.y), Greater()(a.z, b.z)));
}

void VectorMin(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    YxVector a = Vector(iOperand1);
    YxVector b = Vector(iOperand2);
    WriteResult(iResult, YxVector(Lesser()(a.x, b.x), Lesser()(a.y, b.y), Lesser()(a.z, b.z)));
}

void VectorInverse(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    YxVector a = Vector(iOperand1);
    // A zero component gives an infinity with the sign of that zero, as nothing is tested before
    // the division. (2, 4, -0.5) gives (0.5, 0.25, -2).
    WriteResult(iResult, YxVector(1.0f / a.x, 1.0f / a.y, 1.0f / a.z));
}

void VectorNormalize(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    YxVector a = Vector(iOperand1);
    // Scales the local vector to length one, so (3, 0, 4) becomes (0.6, 0, 0.8). What a zero
    // vector becomes is up to Normalize, as no length is tested here.
    a.Normalize();
    WriteResult(iResult, a);
}

// The normal's length does not matter: it is normalised first.
void VectorReflect(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    YxVector a = Vector(iOperand1);
    // Working with the reversed vector makes the last line equal to a - 2(n.a)n. With a = (1, -1,
    // 0) and a normal (0, 2, 0), n becomes (0, 1, 0), opposite is (-1, 1, 0), f is 2 and the
    // result is (1, 1, 0).
    YxVector opposite(-a.x, -a.y, -a.z);
    YxVector n = Vector(iOperand2);
    n.Normalize();
    float f = 2.0f * n.Dot(opposite);
    WriteResult(iResult, YxVector(f * n.x - opposite.x, f * n.y - opposite.y, f * n.z - opposite.z));
}

// Operand 1 mirrored through the point operand 2.
void VectorSymmetry(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                    ZMParameterIn *iOperand2) {
    YxVector a = Vector(iOperand1);
    YxVector b = Vector(iOperand2);
    // Goes twice the way from a to b, which puts b halfway between a and the result: a component 1
    // mirrored through 3 gives 5.
    WriteResult(iResult,
                YxVector(a.x + 2.0f * (b.x - a.x), a.y + 2.0f * (b.y - a.y), a.z + 2.0f * (b.z - a.z)));
}

void VectorPerSecond(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                     ZMParameterIn *) {
    ZMTimeManager *time = iContext ? iContext->GetTimeManager() : nullptr;
    // Without a context or a time manager the factor is zero, so a finite operand gives the zero
    // vector instead of its unscaled value. With a 20 ms frame, (10, 0, 0) gives (0.2, 0, 0).
    float seconds = time ? time->GetLastDeltaTime() * kMillisecondsToSeconds : 0.0f;
    YxVector a = Vector(iOperand1);
    a *= seconds;
    WriteResult(iResult, a);
}

// Operand 1 is the elevation, operand 2 the azimuth, in radians.
void VectorSphericToCartesian(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                              ZMParameterIn *iOperand2) {
    float elevation = Float(iOperand1);
    float azimuth = Float(iOperand2);
    float c = std::cos(elevation);
    // The result has length one and y is the vertical axis. Both angles at zero give (1, 0, 0); a
    // quarter turn of azimuth leads to the z axis, and a quarter turn of elevation to the y axis.
    WriteResult(iResult, YxVector(c * std::cos(azimuth), std::sin(elevation), c * std::sin(azimuth)));
}

void VectorSetX(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    SetComponent(iResult, iOperand1, iOperand2, 0);
}

void VectorSetY(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    SetComponent(iResult, iOperand1, iOperand2, 1);
}

void VectorSetZ(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    SetComponent(iResult, iOperand1, iOperand2, 2);
}

void VectorConvertVector2D(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                           ZMParameterIn *iOperand2) {
    Yx2DVector b = ReadOperand<Yx2DVector>(iOperand2);
    YxVector a = Vector(iOperand1);
    // Operand 2 supplies x and y, while operand 1 is needed for its z alone: (1, 2, 3) with (7, 8)
    // gives (7, 8, 3).
    WriteResult(iResult, YxVector(b.x, b.y, a.z));
}

// A slider holds three floats, taken in their stored order.
void VectorConvertFloatSlider(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                              ZMParameterIn *) {
    // Reading the slider as a vector is the whole conversion; it relies on both types being three
    // consecutive floats.
    WriteResult(iResult, Vector(iOperand1));
}

void VectorMultiplicationByFloat(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                                 ZMParameterIn *iOperand2) {
    float b = Float(iOperand2);
    YxVector a = Vector(iOperand1);
    WriteResult(iResult, YxVector(b * a.x, b * a.y, b * a.z));
}

void VectorDivisionByFloat(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                           ZMParameterIn *iOperand2) {
    // The divisor passes through CheckFloatDivisor before it is used, unlike in VectorDivision,
    // and before the vector is read. One reciprocal then serves the three components: a divisor of
    // 4 turns (4, 8, 2) into (1, 2, 0.5). The last bit can differ from a direct division.
    float inverse = 1.0f / CheckFloatDivisor(iContext, iResult, Float(iOperand2));
    YxVector a = Vector(iOperand1);
    WriteResult(iResult, YxVector(inverse * a.x, inverse * a.y, inverse * a.z));
}

// The point operand 1 moved by the rotation and translation of operand 2.
void VectorMultiplicationByMatrix(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                                  ZMParameterIn *iOperand2) {
    YxMatrix b = ReadOperand<YxMatrix>(iOperand2);
    YxVector a = Vector(iOperand1);
    YxVector moved;
    // The product goes to a separate vector because an output component depends on several input
    // components.
    Yx3DMultiplyMatrixVector(&moved, b, &a);
    WriteResult(iResult, moved);
}

void Vector4ConvertVectorFloat(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                               ZMParameterIn *iOperand2) {
    YxVector a = Vector(iOperand1);
    // The vector is read in a statement of its own, which fixes its reading before that of the
    // float that becomes the fourth component.
    WriteResult(iResult, YxVector4(a.x, a.y, a.z, Float(iOperand2)));
}

} // namespace ZMParamOp
