/*
 * Blits small images with known or seeded random pixels and compares the results with values
 * worked out from the channel masks, with fixed words, or with a second blit that took another
 * route. TestImage supplies the pixels and the guard bytes around them, so a write outside the
 * rows shows up in OutsideUntouched. Channel and ExpectChannel turn a descriptor's masks into
 * expectations per channel, and IndexedTarget adds a guarded colour map for 8-bit destinations.
 * Two tests reach below the image calls: one switches a processor feature and rebuilds the
 * blitter's tables, the other calls the alpha routines straight from tables of its own.
 */
#include "foundation/images/YxBlitter.h"
#include "foundation/images/YxBlitRows.h"
#include "foundation/system/YxProcessor.h"
#include "foundation/testing/YxImageTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// One colour or alpha channel as its mask describes it. A format without the channel has mask 0
// and width 0, which the checks use to tell a missing channel from one whose value is 0.
struct Channel {
    DWORD mask;
    int shift;
    int width;

    explicit Channel(DWORD m) : mask(m), shift(YxGetBitShift(m)), width(YxGetBitCount(m)) {}
    DWORD Of(DWORD pixel) const { return (pixel & mask) >> shift; }
};

// The order red, green, blue, alpha is fixed: callers pair the channels of two formats by index.
std::vector<Channel> ChannelsOf(const YxImageDesc &desc) {
    return {Channel(desc.RedMask), Channel(desc.GreenMask), Channel(desc.BlueMask), Channel(desc.AlphaMask)};
}

YX_PIXELFORMAT Format(int f) {
    return static_cast<YX_PIXELFORMAT>(f);
}

// What every conversion between standard formats must give for one channel:
// the channels line up at their highest bit, narrowing keeps the top bits and
// widening from 1- and 2-byte pixels fills zeros; 3- and 4-byte pixels bring
// whatever bits lie below the channel, so only its top bits are known.
void ExpectChannel(const Channel &from, const Channel &to, DWORD src, DWORD dst, int srcBytes,
                   const char *what) {
    // A channel the destination lacks has no bits to compare.
    if (to.width == 0)
        return;
    const DWORD got = to.Of(dst);
    if (from.width == 0) {
        // With 3- and 4-byte sources the missing channel has no single right value: 24-bit RGB
        // into ARGB gives alpha 0xFF, while 32-bit RGB into ABGR passes on the unused top byte.
        // Only the small formats promise zero.
        if (srcBytes <= 2) {
            EXPECT_EQ(got, 0u) << what;
        }
        return;
    }
    const DWORD value = from.Of(src);
    if (from.width >= to.width) {
        // Narrowing drops low bits without rounding: 8-bit green 0x1C becomes 0x1C >> 2 = 7 in a
        // 6-bit channel.
        EXPECT_EQ(got, value >> (from.width - to.width)) << what;
    } else if (srcBytes <= 2) {
        // Widening shifts up and does not repeat the top bits, so 5-bit 31 becomes 31 << 3 = 248
        // and not 255.
        EXPECT_EQ(got, value << (to.width - from.width)) << what;
    } else {
        // The extra low bits are shifted out before comparing, as they may hold bits of a
        // neighbouring channel.
        EXPECT_EQ(got >> (to.width - from.width), value) << what;
    }
}

