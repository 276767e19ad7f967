/*
 * Checks the translation between pixel formats and image descriptions in both directions, along
 * with format names, mask arithmetic and the copy rules of the description record. A format is
 * expanded into depth, masks and flags, and the lookup has to find it again from those fields.
 * Formats that masks can't tell apart carry their own number in Flags. Descriptions are built on
 * the stack by small helpers, and several tests preset fields with odd values to show which ones a
 * call overwrites.
 */
#include "foundation/images/YxPixelFormat.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Fields without a parameter, such as the width and the image pointer, keep the cleared state the
// constructor gives them.
YxImageDesc DescOf(int bits, DWORD red, DWORD green, DWORD blue, DWORD alpha, DWORD flags = 0) {
    YxImageDesc desc;
    desc.BitsPerPixel = bits;
    desc.RedMask = red;
    desc.GreenMask = green;
    desc.BlueMask = blue;
    desc.AlphaMask = alpha;
    desc.Flags = flags;
    return desc;
}

TEST(YxPixelFormat, EveryFormatSurvivesTheRoundTripThroughADescription) {
    for (int f = 1; f < YX_PIXELFORMAT_COUNT; ++f) {
        YxImageDesc desc;
        YxPixelFormatToImageDesc(static_cast<YX_PIXELFORMAT>(f), desc);
        // Two formats share their masks with an earlier one, which the lookup finds first.
        int expected = f;
        if (f == _32_X8L8V8U8)
            expected = _32_BGR888;
        if (f == _32_RG_FLOAT16)
            expected = _32_V16U16;
        EXPECT_EQ(YxImageDescToPixelFormat(desc), expected) << "format " << f;
        // From _DXT1 upwards the format number itself is stored in Flags; below it Flags must be
        // 0.
        EXPECT_EQ(desc.Flags, f >= _DXT1 ? static_cast<DWORD>(f) : 0u) << "format " << f;
    }
}

TEST(YxPixelFormat, FillsDescriptionFromTable) {
    YxImageDesc desc;
    desc.Width = 7;
    // A stale flag must be replaced, while the width is not part of a format and must survive.
    desc.Flags = 99;
    YxPixelFormatToImageDesc(_16_ARGB4444, desc);
    EXPECT_EQ(desc.BitsPerPixel, 16);
    EXPECT_EQ(desc.RedMask, 0xF00u);
    EXPECT_EQ(desc.GreenMask, 0xF0u);
    EXPECT_EQ(desc.BlueMask, 0xFu);
    EXPECT_EQ(desc.AlphaMask, 0xF000u);
    EXPECT_EQ(desc.Flags, 0u);
    EXPECT_EQ(desc.Width, 7);

    YxPixelFormatToImageDesc(_DXT3, desc);
    EXPECT_EQ(desc.BitsPerPixel, 0);
    EXPECT_EQ(desc.RedMask | desc.GreenMask | desc.BlueMask | desc.AlphaMask, 0u);
    EXPECT_EQ(desc.Flags, 21u);
}

TEST(YxPixelFormat, UnknownFormatLeavesDescriptionAndOutOfRangeOnlyClearsFlags) {
    YxImageDesc desc = DescOf(16, 0xF800, 0x7E0, 0x1F, 0, 30);
    YxImageDesc before = desc;
    // An unknown format returns with the record untouched, byte for byte, including the old flag
    // 30. The out-of-range number 38 behaves differently: it clears Flags but keeps depth and
    // masks.
    YxPixelFormatToImageDesc(UNKNOWN_PF, desc);
    EXPECT_EQ(memcmp(&desc, &before, sizeof(desc)), 0);

    YxPixelFormatToImageDesc(static_cast<YX_PIXELFORMAT>(38), desc);
    EXPECT_EQ(desc.Flags, 0u);
    EXPECT_EQ(desc.BitsPerPixel, 16);
    EXPECT_EQ(desc.RedMask, 0xF800u);
}

struct LookupCase {
    YxImageDesc desc;
    YX_PIXELFORMAT expected;
};

