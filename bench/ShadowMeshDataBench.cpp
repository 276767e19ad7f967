// Stencil shadow data: ZMShadowMeshData::Build of 10,000- and 60,000-face
// grids (a weld by position, then an edge map) against the same weld and
// edge map built with std::unordered_map; and one frame of 100 moving
// 2,000-face casters (facing, then the silhouette walked through the
// neighbours) against a loop over every edge of every caster.
#include "bench/ZMGoalRatios.h"
#include "blocks/bbaddons/ZMShadowMeshData.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/meshes/ZMMesh.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

// A square grid of side x side quads, two faces each, in the plane z = 0.
ZMMesh *GridMesh(ZMContext *iContext, int iSide) {
    auto *mesh = static_cast<ZMMesh *>(iContext->CreateObject(ZMCID_MESH, "Grid"));
    mesh->SetVertexCount((iSide + 1) * (iSide + 1));
    mesh->SetFaceCount(2 * iSide * iSide);
    for (int r = 0; r <= iSide; ++r)
        for (int c = 0; c <= iSide; ++c) {
            // z steps between 0 and 0.4, so neighbouring faces differ in slope. No two vertices
            // share a position, because x and y are the column and row.
            const YxVector v(float(c), float(r), 0.1f * float((r * 7 + c * 3) % 5));
            mesh->SetVertexPosition(r * (iSide + 1) + c, &v);
        }
    for (int r = 0, f = 0; r < iSide; ++r)
        for (int c = 0; c < iSide; ++c) {
            // With a side of 2 the first quad has a = 0 and b = 3, giving faces (0, 3, 4) and (0,
            // 4, 1), joined along the diagonal 0-4.
            const int a = r * (iSide + 1) + c, b = a + iSide + 1;
            mesh->SetFaceVertexIndex(f++, a, b, b + 1);
            mesh->SetFaceVertexIndex(f++, a, b + 1, a + 1);
        }
    return mesh;
}

// The side giving about the number of faces.
int SideFor(int iFaces) {
    // Truncation makes the grid smaller than asked: 10,000 gives side 70 and 9,800 faces, 60,000
    // gives side 173 and 59,858 faces. Face numbers must stay below 0xFFFF, since neighbours are
    // stored as WORD with that value meaning none.
    return int(std::sqrt(double(iFaces) / 2.0));
}

// Compares exactly, without a tolerance: only vertices at equal coordinates are welded.
struct PositionKey {
    float x, y, z;
    bool operator==(const PositionKey &o) const { return x == o.x && y == o.y && z == o.z; }
};
struct PositionKeyHash {
    size_t operator()(const PositionKey &k) const {
        // The shifts keep swapped coordinates from cancelling into the same hash, as (1, 2, 0) and
        // (2, 1, 0) would under a bare exclusive or.
        return std::hash<float>()(k.x) ^ (std::hash<float>()(k.y) << 1) ^ (std::hash<float>()(k.z) << 2);
    }
};

