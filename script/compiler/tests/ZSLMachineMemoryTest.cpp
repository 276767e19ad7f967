/*
 * Runs hand-built word code for the operations that touch memory, move stack words or jump, and
 * checks what each run leaves behind. A test appends operations with Op, RunHalted adds HALT and
 * runs them, and Stack() then gives the words left, deepest first. Host variables take part
 * through their addresses, which are placed in the code as plain words. The code grows with each
 * Op, so a test that loops over cases clears it before building the next one.
 */
#include "script/compiler/tests/ZSLMachineFixture.h"

#include <bit>
#include <cstring>

namespace {

using ZSLMachineMemoryTest = ZSLMachineFixture;

// Keeps the bits of the float rather than its value: W(1.0f) is 0x3F800000, not 1.
ZMDWORD W(float iValue) {
    return std::bit_cast<ZMDWORD>(iValue);
}

} // namespace

TEST_F(ZSLMachineMemoryTest, StoresGiveTheStoredValue) {
    ZMDWORD word = 0;
    int8_t bytes[4] = {1, 2, 3, 4};
    Op(ZSLOP_STORE, {Address(&word), 0xCAFEF00D});
    // 200 is 0xC8, which reads back as -56 from a signed byte. The word left on the stack is the
    // sign-extended byte, not the 200 that went in.
    Op(ZSLOP_STORE_CHAR, {Address(&bytes[1]), 200});
    EXPECT_EQ(ZSL_STATE_HALTED, RunHalted());
    EXPECT_EQ(0xCAFEF00Du, word);
    EXPECT_EQ(-56, bytes[1]);
    EXPECT_EQ(1, bytes[0]);
    EXPECT_EQ(3, bytes[2]) << "one byte only";
    EXPECT_EQ((std::vector<ZMDWORD>{0xCAFEF00D, static_cast<ZMDWORD>(-56)}), Stack());
}

TEST_F(ZSLMachineMemoryTest, LocalsAndGlobalsAreFrameAndDataWords) {
    // At the start of a run the frame is the data base: frame word i is
    // data word i until a call moves the frame.
    Data(3) = 33;
    Data(4) = 44;
    Op(ZSLOP_LOAD_LOCAL, {3});
    Op(ZSLOP_LOAD_GLOBAL, {4});
    // The value comes before the frame index here, and in the copies the source comes before the
    // destination. These three leave nothing on the stack, so only the two loads and the two
    // addresses show up in the final check.
    Op(ZSLOP_STORE_LOCAL, {55, 5});
    Op(ZSLOP_COPY_LOCAL, {3, 6});
    Op(ZSLOP_COPY_GLOBAL_LOCAL, {4, 7});
    Op(ZSLOP_ADDR_LOCAL, {8});
    Op(ZSLOP_ADDR_GLOBAL, {9});
    EXPECT_EQ(ZSL_STATE_HALTED, RunHalted());
    EXPECT_EQ(55u, Data(5));
    EXPECT_EQ(33u, Data(6));
    EXPECT_EQ(44u, Data(7));
    EXPECT_EQ((std::vector<ZMDWORD>{33, 44, Address(&Data(8)), Address(&Data(9))}), Stack());
}

TEST_F(ZSLMachineMemoryTest, StackShuffles) {
    ZMDWORD words[3] = {10, 20, 30};
    // An operation's inline operands act as if pushed first, so this pushes 1 and 2 and drops the
    // 2.
    Op(ZSLOP_POP, {1, 2});
    Op(ZSLOP_SWAP, {3, 4});
    Op(ZSLOP_LOAD_INDIRECT, {Address(&words[2])});
    // The offset counts bytes: 4 past words[0] is words[1], which holds 20.
    Op(ZSLOP_LOAD_AT, {Address(&words[0]), 4});
    // The last operand is the block's size in words: 5, 6 becomes 5, 6, 5, 6.
    Op(ZSLOP_DUP_BLOCK, {5, 6, 2});
    // The count is of extra copies: 7 with 3 leaves four sevens, and 8 with 0 leaves the single 8.
    Op(ZSLOP_REPEAT, {7, 3});
    Op(ZSLOP_REPEAT, {8, 0});
    EXPECT_EQ(ZSL_STATE_HALTED, RunHalted());
    EXPECT_EQ((std::vector<ZMDWORD>{1, 4, 3, 30, 20, 5, 6, 5, 6, 7, 7, 7, 7, 8}), Stack());
}

