#include "render/engine/ZMTexture.h"

#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"

ZM_DEFINE_CLASS(ZMTexture, ZMCID_TEXTURE, "Texture");

void ZMTexture::Register() {}

ZMTexture::ZMTexture(ZMContext *iContext, const char *iName)
    : ZMBeObject(iContext, iName), m_Bitmap(iContext) {}

int ZMTexture::SetAsCurrent(ZM2_3D::ZMRenderContext *iContext, BOOL, int iStage) {
    if (ZMRasterizerContext *raster = iContext ? iContext->GetRasterizerContext() : nullptr)
        raster->SetTexture(0, iStage);
    return 0;
}

BOOL ZMTexture::FreeVideoMemory() {
    return FALSE;
}

BOOL ZMTexture::GetSystemTextureDesc(YxImageDesc &oDesc) {
    return m_Bitmap.GetImageDesc(oDesc);
}

BOOL ZMTexture::LockVideoMemory(YxImageDesc &, int, ZMDWORD) {
    return FALSE;
}

void ZMTexture::UnlockVideoMemory(int) {}

BOOL ZMTexture::VideoToSystemMemory() {
    return FALSE;
}
