/*
 * Draws random script programs and works out, without the compiler or the machine, which words the
 * host variables should hold after a run. Statement and the expression methods draw a tree,
 * AnalyseAll marks on it the types, conversions and folded constants, RunStatement and Run compute
 * 32-bit words from those marks, and Write turns the same tree into source. Analysis has to come
 * before the run, which reads its marks. The stages share m_Vars, whose order the code relies on,
 * and m_Rejected, which is set when a result cannot be predicted; Generate then drops the program
 * and draws another.
 */
#include "ZSLProgramGenerator.h"

#include "script/compiler/ZSLDeclarationText.h"
#include "script/compiler/ZSLRegistry.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// GEN_BOOL comes from comparisons, ! and the logical operators. It uses the same words as an int,
// so a bool turns into an int by a change of label alone. Its word need not be 0 or 1: with i0 at
// 7, (1 && i0) yields 7.
enum ZSLGenType { GEN_INT, GEN_FLOAT, GEN_BOOL };

// The forms the compiler gives "&&" and "||".
enum ZSLLogicForm {
    LOGIC_CONSTANT,        // nothing runs
    LOGIC_RIGHT,           // the left is a constant that does not decide: the right's word
    LOGIC_LEFT,            // the right is a constant that does not decide: the left's word
    LOGIC_LEFT_THEN_FIXED, // the right decides: the left runs, the constant is the result
    LOGIC_PLAIN,           // two variable reads, both evaluated
    LOGIC_SHORT,           // short-circuit code
};

// Runs longer than this are a fault of the generator.
constexpr long kMaxSteps = 200000;
// Ints up to this size are floats exactly.
constexpr long long kExactInts = 1 << 24;

// Variables of both types are kept as words, so this reads the bits and does not convert the
// value: 0x3F800000 gives 1.0. W is the way back.
float F(ZMDWORD iWord) {
    return std::bit_cast<float>(iWord);
}
ZMDWORD W(float iValue) {
    return std::bit_cast<ZMDWORD>(iValue);
}
// Drops the reader's result, so text that cannot be read goes unnoticed here. Check is the place
// where such text rejects the program.
float ReadFloat(const std::string &iText) {
    float value = 0.0f;
    ZSLReadFloat(iText.c_str(), value);
    return value;
}
std::string FloatText(float iValue) {
    char text[64];
    ZSLWriteFloat(iValue, text, sizeof(text));
    return text;
}
std::string IntText(int iValue) {
    return std::to_string(iValue);
}

// The bound functions, computed as Run computes them.
ZMDWORD BoundMix(ZMDWORD iP, ZMDWORD iQ) {
    // Unsigned arithmetic wraps at 32 bits, where the same sum on ints would be undefined on
    // overflow. With p = 2 and q = 3 the result is 13.
    return iP * 5 + iQ;
}
float BoundShift(float iU) {
    return iU - 2.0f;
}
// The bound class's method adds the first argument of the call before it.
ZMDWORD BoundTwist(ZMDWORD iP, ZMDWORD iQ, ZMDWORD iLast) {
    return iP * 3 - iQ + iLast;
}
float BoundHalf(float iU) {
    return iU * 0.5f;
}
// The native object behind a script variable of type Gen. NativeTwist keeps state in it between
// calls, which Run follows in m_Twisted.
struct BoundObject {
    ZMDWORD last;
    ZMDWORD spare;
};
// The thiscall convention passes self in a register, as for a C++ member function on 32-bit x86.
// The alignment attribute makes the function realign the stack on entry, so its caller need not
// keep the alignment the C++ compiler assumes.
[[gnu::thiscall, gnu::force_align_arg_pointer]] int NativeTwist(BoundObject *self, int iP, int iQ) {
    // The old last must be read before it is replaced. On an object whose last is 0, the arguments
    // (4, 1) return 12 - 1 + 0 = 11, and (2, 1) after them return 6 - 1 + 4 = 9.
    const ZMDWORD result = BoundTwist(static_cast<ZMDWORD>(iP), static_cast<ZMDWORD>(iQ), self->last);
    self->last = static_cast<ZMDWORD>(iP);
    return static_cast<int>(result);
}
__attribute__((force_align_arg_pointer)) float NativeHalf(float iU) {
    return BoundHalf(iU);
}
__attribute__((force_align_arg_pointer)) int NativeMix(int iP, int iQ) {
    return static_cast<int>(BoundMix(static_cast<ZMDWORD>(iP), static_cast<ZMDWORD>(iQ)));
}
__attribute__((force_align_arg_pointer)) float NativeShift(float iU) {
    return BoundShift(iU);
}

} // namespace

// Generated programs call these names, and each main declares a Gen, so the registry they are
// compiled against needs this registration first. The last character of a name carries meaning:
// Analyse takes a name ending in 1 as float and the others as int, so a new function has to follow
// that.
void ZSLProgramGenerator::RegisterBoundFunctions(ZSLRegistry &ioRegistry) {
    // What is handed over is the address of the pointer variable, not of the function. Static
    // storage keeps that address valid after this method returns.
    static int (*const mix)(int, int) = NativeMix;
    static float (*const shift)(float) = NativeShift;
    ioRegistry.RegisterFunction("n0", &mix, 0, 2, "int", "int p", "int q");
    ioRegistry.RegisterFunction("n1", &shift, 0, 1, "float", "float u");
    static int (*const twist)(BoundObject *, int, int) __attribute__((thiscall)) = NativeTwist;
    static float (*const half)(float) = NativeHalf;
    ioRegistry.RegisterType("Gen", sizeof(BoundObject), nullptr, ZSL_TYPE_HAS_MEMBERS | ZSL_TYPE_VALUE);
    ioRegistry.RegisterMethod("Gen", "m0", FALSE, &twist, 1, 2, "int", "int p", "int q");
    ioRegistry.RegisterMethod("Gen", "s1", TRUE, &half, 0, 1, "float", "float u");
}

