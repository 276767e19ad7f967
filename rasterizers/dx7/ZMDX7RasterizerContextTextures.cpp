// The DirectX 7 context's textures: creation in the device's sizes and
// formats, uploads with generated levels and cube faces, copies from the
// back buffer, locks, and textures as drawing targets.

#include "foundation/images/YxBlitter.h"
#include "foundation/images/YxImageHelpers.h"
#include "foundation/memory/YxMemoryManager.h"
#include "rasterizers/common/ZMRasterizer.h"
#include "rasterizers/dx7/ZMDX7Rasterizer.h"
#include "rasterizers/dx7/ZMDX7RasterizerContext.h"
#include "rasterizers/dx7/ZMDX7RasterizerDriver.h"
#include "rasterizers/dx7/ZMDX7Texture.h"
#include "rasterizers/dx7/ZMDX7TextureFormats.h"

#include <algorithm>
#include <utility>

namespace {

// Textures live as DirectDraw surfaces whose real size, format and level count are read back after
// creation, since the device may make something other than was asked. Images are uploaded through
// a lock, or through a 32-bit staging surface when the texture is compressed, and smaller levels
// are halved from the top one. SetTargetTexture redirects drawing into a texture with a depth
// surface from a table shared by size, and a call with texture 0 ends that. Surfaces got from a
// texture or a level chain carry a reference that the user here releases.
constexpr int kDefaultTargetSide = 256;
// Sides whose log2 no longer fits the 16 × 16 table of target depths.
constexpr int kTargetSideLimit = 65536;
constexpr DWORD kTargetFlags = ZMTEXTURE_RENDERTARGET | ZMTEXTURE_CREATED;

// Rounds down: 256 and 300 both give 8. A side of 1 or 0 gives 0.
int Log2(int iSide) {
    int log = 0;
    while ((iSide >>= 1) > 0)
        ++log;
    return log;
}

// A 32-bit ARGB description of pixels of that size.
YxImageDesc Argb32(int iWidth, int iHeight, void *iPixels) {
    return YxMakeImageDesc(_32_ARGB8888, iWidth, iHeight, static_cast<BYTE *>(iPixels));
}

// The locked memory of a surface as an image.
YxImageDesc LockedImage(const ddraw7::SurfaceDesc &iDesc) {
    // The image points into the locked surface and is usable only until the unlock. Size is not
    // filled from the surface, which LockTexture has to allow for.
    YxImageDesc image;
    image.Width = iDesc.width;
    image.Height = iDesc.height;
    image.BytesPerLine = iDesc.pitch;
    image.BitsPerPixel = int(iDesc.pixelFormat.bitCount);
    image.RedMask = iDesc.pixelFormat.redMask;
    image.GreenMask = iDesc.pixelFormat.greenMask;
    image.BlueMask = iDesc.pixelFormat.blueMask;
    image.AlphaMask = iDesc.pixelFormat.alphaMask;
    image.Image = static_cast<BYTE *>(iDesc.bits);
    return image;
}

// The next level below, with a reference; null at the last one.
ddraw7::Surface *NextLevel(ddraw7::Surface *iLevel) {
    ddraw7::SurfaceCaps caps;
    caps.caps = ddraw7::kCapsTexture | ddraw7::kCapsMipMap;
    ddraw7::Surface *next = nullptr;
    return ddraw7::Succeeded(iLevel->GetAttachedSurface(caps, &next)) ? next : nullptr;
}

// The blitter resizes only 32-bit sources: another size of another depth is refused.
BOOL Blittable(const YxImageDesc &iSource, int iWidth, int iHeight) {
    return iSource.Image &&
           (iSource.BitsPerPixel == 32 || (iSource.Width == iWidth && iSource.Height == iHeight));
}

BOOL UploadLocked(ddraw7::Surface *iSurface, const YxImageDesc &iImage) {
    ddraw7::SurfaceDesc desc;
    // The lock is write-only, so the old pixels must not be read through it.
    if (!ddraw7::Succeeded(iSurface->Lock(nullptr, desc, ddraw7::kLockWait | ddraw7::kLockWriteOnly)))
        return FALSE;
    const BOOL fits = Blittable(iImage, desc.width, desc.height);
    if (fits)
        YxBlitImage(iImage, LockedImage(desc));
    // The surface is unlocked even when the image was refused; otherwise it would stay locked for
    // later calls.
    iSurface->Unlock();
    return fits;
}

} // namespace

