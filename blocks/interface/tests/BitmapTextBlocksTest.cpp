// "BitmapText Display" in small graphs: the lines it keeps, what its
// post-sprite drawing draws with the font sprite (caught by a callback of
// the sprite that notes each glyph's rectangle), and its callbacks.

#include "blocks/interface/InterfaceLibrary.h"
#include "blocks/interface/ZMBitmapFont.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMSprite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Fired = std::vector<std::string>;

// Positions of the block's inputs, which Frame takes as the ones to activate.
enum { kOnReset, kOff, kCarriageReturn };
// Positions of the input parameters. The text comes last, so parameters that a test adds are
// further texts from kText + 1 on.
enum { kPosition, kSpacing, kScale, kAlignment, kVerticalSpacing, kText };
// Positions among the local parameters, which the settings share: kFont is written as a setting,
// while kShown holds the joined text and kRecord the measured font.
enum { kFont, kShown, kRecord };

// Another colour than the one an older record is given.
constexpr ZMDWORD kSeparator = 0xFF00FFFF;
constexpr ZMDWORD kBackground = 0xFF102030;
constexpr ZMDWORD kInk = 0xFFFFFFFF;
// Every glyph of the font sprite is two pixels wide.
constexpr int kGlyph = 2;

// Notes only the place on the screen; these tests tell glyphs apart by their order and position.
void NoteDrawing(ZMRenderContext *, ZMRenderObject *iObject, void *iArgument) {
    YxRect rect;
    static_cast<ZMSprite *>(iObject)->GetRect(rect);
    static_cast<std::vector<YxRect> *>(iArgument)->push_back(rect);
}

class BitmapText : public ::testing::Test {
protected:
    BitmapText()
        : m_Kit({.modules = {{"Interface", 2, Interface::ZMGetPluginInfo,
                              Interface::RegisterBehaviorDeclarations}},
                 .render = ZMBlockTestRender::Recording,
                 .width = 256,
                 .height = 128}) {
        // Registered by the visual-effects library in the player.
        Context().GetParameterManager()->RegisterEnumType(ZMGUID(0x11223FAF, 0x1A9315F9), "Text Alignment",
                                                          "Left=1,Right=2,Center=3");
        m_Sprite = FontSprite();
    }
    ZMTestContext &Context() { return m_Kit.Context(); }

    // Codes 32 to 126 side by side, each two pixels wide after its separator.
    ZMSprite *FontSprite() {
        // The 95 codes take three columns each, a separator and two of glyph, and one more
        // separator closes the row: 1 + 95 * 3 = 286 columns. Code c therefore starts at 1 + (c -
        // 32) * 3.
        const int width = 1 + 95 * (kGlyph + 1);
        auto *sprite = static_cast<ZMSprite *>(Context().CreateObject(ZMCID_SPRITE, "font"));
        sprite->Create(width, 8, 32, 0);
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < 8; ++y)
                sprite->SetPixel(x, y,
                                 x % (kGlyph + 1) == 0   ? kSeparator
                                 : x % (kGlyph + 1) == 1 ? kBackground
                                                         : kInk);
        sprite->ModifyObjectFlags(ZM_OBJECT_INTERFACEOBJ, 0);
        sprite->AttachPostRenderCallBack(NoteDrawing, &m_Drawn);
        return sprite;
    }
    ZMBehavior *Block(ZMBlockGraph &ioGraph) {
        ZMBehavior *block = ioGraph.AddBlock("BitmapText Display");
        ioGraph.Mirror(block);
        // Setting the font is what measures the sprite and fills the record, so a block from here
        // is ready to draw.
        ZMSetSetting(block, kFont, m_Sprite->GetID());
        return block;
    }
    // The glyph rectangles a render draws.
    std::vector<YxRect> Render() {
        // Emptied first, so that the result holds the glyphs of this one render and an empty
        // vector means that nothing was drawn.
        m_Drawn.clear();
        m_Kit.RenderContext()->Render();
        return m_Drawn;
    }
    static std::string Shown(ZMBehavior *iBlock) {
        const char *text = static_cast<const char *>(iBlock->GetLocalParameterReadDataPtr(kShown));
        // The local parameter may have no data, and a string cannot be built from null.
        return text ? text : "";
    }

    ZMBlockTestContext m_Kit;
    ZMSprite *m_Sprite = nullptr;
    std::vector<YxRect> m_Drawn;
};

