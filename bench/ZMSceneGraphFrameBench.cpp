// One frame of a render context drawing N 3D entities, each with a prelit
// two-triangle mesh of its own colour under one shared material, through
// the scene graph (traversal, frustum tests, the entities' mesh draws,
// clear and present), headless on llvmpipe with batching off, against a
// plain GL loop that clears, draws the same triangles entity by entity
// with the same matrices on the same surface and presents. The goal is a
// frame within 1.2 times the plain loop's. A third loop has the entities
// draw themselves without the graph, which tells the graph's share from the
// rasterizer context's.
#include "bench/ZMGoalRatios.h"
#include "bench/ZMPlainGLLoop.h"
#include "engine/testing/render/ZMGLTestRenderContext.h"
#include "engine/testing/render/ZMTestEntities.h"
#include "rasterizers/opengl/ZMGLRasterizerContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"

#include <benchmark/benchmark.h>

#include <cmath>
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
    explicit Scene(int iCount) : m_GL(kSize, kSize), m_Context(m_GL.RenderContext()) {
        if (!m_Context)
            return;
        m_GL.Manager()->GetSettings().BatchingDisable = 1;
        ZMContext *context = &m_GL.Context();
        m_Material = static_cast<ZMMaterial *>(context->CreateObject(ZMCID_MATERIAL, "Quads"));
        const int side = 1 + int(std::sqrt(float(iCount)));
        for (int i = 0; i < iCount; ++i) {
            const DWORD color = 0xFF000000u | DWORD(i * 2654435761u);
            const YxVector position(-3.0f + 6.0f * float(i % side) / float(side),
                                    -3.0f + 6.0f * float(i / side) / float(side), 10.0f + float(i % 7));
            ZM3dEntity *entity = ZMCreateTestEntity(
                context, "Quad", ZMCreateTestQuadMesh(context, "Quad", kHalf, color, m_Material), position);
            m_Context->AddObject(entity);
            m_Entities.push_back(entity);
        }
    }
    ZM2_3D::ZMRenderContext *Context() const { return m_Context; }
    const std::vector<ZM3dEntity *> &Entities() const { return m_Entities; }
    const ZMMaterial &Material() const { return *m_Material; }
    // The pixels of the last frame not in the black it was cleared to.
    int DrawnPixels() const {
        int drawn = 0;
        for (DWORD pixel : m_GL.ReadBack())
            drawn += (pixel & 0x00FFFFFF) != 0;
        return drawn;
    }

private:
    ZMGLTestRenderContext m_GL;
    ZM2_3D::ZMRenderContext *m_Context;
    ZMMaterial *m_Material = nullptr;
    std::vector<ZM3dEntity *> m_Entities;
};

void BM_SceneGraphFrame(benchmark::State &state) {
    Scene scene(int(state.range(0)));
    if (!scene.Context()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    // The first frame makes the meshes' device buffers.
    scene.Context()->Render(0);
    for (auto _ : state) {
        scene.Context()->Render(0);
        glFinish();
    }
    if (scene.DrawnPixels() == 0)
        state.SkipWithError("the frame drew nothing");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SceneGraphFrame)->Arg(100)->Arg(1000);

// The same frame without the engine: one clear, each entity's model-view
// matrix and its two triangles, the present.
void BM_PlainGLFrame(benchmark::State &state) {
    Scene scene(int(state.range(0)));
    if (!scene.Context()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    // One frame through the engine leaves the projection and states in place.
    scene.Context()->Render(0);
    auto *raster = static_cast<ZMGLRasterizerContext *>(scene.Context()->GetRasterizerContext());
    // Each entity's mesh: its four corners and two faces.
    std::vector<QuadVertex> quads;
    for (ZM3dEntity *entity : scene.Entities()) {
        ZMMesh *mesh = entity->GetCurrentMesh();
        for (int k = 0; k < 4; ++k) {
            QuadVertex vertex;
            mesh->GetVertexPosition(k, &vertex.position);
            vertex.color = mesh->GetVertexColor(k);
            quads.push_back(vertex);
        }
    }
    GLushort indices[6];
    for (int f = 0; f < 2; ++f) {
        int v[3];
        scene.Entities()[0]->GetCurrentMesh()->GetFaceVertexIndex(f, v[0], v[1], v[2]);
        for (int k = 0; k < 3; ++k)
            indices[3 * f + k] = GLushort(v[k]);
    }
    UseClientArrays(raster->GetEntryPoints());
    UseMaterialStates(raster, scene.Material());
    glMatrixMode(GL_MODELVIEW);
    const YxMatrix &view = raster->GetViewMatrix();
    for (auto _ : state) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        for (size_t i = 0; i < scene.Entities().size(); ++i) {
            LoadModelView(view, scene.Entities()[i]->GetWorldMatrix());
            glVertexPointer(3, GL_FLOAT, sizeof(QuadVertex), &quads[4 * i].position);
            glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(QuadVertex), &quads[4 * i].color);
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
BENCHMARK(BM_PlainGLFrame)->Arg(100)->Arg(1000);
ZM_GOAL_PAIR("BM_SceneGraphFrame/1000", "BM_PlainGLFrame/1000", 1.2);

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
        for (ZM3dEntity *entity : scene.Entities())
            entity->Render(context, 0);
        raster->EndScene();
        raster->BackToFront();
        glFinish();
    }
    if (scene.DrawnPixels() == 0)
        state.SkipWithError("the frame drew nothing");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EntityLoopFrame)->Arg(100)->Arg(1000);

} // namespace
