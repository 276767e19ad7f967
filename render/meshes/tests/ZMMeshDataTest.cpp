/*
 * Tests the mesh data itself: defaults, bounds, index checks, flags, material links and moving
 * vertices into world space. At the centre is a table of changes, which records for each edit the
 * cached results it makes stale, whether the vertex buffers are refilled and whether the change
 * stamp moves. Results such as the radius are computed on request and marked valid by a flag, so
 * the tests ask for them first and then make the edit that should clear it.
 */
#include "ZMMeshTestSupport.h"

#include "rasterizers/common/ZMRasterizer.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "rasterizers/common/ZMRasterizerDriver.h"
#include "render/entities/ZM3dEntity.h"

#include <cmath>
#include <functional>

typedef MeshTest MeshData;

namespace {

ZMMesh *NewMesh(ZMContext &iContext, const char *iName = "Mesh") {
    return static_cast<ZMMesh *>(iContext.CreateObject(ZMCID_MESH, iName));
}

void SetPositions(ZMMesh &mesh, const std::vector<YxVector> &iPositions) {
    mesh.SetVertexCount(int(iPositions.size()));
    for (size_t i = 0; i < iPositions.size(); ++i)
        mesh.SetVertexPosition(int(i), &iPositions[i]);
}

// Normals come from the math library's Normalize, whose SSE form is a
// 12-bit estimate: they are compared with kNormalTolerance.
constexpr double kNormalTolerance = 1e-3;

::testing::AssertionResult Near(const YxVector &iActual, const YxVector &iExpected,
                                double iTolerance = 1e-5) {
    for (int i = 0; i < 3; ++i)
        if (std::fabs(iActual[i] - iExpected[i]) > iTolerance)
            return ::testing::AssertionFailure()
                   << "component " << i << ": " << iActual[i] << " instead of " << iExpected[i];
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(MeshData, ANewMeshIsVisibleWithGroupZeroAndNothingElse) {
    ZMMesh *mesh = NewMesh(m_Engine.Context());
    EXPECT_EQ(mesh->GetFlags(), ZMDWORD(YXMESH_VISIBLE));
    EXPECT_NE(mesh->GetObjectFlags() & ZM_OBJECT_VISIBLE, 0u);
    // Group 0 is there even in an empty mesh but brings no material with it, hence 1 group and 0
    // materials.
    EXPECT_EQ(mesh->GetGroupCount(), 1);
    EXPECT_EQ(mesh->GetMaterialCount(), 0);
    EXPECT_EQ(mesh->GetVertexCount(), 0);
    EXPECT_EQ(mesh->GetFaceCount(), 0);
    EXPECT_EQ(mesh->GetLineCount(), 0);
    EXPECT_EQ(mesh->GetChannelCount(), 0);
    EXPECT_EQ(mesh->GetVertexWeightsCount(), 0);
    ZMDWORD stride = 0;
    EXPECT_EQ(mesh->GetPositionsPtr(&stride), nullptr);
    EXPECT_EQ(mesh->GetFaceNormalsPtr(&stride), nullptr);
    EXPECT_EQ(mesh->GetLitMode(), YX_LITMESH);
    EXPECT_EQ(ZMGetClassDesc(ZMCID_MESH)->m_DefaultOptions, 2u);
    EXPECT_STREQ(ZMMesh::GetDependencies(0, ZM_DEPENDENCIES_COPY), "Material");
    EXPECT_EQ(ZMMesh::GetDependenciesCount(3), 0);
}

// Two vertices at the origin and one at x = 3 average to x = 1, and the farthest is 2 away. The
// middle of the box would give 1.5, so the input tells the two apart.
TEST_F(MeshData, TheRadiusIsMeasuredFromTheVertexAverage) {
    ZMMesh mesh(&m_Engine.Context());
    EXPECT_EQ(mesh.GetRadius(), 0.0f);
    EXPECT_NE(mesh.GetFlags() & YXMESH_BOUNDINGUPTODATE, 0u) << "even without vertices";
    SetPositions(mesh, {YxVector(0, 0, 0), YxVector(0, 0, 0), YxVector(3, 0, 0)});
    EXPECT_EQ(mesh.GetFlags() & YXMESH_BOUNDINGUPTODATE, 0u);
    EXPECT_FLOAT_EQ(mesh.GetRadius(), 2.0f);
    YxVector center;
    mesh.GetBaryCenter(&center);
    EXPECT_TRUE(Near(center, YxVector(1, 0, 0)));
    EXPECT_TRUE(Near(mesh.GetLocalBox().Max, YxVector(3, 0, 0)));
    EXPECT_TRUE(Near(mesh.GetLocalBox().Min, YxVector(0, 0, 0)));
    const YxVector far(0, -4, 0);
    mesh.SetVertexPosition(1, &far);
    EXPECT_TRUE(Near(mesh.GetLocalBox().Min, YxVector(0, -4, 0))) << "recomputed after a move";
}

// What each change does to the caches, as flags set and cleared, whether it
// schedules a refill of the vertex buffers and whether it stamps a change of
// the vertex format.
TEST_F(MeshData, EachChangeInvalidatesWhatDependsOnIt) {
    struct Row {
        const char *change;
        std::function<void(ZMMesh &)> apply;
        ZMDWORD set;
        ZMDWORD cleared;
        bool refill;
        bool stamped;
    };
    const YxVector up(0, 0, 1), there(5, 5, 5);
    // These depend on the faces: a change of the face count or the indices drops all three, a new
    // face material only the last two.
    const ZMDWORD faceCaches = YXMESH_FACENORMALSVALID | YXMESH_OPTIMIZED | YXMESH_TRANSPARENCYUPTODATE;
    // Each row gives the name, the edit, the flags it sets, the flags it clears, then refill and
    // stamp. SetVertexPosition leaves YXMESH_FACENORMALSVALID alone, while ModifierVertexMove
    // called with FALSE and TRUE clears it too. Only the tangent space row has both a refill and a
    // new stamp.
    const Row rows[] = {
        {"VertexMove", [&](ZMMesh &m) { m.SetVertexPosition(0, &there); }, YXMESH_POS_CHANGED,
         YXMESH_BOUNDINGUPTODATE, true, false},
        {"NormalChanged", [&](ZMMesh &m) { m.SetVertexNormal(0, &up); }, YXMESH_NORMAL_CHANGED,
         YXMESH_GENNORMALS, true, false},
        {"ColorChanged", [](ZMMesh &m) { m.SetVertexSpecularColor(0, 0x1234); }, YXMESH_COLOR_CHANGED, 0,
         true, false},
        {"UVChanged", [](ZMMesh &m) { m.UVChanged(); }, YXMESH_UV_CHANGED, 0, true, false},
        {"vertex count", [](ZMMesh &m) { m.SetVertexCount(6); }, 0, YXMESH_BOUNDINGUPTODATE, false, true},
        {"face count", [](ZMMesh &m) { m.SetFaceCount(3); }, 0, faceCaches, false, true},
        {"face indices", [](ZMMesh &m) { m.SetFaceVertexIndex(0, 2, 1, 0); }, 0, faceCaches, false, true},
        {"face material", [&](ZMMesh &m) { m.SetFaceMaterial(1, NewMaterial()); }, 0,
         YXMESH_OPTIMIZED | YXMESH_TRANSPARENCYUPTODATE, false, true},
        {"lit mode", [](ZMMesh &m) { m.SetLitMode(YX_PRELITMESH); }, YXMESH_PRELITMODE, 0, false, true},
        // Building the tangent space schedules a refill for the new vertex data.
        {"tangent space", [](ZMMesh &m) { m.SetFlags(m.GetFlags() | YXMESH_GENTANSPACE); },
         YXMESH_GENTANSPACE, 0, true, true},
        {"modifier move", [](ZMMesh &m) { m.ModifierVertexMove(FALSE, TRUE); }, YXMESH_POS_CHANGED,
         YXMESH_FACENORMALSVALID | YXMESH_BOUNDINGUPTODATE, true, false},
    };
    ZMRasterizerDriver *driver = m_Engine.Manager()->GetRasterizer(0)->GetDriver(0);
    ZMRasterizerContext *context = driver->CreateContext();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.change);
        ZMMesh mesh(&m_Engine.Context());
        MakeGrid(mesh, 1, 1);
        // Set so that the normal edit has YXMESH_GENNORMALS to clear.
        mesh.SetFlags(mesh.GetFlags() | YXMESH_GENNORMALS);
        // These calls fill the caches and the buffer update ends the pending changes, so a row
        // starts with valid caches and no change flag; otherwise a flag found clear after the edit
        // would prove nothing.
        mesh.GetRadius();
        mesh.GetFaceNormal(0);
        mesh.IsTransparent();
        mesh.UpdateGroupBuffers(context);
        ASSERT_EQ(mesh.GetFramesSinceRefill(), 1);
        ASSERT_EQ(mesh.GetFlags() & 0x0A03C000u, 0u) << "the draw cleared every change flag";
        const ZMDWORD before = mesh.GetFlags();
        ASSERT_EQ(before & (faceCaches | YXMESH_BOUNDINGUPTODATE), faceCaches | YXMESH_BOUNDINGUPTODATE);
        const DWORD stamp = mesh.GetChangeStamp();
        row.apply(mesh);
        EXPECT_EQ(mesh.GetFlags() & row.set, row.set);
        EXPECT_EQ(mesh.GetFlags() & row.cleared, 0u);
        // Masks out the flags the row names and compares the rest, so a row also fails for a side
        // effect it does not list.
        EXPECT_EQ(mesh.GetFlags() & ~(row.set | row.cleared), before & ~(row.set | row.cleared))
            << "nothing else changes";
        // The counter stood at 1 after the draw; a scheduled refill puts it back to 0.
        EXPECT_EQ(mesh.GetFramesSinceRefill() == 0, row.refill);
        EXPECT_EQ(mesh.GetChangeStamp() != stamp, row.stamped);
    }
    driver->DestroyContext(context);
}

