/*
 * Decides whether boxes meet other boxes, faces, rays and frustums, mostly by looking for an axis
 * that separates the two shapes. Boxes for BoxesOverlap and FrustumBoxAxes are first brought to
 * the common SolidBox form, so one routine serves aligned, oriented and transformed boxes. The
 * yes/no ray tests work from the box's center and half-sizes, while the overloads that report
 * points and normals go through SlabBox, which narrows a range of t one axis at a time. AABBFace
 * builds on the yes/no SegmentBox and on SegmentFace.
 */
#include "foundation/geometry/YxFrustum.h"
#include "foundation/geometry/YxIntersect.h"
#include "foundation/geometry/YxIntersectSupport.h"

#include <cmath>
#include <utility>

namespace {

// A box as a center, three unit axes and the half-sizes along them.
struct SolidBox {
    YxVector center;
    YxVector axis[3];
    float extent[3];
};

SolidBox FromAABB(const YxBbox &b) {
    const YxVector e = (b.Max - b.Min) * 0.5f;
    return {
        (b.Max + b.Min) * 0.5f, {YxVector::AxisX(), YxVector::AxisY(), YxVector::AxisZ()}, {e.x, e.y, e.z}};
}

SolidBox FromOBB(const YxOBB &o) {
    return {o.m_Center,
            {o.m_Axis[0], o.m_Axis[1], o.m_Axis[2]},
            {o.m_Extents[0], o.m_Extents[1], o.m_Extents[2]}};
}

// The box as the matrix places it: rows 0-2 give its axes and their lengths
// scale its half-sizes.
SolidBox FromTransformedBox(const YxBbox &b, const YxMatrix &mat) {
    SolidBox s;
    s.center = YxTransformPoint(mat, (b.Max + b.Min) * 0.5f);
    const YxVector h = (b.Max - b.Min) * 0.5f;
    for (int i = 0; i < 3; ++i) {
        const YxVector row = YxRowXyz(mat, i);
        // The row's length moves from the axis into the half-size: a row (0, 2, 0) with h[i] = 3
        // gives the axis (0, 1, 0) and the extent 6. The rows must not have zero length, since the
        // next step divides by it.
        const float length = Magnitude(row);
        s.axis[i] = row * (1.0f / length);
        s.extent[i] = h[i] * length;
    }
    return s;
}

// Half the length of the box's projection on l. It scales with the length of l, so l need not be a
// unit vector as long as everything it is compared with is projected on the same l.
float Radius(const SolidBox &b, const YxVector &l) {
    return b.extent[0] * std::fabs(DotProduct(l, b.axis[0])) +
           b.extent[1] * std::fabs(DotProduct(l, b.axis[1])) +
           b.extent[2] * std::fabs(DotProduct(l, b.axis[2]));
}

// Separating-axis test over 15 axes: three from each box and the nine cross products of their
// edges. The comparison is strict, so touching boxes overlap, and the zero vector from two
// parallel edges compares 0 > 0 and separates nothing.
int BoxesOverlap(const SolidBox &a, const SolidBox &b) {
    const YxVector t = b.center - a.center;
    auto separates = [&](const YxVector &l) {
        return std::fabs(DotProduct(t, l)) > Radius(a, l) + Radius(b, l);
    };
    for (int i = 0; i < 3; ++i)
        if (separates(a.axis[i]) || separates(b.axis[i]))
            return 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (separates(CrossProduct(a.axis[i], b.axis[j])))
                return 0;
    return 1;
}

// Bits 4, 2 and 1 of k select Max for x, y and z, so k and 7 - k are opposite corners: 3 is
// (Min.x, Max.y, Max.z) and 4 is (Max.x, Min.y, Min.z).
YxVector Corner(const YxBbox &b, int k) {
    return {k & 4 ? b.Max.x : b.Min.x, k & 2 ? b.Max.y : b.Min.y, k & 1 ? b.Max.z : b.Min.z};
}

// The axes of d x D, the separating axes of a line (direction d through
// the point D relative to the center) and a box of half-sizes e.
bool CrossAxesSeparate(const YxVector &D, const YxVector &d, const YxVector &e) {
    // D may be any point of the line and d any non-zero multiple of its direction, as both sides
    // scale alike. With d = (1, 0, 0), D = (0, 3, 0) and half-sizes of 1, the third test reads 3 >
    // 1 and separates.
    return std::fabs(D.z * d.y - D.y * d.z) > e.y * std::fabs(d.z) + e.z * std::fabs(d.y) ||
           std::fabs(D.x * d.z - D.z * d.x) > e.z * std::fabs(d.x) + e.x * std::fabs(d.z) ||
           std::fabs(D.y * d.x - D.x * d.y) > e.y * std::fabs(d.x) + e.x * std::fabs(d.y);
}

// Clips the parameter range of the ray against the box's slabs and reports
// the crossings as the caller's reach asks.
int SlabBox(const YxRay &ray, const YxBbox &box, YxReach reach, YxVector &inpoint, YxVector *outpoint,
            YxVector *innormal, YxVector *outnormal) {
    float tnear = -1e30f, tfar = 1e30f;
    YxVector nearNormal, farNormal;
    for (int i = 0; i < 3; ++i) {
        const float o = ray.m_Origin[i], d = ray.m_Direction[i];
        // A ray parallel to the slab puts no limit on t: it misses if the origin is outside the
        // slab, and otherwise the axis is skipped, which also avoids dividing by a value near
        // zero.
        if (std::fabs(d) < YX_GEOMETRY_EPS) {
            if (o < box.Min[i] || o > box.Max[i])
                return 0;
            continue;
        }
        float t1 = (box.Min[i] - o) / d, t2 = (box.Max[i] - o) / d;
        if (t2 < t1)
            std::swap(t1, t2);
        YxVector normal;
        normal[i] = d >= 0.0f ? -1.0f : 1.0f;
        // The latest entry and the earliest exit win. On a tie the strict comparison keeps the
        // normal of the earlier axis, so a hit exactly on an edge reports x before y before z.
        if (t1 > tnear) {
            tnear = t1;
            nearNormal = normal;
        }
        if (t2 < tfar) {
            tfar = t2;
            farNormal = normal;
        }
        // The range only shrinks as axes are added, so an empty one, or for rays and segments one
        // ending behind the origin, can be rejected before the remaining axes are seen.
        if (tfar < tnear || (reach != YxReach::Line && tfar < YX_GEOMETRY_EPS))
            return 0;
    }
    // The second condition rejects a segment that starts inside and ends before the exit: tnear =
    // -1, tfar = 1.5 gives 0, while tnear = -1, tfar = 0.5 goes on and returns -1.
    if (reach == YxReach::Segment &&
        (tnear > YX_GEOMETRY_ONE_PLUS || (tnear < YX_GEOMETRY_EPS && tfar > YX_GEOMETRY_ONE_PLUS)))
        return 0;
    // A line has no front: it enters at the crossing nearer to its origin.
    if (reach == YxReach::Line && std::fabs(tfar) < std::fabs(tnear)) {
        std::swap(tnear, tfar);
        std::swap(nearNormal, farNormal);
    }
    // The outputs are written only from here on, so a miss leaves the caller's variables
    // untouched.
    inpoint = ray.Interpolate(tnear);
    if (outpoint)
        *outpoint = ray.Interpolate(tfar);
    if (innormal)
        *innormal = nearNormal;
    if (outnormal)
        *outnormal = farNormal;
    return reach == YxReach::Line || tnear > YX_GEOMETRY_EPS ? 1 : -1;
}

// The frustum's extent along axis n, relative to its eye, against the
// box's: the near face projects to p +- r and the far face to dratio times
// that.
bool FrustumAxisSeparates(const YxFrustum &f, const YxVector &n, const SolidBox &box) {
    const float p = f.GetDMin() * DotProduct(f.GetDir(), n);
    const float r = f.GetRBound() * std::fabs(DotProduct(f.GetRight(), n)) +
                    f.GetUBound() * std::fabs(DotProduct(f.GetUp(), n));
    float lo = p - r, hi = p + r;
    // The far face is the near face scaled from the eye, so a bound moves outwards only on its own
    // side of zero. With a near distance of 1 and a ratio of 10, the viewing direction gives p =
    // 1, r = 0 and the range 1 to 10; a sideways axis with r = 0.5 gives -5 to 5.
    if (lo < 0.0f)
        lo *= f.GetDRatio();
    if (hi > 0.0f)
        hi *= f.GetDRatio();
    const float c = DotProduct(box.center - f.GetOrigin(), n), e = Radius(box, n);
    return c + e < lo || c - e > hi;
}

int FrustumBoxAxes(const YxFrustum &f, const SolidBox &box) {
    for (const YxVector &axis : box.axis)
        if (FrustumAxisSeparates(f, axis, box))
            return 0;
    // The near plane is left out because its normal lies along the same axis as the far plane's,
    // and FrustumAxisSeparates gives the same answer for n and -n.
    const YxPlane *planes[5] = {&f.GetFarPlane(), &f.GetBottomPlane(), &f.GetUpPlane(), &f.GetLeftPlane(),
                                &f.GetRightPlane()};
    for (const YxPlane *plane : planes)
        if (FrustumAxisSeparates(f, plane->m_Normal, box))
            return 0;
    return 1;
}

} // namespace

