// Textures: creation at the sizes the driver takes, uploads of ARGB images
// with their mipmaps reduced on the processor, locks of one level, copies of
// the frame buffer, the binding of stages, and sprites drawn tile by tile.

#include "foundation/images/YxImageHelpers.h"
#include "foundation/images/YxResample.h"
#include "foundation/memory/YxAligned.h"
#include "rasterizers/opengl/ZMGLFormats.h"
#include "rasterizers/opengl/ZMGLRasterizerContext.h"
#include "rasterizers/opengl/ZMGLRasterizerDriver.h"
#include "rasterizers/opengl/ZMGLStateHandlers.h"
#include "rasterizers/opengl/ZMGLTexture.h"

#include <cmath>
#include <cstring>

namespace {

// Texture capabilities beyond the powers of two of ZM_GLTEXTURE_CAPS.
constexpr DWORD kSquareOnly = 0x20;
// Where the driver reports this bit, a texture that carries ZMTEXTURE_CONDITIONALNONPOW2 keeps its
// size instead of being rounded up to powers of two.
constexpr DWORD kConditionalNonPowerOfTwo = 0x100;
constexpr int kCubeFaces = 6;
// Levels run from 0 to 15. The limit also keeps the shift in LevelSize within the width of an int.
constexpr int kMostLevels = 16;

// The smallest power of two not below iSize: 100 gives 128, 64 stays 64, and zero or less gives 1.
int PowerOfTwoFrom(int iSize) {
    int power = 1;
    while (power < iSize)
        power *= 2;
    return power;
}

int Clamp(int iValue, int iLow, int iHigh) {
    return iValue > iHigh ? iHigh : iValue < iLow ? iLow : iValue;
}

// A side stops at 1 while the other goes on shrinking: at level 7, a 256 by 64 texture is 2 by 1.
int LevelSize(int iSize, int iLevel) {
    const int size = iSize >> iLevel;
    return size > 0 ? size : 1;
}

// A rectangle with something in it, inside a surface of that size.
BOOL RectangleInside(int iX, int iY, int iWidth, int iHeight, int iSurfaceWidth, int iSurfaceHeight) {
    // The room left is found by subtraction, so a huge width cannot overflow a sum. At iX 600 on a
    // surface 640 wide, 40 columns fit and 41 are refused.
    return iX >= 0 && iY >= 0 && iWidth > 0 && iHeight > 0 && iWidth <= iSurfaceWidth - iX &&
           iHeight <= iSurfaceHeight - iY;
}

// ARGB words (B, G, R, A in memory) to R, G, B, A bytes, rows made tight; in place too.
void ToRgba(const BYTE *iSource, int iPitch, int iWidth, int iHeight, BYTE *oDestination) {
    for (int y = 0; y < iHeight; ++y) {
        const BYTE *row = iSource + size_t(y) * iPitch;
        for (int x = 0; x < iWidth; ++x, oDestination += 4, row += 4) {
            // All four bytes are read before any is written, because source and destination may be
            // the same pixel. In place, the tight output never overtakes the input as long as
            // iPitch is at least iWidth * 4.
            const BYTE blue = row[0], green = row[1], red = row[2], alpha = row[3];
            oDestination[0] = red;
            oDestination[1] = green;
            oDestination[2] = blue;
            oDestination[3] = alpha;
        }
    }
}

// Unpack settings persist between calls, so a row length or skip left by another upload would
// shear or shift the next one. Uploads after this call must supply tight rows.
void SetUnpacking() {
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

} // namespace

ZMGLTextureDesc::ZMGLTextureDesc(const ZMTextureDesc &iDesc, ZMGLRasterizerContext *iContext, GLuint iName)
    : ZMTextureDesc(iDesc), Context(iContext), Name(iName) {}

ZMGLTextureDesc::~ZMGLTextureDesc() {
    // A lock still open is dropped here: its pixels are freed and do not reach GL. The name is
    // released through Context, which therefore has to outlive its textures.
    if (Locked)
        YxDeleteAligned(Locked->Image.Image);
    delete Locked;
    Context->DeleteGLName(Name, TRUE);
}

// The cast relies on the texture table holding ZMGLTextureDesc objects, which is what
// CreateGLTexture puts there. Callers test the result for null.
ZMGLTextureDesc *ZMGLRasterizerContext::GLTexture(DWORD iTexture) const {
    return static_cast<ZMGLTextureDesc *>(TextureObject(iTexture));
}

// Uploads, locks and copies bind their texture on whichever unit is active. This puts back what
// m_StageTextures records for that unit, so SetTexture may go on skipping a texture it believes
// bound.
void ZMGLRasterizerContext::RestoreStageBinding(GLenum iTarget) {
    GLint active = GL_TEXTURE0_ARB;
    if (m_GL.ActiveTexture)
        glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    const int stage = int(active - GL_TEXTURE0_ARB);
    const ZMGLTextureDesc *bound = stage >= 0 && stage < YXTEXTURESTAGE_COUNT
                                       ? static_cast<ZMGLTextureDesc *>(m_StageTextures[stage])
                                       : nullptr;
    // A stage holding a cube map has nothing on the 2D target, and the reverse, so the other
    // target gets 0.
    glBindTexture(iTarget, bound && bound->Target() == iTarget ? bound->Name : 0);
}

// ---------------------------------------------------------------------------
// Creation

BOOL ZMGLRasterizerContext::CreateGLTexture(DWORD iIndex, const ZMTextureDesc &iDesc) {
    // Index 0 stands for no texture in SetTexture, so nothing may be created there.
    if (iIndex == 0 || iIndex >= DWORD(GetObjectTableSize(ZMRASTERIZER_TEXTURE)))
        return FALSE;
    ZMTextureDesc desc(iDesc);
    // Without cube map support the texture is made as a plain 2D one, and Target and IsCubeMap
    // have to follow from the reduced flags.
    if (!m_GLDriver->m_Found.TextureCubeMap)
        desc.Flags &= ~DWORD(ZMTEXTURE_CUBEMAP);
    const ZM3dCapabilities &caps = m_GLDriver->m_3DCaps;
    int width = desc.Format.Width, height = desc.Format.Height;
    const BOOL powers =
        (caps.TextureCaps & ZMRST_TEXTURECAPS_POW2) &&
        !((caps.TextureCaps & kConditionalNonPowerOfTwo) && (desc.Flags & ZMTEXTURE_CONDITIONALNONPOW2));
    if (powers) {
        width = PowerOfTwoFrom(width);
        height = PowerOfTwoFrom(height);
    }
    // Squaring comes after the rounding and takes the longer side, so 200 by 60 becomes 256 by 64
    // and then 256 by 256. The clamp to the driver's limits comes last and has the final word.
    if ((desc.Flags & ZMTEXTURE_CUBEMAP) || (caps.TextureCaps & kSquareOnly))
        width = height = width > height ? width : height;
    height = Clamp(height, int(caps.MinTextureHeight), int(caps.MaxTextureHeight));
    width = Clamp(width, int(caps.MinTextureWidth), int(caps.MaxTextureWidth));
    if (width < 1 || height < 1)
        return FALSE;
    GLuint name = 0;
    glGenTextures(1, &name);
    auto *texture = new ZMGLTextureDesc(desc, this, name);
    // glGenTextures only reserves a name; the first bind makes it a texture of this target.
    // Without it, glIsTexture would answer no and LoadTexture and LockTexture would refuse the
    // texture.
    glBindTexture(texture->Target(), name);
    RestoreStageBinding(texture->Target());
    texture->Format.Width = width;
    texture->Format.Height = height;
    // Any request above 1 is replaced by a count taken from the longer side: 256 by 64 gives 8 + 1
    // = 9. A request of 0 or 1 gives 0, which UploadTexture reads as no mipmaps.
    texture->MipMapCount =
        desc.MipMapCount <= 1 ? 0 : DWORD(std::floor(std::log2(double(width > height ? width : height)))) + 1;
    texture->Flags |= ZMTEXTURE_CREATED;
    return SetObject(iIndex, ZMRASTERIZER_TEXTURE, texture);
}

// ---------------------------------------------------------------------------
// Uploads

BOOL ZMGLRasterizerContext::LoadTexture(DWORD iTexture, const YxImageDesc &iImage, int iMipLevel) {
    ZMGLTextureDesc *texture = GLTexture(iTexture);
    if (!texture || texture->IsCubeMap() || !glIsTexture(texture->Name))
        return FALSE;
    return UploadTexture(*texture, GL_TEXTURE_2D, iImage, iMipLevel);
}

BOOL ZMGLRasterizerContext::LoadCubeMapTexture(DWORD iTexture, const YxImageDesc &iImage, int iFace,
                                               int iMipLevel) {
    ZMGLTextureDesc *texture = GLTexture(iTexture);
    if (!texture || !texture->IsCubeMap() || iFace < 0 || iFace >= kCubeFaces || !glIsTexture(texture->Name))
        return FALSE;
    // GL numbers the six face targets consecutively from positive X, so face 2 is positive Y. The
    // binding itself is made on the cube map target, not on the face.
    return UploadTexture(*texture, GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB + iFace), iImage, iMipLevel);
}

