// The pixel routines against a numpy reference on seeded random images, the
// packed forms against the scalar forms of the same arithmetic, and the
// cases whose result is known by hand.

#include "blocks/bbaddons/ZMTextureFilters.h"
#include "foundation/system/YxProcessor.h"
#include "platform/testing/PythonOracle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using BBAddons::kFeatureMMX;
using BBAddons::kFeatureSSE2;

// Reads: operation, width, height, its numbers, then the images. Prints the
// resulting pixels.
constexpr const char *kReference = R"(
import sys
import numpy as np
data = sys.stdin.read().split()
op, w, h = data[0], int(data[1]), int(data[2])
rest = data[3:]
def image(i):
    return np.array([int(v) for v in rest[i * w * h:(i + 1) * w * h]], dtype=np.int64).reshape(h, w)
def channels(img):
    return [(img >> s) & 255 for s in (0, 8, 16, 24)]
def pack(chs):
    out = np.zeros_like(chs[0])
    for c, s in zip(chs, (0, 8, 16, 24)):
        out |= np.asarray(c, dtype=np.int64) << s
    return out
def trunc_div(a, b):
    q = np.abs(a) // abs(b)
    return np.where((a < 0) != (b < 0), -q, q)
if op == 'blend':
    f = np.float32(rest[0]); rest = rest[1:]
    a = int(np.trunc(f * np.float32(256))); b = int(np.trunc((np.float32(1) - f) * np.float32(256)))
    x, y = channels(image(0)), channels(image(1))
    result = pack([np.minimum(np.minimum(((p * b) & 0xFFFF) + ((q * a) & 0xFFFF), 65535) >> 8, 255)
                   for p, q in zip(x, y)])
elif op in ('water', 'wide'):
    border, damping = int(rest[0]), int(rest[1]); rest = rest[2:]
    cur, prev = channels(image(0)), channels(image(1))
    out = []
    for c, p, bc in zip(cur, prev, channels(np.array([border]))):
        pad = np.pad(c, 1, constant_values=int(bc[0]))
        l, r = pad[1:-1, :-2], pad[1:-1, 2:]
        u, d = pad[:-2, 1:-1], pad[2:, 1:-1]
        s = (l + r + u + d) >> 2
        if op == 'wide':
            s[1:-1] = ((((u + d + 1) >> 1) + ((l + r + 1) >> 1)) >> 1)[1:-1]
        v = np.maximum(2 * s - p, 0)
        if 0 <= damping < 16:
            v = v - (v >> damping)
        out.append(np.minimum(v, 255))
    result = pack(out)
else:
    k = np.array([int(v) for v in rest[:9]], dtype=np.int64); scale = int(rest[9]); rest = rest[10:]
    if scale == 0:
        scale = int(k.sum()) or 1
    if op == 'packed':
        wts = trunc_div(k * 256, scale)
        wts = ((wts + 32768) % 65536) - 32768
    out = []
    for c in channels(image(0)):
        pad = np.pad(c, 1, mode='edge')
        t = np.zeros_like(c)
        for i in range(9):
            dy, dx = i // 3, i % 3
            t = t + (wts[i] if op == 'packed' else k[i]) * pad[dy:dy + h, dx:dx + w]
        if op == 'packed':
            t = np.clip(t >> 8, -32768, 32767)
        else:
            t = trunc_div(t, scale)
        out.append(np.clip(t, 0, 255))
    result = pack(out)
print(' '.join(str(v) for v in result.flatten()))
)";

// Takes the raw output of mt19937, whose sequence the C++ standard fixes for a given seed, so a
// failing image can be made again on another platform. All 32 bits are random, which fills the
// four channels alike.
std::vector<DWORD> RandomImage(int iCount, unsigned iSeed) {
    std::mt19937 random(iSeed);
    std::vector<DWORD> pixels(iCount);
    for (DWORD &pixel : pixels)
        pixel = DWORD(random());
    return pixels;
}

