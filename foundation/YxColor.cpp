/*
 * Converts between float colour channels and packed 32-bit words with alpha in the top byte.
 */
#include "foundation/YxColor.h"

#include "foundation/YxMathSupport.h"

namespace {

DWORD PackChannel(float c) {
    // Truncates, then clamps: 0.5 gives 127, 1.5 gives 255, and negatives give 0.
    const int v = YxTruncateToInt(double(c) * 255.0);
    return DWORD(v < 0 ? 0 : v > 255 ? 255 : v);
}

DWORD PackPlain(float high, float middle, float low, float alpha) {
    return PackChannel(alpha) << 24 | PackChannel(high) << 16 | PackChannel(middle) << 8 | PackChannel(low);
}

} // namespace

YxColor::YxColor(DWORD argb)
    : r(float((argb >> 16) & 0xFF) * (1.0f / 255.0f)), g(float((argb >> 8) & 0xFF) * (1.0f / 255.0f)),
      b(float(argb & 0xFF) * (1.0f / 255.0f)), a(float(argb >> 24) * (1.0f / 255.0f)) {}

DWORD YxColor::GetRGBA() const { return PackPlain(r, g, b, a); }

DWORD YxColor::GetABGR() const { return PackPlain(b, g, r, a); }

DWORD YxColorFromFloats(float r, float g, float b, float a) {
    // Channels are expected in 0 to 1, as nothing clamps here. The mask drops red's and green's
    // fractions, while blue and alpha round: 0.999 gives 254 in red but 255 in blue.
    const DWORD red = DWORD(YxRoundToInt(double(r) * 16711680.0)) & 0xFF0000;
    const DWORD green = DWORD(YxRoundToInt(double(g) * 65280.0)) & 0xFF00;
    const DWORD blue = DWORD(YxRoundToInt(double(b) * 255.0)) & 0xFF;
    const DWORD alpha = DWORD(YxRoundToInt(double(a) * 255.0)) << 24;
    return alpha | red | green | blue;
}
