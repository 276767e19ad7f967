// Boolean results of operand values: byte equality, truth values and order
// comparisons. Every function writes 0 or 1.
#include "plugins/paramops/ZMLogicOperations.h"

#include "foundation/math/YxMatrix.h"
#include "plugins/paramops/ZMParamOpContract.h"

#include <cstring>
#include <functional>

namespace ZMParamOp {

namespace {

// Stored as an int, which is the type Truth reads when such a result serves as an operand.
void StoreBoolean(ZMParameterOut *iResult, bool iValue) {
    WriteResult(iResult, iValue ? 1 : 0);
}

// Operand 1 is read before operand 2. Without both values the bytes are not
// compared, and the values count as different.
template <int Bytes> bool SameBytes(ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    int firstSize = 0;
    const void *first = ReadOperandPointer(iOperand1, &firstSize);
    int secondSize = 0;
    const void *second = ReadOperandPointer(iOperand2, &secondSize);
    // Sizes may exceed Bytes; the excess is ignored. The test comes after both reads, so operand 2
    // is read even when operand 1 has no value, and it keeps memcmp inside both values.
    if (!first || !second || firstSize < Bytes || secondSize < Bytes)
        return false;
    // Equality of bits, not of numbers: the floats 0.0 and -0.0 differ, and a NaN equals a copy of
    // itself.
    return std::memcmp(first, second, Bytes) == 0;
}

// A "Boolean" or "Integer" is true when not 0; a missing value is false.
bool Truth(ZMParameterIn *iOperand) {
    // Not for floats: the bits of -0.0 read as an integer are nonzero, hence FloatTruth.
    return ReadOperand<int>(iOperand) != 0;
}

// A "Float" is true when not 0.0; -0.0 compares equal to it.
bool FloatTruth(ZMParameterIn *iOperand) {
    return ReadOperand<float>(iOperand) != 0.0f;
}

// This name and Integer are also pasted into the names of the comparison functions by
// ZM_ORDER_COMPARISON, so renaming either changes what those functions are called.
double Float(ZMParameterIn *iOperand) {
    return ReadOperand<float>(iOperand);
}

double Integer(ZMParameterIn *iOperand) {
    return ReadOperand<int>(iOperand);
}

// Both operands widened exactly to double, operand 1 read first.
template <double (*First)(ZMParameterIn *), double (*Second)(ZMParameterIn *), class Compare>
void CompareValues(ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    double first = First(iOperand1);
    // Mixed types are not rounded to each other: 16777217 differs from the float 16777216, though
    // it would round to it. With a NaN, only not_equal_to gives 1.
    StoreBoolean(iResult, Compare()(first, Second(iOperand2)));
}

// Operand 2 first; a missing matrix is sixteen zeros.
bool SameMatrices(ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    YxMatrix second = ReadOperand<YxMatrix>(iOperand2);
    YxMatrix first = ReadOperand<YxMatrix>(iOperand1);
    // Two missing matrices are therefore the same, while two missing values in SameBytes are
    // different. Elements 0.0 and -0.0 differ here too.
    return std::memcmp(&first, &second, sizeof(YxMatrix)) == 0;
}

} // namespace

// Defines a pair of functions for one byte count. The second negates the first, so a missing or
// short operand gives 0 from Equal4Bytes and 1 from NotEqual4Bytes.
#define ZM_BYTE_EQUALITY(bytes)                                                                              \
    void Equal##bytes##Bytes(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,                 \
                             ZMParameterIn *iOperand2) {                                                     \
        StoreBoolean(iResult, SameBytes<bytes>(iOperand1, iOperand2));                                       \
    }                                                                                                        \
    void NotEqual##bytes##Bytes(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,              \
                                ZMParameterIn *iOperand2) {                                                  \
        StoreBoolean(iResult, !SameBytes<bytes>(iOperand1, iOperand2));                                      \
    }
