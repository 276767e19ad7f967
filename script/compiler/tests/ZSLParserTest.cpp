// Syntax trees and syntax errors of the parser.

#include "ZSLCompilerFixture.h"
#include "ZSLSampleScripts.h"

#include <random>

namespace {

// Adds helpers for tests that only care about statements: they wrap the text in one function, so
// that a case need not spell it out.
class ZSLParserTest : public ZSLCompilerFixture {
protected:
    BOOL ParseBody(const char *iStatements) {
        return Parse((std::string("void main() { ") + iStatements + " }").c_str());
    }
    // The tree of the only function's body.
    std::string Body(const char *iStatements) {
        // An expectation does not stop this function, so the root is checked before its children
        // are read. A failed parse then returns a readable text instead of reaching into a node
        // that may not have them.
        EXPECT_TRUE(ParseBody(iStatements)) << iStatements;
        const ZSLNode *root = program.GetFunctionList();
        if (root->kind != ZSL_NODE_CODES || root->GetChildCount() != 1)
            return "no function: " + Root();
        // Child 0 of the root is the function; its child 0 is the signature and child 1 the body.
        return ZSLTreeText(root->GetChild(0)->GetChild(1));
    }
};

// The tree is written as the node kind, the node's own text in parentheses if shown, and its
// children in square brackets.
struct Golden {
    const char *statements;
    const char *tree;
};

// Rules worth noting in these trees: an else belongs to the nearest if, assignments nest to the
// right, and a sign in a case label is folded into the number. A switch holds its case blocks
// before its default, and a default alone leaves no block list. Static and extern inside a body
// vanish and leave a plain DECLARATION, on which TreePrinter::Statement depends.
TEST_F(ZSLParserTest, StatementTrees) {
    const Golden cases[] = {
        {"if (a) if (b) x = 1; else x = 2;",
         "EXPRS[IF[MATH_EXPR[OBJECT[IDENT(a)]], IF[MATH_EXPR[OBJECT[IDENT(b)]], "
         "AFFECTATION[AFFECT_OP(=)[VARIABLE[IDENT(x)], MATH_EXPR[NUMBER[INT(1)]]]], "
         "AFFECTATION[AFFECT_OP(=)[VARIABLE[IDENT(x)], MATH_EXPR[NUMBER[INT(2)]]]]]]]"},
        {"x = y = 1;",
         "EXPRS[AFFECTATION[AFFECT_OP(=)[VARIABLE[IDENT(x)], "
         "MATH_EXPR[AFFECTATION[AFFECT_OP(=)[VARIABLE[IDENT(y)], MATH_EXPR[NUMBER[INT(1)]]]]]]]]"},
        {"int a, b(1, 2), c = 3;",
         "EXPRS[DECLARATION[TYPE[IDENT(int)], DECLARATORS[DECLARATORS[VARIABLE[IDENT(a)]], "
         "DECLARATORS[VARIABLE[IDENT(b)], PARAMS[MATH_EXPR[NUMBER[INT(1)]], MATH_EXPR[NUMBER[INT(2)]]]], "
         "DECLARATORS[VARIABLE[IDENT(c)], AFFECTATION[AFFECT_OP(=)[VARIABLE[IDENT(c)], "
         "MATH_EXPR[NUMBER[INT(3)]]]]]]]]"},
        {"switch (x) { case -5: case 'a': y = 1; break; default: }",
         "EXPRS[SWITCH[MATH_EXPR[OBJECT[IDENT(x)]], CASE_BLOCKS[CASE_BLOCK[CASE_TESTS[INT(-5), CHAR('a')], "
         "EXPRS[AFFECTATION[AFFECT_OP(=)[VARIABLE[IDENT(y)], MATH_EXPR[NUMBER[INT(1)]]]], BREAK]]], EMPTY]]"},
        {"switch (x) { default: y(); }",
         "EXPRS[SWITCH[MATH_EXPR[OBJECT[IDENT(x)]], EXPRS[CALL[IDENT(y), PARAMS]]]]"},
        {"f().x = 1; a[1].g();",
         "EXPRS[AFFECTATION[AFFECT_OP(=)[VARIABLE[MEMBER[OBJECT[CALL[IDENT(f), PARAMS]], IDENT(x)]], "
         "MATH_EXPR[NUMBER[INT(1)]]]], METHOD_CALL[OBJECT[INDEX([])[OBJECT[IDENT(a)], "
         "ARRAY_DIMS[MATH_EXPR[NUMBER[INT(1)]]]]], CALL[IDENT(g), PARAMS]]]"},
        {"a.b.c = 1;",
         "EXPRS[AFFECTATION[AFFECT_OP(=)[VARIABLE[MEMBER[VARIABLE[MEMBER[OBJECT[IDENT(a)], IDENT(b)]], "
         "IDENT(c)]], MATH_EXPR[NUMBER[INT(1)]]]]]"},
        {"x++; y = x++; ++x; y = -x--;",
         "EXPRS[AFFECTATION[POST_INCR(++)[VARIABLE[IDENT(x)]]], AFFECTATION[AFFECT_OP(=)[VARIABLE[IDENT(y)], "
         "MATH_EXPR[POST_INCR(++)[VARIABLE[IDENT(x)]]]]], AFFECTATION[PRE_INCR(++)[VARIABLE[IDENT(x)]]], "
         "AFFECTATION[AFFECT_OP(=)[VARIABLE[IDENT(y)], "
         "MATH_EXPR[SIGN(-)[POST_INCR(--)[VARIABLE[IDENT(x)]]]]]]]"},
        {"y = !-a * b + c < d && e || f;",
         "EXPRS[AFFECTATION[AFFECT_OP(=)[VARIABLE[IDENT(y)], MATH_EXPR[BOOL(||)[BOOL(&&)[COMPARE(<)[ADD(+)["
         "MUL(*)[NOT(!)[SIGN(-)[OBJECT[IDENT(a)]]], OBJECT[IDENT(b)]], OBJECT[IDENT(c)]], OBJECT[IDENT(d)]], "
         "OBJECT[IDENT(e)]], OBJECT[IDENT(f)]]]]]]"},
        {"static int x; extern float v[2][n];",
         "EXPRS[DECLARATION[TYPE[IDENT(int)], DECLARATORS[DECLARATORS[VARIABLE[IDENT(x)]]]], "
         "DECLARATION[TYPE[IDENT(float)], DECLARATORS[DECLARATORS[ARRAY_DECLARED(v)[ARRAY_DIMS["
         "MATH_EXPR[NUMBER[INT(2)]], MATH_EXPR[OBJECT[IDENT(n)]]]]]]]]"},
        // NULL has no text of its own: its node keeps the last token text read.
        {"x = NULL;", "EXPRS[AFFECTATION[AFFECT_OP(=)[VARIABLE[IDENT(x)], MATH_EXPR[NUMBER[EMPTY(=)]]]]]"},
        {"for (;;) ; for (int i = 0; i < n; i++) { } do return; while (s(\"t\", 1.5f, 0x1F));",
         "EXPRS[FOR[EMPTY, EMPTY, EMPTY, EMPTY], FOR[DECLARATION[TYPE[IDENT(int)], DECLARATORS[DECLARATORS["
         "VARIABLE[IDENT(i)], AFFECTATION[AFFECT_OP(=)[VARIABLE[IDENT(i)], MATH_EXPR[NUMBER[INT(0)]]]]]]], "
         "MATH_EXPR[COMPARE(<)[OBJECT[IDENT(i)], OBJECT[IDENT(n)]]], AFFECTATION[POST_INCR(++)[VARIABLE["
         "IDENT(i)]]], EMPTY], DO[MATH_EXPR[OBJECT[CALL[IDENT(s), PARAMS[MATH_EXPR[STRING(\"t\")], "
         "MATH_EXPR[NUMBER[FLOAT(1.5f)]], MATH_EXPR[NUMBER[HEXA(0x1F)]]]]]], RETURN]]"},
    };
    // EXPECT rather than ASSERT, so one wrong tree does not hide the results of the cases after
    // it.
    for (const Golden &golden : cases)
        EXPECT_EQ(golden.tree, Body(golden.statements)) << golden.statements;
}

TEST_F(ZSLParserTest, DeclarationsAreFiledIntoTheSections) {
    ASSERT_TRUE(Parse("enum E { A, B = -2, };\n"
                      "struct S { int a; float b[3]; };\n"
                      "enum F { };\n"
                      "shared int g = 1, h;\n"
                      "int f(int a, Vector v = 2) return a;\n"));
    // Both enums land in one section in source order, whatever stands between them. The sign of -2
    // is part of the number's text, and an empty enum has an EMPTY node in place of its member
    // list.
    EXPECT_EQ("CODES[ENUM[IDENT(E), ENUM_MEMBERS[ENUM_MEMBER[IDENT(A)], ENUM_MEMBER[IDENT(B), INT(-2)]]], "
              "ENUM[IDENT(F), EMPTY]]",
              Section(ZSLCompiler::ENUMS));
    EXPECT_EQ("CODES[STRUCT[IDENT(S), STRUCT_MEMBERS[STRUCT_MEMBER[IDENT(int), IDENT(a)], STRUCT_MEMBER["
              "IDENT(float), ARRAY_DECLARED(b)[ARRAY_DIMS[MATH_EXPR[NUMBER[INT(3)]]]]]]]]",
              Section(ZSLCompiler::STRUCTS));
    // Top-level variable declarations carry no line.
    EXPECT_EQ("CODES@-1[SHARED_DECLARATION@-1[TYPE@-1[IDENT@-1(int)], DECLARATORS@-1[DECLARATORS@-1["
              "VARIABLE@-1[IDENT@-1(g)], AFFECTATION@-1[AFFECT_OP@-1(=)[VARIABLE@-1[IDENT@-1(g)], "
              "MATH_EXPR@-1[NUMBER@-1[INT@-1(1)]]]]], DECLARATORS@-1[VARIABLE@-1[IDENT@-1(h)]]]]]",
              ZSLTreeText(program.GetSection(ZSLCompiler::GLOBALS), true));
    // The list was made with the first top-level item, a line 1.
    EXPECT_EQ("CODES@1[FUNCTION@5[FUNCTION_SIGN@5[TYPE@5[IDENT@5(int)], IDENT@5(f), SIGN_PARAMS@5["
              "DECLARATION@5[TYPE@5[IDENT@5(int)], DECLARATORS@5[DECLARATORS@5[VARIABLE@5[IDENT@5(a)]]]], "
              "DECLARATION@5[TYPE@5[IDENT@5(Vector)], DECLARATORS@5[DECLARATORS@5[VARIABLE@5[IDENT@5(v)], "
              "AFFECTATION@5[AFFECT_OP@5(=)[VARIABLE@5[IDENT@5(v)], MATH_EXPR@5[NUMBER@5[INT@5(2)]]]]]]]]], "
              "RETURN@5[MATH_EXPR@5[OBJECT@5[IDENT@5(a)]]]]]",
              ZSLTreeText(program.GetFunctionList(), true));
    // The signatures are the functions' own nodes.
    ASSERT_EQ(1, program.GetSection(ZSLCompiler::SIGNATURES)->GetChildCount());
    // Compares pointers, not text: a signature is one node listed in two places, so a change made
    // through one of them is seen through the other.
    EXPECT_EQ(program.GetFunctionList()->GetChild(0)->GetChild(0),
              program.GetSection(ZSLCompiler::SIGNATURES)->GetChild(0));
}

TEST_F(ZSLParserTest, SampleScriptsParse) {
    for (const char *sample : kZSLSampleScripts) {
        EXPECT_TRUE(Parse(sample)) << sample;
        // The streamed part is evaluated only when the expectation fails, and then the list has at
        // least one message to index.
        EXPECT_TRUE(Messages().empty()) << Messages()[0].first << " at " << Messages()[0].second;
    }
}

TEST_F(ZSLParserTest, RootsOfScriptsWithoutFunctions) {
    ASSERT_TRUE(Parse(""));
    // Without any top-level item the root is an EMPTY node; with declarations but no function it
    // is a CODES list without children. Code that walks functions has to cope with both.
    EXPECT_EQ("EMPTY", Root());
    ASSERT_TRUE(Parse("int g; struct S { }; enum E { A = 'a' };"));
    EXPECT_EQ("CODES", Root());
    EXPECT_EQ(1, program.GetSection(ZSLCompiler::ENUMS)->GetChildCount());
    EXPECT_EQ(1, program.GetSection(ZSLCompiler::STRUCTS)->GetChildCount());
    EXPECT_EQ(1, program.GetSection(ZSLCompiler::GLOBALS)->GetChildCount());
    EXPECT_EQ("STRUCT[IDENT(S), EMPTY]", ZSLTreeText(program.GetSection(ZSLCompiler::STRUCTS)->GetChild(0)));
    // A signature followed by a semicolon is a function with an empty body.
    ASSERT_TRUE(Parse("void f();"));
    // A function without parameters has a signature of two children, with no empty parameter list
    // as a third. TreePrinter::Function tests for that.
    EXPECT_EQ("CODES[FUNCTION[FUNCTION_SIGN[TYPE[IDENT(void)], IDENT(f)], EMPTY]]", Root());
}

TEST_F(ZSLParserTest, NodesCarryTheLineTheyWereBuiltOn) {
    ASSERT_TRUE(Parse("void main()\n{\n  x =\n  1;\n}\n"));
    EXPECT_EQ(
        "CODES@5[FUNCTION@5[FUNCTION_SIGN@1[TYPE@1[IDENT@1(void)], IDENT@1(main)], "
        "EXPRS@4[AFFECTATION@4[AFFECT_OP@4(=)[VARIABLE@3[IDENT@3(x)], MATH_EXPR@4[NUMBER@4[INT@4(1)]]]]]]]",
        ZSLTreeText(program.GetFunctionList(), true));
}

// What the grammar accepts as a statement, and what it does not.
struct Form {
    const char *statements;
    BOOL accepted;
};

// Prefix operators come in one fixed order, each at most once: a not, then an increment, then a
// sign. So !-a and ++-a are accepted, while !!a and -!a are refused. ProgramMaker::Prefixed
// follows the same order.
TEST_F(ZSLParserTest, StatementForms) {
    const Form forms[] = {
        {"x = !-a;", TRUE},
        {"x = ++-a;", TRUE},
        {"x = !++a;", TRUE},
        {"f();", TRUE},
        {"a.b;", TRUE},
        {"a.f(1, 2);", TRUE},
        {"a[1][2] = 3;", TRUE},
        {"x = (a);", TRUE},
        {"x = (a = b);", TRUE},
        {"for (x = 1; ; ) ;", TRUE},
        {"for (int i(2); 1; i++) ;", TRUE},
        {"x = 'a' + \"s\" + TRUE + 1e5 + 00.5;", TRUE},
        {"a + b;", FALSE},
        {"x = !!a;", FALSE},
        {"x = - -a;", FALSE},
        {"x = -!a;", FALSE},
        {"x = a++ ++;", FALSE},
        {"(a).x = 1;", FALSE},
        {"(a)[1] = 2;", FALSE},
        {"for (int i, j; ; ) ;", FALSE},
        {"for (i = 1, j = 2; ; ) ;", FALSE},
        {"switch (x) { default: case 1: }", FALSE},
        {"if (a) then x = 1;", FALSE},
        {"x = 1; \r\n", FALSE},
    };
    for (const Form &form : forms)
        EXPECT_EQ(form.accepted, ParseBody(form.statements)) << form.statements;
}

// A source and the full list of messages it must give, each a text with its line, in the order
// they are reported.
struct ErrorCase {
    const char *source;
    ZSLMessageList messages;
};

TEST_F(ZSLParserTest, SyntaxErrorTexts) {
    const ErrorCase cases[] = {
        {"void main() { x = 1 }", {{"parse error, expecting `';''", 1}}},
        {"int", {{"parse error, expecting `IDENT'", 1}}},
        {"enum E { A\n", {{"parse error, expecting `'}'' or `','\'", 2}}},
        // Six tokens could follow the operator.
        {"enum E { A = ; };", {{"parse error", 1}}},
        // Only an increment could follow: the expectation says nothing useful.
        {"void main() { x; }", {{"parse error", 1}}},
        {"void main() { x = 1 then; }", {{"parse error, expecting `';''", 1}}},
        {"/* never\nclosed", {{"parse error, expecting '*/'", 2}}},
        {"void main() { x = 1; /* never\nclosed", {{"parse error, expecting '*/'", 2}, {"parse error", 2}}},
        // After an error, three tokens must be read before the next one is reported.
        {"void main() {\n x = ;\n = 2;\n}", {{"parse error", 2}}},
        {"void main() {\n x = ;\n y = 1;\n z = ;\n}", {{"parse error", 2}, {"parse error", 4}}},
        // The same message at the same line is listed once.
        {"void main() { x = ; y = 1; z = ; }", {{"parse error", 1}}},
    };
    for (const ErrorCase &error : cases) {
        EXPECT_FALSE(Parse(error.source));
        // The whole lists are compared, so a missing message, an additional one or a different
        // order fails the case.
        EXPECT_EQ(error.messages, Messages()) << error.source;
    }
}

TEST_F(ZSLParserTest, RecoveryKeepsOnlyWellFormedPieces) {
    EXPECT_FALSE(Parse("int a b;\nint c;\nvoid main() { x = ; y = 2; }\nvoid g() { }"));
    EXPECT_EQ("CODES@-1[DECLARATION@-1[TYPE@-1[IDENT@-1(int)], DECLARATORS@-1[DECLARATORS@-1[VARIABLE@-1["
              "IDENT@-1(c)]]]]]",
              ZSLTreeText(program.GetSection(ZSLCompiler::GLOBALS), true));
    // The semicolon after the error is an empty statement.
    EXPECT_EQ(
        "CODES[FUNCTION[FUNCTION_SIGN[TYPE[IDENT(void)], IDENT(main)], EXPRS[EMPTY, AFFECTATION[AFFECT_OP(=)["
        "VARIABLE[IDENT(y)], MATH_EXPR[NUMBER[INT(2)]]]]]], FUNCTION[FUNCTION_SIGN[TYPE[IDENT(void)], "
        "IDENT(g)], EMPTY]]",
        Root());
    // The signature of main is filed even though its body had an error.
    EXPECT_EQ(2, program.GetSection(ZSLCompiler::SIGNATURES)->GetChildCount());
}

TEST_F(ZSLParserTest, DeepNestingOverflowsTheParserStack) {
    std::string source = "void main() " + std::string(12000, '{');
    EXPECT_FALSE(Parse(source.c_str()));
    // The overflow is the only message: parsing ends there, and no complaint follows about the
    // braces left open.
    EXPECT_EQ((ZSLMessageList{{"parser stack overflow", 1}}), Messages());
    // Nesting within the stack's bounds parses.
    source = "void main() " + std::string(3000, '{') + std::string(3000, '}');
    // Braces that enclose nothing else still nest 3000 levels deep, so this fails if the stack's
    // limit is lowered below what that needs.
    EXPECT_TRUE(Parse(source.c_str()));
}

// Random programs drawn from the grammar: each parses cleanly, and its tree
// printed back as source parses to the same tree.
class ProgramMaker {
public:
    explicit ProgramMaker(unsigned iSeed) : m_Random(iSeed) {}

