// The OpenGL context's draws, headless on llvmpipe: triangles per second
// through DrawPrimitive from memory and DrawPrimitiveVB from a buffer object,
// against a plain GL loop drawing the same arrays with glDrawArrays. The
// argument is the batch (triangles a draw); every iteration draws ten
// batches and waits for GL, so that each path pays for its rasterisation.
#include "rasterizers/opengl/ZMGLRasterizer.h"
#include "rasterizers/opengl/ZMGLRasterizerContext.h"
#include "rasterizers/opengl/ZMGLRasterizerDriver.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

// Draws the same generated triangles along three paths that share one window, rasterizer and
// context. Shared builds that Setup on first use and keeps it until the process exits; when no
// context could be made, its pointer stays null and the benchmarks skip with an error. Triangles
// makes the vertices and Data describes them to the engine's draw calls, while the plain loop
// hands the same memory to GL itself. Because the context is shared, a benchmark that changes GL
// state has to put it back before the next one runs.
constexpr int kDrawsPerIteration = 10;

// Interleaved layout: sizeof(Vertex) is the stride for all three attributes, both in Data and in
// the plain GL loop.
struct Vertex {
    YxVector position;
    YxVector normal;
    DWORD color;
};

// One rasterizer and a small pbuffer context for the process.
struct Setup {
    Setup() {
        // Set before the rasterizer starts, because Mesa reads this variable when it loads its
        // driver. The last argument replaces a value already in the environment.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        owner = wnd::CreateNode("Owner", "Owner", nullptr, nullptr, sys::Rect{0, 0, 64, 64}, 0);
        rasterizer.Start(owner);
        if (rasterizer.GetDriverCount() == 0)
            return;
        auto *driver = static_cast<ZMGLRasterizerDriver *>(rasterizer.GetDriver(0));
        context = static_cast<ZMGLRasterizerContext *>(driver->CreateContext());
        if (!context->Create(nullptr, 0, 0, 64, 64, 32, FALSE, 0, 24, 8)) {
            driver->DestroyContext(context);
            // Null is the sign of failure that the benchmarks test, so the destroyed context must
            // not stay in this field.
            context = nullptr;
            return;
        }
        context->SetRenderState(YXRENDERSTATE_LIGHTING, 0);
        YxMatrix view = YxMatrix::Identity();
        // Row 3 holds the translation, so triangles at z = 0 end up at z = 3 in view space.
        view[3] = YxVector4(0, 0, 3, 1);
        context->SetTransformMatrix(YXTRANSFORM_VIEW, view);
        YxMatrix projection;
        projection.Perspective(1.0f, 1.0f, 1.0f, 10.0f);
        context->SetTransformMatrix(YXTRANSFORM_PROJECTION, projection);
    }
    ~Setup() {
        // The rasterizer was started on the owner window, so it closes before that window is
        // destroyed.
        rasterizer.Close();
        wnd::DestroyNode(owner);
    }
    wnd::Node *owner = nullptr;
    ZMGLRasterizer rasterizer;
    ZMGLRasterizerContext *context = nullptr;
};

Setup &Shared() {
    static Setup setup;
    return setup;
}

// Small clockwise triangles over the surface, three vertices each.
std::vector<Vertex> Triangles(int iCount) {
    std::vector<Vertex> vertices;
    for (int i = 0; i < iCount; ++i) {
        // Places the triangles on a 16 x 16 grid with a step of 0.125, a little more than their
        // size of 0.1, so neighbours don't touch. Triangle 17 falls in column 1, row 1, at x =
        // -0.875, y = 0.875. From triangle 256 on the places repeat, so a batch of 1000 draws
        // three or four triangles on each place.
        const float x = -1.0f + 2.0f * float(i % 16) / 16.0f, y = 1.0f - 2.0f * float(i / 16 % 16) / 16.0f;
        // The unsigned product wraps and spreads the colours from one index to the next; the OR
        // forces alpha to 255.
        const DWORD color = 0xFF000000u | DWORD(i * 2654435761u);
        vertices.push_back({YxVector(x, y, 0), YxVector(0, 0, -1), color});
        vertices.push_back({YxVector(x + 0.1f, y, 0), YxVector(0, 0, -1), color});
        vertices.push_back({YxVector(x + 0.1f, y - 0.1f, 0), YxVector(0, 0, -1), color});
    }
    return vertices;
}

