// The blending interpolators run in graphs, one frame from "In" to "Out";
// the general "Interpolator" takes its blend from the type its output was
// given; the curve interpolators walk their curve frame by frame.

#include "LogicsFixture.h"
#include "engine/behavior/ZM2dCurve.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMTimeManager.h"
#include "engine/testing/blocks/ZMBlockDriver.h"
#include "foundation/math/YxMatrixDecompose.h"
#include "foundation/math/YxQuaternion.h"
#include "platform/testing/PythonOracle.h"
#include "render/entities/ZM3dEntity.h"

#include <climits>
#include <cmath>
#include <sstream>

namespace {

using Floats = std::vector<float>;

class InterpolatorBlocks : public LogicsFixture {
protected:
    // One run of the block from "In", which must leave by "Out".
    void Run(ZMBehavior *iBlock) { EXPECT_EQ(Frame(iBlock, {"In"}), Names{"Out"}); }
    // Feeds the two ends to pins 0 and 1 and the factor to pin 2, runs one frame, and hands back
    // the block so that the caller can read its output.
    template <class A, class B> ZMBehavior *Blend(const char *iName, const A &iA, const B &iB, float iT) {
        ZMBehavior *block = NewBlock(iName);
        SetInput(block, 0, iA);
        SetInput(block, 1, iB);
        SetInput(block, 2, iT);
        Run(block);
        return block;
    }
    // The output parameter's value as floats.
    Floats OutFloats(ZMBehavior *iBlock, int iPosition = 0) {
        const std::string bytes = GraphOf(iBlock).OutputBytes(iBlock, iPosition);
        // The length follows the size of the output, so one helper serves a single float, a colour
        // of four, or a matrix of sixteen.
        Floats values(bytes.size() / sizeof(float));
        std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
        return values;
    }
    ZMBehavior *Retyped(ZMGUID iType, BOOL iHsv = FALSE) {
        ZMBehavior *block = NewBlock("Interpolator");
        // The output's type decides the blend, so the type and the HSV setting are put in place
        // before the callback that makes the block adapt. Inputs are best fed after this helper
        // returns, when they have their final type.
        block->GetOutputParameter(0)->SetGUID(iType);
        if (iHsv)
            GraphOf(block).SetSetting(block, 0, TRUE);
        GraphOf(block).SendCallback(block, ZMBEHAVIOR_CALLBACK_LOAD);
        return block;
    }
};

void ExpectFloats(const Floats &iActual, const Floats &iExpected, float iTolerance = 1e-5f) {
    // ASSERT leaves this helper and not the calling test. It guards the loop below from indexing
    // past the shorter list.
    ASSERT_EQ(iActual.size(), iExpected.size());
    for (size_t i = 0; i < iActual.size(); ++i)
        EXPECT_NEAR(iActual[i], iExpected[i], iTolerance) << "component " << i;
}

Floats Of(const YxMatrix &iMatrix) {
    // Reads the four rows as sixteen floats in a row, the layout that OutFloats gives for a matrix
    // output.
    return Floats(&iMatrix[0].x, &iMatrix[0].x + 16);
}

TEST_F(InterpolatorBlocks, IntegersBlendInFloatAndTruncateTowardZero) {
    // 50.5 becomes 50 and -3.5 becomes -3, where rounding down would give -4. INT_MAX is not exact
    // in float and rounds up to 2^31, which no int holds, so results beyond the range must stop at
    // INT_MAX or INT_MIN. A NaN gives 0.
    const struct {
        int a, b;
        float t;
        int c;
    } cases[] = {
        {0, 100, 0.505f, 50},     {100, 0, 0.505f, 49},      {-7, 0, 0.5f, -3},
        {0, 100, 1.5f, 150},      {10, 20, -1.0f, 0},        {INT_MIN, INT_MAX, 1.0f, INT_MAX},
        {0, 100, 1e30f, INT_MAX}, {0, -100, 1e30f, INT_MIN}, {0, 100, NAN, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " to " << c.b << " at " << c.t);
        EXPECT_EQ(GraphOf(Blend("Interpolator Int", c.a, c.b, c.t)).Output<int>(0), c.c);
    }
    // No pin is fed here, so the result comes from the block's own defaults: halfway from 0 to
    // 100.
    ZMBehavior *unfed = NewBlock("Interpolator Int");
    Run(unfed);
    EXPECT_EQ(GraphOf(unfed).Output<int>(0), 50) << "A 0, B 100 and t 0.5 when unreadable";
}

TEST_F(InterpolatorBlocks, ComponentBlendsExtrapolateBeyondTheirEnds) {
    // 2 + (-0.5) * (4 - 2) is 1, below both ends: the factor is not limited to the range 0 to 1.
    EXPECT_FLOAT_EQ(GraphOf(Blend("Interpolator Float", 2.0f, 4.0f, -0.5f)).Output<float>(0), 1.0f);
    ExpectFloats(OutFloats(Blend("Interpolator Vector", YxVector(0, 2, 4), YxVector(4, 2, 0), 0.25f)),
                 {1, 2, 3});
    // At 1.5 the blend goes half a length past b. Red gives 0.2 + 1.5 * 0.2 = 0.5, and alpha gives
    // 1 - 1.5 * 0.5 = 0.25, so alpha is blended like the other components.
    const float a[4] = {0.2f, 0.4f, 0.6f, 1.0f}, b[4] = {0.4f, 0.8f, 0.2f, 0.5f};
    ExpectFloats(OutFloats(Blend("Interpolator Color", a, b, 1.5f)), {0.5f, 1.0f, 0.0f, 0.25f});
}

TEST_F(InterpolatorBlocks, HsvBlendTakesTheShorterWayRoundTheHues) {
    const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 0};
    // Hue and saturation blend as a point in a plane. Red lies at (1, 0) and blue, at 240 degrees,
    // at about (-0.5, -0.87). Their middle has length 0.5 and angle 300, a half saturated magenta.
    // Value stays 1 and alpha goes from 1 to 0.5.
    ExpectFloats(OutFloats(Blend("Interpolator HSV Color", red, blue, 0.5f)), {1.0f, 0.5f, 1.0f, 0.5f});
    const float green[4] = {0, 1, 0, 1};
    SCOPED_TRACE("red to green passes through the yellows, not the blues");
    // Red at 0 and green at 120 degrees meet at 60 with length 0.5, so the yellow is half
    // saturated and blue comes out as 0.5, not 0.
    const Floats yellowish = OutFloats(Blend("Interpolator HSV Color", red, green, 0.5f));
    ExpectFloats(yellowish, {1.0f, 1.0f, 0.5f, 1.0f}, 1e-5f);
}

