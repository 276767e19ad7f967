// The render manager's immediate debug shapes: lines and points in 3D (the
// transform's space) and on the screen, each drawn at once into a render
// context with stage 0 left without a texture.

#include "render/engine/ZMRenderDebugDraw.h"
#include "render/engine/ZMRenderManager.h"

#include <cmath>

using ZMDebugDraw::DrawScreen;
using ZMDebugDraw::DrawWorld;
using ZMDebugDraw::ScreenVertex;

namespace {

// Where the arrow heads of a direction meet its line, and how far they
// stand off it, in parts of its length.
constexpr float kArrowBack = 0.8f;
constexpr float kArrowSide = 0.1f;
// An axis that is not too close to a direction gives a side for it.
constexpr float kSideAxisLimit = 0.8f;

// A unit vector at right angles to the unit direction.
YxVector SideOf(const YxVector &iUnit) {
    const YxVector axes[] = {YxVector(1, 0, 0), YxVector(0, 1, 0), YxVector(0, 0, 1)};
    for (const YxVector &axis : axes)
        if (std::fabs(DotProduct(iUnit, axis)) < kSideAxisLimit)
            return Normalize(CrossProduct(iUnit, axis));
    return YxVector(0, 0, 0);
}

// The origin, the tip, and the two ends of the arrow head; a direction of
// length 0 leaves all four on the origin.
void AddArrow(std::vector<YxVector> &ioPoints, const YxVector &iOrigin, const YxVector &iDirection) {
    const float length = iDirection.Magnitude();
    YxVector back = iOrigin, side(0, 0, 0);
    if (length > 0.0f) {
        back = iOrigin + iDirection * kArrowBack;
        side = SideOf(iDirection * (1.0f / length)) * (kArrowSide * length);
    }
    ioPoints.insert(ioPoints.end(), {iOrigin, iOrigin + iDirection, back + side, back - side});
}

} // namespace

void ZMRenderManager::DrawAABB(ZM2_3D::ZMRenderContext *iContext, const YxBbox &iBox, DWORD iColor,
                               const YxMatrix *iTransform) {
    if (!iContext)
        return;
    iContext->SetTexture(nullptr);
    ZMDebugDraw::DrawBoxEdges(iContext, iBox, iColor, iTransform);
}

void ZMRenderManager::DrawNormal(ZM2_3D::ZMRenderContext *iContext, const YxRay &iRay, DWORD iColor,
                                 const YxMatrix *iTransform) {
    if (!iContext)
        return;
    iContext->SetTexture(nullptr);
    std::vector<YxVector> points;
    AddArrow(points, iRay.m_Origin, iRay.m_Direction);
    DrawWorld(iContext, YXPRIMITIVE_LINELIST, points, iColor, iTransform, {0, 1, 1, 2, 1, 3});
}

void ZMRenderManager::DrawPoint(ZM2_3D::ZMRenderContext *iContext, const YxVector &iPoint, DWORD iColor,
                                const YxMatrix *iTransform) {
    if (!iContext)
        return;
    iContext->SetTexture(nullptr);
    ZMDebugDraw::SetShapeStates(iContext);
    const YxVector x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    DrawWorld(iContext, YXPRIMITIVE_LINELIST,
              {iPoint - x, iPoint + x, iPoint - y, iPoint + y, iPoint - z, iPoint + z}, iColor, iTransform);
}

void ZMRenderManager::DrawPlane(ZM2_3D::ZMRenderContext *iContext, const YxPlane &iPlane,
                                const YxVector &iPoint, DWORD iColor, const YxMatrix *iTransform) {
    if (!iContext)
        return;
    iContext->SetTexture(nullptr);
    ZMDebugDraw::SetShapeStates(iContext);
    const YxVector &normal = iPlane.m_Normal;
    const YxVector foot = iPoint - normal * (DotProduct(normal, iPoint) + iPlane.m_D);
    std::vector<YxVector> points;
    AddArrow(points, foot, normal);
    // A square of the plane, as large as the normal is long, marked by its
    // diagonals.
    const float length = normal.Magnitude();
    const YxVector unit = length > 0.0f ? normal * (1.0f / length) : YxVector(0, 0, 0);
    const YxVector u = SideOf(unit) * length;
    const YxVector v = CrossProduct(unit, u);
    points.insert(points.end(), {foot + u + v, foot - u + v, foot - u - v, foot + u - v});
    DrawWorld(iContext, YXPRIMITIVE_LINELIST, points, iColor, iTransform, {0, 1, 1, 2, 1, 3, 4, 6, 5, 7});
}