TEST(YxBlitter, EveryStandardPairConvertsChannelByChannelInsideTheDestination) {
    // The fixed seed yields the same number sequence in each run, so a failing pair can be
    // reproduced.
    std::mt19937 random(99);
    for (int a = 1; a <= YX_LAST_STANDARD_PIXELFORMAT; ++a) {
        for (int b = 1; b <= YX_LAST_STANDARD_PIXELFORMAT; ++b) {
            TestImage src(Format(a), 5, 3, 3);
            src.FillRandom(random);
            TestImage dst(Format(b), 5, 3, 5);
            YxBlitImage(src.desc, dst.desc);
            const std::string pair = std::to_string(a) + " -> " + std::to_string(b);
            // Stray writes are checked before the pixels, and an ASSERT ends the test, so a
            // routine that overruns its row is reported as that and not as a wrong colour.
            ASSERT_TRUE(dst.OutsideUntouched()) << pair;
            ASSERT_TRUE(src.OutsideUntouched()) << pair;
            const std::vector<Channel> from = ChannelsOf(src.desc);
            const std::vector<Channel> to = ChannelsOf(dst.desc);
            for (int y = 0; y < 3; ++y) {
                for (int x = 0; x < 5; ++x) {
                    const DWORD s = src.Pixel(x, y);
                    const DWORD d = dst.Pixel(x, y);
                    // Same layouts, and 32-bit ARGB into RGB, copy the pixels whole.
                    if (a == b || (a == _32_ARGB8888 && b == _32_RGB888)) {
                        ASSERT_EQ(d, s) << pair;
                        continue;
                    }
                    // The temporary string behind the label lives until the ExpectChannel call has
                    // returned, so passing its c_str() is valid.
                    for (int c = 0; c < 4; ++c)
                        ExpectChannel(from[c], to[c], s, d, src.BytesPerPixel(),
                                      (pair + " channel " + std::to_string(c)).c_str());
                }
            }
        }
    }
}

// True when none of the four channels of narrow is wider than its counterpart in wide, alpha
// included. Equal widths count as holding, so a format holds itself.
bool Holds(const YxImageDesc &wide, const YxImageDesc &narrow) {
    const std::vector<Channel> w = ChannelsOf(wide), n = ChannelsOf(narrow);
    for (int c = 0; c < 4; ++c)
        if (n[c].width > w[c].width)
            return false;
    return true;
}

TEST(YxBlitter, RoundTripsThroughEveryFormatThatLosesNoPrecision) {
    std::mt19937 random(5);
    int pairs = 0;
    for (int a = 1; a <= YX_LAST_STANDARD_PIXELFORMAT; ++a) {
        for (int b = 1; b <= YX_LAST_STANDARD_PIXELFORMAT; ++b) {
            // The middle image must hold the source, not the other way round: the way out may
            // widen channels, and the way back then cuts off just the bits that were added.
            TestImage src(Format(a), 7, 2), middle(Format(b), 7, 2), back(Format(a), 7, 2);
            if (!Holds(middle.desc, src.desc))
                continue;
            ++pairs;
            src.FillRandom(random);
            YxBlitImage(src.desc, middle.desc);
            YxBlitImage(middle.desc, back.desc);
            // Only the channels are compared, not whole pixels, because bits outside the masks
            // need not survive the trip.
            const std::vector<Channel> channels = ChannelsOf(src.desc);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 7; ++x)
                    for (const Channel &c : channels)
                        ASSERT_EQ(c.Of(back.Pixel(x, y)), c.Of(src.Pixel(x, y)))
                            << a << " -> " << b << " -> " << a;
        }
    }
    // Keeps the test from passing with hardly anything compared, should Holds turn down nearly all
    // pairs.
    EXPECT_GT(pairs, 40);
}

struct PixelCase {
    YX_PIXELFORMAT from;
    YX_PIXELFORMAT to;
    DWORD source;
    DWORD expected;
};