TEST_F(InterpolatorBlocks, HsvBlendFromBlackBlendsInRgb) {
    const float black[4] = {0, 0, 0, 1}, colour[4] = {0.2f, 0.6f, 1.0f, 0};
    // Black has no hue to start from, so the channels are halved directly: 0.6 gives 0.3. The
    // second check puts black at the other end, so both ends have to be tested for it.
    ExpectFloats(OutFloats(Blend("Interpolator HSV Color", black, colour, 0.5f)), {0.1f, 0.3f, 0.5f, 0.5f});
    ExpectFloats(OutFloats(Blend("Interpolator HSV Color", colour, black, 0.25f)),
                 {0.15f, 0.45f, 0.75f, 0.25f});
}

TEST_F(InterpolatorBlocks, HsvBlendAtTheOriginIsTheGreyOfTheBlendedValue) {
    const float darkGrey[4] = {0.2f, 0.2f, 0.2f, 1}, lightGrey[4] = {0.6f, 0.6f, 0.6f, 1};
    // Both greys have no saturation, so the blended point has no direction and no hue. The result
    // is the grey of the blended value, midway between 0.2 and 0.6.
    ExpectFloats(OutFloats(Blend("Interpolator HSV Color", darkGrey, lightGrey, 0.5f)),
                 {0.4f, 0.4f, 0.4f, 1});
    const float red[4] = {1, 0, 0, 1};
    // Here the origin is reached from a saturated colour: at factor 1 nothing of red's saturation
    // is left.
    ExpectFloats(OutFloats(Blend("Interpolator HSV Color", red, lightGrey, 1.0f)), {0.6f, 0.6f, 0.6f, 1});
}

