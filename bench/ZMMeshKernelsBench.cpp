// Vertices per second through the plain and SSE normal builders, and rays
// per second through the mesh ray kernel against a loop that tests every
// face without the early rejection, on a 20,000-face grid.
#include "foundation/geometry/YxIntersect.h"
#include "render/meshes/ZMMesh.h"
#include "render/meshes/ZMMeshKernels.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Indices into the grid are WORDs, so (kSide + 1) squared may not pass 65,536. At 100 the highest
// index is 10,200; 255 is the largest side that still fits.
constexpr int kSide = 100; // 20,000 faces, 10,201 vertices

struct Grid {
    std::vector<ZMMeshVertex> vertices;
    std::vector<WORD> indices;
    std::vector<ZMMeshFace> faces;
    Grid() {
        for (int y = 0; y <= kSide; ++y)
            for (int x = 0; x <= kSide; ++x)
                vertices.push_back({{float(x), float(y), std::sin(0.3f * x) * std::cos(0.2f * y)}, {}, 0, 0});
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                // Each cell gives two triangles that share a diagonal and wind the same way. For x
                // = 2, y = 1, v is 103 and the faces are (103, 104, 204) and (104, 205, 204).
                WORD v = WORD(y * (kSide + 1) + x);
                indices.insert(indices.end(), {v, WORD(v + 1), WORD(v + kSide + 1), WORD(v + 1),
                                               WORD(v + kSide + 2), WORD(v + kSide + 1)});
            }
        // One face per three indices. The normals mean nothing until a kernel has filled them in.
        faces.resize(indices.size() / 3);
    }
};

void BM_VertexNormals(benchmark::State &state) {
    const ZMMeshKernelTable &table = state.range(0) ? ZMSSEMeshKernels() : ZMPlainMeshKernels();
    Grid grid;
    for (auto _ : state) {
        table.ZMBuildFaceAndVertexNormals(grid.faces.data(), grid.indices.data(), int(grid.faces.size()),
                                          grid.vertices.data(), int(grid.vertices.size()));
        benchmark::DoNotOptimize(grid.vertices.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(grid.vertices.size()));
    state.SetLabel(state.range(0) ? "sse" : "plain");
}
BENCHMARK(BM_VertexNormals)->Arg(0)->Arg(1);

// Rays from above the grid, half of them aimed beside it.
std::vector<YxRay> Rays() {
    // The fixed seed gives every ray benchmark the same 256 rays, so their rates can be compared.
    std::mt19937 rng(1);
    // Each axis runs from -100 to 200 while the grid covers 0 to 100, so about one origin in nine
    // lies over it.
    std::uniform_real_distribution<float> coord(-float(kSide), 2.0f * kSide);
    std::vector<YxRay> rays(256);
    for (YxRay &ray : rays) {
        ray.m_Origin = YxVector(coord(rng), coord(rng), 10.0f);
        // Grid heights stay within -1 to 1, so a ray from z = 10 gets there after 9 to 11 steps of
        // this vector, having drifted at most 0.11 in x and 0.22 in y.
        ray.m_Direction = YxVector(0.01f, 0.02f, -1.0f);
    }
    return rays;
}

void BM_RayMesh(benchmark::State &state) {
    const ZMMeshKernelTable &table = state.range(0) ? ZMSSEMeshKernels() : ZMPlainMeshKernels();
    Grid grid;
    ZMMesh mesh;
    // The mesh gets the same positions and faces as the grid, so this kernel and the brute-force
    // loop search the same triangles.
    mesh.SetVertexCount(int(grid.vertices.size()));
    for (int i = 0; i < int(grid.vertices.size()); ++i)
        mesh.SetVertexPosition(i, reinterpret_cast<const YxVector *>(grid.vertices[i].Pos));
    mesh.SetFaceCount(int(grid.faces.size()));
    for (int f = 0; f < int(grid.faces.size()); ++f)
        mesh.SetFaceVertexIndex(f, grid.indices[3 * f], grid.indices[3 * f + 1], grid.indices[3 * f + 2]);
    std::vector<YxRay> rays = Rays();
    size_t next = 0;
    for (auto _ : state) {
        const YxRay &ray = rays[next++ % rays.size()];
        YxIntersectionDesc desc;
        benchmark::DoNotOptimize(
            table.ZMRayIntersectMesh(&mesh, ray.m_Origin, ray.m_Direction, &desc, 8, YxMatrix::Identity()));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(state.range(0) ? "sse" : "plain");
}
BENCHMARK(BM_RayMesh)->Arg(0)->Arg(1);

void BM_RayMeshBruteForce(benchmark::State &state) {
    Grid grid;
    // RayFace takes the face's normal, so the normals are built once here, outside the timed loop.
    ZMPlainMeshKernels().ZMBuildFaceNormals(grid.faces.data(), grid.indices.data(), int(grid.faces.size()),
                                            grid.vertices.data());
    std::vector<YxRay> rays = Rays();
    size_t next = 0;
    for (auto _ : state) {
        const YxRay &ray = rays[next++ % rays.size()];
        // Starts beyond any distance on this grid, and keeps that value when the ray misses every
        // face.
        float best = 1.0e35f;
        for (size_t f = 0; f < grid.faces.size(); ++f) {
            const WORD *face = &grid.indices[3 * f];
            YxVector point;
            float distance;
            int i1 = 1, i2 = 2;
            // The hit test must come first: distance has no initial value and is compared only
            // after RayFace reports a hit.
            if (YxIntersect::RayFace(ray, *reinterpret_cast<const YxVector *>(grid.vertices[face[0]].Pos),
                                     *reinterpret_cast<const YxVector *>(grid.vertices[face[1]].Pos),
                                     *reinterpret_cast<const YxVector *>(grid.vertices[face[2]].Pos),
                                     *reinterpret_cast<const YxVector *>(grid.faces[f].Normal), point,
                                     distance, i1, i2) &&
                distance < best)
                best = distance;
        }
        benchmark::DoNotOptimize(best);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RayMeshBruteForce);

} // namespace