// Brings the image to the size and byte order of the level, sends it, and then records what the
// driver stored. iLevel -1 loads level 0 and, if the texture has mipmaps, reduces the rest from
// it; 0 or more loads that level alone. An image of another size is resized, not refused.
BOOL ZMGLRasterizerContext::UploadTexture(ZMGLTextureDesc &ioTexture, GLenum iFaceTarget,
                                          const YxImageDesc &iImage, int iLevel) {
    // The pixels are read as 32-bit ARGB rows of at least their width.
    if (!iImage.Image || iImage.BitsPerPixel != 32 || iImage.Width <= 0 || iImage.Height <= 0 ||
        iImage.BytesPerLine < iImage.Width * 4 || iLevel < -1 || iLevel >= kMostLevels)
        return FALSE;
    const GLenum target = ioTexture.Target();
    SetUnpacking();
    glBindTexture(target, ioTexture.Name);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_REPEAT);
    ioTexture.BorderColor = 0;
    // BindTexture copies these fields into the stage's state cache as valid, so filters and
    // addressing recorded here go together with the parameters just given to GL.
    ioTexture.MinFilter = ioTexture.MagFilter = 1;
    ioTexture.AddressU = ioTexture.AddressV = 1;

    const GLenum internal = ZMGLInternalFormat(ioTexture.Format, m_GLDriver->m_Found.TextureCompression);
    const int level = iLevel < 0 ? 0 : iLevel;
    // The size comes from the texture, not from the image: level 2 of a 256 by 64 texture is 64 by
    // 16.
    int width = LevelSize(ioTexture.Format.Width, level), height = LevelSize(ioTexture.Format.Height, level);
    const YX_PIXELFORMAT format = YxImageDescToPixelFormat(ioTexture.Format);
    // The bound is tested first, so a format beyond the table is not looked up and counts as not
    // swapped.
    const BOOL swap = format < ZMGL_SWAPTABLE_SIZE && m_GLDriver->m_SwapRedBlue[format];
    const BOOL rgba = swap || !m_GLDriver->m_Found.Bgra;
    const BOOL levels = ioTexture.MipMapCount > 0 && iLevel == -1;
    YxScratch scratch;
    BYTE *work = nullptr; // the image made tight, converted or resized, and reduced in place
    // The caller's pixels go to GL directly only if they already have the right size, tight rows
    // and BGRA order, with no mipmaps to make. Reducing happens in place and would otherwise
    // overwrite the caller's image.
    if (iImage.Width != width || iImage.Height != height || rgba || levels ||
        iImage.BytesPerLine != width * 4) {
        work = static_cast<BYTE *>(scratch.Reserve(width * height * 4));
        if (iImage.Width != width || iImage.Height != height)
            YxResizeImage(iImage, YxMakeImageDesc(_32_ARGB8888, width, height, work));
        else
            for (int y = 0; y < height; ++y)
                memcpy(work + size_t(y) * width * 4, iImage.Image + size_t(y) * iImage.BytesPerLine,
                       size_t(width) * 4);
        // The conversion follows the resizing, which is told its pixels are ARGB. From here on,
        // work holds R, G, B, A and source must say so.
        if (rgba)
            ToRgba(work, width * 4, width, height, work);
    }
    const GLenum source = rgba ? GL_RGBA : GL_BGRA;
    glTexImage2D(iFaceTarget, level, GLint(internal), width, height, 0, source, GL_UNSIGNED_BYTE,
                 work ? work : iImage.Image);
    for (int i = 1; levels && i <= int(ioTexture.MipMapCount); ++i) {
        // The halving needs the size of the level before, so width and height change only after
        // it. Each level is made from the previous one: 8 by 2 gives 4 by 1, then 2 by 1, then 1
        // by 1.
        YxHalveImage32(YxMakeImageDesc(_32_ARGB8888, width, height, work), work);
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        glTexImage2D(iFaceTarget, i, GLint(internal), width, height, 0, source, GL_UNSIGNED_BYTE, work);
    }

    // The driver may store another depth or size than the one asked for. Format is rewritten from
    // what GL reports for level 0, and later locks and copies measure by it.
    GLint green = 0, storedWidth = 0, storedHeight = 0, compressedBytes = 0;
    glGetTexLevelParameteriv(iFaceTarget, 0, GL_TEXTURE_GREEN_SIZE, &green);
    glGetTexLevelParameteriv(iFaceTarget, 0, GL_TEXTURE_WIDTH, &storedWidth);
    glGetTexLevelParameteriv(iFaceTarget, 0, GL_TEXTURE_HEIGHT, &storedHeight);
    ZMGLDescribeUploaded(internal, green, ioTexture.Format);
    ioTexture.Format.Width = storedWidth;
    ioTexture.Format.Height = storedHeight;
    // Zero bits per pixel marks a compressed format, which has no row size; BytesPerLine then
    // holds the bytes of the whole compressed image. Otherwise 16 bits at width 256 give 512 bytes
    // a row.
    if (ioTexture.Format.BitsPerPixel == 0) {
        glGetTexLevelParameteriv(iFaceTarget, 0, GL_TEXTURE_COMPRESSED_IMAGE_SIZE_ARB, &compressedBytes);
        ioTexture.Format.BytesPerLine = compressedBytes;
    } else {
        ioTexture.Format.BytesPerLine = ioTexture.Format.BitsPerPixel * storedWidth / 8;
    }
    RestoreStageBinding(target);
    return TRUE;
}

