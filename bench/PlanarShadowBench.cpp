// "Planar Shadow": one post-render callback over 200 casters of 500 faces
// each, flattened from a point light onto a plate and drawn on the
// recording render context, against a plain loop applying the same
// flattening matrix to the same vertices.
#include "bench/ZMGoalRatios.h"
#include "blocks/visuals/VisualsLibrary.h"
#include "blocks/visuals/ZMPlanarGeometry.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/rasterizers/ZMRecordingRasterizer.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMLight.h"
#include "render/meshes/ZMMesh.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Measures casters per second for two ways of flattening the same scene. Both benchmarks build
// their own ShadowBenchScene outside the timed loop, so neither pays for setup. The first calls
// the callback directly with the plate and the block's ID. The second takes the shared mesh, the
// light and the world matrices from the scene and does the arithmetic by hand. The final pair sets
// one against the other by registered name.
constexpr int kCasters = 200;
// A 25 x 10 grid of quads: 500 faces.
constexpr int kColumns = 25;
constexpr int kRows = 10;

// Lays vertices out row by row, so vertex (r, c) has index r * 26 + c and there are 26 * 11 = 286
// of them. The sheet is one unit wide and one unit high.
ZMMesh *CasterMesh(ZMContext *iContext) {
    auto *mesh = static_cast<ZMMesh *>(iContext->CreateObject(ZMCID_MESH, "Caster"));
    mesh->SetVertexCount((kColumns + 1) * (kRows + 1));
    mesh->SetFaceCount(2 * kColumns * kRows);
    for (int r = 0; r <= kRows; ++r)
        for (int c = 0; c <= kColumns; ++c) {
            // The remainder ripples z through 0, 0.02 and 0.04, so the sheet is not flat.
            const YxVector v(0.04f * float(c), 0.1f * float(r), 0.02f * float((r + c) % 3));
            mesh->SetVertexPosition(r * (kColumns + 1) + c, &v);
        }
    for (int r = 0, f = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            // a and b are the same column in two successive rows. The first quad has a = 0 and b =
            // 26, giving faces (0, 26, 27) and (0, 27, 1), which share the edge 0-27.
            const int a = r * (kColumns + 1) + c, b = a + kColumns + 1;
            mesh->SetFaceVertexIndex(f++, a, b, b + 1);
            mesh->SetFaceVertexIndex(f++, a, b + 1, a + 1);
        }
    return mesh;
}

struct ShadowBenchScene {
    ShadowBenchScene() {
        // The top of the box is y = 0 in the plate's own frame, which is the plane the plain loop
        // flattens onto.
        const YxBbox plate(YxVector(-50, -0.05f, -50), YxVector(50, 0, 50));
        owner = kit.MakeEntity("Plate", YxVector(0, -1, 20), nullptr, kit.MakeBoxMesh("Plate", plate));
        ZMMesh *mesh = CasterMesh(&kit.Context());
        const int type = kit.Context().GetAttributeManager()->GetAttributeTypeByName("Planar Shadow Object");
        for (int i = 0; i < kCasters; ++i) {
            // Twenty casters to a row: i = 45 stands at x = -5, z = 12. The integer division picks
            // the row.
            const YxVector at(float(i % 20) - 10, 1, 10 + float(i / 20));
            ZM3dEntity *caster = kit.MakeEntity("Caster", at, nullptr, mesh);
            caster->SetAttribute(type);
            casters.push_back(caster);
        }
        light = kit.MakeLight("Light", YxVector(0.5f, 30, 15));
        block = graph.AddBlock("Planar Shadow");
        graph.SetObject(block, 1, light);
        graph.AttachTo(owner);
    }
    // Must stay declared before graph, whose initialiser takes the kit's context; destruction then
    // runs in the reverse order.
    ZMBlockTestContext kit{
        {.modules = {{"Visuals", 1, Visuals::ZMGetPluginInfo, Visuals::RegisterBehaviorDeclarations}},
         .render = ZMBlockTestRender::Recording}};
    ZMBlockGraph graph{kit.Context()};
    ZM3dEntity *owner = nullptr;
    ZMLight *light = nullptr;
    ZMBehavior *block = nullptr;
    std::vector<ZM3dEntity *> casters;
};

void BM_PlanarShadowPostRender(benchmark::State &state) {
    ShadowBenchScene scene;
    ZM2_3D::ZMRenderContext *render = scene.kit.RenderContext();
    for (auto _ : state) {
        // Emptied on each turn so that recorded calls do not pile up over the iterations. The
        // clearing is part of the measured time.
        scene.kit.RasterizerLog()->Clear();
        Visuals::ZMPlanarShadowPostRender(render, scene.owner, scene.block->GetID());
    }
    state.SetItemsProcessed(state.iterations() * kCasters);
}
BENCHMARK(BM_PlanarShadowPostRender)->Unit(benchmark::kMillisecond);

// The alternative: the same matrix applied to every caster's vertices in one loop.
void BM_PlanarShadowPlainLoop(benchmark::State &state) {
    ShadowBenchScene scene;
    YxVector light;
    // Taken relative to the plate, because the plane passed to the matrix below is given in the
    // plate's frame too.
    scene.light->GetPosition(&light, scene.owner);
    YxMatrix flatten;
    Visuals::ZMPlanarShadowMatrix(YxVector(0, 1, 0), YxVector(0, 0, 0), light, false, flatten);
    // The casters share one mesh, so the first one's vertices serve for all of them.
    ZMMesh *mesh = scene.casters[0]->GetCurrentMesh();
    const int count = mesh->GetVertexCount();
    ZMDWORD stride = 0;
    const auto *positions = static_cast<const BYTE *>(mesh->GetPositionsPtr(&stride));
    std::vector<YxVector> out(static_cast<size_t>(count));
    for (auto _ : state) {
        for (ZM3dEntity *caster : scene.casters) {
            YxMatrix full;
            // Composed once per caster: local to world, world to the plate's frame, then the
            // flattening.
            Yx3DMultiplyMatrix4(full, flatten,
                                scene.owner->GetInverseWorldMatrix() * caster->GetWorldMatrix());
            for (int i = 0; i < count; ++i) {
                YxVector p;
                std::memcpy(&p, positions + size_t(i) * stride, sizeof(p));
                YxVector4 h;
                Yx3DMultiplyMatrixVector4(&h, full, &p);
                // Projection from a point light is a perspective one, so w differs between
                // vertices and the division cannot be left out.
                out[size_t(i)] = YxVector(h.x / h.w, h.y / h.w, h.z / h.w);
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kCasters);
}
BENCHMARK(BM_PlanarShadowPlainLoop)->Unit(benchmark::kMillisecond);

ZM_RATIO_PAIR("BM_PlanarShadowPostRender", "BM_PlanarShadowPlainLoop");

} // namespace
