/*
 * Checks when ZMMesh makes, fills, refills and drops its vertex and index buffers, largely by
 * counting the calls a recording rasterizer logs. The MeshBuffers fixture sets up an engine, a
 * context and a mesh of two materials, then clears the log so that a test starts with none of the
 * setup calls in it. The usual pattern is to update, clear the log, change something, update again
 * and count the calls of the second update. Buffer contents are read back through locks on the
 * same context.
 */
#include "engine/core/ZMContext.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/rasterizers/ZMRecordingRasterizer.h"
#include "engine/testing/render/ZMTestRasterizerRecords.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "rasterizers/common/YxVertexFormat.h"
#include "rasterizers/common/ZMRasterizer.h"
#include "rasterizers/common/ZMRasterizerObjects.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderManager.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

ZMTestRasterizerScript RecordingRasterizer(DWORD iRasterizerCaps) {
    ZMRecordingDriverScript driver;
    driver.caps3D.RasterizerCaps = iRasterizerCaps;
    driver.caps3D.MaxNumberTextureStage = 2;
    ZMTestRasterizerScript script;
    script.module = "Recording";
    script.drivers = {driver};
    return script;
}

// A prelit quad of two materials on a recording rasterizer's context.
class MeshBuffers {
public:
    explicit MeshBuffers(DWORD iRasterizerCaps)
        : m_Engine(ZMMakeTestRasterizerRecords(&m_Log, {RecordingRasterizer(iRasterizerCaps)})) {
        m_Context = m_Engine.Manager()->GetRasterizer(0)->GetDriver(0)->CreateContext();
        m_Context->Create(nullptr, 0, 0, 64, 64, 32, FALSE, 0, 24, 8);
        m_Mesh = std::make_unique<ZMMesh>(&m_Engine.Context());
        m_Mesh->SetFlags(m_Mesh->GetFlags() | YXMESH_PRELITMODE);
        m_Mesh->SetVertexCount(4);
        m_Mesh->SetFaceCount(2);
        // The faces share vertices 1 and 2, so an edit of either concerns both material groups.
        m_Mesh->SetFaceVertexIndex(0, 0, 1, 2);
        m_Mesh->SetFaceVertexIndex(1, 1, 3, 2);
        m_Mesh->SetFaceMaterial(0, Material("A"));
        m_Mesh->SetFaceMaterial(1, Material("B"));
        m_Mesh->SetVertexColor(1, 0x11223344);
        m_Log.Clear();
    }
    ~MeshBuffers() {
        // The mesh has to go while the context still exists; left to the member's own destruction
        // it would outlive DestroyContext.
        m_Mesh.reset();
        m_Engine.Manager()->GetRasterizer(0)->GetDriver(0)->DestroyContext(m_Context);
    }

    ZMMaterial *Material(const char *iName) {
        return static_cast<ZMMaterial *>(m_Engine.Context().CreateObject(ZMCID_MATERIAL, iName));
    }
    int Count(const char *iName) const { return m_Log.Count(iName); }
    std::vector<DWORD> CreatedAt(DWORD iKind) const {
        std::vector<DWORD> indices;
        for (const ZMRasterizerCall &call : m_Log.GetCalls())
            if (call.name == "CreateObject" && call.args[1] == iKind)
                indices.push_back(call.args[0]);
        return indices;
    }
    // One frame's buffer work; the group update ends it, clearing the change flags.
    void Frame() {
        m_Mesh->UpdateChannelBuffers(m_Context);
        m_Mesh->UpdateGroupBuffers(m_Context);
    }

    // The diffuse colour the buffer of the group holds for its local vertex.
    ZMDWORD BufferedColor(int iGroup, int iLocal) {
        // iLocal counts within the group's own vertices, not the mesh's. The lock is checked with
        // EXPECT because gtest's ASSERT macros return without a value and so cannot be used in a
        // function that returns one.
        YxPrimitiveData data;
        data.VertexCount = m_Mesh->GetGroup(iGroup)->m_VertexCount;
        DWORD index = m_Mesh->GetGroup(iGroup)->m_VertexBufferIndex;
        EXPECT_TRUE(m_Context->LockSubVertexBuffer(index, 0, &data, 0));
        ZMDWORD color = YxStridedRead<ZMDWORD>(data.Colors.Ptr, data.Colors.Stride, iLocal);
        m_Context->UnlockSubVertexBuffer(index);
        return color;
    }

    // The engine is built with a pointer to this log, so the log has to be declared first; it is
    // then also destroyed after the engine.
    ZMRasterizerCallLog m_Log;
    ZMTestRenderEngine m_Engine;
    ZMRasterizerContext *m_Context = nullptr;
    std::unique_ptr<ZMMesh> m_Mesh;
};

} // namespace

