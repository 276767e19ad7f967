/*
 * Tests the operations on rectangles, 2D vectors, colours and boxes, mostly from tables of cases.
 * A case gives its operands as lists of floats; Check builds the operation with sources holding
 * them, runs it, and compares the output's floats and the number of console lines with the
 * expected ones. Object names and the order in which operands are read do not fit that form and
 * have tests of their own. An operand may be left unconnected, and many cases pin the default that
 * the operation then uses.
 */
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/core/ZMRenderContext.h"
#include "foundation/geometry/YxRect.h"
#include "plugins/paramops/ZMOperationGuids.h"
#include "plugins/paramops/tests/ZMParamOpFixture.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

const float kInfinity = std::numeric_limits<float>::infinity();

ZMTestValue Rect(float l, float t, float r, float b) {
    return Floats(GUID_RECT, {l, t, r, b});
}
ZMTestValue V2(float x, float y) {
    return Floats(GUID_2DVECTOR, {x, y});
}
ZMTestValue F(float f) {
    return Floats(GUID_FLOAT, {f});
}
ZMTestValue C(float r, float g, float b, float a) {
    return Floats(GUID_COLOR, {r, g, b, a});
}
// Maximum corner first.
ZMTestValue Box(float minX, float minY, float minZ, float maxX, float maxY, float maxZ) {
    // The parameters come minimum first but are stored maximum first, and the expected lists use
    // the stored order: Box(0, 0, 0, 1, 1, 1) is {1, 1, 1, 0, 0, 0}.
    return Floats(GUID_BOX, {maxX, maxY, maxZ, minX, minY, minZ});
}
// A test value holds only floats, so the integer's bits are copied into one unchanged; converting
// it would hand the operation the wrong bytes. The result must not be calculated with: the bits of
// -3, for example, are a NaN when read as a float.
ZMTestValue Ints(int a) {
    float bits;
    std::memcpy(&bits, &a, 4);
    return Floats(GUID_INT, {bits});
}

// The length of the expected list decides how many floats of the output are read. With no count
// given, the operation must print nothing to the console.
struct PlaneCase {
    const char *label;
    ZMGUID operation;
    ZMTestValue first, second;
    ZMGUID result;
    std::vector<float> expected;
    int consoleLines = 0;
};

class PlaneOperationsTest : public ParamOpTest {
protected:
    void Check(const PlaneCase &iCase) {
        SCOPED_TRACE(iCase.label);
        // Drops lines printed by earlier cases, so the count at the end belongs to this case
        // alone.
        Context().ClearConsole();
        ZMParameterOperation *operation =
            BuildValues(iCase.operation, iCase.result, iCase.first, iCase.second);
        // A fatal failure leaves Check but not the calling test, so the remaining cases of a table
        // still run.
        ASSERT_NE(operation->GetOperationFunction(), nullptr);
        std::vector<float> value = ResultFloats(operation, int(iCase.expected.size()));
        for (size_t k = 0; k < value.size(); ++k) {
            // The difference of two equal infinities is NaN, which is within no tolerance, so
            // infinities are compared exactly.
            if (std::isinf(iCase.expected[k]))
                EXPECT_EQ(value[k], iCase.expected[k]) << k;
            else
                EXPECT_NEAR(value[k], iCase.expected[k], 1e-5) << k;
        }
        EXPECT_EQ(Context().GetConsoleLines().size(), size_t(iCase.consoleLines));
    }
};