// A node of an expression tree. Drawing fills in the kind, operator, variable and operands;
// Analyse fills in the fields under the compiler's view, and Run and Text read the result.
struct ZSLProgramGenerator::Expr {
    enum Kind {
        LITERAL,
        VARIABLE,
        ARITHMETIC,
        COMPARE,
        EQUALITY,
        LOGICAL,
        NOT,
        NEGATE,
        INCREMENT,
        ASSIGN,
        CALL
    };
    Kind kind = LITERAL;
    // The operator as written, or for CALL the full name of the function, such as "h0" or
    // "Gen.s1".
    std::string op;
    bool pre = false;
    // Index into m_Vars for VARIABLE, INCREMENT and ASSIGN; the other kinds leave it at -1.
    int var = -1;
    // A literal as written.
    std::string text;
    // The unary kinds use l alone and ASSIGN uses r alone. For CALL they are the first and second
    // argument, and r is empty when there is no second one.
    ExprPtr l, r;
    // The compiler's view.
    int type = GEN_INT;
    // The result is known as text in value. This does not mean that nothing runs: (i0++ && 0) is
    // the constant 0, yet i0 still changes, so Run must visit constant nodes too.
    bool constant = false;
    std::string value;
    // Set for a bare variable read, which has no side effects; two such operands turn a logical
    // operator into LOGIC_PLAIN.
    bool plain = false;
    // Whether the operation works on floats. It is separate from type because a comparison or ! on
    // floats yields a bool.
    bool floatOp = false;
    // The type a computed value is converted to, -1 for none.
    int convert = -1;
    // A constant float divisor replaced by its exact reciprocal.
    std::string reciprocal;
    int logic = LOGIC_SHORT;
};

// A node of the statement tree. Which fields count depends on kind: loops use counter and bound,
// SWITCH uses labels, blocks and otherwise.
struct ZSLProgramGenerator::Stmt {
    enum Kind { EXPR, IF, WHILE, FOR, DO, SWITCH, BREAK, CONTINUE, BLOCK };
    Kind kind = BLOCK;
    ExprPtr expr;
    // For IF the first entry is the branch taken and the second, if present, the else branch. A
    // loop keeps its body in the first entry, and a BLOCK its statements in order.
    std::vector<StmtPtr> body;
    int counter = -1;
    // The loop runs while its counter is below this number.
    int bound = 0;
    // The case labels of each block, as written and as values.
    std::vector<std::vector<std::pair<std::string, int>>> labels;
    // Runs parallel to labels: blocks[b] is entered through labels[b].
    std::vector<StmtPtr> blocks;
    StmtPtr otherwise;
};

// Returns a program together with the words its host variables should end with. The model starts
// the variables at 0, so the expected words hold just for host variables that also start at 0. A
// rejected program costs another turn of the loop, with fresh random draws.
ZSLGeneratedProgram ZSLProgramGenerator::Generate() {
    for (;;) {
        // The order of this list is a rule of the code. The host variables come first, so that an
        // index below hostCount means a host; l0 and g0 follow directly at 7 and 8; the four
        // counters must be last, because Loop finds them by counting back from the end.
        m_Vars.clear();
        const char *const ints[] = {"i0", "i1", "i2", "i3"};
        for (const char *name : ints)
            m_Vars.push_back({name, false, false, 0});
        for (const char *name : {"f0", "f1", "f2"})
            m_Vars.push_back({name, true, false, 0});
        const int hostCount = static_cast<int>(m_Vars.size());
        m_Vars.push_back({"l0", false, false, 0});
        m_Vars.push_back({"g0", true, false, 0});
        // Members of a structure and elements of arrays serve as variables.
        for (const char *name : {"s.x", "s.v[1]", "s.v[2]", "a[0]", "a[3]", "m[1][2]"})
            m_Vars.push_back({name, false, false, 0});
        for (const char *name : {"s.y", "b[1]"})
            m_Vars.push_back({name, true, false, 0});
        m_Counters = 0;
        for (const char *name : {"k0", "k1", "k2", "k3"})
            m_Vars.push_back({name, false, true, 0});
        m_Rejected = false;
        m_Steps = 0;
        m_Twisted = 0;

        std::vector<StmtPtr> statements;
        // Index 7 is l0 and index 8 is g0. Both get a literal of either type before the drawn
        // statements can read them, so an int literal may also have to be converted for g0, or a
        // float one for l0.
        for (int local : {hostCount, hostCount + 1}) {
            auto init = std::make_unique<Stmt>();
            init->kind = Stmt::EXPR;
            init->expr = std::make_unique<Expr>();
            init->expr->kind = Expr::ASSIGN;
            init->expr->op = "=";
            init->expr->var = local;
            init->expr->r = Literal(Chance(50));
            statements.push_back(std::move(init));
        }
        const int count = 4 + Pick(6);
        for (int i = 0; i < count; ++i)
            statements.push_back(Statement(3, 0, false));
        // The locals end in host variables.
        for (const auto &[to, from] : {std::pair<int, int>{3, hostCount}, {6, hostCount + 1}}) {
            // Only host variables are reported, so a wrong l0 or g0 might otherwise go unseen. The
            // targets 3 and 6 are i3 and f2, whose own final values are replaced by these two
            // assignments.
            auto sink = std::make_unique<Stmt>();
            sink->kind = Stmt::EXPR;
            sink->expr = std::make_unique<Expr>();
            sink->expr->kind = Expr::ASSIGN;
            sink->expr->op = "=";
            sink->expr->var = to;
            sink->expr->r = std::make_unique<Expr>();
            sink->expr->r->kind = Expr::VARIABLE;
            sink->expr->r->var = from;
            statements.push_back(std::move(sink));
        }
        Stmt main;
        main.kind = Stmt::BLOCK;
        main.body = std::move(statements);
        // Run reads the constant, convert, logic and reciprocal marks, so analysis has to finish
        // first. It can already reject the program, for example for a constant division by zero;
        // RunStatement then returns at once.
        AnalyseAll(main);
        RunStatement(main);
        if (m_Rejected)
            continue;

        ZSLGeneratedProgram program;
        // These declarations must agree with the names put in m_Vars: a[3], m[1][2], s.v[2] and
        // b[1] are the last elements of their arrays. The bodies of h0 and h1 and the default of 3
        // are repeated by hand in Run and have to change together with it.
        program.source = "struct S { int x; float y; int v[3]; };\n"
                         "int h0(int p, int q = 3) { return p * 2 - q; }\n"
                         "float h1(float u) { return u * 0.5 + 1; }\n"
                         "void main() {\n    int l0, k0, k1, k2, k3;\n    float g0;\n"
                         "    S s;\n    int a[4], m[2][3];\n    float b[2];\n    Gen g;\n";
        for (const StmtPtr &statement : main.body)
            Write(*statement, program.source, 1);
        program.source += "}\n";
        // Just the first hostCount variables are reported. Their value is the raw word, so a float
        // appears as its bits.
        for (int i = 0; i < hostCount; ++i)
            program.hosts.push_back({m_Vars[i].name, m_Vars[i].isFloat ? "float" : "int", m_Vars[i].word});
        return program;
    }
}

