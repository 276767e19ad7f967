/*
 * Checks the context's drawing and pixel-writing calls by reading back what they leave on the
 * surface. DrawPathTest keeps one small grid in several forms, as indexed and expanded arrays,
 * buffer objects and sub buffers, and draws it through different calls that must give identical
 * pixels. Refused calls are checked the other way round: they must return failure and leave only
 * the clear colour and zero counters. The pixel tests write an image or depth values back and
 * compare them with a second read. Each test depends on its fixture's SetUp having made the
 * context current.
 */
#include "GLContextFixture.h"

#include "rasterizers/common/ZMRasterizer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <set>

namespace {

// One interleaved vertex. WorldData hands out each field by address and stride, so the fields'
// order matters only to code that uses their offsets.
struct WorldVertex {
    YxVector position;
    YxVector normal;
    DWORD color;
};

constexpr DWORD kVertexFlags = YXVD_POSITIONS | YXVD_NORMALS | YXVD_COLORS;

// Describes the caller's array through the addresses of its first vertex's fields, so the array
// must outlive the returned description and must not be reallocated while it is in use.
YxPrimitiveData WorldData(WorldVertex *iVertices, int iCount) {
    YxPrimitiveData data;
    data.VertexCount = iCount;
    data.Flags = kVertexFlags;
    data.Positions = YxStridedData(&iVertices[0].position, sizeof(WorldVertex));
    data.Normals = YxStridedData(&iVertices[0].normal, sizeof(WorldVertex));
    data.Colors = YxStridedData(&iVertices[0].color, sizeof(WorldVertex));
    return data;
}

// The offset goes into row 3, as vectors are multiplied from the left of the matrix.
YxMatrix Translation(float iX, float iY, float iZ) {
    YxMatrix matrix = YxMatrix::Identity();
    matrix[3] = YxVector4(iX, iY, iZ, 1.0f);
    return matrix;
}

// Draws the same mesh, a grid of clockwise triangles with colours of every channel, by many paths.
class DrawPathTest : public GLContextTest {
protected:
    // An assertion that fails in the base SetUp returns only from that function, so the failure is
    // tested for before m_Context is used here.
    void SetUp() override {
        GLContextTest::SetUp();
        if (HasFatalFailure())
            return;
        // Colours run along the diagonals, (x + y) % 4, so the neighbours in a row or column
        // differ and the top-left vertex is red. The fourth colour mixes unequal channels, which
        // would show a swap of red and blue.
        const DWORD colors[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFC040};
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                m_Grid.push_back(
                    {YxVector(-1.5f + x, 1.5f - y, 0.25f * x), YxVector(0, 0, -1), colors[(x + y) % 4]});
        // Nine cells of two triangles give 18 triangles and 54 indices. The cell at x = 1, y = 2
        // has corner 9 and adds 9, 10, 14 and 9, 14, 13: top left, top right, bottom right, then
        // top left, bottom right, bottom left.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) {
                const WORD corner = WORD(4 * y + x);
                for (WORD index :
                     {corner, WORD(corner + 1), WORD(corner + 5), corner, WORD(corner + 5), WORD(corner + 4)})
                    m_Indices.push_back(index);
            }
        // The same triangles with a vertex of their own for each index, 54 in all, for the calls
        // that draw without indices.
        for (WORD index : m_Indices)
            m_Expanded.push_back(m_Grid[index]);
        // With lighting on, the vertex colours would not show and the images would say little
        // about the colour stream.
        m_Context->SetRenderState(YXRENDERSTATE_LIGHTING, 0);
        // Moves the grid, whose z runs from 0 to 0.75, to a distance of 5 to 5.75, well between
        // the near plane at 1 and the far plane at 20.
        m_Context->SetTransformMatrix(YXTRANSFORM_VIEW, Translation(0, 0, 5));
        YxMatrix projection;
        projection.Perspective(1.0f, float(kWidth) / kHeight, 1.0f, 20.0f);
        m_Context->SetTransformMatrix(YXTRANSFORM_PROJECTION, projection);
        m_Format = ZMGetVertexFormat(kVertexFlags, &m_VertexSize);
    }

    // Each draw starts from the same opaque black surface and the farthest depth, so two images
    // differ only by what was drawn. A failed draw is reported but its image is still returned.
    std::vector<DWORD> Draw(const std::function<BOOL()> &iDraw) {
        m_Context->Clear(YXCLEAR_BACKBUFFER | YXCLEAR_DEPTH, 0xFF000000, 1.0f, 0, 0, nullptr);
        EXPECT_TRUE(iDraw());
        return Colors();
    }

    // A vertex buffer holding the vertices, filled through a lock.
    DWORD VertexBuffer(std::vector<WorldVertex> &iVertices, DWORD iFlags = 0) {
        // The index is reserved in the rasterizer, while the buffer behind it is made in the
        // context under that index.
        const DWORD index = m_Rasterizer->CreateObjectIndex(ZMRASTERIZER_VERTEXBUFFER);
        ZMVertexBufferDesc desc;
        desc.Flags = iFlags;
        desc.VertexFormat = m_Format;
        desc.MaxVertexCount = DWORD(iVertices.size());
        EXPECT_TRUE(m_Context->CreateObject(index, ZMRASTERIZER_VERTEXBUFFER, &desc));
        void *memory = m_Context->LockVertexBuffer(index, 0, desc.MaxVertexCount, YXLOCK_DISCARD);
        EXPECT_NE(memory, nullptr);
        // Converts from the strided arrays to the packed layout of m_Format, whose vertex size
        // SetUp got along with the format.
        YxWriteVertices(memory, m_Format, m_VertexSize, WorldData(iVertices.data(), int(iVertices.size())));
        EXPECT_TRUE(m_Context->UnlockVertexBuffer(index));
        return index;
    }

