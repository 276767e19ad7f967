/*
 * Checks the operations that give a 32-bit integer, where overflow wraps and fractions are cut
 * toward zero. A table of IntegerCase rows goes through Check, which builds and runs one operation
 * per row. Expected values that overflow are computed with U and Wrap, since signed overflow in
 * the test itself would be undefined. Random ranges are compared draw by draw with a second
 * generator of the same seed, and probes record the order in which operands are read.
 */
#include "foundation/math/YxRandom.h"
#include "plugins/paramops/ZMOperationGuids.h"
#include "plugins/paramops/tests/ZMParamOpFixture.h"

#include <climits>
#include <cstdint>
#include <limits>

namespace {

// 32-bit two's complement results, computed through unsigned arithmetic.
int Wrap(uint64_t iValue) {
    // Keeps the low 32 bits and reads them as signed. For example 0x10001 * 0x10001 is
    // 0x100020001, which becomes 0x00020001, or 131073.
    return static_cast<int>(static_cast<uint32_t>(iValue));
}
// Maps a negative value to itself plus 2^32, so that sums and differences can pass the signed
// limits in a defined way.
uint32_t U(int iValue) {
    return static_cast<uint32_t>(iValue);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

// One table row; the expected value is compared exactly, without a tolerance.
struct IntegerCase {
    const char *label;
    ZMGUID operation;
    ZMTestOperand first, second;
    int expected;
};

class IntegerOperationsTest : public ParamOpTest {
protected:
    // A missing function ends this row before anything is run, and the remaining rows are still
    // checked.
    void Check(const IntegerCase &iCase) {
        SCOPED_TRACE(iCase.label);
        ZMParameterOperation *operation = Build(iCase.operation, GUID_INT, iCase.first, iCase.second);
        ASSERT_NE(operation->GetOperationFunction(), nullptr);
        EXPECT_EQ(Result<int>(operation), iCase.expected);
    }
};

TEST_F(IntegerOperationsTest, WrapAroundAndTruncateTowardZero) {
    const ZMTestOperand none = kNoOperand;
    const ZMTestOperand unplugged = Unplugged(GUID_INT);
    // For modulo, -7 by 3 leaves the remainder -1 and operand 2 is added, giving 2; -7 by -3 gives
    // -1 - 3 = -4. With a float operand, addition truncates the float first, so -1 + 0.5 is -1 + 0
    // = -1. Subtraction and multiplication truncate the result instead: -1 - (-0.5) is -0.5, which
    // becomes 0. Not-a-number and floats outside the integer range become INT_MIN. Max and min
    // against a float first round the integer to float, so 16777217 comes back as 16777216.
    const IntegerCase cases[] = {
        {"absolute value", ZM_OP_ABSOLUTEVALUE, Int(-5), none, 5},
        {"absolute value of the lowest", ZM_OP_ABSOLUTEVALUE, Int(INT_MIN), none, INT_MIN},
        {"opposite", ZM_OP_OPPOSITE, Int(5), none, -5},
        {"opposite of the lowest", ZM_OP_OPPOSITE, Int(INT_MIN), none, INT_MIN},
        {"opposite of nothing", ZM_OP_OPPOSITE, unplugged, none, 0},
        {"addition wraps", ZM_OP_ADDITION, Int(INT_MAX), Int(1), Wrap(U(INT_MAX) + 1u)},
        {"addition of an enumeration and a Boolean", ZM_OP_ADDITION, Of(GUID_DIRECTION, 2), Of(GUID_BOOL, 1),
         3},
        {"subtraction wraps", ZM_OP_SUBTRACTION, Int(INT_MIN), Int(1), Wrap(U(INT_MIN) - 1u)},
        {"subtraction", ZM_OP_SUBTRACTION, Int(3), Int(10), -7},
        {"multiplication", ZM_OP_MULTIPLICATION, Int(-7), Int(3), -21},
        {"multiplication wraps", ZM_OP_MULTIPLICATION, Int(0x10001), Int(0x10001),
         Wrap(uint64_t(0x10001) * 0x10001)},
        {"division", ZM_OP_DIVISION, Int(7), Int(2), 3},
        {"division of a negative", ZM_OP_DIVISION, Int(-7), Int(2), -3},
        {"division by nothing", ZM_OP_DIVISION, Int(7), unplugged, 7},
        {"division of the lowest by -1", ZM_OP_DIVISION, Int(INT_MIN), Int(-1), INT_MIN},
        {"modulo of a negative", ZM_OP_MODULO, Int(-7), Int(3), 2},
        {"modulo", ZM_OP_MODULO, Int(7), Int(3), 1},
        {"modulo by 0", ZM_OP_MODULO, Int(7), Int(0), 0},
        {"modulo by nothing", ZM_OP_MODULO, Int(7), unplugged, 0},
        {"modulo by a negative", ZM_OP_MODULO, Int(7), Int(-3), 1},
        {"modulo of two negatives", ZM_OP_MODULO, Int(-7), Int(-3), -4},
        {"modulo of the lowest by -1", ZM_OP_MODULO, Int(INT_MIN), Int(-1), 0},
        {"modulo by the lowest wraps", ZM_OP_MODULO, Int(-7), Int(INT_MIN), Wrap(U(-7) + U(INT_MIN))},
        {"max", ZM_OP_MAX, Int(1), Int(2), 2},
        {"min with nothing", ZM_OP_MIN, Int(2), unplugged, 0},
        {"and with nothing", ZM_OP_AND, Int(12), unplugged, 0},
        {"or with nothing", ZM_OP_OR, Int(12), unplugged, 12},
        {"xor", ZM_OP_XOR, Int(12), Int(10), 6},
        {"and of Booleans", ZM_OP_AND, Of(GUID_BOOL, 3), Of(GUID_BOOL, 1), 1},
        {"addition of a float truncates it first", ZM_OP_ADDITION, Int(-1), Flt(0.5), -1},
        {"addition of a negative float", ZM_OP_ADDITION, Int(1), Flt(-2.75), -1},
        {"addition of a float wraps", ZM_OP_ADDITION, Int(INT_MAX), Flt(1.0), INT_MIN},
        {"addition of not-a-number", ZM_OP_ADDITION, Int(0), Flt(kNaN), INT_MIN},
        {"subtraction of a float", ZM_OP_SUBTRACTION, Int(-1), Flt(-0.5), 0},
        {"subtraction from a float", ZM_OP_SUBTRACTION, Flt(2.5), Int(5), -2},
        {"multiplication by a float", ZM_OP_MULTIPLICATION, Int(-3), Flt(0.5), -1},
        {"multiplication out of range", ZM_OP_MULTIPLICATION, Int(INT_MAX), Flt(2.0), INT_MIN},
        {"division by a float", ZM_OP_DIVISION, Int(7), Flt(2.0), 3},
        {"division by float 0", ZM_OP_DIVISION, Int(7), Flt(0.0), 7},
        {"division by not-a-number", ZM_OP_DIVISION, Int(7), Flt(kNaN), INT_MIN},
        {"division of a float", ZM_OP_DIVISION, Flt(-7.5), Int(2), -3},
        {"division of a float by 0", ZM_OP_DIVISION, Flt(7.9), Int(0), 7},
        {"max of a float compares the rounded integer", ZM_OP_MAX, Int(16777217), Flt(0.0), 16777216},
        {"min of a float", ZM_OP_MIN, Int(16777217), Flt(1e10), 16777216},
        {"max of a float out of range", ZM_OP_MAX, Int(1), Flt(1e10), INT_MIN},
        {"convert a float", ZM_OP_CONVERT, Flt(-2.9), none, -2},
        {"convert the lowest float", ZM_OP_CONVERT, Flt(-2147483648.0), none, INT_MIN},
        {"convert the highest float below 2^31", ZM_OP_CONVERT, Flt(2147483520.0), none, 2147483520},
        {"convert a float out of range", ZM_OP_CONVERT, Flt(3e9), none, INT_MIN},
        {"convert an infinity", ZM_OP_CONVERT, Flt(-kInfinity), none, INT_MIN},
        {"convert not-a-number", ZM_OP_CONVERT, Flt(kNaN), none, INT_MIN},
        {"convert an angle", ZM_OP_CONVERT, Of(GUID_ANGLE, 3.5), none, 3},
        {"convert true", ZM_OP_CONVERT, Of(GUID_BOOL, -1), none, 1},
        {"convert false", ZM_OP_CONVERT, Unplugged(GUID_BOOL), none, 0},
        {"inverse", ZM_OP_INVERSE, Flt(0.3), none, 3},
        {"inverse of a negative", ZM_OP_INVERSE, Flt(-0.5), none, -2},
        {"inverse of nothing", ZM_OP_INVERSE, Unplugged(GUID_FLOAT), none, INT_MIN},
    };
    for (const IntegerCase &c : cases)
        Check(c);
    // Counted over the whole table: an unplugged integer, a float 0 and an integer 0 as divisor.
    // Modulo by zero gives 0 and adds no line, so rows of that kind leave the number alone.
    EXPECT_EQ(Context().GetConsoleLines().size(), 3u) << "the three zero divisors; modulo tells nothing";
}

TEST_F(IntegerOperationsTest, RandomDrawsBetweenBothEndsIncluded) {
    // A range is guarded when its span high - low + 1 wraps to 0. This happens for 5 to 4, where 4
    // - 5 + 1 = 0, and for the full integer range, whose 2^32 values do not fit in 32 bits. The
    // span of 10 to 0 is -9, so that reversed range is expected without a message.
    const struct {
        int low, high;
        bool guarded;
    } ranges[] = {{1, 6, false}, {5, 5, false},  {-3, 3, false},
                  {5, 4, true},  {10, 0, false}, {INT_MIN, INT_MAX, true}};
    for (uint32_t seed : {1u, 777u}) {
        YxSrand(seed);
        // Must take one draw for each draw of the operation, in the same order across all the
        // ranges, or the later comparisons no longer line up.
        WindowsRand expected(seed);
        for (const auto &range : ranges) {
            SCOPED_TRACE(std::to_string(range.low) + " to " + std::to_string(range.high));
            ZMParameterOperation *random = Build(ZM_OP_RANDOM, GUID_INT, Int(range.low), Int(range.high));
            for (int i = 0; i < 20; ++i) {
                // Cleared before each draw, so the count below belongs to that draw alone.
                Context().ClearConsole();
                int span = Wrap(U(range.high) - U(range.low) + 1u);
                int value = Result<int>(random);
                // For 1 to 6 the span is 6, so a draw of 38 gives 1 + 38 % 6 = 3. A span of 0 is
                // replaced by 1, which makes the value equal to low, yet the draw is still taken
                // from the sequence.
                EXPECT_EQ(value, Wrap(U(range.low) + U(expected.Next() % (span ? span : 1))));
                // Reversed ranges are left out, because no value can lie between their ends.
                if (range.low <= range.high) {
                    EXPECT_GE(value, range.low);
                    EXPECT_LE(value, range.high);
                }
                // A guarded range reports on each draw, not just on the first.
                EXPECT_EQ(Context().GetConsoleLines().size(), range.guarded ? 1u : 0u);
            }
        }
    }
}

TEST_F(IntegerOperationsTest, OperandsAreReadInTheirFamilysOrder) {
    // Division, max and min read operand 2 first, while modulo starts with operand 1. Random
    // expects {2, 1, 1}, which differs from the {1, 2, 1} of the float version.
    const struct {
        ZMGUID operation;
        ZMTestOperand first, second;
        std::vector<int> order;
    } cases[] = {
        {ZM_OP_ADDITION, Int(1), Int(2), {1, 2}},    {ZM_OP_ADDITION, Int(1), Flt(2), {1, 2}},
        {ZM_OP_SUBTRACTION, Flt(1), Int(2), {1, 2}}, {ZM_OP_MODULO, Int(1), Int(2), {1, 2}},
        {ZM_OP_DIVISION, Int(1), Int(2), {2, 1}},    {ZM_OP_DIVISION, Int(1), Flt(2), {2, 1}},
        {ZM_OP_DIVISION, Flt(1), Int(2), {2, 1}},    {ZM_OP_MAX, Int(1), Int(2), {2, 1}},
        {ZM_OP_MIN, Int(1), Int(2), {2, 1}},         {ZM_OP_MAX, Int(1), Flt(2), {2, 1}},
        {ZM_OP_MIN, Int(1), Flt(2), {2, 1}},         {ZM_OP_RANDOM, Int(1), Int(2), {2, 1, 1}},
    };
    for (const auto &c : cases) {
        ZMParameterOperation *operation = NewOperation(c.operation, GUID_INT, c.first.type, c.second.type);
        // Each probe stands upstream of one operand, so reading the operand leaves a trace of
        // which one was asked for.
        ZMParameterOperation *probes[2] = {Probe(c.first), Probe(c.second)};
        PlugProbes(operation, probes[0], probes[1]);
        SCOPED_TRACE(operation->GetName() + std::string(" ") +
                     Signature(Manager(), c.first.type, c.second.type, GUID_INT));
        // Without this the runs of earlier rows would be compared as well.
        ProbeRuns().clear();
        Result<int>(operation);
        std::vector<ZMParameterOperation *> expected;
        for (int input : c.order)
            expected.push_back(probes[input - 1]);
        EXPECT_EQ(ProbeRuns(), expected);
    }
}

} // namespace
