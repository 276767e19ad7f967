/*
 * Runs a program's word code, or enters its machine code when it has some, on areas that SetSizes
 * must have allocated first. Run resets the stack, the frame and the scratch index but not the
 * data words, then fetches operations, pushes their inline operands and calls their handlers until
 * a state with bit 1 set ends the loop. Calls keep their saved words in the data area between
 * frames, and CallBound passes operand words to host functions.
 */
#include "script/compiler/ZSLMachine.h"

#include "script/compiler/ZSLCallNative.h"
#include "script/compiler/ZSLProgram.h"

#include <cstddef>
#include <cstdint>

namespace {

// Allocates iSize words for a size that differs from ioSize (iDefault when
// not positive); TRUE when it did.
BOOL Reallocate(ZMDWORD *&ioBase, int &ioSize, int iSize, int iDefault) {
    if (iSize == ioSize)
        return FALSE;
    ioSize = iSize > 0 ? iSize : iDefault;
    delete[] ioBase;
    ioBase = new ZMDWORD[ioSize];
    return TRUE;
}

} // namespace

ZSLMachine::ZSLMachine() {
    // Machine code addresses these fields by offset.
    static_assert(offsetof(ZSLMachine, m_Data) == ZSL_MACHINE_DATA_OFFSET &&
                  offsetof(ZSLMachine, m_Frame) == ZSL_MACHINE_FRAME_OFFSET &&
                  offsetof(ZSLMachine, m_StackTop) == ZSL_MACHINE_STACK_TOP_OFFSET &&
                  offsetof(ZSLMachine, m_Switch) == ZSL_MACHINE_SWITCH_OFFSET &&
                  offsetof(ZSLMachine, m_RingIndex) == ZSL_MACHINE_RING_INDEX_OFFSET &&
                  offsetof(ZSLMachine, m_Ring) == ZSL_MACHINE_RING_OFFSET &&
                  offsetof(ZSLMachine, m_NativeEntry) == ZSL_MACHINE_NATIVE_ENTRY_OFFSET &&
                  offsetof(ZSLMachine, m_NativeStack) == ZSL_MACHINE_NATIVE_STACK_OFFSET &&
                  offsetof(ZSLMachine, m_FrameLimit) == ZSL_MACHINE_FRAME_LIMIT_OFFSET &&
                  offsetof(ZSLMachine, m_HostControlWord) == ZSL_MACHINE_HOST_CONTROL_OFFSET &&
                  offsetof(ZSLMachine, m_ScriptControlWord) == ZSL_MACHINE_SCRIPT_CONTROL_OFFSET &&
                  offsetof(ZSLMachine, m_TruncateControlWord) == ZSL_MACHINE_TRUNCATE_CONTROL_OFFSET &&
                  offsetof(ZSLMachine, m_State) == ZSL_MACHINE_STATE_OFFSET);
    InitHandlers();
}

ZSLMachine::~ZSLMachine() {
    delete[] m_StackBase;
    delete[] m_Data;
}

BOOL ZSLMachine::SetSizes(int iStackSize, int iDataSize) {
    BOOL stack = Reallocate(m_StackBase, m_StackSize, iStackSize, DEFAULT_STACK_SIZE);
    if (stack)
        m_StackTop = m_StackBase;
    BOOL data = Reallocate(m_Data, m_DataSize, iDataSize, DEFAULT_DATA_SIZE);
    if (data) {
        m_Frame = m_Data;
        // A limit set for the old area no longer applies; whoever lowered it has to set it again.
        m_DataLimit = m_DataSize;
        ++m_DataVersion;
    }
    return stack || data;
}

ZMDWORD *ZSLMachine::SlotAddress(int iIndex, int iMode) {
    ZMDWORD *slot = m_Data + iIndex;
    // Mode 0 with index 10 writes the address of word 11 into word 10.
    if (iMode == 0)
        *slot = reinterpret_cast<ZMDWORD>(slot + 1);
    return iMode == 0 || iMode == 1 ? slot + 1 : slot;
}

