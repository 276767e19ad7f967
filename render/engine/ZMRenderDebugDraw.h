#pragma once
// The drawing steps the render manager's debug drawing shares: vertices of
// one colour in 3D, coloured vertices on the screen, the render states the
// overlays and the solid shapes draw with, and the box and circle outlines.

#include "rasterizers/common/ZMRasterizerTypes.h"
#include "render/engine/ZMRenderContext.h"

#include <vector>

namespace ZMDebugDraw {

struct ScreenVertex {
    float x = 0.0f;
    float y = 0.0f;
    DWORD color = 0;
};

// The points in the transform's space (the identity for null), every vertex
// of the colour; without indices the points are drawn in order.
BOOL DrawWorld(ZM2_3D::ZMRenderContext *iContext, YXPRIMITIVETYPE iType, const std::vector<YxVector> &iPoints,
               DWORD iColor, const YxMatrix *iTransform, const std::vector<WORD> &iIndices = {});
// Screen positions at depth 0, the world matrix the identity.
BOOL DrawScreen(ZM2_3D::ZMRenderContext *iContext, YXPRIMITIVETYPE iType,
                const std::vector<ScreenVertex> &iVertices, const std::vector<WORD> &iIndices = {});

// Over the scene: solid, unlit by specular, unblended, without fog, tested
// against depth without writing it, no culling, Gouraud; stage 0 without a
// texture.
void SetOverlayStates(ZM2_3D::ZMRenderContext *iContext);
// The states of the solid debug shapes (points, planes, spheres, boxes of
// the object information).
void SetShapeStates(ZM2_3D::ZMRenderContext *iContext);

// The 12 edges of the box: a strip over 9 of them and three lines.
void DrawBoxEdges(ZM2_3D::ZMRenderContext *iContext, const YxBbox &iBox, DWORD iColor,
                  const YxMatrix *iTransform);
// Circles of the sphere's radius in the xy, yz and zx planes, each a strip of
// n vertices, the last on the first; nothing for n below 2.
void DrawCircles(ZM2_3D::ZMRenderContext *iContext, const YxSphere &iSphere, int iSubdivisions, DWORD iColor,
                 const YxMatrix *iTransform);

DWORD ToArgb(float iRed, float iGreen, float iBlue, float iAlpha);

} // namespace ZMDebugDraw
