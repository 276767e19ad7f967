// The OpenGL context's cost per draw, headless on llvmpipe: N small quads
// (two triangles, each with its own world matrix) a frame, through
// DrawPrimitive from memory, with a texture on stage 0, and through
// DrawPrimitiveVBIB from buffer objects, against a plain GL loop that loads
// each matrix, points at the quad's arrays and draws it. The quads are tiny,
// so what is measured is what each path sends around a draw. The goal is a
// frame within 1.2 times the plain loop's.
#include "rasterizers/opengl/ZMGLRasterizer.h"
#include "rasterizers/opengl/ZMGLRasterizerContext.h"
#include "rasterizers/opengl/ZMGLRasterizerDriver.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr int kSize = 64;
constexpr float kHalf = 0.02f;
const WORD kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

struct Vertex {
    YxVector position;
    DWORD color;
    float u, v;
};

// A rasterizer, a small pbuffer context and N quads with their matrices.
class Frame {
public:
    explicit Frame(int iCount) {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        m_Owner = wnd::CreateNode("Owner", "Owner", nullptr, nullptr, sys::Rect{0, 0, kSize, kSize}, 0);
        m_Rasterizer.Start(m_Owner);
        if (m_Rasterizer.GetDriverCount() == 0)
            return;
        m_Driver = static_cast<ZMGLRasterizerDriver *>(m_Rasterizer.GetDriver(0));
        m_Context = static_cast<ZMGLRasterizerContext *>(m_Driver->CreateContext());
        if (!m_Context->Create(nullptr, 0, 0, kSize, kSize, 32, FALSE, 0, 24, 8)) {
            m_Driver->DestroyContext(m_Context);
            m_Context = nullptr;
            return;
        }
        m_Context->SetRenderState(YXRENDERSTATE_LIGHTING, 0);
        m_Context->SetRenderState(YXRENDERSTATE_CULLMODE, YXCULL_NONE);
        YxMatrix view = YxMatrix::Identity();
        view[3] = YxVector4(0, 0, 3, 1);
        m_Context->SetTransformMatrix(YXTRANSFORM_VIEW, view);
        YxMatrix projection;
        projection.Perspective(1.0f, 1.0f, 1.0f, 10.0f);
        m_Context->SetTransformMatrix(YXTRANSFORM_PROJECTION, projection);
        for (int i = 0; i < iCount; ++i) {
            const DWORD color = 0xFF000000u | DWORD(i * 2654435761u);
            for (int corner = 0; corner < 4; ++corner) {
                const float x = corner >= 2 ? kHalf : -kHalf, y = corner == 1 || corner == 2 ? kHalf : -kHalf;
                m_Vertices.push_back({YxVector(x, y, 0), color, x > 0 ? 1.0f : 0.0f, y > 0 ? 1.0f : 0.0f});
            }
            YxMatrix world = YxMatrix::Identity();
            world[3] = YxVector4(-1.0f + 2.0f * float(i % 32) / 32.0f,
                                 -1.0f + 2.0f * float(i / 32 % 32) / 32.0f, 0.0f, 1.0f);
            m_Worlds.push_back(world);
        }
    }
    ~Frame() {
        if (m_Context)
            m_Driver->DestroyContext(m_Context);
        m_Rasterizer.Close();
        wnd::DestroyNode(m_Owner);
    }
    Frame(const Frame &) = delete;
    Frame &operator=(const Frame &) = delete;

    ZMGLRasterizerContext *Context() const { return m_Context; }
    ZMGLRasterizer &Rasterizer() { return m_Rasterizer; }
    int Count() const { return int(m_Worlds.size()); }
    const YxMatrix &World(int iQuad) const { return m_Worlds[iQuad]; }
    Vertex *Quad(int iQuad) { return &m_Vertices[4 * iQuad]; }
    std::vector<Vertex> &Vertices() { return m_Vertices; }

