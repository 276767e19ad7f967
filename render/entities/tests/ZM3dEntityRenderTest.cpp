// The 3D entity's drawing step on a render context over the recording
// rasterizer: immediate and batched paths, callbacks, the mirrored winding,
// the extents for picking and the statistics lines.
#include "engine/core/ZMContext.h"
#include "engine/testing/render/ZMRecordingRenderContext.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderBatches.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"
#include "render/meshes/ZMSkin.h"
#include "render/meshes/tests/ZMPatchTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Collects the names of callbacks in the order they ran. Its address is handed over as the
// callbacks' argument, so it must outlive every render made while they are attached.
struct Calls {
    std::vector<std::string> order;
};

// The three callbacks differ only in the word they record. The argument must be the address of a
// Calls, since the cast from void * checks nothing.
void Pre(ZMRenderContext *, ZMRenderObject *, void *iCalls) {
    static_cast<Calls *>(iCalls)->order.push_back("pre");
}
void Instead(ZMRenderContext *, ZMRenderObject *, void *iCalls) {
    static_cast<Calls *>(iCalls)->order.push_back("render");
}
void Post(ZMRenderContext *, ZMRenderObject *, void *iCalls) {
    static_cast<Calls *>(iCalls)->order.push_back("post");
}

// Tests clear the log after their setup, so that the counts cover only the renders under test. The
// entities are drawn directly through Render, mostly without a scene draw.
class EntityRender : public ::testing::Test {
protected:
    ZMContext &Context() { return m_Recording.Context(); }
    // An entity 5 units in front of the camera with a quad of one material.
    ZM3dEntity *NewEntity(const char *iName, ZMDWORD iPosition = 0) {
        auto *entity = static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DENTITY, iName));
        entity->SetPosition(float(iPosition), 0.0f, 5.0f);
        auto *mesh = static_cast<ZMMesh *>(Context().CreateObject(ZMCID_MESH, iName));
        mesh->SetVertexCount(4);
        for (int k = 0; k < 4; ++k) {
            // Bit 0 of k selects x and bit 1 selects y: 0 is (-1, -1), 1 is (1, -1), 2 is (-1, 1)
            // and 3 is (1, 1).
            YxVector corner(k & 1 ? 1.0f : -1.0f, k & 2 ? 1.0f : -1.0f, 0.0f);
            mesh->SetVertexPosition(k, &corner);
        }
        mesh->SetFaceCount(2);
        // The two triangles share the diagonal from 1 to 2 and run the same way round, so both
        // face the same side.
        mesh->SetFaceVertexIndex(0, 0, 2, 1);
        mesh->SetFaceVertexIndex(1, 1, 2, 3);
        mesh->ApplyGlobalMaterial(static_cast<ZMMaterial *>(Context().CreateObject(ZMCID_MATERIAL, iName)));
        entity->SetCurrentMesh(mesh);
        return entity;
    }
    // Counts since the last Clear of the log, so the number adds up over several renders.
    int MeshDraws() const { return m_Log.Count("DrawPrimitiveSubVBIB"); }
    // Turns the log into one sequence of winding values with 0xD standing for a mesh draw. This
    // makes the order of state changes and draws testable: 1, 0xD, 0 means inverted, drawn,
    // restored.
    std::vector<DWORD> WindingStates() const {
        std::vector<DWORD> values;
        for (const ZMRasterizerCall &call : m_Log.GetCalls())
            if (call.name == "SetRenderState" && call.args[0] == YXRENDERSTATE_INVERSEWINDING)
                values.push_back(call.args[1]);
            else if (call.name == "DrawPrimitiveSubVBIB")
                values.push_back(0xD);
        return values;
    }

    // Must be declared before the two members below, because members are initialised in
    // declaration order and both are taken from this one.
    ZMRecordingRenderContext m_Recording;
    ZMRasterizerCallLog &m_Log = m_Recording.Log();
    ZM2_3D::ZMRenderContext *m_RenderContext = m_Recording.RenderContext();
};

