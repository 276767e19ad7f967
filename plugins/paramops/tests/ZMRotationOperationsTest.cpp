// Rotation results against formulas written here in double precision, apart
// from the math library: Hamilton products, axis-angle quaternions, the
// rotation matrix of a quaternion (Rodrigues), affine products.
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "foundation/math/YxMatrix.h"
#include "foundation/math/YxQuaternion.h"
#include "foundation/math/YxVector.h"
#include "plugins/paramops/ZMOperationGuids.h"
#include "plugins/paramops/tests/ZMParamOpFixture.h"

#include <array>
#include <cmath>

namespace {

using Quat = std::array<double, 4>; // x, y, z, w
using Mat = std::array<std::array<double, 4>, 4>;

// The product l r with w stored last. Order matters: x times y gives +z through l[0] * r[1], while
// y times x gives -z.
Quat Hamilton(const Quat &l, const Quat &r) {
    return {l[3] * r[0] + l[0] * r[3] + l[1] * r[2] - l[2] * r[1],
            l[3] * r[1] + l[1] * r[3] + l[2] * r[0] - l[0] * r[2],
            l[3] * r[2] + l[2] * r[3] + l[0] * r[1] - l[1] * r[0],
            l[3] * r[3] - l[0] * r[0] - l[1] * r[1] - l[2] * r[2]};
}

// The axis must have length 1, or the result is not a unit quaternion and RotationOf no longer
// yields a rotation.
Quat AxisAngle(double x, double y, double z, double angle) {
    double s = std::sin(angle / 2);
    return {x * s, y * s, z * s, std::cos(angle / 2)};
}

// The standard rotation matrix of a unit quaternion, stored row by row: the
// engine's row vectors times it turn by the conjugate, as its matrices do.
Mat RotationOf(const Quat &q) {
    // For a quarter turn about z, z and w are both about 0.7071, so row 0 becomes (0, -1, 0). The
    // row vector (1, 0, 0) times the matrix is therefore (0, -1, 0), the turn the opposite way.
    double x = q[0], y = q[1], z = q[2], w = q[3];
    return {{{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y), 0},
             {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x), 0},
             {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y), 0},
             {0, 0, 0, 1}}};
}

// Rows of a by columns of b. With row vectors the left factor acts first, which fixes the argument
// order wherever the tests combine turns.
Mat Product(const Mat &a, const Mat &b) {
    // Has to start at zero, since the loop adds into each cell.
    Mat p{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                p[r][c] += a[r][k] * b[k][c];
    return p;
}

// Widening float to double is exact, so expected values built from this can be compared with zero
// tolerance.
Mat ToMat(const YxMatrix &m) {
    Mat out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r][c] = m[r][c];
    return out;
}

// Rounds each cell to float. Tests that demand exact results therefore start from the rounded
// matrix, not from the double one.
YxMatrix ToYx(const Mat &m) {
    YxMatrix out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r][c] = float(m[r][c]);
    return out;
}

// Turning about X, then Y, then Z, each the opposite way to the matrix of
// the same angle about that axis (the math library's Euler convention).
Mat EulerMatrix(double ax, double ay, double az) {
    // The leftmost factor is the first turn, so swapping factors changes the convention and not
    // just the rounding.
    return Product(Product(RotationOf(AxisAngle(1, 0, 0, -ax)), RotationOf(AxisAngle(0, 1, 0, -ay))),
                   RotationOf(AxisAngle(0, 0, 1, -az)));
}

// Compares all sixteen cells, the last column included. A tolerance of 0 demands equal values and
// suits results that are copied or exactly representable.
void ExpectNear(const Mat &iActual, const Mat &iExpected, double iTolerance = 1e-5) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(iActual[r][c], iExpected[r][c], iTolerance) << r << ", " << c;
}

// Compares the signs too: q and -q are the same rotation but do not pass as equal here. Where the
// sign may differ, compare the matrices from RotationOf instead.
void ExpectNear(const YxQuaternion &iActual, const Quat &iExpected) {
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(iActual[k], iExpected[k], 1e-5) << k;
}

