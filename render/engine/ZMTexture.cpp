// The texture object: construction, images, movies and special DDS files,
// user mipmap levels, memory occupation and copy.
#include "render/engine/ZMTexture.h"

#include "engine/core/ZMBitmapProperties.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMPathManager.h"
#include "foundation/files/YxFile.h"
#include "foundation/files/YxSubFile.h"
#include "rasterizers/common/ZMRasterizerTypes.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"

#include <cstring>

ZM_DEFINE_CLASS(ZMTexture, ZMCID_TEXTURE, "Texture");

namespace {

constexpr DWORD kDefaultOptions = 2;
constexpr int kCubeFaces = 6;

// The header of a DDS file: the magic, then 124 bytes of description.
constexpr int kDDSHeaderBytes = 128;
constexpr DWORD kDDSMagic = 0x20534444;
// Positions in the header are counted in DWORDs, magic included: word 21 is byte 84 and word 28 is
// byte 112.
constexpr int kDDSFourCCWord = 21;
constexpr int kDDSCaps2Word = 28;
// Direct3D 9 stores the number of a floating-point format in the fourCC field instead of four
// letters, and these formats run from 111 to 116.
constexpr DWORD kDDSFirstFloatFourCC = 111;
constexpr DWORD kDDSLastFloatFourCC = 116;
constexpr DWORD kDDSCubeMap = 0x200;
constexpr DWORD kDDSVolume = 0x200000;

// Bytes counted for the object's own fields, each stored image and a movie.
constexpr int kOwnBytes = 16;
constexpr int kImageBytes = 12;
constexpr int kMovieBytes = 32;

struct DDSKind {
    BOOL special = FALSE;
    BOOL cube = FALSE;
    BOOL volume = FALSE;
};

DDSKind ReadDDSKind(YxStream &iStream) {
    DWORD header[kDDSHeaderBytes / 4];
    DDSKind kind;
    // A stream that is too short, cannot be read or lacks the magic gives a kind with everything
    // FALSE, so the file is treated as an ordinary image.
    if (iStream.Size() < kDDSHeaderBytes || iStream.Read(header, kDDSHeaderBytes) != kDDSHeaderBytes ||
        header[0] != kDDSMagic)
        return kind;
    const DWORD fourCC = header[kDDSFourCCWord];
    kind.cube = (header[kDDSCaps2Word] & kDDSCubeMap) != 0;
    kind.volume = (header[kDDSCaps2Word] & kDDSVolume) != 0;
    // A compressed format alone is not special: the letters DXT1 read as a number lie far above
    // 116.
    kind.special =
        (fourCC >= kDDSFirstFloatFourCC && fourCC <= kDDSLastFloatFourCC) || kind.cube || kind.volume;
    return kind;
}

DDSKind DDSKindOf(ZMContext *iContext, const char *iFileName) {
    ZMPathManager *paths = iContext ? iContext->GetPathManager() : nullptr;
    if (paths && paths->IsArchivePath(iFileName)) {
        YxSubFile entry;
        // A file that cannot be opened, here or on disk below, also counts as ordinary; the
        // failure shows up only when it is loaded.
        return paths->OpenArchiveFile(iFileName, &entry) ? ReadDDSKind(entry) : DDSKind();
    }
    YxFile file;
    return file.Open(iFileName, YXFILE_READ) ? ReadDDSKind(file) : DDSKind();
}

BOOL IsPowerOfTwo(int iValue) {
    // A power of two shares no bit with the number below it: 256 & 255 is 0, while 96 & 95 is 64.
    // Zero would pass that test, hence the first condition.
    return iValue > 0 && (iValue & (iValue - 1)) == 0;
}

// Rounds down, and gives 0 for 1 or less.
int Log2(int iValue) {
    int log = 0;
    while (iValue > 1) {
        iValue >>= 1;
        ++log;
    }
    return log;
}

YxImageDesc *NewArgbLevel(int iWidth, int iHeight, BOOL iWithPixels) {
    // The empty parentheses clear the pixels to zero. The caller owns both the description and its
    // pixels, and FreeUserLevels deletes them separately.
    BYTE *pixels = iWithPixels ? new BYTE[size_t(iWidth) * size_t(iHeight) * 4]() : nullptr;
    return new YxImageDesc(YxMakeImageDesc(_32_ARGB8888, iWidth, iHeight, pixels));
}

BOOL IsCompressedFormat(YX_PIXELFORMAT iFormat) {
    // Relies on the DXT formats being consecutive in the enumeration.
    return iFormat >= _DXT1 && iFormat <= _DXT5;
}

} // namespace

