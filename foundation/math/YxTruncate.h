#pragma once
// The processor's float-to-integer truncation, as the engine relies on it:
// NaN and values outside the 32-bit range give INT_MIN.

#include <climits>

inline int YxTruncateToInt(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return INT_MIN;
    return int(v);
}
