/*
 * Evaluates planes, lines, oriented boxes, spheres and cones against points and boxes, and moves
 * them by matrices. The plane tests build on the point version of Classify: box and triangle tests
 * reduce the shape to a few signed values and give 0 when the plane cuts or touches it. Positions
 * are transformed as points, directions by the rotation rows alone. No state is shared between
 * calls.
 */
#include "foundation/geometry/YxGeometry.h"

#include "foundation/math/YxMathSupport.h"

#include <cmath>

namespace {

YxVector TransformPoint(const YxMatrix &m, const YxVector &p) {
    YxVector r;
    Yx3DMultiplyMatrixVector(&r, m, &p);
    return r;
}

} // namespace

void YxPlane::Create(const YxVector &normal, const YxVector &point) {
    m_Normal = normal;
    // Chosen so that point itself classifies as 0: normal (0, 0, 1) through z = 2 gives m_D = -2.
    m_D = -DotProduct(normal, point);
}

void YxPlane::Create(const YxVector &p0, const YxVector &p1, const YxVector &p2) {
    m_Normal = Normalize(CrossProduct(p1 - p0, p2 - p0));
    m_D = -DotProduct(m_Normal, p0);
}

float YxPlane::Classify(const YxVector &p) const {
    return DotProduct(m_Normal, p) + m_D;
}

float YxPlane::Distance(const YxVector &p) const {
    return std::fabs(Classify(p));
}

YxVector YxPlane::NearestPoint(const YxVector &p) const {
    // Stepping back by the signed value lands on the plane only when the normal has unit length.
    return p - m_Normal * Classify(p);
}

float YxPlane::Classify(const YxBbox &box) const {
    YxVector nearCorner, farCorner;
    // Picks, axis by axis, the corners with the smallest and largest plane value, so two
    // evaluations stand for all eight. For the plane z = 2 facing +z, a box from z = 0 to 1 gives
    // -2 and -1, and -1 is returned.
    for (int i = 0; i < 3; ++i) {
        const bool negative = m_Normal[i] < 0.0f;
        nearCorner[i] = negative ? box.Max[i] : box.Min[i];
        farCorner[i] = negative ? box.Min[i] : box.Max[i];
    }
    const float dNear = Classify(nearCorner);
    if (dNear > 0.0f)
        return dNear;
    const float dFar = Classify(farCorner);
    return dFar >= 0.0f ? 0.0f : dFar;
}

float YxPlane::Classify(const YxBbox &box, const YxMatrix &mat) const {
    const YxVector h = (box.Max - box.Min) * 0.5f;
    // r is the box's half-width along the normal, summed from its three transformed half-axes.
    // With r = 2, a center value of 5 returns 3 and -5 returns -3, the value of the nearest
    // corner.
    const float r = std::fabs(DotProduct(m_Normal, YxRowXyz(mat, 0) * h.x)) +
                    std::fabs(DotProduct(m_Normal, YxRowXyz(mat, 1) * h.y)) +
                    std::fabs(DotProduct(m_Normal, YxRowXyz(mat, 2) * h.z));
    const float d = Classify(TransformPoint(mat, (box.Max + box.Min) * 0.5f));
    if (d > r)
        return d - r;
    if (-d > r)
        return d + r;
    return 0.0f;
}

float YxPlane::XClassify(const YxVector &a0, const YxVector &a1, const YxVector &a2,
                         const YxVector &center) const {
    const float r = std::fabs(DotProduct(m_Normal, a0)) + std::fabs(DotProduct(m_Normal, a1)) +
                    std::fabs(DotProduct(m_Normal, a2));
    const float d = Classify(center);
    return d > r || d < -r ? d : 0.0f;
}

float YxPlane::ClassifyFace(const YxVector &p0, const YxVector &p1, const YxVector &p2) const {
    const float d0 = Classify(p0), d1 = Classify(p1), d2 = Classify(p2);
    float t;
    // A vertex on the plane leads to 0 on either path: a zero d0 takes the else branch, and a zero
    // d1 or d2 wins the fmin or fmax.
    if (d0 > 0.0f) {
        if (d1 < 0.0f)
            return 0.0f;
        t = std::fmin(d0, d1);
    } else {
        if (d1 > 0.0f)
            return 0.0f;
        t = std::fmax(d0, d1);
    }
    if (t > 0.0f)
        return d2 >= 0.0f ? std::fmin(t, d2) : 0.0f;
    return d2 <= 0.0f ? std::fmax(t, d2) : 0.0f;
}

YxPlane operator-(const YxPlane &p) {
    return {-p.m_Normal, -p.m_D};
}

float YxRay::SquareDistance(const YxVector &p) const {
    const YxVector w = p - m_Origin;
    // Length of w along the line; removing its square leaves the perpendicular part by Pythagoras.
    const float along = DotProduct(w, m_Direction);
    return SquareMagnitude(w) - along * along;
}

