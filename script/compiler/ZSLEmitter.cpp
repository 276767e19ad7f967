/*
 * Turns an instruction pattern and its arguments into one upper-case text line, cuts that line
 * into a name and up to three operands and appends the bytes the assembler gives for it. Jumps and
 * calls go out with a field to fill in later: AddFixup, called right after the instruction,
 * records where the field is, and ApplyFixups patches the fields once the offsets are known. Reset
 * prepares the same object for the next translation.
 */
#include "script/compiler/ZSLEmitter.h"

#include <cstdio>
#include <cstring>

namespace {

// Rows follow RegisterFamily's results, columns the processor's register numbers; in the 8-bit row
// 4 to 7 are the high bytes AH to BH, not parts of ESP to EDI.
const char *const kRegisterNames[6][8] = {
    {"EAX", "ECX", "EDX", "EBX", "ESP", "EBP", "ESI", "EDI"},
    {"AX", "CX", "DX", "BX", "SP", "BP", "SI", "DI"},
    {"AL", "CL", "DL", "BL", "AH", "CH", "DH", "BH"},
    {"ST0", "ST1", "ST2", "ST3", "ST4", "ST5", "ST6", "ST7"},
    {"MM0", "MM1", "MM2", "MM3", "MM4", "MM5", "MM6", "MM7"},
    {"XMM0", "XMM1", "XMM2", "XMM3", "XMM4", "XMM5", "XMM6", "XMM7"},
};

int RegisterFamily(char iDirective) {
    switch (iDirective) {
    case 'R':
        return 0;
    case 'W':
        return 1;
    case 'r':
        return 2;
    case 'F':
        return 3;
    case 'M':
        return 4;
    case 'X':
        return 5;
    default:
        return -1;
    }
}

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

BOOL IsBlank(char c) {
    return c == ' ' || c == '\t';
}

char *SkipBlanks(char *p) {
    while (IsBlank(*p))
        ++p;
    return p;
}

// Cuts the operand that starts at p at the next comma; returns the start
// of the next operand, or null when there is none.
char *CutAtComma(char *p) {
    char *comma = strchr(p, ',');
    if (!comma)
        return nullptr;
    *comma = '\0';
    return SkipBlanks(comma + 1);
}

} // namespace

ZSLEmitter::ZSLEmitter() {
    m_Line.Reserve(64);
    m_Line.PushBack('\0');
}

ZSLEmitter::~ZSLEmitter() = default;

void ZSLEmitter::Put(char c) {
    m_Line.PushBack(Upper(c));
}

void ZSLEmitter::PutText(const char *iText) {
    for (const char *p = iText; p && *p; ++p)
        Put(*p);
}

void ZSLEmitter::PutRegister(char iDirective, int iNumber) {
    if (iNumber < 0 || iNumber > 7) {
        MarkTranslationFailed();
        return;
    }
    PutText(kRegisterNames[RegisterFamily(iDirective)][iNumber]);
}

// Signs are held back until the next character, so that a negative %I can
// absorb the one written before it ("[edi+%I]" with -4 is [EDI-4]).
void ZSLEmitter::Format(const char *iPattern, va_list iArguments) {
    const int room = static_cast<int>(strlen(iPattern)) + 64;
    m_Line.Resize(0);
    if (m_Line.Capacity() < room)
        m_Line.Reserve(room);
    char held = 0;
    for (const char *p = iPattern; *p; ++p) {
        if (*p == '+' || *p == '-') {
            if (held)
                Put(held);
            held = *p;
            continue;
        }
        if (*p != '%' || !p[1]) {
            if (held)
                Put(held);
            held = 0;
            Put(*p);
            continue;
        }
        const char directive = *++p;
        char text[16] = "";
        if (directive == 'I') {
            const int value = va_arg(iArguments, int);
            // Minus a negative number is written as plus its magnitude: "[ebp-%I]" with -4 gives
            // [EBP+4]. The unsigned negation also holds for -2147483648.
            if (value < 0 && held == '-') {
                held = '+';
                snprintf(text, sizeof(text), "%u", 0u - static_cast<ZMDWORD>(value));
            } else {
                // The number brings its own minus, so a held plus is dropped.
                if (value < 0)
                    held = 0;
                snprintf(text, sizeof(text), "%d", value);
            }
        }
        if (held)
            Put(held);
        held = 0;
        if (directive == 'I')
            PutText(text);
        else if (directive == 'S')
            PutText(va_arg(iArguments, const char *));
        else if (RegisterFamily(directive) >= 0)
            PutRegister(directive, va_arg(iArguments, int));
    }
    if (held)
        Put(held);
    Put('\0');
}

