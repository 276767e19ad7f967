#pragma once
// Internal helpers of the math routines (not part of the foundation's
// public interface): the processor's float-to-integer conversions.

#include <climits>
#include <cmath>

// The processor's conversions answer INT_MIN for NaN and for values outside
// the 32-bit range; both code paths of the colour packers rely on that.
inline int YxTruncateToInt(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return INT_MIN;
    return int(v);
}

// Rounds to nearest, ties to even (the processor's default rounding).
inline int YxRoundToInt(double v) {
    const double r = std::nearbyint(v);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        return INT_MIN;
    return int(r);
}