    // One to four items. Functions get two of the five draws, because cases 3 and 4 both reach the
    // default.
    std::string Program() {
        std::string text;
        for (int count = 1 + Pick(4); count > 0; --count) {
            switch (Pick(5)) {
            case 0:
                text += Enum();
                break;
            case 1:
                text += Struct();
                break;
            case 2:
                text += Declaration(true) + " ;\n";
                break;
            default:
                text += Function();
                break;
            }
        }
        return text;
    }

private:
    // Gives 0 to iCount - 1; iCount must be positive, since it is used as a divisor.
    int Pick(int iCount) { return static_cast<int>(m_Random() % iCount); }
    // The array length is deduced, so the index stays within the table. Listing a word twice makes
    // it twice as likely.
    template <size_t N> const char *Choose(const char *const (&iWords)[N]) { return iWords[Pick(N)]; }
    std::string Name() {
        // Null and True are in this table on purpose: only other spellings, such as NULL, null,
        // TRUE and true, are literals, so these two must parse as ordinary names. Repeated names
        // are no problem, as the parser does not check declarations.
        static const char *const kNames[] = {"a", "b", "x", "count", "_t", "v2", "main", "Null", "True"};
        return Choose(kNames);
    }
    std::string Type() {
        static const char *const kTypes[] = {"int", "float", "Vector", "str", "void"};
        return Choose(kTypes);
    }
    std::string Integer() {
        // Used for enum values and case labels, which accept signed numbers, characters, truth
        // values and names but not whole expressions.
        static const char *const kIntegers[] = {"'c'", "true", "FALSE", "12", "-5", "+007", "0x7f", "Other"};
        return Choose(kIntegers);
    }

