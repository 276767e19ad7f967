#pragma once
// YxPoint: a point of the screen or of a window, in whole pixels.

#include <cstdint>

struct YxPoint {
    int32_t x = 0;
    int32_t y = 0;
};
