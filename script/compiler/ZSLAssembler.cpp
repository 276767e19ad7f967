#include "script/compiler/ZSLAssembler.h"

#include <cstring>

namespace {

struct RegisterName {
    const char *name;
    ZMDWORD operandClass;
    int number;
};

const RegisterName kRegisterNames[] = {
    {"AL", 0x10, 0},     {"CL", 0x20, 1},     {"DL", 0x30, 2},     {"BL", 0x30, 3},     {"AH", 0x30, 4},
    {"CH", 0x30, 5},     {"DH", 0x30, 6},     {"BH", 0x30, 7},     {"AX", 0x40, 0},     {"CX", 0x100, 1},
    {"DX", 0x80, 2},     {"BX", 0x1c0, 3},    {"SP", 0x1c0, 4},    {"BP", 0x1c0, 5},    {"SI", 0x1c0, 6},
    {"DI", 0x1c0, 7},    {"EAX", 0x200, 0},   {"ECX", 0x400, 1},   {"EDX", 0x600, 2},   {"EBX", 0x600, 3},
    {"ESP", 0x600, 4},   {"EBP", 0x600, 5},   {"ESI", 0x600, 6},   {"EDI", 0x600, 7},   {"ST", 0x800, 0},
    {"ST0", 0x800, 0},   {"ST1", 0x1800, 1},  {"ST2", 0x1800, 2},  {"ST3", 0x1800, 3},  {"ST4", 0x1800, 4},
    {"ST5", 0x1800, 5},  {"ST6", 0x1800, 6},  {"ST7", 0x1800, 7},  {"MM0", 0x2000, 0},  {"MM1", 0x2000, 1},
    {"MM2", 0x2000, 2},  {"MM3", 0x2000, 3},  {"MM4", 0x2000, 4},  {"MM5", 0x2000, 5},  {"MM6", 0x2000, 6},
    {"MM7", 0x2000, 7},  {"XMM0", 0x4000, 0}, {"XMM1", 0x4000, 1}, {"XMM2", 0x4000, 2}, {"XMM3", 0x4000, 3},
    {"XMM4", 0x4000, 4}, {"XMM5", 0x4000, 5}, {"XMM6", 0x4000, 6}, {"XMM7", 0x4000, 7},
};

struct SizePrefix {
    const char *text;
    ZMDWORD operandClass;
};

const SizePrefix kSizePrefixes[] = {
    {"BYTE PTR", ZSLASM_M8},   {"WORD PTR", ZSLASM_M16},   {"DWORD PTR", ZSLASM_M32},
    {"QWORD PTR", ZSLASM_M64}, {"XWORD PTR", ZSLASM_M128},
};

constexpr int kEsp = 4;
constexpr int kEbp = 5;

BOOL IsBlank(char c) {
    return c == ' ' || c == '\t';
}

const char *SkipBlanks(const char *p) {
    while (IsBlank(*p))
        ++p;
    return p;
}

BOOL IsDigit(char c) {
    return c >= '0' && c <= '9';
}

BOOL IsAlnum(char c) {
    return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

BOOL StartsNumber(char c) {
    return c == '+' || c == '-' || c == '~' || IsDigit(c);
}

int DigitValue(char c) {
    if (IsDigit(c))
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 99;
}

// Reads digits of the base from p, wrapping at 32 bits; returns the first
// character not read.
const char *ReadDigits(const char *p, int base, ZMDWORD &oValue) {
    oValue = 0;
    for (int d = DigitValue(*p); d < base; d = DigitValue(*++p))
        oValue = oValue * base + d;
    return p;
}

int SuffixBase(char c) {
    switch (c) {
    case 'B':
    case 'b':
        return 2;
    case 'H':
    case 'h':
        return 16;
    case 'O':
    case 'o':
        return 8;
    default:
        return 0;
    }
}

BOOL IsHexPrefix(const char *p) {
    return p[0] == '0' && (p[1] == 'X' || p[1] == 'x');
}

// A number of the operand syntax: sign ("~" complements), then digits in a
// base given by a suffix or by the start. Advances past what it read.
int ReadNumber(const char *&ioText) {
    const char *p = SkipBlanks(ioText);
    char sign = 0;
    if (*p == '+' || *p == '-' || *p == '~')
        sign = *p++;
    p = SkipBlanks(p);
    const char *run = p;
    while (IsDigit(*p) || *p == 'X' || *p == 'x')
        ++p;
    ZMDWORD value = 0;
    // A suffix letter right after a 0X run is one of its hexadecimal digits.
    const int suffixBase = IsHexPrefix(run) ? 0 : SuffixBase(*p);
    if (suffixBase != 0) {
        ReadDigits(run, suffixBase, value);
        ++p;
    } else if (IsHexPrefix(run)) {
        p = ReadDigits(run + 2, 16, value);
    } else if (*run == '0') {
        p = ReadDigits(run, 8, value);
    } else {
        p = ReadDigits(run, 10, value);
    }
    ioText = p;
    if (sign == '-')
        value = 0u - value;
    else if (sign == '~')
        value = ~value;
    return static_cast<int>(value);
}

ZMDWORD ImmediateClass(int value) {
    if (value >= -128 && value <= 127)
        return ZSLASM_IMM8;
    if (value >= -32768 && value <= 32767)
        return ZSLASM_IMM16;
    return ZSLASM_IMM32;
}

BOOL IsRegisterClass(ZMDWORD c) {
    return c != 0 && (c & ~ZSLASM_REGISTERS) == 0;
}

BOOL IsRegisterOrMemoryClass(ZMDWORD c) {
    return c != 0 && (c & ~ZSLASM_REG_OR_MEM) == 0;
}

BOOL IsMemoryClass(ZMDWORD c) {
    return c != 0 && (c & ~ZSLASM_MEM) == 0;
}

BOOL IsImmediateClass(ZMDWORD c) {
    return c != 0 && (c & ~ZSLASM_IMM32) == 0;
}

BOOL Fits(ZMDWORD operand, ZMDWORD form) {
    return (operand & ~form) == 0 || (operand == ZSLASM_MEM && (form & ZSLASM_MEM) != 0);
}

// Classes that name one register only: an operand there is implied by the
// opcode, so "+r" takes its number from the other operand.
BOOL IsSingleRegisterClass(ZMDWORD c) {
    return c == ZSLASM_AL || c == ZSLASM_CL || c == ZSLASM_AX || c == ZSLASM_DX || c == ZSLASM_CX ||
           c == ZSLASM_EAX || c == ZSLASM_ECX || c == ZSLASM_ST0;
}

BOOL IsSixteenBitForm(const ZSLInstructionForm &iForm) {
    const ZMDWORD first = iForm.operands[0];
    return (first & ZSLASM_R16) != 0 || ((first & ZSLASM_R32) == 0 && (iForm.operands[1] & ZSLASM_R16) != 0);
}

int HexByte(const char *p) {
    const int high = DigitValue(p[0]);
    const int low = DigitValue(p[1]);
    return high < 16 && low < 16 ? high * 16 + low : -1;
}

int ScaleField(int scale) {
    switch (scale) {
    case 2:
        return 1;
    case 4:
        return 2;
    case 8:
        return 3;
    default:
        return 0;
    }
}

void PutLittleEndian(BYTE *oBytes, ZMDWORD value) {
    for (int i = 0; i < 4; ++i)
        oBytes[i] = static_cast<BYTE>(value >> (8 * i));
}

// Builds the ModRM byte and, where the memory operand needs them, the SIB
// byte and the displacement.
void EncodeModRM(const ZSLInstructionForm &iForm, const ZSLAsmOperand iOperands[3], int iRegField,
                 ZSLEncoding &ioEncoding) {
    const ZSLAsmOperand &first = iOperands[0];
    const ZSLAsmOperand &second = iOperands[1];
    const BOOL memoryFirst = IsMemoryClass(first.operandClass);
    const BOOL memorySecond = IsMemoryClass(second.operandClass);
    const BOOL fromSecond = IsRegisterClass(iForm.operands[0]) && IsRegisterOrMemoryClass(iForm.operands[1]);
    ioEncoding.mask |= 0x40;
    if (!memoryFirst && !memorySecond) {
        const ZSLAsmOperand &rm = fromSecond && IsRegisterClass(second.operandClass) ? second : first;
        const int number = IsRegisterClass(rm.operandClass) ? rm.value : 0;
        ioEncoding.modrm = static_cast<BYTE>(0xc0 | (iRegField << 3) | number);
        return;
    }
    const ZSLAsmOperand &memory = memoryFirst ? first : second;
    int base = memory.value;
    int index = memory.index;
    if (index == kEsp) {
        index = base;
        base = kEsp;
    }
    int mod = 0;
    int displacementBytes = 0;
    if (base < 0) {
        displacementBytes = 4;
    } else if (memory.displacement != 0) {
        const BOOL small = memory.displacement >= -128 && memory.displacement <= 127;
        mod = small ? 1 : 2;
        displacementBytes = small ? 1 : 4;
    } else if (base == kEbp) {
        mod = 1;
        displacementBytes = 1;
    }
    int rm = base;
    if (index >= 0 || base == kEsp || base < 0) {
        rm = 4;
        if (index < 0 && base < 0) {
            rm = 5;
        } else {
            ioEncoding.mask |= 0x80;
            ioEncoding.sib = static_cast<BYTE>((ScaleField(memory.scale) << 6) |
                                               ((index < 0 ? 4 : index) << 3) | (base < 0 ? 5 : base));
        }
    }
    ioEncoding.modrm = static_cast<BYTE>((mod << 6) | (iRegField << 3) | rm);
    PutLittleEndian(ioEncoding.displacement, static_cast<ZMDWORD>(memory.displacement));
    ioEncoding.mask |= displacementBytes == 1 ? 0x100 : displacementBytes == 4 ? 0xf00 : 0;
}

// The reg field of a "/r" form: the register operand that the r/m field
// does not hold.
int RegisterField(const ZSLInstructionForm &iForm, const ZSLAsmOperand iOperands[3]) {
    const ZMDWORD first = iForm.operands[0];
    const ZMDWORD second = iForm.operands[1];
    if (!IsRegisterClass(first) && IsRegisterOrMemoryClass(first) && IsRegisterClass(second))
        return iOperands[1].value & 7;
    return iOperands[0].value & 7;
}

} // namespace

int ZSLEncoding::Write(BYTE *oBytes) const {
    const BYTE *sources[16] = {&prefix[0],       &prefix[1],       &prefix[2],       &prefix[3],
                               &opcode[0],       &opcode[1],       &modrm,           &sib,
                               &displacement[0], &displacement[1], &displacement[2], &displacement[3],
                               &immediate[0],    &immediate[1],    &immediate[2],    &immediate[3]};
    int count = 0;
    for (int bit = 0; bit < 16; ++bit)
        if (mask & (1u << bit))
            oBytes[count++] = *sources[bit];
    return count;
}

ZSLAssembler::NameTable::NameTable() {
    m_Buckets.Resize(8);
    m_Buckets.Fill(NameEntry{nullptr, 0, 0});
}

ZMDWORD ZSLAssembler::NameTable::Hash(const char *iName, int iLength) {
    ZMDWORD h = 0;
    for (int i = 0; i < iLength; ++i)
        h = h * 5 + static_cast<BYTE>(iName[i]);
    return h;
}

ZSLAssembler::NameEntry *ZSLAssembler::NameTable::Find(const char *iName, int iLength) const {
    const ZMDWORD mask = m_Buckets.Size() - 1;
    for (ZMDWORD i = Hash(iName, iLength) & mask;; i = (i + 1) & mask) {
        NameEntry &entry = m_Buckets.Begin()[i];
        if (!entry.name)
            return nullptr;
        if (strncmp(entry.name, iName, iLength) == 0 && entry.name[iLength] == '\0')
            return &entry;
    }
}

void ZSLAssembler::NameTable::Grow() {
    XArray<NameEntry> old = m_Buckets;
    m_Buckets.Resize(old.Size() * 2);
    m_Buckets.Fill(NameEntry{nullptr, 0, 0});
    m_Count = 0;
    for (const NameEntry *entry = old.Begin(); entry != old.End(); ++entry)
        if (entry->name)
            *Add(entry->name) = *entry;
}

ZSLAssembler::NameEntry *ZSLAssembler::NameTable::Add(const char *iName) {
    const int length = static_cast<int>(strlen(iName));
    const ZMDWORD mask = m_Buckets.Size() - 1;
    ZMDWORD i = Hash(iName, length) & mask;
    while (m_Buckets[i].name)
        i = (i + 1) & mask;
    m_Buckets[i] = NameEntry{iName, 0, 0};
    if (++m_Count < m_Buckets.Size() * 3 / 4)
        return &m_Buckets[i];
    Grow();
    return Find(iName, length);
}

ZSLAssembler::ZSLAssembler() {
    for (const RegisterName &r : kRegisterNames)
        *m_Registers.Add(r.name) = NameEntry{r.name, static_cast<int>(r.operandClass), r.number};
    const int count = FormCount();
    m_NextForm.Resize(count);
    m_NextForm.Fill(-1);
    for (int i = 0; i < count; ++i) {
        const char *name = Form(i).name;
        NameEntry *entry = m_Instructions.Find(name, static_cast<int>(strlen(name)));
        if (!entry) {
            *m_Instructions.Add(name) = NameEntry{name, i, i};
            continue;
        }
        m_NextForm[entry->second] = i;
        entry->second = i;
    }
}

const ZSLAssembler::NameEntry *ZSLAssembler::FindRegister(const char **ioText) const {
    const char *p = SkipBlanks(*ioText);
    const char *start = p;
    while (IsAlnum(*p))
        ++p;
    const NameEntry *entry = m_Registers.Find(start, static_cast<int>(p - start));
    if (entry)
        *ioText = p;
    return entry;
}

void ZSLAssembler::ParseMemory(const char *iText, ZSLAsmOperand &ioOperand) const {
    const char *p = iText;
    int first = -1;
    if (const NameEntry *r = FindRegister(&p))
        first = r->second;
    else if (StartsNumber(*SkipBlanks(p)))
        ioOperand.displacement = ReadNumber(p);
    p = SkipBlanks(p);
    if (first >= 0) {
        if (*p == '*') {
            ++p;
            ioOperand.index = first;
            ioOperand.scale = ReadNumber(p);
        } else {
            ioOperand.value = first;
            if (*p == '-')
                ioOperand.displacement = ReadNumber(p);
            else if (*p == '+')
                ++p;
            else
                return;
        }
    }
    p = SkipBlanks(p);
    if (StartsNumber(*p)) {
        ioOperand.displacement = ReadNumber(p);
    } else if (const NameEntry *r = FindRegister(&p)) {
        if (ioOperand.index < 0)
            ioOperand.index = r->second;
    }
    for (int step = 0; step < 2; ++step) {
        p = SkipBlanks(p);
        if (*p == '*' && step == 0) {
            ++p;
            ioOperand.scale = ReadNumber(p);
        } else if (*p == '+' || *p == '-') {
            ioOperand.displacement = ReadNumber(p);
        } else {
            return;
        }
    }
}

ZSLAsmOperand ZSLAssembler::ParseOperand(const char *iText) const {
    ZSLAsmOperand operand;
    operand.text = iText;
    if (!iText)
        return operand;
    const char *p = SkipBlanks(iText);
    ZMDWORD memoryClass = ZSLASM_MEM;
    for (const SizePrefix &size : kSizePrefixes) {
        if (strncmp(p, size.text, strlen(size.text)) == 0) {
            memoryClass = size.operandClass;
            p = strchr(p, '[');
            if (!p)
                return operand;
            break;
        }
    }
    if (*p == '[') {
        operand.operandClass = memoryClass;
        ParseMemory(p + 1, operand);
        if (operand.index >= 0 && operand.scale == 0)
            operand.scale = 1;
    } else if (StartsNumber(*p)) {
        operand.value = ReadNumber(p);
        operand.operandClass = ImmediateClass(operand.value);
    } else if (const NameEntry *r = FindRegister(&p)) {
        operand.operandClass = static_cast<ZMDWORD>(r->first);
        operand.value = r->second;
    }
    return operand;
}

void ZSLAssembler::ParseOperands(const char *const iTexts[3], ZSLAsmOperand oOperands[3]) const {
    for (int i = 0; i < 3; ++i)
        oOperands[i] = ParseOperand(iTexts[i]);
}

BOOL ZSLAssembler::FirstTakesRegister32(const NameEntry &iName) const {
    for (int i = iName.first; i >= 0; i = m_NextForm[i])
        if (Form(i).operands[0] & ZSLASM_R32)
            return TRUE;
    return FALSE;
}

int ZSLAssembler::Score(const ZSLInstructionForm &iForm, const ZSLAsmOperand iOperands[3]) {
    int score = 0;
    for (int i = 0; i < 3; ++i) {
        const ZMDWORD c = iOperands[i].operandClass;
        if (!Fits(c, iForm.operands[i]))
            return -1;
        score += c == iForm.operands[i] ? 5 : 1;
    }
    // Register to register: the form whose destination is the register
    // field, as other assemblers write it.
    if (IsRegisterClass(iOperands[0].operandClass) && IsRegisterClass(iOperands[1].operandClass) &&
        IsRegisterClass(iForm.operands[0]) && IsRegisterOrMemoryClass(iForm.operands[1]))
        score += 16;
    return score;
}

int ZSLAssembler::BestForm(const NameEntry &iName, const ZSLAsmOperand iOperands[3]) const {
    int best = -1;
    int bestScore = -1;
    for (int i = iName.first; i >= 0; i = m_NextForm[i]) {
        const int score = Score(Form(i), iOperands);
        if (score > bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

int ZSLAssembler::SelectForm(const NameEntry &iName, ZSLAsmOperand ioOperands[3]) const {
    if (ioOperands[0].operandClass & ZSLASM_R32 && IsRegisterClass(ioOperands[0].operandClass) &&
        !FirstTakesRegister32(iName))
        ioOperands[0].operandClass = ZSLASM_R8;
    ZSLAsmOperand sized[3] = {ioOperands[0], ioOperands[1], ioOperands[2]};
    for (ZSLAsmOperand &operand : sized)
        if (operand.operandClass == ZSLASM_MEM)
            operand.operandClass = ZSLASM_M32;
    const int form = BestForm(iName, sized);
    if (form >= 0) {
        for (int i = 0; i < 3; ++i)
            ioOperands[i] = sized[i];
        return form;
    }
    return BestForm(iName, ioOperands);
}

ZSLEncoding ZSLAssembler::Encode(const ZSLInstructionForm &iForm, const ZSLAsmOperand iOperands[3]) {
    ZSLEncoding encoding;
    int immediate = 0;
    for (int i = 0; i < 3; ++i)
        if (IsImmediateClass(iOperands[i].operandClass)) {
            immediate = iOperands[i].value;
            break;
        }
    const BOOL sixteen = IsSixteenBitForm(iForm);
    int prefixes = 0;
    int opcodes = 0;
    int immediateBytes = 0;
    BOOL afterModRM = FALSE;
    auto addPrefix = [&](BYTE b) {
        if (prefixes < 4) {
            encoding.prefix[prefixes] = b;
            encoding.mask |= 1u << prefixes++;
        }
    };
    for (const char *t = iForm.encoding; t[0] && t[1]; t += t[2] ? 3 : 2) {
        const int hex = HexByte(t);
        if (hex >= 0 && afterModRM) {
            immediate = hex;
            immediateBytes = 1;
        } else if (hex >= 0) {
            if (opcodes < 2) {
                encoding.opcode[opcodes] = static_cast<BYTE>(hex);
                encoding.mask |= 0x10u << opcodes++;
            }
        } else if (t[0] == '/') {
            const int reg = t[1] == 'r' ? RegisterField(iForm, iOperands) : t[1] - '0';
            EncodeModRM(iForm, iOperands, reg & 7, encoding);
            afterModRM = TRUE;
        } else if (t[0] == '+' && opcodes > 0) {
            const BOOL first =
                IsRegisterClass(iOperands[0].operandClass) && !IsSingleRegisterClass(iForm.operands[0]);
            encoding.opcode[opcodes - 1] +=
                static_cast<BYTE>((first ? iOperands[0] : iOperands[1]).value & 7);
        } else if (t[1] == 'b') {
            immediateBytes = 1;
        } else if (t[0] == 'i' && t[1] == 'w') {
            immediateBytes = 2;
        } else if (t[1] == 'i' || t[1] == 'd') {
            immediateBytes = 4;
        } else if (t[0] == 'p' && t[1] == 'o') {
            if (sixteen)
                addPrefix(0x66);
        } else if (t[0] == 'p' && t[1] == 'a') {
            if (sixteen)
                addPrefix(0x67);
        } else if (t[0] == 'p') {
            addPrefix(t[1] == 'e' ? 0x66 : t[1] == '2' ? 0xf2 : 0xf3);
        } else if (t[0] == 'f' && t[1] == 'w') {
            addPrefix(0x9b);
        }
    }
    PutLittleEndian(encoding.immediate, static_cast<ZMDWORD>(immediate));
    encoding.mask |= (immediateBytes == 1   ? 0x1000
                      : immediateBytes == 2 ? 0x3000
                      : immediateBytes == 4 ? 0xf000
                                            : 0);
    return encoding;
}

ZSLAsmStatus ZSLAssembler::Assemble(const char *iName, const char *iOperand1, const char *iOperand2,
                                    const char *iOperand3, BYTE *oBytes, int *oCount) const {
    *oCount = 0;
    const NameEntry *name = iName ? m_Instructions.Find(iName, static_cast<int>(strlen(iName))) : nullptr;
    if (!name)
        return ZSLASM_UNKNOWN_INSTRUCTION;
    const char *const texts[3] = {iOperand1, iOperand2, iOperand3};
    ZSLAsmOperand operands[3];
    ParseOperands(texts, operands);
    const int form = SelectForm(*name, operands);
    if (form < 0)
        return ZSLASM_NO_FORM;
    *oCount = Encode(Form(form), operands).Write(oBytes);
    return ZSLASM_OK;
}

ZSLAsmStatus ZSLAssembler::AssembleForm(int iForm, const char *iOperand1, const char *iOperand2,
                                        const char *iOperand3, BYTE *oBytes, int *oCount) const {
    *oCount = 0;
    if (iForm < 0 || iForm >= FormCount())
        return ZSLASM_NO_FORM;
    const char *const texts[3] = {iOperand1, iOperand2, iOperand3};
    ZSLAsmOperand operands[3];
    ParseOperands(texts, operands);
    const ZSLInstructionForm &form = Form(iForm);
    for (int attempt = 0; attempt < 2; ++attempt) {
        ZSLAsmOperand tried[3] = {operands[0], operands[1], operands[2]};
        for (ZSLAsmOperand &operand : tried)
            if (attempt == 0 && operand.operandClass == ZSLASM_MEM)
                operand.operandClass = ZSLASM_M32;
        if (Score(form, tried) >= 0) {
            *oCount = Encode(form, tried).Write(oBytes);
            return ZSLASM_OK;
        }
    }
    return ZSLASM_NO_FORM;
}
