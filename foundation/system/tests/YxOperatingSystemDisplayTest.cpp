/*
 * Tests the window, font, text and bitmap helpers against the platform layer's window tree and
 * bitmaps held in memory. The window tests move a parent and its child and check the coordinates
 * that follow. The text tests judge a drawing by where its ink lies and how much there is, not by
 * exact glyph shapes. The bitmap tests carry known pixels from 32-bit images into bitmaps of three
 * bytes per pixel and back, watching line order and channel order.
 */
#include "foundation/system/YxOperatingSystem.h"

#include "platform/fonts/fonts.h"
#include "platform/testing/BitmapInk.h"
#include "platform/window/window.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// The helpers work on the window tree of the platform layer (its headless
// back end here): a top-level window and a child inside it.
class YxWindows : public ::testing::Test {
protected:
    void SetUp() override {
        m_Top = wnd::CreateNode("Main", "Tundrel", nullptr, nullptr, sys::Rect{100, 50, 420, 250}, 0);
        // The child's rectangle is relative to its parent: it sits 20 right and 10 down, and
        // measures 100 by 50.
        m_Child = wnd::CreateNode("Player", "", nullptr, m_Top, sys::Rect{20, 10, 120, 60}, 0);
        wnd::Show(m_Top, true);
        wnd::Show(m_Child, true);
    }
    // Only the top window is destroyed by name; the test that detaches the child puts it back
    // under the top window before it ends.
    void TearDown() override { wnd::DestroyNode(m_Top); }

    YxWindowHandle m_Top = nullptr;
    YxWindowHandle m_Child = nullptr;
};

TEST_F(YxWindows, MoveAndMapPoints) {
    ASSERT_TRUE(YxMoveWindow(m_Top, 10, 20, 640, 480, TRUE));
    YxRect rect;
    ASSERT_TRUE(YxGetWindowRect(m_Top, rect));
    EXPECT_EQ(rect.left, 10.0f);
    // The move takes a width and a height, while the rectangle holds edges: 20 + 480 = 500.
    EXPECT_EQ(rect.bottom, 500.0f);
    ASSERT_TRUE(YxGetWindowRect(m_Child, rect));
    // The child moved along with its parent: 10 + 20 = 30 across and 20 + 10 = 30 down.
    EXPECT_EQ(rect.left, 30.0f);
    EXPECT_EQ(rect.top, 30.0f);
    ASSERT_TRUE(YxGetClientRect(m_Child, rect));
    // Client coordinates start at the window's own corner, so right and bottom equal its width and
    // height.
    EXPECT_EQ(rect.right, 100.0f);
    EXPECT_EQ(rect.bottom, 50.0f);
    YxPoint point{35, 45};
    ASSERT_TRUE(YxScreenToClient(m_Child, point));
    // The child's corner is at 30, 30 on the screen, so 35, 45 becomes 5, 15; the next call maps
    // the same point back.
    EXPECT_EQ(point.x, 5);
    EXPECT_EQ(point.y, 15);
    ASSERT_TRUE(YxClientToScreen(m_Child, point));
    EXPECT_EQ(point.x, 35);
    // The innermost window wins: 35, 45 lies in both windows, 15, 25 only in the top one, and 5, 5
    // in neither.
    EXPECT_EQ(YxWindowFromPoint(YxPoint{35, 45}), m_Child);
    EXPECT_EQ(YxWindowFromPoint(YxPoint{15, 25}), m_Top);
    EXPECT_EQ(YxWindowFromPoint(YxPoint{5, 5}), nullptr);
}

TEST_F(YxWindows, ParentsChangeWithinTheTree) {
    EXPECT_EQ(YxGetParent(m_Child), m_Top);
    EXPECT_EQ(YxGetParent(m_Top), nullptr);
    // Refused, since it would close a loop in the tree; the child's parent is unchanged
    // afterwards, as the next call's result shows.
    EXPECT_EQ(YxSetParent(m_Top, m_Child), nullptr) << "a window inside itself";
    // The return value is the former parent, not the new one.
    EXPECT_EQ(YxSetParent(m_Child, nullptr), m_Top);
    EXPECT_EQ(YxGetParent(m_Child), nullptr);
    // A window without a parent hangs under the desktop: YxGetParent reports null for it, but the
    // desktop comes back here as the former parent.
    EXPECT_EQ(YxSetParent(m_Child, m_Top), wnd::GetDesktop());
    EXPECT_EQ(YxGetParent(m_Child), m_Top);
    // Without a display the box writes to standard error; the text is captured and dropped to keep
    // it out of the test output.
    testing::internal::CaptureStderr();
    EXPECT_EQ(YxMessageBox(m_Child, "Shown on its window's display", "Tundrel", sys::kMessageBoxOk),
              sys::kAnswerOk);
    testing::internal::GetCapturedStderr();
}