Mat Identity() {
    return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

// Builds operations from plain values, so that each test can state its operands and the expected
// formula side by side.
class RotationOperationsTest : public ParamOpTest {
protected:
    // The operation on sources of the given types and values; a null value
    // leaves its input unconnected.
    template <class A, class B = float>
    ZMParameterOperation *On(ZMGUID iOperation, ZMGUID iResult, ZMGUID iFirstType, const A *iFirst,
                             ZMGUID iSecondType = GUID_NONE, const B *iSecond = nullptr) {
        // B needs its default of float because a default argument of nullptr gives the compiler
        // nothing to deduce the type from in calls with one operand.
        ZMParameterOperation *operation = NewOperation(iOperation, iResult, iFirstType, iSecondType);
        EXPECT_NE(operation->GetOperationFunction(), nullptr);
        if (iFirst)
            operation->GetInParameter1()->SetDirectSource(Source(iFirstType, *iFirst));
        if (iSecond)
            operation->GetInParameter2()->SetDirectSource(Source(iSecondType, *iSecond));
        return operation;
    }
    static YxQuaternion Q(const Quat &q) {
        return YxQuaternion(float(q[0]), float(q[1]), float(q[2]), float(q[3]));
    }
};

TEST_F(RotationOperationsTest, QuaternionProductsAndAxisAngles) {
    // The axis (0.6, 0, 0.8) has length 1, as 0.36 + 0.64 = 1. The two axes differ, so the
    // products do not commute and swapped operands would fail.
    const Quat a = AxisAngle(0.6, 0.0, 0.8, 1.1), b = AxisAngle(0.0, 1.0, 0.0, -0.7);
    YxQuaternion qa = Q(a), qb = Q(b);
    ExpectNear(Result<YxQuaternion>(
                   On(ZM_OP_MULTIPLICATION, GUID_QUATERNION, GUID_QUATERNION, &qa, GUID_QUATERNION, &qb)),
               Hamilton(a, b));
    // For a unit quaternion the conjugate is the inverse, so dividing by b is multiplying by it on
    // the right.
    const Quat conjugate = {-b[0], -b[1], -b[2], b[3]};
    ExpectNear(
        Result<YxQuaternion>(On(ZM_OP_DIVISION, GUID_QUATERNION, GUID_QUATERNION, &qa, GUID_QUATERNION, &qb)),
        Hamilton(a, conjugate));
    // Unconnected quaternions are the identity in the products.
    const YxQuaternion *none = nullptr;
    ExpectNear(Result<YxQuaternion>(
                   On(ZM_OP_MULTIPLICATION, GUID_QUATERNION, GUID_QUATERNION, none, GUID_QUATERNION, &qb)),
               b);
    ExpectNear(Result<YxQuaternion>(
                   On(ZM_OP_DIVISION, GUID_QUATERNION, GUID_QUATERNION, &qa, GUID_QUATERNION, none)),
               a);

    // The same axis and angle that made a, so a and its matrix serve as the expected values.
    YxVector axis(0.6f, 0.0f, 0.8f);
    float angle = 1.1f;
    ExpectNear(
        Result<YxQuaternion>(On(ZM_OP_FROMROTATION, GUID_QUATERNION, GUID_VECTOR, &axis, GUID_ANGLE, &angle)),
        a);
    ExpectNear(
        ToMat(Result<YxMatrix>(On(ZM_OP_FROMROTATION, GUID_MATRIX, GUID_VECTOR, &axis, GUID_ANGLE, &angle))),
        RotationOf(a));
    ExpectNear(ToMat(Result<YxMatrix>(On(ZM_OP_CONVERT, GUID_MATRIX, GUID_QUATERNION, &qa))), RotationOf(a));
    ExpectNear(ToMat(Result<YxMatrix>(On(ZM_OP_CONVERT, GUID_MATRIX, GUID_QUATERNION, none))), Identity());
}

TEST_F(RotationOperationsTest, ConversionsBetweenTheThreeForms) {
    // Small angles, well within a quarter turn, so that converting to a quaternion and back
    // returns the same three numbers and not another triple for the same rotation.
    const YxVector angles(0.3f, -0.2f, 0.5f);
    const Mat euler = EulerMatrix(angles.x, angles.y, angles.z);
    ExpectNear(ToMat(Result<YxMatrix>(On(ZM_OP_CONVERT, GUID_MATRIX, GUID_EULERANGLES, &angles))), euler);
    // The quaternion of the angles turns as their matrix does.
    YxQuaternion q = Result<YxQuaternion>(On(ZM_OP_CONVERT, GUID_QUATERNION, GUID_EULERANGLES, &angles));
    // Compared as matrices, because a quaternion of the opposite sign would be just as right.
    ExpectNear(RotationOf({q.x, q.y, q.z, q.w}), euler);
    YxVector back = Result<YxVector>(On(ZM_OP_CONVERT, GUID_EULERANGLES, GUID_QUATERNION, &q));
    EXPECT_NEAR(back.x, angles.x, 1e-5);
    EXPECT_NEAR(back.y, angles.y, 1e-5);
    EXPECT_NEAR(back.z, angles.z, 1e-5);

    // A matrix with scaled rows and a position still gives its rotation.
    Mat scaled = euler;
    // Each row gets a different factor, so the conversion has to normalise the rows one by one; a
    // single common factor would not undo 2, 3 and 0.5.
    for (int c = 0; c < 3; ++c)
        scaled[0][c] *= 2, scaled[1][c] *= 3, scaled[2][c] *= 0.5;
    scaled[3] = {5, 6, 7, 1};
    YxMatrix matrix = ToYx(scaled);
    // A copy from before the conversion, for the byte comparison below. That comparison is
    // bitwise, so even a last-digit change from scaling a row down and up again would fail.
    YxMatrix untouched = matrix;
    ZMParameterOperation *toQuaternion = On(ZM_OP_CONVERT, GUID_QUATERNION, GUID_MATRIX, &matrix);
    YxQuaternion fromMatrix = Result<YxQuaternion>(toQuaternion);
    Mat rotation = RotationOf({fromMatrix.x, fromMatrix.y, fromMatrix.z, fromMatrix.w});
    rotation[3] = {0, 0, 0, 1};
    Mat expected = euler;
    expected[3] = {0, 0, 0, 1};
    ExpectNear(rotation, expected);
    EXPECT_EQ(std::memcmp(toQuaternion->GetInParameter1()->GetRealSource()->GetReadDataPtr(FALSE), &untouched,
                          sizeof(YxMatrix)),
              0)
        << "the operand's matrix is restored";
    YxVector fromScaled = Result<YxVector>(On(ZM_OP_CONVERT, GUID_EULERANGLES, GUID_MATRIX, &matrix));
    EXPECT_NEAR(fromScaled.x, angles.x, 1e-5);
    EXPECT_NEAR(fromScaled.y, angles.y, 1e-5);
    EXPECT_NEAR(fromScaled.z, angles.z, 1e-5);
}

TEST_F(RotationOperationsTest, MatrixArithmetic) {
    Mat a = EulerMatrix(0.4, 0.1, -0.9);
    // Positions other than zero bring the last row into the products and inverses, which pure
    // rotations would leave untested.
    a[3] = {1, -2, 3, 1};
    Mat b = EulerMatrix(-0.3, 0.8, 0.2);
    b[3] = {0.5, 4, -1, 1};
    YxMatrix ma = ToYx(a), mb = ToYx(b);
    auto two = [&](ZMGUID iOperation, const YxMatrix &iFirst, const YxMatrix &iSecond) {
        return ToMat(
            Result<YxMatrix>(On(iOperation, GUID_MATRIX, GUID_MATRIX, &iFirst, GUID_MATRIX, &iSecond)));
    };
    Mat sum = two(ZM_OP_ADDITION, ma, mb), difference = two(ZM_OP_SUBTRACTION, ma, mb);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // The sum is plain cell by cell, with no special care for the last column: its bottom
            // cell becomes 1 + 1 = 2, and in the difference 1 - 1 = 0.
            EXPECT_NEAR(sum[r][c], ma[r][c] + mb[r][c], 1e-6);
            EXPECT_NEAR(difference[r][c], ma[r][c] - mb[r][c], 1e-6);
        }
    // The product a.b turns a point by b first, then by a: with row vectors, B A.
    ExpectNear(two(ZM_OP_MULTIPLICATION, ma, mb), Product(ToMat(mb), ToMat(ma)));
    // Checked by multiplying back: B times the quotient must give A, so the quotient is the
    // inverse of B times A. This matches the operand order of the multiplication above.
    ExpectNear(Product(ToMat(mb), two(ZM_OP_DIVISION, ma, mb)), ToMat(ma));
    ExpectNear(two(ZM_OP_DIVISION, mb, mb), Identity());
    ExpectNear(Product(ToMat(Result<YxMatrix>(On(ZM_OP_INVERSE, GUID_MATRIX, GUID_MATRIX, &ma))), ToMat(ma)),
               Identity());

    YxMatrix identity;
    identity.SetIdentity();
    float two_ = 2.0f;
    Mat doubled = ToMat(
        Result<YxMatrix>(On(ZM_OP_MULTIPLICATION, GUID_MATRIX, GUID_MATRIX, &identity, GUID_FLOAT, &two_)));
    // The factor reaches the whole matrix, so the bottom right cell is 2 as well and not 1.
    // Doubling is exact in floats, which allows tolerance 0.
    Mat expected{};
    for (int k = 0; k < 4; ++k)
        expected[k][k] = 2;
    ExpectNear(doubled, expected, 0);
}

