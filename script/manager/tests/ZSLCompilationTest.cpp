/*
 * Compiles lists of block scripts, together with the global scripts they may call, and checks the
 * result by the console lines written and by which records end up with code. Global scripts come
 * before the block scripts, and an error in one stops the batch, whereas an error in a block
 * script affects that script alone. Later cases check how single messages are turned into text and
 * what a change of the machine's stack size does to existing code.
 */
#include "engine/core/ZMVariableManager.h"
#include "script/compiler/ZSLProgram.h"
#include "script/manager/tests/ZSLScriptFixture.h"

namespace {

using Lines = std::vector<std::string>;

class ZSLCompilationTest : public ZSLScriptFixture {
protected:
    // Text and script name are interned by the manager, since the message refers to them beyond
    // this call. A null stays null, so the table of cases can leave out either one.
    ZSLMessage Message(const char *iText, const char *iScript, int iLine) {
        ZSLMessage message;
        message.text = iText ? manager->InternString(iText) : nullptr;
        message.scriptName = iScript ? manager->InternString(iScript) : nullptr;
        message.line = iLine;
        return message;
    }
};

const char kEmpty[] = "void main() { }";

TEST_F(ZSLCompilationTest, ACompiledListIsUpToDateTheSecondTimeUnlessForced) {
    ZSLBlockScript *a = Script("A", kEmpty);
    ZSLBlockScript *b = Script("B", "void main() { int b; b = 2; }");
    // The debug mode set here does not survive: the lines below say release, and the manager is
    // left in release mode.
    manager->SetCompileMode(ZSL_MODE_DEBUG);
    EXPECT_EQ(Compile({a, b}), (Lines{"# Compile - release - 'A'", "# Compile - release - 'B'",
                                      "# 0 error(s), 0 warning(s)"}));
    EXPECT_EQ(manager->GetCompileMode(), ZSL_MODE_RELEASE);
    // Both records still have current code, so nothing is compiled, but each script gets its line
    // and the summary still follows.
    EXPECT_EQ(Compile({a, b}), (Lines{"# Up To Date - release - 'A'", "# Up To Date - release - 'B'",
                                      "# 0 error(s), 0 warning(s)"}));
    EXPECT_EQ(Compile({a}, ZSL_COMPILE_FORCE),
              (Lines{"# Compile - release - 'A'", "# 0 error(s), 0 warning(s)"}));
    // An empty list is valid and gives just the summary.
    EXPECT_EQ(Compile({}), (Lines{"# 0 error(s), 0 warning(s)"}));
}

TEST_F(ZSLCompilationTest, AProgramWithStaticVariablesIsNeverUpToDate) {
    ZSLBlockScript *record = Script("Counting", "static int n;\nvoid main() { n = n + 1; }");
    Compile({record});
    // The text has not changed and no force flag is passed, yet the static variable alone causes a
    // new compilation.
    EXPECT_EQ(Compile({record}), (Lines{"# Compile - release - 'Counting'", "# 0 error(s), 0 warning(s)"}));
}

TEST_F(ZSLCompilationTest, QuietWritesNothingAndGivesTheCounts) {
    ZSLBlockScript *broken = Script("Broken", "void main() { int a; a = ; }");
    ZSLBlockScript *fine = Script("Fine", kEmpty);
    // Starting from -1 shows that the count is delivered even though nothing is written.
    int errors = -1;
    EXPECT_EQ(Compile({broken, fine}, ZSL_COMPILE_QUIET, &errors), Lines{});
    EXPECT_GT(errors, 0);
    EXPECT_FALSE(broken->HasCode());
    EXPECT_TRUE(fine->HasCode()) << "a failing block script does not stop the others";
    // The failed block reports missing code when activated, rather than running something half
    // built.
    EXPECT_EQ(broken->GetBlock()->GetFunction(), ZSLRunNotCompiled);
}

TEST_F(ZSLCompilationTest, ABlockScriptsErrorsAreWrittenWithItsNameAndLine) {
    ZSLBlockScript *broken = Script("Broken", "void main()\n{\n int a;\n a = ;\n}");
    XArray<ZSLMessage> given;
    Context().ClearConsole();
    int errors = 0, warnings = 0;
    // The manager is called directly here because the test also needs the message list it fills:
    // one entry for each console line, summary included.
    manager->CompileScripts(errors, warnings, &broken, 1, &given, 0);
    const Lines lines = Context().GetConsoleTexts();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "# Compile - release - 'Broken'");
    EXPECT_EQ(lines[1].rfind("Broken, line 4 : ", 0), 0u) << lines[1];
    EXPECT_EQ(lines.back(),
              "# " + std::to_string(errors) + " error(s), " + std::to_string(warnings) + " warning(s)");
    EXPECT_EQ(size_t(given.Size()), lines.size()) << "the caller's list gets what was written";
}

TEST_F(ZSLCompilationTest, DisabledCompilationCompilesNothing) {
    *manager->GetFlags() |= ZSL_FLAG_COMPILATION_DISABLED;
    ZSLBlockScript *record = Script("A", kEmpty);
    // The summary shows 0 errors although nothing was compiled, so a caller has to look at HasCode
    // to learn the outcome.
    EXPECT_EQ(Compile({record}), (Lines{"Compilation Disable.", "# 0 error(s), 0 warning(s)"}));
    EXPECT_FALSE(record->HasCode());
}

