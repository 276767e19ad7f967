/*
 * Checks that a patch mesh's control data survives being saved to a state chunk and read back, and
 * that damaged or older chunks load in a defined way. A test builds patches with the fixture's
 * helpers, saves them with kPatchData or writes a chunk by hand, then loads it into another mesh
 * and compares control data, flags, console lines and the render mesh the load builds. The same
 * chunk is often loaded more than once, so reading must leave it reusable. The last tests cover
 * LoadVertices, which restores points only, and CopyFrom, which uses no chunk.
 */
#include "engine/core/ZMDependencyContext.h"
#include "engine/persistence/ZMStateChunk.h"
#include "render/engine/ZMRenderChunks.h"
#include "render/meshes/tests/ZMPatchTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

// Save flags that ask for the patch data without a file.
constexpr ZMDWORD kPatchData = 0x0FF00000;

using Chunk = std::unique_ptr<ZMStateChunk>;

// Two unit squares sharing the edge 1-4.
const std::vector<YxVector> kTwoSquares = {YxVector(0, 0, 0), YxVector(1, 0, 0), YxVector(2, 0, 0),
                                           YxVector(0, 1, 0), YxVector(1, 1, 0), YxVector(2, 1, 0)};

} // namespace

// Adds hand-written chunks and a full comparison of patch data to the patch mesh fixture. The
// writers spell out the stored layout word by word, so they must change only when a stored form
// that is still read changes.
class PatchMeshPersistence : public PatchMeshTest {
protected:
    // A chunk of the patch mesh class holding a fresh patch mesh's mesh
    // part, then what iWrite adds.
    Chunk HandMade(const std::function<void(ZMStateChunk &)> &iWrite) {
        ZMPatchMesh &blank = *NewPatchMesh("Blank");
        // Saving with flags 0 gives a plain mesh chunk, so it is wrapped in one of the patch mesh
        // class before the patch sections are added. iWrite must run before CloseChunk, and the
        // returned pointer owns the result.
        ZMStateChunk *chunk = ZMWrapStateChunk(blank.Save(nullptr, 0), ZMCID_PATCHMESH, nullptr, FALSE);
        iWrite(*chunk);
        chunk->CloseChunk();
        return Chunk(chunk);
    }

