#pragma once
// What the instruction templates share: their tables and small helpers for
// the operand kinds of the operand stack image.

#include "script/compiler/ZSLCodeGenerator.h"

// Data movement, memory and control flow.
void ZSLFillDataTemplates(ZSLTemplate *ioTable);
// Arithmetic, comparisons, logic and conversions.
void ZSLFillArithmeticTemplates(ZSLTemplate *ioTable);

namespace zslgen {

inline BOOL IsStack(const ZSLOperand &iEntry) {
    return iEntry.kind == OPND_STACK;
}
inline BOOL IsConst(const ZSLOperand &iEntry) {
    return iEntry.kind == OPND_CONST;
}
inline BOOL IsRegister(const ZSLOperand &iEntry) {
    return iEntry.kind == OPND_REG;
}
inline BOOL IsFpu(const ZSLOperand &iEntry) {
    return iEntry.kind == OPND_FPU;
}
// A value that must be loaded before a register instruction can use it.
inline int LoadCount(const ZSLOperand &iEntry) {
    return IsRegister(iEntry) ? 0 : 1;
}
// The register a loaded or held value is in; -1 (and a failed translation)
// for a kind no register can hold.
inline int TakeRegister(ZSLCodeGenerator &ioGenerator, const ZSLOperand &iEntry, int *ioCounted) {
    const int r = ioGenerator.Operands().LoadAny(iEntry, ioCounted);
    if (r < 0)
        ioGenerator.MarkTranslationFailed();
    return r;
}
// The value of the top entry in a register, a run-time stack word popped.
inline int TakeTop(ZSLCodeGenerator &ioGenerator, const ZSLOperand &iEntry) {
    if (IsStack(iEntry))
        return ioGenerator.Operands().LoadFromStack(iEntry, TRUE);
    int counted = 0;
    return TakeRegister(ioGenerator, iEntry, &counted);
}
// One "sub edi" for the run-time stack words the operands occupied.
inline void DropCounted(ZSLCodeGenerator &ioGenerator, int iBytes, const char *iPattern = "sub edi,%I") {
    if (iBytes != 0)
        ioGenerator.Emit(iPattern, iBytes);
}
// Releases a template's register unless the result keeps it.
inline void ReleaseUnless(ZSLCodeGenerator &ioGenerator, int iRegister, int iKept) {
    if (iRegister != iKept)
        ioGenerator.Operands().Release(iRegister);
}
// Integer templates take their operands from memory or registers: x87
// values among the top entries go to the run-time stack first.
inline void SpillFpu(ZSLCodeGenerator &ioGenerator, int iCount) {
    for (int i = 1; i <= iCount; ++i)
        if (IsFpu(ioGenerator.Operands().Peek(-i))) {
            ioGenerator.FlushAll();
            return;
        }
}

} // namespace zslgen
