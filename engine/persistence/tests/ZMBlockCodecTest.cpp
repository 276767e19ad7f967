/*
 * Checks the engine's block decoder against streams and planes made by the test encoder. A test
 * makes blocks of coefficients, by hand or from a generated plane, encodes them, decodes the
 * stream through the Decode wrapper and compares the samples with Reference or with values worked
 * out by hand. The quantiser table is checked first, since the other results rest on it. Damaged
 * streams must give size 0 and no plane.
 */
#include "BlockCodecTestEncoder.h"

#include "engine/persistence/ZMBlockCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace codectest;

namespace {

// Owns the plane the decoder allocated, which is released with delete[].
struct Decoded {
    int size = 0, width = 0, height = 0;
    std::unique_ptr<BYTE[]> plane;
};

Decoded Decode(const std::vector<BYTE> &iStream) {
    Decoded d;
    // Starts as null, so a decoder that sets nothing leaves the result without a plane.
    BYTE *plane = nullptr;
    d.size = ZMBlockCodec::Decode(iStream.data(), (int)iStream.size(), &plane, &d.width, &d.height);
    d.plane.reset(plane);
    return d;
}

std::vector<BYTE> TestPlane(int iWidth, int iHeight) {
    std::vector<BYTE> plane(iWidth * iHeight);
    // The fixed seed gives the same plane in each run. Values wrap at 256, which adds hard edges
    // to the slope and the noise.
    srand(7);
    for (int y = 0; y < iHeight; ++y)
        for (int x = 0; x < iWidth; ++x)
            plane[y * iWidth + x] = (BYTE)(x * 9 + y * 5 + rand() % 40);
    return plane;
}

void ExpectPlane(const Decoded &iDecoded, const std::vector<BYTE> &iExpected, int iTolerance,
                 const char *iWhat) {
    // The size must match before the loop, which indexes both planes by it. A failed ASSERT leaves
    // this helper only, and the calling test goes on.
    ASSERT_EQ(iDecoded.size, (int)iExpected.size()) << iWhat;
    ASSERT_TRUE(iDecoded.plane) << iWhat;
    for (size_t i = 0; i < iExpected.size(); ++i)
        ASSERT_LE(std::abs(iDecoded.plane[i] - iExpected[i]), iTolerance) << iWhat << " sample " << i;
}

} // namespace

TEST(ZMBlockCodec, QuantizerFollowsTheQuality) {
    int table[64];
    struct Case {
        int quality;
        int (*expected)(int base);
    };
    // At quality 0 the entries are 2 x base - 1, not 2 x base, because the scale constant falls
    // just short of doubling and the result is truncated.
    const Case cases[] = {
        {100, [](int) { return 1; }},
        {50, [](int b) { return b; }},
        {0, [](int b) { return 2 * b - 1; }},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(ZMBlockCodec::MakeQuantizer(c.quality, table));
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(table[i], c.expected(kLuminance[i])) << "quality " << c.quality << " entry " << i;
    }
    ASSERT_TRUE(ZMBlockCodec::MakeQuantizer(75, table));
    EXPECT_EQ(std::vector<int>(table, table + 64), Quantizer(75));
    EXPECT_FALSE(ZMBlockCodec::MakeQuantizer(101, table));
    EXPECT_FALSE(ZMBlockCodec::MakeQuantizer(-1, table));
}

TEST(ZMBlockCodec, DecodesPlanesOfAnIndependentEncoder) {
    struct Case {
        int width, height, quality;
    };
    // Sizes that are not multiples of 8 keep only the samples inside the plane.
    const Case cases[] = {{8, 8, 100}, {13, 10, 100}, {17, 3, 50}, {24, 16, 20}, {1, 1, 0}};
    for (const Case &c : cases) {
        std::vector<BYTE> original = TestPlane(c.width, c.height);
        // Stream and reference come from the same blocks, so a low quality such as 20 needs no
        // wider tolerance.
        std::vector<std::vector<int>> blocks = Quantise(original, c.width, c.height, c.quality);
        Decoded decoded = Decode(EncodeCoefficients(c.quality, c.width, c.height, blocks));
        EXPECT_EQ(decoded.width, c.width);
        EXPECT_EQ(decoded.height, c.height);
        std::string what =
            std::to_string(c.width) + "x" + std::to_string(c.height) + " q" + std::to_string(c.quality);
        // Rounding at exact halves may differ by one between two evaluations.
        ExpectPlane(decoded, Reference(blocks, c.width, c.height, c.quality), 1, what.c_str());
        // At quality 100 the quantiser is 1 throughout, so rounding is the only loss and the
        // decoded plane stays close to the samples it was made from.
        if (c.quality == 100)
            ExpectPlane(decoded, original, 3, (what + " against the original").c_str());
    }
}

