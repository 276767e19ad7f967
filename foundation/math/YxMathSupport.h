#pragma once
// Internal helpers of the math routines (not part of the foundation's
// public interface): the choice of code path and the processor's
// float-to-integer conversions.

#include "foundation/math/YxMatrix.h"
#include "foundation/math/YxSseMatrix.h"
#include "foundation/math/YxTruncate.h"

#include <emmintrin.h>

#include <climits>
#include <cmath>

// The processor's conversions answer INT_MIN for NaN and for values outside
// the 32-bit range (YxTruncateToInt, and rounding here); both code paths of
// the colour packers rely on that.

// Rounds to nearest, ties to even (the processor's default rounding).
inline int YxRoundToInt(double v) {
    const double r = std::nearbyint(v);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        return INT_MIN;
    return int(r);
}

// The first three elements of row i, read or written as a vector.
inline YxVector YxRowXyz(const YxMatrix &m, int i) {
    return {m[i].x, m[i].y, m[i].z};
}
inline void YxSetRowXyz(YxMatrix &m, int i, const YxVector &v) {
    m[i].x = v.x;
    m[i].y = v.y;
    m[i].z = v.z;
}

// Two consecutive floats as the two elements of a double pair.
inline __m128d YxLoadPairAsDouble(const float *iPair) {
    return _mm_cvtps_pd(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64 *>(iPair)));
}

inline YxVector YxSseToVector(__m128 v) {
    alignas(16) float f[4];
    _mm_store_ps(f, v);
    return {f[0], f[1], f[2]};
}
