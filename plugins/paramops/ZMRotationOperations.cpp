// Quaternion, Euler angle and matrix results. The rotation mathematics is
// the math library's; these functions choose operands, defaults and order.
#include "plugins/paramops/ZMRotationOperations.h"

#include "foundation/math/YxMatrix.h"
#include "foundation/math/YxQuaternion.h"
#include "foundation/math/YxVector.h"
#include "plugins/paramops/ZMParamOpContract.h"

#include <functional>

namespace ZMParamOp {

namespace {

// An unconnected quaternion is the identity here.
YxQuaternion Quaternion(ZMParameterIn *iOperand) {
    // Read as YxQuaternion on purpose: SetComponent reads the same kind of operand as YxVector4
    // and gets zeros when nothing is connected. Exchanging the two types would change the
    // defaults.
    return ReadOperand<YxQuaternion>(iOperand);
}

// An unconnected matrix is sixteen zeros.
YxMatrix Matrix(ZMParameterIn *iOperand) {
    return ReadOperand<YxMatrix>(iOperand);
}

// Serves rotation axes, Euler angles and matrix rows alike; what the three floats mean is up to
// the caller.
YxVector Vector(ZMParameterIn *iOperand) {
    return ReadOperand<YxVector>(iOperand);
}

float Float(ZMParameterIn *iOperand) {
    return ReadOperand<float>(iOperand);
}

// The library hands back the three angles through separate pointers, which are gathered here into
// one vector in x, y, z order.
YxVector EulerAngles(const YxMatrix &iMatrix) {
    YxVector angles;
    Yx3DMatrixToEulerAngles(iMatrix, &angles.x, &angles.y, &angles.z);
    return angles;
}

// The float first, then the quaternion into a cleared local: an unconnected
// quaternion is zero in the setters, not the identity.
void SetComponent(ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2,
                  int iComponent) {
    float value = Float(iOperand2);
    YxVector4 quaternion = ReadOperand<YxVector4>(iOperand1);
    // Only this component changes and nothing is normalised afterwards, so a rotation built by
    // several setters has unit length only if the values given make it so. Setting x to 0.5 on an
    // unconnected quaternion gives (0.5, 0, 0, 0).
    quaternion[iComponent] = value;
    WriteResult(iResult, quaternion);
}

// The matrix first, then the vector that replaces the row's first three floats.
void SetRow(ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2, int iRow) {
    // The operands stand the other way round from SetComponent: the new value is operand 1 and the
    // matrix to change is operand 2.
    YxMatrix matrix = Matrix(iOperand2);
    YxVector row = Vector(iOperand1);
    // The fourth element is left as the matrix had it. For the position row this keeps the 1 of an
    // ordinary transform in place.
    matrix[iRow].x = row.x;
    matrix[iRow].y = row.y;
    matrix[iRow].z = row.z;
    WriteResult(iResult, matrix);
}

// Combine is a function object type such as std::plus<float>, created for each element. All
// sixteen elements take part, including the fourth column, so adding two ordinary transforms gives
// 1 + 1 = 2 in the last element.
template <class Combine>
void CombineMatrices(ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    YxMatrix a = Matrix(iOperand1);
    YxMatrix b = Matrix(iOperand2);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            a[r][c] = Combine()(a[r][c], b[r][c]);
    WriteResult(iResult, a);
}

} // namespace

void QuaternionFromRotation(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                            ZMParameterIn *iOperand2) {
    // The local makes sure the axis is read before the angle.
    YxVector axis = Vector(iOperand1);
    YxQuaternion q;
    q.FromRotation(axis, Float(iOperand2));
    WriteResult(iResult, q);
}

// The matrix is not taken as orthonormal; the operand's copy is what the
// conversion changes and restores.
void QuaternionConvertMatrix(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                             ZMParameterIn *) {
    YxMatrix matrix = Matrix(iOperand1);
    YxQuaternion q;
    q.FromMatrix(matrix, FALSE, TRUE);
    WriteResult(iResult, q);
}

void QuaternionConvertEulerAngles(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                                  ZMParameterIn *) {
    // The vector's x, y and z are the angles about the axes of the same name, the layout that
    // EulerAnglesConvertQuaternion writes.
    YxVector angles = Vector(iOperand1);
    YxQuaternion q;
    q.FromEulerAngles(angles.x, angles.y, angles.z);
    WriteResult(iResult, q);
}

void QuaternionMultiplication(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                              ZMParameterIn *iOperand2) {
    YxQuaternion a = Quaternion(iOperand1);
    YxQuaternion b = Quaternion(iOperand2);
    YxQuaternion product;
    // Operand 1 is passed as the left factor. Quaternion products do not commute, so swapping the
    // two would give a different rotation.
    YxQuaternionMultiply(product, a, b);
    WriteResult(iResult, product);
}

// a times the conjugate of b: the product is written out, as the math
// library's division takes its operands the other way round.
void QuaternionDivision(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                        ZMParameterIn *iOperand2) {
    YxQuaternion a = Quaternion(iOperand1);
    YxQuaternion b = Quaternion(iOperand2);
    // The conjugate equals the inverse for a unit quaternion only. With other lengths the result
    // carries the squared length of b as a factor: a and b both (0, 0, 0, 2) give w = 4, where a
    // true quotient would be 1.
    YxQuaternion conjugate;
    YxQuaternionConjugate(conjugate, b);
    YxQuaternion quotient;
    YxQuaternionMultiply(quotient, a, conjugate);
    WriteResult(iResult, quotient);
}

void QuaternionSetX(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                    ZMParameterIn *iOperand2) {
    // Component numbers follow the storage order x, y, z, w, starting at 0.
    SetComponent(iResult, iOperand1, iOperand2, 0);
}

void QuaternionSetY(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                    ZMParameterIn *iOperand2) {
    SetComponent(iResult, iOperand1, iOperand2, 1);
}

void QuaternionSetZ(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                    ZMParameterIn *iOperand2) {
    SetComponent(iResult, iOperand1, iOperand2, 2);
}

void QuaternionSetW(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                    ZMParameterIn *iOperand2) {
    // With operand 1 unconnected and 1.0 in operand 2, this gives (0, 0, 0, 1), the identity.
    SetComponent(iResult, iOperand1, iOperand2, 3);
}

void EulerAnglesConvertMatrix(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                              ZMParameterIn *) {
    WriteResult(iResult, EulerAngles(Matrix(iOperand1)));
}

void EulerAnglesConvertQuaternion(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                                  ZMParameterIn *) {
    YxVector angles;
    // An unconnected operand is converted as the identity rotation, because the read goes through
    // Quaternion.
    Quaternion(iOperand1).ToEulerAngles(&angles.x, &angles.y, &angles.z);
    WriteResult(iResult, angles);
}

void MatrixAddition(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                    ZMParameterIn *iOperand2) {
    CombineMatrices<std::plus<float>>(iResult, iOperand1, iOperand2);
}

void MatrixSubtraction(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                       ZMParameterIn *iOperand2) {
    // Takes operand 2 away from operand 1. For two ordinary transforms the last element becomes 1
    // - 1 = 0, so the difference is no longer a transform of that kind.
    CombineMatrices<std::minus<float>>(iResult, iOperand1, iOperand2);
}

void MatrixMultiplication(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                          ZMParameterIn *iOperand2) {
    YxMatrix a = Matrix(iOperand1);
    YxMatrix b = Matrix(iOperand2);
    // The product gets its own matrix, so neither factor is overwritten while it is being
    // computed. Operand 1 is the first factor, and the order matters because matrix products do
    // not commute.
    YxMatrix product;
    Yx3DMultiplyMatrix(product, a, b);
    WriteResult(iResult, product);
}

void MatrixDivision(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                    ZMParameterIn *iOperand2) {
    YxMatrix a = Matrix(iOperand1);
    // Division multiplies operand 1 by the inverse of operand 2, with the inverse as the second
    // factor. An invertible matrix divided by itself therefore gives the identity, up to rounding.
    YxMatrix inverse;
    Yx3DInverseMatrix(inverse, Matrix(iOperand2));
    YxMatrix quotient;
    Yx3DMultiplyMatrix(quotient, a, inverse);
    WriteResult(iResult, quotient);
}

void MatrixInverse(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    YxMatrix inverse;
    Yx3DInverseMatrix(inverse, Matrix(iOperand1));
    WriteResult(iResult, inverse);
}

void MatrixMultiplicationByFloat(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                                 ZMParameterIn *iOperand2) {
    YxMatrix a = Matrix(iOperand1);
    float b = Float(iOperand2);
    // Scales all sixteen elements, not just the axes: doubling an ordinary transform also doubles
    // its position row and turns the last element from 1 into 2.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            a[r][c] *= b;
    WriteResult(iResult, a);
}

void MatrixConvertEulerAngles(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                              ZMParameterIn *) {
    YxVector angles = Vector(iOperand1);
    YxMatrix matrix;
    Yx3DMatrixFromEulerAngles(matrix, angles.x, angles.y, angles.z);
    WriteResult(iResult, matrix);
}

void MatrixConvertQuaternion(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                             ZMParameterIn *) {
    YxMatrix matrix;
    // An unconnected quaternion reads as the identity, so the matrix describes no rotation rather
    // than being all zeros.
    Quaternion(iOperand1).ToMatrix(matrix);
    WriteResult(iResult, matrix);
}

void MatrixFromRotation(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                        ZMParameterIn *iOperand2) {
    // As in QuaternionFromRotation, the axis is read first and the angle second.
    YxVector axis = Vector(iOperand1);
    YxMatrix matrix;
    Yx3DMatrixFromRotation(matrix, axis, Float(iOperand2));
    WriteResult(iResult, matrix);
}

void MatrixSetX(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    // Rows 0, 1 and 2 are the axes that MatrixGetX, MatrixGetY and MatrixGetZ read back.
    SetRow(iResult, iOperand1, iOperand2, 0);
}

void MatrixSetY(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    SetRow(iResult, iOperand1, iOperand2, 1);
}

void MatrixSetZ(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    SetRow(iResult, iOperand1, iOperand2, 2);
}

void MatrixSetPosition(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                       ZMParameterIn *iOperand2) {
    SetRow(iResult, iOperand1, iOperand2, 3);
}

// Rows a, b and a x b in a zero matrix: even the last element stays 0.
void MatrixConvertVectors(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                          ZMParameterIn *iOperand2) {
    YxVector a = Vector(iOperand1);
    YxVector b = Vector(iOperand2);
    // Row 3 is never assigned below, so its zeros come from the way a fresh YxMatrix starts out.
    YxMatrix matrix;
    matrix[0] = YxVector4(a.x, a.y, a.z, 0.0f);
    matrix[1] = YxVector4(b.x, b.y, b.z, 0.0f);
    // The cross product is perpendicular to both inputs: (1, 0, 0) and (0, 1, 0) give (0, 0, 1).
    // It is not normalised, and parallel or zero vectors make the row all zeros.
    matrix[2] = YxVector4(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
    WriteResult(iResult, matrix);
}

} // namespace ZMParamOp