// Builds the script's input by putting the size behind the operation word: "water 0 8" for a 30x6
// image becomes "water 30 6 0 8", followed by the pixels of iImages in their order. iHead must
// contain a space, or the second substr throws std::out_of_range.
std::vector<DWORD> Reference(const std::string &iHead, int iWidth, int iHeight,
                             std::initializer_list<const std::vector<DWORD> *> iImages) {
    std::ostringstream input;
    input << iHead.substr(0, iHead.find(' ')) << " " << iWidth << " " << iHeight
          << iHead.substr(iHead.find(' '));
    for (const auto *image : iImages)
        for (DWORD pixel : *image)
            input << " " << pixel;
    const PythonOracleResult result = RunPythonOracle(kReference, input.str());
    // A failed run is reported here but does not stop the test; the caller's comparison then works
    // on whatever numbers the output held.
    EXPECT_TRUE(result.ok) << result.output;
    std::vector<DWORD> pixels;
    // The numbers arrive as doubles, which hold 32-bit integers exactly, so the cast back loses
    // nothing.
    for (double value : ParseOracleNumbers(result.output))
        pixels.push_back(DWORD(value));
    return pixels;
}

// Sets the feature bits for the test and gives the saved ones back.
class Features {
public:
    // The old bits are read in the initialiser, before the body changes them. The second mask is
    // the complement of the first, so the two together name all 32 bits. The object needs a name
    // in a test: an unnamed temporary would restore the old bits at the end of its own statement.
    explicit Features(DWORD iBits) : m_Saved(YxGetProcessorFeatures()) {
        YxModifyProcessorFeatures(iBits, ~iBits);
    }
    ~Features() { YxModifyProcessorFeatures(m_Saved, ~m_Saved); }

private:
    DWORD m_Saved;
};

// Pixels on a 16-byte boundary, or one pixel past it.
class Pixels {
public:
    // The 8 spare pixels cover the largest shift: up to 3 to reach a 16-byte boundary and 1 more
    // for the unaligned case.
    Pixels(const std::vector<DWORD> &iPixels, bool iAligned) : m_Storage(iPixels.size() + 8) {
        auto address = reinterpret_cast<uintptr_t>(m_Storage.data());
        // The distance is in bytes, hence the division by 4: an address ending in hexadecimal 4
        // gives (16 - 4) % 16 = 12 bytes, or 3 pixels. The outer % 16 turns 16 into 0 when the
        // storage already lies on a boundary.
        m_Start = m_Storage.data() + ((16 - address % 16) % 16) / 4 + (iAligned ? 0 : 1);
        std::copy(iPixels.begin(), iPixels.end(), m_Start);
        m_Count = iPixels.size();
    }
    DWORD *Data() { return m_Start; }
    // Copies the image alone, without the spare pixels around it, so the result compares directly
    // with a reference vector.
    std::vector<DWORD> Values() const { return std::vector<DWORD>(m_Start, m_Start + m_Count); }

private:
    std::vector<DWORD> m_Storage;
    // Points into m_Storage, which must therefore keep its size once this is set.
    DWORD *m_Start;
    size_t m_Count;
};

struct Size {
    int width, height;
};
// The pixel counts 35, 256, 270 and 9 leave the remainders 3, 0, 2 and 1 when taken in groups of
// four, and 3x3 has a single pixel with no edge.
const Size kSizes[] = {{7, 5}, {16, 16}, {30, 9}, {3, 3}};

TEST(TextureBlend, PackedAndScalarEqualTheReference) {
    const Features sse2(kFeatureMMX | kFeatureSSE2);
    for (const Size &size : kSizes) {
        // The factor stays text so that std::stof and the script start from the same digits. For
        // 0.3 the reference weights are trunc(76.8) = 76 and trunc(179.2) = 179; they add up to
        // 255, not 256, so this case depends on the truncation.
        for (const char *factor : {"0", "0.5", "1", "0.3", "0.75"}) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " f=" + factor);
            const int count = size.width * size.height;
            const auto first = RandomImage(count, 1 + count);
            const auto second = RandomImage(count, 2 + count);
            std::vector<DWORD> packed(count), scalar(count);
            BBAddons::ZMBlendTexturePixels(packed.data(), first.data(), second.data(), count,
                                           std::stof(factor));
            BBAddons::ZMBlendTexturePixelsScalar(scalar.data(), first.data(), second.data(), count,
                                                 std::stof(factor));
            // Comparing the two forms first shows whether they disagree with each other or only
            // with the reference; with both checks passed, the scalar form equals the reference
            // too.
            EXPECT_EQ(packed, scalar);
            EXPECT_EQ(packed,
                      Reference(std::string("blend ") + factor, size.width, size.height, {&first, &second}));
        }
    }
}

