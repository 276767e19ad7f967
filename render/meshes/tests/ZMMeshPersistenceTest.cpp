/*
 * Checks which parts of a mesh go into a state chunk and how Load takes them back, for the current
 * layout, for older data versions and for damaged sections. Round-trip tests save a filled mesh
 * and load the chunk into a second mesh for comparison. The others compose a chunk by hand,
 * section by section, so the stored words are fixed by the test and not by Save. Sections are
 * found by identifier: 0x2000 flags, 0x4000 channels, 0x10000 faces, 0x20000 vertices, 0x40000
 * lines and 0x80000 weights. Load picks the layout from the data version and leaves out a section
 * that does not fit.
 */
#include "ZMMeshTestSupport.h"

#include "engine/persistence/ZMStateChunk.h"

#include <cmath>
#include <memory>
#include <vector>

// Tests that write their own chunks use this name directly, while MeshRoundTrip derives from it to
// add a filled mesh.
typedef MeshTest MeshPersistence;

namespace {

// All bits on, so the save is not narrowed by its flags argument.
constexpr ZMDWORD kAll = 0xFFFFFFFF;
// Stamped on hand-written chunks that use the newest layout. The tests for older layouts pass 0, 3
// or 7 instead.
constexpr int kCurrentVersion = 10;

::testing::AssertionResult Near(const YxVector &iActual, const YxVector &iExpected,
                                float iTolerance = 1e-5f) {
    // A NaN read back from a chunk is reported as a difference, because the negated <= is true for
    // it.
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(iActual[i] - iExpected[i]) <= iTolerance))
            return ::testing::AssertionFailure()
                   << "component " << i << ": " << iActual[i] << " instead of " << iExpected[i];
    return ::testing::AssertionSuccess();
}

YxVector PositionOf(const ZMMesh &iMesh, int iVertex) {
    YxVector position;
    iMesh.GetVertexPosition(iVertex, &position);
    return position;
}

YxVector NormalOf(const ZMMesh &iMesh, int iVertex) {
    YxVector normal;
    iMesh.GetVertexNormal(iVertex, &normal);
    return normal;
}

std::vector<int> Indices(ZMMesh &iMesh) {
    std::vector<int> indices;
    for (int f = 0; f < iMesh.GetFaceCount(); ++f) {
        int a = -1, b = -1, c = -1;
        iMesh.GetFaceVertexIndex(f, a, b, c);
        indices.insert(indices.end(), {a, b, c});
    }
    return indices;
}

// Save hands back a raw pointer that the caller has to release, so it is wrapped at once and freed
// even when an assertion leaves the test early.
std::unique_ptr<ZMStateChunk> Saved(ZMMesh &iMesh) {
    return std::unique_ptr<ZMStateChunk>(iMesh.Save(nullptr, kAll));
}

// The save flags of the vertex section, -1 without one.
int SaveFlags(ZMStateChunk *iChunk) {
    // StartRead has to come before the seek. The vertex section begins with the count, which is
    // skipped, and the flags follow.
    iChunk->StartRead();
    if (!iChunk->SeekIdentifier(0x20000))
        return -1;
    iChunk->ReadInt();
    return int(iChunk->ReadDword());
}

// A chunk written by hand: the sections the function writes.
template <class Write> std::unique_ptr<ZMStateChunk> Chunk(int iVersion, Write iWrite) {
    auto chunk = std::make_unique<ZMStateChunk>(ZMCID_MESH, nullptr);
    // Sections are written between StartWrite and CloseChunk. The data version decides how Load
    // reads them, so the same words under another version would be taken for another layout.
    chunk->StartWrite();
    iWrite(*chunk);
    chunk->CloseChunk();
    chunk->SetDataVersion(BYTE(iVersion));
    return chunk;
}

// A current vertex section of count vertices at (i, 0, 0), every other part stored once.
void WriteVertices(ZMStateChunk &ioChunk, int iCount) {
    ioChunk.WriteIdentifier(0x20000);
    ioChunk.WriteInt(iCount);
    // Bit 1 says one diffuse colour for the mesh, 2 one specular colour, 4 no normals and 8 one
    // texture coordinate pair. Only the positions are stored per vertex here.
    ioChunk.WriteDword(1 | 2 | 4 | 8);
    // The size is in double words and counts itself: 1 + 3 * count for positions, 1 diffuse, 1
    // specular and 2 for u, v. For three vertices that is 14.
    ioChunk.WriteDword(DWORD(1 + 3 * iCount + 1 + 1 + 2));
    for (int i = 0; i < iCount; ++i)
        ioChunk.WriteVector(YxVector(float(i), 0.0f, 0.0f));
    ioChunk.WriteDword(0xFF102030);
    ioChunk.WriteDword(0);
    ioChunk.WriteFloat(0.5f);
    ioChunk.WriteFloat(0.25f);
}

} // namespace

// Adds a mesh whose values differ from vertex to vertex, so that a part that is lost, shifted or
// collapsed shows up after loading. Tests that need uniform or flat data overwrite parts of it
// after Fill.
class MeshRoundTrip : public MeshPersistence {
protected:
    // A lit 2 x 1 grid in the xy plane with two materials, varied colours,
    // a line and bent normals.
    void Fill(ZMMesh &ioMesh) {
        MakeGrid(ioMesh, 2, 1);
        for (int i = 0; i < ioMesh.GetVertexCount(); ++i) {
            float u = 0, v = 0;
            ioMesh.GetVertexTextureCoordinates(i, &u, &v);
            // Height, colours and normal tilt all depend on the index, which leaves no part
            // uniform and keeps the normals away from the average of their faces. The first
            // round-trip test relies on this when it expects save flags of 0.
            const YxVector position(u, v, 0.25f * float(i));
            ioMesh.SetVertexPosition(i, &position);
            ioMesh.SetVertexColor(i, 0xFF000000u + DWORD(i));
            ioMesh.SetVertexSpecularColor(i, DWORD(i) << 8);
            const YxVector normal = Normalize(YxVector(0.1f * float(i), 0.0f, 1.0f));
            ioMesh.SetVertexNormal(i, &normal);
        }
        // Face 0 keeps no material and the faces of A lie on both sides of B's, so the face order
        // and the assignment to groups have to be restored separately.
        ioMesh.SetFaceMaterial(1, m_A);
        ioMesh.SetFaceMaterial(2, m_B);
        ioMesh.SetFaceMaterial(3, m_A);
        ioMesh.SetLineCount(1);
        ioMesh.SetLine(0, 4, 5);
    }

