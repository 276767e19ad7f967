/*
 * Checks image resizing, the resizing blit and normal-map conversion against pixel values worked
 * out by hand or recomputed in the test. Images are passed by their desc and read back through
 * Pixel, and many tests also ask OutsideUntouched whether the operation stayed within the image.
 * The resize expectations pin down exact rounding: channels are averaged separately, rows are
 * combined before columns, and fractions are cut off. Random images come from fixed seeds, so a
 * failure repeats.
 */
#include "foundation/images/YxResample.h"
#include "foundation/images/YxBlitter.h"
#include "foundation/testing/YxImageTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Writes row 0 from the left. The list must not hold more pixels than the image is wide, because
// nothing here stops at the edge.
void FillRow(TestImage &image, std::initializer_list<DWORD> pixels) {
    int x = 0;
    for (DWORD p : pixels)
        image.SetPixel(x++, 0, p);
}

TEST(YxResizeImage, WidensByLinearInterpolation) {
    TestImage src(_32_ARGB8888, 2, 1);
    FillRow(src, {0x10204080, 0x30406000});
    TestImage dst(_32_ARGB8888, 4, 1);
    YxResizeImage(src.desc, dst.desc);
    EXPECT_EQ(dst.Pixel(0, 0), 0x10204080u);
    // The x step is 2/4 = 0.5, so this pixel lies halfway between the two sources: 0x10 and 0x30
    // give 0x20, 0x80 and 0x00 give 0x40.
    EXPECT_EQ(dst.Pixel(1, 0), 0x20305040u);
    EXPECT_EQ(dst.Pixel(2, 0), 0x30406000u);
    // Position 1.5 has no right neighbour to blend with, so the last column repeats.
    EXPECT_EQ(dst.Pixel(3, 0), 0x30406000u);
    EXPECT_TRUE(dst.OutsideUntouched());
}

TEST(YxResizeImage, NarrowsByBoxFilter) {
    TestImage src(_32_ARGB8888, 4, 1);
    FillRow(src, {0x01020304, 0x03040506, 0xFF000010, 0xFE000011});
    TestImage dst(_32_ARGB8888, 2, 1);
    YxResizeImage(src.desc, dst.desc);
    // Each channel is averaged alone: (0x01 + 0x03) / 2 = 0x02 in the top byte, (0x04 + 0x06) / 2
    // = 0x05 in the lowest.
    EXPECT_EQ(dst.Pixel(0, 0), 0x02030405u);
    EXPECT_EQ(dst.Pixel(1, 0), 0xFE000010u); // means truncate
    EXPECT_TRUE(dst.OutsideUntouched());
}

TEST(YxResizeImage, BoxFilterWeighsPartlyCoveredPixels) {
    // 3 -> 2: each output covers one and a half pixels (x step 1.5).
    TestImage src(_32_ARGB8888, 3, 1);
    // Exact arithmetic would give 72 * 2/3 = 48 (0x30) and 312 * 2/3 = 208 (0xD0). The truncated
    // factor lands just below both, hence 0x2F and 0xCF.
    FillRow(src, {0x00000000, 0x00000090, 0x000000F0});
    TestImage dst(_32_ARGB8888, 2, 1);
    YxResizeImage(src.desc, dst.desc);
    // (0 * 1 + 0x90 * 0.5) * 2/3 and (0x90 * 0.5 + 0xF0 * 1) * 2/3, the sum and
    // the factor 2/3 truncated to 16.16 first.
    EXPECT_EQ(dst.Pixel(0, 0), 0x2Fu);
    EXPECT_EQ(dst.Pixel(1, 0), 0xCFu);
}

TEST(YxResizeImage, GrowsRowsAndRepeatsTheLastOne) {
    TestImage src(_32_ARGB8888, 2, 3);
    // Every channel of a pixel holds 0x20 * y + x, at most 0x41, so the multiplication carries
    // nothing from one channel into the next.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            src.SetPixel(x, y, 0x01010101u * (0x20 * y + x));
    TestImage dst(_32_ARGB8888, 2, 7);
    YxResizeImage(src.desc, dst.desc);
    EXPECT_TRUE(dst.OutsideUntouched());
    // y step 3/7: rows at 0, 3/7, 6/7, 9/7, 12/7 blend; 15/7 and 18/7 are past the last row.
    EXPECT_EQ(dst.Pixel(0, 0), src.Pixel(0, 0));
    // Row 2 lies at 6/7 between source rows 0 and 1, and 6/7 * 65536 truncates to 56173. The blend
    // is (1 * 9363 + 33 * 56173) >> 16 = 28.
    EXPECT_EQ(dst.Pixel(1, 2) & 0xFF, (0x01u * (65536 - 56173) + 0x21u * 56173) >> 16);
    for (int y = 5; y < 7; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(dst.Pixel(x, y), src.Pixel(x, 2));
}

TEST(YxResizeImage, SameSizeCopiesAndLargeShrinksDoNotOverflow) {
    std::mt19937 random(21);
    TestImage src(_32_ARGB8888, 5, 4, 8);
    src.FillRandom(random);
    // The last argument gives the destination a negative pitch, so its rows run through memory in
    // the opposite direction to the source's and a single block copy would turn the picture over.
    TestImage same(_32_ARGB8888, 5, 4, 2, true);
    YxResizeImage(src.desc, same.desc);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(same.Pixel(x, y), src.Pixel(x, y));
    EXPECT_TRUE(same.OutsideUntouched());

    // Hundreds of full-weight pixels summed into one; the truncated scale
    // factors of both passes cost a few units.
    TestImage wide(_32_ARGB8888, 700, 600);
    // 600 rows of 255 add up to 153000, more than the 65535 that the whole part of an unsigned
    // 32-bit 16.16 number can hold.
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 700; ++x)
            wide.SetPixel(x, y, 0xFFFFFFFF);
    TestImage one(_32_ARGB8888, 1, 1);
    YxResizeImage(wide.desc, one.desc);
    for (int shift = 0; shift < 32; shift += 8)
        EXPECT_GE((one.Pixel(0, 0) >> shift) & 0xFF, 0xFAu);
}

