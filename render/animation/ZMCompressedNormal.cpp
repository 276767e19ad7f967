/*
 * Packs a unit normal into two table angles, unpacks it through the sine table and blends two
 * packed normals in integer arithmetic, without going back to vectors.
 */
#include "render/animation/ZMCompressedNormal.h"

#include "foundation/math/YxTrigTables.h"

#include <cmath>
#include <cstdint>

ZMCompressedNormal ZMCompressNormal(const YxVector &iNormal) {
    const float pitch = std::asin(iNormal.y);
    const float heading = std::atan2(iNormal.x, iNormal.z);
    ZMCompressedNormal result{};
    // The sign matches ZMExpandNormal, whose y is -sin p.
    result.pitch = short(-YxTableAngleIndex(pitch));
    result.heading = WORD(YxTableAngleIndex(heading));
    return result;
}

YxVector ZMExpandNormal(const ZMCompressedNormal &iNormal) {
    YxVector normal;
    normal.FromTableAngles(WORD(iNormal.pitch), iNormal.heading);
    return normal;
}

ZMCompressedNormal ZMInterpolateNormal(const ZMCompressedNormal &n0, const ZMCompressedNormal &n1, float u) {
    const int64_t w = int64_t(u * 65536.0f);
    ZMCompressedNormal result{};
    result.pitch = short(n0.pitch + ((int64_t(n1.pitch - n0.pitch) * w) >> 16));
    const int from = n0.heading & 0x3FFF;
    int d = (n1.heading & 0x3FFF) - from;
    // Half way from 16000 to 100, d = -15900 becomes 484 and the heading 16242.
    if (d > 8192)
        d -= 16384;
    if (d < -8192)
        d += 16384;
    result.heading = WORD(from + ((d * w) >> 16));
    return result;
}