    // Test fixtures are constructed anew for each test, so the materials are never shared between
    // tests. The base part is constructed before these initialisers run, which is what lets them
    // call NewMaterial.
    ZMMaterial *m_A = NewMaterial();
    ZMMaterial *m_B = NewMaterial();
};

TEST_F(MeshRoundTrip, EveryStoredPartComesBack) {
    ZMMesh saved(&m_Engine.Context());
    Fill(saved);
    std::unique_ptr<ZMStateChunk> chunk = Saved(saved);
    ASSERT_EQ(chunk->GetChunkClassID(), ZMCID_MESH);
    // No bit set means every part was written per vertex, so the comparison below covers stored
    // values and not rebuilt ones.
    EXPECT_EQ(SaveFlags(chunk.get()), 0) << "nothing uniform, bent normals";
    ZMMesh loaded(&m_Engine.Context());
    ASSERT_EQ(loaded.Load(chunk.get(), nullptr), ZMERR_OK);
    ASSERT_EQ(loaded.GetVertexCount(), saved.GetVertexCount());
    EXPECT_EQ(Indices(loaded), Indices(saved));
    for (int f = 0; f < 4; ++f)
        EXPECT_EQ(loaded.GetFaceMaterial(f), saved.GetFaceMaterial(f)) << "face " << f;
    for (int i = 0; i < saved.GetVertexCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Near(PositionOf(loaded, i), PositionOf(saved, i)));
        EXPECT_TRUE(Near(NormalOf(loaded, i), NormalOf(saved, i)));
        EXPECT_EQ(loaded.GetVertexColor(i), saved.GetVertexColor(i));
        EXPECT_EQ(loaded.GetVertexSpecularColor(i), saved.GetVertexSpecularColor(i));
        // Texture coordinates are compared exactly because they are stored as floats without
        // conversion, while positions and normals are compared within a tolerance.
        float u0, v0, u1, v1;
        saved.GetVertexTextureCoordinates(i, &u0, &v0);
        loaded.GetVertexTextureCoordinates(i, &u1, &v1);
        EXPECT_EQ(u1, u0);
        EXPECT_EQ(v1, v0);
    }
    ASSERT_EQ(loaded.GetLineCount(), 1);
    int a = -1, b = -1;
    loaded.GetLine(0, &a, &b);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 5);
    // The flag would mean that the normals had been computed from the faces, and then the bent
    // ones in the chunk would be lost.
    EXPECT_FALSE(loaded.GetFlags() & YXMESH_GENNORMALS) << "stored normals";
    EXPECT_FALSE(loaded.IsPM());
    EXPECT_EQ(loaded.Load(nullptr, nullptr), ZMERR_INVALIDPARAMETER);
}

TEST_F(MeshRoundTrip, UniformValuesAreStoredOnceAndGoBackToEveryVertex) {
    ZMMesh saved(&m_Engine.Context());
    Fill(saved);
    // Only diffuse colours and texture coordinates are made uniform. Specular colours still vary
    // and the normals are still bent, so of the four bits just 1 and 8 may be set.
    for (int i = 0; i < saved.GetVertexCount(); ++i) {
        saved.SetVertexColor(i, 0x80FF8000);
        saved.SetVertexTextureCoordinates(i, 0.5f, 0.5f);
    }
    std::unique_ptr<ZMStateChunk> chunk = Saved(saved);
    EXPECT_EQ(SaveFlags(chunk.get()), 1 | 8);
    ZMMesh loaded(&m_Engine.Context());
    loaded.Load(chunk.get(), nullptr);
    for (int i = 0; i < loaded.GetVertexCount(); ++i) {
        EXPECT_EQ(loaded.GetVertexColor(i), 0x80FF8000u);
        float u = 0, v = 0;
        loaded.GetVertexTextureCoordinates(i, &u, &v);
        EXPECT_EQ(u, 0.5f);
    }
}

