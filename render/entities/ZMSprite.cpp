/*
 * Draws a 2D image, whose pixels the bitmap member holds, through a video copy kept by the
 * rasterizer context under the sprite's index. Creating or loading an image ends in ImageChanged,
 * which adapts the rectangles and drops a copy of another size. Draw has SystemToVideoMemory build
 * a missing copy, and that calls Restore to upload the current slot; the render states then come
 * from the packed option words. The rasterizer context used last is remembered, and the tile and
 * format queries read the copy found there, so they report nothing before a first upload or draw.
 */
#include "render/entities/ZMSprite.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMPathManager.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr ZMDWORD kDefaultModulateColor = 0xFFFFFFFF;
// Switches off, alpha function greater, source alpha, inverse source alpha, reference 0.
constexpr ZMDWORD kDefaultOptions = 0x00060550;
// Bytes of the fields the sprite adds besides its images.
constexpr int kSpriteSize = 80;
// What a slot with pixels and a movie reader add besides the pixels.
constexpr int kSlotBytes = 12;
constexpr int kMovieReaderSize = 32;

// Creation flags of the video copy.
constexpr DWORD kCreationFlags = 0x1C01;
constexpr DWORD kCreationCacheManaged = 0x80;
constexpr DWORD kCreationBitmapOption = 0x100;
constexpr DWORD kCreationColorKey = 0x10000;
// A video copy made for colour keying carries it; other copies may lack alpha.
constexpr DWORD kVideoKeyed = 0x40000;
// Format words from here on name block-compressed formats.
constexpr DWORD kFirstCompressedFormat = 19;

// The driver's texture format with an alpha channel whose depth is closest
// to the wanted one (the first on ties); false without one.
BOOL ClosestAlphaFormat(const ZMDriverDesc *iDriver, int iBpp, YxImageDesc &oFormat) {
    BOOL found = FALSE;
    for (int i = 0; iDriver && i < iDriver->TextureFormats.Size(); ++i) {
        const YxImageDesc &format = iDriver->TextureFormats[i];
        if (!format.AlphaMask)
            continue;
        // The strict comparison keeps the earlier format on a tie: for a wanted depth of 24, a
        // 16-bit format listed before a 32-bit one stays. oFormat is not touched when no format
        // has alpha.
        if (!found || std::abs(format.BitsPerPixel - iBpp) < std::abs(oFormat.BitsPerPixel - iBpp))
            oFormat = format;
        found = TRUE;
    }
    return found;
}

} // namespace

ZM_DEFINE_CLASS(ZMSprite, ZMCID_SPRITE, "Sprite");

void ZMSprite::Register() {
    ZMClassRegisterDefaultOptions(m_ClassID, 2);
}

ZMSprite::ZMSprite(ZMContext *iContext, const char *iName)
    : ZM2dEntity(iContext, iName),
      m_Bitmap(iContext), m_RenderOptions{kDefaultModulateColor, kDefaultOptions} {
    YxRect none;
    SetSourceRect(none);
    // Without a manager the sprite keeps the bitmap's own defaults and gets no index.
    if (ZMRenderManager *manager = ZMGetRenderManager(iContext)) {
        const ZMRenderSettings &settings = manager->GetSettings();
        m_Bitmap.SetSystemCaching(ZM_BITMAP_SYSTEMCACHING(settings.BitmapSystemCaching));
        m_Bitmap.SetDesiredVideoFormat(YX_PIXELFORMAT(settings.SpriteVideoFormat));
        m_Bitmap.SetStoredFormat(YX_PIXELFORMAT(settings.SpriteVideoFormat));
        // Reserves the index only; the object behind it is made by SystemToVideoMemory.
        m_SpriteIndex = manager->CreateObjectIndex(ZMRASTERIZER_SPRITE);
    }
}

ZMSprite::~ZMSprite() {
    if (ZMRenderManager *manager = ZMGetRenderManager(m_Context))
        if (m_SpriteIndex)
            manager->ReleaseObjectIndex(m_SpriteIndex, ZMRASTERIZER_SPRITE);
}