// Drawing.

ZSLProgramGenerator::ExprPtr ZSLProgramGenerator::Literal(bool iFloat) {
    auto e = std::make_unique<Expr>();
    e->kind = Expr::LITERAL;
    e->type = iFloat ? GEN_FLOAT : GEN_INT;
    if (iFloat) {
        static const char *const kFractions[] = {"0", "5", "25", "75", "1", "333", "125"};
        e->text = std::to_string(Pick(21)) + "." + kFractions[Pick(7)] + (Chance(30) ? "f" : "");
    } else {
        // The large values test rounding and overflow: 16777217 is 2^24 + 1, which a float cannot
        // hold, and 2147483647 is the largest int, so adding 1 to it wraps.
        static const int kLarge[] = {100, 1000, 65536, 16777217, 2147483647};
        e->text = std::to_string(Chance(85) ? Pick(21) : kLarge[Pick(5)]);
    }
    return e;
}

// Loop counters are among the candidates, so an expression may read one, even outside its loop.
// That makes the counter's value after the loop part of the expected result.
ZSLProgramGenerator::ExprPtr ZSLProgramGenerator::Variable(bool iFloat) {
    std::vector<int> candidates;
    for (int i = 0; i < static_cast<int>(m_Vars.size()); ++i)
        if (m_Vars[i].isFloat == iFloat)
            candidates.push_back(i);
    auto e = std::make_unique<Expr>();
    e->kind = Expr::VARIABLE;
    e->var = candidates[Pick(static_cast<int>(candidates.size()))];
    return e;
}

// Unlike Variable this leaves out the counters. Loops end because nothing but the loop itself
// writes its counter; a body that set it back could run on to the step limit.
int ZSLProgramGenerator::Target(bool iFloat) {
    std::vector<int> candidates;
    for (int i = 0; i < static_cast<int>(m_Vars.size()); ++i)
        if (m_Vars[i].isFloat == iFloat && !m_Vars[i].counter)
            candidates.push_back(i);
    return candidates[Pick(static_cast<int>(candidates.size()))];
}

ZSLProgramGenerator::ExprPtr ZSLProgramGenerator::Binary(const char *iOperator, ExprPtr iLeft,
                                                         ExprPtr iRight) {
    auto e = std::make_unique<Expr>();
    const std::string op = iOperator;
    // The kind follows from the operator text, and whatever is not listed falls to ARITHMETIC,
    // which a new operator would have to account for.
    if (op == "&&" || op == "||")
        e->kind = Expr::LOGICAL;
    else if (op == "==" || op == "!=")
        e->kind = Expr::EQUALITY;
    else if (op == "<" || op == "<=" || op == ">" || op == ">=")
        e->kind = Expr::COMPARE;
    else
        e->kind = Expr::ARITHMETIC;
    e->op = op;
    e->l = std::move(iLeft);
    e->r = std::move(iRight);
    return e;
}

ZSLProgramGenerator::ExprPtr ZSLProgramGenerator::Unary(int iKind, const char *iOperator, ExprPtr iOperand) {
    auto e = std::make_unique<Expr>();
    e->kind = static_cast<Expr::Kind>(iKind);
    e->op = iOperator;
    e->l = std::move(iOperand);
    return e;
}

ZSLProgramGenerator::ExprPtr ZSLProgramGenerator::Increment(bool iFloat) {
    auto e = std::make_unique<Expr>();
    e->kind = Expr::INCREMENT;
    e->op = Chance(50) ? "++" : "--";
    e->pre = Chance(50);
    e->var = Target(iFloat);
    return e;
}

ZSLProgramGenerator::ExprPtr ZSLProgramGenerator::Assignment(bool iFloat, int iDepth) {
    static const char *const kOperators[] = {"=", "+=", "-=", "*=", "/="};
    auto e = std::make_unique<Expr>();
    e->kind = Expr::ASSIGN;
    e->op = kOperators[Pick(5)];
    e->var = Target(iFloat);
    // An int division draws its right side from Divisor to keep zero rare. A float "/=" takes the
    // general path below.
    if (e->op == "/=" && !iFloat)
        e->r = Divisor(iDepth - 1);
    else if (!iFloat && Chance(15))
        e->r = BoolExpr(iDepth - 1);
    else
        e->r = Chance(70) == iFloat ? FloatExpr(iDepth - 1) : IntExpr(iDepth - 1);
    return e;
}

// Mostly a literal from 1 to 9, which cannot be zero, since each integer division by zero costs
// the whole program. The other draws may still be zero, and Fold or Operate rejects those.
ZSLProgramGenerator::ExprPtr ZSLProgramGenerator::Divisor(int iDepth) {
    if (Chance(70)) {
        auto e = std::make_unique<Expr>();
        e->kind = Expr::LITERAL;
        e->text = std::to_string(1 + Pick(9));
        return e;
    }
    return IntExpr(iDepth);
}

// Gives an expression of type int or bool. Each nested draw lowers iDepth, and at 0 or below only
// a literal or a variable is left, which bounds the tree.
ZSLProgramGenerator::ExprPtr ZSLProgramGenerator::IntExpr(int iDepth) {
    if (iDepth <= 0 || Chance(25))
        return Chance(50) ? Literal(false) : Variable(false);
    switch (Pick(8)) {
    case 0:
        return Binary("+", IntExpr(iDepth - 1), IntExpr(iDepth - 1));
    case 1:
        return Binary("-", IntExpr(iDepth - 1), IntExpr(iDepth - 1));
    case 2:
        return Binary("*", IntExpr(iDepth - 1), IntExpr(iDepth - 1));
    case 3:
        return Binary(Chance(50) ? "/" : "%", IntExpr(iDepth - 1), Divisor(iDepth - 1));
    case 4:
        return Unary(Expr::NEGATE, "-", IntExpr(iDepth - 1));
    case 5:
        return Increment(false);
    case 6:
        return Chance(50) ? Assignment(false, iDepth) : Call(false, iDepth);
    default:
        return Binary(Chance(50) ? "&&" : "||", IntExpr(iDepth - 1), IntExpr(iDepth - 1));
    }
}