ZMDWORD ZSLMachine::Run(ZSLProgram *iProgram) {
    m_Program = iProgram;
    m_CodeBase = m_Instruction = iProgram->GetCode().Begin();
    m_State = ZSL_STATE_RUNNING;
    m_RingIndex = 0;
    m_StackTop = m_StackBase;
    m_Frame = m_Data;
    if (iProgram->GetMachineCode()) {
        m_NativeEntry = iProgram->GetMachineCode();
        // A native callee's frame starts where the interpreter keeps its
        // saved words: the same bound holds for it.
        const long long limit = m_DataLimit - static_cast<long long>(FRAME_RESERVE);
        // Words become bytes here: a data limit of 262144 words lets frames start up to word
        // 261120. With less than the reserve the field is 0, lower than any frame address.
        m_FrameLimit = limit < 0 ? 0 : static_cast<ZMDWORD>(reinterpret_cast<uintptr_t>(m_Data) + 4 * limit);
        ZSLEntryThunk(this);
        return m_State;
    }
    // Without word code there is nothing to run: it ends as HALT would.
    if (iProgram->CodeSize() == 0) {
        Halt();
        return m_State;
    }
    while (!(m_State & 2)) {
        // The low half selects the handler, the high half counts the operand words that follow:
        // 0x00020005 pushes two words and runs handler 5, with m_Instruction already past them.
        ZMDWORD operation = *m_Instruction++;
        for (ZMDWORD count = operation >> 16; count > 0; --count)
            Push(*m_Instruction++);
        m_Handlers[operation & 0xFFFF](*this, operation & 0xFFFF);
    }
    return m_State;
}

BOOL ZSLMachine::EnterFrame(ZMDWORD iExtent) {
    long long frame = m_Frame - m_Data;
    // The sum is 64-bit, so a huge extent is refused rather than wrapped. Frame 100 with extent 20
    // saves at words 120 and 121 and puts the callee at 122.
    if (frame + iExtent + FRAME_RESERVE > m_DataLimit) {
        Stop(ZSL_STATE_DATA_EXHAUSTED);
        return FALSE;
    }
    m_Frame[iExtent] = reinterpret_cast<ZMDWORD>(m_Instruction);
    m_Frame[iExtent + 1] = reinterpret_cast<ZMDWORD>(m_CodeBase);
    m_Frame += iExtent + 2;
    return TRUE;
}

void ZSLMachine::Call() {
    if (!EnterFrame(m_StackTop[-2]))
        return;
    // EnterFrame has to save m_Instruction before the jump changes it; the operands are popped
    // only after a successful entry.
    JumpTo(m_StackTop[-1]);
    m_StackTop -= 2;
}

void ZSLMachine::CallFar() {
    if (!EnterFrame(m_StackTop[-3]))
        return;
    // The target is an absolute address, but jumps in the callee count from its own code base, so
    // both change together.
    m_CodeBase = reinterpret_cast<ZSLProgram *>(m_StackTop[-2])->GetCode().Begin();
    m_Instruction = reinterpret_cast<const ZMDWORD *>(m_StackTop[-1]);
    m_StackTop -= 3;
}

void ZSLMachine::Return() {
    // This leaves the frame at the saved words, still the extent beyond the caller's;
    // ZSLOP_FREE_FRAME takes that off.
    m_Frame -= 2;
    m_Instruction = reinterpret_cast<const ZMDWORD *>(m_Frame[0]);
    m_CodeBase = reinterpret_cast<const ZMDWORD *>(m_Frame[1]);
}

void ZSLMachine::Halt() {
    Stop(ZSL_STATE_HALTED);
    m_Program->SetState(m_Program->GetState() & ~1u);
}

// Operations 78 to 89 in order: plain, then methods, each without a
// result, with an int and with a float result; the callee-cleanup half
// repeats them, which the call routine's restoring of esp makes no
// different here.
void ZSLMachine::CallBound(ZMDWORD iOperation) {
    // Operation 82 has form 4: remainder 1 by 3 means an int result, remainder 4 by 6 a method,
    // whose object lies under the count.
    const ZMDWORD form = iOperation - ZSLOP_NATIVE;
    const ZMDWORD result = form % 3;
    const void *function = reinterpret_cast<const void *>(Pop());
    ZMDWORD count = Pop();
    void *object = form % 6 >= 3 ? reinterpret_cast<void *>(Pop()) : nullptr;
    m_StackTop -= count;
    ZMDWORD value = ZSLCallNative(function, m_StackTop, count, object, result == 2);
    if (result != 0)
        Push(value);
}
