/*
 * Checks the assembler's output against fixed byte strings, its handling of bad input, and the
 * order and feature words of its instruction table. The fixture turns each line into one string,
 * hex bytes or a status number, so that successes and failures are compared in the same way. The
 * random test calls the assembler directly instead, because it checks the status and the byte
 * count rather than particular bytes. The table tests need no fixture and walk the forms by index.
 */
#include "script/compiler/ZSLAssembler.h"
#include "script/compiler/tests/ZSLAsmText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// Operands left out of the braces become null, which the assembler takes as absent.
struct Line {
    const char *name;
    const char *operands[3];
};

class ZSLAssemblerTest : public ::testing::Test {
protected:
    // The bytes of one line, or "status N" when it fails.
    std::string Assemble(const Line &iLine) const {
        BYTE bytes[ZSLAssembler::kMaxBytes];
        // Starts at -1 so that a failing call must set the count to 0 itself; any other value adds
        // " with bytes" and breaks the comparison.
        int count = -1;
        const ZSLAsmStatus status = m_Assembler.Assemble(iLine.name, iLine.operands[0], iLine.operands[1],
                                                         iLine.operands[2], bytes, &count);
        if (status != ZSLASM_OK)
            return "status " + std::to_string(status) + (count == 0 ? "" : " with bytes");
        return ZSLHexBytes(bytes, count);
    }
    ZSLAssembler m_Assembler;
};

struct Example {
    Line line;
    const char *bytes;
};