// The plain alternative: the same weld and edge neighbours with std::unordered_map.
std::vector<WORD> PlainNeighbours(ZMMesh *iMesh) {
    ZMDWORD stride = 0;
    const auto *positions = static_cast<const BYTE *>(iMesh->GetPositionsPtr(&stride));
    std::unordered_map<PositionKey, int, PositionKeyHash> seen;
    std::vector<int> weld(iMesh->GetVertexCount());
    for (int i = 0; i < iMesh->GetVertexCount(); ++i) {
        PositionKey key;
        std::memcpy(&key, positions + size_t(i) * stride, sizeof(key));
        // emplace leaves an existing entry alone, so each vertex maps to the first index seen at
        // its position. If vertices 3 and 7 coincided, both would map to 3.
        weld[i] = seen.emplace(key, i).first->second;
    }
    std::unordered_map<uint64_t, std::pair<int, int>> edges;
    const int faces = iMesh->GetFaceCount();
    // Puts the smaller index in the high half, so both directions of an edge give one key: (7, 3)
    // and (3, 7) both become 3 << 32 | 7.
    auto key = [&](int a, int b) {
        return a < b ? (uint64_t(a) << 32) | uint32_t(b) : (uint64_t(b) << 32) | uint32_t(a);
    };
    for (int f = 0; f < faces; ++f) {
        int v[3];
        iMesh->GetFaceVertexIndex(f, v[0], v[1], v[2]);
        // Edge k runs from corner k to the next corner, wrapping from 2 to 0. The first face to
        // reach an edge is stored with 0xFFFF as its partner; a later one replaces that marker.
        for (int k = 0; k < 3; ++k) {
            auto [it, added] =
                edges.emplace(key(weld[v[k]], weld[v[(k + 1) % 3]]), std::make_pair(f, 0xFFFF));
            if (!added)
                it->second.second = f;
        }
    }
    std::vector<WORD> neighbours(3 * size_t(faces));
    for (int f = 0; f < faces; ++f) {
        int v[3];
        iMesh->GetFaceVertexIndex(f, v[0], v[1], v[2]);
        for (int k = 0; k < 3; ++k) {
            // The first pass inserted every key looked up here, so the subscript never adds an
            // entry. In the grid, face 0 finds face 1 in slot 2, and face 1 finds face 0 in slot
            // 0.
            const auto &e = edges[key(weld[v[k]], weld[v[(k + 1) % 3]])];
            neighbours[3 * f + k] = WORD(e.first == f ? e.second : e.first);
        }
    }
    return neighbours;
}

void BM_ShadowMeshBuild(benchmark::State &ioState) {
    ZMTestRenderEngine engine;
    ZMMesh *mesh = GridMesh(&engine.Context(), SideFor(int(ioState.range(0))));
    for (auto _ : ioState) {
        // Constructed inside the loop so that each Build starts from a new object; its
        // construction and destruction are timed too.
        ZMShadowMeshData data;
        benchmark::DoNotOptimize(data.Build(mesh));
        benchmark::DoNotOptimize(data.m_Faces.Begin());
    }
    // Reports the mesh's real face count, which is below the benchmark's argument.
    ioState.counters["faces"] = mesh->GetFaceCount();
}
BENCHMARK(BM_ShadowMeshBuild)->Arg(10000)->Arg(60000)->Unit(benchmark::kMillisecond);

void BM_ShadowMeshBuildUnorderedMap(benchmark::State &ioState) {
    ZMTestRenderEngine engine;
    ZMMesh *mesh = GridMesh(&engine.Context(), SideFor(int(ioState.range(0))));
    for (auto _ : ioState)
        benchmark::DoNotOptimize(PlainNeighbours(mesh));
    ioState.counters["faces"] = mesh->GetFaceCount();
}
BENCHMARK(BM_ShadowMeshBuildUnorderedMap)->Arg(10000)->Arg(60000)->Unit(benchmark::kMillisecond);

ZM_GOAL_PAIR("BM_ShadowMeshBuild/10000", "BM_ShadowMeshBuildUnorderedMap/10000", 1.0);
ZM_GOAL_PAIR("BM_ShadowMeshBuild/60000", "BM_ShadowMeshBuildUnorderedMap/60000", 1.0);

constexpr int kCasters = 100;
constexpr int kCasterFaces = 2000;

