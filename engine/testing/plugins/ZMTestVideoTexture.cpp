#include "engine/testing/plugins/ZMTestVideoTexture.h"

#include "engine/core/ZMContext.h"

ZMTestVideoTexture::ZMTestVideoTexture(ZMContext *iContext, int iWidth, int iHeight)
    : ZMTexture(iContext), videoMemory(size_t(iWidth) * size_t(iHeight)), m_Width(iWidth), m_Height(iHeight) {
}

ZMTestVideoTexture *ZMTestVideoTexture::Create(ZMContext *iContext, int iWidth, int iHeight) {
    void *block = ZMAllocateObjectBlock(iContext, sizeof(ZMTestVideoTexture));
    return new (block) ZMTestVideoTexture(iContext, iWidth, iHeight);
}

BOOL ZMTestVideoTexture::FreeVideoMemory() {
    ++freeCalls;
    return TRUE;
}

BOOL ZMTestVideoTexture::LockVideoMemory(YxImageDesc &oDesc, int, ZMDWORD) {
    if (!lockable)
        return FALSE;
    ++locks;
    oDesc.Width = m_Width;
    oDesc.Height = m_Height;
    oDesc.BitsPerPixel = 32;
    oDesc.BytesPerLine = m_Width * 4;
    oDesc.AlphaMask = 0xFF000000;
    oDesc.RedMask = 0xFF0000;
    oDesc.GreenMask = 0xFF00;
    oDesc.BlueMask = 0xFF;
    oDesc.Image = reinterpret_cast<BYTE *>(videoMemory.data());
    return TRUE;
}

void ZMTestVideoTexture::UnlockVideoMemory(int) {
    ++unlocks;
}

BOOL ZMTestVideoTexture::VideoToSystemMemory() {
    ++readBackCalls;
    return TRUE;
}
