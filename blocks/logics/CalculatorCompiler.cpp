// The expression calculator's compiler, which turns the text into a
// postfix program with an operator stack, and its evaluator, which runs the
// program from its end.

#include "blocks/logics/Calculator_internal.h"
#include "blocks/logics/Logics_internal.h"
#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "foundation/system/YxCLocale.h"

#include <algorithm>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

namespace Logics {

namespace {

// The length includes the parenthesis that belongs to a function's text, so "SIN(" has 4. A row
// with id 0 ends the table, and the search loops stop on it.
struct OperatorRow {
    ZMDWORD id;
    const char *text;
    int length;
    int precedence;
};

// These ids are stored as payloads in the compiled programs. The three components must stay
// consecutive, because CompileOperator tests them as a range and Operate turns them into an index
// by subtraction.
enum OperatorId : ZMDWORD {
    kAdd = 1,
    kSubtract = 2,
    kMultiply = 3,
    kDivide = 4,
    kRemainder = 5,
    kPower = 6,
    kOpen = 7,
    kClose = 8,
    kSine = 9,
    kCosine = 10,
    kAbsolute = 11,
    kLogarithm = 12,
    kExponential = 13,
    kArcTangent = 14,
    kSquareRoot = 15,
    kArcCosine = 16,
    kArcSine = 17,
    kComponentX = 18,
    kComponentY = 19,
    kComponentZ = 20,
    kTangent = 21,
    kOperationCount = 22,
};

// The order decides which row matches first; precedence 0 opens.
const OperatorRow CalculatorOperatorTable[] = {
    {kAdd, "+", 1, 2},           {kSubtract, "-", 1, 3},       {kMultiply, "*", 1, 4},
    {kDivide, "/", 1, 5},        {kOpen, "(", 1, 0},           {kClose, ")", 1, 256},
    {kSine, "SIN(", 4, 0},       {kCosine, "COS(", 4, 0},      {kTangent, "TAN(", 4, 0},
    {kComponentX, ".X", 2, 7},   {kComponentY, ".Y", 2, 7},    {kComponentZ, ".Z", 2, 7},
    {kAbsolute, "ABS(", 4, 0},   {kSquareRoot, "SQRT(", 5, 0}, {kArcSine, "ASIN(", 5, 0},
    {kArcCosine, "ACOS(", 5, 0}, {kArcTangent, "ATAN(", 5, 0}, {kPower, "^", 1, 6},
    {kLogarithm, "LN(", 3, 0},   {kExponential, "EXP(", 4, 0}, {kRemainder, "\\", 1, 5},
    {0, nullptr, 0, 0},
};

constexpr float kPi = 3.14159265358979f;
// Holds the build to the exact float that the longer literal rounds to.
static_assert(kPi == 3.1415927f);

// The first row whose text begins the text at iAt; null when none.
const OperatorRow *MatchRow(const char *iAt) {
    // The rows are in capitals, so the text must have been raised to capitals before. Since a
    // function's text includes its parenthesis, a lone "S" matches no row and stays a parameter
    // letter.
    for (const OperatorRow *row = CalculatorOperatorTable; row->id; ++row)
        if (std::strncmp(iAt, row->text, row->length) == 0)
            return row;
    return nullptr;
}

int PrecedenceOf(ZMDWORD iId) {
    for (const OperatorRow *row = CalculatorOperatorTable; row->id; ++row)
        if (row->id == iId)
            return row->precedence;
    // An unknown id gets the same 0 as an opener.
    return 0;
}

constexpr int kSymbolSize = 256;
constexpr int kQueueSize = 256;
constexpr int kStackSize = 256;

// The compiler's work areas, shared by every calculator and used only during
// one compilation; every write is bounded by its area's size.
struct CompilerWork {
    // Holds at most 255 characters, as one place is kept for the closing zero.
    char symbol[kSymbolSize];
    int symbolLength;
    // The postfix program under construction, copied out by CalculatorCompile once the whole text
    // has been read.
    CalculatorItem queue[kQueueSize];
    int queueCount;
    // Ids of operators and openers still waiting for their right operand or closing parenthesis.
    ZMDWORD stack[kStackSize];
    int stackCount;
    // Tells which half of the grammar comes next: an operand or opener when false, an operator or
    // ")" when true.
    bool expectOperator;
    // Openers not yet closed, both "(" and functions such as "SIN(".
    int openCount;
};
CompilerWork g_Work;

bool Append(CalculatorItem iItem) {
    // A full queue fails the compilation instead of cutting the program short.
    if (g_Work.queueCount >= kQueueSize)
        return false;
    g_Work.queue[g_Work.queueCount++] = iItem;
    return true;
}

bool AppendNumber(float iValue) {
    ZMDWORD bits;
    // The float travels as its bit pattern in the payload, and Evaluate copies the bits back, so
    // no precision is lost.
    std::memcpy(&bits, &iValue, sizeof(bits));
    return Append({kCalculatorNumber, bits});
}

bool Push(ZMDWORD iId) {
    if (g_Work.stackCount >= kStackSize)
        return false;
    g_Work.stack[g_Work.stackCount++] = iId;
    return true;
}

ZMDWORD Pop() {
    // The stack must not be empty; the callers test stackCount first.
    return g_Work.stack[--g_Work.stackCount];
}

bool AddToSymbol(char iCharacter) {
    if (g_Work.symbolLength >= kSymbolSize - 1)
        return false;
    g_Work.symbol[g_Work.symbolLength++] = iCharacter;
    g_Work.symbol[g_Work.symbolLength] = 0;
    return true;
}

bool IsCSpace(char iCharacter) {
    // The range from tab to carriage return covers the other C white space, whatever the locale.
    return iCharacter == ' ' || (iCharacter >= '\t' && iCharacter <= '\r');
}

bool IsDigit(char iCharacter) {
    return iCharacter >= '0' && iCharacter <= '9';
}

// The next operand symbol from iStart into the symbol buffer; false when it
// does not fit. A unary minus appends the 0 it is subtracted from.
bool CalculatorReadOperand(const char *iStart) {
    g_Work.symbolLength = 0;
    g_Work.symbol[0] = 0;
    // Tested before the letters, so that "PI" is the constant and not parameter P followed by an
    // I.
    if (std::strncmp(iStart, "PI", 2) == 0)
        return AddToSymbol('P') && AddToSymbol('I');
    for (const char *p = iStart; *p; ++p) {
        const OperatorRow *row = MatchRow(p);
        // Any operator but a minus ends the operand before it. At the very start it becomes the
        // symbol itself, which is how "(" or "SIN(" is met in an operand's place.
        if (row && row->id != kSubtract) {
            if (p != iStart)
                return true;
            for (int i = 0; i < row->length; ++i)
                if (!AddToSymbol(row->text[i]))
                    return false;
            return true;
        }
        // A leading minus before a digit or a point belongs to the number, as in "-5" or "-.5".
        // Before anything else it becomes a subtraction: "-A" appends 0 now and ends as 0 A -.
        if (row && p == iStart && !IsDigit(p[1]) && p[1] != '.')
            return AppendNumber(0.0f) && AddToSymbol('-');
        // A later minus ends the symbol unless it follows the E of an exponent: "3-2" stops after
        // "3", while "1E-5" stays whole. In "E-5" the E is the first character, thus a parameter,
        // and the minus is an operator.
        if (row && p != iStart && !(p[-1] == 'E' && p - 1 != iStart))
            return true;
        if (!AddToSymbol(*p))
            return false;
    }
    return true;
}

// The value of the plain decimal number that begins the text (sign, digits,
// fraction, exponent), in the "C" locale; 0 when none begins it. Forms
// beyond decimals (hexadecimal, infinities, NaN) are names, not numbers.
double ReadNumber(const char *iText) {
    const char *p = iText;
    if (*p == '+' || *p == '-')
        ++p;
    const char *digits = p;
    while (IsDigit(*p))
        ++p;
    if (*p == '.')
        for (++p; IsDigit(*p);)
            ++p;
    // Neither an empty run of digits nor a lone point is a number.
    if (p == digits || (p == digits + 1 && *digits == '.'))
        return 0.0;
    // Remembers where the mantissa ends, since an E without digits behind it is not an exponent:
    // from "2E+" only the "2" is converted.
    const char *exponent = p;
    if (*p == 'E') {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        if (IsDigit(*p))
            while (IsDigit(*p))
                ++p;
        else
            p = exponent;
    }
    // Only the part scanned above is copied, so strtod_l never sees a form this function refuses.
    // The "C" locale keeps the point as the decimal sign.
    return strtod_l(std::string(iText, p).c_str(), nullptr, YxCLocale());
}

// Out of the float range is infinite rather than undefined.
float ToFloat(double iValue) {
    // Converting a double beyond the float range is undefined in C++, so 1E39 is turned into
    // infinity before the cast.
    if (std::fabs(iValue) > FLT_MAX)
        return iValue > 0 ? HUGE_VALF : -HUGE_VALF;
    return float(iValue);
}

// The letter's input parameter as an operand item; false for a letter that
// names no parameter or one the calculator cannot read.
bool AppendParameter(ZMBehavior *iBehavior, char iLetter) {
    // Input 0 is the expression, so A is input 1 and C input 3.
    const int position = iLetter - 'A' + 1;
    ZMParameterIn *parameter = iBehavior ? iBehavior->GetInputParameter(position) : nullptr;
    if (!parameter)
        return false;
    const ZMGUID type = parameter->GetGUID();
    // Only the position and the kind are stored; the value is read at each evaluation, so a
    // changed input needs no new compilation.
    if (type == GUID_INT || type == GUID_FLOAT || type == GUID_PERCENTAGE)
        return Append({kCalculatorScalar, ZMDWORD(position)});
    if (type == GUID_VECTOR)
        return Append({kCalculatorVector, ZMDWORD(position)});
    return false;
}

// One operand (or an operator met in its place) at ioAt.
bool CompileOperand(const char *&ioAt, ZMBehavior *iBehavior) {
    if (!CalculatorReadOperand(ioAt))
        return false;
    const char *symbol = g_Work.symbol;
    const OperatorRow *row = MatchRow(symbol);
    // The lengths must agree because MatchRow compares only the beginning: "-5" matches the "-"
    // row, but its 2 characters against 1 show that it is a number. An operator taken here leaves
    // expectOperator false, so an operand is still awaited.
    if (row && row->length == g_Work.symbolLength) {
        if (!Push(row->id))
            return false;
        if (row->precedence == 0)
            ++g_Work.openCount;
        ioAt += row->length;
        return true;
    }
    g_Work.expectOperator = true;
    if (g_Work.symbolLength == 1 && symbol[0] >= 'A' && symbol[0] <= 'Z') {
        ioAt += 1;
        return AppendParameter(iBehavior, symbol[0]);
    }
    if (std::strcmp(symbol, "PI") == 0) {
        ioAt += 2;
        return AppendNumber(kPi);
    }
    const double value = ReadNumber(symbol);
    // ReadNumber returns 0 for a real zero and for text that is no number. A "0" among the
    // characters tells them apart: "0.0" passes, "AB" fails.
    if (value == 0.0 && !std::strchr(symbol, '0'))
        return false;
    ioAt += g_Work.symbolLength;
    return AppendNumber(ToFloat(value));
}

// Pops to the opening symbol of a ")"; an opener left unmatched fails.
bool CloseParenthesis() {
    // With no opener waiting, a ")" is a syntax error, as in "A)".
    if (g_Work.openCount-- < 1)
        return false;
    while (g_Work.stackCount > 0) {
        const ZMDWORD id = Pop();
        if (id == kOpen)
            return true;
        // A function's opener is itself the operation, so it is appended after its argument before
        // the loop ends: "SIN(A+B)" becomes A B + SIN. A plain "(" leaves no item.
        if (!Append({kCalculatorOperator, id}))
            return false;
        if (PrecedenceOf(id) == 0)
            return true;
    }
    return false;
}

bool CompileOperator(const char *&ioAt) {
    const OperatorRow *row = MatchRow(ioAt);
    if (!row)
        return false;
    ioAt += row->length;
    // After a ")" expectOperator stays true, since the closed group stands as a finished operand.
    if (row->id == kClose)
        return CloseParenthesis();
    // Operators of equal or higher precedence go out first, so "A/B/C" is (A/B)/C and "2^3^2" is
    // (2^3)^2 = 64. An opener has 0 and stops the loop for the binary operators, which keeps the
    // group inside it separate.
    while (g_Work.stackCount > 0 && PrecedenceOf(g_Work.stack[g_Work.stackCount - 1]) >= row->precedence) {
        const ZMDWORD id = Pop();
        if (id != kOpen && !Append({kCalculatorOperator, id}))
            return false;
    }
    // An opener right after an operand.
    if (g_Work.stackCount == 0 && row->precedence <= 0)
        return false;
    if (!Push(row->id))
        return false;
    if (row->precedence == 0)
        ++g_Work.openCount;
    // A component follows its operand and takes no right one, so another operator comes next:
    // "A.X+1" becomes A .X 1 +. After a binary operator an operand is expected.
    g_Work.expectOperator = row->id >= kComponentX && row->id <= kComponentZ;
    return true;
}

bool FlushStack() {
    while (g_Work.stackCount > 0) {
        const ZMDWORD id = Pop();
        // Openers still on the stack count as closed at the end of the text: "SIN(A" gives the
        // same program as "SIN(A)", and a lone "(" is dropped.
        if (id != kOpen && !Append({kCalculatorOperator, id}))
            return false;
    }
    return true;
}

bool CompileText(const char *iText, ZMBehavior *iBehavior) {
    // The work area still holds the previous calculator's state, so it is cleared before each
    // compilation.
    g_Work = {};
    const char *at = iText;
    while (*at)
        if (!(g_Work.expectOperator ? CompileOperator(at) : CompileOperand(at, iBehavior)))
            return false;
    // An operand missing at the end is not noticed here: "2+" compiles, and the evaluation then
    // fails for want of a second value.
    return FlushStack();
}

// Evaluation: each operation takes its operands from the end of the
// program, the right one first.
struct Evaluation {
    // A reference, so the program must outlive the run and must not change during it.
    const std::vector<CalculatorItem> &program;
    // The number of items not yet used. The nested calls share and lower it, which is how each
    // operand starts where the one before it stopped.
    size_t remaining;
    ZMBehavior *behavior;
    bool crossLeftFirst;
};

// Declared ahead because the operations call it for their operands and it calls them through
// Operate. Each call uses up one item, so the depth cannot exceed the program's length.
bool Evaluate(Evaluation &ioRun, CalculatorValue &oValue);

CalculatorValue Scalar(float iX) {
    return {iX, 0, 0, kCalculatorScalarValue};
}

CalculatorValue Vector(float iX, float iY, float iZ) {
    return {iX, iY, iZ, kCalculatorVectorValue};
}

// A parameter retyped or removed since the compilation fails.
bool ReadParameter(Evaluation &ioRun, const CalculatorItem &iItem, CalculatorValue &oValue) {
    const int position = int(iItem.payload);
    ZMParameterIn *parameter = ioRun.behavior->GetInputParameter(position);
    if (!parameter)
        return false;
    const ZMGUID type = parameter->GetGUID();
    if (iItem.kind == kCalculatorVector) {
        float xyz[3] = {0, 0, 0};
        ReadInputBytes(ioRun.behavior, position, xyz, sizeof(xyz));
        oValue = Vector(xyz[0], xyz[1], xyz[2]);
        // The bytes are read before the type is judged; on a mismatch the false result makes
        // CalculatorEvaluate discard them.
        return type == GUID_VECTOR;
    }
    // A scalar item does not record which scalar type it was, so the current type decides. An
    // input changed from float to integer therefore still reads correctly.
    if (type == GUID_INT) {
        int value = 0;
        ReadInputBytes(ioRun.behavior, position, &value, sizeof(value));
        oValue = Scalar(float(value));
        return true;
    }
    float value = 0;
    ReadInputBytes(ioRun.behavior, position, &value, sizeof(value));
    oValue = Scalar(value);
    return type == GUID_FLOAT || type == GUID_PERCENTAGE;
}

bool TwoOperands(Evaluation &ioRun, CalculatorValue &oLeft, CalculatorValue &oRight) {
    // In A B - the item nearest the end is the right operand, so it is taken first; swapping the
    // calls would turn A-B into B-A.
    return Evaluate(ioRun, oRight) && Evaluate(ioRun, oLeft);
}

bool IsVector(const CalculatorValue &iValue) {
    return iValue.kind == kCalculatorVectorValue;
}

bool AddOrSubtract(Evaluation &ioRun, float iSign, CalculatorValue &oValue) {
    CalculatorValue l, r;
    // Both sides must be of one kind: a vector and a scalar cannot be added or subtracted.
    if (!TwoOperands(ioRun, l, r) || l.kind != r.kind)
        return false;
    // Adding the negated operand is exactly subtracting it.
    oValue = IsVector(l) ? Vector(l.x + iSign * r.x, l.y + iSign * r.y, l.z + iSign * r.z)
                         : Scalar(l.x + iSign * r.x);
    return true;
}

CalculatorValue Scaled(const CalculatorValue &iVector, float iFactor) {
    return Vector(iVector.x * iFactor, iVector.y * iFactor, iVector.z * iFactor);
}

bool Multiply(Evaluation &ioRun, CalculatorValue &oValue) {
    CalculatorValue l, r;
    if (!TwoOperands(ioRun, l, r))
        return false;
    // Two vectors give their dot product: (1,2,3)*(4,5,6) = 4+10+18 = 32. A vector and a scalar
    // give a scaled vector in either order.
    if (IsVector(l) && IsVector(r))
        oValue = Scalar(l.x * r.x + l.y * r.y + l.z * r.z);
    else if (IsVector(l))
        oValue = Scaled(l, r.x);
    else if (IsVector(r))
        oValue = Scaled(r, l.x);
    else
        oValue = Scalar(l.x * r.x);
    return true;
}

bool Divide(Evaluation &ioRun, CalculatorValue &oValue) {
    CalculatorValue l, r;
    if (!TwoOperands(ioRun, l, r))
        return false;
    if (IsVector(l) && IsVector(r)) {
        if (r.x == 0 || r.y == 0 || r.z == 0)
            return false;
        // Two vectors give the sum of their component quotients, a scalar: (2,6,8)/(1,2,4) = 2+3+2
        // = 7. A zero in any component of the divisor fails.
        oValue = Scalar(l.x / r.x + l.y / r.y + l.z / r.z);
    } else if (IsVector(l)) {
        oValue = Scaled(l, 1.0f / r.x);
    } else if (IsVector(r)) {
        // The scalar is divided by each component: 12/(2,3,4) = (6,4,3).
        oValue = Vector(l.x / r.x, l.x / r.y, l.x / r.z);
    } else {
        if (r.x == 0)
            return false;
        oValue = Scalar(l.x / r.x);
    }
    return true;
}

bool Remainder(Evaluation &ioRun, CalculatorValue &oValue) {
    CalculatorValue l, r;
    if (!TwoOperands(ioRun, l, r) || r.x == 0)
        return false;
    // The result of fmod takes the sign of the left operand: -7\3 gives -1.
    oValue = Scalar(std::fmod(l.x, r.x));
    return true;
}

CalculatorValue Cross(const CalculatorValue &a, const CalculatorValue &b) {
    // Swapping the operands flips the sign: (1,0,0) with (0,1,0) gives (0,0,1), the other way
    // round (0,0,-1).
    return Vector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

bool Power(Evaluation &ioRun, CalculatorValue &oValue) {
    CalculatorValue l, r;
    if (!TwoOperands(ioRun, l, r))
        return false;
    // Two vectors give a cross product; any other pair is a power of the x components, so 2^3 is
    // 8.
    if (IsVector(l) && IsVector(r))
        oValue = ioRun.crossLeftFirst ? Cross(l, r) : Cross(r, l);
    else
        oValue = Scalar(std::pow(l.x, r.x));
    return true;
}

bool Absolute(Evaluation &ioRun, CalculatorValue &oValue) {
    if (!Evaluate(ioRun, oValue))
        return false;
    // Works in place, so the operand's kind is kept: a vector gives a vector of absolute
    // components.
    oValue.x = std::fabs(oValue.x), oValue.y = std::fabs(oValue.y), oValue.z = std::fabs(oValue.z);
    return true;
}

bool Component(Evaluation &ioRun, int iIndex, CalculatorValue &oValue) {
    CalculatorValue v;
    // A scalar has no components, so ".X" on it fails.
    if (!Evaluate(ioRun, v) || !IsVector(v))
        return false;
    const float xyz[3] = {v.x, v.y, v.z};
    oValue = Scalar(xyz[iIndex]);
    return true;
}

// A function of one scalar; iDomain tells whether x is in its domain.
bool Function(Evaluation &ioRun, float (*iFunction)(float), bool (*iDomain)(float), CalculatorValue &oValue) {
    CalculatorValue v;
    // A null domain accepts any number. Outside the domain the whole evaluation fails, so the
    // logarithm of 0 is reported as an illegal operation rather than returned as infinity.
    if (!Evaluate(ioRun, v) || (iDomain && !iDomain(v.x)))
        return false;
    oValue = Scalar(iFunction(v.x));
    return true;
}

bool Positive(float x) {
    // Zero is refused here but accepted by NotNegative. A NaN fails all three domain tests, as its
    // comparisons are false.
    return x > 0;
}
bool NotNegative(float x) {
    return x >= 0;
}
bool WithinOne(float x) {
    return x >= -1 && x <= 1;
}

// The standard functions are overloaded for several types; these wrappers give Function plain
// float signatures to point to.
float Sine(float x) {
    return std::sin(x);
}
float Cosine(float x) {
    return std::cos(x);
}
float Tangent(float x) {
    return std::tan(x);
}
float ArcTangent(float x) {
    return std::atan(x);
}
float Exponential(float x) {
    return std::exp(x);
}
float Logarithm(float x) {
    return std::log(x);
}
float SquareRoot(float x) {
    return std::sqrt(x);
}
float ArcSine(float x) {
    return std::asin(x);
}
float ArcCosine(float x) {
    return std::acos(x);
}

bool Operate(Evaluation &ioRun, ZMDWORD iId, CalculatorValue &oValue) {
    switch (iId) {
    case kAdd:
        return AddOrSubtract(ioRun, 1.0f, oValue);
    case kSubtract:
        return AddOrSubtract(ioRun, -1.0f, oValue);
    case kMultiply:
        return Multiply(ioRun, oValue);
    case kDivide:
        return Divide(ioRun, oValue);
    case kRemainder:
        return Remainder(ioRun, oValue);
    case kPower:
        return Power(ioRun, oValue);
    case kSine:
        return Function(ioRun, Sine, nullptr, oValue);
    case kCosine:
        return Function(ioRun, Cosine, nullptr, oValue);
    case kTangent:
        return Function(ioRun, Tangent, nullptr, oValue);
    case kArcTangent:
        return Function(ioRun, ArcTangent, nullptr, oValue);
    case kExponential:
        return Function(ioRun, Exponential, nullptr, oValue);
    case kLogarithm:
        return Function(ioRun, Logarithm, Positive, oValue);
    case kSquareRoot:
        return Function(ioRun, SquareRoot, NotNegative, oValue);
    case kArcSine:
        return Function(ioRun, ArcSine, WithinOne, oValue);
    case kArcCosine:
        return Function(ioRun, ArcCosine, WithinOne, oValue);
    case kAbsolute:
        return Absolute(ioRun, oValue);
    case kComponentX:
    case kComponentY:
    case kComponentZ:
        // The difference from kComponentX is the index into x, y, z: 19 - 18 = 1 for Y.
        return Component(ioRun, int(iId - kComponentX), oValue);
    default:
        // The parentheses, 0 and anything else name no operation.
        return false;
    }
}

bool Evaluate(Evaluation &ioRun, CalculatorValue &oValue) {
    // Running out of items means that an operator lacks an operand.
    if (ioRun.remaining == 0)
        return false;
    // The item is used up before its operands are sought, so they are looked for right before it.
    // For 1 2 3 * + the "+" first gets 3 and 2 through "*", making 6, then 1, and yields 7.
    const CalculatorItem item = ioRun.program[--ioRun.remaining];
    switch (item.kind) {
    case kCalculatorNumber: {
        float value;
        std::memcpy(&value, &item.payload, sizeof(value));
        oValue = Scalar(value);
        return true;
    }
    case kCalculatorScalar:
    case kCalculatorVector:
        return ReadParameter(ioRun, item, oValue);
    case kCalculatorOperator:
        return Operate(ioRun, item.payload, oValue);
    default:
        return false;
    }
}

} // namespace

int CalculatorCompile(const char *iExpression, ZMBehavior *iBehavior, std::vector<CalculatorItem> &oProgram) {
    oProgram.clear();
    std::string text;
    // White space is dropped and ASCII letters raised, so " sin( a )" is compiled as "SIN(A)" and
    // "1 2" reads as 12. A null expression counts as empty.
    for (const char *c = iExpression ? iExpression : ""; *c; ++c)
        if (!IsCSpace(*c))
            text += (*c >= 'a' && *c <= 'z') ? char(*c - 'a' + 'A') : *c;
    if (!CompileText(text.c_str(), iBehavior))
        return kCalculatorSyntaxError;
    // The program is copied out because the next compilation overwrites the shared work area. On a
    // syntax error oProgram stays empty.
    oProgram.assign(g_Work.queue, g_Work.queue + g_Work.queueCount);
    return 0;
}

int CalculatorEvaluate(const std::vector<CalculatorItem> &iProgram, ZMBehavior *iBehavior,
                       bool iCrossLeftFirst, CalculatorValue &oValue) {
    Evaluation run{iProgram, iProgram.size(), iBehavior, iCrossLeftFirst};
    oValue = {};
    if (!Evaluate(run, oValue)) {
        // A failed operation may have left a partial value, and the Calculator block writes the
        // value even then, so it is reset to zero.
        oValue = {};
        return kCalculatorIllegalOperation;
    }
    return 0;
}

} // namespace Logics