    // Works as VertexBuffer does, but the indices are already in the buffer's 16-bit form, so a
    // plain copy fills it.
    DWORD IndexBuffer(const std::vector<WORD> &iIndices) {
        const DWORD index = m_Rasterizer->CreateObjectIndex(ZMRASTERIZER_INDEXBUFFER);
        ZMIndexBufferDesc desc;
        desc.MaxIndexCount = DWORD(iIndices.size());
        EXPECT_TRUE(m_Context->CreateObject(index, ZMRASTERIZER_INDEXBUFFER, &desc));
        WORD *memory = m_Context->LockIndexBuffer(index, 0, desc.MaxIndexCount, 0);
        EXPECT_NE(memory, nullptr);
        memcpy(memory, iIndices.data(), iIndices.size() * sizeof(WORD));
        EXPECT_TRUE(m_Context->UnlockIndexBuffer(index));
        return index;
    }

    // A sub vertex buffer and a sub index buffer holding the vertices and
    // indices (the grid's), of the group.
    std::pair<DWORD, DWORD> SubBuffers(DWORD iFlags) { return SubBuffers(iFlags, m_Grid, m_Indices); }
    // Makes the two under separate indices, returned as vertices first, indices second. iFlags
    // decides where they live: with 0 the vertices share a pool, with ZMBUFFER_GROUP1 they get a
    // buffer of their own, as the tests check.
    std::pair<DWORD, DWORD> SubBuffers(DWORD iFlags, std::vector<WorldVertex> &iVertices,
                                       const std::vector<WORD> &iIndices) {
        ZMSubVertexBufferDesc vertices;
        vertices.Flags = iFlags;
        vertices.VertexFormat = m_Format;
        vertices.VertexCount = DWORD(iVertices.size());
        const DWORD vertexIndex = m_Rasterizer->CreateObjectIndex(ZMRASTERIZER_SUBVERTEXBUFFER);
        EXPECT_TRUE(m_Context->CreateObject(vertexIndex, ZMRASTERIZER_SUBVERTEXBUFFER, &vertices));
        // The lock describes the sub buffer's memory in this structure, which then serves as the
        // destination of the copy; the number of vertices is given beforehand.
        YxPrimitiveData locked;
        locked.VertexCount = int(iVertices.size());
        EXPECT_TRUE(m_Context->LockSubVertexBuffer(vertexIndex, 0, &locked, 0));
        YxCopyPrimitiveData(locked, WorldData(iVertices.data(), int(iVertices.size())));
        EXPECT_TRUE(m_Context->UnlockSubVertexBuffer(vertexIndex));
        ZMSubIndexBufferDesc indices;
        indices.Flags = iFlags;
        indices.IndexCount = DWORD(iIndices.size());
        const DWORD indexIndex = m_Rasterizer->CreateObjectIndex(ZMRASTERIZER_SUBINDEXBUFFER);
        EXPECT_TRUE(m_Context->CreateObject(indexIndex, ZMRASTERIZER_SUBINDEXBUFFER, &indices));
        WORD *memory = m_Context->LockSubIndexBuffer(indexIndex, 0, indices.IndexCount, 0);
        EXPECT_NE(memory, nullptr);
        memcpy(memory, iIndices.data(), iIndices.size() * sizeof(WORD));
        EXPECT_TRUE(m_Context->UnlockSubIndexBuffer(indexIndex));
        return {vertexIndex, indexIndex};
    }

    std::vector<WorldVertex> m_Grid, m_Expanded;
    std::vector<WORD> m_Indices;
    DWORD m_Format = 0;
    int m_VertexSize = 0;
};

