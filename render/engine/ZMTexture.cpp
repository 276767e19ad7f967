#include "render/engine/ZMTexture.h"

#include "render/engine/ZMRenderClassIds.h"

ZM_DEFINE_CLASS(ZMTexture, ZMCID_TEXTURE, "Texture");

void ZMTexture::Register() {}

ZMTexture::ZMTexture(ZMContext *iContext, const char *iName)
    : ZMBeObject(iContext, iName), m_Bitmap(iContext) {}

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