// One mesh shared by the casters, each with its own data and a light that moves every frame.
struct Casters {
    // The initialisers rely on the member order: the engine must exist before the mesh is created
    // in its context. The data are then built once here, so frames measure no building.
    Casters() : mesh(GridMesh(&engine.Context(), SideFor(kCasterFaces))), data(kCasters) {
        for (ZMShadowMeshData &d : data)
            d.Build(mesh);
        mesh->GetFaceNormalsPtr(&normalStride);
        // Every edge once, with the faces on its two sides, for the plain loop.
        const std::vector<WORD> neighbours = PlainNeighbours(mesh);
        // An edge is recorded by its lower-numbered face, or by its only face. Faces 0 and 1 share
        // an edge: face 0 stores {0, 1} and face 1 skips it.
        for (int f = 0; f < mesh->GetFaceCount(); ++f)
            for (int k = 0; k < 3; ++k)
                if (neighbours[3 * f + k] == 0xFFFF || neighbours[3 * f + k] > f)
                    edges.push_back({f, neighbours[3 * f + k]});
    }
    // Height follows the frame with a period of 13, x and z follow the caster. Frame 14 and caster
    // 25 give (15, 21, 31).
    YxVector Light(int64_t iFrame, int iCaster) const {
        return YxVector(10 + float(iCaster % 10), 20 + float(iFrame % 13), 30 + 0.5f * float(iCaster / 10));
    }
    ZMTestRenderEngine engine;
    ZMMesh *mesh;
    std::vector<ZMShadowMeshData> data;
    ZMDWORD normalStride = 0;
    std::vector<std::pair<int, int>> edges;
};

void BM_ShadowSilhouetteFrame(benchmark::State &ioState) {
    Casters casters;
    int64_t frame = 0;
    for (auto _ : ioState) {
        int silhouette = 0;
        for (int c = 0; c < kCasters; ++c) {
            ZMShadowMeshData &data = casters.data[c];
            // Must finish for the whole mesh before the walk, which reads the facing of neighbours
            // with higher numbers as well.
            data.ComputeFacing(casters.mesh, casters.Light(frame, c));
            for (int f = 0; f < data.m_Faces.Size(); ++f) {
                const ZMShadowFace &face = data.m_Faces[f];
                // Counting from the lit side only makes an edge between a lit and an unlit face
                // count once.
                if (face.facing != ZM_SHADOW_LIT)
                    continue;
                // The marker is tested first, so it is never used as an index into the faces.
                for (WORD n : face.neighbour)
                    silhouette += n == ZM_SHADOW_NONEIGHBOUR || data.m_Faces[n].facing == ZM_SHADOW_UNLIT;
            }
        }
        benchmark::DoNotOptimize(silhouette);
        ++frame;
    }
}
BENCHMARK(BM_ShadowSilhouetteFrame)->Unit(benchmark::kMillisecond);

// Every edge of every caster, its two faces' facing computed from their normals on the spot.
void BM_ShadowSilhouetteEveryEdge(benchmark::State &ioState) {
    Casters casters;
    ZMDWORD stride = 0;
    const auto *normals = static_cast<const BYTE *>(casters.mesh->GetFaceNormalsPtr(&stride));
    int64_t frame = 0;
    for (auto _ : ioState) {
        int silhouette = 0;
        for (int c = 0; c < kCasters; ++c) {
            const YxVector light = casters.Light(frame, c);
            // A face is lit when the vector from the light to its first corner runs against the
            // normal. With the corner at z = 0, the light at z = 30 and a normal of +z, the
            // product is -30.
            auto lit = [&](int f) {
                const YxVector &n = *reinterpret_cast<const YxVector *>(normals + size_t(f) * stride);
                const YxVector d = casters.mesh->GetFaceVertex(f, 0) - light;
                return d.x * n.x + d.y * n.y + d.z * n.z < 0;
            };
            for (const auto &[a, b] : casters.edges) {
                const bool litA = lit(a);
                // A border edge has no second face, so lit is not called for it and the edge
                // counts exactly when its one face is lit.
                const bool litB = b != 0xFFFF && lit(b);
                silhouette += litA != litB || (b == 0xFFFF && litA);
            }
        }
        // The count is used nowhere else, so without this the compiler could drop the loops.
        benchmark::DoNotOptimize(silhouette);
        ++frame;
    }
}
BENCHMARK(BM_ShadowSilhouetteEveryEdge)->Unit(benchmark::kMillisecond);

ZM_GOAL_PAIR("BM_ShadowSilhouetteFrame", "BM_ShadowSilhouetteEveryEdge", 1.0);

} // namespace