// The mesh has vertices 0 to 2, one face and later two lines. A write with an index outside these
// has to leave the data alone, and a read gives zero or leaves the output untouched.
TEST_F(MeshData, IndexTakingAccessorsIgnoreIndicesOutOfRange) {
    ZMMesh mesh(&m_Engine.Context());
    SetPositions(mesh, {YxVector(0, 0, 0), YxVector(1, 0, 0), YxVector(0, 1, 0)});
    mesh.SetFaceCount(1);
    mesh.SetFaceVertexIndex(0, 0, 1, 2);
    mesh.SetFaceVertexIndex(0, 0, 1, 3);
    int a = -1, b = -1, c = -1;
    mesh.GetFaceVertexIndex(0, a, b, c);
    EXPECT_EQ(c, 2) << "a vertex index not below the count is refused";
    EXPECT_TRUE(Near(mesh.GetFaceVertex(0, 1), YxVector(1, 0, 0)));
    EXPECT_TRUE(Near(mesh.GetFaceVertex(0, 3), YxVector(0, 0, 0)));
    EXPECT_TRUE(Near(mesh.GetFaceVertex(1, 0), YxVector(0, 0, 0)));
    // The edges from the first corner run along x and y, so their cross product points along z.
    EXPECT_TRUE(Near(mesh.GetFaceNormal(0), YxVector(0, 0, 1), kNormalTolerance));
    EXPECT_TRUE(Near(mesh.GetFaceNormal(7), YxVector(0, 0, 0)));
    EXPECT_EQ(mesh.GetVertexColor(9), 0u);
    EXPECT_EQ(mesh.GetVertexColor(0), 0xFFFFFFFFu) << "new vertices are white";
    EXPECT_EQ(mesh.GetVertexSpecularColor(0), 0u);
    YxVector untouched(7, 7, 7);
    mesh.GetVertexPosition(-1, &untouched);
    EXPECT_EQ(untouched.x, 7.0f);

    EXPECT_TRUE(mesh.SetLineCount(2));
    EXPECT_FALSE(mesh.SetLineCount(-1));
    mesh.SetLine(0, 0, 1);
    mesh.SetLine(1, 1, 3);
    mesh.SetLine(2, 0, 1);
    int from = -1, to = -1;
    mesh.GetLine(1, &from, &to);
    EXPECT_NE(to, 3) << "a vertex index not below the count is refused";
    mesh.GetLine(5, &from, &to);
    mesh.GetLine(0, &from, &to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 1);
    EXPECT_EQ(mesh.CreateLineStrip(0, 2, 0), 2);
    mesh.GetLine(1, &from, &to);
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 2);

    // Weights exist only once SetVertexWeightsCount has made them; before that a write is lost and
    // a read gives 0.
    mesh.SetVertexWeight(0, 1.0f);
    EXPECT_EQ(mesh.GetVertexWeight(0), 0.0f) << "no weights yet";
    mesh.SetVertexWeightsCount(3);
    mesh.SetVertexWeight(2, 0.5f);
    mesh.SetVertexWeight(3, 9.0f);
    EXPECT_EQ(mesh.GetVertexWeight(2), 0.5f);
    EXPECT_EQ(mesh.GetVertexWeight(3), 0.0f);
    EXPECT_EQ(mesh.GetVertexWeightsCount(), 3);
    mesh.SetVertexWeightsCount(0);
    EXPECT_EQ(mesh.GetVertexWeightsPtr(), nullptr);
}