// ---------------------------------------------------------------------------
// Fonts and text

struct FontDeleter {
    // Fonts are released through YxDeleteFont, so a plain unique_ptr would not do.
    void operator()(fonts::Font *font) const { YxDeleteFont(font); }
};
using FontPtr = std::unique_ptr<fonts::Font, FontDeleter>;

// Members follow the byte order in the bitmap's memory: blue, green, red.
struct Pixel {
    uint8_t b, g, r;
    bool operator==(const Pixel &other) const { return b == other.b && g == other.g && r == other.r; }
};

// Three bytes make a pixel. The caller keeps x and y inside the bitmap.
Pixel At(const fonts::Bitmap &bitmap, int32_t x, int32_t y) {
    const uint8_t *p = bitmap.Line(y) + x * 3;
    return Pixel{p[0], p[1], p[2]};
}

class YxText : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests use the font and the
    // bitmap without checking them again.
    void SetUp() override {
        m_Font.reset(YxCreateFont("Arial", 12, 400, FALSE, FALSE));
        ASSERT_NE(m_Font, nullptr);
        ASSERT_TRUE(m_Bitmap.Create(200, 40));
    }
    FontPtr m_Font;
    fonts::Bitmap m_Bitmap;
};

TEST(YxFonts, PointSizesBecomePixelHeightsOfTheScreen) {
    struct Case {
        int points, height;
    } cases[] = {{9, -12}, {10, -13}, {11, -15}, {12, -16}, {24, -32}};
    // Heights are points * 96 / 72, rounded to the nearest: 10 gives 13.33 and so 13, 11 gives
    // 14.67 and so 15. The negative sign is the Windows convention for a character height.
    for (const Case &c : cases) {
        FontPtr font(YxCreateFont("Arial", c.points, 700, TRUE, FALSE));
        ASSERT_NE(font, nullptr);
        YxFontDesc desc;
        ASSERT_TRUE(YxGetFontInfo(font.get(), desc));
        EXPECT_STREQ(desc.faceName.CStr(), "Arial");
        EXPECT_EQ(desc.height, c.height) << c.points;
        EXPECT_EQ(desc.weight, 700);
        EXPECT_EQ(desc.italic, 1);
        EXPECT_EQ(desc.underline, 0);
    }
    YxFontDesc desc;
    EXPECT_FALSE(YxGetFontInfo(nullptr, desc));
    EXPECT_FALSE(YxDeleteFont(nullptr));
    EXPECT_FALSE(YxDeleteBitmap(nullptr));
    // The helper takes over the bitmap, so nothing is deleted here.
    EXPECT_TRUE(YxDeleteBitmap(new fonts::Bitmap));
}

TEST_F(YxText, InkFallsInsideTheRectangleOnly) {
    const YxRect rect(20, 8, 150, 34);
    ASSERT_TRUE(YxDrawText(m_Font.get(), &m_Bitmap, "Tundrel", rect, 0, 0x000000, 0xFFFFFF));
    Ink ink = InkOf(m_Bitmap);
    EXPECT_GT(ink.count, 30);
    // The limit is half of the 130 by 26 area, 1690 pixels, so a filled block cannot pass for
    // text.
    EXPECT_LT(ink.count, (rect.right - rect.left) * (rect.bottom - rect.top) / 2);
    EXPECT_GE(ink.left, rect.left);
    EXPECT_GE(ink.top, rect.top);
    EXPECT_LE(ink.right, rect.right);
    EXPECT_LE(ink.bottom, rect.bottom);
}