// The reference is drawn from memory without indices, the path that involves neither index
// handling nor buffer objects; the other paths are held against it pixel by pixel.
TEST_F(DrawPathTest, EveryPathGivesTheSameImage) {
    YxPrimitiveData grid = WorldData(m_Grid.data(), int(m_Grid.size()));
    YxPrimitiveData expanded = WorldData(m_Expanded.data(), int(m_Expanded.size()));
    const std::vector<DWORD> reference =
        Draw([&] { return m_Context->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, nullptr, 0, &expanded); });
    // Guards the comparisons below: if nothing were drawn, a set of blank images would also be
    // equal. Interpolation between the four vertex colours gives far more than 20 shades.
    const std::set<DWORD> shown(reference.begin(), reference.end());
    ASSERT_GT(shown.size(), 20u) << "a picture of many colours";
    // The top-left corner of the grid is red: red and blue are where they belong.
    DWORD corner = 0;
    // Walks the diagonals x + y = 0, 1, 2 and so on from the top-left pixel and stops at the first
    // one that is not black, which lies at the grid's red corner. Alpha is masked off because the
    // background is opaque.
    for (int sum = 0; sum < kWidth + kHeight && !corner; ++sum)
        for (int x = 0; x <= sum && !corner; ++x)
            if (x < kWidth && sum - x < kHeight)
                corner = At(reference, x, sum - x) & 0xFFFFFF;
    EXPECT_GT(corner >> 16, 0xC0u) << std::hex << corner;
    EXPECT_LT(corner & 0xFF, 0x40u) << std::hex << corner;

    std::vector<WORD> many;
    while (many.size() <= 65535)
        many.insert(many.end(), m_Indices.begin(), m_Indices.end());
    // The grid's 54 indices are repeated until the list passes 65535: 1213 copies give 65502, one
    // more gives 65556. Only whole copies are added, so the same grid is drawn over itself and the
    // image stays the same.
    const DWORD vertexBuffer = VertexBuffer(m_Grid);
    const DWORD expandedBuffer = VertexBuffer(m_Expanded, ZMBUFFER_WRITEONLY);
    const DWORD indexBuffer = IndexBuffer(m_Indices);
    ZMSubVertexBufferDesc padding; // so that the pooled grid lies further in
    padding.VertexFormat = m_Format;
    padding.VertexCount = 7;
    ASSERT_TRUE(m_Context->CreateObject(m_Rasterizer->CreateObjectIndex(ZMRASTERIZER_SUBVERTEXBUFFER),
                                        ZMRASTERIZER_SUBVERTEXBUFFER, &padding));
    const auto pooled = SubBuffers(0);
    const auto owned = SubBuffers(ZMBUFFER_GROUP1);
    // An offset of 0 would let a draw that ignores the offset pass unnoticed; the padding's seven
    // vertices in front rule that out.
    EXPECT_NE(m_Context->GetSubVertexBufferData(pooled.first)->Offset, 0u);
    EXPECT_EQ(m_Context->GetSubVertexBufferData(owned.first)->Pool, nullptr) << "a GL buffer of its own";
    const int count = int(m_Indices.size());
    // Each entry pairs a name for the failure message with a draw. The lambdas capture by
    // reference, so the arrays and buffer indices above must live until the loop has run.
    const struct {
        const char *name;
        std::function<BOOL()> draw;
    } paths[] = {
        {"memory indexed",
         [&] { return m_Context->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, m_Indices.data(), count, &grid); }},
        {"memory, more than 65535 indices",
         [&] {
             return m_Context->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, many.data(), int(many.size()), &grid);
         }},
        {"buffer object",
         [&] {
             return m_Context->DrawPrimitiveVB(YXPRIMITIVE_TRIANGLELIST, expandedBuffer, 0,
                                               DWORD(m_Expanded.size()));
         }},
        {"buffer object, indices in memory",
         [&] {
             return m_Context->DrawPrimitiveVB(YXPRIMITIVE_TRIANGLELIST, vertexBuffer, 0, 16,
                                               m_Indices.data(), count);
         }},
        {"buffer object, more than 65535 indices in memory",
         [&] {
             return m_Context->DrawPrimitiveVB(YXPRIMITIVE_TRIANGLELIST, vertexBuffer, 0, 16, many.data(),
                                               int(many.size()));
         }},
        {"buffer objects of vertices and indices",
         [&] {
             return m_Context->DrawPrimitiveVBIB(YXPRIMITIVE_TRIANGLELIST, vertexBuffer, indexBuffer, 0, 16,
                                                 0, count);
         }},
        {"pooled sub buffers",
         [&] {
             // The arguments after the two sub buffers are the first vertex, the vertex count, the
             // first index and the index count, all relative to the sub buffers and not to the
             // pool.
             return m_Context->DrawPrimitiveSubVBIB(YXPRIMITIVE_TRIANGLELIST, pooled.first, pooled.second, 0,
                                                    16, 0, count);
         }},
        {"sub buffers of their own",
         [&] {
             return m_Context->DrawPrimitiveSubVBIB(YXPRIMITIVE_TRIANGLELIST, owned.first, owned.second, 0,
                                                    16, 0, count);
         }},
        {"own vertices, pooled indices",
         [&] {
             // Mixing the two kinds shows that where the vertices live and where the indices live
             // are handled independently.
             return m_Context->DrawPrimitiveSubVBIB(YXPRIMITIVE_TRIANGLELIST, owned.first, pooled.second, 0,
                                                    16, 0, count);
         }},
    };
    // Compared inside EXPECT_TRUE so that a mismatch prints the path's name instead of 3072 pixels
    // twice.
    for (const auto &path : paths)
        EXPECT_TRUE(Draw(path.draw) == reference) << path.name;
    // The counters are expected to hold this one draw alone, though many came before it, so
    // BeginScene must have started them from zero. 54 vertices without indices make 54 / 3 = 18
    // triangles.
    m_Context->BeginScene();
    ASSERT_TRUE(
        m_Context->DrawPrimitiveVB(YXPRIMITIVE_TRIANGLELIST, expandedBuffer, 0, DWORD(m_Expanded.size())));
    EXPECT_EQ(m_Context->m_Stats->Triangles, 18u);
    EXPECT_EQ(m_Context->m_Stats->Vertices, 54u);
}

