// The packing of an object's lightmaps into one texture (positions, pixels,
// coordinates, the shrink, rectangles that never overlap) and the results
// kept in a state chunk, with chunks whose counts cannot be trusted.

#include "LightmapFixture.h"
#include "engine/core/ZMGroup.h"
#include "engine/persistence/ZMStateChunk.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

class LightmapOutput : public ::testing::Test {
protected:
    LightmapOutput() { m_Floor = MakeObject3D(m_Kit, "Floor", MakeMesh(m_Kit, "Floor", Square(1))); }

    // A patch whose texture is filled with the colour and whose two vertices sit at its corners.
    std::unique_ptr<ZMLightmapPatch> Patch(int w, int h, ZMDWORD iColour) {
        auto patch = std::make_unique<ZMLightmapPatch>();
        patch->texture = static_cast<ZMTexture *>(m_Kit.Context().CreateObject(ZMCID_TEXTURE, "Patch"));
        EXPECT_TRUE(patch->texture->Create(w, h, 32, 0));
        ZMBitmapData &bitmap = patch->texture->GetBitmapData();
        auto *pixels = reinterpret_cast<ZMDWORD *>(bitmap.LockSurfacePtr(-1));
        std::fill(pixels, pixels + w * h, iColour);
        bitmap.ReleaseSurfacePtr();
        // The two vertices sit at opposite corners of the patch, (0, 0) and (1, 1), so after
        // packing their coordinates give the rectangle the patch was moved to.
        ZMLightmapVertex low, high;
        low.u = low.v = 0;
        high.u = high.v = 1;
        patch->vertices = {low, high};
        // A triangle needs three indices, so the second vertex is named twice. It is enough to
        // show how packing shifts the indices.
        patch->indices = {0, 1, 1};
        patch->faceNumbers = {0};
        return patch;
    }
    ZMLightmapObject Entry(std::initializer_list<std::pair<int, int>> iSizes) {
        ZMLightmapObject entry;
        entry.object = m_Floor->GetID();
        // Each patch gets the next colour, so a pixel of the packed texture tells which patch it
        // came from.
        ZMDWORD colour = 0xFF000001;
        for (const auto &[w, h] : iSizes)
            entry.patches.push_back(Patch(w, h, colour++));
        return entry;
    }
    // The rectangle a packed patch's two corner vertices cover, in texels.
    static YxRect Placed(const ZMLightmapObject &iEntry, size_t iPatch, int iWidth, int iHeight) {
        // Packing gathers the placed patches into the first one, two vertices each, so patch 1
        // owns vertices 2 and 3. Multiplying by the texture's size turns the coordinates back into
        // texels.
        const auto &vertices = iEntry.patches[0]->vertices;
        const ZMLightmapVertex &low = vertices[2 * iPatch];
        const ZMLightmapVertex &high = vertices[2 * iPatch + 1];
        return YxRect(low.u * float(iWidth), low.v * float(iHeight), high.u * float(iWidth),
                      high.v * float(iHeight));
    }

    ZMBlockTestContext m_Kit{{.modules = {BBAddonsModule()}, .render = ZMBlockTestRender::Recording}};
    ZM3dEntity *m_Floor = nullptr;
    ZMLightmapGenerator m_Generator{&m_Kit.Context()};
};