    std::string Enum() {
        std::string text = "enum " + Name() + " {";
        for (int count = Pick(4), i = 0; i < count; ++i) {
            text += std::string(i ? " ," : "") + " " + Name();
            // An enum value may be written with += as well as =. The tree keeps only the value,
            // which is why TreePrinter::EnumMember can always print =.
            if (Pick(2))
                text += std::string(Pick(2) ? " = " : " += ") + Integer();
        }
        return text + (Pick(3) == 0 ? " , } ;\n" : " } ;\n");
    }
    std::string Struct() {
        std::string text = "struct " + Name() + " {";
        for (int count = Pick(4); count > 0; --count)
            text += " " + Type() + " " + Name() + (Pick(3) == 0 ? Dims(0) : "") + " ;";
        return text + " } ;\n";
    }
    // Writes one or two index brackets. The size expressions are drawn one level deeper, which
    // makes them simpler as the nesting grows.
    std::string Dims(int iDepth) {
        std::string text;
        for (int count = 1 + Pick(2); count > 0; --count)
            text += " [ " + MathExpr(iDepth + 1) + " ]";
        return text;
    }
    // At the top level "T name ( )" is a function: iCallMayBeEmpty is false there.
    std::string Declarator(int iDepth, bool iCallMayBeEmpty = true) {
        switch (Pick(4)) {
        case 0:
            return Name() + Dims(iDepth);
        case 1: {
            // Kept in a variable because a second call would draw different arguments. At the top
            // level an empty list is replaced by 1: int a ( ) would be read as a function, int a (
            // 1 ) is a variable.
            std::string arguments = Arguments(iDepth);
            return Name() + " ( " + (arguments.empty() && !iCallMayBeEmpty ? "1" : arguments) + " )";
        }
        case 2:
            return Name() + " " + Assignment() + " " + MathExpr(iDepth + 1);
        default:
            return Name();
        }
    }
    // Without iQualified, the form for function parameters and the first part of a for, there is
    // neither a qualifier nor a second declarator.
    std::string Declaration(bool iQualified, int iDepth = 0) {
        static const char *const kQualifiers[] = {"", "", "extern ", "static ", "shared "};
        const char *qualifier = iQualified ? Choose(kQualifiers) : "";
        std::string text =
            qualifier + Type() + " " + Declarator(iDepth, !iQualified || iDepth > 0 || *qualifier);
        // Declarators after the first may have empty parentheses even at the top level, because
        // the comma already rules out a function.
        for (int count = Pick(3); iQualified && count > 0; --count)
            text += " , " + Declarator(iDepth);
        return text;
    }
    // The body is any statement, not just a block, since the grammar accepts that.
    std::string Function() {
        std::string text = Type() + " " + Name() + " (";
        for (int count = Pick(3), i = 0; i < count; ++i)
            text += std::string(i ? " ," : "") + " " + Declaration(false);
        return text + " ) " + Statement(0) + "\n";
    }

