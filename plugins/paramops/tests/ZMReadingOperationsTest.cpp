/*
 * Checks operations that read a number or vector out of a value: components, lengths, distances,
 * angles, curve samples, matrix rows and box corners. Most tests are tables whose rows give an
 * operation, its operands and a result worked out by hand; a fixture helper or BuildValues turns a
 * row into an operation, and the result is compared within a small tolerance. Unconnected operands
 * have rows of their own, because the result then depends on the type: zero, one, an inverted box
 * size or an untouched output.
 */
#include "engine/behavior/ZM2dCurve.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "plugins/paramops/ZMOperationGuids.h"
#include "plugins/paramops/tests/ZMParamOpFixture.h"

#include <cmath>

namespace {

const double kPi = std::acos(-1.0);

ZMTestValue V(float x, float y, float z) {
    return Floats(GUID_VECTOR, {x, y, z});
}
ZMTestValue V2(float x, float y) {
    return Floats(GUID_2DVECTOR, {x, y});
}

// One row of a table of float results. The expected value is a double so that constants such as pi
// / 4 are not rounded before the comparison.
struct ReadingCase {
    const char *label;
    ZMGUID operation;
    ZMTestValue first, second;
    double expected;
};

class ReadingOperationsTest : public ParamOpTest {
protected:
    float Read(ZMGUID iOperation, const ZMTestValue &iFirst, const ZMTestValue &iSecond) {
        ZMParameterOperation *operation = BuildValues(iOperation, GUID_FLOAT, iFirst, iSecond);
        // EXPECT rather than ASSERT, since the fatal form can be used only in functions that
        // return void.
        EXPECT_NE(operation->GetOperationFunction(), nullptr);
        return Result<float>(operation);
    }
};

TEST_F(ReadingOperationsTest, ComponentsOfEveryValueType) {
    // Four different values, so that reading a neighbouring component gives a wrong number.
    const float q[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    const struct {
        ZMGUID type;
        int components;
        // True for types whose fourth component reads as 1 when the input is unconnected.
        bool unitLast;
    } types[] = {{GUID_VECTOR, 3, false},
                 {GUID_2DVECTOR, 2, false},
                 {GUID_EULERANGLES, 3, false},
                 {GUID_QUATERNION, 4, true},
                 {GUID_COLOR, 4, true}};
    const ZMGUID components[] = {ZM_OP_GETX, ZM_OP_GETY, ZM_OP_GETZ, ZM_OP_GETW};
    const ZMGUID channels[] = {ZM_OP_GETRED, ZM_OP_GETGREEN, ZM_OP_GETBLUE, ZM_OP_GETALPHA};
    for (const auto &type : types) {
        SCOPED_TRACE(Manager()->GuidToName(type.type));
        for (int k = 0; k < type.components; ++k) {
            // Colours have operations of their own for the channels; k = 0 selects red where the
            // other types select x.
            ZMGUID operation = type.type == GUID_COLOR ? channels[k] : components[k];
            EXPECT_FLOAT_EQ(
                Read(operation, Floats(type.type, std::vector<float>(q, q + type.components)), kNoValue),
                q[k]);
            // For an unconnected quaternion k = 0, 1 and 2 give 0 and k = 3 gives 1, the identity
            // rotation; a colour likewise gets alpha 1. The three-component types give 0
            // throughout.
            float missing = type.unitLast && k == 3 ? 1.0f : 0.0f;
            EXPECT_EQ(Read(operation, Unconnected(type.type), kNoValue), missing) << k;
        }
    }
    // The quaternion and colour rows share their functions.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Manager()->GetOperationFunction(components[k], GUID_FLOAT, GUID_QUATERNION, GUID_NONE),
                  Manager()->GetOperationFunction(channels[k], GUID_FLOAT, GUID_COLOR, GUID_NONE));
}

TEST_F(ReadingOperationsTest, LengthsDistancesAndAngles) {
    // Angles are unsigned: (2, 0) to (0, -3) gives pi / 2, not -pi / 2. A zero 2D vector also
    // gives pi / 2, unlike the 3D case after the loop. The distances come from differences of 3
    // and 4, hence 5.
    const ReadingCase cases[] = {
        {"dot product", ZM_OP_DOTPRODUCT, V(1, 2, 3), V(4, -5, 6), 4 - 10 + 18},
        {"distance", ZM_OP_GETDISTANCE, V(1, 2, 3), V(4, 6, 3), 5},
        {"magnitude", ZM_OP_GETMAGNITUDE, V(2, 3, 6), kNoValue, 7},
        {"angle of parallel vectors", ZM_OP_GETANGLE, V(1, 0, 0), V(2, 0, 0), 0},
        {"angle of opposite vectors", ZM_OP_GETANGLE, V(1, 0, 0), V(-1, 0, 0), kPi},
        {"angle", ZM_OP_GETANGLE, V(1, 0, 0), V(1, 1, 0), kPi / 4},
        {"2D dot product", ZM_OP_DOTPRODUCT, V2(1, 2), V2(3, -4), -5},
        {"2D distance", ZM_OP_GETDISTANCE, V2(1, 1), V2(4, 5), 5},
        {"2D magnitude", ZM_OP_GETMAGNITUDE, V2(-3, 4), kNoValue, 5},
        {"2D angle with a zero vector", ZM_OP_GETANGLE, V2(0, 0), V2(1, 0), kPi / 2},
        {"2D angle", ZM_OP_GETANGLE, V2(2, 0), V2(0, -3), kPi / 2},
        {"2D angle of opposite vectors", ZM_OP_GETANGLE, V2(1, 0), V2(-5, 0), kPi},
    };
    for (const ReadingCase &c : cases) {
        SCOPED_TRACE(c.label);
        // Results are floats, and the float nearest to pi is already about 9e-8 away from the
        // double, so an exact comparison would fail.
        EXPECT_NEAR(Read(c.operation, c.first, c.second), c.expected, 1e-6);
    }
    // Kept out of the table because NaN fails every comparison, including the one made by
    // EXPECT_NEAR.
    EXPECT_TRUE(std::isnan(Read(ZM_OP_GETANGLE, V(0, 0, 0), V(1, 0, 0)))) << "a zero 3D vector";
}

TEST_F(ReadingOperationsTest, TwoDimensionalCurves) {
    ZMParameterLocal *curveSource = NewLocal(GUID_2DCURVE);
    // The parameter's data is a pointer to the curve, so the write pointer is dereferenced once to
    // reach the object.
    ZM2dCurve *curve = *static_cast<ZM2dCurve **>(curveSource->GetWriteDataPtr());
    ASSERT_NE(curve, nullptr);
    curve->Update();

    ZMParameterOperation *length = NewOperation(ZM_OP_GETLENGTH, GUID_FLOAT, GUID_2DCURVE, GUID_NONE);
    ZMParameterOperation *y = NewOperation(ZM_OP_GETY, GUID_FLOAT, GUID_2DCURVE, GUID_FLOAT);
    ZMParameterOperation *position =
        NewOperation(ZM_OP_GETCURVEPOSITION, GUID_2DVECTOR, GUID_FLOAT, GUID_2DCURVE);
    // Two floats fill the 2D vector output; the float outputs are compared with the first.
    const float kept[2] = {42.0f, 42.0f};
    for (ZMParameterOperation *operation : {length, y, position})
        operation->GetOutParameter()->SetValue(kept);
    // These three run before any input is connected, so 42 must still be there afterwards.
    EXPECT_EQ(Result<float>(length), kept[0]) << "no curve leaves the output";
    EXPECT_EQ(Result<float>(y), kept[0]);
    EXPECT_EQ(Result<Yx2DVector>(position).x, kept[0]);

    length->GetInParameter1()->SetDirectSource(curveSource);
    y->GetInParameter1()->SetDirectSource(curveSource);
    y->GetInParameter2()->SetDirectSource(Source(GUID_FLOAT, 0.25f));
    position->GetInParameter1()->SetDirectSource(Source(GUID_FLOAT, 0.5f));
    // The curve is the second operand here but the first for the length and y operations.
    position->GetInParameter2()->SetDirectSource(curveSource);
    EXPECT_NEAR(Result<float>(length), std::sqrt(2.0), 1e-5) << "the line from (0, 0) to (1, 1)";
    // On the straight line y equals x, so sampling at 0.25 gives 0.25, and position 0.5 gives the
    // midpoint (0.5, 0.5).
    EXPECT_NEAR(Result<float>(y), 0.25, 1e-5);
    Yx2DVector middle = Result<Yx2DVector>(position);
    EXPECT_NEAR(middle.x, 0.5, 1e-5);
    EXPECT_NEAR(middle.y, 0.5, 1e-5);
    // The curve, though second, must be read before the float.
    ExpectReadOrder(ZM_OP_GETCURVEPOSITION, GUID_FLOAT, GUID_2DCURVE, GUID_2DVECTOR, true);
}

TEST_F(ReadingOperationsTest, VectorsOfMatricesAndBoxes) {
    // Four floats to a row: rows 0 to 2 are the axes and row 3 holds the position (5, 6, 7).
    const ZMTestValue matrix = Floats(GUID_MATRIX, {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1});
    // Its rows are (0, 0, -2), (0, 1, 0) and (3, 0, 0). Scale is the length of each row, so (2, 1,
    // 3); taking the diagonal instead would give (0, 1, 0), and the sign of -2 is lost.
    const ZMTestValue turned = Floats(GUID_MATRIX, {0, 0, -2, 0, 0, 1, 0, 0, 3, 0, 0, 0, 0, 0, 0, 1});
    const ZMTestValue box = Floats(GUID_BOX, {4, 5, 6, -2, 1, 0}); // maximum corner first
    const struct {
        const char *label;
        ZMGUID operation;
        ZMTestValue operand;
        // For the box, the centre's x is (4 + -2) / 2 = 1 and the size's x is 4 - -2 = 6. With no
        // box the centre is zero yet the size is negative, which fits a maximum corner of -1000000
        // and a minimum of 1000000, so callers cannot take a missing box for one of size zero.
        YxVector expected;
    } cases[] = {
        {"scale", ZM_OP_GETSCALE, matrix, {2, 3, 4}},
        {"scale of turned rows", ZM_OP_GETSCALE, turned, {2, 1, 3}},
        {"position", ZM_OP_GETPOSITION, matrix, {5, 6, 7}},
        {"x axis", ZM_OP_GETX, turned, {0, 0, -2}},
        {"y axis", ZM_OP_GETY, matrix, {0, 3, 0}},
        {"z axis", ZM_OP_GETZ, turned, {3, 0, 0}},
        {"position of nothing", ZM_OP_GETPOSITION, Unconnected(GUID_MATRIX), {0, 0, 0}},
        {"box centre", ZM_OP_GETGEOMETRICCENTER, box, {1, 3, 3}},
        {"box minimum", ZM_OP_MIN, box, {-2, 1, 0}},
        {"box maximum", ZM_OP_MAX, box, {4, 5, 6}},
        {"box size", ZM_OP_GETSCALE, box, {6, 4, 6}},
        {"centre of no box", ZM_OP_GETGEOMETRICCENTER, Unconnected(GUID_BOX), {0, 0, 0}},
        {"size of no box", ZM_OP_GETSCALE, Unconnected(GUID_BOX), {-2000000, -2000000, -2000000}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<float> value =
            ResultFloats(BuildValues(c.operation, GUID_VECTOR, c.operand, kNoValue), 3);
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(value[k], c.expected[k]) << k;
    }
}

} // namespace