// A movie counts its frame and its reader; a save counts the images it
// writes into the file; otherwise every slot holding pixels counts them.
int ZMSprite::GetMemoryOccupation() {
    int bytes = ZM2dEntity::GetMemoryOccupation();
    // A size can be -1 while no image is loaded, so it is raised to 0 to keep the sum from going
    // wrong.
    const int width = std::max(GetWidth(), 0), height = std::max(GetHeight(), 0);
    YxImageDesc image;
    m_Bitmap.GetImageDesc(image);
    if (m_Bitmap.GetMovieReader())
        return bytes + image.BytesPerLine * height + kMovieReaderSize;
    const int slots = m_Bitmap.GetSlotCount();
    bytes += kSpriteSize + slots * int(sizeof(void *));
    // A save counts 4 bytes per pixel whatever the format in memory: two slots of 64 x 64 add
    // 32768. Images that stay in their original files add nothing.
    if (m_Context && m_Context->IsInSave()) {
        if (!m_Bitmap.UsesOriginalFiles())
            bytes += slots * width * height * 4;
        return bytes;
    }
    for (int i = 0; i < slots; ++i)
        if (m_Bitmap.LockSurfacePtr(i))
            bytes += image.BytesPerLine * height + kSlotBytes;
    return bytes;
}

void ZMSprite::RestoreInitialSize() {
    YxRect rect;
    GetRect(rect);
    rect.SetSize(Yx2DVector(float(GetWidth()), float(GetHeight())));
    SetRect(rect, TRUE);
}

// With discarded system pixels the size may still be unknown (-1 by -1); slot 0 is then loaded
// from its file to learn it.
YxRect ZMSprite::DefaultSourceRect() {
    if (GetSystemCaching() == ZMBITMAP_DISCARD && GetWidth() == -1 && GetHeight() == -1)
        m_Bitmap.LoadSlotFile(0);
    return ImageRect();
}

// Callers read the old size before they touch the bitmap, since the getters afterwards return the
// new one. The video copy is built for fixed dimensions, so a change of either one deletes it,
// even when the load failed; the next draw builds another.
void ZMSprite::ImageChanged(int iOldWidth, int iOldHeight, BOOL iLoaded, BOOL iResetSource) {
    if (iLoaded)
        SetSize(Yx2DVector(float(GetWidth()), float(GetHeight())));
    if (iLoaded && iResetSource) {
        YxRect source = ImageRect();
        SetSourceRect(source);
    }
    if (GetWidth() != iOldWidth || GetHeight() != iOldHeight)
        FreeVideoMemory();
}

BOOL ZMSprite::Create(int iWidth, int iHeight, int iBpp, int iSlot) {
    const int width = GetWidth(), height = GetHeight();
    const BOOL created = m_Bitmap.CreateImage(iWidth, iHeight, iBpp, iSlot);
    ImageChanged(width, height, created, TRUE);
    return created;
}

BOOL ZMSprite::LoadImage(const char *iName, int iSlot) {
    if (!iName)
        return FALSE;
    XString path(iName);
    if (ZMPathManager *paths = m_Context ? m_Context->GetPathManager() : nullptr)
        paths->ResolveFileName(path, BITMAP_PATH_IDX);
    const int width = GetWidth(), height = GetHeight();
    const BOOL loaded = m_Bitmap.LoadSlotImage(path.CStr(), iSlot);
    // After a failure the slot still records the name as the caller gave it, not the resolved
    // path.
    if (!loaded)
        m_Bitmap.SetSlotFileName(iSlot, iName);
    // Only slot 0 resets the source rectangle, so loading further slots keeps a rectangle chosen
    // by the owner.
    ImageChanged(width, height, loaded, iSlot == 0);
    return loaded;
}

// The three numbers are ignored. A movie resets both the size and the source rectangle.
BOOL ZMSprite::LoadMovie(const char *iName, int, int, int) {
    if (!iName)
        return FALSE;
    XString path(iName);
    if (ZMPathManager *paths = m_Context ? m_Context->GetPathManager() : nullptr)
        paths->ResolveFileName(path, BITMAP_PATH_IDX);
    const int width = GetWidth(), height = GetHeight();
    const BOOL loaded = m_Bitmap.LoadMovieFile(path.CStr());
    ImageChanged(width, height, loaded, TRUE);
    return loaded;
}

