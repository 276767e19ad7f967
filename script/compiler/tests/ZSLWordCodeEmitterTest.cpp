// The compiler's word-code emitter: format letters, labels and fix-ups,
// insertion, the start-up code and calls into globals scripts, checked as
// word code and run on the machine.

#include "ZSLGenerationFixture.h"

#include <cstring>

namespace {

// The operand count is part of the operation word: Op(ZSLOP_CALL, 2) announces two more words, the
// frame size and the target.
constexpr ZMDWORD Op(ZMDWORD iOperation, ZMDWORD iOperands = 0) {
    return ZSLOperationWord(iOperation, iOperands);
}

class ZSLWordCodeEmitterTest : public ZSLGenerationFixture {
protected:
    // Emit takes names as interned strings, so a label or variable named twice in a test is the
    // same pointer both times.
    XString *Name(const char *iText) { return strings.Intern(iText); }
    static ZSLCodePosition At(int iPosition) { return ZSLCodePosition{iPosition, 1}; }
    // A default position appends to the word code, while At inserts in front of the word at the
    // given position.
    static ZSLCodePosition End() { return ZSLCodePosition(); }
    ZMDWORD Word(int iPosition) const { return program.GetCode()[iPosition]; }
    // Data word iIndex := iValue, as global code.
    void EmitStoreGlobal(const ZSLCodePosition &iAt, int iIndex, int iValue) {
        // In the format, p takes the operand count for the operation that the next O writes and
        // adds no word of its own; i writes an integer. The arguments must follow the letters
        // exactly, as they are variadic and unchecked. The result is six words, a length that the
        // positions in the tests below rely on.
        compiler.Emit(iAt, "pOipOipOpO", 1, ZSLOP_ADDR_GLOBAL, iIndex, 1, ZSLOP_NOP, iValue, 0, ZSLOP_STORE,
                      0, ZSLOP_POP);
    }
    // The cast compiles only where ZMDWORD is wide enough for a pointer; far calls and string
    // operands store addresses in single code words in this way.
    static ZMDWORD Address(const void *iPointer) { return reinterpret_cast<ZMDWORD>(iPointer); }
};

TEST_F(ZSLWordCodeEmitterTest, EachLetterWritesItsWord) {
    Begin(program, FALSE, TRUE);
    // The array of three ints takes data words 0 to 2, so x, declared next, becomes word 3, the
    // operand expected behind the global load.
    compiler.DeclareVariable("v", Type("int", {3}), 1, FALSE, ZSL_NODE_DECLARATION);
    Declare("x");
    const float half = 1.5f;
    const ZMDWORD bits = 7;
    // F and f take a pointer to the value and write its bits, so 1.5f appears as 0x3FC00000.
    compiler.Emit(End(), "pOiF", 2, ZSLOP_STORE_LOCAL, 5, &half);
    compiler.Emit(End(), "pOV", 1, ZSLOP_LOAD_GLOBAL, Name("x"));
    compiler.Emit(End(), "IA", 8, Name("v"));
    compiler.Emit(End(), "f", &bits);
    // Characters that are no letters of the format take nothing.
    compiler.Emit(End(), "- s, s", Name("\"hi\""), Name("hi"));
    compiler.Emit(End(), "pOO", 0, ZSLOP_POP, ZSLOP_HALT);
    EXPECT_EQ((std::vector<ZMDWORD>{Op(ZSLOP_STORE_LOCAL, 2), 5, 0x3FC00000, Op(ZSLOP_LOAD_GLOBAL, 1), 3, 8,
                                    7, 0, 0, Op(ZSLOP_POP), Op(ZSLOP_HALT)}),
              Code());
    // The quoted and the plain text count as one string, since the quotes are not part of it. Both
    // operands stay 0 until Finish puts the string's address into them.
    EXPECT_EQ(1, program.GetStringCount());

    Finish();
    EXPECT_STREQ("hi", reinterpret_cast<const char *>(Word(7)));
    EXPECT_EQ(Word(7), Word(8));
}

TEST_F(ZSLWordCodeEmitterTest, BackwardJumpsKnowTheirTargetForwardOnesArePatched) {
    Begin(program, FALSE, TRUE);
    compiler.Emit(End(), "LpO", Name("back"), 0, ZSLOP_NOP);
    compiler.Emit(End(), "pOJ", 1, ZSLOP_JUMP, Name("back"));
    // The label back is already defined at position 0, so the jump gets its target at once and
    // nothing remains to be patched.
    EXPECT_EQ(0, FixUpCount());
    compiler.Emit(End(), "pOJ", 1, ZSLOP_JUMP, Name("forward"));
    EXPECT_EQ(1, FixUpCount());
    // The placeholder is the label's id, in the order of first use.
    EXPECT_EQ((std::vector<ZMDWORD>{Op(ZSLOP_NOP), Op(ZSLOP_JUMP, 1), 0, Op(ZSLOP_JUMP, 1), 1}), Code());
    compiler.Emit(End(), "LpO", Name("forward"), 0, ZSLOP_HALT);
    Finish();
    // The label forward is defined behind the five words emitted so far, so Finish replaces the
    // placeholder 1 with 5.
    EXPECT_EQ(5u, Word(4));
    EXPECT_EQ(0u, Word(2));
}

TEST_F(ZSLWordCodeEmitterTest, ALabelDefinedAgainServesTheReferencesAfterIt) {
    Begin(program, FALSE, TRUE);
    compiler.Emit(End(), "LpO", Name("a"), 0, ZSLOP_NOP);
    compiler.Emit(End(), "pOJ", 1, ZSLOP_JUMP, Name("a"));
    // The label moves to position 3 before the jump in the same format refers to it, so this jump
    // targets itself, while the earlier one keeps its 0.
    compiler.Emit(End(), "LpOJ", Name("a"), 1, ZSLOP_JUMP, Name("a"));
    EXPECT_EQ((std::vector<ZMDWORD>{Op(ZSLOP_NOP), Op(ZSLOP_JUMP, 1), 0, Op(ZSLOP_JUMP, 1), 3}), Code());
}

TEST_F(ZSLWordCodeEmitterTest, ANopWithoutOperandVanishesFromReleaseCode) {
    struct Case {
        BOOL release;
        // In release mode the appended format is dropped whole, including its halt, and the only
        // bare operation left is the inserted one at position 2. In debug mode that one stands in
        // front of the two that were appended.
        std::vector<ZMDWORD> code;
    } cases[] = {
        {TRUE, {Op(ZSLOP_NOP, 1), 5, Op(ZSLOP_NOP)}},
        {FALSE, {Op(ZSLOP_NOP, 1), 5, Op(ZSLOP_NOP), Op(ZSLOP_NOP), Op(ZSLOP_HALT)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.release);
        ZSLProgram code{nullptr, "nop.zsl"};
        Begin(code, c.release, TRUE);
        compiler.Emit(End(), "pOi", 1, ZSLOP_NOP, 5);
        // The rest of the format goes with it.
        compiler.Emit(End(), "pOpO", 0, ZSLOP_NOP, 0, ZSLOP_HALT);
        // Inserted, it stays.
        compiler.Emit(At(2), "pO", 0, ZSLOP_NOP);
        EXPECT_EQ(c.code, Code(code));
        Finish();
    }
}

TEST_F(ZSLWordCodeEmitterTest, NothingIsEmittedAfterAnErrorOrWhileCodeIsNotEmitted) {
    Begin(program, FALSE, TRUE);
    // In this state nothing is written and labels are not defined either, so a is still unknown at
    // the end, which LabelPosition reports as -1.
    compiler.SetEmissionState(ZSL_EMIT_MESSAGES);
    compiler.Emit(End(), "pOL", 0, ZSLOP_HALT, Name("a"));
    compiler.SetEmissionState(ZSL_EMIT_CODE);
    // The state allows code again at this point, so it is the reported error alone that keeps the
    // second format out.
    compiler.ReportError(1, "error, early");
    compiler.Emit(End(), "pOL", 0, ZSLOP_HALT, Name("b"));
    EXPECT_EQ(0, program.CodeSize());
    EXPECT_EQ(-1, LabelPosition("a"));
    EXPECT_EQ(-1, LabelPosition("b"));
}

// The debug and the release mode shift what lies behind an insertion by the
// words inserted: labels after it and at it, fix-ups and the current
// program's cross references.
TEST_F(ZSLWordCodeEmitterTest, InsertionsMoveWhatLiesBehindThem) {
    for (BOOL release : {FALSE, TRUE}) {
        SCOPED_TRACE(release);
        ZSLProgram code{nullptr, "insert.zsl"};
        ZSLProgram other{nullptr, "other.zsl"};
        Begin(code, release, TRUE);
        compiler.Emit(End(), "pOi", 1, ZSLOP_NOP, 1);
        compiler.Emit(End(), "LpOi", Name("at"), 1, ZSLOP_NOP, 2);
        compiler.Emit(End(), "LpOJ", Name("after"), 1, ZSLOP_JUMP, Name("later"));
        compiler.AddCrossReference(nullptr, &code, 5);
        compiler.AddCrossReference(nullptr, &other, 5);
        // Two words go in at position 2. The label there keeps its position and now names the
        // inserted code; the label after moves from 4 to 6. The reference into this program moves
        // from 5 to 7, but the one into the other program stays, as that program's code has not
        // changed.
        compiler.Emit(At(2), "pOi", 1, ZSLOP_NOP, 77);
        EXPECT_EQ(2, LabelPosition("at"));
        EXPECT_EQ(6, LabelPosition("after"));
        EXPECT_EQ(7, CrossReferencePosition(0));
        EXPECT_EQ(5, CrossReferencePosition(1));
        // Outside the word code nothing is inserted and nothing moves.
        compiler.Emit(At(99), "pOi", 1, ZSLOP_NOP, 88);
        compiler.Emit(At(-2), "pOi", 1, ZSLOP_NOP, 88);
        EXPECT_EQ(6, LabelPosition("after"));
        // The jump's operand has moved from 5 to 7 and its fix-up with it, so the target 8 must
        // arrive there and not in the middle of the shifted code.
        compiler.Emit(End(), "LpO", Name("later"), 0, ZSLOP_HALT);
        Finish();
        EXPECT_EQ((std::vector<ZMDWORD>{Op(ZSLOP_NOP, 1), 1, Op(ZSLOP_NOP, 1), 77, Op(ZSLOP_NOP, 1), 2,
                                        Op(ZSLOP_JUMP, 1), 8, Op(ZSLOP_HALT)}),
                  Code(code));
        compiler.EndCompilation();
    }
}

TEST_F(ZSLWordCodeEmitterTest, ALabelDefinedWhileInsertingTakesTheEnd) {
    Begin(program, FALSE, TRUE);
    compiler.Emit(End(), "pOipO", 1, ZSLOP_NOP, 1, 0, ZSLOP_HALT);
    compiler.Emit(At(1), "L", Name("a"));
    // Three words are there already, so the label is 3 although the insertion position was 1.
    EXPECT_EQ(3, LabelPosition("a"));
}

// A jump over code into which global code was inserted in debug mode still
// lands where it should.
TEST_F(ZSLWordCodeEmitterTest, DebugCodeWithAnInsertionRuns) {
    Begin(program, FALSE, TRUE);
    compiler.Emit(End(), "pOJ", 1, ZSLOP_JUMP, Name("end"));
    EmitStoreGlobal(End(), 0, 1);
    compiler.Emit(End(), "LpO", Name("end"), 0, ZSLOP_HALT);
    EmitStoreGlobal(At(0), 1, 7);
    // The jump and the store take 2 + 6 words, which puts the label at 8; the six words inserted
    // in front move it to 14.
    EXPECT_EQ(14, LabelPosition("end"));
    Finish();
    ASSERT_EQ(Op(ZSLOP_JUMP, 1), Word(6));
    ASSERT_EQ(14u, Word(7));
    // Cleared before the run, data word 0 can only become 1 if the jump fails to skip its store.
    machine.GetData()[0] = 0;
    EXPECT_EQ(ZSL_STATE_HALTED, machine.Run(&program));
    EXPECT_EQ(7u, machine.GetData()[1]);
    EXPECT_EQ(0u, machine.GetData()[0]);
}

TEST_F(ZSLWordCodeEmitterTest, TheStartUpCallsMainAboveTheGlobals) {
    Begin();
    Declare("g");
    Declare("h");
    // Emitted before the start-up code, this store runs before main is called, so main already
    // finds 5 in g.
    EmitStoreGlobal(End(), 0, 5);
    const int start = program.CodeSize();
    Startup();
    const std::vector<ZMDWORD> code = Code();
    // Frame size and target are still 0 at this point, because neither the globals' final size nor
    // main's position is settled until Finish.
    EXPECT_EQ((std::vector<ZMDWORD>{Op(ZSLOP_CALL, 2), 0, 0, Op(ZSLOP_HALT)}),
              std::vector<ZMDWORD>(code.begin() + start, code.end()));

    compiler.PushScope(ZSL_SCOPE_FUNCTION);
    SetFunction("main");
    compiler.Emit(End(), "L", Name("main_START"));
    // The label itself writes no word, so the code size right after it is main's first position.
    const int mainStart = program.CodeSize();
    Declare("local");
    // local = g + 1; h = local;
    compiler.Emit(End(), "pOVpOipOpOV", 1, ZSLOP_LOAD_GLOBAL, Name("g"), 1, ZSLOP_NOP, 1, 0, ZSLOP_ADD_I, 1,
                  ZSLOP_STORE_LOCAL, Name("local"));
    compiler.Emit(End(), "pOVpOVpOpO", 1, ZSLOP_ADDR_GLOBAL, Name("h"), 1, ZSLOP_LOAD_LOCAL, Name("local"), 0,
                  ZSLOP_STORE, 0, ZSLOP_POP);
    compiler.Emit(End(), "pO", 0, ZSLOP_RETURN);
    compiler.PopScope();
    Finish();

    // The frame size is the globals' two words; the target is main's start.
    EXPECT_EQ(2u, Word(start + 1));
    EXPECT_EQ(static_cast<ZMDWORD>(mainStart), Word(start + 2));
    EXPECT_EQ(ZSL_STATE_HALTED, machine.Run(&program));
    EXPECT_EQ(5u, machine.GetData()[0]);
    EXPECT_EQ(6u, machine.GetData()[1]);
    // Main's frame starts after the globals and the two saved words.
    EXPECT_EQ(6u, machine.GetData()[4]);
}

TEST_F(ZSLWordCodeEmitterTest, AGlobalsScriptsFunctionIsCalledFromAnotherProgram) {
    ZSLProgram globals{nullptr, "globals.zsl"};
    XClassArray<ZSLQualifiedType> signature;
    signature.PushBack(Type("void"));
    ZSLFunction *setTen = registry.RegisterScriptFunction(*Name("setTen"), signature);
    ASSERT_NE(nullptr, setTen);

    // With TRUE as the last argument the start-up code is a single halt instead of a call of main,
    // so the function's code begins at word 1.
    Begin(globals, FALSE, TRUE);
    Startup();
    compiler.PushScope(ZSL_SCOPE_FUNCTION);
    SetFunction("setTen");
    compiler.Emit(End(), "L", Name("setTen_START"));
    // Publishing ties the registered function to this program and to the label's position; after
    // Finish, GetCode returns both.
    compiler.PublishFunction(Name("setTen_START"), setTen);
    EmitStoreGlobal(End(), 10, 10);
    compiler.Emit(End(), "pO", 0, ZSLOP_RETURN);
    compiler.PopScope();
    Finish();
    EXPECT_EQ((std::vector<ZMDWORD>{Op(ZSLOP_HALT), Op(ZSLOP_ADDR_GLOBAL, 1), 10, Op(ZSLOP_NOP, 1), 10,
                                    Op(ZSLOP_STORE), Op(ZSLOP_POP), Op(ZSLOP_RETURN)}),
              Code(globals));
    void *owner, *address;
    static_cast<ZSLScriptFunction *>(setTen)->GetCode(owner, address);
    EXPECT_EQ(&globals, owner);
    // The address points directly into the globals script's word code, just behind its halt.
    EXPECT_EQ(globals.GetCode().Begin() + 1, address);

    Begin();
    Startup();
    compiler.PushScope(ZSL_SCOPE_FUNCTION);
    SetFunction("main");
    compiler.Emit(End(), "L", Name("main_START"));
    const int call = program.CodeSize();
    compiler.Emit(End(), "pOiii", 3, ZSLOP_CALL_FAR, 0, static_cast<int>(Address(&globals)), 0);
    // The last operand of the far call is left 0 and noted as a cross reference, to be filled in
    // once the function's address can be asked for.
    compiler.AddCrossReference(setTen, &program, call + 3);
    // Code inserted in front of the call moves the word that waits.
    compiler.Emit(At(call), "pOipO", 1, ZSLOP_NOP, 99, 0, ZSLOP_POP);
    compiler.Emit(End(), "pO", 0, ZSLOP_RETURN);
    compiler.PopScope();
    Finish();
    // Three words were inserted in front of the call, so the waiting operand is now at call + 6.
    // Finish leaves it alone; only ResolveCrossReferences fills it.
    EXPECT_EQ(0u, Word(call + 6));

    compiler.ResolveCrossReferences();
    EXPECT_EQ(Address(address), Word(call + 6));
    machine.GetData()[10] = 0;
    EXPECT_EQ(ZSL_STATE_HALTED, machine.Run(&program));
    EXPECT_EQ(10u, machine.GetData()[10]);

    // The references are resolved once.
    program.GetCode()[call + 6] = 0;
    compiler.ResolveCrossReferences();
    EXPECT_EQ(0u, Word(call + 6));
}

TEST_F(ZSLWordCodeEmitterTest, AGlobalsScriptIsItsHalt) {
    ASSERT_TRUE(Parse(""));
    ASSERT_TRUE(compiler.Generate(program, FALSE, TRUE));
    EXPECT_EQ((std::vector<ZMDWORD>{Op(ZSLOP_HALT)}), Code());
    EXPECT_EQ(ZSL_STATE_HALTED, machine.Run(&program));
    // Generating leaves no scope open, and without a main the label for its start is never
    // defined.
    EXPECT_EQ(0, ScopeCount());
    EXPECT_EQ(-1, LabelPosition("main_START"));
}

} // namespace