// Setting a size keeps the left or top edge: width 5 moves the right edge to 10 + 5 = 15, and an
// unconnected height counts as 0, so the bottom falls onto the top at 20. Setting the centre keeps
// the size: 10 by 20 around (50, 50) gives {45, 40, 55, 60}.
TEST_F(PlaneOperationsTest, RectanglesAndTwoDimensionalVectors) {
    const ZMGUID rect = GUID_RECT, vec = GUID_2DVECTOR;
    // Dividing by the float 0 leaves the vector as it was and prints one line, while a 0 inside a
    // vector divisor gives infinity silently. Symmetry mirrors operand 1 through operand 2, twice
    // the centre minus the point: (1, 1) through (2, 0) is (4 - 1, 0 - 1) = (3, -1). The integer
    // 16777217 has no exact float and becomes 16777216.
    const PlaneCase cases[] = {
        {"set left", ZM_OP_SETLEFT, Rect(1, 2, 3, 4), F(-5), rect, {-5, 2, 3, 4}},
        {"set top", ZM_OP_SETTOP, Rect(1, 2, 3, 4), F(9), rect, {1, 9, 3, 4}},
        {"set right", ZM_OP_SETRIGHT, Rect(1, 2, 3, 4), F(9), rect, {1, 2, 9, 4}},
        {"set bottom", ZM_OP_SETBOTTOM, Rect(1, 2, 3, 4), F(9), rect, {1, 2, 3, 9}},
        {"set width", ZM_OP_SETWIDTH, Rect(10, 20, 30, 40), F(5), rect, {10, 20, 15, 40}},
        {"set height of nothing",
         ZM_OP_SETHEIGHT,
         Rect(10, 20, 30, 40),
         Unconnected(GUID_FLOAT),
         rect,
         {10, 20, 30, 20}},
        {"set geometric center",
         ZM_OP_SETGEOMETRICCENTER,
         Rect(0, 0, 10, 20),
         V2(50, 50),
         rect,
         {45, 40, 55, 60}},
        {"geometric center", ZM_OP_GETGEOMETRICCENTER, Rect(10, 20, 30, 60), kNoValue, vec, {20, 40}},
        {"size of nothing", ZM_OP_GETSIZE, Unconnected(rect), kNoValue, vec, {0, 0}},
        {"size", ZM_OP_GETSIZE, Rect(10, 20, 30, 60), kNoValue, vec, {20, 40}},
        {"position", ZM_OP_GETPOSITION, Rect(10, 20, 30, 60), kNoValue, vec, {10, 20}},
        {"bottom-right corner", ZM_OP_GETBOTTOMRIGHTCORNER, Rect(10, 20, 30, 60), kNoValue, vec, {30, 60}},
        {"opposite", ZM_OP_OPPOSITE, V2(1, -2), kNoValue, vec, {-1, 2}},
        {"addition", ZM_OP_ADDITION, V2(1, 2), V2(0.5f, -4), vec, {1.5f, -2}},
        {"subtraction", ZM_OP_SUBTRACTION, V2(1, 2), V2(0.5f, -4), vec, {0.5f, 6}},
        {"multiplication", ZM_OP_MULTIPLICATION, V2(1, 2), V2(3, -4), vec, {3, -8}},
        {"division by a vector holding 0", ZM_OP_DIVISION, V2(4, 8), V2(0, 2), vec, {kInfinity, 4}},
        {"division by the float 0", ZM_OP_DIVISION, V2(4, 8), F(0), vec, {4, 8}, 1},
        {"division by a float", ZM_OP_DIVISION, V2(4, 8), F(2), vec, {2, 4}},
        {"multiplication by a float", ZM_OP_MULTIPLICATION, V2(4, 8), F(-0.25f), vec, {-1, -2}},
        {"max, a tie takes operand 2", ZM_OP_MAX, V2(1, -0.0f), V2(0, 0), vec, {1, 0}},
        {"min", ZM_OP_MIN, V2(1, 5), V2(2, 3), vec, {1, 3}},
        {"inverse", ZM_OP_INVERSE, V2(0, 4), kNoValue, vec, {kInfinity, 0.25f}},
        {"symmetry", ZM_OP_SYMMETRY, V2(1, 1), V2(2, 0), vec, {3, -1}},
        {"convert floats", ZM_OP_CONVERT, F(1.5f), F(-2), vec, {1.5f, -2}},
        {"convert integers", ZM_OP_CONVERT, Ints(16777217), Ints(-3), vec, {16777216.0f, -3}},
        {"convert a vector", ZM_OP_CONVERT, Floats(GUID_VECTOR, {7, 8, 9}), kNoValue, vec, {7, 8}},
        {"set x", ZM_OP_SETX, V2(1, 2), F(9), vec, {9, 2}},
        {"set y", ZM_OP_SETY, V2(1, 2), F(9), vec, {1, 9}},
        {"transform without a render context",
         ZM_OP_TRANSFORM,
         Rect(10, 20, 30, 40),
         V2(100, 100),
         rect,
         {0, 0, 0, 0}},
    };
    for (const PlaneCase &c : cases)
        Check(c);
}