BOOL ZMSprite::ReleaseSurfacePtr(int) {
    return m_Bitmap.ReleaseSurfacePtr();
}

BOOL ZMSprite::SetPixel(int iX, int iY, ZMDWORD iColor, int iSlot) {
    return m_Bitmap.SetPixel(iX, iY, iColor, iSlot);
}

// FALSE means that there are no slots at all; it does not tell whether this slot held pixels.
BOOL ZMSprite::FreeSlotPixels(int iSlot) {
    if (m_Bitmap.GetSlotCount() == 0)
        return FALSE;
    m_Bitmap.FreeSlotPixels(iSlot);
    return TRUE;
}

void ZMSprite::SwitchOption(ZMDWORD iBit, BOOL iOn) {
    m_RenderOptions[1] = iOn ? m_RenderOptions[1] | iBit : m_RenderOptions[1] & ~iBit;
}

void ZMSprite::SetRenderOptions(ZMDWORD iModulateColor, ZMDWORD iOptions) {
    m_RenderOptions[0] = iModulateColor;
    m_RenderOptions[1] = iOptions;
}

// The function sits in bits 4 to 7 and the reference in bits 24 to 31, and the mask clears both
// before the new values go in. Function 5 with reference 128 turns the default 0x00060550 into
// 0x80060550, plus the enable bit. Disabling clears that bit alone, so the old values survive.
void ZMSprite::SetAlphaTest(BOOL iEnable, BYTE iRefValue, YXCMPFUNC iFunction) {
    if (iEnable)
        m_RenderOptions[1] = (m_RenderOptions[1] & 0x00FFFF0F) | kAlphaTest | (DWORD(iFunction & 0xF) << 4) |
                             (DWORD(iRefValue) << 24);
    else
        SwitchOption(kAlphaTest, FALSE);
}

// The source mode sits in bits 8 to 11 and the destination mode in bits 16 to 23: source 5 and
// destination 6 give 0x00060500, as in the default options. Disabling keeps both modes.
void ZMSprite::SetBlending(BOOL iEnable, YXBLEND_MODE iSource, YXBLEND_MODE iDestination) {
    if (iEnable)
        m_RenderOptions[1] = (m_RenderOptions[1] & 0xFF00F0FF) | kBlending | (DWORD(iSource & 0xF) << 8) |
                             (DWORD(iDestination & 0xFF) << 16);
    else
        SwitchOption(kBlending, FALSE);
}

// Switching off leaves the stored colour as it was.
void ZMSprite::SetColorModulate(BOOL iEnable, const YxColor &iColor) {
    SwitchOption(kModulate, iEnable);
    if (iEnable)
        m_RenderOptions[0] = iColor.GetRGBA();
}

// The first argument of ModifyFlags is set and the second cleared. CreationDesc reads the flag, so
// a change reaches the video copy only when one is next created.
void ZMSprite::SetBitmapOption(BOOL iOn) {
    const ZMDWORD flag = ZMBITMAPDATA_DYNAMIC;
    m_Bitmap.ModifyFlags(iOn ? flag : 0, iOn ? 0 : flag);
}

ZMERROR ZMSprite::CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) {
    if (!ZMIsChildClassOf(iSource, ZMCID_SPRITE))
        return ZMERR_INVALIDPARAMETER;
    // The base part is copied first, and a failure there leaves the images and options untouched.
    const ZMERROR result = ZM2dEntity::CopyFrom(iSource, iContext);
    if (result != ZMERR_OK)
        return result;
    CopyImagesFrom(static_cast<ZMSprite *>(iSource));
    return ZMERR_OK;
}

// Copies the images and options but not the video copy: each sprite keeps its own index and fills
// its own object.
void ZMSprite::CopyImagesFrom(ZMSprite *iSource) {
    if (!iSource || iSource == this)
        return;
    m_Bitmap.CopyFrom(iSource->m_Bitmap);
    m_RenderOptions[0] = iSource->m_RenderOptions[0];
    m_RenderOptions[1] = iSource->m_RenderOptions[1];
}