// Gives null both for an index without a texture and for an object of another class, so callers
// need a single test.
ZMDX7Texture *ZMDX7RasterizerContext::DeviceTexture(DWORD iTexture) const {
    return dynamic_cast<ZMDX7Texture *>(TextureObject(iTexture));
}

// ---------------------------------------------------------------------------
// Creation

BOOL ZMDX7RasterizerContext::CreateTexture(DWORD iIndex, ZMTextureDesc &ioDesc) {
    if (!m_DirectDraw)
        return FALSE;
    const ZM3dCapabilities &caps = m_Driver->m_3DCaps;
    // A count of 1 means just the top level, which DirectDraw makes without any mipmap request.
    const DWORD wantedLevels = ioDesc.MipMapCount == 1 ? 0 : ioDesc.MipMapCount;
    int width = ioDesc.Format.Width, height = ioDesc.Format.Height;
    ZMDX7TextureSize(caps, ioDesc.Flags, width, height);
    ddraw7::SurfaceDesc desc;
    desc.flags = ddraw7::kSdCaps | ddraw7::kSdWidth | ddraw7::kSdHeight | ddraw7::kSdPixelFormat;
    desc.width = width;
    desc.height = height;
    desc.pixelFormat = ZMDX7ChooseSurfaceFormat(ioDesc.Format, m_Driver->m_TextureFormats);
    desc.caps.caps = ddraw7::kCapsTexture;
    // Texture management is asked for on hardware drivers alone; elsewhere the flag in the
    // description has no effect on the surface.
    if (m_Driver->m_Hardware && (ioDesc.Flags & ZMTEXTURE_MANAGED))
        desc.caps.caps2 |= ddraw7::kCaps2TextureManage;
    if (wantedLevels > 0) {
        desc.flags |= ddraw7::kSdMipMapCount;
        desc.caps.caps |= ddraw7::kCapsComplex | ddraw7::kCapsMipMap;
        // The requested count only decides whether there are levels. How many is worked out from
        // the adjusted size and the smallest side the device takes.
        desc.mipMapCount =
            ZMDX7MipMapCount(width, height, int(std::min(caps.MinTextureWidth, caps.MinTextureHeight)));
    }
    ZMDX7Texture *texture = new ZMDX7Texture;
    // The flags have to be in place before MakeTextureSurface, which reads the cube map flag from
    // them.
    texture->Flags = ioDesc.Flags;
    if (!MakeTextureSurface(*texture, desc, &texture->Surface)) {
        delete texture;
        return FALSE;
    }
    // The caller learns the count actually made, which is 0 when the device refused mipmaps. It is
    // read before the texture is handed to SetObject.
    ioDesc.MipMapCount = texture->MipMapCount;
    return SetObject(iIndex, ZMRASTERIZER_TEXTURE, texture);
}

