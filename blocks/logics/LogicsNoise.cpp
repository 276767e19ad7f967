// Gradient noise with the reference constants, so that compositions made
// with the classic noise keep their curves: 256 gradients, an offset of
// 4096 added to every coordinate, and the s-curve t²(3 − 2t) between two
// lattice points.

#include "blocks/logics/LogicsNoise.h"

#include "foundation/math/YxRandom.h"

namespace Logics {

namespace {

constexpr int kSize = 256;
constexpr int kMask = kSize - 1;
constexpr float kOffset = 4096.0f;
// The classic tables also drew the two- and three-dimensional gradients in
// the same pass; their draws are kept so that a seed gives the same
// one-dimensional gradients, though only those are used here.
constexpr int kUnusedDrawsPerGradient = 2 + 3;

struct NoiseTables {
    int permutation[kSize + 2];
    float gradient[kSize + 2];

    NoiseTables() {
        for (int i = 0; i < kSize; ++i) {
            permutation[i] = i;
            gradient[i] = static_cast<float>(YxRand() % (2 * kSize) - kSize) / kSize;
            for (int draw = 0; draw < kUnusedDrawsPerGradient; ++draw)
                YxRand();
        }
        for (int i = kSize - 1; i > 0; --i) {
            const int j = YxRand() % kSize;
            const int kept = permutation[i];
            permutation[i] = permutation[j];
            permutation[j] = kept;
        }
        for (int i = 0; i < 2; ++i) {
            permutation[kSize + i] = permutation[i];
            gradient[kSize + i] = gradient[i];
        }
    }
};

const NoiseTables &Tables() {
    static const NoiseTables tables;
    return tables;
}

float SCurve(float t) {
    return t * t * (3.0f - 2.0f * t);
}

float Noise1D(float iX) {
    const NoiseTables &tables = Tables();
    const float t = iX + kOffset;
    const int whole = static_cast<int>(t);
    const int b0 = whole & kMask;
    const int b1 = (b0 + 1) & kMask;
    const float r0 = t - static_cast<float>(whole);
    const float r1 = r0 - 1.0f;
    const float u = r0 * tables.gradient[tables.permutation[b0]];
    const float v = r1 * tables.gradient[tables.permutation[b1]];
    return u + SCurve(r0) * (v - u);
}

} // namespace

float FractalNoise1D(float iX, float iAlpha, float iBeta, int iOctaves) {
    float sum = 0.0f;
    float scale = 1.0f;
    for (int octave = 0; octave < iOctaves; ++octave) {
        sum += Noise1D(iX) / scale;
        scale *= iAlpha;
        iX *= iBeta;
    }
    return sum;
}

} // namespace Logics