// ---------------------------------------------------------------------------
// Locks and copies

BOOL ZMGLRasterizerContext::LockTexture(DWORD iTexture, YxImageDesc &oImage, int iMipLevel,
                                        DWORD iLockFlags) {
    // The caller works on a copy in memory, and only UnlockTexture sends it to GL. One lock per
    // texture can be open at a time.
    ZMGLTextureDesc *texture = GLTexture(iTexture);
    // Level 0 and the mipmap levels below it, no others.
    if (!texture || texture->Locked || texture->IsCubeMap() || iMipLevel < 0 ||
        iMipLevel > int(texture->MipMapCount) || iMipLevel >= kMostLevels || !glIsTexture(texture->Name))
        return FALSE;
    // A level never loaded has nothing to read.
    const BOOL read = (iLockFlags & YXTEXTURELOCK_READONLY) != 0;
    if (read && !LevelSpecified(*texture, iMipLevel))
        return FALSE;
    const int width = LevelSize(texture->Format.Width, iMipLevel);
    const int height = LevelSize(texture->Format.Height, iMipLevel);
    const size_t bytes = size_t(width) * height * 4;
    auto *lock = new ZMGLTextureDesc::Lock;
    lock->Image = YxMakeImageDesc(_32_ARGB8888, width, height, static_cast<BYTE *>(YxNewAligned(bytes, 16)));
    lock->Level = iMipLevel;
    lock->Flags = iLockFlags;
    texture->Locked = lock;
    if (read) {
        glBindTexture(GL_TEXTURE_2D, texture->Name);
        // The lock's rows are tight, so GL must not apply a row length or padding left from
        // another read.
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, iMipLevel, GL_BGRA, GL_UNSIGNED_BYTE, lock->Image.Image);
        RestoreStageBinding(GL_TEXTURE_2D);
    } else {
        // A lock for writing starts out as zeros, not as the texture's present pixels.
        // UnlockTexture sends the whole level, so the caller has to fill all of it.
        memset(lock->Image.Image, 0, bytes);
    }
    // The caller's description points at the lock's own memory, which is valid until the texture
    // is unlocked or destroyed.
    oImage = lock->Image;
    return TRUE;
}

