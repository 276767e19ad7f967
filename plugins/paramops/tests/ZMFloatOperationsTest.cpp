/*
 * Checks the arithmetic operations that give a float, by building each with chosen operands,
 * running it and comparing the outcome with a value computed in double and rounded once. Most
 * results go through a FloatCase table and Check. Random draws are matched against a second
 * generator started from the same seed, operand order is read from recorded probe runs, and the
 * zero-division message is read from the console. Generator and console keep their state between
 * operations, so seeding and clearing have to come before the runs they are meant for.
 */
#include "engine/behavior/ZMBehavior.h"
#include "engine/core/ZMTimeManager.h"
#include "foundation/math/YxRandom.h"
#include "plugins/paramops/ZMArithmeticOperations.h"
#include "plugins/paramops/ZMOperationGuids.h"
#include "plugins/paramops/tests/ZMParamOpFixture.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// What the float family computes: the double result rounded to a float.
float R(double iValue) {
    // Rounding happens here once, after the whole expression; rounding each step to float could
    // give a different last bit.
    return static_cast<float>(iValue);
}
// Widens a float exactly. Expected values use D(0.1f) instead of 0.1 because the operand holds the
// float nearest to 0.1, and that small error is part of the correct result.
double D(float iValue) {
    return iValue;
}

const double kInfinity = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Equal bit for bit, or both not-a-number.
bool Same(float iFirst, float iSecond) {
    // Comparing bits keeps 0.0f and -0.0f apart, which == would not. Not-a-number is matched by
    // kind, so its sign and payload do not matter.
    return (std::isnan(iFirst) && std::isnan(iSecond)) ||
           std::bit_cast<uint32_t>(iFirst) == std::bit_cast<uint32_t>(iSecond);
}

// One table row. The operand types count as much as their values: together with the float result
// type they select the function under test.
struct FloatCase {
    const char *label;
    ZMGUID operation;
    ZMTestOperand first, second;
    float expected;
};

class FloatOperationsTest : public ParamOpTest {
protected:
    // The ASSERT leaves this method before a missing function could be run. It ends the current
    // row alone, so the loop in the caller goes on with the next one.
    void Check(const FloatCase &iCase) {
        SCOPED_TRACE(iCase.label);
        ZMParameterOperation *operation = Build(iCase.operation, GUID_FLOAT, iCase.first, iCase.second);
        ASSERT_NE(operation->GetOperationFunction(), nullptr);
        float result = Result<float>(operation);
        EXPECT_TRUE(Same(result, iCase.expected)) << result << " instead of " << iCase.expected;
    }
};

