/*
 * Adds up the pixels of each square source block and shifts the sums down to an average. Both
 * public functions are thin wrappers that choose the pixel type and the largest level for one
 * template, which walks the destination and gathers a source block for each pixel it writes. No
 * state is kept between calls, and the caller provides both pixel buffers.
 */
#include "blocks/bbaddons2/ZMBoxDownsample.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

template <class Pixel> Pixel ReadPixel(const BYTE *iRow, int iColumn) {
    Pixel pixel;
    // memcpy reads the pixel whatever the alignment of the row.
    std::memcpy(&pixel, iRow + size_t(iColumn) * sizeof(Pixel), sizeof(Pixel));
    return pixel;
}

template <class Pixel>
void Downsample(YxImageDesc &oDestination, const YxImageDesc &iSource, int iLevel, int iMaxLevel) {
    if (!oDestination.Image || !iSource.Image)
        return;
    const int level = std::clamp(iLevel, 0, iMaxLevel);
    const int s = 1 << level;
    const DWORD redBlue = iSource.RedMask | iSource.BlueMask;
    const DWORD green = iSource.GreenMask;
    // Just whole blocks count: 20 source rows at level 3 give 20 / 8 = 2 rows, and the last 4 are
    // not used.
    const int rows = std::min(oDestination.Height, iSource.Height / s);
    const int columns = std::min(oDestination.Width, iSource.Width / s);
    for (int y = 0; y < rows; ++y) {
        BYTE *out = oDestination.Image + size_t(y) * size_t(oDestination.BytesPerLine);
        for (int x = 0; x < columns; ++x) {
            uint32_t first = 0, second = 0;
            for (int r = 0; r < s; ++r) {
                const BYTE *in = iSource.Image + size_t(y * s + r) * size_t(iSource.BytesPerLine);
                for (int c = 0; c < s; ++c) {
                    const uint32_t pixel = ReadPixel<Pixel>(in, x * s + c);
                    first += pixel & redBlue;
                    second += pixel & green;
                }
            }
            // Shifting by 2 * level divides by the block's pixel count, and the masks drop the
            // fractions that slide below each channel. At level 1 a red sum of 0xFF0000 becomes
            // 0x3FC000 and then 0x3F0000.
            const Pixel result =
                Pixel(((first >> (2 * level)) & redBlue) | ((second >> (2 * level)) & green));
            std::memcpy(out + size_t(x) * sizeof(Pixel), &result, sizeof(Pixel));
        }
    }
}

} // namespace

void ZMBoxDownsample32(YxImageDesc &oDestination, const YxImageDesc &iSource, int iLevel) {
    Downsample<uint32_t>(oDestination, iSource, iLevel, kBoxDownsampleMaxLevel32);
}

void ZMBoxDownsample16(YxImageDesc &oDestination, const YxImageDesc &iSource, int iLevel) {
    Downsample<uint16_t>(oDestination, iSource, iLevel, kBoxDownsampleMaxLevel16);
}
