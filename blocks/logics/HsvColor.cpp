// The hexcone conversions. The sextant is chosen on the floored hue as a
// float, so that a hue no sextant holds (non-finite, or far outside the
// circle) writes nothing instead of converting out of range.

#include "blocks/logics/HsvColor.h"

#include <algorithm>
#include <cmath>

namespace Logics {

void RgbToHsv(float iR, float iG, float iB, float &oH, float &oS, float &oV) {
    const float v = std::max({iR, iG, iB});
    const float m = std::min({iR, iG, iB});
    oV = v;
    oS = 0.0f;
    oH = -1.0f;
    if (v == 0.0f)
        return;
    const float d = v - m;
    oS = d / v;
    if (oS == 0.0f)
        return;
    float h;
    if (iR == v)
        h = (iG - iB) / d;
    else if (iG == v)
        h = 2.0f + (iB - iR) / d;
    else
        h = 4.0f + (iR - iG) / d;
    h *= 60.0f;
    if (h < 0.0f)
        h += 360.0f;
    oH = h;
}

void HsvToRgb(float iH, float iS, float iV, float &oR, float &oG, float &oB) {
    if (iS == 0.0f) {
        if (iH == -1.0f)
            oR = oG = oB = iV;
        return;
    }
    float h = iH == 360.0f ? 0.0f : iH;
    h *= 0.016666668f;
    const float sextant = std::floor(h);
    if (!(sextant >= 0.0f && sextant <= 5.0f))
        return;
    const float f = h - sextant;
    const float p = iV * (1.0f - iS);
    const float q = iV * (1.0f - iS * f);
    const float u = iV * (1.0f - iS * (1.0f - f));
    const float rgb[6][3] = {{iV, u, p}, {q, iV, p}, {p, iV, u}, {p, q, iV}, {u, p, iV}, {iV, p, q}};
    const float *chosen = rgb[static_cast<int>(sextant)];
    oR = chosen[0];
    oG = chosen[1];
    oB = chosen[2];
}

} // namespace Logics
