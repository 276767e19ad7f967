/*
 * Checks the image helpers against expected values that are recomputed independently or written
 * out by hand. Halving is run twice through a parameterised fixture that switches a processor
 * feature bit, and its results are compared with a byte-by-byte reference average. The other tests
 * cover 16.16 fixed-point arithmetic, default colour masks, bump map conversion, normal-to-colour
 * packing, the sampling factor and integer ordering. Pixel memory belongs to vectors in the tests,
 * and descriptions merely point into them, so a vector must outlive its description and keep its
 * storage.
 */
#include "foundation/images/YxImageHelpers.h"
#include "foundation/system/YxProcessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// Fills pixels that the code under test must leave alone, so a stray write shows up as a changed
// value.
constexpr DWORD kSentinel = 0xDEADBEEF;

// Sizes the caller's vector and returns a description pointing into it. A pitch of 0 means tightly
// packed rows; a larger pitch leaves padding pixels at the end of each row. Resizing the vector
// beyond its capacity afterwards would leave desc.Image dangling.
YxImageDesc Image32(int width, int height, std::vector<DWORD> &pixels, int pitchPixels = 0) {
    if (pitchPixels == 0)
        pitchPixels = width;
    pixels.resize(static_cast<size_t>(pitchPixels) * height);
    YxImageDesc desc;
    YxPixelFormatToImageDesc(_32_ARGB8888, desc);
    desc.Width = width;
    desc.Height = height;
    // The pitch is counted in pixels here but stored in bytes, so 9 pixels become 36.
    desc.BytesPerLine = pitchPixels * 4;
    desc.Image = reinterpret_cast<BYTE *>(pixels.data());
    return desc;
}

// Average of n pixels computed byte by byte, truncating.
DWORD ReferenceAverage(std::initializer_list<DWORD> pixels) {
    DWORD result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        DWORD sum = 0;
        for (DWORD p : pixels)
            sum += (p >> shift) & 0xFF;
        // Four bytes add up to at most 1020, so the sum can't overflow. Dividing before the shift
        // drops the remainder inside its own byte: 1 + 2 + 3 + 4 gives 10 / 4 = 2.
        result |= (sum / static_cast<DWORD>(pixels.size())) << shift;
    }
    return result;
}

// Runs a test body on the plain path and then on the packed-integer path.
class ProcessorPaths : public ::testing::TestWithParam<bool> {
protected:
    // The feature bits are global state, so they are saved before being changed.
    void SetUp() override {
        m_Saved = YxGetProcessorFeatures();
        if (GetParam())
            YxModifyProcessorFeatures(YX_PROCESSOR_FEATURE_MMX, 0);
        else
            YxModifyProcessorFeatures(0, YX_PROCESSOR_FEATURE_MMX);
    }
    // Sets the saved bits and clears the others, which undoes SetUp whichever way it moved the bit
    // and keeps the choice from leaking into later tests.
    void TearDown() override { YxModifyProcessorFeatures(m_Saved, ~m_Saved); }

private:
    DWORD m_Saved = 0;
};

using YxHalveImage32Test = ProcessorPaths;

TEST_P(YxHalveImage32Test, AveragesBlocksAndPairsWithinThePackedDestination) {
    struct Size {
        int width, height, pitch;
    };
    // Mixes even and odd sides, single rows, single columns and padded rows. An odd last row or
    // column is dropped: 7x5 becomes 3x2.
    const Size sizes[] = {{2, 2, 2}, {7, 5, 9}, {16, 16, 16}, {9, 1, 9},
                          {1, 9, 3}, {3, 1, 3}, {1, 4, 8},    {5, 3, 5}};
    std::mt19937 random(1234);
    for (const Size &s : sizes) {
        std::vector<DWORD> pixels;
        YxImageDesc src = Image32(s.width, s.height, pixels, s.pitch);
        for (DWORD &p : pixels)
            p = random();
        const int w = s.width / 2, h = s.height / 2;
        // A side of one pixel halves to 0 but still yields one row or column, so 9x1 gives 4
        // pixels and 1x9 also gives 4.
        const int count = (w ? w : 1) * (h ? h : 1);
        // Four guard pixels follow the expected output.
        std::vector<DWORD> dst(count + 4, kSentinel);
        YxHalveImage32(src, reinterpret_cast<BYTE *>(dst.data()));

        auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * s.pitch + x]; };
        for (int k = 0; k < count; ++k) {
            DWORD expected;
            if (w == 0)
                expected = ReferenceAverage({at(0, 2 * k), at(0, 2 * k + 1)});
            else if (h == 0)
                expected = ReferenceAverage({at(2 * k, 0), at(2 * k + 1, 0)});
            else {
                // The destination is packed without the source pitch. For 7x5, k = 4 gives i = 1
                // and j = 1, the block whose top left source pixel is (2, 2).
                const int i = k % w, j = k / w;
                expected = ReferenceAverage(
                    {at(2 * i, 2 * j), at(2 * i + 1, 2 * j), at(2 * i, 2 * j + 1), at(2 * i + 1, 2 * j + 1)});
            }
            EXPECT_EQ(dst[k], expected) << s.width << "x" << s.height << " pixel " << k;
        }
        for (size_t k = count; k < dst.size(); ++k)
            EXPECT_EQ(dst[k], kSentinel) << s.width << "x" << s.height << " wrote past " << count;
    }
}

