// Reading the DirectX 7 context's buffers into memory and writing them back.

#include "rasterizers/common/ZMRasterizer.h"
#include "rasterizers/dx7/ZMDX7RasterizerContext.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies pixels between the context's surfaces and the caller's memory. Both directions take the
// engine lock and get their surface and clipped rectangle from CopiedSurface. Reading fills the
// image description first, so a call with a null Image learns the byte count and a second call
// with memory gets the rows. Depth and stencil values are then reduced to 8 bits in the caller's
// copy, never in the surface. Writing puts raw pixels back and does not undo that reduction.
int LowestBit(uint32_t iMask) {
    // A zero mask has no set bit, so the loop below would shift past bit 31 without finding an
    // end.
    if (iMask == 0)
        return 0;
    int bit = 0;
    while (!(iMask & (1u << bit)))
        ++bit;
    return bit;
}

// iBytes must be at most 4. The bytes above it stay zero, which puts the pixel in the low bits on
// a little-endian machine, and memcpy accepts unaligned pixels.
uint32_t ReadValue(const BYTE *iPixel, int iBytes) {
    uint32_t value = 0;
    memcpy(&value, iPixel, size_t(iBytes));
    return value;
}

void WriteValue(BYTE *oPixel, int iBytes, uint32_t iValue) {
    memcpy(oPixel, &iValue, size_t(iBytes));
}

// What a depth or stencil pixel keeps and how far it moves to fit 8 bits.
struct Reduction {
    uint32_t Mask;
    int Shift;
};

Reduction DepthReduction(const ddraw7::PixelFormat &iFormat, int iDepthBits, int iStencilBits) {
    // A format that gives no depth mask counts every bit outside the stencil mask as depth.
    const uint32_t mask = iFormat.depthMask ? iFormat.depthMask : ~iFormat.stencilMask;
    const bool stencilAbove = iFormat.stencilMask > iFormat.depthMask;
    // Stencil bits above the depth bits are taken off the depth count before 8 are kept: 16 depth
    // bits without stencil shift by 8, so 0xFFFF becomes 0xFF; iDepthBits 32 with 8 stencil bits
    // on top shifts by 16.
    return {mask, std::max(0, iDepthBits - (stencilAbove ? iStencilBits : 0) - 8)};
}

// A 32-bit depth image spreads its values over 0 to 255, the nearest the
// brightest; a rectangle of one value is all 255.
void SpreadDepths(BYTE *ioRows, int iWidth, int iHeight, int iPitch, uint32_t iMask) {
    // The limits start reversed so that the first pixel sets both. The mask keeps stencil bits out
    // of the comparison.
    uint32_t low = 0xFFFFFFFF, high = 0;
    for (int y = 0; y < iHeight; ++y)
        for (int x = 0; x < iWidth; ++x) {
            const uint32_t value = ReadValue(ioRows + y * iPitch + x * 4, 4) & iMask;
            low = std::min(low, value);
            high = std::max(high, value);
        }
    for (int y = 0; y < iHeight; ++y)
        for (int x = 0; x < iWidth; ++x) {
            BYTE *pixel = ioRows + y * iPitch + x * 4;
            const uint32_t value = ReadValue(pixel, 4) & iMask;
            const double range = double(high) - double(low);
            // With low 100 and high 300, a value of 150 gives 255 - 255 × 50 / 200 = 191.25,
            // stored as 191. The test on range also prevents a division by zero.
            const uint32_t spread =
                range > 0 ? uint32_t(255.0 - 255.0 * (double(value) - double(low)) / range) : 255;
            WriteValue(pixel, 4, spread);
        }
}

// Works in place and keeps the pixel size, so the result ends in the low bits: mask 0xFF000000
// with shift 24 turns 0x05ABCDEF into 5.
void ShiftValues(BYTE *ioRows, int iWidth, int iHeight, int iPitch, int iBytes, const Reduction &iReduction) {
    for (int y = 0; y < iHeight; ++y)
        for (int x = 0; x < iWidth; ++x) {
            BYTE *pixel = ioRows + y * iPitch + x * iBytes;
            WriteValue(pixel, iBytes, (ReadValue(pixel, iBytes) & iReduction.Mask) >> iReduction.Shift);
        }
}

} // namespace

ddraw7::Surface *ZMDX7RasterizerContext::CopiedSurface(YXBUFFER_TYPE iBuffer, const YxRect *iRect,
                                                       ddraw7::SurfaceDesc &oDesc, sys::Rect &oRect) const {
    // Depth and stencil share one surface, so every type but the back buffer leads to the depth
    // buffer.
    ddraw7::Surface *surface = iBuffer == YXBUFFER_BACKBUFFER ? m_BackBuffer : m_DepthBuffer;
    if (!surface || !ddraw7::Succeeded(surface->GetSurfaceDesc(oDesc)))
        return nullptr;
    oRect = sys::Rect{0, 0, oDesc.width, oDesc.height};
    // Right and bottom are exclusive. On a 640 × 480 surface, a rectangle from (-10, 470) to (100,
    // 500) becomes (0, 470) to (100, 480).
    if (iRect) {
        oRect.left = std::max(oRect.left, int32_t(iRect->left));
        oRect.top = std::max(oRect.top, int32_t(iRect->top));
        oRect.right = std::min(oRect.right, int32_t(iRect->right));
        oRect.bottom = std::min(oRect.bottom, int32_t(iRect->bottom));
    }
    return oRect.right > oRect.left && oRect.bottom > oRect.top ? surface : nullptr;
}