TEST_F(PlaneOperationsTest, RectanglesMapOntoThePlayerRenderContext) {
    // Constructed on the fixture's context, which until then has no render context; the table
    // above shows that the same operation gives a zero rectangle in that state.
    ZMRenderContext renderContext(&Context(), "Main");
    renderContext.SetWindowRect(YxRect(0, 0, 800, 600));
    // The scale is the window's size over the given screen size: 800 / 400 and 600 / 300 are both
    // 2, so each coordinate doubles.
    Check({"from a screen size",
           ZM_OP_TRANSFORM,
           Rect(10, 20, 30, 40),
           V2(400, 300),
           GUID_RECT,
           {20, 40, 60, 80}});
    // The screen rectangle's corner is subtracted before scaling: the left edge becomes (110 -
    // 100) * 800 / 400 = 20. Its top is 0, so the vertical values are just doubled.
    Check({"from a screen rectangle",
           ZM_OP_TRANSFORM,
           Rect(110, 20, 130, 40),
           Rect(100, 0, 500, 300),
           GUID_RECT,
           {20, 40, 60, 80}});
}

// The limits differ by operation. Addition caps at 1 (0.8 + 0.5) and subtraction stops at 0 (0.2 -
// 0.5), but multiplication and setting a channel cap only above, so -2 * 0.5 stays -1 and a red of
// -3 is kept. Inverse leaves alpha alone. An unconnected colour counts as black with alpha 1 for
// inverse, but with alpha 0 when a channel is set.
TEST_F(PlaneOperationsTest, ColoursClampWhereTheyAreCombined) {
    const ZMGUID color = GUID_COLOR;
    const PlaneCase cases[] = {
        {"addition clamps at 1",
         ZM_OP_ADDITION,
         C(0.8f, 0.8f, 0.8f, 1),
         C(0.5f, 0, 0, 0),
         color,
         {1, 0.8f, 0.8f, 1}},
        {"subtraction clamps at 0",
         ZM_OP_SUBTRACTION,
         C(0.2f, 0.5f, 1, 1),
         C(0.5f, 0.25f, 0, 1),
         color,
         {0, 0.25f, 1, 0}},
        {"inverse", ZM_OP_INVERSE, C(0.25f, 0, 1, 0.5f), kNoValue, color, {0.75f, 1, 0, 0.5f}},
        {"inverse of nothing", ZM_OP_INVERSE, Unconnected(color), kNoValue, color, {1, 1, 1, 1}},
        {"multiplication has no lower clamp",
         ZM_OP_MULTIPLICATION,
         F(-2),
         C(0.5f, 0.5f, 0.5f, 0.5f),
         color,
         {-1, -1, -1, -1}},
        {"multiplication clamps above",
         ZM_OP_MULTIPLICATION,
         F(3),
         C(0.5f, 0.25f, 0, 1),
         color,
         {1, 0.75f, 0, 1}},
        {"set red above 1", ZM_OP_SETRED, C(0, 0, 0, 0), F(3), color, {1, 0, 0, 0}},
        {"set red below 0", ZM_OP_SETRED, C(0, 0, 0, 0), F(-3), color, {-3, 0, 0, 0}},
        {"set green", ZM_OP_SETGREEN, C(0.1f, 0.2f, 0.3f, 0.4f), F(0.9f), color, {0.1f, 0.9f, 0.3f, 0.4f}},
        {"set blue", ZM_OP_SETBLUE, C(0.1f, 0.2f, 0.3f, 0.4f), F(0.9f), color, {0.1f, 0.2f, 0.9f, 0.4f}},
        {"set alpha of nothing", ZM_OP_SETALPHA, Unconnected(color), F(0.5f), color, {0, 0, 0, 0.5f}},
    };
    for (const PlaneCase &c : cases)
        Check(c);
}

