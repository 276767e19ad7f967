#pragma once
// Shared by the fonts module's files; not part of its interface.

#include "platform/fonts/fonts.h"

#include <cstdint>
#include <vector>

namespace fonts::internal {

// One character rendered as coverage (0 none to 255 full) at the font's size.
struct Glyph {
    int32_t left = 0; // from the pen position to the first column
    int32_t top = 0;  // from the baseline up to the first row
    int32_t width = 0;
    int32_t rows = 0;
    int32_t advance = 0;
    std::vector<uint8_t> coverage; // rows of `width` bytes, top row first
};

bool RenderGlyph(const Font *font, uint32_t codePoint, Glyph &glyph);
// Where the underline lies: rows below the baseline to its top, and its height.
void UnderlinePlacement(const Font *font, int32_t &offset, int32_t &thickness);

// The Unicode character of a code page 1252 byte.
uint32_t CodePage1252(uint8_t code);

} // namespace fonts::internal
