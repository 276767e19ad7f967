// Strided vector transforms and matrix products on both code paths.
// The first argument is 0 for the plain path, 1 for the SSE path.
#include "foundation/containers/YxStrided.h"
#include "foundation/math/YxMatrix.h"
#include "foundation/system/YxProcessor.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// The first mask holds the features to turn on, the second those to turn off, so exactly one of
// them is SSE. Each benchmark here selects its path before its timed loop, directly or through a
// helper, so it does not depend on the path the previous one left behind.
void UsePath(const benchmark::State &state) {
    const bool sse = state.range(0) != 0;
    YxModifyProcessorFeatures(sse ? YX_PROCESSOR_FEATURE_SSE : 0, sse ? 0 : YX_PROCESSOR_FEATURE_SSE);
}

// A rotation whose axis and angle both depend on the seed, with a translation written into row 3
// afterwards. A seed of 0.3 turns by 0.21 and moves by (0.3, -2, 3).
YxMatrix SampleMatrix(float seed) {
    YxMatrix m;
    Yx3DMatrixFromRotation(m, YxVector(seed, 1.0f, -0.5f), 0.7f * seed);
    m[3].Set(1.0f * seed, -2.0f, 3.0f, 1.0f);
    return m;
}

// An interleaved vertex: position, normal and texture coordinates.
struct Vertex {
    YxVector position;
    YxVector normal;
    Yx2DVector uv;
};

std::vector<Vertex> SampleVertices(size_t n) {
    // The fixed seed gives the plain and SSE runs the same vertices, so their times differ by code
    // path and not by data.
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> u(-10.0f, 10.0f);
    std::vector<Vertex> v(n);
    for (Vertex &x : v)
        x = {YxVector(u(rng), u(rng), u(rng)), YxVector(u(rng), u(rng), u(rng)), Yx2DVector(u(rng), u(rng))};
    return v;
}

// Transforms the positions of an interleaved vertex array into a packed
// array of Out, as vertex processing does for a whole mesh per call.
template <class Out, class Fn>
void TransformVertices(benchmark::State &state, const YxMatrix &m, Fn transform) {
    UsePath(state);
    const std::vector<Vertex> in = SampleVertices(size_t(state.range(1)));
    std::vector<Out> out(in.size());
    // The position is the first member of Vertex, so the array's start is also the first position
    // and a stride of sizeof(Vertex) steps over normal and uv. The const_cast only satisfies the
    // constructor's parameter; the array serves as source alone.
    const YxStridedData src(const_cast<Vertex *>(in.data()), sizeof(Vertex)), dst(out.data(), sizeof(Out));
    for (auto _ : state) {
        transform(dst, src, m, int(in.size()));
        benchmark::DoNotOptimize(out.data());
        // Makes the compiler treat the output as read, so the stores of one iteration cannot be
        // dropped because the next overwrites them.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(1));
}

void BM_TransformPointsStrided(benchmark::State &state) {
    TransformVertices<YxVector>(state, SampleMatrix(0.3f), Yx3DMultiplyMatrixVectorStrided);
}

void BM_TransformHomogeneousStrided(benchmark::State &state) {
    YxMatrix proj, m;
    proj.Perspective(1.0f, 1.33f, 1.0f, 1000.0f);
    // Computed before TransformVertices selects the path and starts timing, so this product does
    // not count. The output type is YxVector4 because a perspective transform also yields a w.
    Yx3DMultiplyMatrix4(m, proj, SampleMatrix(0.5f));
    TransformVertices<YxVector4>(state, m, Yx3DMultiplyMatrixVector4Strided);
}

void BM_RotateNormalsInPlace(benchmark::State &state) {
    UsePath(state);
    std::vector<Vertex> v = SampleVertices(size_t(state.range(1)));
    const YxMatrix m = SampleMatrix(0.9f);
    for (auto _ : state) {
        // Source and destination are the same normals, so each iteration rotates the previous
        // result further. A rotation keeps lengths, so the values stay in range however many
        // iterations run. Taking v[0] needs at least one vertex.
        Yx3DRotateVectorMany(&v[0].normal, m, &v[0].normal, int(v.size()), sizeof(Vertex));
        benchmark::DoNotOptimize(v.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(1));
}

// Both factors stay fixed, so each iteration repeats one independent product;
// BM_MultiplyMatrixChain covers products that depend on each other.
template <class Fn> void MultiplyPair(benchmark::State &state, Fn multiply) {
    UsePath(state);
    const YxMatrix a = SampleMatrix(0.2f), b = SampleMatrix(0.4f);
    YxMatrix o;
    for (auto _ : state) {
        multiply(o, a, b);
        benchmark::DoNotOptimize(o);
    }
}

void BM_MultiplyMatrix(benchmark::State &state) {
    MultiplyPair(state, Yx3DMultiplyMatrix);
}
void BM_MultiplyMatrix4(benchmark::State &state) {
    MultiplyPair(state, Yx3DMultiplyMatrix4);
}

// A chain of products, as a hierarchy of bones accumulates its transforms.
void BM_MultiplyMatrixChain(benchmark::State &state) {
    UsePath(state);
    std::vector<YxMatrix> local(size_t(state.range(1)));
    for (size_t i = 0; i < local.size(); ++i)
        local[i] = SampleMatrix(0.01f * float(i));
    std::vector<YxMatrix> world(local.size());
    for (auto _ : state) {
        // Each world matrix needs the one before it, so the products must run in index order and
        // the latency of each one counts. A length of 64 means one copy and 63 products.
        world[0] = local[0];
        for (size_t i = 1; i < local.size(); ++i)
            Yx3DMultiplyMatrix(world[i], world[i - 1], local[i]);
        benchmark::DoNotOptimize(world.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(1));
}

} // namespace

// The first list selects the path and the second the vertex count, giving four runs: each path at
// 64 and at 4096.
BENCHMARK(BM_TransformPointsStrided)->ArgsProduct({{0, 1}, {64, 4096}});
BENCHMARK(BM_TransformHomogeneousStrided)->ArgsProduct({{0, 1}, {64, 4096}});
BENCHMARK(BM_RotateNormalsInPlace)->ArgsProduct({{0, 1}, {64, 4096}});
BENCHMARK(BM_MultiplyMatrix)->Arg(0)->Arg(1);
BENCHMARK(BM_MultiplyMatrix4)->Arg(0)->Arg(1);
BENCHMARK(BM_MultiplyMatrixChain)->ArgsProduct({{0, 1}, {64}});