TEST(YxBlitter, ConvertsPixelsAsDocumented) {
    // The words can be traced by channel. 0x00081C08 into RGB565 gives red 8 >> 3 = 1, green 0x1C
    // >> 2 = 7, blue 1, so 0x0800 + 0x00E0 + 0x0001 = 0x08E1. 0xFF from RGB332 gives red 7 << 2 =
    // 28, green 7 << 3 = 56, blue 3 << 3 = 24, so 0xE000 + 0x0700 + 0x0018 = 0xE718.
    const PixelCase cases[] = {
        {_32_ARGB8888, _32_ARGB8888, 0x80123456, 0x80123456},
        {_32_ARGB8888, _32_RGB888, 0x80123456, 0x80123456}, // the alpha byte goes along
        {_24_RGB888, _32_ARGB8888, 0x123456, 0xFF123456},
        {_32_RGB888, _32_ARGB8888, 0x00123456, 0xFF123456},
        {_16_RGB565, _32_ARGB8888, 0xF800, 0x00F80000},     // red 31: low bits zero, no alpha
        {_32_RGB888, _32_ABGR8888, 0x7F123456, 0x7F563412}, // top byte becomes alpha
        {_32_RGB888, _16_ARGB1555, 0x80000000, 0x8000},     // bit 31 reaches the 1-bit alpha
        {_32_ARGB8888, _16_RGB565, 0xFFFFFFFF, 0xFFFF},
        {_32_ARGB8888, _16_RGB565, 0x00081C08, 0x08E1},
        {_32_ARGB8888, _16_ARGB1555, 0x80FF0000, 0xFC00},
        {_32_ARGB8888, _16_ARGB4444, 0xA1B2C3D4, 0xABCD},
        {_16_ARGB4444, _32_ARGB8888, 0xABCD, 0xA0B0C0D0},
        {_8_RGB332, _16_RGB565, 0xFF, 0xE718},
    };
    for (const PixelCase &c : cases) {
        TestImage src(c.from, 1, 1), dst(c.to, 1, 1);
        src.SetPixel(0, 0, c.source);
        YxBlitImage(src.desc, dst.desc);
        EXPECT_EQ(dst.Pixel(0, 0), c.expected) << c.from << " -> " << c.to << " of " << std::hex << c.source;
        EXPECT_TRUE(dst.OutsideUntouched());
    }
}

TEST(YxBlitter, HonoursNegativePitchesAndFlips) {
    std::mt19937 random(17);
    // The four destinations have pixels of 4, 2, 3 and 1 bytes, so row addressing is tried with
    // each pixel size.
    for (YX_PIXELFORMAT to : {_32_ARGB8888, _16_RGB565, _24_BGR888, _8_RGB332}) {
        TestImage src(_32_ARGB8888, 3, 4, 4, true);
        src.FillRandom(random);
        // The reference has an ordinary pitch and receives the same source. Pixel takes image
        // coordinates, so the other two must match it whatever order their rows have in memory.
        TestImage down(to, 3, 4, 2, true), reference(to, 3, 4), flipped(to, 3, 4);
        YxBlitImage(src.desc, down.desc);
        YxBlitImage(src.desc, reference.desc);
        YxBlitImageFlipped(src.desc, flipped.desc);
        EXPECT_TRUE(down.OutsideUntouched());
        EXPECT_TRUE(flipped.OutsideUntouched());
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 3; ++x) {
                EXPECT_EQ(down.Pixel(x, y), reference.Pixel(x, y));
                // Row y of the plain blit must turn up at row 3 - y of the four rows.
                EXPECT_EQ(flipped.Pixel(x, 3 - y), reference.Pixel(x, y));
            }
    }
}

