// Bitmap fonts measured from a sprite's separator columns, their separators
// hidden and shown, and their glyphs drawn: each drawing is caught by a
// callback of the font sprite that notes the rectangles it was drawn with.

#include "blocks/interface/InterfaceLibrary.h"
#include "blocks/interface/ZMBitmapFont.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMSprite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// In the test rows the sprite's first pixel gives the separator colour and its second the
// background colour, as the measured record shows. Ink differs from both, so it can be mistaken
// for neither.
constexpr ZMDWORD kSeparator = 0xFFFF00FF;
constexpr ZMDWORD kBackground = 0xFF000000;
constexpr ZMDWORD kInk = 0xFFFFFFFF;

// Where a glyph was read from in the sprite and where it went on the screen, copied while the
// glyph is drawn. A line of text moves one sprite from glyph to glyph and puts its rectangles back
// at the end, so reading them afterwards would tell nothing.
struct Drawn {
    YxRect source;
    YxRect rect;
};

// Runs after each drawing of the sprite; iArgument is the fixture's m_Drawn, handed over when the
// callback is attached.
void NoteDrawing(ZMRenderContext *, ZMRenderObject *iObject, void *iArgument) {
    auto *sprite = static_cast<ZMSprite *>(iObject);
    Drawn drawn;
    sprite->GetSourceRect(drawn.source);
    sprite->GetRect(drawn.rect);
    static_cast<std::vector<Drawn> *>(iArgument)->push_back(drawn);
}

class BitmapFonts : public ::testing::Test {
protected:
    BitmapFonts()
        : m_Kit({.modules = {{"Interface", 2, Interface::ZMGetPluginInfo,
                              Interface::RegisterBehaviorDeclarations}},
                 .render = ZMBlockTestRender::Recording,
                 .width = 256,
                 .height = 128}) {}
    ZMTestContext &Context() { return m_Kit.Context(); }
    ZM2_3D::ZMRenderContext *RC() { return m_Kit.RenderContext(); }

    // A sprite whose top row reads the pattern: 's' separator, 'b' the
    // background colour, anything else ink; the rows below are ink.
    ZMSprite *FontSprite(const std::string &iRow, int iHeight = 4) {
        auto *sprite = static_cast<ZMSprite *>(Context().CreateObject(ZMCID_SPRITE, "font"));
        sprite->Create(int(iRow.size()), iHeight, 32, 0);
        for (int x = 0; x < int(iRow.size()); ++x)
            for (int y = 0; y < iHeight; ++y) {
                // The background colour appears in the top row only, while a separator fills its
                // whole column. With "sb", column 1 is background at y 0 and ink at y 1 to 3.
                const char c = y == 0 ? iRow[size_t(x)] : (iRow[size_t(x)] == 's' ? 's' : 'x');
                sprite->SetPixel(x, y, c == 's' ? kSeparator : c == 'b' ? kBackground : kInk);
            }
        sprite->ModifyObjectFlags(ZM_OBJECT_INTERFACEOBJ, 0);
        // The callback keeps the address of m_Drawn, so a test that draws more than once clears
        // the vector in place.
        sprite->AttachPostRenderCallBack(NoteDrawing, &m_Drawn);
        return sprite;
    }

    ZMBlockTestContext m_Kit;
    std::vector<Drawn> m_Drawn;
};

// A start of -1 marks a code without a glyph; a new record has it in all of its cells.
TEST_F(BitmapFonts, AnEmptyRecordHasNoSpriteAndNoGlyph) {
    const ZMBitmapFont font;
    EXPECT_EQ(font.sprite, 0u);
    EXPECT_EQ(font.height, 0);
    for (const ZMBitmapFont::Cell &cell : font.cells) {
        EXPECT_EQ(cell.start, -1);
        EXPECT_EQ(cell.width, 0);
    }
}

// The separators stand at columns 0, 4 and 9. The first glyph goes to code 32 and takes columns 1
// to 3 (start 1, width 3); code 33 takes columns 5 to 8 (start 5, width 4). Nothing follows column
// 9, so code 34 and those above stay at -1.
TEST_F(BitmapFonts, GlyphsAreMeasuredBetweenTheSeparatorColumns) {
    ZMSprite *sprite = FontSprite("sbxxsxxxxs");
    ZMBitmapFont font;
    ASSERT_EQ(font.BuildFromSprite(sprite->GetID(), &Context()), 1);
    EXPECT_EQ(font.sprite, sprite->GetID());
    EXPECT_EQ(font.height, 4);
    EXPECT_EQ(font.separatorColor, kSeparator);
    EXPECT_EQ(font.backgroundColor, kBackground);
    EXPECT_EQ(font.cells[32].start, 1);
    EXPECT_EQ(font.cells[32].width, 3);
    EXPECT_EQ(font.cells[33].start, 5);
    EXPECT_EQ(font.cells[33].width, 4);
    for (int code = 34; code < 256; ++code)
        EXPECT_EQ(font.cells[code].start, -1) << code;
    EXPECT_EQ(Context().GetConsoleTexts(), std::vector<std::string>{"Creating Font"});
    EXPECT_TRUE(font.FitsSprite(&Context()));
}