TEST_F(InterpolatorBlocks, QuaternionBlendIsTheSlerpAlongTheShorterArc) {
    // The pairs cover a shared axis, two different axes, a second quaternion negated so that the
    // dot product is negative, and two equal ones, where the angle is 0 and a plain slerp would
    // divide by sin 0.
    const std::vector<std::pair<YxQuaternion, YxQuaternion>> pairs = {
        {YxQuaternion(YxVector(0, 0, 1), 0.3f), YxQuaternion(YxVector(0, 0, 1), 2.1f)},
        {YxQuaternion(YxVector(1, 0, 0), 0.4f), YxQuaternion(YxVector(0, 0.6f, 0.8f), 1.7f)},
        {YxQuaternion(YxVector(0, 1, 0), 0.2f), -YxQuaternion(YxVector(0, 1, 0), 1.2f)},
        {YxQuaternion(0.5f, 0.5f, 0.5f, 0.5f), YxQuaternion(0.5f, 0.5f, 0.5f, 0.5f)},
    };
    // 1.25 runs past the second end, so the slerp has to extrapolate along the same arc.
    const float factors[] = {0.0f, 0.3f, 0.5f, 1.0f, 1.25f};
    std::ostringstream input;
    input.precision(9);
    std::vector<Floats> blended;
    for (const auto &[a, b] : pairs)
        for (float t : factors) {
            ZMBehavior *block = Retyped(GUID_QUATERNION);
            SetInput(block, 0, a);
            SetInput(block, 1, b);
            SetInput(block, 2, t);
            Run(block);
            blended.push_back(OutFloats(block));
            // Written in the same order as blended is filled, so that case i of the oracle answers
            // case i of the blocks.
            input << a.x << " " << a.y << " " << a.z << " " << a.w << " " << b.x << " " << b.y << " " << b.z
                  << " " << b.w << " " << t << "\n";
        }
    const char *script = R"(
import sys, numpy as np
for line in sys.stdin.read().splitlines():
    v = np.array(line.split(), dtype=float)
    a, b, t = v[:4], v[4:8], v[8]
    d = np.dot(a, b)
    if d < 0:
        b, d = -b, -d
    theta = np.arccos(min(d, 1.0))
    if theta < 1e-6:
        q = (1 - t) * a + t * b
    else:
        q = (np.sin((1 - t) * theta) * a + np.sin(t * theta) * b) / np.sin(theta)
    print(" ".join("%.9f" % e for e in q))
)";
    const PythonOracleResult oracle = RunPythonOracle(script, input.str());
    ASSERT_TRUE(oracle.ok) << oracle.output;
    const std::vector<double> expected = ParseOracleNumbers(oracle.output);
    // Four numbers for each of the 20 cases. Without this check a short answer from the oracle
    // would be indexed past its end.
    ASSERT_EQ(expected.size(), blended.size() * 4);
    for (size_t i = 0; i < blended.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "case " << i);
        // Components are compared with their signs, although q and -q are the same rotation. The
        // oracle turns b and keeps a, so the block has to make the same choice.
        ExpectFloats(blended[i], Floats(expected.begin() + i * 4, expected.begin() + i * 4 + 4), 1e-5f);
    }
}

TEST_F(InterpolatorBlocks, QuaternionBlendOfUnreadableInputsIsTheIdentity) {
    ZMBehavior *block = Retyped(GUID_QUATERNION);
    // Just the factor is fed. With both quaternions unreadable the result is (0, 0, 0, 1), with w
    // last, whatever the factor.
    SetInput(block, 2, 0.3f);
    Run(block);
    ExpectFloats(OutFloats(block), {0, 0, 0, 1});
}

TEST_F(InterpolatorBlocks, MatrixBlendKeepsPositionScaleAndRotationApart) {
    YxMatrix a, b, expected;
    a.RecomposeMatrix(YxVector(0, 0, 0), YxVector(1, 1, 1), YxQuaternion());
    b.RecomposeMatrix(YxVector(10, 0, -4), YxVector(3, 3, 3), YxQuaternion(YxVector(0, 1, 0), 1.5707964f));
    // Built from the halves of each part: position (5, 0, -2), scale 2, and 45 of the 90 degrees.
    // Averaging the elements would give a first row of about 1.58 in length in place of 2.
    expected.RecomposeMatrix(YxVector(5, 0, -2), YxVector(2, 2, 2),
                             YxQuaternion(YxVector(0, 1, 0), 0.7853982f));
    const Floats blended = OutFloats(Blend("Interpolator Matrix", a, b, 0.5f));
    ExpectFloats(blended, Of(expected), 1e-5f);
    // An element-wise blend would shrink the rotation rows instead.
    EXPECT_NEAR(std::hypot(blended[0], blended[1], blended[2]), 2.0f, 1e-5f);
}