void ZMTexture::Register() {
    ZMClassRegisterDefaultOptions(m_ClassID, kDefaultOptions);
}

ZMTexture::ZMTexture(ZMContext *iContext, const char *iName)
    : ZMBeObject(iContext, iName), m_Bitmap(iContext) {
    ZMRenderManager *manager = ZMGetRenderManager(iContext);
    // Without a render manager the texture keeps the defaults of its fields and takes no object
    // index.
    if (!manager)
        return;
    SetDesiredFormats(YX_PIXELFORMAT(manager->GetSettings().TextureVideoFormat));
    m_Bitmap.SetSystemCaching(ZM_BITMAP_SYSTEMCACHING(manager->GetSettings().BitmapSystemCaching));
    m_ObjectIndex = manager->CreateObjectIndex(ZMRASTERIZER_TEXTURE);
}

// Releasing the index deletes the device copy in every context of the rasterizer.
ZMTexture::~ZMTexture() {
    FreeUserLevels();
    if (ZMRenderManager *manager = ZMGetRenderManager(m_Context))
        manager->ReleaseObjectIndex(m_ObjectIndex, ZMRASTERIZER_TEXTURE);
}

void ZMTexture::SetDesiredFormats(YX_PIXELFORMAT iFormat) {
    // The format is held twice, in the bitmap and in the texture; setting both here keeps them
    // equal.
    m_Bitmap.SetDesiredVideoFormat(iFormat);
    m_DesiredVideoFormat = iFormat;
}

int ZMTexture::Create(int iWidth, int iHeight, int iBpp, int iSlot) {
    const int width = m_Bitmap.GetWidth(), height = m_Bitmap.GetHeight();
    const BOOL created = m_Bitmap.CreateImage(iWidth, iHeight, iBpp, iSlot);
    // The sizes before and after are compared, not the result, so an image of the same size keeps
    // the device copy.
    if (m_Bitmap.GetWidth() != width || m_Bitmap.GetHeight() != height)
        FreeVideoMemory();
    return created;
}

BOOL ZMTexture::IsSpecialDDSFile(ZMContext *iContext, const char *iFileName) {
    return iFileName && DDSKindOf(iContext, iFileName).special;
}

int ZMTexture::EnsureWithPlayerContext() {
    ::ZMRenderContext *player = m_Context ? m_Context->GetPlayerRenderContext() : nullptr;
    return player ? EnsureVideoMemory(static_cast<ZM2_3D::ZMRenderContext *>(player), FALSE) : 0;
}

void ZMTexture::LoadSpecialFile(const char *iFileName) {
    const DDSKind kind = DDSKindOf(m_Context, iFileName);
    // Nothing is decoded here: slot 0 only gets the file name, and the pixels are left to the
    // making of the device copy.
    m_Bitmap.SetSlotCount(1);
    m_Bitmap.SetSlotFileName(0, iFileName);
    m_Bitmap.SetSaveOptions(ZMBITMAP_INCLUDEORIGINAL);
    m_Bitmap.SetSystemCaching(ZMBITMAP_DISCARD);
    m_Bitmap.ModifyFlags(0, ZMBITMAPDATA_INVALID);
    // A header with both bits set is taken as a cube map.
    if (kind.cube) {
        m_Bitmap.SetSlotCount(kCubeFaces);
        m_Bitmap.ModifyFlags(ZMBITMAPDATA_CUBEMAP, ZMBITMAPDATA_VOLUMEMAP);
    } else if (kind.volume) {
        m_Bitmap.SetVolumeMap(!m_Bitmap.IsVolumeMap());
    }
}

