#pragma once
// The expression calculator: a text whose letters a to z stand for the
// block's input parameters, compiled into a postfix program and evaluated
// over scalars and 3D vectors.

#include "engine/core/ZMErrors.h"
#include "engine/core/ZMTypes.h"

#include <vector>

class ZMBehavior;
class ZMBehaviorPrototype;

namespace Logics {

enum CalculatorItemKind : ZMDWORD {
    kCalculatorOperator = 1,
    kCalculatorNumber = 2,
    kCalculatorScalar = 4,
    kCalculatorVector = 5,
};

// The payload is the operator id, the constant's float bits or the
// position of the input parameter.
struct CalculatorItem {
    ZMDWORD kind;
    ZMDWORD payload;
};

// The bytes the "Buffer" local saves: the item count and a pointer word.
// The items themselves are kept in memory by behavior, never read back
// from a saved buffer, so the word is always 0.
struct CalculatorProgram {
    ZMDWORD count;
    ZMDWORD array;
};

enum CalculatorValueKind { kCalculatorScalarValue = 2, kCalculatorVectorValue = 3 };

struct CalculatorValue {
    float x = 0, y = 0, z = 0;
    int kind = kCalculatorScalarValue;
};

constexpr int kCalculatorSyntaxError = -1;
constexpr int kCalculatorIllegalOperation = -2;

// 0 and the program in postfix order, or kCalculatorSyntaxError (the
// program is then empty). Letters name the behavior's input parameters.
int CalculatorCompile(const char *iExpression, ZMBehavior *iBehavior, std::vector<CalculatorItem> &oProgram);

// 0 and the value, or kCalculatorIllegalOperation. Parameters are read from
// the behavior; iCrossLeftFirst gives L x R for two vectors, else R x L.
int CalculatorEvaluate(const std::vector<CalculatorItem> &iProgram, ZMBehavior *iBehavior,
                       bool iCrossLeftFirst, CalculatorValue &oValue);

// The calculator blocks, each with its prototype.
ZMERROR CreateCalculatorPrototype(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateMiniCalculatorPrototype(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateBezierTransformPrototype(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateVariationPrototype(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateThresholdPrototype(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateSetComponentPrototype(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateRandomPrototype(ZMBehaviorPrototype **oPrototype);
ZMERROR CreatePerSecondPrototype(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateOpPrototype(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateIdentityPrototype(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateGetDeltaTimePrototype(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateGetComponentPrototype(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateModifyComponentPrototype(ZMBehaviorPrototype **oPrototype);

} // namespace Logics
