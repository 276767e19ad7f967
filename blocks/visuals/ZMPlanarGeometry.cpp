/*
 * Computes the matrices, rectangles and planes the planar blocks need, and sets the render context
 * up for confining their drawing. Points are row vectors, multiplied from the left, so
 * translations sit in row 3. ZMDominantAxis picks the box axis to flatten, ZMPlaneRectangle builds
 * the corners from it, and ZMEdgePlanes joins them to an apex. The result goes to
 * ZMSetEdgeClipPlanes when ZMDiscardMode answers clip planes, while ZMTakeStencilBit serves the
 * stencil answer.
 */
#include "blocks/visuals/ZMPlanarGeometry.h"

#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/behavior/parameters/ZMStructHelper.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <cmath>

namespace Visuals {

// Below this |n . d| the flattening divides by almost nothing.
constexpr float kParallel = 1e-6f;

bool ZMPlanarShadowMatrix(const YxVector &iNormal, const YxVector &iPlanePoint, const YxVector &iLight,
                          bool iDirectional, YxMatrix &oMatrix) {
    const YxVector &n = iNormal;
    const float o = DotProduct(n, iPlanePoint);
    YxMatrix m;
    if (iDirectional) {
        const float nd = DotProduct(n, iLight);
        // Written as a negated comparison so that a NaN product is refused too.
        if (!(std::fabs(nd) > kParallel))
            return false;
        // Each point moves along the light by its plane distance over n . d. With n (0,1,0), o 0
        // and light (1,-1,0), k is -1 and the point (0,2,0) lands on (2,0,0).
        const float k = 1.0f / nd;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                m[i][j] = (i == j ? 1.0f : 0.0f) - k * n[i] * iLight[j];
            m[i][3] = 0;
            m[3][i] = k * o * iLight[i];
        }
        m[3][3] = 1;
    } else {
        // Here w becomes n . L - n . P. With n (0,1,0), o 0, a light at (0,4,0) and the point
        // (1,2,0), the row gives (4,0,0) with w 2, so (2,0,0). A point level with the light gets w
        // 0.
        const float s = DotProduct(n, iLight - iPlanePoint);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                m[i][j] = (i == j ? s : 0.0f) - n[i] * iLight[j];
            m[i][3] = -n[i];
            m[3][i] = o * iLight[i];
        }
        m[3][3] = DotProduct(n, iLight);
    }
    oMatrix = m;
    return true;
}

YxMatrix ZMReflectionMatrix(const YxVector &iNormal, float iHeight) {
    YxMatrix r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            r[i][j] = (i == j ? 1.0f : 0.0f) - 2 * iNormal[i] * iNormal[j];
        r[i][3] = 0;
        // With n (0,1,0) and height 1, a point at y 3 goes to -3 + 2 = -1.
        r[3][i] = 2 * iHeight * iNormal[i];
    }
    r[3][3] = 1;
    return r;
}

int ZMDominantAxis(const YxVector &iNormal) {
    if (iNormal.z > iNormal.x && iNormal.z > iNormal.y)
        return 2;
    return iNormal.x >= iNormal.y ? 0 : 1;
}

void ZMPlaneRectangle(const YxBbox &iBox, const YxVector &iNormal, YxVector oCorners[4]) {
    const int dominant = ZMDominantAxis(iNormal);
    const int a = dominant == 0 ? 1 : 0;
    const int b = dominant == 2 ? 1 : 2;
    // Neighbouring entries differ in one axis only, so the corners run round the rectangle;
    // ZMEdgePlanes relies on that to pair them into edges.
    const bool maxA[4] = {true, true, false, false};
    const bool maxB[4] = {true, false, false, true};
    for (int c = 0; c < 4; ++c) {
        YxVector corner;
        corner[dominant] = iBox.Min[dominant];
        corner[a] = maxA[c] ? iBox.Max[a] : iBox.Min[a];
        corner[b] = maxB[c] ? iBox.Max[b] : iBox.Min[b];
        oCorners[c] = corner;
    }
}