// At 0.5 both weights are 128, and 255 * 128 * 2 = 65280, which shifted right by 8 is 255 again.
// At 0 and 1 the weights are 256 and 0, so one source comes through exactly; the factor belongs to
// the second image. Five pixels are one more than a group of four.
TEST(TextureBlend, WhiteOnWhiteAtOneHalfStaysWhiteAndTheEndsCopyASource) {
    const Features sse2(kFeatureMMX | kFeatureSSE2);
    const std::vector<DWORD> white(5, 0xFFFFFFFF), other(5, 0x12345678);
    std::vector<DWORD> out(5);
    BBAddons::ZMBlendTexturePixels(out.data(), white.data(), white.data(), 5, 0.5f);
    EXPECT_EQ(out, white);
    BBAddons::ZMBlendTexturePixels(out.data(), white.data(), other.data(), 5, 0.0f);
    EXPECT_EQ(out, white);
    BBAddons::ZMBlendTexturePixels(out.data(), white.data(), other.data(), 5, 1.0f);
    EXPECT_EQ(out, other);
}

struct WaterCase {
    int damping;
    DWORD border;
};
// The reference subtracts v >> damping for 0 to 15 and leaves v alone otherwise, which 16 and -1
// check. Damping 1 halves, 0 takes the whole value away and gives black, and 8 changes nothing
// visible: v >> 8 is 0 up to 255, and a larger v still ends at 255. The border 0x80402010 differs
// in each channel, so swapped channels show.
const WaterCase kWaterCases[] = {{8, 0}, {1, 0x80402010}, {0, 0xFFFFFFFF}, {16, 0x01020304}, {-1, 0}};

TEST(TextureWater, PlainStepPackedAndScalarEqualTheReference) {
    const Features sse2(kFeatureMMX | kFeatureSSE2);
    for (const Size &size : kSizes) {
        for (const WaterCase &c : kWaterCases) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " damping " +
                         std::to_string(c.damping));
            const int count = size.width * size.height;
            const auto current = RandomImage(count, 3 + count);
            const auto previous = RandomImage(count, 4 + count);
            // A step reads the previous image and writes the new one into the same buffer, so each
            // form gets its own copy and the untouched original goes to the reference.
            auto packed = previous, scalar = previous;
            BBAddons::ZMWaterStep(current.data(), packed.data(), size.width, size.height, c.border,
                                  c.damping);
            BBAddons::ZMWaterStepScalar(current.data(), scalar.data(), size.width, size.height, c.border,
                                        c.damping);
            EXPECT_EQ(packed, scalar);
            const std::string head = "water " + std::to_string(c.border) + " " + std::to_string(c.damping);
            EXPECT_EQ(packed, Reference(head, size.width, size.height, {&current, &previous}));
        }
    }
}

// The wide step needs a reference of its own because it averages in pairs and rounds up on the
// way. With neighbours 1 and 0 above and below, and 1 and 0 left and right, the plain mean is 2 >>
// 2 = 0, but the wide one is (1 + 1) >> 1 = 1. The first and last rows keep the plain mean; in
// 12x3 only one row is wide.
TEST(TextureWater, WideStepOnAlignedRowsEqualsItsReferenceAndItsScalarForm) {
    const Features sse2(kFeatureMMX | kFeatureSSE2);
    for (const Size &size : {Size{12, 3}, Size{16, 16}, Size{32, 7}}) {
        for (const WaterCase &c : kWaterCases) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
            const int count = size.width * size.height;
            const auto current = RandomImage(count, 5 + count);
            const auto previous = RandomImage(count, 6 + count);
            Pixels now(current, true), packed(previous, true), scalar(previous, true);
            // Without this check a refused buffer would get the plain step, and the failure below
            // would look like wrong arithmetic.
            ASSERT_TRUE(BBAddons::ZMWaterStepWideFits(now.Data(), packed.Data(), size.width, size.height));
            BBAddons::ZMWaterStepWide(now.Data(), packed.Data(), size.width, size.height, c.border,
                                      c.damping);
            BBAddons::ZMWaterStepWideScalar(now.Data(), scalar.Data(), size.width, size.height, c.border,
                                            c.damping);
            EXPECT_EQ(packed.Values(), scalar.Values());
            const std::string head = "wide " + std::to_string(c.border) + " " + std::to_string(c.damping);
            EXPECT_EQ(packed.Values(), Reference(head, size.width, size.height, {&current, &previous}));
        }
    }
}