// Relative jumps take the displacement itself, not a target: JE 16 is 74 10. JE shrinks to the
// short form when the number fits a byte, while JMP 16 keeps the four-byte form E9.
TEST_F(ZSLAssemblerTest, EncodesTheReferenceLines) {
    // The lines cover the choices between forms: 4 fits a signed byte (83), 1024 does not (81),
    // and EAX has its own opcode without a ModRM byte (05). Addresses have special cases too:
    // [EBP] needs an explicit zero displacement, [EAX*8] without a base needs four displacement
    // bytes, and in [EAX + ESP] ESP must become the base, since it cannot be an index.
    const Example examples[] = {
        {{"MOV", {"EAX", "EDX"}}, "8B C2"},
        {{"MOV", {"EAX", "0X12345678"}}, "B8 78 56 34 12"},
        {{"SUB", {"EDI", "4"}}, "83 EF 04"},
        {{"ADD", {"EDI", "1024"}}, "81 C7 00 04 00 00"},
        {{"ADD", {"EAX", "100000"}}, "05 A0 86 01 00"},
        {{"MOV", {"[EDI + -8]", "EAX"}}, "89 47 F8"},
        {{"FSTP", {"[ESP-4]"}}, "D9 5C 24 FC"},
        {{"MOV", {"EAX", "[EBP]"}}, "8B 45 00"},
        {{"LEA", {"EDX", "[ECX + EAX * 4 + 24]"}}, "8D 54 81 18"},
        {{"LEA", {"EAX", "[EAX*8]"}}, "8D 04 C5 00 00 00 00"},
        {{"SETZ", {"EBX"}}, "0F 94 DB"},
        {{"SETNZ", {"EDX"}}, "0F 95 D2"},
        {{"MOVSX", {"EAX", "AX"}}, "0F BF C0"},
        {{"MOVSX", {"EBX", "BL"}}, "0F BE DB"},
        {{"JE", {"0X12345678"}}, "0F 84 78 56 34 12"},
        {{"JE", {"16"}}, "74 10"},
        {{"JMP", {"0X12345678"}}, "E9 78 56 34 12"},
        {{"JMP", {"16"}}, "E9 10 00 00 00"},
        {{"IMUL", {"EDX", "[EAX]", "5"}}, "6B 10 05"},
        {{"IMUL", {"EAX", "7"}}, "6B C0 07"},
        {{"FXCH", {"ST3"}}, "D9 CB"},
        {{"FXCH", {}}, "D9 C9"},
        {{"FSUBP", {"ST1"}}, "DE E9"},
        {{"REP", {}}, "F3"},
        {{"MOV", {"BYTE PTR [EAX+0]", "5"}}, "C6 00 05"},
        {{"MOV", {"[EAX + EDX]", "ECX"}}, "89 0C 10"},
        {{"MOV", {"EAX", "[ESI + 12]"}}, "8B 46 0C"},
        {{"LEA", {"EAX", "[EAX + EAX*2]"}}, "8D 04 40"},
        {{"MOV", {"EAX", "[EDI-4]"}}, "8B 47 FC"},
        {{"MOV", {"EAX", "[EBP + EDX*2 - 8]"}}, "8B 44 55 F8"},
        {{"MOV", {"EAX", "[EAX + ESP]"}}, "8B 04 04"},
        {{"MOV", {"EAX", "[0X1234]"}}, "8B 05 34 12 00 00"},
        {{"MOV", {"EAX", "[EAX*4+8]"}}, "8B 04 85 08 00 00 00"},
        {{"MOV", {"EAX", "[ EBX ]"}}, "8B 03"},
        {{"MOV", {"EAX", "[EBP+EAX]"}}, "8B 44 05 00"},
        {{"MOV", {"EAX", "[EDI+1000]"}}, "8B 87 E8 03 00 00"},
        {{"MOVSD", {}}, "A5"},
        {{"MOVSD", {"XMM1", "XMM2"}}, "F2 0F 10 CA"},
        {{"MOVDQA", {"XMM0", "[EAX]"}}, "66 0F 6F 00"},
        {{"CMPEQPS", {"XMM1", "XMM2"}}, "0F C2 CA 00"},
        {{"SHUFPS", {"XMM1", "XMM2", "3"}}, "0F C6 CA 03"},
        {{"PAUSE", {}}, "F3 90"},
        {{"FSTSW", {"AX"}}, "9B DF E0"},
        {{"FNSTSW", {"AX"}}, "DF E0"},
        {{"LOOP", {"16", "CX"}}, "67 E2 10"},
        {{"LOOP", {"16", "ECX"}}, "E2 10"},
        {{"JCXZ", {"16"}}, "67 E3 10"},
        {{"ADD", {"AX", "1000"}}, "66 05 E8 03"},
        {{"MOV", {"CX", "DX"}}, "66 8B CA"},
        {{"PUSH", {"5"}}, "6A 05"},
        {{"PUSH", {"EBX"}}, "53"},
        {{"PUSH", {"[EDI-8]"}}, "FF 77 F8"},
        {{"CALL", {"[EAX + 48]"}}, "FF 50 30"},
        {{"RET", {"8"}}, "C2 08 00"},
        {{"SAL", {"EAX"}}, "D1 E0"},
        {{"SHR", {"ECX", "16"}}, "C1 E9 10"},
        {{"FLD", {"ST2"}}, "D9 C2"},
        {{"FLD", {"QWORD PTR [EAX]"}}, "DD 00"},
        {{"FCOMIP", {"ST1"}}, "DF F1"},
        {{"FADDP", {"ST2", "ST0"}}, "DE C2"},
        {{"TEST", {"AH", "5"}}, "F6 C4 05"},
        {{"LFENCE", {}}, "0F AE E8"},
        {{"CDQ", {}}, "99"},
        {{"IDIV", {"EBX"}}, "F7 FB"},
        {{"MOV", {"EAX", "~0"}}, "B8 FF FF FF FF"},
    };
    for (const Example &example : examples)
        EXPECT_EQ(Assemble(example.line), example.bytes)
            << example.line.name << " " << (example.line.operands[0] ? example.line.operands[0] : "") << ","
            << (example.line.operands[1] ? example.line.operands[1] : "");
}

// Where the form search alone would encode a register that the opcode
// already implies.
TEST_F(ZSLAssemblerTest, AddsTheRegisterThatTheOpcodeDoesNotImply) {
    // The stack register is added to the last opcode byte: F0 + 3 = F3, and C0 + 3 = C3 below.
    // XCHG with EAX likewise adds the other register's number, 90 + 1 for ECX, in either operand
    // order.
    EXPECT_EQ(Assemble({"FCOMIP", {"ST0", "ST3"}}), "DF F3");
    EXPECT_EQ(Assemble({"FADD", {"ST0", "ST3"}}), "D8 C3");
    EXPECT_EQ(Assemble({"XCHG", {"EAX", "ECX"}}), "91");
    EXPECT_EQ(Assemble({"XCHG", {"ECX", "EAX"}}), "91");
}