TEST(YxPixelFormat, FindsFormatFromMasksThenFlags) {
    // Depth and masks are tried first and Flags serve as the fallback, so the last row stays
    // _24_RGB888 despite flag 21. The second row has valid 565 colour masks but an alpha mask that
    // doesn't fit, and is rejected. With 64 bits and no masks, flag 30 names a format while 5 and
    // 38 do not.
    const LookupCase cases[] = {
        {DescOf(32, 0xFF, 0xFF00, 0xFF0000, 0), _32_BGR888},
        {DescOf(16, 0xF800, 0x7E0, 0x1F, 0x8000), UNKNOWN_PF},
        {DescOf(0, 0, 0, 0, 0, 21), _DXT3},
        {DescOf(64, 0, 0, 0, 0, 30), _64_RGBA_FLOAT16},
        {DescOf(64, 0, 0, 0, 0, 5), UNKNOWN_PF},
        {DescOf(64, 0, 0, 0, 0, 38), UNKNOWN_PF},
        // Bump formats ignore the alpha mask.
        {DescOf(16, 0xFF, 0xFF00, 0, 0xF000), _16_V8U8},
        // Only the low 16 bits of the depth count.
        {DescOf(0x10000 + 24, 0xFF0000, 0xFF00, 0xFF, 0), _24_RGB888},
        {DescOf(24, 0xFF0000, 0xFF00, 0xFF, 0, 21), _24_RGB888},
    };
    for (const LookupCase &c : cases)
        EXPECT_EQ(YxImageDescToPixelFormat(c.desc), c.expected)
            << c.desc.BitsPerPixel << " " << std::hex << c.desc.RedMask << " flags " << c.desc.Flags;
}

// Rows are packed at the format's depth; a format without a bit count
// (none, compressed) gives rows of no bytes.
TEST(YxPixelFormat, MakesPackedImagesOfAFormat) {
    // Serves only as an address to compare; no pixel data is read through it here.
    BYTE pixel = 0;
    const struct {
        YX_PIXELFORMAT format;
        int width, bytesPerLine;
    } cases[] = {
        {_32_ARGB8888, 3, 12}, {_24_RGB888, 5, 15}, {_16_RGB565, 5, 10}, {_8_RGB332, 7, 7}, {_DXT1, 4, 0}};
    for (const auto &c : cases) {
        const YxImageDesc desc = YxMakeImageDesc(c.format, c.width, 2, &pixel);
        EXPECT_EQ(YxImageDescToPixelFormat(desc), c.format);
        EXPECT_EQ(desc.Width, c.width);
        EXPECT_EQ(desc.Height, 2);
        // Width times bytes per pixel without alignment padding: 5 pixels at 24 bits give 15, not
        // 16.
        EXPECT_EQ(desc.BytesPerLine, c.bytesPerLine) << YxPixelFormatToString(c.format);
        EXPECT_EQ(desc.Image, &pixel);
        EXPECT_EQ(desc.ColorMap, nullptr);
    }
    EXPECT_EQ(YxMakeImageDesc(_32_ARGB8888, 1, 1).Image, nullptr);
}

TEST(YxPixelFormat, NamesFormats) {
    EXPECT_STREQ(YxPixelFormatToString(UNKNOWN_PF), "");
    // The double and trailing spaces belong to the name, and the comparison is exact.
    EXPECT_STREQ(YxPixelFormatToString(_32_RGB888), "32 bits RGB  888 ");
    EXPECT_STREQ(YxPixelFormatToString(_8_RGB332), "8 bits RGB  332 ");
    EXPECT_STREQ(YxPixelFormatToString(_32_X8L8V8U8), "L8V8U8 BumpMap");
    EXPECT_STREQ(YxPixelFormatToString(_128_RGBA_FLOAT32), "128 Bits RGBA float32");
    EXPECT_STREQ(YxPixelFormatToString(_RESERVED_36), "");
    EXPECT_STREQ(YxPixelFormatToString(static_cast<YX_PIXELFORMAT>(38)), "");
    // Numbers outside the table, negative ones included, give an empty string and not a null
    // pointer, so callers can print the result directly.
    EXPECT_STREQ(YxPixelFormatToString(static_cast<YX_PIXELFORMAT>(-1)), "");
    for (int f = 1; f < YX_PIXELFORMAT_COUNT; ++f)
        EXPECT_LE(strlen(YxPixelFormatToString(static_cast<YX_PIXELFORMAT>(f))), 23u);
}

