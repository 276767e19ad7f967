#pragma once
// The two screen-rectangle primitives of the font manager's queued
// rectangles: a filled quad and a border frame, in window pixels.

#include "engine/core/ZMTypes.h"
#include "foundation/geometry/YxGeometry.h"
#include "foundation/geometry/YxRect.h"

class ZMMaterial;
namespace ZM2_3D {
class ZMRenderContext;
}

// Flags 0: coloured vertices.
void ZMDrawScreenRectangle(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iColor, ZMMaterial *iMaterial,
                           const YxRect &iScreen, const YxRect &iUV, ZMDWORD iFlags);
// A border of width iBorder inside the rectangle.
void ZMDrawScreenFrame(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iColor, ZMMaterial *iMaterial,
                       const YxRect &iScreen, float iBorder);