TEST_F(PlaneOperationsTest, RainbowAtEveryBandAndLimit) {
    // The ramp written apart, in double: hue h, intensity 1.
    auto ramp = [](double h) -> std::vector<float> {
        // The slope of the bands that are 0.15 wide, 1 / 0.15, which takes a channel from 0 to 1
        // across the band; the bands that are 0.2 wide use 5.
        const double steep = 20.0 / 3.0;
        double r, g, b;
        // Below 0 the colour is black, while exactly 0 is already red. At the inner limits
        // neighbouring bands agree, so it does not matter to which one a limit such as 0.15
        // belongs: both give yellow. Above 1 the hue is held at 1, where blue has fallen back to 0
        // and red is left.
        if (h < 0)
            r = g = b = 0;
        else if (h < 0.15)
            r = 1, g = h * steep, b = 0;
        else if (h < 0.3)
            r = 1 - (h - 0.15) * steep, g = 1, b = 0;
        else if (h < 0.5)
            r = 0, g = 1, b = (h - 0.3) * 5;
        else if (h < 0.65)
            r = 0, g = 1 - (h - 0.5) * steep, b = 1;
        else if (h < 0.85)
            r = (h - 0.65) * 5, g = 0, b = 1;
        else
            r = 1, g = 0, b = 1 - (std::min(h, 1.0) - 0.85) * steep;
        return {float(r), float(g), float(b), 1};
    };
    // Covers each limit, a hue inside each band, and one hue beyond either end.
    for (float h :
         {-0.1f, 0.0f, 0.1f, 0.15f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.65f, 0.7f, 0.85f, 0.9f, 1.0f, 1.5f}) {
        SCOPED_TRACE(h);
        std::vector<float> expected = ramp(h);
        // Compared here and not through Check, to allow a tighter tolerance than its 1e-5.
        std::vector<float> value =
            ResultFloats(BuildValues(ZM_OP_RAINBOWCOLOR, GUID_COLOR, F(h), F(1.0f)), 4);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(value[k], expected[k], 2e-6) << k;
    }
    // At hue 0.9 the blue is 1 - 0.05 * 20 / 3 = 2/3; half the intensity makes it 1/3 and the red
    // 0.5, while alpha stays 1.
    Check({"half intensity", ZM_OP_RAINBOWCOLOR, F(0.9f), F(0.5f), GUID_COLOR, {0.5f, 0, 1.0f / 3.0f, 1}});
    // At hue 0.4 green is 1 and blue 0.5; times 4 they are 4 and 2, and both are cut to 1.
    Check({"above 1 clamps", ZM_OP_RAINBOWCOLOR, F(0.4f), F(4.0f), GUID_COLOR, {0, 1, 1, 1}});
    Check({"no intensity is black",
           ZM_OP_RAINBOWCOLOR,
           F(0.4f),
           Unconnected(GUID_FLOAT),
           GUID_COLOR,
           {0, 0, 0, 1}});
}