TEST_F(ZSLMachineMemoryTest, BindMakesAReferenceSlot) {
    // The operands are an offset and a slot. Slot 10 receives the address of word 10 + 1, slot 20
    // below that of word 20 + 2, and the same address is also pushed.
    Op(ZSLOP_BIND_LOCAL, {1, 10});
    Op(ZSLOP_BIND_GLOBAL, {2, 20});
    EXPECT_EQ(ZSL_STATE_HALTED, RunHalted());
    EXPECT_EQ(Address(&Data(11)), Data(10));
    EXPECT_EQ(Address(&Data(22)), Data(20));
    EXPECT_EQ((std::vector<ZMDWORD>{Address(&Data(11)), Address(&Data(22))}), Stack());
}

TEST_F(ZSLMachineMemoryTest, TemporariesWrapAroundTheRing) {
    // Two reservations of 300 bring the ring index to 600; 600 AND 511 = 88.
    Op(ZSLOP_TEMP, {300});
    // Each reservation gives the address at the index before its own size is added, so the four
    // results lie at ring words 0, 300, 88 and 92.
    Op(ZSLOP_TEMP, {300});
    Op(ZSLOP_TEMP, {4});
    Op(ZSLOP_TEMP, {1});
    EXPECT_EQ(ZSL_STATE_HALTED, RunHalted());
    std::vector<ZMDWORD> stack = Stack();
    ASSERT_EQ(4u, stack.size());
    EXPECT_EQ(Address(&machine) + 24, stack[0]) << "machine code finds the ring at offset 24";
    EXPECT_EQ(300u * 4, stack[1] - stack[0]);
    EXPECT_EQ(88u * 4, stack[2] - stack[0]);
    EXPECT_EQ(92u * 4, stack[3] - stack[0]) << "the ring index became 88 + 4";
    // A new run starts at ring word 0 again.
    machine.Run(&program);
    EXPECT_EQ(stack, Stack());
}

TEST_F(ZSLMachineMemoryTest, Blocks) {
    ZMDWORD source[5] = {1, 2, 3, 4, 5};
    char bytes[8] = "abcdefg";
    char copy[8] = "ABCDEFG";
    // The first word of the block ends up deepest, so the stack reads in memory order.
    Op(ZSLOP_LOAD_BLOCK, {Address(source), 5});
    // Destination, source, byte count; the destination address stays on the stack.
    Op(ZSLOP_COPY_BYTES, {Address(copy), Address(bytes), 3});
    // Gives 1 for equal bytes. After the copy the first three match; the fourth is D against d, so
    // the next compare gives 0, and a count of 0 compares as equal.
    Op(ZSLOP_COMPARE_BYTES, {Address(copy), Address(bytes), 3});
    Op(ZSLOP_COMPARE_BYTES, {Address(copy), Address(bytes), 4});
    Op(ZSLOP_COMPARE_BYTES, {Address(copy), Address(bytes), 0});
    EXPECT_EQ(ZSL_STATE_HALTED, RunHalted());
    EXPECT_STREQ("abcDEFG", copy);
    EXPECT_EQ((std::vector<ZMDWORD>{1, 2, 3, 4, 5, Address(copy), 1, 0, 1}), Stack());
}

