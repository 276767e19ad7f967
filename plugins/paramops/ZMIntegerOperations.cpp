// Integer results: 32-bit two's complement that wraps around; floats become
// integers by truncation toward zero (FloatToInteger).
#include "foundation/math/YxRandom.h"
#include "plugins/paramops/ZMArithmeticOperations.h"
#include "plugins/paramops/ZMParamOpContract.h"

#include <cstdint>

namespace ZMParamOp {

namespace {

int Integer(ZMParameterIn *iOperand) {
    return ReadOperand<int>(iOperand);
}

double Float(ZMParameterIn *iOperand) {
    return ReadOperand<float>(iOperand);
}

void Store(ZMParameterOut *iResult, int iValue) {
    WriteResult(iResult, iValue);
}

// Wrapping arithmetic: signed overflow would be undefined.
int Wrap(uint32_t iValue) {
    // Keeps the 32 bits and reads them as signed: 4294967295 becomes -1.
    return static_cast<int>(iValue);
}

int Add(int iFirst, int iSecond) {
    return Wrap(static_cast<uint32_t>(iFirst) + static_cast<uint32_t>(iSecond));
}

int Subtract(int iFirst, int iSecond) {
    return Wrap(static_cast<uint32_t>(iFirst) - static_cast<uint32_t>(iSecond));
}

// The one quotient of 32-bit integers that overflows (and traps on x86)
// wraps to the dividend.
int Divide(int iDividend, int iDivisor) {
    // The divisor must already be nonzero, since dividing by 0 is undefined. The quotient
    // truncates toward zero, so -7 by 2 gives -3.
    return iDivisor == -1 ? Subtract(0, iDividend) : iDividend / iDivisor;
}

int Remainder(int iDividend, int iDivisor) {
    // The same overflow hits %, so -1 is answered without dividing; every integer leaves 0 there.
    // Otherwise the sign follows the dividend (-7 by 3 leaves -1), and the divisor must not be 0.
    return iDivisor == -1 ? 0 : iDividend % iDivisor;
}

} // namespace

void IntegerAbsoluteValue(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    int value = Integer(iOperand1);
    // The negation wraps, so -2147483648, which has no positive counterpart, stays as it is.
    Store(iResult, value < 0 ? Subtract(0, value) : value);
}

void IntegerOpposite(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    Store(iResult, Subtract(0, Integer(iOperand1)));
}

void IntegerAddition(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                     ZMParameterIn *iOperand2) {
    // Held in a local because C++ leaves the order of evaluating function arguments open, and
    // operand 1 is to be read before operand 2.
    int first = Integer(iOperand1);
    Store(iResult, Add(first, Integer(iOperand2)));
}

void IntegerSubtraction(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                        ZMParameterIn *iOperand2) {
    int first = Integer(iOperand1);
    Store(iResult, Subtract(first, Integer(iOperand2)));
}

void IntegerMultiplication(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                           ZMParameterIn *iOperand2) {
    uint32_t first = static_cast<uint32_t>(Integer(iOperand1));
    // The low 32 bits of a product are the same for signed and unsigned factors: -2 by 3 gives -6,
    // and 65536 by 65536 wraps to 0.
    Store(iResult, Wrap(first * static_cast<uint32_t>(Integer(iOperand2))));
}

void IntegerDivision(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                     ZMParameterIn *iOperand2) {
    // The divisor is read and checked ahead of the dividend, and Divide gets the value the check
    // returns.
    int divisor = CheckIntegerDivisor(iContext, iResult, Integer(iOperand2));
    Store(iResult, Divide(Integer(iOperand1), divisor));
}

// A zero divisor gives 0 silently; a negative remainder moves up by the
// divisor once, so a positive divisor always gives 0 to divisor - 1.
void IntegerModulo(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    int dividend = Integer(iOperand1);
    int divisor = Integer(iOperand2);
    // Tested here because % by 0 is undefined and this function does not call CheckIntegerDivisor.
    // Both operands have been read by then.
    if (divisor == 0) {
        Store(iResult, 0);
        return;
    }
    int remainder = Remainder(dividend, divisor);
    // -7 by 3 leaves -1, moved up to 2. With a negative divisor the move goes down: -7 by -3
    // leaves -1 and gives -4, while 7 by -3 stays 1.
    Store(iResult, remainder < 0 ? Add(remainder, divisor) : remainder);
}

void IntegerMax(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    // Operand 2 is read first, here and in IntegerMin, unlike in the addition.
    int second = Integer(iOperand2);
    int first = Integer(iOperand1);
    Store(iResult, first > second ? first : second);
}

void IntegerMin(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    int second = Integer(iOperand2);
    int first = Integer(iOperand1);
    Store(iResult, first < second ? first : second);
}

// Both ends included. The range goes through the divisor guard; operand 1
// is read again for the base, after the range.
void IntegerRandom(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                   ZMParameterIn *iOperand2) {
    int upper = Integer(iOperand2);
    int lower = Integer(iOperand1);
    // With 3 and 7 the range is 5, as both ends count. The sum wraps to 0 when the operands span
    // all 32-bit integers, and is 0 when upper is lower - 1; the remainder below cannot take 0.
    int range = CheckIntegerDivisor(iContext, iResult, Add(Subtract(upper, lower), 1));
    int base = Integer(iOperand1);
    // A draw of 12 with a range of 5 leaves 2, so a base of 3 gives 5.
    Store(iResult, Add(base, Remainder(YxRand(), range)));
}

void IntegerAnd(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    int first = Integer(iOperand1);
    // Bitwise, not logical: 6 and 3 give 2, and operand 2 is read even when operand 1 is 0.
    Store(iResult, first & Integer(iOperand2));
}

void IntegerOr(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    int first = Integer(iOperand1);
    Store(iResult, first | Integer(iOperand2));
}

void IntegerXor(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    int first = Integer(iOperand1);
    Store(iResult, first ^ Integer(iOperand2));
}

void IntegerAdditionOfFloat(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                            ZMParameterIn *iOperand2) {
    int first = Integer(iOperand1);
    // The float is truncated before the sum, which then wraps: 1 plus -0.5 gives 1.
    // IntegerSubtractionOfFloat truncates afterwards, so 1 minus 0.5 gives 0.
    Store(iResult, Add(first, FloatToInteger(Float(iOperand2))));
}

void IntegerSubtractionOfFloat(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                               ZMParameterIn *iOperand2) {
    double first = Integer(iOperand1);
    Store(iResult, FloatToInteger(first - Float(iOperand2)));
}

void IntegerSubtractionFromFloat(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                                 ZMParameterIn *iOperand2) {
    double first = Float(iOperand1);
    Store(iResult, FloatToInteger(first - Integer(iOperand2)));
}

void IntegerMultiplicationByFloat(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                                  ZMParameterIn *iOperand2) {
    double first = Integer(iOperand1);
    // Truncating only the product keeps the fraction of the factor: 3 by 0.5 is 1.5 and gives 1,
    // not 0.
    Store(iResult, FloatToInteger(first * Float(iOperand2)));
}

void IntegerDivisionByFloat(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                            ZMParameterIn *iOperand2) {
    double divisor = CheckFloatDivisor(iContext, iResult, ReadOperand<float>(iOperand2));
    Store(iResult, FloatToInteger(Integer(iOperand1) / divisor));
}

void IntegerDivisionOfFloat(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                            ZMParameterIn *iOperand2) {
    double divisor = CheckIntegerDivisor(iContext, iResult, Integer(iOperand2));
    // Truncation comes after the division: -7.5 by 2 is -3.75 and gives -3, not -4.
    Store(iResult, FloatToInteger(Float(iOperand1) / divisor));
}

// The integer is compared as the float it rounds to, and the chosen float
// truncated.
void IntegerMaxOfFloat(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                       ZMParameterIn *iOperand2) {
    float second = ReadOperand<float>(iOperand2);
    float first = static_cast<float>(Integer(iOperand1));
    // 2 against 2.75 picks 2.75 and gives 2. An integer of 16777217 that wins comes back as
    // 16777216.
    Store(iResult, FloatToInteger(first > second ? first : second));
}

void IntegerMinOfFloat(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                       ZMParameterIn *iOperand2) {
    float second = ReadOperand<float>(iOperand2);
    float first = static_cast<float>(Integer(iOperand1));
    Store(iResult, FloatToInteger(first < second ? first : second));
}

void IntegerConvertFloat(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    Store(iResult, FloatToInteger(Float(iOperand1)));
}

void IntegerConvertBoolean(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    Store(iResult, Integer(iOperand1) != 0 ? 1 : 0);
}

// No divisor guard: an operand of 0 gives the integer of an infinity.
void IntegerInverseOfFloat(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    // 0.25 gives 4, while an operand beyond 1 in magnitude gives 0.
    Store(iResult, FloatToInteger(1.0 / Float(iOperand1)));
}

} // namespace ZMParamOp
