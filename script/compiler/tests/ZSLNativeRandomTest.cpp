// Random structured programs run both ways: expressions of every operation
// over int and float variables, nested branches, loops, switches, script
// calls and bound calls. Both runs must leave bit-equal variables, the same
// operand stack and the same log of bound calls.
//
// Floats stay in the normal range (stores are reduced modulo 1000, products
// nest at most twice) and ints made float within 1000, where the x87 under
// the script control word and the interpreter's single operations agree.

#include "script/compiler/tests/ZSLNativeFixture.h"

#include <bit>
#include <random>

namespace {

// Data words: ints 0 to 7, floats 8 to 15, loop counters 16 to 19, the
// callee's results 20 to 23; frames of script calls start at 32.
constexpr ZMDWORD kInts = 0;
constexpr ZMDWORD kFloats = 8;
// A loop statement takes the counter at this index plus its depth. A loop at depth 2 counts in
// word 18 and one nested in it, at depth 1, in word 17, so the inner loop cannot disturb the outer
// one.
constexpr ZMDWORD kCounters = 16;
constexpr ZMDWORD kResults = 20;
// Words from here on belong to called frames and are left out of the final comparison of data
// words.
constexpr ZMDWORD kFrame = 32;

// The bound functions are plain C functions without a context argument, so their log has to be
// global. The test clears it before each run and copies the interpreter's log before the native
// run starts.
std::vector<ZMDWORD> g_Log;

// The attribute realigns the stack on entry, so a caller need not keep the alignment the compiler
// assumes. The result depends on both arguments, so swapped or damaged ones show in the variables
// too: 5 and 1.0f give 5 ^ (0x3F800000 >> 9) = 0x1FC005.
[[gnu::force_align_arg_pointer]] int LogIntFloat(int iInt, float iFloat) {
    g_Log.push_back(static_cast<ZMDWORD>(iInt));
    // The log keeps the bits, not the value, so that 0.0 and -0.0 count as different when the two
    // logs are compared.
    g_Log.push_back(std::bit_cast<ZMDWORD>(iFloat));
    return iInt ^ static_cast<int>(std::bit_cast<ZMDWORD>(iFloat) >> 9);
}

[[gnu::force_align_arg_pointer]] float LogFloat(float iFloat) {
    g_Log.push_back(std::bit_cast<ZMDWORD>(iFloat));
    return iFloat * 0.5f;
}

// As a stdcall function this one takes its argument off the machine stack itself, while the two
// above leave that to the caller. It returns nothing, so the statement that calls it has no POP.
[[gnu::stdcall, gnu::force_align_arg_pointer]] void LogInt(int iInt) {
    g_Log.push_back(static_cast<ZMDWORD>(iInt));
}

// Writes one random program into the fixture's word code. Two rules hold it together: an
// expression leaves exactly one more word on the operand stack, and a statement leaves the stack
// as high as it found it. Branches and loops depend on the second rule, since their paths must
// meet at equal stack height.
class ProgramWriter {
public:
    ProgramWriter(ZSLNativeFixture &ioFixture, unsigned iSeed) : m_F(ioFixture), m_Random(iSeed) {}

