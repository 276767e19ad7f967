// The pixel routines of the procedural texture blocks. The packed forms and
// the scalar forms compute the same integers; only the convolution's two
// paths differ, by the rounding of the packed weights.

#include "blocks/bbaddons/ZMTextureFilters.h"

#include "foundation/system/YxProcessor.h"
#include "render/engine/ZMTexture.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace BBAddons {
namespace {

bool Has(DWORD iFeature) {
    return (YxGetProcessorFeatures() & iFeature) != 0;
}

// trunc(x); 0 for a value that is not a number, the limits beyond them.
int Truncate(float iValue) {
    // Handled before the cast because converting a NaN or an out-of-range float to int is
    // undefined in C++.
    if (!std::isfinite(iValue))
        return std::isnan(iValue) ? 0 : (iValue < 0 ? -65536 : 65536);
    return int(std::clamp(iValue, -65536.0f, 65536.0f));
}

unsigned Channel(DWORD iPixel, int iShift) {
    return (iPixel >> iShift) & 0xFF;
}

// --- Blend ---

DWORD BlendPixel(DWORD iFirst, DWORD iSecond, uint16_t iA, uint16_t iB) {
    // Works on one 8-bit channel at a time with weights in 256ths. With iA 64 and iB 192, channels
    // 200 and 100 give 38400 + 6400 = 44800, and 44800 >> 8 is 175.
    DWORD result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // The cast to 16 bits drops the high part of the product just as _mm_mullo_epi16 does, so
        // weights above 256 give the same result on both paths.
        const unsigned first = uint16_t(Channel(iFirst, shift) * iB);
        const unsigned second = uint16_t(Channel(iSecond, shift) * iA);
        // Stops at 65535 like _mm_adds_epu16 in BlendHalf.
        const unsigned sum = std::min(first + second, 65535u);
        result |= std::min(sum >> 8, 255u) << shift;
    }
    return result;
}

void BlendScalar(DWORD *oDestination, const DWORD *iFirst, const DWORD *iSecond, int iFrom, int iCount,
                 uint16_t iA, uint16_t iB) {
    for (int i = iFrom; i < iCount; ++i)
        oDestination[i] = BlendPixel(iFirst[i], iSecond[i], iA, iB);
}

__m128i BlendHalf(__m128i iFirst, __m128i iSecond, __m128i iA, __m128i iB) {
    // The saturated sum shifted right by 8 is at most 255, so the later packing to bytes changes
    // nothing.
    return _mm_srli_epi16(_mm_adds_epu16(_mm_mullo_epi16(iFirst, iB), _mm_mullo_epi16(iSecond, iA)), 8);
}

void BlendPacked(DWORD *oDestination, const DWORD *iFirst, const DWORD *iSecond, int iCount, uint16_t iA,
                 uint16_t iB) {
    const __m128i zero = _mm_setzero_si128();
    // The cast to short only satisfies the intrinsic's signature; the 16 bits stay the same and
    // are multiplied as a low half, where the sign does not matter.
    const __m128i a = _mm_set1_epi16(short(iA));
    const __m128i b = _mm_set1_epi16(short(iB));
    int i = 0;
    // Four pixels per turn, with unaligned loads, so the pointers need no 16-byte alignment. Each
    // group is read before it is written, so the destination may be one of the sources.
    for (; i + 4 <= iCount; i += 4) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(iFirst + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i *>(iSecond + i));
        const __m128i low = BlendHalf(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero), a, b);
        const __m128i high = BlendHalf(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero), a, b);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(oDestination + i), _mm_packus_epi16(low, high));
    }
    // The last one to three pixels go singly, so nothing is read or written past iCount.
    for (; i < iCount; ++i) {
        const __m128i x = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(iFirst[i])), zero);
        const __m128i y = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(iSecond[i])), zero);
        const __m128i v = BlendHalf(x, y, a, b);
        oDestination[i] = DWORD(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
    }
}

// --- Water ---