TEST_F(LightmapOutput, PatchesPackLargestFirstIntoFreePositions) {
    ZMLightmapObject entry = Entry({{4, 4}, {8, 8}, {8, 8}});
    m_Generator.PackObjectTextures(entry);
    ASSERT_EQ(entry.patches.size(), 1u);
    ZMTexture *packed = entry.patches[0]->texture;
    EXPECT_STREQ(packed->GetName(), "LightMap Floor");
    ZMBitmapData &bitmap = packed->GetBitmapData();
    ASSERT_EQ(bitmap.GetWidth(), 16);
    ASSERT_EQ(bitmap.GetHeight(), 16);
    // Sorted: the two 8 x 8 (in their order), then the 4 x 4.
    const struct {
        size_t patch;
        YxRect rect;
        ZMDWORD colour;
    } expected[] = {{0, YxRect(0, 0, 8, 8), 0xFF000002},
                    {1, YxRect(0, 8, 8, 16), 0xFF000003},
                    {2, YxRect(8, 0, 12, 4), 0xFF000001}};
    // The second 8 x 8 goes below the first, and the 4 x 4 starts the next column at x = 8. The
    // patch given first is thus placed last, as its colour shows.
    for (const auto &e : expected) {
        SCOPED_TRACE(e.patch);
        const YxRect rect = Placed(entry, e.patch, 16, 16);
        EXPECT_FLOAT_EQ(rect.left, e.rect.left);
        EXPECT_FLOAT_EQ(rect.top, e.rect.top);
        EXPECT_FLOAT_EQ(rect.right, e.rect.right);
        EXPECT_FLOAT_EQ(rect.bottom, e.rect.bottom);
        EXPECT_EQ(bitmap.GetPixel(int(rect.left), int(rect.top)), e.colour);
        // The right and bottom edges are exclusive, so the last texel of the patch is one before
        // them.
        EXPECT_EQ(bitmap.GetPixel(int(rect.right) - 1, int(rect.bottom) - 1), e.colour);
    }
    EXPECT_EQ(bitmap.GetPixel(12, 0), 0u) << "unused texels stay 0";
    // Indices follow the vertices of the patches placed before.
    EXPECT_EQ(entry.patches[0]->indices, (std::vector<uint16_t>{0, 1, 1, 2, 3, 3, 4, 5, 5}));
    // Three patch textures went in and one is left, the packed one.
    EXPECT_EQ(m_Kit.Context().GetObjectsCountByClassID(ZMCID_TEXTURE), 1) << "the patch textures are gone";
}

TEST_F(LightmapOutput, ThePackedTextureShrinksToThePlacedPatches) {
    ZMLightmapObject entry = Entry({{4, 4}, {4, 4}});
    m_Generator.PackObjectTextures(entry);
    ASSERT_EQ(entry.patches.size(), 1u);
    ZMBitmapData &bitmap = entry.patches[0]->texture->GetBitmapData();
    // The two 4 x 4 patches are stacked, so a texture of 4 x 8 is enough to hold them.
    EXPECT_EQ(bitmap.GetWidth(), 4);
    EXPECT_EQ(bitmap.GetHeight(), 8);
    const auto &v = entry.patches[0]->vertices;
    // The coordinates refer to the shrunk texture: each patch fills the whole width and half of
    // the height.
    const float expected[4][2] = {{0, 0}, {1, 0.5f}, {0, 0.5f}, {1, 1}};
    ASSERT_EQ(v.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].u, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].v, expected[i][1]) << i;
    }
    // These two texels lie on either side of the seam at y = 4, the last of the first patch and
    // the first of the second.
    EXPECT_EQ(bitmap.GetPixel(3, 3), 0xFF000001u);
    EXPECT_EQ(bitmap.GetPixel(0, 4), 0xFF000002u);
}