// No separator closes the second glyph: it starts at 4 in a sprite 6 pixels wide, so its width is
// 6 - 4 = 2.
TEST_F(BitmapFonts, AGlyphRunningToTheEdgeEndsThere) {
    ZMSprite *sprite = FontSprite("sbxsxx");
    ZMBitmapFont font;
    ASSERT_EQ(font.BuildFromSprite(sprite->GetID(), &Context()), 1);
    EXPECT_EQ(font.cells[32].start, 1);
    EXPECT_EQ(font.cells[32].width, 2);
    EXPECT_EQ(font.cells[33].start, 4);
    EXPECT_EQ(font.cells[33].width, 2);
    EXPECT_EQ(font.cells[34].start, -1);
}

// With equal first pixels the separator could not be told from the background. That refusal resets
// the record's sprite to 0, while an id that names no sprite stays in the record and nothing is
// said on the console.
TEST_F(BitmapFonts, EqualFirstPixelsOrAMissingSpriteAreRefused) {
    ZMSprite *sprite = FontSprite("ssxxs");
    ZMBitmapFont font;
    EXPECT_EQ(font.BuildFromSprite(sprite->GetID(), &Context()), 0);
    EXPECT_EQ(font.sprite, 0u);
    // The first message comes before the pixels are checked, so a refused sprite leaves both
    // lines.
    const std::vector<std::string> said = {"Creating Font", "Wrong Bitmap Font"};
    EXPECT_EQ(Context().GetConsoleTexts(), said);
    for (const ZMConsoleLine &line : Context().GetConsoleLines())
        EXPECT_TRUE(line.beep) << line.text;

    Context().ClearConsole();
    ZMBitmapFont missing;
    EXPECT_EQ(missing.BuildFromSprite(12345, &Context()), 0);
    EXPECT_EQ(missing.sprite, 12345u);
    EXPECT_TRUE(Context().GetConsoleTexts().empty());
    EXPECT_EQ(missing.DrawChar(RC(), ' ', 0, 0, nullptr), 0);
    // These two calls give nothing to compare; the test needs them to return when the record's
    // sprite does not exist.
    missing.ShowSeparators(TRUE, &Context());
    missing.DrawLine(RC(), "  ", 0, 0, 1, nullptr);
    EXPECT_FALSE(missing.FitsSprite(&Context()));
}

// TRUE paints the separators in the background colour, which hides them, and FALSE brings them
// back. The painted column is the one just before a glyph's start: 1 - 1 = 0 and 5 - 1 = 4, over
// the full height.
TEST_F(BitmapFonts, SeparatorsArePaintedInTheBackgroundColourAndBack) {
    ZMSprite *sprite = FontSprite("sbxxsxxxxs");
    ZMBitmapFont font;
    ASSERT_EQ(font.BuildFromSprite(sprite->GetID(), &Context()), 1);
    font.ShowSeparators(TRUE, &Context());
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(sprite->GetPixel(0, y), kBackground) << y;
        EXPECT_EQ(sprite->GetPixel(4, y), kBackground) << y;
        EXPECT_EQ(sprite->GetPixel(9, y), kSeparator) << "no glyph follows the last column";
    }
    font.ShowSeparators(FALSE, &Context());
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(sprite->GetPixel(0, y), kSeparator) << y;
        EXPECT_EQ(sprite->GetPixel(4, y), kSeparator) << y;
    }
}

