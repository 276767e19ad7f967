// The global functions every script has: bit operations, random numbers,
// minimum and maximum, mathematics, the time and block memory operations.
// Floating-point functions compute in the x87's extended precision and
// round the result to a 32-bit float.

#include "foundation/containers/XUtils.h"
#include "foundation/math/YxRandom.h"
#include "script/compiler/ZSLRegistry.h"
#include "script/manager/ZSLManager.h"
#include "script/manager/ZSLManager_internal.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>

namespace {

typedef long double Extended;

// Truncates toward zero; what the processor gives (the least int) for a
// value no int holds.
int ToInt(Extended iValue) {
    // Written as a negated range test so that a NaN, for which the comparisons are false, also
    // takes this branch. The bounds lie one beyond the int limits because truncation still brings
    // a value such as 2147483647.5 into range.
    if (!(iValue > Extended(INT_MIN) - 1 && iValue < Extended(INT_MAX) + 1))
        return INT_MIN;
    return static_cast<int>(iValue);
}

int GetTime() {
    return static_cast<int>(time(nullptr));
}

// The text lives in the C library's buffer until the next call.
const char *GetTimeAndDate() {
    // ctime ends its text with a line break, which scripts get as well.
    time_t now = time(nullptr);
    return ctime(&now);
}

// A zero denominator gives the quotient 0 and the numerator as remainder;
// the least int over -1 wraps to itself with no remainder.
void Divide(int iNumer, int iDenom, int &oQuot, int &oRemain) {
    if (iDenom == 0) {
        oQuot = 0;
        oRemain = iNumer;
    } else if (iDenom == -1) {
        // Negating as unsigned avoids the division, which would overflow for the least int; 7 over
        // -1 gives -7.
        oQuot = static_cast<int>(0u - static_cast<unsigned>(iNumer));
        oRemain = 0;
    } else {
        // C++ division truncates toward zero and the remainder takes the numerator's sign: -7 over
        // 2 gives -3 and -1.
        oQuot = iNumer / iDenom;
        oRemain = iNumer % iDenom;
    }
}

// Only the low five bits of the count are used, because C++ leaves shifts by 32 or more and by
// negative counts undefined: a count of 33 shifts by 1.
int ShiftLeft(int iValue, int iDecal) {
    return static_cast<int>(static_cast<unsigned>(iValue) << (iDecal & 31));
}
// Copies the sign bit in from the top: -8 by 1 gives -4, where ShiftRightLogical gives 2147483644.
int ShiftRight(int iValue, int iDecal) {
    return iValue >> (iDecal & 31);
}
int ShiftRightLogical(int iValue, int iDecal) {
    return static_cast<int>(static_cast<unsigned>(iValue) >> (iDecal & 31));
}

unsigned RotateRight(unsigned iValue, int iCount) {
    iCount &= 31;
    // A count of 0 is handled apart, since the second shift would then be by 32, which is
    // undefined.
    return iCount ? (iValue >> iCount) | (iValue << (32 - iCount)) : iValue;
}

// One step moves every bit toward the low end and the lowest to the top,
// copying the sign bit: once the sign is set the value fills with ones, so
// after 64 steps it stays what it is.
int RotateLowSigned(int iValue, int iDecal) {
    // Starting from 2, the steps give 1, then 0x80000000, then 0xC0000000. The limit of 64 bounds
    // the loop for huge counts, and a count of 0 or less changes nothing.
    unsigned x = static_cast<unsigned>(iValue);
    for (int i = 0; i < iDecal && i < 64; ++i)
        x = static_cast<unsigned>(static_cast<int>(x) >> 1) | (x << 31);
    return static_cast<int>(x);
}
int RotateLow(int iValue, int iDecal) {
    return iDecal > 0 ? static_cast<int>(RotateRight(static_cast<unsigned>(iValue), iDecal)) : iValue;
}
// Rotating right by 32 minus the count moves the bits toward the high end: 0x80000001 by 1 gives
// 3. For a count of 32 RotateRight receives 32, masks it to 0 and returns the value unchanged.
int RotateHigh(int iValue, int iDecal) {
    return iDecal > 0 ? static_cast<int>(RotateRight(static_cast<unsigned>(iValue), 32 - (iDecal & 31)))
                      : iValue;
}

int Not(int iValue) {
    return ~iValue;
}
int Or(int iValue1, int iValue2) {
    return iValue1 | iValue2;
}
int Xor(int iValue1, int iValue2) {
    return iValue1 ^ iValue2;
}
int And(int iValue1, int iValue2) {
    return iValue1 & iValue2;
}

// The floats nearest to 1/32767 and 2/32767.
constexpr float kUnitScale = 3.0518509e-05f;
constexpr float kDoubleScale = 6.1037019e-05f;

// A draw of 0 gives 0 and a draw of 32767 gives 1.
float RandomUnit() {
    return static_cast<float>(Extended(YxRand()) * kUnitScale);
}

// The quasi-random sequence (Sobol's second dimension, Gray-code order).
struct QuasiRandom {
    static constexpr int kDirections = 30;
    ZMDWORD directions[kDirections];
    ZMDWORD count = 0;
    ZMDWORD value = 0;
    QuasiRandom() {
        directions[0] = 0x20000000;
        for (int k = 1; k < kDirections; ++k)
            directions[k] = directions[k - 1] ^ (directions[k - 1] >> 1);
    }
};

// The lowest zero bit of the count picks the direction to xor in, so each step needs one xor. The
// first results are 0.5, 0.25, 0.75 and 0.375. The sequence is static: all scripts draw from the
// same one, and nothing here starts it over.
float RandomSequence() {
    static QuasiRandom s_Sequence;
    int c = 0;
    // The limit keeps the index inside the table when the low 29 bits of the count are all ones.
    while (c < QuasiRandom::kDirections - 1 && (s_Sequence.count >> c) & 1)
        ++c;
    ++s_Sequence.count;
    s_Sequence.value ^= s_Sequence.directions[c];
    return static_cast<float>(s_Sequence.value * 9.313225746154785e-10);
}

int Random() {
    return YxRand();
}

int RandomBetween(int iMin, int iMax) {
    // The difference of two ints can exceed an int, so it is taken in 64 bits.
    long long range = static_cast<long long>(iMax) - iMin;
    // A range of 0 would make the remainder below divide by zero.
    if (range == 0)
        return iMin;
    // iMax itself is not reached: for 5 and 8 the range is 3, and a draw of 10 gives 5 + 10 % 3 =
    // 6. The unsigned sum wraps instead of overflowing.
    return static_cast<int>(static_cast<unsigned>(iMin) + static_cast<unsigned>(YxRand() % range));
}

// iDev is half the width of the interval, not a standard deviation: with mean 10 and iDev 2 a draw
// of 0 gives 12 and one of 32767 gives 8.
float RandomUniform(float iMean, float iDev) {
    return static_cast<float>(iMean + iDev * (1.0L - Extended(YxRand()) * kDoubleScale));
}

// The second deviate of the last pair.
struct GaussianSpare {
    bool held = false;
    float value = 0;
};
GaussianSpare s_Spare;

// The polar method yields two deviates per round; one is returned and the other waits in s_Spare
// for the next call, whichever script makes it.
float RandomGaussian(float iMean, float iDev) {
    if (s_Spare.held) {
        s_Spare.held = false;
        // The spare is stored without mean and deviation, so the arguments of this call apply, not
        // those of the call that drew it.
        return static_cast<float>(s_Spare.value * Extended(iDev) + iMean);
    }
    Extended u, v, s;
    do {
        u = 2 * (Extended(YxRand()) * kUnitScale) - 1;
        v = 2 * (Extended(YxRand()) * kUnitScale) - 1;
        s = v * v + u * u;
    } while (s >= 1.0L);
    Extended f = sqrtl((logl(s) * -2.0L) / s) * 0.25L;
    s_Spare.value = static_cast<float>(f * v);
    s_Spare.held = true;
    return static_cast<float>(f * u * iDev + iMean);
}

// When the comparison fails the second value is returned, so a float NaN in first place yields
// iValue2 and one in second place yields the NaN.
template <typename T> T Min2(T iValue1, T iValue2) {
    return iValue1 < iValue2 ? iValue1 : iValue2;
}
template <typename T> T Max2(T iValue1, T iValue2) {
    return iValue1 > iValue2 ? iValue1 : iValue2;
}
template <typename T> T Min3(T iValue1, T iValue2, T iValue3) {
    return Min2(Min2(iValue1, iValue2), iValue3);
}
template <typename T> T Max3(T iValue1, T iValue2, T iValue3) {
    return Max2(Max2(iValue1, iValue2), iValue3);
}
template <typename T> void MinMax2(T iValue1, T iValue2, T &oMin, T &oMax) {
    oMin = Min2(iValue1, iValue2);
    oMax = Max2(iValue1, iValue2);
}
// Of two values the middle one is their mean.
template <typename T> void MinMedMax2(T iValue1, T iValue2, T &oMin, T &oMed, T &oMax) {
    MinMax2(iValue1, iValue2, oMin, oMax);
    // The 64-bit sum cannot overflow, and the division truncates: 3 and 4 give 3, -3 and -4 give
    // -3.
    if constexpr (std::is_integral_v<T>)
        oMed = static_cast<T>((static_cast<long long>(iValue1) + iValue2) / 2);
    else
        oMed = static_cast<T>((Extended(iValue1) + iValue2) / 2);
}
template <typename T> void MinMax3(T iValue1, T iValue2, T iValue3, T &oMin, T &oMax) {
    oMin = Min3(iValue1, iValue2, iValue3);
    oMax = Max3(iValue1, iValue2, iValue3);
}
template <typename T> void MinMedMax3(T iValue1, T iValue2, T iValue3, T &oMin, T &oMed, T &oMax) {
    T low = Min2(iValue1, iValue2);
    T high = Max2(iValue1, iValue2);
    oMin = Min2(low, iValue3);
    oMax = Max2(high, iValue3);
    // Capping the third value by the larger of the first two and raising it to the smaller leaves
    // the middle one: 5, 1, 3 has low 1 and high 5, so the result is 3.
    oMed = Max2(low, Min2(high, iValue3));
}
template <typename T> void Swap(T &ioValue1, T &ioValue2) {
    T value = ioValue1;
    ioValue1 = ioValue2;
    ioValue2 = value;
}

int Is2Power(int iPow) {
    unsigned u = static_cast<unsigned>(iPow);
    // The mask leaves only the lowest set bit: 12 gives 4 and fails, 8 gives 8 and passes. Zero is
    // excluded, and the least int passes as the unsigned 2147483648.
    return u != 0 && (u & (0u - u)) == u;
}
int NearestPowerOf2(int iPow) {
    return Near2Power(iPow);
}

template <Extended (*F)(Extended)> float Math1(float f) {
    return static_cast<float>(F(f));
}
template <Extended (*F)(Extended, Extended)> float Math2(float f1, float f2) {
    return static_cast<float>(F(f1, f2));
}
// The wrappers from here to Mod give Math1 and Math2 functions of exactly the type they expect.
// Arguments outside a function's domain are not checked: acos of 2 gives a NaN, not a script
// failure.
Extended Acos(Extended f) {
    return acosl(f);
}
Extended Asin(Extended f) {
    return asinl(f);
}
Extended Atan(Extended f) {
    return atanl(f);
}
Extended Atan2(Extended f1, Extended f2) {
    return atan2l(f1, f2);
}
Extended Cos(Extended f) {
    return cosl(f);
}
Extended Sin(Extended f) {
    return sinl(f);
}
Extended Tan(Extended f) {
    return tanl(f);
}
Extended Cosh(Extended f) {
    return coshl(f);
}
Extended Sinh(Extended f) {
    return sinhl(f);
}
Extended Tanh(Extended f) {
    return tanhl(f);
}
Extended Exp(Extended f) {
    return expl(f);
}
Extended Log(Extended f) {
    return logl(f);
}
Extended Log10(Extended f) {
    return log10l(f);
}
Extended Pow(Extended f1, Extended f2) {
    return powl(f1, f2);
}
Extended Sqrt(Extended f) {
    return sqrtl(f);
}
Extended Ceil(Extended f) {
    return ceill(f);
}
Extended Abs(Extended f) {
    return fabsl(f);
}
Extended Floor(Extended f) {
    return floorl(f);
}
// The result takes the sign of f1: -7 and 3 give -1.
Extended Mod(Extended f1, Extended f2) {
    return fmodl(f1, f2);
}

// The conversion drops the fraction toward zero: 1.5 gives 1 and -1.5 gives -1.
int FloorToInt(float f) {
    return ToInt(f);
}
int CeilToInt(float f) {
    return ToInt(ceill(f));
}
// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. The sum is taken in Extended, so that a
// float just below 0.5 is not rounded up to 1 by the addition.
int RoundToInt(float f) {
    return ToInt(f > 0 ? Extended(f) + 0.5L : Extended(f) - 0.5L);
}

// Scripts reach only their own memory and blocks lent to their run.
void *MemorySet(void *iDest, int iValue, int iCount) {
    // A refused call writes nothing and returns iDest, the same result as success, so only the
    // reported failure shows it.
    if (!ZSLIsScriptMemory(iDest, iCount)) {
        ZSLScriptFailed("memset of %d bytes at 0x%08X refused", iCount,
                        unsigned(reinterpret_cast<uintptr_t>(iDest)));
        return iDest;
    }
    return memset(iDest, iValue, static_cast<size_t>(iCount));
}

// Both ranges are checked, as reading outside the permitted memory is refused like writing there.
void *MemoryCopy(void *iDest, const void *iSrc, int iCount) {
    if (!ZSLIsScriptMemory(iDest, iCount) || !ZSLIsScriptMemory(iSrc, iCount)) {
        ZSLScriptFailed("memcpy of %d bytes from 0x%08X to 0x%08X refused", iCount,
                        unsigned(reinterpret_cast<uintptr_t>(iSrc)),
                        unsigned(reinterpret_cast<uintptr_t>(iDest)));
        return iDest;
    }
    // Overlapping ranges copy as if through a buffer.
    return memmove(iDest, iSrc, static_cast<size_t>(iCount));
}

// One row of the table. The count is written by hand beside the texts, and the array holds at most
// six, the number that minmax with three values and three outputs needs; unused texts are null.
struct GlobalFunction {
    const char *name;
    ZSLFunctionPointer function;
    const char *result;
    int count;
    const char *arguments[6];
};

#define ZSL_GLOBAL(name, function, result, count, ...)                                                       \
    GlobalFunction {                                                                                         \
        name, ZSLGlobalThunk<function>(), result, count, {                                                   \
            __VA_ARGS__                                                                                      \
        }                                                                                                    \
    }

// Two and three values, with two and three outputs, for one number type.
#define ZSL_MINMAX(T, I)                                                                                     \
    ZSL_GLOBAL("min", &Min2<I>, T, 2, T " iValue1", T " iValue2"),                                           \
        ZSL_GLOBAL("max", &Max2<I>, T, 2, T " iValue1", T " iValue2"),                                       \
        ZSL_GLOBAL("minmax", &MinMax2<I>, "void", 4, T " iValue1", T " iValue2", T "& oMin", T "& oMax"),    \
        ZSL_GLOBAL("minmax", &MinMedMax2<I>, "void", 5, T " iValue1", T " iValue2", T "& oMin", T "& oMed",  \
                   T "& oMax"),                                                                              \
        ZSL_GLOBAL("min", &Min3<I>, T, 3, T " iValue1", T " iValue2", T " iValue3"),                         \
        ZSL_GLOBAL("max", &Max3<I>, T, 3, T " iValue1", T " iValue2", T " iValue3"),                         \
        ZSL_GLOBAL("minmax", &MinMax3<I>, "void", 5, T " iValue1", T " iValue2", T " iValue3", T "& oMin",   \
                   T "& oMax"),                                                                              \
        ZSL_GLOBAL("minmax", &MinMedMax3<I>, "void", 6, T " iValue1", T " iValue2", T " iValue3",            \
                   T "& oMin", T "& oMed", T "& oMax")

#define ZSL_MATH1(name, function) ZSL_GLOBAL(name, &Math1<function>, "float", 1, "float f")
#define ZSL_MATH2(name, function) ZSL_GLOBAL(name, &Math2<function>, "float", 2, "float f1", "float f2")

// Several rows share a name and differ in their signatures; for one number type the two
// five-argument forms of minmax differ only in the third argument, a value or a reference. shl and
// shlu share one function, since a left shift moves the same bits for signed and unsigned values.
const GlobalFunction *GlobalFunctions(int &oCount) {
    static const GlobalFunction kFunctions[] = {
        ZSL_GLOBAL("GetTime", &GetTime, "int", 0),
        ZSL_GLOBAL("GetTimeAndDate", &GetTimeAndDate, "char*", 0),
        ZSL_GLOBAL("div", &Divide, "void", 4, "int iNumer", "int iDenom", "int& oQuot", "int& oRemain"),
        ZSL_GLOBAL("shl", &ShiftLeft, "int", 2, "int iValue", "int iDecal"),
        ZSL_GLOBAL("shr", &ShiftRight, "int", 2, "int iValue", "int iDecal"),
        ZSL_GLOBAL("shlu", &ShiftLeft, "int", 2, "int iValue", "int iDecal"),
        ZSL_GLOBAL("shru", &ShiftRightLogical, "int", 2, "int iValue", "int iDecal"),
        ZSL_GLOBAL("rol", &RotateLowSigned, "int", 2, "int iValue", "int iDecal"),
        ZSL_GLOBAL("ror", &RotateHigh, "int", 2, "int iValue", "int iDecal"),
        ZSL_GLOBAL("rolu", &RotateLow, "int", 2, "int iValue", "int iDecal"),
        ZSL_GLOBAL("roru", &RotateHigh, "int", 2, "int iValue", "int iDecal"),
        ZSL_GLOBAL("not", &Not, "int", 1, "int iValue"),
        ZSL_GLOBAL("or", &Or, "int", 2, "int iValue1", "int iValue2"),
        ZSL_GLOBAL("xor", &Xor, "int", 2, "int iValue1", "int iValue2"),
        ZSL_GLOBAL("and", &And, "int", 2, "int iValue1", "int iValue2"),
        ZSL_GLOBAL("randf", &RandomUnit, "float", 0),
        ZSL_GLOBAL("randf2", &RandomSequence, "float", 0),
        ZSL_GLOBAL("rand", &Random, "int", 0),
        ZSL_GLOBAL("randi", &RandomBetween, "int", 2, "int iMin", "int iMax"),
        ZSL_GLOBAL("randu", &RandomUniform, "float", 2, "float iMean", "float iDev"),
        ZSL_GLOBAL("randg", &RandomGaussian, "float", 2, "float iMean", "float iDev"),
        ZSL_MINMAX("float", float),
        ZSL_MINMAX("int", int),
        ZSL_GLOBAL("swap", &Swap<float>, "void", 2, "float& iValue1", "float& iValue2"),
        ZSL_GLOBAL("swap", &Swap<int>, "void", 2, "int& iValue1", "int& iValue2"),
        ZSL_GLOBAL("Is2Power", &Is2Power, "int", 1, "int iPow"),
        ZSL_GLOBAL("Near2Power", &NearestPowerOf2, "int", 1, "int iPow"),
        ZSL_MATH1("acos", Acos),
        ZSL_MATH1("asin", Asin),
        ZSL_MATH1("atan", Atan),
        ZSL_MATH2("atan2", Atan2),
        ZSL_MATH1("cos", Cos),
        ZSL_MATH1("sin", Sin),
        ZSL_MATH1("tan", Tan),
        ZSL_MATH1("cosh", Cosh),
        ZSL_MATH1("sinh", Sinh),
        ZSL_MATH1("tanh", Tanh),
        ZSL_MATH1("exp", Exp),
        ZSL_MATH1("log", Log),
        ZSL_MATH1("log10", Log10),
        ZSL_MATH2("pow", Pow),
        ZSL_MATH1("sqrt", Sqrt),
        ZSL_MATH1("ceil", Ceil),
        ZSL_MATH1("abs", Abs),
        ZSL_MATH1("floor", Floor),
        ZSL_MATH2("mod", Mod),
        ZSL_GLOBAL("floori", &FloorToInt, "int", 1, "float f"),
        ZSL_GLOBAL("ceili", &CeilToInt, "int", 1, "float f"),
        ZSL_GLOBAL("roundi", &RoundToInt, "int", 1, "float f"),
        ZSL_GLOBAL("memset", &MemorySet, "void*", 3, "void* Dest", "int iValue", "int Count"),
        ZSL_GLOBAL("memcpy", &MemoryCopy, "void*", 3, "void* Dest", "const void* iSrc", "int Count"),
    };
    oCount = sizeof kFunctions / sizeof kFunctions[0];
    return kFunctions;
}

} // namespace

// The group is opened before the first registration. The address passed for each function stays
// valid because the table is static. TRUE comes back whatever the single registrations do.
BOOL ZSLManager::RegisterGlobalFunctions() {
    GetRegistry()->BeginGroup(ZSLRegistry::AUTOMATIC_GROUP);
    int count = 0;
    const GlobalFunction *functions = GlobalFunctions(count);
    for (int i = 0; i < count; ++i)
        RegisterFunctionTexts(functions[i].name, &functions[i].function, ZSL_CALL_WORD_PLAIN,
                              functions[i].count, functions[i].result, functions[i].arguments);
    RegisterEngineEnums();
    RegisterValueTypeBindings();
    RegisterCoreClasses();
    RegisterRenderClasses();
    return TRUE;
}