// Makes the surface (without levels when the device has none) and reads
// what was made back into the texture.
BOOL ZMDX7RasterizerContext::MakeTextureSurface(ZMDX7Texture &ioTexture, ddraw7::SurfaceDesc &ioDesc,
                                                ddraw7::Surface **oSurface) {
    if (ioTexture.Flags & ZMTEXTURE_CUBEMAP) {
        ioDesc.caps.caps |= ddraw7::kCapsComplex;
        ioDesc.caps.caps2 |= ddraw7::kCaps2CubeMap | ddraw7::kCaps2CubeMapAllFaces;
    }
    ddraw7::Result result = m_DirectDraw->CreateSurface(ioDesc, oSurface);
    // A device without mipmaps still gets a texture: the request is repeated with the level flags
    // and count taken out.
    if (result == ddraw7::kNoMipMapHardware && (ioDesc.caps.caps & ddraw7::kCapsMipMap)) {
        ioDesc.flags &= ~uint32_t(ddraw7::kSdMipMapCount);
        ioDesc.caps.caps &= ~uint32_t(ddraw7::kCapsMipMap);
        ioDesc.mipMapCount = 0;
        result = m_DirectDraw->CreateSurface(ioDesc, oSurface);
    }
    ddraw7::SurfaceDesc made;
    if (!ddraw7::Succeeded(result) || !*oSurface || !ddraw7::Succeeded((*oSurface)->GetSurfaceDesc(made))) {
        // This also covers a surface that was created but could not be described, which would
        // otherwise leak.
        ZMDX7Release(*oSurface);
        return FALSE;
    }
    ioTexture.Flags |= ZMTEXTURE_CREATED;
    // Later code works from these fields, so they describe the surface that exists, not the one
    // requested.
    ZMDX7DescribePixelFormat(made.pixelFormat, ioTexture.Format);
    ioTexture.Format.Width = made.width;
    ioTexture.Format.Height = made.height;
    ioTexture.Format.BytesPerLine = made.pitch;
    ioTexture.MipMapCount = made.caps.caps & ddraw7::kCapsMipMap ? DWORD(made.mipMapCount) : 0;
    return TRUE;
}

// ---------------------------------------------------------------------------
// Uploads

// A compressed surface is filled by the device from a 32-bit surface.
static BOOL UploadLevel(ddraw7::DirectDraw *iDirectDraw, ddraw7::Surface *iSurface,
                        const YxImageDesc &iImage) {
    ddraw7::SurfaceDesc desc;
    if (!ddraw7::Succeeded(iSurface->GetSurfaceDesc(desc)))
        return FALSE;
    // The blitter writes plain pixels through colour masks, which a FourCC format does not have.
    // Such a surface takes the detour below.
    if (!(desc.pixelFormat.flags & ddraw7::kPfFourCC))
        return UploadLocked(iSurface, iImage);
    ddraw7::SurfaceDesc staging;
    staging.flags = ddraw7::kSdCaps | ddraw7::kSdWidth | ddraw7::kSdHeight | ddraw7::kSdPixelFormat;
    staging.caps.caps = ddraw7::kCapsOffscreenPlain | ddraw7::kCapsSystemMemory;
    // The staging surface has the level's own size, so any resizing is done by UploadLocked and
    // the device merely converts the format.
    staging.width = desc.width;
    staging.height = desc.height;
    staging.pixelFormat.flags = ddraw7::kPfRgb | ddraw7::kPfAlphaPixels;
    staging.pixelFormat.bitCount = 32;
    staging.pixelFormat.redMask = 0xFF0000;
    staging.pixelFormat.greenMask = 0xFF00;
    staging.pixelFormat.blueMask = 0xFF;
    staging.pixelFormat.alphaMask = 0xFF000000;
    ddraw7::Surface *source = nullptr;
    if (!ddraw7::Succeeded(iDirectDraw->CreateSurface(staging, &source)) || !source)
        return FALSE;
    const BOOL loaded = UploadLocked(source, iImage) &&
                        ddraw7::Succeeded(iSurface->Blt(nullptr, source, nullptr, ddraw7::kBltWait, 0));
    source->Release();
    return loaded;
}

