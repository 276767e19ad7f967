#pragma once
// The base of the native code generator: formats printf-like instruction
// patterns into text lines, has the run-time assembler encode each line,
// appends the bytes to the code buffer and keeps the 32-bit relative fields
// of jumps and calls to patch once every instruction's offset is known.

#include "script/compiler/ZSLAssembler.h"

#include <cstdarg>

// A 32-bit relative field aimed at a word-code position (the index of the
// target's operation word).
struct ZSLFixup {
    int offset;
    int target;
};

class ZSLEmitter {
public:
    ZSLEmitter();
    virtual ~ZSLEmitter();
    ZSLEmitter(const ZSLEmitter &) = delete;
    ZSLEmitter &operator=(const ZSLEmitter &) = delete;

    // Directives: %R %W %r %F %M %X name the 32-bit, 16-bit, 8-bit, x87, MMX
    // and XMM register of a number, %I writes an int, %S inserts a text.
    // TRUE when the line assembled and its bytes were appended.
    BOOL Emit(const char *iPattern, ...);
    BOOL EmitV(const char *iPattern, va_list iArguments);
    // Splits a formatted line into the instruction name and its operands,
    // assembles it and appends the bytes.
    virtual BOOL EmitLine(const char *iLine);
    // The line the last Emit formatted.
    const char *Line() const { return m_Line.Begin(); }

    BYTE *CodeStart() const { return m_Code.Begin(); }
    int CodeSize() const { return m_Code.Size(); }
    // Empties the code buffer and the fix-up list, clears the failure mark.
    void Reset();
    // Pads with NOPs up to a multiple of iAlignment (a power of two).
    void Align(int iAlignment);
    void AppendBytes(const BYTE *iBytes, int iCount);

    // The last four bytes emitted are a relative field aimed at iTarget.
    void AddFixup(int iTarget);
    // Patches every recorded field with iOffsets[target] (the code offset
    // of that word-code position; 0 for positions beyond iCount) and
    // empties the list.
    void ApplyFixups(const int *iOffsets, int iCount);
    int FixupCount() const { return m_Fixups.Size(); }

    // A translation that ran out of registers or named no register cannot
    // be trusted: the caller leaves such a program to the interpreter.
    void MarkTranslationFailed() { m_Failed = TRUE; }
    BOOL TranslationFailed() const { return m_Failed; }

private:
    void Format(const char *iPattern, va_list iArguments);
    void Put(char c);
    void PutText(const char *iText);
    void PutRegister(char iDirective, int iNumber);

    ZSLAssembler m_Assembler;
    XArray<BYTE> m_Code;
    XArray<char> m_Line;
    XArray<char> m_Parts;
    XArray<ZSLFixup> m_Fixups;
    BOOL m_Failed = FALSE;
};
