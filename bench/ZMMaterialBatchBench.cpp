// Material batches. On the recording rasterizer: N 3D sprites sharing M
// materials, and N quad meshes with M materials, one frame each through the
// render context, with the frame's draw calls and material changes as
// counters (the goals: sprites in at most 1.1 × M draw calls, meshes in at
// most 1.1 × M material changes, each mesh part still one draw with its
// world matrix). Headless on llvmpipe: the frame of N coloured quads on a
// grid, as the scene-graph benchmark places them, with batching on, against
// a plain GL loop that clears, draws the same triangles entity by entity
// with the same matrices and presents (the goal: within 1.2 times).
#include "bench/ZMGoalRatios.h"
#include "bench/ZMPlainGLLoop.h"
#include "engine/testing/render/ZMRecordingRenderContext.h"
#include "engine/testing/render/ZMTestBatchObjects.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "rasterizers/opengl/ZMGLRasterizer.h"
#include "rasterizers/opengl/ZMGLRasterizerContext.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMSprite3D.h"
#include "render/meshes/ZMMesh.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 256;
constexpr float kHalf = 0.2f;

// Grid positions in front of the viewer, as the scene-graph benchmark has them.
YxVector GridPosition(int iIndex, int iCount) {
    const int side = 1 + int(std::sqrt(float(iCount)));
    return YxVector(-3.0f + 6.0f * float(iIndex % side) / float(side),
                    -3.0f + 6.0f * float(iIndex / side) / float(side), 10.0f + float(iIndex % 7));
}

std::vector<ZMMaterial *> Materials(ZMContext &iContext, int iCount) {
    std::vector<ZMMaterial *> materials;
    for (int m = 0; m < iCount; ++m)
        materials.push_back(
            ZMMakeTestMaterial(iContext, ("M" + std::to_string(m)).c_str(), float(m) / 16.0f));
    return materials;
}