class ObjectOrientation : public InterpolatorBlocks {
protected:
    ZMBehavior *Orientation(ZM3dEntity *iA, ZM3dEntity *iB, float iT, BOOL iUnitScaled = FALSE) {
        ZMBehavior *block = NewBlock("Interpolator Object Orientation");
        // The setting comes before the inputs because it changes the pins: with it on, the scale
        // pin 3 is gone and pins 0 to 2 remain.
        if (iUnitScaled)
            GraphOf(block).SetSetting(block, 0, TRUE);
        GraphOf(block).SetObject(block, 0, iA);
        GraphOf(block).SetObject(block, 1, iB);
        SetInput(block, 2, iT);
        return block;
    }
    // The rotation of an entity turned by the angle about z, unit rows.
    YxMatrix TurnedBy(float iAngle) {
        // The expected rotation comes from the engine's own Rotate, so the test does not have to
        // assume a sign or row convention.
        ZM3dEntity *turned = m_Kit.MakeEntity("Turned");
        turned->Rotate(0, 0, 1, iAngle);
        YxMatrix rotation = turned->GetWorldMatrix();
        // Clears the translation row, so that the result can be compared with an output that holds
        // rotation alone.
        rotation[3].Set(0, 0, 0, 1);
        return rotation;
    }
};

TEST_F(ObjectOrientation, GivesAPureRotationBetweenTheEntities) {
    ZM3dEntity *a = m_Kit.MakeEntity("A", YxVector(5, 6, 7));
    ZM3dEntity *b = m_Kit.MakeEntity("B", YxVector(-3, 0, 1));
    b->Rotate(0, 0, 1, 1.2f);
    // The scale and the two positions must leave no trace in the result: the rows keep unit length
    // and the translation row stays zero.
    b->SetScale(2, 3, 4);
    for (BOOL unitScaled : {FALSE, TRUE}) {
        SCOPED_TRACE(unitScaled ? "declared unit-scaled" : "scaled");
        // With the setting on, the block is told that the entities have no scale, so that case
        // needs a target for which this holds. It gets the same turn of 1.2.
        ZM3dEntity *target = unitScaled ? m_Kit.MakeEntity("Unscaled B") : b;
        if (unitScaled)
            target->Rotate(0, 0, 1, 1.2f);
        ZMBehavior *block = Orientation(a, target, 0.5f, unitScaled);
        Run(block);
        // The first entity is not turned, so halfway to 1.2 is 0.6 for both cases.
        ExpectFloats(OutFloats(block), Of(TurnedBy(0.6f)), 1e-5f);
    }
}

TEST_F(ObjectOrientation, ScalesTheRotationRowsByTheScaleInput) {
    ZM3dEntity *b = m_Kit.MakeEntity("B");
    b->Rotate(0, 0, 1, 0.8f);
    // With no first entity the blend starts from the world's axes, so a quarter of 0.8 gives the
    // turn of 0.2 expected below.
    ZMBehavior *block = Orientation(nullptr, b, 0.25f);
    SetInput(block, 3, YxVector(2, 3, 4));
    Run(block);
    YxMatrix expected = TurnedBy(0.2f);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            expected[row][column] *= float(row + 2);
    SCOPED_TRACE("a missing entity stands for the world's axes");
    ExpectFloats(OutFloats(block), Of(expected), 1e-5f);
}

TEST_F(ObjectOrientation, TheUnitScaleSettingRemovesAndRestoresTheScalePin) {
    ZMBehavior *block = NewBlock("Interpolator Object Orientation");
    ZMBlockGraph &graph = GraphOf(block);
    graph.SetSetting(block, 0, TRUE);
    EXPECT_EQ(block->GetInputParameterCount(), 3);
    // Writing the same setting again must not take away another pin, just as the second FALSE
    // below must not add a second scale pin.
    graph.SetSetting(block, 0, TRUE);
    EXPECT_EQ(block->GetInputParameterCount(), 3);
    graph.SetSetting(block, 0, FALSE);
    ASSERT_EQ(block->GetInputParameterCount(), 4);
    EXPECT_STREQ(block->GetInputParameter(3)->GetName(), "Scale");
    // The restored pin must match the one that was removed in place, name and type, since graphs
    // reach it by position 3.
    EXPECT_EQ(block->GetInputParameter(3)->GetGUID(), GUID_VECTOR);
    graph.SetSetting(block, 0, FALSE);
    EXPECT_EQ(block->GetInputParameterCount(), 4);
}

