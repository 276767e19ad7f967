/*
 * Drives the operand stack without a script and checks both the assembly text it emits and its
 * bookkeeping of registers, x87 values and the run-time stack addressed through EDI. The fixture
 * gives the stack an emitter that records each line and then hands it to the real assembler, so a
 * test covers the wording and whether the line assembles. A test pushes entries, runs an
 * operation, and compares the recorded lines, the remaining entries and the register states.
 * Positions count from the top, with -1 as the topmost entry. Checking lines also clears them, so
 * each check covers the code since the previous one.
 */
#include "script/compiler/ZSLOperandStack.h"

#include "foundation/log/YxLogger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keeps every line the stack emits.
class RecordingEmitter : public ZSLEmitter {
public:
    // The line is recorded before the base class assembles it, so a refused line appears in both
    // vectors. The base result is returned unchanged, which lets the stack see the same outcome as
    // with a plain emitter.
    BOOL EmitLine(const char *iLine) override {
        lines.push_back(iLine);
        const BOOL assembled = ZSLEmitter::EmitLine(iLine);
        if (!assembled)
            refused.push_back(iLine);
        return assembled;
    }
    std::vector<std::string> lines;
    std::vector<std::string> refused;
};

// Collects the log texts of the code generator's category while the object lives. The listener is
// removed by name, so a copy's destructor would ask for the same removal again; that is why
// copying is deleted.
class DebugOutputRecorder {
public:
    DebugOutputRecorder() {
        YxLogger *logger = YxLogger::Instance();
        logger->RegisterListenerKind(kKind, Listener::Create);
        const int category = logger->RegisterCategory(ZSL_CODE_GENERATOR_LOG_CATEGORY);
        // The downcast relies on kKind having been registered with Listener::Create, so the
        // registration has to come before the attachment.
        m_Listener = static_cast<Listener *>(logger->AttachListener(kKind, kName, category));
    }
    ~DebugOutputRecorder() { YxLogger::Instance()->RemoveListener(kName); }
    DebugOutputRecorder(const DebugOutputRecorder &) = delete;
    DebugOutputRecorder &operator=(const DebugOutputRecorder &) = delete;
    const std::vector<std::string> &Texts() const { return m_Listener->texts; }

private:
    static constexpr ZMGUID kKind{0x25E1C0DE, 0x0057AC4B};
    static constexpr const char *kName = "operand stack test recorder";

    class Listener : public YxLogListener {
    public:
        using YxLogListener::YxLogListener;
        static YxLogListener *Create(const char *iName) { return new Listener(iName); }
        ZMGUID GetKind() const override { return kKind; }
        void Write(int, int, int, const char *, const char *iText) override { texts.push_back(iText); }
        std::vector<std::string> texts;
    };
    Listener *m_Listener;
};

class ZSLOperandStackTest : public ::testing::Test {
protected:
    ZSLOperandStackTest() : stack(emitter) {}

    // Clears lines but not refused: one line the assembler rejects fails this check and each later
    // one in the same test.
    void ExpectLines(const std::vector<std::string> &iExpected) {
        EXPECT_EQ(emitter.lines, iExpected);
        // Every line the stack writes must assemble.
        EXPECT_EQ(emitter.refused, std::vector<std::string>{});
        emitter.lines.clear();
    }
    void ExpectEntry(int iPosition, int iKind, int iValue) {
        const ZSLOperand entry = stack.Peek(iPosition);
        EXPECT_EQ(entry.kind, iKind) << "at " << iPosition;
        EXPECT_EQ(entry.value, iValue) << "at " << iPosition;
    }
    void ExpectWorkingRegisters(int iEax, int iEdx, int iEbx) {
        EXPECT_EQ(stack.RegisterState(ZSLOperandStack::kEax), iEax);
        EXPECT_EQ(stack.RegisterState(ZSLOperandStack::kEdx), iEdx);
        EXPECT_EQ(stack.RegisterState(ZSLOperandStack::kEbx), iEbx);
    }

    // Must stay declared before stack: members are constructed in declaration order, and the
    // stack's constructor receives the emitter.
    RecordingEmitter emitter;
    ZSLOperandStack stack;
};

