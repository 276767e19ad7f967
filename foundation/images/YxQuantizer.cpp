/*
 * Learns a palette of kNetSize colours from 3-byte pixels by training a one-dimensional neural
 * network, then finds the palette entry nearest to a colour. The calls build on each other:
 * YxQuantizerInit, YxQuantizerLearn, YxQuantizerUnbias, YxQuantizerBuildIndex, then
 * YxQuantizerSearch. The colour map matches the numbers that searching returns when it is written
 * between unbiasing and index building, because the index sorts the network. The whole state sits
 * in one static object without a lock, so two quantizations must not overlap.
 */
#include "foundation/images/YxQuantizer.h"

#include "foundation/files/YxFile.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kNetSize = YX_QUANTIZER_NETSIZE;
constexpr int kMaxNetPos = kNetSize - 1;
// Colours carry four fraction bits while learning: 255 is held as 4080.
constexpr int kNetBiasShift = 4;
constexpr int kLearningCycles = 100;
constexpr int kIntBiasShift = 16;
constexpr int kIntBias = 1 << kIntBiasShift;
constexpr int kGammaShift = 10;
constexpr int kBetaShift = 10;
constexpr int kBeta = kIntBias >> kBetaShift;
// Works out to 65536, while kBeta is 64: the amounts by which a win lowers the bias and raises the
// frequency.
constexpr int kBetaGamma = kIntBias << (kGammaShift - kBetaShift);
constexpr int kInitRad = kNetSize >> 3;
constexpr int kRadiusBiasShift = 6;
constexpr int kInitRadius = kInitRad << kRadiusBiasShift;
constexpr int kRadiusDec = 30;
constexpr int kAlphaBiasShift = 10;
constexpr int kInitAlpha = 1 << kAlphaBiasShift;
constexpr int kRadBiasShift = 8;
constexpr int kRadBias = 1 << kRadBiasShift;
// Scale of radPower: 10 bits of alpha and 8 bits of falloff, 262144 for a full move.
constexpr int kAlphaRadBias = 1 << (kAlphaBiasShift + kRadBiasShift);
constexpr int kPrimes[] = {499, 491, 487};
constexpr int kLastPrime = 503;

struct Quantizer {
    YxQuantizerNeuron network[kNetSize];
    // For each value of the second component, the position in the sorted network where a search
    // starts.
    int netIndex[kNetSize];
    int bias[kNetSize];
    int freq[kNetSize];
    int radPower[kInitRad];
    // Borrowed from the caller, who must keep it alive until learning has ended.
    const BYTE *sample = nullptr;
    int length = 0;
    int samplingFactor = 1;
    int alphaDec = 0;
};

Quantizer s_Q;

// Weights fall off with the square of the distance: alpha 1024, rad 4 and j = 2 give 192 * 1024 =
// 196608, three quarters of a full move. A rad of 0 runs no round and so never divides.
void FillRadPower(int alpha, int rad) {
    for (int j = 0; j < rad; ++j)
        s_Q.radPower[j] = alpha * (((rad * rad - j * j) * kRadBias) / (rad * rad));
}

// The step is in bytes. A prime that does not divide the length makes the walk visit each pixel
// once before repeating. A length of 1497 is 3 * 499, so 491 is taken and the step is 1473.
int SampleStep() {
    for (int prime : kPrimes) {
        if (s_Q.length % prime != 0)
            return 3 * prime;
    }
    return 3 * kLastPrime;
}

} // namespace

// Finds the neuron closest to the colour, favouring neurons that rarely win,
// and updates every neuron's frequency and bias.
static int YxQuantizerContest(int c1, int c2, int c3) {
    int bestDistance = INT_MAX;
    int bestBiasDistance = INT_MAX;
    int bestPos = -1;
    int bestBiasPos = -1;
    for (int i = 0; i < kNetSize; ++i) {
        const int *n = s_Q.network[i];
        const int distance = abs(n[0] - c1) + abs(n[1] - c2) + abs(n[2] - c3);
        if (distance < bestDistance) {
            bestDistance = distance;
            bestPos = i;
        }
        // The shift by 12 brings the bias from 16 fraction bits to the colours' four.
        const int biasDistance = distance - (s_Q.bias[i] >> (kIntBiasShift - kNetBiasShift));
        if (biasDistance < bestBiasDistance) {
            bestBiasDistance = biasDistance;
            bestBiasPos = i;
        }
        // Each neuron loses 1/1024 of its frequency and gains 1024 times that loss as bias, so one
        // that seldom wins looks ever closer.
        const int betaFreq = s_Q.freq[i] >> kBetaShift;
        s_Q.freq[i] -= betaFreq;
        s_Q.bias[i] += betaFreq << kGammaShift;
    }
    // The truly nearest neuron pays for the win, though the one returned for moving may be
    // another. Its bias drop of 65536 counts as 16 in later distances, one full colour level.
    s_Q.freq[bestPos] += kBeta;
    s_Q.bias[bestPos] -= kBetaGamma;
    return bestBiasPos;
}