int YxIntersect::AABBAABB(const YxBbox &box1, const YxBbox &box2) {
    // The boxes share their axes, so three interval checks are complete and no cross products are
    // needed.
    for (int i = 0; i < 3; ++i)
        if (box1.Min[i] > box2.Max[i] || box1.Max[i] < box2.Min[i])
            return 0;
    return 1;
}

int YxIntersect::AABBOBB(const YxBbox &box1, const YxOBB &box2) {
    return BoxesOverlap(FromAABB(box1), FromOBB(box2));
}

int YxIntersect::OBBOBB(const YxOBB &box1, const YxOBB &box2) {
    return BoxesOverlap(FromOBB(box1), FromOBB(box2));
}

int YxIntersect::AABBFace(const YxBbox &box1, const YxVector &A0, const YxVector &A1, const YxVector &A2,
                          const YxVector &N) {
    // Cheap answers first: a zero code accepts at once, and a bit common to all three codes puts
    // the face beyond one side of the box.
    const DWORD c0 = box1.Classify(A0), c1 = box1.Classify(A1), c2 = box1.Classify(A2);
    if (c0 == 0 || c1 == 0 || c2 == 0)
        return 1;
    if (c0 & c1 & c2)
        return 0;
    if (SegmentBox(YxRay(A0, A1), box1) || SegmentBox(YxRay(A1, A2), box1) || SegmentBox(YxRay(A2, A0), box1))
        return 1;
    // Neither a corner nor an edge is in the box: the face can only meet it
    // inside, where the diagonal joining the box's lowest and highest
    // corners along the normal crosses its plane.
    static const int kDiagonals[4][2] = {{0, 7}, {1, 6}, {2, 5}, {3, 4}};
    // Starting the span at -1 makes the first diagonal a valid choice even if its span is 0. For a
    // unit cube and N = (1, 1, 1), diagonal 0-7 spans 3 and the others 1, so it is the one tested.
    int best = 0;
    float bestSpan = -1.0f;
    for (int k = 0; k < 4; ++k) {
        const float span =
            std::fabs(DotProduct(N, Corner(box1, kDiagonals[k][1]) - Corner(box1, kDiagonals[k][0])));
        if (span > bestSpan) {
            bestSpan = span;
            best = k;
        }
    }
    YxVector point;
    float dist;
    return SegmentFace(YxRay(Corner(box1, kDiagonals[best][0]), Corner(box1, kDiagonals[best][1])), A0, A1,
                       A2, N, point, dist);
}