// Returns the byte count, or 0 on failure. The description in oImage is already overwritten when
// the surface lock fails.
int ZMDX7RasterizerContext::CopyToMemoryBuffer(const YxRect *iRect, YXBUFFER_TYPE iBuffer,
                                               YxImageDesc &oImage) {
    if (iBuffer != YXBUFFER_BACKBUFFER && iBuffer != YXBUFFER_DEPTHBUFFER &&
        iBuffer != YXBUFFER_STENCILBUFFER)
        return 0;
    ZMEngineLockGuard lock(m_Rasterizer);
    ddraw7::SurfaceDesc desc;
    sys::Rect rect;
    ddraw7::Surface *surface = CopiedSurface(iBuffer, iRect, desc, rect);
    if (!surface)
        return 0;
    const ddraw7::PixelFormat &format = desc.pixelFormat;
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    const int bytes = int(format.bitCount + 7) / 8;
    oImage.Width = width;
    oImage.Height = height;
    oImage.BitsPerPixel = int(format.bitCount);
    // Rows are packed without padding, whatever stride the caller had set: 100 × 50 pixels of 16
    // bits need 200 × 50 = 10000 bytes.
    oImage.BytesPerLine = width * bytes;
    const bool colour = iBuffer == YXBUFFER_BACKBUFFER;
    oImage.RedMask = colour ? format.redMask : 255;
    oImage.GreenMask = colour ? format.greenMask : 255;
    oImage.BlueMask = colour ? format.blueMask : 255;
    oImage.AlphaMask = colour ? format.alphaMask : 255;
    const int total = oImage.BytesPerLine * height;
    if (!oImage.Image)
        return total;
    ddraw7::SurfaceDesc locked;
    if (!ddraw7::Succeeded(surface->Lock(&rect, locked, ddraw7::kLockWait | ddraw7::kLockReadOnly)))
        return 0;
    // The lock covers only the rectangle, so bits points at its top left pixel. Rows go one at a
    // time because the surface's pitch can exceed the packed row.
    for (int y = 0; y < height; ++y)
        memcpy(oImage.Image + y * oImage.BytesPerLine,
               static_cast<const BYTE *>(locked.bits) + y * locked.pitch, size_t(oImage.BytesPerLine));
    // The surface is released before the reduction, which needs only the copied rows.
    surface->Unlock();
    if (iBuffer == YXBUFFER_STENCILBUFFER) {
        const Reduction stencil = {format.stencilMask, LowestBit(format.stencilMask)};
        ShiftValues(oImage.Image, width, height, oImage.BytesPerLine, bytes, stencil);
    } else if (iBuffer == YXBUFFER_DEPTHBUFFER) {
        const Reduction depth = DepthReduction(format, m_ZBpp, m_StencilBpp);
        // Four-byte depths are stretched over the range found in the rectangle, so their results
        // are not comparable between two reads; smaller ones take the fixed shift.
        if (bytes == 4)
            SpreadDepths(oImage.Image, width, height, oImage.BytesPerLine, depth.Mask);
        else if (depth.Shift > 0)
            ShiftValues(oImage.Image, width, height, oImage.BytesPerLine, bytes, depth);
    }
    return total;
}

int ZMDX7RasterizerContext::CopyFromMemoryBuffer(const YxRect *iRect, YXBUFFER_TYPE iBuffer,
                                                 const YxImageDesc &iImage) {
    if ((iBuffer != YXBUFFER_BACKBUFFER && iBuffer != YXBUFFER_DEPTHBUFFER) || !iImage.Image)
        return 0;
    ZMEngineLockGuard lock(m_Rasterizer);
    ddraw7::SurfaceDesc desc;
    sys::Rect rect;
    ddraw7::Surface *surface = CopiedSurface(iBuffer, iRect, desc, rect);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // The image must match the rectangle after clipping, not the one asked for; nothing is scaled
    // or converted.
    if (!surface || iImage.Width != width || iImage.Height != height ||
        iImage.BitsPerPixel != int(desc.pixelFormat.bitCount))
        return 0;
    const int rowBytes = width * ((iImage.BitsPerPixel + 7) / 8);
    // A stride of 0 means packed rows. One shorter than a row is refused, since consecutive rows
    // would overlap.
    const int pitch = iImage.BytesPerLine ? iImage.BytesPerLine : rowBytes;
    if (pitch < rowBytes)
        return 0;
    ddraw7::SurfaceDesc locked;
    if (!ddraw7::Succeeded(surface->Lock(&rect, locked, ddraw7::kLockWait | ddraw7::kLockWriteOnly)))
        return 0;
    for (int y = 0; y < height; ++y)
        memcpy(static_cast<BYTE *>(locked.bits) + y * locked.pitch, iImage.Image + y * pitch,
               size_t(rowBytes));
    surface->Unlock();
    return rowBytes * height;
}