// Moves one neuron by alpha / 1024 of its gap to the colour. At the initial alpha of 1024 it lands
// exactly on it.
static void YxQuantizerAlterSingle(int alpha, int i, int c1, int c2, int c3) {
    int *n = s_Q.network[i];
    n[0] -= ((n[0] - c1) * alpha) / kInitAlpha;
    n[1] -= ((n[1] - c2) * alpha) / kInitAlpha;
    n[2] -= ((n[2] - c3) * alpha) / kInitAlpha;
}

static void YxQuantizerAlterNeighbours(int rad, int i, int c1, int c2, int c3) {
    // Both bounds are exclusive and clamped to the network's ends, so at most rad - 1 neighbours
    // move on each side and radPower is not read past its filled part.
    const int lo = i - rad < -1 ? -1 : i - rad;
    const int hi = i + rad > kNetSize ? kNetSize : i + rad;
    auto alter = [&](int *n, int a) {
        n[0] -= (a * (n[0] - c1)) / kAlphaRadBias;
        n[1] -= (a * (n[1] - c2)) / kAlphaRadBias;
        n[2] -= (a * (n[2] - c3)) / kAlphaRadBias;
    };
    int j = i + 1;
    int k = i - 1;
    int m = 1;
    // Both sides advance together, so neurons equally far from the winner share one weight; when
    // one side ends, the other goes on.
    while (j < hi || k > lo) {
        const int a = s_Q.radPower[m++];
        if (j < hi)
            alter(s_Q.network[j++], a);
        if (k > lo)
            alter(s_Q.network[k--], a);
    }
}

void YxQuantizerInit(const BYTE *sample, int length, int samplingFactor) {
    s_Q.sample = sample;
    // Whole pixels only, so that no read runs past the caller's bytes.
    s_Q.length = length > 0 ? length - length % 3 : 0;
    s_Q.samplingFactor = samplingFactor;
    for (int i = 0; i < kNetSize; ++i) {
        int *n = s_Q.network[i];
        // The network starts as a grey ramp: neuron 10 holds 10 in all three components, scaled to
        // 160.
        n[0] = n[1] = n[2] = i << kNetBiasShift;
        n[3] = 0;
        s_Q.freq[i] = kIntBias / kNetSize;
        s_Q.bias[i] = 0;
    }
}

void YxQuantizerLearn() {
    // A factor below 1 would divide by zero or sample backwards.
    const int factor = s_Q.samplingFactor < 1 ? 1 : s_Q.samplingFactor;
    // A higher factor means slower cooling: factor 1 gives 30 and factor 15 gives 34, the share of
    // alpha dropped being one part in that number.
    s_Q.alphaDec = 30 + (factor - 1) / 3;
    const int samples = s_Q.length / (3 * factor);
    // Learning cools about a hundred times: 45000 bytes at factor 15 give 1000 samples and a delta
    // of 10. An empty sample runs no round and leaves the grey ramp.
    const int delta = samples / kLearningCycles;
    int alpha = kInitAlpha;
    int radius = kInitRadius;
    int rad = radius >> kRadiusBiasShift;
    FillRadPower(alpha, rad);

    fprintf(stderr, "beginning 1D learning: initial radius=%d\n", rad);
    const int step = SampleStep();
    int pos = 0;
    for (int i = 0; i < samples;) {
        const BYTE *p = s_Q.sample + pos;
        const int c1 = p[0] << kNetBiasShift;
        const int c2 = p[1] << kNetBiasShift;
        const int c3 = p[2] << kNetBiasShift;
        const int winner = YxQuantizerContest(c1, c2, c3);
        YxQuantizerAlterSingle(alpha, winner, c1, c2, c3);
        if (rad)
            YxQuantizerAlterNeighbours(rad, winner, c1, c2, c3);
        // The step exceeds the length of samples shorter than the prime:
        // wrap by the remainder so the position stays inside the sample.
        pos = (pos + step) % s_Q.length;
        ++i;
        // Below 100 samples delta is 0, and testing that first avoids the remainder by zero;
        // cooling then follows each sample.
        if (delta == 0 || i % delta == 0) {
            alpha -= alpha / s_Q.alphaDec;
            radius -= radius / kRadiusDec;
            rad = radius >> kRadiusBiasShift;
            // A radius of 1 reaches no neighbour, so it counts as 0 and the neighbour pass is
            // skipped.
            if (rad <= 1)
                rad = 0;
            FillRadPower(alpha, rad);
        }
    }
    fprintf(stderr, "finished 1D learning: final alpha=%f !\n", static_cast<float>(alpha) / kInitAlpha);
}