    void Main() {
        m_CallPatches.clear();
        for (int i = 0; i < 6; ++i)
            Statement(2);
        // Values left on the operand stack at the end.
        IntExpression(2);
        FloatExpression(1);
        m_F.Op(ZSLOP_HALT);
        // The callee: results := its arguments, computed on; returns one.
        m_F.FunctionStart();
        // The callee's position is known only now, after the main program has been written. The
        // calls in it were emitted with target 0, and the loop below points them all at this one
        // function.
        const int function = m_F.Here();
        for (int at : m_CallPatches)
            m_F.Patch(at, function);
        // The address waits on the stack below the sum until ADD_ASSIGN_I takes both. With
        // arguments 4 and 2.0 word 20 grows by 4 + 2 = 6 and the function returns 6.0. As the word
        // accumulates, a call that is lost or gets wrong arguments changes the final data.
        m_F.Op(ZSLOP_ADDR_GLOBAL, {kResults});
        m_F.Op(ZSLOP_LOAD_LOCAL, {0});
        m_F.Op(ZSLOP_LOAD_LOCAL, {1});
        m_F.Op(ZSLOP_FLOAT_TO_INT);
        m_F.Op(ZSLOP_ADD_I);
        m_F.Op(ZSLOP_ADD_ASSIGN_I);
        m_F.Op(ZSLOP_POP);
        m_F.Op(ZSLOP_LOAD_LOCAL, {1});
        m_F.Op(ZSLOP_NOP, {std::bit_cast<ZMDWORD>(3.0f)});
        m_F.Op(ZSLOP_MUL_F);
        m_F.Op(ZSLOP_RETURN);
    }

private:
    // Reduces the raw engine output by modulo, so the choice does not hang on how a library
    // implements its distributions. iCount must be positive. The result lies in 0 to iCount - 1.
    int Pick(int iCount) { return static_cast<int>(m_Random() % static_cast<unsigned>(iCount)); }
    ZMDWORD IntVariable() { return kInts + static_cast<ZMDWORD>(Pick(8)); }
    ZMDWORD FloatVariable() { return kFloats + static_cast<ZMDWORD>(Pick(8)); }
    // The operand words of an operation are pushed before it acts. NOP does nothing more, so with
    // an operand it is a plain push of a constant.
    void Const(ZMDWORD iValue) { m_F.Op(ZSLOP_NOP, {iValue}); }
    void FloatConst(float iValue) { Const(std::bit_cast<ZMDWORD>(iValue)); }

    // A variable's value by one of the ways word code reads it.
    void Read(ZMDWORD iWord) {
        switch (Pick(3)) {
        case 0:
            m_F.Op(ZSLOP_LOAD_GLOBAL, {iWord});
            break;
        case 1:
            // Expressions are written only into the main program, whose frame is the data area
            // itself. Local word n is therefore global word n, and the three ways must give the
            // same value.
            m_F.Op(ZSLOP_LOAD_LOCAL, {iWord});
            break;
        default:
            m_F.Op(ZSLOP_ADDR_GLOBAL, {iWord});
            m_F.Op(ZSLOP_LOAD_INDIRECT);
            break;
        }
    }
    void Address(ZMDWORD iWord) { m_F.Op(Pick(2) ? ZSLOP_ADDR_GLOBAL : ZSLOP_ADDR_LOCAL, {iWord}); }