BOOL ZMDX7RasterizerContext::LoadSurface(const ZMDX7Texture &iTexture, ddraw7::Surface *iTop,
                                         const YxImageDesc &iImage, int iMipLevel) {
    // A negative level means load the top and derive the rest from it. Zero or more names the one
    // level to fill.
    const BOOL generate = iMipLevel < 0 && iTexture.MipMapCount > 1;
    ddraw7::SurfaceDesc top;
    if (!ddraw7::Succeeded(iTop->GetSurfaceDesc(top)))
        return FALSE;
    YxScratch scratch[2];
    YxImageDesc image = iImage;
    // Halving works on 32-bit ARGB pixels and starts from the top level's exact size. An image
    // that already fits is used in place, without a copy.
    if (generate && (iImage.Width != top.width || iImage.Height != top.height ||
                     YxImageDescToPixelFormat(iImage) != _32_ARGB8888)) {
        if (!Blittable(iImage, top.width, top.height))
            return FALSE;
        image = Argb32(top.width, top.height, scratch[0].Reserve(top.width * top.height * 4));
        YxBlitImage(iImage, image);
    }
    ddraw7::Surface *level = iTop;
    // The extra reference lets the walk release whatever level it leaves, iTop included, without
    // taking the caller's reference away.
    level->AddRef();
    // The walk stops at the last level if the chain is shorter than iMipLevel. A negative level
    // does not enter the loop.
    for (int step = 0; step < iMipLevel; ++step) {
        ddraw7::Surface *next = NextLevel(level);
        if (!next)
            break;
        level->Release();
        level = next;
    }
    BOOL loaded = UploadLevel(m_DirectDraw, level, image);
    // Stops once either side is 1, when the chain ends or when an upload fails. A 256 × 64 image
    // yields 128 × 32, 64 × 16, 32 × 8, 16 × 4, 8 × 2 and 4 × 1.
    for (DWORD done = 1, half = 1;
         loaded && generate && image.Width > 1 && image.Height > 1 && done < iTexture.MipMapCount + 1;
         ++done, half ^= 1) {
        ddraw7::Surface *next = NextLevel(level);
        if (!next)
            break;
        level->Release();
        level = next;
        const int width = image.Width / 2, height = image.Height / 2;
        // The two buffers take turns, starting with scratch[1], because scratch[0] may hold the
        // converted top image. The level being read is thus not the one being written.
        YxImageDesc smaller = Argb32(width, height, scratch[half].Reserve(width * height * 4));
        YxHalveImage32(image, smaller.Image);
        image = smaller;
        loaded = UploadLevel(m_DirectDraw, level, image);
    }
    level->Release();
    return loaded;
}

BOOL ZMDX7RasterizerContext::LoadTexture(DWORD iTexture, const YxImageDesc &iImage, int iMipLevel) {
    ZMEngineLockGuard lock(m_Rasterizer);
    ZMDX7Texture *texture = DeviceTexture(iTexture);
    if (!texture || !texture->Surface)
        return FALSE;
    // Drawing targets and cube maps are left alone, and the call still counts as a success. Cube
    // faces are loaded by LoadCubeMapTexture.
    if (texture->Flags & (ZMTEXTURE_RENDERTARGET | ZMTEXTURE_CUBEMAP))
        return TRUE;
    return LoadSurface(*texture, texture->Surface, iImage, iMipLevel);
}

BOOL ZMDX7RasterizerContext::LoadCubeMapTexture(DWORD iTexture, const YxImageDesc &iImage, int iFace,
                                                int iMipLevel) {
    ZMEngineLockGuard lock(m_Rasterizer);
    ZMDX7Texture *texture = DeviceTexture(iTexture);
    if (!texture || !texture->Surface || !(texture->Flags & ZMTEXTURE_CUBEMAP))
        return FALSE;
    if (texture->Flags & ZMTEXTURE_RENDERTARGET)
        return TRUE;
    // FaceSurface hands out a reference, which is released below whether or not the upload worked.
    ddraw7::Surface *face = texture->FaceSurface(iFace);
    if (!face)
        return FALSE;
    const BOOL loaded = LoadSurface(*texture, face, iImage, iMipLevel);
    face->Release();
    return loaded;
}

// ---------------------------------------------------------------------------
// Copies and locks

