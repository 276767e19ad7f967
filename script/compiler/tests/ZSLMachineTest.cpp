/*
 * Checks the machine's area sizes, its slot addresses, the end of a run and the arithmetic,
 * comparison and conversion operations. Most arithmetic tests build a program of one operation,
 * run it to HALT and compare the word on top of the stack with a result worked out on the host.
 * Binary and Unary do this on the one program of the fixture, clearing its code first, so calls do
 * not depend on each other. Floats travel as bit patterns throughout.
 */
#include "script/compiler/tests/ZSLMachineFixture.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <xmmintrin.h>

namespace {

class ZSLMachineTest : public ZSLMachineFixture {
protected:
    // The single word left by x, y → operation, or the state when the run
    // faults.
    ZMDWORD Binary(ZMDWORD iOperation, ZMDWORD iX, ZMDWORD iY, ZMDWORD &oState) {
        // Removes the code and the HALT of the call before, which would otherwise end the run
        // first.
        program.ClearCode();
        Op(iOperation, {iX, iY});
        oState = RunHalted();
        // After a divide fault this word is not a result, so a caller has to look at oState before
        // using it.
        return machine.GetStackTop()[-1];
    }
    // Hands no state back but checks it here: the operations run through it are expected to halt
    // and to leave exactly one word.
    ZMDWORD Unary(ZMDWORD iOperation, ZMDWORD iX) {
        program.ClearCode();
        Op(iOperation, {iX});
        EXPECT_EQ(ZSL_STATE_HALTED, RunHalted());
        EXPECT_EQ(1u, Stack().size());
        return machine.GetStackTop()[-1];
    }
};

// Expected floats are compared as words, since a float comparison would take -0.0f for 0.0f and
// find a NaN unequal to itself.
ZMDWORD W(float iValue) {
    return std::bit_cast<ZMDWORD>(iValue);
}
float F(ZMDWORD iWord) {
    // Read through a volatile so that the compiler computes the expected
    // values on the processor, not at compile time.
    volatile float value = std::bit_cast<float>(iWord);
    return value;
}

// Every value is paired with every other and itself, 169 pairs an operation. Zero as well as
// INT_MIN with -1 are among them, so 14 pairs reach the divide fault.
const int kInts[] = {0, 1, -1, 3, -3, 7, -7, 200, INT_MAX, INT_MIN, INT_MIN + 1, 0x12345678, -0x0FEDCBA9};

} // namespace

TEST(ZSLMachineSizes, SetSizesAllocatesChangedAreasOnly) {
    ZSLMachine machine;
    EXPECT_FALSE(machine.SetSizes(0, 0)) << "the stored sizes are 0 already";
    EXPECT_EQ(nullptr, machine.GetData());
    // The result tells whether either size changed.
    EXPECT_TRUE(machine.SetSizes(16, 2048));
    EXPECT_EQ(16, machine.GetStackSize());
    EXPECT_EQ(2048, machine.GetDataSize());
    EXPECT_EQ(2048, machine.GetDataLimit());
    // The version stands for the data area: a change of the stack size alone must leave it as it
    // is.
    ZMDWORD version = machine.GetDataVersion();
    EXPECT_FALSE(machine.SetSizes(16, 2048));
    EXPECT_TRUE(machine.SetSizes(32, 2048)) << "the stack alone";
    EXPECT_EQ(version, machine.GetDataVersion());
    // A size of 0 asks for the default but is compared with the stored size as 0. The second pass
    // therefore counts as a change too, although the defaults are already in place, and the data
    // version moves again.
    for (int repeat = 0; repeat < 2; ++repeat) {
        EXPECT_TRUE(machine.SetSizes(0, 0)) << "0 differs from the stored defaults";
        EXPECT_EQ(ZSLMachine::DEFAULT_STACK_SIZE, machine.GetStackSize());
        EXPECT_EQ(ZSLMachine::DEFAULT_DATA_SIZE, machine.GetDataSize());
        EXPECT_NE(version, machine.GetDataVersion());
        version = machine.GetDataVersion();
    }
    // Negative sizes select the defaults as 0 does.
    EXPECT_TRUE(machine.SetSizes(-5, -5));
    EXPECT_EQ(ZSLMachine::DEFAULT_DATA_SIZE, machine.GetDataSize());
}

TEST_F(ZSLMachineTest, SlotAddressModes) {
    Data(10) = 0;
    EXPECT_EQ(&Data(11), machine.SlotAddress(10, 0));
    EXPECT_EQ(Address(&Data(11)), Data(10)) << "mode 0 makes word 10 the reference slot";
    Data(20) = 5;
    // Mode 1 gives the word after the slot and mode 2 the slot itself. Neither writes to the slot,
    // which still holds its 5 afterwards.
    EXPECT_EQ(&Data(21), machine.SlotAddress(20, 1));
    EXPECT_EQ(&Data(20), machine.SlotAddress(20, 2));
    EXPECT_EQ(5u, Data(20));
}