TEST_F(ZSLAssemblerTest, ReadsNumbersInTheirBases) {
    // A prefix outranks a suffix: in 0X1B the B is a digit, while 101B is binary 5. A leading 0 or
    // a trailing O means octal, so 017 and 17O are both 15. The short form sign-extends its byte,
    // so 127 and -128 fit, but 128 needs four bytes. The last entry is 2^32 + 1 and wraps to 1.
    const Example examples[] = {
        {{"PUSH", {"0X1B"}}, "6A 1B"},
        {{"PUSH", {"0XB"}}, "6A 0B"},
        {{"PUSH", {"017"}}, "6A 0F"},
        {{"PUSH", {"101B"}}, "6A 05"},
        {{"PUSH", {"17O"}}, "6A 0F"},
        {{"PUSH", {"20H"}}, "6A 20"},
        {{"PUSH", {"20h"}}, "6A 20"},
        {{"PUSH", {"- 5"}}, "6A FB"},
        {{"PUSH", {"~ 5"}}, "6A FA"},
        {{"PUSH", {"+127"}}, "6A 7F"},
        {{"PUSH", {"128"}}, "68 80 00 00 00"},
        {{"PUSH", {"-128"}}, "6A 80"},
        {{"PUSH", {"0X7FFFFFFF"}}, "68 FF FF FF 7F"},
        // Unsigned 32-bit reading: the number wraps.
        {{"PUSH", {"4294967297"}}, "6A 01"},
    };
    for (const Example &example : examples)
        EXPECT_EQ(Assemble(example.line), example.bytes) << example.line.operands[0];
}

TEST_F(ZSLAssemblerTest, ReportsNamesAndOperandsItCannotEncode) {
    // Status 1 means that the name is not in the table. Names are matched with their case, so
    // "mov" fails as well.
    EXPECT_EQ(Assemble({"FROB", {"EAX"}}), "status 1");
    EXPECT_EQ(Assemble({"mov", {"EAX", "EDX"}}), "status 1");
    EXPECT_EQ(Assemble({"", {}}), "status 1");
    // Status 2 means a known name with no form for these operands.
    EXPECT_EQ(Assemble({"PUSH", {"XMM0"}}), "status 2");
    EXPECT_EQ(Assemble({"MOV", {"EAX"}}), "status 2");
    // A size prefix without a bracket leaves the operand absent.
    EXPECT_EQ(Assemble({"INC", {"DWORD PTR EAX"}}), "status 2");
    EXPECT_EQ(Assemble({"MOV", {"DWORD PTR EAX", "5"}}), "status 2");
    // Names that are no registers are absent operands.
    EXPECT_EQ(Assemble({"PUSH", {"FOO"}}), "status 2");
    // The unknown word counts as no operand, and NOP has a form without operands, so the line
    // still assembles.
    EXPECT_EQ(Assemble({"NOP", {"FOO"}}), "90");
    EXPECT_EQ(Assemble({"MOV", {"[EAX]", "[EBX]"}}), "status 2");
}

TEST_F(ZSLAssemblerTest, TakesUnsizedMemoryAsAWordFirst) {
    // FF is the 32-bit INC; the byte form would start with FE. In the same way D9 and DB are the
    // 32-bit forms of FLD and FILD.
    EXPECT_EQ(Assemble({"INC", {"[EAX]"}}), "FF 00");
    EXPECT_EQ(Assemble({"FLD", {"[EAX]"}}), "D9 00");
    EXPECT_EQ(Assemble({"FILD", {"[EAX]"}}), "DB 00");
    // No 32-bit form: the first form that takes memory of any size.
    EXPECT_EQ(Assemble({"MOV", {"CL", "[EAX]"}}), "8A 08");
    // The XMM register selects the scalar double move, whose memory operand has 64 bits; MOVSD
    // without operands is the string move A5.
    EXPECT_EQ(Assemble({"MOVSD", {"XMM0", "[EAX]"}}), "F2 0F 10 00");
}