// A frame of many small meshes, each in its own range of one pooled buffer
// and under its own world matrix, shows what their vertices drawn from
// memory show: every draw reads its own range, wherever it lies in the pool.
TEST_F(DrawPathTest, ManyPooledMeshesDrawnInTurnShowWhatTheirVerticesFromMemoryShow) {
    constexpr int kSide = 6;
    constexpr float kHalf = 0.2f;
    const std::vector<WORD> quad = {0, 1, 2, 0, 2, 3};
    std::vector<std::vector<WorldVertex>> meshes;
    std::vector<YxMatrix> worlds;
    std::vector<std::pair<DWORD, DWORD>> buffers;
    // Gives each of the 36 meshes its own flat colour: red rises and green falls by 4 per mesh,
    // and blue alternates between 0 and 255. Mesh 0 is 0xFF40F000, mesh 1 is 0xFF44ECFF, mesh 35
    // is 0xFFCC64FF.
    for (int i = 0; i < kSide * kSide; ++i) {
        const DWORD color =
            0xFF000000u | DWORD(0x40 + 4 * i) << 16 | DWORD(0xF0 - 4 * i) << 8 | DWORD(i & 1) * 0xFF;
        std::vector<WorldVertex> mesh;
        for (const YxVector corner : {YxVector(-kHalf, -kHalf, 0), YxVector(-kHalf, kHalf, 0),
                                      YxVector(kHalf, kHalf, 0), YxVector(kHalf, -kHalf, 0)})
            mesh.push_back({corner, YxVector(0, 0, -1), color});
        meshes.push_back(mesh);
        // Columns and rows are 0.7 apart while a quad is 0.4 wide, which leaves gaps between the
        // quads. The depth varies too, so a draw made under another mesh's matrix changes the
        // picture.
        worlds.push_back(Translation(-1.75f + 0.7f * float(i % kSide), 1.75f - 0.7f * float(i / kSide),
                                     0.1f * float(i % 5)));
        buffers.push_back(SubBuffers(0, meshes.back(), quad));
    }
    EXPECT_EQ(m_Context->GetSharedPoolCount(FALSE), 1) << "one pool holds every mesh";
    // The last mesh lies further into the pool, so its draw depends on the offset being applied.
    EXPECT_NE(m_Context->GetSubVertexBufferData(buffers.back().first)->Offset, 0u);
    // Runs one whole frame, setting the mesh's world matrix before each draw. Both frames go
    // through it, so only the way the vertices are supplied differs.
    const auto Frame = [&](const std::function<BOOL(int)> &iDraw) {
        return Draw([&] {
            BOOL drawn = TRUE;
            for (int i = 0; i < kSide * kSide; ++i) {
                m_Context->SetTransformMatrix(YXTRANSFORM_WORLD, worlds[size_t(i)]);
                // The draw stands to the left of && so that it still runs after an earlier one has
                // failed.
                drawn = iDraw(i) && drawn;
            }
            return drawn;
        });
    };
    const std::vector<DWORD> reference = Frame([&](int i) {
        YxPrimitiveData data = WorldData(meshes[size_t(i)].data(), 4);
        return m_Context->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, const_cast<WORD *>(quad.data()), 6, &data);
    });
    std::set<DWORD> shown(reference.begin(), reference.end());
    // All four corners of a quad share a colour, so interpolation leaves it exact and it must
    // appear in the image; this shows that no mesh is hidden or clipped away in the reference.
    for (const std::vector<WorldVertex> &mesh : meshes)
        EXPECT_EQ(shown.count(mesh[0].color), 1u) << std::hex << mesh[0].color;
    EXPECT_TRUE(Frame([&](int i) {
                    return m_Context->DrawPrimitiveSubVBIB(YXPRIMITIVE_TRIANGLELIST, buffers[size_t(i)].first,
                                                           buffers[size_t(i)].second, 0, 4, 0, 6);
                }) == reference);
}

// Covers ranges that overrun either sub buffer, in pooled, own and mixed pairs, and indices with
// no object behind them. A pooled range that overruns its sub buffer may still lie inside the
// pool, so the check has to be against the sub buffer's own size.
TEST_F(DrawPathTest, SubBufferDrawsOutsideTheirBuffersDrawNothing) {
    const auto pooled = SubBuffers(0);
    const auto owned = SubBuffers(ZMBUFFER_GROUP1);
    const DWORD unknown = 4000;
    const int count = int(m_Indices.size());
    // The frames the sub buffers count as last drawn in (0 for none).
    const auto LastDraws = [&](std::pair<DWORD, DWORD> iBuffers) {
        const ZMSubVertexBufferDesc *vertices = m_Context->GetSubVertexBufferData(iBuffers.first);
        const ZMSubIndexBufferDesc *indices = m_Context->GetSubIndexBufferData(iBuffers.second);
        return std::make_pair(vertices ? vertices->LastDrawFrame : 0, indices ? indices->LastDrawFrame : 0);
    };
    // The ranges are chosen to be one too long: 16 vertices from vertex 1 end at 17 of 16, and 54
    // indices from index 1 end at 55 of 54.
    struct Case {
        const char *name;
        std::pair<DWORD, DWORD> buffers;
        DWORD minVertex, vertexCount, startIndex;
        int indexCount;
    };
    const Case cases[] = {
        {"pooled, vertices past the sub buffer", pooled, 1, 16, 0, count},
        {"pooled, indices past the sub buffer", pooled, 0, 16, 1, count},
        {"pooled, a negative index count", pooled, 0, 16, 0, -3},
        {"own, vertices past the sub buffer", owned, 1, 16, 0, count},
        {"own, indices past the sub buffer", owned, 0, 16, 1, count},
        {"own vertices, pooled indices past theirs", {owned.first, pooled.second}, 0, 16, 1, count},
        {"pooled vertices past theirs, own indices", {pooled.first, owned.second}, 1, 16, 0, count},
        {"no such vertices", {unknown, pooled.second}, 0, 16, 0, count},
        {"no such indices", {owned.first, unknown}, 0, 16, 0, count},
    };
    for (const Case &c : cases) {
        m_Context->BeginScene();
        m_Context->Clear(YXCLEAR_BACKBUFFER | YXCLEAR_DEPTH, 0xFF000000, 1.0f, 0, 0, nullptr);
        // Taken before the draw so that a refused draw can be shown to leave both stamps alone,
        // including that of the valid half of a mixed pair.
        const std::pair<DWORD, DWORD> before = LastDraws(c.buffers);
        EXPECT_FALSE(m_Context->DrawPrimitiveSubVBIB(YXPRIMITIVE_TRIANGLELIST, c.buffers.first,
                                                     c.buffers.second, c.minVertex, c.vertexCount,
                                                     c.startIndex, c.indexCount))
            << c.name;
        EXPECT_EQ(m_Context->m_Stats->Triangles, 0u) << c.name;
        EXPECT_EQ(LastDraws(c.buffers), before) << c.name << ": not counted as drawn";
        // With the surface just cleared, a single distinct colour means that not one pixel was
        // drawn.
        const std::vector<DWORD> image = Colors();
        EXPECT_EQ(std::set<DWORD>(image.begin(), image.end()).size(), 1u) << c.name << ": only the clear";
    }
}