TEST_F(ZSLOperandStackTest, StartsEmptyWithTheWorkingRegistersFree) {
    EXPECT_EQ(stack.Size(), 0);
    EXPECT_EQ(stack.Capacity(), 20);
    ExpectWorkingRegisters(REG_FREE, REG_FREE, REG_FREE);
    for (int r : {1, 4, 5, 6, 7})
        EXPECT_EQ(stack.RegisterState(r), REG_RESERVED) << r;
    EXPECT_EQ(stack.CountFree(), 3);
    // Twenty entries fit, the twenty-first makes the stack grow to 40, and Reset returns to the
    // initial capacity instead of keeping the larger one.
    for (int i = 0; i < 21; ++i)
        stack.PushConst(i);
    EXPECT_EQ(stack.Capacity(), 40);
    stack.Reset();
    EXPECT_EQ(stack.Size(), 0);
    EXPECT_EQ(stack.Capacity(), 20);
}

TEST_F(ZSLOperandStackTest, PeeksBelowTheBottomIntoTheRunTimeStack) {
    // Past the bottom entry, the value is the position plus the number of entries. With two
    // entries pushed, -3 gives -1, the top word of the run-time stack, and -5 gives -3.
    ExpectEntry(-1, OPND_STACK, -1);
    stack.PushConst(7);
    stack.PushLocal(2);
    ExpectEntry(-1, OPND_LOCAL, 2);
    ExpectEntry(-2, OPND_CONST, 7);
    ExpectEntry(-3, OPND_STACK, -1);
    ExpectEntry(-5, OPND_STACK, -3);
}

TEST_F(ZSLOperandStackTest, FlushesEveryKindOfEntryBottomFirst) {
    stack.PushConst(5);
    stack.PushLocal(3);
    stack.PushRegister(ZSLOperandStack::kEax);
    stack.PushFpu();
    // The constant is stored directly, but the local needs a scratch register, and EDX is taken
    // because an entry still holds EAX. Local 3 is read at 3 * 4 = 12, and EDI moves once at the
    // end by 4 * 4 = 16, so the stores use growing offsets from the old EDI.
    stack.Flush(ZSLOperandStack::kAll);
    ExpectLines({"MOV [EDI],5", "MOV EDX,[ESI+12]", "MOV [EDI + 4],EDX", "MOV [EDI + 8],EAX",
                 "FSTP [EDI + 12]", "ADD EDI,16"});
    EXPECT_EQ(stack.Size(), 0);
    EXPECT_EQ(stack.FpuCount(), 0);
    ExpectWorkingRegisters(REG_FREE, REG_FREE, REG_FREE);
}

TEST_F(ZSLOperandStackTest, BorrowsEcxWhenNoRegisterIsLeftForAFlush) {
    stack.Allocate(REG_TEMP);
    stack.Allocate(REG_TEMP);
    stack.Allocate(REG_TEMP);
    stack.PushLocal(1);
    stack.PushGlobal(2);
    stack.PushConst(-1);
    // All three working registers are taken as temporaries, so ECX is saved around the two copies
    // and restored afterwards. Only the lower two of the three entries are written, hence ADD
    // EDI,8.
    stack.Flush(2);
    ExpectLines({"PUSH ECX", "MOV ECX,[ESI+4]", "MOV [EDI],ECX", "MOV ECX,[EBP+8]", "MOV [EDI + 4],ECX",
                 "POP ECX", "ADD EDI,8"});
    // The rest moves down and keeps the register file.
    EXPECT_EQ(stack.Size(), 1);
    ExpectEntry(-1, OPND_CONST, -1);
    ExpectWorkingRegisters(REG_TEMP, REG_TEMP, REG_TEMP);
    EXPECT_EQ(stack.RegisterState(ZSLOperandStack::kEcx), REG_RESERVED);
}

TEST_F(ZSLOperandStackTest, FlushesAnX87ValueBelowTheTopThroughAnExchange) {
    stack.PushFpu();
    stack.PushFpu();
    stack.PushFpu();
    // The entries sit at ST2, ST1 and ST0 from bottom to top. The exchange puts the oldest on ST0,
    // where FSTP can store and pop it; the pop then lifts ST1 to ST0 and the former top from ST2
    // to ST1.
    stack.Flush(1);
    ExpectLines({"FXCH ST2", "FSTP [EDI]", "ADD EDI,4"});
    // The value that was on ST0 went to the flushed one's place.
    ExpectEntry(-1, OPND_FPU, 1);
    ExpectEntry(-2, OPND_FPU, 0);
    EXPECT_EQ(stack.FpuCount(), 2);
}