TEST_F(YxText, WideTextDrawsToo) {
    // The last letter lies outside ASCII and takes a single UTF-16 unit.
    ASSERT_TRUE(YxDrawTextW(m_Font.get(), &m_Bitmap, u"Caf\u00e9", YxRect(0, 0, 200, 40), 0, 0, 0xFFFFFF));
    EXPECT_GT(InkOf(m_Bitmap).count, 30);
}

TEST_F(YxText, FlagsPlaceTheText) {
    const YxRect rect(0, 0, 200, 40);
    // Each case pairs flags with a condition on the ink. The bitmap's centre is at 100, 20, and
    // the tolerances leave room for the shapes of the glyphs. Both 0x01 and 0x40 centre across.
    struct Case {
        DWORD flags;
        bool (*placed)(const Ink &);
        const char *where;
    } cases[] = {
        {0x00, [](const Ink &i) { return i.left < 20 && i.top < 15; }, "top left"},
        {0x01, [](const Ink &i) { return std::abs(i.CentreX() - 100) <= 8; }, "centred"},
        {0x40, [](const Ink &i) { return std::abs(i.CentreX() - 100) <= 8; }, "centred"},
        {0x04, [](const Ink &i) { return i.right > 180 && i.left > 100; }, "right"},
        {0x10, [](const Ink &i) { return i.bottom > 30; }, "bottom"},
        {0x20, [](const Ink &i) { return std::abs(i.CentreY() - 20) <= 6; }, "vertically centred"},
    };
    for (const Case &c : cases) {
        // Made anew for each case, so that ink from the case before is not measured.
        ASSERT_TRUE(m_Bitmap.Create(200, 40));
        ASSERT_TRUE(YxDrawText(m_Font.get(), &m_Bitmap, "Hi", rect, c.flags, 0, 0xFFFFFF));
        Ink ink = InkOf(m_Bitmap);
        // Without ink the bounds mean nothing, so the case stops here.
        ASSERT_GT(ink.count, 0);
        EXPECT_TRUE(c.placed(ink)) << c.where << ": ink " << ink.left << "," << ink.top << " - " << ink.right
                                   << "," << ink.bottom;
    }
}

TEST_F(YxText, ColoursIgnoreAlpha) {
    ASSERT_TRUE(YxDrawText(m_Font.get(), &m_Bitmap, "HHH", YxRect(0, 0, 200, 40), 0, 0x80102030, 0xFF00FF00));
    bool background = false, text = false;
    for (int32_t y = 0; y < m_Bitmap.height; ++y)
        for (int32_t x = 0; x < m_Bitmap.width; ++x) {
            // The background 0x80102030 is red 0x10, green 0x20 and blue 0x30, and Pixel lists
            // blue first. The comparison is exact, so a blend of the two colours does not count.
            background |= At(m_Bitmap, x, y) == Pixel{0x30, 0x20, 0x10};
            text |= At(m_Bitmap, x, y) == Pixel{0x00, 0xFF, 0x00};
        }
    EXPECT_TRUE(background);
    EXPECT_TRUE(text);
}

TEST_F(YxText, MissingPiecesAreRefused) {
    const YxRect rect(0, 0, 200, 40);
    EXPECT_FALSE(YxDrawText(nullptr, &m_Bitmap, "a", rect, 0, 0, 0xFFFFFF));
    EXPECT_FALSE(YxDrawText(m_Font.get(), nullptr, "a", rect, 0, 0, 0xFFFFFF));
    EXPECT_FALSE(YxDrawText(m_Font.get(), &m_Bitmap, nullptr, rect, 0, 0, 0xFFFFFF));
    EXPECT_FALSE(YxDrawTextW(m_Font.get(), &m_Bitmap, nullptr, rect, 0, 0, 0xFFFFFF));
    // None of the refused calls may have drawn anything.
    EXPECT_EQ(InkOf(m_Bitmap).count, 0);
}

// ---------------------------------------------------------------------------
// Bitmaps and images