TEST(TextureWater, RowsTheWideStepCannotTakeGetThePlainStep) {
    const Features sse2(kFeatureMMX | kFeatureSSE2);
    struct Case {
        Size size;
        bool aligned;
    };
    // The cases are, in turn, a width that is no multiple of 4, rows one pixel off the boundary, a
    // width of 8, and two rows, which leave no row between the first and the last. The result must
    // equal the "water" reference, so the wide entry point may be called without asking
    // ZMWaterStepWideFits first.
    for (const Case &c :
         {Case{{30, 6}, true}, Case{{16, 6}, false}, Case{{8, 6}, true}, Case{{16, 2}, true}}) {
        SCOPED_TRACE(std::to_string(c.size.width) + "x" + std::to_string(c.size.height) +
                     (c.aligned ? " aligned" : " unaligned"));
        const int count = c.size.width * c.size.height;
        const auto current = RandomImage(count, 7);
        const auto previous = RandomImage(count, 8);
        Pixels now(current, c.aligned), wide(previous, c.aligned);
        EXPECT_FALSE(BBAddons::ZMWaterStepWideFits(now.Data(), wide.Data(), c.size.width, c.size.height));
        BBAddons::ZMWaterStepWide(now.Data(), wide.Data(), c.size.width, c.size.height, 0, 8);
        EXPECT_EQ(wide.Values(), Reference("water 0 8", c.size.width, c.size.height, {&current, &previous}));
    }
}

// With neighbours and border all equal to c, both kinds of mean give c, and 2 * c - c is c again.
// Damping 8 keeps it; damping 1 takes off half, so 0x80, 0xC0, 0x60 and 0x20 become 0x40, 0x60,
// 0x30 and 0x10. The channels are even, so no rounding enters.
TEST(TextureWater, AUniformTextureOfTheBorderColourIsKeptOrHalved) {
    const Features sse2(kFeatureMMX | kFeatureSSE2);
    const DWORD colour = 0x80C06020;
    for (bool wide : {false, true}) {
        const std::vector<DWORD> uniform(16 * 4, colour);
        Pixels current(uniform, true), kept(uniform, true), halved(uniform, true);
        // Both steps share one signature, so a single pointer can stand for either.
        auto step = wide ? BBAddons::ZMWaterStepWide : BBAddons::ZMWaterStep;
        step(current.Data(), kept.Data(), 16, 4, colour, 8);
        step(current.Data(), halved.Data(), 16, 4, colour, 1);
        EXPECT_EQ(kept.Values(), uniform) << wide;
        EXPECT_EQ(halved.Values(), std::vector<DWORD>(uniform.size(), 0x40603010)) << wide;
    }
}

TEST(TextureWater, APreviousValueAboveTwiceTheMeanGivesZero) {
    const std::vector<DWORD> current(9, 0x10101010);
    std::vector<DWORD> previous(9, 0x10101010);
    // The mean around the centre is 0x10, so twice the mean is 0x20. The channel with 0x20 reaches
    // 0 exactly, 0x21 would give -1 and 0xFF far less; without the lower clamp these would wrap to
    // bright values. The centre has all its neighbours in the picture, so the border plays no
    // part.
    previous[4] = 0xFF21FF20;
    BBAddons::ZMWaterStep(current.data(), previous.data(), 3, 3, 0x10101010, 8);
    EXPECT_EQ(previous[4], 0x00000000u);
}

