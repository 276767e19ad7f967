#pragma once
// The system's fonts: enumeration of the installed families, fonts chosen by
// face name (a name that is not installed, such as "Arial", resolves to the
// closest installed face), their metrics, and text drawn into bitmaps.
// Back end: FreeType and fontconfig (fonts_freetype.cpp).

#include "platform/system/system.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fonts {

// The vertical resolution that point sizes are converted with.
constexpr int kScreenPixelsPerInch = 96;

// Font weights.
constexpr int32_t kWeightDontCare = 0;
constexpr int32_t kWeightNormal = 400;
constexpr int32_t kWeightBold = 700;

struct Font;

// What a font was asked for.
struct FontDesc {
    std::string face;
    int32_t height = 0;
    int32_t weight = 0;
    bool italic = false;
    bool underline = false;
};

// Cell metrics in pixels: height = ascent + descent; the internal leading is
// the part of the height above the characters' em square.
struct TextMetrics {
    int32_t height = 0;
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t internalLeading = 0;
    int32_t externalLeading = 0;
    int32_t averageCharWidth = 0;
    int32_t maxCharWidth = 0;
    int32_t weight = 0;
    bool italic = false;
    bool underline = false;
    bool outline = false;  // scalable outlines rather than fixed bitmaps
    bool trueType = false; // scalable outlines of an sfnt (TrueType or OpenType) face
};

// A character's horizontal layout: space before the ink (a), the ink's width
// (b) and space after it (c); a + b + c is the advance.
struct CharWidths {
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
};

// Family names of the installed fonts, sorted, each once.
std::vector<std::string> EnumerateFamilies();
// Names that fontconfig's rules bind to an installed family without being
// installed themselves (such as "Arial" on Liberation Sans): each resolves to
// that family. Sorted, each once.
std::vector<std::string> EnumerateSubstitutes();

// Height < 0: the characters' em height in pixels; height > 0: the cell
// height (ascent + descent); 0: a default size. Weight 100 to 900 (0: normal).
// Missing styles are synthesised (emboldened, slanted). Null when no face at
// all can be loaded.
Font *CreateFont(const char *face, int32_t height, int32_t weight, bool italic, bool underline);
void DeleteFont(Font *font);

bool GetFontDesc(const Font *font, FontDesc &desc);
// The installed family the face name resolved to; empty for a null font.
std::string GetResolvedFamily(const Font *font);
bool GetTextMetrics(const Font *font, TextMetrics &metrics);

// Characters are 8-bit codes of the Windows Latin-1 code page (1252).
bool GetCharWidths(const Font *font, uint32_t first, uint32_t last, std::vector<CharWidths> &widths);
bool GetCharAdvances(const Font *font, uint32_t first, uint32_t last, std::vector<int32_t> &advances);

// A 24-bit device-independent bitmap: blue, green, red bytes; lines of `pitch`
// bytes (a multiple of 4) stored from the bottom line up.
struct Bitmap {
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;
    std::vector<uint8_t> bits;

    // All black. False for a size below 1 or too large to hold.
    bool Create(int32_t w, int32_t h);
    // Line y counted from the top; null outside.
    uint8_t *Line(int32_t y);
    const uint8_t *Line(int32_t y) const;
};

// Format bits of DrawText.
constexpr uint32_t kDrawLeft = 0x000;
constexpr uint32_t kDrawCenter = 0x001;
constexpr uint32_t kDrawRight = 0x002;
constexpr uint32_t kDrawTop = 0x000;
constexpr uint32_t kDrawVCenter = 0x004; // single lines only
constexpr uint32_t kDrawBottom = 0x008;  // single lines only
constexpr uint32_t kDrawSingleLine = 0x020;
constexpr uint32_t kDrawNoClip = 0x100;

// Draws the text into the rectangle of the bitmap, antialiased, each line on
// an opaque box of the background colour. Colours are 0x00RRGGBB. Lines end
// at '\n' ("\r\n" and '\r' too) unless kDrawSingleLine is given. Drawing is
// clipped to the rectangle (to the bitmap only with kDrawNoClip). False when
// the font, bitmap or text is missing.
//
// DrawText takes 8-bit text of code page 1252, DrawTextW 16-bit text; a
// length below 0 means up to the terminating zero.
bool DrawText(const Font *font, Bitmap *bitmap, const char *text, int32_t length, const sys::Rect &rect,
              uint32_t format, uint32_t background, uint32_t foreground);
bool DrawTextW(const Font *font, Bitmap *bitmap, const char16_t *text, int32_t length, const sys::Rect &rect,
               uint32_t format, uint32_t background, uint32_t foreground);

} // namespace fonts