ZSLProgramGenerator::ExprPtr ZSLProgramGenerator::Call(bool iFloat, int iDepth) {
    auto e = std::make_unique<Expr>();
    e->kind = Expr::CALL;
    // Script functions h0, h1, bound functions n0, n1, the bound method
    // g.m0 or the static method Gen.s1; a bound function takes all its
    // arguments.
    const int form = Pick(10);
    const bool bound = form < 5;
    if (form < 3)
        e->op = std::string("n") + (iFloat ? "1" : "0");
    else if (form < 5)
        e->op = iFloat ? "Gen.s1" : "g.m0";
    else
        e->op = std::string("h") + (iFloat ? "1" : "0");
    // The argument's type is drawn without regard to the parameter, so Analyse often has to
    // convert it.
    e->l = Chance(50) ? IntExpr(iDepth - 1) : FloatExpr(iDepth - 1);
    // Only h0 has a default, so a bound int function gets its second argument in every case. The
    // float functions take one argument and leave r empty.
    if (!iFloat && (bound || Chance(50)))
        e->r = IntExpr(iDepth - 1);
    return e;
}

// Gives an expression of type float. Mixing in an int operand makes Analyse convert that side, and
// "%" is drawn for floats as well.
ZSLProgramGenerator::ExprPtr ZSLProgramGenerator::FloatExpr(int iDepth) {
    if (iDepth <= 0 || Chance(25))
        return Chance(50) ? Literal(true) : Variable(true);
    static const char *const kOperators[] = {"+", "-", "*", "/", "%"};
    const char *op = kOperators[Pick(5)];
    switch (Pick(6)) {
    case 0:
    case 1:
        return Binary(op, FloatExpr(iDepth - 1), FloatExpr(iDepth - 1));
    case 2:
        return Chance(50) ? Binary(op, FloatExpr(iDepth - 1), IntExpr(iDepth - 1))
                          : Binary(op, IntExpr(iDepth - 1), FloatExpr(iDepth - 1));
    case 3:
        return Unary(Expr::NEGATE, "-", FloatExpr(iDepth - 1));
    case 4:
        return Chance(70) ? Increment(true) : Call(true, iDepth);
    default:
        return Assignment(true, iDepth);
    }
}

ZSLProgramGenerator::ExprPtr ZSLProgramGenerator::BoolExpr(int iDepth) {
    static const char *const kComparisons[] = {"<", "<=", ">", ">=", "==", "!="};
    const char *op = kComparisons[Pick(6)];
    // At depth 0 the comparison of ints is forced. Its operands are then drawn at depth -1, where
    // IntExpr returns a leaf, so the recursion ends.
    switch (iDepth <= 0 ? 0 : Pick(5)) {
    case 0:
        return Binary(op, IntExpr(iDepth - 1), IntExpr(iDepth - 1));
    case 1:
        return Chance(50) ? Binary(op, FloatExpr(iDepth - 1), FloatExpr(iDepth - 1))
                          : Binary(op, IntExpr(iDepth - 1), FloatExpr(iDepth - 1));
    case 2: {
        auto operand = [&]() { return Chance(50) ? BoolExpr(iDepth - 1) : IntExpr(iDepth - 1); };
        ExprPtr left = operand();
        return Binary(Chance(50) ? "&&" : "||", std::move(left), operand());
    }
    case 3:
        return Unary(Expr::NOT, "!", Chance(50) ? FloatExpr(iDepth - 1) : BoolExpr(iDepth - 1));
    default:
        return Unary(Expr::NOT, "!", IntExpr(iDepth - 1));
    }
}

// iLoops is the number of loops around the statement; with none around it no jump is drawn. iInDo
// tells that the nearest loop is a do loop, where the jump drawn is break and not continue.
ZSLProgramGenerator::StmtPtr ZSLProgramGenerator::Statement(int iDepth, int iLoops, bool iInDo) {
    auto s = std::make_unique<Stmt>();
    const int choice = iDepth <= 0 ? 0 : Pick(10);
    if (choice <= 3) {
        s->kind = Stmt::EXPR;
        s->expr = Chance(80) ? Assignment(Chance(40), 3) : Increment(Chance(40));
    } else if (choice <= 5) {
        s->kind = Stmt::IF;
        s->expr = Chance(70) ? BoolExpr(2) : IntExpr(2);
        s->body.push_back(Block(iDepth - 1, iLoops, iInDo, 1 + Pick(2)));
        if (Chance(50))
            s->body.push_back(Block(iDepth - 1, iLoops, iInDo, 1 + Pick(2)));
    } else if (choice <= 7 && m_Counters < 4) {
        return Loop(iDepth, iLoops);
    } else if (choice == 8) {
        return Switch(iDepth, iLoops, iInDo);
    } else if (iLoops > 0) {
        // break or continue behind a test.
        s->kind = Stmt::IF;
        s->expr = BoolExpr(1);
        auto jump = std::make_unique<Stmt>();
        jump->kind = iInDo || Chance(50) ? Stmt::BREAK : Stmt::CONTINUE;
        s->body.push_back(std::move(jump));
    } else {
        s->kind = Stmt::EXPR;
        s->expr = Assignment(Chance(40), 3);
    }
    return s;
}

ZSLProgramGenerator::StmtPtr ZSLProgramGenerator::Loop(int iDepth, int iLoops) {
    auto s = std::make_unique<Stmt>();
    static const Stmt::Kind kKinds[] = {Stmt::WHILE, Stmt::FOR, Stmt::DO};
    s->kind = kKinds[Pick(3)];
    // With 21 variables the counters sit at 17 to 20: an outer loop gets 17, which is k0, and a
    // loop inside it 18.
    s->counter = static_cast<int>(m_Vars.size()) - 4 + m_Counters++;
    s->bound = 1 + Pick(4);
    s->body.push_back(Block(iDepth - 1, iLoops + 1, s->kind == Stmt::DO, 1 + Pick(3)));
    // The counter is given back once the body is drawn. Nested loops thus have different counters,
    // while loops that follow one another share one, which each sets to 0 again.
    --m_Counters;
    return s;
}

