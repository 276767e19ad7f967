// Marks and decals: one frame of ageing and drawing 2,000 single marks in 8
// material groups against a plain loop writing the same quads into one
// array; and "Create Decal" on a 20,000-face grid against clipping every
// face against all six frustum planes.
#include "bench/ZMGoalRatios.h"
#include "blocks/bbaddons/BBAddonsLibrary.h"
#include "blocks/visuals/ZMMarkPool.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/render/ZMRecordingRenderContext.h"
#include "engine/testing/render/ZMTestEntities.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMCamera.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Runs two comparisons. In the first, a filled mark pool is updated and drawn into a recording
// context, while the plain version writes vertices and indices for quads at the same positions. In
// the second, a behavior graph runs the decal block on a grid seen by a projector camera, while
// the plain version clips each face of an identical grid with ClipPlain. DecalScene supplies the
// grid and the camera to both decal benchmarks. Setup is done before the timed loops, and the
// decals made in each pass are destroyed with the timer paused.
constexpr int kMarks = 2000;
constexpr int kGroups = 8;
// Long enough that no mark expires during a run.
constexpr float kLifespan = 1e9f;

void BM_MarkPoolFrame(benchmark::State &state) {
    ZMRecordingRenderContext recording;
    ZMMarkPool pool;
    pool.Resize(kMarks, FALSE);
    for (int i = 0; i < kMarks; ++i) {
        ZMMarkRequest request;
        request.position = YxVector(float(i % 50), 0, float(i / 50));
        request.normal = YxVector(0, 1, 0);
        request.lifespan = kLifespan;
        // Neighbouring marks fall into different groups, 250 marks to each, so drawing by material
        // cannot simply follow the order of adding. The ids are bare numbers from 0 to 7; no
        // material is created for them.
        request.material = ZM_ID(i % kGroups);
        pool.AddSingleMark(request);
    }
    for (auto _ : state) {
        // Without this the log would keep the calls of all earlier frames and grow with the number
        // of iterations.
        recording.Log().Clear();
        pool.Update(20);
        pool.Draw(recording.RenderContext(), &recording.Context(), 0.2f);
    }
    state.SetItemsProcessed(state.iterations() * kMarks);
}
BENCHMARK(BM_MarkPoolFrame);

struct PlainVertex {
    YxVector position;
    DWORD color;
    float u, v;
};

