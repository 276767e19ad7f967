// Faces per second through the mesh's group build of a 100,000-face mesh of
// 16 materials, as triangle lists reordered for the vertex cache and as
// stitched strips, against a plain loop that only buckets the faces by
// material.
#include "render/meshes/ZMMesh.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kWidth = 250, kHeight = 200; // 100,000 faces, 50,451 vertices
constexpr int kMaterials = 16;

// The build only compares material pointers; these are never dereferenced.
ZMMaterial *FakeMaterial(int i) {
    return reinterpret_cast<ZMMaterial *>(static_cast<uintptr_t>(16 * (i + 1)));
}

void MakeMesh(ZMMesh &mesh) {
    mesh.SetVertexCount((kWidth + 1) * (kHeight + 1));
    mesh.SetFaceCount(2 * kWidth * kHeight);
    for (int y = 0, f = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            int v = y * (kWidth + 1) + x;
            ZMMaterial *material = FakeMaterial(x * kMaterials / kWidth);
            mesh.SetFaceVertexIndex(f, v, v + 1, v + kWidth + 1);
            mesh.SetFaceMaterial(f++, material);
            mesh.SetFaceVertexIndex(f, v + 1, v + kWidth + 2, v + kWidth + 1);
            mesh.SetFaceMaterial(f++, material);
        }
}

void BuildGroups(benchmark::State &state, bool strips) {
    ZMMesh mesh;
    MakeMesh(mesh);
    if (strips)
        mesh.SetFlags(mesh.GetFlags() | YXMESH_STRIPIFY);
    for (auto _ : state) {
        mesh.UnOptimize();
        mesh.BuildGroups();
        benchmark::DoNotOptimize(mesh.GetGroup(1)->m_IndexCount);
    }
    state.SetItemsProcessed(state.iterations() * mesh.GetFaceCount());
}

void BM_MeshGroupBuildLists(benchmark::State &state) {
    BuildGroups(state, false);
}
void BM_MeshGroupBuildStrips(benchmark::State &state) {
    BuildGroups(state, true);
}

void BM_PlainFaceBucketing(benchmark::State &state) {
    ZMMesh mesh;
    MakeMesh(mesh);
    std::vector<std::vector<WORD>> buckets(kMaterials + 1);
    for (auto _ : state) {
        for (auto &bucket : buckets)
            bucket.clear();
        const WORD *indices = mesh.GetFacesIndices();
        for (int f = 0; f < mesh.GetFaceCount(); ++f) {
            std::vector<WORD> &bucket =
                buckets[mesh.GetFaceMaterial(f) ? reinterpret_cast<uintptr_t>(mesh.GetFaceMaterial(f)) / 16
                                                : 0];
            bucket.insert(bucket.end(), indices + 3 * f, indices + 3 * f + 3);
        }
        benchmark::DoNotOptimize(buckets[1].data());
    }
    state.SetItemsProcessed(state.iterations() * mesh.GetFaceCount());
}

} // namespace

BENCHMARK(BM_MeshGroupBuildLists)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshGroupBuildStrips)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFaceBucketing)->Unit(benchmark::kMillisecond);