ZSLProgramGenerator::StmtPtr ZSLProgramGenerator::Switch(int iDepth, int iLoops, bool iInDo) {
    auto s = std::make_unique<Stmt>();
    s->kind = Stmt::SWITCH;
    s->expr = IntExpr(2);
    // Distinct labels, written as numbers, characters, negatives and hexadecimals.
    static const std::pair<const char *, int> kLabels[] = {{"0", 0},   {"1", 1},     {"2", 2},     {"3", 3},
                                                           {"-1", -1}, {"'\\t'", 9}, {"0x10", 16}, {"5", 5}};
    std::vector<int> order = {0, 1, 2, 3, 4, 5, 6, 7};
    // Shuffling positions and walking them with one shared next keeps a label from appearing twice
    // in the switch. Three blocks of two labels use six of the eight.
    std::shuffle(order.begin(), order.end(), m_Random);
    const int blocks = 1 + Pick(3);
    size_t next = 0;
    for (int b = 0; b < blocks; ++b) {
        std::vector<std::pair<std::string, int>> labels;
        for (int count = 1 + Pick(2); count > 0 && next < order.size(); --count, ++next)
            labels.push_back(kLabels[order[next]]);
        s->labels.push_back(labels);
        StmtPtr block = Block(iDepth - 1, iLoops, iInDo, 1 + Pick(2));
        // A block without this break falls through to the next one, or to the default after the
        // last. The break goes inside the block, so it follows the block's own statements.
        if (Chance(60)) {
            auto leave = std::make_unique<Stmt>();
            leave->kind = Stmt::BREAK;
            block->body.push_back(std::move(leave));
        }
        s->blocks.push_back(std::move(block));
    }
    if (Chance(60))
        s->otherwise = Block(iDepth - 1, iLoops, iInDo, 1);
    return s;
}

ZSLProgramGenerator::StmtPtr ZSLProgramGenerator::Block(int iDepth, int iLoops, bool iInDo, int iCount) {
    auto s = std::make_unique<Stmt>();
    s->kind = Stmt::BLOCK;
    for (int i = 0; i < iCount; ++i)
        s->body.push_back(Statement(iDepth, iLoops, iInDo));
    return s;
}

// The compiler's view.

void ZSLProgramGenerator::AnalyseAll(Stmt &ioStmt) {
    if (ioStmt.expr)
        Analyse(*ioStmt.expr);
    for (StmtPtr &statement : ioStmt.body)
        AnalyseAll(*statement);
    for (StmtPtr &block : ioStmt.blocks)
        AnalyseAll(*block);
    if (ioStmt.otherwise)
        AnalyseAll(*ioStmt.otherwise);
}

// Rejects a constant whose text does not read back as a finite float, such as a folded product
// that overflowed.
void ZSLProgramGenerator::Check(const std::string &iText) {
    float value = 0.0f;
    if (!ZSLReadFloat(iText.c_str(), value) || !std::isfinite(value))
        m_Rejected = true;
}

// Gives an operand the type its surroundings need. A constant has its text rewritten now, while
// for a computed value the conversion is left as a mark for Run. Between bool and int only the
// label changes.
void ZSLProgramGenerator::Convert(Expr &ioExpr, int iType) {
    if (ioExpr.type == iType)
        return;
    // Only what meets a float (or a float meeting an int) is converted.
    const bool numeric = iType == GEN_FLOAT || (ioExpr.type == GEN_FLOAT && iType == GEN_INT);
    if (numeric && ioExpr.constant) {
        ioExpr.value = iType == GEN_FLOAT ? FloatText(ReadFloat(ioExpr.value))
                                          : IntText(ZSLReadInt(ioExpr.value.c_str()));
        Check(ioExpr.value);
    } else if (numeric) {
        ioExpr.convert = iType;
    }
    ioExpr.type = iType;
}

// Computes a constant as the compiler does, in float even for ints. So 7 / 2 becomes 3.5 and is
// truncated to 3, and 16777217 + 1 comes out as 16777216, because neither 2^24 + 1 nor the exact
// sum survives rounding.
void ZSLProgramGenerator::Fold(Expr &ioExpr, const Expr &iLeft, const Expr &iRight) {
    const float a = ReadFloat(iLeft.value), b = ReadFloat(iRight.value);
    const std::string &op = ioExpr.op;
    float result = 0.0f;
    if (op == "+")
        result = a + b;
    else if (op == "-")
        result = a - b;
    else if (op == "*")
        result = a * b;
    else if (op == "/" && b == 0.0f)
        m_Rejected = true;
    else if (op == "/")
        result = a / b;
    else if (op == "%") {
        // A folded "%" works on truncated operands even for floats: 5.5 % 2.0 gives 5 % 2 = 1,
        // where Operate's fmodf gives 1.5. The smallest int with -1 is set to 0 by hand, since C++
        // leaves that remainder undefined.
        const int x = ZSLTruncate(a), y = ZSLTruncate(b);
        if (y == 0)
            m_Rejected = true;
        else
            result = static_cast<float>(x == INT_MIN && y == -1 ? 0 : x % y);
    } else if (op == "<")
        result = a < b;
    else if (op == "<=")
        result = a <= b;
    else if (op == ">")
        result = a > b;
    else if (op == ">=")
        result = a >= b;
    else if (op == "==")
        result = a == b;
    else
        result = a != b;
    ioExpr.constant = true;
    // Both sides have the same type by now, so the left one decides how the result is written.
    ioExpr.value = iLeft.type == GEN_FLOAT ? FloatText(result) : IntText(ZSLTruncate(result));
    Check(ioExpr.value);
}

