// Text laid out in lines and drawn into device-independent bitmaps.

#include "platform/fonts/fonts_internal.h"

#include <algorithm>
#include <new>

namespace fonts {

// Lays text out as lines of rendered glyphs and blends them into 24-bit bitmaps stored bottom line
// first. DrawText and DrawTextW turn their input into Unicode characters and pass them to Draw,
// which has LayOut render everything first, because alignment needs each line's width. Draw then
// paints line by line: background box, glyphs, underline. Pixels are written through Blend, whose
// clip rectangle lies within the bitmap, so Line is not asked for a row outside it. Bitmap::Create
// sets the size fields last, so a failed call leaves them as they were.
bool Bitmap::Create(int32_t w, int32_t h) {
    const int64_t kLargest = int64_t(1) << 28;
    // Rounds up to a multiple of 4: a width of 5 takes 15 bytes, and 18 with the low two bits
    // cleared is 16.
    int64_t linePitch = ((int64_t(w) * 3) + 3) & ~int64_t(3);
    if (w < 1 || h < 1 || linePitch * h > kLargest)
        return false;
    try {
        bits.assign(size_t(linePitch * h), 0);
    } catch (const std::bad_alloc &) {
        return false;
    }
    width = w;
    height = h;
    pitch = int32_t(linePitch);
    return true;
}

uint8_t *Bitmap::Line(int32_t y) {
    return y < 0 || y >= height ? nullptr : bits.data() + size_t(height - 1 - y) * size_t(pitch);
}

const uint8_t *Bitmap::Line(int32_t y) const {
    return const_cast<Bitmap *>(this)->Line(y);
}

namespace internal {

uint32_t CodePage1252(uint8_t code) {
    // 0x80 to 0x9F; the five unassigned codes stay as they are.
    static const uint16_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    // Outside this range the code page agrees with Latin-1, whose codes equal the Unicode ones.
    return code >= 0x80 && code < 0xA0 ? kHigh[code - 0x80] : code;
}

} // namespace internal

namespace {

using internal::Glyph;

// Right and bottom are exclusive; when left is not below right, or top not below bottom, nothing
// is contained.
struct Clip {
    int32_t left, top, right, bottom;
    bool Contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// Splits 0x00RRGGBB into the bitmap's byte order: 0x00FF8000 gives blue 0, green 0x80, red 0xFF.
struct Colour {
    uint8_t blue, green, red;
    explicit Colour(uint32_t rgb) : blue(uint8_t(rgb)), green(uint8_t(rgb >> 8)), red(uint8_t(rgb >> 16)) {}
};

void Blend(Bitmap &bitmap, const Clip &clip, int32_t x, int32_t y, const Colour &colour, uint32_t coverage) {
    if (coverage == 0 || !clip.Contains(x, y))
        return;
    uint8_t *pixel = bitmap.Line(y) + size_t(x) * 3;
    auto mix = [coverage](uint8_t under, uint8_t over) {
        // Weighted average, with 127 added to round to nearest: 200 under 100 at coverage 64 is
        // 44727 / 255, giving 175. Coverage 255 yields the new colour exactly, which Fill relies
        // on.
        return uint8_t((under * (255 - coverage) + over * coverage + 127) / 255);
    };
    pixel[0] = mix(pixel[0], colour.blue);
    pixel[1] = mix(pixel[1], colour.green);
    pixel[2] = mix(pixel[2], colour.red);
}

void Fill(Bitmap &bitmap, const Clip &clip, int32_t left, int32_t top, int32_t right, int32_t bottom,
          const Colour &colour) {
    // The loop bounds are cut to the clip first, so a box far larger than the bitmap costs no
    // extra steps.
    for (int32_t y = std::max(top, clip.top); y < std::min(bottom, clip.bottom); ++y)
        for (int32_t x = std::max(left, clip.left); x < std::min(right, clip.right); ++x)
            Blend(bitmap, clip, x, y, colour, 255);
}

struct Line {
    std::vector<Glyph> glyphs;
    // Sum of the advances, not the extent of the ink, which may reach past either end.
    int32_t width = 0;
};

std::vector<Line> LayOut(const Font *font, const std::vector<uint32_t> &text, bool singleLine) {
    // Starts with one line, so empty text still gives an empty line and a final '\n' adds another.
    // In single-line mode the breaks are dropped: "a\nb" becomes "ab".
    std::vector<Line> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c == '\r' || c == '\n') {
            if (!singleLine) {
                if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                    ++i;
                lines.emplace_back();
            }
            continue;
        }
        Glyph glyph;
        if (!internal::RenderGlyph(font, c, glyph))
            continue;
        lines.back().width += glyph.advance;
        lines.back().glyphs.push_back(std::move(glyph));
    }
    return lines;
}

bool Draw(const Font *font, Bitmap *bitmap, const std::vector<uint32_t> &text, const sys::Rect &rect,
          uint32_t format, uint32_t background, uint32_t foreground) {
    TextMetrics metrics;
    // GetTextMetrics fails for a null font, so the code below, UnderlinePlacement included, can
    // count on a real one.
    if (!bitmap || !GetTextMetrics(font, metrics))
        return false;
    bool singleLine = format & kDrawSingleLine;
    std::vector<Line> lines = LayOut(font, text, singleLine);

    Clip clip{0, 0, bitmap->width, bitmap->height};
    if (!(format & kDrawNoClip))
        clip = Clip{std::max(clip.left, rect.left), std::max(clip.top, rect.top),
                    std::min(clip.right, rect.right), std::min(clip.bottom, rect.bottom)};

    int32_t top = rect.top;
    // Bottom wins if both bits are set. Centring a 20-pixel line in 50 pixels starts 15 down; a
    // line taller than the rectangle starts above it and is clipped unless kDrawNoClip is given.
    if (singleLine && (format & kDrawBottom))
        top = rect.bottom - metrics.height;
    else if (singleLine && (format & kDrawVCenter))
        top = rect.top + (rect.bottom - rect.top - metrics.height) / 2;

    Colour back(background), ink(foreground);
    int32_t underlineOffset = 0, underlineThickness = 0;
    if (metrics.underline)
        internal::UnderlinePlacement(font, underlineOffset, underlineThickness);
    for (const Line &line : lines) {
        int32_t left = rect.left;
        if (format & kDrawRight)
            left = rect.right - line.width;
        else if (format & kDrawCenter)
            left = rect.left + (rect.right - rect.left - line.width) / 2;
        // Filled before this line's glyphs but after the previous line's, so ink hanging below the
        // previous cell is covered here.
        Fill(*bitmap, clip, left, top, left + line.width, top + metrics.height, back);

        // Glyph rows are placed from the baseline: with top 0, ascent 14 and a glyph top of 10,
        // the first row is 4.
        int32_t baseline = top + metrics.ascent;
        int32_t pen = left;
        for (const Glyph &glyph : line.glyphs) {
            for (int32_t y = 0; y < glyph.rows; ++y)
                for (int32_t x = 0; x < glyph.width; ++x)
                    Blend(*bitmap, clip, pen + glyph.left + x, baseline - glyph.top + y, ink,
                          glyph.coverage[size_t(y) * size_t(glyph.width) + size_t(x)]);
            pen += glyph.advance;
        }
        // By now the pen stands at the line's full width, so the underline also runs beneath
        // spaces.
        if (metrics.underline)
            Fill(*bitmap, clip, left, baseline + underlineOffset, pen,
                 baseline + underlineOffset + underlineThickness, ink);
        top += metrics.height;
    }
    return true;
}

// A length of 0 or more is taken as given, zeros inside the text included; only a negative one
// needs a terminator.
template <class Unit> size_t LengthOf(const Unit *text, int32_t length) {
    if (length >= 0)
        return size_t(length);
    size_t count = 0;
    while (text[count])
        ++count;
    return count;
}

} // namespace

