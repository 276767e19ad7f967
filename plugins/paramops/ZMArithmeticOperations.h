/*
 * Declares one free function per operation, all with the same four pointer parameters and no
 * return value, so any of them fits a single function pointer type. The value goes out through
 * iResult. Because the parameter lists are identical, overloading is impossible and each function
 * needs its own name. A new operation must keep this exact signature to stay interchangeable with
 * the rest.
 */
#pragma once
// The operation functions of float and integer results, in the contract of
// ZMParamOpContract.h: (context, result, operand 1, operand 2).

#include "engine/behavior/parameters/ZMParameterOperation.h"

namespace ZMParamOp {

// An absolute value has one input, but the second operand stays in the signature so that the
// function has the same type as those with two inputs. The conversions and the sine, cosine and
// square root follow the same pattern.
void FloatAbsoluteValue(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                        ZMParameterIn *iOperand2);
void FloatAddition(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                   ZMParameterIn *iOperand2);
// Both operands have the type ZMParameterIn * whatever value they carry, so the compiler cannot
// tell a float from an integer here. Binding the wrong variant to a pair of operands compiles
// without a warning.
void FloatAdditionOfInteger(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                            ZMParameterIn *iOperand2);
void FloatArcCosine(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                    ZMParameterIn *iOperand2);
void FloatArcSine(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                  ZMParameterIn *iOperand2);
// The order of the operands matters: atan2(1, 0) is about 1.5708, while atan2(0, 1) is 0. As both
// have the same type, a swap is not caught by the compiler.
void FloatArcTangent2(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                      ZMParameterIn *iOperand2);
void FloatConvertBoolean(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                         ZMParameterIn *iOperand2);
void FloatConvertInteger(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                         ZMParameterIn *iOperand2);
void FloatCosine(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                 ZMParameterIn *iOperand2);
void FloatDegreeToRadian(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                         ZMParameterIn *iOperand2);
// With a void return there is no error code, so a caller cannot learn from the call itself that a
// divisor was zero. The same holds for the other divisions, the inverses and the modulo.
void FloatDivision(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                   ZMParameterIn *iOperand2);
void FloatDivisionByInteger(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                            ZMParameterIn *iOperand2);
void FloatDivisionOfInteger(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                            ZMParameterIn *iOperand2);
void FloatInverse(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                  ZMParameterIn *iOperand2);
void FloatInverseOfInteger(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                           ZMParameterIn *iOperand2);
void FloatMax(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
              ZMParameterIn *iOperand2);
void FloatMaxOfInteger(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                       ZMParameterIn *iOperand2);
void FloatMin(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
              ZMParameterIn *iOperand2);
void FloatMinOfInteger(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                       ZMParameterIn *iOperand2);
void FloatMultiplication(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                         ZMParameterIn *iOperand2);
void FloatMultiplicationByInteger(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                                  ZMParameterIn *iOperand2);
void FloatOpposite(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                   ZMParameterIn *iOperand2);
void FloatPerSecond(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                    ZMParameterIn *iOperand2);
void FloatRadianToDegree(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                         ZMParameterIn *iOperand2);
// The signature has no place for a seed. Generator state can reach the function only through its
// arguments or from outside the call.
void FloatRandom(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                 ZMParameterIn *iOperand2);
void FloatSine(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
               ZMParameterIn *iOperand2);
void FloatSquareRoot(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                     ZMParameterIn *iOperand2);
void FloatSubtraction(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                      ZMParameterIn *iOperand2);
// Subtraction and division have two mixed forms, one for each side the integer can stand on,
// because 5 - 2 and 2 - 5 differ. Addition, multiplication, minimum and maximum need only one.
void FloatSubtractionFromInteger(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                                 ZMParameterIn *iOperand2);
void FloatSubtractionOfInteger(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                               ZMParameterIn *iOperand2);
void FloatTangent(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                  ZMParameterIn *iOperand2);
// From here on the results are integers. Many operation names repeat those above, and the prefix
// alone keeps them apart, as with FloatAddition and IntegerAddition.
void IntegerAbsoluteValue(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                          ZMParameterIn *iOperand2);
void IntegerAddition(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                     ZMParameterIn *iOperand2);
void IntegerAdditionOfFloat(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                            ZMParameterIn *iOperand2);
void IntegerAnd(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                ZMParameterIn *iOperand2);
void IntegerConvertBoolean(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                           ZMParameterIn *iOperand2);
// An integer result cannot hold a fraction, so a value such as 2.75 has to lose its .75 on the
// way.
void IntegerConvertFloat(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                         ZMParameterIn *iOperand2);
void IntegerDivision(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                     ZMParameterIn *iOperand2);
void IntegerDivisionByFloat(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                            ZMParameterIn *iOperand2);
void IntegerDivisionOfFloat(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                            ZMParameterIn *iOperand2);
// The integer group has an inverse for float input only. For whole numbers above 1 the inverse
// lies below 1 and would truncate to 0, while a float such as 0.25 gives 4.
void IntegerInverseOfFloat(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                           ZMParameterIn *iOperand2);
void IntegerMax(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                ZMParameterIn *iOperand2);
void IntegerMaxOfFloat(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                       ZMParameterIn *iOperand2);
void IntegerMin(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                ZMParameterIn *iOperand2);
void IntegerMinOfFloat(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                       ZMParameterIn *iOperand2);
void IntegerModulo(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                   ZMParameterIn *iOperand2);
void IntegerMultiplication(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                           ZMParameterIn *iOperand2);
// The point at which the fraction is dropped changes the result. For 2 and 1.5, truncating the
// operand first gives 2 * 1 = 2, while truncating the product gives 3. Keep the chosen order when
// editing the mixed forms.
void IntegerMultiplicationByFloat(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                                  ZMParameterIn *iOperand2);
void IntegerOpposite(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                     ZMParameterIn *iOperand2);
void IntegerOr(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
               ZMParameterIn *iOperand2);
void IntegerRandom(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                   ZMParameterIn *iOperand2);
void IntegerSubtraction(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                        ZMParameterIn *iOperand2);
// The two mixed subtractions have opposite signs for the same pair of values, so choosing the
// wrong one gives a plausible but negated number, apart from rounding.
void IntegerSubtractionFromFloat(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                                 ZMParameterIn *iOperand2);
void IntegerSubtractionOfFloat(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                               ZMParameterIn *iOperand2);
// Exclusive or does not depend on the operand order, and neither do And and Or, so a swap is
// harmless for these three.
void IntegerXor(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                ZMParameterIn *iOperand2);

} // namespace ZMParamOp