void ZSLProgramGenerator::Analyse(Expr &ioExpr) {
    Expr &e = ioExpr;
    // Operands come first: their types and constant marks decide the conversion, the folding and
    // the logic form of this node.
    if (e.l)
        Analyse(*e.l);
    if (e.r)
        Analyse(*e.r);
    switch (e.kind) {
    case Expr::LITERAL:
        e.constant = true;
        e.value = e.text;
        return;
    case Expr::VARIABLE:
    case Expr::INCREMENT:
        e.type = m_Vars[e.var].isFloat ? GEN_FLOAT : GEN_INT;
        e.plain = e.kind == Expr::VARIABLE;
        e.floatOp = e.type == GEN_FLOAT;
        return;
    case Expr::ARITHMETIC:
    case Expr::COMPARE:
    case Expr::EQUALITY: {
        Expr &l = *e.l, &r = *e.r;
        if (l.type != r.type && (l.type == GEN_FLOAT || r.type == GEN_FLOAT))
            Convert(l.type == GEN_FLOAT ? r : l, GEN_FLOAT);
        else if (l.type != r.type)
            l.type = r.type;
        e.type = e.kind == Expr::ARITHMETIC ? l.type : GEN_BOOL;
        if (l.constant && r.constant)
            return Fold(e, l, r);
        e.floatOp = l.type == GEN_FLOAT;
        if (e.kind == Expr::ARITHMETIC && e.op == "/" && e.floatOp && r.constant) {
            const float divisor = ReadFloat(r.value);
            if (divisor == 0.0f) {
                m_Rejected = true;
                return;
            }
            // Dividing by 4.0 becomes multiplying by 0.25. The replacement is made only if the
            // reciprocal's text reads back as the same float, because the multiplier passes
            // through text.
            const float reciprocal = 1.0f / divisor;
            if (ReadFloat(FloatText(reciprocal)) == reciprocal)
                e.reciprocal = FloatText(reciprocal);
        }
        return;
    }
    case Expr::LOGICAL: {
        const bool isAnd = e.op == "&&";
        const Expr &l = *e.l, &r = *e.r;
        const auto truth = [](const Expr &iConstant) { return ReadFloat(iConstant.value) != 0.0f; };
        e.type = GEN_BOOL;
        // The order of these tests matters. A constant left side that decides, 0 for && or nonzero
        // for ||, makes the right side vanish along with its side effects. A constant right side
        // that decides comes too late for that, so the left still runs: (i0++ || 1) is 1 and i0
        // goes up.
        if (l.constant && r.constant) {
            e.logic = LOGIC_CONSTANT;
            e.constant = true;
            e.value = (isAnd ? truth(l) && truth(r) : truth(l) || truth(r)) ? "1" : "0";
        } else if (l.constant && truth(l) != isAnd) {
            e.logic = LOGIC_CONSTANT;
            e.constant = true;
            e.value = isAnd ? "0" : "1";
        } else if (l.constant) {
            e.logic = LOGIC_RIGHT;
        } else if (r.constant && truth(r) != isAnd) {
            e.logic = LOGIC_LEFT_THEN_FIXED;
            e.constant = true;
            e.value = isAnd ? "0" : "1";
        } else if (r.constant) {
            e.logic = LOGIC_LEFT;
        } else {
            e.logic = l.plain && r.plain ? LOGIC_PLAIN : LOGIC_SHORT;
        }
        return;
    }
    case Expr::NOT:
    case Expr::NEGATE: {
        const Expr &l = *e.l;
        e.floatOp = l.type == GEN_FLOAT;
        e.type = e.kind == Expr::NOT ? GEN_BOOL : l.type;
        if (!l.constant)
            return;
        const float v = ReadFloat(l.value);
        const float result = e.kind == Expr::NOT ? (v == 0.0f ? 1.0f : 0.0f) : -v;
        e.constant = true;
        e.value = e.floatOp ? FloatText(result) : IntText(ZSLTruncate(result));
        Check(e.value);
        return;
    }
    case Expr::ASSIGN:
        e.type = m_Vars[e.var].isFloat ? GEN_FLOAT : GEN_INT;
        e.floatOp = e.type == GEN_FLOAT;
        Convert(*e.r, e.type);
        return;
    case Expr::CALL:
        // h0(int p, int q = 3), n0(int p, int q), g.m0(int p, int q),
        // h1(float u), n1(float u) and Gen.s1(float u).
        e.type = e.op.back() == '1' ? GEN_FLOAT : GEN_INT;
        Convert(*e.l, e.type);
        if (e.r)
            Convert(*e.r, GEN_INT);
        return;
    }
}

// The machine's view.

ZMDWORD ZSLProgramGenerator::ConstantWord(const Expr &iExpr) const {
    return iExpr.type == GEN_FLOAT ? W(ReadFloat(iExpr.value))
                                   : static_cast<ZMDWORD>(ZSLReadInt(iExpr.value.c_str()));
}

ZMDWORD ZSLProgramGenerator::Operate(const Expr &iExpr, ZMDWORD a, ZMDWORD b) {
    // Cuts the "=" off a compound assignment, so "+=" is computed as "+". Comparisons keep both
    // characters, since "<=" must not turn into "<".
    const std::string op = iExpr.op.substr(0, iExpr.op.size() > 1 && iExpr.kind == Expr::ASSIGN ? 1 : 2);
    const bool f = iExpr.floatOp;
    // An int division by zero, or of the smallest int by -1, raises a processor fault in x86
    // machine code and is undefined in C++, so it must be caught before x / y or x % y is reached.
    if ((op == "/" || op == "%") && !f && (b == 0 || (a == 0x80000000u && b == 0xFFFFFFFFu))) {
        m_Rejected = true;
        return 0;
    }
    const int x = static_cast<int>(a), y = static_cast<int>(b);
    if (op == "+")
        return f ? W(F(a) + F(b)) : a + b;
    if (op == "-")
        return f ? W(F(a) - F(b)) : a - b;
    if (op == "*")
        return f ? W(F(a) * F(b)) : a * b;
    if (op == "/")
        return f ? W(F(a) / F(b)) : static_cast<ZMDWORD>(x / y);
    if (op == "%")
        return f ? W(fmodf(F(a), F(b))) : static_cast<ZMDWORD>(x % y);
    if (op == "<")
        return f ? F(a) < F(b) : x < y;
    if (op == "<=")
        return f ? F(a) <= F(b) : x <= y;
    if (op == ">")
        return f ? F(a) > F(b) : x > y;
    if (op == ">=")
        return f ? F(a) >= F(b) : x >= y;
    // Machine code compares the bits of floats: 0 and -0 differ there.
    if (op == "==" && f && a != b && F(a) == F(b))
        m_Rejected = true;
    if (op == "==")
        return f ? F(a) == F(b) : a == b;
    // There is no float inequality: the words are compared.
    return a != b;
}