BOOL ZSLEmitter::Emit(const char *iPattern, ...) {
    va_list arguments;
    va_start(arguments, iPattern);
    const BOOL emitted = EmitV(iPattern, arguments);
    va_end(arguments);
    return emitted;
}

BOOL ZSLEmitter::EmitV(const char *iPattern, va_list iArguments) {
    Format(iPattern, iArguments);
    return EmitLine(m_Line.Begin());
}

BOOL ZSLEmitter::EmitLine(const char *iLine) {
    const int length = static_cast<int>(strlen(iLine));
    // Cutting writes terminators into the text, so it works on a copy and Line() still shows the
    // whole line.
    m_Parts.Resize(length + 1);
    memcpy(m_Parts.Begin(), iLine, length + 1);
    char *name = m_Parts.Begin();
    char *p = name;
    while (*p && !IsBlank(*p))
        ++p;
    const char *operands[3] = {nullptr, nullptr, nullptr};
    if (*p) {
        *p = '\0';
        char *operand = SkipBlanks(p + 1);
        // "MOV EAX, [EDI-4]" gives the name "MOV" and the operands "EAX" and "[EDI-4]". The third
        // operand is not cut, so further commas stay in it.
        for (int i = 0; i < 3 && operand; ++i) {
            operands[i] = operand;
            operand = i < 2 ? CutAtComma(operand) : nullptr;
        }
    }
    BYTE bytes[ZSLAssembler::kMaxBytes];
    int count = 0;
    // A refused line adds no bytes and leaves the failure mark alone; only the result tells the
    // caller.
    if (m_Assembler.Assemble(name, operands[0], operands[1], operands[2], bytes, &count) != ZSLASM_OK)
        return FALSE;
    AppendBytes(bytes, count);
    return TRUE;
}

void ZSLEmitter::Reset() {
    m_Code.Resize(0);
    // Fields of a translation that stopped before its fix-ups were applied
    // must not patch the next one.
    m_Fixups.Clear();
    m_Failed = FALSE;
}

void ZSLEmitter::Align(int iAlignment) {
    static const BYTE kNop = 0x90;
    // The mask finds the remainder only for powers of two: 13 bytes aligned to 16 gain three NOPs.
    while (iAlignment > 0 && (m_Code.Size() & (iAlignment - 1)) != 0)
        AppendBytes(&kNop, 1);
}

void ZSLEmitter::AppendBytes(const BYTE *iBytes, int iCount) {
    if (iCount <= 0)
        return;
    const int size = m_Code.Size();
    // Reserving twice the need keeps a series of short appends from growing the buffer each time.
    if (m_Code.Capacity() < size + iCount)
        m_Code.Reserve(2 * (size + iCount));
    m_Code.Resize(size + iCount);
    memcpy(m_Code.Begin() + size, iBytes, iCount);
}

void ZSLEmitter::AddFixup(int iTarget) {
    // Call this before anything else is appended, padding included, or the offset names the wrong
    // four bytes.
    m_Fixups.PushBack(ZSLFixup{m_Code.Size() - 4, iTarget});
}

void ZSLEmitter::ApplyFixups(const int *iOffsets, int iCount) {
    for (const ZSLFixup *it = m_Fixups.Begin(); it != m_Fixups.End(); ++it) {
        const ZSLFixup &fixup = *it;
        if (fixup.offset < 0 || fixup.offset + 4 > m_Code.Size())
            continue;
        const int target = fixup.target >= 0 && fixup.target < iCount ? iOffsets[fixup.target] : 0;
        // The processor counts from the end of the field: a field at 10 aimed at offset 30 gets
        // 16, one aimed at offset 0 gets -14.
        const ZMDWORD field = static_cast<ZMDWORD>(target) - static_cast<ZMDWORD>(fixup.offset) - 4u;
        BYTE *out = m_Code.Begin() + fixup.offset;
        for (int i = 0; i < 4; ++i)
            out[i] = static_cast<BYTE>(field >> (8 * i));
    }
    m_Fixups.Clear();
}
