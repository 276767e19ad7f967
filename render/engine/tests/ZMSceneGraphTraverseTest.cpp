/*
 * Renders small scenes through a recording context and judges the scene graph walk by the
 * rasterizer calls left in the log. A test places entities, calls Render, which empties the log
 * first, and then reads Drawn, which pairs mesh draws with the world matrix last set and looks up
 * the entity holding it. The lookup goes through m_Entities, so an entity has to leave that list
 * before it is destroyed, and drawn entities need world matrices of their own. Further checks read
 * the transparent queue, node flags and extents.
 */
#include "engine/core/ZMObjectManager.h"
#include "engine/testing/render/ZMRecordingRenderContext.h"
#include "engine/testing/render/ZMTestEntities.h"
#include "foundation/geometry/YxBoxProjection.h"
#include "foundation/system/YxProcessor.h"
#include "render/engine/ZMRenderManager.h"
#include "render/engine/ZMSceneGraphRootNode.h"
#include "render/entities/ZMPlace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace {

// What a mesh's buffers are drawn with.
const char *const kMeshDraw = "DrawPrimitiveSubVBIB";

// Row vectors: the point times the matrix, with w = 1.
YxVector4 TimesMatrix(const YxVector &iPoint, const YxMatrix &iMatrix) {
    float out[4];
    for (int j = 0; j < 4; ++j)
        out[j] =
            iPoint.x * iMatrix[0][j] + iPoint.y * iMatrix[1][j] + iPoint.z * iMatrix[2][j] + iMatrix[3][j];
    return YxVector4(out[0], out[1], out[2], out[3]);
}

// a then b, for row vectors.
YxMatrix Product(const YxMatrix &a, const YxMatrix &b) {
    // No element needs a starting value, since the loops assign all sixteen. The order of the
    // arguments matters: Product(world, viewProjection) takes a local point to the world first and
    // to clip space second.
    YxMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
    return r;
}

// EXPECT_FLOAT_EQ allows a few units in the last place and doesn't stop the test, so one run names
// all the differing elements by row and column.
void ExpectSameMatrix(const YxMatrix &iActual, const YxMatrix &iExpected) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_FLOAT_EQ(iActual[i][j], iExpected[i][j]) << i << "," << j;
}

BOOL IsWorldMatrix(const ZMRasterizerCall &iCall) {
    return iCall.name == "SetTransformMatrix" && iCall.args[0] == YXTRANSFORM_WORLD;
}

// Entities with boxes of half-size 1 by 1 by 0.5 at distinct places; the
// recording context sees from the origin along +z. Which entity a mesh
// draw belongs to is told by the world matrix in force at the draw.
class SceneTraversalTest : public ::testing::Test {
protected:
    // Batches would draw by material: the traversal's order shows with batching off.
    SceneTraversalTest() { m_Render.Manager()->GetSettings().BatchingDisable = 1; }

