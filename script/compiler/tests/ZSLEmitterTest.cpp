/*
 * Checks the emitter by itself, without an outside assembler: how a pattern and its values become
 * a line of text, which bytes that line appends, and what happens to the buffer afterwards. Emit
 * formats first and assembles second, so the tests read Line() for the one step and the code bytes
 * for the other. Jumps are emitted with a placeholder, registered by AddFixup directly behind
 * them, and filled in by ApplyFixups once the target offsets are known. Reset starts the next
 * translation.
 */
#include "script/compiler/ZSLEmitter.h"
#include "script/compiler/tests/ZSLAsmText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Hex text of the code from offset iFrom to its end, so a test can skip bytes it has already
// checked.
std::string Bytes(const ZSLEmitter &iEmitter, int iFrom = 0) {
    return ZSLHexBytes(iEmitter.CodeStart() + iFrom, iEmitter.CodeSize() - iFrom);
}

TEST(ZSLEmitterTest, FormatsPatternsInUpperCaseWithTheSignsOfTheirNumbers) {
    ZSLEmitter emitter;
    emitter.Emit("mov [edi + %I],%I", -8, 5);
    EXPECT_STREQ(emitter.Line(), "MOV [EDI + -8],5");
    emitter.Emit("mov eax,[edi+%I]", -8);
    EXPECT_STREQ(emitter.Line(), "MOV EAX,[EDI-8]");
    emitter.Emit("mov eax,[edi+%I]", 8);
    EXPECT_STREQ(emitter.Line(), "MOV EAX,[EDI+8]");
    // A minus directly before a negative number turns into a plus. With a blank between sign and
    // number, as in the first pattern, both stay as they are.
    emitter.Emit("mov eax,[edi-%I]", -4);
    EXPECT_STREQ(emitter.Line(), "MOV EAX,[EDI+4]");
    emitter.Emit("mov eax,[edi-%I]", 4);
    EXPECT_STREQ(emitter.Line(), "MOV EAX,[EDI-4]");
    emitter.Emit("fxch %F", 3);
    EXPECT_STREQ(emitter.Line(), "FXCH ST3");
    emitter.Emit("movsx %R,%r", 3, 3);
    EXPECT_STREQ(emitter.Line(), "MOVSX EBX,BL");
    emitter.Emit("movsx %R,%W", 0, 0);
    EXPECT_STREQ(emitter.Line(), "MOVSX EAX,AX");
    emitter.Emit("%S [edi]", "fadd");
    EXPECT_STREQ(emitter.Line(), "FADD [EDI]");
    emitter.Emit("nop%S", static_cast<const char *>(nullptr));
    EXPECT_STREQ(emitter.Line(), "NOP");
    emitter.Emit("movq %M,%X%q", 1, 2);
    EXPECT_STREQ(emitter.Line(), "MOVQ MM1,XMM2");
    emitter.Emit("push %I", -2147483647 - 1);
    EXPECT_STREQ(emitter.Line(), "PUSH -2147483648");
    // Only the sign next to the number is merged: "-" and -7 give "+7", and the earlier "+"
    // remains.
    emitter.Emit("add eax,+-%I", -7);
    EXPECT_STREQ(emitter.Line(), "ADD EAX,++7");
}

TEST(ZSLEmitterTest, AppendsTheBytesOfEveryLineThatAssembles) {
    ZSLEmitter emitter;
    EXPECT_TRUE(emitter.Emit("mov edi,[ecx + %I]", 8));
    EXPECT_TRUE(emitter.Emit("mov esi,[ecx + %I]", 4));
    EXPECT_TRUE(emitter.Emit("mov ebp,[ecx + %I]", 0));
    EXPECT_EQ(Bytes(emitter), "8B 79 08 8B 71 04 8B 29");
    EXPECT_FALSE(emitter.Emit("frob eax"));
    EXPECT_FALSE(emitter.Emit("push xmm0"));
    // The two failed lines appended nothing, so the size is still that of the three instructions
    // before them: 3 + 3 + 2 bytes.
    EXPECT_EQ(emitter.CodeSize(), 8);
    // A trailing comma leaves the third operand absent.
    EXPECT_TRUE(emitter.Emit("imul %R,[%R],", 2, 0));
    EXPECT_TRUE(emitter.Emit("sub edi,%I,", 8));
    EXPECT_TRUE(emitter.Emit("mov\t\t%R,edi", 0));
    EXPECT_TRUE(emitter.Emit("shr      ecx,2"));
    EXPECT_EQ(Bytes(emitter, 8), "0F AF 10 83 EF 08 8B C7 C1 E9 02");
    emitter.Reset();
    EXPECT_EQ(emitter.CodeSize(), 0);
}

TEST(ZSLEmitterTest, MarksATranslationThatNamesNoRegister) {
    ZSLEmitter emitter;
    EXPECT_FALSE(emitter.Emit("push %R", -1));
    EXPECT_TRUE(emitter.TranslationFailed());
    emitter.Reset();
    EXPECT_FALSE(emitter.TranslationFailed());
}

TEST(ZSLEmitterTest, AlignsWithNops) {
    ZSLEmitter emitter;
    const BYTE code[13] = {};
    emitter.AppendBytes(code, 13);
    emitter.Align(8);
    // The next multiple of 8 after 13 is 16, which takes three one-byte nops.
    EXPECT_EQ(emitter.CodeSize(), 16);
    EXPECT_EQ(Bytes(emitter, 13), "90 90 90");
    emitter.Align(8);
    EXPECT_EQ(emitter.CodeSize(), 16);
}

TEST(ZSLEmitterTest, PatchesJumpsWithTheDistanceFromTheirEnd) {
    ZSLEmitter emitter;
    const BYTE filler[100] = {};
    emitter.AppendBytes(filler, 100);
    emitter.Emit("jmp 0x12345678");
    emitter.AddFixup(7);
    emitter.Emit("je 0x12345678");
    emitter.AddFixup(9);
    emitter.Emit("call 0x12345678");
    // Beyond the map: the program's first byte.
    emitter.AddFixup(50);
    int offsets[10] = {};
    // The index is the number given to AddFixup, the value an offset in the machine code. The jmp
    // ends at 105, so its field is 40 - 105 = -65, or BF FF FF FF. The je ends at 111: 200 - 111 =
    // 89, or 59. The call ends at 116 and goes to 0: -116, or 8C FF FF FF.
    offsets[7] = 40;
    offsets[9] = 200;
    emitter.ApplyFixups(offsets, 10);
    EXPECT_EQ(Bytes(emitter, 100), "E9 BF FF FF FF 0F 84 59 00 00 00 E8 8C FF FF FF");
    EXPECT_EQ(emitter.FixupCount(), 0);
}

TEST(ZSLEmitterTest, StartsEachTranslationWithoutTheFixupsOfTheLast) {
    ZSLEmitter emitter;
    emitter.Emit("jmp 0x12345678");
    emitter.AddFixup(0);
    emitter.Reset();
    EXPECT_EQ(emitter.FixupCount(), 0);
    // This line is as long as the jmp was, so a fixup left over from before the Reset would
    // overwrite exactly its constant.
    emitter.Emit("mov eax,0x12345678");
    const int offsets[1] = {0};
    emitter.ApplyFixups(offsets, 1);
    EXPECT_EQ(Bytes(emitter), "B8 78 56 34 12");
    // A field that does not lie inside the code is left alone.
    emitter.Reset();
    emitter.AddFixup(0);
    emitter.ApplyFixups(offsets, 1);
    EXPECT_EQ(emitter.CodeSize(), 0);
}

} // namespace
