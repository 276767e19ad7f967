// Floats read out of values and 2D curves.
#include "plugins/paramops/ZMReadingOperations.h"

#include "engine/behavior/ZM2dCurve.h"
#include "foundation/geometry/YxGeometry.h"
#include "foundation/math/YxMatrix.h"
#include "foundation/math/YxVector.h"
#include "plugins/paramops/ZMParamOpContract.h"

#include <cmath>

namespace ZMParamOp {

namespace {

// A quaternion or colour without a value reads as (0, 0, 0, 1).
YxVector4 Quadruple(ZMParameterIn *iOperand) {
    // These defaults stay wherever the operand supplies no bytes, so they have to be set before
    // the copy.
    YxVector4 value(0.0f, 0.0f, 0.0f, 1.0f);
    int size = 0;
    // The copy is bounded by the smaller of the two sizes. An operand of 12 bytes replaces x, y
    // and z and leaves w at 1, while one larger than the local is cut off at its end.
    if (const void *data = ReadOperandPointer(iOperand, &size))
        std::memcpy(&value, data, size < int(sizeof(value)) ? size : sizeof(value));
    return value;
}

// The index is a template argument, so it is fixed at compile time for each of the three getters.
// The operand is read as a YxVector whatever three-float meaning it has, which lets Euler angles
// share this path.
template <int Index> void StoreComponent(ZMParameterOut *iResult, ZMParameterIn *iOperand) {
    WriteResult(iResult, ReadOperand<YxVector>(iOperand)[Index]);
}

// Goes through Quadruple instead of ReadOperand so that a missing value still gives 1 for w.
template <int Index> void StoreQuadrupleComponent(ZMParameterOut *iResult, ZMParameterIn *iOperand) {
    WriteResult(iResult, Quadruple(iOperand)[Index]);
}

// The 2D counterpart of Magnitude: (3, 4) gives the square root of 9 + 16, which is 5.
float Length(const Yx2DVector &iVector) {
    return std::sqrt(iVector.x * iVector.x + iVector.y * iVector.y);
}

float Dot(const Yx2DVector &a, const Yx2DVector &b) {
    return a.x * b.x + a.y * b.y;
}

// Drops the row's fourth element. The operand is read again on each call, so a caller that needs
// three rows reads the matrix three times.
YxVector Row(ZMParameterIn *iOperand, int iRow) {
    YxVector4 row = ReadOperand<YxMatrix>(iOperand)[iRow];
    return YxVector(row.x, row.y, row.z);
}

// The operand's value is itself a pointer and may be null, so callers test it before use.
ZM2dCurve *Curve(ZMParameterIn *iOperand) {
    return ReadOperand<ZM2dCurve *>(iOperand);
}

} // namespace

void GetFirstComponent(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    StoreComponent<0>(iResult, iOperand1);
}

void GetSecondComponent(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    StoreComponent<1>(iResult, iOperand1);
}

void GetThirdComponent(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    StoreComponent<2>(iResult, iOperand1);
}

void GetQuadrupleX(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    StoreQuadrupleComponent<0>(iResult, iOperand1);
}

void GetQuadrupleY(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    StoreQuadrupleComponent<1>(iResult, iOperand1);
}

void GetQuadrupleZ(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    StoreQuadrupleComponent<2>(iResult, iOperand1);
}

void GetQuadrupleW(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    StoreQuadrupleComponent<3>(iResult, iOperand1);
}

void VectorDotProduct(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                      ZMParameterIn *iOperand2) {
    // The local fixes the order: operand 1 is read before operand 2. The same pattern is used in
    // the other functions with two operands.
    YxVector a = ReadOperand<YxVector>(iOperand1);
    WriteResult(iResult, a.Dot(ReadOperand<YxVector>(iOperand2)));
}

void VectorDistance(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                    ZMParameterIn *iOperand2) {
    YxVector a = ReadOperand<YxVector>(iOperand1);
    a -= ReadOperand<YxVector>(iOperand2);
    WriteResult(iResult, a.Magnitude());
}

// No check for zero length: a zero vector gives not-a-number.
void VectorAngle(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    // Both vectors are scaled to length 1 so that their dot product is the cosine of the angle.
    // For (2, 0, 0) and (0, 3, 0) the cosine is 0 and the result is about 1.5708; results are in
    // radians, from 0 to pi.
    YxVector a = ReadOperand<YxVector>(iOperand1);
    YxVector b = ReadOperand<YxVector>(iOperand2);
    a /= a.Magnitude();
    b /= b.Magnitude();
    float cosine = a.Dot(b);
    // Rounding can push the cosine of parallel vectors slightly past 1, where acos has no value. A
    // not-a-number cosine fails both comparisons and passes through unchanged.
    cosine = cosine > 1.0f ? 1.0f : (cosine < -1.0f ? -1.0f : cosine);
    WriteResult(iResult, std::acos(cosine));
}

void VectorMagnitude(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    WriteResult(iResult, ReadOperand<YxVector>(iOperand1).Magnitude());
}

void Vector2DDotProduct(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                        ZMParameterIn *iOperand2) {
    Yx2DVector a = ReadOperand<Yx2DVector>(iOperand1);
    WriteResult(iResult, Dot(a, ReadOperand<Yx2DVector>(iOperand2)));
}

void Vector2DDistance(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                      ZMParameterIn *iOperand2) {
    Yx2DVector a = ReadOperand<Yx2DVector>(iOperand1);
    Yx2DVector b = ReadOperand<Yx2DVector>(iOperand2);
    WriteResult(iResult, Length(Yx2DVector(a.x - b.x, a.y - b.y)));
}

// Only non-zero lengths divide, and the cosine is not clamped.
void Vector2DAngle(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    // A braced list is evaluated from left to right, so operand 1 is read first here too.
    Yx2DVector vectors[2] = {ReadOperand<Yx2DVector>(iOperand1), ReadOperand<Yx2DVector>(iOperand2)};
    for (Yx2DVector &v : vectors) {
        float length = Length(v);
        // A zero vector stays zero, which makes the dot product 0 and the angle about 1.5708,
        // whatever the other vector is.
        if (length != 0.0f)
            v = Yx2DVector(v.x / length, v.y / length);
    }
    WriteResult(iResult, std::acos(Dot(vectors[0], vectors[1])));
}

void Vector2DMagnitude(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    WriteResult(iResult, Length(ReadOperand<Yx2DVector>(iOperand1)));
}

void MatrixGetScale(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    // The scale along each axis is the length of that axis row, so it is never negative and a
    // mirrored axis gives the same value as a plain one. A row of (0, 2, 0) gives 2.
    WriteResult(iResult, YxVector(Row(iOperand1, 0).Magnitude(), Row(iOperand1, 1).Magnitude(),
                                  Row(iOperand1, 2).Magnitude()));
}

void MatrixGetX(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    // The row is returned as stored, without normalising, so any scale in the matrix is still in
    // the vector.
    WriteResult(iResult, Row(iOperand1, 0));
}

void MatrixGetY(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    WriteResult(iResult, Row(iOperand1, 1));
}

void MatrixGetZ(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    WriteResult(iResult, Row(iOperand1, 2));
}

void MatrixGetPosition(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    // Row 3 holds the translation, the same row that MatrixSetPosition replaces.
    WriteResult(iResult, Row(iOperand1, 3));
}

// An unconnected box is the empty one: its centre is 0, its size -2 000 000.
void BoxGetGeometricCenter(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    // The centre is half the sum of the two corners: Min (0, 0, 0) and Max (4, 2, 6) give (2, 1,
    // 3).
    YxBbox box = ReadOperand<YxBbox>(iOperand1);
    YxVector center = box.Min;
    center += box.Max;
    center *= 0.5f;
    WriteResult(iResult, center);
}

void BoxMin(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    WriteResult(iResult, ReadOperand<YxBbox>(iOperand1).Min);
}

void BoxMax(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    WriteResult(iResult, ReadOperand<YxBbox>(iOperand1).Max);
}

void BoxGetScale(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    // This is the full extent from corner to corner, not half of it. A box whose Min lies above
    // its Max gives negative sizes, as the empty box does.
    YxBbox box = ReadOperand<YxBbox>(iOperand1);
    YxVector size = box.Max;
    size -= box.Min;
    WriteResult(iResult, size);
}

void Curve2DGetLength(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    // Without a curve nothing is written to the result.
    if (ZM2dCurve *curve = Curve(iOperand1))
        WriteResult(iResult, curve->GetLength());
}

// The curve clamps x into [0, 1].
void Curve2DGetY(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    // Operand 2 is read only when there is a curve to ask.
    if (ZM2dCurve *curve = Curve(iOperand1))
        WriteResult(iResult, curve->GetY(ReadOperand<float>(iOperand2)));
}

// The curve (operand 2) first, then the step.
void Curve2DGetPosition(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                        ZMParameterIn *iOperand2) {
    // With no curve the function returns before the step is read, and the result is not written.
    ZM2dCurve *curve = Curve(iOperand2);
    if (!curve)
        return;
    Yx2DVector position;
    // The position is stored only when the curve reports success, so a failed call never passes on
    // the local's contents.
    if (curve->GetPos(ReadOperand<float>(iOperand1), &position) == ZMERR_OK)
        WriteResult(iResult, position);
}

} // namespace ZMParamOp
