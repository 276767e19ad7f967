#pragma once
// Test helper shared by the modules that draw text: where a 24-bit bitmap of
// the fonts module holds pixels that are not black.

#include "platform/fonts/fonts.h"

#include <algorithm>
#include <cstdint>

// The box that holds every pixel that is not black; empty when none is.
struct Ink {
    int32_t left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int count = 0;
    bool Empty() const { return count == 0; }
    int32_t CentreX() const { return (left + right) / 2; }
    int32_t CentreY() const { return (top + bottom) / 2; }
};

inline bool Lit(const fonts::Bitmap &bitmap, int32_t x, int32_t y) {
    const uint8_t *pixel = bitmap.Line(y) + x * 3;
    return pixel[0] || pixel[1] || pixel[2];
}

inline Ink InkOf(const fonts::Bitmap &bitmap) {
    Ink ink;
    for (int32_t y = 0; y < bitmap.height; ++y)
        for (int32_t x = 0; x < bitmap.width; ++x)
            if (Lit(bitmap, x, y)) {
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                ink.right = std::max(ink.right, x + 1);
                ink.bottom = std::max(ink.bottom, y + 1);
                ++ink.count;
            }
    return ink;
}