TEST_F(ZSLMachineMemoryTest, CompoundAssignmentsStoreAndGiveTheNewWord) {
    struct Case {
        ZMDWORD operation;
        ZMDWORD before;
        ZMDWORD value;
        ZMDWORD after;
    };
    // Integers wrap (0x10000 times 0x10000 is 2^32, whose low word is 0) and division truncates
    // toward zero, so -7 / 2 is -3. A float division by zero is no fault but stores infinity.
    const Case cases[] = {
        {ZSLOP_ADD_ASSIGN_I, 0x7FFFFFFF, 1, 0x80000000},
        {ZSLOP_SUB_ASSIGN_I, 0, 1, 0xFFFFFFFF},
        {ZSLOP_MUL_ASSIGN_I, 0x10000, 0x10000, 0},
        {ZSLOP_DIV_ASSIGN_I, static_cast<ZMDWORD>(-7), 2, static_cast<ZMDWORD>(-3)},
        {ZSLOP_ADD_ASSIGN_F, W(1.5f), W(0.25f), W(1.75f)},
        {ZSLOP_SUB_ASSIGN_F, W(1.5f), W(2.0f), W(-0.5f)},
        {ZSLOP_MUL_ASSIGN_F, W(1.5f), W(-2.0f), W(-3.0f)},
        {ZSLOP_DIV_ASSIGN_F, W(1.0f), W(0.0f), W(1.0f / 0.0f)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.operation);
        // The previous case ended in HALT. Code appended after it would never be reached.
        program.ClearCode();
        ZMDWORD word = c.before;
        Op(c.operation, {Address(&word), c.value});
        EXPECT_EQ(ZSL_STATE_HALTED, RunHalted());
        EXPECT_EQ(c.after, word);
        EXPECT_EQ(std::vector<ZMDWORD>{c.after}, Stack());
    }
}

TEST_F(ZSLMachineMemoryTest, DivisionFaultsLeaveTheWordAlone) {
    for (ZMDWORD operation : {ZSLOP_DIV_ASSIGN_I, ZSLOP_DIV_I, ZSLOP_MOD_I}) {
        // Besides 0, the divisor -1 faults with this dividend: -2147483648 / -1 would be
        // 2147483648, one more than an int holds. The remainder operation faults on the same pair.
        for (ZMDWORD divisor : {0u, 0xFFFFFFFFu}) {
            SCOPED_TRACE(testing::Message() << operation << " by " << divisor);
            program.ClearCode();
            ZMDWORD word = 0x80000000u;
            // The assigning form takes the address of the word, the other two take its value.
            if (operation == ZSLOP_DIV_ASSIGN_I)
                Op(operation, {Address(&word), divisor});
            else
                Op(operation, {word, divisor});
            // Would overwrite the word with 1 if the run went on past the fault, so an unchanged
            // word proves that it stopped.
            Op(ZSLOP_STORE, {Address(&word), 1});
            EXPECT_EQ(ZSL_STATE_DIVIDE_FAULT, RunHalted());
            EXPECT_EQ(0x80000000u, word) << "the run stopped at the division";
        }
    }
}

TEST_F(ZSLMachineMemoryTest, IncrementsAndDecrements) {
    struct Case {
        ZMDWORD operation;
        ZMDWORD before;
        ZMDWORD after;
        bool post;
    };
    // The post forms leave the old word on the stack, the pre forms the new one. Results are
    // compared as bits, so -1.0f plus 1 has to give +0.0f and not -0.0f.
    const Case cases[] = {
        {ZSLOP_POST_INC_I, 0x7FFFFFFF, 0x80000000, true},
        {ZSLOP_PRE_INC_I, 0xFFFFFFFF, 0, false},
        {ZSLOP_POST_DEC_I, 0, 0xFFFFFFFF, true},
        {ZSLOP_PRE_DEC_I, 0x80000000, 0x7FFFFFFF, false},
        {ZSLOP_POST_INC_F, W(0.5f), W(1.5f), true},
        {ZSLOP_PRE_INC_F, W(-1.0f), W(0.0f), false},
        {ZSLOP_POST_DEC_F, W(16777216.0f), W(16777215.0f), true},
        {ZSLOP_PRE_DEC_F, W(0.25f), W(-0.75f), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.operation);
        program.ClearCode();
        ZMDWORD word = c.before;
        Op(c.operation, {Address(&word)});
        EXPECT_EQ(ZSL_STATE_HALTED, RunHalted());
        EXPECT_EQ(c.after, word);
        EXPECT_EQ(std::vector<ZMDWORD>{c.post ? c.before : c.after}, Stack());
    }
}

