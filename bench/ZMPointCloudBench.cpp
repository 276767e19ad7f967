// A million points: building the octree (points per second), and a box
// query of about 1% of the cloud against the brute-force scan of every
// point, which the octree should beat by far.
#include "engine/core/ZMContext.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "foundation/math/YxRandom.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMPointCloud.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Times an octree build and a box query over one fixed set of random points, and a linear scan of
// the same points with the same box. The points are made once, on the first call of Points(), and
// shared by the three benchmarks. Both query loops count the whole cloud as processed, not the
// points found, so their rates compare directly.
constexpr int kPoints = 1000000;

const std::vector<YxVector> &Points() {
    static const std::vector<YxVector> points = [] {
        std::vector<YxVector> made(kPoints);
        const auto coordinate = [] {
            // The second, much smaller term varies the coordinate below the first one's step of
            // 100 / 32768, about 0.003, so fewer points coincide.
            return 100.0f * (YxRand() / 32768.0f) + 0.001f * (YxRand() / 32768.0f);
        };
        for (YxVector &p : made)
            p = YxVector(coordinate(), coordinate(), coordinate());
        return made;
    }();
    return points;
}

ZM3dPointCloud *Build(ZMContext &iContext) {
    ZM3dPointCloud *cloud = static_cast<ZM3dPointCloud *>(iContext.CreateObject(ZMCID_3DPOINTCLOUD, nullptr));
    YxVector precision(0, 0, 0);
    cloud->CreateFromPoints(kPoints, Points().data(), nullptr, nullptr, nullptr, precision);
    return cloud;
}

// A side of 21.5 in a cloud of side 100 holds 21.5^3 / 100^3, about 0.99% of the volume, or some
// 9,900 points.
const YxBbox kQuery(YxVector(40, 40, 40), YxVector(61.5f, 61.5f, 61.5f));

void PointCloudOctreeBuild(benchmark::State &state) {
    ZMTestRenderEngine engine;
    // Makes the points now, so that the first timed build does not pay for them.
    Points();
    ZM3dPointCloud *cloud =
        static_cast<ZM3dPointCloud *>(engine.Context().CreateObject(ZMCID_3DPOINTCLOUD, nullptr));
    for (auto _ : state) {
        // Each build starts from a zero precision, whatever the last call left in the variable.
        YxVector precision(0, 0, 0);
        cloud->CreateFromPoints(kPoints, Points().data(), nullptr, nullptr, nullptr, precision);
        benchmark::DoNotOptimize(cloud->GetRoot());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(PointCloudOctreeBuild)->Unit(benchmark::kMillisecond);

void PointCloudBoxQuery(benchmark::State &state) {
    ZMTestRenderEngine engine;
    ZM3dPointCloud *cloud = Build(engine.Context());
    CloudSelection *selection = cloud->CreateSelection(XString("Query"), kPoints);
    // Two boxes in turn: a box repeated with clearing would not be walked again.
    YxBbox boxes[2] = {kQuery, kQuery};
    boxes[1].Max.x += 1e-3f;
    int turn = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(cloud->SelectBox(boxes[turn ^= 1], selection, TRUE));
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(PointCloudBoxQuery)->Unit(benchmark::kMicrosecond);

void PointCloudBoxBruteForce(benchmark::State &state) {
    const std::vector<YxVector> &points = Points();
    std::vector<int> found;
    // Room for every point up front, and clear() keeps it, so the timed scan does not allocate.
    found.reserve(kPoints);
    for (auto _ : state) {
        found.clear();
        for (int i = 0; i < kPoints; ++i)
            if (kQuery.VectorIn(points[i]))
                found.push_back(i);
        benchmark::DoNotOptimize(found.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(PointCloudBoxBruteForce)->Unit(benchmark::kMicrosecond);

} // namespace