unsigned Damp(unsigned iSum4, unsigned iPrevious, int iDamping) {
    // Takes the neighbour average, doubles it, subtracts the previous value without going below 0,
    // then takes off a fraction. Average 100, previous 50 and damping 4 give 150, less 150 >> 4 =
    // 9, so 141.
    unsigned v = std::min(2 * iSum4, 65535u);
    v = v > iPrevious ? v - iPrevious : 0;
    const unsigned shift = unsigned(iDamping);
    // A shift of 16 or more, or a negative damping seen as a huge unsigned one, takes nothing off,
    // as _mm_srl_epi16 yields 0 for such counts. Damping 0 takes off the whole value and leaves 0.
    if (shift < 16)
        v -= v >> shift;
    return std::min(v, 255u);
}

// The neighbour of (x, y), or the border outside the image.
DWORD At(const DWORD *iPixels, int iWidth, int iHeight, int iX, int iY, DWORD iBorder) {
    if (iX < 0 || iY < 0 || iX >= iWidth || iY >= iHeight)
        return iBorder;
    return iPixels[size_t(iY) * iWidth + iX];
}

struct Neighbours {
    DWORD left, right, up, down;
};

Neighbours Around(const DWORD *iPixels, int iWidth, int iHeight, int iX, int iY, DWORD iBorder) {
    return {
        At(iPixels, iWidth, iHeight, iX - 1, iY, iBorder), At(iPixels, iWidth, iHeight, iX + 1, iY, iBorder),
        At(iPixels, iWidth, iHeight, iX, iY - 1, iBorder), At(iPixels, iWidth, iHeight, iX, iY + 1, iBorder)};
}

DWORD WaterPixelScalar(const Neighbours &iN, DWORD iPrevious, int iDamping, bool iRounded) {
    DWORD result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const unsigned l = Channel(iN.left, shift), r = Channel(iN.right, shift);
        const unsigned u = Channel(iN.up, shift), d = Channel(iN.down, shift);
        // The rounded form copies the wide path: _mm_avg_epu8 rounds each pair up, then the halves
        // are averaged downwards. For u = 1, d = 0, l = 1, r = 0 it gives 1, while the plain form
        // gives 2 >> 2 = 0.
        const unsigned s = iRounded ? (((u + d + 1) >> 1) + ((l + r + 1) >> 1)) >> 1 : (l + r + u + d) >> 2;
        result |= Damp(s, Channel(iPrevious, shift), iDamping) << shift;
    }
    return result;
}

// Spreads the four bytes of a pixel over the low four 16-bit lanes, leaving headroom for sums and
// products.
__m128i Widen(DWORD iPixel) {
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(iPixel)), _mm_setzero_si128());
}

// Steps 2 to 4 on 16-bit channels: 2s - previous, minus v >> damping.
__m128i DampPacked(__m128i iS, __m128i iPrevious, __m128i iShift) {
    // The saturating subtraction stops at 0, like the comparison in Damp. The result is at most
    // 510, so the signed input of _mm_packus_epi16 is in range and the packing supplies the final
    // limit of 255.
    __m128i v = _mm_subs_epu16(_mm_adds_epu16(iS, iS), iPrevious);
    return _mm_subs_epu16(v, _mm_srl_epi16(v, iShift));
}

