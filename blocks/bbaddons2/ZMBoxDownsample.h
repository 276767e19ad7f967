#pragma once
// Reduces an image by averaging square blocks of 2^level × 2^level pixels,
// red and blue in one accumulator and green in another; bits outside the
// three masks (alpha) become 0.

#include "foundation/images/YxPixelFormat.h"

// The largest levels at which the blue sum stays below the lowest red bit.
constexpr int kBoxDownsampleMaxLevel32 = 4;
constexpr int kBoxDownsampleMaxLevel16 = 3;

// The level is clamped to 0 and the variant's largest; rows and columns
// past what the source holds are left as they are.
void ZMBoxDownsample32(YxImageDesc &oDestination, const YxImageDesc &iSource, int iLevel);
void ZMBoxDownsample16(YxImageDesc &oDestination, const YxImageDesc &iSource, int iLevel);
