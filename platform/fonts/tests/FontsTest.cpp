/*
 * Exercises font lookup, metrics and text drawing against the fonts installed on the machine, so
 * the DejaVu and Liberation families must be present. Fonts come from MakeFont, whose owning
 * pointer releases them when a test ends, even after a failed assertion. The drawing tests render
 * into a bitmap, reduce it to the bounds and count of its inked pixels, and compare those with the
 * rectangle and the font's metrics. Many expectations are relations or tolerances, because exact
 * pixels depend on the font files.
 */
#include "platform/fonts/fonts.h"

#include "platform/testing/BitmapInk.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace {

// CreateFont hands out a raw pointer that DeleteFont takes back; unique_ptr runs this for non-null
// pointers alone, so a failed creation needs no special care.
struct FontDeleter {
    void operator()(fonts::Font *font) const { fonts::DeleteFont(font); }
};
using FontPtr = std::unique_ptr<fonts::Font, FontDeleter>;

// A negative height asks for an em height and a positive one for a cell height, as
// HeightsAskForEmOrCellHeights checks.
FontPtr MakeFont(const char *face, int32_t height, int32_t weight = fonts::kWeightNormal, bool italic = false,
                 bool underline = false) {
    return FontPtr(fonts::CreateFont(face, height, weight, italic, underline));
}

const uint32_t kWhite = 0xFFFFFF, kBlack = 0;

TEST(Fonts, EnumerationListsTheInstalledFamiliesOnce) {
    std::vector<std::string> families = fonts::EnumerateFamilies();
    EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
    // Sorted order makes equal names neighbours, so finding no adjacent pair proves that no family
    // is listed twice.
    EXPECT_EQ(std::adjacent_find(families.begin(), families.end()), families.end());
    for (const char *installed : {"DejaVu Sans", "DejaVu Serif", "Liberation Sans", "Liberation Mono"})
        EXPECT_NE(std::find(families.begin(), families.end(), installed), families.end()) << installed;
}

TEST(Fonts, SubstitutesAreNamesTheConfigurationBindsToAnInstalledFamily) {
    const std::vector<std::string> families = fonts::EnumerateFamilies();
    const std::vector<std::string> substitutes = fonts::EnumerateSubstitutes();
    EXPECT_TRUE(std::is_sorted(substitutes.begin(), substitutes.end()));
    EXPECT_EQ(std::adjacent_find(substitutes.begin(), substitutes.end()), substitutes.end());
    for (const char *metricAlias : {"Arial", "Times New Roman", "Courier New"})
        EXPECT_NE(std::find(substitutes.begin(), substitutes.end(), metricAlias), substitutes.end())
            << metricAlias;
    // These names may well resolve to a font, yet they must stay out of the list, which holds
    // names bound to one family rather than generic fallbacks.
    for (const char *generic : {"sans-serif", "serif", "monospace", "Helvetica"})
        EXPECT_EQ(std::find(substitutes.begin(), substitutes.end(), generic), substitutes.end()) << generic;
    for (const std::string &name : substitutes) {
        // A substitute must not also be a family. The binary search depends on the sorted order
        // that the enumeration test checks.
        EXPECT_FALSE(std::binary_search(families.begin(), families.end(), name)) << name;
        FontPtr font = MakeFont(name.c_str(), -16);
        ASSERT_NE(font, nullptr) << name;
        EXPECT_TRUE(
            std::binary_search(families.begin(), families.end(), fonts::GetResolvedFamily(font.get())))
            << name;
    }
}

