// The statistics of whole frames drawn by the OpenGL rasterizer (EGL,
// llvmpipe): the faces, lines, points and vertices its context counts, the
// meshes drawn, and the timings of the parts of the scene, each render
// starting afresh.
#include "engine/core/ZMContext.h"
#include "engine/testing/render/ZMGLTestFixture.h"
#include "engine/testing/render/ZMTestBatchObjects.h"
#include "foundation/system/YxProcessor.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"
#include "render/meshes/ZMSkin.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using ZM2_3D::ZMRenderStats;

// Serves both as the number of vertices requested and as the expected point and vertex counts.
constexpr int kPoints = 5;

// The sleep makes the callback's time clearly measurable, so the check for a slot above 0 does not
// hang on the clock's resolution.
void SpendAMillisecond(ZMRenderContext *, ZMRenderObject *, void *) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Points drawn by the render context itself, before the scene.
void DrawPoints(ZMRenderContext *iContext, ZMRenderObject *, void *) {
    auto *context = static_cast<ZM2_3D::ZMRenderContext *>(iContext);
    // No index list is passed, so the vertices are taken in order, one point each.
    if (YxPrimitiveData *data = context->GetDrawPrimitiveStructure(YXVD_POSITIONS, kPoints))
        context->DrawPrimitive(YXPRIMITIVE_POINTLIST, nullptr, 0, data);
}

// Entities go through Attach(), which records them so that DetachAll() can empty the scene between
// cases. Frame() then renders once and returns that render's statistics.
class RenderStatisticsGL : public ZMGLTestFixture<64, 48> {
protected:
    void SetUp() override {
        ZMGLTestFixture::SetUp();
        YxDetectProcessor();
    }
    // Each call makes a new mesh and material. One quad adds 2 triangles and 4 vertices to the
    // counts.
    ZM3dEntity *Quad(const char *iName, float iX) {
        ZMMesh *mesh = ZMMakeTestQuadMesh(Context(), iName, ZMMakeTestMaterial(Context(), iName, 1.0f), 0.5f);
        return Attach(ZMMakeTestMeshEntity(Context(), iName, mesh, YxVector(iX, 0.0f, 10.0f)));
    }
    // A mesh of three vertices and two lines only.
    ZM3dEntity *Lines(const char *iName) {
        auto *mesh = static_cast<ZMMesh *>(Context().CreateObject(ZMCID_MESH, iName));
        mesh->SetVertexCount(3);
        mesh->SetLineCount(2);
        // Both lines share vertex 1, which is why two lines need three vertices and not four.
        mesh->SetLine(0, 0, 1);
        mesh->SetLine(1, 1, 2);
        return Attach(ZMMakeTestMeshEntity(Context(), iName, mesh, YxVector(0.0f, 0.0f, 10.0f)));
    }
    ZM3dEntity *Attach(ZM3dEntity *iEntity) {
        m_RenderContext->AddObject(iEntity);
        m_Attached.push_back(iEntity);
        return iEntity;
    }
    // Takes the entities out of the render context without destroying them. Clearing the list
    // keeps a later call from removing the same ones again.
    void DetachAll() {
        for (ZM3dEntity *entity : m_Attached)
            m_RenderContext->RemoveObject(entity);
        m_Attached.clear();
    }
    // One bone holds every vertex of the entity's mesh where it is.
    static void Skin(ZM3dEntity *iEntity, ZM3dEntity *iBone) {
        ZMSkin *skin = iEntity->CreateSkin();
        // The entity's rest matrix and the bone's inverse are both taken from the current pose, so
        // as long as neither moves the skin leaves the vertices in place. The entity must
        // therefore be positioned before this is called.
        skin->SetRestMatrix(iEntity->GetWorldMatrix());
        skin->ResizeBones(1);
        skin->Bone(0)->SetEntity(iBone);
        YxMatrix inverse;
        Yx3DInverseMatrix(inverse, iBone->GetWorldMatrix());
        skin->Bone(0)->SetRestInverse(inverse);
        // The skin needs one entry per mesh vertex, so the mesh must already be set on the entity.
        skin->ResizeVertices(iEntity->GetCurrentMesh()->GetVertexCount());
        for (int v = 0; v < skin->VertexCount(); ++v) {
            // The influence slot has to exist before index 0 is filled; a single weight of 1 gives
            // the bone full control.
            skin->Vertex(v)->ResizeInfluences(1);
            skin->Vertex(v)->SetInfluenceBone(0, 0);
            skin->Vertex(v)->SetInfluenceWeight(0, 1.0f);
        }
    }
    ZMRenderStats Frame(ZMDWORD iOptions = ZM_RENDER_USECURRENTSETTINGS) {
        // EXPECT is used because gtest's ASSERT macros cannot appear in a function that returns a
        // value.
        EXPECT_EQ(m_RenderContext->Render(iOptions), ZMERR_OK);
        ZMRenderStats stats;
        m_RenderContext->GetStats(&stats);
        return stats;
    }

