// "Calculator" and "Mini Calculator" run frame by frame in a graph: the
// expression's reading rules, its failures on the console, vectors, and a
// table of random expressions whose values were computed in single
// precision by an independent parser (calculator_oracle.py).

#include "LogicsFixture.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "foundation/math/YxVector.h"

#include <bit>
#include <clocale>
#include <cmath>
#include <string>

namespace {

// Both messages are compared with whole console lines, so they must match the block's text to the
// letter.
constexpr const char *kSyntax = "Syntax Error in CALCULATOR";
constexpr const char *kIllegal = "Illegal Operation In CALCULATOR";
// What "x" holds before a run, to tell when nothing was written.
constexpr float kUnwritten = -777.0f;

// Shared steps for the "Calculator" tests: NewCalculator builds a block with typed letters, Run
// activates it once with an expression, and X reads the result. Input 0 is the expression, so
// letter a is input 1, b is input 2 and c is input 3 in every SetInput call.
class Calculators : public LogicsFixture {
protected:
    // A calculator whose letters a, b, c... have those types.
    ZMBehavior *NewCalculator(std::vector<ZMGUID> iLetters, ZMGUID iResult = GUID_FLOAT) {
        // The prototype already has the expression and the letter a, so a is only retyped and the
        // further letters are created. iLetters therefore needs at least one entry.
        return NewBlock("Calculator", [&](ZMBehavior *block) {
            block->GetInputParameter(1)->SetGUID(iLetters[0]);
            // The pin's name is its letter: i = 1 gives 'a' + 1, so the second type becomes "b" at
            // input 2.
            for (size_t i = 1; i < iLetters.size(); ++i)
                block->CreateInputParameter(std::string(1, char('a' + i)).c_str(), iLetters[i]);
            block->GetOutputParameter(0)->SetGUID(iResult);
        });
    }
    // The console lines of one activation with the expression.
    std::vector<std::string> Run(ZMBehavior *iBlock, const char *iExpression) {
        // The text has to be in place before the frame, and the console is cleared just before it,
        // so that the returned lines belong to this activation alone.
        GraphOf(iBlock).SetText(iBlock, 0, iExpression);
        Context().ClearConsole();
        // "Out" is expected for failing expressions too: errors show on the console and in "x",
        // not in the flow of the graph.
        EXPECT_EQ(Frame(iBlock, {"In"}), Names{"Out"}) << iExpression;
        return Context().GetConsoleTexts();
    }
    // Reads the output as a raw float, so it suits only calculators whose result type is a float.
    float X(ZMBehavior *iBlock) { return GraphOf(iBlock).Output<float>(iBlock, 0); }
};

// An expected value, or the message the run gives instead (with "x" then
// left alone for a syntax error and written for an illegal operation).
struct Case {
    const char *expression;
    float value;
    const char *message = nullptr;
};

// With a = 2, b = 3 and c = 4, the cases pin down how operators bind. Powers group from the left,
// so a^b^c is (2^3)^4 = 4096, and they bind tighter than a leading minus, so -a^c is -(2^4) = -16.
// The backslash is a remainder taken before the product: a*b\c is 2*(3 mod 4) = 6, where (2*3) mod
// 4 would give 2. An exponent may be negative but not signed with a plus, so 1E+5 reads as 1 + 5 =
// 6. A missing closing parenthesis is accepted, a surplus one is not.
TEST_F(Calculators, ReadsTheExpressionByItsOwnRules) {
    // Given by its bits because the results are compared exactly, without a tolerance.
    const float pi = std::bit_cast<float>(0x40490FDBu);
    const Case cases[] = {
        {"2*PI", 6.2831855f},
        {"pi", pi},
        {"PIE", kUnwritten, kSyntax},
        {"-a*b", -6},
        {"-a^c", -16, nullptr},
        {"a*-b", -6},
        {"2^-1", 0.5f},
        {"1E-5", 1e-5f},
        {"1E+5", 6},
        {"a-b+c", 3},
        {"a-b-c", -5},
        {"a/b*c", 2.0f / 3.0f * 4.0f},
        {"a^b^c", 4096},
        {"a*b\\c", 6},
        {"c\\b", 1},
        {"(a+b", 5},
        {"SIN(a", std::sin(2.0f)},
        {"a)", kUnwritten, kSyntax},
        {"()", 0, kIllegal},
        {"FOO", kUnwritten, kSyntax},
        {"F0O", 0},
        {"2A", 2},
        {"d", kUnwritten, kSyntax},
        {"a(b)", kUnwritten, kSyntax},
        {"a/0", 0, kIllegal},
        {"a\\0", 0, kIllegal},
        {"a+", 0, kIllegal},
        {"*5", 0, kIllegal},
        {"SQRT(0-a)", 0, kIllegal},
        {"LN(0)", 0, kIllegal},
        {"ASIN(a)", 0, kIllegal},
        {"ACOS(1)", 0},
        {"ABS(0-a)+EXP(0)", 3},
        {"a.Y", 0, kIllegal},
        {" a\t+ b\n", 5},
        {"INF", kUnwritten, kSyntax},
        {"0X10", 0},
    };
    // Only a, b and c exist, which is what makes "d" a syntax error in the table.
    ZMBehavior *block = NewCalculator({GUID_FLOAT, GUID_FLOAT, GUID_FLOAT});
    SetInput(block, 1, 2.0f);
    SetInput(block, 2, 3.0f);
    SetInput(block, 3, 4.0f);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expression);
        // Put back before each case, since otherwise the previous result would still be in the
        // output and an expression that writes nothing could look as if it had.
        block->SetOutputParameterValue(0, &kUnwritten, sizeof(float));
        const std::vector<std::string> console = Run(block, c.expression);
        EXPECT_EQ(X(block), c.value);
        // The whole list is compared, so a repeated message fails as surely as a missing one.
        EXPECT_EQ(console, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
    EXPECT_TRUE(std::all_of(Context().GetConsoleLines().begin(), Context().GetConsoleLines().end(),
                            [](const ZMConsoleLine &line) { return line.beep; }));
}

// A blank expression is neither an error nor a zero: the console stays empty, "x" keeps its old
// value, and Run still expects "Out" to fire.
TEST_F(Calculators, ABlankExpressionWritesNothing) {
    ZMBehavior *block = NewCalculator({GUID_FLOAT});
    for (const char *blank : {"", "  \t"}) {
        block->SetOutputParameterValue(0, &kUnwritten, sizeof(float));
        EXPECT_TRUE(Run(block, blank).empty());
        EXPECT_EQ(X(block), kUnwritten) << '"' << blank << '"';
    }
}

// The failed text is not remembered as compiled, so each activation tries it again and reports it
// again. Correcting the text is enough to recover: with a = 7, "a+1" then gives 8.
TEST_F(Calculators, AFailedExpressionFailsOnEveryRunUntilCorrected) {
    ZMBehavior *block = NewCalculator({GUID_INT});
    SetInput(block, 1, 7);
    EXPECT_EQ(Run(block, "a+FOO"), std::vector<std::string>{kSyntax});
    // Local 0 holds the expression last compiled, and a leading '#' marks it as needing another
    // compile.
    EXPECT_EQ(static_cast<const char *>(block->GetLocalParameterReadDataPtr(0))[0], '#');
    EXPECT_EQ(Context().GetConsoleTexts(), std::vector<std::string>{kSyntax});
    Context().ClearConsole();
    // Activates the block without touching the text, to show that the repeated message does not
    // depend on the expression being set anew.
    Frame(block, {"In"});
    EXPECT_EQ(Context().GetConsoleTexts(), std::vector<std::string>{kSyntax}) << "compiled again";
    EXPECT_TRUE(Run(block, "a+1").empty());
    EXPECT_EQ(X(block), 8) << "an integer letter counts as a float";
}

// Probes both sides of the limits. A number may have 255 digits but not 256, and a sum may have
// 128 letters joined by 127 operators but not one pair more. Text length alone does not decide:
// 255 parentheses and a letter make 256 characters and fit, while 200 minus signs and a letter
// make 201 and do not.
TEST_F(Calculators, BoundedWorkAreasRejectWhatDoesNotFit) {
    ZMBehavior *block = NewCalculator({GUID_FLOAT});
    SetInput(block, 1, 1.0f);
    // Repeats a piece and adds a closing one, so that a chain of operators ends on an operand:
    // repeat("a+", 2, "a") gives "a+a+a".
    auto repeat = [](const std::string &iPiece, int iCount, const std::string &iLast = "") {
        std::string text;
        for (int i = 0; i < iCount; ++i)
            text += iPiece;
        return text + iLast;
    };
    const struct {
        std::string expression;
        bool fits;
    } cases[] = {
        {repeat("1", 255), true},        {repeat("1", 256), false},     {repeat("a+", 127, "a"), true},
        {repeat("a+", 128, "a"), false}, {repeat("(", 255, "a"), true}, {repeat("(", 300, "a"), false},
        {repeat("-", 200, "a"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expression.size());
        const std::vector<std::string> console = Run(block, c.expression.c_str());
        // Looks only for the syntax error and ignores other messages and the value, since 255
        // digits are far beyond the range of a float.
        EXPECT_EQ(std::find(console.begin(), console.end(), kSyntax) == console.end(), c.fits);
    }
    // The longest sum that fits must also be computed in full: 128 letters of value 1 give 128.
    Run(block, repeat("a+", 127, "a").c_str());
    EXPECT_EQ(X(block), 128);
}

// Under a locale with a decimal comma, the C library's number parsing would stop at the point in
// "1.5". The calculator must still read 1.5 and give 3.
TEST_F(Calculators, NumbersIgnoreTheProcessLocale) {
    // A null name only queries the locale. The answer is copied into a string because later
    // setlocale calls may overwrite the buffer it points to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    const char *comma = nullptr;
    // Stops trying once a locale is accepted, as setlocale is no longer called after comma is set.
    // If none is installed, the test still runs under the current locale.
    for (const char *name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "fr_FR"})
        if (!comma && std::setlocale(LC_ALL, name))
            comma = name;
    ZMBehavior *block = NewCalculator({GUID_FLOAT});
    EXPECT_TRUE(Run(block, "1.5*2").empty()) << (comma ? comma : "no decimal-comma locale here");
    EXPECT_EQ(X(block), 3);
    // The locale belongs to the whole process, so it has to be restored for the tests that follow.
    // The checks above are EXPECTs, which do not return early and skip this.
    std::setlocale(LC_ALL, previous.c_str());
}

// Uses a = (1, 2, 3), b = (4, 5, 6) and c = 2. Two vectors multiply to a dot product, 4 + 10 + 18
// = 32, and divide to the sum of the component quotients. A scalar scales each component, but
// adding it to a vector is illegal. A function works per component, and a vector result in a float
// output shows its x, hence sin(1) for the last case.
TEST_F(Calculators, VectorsHaveTheirOwnOperations) {
    const Case cases[] = {
        {"a.Y", 2},           {"a.Z+b.X", 7},
        {"a*b", 32},          {"a/b", 1.0f / 4 + 2.0f / 5 + 3.0f / 6},
        {"(a*c).Z", 6},       {"(c/a).Y", 1},
        {"a+c", 0, kIllegal}, {"a/(b-b)", 0, kIllegal},
        {"ABS(a-b).X", 3},    {"SIN(a", std::sin(1.0f)},
    };
    ZMBehavior *block = NewCalculator({GUID_VECTOR, GUID_VECTOR, GUID_FLOAT});
    SetInput(block, 1, YxVector(1, 2, 3));
    SetInput(block, 2, YxVector(4, 5, 6));
    SetInput(block, 3, 2.0f);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expression);
        const std::vector<std::string> console = Run(block, c.expression);
        EXPECT_EQ(X(block), c.value);
        EXPECT_EQ(console, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
}

TEST_F(Calculators, AVectorResultFillsAVectorOutput) {
    ZMBehavior *block = NewCalculator({GUID_VECTOR, GUID_FLOAT}, GUID_VECTOR);
    SetInput(block, 1, YxVector(1, -2, 4));
    SetInput(block, 2, 0.0f);
    EXPECT_TRUE(Run(block, "a/b").empty()) << "no check for a zero scalar divisor";
    const YxVector v = GraphOf(block).Output<YxVector>(block, 0);
    EXPECT_TRUE(std::isinf(v.x) && std::isinf(v.y) && std::isinf(v.z));
    // The infinity takes the sign of its component, so the -2 in y must give a negative one.
    EXPECT_LT(v.y, 0);
    Run(block, "a*2");
    EXPECT_EQ(GraphOf(block).Output<YxVector>(block, 0), YxVector(2, -4, 8));
}

// (1, 2, 3) x (4, 5, 6) is (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3, 6, -3). Behaviors of version
// 0x00010000 get the operands the other way round, hence all signs flipped, and graphs of that
// version depend on it.
TEST_F(Calculators, TheCrossProductFollowsTheBehaviorsVersion) {
    const struct {
        ZMDWORD version;
        YxVector product;
    } cases[] = {{0x00020000, YxVector(-3, 6, -3)}, {0x00010000, YxVector(3, -6, 3)}};
    for (const auto &c : cases) {
        ZMBehavior *block = NewCalculator({GUID_VECTOR, GUID_VECTOR}, GUID_VECTOR);
        // The version is set on this one behavior and before its run, with a new block for each
        // case so that no compiled program carries over.
        block->SetVersion(c.version);
        SetInput(block, 1, YxVector(1, 2, 3));
        SetInput(block, 2, YxVector(4, 5, 6));
        Run(block, "a^b");
        EXPECT_EQ(GraphOf(block).Output<YxVector>(block, 0), c.product) << std::hex << c.version;
    }
}

// After an edit, types the calculator does not take, here a string letter and a boolean result,
// are turned back into floats. The compiled program is dropped as well, since it was made for the
// earlier types.
TEST_F(Calculators, EditingRetypesToFloatsAndRecompiles) {
    ZMBehavior *block = NewCalculator({GUID_FLOAT, GUID_FLOAT});
    SetInput(block, 1, 2.0f);
    SetInput(block, 2, 3.0f);
    // Leaves a compiled program behind, without which the check for '#' at the end would prove
    // nothing.
    Run(block, "a*b");
    EXPECT_EQ(X(block), 6);
    block->GetInputParameter(2)->SetGUID(GUID_STRING);
    block->GetOutputParameter(0)->SetGUID(GUID_BOOL);
    block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
    EXPECT_EQ(block->GetInputParameter(2)->GetGUID(), GUID_FLOAT);
    EXPECT_EQ(block->GetOutputParameter(0)->GetGUID(), GUID_FLOAT);
    EXPECT_EQ(static_cast<const char *>(block->GetLocalParameterReadDataPtr(0))[0], '#')
        << "the next run compiles again";
}

// Local 1 holds the compiled program. Its bytes may come from a saved file, so the load callback
// must discard them and the next run must build the program again from the text.
TEST_F(Calculators, TheProgramIsNeverReadFromItsSavedBytes) {
    ZMBehavior *block = NewCalculator({GUID_FLOAT});
    SetInput(block, 1, 2.0f);
    Run(block, "a+1");
    const ZMDWORD forged[2] = {200, 0xDEADBEEF};
    block->SetLocalParameterValue(1, forged, sizeof(forged));
    // The order matters: the bytes are replaced first and the callback runs second, as when a
    // saved block is loaded.
    block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_LOAD);
    EXPECT_EQ(GraphOf(block).Local<ZMDWORD>(block, 1), 0u) << "a load empties the program";
    block->SetOutputParameterValue(0, &kUnwritten, sizeof(float));
    EXPECT_TRUE(Run(block, "a+1").empty());
    EXPECT_EQ(X(block), 3);
}

