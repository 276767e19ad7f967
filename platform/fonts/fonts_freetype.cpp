// Fonts found through fontconfig and rendered by FreeType.

#include "platform/fonts/fonts_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <mutex>

namespace fonts {

// Turns a font request into a loaded FreeType face with its metrics, and renders single characters
// from it. CreateFont has fontconfig pick the closest file, loads the face, settles its em size
// and the styles to synthesise, and computes the metrics once; later queries copy what is stored.
// Character widths come from RenderGlyph, which takes the font's own mutex because a face holds
// one loaded glyph at a time, while g_libraryMutex covers opening and closing faces on the shared
// library. The enumeration functions ask fontconfig alone and load no face. A font stays with its
// caller until DeleteFont.
struct Font {
    FontDesc desc;
    std::string family;
    FT_Face face = nullptr;
    // Size the face is set to; Scale depends on it, so it must be set before any metric is
    // computed.
    int32_t pixelsPerEm = 0;
    bool embolden = false;
    bool slant = false;
    TextMetrics metrics;
    // A face serves one caller at a time.
    mutable std::mutex mutex;
};

namespace {

const int32_t kDefaultPixelsPerEm = 16;

// The library lives as long as the process: fonts may be released during the
// static destruction of their owners.
std::mutex g_libraryMutex;
FT_Library g_library = nullptr;

// Call with g_libraryMutex held. A failed start leaves the pointer null, so the next call tries
// again.
FT_Library Library() {
    if (!g_library && FT_Init_FreeType(&g_library) != 0)
        g_library = nullptr;
    return g_library;
}

// Fontconfig's configuration is read once and released at exit.
bool StartFontconfig() {
    // The static initialiser runs once even with several threads; a failure is remembered and not
    // retried.
    static const bool started = [] {
        if (!FcInit())
            return false;
        atexit(FcFini);
        return true;
    }();
    return started;
}

// The defaults stand when the matched pattern lacks a property, so a face of unstated weight and
// slant counts as regular and upright.
struct Match {
    std::string file;
    int index = 0;
    std::string family;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
};

bool FindFace(const char *face, int32_t weight, bool italic, Match &match) {
    FcPattern *pattern = StartFontconfig() ? FcPatternCreate() : nullptr;
    if (!pattern)
        return false;
    FcPatternAddString(pattern, FC_FAMILY,
                       reinterpret_cast<const FcChar8 *>(face && *face ? face : "sans-serif"));
    // Fontconfig has its own weight scale, so the 100 to 900 style value is converted first.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Only a preference in the match: a bitmap face can still come back, which is why CreateFont
    // checks for a scalable one.
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    // FcFontMatch expects a pattern that has been through the configuration's rules and then the
    // defaults, in this order.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *found = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!found)
        return false;
    FcChar8 *text = nullptr;
    bool ok = FcPatternGetString(found, FC_FILE, 0, &text) == FcResultMatch;
    if (ok) {
        // The string belongs to the found pattern, so it is copied before the pattern is
        // destroyed.
        match.file = reinterpret_cast<const char *>(text);
        FcPatternGetInteger(found, FC_INDEX, 0, &match.index);
        if (FcPatternGetString(found, FC_FAMILY, 0, &text) == FcResultMatch)
            match.family = reinterpret_cast<const char *>(text);
        FcPatternGetInteger(found, FC_WEIGHT, 0, &match.weight);
        FcPatternGetInteger(found, FC_SLANT, 0, &match.slant);
    }
    FcPatternDestroy(found);
    return ok;
}

// Font units to whole pixels, rounded to nearest: 1854 units of a 2048-unit em at 16 pixels per em
// are 14.48, giving 14.
int32_t Scale(double units, const Font &font) {
    return int32_t(std::lround(units * font.pixelsPerEm / font.face->units_per_EM));
}

// The cell's ascent and descent in font units: the ones the face gives for
// whole lines of text on screen.
void CellUnits(FT_Face face, double &ascent, double &descent) {
    auto *os2 = static_cast<TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // FreeType marks a missing OS/2 table with version 0xFFFF. A table whose two values add up to
    // zero would give an empty cell, so the face's general values are used then too.
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        ascent = os2->usWinAscent;
        descent = os2->usWinDescent;
    } else {
        ascent = face->ascender;
        // FreeType gives the descender as a negative number below the baseline; callers expect a
        // positive depth.
        descent = -face->descender;
    }
}

void ComputeMetrics(Font &font) {
    FT_Face face = font.face;
    double ascent, descent;
    CellUnits(face, ascent, descent);
    TextMetrics &m = font.metrics;
    m.ascent = Scale(ascent, font);
    m.descent = Scale(descent, font);
    // Added from the rounded parts, so that height equals ascent plus descent exactly; scaling the
    // sum could differ by a pixel.
    m.height = m.ascent + m.descent;
    // The cell is never smaller than the em, which keeps the internal leading at zero or more. At
    // 16 pixels per em, 12 + 3 = 15 becomes an ascent of 13 and a height of 16.
    if (m.height < font.pixelsPerEm) {
        m.ascent += font.pixelsPerEm - m.height;
        m.height = font.pixelsPerEm;
    }
    m.internalLeading = m.height - font.pixelsPerEm;
    double lineUnits = face->height;
    // What the face's line spacing adds beyond the cell: with spacing 2355 and a cell of 2288
    // units, 67 units at 16 pixels per em of 2048 are 0.52, giving 1. Tighter spacing gives 0.
    m.externalLeading = std::max(0, Scale(lineUnits - ascent - descent, font));
    auto *os2 = static_cast<TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    m.averageCharWidth =
        os2 && os2->xAvgCharWidth > 0 ? Scale(os2->xAvgCharWidth, font) : font.pixelsPerEm / 2;
    m.maxCharWidth = Scale(face->max_advance_width, font);
    m.weight = font.desc.weight;
    m.italic = font.desc.italic;
    m.underline = font.desc.underline;
    m.outline = FT_IS_SCALABLE(face);
    m.trueType = m.outline && FT_IS_SFNT(face);
}

// Converts a requested height to an em size. A positive height is the whole cell, so it is reduced
// by the em's share of it: 20 pixels with a 2048-unit em and a 2288-unit cell give 17.9, rounded
// to 18.
int32_t PixelsPerEm(FT_Face face, int32_t height) {
    if (height < 0)
        return -height;
    if (height == 0)
        return kDefaultPixelsPerEm;
    double ascent, descent;
    CellUnits(face, ascent, descent);
    return std::max(1, int32_t(std::lround(double(height) * face->units_per_EM / (ascent + descent))));
}

// The other names the configuration's aliases add to a request for the
// name; with `strong`, only those bound as strongly as the name itself.
std::vector<std::string> AliasNames(const std::string &name, bool strong) {
    std::vector<std::string> names;
    FcPattern *pattern = FcPatternCreate();
    if (!pattern)
        return names;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(name.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcValue value;
    FcValueBinding binding;
    // A family added by hand is bound strongly, and an alias is strong only if its rule says so or
    // takes over the binding of the name it matched. The loop ends at the first index without a
    // value.
    for (int j = 1; FcPatternGetWithBinding(pattern, FC_FAMILY, j, &value, &binding) == FcResultMatch; ++j)
        if (value.type == FcTypeString && (!strong || binding == FcValueBindingStrong))
            names.push_back(reinterpret_cast<const char *>(value.u.s));
    FcPatternDestroy(pattern);
    return names;
}

// A name stands for the family when its own aliases bind the family strongly
// (a metric-compatible replacement, not a mere preference) and it resolves
// to it.
bool StandsFor(const std::string &name, const std::string &family) {
    const std::vector<std::string> strong = AliasNames(name, true);
    Match match;
    return std::find(strong.begin(), strong.end(), family) != strong.end() &&
           FindFace(name.c_str(), kWeightNormal, false, match) && match.family == family;
}

} // namespace

std::vector<std::string> EnumerateSubstitutes() {
    const std::vector<std::string> families = EnumerateFamilies();
    std::vector<std::string> substitutes;
    for (const std::string &family : families)
        for (const std::string &name : AliasNames(family, false))
            if (!std::binary_search(families.begin(), families.end(), name) && StandsFor(name, family))
                substitutes.push_back(name);
    std::sort(substitutes.begin(), substitutes.end());
    substitutes.erase(std::unique(substitutes.begin(), substitutes.end()), substitutes.end());
    return substitutes;
}

std::vector<std::string> EnumerateFamilies() {
    std::vector<std::string> families;
    // An empty pattern matches every font. If any of these steps fails, the set stays null and the
    // result is empty.
    FcPattern *pattern = StartFontconfig() ? FcPatternCreate() : nullptr;
    FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet *set = pattern && objects ? FcFontList(nullptr, pattern, objects) : nullptr;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8 *family = nullptr;
        // One font may carry several family names, for instance in different languages; each is
        // listed.
        for (int j = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, j, &family) == FcResultMatch; ++j)
            families.push_back(reinterpret_cast<const char *>(family));
    }
    if (set)
        FcFontSetDestroy(set);
    if (objects)
        FcObjectSetDestroy(objects);
    if (pattern)
        FcPatternDestroy(pattern);
    std::sort(families.begin(), families.end());
    families.erase(std::unique(families.begin(), families.end()), families.end());
    return families;
}