TEST_F(BitmapText, TheFontSettingMeasuresTheSpriteAndHidesIt) {
    ZMBlockGraph graph(Context());
    // Shown first, so that finding it hidden afterwards proves that the setting hid it.
    m_Sprite->Show(ZMSHOW);
    ZMBehavior *block = Block(graph);
    EXPECT_FALSE(m_Sprite->IsVisible());
    // The size agrees with 256 cells of two 4-byte values (2048) and four more 4-byte fields:
    // sprite, height and the two colours (16).
    ASSERT_EQ(block->GetLocalParameter(kRecord)->GetDataSize(), 2064);
    const auto record = graph.Local<ZMBitmapFont>(block, kRecord);
    EXPECT_EQ(record.sprite, m_Sprite->GetID());
    EXPECT_EQ(record.cells['A'].start, 1 + ('A' - 32) * 3);
    EXPECT_EQ(record.cells['A'].width, kGlyph);
    EXPECT_EQ(record.height, 8);
    EXPECT_EQ(Context().GetConsoleTexts(), std::vector<std::string>{"Creating Font"});
    Context().ClearConsole();
    ZMSetSetting(block, kFont, m_Sprite->GetID());
    EXPECT_TRUE(Context().GetConsoleTexts().empty()) << "the same sprite is not measured again";
}

TEST_F(BitmapText, OnResetShowsEachPartOfTheTextAsALineAndCarriageReturnAddsOne) {
    ZMBlockGraph graph(Context());
    ZMBehavior *block = Block(graph);
    graph.SetInput(block, kPosition, Yx2DVector(10, 30));
    graph.SetInput(block, kSpacing, 1);
    graph.SetText(block, kText, "one|two");
    EXPECT_EQ(graph.Frame({kOnReset}), Fired{"Exit On"});
    EXPECT_EQ(Shown(block), "one\ntwo");
    std::vector<YxRect> drawn = Render();
    ASSERT_EQ(drawn.size(), 6u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(drawn[size_t(i)].left, float(10 + i * 3)) << i;
        EXPECT_FLOAT_EQ(drawn[size_t(i)].top, 30) << i;
        EXPECT_FLOAT_EQ(drawn[size_t(3 + i)].top, 50) << "20 pixels below";
    }
    EXPECT_FALSE(m_Sprite->IsVisible());

    // The text is read only when an input is activated, so the change shows neither in the kept
    // lines nor on the screen until the carriage return.
    graph.SetText(block, kText, "three");
    EXPECT_EQ(graph.Frame(), Fired{}) << "no new text without an input";
    EXPECT_EQ(Shown(block), "one\ntwo");
    EXPECT_EQ(graph.Frame({kCarriageReturn}), Fired{"Line Added"});
    EXPECT_EQ(Shown(block), "one\ntwo\nthree");
    drawn = Render();
    ASSERT_EQ(drawn.size(), 11u);
    // Six glyphs belong to the first two lines, so index 6 is the first of "three", at 30 + 2 * 20
    // = 70.
    EXPECT_FLOAT_EQ(drawn[6].top, 70);

    EXPECT_EQ(graph.Frame({kOnReset}), Fired{"Exit On"});
    EXPECT_EQ(Shown(block), "three") << "a reset starts again";
    // Starting an already active block must not add a second drawing; that would give 10 glyphs
    // for these five letters.
    EXPECT_EQ(Render().size(), 5u) << "drawn once, however often it started";
    EXPECT_EQ(graph.Frame({kOff}), Fired{"Exit Off"});
    EXPECT_TRUE(Render().empty());
}

// Tells a text without a source from one that is empty: the first adds nothing, the second still
// takes part in the join and leaves its space in front of "b".
TEST_F(BitmapText, ACarriageReturnIntoNothingIsTheFirstLineAndEmptyPartsAreSkipped) {
    ZMBlockGraph graph(Context());
    ZMBehavior *block = Block(graph);
    block->CreateInputParameter("more", GUID_STRING);
    block->CreateInputParameter("unfed", GUID_STRING);
    graph.SetText(block, kText + 1, "b|c");
    graph.Frame({kOnReset});
    EXPECT_EQ(Shown(block), "b\nc") << "an unfed text is skipped";
    graph.SetText(block, kText, "");
    graph.Frame({kOnReset});
    EXPECT_EQ(Shown(block), " b\nc") << "an empty text joins with a space";
    graph.Frame({kOnReset});
    graph.SetText(block, kText, "a");
    // One byte, the terminator alone, makes the kept text empty. The carriage return then puts no
    // newline before its first line.
    block->SetLocalParameterValue(kShown, "", 1);
    graph.Frame({kCarriageReturn});
    EXPECT_EQ(Shown(block), "a b\nc");
}

