// A material made the current one of a rasterizer context.
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderContext.h"

// Sends the material's colours and its depth, blending, alpha test and culling states to the
// rasterizer context of iRenderContext, walking a table of state and value pairs. Texture 0 is
// then set on iTextureStage, so no texture stays bound there. A null render context or rasterizer
// context ends the call with nothing changed.
void ZMMaterial::SetAsCurrent(ZM2_3D::ZMRenderContext *iRenderContext, BOOL, int iTextureStage) {
    ZMRasterizerContext *raster = iRenderContext ? iRenderContext->GetRasterizerContext() : nullptr;
    if (!raster)
        return;
    raster->SetMaterial(&m_Material);
    const DWORD states[][2] = {
        {YXRENDERSTATE_ZWRITEENABLE, DWORD(ZWriteEnabled())},
        {YXRENDERSTATE_ZFUNC, DWORD(GetZFunc())},
        {YXRENDERSTATE_ALPHABLENDENABLE, DWORD(AlphaBlendEnabled())},
        {YXRENDERSTATE_SRCBLEND, DWORD(m_SourceBlend)},
        {YXRENDERSTATE_DESTBLEND, DWORD(m_DestBlend)},
        {YXRENDERSTATE_ALPHATESTENABLE, DWORD(AlphaTestEnabled())},
        {YXRENDERSTATE_ALPHAREF, m_AlphaRef},
        {YXRENDERSTATE_ALPHAFUNC, DWORD(GetAlphaFunc())},
        {YXRENDERSTATE_CULLMODE, DWORD(IsTwoSided() ? YXCULL_NONE : YXCULL_CCW)},
    };
    for (const auto &state : states)
        raster->SetRenderState(state[0], state[1]);
    raster->SetTexture(0, iTextureStage);
}