TEST_F(FloatOperationsTest, ComputeInDoublePrecisionRoundedToFloat) {
    // Needed by the "per second" row, which expects 10 * (20 * 0.001) = 0.2.
    Context().GetTimeManager()->m_LastDeltaTime = 20.0f;
    const ZMTestOperand none = kNoOperand;
    const ZMTestOperand unplugged = Unplugged(GUID_FLOAT);
    // The integer 16777217 is 2^24 + 1, which a float cannot hold. Adding 0.5 in double gives
    // 16777217.5, which rounds to 16777218; narrowing the integer first would give 16777216. A
    // zero divisor leaves operand 1 as the result, whereas the inverse of zero is an infinity with
    // the sign of the zero. The tie rows of max and min use zeros of opposite sign, so the bits
    // tell which operand was returned.
    const FloatCase cases[] = {
        {"opposite", ZM_OP_OPPOSITE, Flt(2.5), none, -2.5f},
        {"opposite of nothing is -0", ZM_OP_OPPOSITE, unplugged, none, -0.0f},
        {"absolute value", ZM_OP_ABSOLUTEVALUE, Flt(-3.25), none, 3.25f},
        {"addition", ZM_OP_ADDITION, Flt(0.1), Flt(0.2), R(D(0.1f) + D(0.2f))},
        {"addition of nothing", ZM_OP_ADDITION, unplugged, unplugged, 0.0f},
        {"addition of an angle and a time", ZM_OP_ADDITION, Of(GUID_ANGLE, 1.5), Of(GUID_TIME, 0.25), 1.75f},
        {"addition of an integer", ZM_OP_ADDITION, Flt(0.5), Int(16777217), R(0.5 + 16777217.0)},
        {"addition, integer first", ZM_OP_ADDITION, Int(-3), Flt(0.75), -2.25f},
        {"subtraction", ZM_OP_SUBTRACTION, Flt(1.0), Flt(0.1), R(1.0 - D(0.1f))},
        {"subtraction of an integer", ZM_OP_SUBTRACTION, Flt(0.5), Int(2), -1.5f},
        {"subtraction from an integer", ZM_OP_SUBTRACTION, Int(7), Flt(0.25), 6.75f},
        {"multiplication", ZM_OP_MULTIPLICATION, Flt(0.1), Flt(3.0), R(D(0.1f) * 3.0)},
        {"multiplication by an integer", ZM_OP_MULTIPLICATION, Flt(1.5), Int(-4), -6.0f},
        {"multiplication by a percentage", ZM_OP_MULTIPLICATION, Flt(8.0), Of(GUID_PERCENTAGE, 0.5), 4.0f},
        {"division", ZM_OP_DIVISION, Flt(1.0), Flt(3.0), R(1.0 / 3.0)},
        {"division by nothing", ZM_OP_DIVISION, Flt(7.0), unplugged, 7.0f},
        {"division by -0", ZM_OP_DIVISION, Flt(5.0), Flt(-0.0), 5.0f},
        {"division by not-a-number", ZM_OP_DIVISION, Flt(1.0), Flt(kNaN), R(kNaN)},
        {"division of an integer", ZM_OP_DIVISION, Int(7), Flt(2.0), 3.5f},
        {"division by an integer", ZM_OP_DIVISION, Flt(7.5), Int(2), 3.75f},
        {"division by integer 0", ZM_OP_DIVISION, Flt(7.5), Int(0), 7.5f},
        {"max", ZM_OP_MAX, Flt(1.0), Flt(2.0), 2.0f},
        {"max on a tie is operand 2", ZM_OP_MAX, Flt(0.0), Flt(-0.0), -0.0f},
        {"min on a tie is operand 2", ZM_OP_MIN, Flt(-0.0), Flt(0.0), 0.0f},
        {"min with nothing", ZM_OP_MIN, Flt(2.0), unplugged, 0.0f},
        {"max of an integer", ZM_OP_MAX, Flt(-1.0), Int(16777217), 16777216.0f},
        {"min of an integer", ZM_OP_MIN, Flt(-1.0), Int(3), -1.0f},
        {"inverse", ZM_OP_INVERSE, Flt(4.0), none, 0.25f},
        {"inverse of nothing", ZM_OP_INVERSE, unplugged, none, R(kInfinity)},
        {"inverse of -0", ZM_OP_INVERSE, Flt(-0.0), none, R(-kInfinity)},
        {"inverse of an integer", ZM_OP_INVERSE, Int(3), none, R(1.0 / 3.0)},
        {"inverse of integer 0", ZM_OP_INVERSE, Unplugged(GUID_INT), none, R(kInfinity)},
        {"sine", ZM_OP_SINE, Flt(1.0), none, R(std::sin(1.0))},
        {"sine of an angle", ZM_OP_SINE, Of(GUID_ANGLE, 0.5), none, R(std::sin(0.5))},
        {"cosine", ZM_OP_COSINE, Flt(1.0), none, R(std::cos(1.0))},
        {"tangent", ZM_OP_TANGENT, Flt(1.0), none, R(std::tan(1.0))},
        {"arc sine", ZM_OP_ARCSINE, Flt(0.5), none, R(std::asin(0.5))},
        {"arc cosine", ZM_OP_ARCCOSINE, Flt(0.5), none, R(std::acos(0.5))},
        {"arc cosine out of range", ZM_OP_ARCCOSINE, Flt(2.0), none, R(kNaN)},
        {"square root", ZM_OP_SQUAREROOT, Flt(2.0), none, R(std::sqrt(2.0))},
        {"square root of nothing", ZM_OP_SQUAREROOT, unplugged, none, 0.0f},
        {"square root of a negative", ZM_OP_SQUAREROOT, Flt(-1.0), none, R(kNaN)},
        {"arc tangent 2 of y 1 and x 0", ZM_OP_ARCTANGENT2, Flt(1.0), Flt(0.0), R(std::atan2(1.0, 0.0))},
        {"arc tangent 2 of y 0 and x -1", ZM_OP_ARCTANGENT2, Flt(0.0), Flt(-1.0), R(std::atan2(0.0, -1.0))},
        {"per second", ZM_OP_PERSECOND, Flt(10.0), none, R(10.0 * (20.0 * 0.001))},
        {"convert an integer", ZM_OP_CONVERT, Int(16777217), none, 16777216.0f},
        {"convert an enumeration", ZM_OP_CONVERT, Of(GUID_DIRECTION, 3), none, 3.0f},
        {"convert true", ZM_OP_CONVERT, Of(GUID_BOOL, -1), none, 1.0f},
        {"convert false", ZM_OP_CONVERT, Unplugged(GUID_BOOL), none, 0.0f},
        {"degree to radian", ZM_OP_DEGREETORADIAN, Flt(180.0), none, R(180.0 * D(0.017453292f))},
        {"radian to degree", ZM_OP_RADIANTODEGREE, Flt(2.0), none, R(2.0 * 57.2957763671875)},
    };
    for (const FloatCase &c : cases)
        Check(c);
    // The console is not cleared between rows, so this counts the messages of the whole table. A
    // new row that divides by zero raises the number.
    EXPECT_EQ(Context().GetConsoleLines().size(), 3u) << "nothing, -0 and integer 0 divisors; NaN passes";
}

