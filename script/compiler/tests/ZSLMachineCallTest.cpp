/*
 * Runs short programs on the machine and checks how calls move the frame, the operand stack and
 * the running code. The tests cover calls within a program, calls into another program, calls
 * refused for lack of data space, bound native functions in each form, and machine code entered
 * directly. Most of them build code word by word, so jump and call targets are positions that
 * depend on the operations emitted before them. An operation takes one word plus one for each
 * operand.
 */
#include "script/compiler/tests/ZSLCallForms.h"
#include "script/compiler/tests/ZSLMachineFixture.h"

namespace {

class ZSLMachineCallTest : public ZSLMachineFixture {
protected:
    // One call with frame extent s at the start of the run, then a
    // recursion of calls with extent 0.
    void Recurse(ZMDWORD iExtent) {
        Op(ZSLOP_CALL, {iExtent, 3});
        // The first call takes words 0 to 2, so this one is at position 3 and calls itself until
        // the machine refuses.
        Op(ZSLOP_CALL, {0, 3});
    }
};

} // namespace

TEST_F(ZSLMachineCallTest, CallSavesTheReturnAndStartsTheFrameAfterIt) {
    Op(ZSLOP_STORE_LOCAL, {21, 6}); // frame word s + 2: the callee's word 0
    Op(ZSLOP_CALL, {4, 12});
    int back = Op(ZSLOP_FREE_FRAME, {4});
    Op(ZSLOP_ADDR_LOCAL, {0});
    Op(ZSLOP_HALT);
    Op(ZSLOP_NOP);
    // The words before it add up to 3 + 3 + 2 + 2 + 1 + 1 = 12, the target given to the call. The
    // NOP keeps the entry apart from the HALT.
    ASSERT_EQ(12, Op(ZSLOP_LOAD_LOCAL, {0}));
    Op(ZSLOP_ADDR_LOCAL, {0});
    Op(ZSLOP_RETURN);
    EXPECT_EQ(ZSL_STATE_HALTED, machine.Run(&program));
    EXPECT_EQ(Address(&program.GetCode()[back]), Data(4)) << "return address at frame word s";
    EXPECT_EQ(Address(program.GetCode().Begin()), Data(5)) << "code base at s + 1";
    // From the bottom: the callee's word 0, the callee's frame base, and the caller's base again
    // after FREE_FRAME has taken back the 4 words.
    EXPECT_EQ((std::vector<ZMDWORD>{21, Address(&Data(6)), Address(&Data(0))}), Stack());
}

TEST_F(ZSLMachineCallTest, CallFarRunsAnotherProgramsCodeAndComesBack) {
    ZSLProgram other(nullptr, "Globals");
    other.SetState(1);
    Op(other, ZSLOP_NOP, {999});
    int entry = Op(other, ZSLOP_NOP, {5});
    // Position 8 is the RETURN: three operations of two words come before the 777, which takes
    // words 6 and 7. The stack shows 5 but neither 999 nor 777, so both the entry and the jump
    // were resolved in the other program's code.
    Op(other, ZSLOP_JUMP, {8}); // a position in the other program's code
    Op(other, ZSLOP_NOP, {777});
    Op(other, ZSLOP_RETURN);
    program.SetState(1);
    Op(ZSLOP_CALL_FAR, {2, Address(&other), Address(&other.GetCode()[entry])});
    int back = Op(ZSLOP_FREE_FRAME, {2});
    Op(ZSLOP_ADDR_LOCAL, {0});
    EXPECT_EQ(ZSL_STATE_HALTED, RunHalted());
    EXPECT_EQ((std::vector<ZMDWORD>{5, Address(&Data(0))}), Stack());
    EXPECT_EQ(Address(&program.GetCode()[back]), Data(2));
    EXPECT_EQ(Address(program.GetCode().Begin()), Data(3));
    EXPECT_EQ(0u, program.GetState()) << "the program run halted";
    EXPECT_EQ(1u, other.GetState());
}

TEST_F(ZSLMachineCallTest, CallKeepsAReserveBeforeTheEndOfTheData) {
    // A frame may start up to 1024 words before the end: from frame 0,
    // extent 3072 is the largest that fits 4096 words.
    for (ZMDWORD extent : {3072u, 3073u}) {
        SCOPED_TRACE(extent);
        program.ClearCode();
        Op(ZSLOP_CALL, {extent, 3});
        // Position 3, the target of the call, so a call that fits halts at once without returning.
        Op(ZSLOP_HALT);
        // Cleared so that a return address saved here shows as nonzero.
        Data(extent) = 0;
        ZMDWORD expected = extent == 3072 ? ZSL_STATE_HALTED : ZSL_STATE_DATA_EXHAUSTED;
        EXPECT_EQ(expected, machine.Run(&program));
        EXPECT_EQ(extent == 3072 ? 0u : 2u, Stack().size()) << "a refused call leaves its operands";
        EXPECT_EQ(extent == 3072, Data(extent) != 0);
    }
}

