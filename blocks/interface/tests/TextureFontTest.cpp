/*
 * Checks how a texture font derives its character table from a texture and a grid, and which
 * filter states it sets for drawing. Most tests build a small texture in code, pass it through
 * Made to create the font, and compare table entries, which are fractions of the texture size.
 * Fixed fonts take whole cells, while the others are narrowed to the ink found by a pixel scan.
 * The filtering test uses the recording rasterizer instead and reads the states back from its call
 * log through StageState.
 */
#include "FontFixture.h"

#include "engine/testing/rasterizers/ZMRecordingRasterizer.h"
#include "rasterizers/common/ZMRasterizerTypes.h"

namespace {

// Creates a font and looks it up again by the index returned. The rectangle goes in by reference,
// so a caller sees any change the font manager makes to it.
ZMTextureFont *Made(FontWorld &iWorld, ZMTexture *iTexture, YxRect &ioRect, Yx2DVector iGrid, BOOL iFixed,
                    int iFirst = 0, float iSpace = 0.3f) {
    const int index =
        iWorld.Fonts().CreateTextureFont("F", iTexture, &ioRect, &iGrid, iFixed, iFirst, iSpace);
    return iWorld.Fonts().GetFont(index);
}

TEST(TextureFont, AnEmptyFontRectangleBecomesTheWholeTextureForTheCallerToo) {
    FontWorld world;
    // Left equals right, so the width is 0 and the rectangle counts as empty although it is 35
    // high.
    YxRect rect(5, 5, 5, 40);
    ZMTextureFont *font =
        Made(world, MakeTexture(world.Context(), "T", 64, 32), rect, Yx2DVector(8, 4), TRUE);
    ASSERT_NE(font, nullptr);
    EXPECT_FLOAT_EQ(rect.left, 0);
    EXPECT_FLOAT_EQ(rect.right, 64);
    EXPECT_FLOAT_EQ(rect.bottom, 32);
    EXPECT_FLOAT_EQ(font->m_FontRect.right, 64);
    // With 8 columns, code 9 is 1 * 8 + 1.
    EXPECT_FLOAT_EQ(font->m_Table[9].u, 1.0f / 8) << "code 9: row 1, column 1";
    EXPECT_FLOAT_EQ(font->m_Table[9].v, 1.0f / 4);
    EXPECT_FLOAT_EQ(font->m_Table[9].width, 1.0f / 8);
    EXPECT_FLOAT_EQ(font->m_Table[9].height, 1.0f / 4);
}

TEST(TextureFont, AGridPastCode255StopsThere) {
    FontWorld world;
    YxRect rect(0, 0, 64, 64);
    // 16 cells from code 250 would run to 265, but the table ends at 255, which is cell 5.
    ZMTextureFont *font =
        Made(world, MakeTexture(world.Context(), "T", 64, 64), rect, Yx2DVector(4, 4), TRUE, 250);
    ASSERT_NE(font, nullptr);
    EXPECT_FLOAT_EQ(font->m_Table[255].u, 0.25f) << "code 255: row 1, column 1";
    EXPECT_FLOAT_EQ(font->m_Table[255].v, 0.25f);
    // Wrapped codes 256, 257 and 261 would land on 0, 1 and 5 with a u of 0.5, 0.75 and 0.75, so a
    // u of 0 shows that nothing was written there.
    for (int code : {0, 1, 5})
        EXPECT_FLOAT_EQ(font->m_Table[code].u, 0) << "codes past 255 do not wrap to " << code;
}

TEST(TextureFont, APixelScanNarrowsGlyphsToTheirInk) {
    FontWorld world;
    // Two 8-pixel cells: the first inked in its columns 2 to 4, the second empty.
    ZMTexture *texture = MakeTexture(world.Context(), "T", 16, 8,
                                     [](int x, int) { return x >= 2 && x <= 4 ? 0x80FFFFFFu : 0x00FFFFFFu; });
    YxRect rect(0, 0, 16, 8);
    ZMTextureFont *font = Made(world, texture, rect, Yx2DVector(2, 1), FALSE, 65, 0.5f);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->m_State, ZMDWORD(ZM_FONTSTATE_MEASURED | ZM_FONTSTATE_READY));
    EXPECT_FLOAT_EQ(font->m_Table[65].u, 2.0f / 16) << "ink from the third column moves u by 2 texels";
    // The cell is half the texture. Two empty columns go on the left and three on the right, which
    // leaves the 3 inked texels of 16.
    EXPECT_FLOAT_EQ(font->m_Table[65].width, 0.5f - 2.0f / 16 - 3.0f / 16);
    EXPECT_FLOAT_EQ(font->m_Table[66].u, 0.5f);
    EXPECT_FLOAT_EQ(font->m_Table[66].width, 0.5f * 0.5f) << "an empty cell is space width x cell width";
}