// One row of the table. The number of floats in a and b also sets how many bytes are fed, so it
// has to fit the type that guid names.
struct TypedBlend {
    const char *type;
    ZMGUID guid;
    BOOL hsv;
    Floats a, b;
    float t;
    Floats c;
};

// The sine and cosine of 45 degrees. Half the way from no turn to a half turn about z is a quarter
// turn, whose quaternion holds half of its angle.
const float kQuarter = 0.70710677f;

// The two colour rows share their ends and factor and differ in the HSV flag alone. The direct
// blend darkens to (0.5, 0, 0.5) while the HSV blend gives (1, 0.5, 1).
const TypedBlend kTypedBlends[] = {
    {"Float", GUID_FLOAT, FALSE, {2}, {4}, 0.25f, {2.5f}},
    {"Angle", GUID_ANGLE, FALSE, {2}, {4}, 0.25f, {2.5f}},
    {"Percentage", GUID_PERCENTAGE, FALSE, {2}, {4}, 0.25f, {2.5f}},
    {"Vector", GUID_VECTOR, FALSE, {0, 2, 4}, {4, 2, 0}, 0.25f, {1, 2, 3}},
    {"Euler Angles", GUID_EULERANGLES, FALSE, {0, 2, 4}, {4, 2, 0}, 0.25f, {1, 2, 3}},
    {"Vector 2D", GUID_2DVECTOR, FALSE, {0, 4}, {4, 0}, 0.25f, {1, 3}},
    {"Color", GUID_COLOR, FALSE, {1, 0, 0, 1}, {0, 0, 1, 1}, 0.5f, {0.5f, 0, 0.5f, 1}},
    {"Color in HSV", GUID_COLOR, TRUE, {1, 0, 0, 1}, {0, 0, 1, 1}, 0.5f, {1, 0.5f, 1, 1}},
    {"Quaternion", GUID_QUATERNION, FALSE, {0, 0, 0, 1}, {0, 0, 1, 0}, 0.5f, {0, 0, kQuarter, kQuarter}},
    {"Rectangle", GUID_RECT, FALSE, {0, 0, 4, 8}, {4, 8, 8, 16}, 0.25f, {1, 2, 5, 10}},
};

TEST_F(InterpolatorBlocks, TheGeneralInterpolatorBlendsByTheTypeOfItsOutput) {
    for (const TypedBlend &c : kTypedBlends) {
        SCOPED_TRACE(c.type);
        ZMBehavior *block = NewBlock("Interpolator");
        // A local of the graph, which a retype of its input takes along.
        ZMParameterLocal *source = GraphOf(block).Graph()->CreateLocalParameter("A", GUID_FLOAT);
        // The source is linked before the output is retyped, so that the callback finds it on the
        // input and has to change its type as well.
        ASSERT_EQ(block->GetInputParameter(0)->SetDirectSource(source), ZMERR_OK);
        block->GetOutputParameter(0)->SetGUID(c.guid);
        if (c.hsv)
            GraphOf(block).SetSetting(block, 0, TRUE);
        // SetGUID touched the output alone. The inputs and the linked source are expected to
        // follow once this callback has run.
        GraphOf(block).SendCallback(block, ZMBEHAVIOR_CALLBACK_LOAD);
        // Pins 0 and 1 alone follow the output. Pin 2 is the factor and is still fed a float
        // below.
        for (int position : {0, 1})
            EXPECT_EQ(block->GetInputParameter(position)->GetGUID(), c.guid) << position;
        EXPECT_STREQ(block->GetInputParameter(1)->GetName(), "B") << "names are kept";
        EXPECT_EQ(source->GetGUID(), c.guid) << "the source is retyped with its input";
        // Fed as raw bytes because the table holds each type as a list of floats. This waits for
        // the callback, after which the pin has the type these bytes belong to.
        GraphOf(block).SetInput(block, 0, c.a.data(), int(c.a.size() * sizeof(float)));
        GraphOf(block).SetInput(block, 1, c.b.data(), int(c.b.size() * sizeof(float)));
        SetInput(block, 2, c.t);
        Run(block);
        ExpectFloats(OutFloats(block), c.c);
    }
}