    // The quad's arrays in memory, with texture coordinates in set 0 when asked.
    YxPrimitiveData Data(int iQuad, BOOL iTexCoords) {
        Vertex *quad = Quad(iQuad);
        YxPrimitiveData data;
        data.VertexCount = 4;
        data.Flags = YXVD_POSITIONS | YXVD_COLORS | (iTexCoords ? DWORD(YXVD_TEXCOORDS1) : DWORD(0));
        data.Positions = YxStridedData(&quad->position, sizeof(Vertex));
        data.Colors = YxStridedData(&quad->color, sizeof(Vertex));
        if (iTexCoords)
            data.TexCoords[0] = YxStridedData(&quad->u, sizeof(Vertex));
        return data;
    }

    // Clears, runs the draws of a frame, presents and waits for GL.
    template <typename Draws> void Run(benchmark::State &ioState, Draws iDraws) {
        for (auto _ : ioState) {
            m_Context->Clear(YXCLEAR_BACKBUFFER | YXCLEAR_DEPTH, 0, 1.0f, 0, 0, nullptr);
            m_Context->BeginScene();
            iDraws();
            m_Context->EndScene();
            m_Context->BackToFront();
            glFinish();
        }
        ioState.SetItemsProcessed(ioState.iterations() * Count());
    }

private:
    wnd::Node *m_Owner = nullptr;
    ZMGLRasterizer m_Rasterizer;
    ZMGLRasterizerDriver *m_Driver = nullptr;
    ZMGLRasterizerContext *m_Context = nullptr;
    std::vector<Vertex> m_Vertices;
    std::vector<YxMatrix> m_Worlds;
};

void BM_ContextSmallDraws(benchmark::State &state) {
    Frame frame(int(state.range(0)));
    ZMGLRasterizerContext *context = frame.Context();
    if (!context) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    frame.Run(state, [&] {
        for (int i = 0; i < frame.Count(); ++i) {
            YxPrimitiveData data = frame.Data(i, FALSE);
            context->SetTransformMatrix(YXTRANSFORM_WORLD, frame.World(i));
            context->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, const_cast<WORD *>(kQuadIndices), 6, &data);
        }
    });
}
BENCHMARK(BM_ContextSmallDraws)->Arg(100)->Arg(1000);

// The same with a 4 × 4 texture on stage 0 and its coordinates in every vertex.
void BM_ContextSmallTexturedDraws(benchmark::State &state) {
    Frame frame(int(state.range(0)));
    ZMGLRasterizerContext *context = frame.Context();
    if (!context) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    ZMTextureDesc desc;
    desc.Format = YxMakeImageDesc(_32_ARGB8888, 4, 4);
    const DWORD texture = frame.Rasterizer().CreateObjectIndex(ZMRASTERIZER_TEXTURE);
    context->CreateObject(texture, ZMRASTERIZER_TEXTURE, &desc);
    std::vector<DWORD> pixels(16, 0xFF808080u);
    YxImageDesc image = desc.Format;
    image.BytesPerLine = 16;
    image.Image = reinterpret_cast<BYTE *>(pixels.data());
    context->LoadTexture(texture, image, 0);
    context->SetTexture(texture, 0);
    frame.Run(state, [&] {
        for (int i = 0; i < frame.Count(); ++i) {
            YxPrimitiveData data = frame.Data(i, TRUE);
            context->SetTransformMatrix(YXTRANSFORM_WORLD, frame.World(i));
            context->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, const_cast<WORD *>(kQuadIndices), 6, &data);
        }
    });
    context->SetTexture(0, 0);
    frame.Rasterizer().ReleaseObjectIndex(texture, ZMRASTERIZER_TEXTURE);
}
BENCHMARK(BM_ContextSmallTexturedDraws)->Arg(100)->Arg(1000);