TEST_F(ZSLOperandStackTest, AllocatesEaxThenEdxThenEbxAndWarnsWhenNoneIsLeft) {
    DebugOutputRecorder debug;
    EXPECT_EQ(stack.Allocate(REG_TEMP), ZSLOperandStack::kEax);
    EXPECT_EQ(stack.Allocate(REG_HELD), ZSLOperandStack::kEdx);
    EXPECT_EQ(stack.Allocate(REG_TEMP), ZSLOperandStack::kEbx);
    EXPECT_EQ(stack.CountFree(), 0);
    // A failed scratch request is silent and leaves the translation valid, since a flush can fall
    // back on ECX. The same failure for REG_TEMP below logs a warning and marks the translation as
    // failed.
    EXPECT_EQ(stack.Allocate(REG_SCRATCH), -1);
    EXPECT_TRUE(debug.Texts().empty());
    EXPECT_FALSE(emitter.TranslationFailed());
    EXPECT_EQ(stack.Allocate(REG_TEMP), -1);
    EXPECT_EQ(debug.Texts(), std::vector<std::string>{"Warning no free register found..."});
    EXPECT_TRUE(emitter.TranslationFailed());
    // Loads that find no register emit nothing.
    EXPECT_EQ(stack.LoadConst(ZSLOperand{OPND_CONST, 5, 0}), -1);
    ExpectLines({});
    stack.Release(ZSLOperandStack::kEdx);
    // Releasing a reserved register has no effect; ECX must not become available to Allocate.
    stack.Release(ZSLOperandStack::kEcx);
    EXPECT_EQ(stack.RegisterState(ZSLOperandStack::kEcx), REG_RESERVED);
    EXPECT_EQ(stack.Allocate(REG_TEMP), ZSLOperandStack::kEdx);
}

TEST_F(ZSLOperandStackTest, KeepsLockedRegistersOutOfEveryChoice) {
    stack.Lock(ZSLOperandStack::kEax, TRUE);
    // Register -1, the value Allocate returns on failure, is accepted and changes nothing: the
    // count below drops only for EAX.
    stack.Lock(-1, TRUE);
    EXPECT_EQ(stack.CountFree(), 2);
    EXPECT_EQ(stack.Allocate(REG_TEMP), ZSLOperandStack::kEdx);
    stack.Lock(ZSLOperandStack::kEax, FALSE);
    EXPECT_EQ(stack.Allocate(REG_TEMP), ZSLOperandStack::kEax);
}

TEST_F(ZSLOperandStackTest, ReusesTheRingIndexCopyUntilItsRegisterIsNeeded) {
    EXPECT_EQ(stack.Allocate(REG_TEMP_INDEX), ZSLOperandStack::kEax);
    ExpectLines({"MOV EAX,[ECX + 20]"});
    EXPECT_EQ(stack.Allocate(REG_TEMP_INDEX), ZSLOperandStack::kEax);
    ExpectLines({});
    // The cached ring index still counts as free, because its register can be taken back at any
    // time without saving anything.
    EXPECT_EQ(stack.CountFree(), 3);
    // Locked, the copy is kept out of the next choice.
    stack.Lock(ZSLOperandStack::kEax, TRUE);
    EXPECT_EQ(stack.Allocate(REG_TEMP), ZSLOperandStack::kEdx);
    stack.Lock(ZSLOperandStack::kEax, FALSE);
    // EAX is unlocked again, yet EBX is chosen: a register that holds nothing is preferred to the
    // one with the index copy, which keeps the copy reusable for longer.
    EXPECT_EQ(stack.Allocate(REG_TEMP), ZSLOperandStack::kEbx);
    // No free register left: the copy is given up.
    EXPECT_EQ(stack.Allocate(REG_TEMP), ZSLOperandStack::kEax);
    EXPECT_EQ(stack.RegisterState(ZSLOperandStack::kEax), REG_TEMP);
}

