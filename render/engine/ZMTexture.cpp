#include "render/engine/ZMTexture.h"

#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMRenderChunks.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"

ZM_DEFINE_CLASS(ZMTexture, ZMCID_TEXTURE, "Texture");

void ZMTexture::Register() {}

ZMTexture::ZMTexture(ZMContext *iContext, const char *iName)
    : ZMBeObject(iContext, iName), m_Bitmap(iContext) {}

ZMStateChunk *ZMTexture::Save(ZMFile *iFile, ZMDWORD iFlags) {
    return ZMWrapStateChunk(ZMBeObject::Save(iFile, iFlags), m_ClassID, iFile, GetClassID() == m_ClassID);
}

BOOL ZMTexture::Create(int iWidth, int iHeight, int iBpp, int iSlot) {
    return m_Bitmap.CreateImage(iWidth, iHeight, iBpp, iSlot);
}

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
