#pragma once
// YxColor: a float colour (r, g, b, a, nominally 0-1) and its packing into
// 32-bit pixel values. ARGB order: alpha in bits 24-31, red 16-23, green
// 8-15, blue 0-7; ABGR swaps red and blue.

#include "foundation/YxTypes.h"

struct YxColor {
    float r, g, b, a;

    YxColor() : r(0.0f), g(0.0f), b(0.0f), a(0.0f) {}
    YxColor(float ir, float ig, float ib, float ia) : r(ir), g(ig), b(ib), a(ia) {}
    // Unpacks an ARGB value, each byte times 1/255.
    explicit YxColor(DWORD argb);

    // Each channel times 255, truncated, then clamped to 0-255.
    DWORD GetRGBA() const;
    DWORD GetABGR() const;
};

// Packs four floats as ARGB without clamping: red and green floor (they are
// rounded at a finer scale before masking), blue and alpha round to nearest
// even, and values outside 0-1 keep only their masked bits.
DWORD YxColorFromFloats(float r, float g, float b, float a);