// The second pair is locked and filled after the first, in the same vertex pool. If that lock
// discarded or overwrote more than its own range, the first pair would no longer draw the
// reference image.
TEST_F(DrawPathTest, LockingOneWriteOnlySubBufferKeepsItsPoolNeighbours) {
    YxPrimitiveData expanded = WorldData(m_Expanded.data(), int(m_Expanded.size()));
    const std::vector<DWORD> reference =
        Draw([&] { return m_Context->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, nullptr, 0, &expanded); });
    const auto first = SubBuffers(ZMBUFFER_WRITEONLY);
    const auto second = SubBuffers(ZMBUFFER_WRITEONLY);
    EXPECT_EQ(m_Context->GetSharedPoolCount(FALSE), 1) << "both in one pool";
    const int count = int(m_Indices.size());
    EXPECT_TRUE(Draw([&] {
                    return m_Context->DrawPrimitiveSubVBIB(YXPRIMITIVE_TRIANGLELIST, first.first,
                                                           first.second, 0, 16, 0, count);
                }) == reference)
        << "the second sub buffer's lock left the first one's vertices";
    // The second pair holds the same grid, so it must match the same reference from its place
    // further in.
    EXPECT_TRUE(Draw([&] {
                    return m_Context->DrawPrimitiveSubVBIB(YXPRIMITIVE_TRIANGLELIST, second.first,
                                                           second.second, 0, 16, 0, count);
                }) == reference);
}

// The vertices carry colours in both draws; what changes is whether they or the material decide
// the shade.
TEST_F(DrawPathTest, VertexColoursShowOnlyWithLightingOff) {
    YxPrimitiveData expanded = WorldData(m_Expanded.data(), int(m_Expanded.size()));
    const DWORD buffer = VertexBuffer(m_Expanded);
    const std::vector<DWORD> unlit =
        Draw([&] { return m_Context->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, nullptr, 0, &expanded); });
    // Only the first of the four colours is not black, a mid grey, so any coloured pixel in the
    // lit image would have to come from the vertices.
    const YxMaterialParams material = {{0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, 0.0f};
    m_Context->SetMaterial(&material);
    YxLightParams light;
    light.Type = YX_LIGHTDIREC;
    light.Diffuse[0] = light.Diffuse[1] = light.Diffuse[2] = light.Diffuse[3] = 1.0f;
    // Points straight against the grid's normals (0, 0, -1), so the faces turned to the viewer are
    // lit.
    light.Direction = YxVector(0, 0, 1);
    m_Context->SetLight(0, &light);
    m_Context->EnableLight(0, TRUE);
    m_Context->SetRenderState(YXRENDERSTATE_LIGHTING, 1);
    glEnable(GL_LIGHTING);
    const std::vector<DWORD> lit =
        Draw([&] { return m_Context->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, nullptr, 0, &expanded); });
    EXPECT_TRUE(lit != unlit);
    const std::set<DWORD> shades(lit.begin(), lit.end());
    // The normals are all equal, so lighting gives hardly any variation, in contrast to the many
    // interpolated colours of the unlit image. Pure red, the first vertex's colour, must be gone
    // too.
    EXPECT_LE(shades.size(), 6u) << "grey shades and the background, no vertex colour";
    EXPECT_EQ(shades.count(0xFFFF0000), 0u);
    // The buffer holds the colours as well, so drawing from it has to ignore them in the same way
    // as drawing from memory.
    EXPECT_TRUE(Draw([&] {
                    return m_Context->DrawPrimitiveVB(YXPRIMITIVE_TRIANGLELIST, buffer, 0,
                                                      DWORD(m_Expanded.size()));
                }) == lit);
}

