/*
 * Keeps a view frustum as an origin, three axes, half-sizes at the near distance and two depths,
 * and derives from these the six planes that points and boxes are tested against. The constructors
 * and Transform set the defining values and then call Update, which must follow such a change or
 * the planes and the depth ratio go stale. The normals point outwards, so a positive plane value
 * means outside.
 */
#include "foundation/geometry/YxFrustum.h"
#include "foundation/geometry/YxIntersectSupport.h"

#include <cmath>

namespace {

YxPlane PlaneThrough(const YxVector &normal, const YxVector &point) {
    YxPlane p;
    p.Create(normal, point);
    return p;
}

} // namespace

YxFrustum::YxFrustum()
    : m_Origin(0, 0, 0), m_Right(1, 0, 0), m_Up(0, 1, 0), m_Dir(0, 0, 1), m_RBound(1.0f), m_UBound(1.0f),
      m_DMin(1.0f), m_DMax(2.0f) {
    Update();
}

// fov is the full angle across m_Right, in radians, and aspectratio is height over width: a right
// angle with nearplane 1 and ratio 0.75 gives half-sizes 1 and 0.75. m_UBound reads m_RBound,
// which therefore has to be declared before it.
YxFrustum::YxFrustum(const YxVector &origin, const YxVector &right, const YxVector &up, const YxVector &dir,
                     float nearplane, float farplane, float fov, float aspectratio)
    : m_Origin(origin), m_Right(right), m_Up(up), m_Dir(dir), m_RBound(std::tan(fov * 0.5f) * nearplane),
      m_UBound(m_RBound * aspectratio), m_DMin(nearplane), m_DMax(farplane) {
    Update();
}

// Offsets from the origin, in the order left bottom, left top, right top, right bottom. The cross
// products in Update depend on this order for their direction.
void YxFrustum::NearOffsets(YxVector *corners) const {
    const YxVector d = m_Dir * m_DMin, r = m_Right * m_RBound, u = m_Up * m_UBound;
    corners[0] = d - r - u;
    corners[1] = d - r + u;
    corners[2] = d + r + u;
    corners[3] = d + r - u;
}

void YxFrustum::Update() {
    m_DRatio = m_DMax / m_DMin;
    m_RF = -2.0f * m_DMax * m_RBound;
    m_UF = -2.0f * m_DMax * m_UBound;
    YxVector c[4];
    NearOffsets(c);
    const YxVector leftBottom = m_Origin + c[0], rightTop = m_Origin + c[2];
    m_NearPlane = PlaneThrough(-m_Dir, leftBottom);
    // The side planes pass through the origin, so two corner offsets span each one and any corner
    // on it can fix it.
    m_LeftPlane = PlaneThrough(Normalize(CrossProduct(c[0], c[1])), leftBottom);
    m_RightPlane = PlaneThrough(Normalize(CrossProduct(c[2], c[3])), rightTop);
    m_BottomPlane = PlaneThrough(Normalize(CrossProduct(c[3], c[0])), leftBottom);
    m_UpPlane = PlaneThrough(Normalize(CrossProduct(c[1], c[2])), rightTop);
    m_FarPlane = PlaneThrough(m_Dir, m_Origin + c[2] * m_DRatio);
}

void YxFrustum::ComputeVertices(YxVector *vertices) const {
    YxVector c[4];
    NearOffsets(c);
    for (int i = 0; i < 4; ++i) {
        vertices[i] = m_Origin + c[i];
        // Scaling a near offset by the depth ratio slides it along its edge to the far plane, so
        // vertices i and i + 4 share an edge.
        vertices[i + 4] = m_Origin + c[i] * m_DRatio;
    }
}

void YxFrustum::Transform(const YxMatrix &mat) {
    // The axes are transformed at their full lengths so that any scale in the matrix can be read
    // back from the magnitudes. Doubling turns depths 1 and 2 into 2 and 4, the far one through
    // the ratio kept from before.
    const YxVector r = m_Right * m_RBound, u = m_Up * m_UBound, d = m_Dir * m_DMin;
    m_Origin = YxTransformPoint(mat, m_Origin);
    Yx3DRotateVector(&m_Right, mat, &r);
    Yx3DRotateVector(&m_Up, mat, &u);
    Yx3DRotateVector(&m_Dir, mat, &d);
    m_RBound = Magnitude(m_Right);
    m_UBound = Magnitude(m_Up);
    m_DMin = Magnitude(m_Dir);
    m_DMax = m_DMin * m_DRatio;
    m_Right /= m_RBound;
    m_Up /= m_UBound;
    m_Dir /= m_DMin;
    Update();
}

// A multiplied-together verdict of six small values underflows to 0 and
// would report an inside box as crossing; the largest value has the same
// sign without that loss.
template <typename PlaneValue> float YxFrustum::ClassifyPlanes(PlaneValue iValue) const {
    const YxPlane *planes[6] = {&m_NearPlane,  &m_FarPlane, &m_LeftPlane,
                                &m_RightPlane, &m_UpPlane,  &m_BottomPlane};
    float largest = -INFINITY;
    for (const YxPlane *plane : planes) {
        const float v = iValue(*plane);
        // The first positive value is returned, not the largest, so only its sign is comparable
        // between boxes.
        if (v > 0.0f)
            return v;
        largest = std::fmax(largest, v);
    }
    return largest;
}

float YxFrustum::Classify(const YxBbox &box) const {
    return ClassifyPlanes([&](const YxPlane &plane) { return plane.Classify(box); });
}

float YxFrustum::Classify(const YxBbox &box, const YxMatrix &mat) const {
    // The box becomes a center and three half-edges along the matrix rows, so it is tested as an
    // oriented box without being refitted to the axes.
    const YxVector h = (box.Max - box.Min) * 0.5f;
    const YxVector a0 = YxRowXyz(mat, 0) * h.x, a1 = YxRowXyz(mat, 1) * h.y, a2 = YxRowXyz(mat, 2) * h.z;
    const YxVector center = YxTransformPoint(mat, (box.Max + box.Min) * 0.5f);
    return ClassifyPlanes([&](const YxPlane &plane) { return plane.XClassify(a0, a1, a2, center); });
}

BOOL YxFrustum::IsInside(const YxVector &p) const {
    const YxPlane *planes[6] = {&m_NearPlane,  &m_FarPlane,    &m_LeftPlane,
                                &m_RightPlane, &m_BottomPlane, &m_UpPlane};
    // A point exactly on a plane counts as inside.
    for (const YxPlane *plane : planes)
        if (plane->Classify(p) > 0.0f)
            return FALSE;
    return TRUE;
}

bool YxFrustum::operator==(const YxFrustum &f) const {
    // The planes and the ratio follow from these eight values, so they need no comparison.
    return m_Origin == f.m_Origin && m_Right == f.m_Right && m_Up == f.m_Up && m_Dir == f.m_Dir &&
           m_RBound == f.m_RBound && m_UBound == f.m_UBound && m_DMin == f.m_DMin && m_DMax == f.m_DMax;
}