TEST_F(MeshData, FlagsModesAndVisibilityFollowEachOther) {
    ZMMesh mesh(&m_Engine.Context());
    // Visibility is kept in step from both sides: Show alters the mesh flag, and SetFlags alters
    // what IsVisible reports.
    mesh.Show(ZMHIDE);
    EXPECT_EQ(mesh.GetFlags() & YXMESH_VISIBLE, 0u);
    mesh.SetFlags(mesh.GetFlags() | YXMESH_VISIBLE);
    EXPECT_TRUE(mesh.IsVisible());
    mesh.SetFlags(0);
    EXPECT_FALSE(mesh.IsVisible());
    mesh.SetWrapMode(YXTEXTURE_WRAPMODE(YXTEXTURE_WRAPV));
    // The wrap mode lives in the flags; since they were just zeroed, its bit is the only one set.
    EXPECT_EQ(mesh.GetFlags(), ZMDWORD(YXMESH_WRAPV));
    EXPECT_EQ(mesh.GetWrapMode(), YXTEXTURE_WRAPV);
    EXPECT_FALSE(mesh.IsTransparent());
    mesh.SetTransparent(TRUE);
    EXPECT_TRUE(mesh.IsTransparent());
    mesh.SetTransparent(FALSE);
    EXPECT_FALSE(mesh.IsTransparent());
}