BOOL ZMDX7RasterizerContext::CopyToTexture(DWORD iTexture, const YxRect *iSource, const YxRect *iDestination,
                                           int iCubeFace) {
    ZMEngineLockGuard lock(m_Rasterizer);
    ZMDX7Texture *texture = DeviceTexture(iTexture);
    ddraw7::SurfaceDesc back;
    if (!texture || !texture->Surface || !m_BackBuffer ||
        !ddraw7::Succeeded(m_BackBuffer->GetSurfaceDesc(back)))
        return FALSE;
    YxImageDesc backFormat;
    ZMDX7DescribePixelFormat(back.pixelFormat, backFormat);
    const YxImageDesc &format = texture->Format;
    // The bit depth and all four masks must agree, since the blit below copies pixels between
    // surfaces and is not relied on to convert them.
    const BOOL otherFormat =
        format.BitsPerPixel != backFormat.BitsPerPixel || format.RedMask != backFormat.RedMask ||
        format.GreenMask != backFormat.GreenMask || format.BlueMask != backFormat.BlueMask ||
        format.AlphaMask != backFormat.AlphaMask;
    // The texture is made anew in the back buffer's format, without levels, and its old pixels are
    // lost. One with a spare surface is exempt, because MakeTargetSurfaces already gave it that
    // format.
    if (!texture->Spare && ((texture->Flags & ZMTEXTURE_MANAGED) || otherFormat)) {
        ddraw7::SurfaceDesc desc;
        desc.flags = ddraw7::kSdCaps | ddraw7::kSdWidth | ddraw7::kSdHeight | ddraw7::kSdPixelFormat;
        desc.caps.caps = ddraw7::kCapsTexture;
        desc.width = format.Width;
        desc.height = format.Height;
        desc.pixelFormat = back.pixelFormat;
        texture->ReleaseSurfaces();
        // With the flag left on, the next copy would rebuild the texture again.
        texture->Flags &= ~DWORD(ZMTEXTURE_MANAGED);
        if (!MakeTextureSurface(*texture, desc, &texture->Surface))
            return FALSE;
    }
    const BOOL targetCube = (texture->Flags & (ZMTEXTURE_RENDERTARGET | ZMTEXTURE_CUBEMAP)) ==
                            (ZMTEXTURE_RENDERTARGET | ZMTEXTURE_CUBEMAP);
    ddraw7::Surface *surface = texture->FaceSurface(targetCube ? iCubeFace : 0);
    if (!surface)
        return FALSE;
    // Measured after the possible rebuild. A missing source also takes the texture's size, not the
    // back buffer's, so without rectangles the top left part of the back buffer is copied
    // unscaled.
    const YxRect whole(0.0f, 0.0f, float(texture->Format.Width), float(texture->Format.Height));
    const YxRect &from = iSource ? *iSource : whole;
    const YxRect &to = iDestination ? *iDestination : whole;
    // The conversion drops fractions: an edge at 10.7 becomes 10.
    const sys::Rect source{int(from.left), int(from.top), int(from.right), int(from.bottom)};
    const sys::Rect destination{int(to.left), int(to.top), int(to.right), int(to.bottom)};
    const BOOL copied =
        ddraw7::Succeeded(surface->Blt(&destination, m_BackBuffer, &source, ddraw7::kBltWait, 0));
    surface->Release();
    return copied;
}

