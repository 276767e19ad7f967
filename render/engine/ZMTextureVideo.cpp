// The texture's device copy: when it is kept, made again or uploaded again,
// its format and mipmaps, binding it on a stage, and reading it back.
#include "engine/core/ZMContext.h"
#include "foundation/images/YxBlitter.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "rasterizers/common/ZMRasterizerDriver.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/engine/ZMTexture.h"

#include <cstdlib>
#include <vector>

namespace {

// Creation flags of the device copy.
constexpr DWORD kCreateFlags = 0x801;
constexpr DWORD kDynamicFlag = 0x100;
constexpr DWORD kTransparentFlag = 0x10000;
constexpr DWORD kVolumeFlag = 0x100000;
constexpr DWORD kBumpFlag = 0x4000;
constexpr int kCubeFaces = 6;
// The lock flag that reads.
constexpr DWORD kLockRead = 2;

BOOL IsCompressed(const YxImageDesc &iFormat) {
    // Relies on the order of the enum: whatever follows the last standard format counts as
    // compressed. Callers accept such a format as able to hold alpha even when its AlphaMask is
    // zero.
    return YxImageDescToPixelFormat(iFormat) > YX_LAST_STANDARD_PIXELFORMAT;
}

BOOL IsBumpFormat(YX_PIXELFORMAT iFormat) {
    // Holds only as long as the bump formats stay next to each other in the enum, from _16_V8U8 to
    // _32_X8L8V8U8.
    return iFormat >= _16_V8U8 && iFormat <= _32_X8L8V8U8;
}

// The driver's format with alpha whose bit count is nearest; the first on ties.
const ZMTextureDesc *NearestAlphaFormat(ZMRasterizerDriver *iDriver, int iBpp) {
    // Stays null when the driver lists no format with alpha; DescribeFormat then keeps the format
    // it had. For 24 bits, formats of 16 and 32 are both 8 away, and the strict comparison below
    // keeps the one listed first.
    const ZMTextureDesc *nearest = nullptr;
    for (int i = 0; i < iDriver->m_TextureFormats.Size(); ++i) {
        const ZMTextureDesc *format = iDriver->m_TextureFormats[i];
        if (!format->Format.AlphaMask)
            continue;
        if (!nearest ||
            std::abs(format->Format.BitsPerPixel - iBpp) < std::abs(nearest->Format.BitsPerPixel - iBpp))
            nearest = format;
    }
    return nearest;
}

// The rasterizers load 32-bit images: one kept in another format goes
// through an opaque copy in oScratch when the format has no alpha.
YxImageDesc As32Bits(const YxImageDesc &iImage, std::vector<BYTE> &oScratch) {
    // A 32-bit image is handed back as it is, still pointing at the caller's pixels, and oScratch
    // is not touched.
    if (iImage.BitsPerPixel == 32)
        return iImage;
    // The returned description points into oScratch, so the vector must live, and keep its size,
    // until the upload is done. A 256x256 image needs 262144 bytes.
    oScratch.resize(size_t(iImage.Width) * size_t(iImage.Height) * 4);
    const YxImageDesc argb = YxMakeImageDesc(_32_ARGB8888, iImage.Width, iImage.Height, oScratch.data());
    YxBlitImage(iImage, argb);
    if (!iImage.AlphaMask)
        YxSetImageAlpha(argb, 255);
    return argb;
}

ZMRasterizerContext *RasterizerOf(ZM2_3D::ZMRenderContext *iContext) {
    return iContext ? iContext->GetRasterizerContext() : nullptr;
}

} // namespace

// A request to clamp has an effect only on a driver that reports ZMRST_NOCLAMPEDGE. There it is
// done through the alpha of the image's border, so it needs a format with alpha and the alpha
// test. Elsewhere iClamp changes nothing.
BOOL ZMTexture::ClampCounts(ZMRasterizerContext *iRaster) const {
    return iRaster && iRaster->GetDriver() &&
           (iRaster->GetDriver()->m_3DCaps.RasterizerCaps & ZMRST_NOCLAMPEDGE) != 0;
}

