/*
 * Shrinks 32-bit images by half, turns height images into bump maps, fills in default channel
 * masks and packs normals into pixels. Halving runs from YxHalveImage32 into a row routine, which
 * takes two destination pixels at a time with SSE2 when the processor flag is set and finishes the
 * row with plain integer averages. Both paths truncate alike, so the flag changes speed and not
 * the resulting bytes. The sampling factor is a plain static that the two accessors share.
 */
#include "foundation/images/YxImageHelpers.h"

#include "foundation/system/YxProcessor.h"

#include <cstddef>
#include <emmintrin.h>
#include <vector>

namespace {

// Picks bytes 0 and 2 of a pixel. The eight clear bits above each give carries room: four times
// 255 is 1020, which needs ten bits.
constexpr DWORD kEvenBytes = 0x00FF00FF;

int s_QuantizerSamplingFactor = 15;

// The plain path averages two channels at a time in the 16-bit lanes of a
// 32-bit word; the packed path unpacks bytes to 16-bit words. Both truncate.
DWORD AveragePair(DWORD a, DWORD b) {
    // The outer mask clears the bit that the upper lane shifts down into the lower one. Bytes 255
    // and 254 give 509 >> 1 = 254.
    const DWORD low = (((a & kEvenBytes) + (b & kEvenBytes)) >> 1) & kEvenBytes;
    const DWORD high = ((((a >> 8) & kEvenBytes) + ((b >> 8) & kEvenBytes)) >> 1) & kEvenBytes;
    return low | (high << 8);
}

DWORD AverageBlock(DWORD a, DWORD b, DWORD c, DWORD d) {
    const DWORD low =
        (((a & kEvenBytes) + (b & kEvenBytes) + (c & kEvenBytes) + (d & kEvenBytes)) >> 2) & kEvenBytes;
    // The odd bytes are moved down before adding, since a sum at the top of the word would lose
    // its carry.
    const DWORD high = ((((a >> 8) & kEvenBytes) + ((b >> 8) & kEvenBytes) + ((c >> 8) & kEvenBytes) +
                         ((d >> 8) & kEvenBytes)) >>
                        2) &
                       kEvenBytes;
    return low | (high << 8);
}

// Sums of neighbouring pixel pairs of four pixels, as 16-bit words: pixels
// 0+1 in the low half, 2+3 in the high half.
__m128i PairSums(__m128i fourPixels) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i first = _mm_unpacklo_epi8(fourPixels, zero);
    const __m128i second = _mm_unpackhi_epi8(fourPixels, zero);
    // Shifting by eight bytes lays the second pixel over the first; the upper half of each sum is
    // leftover and is dropped by the final unpack.
    const __m128i firstSum = _mm_add_epi16(first, _mm_srli_si128(first, 8));
    const __m128i secondSum = _mm_add_epi16(second, _mm_srli_si128(second, 8));
    return _mm_unpacklo_epi64(firstSum, secondSum);
}

// Writes exactly two pixels. The shift is the log2 of the number of pixels summed: 1 for a pair, 2
// for a block.
void StorePacked(DWORD *dst, __m128i words, int shift) {
    const __m128i averaged = _mm_srli_epi16(words, shift);
    _mm_storel_epi64(reinterpret_cast<__m128i *>(dst), _mm_packus_epi16(averaged, averaged));
}

__m128i LoadFour(const DWORD *src) {
    // Rows carry no promise of 16-byte alignment, hence the unaligned load.
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(src));
}

void HalveRow(const DWORD *row, DWORD *dst, int w, bool packed) {
    int i = 0;
    if (packed) {
        // Each round reads four source pixels and writes two, so the bound keeps loads within 2 *
        // w pixels. With w = 5 the loop covers pixels 0 to 3 and the plain loop does pixel 4.
        for (; i + 2 <= w; i += 2)
            StorePacked(dst + i, PairSums(LoadFour(row + 2 * i)), 1);
    }
    for (; i < w; ++i)
        dst[i] = AveragePair(row[2 * i], row[2 * i + 1]);
}

void HalveRowPair(const DWORD *row0, const DWORD *row1, DWORD *dst, int w, bool packed) {
    int i = 0;
    if (packed) {
        for (; i + 2 <= w; i += 2) {
            const __m128i sums =
                _mm_add_epi16(PairSums(LoadFour(row0 + 2 * i)), PairSums(LoadFour(row1 + 2 * i)));
            StorePacked(dst + i, sums, 2);
        }
    }
    for (; i < w; ++i)
        dst[i] = AverageBlock(row0[2 * i], row0[2 * i + 1], row1[2 * i], row1[2 * i + 1]);
}

