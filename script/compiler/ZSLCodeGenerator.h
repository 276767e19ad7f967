#pragma once
// The native code generator: translates a release-mode program's word code,
// operation by operation, into IA-32 machine code that runs on the same
// machine object as the interpreter and leaves the same memory behind.
//
// Generated code keeps the machine in ecx, the data area in ebp, the frame
// in esi and the operand stack top in edi; eax, edx and ebx and the x87
// stack hold the values the operand stack image (ZSLOperandStack) tracks.
// Script calls keep their return address on the processor stack, so a
// callee's frame starts two words lower than in the interpreter; the
// operations that store call arguments account for that.
//
// A translation that runs out of registers, or meets a form it cannot
// translate, leaves the program without machine code: it is interpreted.

#include "script/compiler/ZSLEmitter.h"
#include "script/compiler/ZSLOperandStack.h"
#include "script/compiler/ZSLOperation.h"

class ZSLCodeGenerator;
class ZSLCompiler;
class ZSLProgram;

// One operation of the word code being translated.
struct ZSLInstruction {
    const ZMDWORD *word;
    int operation;
    int operandCount;
    int flags;
};

enum ZSLInstructionFlags {
    ZSL_INSTRUCTION_JUMP_TARGET = 1,
    ZSL_INSTRUCTION_FUNCTION_START = 2,
};

// Emits one operation's code; one template may serve several operations.
typedef void (*ZSLTemplate)(ZSLCodeGenerator &ioGenerator, int iOperation);

class ZSLCodeGenerator : public ZSLEmitter {
public:
    ZSLCodeGenerator();
    ~ZSLCodeGenerator() override;

    void SetCompiler(ZSLCompiler *iCompiler) { m_Compiler = iCompiler; }
    ZSLCompiler *GetCompiler() const { return m_Compiler; }
    void InitTemplates();
    // Afterwards the program holds the machine code and its functions'
    // offsets, unless the translation failed; an empty word code gives none.
    void Generate(ZSLProgram &ioProgram);

    // ZSLOP_CALL, ZSLOP_CALL_FAR, ZSLOP_FREE_FRAME.
    void EmitScriptCall(int iOperation);
    // Operations 78 to 89.
    void EmitBoundCall(int iOperation);
    // A bound method registered as virtual is a jump to a stub that loads
    // the object's table and jumps through a slot; oSlot gets the slot number.
    static BOOL IsVirtualCallThunk(const void *iFunction, int *oSlot);

    // For the templates.
    ZSLOperandStack &Operands() { return m_Operands; }
    ZSLProgram *GetProgram() const { return m_Program; }
    // The operation that follows the current one when a template may merge
    // it (it is neither a jump target nor a function start), else -1.
    int MergeableNext() const;
    // The jump target of the following record (its last inline operand).
    int NextJumpTarget() const;
    // The current template has emitted the following record's code.
    void SkipNext() { ++m_Cursor; }
    // Every value goes to the run-time stack and the register file is free.
    void FlushAll();
    // Every entry below the top iKeep goes to the run-time stack.
    void FlushBelow(int iKeep);
    // Frame and data words below the top iOperands entries are read when
    // they are used: before a template writes memory they go to the
    // run-time stack, so that they keep the value they had when pushed.
    void KeepPendingLoads(int iOperands);
    // Emits a 32-bit relative jump to a word-code position.
    void EmitJump(const char *iPattern, int iTarget);
    // Whether float comparisons may use FCOMIP (conditional moves present).
    BOOL UsesFcomip() const { return m_Fcomip; }
    // A line that does not assemble would leave a hole in the code: the
    // translation is abandoned instead.
    BOOL EmitLine(const char *iLine) override;

private:
    void BuildInstructions(const XArray<ZMDWORD> &iCode);
    void TranslateInstructions(const XArray<ZMDWORD> &iCode, XArray<int> &ioMap);
    BOOL KeepsCopy(int iOperation) const;
    BOOL UpdatesCopy() const;
    void EmitFrameCheck();
    void EmitFarTarget(const ZMDWORD *iWord);
    void LoadBoundFunction(BOOL iMethod, const void *iFunction, int *oRegister, int *oSlot, int *ioCounted);
    int PushBoundArguments(int iCount, int iBelow);

    ZSLProgram *m_Program = nullptr;
    int m_Cursor = 0;
    XArray<ZSLInstruction> m_Instructions;
    ZSLCompiler *m_Compiler = nullptr;
    ZSLTemplate m_Templates[ZSLOP_COUNT] = {};
    ZSLOperandStack m_Operands;
    // The word-code position standing for the shared end of a run that a
    // call would overflow the data area in: one past the last word.
    int m_ExitPosition = 0;
    BOOL m_ExitUsed = FALSE;
    BOOL m_Fcomip = FALSE;
};
