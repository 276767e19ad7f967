// The compiler object: its messages, identifier check, tree services and
// the order of its passes.

#include "ZSLCompilerFixture.h"

#include <string>

namespace {

// Adds hand-built trees to the fixture, so that the tree services can be tested without depending
// on what the parser produces.
class ZSLCompilerTest : public ZSLCompilerFixture {
protected:
    // Children are appended in list order. A null iValue gives a node without a value, which the
    // tree text shows without parentheses.
    ZSLNode *Node(ZSLNodeKind iKind, const char *iValue, int iLine,
                  std::initializer_list<ZSLNode *> iChildren = {}) {
        ZSLNode *node = compiler.MakeNode(iKind, iLine, iValue ? strings.Intern(iValue) : nullptr);
        for (ZSLNode *child : iChildren)
            node->AppendChild(child);
        return node;
    }
    // x = f(1) at lines 3 to 5.
    ZSLNode *Tree() {
        // Parent and children have different lines on purpose, so a copy that took one line for
        // the whole tree would show up in the text. As text with lines it begins
        // "AFFECT_OP@3(=)[VARIABLE@4[IDENT@4(x)]".
        return Node(ZSL_NODE_AFFECT_OP, "=", 3,
                    {Node(ZSL_NODE_VARIABLE, nullptr, 4, {Node(ZSL_NODE_IDENT, "x", 4)}),
                     Node(ZSL_NODE_MATH_EXPR, nullptr, 5,
                          {Node(ZSL_NODE_CALL, nullptr, 5,
                                {Node(ZSL_NODE_IDENT, "f", 5), Node(ZSL_NODE_PARAMS, nullptr, 5)})})});
    }
    // Needs at least one recorded message, because it indexes Size() - 1. The result is null when
    // that message carries no script name.
    const char *ScriptNameOfLast() {
        int errors, warnings;
        const XArray<ZSLMessage> &messages = compiler.GetMessages(errors, warnings);
        const XString *name = messages[messages.Size() - 1].scriptName;
        return name ? name->CStr() : nullptr;
    }
};

TEST_F(ZSLCompilerTest, AMessageRepeatedAtItsLineCountsOnce) {
    compiler.ReportError(4, "error, '%s' redefinition", "a");
    compiler.ReportError(4, "error, '%s' redefinition", "a");
    compiler.ReportError(5, "error, '%s' redefinition", "a");
    compiler.ReportError(4, "error, '%s' redefinition", "a");
    compiler.ReportWarning(4, "warning, %d", 1);
    compiler.ReportWarning(4, "warning, %d", 1);
    EXPECT_EQ((ZSLMessageList{{"error, 'a' redefinition", 4},
                              {"error, 'a' redefinition", 5},
                              {"error, 'a' redefinition", 4},
                              {"warning, 1", 4}}),
              Messages());
    // The counts follow the list and not the calls: four errors reported give 3, two warnings give
    // 1.
    EXPECT_EQ(3, Errors());
    EXPECT_EQ(1, Warnings());
}

// The warning is reported first, so if it were recorded it would stand at the head of the list.
TEST_F(ZSLCompilerTest, WarningsOffAreNeitherListedNorCounted) {
    compiler.SetOptions(TRUE, FALSE);
    compiler.ReportWarning(2, "warning, unused");
    compiler.ReportError(2, "error, used");
    EXPECT_EQ((ZSLMessageList{{"error, used", 2}}), Messages());
    EXPECT_EQ(1, Errors());
    EXPECT_EQ(0, Warnings());
}

// Messages reported while emission is off are lost and not held back: after it is switched on
// again, the list holds only the new error.
TEST_F(ZSLCompilerTest, EmissionStateZeroRecordsNothing) {
    compiler.SetEmissionState(ZSL_EMIT_NOTHING);
    compiler.ReportError(1, "error, hidden");
    compiler.ReportWarning(1, "warning, hidden");
    EXPECT_TRUE(Messages().empty());
    compiler.SetEmissionState(ZSL_EMIT_MESSAGES);
    compiler.ReportError(1, "error, shown");
    EXPECT_EQ((ZSLMessageList{{"error, shown", 1}}), Messages());
}

// The shortening depends on the complete text and on the severity. A text that continues after the
// expectation stays whole, and so does the same text reported as a warning.
TEST_F(ZSLCompilerTest, OnlyTheWholeIncrementExpectationIsShortened) {
    compiler.ReportError(1, "%s", "parse error, expecting `INCR_MATH_OP'");
    compiler.ReportError(2, "%s", "parse error, expecting `INCR_MATH_OP' or `';''");
    compiler.ReportWarning(3, "%s", "parse error, expecting `INCR_MATH_OP'");
    EXPECT_EQ((ZSLMessageList{{"parse error", 1},
                              {"parse error, expecting `INCR_MATH_OP' or `';''", 2},
                              {"parse error, expecting `INCR_MATH_OP'", 3}}),
              Messages());
}

// The limit applies to the formatted text, not to the argument.
TEST_F(ZSLCompilerTest, TextsAreCutAt511Characters) {
    compiler.ReportError(1, "error, '%s'", std::string(1000, 'n').c_str());
    ASSERT_EQ(1u, Messages().size());
    // The prefix "error, '" takes 8 characters, which leaves 511 - 8 = 503 for the name. The
    // closing quote falls beyond the cut.
    EXPECT_EQ("error, '" + std::string(503, 'n'), Messages()[0].first);
}

// The name belongs to the message and is taken when it is reported, so an error raised before the
// first compilation has none.
TEST_F(ZSLCompilerTest, MessagesNameTheCurrentScript) {
    compiler.ReportError(1, "error, before");
    EXPECT_EQ(nullptr, ScriptNameOfLast());
    // A lone type name is no complete declaration, so this source surely leaves a message to look
    // at.
    EXPECT_FALSE(Parse("int"));
    EXPECT_STREQ("test.zsl", ScriptNameOfLast());
    // A new compilation starts its messages and lines afresh.
    EXPECT_TRUE(Parse("\n\n"));
    EXPECT_TRUE(Messages().empty());
    // Counting starts at 1 and each of the two newlines adds one. Lines continued from the
    // previous source would give more.
    EXPECT_EQ(3, compiler.GetLine());
    EXPECT_EQ(0, Errors());
}

// One call of the identifier check: allowType tells whether the name of a registered type may
// pass, and usable is the expected answer.
struct IdentifierCase {
    const char *name;
    BOOL allowType;
    BOOL usable;
};

// Vector is refused or accepted by allowType alone, while int is refused even with types allowed.
// Main and True pass although main is refused, so the check distinguishes case.
TEST_F(ZSLCompilerTest, IdentifierCheck) {
    registry.RegisterType("Vector", 12, nullptr, ZSL_TYPE_VALUE);
    const IdentifierCase cases[] = {
        {"class", TRUE, FALSE}, {"main", TRUE, FALSE},   {"str", TRUE, FALSE},     {"then", TRUE, FALSE},
        {"NULL", TRUE, FALSE},  {"static", TRUE, FALSE}, {"Vector", FALSE, FALSE}, {"Vector", TRUE, TRUE},
        {"int", TRUE, FALSE},   {"Main", FALSE, TRUE},   {"True", FALSE, TRUE},    {"count", FALSE, TRUE},
    };
    for (const IdentifierCase &identifier : cases) {
        // ZSL_NO_LINE asks for the answer alone. The refused names in the table must leave the
        // message list empty, which is checked after the loop.
        EXPECT_EQ(identifier.usable,
                  compiler.CheckIdentifier(identifier.name, ZSL_NO_LINE, identifier.allowType))
            << identifier.name;
    }
    EXPECT_TRUE(Messages().empty());
    // A null name counts as usable and reports nothing, even though a line is given. The list
    // below therefore starts with the message for 'class'.
    EXPECT_TRUE(compiler.CheckIdentifier(nullptr, 1, FALSE));
    EXPECT_FALSE(compiler.CheckIdentifier("class", 7, FALSE));
    EXPECT_FALSE(compiler.CheckIdentifier("Vector", 8, FALSE));
    EXPECT_EQ(
        (ZSLMessageList{{"error, 'class' illegal identifier", 7}, {"error, 'Vector' illegal identifier", 8}}),
        Messages());
}

// A name from outside is an argument of the message, never its format.
TEST_F(ZSLCompilerTest, NamesAreNeverFormats) {
    // Treated as a format, this name would ask for arguments that nobody passed. It must come back
    // in the message character by character.
    registry.RegisterType("%s%n%x", 4, nullptr, ZSL_TYPE_VALUE);
    EXPECT_FALSE(compiler.CheckIdentifier("%s%n%x", 2, FALSE));
    EXPECT_EQ((ZSLMessageList{{"error, '%s%n%x' illegal identifier", 2}}), Messages());
}

// The copy has to be deep in its nodes, keep kinds, values and lines, and start without
// annotation.
TEST_F(ZSLCompilerTest, CloneTreeCopiesEveryNode) {
    ZSLNode *tree = Tree();
    // Any non-null pointer will do here: it is only compared and never followed as a ZSLValue.
    ZSLValue *annotation = reinterpret_cast<ZSLValue *>(tree);
    tree->annotation = annotation;
    ZSLNode *copy = compiler.CloneTree(tree);
    EXPECT_EQ(ZSLTreeText(tree, true), ZSLTreeText(copy, true));
    EXPECT_EQ(nullptr, copy->annotation);
    EXPECT_NE(tree->GetChild(1)->GetChild(0), copy->GetChild(1)->GetChild(0));
    // The path leads through MATH_EXPR and CALL to the identifier f. Renaming it and adding a
    // child under VARIABLE changes the copy at two depths; the original's text must stay as it
    // was.
    copy->GetChild(1)->GetChild(0)->GetChild(0)->value = strings.Intern("g");
    copy->GetChild(0)->AppendChild(Node(ZSL_NODE_EMPTY, nullptr, 9));
    EXPECT_EQ("AFFECT_OP@3(=)[VARIABLE@4[IDENT@4(x)], MATH_EXPR@5[CALL@5[IDENT@5(f), PARAMS@5]]]",
              ZSLTreeText(tree, true));
}

// The same tree goes into two sections, and only the one for globals replaces the lines, in every
// node including the section's root. That is why messages about global variables elsewhere carry
// line -1.
TEST_F(ZSLCompilerTest, GlobalDeclarationsLoseTheirLines) {
    // AddToSection takes no program, so the compilation of an empty source comes first and makes
    // this program the one whose sections are filled.
    ASSERT_TRUE(Parse(""));
    compiler.AddToSection(ZSLCompiler::GLOBALS, Tree());
    compiler.AddToSection(ZSLCompiler::ENUMS, Tree());
    EXPECT_EQ(
        "CODES@-1[AFFECT_OP@-1(=)[VARIABLE@-1[IDENT@-1(x)], MATH_EXPR@-1[CALL@-1[IDENT@-1(f), PARAMS@-1]]]]",
        ZSLTreeText(program.GetSection(ZSLCompiler::GLOBALS), true));
    EXPECT_EQ("CODES@0[AFFECT_OP@3(=)[VARIABLE@4[IDENT@4(x)], MATH_EXPR@5[CALL@5[IDENT@5(f), PARAMS@5]]]]",
              ZSLTreeText(program.GetSection(ZSLCompiler::ENUMS), true));
    compiler.EndCompilation();
}

// An empty source parses without error; the missing main is found only when code is generated.
// Even this failing generation sets the mode, and it leaves the compiler with no current program.
TEST_F(ZSLCompilerTest, AnOrdinaryScriptNeedsMain) {
    ASSERT_TRUE(Parse(""));
    EXPECT_FALSE(compiler.Generate(program, FALSE, FALSE));
    EXPECT_EQ((ZSLMessageList{{"error, there is no main function.", ZSL_NO_LINE}}), Messages());
    EXPECT_STREQ("test.zsl", ScriptNameOfLast());
    EXPECT_EQ(ZSL_MODE_DEBUG, program.GetMode());
    EXPECT_EQ(nullptr, compiler.GetProgram());
}

// With these flags a script needs no main, so a single newline is enough for success and release
// mode.
TEST_F(ZSLCompilerTest, GlobalsScripts) {
    ASSERT_TRUE(Parse("\n"));
    EXPECT_TRUE(compiler.Generate(program, TRUE, TRUE));
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(ZSL_MODE_RELEASE, program.GetMode());
    // The function f is accepted and the missing main is not mentioned, so the one message is
    // caused by the variable g.
    ASSERT_TRUE(Parse("\nint g;\nvoid f() { }\n"));
    EXPECT_FALSE(compiler.Generate(program, TRUE, TRUE));
    EXPECT_EQ((ZSLMessageList{{"error, globals variables in globals scripts are not allowed.", ZSL_NO_LINE}}),
              Messages());
}

TEST_F(ZSLCompilerTest, GenerationAfterErrorsLeavesNoCode) {
    EXPECT_FALSE(Parse("int"));
    // A word put in by hand makes the program non-empty, so the size 0 below proves that the
    // failed generation cleared it.
    program.EmitWord(90);
    EXPECT_FALSE(compiler.Generate(program, FALSE, FALSE));
    EXPECT_EQ(0, program.CodeSize());
    // Generation adds nothing to the errors of the earlier passes.
    EXPECT_EQ(1, Errors());
}

// One program of five words, four ZSLOP_NOP and a ZSLOP_HALT, passes through three states: debug
// keeps all 5, release shrinks it to 1, and a recorded error empties it.
TEST_F(ZSLCompilerTest, ReleaseProgramsKeepOneWordOfWordCode) {
    for (int word = 0; word < 5; ++word)
        program.EmitWord(word < 4 ? ZSLOP_NOP : ZSLOP_HALT);
    program.SetMode(ZSL_MODE_DEBUG);
    compiler.GenerateMachineCode(program);
    EXPECT_EQ(5, program.CodeSize());
    program.SetMode(ZSL_MODE_RELEASE);
    compiler.GenerateMachineCode(program);
    EXPECT_EQ(1, program.CodeSize());
    // Machine code generation looks at the compiler's recorded errors, so an error reported after
    // the earlier passes still costs the program its code.
    compiler.ReportError(1, "error, late");
    compiler.GenerateMachineCode(program);
    EXPECT_EQ(0, program.CodeSize());
}

// Failure to translate is no error: the program gets no machine code, and all four words stay
// instead of being cut to one.
TEST_F(ZSLCompilerTest, ReleaseProgramsThatDoNotTranslateKeepTheirWordCode) {
    // A frame word whose index is computed at run time has no template form.
    program.EmitWord(ZSLOperationWord(ZSLOP_LOAD_GLOBAL, 1));
    program.EmitWord(3);
    program.EmitWord(ZSLOP_LOAD_LOCAL);
    program.EmitWord(ZSLOP_HALT);
    compiler.GenerateMachineCode(program);
    EXPECT_EQ(nullptr, program.GetMachineCode());
    EXPECT_EQ(4, program.CodeSize());
}

// The calls share one compiler, program and registry, so each must start its messages afresh: the
// second list holds the parse error without the earlier complaint about main.
TEST_F(ZSLCompilerTest, CompileScriptRunsEveryPass) {
    // The declarations of each compilation go into the program's group, as
    // the manager opens it afresh.
    const auto reopen = [this] {
        registry.RemoveGroup(0, FALSE);
        registry.BeginGroup(0);
    };
    reopen();
    EXPECT_FALSE(compiler.CompileScript("void f() { int x = 1; }", program, TRUE, FALSE));
    EXPECT_EQ((ZSLMessageList{{"error, there is no main function.", ZSL_NO_LINE}}), Messages());
    // No reopening is needed before this call, because the parse error ends the compilation before
    // main could be declared.
    EXPECT_FALSE(compiler.CompileScript("void main() { x = }", program, TRUE, FALSE));
    EXPECT_EQ((ZSLMessageList{{"parse error", 1}}), Messages());
    reopen();
    // This source declares f() again with the same signature. Without the reopening just before,
    // the f of the first call would make it a redefinition.
    EXPECT_TRUE(compiler.CompileScript("void f() { }", program, FALSE, TRUE));
    EXPECT_EQ(ZSL_MODE_DEBUG, program.GetMode());
}

} // namespace