TEST_F(MeshRoundTrip, NormalsThatAreTheFacesAverageAreRebuiltInsteadOfStored) {
    struct Case {
        const char *name;
        // The x component given to each normal. It measures how far the normal departs from the
        // face average, which is (0, 0, 1) once the mesh is flattened.
        float bend;
        ZMDWORD flags;
        bool stored;
    } cases[] = {
        {"face averages", 0.0f, 0, false},
        {"within the tolerance", 0.0004f, 0, false},
        {"bent", 0.01f, 0, true},
        {"generated", 0.01f, YXMESH_GENNORMALS, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZMMesh saved(&m_Engine.Context());
        Fill(saved);
        // Height is set to 0 so that the faces average to exactly +z. A bend of 0.0004 then counts
        // as equal and the normals are dropped, while 0.01 is kept unless the mesh is marked as
        // having generated normals.
        for (int i = 0; i < saved.GetVertexCount(); ++i) {
            const YxVector position(PositionOf(saved, i).x, PositionOf(saved, i).y, 0.0f);
            saved.SetVertexPosition(i, &position);
            const YxVector normal(c.bend, 0.0f, 1.0f);
            saved.SetVertexNormal(i, &normal);
        }
        saved.SetFlags(saved.GetFlags() | c.flags);
        std::unique_ptr<ZMStateChunk> chunk = Saved(saved);
        // Bit 4 marks normals that were left out, hence the comparison with 0 for the stored case.
        EXPECT_EQ((SaveFlags(chunk.get()) & 4) == 0, c.stored);
        ZMMesh loaded(&m_Engine.Context());
        loaded.Load(chunk.get(), nullptr);
        EXPECT_EQ((loaded.GetFlags() & YXMESH_GENNORMALS) == 0, c.stored) << "rebuilt with BuildNormals";
        // With the generated flag the bend of 0.01 must be gone after loading. The tolerance of
        // 1e-3 is small enough to tell 0.01 from 0.
        const YxVector expected = c.stored ? YxVector(c.bend, 0.0f, 1.0f) : YxVector(0.0f, 0.0f, 1.0f);
        EXPECT_TRUE(Near(NormalOf(loaded, 1), expected, 1e-3f));
    }
}

TEST_F(MeshRoundTrip, EqualWeightsAreStoredAsOneFloat) {
    for (bool equal : {true, false}) {
        SCOPED_TRACE(equal ? "equal" : "varied");
        ZMMesh saved(&m_Engine.Context());
        Fill(saved);
        saved.SetVertexWeightsCount(saved.GetVertexCount());
        for (int i = 0; i < saved.GetVertexCount(); ++i)
            saved.SetVertexWeight(i, equal ? 0.75f : float(i));
        std::unique_ptr<ZMStateChunk> chunk = Saved(saved);
        chunk->StartRead();
        // Equal weights take 8 bytes, a count and one float. For the six vertices of this grid,
        // varied weights take 8 + 4 + 24 = 36. The seek returns the size of the section, so the
        // compact form is checked without decoding it.
        EXPECT_EQ(chunk->SeekIdentifierAndReturnSize(0x80000),
                  equal ? 8 : 8 + 4 + 4 * saved.GetVertexCount());
        ZMMesh loaded(&m_Engine.Context());
        loaded.Load(chunk.get(), nullptr);
        ASSERT_EQ(loaded.GetVertexWeightsCount(), saved.GetVertexCount());
        for (int i = 0; i < saved.GetVertexCount(); ++i)
            EXPECT_EQ(loaded.GetVertexWeight(i), equal ? 0.75f : float(i));
    }
}

TEST_F(MeshRoundTrip, ChannelsComeBackOnceHoweverOftenAStateIsRestored) {
    ZMMesh saved(&m_Engine.Context());
    Fill(saved);
    ZMMaterial *lightMap = NewMaterial();
    const int material = saved.AddChannel(lightMap);
    saved.SetVertexTextureCoordinates(3, 0.125f, 0.875f, material);
    saved.SetChannelSourceBlend(material, YXBLEND_ONE);
    // A channel without a material, holding three floats per vertex instead of a texture
    // coordinate pair. It has to come back with its type as well as its data.
    const int typed = saved.AddChannelExt(nullptr, FALSE, CHANNELTYPE_FLOAT3);
    const float value[3] = {1.0f, 2.0f, 3.0f};
    saved.SetVertexData(4, typed, const_cast<float *>(value));
    std::unique_ptr<ZMStateChunk> chunk = Saved(saved);
    ZMMesh loaded(&m_Engine.Context());
    // The second load must replace the channels made by the first. Appending them would give four
    // instead of two.
    loaded.Load(chunk.get(), nullptr);
    loaded.Load(chunk.get(), nullptr);
    ASSERT_EQ(loaded.GetChannelCount(), 2);
    EXPECT_EQ(loaded.GetChannelMaterial(0), lightMap);
    EXPECT_EQ(loaded.GetChannelSourceBlend(0), YXBLEND_ONE);
    float u = 0, v = 0;
    loaded.GetVertexTextureCoordinates(3, &u, &v, 0);
    EXPECT_EQ(u, 0.125f);
    EXPECT_EQ(v, 0.875f);
    EXPECT_EQ(loaded.GetChannelType(1), CHANNELTYPE_FLOAT3);
    // Cleared first, so a 3 in the last component can only come from the loaded channel.
    float read[3] = {};
    loaded.GetVertexData(4, 1, read);
    EXPECT_EQ(read[2], 3.0f);
}

TEST_F(MeshRoundTrip, LoadVerticesReadsOnlyTheVertexSection) {
    ZMMesh saved(&m_Engine.Context());
    Fill(saved);
    std::unique_ptr<ZMStateChunk> chunk = Saved(saved);
    ZMMesh loaded(&m_Engine.Context());
    // The same chunk also holds faces, lines and materials, yet the mesh ends with vertices and no
    // faces. A null chunk is refused with an error code, as it is by Load.
    ASSERT_EQ(loaded.LoadVertices(chunk.get()), ZMERR_OK);
    EXPECT_EQ(loaded.GetVertexCount(), saved.GetVertexCount());
    EXPECT_TRUE(Near(PositionOf(loaded, 5), PositionOf(saved, 5)));
    EXPECT_EQ(loaded.GetFaceCount(), 0);
    EXPECT_EQ(loaded.LoadVertices(nullptr), ZMERR_INVALIDPARAMETER);
}

// Entry i of the map names the vertex that i falls back to. Entry 0 must be 0 and every other
// entry must lie between 0 and i - 1, so that following the map always goes down and ends. {0, 0,
// 2, 1} breaks this at vertex 2, which names itself.
TEST_F(MeshPersistence, ACollapseMapIsKeptOnlyWhenEveryVertexFallsBelowItself) {
    struct Case {
        const char *name;
        std::vector<int> map;
        bool kept;
    } cases[] = {
        {"valid", {0, 0, 1, 1}, true},        {"too short", {0, 0, 1}, false},
        {"first not 0", {1, 0, 1, 1}, false}, {"a vertex onto itself", {0, 0, 2, 1}, false},
        {"negative", {0, -1, 1, 1}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ZMStateChunk> chunk = Chunk(kCurrentVersion, [&](ZMStateChunk &ioChunk) {
            WriteVertices(ioChunk, 4);
            // The progressive record: three integers, the first of which is read back as
            // VerticesRendered, and then the map. The buffer length is in bytes, so a map of three
            // entries is written as 12 bytes although there are four vertices.
            ioChunk.WriteIdentifier(0x800000);
            ioChunk.WriteInt(3);
            ioChunk.WriteInt(1);
            ioChunk.WriteInt(0);
            ioChunk.WriteBufferNoSizeDwords(int(4 * c.map.size()), c.map.data());
        });
        ZMMesh mesh(&m_Engine.Context());
        ASSERT_EQ(mesh.Load(chunk.get(), nullptr), ZMERR_OK);
        // A bad map does not cost the whole record. The mesh remains progressive and keeps its
        // rendered count, only the map is empty, and then every lookup tried here gives 0.
        ASSERT_TRUE(mesh.IsPM());
        EXPECT_EQ(mesh.GetProgressiveData()->CollapseMap.Size(), c.kept ? 4 : 0);
        EXPECT_EQ(mesh.GetProgressiveData()->VerticesRendered, 3);
        EXPECT_EQ(mesh.GetPMCollapsedIndex(3), c.kept ? 1 : 0);
        if (c.kept) {
            std::unique_ptr<ZMStateChunk> again = Saved(mesh);
            ZMMesh copy(&m_Engine.Context());
            copy.Load(again.get(), nullptr);
            EXPECT_EQ(copy.GetProgressiveData()->CollapseMap.Size(), 4) << "saved back";
            // Loading a chunk with no sections must clear the progressive data of the earlier
            // load. The temporary chunk lives until the end of the full expression, which covers
            // the call.
            copy.Load(Chunk(kCurrentVersion, [](ZMStateChunk &) {}).get(), nullptr);
            EXPECT_FALSE(copy.IsPM()) << "a chunk without the record";
        }
    }
}

// Damaged chunks: every section whose counts or indices do not fit is left out.
TEST_F(MeshPersistence, SectionsWhoseCountsOrIndicesDoNotFitAreNotTaken) {
    // Each case pairs a writer with the counts expected after loading. The writers capture
    // nothing, which is what allows a lambda to convert to the plain function pointer stored here.
    struct Case {
        const char *name;
        void (*write)(ZMStateChunk &);
        int vertices, faces, lines, weights;
    } cases[] = {
        {"more faces than stored",
         [](ZMStateChunk &c) {
             WriteVertices(c, 3);
             c.WriteIdentifier(0x10000);
             // A million faces are announced and one is stored. The count has to be compared with
             // the data left in the section before anything is allocated or read by it.
             c.WriteInt(1000000);
             // The first two corners share one word, the first in the low half and the second in
             // the high half, and the third begins the next word: 0x00010000 followed by 2 is the
             // face (0 1 2).
             c.WriteDwordRaw(0x00010000);
             c.WriteDwordRaw(2);
         },
         3, 0, 0, 0},
        {"a face past the vertices",
         [](ZMStateChunk &c) {
             WriteVertices(c, 3);
             c.WriteIdentifier(0x10000);
             c.WriteInt(1);
             c.WriteDwordRaw(0x00010000);
             // The third corner is 3 while the vertices run from 0 to 2. Taking the face would
             // break the rule that a face names only existing vertices.
             c.WriteDwordRaw(3);
         },
         3, 0, 0, 0},
        {"a line past the vertices",
         [](ZMStateChunk &c) {
             WriteVertices(c, 3);
             c.WriteIdentifier(0x40000);
             c.WriteInt(1);
             // One end is in range and the other is not, so both ends of a line need checking.
             const WORD line[2] = {0, 7};
             c.WriteBufferWords(4, line);
         },
         3, 0, 0, 0},
        {"more lines than stored",
         [](ZMStateChunk &c) {
             WriteVertices(c, 3);
             c.WriteIdentifier(0x40000);
             // 50000 lines would need 200000 bytes, and the section holds 4 bytes of them.
             c.WriteInt(50000);
             const WORD line[2] = {0, 1};
             c.WriteBufferWords(4, line);
         },
         3, 0, 0, 0},
        {"a vertex block shorter than its count",
         [](ZMStateChunk &c) {
             c.WriteIdentifier(0x20000);
             c.WriteInt(60000);
             c.WriteDword(1 | 2 | 4 | 8);
             // The size word allows for four words of data, far too few for 60000 positions, and
             // only one word follows. The mesh is left without vertices instead of with partly
             // filled ones.
             c.WriteDword(5);
             c.WriteDword(0);
         },
         0, 0, 0, 0},
        // Four bytes a word: a count of 0x40000002 words wraps to 8 bytes.
        {"a vertex block whose byte size wraps",
         [](ZMStateChunk &c) {
             c.WriteIdentifier(0x20000);
             c.WriteInt(3);
             c.WriteDword(1 | 2 | 4 | 8);
             // The size counts itself, leaving 0x40000002 words. Their byte size wraps to 8, which
             // would seem to fit in the 16 bytes that follow, so a check made on the 32-bit
             // product would let the block through.
             c.WriteDword(0x40000003);
             for (int i = 0; i < 4; ++i)
                 c.WriteDword(0);
         },
         0, 0, 0, 0},
        {"a vertex block whose size word is the least int",
         [](ZMStateChunk &c) {
             c.WriteIdentifier(0x20000);
             c.WriteInt(3);
             c.WriteDword(1 | 2 | 4 | 8);
             // Read as a signed integer this is negative. Taking one off for the size word itself
             // would wrap to the largest positive value, so testing the sign only after the
             // subtraction would miss it.
             c.WriteDword(0x80000000);
             for (int i = 0; i < 4; ++i)
                 c.WriteDword(0);
         },
         0, 0, 0, 0},
        {"more weights than vertices can have",
         [](ZMStateChunk &c) {
             WriteVertices(c, 3);
             c.WriteIdentifier(0x80000);
             // At four bytes each, 0x40000000 weights come to 2^32 bytes, which wraps to 0. A
             // single float is the short form for equal weights, so the section length alone does
             // not expose the count and it has to be held against the vertices.
             c.WriteInt(0x40000000);
             c.WriteFloat(1.0f);
         },
         3, 0, 0, 0},
        {"a sound chunk",
         [](ZMStateChunk &c) {
             // The same sections with counts and indices that fit, all of which load. This shows
             // that the cases above fail because of their values and not because of the way they
             // are written. The single weight is spread over three vertices.
             WriteVertices(c, 3);
             c.WriteIdentifier(0x10000);
             c.WriteInt(1);
             c.WriteDwordRaw(0x00010000);
             c.WriteDwordRaw(2);
             c.WriteIdentifier(0x40000);
             c.WriteInt(1);
             const WORD line[2] = {0, 2};
             c.WriteBufferWords(4, line);
             c.WriteIdentifier(0x80000);
             c.WriteInt(3);
             c.WriteFloat(1.0f);
         },
         3, 1, 1, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZMMesh mesh(&m_Engine.Context());
        // Load reports success for every case. A section that is left out can be noticed only by
        // looking at the counts.
        ASSERT_EQ(mesh.Load(Chunk(kCurrentVersion, c.write).get(), nullptr), ZMERR_OK);
        EXPECT_EQ(mesh.GetVertexCount(), c.vertices);
        EXPECT_EQ(mesh.GetFaceCount(), c.faces);
        EXPECT_EQ(mesh.GetLineCount(), c.lines);
        EXPECT_EQ(mesh.GetVertexWeightsCount(), c.weights);
    }
}

TEST_F(MeshPersistence, ChannelDataBeyondTheVerticesIsSkipped) {
    ZMMaterial *lightMap = NewMaterial();
    std::unique_ptr<ZMStateChunk> chunk = Chunk(kCurrentVersion, [&](ZMStateChunk &c) {
        WriteVertices(c, 2);
        c.WriteIdentifier(0x4000);
        c.WriteInt(2);
        c.WriteObject(lightMap);
        c.WriteDword(YXCHANNEL_ACTIVE);
        c.WriteDword(YXBLEND_ONE);
        c.WriteDword(YXBLEND_ZERO);
        // Announces 1000 coordinate pairs for a mesh of two vertices, with only two pairs stored.
        // Those two must still reach their vertices, and nothing may be written past the second.
        c.WriteInt(1000);
        for (int i = 0; i < 2; ++i) {
            c.WriteFloat(float(i) + 0.5f);
            c.WriteFloat(0.0f);
        }
        c.WriteObject(nullptr);
        // The second entry has no material and the type 9, which is not taken as a channel, so the
        // count below stays at 1.
        c.WriteDword(9);
        c.WriteDword(0);
        c.WriteDword(0);
        c.WriteInt(0);
    });
    ZMMesh mesh(&m_Engine.Context());
    ASSERT_EQ(mesh.Load(chunk.get(), nullptr), ZMERR_OK);
    ASSERT_EQ(mesh.GetChannelCount(), 1) << "no channel of an unknown type";
    float u = 0, v = 0;
    mesh.GetVertexTextureCoordinates(1, &u, &v, 0);
    EXPECT_EQ(u, 1.5f);
}

// Version 0: each vertex apart, each face with its material.
TEST_F(MeshPersistence, TheOldestLayoutStillLoads) {
    ZMMaterial *material = NewMaterial();
    std::unique_ptr<ZMStateChunk> chunk = Chunk(0, [&](ZMStateChunk &c) {
        c.WriteIdentifier(0x20000);
        c.WriteInt(3);
        const float positions[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        const float normal[3] = {0, 0, 1};
        // Every vertex carries its position, normal, both colours and coordinates together, with
        // no save flags and no size word before them.
        for (int i = 0; i < 3; ++i) {
            c.WriteBufferDwords(12, positions[i]);
            c.WriteBufferDwords(12, normal);
            c.WriteDword(0xFF000000u + DWORD(i));
            c.WriteDword(0);
            c.WriteFloat(float(i));
            c.WriteFloat(0.5f);
        }
        c.WriteIdentifier(0x10000);
        c.WriteInt(1);
        // Corners are full integers here and are followed by a double word and the face's own
        // material. The order 0, 2, 1 is deliberately not ascending, so a reader that reordered
        // the corners would be caught.
        c.WriteInt(0);
        c.WriteInt(2);
        c.WriteInt(1);
        c.WriteDword(0);
        c.WriteObject(material);
        c.WriteIdentifier(0x40000);
        // One line from 1 to 2, with full integers in place of the 16-bit pairs of the current
        // layout.
        c.WriteInt(1);
        c.WriteInt(1);
        c.WriteInt(2);
    });
    ZMMesh mesh(&m_Engine.Context());
    ASSERT_EQ(mesh.Load(chunk.get(), nullptr), ZMERR_OK);
    ASSERT_EQ(mesh.GetVertexCount(), 3);
    EXPECT_TRUE(Near(PositionOf(mesh, 1), YxVector(1, 0, 0)));
    EXPECT_EQ(mesh.GetVertexColor(2), 0xFF000002u);
    EXPECT_EQ(Indices(mesh), (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(mesh.GetFaceMaterial(0), material);
    int a = -1, b = -1;
    mesh.GetLine(0, &a, &b);
    EXPECT_EQ(b, 2);
}

// Versions 1 to 4 interleave a lit vertex as position, normal, u, v, and
// list the faces by group.
TEST_F(MeshPersistence, TheInterleavedLayoutAndTheGroupedFacesStillLoad) {
    ZMMaterial *material = NewMaterial();
    std::unique_ptr<ZMStateChunk> chunk = Chunk(3, [&](ZMStateChunk &c) {
        // The flags carry no prelit bit, so the vertices that follow are read as lit ones: eight
        // floats each and no colours.
        c.WriteIdentifier(0x2000);
        c.WriteDword(YXMESH_VISIBLE);
        c.WriteIdentifier(0x20000);
        c.WriteInt(4);
        for (int i = 0; i < 4; ++i) {
            c.WriteVector(YxVector(float(i % 2), float(i / 2), 0.0f));
            c.WriteVector(YxVector(0.0f, 0.0f, 1.0f));
            c.WriteFloat(float(i) * 0.25f);
            c.WriteFloat(1.0f);
        }
        c.WriteIdentifier(0x10000);
        // Two counts come first, then for each group its material, its number of faces and the
        // faces, packed as in the current layout. 0x00030001 followed by 2 is the face (1 3 2).
        c.WriteInt(2);
        c.WriteInt(2);
        c.WriteObject(nullptr);
        c.WriteInt(1);
        c.WriteDwordRaw(0x00010000);
        c.WriteDwordRaw(2);
        c.WriteObject(material);
        c.WriteInt(1);
        c.WriteDwordRaw(0x00030001);
        c.WriteDwordRaw(2);
    });
    ZMMesh mesh(&m_Engine.Context());
    ASSERT_EQ(mesh.Load(chunk.get(), nullptr), ZMERR_OK);
    ASSERT_EQ(mesh.GetVertexCount(), 4);
    EXPECT_TRUE(Near(PositionOf(mesh, 3), YxVector(1, 1, 0)));
    float u = 0, v = 0;
    mesh.GetVertexTextureCoordinates(2, &u, &v);
    EXPECT_EQ(u, 0.5f);
    EXPECT_EQ(Indices(mesh), (std::vector<int>{0, 1, 2, 1, 3, 2}));
    // The first group was written with a null material, so its face must land in the group without
    // one and not in the group of the next material.
    EXPECT_EQ(mesh.GetFaceMaterial(0), nullptr);
    EXPECT_EQ(mesh.GetFaceMaterial(1), material);
    EXPECT_TRUE(Near(NormalOf(mesh, 0), YxVector(0, 0, 1), 1e-3f));
}

// Versions 5 to 8: the current block, but a prelit mesh stored colours and
// no normals.
TEST_F(MeshPersistence, TheFlaggedBlockOfAPrelitMeshStillLoads) {
    std::unique_ptr<ZMStateChunk> chunk = Chunk(7, [](ZMStateChunk &c) {
        c.WriteIdentifier(0x2000);
        // In this layout the prelit bit decides what the block holds, so the same words without it
        // would be read as a lit mesh with normals.
        c.WriteDword(YXMESH_VISIBLE | YXMESH_PRELITMODE);
        c.WriteIdentifier(0x20000);
        c.WriteInt(2);
        // Specular colour and coordinates are stored once, while the two diffuse colours stay per
        // vertex. Bit 4 is not set, yet no normals are present: in these versions the lighting
        // mode already rules them out.
        c.WriteDword(2 | 8);
        // One for the size word itself, six position floats, two diffuse colours, one specular
        // colour and one coordinate pair make 12.
        c.WriteDword(1 + 6 + 2 + 1 + 2);
        c.WriteVector(YxVector(1, 2, 3));
        c.WriteVector(YxVector(4, 5, 6));
        c.WriteDword(0xFF0000FF);
        c.WriteDword(0xFF00FF00);
        c.WriteDword(0x00ABCDEF);
        c.WriteFloat(0.5f);
        c.WriteFloat(0.75f);
    });
    ZMMesh mesh(&m_Engine.Context());
    ASSERT_EQ(mesh.Load(chunk.get(), nullptr), ZMERR_OK);
    ASSERT_EQ(mesh.GetVertexCount(), 2);
    EXPECT_EQ(mesh.GetLitMode(), YX_PRELITMESH);
    EXPECT_TRUE(Near(PositionOf(mesh, 1), YxVector(4, 5, 6)));
    EXPECT_EQ(mesh.GetVertexColor(1), 0xFF00FF00u);
    EXPECT_EQ(mesh.GetVertexSpecularColor(0), 0x00ABCDEFu);
    EXPECT_EQ(mesh.GetVertexSpecularColor(1), 0x00ABCDEFu);
    float u = 0, v = 0;
    mesh.GetVertexTextureCoordinates(1, &u, &v);
    EXPECT_EQ(v, 0.75f);
}

// Each part of a vertex block is stored per vertex, once for every vertex
// or not at all (older layouts leave out the parts of the other lighting
// mode): each vertex takes its own value of every part stored, and keeps
// the default of a part that is not.
TEST_F(MeshPersistence, EveryVertexTakesItsValueOfEachPartOfTheBlock) {
    struct Layout {
        int version;
        BOOL prelit;
        DWORD flags;
    };
    // The current version is tried with everything per vertex, with the shared parts stored once,
    // without normals and positions, and with a mixture. Version 7 adds the lit and prelit cases,
    // in which the lighting mode removes colours or normals whatever the flags say.
    const Layout layouts[] = {{kCurrentVersion, FALSE, 0},
                              {kCurrentVersion, FALSE, 1 | 2 | 8},
                              {kCurrentVersion, TRUE, 4 | 0x10},
                              {kCurrentVersion, FALSE, 2},
                              {7, FALSE, 1 | 8},
                              {7, TRUE, 2},
                              {7, FALSE, 0x10}};
    constexpr int kCount = 3;
    for (const Layout &layout : layouts) {
        SCOPED_TRACE(::testing::Message() << "version " << layout.version << " flags " << layout.flags);
        const BOOL older = layout.version < 9;
        // From here on the expected contents are worked out from the layout. Before version 9 a
        // lit mesh stored no colours and a prelit one no normals; later versions store both unless
        // a flag says otherwise.
        const BOOL positions = !(layout.flags & 0x10);
        const BOOL normals = !(layout.flags & 4) && !(older && layout.prelit);
        const BOOL colors = !older || layout.prelit;
        // The number of stored values: 0 when the part is absent, 1 when it is shared, otherwise
        // one per vertex. It drives the size word, the writing loops and the expectations alike,
        // so they cannot disagree.
        const int diffuse = colors ? (layout.flags & 1 ? 1 : kCount) : 0;
        const int specular = colors ? (layout.flags & 2 ? 1 : kCount) : 0;
        const int uvs = layout.flags & 8 ? 1 : kCount;
        std::unique_ptr<ZMStateChunk> chunk = Chunk(layout.version, [&](ZMStateChunk &c) {
            c.WriteIdentifier(0x2000);
            c.WriteDword(DWORD(YXMESH_VISIBLE) | (layout.prelit ? DWORD(YXMESH_PRELITMODE) : 0u));
            c.WriteIdentifier(0x20000);
            c.WriteInt(kCount);
            c.WriteDword(layout.flags);
            // For version 7, prelit, with flag 2 this gives 1 + 9 + 3 + 1 + 0 + 6 = 20 double
            // words. The size has to match the words written, since Load rejects a block that does
            // not fit.
            c.WriteDword(DWORD(1 + (positions ? 3 * kCount : 0) + diffuse + specular +
                               (normals ? 3 * kCount : 0) + 2 * uvs));
            // The parts are written one after another in a fixed order: positions, diffuse,
            // specular, normals, coordinates. An absent part writes nothing, so a reader that
            // fails to skip it takes the values of the next part.
            for (int i = 0; positions && i < kCount; ++i)
                c.WriteVector(YxVector(float(i), 10.0f + float(i), 20.0f + float(i)));
            for (int i = 0; i < diffuse; ++i)
                c.WriteDword(0xFF000010u + DWORD(i));
            for (int i = 0; i < specular; ++i)
                c.WriteDword(0x00000020u + DWORD(i));
            // These normals differ in length on purpose or not, but they are expected back exactly
            // as stored, so loading must not renormalise them.
            for (int i = 0; normals && i < kCount; ++i)
                c.WriteVector(YxVector(0.0f, float(i), 1.0f));
            for (int i = 0; i < uvs; ++i) {
                c.WriteFloat(0.25f * float(i));
                c.WriteFloat(0.5f + 0.125f * float(i));
            }
        });
        ZMMesh mesh(&m_Engine.Context());
        ASSERT_EQ(mesh.Load(chunk.get(), nullptr), ZMERR_OK);
        ASSERT_EQ(mesh.GetVertexCount(), kCount);
        for (int i = 0; i < kCount; ++i) {
            SCOPED_TRACE(i);
            const float f = float(i);
            EXPECT_TRUE(
                Near(PositionOf(mesh, i), positions ? YxVector(f, 10.0f + f, 20.0f + f) : YxVector()));
            EXPECT_TRUE(Near(NormalOf(mesh, i), normals ? YxVector(0.0f, f, 1.0f) : YxVector()));
            // A shared colour is value 0 for every vertex. An absent diffuse must be opaque white
            // and an absent specular zero, the same defaults as for a fresh vertex.
            EXPECT_EQ(mesh.GetVertexColor(i),
                      diffuse ? 0xFF000010u + DWORD(diffuse == 1 ? 0 : i) : 0xFFFFFFFFu);
            EXPECT_EQ(mesh.GetVertexSpecularColor(i), specular ? 0x20u + DWORD(specular == 1 ? 0 : i) : 0u);
            // Selects the pair expected for this vertex: pair 0 when one is shared, its own
            // otherwise.
            const float k = uvs == 1 ? 0.0f : f;
            float u = -1.0f, v = -1.0f;
            mesh.GetVertexTextureCoordinates(i, &u, &v);
            EXPECT_EQ(u, 0.25f * k);
            EXPECT_EQ(v, 0.5f + 0.125f * k);
        }
    }
}

TEST_F(MeshPersistence, TheLoadedFlagsLeaveOutTheCachesAndTheDynamicHint) {
    std::unique_ptr<ZMStateChunk> chunk = Chunk(kCurrentVersion, [](ZMStateChunk &c) {
        c.WriteIdentifier(0x2000);
        // Every bit but the tangent space one is set in the chunk, so a bit found clear afterwards
        // was removed by the load.
        c.WriteDword(0xFFFFFFFF & ~YXMESH_GENTANSPACE);
    });
    ZMMesh mesh(&m_Engine.Context());
    mesh.Load(chunk.get(), nullptr);
    // These bits describe the state of a mesh in memory rather than a setting. Taken from a chunk,
    // YXMESH_BOUNDINGUPTODATE for example would vouch for a box that has not been computed from
    // the loaded vertices.
    EXPECT_EQ(mesh.GetFlags() & (YXMESH_BOUNDINGUPTODATE | YXMESH_OPTIMIZED | YXMESH_HINTDYNAMIC |
                                 YXMESH_FORCETRANSPARENCY | 0xE0000000u),
              0u);
    // An ordinary setting must get through, which also proves that the flags section was read at
    // all.
    EXPECT_TRUE(mesh.GetFlags() & YXMESH_WRAPU);
}

namespace {

// The patch mesh saves its own geometry: the mesh part leaves it out.
class PatchLikeMesh : public ZMMesh {
public:
    using ZMMesh::ZMMesh;
    // This override is the only difference from ZMMesh, so whatever the save and load leave out
    // below depends on the class id alone.
    ZM_CLASSID GetClassID() const override { return ZMCID_PATCHMESH; }
};

} // namespace

TEST_F(MeshRoundTrip, APatchMeshChunkHoldsNoFaceVertexOrChannelSection) {
    PatchLikeMesh patch(&m_Engine.Context());
    // The mesh is given faces, lines, vertices, a channel and weights first, so a section that is
    // absent below was left out because of the class and not for want of data.
    Fill(patch);
    patch.AddChannel(NewMaterial());
    patch.SetVertexWeightsCount(2);
    std::unique_ptr<ZMStateChunk> chunk(patch.Save(nullptr, kAll));
    chunk->StartRead();
    for (DWORD section : {0x100000u, 0x10000u, 0x40000u, 0x20000u, 0x4000u, 0x200000u})
        EXPECT_FALSE(chunk->SeekIdentifier(section)) << std::hex << section;
    // Flags and weights are not part of the geometry and are still written by the mesh part.
    EXPECT_TRUE(chunk->SeekIdentifier(0x2000));
    EXPECT_TRUE(chunk->SeekIdentifier(0x80000));

    ZMMesh mesh(&m_Engine.Context());
    Fill(mesh);
    PatchLikeMesh loaded(&m_Engine.Context());
    // The reverse direction: a chunk full of ordinary mesh geometry is given to a patch mesh,
    // which must ignore it and stay empty.
    loaded.Load(Saved(mesh).get(), nullptr);
    EXPECT_EQ(loaded.GetVertexCount(), 0) << "a patch mesh reads no mesh geometry";
    EXPECT_EQ(loaded.GetFaceCount(), 0);
}

// Loading gives group 0 the buffer indices that giving its own back and
// taking new ones would: its own while none below is free, the freed lower
// ones otherwise, with the group of the first material taking the next.
TEST_F(MeshPersistence, ALoadedGroupZeroHasTheIndicesANewGroupWouldTake) {
    ZMMesh source(&m_Engine.Context());
    MakeGrid(source, 1, 1);
    source.SetFaceMaterial(1, NewMaterial());
    std::unique_ptr<ZMStateChunk> chunk = Saved(source);
    for (BOOL lowerFreed : {FALSE, TRUE}) {
        SCOPED_TRACE(lowerFreed ? "a lower index freed" : "nothing freed");
        // Created before the mesh under test, so its group holds lower buffer indices. Both meshes
        // are local to one pass of the loop, which returns their indices before the next pass
        // starts.
        auto freed = std::make_unique<ZMMesh>(&m_Engine.Context());
        const DWORD freedIndices[] = {freed->GetGroup(0)->m_IndexBufferIndex,
                                      freed->GetGroup(0)->m_VertexBufferIndex};
        ZMMesh mesh(&m_Engine.Context());
        const DWORD own[] = {mesh.GetGroup(0)->m_IndexBufferIndex, mesh.GetGroup(0)->m_VertexBufferIndex};
        ASSERT_NE(own[0], 0u);
        // The indices must be given back before the load, since that is when group 0 looks for
        // lower ones.
        if (lowerFreed)
            freed.reset();
        ASSERT_EQ(mesh.Load(chunk.get(), nullptr), ZMERR_OK);
        ASSERT_EQ(mesh.GetGroupCount(), 2);
        const ZMMaterialGroup &zero = *mesh.GetGroup(0);
        const ZMMaterialGroup &first = *mesh.GetGroup(1);
        // Suppose the first mesh holds index 2 and the loading one 3. With nothing freed, group 0
        // keeps 3 and the material's group gets 4. With 2 freed, group 0 moves down to 2 and the
        // material's group takes the 3 it gave up.
        EXPECT_EQ(zero.m_IndexBufferIndex, lowerFreed ? freedIndices[0] : own[0]);
        EXPECT_EQ(zero.m_VertexBufferIndex, lowerFreed ? freedIndices[1] : own[1]);
        // A mesh created now must get the index right after the material's group, which shows that
        // the load left no gap and kept no index it does not use.
        ZMMesh next(&m_Engine.Context());
        EXPECT_EQ(first.m_IndexBufferIndex + 1, next.GetGroup(0)->m_IndexBufferIndex);
        if (lowerFreed) {
            EXPECT_EQ(first.m_IndexBufferIndex, own[0]);
            EXPECT_EQ(first.m_VertexBufferIndex, own[1]);
        }
        EXPECT_EQ(Indices(mesh), Indices(source));
        EXPECT_EQ(mesh.GetFaceMaterial(1), source.GetFaceMaterial(1));
    }
}

// Group 0 as a load leaves it is a new group, whatever the mesh held: the
// mesh that held only its own group 0 and one that held more end alike.
TEST_F(MeshPersistence, ALoadLeavesGroupZeroAsANewOne) {
    ZMMesh source(&m_Engine.Context());
    MakeGrid(source, 2, 1);
    ZMMaterial *material = NewMaterial();
    source.SetFaceMaterial(0, material);
    source.SetFaceMaterial(3, material);
    std::unique_ptr<ZMStateChunk> chunk = Saved(source);
    ZMMesh renewed(&m_Engine.Context());
    // Built lists on group 0 (no draw needed) must not outlive the load.
    MakeGrid(renewed, 3, 3);
    // The capacity check below makes sure that group 0 really holds memory before the load.
    // Without it the comparison of the two meshes could pass with nothing to release.
    ASSERT_FALSE(renewed.IsTransparent());
    ASSERT_GT(renewed.GetGroup(0)->m_Faces.Capacity(), 0);
    ZMMesh rebuilt(&m_Engine.Context());
    MakeGrid(rebuilt, 3, 3);
    // The extra material gives this mesh a second group, so the two meshes enter the load in
    // different states and must leave it in the same one.
    rebuilt.SetFaceMaterial(0, NewMaterial());
    ASSERT_EQ(rebuilt.GetGroupCount(), 2);
    ASSERT_EQ(renewed.Load(chunk.get(), nullptr), ZMERR_OK);
    ASSERT_EQ(rebuilt.Load(chunk.get(), nullptr), ZMERR_OK);
    // Equal totals catch memory kept from the old 3 x 3 grid that the counts would not reveal. The
    // loop then compares capacities group by group to show where a difference lies.
    EXPECT_EQ(renewed.GetMemoryOccupation(), rebuilt.GetMemoryOccupation());
    ASSERT_EQ(renewed.GetGroupCount(), rebuilt.GetGroupCount());
    for (int g = 0; g < renewed.GetGroupCount(); ++g) {
        SCOPED_TRACE(g);
        const ZMMaterialGroup &a = *renewed.GetGroup(g), &b = *rebuilt.GetGroup(g);
        EXPECT_EQ(a.m_Material, b.m_Material);
        EXPECT_EQ(a.m_PrimitiveType, b.m_PrimitiveType);
        EXPECT_EQ(a.m_VertexCount, b.m_VertexCount);
        EXPECT_EQ(a.m_IndexCount, b.m_IndexCount);
        EXPECT_EQ(a.m_Flags, b.m_Flags);
        EXPECT_EQ(a.m_Faces.Capacity(), b.m_Faces.Capacity());
        EXPECT_EQ(a.m_Vertices.Capacity(), b.m_Vertices.Capacity());
        EXPECT_EQ(a.m_Indices.Capacity(), b.m_Indices.Capacity());
    }
    // Matching each other is not enough, so flags are followed by a comparison of faces and
    // materials with the source.
    EXPECT_EQ(renewed.GetFlags(), rebuilt.GetFlags());
    EXPECT_EQ(Indices(renewed), Indices(source));
    for (int f = 0; f < 4; ++f)
        EXPECT_EQ(renewed.GetFaceMaterial(f), source.GetFaceMaterial(f)) << f;
    EXPECT_EQ(renewed.GetMaterialCount(), 1);
}