    // Pushes one int. Nested expressions get a smaller depth, and at depth 0 just the first two
    // cases, a constant and a variable, can be chosen, which ends the recursion.
    void IntExpression(int iDepth) {
        static const ZMDWORD kConstants[] = {0,           1,           2,           3,    7,
                                             0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 1000, 0xFFFFFF80u};
        // Neither 0 nor -1 may be added here: the first would divide by zero, and the second
        // overflows when the dividend is 0x80000000. 0xFFFFFFFB is -5.
        static const ZMDWORD kDivisors[] = {3, 7, 0xFFFFFFFBu, 100, 2};
        // Division and remainder must stay out of this table, because the right operand here is an
        // arbitrary expression and may be 0. They have a case of their own with constant divisors.
        static const int kBinary[] = {ZSLOP_ADD_I, ZSLOP_SUB_I, ZSLOP_MUL_I, ZSLOP_EQ_I,
                                      ZSLOP_NE_I,  ZSLOP_LT_I,  ZSLOP_LE_I,  ZSLOP_GT_I,
                                      ZSLOP_GE_I,  ZSLOP_OR,    ZSLOP_AND};
        static const int kFloatComparisons[] = {ZSLOP_LT_F, ZSLOP_LE_F, ZSLOP_GT_F, ZSLOP_GE_F};
        const int choice = iDepth <= 0 ? Pick(2) : Pick(16);
        switch (choice) {
        case 0:
            Const(kConstants[Pick(10)] + (Pick(2) ? 0u : static_cast<ZMDWORD>(m_Random())));
            return;
        case 1:
            Read(IntVariable());
            return;
        case 2:
        case 3:
        case 4:
            IntExpression(iDepth - 1);
            IntExpression(iDepth - 1);
            if (Pick(4) == 0)
                m_F.Op(ZSLOP_SWAP);
            m_F.Op(static_cast<ZMDWORD>(kBinary[Pick(11)]));
            return;
        case 5:
            IntExpression(iDepth - 1);
            Const(kDivisors[Pick(5)]);
            m_F.Op(Pick(2) ? ZSLOP_DIV_I : ZSLOP_MOD_I);
            return;
        case 6:
            FloatExpression(iDepth - 1);
            FloatExpression(iDepth - 1);
            m_F.Op(static_cast<ZMDWORD>(kFloatComparisons[Pick(4)]));
            return;
        case 7: {
            static const int kUnary[] = {ZSLOP_NOT_I, ZSLOP_NEG_I, ZSLOP_CHAR_TO_INT, ZSLOP_SHORT_TO_INT};
            IntExpression(iDepth - 1);
            m_F.Op(static_cast<ZMDWORD>(kUnary[Pick(4)]));
            return;
        }
        case 8:
            FloatExpression(iDepth - 1);
            m_F.Op(Pick(2) ? ZSLOP_FLOAT_TO_INT : ZSLOP_NOT_F);
            return;
        case 9: {
            static const int kSteps[] = {ZSLOP_POST_INC_I, ZSLOP_PRE_INC_I, ZSLOP_POST_DEC_I,
                                         ZSLOP_PRE_DEC_I};
            // A step changes a variable in the middle of an expression. If an operand to its left
            // has already read the same variable, that operand must keep the old value although
            // the operation using it comes after the step.
            Address(IntVariable());
            m_F.Op(static_cast<ZMDWORD>(kSteps[Pick(4)]));
            return;
        }
        case 10: {
            static const int kAssignments[] = {ZSLOP_ADD_ASSIGN_I, ZSLOP_SUB_ASSIGN_I, ZSLOP_MUL_ASSIGN_I,
                                               ZSLOP_STORE};
            // The address is pushed first and stays below while the value is computed. That
            // computation may itself write the same variable, so the compound assignments must
            // read the old value after it, not when the address is pushed. The result remains as
            // the value of the expression.
            Address(IntVariable());
            IntExpression(iDepth - 1);
            m_F.Op(static_cast<ZMDWORD>(kAssignments[Pick(4)]));
            return;
        }
        case 11:
            Address(IntVariable());
            Const(kDivisors[Pick(5)]);
            m_F.Op(ZSLOP_DIV_ASSIGN_I);
            return;
        case 12:
            IntExpression(iDepth - 1);
            FloatExpression(iDepth - 1);
            // The operands are the argument count and the function's address. The arguments lie on
            // the stack in the order they were pushed, the int below the float.
            m_F.Op(ZSLOP_NATIVE_INT,
                   {2, ZSLNativeFixture::Address(reinterpret_cast<const void *>(&LogIntFloat))});
            return;
        case 13:
            IntExpression(iDepth - 1);
            m_F.Op(ZSLOP_DUP_BLOCK, {1});
            m_F.Op(ZSLOP_MUL_I);
            return;
        case 14: {
            // REPEAT adds this many copies to the value already there, and as many subtractions
            // bring the stack back to one word. With one copy the result is x - x = 0, with two it
            // is x - (x - x) = x.
            const int copies = 1 + Pick(3);
            IntExpression(iDepth - 1);
            m_F.Op(ZSLOP_REPEAT, {static_cast<ZMDWORD>(copies)});
            for (int k = 0; k < copies; ++k)
                m_F.Op(ZSLOP_SUB_I);
            return;
        }
        default:
            Call(iDepth);
            return;
        }
    }