// Computes the word of a node and carries out its side effects on m_Vars and m_Twisted. The
// constant cases return early and skip the conversion at the end, because Convert has already
// rewritten their text.
ZMDWORD ZSLProgramGenerator::Run(Expr &ioExpr) {
    Expr &e = ioExpr;
    ZMDWORD word = 0;
    switch (e.kind) {
    case Expr::LITERAL:
        return ConstantWord(e);
    case Expr::VARIABLE:
        word = m_Vars[e.var].word;
        break;
    case Expr::ARITHMETIC:
    case Expr::COMPARE:
    case Expr::EQUALITY: {
        // The left side runs before the right: with i0 at 4, ((i0++) - i0) is 4 - 5 = -1. Both run
        // even when the result is a constant, since a constant operand may still have side
        // effects.
        const ZMDWORD a = Run(*e.l);
        ZMDWORD b = Run(*e.r);
        if (e.constant)
            return ConstantWord(e);
        if (!e.reciprocal.empty()) {
            Expr product;
            product.op = "*";
            product.floatOp = true;
            word = Operate(product, a, W(ReadFloat(e.reciprocal)));
        } else {
            word = Operate(e, a, b);
        }
        break;
    }
    case Expr::LOGICAL: {
        const bool isAnd = e.op == "&&";
        switch (e.logic) {
        case LOGIC_CONSTANT:
            return ConstantWord(e);
        case LOGIC_RIGHT:
            // The operand's word is passed on as it is, not reduced to 0 or 1, and the same holds
            // for LOGIC_LEFT.
            word = Run(*e.r);
            break;
        case LOGIC_LEFT:
            word = Run(*e.l);
            break;
        case LOGIC_LEFT_THEN_FIXED:
            Run(*e.l);
            return ConstantWord(e);
        case LOGIC_PLAIN: {
            const ZMDWORD a = Truth(*e.l, Run(*e.l)), b = Truth(*e.r, Run(*e.r));
            word = isAnd ? (a != 0 && b != 0) : (a != 0 || b != 0);
            break;
        }
        default: {
            // The right side runs only when the left does not decide, so its assignments and calls
            // may not happen at all.
            const ZMDWORD a = Truth(*e.l, Run(*e.l));
            if (isAnd)
                word = a == 0 ? a : (Truth(*e.r, Run(*e.r)) != 0);
            else
                word = a != 0 ? 1 : (Truth(*e.r, Run(*e.r)) != 0);
        }
        }
        break;
    }
    case Expr::NOT:
    case Expr::NEGATE: {
        const ZMDWORD a = Run(*e.l);
        if (e.constant)
            return ConstantWord(e);
        if (e.kind == Expr::NOT)
            word = e.floatOp ? F(a) == 0.0f : a == 0;
        else
            word = e.floatOp ? W(-F(a)) : 0u - a;
        break;
    }
    case Expr::INCREMENT: {
        ZMDWORD &variable = m_Vars[e.var].word;
        const ZMDWORD old = variable;
        const bool up = e.op == "++";
        // Adding 0xFFFFFFFF is subtracting 1 with wraparound, so 0 becomes 0xFFFFFFFF, the word of
        // -1.
        variable = e.floatOp ? W(F(old) + (up ? 1.0f : -1.0f)) : old + (up ? 1u : 0xFFFFFFFFu);
        word = e.pre ? variable : old;
        break;
    }
    case Expr::CALL: {
        const ZMDWORD a = Run(*e.l);
        // The two script functions are computed here from copies of their bodies: h1(3.0) gives
        // 2.5, and h0(5) gives 10 - 3 = 7 with the default argument.
        if (e.op == "h1") {
            word = W(F(a) * 0.5f + 1.0f);
            break;
        }
        if (e.op == "n1") {
            word = W(BoundShift(F(a)));
            break;
        }
        if (e.op == "Gen.s1") {
            word = W(BoundHalf(F(a)));
            break;
        }
        // A missing second argument takes the default 3 of h0; the other int functions are drawn
        // with both arguments.
        const ZMDWORD b = e.r ? Run(*e.r) : 3;
        if (e.op == "g.m0") {
            // The arguments have run by now, so a g.m0 call nested in them has already updated
            // m_Twisted, just as the native object would have changed before the outer call.
            word = BoundTwist(a, b, m_Twisted);
            m_Twisted = a;
            break;
        }
        word = e.op == "n0" ? BoundMix(a, b) : a * 2 - b;
        break;
    }
    case Expr::ASSIGN: {
        // The right side runs before the variable is read. With i0 at 2, (i0 += (i0 = 5)) adds 5
        // to 5 and stores 10, not 7.
        const ZMDWORD value = Run(*e.r);
        ZMDWORD &variable = m_Vars[e.var].word;
        variable = e.op == "=" ? value : Operate(e, variable, value);
        word = variable;
        break;
    }
    }
    // Which NaN an operation on two NaNs gives depends on the operand order
    // the C++ compiler chose for it.
    if (e.type == GEN_FLOAT && std::isnan(F(word)))
        m_Rejected = true;
    // Machine code computes on the x87, whose exponent range is wider than a
    // float's and which loads any int exactly: results agree with the
    // machine's single operations for floats in the normal range and ints
    // made float within 2^24.
    if (e.type == GEN_FLOAT && F(word) != 0.0f && !std::isnormal(F(word)))
        m_Rejected = true;
    if (e.convert == GEN_FLOAT && std::llabs(static_cast<int>(word)) > kExactInts)
        m_Rejected = true;
    // The recorded conversion comes last, after an assignment or increment has stored its word.
    // Where an int is needed, (f0 = 2.5) keeps 2.5 in f0 and passes on the truncated value.
    if (e.convert == GEN_FLOAT)
        word = W(static_cast<float>(static_cast<int>(word)));
    else if (e.convert == GEN_INT)
        word = static_cast<ZMDWORD>(ZSLTruncate(F(word)));
    return word;
}

// Runs statements in order and stops at the first break or continue, handing it to the enclosing
// loop or switch.
int ZSLProgramGenerator::RunList(const std::vector<StmtPtr> &iList, size_t iFrom) {
    for (size_t i = iFrom; i < iList.size(); ++i)
        if (const int flow = RunStatement(*iList[i]))
            return flow;
    return 0;
}

// Statement results: 0 goes on, 1 breaks, 2 continues.
ZMDWORD ZSLProgramGenerator::Truth(const Expr &iExpr, ZMDWORD iWord) {
    // The machine tests a float's word, machine code its value: -0 is true
    // for one and false for the other.
    if (iExpr.type == GEN_FLOAT && iWord == 0x80000000u)
        m_Rejected = true;
    return iWord;
}

