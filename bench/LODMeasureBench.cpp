// The level-of-detail manager's pre-render work on 10,000 "LOD Object"
// entities (measure, factors, choice with nothing to change), against the
// same arithmetic written as a plain loop over their matrices.
#include "ZMGoalRatios.h"
#include "blocks/meshes/LODManager.h"
#include "blocks/meshes/MeshesLibrary.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMCamera.h"
#include "render/meshes/ZMMesh.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Compares the manager's per-object callback with hand-written arithmetic over bare matrices.
// LODScene builds the entities, gives each the manager's attribute and runs one pre-render step,
// all before timing starts; the timed loop then calls the callback directly for each entity. The
// plain loop takes its positions from the same Place function and its limits from a default
// LODOptions, so both sides work on the same layout.
const ZMBlockTestModule kMeshes{"Meshes", 2, Meshes::ZMGetPluginInfo, Meshes::RegisterBehaviorDeclarations};

// Entity 12345 lands at (-5, -27, 44). Depth runs from 20 to 56, so the plain loop's division by
// the squared depth never meets zero.
YxVector Place(int iIndex) {
    return YxVector(float(iIndex % 100) - 50, float(iIndex / 100 % 100) - 50, 20 + float(iIndex % 37));
}

// Entities in a grid ahead of the camera, sharing one box mesh.
class LODScene {
public:
    explicit LODScene(int iCount)
        : m_Kit({.modules = {kMeshes}, .render = ZMBlockTestRender::Recording}),
          m_Camera(m_Kit.MakeCamera("Camera", YxVector(0, 0, 0), true)) {
        ZMMesh *mesh = m_Kit.MakeBoxMesh("Box", YxBbox(YxVector(-1, -1, -1), YxVector(1, 1, 1)));
        LODManager *manager = Manager();
        for (int i = 0; i < iCount; ++i) {
            ZM3dEntity *entity = m_Kit.MakeEntity("Object", Place(i), nullptr, mesh);
            entity->SetAttribute(manager->GetAttributeType());
            m_Entities.push_back(entity);
        }
        // Run once after every entity has its attribute, so that the work of this first step stays
        // out of the timed loop.
        manager->OnPreRender(m_Kit.RenderContext());
    }
    LODManager *Manager() { return MeshesGetLODManager(&m_Kit.Context()); }
    ZMRenderContext *Render() { return m_Kit.RenderContext(); }
    ZMCamera *Camera() const { return m_Camera; }
    const std::vector<ZM3dEntity *> &Entities() const { return m_Entities; }

private:
    // Must stay declared before m_Camera, whose initializer already uses the kit.
    ZMBlockTestContext m_Kit;
    ZMCamera *m_Camera;
    std::vector<ZM3dEntity *> m_Entities;
};

void LODPreRenderMeasure(benchmark::State &state) {
    LODScene scene(int(state.range(0)));
    LODManager *manager = scene.Manager();
    ZMRenderContext *render = scene.Render();
    for (auto _ : state)
        for (ZM3dEntity *entity : scene.Entities())
            LODManager::PreRenderObjectCallback(render, entity, manager);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(LODPreRenderMeasure)->Arg(10000);

// The measure is a squared size, so the limits are squared too and no root is needed. With limits
// 10 and 20, a measure of 250 gives (250 - 100) / (400 - 100) = 0.5. iMag must be greater than
// iMin, or the clamp bounds cross or the divisor is zero.
float Ramp(float iMin, float iMag, float iMeasure) {
    const float low = iMin * iMin, high = iMag * iMag;
    return (std::clamp(iMeasure, low, high) - low) / (high - low);
}

void PlainLODMeasureLoop(benchmark::State &state) {
    const int count = int(state.range(0));
    std::vector<YxMatrix> worlds(count);
    for (int i = 0; i < count; ++i) {
        worlds[i].SetIdentity();
        const YxVector position = Place(i);
        worlds[i][3] = YxVector4(position.x, position.y, position.z, 1);
    }
    YxMatrix view;
    view.SetIdentity();
    // The radius is half the diagonal of the scene's box from -1 to 1; change it together with
    // that mesh.
    const float radius = std::sqrt(3.0f), fov = 1.0f;
    const LODOptions options;
    for (auto _ : state) {
        float total = 0;
        for (const YxMatrix &world : worlds) {
            // Takes the longest of the three doubled axis rows, squared, so uneven scaling counts
            // by its largest axis. An identity matrix gives 4.
            float scale = 0;
            for (int r = 0; r < 3; ++r) {
                const float x = 2 * world[r].x, y = 2 * world[r].y, z = 2 * world[r].z;
                scale = std::max(scale, x * x + y * y + z * z);
            }
            const float depth = (world[3].x - view[3].x) * view[2].x + (world[3].y - view[3].y) * view[2].y +
                                (world[3].z - view[3].z) * view[2].z;
            // At depth 20 an unscaled box gives 4 * 3 * 4 / 400 = 0.12.
            const float measure = 4 * radius * radius * scale / (depth * depth) * fov;
            const float faces = options.facesMin + Ramp(options.screenMin, options.screenMag, measure) *
                                                       (options.facesMag - options.facesMin);
            total += faces;
        }
        // The sum is handed over so that the compiler cannot drop the loop as unused.
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(PlainLODMeasureLoop)->Arg(10000);

ZM_RATIO_PAIR("LODPreRenderMeasure/10000", "PlainLODMeasureLoop/10000");

} // namespace
