#pragma once
// Internal helpers of the math routines (not part of the foundation's
// public interface): the choice of code path and the processor's
// float-to-integer conversions.

#include "foundation/math/YxMatrix.h"
#include "foundation/system/YxProcessor.h"

#include <emmintrin.h>

#include <climits>
#include <cmath>

// Routines with an SSE form test the feature word at every call, so that a
// change through YxModifyProcessorFeatures switches them at once.
inline bool YxMathUsesSSE() {
    return (YxGetProcessorFeatures() & YX_PROCESSOR_FEATURE_SSE) != 0;
}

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

// The first three elements of row i, read or written as a vector.
inline YxVector YxRowXyz(const YxMatrix &m, int i) {
    return {m[i].x, m[i].y, m[i].z};
}
inline void YxSetRowXyz(YxMatrix &m, int i, const YxVector &v) {
    m[i].x = v.x;
    m[i].y = v.y;
    m[i].z = v.z;
}

// The four rows of a matrix held in SSE registers, for transforming many
// vectors: each input component is broadcast and scales its row.
struct YxSseRows {
    __m128 r0, r1, r2, r3;

    explicit YxSseRows(const YxMatrix &m)
        : r0(_mm_loadu_ps(&m[0].x)), r1(_mm_loadu_ps(&m[1].x)), r2(_mm_loadu_ps(&m[2].x)),
          r3(_mm_loadu_ps(&m[3].x)) {}

    __m128 Direction(float x, float y, float z) const {
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(x), r0), _mm_mul_ps(_mm_set1_ps(y), r1)),
                          _mm_mul_ps(_mm_set1_ps(z), r2));
    }
    __m128 Point(float x, float y, float z) const { return _mm_add_ps(Direction(x, y, z), r3); }
    __m128 Homogeneous(float x, float y, float z, float w) const {
        return _mm_add_ps(Direction(x, y, z), _mm_mul_ps(_mm_set1_ps(w), r3));
    }
};

// Two consecutive floats as the two elements of a double pair.
inline __m128d YxLoadPairAsDouble(const float *iPair) {
    return _mm_cvtps_pd(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64 *>(iPair)));
}

inline YxVector YxSseToVector(__m128 v) {
    alignas(16) float f[4];
    _mm_store_ps(f, v);
    return {f[0], f[1], f[2]};
}