// Returns 0 when no texture could be bound, 2 when the alpha test was switched on, and 1
// otherwise.
int ZMTexture::SetAsCurrent(ZM2_3D::ZMRenderContext *iContext, BOOL iClamp, int iStage) {
    ZMRasterizerContext *raster = RasterizerOf(iContext);
    if (!raster)
        return 0;
    if (!EnsureVideoMemory(iContext, iClamp)) {
        // Index 0 takes the place of the texture bound before, so a failed one does not draw with
        // its predecessor's image.
        raster->SetTexture(0, iStage);
        return 0;
    }
    const BOOL clamp = iClamp && ClampCounts(raster);
    // Asked for only after EnsureVideoMemory, which may have deleted the device copy and made
    // another.
    const ZMTextureDesc *device = raster->GetTextureData(m_ObjectIndex);
    int result = 1;
    // For a render target the alpha test states are left as the caller set them.
    if (device && (device->Flags & ZMTEXTURE_RENDERTARGET)) {
        result = 1;
    } else if (m_Bitmap.IsTransparent() || clamp) {
        // With reference 0 and NOTEQUAL, pixels of alpha 0 are dropped and those of alpha 1 to 255
        // are drawn. That hides the transparent colour and the cleared border.
        raster->SetRenderState(YXRENDERSTATE_ALPHAREF, 0);
        raster->SetRenderState(YXRENDERSTATE_ALPHAFUNC, YXCMP_NOTEQUAL);
        raster->SetRenderState(YXRENDERSTATE_ALPHATESTENABLE, TRUE);
        result = 2;
    } else {
        // Switched off explicitly, since a transparent texture bound earlier may have left the
        // test on.
        raster->SetRenderState(YXRENDERSTATE_ALPHATESTENABLE, FALSE);
    }
    raster->SetTexture(m_ObjectIndex, iStage);
    return result;
}

// "ZM2_3D/DisableMipmap" makes device copies without mipmaps, whatever the
// texture asks for (software rasterizers filter them slowly).
int ZMTexture::DeviceMipmapCount() const {
    ZMRenderManager *manager = ZMGetRenderManager(m_Context);
    return manager && manager->GetSettings().DisableMipmap ? 0 : m_MipmapCount;
}

BOOL ZMTexture::KeepsDeviceCopy(ZMTextureDesc *iDevice, BOOL iNeedsAlpha) const {
    // A render target is kept whatever its format, its mipmaps or ZMBITMAPDATA_FREEVIDEOMEMORY
    // say.
    if (iDevice->Flags & ZMTEXTURE_RENDERTARGET)
        return TRUE;
    const BOOL alphaFits = iDevice->Format.AlphaMask || IsCompressed(iDevice->Format) || !iNeedsAlpha;
    // Only having mipmaps or not is compared, not how many, since the device may have made another
    // number than was asked for. A copy with 8 levels fits a request for 1, but not one for 0.
    const BOOL mipmapsFit = (iDevice->MipMapCount != 0) == (DeviceMipmapCount() != 0);
    return alphaFits && mipmapsFit && !(m_Bitmap.GetFlags() & ZMBITMAPDATA_FREEVIDEOMEMORY);
}

// The rasterizers of this system load no ".dds" or ".xpr" file themselves:
// every device copy is made from the bitmap.
BOOL ZMTexture::EnsureVideoMemory(ZM2_3D::ZMRenderContext *iContext, BOOL iClamp) {
    // Ends in one of three ways: the device copy is kept as it is, kept but uploaded again, or
    // deleted and made anew from the bitmap.
    ZMRasterizerContext *raster = RasterizerOf(iContext);
    if (!raster || (m_Bitmap.GetFlags() & ZMBITMAPDATA_INVALID))
        return FALSE;
    const BOOL clamp = iClamp && ClampCounts(raster);
    ZMTextureDesc *device = raster->GetTextureData(m_ObjectIndex);
    if (device && KeepsDeviceCopy(device, m_Bitmap.IsTransparent() || clamp)) {
        // Restore and the methods that lock or read the device copy work through this member, so
        // it must be set before Restore is called.
        m_RasterizerContext = raster;
        // The copy itself still fits, but its pixels are out of date, or clamping is asked for and
        // its flag is not set.
        if (m_Bitmap.ToRestore() || (clamp && !(m_Bitmap.GetFlags() & ZMBITMAPDATA_CLAMPUPTODATE)))
            return Restore(iClamp);
        return TRUE;
    }
    if (device) {
        // The new copy is created under the same object index, so the old one has to go first.
        raster->DeleteObject(m_ObjectIndex, ZMRASTERIZER_TEXTURE);
        m_Bitmap.ModifyFlags(0, ZMBITMAPDATA_FREEVIDEOMEMORY);
    }
    return SystemToVideoMemory(iContext, iClamp);
}