// GL reports width 0 for a level that was never defined. The stage's binding is back in place on
// return, so a caller that goes on with the texture has to bind it again.
BOOL ZMGLRasterizerContext::LevelSpecified(const ZMGLTextureDesc &iTexture, int iLevel) {
    glBindTexture(GL_TEXTURE_2D, iTexture.Name);
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, iLevel, GL_TEXTURE_WIDTH, &width);
    RestoreStageBinding(GL_TEXTURE_2D);
    return width > 0;
}

// The level argument is ignored: the level noted in the lock decides where the pixels go.
BOOL ZMGLRasterizerContext::UnlockTexture(DWORD iTexture, int) {
    ZMGLTextureDesc *texture = GLTexture(iTexture);
    if (!texture || !texture->Locked || texture->IsCubeMap())
        return FALSE;
    ZMGLTextureDesc::Lock *lock = texture->Locked;
    if (lock->Flags != YXTEXTURELOCK_READONLY && glIsTexture(texture->Name)) {
        // What is written into a level never loaded becomes that level.
        const BOOL specified = LevelSpecified(*texture, lock->Level);
        SetUnpacking();
        glBindTexture(GL_TEXTURE_2D, texture->Name);
        // glTexSubImage2D can only write into an existing level, whereas glTexImage2D defines one.
        if (specified)
            glTexSubImage2D(GL_TEXTURE_2D, lock->Level, 0, 0, lock->Image.Width, lock->Image.Height, GL_BGRA,
                            GL_UNSIGNED_BYTE, lock->Image.Image);
        else
            glTexImage2D(GL_TEXTURE_2D, lock->Level, GLint(ZMGLInternalFormat(texture->Format, FALSE)),
                         lock->Image.Width, lock->Image.Height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                         lock->Image.Image);
        RestoreStageBinding(GL_TEXTURE_2D);
    }
    YxDeleteAligned(lock->Image.Image);
    delete lock;
    texture->Locked = nullptr;
    return TRUE;
}