    // The old form of a mesh's patch data: one material, 32-bit indices.
    static void WriteOldForm(ZMStateChunk &chunk, ZMPatchMesh &mesh, ZMMaterial *material) {
        // This identifier opens the old form's section; the values after it carry no tags, so
        // their order and widths are the format.
        chunk.WriteIdentifier(0x01000000);
        chunk.WriteDword(mesh.GetPatchFlags());
        chunk.WriteObject(material);
        chunk.WriteInt(mesh.GetIterationCount());
        chunk.WriteInt(mesh.GetVecCount());
        // Vertices and vectors lie in one block, vertices first, so GetVerts() reaches both. The
        // reader gets the vector count and this total, and the vertex count is the difference. A
        // point is three floats, hence 12 bytes.
        const int points = mesh.GetVertCount() + mesh.GetVecCount();
        chunk.WriteInt(12 * points);
        chunk.WriteInt(points);
        chunk.WriteBufferNoSizeDwords(12 * points, mesh.GetVerts());
        // A patch takes 22 words of 4 bytes: type, 4 vertices, 8 vectors, 4 interiors, one zero
        // word and 4 edges, so 88 bytes. Adding or dropping a word below means changing this size
        // too.
        chunk.WriteInt(88 * mesh.GetPatchCount());
        chunk.WriteInt(mesh.GetPatchCount());
        for (int p = 0; p < mesh.GetPatchCount(); ++p) {
            const ZMPatch &patch = mesh.GetPatches()[p];
            chunk.WriteInt(patch.Type);
            for (short v : patch.Vertices)
                chunk.WriteInt(v);
            for (short v : patch.Vectors)
                chunk.WriteInt(v);
            for (short v : patch.Interiors)
                chunk.WriteInt(v);
            // This word keeps the record at 22 words. It does not act as a smoothing group:
            // without the separate smoothing section, patches load with group 0xFFFFFFFF.
            chunk.WriteInt(0);
            for (short v : patch.Edges)
                chunk.WriteInt(v);
        }
        // Six shorts in memory become six 32-bit words in the chunk, 24 bytes an edge. Widening
        // keeps the sign, so a -1 for no second patch stays -1.
        chunk.WriteInt(24 * mesh.GetEdgeCount());
        chunk.WriteInt(mesh.GetEdgeCount());
        for (int e = 0; e < mesh.GetEdgeCount(); ++e) {
            // Walks the edge as an array of shorts from V1, which relies on V1 being the first of
            // six adjacent shorts.
            const short *fields = &mesh.GetEdges()[e].V1;
            for (int k = 0; k < 6; ++k)
                chunk.WriteInt(fields[k]);
        }
        // Four corner indices a patch, each widened to 4 bytes, make 16 bytes; a coordinate pair
        // further down is two floats, 8 bytes.
        chunk.WriteInt(16 * mesh.GetTVPatchCount());
        chunk.WriteInt(mesh.GetTVPatchCount());
        for (int t = 0; t < mesh.GetTVPatchCount(); ++t)
            for (short index : mesh.GetTVPatches()[t].TV)
                chunk.WriteInt(index);
        chunk.WriteInt(8 * mesh.GetTVCount());
        chunk.WriteInt(mesh.GetTVCount());
        for (int t = 0; t < mesh.GetTVCount(); ++t) {
            chunk.WriteFloat(mesh.GetTVs()[t].x);
            chunk.WriteFloat(mesh.GetTVs()[t].y);
        }
    }

    // Compares control data only, not the render meshes. Counts are asserted before each memcmp so
    // that neither array is read past its end. A failed ASSERT leaves just this helper, and the
    // calling test goes on.
    static void ExpectSamePatchData(ZMPatchMesh &a, ZMPatchMesh &b) {
        ASSERT_EQ(a.GetVertCount(), b.GetVertCount());
        ASSERT_EQ(a.GetVecCount(), b.GetVecCount());
        EXPECT_EQ(memcmp(a.GetVerts(), b.GetVerts(), 12 * (a.GetVertCount() + a.GetVecCount())), 0);
        ASSERT_EQ(a.GetPatchCount(), b.GetPatchCount());
        for (int p = 0; p < a.GetPatchCount(); ++p) {
            const ZMPatch &x = a.GetPatches()[p], &y = b.GetPatches()[p];
            EXPECT_EQ(x.Type, y.Type);
            EXPECT_EQ(x.SmoothingGroup, y.SmoothingGroup);
            // Forty bytes from Vertices span 20 shorts: 4 vertices, 8 vectors, 4 interiors and 4
            // edges. This holds while those arrays stay adjacent in ZMPatch.
            EXPECT_EQ(memcmp(x.Vertices, y.Vertices, 40), 0) << "patch " << p;
            // Compares pointers, so the loaded or copied mesh must refer to the very same material
            // object.
            EXPECT_EQ(a.GetPatchMaterial(p), b.GetPatchMaterial(p));
        }
        ASSERT_EQ(a.GetEdgeCount(), b.GetEdgeCount());
        EXPECT_EQ(memcmp(a.GetEdges(), b.GetEdges(), 12 * a.GetEdgeCount()), 0);
        ASSERT_EQ(a.GetChannelCount(), b.GetChannelCount());
        // Index -1 selects the mesh's own mapping, beside the added channels, so a mesh without
        // channels still has its texture data compared.
        for (int c = -1; c < a.GetChannelCount(); ++c) {
            SCOPED_TRACE(c);
            EXPECT_EQ(a.GetChannelMaterial(c), b.GetChannelMaterial(c));
            EXPECT_EQ(a.GetChannelFlags(c), b.GetChannelFlags(c));
            EXPECT_EQ(a.GetChannelSourceBlend(c), b.GetChannelSourceBlend(c));
            EXPECT_EQ(a.GetChannelDestBlend(c), b.GetChannelDestBlend(c));
            ASSERT_EQ(a.GetTVPatchCount(c), b.GetTVPatchCount(c));
            ASSERT_EQ(a.GetTVCount(c), b.GetTVCount(c));
            EXPECT_EQ(memcmp(a.GetTVPatches(c), b.GetTVPatches(c), 8 * a.GetTVPatchCount(c)), 0);
            EXPECT_EQ(memcmp(a.GetTVs(c), b.GetTVs(c), 8 * a.GetTVCount(c)), 0);
        }
    }
};