    // A script call with an int and a float argument; its float result.
    void Call(int iDepth) {
        // The int argument may contain a call itself, and that call is over before word 34 is
        // written. The float argument cannot contain one as long as expressions start at depth 2
        // or less: it has depth 1 at most, so an int inside it has depth 0. Deeper expressions
        // would let an inner call overwrite word 34, since all calls use the same frame.
        IntExpression(iDepth - 1);
        m_F.Op(ZSLOP_STORE_LOCAL, {kFrame + 2});
        FloatExpression(iDepth - 1);
        m_F.Op(ZSLOP_STORE_LOCAL, {kFrame + 3});
        // The target 0 is filled in by Main. The arguments stored in words 34 and 35 are the
        // callee's frame words 0 and 1, because a frame's own words start two after the given
        // extent.
        m_CallPatches.push_back(m_F.Op(ZSLOP_CALL, {kFrame, 0}));
        m_F.Op(ZSLOP_FREE_FRAME, {kFrame});
        // The callee returns a float, but Call stands for an int expression, so the result is
        // converted here.
        m_F.Op(ZSLOP_FLOAT_TO_INT);
    }

    // Pushes one float, by the same depth rule as IntExpression. The two call each other with a
    // smaller depth, so their mutual recursion ends as well.
    void FloatExpression(int iDepth) {
        static const float kConstants[] = {0.5f, -1.25f, 3.0f, 100.0f, -0.01f, 7.75f, 0.0f, 999.5f};
        // None of these is 0, and as the smallest magnitude is 0.5, a division at most doubles its
        // operand.
        static const float kDivisors[] = {2.0f, -0.5f, 4.0f, 1.5f, 10.0f};
        const int choice = iDepth <= 0 ? Pick(2) : Pick(12);
        switch (choice) {
        case 0:
            FloatConst(kConstants[Pick(8)]);
            return;
        case 1:
            Read(FloatVariable());
            return;
        case 2:
        case 3: {
            static const int kBinary[] = {ZSLOP_ADD_F, ZSLOP_SUB_F, ZSLOP_MUL_F};
            FloatExpression(iDepth - 1);
            FloatExpression(iDepth - 1);
            if (Pick(4) == 0)
                m_F.Op(ZSLOP_SWAP);
            m_F.Op(static_cast<ZMDWORD>(kBinary[Pick(3)]));
            return;
        }
        case 4:
            FloatExpression(iDepth - 1);
            FloatConst(kDivisors[Pick(5)]);
            m_F.Op(Pick(2) ? ZSLOP_DIV_F : ZSLOP_MOD_F);
            return;
        case 5:
            FloatExpression(iDepth - 1);
            m_F.Op(ZSLOP_NEG_F);
            return;
        case 6:
            IntExpression(iDepth - 1);
            // The remainder lies between -999 and 999, which a float holds exactly, so the
            // conversion needs no rounding in either form.
            Const(1000);
            m_F.Op(ZSLOP_MOD_I);
            m_F.Op(ZSLOP_INT_TO_FLOAT);
            return;
        case 7: {
            static const int kAssignments[] = {ZSLOP_ADD_ASSIGN_F, ZSLOP_SUB_ASSIGN_F, ZSLOP_MUL_ASSIGN_F,
                                               ZSLOP_DIV_ASSIGN_F};
            // Constants only, so that repeated assignments in loops keep
            // the variable in range.
            static const float kSteps[] = {2.0f, -0.5f, 4.0f, 1.5f};
            Address(FloatVariable());
            FloatConst(kSteps[Pick(4)]);
            m_F.Op(static_cast<ZMDWORD>(kAssignments[Pick(4)]));
            return;
        }
        case 8: {
            static const int kSteps[] = {ZSLOP_POST_INC_F, ZSLOP_PRE_INC_F, ZSLOP_POST_DEC_F,
                                         ZSLOP_PRE_DEC_F};
            Address(FloatVariable());
            m_F.Op(static_cast<ZMDWORD>(kSteps[Pick(4)]));
            return;
        }
        case 9:
            FloatExpression(iDepth - 1);
            m_F.Op(ZSLOP_NATIVE_FLOAT,
                   {1, ZSLNativeFixture::Address(reinterpret_cast<const void *>(&LogFloat))});
            return;
        case 10:
            FloatExpression(iDepth - 1);
            m_F.Op(ZSLOP_DUP_BLOCK, {1});
            m_F.Op(ZSLOP_ADD_F);
            return;
        default:
            // Unlike StoreFloat this leaves the stored value on the stack as the result of the
            // expression. The value is reduced before the store, so the variable and the result
            // are the same number, 500.5 for a computed 2500.5.
            Address(FloatVariable());
            FloatExpression(iDepth - 1);
            FloatConst(1000.0f);
            m_F.Op(ZSLOP_MOD_F);
            m_F.Op(ZSLOP_STORE);
            return;
        }
    }