TEST_F(LightmapOutput, PlacedRectanglesNeverOverlap) {
    // The fixed seed repeats the same sequence of draws on each run, so a failing round can be run
    // again.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ZMLightmapObject entry;
        entry.object = m_Floor->GetID();
        // This makes 2 to 10 patches, with sides of 4, 8, 16 or 32.
        const int count = 2 + int(random() % 9);
        for (int i = 0; i < count; ++i)
            entry.patches.push_back(
                Patch(4 << (random() % 4), 4 << (random() % 4), 0xFF000000u + ZMDWORD(i)));
        m_Generator.PackObjectTextures(entry);
        ZMBitmapData &bitmap = entry.patches[0]->texture->GetBitmapData();
        const size_t placed = entry.patches[0]->vertices.size() / 2;
        // A patch that finds no room stays a separate entry after the packed one. With 5 patches
        // of which 4 are placed, there are 8 vertices and 2 entries: 4 + 2 - 1 = 5.
        ASSERT_EQ(placed + entry.patches.size() - 1, size_t(count)) << "each patch placed or kept";
        std::vector<YxRect> rects;
        for (size_t p = 0; p < placed; ++p) {
            const YxRect r = Placed(entry, p, bitmap.GetWidth(), bitmap.GetHeight());
            EXPECT_GE(r.left, 0);
            EXPECT_GE(r.top, 0);
            EXPECT_LE(r.right, float(bitmap.GetWidth()));
            EXPECT_LE(r.bottom, float(bitmap.GetHeight()));
            // The comparisons are strict, so rectangles that merely share an edge do not count as
            // overlapping.
            for (const YxRect &other : rects)
                EXPECT_FALSE(r.left < other.right && other.left < r.right && r.top < other.bottom &&
                             other.top < r.bottom)
                    << "patch " << p;
            rects.push_back(r);
        }
    }
}

class LightmapResults : public LightmapOutput {
protected:
    LightmapResults() {
        // The light belongs to no group. With a null light group the generator still uses it, as
        // the lit side of 8 checked further down shows.
        m_Kit.MakeLight("Light", YxVector(0, 0, 2));
        ZMGroup *receivers = m_Kit.MakeGroup("Receivers", {m_Floor});
        m_Generator.SetReceivers(receivers, 0, -1);
        m_Generator.SetOccluders(m_Kit.MakeGroup("None"));
        m_Generator.SetLights(nullptr);
        m_Generator.Compute(2, 0.9f, 1, 0);
        m_Chunk = ZMCreateStateChunk(0);
    }
    // The fixture owns the chunk and frees it here, while the context and both generators still
    // exist.
    ~LightmapResults() override { ZMDeleteStateChunk(m_Chunk); }

    ZMStateChunk *m_Chunk = nullptr;
    // A second generator on the same context, so that a loaded result can be compared with the one
    // it was saved from.
    ZMLightmapGenerator m_Loaded{&m_Kit.Context()};
};

TEST_F(LightmapResults, SavedResultsComeBackWithoutFaceNumbers) {
    m_Generator.SaveResults(m_Chunk);
    m_Loaded.LoadResults(m_Chunk);
    ASSERT_EQ(m_Loaded.GetResults().size(), 1u);
    const ZMLightmapObject &saved = *m_Generator.GetResults()[0];
    const ZMLightmapObject &loaded = *m_Loaded.GetResults()[0];
    EXPECT_EQ(loaded.object, saved.object);
    ASSERT_EQ(loaded.patches.size(), saved.patches.size());
    const ZMLightmapPatch &a = *saved.patches[0];
    const ZMLightmapPatch &b = *loaded.patches[0];
    // The chunk refers to the texture object rather than to a copy of its pixels, so loading finds
    // the very same one.
    EXPECT_EQ(b.texture, a.texture);
    EXPECT_EQ(b.indices, a.indices);
    ASSERT_EQ(b.vertices.size(), a.vertices.size());
    // Compares the raw bytes, so each field must come back bit for bit, floats included.
    EXPECT_EQ(std::memcmp(b.vertices.data(), a.vertices.data(), a.vertices.size() * sizeof(ZMLightmapVertex)),
              0);
    // Face numbers are not part of the chunk, so a loaded patch has none while the saved one keeps
    // its own.
    EXPECT_TRUE(b.faceNumbers.empty());
    EXPECT_FALSE(a.faceNumbers.empty());
    // Both name the same texture: one owner destroys it.
    m_Loaded.Clear(FALSE);
}

