// One frame of a render context drawing N entities of two triangles each
// through the scene graph (traversal, frustum tests, the entities' draws,
// clear and present), headless on llvmpipe with batching off, against a
// plain GL loop that clears, draws the same triangles entity by entity
// with the same matrices on the same surface and presents. The goal is a
// frame within 1.2 times the plain loop's. A third loop has the entities
// draw themselves without the graph, which tells the graph's share from the
// rasterizer context's.
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "engine/testing/render/ZMTestSceneEntity.h"
#include "rasterizers/opengl/ZMGLRasterizer.h"
#include "rasterizers/opengl/ZMGLRasterizerContext.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kSize = 256;
constexpr float kHalf = 0.2f;

struct QuadVertex {
    YxVector position;
    DWORD color;
};

// A render context of the OpenGL driver with N entities on a grid in front
// of the viewer.
class Scene {
public:
    explicit Scene(int iCount) {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        ZMRasterizerInfo info;
        ZMGLRasterizerInfo(&info);
        m_Engine = std::make_unique<ZMTestRenderEngine>(std::vector<ZMRasterizerInfo>{info});
        m_Window = wnd::CreateNode("Bench", "Bench", nullptr, nullptr, sys::Rect{0, 0, kSize, kSize}, 0);
        m_Context = static_cast<ZM2_3D::ZMRenderContext *>(
            m_Engine->Manager()->CreateRenderContext(m_Window, 0, nullptr, FALSE, 32, 24, 8));
        if (!m_Context)
            return;
        m_Engine->Manager()->GetSettings().BatchingDisable = 1;
        const int side = 1 + int(std::sqrt(float(iCount)));
        for (int i = 0; i < iCount; ++i) {
            ZMTestSceneEntity *entity = ZMTestSceneEntity::Create(&m_Engine->Context(), "Quad");
            entity->SetBox(YxVector(-kHalf, -kHalf, 0.0f), YxVector(kHalf, kHalf, 0.1f));
            entity->SetPosition(-3.0f + 6.0f * float(i % side) / float(side),
                                -3.0f + 6.0f * float(i / side) / float(side), 10.0f + float(i % 7));
            entity->SetColor(0xFF000000u | DWORD(i * 2654435761u));
            m_Context->AddObject(entity);
            m_Entities.push_back(entity);
        }
    }
    ~Scene() {
        if (m_Context)
            m_Engine->Manager()->DestroyRenderContext(m_Context);
        m_Engine.reset();
        wnd::DestroyNode(m_Window);
    }
    ZM2_3D::ZMRenderContext *Context() const { return m_Context; }
    const std::vector<ZMTestSceneEntity *> &Entities() const { return m_Entities; }

private:
    std::unique_ptr<ZMTestRenderEngine> m_Engine;
    wnd::Node *m_Window = nullptr;
    ZM2_3D::ZMRenderContext *m_Context = nullptr;
    std::vector<ZMTestSceneEntity *> m_Entities;
};

void BM_SceneGraphFrame(benchmark::State &state) {
    Scene scene(int(state.range(0)));
    if (!scene.Context()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state) {
        scene.Context()->Render(0);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SceneGraphFrame)->Arg(100)->Arg(1000);

// The same frame without the engine: one clear, each entity's world matrix
// and its two triangles, the present.
void BM_PlainGLFrame(benchmark::State &state) {
    Scene scene(int(state.range(0)));
    if (!scene.Context()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    // One frame through the engine leaves the projection and states in place.
    scene.Context()->Render(0);
    auto *raster = static_cast<ZMGLRasterizerContext *>(scene.Context()->GetRasterizerContext());
    if (raster->GetEntryPoints().HasBufferObjects())
        raster->GetEntryPoints().BindBuffer(GL_ARRAY_BUFFER, 0);
    std::vector<QuadVertex> quads;
    for (size_t i = 0; i < scene.Entities().size(); ++i) {
        const DWORD color = 0xFF000000u | DWORD(i * 2654435761u);
        for (const YxVector &corner : {YxVector(-kHalf, -kHalf, 0.0f), YxVector(-kHalf, kHalf, 0.0f),
                                       YxVector(kHalf, kHalf, 0.0f), YxVector(kHalf, -kHalf, 0.0f)})
            quads.push_back({corner, color});
    }
    const GLushort indices[6] = {0, 1, 2, 0, 2, 3};
    glDisableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glMatrixMode(GL_MODELVIEW);
    for (auto _ : state) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        for (size_t i = 0; i < scene.Entities().size(); ++i) {
            glLoadMatrixf(&scene.Entities()[i]->GetWorldMatrix()[0][0]);
            glVertexPointer(3, GL_FLOAT, sizeof(QuadVertex), &quads[4 * i].position);
            glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(QuadVertex), &quads[4 * i].color);
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, indices);
        }
        raster->BackToFront();
        glFinish();
    }
    glDisableClientState(GL_COLOR_ARRAY);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainGLFrame)->Arg(100)->Arg(1000);

// The engine's frame less the scene graph: the entities draw themselves in
// turn between the same clear and present, through the rasterizer context.
void BM_EntityLoopFrame(benchmark::State &state) {
    Scene scene(int(state.range(0)));
    if (!scene.Context()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    ZM2_3D::ZMRenderContext *context = scene.Context();
    context->Render(0);
    ZMRasterizerContext *raster = context->GetRasterizerContext();
    for (auto _ : state) {
        context->Clear(0, 0);
        raster->BeginScene();
        for (ZMTestSceneEntity *entity : scene.Entities())
            entity->Render(context, 0);
        raster->EndScene();
        raster->BackToFront();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EntityLoopFrame)->Arg(100)->Arg(1000);

} // namespace
