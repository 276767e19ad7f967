/*
 * Checks how ZMSpriteText draws its text into its own image and keeps text, colours and font
 * through saves, loads and copies. Most drawing tests let a setter redraw the image, then read it
 * back pixel by pixel, either as a snapshot to compare or as the bounding box of the ink. The
 * checks depend on positions, differences and tolerances rather than on exact glyph shapes, which
 * vary with the fonts installed.
 */
#include "render/entities/ZMSpriteText.h"

#include "engine/persistence/ZMStateChunk.h"
#include "foundation/system/YxOperatingSystem.h"
#include "render/entities/tests/ZM2dEntityTestSupport.h"

#include <memory>

namespace {

// Where the text's ink lies in the current image: the pixels whose colour
// differs from the transparent colour (the background is that colour).
struct Ink {
    // The box starts inside out, so the first ink pixel replaces all four bounds. With no ink
    // right stays -1, which is what Any() tests; the other values mean nothing then. All bounds
    // are inclusive.
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;

    // Compares colours without the alpha byte, since a 16-bit image reads back with alpha 0xFF
    // while the transparent colour may have alpha 0.
    explicit Ink(ZMSpriteText *iText) {
        for (int y = 0; y < iText->GetHeight(); ++y)
            for (int x = 0; x < iText->GetWidth(); ++x)
                if ((iText->GetPixel(x, y) & 0xFFFFFF) != (iText->GetTransparentColor() & 0xFFFFFF)) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
    }
    BOOL Any() const { return right >= 0; }
    // The + 1 accounts for bottom being inclusive: ink on rows 4 to 9 covers 4.0 to 10.0 and its
    // centre is 7.0.
    float VCenter() const { return (top + bottom + 1) * 0.5f; }
};

class SpriteText : public ZM2dEntityFixture {
protected:
    ZMSpriteText *NewText(int iWidth, int iHeight) {
        ZMSpriteText *text = New<ZMSpriteText>(ZMCID_SPRITETEXT, "Text", YxRect(0, 0, 10, 10));
        EXPECT_TRUE(text->Create(iWidth, iHeight));
        text->SetFont("Arial", 14, 400, FALSE, FALSE);
        return text;
    }
    // Returns a copy, row by row, so a snapshot stays valid after the text redraws its image.
    std::vector<ZMDWORD> Pixels(ZMSpriteText *iText) {
        std::vector<ZMDWORD> pixels;
        for (int y = 0; y < iText->GetHeight(); ++y)
            for (int x = 0; x < iText->GetWidth(); ++x)
                pixels.push_back(iText->GetPixel(x, y));
        return pixels;
    }
};

} // namespace

TEST_F(SpriteText, WithoutAnImageNothingIsDrawnUntilOneExists) {
    ZMSpriteText *text = New<ZMSpriteText>(ZMCID_SPRITETEXT, "Text", YxRect(0, 0, 10, 10));
    EXPECT_TRUE(text->IsTransparent());
    EXPECT_FALSE(text->IsRatioOffset());
    EXPECT_EQ(text->GetAlign(), ZMSPRITETEXT_CENTER);
    text->SetText("Hello");
    EXPECT_FALSE(text->IsUpToDate());
    ASSERT_TRUE(text->Create(40, 20));
    EXPECT_FALSE(text->IsUpToDate()) << "Create draws nothing";
    Fore()->Render(m_RenderContext);
    EXPECT_TRUE(text->IsUpToDate()) << "the render redraws an out-of-date image";
    text->SetAlign(ZMSPRITETEXT_ALIGNMENT(ZMSPRITETEXT_RIGHT | ZMSPRITETEXT_VCENTER));
    EXPECT_EQ(text->GetAlign(), ZMSPRITETEXT_RIGHT | ZMSPRITETEXT_VCENTER) << "without the up-to-date bit";
}

TEST_F(SpriteText, WithBothTextsTheWideOneIsDrawn) {
    ZMSpriteText *text = NewText(80, 24);
    text->SetWideText(u"WWW");
    // Taken before the 8-bit text exists. Setting that text must then leave the image equal to
    // this snapshot, and removing the wide text must change it.
    const std::vector<ZMDWORD> wide = Pixels(text);
    text->SetText("ii");
    EXPECT_EQ(Pixels(text), wide);
    text->SetWideText(nullptr);
    EXPECT_NE(Pixels(text), wide) << "the 8-bit text once the wide one is gone";
    EXPECT_TRUE(Ink(text).Any());
}