TEST_F(DrawPathTest, OutOfRangeDrawsAndLocksTouchNothing) {
    const DWORD buffer = VertexBuffer(m_Grid);
    // Vertices 10 to 16 are asked for, but the last of the 16 is number 15.
    EXPECT_FALSE(m_Context->DrawPrimitiveVB(YXPRIMITIVE_TRIANGLELIST, buffer, 10, 7));
    // 50 + 10 = 60 indices reach past the 54 in the buffer, although the vertex range is right.
    EXPECT_FALSE(m_Context->DrawPrimitiveVBIB(YXPRIMITIVE_TRIANGLELIST, buffer, IndexBuffer(m_Indices), 0, 16,
                                              50, 10));
    // One vertex from the very end is already out of range: 16 + 1 > 16. The next two locks use
    // index 0, under which no buffer was made.
    EXPECT_EQ(m_Context->LockVertexBuffer(buffer, 16, 1, 0), nullptr);
    EXPECT_EQ(m_Context->LockVertexBuffer(0, 0, 1, 0), nullptr);
    EXPECT_EQ(m_Context->LockIndexBuffer(0, 0, 1, 0), nullptr);
    EXPECT_FALSE(m_Context->DrawPrimitiveVB(YXPRIMITIVE_TRIANGLELIST, 400, 0, 3)) << "no buffer there";
    // Left as constructed, without vertices or arrays: an empty draw counts as a failure.
    YxPrimitiveData none;
    EXPECT_FALSE(m_Context->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, nullptr, 0, &none));
    EXPECT_FALSE(m_Context->OptimizeVertexBuffer(buffer));
    EXPECT_EQ(m_Context->GetImplementationData(), nullptr);
    EXPECT_TRUE(m_Context->Flush());
}

// An index past the vertices would have GL read past the caller's arrays
// (or the buffer's range): the draw is refused before GL sees it.
TEST_F(DrawPathTest, DrawsWithAnIndexPastTheirVerticesAreRefused) {
    // Three vertices 256 bytes apart, as far from the index 65535 as a read can be.
    constexpr int kStride = 256;
    // Holds exactly the three vertices, at bytes 0, 256 and 512. Index 65535 would be read at
    // 65535 * 256 = 16776960, far beyond the 768 bytes here.
    std::vector<BYTE> sparse(3 * kStride);
    for (int v = 0; v < 3; ++v) {
        const WorldVertex vertex = {YxVector(-1.0f + v, v == 1 ? 1.0f : -1.0f, 0), YxVector(0, 0, -1),
                                    0xFFFFFFFF};
        // Copied bytewise because the vertices are further apart than their own size, so the
        // buffer is no array of WorldVertex.
        memcpy(&sparse[size_t(v) * kStride], &vertex, sizeof(vertex));
    }
    YxPrimitiveData three;
    three.VertexCount = 3;
    three.Flags = kVertexFlags;
    // Each stream starts at its field's offset in the first vertex and steps by 256 bytes, not by
    // the vertex size as in WorldData.
    three.Positions = YxStridedData(&sparse[offsetof(WorldVertex, position)], kStride);
    three.Normals = YxStridedData(&sparse[offsetof(WorldVertex, normal)], kStride);
    three.Colors = YxStridedData(&sparse[offsetof(WorldVertex, color)], kStride);
    // Too long for one list of 65535 indices, and wrong only in its last entry, so the whole list
    // must be checked before any of it is drawn. As 70000 is 3 * 23333 + 1, that entry belongs to
    // no complete triangle and still has to cause the refusal.
    std::vector<WORD> many(70000, 0);
    many.back() = 3;
    const DWORD buffer = VertexBuffer(m_Grid);
    const auto pooled = SubBuffers(0);
    // The vertices field is the number of vertices the draw may use, so the highest valid index is
    // one less.
    struct Case {
        const char *name;
        std::vector<WORD> indices;
        WORD vertices;
        std::function<BOOL(WORD *, int)> draw;
    };
    // Makes a draw from memory for one primitive type. The type is captured by value, because the
    // returned lambda is called after this one's parameter is gone.
    const auto fromMemory = [&](YXPRIMITIVETYPE iType) {
        return [&, iType](WORD *iIndices, int iCount) {
            return m_Context->DrawPrimitive(iType, iIndices, iCount, &three);
        };
    };
    const Case cases[] = {
        {"memory, index 65535", {0, 1, 65535}, 3, fromMemory(YXPRIMITIVE_TRIANGLELIST)},
        {"memory, the vertex count", {3, 1, 0}, 3, fromMemory(YXPRIMITIVE_TRIANGLELIST)},
        {"memory, past eight indices",
         {0, 1, 2, 0, 1, 2, 0, 1, 2, 2, 1, 3},
         3,
         fromMemory(YXPRIMITIVE_TRIANGLELIST)},
        {"memory, points", {0, 3}, 3, fromMemory(YXPRIMITIVE_POINTLIST)},
        {"memory, element by element", many, 3, fromMemory(YXPRIMITIVE_TRIANGLELIST)},
        {"buffer object, past the buffer",
         {0, 1, 16},
         16,
         [&](WORD *iIndices, int iCount) {
             // The buffer has 16 vertices, so index 16 is the first one past its end.
             return m_Context->DrawPrimitiveVB(YXPRIMITIVE_TRIANGLELIST, buffer, 0, 16, iIndices, iCount);
         }},
        {"buffer object, past the range drawn",
         {0, 1, 12},
         12,
         [&](WORD *iIndices, int iCount) {
             // Indices count from the first vertex of the range. With 12 vertices from vertex 4
             // on, 0 to 11 are valid, and 12 would mean vertex 4 + 12 = 16, although a check of 12
             // against the buffer's 16 alone would let it through.
             return m_Context->DrawPrimitiveVB(YXPRIMITIVE_TRIANGLELIST, buffer, 4, 12, iIndices, iCount);
         }},
        {"pooled sub buffer, past its vertices",
         {0, 1, 16},
         16,
         [&](WORD *iIndices, int iCount) {
             // Any vertices that follow in the pool belong to other sub buffers, so the limit is
             // this one's 16, not the pool's size.
             return m_Context->DrawPrimitiveSubVB(YXPRIMITIVE_TRIANGLELIST, pooled.first, 0, 16, iIndices,
                                                  iCount);
         }},
    };
    // Taken by value, as the indices are corrected below for the second draw.
    for (Case c : cases) {
        m_Context->BeginScene();
        m_Context->Clear(YXCLEAR_BACKBUFFER | YXCLEAR_DEPTH, 0xFF000000, 1.0f, 0, 0, nullptr);
        EXPECT_FALSE(c.draw(c.indices.data(), int(c.indices.size()))) << c.name;
        // One case draws points, which have a counter of their own, so both are added up.
        EXPECT_EQ(m_Context->m_Stats->Triangles + m_Context->m_Stats->Points, 0u) << c.name;
        const std::vector<DWORD> image = Colors();
        EXPECT_EQ(std::set<DWORD>(image.begin(), image.end()), std::set<DWORD>{0xFF000000}) << c.name;
        // The last vertex is still a vertex.
        for (WORD &index : c.indices)
            index = std::min(index, WORD(c.vertices - 1));
        // The same call with each index brought down to the last valid one must succeed, which
        // shows that the index alone caused the refusal. {0, 1, 65535} with 3 vertices becomes {0,
        // 1, 2}.
        EXPECT_TRUE(c.draw(c.indices.data(), int(c.indices.size()))) << c.name;
    }
}