TEST(TextureFont, AColourKeyedTextureIsMeasuredAgainstItsKey) {
    FontWorld world;
    // Every pixel opaque; only column 5 differs from the key colour.
    ZMTexture *texture = MakeTexture(world.Context(), "T", 8, 8,
                                     [](int x, int) { return x == 5 ? 0xFFFF0000u : 0xFF000000u; });
    // The key must be set before Made runs, because the glyphs are measured while the font is
    // created. By alpha alone the whole cell would count as ink.
    texture->GetBitmapData().SetTransparentColor(0xFF000000);
    texture->GetBitmapData().SetTransparent(TRUE);
    YxRect rect(0, 0, 8, 8);
    ZMTextureFont *font = Made(world, texture, rect, Yx2DVector(1, 1), FALSE, 65);
    ASSERT_NE(font, nullptr);
    EXPECT_FLOAT_EQ(font->m_Table[65].u, 5.0f / 8);
    EXPECT_FLOAT_EQ(font->m_Table[65].width, 1.0f / 8);
}

TEST(TextureFont, AFontWhoseTextureIsGoneIsNotReady) {
    FontWorld world;
    ZMTextureFont font(&world.Fonts(), &world.Context(), "lost");
    font.BuildCharacterTable();
    EXPECT_FALSE(font.IsReady());
    ZMTexture *texture = MakeTexture(world.Context(), "T", 8, 8);
    // The font holds the texture by its ID, so destroying the texture below leaves the font with
    // an ID and no texture behind it.
    font.m_Texture = texture->GetID();
    font.m_Grid = Yx2DVector(1, 1);
    font.m_FontRect = YxRect(0, 0, 8, 8);
    font.m_State = ZM_FONTSTATE_FIXED;
    world.Context().DestroyObject(texture);
    font.BuildCharacterTable();
    EXPECT_FALSE(font.IsReady());
}

// Returns the value of the last matching call for stage 0, since a later call overrides an earlier
// one. 0xDEAD comes back when the state was never set, which matches no expected filter.
DWORD StageState(FontWorld &iWorld, DWORD iState) {
    DWORD value = 0xDEAD;
    for (const ZMRasterizerCall &call : iWorld.Kit().RasterizerLog()->GetCalls())
        if (call.name == "SetTextureStageState" && call.args[0] == 0 && call.args[1] == iState)
            value = call.args[2];
    return value;
}

TEST(TextureFont, FilteringFollowsTheDisableFilterPropertyAndTheMipmaps) {
    const struct {
        ZMDWORD properties;
        int mipmaps;
        DWORD minification, magnification;
    } cases[] = {
        {ZM_FONT_DISABLE_FILTER, -1, YXTEXTUREFILTER_NEAREST, YXTEXTUREFILTER_NEAREST},
        {0, 0, YXTEXTUREFILTER_LINEAR, YXTEXTUREFILTER_LINEAR},
        {0, -1, YXTEXTUREFILTER_LINEARMIPLINEAR, YXTEXTUREFILTER_LINEAR},
    };
    for (const auto &c : cases) {
        // Each case gets its own world, so no texture, font or recorded state carries over from
        // the one before.
        FontWorld world(ZMBlockTestRender::Recording);
        ZMTexture *texture = MakeTexture(world.Context(), "T", 16, 16);
        texture->UseMipmap(c.mipmaps);
        YxRect rect(0, 0, 16, 16);
        ZMTextureFont *font = Made(world, texture, rect, Yx2DVector(2, 2), TRUE);
        ASSERT_NE(font, nullptr);
        font->m_Properties = c.properties;
        // Cleared after the setup, so that only calls made by SetRenderStates are counted.
        world.Kit().RasterizerLog()->Clear();
        font->SetRenderStates(world.Kit().RenderContext(), 0);
        EXPECT_EQ(StageState(world, YXTSS_MINFILTER), c.minification) << c.properties << " " << c.mipmaps;
        EXPECT_EQ(StageState(world, YXTSS_MAGFILTER), c.magnification) << c.properties << " " << c.mipmaps;
    }
}

} // namespace