TEST(YxResizeImage, ShrinksAndGrowsEachAxisOnItsOwn) {
    std::mt19937 random(9);
    TestImage src(_32_ARGB8888, 4, 4);
    src.FillRandom(random);
    // Masking out each channel before adding keeps carries apart; the integer division truncates
    // as the resizer is expected to.
    auto mean = [](DWORD a, DWORD b) {
        DWORD out = 0;
        for (int s = 0; s < 32; s += 8)
            out |= ((((a >> s) & 0xFF) + ((b >> s) & 0xFF)) / 2) << s;
        return out;
    };
    TestImage half(_32_ARGB8888, 2, 2);
    YxResizeImage(src.desc, half.desc);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            // The vertical pairs must be averaged first because truncation makes the order matter.
            // With 1 over 1 on the left and 0 over 2 on the right, columns first gives 1 and 1, so
            // 1; rows first gives 0 and 1, so 0.
            const DWORD left = mean(src.Pixel(2 * i, 2 * j), src.Pixel(2 * i, 2 * j + 1));
            const DWORD right = mean(src.Pixel(2 * i + 1, 2 * j), src.Pixel(2 * i + 1, 2 * j + 1));
            EXPECT_EQ(half.Pixel(i, j), mean(left, right));
        }
    // Narrower and taller at once: rows blend, then columns pair up.
    TestImage tall(_32_ARGB8888, 2, 8);
    YxResizeImage(src.desc, tall.desc);
    EXPECT_EQ(tall.Pixel(0, 0), mean(src.Pixel(0, 0), src.Pixel(1, 0)));
    // The y step is 4/8 = 0.5, so output row 2 falls exactly on source row 1 and only the column
    // pair is averaged.
    EXPECT_EQ(tall.Pixel(1, 2), mean(src.Pixel(2, 1), src.Pixel(3, 1)));
    // Output row 7 lies at 3.5, past the last source row, which is therefore used unblended.
    EXPECT_EQ(tall.Pixel(1, 7), mean(src.Pixel(2, 3), src.Pixel(3, 3)));
    EXPECT_TRUE(tall.OutsideUntouched());
}

// Halving both sides is a box of two rows, then of two columns, each
// truncating: the mean of the row means, not the mean of the four pixels.
TEST(YxResizeImage, ExactHalvingAveragesRowsThenColumns) {
    auto half = [](DWORD a, DWORD b) {
        DWORD r = 0;
        for (int k = 0; k < 32; k += 8)
            r |= ((((a >> k) & 0xFF) + ((b >> k) & 0xFF)) >> 1) << k;
        return r;
    };
    std::mt19937 random(5);
    // The sources are 2, 6, 8 and 18 pixels wide, so the output widths include both a multiple of
    // four and others that are not.
    for (int width : {1, 3, 4, 9}) {
        for (bool negativePitch : {false, true}) {
            TestImage src(_32_ARGB8888, 2 * width, 6, 4, negativePitch);
            src.FillRandom(random);
            TestImage dst(_32_ARGB8888, width, 3);
            YxResizeImage(src.desc, dst.desc);
            EXPECT_TRUE(dst.OutsideUntouched());
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < width; ++x) {
                    // Left column 0 and 1, right column 1 and 2 give 0 and 1, and finally 0, where
                    // a single mean of the four would give 4 / 4 = 1.
                    DWORD left = half(src.Pixel(2 * x, 2 * y), src.Pixel(2 * x, 2 * y + 1));
                    DWORD right = half(src.Pixel(2 * x + 1, 2 * y), src.Pixel(2 * x + 1, 2 * y + 1));
                    ASSERT_EQ(dst.Pixel(x, y), half(left, right)) << width << " " << x << "," << y;
                }
        }
    }
}

