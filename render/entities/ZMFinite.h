#pragma once
// Values from scripts and files may be infinite or not numbers; entry points
// refuse them rather than store them.

#include "foundation/math/YxVector.h"

#include <cmath>

inline bool ZMIsFinite(const YxVector &iVector) {
    return std::isfinite(iVector.x) && std::isfinite(iVector.y) && std::isfinite(iVector.z);
}