TEST_F(ZSLMachineTest, HaltEndsTheRunAndClearsTheProgramsFirstFlag) {
    program.SetState(0x7);
    EXPECT_EQ(ZSL_STATE_HALTED, RunHalted());
    // Only the lowest bit is cleared: 0x7 becomes 0x6.
    EXPECT_EQ(0x6u, program.GetState());
    EXPECT_TRUE(Stack().empty());
}

TEST_F(ZSLMachineTest, ProgramWithoutCodeEndsAsHaltWould) {
    program.SetState(1);
    // Calls Run directly because RunHalted would append a HALT, and the code has to stay empty
    // here.
    EXPECT_EQ(ZSL_STATE_HALTED, machine.Run(&program));
    EXPECT_EQ(0u, program.GetState());
}

TEST_F(ZSLMachineTest, IntegerArithmeticWrapsAndTruncates) {
    struct Operation {
        ZMDWORD operation;
        // Works in 64 bits so that the host's own sums and products cannot overflow; even INT_MIN
        // times INT_MIN is 2^62.
        std::function<int64_t(int64_t, int64_t)> expected;
        bool divides;
    };
    const Operation operations[] = {
        {ZSLOP_ADD_I, [](int64_t x, int64_t y) { return x + y; }, false},
        {ZSLOP_SUB_I, [](int64_t x, int64_t y) { return x - y; }, false},
        {ZSLOP_MUL_I, [](int64_t x, int64_t y) { return x * y; }, false},
        {ZSLOP_DIV_I, [](int64_t x, int64_t y) { return x / y; }, true},
        {ZSLOP_MOD_I, [](int64_t x, int64_t y) { return x % y; }, true},
        {ZSLOP_EQ_I, [](int64_t x, int64_t y) { return x == y; }, false},
        {ZSLOP_NE_I, [](int64_t x, int64_t y) { return x != y; }, false},
        {ZSLOP_LT_I, [](int64_t x, int64_t y) { return x < y; }, false},
        {ZSLOP_LE_I, [](int64_t x, int64_t y) { return x <= y; }, false},
        {ZSLOP_GT_I, [](int64_t x, int64_t y) { return x > y; }, false},
        {ZSLOP_GE_I, [](int64_t x, int64_t y) { return x >= y; }, false},
        {ZSLOP_OR, [](int64_t x, int64_t y) { return x != 0 || y != 0; }, false},
        {ZSLOP_AND, [](int64_t x, int64_t y) { return x != 0 && y != 0; }, false},
    };
    for (const Operation &operation : operations) {
        for (int x : kInts) {
            for (int y : kInts) {
                SCOPED_TRACE(testing::Message() << operation.operation << " " << x << ", " << y);
                ZMDWORD state;
                ZMDWORD result = Binary(operation.operation, x, y, state);
                // Has to come before the expected value is computed, because x / 0 is undefined on
                // the host as well.
                if (operation.divides && (y == 0 || (x == INT_MIN && y == -1))) {
                    EXPECT_EQ(ZSL_STATE_DIVIDE_FAULT, state);
                    continue;
                }
                EXPECT_EQ(ZSL_STATE_HALTED, state);
                // The cast keeps the low 32 bits, which is the wrapped result: INT_MAX + 1 becomes
                // 0x80000000.
                EXPECT_EQ(static_cast<ZMDWORD>(operation.expected(x, y)), result);
                EXPECT_EQ(1u, Stack().size());
            }
        }
    }
}

TEST_F(ZSLMachineTest, FloatArithmeticIsSingleIeeeOperations) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // 1e-40f is below the smallest normal float, so a machine that flushed such values to zero
    // would be noticed. 1e30f times itself overflows to infinity.
    const float values[] = {0.0f, -0.0f, 1.5f, -2.25f, 3.0f, 1e30f, -1e-30f, 1e-40f, inf, -inf, nan, 0.1f};
    struct Operation {
        ZMDWORD operation;
        std::function<ZMDWORD(float, float)> expected;
    };
    const Operation operations[] = {
        {ZSLOP_ADD_F, [](float x, float y) { return W(x + y); }},
        {ZSLOP_SUB_F, [](float x, float y) { return W(x - y); }},
        {ZSLOP_MUL_F, [](float x, float y) { return W(x * y); }},
        {ZSLOP_DIV_F, [](float x, float y) { return W(x / y); }},
        {ZSLOP_MOD_F, [](float x, float y) { return W(fmodf(x, y)); }},
        {ZSLOP_EQ_F, [](float x, float y) -> ZMDWORD { return x == y; }},
        {ZSLOP_LT_F, [](float x, float y) -> ZMDWORD { return x < y; }},
        {ZSLOP_LE_F, [](float x, float y) -> ZMDWORD { return x <= y; }},
        {ZSLOP_GT_F, [](float x, float y) -> ZMDWORD { return x > y; }},
        {ZSLOP_GE_F, [](float x, float y) -> ZMDWORD { return x >= y; }},
    };
    for (const Operation &operation : operations) {
        for (float x : values) {
            for (float y : values) {
                SCOPED_TRACE(testing::Message() << operation.operation << " " << x << ", " << y);
                ZMDWORD state;
                ZMDWORD result = Binary(operation.operation, W(x), W(y), state);
                // Zero divisors are among the pairs, and unlike the integer operations these do
                // not fault: 1.5f / 0.0f halts normally with infinity.
                EXPECT_EQ(ZSL_STATE_HALTED, state);
                // Compares bits, so the sign of a zero and the sign and payload of a NaN have to
                // match the host's result too.
                EXPECT_EQ(operation.expected(F(W(x)), F(W(y))), result);
            }
        }
    }
    ZMDWORD state;
    // These four are checked against written constants, independent of what the host computes.
    EXPECT_EQ(1u, Binary(ZSLOP_LE_I, 3, 3, state));
    EXPECT_EQ(0u, Binary(ZSLOP_GT_F, W(nan), W(1.0f), state));
    EXPECT_EQ(0u, Binary(ZSLOP_EQ_F, W(nan), W(nan), state)) << "unordered";
    EXPECT_EQ(W(-1.0f), Binary(ZSLOP_MOD_F, W(-7.0f), W(2.0f), state)) << "the sign of x";
}