// One generated row. The included list fills it by position, so the members must keep the order in
// which the rows are written.
struct OracleCase {
    const char *expression;
    float a, b, c, value;
};

const OracleCase kOracle[] = {
#include "CalculatorOracleCases.inc"
};

TEST_F(Calculators, RandomExpressionsMatchASinglePrecisionOracle) {
    // A floor on the number of rows, so that a truncated or empty list cannot pass for lack of
    // cases.
    ASSERT_GE(std::size(kOracle), 300u);
    ZMBehavior *block = NewCalculator({GUID_FLOAT, GUID_FLOAT, GUID_FLOAT});
    for (const OracleCase &c : kOracle) {
        SetInput(block, 1, c.a);
        SetInput(block, 2, c.b);
        SetInput(block, 3, c.c);
        EXPECT_TRUE(Run(block, c.expression).empty()) << c.expression;
        // The tolerance is relative for values above 1 in size and absolute below: 250 may be off
        // by 0.025, while 0.01 may be off by 0.0001.
        EXPECT_NEAR(X(block), c.value, 1e-4f * std::max(1.0f, std::fabs(c.value))) << c.expression;
    }
}

// With a = 2 and b = 4, the numbers 1 to 4 choose +, -, * and /, and an unknown one such as 9
// falls back to addition, giving 6.
TEST_F(Calculators, MiniCalculatorAppliesTheChosenOperator) {
    ZMBehavior *numbered = NewBlock("Mini Calculator");
    SetInput(numbered, 1, 2.0f);
    SetInput(numbered, 2, 4.0f);
    const struct {
        int chosen;
        float x;
    } numbers[] = {{1, 6}, {2, -2}, {3, 8}, {4, 0.5f}, {9, 6}};
    for (const auto &c : numbers) {
        SetInput(numbered, 0, c.chosen);
        EXPECT_EQ(Frame(numbered, {"In"}), Names{"Out"});
        EXPECT_EQ(GraphOf(numbered).Output<float>(0), c.x) << c.chosen;
    }
    // Retyping the operator pin to a string makes the block read it as text. Only the first
    // character counts, so "-x" subtracts and gives -2.
    ZMBehavior *texted = NewBlock(
        "Mini Calculator", [](ZMBehavior *block) { block->GetInputParameter(0)->SetGUID(GUID_STRING); });
    SetInput(texted, 1, 2.0f);
    SetInput(texted, 2, 4.0f);
    const struct {
        const char *chosen;
        float x;
    } texts[] = {{"*", 8}, {"-x", -2}, {"/", 0.5f}, {"", 6}};
    for (const auto &c : texts) {
        GraphOf(texted).SetText(texted, 0, c.chosen);
        Frame(texted, {"In"});
        EXPECT_EQ(GraphOf(texted).Output<float>(0), c.x) << c.chosen;
    }
}

} // namespace