// These two types stand apart from the table: an int output cannot be read as floats, and a matrix
// is easier to build than to list. 50.5 is cut to 50 as in the int block.
TEST_F(InterpolatorBlocks, TheGeneralInterpolatorBlendsIntegersAndMatrices) {
    ZMBehavior *integers = Retyped(GUID_INT);
    SetInput(integers, 0, 0);
    SetInput(integers, 1, 100);
    SetInput(integers, 2, 0.505f);
    Run(integers);
    EXPECT_EQ(GraphOf(integers).Output<int>(0), 50);

    YxMatrix b = YxMatrix::Identity();
    // Moves the identity by (4, 8, 0), so a quarter of the way the translation is (1, 2, 0) and
    // the axes are unchanged.
    b[3].Set(4, 8, 0, 1);
    ZMBehavior *matrices = Retyped(GUID_MATRIX);
    SetInput(matrices, 0, YxMatrix::Identity());
    SetInput(matrices, 1, b);
    SetInput(matrices, 2, 0.25f);
    Run(matrices);
    YxMatrix expected = YxMatrix::Identity();
    expected[3].Set(1, 2, 0, 1);
    ExpectFloats(OutFloats(matrices), Of(expected));
}

TEST_F(InterpolatorBlocks, TheGeneralInterpolatorFollowsItsHsvSetting) {
    const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1};
    ZMBehavior *block = Retyped(GUID_COLOR);
    SetInput(block, 0, red);
    SetInput(block, 1, blue);
    SetInput(block, 2, 0.5f);
    Run(block);
    ExpectFloats(OutFloats(block), {0.5f, 0, 0.5f, 1});
    // The block has already run with the direct blend. Changing the setting must be enough to
    // switch it, without a load callback sent from here.
    GraphOf(block).SetSetting(block, 0, TRUE);
    Run(block);
    ExpectFloats(OutFloats(block), {1, 0.5f, 1, 1});
}