TEST_P(YxHalveImage32Test, TruncatesAndSkipsOnePixelImages) {
    std::vector<DWORD> pixels;
    YxImageDesc src = Image32(2, 2, pixels);
    // The list must stay at four values: a longer one could move the storage that src.Image points
    // to.
    pixels = {0x01, 0x02, 0x03, 0x04};
    DWORD out = kSentinel;
    YxHalveImage32(src, reinterpret_cast<BYTE *>(&out));
    EXPECT_EQ(out, 0x02u);

    // With one pixel there is neither a block nor a pair to average, so nothing may be written.
    src = Image32(1, 1, pixels);
    out = kSentinel;
    YxHalveImage32(src, reinterpret_cast<BYTE *>(&out));
    EXPECT_EQ(out, kSentinel);
}

INSTANTIATE_TEST_SUITE_P(Paths, YxHalveImage32Test, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "Packed" : "Plain";
                         });

TEST(YxFixed16, ArithmeticOnSixteenDotSixteen) {
    YxFixed16 half;
    // 3/2 is stored as 1.5 * 65536 = 98304. The scale calls use just the fraction or its
    // complement, both one half here, so 10 becomes 5 * 65536 = 327680.
    half.SetRatio(3, 2);
    EXPECT_EQ(half.Value(), 98304);
    EXPECT_EQ(half.IntegerPart(), 1);
    EXPECT_EQ(half.ScaleFraction(10), 327680);
    EXPECT_EQ(half.ScaleComplement(10), 327680);

    YxFixed16 negative;
    negative.SetRatio(-3, 2);
    EXPECT_EQ(negative.Value(), -98304);
    // The integer part rounds down, not towards zero: -1.5 gives -2.
    EXPECT_EQ(negative.IntegerPart(), -2);

    YxFixed16 quarter;
    quarter.SetRatio(1, 4);
    // The complement of 1/4 is 3/4, and 3/4 * 2 * 65536 = 98304.
    EXPECT_EQ(quarter.ScaleComplement(2), 98304);
    YxFixed16 sum;
    half.SumInto(sum, quarter);
    EXPECT_EQ(sum.Value(), 98304 + 16384);
    sum.Add(quarter);
    EXPECT_EQ(sum.Value(), 98304 + 2 * 16384);
    sum.SetInteger(-3);
    EXPECT_EQ(sum.Value(), -3 * 65536);
    EXPECT_EQ(sum.IntegerPart(), -3);
    sum.Clear();
    EXPECT_EQ(sum.Value(), 0);
}

TEST(YxFixed16, BlendsEachByteSeparately) {
    YxFixed16 f;
    f.SetRatio(1, 2);
    // The fraction weights the second colour: halfway between 0x10 and 0x50 is 0x30.
    EXPECT_EQ(f.Blend(0x10203040, 0x50607080), 0x30405060u);
    f.SetRatio(1, 4);
    // 0xFF * 3/4 truncates to 0xBF; no byte spills into its neighbour.
    EXPECT_EQ(f.Blend(0xFFFFFFFF, 0x00000000), 0xBFBFBFBFu);
    f.SetInteger(2);
    // Blending ignores the integer part, so a value of 2 has fraction 0 and returns the first
    // colour.
    EXPECT_EQ(f.Blend(0x01020304, 0xFFFFFFFF), 0x01020304u);
}

TEST(YxImageHelpers, PairHoldsTwoClearedDescriptions) {
    YxImageDescPair pair;
    for (const YxImageDesc *desc : {&pair.First, &pair.Second}) {
        EXPECT_EQ(desc->Size, 52);
        YxImageDesc cleared;
        EXPECT_EQ(memcmp(desc, &cleared, sizeof(cleared)), 0);
    }
}

