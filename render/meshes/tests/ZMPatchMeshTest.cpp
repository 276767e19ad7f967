/*
 * Checks the state a patch mesh keeps between edits and builds: control points, patch and edge
 * records, texture channels and flag bits. A test fills a mesh, edits it through setters or
 * modifier calls, and often compares the flags before and after BuildRenderMesh, which turns the
 * records into vertices, faces and channels of the ZMMesh base. The flag word ties these steps
 * together: 1 says the render mesh is up to date, 2 asks for new normals and 4 says the faces are
 * up to date, so a finished build shows both bits of 5.
 */
#include "render/meshes/tests/ZMPatchTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The corners run counterclockwise seen from positive z. Their order matters, since edge k joins
// corner k to the next one and edge 3 closes the square from corner 3 back to corner 0.
const std::vector<YxVector> kSquare = {YxVector(0, 0, 0), YxVector(1, 0, 0), YxVector(1, 1, 0),
                                       YxVector(0, 1, 0)};

} // namespace

// The empty subclass gives these tests their own suite name, while the base supplies the engine
// and the helpers. GoogleTest constructs a new fixture object for each test, so a test must create
// its own meshes and materials.
class PatchMesh : public PatchMeshTest {};

TEST_F(PatchMesh, ANewPatchMeshHoldsOnlyTheBaseChannelRecord) {
    ZMPatchMesh &mesh = *NewPatchMesh();
    EXPECT_EQ(mesh.GetClassID(), ZMCID_PATCHMESH);
    EXPECT_TRUE(ZMIsChildClassOf(&mesh, ZMCID_MESH));
    EXPECT_EQ(mesh.GetChannelCount(), 0);
    // Index -1 names the base channel, which has a record but is not counted by GetChannelCount.
    // It is also the one texture channel reported as used further down.
    EXPECT_EQ(mesh.GetTVCount(-1), 0);
    EXPECT_EQ(mesh.GetTVPatchCount(-1), 0);
    EXPECT_EQ(mesh.GetVertCount() + mesh.GetVecCount() + mesh.GetPatchCount() + mesh.GetEdgeCount(), 0);
    EXPECT_EQ(mesh.GetVerts(), nullptr);
    EXPECT_EQ(mesh.GetPatchFlags(), 2u);
    EXPECT_EQ(mesh.GetIterationCount(), 0);
    EXPECT_EQ(mesh.GetUsedTextureChannels(), 1);
    EXPECT_TRUE(mesh.IsTopologyDirty());
    EXPECT_EQ(mesh.FromMesh(&mesh), ZMERR_NOTIMPLEMENTED);
    EXPECT_EQ(mesh.ToMesh(&mesh, 4), ZMERR_NOTIMPLEMENTED);
    mesh.BuildRenderMesh();
    EXPECT_EQ(mesh.GetPatchFlags(), 2u) << "nothing to build: no bit is set";
}

// Storing the count the mesh already holds leaves the flags alone. Going from 0 to 4 clears bit 1,
// sets bit 2 and keeps bit 4, so 5 becomes 6. A negative count is stored as 0.
TEST_F(PatchMesh, TheIterationCountIsNeverNegativeAndOnlyAChangeTouchesTheFlags) {
    ZMPatchMesh &mesh = *NewPatchMesh();
    mesh.SetPatchFlags(ZM_PATCHMESH_UPTODATE | ZM_PATCHMESH_FACESUPTODATE);
    mesh.SetIterationCount(0);
    EXPECT_EQ(mesh.GetPatchFlags(), 5u) << "the same count";
    mesh.SetIterationCount(4);
    EXPECT_EQ(mesh.GetIterationCount(), 4);
    EXPECT_EQ(mesh.GetPatchFlags(), 6u) << "normals rebuilt, render mesh out of date";
    mesh.SetIterationCount(-3);
    EXPECT_EQ(mesh.GetIterationCount(), 0);
}