void ZMEdgePlanes(ZM3dEntity *iOwner, const YxVector &iNormal, const YxVector &iApex, YxPlane oPlanes[4]) {
    YxVector corners[4];
    ZMPlaneRectangle(iOwner->GetBoundingBox(TRUE), iNormal, corners);
    for (YxVector &corner : corners)
        iOwner->Transform(&corner, &corner);
    for (int e = 0; e < 4; ++e)
        oPlanes[e].Create(iApex, corners[(e + 1) % 4], corners[e]);
}

YxVector4 ZMClipPlane(const YxPlane &iPlane) {
    return YxVector4(iPlane.m_Normal.x, iPlane.m_Normal.y, iPlane.m_Normal.z, iPlane.m_D);
}

int ZMDiscardMode(ZM2_3D::ZMRenderContext *iRender) {
    int stencil = 0;
    iRender->GetPixelFormat(nullptr, nullptr, &stencil);
    if (stencil > 0)
        return kStencilDiscard;
    ZMRenderManager *manager = iRender->GetRenderManager();
    ZMDriverDesc *driver = manager ? manager->GetRenderDriverDescription(iRender->GetDriverIndex()) : nullptr;
    // More than three, because ZMSetEdgeClipPlanes fills slots 0 to 3.
    return driver && driver->Caps3D.MaxClipPlanes > 3 ? kClipDiscard : kNoDiscard;
}

unsigned ZMTakeStencilBit(ZM2_3D::ZMRenderContext *iRender) {
    int bit = iRender->GetFreeStencilBit();
    if (bit < 0) {
        // This wipes the whole stencil buffer, including what earlier users drew under their own
        // bits.
        iRender->Clear(ZM_RENDER_CLEARSTENCIL);
        bit = 0;
    }
    const unsigned mask = 1u << bit;
    iRender->UseStencilBits(mask);
    return mask;
}

YxVector ZMUnitNormal(const YxVector &iNormal) {
    return DotProduct(iNormal, iNormal) > 0 ? Normalize(iNormal) : iNormal;
}

bool ZMViewerInFront(ZM2_3D::ZMRenderContext *iRender, ZM3dEntity *iOwner, const YxVector &iNormal) {
    YxVector eye(0, 0, 0);
    // Without a viewpoint the eye stays at the origin, the product is 0 and the answer is true.
    // The plane is taken through the owner's origin, with the normal in the owner's space.
    if (ZM3dEntity *viewpoint = iRender->GetViewpoint())
        viewpoint->GetPosition(&eye, iOwner);
    return DotProduct(eye, iNormal) >= 0;
}

void ZMSetEdgeClipPlanes(ZM2_3D::ZMRenderContext *iRender, const YxPlane iPlanes[4]) {
    const int slots[4] = {2, 0, 1, 3};
    for (int p = 0; p < 4; ++p)
        iRender->SetUserClipPlane(slots[p], ZMClipPlane(iPlanes[p]));
    // 15 sets bits 0 to 3, one for each slot filled above.
    iRender->SetState(YXRENDERSTATE_CLIPPLANEENABLE, 15);
}

ZMGroupMesh ZMReadGroupMesh(ZM3dEntity *iEntity, int iAttribute) {
    ZMGroupMesh value;
    // An entity without a readable parameter keeps group 1 and no mesh, so it still matches
    // callers whose group mask has bit 0.
    auto *parameter = dynamic_cast<ZMParameter *>(iEntity->GetAttributeParameter(iAttribute));
    if (!parameter)
        return value;
    ZMStructHelper members(parameter, TRUE);
    if (ZMParameterOut *group = members.GetMember(0))
        group->GetValue(&value.group);
    if (ZMParameterOut *mesh = members.GetMember(1))
        value.mesh = dynamic_cast<ZMMesh *>(mesh->GetValueObject());
    return value;
}

} // namespace Visuals