TEST_F(RotationOperationsTest, SettersAndRowsStartFromZero) {
    float one = 1.0f, nine = 9.0f;
    const YxQuaternion *none = nullptr;
    // An unconnected quaternion counts as all zeros in the setters, not as the identity used by
    // the products. Setting x to 9 therefore leaves w at 0.
    YxQuaternion setW =
        Result<YxQuaternion>(On(ZM_OP_SETW, GUID_QUATERNION, GUID_QUATERNION, none, GUID_FLOAT, &one));
    ExpectNear(setW, {0, 0, 0, 1});
    YxQuaternion setX =
        Result<YxQuaternion>(On(ZM_OP_SETX, GUID_QUATERNION, GUID_QUATERNION, none, GUID_FLOAT, &nine));
    ExpectNear(setX, {9, 0, 0, 0});
    YxQuaternion q(1, 2, 3, 4);
    ExpectNear(Result<YxQuaternion>(On(ZM_OP_SETY, GUID_QUATERNION, GUID_QUATERNION, &q, GUID_FLOAT, &nine)),
               {1, 9, 3, 4});
    ExpectNear(Result<YxQuaternion>(On(ZM_OP_SETZ, GUID_QUATERNION, GUID_QUATERNION, &q, GUID_FLOAT, &nine)),
               {1, 2, 9, 4});

    YxMatrix m = ToYx(EulerMatrix(0.1, 0.2, 0.3));
    YxVector row(7, 8, 9);
    const ZMGUID setters[] = {ZM_OP_SETX, ZM_OP_SETY, ZM_OP_SETZ, ZM_OP_SETPOSITION};
    // The index picks both the setter and the row it writes: x, y and z set rows 0 to 2, and the
    // position sets row 3.
    for (int r = 0; r < 4; ++r) {
        Mat expected = ToMat(m);
        // Just three cells change; the fourth column keeps what the operand had.
        expected[r][0] = 7, expected[r][1] = 8, expected[r][2] = 9;
        ExpectNear(ToMat(Result<YxMatrix>(On(setters[r], GUID_MATRIX, GUID_VECTOR, &row, GUID_MATRIX, &m))),
                   expected, 0);
        // With no matrix connected the remaining cells are zero, the bottom right one too, so the
        // result is not an affine matrix.
        Mat fromZero{};
        fromZero[r][0] = 7, fromZero[r][1] = 8, fromZero[r][2] = 9;
        const YxMatrix *noMatrix = nullptr;
        ExpectNear(
            ToMat(Result<YxMatrix>(On(setters[r], GUID_MATRIX, GUID_VECTOR, &row, GUID_MATRIX, noMatrix))),
            fromZero, 0);
    }
    YxVector x(1, 0, 0), y(0, 1, 0);
    // The third row is the cross product of the first two, here (0, 0, 1). Row 3 stays zero,
    // including its last cell.
    Mat axes{};
    axes[0][0] = axes[1][1] = axes[2][2] = 1;
    ExpectNear(ToMat(Result<YxMatrix>(On(ZM_OP_CONVERT, GUID_MATRIX, GUID_VECTOR, &x, GUID_VECTOR, &y))),
               axes, 0);
    // Neither unit length nor perpendicular (their dot product is 11), which shows that the rows
    // are taken as given. The third row is (6.5, -10, 4.5), and all these numbers are exact in
    // floats.
    YxVector u(1, 2, 3), v(-2, 0.5f, 4);
    Mat built{};
    built[0] = {1, 2, 3, 0};
    built[1] = {-2, 0.5, 4, 0};
    built[2] = {2 * 4 - 3 * 0.5, 3 * -2 - 1 * 4, 1 * 0.5 - 2 * -2, 0};
    ExpectNear(ToMat(Result<YxMatrix>(On(ZM_OP_CONVERT, GUID_MATRIX, GUID_VECTOR, &u, GUID_VECTOR, &v))),
               built, 0);
}