// A 32-bit ARGB image in memory.
struct Image32 {
    // The description points into the vector's storage, so pixels must not be resized while desc
    // is in use, and a copied Image32 would still point at the original's pixels. Lines have no
    // padding.
    Image32(int width, int height) : pixels(size_t(width) * height) {
        YxPixelFormatToImageDesc(_32_ARGB8888, desc);
        desc.Width = width;
        desc.Height = height;
        desc.BytesPerLine = width * 4;
        desc.Image = reinterpret_cast<BYTE *>(pixels.data());
    }
    DWORD &At(int x, int y) { return pixels[size_t(y) * desc.Width + x]; }
    std::vector<DWORD> pixels;
    YxImageDesc desc;
};

TEST(YxBitmaps, ImagesGoIntoBitmapsTopLineFirstAndBack) {
    Image32 image(3, 2);
    // Six different colours in a 3 by 2 image make a flipped line order, a mirrored line or
    // swapped channels show up.
    const DWORD colours[2][3] = {{0xFF102030, 0xFF405060, 0xFF708090}, {0xFFA0B0C0, 0xFFD0E0F0, 0xFF010203}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.At(x, y) = colours[y][x];

    std::unique_ptr<fonts::Bitmap> bitmap(YxCreateBitmap(image.desc));
    ASSERT_NE(bitmap, nullptr);
    // The same bitmap comes back, so there is still one object and one owner.
    EXPECT_EQ(YxConvertToDIBSection(bitmap.get()), bitmap.get());
    // The BYTE casts keep the low eight bits: 0xFF102030 gives blue 0x30, then green 0x20 after a
    // shift by 8 and red 0x10 after 16.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(At(*bitmap, x, y),
                      (Pixel{BYTE(colours[y][x]), BYTE(colours[y][x] >> 8), BYTE(colours[y][x] >> 16)}))
                << x << "," << y;

    YxImageDesc copyDesc;
    // The copy is a new array that belongs to the caller, hence the array form of unique_ptr.
    std::unique_ptr<BYTE[]> copy(YxCopyBitmap(bitmap.get(), copyDesc));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copyDesc.Width, 3);
    EXPECT_EQ(copyDesc.Height, 2);
    EXPECT_EQ(copyDesc.BytesPerLine, 12);
    EXPECT_EQ(YxImageDescToPixelFormat(copyDesc), _32_ARGB8888);
    EXPECT_EQ(copyDesc.Image, copy.get());
    const DWORD *copied = reinterpret_cast<const DWORD *>(copy.get());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(copied[i] & 0xFFFFFF, colours[i / 3][i % 3] & 0xFFFFFF) << i;

    Image32 back(3, 2);
    ASSERT_TRUE(YxBitmapToImage(bitmap.get(), back.desc));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(back.pixels[i] & 0xFFFFFF, colours[i / 3][i % 3] & 0xFFFFFF) << i;
}

TEST(YxBitmaps, TextDrawnIntoAnImageStandsUpright) {
    Image32 image(120, 40);
    std::unique_ptr<fonts::Bitmap> bitmap(YxCreateBitmap(image.desc));
    ASSERT_NE(bitmap, nullptr);
    FontPtr font(YxCreateFont("Arial", 10, 400, FALSE, FALSE));
    ASSERT_TRUE(YxDrawText(font.get(), bitmap.get(), "Top", YxRect(0, 0, 120, 40), 0, 0, 0xFFFFFF));
    ASSERT_TRUE(YxBitmapToImage(bitmap.get(), image.desc));
    // With flags 0 the text sits at the top, so its ink must stay in the first 20 of 40 lines; a
    // copy with the lines reversed would put it in the lower half.
    int top = 0, bottom = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            if (image.At(x, y) & 0xFFFFFF)
                ++(y < 20 ? top : bottom);
    EXPECT_GT(top, 20);
    EXPECT_EQ(bottom, 0);
}

TEST(YxBitmaps, EmptyBitmapsAndImagesAreRefused) {
    Image32 empty(0, 0);
    EXPECT_EQ(YxCreateBitmap(empty.desc), nullptr);
    // A bitmap on which Create was never called has no pixels to copy.
    fonts::Bitmap none;
    YxImageDesc desc;
    EXPECT_EQ(YxCopyBitmap(&none, desc), nullptr);
    EXPECT_EQ(YxCopyBitmap(nullptr, desc), nullptr);
    EXPECT_FALSE(YxBitmapToImage(&none, desc));
    EXPECT_FALSE(YxBitmapToImage(nullptr, desc));
}

} // namespace
