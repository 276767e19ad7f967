#pragma once
// YxFrustum: the view volume of a camera, a pyramid from the eye (origin)
// along dir cut by a near plane at dmin and a far plane at dmax, whose near
// face spans rbound along right and ubound along up on each side. right, up
// and dir are unit axes. The six bounding planes have unit normals pointing
// out of the volume, so a point is inside when every plane gives a value
// <= 0. Changing a defining value through a reference getter needs an
// Update to bring the derived values and the planes along.

#include "foundation/geometry/YxGeometry.h"

class YxFrustum {
public:
    // Eye at the origin looking along +z, rbound = ubound = dmin = 1, dmax = 2.
    YxFrustum();
    // rbound = tan(fov / 2) * nearplane, ubound = rbound * aspectratio.
    YxFrustum(const YxVector &origin, const YxVector &right, const YxVector &up, const YxVector &dir,
              float nearplane, float farplane, float fov, float aspectratio);

    // Recomputes dratio = dmax / dmin, rf, uf and the six planes.
    void Update();
    // The four near corners (left-bottom, left-top, right-top, right-bottom),
    // then the four far corners in the same order.
    void ComputeVertices(YxVector *vertices) const;
    // Moves the eye as a point and turns the scaled axes by the matrix; a
    // scale scales the frustum and keeps the near-to-far ratio.
    void Transform(const YxMatrix &mat);
    // Positive when the box lies wholly outside a plane (the first such
    // plane's value, planes taken near, far, left, right, up, bottom), 0 when
    // no plane has it outside but one cuts it, negative when the box lies
    // wholly inside (the largest of the six planes' values, the nearest
    // plane's).
    float Classify(const YxBbox &box) const;
    // The box placed by mat, each plane giving the value of its center when
    // the box lies on one side (YxPlane::XClassify).
    float Classify(const YxBbox &box, const YxMatrix &mat) const;
    // Points on the boundary are inside.
    BOOL IsInside(const YxVector &p) const;
    // Compares the defining values only.
    bool operator==(const YxFrustum &f) const;

    YxVector &GetOrigin() { return m_Origin; }
    const YxVector &GetOrigin() const { return m_Origin; }
    YxVector &GetRight() { return m_Right; }
    const YxVector &GetRight() const { return m_Right; }
    YxVector &GetUp() { return m_Up; }
    const YxVector &GetUp() const { return m_Up; }
    YxVector &GetDir() { return m_Dir; }
    const YxVector &GetDir() const { return m_Dir; }
    float &GetRBound() { return m_RBound; }
    const float &GetRBound() const { return m_RBound; }
    float &GetUBound() { return m_UBound; }
    const float &GetUBound() const { return m_UBound; }
    float &GetDMin() { return m_DMin; }
    const float &GetDMin() const { return m_DMin; }
    float &GetDMax() { return m_DMax; }
    const float &GetDMax() const { return m_DMax; }

    float GetDRatio() const { return m_DRatio; }
    // -2 dmax rbound and -2 dmax ubound.
    float GetRF() const { return m_RF; }
    float GetUF() const { return m_UF; }

    const YxPlane &GetNearPlane() const { return m_NearPlane; }
    const YxPlane &GetFarPlane() const { return m_FarPlane; }
    const YxPlane &GetLeftPlane() const { return m_LeftPlane; }
    const YxPlane &GetRightPlane() const { return m_RightPlane; }
    const YxPlane &GetUpPlane() const { return m_UpPlane; }
    const YxPlane &GetBottomPlane() const { return m_BottomPlane; }

private:
    // The first positive value of the planes (near, far, left, right, up,
    // bottom), else the largest.
    template <typename PlaneValue> float ClassifyPlanes(PlaneValue iValue) const;
    // Offsets of the near corners from the eye, in ComputeVertices' order.
    void NearOffsets(YxVector *corners) const;

    YxVector m_Origin;
    YxVector m_Right;
    YxVector m_Up;
    YxVector m_Dir;
    float m_RBound;
    float m_UBound;
    float m_DMin;
    float m_DMax;
    float m_DRatio;
    float m_RF;
    float m_UF;
    YxPlane m_LeftPlane;
    YxPlane m_RightPlane;
    YxPlane m_UpPlane;
    YxPlane m_BottomPlane;
    YxPlane m_NearPlane;
    YxPlane m_FarPlane;
};
static_assert(sizeof(YxFrustum) == 172);