// The video copy.

ZMSpriteDesc *ZMSprite::VideoCopy() const {
    // Looked up at each call rather than stored, because the object under the index can be deleted
    // and built again between calls.
    return m_VideoContext ? m_VideoContext->GetSpriteData(m_SpriteIndex) : nullptr;
}

BOOL ZMSprite::IsInVideoMemory() {
    return VideoCopy() != nullptr;
}

int ZMSprite::GetTileCount() {
    ZMSpriteDesc *video = VideoCopy();
    return video ? video->Tiles.Size() : 0;
}

// The rectangle is the tile's place within the sprite: a tile at X = 256 of width 44 ends at 300.
// It is filled in before the read, so it may be set even when the result is FALSE.
BOOL ZMSprite::ReadTileData(int iTile, const YxImageDesc &iImage, YxRect &oRect, int) {
    ZMSpriteDesc *video = VideoCopy();
    if (!video || iTile < 0 || iTile >= video->Tiles.Size())
        return FALSE;
    const ZMSpriteTile &tile = video->Tiles[iTile];
    oRect = YxRect(tile.X, tile.Y, tile.X + tile.Width, tile.Y + tile.Height);
    return m_VideoContext->ReadTextureData(tile.Texture, iImage);
}

BOOL ZMSprite::UpdateTileData(int iTile) {
    ZMSpriteDesc *video = VideoCopy();
    if (!video || iTile < 0 || iTile >= video->Tiles.Size())
        return FALSE;
    return m_VideoContext->UpdateTextureData(video->Tiles[iTile].Texture);
}

BOOL ZMSprite::GetVideoTextureDesc(YxImageDesc &oDesc) {
    ZMSpriteDesc *video = VideoCopy();
    if (!video)
        return FALSE;
    oDesc = video->Format;
    return TRUE;
}

YX_PIXELFORMAT ZMSprite::GetVideoPixelFormat() {
    ZMSpriteDesc *video = VideoCopy();
    return video ? YxImageDescToPixelFormat(video->Format) : UNKNOWN_PF;
}

// The index and the remembered context stay, so a later draw can build the copy again under the
// same index.
BOOL ZMSprite::FreeVideoMemory() {
    return m_VideoContext ? m_VideoContext->DeleteObject(m_SpriteIndex, ZMRASTERIZER_SPRITE) : FALSE;
}

void ZMSprite::CopyContext(ZM2_3D::ZMRenderContext *iRenderContext, YxRect *iSource, YxRect *iDestination) {
    ZMRasterizerContext *raster = iRenderContext ? iRenderContext->GetRasterizerContext() : nullptr;
    if (raster)
        raster->CopyToTexture(m_SpriteIndex, iSource, iDestination);
}

// The render context must not be null; SystemToVideoMemory has checked it. The bitmap must know
// its size by now, since the dimensions are copied from it.
ZMTextureDesc ZMSprite::CreationDesc(ZM2_3D::ZMRenderContext *iRenderContext) {
    ZMTextureDesc desc;
    ZMRenderManager *manager = iRenderContext->GetRenderManager();
    desc.Flags = kCreationFlags;
    if (manager && manager->GetSettings().TextureCacheManagement)
        desc.Flags |= kCreationCacheManaged;
    if (m_Bitmap.GetFlags() & ZMBITMAPDATA_DYNAMIC)
        desc.Flags |= kCreationBitmapOption;
    const YX_PIXELFORMAT desired = GetDesiredVideoFormat();
    // With no format wanted, a 16-bit one with a single alpha bit is used.
    YxPixelFormatToImageDesc(desired == UNKNOWN_PF ? _16_ARGB1555 : desired, desc.Format);
    // A transparent sprite is drawn by testing alpha, so its copy needs an alpha channel, and the
    // driver's closest such format replaces the wanted one. If the driver has none, the wanted
    // format stays.
    if (IsTransparent()) {
        const ZMDriverDesc *driver =
            manager ? manager->GetRenderDriverDescription(iRenderContext->GetDriverIndex()) : nullptr;
        YxImageDesc keyed;
        if (ClosestAlphaFormat(driver, desc.Format.BitsPerPixel, keyed))
            desc.Format = keyed;
        desc.Flags |= kCreationColorKey;
    }
    // Set last, because taking the driver's format replaces the whole description, including its
    // dimensions.
    desc.Format.Size = YX_IMAGEDESC_SIZE;
    desc.Format.Width = GetWidth();
    desc.Format.Height = GetHeight();
    return desc;
}