// Every quad in one vertex buffer and one index buffer, drawn quad by quad.
void BM_ContextSmallBufferDraws(benchmark::State &state) {
    Frame frame(int(state.range(0)));
    ZMGLRasterizerContext *context = frame.Context();
    if (!context || !context->GetEntryPoints().HasBufferObjects()) {
        state.SkipWithError("no buffer objects");
        return;
    }
    int size = 0;
    ZMVertexBufferDesc vertices;
    vertices.VertexFormat = ZMGetVertexFormat(YXVD_POSITIONS | YXVD_COLORS, &size);
    vertices.MaxVertexCount = DWORD(frame.Vertices().size());
    const DWORD vertexBuffer = frame.Rasterizer().CreateObjectIndex(ZMRASTERIZER_VERTEXBUFFER);
    context->CreateObject(vertexBuffer, ZMRASTERIZER_VERTEXBUFFER, &vertices);
    YxPrimitiveData all = frame.Data(0, FALSE);
    all.VertexCount = int(frame.Vertices().size());
    YxWriteVertices(context->LockVertexBuffer(vertexBuffer, 0, vertices.MaxVertexCount, YXLOCK_DISCARD),
                    vertices.VertexFormat, size, all);
    context->UnlockVertexBuffer(vertexBuffer);
    ZMIndexBufferDesc indices;
    indices.MaxIndexCount = 6;
    const DWORD indexBuffer = frame.Rasterizer().CreateObjectIndex(ZMRASTERIZER_INDEXBUFFER);
    context->CreateObject(indexBuffer, ZMRASTERIZER_INDEXBUFFER, &indices);
    WORD *written = context->LockIndexBuffer(indexBuffer, 0, 6, YXLOCK_DISCARD);
    for (int i = 0; written && i < 6; ++i)
        written[i] = kQuadIndices[i];
    context->UnlockIndexBuffer(indexBuffer);
    frame.Run(state, [&] {
        for (int i = 0; i < frame.Count(); ++i) {
            context->SetTransformMatrix(YXTRANSFORM_WORLD, frame.World(i));
            context->DrawPrimitiveVBIB(YXPRIMITIVE_TRIANGLELIST, vertexBuffer, indexBuffer, DWORD(4 * i), 4,
                                       0, 6);
        }
    });
    frame.Rasterizer().ReleaseObjectIndex(indexBuffer, ZMRASTERIZER_INDEXBUFFER);
    frame.Rasterizer().ReleaseObjectIndex(vertexBuffer, ZMRASTERIZER_VERTEXBUFFER);
}
BENCHMARK(BM_ContextSmallBufferDraws)->Arg(100)->Arg(1000);

// The floor: each quad's model-view matrix (the one the context loads for
// its world matrix) loaded, its arrays pointed at and drawn by GL alone.
void BM_PlainGLSmallDraws(benchmark::State &state) {
    Frame frame(int(state.range(0)));
    ZMGLRasterizerContext *context = frame.Context();
    if (!context) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    std::vector<YxMatrix> modelViews(size_t(frame.Count()));
    for (int i = 0; i < frame.Count(); ++i) {
        context->SetTransformMatrix(YXTRANSFORM_WORLD, frame.World(i));
        glGetFloatv(GL_MODELVIEW_MATRIX, &modelViews[size_t(i)][0][0]);
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glMatrixMode(GL_MODELVIEW);
    frame.Run(state, [&] {
        for (int i = 0; i < frame.Count(); ++i) {
            glLoadMatrixf(&modelViews[size_t(i)][0][0]);
            glVertexPointer(3, GL_FLOAT, sizeof(Vertex), &frame.Quad(i)->position);
            glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(Vertex), &frame.Quad(i)->color);
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, kQuadIndices);
        }
    });
    glDisableClientState(GL_COLOR_ARRAY);
    // The context sends its draw state afresh after GL calls of others.
    context->MakeCurrent(TRUE);
}
BENCHMARK(BM_PlainGLSmallDraws)->Arg(100)->Arg(1000);

} // namespace