void ZMTexture::DescribeFormat(ZMTextureDesc &ioDesc, ZMRasterizerContext *iRaster, BOOL iClamp) const {
    const YX_PIXELFORMAT desired = m_Bitmap.GetDesiredVideoFormat();
    const BOOL transparent = m_Bitmap.IsTransparent();
    // Without a desired format the copy gets _16_ARGB1555, which already has alpha, so no other
    // format has to be looked for.
    if (desired == UNKNOWN_PF) {
        YxPixelFormatToImageDesc(_16_ARGB1555, ioDesc.Format);
        ioDesc.Flags |= ZMTEXTUREFORMAT_ALPHA;
    } else {
        YxPixelFormatToImageDesc(desired, ioDesc.Format);
        if (ioDesc.Format.AlphaMask || IsCompressed(ioDesc.Format)) {
            ioDesc.Flags |= ZMTEXTUREFORMAT_ALPHA;
        } else if (transparent || (iClamp && ClampCounts(iRaster))) {
            // An opaque format cannot hold the transparent colour or a clamped border. A 16-bit
            // format without alpha gives way to the alpha format nearest to 16 bits; if the driver
            // has none, it stays and the alpha flag is not set.
            if (const ZMTextureDesc *nearest =
                    NearestAlphaFormat(iRaster->GetDriver(), ioDesc.Format.BitsPerPixel)) {
                ioDesc.Format = nearest->Format;
                ioDesc.Flags |= ZMTEXTUREFORMAT_ALPHA;
            }
        }
    }
    if (transparent)
        ioDesc.Flags |= kTransparentFlag;
    // Tests the format asked for, not the one in ioDesc, so the flag is set even when an alpha
    // format has taken its place.
    if (IsBumpFormat(desired))
        ioDesc.Flags |= kBumpFlag;
}

// Images of a bitmap whose files are read only when the device copy is made.
BOOL ZMTexture::LoadDeferredSlots() {
    // Stops at the first file that cannot be read. Slots loaded before it stay loaded.
    for (int i = 0; i < m_Bitmap.GetSlotCount(); ++i)
        if (!m_Bitmap.LoadSlotFile(i))
            return FALSE;
    return TRUE;
}

BOOL ZMTexture::SystemToVideoMemory(ZM2_3D::ZMRenderContext *iContext, BOOL iClamp) {
    ZMRasterizerContext *raster = RasterizerOf(iContext);
    // The driver is checked here because DescribeFormat may search its format list.
    if ((m_Bitmap.GetFlags() & ZMBITMAPDATA_INVALID) || !raster || !raster->GetDriver())
        return FALSE;
    m_RasterizerContext = raster;
    const DWORD bitmapFlags = m_Bitmap.GetFlags();
    const int width = m_Bitmap.GetWidth(), height = m_Bitmap.GetHeight();
    ZMTextureDesc desc;
    desc.Flags = kCreateFlags;
    ZMRenderManager *manager = ZMGetRenderManager(m_Context);
    if (manager && manager->GetSettings().TextureCacheManagement)
        desc.Flags |= ZMTEXTURE_MANAGED;
    if (bitmapFlags & ZMBITMAPDATA_DYNAMIC)
        desc.Flags |= kDynamicFlag;
    if (bitmapFlags & ZMBITMAPDATA_CONDITIONALNONPOW2)
        desc.Flags |= ZMTEXTURE_CONDITIONALNONPOW2;
    // A bitmap marked as a cube map without six slots, or not square, gets an ordinary texture.
    // Restore repeats these tests and also looks at the flag on the device copy.
    if (m_Bitmap.IsCubeMap() && m_Bitmap.GetSlotCount() == kCubeFaces && width == height)
        desc.Flags |= ZMTEXTURE_CUBEMAP;
    if (m_Bitmap.IsVolumeMap())
        desc.Flags |= kVolumeFlag;
    DescribeFormat(desc, raster, iClamp);
    const ZM_BITMAP_SYSTEMCACHING caching = m_Bitmap.GetSystemCaching();
    // Width and height both below zero mean that the images have not been read yet. A procedural
    // bitmap skips this, as its pixels do not come from files.
    if (caching != ZMBITMAP_PROCEDURAL && width < 0 && height < 0 && !LoadDeferredSlots())
        return FALSE;
    // The size is asked for again, as the deferred load may just have set it. This must also
    // follow DescribeFormat, which can replace the whole Format. The line length follows from
    // both: 256 pixels of 16 bits take 512 bytes.
    desc.Format.Width = m_Bitmap.GetWidth();
    desc.Format.Height = m_Bitmap.GetHeight();
    desc.Format.BytesPerLine = desc.Format.Width * desc.Format.BitsPerPixel / 8;
    desc.MipMapCount = DWORD(DeviceMipmapCount());
    if (!raster->CreateObject(m_ObjectIndex, ZMRASTERIZER_TEXTURE, &desc))
        return FALSE;
    const ZMTextureDesc *device = raster->GetTextureData(m_ObjectIndex);
    // Takes over the number of levels the device really made. When none were asked for, as with
    // DisableMipmap, the texture's own count is left alone.
    if (device && desc.MipMapCount != 0)
        m_MipmapCount = int(device->MipMapCount);
    // If the flag stayed set, the next EnsureVideoMemory would delete the copy just made.
    m_Bitmap.ModifyFlags(0, ZMBITMAPDATA_FREEVIDEOMEMORY);
    return Restore(iClamp);
}