    // Float variables keep within 1000.
    void StoreFloat(ZMDWORD iWord, int iDepth) {
        Address(iWord);
        FloatExpression(iDepth);
        FloatConst(1000.0f);
        m_F.Op(ZSLOP_MOD_F);
        m_F.Op(ZSLOP_STORE);
        m_F.Op(ZSLOP_POP);
    }

    // Writes one to three statements, never an empty block: Pick(3) gives 0 to 2 and the loop
    // counts down through 0.
    void Block(int iDepth) {
        for (int i = Pick(3); i >= 0; --i)
            Statement(iDepth - 1);
    }

    void Statement(int iDepth) {
        // At depth 0 just the first four choices remain, which contain no blocks. Main starts at
        // depth 2, so control structures nest at most two deep and the program stays finite.
        const int choice = iDepth <= 0 ? Pick(4) : Pick(9);
        switch (choice) {
        case 0:
            Address(IntVariable());
            IntExpression(2);
            m_F.Op(ZSLOP_STORE);
            m_F.Op(ZSLOP_POP);
            return;
        case 1:
            StoreFloat(FloatVariable(), 2);
            return;
        case 2:
            IntExpression(2);
            m_F.Op(ZSLOP_POP);
            return;
        case 3:
            IntExpression(1);
            m_F.Op(ZSLOP_NATIVE_STD, {1, ZSLNativeFixture::Address(reinterpret_cast<const void *>(&LogInt))});
            return;
        case 4: {
            IntExpression(2);
            // Both jump senses are used, so which of the two blocks runs on a true condition
            // varies. The targets are 0 until the positions behind the blocks are known.
            const int skip = m_F.Op(Pick(2) ? ZSLOP_JUMP_IF_FALSE : ZSLOP_JUMP_IF_TRUE, {0});
            Block(iDepth);
            const int over = m_F.Op(ZSLOP_JUMP, {0});
            m_F.Patch(skip, m_F.Here());
            Block(iDepth);
            m_F.Patch(over, m_F.Here());
            return;
        }
        case 5: {
            // The variables that statements may change are words 0 to 15, so the body cannot write
            // its own counter. It is set to 1 to 4 before the loop and drops by one per round,
            // which guarantees the end.
            const ZMDWORD counter = kCounters + static_cast<ZMDWORD>(iDepth);
            m_F.Op(ZSLOP_ADDR_GLOBAL, {counter});
            Const(static_cast<ZMDWORD>(1 + Pick(4)));
            m_F.Op(ZSLOP_STORE);
            m_F.Op(ZSLOP_POP);
            // The backward jump needs no patch, because its target already exists when it is
            // written.
            const int top = m_F.Here();
            m_F.Op(ZSLOP_LOAD_GLOBAL, {counter});
            Const(0);
            m_F.Op(ZSLOP_GT_I);
            const int exit = m_F.Op(ZSLOP_JUMP_IF_FALSE, {0});
            Block(iDepth);
            m_F.Op(ZSLOP_ADDR_GLOBAL, {counter});
            m_F.Op(ZSLOP_PRE_DEC_I);
            m_F.Op(ZSLOP_POP);
            m_F.Op(ZSLOP_JUMP, {static_cast<ZMDWORD>(top)});
            m_F.Patch(exit, m_F.Here());
            return;
        }
        case 6: {
            IntExpression(1);
            Const(3);
            m_F.Op(ZSLOP_MOD_I);
            m_F.Op(ZSLOP_SWITCH);
            // SWITCH takes the value off the stack and the two CASE operations test it. Remainders
            // other than 0 and 1 match neither and run the block that follows directly. The blocks
            // for 0 and 1 come after it.
            const int zero = m_F.Op(ZSLOP_CASE, {0, 0});
            const int one = m_F.Op(ZSLOP_CASE, {1, 0});
            Block(iDepth);
            const int end1 = m_F.Op(ZSLOP_JUMP, {0});
            m_F.Patch(zero, m_F.Here());
            Block(iDepth);
            const int end2 = m_F.Op(ZSLOP_JUMP, {0});
            m_F.Patch(one, m_F.Here());
            Block(iDepth);
            m_F.Patch(end1, m_F.Here());
            m_F.Patch(end2, m_F.Here());
            return;
        }
        case 7: {
            // A comparison merged with its jump, values waiting below it.
            FloatExpression(1);
            IntExpression(1);
            IntExpression(1);
            // This relies on the numbering of the operations: the four int comparisons must lie
            // two codes apart, starting at LT_I. Codes inserted among them would change which
            // operation is written here.
            m_F.Op(ZSLOP_LT_I + 2 * static_cast<ZMDWORD>(Pick(4)));
            const int skip = m_F.Op(ZSLOP_JUMP_IF_TRUE, {0});
            // The waiting float is negated when the comparison is false and left alone when it is
            // true. Both paths reach the join with one float on the stack, and the stored value
            // tells which path was taken.
            m_F.Op(ZSLOP_NEG_F);
            m_F.Patch(skip, m_F.Here());
            StoreFloatTop();
            return;
        }
        default:
            Address(IntVariable());
            IntExpression(1);
            m_F.Op(Pick(2) ? ZSLOP_ADD_ASSIGN_I : ZSLOP_MUL_ASSIGN_I);
            m_F.Op(ZSLOP_POP);
            return;
        }
    }