    std::string Assignment() {
        static const char *const kOperators[] = {"=", "+=", "-=", "*=", "/="};
        return Choose(kOperators);
    }
    // An assignment or an increment, as statements and for-steps have them.
    std::string Affectation(int iDepth) {
        // Half of the draws are assignments. Increments apply to a whole operand, even a literal
        // or an expression in parentheses, while the left side of an assignment is drawn from
        // ClassObject.
        switch (Pick(4)) {
        case 0:
            return std::string(Pick(2) ? "++ " : "-- ") + IncrementExpr(iDepth);
        case 1:
            return Operand(iDepth) + (Pick(2) ? " ++" : " --");
        default:
            return ClassObject(iDepth) + " " + Assignment() + " " + MathExpr(iDepth + 1);
        }
    }
    std::string Statement(int iDepth) {
        // Past depth 3 only choices 1 to 5 remain, none of which contains another statement, so
        // nesting ends. Above that, 12 to 15 all fall to the default and make one statement in
        // four empty.
        const int choice = iDepth > 3 ? 1 + Pick(5) : Pick(16);
        switch (choice) {
        case 0: {
            std::string text = "{";
            for (int count = Pick(4); count > 0; --count)
                text += " " + Statement(iDepth + 1);
            return text + " }";
        }
        case 1:
            return Declaration(true, iDepth) + " ;";
        case 2:
            return Affectation(iDepth) + " ;";
        case 3:
            return Call(iDepth) + " ;";
        case 4:
            return Pick(2) ? "return ;" : "return " + MathExpr(iDepth + 1) + " ;";
        case 5:
            return Members(iDepth) + " ;";
        case 6:
            return Pick(2) ? "continue ;" : "break ;";
        case 7:
            return "while ( " + MathExpr(iDepth + 1) + " ) " + Statement(iDepth + 1);
        case 8:
            return "do " + Statement(iDepth + 1) + " while ( " + MathExpr(iDepth + 1) + " ) ;";
        case 9:
            return For(iDepth);
        case 10:
            return "if ( " + MathExpr(iDepth + 1) + " ) " + Statement(iDepth + 1) +
                   (Pick(2) ? " else " + Statement(iDepth + 1) : "");
        case 11:
            return Switch(iDepth);
        default:
            return ";";
        }
    }
    std::string For(int iDepth) {
        std::string text = "for ( ";
        // Drawn once and stored, because both conditions below test the same draw: 0 leaves the
        // part empty, 1 declares a variable, 2 assigns or increments.
        const int first = Pick(3);
        text += first == 0 ? "" : first == 1 ? Declaration(false, iDepth) : Affectation(iDepth);
        text += " ; " + (Pick(2) ? MathExpr(iDepth + 1) : "") + " ; ";
        text += Pick(2) ? Affectation(iDepth) : "";
        return text + " ) " + Statement(iDepth + 1);
    }
    std::string Switch(int iDepth) {
        std::string text = "switch ( " + MathExpr(iDepth + 1) + " ) {";
        for (int blocks = Pick(3); blocks > 0; --blocks) {
            for (int tests = 1 + Pick(2); tests > 0; --tests)
                text += " case " + Integer() + " :";
            for (int count = Pick(3); count > 0; --count)
                text += " " + Statement(iDepth + 1);
        }
        // The default is written after all case blocks, as the grammar refuses a case after it.
        if (Pick(2)) {
            text += " default :";
            for (int count = Pick(3); count > 0; --count)
                text += " " + Statement(iDepth + 1);
        }
        return text + " }";
    }