TEST_F(EntityRender, NothingToDrawIsFalseAndAnEntityInViewDrawsItsMeshAndKeepsItsExtents) {
    auto *bare = static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DENTITY, "Bare"));
    // Neither a mesh nor a callback is present, which is the case where Render returns false.
    EXPECT_FALSE(bare->Render(m_RenderContext));
    ZM3dEntity *entity = NewEntity("E");
    m_Log.Clear();
    EXPECT_TRUE(entity->Render(m_RenderContext));
    EXPECT_EQ(MeshDraws(), 1);
    ASSERT_NE(m_Log.Last("SetTransformMatrix"), nullptr);
    // A bytewise comparison: the world matrix must reach the rasterizer unchanged, without
    // rounding.
    EXPECT_EQ(memcmp(&m_Log.Last("SetTransformMatrix")->matrix, &entity->GetWorldMatrix(), sizeof(YxMatrix)),
              0);
    ASSERT_EQ(m_RenderContext->GetObjectExtents().Size(), 1);
    EXPECT_EQ(m_RenderContext->GetObjectExtents()[0].Object, entity);
    YxRect extents;
    entity->GetRenderExtents(extents);
    EXPECT_LT(extents.left, extents.right) << "the view test measured the entity";
    // The context's current entity must not remain set once the render is over.
    EXPECT_EQ(m_RenderContext->GetCurrentEntity(), nullptr);

    // The draw still happens with flags of 0, but no second record is added to the one above.
    entity->Render(m_RenderContext, 0);
    EXPECT_EQ(m_RenderContext->GetObjectExtents().Size(), 1) << "no extents without the low byte";

    // The next scene draw starts the extents afresh, unless told to keep them.
    const DWORD options = ZM_RENDER_DEFAULTSETTINGS;
    // The entity was never added to the scene, so neither scene draw records it anew. The count
    // shows only whether the old record was kept or cleared.
    m_RenderContext->DrawScene(options | ZM_RENDER_DONOTUPDATEEXTENTS);
    EXPECT_EQ(m_RenderContext->GetObjectExtents().Size(), 1);
    m_RenderContext->DrawScene(options);
    EXPECT_EQ(m_RenderContext->GetObjectExtents().Size(), 0);
}

TEST_F(EntityRender, AnEntityOutOfViewIsSkippedWithItsStatisticsLine) {
    ZM3dEntity *behind = NewEntity("Behind");
    // NewEntity puts the entity in front of the camera, so it has to be moved behind it.
    behind->SetPosition(0.0f, 0.0f, -50.0f);
    m_RenderContext->SetDebugState(ZM2_3D::ZM_DEBUGRENDER_ON);
    m_Log.Clear();
    // Being out of view is not a failure: true is returned although nothing is drawn.
    EXPECT_TRUE(behind->Render(m_RenderContext));
    EXPECT_EQ(MeshDraws(), 0);
    EXPECT_EQ(m_RenderContext->GetObjectExtents().Size(), 0);
    ASSERT_EQ(m_RenderContext->GetDebugLineCount(), 1);
    EXPECT_STREQ(m_RenderContext->GetDebugLine(0).CStr(), "Behind : Skipped0.000000 ms ")
        << "no time is measured outside the debug mode";

    behind->SetRenderAsTransparent(TRUE);
    // With the up-to-date bit cleared, the second render cannot rest on the extents of the first.
    behind->ModifyMoveableFlags(0, YX_MOVEABLE_EXTENTSUPTODATE);
    behind->Render(m_RenderContext);
    // Lines accumulate over renders, so the second one is found at index 1.
    ASSERT_EQ(m_RenderContext->GetDebugLineCount(), 2);
    EXPECT_STREQ(m_RenderContext->GetDebugLine(1).CStr(),
                 "Behind (as transparent Object) : Skipped0.000000 ms ");
}