// The line is 2 + 39 = 41 wide, since the spacing after the last glyph counts, and the position
// 100.7 is truncated to 100. Left starts at 100 and right at 100 - 41 = 59. Centre halves the
// width as an integer, 41 / 2 = 20, and starts at 80.
TEST_F(BitmapText, TheAlignmentPlacesEachLineFromItsWidth) {
    const struct {
        int alignment;
        float left;
    } cases[] = {{1, 100}, {2, 59}, {3, 80}};
    for (const auto &c : cases) {
        ZMBlockGraph graph(Context());
        ZMBehavior *block = Block(graph);
        graph.SetInput(block, kPosition, Yx2DVector(100.7f, 10.0f));
        // One glyph of 2 and a spacing of 39: a line 41 pixels wide.
        graph.SetInput(block, kSpacing, 39);
        graph.SetInput(block, kAlignment, c.alignment);
        graph.SetText(block, kText, "a");
        graph.Frame({kOnReset});
        const std::vector<YxRect> drawn = Render();
        ASSERT_EQ(drawn.size(), 1u) << c.alignment;
        EXPECT_FLOAT_EQ(drawn[0].left, c.left) << c.alignment;
        // Ends this block's drawing, so that the next case counts only the glyph of its own block.
        graph.Frame({kOff});
    }
}

// A glyph of 2 by 8 becomes 4 by 12. The spacing is scaled too, so the second glyph starts at 4 +
// 1 * 2 = 6. The vertical spacing is not: the second line is at 12 and not at 12 * 1.5 = 18.
TEST_F(BitmapText, ScaleAndVerticalSpacingShapeTheLines) {
    ZMBlockGraph graph(Context());
    ZMBehavior *block = Block(graph);
    graph.SetInput(block, kScale, Yx2DVector(2.0f, 1.5f));
    graph.SetInput(block, kSpacing, 1);
    graph.SetInput(block, kVerticalSpacing, 12);
    graph.SetText(block, kText, "ab|c|");
    graph.Frame({kOnReset});
    const std::vector<YxRect> drawn = Render();
    ASSERT_EQ(drawn.size(), 3u) << "the empty last line is not drawn";
    EXPECT_FLOAT_EQ(drawn[0].right, 4);
    EXPECT_FLOAT_EQ(drawn[0].bottom, 12);
    EXPECT_FLOAT_EQ(drawn[1].left, 6);
    EXPECT_FLOAT_EQ(drawn[2].top, 12);
}

// The older shape has no carriage return, no third output and no vertical spacing. Its texts are
// joined with a space and the bar is not a line break: "x|y" and "z" stay one line of five glyphs,
// the bar and the space among them.
TEST_F(BitmapText, TheOlderShapeJoinsEveryParameterAtEachStart) {
    ZMBlockGraph graph(Context());
    ZMBehavior *block = graph.AddBlock("BitmapText Display");
    ASSERT_EQ(block->DeleteInput(kCarriageReturn), ZMERR_OK);
    ASSERT_EQ(block->DeleteOutput(2), ZMERR_OK);
    // Removing the parameter only takes it off the block, so it is destroyed separately. The text
    // then moves from position 5 to 4, which is why the literals below replace kText.
    Context().DestroyObject(block->RemoveInputParameter(kVerticalSpacing));
    // Mirrored only now, after the inputs and outputs have their final number.
    graph.Mirror(block);
    ZMSetSetting(block, kFont, m_Sprite->GetID());
    graph.SetText(block, 4, "x|y");
    block->CreateInputParameter("more", GUID_STRING);
    graph.SetText(block, 5, "z");
    graph.Frame({kOnReset});
    EXPECT_EQ(Shown(block), "x|y z");
    const std::vector<YxRect> drawn = Render();
    ASSERT_EQ(drawn.size(), 5u);
}

