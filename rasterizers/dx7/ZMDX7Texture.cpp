// DirectX 7 texture sizes, surface formats and texture objects.

#include "rasterizers/dx7/ZMDX7Texture.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Indexed by face number, so the order must stay that of the faces in ZMDX7CubeFaceBit.
constexpr uint32_t kFaceBits[6] = {ddraw7::kCaps2CubeMapPositiveX, ddraw7::kCaps2CubeMapNegativeX,
                                   ddraw7::kCaps2CubeMapPositiveY, ddraw7::kCaps2CubeMapNegativeY,
                                   ddraw7::kCaps2CubeMapPositiveZ, ddraw7::kCaps2CubeMapNegativeZ};
// Bit-count differences at least this large never count as close.
constexpr int kFarBits = 64;

// A power of two is returned unchanged: 100 gives 128 and 128 gives 128. Zero or a negative side
// gives 1.
int PowerOfTwoAbove(int iSide) {
    int side = 1;
    while (side < iSide)
        side *= 2;
    return side;
}

// A maximum of 0 means no upper limit. The minimum is applied last, so it wins if the two
// conflict.
int Clamp(int iSide, DWORD iMinimum, DWORD iMaximum) {
    if (iMaximum > 0)
        iSide = std::min(iSide, int(iMaximum));
    return std::max(iSide, int(iMinimum));
}

// The range test relies on _DXT1 to _DXT5 being consecutive. Callers use the result as a
// condition, so UNKNOWN_PF has to be zero.
YX_PIXELFORMAT CompressedFormat(const YxImageDesc &iDesc) {
    const YX_PIXELFORMAT format = YxImageDescToPixelFormat(iDesc);
    return format >= _DXT1 && format <= _DXT5 ? format : UNKNOWN_PF;
}

// The bump format is read from the Flags of the image description, not worked out from its masks.
bool IsBump(const YxImageDesc &iDesc) {
    const YX_PIXELFORMAT format = YX_PIXELFORMAT(iDesc.Flags);
    return format >= _16_V8U8 && format <= _32_X8L8V8U8;
}

uint32_t FourCCOf(YX_PIXELFORMAT iFormat) {
    static constexpr uint32_t kCodes[] = {ddraw7::kFourCCDXT1, ddraw7::kFourCCDXT2, ddraw7::kFourCCDXT3,
                                          ddraw7::kFourCCDXT4, ddraw7::kFourCCDXT5};
    // The table follows the enumeration's order and the index is not checked, so only a format
    // accepted by CompressedFormat may be passed.
    return kCodes[iFormat - _DXT1];
}

// Bump records can't be told apart here; ChooseRecord compares that separately.
bool SameMasks(const YxImageDesc &iA, const YxImageDesc &iB) {
    return iA.BitsPerPixel == iB.BitsPerPixel && iA.RedMask == iB.RedMask && iA.GreenMask == iB.GreenMask &&
           iA.BlueMask == iB.BlueMask && iA.AlphaMask == iB.AlphaMask;
}

ddraw7::PixelFormat SurfaceFormat(const ZMTextureDesc &iRecord) {
    ddraw7::PixelFormat format;
    const YxImageDesc &desc = iRecord.Format;
    // Bump comes from the record's flags, while the alpha flag is set only when the alpha mask is
    // nonzero.
    format.flags = (iRecord.Flags & ZMTEXTUREFORMAT_BUMPDUDV ? uint32_t(ddraw7::kPfBumpDuDv)
                                                             : uint32_t(ddraw7::kPfRgb)) |
                   (desc.AlphaMask ? uint32_t(ddraw7::kPfAlphaPixels) : 0u);
    format.bitCount = uint32_t(desc.BitsPerPixel);
    format.redMask = desc.RedMask;
    format.greenMask = desc.GreenMask;
    format.blueMask = desc.BlueMask;
    format.alphaMask = desc.AlphaMask;
    return format;
}

