// The rasterizer context's software paths: render-state sets per second
// when the cache answers (hits) and when the value changes (misses), and
// vertices per second through TransformVertices (homogeneous positions,
// clip flags and viewport positions) against the matrix transform alone.
// The transforms' first argument is 0 for the plain path, 1 for the SSE
// path; the second is the vertex count.
#include "foundation/system/YxProcessor.h"
#include "rasterizers/common/ZMRasterizer.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "rasterizers/common/ZMRasterizerDriver.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// A base context of a base driver.
struct Context {
    // The driver is built with the rasterizer's address and added to it before it is asked for a
    // context.
    Context() : driver(new ZMRasterizerDriver(&rasterizer)) {
        rasterizer.AddDriver(driver);
        context = driver->CreateContext();
    }
    // Declared first so that it is constructed before the driver, which receives its address.
    ZMRasterizer rasterizer;
    ZMRasterizerDriver *driver;
    ZMRasterizerContext *context;
};

constexpr DWORD kStates[] = {YXRENDERSTATE_ZENABLE,   YXRENDERSTATE_ALPHABLENDENABLE, YXRENDERSTATE_SRCBLEND,
                             YXRENDERSTATE_DESTBLEND, YXRENDERSTATE_CULLMODE,         YXRENDERSTATE_LIGHTING,
                             YXRENDERSTATE_FOGENABLE, YXRENDERSTATE_TEXTUREFACTOR};

// The untimed first loop stores 1 in each state, so every timed call repeats the value already
// set.
void BM_SetRenderStateHits(benchmark::State &state) {
    Context c;
    for (DWORD s : kStates)
        c.context->SetRenderState(s, 1);
    for (auto _ : state)
        for (DWORD s : kStates)
            benchmark::DoNotOptimize(c.context->SetRenderState(s, 1));
    state.SetItemsProcessed(state.iterations() * int64_t(std::size(kStates)));
}
BENCHMARK(BM_SetRenderStateHits);

// Flipping the value once per pass gives each state the opposite of what the previous pass set: 1,
// then 0, then 1. Only the first pass depends on the context's initial values.
void BM_SetRenderStateMisses(benchmark::State &state) {
    Context c;
    DWORD value = 0;
    for (auto _ : state) {
        value ^= 1;
        for (DWORD s : kStates)
            benchmark::DoNotOptimize(c.context->SetRenderState(s, value));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(std::size(kStates)));
}
BENCHMARK(BM_SetRenderStateMisses);

struct Vertices {
    // Sizes every buffer to the vertex count, since the transforms write through raw pointers. The
    // periods 17, 13 and 29 share no factor, so positions repeat only after 6409 vertices and the
    // largest run of 4096 has no duplicates. Vertex 8, for example, is (0, 2, 9).
    explicit Vertices(int iCount)
        : in(size_t(iCount)), out(size_t(iCount)), screen(size_t(iCount)), flags(size_t(iCount)) {
        for (int i = 0; i < iCount; ++i)
            in[size_t(i)] = YxVector(float(i % 17) - 8.0f, float(i % 13) - 6.0f, float(i % 29) + 1.0f);
    }
    std::vector<YxVector> in;
    std::vector<YxVector4> out, screen;
    std::vector<DWORD> flags;
};

// Adds the SSE feature or removes it, according to the first argument. Both transform benchmarks
// call this before anything else, so neither depends on the path chosen by an earlier run.
void UsePath(const benchmark::State &state) {
    const bool sse = state.range(0) != 0;
    YxModifyProcessorFeatures(sse ? YX_PROCESSOR_FEATURE_SSE : 0, sse ? 0 : YX_PROCESSOR_FEATURE_SSE);
}

void SetTransforms(ZMRasterizerContext &iContext) {
    YxMatrix view = YxMatrix::Identity(), projection;
    // The view moves points 5 along z, which puts the generated z range of 1 to 29 at 6 to 34,
    // between the projection's planes at 0.5 and 100.
    view[3].z = 5.0f;
    projection.Perspective(1.0f, 0.75f, 0.5f, 100.0f);
    iContext.SetTransformMatrix(YXTRANSFORM_VIEW, view);
    iContext.SetTransformMatrix(YXTRANSFORM_PROJECTION, projection);
    YxViewportParams viewport;
    viewport.Width = 640;
    // 480 / 640 equals the 0.75 given to the projection.
    viewport.Height = 480;
    iContext.SetViewport(&viewport);
}

void BM_TransformVertices(benchmark::State &state) {
    UsePath(state);
    const int count = int(state.range(1));
    Context c;
    SetTransforms(*c.context);
    Vertices v(count);
    YxTransformData data;
    // The structure holds plain pointers into v, which must outlive the timed loop and keep its
    // size.
    data.InVertices = v.in.data();
    data.InStride = sizeof(YxVector);
    data.OutVertices = v.out.data();
    data.OutStride = sizeof(YxVector4);
    data.ScreenVertices = v.screen.data();
    data.ScreenStride = sizeof(YxVector4);
    data.ClipFlags = v.flags.data();
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.context->TransformVertices(count, &data));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
// The product of the lists gives four runs: each path with each vertex count.
BENCHMARK(BM_TransformVertices)->ArgsProduct({{0, 1}, {64, 4096}});

void BM_MultiplyMatrixVector4Strided(benchmark::State &state) {
    UsePath(state);
    const int count = int(state.range(1));
    Context c;
    SetTransforms(*c.context);
    // The combined matrix has to be brought up to date after SetTransforms and before it is read.
    // The reference taken next points into the context, so c must stay alive during the loop.
    c.context->UpdateMatrices(ZMMATRIX_WORLDVIEWPROJECTION);
    const YxMatrix &matrix = c.context->GetWorldViewProjectionMatrix();
    Vertices v(count);
    for (auto _ : state) {
        // Writes homogeneous positions only; the screen and flags buffers stay untouched here.
        Yx3DMultiplyMatrixVector4Strided(YxStridedData(v.out.data(), sizeof(YxVector4)),
                                         YxStridedData(v.in.data(), sizeof(YxVector)), matrix, count);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_MultiplyMatrixVector4Strided)->ArgsProduct({{0, 1}, {64, 4096}});

} // namespace