// The result holds pointers into ioVertices and no copy of the vertices. The vector must not be
// empty, and must neither grow nor go away while the data is in use.
YxPrimitiveData Data(std::vector<Vertex> &ioVertices) {
    YxPrimitiveData data;
    data.VertexCount = int(ioVertices.size());
    data.Flags = YXVD_POSITIONS | YXVD_NORMALS | YXVD_COLORS;
    data.Positions = YxStridedData(&ioVertices[0].position, sizeof(Vertex));
    data.Normals = YxStridedData(&ioVertices[0].normal, sizeof(Vertex));
    data.Colors = YxStridedData(&ioVertices[0].color, sizeof(Vertex));
    return data;
}

void Finish(benchmark::State &ioState, int iTriangles) {
    // Counts triangles: a batch of 1000 gives 10,000 items per iteration.
    ioState.SetItemsProcessed(ioState.iterations() * kDrawsPerIteration * iTriangles);
}

void BM_DrawPrimitiveFromMemory(benchmark::State &state) {
    ZMGLRasterizerContext *context = Shared().context;
    if (!context) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    const int triangles = int(state.range(0));
    std::vector<Vertex> vertices = Triangles(triangles);
    YxPrimitiveData data = Data(vertices);
    for (auto _ : state) {
        for (int i = 0; i < kDrawsPerIteration; ++i)
            context->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, nullptr, 0, &data);
        // GL may return from a draw before it is done, so without this wait the loop would time
        // little more than the submission.
        glFinish();
    }
    Finish(state, triangles);
}
BENCHMARK(BM_DrawPrimitiveFromMemory)->Arg(100)->Arg(1000);

void BM_DrawPrimitiveVBFromBufferObject(benchmark::State &state) {
    Setup &setup = Shared();
    ZMGLRasterizerContext *context = setup.context;
    // The null test has to come first, since the entry points are read through the context.
    if (!context || !context->GetEntryPoints().HasBufferObjects()) {
        state.SkipWithError("no buffer objects");
        return;
    }
    const int triangles = int(state.range(0));
    std::vector<Vertex> vertices = Triangles(triangles);
    int size = 0;
    ZMVertexBufferDesc desc;
    desc.VertexFormat = ZMGetVertexFormat(YXVD_POSITIONS | YXVD_NORMALS | YXVD_COLORS, &size);
    desc.MaxVertexCount = DWORD(vertices.size());
    // The rasterizer hands out the index, and the context then creates the buffer under it. The
    // index is given back after the loop.
    const DWORD buffer = setup.rasterizer.CreateObjectIndex(ZMRASTERIZER_VERTEXBUFFER);
    context->CreateObject(buffer, ZMRASTERIZER_VERTEXBUFFER, &desc);
    // The vertices are written once and the buffer unlocked before timing starts, so the loop pays
    // for drawing and not for the upload.
    YxWriteVertices(context->LockVertexBuffer(buffer, 0, desc.MaxVertexCount, YXLOCK_DISCARD),
                    desc.VertexFormat, size, Data(vertices));
    context->UnlockVertexBuffer(buffer);
    for (auto _ : state) {
        for (int i = 0; i < kDrawsPerIteration; ++i)
            context->DrawPrimitiveVB(YXPRIMITIVE_TRIANGLELIST, buffer, 0, desc.MaxVertexCount);
        glFinish();
    }
    setup.rasterizer.ReleaseObjectIndex(buffer, ZMRASTERIZER_VERTEXBUFFER);
    Finish(state, triangles);
}
BENCHMARK(BM_DrawPrimitiveVBFromBufferObject)->Arg(100)->Arg(1000);

// The same arrays bound once and drawn by GL alone: the floor of the two above.
void BM_PlainGLDrawArrays(benchmark::State &state) {
    if (!Shared().context) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    const int triangles = int(state.range(0));
    std::vector<Vertex> vertices = Triangles(triangles);
    glVertexPointer(3, GL_FLOAT, sizeof(Vertex), &vertices[0].position);
    glNormalPointer(GL_FLOAT, sizeof(Vertex), &vertices[0].normal);
    // GL_BGRA matches a DWORD colour on a little-endian machine: 0xFF112233 lies in memory as 33
    // 22 11 FF, which is blue, green, red, alpha.
    glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(Vertex), &vertices[0].color);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    for (auto _ : state) {
        for (int i = 0; i < kDrawsPerIteration; ++i)
            glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size()));
        glFinish();
    }
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    // The context sends its draw state afresh after GL calls of others.
    Shared().context->MakeCurrent(TRUE);
    Finish(state, triangles);
}
BENCHMARK(BM_PlainGLDrawArrays)->Arg(100)->Arg(1000);

} // namespace
