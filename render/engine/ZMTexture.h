#pragma once
// A texture (class ZMCID_TEXTURE): an image that can be drawn, kept as the
// slots of its bitmap in system memory, with a copy in video memory made
// through a rasterizer context.
//
// This is the least form its users need until the texture's own drawing
// is built: the bitmap and the operations on the video-memory copy, of which
// there is none yet (locking it fails, freeing and reading it back do
// nothing). The render engine registers the class without a creation
// function until then.

#include "engine/core/ZMBeObject.h"
#include "engine/core/ZMBitmapData.h"

namespace ZM2_3D {
class ZMRenderContext;
}

class ZMTexture : public ZMBeObject {
public:
    ZM_DECLARE_CLASS(ZMTexture)

    explicit ZMTexture(ZMContext *iContext = nullptr, const char *iName = nullptr);

    // Binds the video-memory copy on the stage: 0 when there is none (the
    // stage is left without a texture), 2 when the texture set the alpha
    // test itself.
    virtual int SetAsCurrent(ZM2_3D::ZMRenderContext *iContext, BOOL iClamp, int iStage);
    // Deletes the video-memory copy; FALSE when there was none.
    virtual BOOL FreeVideoMemory();
    // The bitmap's description (ZMBitmapData::GetImageDesc).
    virtual BOOL GetSystemTextureDesc(YxImageDesc &oDesc);
    // The video-memory image of a mipmap level, for the lock flags (2 reads);
    // FALSE without a video-memory copy.
    virtual BOOL LockVideoMemory(YxImageDesc &oDesc, int iMipLevel = 0, ZMDWORD iFlags = 0);
    virtual void UnlockVideoMemory(int iMipLevel = 0);
    // Reads the video-memory copy back into the current slot; FALSE without one.
    virtual BOOL VideoToSystemMemory();

    ZMBitmapData &GetBitmapData() { return m_Bitmap; }

private:
    ZMBitmapData m_Bitmap;
};
