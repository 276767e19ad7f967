// The code generator's layout and its templates' instruction choices, as
// byte goldens: each case's whole machine code equals the prologue, the
// lines the case names (assembled by a separate emitter) and the final ret.

#include "script/compiler/ZSLCodeGenerator.h"
#include "script/compiler/tests/ZSLNativeFixture.h"

#include <functional>
#include <iterator>

namespace {

using Line = std::function<void(ZSLEmitter &)>;
// The lambda captures nothing, so its arguments must be constants. A line that needs a run-time
// value has to capture it, as Jump does.
#define L(...) [](ZSLEmitter &e) { e.Emit(__VA_ARGS__); }

// Register numbers in the x86 encoding. Number 1, ecx, is left out because generated code keeps
// the machine pointer there and the lines spell it out.
constexpr int EAX = 0;
constexpr int EDX = 2;
constexpr int EBX = 3;

// The cases below rely on the registers this sets up: edi is the top of the operand stack, esi the
// frame and ebp the global data. Words are 4 bytes, so frame word 3 is [esi+12].
const char kPrologue[] = "8B 79 08 8B 71 04 8B 29";

// A jump as the generator emits it (the 32-bit form) with its field set.
Line Jump(const char *iName, int iDisplacement) {
    return [=](ZSLEmitter &e) {
        // The large dummy value forces the 32-bit form, since a small displacement could assemble
        // to a short jump and no longer match the generator's bytes.
        e.Emit("%S 0x12345678", iName);
        // The field is the last four bytes of the instruction. It counts from the end of the jump,
        // so 0 means the next instruction.
        memcpy(e.CodeStart() + e.CodeSize() - 4, &iDisplacement, 4);
    };
}

// All lines go through one emitter, so the result is one contiguous run of bytes. An empty list
// adds nothing to the expected code.
std::string Assemble(const std::vector<Line> &iLines) {
    ZSLEmitter emitter;
    for (const Line &line : iLines)
        line(emitter);
    return ZSLHexBytes(emitter.CodeStart(), emitter.CodeSize());
}

// Empty parts are skipped so that a case without lines does not leave a doubled space and fail the
// string comparison.
std::string Joined(std::initializer_list<std::string> iParts) {
    std::string out;
    for (const std::string &part : iParts)
        if (!part.empty())
            out += (out.empty() ? "" : " ") + part;
    return out;
}

class ZSLCodeGeneratorTest : public ZSLNativeFixture {
protected:
    std::string Code() const {
        return ZSLHexBytes(static_cast<const BYTE *>(translated.GetMachineCode()),
                           translated.GetMachineCodeSize());
    }
    // The machine code of the word code built so far with HALT appended.
    std::string Translated() {
        // The HALT is added here, so a test that calls this must not append its own. Tests that
        // call Translate directly have to.
        Op(ZSLOP_HALT);
        EXPECT_TRUE(Translate());
        return Code();
    }
    std::string Expected(const std::vector<Line> &iLines) {
        return Joined({kPrologue, Assemble(iLines), "C3"});
    }
};

// A float update that keeps the word's copy on the x87 stack: the store,
// and the reload when the word's exponent field is 0 or 255.
std::vector<Line> WithStoredCopy(std::vector<Line> iLines) {
    // Adding 0x800000 raises the exponent field by one: 0 becomes 1 and 255 wraps to 0, the two
    // results whose upper seven bits are clear under the mask 0x7F000000. For other exponents jnz
    // skips the 4 bytes of fstp and fld. The reload matters because an x87 register has a wider
    // exponent range than a float, so after overflow or underflow it can differ from the stored
    // word.
    for (const Line &line : std::initializer_list<Line>{
             L("fst [%R]", EAX), L("mov %R,[%R]", EDX, EAX), L("add %R,%I", EDX, 0x800000),
             L("test %R,%I", EDX, 0x7F000000), L("jnz %I", 4), L("fstp st0"), L("fld [%R]", EAX)})
        iLines.push_back(line);
    return iLines;
}

std::vector<Line> Concatenated(std::initializer_list<std::vector<Line>> iParts) {
    std::vector<Line> out;
    for (const std::vector<Line> &part : iParts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

struct GoldenCase {
    const char *name;
    // Appends the case's word code without the final HALT, which Translated adds.
    std::function<void(ZSLNativeFixture &)> build;
    std::vector<Line> lines;
};

const GoldenCase kGoldens[] = {
    {"a store of 5 through a frame word, popped",
     [](ZSLNativeFixture &f) {
         f.Op(ZSLOP_LOAD_LOCAL, {3});
         // The constant goes straight into the store and never reaches the operand stack, so the
         // POP needs no instruction.
         f.Op(ZSLOP_STORE, {5});
         f.Op(ZSLOP_POP);
     },
     {L("mov %R,[esi+%I]", EAX, 12), L("mov [%R+%I],%I", EAX, 0, 5)}},
    {"three pops of run-time stack values",
     [](ZSLNativeFixture &f) {
         // Nothing is pending at translation time, so the pops must move edi. They are merged into
         // one subtraction of 3 * 4 = 12.
         f.Op(ZSLOP_POP);
         f.Op(ZSLOP_POP);
         f.Op(ZSLOP_POP);
     },
     {L("sub edi,%I", 12)}},
    {"a copy of 3 bytes",
     [](ZSLNativeFixture &f) {
         f.Op(ZSLOP_ADDR_GLOBAL, {2});
         f.Op(ZSLOP_ADDR_GLOBAL, {4});
         // The source is read as a whole word, but the destination gets two bytes and then one, so
         // its fourth byte stays as it was. ecx serves as scratch and must be restored because it
         // holds the machine.
         f.Op(ZSLOP_COPY_BYTES, {3});
         f.Op(ZSLOP_POP);
     },
     {L("lea %R,[ebp + %I]", EAX, 8), L("lea %R,[ebp + %I]", EDX, 16), L("push ecx"), L("mov ecx,[%R]", EDX),
      L("mov [%R],cx", EAX), L("shr ecx,16"), L("mov [%R+2],cl", EAX), L("pop ecx")}},
    {"a copy of 20 bytes",
     [](ZSLNativeFixture &f) {
         f.Op(ZSLOP_LOAD_GLOBAL, {2});
         f.Op(ZSLOP_LOAD_GLOBAL, {4});
         // 20 bytes shift down to 5 words for rep movsd. The destination is copied to eax first
         // because movsd advances edi, and the three registers it uses are saved because generated
         // code depends on them.
         f.Op(ZSLOP_COPY_BYTES, {20});
         f.Op(ZSLOP_POP);
     },
     {L("push\t\tecx"), L("push\t\tesi"), L("push\t\tedi"), L("mov ecx,%I", 20),
      L("mov %R,[ebp + %I]", EAX, 16), L("mov edi,[ebp+%I]", 8), L("mov\t\tesi,%R", EAX),
      L("mov\t\t%R,edi", EAX), L("shr      ecx,2"), L("rep"), L("movsd"), L("pop\tedi"), L("pop\tesi"),
      L("pop\tecx")}},
    {"two temporaries read the ring index once",
     [](ZSLNativeFixture &f) {
         f.Op(ZSLOP_TEMP, {3});
         // The index is stored back unmasked and masked when used. From index 510, the first
         // temporary starts at word 510 and leaves 513 in eax; the second masks that to 1 without
         // reading [ecx+20] again.
         f.Op(ZSLOP_TEMP, {2});
         f.Op(ZSLOP_POP);
         f.Op(ZSLOP_POP);
     },
     {L("mov %R,[ecx + %I]", EAX, 20), L("and %R,%I", EAX, 511), L("mov %R,%R", EDX, EAX),
      L("add %R,%I", EAX, 3), L("lea %R,[ecx + %R * 4 + %I]", EDX, EDX, 24), L("mov [ecx + %I],%R", 20, EAX),
      L("and %R,%I", EAX, 511), L("mov %R,%R", EBX, EAX), L("add %R,%I", EAX, 2),
      L("lea %R,[ecx + %R * 4 + %I]", EBX, EBX, 24), L("mov [ecx + %I],%R", 20, EAX)}},
    {"jump if false on 0 and on 1",
     [](ZSLNativeFixture &f) {
         // Both to the HALT at position 7, whose ret follows the jump.
         f.Op(ZSLOP_JUMP_IF_FALSE, {1, 7});
         // Each jump takes three words, so the NOP is at 6 and the HALT at 7. The jump on constant
         // 1 can't be taken and emits nothing; this one on 0 becomes unconditional.
         f.Op(ZSLOP_JUMP_IF_FALSE, {0, 7});
         f.Op(ZSLOP_NOP);
     },
     {Jump("jmp", 0)}},
    {"a repeat of a constant",
     [](ZSLNativeFixture &f) {
         f.Op(ZSLOP_NOP, {7});
         // The 7 and its three repeats make four constants known at translation time, and the four
         // pops cancel them, so no code remains.
         f.Op(ZSLOP_REPEAT, {3});
         f.Op(ZSLOP_POP);
         f.Op(ZSLOP_POP);
         f.Op(ZSLOP_POP);
         f.Op(ZSLOP_POP);
     },
     {}},
    {"a frame word times 8 and times 7",
     [](ZSLNativeFixture &f) {
         f.Op(ZSLOP_LOAD_LOCAL, {1});
         // A factor of 8 fits the scale of an address operand, so lea does the work; 7 does not
         // and takes imul. The second product goes to edx because eax still holds the first.
         f.Op(ZSLOP_MUL_I, {8});
         f.Op(ZSLOP_LOAD_LOCAL, {2});
         f.Op(ZSLOP_MUL_I, {7});
         f.Op(ZSLOP_POP);
         f.Op(ZSLOP_POP);
     },
     {L("mov\t%R,[esi+%I]", EAX, 4), L("lea %R,[%R*%I]", EAX, EAX, 8), L("mov\t%R,[esi+%I]", EDX, 8),
      L("imul\t %R,%I", EDX, 7)}},
    {"x - y and x + y with y in a register",
     [](ZSLNativeFixture &f) {
         f.Op(ZSLOP_LOAD_LOCAL, {1});
         f.Op(ZSLOP_ADDR_LOCAL, {2});
         // Subtraction needs x in the register that receives the result, so x is loaded into edx
         // before y is subtracted.
         f.Op(ZSLOP_SUB_I);
         f.Op(ZSLOP_LOAD_LOCAL, {1});
         f.Op(ZSLOP_ADDR_LOCAL, {2});
         // Addition commutes, so x can be added from memory to the register already holding y,
         // which saves the load.
         f.Op(ZSLOP_ADD_I);
         f.Op(ZSLOP_POP);
         f.Op(ZSLOP_POP);
     },
     {L("lea %R,[esi + %I]", EAX, 8), L("mov\t%R,[esi+%I]", EDX, 4), L("sub\t %R,%R", EDX, EAX),
      L("lea %R,[esi + %I]", EAX, 8), L("add\t %R,[esi+%I]", EAX, 4)}},
    {"a comparison of two frame words merged with jump if false",
     [](ZSLNativeFixture &f) {
         f.Op(ZSLOP_LOAD_LOCAL, {1});
         f.Op(ZSLOP_LOAD_LOCAL, {2});
         f.Op(ZSLOP_LT_I);
         // The comparison's 0 or 1 is never built: the flags feed the jump directly. Jumping when
         // less-than is false calls for the opposite condition, jge.
         f.Op(ZSLOP_JUMP_IF_FALSE, {8});
         f.Op(ZSLOP_NOP);
     },
     {L("mov\t%R,[esi+%I]", EAX, 4), L("cmp\t %R,[esi+%I]", EAX, 8), Jump("jge", 0)}},
    {"a float post-increment, popped",
     [](ZSLNativeFixture &f) {
         f.Op(ZSLOP_ADDR_GLOBAL, {3});
         // The POP discards the old value that a post-increment yields, so it is not kept and the
         // sum goes straight back to memory.
         f.Op(ZSLOP_POST_INC_F);
         f.Op(ZSLOP_POP);
     },
     {L("lea %R,[ebp + %I]", EAX, 12), L("fld1"), L("fadd [%R]", EAX), L("fstp [%R]", EAX)}},
    {"an add-assignment of 1, popped",
     [](ZSLNativeFixture &f) {
         f.Op(ZSLOP_ADDR_GLOBAL, {3});
         f.Op(ZSLOP_ADD_ASSIGN_I, {1});
         f.Op(ZSLOP_POP);
     },
     {L("lea %R,[ebp + %I]", EAX, 12), L("add [%R],%I", EAX, 1)}},
    {"the address of data word 0 is a register of its own",
     [](ZSLNativeFixture &f) {
         f.Op(ZSLOP_ADDR_GLOBAL, {0});
         // The result is loaded over its own address register. Had that been ebp itself, the base
         // of the global data would be lost, hence the initial copy to eax.
         f.Op(ZSLOP_PRE_INC_I);
         f.Op(ZSLOP_POP);
     },
     {L("mov %R,ebp", EAX), L("inc [%R]", EAX), L("mov %R,[%R]", EAX, EAX)}},
    {"two float updates of one data word: the second adds to the copy",
     [](ZSLNativeFixture &f) {
         // The first round leaves the updated word on the x87 stack, so the second adds its
         // product with faddp instead of reading memory. The closing fstp empties the x87 stack
         // before the ret.
         for (int k = 0; k < 2; ++k) {
             f.Op(ZSLOP_ADDR_GLOBAL, {3});
             f.Op(ZSLOP_LOAD_GLOBAL, {4});
             f.Op(ZSLOP_LOAD_GLOBAL, {5});
             f.Op(ZSLOP_MUL_F);
             f.Op(ZSLOP_ADD_ASSIGN_F);
             f.Op(ZSLOP_POP);
         }
     },
     Concatenated({WithStoredCopy({L("lea %R,[ebp + %I]", EAX, 12), L("fld [ebp+%I]", 16),
                                   L("fmul [ebp+%I]", 20), L("fadd [%R]", EAX)}),
                   WithStoredCopy({L("lea %R,[ebp + %I]", EAX, 12), L("fld [ebp+%I]", 16),
                                   L("fmul [ebp+%I]", 20), L("%S %F,st0", "faddp", 1)}),
                   {L("fstp st0")}})},
    {"a float conversion to int truncates",
     [](ZSLNativeFixture &f) {
         f.Op(ZSLOP_LOAD_LOCAL, {1});
         // The control word at 4144 is loaded just for the fistp and the one at 4140 put back
         // after it. The integer passes through the free slot at [edi]; edi does not move, so
         // nothing is pushed.
         f.Op(ZSLOP_FLOAT_TO_INT);
         f.Op(ZSLOP_POP);
     },
     {L("fld [esi + %I]", 4), L("fldcw [ecx + %I]", 4144), L("fistp [edi]"), L("fldcw [ecx + %I]", 4140),
      L("mov %R,[edi]", EAX)}},
};

TEST_F(ZSLCodeGeneratorTest, TemplatesEmitTheirGoldenLines) {
    for (const GoldenCase &golden : kGoldens) {
        SCOPED_TRACE(golden.name);
        // The cases share one program. Without clearing it, the absolute jump targets 7 and 8
        // would point into earlier cases' words.
        words.ClearCode();
        golden.build(*this);
        EXPECT_EQ(Expected(golden.lines), Translated());
    }
}

TEST_F(ZSLCodeGeneratorTest, EmptyWordCodeGetsNoMachineCode) {
    generator.Generate(words);
    EXPECT_EQ(nullptr, words.GetMachineCode());
}

TEST_F(ZSLCodeGeneratorTest, FunctionsStartOnEightBytesAfterNops) {
    // The call takes words 0 to 2, the frame release 3 and 4 and the HALT 5, so the first function
    // starts at position 6, the call's target.
    Op(ZSLOP_CALL, {0, 6});
    Op(ZSLOP_FREE_FRAME, {0});
    Op(ZSLOP_HALT);
    FunctionStart();
    ASSERT_EQ(6, Op(ZSLOP_NOP, {1}));
    Op(ZSLOP_POP);
    Op(ZSLOP_RETURN);
    FunctionStart();
    const int second = Op(ZSLOP_RETURN);
    ASSERT_TRUE(Translate());
    const BYTE *code = static_cast<const BYTE *>(translated.GetMachineCode());
    const std::string all = Code();
    EXPECT_EQ(0, all.compare(0, strlen(kPrologue), kPrologue));
    for (int position : {6, second}) {
        const BYTE *start = static_cast<const BYTE *>(translated.GetFunctionAddress(position));
        ASSERT_NE(nullptr, start);
        // Alignment is measured from the start of the machine code, not as an absolute address.
        EXPECT_EQ(0u, (start - code) % 8);
        // Padding before it, after the previous function's ret.
        const BYTE *p = start;
        while (p[-1] == 0x90)
            --p;
        EXPECT_EQ(0xC3, p[-1]);
    }
}

TEST_F(ZSLCodeGeneratorTest, AJumpTargetReachedByFallThroughFlushesBeforeIt) {
    Op(ZSLOP_LOAD_GLOBAL, {1});
    const int jump = Op(ZSLOP_JUMP_IF_TRUE, {0});
    Op(ZSLOP_NOP, {6});
    // The target becomes the HALT, where both paths meet. The pending 6 must be in memory by then,
    // because code after a join can't depend on which path was taken.
    Patch(jump, Here());
    // The displacement below comes from the hex text: n bytes print as 3n - 1 characters, so 26
    // characters give (26 + 1) / 3 = 9 bytes.
    const std::string flush = Assemble({L("mov [edi],%I", 6), L("add edi,%I", 4)});
    // The jump skips the flush of the 6 that only the fall-through has.
    const std::string jumpOver = Assemble({Jump("jnz", static_cast<int>(flush.size() + 1) / 3)});
    EXPECT_EQ(Joined({kPrologue, Assemble({L("mov\t%R,[ebp+%I]", EAX, 4), L("and %R,%R", EAX, EAX)}),
                      jumpOver, flush, "C3"}),
              Translated());
}

TEST_F(ZSLCodeGeneratorTest, FarCallsAreLinkedWhenTheirTargetGetsMachineCode) {
    ZSLProgram globals(nullptr, "Globals");
    globals.EmitWord(ZSLOP_HALT);
    globals.AddFunctionStart();
    const int function = globals.CodeSize();
    globals.EmitWord(ZSLOperationWord(ZSLOP_NOP, 1));
    globals.EmitWord(42);
    globals.EmitWord(ZSLOP_RETURN);
    // The call names its target by the address of the callee's first word of word code; the
    // machine address is not known yet.
    const ZMDWORD target = Address(&globals.GetCode()[function]);
    Op(ZSLOP_CALL_FAR, {3, Address(&globals), target});
    Op(ZSLOP_FREE_FRAME, {3});
    Op(ZSLOP_HALT);
    ASSERT_TRUE(Translate());
    ASSERT_EQ(1, translated.GetLinks().Size());
    // Taken by value because Link empties the list, while byteOffset is still needed afterwards.
    const ZSLProgramLink link = translated.GetLinks()[0];
    EXPECT_EQ(&globals, link.program);
    EXPECT_EQ(function, link.position);
    ZMDWORD placeholder = 0;
    memcpy(&placeholder, static_cast<const BYTE *>(translated.GetMachineCode()) + link.byteOffset, 4);
    EXPECT_EQ(0x12345678u, placeholder);
    // The callee needs machine code before Link runs, since Link writes that code's absolute
    // address into the field.
    generator.Generate(globals);
    ASSERT_NE(nullptr, globals.GetMachineCode());
    translated.Link();
    EXPECT_EQ(0, translated.GetLinks().Size());
    memcpy(&placeholder, static_cast<const BYTE *>(translated.GetMachineCode()) + link.byteOffset, 4);
    EXPECT_EQ(Address(globals.GetFunctionAddress(function)), placeholder);
    // Run: the callee's 42 comes back on the operand stack.
    ZSLRunResult result = Run(nativeMachine, translated);
    EXPECT_EQ(ZSL_STATE_RUNNING, result.state);
    EXPECT_EQ(std::vector<ZMDWORD>{42}, result.stack);
    // A caller translated after its callee loads the address directly.
    words.ClearCode();
    Op(ZSLOP_CALL_FAR, {3, Address(&globals), target});
    Op(ZSLOP_FREE_FRAME, {3});
    Op(ZSLOP_HALT);
    ASSERT_TRUE(Translate());
    EXPECT_EQ(0, translated.GetLinks().Size());
    EXPECT_EQ(std::vector<ZMDWORD>{42}, Run(nativeMachine, translated).stack);
}

// Hand-made bound methods: a jump to a stub that loads the vtable from ecx
// and jumps through a slot, and plain code.
struct ThunkBytes {
    BYTE jump[5];
    BYTE pad[3];
    BYTE stub[8];
};

TEST_F(ZSLCodeGeneratorTest, VirtualCallThunksCallThroughTheirSlot) {
    // The jump's displacement of 3 counts from byte 5, so it skips the padding and lands on the
    // stub at byte 8. The stub's offset of 48 bytes is slot 48 / 4 = 12.
    ThunkBytes thunk = {{0xE9, 3, 0, 0, 0}, {0x90, 0x90, 0x90}, {0x8B, 0x01, 0xFF, 0xA0, 48, 0, 0, 0}};
    int slot = -1;
    EXPECT_TRUE(ZSLCodeGenerator::IsVirtualCallThunk(&thunk, &slot));
    EXPECT_EQ(12, slot);
    // Each rejected variant starts from the good bytes and changes one of them, so the refusal can
    // be put down to that byte.
    ThunkBytes other = thunk;
    other.stub[3] = 0xA1;
    EXPECT_FALSE(ZSLCodeGenerator::IsVirtualCallThunk(&other, &slot));
    other = thunk;
    other.jump[0] = 0xE8;
    EXPECT_FALSE(ZSLCodeGenerator::IsVirtualCallThunk(&other, &slot));

    Op(ZSLOP_LOAD_GLOBAL, {1});
    Op(ZSLOP_NATIVE_METHOD, {0, Address(&thunk)});
    const std::string code = Translated();
    // The object pointer goes to ecx, its vtable to eax, and the call uses the slot's byte offset
    // directly instead of entering the thunk. Just this run of instructions is searched for,
    // leaving the surrounding code open.
    EXPECT_NE(std::string::npos, code.find(Assemble({L("mov ecx,[ebp+%I]", 4), L("mov %R,[ecx]", EAX),
                                                     L("call [%R + %I]", EAX, 48)})))
        << code;
}

TEST_F(ZSLCodeGeneratorTest, TheEntryRoutineLeavesItsCallersFramePointerAlone) {
    Op(ZSLOP_ADDR_GLOBAL, {1});
    Op(ZSLOP_STORE, {5});
    Op(ZSLOP_POP);
    Op(ZSLOP_HALT);
    ASSERT_TRUE(Translate());
    Run(nativeMachine, translated);
    // Clearing the word makes the 5 checked at the end proof that the second call ran.
    nativeMachine.GetData()[1] = 0;
    // Called again on the same native entry with ebp addressing nothing: a
    // routine that touched [ebp-4] would fault.
    ZSLMachine *machine = &nativeMachine;
    // With ebp at 4, [ebp-4] is address 0. ebp is saved by hand around the call, and the machine
    // is passed in ecx, which the call may change. ebx, esi and edi are not listed as clobbered,
    // so the entry routine must preserve them.
    asm volatile("pushl %%ebp\n\t"
                 "movl $4, %%ebp\n\t"
                 "call ZSLEntryThunk\n\t"
                 "popl %%ebp"
                 : "+c"(machine)
                 :
                 : "eax", "edx", "memory", "cc");
    EXPECT_EQ(5u, nativeMachine.GetData()[1]);
}

TEST_F(ZSLCodeGeneratorTest, IntResultsOfBoundCallsAbsorbASignExtension) {
    for (int conversion : {ZSLOP_CHAR_TO_INT, ZSLOP_SHORT_TO_INT}) {
        SCOPED_TRACE(conversion);
        words.ClearCode();
        // 0x1000 is just a recognisable call target; this code is compared and not run.
        Op(ZSLOP_NATIVE_INT, {0, 0x1000});
        Op(static_cast<ZMDWORD>(conversion));
        // The int result is already in eax, so the conversion adds a single movsx there. The value
        // is written to the operand stack once, at the HALT.
        EXPECT_EQ(Expected({L("fldcw [ecx + %I]", 4136), L("push ecx"), L("mov ecx,%I", 0x1000),
                            L("call ecx"), L("pop ecx"), L("fldcw [ecx + %I]", 4140),
                            conversion == ZSLOP_CHAR_TO_INT ? L("movsx eax,al") : L("movsx eax,ax"),
                            L("mov [edi],%R", EAX), L("add edi,%I", 4)}),
                  Translated());
    }
}

TEST_F(ZSLCodeGeneratorTest, ALineThatDoesNotAssembleAbandonsTheTranslation) {
    Op(ZSLOP_HALT);
    generator.Reset();
    // x86 has no mov between two memory operands. The failure is remembered as well as returned,
    // so it can be checked after the whole translation.
    EXPECT_FALSE(generator.Emit("mov [eax],[edx]"));
    EXPECT_TRUE(generator.TranslationFailed());
    // The next translation starts afresh.
    EXPECT_TRUE(Translate());
}

TEST_F(ZSLCodeGeneratorTest, FloatArgumentsGetTheirRoomBeforeTheStore) {
    Op(ZSLOP_NOP, {Bits(1.0f)});
    Op(ZSLOP_NOP, {Bits(2.0f)});
    Op(ZSLOP_ADD_F);
    Op(ZSLOP_NATIVE, {1, 0x1000});
    const std::string code = Translated();
    // Room is made first because memory below esp is not preserved: a signal handler, for example,
    // could overwrite an argument stored there before esp moves.
    EXPECT_NE(std::string::npos, code.find(Assemble({L("sub esp,4"), L("fstp [esp]"), L("call ecx")})))
        << code;
    EXPECT_EQ(std::string::npos, code.find(Assemble({L("fstp [esp-4]")})));
}

} // namespace
