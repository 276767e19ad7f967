#pragma once
// The compile-time image of the top of the word-code machine's operand
// stack while it is translated to machine code: each entry says where its
// value lives (a constant, a frame or data-area word, a register or a place
// on the x87 stack), so that templates move values only where they must.
// Entries that no longer fit in registers, and every entry at jump targets,
// calls and returns, are written to the run-time stack (flushed).
//
// Generated code keeps the run-time stack top in edi (the top value at
// [edi-4]), the frame in esi, the data area in ebp and the machine in ecx.

#include "script/compiler/ZSLEmitter.h"
#include "script/compiler/ZSLMachine.h"

enum ZSLOperandKind {
    OPND_STACK = 0,
    OPND_CONST = 1,
    OPND_LOCAL = 2,
    OPND_GLOBAL = 3,
    OPND_REG = 5,
    OPND_FPU = 7,
    OPND_FPU_POPPED = 9,
};

struct ZSLOperand {
    int kind;
    // Word index, constant, register number or x87 depth, by kind.
    int value;
    int spare;
};

enum ZSLRegisterState {
    REG_FREE = 0,
    REG_HELD = 1,
    REG_TEMP = 2,
    REG_RESERVED = 4,
    REG_SCRATCH = 8,
    REG_TEMP_INDEX = 0x200,
    REG_LOCKED = 0x8000,
};

// The log category of the debugger output that reports a translation that
// ran out of registers.
constexpr const char *ZSL_CODE_GENERATOR_LOG_CATEGORY = "Script Code Generator";

class ZSLOperandStack {
public:
    static constexpr int kEax = 0;
    static constexpr int kEcx = 1;
    static constexpr int kEdx = 2;
    static constexpr int kEbx = 3;
    static constexpr int kEbp = 5;
    // Complete flush.
    static constexpr int kAll = 0x10000;

    explicit ZSLOperandStack(ZSLEmitter &iEmitter);
    ZSLOperandStack(const ZSLOperandStack &) = delete;
    ZSLOperandStack &operator=(const ZSLOperandStack &) = delete;

    void Reset();
    int Size() const { return m_Entries.Size(); }
    int Capacity() const { return m_Entries.Capacity(); }
    // -1 is the top; positions below the bottom name run-time stack words.
    ZSLOperand Peek(int iPosition) const;
    void Pop(int iCount);
    void PushConst(int iValue) { Push(OPND_CONST, iValue); }
    void PushLocal(int iIndex) { Push(OPND_LOCAL, iIndex); }
    void PushGlobal(int iIndex) { Push(OPND_GLOBAL, iIndex); }
    void PushRegister(int iRegister);
    // A register holding the address of a data or frame word: iWord (see
    // WordTag) names the word for the templates that update it.
    void PushAddress(int iRegister, int iWord);
    // The template has just loaded a value onto ST0.
    void PushFpu();

    // A register number, or -1 when none is left.
    int Allocate(int iUse);
    void Release(int iRegister);
    void Lock(int iRegister, BOOL iOn);
    int CountFree() const;
    int RegisterState(int iRegister) const { return m_Registers[iRegister & 7]; }
    int FpuCount() const { return m_FpuCount; }

    // Writes the iCount oldest entries to the run-time stack.
    void Flush(int iCount);
    // Make room for iCount registers or x87 places, then refresh the
    // template's copies of the top entries (null copies are skipped).
    void EnsureRegisters(int iCount, ZSLOperand *ioTop1 = nullptr, ZSLOperand *ioTop2 = nullptr,
                         ZSLOperand *ioTop3 = nullptr);
    void EnsureFpu(int iCount);
    // Makes both registers usable; iRegister2 -1 stands for iRegister1.
    void FreeRegisters(int iRegister1, int iRegister2, ZSLOperand *ioTop1 = nullptr,
                       ZSLOperand *ioTop2 = nullptr, ZSLOperand *ioTop3 = nullptr);

    // Loads into a new temporary register and return its number (-1 when
    // none could be had).
    int LoadFromStack(const ZSLOperand &iEntry, BOOL iPop);
    int LoadConst(const ZSLOperand &iEntry);
    int LoadLocal(const ZSLOperand &iEntry);
    int LoadGlobal(const ZSLOperand &iEntry);
    // Run-time stack words are loaded without pop: their 4 bytes are added
    // to ioPoppedBytes for the caller's one "sub edi".
    int LoadAny(const ZSLOperand &iEntry, int *ioPoppedBytes);

    // Brings the entry's x87 value to ST0; the copy follows it.
    void FpuToTop(ZSLOperand &ioEntry);
    // The call template has just stored ST0 with FSTP.
    void FpuPopForCall();
    void SwapTop();

    // The word tag of data word (iGlobal) or frame word iIndex: equal tags
    // name one address, 0 names none.
    static int WordTag(BOOL iGlobal, int iIndex);
    // A copy of a data or frame word's value, kept on the x87 stack beside
    // the entries after a float update of the word, so that the next update
    // need not wait for the word to come back from memory. The word in
    // memory is always written as well; the copy must equal it, and goes as
    // soon as anything may write memory or leave the straight line of code.
    // The template has just left ST0, equal to the word iTag, on the stack.
    void KeepCopy(int iTag);
    // The copy's x87 depth when it is the word iTag's, else -1.
    int CopyDepth(int iTag) const;
    BOOL HasCopy() const { return m_Copy.kind == OPND_FPU; }
    int CopyTag() const { return HasCopy() ? m_Copy.spare : 0; }
    void CopyToTop() { FpuToTop(m_Copy); }
    // Pops the copy off the x87 stack.
    void DropCopy();

private:
    void Push(int iKind, int iValue);
    void ResetRegisters();
    BOOL IsUsable(int iRegister) const;
    int LoadInto(const char *iPattern, int iValue);
    void Refresh(ZSLOperand *ioTop1, ZSLOperand *ioTop2, ZSLOperand *ioTop3) const;
    void ShiftFpu(int iDelta, const ZSLOperand *iExcept);
    void FlushEntry(int iIndex, int iOffset, BOOL &ioEcxSaved);
    void Store(const char *iAtTop, const char *iAtOffset, int iOffset, int iValue);

    ZSLEmitter &m_Emitter;
    XArray<ZSLOperand> m_Entries;
    int m_Registers[8];
    int m_FpuCount = 0;
    // OPND_FPU with the word tag in spare while there is a copy.
    ZSLOperand m_Copy = {OPND_STACK, 0, 0};
};