TEST_F(ZSLOperandStackTest, PopsFreeRegistersAndRaiseTheX87Stack) {
    stack.PushRegister(ZSLOperandStack::kEbx);
    stack.PushFpu();
    stack.PushFpu();
    stack.PushRegister(ZSLOperandStack::kEdx);
    ExpectWorkingRegisters(REG_FREE, REG_HELD, REG_HELD);
    ExpectEntry(-2, OPND_FPU, 0);
    ExpectEntry(-3, OPND_FPU, 1);
    stack.Pop(2);
    ExpectWorkingRegisters(REG_FREE, REG_FREE, REG_HELD);
    ExpectEntry(-1, OPND_FPU, 0);
    EXPECT_EQ(stack.FpuCount(), 1);
    // Popping more entries than there are empties the stack and stops there. Pops only update the
    // bookkeeping, so no line is emitted.
    stack.Pop(5);
    EXPECT_EQ(stack.Size(), 0);
    ExpectWorkingRegisters(REG_FREE, REG_FREE, REG_FREE);
    ExpectLines({});
}

TEST_F(ZSLOperandStackTest, FlushesFromTheBottomUntilEnoughRegistersAreFree) {
    stack.PushRegister(ZSLOperandStack::kEax);
    stack.PushConst(9);
    stack.PushRegister(ZSLOperandStack::kEdx);
    stack.PushRegister(ZSLOperandStack::kEbx);
    ZSLOperand top = stack.Peek(-1);
    ZSLOperand below = stack.Peek(-2);
    // Flushing EAX frees one register, the constant frees none but lies in the way, and EDX frees
    // the second, so EBX stays. The operands passed in are rewritten to match: below held EDX and
    // now names the top word of the run-time stack.
    stack.EnsureRegisters(2, &top, &below);
    ExpectLines({"MOV [EDI],EAX", "MOV [EDI + 4],9", "MOV [EDI + 8],EDX", "ADD EDI,12"});
    EXPECT_EQ(top.kind, OPND_REG);
    EXPECT_EQ(top.value, ZSLOperandStack::kEbx);
    EXPECT_EQ(below.kind, OPND_STACK);
    EXPECT_EQ(below.value, -1);
    // Two registers are already free. A request for four exceeds the three working registers and
    // is ignored instead of flushing everything for nothing.
    stack.EnsureRegisters(2);
    stack.EnsureRegisters(4);
    stack.EnsureRegisters(0);
    ExpectLines({});
}

TEST_F(ZSLOperandStackTest, KeepsAtMostSevenValuesOnTheX87Stack) {
    stack.PushConst(1);
    stack.PushLocal(2);
    for (int i = 0; i < 7; ++i)
        stack.PushFpu();
    stack.EnsureFpu(7);
    ExpectLines({});
    // Entries leave from the bottom, so the constant and the local go first although they hold no
    // x87 value; the oldest x87 value at ST6 follows.
    stack.EnsureFpu(1);
    ExpectLines(
        {"MOV [EDI],1", "MOV EAX,[ESI+8]", "MOV [EDI + 4],EAX", "FXCH ST6", "FSTP [EDI + 8]", "ADD EDI,12"});
    EXPECT_EQ(stack.FpuCount(), 6);
    ASSERT_EQ(stack.Size(), 6);
    // Bottom to top, the depths left after the exchange were 5, 4, 3, 2, 1 and 6, the last being
    // the former top. The pop lowers each by one.
    const int depths[] = {4, 3, 2, 1, 0, 5};
    for (int i = 0; i < 6; ++i)
        ExpectEntry(i - 6, OPND_FPU, depths[i]);
}

TEST_F(ZSLOperandStackTest, FreesTheRegistersADivisionNeeds) {
    stack.PushConst(4);
    stack.PushRegister(ZSLOperandStack::kEax);
    stack.PushRegister(ZSLOperandStack::kEdx);
    stack.PushLocal(2);
    // Everything up to the highest entry that holds EAX or EDX is flushed, including the constant
    // beneath them. The local above them can stay.
    stack.FreeRegisters(ZSLOperandStack::kEax, ZSLOperandStack::kEdx);
    ExpectLines({"MOV [EDI],4", "MOV [EDI + 4],EAX", "MOV [EDI + 8],EDX", "ADD EDI,12"});
    ExpectEntry(-1, OPND_LOCAL, 2);
    ExpectWorkingRegisters(REG_FREE, REG_FREE, REG_FREE);
}