DWORD WaterPixelPacked(const Neighbours &iN, DWORD iPrevious, __m128i iShift) {
    // Four channels add up to at most 1020, far from overflowing 16 bits.
    const __m128i sum = _mm_add_epi16(_mm_add_epi16(Widen(iN.left), Widen(iN.right)),
                                      _mm_add_epi16(Widen(iN.up), Widen(iN.down)));
    const __m128i v = DampPacked(_mm_srli_epi16(sum, 2), Widen(iPrevious), iShift);
    return DWORD(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
}

void WaterRow(const DWORD *iCurrent, DWORD *ioPrevious, int iWidth, int iHeight, int iY, DWORD iBorder,
              int iDamping, bool iPacked) {
    const __m128i shift = _mm_cvtsi32_si128(iDamping);
    DWORD *row = ioPrevious + size_t(iY) * iWidth;
    for (int x = 0; x < iWidth; ++x) {
        const Neighbours n = Around(iCurrent, iWidth, iHeight, x, iY, iBorder);
        // The old value of row[x] is the previous image and is replaced by the new one. Neighbours
        // come from iCurrent alone, so the two images must be separate buffers, and the order of
        // pixels and rows does not matter.
        row[x] = iPacked ? WaterPixelPacked(n, row[x], shift) : WaterPixelScalar(n, row[x], iDamping, false);
    }
}

void WaterSteps(const DWORD *iCurrent, DWORD *ioPrevious, int iWidth, int iHeight, DWORD iBorder,
                int iDamping, bool iPacked) {
    for (int y = 0; y < iHeight; ++y)
        WaterRow(iCurrent, ioPrevious, iWidth, iHeight, y, iBorder, iDamping, iPacked);
}

__m128i Load(const DWORD *iPixels) {
    // The aligned load needs an address that is a multiple of 16; ZMWaterStepWideFits is tested
    // before this path is taken.
    return _mm_load_si128(reinterpret_cast<const __m128i *>(iPixels));
}

__m128i RoundedSumHalf(__m128i iUD, __m128i iLR, bool iHigh) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i ud = iHigh ? _mm_unpackhi_epi8(iUD, zero) : _mm_unpacklo_epi8(iUD, zero);
    const __m128i lr = iHigh ? _mm_unpackhi_epi8(iLR, zero) : _mm_unpacklo_epi8(iLR, zero);
    // Both inputs are averages already rounded up, so this last halving rounds down, matching the
    // rounded form in WaterPixelScalar.
    return _mm_srli_epi16(_mm_add_epi16(ud, lr), 1);
}

// One inner row in aligned groups of four pixels; the left and right
// neighbours are shifted in from the groups beside (the border at the ends).
void WideRow(const DWORD *iCurrent, DWORD *ioPrevious, int iWidth, int iY, DWORD iBorder, int iDamping) {
    const __m128i border = _mm_set1_epi32(int(iBorder));
    const __m128i shift = _mm_cvtsi32_si128(iDamping);
    const __m128i zero = _mm_setzero_si128();
    const DWORD *row = iCurrent + size_t(iY) * iWidth;
    DWORD *out = ioPrevious + size_t(iY) * iWidth;
    // Every lane holds the border, so the first pixel's left neighbour is the border without a
    // special case.
    __m128i before = border;
    __m128i centre = Load(row);
    for (int x = 0; x < iWidth; x += 4) {
        // The last group takes the border instead of loading beyond the row.
        const __m128i after = x + 4 < iWidth ? Load(row + x + 4) : border;
        // The first pixel of a group sits in the lowest lane. For pixels 4 to 7, left becomes 3,
        // 4, 5, 6: the group moves up one lane and pixel 3, the last of the group before, fills
        // the gap. The right neighbours, 5 to 8, are made the opposite way.
        const __m128i left = _mm_or_si128(_mm_slli_si128(centre, 4), _mm_srli_si128(before, 12));
        const __m128i right = _mm_or_si128(_mm_srli_si128(centre, 4), _mm_slli_si128(after, 12));
        // Reads the rows above and below without a border test, so this runs for inner rows only.
        const __m128i ud = _mm_avg_epu8(Load(row + x - iWidth), Load(row + x + iWidth));
        const __m128i lr = _mm_avg_epu8(left, right);
        const __m128i previous = Load(out + x);
        const __m128i low =
            DampPacked(RoundedSumHalf(ud, lr, false), _mm_unpacklo_epi8(previous, zero), shift);
        const __m128i high =
            DampPacked(RoundedSumHalf(ud, lr, true), _mm_unpackhi_epi8(previous, zero), shift);
        _mm_store_si128(reinterpret_cast<__m128i *>(out + x), _mm_packus_epi16(low, high));
        before = centre;
        centre = after;
    }
}

// --- Convolution ---

