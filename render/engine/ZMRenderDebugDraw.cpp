/*
 * Fills the vertex structure handed out by the render context with positions and colours and
 * issues one primitive from it, either in a given space or directly in screen coordinates.
 * DrawWorld and DrawScreen take the same steps: reject empty input, request the structure, write
 * both streams, set the world matrix, then end in the Draw helper, which adds the indices if there
 * are some. The box and circle outlines compute points and pass them to DrawWorld. Render states
 * are set apart from the drawing, so a caller picks a state set first and the primitives that
 * follow use what the context then holds.
 */
#include "render/engine/ZMRenderDebugDraw.h"

#include "foundation/containers/YxStrided.h"
#include "foundation/math/YxColor.h"
#include "rasterizers/common/YxVertexFormat.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ZMDebugDraw {

namespace {

constexpr DWORD kWorldVertexFlags = YXVD_POSITIONS | YXVD_CLIP | YXVD_COLORS;
// Without YXVD_POSITIONS the positions are four floats already on the screen.
constexpr DWORD kScreenVertexFlags = YXVD_CLIP | YXVD_COLORS;

BOOL Draw(ZM2_3D::ZMRenderContext *iContext, YXPRIMITIVETYPE iType, YxPrimitiveData *iData,
          const std::vector<WORD> &iIndices) {
    // Null indices with a count of 0 tell the context to take the vertices as they come. An index
    // is a WORD, so an indexed draw can address vertices 0 to 65535 at most.
    if (iIndices.empty())
        return iContext->DrawPrimitive(iType, nullptr, 0, iData);
    WORD *indices = iContext->GetDrawPrimitiveIndices(int(iIndices.size()));
    if (!indices)
        return FALSE;
    std::copy(iIndices.begin(), iIndices.end(), indices);
    return iContext->DrawPrimitive(iType, indices, int(iIndices.size()), iData);
}

void SetStates(ZM2_3D::ZMRenderContext *iContext, std::initializer_list<std::pair<DWORD, DWORD>> iStates) {
    for (const auto &[state, value] : iStates)
        iContext->SetState(state, value);
}

} // namespace

BOOL DrawWorld(ZM2_3D::ZMRenderContext *iContext, YXPRIMITIVETYPE iType, const std::vector<YxVector> &iPoints,
               DWORD iColor, const YxMatrix *iTransform, const std::vector<WORD> &iIndices) {
    // Callers may pass an empty list, for instance from a mesh without vertices, so it ends here
    // before a structure is requested for 0 vertices.
    if (iPoints.empty())
        return FALSE;
    YxPrimitiveData *data = iContext->GetDrawPrimitiveStructure(kWorldVertexFlags, int(iPoints.size()));
    if (!data)
        return FALSE;
    for (int i = 0; i < int(iPoints.size()); ++i) {
        // Each stream has its own pointer and stride, so the writes hold whether the streams are
        // packed or interleaved.
        YxStridedWrite(data->Positions.Ptr, data->Positions.Stride, i, iPoints[i]);
        YxStridedWrite(data->Colors.Ptr, data->Colors.Stride, i, iColor);
    }
    // Set on every call, also for a null transform, because the context would otherwise still hold
    // the matrix of an earlier draw. It is not restored afterwards.
    iContext->SetWorldTransformationMatrix(iTransform ? *iTransform : YxMatrix::Identity());
    return Draw(iContext, iType, data, iIndices);
}

BOOL DrawScreen(ZM2_3D::ZMRenderContext *iContext, YXPRIMITIVETYPE iType,
                const std::vector<ScreenVertex> &iVertices, const std::vector<WORD> &iIndices) {
    if (iVertices.empty())
        return FALSE;
    YxPrimitiveData *data = iContext->GetDrawPrimitiveStructure(kScreenVertexFlags, int(iVertices.size()));
    if (!data)
        return FALSE;
    for (int i = 0; i < int(iVertices.size()); ++i) {
        YxStridedWrite(data->Positions.Ptr, data->Positions.Stride, i,
                       YxVector4(iVertices[i].x, iVertices[i].y, 0.0f, 1.0f));
        YxStridedWrite(data->Colors.Ptr, data->Colors.Stride, i, iVertices[i].color);
    }
    iContext->SetWorldTransformationMatrix(YxMatrix::Identity());
    return Draw(iContext, iType, data, iIndices);
}

