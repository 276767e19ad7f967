#pragma once
// Whether a segment from A to B meets a box or a triangle: the tests
// "Object Between" runs on each candidate obstacle.

#include "foundation/geometry/YxGeometry.h"

namespace Logics {

// The slab test of Woo's fast ray-box intersection, on the segment: a start
// inside the box hits; otherwise the crossing of the farthest candidate face
// must lie on the segment and within the box on the two other axes. A
// segment with a non-finite end never hits.
bool SegmentHitsBox(const YxBbox &iBox, const YxVector &iA, const YxVector &iB);
// A segment parallel to the triangle misses; the crossing must lie at
// 0 < t <= 1 and inside the triangle (edges included), tested in the
// projection that drops the normal's largest axis.
bool SegmentHitsTriangle(const YxVector &iA, const YxVector &iB, const YxVector &iV0, const YxVector &iV1,
                         const YxVector &iV2);

} // namespace Logics