BOOL ZMDX7RasterizerContext::LockTexture(DWORD iTexture, YxImageDesc &oImage, int iMipLevel,
                                         DWORD iLockFlags) {
    ZMEngineLockGuard lock(m_Rasterizer);
    ZMDX7Texture *texture = DeviceTexture(iTexture);
    // Locking covers the top level of flat textures only. UnlockTexture applies the same test, so
    // that a refused lock is matched by a refused unlock.
    if (!texture || !texture->Surface || (texture->Flags & ZMTEXTURE_CUBEMAP) || iMipLevel != 0)
        return FALSE;
    uint32_t flags = ddraw7::kLockWait;
    // Bit 1 asks for writing only and bit 2 for reading only; with neither, the lock allows both.
    if (iLockFlags & 1)
        flags |= ddraw7::kLockWriteOnly;
    if (iLockFlags & 2)
        flags |= ddraw7::kLockReadOnly;
    ddraw7::SurfaceDesc desc;
    if (!ddraw7::Succeeded(texture->Surface->Lock(nullptr, desc, flags)))
        return FALSE;
    // The assignment replaces the whole description, so the caller's Size is carried across it.
    const int size = oImage.Size;
    oImage = LockedImage(desc);
    oImage.Size = size;
    return TRUE;
}

BOOL ZMDX7RasterizerContext::UnlockTexture(DWORD iTexture, int iMipLevel) {
    ZMEngineLockGuard lock(m_Rasterizer);
    ZMDX7Texture *texture = DeviceTexture(iTexture);
    if (!texture || !texture->Surface || (texture->Flags & ZMTEXTURE_CUBEMAP) || iMipLevel != 0)
        return FALSE;
    return ddraw7::Succeeded(texture->Surface->Unlock());
}

// ---------------------------------------------------------------------------
// Stages

BOOL ZMDX7RasterizerContext::SetTexture(DWORD iTexture, int iStage) {
    ZMEngineLockGuard lock(m_Rasterizer);
    if (iStage < 0 || iStage >= YXTEXTURESTAGE_COUNT)
        return FALSE;
    // Recorded before the shortcuts below, so a stage counts as touched even when its texture does
    // not change.
    m_HighestStageTouched = std::max(m_HighestStageTouched, iStage);
    ZMDX7Texture *texture = DeviceTexture(iTexture);
    // A texture without a surface cannot be bound and is treated as no texture, which clears the
    // stage.
    if (texture && !texture->Surface)
        texture = nullptr;
    if (GetStageTexture(iStage) == texture)
        return TRUE;
    if (!m_Device ||
        !ddraw7::Succeeded(m_Device->SetTexture(DWORD(iStage), texture ? texture->Surface : nullptr)))
        return FALSE;
    // The binding is recorded only after the device has accepted it, so the comparison above stays
    // true to the device. Index 0 stands for no texture.
    return BindStageTexture(texture ? iTexture : 0, iStage);
}

// ---------------------------------------------------------------------------
// Drawing targets

ddraw7::Surface *ZMDX7RasterizerContext::TargetDepth(int iWidth, int iHeight) {
    if (iWidth < 1 || iHeight < 1 || iWidth >= kTargetSideLimit || iHeight >= kTargetSideLimit ||
        !m_DepthBuffer)
        return nullptr;
    // The table is indexed by the rounded-down log2 of both sides. 256 × 128 gives 8 + 16 × 7 =
    // 120, and so does 300 × 200, which then replaces it. The largest index, for sides below
    // 65536, is 255.
    ddraw7::Surface *&slot = m_TargetDepths[Log2(iWidth) + 16 * Log2(iHeight)];
    ddraw7::SurfaceDesc kept;
    // Sides that are no powers of two share slots: keep only a surface of the size asked.
    if (slot &&
        (!ddraw7::Succeeded(slot->GetSurfaceDesc(kept)) || kept.width != iWidth || kept.height != iHeight))
        ZMDX7Release(slot);
    ddraw7::SurfaceDesc depth;
    // The returned surface belongs to the table and comes without a reference of its own, so
    // callers must not release it.
    if (slot || !ddraw7::Succeeded(m_DepthBuffer->GetSurfaceDesc(depth)))
        return slot;
    // The description read from the context's depth buffer supplies the pixel format; flags, caps
    // and size are then set for the new surface.
    depth.flags = ddraw7::kSdCaps | ddraw7::kSdWidth | ddraw7::kSdHeight | ddraw7::kSdPixelFormat;
    depth.caps.caps =
        ddraw7::kCapsZBuffer | (m_Driver->m_Hardware ? 0u : uint32_t(ddraw7::kCapsSystemMemory));
    depth.caps.caps2 = 0;
    depth.width = iWidth;
    depth.height = iHeight;
    if (!ddraw7::Succeeded(m_DirectDraw->CreateSurface(depth, &slot)))
        slot = nullptr;
    return slot;
}