// These states stay on the context after the call. Lighting and alpha test are not touched here,
// whereas SetShapeStates sets both.
void SetOverlayStates(ZM2_3D::ZMRenderContext *iContext) {
    SetStates(iContext, {{YXRENDERSTATE_FILLMODE, YXFILL_SOLID},
                         {YXRENDERSTATE_SPECULARENABLE, 0},
                         {YXRENDERSTATE_ALPHABLENDENABLE, 0},
                         {YXRENDERSTATE_FOGENABLE, 0},
                         {YXRENDERSTATE_ZWRITEENABLE, 0},
                         {YXRENDERSTATE_CULLMODE, YXCULL_NONE},
                         {YXRENDERSTATE_ZENABLE, 1},
                         {YXRENDERSTATE_SHADEMODE, YXSHADE_GOURAUD}});
    iContext->SetTexture(nullptr);
}

// Fog and the texture are not touched here, so after SetOverlayStates the shapes still draw
// without either. Compared with that set, depth writes, counter-clockwise culling and flat shading
// are switched on.
void SetShapeStates(ZM2_3D::ZMRenderContext *iContext) {
    SetStates(iContext, {{YXRENDERSTATE_LIGHTING, 0},
                         {YXRENDERSTATE_SPECULARENABLE, 0},
                         {YXRENDERSTATE_ALPHATESTENABLE, 0},
                         {YXRENDERSTATE_CULLMODE, YXCULL_CCW},
                         {YXRENDERSTATE_FILLMODE, YXFILL_SOLID},
                         {YXRENDERSTATE_SHADEMODE, YXSHADE_FLAT},
                         {YXRENDERSTATE_ALPHABLENDENABLE, 0},
                         {YXRENDERSTATE_ZENABLE, 1},
                         {YXRENDERSTATE_ZWRITEENABLE, 1}});
}

void DrawBoxEdges(ZM2_3D::ZMRenderContext *iContext, const YxBbox &iBox, DWORD iColor,
                  const YxMatrix *iTransform) {
    // Corner k takes the maximum x for bit 2, y for bit 1, z for bit 0.
    std::vector<YxVector> corners(8);
    // For example k = 5 is binary 101 and gives maximum x, minimum y, maximum z. The index lists
    // below depend on this numbering.
    for (int k = 0; k < 8; ++k)
        corners[k] = YxVector((k & 4) ? iBox.Max.x : iBox.Min.x, (k & 2) ? iBox.Max.y : iBox.Min.y,
                              (k & 1) ? iBox.Max.z : iBox.Min.z);
    // Round the minimum-z face, up one side, round the maximum-z face; the
    // three sides left are lines.
    DrawWorld(iContext, YXPRIMITIVE_LINESTRIP, corners, iColor, iTransform, {0, 4, 6, 2, 0, 1, 5, 7, 3, 1});
    // The strip covered 0-4, 4-6, 6-2, 2-0, 0-1, 1-5, 5-7, 7-3 and 3-1. The pairs left differ in
    // bit 0 alone, so they are the remaining edges along z.
    DrawWorld(iContext, YXPRIMITIVE_LINELIST, corners, iColor, iTransform, {4, 5, 6, 7, 2, 3});
}

void DrawCircles(ZM2_3D::ZMRenderContext *iContext, const YxSphere &iSphere, int iSubdivisions, DWORD iColor,
                 const YxMatrix *iTransform) {
    // One vertex would divide by zero in the angle below, and none would leave nothing to draw.
    if (iSubdivisions < 2)
        return;
    const YxVector &c = iSphere.m_Center;
    const float r = iSphere.m_Radius;
    for (int plane = 0; plane < 3; ++plane) {
        std::vector<YxVector> points(iSubdivisions);
        for (int k = 0; k < iSubdivisions; ++k) {
            // Dividing by n - 1 puts the last vertex at the full turn, which closes the strip.
            // With n = 5 the angles are 0, 90, 180, 270 and 360 degrees, so the outline is a
            // square of 4 segments.
            const float angle = 2.0f * std::numbers::pi_v<float> * float(k) / float(iSubdivisions - 1);
            const float a = r * std::cos(angle), b = r * std::sin(angle);
            points[k] = plane == 0   ? YxVector(c.x + a, c.y + b, c.z)
                        : plane == 1 ? YxVector(c.x, c.y + a, c.z + b)
                                     : YxVector(c.x + b, c.y, c.z + a);
        }
        DrawWorld(iContext, YXPRIMITIVE_LINESTRIP, points, iColor, iTransform);
    }
}

DWORD ToArgb(float iRed, float iGreen, float iBlue, float iAlpha) {
    return YxColor(iRed, iGreen, iBlue, iAlpha).GetRGBA();
}

} // namespace ZMDebugDraw
