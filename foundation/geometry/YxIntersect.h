#pragma once
// YxIntersect: the intersection tests between the geometric value types,
// all static and stateless, in 32-bit floats. Conventions of every test:
// - a YxRay is read as a ray (t >= 0), a segment (0 <= t <= 1, from the
//   origin to origin + direction) or a line (any t) according to the test's
//   name; the direction is not normalised, so a reported distance is the
//   parameter t along it;
// - a face is a triangle pt0, pt1, pt2 with a normal that is used as given;
// - results are 0 for no intersection and non-zero otherwise;
// - tests against zero use the float epsilon (EPS); segments accept t up to
//   the next float above 1, rays and segments t down to -EPS.

#include "foundation/geometry/YxGeometry.h"

class YxFrustum;

struct YxIntersect {
    // Ray, segment or line against a plane. dist receives t as soon as it is
    // known, also when t is then rejected; point only on success. Parallel
    // directions are rejected, and the culled forms also reject planes whose
    // normal does not face the ray.
    static int RayPlane(const YxRay &ray, const YxPlane &plane, YxVector &point, float &dist);
    static int RayPlaneCulled(const YxRay &ray, const YxPlane &plane, YxVector &point, float &dist);
    static int SegmentPlane(const YxRay &ray, const YxPlane &plane, YxVector &point, float &dist);
    static int SegmentPlaneCulled(const YxRay &ray, const YxPlane &plane, YxVector &point, float &dist);
    static int LinePlane(const YxRay &ray, const YxPlane &plane, YxVector &point, float &dist);

    // Ray, segment or line against a face: the matching plane test on the
    // face's plane, then PointInFace of the hit point. res and dist are
    // written by the plane test even when the hit then falls outside the face.
    static int RayFace(const YxRay &ray, const YxVector &pt0, const YxVector &pt1, const YxVector &pt2,
                       const YxVector &norm, YxVector &res, float &dist);
    static int RayFace(const YxRay &ray, const YxVector &pt0, const YxVector &pt1, const YxVector &pt2,
                       const YxVector &norm, YxVector &res, float &dist, int &i1, int &i2);
    static int RayFaceCulled(const YxRay &ray, const YxVector &pt0, const YxVector &pt1, const YxVector &pt2,
                             const YxVector &norm, YxVector &res, float &dist, int &i1, int &i2);
    static int SegmentFace(const YxRay &ray, const YxVector &pt0, const YxVector &pt1, const YxVector &pt2,
                           const YxVector &norm, YxVector &res, float &dist);
    static int SegmentFace(const YxRay &ray, const YxVector &pt0, const YxVector &pt1, const YxVector &pt2,
                           const YxVector &norm, YxVector &res, float &dist, int &i1, int &i2);
    static int SegmentFaceCulled(const YxRay &ray, const YxVector &pt0, const YxVector &pt1,
                                 const YxVector &pt2, const YxVector &norm, YxVector &res, float &dist,
                                 int &i1, int &i2);
    static int LineFace(const YxRay &ray, const YxVector &pt0, const YxVector &pt1, const YxVector &pt2,
                        const YxVector &norm, YxVector &res, float &dist);
    static int LineFace(const YxRay &ray, const YxVector &pt0, const YxVector &pt1, const YxVector &pt2,
                        const YxVector &norm, YxVector &res, float &dist, int &i1, int &i2);

    // Whether a point of the face's plane lies in the triangle, worked out in
    // the projection that drops the normal's largest coordinate; i1 and i2
    // receive the two coordinates kept. 1 or 2 (the winding of the point
    // against the edges) when inside, 0 outside; a point on an edge counts
    // as lying on the edge's positive side.
    static int PointInFace(const YxVector &point, const YxVector &pt0, const YxVector &pt1,
                           const YxVector &pt2, const YxVector &norm, int &i1, int &i2);
    // Barycentric weights of pt in the triangle, in the projection on the
    // coordinates i1 and i2.
    static void GetPointCoefficients(const YxVector &pt, const YxVector &pt0, const YxVector &pt1,
                                     const YxVector &pt2, const int &i1, const int &i2, float &V0Coef,
                                     float &V1Coef, float &V2Coef);
    // 1 when the triangles A and B (with their planes' normals) intersect or
    // touch.
    static int FaceFace(const YxVector &A0, const YxVector &A1, const YxVector &A2, const YxVector &N0,
                        const YxVector &B0, const YxVector &B1, const YxVector &B2, const YxVector &N1);