// Union takes the larger maximum and the smaller minimum on each axis, intersection the reverse.
// An unconnected box counts as empty, written with its corners inverted: maximum -1e6, minimum
// 1e6. That makes it neutral in a union, where the other box comes back unchanged, and makes an
// intersection with it empty.
TEST_F(PlaneOperationsTest, BoxesMergeAndIntersect) {
    const ZMGUID box = GUID_BOX;
    const PlaneCase cases[] = {
        {"union",
         ZM_OP_ADDITION,
         Box(0, 0, 0, 1, 1, 1),
         Box(-1, 0.5f, 0, 0.5f, 2, 1),
         box,
         {1, 2, 1, -1, 0, 0}},
        {"intersection",
         ZM_OP_SUBTRACTION,
         Box(0, 0, 0, 1, 1, 1),
         Box(-1, 0.5f, 0, 0.5f, 2, 1),
         box,
         {0.5f, 1, 1, 0, 0.5f, 0}},
        {"union of nothing",
         ZM_OP_ADDITION,
         Unconnected(box),
         Unconnected(box),
         box,
         {-1e6f, -1e6f, -1e6f, 1e6f, 1e6f, 1e6f}},
        {"union with nothing",
         ZM_OP_ADDITION,
         Box(0, 0, 0, 1, 1, 1),
         Unconnected(box),
         box,
         {1, 1, 1, 0, 0, 0}},
        {"intersection with nothing",
         ZM_OP_SUBTRACTION,
         Box(0, 0, 0, 1, 1, 1),
         Unconnected(box),
         box,
         {-1e6f, -1e6f, -1e6f, 1e6f, 1e6f, 1e6f}},
    };
    for (const PlaneCase &c : cases)
        Check(c);
}

TEST_F(PlaneOperationsTest, NamesOfObjects) {
    auto name = [this](ZMObject *iObject) {
        ZMParameterOperation *operation = NewOperation(ZM_OP_GETNAME, GUID_STRING, GUID_OBJECT, GUID_NONE);
        if (iObject)
            operation->GetInParameter1()->SetDirectSource(Source(GUID_OBJECT, iObject->GetID()));
        // Run explicitly because the string's length varies and the value is read through the data
        // pointer; passing FALSE there asks for no further update.
        operation->DoOperation();
        ZMParameterOut *out = operation->GetOutParameter();
        // Built from the data size and not up to the first zero, so the terminator is compared
        // too: "Door" takes 5 bytes and an empty name takes 1.
        return std::string(static_cast<const char *>(out->GetReadDataPtr(FALSE)), out->GetDataSize());
    };
    EXPECT_EQ(name(Context().CreateObject(ZMCID_OBJECT, "Door")), std::string("Door", 5));
    EXPECT_EQ(name(Context().CreateObject(ZMCID_OBJECT)), std::string("", 1)) << "no name";
    EXPECT_EQ(name(nullptr), std::string("", 1)) << "no object";
}

TEST_F(PlaneOperationsTest, OperandOrders) {
    // The flag tells whether operand 2's upstream operation runs before operand 1's. The order
    // depends on the types as well as the operation: addition reads operand 2 first for 2D
    // vectors, but operand 1 first for colours and boxes. Reordering the reads inside an
    // operation's function would change when upstream operations run, and fails here.
    const struct {
        ZMGUID operation, first, second, result;
        bool secondFirst;
    } cases[] = {
        {ZM_OP_ADDITION, GUID_2DVECTOR, GUID_2DVECTOR, GUID_2DVECTOR, true},
        {ZM_OP_DIVISION, GUID_2DVECTOR, GUID_FLOAT, GUID_2DVECTOR, true},
        {ZM_OP_MULTIPLICATION, GUID_2DVECTOR, GUID_FLOAT, GUID_2DVECTOR, true},
        {ZM_OP_MAX, GUID_2DVECTOR, GUID_2DVECTOR, GUID_2DVECTOR, false},
        {ZM_OP_SETWIDTH, GUID_RECT, GUID_FLOAT, GUID_RECT, false},
        {ZM_OP_SETRED, GUID_COLOR, GUID_FLOAT, GUID_COLOR, true},
        {ZM_OP_ADDITION, GUID_COLOR, GUID_COLOR, GUID_COLOR, false},
        {ZM_OP_RAINBOWCOLOR, GUID_FLOAT, GUID_FLOAT, GUID_COLOR, false},
        {ZM_OP_ADDITION, GUID_BOX, GUID_BOX, GUID_BOX, false},
    };
    for (const auto &c : cases)
        ExpectReadOrder(c.operation, c.first, c.second, c.result, c.secondFirst);
}

} // namespace
