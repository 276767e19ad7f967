// Every row of the instruction table, and the assembler's own choice of
// form for the same line, against GNU as: objdump must decode both byte
// strings as the same instruction.
#include "script/compiler/ZSLAssembler.h"
#include "script/compiler/tests/ZSLAsmText.h"
#include "script/compiler/tests/ZSLGnuAssembler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

namespace {

// One operand in two spellings: as ZSLAssembler reads it, and as GNU as reads it in Intel syntax.
struct Operand {
    std::string ours;
    std::string gnu;
};

// The displacement-only address must stay last, because Memory shortens the table by one entry to
// keep it away from MOV.
const char *const kMemories[] = {
    "[EAX]",       "[EBP]",
    "[ESP]",       "[EBX+8]",
    "[ESI-100]",   "[ECX+0X1000]",
    "[EAX + EDX]", "[ECX + EAX * 4 + 24]",
    "[EAX*8]",     "[EBP + EDX*2 - 8]",
    "[ESP+16]",    "[0X1234]",
};
// The three register tables leave out AL, AX and EAX, which Register names through classes of
// their own. Each holds seven names, the modulus used there.
const char *const kRegisters8[] = {"CL", "DL", "BL", "AH", "CH", "DH", "BH"};
const char *const kRegisters16[] = {"CX", "DX", "BX", "SP", "BP", "SI", "DI"};
const char *const kRegisters32[] = {"ECX", "EDX", "EBX", "ESP", "EBP", "ESI", "EDI"};

// Only a class of exactly one size has a name. A mixed class or one without a listed size gives
// null, and Memory then writes the address without a prefix.
const char *SizeName(ZMDWORD iMemory) {
    switch (iMemory) {
    case ZSLASM_M8:
        return "BYTE";
    case ZSLASM_M16:
        return "WORD";
    case ZSLASM_M32:
        return "DWORD";
    case ZSLASM_M64:
        return "QWORD";
    case ZSLASM_M128:
        return "XWORD";
    default:
        return nullptr;
    }
}

std::string GnuSize(const char *iSize) {
    return std::string(iSize) == "XWORD" ? "xmmword" : ZSLLower(iSize);
}

// A 32-bit operand drops its prefix on even picks, which also checks that unsized memory is read
// as a DWORD: pick 2 gives "[ESP]" and pick 3 "DWORD PTR [EBX+8]". The GNU text keeps its size in
// both cases.
Operand Memory(ZMDWORD iClass, const std::string &iName, int iPick) {
    const int count = sizeof(kMemories) / sizeof(kMemories[0]);
    // A displacement-only address reads as GNU's accumulator forms of MOV.
    const std::string memory = kMemories[iPick % (iName == "MOV" ? count - 1 : count)];
    const char *size = SizeName(iClass & ZSLASM_MEM);
    if (!size)
        return {memory, ZSLLower(memory)};
    const std::string gnu = GnuSize(size) + " ptr " + ZSLLower(memory);
    if ((iClass & ZSLASM_MEM) == ZSLASM_M32 && iPick % 2 == 0)
        return {memory, gnu};
    return {std::string(size) + " PTR " + memory, gnu};
}

Operand Register(ZMDWORD iClass, int iPick) {
    std::string name;
    switch (iClass) {
    case ZSLASM_AL:
        name = "AL";
        break;
    case ZSLASM_CL:
        name = "CL";
        break;
    case ZSLASM_AX:
        name = "AX";
        break;
    case ZSLASM_DX:
        name = "DX";
        break;
    case ZSLASM_CX:
        name = "CX";
        break;
    case ZSLASM_EAX:
        name = "EAX";
        break;
    case ZSLASM_ECX:
        name = "ECX";
        break;
    case ZSLASM_ST0:
        return {"ST0", "st"};
    case ZSLASM_ST: {
        // Runs through ST1 to ST7 (pick 6 gives ST7, pick 7 gives ST1 again); ST0 has its own
        // class above.
        const std::string n = std::to_string(1 + iPick % 7);
        return {"ST" + n, "st(" + n + ")"};
    }
    default:
        // A class may hold several register bits, so the order of these tests decides: the widest
        // general register wins, then MM, and XMM is what remains.
        if (iClass & ZSLASM_R32)
            name = kRegisters32[iPick % 7];
        else if (iClass & ZSLASM_R16)
            name = kRegisters16[iPick % 7];
        else if (iClass & ZSLASM_R8)
            name = kRegisters8[iPick % 7];
        else if (iClass & ZSLASM_MM)
            name = "MM" + std::to_string(iPick % 8);
        else
            name = "XMM" + std::to_string(iPick % 8);
    }
    return {name, ZSLLower(name)};
}

Operand Immediate(ZMDWORD iClass, int iPick) {
    // Bytes alternate between a positive and a negative value. The 32-bit value needs all four
    // bytes, so no shorter immediate can hold it.
    if (iClass == ZSLASM_IMM8)
        return iPick % 2 ? Operand{"5", "5"} : Operand{"-3", "-3"};
    if (iClass == ZSLASM_IMM16)
        return {"1000", "1000"};
    return {"0X12345678", "0x12345678"};
}

// One operand of the class: registers and memory in turn where the class
// has both, each register class and addressing form in turn along the table.
Operand Canonical(ZMDWORD iClass, const std::string &iName, int iPick) {
    const BOOL hasRegister = (iClass & ZSLASM_REGISTERS) != 0;
    const BOOL hasMemory = (iClass & ZSLASM_MEM) != 0;
    // With both kinds allowed, odd picks are memory. Halving the pick lets the picks 1, 3, 5 visit
    // the addresses 0, 1, 2 instead of every second one.
    if (hasMemory && (!hasRegister || iPick % 2))
        return Memory(iClass, iName, iPick / 2);
    if (hasRegister)
        return Register(iClass & ZSLASM_REGISTERS, iPick);
    return Immediate(iClass, iPick);
}

BOOL IsRelative(const ZSLInstructionForm &iForm) {
    // The two marks in the encoding tell a one-byte from a four-byte displacement; MakeRow chooses
    // 0X12 or 0X12345678 by them.
    return strstr(iForm.encoding, "-b") || strstr(iForm.encoding, "-i");
}

// GNU as spells a few names differently: it has no other name for INT03,
// and its FSETPM waits first (the table's, as the other no-wait forms, does
// not).
std::string GnuName(const std::string &iName) {
    if (iName == "RETN")
        return "ret";
    if (iName == "FSETPM")
        return "fnsetpm";
    if (iName == "INT03")
        return "int3";
    return ZSLLower(iName);
}

// xchg decodes its operands in encoding order.
std::string Normalize(const std::string &iText) {
    // Sorting the two operands makes "xchg ecx,eax" and "xchg eax,ecx" equal; the exchange is the
    // same either way round. Other instructions keep their order, since there it matters.
    if (iText.compare(0, 5, "xchg ") != 0)
        return iText;
    const size_t comma = iText.find(',');
    std::string a = iText.substr(5, comma - 5);
    std::string b = iText.substr(comma + 1);
    if (b < a)
        std::swap(a, b);
    return "xchg " + a + "," + b;
}

// What one table row yields: the operands, GNU's line for them, the bytes of that very row and the
// bytes the assembler picks from the name alone.
struct Row {
    int form;
    std::string ours[3];
    std::string gnuText;
    std::vector<BYTE> formBytes;
    std::vector<BYTE> chosenBytes;
};

// The sign of iForm selects the call: row 7 itself is 7, and a free choice by row 7's name is -1 -
// 7 = -8. The extra 1 keeps row 0 apart from its negative form.
std::vector<BYTE> Encode(const ZSLAssembler &iAssembler, int iForm, const std::string iOperands[3],
                         ZSLAsmStatus &oStatus) {
    BYTE bytes[ZSLAssembler::kMaxBytes];
    int count = 0;
    const char *texts[3];
    // An operand left empty by MakeRow is passed as null, meaning absent.
    for (int i = 0; i < 3; ++i)
        texts[i] = iOperands[i].empty() ? nullptr : iOperands[i].c_str();
    if (iForm >= 0)
        oStatus = iAssembler.AssembleForm(iForm, texts[0], texts[1], texts[2], bytes, &count);
    else
        oStatus = iAssembler.Assemble(ZSLAssembler::Form(-1 - iForm).name, texts[0], texts[1], texts[2],
                                      bytes, &count);
    return std::vector<BYTE>(bytes, bytes + count);
}

Row MakeRow(const ZSLAssembler &iAssembler, int iForm) {
    const ZSLInstructionForm &form = ZSLAssembler::Form(iForm);
    Row row;
    row.form = iForm;
    std::string gnu[3];
    for (int k = 0; k < 3; ++k) {
        const ZMDWORD c = form.operands[k];
        if (c == ZSLASM_NONE)
            break;
        // Steps of 3 give the operands of a row different picks, so two registers of one class
        // differ and swapped operands show up: in row 10 two 32-bit registers become ESP (10 % 7 =
        // 3) and EDI (13 % 7 = 6).
        Operand operand = Canonical(c, form.name, iForm + 3 * k);
        // The displacement of a relative form is its operand.
        if (IsRelative(form) && k == 0)
            operand =
                strstr(form.encoding, "-b") ? Operand{"0X12", "0x12"} : Operand{"0X12345678", "0x12345678"};
        row.ours[k] = operand.ours;
        gnu[k] = operand.gnu;
    }
    ZSLAsmStatus status;
    row.formBytes = Encode(iAssembler, iForm, row.ours, status);
    EXPECT_EQ(status, ZSLASM_OK) << form.name << " " << row.ours[0] << "," << row.ours[1];
    row.chosenBytes = Encode(iAssembler, -1 - iForm, row.ours, status);
    EXPECT_EQ(status, ZSLASM_OK) << form.name << " " << row.ours[0] << "," << row.ours[1];
    std::string text = GnuName(form.name);
    if (IsRelative(form)) {
        // GNU as takes a target: the displacement counts from the end of
        // the instruction.
        const std::string target = ".+" + std::to_string(row.formBytes.size()) + "+" + gnu[0];
        // A CX counter in a 32-bit program needs the address-size prefix, byte 67, which GNU as
        // writes as addr16.
        const BOOL addressSize16 = form.operands[1] == ZSLASM_CX;
        text = (addressSize16 ? "addr16 " : "") + text + " " + target;
    } else {
        for (int k = 0; k < 3 && !gnu[k].empty(); ++k)
            text += (k == 0 ? " " : ", ") + gnu[k];
    }
    row.gnuText = text;
    return row;
}

// The rows are all built first and go through GNU as in one run. The row number ties the three
// blocks together: g for GNU's own line, f for the row's bytes, c for the chosen bytes.
TEST(ZSLAssemblerGnuTest, EveryRowDecodesAsGnuAssemblesIt) {
    ZSLAssembler assembler;
    std::vector<Row> rows;
    GnuAssembler gnu;
    for (int i = 0; i < ZSLAssembler::FormCount(); ++i) {
        rows.push_back(MakeRow(assembler, i));
        const Row &row = rows.back();
        const std::string n = std::to_string(i);
        gnu.AddSource("g" + n, " " + row.gnuText);
        gnu.AddBytes("f" + n, row.formBytes.data(), static_cast<int>(row.formBytes.size()));
        gnu.AddBytes("c" + n, row.chosenBytes.data(), static_cast<int>(row.chosenBytes.size()));
    }
    std::map<std::string, GnuDecoded> blocks;
    std::string error;
    ASSERT_TRUE(gnu.Run(blocks, error)) << error;
    for (const Row &row : rows) {
        const ZSLInstructionForm &form = ZSLAssembler::Form(row.form);
        const std::string n = std::to_string(row.form);
        const GnuDecoded &reference = blocks["g" + n];
        const std::string where = "row " + n + " " + form.name + " " + form.encoding + ": " + row.gnuText;
        // Looking up a missing label adds an empty record, so an instruction that GNU did not
        // deliver stops the test here rather than comparing as empty text.
        ASSERT_FALSE(reference.text.empty()) << where;
        // The decoded text of a jump names its target address, which depends on where the block
        // lies, so bytes are compared instead. The chosen bytes are left out, since the assembler
        // may take another width for the same line.
        if (IsRelative(form)) {
            EXPECT_EQ(ZSLHexBytes(row.formBytes.data(), static_cast<int>(row.formBytes.size()), false),
                      reference.bytes)
                << where;
            continue;
        }
        // Comparing text accepts two encodings of one instruction, such as 8B C2 and 89 D0 for mov
        // eax, edx.
        EXPECT_EQ(Normalize(blocks["f" + n].text), Normalize(reference.text))
            << where << " (" << blocks["f" + n].bytes << " / " << reference.bytes << ")";
        EXPECT_EQ(Normalize(blocks["c" + n].text), Normalize(reference.text))
            << where << " chosen (" << blocks["c" + n].bytes << " / " << reference.bytes << ")";
    }
}

} // namespace