// Vertices and vectors lie in one array, vertices first. With 2 vertices and 3 vectors, modifier
// index 2 is vector 0 and the total is 5. A new vertex count moves the place where the vectors
// begin, so fetch the pointers again after SetVertVecCount.
TEST_F(PatchMesh, ControlPointsAreVerticesThenVectors) {
    ZMPatchMesh &mesh = *NewPatchMesh();
    mesh.SetVertVecCount(4, 0);
    EXPECT_NE(mesh.GetVerts(), nullptr);
    EXPECT_EQ(mesh.GetVecs(), nullptr);
    mesh.SetVertVecCount(2, 3);
    const YxVector a(1, 2, 3), b(4, 5, 6);
    mesh.SetVert(1, &a);
    mesh.SetVec(0, &b);
    mesh.SetVert(2, &b);
    mesh.SetVec(3, &a);
    EXPECT_EQ(mesh.GetVecs(), mesh.GetVerts() + 2);
    EXPECT_EQ(mesh.GetVerts()[1], a);
    EXPECT_EQ(mesh.GetVecs()[0], b);
    EXPECT_EQ(mesh.GetModifierVertexCount(), 5);
    YxVector out;
    mesh.GetModifierVertex(2, &out);
    EXPECT_EQ(out, b) << "modifiers see the vectors after the vertices";
    mesh.SetVertVecCount(0, 0);
    EXPECT_EQ(mesh.GetVerts(), nullptr);
    EXPECT_EQ(mesh.GetModifierVertexCount(), 0);
}