// The uncompressed record the choice settles on, null when the driver lists none.
const ZMTextureDesc *ChooseRecord(const YxImageDesc &iWanted, const XArray<ZMTextureDesc *> &iFormats) {
    const YX_PIXELFORMAT compressed = CompressedFormat(iWanted);
    // A compressed format gets here when the driver doesn't list it, and is replaced by an
    // uncompressed one able to hold its alpha: 16 bits with 1 alpha bit for _DXT1, 32 bits with 8
    // for the others.
    const int bits = compressed == _DXT1 ? 16 : compressed ? 32 : iWanted.BitsPerPixel;
    const int alphaBits = compressed == _DXT1 ? 1 : compressed ? 8 : YxGetBitCount(iWanted.AlphaMask);
    const bool bump = !compressed && IsBump(iWanted);
    std::vector<const ZMTextureDesc *> records;
    for (int i = 0; i < iFormats.Size(); ++i)
        if (iFormats[i] && !CompressedFormat(iFormats[i]->Format))
            records.push_back(iFormats[i]);
    if (records.empty())
        return nullptr;
    auto isBump = [](const ZMTextureDesc *iRecord) {
        return (iRecord->Flags & ZMTEXTUREFORMAT_BUMPDUDV) != 0;
    };
    // First choice is an identical layout of the same kind. This is the only pass that can pick a
    // bump record on purpose, as the next two skip them.
    for (const ZMTextureDesc *record : records)
        if (isBump(record) == bump && SameMasks(record->Format, iWanted))
            return record;
    // Next comes the same depth and number of alpha bits with the channels placed differently,
    // such as a 32-bit format with red and blue swapped.
    for (const ZMTextureDesc *record : records)
        if (!isBump(record) && record->Format.BitsPerPixel == bits &&
            YxGetBitCount(record->Format.AlphaMask) == alphaBits)
            return record;
    const ZMTextureDesc *closest = nullptr;
    int closestDifference = kFarBits;
    for (const ZMTextureDesc *record : records) {
        // Wanted alpha must not be lost, so records without it are passed over. The reverse is
        // allowed: an opaque image may get a record with alpha.
        if (isBump(record) || (alphaBits > 0 && !record->Format.AlphaMask))
            continue;
        const int difference = std::abs(record->Format.BitsPerPixel - bits);
        // The strict comparison keeps the earlier record on a tie: for 24 bits wanted, 16 and 32
        // are both 8 away and the one listed first wins.
        if (difference < closestDifference) {
            closest = record;
            closestDifference = difference;
        }
    }
    // If no record qualified, the first uncompressed one is used, even if it is a bump format or
    // has no alpha.
    return closest ? closest : records.front();
}

} // namespace

uint32_t ZMDX7CubeFaceBit(int iFace) {
    // A face outside 0 to 5 gives 0, which FaceSurface treats as no such face.
    return iFace >= 0 && iFace < 6 ? kFaceBits[iFace] : 0;
}

void ZMDX7TextureSize(const ZM3dCapabilities &iCaps, DWORD iTextureFlags, int &ioWidth, int &ioHeight) {
    // A size that is not a power of two is kept only if the texture asks for it and the device has
    // the conditional capability.
    const BOOL keepSize = (iTextureFlags & ZMTEXTURE_CONDITIONALNONPOW2) &&
                          (iCaps.TextureCaps & ZMDX7TEXTURECAPS_NONPOW2CONDITIONAL);
    if ((iCaps.TextureCaps & ZMDX7TEXTURECAPS_POW2) && !keepSize) {
        ioWidth = PowerOfTwoAbove(ioWidth);
        ioHeight = PowerOfTwoAbove(ioHeight);
    }
    // Squaring follows the rounding, so the larger side is already a power of two where one is
    // required: 100 by 60 becomes 128 by 64, then 128 by 128. The device limits are applied last.
    if ((iTextureFlags & ZMTEXTURE_CUBEMAP) || (iCaps.TextureCaps & ZMDX7TEXTURECAPS_SQUAREONLY))
        ioWidth = ioHeight = std::max(ioWidth, ioHeight);
    ioWidth = Clamp(ioWidth, iCaps.MinTextureWidth, iCaps.MaxTextureWidth);
    ioHeight = Clamp(ioHeight, iCaps.MinTextureHeight, iCaps.MaxTextureHeight);
}

int ZMDX7MipMapCount(int iWidth, int iHeight, int iMinimumSide) {
    int count = 0;
    // For 256 by 64 and a minimum of 8 the sides are 64, 32, 16 and 8, so 4 levels. Raising the
    // minimum to at least 1 ends the loop; with 0 it would go on forever once side reached 0.
    for (int side = std::min(iWidth, iHeight); side >= std::max(iMinimumSide, 1); side /= 2)
        ++count;
    return count;
}

ddraw7::PixelFormat ZMDX7ChooseSurfaceFormat(const YxImageDesc &iWanted,
                                             const XArray<ZMTextureDesc *> &iFormats) {
    const YX_PIXELFORMAT compressed = CompressedFormat(iWanted);
    // The loop body is never entered for an uncompressed wanted format. A listed match needs only
    // its four-character code, without masks or bit count.
    for (int i = 0; compressed && i < iFormats.Size(); ++i)
        if (iFormats[i] && CompressedFormat(iFormats[i]->Format) == compressed) {
            ddraw7::PixelFormat format;
            format.flags = ddraw7::kPfFourCC;
            format.fourCC = FourCCOf(compressed);
            return format;
        }
    const ZMTextureDesc *record = ChooseRecord(iWanted, iFormats);
    // With no uncompressed record to fall back on, the caller gets a default-constructed format.
    return record ? SurfaceFormat(*record) : ddraw7::PixelFormat();
}

