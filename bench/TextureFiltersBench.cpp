// The procedural texture routines on 256 x 256 and 1024 x 1024 images: the
// blend, the water step (plain and wide) and the 3 x 3 convolution, each
// packed path against the scalar path of the same routine.
#include "blocks/bbaddons/ZMTextureFilters.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

// Runs each texture routine over random square images and reports pixels per second, with template
// arguments choosing the packed or scalar variant at compile time. RandomImage allocates and fills
// the images before timing starts, and SetPixels turns the iteration count into pixels. The memory
// comes from aligned_alloc, so this deleter must call free; the default delete[] of unique_ptr
// would not match.
struct AlignedFree {
    void operator()(DWORD *iPixels) const { std::free(iPixels); }
};
using Image = std::unique_ptr<DWORD[], AlignedFree>;

// Rows on 16-byte boundaries, as the wide water step needs them.
Image RandomImage(int iSide, unsigned iSeed) {
    const size_t count = size_t(iSide) * iSide;
    // Aligning the start aligns each row as long as the side is a multiple of 4: 256 pixels make
    // 1024 bytes, a multiple of 16.
    Image image(static_cast<DWORD *>(std::aligned_alloc(16, count * sizeof(DWORD))));
    // A fixed seed gives the same pixels on each run, so timings of variants rest on equal input.
    std::mt19937 random(iSeed);
    for (size_t i = 0; i < count; ++i)
        image[i] = DWORD(random());
    return image;
}

void SetPixels(benchmark::State &ioState, int iSide) {
    ioState.SetItemsProcessed(int64_t(ioState.iterations()) * iSide * iSide);
}

template <bool Packed> void BM_Blend(benchmark::State &ioState) {
    const int side = int(ioState.range(0));
    Image first = RandomImage(side, 1), second = RandomImage(side, 2), out = RandomImage(side, 3);
    for (auto _ : ioState) {
        (Packed ? BBAddons::ZMBlendTexturePixels : BBAddons::ZMBlendTexturePixelsScalar)(
            out.get(), first.get(), second.get(), side * side, 0.3f);
        benchmark::ClobberMemory();
    }
    SetPixels(ioState, side);
}

enum class Water { Scalar, Packed, WideScalar, Wide };

template <Water Kind> void BM_WaterStep(benchmark::State &ioState) {
    const int side = int(ioState.range(0));
    Image current = RandomImage(side, 4), previous = RandomImage(side, 5);
    // The four routines must share one signature, as the conditional yields a single function
    // pointer type.
    const auto step = Kind == Water::Scalar       ? BBAddons::ZMWaterStepScalar
                      : Kind == Water::Packed     ? BBAddons::ZMWaterStep
                      : Kind == Water::WideScalar ? BBAddons::ZMWaterStepWideScalar
                                                  : BBAddons::ZMWaterStepWide;
    for (auto _ : ioState) {
        step(current.get(), previous.get(), side, side, 0, 8);
        // Exchanges the pointers without copying pixels, so the next step gets the two images in
        // opposite roles.
        std::swap(current, previous);
        benchmark::ClobberMemory();
    }
    SetPixels(ioState, side);
}

template <bool Packed> void BM_Convolution(benchmark::State &ioState) {
    const int side = int(ioState.range(0));
    // The one image is passed again on each iteration, so a pass starts from whatever the previous
    // pass left in it.
    Image image = RandomImage(side, 6);
    const int kernel[9] = {1, 2, 1, 2, 8, 2, 1, 2, 1};
    for (auto _ : ioState) {
        (Packed ? BBAddons::ZMFilterPixelsPacked : BBAddons::ZMFilterPixelsPlain)(image.get(), side, side,
                                                                                  kernel, 0);
        benchmark::ClobberMemory();
    }
    SetPixels(ioState, side);
}

// The larger side has 16 times the pixels, 4 MiB an image instead of 256 KiB, which shows how a
// routine fares as its data outgrows the nearer caches.
BENCHMARK(BM_Blend<true>)->Arg(256)->Arg(1024);
BENCHMARK(BM_Blend<false>)->Arg(256)->Arg(1024);
BENCHMARK(BM_WaterStep<Water::Packed>)->Arg(256)->Arg(1024);
BENCHMARK(BM_WaterStep<Water::Scalar>)->Arg(256)->Arg(1024);
BENCHMARK(BM_WaterStep<Water::Wide>)->Arg(256)->Arg(1024);
BENCHMARK(BM_WaterStep<Water::WideScalar>)->Arg(256)->Arg(1024);
BENCHMARK(BM_Convolution<true>)->Arg(256)->Arg(1024);
BENCHMARK(BM_Convolution<false>)->Arg(256)->Arg(1024);

} // namespace