TEST_F(EntityRender, SteppingObjectByObjectPresentsAfterEachStatisticsLine) {
    ZM3dEntity *behind = NewEntity("Behind");
    behind->SetPosition(0.0f, 0.0f, -50.0f);
    ZM3dEntity *inView = NewEntity("InView");
    // Stepping is an addition to the debug state, so both bits are given.
    m_RenderContext->SetDebugState(ZM2_3D::ZM_DEBUGRENDER_ON | ZM2_3D::ZM_DEBUGRENDER_STEPOBJECT);
    m_Log.Clear();
    behind->Render(m_RenderContext);
    EXPECT_EQ(m_Log.Count("BackToFront"), 1);
    inView->Render(m_RenderContext);
    // The log is not cleared between the two renders, so an unchanged count of 1 means the visible
    // entity presented nothing.
    EXPECT_EQ(m_Log.Count("BackToFront"), 1) << "a drawn entity has its line only in the debug mode";
    EXPECT_EQ(m_RenderContext->GetDebugLineCount(), 1);
}

TEST_F(EntityRender, InTheDebugModeADrawnEntityHasItsMeasuredLineAndItsObjectInformation) {
    ZM3dEntity *entity = NewEntity("Timed");
    ZMRenderSettings &settings = m_Recording.Manager()->GetSettings();
    // This setting is separate from the context's debug state. Both are needed for a drawn entity
    // to get a line.
    settings.EnableDebugMode = 1;
    m_RenderContext->SetDebugState(ZM2_3D::ZM_DEBUGRENDER_ON);
    m_Log.Clear();
    entity->Render(m_RenderContext);
    // The baseline for the comparison below, taken with the same entity and debug state but
    // without the object information.
    const int without = m_Log.Count("DrawPrimitive");
    settings.DisplayObjectInformation = 1; // the world box
    m_Log.Clear();
    entity->Render(m_RenderContext);
    EXPECT_EQ(MeshDraws(), 1);
    EXPECT_GT(m_Log.Count("DrawPrimitive"), without) << "the box's edges over the mesh";
    // The settings are put back before the assertions, which may leave the test early.
    settings.DisplayObjectInformation = 0;
    settings.EnableDebugMode = 0;
    ASSERT_EQ(m_RenderContext->GetDebugLineCount(), 2);
    const std::string line = m_RenderContext->GetDebugLine(1).CStr();
    // Starts below zero so that the range check cannot pass on a value that was never read.
    float milliseconds = -1.0f;
    // sscanf counts conversions only, so it returns 1 even if the text after the number differs.
    // The ending is therefore checked separately below.
    ASSERT_EQ(sscanf(line.c_str(), "Timed : %f ms ", &milliseconds), 1) << line;
    EXPECT_GE(milliseconds, 0.0f);
    EXPECT_EQ(line.substr(line.size() - 4), " ms ");
}

TEST_F(EntityRender, ARenderCallBackReplacesTheMeshBetweenThePreAndPostCallBacks) {
    ZM3dEntity *entity = NewEntity("E");
    Calls calls;
    entity->AttachPreRenderCallBack(Pre, &calls);
    entity->AttachRenderCallBack(Instead, &calls);
    entity->AttachPostRenderCallBack(Post, &calls);
    m_Log.Clear();
    EXPECT_TRUE(entity->Render(m_RenderContext));
    EXPECT_EQ(calls.order, (std::vector<std::string>{"pre", "render", "post"}));
    // The render callback stands in for the mesh, while the other two only surround it.
    EXPECT_EQ(MeshDraws(), 0);

    calls.order.clear();
    // Only the render callback goes; the pre and post callbacks stay attached, and the mesh is
    // drawn between them again.
    entity->DetachRenderCallBack();
    entity->Render(m_RenderContext);
    EXPECT_EQ(calls.order, (std::vector<std::string>{"pre", "post"}));
    EXPECT_EQ(MeshDraws(), 1);
    EXPECT_EQ(m_Recording.RenderStates()[YXRENDERSTATE_VERTEXBLEND], 0u);
}

