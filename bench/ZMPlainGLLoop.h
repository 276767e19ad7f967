#pragma once
// What the plain GL loops of the frame benchmarks share: the GL state they
// draw with after a frame of the engine, and each entity's model-view.

#include "foundation/math/YxMatrix.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "rasterizers/opengl/ZMGLEntryPoints.h"
#include "render/engine/ZMMaterial.h"

// The engine's draws may leave buffers bound and arrays enabled: the plain
// loop draws from client memory with positions and colours only.
inline void UseClientArrays(const ZMGLEntryPoints &iGL) {
    if (iGL.HasBufferObjects()) {
        iGL.BindBuffer(GL_ARRAY_BUFFER, 0);
        iGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    GLint units = 1;
    if (iGL.ClientActiveTexture)
        glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    for (GLint unit = units - 1; unit >= 0; --unit) {
        if (iGL.ClientActiveTexture)
            iGL.ClientActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_SECONDARY_COLOR_ARRAY_EXT);
    glDisable(GL_LIGHTING);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
}

// The engine's frame ends in the states of what it draws last, not in those
// its meshes draw with: the plain loop draws in the depth and cull states of
// the meshes' material, set as the material sets them, so that both sides
// rasterize alike (depth writes, back faces culled).
inline void UseMaterialStates(ZMRasterizerContext *iRaster, const ZMMaterial &iMaterial) {
    iRaster->SetRenderState(YXRENDERSTATE_ZENABLE, 1);
    iRaster->SetRenderState(YXRENDERSTATE_ZWRITEENABLE, iMaterial.ZWriteEnabled());
    iRaster->SetRenderState(YXRENDERSTATE_ZFUNC, iMaterial.GetZFunc());
    iRaster->SetRenderState(YXRENDERSTATE_CULLMODE, iMaterial.IsTwoSided() ? YXCULL_NONE : YXCULL_CCW);
}

// What GL's model-view is for the entity: world then view, with view y and
// z negated (GL looks down -z where the engine looks down +z).
inline void LoadModelView(const YxMatrix &iView, const YxMatrix &iWorld) {
    YxMatrix modelView;
    Yx3DMultiplyMatrix(modelView, iView, iWorld);
    for (int row = 0; row < 4; ++row) {
        modelView[row][1] = -modelView[row][1];
        modelView[row][2] = -modelView[row][2];
    }
    glLoadMatrixf(&modelView[0][0]);
}