int ZMTexture::LoadImage(const char *iFileName, int iSlot) {
    if (!iFileName)
        return 0;
    // The user levels belong to the previous image, so they go before a new one is loaded. A null
    // name returns earlier and leaves them alone.
    SetUserMipMapMode(FALSE);
    XString name(iFileName);
    if (ZMPathManager *paths = m_Context ? m_Context->GetPathManager() : nullptr)
        paths->ResolveFileName(name, BITMAP_PATH_IDX);
    const int width = m_Bitmap.GetWidth(), height = m_Bitmap.GetHeight();
    if (IsSpecialDDSFile(m_Context, name.CStr())) {
        LoadSpecialFile(name.CStr());
        // The device copy is freed even if the size is unchanged, because the new image only
        // arrives when the copy is made again. Without a player render context the result is 0,
        // although the file name is already stored.
        FreeVideoMemory();
        return EnsureWithPlayerContext();
    }
    // This path ignores iSlot, as the special files do: the bitmap is reduced to one slot that
    // holds just the name.
    if (m_Bitmap.GetSystemCaching() == ZMBITMAP_DISCARD) {
        // The file is read when the device copy is made.
        const BOOL volume = m_Bitmap.IsVolumeMap();
        m_Bitmap.SetSlotCount(1);
        m_Bitmap.SetSlotFileName(0, name.CStr());
        m_Bitmap.FreeSlotPixels(0);
        // The volume state had to be read before this call, which clears its flag; a bitmap that
        // was a volume gets the forced restore in exchange.
        m_Bitmap.ModifyFlags(volume ? DWORD(ZMBITMAPDATA_FORCERESTORE) : 0,
                             ZMBITMAPDATA_INVALID | ZMBITMAPDATA_CUBEMAP | ZMBITMAPDATA_VOLUMEMAP);
        FreeVideoMemory();
        return EnsureWithPlayerContext();
    }
    const BOOL loaded = m_Bitmap.LoadSlotImage(name.CStr(), iSlot);
    if (m_Bitmap.GetWidth() != width || m_Bitmap.GetHeight() != height)
        FreeVideoMemory();
    return loaded;
}

int ZMTexture::LoadMovie(const char *iMovieName) {
    SetUserMipMapMode(FALSE);
    if (!iMovieName)
        return 0;
    // Unlike LoadImage, this frees the device copy before the movie is tried, so a failed load
    // leaves none.
    FreeVideoMemory();
    XString name(iMovieName);
    if (ZMPathManager *paths = m_Context ? m_Context->GetPathManager() : nullptr)
        paths->ResolveFileName(name, BITMAP_PATH_IDX);
    if (m_Bitmap.LoadMovieFile(name.CStr()))
        return 1;
    if (m_Context)
        m_Context->OutputToConsole(
            "Movie can not be loaded, make sure movie CODEC is installed and movie format is RGB", FALSE);
    return 0;
}

BOOL ZMTexture::UseMipmap(int iCount) {
    // Every non-zero count asks for the same full chain.
    if ((iCount != 0) != (m_MipmapCount != 0))
        FreeVideoMemory();
    // Only a change between none and some frees the device copy: a count of 3 on a texture that
    // holds -1 frees nothing and is stored as -1.
    m_MipmapCount = iCount != 0 ? -1 : 0;
    return TRUE;
}

int ZMTexture::GetMipmapCount() {
    return m_MipmapCount;
}

BOOL ZMTexture::GetSystemTextureDesc(YxImageDesc &oDesc) {
    return m_Bitmap.GetImageDesc(oDesc);
}

int ZMTexture::GetRstTextureIndex() {
    return int(m_ObjectIndex);
}