// Three updates tell the stages apart: the first creates and fills, the second finds nothing to
// do, the third refills the vertices after a colour edit without touching the indices.
TEST(MeshGroupBuffers, AreCreatedAtTheGroupIndicesFilledOnceAndRefilledAfterAnEdit) {
    MeshBuffers fixture(0);
    ZMMesh &mesh = *fixture.m_Mesh;
    mesh.UpdateGroupBuffers(fixture.m_Context);
    ASSERT_EQ(mesh.GetGroupCount(), 3);
    std::vector<DWORD> created;
    // Index and kind are packed into one number so that a single comparison covers which buffers
    // were made, where and in what order; the kind filter drops the shared pools.
    for (const ZMRasterizerCall &call : fixture.m_Log.GetCalls())
        if (call.name == "CreateObject" &&
            (call.args[1] == ZM_OBJECTKIND_MESHVB || call.args[1] == ZM_OBJECTKIND_MESHIB))
            created.push_back(call.args[0] << 8 | call.args[1]);
    std::vector<DWORD> expected;
    for (int g = 1; g < 3; ++g) {
        expected.push_back(mesh.GetGroup(g)->m_VertexBufferIndex << 8 | ZM_OBJECTKIND_MESHVB);
        expected.push_back(mesh.GetGroup(g)->m_IndexBufferIndex << 8 | ZM_OBJECTKIND_MESHIB);
    }
    EXPECT_EQ(created, expected) << "group 0 draws nothing; the shared pools are made besides";
    EXPECT_EQ(mesh.GetRefillCount(), 2);
    int indexLocks = fixture.Count("LockIndexBuffer");
    EXPECT_EQ(indexLocks, 2);

    fixture.m_Log.Clear();
    mesh.UpdateGroupBuffers(fixture.m_Context);
    EXPECT_EQ(fixture.Count("CreateObject"), 0);
    EXPECT_EQ(fixture.Count("DeleteObject"), 0);
    EXPECT_EQ(fixture.Count("LockVertexBufferData"), 0);
    EXPECT_EQ(fixture.Count("LockIndexBuffer"), 0);
    EXPECT_EQ(mesh.GetRefillCount(), 2);

    mesh.SetVertexColor(2, 0xFF0000FF);
    mesh.UpdateGroupBuffers(fixture.m_Context);
    EXPECT_EQ(fixture.Count("CreateObject"), 0);
    // Vertex 2 belongs to both groups, so the count goes from 2 to 4.
    EXPECT_EQ(mesh.GetRefillCount(), 4);
    EXPECT_EQ(fixture.Count("LockIndexBuffer"), 0) << "the primitives did not change";
}

// A buffer the context dropped on its own is made again at the next update
// and filled anew, though the mesh changed in nothing since it last checked.
TEST(MeshGroupBuffers, AreMadeAgainAfterTheContextDropsOne) {
    struct Case {
        const char *dropped;
        DWORD kind;
    } cases[] = {{"vertex buffer", ZM_OBJECTKIND_MESHVB}, {"index buffer", ZM_OBJECTKIND_MESHIB}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dropped);
        MeshBuffers fixture(0);
        ZMMesh &mesh = *fixture.m_Mesh;
        mesh.UpdateGroupBuffers(fixture.m_Context);
        // The second update runs with nothing changed, so the drop that follows is the only reason
        // left for a rebuild.
        mesh.UpdateGroupBuffers(fixture.m_Context);
        const ZMMaterialGroup &group = *mesh.GetGroup(2);
        const DWORD index =
            c.kind == ZM_OBJECTKIND_MESHVB ? group.m_VertexBufferIndex : group.m_IndexBufferIndex;
        ASSERT_TRUE(fixture.m_Context->DeleteObject(index, c.kind));
        fixture.m_Log.Clear();
        mesh.UpdateGroupBuffers(fixture.m_Context);
        // The group keeps its index, and the buffer still held is not made again.
        EXPECT_EQ(fixture.CreatedAt(c.kind), std::vector<DWORD>{index});
        EXPECT_EQ(
            fixture.CreatedAt(c.kind == ZM_OBJECTKIND_MESHVB ? ZM_OBJECTKIND_MESHIB : ZM_OBJECTKIND_MESHVB),
            std::vector<DWORD>{});
        // A new vertex buffer is proved filled by its content, a new index buffer by its one lock.
        // With an empty m_Vertices the comparison takes mesh vertex 0.
        if (c.kind == ZM_OBJECTKIND_MESHVB)
            EXPECT_EQ(fixture.BufferedColor(2, 0),
                      mesh.GetVertexColor(group.m_Vertices.Size() ? group.m_Vertices[0] : 0));
        else
            EXPECT_EQ(fixture.Count("LockIndexBuffer"), 1);
        fixture.m_Log.Clear();
        mesh.UpdateGroupBuffers(fixture.m_Context);
        EXPECT_EQ(fixture.Count("CreateObject"), 0) << "made once";
    }
}