TEST(YxBlitter, RefusesWhatItCannotConvert) {
    std::mt19937 random(2);
    TestImage argb(_32_ARGB8888, 4, 4);
    argb.FillRandom(random);

    TestImage compressed(_32_ARGB8888, 4, 4);
    // Only the descriptor changes to the compressed format; the buffer behind it stays that of a 4
    // x 4 image with 32 bits per pixel.
    YxPixelFormatToImageDesc(_DXT1, compressed.desc);
    TestImage fromDxt(_32_ARGB8888, 4, 4, 3);
    YxBlitImage(compressed.desc, fromDxt.desc);
    // Same format but different sizes: the blit must refuse instead of scaling or copying the part
    // that fits.
    TestImage small16(_16_RGB565, 2, 2), big16(_16_RGB565, 4, 4);
    small16.FillRandom(random);
    YxBlitImage(small16.desc, big16.desc);

    // The descriptor is copied, so each spoilt variant differs from the valid one in a single
    // field and argb itself stays usable.
    YxImageDesc noImage = argb.desc;
    noImage.Image = nullptr;
    // Four refused blits share this destination; a write by any of them would still be visible at
    // the end.
    TestImage untouched(_16_RGB565, 4, 4);
    YxBlitImage(noImage, untouched.desc);

    YxImageDesc shortRecord = argb.desc; // too short to hold its pixel pointer
    shortRecord.Size = 48;
    YxBlitImage(shortRecord, untouched.desc);
    YxImageDesc unknownRecord = argb.desc;
    unknownRecord.Size = 56;
    YxBlitImage(unknownRecord, untouched.desc);

    // A depth of 12 bits belongs to no pixel size the blitter handles, even with a mask filled in.
    TestImage odd(12, 4, 4);
    odd.desc.RedMask = 0xF00;
    YxBlitImage(odd.desc, untouched.desc);

    // Pixels nobody wrote still hold the fill byte 0xCD. The mask to 16 bits lets one check serve
    // both the 32-bit and the 16-bit images.
    for (const TestImage *image : {&fromDxt, &big16, &untouched}) {
        EXPECT_TRUE(image->OutsideUntouched());
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(image->Pixel(x, y) & 0xFFFF, 0xCDCDu);
    }
}

TEST(YxBlitter, PackedRoutinesMatchThePlainOnes) {
    // The feature bits and the blitter's tables outlive this test, so the starting state is kept
    // for putting back.
    const DWORD saved = YxGetProcessorFeatures();
    std::mt19937 random(8);
    for (YX_PIXELFORMAT to : {_16_RGB565, _16_RGB555, _16_ARGB1555, _16_ARGB4444}) {
        // The widths lie below, at and just past multiples of 8, so both full groups of pixels and
        // leftover ones are covered.
        for (int width : {1, 7, 8, 9, 16, 29}) {
            TestImage src(_32_ARGB8888, width, 2);
            src.FillRandom(random);
            TestImage plain(to, width, 2), packed(to, width, 2);
            // The first argument names bits to set, the second bits to clear. The rebuild has to
            // follow the change, as the tables hold routines chosen by the features at the time
            // they were built.
            YxModifyProcessorFeatures(0, YX_PROCESSOR_FEATURE_MMX);
            YxBlitter::Instance().RebuildOptimizedTables();
            YxBlitImage(src.desc, plain.desc);
            const YxBlitRow plainRow = YxBlitter::Instance().Tables().Special[_32_ARGB8888][to];
            YxModifyProcessorFeatures(YX_PROCESSOR_FEATURE_MMX, 0);
            YxBlitter::Instance().RebuildOptimizedTables();
            // Without a different routine in the table, the comparison below would set one routine
            // against itself and prove nothing.
            EXPECT_NE(YxBlitter::Instance().Tables().Special[_32_ARGB8888][to], plainRow);
            YxBlitImage(src.desc, packed.desc);
            EXPECT_TRUE(packed.OutsideUntouched());
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ(packed.Pixel(x, y), plain.Pixel(x, y))
                        << to << " width " << width << " x " << x;
        }
    }
    // Sets the saved bits and clears all others, then rebuilds so that the tables fit the restored
    // features.
    YxModifyProcessorFeatures(saved, ~saved);
    YxBlitter::Instance().RebuildOptimizedTables();
}

