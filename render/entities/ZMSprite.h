#pragma once
// The sprite (class ZMCID_SPRITE): a 2D entity showing an image of its own
// instead of a material. The image slots (or a movie) live in system memory
// in the sprite's bitmap; the current slot is uploaded on demand as a sprite
// object of the rasterizer (the video copy, in one rasterizer context at a
// time) and drawn with the rasterizer's sprite drawing under the sprite's
// render options: alpha test, blending, filtering, colour modulation, and
// the colour key. Its source rectangle is in image pixels.

#include "engine/core/ZMBitmapData.h"
#include "foundation/math/YxColor.h"
#include "rasterizers/common/ZMRasterizerObjects.h"
#include "rasterizers/common/ZMRasterizerTypes.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM2dEntity.h"

class ZMMovieReader;
class ZMRasterizerContext;
struct ZMBitmapProperties;

class ZMSprite : public ZM2dEntity {
public:
    // The object typed as this class when it is one or derives from it, else null.
    static ZMSprite *Cast(ZMObject *iO) {
        return ZMIsChildClassOf(iO, ZMCID_SPRITE) ? static_cast<ZMSprite *>(iO) : nullptr;
    }
    ZM_DECLARE_CLASS(ZMSprite)
    static const char *GetDependencies(int, int) { return nullptr; }
    static int GetDependenciesCount(int) { return 0; }