TEST_F(MeshData, ADeletedMaterialLeavesTheGroupsAndTheChannels) {
    ZMMesh *mesh = NewMesh(m_Engine.Context());
    MakeGrid(*mesh, 1, 1);
    ZMMaterial *gone = NewMaterial(), *kept = NewMaterial();
    mesh->SetFaceMaterial(0, gone);
    mesh->SetFaceMaterial(1, kept);
    mesh->AddChannel(gone);
    EXPECT_TRUE(mesh->IsObjectUsed(gone, ZMCID_MATERIAL));
    EXPECT_FALSE(mesh->IsObjectUsed(nullptr, ZMCID_MATERIAL));
    m_Engine.Context().DestroyObject(gone);
    EXPECT_EQ(mesh->GetFaceMaterial(0), nullptr);
    EXPECT_EQ(mesh->GetFaceMaterial(1), kept);
    EXPECT_EQ(mesh->GetChannelCount(), 0);
    // The material list closes up, so the one left is found at index 0.
    EXPECT_EQ(mesh->GetMaterialCount(), 1);
    EXPECT_EQ(mesh->GetMaterial(0), kept);
}

TEST_F(MeshData, MemoryOccupationGrowsWithTheVertices) {
    ZMMesh mesh(&m_Engine.Context());
    const int bare = mesh.GetMemoryOccupation();
    mesh.SetVertexCount(4);
    // A lower bound of 160 bytes for 4 vertices; other storage may grow as well.
    EXPECT_GE(mesh.GetMemoryOccupation() - bare, 4 * (32 + 8));
}