float YxRay::Distance(const YxVector &p) const {
    // Rounding can take the squared distance of a point on the line a
    // little below zero; its distance is 0, not NaN.
    return std::sqrt(std::fmax(SquareDistance(p), 0.0f));
}

void YxRay::Transform(YxRay &dest, const YxMatrix &mat) const {
    // The copy lets dest be this same ray.
    const YxRay src = *this;
    Yx3DMultiplyMatrixVector(&dest.m_Origin, mat, &src.m_Origin);
    Yx3DRotateVector(&dest.m_Direction, mat, &src.m_Direction);
}

void YxOBB::Create(const YxBbox &box, const YxMatrix &mat) {
    const YxVector center = (box.Max + box.Min) * 0.5f;
    const YxVector half = (box.Max - box.Min) * 0.5f;
    Yx3DMultiplyMatrixVector(&m_Center, mat, &center);
    for (int i = 0; i < 3; ++i) {
        const YxVector axis(mat[i][0], mat[i][1], mat[i][2]);
        // The row's length moves from the axis into the extent: a half-size of 2 on a row of
        // length 3 gives an extent of 6. A zero row is kept as it is, to avoid dividing by zero.
        const float length = axis.Magnitude();
        m_Axis[i] = length > 0.0f ? axis * (1.0f / length) : axis;
        m_Extents[i] = half[i] * length;
    }
}

BOOL YxOBB::VectorIn(const YxVector &p) const {
    const YxVector w = p - m_Center;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(DotProduct(w, m_Axis[i])) > m_Extents[i])
            return FALSE;
    return TRUE;
}

BOOL YxOBB::IsBoxInside(const YxBbox &box) const {
    // An oriented box is convex, so holding all eight corners means holding the whole box.
    for (int k = 0; k < 8; ++k) {
        const YxVector corner(k & 4 ? box.Max.x : box.Min.x, k & 2 ? box.Max.y : box.Min.y,
                              k & 1 ? box.Max.z : box.Min.z);
        if (!VectorIn(corner))
            return FALSE;
    }
    return TRUE;
}

bool YxOBB::operator==(const YxOBB &o) const {
    for (int i = 0; i < 3; ++i)
        if (m_Axis[i] != o.m_Axis[i] || m_Extents[i] != o.m_Extents[i])
            return false;
    return m_Center == o.m_Center;
}

BOOL YxSphere::IsPointInside(const YxVector &p) const {
    return m_Radius * m_Radius >= SquareMagnitude(p - m_Center);
}

BOOL YxSphere::IsPointOnSurface(const YxVector &p) const {
    return m_Radius * m_Radius == SquareMagnitude(p - m_Center);
}

YxCone::YxCone(const YxVector &origin, const YxVector &direction, float angle)
    : m_Origin(origin), m_Direction(direction), m_CosTheta(std::cos(angle)), m_SinTheta(std::sin(angle)) {}

BOOL YxCone::IsPointInside(const YxVector &p) const {
    const YxVector w = p - m_Origin;
    const float s = DotProduct(w, m_Direction);
    if (s < 0.0f)
        return FALSE;
    // Compares the cosine of the angle to the axis without a root; squaring keeps the order
    // because s is not negative here. At a half-angle of 45 degrees, w 1 off the axis and 2 along
    // it gives 2.5 < 4, inside.
    return m_CosTheta * m_CosTheta * SquareMagnitude(w) < s * s;
}

float YxCone::Distance(const YxVector &p) const {
    const YxVector w = p - m_Origin;
    const float s = DotProduct(w, m_Direction);
    if (s < 0.0f)
        return Magnitude(w);
    // The cross product's length is the distance from the axis.
    return Magnitude(CrossProduct(w, m_Direction)) * m_CosTheta - s * m_SinTheta;
}

void YxCone::Transform(YxCone &dest, const YxMatrix &mat) const {
    const YxCone src = *this;
    Yx3DMultiplyMatrixVector(&dest.m_Origin, mat, &src.m_Origin);
    Yx3DRotateVector(&dest.m_Direction, mat, &src.m_Direction);
}

YxVector Rotate(const YxVector &v, const YxVector &axis, float angle) {
    const YxVector u = axis * (1.0f / Magnitude(axis));
    const float c = std::cos(angle), s = std::sin(angle);
    // Rodrigues' formula with the cross product taken as v x u, which sets the sense of the turn:
    // x turned 90 degrees about z becomes -y.
    return v * c + CrossProduct(v, u) * s + u * (DotProduct(u, v) * (1.0f - c));
}

YxVector Rotate(const YxMatrix &m, const YxVector &v) {
    YxVector r;
    Yx3DRotateVector(&r, m, &v);
    return r;
}

void YxVector::Rotate(const YxMatrix &m) {
    *this = ::Rotate(m, *this);
}
