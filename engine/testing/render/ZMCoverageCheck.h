#pragma once
// Compares an image read back from a render context with the coverage an
// oracle computed for it, pixel by pixel: code 1 covered, 0 background,
// 2 too near an edge to decide (not compared).

#include "foundation/YxTypes.h"

#include <gtest/gtest.h>

#include <vector>

// The end of an oracle's numpy script: from `mask`, the covered samples of
// an image of W x H pixels sampled K x K times a pixel, prints a code a
// pixel, row by row: 1 when every sample within K + 1 samples of the
// pixel's centre is covered, 0 when none is, 2 in between.
inline const char *const kZMCoverageCodesScript = R"(
pad = 2 * K
padded = np.pad(mask, pad)
every = np.ones((H, W), dtype=bool); some = np.zeros((H, W), dtype=bool)
for dy in range(-K - 1, K + 1):
    for dx in range(-K - 1, K + 1):
        if np.hypot(dx + 0.5, dy + 0.5) > K + 1:
            continue
        rows = np.arange(H) * K + K // 2 + dy + pad
        cols = np.arange(W) * K + K // 2 + dx + pad
        sub = padded[np.ix_(rows, cols)]
        every &= sub; some |= sub
code = np.where(every, 1, np.where(some, 2, 0))
for row in code:
    print(*row)
)";

struct ZMCoverageCounts {
    int covered = 0;
    int background = 0;
};

// Stops at the first pixel that is not the colour its code asks for.
inline ZMCoverageCounts ZMCheckCoverage(const std::vector<DWORD> &iPixels, const std::vector<double> &iCodes,
                                        int iWidth, DWORD iCovered, DWORD iBackground) {
    ZMCoverageCounts counts;
    EXPECT_EQ(iCodes.size(), iPixels.size());
    for (size_t at = 0; at < iPixels.size() && at < iCodes.size(); ++at) {
        if (iCodes[at] == 2)
            continue;
        const bool inside = iCodes[at] == 1;
        (inside ? counts.covered : counts.background) += 1;
        if (iPixels[at] != (inside ? iCovered : iBackground)) {
            ADD_FAILURE() << "pixel " << at % size_t(iWidth) << ", " << at / size_t(iWidth) << " is 0x"
                          << std::hex << iPixels[at] << (inside ? ", inside" : ", outside");
            break;
        }
    }
    return counts;
}
