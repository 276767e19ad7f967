/*
 * Drives ZSLProgram directly, with no parser in front of it. Words and string operands are emitted
 * into its code, strings are resolved from table indices into addresses, and small hand-written
 * x86 functions are installed, called and patched. The order of calls matters throughout: string
 * words are indices until ResolveStrings runs, a function address needs both machine code and an
 * offset, and a link stays queued until Link can write it.
 */
#include "script/compiler/ZSLProgram.h"

#include "platform/system/system.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// mov eax, 42 ; ret
const unsigned char kReturn42[] = {0xB8, 0x2A, 0x00, 0x00, 0x00, 0xC3};
// mov eax, imm32 (a placeholder at byte 1) ; ret
const unsigned char kReturnPlaceholder[] = {0xB8, 0x00, 0x00, 0x00, 0x00, 0xC3};

// Owns the string nodes handed to EmitString, together with their texts. Both sit behind
// unique_ptr, so the raw pointers already given out stay valid when the vectors grow. A Literals
// object has to live as long as its nodes are in use.
class Literals {
public:
    const ZSLNode *Literal(const char *iText) {
        m_Texts.emplace_back(new XString(iText));
        m_Nodes.emplace_back(new ZSLNode);
        m_Nodes.back()->kind = ZSL_NODE_STRING;
        // The node merely points at the text; m_Texts owns it.
        m_Nodes.back()->value = m_Texts.back().get();
        return m_Nodes.back().get();
    }

private:
    std::vector<std::unique_ptr<XString>> m_Texts;
    std::vector<std::unique_ptr<ZSLNode>> m_Nodes;
};

std::vector<ZMDWORD> Words(const ZSLProgram &iProgram) {
    return std::vector<ZMDWORD>(iProgram.GetCode().Begin(), iProgram.GetCode().End());
}

// Meaningful only after ResolveStrings, when the word holds an address instead of an index. The
// word is widened without sign extension, so the text must lie at an address that fits in one
// word.
const char *StringAt(const ZSLProgram &iProgram, int iPosition) {
    return reinterpret_cast<const char *>(static_cast<uintptr_t>(iProgram.GetCode()[iPosition]));
}

// Copies the bytes because an operand inside machine code need not be aligned; the tests read one
// at byte 1.
ZMDWORD MachineWord(const ZSLProgram &iProgram, int iByteOffset) {
    ZMDWORD word = 0;
    memcpy(&word, static_cast<const char *>(iProgram.GetMachineCode()) + iByteOffset, sizeof word);
    return word;
}

TEST(ZSLProgram, StartsEmptyInReleaseModeWithItsSections) {
    int owner = 0;
    ZSLProgram program(&owner, "Script");
    EXPECT_EQ(program.GetOwner(), &owner);
    EXPECT_STREQ(program.GetName().CStr(), "Script");
    EXPECT_EQ(program.GetMode(), ZSL_MODE_RELEASE);
    EXPECT_EQ(program.CodeSize(), 0);
    EXPECT_EQ(program.GetMachineCode(), nullptr);
    // Without machine code the size is -1, which keeps it apart from a block of zero length.
    EXPECT_EQ(program.GetMachineCodeSize(), -1);
    EXPECT_EQ(program.GetFunctionList(), nullptr);
    for (int i = 0; i < ZSLProgram::SECTION_COUNT; ++i) {
        EXPECT_EQ(program.GetSection(i)->kind, ZSL_NODE_CODES);
        EXPECT_EQ(program.GetSection(i)->GetChildCount(), 0);
    }
    EXPECT_EQ(program.GetSection(2)->line, -1);
}

TEST(ZSLProgram, InsertsWordsOnlyInsideItsCode) {
    ZSLProgram program(nullptr, "s");
    program.EmitWord(1);
    program.EmitWord(3);
    // The second argument is the insertion position. The code grows from 1 3 to 1 2 3 and then 0 1
    // 2 3. Position 4 equals the size and so appends. Position 6 lies beyond the five words and -2
    // before them, so both calls change nothing.
    program.EmitWord(2, 1);
    program.EmitWord(0, 0);
    program.EmitWord(4, 4);
    program.EmitWord(9, 6);
    program.EmitWord(9, -2);
    EXPECT_EQ(Words(program), (std::vector<ZMDWORD>{0, 1, 2, 3, 4}));

    // Zero and negative counts drop nothing, 2 removes the last two words, and a count above the
    // size empties the code.
    program.DropWords(0);
    program.DropWords(-3);
    program.DropWords(2);
    EXPECT_EQ(Words(program), (std::vector<ZMDWORD>{0, 1, 2}));
    program.DropWords(10);
    EXPECT_EQ(program.CodeSize(), 0);
}

