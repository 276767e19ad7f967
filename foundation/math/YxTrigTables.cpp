#include "foundation/math/YxTrigTables.h"
#include "foundation/math/YxMathSupport.h"
#include "foundation/math/YxVector.h"

#include <cmath>

float YxSinTable[YX_SINTABLE_STEPS + YX_SINTABLE_QUARTER];

void YxInitSinTable() {
    // The step as a float, so that entry i is the sine of i times it; the
    // product and the sine are taken in extended precision.
    const float step = float(3.14159265358979323846 / 8192);
    for (int i = 0; i < YX_SINTABLE_STEPS; ++i)
        YxSinTable[i] = float(std::sin(static_cast<long double>(i) * step));
    for (int i = 0; i < YX_SINTABLE_QUARTER; ++i)
        YxSinTable[YX_SINTABLE_STEPS + i] = YxSinTable[i];
}

int YxTableAngleIndex(float angle) {
    // The float nearest 16384 / 2 pi; the product is kept wider than a float
    // so that pi / 2 gives 4095 (from 4095.99995) rather than a rounded 4096.
    // Angles too large for an int convert as the processor does.
    const float stepsPerRadian = 2607.5945f;
    return YxTruncateToInt(double(angle) * double(stepsPerRadian));
}

void YxVector::FromTableAngles(WORD a, WORD b) {
    const unsigned ia = a & (YX_SINTABLE_STEPS - 1), ib = b & (YX_SINTABLE_STEPS - 1);
    const float cosA = YxSinTable[ia + YX_SINTABLE_QUARTER];
    x = YxSinTable[ib] * cosA;
    y = -YxSinTable[ia];
    z = YxSinTable[ib + YX_SINTABLE_QUARTER] * cosA;
}
