#pragma once
// A texture whose video memory is an image of its own (32-bit ARGB, of the
// size given), so that it can be locked, and that counts the calls of the
// video-memory operations. Made in a block of the context's memory, as
// class creation functions make objects: the context releases what is left.

#include "render/engine/ZMTexture.h"

#include <vector>

class ZMTestVideoTexture : public ZMTexture {
public:
    ZMTestVideoTexture(ZMContext *iContext, int iWidth, int iHeight);
    static ZMTestVideoTexture *Create(ZMContext *iContext, int iWidth, int iHeight);

    BOOL FreeVideoMemory() override;
    BOOL LockVideoMemory(YxImageDesc &oDesc, int iMipLevel = 0, ZMDWORD iFlags = 0) override;
    void UnlockVideoMemory(int iMipLevel = 0) override;
    BOOL VideoToSystemMemory() override;

    // The video-memory pixels, row after row.
    std::vector<ZMDWORD> videoMemory;
    BOOL lockable = TRUE;
    int freeCalls = 0;
    int readBackCalls = 0;
    int locks = 0;
    int unlocks = 0;

private:
    int m_Width, m_Height;
};