    std::string MathExpr(int iDepth) {
        // One expression in six is an assignment or increment, but none from depth 4 on, which
        // limits how deep they nest.
        return Pick(6) == 0 && iDepth < 4 ? Affectation(iDepth) : Binary(iDepth, 0);
    }
    // The binary levels, loosest first, each left-associative.
    std::string Binary(int iDepth, int iLevel) {
        // Indexed by level. Shorter operator sets are repeated to fill six columns, so a single
        // Pick(6) serves each row and stays even within it.
        static const char *const kOperators[4][6] = {
            {"&&", "||", "&&", "||", "&&", "||"},
            {"==", "!=", "<", ">", "<=", ">="},
            {"+", "-", "+", "-", "+", "-"},
            {"*", "/", "%", "*", "/", "%"},
        };
        if (iLevel == 4)
            return Prefixed(iDepth);
        std::string text = Binary(iDepth, iLevel + 1);
        // Pick(3) / 2 is 0, 0 or 1, so a level gets at most one operator, in a third of the draws,
        // and none from depth 3 on. The right operand starts one level tighter, so a looser
        // operator there appears only inside parentheses or an assignment.
        for (int count = iDepth < 3 ? Pick(3) / 2 : 0; count > 0; --count)
            text += std::string(" ") + kOperators[iLevel][Pick(6)] + " " + Binary(iDepth + 1, iLevel + 1);
        return text;
    }
    // The blanks after the signs matter: without them a minus in front of another minus would be
    // read as a decrement.
    std::string Prefixed(int iDepth) {
        std::string text = Pick(5) == 0 ? "! " : "";
        text += Pick(5) == 0 ? (Pick(2) ? "++ " : "-- ") : "";
        text += Pick(5) == 0 ? (Pick(2) ? "+ " : "- ") : "";
        return text + IncrementExpr(iDepth);
    }
    std::string IncrementExpr(int iDepth) {
        return Operand(iDepth) + (Pick(6) == 0 ? (Pick(2) ? " ++" : " --") : "");
    }
    std::string Operand(int iDepth) {
        static const char *const kLiterals[] = {"'x'", "'\\''", "\"text\"", "\"\"", "12",   "TRUE", "1.5f",
                                                "1e5", ".5",    "0xFF",     "NULL", "null", "false"};
        // Past depth 3 only literals and ClassObject are left, which rules out further
        // parentheses.
        const int choice = iDepth > 3 ? Pick(2) : Pick(5);
        switch (choice) {
        case 0:
            return Choose(kLiterals);
        case 1:
        case 2:
            return ClassObject(iDepth);
        case 3:
            return "( " + MathExpr(iDepth + 1) + " )";
        default:
            return Name();
        }
    }
    std::string LeftBracket(int iDepth) {
        // Past depth 3 this is always a plain name, which ends chains of calls and members.
        switch (iDepth > 3 ? 0 : Pick(4)) {
        case 1:
            return Call(iDepth);
        case 2:
            return Members(iDepth);
        default:
            return Name();
        }
    }
    std::string ClassObject(int iDepth) {
        // Indexes are not cut off by depth. They die out by chance: past depth 3 an expression is
        // a single operand, and only one in eight of those has indexes, as 1/2 * 1/4.
        return LeftBracket(iDepth + 1) + (Pick(4) == 0 ? Dims(iDepth) : "");
    }
    std::string Members(int iDepth) {
        // The left side can again contain members through LeftBracket, which produces chains such
        // as a.b.c.
        return ClassObject(iDepth + 1) + " . " + (Pick(2) ? Name() : Call(iDepth + 1));
    }
    std::string Call(int iDepth) { return Name() + " ( " + Arguments(iDepth) + " )"; }
    std::string Arguments(int iDepth) {
        std::string text;
        // Past depth 3 a call has no arguments, so nested calls come to an end.
        for (int count = iDepth > 3 ? 0 : Pick(3), i = 0; i < count; ++i)
            text += std::string(i ? " , " : "") + MathExpr(iDepth + 1);
        return text;
    }

