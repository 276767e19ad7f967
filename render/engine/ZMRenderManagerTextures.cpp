// What the render manager does to every texture's device copy.
#include "engine/core/ZMContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/engine/ZMTexture.h"

void ZMRenderManager::FlushTextures() {
    if (m_Settings.DisableTexturesFlushing)
        return;
    const XObjectPointerArray &textures = m_Context->GetObjectListByType(ZMCID_TEXTURE, FALSE);
    for (int i = 0; i < textures.Size(); ++i)
        static_cast<ZMTexture *>(textures[i])->FreeVideoMemory();
}

void ZMRenderManager::ForgetRasterizerContext(ZMRenderContext *iRenderContext) {
    ZMRasterizerContext *raster =
        iRenderContext ? static_cast<ZM2_3D::ZMRenderContext *>(iRenderContext)->GetRasterizerContext()
                       : nullptr;
    if (!raster)
        return;
    const XObjectPointerArray &textures = m_Context->GetObjectListByType(ZMCID_TEXTURE, TRUE);
    for (int i = 0; i < textures.Size(); ++i) {
        ZMTexture *texture = static_cast<ZMTexture *>(textures[i]);
        if (texture->GetRasterizerContext() == raster)
            texture->ForgetRasterizerContext();
    }
}