TEST_F(LightmapResults, TheVerticesAreEightLittleEndianWords) {
    m_Generator.SaveResults(m_Chunk);
    // The reads below must follow the order of writing: object count, object ID, patch count,
    // texture, index count, indices, vertex count, vertices.
    m_Chunk->StartRead();
    ASSERT_TRUE(m_Chunk->SeekIdentifier(ZM_LIGHTMAP_CHUNK_IDENTIFIER));
    EXPECT_EQ(m_Chunk->ReadInt(), 1);
    m_Chunk->ReadObjectID();
    EXPECT_EQ(m_Chunk->ReadInt(), 1);
    m_Chunk->ReadObject(&m_Kit.Context());
    const int indices = m_Chunk->ReadInt();
    // The indices are read just to move past them to the vertices; each takes two bytes.
    std::vector<uint16_t> skipped(static_cast<size_t>(indices));
    m_Chunk->ReadAndFillBufferNoSizeWords(indices * 2, skipped.data());
    const int vertices = m_Chunk->ReadInt();
    ASSERT_EQ(vertices, 4);
    const ZMLightmapVertex &first = m_Generator.GetResults()[0]->patches[0]->vertices[0];
    // Each vertex is eight 32-bit values, so reordering the fields of the struct would break
    // chunks saved before.
    EXPECT_EQ(m_Chunk->ReadFloat(), first.x);
    EXPECT_EQ(m_Chunk->ReadFloat(), first.y);
    EXPECT_EQ(m_Chunk->ReadFloat(), first.z);
    EXPECT_EQ(m_Chunk->ReadDword(), first.colour);
    EXPECT_EQ(m_Chunk->ReadDword(), first.specular);
    EXPECT_EQ(m_Chunk->ReadFloat(), first.u);
    EXPECT_EQ(m_Chunk->ReadFloat(), first.v);
    EXPECT_EQ(m_Chunk->ReadInt(), first.sourceVertex);
}

TEST_F(LightmapResults, ChunksThatCannotBeTrustedLoadAsEmptyResults) {
    struct Case {
        const char *name;
        int objects, patches, indices, vertices;
        uint16_t index;
    };
    // Apart from its one bad value, each chunk holds a valid record of one object, one patch,
    // three indices and three vertices. 0x40000000 indices of 2 bytes overflow a signed 32-bit
    // size, and 0x10000000 vertices of 32 bytes wrap an unsigned one to 0. Index 3 is the first
    // one past three vertices.
    const Case cases[] = {
        {"too many objects", 1000000, 1, 3, 3, 0},    {"too many patches", 1, 0x7FFFFFFF, 3, 3, 0},
        {"too many indices", 1, 1, 0x40000000, 3, 0}, {"too many vertices", 1, 1, 3, 0x10000000, 0},
        {"negative count", 1, 1, -3, 3, 0},           {"index past the vertices", 1, 1, 3, 3, 3},
    };
    ZMTexture *texture = m_Generator.GetResults()[0]->patches[0]->texture;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_Chunk->StartWrite();
        m_Chunk->WriteIdentifier(ZM_LIGHTMAP_CHUNK_IDENTIFIER);
        m_Chunk->WriteInt(c.objects);
        m_Chunk->WriteObjectID(m_Floor->GetID());
        m_Chunk->WriteInt(c.patches);
        m_Chunk->WriteObject(texture);
        m_Chunk->WriteInt(c.indices);
        const uint16_t indices[4] = {0, 1, c.index, 0};
        m_Chunk->WriteBufferNoSizeWords(6, indices);
        m_Chunk->WriteInt(c.vertices);
        const ZMLightmapVertex vertices[3];
        m_Chunk->WriteBufferNoSizeDwords(int(sizeof(vertices)), vertices);
        m_Chunk->CloseChunk();
        m_Loaded.LoadResults(m_Chunk);
        // One bad count rejects the whole chunk, so nothing of the object read before it remains.
        EXPECT_TRUE(m_Loaded.GetResults().empty());
    }
    // The texture still belongs to the first generator's results, and the refused chunks merely
    // named it.
    EXPECT_EQ(texture->GetBitmapData().GetWidth(), 8) << "a refused chunk destroys none of its textures";
    // A well-formed chunk without the lightmap identifier must also load as empty results, not as
    // an error.
    m_Chunk->StartWrite();
    m_Chunk->WriteIdentifier(0x1234);
    m_Chunk->CloseChunk();
    m_Loaded.LoadResults(m_Chunk);
    EXPECT_TRUE(m_Loaded.GetResults().empty()) << "no identifier";
}