Font *CreateFont(const char *face, int32_t height, int32_t weight, bool italic, bool underline) {
    // The weight is settled before matching, so GetFontDesc reports 400 for a request of 0, while
    // the height is kept as asked.
    if (weight <= kWeightDontCare)
        weight = kWeightNormal;
    weight = std::min(weight, int32_t(1000));
    Match match;
    if (!FindFace(face, weight, italic, match))
        return nullptr;

    FT_Face loaded = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_libraryMutex);
        FT_Library library = Library();
        if (!library || FT_New_Face(library, match.file.c_str(), match.index, &loaded) != 0)
            return nullptr;
    }
    auto *font = new Font;
    font->face = loaded;
    font->desc = FontDesc{face ? face : "", height, weight, italic, underline};
    font->family = match.family;
    // Thickens only when the match is too light: 700 answered by a regular face is emboldened, 700
    // answered by a bold face is not.
    font->embolden = weight >= 600 && match.weight < FC_WEIGHT_DEMIBOLD;
    font->slant = italic && match.slant == FC_SLANT_ROMAN;
    font->pixelsPerEm = PixelsPerEm(loaded, height);
    // The font already owns the face here, so failures go through DeleteFont, which releases both.
    // A width of 0 means the same as the height.
    if (!FT_IS_SCALABLE(loaded) || FT_Set_Pixel_Sizes(loaded, 0, FT_UInt(font->pixelsPerEm)) != 0) {
        DeleteFont(font);
        return nullptr;
    }
    ComputeMetrics(*font);
    return font;
}