TEST(YxBlitter, WideSetAlphaRoutinesMatchThePlainOnes) {
    YxBlitTables plain, wide;
    YxFillBaseBlitRows(plain);
    // The wide table starts as a copy of the plain one's content and then gets the second set on
    // top; the order matters, since filling the base last could put the plain routines back.
    YxFillBaseBlitRows(wide);
    YxFillSecondBlitRows(wide);
    std::mt19937 random(4);
    // Three bytes are left out because there is no alpha routine for such pixels.
    for (int bytes : {1, 2, 4}) {
        for (int width = 0; width <= 17; ++width) {
            // Eight spare bytes follow the pixels. They take part in the comparison below, so a
            // wide routine that writes past the width where the plain one doesn't is caught.
            std::vector<BYTE> row(width * bytes + 8), a, b;
            for (BYTE &v : row)
                v = static_cast<BYTE>(random());
            a = b = row;
            YxBlitContext c;
            c.DestinationDesc.Width = width;
            c.DestinationDesc.AlphaMask = bytes == 1 ? 0xC0 : (bytes == 2 ? 0xF000 : 0xFF000000);
            c.InverseAlphaMask = ~c.DestinationDesc.AlphaMask;
            // Calling the routine directly means preparing the context by hand. The value must lie
            // within the mask: 0x40 for 1 byte, 0x5000 for 2 and 0x5A000000 for 4.
            c.AlphaValue = c.DestinationDesc.AlphaMask & 0x5A5A5A5A;
            c.Destination = a.data();
            plain.SetAlpha[bytes - 1](c);
            c.Destination = b.data();
            wide.SetAlpha[bytes - 1](c);
            EXPECT_EQ(a, b) << bytes << " bytes, width " << width;
        }
    }
}

TEST(YxBlitter, IndexedSourcesReadTheirMapMostSignificantBitsFirst) {
    // Entries of 4 bytes, ARGB order in memory: blue, green, red, alpha.
    const BYTE map4[4][4] = {{0x10, 0x20, 0x30, 0x40},
                             {0x11, 0x21, 0x31, 0x41},
                             {0x12, 0x22, 0x32, 0x42},
                             {0x13, 0x23, 0x33, 0x43}};
    const BYTE map3[4][3] = {{0x10, 0x20, 0x30}, {0x11, 0x21, 0x31}, {0x12, 0x22, 0x32}, {0x13, 0x23, 0x33}};
    struct Case {
        int bits;
        int entryBytes;
        BYTE packed; // first byte of the row
        int indices[8];
        int count;
    };
    // 0x1B is 00 01 10 11 in binary, giving indices 0, 1, 2, 3 from the top bits down; 0x31 gives
    // 3, then 1.
    const Case cases[] = {
        {8, 4, 0x02, {2}, 1},
        {8, 3, 0x03, {3}, 1},
        {4, 4, 0x31, {3, 1}, 2},
        {2, 4, 0x1B, {0, 1, 2, 3}, 4},
        {1, 3, 0xA5, {1, 0, 1, 0, 0, 1, 0, 1}, 8},
    };
    for (const Case &c : cases) {
        TestImage src(c.bits, c.count, 1);
        src.desc.BytesPerColorEntry = static_cast<short>(c.entryBytes);
        src.desc.ColorMapEntries = 4;
        src.desc.ColorMap = const_cast<BYTE *>(c.entryBytes == 4 ? &map4[0][0] : &map3[0][0]);
        // For an indexed image the masks describe the colour map's entries, not the pixels.
        // Three-byte entries have no alpha mask, and their pixels are expected with alpha 0.
        src.desc.RedMask = 0xFF0000;
        src.desc.GreenMask = 0xFF00;
        src.desc.BlueMask = 0xFF;
        src.desc.AlphaMask = c.entryBytes == 4 ? 0xFF000000 : 0;
        src.Row(0)[0] = c.packed;
        TestImage dst(_32_ARGB8888, c.count, 1);
        YxBlitImage(src.desc, dst.desc);
        for (int x = 0; x < c.count; ++x) {
            // Entry i is entry 0 with i added to each byte, so index 3 of the 4-byte map gives
            // 0x40302010 + 0x03030303 = 0x43332313.
            const int i = c.indices[x];
            const DWORD expected =
                c.entryBytes == 4 ? 0x40302010u + 0x01010101u * i : 0x302010u + 0x010101u * i;
            EXPECT_EQ(dst.Pixel(x, 0), expected) << c.bits << " bits, pixel " << x;
        }
    }
}

