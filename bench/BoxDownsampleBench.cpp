// The still image's reduction of a 1600 x 1200 picture at levels 1 and 2:
// the shared red-and-blue accumulator against a plain loop averaging each
// channel on its own.
#include "blocks/bbaddons2/ZMBoxDownsample.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// Shrinks one random picture by a power of two, either through the library's reduction or through
// PlainAverage. The template flag picks the path at compile time, so both share the source, the
// destination size and the item count.
constexpr int kWidth = 1600, kHeight = 1200;

struct Picture {
    std::vector<uint32_t> pixels;
    YxImageDesc desc;
    Picture(int iWidth, int iHeight) : pixels(size_t(iWidth) * size_t(iHeight)) {
        desc.Width = iWidth;
        desc.Height = iHeight;
        desc.BytesPerLine = iWidth * 4;
        desc.BitsPerPixel = 32;
        desc.RedMask = 0xFF0000;
        desc.GreenMask = 0xFF00;
        desc.BlueMask = 0xFF;
        // The descriptor points into this object's own vector. Moving a Picture keeps that buffer
        // and the pointer stays good, but a copy would still point at the pixels of the original.
        desc.Image = reinterpret_cast<BYTE *>(pixels.data());
    }
};

Picture RandomPicture() {
    Picture picture(kWidth, kHeight);
    std::mt19937 random(3);
    for (uint32_t &p : picture.pixels)
        p = uint32_t(random());
    return picture;
}

// The destination must be the source size shifted right by iLevel, and the source must be kWidth
// wide, since kWidth is its row stride here.
void PlainAverage(Picture &oDestination, const Picture &iSource, int iLevel) {
    const int s = 1 << iLevel;
    for (int y = 0; y < oDestination.desc.Height; ++y)
        for (int x = 0; x < oDestination.desc.Width; ++x) {
            uint32_t result = 0;
            for (int shift : {0, 8, 16}) {
                uint32_t sum = 0;
                for (int r = 0; r < s; ++r)
                    for (int c = 0; c < s; ++c)
                        sum +=
                            (iSource.pixels[size_t(y * s + r) * kWidth + size_t(x * s + c)] >> shift) & 0xFF;
                // The shift divides by the s x s pixels of the box and rounds down: at level 1,
                // channel values 10, 11, 11 and 11 sum to 43, and 43 >> 2 is 10. The top byte
                // stays zero.
                result |= (sum >> (2 * iLevel)) << shift;
            }
            oDestination.pixels[size_t(y) * size_t(oDestination.desc.Width) + size_t(x)] = result;
        }
}

template <bool Shared> void BM_BoxDownsample32(benchmark::State &ioState) {
    const int level = int(ioState.range(0));
    const Picture source = RandomPicture();
    Picture reduced(kWidth >> level, kHeight >> level);
    for (auto _ : ioState) {
        if constexpr (Shared)
            ZMBoxDownsample32(reduced.desc, source.desc, level);
        else
            PlainAverage(reduced, source, level);
        benchmark::ClobberMemory();
    }
    // Counts source pixels, 1,920,000 per iteration, so levels 1 and 2 are rated on the same
    // scale.
    ioState.SetItemsProcessed(int64_t(ioState.iterations()) * kWidth * kHeight);
}

} // namespace

BENCHMARK(BM_BoxDownsample32<true>)->Arg(1)->Arg(2);
BENCHMARK(BM_BoxDownsample32<false>)->Arg(1)->Arg(2);