// Columns 0 and 3 are the separators before the first two glyphs; row 7 is the sprite's last, so
// the painting is seen to reach the bottom.
TEST_F(BitmapText, PausingShowsTheSeparatorsAgainAndResumingHidesThem) {
    ZMBlockGraph graph(Context());
    ZMBehavior *block = Block(graph);
    graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_RESUME);
    EXPECT_EQ(m_Sprite->GetPixel(0, 3), kBackground);
    EXPECT_EQ(m_Sprite->GetPixel(3, 7), kBackground);
    graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_PAUSE);
    EXPECT_EQ(m_Sprite->GetPixel(0, 3), kSeparator);
    EXPECT_EQ(m_Sprite->GetPixel(3, 7), kSeparator);

    graph.SetText(block, kText, "a");
    graph.Frame({kOnReset});
    // The reset callback arrives while the block is active and its text would otherwise still be
    // drawn.
    graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_RESET);
    EXPECT_TRUE(Render().empty()) << "an active block stops drawing";
}

TEST_F(BitmapText, DetachingOrANewSceneWithoutTheBlockStopsTheDrawing) {
    ZMBlockGraph graph(Context());
    ZMBehavior *block = Block(graph);
    graph.SetText(block, kText, "a");
    graph.Frame({kOnReset});
    ASSERT_EQ(Render().size(), 1u);
    graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_DETACH);
    EXPECT_TRUE(Render().empty());

    // Started again, and seen to draw, so that the empty render below is due to the new scene and
    // not to the earlier detach.
    graph.Frame({kOnReset});
    ASSERT_EQ(Render().size(), 1u);
    graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_NEWSCENE);
    EXPECT_TRUE(Render().empty()) << "a block without owner is in no scene";
}

// Each case stores a damaged record in place of the measured one and sends the load callback.
// Whether the cells are kept or measured again, the record ends with the full size, the sprite of
// the font setting and no glyph for control codes.
TEST_F(BitmapText, ALoadedRecordIsMadeToFitItsSprite) {
    using Damage = std::function<void(ZMBitmapFont &)>;
    const struct {
        const char *name;
        int size;
        Damage damage;
        ZMDWORD separator;
        int height;
    } cases[] = {
        // Kept, with the colours it lacked; its cells fit.
        {"an older, shorter record", 1000, [](ZMBitmapFont &) {}, 0xFFFF00FF, 0},
        // Measured again from the sprite.
        {"a buffer of its type's default size", 10,
         [](ZMBitmapFont &f) {
             f.cells[0] = {3, 4};
         },
         kSeparator, 8},
        {"cells past the sprite", 2064,
         [](ZMBitmapFont &f) {
             // The sprite is 286 pixels wide, so a start of 5000 lies far outside it.
             f.cells['a'] = {5000, 10};
         },
         kSeparator, 8},
        {"a cell for a control code", 2064,
         [](ZMBitmapFont &f) {
             f.cells[7] = {1, 2};
         },
         kSeparator, 8},
    };
    for (const auto &c : cases) {
        ZMBlockGraph graph(Context());
        ZMBehavior *block = Block(graph);
        ZMBitmapFont record = graph.Local<ZMBitmapFont>(block, kRecord);
        // An id that is not the font sprite's: the load has to take the sprite from the setting,
        // not from the stored record.
        record.sprite = 4242;
        c.damage(record);
        // Stores only the first c.size bytes of the record; the rest is lost, as in a record saved
        // with a smaller size.
        block->SetLocalParameterValue(kRecord, &record, c.size);
        ASSERT_EQ(block->GetLocalParameter(kRecord)->GetDataSize(), c.size) << c.name;
        // Visible before the load, so that the check below shows the load hiding it again.
        m_Sprite->Show(ZMSHOW);
        graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_LOAD);
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(m_Sprite->IsVisible());
        ASSERT_EQ(block->GetLocalParameter(kRecord)->GetDataSize(), 2064);
        const auto loaded = graph.Local<ZMBitmapFont>(block, kRecord);
        EXPECT_EQ(loaded.sprite, m_Sprite->GetID());
        EXPECT_EQ(loaded.separatorColor, c.separator);
        EXPECT_EQ(loaded.height, c.height);
        EXPECT_EQ(loaded.cells['a'].start, 1 + ('a' - 32) * 3);
        EXPECT_EQ(loaded.cells[7].start, -1);
        EXPECT_EQ(loaded.cells[0].start, -1);
    }
}

} // namespace
