// The tables are process-wide and built once, on the main thread (every
// block runs there), so nothing locks them.

#include "blocks/meshes/PerlinNoise.h"

#include "foundation/math/YxRandom.h"

#include <cmath>

namespace Meshes {
namespace {

// Computes smooth pseudo-random values over space by blending the gradients found at the eight
// corners of a lattice cell. PerlinNoise3 splits each coordinate into a cell and an offset, hashes
// the cell's corners through the permutation table, and interpolates along x, then y, then z. It
// calls PerlinNoiseInit itself, so callers need no set-up, but the first call draws from the
// shared generator and so shifts the sequence other users of YxRand see.
constexpr int kSize = 256;
constexpr int kMask = kSize - 1;
// The largest index formed is a table entry plus a masked coordinate, 255 + 255 = 510, so the
// doubled tables are read without masking the sum again.
constexpr int kTableSize = kSize + kSize + 2;
// Keeps the lattice coordinates positive for inputs down to -4096.
constexpr float kLatticeOffset = 4096;

struct NoiseTables {
    int permutation[kTableSize];
    float gradient[kTableSize][3];
};

NoiseTables g_Tables;
bool g_Built = false;

// For a non-negative draw the result runs from -256/256 = -1 to 255/256. The cast to float comes
// before the division, which would otherwise truncate to whole numbers.
float Component() {
    return float(YxRand() % (kSize + kSize) - kSize) / kSize;
}

void Normalize(float *ioGradient) {
    const float length = std::sqrt(ioGradient[0] * ioGradient[0] + ioGradient[1] * ioGradient[1] +
                                   ioGradient[2] * ioGradient[2]);
    // A zero draw stays zero rather than becoming not-a-number.
    if (length == 0)
        return;
    for (int k = 0; k < 3; ++k)
        ioGradient[k] /= length;
}

void Build(NoiseTables &oTables) {
    for (int i = 0; i < kSize; ++i) {
        oTables.permutation[i] = i;
        for (int k = 0; k < 3; ++k)
            oTables.gradient[i][k] = Component();
        Normalize(oTables.gradient[i]);
    }
    // Entries are only swapped, never overwritten, so each value from 0 to 255 stays in the table
    // exactly once.
    for (int i = kSize - 1; i > 0; --i) {
        const int j = YxRand() % kSize;
        const int kept = oTables.permutation[i];
        oTables.permutation[i] = oTables.permutation[j];
        oTables.permutation[j] = kept;
    }
    // Runs after the shuffle, so that entry 256 + i equals the final entry i.
    for (int i = 0; i < kSize + 2; ++i) {
        oTables.permutation[kSize + i] = oTables.permutation[i];
        for (int k = 0; k < 3; ++k)
            oTables.gradient[kSize + i][k] = oTables.gradient[i][k];
    }
}

struct LatticeAxis {
    int low;
    int high;
    float near;
    float far;
};

// The offset of 4096 is 16 times 256, so adding it leaves the masked cell unchanged. For -1.25, t
// is 4094.75, low is 4094 & 255 = 254, high is 255, near is 0.75 and far is -0.25.
LatticeAxis Split(float iValue) {
    float t = iValue + kLatticeOffset;
    // Past the integers a float converts to (or not a number) the lattice
    // cell is undefined: such a point takes the origin's cell.
    if (!(std::fabs(t) < 1e9f))
        t = kLatticeOffset;
    const int whole = int(t);
    const int low = whole & kMask;
    return {low, (low + 1) & kMask, t - float(whole), t - float(whole) - 1};
}

float Weight(float iT) {
    return iT * iT * (3 - 2 * iT);
}

float Lerp(float iT, float iA, float iB) {
    return iA + iT * (iB - iA);
}

float At(int iCorner, float iX, float iY, float iZ) {
    const float *g = g_Tables.gradient[iCorner];
    return iX * g[0] + iY * g[1] + iZ * g[2];
}

} // namespace

void PerlinNoiseInit() {
    if (g_Built)
        return;
    Build(g_Tables);
    g_Built = true;
}

float PerlinNoise3(float iX, float iY, float iZ) {
    PerlinNoiseInit();
    const LatticeAxis x = Split(iX);
    const LatticeAxis y = Split(iY);
    const LatticeAxis z = Split(iZ);
    const int *p = g_Tables.permutation;
    const int i = p[x.low];
    const int j = p[x.high];
    const int b00 = p[i + y.low];
    const int b10 = p[j + y.low];
    const int b01 = p[i + y.high];
    const int b11 = p[j + y.high];
    const float sx = Weight(x.near);
    const float sy = Weight(y.near);
    const float sz = Weight(z.near);
    // Blends the four corners that share one z: first along x at both y values, then along y. The
    // offset passed to At must be measured from the same corner as the index.
    auto plane = [&](int iZCorner, float iZOffset) {
        const float a = Lerp(sx, At(b00 + iZCorner, x.near, y.near, iZOffset),
                             At(b10 + iZCorner, x.far, y.near, iZOffset));
        const float b =
            Lerp(sx, At(b01 + iZCorner, x.near, y.far, iZOffset), At(b11 + iZCorner, x.far, y.far, iZOffset));
        return Lerp(sy, a, b);
    };
    return Lerp(sz, plane(z.low, z.near), plane(z.high, z.far));
}

} // namespace Meshes