ZMFilterWeights Weights(const int iKernel[9], int iScale) {
    // Turns each weight into 256ths of the scale, cutting off the fraction, in 64 bits so the
    // product cannot overflow. Nine ones at scale 9 become 28 each, 252 in all, so a flat 255
    // comes out as 64260 >> 8 = 251, where ZMFilterPixelsPlain keeps 255. The scale must not be 0;
    // EffectiveScale sees to that.
    ZMFilterWeights weights;
    for (int i = 0; i < 9; ++i)
        weights.w[i] = short(int64_t(iKernel[i]) * 256 / iScale);
    return weights;
}

// (left x wl + centre x wc) per 32-bit channel, from 8-bit pixels.
__m128i PairProducts(DWORD iLeft, DWORD iCentre, short iWl, short iWc) {
    // Interleaving puts a channel of the left pixel and the same channel of the centre side by
    // side, which is the layout _mm_madd_epi16 multiplies and adds.
    const __m128i pairs = _mm_unpacklo_epi16(Widen(iLeft), Widen(iCentre));
    // The uint16_t casts keep a negative iWl from spreading its sign bits over iWc in the upper
    // half.
    return _mm_madd_epi16(pairs, _mm_set1_epi32(int(uint16_t(iWl)) | int(uint32_t(uint16_t(iWc)) << 16)));
}

__m128i RowProducts(const DWORD *iRow, const short *iW) {
    // Three pixels make one and a half pairs, so the third is paired with a zero pixel of weight
    // 0.
    return _mm_add_epi32(PairProducts(iRow[0], iRow[1], iW[0], iW[1]), PairProducts(iRow[2], 0, iW[2], 0));
}

// Hands out one shared buffer that grows to the largest request and is then reused. Its contents
// last only until the next call, so two packed filters must not run at the same time.
DWORD *PaddedBuffer(size_t iPixels) {
    static DWORD *s_Buffer = nullptr;
    static size_t s_Size = 0;
    if (iPixels > s_Size) {
        delete[] s_Buffer;
        s_Buffer = new DWORD[iPixels];
        s_Size = iPixels;
    }
    return s_Buffer;
}

// Copies the image with a border one pixel wide that repeats the nearest edge pixel, so the filter
// loop needs no edge tests. For a height of 2, the four padded rows come from source rows 0, 0, 1,
// 1. Width and height must be at least 1.
void FillPadded(DWORD *oPadded, const DWORD *iPixels, int iWidth, int iHeight) {
    const int stride = iWidth + 2;
    for (int y = -1; y <= iHeight; ++y) {
        const DWORD *source = iPixels + size_t(std::clamp(y, 0, iHeight - 1)) * iWidth;
        DWORD *row = oPadded + size_t(y + 1) * stride;
        row[0] = source[0];
        std::memcpy(row + 1, source, size_t(iWidth) * sizeof(DWORD));
        row[iWidth + 1] = source[iWidth - 1];
    }
}