// Copies a rectangle of the back buffer into level 0 of the texture or of one cube face, without
// scaling. A null rectangle stands for the texture's full size at the origin, for the source too,
// so it does not mean the whole surface.
BOOL ZMGLRasterizerContext::CopyToTexture(DWORD iTexture, const YxRect *iSource, const YxRect *iDestination,
                                          int iCubeFace) {
    ZMGLTextureDesc *texture = GLTexture(iTexture);
    if (!texture || (texture->IsCubeMap() && (iCubeFace < 0 || iCubeFace >= kCubeFaces)))
        return FALSE;
    const YxRect whole(0, 0, float(texture->Format.Width), float(texture->Format.Height));
    const YxRect &source = iSource ? *iSource : whole, &destination = iDestination ? *iDestination : whole;
    const int sourceX = int(source.left), sourceY = int(source.top);
    const int destinationX = int(destination.left), destinationY = int(destination.top);
    int width = int(source.GetWidth()), height = int(source.GetHeight());
    // One size serves both sides. A destination smaller in both directions sets it: 128 by 128
    // into 64 by 64 copies the top left 64 by 64 of the source.
    if (int(destination.GetWidth()) < width && int(destination.GetHeight()) < height) {
        width = int(destination.GetWidth());
        height = int(destination.GetHeight());
    }
    // GL copies nothing of a rectangle past the frame's or the texture's
    // edge: such a copy is refused, as the DirectX 7 context refuses it.
    if (!RectangleInside(sourceX, sourceY, width, height, m_Width, m_Height) ||
        !RectangleInside(destinationX, destinationY, width, height, texture->Format.Width,
                         texture->Format.Height))
        return FALSE;
    const GLenum target =
        texture->IsCubeMap() ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB + iCubeFace) : GLenum(GL_TEXTURE_2D);
    // The value starts at 1, so dithering is turned on again below if the query leaves it
    // unwritten.
    DWORD dither = 1;
    GetRenderState(YXRENDERSTATE_DITHERENABLE, &dither);
    glDisable(GL_DITHER);
    glBindTexture(texture->Target(), texture->Name);
    // A texture never loaded has no level to copy into yet.
    GLint specified = 0;
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &specified);
    // Null pixels reserve the level at its full size with undefined contents; only the copied
    // rectangle is filled in.
    if (!specified)
        glTexImage2D(target, 0, GLint(ZMGLInternalFormat(texture->Format, FALSE)), texture->Format.Width,
                     texture->Format.Height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glReadBuffer(GL_BACK);
    // When rendering to a texture, the projection has already turned the picture over, so its rows
    // match the texture's and one copy is enough. Otherwise, on a surface 480 high, source row 10
    // is GL row 480 - 1 - 10 = 469.
    if (RendersToTexture()) {
        glCopyTexSubImage2D(target, 0, destinationX, destinationY, sourceX, sourceY, width, height);
    } else {
        // The frame buffer's rows run from the bottom: one row a copy turns them over.
        for (int i = 0; i < height; ++i)
            glCopyTexSubImage2D(target, 0, destinationX, destinationY + i, sourceX,
                                m_Height - 1 - sourceY - i, width, 1);
    }
    if (dither)
        glEnable(GL_DITHER);
    // Dithering was switched by direct GL calls, so the cached render state no longer counts as
    // known.
    m_RenderStates[YXRENDERSTATE_DITHERENABLE].Flags &= ~DWORD(ZMSTATE_VALID);
    RestoreStageBinding(texture->Target());
    return TRUE;
}