void DeleteFont(Font *font) {
    if (!font)
        return;
    {
        // Closing a face changes the library's list of faces, so it takes the same lock as opening
        // one. No other thread may still be using the font.
        std::lock_guard<std::mutex> lock(g_libraryMutex);
        FT_Done_Face(font->face);
    }
    delete font;
}

bool GetFontDesc(const Font *font, FontDesc &desc) {
    if (!font)
        return false;
    desc = font->desc;
    return true;
}

std::string GetResolvedFamily(const Font *font) {
    return font ? font->family : std::string();
}

bool GetTextMetrics(const Font *font, TextMetrics &metrics) {
    if (!font)
        return false;
    metrics = font->metrics;
    return true;
}

namespace internal {

bool RenderGlyph(const Font *font, uint32_t codePoint, Glyph &glyph) {
    // Cleared first, so every failure below leaves an empty glyph.
    glyph = Glyph();
    if (!font)
        return false;
    std::lock_guard<std::mutex> lock(font->mutex);
    FT_Face face = font->face;
    // A character the face lacks maps to glyph 0, the missing-character shape, and still succeeds.
    // Embedded bitmaps are refused because the synthetic styles reshape outlines.
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, codePoint), FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0)
        return false;
    FT_GlyphSlot slot = face->glyph;
    // Both styles must be applied before rendering, while the slot still holds an outline.
    if (font->embolden)
        FT_GlyphSlot_Embolden(slot);
    if (font->slant)
        FT_GlyphSlot_Oblique(slot);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return false;
    const FT_Bitmap &bitmap = slot->bitmap;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = int32_t(bitmap.width);
    glyph.rows = int32_t(bitmap.rows);
    // Advances are in 64ths of a pixel; adding 32 rounds to nearest, so 480 (7.5 pixels) becomes
    // 8.
    glyph.advance = int32_t((slot->advance.x + 32) >> 6);
    glyph.coverage.resize(size_t(glyph.width) * size_t(glyph.rows));
    for (int32_t y = 0; y < glyph.rows; ++y) {
        // Copied row by row, since the pitch can differ from the width, and before the lock is
        // released, as the next load reuses the slot.
        const uint8_t *row = bitmap.buffer + y * bitmap.pitch;
        std::copy(row, row + glyph.width, glyph.coverage.begin() + y * glyph.width);
    }
    return true;
}

void UnderlinePlacement(const Font *font, int32_t &offset, int32_t &thickness) {
    thickness = std::max(1, Scale(font->face->underline_thickness, *font));
    // The face's position is the middle of the line, negative below the baseline, so half the
    // thickness is taken off to reach its top: 3 rows down and 2 thick gives 1 + 1 = 2. At least 1
    // keeps it off the baseline. The font must not be null.
    offset = std::max(1, Scale(-font->face->underline_position, *font) - thickness / 2);
}

} // namespace internal

bool GetCharWidths(const Font *font, uint32_t first, uint32_t last, std::vector<CharWidths> &widths) {
    widths.clear();
    if (!font || first > last || last > 255)
        return false;
    for (uint32_t code = first; code <= last; ++code) {
        internal::Glyph glyph;
        if (!internal::RenderGlyph(font, internal::CodePage1252(uint8_t(code)), glyph))
            return false;
        // The space after the ink is whatever remains of the advance: left 1, width 8 and advance
        // 10 leave 1. It is negative when the ink reaches past the advance.
        widths.push_back(CharWidths{glyph.left, glyph.width, glyph.advance - glyph.left - glyph.width});
    }
    return true;
}

bool GetCharAdvances(const Font *font, uint32_t first, uint32_t last, std::vector<int32_t> &advances) {
    std::vector<CharWidths> widths;
    advances.clear();
    if (!GetCharWidths(font, first, last, widths))
        return false;
    for (const CharWidths &w : widths)
        advances.push_back(w.a + w.b + w.c);
    return true;
}

} // namespace fonts