TEST(YxBlitter, IndicesPastTheColourMapGiveZero) {
    const BYTE map[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    TestImage src(8, 3, 1);
    src.desc.BytesPerColorEntry = 4;
    src.desc.ColorMapEntries = 2;
    src.desc.ColorMap = const_cast<BYTE *>(&map[0][0]);
    YxPixelFormatToImageDesc(_32_ARGB8888, src.desc);
    // The format call describes 32-bit pixels. Its masks are wanted for the map entries, but the
    // depth has to go back to 8 afterwards.
    src.desc.BitsPerPixel = 8;
    src.Row(0)[0] = 1;
    // Index 2 is the first one past the two entries and 255 the largest a byte can hold; index 1
    // before them shows that the last valid entry is still read.
    src.Row(0)[1] = 2;
    src.Row(0)[2] = 255;
    TestImage dst(_32_ARGB8888, 3, 1);
    YxBlitImage(src.desc, dst.desc);
    EXPECT_EQ(dst.Pixel(0, 0), 0x08070605u);
    EXPECT_EQ(dst.Pixel(1, 0), 0u);
    EXPECT_EQ(dst.Pixel(2, 0), 0u);
}

// An 8-bit destination with a map of `entries` entries of `entryBytes` bytes.
struct IndexedTarget {
    // The map gets 4 extra bytes and is filled with 0xEE, so both an untouched map and a write
    // past its end can be recognised. The descriptor points into the vector's storage, which
    // therefore must not be resized while the target is in use.
    IndexedTarget(int width, int height, int entries, int entryBytes)
        : image(8, width, height), map(static_cast<size_t>(entries) * entryBytes + 4, 0xEE) {
        image.desc.BytesPerColorEntry = static_cast<short>(entryBytes);
        image.desc.ColorMapEntries = static_cast<short>(entries);
        image.desc.ColorMap = map.data();
        image.desc.RedMask = image.desc.GreenMask = image.desc.BlueMask = image.desc.AlphaMask = 0xFF;
    }
    TestImage image;
    std::vector<BYTE> map;
};

TEST(YxBlitter, TrueColourIntoIndexedBuildsPaletteAndIndices) {
    // The colours fill blocks of 8 x 8 pixels in turn along rows and columns: pixel (17, 9) lies
    // in block (2, 1) and gets colour 3.
    const DWORD colours[4] = {0xFF102030, 0xFF80C040, 0xFFF0F0F0, 0xFF000000};
    TestImage src(_32_ARGB8888, 64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            src.SetPixel(x, y, colours[(x / 8 + y / 8) % 4]);
    IndexedTarget dst(64, 64, 256, 4);
    YxBlitImage(src.desc, dst.image.desc);
    EXPECT_TRUE(dst.image.OutsideUntouched());
    EXPECT_EQ(dst.map[1024], 0xEE); // nothing past the 256 entries
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const DWORD colour = colours[(x / 8 + y / 8) % 4];
            // The pixel is a palette number, so its entry starts at four times that value.
            const BYTE *entry = &dst.map[dst.image.Row(y)[x] * 4];
            // Entries hold red, green, blue in bytes 0, 1, 2.
            const int distance = abs(entry[0] - static_cast<int>((colour >> 16) & 0xFF)) +
                                 abs(entry[1] - static_cast<int>((colour >> 8) & 0xFF)) +
                                 abs(entry[2] - static_cast<int>(colour & 0xFF));
            // The palette is learnt from the pixels and not copied from them, so a small
            // difference, summed over the three components, is allowed.
            ASSERT_LE(distance, 6) << x << "," << y;
        }
    }
}

