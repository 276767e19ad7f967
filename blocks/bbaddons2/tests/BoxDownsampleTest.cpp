// The block reductions against a per-channel average, on random images.

#include "blocks/bbaddons2/ZMBoxDownsample.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

struct Channel {
    int shift;
    int bits;
    // For 5 bits at shift 11 this is 0x1F << 11 = 0xF800. Zero bits give an empty mask.
    DWORD Mask() const { return ((1u << bits) - 1) << shift; }
};

struct Format {
    const char *name;
    int bitsPerPixel;
    Channel red, green, blue;
    // An alpha channel, which the reduction clears.
    Channel alpha;
    // Stated apart from the header's constants; a lower limit there would make the comparison at
    // this level fail.
    int maxLevel;
};

const Format kFormats[] = {
    {"8-8-8-8", 32, {16, 8}, {8, 8}, {0, 8}, {24, 8}, 4},
    {"5-6-5", 16, {11, 5}, {5, 6}, {0, 5}, {0, 0}, 3},
};

// desc points into the image's own vector. Putting a new list into pixels may move the storage,
// and desc.Image has to be set again after that.
template <class Pixel> struct Image {
    std::vector<Pixel> pixels;
    YxImageDesc desc;
    Image(const Format &iFormat, int iWidth, int iHeight) : pixels(size_t(iWidth * iHeight)) {
        desc.Width = iWidth;
        desc.Height = iHeight;
        // Lines follow each other without padding, which lets Average index pixels by Width.
        desc.BytesPerLine = iWidth * int(sizeof(Pixel));
        desc.BitsPerPixel = iFormat.bitsPerPixel;
        desc.RedMask = iFormat.red.Mask();
        desc.GreenMask = iFormat.green.Mask();
        desc.BlueMask = iFormat.blue.Mask();
        desc.AlphaMask = iFormat.alpha.bits ? iFormat.alpha.Mask() : 0;
        desc.Image = reinterpret_cast<BYTE *>(pixels.data());
    }
};

// Each colour channel's own average over the block, rounded down; alpha 0.
template <class Pixel>
Pixel Average(const Format &iFormat, const Image<Pixel> &iSource, int iX, int iY, int iSide) {
    DWORD result = 0;
    for (const Channel &c : {iFormat.red, iFormat.green, iFormat.blue}) {
        // Each channel is summed on its own, so nothing can carry into a neighbour; 256 pixels of
        // 255 give 65280, far inside a DWORD.
        DWORD sum = 0;
        for (int y = 0; y < iSide; ++y)
            for (int x = 0; x < iSide; ++x)
                sum += (iSource.pixels[size_t((iY * iSide + y) * iSource.desc.Width + iX * iSide + x)] >>
                        c.shift) &
                       ((1u << c.bits) - 1);
        // Whole-number division rounds down, as the shift in the reduction does.
        result |= (sum / DWORD(iSide * iSide)) << c.shift;
    }
    return Pixel(result);
}

template <class Pixel>
void CompareWithAverage(const Format &iFormat, void (*iReduce)(YxImageDesc &, const YxImageDesc &, int)) {
    // The fixed seed gives the same images in each run.
    std::mt19937 random(7);
    for (int level = 1; level <= iFormat.maxLevel; ++level) {
        SCOPED_TRACE(level);
        const int side = 1 << level;
        // Unequal sides make a mix-up of rows and columns visible.
        const int width = 5, height = 3;
        Image<Pixel> source(iFormat, width * side, height * side);
        // The alpha bits are random too, while Average leaves them 0, so the comparison also shows
        // that alpha is cleared.
        for (Pixel &p : source.pixels)
            p = Pixel(random());
        Image<Pixel> reduced(iFormat, width, height);
        iReduce(reduced.desc, source.desc, level);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(reduced.pixels[size_t(y * width + x)], Average(iFormat, source, x, y, side))
                    << x << "," << y;
    }
}

TEST(BoxDownsample, BothVariantsGiveEachChannelsAverage) {
    {
        SCOPED_TRACE(kFormats[0].name);
        CompareWithAverage<uint32_t>(kFormats[0], ZMBoxDownsample32);
    }
    SCOPED_TRACE(kFormats[1].name);
    CompareWithAverage<uint16_t>(kFormats[1], ZMBoxDownsample16);
}

// Each channel has 255 in one of the four pixels: 255 / 4 is 63, or 0x3F, rounded down.
TEST(BoxDownsample, RedBlackBlueGreenGiveOneQuarterGrey) {
    Image<uint32_t> source(kFormats[0], 2, 2);
    source.pixels = {0xFF0000, 0x000000, 0x0000FF, 0x00FF00};
    source.desc.Image = reinterpret_cast<BYTE *>(source.pixels.data());
    Image<uint32_t> reduced(kFormats[0], 1, 1);
    ZMBoxDownsample32(reduced.desc, source.desc, 1);
    EXPECT_EQ(reduced.pixels[0], 0x3F3F3Fu);
}

// A block is one pixel here: the colours pass unchanged, and the masks remove 0xFF and 0x80 from
// the top byte.
TEST(BoxDownsample, LevelZeroCopiesWithoutAlpha) {
    Image<uint32_t> source(kFormats[0], 2, 1);
    source.pixels = {0xFF123456, 0x80FFFFFF};
    source.desc.Image = reinterpret_cast<BYTE *>(source.pixels.data());
    Image<uint32_t> copy(kFormats[0], 2, 1);
    ZMBoxDownsample32(copy.desc, source.desc, 0);
    EXPECT_EQ(copy.pixels, (std::vector<uint32_t>{0x123456, 0xFFFFFF}));
}

// Levels past the largest would carry blue into red: they are clamped, and
// a destination larger than the source holds is filled only as far as it goes.
TEST(BoxDownsample, LevelsAndSizesAreKeptInBounds) {
    Image<uint32_t> source(kFormats[0], 16, 16);
    for (uint32_t &p : source.pixels)
        p = 0x0000FF;
    Image<uint32_t> reduced(kFormats[0], 4, 4);
    reduced.pixels.assign(16, 0xDEAD);
    // Level 9 becomes 4, and 16 / 16 leaves one block, so just pixel 0 is written and the others
    // keep 0xDEAD.
    ZMBoxDownsample32(reduced.desc, source.desc, 9);
    EXPECT_EQ(reduced.pixels[0], 0x0000FFu) << "level 4: 16 x 16 blocks";
    EXPECT_EQ(reduced.pixels[1], 0xDEADu) << "past the source";
    ZMBoxDownsample32(reduced.desc, source.desc, -3);
    // Index 5 is column 1 of row 1; it held 0xDEAD until this call copied the source's first 4 x 4
    // pixels.
    EXPECT_EQ(reduced.pixels[5], 0x0000FFu) << "level 0";

    Image<uint16_t> small(kFormats[1], 2, 2);
    small.pixels.assign(4, 0x001F);
    Image<uint16_t> one(kFormats[1], 1, 1);
    one.pixels[0] = 0xBEEF;
    // Level 8 becomes 3, and 2 / 8 gives 0 rows and columns, so 0xBEEF stays.
    ZMBoxDownsample16(one.desc, small.desc, 8);
    EXPECT_EQ(one.pixels[0], 0xBEEF) << "level 3 needs 8 x 8 pixels";
}

} // namespace