ZM_BYTE_EQUALITY(4)
ZM_BYTE_EQUALITY(8)
ZM_BYTE_EQUALITY(12)
ZM_BYTE_EQUALITY(16)
#undef ZM_BYTE_EQUALITY

void MatrixEqual(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    StoreBoolean(iResult, SameMatrices(iOperand1, iOperand2));
}

void MatrixNotEqual(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                    ZMParameterIn *iOperand2) {
    StoreBoolean(iResult, !SameMatrices(iOperand1, iOperand2));
}

void BooleanEqual(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    // Compares truth values, not integers: 2 and 1 are equal here, though Equal4Bytes tells them
    // apart.
    bool first = Truth(iOperand1);
    StoreBoolean(iResult, first == Truth(iOperand2));
}

void BooleanNotEqual(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                     ZMParameterIn *iOperand2) {
    bool first = Truth(iOperand1);
    StoreBoolean(iResult, first != Truth(iOperand2));
}

void IntegerEqualFloat(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                       ZMParameterIn *iOperand2) {
    CompareValues<Integer, Float, std::equal_to<double>>(iResult, iOperand1, iOperand2);
}

void IntegerNotEqualFloat(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                          ZMParameterIn *iOperand2) {
    CompareValues<Integer, Float, std::not_equal_to<double>>(iResult, iOperand1, iOperand2);
}

void BooleanAnd(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    // && skips the read of operand 2 when operand 1 is false, so an operation behind operand 2
    // does not run then.
    StoreBoolean(iResult, Truth(iOperand1) && Truth(iOperand2));
}

void BooleanOr(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    // Operand 2 is read only when operand 1 is false.
    StoreBoolean(iResult, Truth(iOperand1) || Truth(iOperand2));
}

void BooleanXor(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    // No short cut is possible, so both operands are read, operand 1 first; the outcome matches
    // BooleanNotEqual.
    bool first = Truth(iOperand1);
    StoreBoolean(iResult, first != Truth(iOperand2));
}

void BooleanNot(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    // A missing value reads as false and so gives 1.
    StoreBoolean(iResult, !Truth(iOperand1));
}

void BooleanConvertInteger(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    StoreBoolean(iResult, Truth(iOperand1));
}

void BooleanConvertFloat(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    // Tested as a float, not truncated first: 0.25 gives 1.
    StoreBoolean(iResult, FloatTruth(iOperand1));
}

// The compare argument must have no comma outside parentheses, or the preprocessor would split it
// in two. Names come from pasting: Inferior, Float and Integer make InferiorFloatInteger.
#define ZM_ORDER_COMPARISON(name, compare, first, second)                                                    \
    void name##first##second(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,                 \
                             ZMParameterIn *iOperand2) {                                                     \
        CompareValues<first, second, compare>(iResult, iOperand1, iOperand2);                                \
    }
// Two integers also go through double, which holds both exactly, so their order is not affected.
#define ZM_ORDER_COMPARISONS(name, compare)                                                                  \
    ZM_ORDER_COMPARISON(name, compare, Float, Float)                                                         \
    ZM_ORDER_COMPARISON(name, compare, Float, Integer)                                                       \
    ZM_ORDER_COMPARISON(name, compare, Integer, Float)                                                       \
    ZM_ORDER_COMPARISON(name, compare, Integer, Integer)
// InferiorFloatInteger gives 1 for 2.5 and 3. InferiorOrEqual is not the negation of Superior:
// with a NaN operand both give 0.
ZM_ORDER_COMPARISONS(Inferior, std::less<double>)
ZM_ORDER_COMPARISONS(Superior, std::greater<double>)
ZM_ORDER_COMPARISONS(InferiorOrEqual, std::less_equal<double>)
ZM_ORDER_COMPARISONS(SuperiorOrEqual, std::greater_equal<double>)
#undef ZM_ORDER_COMPARISONS
#undef ZM_ORDER_COMPARISON

} // namespace ZMParamOp
