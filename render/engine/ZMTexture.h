#pragma once
// A texture (class ZMCID_TEXTURE): an image that can be drawn, kept as the
// slots of its bitmap in system memory, with a device copy of the current
// slot made through a rasterizer context. The texture decides when that
// copy must be made again (a new size, mipmap mode or video format) or
// uploaded again (a modified bitmap), in which pixel format and with which
// mipmaps; it loads images, movies and special DDS files, and saves and
// loads itself in state chunks.

#include "engine/core/ZMBeObject.h"
#include "engine/core/ZMBitmapData.h"
#include "foundation/containers/XArray.h"
#include "render/engine/ZMRenderClassIds.h"

class ZMRasterizerContext;
struct ZMTextureDesc;
struct YxRect;

namespace ZM2_3D {
class ZMRenderContext;
}

class ZMTexture : public ZMBeObject {
public:
    // The object typed as this class when it is one or derives from it, else null.
    static ZMTexture *Cast(ZMObject *iO) {
        return ZMIsChildClassOf(iO, ZMCID_TEXTURE) ? static_cast<ZMTexture *>(iO) : nullptr;
    }
    ZM_DECLARE_CLASS(ZMTexture)

    // Takes an object index from the context's render manager, and the
    // manager's default video format and system caching.
    explicit ZMTexture(ZMContext *iContext = nullptr, const char *iName = nullptr);
    ~ZMTexture() override;

    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    // -1 without a chunk.
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    int GetMemoryOccupation() override;
    ZMERROR CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) override;

    // An image without pixels to copy in the slot; a new size frees the
    // device copy.
    virtual int Create(int iWidth, int iHeight, int iBpp = 32, int iSlot = 0);
    // The name goes through the path manager; 0 on failure.
    virtual int LoadImage(const char *iFileName, int iSlot = 0);
    virtual int LoadMovie(const char *iMovieName);
    // Binds the device copy on the stage: 0 when there is none (the stage
    // is left without a texture), 2 when the texture set the alpha test
    // itself (a transparent bitmap), 1 otherwise.
    virtual int SetAsCurrent(ZM2_3D::ZMRenderContext *iContext, BOOL iClamp, int iStage);
    // Uploads the bitmap into the existing device copy.
    virtual BOOL Restore(BOOL iClamp);
    // Makes the device copy and uploads into it.
    virtual BOOL SystemToVideoMemory(ZM2_3D::ZMRenderContext *iContext, BOOL iClamp = FALSE);
    // Deletes the device copy; FALSE when there was none.
    virtual BOOL FreeVideoMemory();
    virtual BOOL IsInVideoMemory();
    // Copies the frame buffer of the render context into the device copy.
    virtual BOOL CopyContext(ZM2_3D::ZMRenderContext *iContext, const YxRect *iSource,
                             const YxRect *iDestination, int iCubeFace = 0);
    // Any non-zero count asks for every level; TRUE.
    virtual BOOL UseMipmap(int iCount = -1);
    // -1 before the device said how many levels it made, 0 for none.
    virtual int GetMipmapCount();
    virtual BOOL GetVideoTextureDesc(YxImageDesc &oDesc);
    // UNKNOWN_PF without a device copy.
    virtual YX_PIXELFORMAT GetVideoPixelFormat();
    // The bitmap's description (ZMBitmapData::GetImageDesc).
    virtual BOOL GetSystemTextureDesc(YxImageDesc &oDesc);
    // Levels below the top one that the owner draws itself, each a 32-bit
    // image of its own; FALSE unless the bitmap is one image with sides
    // that are powers of two.
    virtual BOOL SetUserMipMapMode(BOOL iOn);
    virtual BOOL GetUserMipMapLevel(int iLevel, YxImageDesc &oDesc);
    virtual int GetRstTextureIndex();
    // The device image of a mipmap level, for the lock flags (2 reads);
    // FALSE without a device copy.
    virtual BOOL LockVideoMemory(YxImageDesc &oDesc, int iMipLevel = 0, ZMDWORD iFlags = 0);
    virtual void UnlockVideoMemory(int iMipLevel = 0);
    // Reads the device copy back into the current slot; FALSE without one.
    virtual BOOL VideoToSystemMemory();
    // Null without a device copy.
    virtual ZMTextureDesc *GetDeviceTextureData();
    // Makes sure an up-to-date device copy exists; FALSE when none can.
    virtual BOOL EnsureVideoMemory(ZM2_3D::ZMRenderContext *iContext, BOOL iClamp = FALSE);

    ZMBitmapData &GetBitmapData() { return m_Bitmap; }
    // The rasterizer context that holds the device copy, or null.
    ZMRasterizerContext *GetRasterizerContext() const { return m_RasterizerContext; }
    // Called when that rasterizer context goes away: its objects went with it.
    void ForgetRasterizerContext() { m_RasterizerContext = nullptr; }
    YX_PIXELFORMAT GetDesiredVideoFormatCopy() const { return m_DesiredVideoFormat; }

    // Whether a file holds an image only the rasterizer's own loading can
    // read (floating-point, cube or volume DDS), read through the path
    // manager for archive names.
    static BOOL IsSpecialDDSFile(ZMContext *iContext, const char *iFileName);

private:
    BOOL ClampCounts(ZMRasterizerContext *iRaster) const;
    int DeviceMipmapCount() const;
    BOOL KeepsDeviceCopy(ZMTextureDesc *iDevice, BOOL iNeedsAlpha) const;
    void DescribeFormat(ZMTextureDesc &ioDesc, ZMRasterizerContext *iRaster, BOOL iClamp) const;
    BOOL LoadDeferredSlots();
    BOOL RestoreCubeMap(ZMTextureDesc *iDevice);
    BOOL RestoreSlot(ZMTextureDesc *iDevice, BOOL iClamp);
    BOOL UploadSlot(YxImageDesc &ioImage, ZMTextureDesc *iDevice);
    void LoadSpecialFile(const char *iFileName);
    int EnsureWithPlayerContext();
    void FreeUserLevels();
    int LoadStateBlock(ZMStateChunk *iChunk, int iSize);
    void LoadOlderLayout(ZMStateChunk *iChunk);
    void SetStoredSaveOptions(DWORD iStored);
    void LoadSaveFormat(ZMStateChunk *iChunk);
    void LoadUserLevels(ZMStateChunk *iChunk);
    void SaveStateBlock(ZMStateChunk *iChunk);
    void SetDesiredFormats(YX_PIXELFORMAT iFormat);

    ZMBitmapData m_Bitmap;
    YX_PIXELFORMAT m_DesiredVideoFormat = UNKNOWN_PF;
    ZMRasterizerContext *m_RasterizerContext = nullptr;
    int m_MipmapCount = -1;
    DWORD m_ObjectIndex = 0;
    XArray<YxImageDesc *> *m_UserLevels = nullptr;
};