TEST(YxImageHelpers, DefaultMasksByDepth) {
    struct Case {
        int bits;
        DWORD red, green, blue, alpha;
    };
    // The masks start as 1 to 4, so the 8 and 64 bit rows prove that those depths are left
    // unchanged.
    const Case cases[] = {{15, 0x7C00, 0x3E0, 0x1F, 0},
                          {16, 0x7C00, 0x3E0, 0x1F, 0},
                          {24, 0xFF0000, 0xFF00, 0xFF, 0},
                          {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
                          {8, 1, 2, 3, 4},
                          {64, 1, 2, 3, 4}};
    for (const Case &c : cases) {
        YxImageDesc desc;
        desc.BitsPerPixel = c.bits;
        desc.RedMask = 1;
        desc.GreenMask = 2;
        desc.BlueMask = 3;
        desc.AlphaMask = 4;
        YxSetDefaultMasks(desc);
        EXPECT_EQ(desc.RedMask, c.red) << c.bits;
        EXPECT_EQ(desc.GreenMask, c.green) << c.bits;
        EXPECT_EQ(desc.BlueMask, c.blue) << c.bits;
        EXPECT_EQ(desc.AlphaMask, c.alpha) << c.bits;
    }
}

TEST(YxImageHelpers, BumpMapFromWrappedNeighbours) {
    // Heights (lowest byte) of a 3x2 image; the upper bytes must be ignored.
    const BYTE heights[2][3] = {{0, 10, 30}, {1, 200, 5}};
    std::vector<DWORD> pixels;
    YxImageDesc desc = Image32(3, 2, pixels, 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            pixels[y * 4 + x] = 0xABCDEF00u | heights[y][x];
    pixels[3] = pixels[7] = kSentinel;

    EXPECT_EQ(YxConvertToBumpMap(desc), 1);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            // With two rows, both vertical neighbours wrap to the same row, so the vertical byte
            // is 0 throughout this image.
            const int up = (y + 1) % 2, down = (y + 1) % 2;
            const int left = (x + 2) % 3, right = (x + 1) % 3;
            const BYTE dark = heights[y][x] <= 1 ? 127 : 63;
            const BYTE vertical = static_cast<BYTE>(heights[up][x] - heights[down][x]);
            // Differences wrap to a byte. At (1, 0) the neighbours are 0 and 30, so -30 is stored
            // as 0xE2 and the pixel becomes 0x00E2003F.
            const BYTE horizontal = static_cast<BYTE>(heights[y][left] - heights[y][right]);
            const DWORD expected = dark | vertical << 8 | horizontal << 16;
            EXPECT_EQ(pixels[y * 4 + x], expected) << x << "," << y;
        }
    }
    EXPECT_EQ(pixels[3], kSentinel);
    EXPECT_EQ(pixels[7], kSentinel);
}

TEST(YxImageHelpers, BumpMapRefusesOtherImages) {
    std::vector<DWORD> pixels(4, 0x12345678);
    YxImageDesc desc = Image32(2, 2, pixels);
    desc.BitsPerPixel = 16;
    EXPECT_EQ(YxConvertToBumpMap(desc), 0);
    desc.BitsPerPixel = 32;
    // Two 32 bit pixels need 8 bytes, so a 4 byte row is too short; a negative pitch is refused as
    // well.
    desc.BytesPerLine = 4;
    EXPECT_EQ(YxConvertToBumpMap(desc), 0);
    desc.BytesPerLine = -8;
    EXPECT_EQ(YxConvertToBumpMap(desc), 0);
    for (DWORD p : pixels)
        EXPECT_EQ(p, 0x12345678u);
}

TEST(YxImageHelpers, NormalToColorAddsItsParts) {
    struct Case {
        YxVector normal;
        float height;
        DWORD expected;
    };
    // Components map to n * 127 + 128 and the height to h * 255, both truncated: -1 gives 0x01, 1
    // gives 0xFF and height 0.5 gives 0x7F. The parts are added without clamping.
    const Case cases[] = {
        {YxVector(0, 0, 1), 1.0f, 0xFF8080FF},
        {YxVector(-1, 1, 0), 0.5f, 0x7F01FF80},
        {YxVector(0, 0, 1.1f), 0.0f, 0x0080810B}, // blue 267 carries into green
        {YxVector(-0.5f, 0, 0), 0.0f, 0x00408080},
    };
    for (const Case &c : cases)
        EXPECT_EQ(YxNormalToColor(c.normal, c.height), c.expected) << std::hex << c.expected;
}

TEST(YxImageHelpers, SamplingFactorAndIntOrdering) {
    EXPECT_EQ(YxGetQuantizerSamplingFactor(), 15);
    YxSetQuantizerSamplingFactor(3);
    EXPECT_EQ(YxGetQuantizerSamplingFactor(), 3);
    // The factor persists between calls, so it goes back to the 15 that the first check expects.
    YxSetQuantizerSamplingFactor(15);

    const int a = -5, b = 7;
    EXPECT_TRUE(YxCompareInts(&a, &b));
    EXPECT_FALSE(YxCompareInts(&b, &a));
    // Equal values must compare false, as a strict ordering requires.
    EXPECT_FALSE(YxCompareInts(&a, &a));
}

} // namespace
