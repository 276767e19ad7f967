#pragma once
// A 3D entity for scene-graph and picking tests, standing in for what
// entities will draw: its box is the local box it is given (a user box),
// it is to be rendered whenever it is visible, mesh or not, and its ray
// intersection is the box's. Each Render call goes to the log it was given
// with its flags; when a colour is set it also draws the front face of its
// box (two triangles facing -z, unlit) through the rasterizer context, and
// like a drawn entity it hands its screen extents to the render context.

#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZM3dEntity.h"

#include <vector>

class ZMTestSceneEntity;

struct ZMTestRenderCall {
    ZMTestSceneEntity *Entity = nullptr;
    ZMDWORD Flags = 0;
};
using ZMTestRenderLog = std::vector<ZMTestRenderCall>;

class ZMTestSceneEntity : public ZM3dEntity {
public:
    ZMTestSceneEntity(ZMContext *iContext, const char *iName, ZMTestRenderLog *iLog);

    // In a block of the context's memory manager, as the class registry
    // allocates: the context destroys what is left.
    static ZMTestSceneEntity *Create(ZMContext *iContext, const char *iName, ZMTestRenderLog *iLog = nullptr);

    // The local box; the entity is placed with SetPosition and the like.
    void SetBox(const YxVector &iMin, const YxVector &iMax);
    // Non-zero: Render draws the box's front face in that ARGB colour.
    void SetColor(DWORD iColor) { m_Color = iColor; }

    BOOL NeedsRendering() override;
    BOOL Render(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags) override;
    // The nearest crossing of the box by the ray from iPos1 towards iPos2.
    int RayIntersection(const YxVector *iPos1, const YxVector *iPos2, YxIntersectionDesc *oDesc,
                        ZM3dEntity *iReference = nullptr,
                        ZM_RAYINTERSECTION iOptions = ZMRAYINTERSECTION_DEFAULT) override;

private:
    void DrawFrontFace(ZM2_3D::ZMRenderContext *iContext);

    ZMTestRenderLog *m_Log;
    DWORD m_Color = 0;
};