    // Stores the float on top (reduced) into a float variable.
    void StoreFloatTop() {
        FloatConst(1000.0f);
        m_F.Op(ZSLOP_MOD_F);
        Address(FloatVariable());
        // The value was there before the address, but STORE wants the address below the value, so
        // the two change places.
        m_F.Op(ZSLOP_SWAP);
        m_F.Op(ZSLOP_STORE);
        m_F.Op(ZSLOP_POP);
    }

    ZSLNativeFixture &m_F;
    std::mt19937 m_Random;
    std::vector<int> m_CallPatches;
};

class ZSLNativeRandomTest : public ZSLNativeFixture {};

TEST_F(ZSLNativeRandomTest, RandomProgramsRunAlikeInBothForms) {
    // The seed alone determines the program, so the number in a failure's trace is enough to write
    // the same program again.
    for (unsigned seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        words.ClearCode();
        ProgramWriter(*this, seed).Main();
        g_Log.clear();
        ASSERT_TRUE(Translate());
        interpreted = Run(interpreter, words);
        // This must be a copy: the native run fills the same global log again.
        const std::vector<ZMDWORD> interpretedLog = g_Log;
        g_Log.clear();
        native = Run(nativeMachine, translated);
        RelateAddresses();
        ASSERT_EQ(ZSL_STATE_HALTED, interpreted.state);
        // The two forms end differently: the interpreter reports HALTED at the HALT operation,
        // while the native code returns with the state still at RUNNING.
        EXPECT_EQ(ZSL_STATE_RUNNING, native.state);
        // The x87 tag word has two bits for each of its eight registers, and 11 means empty, so
        // 0xFFFF says that no register is in use.
        EXPECT_EQ(0xFFFFu, native.fpuTags) << "values left on the x87 stack";
        EXPECT_EQ(interpreted.stack, native.stack);
        EXPECT_EQ(interpretedLog, g_Log);
        // The comparison stops below the frames of script calls, whose layout differs between the
        // two forms. The words are compared as integers, which makes floats count as equal only
        // when their bits are.
        for (ZMDWORD i = 0; i < kFrame; ++i)
            ASSERT_EQ(interpreted.data[i], native.data[i]) << "data word " << i << "\n" << Disassembly();
    }
}

} // namespace