int YxIntersect::RayBox(const YxRay &ray, const YxBbox &box) {
    const YxVector c = (box.Max + box.Min) * 0.5f, e = (box.Max - box.Min) * 0.5f;
    const YxVector D = ray.m_Origin - c, &d = ray.m_Direction;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(D[i]) > e[i] && D[i] * d[i] >= 0.0f)
            return 0;
    return CrossAxesSeparate(D, d, e) ? 0 : 1;
}

// Works from the segment's midpoint and half its direction, so each axis compares a distance with
// the sum of two half-lengths. Unlike the overload that reports points, it returns 1 for a segment
// wholly inside the box.
int YxIntersect::SegmentBox(const YxRay &ray, const YxBbox &box) {
    const YxVector c = (box.Max + box.Min) * 0.5f, e = (box.Max - box.Min) * 0.5f;
    const YxVector h = ray.m_Direction * 0.5f;
    const YxVector D = ray.m_Origin + h - c;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(D[i]) > std::fabs(h[i]) + e[i])
            return 0;
    return CrossAxesSeparate(D, h, e) ? 0 : 1;
}

// The box's own axes need no separate test: one can separate an endless line only when
// perpendicular to it, and the cross products then cover it.
int YxIntersect::LineBox(const YxRay &ray, const YxBbox &box) {
    const YxVector c = (box.Max + box.Min) * 0.5f, e = (box.Max - box.Min) * 0.5f;
    return CrossAxesSeparate(ray.m_Origin - c, ray.m_Direction, e) ? 0 : 1;
}