TEST(YxResizeImage, RefusesImagesItCannotResize) {
    TestImage src(_32_ARGB8888, 4, 4);
    TestImage rgb16(_16_RGB565, 2, 2);
    TestImage empty(_32_ARGB8888, 0, 3);
    TestImage dst(_32_ARGB8888, 2, 2);
    YxResizeImage(rgb16.desc, dst.desc);
    YxResizeImage(empty.desc, dst.desc);
    YxResizeImage(src.desc, rgb16.desc);
    // Only this copy of the descriptor loses its pixel pointer; src keeps its own.
    YxImageDesc noPixels = src.desc;
    noPixels.Image = nullptr;
    YxResizeImage(noPixels, dst.desc);
    // Nothing refills dst between the calls, so its starting value of 0xCD bytes shows at once
    // that none of the three calls aimed at it changed this pixel.
    EXPECT_EQ(dst.Pixel(0, 0), 0xCDCDCDCDu);
    EXPECT_EQ(rgb16.Pixel(0, 0), 0xCDCDu);
}

// Going from 9x5 to 4x11 shrinks one axis and grows the other. The reference resizes in 32 bits
// and converts afterwards, so a direct blit that reduced the colour depth before blending could
// round differently.
TEST(YxBlitter, ResizingBlitEqualsResizeThenConvert) {
    std::mt19937 random(31);
    TestImage src(_32_ARGB8888, 9, 5);
    src.FillRandom(random);
    for (YX_PIXELFORMAT to : {_16_RGB565, _24_RGB888, _32_ARGB8888}) {
        TestImage resized(_32_ARGB8888, 4, 11);
        YxResizeImage(src.desc, resized.desc);
        TestImage expected(to, 4, 11), direct(to, 4, 11), flipped(to, 4, 11);
        YxBlitImage(resized.desc, expected.desc);
        YxBlitImage(src.desc, direct.desc);
        YxBlitImageFlipped(src.desc, flipped.desc);
        EXPECT_TRUE(direct.OutsideUntouched());
        EXPECT_TRUE(flipped.OutsideUntouched());
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 4; ++x) {
                EXPECT_EQ(direct.Pixel(x, y), expected.Pixel(x, y)) << to;
                // The flipped blit puts row y at 10 - y, the last of the 11 rows being 10.
                EXPECT_EQ(flipped.Pixel(x, 10 - y), expected.Pixel(x, y)) << to;
            }
    }
}

TEST(YxConvertToNormalMap, FlatImagePointsStraightUp) {
    TestImage image(_32_ARGB8888, 3, 3, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            image.SetPixel(x, y, 0x00000037);
    EXPECT_EQ(YxConvertToNormalMap(image.desc, 0xFF), 1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(image.Pixel(x, y), 0x378080FFu);
}

TEST(YxConvertToNormalMap, SlopesTiltTheNormal) {
    struct Case {
        DWORD mask;
        DWORD low, high; // left and right column
    };
    // The second case sets bits outside its mask in the low pixel, which must count as height 0.
    // With the full mask the top byte must not count either: 0xFF000000 is low and 0x00FFFFFF is
    // high.
    const Case cases[] = {{0xFF, 0x00, 0xFF}, {0xFF00, 0x00FF, 0xFF00}, {0xFFFFFFFF, 0xFF000000, 0x00FFFFFF}};
    for (const Case &c : cases) {
        TestImage image(_32_ARGB8888, 2, 2, 0);
        image.SetPixel(0, 0, c.low);
        image.SetPixel(1, 0, c.high);
        image.SetPixel(0, 1, c.low);
        image.SetPixel(1, 1, c.high);
        EXPECT_EQ(YxConvertToNormalMap(image.desc, c.mask), 1);
        // Rising to the right: dx = 1, k = 1/sqrt(2). The last pixel of the row
        // looks right into the next row's first pixel: dx = -1.
        EXPECT_EQ(image.Pixel(0, 0), 0x00D980D9u) << std::hex << c.mask;
        EXPECT_EQ(image.Pixel(1, 0), 0xFF2680D9u) << std::hex << c.mask;
        // The rows are identical, so y stays at 0x80, and the bottom row must come out the same
        // although no row follows it.
        EXPECT_EQ(image.Pixel(0, 1), image.Pixel(0, 0));
        EXPECT_EQ(image.Pixel(1, 1), image.Pixel(1, 0));
    }
}

TEST(YxConvertToNormalMap, RefusesOtherImagesAndKeepsSingleRows) {
    TestImage rgb16(_16_RGB565, 2, 2);
    EXPECT_EQ(YxConvertToNormalMap(rgb16.desc, 0xFF), 0);
    EXPECT_TRUE(rgb16.OutsideUntouched());
    EXPECT_EQ(rgb16.Pixel(0, 0), 0xCDCDu);

    TestImage line(_32_ARGB8888, 4, 1, 0);
    line.SetPixel(0, 0, 7);
    // A single row is reported as success, 1, yet its pixels stay as they were, whereas a wrong
    // format returns 0.
    EXPECT_EQ(YxConvertToNormalMap(line.desc, 0xFF), 1);
    EXPECT_EQ(line.Pixel(0, 0), 7u);
    EXPECT_TRUE(line.OutsideUntouched());
}

} // namespace