    // The engine gives the same numbers for a seed everywhere, and Pick uses no library
    // distribution. The programs may still differ between compilers, because the operands of a +
    // that each draw a number can be evaluated in either order.
    std::mt19937 m_Random;
};

// Source text back from a syntax tree.
class TreePrinter {
public:
    // Prints the sections one after another and the functions last, so the order between kinds of
    // items is lost. The order within each section is kept, and that is all the comparison looks
    // at. Signatures are skipped because they are printed with their functions.
    std::string Program(ZSLProgram &iProgram) {
        std::string text;
        for (int section = ZSLCompiler::ENUMS; section <= ZSLCompiler::GLOBALS; ++section) {
            const ZSLNode *list = iProgram.GetSection(section);
            for (int i = 0; i < list->GetChildCount(); ++i)
                text += TopLevel(list->GetChild(i)) + "\n";
        }
        const ZSLNode *root = iProgram.GetFunctionList();
        // The root is an EMPTY node when the program has no items, hence the test of its kind.
        for (int i = 0; root->kind == ZSL_NODE_CODES && i < root->GetChildCount(); ++i)
            text += Function(root->GetChild(i)) + "\n";
        return text;
    }

private:
    static std::string Value(const ZSLNode *iNode) { return iNode->value->CStr(); }
    static const ZSLNode *Child(const ZSLNode *iNode, int iIndex) { return iNode->GetChild(iIndex); }

    // Takes the method that prints one child, so a single loop serves parameters, members,
    // dimensions and statements alike. A node without children gives an empty string.
    std::string List(const ZSLNode *iNode, std::string (TreePrinter::*iPrint)(const ZSLNode *),
                     const char *iSeparator) {
        std::string text;
        for (int i = 0; i < iNode->GetChildCount(); ++i)
            text += (i ? iSeparator : "") + (this->*iPrint)(Child(iNode, i));
        return text;
    }