const DWORD *RowAt(const YxImageDesc &desc, int y) {
    // The offset is in bytes, so it is added before the cast to DWORD pointers.
    return reinterpret_cast<const DWORD *>(desc.Image + static_cast<ptrdiff_t>(y) * desc.BytesPerLine);
}

} // namespace

void YxHalveImage32(const YxImageDesc &src, BYTE *dst) {
    const int w = src.Width >> 1;
    const int h = src.Height >> 1;
    DWORD *out = reinterpret_cast<DWORD *>(dst);
    if (w <= 0 && h <= 0)
        return;
    // A one-pixel-wide image has no horizontal neighbour, so rows are averaged in pairs: 1x8 gives
    // four pixels.
    if (w <= 0) {
        for (int k = 0; k < h; ++k)
            out[k] = AveragePair(RowAt(src, 2 * k)[0], RowAt(src, 2 * k + 1)[0]);
        return;
    }
    const bool packed = (YxGetProcessorFeatures() & YX_PROCESSOR_FEATURE_MMX) != 0;
    if (h <= 0) {
        HalveRow(RowAt(src, 0), out, w, packed);
        return;
    }
    // Output rows follow each other every w pixels, whatever the source's BytesPerLine is. A 5x3
    // source gives one row of two pixels.
    for (int j = 0; j < h; ++j)
        HalveRowPair(RowAt(src, 2 * j), RowAt(src, 2 * j + 1), out + static_cast<ptrdiff_t>(j) * w, w,
                     packed);
}

void YxSetDefaultMasks(YxImageDesc &desc) {
    switch (desc.BitsPerPixel) {
    case 15:
    case 16:
        desc.RedMask = 0x7C00;
        desc.GreenMask = 0x3E0;
        desc.BlueMask = 0x1F;
        desc.AlphaMask = 0;
        break;
    case 24:
    case 32:
        desc.RedMask = 0xFF0000;
        desc.GreenMask = 0xFF00;
        desc.BlueMask = 0xFF;
        desc.AlphaMask = desc.BitsPerPixel == 32 ? 0xFF000000 : 0;
        break;
    default:
        break;
    }
}

int YxConvertToBumpMap(YxImageDesc &desc) {
    if (desc.BitsPerPixel != 32)
        return 0;
    // Rows are walked through a copy of Height * BytesPerLine bytes: refuse
    // layouts whose rows that copy would not hold.
    if (!desc.Image || desc.Width <= 0 || desc.Height <= 0 || desc.BytesPerLine < desc.Width * 4)
        return 0;
    const int width = desc.Width;
    const int height = desc.Height;
    const size_t pitch = static_cast<size_t>(desc.BytesPerLine);
    // Writing a pixel overwrites its height byte, and later pixels still need that height as a
    // neighbour, so heights are read from this copy.
    const std::vector<BYTE> copy(desc.Image, desc.Image + pitch * height);
    auto heightAt = [&](int x, int y) { return copy[y * pitch + static_cast<size_t>(x) * 4]; };
    for (int y = 0; y < height; ++y) {
        // Adding the height before the remainder keeps the value from going negative: row 0 gets
        // the last row as its upper neighbour.
        const int up = (y + height - 1) % height;
        const int down = (y + 1) % height;
        BYTE *row = desc.Image + y * pitch;
        for (int x = 0; x < width; ++x) {
            const int left = (x + width - 1) % width;
            const int right = (x + 1) % width;
            BYTE *pixel = row + static_cast<size_t>(x) * 4;
            pixel[0] = heightAt(x, y) <= 1 ? 127 : 63;
            // The difference is stored modulo 256, as a signed byte would be: 10 - 20 gives 246.
            pixel[1] = static_cast<BYTE>(heightAt(x, up) - heightAt(x, down));
            pixel[2] = static_cast<BYTE>(heightAt(left, y) - heightAt(right, y));
            pixel[3] = 0;
        }
    }
    return 1;
}

DWORD YxNormalToColor(const YxVector &normal, float height) {
    // The step through int gives negative values a defined conversion to unsigned. A coordinate of
    // -1 becomes 1, 0 becomes 128 and 1 becomes 255.
    auto part = [](float value) { return static_cast<DWORD>(static_cast<int>(value)); };
    return (part(255.0f * height) << 24) + (part(127.0f * normal.x + 128.0f) << 16) +
           (part(127.0f * normal.y + 128.0f) << 8) + part(127.0f * normal.z + 128.0f);
}

int YxGetQuantizerSamplingFactor() {
    return s_QuantizerSamplingFactor;
}

void YxSetQuantizerSamplingFactor(int factor) {
    s_QuantizerSamplingFactor = factor;
}

BOOL YxCompareInts(const int *a, const int *b) {
    return *a < *b;
}
