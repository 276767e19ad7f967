// The manager's chunk: the compiled surfaces of a composition, saved again
// byte for byte.

#include "PhysicsFixture.h"

#include "engine/persistence/ZMStateChunk.h"

#include <cstring>
#include <string>

namespace {

struct SavedSurface {
    const char *name;
    std::vector<uint8_t> bytes;
};

// A compiled box surface as the kit stores it.
std::vector<uint8_t> CompiledBox() {
    std::vector<kit::Vector> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back({i & 1 ? 1.0 : -1.0, i & 2 ? 1.0 : -1.0, i & 4 ? 1.0 : -1.0});
    kit::SurfaceBuilder builder;
    builder.AddLedge(*kit::MakeConvexLedge(corners.data(), corners.size()));
    kit::CompactSurface compact;
    EXPECT_EQ(builder.Compile(false, compact), kit::Result::Ok);
    return compact.Bytes();
}

// A chunk as a composition holds it; iCount differs from the entries when asked.
ZMStateChunk *Chunk(const std::vector<SavedSurface> &iSurfaces, int iVersion = 1, int iCount = -1) {
    ZMStateChunk *chunk = ZMCreateStateChunk(0);
    chunk->StartWrite();
    chunk->WriteIdentifier(PHYSICS_CHUNK_IDENTIFIER);
    chunk->WriteInt(iVersion);
    chunk->WriteInt(iCount < 0 ? int(iSurfaces.size()) : iCount);
    for (const SavedSurface &surface : iSurfaces) {
        chunk->WriteString(surface.name);
        chunk->WriteBuffer(int(surface.bytes.size()), surface.bytes.data());
    }
    chunk->CloseChunk();
    return chunk;
}

std::string Bytes(ZMStateChunk *iChunk) {
    const DWORD *data = iChunk->LockReadBuffer();
    return std::string(reinterpret_cast<const char *>(data), iChunk->GetDataSize());
}

// The unknown format: bytes the kit does not read, of a size that is no whole word.
const std::vector<uint8_t> kForeign = {'I', 'V', 'P', 0, 1, 2, 3, 4, 5, 6, 7};

TEST_F(PhysicsFixture, AnEmptyCacheWritesNoChunkAndRuntimeSurfacesACountOfZero) {
    EXPECT_EQ(m_Manager->SaveData(nullptr), nullptr);
    ASSERT_NE(Physicalize(Box("Cube", YxVector(0, 5, 0))), nullptr);
    ZMStateChunk *chunk = m_Manager->SaveData(nullptr);
    ASSERT_NE(chunk, nullptr);
    chunk->StartRead();
    ASSERT_TRUE(chunk->SeekIdentifier(PHYSICS_CHUNK_IDENTIFIER));
    EXPECT_EQ(chunk->ReadInt(), 1);
    EXPECT_EQ(chunk->ReadInt(), 0);
    EXPECT_EQ(chunk->GetChunkClassID(), 0);
    ZMDeleteStateChunk(chunk);
}

TEST_F(PhysicsFixture, ALoadedChunkIsSavedAgainByteForByteAndAForeignSurfaceIsNotUsed) {
    const std::vector<SavedSurface> surfaces = {
        {"Box", CompiledBox()}, {"Foreign", kForeign}, {"", CompiledBox()}};
    ZMStateChunk *loaded = Chunk(surfaces);
    EXPECT_EQ(m_Manager->LoadData(loaded, nullptr), ZMERR_OK);
    EXPECT_EQ(m_Manager->GetSurfaceCount(), 3);
    // A runtime surface beside them is not saved.
    ASSERT_NE(Physicalize(Box("Runtime", YxVector(9, 5, 0))), nullptr);
    ZMStateChunk *saved = m_Manager->SaveData(nullptr);
    ASSERT_NE(saved, nullptr);
    ZMStateChunk *expected = Chunk(surfaces);
    EXPECT_EQ(Bytes(saved), Bytes(expected));
    ZMDeleteStateChunk(expected);
    ZMDeleteStateChunk(saved);
    ZMDeleteStateChunk(loaded);

    // The loaded box is used as it is: the entity has no mesh of its own.
    const PhysicsSurfaceEntry *box = m_Manager->GetSurfaceEntry("Box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->m_Savable, 1);
    EXPECT_EQ(box->m_Rebuildable, 0);
    PhysicsBodyOptions options;
    options.surface = "Box";
    PhysicsObject *record = Physicalize(m_Kit.MakeEntity("Meshless"), options);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_Surface, box->m_Surface.get());
    // The foreign bytes stand for no surface: the entity is built from its meshes.
    EXPECT_EQ(m_Manager->FindSurface("Foreign", FALSE), nullptr);
    options.surface = "Foreign";
    record = Physicalize(Box("Built", YxVector(0, 5, 0)), options);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->m_Surface, nullptr);
    EXPECT_EQ(record->m_Surface->Ledges()[0].Points().size(), 8u);
}

TEST_F(PhysicsFixture, ChunksThatAreDamagedNewerOrMissingAreRefusedWithoutACrash) {
    EXPECT_EQ(m_Manager->LoadData(nullptr, nullptr), -1);
    const std::vector<SavedSurface> one = {{"Box", CompiledBox()}};
    const struct {
        const char *what;
        ZMStateChunk *chunk;
        ZMERROR result;
    } cases[] = {
        {"newer version", Chunk(one, 2), ZMERR_OK},
        {"count beyond the data", Chunk(one, 1, 2), ZMERR_INVALIDFILE},
        {"count far beyond the data", Chunk(one, 1, 0x7FFFFFFF), ZMERR_INVALIDFILE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(m_Manager->LoadData(c.chunk, nullptr), c.result);
        EXPECT_EQ(m_Manager->GetSurfaceCount(), 0);
        ZMDeleteStateChunk(c.chunk);
    }
    ZMStateChunk *other = ZMCreateStateChunk(0);
    other->StartWrite();
    other->WriteIdentifier(0x1234);
    other->WriteInt(1);
    other->CloseChunk();
    EXPECT_EQ(m_Manager->LoadData(other, nullptr), ZMERR_OK);
    EXPECT_EQ(m_Manager->GetSurfaceCount(), 0);
    ZMDeleteStateChunk(other);
}

TEST_F(PhysicsFixture, ALoadedSurfaceReplacesTheEntryOfItsName) {
    PhysicsObject *record = Physicalize(Box("Cube", YxVector(0, 5, 0)));
    ASSERT_NE(record, nullptr);
    ZMStateChunk *chunk = Chunk({{"Cube_Surface", CompiledBox()}});
    m_Manager->LoadData(chunk, nullptr);
    ZMDeleteStateChunk(chunk);
    EXPECT_EQ(m_Manager->GetSurfaceCount(), 1);
    EXPECT_EQ(m_Manager->GetSurfaceEntry("Cube_Surface")->m_Savable, 1);
    EXPECT_EQ(m_Manager->GetSurfaceEntry("Cube_Surface")->m_CompactSurface, CompiledBox());
    // The record follows the entry: dropping the surface still finds it.
    EXPECT_EQ(record->m_Surface, m_Manager->GetSurfaceEntry("Cube_Surface")->m_Surface.get());
}

} // namespace