// Callbacks alone make an entity worth drawing: without a mesh it returns true here, where an
// entity with neither returns false.
TEST_F(EntityRender, AnEntityWithCallBacksAndNoMeshRunsThemAll) {
    auto *entity = static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DENTITY, "Callbacks"));
    entity->SetPosition(0.0f, 0.0f, 5.0f);
    Calls calls;
    entity->AttachPreRenderCallBack(Pre, &calls);
    entity->AttachRenderCallBack(Instead, &calls);
    entity->AttachPostRenderCallBack(Post, &calls);
    EXPECT_TRUE(entity->Render(m_RenderContext));
    EXPECT_EQ(calls.order, (std::vector<std::string>{"pre", "render", "post"}));
}

// Callbacks that detach every callback of their owner in the middle of its
// walk: the walk ends, the owner draws as it would without callbacks.
void DetachEntityCallBacks(ZMRenderContext *, ZMRenderObject *iObject, void *iCalls) {
    // Recorded before detaching, so the entry shows that the callback ran whatever becomes of the
    // list.
    static_cast<Calls *>(iCalls)->order.push_back("detach");
    // This removes the entry being run along with the rest, so the walk that called it must not go
    // on to a following entry.
    iObject->DetachAllCallBacks();
}
// Mesh callbacks receive the entity and the mesh, and this one empties the mesh's lists and leaves
// the entity's alone.
void DetachMeshCallBacks(ZMRenderContext *, ZM3dEntity *, ZMMesh *iMesh, void *iCalls) {
    static_cast<Calls *>(iCalls)->order.push_back("detach mesh");
    iMesh->RemoveAllCallbacks();
}
void MeshPost(ZMRenderContext *, ZM3dEntity *, ZMMesh *, void *iCalls) {
    static_cast<Calls *>(iCalls)->order.push_back("mesh post");
}

TEST_F(EntityRender, ACallBackDetachingAllCallBacksOfItsOwnerEndsTheWalkAndTheOwnerStillDraws) {
    ZM3dEntity *entity = NewEntity("E");
    Calls calls;
    entity->AttachPreRenderCallBack(DetachEntityCallBacks, &calls);
    // Second in the same list as the detaching callback, so it shows whether the walk stops at
    // once.
    entity->AttachPreRenderCallBack(Pre, &calls);
    entity->AttachRenderCallBack(Instead, &calls);
    entity->AttachPostRenderCallBack(Post, &calls);
    ZMMesh *mesh = entity->GetCurrentMesh();
    mesh->AddPreRenderCallBack(DetachMeshCallBacks, &calls);
    mesh->AddPostRenderCallBack(MeshPost, &calls);
    m_Log.Clear();
    EXPECT_TRUE(entity->Render(m_RenderContext));
    // The entity's first callback removes the other three, so neither "pre", "render" nor "post"
    // appears. With the render callback gone the mesh is drawn, which runs the mesh's own
    // callback, and that in turn removes "mesh post".
    EXPECT_EQ(calls.order, (std::vector<std::string>{"detach", "detach mesh"}));
    EXPECT_EQ(MeshDraws(), 1);

    calls.order.clear();
    entity->Render(m_RenderContext);
    EXPECT_TRUE(calls.order.empty());
    // The log still holds the draw of the first render, so 2 means one draw each.
    EXPECT_EQ(MeshDraws(), 2);
}