TEST_F(RotationOperationsTest, SettersReadOperandTwoFirst) {
    const struct {
        ZMGUID operation, first, second, result;
        // True when the second operand's source must be read before the first. For the quaternion
        // setters that is the float; for the matrix setters it is the matrix.
        bool secondFirst;
    } cases[] = {
        {ZM_OP_SETX, GUID_QUATERNION, GUID_FLOAT, GUID_QUATERNION, true},
        {ZM_OP_SETW, GUID_QUATERNION, GUID_FLOAT, GUID_QUATERNION, true},
        {ZM_OP_SETPOSITION, GUID_VECTOR, GUID_MATRIX, GUID_MATRIX, true},
        {ZM_OP_SETY, GUID_VECTOR, GUID_MATRIX, GUID_MATRIX, true},
        {ZM_OP_MULTIPLICATION, GUID_QUATERNION, GUID_QUATERNION, GUID_QUATERNION, false},
        {ZM_OP_DIVISION, GUID_MATRIX, GUID_MATRIX, GUID_MATRIX, false},
        {ZM_OP_FROMROTATION, GUID_VECTOR, GUID_ANGLE, GUID_MATRIX, false},
        {ZM_OP_CONVERT, GUID_VECTOR, GUID_VECTOR, GUID_MATRIX, false},
    };
    for (const auto &c : cases)
        ExpectReadOrder(c.operation, c.first, c.second, c.result, c.secondFirst);
}

} // namespace