int YxIntersect::RayBox(const YxRay &ray, const YxBbox &Box, YxVector &inpoint, YxVector *outpoint,
                        YxVector *innormal, YxVector *outnormal) {
    return SlabBox(ray, Box, YxReach::Ray, inpoint, outpoint, innormal, outnormal);
}

int YxIntersect::SegmentBox(const YxRay &ray, const YxBbox &Box, YxVector &inpoint, YxVector *outpoint,
                            YxVector *innormal, YxVector *outnormal) {
    return SlabBox(ray, Box, YxReach::Segment, inpoint, outpoint, innormal, outnormal);
}

int YxIntersect::LineBox(const YxRay &ray, const YxBbox &Box, YxVector &inpoint, YxVector *outpoint,
                         YxVector *innormal, YxVector *outnormal) {
    return SlabBox(ray, Box, YxReach::Line, inpoint, outpoint, innormal, outnormal);
}

int YxIntersect::FrustumFace(const YxFrustum &frustum, const YxVector &pt0, const YxVector &pt1,
                             const YxVector &pt2) {
    const YxPlane *planes[6] = {&frustum.GetNearPlane(),  &frustum.GetFarPlane(),    &frustum.GetLeftPlane(),
                                &frustum.GetRightPlane(), &frustum.GetBottomPlane(), &frustum.GetUpPlane()};
    // Only a face wholly beyond a single plane is rejected, so one that passes outside near a
    // corner of the frustum can still give 1.
    for (const YxPlane *plane : planes)
        if (plane->ClassifyFace(pt0, pt1, pt2) > 0.0f)
            return 0;
    return 1;
}

int YxIntersect::FrustumAABB(const YxFrustum &frustum, const YxBbox &box) {
    return FrustumBoxAxes(frustum, FromAABB(box));
}

int YxIntersect::FrustumOBB(const YxFrustum &frustum, const YxBbox &box, const YxMatrix &mat) {
    return FrustumBoxAxes(frustum, FromTransformedBox(box, mat));
}

int YxIntersect::FrustumBox(const YxFrustum &frustum, const YxBbox &box, const YxMatrix &mat) {
    const YxVector center = YxTransformPoint(mat, (box.Max + box.Min) * 0.5f);
    const YxVector h = (box.Max - box.Min) * 0.5f;
    const YxVector a0 = YxRowXyz(mat, 0) * h.x, a1 = YxRowXyz(mat, 1) * h.y, a2 = YxRowXyz(mat, 2) * h.z;
    // The order matters to the result: a box that cuts the near plane returns 1 even if it lies
    // wholly outside the left one, which is then not looked at.
    const YxPlane *planes[6] = {&frustum.GetNearPlane(),  &frustum.GetFarPlane(), &frustum.GetLeftPlane(),
                                &frustum.GetRightPlane(), &frustum.GetUpPlane(),  &frustum.GetBottomPlane()};
    for (const YxPlane *plane : planes) {
        const float v = plane->XClassify(a0, a1, a2, center);
        // A negative value means the box is wholly on the inner side of this plane, which settles
        // nothing until the other planes agree; passing all six gives 1.
        if (v < 0.0f)
            continue;
        return v == 0.0f ? 1 : 0;
    }
    return 1;
}