TEST_F(FloatOperationsTest, ConstantsHaveTheirBitPatterns) {
    // With an operand of 1 the result is the conversion factor itself, so comparing bits catches a
    // constant that is off by a single last place.
    EXPECT_EQ(
        std::bit_cast<uint32_t>(Result<float>(Build(ZM_OP_RADIANTODEGREE, GUID_FLOAT, Flt(1.0), kNoOperand))),
        0x42652EE0u);
    EXPECT_EQ(Result<float>(Build(ZM_OP_DEGREETORADIAN, GUID_FLOAT, Flt(1.0), kNoOperand)), 0.017453292f);
    // Restarts the sequence, so that the draw below does not depend on what ran earlier.
    YxSrand(0);
    // The first draw of seed 0 is 38: the scale shows in the result.
    float draw = Result<float>(Build(ZM_OP_RANDOM, GUID_FLOAT, Flt(0.0), Flt(32767.0)));
    // The wide range of 32767 magnifies the scale until a tiny change in it moves the rounded
    // float. The next check proves this by trying a neighbouring scale, which must give another
    // result.
    EXPECT_EQ(draw, R(38.0 * D(std::bit_cast<float>(0x380000FDu)) * 32767.0));
    EXPECT_NE(draw, R(38.0 * D(3.0518509e-05f) * 32767.0));
}

TEST_F(FloatOperationsTest, RandomDrawsFromOperand1TowardOperand2) {
    const double scale = D(std::bit_cast<float>(0x380000FDu));
    // The second range is empty and gives 5 for any draw. The last one is reversed, so its values
    // run from 3 down toward -3.
    const struct { double low, high; } ranges[] = {{10.0, 20.0}, {5.0, 5.0}, {-1.0, 1.0}, {3.0, -3.0}};
    for (uint32_t seed : {1u, 12345u}) {
        YxSrand(seed);
        // Steps in parallel with the generator behind the operation. Both run on through the four
        // ranges, 80 draws per seed, so an operation that drew twice or not at all would put the
        // later comparisons out of step.
        WindowsRand expected(seed);
        for (const auto &range : ranges) {
            ZMParameterOperation *random = Build(ZM_OP_RANDOM, GUID_FLOAT, Flt(range.low), Flt(range.high));
            for (int i = 0; i < 20; ++i) {
                float value = Result<float>(random);
                // The draw is scaled before it is multiplied by the width, as in the operation;
                // regrouping the factors could change the rounding.
                EXPECT_EQ(value, R(range.low + expected.Next() * scale * (range.high - range.low)));
                // The half-open bounds make sense for a rising range alone: with 5 to 5 the value
                // equals the upper end.
                if (range.low < range.high) {
                    EXPECT_GE(value, range.low);
                    EXPECT_LT(value, range.high);
                }
            }
        }
    }
    // Shows the upper bound without waiting for the rare draw: 32767 * scale is just under 1, so
    // the sum still rounds to a float below 20.
    EXPECT_LT(R(10.0 + 32767 * scale * 10.0), 20.0f) << "the largest draw stays below operand 2";
}

