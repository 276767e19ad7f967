#pragma once
// A table of sines indexed by a fixed-point angle, through which animation
// and rendering code turn angles into sines, cosines and directions without
// calling the runtime's trigonometry. The angle unit is the table step,
// 2 pi / 16384 radians; an angle index is an int of which only the low 14
// bits count, so indices wrap every turn (negative ones included). Lookups
// do not interpolate.

#include "foundation/YxTypes.h"

constexpr int YX_SINTABLE_STEPS = 16384;
constexpr int YX_SINTABLE_QUARTER = 4096;

// Entries 0 to 16383 hold the sines of the steps of a full turn; the last
// 4096 entries repeat the first 4096, so that the cosine of any step i
// (a quarter turn ahead) is entry i + 4096 without wrapping.
extern float YxSinTable[YX_SINTABLE_STEPS + YX_SINTABLE_QUARTER];

// Fills the table; the library's start-up calls it once, before anything
// reads the table. Calling it again rewrites the same values.
void YxInitSinTable();

// The angle index of an angle in radians, truncated toward zero.
int YxTableAngleIndex(float angle);

inline float YxTableSin(int index) {
    return YxSinTable[unsigned(index) & (YX_SINTABLE_STEPS - 1)];
}
inline float YxTableCos(int index) {
    return YxSinTable[(unsigned(index) + YX_SINTABLE_QUARTER) & (YX_SINTABLE_STEPS - 1)];
}
