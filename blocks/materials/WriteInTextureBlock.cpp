// "Write In Texture": paints a pixel, a square or a pen texture into a
// texture's current image with one of four write functions.

#include "blocks/materials/MaterialsLibrary.h"
#include "blocks/materials/Materials_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "foundation/math/YxColor.h"
#include "foundation/math/YxVector.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Materials {
namespace {

// Turns a UV input into a pixel position and paints there, either a pen image centred on it or a
// square of one colour. ZMWriteInTexture checks the target and wraps the coordinates, Write locks
// the images and picks the shape, and the painting loops send each pixel through WritePixel, which
// combines old and new by mode. Pixels carries a locked image between these steps, with null bytes
// meaning there is nothing to work on. Whoever gets non-null bytes from Lock has to release that
// surface after the last access.
enum WriteInput { kUV, kColor, kSize, kPen, kMode };

// A 32-bit image to read or write.
struct Pixels {
    BYTE *bytes = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
    ZMDWORD &At(int iX, int iY) const {
        return *reinterpret_cast<ZMDWORD *>(bytes + std::size_t(iY) * std::size_t(pitch) +
                                            std::size_t(iX) * 4);
    }
};

// The texture's current image, locked, when it has 32-bit pixels.
Pixels Lock(ZMTexture *iTexture) {
    YxImageDesc desc;
    if (!iTexture->GetSystemTextureDesc(desc) || desc.BitsPerPixel != 32 || desc.Width <= 0 ||
        desc.Height <= 0)
        return {};
    BYTE *bytes = iTexture->GetBitmapData().LockSurfacePtr();
    if (!bytes)
        return {};
    // The surface stays locked, so the caller owes one ReleaseSurfacePtr. A pitch that is not
    // positive is replaced by tightly packed rows: a width of 64 gives 256 bytes.
    return {bytes, desc.Width, desc.Height, desc.BytesPerLine > 0 ? desc.BytesPerLine : desc.Width * 4};
}

// iCombine sees one byte of each pixel at a time and must return at most 255: its result is
// shifted and ORed in without a mask, so a larger value would spill into the next channel.
ZMDWORD Channels(ZMDWORD iDestination, ZMDWORD iSource, ZMDWORD (*iCombine)(ZMDWORD, ZMDWORD)) {
    ZMDWORD result = 0;
    for (int shift = 0; shift < 32; shift += 8)
        result |= iCombine((iDestination >> shift) & 0xFF, (iSource >> shift) & 0xFF) << shift;
    return result;
}

// Brings a coordinate into [0, 1] as adding or subtracting 1 until it lies
// there would, without looping: a whole value above 1 lands on 1, below 0 on 0.
float Wrap(float iCoordinate) {
    // -0.25 becomes -0.25 - (-1) = 0.75; further down, 2.25 becomes 2.25 - 3 + 1 = 0.25.
    if (iCoordinate < 0)
        return iCoordinate - std::floor(iCoordinate);
    if (iCoordinate > 1)
        return iCoordinate - std::ceil(iCoordinate) + 1;
    return iCoordinate;
}

// Expects a coordinate in [0, 1]. The upper limit matters for exactly 1: with a size of 256 it
// gives 256, one past the last pixel, and is pulled back to 255.
int Cell(float iCoordinate, int iSize) {
    return std::min(int(iCoordinate * float(iSize)), iSize - 1);
}

// The pen centred on (x, y), clipped to the image.
void WritePen(const Pixels &iImage, const Pixels &iPen, int iX, int iY, int iMode) {
    const int left = iX - iPen.width / 2, top = iY - iPen.height / 2;
    const int right = std::min(iX + iPen.width / 2, iImage.width),
              bottom = std::min(iY + iPen.height / 2, iImage.height);
    // Subtracting the unclipped left and top keeps the pen aligned when it is cut: with left at
    // -3, image column 0 takes pen column 3.
    for (int y = std::max(top, 0); y < bottom; ++y)
        for (int x = std::max(left, 0); x < right; ++x)
            iImage.At(x, y) = WritePixel(iMode, iImage.At(x, y), iPen.At(x - left, y - top));
}

void WriteSquare(const Pixels &iImage, int iX, int iY, int iSize, ZMDWORD iColor, int iMode) {
    // A size of 1 or less paints the single pixel; a larger one reaches that far to each side, so
    // 2 covers five by five pixels. The 64-bit type keeps iX + n from overflowing for a huge size.
    const std::int64_t n = iSize > 1 ? iSize : 0;
    const int left = int(std::max<std::int64_t>(iX - n, 0)), top = int(std::max<std::int64_t>(iY - n, 0));
    const int right = int(std::min<std::int64_t>(iX + n, iImage.width - 1));
    const int bottom = int(std::min<std::int64_t>(iY + n, iImage.height - 1));
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            iImage.At(x, y) = WritePixel(iMode, iImage.At(x, y), iColor);
}

void Write(ZMBehavior *iBlock, ZMTexture *iTexture, float iU, float iV) {
    const Pixels image = Lock(iTexture);
    if (!image.bytes)
        return;
    const int x = Cell(iU, image.width), y = Cell(iV, image.height);
    const int mode = ReadInput(iBlock, kMode, 0);
    ZMTexture *pen = ZMTexture::Cast(iBlock->GetInputParameterObject(kPen));
    const Pixels penPixels = pen ? Lock(pen) : Pixels();
    // A pen wins over colour and size. One that is absent or that Lock turns down, for instance
    // because it is not 32-bit, falls back to the square.
    if (penPixels.bytes) {
        WritePen(image, penPixels, x, y, mode);
        pen->GetBitmapData().ReleaseSurfacePtr();
    } else {
        const YxColor color = ReadInput(iBlock, kColor, YxColor(0, 0, 0, 0));
        WriteSquare(image, x, y, ReadInput(iBlock, kSize, 1), color.GetRGBA(), mode);
    }
    iTexture->GetBitmapData().ReleaseSurfacePtr();
}

// Ends with ZMBR_OK even when nothing was painted, as for an infinite UV or a texture that Lock
// turns down.
int ZMWriteInTexture(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    ZMTexture *texture = ZMTexture::Cast(block->GetTarget());
    if (!texture)
        return ZMBR_TARGETERROR;
    const Yx2DVector uv = ReadInput(block, kUV, Yx2DVector(0.0f, 0.0f));
    // A non-finite coordinate has no place in the texture.
    if (std::isfinite(uv.x) && std::isfinite(uv.y))
        Write(block, texture, Wrap(uv.x), Wrap(uv.y));
    return ZMBR_OK;
}

ZMERROR CreateWriteInTexturePrototype(ZMBehaviorPrototype **oPrototype) {
    // ReadInput addresses the inputs by position, so their order here has to stay that of
    // WriteInput: kSize is 2 and "Size" the third entry.
    return MakePrototype({"Write In Texture",
                          {"In"},
                          {"Out"},
                          {{kInput, "UV", GUID_2DVECTOR},
                           {kInput, "Color", GUID_COLOR},
                           {kInput, "Size", GUID_INT, "1"},
                           {kInput, "Pen Texture", GUID_TEXTURE},
                           {kInput, "Write Mode", MATERIALS_WRITE_MODE_GUID}},
                          0x00040000,
                          ZMWriteInTexture},
                         oPrototype);
}

} // namespace

ZMDWORD WritePixel(int iMode, ZMDWORD iDestination, ZMDWORD iSource) {
    switch (iMode) {
    case 1:
        return Channels(iDestination, iSource, [](ZMDWORD d, ZMDWORD s) { return (d + s) >> 1; });
    case 2:
        return Channels(iDestination, iSource,
                        [](ZMDWORD d, ZMDWORD s) { return std::min<ZMDWORD>(d + s, 255); });
    case 3: {
        ZMDWORD result = 0;
        for (int shift = 0; shift < 32; shift += 8)
            result |= (((iDestination >> shift) & 0xFF) + ((iSource >> shift) & 0xFF)) << shift;
        return result;
    }
    // Covers mode 0, which Write falls back to, and any unlisted number: the new pixel replaces
    // the old one.
    default:
        return iSource;
    }
}

ZMObjectDeclaration *WriteInTextureDeclaration() {
    return DeclareBlock({"Write In Texture", ZMGUID(0x1d57024d, 0x7c064238),
                         "Write a colored pixel in the texture.", "Materials-Textures/Texture", ZMCID_TEXTURE,
                         CreateWriteInTexturePrototype});
}

} // namespace Materials