TEST_F(EntityRender, AMirroredEntityDrawsWithTheWindingInvertedAndRestored) {
    ZM3dEntity *entity = NewEntity("Mirror");
    // The flag is set directly while the matrix stays unmirrored, so the winding is shown to
    // follow the flag.
    entity->ModifyMoveableFlags(YX_MOVEABLE_INDIRECTMATRIX, 0);
    // Gives the state a known value to return to. It is set before the log is cleared, so it does
    // not show up in the sequence.
    m_Recording.Rasterizer()->SetRenderState(YXRENDERSTATE_INVERSEWINDING, 0);
    m_Log.Clear();
    entity->Render(m_RenderContext);
    EXPECT_EQ(WindingStates(), (std::vector<DWORD>{1, 0xD, 0}));
    // A value that is neither 0 nor 1, so a query that wrote nothing would fail the check.
    DWORD winding = 7;
    m_Recording.Rasterizer()->GetRenderState(YXRENDERSTATE_INVERSEWINDING, &winding);
    EXPECT_EQ(winding, 0u);
}

TEST_F(EntityRender, BatchingMergesPlainEntitiesAndDefersThoseWithARenderCallBack) {
    ZM3dEntity *plain = NewEntity("Plain");
    ZM3dEntity *custom = NewEntity("Custom", 1);
    Calls calls;
    custom->AttachRenderCallBack(Instead, &calls);
    ZMRenderBatchList &batches = m_RenderContext->GetBatchList();
    // Opens batching, after which Render queues instead of drawing until SetBatchingActive(FALSE)
    // below.
    batches.Begin(m_RenderContext);
    m_Log.Clear();
    EXPECT_TRUE(plain->Render(m_RenderContext));
    EXPECT_TRUE(custom->Render(m_RenderContext));
    m_RenderContext->SetBatchingActive(FALSE);
    EXPECT_EQ(MeshDraws(), 0);
    EXPECT_TRUE(calls.order.empty()) << "a deferred entity draws later, outside batching";
    ASSERT_EQ(batches.GetGroupCount(), 1) << "both of priority 0";
    ZMBatchPriorityGroup *group = batches.GetGroup(0);
    // A priority of 0 is expected under the key 10000, not under 0.
    EXPECT_EQ(group->GetKey(), 10000u);
    // Only the plain entity is merged into a batch. The one with a render callback is kept as a
    // direct object of the same group, since its drawing cannot be merged.
    EXPECT_EQ(group->GetEntryCount(), 1);
    EXPECT_EQ(group->GetBatch(0, 0)->GetParts()[0].Entity, plain);
    ASSERT_EQ(group->GetDirectObjects().Size(), 1);
    EXPECT_EQ(group->GetDirectObjects()[0], custom);
    // The extents are recorded when the entities are queued, so both are present before anything
    // is drawn.
    EXPECT_EQ(m_RenderContext->GetObjectExtents().Size(), 2);

    // Outside batching the deferred entity draws by its callback.
    custom->Render(m_RenderContext, 0xFF);
    // Its pass through batching recorded nothing, so the single entry comes from this render.
    EXPECT_EQ(calls.order, (std::vector<std::string>{"render"}));
}

// Only the grid maker of the patch tests, whose fixture this is not.
struct PatchGrid : PatchMeshTest {
    using PatchMeshTest::BuildQuadGrid;
};