// The expected top is one past the highest bit of the lowest run of set bits, which equals shift
// plus count: 0xF800 has 5 bits from bit 11, so its top is 16.
struct MaskCase {
    DWORD mask;
    int count;
    int shift;
    int top;
};

TEST(YxPixelFormat, MaskHelpersLookAtTheLowestRun) {
    // 0x0F0F has two runs and only the lower one counts, giving 4 bits and not 8. An empty mask
    // gives 0 for all three helpers, and 0xFFFFFFFF reaches the full width of 32.
    const MaskCase cases[] = {
        {0, 0, 0, 0},      {0xF800, 5, 11, 16},     {0xFF000000, 8, 24, 32},
        {0x0F0F, 4, 0, 4}, {0xFFFFFFFF, 32, 0, 32}, {0x80000000, 1, 31, 32},
        {0x1, 1, 0, 1},    {0x7E0, 6, 5, 11},
    };
    for (const MaskCase &c : cases) {
        EXPECT_EQ(YxGetBitCount(c.mask), c.count) << std::hex << c.mask;
        EXPECT_EQ(YxGetBitShift(c.mask), c.shift) << std::hex << c.mask;
        EXPECT_EQ(YxGetMaskTop(c.mask), c.top) << std::hex << c.mask;
    }
    YxImageDesc desc = DescOf(16, 0x0F0F, 0x7E0, 0x1F, 0);
    int r, g, b, a;
    YxGetBitCounts(desc, r, g, b, a);
    EXPECT_EQ(r, 4);
    EXPECT_EQ(g, 6);
    EXPECT_EQ(b, 5);
    EXPECT_EQ(a, 0);
    YxGetBitShifts(desc, r, g, b, a);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g, 5);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(a, 0);
}

TEST(YxImageDesc, ConstructorClearsAllButSize) {
    YxImageDesc desc;
    EXPECT_EQ(desc.Size, 52);
    const BYTE *bytes = reinterpret_cast<const BYTE *>(&desc);
    // Starts at byte 4 because the first four bytes hold Size.
    for (int i = 4; i < 52; ++i)
        EXPECT_EQ(bytes[i], 0) << "byte " << i;
}

// Fills a record with a byte pattern, then sets its Size.
YxImageDesc Patterned(int size, BYTE fill) {
    YxImageDesc desc;
    // Size has to be set after the fill, which would otherwise overwrite it.
    memset(static_cast<void *>(&desc), fill, sizeof(desc));
    desc.Size = size;
    return desc;
}

TEST(YxImageDesc, AssignmentCopiesAsTheSourceSizeSays) {
    struct Case {
        int sourceSize;
        int copiedUpTo; // bytes of the target taken from the source
        BYTE rest;      // the target's bytes after that
    };
    // Up to 52, the source size limits the copy and the remaining bytes are cleared: size 40
    // copies bytes 4 to 39 and zeroes 40 to 51. Sizes of 4 or less, even negative ones, copy
    // nothing after Size and clear the rest. A size above 52 leaves the target's old 0xEE bytes in
    // place.
    const Case cases[] = {{52, 52, 0}, {40, 40, 0}, {4, 4, 0}, {0, 4, 0}, {-8, 4, 0}, {60, 4, 0xEE}};
    for (const Case &c : cases) {
        YxImageDesc source = Patterned(c.sourceSize, 0x5A);
        YxImageDesc target = Patterned(52, 0xEE);
        target = source;
        // The target keeps its own Size whatever the source claims.
        EXPECT_EQ(target.Size, 52);
        const BYTE *bytes = reinterpret_cast<const BYTE *>(&target);
        for (int i = 4; i < 52; ++i)
            EXPECT_EQ(bytes[i], i < c.copiedUpTo ? 0x5A : c.rest) << "size " << c.sourceSize << " byte " << i;
    }
}

} // namespace
