// Render vertices per second through the patch tessellation of a 10 x 20
// grid of bicubic patches at iteration count 7 (13,041 render vertices,
// 25,600 faces): a moved control point (positions, texture coordinates
// and normals again), and a cleared render mesh (topology, faces and
// strips as well).
#include "engine/core/ZMContext.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/meshes/ZMPatchMesh.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Builds a wavy grid of bicubic patches by hand and times how fast its render mesh is made again.
// BuildGrid fills control points, patches and edges through one shared numbering: vertices row by
// row, horizontal edges before vertical ones, edge vectors before interior ones. Patches and edges
// name each other by index, so both must use the same formulas. The benchmark checks the size of a
// first, untimed tessellation before it times the later ones.
constexpr int kWidth = 10, kHeight = 20;

int VertexAt(int x, int y) {
    return y * (kWidth + 1) + x;
}

// Horizontal edges first (row by row), then vertical ones; every edge runs
// towards +x or +y and holds its vectors at 2e and 2e + 1.
void BuildGrid(ZMPatchMesh &mesh) {
    // 210 horizontal and 220 vertical edges make 430, hence 860 edge vectors, and the 200 patches
    // add 800 interior ones beside the 231 vertices.
    const int horizontal = kWidth * (kHeight + 1), vertical = (kWidth + 1) * kHeight;
    const int edges = horizontal + vertical, patches = kWidth * kHeight;
    mesh.SetVertVecCount((kWidth + 1) * (kHeight + 1), 2 * edges + 4 * patches);
    for (int y = 0; y <= kHeight; ++y)
        for (int x = 0; x <= kWidth; ++x) {
            const YxVector p(float(x), float(y), 0.3f * std::sin(0.7f * x) * std::cos(0.4f * y));
            mesh.SetVert(VertexAt(x, y), &p);
        }
    mesh.SetPatchCount(patches);
    mesh.SetEdgeCount(edges);
    auto horizontalEdge = [](int x, int y) { return y * kWidth + x; };
    auto verticalEdge = [&](int x, int y) { return horizontal + y * (kWidth + 1) + x; };
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            ZMPatch patch;
            const int corners[4] = {VertexAt(x, y), VertexAt(x + 1, y), VertexAt(x + 1, y + 1),
                                    VertexAt(x, y + 1)};
            // Sides follow the corners around the patch: patch 0 has corners 0, 1, 12, 11 and
            // sides 0, 211, 10, 210.
            const int sides[4] = {horizontalEdge(x, y), verticalEdge(x + 1, y), horizontalEdge(x, y + 1),
                                  verticalEdge(x, y)};
            for (int k = 0; k < 4; ++k) {
                // Sides 2 and 3 run against their edge's direction.
                const bool along = k < 2;
                patch.Vertices[k] = short(corners[k]);
                patch.Edges[k] = short(sides[k]);
                // Side 2 of patch 0 goes from vertex 12 to 11 while edge 10 goes from 11 to 12, so
                // its vectors are taken as 21, then 20.
                patch.Vectors[2 * k] = short(2 * sides[k] + (along ? 0 : 1));
                patch.Vectors[2 * k + 1] = short(2 * sides[k] + (along ? 1 : 0));
                // Interior vectors follow the 860 edge vectors, four to a patch: patch 0 has 860
                // to 863, and patch 199 ends at 1659, the last index.
                patch.Interiors[k] = short(2 * edges + 4 * (y * kWidth + x) + k);
            }
            mesh.SetPatch(y * kWidth + x, &patch);
        }
    auto setEdge = [&](int e, int a, int b, int first, int second) {
        const ZMPatchEdge edge = {short(a), short(2 * e), short(2 * e + 1),
                                  short(b), short(first), short(second)};
        mesh.SetEdge(e, &edge);
        YxVector pa, pb;
        mesh.GetVert(a, &pa);
        mesh.GetVert(b, &pb);
        // Vectors are positions, not offsets; at the thirds of the chord they make the edge
        // straight. Both end vertices must be set before this.
        const YxVector near1 = pa + (pb - pa) * (1.0f / 3.0f), near2 = pa + (pb - pa) * (2.0f / 3.0f);
        mesh.SetVec(2 * e, &near1);
        mesh.SetVec(2 * e + 1, &near2);
    };
    auto patchAt = [](int x, int y) {
        return x >= 0 && x < kWidth && y >= 0 && y < kHeight ? y * kWidth + x : -1;
    };
    for (int y = 0; y <= kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int below = patchAt(x, y - 1), above = patchAt(x, y);
            // A border edge keeps its one patch in the first slot and -1 in the second: edge 3
            // gets 3 and -1, edge 13 gets 3 and 13.
            setEdge(horizontalEdge(x, y), VertexAt(x, y), VertexAt(x + 1, y), below >= 0 ? below : above,
                    below >= 0 ? above : -1);
        }
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x <= kWidth; ++x) {
            const int left = patchAt(x - 1, y), right = patchAt(x, y);
            setEdge(verticalEdge(x, y), VertexAt(x, y), VertexAt(x, y + 1), left >= 0 ? left : right,
                    left >= 0 ? right : -1);
        }
    mesh.SetIterationCount(7);
}

void BM_PatchTessellation(benchmark::State &state) {
    const bool whole = state.range(0) != 0;
    ZMTestRenderEngine engine;
    auto *mesh = static_cast<ZMPatchMesh *>(engine.Context().CreateObject(ZMCID_PATCHMESH, "Grid"));
    BuildGrid(*mesh);
    mesh->BuildRenderMesh();
    // Eight segments per patch side give (80 + 1) * (160 + 1) vertices; with another count the
    // rates would not be comparable.
    if (mesh->GetVertexCount() != 13041) {
        state.SkipWithError("the grid did not tessellate as expected");
        return;
    }
    YxVector corner;
    mesh->GetVert(0, &corner);
    for (auto _ : state) {
        // The corner goes back to the position read above, so the shape is the same in each
        // iteration.
        if (whole)
            mesh->ClearRenderMesh();
        else
            mesh->SetVert(0, &corner);
        mesh->BuildRenderMesh();
        benchmark::DoNotOptimize(mesh->GetPositionsPtr(nullptr));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(mesh->GetVertexCount()));
    state.SetLabel(whole ? "cleared render mesh" : "moved control point");
}
BENCHMARK(BM_PatchTessellation)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
