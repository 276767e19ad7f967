#include "render/entities/ZM3dEntity.h"

// The least drawing step, until entities draw their meshes: classes that
// keep something up to date before they are drawn (grids) run it here.
BOOL ZM3dEntity::Render(ZM2_3D::ZMRenderContext *, ZMDWORD) {
    return TRUE;
}