TEST_F(BitmapFonts, CodesWithoutAGlyphDrawNothingAndAdvanceByTheSpacingOnly) {
    ZMSprite *sprite = FontSprite("sbxxsxxxxs");
    ZMBitmapFont font;
    ASSERT_EQ(font.BuildFromSprite(sprite->GetID(), &Context()), 1);
    // Codes below 32, above 126 (as unsigned bytes) and without a glyph.
    const std::string text = std::string(" \x01!\xC8#", 5);
    // Five characters each add the spacing of 2, with or without a glyph, and only ' ' and '!' add
    // a width: 3 + 4 + 10 = 17.
    EXPECT_EQ(font.GetTextWidth(text.c_str(), 2, nullptr), 3 + 4 + 5 * 2);
    font.DrawLine(RC(), text.c_str(), 10, 20, 2, nullptr);
    ASSERT_EQ(m_Drawn.size(), 2u);
    EXPECT_FLOAT_EQ(m_Drawn[0].rect.left, 10);
    EXPECT_FLOAT_EQ(m_Drawn[0].rect.right, 13);
    EXPECT_FLOAT_EQ(m_Drawn[0].source.left, 1);
    EXPECT_FLOAT_EQ(m_Drawn[0].source.right, 4);
    // After ' ' (3 + 2) and '\x01' (0 + 2).
    EXPECT_FLOAT_EQ(m_Drawn[1].rect.left, 17);
    EXPECT_FLOAT_EQ(m_Drawn[1].rect.top, 20);
    EXPECT_FLOAT_EQ(m_Drawn[1].rect.bottom, 24);
    EXPECT_FLOAT_EQ(m_Drawn[1].source.left, 5);
    EXPECT_FLOAT_EQ(m_Drawn[1].source.right, 9);
    // After the line the sprite is hidden, uses no source rectangle and has its whole size of 10
    // by 4 again, so the last glyph's rectangles do not stay on it.
    EXPECT_FALSE(sprite->IsVisible());
    EXPECT_FALSE(sprite->IsUsingSourceRect());
    YxRect rect;
    sprite->GetRect(rect);
    EXPECT_FLOAT_EQ(rect.right, 10);
    EXPECT_FLOAT_EQ(rect.bottom, 4);
}

TEST_F(BitmapFonts, ScaleMultipliesRectanglesAndAdvancesEachTruncated) {
    ZMSprite *sprite = FontSprite("sbxxsxxxxs");
    ZMBitmapFont font;
    ASSERT_EQ(font.BuildFromSprite(sprite->GetID(), &Context()), 1);
    // With scale 1.5 the widths 3 and 4 become 4 and 6, and each spacing of 1 stays 1: 12 in all,
    // where truncating the sum once would give int(1.5 * 9) = 13. The second glyph starts at 4 + 1
    // = 5, and the height of 4 scaled by 0.5 ends at 2.
    const struct {
        Yx2DVector scale;
        int width;
        float secondLeft;
        float firstRight, firstBottom;
    } cases[] = {
        {Yx2DVector(2, 2), 2 * 3 + 2 * 4 + 2 * 1 * 2, 8, 6, 8},
        // int(1.5 * 3) + int(1.5 * 1) per character, never the sum truncated once.
        {Yx2DVector(1.5f, 0.5f), 4 + 1 + 6 + 1, 5, 4, 2},
    };
    for (const auto &c : cases) {
        m_Drawn.clear();
        EXPECT_EQ(font.GetTextWidth(" !", 1, &c.scale), c.width);
        font.DrawLine(RC(), " !", 0, 0, 1, &c.scale);
        ASSERT_EQ(m_Drawn.size(), 2u);
        EXPECT_FLOAT_EQ(m_Drawn[0].rect.right, c.firstRight);
        EXPECT_FLOAT_EQ(m_Drawn[0].rect.bottom, c.firstBottom);
        EXPECT_FLOAT_EQ(m_Drawn[1].rect.left, c.secondLeft);
    }
}

TEST_F(BitmapFonts, ARecordWhoseCellsLeaveItsSpriteDoesNotFit) {
    ZMSprite *sprite = FontSprite("sbxxsxxxxs");
    ZMBitmapFont font;
    ASSERT_EQ(font.BuildFromSprite(sprite->GetID(), &Context()), 1);
    // The sprite is 10 pixels wide: start 1 with width 9 ends exactly at its edge, and width 10
    // goes one past it. Start 0 leaves no column for the separator before the glyph. Codes 10 and
    // 200 lie outside the codes that are drawn, so even a cell inside the sprite is refused for
    // them.
    const struct {
        int code;
        ZMBitmapFont::Cell cell;
        bool fits;
    } cases[] = {
        {40, {1, 9}, true},   {40, {1, 10}, false}, {40, {0, 1}, false},
        {40, {5, -1}, false}, {10, {1, 1}, false},  {200, {1, 1}, false},
    };
    for (const auto &c : cases) {
        // Each case changes one cell of a fresh copy, so no damage carries over to the next case.
        ZMBitmapFont changed = font;
        changed.cells[c.code] = c.cell;
        EXPECT_EQ(changed.FitsSprite(&Context()), c.fits)
            << c.code << " " << c.cell.start << "," << c.cell.width;
    }
}

} // namespace