TEST_F(ZSLAssemblerTest, SurvivesRandomOperandTexts) {
    static const char *const kPieces[] = {
        "EAX", "ESP",  "EBP",  "AL",        "AX",         "ST",    "ST7",
        "MM3", "XMM0", "XMM9", "[",         "]",          "+",     "-",
        "*",   "~",    " ",    "\t",        ",",          "0X",    "0x1F",
        "017", "101B", "0FFH", "8",         "4",          "12",    "X",
        "@",   "#",    "PTR",  "BYTE PTR ", "DWORD PTR ", "QWORD", "9999999999999",
    };
    std::vector<std::string> names;
    // Every seventh form gives a spread of names; the bogus one added below also drives the path
    // of the unknown instruction.
    for (int i = 0; i < ZSLAssembler::FormCount(); i += 7)
        names.push_back(ZSLAssembler::Form(i).name);
    names.push_back("BOGUS");
    // The fixed seed repeats the same texts on each run, so a failure can be reproduced.
    std::mt19937 random(1234);
    const int pieceCount = static_cast<int>(sizeof(kPieces) / sizeof(kPieces[0]));
    for (int round = 0; round < 20000; ++round) {
        // Each operand is glued from 0 to 5 pieces. With none it is an empty string, not null, so
        // the assembler meets both; the third operand is null in every third round.
        std::string operands[3];
        for (std::string &operand : operands)
            for (int n = static_cast<int>(random() % 6); n > 0; --n)
                operand += kPieces[random() % pieceCount];
        // Eight spare bytes let a slightly overlong encoding be caught by the count check below
        // instead of writing past the array.
        BYTE bytes[ZSLAssembler::kMaxBytes + 8];
        int count = -1;
        const std::string &name = names[random() % names.size()];
        const ZSLAsmStatus status =
            m_Assembler.Assemble(name.c_str(), operands[0].c_str(), operands[1].c_str(),
                                 round % 3 ? operands[2].c_str() : nullptr, bytes, &count);
        ASSERT_TRUE(status == ZSLASM_OK || status == ZSLASM_UNKNOWN_INSTRUCTION || status == ZSLASM_NO_FORM);
        // Success yields between 1 and kMaxBytes bytes, and a failure must report exactly 0.
        ASSERT_TRUE(status == ZSLASM_OK ? count >= 1 && count <= ZSLAssembler::kMaxBytes : count == 0)
            << name << " " << operands[0] << "," << operands[1] << "," << operands[2];
    }
}

TEST(ZSLAssemblerTableTest, HoldsEveryInstructionNameInOneRun) {
    // The forms of a name follow each other, so that the table reads as the
    // manual's pages.
    std::vector<std::string> seen;
    for (int i = 0; i < ZSLAssembler::FormCount(); ++i) {
        const std::string name = ZSLAssembler::Form(i).name;
        // Only a change of name is recorded, so a run of equal names counts once. With ADD, ADC,
        // ADD the second ADD differs from the last name but is already in the list, and is
        // reported as split.
        if (seen.empty() || seen.back() != name) {
            EXPECT_EQ(std::find(seen.begin(), seen.end(), name), seen.end()) << name << " is split";
            seen.push_back(name);
        }
    }
    // The number of distinct names, not of forms: a new form of a known name leaves it alone, a
    // new instruction changes it.
    EXPECT_EQ(seen.size(), 531u);
    EXPECT_EQ(seen.front(), "AAA");
    EXPECT_EQ(seen.back(), "XORPS");
}

TEST(ZSLAssemblerTableTest, CarriesTheProcessorFeaturesOfEachForm) {
    struct Expected {
        const char *name;
        ZMDWORD features;
    };
    const Expected expected[] = {
        {"ADD", 0},
        {"FLD", ZSLASM_FEATURE_X87},
        {"CMOVE", ZSLASM_FEATURE_CMOV},
        {"FCOMIP", 0x8001},
        {"FCMOVB", 0x8001},
        {"EMMS", ZSLASM_FEATURE_MMX},
        {"ADDPS", ZSLASM_FEATURE_SSE},
        {"ADDPD", ZSLASM_FEATURE_SSE2},
        {"PAVGB", ZSLASM_FEATURE_SSE},
    };
    for (const Expected &e : expected) {
        // Finds the first form of the name; later forms of it are not examined. The assertion
        // after the loop stops a missing name before its index would be used past the table's end.
        int i = 0;
        while (i < ZSLAssembler::FormCount() && std::string(ZSLAssembler::Form(i).name) != e.name)
            ++i;
        ASSERT_LT(i, ZSLAssembler::FormCount()) << e.name;
        EXPECT_EQ(ZSLAssembler::Form(i).features, e.features) << e.name;
    }
    // The assembler encodes a form whatever the processor it needs.
    ZSLAssembler assembler;
    BYTE bytes[ZSLAssembler::kMaxBytes];
    int count = 0;
    // FCOMIP carries a nonzero feature word, yet a default assembler encodes it: the features only
    // describe the form and do not restrict it.
    EXPECT_EQ(assembler.Assemble("FCOMIP", "ST1", nullptr, nullptr, bytes, &count), ZSLASM_OK);
}

} // namespace