BOOL ZMTexture::Restore(BOOL iClamp) {
    ZMTextureDesc *device = GetDeviceTextureData();
    if (!device || (m_Bitmap.GetFlags() & ZMBITMAPDATA_INVALID))
        return FALSE;
    // The device copy must have been created as a cube map too; otherwise only the current slot is
    // uploaded.
    const BOOL cube = m_Bitmap.IsCubeMap() && m_Bitmap.GetSlotCount() == kCubeFaces &&
                      m_Bitmap.GetWidth() == m_Bitmap.GetHeight() && (device->Flags & ZMTEXTURE_CUBEMAP);
    const BOOL restored = cube ? RestoreCubeMap(device) : RestoreSlot(device, iClamp);
    // Cleared whether or not the upload worked, so this flag alone does not cause another try.
    m_Bitmap.ModifyFlags(0, ZMBITMAPDATA_FORCERESTORE);
    return restored;
}

BOOL ZMTexture::RestoreCubeMap(ZMTextureDesc *) {
    BOOL restored = FALSE;
    YxImageDesc image;
    // One description serves the six faces; only the pixel pointer changes in the loop. The
    // scratch buffer is shared in the same way.
    m_Bitmap.GetImageDesc(image);
    std::vector<BYTE> scratch;
    for (int face = 0; face < kCubeFaces; ++face) {
        image.Image = m_Bitmap.LockSurfacePtr(face);
        // A face without pixels is skipped. The result is TRUE as soon as one face has been
        // uploaded.
        if (image.Image)
            restored |=
                m_RasterizerContext->LoadCubeMapTexture(m_ObjectIndex, As32Bits(image, scratch), face, -1);
    }
    return restored;
}

BOOL ZMTexture::RestoreSlot(ZMTextureDesc *iDevice, BOOL iClamp) {
    const int slot = m_Bitmap.GetCurrentSlot();
    const char *file = m_Bitmap.GetSlotFileName(slot);
    // Tells whether the pixels can be had again from a file. Both loading them here and freeing
    // them after the upload depend on it.
    const BOOL reloadable = m_Bitmap.GetSystemCaching() != ZMBITMAP_PROCEDURAL && file && *file;
    // Cleared before anything can fail, so an early return does not leave the border marked as up
    // to date.
    m_Bitmap.ModifyFlags(0, ZMBITMAPDATA_CLAMPUPTODATE);
    if (!m_Bitmap.LockSurfacePtr(slot)) {
        if (!reloadable)
            return FALSE;
        // The pixels may have been freed after an earlier upload, as happens with
        // ZMBITMAP_DISCARD, and are then read from the file again.
        if (!m_Bitmap.LoadSlotFile(slot) || !m_Bitmap.LockSurfacePtr(slot))
            return FALSE;
    }
    // Filled in only after a possible load, which can change the size and format of the bitmap.
    YxImageDesc image;
    m_Bitmap.GetImageDesc(image);
    image.Image = m_Bitmap.LockSurfacePtr(slot);
    // Works on the slot's own pixels, not on a copy. It comes before the border is cleared, so the
    // border's alpha is written last.
    if (m_Bitmap.IsTransparent() && image.BitsPerPixel == 32)
        m_Bitmap.ApplyTransparentColor(image);
    // Where clamping has no effect there is no border to clear, so the flag can be set at once.
    if (!ClampCounts(m_RasterizerContext))
        m_Bitmap.ModifyFlags(ZMBITMAPDATA_CLAMPUPTODATE, 0);
    else if (iClamp)
        m_Bitmap.ClearBorderAlpha(image);
    const BOOL uploaded = UploadSlot(image, iDevice);
    // Must follow the upload, which reads these pixels. A slot without a file keeps them, since
    // they could not be read again.
    if (m_Bitmap.GetSystemCaching() == ZMBITMAP_DISCARD && reloadable)
        m_Bitmap.FreeSlotPixels(slot);
    return uploaded;
}