    std::string TopLevel(const ZSLNode *iNode) {
        switch (iNode->kind) {
        case ZSL_NODE_ENUM:
            return "enum " + Value(Child(iNode, 0)) + " { " +
                   List(Child(iNode, 1), &TreePrinter::EnumMember, ", ") + " };";
        case ZSL_NODE_STRUCT:
            return "struct " + Value(Child(iNode, 0)) + " { " +
                   List(Child(iNode, 1), &TreePrinter::StructMember, " ") + " };";
        default:
            return Declaration(iNode) + ";";
        }
    }
    std::string EnumMember(const ZSLNode *iNode) {
        return Value(Child(iNode, 0)) + (iNode->GetChildCount() > 1 ? " = " + Value(Child(iNode, 1)) : "");
    }
    std::string StructMember(const ZSLNode *iNode) {
        return Value(Child(iNode, 0)) + " " + Declared(Child(iNode, 1)) + ";";
    }
    // An array keeps its name as its own text and the sizes in child 0. A VARIABLE wraps the name
    // in a child, whereas a struct member may be the bare name itself.
    std::string Declared(const ZSLNode *iNode) {
        if (iNode->kind == ZSL_NODE_ARRAY_DECLARED)
            return Value(iNode) + List(Child(iNode, 0), &TreePrinter::Dimension, "");
        return Value(iNode->kind == ZSL_NODE_VARIABLE ? Child(iNode, 0) : iNode);
    }
    std::string Dimension(const ZSLNode *iNode) { return "[" + Top(iNode) + "]"; }
    std::string Declaration(const ZSLNode *iNode) {
        static const char *const kQualifiers[] = {"", "extern ", "shared ", "static "};
        // The table is indexed by distance from ZSL_NODE_DECLARATION, so the four declaration
        // kinds must stay consecutive in the order plain, extern, shared, static.
        return kQualifiers[iNode->kind - ZSL_NODE_DECLARATION] + Value(Child(Child(iNode, 0), 0)) + " " +
               List(Child(iNode, 1), &TreePrinter::Declarator, ", ");
    }
    std::string Declarator(const ZSLNode *iNode) {
        std::string text = Declared(Child(iNode, 0));
        if (iNode->GetChildCount() == 1)
            return text;
        const ZSLNode *tail = Child(iNode, 1);
        if (tail->kind == ZSL_NODE_PARAMS)
            return text + "(" + List(tail, &TreePrinter::Top, ", ") + ")";
        // The tree of an initialised variable repeats the variable inside the assignment: c = 3
        // holds c twice. Only the operator and the right side are printed here, as the name is
        // already in text.
        const ZSLNode *assignment = Child(tail, 0);
        return text + " " + Value(assignment) + " " + Top(Child(assignment, 1));
    }
    std::string Function(const ZSLNode *iNode) {
        const ZSLNode *sign = Child(iNode, 0);
        return Value(Child(Child(sign, 0), 0)) + " " + Value(Child(sign, 1)) + "(" +
               (sign->GetChildCount() > 2 ? List(Child(sign, 2), &TreePrinter::Declaration, ", ") : "") +
               ") " + Statement(Child(iNode, 1));
    }

    // An empty list is an EMPTY node, which has no children.
    std::string Statements(const ZSLNode *iNode) { return List(iNode, &TreePrinter::Statement, " "); }
    // An empty block has become an EMPTY node and is printed as a semicolon, which parses to EMPTY
    // again.
    std::string Statement(const ZSLNode *iNode) {
        switch (iNode->kind) {
        case ZSL_NODE_EXPRS:
            return "{ " + Statements(iNode) + " }";
        case ZSL_NODE_DECLARATION:
            return Declaration(iNode) + ";";
        case ZSL_NODE_RETURN:
            return iNode->GetChildCount() ? "return " + Top(Child(iNode, 0)) + ";" : "return;";
        case ZSL_NODE_CONTINUE:
            return "continue;";
        case ZSL_NODE_BREAK:
            return "break;";
        case ZSL_NODE_WHILE:
            return "while (" + Top(Child(iNode, 0)) + ") " + Statement(Child(iNode, 1));
        // The condition is child 0 and the body child 1, the reverse of their order in the source.
        case ZSL_NODE_DO:
            return "do " + Statement(Child(iNode, 1)) + " while (" + Top(Child(iNode, 0)) + ");";
        case ZSL_NODE_FOR:
            return "for (" + ForPart(Child(iNode, 0)) + "; " + ForPart(Child(iNode, 1)) + "; " +
                   ForPart(Child(iNode, 2)) + ") " + Statement(Child(iNode, 3));
        // No braces are needed to keep an else with its if. An inner if without else below an
        // outer one with else can only come from a braced block, and that is an EXPRS node,
        // printed with its braces.
        case ZSL_NODE_IF:
            return "if (" + Top(Child(iNode, 0)) + ") " + Statement(Child(iNode, 1)) +
                   (iNode->GetChildCount() > 2 ? " else " + Statement(Child(iNode, 2)) : "");
        case ZSL_NODE_SWITCH:
            return Switch(iNode);
        case ZSL_NODE_EMPTY:
            return ";";
        default:
            return Expression(iNode) + ";";
        }
    }
    // Differs from Statement in writing no semicolon: the for adds its own, and an absent part
    // must print as nothing.
    std::string ForPart(const ZSLNode *iNode) {
        switch (iNode->kind) {
        case ZSL_NODE_EMPTY:
            return "";
        case ZSL_NODE_DECLARATION:
            return Declaration(iNode);
        default:
            return Top(iNode);
        }
    }
    std::string Switch(const ZSLNode *iNode) {
        std::string text = "switch (" + Top(Child(iNode, 0)) + ") {";
        for (int i = 1; i < iNode->GetChildCount(); ++i) {
            const ZSLNode *part = Child(iNode, i);
            // After the condition come the case blocks, the default, or both in that order. The
            // kind tells them apart, since a default's statements are a plain list or EMPTY.
            if (part->kind != ZSL_NODE_CASE_BLOCKS) {
                text += " default: " + Statements(part);
                continue;
            }
            for (int block = 0; block < part->GetChildCount(); ++block) {
                const ZSLNode *tests = Child(Child(part, block), 0);
                for (int test = 0; test < tests->GetChildCount(); ++test)
                    text += " case " + Value(Child(tests, test)) + ":";
                text += " " + Statements(Child(Child(part, block), 1));
            }
        }
        return text + " }";
    }

