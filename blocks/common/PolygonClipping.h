#pragma once
// The point where a polygon edge crosses a plane, from the signed plane
// distances of its two ends; the clippers of marks and decals keep their
// own inside/outside rules around it.

#include "foundation/math/YxVector.h"

namespace Blocks {

// The single-precision machine epsilon: the clippers' band around a plane.
constexpr float kClipEpsilon = 1.1920929e-07f;

inline YxVector EdgePlaneCrossing(const YxVector &iFrom, float iFromDistance, const YxVector &iTo,
                                  float iToDistance) {
    return iFrom + (iTo - iFrom) * (iFromDistance / (iFromDistance - iToDistance));
}

} // namespace Blocks