TEST(Fonts, FaceNamesResolveToTheClosestInstalledFace) {
    struct Case {
        const char *asked;
        const char *resolved;
    } cases[] = {
        {"Arial", "Liberation Sans"},       {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"}, {"DejaVu Sans Mono", "DejaVu Sans Mono"},
        {"dejavu serif", "DejaVu Serif"},
    };
    // The lower-case "dejavu serif" shows that matching ignores case and that the reported name is
    // the installed spelling.
    for (const Case &c : cases) {
        FontPtr font = MakeFont(c.asked, -16);
        ASSERT_NE(font, nullptr) << c.asked;
        EXPECT_EQ(fonts::GetResolvedFamily(font.get()), c.resolved) << c.asked;
    }
    // An unknown, empty or null face is no failure: a font is still made, and it reports whichever
    // family stands in.
    for (const char *unknown : {"No Such Face At All", "", static_cast<const char *>(nullptr)}) {
        FontPtr font = MakeFont(unknown, -16);
        ASSERT_NE(font, nullptr);
        EXPECT_FALSE(fonts::GetResolvedFamily(font.get()).empty());
    }
}

TEST(Fonts, DescriptionKeepsWhatWasAskedFor) {
    FontPtr font = MakeFont("Tahoma", -13, 700, true, true);
    ASSERT_NE(font, nullptr);
    fonts::FontDesc desc;
    ASSERT_TRUE(fonts::GetFontDesc(font.get(), desc));
    // The description returns the requested name, not the substitute; GetResolvedFamily is the
    // call that tells which family is really used.
    EXPECT_EQ(desc.face, "Tahoma");
    EXPECT_EQ(desc.height, -13);
    EXPECT_EQ(desc.weight, 700);
    EXPECT_TRUE(desc.italic);
    EXPECT_TRUE(desc.underline);
    EXPECT_FALSE(fonts::GetFontDesc(nullptr, desc));
}

TEST(Fonts, HeightsAskForEmOrCellHeights) {
    FontPtr em = MakeFont("DejaVu Sans", -20);
    FontPtr cell = MakeFont("DejaVu Sans", 30);
    ASSERT_NE(em, nullptr);
    ASSERT_NE(cell, nullptr);
    fonts::TextMetrics m;
    ASSERT_TRUE(fonts::GetTextMetrics(em.get(), m));
    EXPECT_GE(m.height, 20);
    // With an em height of 20, whatever the cell has beyond 20 is internal leading: a cell of 24
    // would give 4.
    EXPECT_EQ(m.internalLeading, m.height - 20);
    EXPECT_EQ(m.height, m.ascent + m.descent);
    EXPECT_GT(m.ascent, m.descent);
    EXPECT_GT(m.descent, 0);
    EXPECT_GT(m.averageCharWidth, 0);
    EXPECT_GE(m.maxCharWidth, m.averageCharWidth);
    EXPECT_TRUE(m.outline);
    EXPECT_TRUE(m.trueType) << "an sfnt face";
    ASSERT_TRUE(fonts::GetTextMetrics(cell.get(), m));
    // A positive 30 asks for the whole cell, ascent plus descent; scaling to whole pixels may miss
    // it by one.
    EXPECT_NEAR(m.height, 30, 1);
    EXPECT_FALSE(fonts::GetTextMetrics(nullptr, m));
}

TEST(Fonts, CharacterWidthsAddUpToTheAdvances) {
    FontPtr font = MakeFont("Liberation Sans", -24);
    ASSERT_NE(font, nullptr);
    std::vector<fonts::CharWidths> widths;
    std::vector<int32_t> advances;
    ASSERT_TRUE(fonts::GetCharWidths(font.get(), 32, 255, widths));
    ASSERT_TRUE(fonts::GetCharAdvances(font.get(), 32, 255, advances));
    // Both ends of the range count: 255 - 32 + 1 = 224 entries, and the entry for a character code
    // sits at code - 32.
    ASSERT_EQ(widths.size(), 224u);
    ASSERT_EQ(advances.size(), 224u);
    for (size_t i = 0; i < widths.size(); ++i)
        EXPECT_EQ(widths[i].a + widths[i].b + widths[i].c, advances[i]) << i + 32;
    EXPECT_EQ(widths[0].b, 0) << "a space has no ink";
    EXPECT_GT(advances[0], 0);
    EXPECT_LT(advances['i' - 32], advances['W' - 32]);
    // Single-byte codes follow code page 1252, so 0x80 is a printable character; its entry is 128
    // - 32 = 96.
    EXPECT_GT(widths[0x80 - 32].b, 0) << "0x80 is the euro sign";
    // A range reaching past 255, a range whose first code exceeds its last, and a null font are
    // each refused.
    EXPECT_FALSE(fonts::GetCharWidths(font.get(), 10, 256, widths));
    EXPECT_FALSE(fonts::GetCharWidths(font.get(), 66, 65, widths));
    EXPECT_FALSE(fonts::GetCharAdvances(nullptr, 65, 66, advances));
}

// Gives each drawing test its own font, metrics and 200 by 100 bitmap. A fatal assertion in SetUp
// keeps the test body from running, so the bodies can use the font without checking it again.
class DrawTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Font = MakeFont("Arial", -20);
        ASSERT_NE(m_Font, nullptr);
        ASSERT_TRUE(fonts::GetTextMetrics(m_Font.get(), m_Metrics));
        ASSERT_TRUE(m_Bitmap.Create(200, 100));
    }

    // Creates the bitmap afresh before drawing, so ink from an earlier call in the same test
    // cannot leak into the result. The checks are EXPECT because ASSERT needs a function returning
    // void. The length of -1 draws the text up to its terminator.
    Ink Draw(const char *text, const sys::Rect &rect, uint32_t format) {
        EXPECT_TRUE(m_Bitmap.Create(200, 100));
        EXPECT_TRUE(fonts::DrawText(m_Font.get(), &m_Bitmap, text, -1, rect, format, kBlack, kWhite));
        return InkOf(m_Bitmap);
    }

    FontPtr m_Font;
    fonts::TextMetrics m_Metrics;
    fonts::Bitmap m_Bitmap;
};

