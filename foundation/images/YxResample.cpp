#include "foundation/images/YxResample.h"

#include "foundation/images/YxBlitter.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <emmintrin.h>

namespace {

constexpr int kOne = 65536;

// Weighted channel sums of a box, kept in 32 bits: fully covered pixels add
// their plain channels (their weight 65536 only shifts them), the two partly
// covered ones their weighted channels. (whole << 16 + edges) >> 16 is then
// whole + (edges >> 16) exactly.
struct ChannelSums {
    DWORD whole[4] = {};
    DWORD edges[4] = {};

    void AddWhole(DWORD pixel) {
        for (int k = 0; k < 4; ++k)
            whole[k] += (pixel >> (8 * k)) & 0xFF;
    }
    void AddPart(DWORD pixel, DWORD weight) {
        for (int k = 0; k < 4; ++k)
            edges[k] += ((pixel >> (8 * k)) & 0xFF) * weight;
    }
    // The box's sum >> 16 times a scale of at most 65536 / box width stays
    // within 255 << 16.
    DWORD Scaled(const YxFixed16 &scale) const {
        DWORD pixel = 0;
        for (int k = 0; k < 4; ++k)
            pixel |= (((whole[k] + (edges[k] >> 16)) * static_cast<DWORD>(scale.Value())) >> 16) << (8 * k);
        return pixel;
    }
};

// Box filter over [x0, x1) of a run of pixels fetched by position: the first
// pixel weighs the part of it that is covered, the inner ones fully, the last
// one (when inside the run) its covered part.
template <typename Fetch> DWORD BoxFilter(Fetch pixel, int limit, int x0, int x1, const YxFixed16 &scale) {
    ChannelSums sums;
    const int first = x0 >> 16;
    const int last = x1 >> 16;
    if (x0 & 0xFFFF)
        sums.AddPart(pixel(first), kOne - (x0 & 0xFFFF));
    else
        sums.AddWhole(pixel(first));
    for (int k = first + 1; k < last; ++k)
        sums.AddWhole(pixel(k));
    if (last < limit && (x1 & 0xFFFF))
        sums.AddPart(pixel(last), x1 & 0xFFFF);
    return sums.Scaled(scale);
}

// (a + b) >> 1 in each byte, as the box filter gives for two pixels of equal weight.
DWORD HalfSum(DWORD a, DWORD b) {
    return (a & b) + (((a ^ b) & 0xFEFEFEFEu) >> 1);
}
__m128i HalfSum(__m128i a, __m128i b) {
    // The processor's byte average rounds up; the odd sums lose that half again.
    return _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
}

// One row of an exact halving in both directions: the box filter's vertical
// pass averages the two rows, its horizontal pass then each pair of columns,
// each truncating, which this reproduces 4 pixels at a time.
void HalveRows(const DWORD *upper, const DWORD *lower, DWORD *out, int width) {
    int i = 0;
    for (; i + 4 <= width; i += 4) {
        const __m128i *u = reinterpret_cast<const __m128i *>(upper + 2 * i);
        const __m128i *l = reinterpret_cast<const __m128i *>(lower + 2 * i);
        const __m128 first = _mm_castsi128_ps(HalfSum(_mm_loadu_si128(u), _mm_loadu_si128(l)));
        const __m128 second = _mm_castsi128_ps(HalfSum(_mm_loadu_si128(u + 1), _mm_loadu_si128(l + 1)));
        const __m128i even = _mm_castps_si128(_mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128i odd = _mm_castps_si128(_mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), HalfSum(even, odd));
    }
    for (; i < width; ++i)
        out[i] = HalfSum(HalfSum(upper[2 * i], lower[2 * i]), HalfSum(upper[2 * i + 1], lower[2 * i + 1]));
}

bool ValidImage32(const YxImageDesc &desc) {
    return desc.BitsPerPixel == 32 && desc.Image && desc.Width >= 1 && desc.Height >= 1 &&
           desc.Width <= YX_RESAMPLE_MAX_SIZE && desc.Height <= YX_RESAMPLE_MAX_SIZE;
}

} // namespace

YxResampler::YxResampler(const YxImageDesc &src, const YxImageDesc &dst)
    : m_SourceWidth(src.Width), m_DestinationWidth(dst.Width), m_SourceHeight(src.Height),
      m_DestinationHeight(dst.Height), m_SourcePitch(src.BytesPerLine), m_Source(src.Image) {
    m_XStep.SetRatio(src.Width, dst.Width);
    m_XScale.SetRatio(dst.Width, src.Width);
    m_YStep.SetRatio(src.Height, dst.Height);
    m_YScale.SetRatio(dst.Height, src.Height);
}

const DWORD *YxResampler::SourceRow(int y) const {
    return reinterpret_cast<const DWORD *>(m_Source + static_cast<ptrdiff_t>(y) * m_SourcePitch);
}