TEST(YxBlitter, IndexedDestinationsThatCannotBeServedStayAsTheyWere) {
    TestImage src(_32_ARGB8888, 8, 8);
    std::mt19937 random(1);
    src.FillRandom(random);

    // A map of 16 entries is too small for the 256-colour palette; the blit must leave it alone
    // and not write a shortened palette.
    IndexedTarget sixteen(8, 8, 16, 4);
    YxBlitImage(src.desc, sixteen.image.desc);
    for (BYTE b : sixteen.map)
        EXPECT_EQ(b, 0xEE);

    // Here the map would do, but the source has 3-byte pixels, which are not converted to indices.
    TestImage rgb24(_24_RGB888, 8, 8);
    rgb24.FillRandom(random);
    IndexedTarget from24(8, 8, 256, 4);
    YxBlitImage(rgb24.desc, from24.image.desc);
    for (BYTE b : from24.map)
        EXPECT_EQ(b, 0xEE);

    // Three-byte entries: the palette is built, no pixels are written.
    IndexedTarget threeBytes(8, 8, 256, 3);
    YxBlitImage(src.desc, threeBytes.image.desc);
    // Byte 766 is the middle byte of the last entry, so a change there shows that the palette was
    // written up to its end.
    EXPECT_NE(threeBytes.map[3 * 255 + 1], 0xEE);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(threeBytes.image.Row(y)[x], TestImage::kGuard);

    for (const IndexedTarget *t : {&sixteen, &from24, &threeBytes})
        EXPECT_TRUE(t->image.OutsideUntouched());
}

struct AlphaCase {
    YX_PIXELFORMAT format;
    BYTE alpha;
    DWORD before;
    DWORD after;
};

TEST(YxBlitter, SetsAlphaBitsOfEveryPixel) {
    // The alpha byte is moved to the channel's place and masked, so its low bits count, unlike in
    // blits, which keep the top bits. 0xAB becomes 0xB in a 4-bit channel, and 128 clears a 1-bit
    // channel because its lowest bit is 0.
    const AlphaCase cases[] = {
        {_16_ARGB4444, 0xAB, 0x1234, 0xB234}, {_16_ARGB1555, 128, 0xFFFF, 0x7FFF},
        {_16_ARGB1555, 255, 0x1234, 0x9234},  {_32_ARGB8888, 0x5C, 0x11223344, 0x5C223344},
        {_8_ARGB2222, 0x02, 0xFF, 0xBF},      {_32_RGBA8888, 0x77, 0x11223344, 0x11223377},
    };
    for (const AlphaCase &c : cases) {
        // None of the widths is a multiple of 4, so routines that take several pixels at once also
        // meet leftover ones.
        for (int width : {1, 3, 9, 17}) {
            TestImage image(c.format, width, 3);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < width; ++x)
                    image.SetPixel(x, y, c.before);
            YxSetImageAlpha(image.desc, c.alpha);
            EXPECT_TRUE(image.OutsideUntouched());
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ(image.Pixel(x, y), c.after) << c.format << " width " << width;
        }
    }
}

TEST(YxBlitter, SetAlphaLeavesImagesWithoutRoutine) {
    TestImage rgb24(_24_RGB888, 3, 2);
    // The mask is set by hand so that the 3-byte pixel size, not a missing alpha channel, is the
    // reason for leaving this image alone. The RGB565 image covers the missing channel.
    rgb24.desc.AlphaMask = 0xFF0000;
    TestImage noAlpha(_16_RGB565, 3, 2);
    for (TestImage *image : {&rgb24, &noAlpha}) {
        YxSetImageAlpha(image->desc, 0x12);
        YxSetImageAlphaArray(image->desc, std::vector<BYTE>(6, 0x34).data());
        EXPECT_TRUE(image->OutsideUntouched());
        EXPECT_EQ(image->Pixel(2, 1) & 0xFFFF, 0xCDCDu);
    }
}

TEST(YxBlitter, SetsAlphaFromAnArrayOfRowsOfWidthBytes) {
    TestImage image(_16_ARGB4444, 3, 2, 6);
    // The array is packed, so pixel (x, y) takes byte y * 3 + x whatever the image's pitch. Of the
    // last byte, 0xFC, only the low four bits fit: 0x0123 becomes 0xC123.
    const BYTE alphas[6] = {0x01, 0x02, 0x03, 0x0A, 0x0B, 0xFC};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.SetPixel(x, y, 0x0123);
    YxSetImageAlphaArray(image.desc, alphas);
    EXPECT_TRUE(image.OutsideUntouched());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(image.Pixel(x, y), 0x0123u | (alphas[y * 3 + x] & 0xFu) << 12);
}