TEST_F(DrawTextTest, InkLiesWhereTheTextIsAndNowhereElse) {
    sys::Rect rect{20, 30, 180, 70};
    Ink ink = Draw("Hello", rect, fonts::kDrawLeft);
    ASSERT_FALSE(ink.Empty());
    EXPECT_GT(ink.count, 100);
    EXPECT_GE(ink.left, rect.left);
    EXPECT_LT(ink.left, rect.left + 5);
    EXPECT_GE(ink.top, rect.top);
    // The ink must stay within one line height of the top, which also shows that the text was not
    // wrapped or shifted down.
    EXPECT_LE(ink.bottom, rect.top + m_Metrics.height);
    EXPECT_LT(ink.right, rect.left + 80) << "five letters of 20 pixels";
    EXPECT_LT(ink.count, (ink.right - ink.left) * (ink.bottom - ink.top)) << "letters, not a filled box";
}

TEST_F(DrawTextTest, AlignmentPlacesTheLine) {
    sys::Rect rect{10, 10, 190, 90};
    Ink left = Draw("Wide text", rect, fonts::kDrawLeft | fonts::kDrawSingleLine);
    Ink right = Draw("Wide text", rect, fonts::kDrawRight | fonts::kDrawSingleLine);
    Ink center = Draw("Wide text", rect, fonts::kDrawCenter | fonts::kDrawVCenter | fonts::kDrawSingleLine);
    Ink bottom = Draw("Wide text", rect, fonts::kDrawBottom | fonts::kDrawSingleLine);
    for (const Ink *ink : {&left, &right, &center, &bottom})
        ASSERT_FALSE(ink->Empty());
    // Alignment may move the ink but not reshape it, so the width measured on the left-aligned
    // line must recur on the right-aligned one.
    int32_t width = left.right - left.left;
    EXPECT_EQ(right.right - right.left, width);
    EXPECT_NEAR(left.left, rect.left, 3);
    EXPECT_NEAR(right.right, rect.right, 3);
    // The tolerance covers the blank space beside the first and last letters, which belongs to the
    // line's width but not to its ink.
    EXPECT_NEAR((center.left + center.right) / 2, (rect.left + rect.right) / 2, 3);
    EXPECT_NEAR(left.top, rect.top, m_Metrics.internalLeading + 3);
    // Top of a vertically centred line. With a line height of 23, the 80-pixel rectangle gives 10
    // + (80 - 23) / 2 = 38.
    int32_t middle = rect.top + (rect.bottom - rect.top - m_Metrics.height) / 2;
    EXPECT_EQ(center.top - middle, left.top - rect.top) << "the same line, moved down to the middle";
    EXPECT_EQ(bottom.top - (rect.bottom - m_Metrics.height), left.top - rect.top);
}

