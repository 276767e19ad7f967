/*
 * Decides whether the segment from iA to iB meets a shape, without keeping any state. Both tests
 * first find the t at which the segment crosses a plane, 0 being iA and 1 iB, and then check the
 * crossing point on the other axes. The helpers screen the box test's ends and choose the
 * triangle's projection.
 */
#include "blocks/logics/SegmentTests_internal.h"

#include <cmath>

namespace Logics {

namespace {

// Needed because a NaN coordinate fails both face comparisons and would count as inside.
bool IsFinite(const YxVector &iV) {
    return std::isfinite(iV.x) && std::isfinite(iV.y) && std::isfinite(iV.z);
}

int LargestAxis(const YxVector &iV) {
    const float x = std::fabs(iV.x), y = std::fabs(iV.y), z = std::fabs(iV.z);
    if (x >= y && x >= z)
        return 0;
    return y >= z ? 1 : 2;
}

} // namespace

bool SegmentHitsBox(const YxBbox &iBox, const YxVector &iA, const YxVector &iB) {
    if (!IsFinite(iA) || !IsFinite(iB))
        return false;
    const YxVector d = iB - iA;
    bool inside = true;
    // -1 stays for an axis that offers no face to cross; if no axis does better, t is negative and
    // the segment misses.
    float farthest[3] = {-1.0f, -1.0f, -1.0f};
    for (int axis = 0; axis < 3; ++axis) {
        float face;
        if (iA[axis] < iBox.Min[axis])
            face = iBox.Min[axis];
        else if (iA[axis] > iBox.Max[axis])
            face = iBox.Max[axis];
        else
            continue;
        inside = false;
        if (d[axis] != 0.0f)
            farthest[axis] = (face - iA[axis]) / d[axis];
    }
    if (inside)
        return true;
    int plane = 0;
    for (int axis = 1; axis < 3; ++axis)
        if (farthest[axis] > farthest[plane])
            plane = axis;
    // For a box from 0 to 1 and x running from -1 to 3, t is 1 / 4.
    const float t = farthest[plane];
    if (t < 0.0f || t > 1.0f)
        return false;
    for (int axis = 0; axis < 3; ++axis) {
        if (axis == plane)
            continue;
        const float crossing = iA[axis] + t * d[axis];
        if (crossing < iBox.Min[axis] || crossing > iBox.Max[axis])
            return false;
    }
    return true;
}

bool SegmentHitsTriangle(const YxVector &iA, const YxVector &iB, const YxVector &iV0, const YxVector &iV1,
                         const YxVector &iV2) {
    const YxVector e1 = iV1 - iV0;
    const YxVector e2 = iV2 - iV0;
    const YxVector n = CrossProduct(e1, e2);
    const YxVector d = iB - iA;
    const float along = DotProduct(n, d);
    if (along == 0.0f)
        return false;
    const float t = DotProduct(n, iV0 - iA) / along;
    // Written so that a NaN fails.
    if (!(t > 0.0f && t <= 1.0f))
        return false;
    const YxVector p = iA + d * t - iV0;
    // Dropping the normal's largest component keeps the projected triangle's area, and so det, as
    // large as possible.
    const int dropped = LargestAxis(n);
    const int i = dropped == 0 ? 1 : 0;
    const int j = dropped == 2 ? 1 : 2;
    const float det = e1[i] * e2[j] - e2[i] * e1[j];
    if (det == 0.0f)
        return false;
    const float u = (p[i] * e2[j] - e2[i] * p[j]) / det;
    const float v = (e1[i] * p[j] - p[i] * e1[j]) / det;
    return u >= 0.0f && v >= 0.0f && u + v <= 1.0f;
}

} // namespace Logics
