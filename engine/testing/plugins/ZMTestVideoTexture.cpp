/*
 * Answers video-memory calls from a vector of width times height pixels and counts them.
 */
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
    // A refused lock is not counted and leaves oDesc alone.
    if (!lockable)
        return FALSE;
    ++locks;
    // The description points into videoMemory, so writes through it change the vector, which must
    // not be resized while the description is in use.
    oDesc = YxMakeImageDesc(_32_ARGB8888, m_Width, m_Height, reinterpret_cast<BYTE *>(videoMemory.data()));
    return TRUE;
}

void ZMTestVideoTexture::UnlockVideoMemory(int) {
    ++unlocks;
}

BOOL ZMTestVideoTexture::VideoToSystemMemory() {
    ++readBackCalls;
    return TRUE;
}