TEST_F(ZSLMachineCallTest, DeepRecursionEndsWithTheDataExhausted) {
    Recurse(0);
    for (int i = 0; i < kDataWords; ++i)
        Data(i) = 0xAAAAAAAA;
    EXPECT_EQ(ZSL_STATE_DATA_EXHAUSTED, machine.Run(&program));
    // The operands of the refused call, which stay on the stack.
    EXPECT_EQ((std::vector<ZMDWORD>{0, 3}), Stack());
    // Frames of two saved words each: the last one started at 3072.
    EXPECT_NE(0xAAAAAAAAu, Data(3072));
    // The call from frame 3072 saves its two words at 3072 and 3073. The next would start at 3074,
    // past the last permitted start, and must write nothing.
    EXPECT_EQ(0xAAAAAAAAu, Data(3074));
}

TEST_F(ZSLMachineCallTest, DeepRecursionStopsBelowTheDataLimit) {
    // The shared store keeps its variables from word 3000 up.
    machine.SetDataLimit(3000);
    Recurse(5);
    for (int i = 0; i < kDataWords; ++i)
        Data(i) = 0xAAAAAAAA;
    EXPECT_EQ(ZSL_STATE_DATA_EXHAUSTED, machine.Run(&program));
    // A call may start exactly at the limit less the reserve and saves two words, so the first
    // word that must stay untouched is 2 further on.
    for (int i = 3000 - ZSLMachine::FRAME_RESERVE + 2; i < kDataWords; ++i)
        ASSERT_EQ(0xAAAAAAAAu, Data(i)) << "word " << i;
    // With a reserve of 1024 this is word 1976. After the first extent of 5 the saves start at odd
    // words, the last at 1975, so 1976 holds its second word.
    EXPECT_NE(0xAAAAAAAAu, Data(3000 - ZSLMachine::FRAME_RESERVE));
}

TEST_F(ZSLMachineCallTest, BoundCallsInEveryForm) {
    using namespace zsltest;
    const std::array<ZMDWORD, 6> words = ArgumentWords();
    for (const ZSLTestCallForm &form : CallForms()) {
        for (int n = 0; n <= 6; ++n) {
            SCOPED_TRACE(testing::Message() << "operation " << form.operation << ", " << n << " arguments");
            program.ClearCode();
            // The operands are the arguments, the object for a method, the count and the callee's
            // address. A method with 2 arguments thus has 5 operands.
            program.EmitWord(ZSLOperationWord(form.operation, n + (form.method ? 3 : 2)));
            for (int k = 0; k < n; ++k)
                program.EmitWord(words[k]);
            if (form.method)
                program.EmitWord(Address(&g_Record));
            program.EmitWord(n);
            program.EmitWord(Address(form.callees[n]));
            // Clears what the previous call recorded, so that a call that never reaches its callee
            // can't pass on old values.
            ResetRecord();
            EXPECT_EQ(ZSL_STATE_HALTED, RunHalted());
            std::vector<ZMDWORD> stack = Stack();
            ASSERT_EQ(form.result == RESULT_NONE ? 0u : 1u, stack.size());
            ExpectCall(form, n, stack.empty() ? 0 : stack[0]);
        }
    }
}

TEST_F(ZSLMachineCallTest, MachineCodeRunsThroughTheEntryRoutine) {
    const unsigned char code[] = {
        0x8B, 0x79, 0x08,                         // mov edi,[ecx+8]
        0x8B, 0x71, 0x04,                         // mov esi,[ecx+4]
        0x8B, 0x29,                               // mov ebp,[ecx]
        0xC7, 0x07, 0x2A, 0x00, 0x00, 0x00,       // mov dword [edi],42
        0x83, 0xC7, 0x04,                         // add edi,4
        0xC7, 0x46, 0x04, 0x07, 0x00, 0x00, 0x00, // mov dword [esi+4],7
        0x31, 0xDB,                               // xor ebx,ebx
        0xC3,                                     // ret
    };
    // The word code would halt. The state expected below is RUNNING, which shows that the machine
    // code ran in its place.
    Op(ZSLOP_HALT);
    program.SetMachineCode(code, sizeof code);
    program.SetState(1);
    // Cleared so that the 7 found afterwards can only come from the machine code's store at
    // [esi+4].
    Data(1) = 0;
    EXPECT_EQ(ZSL_STATE_RUNNING, machine.Run(&program)) << "halting machine code only returns";
    EXPECT_EQ(std::vector<ZMDWORD>{42}, Stack()) << "the code's stack top is the machine's again";
    EXPECT_EQ(7u, Data(1)) << "the frame starts at the data base";
    EXPECT_EQ(1u, program.GetState());
}