TEST_F(InterpolatorBlocks, TheGeneralInterpolatorKeepsItsBlendForAnUnknownType) {
    ZMBehavior *block = Retyped(GUID_VECTOR);
    // The interpolator has no blend for a string, so the edit has to be ignored as a whole:
    // neither the inputs nor the blend in use may change.
    block->GetOutputParameter(0)->SetGUID(GUID_STRING);
    GraphOf(block).SendCallback(block, ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
    EXPECT_EQ(block->GetInputParameter(0)->GetGUID(), GUID_VECTOR) << "the inputs keep their type";
    // The type is put back without a callback, so the run below depends on the vector blend the
    // block kept, and not on choosing it anew.
    block->GetOutputParameter(0)->SetGUID(GUID_VECTOR);
    SetInput(block, 0, YxVector(0, 2, 4));
    SetInput(block, 1, YxVector(4, 2, 0));
    SetInput(block, 2, 0.25f);
    Run(block);
    ExpectFloats(OutFloats(block), {1, 2, 3});
}

TEST_F(InterpolatorBlocks, AnInputFedALargerValueIsReadAsItsBlendsType) {
    ZMBehavior *block = NewBlock("Interpolator Float");
    // Three floats go into a pin that the blend reads as one. Just the first may be used, or the
    // copy would run past a float: 1 to 3 at 0.5 gives 2.
    const float slider[3] = {1.0f, 0.0f, 10.0f};
    ZMFeedInput(Context(), block, 0, slider, sizeof(slider), GUID_FLOATSLIDER);
    SetInput(block, 1, 3.0f);
    SetInput(block, 2, 0.5f);
    Run(block);
    EXPECT_FLOAT_EQ(GraphOf(block).Output<float>(0), 2.0f) << "the slider's value, 1";
}

// One turn of a curve loop: what fired and the value and delta it left.
struct Turn {
    std::string fired;
    // Read from outputs 0 and 1 in the same frame in which the output fired.
    float value, delta;
};

class CurveInterpolators : public InterpolatorBlocks {
protected:
    // "In", then "Loop In" after each "Loop Out", until "Out".
    std::vector<Turn> Walk(ZMBehavior *iBlock) {
        std::vector<Turn> turns;
        Names fired = Frame(iBlock, {"In"});
        // Ends when no output or more than one fires, and after 16 turns at most, so a block that
        // does not finish cannot hang the test. A walk cut short shows in the number of turns.
        for (int i = 0; i < 16 && fired.size() == 1; ++i) {
            // The outputs are copied at once, because the next frame may write new ones.
            turns.push_back({fired[0], GraphOf(iBlock).Output<float>(iBlock, 0),
                             GraphOf(iBlock).Output<float>(iBlock, 1)});
            if (fired[0] == "Out")
                break;
            fired = Frame(iBlock, {"Loop In"});
        }
        return turns;
    }
    // The curve through the points, none for the straight line.
    const ZM2dCurve *Curve(ZMBehavior *iBlock, std::initializer_list<Yx2DVector> iPoints = {}) {
        ZMParameterLocal *local = Context().CreateParameterLocal("Curve", GUID_2DCURVE);
        ZM2dCurve *curve = nullptr;
        // Gives the address of the curve that the local holds, so the points added below go into
        // the very curve that the block will read.
        local->GetValue(&curve);
        for (const Yx2DVector &point : iPoints)
            curve->AddControlPoint(point);
        // Comes after all points are added and before the curve is evaluated or linked.
        curve->Update();
        iBlock->GetInputParameter(1)->SetDirectSource(local);
        // Returned so that tests can compute their expected values from the same curve that the
        // pin reads.
        return curve;
    }
    // Pin 1, the curve, is left unfed: a caller has to use Curve before walking this block.
    ZMBehavior *Stepper(int iSteps, float iMin, float iMax) {
        ZMBehavior *block = NewBlock("Bezier Interpolator");
        SetInput(block, 0, iSteps);
        SetInput(block, 2, iMin);
        SetInput(block, 3, iMax);
        return block;
    }
};

void ExpectTurns(const std::vector<Turn> &iTurns, const std::vector<Turn> &iExpected) {
    // Catches a walk that ends early or late before the turns are compared by index.
    ASSERT_EQ(iTurns.size(), iExpected.size());
    for (size_t i = 0; i < iTurns.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "turn " << i);
        EXPECT_EQ(iTurns[i].fired, iExpected[i].fired);
        EXPECT_NEAR(iTurns[i].value, iExpected[i].value, 1e-5f);
        EXPECT_NEAR(iTurns[i].delta, iExpected[i].delta, 1e-5f);
    }
}

TEST_F(CurveInterpolators, BezierInterpolatorGivesNStepsTheLastByOut) {
    ZMBehavior *block = Stepper(3, 2.0f, 6.0f);
    const ZM2dCurve *line = Curve(block);
    // The numbers below hold for a straight line, so this is made sure of first.
    ASSERT_FLOAT_EQ(line->GetY(0.5f), 0.5f);
    // Three steps put the curve at 0, 0.5 and 1, which gives 2, 4 and 6 between Min and Max. The
    // first delta is 0 because no value comes before it, and the last step leaves by "Out" and not
    // by "Loop Out".
    ExpectTurns(Walk(block), {{"Loop Out", 2, 0}, {"Loop Out", 4, 2}, {"Out", 6, 2}});
    SCOPED_TRACE("a second run starts again from Min");
    ExpectTurns(Walk(block), {{"Loop Out", 2, 0}, {"Loop Out", 4, 2}, {"Out", 6, 2}});
}

TEST_F(CurveInterpolators, BezierInterpolatorFollowsItsCurve) {
    ZMBehavior *block = Stepper(5, 0.0f, 10.0f);
    const ZM2dCurve *curve = Curve(block, {{0.0f, 0.0f}, {0.5f, 0.8f}, {1.0f, 1.0f}});
    std::vector<Turn> expected;
    float previous = 0.0f;
    for (int k = 0; k < 5; ++k) {
        // Five steps are a quarter of the curve apart. Expected values come from the curve itself,
        // so this checks the stepping and the scaling, not the shape of the curve.
        const float value = 10.0f * curve->GetY(k / 4.0f);
        expected.push_back({k < 4 ? "Loop Out" : "Out", value, value - previous});
        previous = value;
    }
    ExpectTurns(Walk(block), expected);
}