// Each change of the mesh's vertex data flags gives buffers made in the
// format and vertex size of those flags, whatever format came before.
TEST(MeshGroupBuffers, FollowEveryChangeOfTheVertexFormat) {
    // The steps build on each other on one mesh: each sets and clears flags on top of what the
    // last one left. The first changes nothing because the fixture is already prelit, and the last
    // goes back to that format, so one format is reached both from the start and from another.
    struct Step {
        const char *change;
        ZMDWORD set, cleared;
        DWORD dataFlags;
    } steps[] = {
        {"prelit", 0, 0, YXVD_TEXCOORDS1 | YXVD_POSITIONS | YXVD_COLORS | YXVD_SPECULARCOLORS},
        {"lit", 0, YXMESH_PRELITMODE, YXVD_TEXCOORDS1 | YXVD_POSITIONS | YXVD_NORMALS},
        {"colours and normals", YXMESH_USECOLORANDNORMAL, 0,
         YXVD_TEXCOORDS1 | YXVD_POSITIONS | YXVD_NORMALS | YXVD_COLORS},
        {"tangent space", YXMESH_GENTANSPACE, YXMESH_USECOLORANDNORMAL,
         YXVD_TEXCOORDS1 | YXVD_POSITIONS | YXVD_NORMALS | YXVD_TANGENTSPACE},
        {"prelit again", YXMESH_PRELITMODE, YXMESH_GENTANSPACE,
         YXVD_TEXCOORDS1 | YXVD_POSITIONS | YXVD_COLORS | YXVD_SPECULARCOLORS},
    };
    MeshBuffers fixture(0);
    ZMMesh &mesh = *fixture.m_Mesh;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.change);
        mesh.SetFlags((mesh.GetFlags() | step.set) & ~step.cleared);
        mesh.UpdateGroupBuffers(fixture.m_Context);
        // The expected format is worked out from the data flags, not asked of the mesh, and is
        // then compared both with the mesh and with the buffers the context really holds.
        const DWORD format = ZMGetVertexFormat(step.dataFlags, nullptr);
        EXPECT_EQ(mesh.GetVertexFormat(), format);
        for (int g = 1; g < mesh.GetGroupCount(); ++g) {
            const ZMSubVertexBufferDesc *held =
                fixture.m_Context->GetSubVertexBufferData(mesh.GetGroup(g)->m_VertexBufferIndex);
            ASSERT_NE(held, nullptr);
            EXPECT_EQ(held->VertexFormat, format) << "group " << g;
            EXPECT_EQ(held->VertexSize, DWORD(YxGetVertexSize(format))) << "group " << g;
        }
    }
}

// The red and blue bytes change places: 0x11223344 is stored as 0x11443322, while 11 and 33 stay.
// The fixture colours only vertex 1, so that vertex shows the swap; white would look the same
// either way.
TEST(MeshGroupBuffers, ColoursAreWrittenRedLowWhenTheDriverAsks) {
    struct Case {
        DWORD caps;
        ZMDWORD stored;
    } cases[] = {{0, 0x11223344}, {0x4000, 0x11443322}};
    for (const Case &c : cases) {
        MeshBuffers fixture(c.caps);
        fixture.m_Mesh->UpdateGroupBuffers(fixture.m_Context);
        const ZMMaterialGroup &group = *fixture.m_Mesh->GetGroup(1);
        // Ties local vertex 1 to mesh vertex 1 first, so that a wrong colour below cannot come
        // from a different numbering.
        ASSERT_EQ(group.m_Vertices[1], 1) << "vertex 1 is the group's second";
        EXPECT_EQ(fixture.BufferedColor(1, 1), c.stored) << std::hex << c.caps;
    }
}

