#pragma once
// The skin of a 3D entity, as the entity's drawing and boxes call it: it
// brings the current mesh's vertices to the bones, may hand the blending to
// the graphics driver, and encloses the bones. A new skin has no bones: it
// moves nothing and encloses nothing.

#include "foundation/YxTypes.h"
#include "foundation/geometry/YxGeometry.h"

class ZM3dEntity;
class ZMRasterizerContext;
namespace ZM2_3D {
class ZMRenderContext;
}

class ZMSkin {
public:
    virtual ~ZMSkin() = default;

    // FALSE when the mesh was left as it was. A null render context: no drawing follows.
    virtual BOOL UpdateMesh(ZM3dEntity *, ZM2_3D::ZMRenderContext *) { return FALSE; }
    // The rasterizer's blending states for the entity's next draw.
    virtual void SetupDriverBlending(ZMRasterizerContext *, ZM3dEntity *) {}
    // The bones' box in the entity's frame; empty without bones.
    virtual YxBbox BoneBox(ZM3dEntity *) { return YxBbox(); }

    static void *operator new(size_t iSize);
    static void operator delete(void *iBlock, size_t iSize);
};