BOOL ZMDX7RasterizerContext::MakeTextureTarget(ZMDX7Texture &ioTexture, int iFace) {
    ddraw7::Surface *surface = ioTexture.DrawnSurface(iFace);
    if (!surface)
        return FALSE;
    // The depth surface of an earlier use comes off first, because another face or size may need a
    // different attachment.
    ioTexture.DetachDepth();
    // A context without depth buffer draws into targets without depth too.
    ddraw7::Surface *depth =
        m_DepthBuffer ? TargetDepth(ioTexture.Format.Width, ioTexture.Format.Height) : nullptr;
    // The depth surface is attached before SetRenderTarget, since the device takes up the depth
    // buffer it finds attached at that call.
    const BOOL made = (!m_DepthBuffer || (depth && ioTexture.AttachDepth(iFace, depth))) &&
                      ddraw7::Succeeded(m_Device->SetRenderTarget(surface));
    surface->Release();
    return made;
}

BOOL ZMDX7RasterizerContext::MakeTargetSurfaces(ZMDX7Texture &ioTexture, int iWidth, int iHeight) {
    ddraw7::SurfaceDesc back;
    if (!ddraw7::Succeeded(m_BackBuffer->GetSurfaceDesc(back)))
        return FALSE;
    // The back buffer is described first, so a failure there leaves the old surfaces in place.
    ioTexture.ReleaseSurfaces();
    ioTexture.MipMapCount = 0;
    ddraw7::SurfaceDesc desc;
    desc.flags = ddraw7::kSdCaps | ddraw7::kSdWidth | ddraw7::kSdHeight | ddraw7::kSdPixelFormat;
    desc.caps.caps = ddraw7::kCapsTexture | ddraw7::kCaps3DDevice;
    desc.width = iWidth;
    desc.height = iHeight;
    desc.pixelFormat = back.pixelFormat;
    // Copied before the first creation, because MakeTextureSurface may change the description it
    // is given.
    ddraw7::SurfaceDesc spare = desc;
    if (!MakeTextureSurface(ioTexture, desc, &ioTexture.Surface))
        return FALSE;
    // A flat texture gets a second surface, which EndTextureTarget swaps with the first. Cube maps
    // do without one.
    return (ioTexture.Flags & ZMTEXTURE_CUBEMAP) || MakeTextureSurface(ioTexture, spare, &ioTexture.Spare);
}

void ZMDX7RasterizerContext::EndTextureTarget() {
    // The device leaves the texture before its surfaces change places.
    if (m_Device && m_BackBuffer)
        m_Device->SetRenderTarget(m_BackBuffer);
    ZMDX7Release(m_SavedTarget);
    // The index has to be looked up before the next line clears it. Clearing it also allows
    // SetTargetTexture to accept a new target.
    ZMDX7Texture *texture = DeviceTexture(m_TargetTexture);
    m_TargetTexture = 0;
    if (!texture)
        return;
    // Without this flag LoadTexture would go on ignoring images for the texture.
    texture->Flags &= ~DWORD(ZMTEXTURE_RENDERTARGET);
    if (texture->Spare && !(texture->Flags & ZMTEXTURE_CUBEMAP))
        std::swap(texture->Surface, texture->Spare);
}