TEST_F(PatchMeshPersistence, TwoSquaresSharingAnEdgeComeBackWhole) {
    ZMPatchMesh &saved = *NewPatchMesh("Saved");
    BuildPatches(saved, kTwoSquares, {{{0, 1, 4, 3}, 0x3}, {{1, 2, 5, 4}, 0x6}});
    // Seven edges with 2 vectors each give 14, and two patches with 4 interiors each give 8, so
    // 22. The edges are 2 x 4 less the shared one, 7.
    ASSERT_EQ(saved.GetVecCount(), 22);
    ASSERT_EQ(saved.GetEdgeCount(), 7);
    TextureByVertex(saved);
    ZMMaterial *patchMaterial = NewMaterial(), *channelMaterial = NewMaterial();
    // Only patch 1 gets a material, so the comparison covers a patch with one and a patch without.
    saved.SetPatchMaterial(1, patchMaterial);
    saved.AddChannel(channelMaterial, TRUE);
    saved.SetTV(5, 0.5f, 0.25f, 0);
    saved.SetChannelDestBlend(0, YXBLEND_ONE);
    saved.SetIterationCount(2);
    saved.BuildRenderMesh();

    Chunk chunk(saved.Save(nullptr, kPatchData));
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->GetChunkClassID(), ZMCID_PATCHMESH);
    ZMPatchMesh &loaded = *NewPatchMesh("Loaded");
    EXPECT_EQ(loaded.Load(chunk.get(), nullptr), ZMERR_OK);
    ExpectSamePatchData(saved, loaded);
    EXPECT_EQ(loaded.GetIterationCount(), 2);
    // The load leaves bit 2 set and bits 1 and 4 clear; the build that follows it sets those two,
    // and 2 + 1 + 4 is 7.
    EXPECT_EQ(loaded.GetPatchFlags(), 7u) << "built after loading, normals still rebuilt";
    EXPECT_EQ(loaded.GetVertexCount(), saved.GetVertexCount());
    EXPECT_EQ(loaded.GetFaceCount(), saved.GetFaceCount());

    // Loading into a mesh whose render mesh has channels replaces them.
    EXPECT_EQ(saved.Load(chunk.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(saved.GetChannelCount(), 1);
    // The qualified call counts the channels of the underlying render mesh. Both counts must be 1,
    // since adding the loaded channel to the existing one would give 2.
    EXPECT_EQ(saved.ZMMesh::GetChannelCount(), 1);

    Chunk meshOnly(saved.Save(nullptr, 0));
    EXPECT_EQ(meshOnly->GetChunkClassID(), ZMCID_MESH) << "no patch data asked for";
}

TEST_F(PatchMeshPersistence, LoadedFlagsAskForEverythingToBeRebuilt) {
    ZMPatchMesh &saved = *NewPatchMesh("Saved");
    BuildPatches(saved, kTwoSquares, {{{0, 1, 4, 3}}});
    // Without edges nothing builds, so the flags stay as the load leaves them.
    saved.SetEdgeCount(0);
    saved.SetPatchFlags(0x105);
    Chunk chunk(saved.Save(nullptr, kPatchData));
    ZMPatchMesh &loaded = *NewPatchMesh("Loaded");
    loaded.Load(chunk.get(), nullptr);
    // 0x105 is 0x100 + 4 + 1. The load clears 4 and 1, sets 2 and leaves 0x100 as stored, which
    // gives 0x102.
    EXPECT_EQ(loaded.GetPatchFlags(), 0x102u);
    EXPECT_EQ(loaded.GetPatchCount(), 1);
}

TEST_F(PatchMeshPersistence, TheOldFormGivesEveryPatchItsOneMaterial) {
    ZMPatchMesh &source = *NewPatchMesh("Source");
    BuildQuadGrid(source, 5, 1);
    TextureByVertex(source);
    // Built, so that its interiors are the ones the loaded mesh's build computes.
    source.BuildRenderMesh();
    ZMMaterial *material = NewMaterial();
    // The smoothing section is optional in old chunks, so the same patch data is loaded without it
    // and with it.
    for (bool smoothing : {false, true}) {
        SCOPED_TRACE(smoothing);
        Chunk chunk = HandMade([&](ZMStateChunk &c) {
            WriteOldForm(c, source, material);
            if (!smoothing)
                return;
            // The section holds its size in bytes, the patch count, then one group word a patch.
            // Patch p gets bit p alone, so no two patches share a group.
            c.WriteIdentifier(0x02000000);
            c.WriteInt(4 * 5);
            c.WriteInt(5);
            for (int p = 0; p < 5; ++p)
                c.WriteDword(1u << p);
        });
        ZMPatchMesh &loaded = *NewPatchMesh("Old");
        EXPECT_EQ(loaded.Load(chunk.get(), nullptr), ZMERR_OK);
        ASSERT_EQ(loaded.GetPatchCount(), 5);
        for (int p = 0; p < 5; ++p) {
            EXPECT_EQ(loaded.GetPatchMaterial(p), material);
            EXPECT_EQ(loaded.GetPatchSM(p), smoothing ? 1u << p : 0xFFFFFFFFu);
        }
        EXPECT_EQ(
            memcmp(loaded.GetVerts(), source.GetVerts(), 12 * (source.GetVertCount() + source.GetVecCount())),
            0);
        EXPECT_EQ(memcmp(loaded.GetEdges(), source.GetEdges(), 12 * source.GetEdgeCount()), 0);
        EXPECT_EQ(memcmp(loaded.GetTVPatches(), source.GetTVPatches(), 8 * 5), 0);
        EXPECT_EQ(loaded.GetTVCount(), source.GetTVCount());
        // A 5 x 1 grid has 6 x 2 = 12 corners. The 4 inner columns hold 8 corners shared by two
        // patches; with disjoint groups each is doubled, giving 20. Without the section the groups
        // are all ones and the corners stay joined.
        EXPECT_EQ(loaded.GetVertexCount(), 12 + (smoothing ? 8 : 0))
            << "built: disjoint groups split the corners";
    }
}

TEST_F(PatchMeshPersistence, AChunkWithoutPatchDataIsReportedAndTheDataKept) {
    ZMPatchMesh &mesh = *NewPatchMesh("Kept");
    BuildQuadGrid(mesh, 1, 1);
    Chunk chunk(NewPatchMesh("Other")->Save(nullptr, 0));
    m_Engine.Context().ClearConsole();
    // Missing patch data is not an error for the caller: the result is still ZMERR_OK, and only
    // the console line tells. A null chunk, tried at the end, does return an error.
    EXPECT_EQ(mesh.Load(chunk.get(), nullptr), ZMERR_OK);
    ASSERT_EQ(m_Engine.Context().GetConsoleLines().size(), 1u);
    EXPECT_EQ(m_Engine.Context().GetConsoleLines()[0].text,
              "Kept : Obsolete version of PatchMesh format: Cannot Load");
    EXPECT_TRUE(m_Engine.Context().GetConsoleLines()[0].beep);
    EXPECT_EQ(mesh.GetPatchCount(), 1);
    EXPECT_EQ(mesh.GetVertexCount(), 4) << "built from what it held";
    EXPECT_EQ(mesh.Load(nullptr, nullptr), ZMERR_INVALIDPARAMETER);
}

// Records naming what does not exist are dropped in place: the others keep
// their indices and the build stays inside the render mesh.
TEST_F(PatchMeshPersistence, LoadedRecordsNamingWhatDoesNotExistAreDropped) {
    struct Case {
        const char *name;
        std::function<void(ZMPatchMesh &)> spoil;
        int patchesLeft, edgesLeft;
    };
    // The two squares have 6 vertices, 22 vectors, 7 edges and 2 patches, so 22, 7, 6 and 2 are
    // the first indices past their arrays, while 40 and -2 lie further out. Dropping a patch
    // leaves the edge count alone and the reverse; a wrong texture index costs neither.
    const Case cases[] = {
        {"patch vertex", [](ZMPatchMesh &m) { m.GetPatches()[0].Vertices[1] = 40; }, 1, 7},
        {"patch vector", [](ZMPatchMesh &m) { m.GetPatches()[1].Vectors[3] = -2; }, 1, 7},
        {"patch interior", [](ZMPatchMesh &m) { m.GetPatches()[1].Interiors[0] = 22; }, 1, 7},
        {"patch edge", [](ZMPatchMesh &m) { m.GetPatches()[0].Edges[2] = 7; }, 1, 7},
        {"edge vertex", [](ZMPatchMesh &m) { m.GetEdges()[1].V2 = 6; }, 2, 6},
        {"edge patch", [](ZMPatchMesh &m) { m.GetEdges()[0].Patch1 = 2; }, 2, 6},
        {"texture vertex", [](ZMPatchMesh &m) { m.GetTVPatches()[1].TV[2] = 6; }, 2, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZMPatchMesh &saved = *NewPatchMesh("Saved");
        BuildPatches(saved, kTwoSquares, {{{0, 1, 4, 3}}, {{1, 2, 5, 4}}});
        TextureByVertex(saved);
        // Writes straight into the mesh's arrays after they are built, and no render mesh is built
        // from the spoiled data before it is saved.
        c.spoil(saved);
        Chunk chunk(saved.Save(nullptr, kPatchData));
        ZMPatchMesh &loaded = *NewPatchMesh("Loaded");
        loaded.SetIterationCount(2);
        loaded.Load(chunk.get(), nullptr);
        // The count stays 2 even when a patch is dropped, because removing the record would shift
        // the indices that edges hold. A dropped patch shows by its type, a dropped edge by a
        // negative Patch1.
        ASSERT_EQ(loaded.GetPatchCount(), 2);
        int patches = 0, edges = 0;
        for (int p = 0; p < 2; ++p)
            patches += loaded.GetPatches()[p].Type == ZM_PATCH_QUAD;
        for (int e = 0; e < loaded.GetEdgeCount(); ++e)
            edges += loaded.GetEdges()[e].Patch1 >= 0;
        EXPECT_EQ(patches, c.patchesLeft);
        EXPECT_EQ(edges, c.edgesLeft);
        for (int t = 0; t < loaded.GetTVPatchCount(); ++t)
            for (short index : loaded.GetTVPatches()[t].TV)
                EXPECT_LT(index, loaded.GetTVCount());
        for (int f = 0; f < loaded.GetFaceCount(); ++f) {
            int a = -1, b = -1, d = -1;
            loaded.GetFaceVertexIndex(f, a, b, d);
            EXPECT_LT(std::max({a, b, d}), loaded.GetVertexCount());
        }
    }
}

TEST_F(PatchMeshPersistence, StoredCountsThatDisagreeWithTheirSizesLoadNothing) {
    struct Case {
        const char *name;
        int pointBytes, points, patches;
    };
    // Four points need 48 bytes, so 40 contradicts the count. In the second case size and count
    // agree, but only 48 bytes of points follow. In the third the points are right and 1 << 24
    // patches are announced with none written.
    for (const Case &c : {Case{"point block of another size", 40, 4, 0},
                          Case{"more points than stored", 12 << 20, 1 << 20, 0},
                          Case{"more patches than stored", 48, 4, 1 << 24}}) {
        SCOPED_TRACE(c.name);
        Chunk chunk = HandMade([&](ZMStateChunk &s) {
            s.WriteIdentifier(0x08000000);
            s.WriteDword(0);
            s.WriteInt(0);
            // A vector count of 0 makes every stored point a vertex, which is why the third case
            // ends with 4 vertices.
            s.WriteInt(0);
            s.WriteInt(c.pointBytes);
            s.WriteInt(c.points);
            for (int i = 0; i < 12; ++i)
                s.WriteFloat(1.0f);
            s.StartObjectIDSequence(c.patches);
        });
        ZMPatchMesh &loaded = *NewPatchMesh("Loaded");
        EXPECT_EQ(loaded.Load(chunk.get(), nullptr), ZMERR_OK);
        // Only the case with a patch count has a valid point block, so its points are kept
        // although the patches are refused.
        EXPECT_EQ(loaded.GetVertCount(), c.patches ? 4 : 0);
        EXPECT_EQ(loaded.GetPatchCount(), 0);
        EXPECT_EQ(loaded.GetChannelCount(), 0);
    }
}

// A channel's blend modes come from the file: one that names no blend mode
// takes the channel's default and the load says so.
TEST_F(PatchMeshPersistence, ChannelBlendsAFileNamesWronglyTakeTheirDefaults) {
    ZMPatchMesh &saved = *NewPatchMesh("Saved");
    BuildPatches(saved, kTwoSquares, {{{0, 1, 4, 3}}, {{1, 2, 5, 4}}});
    saved.AddChannel(NewMaterial(), TRUE);
    // This pair of modes serves as a marker to find the channel's blends among the chunk's words,
    // so it must occur there once; the search below asserts that.
    saved.SetChannelSourceBlend(0, YXBLEND_BOTHSRCALPHA);
    saved.SetChannelDestBlend(0, YXBLEND_BOTHINVSRCALPHA);
    Chunk chunk(saved.Save(nullptr, kPatchData));
    chunk->StartRead();
    // The const is cast away to change the chunk's own buffer, so each later Load reads the
    // altered words. The pointer is found once, before the first change, and stays in use for all
    // cases.
    DWORD *words = const_cast<DWORD *>(chunk->LockReadBuffer());
    const int count = chunk->GetDataSize() / 4;
    DWORD *blends = nullptr;
    for (int w = 0; w + 1 < count; ++w)
        if (words[w] == YXBLEND_BOTHSRCALPHA && words[w + 1] == YXBLEND_BOTHINVSRCALPHA) {
            ASSERT_EQ(blends, nullptr) << "the channel's blends are stored once";
            blends = &words[w];
        }
    ASSERT_NE(blends, nullptr);
    struct Case {
        DWORD source, dest;
        YXBLEND_MODE loadedSource, loadedDest;
        size_t reports;
    };
    // Source and destination are judged separately: a bad one falls back to YXBLEND_ZERO or
    // YXBLEND_SRCCOLOR with one report, and a valid partner is kept. Two bad values give two
    // reports, two good ones none.
    const Case cases[] = {
        {14, YXBLEND_BOTHINVSRCALPHA, YXBLEND_ZERO, YXBLEND_BOTHINVSRCALPHA, 1},
        {YXBLEND_BOTHSRCALPHA, 0, YXBLEND_BOTHSRCALPHA, YXBLEND_SRCCOLOR, 1},
        {0xFFFFFFFF, 0x80000000, YXBLEND_ZERO, YXBLEND_SRCCOLOR, 2},
        {YXBLEND_ONE, YXBLEND_DESTCOLOR, YXBLEND_ONE, YXBLEND_DESTCOLOR, 0},
    };
    for (const Case &c : cases) {
        blends[0] = c.source;
        blends[1] = c.dest;
        m_Engine.Context().ClearConsole();
        ZMPatchMesh &loaded = *NewPatchMesh("Loaded");
        ASSERT_EQ(loaded.Load(chunk.get(), nullptr), ZMERR_OK);
        ASSERT_EQ(loaded.GetChannelCount(), 1);
        EXPECT_EQ(loaded.GetChannelSourceBlend(0), c.loadedSource) << c.source;
        EXPECT_EQ(loaded.GetChannelDestBlend(0), c.loadedDest) << c.dest;
        EXPECT_EQ(m_Engine.Context().GetConsoleTexts().size(), c.reports) << c.source << " " << c.dest;
    }
}

TEST_F(PatchMeshPersistence, LoadVerticesRestoresTheControlPointsOfTheSameCounts) {
    ZMPatchMesh &saved = *NewPatchMesh("Saved");
    BuildQuadGrid(saved, 2, 1);
    Chunk chunk(saved.Save(nullptr, kPatchData));
    ZMPatchMesh &target = *NewPatchMesh("Target");
    BuildQuadGrid(target, 2, 1);
    const YxVector moved(5, 5, 5);
    target.SetVert(3, &moved);
    target.BuildRenderMesh();
    // Marks the mesh as up to date so that the flags checked after LoadVertices show what that
    // call did.
    target.SetPatchFlags(ZM_PATCHMESH_UPTODATE);
    EXPECT_EQ(target.LoadVertices(chunk.get()), ZMERR_OK);
    YxVector restored;
    target.GetVert(3, &restored);
    EXPECT_EQ(restored, saved.GetVerts()[3]);
    // Of the low two bits, 1 must be cleared and 2 set, the same request for a rebuild that a full
    // load leaves.
    EXPECT_EQ(target.GetPatchFlags() & 3u, 2u);

    ZMPatchMesh &other = *NewPatchMesh("Other");
    BuildQuadGrid(other, 1, 1);
    // The chunk holds the 6 vertices of a 2 x 1 grid and this mesh has 4. The call must fail
    // before writing, so vertex 1 is still at its grid position.
    EXPECT_NE(other.LoadVertices(chunk.get()), ZMERR_OK) << "other counts";
    EXPECT_EQ(other.GetVerts()[1], YxVector(1, 0, 0));
    Chunk bare(NewPatchMesh("Bare")->Save(nullptr, 0));
    m_Engine.Context().ClearConsole();
    // Unlike Load, LoadVertices returns an error when the chunk has no patch data, and it also
    // writes one console line.
    EXPECT_NE(target.LoadVertices(bare.get()), ZMERR_OK);
    EXPECT_EQ(m_Engine.Context().GetConsoleTexts().size(), 1u);
}

TEST_F(PatchMeshPersistence, ACopyTakesThePatchDataAndBuildsItsRenderMesh) {
    ZMPatchMesh &source = *NewPatchMesh("Source");
    // Groups 1 and 2 share no bit, so the corners on the common edge are split, and the equal
    // vertex counts below show that the copy's build respects the groups.
    BuildPatches(source, kTwoSquares, {{{0, 1, 4, 3}, 1}, {{1, 2, 5, 4}, 2}});
    TextureByVertex(source);
    source.SetPatchMaterial(0, NewMaterial());
    source.SetIterationCount(3);
    source.BuildRenderMesh();
    ZMPatchMesh &copy = *NewPatchMesh("Copy");
    ZMDependencyContext context(&m_Engine.Context());
    EXPECT_EQ(copy.CopyFrom(&source, context), ZMERR_OK);
    ExpectSamePatchData(source, copy);
    // No BuildRenderMesh is called on the copy, so the matching count shows that CopyFrom has
    // built it.
    EXPECT_EQ(copy.GetVertexCount(), source.GetVertexCount());
    EXPECT_EQ(copy.GetMaterialCount(), 1);
}