namespace {

// One axis of a tile: the part under the source range, its texture
// coordinates (the start moved a quarter of a screen pixel in) and its
// screen range. False when the tile misses the source.
bool TileAxis(float iTileStart, float iTileSize, float iTextureSize, float iSourceStart, float iSourceEnd,
              float iDestinationStart, float iDestinationEnd, float &oScreenStart, float &oScreenEnd,
              float &oCoordStart, float &oCoordEnd) {
    const float start = std::max(iTileStart, iSourceStart),
                end = std::min(iTileStart + iTileSize, iSourceEnd);
    // Passing this test also means the source range is longer than zero, so the division for the
    // scale below holds. On failure the outputs are left untouched.
    if (start >= end || iTextureSize <= 0.0f)
        return false;
    const float scale = (iDestinationEnd - iDestinationStart) / (iSourceEnd - iSourceStart);
    // A quarter of a screen pixel is 0.25 / scale source units. A tile at 256, 256 long in a 256
    // texture, with source 0 to 384 drawn to 0 to 768, has scale 2: coordinates run from 0.25 /
    // 512 to 128 / 256 = 0.5, on screen from 512 to 768.
    oCoordStart = (start - iTileStart) / iTextureSize + 0.25f / (scale * iTextureSize);
    oCoordEnd = (end - iTileStart) / iTextureSize;
    oScreenStart = iDestinationStart + scale * (start - iSourceStart);
    oScreenEnd = iDestinationStart + scale * (end - iSourceStart);
    return true;
}

} // namespace

BOOL ZMDX7SpriteTileQuad(const ZMSpriteTile &iTile, const YxRect &iSource, const YxRect &iDestination,
                         ZMDX7SpriteQuad &oQuad) {
    // The vertical axis is worked out only if the horizontal one hits. If it then misses, oQuad is
    // already half written, so its contents count only on TRUE.
    return TileAxis(iTile.X, iTile.Width, iTile.TextureWidth, iSource.left, iSource.right, iDestination.left,
                    iDestination.right, oQuad.Left, oQuad.Right, oQuad.U0, oQuad.U1) &&
           TileAxis(iTile.Y, iTile.Height, iTile.TextureHeight, iSource.top, iSource.bottom, iDestination.top,
                    iDestination.bottom, oQuad.Top, oQuad.Bottom, oQuad.V0, oQuad.V1);
}

// ---------------------------------------------------------------------------
// Texture objects

ZMDX7Texture::~ZMDX7Texture() {
    ReleaseSurfaces();
}

void ZMDX7Texture::ReleaseSurfaces() {
    // Must come before the releases, since it reaches the depth surface through Surface and Spare.
    DetachDepth();
    for (ddraw7::Surface **surface : {&Surface, &Spare})
        if (*surface) {
            (*surface)->Release();
            *surface = nullptr;
        }
}

ddraw7::Surface *ZMDX7Texture::FaceSurface(int iFace) const {
    if (!Surface)
        return nullptr;
    // The extra reference lets callers release the result in the same way for every face.
    if (iFace == 0) {
        Surface->AddRef();
        return Surface;
    }
    ddraw7::SurfaceCaps caps;
    caps.caps2 = ZMDX7CubeFaceBit(iFace);
    ddraw7::Surface *face = nullptr;
    if (!caps.caps2 || !ddraw7::Succeeded(Surface->GetAttachedSurface(caps, &face)))
        return nullptr;
    return face;
}

ddraw7::Surface *ZMDX7Texture::DrawnSurface(int iFace) const {
    // Cube maps draw straight into the face, even if a spare exists.
    if (!Spare || (Flags & ZMTEXTURE_CUBEMAP))
        return FaceSurface(iFace);
    Spare->AddRef();
    return Spare;
}

BOOL ZMDX7Texture::AttachDepth(int iFace, ddraw7::Surface *iDepth) {
    ddraw7::Surface *face = DrawnSurface(iFace);
    if (!face)
        return FALSE;
    const BOOL attached = ddraw7::Succeeded(face->AddAttachedSurface(iDepth));
    // Drops the reference DrawnSurface took. The flag is set only on success, because DetachDepth
    // does nothing without it.
    face->Release();
    if (attached)
        Flags |= ZMDX7TEXTURE_DEPTHATTACHED;
    return attached;
}

void ZMDX7Texture::DetachDepth() {
    if (!(Flags & ZMDX7TEXTURE_DEPTHATTACHED))
        return;
    ddraw7::SurfaceCaps depthCaps;
    depthCaps.caps = ddraw7::kCapsZBuffer;
    const int faces = Flags & ZMTEXTURE_CUBEMAP ? 6 : 1;
    std::vector<ddraw7::Surface *> holders;
    // The flag doesn't record which surface holds the depth buffer, so each face and the spare are
    // asked. FaceSurface may return null here, which the loop below skips.
    for (int face = 0; face < faces; ++face)
        holders.push_back(FaceSurface(face));
    if (Spare && !(Flags & ZMTEXTURE_CUBEMAP)) {
        Spare->AddRef();
        holders.push_back(Spare);
    }
    for (ddraw7::Surface *holder : holders) {
        if (!holder)
            continue;
        ddraw7::Surface *depth = nullptr;
        // The lookup hands out its own reference to the depth surface, released once it is
        // detached; the holder's reference from the gathering step goes after that.
        if (ddraw7::Succeeded(holder->GetAttachedSurface(depthCaps, &depth)) && depth) {
            holder->DeleteAttachedSurface(depth);
            depth->Release();
        }
        holder->Release();
    }
    Flags &= ~DWORD(ZMDX7TEXTURE_DEPTHATTACHED);
}