// The square has 4 vertices, 4 edges and 1 patch, so 4 is the first bad vertex or edge index and 1
// the first bad patch index. One bad index makes the setter keep the whole old record instead of
// storing the fields that are good.
TEST_F(PatchMesh, SettersRefuseRecordsThatNameWhatDoesNotExist) {
    ZMPatchMesh &mesh = *NewPatchMesh();
    BuildPatches(mesh, kSquare, {{{0, 1, 2, 3}}});
    ZMPatch good;
    mesh.GetPatch(0, &good);
    ZMPatchEdge goodEdge;
    mesh.GetEdge(0, &goodEdge);
    struct Case {
        const char *name;
        void (*spoil)(ZMPatch &, ZMPatchEdge &);
    };
    const Case cases[] = {
        {"vertex", [](ZMPatch &p, ZMPatchEdge &) { p.Vertices[2] = 4; }},
        {"vector", [](ZMPatch &p, ZMPatchEdge &) { p.Vectors[7] = 12; }},
        {"interior", [](ZMPatch &p, ZMPatchEdge &) { p.Interiors[0] = -1; }},
        {"edge", [](ZMPatch &p, ZMPatchEdge &) { p.Edges[3] = 4; }},
        {"edge vertex", [](ZMPatch &, ZMPatchEdge &e) { e.V2 = 9; }},
        {"edge vector", [](ZMPatch &, ZMPatchEdge &e) { e.Vec12 = 100; }},
        {"edge patch", [](ZMPatch &, ZMPatchEdge &e) { e.Patch2 = 1; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZMPatch patch = good;
        ZMPatchEdge edge = goodEdge;
        c.spoil(patch, edge);
        // Both setters run in each case although one record alone is spoiled. The other call
        // writes back what is already stored, so both comparisons must hold.
        mesh.SetPatch(0, &patch);
        mesh.SetEdge(0, &edge);
        ZMPatch kept;
        ZMPatchEdge keptEdge;
        mesh.GetPatch(0, &kept);
        mesh.GetEdge(0, &keptEdge);
        EXPECT_EQ(memcmp(kept.Vertices, good.Vertices, 40), 0);
        EXPECT_EQ(memcmp(&keptEdge, &goodEdge, sizeof(ZMPatchEdge)), 0);
    }
    // Out of range indices and channels do nothing.
    mesh.SetPatch(1, &good);
    // No channel was added, so neither channel 5 here nor channel 0 on the next line exists; the
    // base channel would be -1.
    mesh.SetTV(0, 1, 1, 5);
    mesh.SetTVCount(3, 0);
    EXPECT_EQ(mesh.GetTVCount(0), 0);
    EXPECT_EQ(mesh.GetTVs(3), nullptr);
    EXPECT_EQ(mesh.GetPatchSM(7), 0u);
    EXPECT_EQ(mesh.GetPatchMaterial(-1), nullptr);
    // Starting at 5 tells an output that was left unwritten from one that was set to zero.
    float u = 5, v = 5;
    mesh.GetModifierUV(0, &u, &v);
    EXPECT_EQ(u, 5.0f) << "the base channel has no texture vertex";
}

// GetPatch puts null where the cache pointer was, so a caller's copy does not point into memory
// held by the mesh. Writing that copy back drops the stored cache, which must then be computed
// again before it is read.
TEST_F(PatchMesh, PatchRecordsComeOutWithoutTheirTriangleCache) {
    ZMPatchMesh &mesh = *NewPatchMesh();
    BuildPatches(mesh, {YxVector(0, 0, 0), YxVector(1, 0, 0), YxVector(0, 1, 0)}, {{{0, 1, 2}}});
    mesh.ComputeTriPatchAux(0);
    ASSERT_NE(mesh.GetPatches()[0].TriangleCache, nullptr);
    ZMPatch copy;
    mesh.GetPatch(0, &copy);
    EXPECT_EQ(copy.TriangleCache, nullptr);
    mesh.SetPatch(0, &copy);
    EXPECT_EQ(mesh.GetPatches()[0].TriangleCache, nullptr);
}

// The cache is the cubic edge curve (a, u, w, b) raised to degree 4.
TEST_F(PatchMesh, TheTriangleCacheHoldsTheEdgesRaisedToDegreeFour) {
    ZMPatchMesh &mesh = *NewPatchMesh();
    BuildPatches(mesh, {YxVector(0, 0, 0), YxVector(4, 0, 0), YxVector(0, 4, 0)}, {{{0, 1, 2}}});
    // Raising the degree gives inner point k as k/4 of the previous cubic point plus 1 - k/4 of
    // the next. Here that is (0.75, 0.75, 0.75), (2, 0, 1) and (3.25, -0.75, 1.5). These values
    // are exact in binary, so they can be compared for equality.
    const YxVector u(1, 1, 1), w(3, -1, 2);
    mesh.SetVec(0, &u);
    mesh.SetVec(1, &w);
    mesh.ComputeTriPatchAux(0);
    const YxVector *cache = mesh.GetPatches()[0].TriangleCache;
    const YxVector a(0, 0, 0), b(4, 0, 0);
    EXPECT_EQ(cache[0], a * 0.25f + u * 0.75f);
    EXPECT_EQ(cache[1], (u + w) * 0.5f);
    EXPECT_EQ(cache[2], w * 0.75f + b * 0.25f);
}

// Each corner has two edge vectors beside it, and its interior point completes the parallelogram
// they span: the sum of the two minus the corner. ComputeInteriors reads the vectors as they are
// when called, so it has to follow the SetVec calls.
TEST_F(PatchMesh, InteriorsAreTheParallelogramPointsOfTheirCorners) {
    for (int corners : {3, 4}) {
        SCOPED_TRACE(corners);
        ZMPatchMesh &mesh = *NewPatchMesh();
        std::vector<YxVector> vertices(kSquare.begin(), kSquare.begin() + corners);
        std::vector<int> order;
        for (int k = 0; k < corners; ++k)
            order.push_back(k);
        BuildPatches(mesh, vertices, {{order}});
        for (int i = 0; i < 2 * corners; ++i) {
            // Small whole numbers keep the sums exact, which the equality check below depends on.
            const YxVector v(float(i), float(i * i), 1.0f);
            mesh.SetVec(i, &v);
        }
        mesh.ComputeInteriors(0);
        ZMPatch patch;
        mesh.GetPatch(0, &patch);
        auto vec = [&](int k) {
            YxVector v;
            mesh.GetVec(patch.Vectors[k], &v);
            return v;
        };
        for (int k = 0; k < corners; ++k) {
            YxVector interior;
            mesh.GetVec(patch.Interiors[k], &interior);
            // Vector 2k leaves corner k and vector 2k - 1 lies on the edge that arrives there.
            // Corner 2 uses vectors 4 and 3; corner 0 wraps round to the last vector, 7 for a quad
            // and 5 for a triangle.
            const int previous = k == 0 ? 2 * corners - 1 : 2 * k - 1;
            EXPECT_EQ(interior, vec(2 * k) + vec(previous) - vertices[k]) << "interior " << k;
        }
    }
}

// The mesh must not keep a pointer to a destroyed material, so destroying one resets the patches
// that use it to null and clears the build bits, just as SetPatchMaterial with null does. Setting
// the material a patch already has costs no rebuild.
TEST_F(PatchMesh, PatchMaterialsClearTheBuildBitsOnlyWhenTheyChange) {
    ZMPatchMesh &mesh = *NewPatchMesh();
    BuildPatches(mesh, kSquare, {{{0, 1, 2, 3}}});
    ZMMaterial *material = NewMaterial();
    mesh.SetPatchMaterial(0, material);
    mesh.BuildRenderMesh();
    ASSERT_EQ(mesh.GetPatchFlags() & 5u, 5u);
    mesh.SetPatchMaterial(0, material);
    EXPECT_EQ(mesh.GetPatchFlags() & 5u, 5u);
    EXPECT_EQ(mesh.GetPatchMaterial(0), material);
    mesh.SetPatchMaterial(0, nullptr);
    EXPECT_EQ(mesh.GetPatchFlags() & 5u, 0u);
    mesh.SetPatchMaterial(0, material);
    mesh.BuildRenderMesh();
    m_Engine.Context().DestroyObject(material);
    EXPECT_EQ(mesh.GetPatchMaterial(0), nullptr) << "a deleted material leaves its patches";
    EXPECT_EQ(mesh.GetPatchFlags() & 5u, 0u);
    mesh.BuildRenderMesh();
    EXPECT_EQ(mesh.GetMaterialCount(), 0);
}

// The patch mesh keeps channel records of its own beside the channels of the ZMMesh base. Calls
// qualified with ZMMesh:: read the base's channels, the plain ones read the records. Settings such
// as the blend mode reach both at once, while texture vertices reach the render mesh at the next
// build.
TEST_F(PatchMesh, ChannelRecordsAndTheRenderMeshChannelsStayInStep) {
    ZMPatchMesh &mesh = *NewPatchMesh();
    BuildPatches(mesh, kSquare, {{{0, 1, 2, 3}}});
    TextureByVertex(mesh);
    ZMMaterial *first = NewMaterial(), *second = NewMaterial();
    EXPECT_EQ(mesh.AddChannel(first, TRUE), 0);
    EXPECT_EQ(mesh.AddChannel(second, FALSE), 1);
    EXPECT_EQ(mesh.AddChannel(first, TRUE), 0) << "the channel of that material";
    EXPECT_EQ(mesh.AddChannel(nullptr), -1);
    EXPECT_EQ(mesh.GetChannelCount(), 2);
    EXPECT_EQ(mesh.GetTVCount(0), 4) << "copied from the base channel";
    EXPECT_EQ(mesh.GetTVPatchCount(1), 1);
    float u = -1, v = -1;
    mesh.GetTV(2, &u, &v, 0);
    EXPECT_EQ(u, 1.0f);
    mesh.GetTV(2, &u, &v, 1);
    EXPECT_EQ(u, 0.0f) << "not copied";
    EXPECT_EQ(mesh.GetChannelByMaterial(second), 1);
    EXPECT_EQ(mesh.GetChannelMaterial(1), second);
    EXPECT_EQ(mesh.GetChannelDestBlend(0), YXBLEND_SRCCOLOR);
    mesh.LitChannel(1, FALSE);
    EXPECT_FALSE(mesh.IsChannelLit(1));
    mesh.ActivateChannel(0, FALSE);
    EXPECT_FALSE(mesh.IsChannelActive(0));
    mesh.SetChannelSourceBlend(1, YXBLEND_ONE);
    EXPECT_EQ(mesh.ZMMesh::GetChannelSourceBlend(1), YXBLEND_ONE) << "the render mesh's channel at once";

    // The record of channel 1 moves its texture vertex 3; the build writes it to the render mesh.
    mesh.SetTV(3, 0.25f, 0.75f, 1);
    mesh.BuildRenderMesh();
    // The base channel counts too: 1 + 2 added channels.
    EXPECT_EQ(mesh.GetUsedTextureChannels(), 3);
    ASSERT_EQ(mesh.ZMMesh::GetChannelCount(), 2);
    mesh.GetVertexTextureCoordinates(3, &u, &v, 1);
    EXPECT_EQ(u, 0.25f);
    EXPECT_EQ(v, 0.75f);
    EXPECT_FALSE(mesh.ZMMesh::IsChannelLit(1));
    EXPECT_FALSE(mesh.ZMMesh::IsChannelActive(0));

    // Two records of one material both go.
    mesh.SetChannelMaterial(1, first);
    EXPECT_FALSE(mesh.RemoveChannel(static_cast<ZMMaterial *>(nullptr)));
    EXPECT_EQ(mesh.GetChannelCount(), 2);
    mesh.RemoveChannel(first);
    EXPECT_EQ(mesh.GetChannelCount(), 0);
    EXPECT_EQ(mesh.GetPatchFlags() & 5u, 0u);
    mesh.BuildRenderMesh();
    EXPECT_EQ(mesh.ZMMesh::GetChannelCount(), 0);
}

// Destroying the material affects the two sides differently: the record survives with a null
// material, while the render channel disappears immediately. The next build makes a render channel
// for the surviving record again, so the counts agree once more.
TEST_F(PatchMesh, ADeletedChannelMaterialLeavesTheRecordWithoutMaterial) {
    ZMPatchMesh &mesh = *NewPatchMesh();
    BuildPatches(mesh, kSquare, {{{0, 1, 2, 3}}});
    ZMMaterial *material = NewMaterial();
    mesh.AddChannel(material);
    mesh.BuildRenderMesh();
    m_Engine.Context().DestroyObject(material);
    EXPECT_EQ(mesh.GetChannelCount(), 1) << "the record stays";
    EXPECT_EQ(mesh.GetChannelMaterial(0), nullptr);
    EXPECT_EQ(mesh.ZMMesh::GetChannelCount(), 0) << "the render mesh's channel went with its material";
    mesh.BuildRenderMesh();
    ASSERT_EQ(mesh.ZMMesh::GetChannelCount(), 1);
    EXPECT_EQ(mesh.ZMMesh::GetChannelMaterial(0), nullptr);
}

TEST_F(PatchMesh, ARemovedChannelRecordTakesItsRenderChannelAtTheNextBuild) {
    ZMPatchMesh &mesh = *NewPatchMesh();
    BuildPatches(mesh, kSquare, {{{0, 1, 2, 3}}});
    mesh.AddChannel(NewMaterial());
    ZMMaterial *kept = NewMaterial();
    mesh.AddChannel(kept);
    mesh.BuildRenderMesh();
    EXPECT_TRUE(mesh.RemoveChannel(0));
    EXPECT_FALSE(mesh.RemoveChannel(-1)) << "the base channel stays";
    // The record is already gone, but the render mesh still has both channels until it is built;
    // code that compares the two counts has to build first.
    EXPECT_EQ(mesh.ZMMesh::GetChannelCount(), 2);
    mesh.BuildRenderMesh();
    ASSERT_EQ(mesh.ZMMesh::GetChannelCount(), 1);
    EXPECT_EQ(mesh.ZMMesh::GetChannelMaterial(0), kept);
}

// Modifiers work on control points and texture vertices, not on render vertices, so their changes
// show after a build. The strides are in bytes: three floats make 12 and two floats make 8.
TEST_F(PatchMesh, ModifiersMoveTheControlPointsAndTheTextureVertices) {
    ZMPatchMesh &mesh = *NewPatchMesh();
    BuildPatches(mesh, kSquare, {{{0, 1, 2, 3}}});
    TextureByVertex(mesh);
    mesh.BuildRenderMesh();
    ZMDWORD stride = 0;
    EXPECT_EQ(mesh.GetModifierVertices(&stride), mesh.GetVerts());
    EXPECT_EQ(stride, 12u);
    EXPECT_EQ(mesh.GetModifierUVs(&stride), static_cast<void *>(mesh.GetTVs()));
    EXPECT_EQ(stride, 8u);
    EXPECT_EQ(mesh.GetModifierUVCount(), 4);
    YxVector up(0, 0, 1);
    mesh.TranslateVertices(&up);
    EXPECT_EQ(mesh.GetPatchFlags() & 3u, 2u) << "rebuild, with normals";
    mesh.SetModifierUV(1, 0.5f, 0.5f);
    mesh.ModifierUVMove();
    mesh.BuildRenderMesh();
    // Without subdivision render vertex 2 is control vertex 2, so (1, 1, 0) moved up by one gives
    // (1, 1, 1).
    EXPECT_EQ(RenderPosition(mesh, 2), YxVector(1, 1, 1));
    float u = 0, v = 0;
    mesh.GetVertexTextureCoordinates(1, &u, &v);
    EXPECT_EQ(u, 0.5f);
    // With both arguments FALSE the mesh goes out of date without a request for new normals, so
    // bits 1 and 2 are both clear.
    mesh.ModifierVertexMove(FALSE, FALSE);
    EXPECT_EQ(mesh.GetPatchFlags() & 3u, 0u);
}

// ClearRenderMesh empties just the built result, so the same patches can be built again into 4
// vertices. ClearPatches empties the source records and the channels as well and returns the flags
// to those of a new mesh, but the 4 edges stay.
TEST_F(PatchMesh, ClearingKeepsTheEdgesAndEmptiesTheRest) {
    ZMPatchMesh &mesh = *NewPatchMesh();
    BuildPatches(mesh, kSquare, {{{0, 1, 2, 3}}});
    TextureByVertex(mesh);
    mesh.AddChannel(NewMaterial());
    mesh.BuildRenderMesh();
    mesh.ClearRenderMesh();
    EXPECT_EQ(mesh.GetVertexCount(), 0);
    EXPECT_EQ(mesh.GetFaceCount(), 0);
    EXPECT_TRUE(mesh.IsTopologyDirty());
    EXPECT_EQ(mesh.GetPatchFlags() & 5u, 0u);
    mesh.BuildRenderMesh();
    EXPECT_EQ(mesh.GetVertexCount(), 4);
    mesh.ClearPatches();
    EXPECT_EQ(mesh.GetPatchCount() + mesh.GetVertCount() + mesh.GetVecCount() + mesh.GetChannelCount(), 0);
    EXPECT_EQ(mesh.GetTVCount() + mesh.GetTVPatchCount(), 0);
    EXPECT_EQ(mesh.GetEdgeCount(), 4);
    EXPECT_EQ(mesh.GetPatchFlags(), 2u);
    EXPECT_EQ(mesh.GetUsedTextureChannels(), 1);
}