TEST_F(SpriteText, InkFollowsTheAlignmentInsideTheImage) {
    for (int width : {90, 130}) {
        SCOPED_TRACE(width);
        ZMSpriteText *text = NewText(width, 40);
        text->SetText("Tundrel");
        const Ink centred(text);
        // Stops here if nothing was drawn, because the bounds of an empty box would make the
        // checks below meaningless.
        ASSERT_TRUE(centred.Any());
        EXPECT_GE(centred.left, 0);
        EXPECT_LT(centred.right, width);
        // At width 90 the middle of the ink must lie within 2 pixels of 45; the tolerance leaves
        // room for the blank margins around glyphs.
        EXPECT_NEAR((centred.left + centred.right + 1) * 0.5f, width * 0.5f, 2.0f);
        text->SetAlign(ZMSPRITETEXT_RIGHT);
        const Ink right(text);
        EXPECT_GE(right.right, width - 4) << "ink ends near the right edge";
        EXPECT_LT(right.right, width);
    }
    // Vertical centring: a taller image moves the ink by half the difference.
    float centres[2];
    // Heights 30 and 50 have their centres at 15 and 25, so the ink must move by 10. Comparing two
    // images cancels out where "Hg" sits within its own line.
    for (int i = 0; i < 2; ++i) {
        ZMSpriteText *text = NewText(90, 30 + 20 * i);
        text->SetAlign(ZMSPRITETEXT_VCENTER);
        text->SetText("Hg");
        centres[i] = Ink(text).VCenter();
    }
    EXPECT_NEAR(centres[1] - centres[0], 10.0f, 1.0f);
}

TEST_F(SpriteText, ASaveAndLoadKeepsTheTextColoursAndTheFontSize) {
    ZMSpriteText *text = NewText(60, 20);
    text->SetFont("Arial", 12, 700, TRUE, TRUE);
    text->SetText("Saved");
    text->SetTextColor(0xFF112233);
    text->SetBackgroundColor(0xFF445566);
    YxFontDesc original;
    // Reads back the font really obtained, so that later comparisons use its face name and height
    // and not the values requested.
    ASSERT_TRUE(YxGetFontInfo(text->GetFont(), original));
    ZMSpriteText *current = text;
    // The second round saves what the first one loaded. A size converted wrongly on each pass
    // would drift further here.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::unique_ptr<ZMStateChunk> chunk(current->Save(nullptr, 0));
        ASSERT_NE(chunk, nullptr);
        EXPECT_EQ(chunk->GetChunkClassID(), ZMCID_SPRITETEXT);
        chunk->StartRead();
        EXPECT_FALSE(chunk->SeekIdentifier(0x800000)) << "no pixels";
        ZMSpriteText *loaded = New<ZMSpriteText>(ZMCID_SPRITETEXT, "Loaded", YxRect());
        ASSERT_EQ(loaded->Load(chunk.get(), nullptr), ZMERR_OK);
        EXPECT_STREQ(loaded->GetText(), "Saved");
        EXPECT_EQ(loaded->GetTextColor(), 0xFF112233u);
        EXPECT_EQ(loaded->GetBackgroundColor(), 0xFF445566u);
        YxFontDesc font;
        ASSERT_TRUE(YxGetFontInfo(loaded->GetFont(), font));
        EXPECT_STREQ(font.faceName.CStr(), original.faceName.CStr());
        EXPECT_EQ(font.height, original.height) << "the size does not change from one load to the next";
        EXPECT_EQ(font.weight, 700);
        EXPECT_EQ(font.italic, 1);
        EXPECT_EQ(font.underline, 1);
        EXPECT_EQ(loaded->LockSurfacePtr(), nullptr) << "no pixels until an image is made";
        current = loaded;
    }
    EXPECT_EQ(text->Load(nullptr, nullptr), ZMERR_INVALIDPARAMETER);
}

TEST_F(SpriteText, ACopyHasAFontOfItsOwn) {
    ZMSpriteText *text = NewText(40, 20);
    text->SetText("Copy");
    ZMSpriteText *copy = static_cast<ZMSpriteText *>(Context().CopyObject(text));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetText(), "Copy");
    EXPECT_NE(copy->GetText(), text->GetText());
    ASSERT_NE(copy->GetFont(), nullptr);
    EXPECT_NE(copy->GetFont(), text->GetFont());
    // Destroying the source before the copy redraws shows that the copy uses its own font and text
    // and not those of the destroyed object.
    Context().DestroyObject(text);
    copy->SetText("Still");
    EXPECT_TRUE(Ink(copy).Any());
}

// With the image kept in a 16-bit stored format, the background is the
// transparent colour in that format and the text still draws.
TEST_F(SpriteText, TheBackgroundTakesTheTransparentColourInTheFormatKept) {
    ZMSpriteText *text = NewText(60, 20);
    ZMBitmapData &bitmap = text->GetBitmapData();
    bitmap.SetSystemCaching(ZMBITMAP_VIDEOSHADOW);
    bitmap.SetStoredFormat(_16_RGB565);
    // Green 0xF8 has its two lowest bits clear, so the six green bits of the 16-bit format hold it
    // without loss. The format has no alpha, so the pixels read back with alpha 0xFF.
    text->SetTransparentColor(0x0000F800);
    text->SetText("Hg");
    YxImageDesc desc;
    bitmap.GetImageDesc(desc);
    ASSERT_EQ(desc.BitsPerPixel, 16);
    // The four corners lie outside the centred ink, so they show the plain background.
    for (int x : {0, 59})
        for (int y : {0, 19})
            EXPECT_EQ(text->GetPixel(x, y), 0xFF00F800u) << x << "," << y;
    EXPECT_TRUE(Ink(text).Any());
}
