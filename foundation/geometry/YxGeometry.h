#pragma once
// The geometric value types: planes, rays (also lines and segments), axis-
// aligned and oriented boxes, spheres and cones, with their own tests and
// transforms, and the rotation of vectors. Plain floats, copied by value.
// Tests against bounds count the boundary as inside unless noted.

#include "foundation/math/YxMatrix.h"
#include "foundation/math/YxVector.h"

// Where a point or a box lies outside a box.
enum YXCLIP_FLAGS {
    YXCLIP_LEFT = 16,    // x below Min.x
    YXCLIP_RIGHT = 32,   // x above Max.x
    YXCLIP_TOP = 64,     // y above Max.y
    YXCLIP_BOTTOM = 128, // y below Min.y
    YXCLIP_FRONT = 256,  // z above Max.z
    YXCLIP_BACK = 512,   // z below Min.z
    YXCLIP_BACKFRONT = 768,
    YXCLIP_ALL = 1008,
};

// The codes that YxBbox::ClassifyVertices writes, one per point.
enum YXVERTEX_CODE {
    YXVERTEX_XMIN = 1,
    YXVERTEX_YMIN = 2,
    YXVERTEX_ZMIN = 4,
    YXVERTEX_XMAX = 8,
    YXVERTEX_YMAX = 16,
    YXVERTEX_ZMAX = 32,
};

struct YxBbox;

// The points p with m_Normal.p + m_D = 0; the normal (not necessarily of
// unit length) points to the positive side.
struct YxPlane {
    YxVector m_Normal;
    float m_D = 0.0f;

    YxPlane() = default;
    YxPlane(const YxVector &normal, float d) : m_Normal(normal), m_D(d) {}

    void Create(const YxVector &normal, const YxVector &point);
    // Through three points, with the unit normal of (p1 - p0) x (p2 - p0).
    void Create(const YxVector &p0, const YxVector &p1, const YxVector &p2);

    // Signed distance when the normal has unit length.
    float Classify(const YxVector &p) const;
    float Distance(const YxVector &p) const;
    YxVector NearestPoint(const YxVector &p) const;
    // The nearest corner's signed distance when the box lies on one side,
    // 0 when the plane cuts or touches it.
    float Classify(const YxBbox &box) const;
    float Classify(const YxBbox &box, const YxMatrix &mat) const;
    // A box given by three half-axes and a center: the center's distance
    // when the box lies on one side, else 0.
    float XClassify(const YxVector &a0, const YxVector &a1, const YxVector &a2, const YxVector &center) const;
    // A triangle: its smallest distance when wholly on the positive side,
    // its largest (closest to zero) when wholly on the negative side, else 0.
    float ClassifyFace(const YxVector &p0, const YxVector &p1, const YxVector &p2) const;

    bool operator==(const YxPlane &p) const { return m_Normal == p.m_Normal && m_D == p.m_D; }
};

YxPlane operator-(const YxPlane &p);

// The point at parameter t is m_Origin + t * m_Direction: a ray for t >= 0,
// a segment for 0 <= t <= 1, a line for any t. The direction is used as
// given, not normalised.
struct YxRay {
    YxVector m_Origin;
    YxVector m_Direction;

    YxRay() = default;
    YxRay(const YxVector &from, const YxVector &to) : m_Origin(from), m_Direction(to - from) {}

    YxVector Interpolate(float t) const { return m_Origin + m_Direction * t; }
    // Distance to the line, correct for a unit direction.
    float SquareDistance(const YxVector &p) const;
    float Distance(const YxVector &p) const;
    void Transform(YxRay &dest, const YxMatrix &mat) const;

    bool operator==(const YxRay &r) const { return m_Origin == r.m_Origin && m_Direction == r.m_Direction; }
};

// Axis-aligned box, Max first. Corner k takes Max.x when bit 2 of k is set,
// Max.y for bit 1, Max.z for bit 0 (corner 0 is Min, corner 7 is Max).
struct YxBbox {
    YxVector Max;
    YxVector Min;