// Both draw paths tessellate a patch mesh that changed since it was built
// (as the loader builds it) before it draws.
TEST_F(EntityRender, APatchMeshBuildsItsRenderMeshBeforeItDraws) {
    // Each pass makes its own entity and patch mesh, so the first pass cannot leave the second one
    // already built.
    for (const bool batched : {false, true}) {
        SCOPED_TRACE(batched ? "batched" : "immediate");
        ZM3dEntity *entity = NewEntity(batched ? "Batched" : "Immediate");
        auto *patches = static_cast<ZMPatchMesh *>(Context().CreateObject(ZMCID_PATCHMESH, "Patches"));
        PatchGrid::BuildQuadGrid(*patches, 1, 1);
        // Built once up front, so that the moved control point below is the only reason for
        // another build.
        patches->BuildRenderMesh();
        entity->SetCurrentMesh(patches);
        const YxVector raised(0.0f, 0.0f, 0.5f);
        patches->SetVert(0, &raised);
        // Moving a control point must clear the up-to-date bit, otherwise the renders below would
        // prove nothing.
        ASSERT_FALSE(patches->GetPatchFlags() & ZM_PATCHMESH_UPTODATE);
        ZMRenderBatchList &batches = m_RenderContext->GetBatchList();
        if (batched)
            batches.Begin(m_RenderContext);
        m_Log.Clear();
        entity->Render(m_RenderContext);
        if (batched)
            m_RenderContext->SetBatchingActive(FALSE);
        EXPECT_TRUE(patches->GetPatchFlags() & ZM_PATCHMESH_UPTODATE);
        YxVector corner;
        // The first vertex of the tessellated mesh lies on control point 0. It reads z = 0.5 only
        // if the mesh was built again after the move.
        patches->GetVertexPosition(0, &corner);
        EXPECT_FLOAT_EQ(corner.z, 0.5f) << "the render mesh follows the moved control point";
        EXPECT_EQ(MeshDraws(), batched ? 0 : 1) << "batched, the tessellated mesh is queued";
    }
}

TEST_F(EntityRender, SkinHooksInTheirLeastForm) {
    ZM3dEntity *entity = NewEntity("Skinned");
    // Without a skin, destroying and updating do nothing and report false.
    EXPECT_FALSE(entity->DestroySkin());
    EXPECT_FALSE(entity->UpdateSkin());
    // The entity keeps the skin, so the pointer must not be used after DestroySkin.
    ZMSkin *skin = entity->CreateSkin();
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(entity->GetSkin(), skin);
    EXPECT_FALSE(entity->UpdateSkin()) << "a skin without bones moves nothing";
    m_Log.Clear();
    EXPECT_TRUE(entity->Render(m_RenderContext));
    EXPECT_EQ(MeshDraws(), 1);
    auto states = m_Recording.RenderStates();
    // A skin without bones leaves vertex blending and its indexed form off after the draw.
    EXPECT_EQ(states[YXRENDERSTATE_VERTEXBLEND], 0u);
    EXPECT_EQ(states[YXRENDERSTATE_INDEXEDVERTEXBLENDENABLE], 0u);
    EXPECT_TRUE(entity->DestroySkin());
    EXPECT_EQ(entity->GetSkin(), nullptr);
}

// (x, y) of (x, y, z, 1) x M after the division by w.
void Project(const YxMatrix &iM, const YxVector &iPoint, double &oX, double &oY) {
    // Points are row vectors, so M's fourth row is the translation and its fourth column gives w.
    // The caller must pass points whose w is not zero.
    double clip[4];
    for (int j = 0; j < 4; ++j)
        clip[j] = double(iPoint.x) * iM[0][j] + double(iPoint.y) * iM[1][j] + double(iPoint.z) * iM[2][j] +
                  iM[3][j];
    oX = clip[0] / clip[3];
    oY = clip[1] / clip[3];
}