TEST_F(ZSLCompilationTest, BlockScriptsCallTheGlobalScriptsCompiledTogether) {
    Global("Twice", "int Twice(int x) { return x * 2; }");
    // Thrice calls Twice, which was added before it; the expected lines show the two compiled in
    // that order, ahead of the block script.
    Global("Thrice", "int Thrice(int x) { return Twice(x) + x; }");
    ZSLBlockScript *record = Script("User", "void main() { int a; a = Thrice(2); }");
    EXPECT_EQ(Compile({record}), (Lines{"# Compile - release - 'Twice'", "# Compile - release - 'Thrice'",
                                        "# Compile - release - 'User'", "# 0 error(s), 0 warning(s)"}));
    EXPECT_TRUE(record->HasCode());
    EXPECT_EQ(Compile({record}), (Lines{"# Up To Date - release - 'User'", "# 0 error(s), 0 warning(s)"}))
        << "compiled global scripts are not compiled again";
}

TEST_F(ZSLCompilationTest, AFailingGlobalScriptStopsTheBatchWithItsOwnMessages) {
    Global("Good", "int One() { return 1; }");
    Global("Bad", "int Two( { return 2; }");
    ZSLBlockScript *record = Script("User", kEmpty);
    int errors = 0;
    const Lines lines = Compile({record}, 0, &errors);
    ASSERT_GE(lines.size(), 3u);
    // Good precedes Bad, but only the failing script's lines are written, so the output begins
    // with Bad.
    EXPECT_EQ(lines.front(), "# Compile - release - 'Bad'");
    EXPECT_EQ(lines[1].rfind("Bad, ", 0), 0u) << lines[1];
    EXPECT_GT(errors, 0);
    EXPECT_EQ(lines.back(), "# " + std::to_string(errors) + " error(s), 0 warning(s)");
    EXPECT_FALSE(record->HasCode()) << "no block script of the list is compiled";

    // In quiet mode the stopped batch reports 0 errors, so that count does not prove success
    // either.
    EXPECT_EQ(Compile({record}, ZSL_COMPILE_QUIET, &errors), Lines{});
    EXPECT_EQ(errors, 0) << "quiet stops with counts of 0";
}

TEST_F(ZSLCompilationTest, MessagesAreFormattedByTheirScriptAndLine) {
    struct Case {
        const char *text, *script;
        int line;
        const char *formatted;
        BOOL named;
    };
    const Case cases[] = {
        {"error, 'x' undeclared", "Block", 12, "Block, line 12 : error, 'x' undeclared", TRUE},
        {"error, there is no main function.", "Block", 0, "Block, : error, there is no main function.", TRUE},
        {"# Compile - release - 'Block'", nullptr, -1, "# Compile - release - 'Block'", FALSE},
        {"a line without script", nullptr, 7, "a line without script", FALSE},
        {"no line", "Block", -1, "no line", FALSE},
        {nullptr, "Block", 3, "Block, line 3 : ", TRUE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.formatted);
        XString text;
        EXPECT_EQ(manager->FormatMessage(text, Message(c.text, c.script, c.line)), c.named);
        EXPECT_STREQ(text.CStr(), c.formatted);
    }
    XArray<ZSLMessage> messages;
    messages.PushBack(Message("first", "S", 2));
    messages.PushBack(Message("second", nullptr, -1));
    Context().ClearConsole();
    manager->OutputMessages(messages);
    EXPECT_EQ(Context().GetConsoleTexts(), (Lines{"S, line 2 : first", "second"}));
    for (const ZMConsoleLine &line : Context().GetConsoleLines())
        EXPECT_FALSE(line.beep);
}

TEST_F(ZSLCompilationTest, ANewMachineAreaDiscardsTheCompiledCode) {
    Global("G", "int G() { return 1; }");
    ZSLBlockScript *record = Script("A", kEmpty);
    Compile({record});
    ASSERT_TRUE(record->HasCode());
    ZMVariableManager *variables = Context().GetVariableManager();
    // Setting the variable is enough to trigger the manager. Writing back the current size must
    // keep the code, since the area does not change.
    variables->SetValue("ZSL/Stack Size", manager->GetStackSize());
    EXPECT_TRUE(record->HasCode()) << "the same size reallocates nothing";
    // This step relies on 2048 differing from the current size; with an equal value nothing would
    // be discarded.
    variables->SetValue("ZSL/Stack Size", 2048);
    EXPECT_FALSE(record->HasCode());
    EXPECT_EQ(record->GetBlock()->GetFunction(), ZSLRunNotCompiled);
    // The global script is compiled again as well, although compiled global scripts are otherwise
    // skipped: its code was lost with the old area.
    EXPECT_EQ(Compile({record}), (Lines{"# Compile - release - 'G'", "# Compile - release - 'A'",
                                        "# 0 error(s), 0 warning(s)"}));
}

} // namespace