// A scale of 0 means the sum of the weights, which keeps the brightness of a flat image: nine ones
// give 9. If the weights cancel out to 0, the scale is 1, so the division is always defined.
int EffectiveScale(const int iKernel[9], int iScale) {
    if (iScale != 0)
        return iScale;
    int64_t sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += iKernel[i];
    return sum == 0 ? 1 : int(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

} // namespace

void ZMBlendTexturePixels(DWORD *oDestination, const DWORD *iFirst, const DWORD *iSecond, int iCount,
                          float iFactor) {
    if (!Has(kFeatureSSE2)) {
        ZMBlendTexturePixelsScalar(oDestination, iFirst, iSecond, iCount, iFactor);
        return;
    }
    // A factor of 0.25 gives weights 64 for the second image and 192 for the first; 0 gives the
    // first image unchanged and 1 the second. Each weight is truncated by itself, so at 0.3 they
    // are 76 and 179, which add up to 255.
    BlendPacked(oDestination, iFirst, iSecond, iCount, uint16_t(Truncate(iFactor * 256)),
                uint16_t(Truncate((1 - iFactor) * 256)));
}

void ZMBlendTexturePixelsScalar(DWORD *oDestination, const DWORD *iFirst, const DWORD *iSecond, int iCount,
                                float iFactor) {
    BlendScalar(oDestination, iFirst, iSecond, 0, iCount, uint16_t(Truncate(iFactor * 256)),
                uint16_t(Truncate((1 - iFactor) * 256)));
}

void ZMWaterStep(const DWORD *iCurrent, DWORD *ioPrevious, int iWidth, int iHeight, DWORD iBorder,
                 int iDamping) {
    WaterSteps(iCurrent, ioPrevious, iWidth, iHeight, iBorder, iDamping, Has(kFeatureSSE2));
}

void ZMWaterStepScalar(const DWORD *iCurrent, DWORD *ioPrevious, int iWidth, int iHeight, DWORD iBorder,
                       int iDamping) {
    WaterSteps(iCurrent, ioPrevious, iWidth, iHeight, iBorder, iDamping, false);
}

// Tells whether WideRow may be used. A width divisible by 4 keeps every row on a 16-byte boundary
// once the first one is, and a height of 3 leaves at least one inner row.
bool ZMWaterStepWideFits(const DWORD *iCurrent, const DWORD *iPrevious, int iWidth, int iHeight) {
    const auto aligned = [](const DWORD *p) { return (reinterpret_cast<uintptr_t>(p) & 15) == 0; };
    return iWidth >= 12 && iWidth % 4 == 0 && iHeight >= 3 && aligned(iCurrent) && aligned(iPrevious);
}

void ZMWaterStepWide(const DWORD *iCurrent, DWORD *ioPrevious, int iWidth, int iHeight, DWORD iBorder,
                     int iDamping) {
    if (!Has(kFeatureSSE2)) {
        ZMWaterStepWideScalar(iCurrent, ioPrevious, iWidth, iHeight, iBorder, iDamping);
        return;
    }
    if (!ZMWaterStepWideFits(iCurrent, ioPrevious, iWidth, iHeight)) {
        ZMWaterStep(iCurrent, ioPrevious, iWidth, iHeight, iBorder, iDamping);
        return;
    }
    // The first and last rows lack a row above or below, so they take the pixel-by-pixel path,
    // which puts the border there.
    WaterRow(iCurrent, ioPrevious, iWidth, iHeight, 0, iBorder, iDamping, true);
    for (int y = 1; y < iHeight - 1; ++y)
        WideRow(iCurrent, ioPrevious, iWidth, y, iBorder, iDamping);
    WaterRow(iCurrent, ioPrevious, iWidth, iHeight, iHeight - 1, iBorder, iDamping, true);
}

void ZMWaterStepWideScalar(const DWORD *iCurrent, DWORD *ioPrevious, int iWidth, int iHeight, DWORD iBorder,
                           int iDamping) {
    // Scalar code needs no alignment, but the test decides the rounding: it must fall back in the
    // same cases as ZMWaterStepWide to produce the same pixels.
    if (!ZMWaterStepWideFits(iCurrent, ioPrevious, iWidth, iHeight)) {
        ZMWaterStepScalar(iCurrent, ioPrevious, iWidth, iHeight, iBorder, iDamping);
        return;
    }
    for (int y = 0; y < iHeight; ++y) {
        // Only inner rows are rounded, because the packed version runs WideRow on those and
        // WaterRow on the two outer ones.
        const bool inner = y > 0 && y < iHeight - 1;
        DWORD *row = ioPrevious + size_t(y) * iWidth;
        for (int x = 0; x < iWidth; ++x)
            row[x] =
                WaterPixelScalar(Around(iCurrent, iWidth, iHeight, x, y, iBorder), row[x], iDamping, inner);
    }
}

void ZMFilterTextureRows(const DWORD *iPadded, DWORD *oDestination, int iWidth, int iHeight,
                         const ZMFilterWeights &iWeights) {
    const int stride = iWidth + 2;
    for (int y = 0; y < iHeight; ++y) {
        for (int x = 0; x < iWidth; ++x) {
            // The padding shifts everything by one, so padded (x, y) is image pixel (x - 1, y -
            // 1), the top left corner of the 3 x 3 window around (x, y).
            const DWORD *above = iPadded + size_t(y) * stride + x;
            __m128i sum = RowProducts(above, iWeights.w);
            sum = _mm_add_epi32(sum, RowProducts(above + stride, iWeights.w + 3));
            sum = _mm_add_epi32(sum, RowProducts(above + 2 * stride, iWeights.w + 6));
            // The arithmetic shift undoes the factor of 256 and keeps the sign; the two packs then
            // limit the channel to 0..255, so a negative sum becomes 0. Only the low four lanes
            // reach the pixel, so the second operand is filler.
            const __m128i words = _mm_packs_epi32(_mm_srai_epi32(sum, 8), sum);
            oDestination[size_t(y) * iWidth + x] = DWORD(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
        }
    }
}

void ZMFilterPixelsPacked(DWORD *ioPixels, int iWidth, int iHeight, const int iKernel[9], int iScale) {
    if (iWidth <= 0 || iHeight <= 0)
        return;
    DWORD *padded = PaddedBuffer(size_t(iWidth + 2) * size_t(iHeight + 2));
    // The copy is complete before any output is written, which is what lets the result go straight
    // back into ioPixels.
    FillPadded(padded, ioPixels, iWidth, iHeight);
    ZMFilterTextureRows(padded, ioPixels, iWidth, iHeight, Weights(iKernel, EffectiveScale(iKernel, iScale)));
}

void ZMFilterPixelsPlain(DWORD *ioPixels, int iWidth, int iHeight, const int iKernel[9], int iScale) {
    if (iWidth <= 0 || iHeight <= 0)
        return;
    const int64_t scale = EffectiveScale(iKernel, iScale);
    // Results go to a separate buffer because later pixels still need the unfiltered values of
    // their neighbours.
    DWORD *result = new DWORD[size_t(iWidth) * iHeight];
    for (int y = 0; y < iHeight; ++y) {
        for (int x = 0; x < iWidth; ++x) {
            DWORD pixel = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                int64_t sum = 0;
                for (int i = 0; i < 9; ++i) {
                    // The kernel runs row by row from the top left: i = 5 is column +1, row 0, the
                    // right neighbour. Clamping repeats the edge pixels, as FillPadded does.
                    const int nx = std::clamp(x + i % 3 - 1, 0, iWidth - 1);
                    const int ny = std::clamp(y + i / 3 - 1, 0, iHeight - 1);
                    sum += int64_t(iKernel[i]) * Channel(ioPixels[size_t(ny) * iWidth + nx], shift);
                }
                // Divides the exact sum once, so no weight is rounded on its own as in Weights.
                pixel |= DWORD(std::clamp<int64_t>(sum / scale, 0, 255)) << shift;
            }
            result[size_t(y) * iWidth + x] = pixel;
        }
    }
    std::memcpy(ioPixels, result, size_t(iWidth) * iHeight * sizeof(DWORD));
    delete[] result;
}

void ZMFilterTexture(ZMTexture *iTexture, const int iKernel[9], int iScale) {
    if (!iTexture)
        return;
    ZMBitmapData &bitmap = iTexture->GetBitmapData();
    // The surface is handled as 32-bit pixels in rows of exactly GetWidth() pixels, with no gap
    // between rows. If the lock gives null, the image is left unfiltered.
    auto *pixels = reinterpret_cast<DWORD *>(bitmap.LockSurfacePtr(-1));
    if (pixels) {
        if (Has(kFeatureMMX))
            ZMFilterPixelsPacked(pixels, bitmap.GetWidth(), bitmap.GetHeight(), iKernel, iScale);
        else
            ZMFilterPixelsPlain(pixels, bitmap.GetWidth(), bitmap.GetHeight(), iKernel, iScale);
    }
    bitmap.ReleaseSurfacePtr();
}

} // namespace BBAddons
