// Texts laid out and drawn by a real texture font on the recording render
// context: lines, alignment, glyph quads, clipping, colours, caret, shadow,
// resizing, compiled texts and the 16-bit batches.

#include "FontFixture.h"

#include "blocks/interface/ZMScreenPrimitives.h"
#include "engine/core/ZMUtilities.h"
#include "engine/testing/rasterizers/ZMRecordingRasterizer.h"
#include "foundation/containers/YxStrided.h"
#include "rasterizers/common/ZMRasterizerTypes.h"
#include "render/entities/ZM2dEntity.h"
#include "render/entities/ZM3dEntity.h"

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace {

// A fixed font of 4 x 4 pixel cells: every character advances 4 pixels.
class TextLayout : public ::testing::Test {
protected:
    // The kit is given no module here, so the fixture creates the font manager itself and calls
    // its initialisation by hand before making the font. Cells of 64 / 16 = 4 pixels give the
    // numbers used throughout.
    TextLayout()
        : m_Kit({.render = ZMBlockTestRender::Recording, .width = 256, .height = 256}),
          m_Fonts(new ZMFontManager(&m_Kit.Context())) {
        m_Fonts->OnZMInit();
        ZMTexture *texture = MakeTexture(Context(), "cells", 64, 64);
        YxRect rect(0, 0, 64, 64);
        Yx2DVector grid(16, 16);
        m_Font = m_Fonts->GetFont(m_Fonts->CreateTextureFont("cells", texture, &rect, &grid, TRUE, 0, 0.3f));
        m_Entity = static_cast<ZM2dEntity *>(Context().CreateObject(ZMCID_2DENTITY, "frame"));
    }
    ZMContext &Context() { return m_Kit.Context(); }
    ZM2_3D::ZMRenderContext *RC() { return m_Kit.RenderContext(); }
    // Lays out and draws one text, by default from the top left on the 2D frame. The log is
    // cleared first, so Draws() sees this call alone. That also ends the life of the pointers an
    // earlier Draws() returned, which is why tests fetch them again after each Render.
    void Render(const char *iText, const YxRect &iRect, ZMDWORD iFlags = 0, int iAlignment = 5,
                ZMObject *iEntity = nullptr) {
        m_Kit.RasterizerLog()->Clear();
        m_Font->RenderText(RC(), iEntity ? iEntity : m_Entity, iText, iAlignment, iRect, 0, iFlags, TRUE);
    }
    // The draws of the render context, in order.
    std::vector<const ZMRasterizerCall *> Draws(DWORD iType = YXPRIMITIVE_TRIANGLELIST) {
        // The pointers lead into the rasterizer's log and hold only until it is cleared or grows.
        std::vector<const ZMRasterizerCall *> draws;
        for (const ZMRasterizerCall &call : m_Kit.RasterizerLog()->GetCalls())
            if (call.name.rfind("DrawPrimitive", 0) == 0 && call.args[0] == iType)
                draws.push_back(&call);
        return draws;
    }
    // Vertex formats differ between texts, so the attributes are read through the pointer and
    // stride the draw recorded instead of a fixed structure. Vertices come four to a quad: i / 4
    // is the glyph and i % 4 the corner, clockwise from the top left.
    static YxVector4 Position(const ZMRasterizerCall *iDraw, int i) {
        const YxPrimitiveData data = iDraw->vertices.Data();
        return YxStridedRead<YxVector4>(data.Positions.Ptr, data.Positions.Stride, i);
    }
    static ZMDWORD Color(const ZMRasterizerCall *iDraw, int i) {
        const YxPrimitiveData data = iDraw->vertices.Data();
        return YxStridedRead<ZMDWORD>(data.Colors.Ptr, data.Colors.Stride, i);
    }
    static Yx2DVector UV(const ZMRasterizerCall *iDraw, int i) {
        const YxPrimitiveData data = iDraw->vertices.Data();
        return YxStridedRead<Yx2DVector>(data.TexCoords[0].Ptr, data.TexCoords[0].Stride, i);
    }
    // The lines of the last layout: (count, width).
    std::vector<std::pair<int, float>> Lines() {
        // Copies the manager's line array, which reflects the latest layout only, into pairs that
        // compare and print easily.
        std::vector<std::pair<int, float>> lines;
        for (const ZMTextLine &line : m_Fonts->m_LayoutLines)
            lines.emplace_back(line.count, line.width);
        return lines;
    }

    // Must stay ahead of m_Fonts: members are initialised in the order of declaration, and the
    // manager is constructed with this kit's context.
    ZMBlockTestContext m_Kit;
    ZMFontManager *m_Fonts;
    ZMTextureFont *m_Font = nullptr;
    ZM2dEntity *m_Entity = nullptr;
};

TEST_F(TextLayout, TopLeftPutsTheFirstPenAtTheCornerRoundedAndNumbersEachQuad) {
    ASSERT_NE(m_Font, nullptr);
    // The corner (10.3, 20.4) rounds to a pen of (10, 20). The quads then start a quarter pixel to
    // the left, at 9.75, with no such shift in y.
    Render("ab", YxRect(10.3f, 20.4f, 200, 200));
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->vertices.flags & 0xFFFF, 0x234u);
    // Pen (10, 20); glyphs 4 pixels wide and high.
    const float expected[8][2] = {{9.75f, 20},  {13.75f, 20}, {13.75f, 24}, {9.75f, 24},
                                  {13.75f, 20}, {17.75f, 20}, {17.75f, 24}, {13.75f, 24}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(Position(draws[0], i).x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(Position(draws[0], i).y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(Position(draws[0], i).z, 0.01f) << i;
    }
    // Each quad is split along the diagonal from its corner 0 to its corner 2, and the second quad
    // repeats the pattern with 4 added.
    EXPECT_EQ(draws[0]->vertices.indices, (std::vector<WORD>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    // Quarter-texel inset on the left u and the top v of cell 'a' (97).
    const float u = (97 % 16) / 16.0f, v = (97 / 16) / 16.0f;
    // Cell 97 lies in column 97 % 16 = 1 and row 97 / 16 = 6, so u starts at 0.0625 and v at
    // 0.375. The inset applies to the left and top edges only; the right and bottom end exactly on
    // the cell border.
    EXPECT_FLOAT_EQ(UV(draws[0], 0).x, u + 0.25f / 64);
    EXPECT_FLOAT_EQ(UV(draws[0], 0).y, v + 0.25f / 64);
    EXPECT_FLOAT_EQ(UV(draws[0], 2).x, u + 1 / 16.0f);
    EXPECT_FLOAT_EQ(UV(draws[0], 2).y, v + 1 / 16.0f);
    EXPECT_EQ(m_Font->m_LineCount, 1);
    EXPECT_FLOAT_EQ(m_Font->m_TextExtents.right - m_Font->m_TextExtents.left, 8);
}

TEST_F(TextLayout, TheVertexFormatFollowsTheSpaceAndTheLighting) {
    const struct {
        ZMDWORD flags, properties, format;
    } cases[] = {{0, 0, 0x234}, {ZM_TEXT_3D, 0, 0x215}, {ZM_TEXT_3D, ZM_FONT_LIGHTING, 0x207}};
    for (const auto &c : cases) {
        // The properties stay on the font from one Render to the next, so each case sets its own,
        // including the zero.
        m_Font->m_Properties = c.properties;
        Render("a", YxRect(-1, -1, 1, 1), c.flags);
        const auto draws = Draws();
        ASSERT_EQ(draws.size(), 1u) << c.format;
        EXPECT_EQ(draws[0]->vertices.flags & 0xFFFF, c.format);
    }
}

TEST_F(TextLayout, LinesBreakAsTheFlagsSay) {
    // 'W' is wider than the 22-pixel lines.
    m_Font->m_Table['W'].width = 0.5f;
    const struct {
        const char *text;
        ZMDWORD flags;
        std::vector<std::pair<int, float>> lines;
    } cases[] = {
        // Before the overflowing word, without the space.
        {"aa bb cc", ZM_TEXT_WORDWRAP, {{-5, 20}, {2, 8}}},
        // A long word cut at the overflowing character.
        {"abcdefgh", ZM_TEXT_WORDWRAP, {{-5, 20}, {3, 12}}},
        // A character wider than the line is skipped.
        {"aWb", ZM_TEXT_WORDWRAP, {{-1, 4}, {0, 0}, {1, 4}}},
        // Only line feeds break without wrap; each starts a paragraph.
        {"aa bb cc\ndd", 0, {{-8, 32}, {-2, 8}}},
    };
    // Five characters of 4 pixels fill 20 of the 22, and a sixth would reach 24. So "aa bb cc"
    // breaks after "aa bb", 5 characters and 20 pixels, and "abcdefgh" is cut after the e.
    // Whatever its sign, a count's size is the number of characters on the line.
    for (const auto &c : cases) {
        Render(c.text, YxRect(0, 0, 22, 100), c.flags);
        EXPECT_EQ(Lines(), c.lines) << c.text;
    }
}

TEST_F(TextLayout, ASpaceWiderThanTheLineDoesNotStopTheLayout) {
    // Even one space, 4 pixels, exceeds the 2-pixel line. The check is an upper bound and not an
    // exact layout: wrapping has to move on past such characters and must not keep adding lines.
    Render("  a", YxRect(0, 0, 2, 100), ZM_TEXT_WORDWRAP);
    EXPECT_LE(m_Fonts->m_LayoutLines.Size(), 4);
}

TEST_F(TextLayout, JustifiedLinesEndAtTheInnerRightEdge) {
    // Left margin 1 and right margin 3 on a width of 34 leave the inner range from 1 to 31. "abcd"
    // has no space that could be widened, yet its last glyph has to reach the right edge as well.
    m_Font->m_Margins = YxRect(1, 0, 3, 0);
    for (const char *text : {"aa bb", "abcd"}) {
        Render(text, YxRect(0, 0, 34, 100), ZM_TEXT_JUSTIFIED);
        const auto draws = Draws();
        ASSERT_EQ(draws.size(), 1u) << text;
        // The top-right corner of the last quad; the space has none.
        ASSERT_EQ(draws[0]->vertices.count, 16) << text;
        // Four quads are drawn for both texts; the last begins at vertex 12, and 13 is its top
        // right.
        const int last = 13;
        EXPECT_FLOAT_EQ(Position(draws[0], last).x, 31 - 0.25f) << text;
        EXPECT_FLOAT_EQ(Position(draws[0], 0).x, 1 - 0.25f) << text;
    }
}

TEST_F(TextLayout, ClippedTopsMoveTheirTexturesAndGradientsByTheClippedFraction) {
    m_Font->m_Properties = ZM_FONT_GRADIENT;
    m_Font->m_StartColor = 0xFF000000;
    m_Font->m_EndColor = 0xFF0000C8;
    // The unclipped draw is the reference: the gradient runs from the start colour at the top
    // vertex to the end colour at the bottom one.
    Render("a", YxRect(0, 0, 100, 100), ZM_TEXT_CLIP_TO_DIMENSION);
    auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(Color(draws[0], 0), 0xFF000000u);
    EXPECT_EQ(Color(draws[0], 3), 0xFF0000C8u);
    const float v = (97 / 16) / 16.0f;
    // The pen's -3 rounds to -2 (value + 0.5 truncated): half the glyph is cut.
    m_Font->m_Offset = Yx2DVector(0, -3);
    Render("a", YxRect(0, 0, 100, 100), ZM_TEXT_CLIP_TO_DIMENSION);
    draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_FLOAT_EQ(Position(draws[0], 0).y, 0);
    // Half the glyph is gone, so v moves by half a cell, 0.5 / 16, with the usual inset on top.
    // The colour moves by the same fraction: half of 0xC8 (200) is 0x64 (100). The bottom edge is
    // not clipped and keeps the full end colour.
    EXPECT_FLOAT_EQ(UV(draws[0], 0).y, v + 0.5f / 16 + 0.25f / 64);
    EXPECT_EQ(Color(draws[0], 0), 0xFF000064u);
    EXPECT_EQ(Color(draws[0], 3), 0xFF0000C8u);
}

TEST_F(TextLayout, AGlyphWhoseInkStartsInsideTheClipIsNotStretched) {
    // The pen starts a pixel left of the clip, the ink two pixels after it.
    m_Font->m_Table['a'].before = 2 / 64.0f;
    m_Font->m_Table['a'].width = 2 / 64.0f;
    m_Font->m_Offset = Yx2DVector(-1, 0);
    m_Font->m_Margins = YxRect(10, 0, 0, 0);
    Render("a", YxRect(0, 0, 100, 100), ZM_TEXT_CLIP_TO_DIMENSION);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    // The left margin puts the clip at 10 and the offset puts the pen at 9. The 2 pixels before
    // the ink bring it to 11, less the quarter pixel 10.75. That is inside the clip, so u has to
    // start at the glyph's own edge; clipping by the pen would shift it and stretch the image.
    EXPECT_FLOAT_EQ(Position(draws[0], 0).x, 10.75f);
    EXPECT_FLOAT_EQ(UV(draws[0], 0).x, m_Font->m_Table['a'].u + 0.25f / 64);
    EXPECT_FLOAT_EQ(UV(draws[0], 1).x, m_Font->m_Table['a'].u + 2 / 64.0f);
}

TEST_F(TextLayout, AShadowOfAlphaZeroDrawsNoShadowPass) {
    m_Font->m_Properties = ZM_FONT_SHADOW;
    // The shadow property stays set for both colours, so the alpha alone decides: zero leaves one
    // draw, 0x80 adds a second.
    for (ZMDWORD shadow : {0x00000000u, 0x80000000u}) {
        m_Font->m_ShadowColor = shadow;
        Render("ab", YxRect(0, 0, 100, 100));
        const auto draws = Draws();
        ASSERT_EQ(draws.size(), shadow ? 2u : 1u);
        // The shadow is drawn first so that the text covers it, and it lies 4 pixels to the right
        // of the text.
        if (shadow) {
            EXPECT_EQ(Color(draws[0], 0), shadow);
            EXPECT_FLOAT_EQ(Position(draws[0], 0).x, Position(draws[1], 0).x + 4);
        }
    }
}

TEST_F(TextLayout, TheCaretIsASpaceWideAtTheEndAndAsWideAsTheGlyphItPrecedes) {
    m_Font->m_CaretSize = 0.5f;
    // Character 8 marks the caret. Behind "ab" it stands at 2 * 4 = 8 and, with no glyph
    // following, takes the 4-pixel width of a space. The caret size of 0.5 yields 2, half the
    // glyph height.
    Render("ab\x08", YxRect(0, 0, 100, 100), ZM_TEXT_SHOW_CARET);
    auto carets = Draws(YXPRIMITIVE_TRIANGLEFAN);
    ASSERT_EQ(carets.size(), 1u);
    EXPECT_FLOAT_EQ(Position(carets[0], 0).x, 8);
    EXPECT_FLOAT_EQ(Position(carets[0], 2).x - Position(carets[0], 0).x, 4);
    EXPECT_FLOAT_EQ(Position(carets[0], 1).y, 2);
    EXPECT_EQ(Color(carets[0], 0), 0x80FFFFFFu);

    // Narrowing the b to 2 pixels tells the two rules apart, since at the normal width it would
    // match the space. The literal below is split because a hex escape swallows every hex digit
    // after it, and b is one.
    m_Font->m_Table['b'].width = 2 / 64.0f;
    Render("a\x08"
           "b",
           YxRect(0, 0, 100, 100), ZM_TEXT_SHOW_CARET);
    carets = Draws(YXPRIMITIVE_TRIANGLEFAN);
    ASSERT_EQ(carets.size(), 1u);
    EXPECT_FLOAT_EQ(Position(carets[0], 0).x, 4);
    EXPECT_FLOAT_EQ(Position(carets[0], 2).x - Position(carets[0], 0).x, 2);
    // The glyphs keep their own vertices.
    const auto glyphs = Draws();
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_FLOAT_EQ(Position(glyphs[0], 0).x, -0.25f);
    // The b still starts at pen 4, less the quarter pixel: the caret before it takes up no room in
    // the line.
    EXPECT_FLOAT_EQ(Position(glyphs[0], 4).x, 3.75f);
}

TEST_F(TextLayout, ResizingFitsTheEntityToTheWidestLine) {
    m_Font->m_Margins = YxRect(2, 2, 2, 2);
    m_Entity->SetRect(YxRect(10, 10, 200, 200));
    Render("abc\na", YxRect(10, 10, 200, 200), ZM_TEXT_RESIZE_HORIZONTALLY);
    Yx2DVector size;
    m_Entity->GetSize(size);
    // The widest line, "abc", is 3 * 4 = 12 pixels, and the margins of 2 are not added to the
    // size.
    EXPECT_FLOAT_EQ(size.x, 12);

    ZM3dEntity *entity = m_Kit.MakeEntity("plane");
    Render("abcd", YxRect(-1, -1, 1, 1), ZM_TEXT_RESIZE_HORIZONTALLY | ZM_TEXT_3D, 5, entity);
    YxVector scale;
    // Sixteen texels at 32 a unit are 0.5 units, and a plane reaching from -1 to 1 needs a scale
    // of half that, 0.25. The comparison is exact because EXPECT_FLOAT_EQ tolerates 4 units in the
    // last place, which at 0.25 is just the added FLT_EPSILON.
    entity->GetScale(&scale, FALSE);
    // Four characters of 4 texels, 32 texels a unit.
    EXPECT_EQ(scale.x, 0.25f + FLT_EPSILON);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->vertices.flags & 0xFFFF, 0x215u);
}

TEST_F(TextLayout, ACompiledTextKeepsItsFirstContentUntilTheFlagGoes) {
    Render("ab", YxRect(0, 0, 100, 100), ZM_TEXT_COMPILED);
    ASSERT_NE(m_Fonts->GetCompiledText(m_Entity->GetID()), nullptr);
    // The compiled text is found by the entity's ID and not by its content, so this draw still
    // shows "ab": 12 indices for two quads, beginning with the a. A caller who changes the text
    // has to drop the flag once.
    Render("xyz", YxRect(0, 0, 100, 100), ZM_TEXT_COMPILED);
    auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->vertices.indices.size(), 12u);
    EXPECT_FLOAT_EQ(UV(draws[0], 0).x, (97 % 16) / 16.0f + 0.25f / 64);
    // Drawing without the flag discards the compiled text and lays out the new one, three quads
    // with 18 indices.
    Render("xyz", YxRect(0, 0, 100, 100));
    EXPECT_EQ(m_Fonts->GetCompiledText(m_Entity->GetID()), nullptr);
    EXPECT_EQ(Draws()[0]->vertices.indices.size(), 18u);

    Render("ab", YxRect(0, 0, 100, 100), ZM_TEXT_COMPILED);
    EXPECT_EQ(m_Fonts->GetCompiledTextCount(), 1);
    // Destroying the entity must take its compiled text along. m_Entity dangles from here on, and
    // Render uses it by default, so this has to remain the last step.
    ZMDestroyObject(m_Entity);
    EXPECT_EQ(m_Fonts->GetCompiledTextCount(), 0);
}

TEST_F(TextLayout, LongLinesAndCompiledTextsDrawInBatchesThatSixteenBitIndicesReach) {
    // Four vertices a glyph make 80000, more than the 65536 a 16-bit index can address, so one
    // draw cannot hold the text.
    const std::string text(20000, 'a');
    for (ZMDWORD flags : {ZMDWORD(0), ZM_TEXT_COMPILED}) {
        Render(text.c_str(), YxRect(0, 0, 1e6f, 100), flags);
        // The first pass with the flag compiles the text and this one draws it from the stored
        // copy. Render clears the log, so only the second pass is checked.
        if (flags)
            Render(text.c_str(), YxRect(0, 0, 1e6f, 100), flags);
        const auto draws = Draws();
        ASSERT_EQ(draws.size(), 2u) << flags;
        EXPECT_EQ(draws[0]->vertices.indices.size(), size_t(6 * kMaxGlyphsPerDraw));
        EXPECT_EQ(draws[1]->vertices.indices.size(), size_t(6 * (20000 - kMaxGlyphsPerDraw)));
        for (const ZMRasterizerCall *draw : draws) {
            const auto &indices = draw->vertices.indices;
            // Indices start again at 0 in each batch. A draw of n quads ends with 4(n - 1) + 2 and
            // 4(n - 1) + 3, so the last but one is 4n - 2, for instance 6 with two quads. An
            // overflowing index would wrap around and miss this value.
            EXPECT_EQ(indices[indices.size() - 2], WORD(indices.size() / 6 * 4 - 2)) << flags;
        }
        // The second batch goes on where the first stopped.
        EXPECT_FLOAT_EQ(Position(draws[1], 0).x, 4.0f * kMaxGlyphsPerDraw - 0.25f) << flags;
    }
}

TEST_F(TextLayout, ScreenTextsDrawOneLineFromTheInnerCornerWithTheDebugSpacing) {
    // Unlike RenderText, this path treats the line feed as a glyph, giving 3 * 6 = 18 indices.
    // Each pen step is 4 - 2 = 2 pixels, so the second quad starts at 4.75 + 2 = 6.75.
    m_Fonts->DrawText(RC(), 1, "a\nb", Yx2DVector(5, 6), Yx2DVector(1, 1), 0xFFFFFFFF, 0xFF000000);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->vertices.indices.size(), 18u) << "the line feed is a glyph here";
    EXPECT_FLOAT_EQ(Position(draws[0], 0).x, 4.75f);
    EXPECT_FLOAT_EQ(Position(draws[0], 0).y, 6);
    // 4 pixels of advance, -3 of spacing rounded to -2 on the screen.
    EXPECT_FLOAT_EQ(Position(draws[0], 4).x, 6.75f);
}

TEST_F(TextLayout, ScreenRectanglesSwitchFogOffAroundTheirFanAndFramesUseTheirTwentyFourIndices) {
    RC()->SetState(YXRENDERSTATE_FOGENABLE, TRUE);
    // Cleared after fog is switched on, so the log holds only what the rectangle itself does.
    m_Kit.RasterizerLog()->Clear();
    ZMDrawScreenRectangle(RC(), 0xFF102030, nullptr, YxRect(1, 2, 3, 4), YxRect(0, 0, 1, 1), 0);
    const auto fans = Draws(YXPRIMITIVE_TRIANGLEFAN);
    ASSERT_EQ(fans.size(), 1u);
    EXPECT_EQ(fans[0]->vertices.flags & 0xFFFF, 0x214u);
    EXPECT_EQ(Color(fans[0], 2), 0xFF102030u);
    EXPECT_EQ(RC()->GetState(YXRENDERSTATE_FOGENABLE), DWORD(TRUE));
    bool fogOff = false;
    for (const ZMRasterizerCall &call : m_Kit.RasterizerLog()->GetCalls())
        fogOff = fogOff || (call.name == "SetRenderState" && call.args[0] == YXRENDERSTATE_FOGENABLE &&
                            call.args[1] == 0);
    EXPECT_TRUE(fogOff);
    m_Kit.RasterizerLog()->Clear();
    ZMDrawScreenFrame(RC(), 0xFF000000, nullptr, YxRect(0, 0, 10, 10), 2);
    const auto frames = Draws();
    ASSERT_EQ(frames.size(), 1u);
    // Vertices 0 to 3 and 4 to 7 form the two outlines of the frame, with n and n + 4 at the same
    // corner. Each side takes two triangles, the first 0, 5, 4 and 5, 0, 1; the last side closes
    // the ring back to 4 and 0. Four sides of 6 indices make the 24.
    EXPECT_EQ(frames[0]->vertices.indices,
              (std::vector<WORD>{0, 5, 4, 5, 0, 1, 5, 1, 2, 5, 2, 6, 6, 2, 3, 6, 3, 7, 7, 3, 4, 4, 3, 0}));
}

} // namespace
