/*
 * Runs the vector operations on fixed operands and compares the results with values worked out by
 * hand. Most cases are rows of one table: Check builds the operation of a row, evaluates it,
 * compares its components and then counts the console lines it wrote. Multiplication by a matrix
 * has a test of its own, which connects its sources directly. The last test looks at the order in
 * which the two operands are read and not at the results.
 */
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/core/ZMTimeManager.h"
#include "foundation/math/YxMatrix.h"
#include "foundation/math/YxVector.h"
#include "plugins/paramops/ZMOperationGuids.h"
#include "plugins/paramops/tests/ZMParamOpFixture.h"

#include <cmath>
#include <limits>
#include <optional>

namespace {

// Expected wherever a component is divided by zero, as in the inverse of (0, 1, 2), which gives
// (infinity, 1, 0.5).
const float kInfinity = std::numeric_limits<float>::infinity();

ZMTestValue V(float x, float y, float z) {
    return Floats(GUID_VECTOR, {x, y, z});
}
ZMTestValue E(float x, float y, float z) {
    return Floats(GUID_EULERANGLES, {x, y, z});
}
ZMTestValue F(float f) {
    return Floats(GUID_FLOAT, {f});
}
ZMTestValue V2(float x, float y) {
    return Floats(GUID_2DVECTOR, {x, y});
}
ZMTestValue Slider(float a, float b, float c) {
    return Floats(GUID_FLOATSLIDER, {a, b, c});
}
// Second operand of the rows that have only one. An operand that exists but has no source is
// written with Unconnected instead.
const ZMTestValue kNone = kNoValue;

// One row of the table. The fourth component of expected counts only when the result is
// GUID_VECTOR4; the other rows fill it with 0.
struct VectorCase {
    const char *label;
    ZMGUID operation;
    ZMTestValue first, second;
    ZMGUID result;
    YxVector4 expected;
    // Defaults to none, so a row that leaves it out also asserts that the operation stays silent.
    int consoleLines = 0;
};

class VectorOperationsTest : public ParamOpTest {
protected:
    void Check(const VectorCase &iCase) {
        SCOPED_TRACE(iCase.label);
        // Lines left by an earlier row would otherwise be counted for this one.
        Context().ClearConsole();
        ZMParameterOperation *operation =
            BuildValues(iCase.operation, iCase.result, iCase.first, iCase.second);
        // A fatal assertion leaves only Check, so the loop over the table still goes on to the
        // next row.
        ASSERT_NE(operation->GetOperationFunction(), nullptr);
        int components = iCase.result == GUID_VECTOR4 ? 4 : 3;
        std::vector<float> value = ResultFloats(operation, components);
        for (int k = 0; k < components; ++k) {
            // Infinity minus infinity is NaN, which no tolerance on a difference can accept, so
            // infinities are compared for equality, which also checks their sign.
            if (std::isinf(iCase.expected[k]))
                EXPECT_EQ(value[k], iCase.expected[k]) << k;
            else
                EXPECT_NEAR(value[k], iCase.expected[k], 1e-5) << k;
        }
        // Counted after the evaluation, since the operation may write while it runs. Dividing by
        // the float 0 must leave the vector unchanged and write one line, while dividing by a
        // vector holding 0 gives infinity and writes none.
        EXPECT_EQ(Context().GetConsoleLines().size(), size_t(iCase.consoleLines));
    }
};

TEST_F(VectorOperationsTest, ComponentArithmeticAndProducts) {
    // The per-second row depends on this frame time: 10 * 20 / 1000 = 0.2.
    Context().GetTimeManager()->m_LastDeltaTime = 20.0f;
    const ZMGUID vec = GUID_VECTOR;
    const double halfPi = std::acos(0.0);
    // The slanted reflection can be checked by hand: (1, 0, 0) against the normal (-1, 1, 0) has
    // dot product -1 and squared length 2, so v - 2 * (-1 / 2) * n = (0, 1, 0). For the symmetry
    // through a point, 2 * 2 - 1 = 3.
    const VectorCase cases[] = {
        {"opposite", ZM_OP_OPPOSITE, V(1, -2, 3), kNone, vec, {-1, 2, -3, 0}},
        {"addition", ZM_OP_ADDITION, V(1, 2, 3), V(0.5f, -2, 10), vec, {1.5f, 0, 13, 0}},
        {"subtraction", ZM_OP_SUBTRACTION, V(1, 2, 3), V(0.5f, -2, 10), vec, {0.5f, 4, -7, 0}},
        {"multiplication", ZM_OP_MULTIPLICATION, V(1, 2, 3), V(4, 5, -6), vec, {4, 10, -18, 0}},
        {"division by a vector holding 0", ZM_OP_DIVISION, V(2, 4, 6), V(0, 2, 3), vec, {kInfinity, 2, 2, 0}},
        {"division by the float 0", ZM_OP_DIVISION, V(2, 4, 6), F(0), vec, {2, 4, 6, 0}, 1},
        {"division by a float", ZM_OP_DIVISION, V(2, 4, 6), F(4), vec, {0.5f, 1, 1.5f, 0}},
        {"multiplication by a float", ZM_OP_MULTIPLICATION, V(2, 4, 6), F(-0.5f), vec, {-1, -2, -3, 0}},
        {"cross product of x and y", ZM_OP_CROSSPRODUCT, V(1, 0, 0), V(0, 1, 0), vec, {0, 0, 1, 0}},
        {"cross product",
         ZM_OP_CROSSPRODUCT,
         V(1, 2, 3),
         V(4, 5, 6),
         vec,
         {2 * 6 - 3 * 5, 3 * 4 - 1 * 6, 1 * 5 - 2 * 4, 0}},
        {"max per component", ZM_OP_MAX, V(1, 5, -1), V(2, 3, -1), vec, {2, 5, -1, 0}},
        {"min per component", ZM_OP_MIN, V(1, 5, -1), V(2, 3, -2), vec, {1, 3, -2, 0}},
        {"inverse", ZM_OP_INVERSE, V(0, 1, 2), kNone, vec, {kInfinity, 1, 0.5f, 0}},
        {"normalize", ZM_OP_NORMALIZE, V(3, 0, 4), kNone, vec, {0.6f, 0, 0.8f, 0}},
        {"reflect, whatever the normal's length", ZM_OP_REFLECT, V(1, -1, 0), V(0, 2, 0), vec, {1, 1, 0, 0}},
        {"reflect on a slanted plane", ZM_OP_REFLECT, V(1, 0, 0), V(-1, 1, 0), vec, {0, 1, 0, 0}},
        {"symmetry through a point", ZM_OP_SYMMETRY, V(1, 0, 0), V(2, 0, 0), vec, {3, 0, 0, 0}},
        {"per second in a 20 ms frame", ZM_OP_PERSECOND, V(10, 0, -5), kNone, vec, {0.2f, 0, -0.1f, 0}},
        {"spheric to cartesian of nothing",
         ZM_OP_SPHERICTOCARTESIAN,
         Unconnected(GUID_FLOAT),
         Unconnected(GUID_FLOAT),
         vec,
         {1, 0, 0, 0}},
        {"spheric to cartesian, straight up",
         ZM_OP_SPHERICTOCARTESIAN,
         F(float(halfPi)),
         F(1.0f),
         vec,
         {0, 1, 0, 0}},
        {"spheric to cartesian",
         ZM_OP_SPHERICTOCARTESIAN,
         F(0.5f),
         F(2.0f),
         vec,
         {float(std::cos(0.5) * std::cos(2.0)), float(std::sin(0.5)), float(std::cos(0.5) * std::sin(2.0)),
          0}},
        {"set x", ZM_OP_SETX, V(1, 2, 3), F(9), vec, {9, 2, 3, 0}},
        {"set y of nothing", ZM_OP_SETY, Unconnected(vec), F(5), vec, {0, 5, 0, 0}},
        {"set z of Euler angles", ZM_OP_SETZ, E(1, 2, 3), F(-1), GUID_EULERANGLES, {1, 2, -1, 0}},
        {"convert with a 2D vector", ZM_OP_CONVERT, V(1, 2, 3), V2(7, 8), vec, {7, 8, 3, 0}},
        {"convert a slider", ZM_OP_CONVERT, Slider(0.1f, 0.5f, 0.9f), kNone, vec, {0.1f, 0.5f, 0.9f, 0}},
        {"convert to a 4D vector", ZM_OP_CONVERT, V(1, 2, 3), F(4), GUID_VECTOR4, {1, 2, 3, 4}},
    };
    for (const VectorCase &c : cases)
        Check(c);
}

TEST_F(VectorOperationsTest, MultiplicationByAMatrixMovesThePoint) {
    YxMatrix m;
    // Only rows 0, 2 and 3 are replaced below, so row 1 must come from the identity to keep y as
    // it is.
    m.SetIdentity();
    // A quarter turn about y (row vectors: x goes to -z), then a move.
    m[0] = YxVector4(0, 0, -1, 0);
    m[2] = YxVector4(1, 0, 0, 0);
    m[3] = YxVector4(10, 20, 30, 1);
    ZMParameterOperation *withMatrix =
        NewOperation(ZM_OP_MULTIPLICATION, GUID_VECTOR, GUID_VECTOR, GUID_MATRIX);
    withMatrix->GetInParameter1()->SetDirectSource(Source(GUID_VECTOR, YxVector(1, 2, 3)));
    withMatrix->GetInParameter2()->SetDirectSource(Source(GUID_MATRIX, m));
    // (1, 2, 3) turns into (3, 2, -1) and then moves by (10, 20, 30) to (13, 22, 29). A result
    // without the move would mean the operand was treated as a direction.
    YxVector moved = Result<YxVector>(withMatrix);
    EXPECT_FLOAT_EQ(moved.x, 1 * 0 + 3 * 1 + 10);
    EXPECT_FLOAT_EQ(moved.y, 2 + 20);
    EXPECT_FLOAT_EQ(moved.z, 1 * -1 + 30);
}

TEST_F(VectorOperationsTest, OperandTwoIsReadFirstWhereTheFamilySaysSo) {
    // The flag secondFirst is the order expected for the operand types of the row, not for the
    // operation alone: ZM_OP_CONVERT reads the second operand first with a 2D vector, but the
    // first one first with a float.
    const struct {
        ZMGUID operation;
        ZMGUID first, second;
        bool secondFirst;
    } cases[] = {
        {ZM_OP_ADDITION, GUID_VECTOR, GUID_VECTOR, true},
        {ZM_OP_SUBTRACTION, GUID_VECTOR, GUID_VECTOR, true},
        {ZM_OP_MULTIPLICATION, GUID_VECTOR, GUID_VECTOR, true},
        {ZM_OP_DIVISION, GUID_VECTOR, GUID_VECTOR, true},
        {ZM_OP_CROSSPRODUCT, GUID_VECTOR, GUID_VECTOR, true},
        {ZM_OP_CONVERT, GUID_VECTOR, GUID_2DVECTOR, true},
        {ZM_OP_MULTIPLICATION, GUID_VECTOR, GUID_FLOAT, true},
        {ZM_OP_DIVISION, GUID_VECTOR, GUID_FLOAT, true},
        {ZM_OP_MULTIPLICATION, GUID_VECTOR, GUID_MATRIX, true},
        {ZM_OP_MAX, GUID_VECTOR, GUID_VECTOR, false},
        {ZM_OP_MIN, GUID_VECTOR, GUID_VECTOR, false},
        {ZM_OP_REFLECT, GUID_VECTOR, GUID_VECTOR, false},
        {ZM_OP_SYMMETRY, GUID_VECTOR, GUID_VECTOR, false},
        {ZM_OP_SETX, GUID_VECTOR, GUID_FLOAT, false},
        {ZM_OP_CONVERT, GUID_VECTOR, GUID_FLOAT, false},
        {ZM_OP_SPHERICTOCARTESIAN, GUID_FLOAT, GUID_FLOAT, false},
    };
    for (const auto &c : cases) {
        // A vector and a float convert to a 4D vector, so that row must ask for another result
        // type than the rest.
        bool toVector4 = c.operation == ZM_OP_CONVERT && c.second == GUID_FLOAT;
        ExpectReadOrder(c.operation, c.first, c.second, toVector4 ? GUID_VECTOR4 : GUID_VECTOR,
                        c.secondFirst);
    }
}

} // namespace