void YxResampler::Horizontal(const DWORD *in, DWORD *out) const {
    if (m_DestinationWidth == m_SourceWidth) {
        if (in != out)
            memcpy(out, in, static_cast<size_t>(m_SourceWidth) * 4);
        return;
    }
    if (m_DestinationWidth < m_SourceWidth) {
        for (int i = 0; i < m_DestinationWidth; ++i) {
            const int x0 = i * m_XStep.Value();
            out[i] =
                BoxFilter([in](int k) { return in[k]; }, m_SourceWidth, x0, x0 + m_XStep.Value(), m_XScale);
        }
        return;
    }
    const int end = (m_SourceWidth - 1) * kOne;
    int i = 0;
    YxFixed16 x;
    for (; i < m_DestinationWidth && x.Value() < end; ++i, x.Add(m_XStep))
        out[i] = x.Blend(in[x.IntegerPart()], in[x.IntegerPart() + 1]);
    for (; i < m_DestinationWidth; ++i)
        out[i] = in[m_SourceWidth - 1];
}

void YxResampler::BoxRows(int j, DWORD *out) const {
    const int y0 = j * m_YStep.Value();
    for (int x = 0; x < m_SourceWidth; ++x) {
        auto pixel = [this, x](int y) { return SourceRow(y)[x]; };
        out[x] = BoxFilter(pixel, m_SourceHeight, y0, y0 + m_YStep.Value(), m_YScale);
    }
}

void YxResampler::BlendRows(int y0, const YxFixed16 &y, DWORD *out) const {
    const DWORD *upper = SourceRow(y0);
    const DWORD *lower = SourceRow(y0 + 1);
    for (int x = 0; x < m_SourceWidth; ++x)
        out[x] = y.Blend(upper[x], lower[x]);
}

void YxResampler::Row(int j, DWORD *out, DWORD *intermediate) const {
    if (2 * m_DestinationWidth == m_SourceWidth && 2 * m_DestinationHeight == m_SourceHeight) {
        HalveRows(SourceRow(2 * j), SourceRow(2 * j + 1), out, m_DestinationWidth);
        return;
    }
    // The vertical pass writes straight into the output when no horizontal pass follows.
    DWORD *filtered = m_DestinationWidth == m_SourceWidth ? out : intermediate;
    const DWORD *row;
    if (m_DestinationHeight < m_SourceHeight) {
        BoxRows(j, filtered);
        row = filtered;
    } else if (m_DestinationHeight > m_SourceHeight) {
        YxFixed16 y;
        y.SetValue(j * m_YStep.Value());
        if (y.Value() < (m_SourceHeight - 1) * kOne) {
            BlendRows(y.IntegerPart(), y, filtered);
            row = filtered;
        } else {
            row = SourceRow(m_SourceHeight - 1);
        }
    } else {
        row = SourceRow(j);
    }
    Horizontal(row, out);
}

void YxResizeImage(const YxImageDesc &src, const YxImageDesc &dst) {
    if (!ValidImage32(src) || !ValidImage32(dst))
        return;
    YxBlitter &blitter = YxBlitter::Instance();
    YxMutexLock lock(blitter.Lock());
    const YxResampler resampler(src, dst);
    DWORD *intermediate = blitter.IntermediateRow(src.Width);
    for (int j = 0; j < dst.Height; ++j) {
        DWORD *out = reinterpret_cast<DWORD *>(dst.Image + static_cast<ptrdiff_t>(j) * dst.BytesPerLine);
        resampler.Row(j, out, intermediate);
    }
}

namespace {

float NormalMapHeight(DWORD pixel, DWORD mask, int shift) {
    if (mask == 0xFFFFFFFFu)
        return static_cast<float>((pixel & 0xFF) + ((pixel >> 8) & 0xFF) + ((pixel >> 16) & 0xFF)) *
               (1.0f / 765.0f);
    return static_cast<float>((pixel & mask) >> shift) * (1.0f / 255.0f);
}

BYTE NormalByte(float component) {
    return static_cast<BYTE>(static_cast<int>(128.0f + 127.0f * component));
}

} // namespace

int YxConvertToNormalMap(YxImageDesc &desc, DWORD mask) {
    if (desc.BitsPerPixel != 32)
        return 0;
    // Rows are read as packed: refuse images whose rows are shorter than that.
    if (!desc.Image || desc.Width <= 0 || desc.Height <= 0 || desc.BytesPerLine < desc.Width * 4)
        return 0;
    const int shift = YxGetBitShift(mask);
    DWORD *pixels = reinterpret_cast<DWORD *>(desc.Image);
    const size_t width = static_cast<size_t>(desc.Width);
    const size_t count = width * static_cast<size_t>(desc.Height - 1);
    for (size_t k = 0; k < count; ++k) {
        const float height = NormalMapHeight(pixels[k], mask, shift);
        const float dx = NormalMapHeight(pixels[k + 1], mask, shift) - height;
        const float dy = NormalMapHeight(pixels[k + width], mask, shift) - height;
        const float scale = 1.0f / sqrtf(dx * dx + dy * dy + 1.0f);
        const DWORD alpha = static_cast<DWORD>(static_cast<int>(height * 255.0f));
        pixels[k] = alpha << 24 | static_cast<DWORD>(NormalByte(dx * scale)) << 16 |
                    static_cast<DWORD>(NormalByte(dy * scale)) << 8 | NormalByte(scale);
    }
    // A single row has no row above it to copy.
    if (desc.Height >= 2)
        memcpy(pixels + count, pixels + count - width, width * 4);
    return 1;
}