// ---------------------------------------------------------------------------
// Stages and sprites

BOOL ZMGLRasterizerContext::SetTexture(DWORD iTexture, int iStage) {
    if (iStage < 0 || iStage >= YXTEXTURESTAGE_COUNT)
        return FALSE;
    if (iStage > m_HighestStageTouched)
        m_HighestStageTouched = iStage;
    // No texture lies at index 0: an unbinding looks nothing up.
    ZMGLTextureDesc *texture = iTexture ? GLTexture(iTexture) : nullptr;
    // A lookup that finds nothing gives null, the same as unbinding. If the stage already holds
    // this texture, GL and the sampler cache stay untouched.
    if (m_StageTextures[iStage] == texture)
        return TRUE;
    return BindTexture(texture, iStage);
}

BOOL ZMGLRasterizerContext::BindTexture(ZMGLTextureDesc *iTexture, int iStage) {
    // A stage without a texture unit is refused before m_StageTextures changes, so the record
    // never names a texture that GL could not bind.
    if (iStage >= TextureUnitCount())
        return FALSE;
    m_StageTextures[iStage] = iTexture;
    // glBindTexture acts on the active unit, so the unit has to be selected first.
    SelectUnit(iStage);
    const BOOL cubeMaps = m_GLDriver->m_Found.TextureCubeMap;
    if (!iTexture) {
        m_State.Target(iStage, GL_TEXTURE_2D, FALSE);
        if (cubeMaps)
            m_State.Target(iStage, GL_TEXTURE_CUBE_MAP_ARB, FALSE);
        return TRUE;
    }
    // In fixed-function GL an enabled cube map wins over an enabled 2D target. A cube map may
    // therefore leave 2D on, but a 2D texture has to turn the cube map off to be seen.
    if (iTexture->IsCubeMap()) {
        m_State.Target(iStage, GL_TEXTURE_CUBE_MAP_ARB, TRUE);
    } else {
        if (cubeMaps)
            m_State.Target(iStage, GL_TEXTURE_CUBE_MAP_ARB, FALSE);
        m_State.Target(iStage, GL_TEXTURE_2D, TRUE);
    }
    glBindTexture(iTexture->Target(), iTexture->Name);
    // Filters, addressing and border colour belong to the texture object in GL, so binding another
    // texture changes the values in force. The cache takes over the texture's own, or later sets
    // would be compared with those of the previous texture.
    const struct {
        DWORD State, Value;
    } samplers[] = {{YXTSS_BORDERCOLOR, iTexture->BorderColor},
                    {YXTSS_MINFILTER, iTexture->MinFilter},
                    {YXTSS_MAGFILTER, iTexture->MagFilter},
                    {YXTSS_ADDRESSU, iTexture->AddressU},
                    {YXTSS_ADDRESSV, iTexture->AddressV}};
    for (const auto &sampler : samplers) {
        m_StageStates[iStage][sampler.State].Value = sampler.Value;
        m_StageStates[iStage][sampler.State].Flags |= ZMSTATE_VALID;
    }
    return TRUE;
}

