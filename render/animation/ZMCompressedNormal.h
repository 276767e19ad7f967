#pragma once
// A unit normal in four bytes: its pitch and heading as angles of the sine
// table (2 pi / 16384 per step, only the low 14 bits counting). Morph keys
// store their normals this way, and morphs interpolate them in this form.

#include "foundation/math/YxVector.h"

// Plain data: arrays of it are copied and cleared bytewise.
struct ZMCompressedNormal {
    short pitch;
    WORD heading;
};
static_assert(sizeof(ZMCompressedNormal) == 4);

// pitch = -asin(y), heading = atan2(x, z), each truncated toward zero.
ZMCompressedNormal ZMCompressNormal(const YxVector &iNormal);
// (sin h cos p, -sin p, cos h cos p) from the sine table.
YxVector ZMExpandNormal(const ZMCompressedNormal &iNormal);
// From n0 (u = 0) to n1 (u = 1) in fixed point, the heading the shorter way round.
ZMCompressedNormal ZMInterpolateNormal(const ZMCompressedNormal &n0, const ZMCompressedNormal &n1, float u);