    std::vector<ZM3dEntity *> m_Attached;
};

TEST_F(RenderStatisticsGL, EachFrameCountsWhatItDrew) {
    struct Case {
        const char *what;
        int quads;
        bool lines, points;
        DWORD faces, lineCount, pointCount, vertices, objects;
    };
    // Vertices add up over the meshes: a quad and a line mesh give 4 + 3 = 7. Points drawn by the
    // callback belong to no entity, so they count 0 objects. The empty case comes last and would
    // show counts carried over from earlier frames.
    const Case cases[] = {
        {"one quad", 1, false, false, 2, 0, 0, 4, 1},
        {"two quads", 2, false, false, 4, 0, 0, 8, 2},
        {"a quad and a line mesh", 1, true, false, 2, 2, 0, 7, 2},
        {"points of the render context", 0, false, true, 0, 0, kPoints, kPoints, 0},
        {"nothing", 0, false, false, 0, 0, 0, 0, 0},
    };
    ZMCallbackRecord &preRender = m_RenderContext->GetRenderCallBacks();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Two quads land at x = -0.75 and 0.75, side by side.
        for (int i = 0; i < c.quads; ++i)
            Quad("Quad", 1.5f * float(i) - 0.75f);
        if (c.lines)
            Lines("Lines");
        if (c.points)
            preRender.AddPreCallBack(DrawPoints, nullptr, 0, Manager());
        const ZMRenderStats stats = Frame();
        EXPECT_EQ(stats.Drawn.Triangles, c.faces);
        EXPECT_EQ(stats.Drawn.Lines, c.lineCount);
        EXPECT_EQ(stats.Drawn.Points, c.pointCount);
        EXPECT_EQ(stats.Drawn.Vertices, c.vertices);
        EXPECT_EQ(stats.ObjectsDrawn, c.objects);
        DetachAll();
        // Runs for each case, whether or not the callback was added. If it stayed registered, the
        // "nothing" case would count five points.
        preRender.RemovePreCallBack(DrawPoints, nullptr);
    }
}

TEST_F(RenderStatisticsGL, TheSceneTimingSlotsAreWrittenAndStartAfreshEachRender) {
    // One scene feeds several slots: this quad has the slow callback, while the second is flagged
    // to render last and is skinned.
    Quad("Batched", -0.75f)->AttachPreRenderCallBack(SpendAMillisecond, nullptr);
    ZM3dEntity *last = Quad("Last", 0.75f);
    last->ModifyMoveableFlags(YX_MOVEABLE_RENDERLAST, 0);
    auto *bone = static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DENTITY, "Bone"));
    Skin(last, bone);
    ZMRenderStats stats = Frame();
    EXPECT_GT(stats.BatchTimes[ZM2_3D::ZM_STATS_BATCHTIME], 0.0f);
    EXPECT_GT(stats.BatchTimes[ZM2_3D::ZM_STATS_SKINNINGTIME], 0.0f);
    EXPECT_GT(stats.BatchTimes[ZM2_3D::ZM_STATS_TRANSPARENTTIME], 0.0f);
    EXPECT_GT(stats.BatchTimes[ZM2_3D::ZM_STATS_RENDERCALLBACKTIME], 0.0f);
    // The bone is not counted, since it was never added to the render context.
    EXPECT_EQ(stats.ObjectsDrawn, 2u);

    // Without the skinned entity and the callbacks their slots stay empty.
    DetachAll();
    Quad("Plain", 0.0f);
    stats = Frame();
    EXPECT_EQ(stats.BatchTimes[ZM2_3D::ZM_STATS_SKINNINGTIME], 0.0f);
    EXPECT_EQ(stats.BatchTimes[ZM2_3D::ZM_STATS_RENDERCALLBACKTIME], 0.0f);
    EXPECT_EQ(stats.ObjectsDrawn, 1u);

    // A render that draws no scene leaves every count and scene time at 0.
    stats = Frame(ZM_RENDER_SKIPDRAWSCENE | ZM_RENDER_CLEARBACK | ZM_RENDER_DOBACKTOFRONT);
    // The plain quad is still attached, so these zeros come from the skipped scene and not from an
    // empty one.
    for (float time : stats.BatchTimes)
        EXPECT_EQ(time, 0.0f);
    EXPECT_EQ(stats.TraversalTime, 0.0f);
    EXPECT_EQ(stats.SceneTime, 0.0f);
    EXPECT_EQ(stats.Drawn.Triangles, 0u);
    EXPECT_EQ(stats.Drawn.Vertices, 0u);
    EXPECT_EQ(stats.ObjectsDrawn, 0u);
    // Presenting lies outside the scene timings, so this time is only required not to be negative.
    EXPECT_GE(stats.PresentTime, 0.0f);
}

} // namespace
