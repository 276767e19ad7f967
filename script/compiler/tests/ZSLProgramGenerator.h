#pragma once
// Random well-typed scripts of int and float variables with the values the
// same programs give when C++ evaluates them as the compiler and the machine
// do: 32-bit floats rounded per operation, integers wrapping around, and
// constant subexpressions folded as the compiler folds them (as 32-bit
// floats, written back with "%f" or "%d"), with the conversions, the
// short-circuit forms and the float division by an exact reciprocal that
// the compiler chooses.
//
// A script is one main function over host variables (globals), locals,
// members of a structure and elements of arrays: every operator, assignments
// inside expressions, increments, conversions, calls of two script functions
// (one with a default argument), of two bound functions, of a bound method
// of a local object and of a static method, if, bounded while, do and for
// loops with break and continue, and switch with fall-through. Programs
// whose run would divide an integer by 0 (or -2147483648 by -1), compute a
// float NaN or a float outside the normal range, make float an int beyond
// 2^24, compare 0 with -0 or test -0 for truth, or whose constants would
// divide by 0 or leave the finite range, are drawn again: machine code
// computes exactly what the machine computes inside these bounds.

#include "foundation/YxTypes.h"

#include <memory>
#include <random>
#include <string>
#include <vector>

struct ZSLGeneratedVariable {
    std::string name;
    // "int" or "float".
    std::string type;
    // The word the variable holds after the run.
    ZMDWORD expected = 0;
};

struct ZSLGeneratedProgram {
    std::string source;
    // The host variables, all 0 before the run.
    std::vector<ZSLGeneratedVariable> hosts;
};

class ZSLRegistry;

class ZSLProgramGenerator {
public:
    explicit ZSLProgramGenerator(unsigned iSeed) : m_Random(iSeed) {}
    ZSLGeneratedProgram Generate();
    // The bound functions the programs call, declared as the manager would.
    static void RegisterBoundFunctions(ZSLRegistry &ioRegistry);

private:
    struct Expr;
    struct Stmt;
    typedef std::unique_ptr<Expr> ExprPtr;
    typedef std::unique_ptr<Stmt> StmtPtr;

    // Drawing.
    int Pick(int iCount) { return static_cast<int>(m_Random() % static_cast<unsigned>(iCount)); }
    bool Chance(int iPercent) { return Pick(100) < iPercent; }
    ExprPtr IntExpr(int iDepth);
    ExprPtr FloatExpr(int iDepth);
    ExprPtr BoolExpr(int iDepth);
    ExprPtr Divisor(int iDepth);
    ExprPtr Literal(bool iFloat);
    ExprPtr Variable(bool iFloat);
    ExprPtr Binary(const char *iOperator, ExprPtr iLeft, ExprPtr iRight);
    ExprPtr Unary(int iKind, const char *iOperator, ExprPtr iOperand);
    ExprPtr Increment(bool iFloat);
    ExprPtr Assignment(bool iFloat, int iDepth);
    ExprPtr Call(bool iFloat, int iDepth);
    StmtPtr Statement(int iDepth, int iLoops, bool iInDo);
    StmtPtr Loop(int iDepth, int iLoops);
    StmtPtr Switch(int iDepth, int iLoops, bool iInDo);
    StmtPtr Block(int iDepth, int iLoops, bool iInDo, int iCount);
    int Target(bool iFloat);

    // The compiler's view: types, constants and their texts.
    void AnalyseAll(Stmt &ioStmt);
    void Analyse(Expr &ioExpr);
    void Convert(Expr &ioExpr, int iType);
    void Fold(Expr &ioExpr, const Expr &iLeft, const Expr &iRight);
    void Check(const std::string &iText);
    // The machine's view.
    ZMDWORD Run(Expr &ioExpr);
    ZMDWORD Operate(const Expr &iExpr, ZMDWORD iLeft, ZMDWORD iRight);
    ZMDWORD ConstantWord(const Expr &iExpr) const;
    // The word of a value used as a truth value.
    ZMDWORD Truth(const Expr &iExpr, ZMDWORD iWord);
    int RunStatement(const Stmt &iStmt);
    int RunList(const std::vector<StmtPtr> &iList, size_t iFrom);

    // Writing.
    std::string Text(const Expr &iExpr) const;
    void Write(const Stmt &iStmt, std::string &ioText, int iIndent) const;

    std::mt19937 m_Random;
    struct Var {
        std::string name;
        bool isFloat;
        bool counter;
        ZMDWORD word;
    };
    std::vector<Var> m_Vars;
    int m_Counters = 0;
    // Set when the program must be drawn again.
    bool m_Rejected = false;
    long m_Steps = 0;
    // The first argument of the bound method's last call, which its object keeps.
    ZMDWORD m_Twisted = 0;
};
