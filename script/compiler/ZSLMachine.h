#pragma once
// The machine that runs word code: a stack machine over a data area (globals
// from word 0 up, shared and static variables at the top, call frames
// between), an operand stack and a ring of scratch words. Machine code of
// release-mode programs runs on the same object and reads its fields at
// fixed offsets, which is why their order and sizes never change.

#include "script/compiler/ZSLOperation.h"

class ZSLProgram;
class ZSLMachine;

// States: any value with bit 1 set ends a run.
constexpr ZMDWORD ZSL_STATE_RUNNING = 1;
constexpr ZMDWORD ZSL_STATE_HALTED = 0x80000002;
// A call would have left too little of the data area for its frame.
constexpr ZMDWORD ZSL_STATE_DATA_EXHAUSTED = 10;
// Integer division or remainder by 0, or of -2147483648 by -1.
constexpr ZMDWORD ZSL_STATE_DIVIDE_FAULT = 14;
// A load, store or copy through an address of the null page (a null
// reference or text, plus a small offset).
constexpr ZMDWORD ZSL_STATE_NULL_ADDRESS = 26;

// Byte offsets of the machine's fields that machine code reads and writes
// through ecx.
constexpr int ZSL_MACHINE_DATA_OFFSET = 0;
constexpr int ZSL_MACHINE_FRAME_OFFSET = 4;
constexpr int ZSL_MACHINE_STACK_TOP_OFFSET = 8;
constexpr int ZSL_MACHINE_SWITCH_OFFSET = 16;
constexpr int ZSL_MACHINE_RING_INDEX_OFFSET = 20;
constexpr int ZSL_MACHINE_RING_OFFSET = 24;
constexpr int ZSL_MACHINE_NATIVE_ENTRY_OFFSET = 4124;
// The entry routine's stack pointer where the call into machine code keeps
// its return: loading it and returning ends a run from any depth.
constexpr int ZSL_MACHINE_NATIVE_STACK_OFFSET = 4128;
// The highest frame address a script call may start a frame at.
constexpr int ZSL_MACHINE_FRAME_LIMIT_OFFSET = 4132;
// x87 control words: the caller's (bound functions run under it), the one
// script code computes under, and that one truncating.
constexpr int ZSL_MACHINE_HOST_CONTROL_OFFSET = 4136;
constexpr int ZSL_MACHINE_SCRIPT_CONTROL_OFFSET = 4140;
constexpr int ZSL_MACHINE_TRUNCATE_CONTROL_OFFSET = 4144;
constexpr int ZSL_MACHINE_STATE_OFFSET = 4148;

// Script code computes in single precision, rounding to nearest, with every
// exception masked, so that each x87 operation rounds as one float
// operation of the interpreter does; conversions to int truncate.
constexpr ZMDWORD ZSL_SCRIPT_FPU_CONTROL_WORD = 0x007F;
constexpr ZMDWORD ZSL_TRUNCATE_FPU_CONTROL_WORD = 0x0C7F;

// Runs one operation; one handler may serve several operations.
typedef void (*ZSLHandler)(ZSLMachine &ioMachine, ZMDWORD iOperation);

class ZSLMachine {
public:
    static constexpr int RING_SIZE = 1025;
    static constexpr int DEFAULT_STACK_SIZE = 1024;
    static constexpr int DEFAULT_DATA_SIZE = 0x40000;
    // Words a call keeps free beyond its frame's start.
    static constexpr int FRAME_RESERVE = 1024;

    ZSLMachine();
    ~ZSLMachine();
    ZSLMachine(const ZSLMachine &) = delete;
    ZSLMachine &operator=(const ZSLMachine &) = delete;

    // Sizes in words; a size that is not positive asks for the default.
    // TRUE when either area was allocated anew (its words not cleared).
    BOOL SetSizes(int iStackSize, int iDataSize);
    ZMDWORD *GetData() const { return m_Data; }
    int GetDataSize() const { return m_DataSize; }
    int GetStackSize() const { return m_StackSize; }
    // Counts the data areas allocated: equal counts, the same area.
    ZMDWORD GetDataVersion() const { return m_DataVersion; }
    // The lowest word that frames must keep clear of, with the frame reserve
    // below it; the shared store gives its lowest variable. Set to the data
    // size whenever the data area is allocated.
    void SetDataLimit(int iWord) { m_DataLimit = iWord; }
    int GetDataLimit() const { return m_DataLimit; }
    // Mode 0 makes word iIndex the reference slot of the object at the next
    // word and returns that word's address; mode 1 returns it without
    // writing; other modes give word iIndex.
    ZMDWORD *SlotAddress(int iIndex, int iMode);

    // The final state.
    ZMDWORD Run(ZSLProgram *iProgram);
    // The operand stack as the run left it.
    const ZMDWORD *GetStackBase() const { return m_StackBase; }
    const ZMDWORD *GetStackTop() const { return m_StackTop; }
    // The ring of scratch words, RING_SIZE of them.
    const ZMDWORD *GetRing() const { return m_Ring; }

private:
    // Fills the handlers (ZSLMachineOperations.cpp).
    void InitHandlers();

    // Operand stack and frame access for the handlers.
    void Push(ZMDWORD iValue) { *m_StackTop++ = iValue; }
    ZMDWORD Pop() { return *--m_StackTop; }
    ZMDWORD &Top() { return m_StackTop[-1]; }
    ZMDWORD *Frame(ZMDWORD iIndex) { return m_Frame + iIndex; }
    ZMDWORD *DataWord(ZMDWORD iIndex) { return m_Data + iIndex; }
    void Stop(ZMDWORD iState) { m_State = iState; }
    void JumpTo(ZMDWORD iTarget) { m_Instruction = m_CodeBase + iTarget; }

    // Calls save the return address and the code base at frame words s and
    // s + 1 and start the callee's frame after them.
    BOOL EnterFrame(ZMDWORD iExtent);
    void Call();
    void CallFar();
    void Return();
    void CallBound(ZMDWORD iOperation);
    void Halt();

    // Read by machine code at the ZSL_MACHINE_*_OFFSET offsets.
    ZMDWORD *m_Data = nullptr;
    ZMDWORD *m_Frame = nullptr;
    ZMDWORD *m_StackTop = nullptr;
    ZMDWORD *m_StackBase = nullptr;
    ZMDWORD m_Switch = 0;
    ZMDWORD m_RingIndex = 0;
    ZMDWORD m_Ring[RING_SIZE] = {};
    const void *m_NativeEntry = nullptr;
    ZMDWORD m_NativeStack = 0;
    ZMDWORD m_FrameLimit = 0;
    ZMDWORD m_HostControlWord = 0;
    ZMDWORD m_ScriptControlWord = ZSL_SCRIPT_FPU_CONTROL_WORD;
    ZMDWORD m_TruncateControlWord = ZSL_TRUNCATE_FPU_CONTROL_WORD;
    ZMDWORD m_State = 0;

    ZSLHandler m_Handlers[ZSLOP_COUNT] = {};
    int m_StackSize = 0;
    int m_DataSize = 0;
    ZSLProgram *m_Program = nullptr;
    const ZMDWORD *m_CodeBase = nullptr;
    const ZMDWORD *m_Instruction = nullptr;
    int m_DataLimit = 0;
    ZMDWORD m_DataVersion = 0;
};