TEST(ZMBlockCodec, ConstantBlocksDecodeExactly) {
    // DC 8 x (v - 128) over a quantiser of 16 at quality 50.
    std::vector<std::vector<int>> blocks(2, std::vector<int>(64, 0));
    blocks[0][0] = 4;  // 128 + 4 x 16 / 8 = 136
    blocks[1][0] = -8; // 128 - 8 x 16 / 8 = 112
    Decoded decoded = Decode(EncodeCoefficients(50, 16, 8, blocks));
    // Two blocks side by side: 16 x 8 samples.
    ASSERT_EQ(decoded.size, 128);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(decoded.plane[y * 16 + x], x < 8 ? 136 : 112) << x << "," << y;
}

TEST(ZMBlockCodec, ZeroRunsCrossBlockBoundaries) {
    // 63 zeros ending block 0 and the first zero of block 1 are coded as
    // four runs of 16: the last one starts in block 0 and ends in block 1.
    std::vector<std::vector<int>> blocks(2, std::vector<int>(64, 0));
    blocks[0][0] = 3;
    // Zig-zag position 1 is the first horizontal frequency and position 2 the first vertical one,
    // so the samples change along the row.
    blocks[1][1] = 5;
    blocks[1][2] = -2;
    Decoded decoded = Decode(EncodeCoefficients(100, 16, 8, blocks));
    ExpectPlane(decoded, Reference(blocks, 16, 8, 100), 1, "runs across blocks");
    EXPECT_NE(decoded.plane[8], decoded.plane[15]) << "block 1 has its horizontal gradient";
}

TEST(ZMBlockCodec, DamagedStreamsFailCleanly) {
    std::vector<std::vector<int>> blocks = Quantise(TestPlane(16, 16), 16, 16, 90);
    const std::vector<BYTE> good = EncodeCoefficients(90, 16, 16, blocks);
    // Shows that the stream decodes before it is damaged; otherwise the failures below would prove
    // nothing.
    ASSERT_EQ(Decode(good).size, 256);

    struct Case {
        const char *name;
        std::vector<BYTE> stream;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"header only", std::vector<BYTE>(good.begin(), good.begin() + 9)},
        {"cut in the last block", std::vector<BYTE>(good.begin(), good.end() - 12)},
        {"quality above 100", good},
        {"width 0", good},
        {"huge size, few bits", good},
    };
    // Byte 0 is the quality, bytes 1 to 4 the width and bytes 5 to 8 the height, lowest byte
    // first.
    cases[3].stream[0] = 101;
    for (int i = 1; i <= 4; ++i)
        cases[4].stream[i] = 0;
    // Clearing the low byte and setting the next to 0x40 gives 0x4000 = 16384 for both sides,
    // while the stream still codes 4 blocks.
    cases[5].stream[1] = cases[5].stream[5] = 0x00;
    cases[5].stream[2] = cases[5].stream[6] = 0x40; // 16384 x 16384 declared
    for (const Case &c : cases) {
        Decoded d = Decode(c.stream);
        EXPECT_EQ(d.size, 0) << c.name;
        EXPECT_FALSE(d.plane) << c.name;
    }
    std::vector<BYTE> wide = good;
    // The width 16 becomes 0x010001 = 65537. Cut to 16 bits it would be 1, so a decoder that drops
    // the high bytes would accept it.
    wide[1] = 0x01;
    wide[3] = 0x01; // 65537 wide
    EXPECT_EQ(Decode(wide).size, 0);
}