    // With iAttached FALSE the entity exists in the context but isn't handed to the render
    // context, as for a group to be reached through its child. The box is centred on the position:
    // at z = 10 it runs from 9.5 to 10.5.
    ZM3dEntity *Entity(const char *iName, float iX, float iZ, BOOL iAttached = TRUE) {
        ZMContext *context = &m_Render.Context();
        const YxBbox box(YxVector(-1.0f, -1.0f, -0.5f), YxVector(1.0f, 1.0f, 0.5f));
        ZM3dEntity *entity = ZMCreateTestEntity(context, iName, ZMCreateTestBoxMesh(context, iName, box),
                                                YxVector(iX, 0.0f, iZ));
        if (iAttached)
            RenderContext()->AddObject(entity);
        m_Entities.push_back(entity);
        return entity;
    }
    ZM3dEntity *Transparent(const char *iName, float iZ, int iPriority = 0) {
        ZM3dEntity *entity = Entity(iName, 0.0f, iZ);
        entity->SetRenderAsTransparent(TRUE);
        entity->SetZOrder(iPriority);
        return entity;
    }
    void Destroy(ZM3dEntity *iEntity) {
        // The pointer goes first, because Owner reads the world matrix of each listed entity. The
        // entity must be in the list: erasing the end iterator that find would otherwise return is
        // undefined.
        m_Entities.erase(std::find(m_Entities.begin(), m_Entities.end(), iEntity));
        m_Render.Context().DestroyObject(iEntity, 0);
    }
    ZM2_3D::ZMRenderContext *RenderContext() { return m_Render.RenderContext(); }
    ZMSceneGraphRootNode &Root() { return m_Render.Manager()->GetSceneGraphRoot(); }
    // Compares bytes with no tolerance, so the matrix has to reach the rasterizer exactly as the
    // entity holds it. Of two entities with equal matrices, the one created first is returned.
    ZM3dEntity *Owner(const YxMatrix &iWorld) const {
        for (ZM3dEntity *entity : m_Entities)
            if (memcmp(&entity->GetWorldMatrix(), &iWorld, sizeof(YxMatrix)) == 0)
                return entity;
        return nullptr;
    }
    // One entry per mesh draw of the last render.
    std::vector<ZM3dEntity *> Drawn() const {
        std::vector<ZM3dEntity *> drawn;
        // Points into the log. A draw with no world matrix before it, or with one that no entity
        // holds, is entered as nullptr, so it spoils the comparison in the test instead of going
        // unnoticed.
        const YxMatrix *world = nullptr;
        for (const ZMRasterizerCall &call : m_Render.Log().GetCalls())
            if (IsWorldMatrix(call))
                world = &call.matrix;
            else if (call.name == kMeshDraw)
                drawn.push_back(world ? Owner(*world) : nullptr);
        return drawn;
    }
    // How often the last render handed the entity's world matrix to the
    // rasterizer before its last mesh draw (the frame's end restores the
    // matrices it found): a frustum test sets it, the draw that follows
    // uses it.
    int WorldMatrixSets(ZM3dEntity *iEntity) const {
        // The first pass finds the index of the last mesh draw, the second counts matching
        // matrices before it. Without a draw, end stays 0 and so does the result.
        const std::vector<ZMRasterizerCall> &calls = m_Render.Log().GetCalls();
        size_t end = 0;
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].name == kMeshDraw)
                end = i;
        int sets = 0;
        for (size_t i = 0; i < end; ++i)
            sets += IsWorldMatrix(calls[i]) && Owner(calls[i].matrix) == iEntity;
        return sets;
    }
    std::set<ZMRenderObject *> WithExtents() {
        std::set<ZMRenderObject *> objects;
        for (int i = 0; i < RenderContext()->GetObjectExtents().Size(); ++i)
            objects.insert(RenderContext()->GetObjectExtents()[i].Object);
        return objects;
    }
    // Clearing first limits Drawn and WorldMatrixSets to this one render. A failing ASSERT_EQ
    // leaves just this helper; the calling test runs on.
    void Render(DWORD iOptions = 0) {
        m_Render.Log().Clear();
        ASSERT_EQ(RenderContext()->Render(iOptions), ZMERR_OK);
    }
    void SortTransparent(BOOL iSort) { m_Render.Manager()->GetSettings().SortTransparentObjects = iSort; }

    ZMRecordingRenderContext m_Render;
    std::vector<ZM3dEntity *> m_Entities;
};

