#pragma once
// The run-time assembler of the native code path: one line of Intel-syntax
// IA-32 text (upper case, split into the instruction name and up to three
// operand texts) becomes its machine-code bytes. It knows no labels and no
// current address: a relative jump's operand is the displacement itself,
// which the emitter patches later.

#include "foundation/YxTypes.h"
#include "foundation/containers/XArray.h"

// Operand classes: bit sets, so that an operand fits a form when its class
// is a subset of the form's.
constexpr ZMDWORD ZSLASM_NONE = 0x1;
constexpr ZMDWORD ZSLASM_IMM8 = 0x2;
constexpr ZMDWORD ZSLASM_IMM16 = 0x6;
constexpr ZMDWORD ZSLASM_IMM32 = 0xe;
constexpr ZMDWORD ZSLASM_AL = 0x10;
constexpr ZMDWORD ZSLASM_CL = 0x20;
constexpr ZMDWORD ZSLASM_R8 = 0x30;
constexpr ZMDWORD ZSLASM_AX = 0x40;
constexpr ZMDWORD ZSLASM_DX = 0x80;
constexpr ZMDWORD ZSLASM_CX = 0x100;
constexpr ZMDWORD ZSLASM_R16 = 0x1c0;
constexpr ZMDWORD ZSLASM_EAX = 0x200;
constexpr ZMDWORD ZSLASM_ECX = 0x400;
constexpr ZMDWORD ZSLASM_R32 = 0x600;
constexpr ZMDWORD ZSLASM_ST0 = 0x800;
constexpr ZMDWORD ZSLASM_ST = 0x1800;
constexpr ZMDWORD ZSLASM_MM = 0x2000;
constexpr ZMDWORD ZSLASM_XMM = 0x4000;
constexpr ZMDWORD ZSLASM_M8 = 0x10000;
constexpr ZMDWORD ZSLASM_M16 = 0x20000;
constexpr ZMDWORD ZSLASM_M32 = 0x40000;
constexpr ZMDWORD ZSLASM_M64 = 0x80000;
constexpr ZMDWORD ZSLASM_M128 = 0x100000;
constexpr ZMDWORD ZSLASM_MEM = 0x1f0000;
constexpr ZMDWORD ZSLASM_REGISTERS = 0x7ff0;
constexpr ZMDWORD ZSLASM_REG_OR_MEM = 0x1f7ff0;

// Processor feature bits a form needs (carried for the templates).
constexpr ZMDWORD ZSLASM_FEATURE_X87 = 0x1;
constexpr ZMDWORD ZSLASM_FEATURE_CMOV = 0x8000;
constexpr ZMDWORD ZSLASM_FEATURE_FCMOV = 0x8001;
constexpr ZMDWORD ZSLASM_FEATURE_MMX = 0x800000;
constexpr ZMDWORD ZSLASM_FEATURE_SSE = 0x2000000;
constexpr ZMDWORD ZSLASM_FEATURE_SSE2 = 0x4000000;

// One row of the instruction table.
struct ZSLInstructionForm {
    const char *name;
    ZMDWORD operands[3];
    // Two-character tokens separated by single blanks.
    const char *encoding;
    ZMDWORD features;
};

// The encoded instruction: the mask says which bytes are present.
struct ZSLEncoding {
    ZMDWORD mask = 0;
    BYTE prefix[4] = {};
    BYTE opcode[2] = {};
    BYTE modrm = 0;
    BYTE sib = 0;
    BYTE displacement[4] = {};
    BYTE immediate[4] = {};

    // Writes the present bytes in instruction order; returns their count.
    int Write(BYTE *oBytes) const;
};

struct ZSLAsmOperand {
    const char *text = nullptr;
    ZMDWORD operandClass = ZSLASM_NONE;
    // Register number, immediate value or memory base register.
    int value = -1;
    int displacement = 0;
    int index = -1;
    int scale = 0;
};

enum ZSLAsmStatus {
    ZSLASM_OK = 0,
    ZSLASM_UNKNOWN_INSTRUCTION = 1,
    ZSLASM_NO_FORM = 2,
};

class ZSLAssembler {
public:
    static constexpr int kMaxBytes = 15;

    ZSLAssembler();
    ZSLAssembler(const ZSLAssembler &) = delete;
    ZSLAssembler &operator=(const ZSLAssembler &) = delete;

    // Operand texts may be null (absent). On ZSLASM_OK, oBytes receives at
    // most kMaxBytes bytes and oCount their number; otherwise oCount is 0.
    ZSLAsmStatus Assemble(const char *iName, const char *iOperand1, const char *iOperand2,
                          const char *iOperand3, BYTE *oBytes, int *oCount) const;
    // Encodes the line with one given row of the table, whatever the score
    // of the others: ZSLASM_NO_FORM when the operands do not fit it.
    ZSLAsmStatus AssembleForm(int iForm, const char *iOperand1, const char *iOperand2, const char *iOperand3,
                              BYTE *oBytes, int *oCount) const;

    static int FormCount();
    static const ZSLInstructionForm &Form(int iIndex);

private:
    // Open-addressing table keyed by the exact text of static names.
    struct NameEntry {
        const char *name;
        int first;  // register class, or first form of the name
        int second; // register number, or last form of the name
    };
    class NameTable {
    public:
        NameTable();
        NameEntry *Find(const char *iName, int iLength) const;
        NameEntry *Add(const char *iName);

    private:
        static ZMDWORD Hash(const char *iName, int iLength);
        void Grow();
        XArray<NameEntry> m_Buckets;
        int m_Count = 0;
    };

    void ParseOperands(const char *const iTexts[3], ZSLAsmOperand oOperands[3]) const;
    ZSLAsmOperand ParseOperand(const char *iText) const;
    void ParseMemory(const char *iText, ZSLAsmOperand &ioOperand) const;
    const NameEntry *FindRegister(const char **ioText) const;
    int SelectForm(const NameEntry &iName, ZSLAsmOperand ioOperands[3]) const;
    int BestForm(const NameEntry &iName, const ZSLAsmOperand iOperands[3]) const;
    BOOL FirstTakesRegister32(const NameEntry &iName) const;
    static int Score(const ZSLInstructionForm &iForm, const ZSLAsmOperand iOperands[3]);
    static ZSLEncoding Encode(const ZSLInstructionForm &iForm, const ZSLAsmOperand iOperands[3]);

    NameTable m_Registers;
    NameTable m_Instructions;
    // The next form of the same name, in table order; -1 after the last.
    XArray<int> m_NextForm;
};
