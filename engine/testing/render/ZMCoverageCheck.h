#pragma once
// Compares an image read back from a render context with the coverage an
// oracle computed for it, pixel by pixel: code 1 covered, 0 background,
// 2 too near an edge to decide (not compared).

#include "foundation/YxTypes.h"

#include <gtest/gtest.h>

#include <vector>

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