TEST(ZSLProgram, SharesOneConstantPerTextWithOrWithoutQuotes) {
    Literals literals;
    ZSLProgram program(nullptr, "s");
    program.EmitString(literals.Literal("\"abc\""));
    program.EmitString(literals.Literal("abc"));
    program.EmitString(literals.Literal("\"\""));
    program.EmitString(literals.Literal("\"abc\""));
    // Each word is an index into the string table. The enclosing quotes are stripped before the
    // lookup, so the quoted and the bare abc share index 0, while the empty literal gets an entry
    // of its own at index 1.
    EXPECT_EQ(Words(program), (std::vector<ZMDWORD>{0, 0, 1, 0}));
    ASSERT_EQ(program.GetStringCount(), 2);
    EXPECT_STREQ(program.GetString(0), "abc");
    EXPECT_STREQ(program.GetString(1), "");

    program.ResolveStrings();
    // Compares addresses, not texts: both uses of abc must point at the one stored string.
    EXPECT_EQ(StringAt(program, 0), program.GetString(0));
    EXPECT_EQ(StringAt(program, 1), program.GetString(0));
    EXPECT_EQ(StringAt(program, 2), program.GetString(1));
}

TEST(ZSLProgram, MovesItsStringOperandsBehindAnInsertion) {
    Literals literals;
    ZSLProgram program(nullptr, "s");
    program.EmitWord(100);
    program.EmitString(literals.Literal("\"first\""));
    program.EmitWord(101);
    program.EmitString(literals.Literal("\"second\""));
    // The code is 100, first, 101, second, with string operands at positions 1 and 3. Inserting 7
    // at the front moves them to 2 and 4. Inserting third at 2 moves them again, to 3 and 5,
    // beside the new one at 2. A position that failed to move would make ResolveStrings overwrite
    // a plain word such as 101.
    program.EmitWord(7, 0);
    program.EmitString(literals.Literal("\"third\""), 2);
    EXPECT_EQ(program.GetStringPositions().Size(), 3);

    program.ResolveStrings();
    EXPECT_EQ(program.GetCode()[0], 7u);
    EXPECT_EQ(program.GetCode()[1], 100u);
    EXPECT_STREQ(StringAt(program, 2), "third");
    EXPECT_STREQ(StringAt(program, 3), "first");
    EXPECT_EQ(program.GetCode()[4], 101u);
    EXPECT_STREQ(StringAt(program, 5), "second");
}

TEST(ZSLProgram, RunsTheMachineCodeItIsGiven) {
    ZSLProgram program(nullptr, "s");
    program.SetMachineCode(kReturn42, sizeof kReturn42);
    ASSERT_NE(program.GetMachineCode(), nullptr);
    EXPECT_EQ(program.GetMachineCodeSize(), 6);
    EXPECT_EQ(uintptr_t(program.GetMachineCode()) % 16, 0u);
    EXPECT_TRUE(sys::IsInCodePages(program.GetMachineCode()));
    // Really executes the bytes, so this test needs an x86 processor and pages that allow
    // execution.
    EXPECT_EQ(reinterpret_cast<int (*)()>(const_cast<void *>(program.GetMachineCode()))(), 42);

    // Function 12 starts at byte 0, so its address equals that of the code. Function 13 was given
    // no offset and yields null.
    program.SetFunctionOffset(12, 0);
    EXPECT_EQ(program.GetFunctionAddress(12), program.GetMachineCode());
    EXPECT_EQ(program.GetFunctionAddress(13), nullptr);

    // The address is kept for the query at the end and is not dereferenced once the code has been
    // released.
    const void *old = program.GetMachineCode();
    program.SetMachineCode(nullptr, 0);
    EXPECT_EQ(program.GetMachineCode(), nullptr);
    EXPECT_EQ(program.GetFunctionAddress(12), nullptr);
    EXPECT_FALSE(sys::IsInCodePages(old));
}