TEST_F(ZSLMachineTest, UnaryOperationsAndConversions) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(1u, Unary(ZSLOP_NOT_I, 0));
    EXPECT_EQ(0u, Unary(ZSLOP_NOT_I, 0x80000000u));
    // The word of -0.0f is 0x80000000, so a test of the bits would call it nonzero; the operation
    // has to compare the value. NaN and the tiny 1e-40f count as nonzero.
    EXPECT_EQ(1u, Unary(ZSLOP_NOT_F, W(-0.0f)));
    EXPECT_EQ(0u, Unary(ZSLOP_NOT_F, W(nan)));
    EXPECT_EQ(0u, Unary(ZSLOP_NOT_F, W(1e-40f)));
    // The lowest int has no positive counterpart and wraps to itself.
    EXPECT_EQ(0x80000000u, Unary(ZSLOP_NEG_I, 0x80000000u));
    EXPECT_EQ(static_cast<ZMDWORD>(-5), Unary(ZSLOP_NEG_I, 5));
    // Negation flips the sign bit. Computing 0 - x would give +0.0f here.
    EXPECT_EQ(W(-0.0f), Unary(ZSLOP_NEG_F, W(0.0f)));
    EXPECT_EQ(W(2.5f), Unary(ZSLOP_NEG_F, W(-2.5f)));
    // -16777217 needs 25 bits and a float holds 24. It lies midway between two floats and rounds
    // to the even one, -16777216.
    EXPECT_EQ(W(-16777216.0f), Unary(ZSLOP_INT_TO_FLOAT, static_cast<ZMDWORD>(-16777217)));
    EXPECT_EQ(W(-2147483648.0f), Unary(ZSLOP_INT_TO_FLOAT, 0x80000000u));
    // Only the low half counts: 0xFFFF is -1 whatever the upper 16 bits hold. The char conversion
    // likewise uses just the low byte.
    EXPECT_EQ(static_cast<ZMDWORD>(-1), Unary(ZSLOP_SHORT_TO_INT, 0x1234FFFFu));
    EXPECT_EQ(0x7FFFu, Unary(ZSLOP_SHORT_TO_INT, 0xFFFF7FFFu));
    EXPECT_EQ(static_cast<ZMDWORD>(-56), Unary(ZSLOP_CHAR_TO_INT, 200));
    EXPECT_EQ(0x7Fu, Unary(ZSLOP_CHAR_TO_INT, 0xFFFFFF7Fu));
}

TEST_F(ZSLMachineTest, FloatToIntTruncatesAsTheProcessorDoes) {
    const float inf = std::numeric_limits<float>::infinity();
    // The large values sit around the int range: 2147483520 is the last float below 2^31,
    // -2147483648 still fits, and -2147483904 is the next float below it.
    std::vector<float> values = {2.9f,
                                 -2.9f,
                                 0.5f,
                                 -0.5f,
                                 3e9f,
                                 -3e9f,
                                 2147483520.0f,
                                 2147483648.0f,
                                 -2147483648.0f,
                                 -2147483904.0f,
                                 inf,
                                 -inf,
                                 std::numeric_limits<float>::quiet_NaN()};
    // The fixed seed gives the same 500 bit patterns on each run, so a failure can be repeated.
    std::mt19937 random(83);
    for (int i = 0; i < 500; ++i)
        values.push_back(std::bit_cast<float>(static_cast<ZMDWORD>(random())));
    for (float value : values) {
        SCOPED_TRACE(value);
        // The processor's truncating conversion gives 0x80000000 for NaN and for values outside
        // the int range, and the operation has to agree with it there too.
        ZMDWORD processor = static_cast<ZMDWORD>(_mm_cvtt_ss2si(_mm_set_ss(F(W(value)))));
        EXPECT_EQ(processor, Unary(ZSLOP_FLOAT_TO_INT, W(value)));
    }
    // Two results as constants, so that the test does not rest on the processor's answer alone.
    EXPECT_EQ(0x80000000u, Unary(ZSLOP_FLOAT_TO_INT, W(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_EQ(static_cast<ZMDWORD>(-2), Unary(ZSLOP_FLOAT_TO_INT, W(-2.9f)));
}