void ZMRenderManager::DrawFrustum(ZM2_3D::ZMRenderContext *iContext, const YxFrustum &iFrustum, DWORD iColor,
                                  const YxMatrix *iTransform) {
    if (!iContext)
        return;
    iContext->SetTexture(nullptr);
    std::vector<YxVector> corners(8);
    iFrustum.ComputeVertices(corners.data());
    // Near corners 0 to 3, far corners 4 to 7 in the same order: one strip
    // over the twelve edges.
    DrawWorld(iContext, YXPRIMITIVE_LINESTRIP, corners, iColor, iTransform,
              {0, 4, 5, 1, 0, 3, 7, 4, 5, 6, 7, 3, 2, 6, 5, 1, 2});
}

void ZMRenderManager::DrawSphere(ZM2_3D::ZMRenderContext *iContext, const YxSphere &iSphere, DWORD iColor,
                                 const YxMatrix *iTransform, int iSubdivisions) {
    if (!iContext)
        return;
    iContext->SetTexture(nullptr);
    ZMDebugDraw::SetShapeStates(iContext);
    ZMDebugDraw::DrawCircles(iContext, iSphere, iSubdivisions, iColor, iTransform);
}

void ZMRenderManager::DrawParabolic(ZM2_3D::ZMRenderContext *iContext, const YxVector &iStart,
                                    const YxVector &iSpeed, const YxVector &iAcceleration, float iDrawingTime,
                                    int iSubdivisions, DWORD iColor, const YxMatrix *iTransform) {
    if (!iContext)
        return;
    iContext->SetTexture(nullptr);
    const int count = iSubdivisions + 2;
    if (count < 2)
        return;
    std::vector<YxVector> samples(count);
    for (int k = 0; k < count; ++k) {
        const float t = float(k) * iDrawingTime / float(count - 1);
        samples[k] = iStart + iSpeed * t + iAcceleration * (0.5f * t * t);
    }
    DrawWorld(iContext, YXPRIMITIVE_LINELIST, samples, iColor, iTransform);
}

void ZMRenderManager::DrawPoint2D(ZM2_3D::ZMRenderContext *iContext, const Yx2DVector &iPoint, DWORD iColor) {
    if (!iContext)
        return;
    iContext->SetTexture(nullptr);
    DrawScreen(iContext, YXPRIMITIVE_POINTLIST, {ScreenVertex{iPoint.x, iPoint.y, iColor}});
}

namespace {

std::vector<ScreenVertex> Corners(const YxRect &iRect, DWORD iColor) {
    return {{iRect.left, iRect.top, iColor},
            {iRect.right, iRect.top, iColor},
            {iRect.right, iRect.bottom, iColor},
            {iRect.left, iRect.bottom, iColor}};
}

} // namespace

void ZMRenderManager::DrawRectangle(ZM2_3D::ZMRenderContext *iContext, const YxRect &iRect, DWORD iColor) {
    if (!iContext)
        return;
    iContext->SetTexture(nullptr);
    DrawScreen(iContext, YXPRIMITIVE_LINESTRIP, Corners(iRect, iColor), {0, 1, 2, 3, 0});
}

void ZMRenderManager::DrawFillRectangle(ZM2_3D::ZMRenderContext *iContext, const YxRect &iRect,
                                        DWORD iColor) {
    if (!iContext)
        return;
    iContext->SetTexture(nullptr);
    DrawScreen(iContext, YXPRIMITIVE_TRIANGLEFAN, Corners(iRect, iColor));
}