TEST_F(DrawTextTest, LinesBreakUnlessOneLineIsAsked) {
    sys::Rect rect{0, 0, 200, 100};
    // Without the single-line flag the line break starts a second line, so ink reaches below one
    // line height; with it the four letters share one line and extend further right.
    Ink two = Draw("Ab\r\nCd", rect, fonts::kDrawLeft);
    Ink one = Draw("Ab\r\nCd", rect, fonts::kDrawSingleLine);
    EXPECT_GT(two.bottom, m_Metrics.height);
    EXPECT_LE(one.bottom, m_Metrics.height);
    EXPECT_GT(one.right, two.right) << "one line holds all four letters";
}

TEST_F(DrawTextTest, ClippedToTheRectangleUnlessAskedNotTo) {
    // Only 20 pixels wide, far too narrow for the text, so clipping must cut it at x = 70; without
    // clipping the same text must pass that edge.
    sys::Rect rect{50, 40, 70, 60};
    Ink clipped = Draw("Overflowing text", rect, fonts::kDrawLeft);
    ASSERT_FALSE(clipped.Empty());
    EXPECT_GE(clipped.left, rect.left);
    EXPECT_LE(clipped.right, rect.right);
    EXPECT_GE(clipped.top, rect.top);
    EXPECT_LE(clipped.bottom, rect.bottom);
    Ink free = Draw("Overflowing text", rect, fonts::kDrawNoClip);
    EXPECT_GT(free.right, rect.right);
}

TEST_F(DrawTextTest, TheLineStandsOnAnOpaqueBackground) {
    // The check below the line expects zero bytes, so it relies on a newly created bitmap being
    // all zero.
    ASSERT_TRUE(m_Bitmap.Create(200, 100));
    sys::Rect rect{10, 10, 190, 90};
    // The two colours share no channel, so background and letters can be told apart by bytes: FF
    // 00 00 for the background, 00 00 FF for a letter.
    ASSERT_TRUE(fonts::DrawText(m_Font.get(), &m_Bitmap, "Hi", -1, rect, 0, 0x0000FF, 0xFF0000));
    // Inside the line's box, away from the letters' ink: the background.
    const uint8_t *corner = m_Bitmap.Line(rect.top) + rect.left * 3;
    EXPECT_EQ(corner[0], 0xFF);
    EXPECT_EQ(corner[1], 0);
    EXPECT_EQ(corner[2], 0);
    // Below the line's box: untouched.
    const uint8_t *below = m_Bitmap.Line(rect.top + m_Metrics.height) + rect.left * 3;
    EXPECT_EQ(below[0] | below[1] | below[2], 0);
    // Somewhere a letter is fully inked in red.
    bool red = false;
    // Edge pixels may blend both colours, so the search wants one exact match within the first 40
    // columns of the line.
    for (int32_t y = rect.top; y < rect.top + m_Metrics.height; ++y)
        for (int32_t x = rect.left; x < rect.left + 40; ++x) {
            const uint8_t *p = m_Bitmap.Line(y) + x * 3;
            red = red || (p[0] == 0 && p[1] == 0 && p[2] == 0xFF);
        }
    EXPECT_TRUE(red);
}