TEST_F(ZSLMachineMemoryTest, JumpsAndCases) {
    // JUMP at 0 skips the push at 2; the conditional jumps and the cases
    // that must not jump aim at the pushes of 222, 333 and 444.
    Op(ZSLOP_JUMP, {4});
    Op(ZSLOP_NOP, {111});
    Op(ZSLOP_NOP, {1});
    // Jump targets are absolute word positions. A zero condition falls through here; the 5 in the
    // next operation jumps to 14, over the push of 222.
    Op(ZSLOP_JUMP_IF_TRUE, {0, 12});
    Op(ZSLOP_JUMP_IF_TRUE, {5, 14});
    Op(ZSLOP_NOP, {222});
    Op(ZSLOP_JUMP_IF_FALSE, {7, 20});
    Op(ZSLOP_JUMP_IF_FALSE, {0, 22});
    Op(ZSLOP_NOP, {333});
    // Case 8 does not match 9 and falls through to the next one, which jumps to 32. The 9 is gone
    // from the stack at the end.
    Op(ZSLOP_SWITCH, {9});
    Op(ZSLOP_CASE, {8, 30});
    Op(ZSLOP_CASE, {9, 32});
    Op(ZSLOP_NOP, {444});
    Op(ZSLOP_NOP, {2});
    // The targets above are counted by hand: 14 operation words plus 20 operands make 34. A wrong
    // size ends the test before the code can run with shifted targets.
    ASSERT_EQ(34, program.CodeSize());
    EXPECT_EQ(ZSL_STATE_HALTED, RunHalted());
    EXPECT_EQ((std::vector<ZMDWORD>{1, 2}), Stack());
}

// A null reference or text (a bound call's null result), or one plus a
// member's offset: the run ends at the operation, with nothing written,
// instead of the host.
TEST_F(ZSLMachineMemoryTest, AnAddressInTheNullPageEndsTheRun) {
    ZMDWORD word = 7;
    const ZMDWORD at = Address(&word);
    struct Case {
        ZMDWORD operation;
        std::vector<ZMDWORD> operands;
    };
    // 0xFFFC is the last aligned word below 0x10000. Block copies and compares appear with the
    // null address on either side, since each of their two pointers has to be checked.
    const Case cases[] = {
        {ZSLOP_LOAD_INDIRECT, {0}},     {ZSLOP_LOAD_INDIRECT, {0xFFFC}},    {ZSLOP_LOAD_AT, {0, 12}},
        {ZSLOP_STORE, {0, 1}},          {ZSLOP_STORE_CHAR, {3, 1}},         {ZSLOP_ADD_ASSIGN_I, {0, 1}},
        {ZSLOP_DIV_ASSIGN_I, {0, 1}},   {ZSLOP_MUL_ASSIGN_F, {8, W(2.0f)}}, {ZSLOP_POST_INC_I, {0}},
        {ZSLOP_PRE_DEC_F, {4}},         {ZSLOP_LOAD_BLOCK, {0, 2}},         {ZSLOP_COPY_BYTES, {at, 0, 4}},
        {ZSLOP_COPY_BYTES, {0, at, 4}}, {ZSLOP_COMPARE_BYTES, {0, at, 4}},  {ZSLOP_COMPARE_BYTES, {at, 0, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.operation << " at " << c.operands[0]);
        program.ClearCode();
        // Op takes only an initializer list, so the operands held in a vector are emitted here in
        // the same layout.
        program.EmitWord(ZSLOperationWord(c.operation, ZMDWORD(c.operands.size())));
        for (ZMDWORD operand : c.operands)
            program.EmitWord(operand);
        Op(ZSLOP_STORE, {at, 1});
        EXPECT_EQ(ZSL_STATE_NULL_ADDRESS, RunHalted());
        EXPECT_EQ(7u, word) << "the run stopped at the operation";
    }
    // The first address past the null page is an address like any other.
    program.ClearCode();
    // The base lies 0x10000 bytes below the word and the offset leads back to it, so the sum is
    // what gets read: 7.
    Op(ZSLOP_LOAD_AT, {at - 0x10000, 0x10000});
    EXPECT_EQ(ZSL_STATE_HALTED, RunHalted());
    EXPECT_EQ(std::vector<ZMDWORD>{7}, Stack());
}