// Reading an operand can run another operation: the order shows in the
// runs of the upstream probes.
TEST_F(FloatOperationsTest, OperandsAreReadInTheirFamilysOrder) {
    // The numbers in order name the operands, counted from 1. Random expects {1, 2, 1}: operand 1
    // is read a second time, so an operation plugged there runs twice for one result.
    const struct {
        ZMGUID operation;
        ZMTestOperand first, second;
        std::vector<int> order;
    } cases[] = {
        {ZM_OP_ADDITION, Flt(1), Flt(2), {1, 2}},  {ZM_OP_SUBTRACTION, Int(1), Flt(2), {1, 2}},
        {ZM_OP_DIVISION, Flt(1), Flt(2), {2, 1}},  {ZM_OP_DIVISION, Flt(1), Int(2), {2, 1}},
        {ZM_OP_DIVISION, Int(1), Flt(2), {2, 1}},  {ZM_OP_MAX, Flt(1), Flt(2), {2, 1}},
        {ZM_OP_MIN, Flt(1), Flt(2), {2, 1}},       {ZM_OP_MAX, Flt(1), Int(2), {2, 1}},
        {ZM_OP_MIN, Flt(1), Int(2), {2, 1}},       {ZM_OP_ARCTANGENT2, Flt(1), Flt(2), {2, 1}},
        {ZM_OP_RANDOM, Flt(1), Flt(2), {1, 2, 1}},
    };
    for (const auto &c : cases) {
        ZMParameterOperation *operation = NewOperation(c.operation, GUID_FLOAT, c.first.type, c.second.type);
        ZMParameterOperation *probes[2] = {Probe(c.first), Probe(c.second)};
        PlugProbes(operation, probes[0], probes[1]);
        SCOPED_TRACE(operation->GetName() + std::string(" ") +
                     Signature(Manager(), c.first.type, c.second.type, GUID_FLOAT));
        // Drops runs recorded while the operation was being set up, so the list holds those of the
        // next call.
        ProbeRuns().clear();
        Result<float>(operation);
        std::vector<ZMParameterOperation *> expected;
        for (int input : c.order)
            expected.push_back(probes[input - 1]);
        EXPECT_EQ(ProbeRuns(), expected);
    }
}

// The owner named on the console: the behavior that owns the operation,
// or the behavioral object that owns the behavior whose output it is.
TEST_F(FloatOperationsTest, ADivisionByZeroNamesTheOwnerOnTheConsole) {
    // Matched character for character, spelling and line end included.
    const char *kLine = "ParamerOperation 'Divide' : Divide by zero! in [%s]\n";
    auto line = [kLine](const char *iName) {
        char text[128];
        snprintf(text, sizeof(text), kLine, iName);
        return std::string(text);
    };
    ZMBehavior *mover = static_cast<ZMBehavior *>(Context().CreateObject(ZMCID_BEHAVIOR, "Mover"));
    // The unplugged divisor reads as 0, which triggers the message while the result stays 7.
    ZMParameterOperation *owned = Build(ZM_OP_DIVISION, GUID_FLOAT, Flt(7.0), Unplugged(GUID_FLOAT));
    owned->SetOwner(mover);
    EXPECT_EQ(Result<float>(owned), 7.0f);
    EXPECT_EQ(Context().GetConsoleTexts(), std::vector<std::string>{line("Mover")});

    Context().ClearConsole();
    ZMObject *hero = Context().CreateObject(ZMCID_GROUP, "Hero");
    ASSERT_NE(hero, nullptr);
    // From here on the behavior has an owner of its own, which the next message must name instead
    // of "Mover".
    ASSERT_EQ(mover->SetOwner(hero, FALSE), ZMERR_OK);
    ZMParameterOut *output = mover->CreateOutputParameter("Quotient", GUID_FLOAT);
    ASSERT_EQ(output->GetOwner(), mover);
    // Calls the function directly with an output that belongs to the behavior and not to an
    // operation, which selects the second way of finding the name. The inputs are borrowed from
    // the earlier operation, so the divisor is again 0.
    ZMParamOp::FloatDivision(&Context(), output, owned->GetInParameter1(), owned->GetInParameter2());
    float quotient = 0.0f;
    output->GetValue(&quotient, FALSE);
    EXPECT_EQ(quotient, 7.0f);

    // No owner is set on this operation, so the name in brackets is expected to be empty.
    ZMParameterOperation *orphan = Build(ZM_OP_DIVISION, GUID_FLOAT, Flt(7.0), Flt(0.0));
    Result<float>(orphan);
    // A behavior without an owner also gives an empty name; its own name "Alone" must not appear.
    ZMBehavior *alone = static_cast<ZMBehavior *>(Context().CreateObject(ZMCID_BEHAVIOR, "Alone"));
    ZMParamOp::FloatDivision(&Context(), alone->CreateOutputParameter("Quotient", GUID_FLOAT),
                             orphan->GetInParameter1(), orphan->GetInParameter2());
    EXPECT_EQ(Context().GetConsoleTexts(), (std::vector<std::string>{line("Hero"), line(""), line("")}));
}

} // namespace