// Results of one patch with that many vertices, loaded from a chunk.
void LoadPatch(ZMLightmapGenerator &ioGenerator, ZMStateChunk *ioChunk, ZM_ID iObject, ZMTexture *iTexture,
               int iVertices) {
    ioChunk->StartWrite();
    ioChunk->WriteIdentifier(ZM_LIGHTMAP_CHUNK_IDENTIFIER);
    ioChunk->WriteInt(1);
    ioChunk->WriteObjectID(iObject);
    ioChunk->WriteInt(1);
    ioChunk->WriteObject(iTexture);
    ioChunk->WriteInt(3);
    // Three indices are valid for any count of three or more vertices, so the vertex count alone
    // decides what happens to the patch.
    const uint16_t indices[4] = {0, 1, 2, 0};
    ioChunk->WriteBufferNoSizeWords(6, indices);
    ioChunk->WriteInt(iVertices);
    std::vector<ZMLightmapVertex> vertices(static_cast<size_t>(iVertices));
    // The source vertices cycle through 0 to 3 because the floor's mesh has four, so each one
    // exists.
    for (size_t i = 0; i < vertices.size(); ++i)
        vertices[i].sourceVertex = int(i % 4);
    ioChunk->WriteBufferNoSizeDwords(int(vertices.size() * sizeof(ZMLightmapVertex)), vertices.data());
    ioChunk->CloseChunk();
    ioGenerator.LoadResults(ioChunk);
}

TEST_F(LightmapResults, StaticCopiesNeedVerticesThatSixteenBitIndicesReach) {
    ZMTexture *texture = m_Generator.GetResults()[0]->patches[0]->texture;
    struct Case {
        int vertices;
        bool built;
    };
    // The refused count comes first: the static copy of the other case stays in the context, and
    // the lookup by name would find it.
    for (const Case &c : {Case{65536, false}, Case{65535, true}}) {
        SCOPED_TRACE(c.vertices);
        LoadPatch(m_Loaded, m_Chunk, m_Floor->GetID(), texture, c.vertices);
        ASSERT_EQ(m_Loaded.GetResults().size(), 1u);
        m_Loaded.BuildStaticObjects(&m_Kit.Context());
        auto *copy =
            static_cast<ZM3dEntity *>(m_Kit.Context().GetObjectByNameAndClass("LM Floor", ZMCID_3DOBJECT));
        EXPECT_EQ(copy != nullptr, c.built);
        if (copy) {
            EXPECT_EQ(copy->GetCurrentMesh()->GetVertexCount(), c.vertices);
        }
        // FALSE keeps the texture, which the first generator still owns and the next case loads
        // again.
        m_Loaded.Clear(FALSE);
    }
}

TEST_F(LightmapResults, PrivateTexturesAreFlaggedAndFreedAgain) {
    ZMTexture *texture = m_Generator.GetResults()[0]->patches[0]->texture;
    m_Generator.SetTexturesPrivate(TRUE);
    // The mask leaves out the object's other flags, which the test makes no claim about.
    EXPECT_EQ(texture->GetObjectFlags() & ZM_OBJECT_PRIVATE, ZMDWORD(ZM_OBJECT_PRIVATE));
    m_Generator.SetTexturesPrivate(FALSE);
    EXPECT_EQ(texture->GetObjectFlags() & ZM_OBJECT_PRIVATE, 0u);
}

} // namespace