// Drops the fraction bits and stores each neuron's number in its fourth entry, which survives the
// later sort. A second run would shift the colours again.
void YxQuantizerUnbias() {
    for (int i = 0; i < kNetSize; ++i) {
        int *n = s_Q.network[i];
        n[0] >>= kNetBiasShift;
        n[1] >>= kNetBiasShift;
        n[2] >>= kNetBiasShift;
        n[3] = i;
    }
}

// Selection sort on the second component, moving whole neurons. That component then serves as an
// index into netIndex, so the colours must already be unbiased.
void YxQuantizerBuildIndex() {
    int previous = 0;
    int start = 0;
    for (int i = 0; i < kNetSize; ++i) {
        int smallPos = i;
        int smallValue = s_Q.network[i][1];
        for (int j = i + 1; j < kNetSize; ++j) {
            if (s_Q.network[j][1] < smallValue) {
                smallPos = j;
                smallValue = s_Q.network[j][1];
            }
        }
        if (smallPos != i) {
            for (int c = 0; c < 4; ++c) {
                const int t = s_Q.network[i][c];
                s_Q.network[i][c] = s_Q.network[smallPos][c];
                s_Q.network[smallPos][c] = t;
            }
        }
        // A run of equal values ends here. Its entry points to the middle of the run, and values
        // in the gap point to the next neuron. Sorted values 0, 3, 3, 7 give entry 3 position 2
        // and entries 4 to 6 position 3.
        if (smallValue != previous) {
            s_Q.netIndex[previous] = (start + i) >> 1;
            for (int j = previous + 1; j < smallValue; ++j)
                s_Q.netIndex[j] = i;
            previous = smallValue;
            start = i;
        }
    }
    s_Q.netIndex[previous] = (start + kMaxNetPos) >> 1;
    for (int j = previous + 1; j < kNetSize; ++j)
        s_Q.netIndex[j] = kMaxNetPos;
}

int YxQuantizerSearch(int c1, int c2, int c3) {
    // Above the largest distance between two byte colours, 3 * 255 = 765, so such colours find a
    // neuron. Components far outside that range can leave -1.
    int bestDistance = 1000;
    int best = -1;
    // Starting anywhere in the sorted network still finds the nearest neuron,
    // so an out-of-range component only moves the start.
    const int start = c2 < 0 ? 0 : (c2 > kMaxNetPos ? kMaxNetPos : c2);
    int i = s_Q.netIndex[start];
    int j = i - 1;
    // The third component is added only while the neuron can still win. The result is the number
    // stored before sorting, not the position.
    auto consider = [&](const int *n, int distance) {
        distance += abs(n[0] - c1);
        if (distance < bestDistance) {
            distance += abs(n[2] - c3);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = n[3];
            }
        }
    };
    while (i < kNetSize || j >= 0) {
        if (i < kNetSize) {
            const int *n = s_Q.network[i];
            const int distance = abs(n[1] - c2);
            // The network is sorted on this component, so once its difference alone reaches the
            // best distance, nothing further on this side can be nearer and the side is closed.
            if (distance >= bestDistance) {
                i = kNetSize;
            } else {
                ++i;
                consider(n, distance);
            }
        }
        if (j >= 0) {
            const int *n = s_Q.network[j];
            const int distance = abs(n[1] - c2);
            if (distance >= bestDistance) {
                j = -1;
            } else {
                --j;
                consider(n, distance);
            }
        }
    }
    return best;
}

// Writes three planes of kNetSize bytes, the third component first. Before unbiasing, the scaled
// values would lose their high bits in the cast to BYTE.
void YxQuantizerWriteColorMap(YxStream *stream) {
    if (!stream)
        return;
    BYTE map[3 * kNetSize];
    for (int component = 0; component < 3; ++component)
        for (int i = 0; i < kNetSize; ++i)
            map[component * kNetSize + i] = static_cast<BYTE>(s_Q.network[i][2 - component]);
    stream->Write(map, sizeof(map));
}

const YxQuantizerNeuron *YxQuantizerGetNetwork() {
    // Hands out the live network, so later calls that train, unbias or sort it change what the
    // caller sees.
    return s_Q.network;
}