void ZMTexture::FreeUserLevels() {
    if (!m_UserLevels)
        return;
    for (int i = 0; i < m_UserLevels->Size(); ++i) {
        // Each level owns its pixels. They may be null for a level made during a load, which
        // delete[] accepts.
        delete[](*m_UserLevels)[i]->Image;
        delete (*m_UserLevels)[i];
    }
    delete m_UserLevels;
    m_UserLevels = nullptr;
}

BOOL ZMTexture::SetUserMipMapMode(BOOL iOn) {
    if (!iOn) {
        FreeUserLevels();
        return TRUE;
    }
    // Mipmaps are switched on before the bitmap is checked, so they stay on even when FALSE is
    // returned below. Levels that exist already are kept with their contents.
    UseMipmap(1);
    if (m_UserLevels)
        return TRUE;
    const int width = m_Bitmap.GetWidth(), height = m_Bitmap.GetHeight();
    if (m_Bitmap.GetSlotCount() != 1 || !IsPowerOfTwo(width) || !IsPowerOfTwo(height))
        return FALSE;
    const BOOL withPixels = !(m_Context && m_Context->IsInLoad());
    m_UserLevels = new XArray<YxImageDesc *>;
    // The shorter side sets the count, so no side reaches zero: 256 x 64 gives 6 levels, from 128
    // x 32 down to 4 x 1.
    const int count = Log2(width < height ? width : height);
    for (int j = 0; j < count; ++j)
        m_UserLevels->PushBack(NewArgbLevel(width >> (j + 1), height >> (j + 1), withPixels));
    return TRUE;
}

BOOL ZMTexture::GetUserMipMapLevel(int iLevel, YxImageDesc &oDesc) {
    if (!m_UserLevels || iLevel < 0 || iLevel >= m_UserLevels->Size())
        return FALSE;
    // Only the description is copied. Its pixel pointer still belongs to the texture and dies with
    // FreeUserLevels, so the caller must not delete or keep it.
    oDesc = *(*m_UserLevels)[iLevel];
    return TRUE;
}

int ZMTexture::GetMemoryOccupation() {
    const int slots = m_Bitmap.GetSlotCount();
    int bytes = ZMBeObject::GetMemoryOccupation() + kOwnBytes + slots * int(sizeof(void *));
    const int width = m_Bitmap.GetWidth(), height = m_Bitmap.GetHeight();
    if (m_Bitmap.GetMovieFileName())
        return bytes + width * height * 4 + kMovieBytes;
    // During a save the count is for the file: 4 bytes a pixel for every slot, or no pixels when
    // the bitmap uses its original files.
    if (m_Context && m_Context->IsInSave()) {
        if (!m_Bitmap.UsesOriginalFiles())
            bytes += slots * width * height * 4;
        return bytes;
    }
    YxImageDesc desc;
    m_Bitmap.GetImageDesc(desc);
    int image = desc.BytesPerLine * height;
    if (IsCompressedFormat(YxImageDescToPixelFormat(desc)))
        image /= 2;
    for (int i = 0; i < slots; ++i)
        if (m_Bitmap.LockSurfacePtr(i))
            bytes += image + kImageBytes;
    return bytes;
}

ZMERROR ZMTexture::CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) {
    ZMERROR result = ZMBeObject::CopyFrom(iSource, iContext);
    if (result != ZMERR_OK)
        return result;
    // The base part has been copied by now; a source that is not a texture leaves the bitmap and
    // the device copy as they were.
    if (!ZMIsChildClassOf(iSource, ZMCID_TEXTURE))
        return ZMERR_INVALIDPARAMETER;
    ZMTexture &source = *static_cast<ZMTexture *>(iSource);
    // The device copy shows the old bitmap and has to be made again. The object index is not
    // copied: each texture keeps the one it took when constructed.
    FreeVideoMemory();
    m_Bitmap.CopyFrom(source.m_Bitmap);
    m_DesiredVideoFormat = m_Bitmap.GetDesiredVideoFormat();
    m_Bitmap.ModifyFlags(ZMBITMAPDATA_FORCERESTORE, 0);
    m_MipmapCount = source.m_MipmapCount;
    return ZMERR_OK;
}