BOOL ZMSprite::SystemToVideoMemory(ZM2_3D::ZMRenderContext *iRenderContext, BOOL iClamping) {
    ZMRasterizerContext *raster = iRenderContext ? iRenderContext->GetRasterizerContext() : nullptr;
    if ((m_Bitmap.GetFlags() & ZMBITMAPDATA_INVALID) || !raster)
        return FALSE;
    // Remembered before the upload, since Restore works on this context and gives up without one.
    m_VideoContext = raster;
    // An image that was never loaded has no size yet, and CreationDesc needs it for the texture's
    // dimensions.
    if (GetSystemCaching() == ZMBITMAP_DISCARD && GetWidth() == -1 && GetHeight() == -1)
        m_Bitmap.LoadSlotFile(0);
    ZMTextureDesc desc = CreationDesc(iRenderContext);
    if (!raster->CreateObject(m_SpriteIndex, ZMRASTERIZER_SPRITE, &desc))
        return FALSE;
    m_Bitmap.ModifyFlags(0, ZMBITMAPDATA_FREEVIDEOMEMORY);
    return Restore(iClamping);
}

// Uploads the current slot into an existing video copy. Pixels that are not in memory are read
// again from the original file, if the sprite uses one.
BOOL ZMSprite::Restore(BOOL) {
    if (!m_VideoContext || (m_Bitmap.GetFlags() & ZMBITMAPDATA_INVALID))
        return FALSE;
    const int slot = m_Bitmap.GetCurrentSlot();
    BYTE *pixels = m_Bitmap.LockSurfacePtr(slot);
    if (!pixels && UsesOriginalFiles()) {
        m_Bitmap.LoadSlotFile(slot);
        pixels = m_Bitmap.LockSurfacePtr(slot);
    }
    // The request is cleared before the pixels are checked, so it is dropped even when there is
    // nothing to upload.
    m_Bitmap.ModifyFlags(0, ZMBITMAPDATA_FORCERESTORE);
    if (!pixels)
        return FALSE;
    YxImageDesc image;
    m_Bitmap.GetImageDesc(image);
    image.Image = pixels;
    // Comes before the upload, because the draw states recognise transparent pixels by their alpha
    // and not by their colour.
    if (IsTransparent())
        m_Bitmap.ApplyTransparentColor(image);
    const BOOL loaded = m_VideoContext->LoadSprite(m_SpriteIndex, image);
    // The pixels are given up only if they can be read from their file again; without one, this
    // would lose the image.
    if (GetSystemCaching() == ZMBITMAP_DISCARD && UsesOriginalFiles())
        m_Bitmap.FreeSlotPixels(slot);
    return loaded;
}

