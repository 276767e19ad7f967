#pragma once
// Internal helpers of the geometric queries (intersections, distances,
// frustums, box projection, bounding volumes); not part of the foundation's
// public interface.

#include "foundation/math/YxMathSupport.h"
#include "foundation/math/YxMatrix.h"
#include "foundation/math/YxVector.h"

#include <cfloat>

// Tests against zero use the float epsilon; segment tests accept parameters
// up to the next float above 1, so that an end point rounded a little
// beyond the segment still counts.
constexpr float YX_GEOMETRY_EPS = FLT_EPSILON;
constexpr float YX_GEOMETRY_ONE_PLUS = 1.0f + FLT_EPSILON;

// How far a YxRay reaches: any t, t >= 0, or 0 <= t <= 1.
enum class YxReach { Line, Ray, Segment };

// The first three elements of row i.
inline YxVector YxMatrixRow(const YxMatrix &m, int i) {
    return {m[i].x, m[i].y, m[i].z};
}

inline YxVector YxTransformPoint(const YxMatrix &m, const YxVector &p) {
    YxVector r;
    Yx3DMultiplyMatrixVector(&r, m, &p);
    return r;
}