TEST(YxBlitter, FieldBlitsConvertEveryRowOfTheField) {
    constexpr int kLines = 480;
    TestImage src(_32_ARGB8888, 4, kLines);
    for (int y = 0; y < kLines; ++y)
        for (int x = 0; x < 4; ++x)
            src.SetPixel(x, y, 0xFF000000u | y << 8 | x);
    // The source pixels carry their row number above the low byte, which holds the column. Row
    // numbers up to 479 need more than 8 bits, hence the 16-bit mask.
    auto sourceRowOf = [](const TestImage &image, int y) {
        return static_cast<int>((image.Pixel(0, y) >> 8) & 0xFFFF);
    };
    struct Case {
        bool flipped;
        int parity;
        int firstRow;
        int step;
    };
    // Parity 0 selects the odd source rows and parity 1 the even ones, flipped or not; flipping
    // only starts from the bottom. Flipped with parity 0, k = 3 comes from row 479 - 6 = 473.
    const Case cases[] = {
        {false, 0, 1, 2}, {false, 1, 0, 2}, {true, 0, kLines - 1, -2}, {true, 1, kLines - 2, -2}};
    for (const Case &c : cases) {
        TestImage half(_32_ARGB8888, 4, kLines / 2), full(_32_ARGB8888, 4, kLines);
        auto blit = c.flipped ? YxBlitImageFieldFlipped : YxBlitImageField;
        blit(src.desc, half.desc, c.parity);
        blit(src.desc, full.desc, c.parity);
        EXPECT_TRUE(half.OutsideUntouched());
        EXPECT_TRUE(full.OutsideUntouched());
        for (int k = 0; k < kLines / 2; ++k) {
            const int expected = c.firstRow + c.step * k;
            ASSERT_EQ(sourceRowOf(half, k), expected) << "flipped " << c.flipped << " parity " << c.parity;
            // A destination as high as the source gets each row of the field twice, one of half
            // the height gets it once.
            ASSERT_EQ(sourceRowOf(full, 2 * k), expected);
            ASSERT_EQ(sourceRowOf(full, 2 * k + 1), expected);
            // The last column is compared too, since the row number is read from the first one
            // only.
            ASSERT_EQ(half.Pixel(3, k), src.Pixel(3, expected));
        }
    }
}

TEST(YxBlitter, FieldBlitsStayInsideOddOrMismatchedImages) {
    TestImage src(_32_ARGB8888, 4, 5);
    std::mt19937 random(6);
    src.FillRandom(random);
    for (int parity : {0, 1}) {
        // From five source rows, heights 2 (5 / 2 rounded down) and 5 are accepted, while height 3
        // and width 3 fit neither case. New images for each parity keep the fill pattern
        // meaningful in the checks below.
        TestImage half(_16_RGB565, 4, 2), full(_16_RGB565, 4, 5), wrongWidth(_16_RGB565, 3, 5),
            wrongHeight(_16_RGB565, 4, 3);
        for (auto blit : {YxBlitImageField, YxBlitImageFieldFlipped}) {
            blit(src.desc, half.desc, parity);
            blit(src.desc, full.desc, parity);
            blit(src.desc, wrongWidth.desc, parity);
            blit(src.desc, wrongHeight.desc, parity);
        }
        for (const TestImage *image : {&half, &full, &wrongWidth, &wrongHeight})
            EXPECT_TRUE(image->OutsideUntouched());
        EXPECT_EQ(wrongWidth.Pixel(0, 0), 0xCDCDu);
        EXPECT_EQ(wrongHeight.Pixel(0, 0), 0xCDCDu);
        // The last row of the accepted half-height image must have been written, so the test can't
        // pass by refusing odd heights altogether.
        EXPECT_NE(half.Pixel(0, 1), 0xCDCDu);
    }
}

} // namespace