TEST(MeshChannelBuffers, AChannelOfItsOwnPassHoldsItsCoordinatesAndIsRefilledAfterAnEdit) {
    MeshBuffers fixture(0);
    ZMMesh &mesh = *fixture.m_Mesh;
    // Channel buffers are made dynamic: only a mesh drawn as dynamic keeps them.
    mesh.SetFlags(mesh.GetFlags() | YXMESH_HINTDYNAMIC);
    // u equals the vertex number, which makes vertex 3 recognisable later as 3.0. The values are
    // set before AddChannel because a new channel copies the main coordinates at that moment.
    for (int v = 0; v < 4; ++v)
        mesh.SetVertexTextureCoordinates(v, float(v), 0.5f);
    int channel = mesh.AddChannel(fixture.Material("Detail"));
    mesh.SetChannelSourceBlend(channel, YXBLEND_SRCALPHA);
    mesh.SetChannelDestBlend(channel, YXBLEND_INVSRCALPHA);
    mesh.PrepareMaterials(fixture.m_Context);
    ASSERT_FALSE(mesh.GetChannelFlags(channel) & YXCHANNEL_MONO) << "no texture: its own pass";
    fixture.m_Log.Clear();
    mesh.UpdateChannelBuffers(fixture.m_Context);
    EXPECT_EQ(fixture.CreatedAt(ZM_OBJECTKIND_MESHVB),
              std::vector<DWORD>{mesh.GetChannel(channel)->VertexBufferIndex});
    EXPECT_EQ(fixture.Count("LockVertexBufferData"), 1);
    // Ends the first frame by clearing the change flags; otherwise the quiet frame below would see
    // them still set.
    mesh.UpdateGroupBuffers(fixture.m_Context);

    YxPrimitiveData data;
    data.VertexCount = 4;
    ASSERT_TRUE(
        fixture.m_Context->LockSubVertexBuffer(mesh.GetChannel(channel)->VertexBufferIndex, 0, &data, 0));
    EXPECT_EQ(YxStridedRead<float>(data.TexCoords[0].Ptr, data.TexCoords[0].Stride, 3), 3.0f);
    fixture.m_Context->UnlockSubVertexBuffer(mesh.GetChannel(channel)->VertexBufferIndex);

    fixture.m_Log.Clear();
    fixture.Frame();
    EXPECT_EQ(fixture.Count("LockVertexBufferData"), 0);
    // Editing the channel's own set must not refill the two groups, hence one lock rather than
    // three.
    mesh.SetVertexTextureCoordinates(1, 7.0f, 7.0f, channel);
    fixture.Frame();
    EXPECT_EQ(fixture.Count("LockVertexBufferData"), 1) << "the channel only";
    EXPECT_EQ(fixture.Count("CreateObject"), 0);
}

// A group whose buffers a draw made gives them up when a load replaces it,
// even when its indices come back to the new group.
TEST(MeshGroupBuffers, AreDroppedWhenALoadReplacesTheirGroup) {
    MeshBuffers fixture(0);
    ZMMesh plain(&fixture.m_Engine.Context());
    plain.SetFlags(plain.GetFlags() | YXMESH_PRELITMODE);
    plain.SetVertexCount(3);
    plain.SetFaceCount(1);
    plain.SetFaceVertexIndex(0, 0, 1, 2);
    plain.UpdateGroupBuffers(fixture.m_Context);
    // The face has no material and so stays in group 0, which therefore has the buffers in this
    // test.
    ASSERT_EQ(plain.GetGroupCount(), 1);
    const DWORD vertices = plain.GetGroup(0)->m_VertexBufferIndex;
    const DWORD indices = plain.GetGroup(0)->m_IndexBufferIndex;
    ASSERT_NE(fixture.m_Context->GetSubVertexBufferData(vertices), nullptr);
    ASSERT_NE(fixture.m_Context->GetSubIndexBufferData(indices), nullptr);
    std::unique_ptr<ZMStateChunk> chunk(plain.Save(nullptr, 0xFFFFFFFF));
    ASSERT_EQ(plain.Load(chunk.get(), nullptr), ZMERR_OK);
    // The new group gets the very numbers the old one had, so a buffer left behind would pass for
    // its own. The null checks that follow rule this out before the next update.
    EXPECT_EQ(plain.GetGroup(0)->m_VertexBufferIndex, vertices) << "the lowest free index";
    EXPECT_EQ(plain.GetGroup(0)->m_IndexBufferIndex, indices);
    EXPECT_EQ(fixture.m_Context->GetSubVertexBufferData(vertices), nullptr);
    EXPECT_EQ(fixture.m_Context->GetSubIndexBufferData(indices), nullptr);
    fixture.m_Log.Clear();
    plain.UpdateGroupBuffers(fixture.m_Context);
    EXPECT_EQ(fixture.CreatedAt(ZM_OBJECTKIND_MESHVB), std::vector<DWORD>{vertices});
}