    // 1 when the plane cuts or touches the box (transformed by mat).
    static int BoxPlane(const YxBbox &box, const YxPlane &plane);
    static int BoxPlane(const YxBbox &box, const YxMatrix &mat, const YxPlane &plane);
    // The point common to three planes; 0 when their normals' determinant is
    // exactly 0.
    static int Planes(const YxPlane &plane1, const YxPlane &plane2, const YxPlane &plane3, YxVector &p);

    // 1 when the squared distance from the center to the box (0 inside) is
    // at most the squared radius.
    static int SphereAABB(const YxSphere &iSphere, const YxBbox &iBox);
    // The crossings of the ray's line with the sphere: the ray is taken as a
    // line, so crossings behind the origin count. 0, 1 (touching: oInter1)
    // or 2 (oInter1 entry, oInter2 exit); a null output is not written.
    static int RaySphere(const YxRay &iRay, const YxSphere &iSphere, YxVector *oInter1, YxVector *oInter2);
    // Two spheres moving linearly during one unit of time from their centers
    // to iP1 and iP2: 1 when they touch during the step, with the first and
    // last times of contact. Spheres that already touch give 1 and times 0.
    // A null output is not written.
    static int SphereSphere(const YxSphere &iS1, const YxVector &iP1, const YxSphere &iS2,
                            const YxVector &iP2, float *oCollisionTime1, float *oCollisionTime2);
    // Boxes against boxes: separating-axis tests without tolerance, so
    // boxes that touch intersect. Parallel edges give no separating axis.
    static int AABBAABB(const YxBbox &box1, const YxBbox &box2);
    static int AABBOBB(const YxBbox &box1, const YxOBB &box2);
    static int OBBOBB(const YxOBB &box1, const YxOBB &box2);
    // A face against a box: 1 when a corner lies in the box, an edge crosses
    // it, or the box diagonal most aligned with N passes through the face.
    static int AABBFace(const YxBbox &box1, const YxVector &A0, const YxVector &A1, const YxVector &A2,
                        const YxVector &N);

    // Whether a ray, a segment or a line meets the box (separating axes).
    static int RayBox(const YxRay &ray, const YxBbox &box);
    static int SegmentBox(const YxRay &ray, const YxBbox &box);
    static int LineBox(const YxRay &ray, const YxBbox &box);
    // The same with the entry point and, where given, the exit point and the
    // normals of the faces crossed: unit vectors on the face's axis, pointing
    // against the direction (-1 when the direction's component is >= 0, +1
    // otherwise) at the entry and at the exit alike.
    // Ray and segment: 1 when entering in front of the origin, -1 when the
    // origin lies in the box (the entry point is then behind it), 0 when
    // missed. A segment that lies wholly inside the box, crossing no face,
    // counts as missed.
    // Line: 1 or 0; of the two crossings the entry is the one nearer to the
    // line's origin, on whichever side of it.
    static int RayBox(const YxRay &ray, const YxBbox &Box, YxVector &inpoint, YxVector *outpoint = nullptr,
                      YxVector *innormal = nullptr, YxVector *outnormal = nullptr);
    static int SegmentBox(const YxRay &ray, const YxBbox &Box, YxVector &inpoint,
                          YxVector *outpoint = nullptr, YxVector *innormal = nullptr,
                          YxVector *outnormal = nullptr);
    static int LineBox(const YxRay &ray, const YxBbox &Box, YxVector &inpoint, YxVector *outpoint = nullptr,
                       YxVector *innormal = nullptr, YxVector *outnormal = nullptr);

    // Frustums, for culling. Each test errs on the side of "visible": it
    // answers 0 only when it has proved the shapes apart.
    // 0 when the face lies wholly outside one of the six planes.
    static int FrustumFace(const YxFrustum &frustum, const YxVector &pt0, const YxVector &pt1,
                           const YxVector &pt2);
    // Separating axes: the box's three axes and the frustum's plane normals,
    // no cross-product axes, so a box beside an edge of the frustum may be
    // reported as intersecting.
    static int FrustumAABB(const YxFrustum &frustum, const YxBbox &box);
    static int FrustumOBB(const YxFrustum &frustum, const YxBbox &box, const YxMatrix &mat);
    // The box transformed by mat against the planes in turn (near, far,
    // left, right, up, bottom): 1 as soon as one plane cuts it, 0 when one
    // has it wholly outside before that.
    static int FrustumBox(const YxFrustum &frustum, const YxBbox &box, const YxMatrix &mat);
};