TEST_F(DrawTextTest, UnderlineInksBelowTheBaseline) {
    sys::Rect rect{10, 10, 190, 90};
    // Since plain spaces leave no ink, any ink from the underlined font below must be the
    // underline itself.
    EXPECT_TRUE(Draw("    ", rect, 0).Empty()) << "spaces leave no ink";
    FontPtr underlined = MakeFont("Arial", -20, fonts::kWeightNormal, false, true);
    ASSERT_TRUE(m_Bitmap.Create(200, 100));
    ASSERT_TRUE(fonts::DrawText(underlined.get(), &m_Bitmap, "    ", -1, rect, 0, kBlack, kWhite));
    Ink ink = InkOf(m_Bitmap);
    ASSERT_FALSE(ink.Empty());
    // In whole pixels, greater than ascent - 1 means at or below the row where the ascent ends,
    // the baseline.
    EXPECT_GT(ink.top, rect.top + m_Metrics.ascent - 1);
    EXPECT_LT(ink.bottom, rect.top + m_Metrics.height + 1);
    EXPECT_EQ(ink.left, rect.left);
}

TEST_F(DrawTextTest, WideTextAndCodePage1252DrawTheSameCharacters) {
    sys::Rect rect{0, 0, 200, 100};
    Ink euro = Draw("\x80 caf\xE9", rect, 0);
    // The pixels are copied before the bitmap is created again; comparing whole buffers then shows
    // that both entry points draw identically.
    std::vector<uint8_t> narrow = m_Bitmap.bits;
    ASSERT_TRUE(m_Bitmap.Create(200, 100));
    ASSERT_TRUE(fonts::DrawTextW(m_Font.get(), &m_Bitmap, u"\u20AC caf\u00E9", -1, rect, 0, kBlack, kWhite));
    EXPECT_FALSE(euro.Empty());
    EXPECT_EQ(m_Bitmap.bits, narrow);

    ASSERT_TRUE(m_Bitmap.Create(200, 100));
    // These letters do not exist in code page 1252, so the wide call alone can carry them; the
    // length of 5 ends the text before the space.
    ASSERT_TRUE(fonts::DrawTextW(m_Font.get(), &m_Bitmap, u"\u03A9\u03BC\u03AD\u03B3\u03B1 xyz", 5, rect, 0,
                                 kBlack, kWhite));
    EXPECT_FALSE(InkOf(m_Bitmap).Empty()) << "Greek, first five characters only";
}

TEST_F(DrawTextTest, MissingPiecesAreRefused) {
    sys::Rect rect{0, 0, 10, 10};
    // Each call leaves out one piece and keeps the others valid, so the refusal can only come from
    // the missing one.
    EXPECT_FALSE(fonts::DrawText(nullptr, &m_Bitmap, "x", -1, rect, 0, kBlack, kWhite));
    EXPECT_FALSE(fonts::DrawText(m_Font.get(), nullptr, "x", -1, rect, 0, kBlack, kWhite));
    EXPECT_FALSE(fonts::DrawText(m_Font.get(), &m_Bitmap, nullptr, -1, rect, 0, kBlack, kWhite));
    EXPECT_FALSE(fonts::DrawTextW(m_Font.get(), &m_Bitmap, nullptr, -1, rect, 0, kBlack, kWhite));
}

TEST(Bitmap, LinesAreStoredBottomUpWithAlignedPitch) {
    fonts::Bitmap bitmap;
    ASSERT_TRUE(bitmap.Create(5, 3));
    // Five pixels of 3 bytes take 15, rounded up to a multiple of 4: 16. Three lines make 48
    // bytes, and the top line is stored last, at 2 * 16 = 32.
    EXPECT_EQ(bitmap.pitch, 16);
    EXPECT_EQ(bitmap.bits.size(), 48u);
    EXPECT_EQ(bitmap.Line(0), bitmap.bits.data() + 32);
    EXPECT_EQ(bitmap.Line(2), bitmap.bits.data());
    EXPECT_EQ(bitmap.Line(3), nullptr);
    EXPECT_EQ(bitmap.Line(-1), nullptr);
    EXPECT_FALSE(bitmap.Create(0, 5));
    // That size would need 30,000,000,000 bytes, more than 32-bit arithmetic can hold.
    EXPECT_FALSE(bitmap.Create(100000, 100000));
    EXPECT_EQ(bitmap.width, 5) << "a refused size leaves the bitmap as it was";
}

} // namespace