    explicit ZMSprite(ZMContext *iContext = nullptr, const char *iName = nullptr);
    // Gives the sprite object index back.
    ~ZMSprite() override;

    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    int GetMemoryOccupation() override;
    ZMERROR CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) override;
    // The current image at the extents of this frame.
    ZMERROR Draw(ZM2_3D::ZMRenderContext *iRenderContext) override;
    // The rectangle takes the image's size, the children staying where they are.
    void RestoreInitialSize() override;

    // Images. A change of the image's size drops the video copy.
    virtual BOOL Create(int iWidth, int iHeight, int iBpp = 32, int iSlot = 0);
    // The file name is kept for the slot even when it cannot be read.
    virtual BOOL LoadImage(const char *iName, int iSlot = 0);
    virtual BOOL SaveImage(const char *iName, int iSlot = 0, BOOL iUseFormat = FALSE) {
        return m_Bitmap.SaveImage(iName, iSlot, iUseFormat);
    }
    virtual BOOL LoadMovie(const char *iName, int iWidth = 0, int iHeight = 0, int iBpp = 16);
    virtual const char *GetMovieFileName() { return m_Bitmap.GetMovieFileName(); }
    virtual ZMMovieReader *GetMovieReader() { return m_Bitmap.GetMovieReader(); }
    virtual BYTE *LockSurfacePtr(int iSlot = -1) { return m_Bitmap.LockSurfacePtr(iSlot); }
    // Marks the system copy as modified: the next draw uploads it.
    virtual BOOL ReleaseSurfacePtr(int iSlot = -1);
    virtual const char *GetSlotFileName(int iSlot) { return m_Bitmap.GetSlotFileName(iSlot); }
    virtual BOOL SetSlotFileName(int iSlot, const char *iName) {
        return m_Bitmap.SetSlotFileName(iSlot, iName);
    }
    virtual int GetWidth() { return m_Bitmap.GetWidth(); }
    virtual int GetHeight() { return m_Bitmap.GetHeight(); }
    virtual int GetSlotCount() { return m_Bitmap.GetSlotCount(); }
    virtual BOOL SetSlotCount(int iCount) { return m_Bitmap.SetSlotCount(iCount); }
    virtual BOOL SetCurrentSlot(int iSlot) { return m_Bitmap.SetCurrentSlot(iSlot); }
    virtual int GetCurrentSlot() { return m_Bitmap.GetCurrentSlot(); }
    virtual BOOL ReleaseSlot(int iSlot) { return m_Bitmap.ReleaseSlot(iSlot); }
    virtual BOOL ReleaseAllSlots() { return m_Bitmap.ReleaseAllSlots(); }
    // FALSE for a slot without pixels or a point outside the image.
    virtual BOOL SetPixel(int iX, int iY, ZMDWORD iColor, int iSlot = -1);
    virtual ZMDWORD GetPixel(int iX, int iY, int iSlot = -1) { return m_Bitmap.GetPixel(iX, iY, iSlot); }
    virtual ZMDWORD GetTransparentColor() { return m_Bitmap.GetTransparentColor(); }
    virtual void SetTransparentColor(ZMDWORD iColor) { m_Bitmap.SetTransparentColor(iColor); }
    virtual void SetTransparent(BOOL iTransparent) { m_Bitmap.SetTransparent(iTransparent); }
    virtual BOOL IsTransparent() { return m_Bitmap.IsTransparent(); }

    // The video copy.
    virtual BOOL Restore(BOOL iClamp = FALSE);
    virtual BOOL SystemToVideoMemory(ZM2_3D::ZMRenderContext *iRenderContext, BOOL iClamping = FALSE);
    virtual BOOL FreeVideoMemory();
    virtual BOOL IsInVideoMemory();
    // The rasterizer context that holds the video copy, or null.
    ZMRasterizerContext *GetRasterizerContext() const { return m_VideoContext; }
    // Called when that rasterizer context goes away: its objects went with it.
    void ForgetRasterizerContext() { m_VideoContext = nullptr; }
    virtual void CopyContext(ZM2_3D::ZMRenderContext *iRenderContext, YxRect *iSource, YxRect *iDestination);
    virtual BOOL GetVideoTextureDesc(YxImageDesc &oDesc);
    virtual YX_PIXELFORMAT GetVideoPixelFormat();
    virtual BOOL GetSystemTextureDesc(YxImageDesc &oDesc) { return m_Bitmap.GetImageDesc(oDesc); }
    ZMBitmapData &GetBitmapData() { return m_Bitmap; }
    virtual void SetDesiredVideoFormat(YX_PIXELFORMAT iFormat) { m_Bitmap.SetDesiredVideoFormat(iFormat); }
    virtual YX_PIXELFORMAT GetDesiredVideoFormat() { return m_Bitmap.GetDesiredVideoFormat(); }
    virtual void SetSystemCaching(ZM_BITMAP_SYSTEMCACHING iCaching) { m_Bitmap.SetSystemCaching(iCaching); }
    virtual ZM_BITMAP_SYSTEMCACHING GetSystemCaching() { return m_Bitmap.GetSystemCaching(); }
    virtual ZM_BITMAP_SAVEOPTIONS GetSaveOptions() { return m_Bitmap.GetSaveOptions(); }
    virtual void SetSaveOptions(ZM_BITMAP_SAVEOPTIONS iOptions) { m_Bitmap.SetSaveOptions(iOptions); }
    virtual const ZMBitmapProperties *GetSaveFormat() { return m_Bitmap.GetSaveFormat(); }
    virtual void SetSaveFormat(const ZMBitmapProperties *iFormat) { m_Bitmap.SetSaveFormat(iFormat); }
    // Copied with the sprite; 2D picking tests only materials' textures.
    virtual void SetPickThreshold(int iThreshold) { m_Bitmap.SetPickThreshold(iThreshold); }
    virtual int GetPickThreshold() { return m_Bitmap.GetPickThreshold(); }
    virtual BOOL ToRestore() { return m_Bitmap.ToRestore(); }
    virtual BOOL UsesOriginalFiles() { return m_Bitmap.UsesOriginalFiles(); }
    // Tiles of the video copy; 0 without one.
    virtual int GetTileCount();
    // With a video copy: the tile's rectangle in the picture, and the tile's
    // texture read back into the image. The last argument is unused.
    virtual BOOL ReadTileData(int iTile, const YxImageDesc &iImage, YxRect &oRect, int iReserved = 0);
    // The device brings the tile's texture up to date; FALSE without a
    // video copy or such a tile.
    virtual BOOL UpdateTileData(int iTile);

    // Render options: the modulate colour and the options word.
    virtual void SetRenderOptions(ZMDWORD iModulateColor, ZMDWORD iOptions);
    virtual const ZMDWORD *GetRenderOptions() { return m_RenderOptions; }
    // Off clears the switch only.
    virtual void SetAlphaTest(BOOL iEnable, BYTE iRefValue, YXCMPFUNC iFunction);
    virtual BOOL AlphaTestEnabled() { return Option(kAlphaTest); }
    virtual BYTE GetAlphaTestRefValue() { return BYTE(m_RenderOptions[1] >> 24); }
    virtual YXCMPFUNC GetAlphaTestFunc() { return YXCMPFUNC((m_RenderOptions[1] >> 4) & 0xF); }
    virtual void SetFiltering(BOOL iEnable) { SwitchOption(kFiltering, iEnable); }
    virtual BOOL FilteringEnabled() { return Option(kFiltering); }
    virtual void SetBlending(BOOL iEnable, YXBLEND_MODE iSource, YXBLEND_MODE iDestination);
    virtual BOOL BlendingEnabled() { return Option(kBlending); }
    virtual YXBLEND_MODE GetSourceBlendMode() { return YXBLEND_MODE((m_RenderOptions[1] >> 8) & 0xF); }
    virtual YXBLEND_MODE GetDestinationBlendMode() { return YXBLEND_MODE((m_RenderOptions[1] >> 16) & 0xFF); }
    virtual void SetColorModulate(BOOL iEnable, const YxColor &iColor);
    virtual BOOL ColorModulateEnabled() { return Option(kModulate); }
    virtual YxColor GetModulateColor() { return YxColor(m_RenderOptions[0]); }
    // Passed to the rasterizer as the video copy's creation flag 0x100.
    virtual void SetBitmapOption(BOOL iOn);
    // An index out of range frees the current slot's pixels; FALSE without slots.
    virtual BOOL FreeSlotPixels(int iSlot);

