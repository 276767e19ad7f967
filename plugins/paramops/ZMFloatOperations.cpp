// Float results: all arithmetic in double precision, rounded to a float
// when stored; an integer operand is widened exactly.
#include "engine/core/ZMContext.h"
#include "engine/core/ZMTimeManager.h"
#include "foundation/math/YxRandom.h"
#include "plugins/paramops/ZMArithmeticOperations.h"
#include "plugins/paramops/ZMParamOpContract.h"

#include <bit>
#include <cmath>

namespace ZMParamOp {

namespace {

// Just below 1/32767, so that a draw never quite reaches the upper end.
constexpr float kRandomScale = std::bit_cast<float>(0x380000FDu);
constexpr float kDegreesToRadians = 0.017453292f;
// One step below the float nearest to 180/pi.
constexpr float kRadiansToDegrees = std::bit_cast<float>(0x42652EE0u);
constexpr double kMillisecondsToSeconds = 0.001;

// Each call reads the operand anew, and a read may run the operation behind it, so the functions
// below depend on their number and order of reads. Widening a float to double loses nothing.
double Float(ZMParameterIn *iOperand) {
    return ReadOperand<float>(iOperand);
}

// A double holds every 32-bit integer exactly, while a float starts to skip odd values above
// 16777216.
double Integer(ZMParameterIn *iOperand) {
    return ReadOperand<int>(iOperand);
}

void Store(ZMParameterOut *iResult, double iValue) {
    WriteResult(iResult, static_cast<float>(iValue));
}

// The greater (or lesser) operand; on a tie, operand 2.
double Max(double iFirst, double iSecond) {
    // The strict comparison is false when either side is NaN, so operand 2 is returned then too:
    // Max(NaN, 3) is 3 and Max(3, NaN) is NaN.
    return iFirst > iSecond ? iFirst : iSecond;
}

double Min(double iFirst, double iSecond) {
    return iFirst < iSecond ? iFirst : iSecond;
}

// An integer rounded to the float it becomes.
double RoundedInteger(ZMParameterIn *iOperand) {
    return static_cast<float>(ReadOperand<int>(iOperand));
}

} // namespace

void FloatOpposite(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    Store(iResult, -Float(iOperand1));
}

void FloatAbsoluteValue(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    Store(iResult, std::fabs(Float(iOperand1)));
}

void FloatAddition(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    // The local fixes the order of the reads: C++ does not specify which side of + is evaluated
    // first, and the order shows when reading an operand has side effects.
    double first = Float(iOperand1);
    Store(iResult, first + Float(iOperand2));
}

void FloatAdditionOfInteger(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                            ZMParameterIn *iOperand2) {
    double first = Float(iOperand1);
    // With 0.5 and 16777217 the double sum is 16777217.5, stored as 16777218; an integer rounded
    // to float first would have led to 16777216.
    Store(iResult, first + Integer(iOperand2));
}

void FloatSubtraction(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                      ZMParameterIn *iOperand2) {
    double first = Float(iOperand1);
    Store(iResult, first - Float(iOperand2));
}

void FloatSubtractionOfInteger(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                               ZMParameterIn *iOperand2) {
    double first = Float(iOperand1);
    Store(iResult, first - Integer(iOperand2));
}

void FloatSubtractionFromInteger(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                                 ZMParameterIn *iOperand2) {
    double first = Integer(iOperand1);
    Store(iResult, first - Float(iOperand2));
}

void FloatMultiplication(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                         ZMParameterIn *iOperand2) {
    double first = Float(iOperand1);
    // Two 24-bit significands fit in the 53 bits of a double, so the product is exact until Store
    // rounds it.
    Store(iResult, first * Float(iOperand2));
}

void FloatMultiplicationByInteger(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                                  ZMParameterIn *iOperand2) {
    double first = Float(iOperand1);
    Store(iResult, first * Integer(iOperand2));
}

void FloatDivision(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                   ZMParameterIn *iOperand2) {
    // Operand 2 is read and checked before operand 1 is read, the reverse of the addition. The
    // division uses the value the check returns, not the raw operand.
    double divisor = CheckFloatDivisor(iContext, iResult, ReadOperand<float>(iOperand2));
    Store(iResult, Float(iOperand1) / divisor);
}

void FloatDivisionByInteger(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                            ZMParameterIn *iOperand2) {
    double divisor = CheckIntegerDivisor(iContext, iResult, ReadOperand<int>(iOperand2));
    Store(iResult, Float(iOperand1) / divisor);
}

void FloatDivisionOfInteger(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                            ZMParameterIn *iOperand2) {
    double divisor = CheckFloatDivisor(iContext, iResult, ReadOperand<float>(iOperand2));
    Store(iResult, Integer(iOperand1) / divisor);
}

void FloatMax(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    // Operand 2 is read first here and in the other three Max and Min functions, unlike in the
    // addition.
    double second = Float(iOperand2);
    Store(iResult, Max(Float(iOperand1), second));
}

void FloatMaxOfInteger(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                       ZMParameterIn *iOperand2) {
    double second = RoundedInteger(iOperand2);
    Store(iResult, Max(Float(iOperand1), second));
}

void FloatMin(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    double second = Float(iOperand2);
    Store(iResult, Min(Float(iOperand1), second));
}

void FloatMinOfInteger(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                       ZMParameterIn *iOperand2) {
    double second = RoundedInteger(iOperand2);
    Store(iResult, Min(Float(iOperand1), second));
}

// Operand 1 is read twice: a source operation that draws gives the base and
// the lower end of the range from two runs.
void FloatRandom(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    double base = Float(iOperand1);
    double upper = Float(iOperand2);
    double lower = Float(iOperand1);
    double draw = YxRand();
    // With 2 and 5, a draw of 0 gives 2 and a draw of 32767 about 4.999999. If operand 2 is the
    // lesser, the factor is negative and the results run down from the base.
    Store(iResult, base + draw * kRandomScale * (upper - lower));
}

void FloatInverse(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    Store(iResult, 1.0 / Float(iOperand1));
}

void FloatInverseOfInteger(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    Store(iResult, 1.0 / Integer(iOperand1));
}

void FloatSine(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    Store(iResult, std::sin(Float(iOperand1)));
}

void FloatCosine(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    Store(iResult, std::cos(Float(iOperand1)));
}

// The angle is in radians. The float nearest to pi/2 lies slightly above it, so it gives about
// -22877332, not an infinity.
void FloatTangent(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    Store(iResult, std::tan(Float(iOperand1)));
}

// The result is in radians, from -pi/2 to pi/2. The operand is not clamped: a value just past 1,
// such as 1.0000001, gives NaN.
void FloatArcSine(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    Store(iResult, std::asin(Float(iOperand1)));
}

void FloatArcCosine(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    Store(iResult, std::acos(Float(iOperand1)));
}

void FloatSquareRoot(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    Store(iResult, std::sqrt(Float(iOperand1)));
}

void FloatArcTangent2(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                      ZMParameterIn *iOperand2) {
    // Operand 1 is y and operand 2 is x, but x is read first. Passing both keeps the quadrant: y =
    // 1 and x = -1 give about 2.356, where the arc tangent of y / x would give -0.785.
    double x = Float(iOperand2);
    double y = Float(iOperand1);
    Store(iResult, std::atan2(y, x));
}

void FloatPerSecond(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    ZMTimeManager *time = iContext ? iContext->GetTimeManager() : nullptr;
    // Without a context or time manager the factor is 0, and a result is still written. Otherwise
    // operand 1 is a rate per second: 5 with a delta of 20 gives 0.1.
    double seconds = time ? time->GetLastDeltaTime() * kMillisecondsToSeconds : 0.0;
    Store(iResult, Float(iOperand1) * seconds);
}

void FloatConvertInteger(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    Store(iResult, Integer(iOperand1));
}

void FloatConvertBoolean(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    Store(iResult, ReadOperand<int>(iOperand1) != 0 ? 1.0 : 0.0);
}

void FloatDegreeToRadian(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    // 180 gives about 3.14159263 in double, which Store rounds to the float nearest to pi.
    Store(iResult, Float(iOperand1) * kDegreesToRadians);
}

void FloatRadianToDegree(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    // The float nearest to pi gives about 179.999995 in double, and Store rounds that to 180, so
    // 180 degrees survive the trip both ways.
    Store(iResult, Float(iOperand1) * kRadiansToDegrees);
}

} // namespace ZMParamOp