// The same sets as the base makes them, though a set the caches already
// hold is answered here, with no call: the end of every mesh draw comes
// through here with the stages already off.
void ZMGLRasterizerContext::ResetTextureStage(int iStage) {
    // No texture lies at index 0: the stage holds none or binds none.
    if (m_StageTextures[iStage])
        SetTexture(0, iStage);
    SetStageStateOnce(iStage, YXTSS_COMBINEPRESET, 0);
    SetStageStateOnce(iStage, YXTSS_TEXTURETRANSFORMFLAGS, 0);
    SetStageStateOnce(iStage, YXTSS_TEXCOORDINDEX, DWORD(iStage));
}

// The projection spans the source rectangle in sprite pixels and the viewport covers the
// destination, so GL does both the scaling and the cropping. A 64 by 32 source on a 128 by 64
// destination draws each sprite pixel as 2 by 2. Tiles are then drawn at their own sprite
// coordinates.
BOOL ZMGLRasterizerContext::DrawSprite(DWORD iSprite, const YxRect *iSource, const YxRect *iDestination) {
    const ZMSpriteDesc *sprite = SpriteObject(iSprite);
    if (!sprite || sprite->Tiles.Size() == 0)
        return FALSE;
    const YxRect wholeSprite(0, 0, float(sprite->Format.Width), float(sprite->Format.Height));
    const YxRect wholeSurface(0, 0, float(m_Width), float(m_Height));
    const YxRect source = iSource ? *iSource : wholeSprite,
                 destination = iDestination ? *iDestination : wholeSurface;
    auto fits = [](const YxRect &iRect, const YxRect &iWithin) {
        return iRect.GetWidth() > 0 && iRect.GetHeight() > 0 && iRect.left >= iWithin.left &&
               iRect.top >= iWithin.top && iRect.right <= iWithin.right && iRect.bottom <= iWithin.bottom;
    };
    // Rectangles that are empty or reach outside are refused, not clipped, and this happens before
    // anything is pushed.
    if (!fits(source, wholeSprite) || !fits(destination, wholeSurface))
        return FALSE;
    glPushAttrib(GL_VIEWPORT_BIT);
    m_State.MatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(source.left, source.right, source.bottom, source.top, -1.0, 1.0);
    m_State.MatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    const int height = int(destination.GetHeight());
    // The destination counts from the top, but a viewport is placed by its lower edge counted from
    // the bottom, hence the flip with the height.
    glViewport(int(destination.left), FlipY(int(destination.top), height), int(destination.GetWidth()),
               height);
    const DWORD states[][2] = {{YXRENDERSTATE_LIGHTING, 0},           {YXRENDERSTATE_ZENABLE, 0},
                               {YXRENDERSTATE_ZWRITEENABLE, 0},       {YXRENDERSTATE_FILLMODE, YXFILL_SOLID},
                               {YXRENDERSTATE_CULLMODE, YXCULL_NONE}, {YXRENDERSTATE_SPECULARENABLE, 0},
                               {YXRENDERSTATE_TEXTUREPERSPECTIVE, 0}};
    for (const auto &state : states)
        SetRenderState(state[0], state[1]);
    const DWORD color = sprite->ModulateColor;
    // The ARGB word is taken apart into GL's order: 0x80FF4020 gives red 255, green 64, blue 32
    // and alpha 128.
    glColor4ub(GLubyte(color >> 16), GLubyte(color >> 8), GLubyte(color), GLubyte(color >> 24));
    m_State.ColorChanged();
    if (m_GL.SecondaryColorPointer)
        m_State.ColorSum(FALSE);
    SelectUnit(0);
    // A cube map left enabled on unit 0 would hide the 2D tiles.
    if (m_GLDriver->m_Found.TextureCubeMap)
        m_State.Target(0, GL_TEXTURE_CUBE_MAP_ARB, FALSE);
    m_State.Target(0, GL_TEXTURE_2D, TRUE);
    for (int i = 0; i < sprite->Tiles.Size(); ++i) {
        const ZMSpriteTile &tile = sprite->Tiles[i];
        ZMGLTextureDesc *texture = GLTexture(tile.Texture);
        // A tile whose texture is gone leaves a gap, and the others are still drawn.
        if (!texture)
            continue;
        glBindTexture(GL_TEXTURE_2D, texture->Name);
        // The bind bypasses BindTexture, so the record is updated by hand. The last tile's texture
        // stays on stage 0 after the sprite.
        m_StageTextures[0] = texture;
        ZMGLStateHandlers::Stage[YXTSS_BLENDMODE](*this, 0, m_StageStates[0][YXTSS_BLENDMODE].Value);
        // The corners below need untransformed coordinates. After the first tile this costs
        // little, because SetTextureMatrix returns early when the stage already has the identity.
        SetTransformMatrix(YXTRANSFORM_TEXTURE0, YxMatrix::Identity());
        // The quad has the size of the texture, so coordinates 0 to 1 map one texel to one sprite
        // pixel: a tile at X 256 with TextureWidth 64 spans 256 to 320. Coordinate 0 is the first
        // uploaded row, the image's top.
        const float left = tile.X, top = tile.Y, right = left + tile.TextureWidth,
                    bottom = top + tile.TextureHeight;
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(left, top);
        glTexCoord2f(0, 1);
        glVertex2f(left, bottom);
        glTexCoord2f(1, 1);
        glVertex2f(right, bottom);
        glTexCoord2f(1, 0);
        glVertex2f(right, top);
        glEnd();
        // These are the values UploadTexture records for a texture, entered in the stage cache
        // here because BindTexture was not used.
        const DWORD samplers[][2] = {{YXTSS_BORDERCOLOR, 0},
                                     {YXTSS_MINFILTER, 1},
                                     {YXTSS_MAGFILTER, 1},
                                     {YXTSS_ADDRESSU, 1},
                                     {YXTSS_ADDRESSV, 1}};
        for (const auto &sampler : samplers) {
            m_StageStates[0][sampler[0]].Value = sampler[1];
            m_StageStates[0][sampler[0]].Flags |= ZMSTATE_VALID;
        }
    }
    // Depth testing ends up on whatever it was before. The other states set above keep their
    // sprite values, so the next draw has to set those it needs.
    SetRenderState(YXRENDERSTATE_ZENABLE, 1);
    // Setting the texture matrix may have left GL in texture mode, so the mode is chosen again
    // before each pop.
    m_State.MatrixMode(GL_MODELVIEW);
    glPopMatrix();
    m_State.MatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
    return TRUE;
}