    // An expression where the grammar takes a whole one: no parentheses.
    std::string Top(const ZSLNode *iNode) {
        // Removes the one MATH_EXPR that stands for the expression as a whole. Printing it through
        // Expression would add parentheses, which parse to one more MATH_EXPR and so to a
        // different tree.
        return iNode->kind == ZSL_NODE_MATH_EXPR ? Expression(Child(iNode, 0)) : Expression(iNode);
    }
    std::string Expression(const ZSLNode *iNode) {
        switch (iNode->kind) {
        case ZSL_NODE_MATH_EXPR:
            // A MATH_EXPR reached here lies inside another expression and stands for parentheses
            // in the source. Because the tree records them, the printer needs no precedence rules
            // of its own.
            return "(" + Expression(Child(iNode, 0)) + ")";
        case ZSL_NODE_AFFECTATION:
            return Expression(Child(iNode, 0));
        case ZSL_NODE_AFFECT_OP:
        case ZSL_NODE_BOOL:
        case ZSL_NODE_COMPARE:
        case ZSL_NODE_ADD:
        case ZSL_NODE_MUL:
            if (iNode->GetChildCount() == 0)
                return Value(iNode);
            // The right side of an assignment is a whole expression and loses its outer MATH_EXPR,
            // so x = y = 1 prints without parentheses. The operands of the other operators keep
            // theirs.
            return Expression(Child(iNode, 0)) + " " + Value(iNode) + " " +
                   (iNode->kind == ZSL_NODE_AFFECT_OP ? Top(Child(iNode, 1)) : Expression(Child(iNode, 1)));
        case ZSL_NODE_NOT:
        case ZSL_NODE_PRE_INCR:
        case ZSL_NODE_SIGN:
            // The blank keeps two neighbouring signs apart, so that they are not read back as one
            // increment or decrement.
            return Value(iNode) + " " + Expression(Child(iNode, 0));
        case ZSL_NODE_POST_INCR:
            return Expression(Child(iNode, 0)) + " " + Value(iNode);
        case ZSL_NODE_NUMBER:
            // The EMPTY node for NULL carries the text of an earlier token, such as =, so its
            // value cannot be printed.
            return Child(iNode, 0)->kind == ZSL_NODE_EMPTY ? "NULL" : Value(Child(iNode, 0));
        case ZSL_NODE_OBJECT:
        case ZSL_NODE_VARIABLE:
            return Expression(Child(iNode, 0));
        case ZSL_NODE_CALL:
            return Value(Child(iNode, 0)) + "(" + List(Child(iNode, 1), &TreePrinter::Top, ", ") + ")";
        case ZSL_NODE_MEMBER:
        case ZSL_NODE_METHOD_CALL:
            return Expression(Child(iNode, 0)) + "." + Expression(Child(iNode, 1));
        case ZSL_NODE_INDEX:
            return Expression(Child(iNode, 0)) + List(Child(iNode, 1), &TreePrinter::Dimension, "");
        default:
            return Value(iNode);
        }
    }
};

TEST_F(ZSLParserTest, RandomProgramsPrintBackToTheSameTree) {
    // One maker serves all rounds: each round continues the same random sequence and gets a new
    // program.
    ProgramMaker maker(142);
    for (int round = 0; round < 300; ++round) {
        std::string source = maker.Program();
        ASSERT_TRUE(Parse(source.c_str())) << source << "\n" << Messages()[0].first;
        // The trees are turned into strings, without line numbers, before the next parse replaces
        // the program. Line numbers would differ, since the printed source is laid out in its own
        // way.
        std::string tree = Root();
        std::string sections;
        for (int section = ZSLCompiler::ENUMS; section <= ZSLCompiler::SIGNATURES; ++section)
            sections += Section(section) + "\n";
        // Has to run before EndCompilation, while the tree of the first parse is still in place.
        std::string printed = TreePrinter().Program(program);
        compiler.EndCompilation();
        ASSERT_TRUE(Parse(printed.c_str())) << printed << "\n" << Messages()[0].first;
        std::string reprinted;
        for (int section = ZSLCompiler::ENUMS; section <= ZSLCompiler::SIGNATURES; ++section)
            reprinted += Section(section) + "\n";
        ASSERT_EQ(tree, Root()) << source << "\nprinted as\n" << printed;
        // Signatures are part of this comparison although the printer skips their section, so it
        // also shows that parsing the printed functions files them again in the same order.
        ASSERT_EQ(sections, reprinted) << source << "\nprinted as\n" << printed;
        compiler.EndCompilation();
    }
}

} // namespace