// Deletes a sub buffer through its own context while another context is current. GL buffer names
// belong to a context, so a delete issued in the current one would hit an unrelated buffer with
// the same number and leave the intended one alive.
TEST_F(DrawPathTest, ASubBufferOfItsOwnTakesItsGLBufferAlongFromItsOwnContext) {
    const DWORD buffer = VertexBuffer(m_Grid);
    const auto owned = SubBuffers(ZMBUFFER_GROUP1);
    EXPECT_EQ(m_Context->GetObjectCount(ZMRASTERIZER_VERTEXBUFFER), 2)
        << "the grid's and the sub buffer's own";
    ZMGLRasterizerContext *other = NewContext(nullptr, 8, 8);
    ASSERT_NE(other, nullptr);
    // The rest of the test relies on the new context being current, so this is an assertion that
    // ends the test.
    ASSERT_EQ(gl::GetCurrentContext(), other->GetSurface()->GetRenderingContext());
    // The other context's names are the same small numbers.
    const ZMGLEntryPoints &gl = other->GetEntryPoints();
    GLuint names[4] = {};
    // GenBuffers only reserves names. A name becomes a buffer object at its first bind, and
    // IsBuffer answers false until then, hence the binds that follow.
    gl.GenBuffers(4, names);
    for (GLuint name : names)
        gl.BindBuffer(GL_ARRAY_BUFFER_ARB, name);
    gl.BindBuffer(GL_ARRAY_BUFFER_ARB, 0);
    // Called on m_Context while the other context is current; the deletion has to reach the first
    // context's buffer and then restore the current one.
    EXPECT_TRUE(m_Context->DeleteObject(owned.first, ZMRASTERIZER_SUBVERTEXBUFFER));
    EXPECT_EQ(m_Context->GetObjectCount(ZMRASTERIZER_VERTEXBUFFER), 1);
    EXPECT_EQ(gl::GetCurrentContext(), other->GetSurface()->GetRenderingContext())
        << "the current context stays";
    // All four must survive, whichever number the deleted buffer had in the first context.
    for (GLuint name : names)
        EXPECT_TRUE(gl.IsBuffer(name)) << name;
    // Needed before drawing and reading again, since the GL calls go to the current context.
    m_Context->MakeCurrent(TRUE);
    const std::vector<DWORD> kept = Draw([&] {
        return m_Context->DrawPrimitiveVB(YXPRIMITIVE_TRIANGLELIST, buffer, 0, 16, m_Indices.data(),
                                          int(m_Indices.size()));
    });
    // The comparison image is drawn from memory, so it doesn't depend on any buffer object that
    // the deletion could have damaged.
    YxPrimitiveData grid = WorldData(m_Grid.data(), int(m_Grid.size()));
    EXPECT_TRUE(kept == Draw([&] {
                    return m_Context->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, m_Indices.data(),
                                                    int(m_Indices.size()), &grid);
                }))
        << "the other buffer is untouched";
    Driver()->DestroyContext(other);
}

// ---------------------------------------------------------------------------
// Pixels written back

using PixelWriteTest = GLContextTest;