BOOL ZMDX7RasterizerContext::SetTargetTexture(DWORD iTexture, int iWidth, int iHeight, int iCubeFace, DWORD) {
    ZMEngineLockGuard lock(m_Rasterizer);
    if (!m_Device || !m_BackBuffer)
        return FALSE;
    if (iTexture == 0) {
        EndTextureTarget();
        return TRUE;
    }
    // One target at a time: the current one must be ended with texture 0 before another is set.
    if (m_TargetTexture || iTexture >= DWORD(GetObjectTableSize(ZMRASTERIZER_TEXTURE)))
        return FALSE;
    ZMDX7Texture *texture = DeviceTexture(iTexture);
    if (!texture) {
        // An index without a texture gets a new one. A size of 0 × 0 becomes 256 × 256, and a
        // negative height asks for a cube map, so 128 × -1 gives faces of 128 × 128.
        if (iWidth == 0 && iHeight == 0)
            iWidth = iHeight = kDefaultTargetSide;
        texture = new ZMDX7Texture;
        if (iHeight < 0) {
            iHeight = iWidth;
            texture->Flags = ZMTEXTURE_CUBEMAP;
        }
        texture->Format.Width = iWidth;
        texture->Format.Height = iHeight;
        if (!SetObject(iTexture, ZMRASTERIZER_TEXTURE, texture))
            return FALSE;
    }
    // Their depth surfaces would have no slot.
    if (texture->Format.Width >= kTargetSideLimit || texture->Format.Height >= kTargetSideLimit)
        return FALSE;
    // The stages are cleared first so that the texture is not read and drawn into at the same
    // time.
    const int stages = int(m_Driver->m_3DCaps.MaxNumberTextureStage);
    for (int stage = 0; stage < std::min(stages, int(YXTEXTURESTAGE_COUNT)); ++stage)
        SetTexture(0, stage);
    ZMDX7Release(m_SavedTarget);
    m_SavedTarget = m_BackBuffer;
    // m_SavedTarget holds its own reference to the back buffer until EndTextureTarget or the
    // failure path below releases it.
    m_SavedTarget->AddRef();
    // Existing surfaces are used again at their own size, so iWidth and iHeight matter only for a
    // texture made in this call.
    const BOOL made = texture->Surface
                          ? MakeTextureTarget(*texture, iCubeFace)
                          : MakeTargetSurfaces(*texture, texture->Format.Width, texture->Format.Height) &&
                                MakeTextureTarget(*texture, iCubeFace);
    if (!made) {
        // After a failure the texture has no surfaces and drawing goes to the back buffer.
        // m_TargetTexture is still 0, so another try is possible and builds the surfaces anew.
        texture->ReleaseSurfaces();
        m_Device->SetRenderTarget(m_BackBuffer);
        ZMDX7Release(m_SavedTarget);
        return FALSE;
    }
    texture->Flags |= kTargetFlags;
    m_TargetTexture = iTexture;
    return TRUE;
}

float ZMDX7RasterizerContext::GetSurfacesVideoMemoryOccupation(int *oTextureCount, int *oSpriteCount,
                                                               float *oTextureBytes, float *oSpriteBytes) {
    // A local total is used because the caller may pass null for oTextureBytes, while the depth
    // surfaces still have to be added.
    float textureBytes = 0.0f;
    float total = ZMRasterizerContext::GetSurfacesVideoMemoryOccupation(oTextureCount, oSpriteCount,
                                                                        &textureBytes, oSpriteBytes);
    ZMEngineLockGuard lock(m_Rasterizer);
    for (ddraw7::Surface *depth : m_TargetDepths) {
        ddraw7::SurfaceDesc desc;
        if (!depth || !ddraw7::Succeeded(depth->GetSurfaceDesc(desc)))
            continue;
        // Depth surfaces count as texture memory at m_Bpp bits a pixel: 256 × 256 at 32 bits adds
        // 262144 bytes.
        const float bytes = float(desc.width) * float(desc.height) * float(m_Bpp) / 8.0f;
        textureBytes += bytes;
        total += bytes;
    }
    if (oTextureBytes)
        *oTextureBytes = textureBytes;
    return total;
}