void ReportCounts(benchmark::State &state, int iDraws, int iMaterialChanges) {
    const double materials = double(state.range(1));
    state.counters["draw_calls"] = iDraws;
    state.counters["material_changes"] = iMaterialChanges;
    state.counters["draws_per_material"] = iDraws / materials;
    state.counters["changes_per_material"] = iMaterialChanges / materials;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SpriteBatchFrame(benchmark::State &state) {
    ZMRecordingRenderContext recording;
    ZMContext &context = recording.Context();
    const int count = int(state.range(0));
    const std::vector<ZMMaterial *> materials = Materials(context, int(state.range(1)));
    for (int i = 0; i < count; ++i)
        recording.RenderContext()->AddObject(ZMMakeTestSprite(
            context, "Sprite", materials[size_t(i) % materials.size()], GridPosition(i, count), 0.3f, 0.3f));
    int draws = 0, changes = 0;
    for (auto _ : state) {
        recording.Log().Clear();
        recording.RenderContext()->Render(0);
        draws = recording.Log().Count("DrawPrimitive");
        changes = recording.Log().Count("SetTexture") + recording.Log().Count("SetMaterial");
    }
    ReportCounts(state, draws, changes);
}
BENCHMARK(BM_SpriteBatchFrame)->Args({1000, 10})->Args({1000, 100})->Args({5000, 10});

void BM_MeshBatchFrame(benchmark::State &state) {
    ZMRecordingRenderContext recording;
    ZMContext &context = recording.Context();
    const int count = int(state.range(0));
    const std::vector<ZMMaterial *> materials = Materials(context, int(state.range(1)));
    for (int i = 0; i < count; ++i) {
        ZMMesh *mesh = ZMMakeTestQuadMesh(context, "Quad", materials[size_t(i) % materials.size()], kHalf);
        recording.RenderContext()->AddObject(
            ZMMakeTestMeshEntity(context, "Entity", mesh, GridPosition(i, count)));
    }
    int draws = 0, changes = 0, worlds = 0;
    for (auto _ : state) {
        recording.Log().Clear();
        recording.RenderContext()->Render(0);
        draws = recording.Log().Count("DrawPrimitiveSubVBIB");
        changes = recording.Log().Count("SetMaterial");
        worlds = recording.Log().Count("SetTransformMatrix");
    }
    ReportCounts(state, draws, changes);
    state.counters["matrix_sets"] = worlds;
}
BENCHMARK(BM_MeshBatchFrame)->Args({1000, 10})->Args({1000, 100});

// A render context of the OpenGL driver with N prelit quads of one colour
// each, all in one material.
class GLScene {
public:
    explicit GLScene(int iCount) {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        ZMRasterizerInfo info;
        ZMGLRasterizerInfo(&info);
        m_Engine = std::make_unique<ZMTestRenderEngine>(std::vector<ZMRasterizerInfo>{info});
        m_Window = wnd::CreateNode("Bench", "Bench", nullptr, nullptr, sys::Rect{0, 0, kSize, kSize}, 0);
        m_Context = static_cast<ZM2_3D::ZMRenderContext *>(
            m_Engine->Manager()->CreateRenderContext(m_Window, 0, nullptr, FALSE, 32, 24, 8));
        if (!m_Context)
            return;
        ZMContext &context = m_Engine->Context();
        m_Material = ZMMakeTestMaterial(context, "Shared", 1.0f);
        for (int i = 0; i < iCount; ++i) {
            ZMMesh *mesh = ZMMakeTestQuadMesh(context, "Quad", m_Material, kHalf);
            mesh->SetLitMode(YX_PRELITMESH);
            for (int v = 0; v < 4; ++v)
                mesh->SetVertexColor(v, Color(i));
            ZM3dEntity *entity = ZMMakeTestMeshEntity(context, "Entity", mesh, GridPosition(i, iCount));
            m_Context->AddObject(entity);
            m_Entities.push_back(entity);
        }
    }
    ~GLScene() {
        if (m_Context)
            m_Engine->Manager()->DestroyRenderContext(m_Context);
        m_Engine.reset();
        wnd::DestroyNode(m_Window);
    }
    static DWORD Color(size_t iIndex) { return 0xFF000000u | DWORD(iIndex * 2654435761u); }
    ZM2_3D::ZMRenderContext *Context() const { return m_Context; }
    // The pixels of the last frame not in the black it was cleared to.
    int DrawnPixels() const {
        ZMRasterizerContext *raster = m_Context->GetRasterizerContext();
        YxImageDesc image;
        image.Image = nullptr;
        const int bytes = raster->CopyToMemoryBuffer(nullptr, YXBUFFER_BACKBUFFER, image);
        std::vector<DWORD> pixels(size_t(bytes > 0 ? bytes / 4 : 0));
        image.Image = reinterpret_cast<BYTE *>(pixels.data());
        if (bytes <= 0 || raster->CopyToMemoryBuffer(nullptr, YXBUFFER_BACKBUFFER, image) != bytes)
            return 0;
        int drawn = 0;
        for (DWORD pixel : pixels)
            drawn += (pixel & 0x00FFFFFF) != 0;
        return drawn;
    }
    const std::vector<ZM3dEntity *> &Entities() const { return m_Entities; }
    const ZMMaterial &Material() const { return *m_Material; }

private:
    std::unique_ptr<ZMTestRenderEngine> m_Engine;
    wnd::Node *m_Window = nullptr;
    ZM2_3D::ZMRenderContext *m_Context = nullptr;
    ZMMaterial *m_Material = nullptr;
    std::vector<ZM3dEntity *> m_Entities;
};

void BM_BatchedSceneFrame(benchmark::State &state) {
    GLScene scene(int(state.range(0)));
    if (!scene.Context()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state) {
        scene.Context()->Render(0);
        glFinish();
    }
    if (scene.DrawnPixels() == 0)
        state.SkipWithError("the frame drew nothing");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BatchedSceneFrame)->Arg(100)->Arg(1000);

struct PlainVertex {
    YxVector position;
    DWORD color;
};

// The same frame without the engine: one clear, each entity's world matrix
// and its two triangles, the present.
void BM_PlainGLQuadsFrame(benchmark::State &state) {
    GLScene scene(int(state.range(0)));
    if (!scene.Context()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    scene.Context()->Render(0);
    auto *raster = static_cast<ZMGLRasterizerContext *>(scene.Context()->GetRasterizerContext());
    std::vector<PlainVertex> quads;
    for (size_t i = 0; i < scene.Entities().size(); ++i)
        for (const YxVector &corner : {YxVector(-kHalf, kHalf, 0.0f), YxVector(kHalf, kHalf, 0.0f),
                                       YxVector(-kHalf, -kHalf, 0.0f), YxVector(kHalf, -kHalf, 0.0f)})
            quads.push_back({corner, GLScene::Color(i)});
    const GLushort indices[6] = {0, 1, 2, 1, 3, 2};
    UseClientArrays(raster->GetEntryPoints());
    UseMaterialStates(raster, scene.Material());
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_MODELVIEW);
    const YxMatrix &view = raster->GetViewMatrix();
    for (auto _ : state) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        for (size_t i = 0; i < scene.Entities().size(); ++i) {
            LoadModelView(view, scene.Entities()[i]->GetWorldMatrix());
            glVertexPointer(3, GL_FLOAT, sizeof(PlainVertex), &quads[4 * i].position);
            glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(PlainVertex), &quads[4 * i].color);
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, indices);
        }
        raster->BackToFront();
        glFinish();
    }
    glDisableClientState(GL_COLOR_ARRAY);
    if (scene.DrawnPixels() == 0)
        state.SkipWithError("the frame drew nothing");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainGLQuadsFrame)->Arg(100)->Arg(1000);
ZM_GOAL_PAIR("BM_BatchedSceneFrame/1000", "BM_PlainGLQuadsFrame/1000", 1.2);

} // namespace