// ChangeReferential moves the entity's transform into the vertices and brings the entity back to
// the world axes. The first call finds it already aligned and has nothing to do; the second bakes
// in a rotation, a scale and a shift.
TEST_F(MeshData, ChangingTheReferentialToTheWorldKeepsEveryVertexInPlace) {
    ZM3dEntity *entity = static_cast<ZM3dEntity *>(m_Engine.Context().CreateObject(ZMCID_3DENTITY, "Baked"));
    ZMMesh *mesh = NewMesh(m_Engine.Context());
    const std::vector<YxVector> local = {YxVector(1, 0, 0), YxVector(0, 2, 0), YxVector(0, 0, 3)};
    SetPositions(*mesh, local);
    const YxVector normal(1, 0, 0);
    mesh->SetVertexNormal(0, &normal);
    entity->SetCurrentMesh(mesh);
    entity->ChangeReferential();
    EXPECT_TRUE(Near(mesh->GetFaceVertex(0, 0), YxVector(0, 0, 0))) << "untouched: no face";
    YxVector position;
    mesh->GetVertexPosition(1, &position);
    EXPECT_TRUE(Near(position, local[1])) << "a world-aligned entity does nothing";

    const YxVector axis(0, 0, 1);
    entity->Rotate(&axis, float(M_PI / 2));
    entity->SetScale(2.0f, 2.0f, 2.0f, FALSE, FALSE);
    entity->SetPosition(10, 0, 0);
    std::vector<YxVector> world(local.size());
    // The expected points are taken now because ChangeReferential resets the matrix they depend
    // on. Vertex 0 at 1, 0, 0 is doubled, turned to 0, -2, 0 and shifted to 10, -2, 0.
    entity->TransformMany(world.data(), local.data(), int(local.size()));
    YxVector turnedNormal;
    entity->TransformVector(&turnedNormal, &normal);
    EXPECT_EQ(entity->GetMoveableFlags() & YX_MOVEABLE_WORLDALIGNED, 0u);
    entity->ChangeReferential();
    EXPECT_NE(entity->GetMoveableFlags() & YX_MOVEABLE_WORLDALIGNED, 0u);
    for (size_t i = 0; i < local.size(); ++i) {
        mesh->GetVertexPosition(int(i), &position);
        EXPECT_TRUE(Near(position, world[i])) << i;
    }
    YxVector turned;
    // A normal is a direction: the shift of 10 must not enter it, and the scale of 2 must not
    // change its length.
    mesh->GetVertexNormal(0, &turned);
    EXPECT_TRUE(Near(turned, Normalize(turnedNormal), kNormalTolerance))
        << "turned with the entity and renormalized";
    EXPECT_TRUE(Near(turned, YxVector(0, -1, 0), kNormalTolerance));
    EXPECT_EQ(entity->GetWorldMatrix()[3].x, 0.0f);
    EXPECT_NE(mesh->GetFlags() & YXMESH_NORMAL_CHANGED, 0u);
}