// The nine weights run row by row from the top left, with the centre at index 4. A scale of 0
// stands for the sum of the weights, or for 1 when that sum is 0.
struct KernelCase {
    const char *label;
    int kernel[9];
    int scale;
};
// The last kernel takes the packed weights out of range: 900 * 256 / 3 = 76800 does not fit 16
// signed bits and wraps to 11264, which the packed reference repeats. "row above" sums to 6 but
// has scale 7, so a given scale must win over the sum.
const KernelCase kKernels[] = {
    {"blur", {1, 2, 1, 2, 8, 2, 1, 2, 1}, 0},
    {"identity", {0, 0, 0, 0, 1, 0, 0, 0, 0}, 1},
    {"zero sum", {-1, -1, -1, -1, 8, -1, -1, -1, -1}, 0},
    {"one-sided", {0, 3, 0, 0, 0, 0, 0, -1, 0}, 0},
    {"row above", {1, 2, 3, 0, 0, 0, 0, 0, 0}, 7},
    {"large", {900, -300, 0, 0, 1, 0, 0, 0, 0}, 3},
};

std::string KernelHead(const char *iOperation, const KernelCase &iCase) {
    std::string head = iOperation;
    for (int value : iCase.kernel)
        head += " " + std::to_string(value);
    return head + " " + std::to_string(iCase.scale);
}

// The two paths are not compared with each other because their rounding differs. For the blur the
// sum is 20 and the packed weights are 12, 25 and 102, together 250 of 256; a white area becomes
// 255 * 250 >> 8 = 249 there, while the plain path keeps 255. Outside the image both repeat the
// edge pixel, unlike the water step with its border colour.
TEST(TextureConvolution, EachPathEqualsItsOwnReference) {
    const Features mmx(kFeatureMMX | kFeatureSSE2);
    for (const Size &size : kSizes) {
        for (const KernelCase &c : kKernels) {
            SCOPED_TRACE(std::string(c.label) + " " + std::to_string(size.width) + "x" +
                         std::to_string(size.height));
            const auto image = RandomImage(size.width * size.height, 9 + size.width);
            auto packed = image, plain = image;
            BBAddons::ZMFilterPixelsPacked(packed.data(), size.width, size.height, c.kernel, c.scale);
            BBAddons::ZMFilterPixelsPlain(plain.data(), size.width, size.height, c.kernel, c.scale);
            EXPECT_EQ(packed, Reference(KernelHead("packed", c), size.width, size.height, {&image}));
            EXPECT_EQ(plain, Reference(KernelHead("plain", c), size.width, size.height, {&image}));
        }
    }
}

TEST(TextureConvolution, TheIdentityKernelChangesNothingAndAZeroSumDividesByOne) {
    const auto image = RandomImage(16, 11);
    const int identity[9] = {0, 0, 0, 0, 1, 0, 0, 0, 0};
    const int centreOnly[9] = {0, 0, 0, 0, 1, 0, -1, 0, 0};
    for (auto filter : {BBAddons::ZMFilterPixelsPacked, BBAddons::ZMFilterPixelsPlain}) {
        auto same = image;
        filter(same.data(), 4, 4, identity, 1);
        EXPECT_EQ(same, image);
        // Weights sum to 0 with scale 0: the centre minus the pixel below-left, divided by 1.
        std::vector<DWORD> ramp = {0x10, 0x20, 0x30, 0x40};
        // The rows are 10 20 and 30 40 (hexadecimal). Below-left of the first three pixels is
        // 0x30, partly through the repeated edge, giving -0x20, -0x10 and 0, all clamped to 0; the
        // last pixel gives 0x40 - 0x30 = 0x10.
        filter(ramp.data(), 2, 2, centreOnly, 0);
        EXPECT_EQ(ramp, (std::vector<DWORD>{0, 0, 0, 0x10}));
    }
}

TEST(TextureConvolution, TheRowAboveIsReadRowMajorOnBothPaths) {
    // Only the pixel above counts: every pixel takes the one above it (the top row itself).
    const int above[9] = {0, 1, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<DWORD> column = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    for (auto filter : {BBAddons::ZMFilterPixelsPacked, BBAddons::ZMFilterPixelsPlain}) {
        auto image = column;
        filter(image.data(), 2, 3, above, 1);
        // The rows 1 2, 3 4, 5 6 become 1 2, 1 2, 3 4. Reading the kernel by columns would take
        // the left pixel instead, giving 1 1, 3 3, 5 5. The last row also shows that the filter,
        // though it works in place, reads the original pixels: from rows already written it would
        // be 1 2.
        EXPECT_EQ(image, (std::vector<DWORD>{0x01, 0x02, 0x01, 0x02, 0x03, 0x04}));
    }
}

} // namespace
