/*
 * Turns float colours into packed 32-bit pixels and back. Both getters share one packer, differ
 * only in argument order, and get SSE or plain arithmetic chosen at run time, while
 * YxColorFromFloats takes its own rounding, unclamped route.
 */
#include "foundation/math/YxColor.h"

#include "foundation/math/YxMathSupport.h"

#include <emmintrin.h>

namespace {

DWORD PackChannel(float c) {
    // A product outside the int range, or NaN, comes back as INT_MIN and so packs as 0, not 255;
    // an input of 2.0 gives 510 and clamps to 255.
    const int v = YxTruncateToInt(double(c) * 255.0);
    return DWORD(v < 0 ? 0 : v > 255 ? 255 : v);
}

DWORD PackPlain(float high, float middle, float low, float alpha) {
    return PackChannel(alpha) << 24 | PackChannel(high) << 16 | PackChannel(middle) << 8 | PackChannel(low);
}

// Truncating conversion, then the saturating packs to 16 and to 8 bits do
// the clamp; lane 0 becomes the lowest byte.
DWORD PackSSE(float high, float middle, float low, float alpha) {
    const __m128 v = _mm_mul_ps(_mm_setr_ps(low, middle, high, alpha), _mm_set1_ps(255.0f));
    __m128i i = _mm_cvttps_epi32(v);
    i = _mm_packs_epi32(i, i);
    i = _mm_packus_epi16(i, i);
    return DWORD(_mm_cvtsi128_si32(i));
}

DWORD Pack(float high, float middle, float low, float alpha) {
    return YxMathUsesSSE() ? PackSSE(high, middle, low, alpha) : PackPlain(high, middle, low, alpha);
}

} // namespace

YxColor::YxColor(DWORD argb)
    : r(float((argb >> 16) & 0xFF) * (1.0f / 255.0f)), g(float((argb >> 8) & 0xFF) * (1.0f / 255.0f)),
      b(float(argb & 0xFF) * (1.0f / 255.0f)), a(float(argb >> 24) * (1.0f / 255.0f)) {}

DWORD YxColor::GetRGBA() const {
    return Pack(r, g, b, a);
}

DWORD YxColor::GetABGR() const {
    return Pack(b, g, r, a);
}

DWORD YxColorFromFloats(float r, float g, float b, float a) {
    // With 0.5 in each channel, red is 0x7F8000 before masking and keeps 0x7F, while blue rounds
    // 127.5 to 128.
    const DWORD red = DWORD(YxRoundToInt(double(r) * 16711680.0)) & 0xFF0000;
    const DWORD green = DWORD(YxRoundToInt(double(g) * 65280.0)) & 0xFF00;
    const DWORD blue = DWORD(YxRoundToInt(double(b) * 255.0)) & 0xFF;
    const DWORD alpha = DWORD(YxRoundToInt(double(a) * 255.0)) << 24;
    return alpha | red | green | blue;
}
