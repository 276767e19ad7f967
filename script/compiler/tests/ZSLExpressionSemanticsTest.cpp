// Expressions compiled to word code and run in debug mode: random programs
// against their evaluation in C++, the word code of folded and converted
// expressions, and the messages of expressions.

#include "ZSLProgramGenerator.h"
#include "ZSLScriptFixture.h"

#include <bit>

namespace {

// First word of an operation. iOperands is the number of operand words that follow it, so the
// expected lists below read as Op(code, 1), operand.
constexpr ZMDWORD Op(ZMDWORD iOperation, ZMDWORD iOperands = 0) {
    return ZSLOperationWord(iOperation, iOperands);
}

// Word code stores a float operand as its raw bits, so the expected words need the bit pattern and
// not a converted number.
ZMDWORD Bits(float iValue) {
    return std::bit_cast<ZMDWORD>(iValue);
}

// Adds to the script fixture a fixed set of host variables and a way to see the word code of a
// single statement. The tests that run programs register their own hosts instead.
class ZSLExpressionSemanticsTest : public ZSLScriptFixture {
protected:
    // Host variables x, y (float), i, j, k (int), b (bool) at words 0 to 5.
    void Hosts() {
        // The order of these calls decides the word each variable gets. The constants X to B
        // repeat those numbers, so both have to change together.
        Host("x", "float");
        Host("y", "float");
        Host("i");
        Host("j");
        Host("k");
        Host("b", "bool");
    }
    // The words of main's one statement, without its final return.
    std::vector<ZMDWORD> StatementCode(const char *iStatement) {
        Hosts();
        const std::string source = std::string("void main() { ") + iStatement + " }";
        EXPECT_TRUE(CompileAll(source.c_str())) << source << MessagesText();
        // Copied while the compilation is still open; it is ended before returning, so that the
        // next case can start its own.
        std::vector<ZMDWORD> code = Code();
        compiler.EndCompilation();
        // Four words come before main's statement and one return after it. With fewer than five
        // words the range below would end before it begins, so the code is returned whole and the
        // comparison shows it.
        if (code.size() < 5)
            return code;
        // Only the copy loses the first four words. Jump operands inside it still count from the
        // start of the program.
        return std::vector<ZMDWORD>(code.begin() + 4, code.end() - 1);
    }
};

// Word addresses of the host variables, in the order in which Hosts() registers them.
constexpr ZMDWORD X = 0, Y = 1, I = 2, J = 3, K = 4, B = 5;

// The generator delivers each program together with the value every host variable should hold at
// the end. The seeds are fixed numbers, so a failing program can be generated again from the seed
// in the message.
TEST_F(ZSLExpressionSemanticsTest, RandomProgramsGiveWhatCppGives) {
    ZSLProgramGenerator::RegisterBoundFunctions(registry);
    for (unsigned seed = 1; seed <= 1000; ++seed) {
        const ZSLGeneratedProgram generated = ZSLProgramGenerator(seed).Generate();
        // The hosts have to be registered before the compilation, because the source refers to
        // them by name.
        for (const ZSLGeneratedVariable &host : generated.hosts)
            Host(host.name.c_str(), host.type.c_str());
        ASSERT_TRUE(CompileAll(generated.source.c_str())) << generated.source << MessagesText();
        ASSERT_EQ(ZSL_STATE_HALTED, Run()) << generated.source;
        // Words are compared as bits, so a float has to match exactly and not just closely.
        for (const ZSLGeneratedVariable &host : generated.hosts)
            ASSERT_EQ(host.expected, Word(host.name.c_str())) << "seed " << seed << ", " << host.name << "\n"
                                                              << generated.source;
        compiler.EndCompilation();
    }
}

// Takes the same seeds as the test before, but compares the two ways of running a program with
// each other and not with the values expected by the generator.
TEST_F(ZSLExpressionSemanticsTest, RandomProgramsRunAlikeAsWordCodeAndMachineCode) {
    ZSLProgramGenerator::RegisterBoundFunctions(registry);
    for (unsigned seed = 1; seed <= 1000; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        const ZSLGeneratedProgram generated = ZSLProgramGenerator(seed).Generate();
        for (const ZSLGeneratedVariable &host : generated.hosts)
            Host(host.name.c_str(), host.type.c_str());
        // This compilation only establishes that the program is accepted and shows its messages if
        // not. ExpectSameInBothModes is handed the source text, so the compilation is closed
        // first.
        ASSERT_TRUE(CompileAll(generated.source.c_str())) << generated.source << MessagesText();
        compiler.EndCompilation();
        ExpectSameInBothModes(generated.source);
        // A failed assertion inside the helper ends only the helper. Returning here stops at the
        // first differing seed, where the other 999 could bury it in output.
        if (HasFatalFailure() || HasNonfatalFailure())
            return;
    }
}

// Each case compares the complete word sequence, so an extra or missing operation fails as much as
// a wrong constant. Folded operands show up as the operand of STORE: '\n' + '\'' is 10 + 39,
// stored as 49.
TEST_F(ZSLExpressionSemanticsTest, FoldedAndConvertedExpressionsAsWordCode) {
    struct Case {
        const char *statement;
        // Jump targets are positions in the whole program, where the statement starts at word 4.
        // In "i = j > 0 && k;" the operations up to JUMP_IF_FALSE and its operand fill words 4 to
        // 13, LOAD_GLOBAL k takes 14 and 15, AND 16, and STORE is word 17, the target. In the "||"
        // case the two targets are 18, the NOP carrying 1, and 20, the STORE.
        std::vector<ZMDWORD> code;
    } cases[] = {
        // A float division by a constant whose reciprocal is exact multiplies.
        {"x = y / 2.0;",
         {Op(ZSLOP_ADDR_GLOBAL, 1), X, Op(ZSLOP_LOAD_GLOBAL, 1), Y, Op(ZSLOP_MUL_F, 1), Bits(0.5f),
          Op(ZSLOP_STORE), Op(ZSLOP_POP)}},
        {"x = y / 3.0;",
         {Op(ZSLOP_ADDR_GLOBAL, 1), X, Op(ZSLOP_LOAD_GLOBAL, 1), Y, Op(ZSLOP_DIV_F, 1), Bits(3.0f),
          Op(ZSLOP_STORE), Op(ZSLOP_POP)}},
        // Integer division through a float quotient, truncated; the remainder
        // of the truncated values; a float quotient written back with "%f".
        {"i = 3 / 2;", {Op(ZSLOP_ADDR_GLOBAL, 1), I, Op(ZSLOP_STORE, 1), 1, Op(ZSLOP_POP)}},
        {"i = 7 % 3;", {Op(ZSLOP_ADDR_GLOBAL, 1), I, Op(ZSLOP_STORE, 1), 1, Op(ZSLOP_POP)}},
        {"x = 1.0 / 3.0;", {Op(ZSLOP_ADDR_GLOBAL, 1), X, Op(ZSLOP_STORE, 1), Bits(0.333333f), Op(ZSLOP_POP)}},
        {"i = 2 * 3 + 4 - 20;",
         {Op(ZSLOP_ADDR_GLOBAL, 1), I, Op(ZSLOP_STORE, 1), static_cast<ZMDWORD>(-10), Op(ZSLOP_POP)}},
        // Folding reads 32-bit floats: 16777217 is 16777216 there.
        {"i = 16777217 + 0;", {Op(ZSLOP_ADDR_GLOBAL, 1), I, Op(ZSLOP_STORE, 1), 16777216, Op(ZSLOP_POP)}},
        {"i = 2147483647 * 2;",
         {Op(ZSLOP_ADDR_GLOBAL, 1), I, Op(ZSLOP_STORE, 1), 0x80000000u, Op(ZSLOP_POP)}},
        {"i = 3 < 4.5;", {Op(ZSLOP_ADDR_GLOBAL, 1), I, Op(ZSLOP_STORE, 1), 1, Op(ZSLOP_POP)}},
        // A bool receives 1 for any constant that is not zero.
        {"b = 2.5;", {Op(ZSLOP_ADDR_GLOBAL, 1), B, Op(ZSLOP_STORE, 1), 1, Op(ZSLOP_POP)}},
        {"b = i;",
         {Op(ZSLOP_ADDR_GLOBAL, 1), B, Op(ZSLOP_LOAD_GLOBAL, 1), I, Op(ZSLOP_AND, 1), 1, Op(ZSLOP_STORE),
          Op(ZSLOP_POP)}},
        {"i = !0;", {Op(ZSLOP_ADDR_GLOBAL, 1), I, Op(ZSLOP_STORE, 1), 1, Op(ZSLOP_POP)}},
        {"i = -(5);",
         {Op(ZSLOP_ADDR_GLOBAL, 1), I, Op(ZSLOP_STORE, 1), static_cast<ZMDWORD>(-5), Op(ZSLOP_POP)}},
        {"i = 1.9;", {Op(ZSLOP_ADDR_GLOBAL, 1), I, Op(ZSLOP_STORE, 1), 1, Op(ZSLOP_POP)}},
        {"i = '\\n' + '\\'';", {Op(ZSLOP_ADDR_GLOBAL, 1), I, Op(ZSLOP_STORE, 1), 49, Op(ZSLOP_POP)}},
        {"i = 0x1F;", {Op(ZSLOP_ADDR_GLOBAL, 1), I, Op(ZSLOP_STORE, 1), 31, Op(ZSLOP_POP)}},
        // A constant that decides "&&" or "||" alone: the left operand runs,
        // its value goes; the right one is not compiled.
        {"i = j && 0;",
         {Op(ZSLOP_ADDR_GLOBAL, 1), I, Op(ZSLOP_LOAD_GLOBAL, 1), J, Op(ZSLOP_POP), Op(ZSLOP_STORE, 1), 0,
          Op(ZSLOP_POP)}},
        {"i = 1 || j;", {Op(ZSLOP_ADDR_GLOBAL, 1), I, Op(ZSLOP_STORE, 1), 1, Op(ZSLOP_POP)}},
        {"i = 1 && j;",
         {Op(ZSLOP_ADDR_GLOBAL, 1), I, Op(ZSLOP_LOAD_GLOBAL, 1), J, Op(ZSLOP_STORE), Op(ZSLOP_POP)}},
        {"i = j && k;",
         {Op(ZSLOP_ADDR_GLOBAL, 1), I, Op(ZSLOP_LOAD_GLOBAL, 1), J, Op(ZSLOP_LOAD_GLOBAL, 1), K,
          Op(ZSLOP_AND), Op(ZSLOP_STORE), Op(ZSLOP_POP)}},
        // Operands that are not plain reads short-circuit.
        {"i = j > 0 && k;",
         {Op(ZSLOP_ADDR_GLOBAL, 1), I, Op(ZSLOP_LOAD_GLOBAL, 1), J, Op(ZSLOP_GT_I, 1), 0, Op(ZSLOP_REPEAT, 1),
          1, Op(ZSLOP_JUMP_IF_FALSE, 1), 17, Op(ZSLOP_LOAD_GLOBAL, 1), K, Op(ZSLOP_AND), Op(ZSLOP_STORE),
          Op(ZSLOP_POP)}},
        {"i = j > 0 || k;",
         {Op(ZSLOP_ADDR_GLOBAL, 1), I, Op(ZSLOP_LOAD_GLOBAL, 1), J, Op(ZSLOP_GT_I, 1), 0,
          Op(ZSLOP_JUMP_IF_TRUE, 1), 18, Op(ZSLOP_LOAD_GLOBAL, 1), K, Op(ZSLOP_AND, 1), 1, Op(ZSLOP_JUMP, 1),
          20, Op(ZSLOP_NOP, 1), 1, Op(ZSLOP_STORE), Op(ZSLOP_POP)}},
        // The int side of a mixed pair becomes float, the left one right
        // behind its code; a constant left goes under the computed right.
        {"x = i + y;",
         {Op(ZSLOP_ADDR_GLOBAL, 1), X, Op(ZSLOP_LOAD_GLOBAL, 1), I, Op(ZSLOP_INT_TO_FLOAT),
          Op(ZSLOP_LOAD_GLOBAL, 1), Y, Op(ZSLOP_ADD_F), Op(ZSLOP_STORE), Op(ZSLOP_POP)}},
        {"x = 2 - y;",
         {Op(ZSLOP_ADDR_GLOBAL, 1), X, Op(ZSLOP_LOAD_GLOBAL, 1), Y, Op(ZSLOP_SWAP, 1), Bits(2.0f),
          Op(ZSLOP_SUB_F), Op(ZSLOP_STORE), Op(ZSLOP_POP)}},
        {"i = y;",
         {Op(ZSLOP_ADDR_GLOBAL, 1), I, Op(ZSLOP_LOAD_GLOBAL, 1), Y, Op(ZSLOP_FLOAT_TO_INT), Op(ZSLOP_STORE),
          Op(ZSLOP_POP)}},
        {"i += 2.5;", {Op(ZSLOP_ADDR_GLOBAL, 1), I, Op(ZSLOP_ADD_ASSIGN_I, 1), 2, Op(ZSLOP_POP)}},
        {"x *= i;",
         {Op(ZSLOP_ADDR_GLOBAL, 1), X, Op(ZSLOP_LOAD_GLOBAL, 1), I, Op(ZSLOP_INT_TO_FLOAT),
          Op(ZSLOP_MUL_ASSIGN_F), Op(ZSLOP_POP)}},
        {"x++;", {Op(ZSLOP_ADDR_GLOBAL, 1), X, Op(ZSLOP_POST_INC_F), Op(ZSLOP_POP)}},
        {"i = --j;",
         {Op(ZSLOP_ADDR_GLOBAL, 1), I, Op(ZSLOP_ADDR_GLOBAL, 1), J, Op(ZSLOP_PRE_DEC_I), Op(ZSLOP_STORE),
          Op(ZSLOP_POP)}},
        {"b = x != y;",
         {Op(ZSLOP_ADDR_GLOBAL, 1), B, Op(ZSLOP_LOAD_GLOBAL, 1), X, Op(ZSLOP_LOAD_GLOBAL, 1), Y,
          Op(ZSLOP_NE_I), Op(ZSLOP_STORE), Op(ZSLOP_POP)}},
        {"b = x == 1;",
         {Op(ZSLOP_ADDR_GLOBAL, 1), B, Op(ZSLOP_LOAD_GLOBAL, 1), X, Op(ZSLOP_EQ_F, 1), Bits(1.0f),
          Op(ZSLOP_STORE), Op(ZSLOP_POP)}},
        {"i = maxint; x = pi;",
         {Op(ZSLOP_ADDR_GLOBAL, 1), I, Op(ZSLOP_STORE, 1), 2147483647, Op(ZSLOP_POP),
          Op(ZSLOP_ADDR_GLOBAL, 1), X, Op(ZSLOP_STORE, 1), Bits(3.141593f), Op(ZSLOP_POP)}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.code, StatementCode(c.statement)) << c.statement;
}

TEST_F(ZSLExpressionSemanticsTest, EscapesOfStringsBecomeTheirCharacters) {
    Host("s", "str");
    // The C++ literal leaves the script with "a\tb\\", escapes still in place, and the compiler
    // has to turn them into four characters. Index 7 skips the four words before the statement,
    // then ADDR_GLOBAL, its operand and STORE.
    ASSERT_TRUE(CompileAll("void main() { s = \"a\\tb\\\\\"; }")) << MessagesText();
    // ADDR_GLOBAL s, STORE with the string's address.
    EXPECT_STREQ("a\tb\\", reinterpret_cast<const char *>(Code()[7]));
}

TEST_F(ZSLExpressionSemanticsTest, CharactersAndBoolsMeetingFloatsAreConverted) {
    Host("a", "float");
    Host("b", "float");
    Host("c");
    ASSERT_TRUE(
        CompileAll("void main() {\n char ch = 'A';\n int i = 1, j = 2;\n a = ch;\n b = (i < j) + 0.5;\n"
                   " c = 2.5 + ch;\n}\n"))
        << MessagesText();
    ASSERT_EQ(ZSL_STATE_HALTED, Run());
    // 'A' is 65 and converts to 65.0 when assigned to a float.
    EXPECT_EQ(65.0f, Float("a"));
    // The comparison 1 < 2 yields 1, which is converted before 0.5 is added.
    EXPECT_EQ(1.5f, Float("b"));
    // The sum is 2.5 + 65 = 67.5, and storing it in an int drops the fraction.
    EXPECT_EQ(67, Int("c"));
}

TEST_F(ZSLExpressionSemanticsTest, FailuresInDeeplyNestedLogicalOperatorsTakeLinearTime) {
    // Each "&&" analyses its operands silently first: without the failed
    // analyses kept, forty levels would take 2^40 analyses.
    std::string condition = "nope";
    // Each round wraps the condition so far as the left operand: "(nope && nope0)", then "((nope
    // && nope0) && nope1)". Every name is different and undeclared.
    for (int level = 0; level < 40; ++level)
        condition = "(" + condition + " && nope" + std::to_string(level) + ")";
    // The loop leaves the condition in parentheses, so none are added behind "if".
    EXPECT_FALSE(CompileAll(("void main() {\n if " + condition + " { }\n}\n").c_str()));
    // The innermost name and the forty added ones give 41 errors. The exact count also shows that
    // each is reported once, although operands are analysed more than once.
    EXPECT_EQ(41, Errors());
}

// Every body is compiled in the same surroundings, and the complete message list is compared, so a
// follow-up message caused by the first error would fail the case as well.
TEST_F(ZSLExpressionSemanticsTest, EveryMessageAtItsLine) {
    struct Case {
        const char *body;
        ZSLMessageList messages;
    } cases[] = {
        {"\n i = '\\q';", {{"error, 'q'unrecognized character escape sequence", 2}}},
        {"\n\n s = \"a\\qb\";", {{"error, 'q'unrecognized character escape sequence", 3}}},
        {"\n nope = 1;", {{"error, 'nope' undeclared identifier", 2}}},
        {"\n i = \"a\" + 1;", {{"error, class 'str' does not define '+' operator", 2}}},
        {"\n char c1, c2;\n c1 += c2;", {{"error, class 'char' does not define '+=' operator", 3}}},
        {"\n i = \"s\";", {{"error, cannot convert from 'str' to 'int'", 2}}},
        {"\n S t;\n i = t && 1;", {{"error, cannot use '&&' operator with 'S' and 'int'", 3}}},
        {"\n 5++;", {{"error, '++' on constant expression", 2}}},
        {"\n --RED;", {{"error, '--' on constant expression", 2}}},
        {"\n x = 1.0 / 0.0;", {{"error, divide by zero", 2}}},
        {"\n x = y / 0.0;", {{"error, divide by zero", 2}}},
        {"\n i = 1 / 0;", {{"error, divide by zero", 2}}},
        {"\n i = 5 % 0;", {{"error, divide by zero", 2}}},
        {"\n i = 1.9;", {{"warning, conversion from 'float' to 'int'", 2}}},
        {"\n x = y && j;\n i = (x = 2) + nope;", {{"error, 'nope' undeclared identifier", 3}}},
    };
    for (const Case &c : cases) {
        Hosts();
        Host("s", "str");
        const std::string source =
            std::string("enum Colour { RED };\nstruct S { int a; int b; };\nvoid main() {") + c.body +
            "\n}\n";
        // The result is not checked, because the case with "i = 1.9;" only warns while the others
        // report errors.
        CompileAll(source.c_str());
        ZSLMessageList shifted;
        for (const auto &message : Messages())
            shifted.emplace_back(message.first, message.second - 2);
        EXPECT_EQ(c.messages, shifted) << source;
        compiler.EndCompilation();
    }
}

} // namespace
