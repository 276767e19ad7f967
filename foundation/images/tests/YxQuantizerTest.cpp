/*
 * Trains the colour quantizer on generated samples and checks the palette, the nearest-colour
 * search, the sorted index and the written colour map. The quantizer keeps one network between
 * calls, so the calls must run in a fixed order: init, learn, unbias, then build the index, and
 * only then search. A helper runs that sequence and copies the palette before the index reorders
 * the network. Another run replaces the network, so searches must come before the next one. Fixed
 * random seeds keep the runs repeatable.
 */
#include "foundation/images/YxQuantizer.h"
#include "foundation/files/YxFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <random>
#include <set>
#include <vector>

namespace {

// The components stay in sample order, and the same order is passed to the search.
struct Rgb {
    BYTE c[3];
};

std::vector<BYTE> SampleOf(const std::vector<Rgb> &colours, int pixels, std::mt19937 &random) {
    std::vector<BYTE> sample;
    for (int i = 0; i < pixels; ++i) {
        // Colours are drawn with repetition, so their shares are only roughly equal and a colour
        // may occur rarely in a small sample.
        const Rgb &rgb = colours[random() % colours.size()];
        sample.insert(sample.end(), rgb.c, rgb.c + 3);
    }
    return sample;
}

std::vector<BYTE> RandomSample(int pixels, unsigned seed) {
    // The same seed and size give the same bytes, which lets a test rebuild or compare runs
    // exactly.
    std::mt19937 random(seed);
    std::vector<BYTE> sample(3 * static_cast<size_t>(pixels));
    for (BYTE &b : sample)
        b = static_cast<BYTE>(random());
    return sample;
}

// Runs the whole sequence the blit engine runs and returns the palette, indexed
// by palette number.
std::vector<Rgb> Quantize(const std::vector<BYTE> &sample, int factor) {
    YxQuantizerInit(sample.data(), static_cast<int>(sample.size()), factor);
    YxQuantizerLearn();
    YxQuantizerUnbias();
    // Copied between unbiasing and indexing: here position i is still palette number i, whereas
    // BuildIndex sorts the neurons and would break that link.
    std::vector<Rgb> palette(YX_QUANTIZER_NETSIZE);
    const YxQuantizerNeuron *network = YxQuantizerGetNetwork();
    for (int i = 0; i < YX_QUANTIZER_NETSIZE; ++i)
        for (int c = 0; c < 3; ++c)
            palette[i].c[c] = static_cast<BYTE>(network[i][c]);
    YxQuantizerBuildIndex();
    return palette;
}

int Distance(const Rgb &a, int c1, int c2, int c3) {
    // Sums the absolute component differences, so the largest possible distance is 3 * 255 = 765.
    return abs(a.c[0] - c1) + abs(a.c[1] - c2) + abs(a.c[2] - c3);
}

int BruteForceDistance(const std::vector<Rgb> &palette, int c1, int c2, int c3) {
    int best = INT_MAX;
    for (const Rgb &p : palette)
        best = std::min(best, Distance(p, c1, c2, c3));
    return best;
}

TEST(YxQuantizer, PaletteReproducesImagesWithFewColours) {
    // Both limits are summed over three components, so a worst distance of 6 can be an error of 2
    // in each.
    struct Case {
        int colours, side, factor;
        int worst;   // largest distance of a colour to its palette entry
        double mean; // mean distance over the colours
    };
    // The network learns from a sample: a few colours come out nearly exact,
    // a full 256 only close, the closer the more pixels it sees.
    const Case cases[] = {
        {1, 64, 15, 0, 0.0}, {16, 256, 15, 6, 2.0}, {64, 256, 15, 12, 3.0}, {256, 512, 1, 40, 8.0}};
    std::mt19937 random(42);
    for (const Case &c : cases) {
        std::vector<Rgb> colours(c.colours);
        for (Rgb &rgb : colours)
            for (BYTE &component : rgb.c)
                component = static_cast<BYTE>(random());
        // Training replaces the network, so each case has to finish its searches before the loop
        // goes on.
        const std::vector<Rgb> palette = Quantize(SampleOf(colours, c.side * c.side, random), c.factor);
        int worst = 0;
        double sum = 0;
        for (const Rgb &rgb : colours) {
            // The search returns a palette number, which indexes the copy taken before sorting. A
            // negative result would mean nothing was found.
            const int found = YxQuantizerSearch(rgb.c[0], rgb.c[1], rgb.c[2]);
            ASSERT_GE(found, 0);
            ASSERT_LT(found, YX_QUANTIZER_NETSIZE);
            const int distance = Distance(palette[found], rgb.c[0], rgb.c[1], rgb.c[2]);
            worst = std::max(worst, distance);
            sum += distance;
        }
        EXPECT_LE(worst, c.worst) << c.colours << " colours";
        EXPECT_LE(sum / c.colours, c.mean) << c.colours << " colours";
    }
}

TEST(YxQuantizer, SearchAgreesWithBruteForce) {
    const std::vector<BYTE> sample = RandomSample(128 * 128, 7);
    std::mt19937 random(8);
    const std::vector<Rgb> palette = Quantize(sample, 15);
    for (int k = 0; k < 3000; ++k) {
        const int c1 = random() & 0xFF, c2 = random() & 0xFF, c3 = random() & 0xFF;
        const int found = YxQuantizerSearch(c1, c2, c3);
        ASSERT_GE(found, 0);
        // Distances are compared, not indices, because several palette entries can be equally near
        // and either answer is then right.
        EXPECT_EQ(Distance(palette[found], c1, c2, c3), BruteForceDistance(palette, c1, c2, c3))
            << c1 << "," << c2 << "," << c3;
    }
    // The farthest colours are still found.
    EXPECT_GE(YxQuantizerSearch(0, 0, 0), 0);
    EXPECT_GE(YxQuantizerSearch(255, 255, 255), 0);
}

TEST(YxQuantizer, IndexSortsBySecondComponentAndKeepsPaletteNumbers) {
    const std::vector<BYTE> sample = RandomSample(100 * 100, 3);
    const std::vector<Rgb> palette = Quantize(sample, 15);
    const YxQuantizerNeuron *network = YxQuantizerGetNetwork();
    std::set<int> numbers;
    for (int i = 0; i < YX_QUANTIZER_NETSIZE; ++i) {
        if (i > 0) {
            // Neurons may share a second component, so equal neighbours are allowed.
            EXPECT_LE(network[i - 1][1], network[i][1]);
        }
        // The fourth element holds the palette number from before the sort and leads back to the
        // copied colour.
        const int number = network[i][3];
        numbers.insert(number);
        ASSERT_GE(number, 0);
        ASSERT_LT(number, YX_QUANTIZER_NETSIZE);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(network[i][c], palette[number].c[c]);
    }
    // 256 distinct numbers within 0 to 255 mean that sorting lost and duplicated none.
    EXPECT_EQ(numbers.size(), static_cast<size_t>(YX_QUANTIZER_NETSIZE));
}

TEST(YxQuantizer, ShortAndRaggedSamplesStayInsideTheirBytes) {
    // Fewer than 100 samples recompute the learning rates after every sample;
    // samples shorter than the sampling stride must wrap inside the sample.
    const Rgb colour = {{10, 200, 90}};
    for (int pixels : {1, 2, 5, 60, 1499}) {
        std::vector<BYTE> sample;
        for (int i = 0; i < pixels; ++i)
            sample.insert(sample.end(), colour.c, colour.c + 3);
        // One or two extra bytes make the length no multiple of three. They are 0xFF, so reading
        // them as part of a pixel could pull the palette away from the sample colour.
        for (int extra : {0, 1, 2}) {
            std::vector<BYTE> ragged(sample);
            ragged.resize(sample.size() + extra, 0xFF);
            const std::vector<Rgb> palette = Quantize(ragged, 1);
            const int found = YxQuantizerSearch(10, 200, 90);
            ASSERT_GE(found, 0);
            // Shorter samples train too little for an exact match, so for them only a valid search
            // result is required.
            if (pixels >= 60) {
                EXPECT_EQ(Distance(palette[found], 10, 200, 90), 0) << pixels << " pixels";
            }
        }
    }
}

TEST(YxQuantizer, InitStartsEveryRunAfresh) {
    const std::vector<BYTE> sample = RandomSample(64 * 64, 11);
    const std::vector<Rgb> first = Quantize(sample, 15);
    std::vector<BYTE> other(sample.size(), 0x40);
    // A run on uniform grey in between moves the network somewhere else. The third run can match
    // the first only if init resets what learning changed.
    Quantize(other, 15);
    const std::vector<Rgb> again = Quantize(sample, 15);
    for (int i = 0; i < YX_QUANTIZER_NETSIZE; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(first[i].c[c], again[i].c[c]) << i;
}

TEST(YxQuantizer, EmptySampleLeavesTheStartingRamp) {
    // The sequence must also cope with a length of 0. Nothing is learned, so neuron i keeps i as
    // its second component, and searching still works.
    const std::vector<Rgb> palette = Quantize(std::vector<BYTE>(), 15);
    for (int i = 0; i < YX_QUANTIZER_NETSIZE; ++i)
        EXPECT_EQ(palette[i].c[1], i);
    EXPECT_GE(YxQuantizerSearch(0x80, 0x80, 0x80), 0);
}

TEST(YxQuantizer, FactorBelowOneSamplesEveryPixel) {
    // Zero and negative factors must still train on the 200 pixels and reproduce their single
    // colour exactly.
    for (int factor : {0, -4}) {
        const std::vector<BYTE> sample(3 * 200, 0x80);
        const std::vector<Rgb> palette = Quantize(sample, factor);
        const int found = YxQuantizerSearch(0x80, 0x80, 0x80);
        ASSERT_GE(found, 0);
        EXPECT_EQ(Distance(palette[found], 0x80, 0x80, 0x80), 0) << "factor " << factor;
    }
}

// Keeps every byte written to it.
class RecordingStream final : public YxStream {
public:
    // Data is only ever appended, so the position and the size are the same number.
    int Tell() override { return static_cast<int>(bytes.size()); }
    int Size() override { return static_cast<int>(bytes.size()); }
    BOOL IsValid() override { return TRUE; }
    BOOL Seek(int, int) override { return FALSE; }
    int Read(void *, int) override { return 0; }
    // Reports the full length as written, so the writer sees no short write.
    int Write(const void *buffer, int length) override {
        const BYTE *b = static_cast<const BYTE *>(buffer);
        bytes.insert(bytes.end(), b, b + length);
        return length;
    }
    std::vector<BYTE> bytes;
};

TEST(YxQuantizer, WritesColourMapComponentByComponentLastFirst) {
    Quantize(RandomSample(80 * 80, 12), 15);
    RecordingStream stream;
    YxQuantizerWriteColorMap(&stream);
    // A null stream must be accepted and add nothing: the size is checked after both calls and
    // still has to be 3 * 256 = 768.
    YxQuantizerWriteColorMap(nullptr);
    ASSERT_EQ(stream.bytes.size(), 768u);
    const YxQuantizerNeuron *network = YxQuantizerGetNetwork();
    for (int i = 0; i < YX_QUANTIZER_NETSIZE; ++i) {
        // The map is three planes of 256 bytes, in the sorted order of the network: component 2
        // first, component 1 from byte 256 and component 0 from byte 512.
        EXPECT_EQ(stream.bytes[i], network[i][2]);
        EXPECT_EQ(stream.bytes[256 + i], network[i][1]);
        EXPECT_EQ(stream.bytes[512 + i], network[i][0]);
    }
}

} // namespace