TEST_F(EntityRender, AHitOnAMaterialWithoutPerspectiveCorrectionIsWeighedAsTheScreenShowsIt) {
    // Corner b lies at depth 12 and the other two at 4. This difference makes weights on the
    // screen differ from weights in space; a triangle of even depth would not tell them apart.
    const YxVector a(-2.0f, -2.0f, 4.0f), b(-2.0f, 2.0f, 12.0f), c(3.0f, -2.0f, 4.0f);
    auto *mesh = static_cast<ZMMesh *>(Context().CreateObject(ZMCID_MESH, "Tilted"));
    mesh->SetVertexCount(3);
    const YxVector corners[3] = {a, b, c};
    // Chosen so that the texture coordinates are the weights themselves: u is the weight of c and
    // v the weight of b.
    const float us[3] = {0.0f, 0.0f, 1.0f}, vs[3] = {0.0f, 1.0f, 0.0f};
    for (int k = 0; k < 3; ++k) {
        mesh->SetVertexPosition(k, &corners[k]);
        mesh->SetVertexTextureCoordinates(k, us[k], vs[k]);
    }
    mesh->SetFaceCount(1);
    mesh->SetFaceVertexIndex(0, 0, 1, 2);
    auto *material = static_cast<ZMMaterial *>(Context().CreateObject(ZMCID_MATERIAL, "Affine"));
    // Lets the ray hit the triangle whichever way its corners run.
    material->SetTwoSided(TRUE);
    mesh->ApplyGlobalMaterial(material);
    auto *entity = static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DENTITY, "Tilted"));
    entity->SetCurrentMesh(mesh);
    ZM3dEntity *viewpoint = m_RenderContext->GetViewpoint();
    ASSERT_NE(viewpoint, nullptr);
    // With the viewpoint at the identity and the entity never moved, the corners are already in
    // view space, so the projection matrix alone takes them to the screen.
    ASSERT_EQ(memcmp(&viewpoint->GetWorldMatrix(), &YxMatrix::Identity(), sizeof(YxMatrix)), 0);

    // The point with weights (0.3, 0.3, 0.4) in space, seen from the eye.
    const YxVector hit = a * 0.3f + b * 0.3f + c * 0.4f;
    // The hit is (0, -0.8, 6.4), and doubling it puts the end of the ray behind the triangle with
    // the hit exactly halfway.
    const YxVector eye(0.0f, 0.0f, 0.0f), beyond = hit * 2.0f;
    // Its weights on the screen, from the projected corners.
    const YxMatrix &projection = m_RenderContext->GetProjectionTransformationMatrix();
    double px[4], py[4];
    const YxVector points[4] = {a, b, c, hit};
    for (int k = 0; k < 4; ++k)
        Project(projection, points[k], px[k], py[k]);
    // Twice the signed area of the projected triangle. The weights below are areas with one corner
    // replaced by the hit, b for w1 and c for w2, and dividing by this value cancels its sign.
    const double area = (px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0]);
    const double w1 = ((px[3] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[3] - py[0])) / area;
    const double w2 = ((px[1] - px[0]) * (py[3] - py[0]) - (px[3] - px[0]) * (py[1] - py[0])) / area;
    // Guards the test against a projection that would make both methods agree. When w is
    // proportional to depth, the weights in space times the depths are 1.2, 3.6 and 1.6, which
    // over their sum of 6.4 gives 0.1875, 0.5625 and 0.25, so w2 is 0.25 and not 0.4.
    ASSERT_GT(std::fabs(w2 - 0.4), 0.05) << "the screen must weigh the corners otherwise";

    // u and v are the expected texture coordinates. Screen weights are expected only when the
    // correction is off and a viewpoint is passed; either condition alone gives the weights in
    // space.
    struct Case {
        const char *name;
        BOOL corrected;
        ZM3dEntity *reference;
        double u, v;
    } cases[] = {
        {"screen weights", FALSE, viewpoint, w2, w1},
        {"corrected: weights in space", TRUE, viewpoint, 0.4, 0.3},
        {"not seen from the viewpoint", FALSE, nullptr, 0.4, 0.3},
    };
    for (const Case &test : cases) {
        // The material is shared by all cases, so it is set anew before each ray.
        material->EnablePerpectiveCorrection(test.corrected);
        YxIntersectionDesc desc;
        ASSERT_EQ(entity->RayIntersection(&eye, &beyond, &desc, test.reference), 1) << test.name;
        EXPECT_NEAR(desc.TexU, test.u, 1e-4) << test.name;
        EXPECT_NEAR(desc.TexV, test.v, 1e-4) << test.name;
        // The distance is a length from the eye, about 6.45, not the fraction 0.5 along the ray.
        // It is the same in all cases, since the correction affects only the texture coordinates.
        EXPECT_NEAR(desc.Distance, 0.5f * beyond.Magnitude(), 1e-3) << test.name;
        EXPECT_EQ(desc.Object, entity);
    }
}

} // namespace