    // The empty, inverted box: the first merged point becomes the box.
    YxBbox() { Reset(); }
    YxBbox(const YxVector &min, const YxVector &max) : Max(max), Min(min) {}

    BOOL IsValid() const;
    void SetCorners(const YxVector &min, const YxVector &max);
    void Reset();
    void Merge(const YxVector &p);
    // Grows to contain the other box: the maxima of the maxima, the minima of
    // the minima. An empty box adds nothing.
    void Merge(const YxBbox &other);
    // Shrinks to what both boxes share; disjoint boxes leave an invalid box.
    void Intersect(const YxBbox &other);
    BOOL VectorIn(const YxVector &p) const;
    BOOL IsBoxInside(const YxBbox &other) const;

    // YXCLIP_FLAGS of the point; 0 inside or on the bounds.
    DWORD Classify(const YxVector &p) const;
    // The sides on which other lies entirely outside; 0 when they overlap or touch.
    DWORD Classify(const YxBbox &other) const;
    // -1, 0 or 1 from where p and other lie relative to this box.
    int Classify(const YxBbox &other, const YxVector &p) const;

    // One YXVERTEX_CODE word per point, points stride bytes apart; a point
    // on a bound gets no bit.
    void ClassifyVertices(int count, const YxVector *points, int stride, DWORD *codes) const;
    // One code per point on one axis (0-2): 1 below Min, 2 above Max, else 0.
    void ClassifyVerticesOneAxis(int count, const YxVector *points, int stride, int axis, DWORD *codes) const;

    // The eight corners transformed, in corner order.
    void TransformTo(YxVector *out8, const YxMatrix &mat) const;
    // Becomes the axis-aligned box enclosing src transformed by mat.
    void TransformFrom(const YxBbox &src, const YxMatrix &mat);
};

// Oriented box: unit axes and the half-sizes along them.
struct YxOBB {
    YxVector m_Center;
    YxVector m_Axis[3];
    float m_Extents[3] = {0.0f, 0.0f, 0.0f};

    YxOBB() = default;
    YxOBB(const YxBbox &box, const YxMatrix &mat) { Create(box, mat); }
    // The box placed by mat: its scaled axes become unit axes and longer
    // extents. An axis that mat collapses keeps a zero extent.
    void Create(const YxBbox &box, const YxMatrix &mat);

    BOOL VectorIn(const YxVector &p) const;
    BOOL IsBoxInside(const YxBbox &box) const;
    bool operator==(const YxOBB &o) const;
};

struct YxSphere {
    YxVector m_Center;
    float m_Radius = 0.0f;

    YxSphere() = default;
    YxSphere(const YxVector &center, float radius) : m_Center(center), m_Radius(radius) {}

    // The surface counts as inside.
    BOOL IsPointInside(const YxVector &p) const;
    BOOL IsPointOnSurface(const YxVector &p) const;
};

// Apex, unit axis, cosine and sine of the half-angle.
struct YxCone {
    YxVector m_Origin;
    YxVector m_Direction;
    float m_CosTheta = 1.0f;
    float m_SinTheta = 0.0f;

    YxCone() = default;
    YxCone(const YxVector &origin, const YxVector &direction, float angle);

    // Strictly inside: the surface and everything behind the apex are not.
    BOOL IsPointInside(const YxVector &p) const;
    // Signed distance to the surface (negative inside); behind the apex,
    // the distance to the apex.
    float Distance(const YxVector &p) const;
    // Moves apex and axis; the half-angle stays as dest had it.
    void Transform(YxCone &dest, const YxMatrix &mat) const;
};

// v turned about axis (any non-zero length) by angle radians.
YxVector Rotate(const YxVector &v, const YxVector &axis, float angle);
// v turned by the first three rows of m.
YxVector Rotate(const YxMatrix &m, const YxVector &v);