BOOL ZMTexture::UploadSlot(YxImageDesc &ioImage, ZMTextureDesc *iDevice) {
    // The slot's image becomes level 0 and user level i becomes level i + 1. A device copy without
    // mipmaps has no place for them and takes the path below.
    if (m_UserLevels && iDevice->MipMapCount != 0) {
        BOOL uploaded = m_RasterizerContext->LoadTexture(m_ObjectIndex, ioImage, 0);
        // The call stands before "&& uploaded", so the remaining levels are still uploaded after
        // one has failed, while the result stays FALSE.
        for (int i = 0; i < m_UserLevels->Size(); ++i)
            uploaded =
                m_RasterizerContext->LoadTexture(m_ObjectIndex, *(*m_UserLevels)[i], i + 1) && uploaded;
        return uploaded;
    }
    std::vector<BYTE> scratch;
    // The scratch vector has to outlive this call, as the converted image points into it.
    return m_RasterizerContext->LoadTexture(m_ObjectIndex, As32Bits(ioImage, scratch), -1);
}

// FALSE also when no rasterizer has been used yet. The pointer to the rasterizer is kept.
BOOL ZMTexture::FreeVideoMemory() {
    return m_RasterizerContext && m_RasterizerContext->DeleteObject(m_ObjectIndex, ZMRASTERIZER_TEXTURE);
}

BOOL ZMTexture::IsInVideoMemory() {
    return GetDeviceTextureData() != nullptr;
}

// Null until EnsureVideoMemory or SystemToVideoMemory has set the rasterizer, and again when it
// has no texture under this index.
ZMTextureDesc *ZMTexture::GetDeviceTextureData() {
    return m_RasterizerContext ? m_RasterizerContext->GetTextureData(m_ObjectIndex) : nullptr;
}

BOOL ZMTexture::CopyContext(ZM2_3D::ZMRenderContext *iContext, const YxRect *iSource,
                            const YxRect *iDestination, int iCubeFace) {
    // Works with the rasterizer of the context passed in, not the remembered one, and does not
    // create the texture.
    ZMRasterizerContext *raster = RasterizerOf(iContext);
    return raster && raster->CopyToTexture(m_ObjectIndex, iSource, iDestination, iCubeFace);
}

BOOL ZMTexture::GetVideoTextureDesc(YxImageDesc &oDesc) {
    const ZMTextureDesc *device = GetDeviceTextureData();
    if (!device)
        return FALSE;
    oDesc = device->Format;
    return TRUE;
}

YX_PIXELFORMAT ZMTexture::GetVideoPixelFormat() {
    const ZMTextureDesc *device = GetDeviceTextureData();
    return device ? YxImageDescToPixelFormat(device->Format) : UNKNOWN_PF;
}

// A lock that succeeds must be ended with UnlockVideoMemory for the same level.
BOOL ZMTexture::LockVideoMemory(YxImageDesc &oDesc, int iMipLevel, ZMDWORD iFlags) {
    return m_RasterizerContext && m_RasterizerContext->LockTexture(m_ObjectIndex, oDesc, iMipLevel, iFlags);
}

void ZMTexture::UnlockVideoMemory(int iMipLevel) {
    if (m_RasterizerContext)
        m_RasterizerContext->UnlockTexture(m_ObjectIndex, iMipLevel);
}

BOOL ZMTexture::VideoToSystemMemory() {
    YxImageDesc locked;
    if (!LockVideoMemory(locked, 0, kLockRead))
        return FALSE;
    BYTE *pixels = m_Bitmap.LockSurfacePtr();
    // The sizes must be equal because the copy is not meant to scale. The pixel formats may
    // differ: YxBlitImage converts between them.
    const BOOL fits = pixels && locked.Image && locked.Width == m_Bitmap.GetWidth() &&
                      locked.Height == m_Bitmap.GetHeight();
    YxImageDesc image;
    m_Bitmap.GetImageDesc(image);
    image.Image = pixels;
    if (fits)
        YxBlitImage(locked, image);
    // Done even when nothing was copied; the lock succeeded and must not stay open.
    UnlockVideoMemory(0);
    return fits;
}