// B, with priority 5, comes first and C, with -2, last. The group is not attached but is walked
// because its member is, whereas the detached pair has no attached entity in it and gets neither a
// visit nor a draw.
TEST_F(SceneTraversalTest, DrawsAttachedEntitiesInPriorityOrderSkippingMasksAndFrustum) {
    ZM3dEntity *a = Entity("A", 0.0f, 10.0f);
    ZM3dEntity *b = Entity("B", 1.0f, 10.0f);
    ZM3dEntity *c = Entity("C", -1.0f, 10.0f);
    ZM3dEntity *outside = Entity("Outside", 100.0f, 10.0f);
    ZM3dEntity *group = Entity("Group", 0.5f, 20.0f, FALSE);
    ZM3dEntity *member = Entity("Member", 0.0f, 20.0f);
    ZM3dEntity *detached = Entity("Detached", 0.0f, 12.0f, FALSE);
    ZM3dEntity *detachedChild = Entity("DetachedChild", 0.0f, 12.0f, FALSE);
    member->SetParent(group);
    detachedChild->SetParent(detached);
    b->SetZOrder(5);
    c->SetZOrder(-2);
    Render();
    // The group's child of priority 0 ranks it before its equal siblings.
    EXPECT_EQ(Drawn(), (std::vector<ZM3dEntity *>{b, member, a, c}));
    // A leaf's frustum test sets the world matrix its draw then uses; the
    // member of the group inside is not tested by the traversal and sets
    // its own as it draws. Either way once, and the extents are kept.
    for (ZM3dEntity *entity : {b, member, a, c, outside})
        EXPECT_EQ(WorldMatrixSets(entity), 1) << entity->GetName();
    // The entity outside had its matrix set for the frustum test, yet it has no extents here:
    // being tested isn't enough.
    EXPECT_EQ(WithExtents(), (std::set<ZMRenderObject *>{b, member, a, c}));
    EXPECT_TRUE(outside->GetSceneGraphNode()->GetFlags() & ZM_SCENEGRAPHNODE_ALLOUTSIDE);
    // The root, B, the group, its member, A, the entity outside and C.
    EXPECT_EQ(RenderContext()->GetNodeVisits(), 7);
}

// A drawing that destroys siblings still to come: the walk goes on over
// the children left, reading none of the destroyed ones.
struct Doomed {
    ZMContext *context;
    std::vector<ZM3dEntity *> entities;
};

void DestroyDoomed(ZMRenderContext *, ZMRenderObject *, void *iDoomed) {
    auto *doomed = static_cast<Doomed *>(iDoomed);
    for (ZM3dEntity *entity : doomed->entities)
        doomed->context->DestroyObject(entity, 0);
    // Emptied because the callback stays attached: run again, it would otherwise destroy the same
    // pointers twice.
    doomed->entities.clear();
}

TEST_F(SceneTraversalTest, ADrawingThatDestroysLaterSiblingsLeavesTheWalkTheOthers) {
    std::vector<ZM3dEntity *> row;
    const char *const kNames[] = {"A", "B", "C", "D", "E", "F", "G"};
    for (int i = 0; i < 7; ++i)
        row.push_back(Entity(kNames[i], float(i) - 3.0f, 10.0f));
    // C, D and E go while B is being drawn, with A already behind the walk and F and G still ahead
    // of it, so the walk has to get across the gap.
    Doomed doomed{&m_Render.Context(), {row[2], row[3], row[4]}};
    row[1]->AttachPreRenderCallBack(DestroyDoomed, &doomed);
    // Done before Render, since the callback destroys the entities without going through Destroy,
    // and since it empties doomed.entities, after which this loop would find nothing to take out.
    for (ZM3dEntity *entity : doomed.entities)
        m_Entities.erase(std::find(m_Entities.begin(), m_Entities.end(), entity));
    Render();
    EXPECT_EQ(Drawn(), (std::vector<ZM3dEntity *>{row[0], row[1], row[5], row[6]}));
    EXPECT_EQ(Root().GetDrawableChildCount(), 4);
}