TEST(ZSLProgram, ResetLeavesNoMachineCodeEntriesOrStrings) {
    Literals literals;
    ZSLProgram program(nullptr, "s");
    program.EmitString(literals.Literal("\"abc\""));
    program.SetMachineCode(kReturn42, sizeof kReturn42);
    ZSLProgramEntry entry;
    entry.kind = ZSL_ENTRY_STATIC;
    program.AddEntry(entry);
    program.AddFunctionStart();
    program.SetState(3);
    ASSERT_EQ(program.CodeSize(), 1);

    program.Reset();
    EXPECT_EQ(program.CodeSize(), 0);
    EXPECT_EQ(program.GetMachineCode(), nullptr);
    EXPECT_EQ(program.GetEntries().Size(), 0);
    EXPECT_EQ(program.GetStringCount(), 0);
    EXPECT_EQ(program.GetFunctionStarts().Size(), 0);
    // Reset does not keep the 3 set above; the state becomes 2.
    EXPECT_EQ(program.GetState(), 2u);
}

TEST(ZSLProgram, EmitsStringsAgainAfterItsCodeWasCleared) {
    Literals literals;
    ZSLProgram program(nullptr, "s");
    program.EmitString(literals.Literal("\"abc\""));
    program.ClearCode();
    // Clearing the code also empties the string table, so indices start again at 0. An old index
    // surviving for abc would refer to an entry that is gone.
    EXPECT_EQ(program.GetStringCount(), 0);
    program.EmitString(literals.Literal("\"abc\""));
    program.EmitString(literals.Literal("\"xyz\""));
    EXPECT_EQ(Words(program), (std::vector<ZMDWORD>{0, 1}));
    EXPECT_STREQ(program.GetString(0), "abc");
}

TEST(ZSLProgram, KeepsALinkUntilItsTargetHasMachineCode) {
    ZSLProgram caller(nullptr, "caller");
    ZSLProgram globals(nullptr, "globals");
    caller.SetMachineCode(kReturnPlaceholder, sizeof kReturnPlaceholder);
    // A link names the target program, the function's position in it and the byte offset of the
    // operand to patch. Both links aim at the same operand, but just position 5 is given an
    // address later, so the link to 9 has to stay queued.
    caller.AddLink({&globals, 5, 1});
    caller.AddLink({&globals, 9, 1});
    caller.Link();
    EXPECT_EQ(caller.GetLinks().Size(), 2);

    globals.SetMachineCode(kReturn42, sizeof kReturn42);
    // Offset 1 makes the function's address differ from the start of the code, so patching in the
    // wrong one of the two would show.
    globals.SetFunctionOffset(5, 1);
    caller.Link();
    ASSERT_EQ(caller.GetLinks().Size(), 1);
    EXPECT_EQ(caller.GetLinks()[0].position, 9);
    const ZMDWORD target = ZMDWORD(uintptr_t(globals.GetFunctionAddress(5)));
    EXPECT_EQ(MachineWord(caller, 1), target);
    // Patched and sealed again: the code still runs and returns the address.
    EXPECT_EQ(ZMDWORD(reinterpret_cast<int (*)()>(const_cast<void *>(caller.GetMachineCode()))()), target);
}

TEST(ZSLProgram, LinksNothingWithoutMachineCodeOrOutsideIt) {
    ZSLProgram caller(nullptr, "caller");
    ZSLProgram globals(nullptr, "globals");
    globals.SetMachineCode(kReturn42, sizeof kReturn42);
    globals.SetFunctionOffset(0, 0);
    caller.AddLink({&globals, 0, 1});
    caller.Link();
    EXPECT_EQ(caller.GetLinks().Size(), 1);

    caller.SetMachineCode(kReturnPlaceholder, sizeof kReturnPlaceholder);
    // The operand is four bytes wide and the code six bytes long. Offset 1 covers bytes 1 to 4 and
    // fits, so the link queued earlier is resolved and removed. Offset 3 would need bytes 3 to 6,
    // one past the end, and -1 starts before the code, so these two remain.
    caller.AddLink({&globals, 0, 3});
    caller.AddLink({&globals, 0, -1});
    caller.Link();
    ASSERT_EQ(caller.GetLinks().Size(), 2);
    EXPECT_EQ(caller.GetLinks()[0].byteOffset, 3);
    EXPECT_EQ(caller.GetLinks()[1].byteOffset, -1);
}

} // namespace