int ZSLProgramGenerator::RunStatement(const Stmt &iStmt) {
    // Reporting a break once the program is rejected makes the enclosing lists and loops unwind
    // quickly. Blocks and nested statements count as steps too, so the limit is on statements
    // entered, not on loop turns.
    if (m_Rejected || ++m_Steps > kMaxSteps) {
        m_Rejected = true;
        return 1;
    }
    switch (iStmt.kind) {
    case Stmt::EXPR:
        Run(*iStmt.expr);
        return 0;
    case Stmt::IF: {
        Expr &test = *iStmt.expr;
        // A constant test is still run for its side effects, but its outcome is taken from the
        // text below.
        const ZMDWORD word = test.constant ? Run(test) : Truth(test, Run(test));
        const bool truth = !test.constant         ? word != 0
                           : test.type == GEN_INT ? ZSLReadInt(test.value.c_str()) != 0
                                                  : ReadFloat(test.value) != 0.0f;
        if (truth)
            return RunStatement(*iStmt.body[0]);
        return iStmt.body.size() > 1 ? RunStatement(*iStmt.body[1]) : 0;
    }
    case Stmt::WHILE:
    case Stmt::FOR:
    case Stmt::DO: {
        // This reference is held while the body runs, so m_Vars must not grow during a run.
        ZMDWORD &counter = m_Vars[iStmt.counter].word;
        counter = 0;
        const auto below = [&] { return static_cast<int>(counter) < iStmt.bound; };
        if (iStmt.kind != Stmt::DO && !below())
            return 0;
        do {
            // while and do count before the body, so continue cannot skip the step; for counts
            // after it, also on continue but not on break. With a bound of 3 a while body sees 1,
            // 2, 3 and a for body 0, 1, 2; both leave the counter at 3. Write must place the
            // increments the same way.
            if (iStmt.kind != Stmt::FOR)
                ++counter;
            if (RunStatement(*iStmt.body[0]) == 1 || m_Rejected)
                break;
            if (iStmt.kind == Stmt::FOR)
                ++counter;
        } while (below());
        return 0;
    }
    case Stmt::SWITCH: {
        const int value = static_cast<int>(Run(*iStmt.expr));
        // One past the block count means that no label matched, and the block count itself means
        // the default. With three blocks, 4 skips the switch and 3 runs only the default.
        size_t start = iStmt.blocks.size() + 1;
        for (size_t b = 0; b < iStmt.labels.size() && start > iStmt.blocks.size(); ++b)
            for (const auto &label : iStmt.labels[b])
                if (label.second == value && start > iStmt.blocks.size())
                    start = b;
        if (start > iStmt.blocks.size() && iStmt.otherwise)
            start = iStmt.blocks.size();
        int flow = 0;
        for (size_t b = start; b < iStmt.blocks.size() && flow == 0; ++b)
            flow = RunStatement(*iStmt.blocks[b]);
        // The default is written last, so a block that ends without a jump falls into it.
        if (flow == 0 && start <= iStmt.blocks.size() && iStmt.otherwise)
            flow = RunStatement(*iStmt.otherwise);
        // A break ends here, while a continue belongs to the loop around the switch and is passed
        // on.
        return flow == 1 ? 0 : flow;
    }
    case Stmt::BREAK:
        return 1;
    case Stmt::CONTINUE:
        return 2;
    case Stmt::BLOCK:
        return RunList(iStmt.body, 0);
    }
    return 0;
}

// Writing.

std::string ZSLProgramGenerator::Text(const Expr &iExpr) const {
    // Each operator gets its own parentheses, so the source parses back to the same tree whatever
    // the precedence rules. They also keep two minus signs apart: a doubled negation is written
    // -(-(i0)) and cannot be read as a decrement.
    const Expr &e = iExpr;
    switch (e.kind) {
    case Expr::LITERAL:
        return e.text;
    case Expr::VARIABLE:
        return m_Vars[e.var].name;
    case Expr::NOT:
    case Expr::NEGATE:
        return e.op + "(" + Text(*e.l) + ")";
    case Expr::INCREMENT:
        return "(" + (e.pre ? e.op + m_Vars[e.var].name : m_Vars[e.var].name + e.op) + ")";
    case Expr::ASSIGN:
        return "(" + m_Vars[e.var].name + " " + e.op + " " + Text(*e.r) + ")";
    case Expr::CALL:
        return e.op + "(" + Text(*e.l) + (e.r ? ", " + Text(*e.r) : "") + ")";
    default:
        return "(" + Text(*e.l) + " " + e.op + " " + Text(*e.r) + ")";
    }
}

void ZSLProgramGenerator::Write(const Stmt &iStmt, std::string &ioText, int iIndent) const {
    const std::string pad(4 * iIndent, ' ');
    switch (iStmt.kind) {
    case Stmt::EXPR: {
        std::string text = Text(*iStmt.expr);
        // Drops the outer parentheses, turning "(i0 += 3)" into "i0 += 3;". This relies on
        // expression statements being assignments or increments, which Text wraps; a bare variable
        // or literal would lose its first and last characters.
        ioText += pad + text.substr(1, text.size() - 2) + ";\n";
        return;
    }
    case Stmt::IF:
        ioText += pad + "if (" + Text(*iStmt.expr) + ")\n";
        Write(*iStmt.body[0], ioText, iIndent + 1);
        if (iStmt.body.size() > 1) {
            ioText += pad + "else\n";
            Write(*iStmt.body[1], ioText, iIndent + 1);
        }
        return;
    case Stmt::WHILE:
    case Stmt::FOR:
    case Stmt::DO: {
        const std::string &k = m_Vars[iStmt.counter].name;
        const std::string test = k + " < " + std::to_string(iStmt.bound);
        if (iStmt.kind == Stmt::FOR) {
            ioText += pad + "for (" + k + " = 0; " + test + "; " + k + "++)\n";
            Write(*iStmt.body[0], ioText, iIndent + 1);
            return;
        }
        // Sets the counter to 0 and counts at the top of the body, in step with RunStatement. The
        // drawn body is a block with braces of its own inside these.
        ioText += pad + k + " = 0;\n";
        ioText += pad + (iStmt.kind == Stmt::WHILE ? "while (" + test + ") {\n" : "do {\n");
        ioText += pad + "    " + k + "++;\n";
        Write(*iStmt.body[0], ioText, iIndent + 1);
        ioText += pad + (iStmt.kind == Stmt::WHILE ? "}\n" : "} while (" + test + ");\n");
        return;
    }
    case Stmt::SWITCH:
        ioText += pad + "switch (" + Text(*iStmt.expr) + ") {\n";
        for (size_t b = 0; b < iStmt.blocks.size(); ++b) {
            for (const auto &label : iStmt.labels[b])
                ioText += pad + "case " + label.first + ":\n";
            Write(*iStmt.blocks[b], ioText, iIndent + 1);
        }
        // The default must come after the blocks, since RunStatement lets the last block fall
        // through into it.
        if (iStmt.otherwise) {
            ioText += pad + "default:\n";
            Write(*iStmt.otherwise, ioText, iIndent + 1);
        }
        ioText += pad + "}\n";
        return;
    case Stmt::BREAK:
        ioText += pad + "break;\n";
        return;
    case Stmt::CONTINUE:
        ioText += pad + "continue;\n";
        return;
    case Stmt::BLOCK:
        ioText += pad + "{\n";
        for (const StmtPtr &statement : iStmt.body)
            Write(*statement, ioText, iIndent + 1);
        ioText += pad + "}\n";
        return;
    }
}