protected:
    YxRect DefaultSourceRect() override;
    void CopyImagesFrom(ZMSprite *iSource);
    // The size of the image in a pixel rectangle at the origin.
    YxRect ImageRect() { return YxRect(0.0f, 0.0f, float(GetWidth()), float(GetHeight())); }

private:
    static constexpr ZMDWORD kAlphaTest = 0x1;
    static constexpr ZMDWORD kBlending = 0x2;
    static constexpr ZMDWORD kModulate = 0x4;
    static constexpr ZMDWORD kFiltering = 0x8;

    BOOL Option(ZMDWORD iBit) const { return (m_RenderOptions[1] & iBit) != 0; }
    void SwitchOption(ZMDWORD iBit, BOOL iOn);
    // A loaded image sizes the rectangle (and the source rectangle when
    // asked); another size drops the video copy.
    void ImageChanged(int iOldWidth, int iOldHeight, BOOL iLoaded, BOOL iResetSource);
    ZMSpriteDesc *VideoCopy() const;
    ZMTextureDesc CreationDesc(ZM2_3D::ZMRenderContext *iRenderContext);
    void SetDrawStates(ZMRasterizerContext *iRaster, ZMSpriteDesc *iVideo);
    void LoadFileSections(ZMStateChunk *iChunk, ZMFile *iFile);
    void LoadKeyAndSlot(ZMStateChunk *iChunk);
    void LoadSaveFormat(ZMStateChunk *iChunk);

    ZMBitmapData m_Bitmap;
    ZMRasterizerContext *m_VideoContext = nullptr;
    DWORD m_SpriteIndex = 0;
    // The modulate colour, then the options word: saved together.
    ZMDWORD m_RenderOptions[2];
};