TEST_F(CurveInterpolators, BezierInterpolatorWithFewerThanTwoStepsGivesTheStartOnce) {
    // With one step there is no distance between steps to divide by, and INT_MIN minus one does
    // not fit an int. All four counts give Min once, with no delta, and leave at once.
    for (int steps : {1, 0, -5, INT_MIN}) {
        SCOPED_TRACE(steps);
        ZMBehavior *block = Stepper(steps, 3.0f, 9.0f);
        Curve(block);
        ExpectTurns(Walk(block), {{"Out", 3, 0}});
    }
}

TEST_F(CurveInterpolators, WithoutACurveTheWalkEndsAtOnce) {
    for (const char *name : {"Bezier Interpolator", "Time Bezier Interpolator"}) {
        SCOPED_TRACE(name);
        ZMBehavior *block = NewBlock(name);
        EXPECT_EQ(Frame(block, {"In"}), Names{"Out"});
        SCOPED_TRACE("nor does a curve pin retyped with its source, whose value is no address");
        // The pin and its source now hold an int, so the block has to check the type before it
        // takes the value for the address of a curve. Reading 12345 as one would touch foreign
        // memory.
        block->GetInputParameter(1)->SetGUID(GUID_INT, TRUE);
        const int notAnAddress = 12345;
        ZMFeedInput(Context(), block, 1, &notAnAddress, sizeof(notAnAddress), GUID_INT);
        EXPECT_EQ(Frame(block, {"In"}), Names{"Out"});
    }
}

class TimeBezier : public CurveInterpolators {
protected:
    void SetUp() override {
        // Each frame advances by 1000. The limit on the delta time is set well above that, so the
        // steps arrive whole and the fractions expected below come out exactly.
        m_Loop.SetStep(1000);
        Context().GetTimeManager()->SetMaximumDeltaTime(10000);
    }
};

TEST_F(TimeBezier, TheStepThatPassesTheDurationEndsOnTheCurveThenLeaves) {
    const struct {
        const char *what;
        ZMGUID type;
    } durations[] = {{"integer milliseconds", GUID_INT}, {"retyped to a float", GUID_FLOAT}};
    for (const auto &d : durations) {
        SCOPED_TRACE(d.what);
        ZMBehavior *block = NewBlock("Time Bezier Interpolator");
        if (d.type == GUID_FLOAT) {
            block->GetInputParameter(0)->SetGUID(GUID_FLOAT, TRUE);
            // The fraction is dropped: at 2500.9 the second turn would fall at 0.39986 and not at
            // 0.4, which is more than the tolerance allows for this curve.
            SetInput(block, 0, 2500.9f);
        } else {
            SetInput(block, 0, 2500);
        }
        SetInput(block, 2, 1.0f);
        SetInput(block, 3, 11.0f);
        const ZM2dCurve *curve = Curve(block, {{0.0f, 0.0f}, {0.5f, 0.8f}, {1.0f, 1.0f}});
        auto at = [curve](float x) { return 1.0f + 10.0f * curve->GetY(x); };
        // Steps of 1000 in 2500 give 0, 0.4 and 0.8. The next would be 1.2 and is held at 1, still
        // by "Loop Out". "Out" follows one turn later and repeats the last value and delta.
        ExpectTurns(Walk(block), {{"Loop Out", at(0), 0},
                                  {"Loop Out", at(0.4f), at(0.4f) - at(0)},
                                  {"Loop Out", at(0.8f), at(0.8f) - at(0.4f)},
                                  {"Loop Out", at(1.0f), at(1.0f) - at(0.8f)},
                                  {"Out", at(1.0f), at(1.0f) - at(0.8f)}});
    }
}

TEST_F(TimeBezier, ADurationOfNothingEndsAtTheFirstStep) {
    for (int duration : {0, -40}) {
        SCOPED_TRACE(duration);
        ZMBehavior *block = NewBlock("Time Bezier Interpolator");
        SetInput(block, 0, duration);
        // Min is left unfed, and the expected delta of 4 shows that the walk starts from 0.
        SetInput(block, 3, 4.0f);
        Curve(block);
        // With no time to pass, the first turn is already at the end of the curve. It still goes
        // by "Loop Out" before "Out", so the loop body runs once. A negative duration counts as
        // none.
        ExpectTurns(Walk(block), {{"Loop Out", 4, 4}, {"Out", 4, 4}});
    }
}

} // namespace