void ZMSprite::SetDrawStates(ZMRasterizerContext *iRaster, ZMSpriteDesc *iVideo) {
    const ZMDWORD options = m_RenderOptions[1];
    // Transparency takes precedence over the sprite's own alpha test: the hardware has one test,
    // and here it rejects pixels of alpha 0. The sprite's function and reference are not used in
    // that case.
    if (IsTransparent()) {
        iRaster->SetRenderState(YXRENDERSTATE_ALPHAREF, 0);
        iRaster->SetRenderState(YXRENDERSTATE_ALPHAFUNC, YXCMP_NOTEQUAL);
        iRaster->SetRenderState(YXRENDERSTATE_ALPHATESTENABLE, 1);
    } else if (options & kAlphaTest) {
        iRaster->SetRenderState(YXRENDERSTATE_ALPHATESTENABLE, 1);
        iRaster->SetRenderState(YXRENDERSTATE_ALPHAREF, GetAlphaTestRefValue());
        iRaster->SetRenderState(YXRENDERSTATE_ALPHAFUNC, GetAlphaTestFunc());
    } else {
        iRaster->SetRenderState(YXRENDERSTATE_ALPHATESTENABLE, 0);
    }
    iRaster->SetRenderState(YXRENDERSTATE_ALPHABLENDENABLE, (options & kBlending) ? 1 : 0);
    // The blend modes are sent only with blending on, as they have no effect without it.
    if (options & kBlending) {
        iRaster->SetRenderState(YXRENDERSTATE_SRCBLEND, GetSourceBlendMode());
        iRaster->SetRenderState(YXRENDERSTATE_DESTBLEND, GetDestinationBlendMode());
    }
    const DWORD filter = (options & kFiltering) ? YXTEXTUREFILTER_LINEAR : YXTEXTUREFILTER_NEAREST;
    iRaster->SetTextureStageState(0, YXTSS_MINFILTER, filter);
    iRaster->SetTextureStageState(0, YXTSS_MAGFILTER, filter);
    if (options & kModulate) {
        // The colour travels in the video description and not in a render state, so a missing copy
        // is tolerated and just gets no colour.
        if (iVideo)
            iVideo->ModulateColor = m_RenderOptions[0];
        iRaster->SetTextureStageState(0, YXTSS_BLENDMODE, YXTEXTUREBLEND_MODULATEALPHA);
    } else {
        iRaster->SetTextureStageState(0, YXTSS_BLENDMODE, YXTEXTUREBLEND_DECAL);
    }
    // Clamping keeps linear filtering from mixing in pixels of the opposite edge at the borders.
    iRaster->SetTextureStageState(0, YXTSS_ADDRESSU, YXTEXTURE_ADDRESSCLAMP);
    iRaster->SetTextureStageState(0, YXTSS_ADDRESSV, YXTEXTURE_ADDRESSCLAMP);
}

ZMERROR ZMSprite::Draw(ZM2_3D::ZMRenderContext *iRenderContext) {
    if (m_Bitmap.GetFlags() & ZMBITMAPDATA_INVALID)
        return ZMERR_INVALIDPARAMETER;
    ZMRasterizerContext *raster = iRenderContext ? iRenderContext->GetRasterizerContext() : nullptr;
    if (!raster)
        return ZMERR_INVALIDRENDERCONTEXT;
    ZMSpriteDesc *video = raster->GetSpriteData(m_SpriteIndex);
    // A copy is built when there is none in this context or when the bitmap's flag asks for a new
    // one.
    BOOL create = (m_Bitmap.GetFlags() & ZMBITMAPDATA_FREEVIDEOMEMORY) || !video;
    // Catches a sprite made transparent after its copy was created: an uncompressed copy without
    // alpha, not made for colour keying, cannot show the transparency. It is deleted so that
    // CreationDesc can choose a format with alpha.
    if (!create && !video->Format.AlphaMask && video->Format.Flags < kFirstCompressedFormat &&
        IsTransparent() && !(video->Flags & kVideoKeyed)) {
        raster->DeleteObject(m_SpriteIndex, ZMRASTERIZER_SPRITE);
        create = TRUE;
    }
    m_Bitmap.ModifyFlags(0, ZMBITMAPDATA_FREEVIDEOMEMORY);
    if (create) {
        SystemToVideoMemory(iRenderContext, FALSE);
        // Fetched again, since the earlier pointer is null or refers to a replaced object. It may
        // still be null if creation failed, which SetDrawStates accepts.
        video = raster->GetSpriteData(m_SpriteIndex);
    } else {
        m_VideoContext = raster;
    }
    // Runs after any creation, because Restore needs both the context set above and an object to
    // load into.
    if (m_Bitmap.ToRestore())
        Restore(FALSE);
    SetDrawStates(raster, video);
    YxRect source = GetClippedSourceRect(), destination = GetClippedRect();
    return raster->DrawSprite(m_SpriteIndex, &source, &destination) ? ZMERR_OK : ZMERR_INVALIDOPERATION;
}