TEST_F(SceneTraversalTest, EntitiesDestroyedBetweenFramesLeaveTheOthersDrawnInOrder) {
    std::vector<ZM3dEntity *> row, kept;
    const char *const kNames[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"};
    for (int i = 0; i < 10; ++i)
        row.push_back(Entity(kNames[i], float(i) - 5.0f, 10.0f));
    Render();
    ASSERT_EQ(Drawn(), row);
    // Takes out indices 1, 4 and 7, that is B, E and H, so the gaps are spread and seven entities
    // are kept.
    for (int i = 0; i < 10; ++i)
        if (i % 3 == 1)
            Destroy(row[size_t(i)]);
        else
            kept.push_back(row[size_t(i)]);
    Render();
    EXPECT_EQ(Drawn(), kept);
    EXPECT_EQ(Root().GetDrawableChildCount(), int(kept.size()));
}

void SleepTwentyMilliseconds(ZMRenderContext *, ZMRenderObject *, void *) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// The traversal time is the walk's own: the drawing of each entity, callbacks
// included, stays out of it whichever entity of the walk it is.
TEST_F(SceneTraversalTest, TheTraversalTimeLeavesOutTheEntitiesDrawing) {
    YxDetectProcessor();
    const char *const kNames[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i)
        Entity(kNames[i], float(i) - 1.0f, 10.0f)->AttachPreRenderCallBack(SleepTwentyMilliseconds, nullptr);
    Render();
    ZM2_3D::ZMRenderStats stats;
    RenderContext()->GetStats(&stats);
    EXPECT_EQ(Drawn().size(), 3u);
    EXPECT_GE(stats.TraversalTime, 0.0f);
    // The limit lies below a single sleep of 20 ms, so counting even one of the three callbacks
    // would exceed it.
    EXPECT_LT(stats.TraversalTime, 15.0f);
}

TEST_F(SceneTraversalTest, HiddenParentsChildrenAreDrawnUnlessHiddenHierarchically) {
    ZM3dEntity *parent = Entity("Parent", 0.0f, 10.0f);
    ZM3dEntity *child = Entity("Child", 0.0f, 11.0f);
    child->SetParent(parent);
    // ZMHIDE takes out the parent's own draw alone; ZMHIERARCHICALHIDE further down takes the
    // child's with it.
    parent->Show(ZMHIDE);
    Render();
    EXPECT_EQ(Drawn(), (std::vector<ZM3dEntity *>{child}));
    parent->Show(ZMHIERARCHICALHIDE);
    Render();
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(SceneTraversalTest, WithDoNotUpdateExtentsTheEntitiesDrawWithoutMeasuringTheirExtents) {
    ZM3dEntity *a = Entity("A", 0.0f, 10.0f);
    Render(ZM_RENDER_DEFAULTSETTINGS | ZM_RENDER_DONOTUPDATEEXTENTS);
    EXPECT_EQ(Drawn(), (std::vector<ZM3dEntity *>{a}));
    EXPECT_EQ(WorldMatrixSets(a), 1);
    EXPECT_TRUE(WithExtents().empty());
    YxRect extents;
    a->GetRenderExtents(extents);
    // Holds for an empty or an inverted rectangle, so the test doesn't depend on which of them
    // stands for unmeasured.
    EXPECT_FALSE(extents.left < extents.right) << "not measured";
    // The option counted for that one render: without it the extents are measured again.
    Render();
    EXPECT_EQ(WithExtents(), (std::set<ZMRenderObject *>{a}));
    a->GetRenderExtents(extents);
    EXPECT_LT(extents.left, extents.right);
}

// The place is not added to the render context itself; the walk gets to it through its attached
// child. It isn't in m_Entities either, as no mesh is created for it.
class PlaceClipTest : public SceneTraversalTest {
protected:
    void SetUp() override {
        m_Place = static_cast<ZMPlace *>(m_Render.Context().CreateObject(ZMCID_PLACE, "Place"));
        m_Inside = Entity("Inside", 1.5f, 10.0f);
        m_Inside->SetParent(m_Place);
    }
    // The pixel of a point seen through the projection and viewport.
    static Yx2DVector Pixel(const YxVector &iPoint, const YxMatrix &iProjection, const YxRect &iViewport) {
        // Dividing by w gives -1 to 1 across the viewport; y is turned over because pixel rows
        // count downwards. In a viewport from 8 to 40, a divided x of 0 lands on 8 + 0.5 * 32 =
        // 24. The point must not have w = 0.
        const YxVector4 clip = TimesMatrix(iPoint, iProjection);
        return Yx2DVector(iViewport.left + (clip.x / clip.w + 1.0f) * 0.5f * iViewport.GetWidth(),
                          iViewport.top + (1.0f - clip.y / clip.w) * 0.5f * iViewport.GetHeight());
    }
    ZMPlace *m_Place = nullptr;
    ZM3dEntity *m_Inside = nullptr;
};

TEST_F(PlaceClipTest, AClipWithoutAreaHidesTheSubtree) {
    // Left equals right, so the width is 0 while the height is 30: one flat side is enough.
    m_Place->ViewportClip() = YxRect(10.0f, 10.0f, 10.0f, 40.0f);
    Render();
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(PlaceClipTest, TheSubtreeIsDrawnThroughTheClipAndTheViewRestored) {
    // The bottom edge of 100 lies below the view. The viewport looked for is cut at 64, hence 32
    // wide (40 - 8) and 60 high (64 - 4).
    m_Place->ViewportClip() = YxRect(8.0f, 4.0f, 40.0f, 100.0f);
    Render();
    ASSERT_EQ(Drawn(), (std::vector<ZM3dEntity *>{m_Inside}));
    const std::vector<ZMRasterizerCall> &calls = m_Render.Log().GetCalls();
    const YxViewportParams &view = RenderContext()->GetViewportParams();
    const YxMatrix &projection = RenderContext()->GetProjection();
    // Positions in the log, where 0 means not found yet. draw ends on the last mesh draw, restored
    // on the first full-width viewport after a draw, and clippedProjection on the last projection
    // set before the first draw, the one that draw used.
    size_t draw = 0, clipped = 0, restored = 0, clippedProjection = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
        const ZMRasterizerCall &call = calls[i];
        if (call.name == kMeshDraw)
            draw = i;
        else if (call.name == "SetViewport" && call.viewport.X == 8 && call.viewport.Y == 4 &&
                 call.viewport.Width == 32 && call.viewport.Height == 60)
            clipped = i;
        else if (call.name == "SetViewport" && draw && call.viewport.Width == view.Width && !restored)
            restored = i;
        else if (call.name == "SetTransformMatrix" && call.args[0] == YXTRANSFORM_PROJECTION && !draw)
            clippedProjection = i;
    }
    ASSERT_GT(draw, 0u);
    EXPECT_LT(clipped, draw);
    EXPECT_GT(restored, draw);
    ASSERT_GT(clippedProjection, clipped);
    // A point keeps its pixel: the clipped projection shows the same image.
    const YxMatrix &clip = calls[clippedProjection].matrix;
    const YxRect whole(float(view.X), float(view.Y), float(view.X + view.Width), float(view.Y + view.Height));
    // The viewer stands at the origin looking along +z, so these points go straight into the
    // projection without a view matrix. They differ in depth and in the sign of y, so a wrong
    // scale or offset shows.
    for (const YxVector &point : {YxVector(1.5f, -0.7f, 10.0f), YxVector(0.2f, 0.9f, 30.0f)}) {
        const Yx2DVector full = Pixel(point, projection, whole);
        const Yx2DVector part = Pixel(point, clip, YxRect(8.0f, 4.0f, 40.0f, 64.0f));
        EXPECT_NEAR(part.x, full.x, 1e-3f);
        EXPECT_NEAR(part.y, full.y, 1e-3f);
    }
    ExpectSameMatrix(m_Render.Rasterizer()->GetProjectionMatrix(), projection);
}

// Opaque is added last but drawn first. Urgent is the nearest at z = 5, yet its priority of 3 puts
// it ahead of Farther at 20 and Nearer at 10.
TEST_F(SceneTraversalTest, TransparentEntitiesComeAfterOpaqueOnesHigherPriorityThenFarther) {
    SortTransparent(TRUE);
    ZM3dEntity *nearer = Transparent("Nearer", 10.0f);
    ZM3dEntity *farther = Transparent("Farther", 20.0f);
    ZM3dEntity *urgent = Transparent("Urgent", 5.0f, 3);
    ZM3dEntity *opaque = Entity("Opaque", 0.0f, 15.0f);
    Render();
    EXPECT_EQ(Drawn(), (std::vector<ZM3dEntity *>{opaque, urgent, farther, nearer}));
    // The depth ranges of the view-projection of each entity's local box.
    ZMRasterizerContext *raster = m_Render.Rasterizer();
    raster->UpdateMatrices(ZMMATRIX_VIEWPROJECTION);
    ASSERT_EQ(Root().GetTransparentCount(), 3);
    for (int i = 0; i < Root().GetTransparentCount(); ++i) {
        const ZMSceneGraphRootNode::TransparentEntry &entry = Root().GetTransparent(i);
        ZM3dEntity *entity = entry.Node->GetEntity();
        const YxMatrix toScreen = Product(entity->GetWorldMatrix(), raster->GetViewProjectionMatrix());
        float nearest = 0.0f, farthest = 0.0f;
        YxComputeBoxDepthRange(toScreen, entity->GetBoundingBox(TRUE), nearest, farthest);
        EXPECT_FLOAT_EQ(entry.Nearest, nearest) << entity->GetName();
        EXPECT_FLOAT_EQ(entry.Farthest, farthest) << entity->GetName();
    }
}

TEST_F(SceneTraversalTest, WithoutSortingTransparentEntitiesAreDrawnInQueueOrder) {
    SortTransparent(FALSE);
    // Nearer is queued first, so the expected order is the reverse of what sorting by distance
    // gives.
    ZM3dEntity *nearer = Transparent("Nearer", 10.0f);
    ZM3dEntity *farther = Transparent("Farther", 20.0f);
    Render();
    EXPECT_EQ(Drawn(), (std::vector<ZM3dEntity *>{nearer, farther}));
    // Queued once: the entries live on while queued every frame.
    Render();
    EXPECT_EQ(Drawn(), (std::vector<ZM3dEntity *>{nearer, farther}));
    EXPECT_EQ(Root().GetTransparentCount(), 2);
}

TEST_F(SceneTraversalTest, TransparentQueueDropsOutsideStaleAndDeletedEntities) {
    SortTransparent(TRUE);
    ZM3dEntity *outside = Entity("Outside", 100.0f, 10.0f);
    outside->SetRenderAsTransparent(TRUE);
    ZM3dEntity *stale = Transparent("Stale", 10.0f);
    ZM3dEntity *deleted = Transparent("Deleted", 12.0f);
    ZM3dEntity *kept = Transparent("Kept", 14.0f);
    Render();
    EXPECT_EQ(Root().GetTransparentCount(), 3) << "the entity outside is not queued";
    EXPECT_FALSE(outside->GetSceneGraphNode()->GetFlags() & ZM_SCENEGRAPHNODE_TRANSPARENTQUEUED);

    // The next render drops the hidden entity's entry and clears its flag. Kept is drawn before
    // Deleted because 14 is farther than 12.
    stale->Show(ZMHIDE);
    Render();
    EXPECT_EQ(Drawn(), (std::vector<ZM3dEntity *>{kept, deleted}));
    EXPECT_EQ(Root().GetTransparentCount(), 2);
    EXPECT_FALSE(stale->GetSceneGraphNode()->GetFlags() & ZM_SCENEGRAPHNODE_TRANSPARENTQUEUED);

    Destroy(deleted);
    // Counted with no render in between: the destruction itself takes the entry out, so the queue
    // holds no node of a dead entity.
    ASSERT_EQ(Root().GetTransparentCount(), 1);
    EXPECT_EQ(Root().GetTransparent(0).Node, kept->GetSceneGraphNode());
    Render();
    EXPECT_EQ(Drawn(), (std::vector<ZM3dEntity *>{kept}));
}

// An entity that goes without anyone hearing about it still leaves the
// transparent queue: its node takes itself out.
TEST_F(SceneTraversalTest, AQueuedEntityDestroyedUnannouncedLeavesTheQueue) {
    SortTransparent(TRUE);
    ZM3dEntity *gone = Transparent("Gone", 10.0f);
    ZM3dEntity *kept = Transparent("Kept", 12.0f);
    Render();
    ASSERT_EQ(Root().GetTransparentCount(), 2);
    // The render context is told by hand, since the deletion below is made without notification.
    RenderContext()->RemoveObject(gone);
    m_Entities.erase(std::find(m_Entities.begin(), m_Entities.end(), gone));
    m_Render.Context().DestroyObject(gone, ZM_DELETION_NONOTIFICATION);
    ASSERT_EQ(Root().GetTransparentCount(), 1);
    EXPECT_EQ(Root().GetTransparent(0).Node, kept->GetSceneGraphNode());
    Render();
    EXPECT_EQ(Drawn(), (std::vector<ZM3dEntity *>{kept}));
}

} // namespace