bool DrawText(const Font *font, Bitmap *bitmap, const char *text, int32_t length, const sys::Rect &rect,
              uint32_t format, uint32_t background, uint32_t foreground) {
    if (!text)
        return false;
    std::vector<uint32_t> characters;
    size_t count = LengthOf(text, length);
    for (size_t i = 0; i < count; ++i)
        characters.push_back(internal::CodePage1252(uint8_t(text[i])));
    return Draw(font, bitmap, characters, rect, format, background, foreground);
}

bool DrawTextW(const Font *font, Bitmap *bitmap, const char16_t *text, int32_t length, const sys::Rect &rect,
               uint32_t format, uint32_t background, uint32_t foreground) {
    if (!text)
        return false;
    std::vector<uint32_t> characters;
    size_t count = LengthOf(text, length);
    for (size_t i = 0; i < count; ++i) {
        uint32_t unit = text[i];
        bool high = unit >= 0xD800 && unit < 0xDC00;
        // A surrogate pair becomes one character: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600. Checking against the count first avoids reading past the given length. A lone
        // surrogate is replaced by U+FFFD.
        if (high && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            characters.push_back(0x10000 + ((unit - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else {
            characters.push_back(unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit);
        }
    }
    return Draw(font, bitmap, characters, rect, format, background, foreground);
}

} // namespace fonts