// Red follows x, green follows y and blue mixes both, so no two pixels are equal and a flipped
// row, a shifted column or swapped channels would show. Pixel (10, 7) is 0xFF28230D.
TEST_F(PixelWriteTest, AnImageWrittenBackReadsBackUnchanged) {
    std::vector<DWORD> image(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            image[size_t(y) * kWidth + x] =
                0xFF000000u | DWORD(x * 4) << 16 | DWORD(y * 5) << 8 | DWORD((x ^ y) & 0xFF);
    YxImageDesc desc;
    // Called without pixel memory, just to have the size, line length and pixel format filled in
    // for the copy back.
    m_Context->CopyToMemoryBuffer(nullptr, YXBUFFER_BACKBUFFER, desc);
    desc.Image = reinterpret_cast<BYTE *>(image.data());
    ASSERT_EQ(m_Context->CopyFromMemoryBuffer(nullptr, YXBUFFER_BACKBUFFER, desc), kWidth * kHeight * 4);
    EXPECT_TRUE(Colors() == image);

    // 5 pixels of 4 bytes make lines of 20 bytes, and 3 lines make the 60 bytes the copy returns.
    // The remaining format values are taken over from the full image's description.
    std::vector<DWORD> patch(5 * 3, 0xFF00FFFF);
    YxImageDesc small = desc;
    small.Width = 5;
    small.Height = 3;
    small.BytesPerLine = 20;
    small.Image = reinterpret_cast<BYTE *>(patch.data());
    // The right and bottom edges lie outside the rectangle: 15 - 10 = 5 columns and 10 - 7 = 3
    // rows.
    const YxRect place(10, 7, 15, 10);
    ASSERT_EQ(m_Context->CopyFromMemoryBuffer(&place, YXBUFFER_BACKBUFFER, small), 60);
    const std::vector<DWORD> pixels = Colors();
    // The first and last pixels of the patch, then the neighbours just right of it and just below
    // it, which must keep the first image.
    EXPECT_EQ(At(pixels, 10, 7), 0xFF00FFFFu);
    EXPECT_EQ(At(pixels, 14, 9), 0xFF00FFFFu);
    EXPECT_EQ(At(pixels, 15, 9), image[9 * kWidth + 15]);
    EXPECT_EQ(At(pixels, 10, 10), image[10 * kWidth + 10]);

    // The first is 6 wide for a 5-wide image, so the copy does not scale. The second has the right
    // size but ends at column 67 of 64, and is refused as a whole, not clipped.
    const YxRect wrongSize(10, 7, 16, 10), outside(62, 0, 67, 3);
    EXPECT_EQ(m_Context->CopyFromMemoryBuffer(&wrongSize, YXBUFFER_BACKBUFFER, small), 0);
    EXPECT_EQ(m_Context->CopyFromMemoryBuffer(&outside, YXBUFFER_BACKBUFFER, small), 0);
    EXPECT_EQ(m_Context->CopyFromMemoryBuffer(&place, YXBUFFER_STENCILBUFFER, small), 0);
    small.BitsPerPixel = 16;
    EXPECT_EQ(m_Context->CopyFromMemoryBuffer(&place, YXBUFFER_BACKBUFFER, small), 0)
        << "colour needs 32 bits";
    small.Image = nullptr;
    // Set back to 32 so that the missing pixel memory is the only thing wrong in the last call.
    small.BitsPerPixel = 32;
    EXPECT_EQ(m_Context->CopyFromMemoryBuffer(&place, YXBUFFER_BACKBUFFER, small), 0);
}

// Writing depth must leave no trace besides the depth itself, so the colours and the GL states
// such a write could disturb are checked afterwards.
TEST_F(PixelWriteTest, DepthWrittenBackReadsBackAndLeavesColourAndStates) {
    m_Context->Clear(YXCLEAR_BACKBUFFER | YXCLEAR_DEPTH, 0xFF336699, 1.0f, 0, 0, nullptr);
    std::vector<WORD> depth(kWidth * kHeight);
    // The product wraps at 65536: 1771 gives 65527 and 1772 gives 65564 - 65536 = 28. As 37 is
    // odd, the 3072 values still all differ.
    for (size_t i = 0; i < depth.size(); ++i)
        depth[i] = WORD(i * 37);
    YxImageDesc desc;
    // The description is for 16-bit depth, 2 bytes a pixel, so 6144 bytes for the surface.
    ASSERT_EQ(m_Context->CopyToMemoryBuffer(nullptr, YXBUFFER_DEPTHBUFFER, desc), kWidth * kHeight * 2);
    desc.Image = reinterpret_cast<BYTE *>(depth.data());
    ASSERT_EQ(m_Context->CopyFromMemoryBuffer(nullptr, YXBUFFER_DEPTHBUFFER, desc), kWidth * kHeight * 2);
    // Exact equality is asked for, so each 16-bit value must survive the way into the depth buffer
    // and back.
    EXPECT_TRUE(Words(YXBUFFER_DEPTHBUFFER) == depth);
    for (DWORD pixel : Colors())
        ASSERT_EQ(pixel, 0xFF336699u);
    // Asked of GL itself and not of the context, so a state left changed behind the context's back
    // is seen.
    GLint function = 0, mode = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &function);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(function, GL_LEQUAL);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_DITHER));
    GLboolean colorMask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    // A write that masks colour off must open the mask again; red and alpha stand for the four
    // channels.
    EXPECT_TRUE(colorMask[0] && colorMask[3]);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[3], kHeight);
}

} // namespace
