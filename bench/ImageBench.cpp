// Image conversion speed: the blit engine's 32-to-16-bit conversion against a
// plain loop, and resizing of a 1024x1024 image.
#include "bench/ZMGoalRatios.h"
#include "foundation/images/YxBlitter.h"
#include "foundation/images/YxResample.h"
#include "foundation/system/YxProcessor.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// Times two pixel jobs, the blit to 16 bits and the resize, each beside a loop that does the work
// by hand. The images are built before the timed loop, so only conversion or scaling is measured,
// and each pass ends with ClobberMemory so that the compiler must keep the writes. The blit
// benchmark also changes the shared processor feature mask and the blitter's tables, and puts both
// back before it returns.
constexpr int kSide = 1024;

// desc.Image points into pixels, so the vector must keep its size after construction; a copied
// Image would still point at the pixels of its source.
struct Image {
    Image(YX_PIXELFORMAT format, int width, int height) {
        YxPixelFormatToImageDesc(format, desc);
        desc.Width = width;
        desc.Height = height;
        // Rows have no padding: 1024 pixels take 4096 bytes at 32 bits and 2048 at 16. The plain
        // loops run straight across row ends and depend on this.
        desc.BytesPerLine = width * desc.BitsPerPixel / 8;
        pixels.resize(static_cast<size_t>(desc.BytesPerLine) * height);
        std::mt19937 random(1);
        for (BYTE &b : pixels)
            b = static_cast<BYTE>(random());
        desc.Image = pixels.data();
    }
    YxImageDesc desc;
    std::vector<BYTE> pixels;
};

// packed: 1 with the packed-integer routines the processor offers, 0 plain.
void BM_BlitArgb8888To565(benchmark::State &state) {
    YxDetectProcessor();
    const DWORD saved = YxGetProcessorFeatures();
    if (state.range(0) == 0)
        YxModifyProcessorFeatures(0, YX_PROCESSOR_FEATURE_MMX);
    YxBlitter::Instance().BuildTables();
    Image src(_32_ARGB8888, kSide, kSide), dst(_16_RGB565, kSide, kSide);
    for (auto _ : state) {
        YxBlitImage(src.desc, dst.desc);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
    // Setting the saved bits and clearing all others restores the exact mask; the tables are then
    // rebuilt so that later benchmarks do not inherit the plain setup.
    YxModifyProcessorFeatures(saved, ~saved);
    YxBlitter::Instance().BuildTables();
}
BENCHMARK(BM_BlitArgb8888To565)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PlainLoopArgb8888To565(benchmark::State &state) {
    Image src(_32_ARGB8888, kSide, kSide), dst(_16_RGB565, kSide, kSide);
    for (auto _ : state) {
        const DWORD *s = reinterpret_cast<const DWORD *>(src.pixels.data());
        WORD *d = reinterpret_cast<WORD *>(dst.pixels.data());
        for (int i = 0; i < kSide * kSide; ++i) {
            const DWORD v = s[i];
            // The low bits of each channel are cut off, not rounded, and alpha is dropped:
            // 0xFF8040C0 gives 0x8000 | 0x200 | 0x18 = 0x8218.
            d[i] = static_cast<WORD>(((v >> 8) & 0xF800) | ((v >> 5) & 0x7E0) | ((v >> 3) & 0x1F));
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_PlainLoopArgb8888To565)->Unit(benchmark::kMicrosecond);

// Destination side: smaller takes the box filter, larger the interpolation.
void BM_Resize1024(benchmark::State &state) {
    const int side = static_cast<int>(state.range(0));
    Image src(_32_ARGB8888, kSide, kSide), dst(_32_ARGB8888, side, side);
    for (auto _ : state) {
        YxResizeImage(src.desc, dst.desc);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_Resize1024)->Arg(256)->Arg(512)->Arg(1536)->Unit(benchmark::kMicrosecond);

// Beside BM_Resize1024/512 (an exact halving): the plain 2x2 average a user
// would write, each channel the truncated mean of four.
void BM_PlainHalving1024(benchmark::State &state) {
    const int side = kSide / 2;
    Image src(_32_ARGB8888, kSide, kSide), dst(_32_ARGB8888, side, side);
    for (auto _ : state) {
        const DWORD *s = reinterpret_cast<const DWORD *>(src.pixels.data());
        DWORD *d = reinterpret_cast<DWORD *>(dst.pixels.data());
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                // a is the top left pixel of the 2x2 block and b the one below it: x = 3, y = 1
                // gives offsets 2054 and 3078.
                const DWORD *a = s + 2 * y * kSide + 2 * x, *b = a + kSide;
                DWORD pixel = 0;
                for (int k = 0; k < 32; k += 8)
                    pixel |= ((((a[0] >> k) & 0xFF) + ((a[1] >> k) & 0xFF) + ((b[0] >> k) & 0xFF) +
                               ((b[1] >> k) & 0xFF)) >>
                              2)
                             << k;
                d[y * side + x] = pixel;
            }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_PlainHalving1024)->Unit(benchmark::kMicrosecond);
ZM_GOAL_PAIR("BM_Resize1024/512", "BM_PlainHalving1024", 1.5);

} // namespace