// The corners are worked out beforehand; ageing, packing the colour and writing vertices and
// indices are what is timed.
void BM_MarkQuadsPlainArray(benchmark::State &state) {
    struct Quad {
        YxVector corners[4];
        float lifetime;
        float alpha;
    };
    std::vector<Quad> quads(kMarks);
    for (int i = 0; i < kMarks; ++i) {
        const YxVector p(float(i % 50), 0, float(i / 50));
        quads[size_t(i)] = {{p + YxVector(-0.5f, 0, 0.5f), p + YxVector(0.5f, 0, 0.5f),
                             p + YxVector(-0.5f, 0, -0.5f), p + YxVector(0.5f, 0, -0.5f)},
                            kLifespan,
                            1};
    }
    std::vector<PlainVertex> vertices(4 * kMarks);
    std::vector<WORD> indices(6 * kMarks);
    for (auto _ : state) {
        for (int i = 0; i < kMarks; ++i) {
            Quad &quad = quads[size_t(i)];
            // Floats near 1e9 are 64 apart, so taking off 20 rounds back to 1e9: the subtraction
            // is paid for while the lifetime stays the same.
            quad.lifetime -= 20;
            const DWORD color = YxColor(1, 1, 1, quad.alpha).GetRGBA();
            const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
            for (int k = 0; k < 4; ++k)
                vertices[size_t(4 * i + k)] = {quad.corners[k], color, uv[k][0], uv[k][1]};
            // Indices reach 7999 with 2000 marks. 16-bit indices can address 16384 quads, and
            // beyond that the mask would wrap them back to the first vertices.
            const WORD v = WORD((4 * i) & 0xFFFF);
            // The two triangles share the diagonal from v + 1 to v + 2: quad 3 gives 12, 13, 14
            // and 13, 15, 14.
            const WORD six[6] = {v, WORD(v + 1), WORD(v + 2), WORD(v + 1), WORD(v + 3), WORD(v + 2)};
            std::copy(six, six + 6, indices.begin() + 6 * i);
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
    }
    state.SetItemsProcessed(state.iterations() * kMarks);
}
BENCHMARK(BM_MarkQuadsPlainArray);
ZM_RATIO_PAIR("BM_MarkPoolFrame", "BM_MarkQuadsPlainArray");

// 100 x 100 quads of side 0.1: 20,000 faces under a camera seeing the middle.
struct DecalScene {
    DecalScene() {
        target = static_cast<ZM3dEntity *>(kit.Context().CreateObject(ZMCID_3DOBJECT, "Grid"));
        target->SetCurrentMesh(ZMCreateTestGridMesh(&kit.Context(), "Grid", 100, 0.1f));
        camera = kit.MakeCamera("Projector", YxVector(0, 10, 0));
        const YxVector down(0, -1, 0);
        const YxVector north(0, 0, 1);
        camera->SetOrientation(&down, &north);
        camera->SetFrontPlane(1);
        camera->SetBackPlane(100);
        // The full opening angle, chosen so that the view reaches 10 * 0.03 = 0.3 to each side at
        // distance 10. That is 0.6 across, or six quads of the grid.
        camera->SetFov(2 * std::atan(0.3f / 10));
    }
    // Rebuilds the camera's view volume for the plain clipper. The distances 1 and 100 repeat the
    // front and back planes set in the constructor, and the two must be changed together.
    YxFrustum Frustum() {
        YxVector origin, dir, up, right;
        camera->GetPosition(&origin);
        camera->GetOrientation(&dir, &up, &right);
        return YxFrustum(origin, right, up, dir, 1, 100, camera->GetFov(), 1);
    }

    // Declared first and so constructed before the constructor body, which creates the grid and
    // the camera through it.
    ZMBlockTestContext kit{
        {.modules = {{"BBAddons", 1, BBAddons::ZMGetPluginInfo, BBAddons::RegisterBehaviorDeclarations}}}};
    ZM3dEntity *target = nullptr;
    ZMCamera *camera = nullptr;
};

void BM_CreateDecal(benchmark::State &state) {
    DecalScene scene;
    ZMBlockGraph graph(scene.kit.Context());
    ZMBehavior *block = graph.AddBlock("Create Decal", scene.target);
    block->CreateInput("In");
    block->CreateOutput("Out");
    block->CreateInputParameter("Frustum", GUID_CAMERA);
    block->CreateOutputParameter("Decal", GUID_3DENTITY);
    graph.Mirror(block);
    graph.SetObject(block, 0, scene.camera);
    graph.AttachTo(scene.kit.MakeObject("Owner"));
    for (auto _ : state) {
        graph.Frame({0});
        // Destroying the decal is not part of the measured work, but has to happen in each pass,
        // or decals would pile up in the context.
        state.PauseTiming();
        auto *decal =
            dynamic_cast<ZM3dEntity *>(scene.kit.Context().GetObject(graph.Output<ZM_ID>(block, 0)));
        if (decal) {
            // The mesh is fetched while the decal still exists, because it is a separate object
            // that is destroyed on its own afterwards.
            ZMMesh *mesh = decal->GetCurrentMesh();
            scene.kit.Context().DestroyObject(decal);
            scene.kit.Context().DestroyObject(mesh);
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_CreateDecal);

// A plain Sutherland-Hodgman step: the part where the plane's distance is not positive.
bool ClipPlain(std::vector<YxVector> &ioPolygon, std::vector<YxVector> &ioScratch, const YxPlane &iPlane) {
    // Clearing keeps the capacity, so after the first few faces clipping rarely allocates.
    ioScratch.clear();
    for (size_t i = 0; i < ioPolygon.size(); ++i) {
        const YxVector &a = ioPolygon[i];
        const YxVector &b = ioPolygon[(i + 1) % ioPolygon.size()];
        const float da = DotProduct(iPlane.m_Normal, a) + iPlane.m_D;
        const float db = DotProduct(iPlane.m_Normal, b) + iPlane.m_D;
        // Corners lying exactly on the plane count as inside and are kept.
        if (da <= 0)
            ioScratch.push_back(a);
        // The edge crosses the plane only if its ends are on different sides, which also means da
        // - db cannot be zero. With da = -1 and db = 3 the factor is -1 / -4 = 0.25, a quarter of
        // the way from a to b.
        if ((da <= 0) != (db <= 0))
            ioScratch.push_back(a + (b - a) * (da / (da - db)));
    }
    ioPolygon.swap(ioScratch);
    // Fewer than three corners enclose no area, so the caller can drop the face.
    return ioPolygon.size() >= 3;
}

void BM_ClipEveryFaceBySixPlanes(benchmark::State &state) {
    DecalScene scene;
    const YxFrustum frustum = scene.Frustum();
    ZMMesh *mesh = scene.target->GetCurrentMesh();
    // These point into frustum, which therefore has to outlive the loop.
    const YxPlane *planes[6] = {&frustum.GetLeftPlane(), &frustum.GetRightPlane(),  &frustum.GetNearPlane(),
                                &frustum.GetFarPlane(),  &frustum.GetBottomPlane(), &frustum.GetUpPlane()};
    for (auto _ : state) {
        int kept = 0;
        std::vector<YxVector> polygon;
        std::vector<YxVector> scratch;
        for (int f = 0; f < mesh->GetFaceCount(); ++f) {
            // Face corners are mesh coordinates and the planes are world coordinates; they agree
            // because the scene never moves, turns or scales the target.
            polygon.assign({mesh->GetFaceVertex(f, 0), mesh->GetFaceVertex(f, 1), mesh->GetFaceVertex(f, 2)});
            bool alive = true;
            // Once a plane has removed the face, the && skips the clipping for the remaining
            // planes.
            for (const YxPlane *plane : planes)
                alive = alive && ClipPlain(polygon, scratch, *plane);
            kept += alive;
        }
        benchmark::DoNotOptimize(kept);
    }
    state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_ClipEveryFaceBySixPlanes);
ZM_RATIO_PAIR("BM_CreateDecal", "BM_ClipEveryFaceBySixPlanes");

} // namespace
