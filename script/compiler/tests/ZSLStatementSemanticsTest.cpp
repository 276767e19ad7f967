// Functions and statements compiled to word code and run in debug mode:
// control statements against the same code compiled by C++, the checks only
// statements make, and the word code of statements whose outcome is known.

#include "ZSLScriptFixture.h"

#include <functional>

// The same text is a ZSL main and a C++ function body; ZSL's cases fall
// through as C's do.
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"

namespace {

// iOperands is the number of words that follow the operation: Op(ZSLOP_STORE, 1), 1 is a store
// that carries the value 1 behind it, while Op(ZSLOP_POP) stands alone.
constexpr ZMDWORD Op(ZMDWORD iOperation, ZMDWORD iOperands = 0) {
    return ZSLOperationWord(iOperation, iOperands);
}

// One snippet in both its forms: text goes into a ZSL main, cpp runs it on three ints passed by
// reference, so the expected values come from the C++ compiler and not from numbers written by
// hand.
struct ZSLSameCode {
    const char *text;
    std::function<void(int &, int &, int &)> cpp;
};

// The statements as ZSL's main and as the body of a C++ function over the
// same three variables.
#define ZSL_SAME_CODE(...)                                                                                   \
    ZSLSameCode {                                                                                            \
#__VA_ARGS__, [](int &a, int &b, int &c) { __VA_ARGS__ }                                             \
    }

class ZSLStatementSemanticsTest : public ZSLScriptFixture {
protected:
    // Main's words, behind the start-up code.
    std::vector<ZMDWORD> MainCode() const {
        // The start-up code is four words here: the call of main, its two operands and the halt.
        // Skipping them leaves main alone only if the script has no initialised globals and no
        // function in front of main. Jump targets in the result still count from the start of the
        // whole program, so main's first word is position 4.
        const std::vector<ZMDWORD> code = Code();
        return std::vector<ZMDWORD>(code.begin() + 4, code.end());
    }
};

TEST_F(ZSLStatementSemanticsTest, ScriptsLeaveWhatTheSameCodeComputesInCpp) {
    // Each snippet assigns a, b and c before it reads them, so the starting values of the host
    // variables don't matter. The first one, for example, ends with a = 114, b = -3 and c = 2: i++
    // * 2 gives 14, i is 1 after the modulo, and 14 + 1 * 100 is 114.
    const ZSLSameCode cases[] = {
        ZSL_SAME_CODE(int i = 7; int k; a = i++ * 2; b = ++i; k = i--; c = k - --i; i += 3; i -= 1; i *= 5;
                      i /= 2; i = i % 7; a = a + i * 100; b = b - 3 * (2 + c);),
        ZSL_SAME_CODE(int i = 0, n = 0; if (i == 0 || ++n) a = 1; if (i != 0 && ++n) a = 2;
                      if (++n > 0 && ++n > 1) b = n; c = (a < b) + (a <= b) * 2 + (a > b) * 4 + (a >= b) * 8 +
                                                         (a == b) * 16 + (a != b) * 32;),
        ZSL_SAME_CODE(
            int i, j; a = 0; for (i = 0; i < 10; i++) {
                if (i == 3)
                    continue;
                for (j = 0; j < 10; j++) {
                    if (j > i)
                        break;
                    a += j;
                }
                // The test stands behind the inner loop, so the round with i = 8 still adds its
                // 36. With the round for 3 left out by the continue above, a becomes 0 + 1 + 3 +
                // 10 + 15 + 21 + 28 + 36 = 114.
                if (i == 8)
                    break;
            } b = 0;
            i = 0; while (i < 100) {
                i += 7;
                // The continue has to go back to the loop's test: 98 is even and skipped, but
                // still below 100, so one more round adds 105. b is the sum of the odd multiples
                // of 7 up to there, 448.
                if (i % 2 == 0)
                    continue;
                b += i;
            } c = 0;
            do {
                c++;
                // This break is compiled but not taken, as the loop's own test ends it at c = 20.
                // The do loop without braces after it then adds 100 once, which makes 120.
                if (c == 50)
                    break;
            } while (c < 20);
            do c += 100; while (0);),
        ZSL_SAME_CODE(
            int i; a = 0; b = 0; for (i = 0; i < 7; i++) {
                switch (i) {
                case 0:
                    // Without a break, case 0 runs on into case 1, so i = 0 adds 11 and i = 1 adds
                    // 10.
                    a += 1;
                case 1:
                    a += 10;
                    break;
                case 2:
                case 3:
                    a += 100;
                    // Inside a switch, continue belongs to the enclosing for loop, while break
                    // only leaves the switch. For i = 2 and 3 the addition to b is therefore
                    // skipped, and b ends as 0 + 1 + 4 + 5 + 6 = 16.
                    continue;
                // A character is a case value like any number. i stays below 7, so this label is
                // not reached; 4, 5 and 6 go to the default label and add 1000 each.
                case 'A':
                    a = -1;
                default:
                    a += 1000;
                }
                b += i;
            } switch (a) {} c = 0;
            switch (b) {
                default:
                    c = b + 1;
            }),
        ZSL_SAME_CODE(
            int i = 0, j; a = 0; while (1) {
                i++;
                if (i > 5)
                    break;
                j = 0;
                do {
                    j++;
                    // At j = 2 the condition j < 10 holds, so it makes no difference here whether
                    // continue tests it or not. Where the condition is false the languages differ,
                    // which AContinueInADoLoopSkipsItsTest covers. Each outer round adds i * 1 + i
                    // * 3, so a ends at 4 * 15 = 60, with b = 6 and c = 4.
                    if (j == 2)
                        continue;
                    if (j > 3)
                        break;
                    a += i * j;
                } while (j < 10);
            } b = i;
            c = j;),
        ZSL_SAME_CODE(float f = 3; int k = 2.75f; a = k; f = f / 2.0f + k; b = f * 4; c = -f;),
        ZSL_SAME_CODE(char ch = 'A'; ch += 2; a = ch; bool t = 2; b = t; int two = 200; char big = two;
                      c = big;),
    };
    for (const ZSLSameCode &same : cases) {
        Host("a");
        Host("b");
        Host("c");
        const std::string source = std::string("void main() {\n") + same.text + "\n}\n";
        ASSERT_TRUE(CompileAll(source.c_str())) << source << MessagesText();
        // The results are read only after the machine has halted; a run that stops otherwise ends
        // the test at once and prints the script that caused it.
        ASSERT_EQ(ZSL_STATE_HALTED, Run()) << source;
        int a = 0, b = 0, c = 0;
        same.cpp(a, b, c);
        EXPECT_EQ(a, Int("a")) << source;
        EXPECT_EQ(b, Int("b")) << source;
        EXPECT_EQ(c, Int("c")) << source;
        compiler.EndCompilation();
        ExpectSameInBothModes(source);
    }
}

// The initialisers run ahead of the call of main and in order, since h needs g: 5 * 1.5 is 7.5,
// and twice that gives the 15 expected in b. The u without an initialiser shares h's declaration.
TEST_F(ZSLStatementSemanticsTest, GlobalsAreInitialisedBeforeMainRuns) {
    Host("a");
    Host("b");
    ASSERT_TRUE(CompileAll("int g = 5;\nfloat h = g * 1.5, u;\nvoid main() {\n a = g;\n b = h * 2;\n}\n"))
        << MessagesText();
    ASSERT_EQ(ZSL_STATE_HALTED, Run());
    EXPECT_EQ(5, Int("a"));
    EXPECT_EQ(15, Int("b"));
    ExpectSameInBothModes("int g = 5;\nfloat h = g * 1.5, u;\nvoid main() {\n a = g;\n b = h * 2;\n}\n");
}

// Here ZSL departs from C++, so the script can't be one of the same-code cases. C++ would test the
// 0 after the first continue and leave j at 1; ZSL goes back to the body without a test until j is
// 5 and the continue is no longer taken.
TEST_F(ZSLStatementSemanticsTest, AContinueInADoLoopSkipsItsTest) {
    Host("a");
    ASSERT_TRUE(
        CompileAll("void main() {\n int j = 0;\n do { j++; if (j < 5) continue; } while (0);\n a = j;\n}\n"))
        << MessagesText();
    ASSERT_EQ(ZSL_STATE_HALTED, Run());
    EXPECT_EQ(5, Int("a"));
}

TEST_F(ZSLStatementSemanticsTest, StatementsWhoseOutcomeIsKnownLeaveOnlyWhatRuns) {
    // As the only host variable, i is data word 0, which is the 0 behind the global operations
    // below.
    Host("i");
    struct Case {
        const char *body;
        // Targets are absolute and main starts at 4. In the endless loop the break is the jump at
        // 4 to the return at 8, and the jump at 6 goes back to 4. In the switch the three case
        // entries hold value and target; all three point to the shared body at 18, and the jump
        // behind them leaves for the return at 23 when no value matches.
        std::vector<ZMDWORD> code;
    } cases[] = {
        // Neither test nor else-branch nor jump.
        {"if (1) i = 1; else i = 2;",
         {Op(ZSLOP_ADDR_GLOBAL, 1), 0, Op(ZSLOP_STORE, 1), 1, Op(ZSLOP_POP), Op(ZSLOP_RETURN)}},
        {"if (0) i = 1; else i = 2;",
         {Op(ZSLOP_ADDR_GLOBAL, 1), 0, Op(ZSLOP_STORE, 1), 2, Op(ZSLOP_POP), Op(ZSLOP_RETURN)}},
        // The body of a loop that never runs is neither emitted nor checked.
        {"while (0) { undeclared_name = 1; }", {Op(ZSLOP_RETURN)}},
        // Nor the initialisation of a for loop that never runs.
        {"for (i = 5; 0; i++) { i = 6; }", {Op(ZSLOP_RETURN)}},
        // A break in code that never runs leaves what follows it silent too.
        {"while (0) { break; undeclared_name = 1; }", {Op(ZSLOP_RETURN)}},
        // A do loop that never repeats runs its body once, untested.
        {"do { i = 3; } while (0);",
         {Op(ZSLOP_ADDR_GLOBAL, 1), 0, Op(ZSLOP_STORE, 1), 3, Op(ZSLOP_POP), Op(ZSLOP_RETURN)}},
        // A loop that always repeats has no test: only the jump back.
        {"while (1) { break; }", {Op(ZSLOP_JUMP, 1), 8, Op(ZSLOP_JUMP, 1), 4, Op(ZSLOP_RETURN)}},
        {"do { } while (TRUE);", {Op(ZSLOP_JUMP, 1), 4, Op(ZSLOP_RETURN)}},
        // Case values as numbers, characters, truth values and hexadecimals.
        {"switch (i) { case 'A': case 0x10: case true: i = 0; }",
         {Op(ZSLOP_LOAD_GLOBAL, 1),
          0,
          Op(ZSLOP_SWITCH),
          Op(ZSLOP_CASE, 2),
          65,
          18,
          Op(ZSLOP_CASE, 2),
          16,
          18,
          Op(ZSLOP_CASE, 2),
          1,
          18,
          Op(ZSLOP_JUMP, 1),
          23,
          Op(ZSLOP_ADDR_GLOBAL, 1),
          0,
          Op(ZSLOP_STORE, 1),
          0,
          Op(ZSLOP_POP),
          Op(ZSLOP_RETURN)}},
    };
    for (const Case &c : cases) {
        const std::string source = std::string("void main() { ") + c.body + " }";
        ASSERT_TRUE(CompileAll(source.c_str())) << source << MessagesText();
        EXPECT_EQ(c.code, MainCode()) << source;
        // An empty message text matters as much as the words: undeclared_name in a body that never
        // runs must not even cause a warning.
        EXPECT_EQ("", MessagesText()) << source;
    }
}

TEST_F(ZSLStatementSemanticsTest, AnInitialisationDroppedLeavesNoJumpOrStringBehind) {
    // Declared first, s takes data word 0 and i word 1, hence the operand 1 in the stores expected
    // below.
    Host("s", "str");
    Host("i");
    // The short-circuit jump and the string of the initialisation go with
    // its words; the words emitted in their place stay as they are.
    ASSERT_TRUE(
        CompileAll("void main() {\n for (i = s == \"x\" || i > 1; 0; i++) { }\n i = 3;\n i = 4;\n i = 5;\n"
                   " i = 6;\n}\n"))
        << MessagesText();
    std::vector<ZMDWORD> expected;
    // Four stores of five words each fill the positions that the dropped words had. A fix-up left
    // over from the || or from the string would overwrite one of these words when the code is
    // finished and show up in the comparison.
    for (ZMDWORD value : {3, 4, 5, 6})
        expected.insert(expected.end(),
                        {Op(ZSLOP_ADDR_GLOBAL, 1), 1, Op(ZSLOP_STORE, 1), value, Op(ZSLOP_POP)});
    expected.push_back(Op(ZSLOP_RETURN));
    EXPECT_EQ(expected, MainCode());
}

TEST_F(ZSLStatementSemanticsTest, SiblingBlocksShareTheirScopeBranchesDoNot) {
    EXPECT_FALSE(CompileAll("void main() {\n { int x; }\n { int x; }\n}\n"));
    EXPECT_EQ((ZSLMessageList{{"error, 'x' redefinition", 3}}), Messages());
    EXPECT_TRUE(CompileAll("void main() {\n if (1) { int x; } else { int x; }\n}\n")) << MessagesText();
}

TEST_F(ZSLStatementSemanticsTest, EveryMessageAtItsLine) {
    registry.RegisterType("Thing", 4, nullptr, ZSL_TYPE_HAS_MEMBERS | ZSL_TYPE_BY_REFERENCE);
    struct Case {
        const char *source;
        // The whole list is compared, so an additional message fails a case just as a missing one
        // does. An empty list stands for a script that compiles silently, and line -1 for a
        // message that belongs to no line, such as the one about a missing main.
        ZSLMessageList messages;
    } cases[] = {
        {"int f(int x) {\n if (x) return 1;\n}\nvoid main() { }\n",
         {{"error, 'f' : not all control paths return a value", 2}}},
        {"int f() {\n}\nvoid main() { }\n", {{"error, 'f' must return 'int'", 2}}},
        {"int f(int x) {\n if (x) return 1; else return 2;\n}\nvoid main() { }\n", {}},
        {"void f() {\n return 1;\n}\nvoid main() { }\n",
         {{"error, cannot convert from 'int' to 'void'", 2},
          {"error, 'void' function returning a value", 2}}},
        {"struct S { int a; float b; };\nvoid main() {\n S s;\n if (s) { }\n}\n",
         {{"error, conditional expression of type 'S' is illegal", 4}}},
        {"void main() {\n continue;\n}\n", {{"illegal continue", 2}}},
        {"void v() { }\nvoid main() {\n while (v()) { }\n}\n",
         {{"error, conditional expression of type 'void' is illegal", 3}}},
        {"void main() {\n int i;\n switch (i) { case 1: break; }\n break;\n}\n", {{"illegal break", 4}}},
        {"void main() {\n int i;\n switch (i) {\n case Nope: break;\n }\n}\n",
         {{"error, 'Nope' undeclared identifier", 4}}},
        // The result's room would run past the end of the machine's ring.
        {"struct Big { int a[600]; };\nBig f() {\n Big b;\n return b;\n}\nvoid main() { }\n",
         {{"error, 'f' : return value too large", 3}}},
        {"void f() { }\n", {{"error, there is no main function.", -1}}},
    };
    for (const Case &c : cases) {
        // The result of the compilation is not looked at, because some of the sources are meant to
        // fail; the messages alone decide.
        CompileAll(c.source);
        EXPECT_EQ(c.messages, Messages()) << c.source;
        compiler.EndCompilation();
    }
}

TEST_F(ZSLStatementSemanticsTest, MainDropsTheValueItReturns) {
    ASSERT_TRUE(CompileAll("int main() { return 3; }")) << MessagesText();
    // The operation with one operand puts the 3 on the stack and the pop takes it off again before
    // the return. The second return is the one that closes the function's body.
    EXPECT_EQ((std::vector<ZMDWORD>{Op(ZSLOP_NOP, 1), 3, Op(ZSLOP_POP), Op(ZSLOP_RETURN), Op(ZSLOP_RETURN)}),
              MainCode());
    EXPECT_EQ(ZSL_STATE_HALTED, Run());
    // Top and base being equal shows that the returned value left nothing on the stack.
    EXPECT_EQ(machine.GetStackBase(), machine.GetStackTop());
}

TEST_F(ZSLStatementSemanticsTest, AValueResultWithinTheRingGetsItsRoom) {
    // 513 words are accepted here, while the 600 words in EveryMessageAtItsLine are refused, so
    // the limit lies between the two.
    ASSERT_TRUE(
        CompileAll("struct Big { int a[513]; };\nBig f() {\n Big b;\n return b;\n}\nvoid main() { }\n"))
        << MessagesText();
    // f comes first, behind the start-up code.
    const std::vector<ZMDWORD> code = Code();
    // The function begins by reserving room for its result, with the size in words as operand.
    // Only these two words are compared; the rest of f doesn't matter here.
    EXPECT_EQ((std::vector<ZMDWORD>{Op(ZSLOP_TEMP, 1), 513}),
              std::vector<ZMDWORD>(code.begin() + 4, code.begin() + 6));
}

} // namespace