TEST_F(ZSLOperandStackTest, KeepsTheRegistersToFreeOutOfTheFlushScratch) {
    stack.PushLocal(1);
    stack.PushRegister(ZSLOperandStack::kEdx);
    stack.PushConst(6);
    ZSLOperand top = stack.Peek(-1);
    // EAX is free at this point, but it is one of the registers being cleared, so the copy of the
    // local goes through EBX.
    stack.FreeRegisters(ZSLOperandStack::kEax, ZSLOperandStack::kEdx, &top);
    ExpectLines({"MOV EBX,[ESI+4]", "MOV [EDI],EBX", "MOV [EDI + 4],EDX", "ADD EDI,8"});
    EXPECT_EQ(top.kind, OPND_CONST);
    ExpectWorkingRegisters(REG_FREE, REG_FREE, REG_FREE);
    // Both usable: nothing to flush.
    stack.FreeRegisters(ZSLOperandStack::kEax, -1);
    ExpectLines({});
}

TEST_F(ZSLOperandStackTest, LoadsValuesIntoTemporaries) {
    int popped = 0;
    // With TRUE the load also drops the word from the run-time stack, hence the SUB.
    EXPECT_EQ(stack.LoadFromStack(stack.Peek(-1), TRUE), ZSLOperandStack::kEax);
    EXPECT_EQ(stack.LoadConst(ZSLOperand{OPND_CONST, -7, 0}), ZSLOperandStack::kEdx);
    EXPECT_EQ(stack.LoadLocal(ZSLOperand{OPND_LOCAL, 3, 0}), ZSLOperandStack::kEbx);
    ExpectLines({"MOV\tEAX,[EDI-4]", "SUB EDI,4", "MOV\tEDX,-7", "MOV\tEBX,[ESI+12]"});
    stack.Release(ZSLOperandStack::kEdx);
    // LoadAny emits no SUB for a run-time stack operand; it adds the four bytes to popped and
    // leaves the adjustment to its caller. The global load below leaves the total at 4.
    EXPECT_EQ(stack.LoadAny(ZSLOperand{OPND_STACK, -2, 0}, &popped), ZSLOperandStack::kEdx);
    EXPECT_EQ(popped, 4);
    stack.Release(ZSLOperandStack::kEdx);
    EXPECT_EQ(stack.LoadAny(ZSLOperand{OPND_GLOBAL, 5, 0}, &popped), ZSLOperandStack::kEdx);
    ExpectLines({"MOV\tEDX,[EDI-8]", "MOV\tEDX,[EBP+20]"});
    // A register operand is returned as it is, even a reserved one, without a copy. An x87 operand
    // cannot be loaded this way and gives -1.
    EXPECT_EQ(stack.LoadAny(ZSLOperand{OPND_REG, ZSLOperandStack::kEbp, 0}, &popped), ZSLOperandStack::kEbp);
    EXPECT_EQ(stack.LoadAny(ZSLOperand{OPND_FPU, 0, 0}, &popped), -1);
    EXPECT_EQ(popped, 4);
    ExpectLines({});
}

TEST_F(ZSLOperandStackTest, MovesX87ValuesForTemplatesAndCalls) {
    stack.PushFpu();
    stack.PushConst(3);
    stack.PushFpu();
    stack.PushFpu();
    ZSLOperand oldest = stack.Peek(-4);
    // Entries keep their places while the depths trade: the oldest goes from ST2 to ST0 and the
    // top entry from ST0 to ST2. The caller's operand is updated too.
    stack.FpuToTop(oldest);
    ExpectLines({"FXCH ST2"});
    EXPECT_EQ(oldest.value, 0);
    ExpectEntry(-4, OPND_FPU, 0);
    ExpectEntry(-1, OPND_FPU, 2);
    // The entry on ST0 is only marked as popped and stays on the operand stack, while the other
    // two depths drop by one. No instruction is emitted for this.
    stack.FpuPopForCall();
    ExpectEntry(-4, OPND_FPU_POPPED, 0);
    ExpectEntry(-1, OPND_FPU, 1);
    ExpectEntry(-2, OPND_FPU, 0);
    EXPECT_EQ(stack.FpuCount(), 2);
    stack.SwapTop();
    ExpectEntry(-1, OPND_FPU, 0);
    ExpectEntry(-2, OPND_FPU, 1);
    // The popped entry no longer counts as an x87 value, so removing all four entries brings the
    // count to 0 and not below.
    stack.Pop(4);
    EXPECT_EQ(stack.FpuCount(), 0);
    stack.SwapTop();
    ExpectLines({});
}

} // namespace
