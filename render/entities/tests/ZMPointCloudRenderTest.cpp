/*
 * Renders clouds through a recording rasterizer and judges them by the calls it logged, the vertex
 * buffers it holds and the profile counters in the render settings. The fixture sets up a camera
 * and makes clouds in its view; a frame is a direct call of the cloud's Render. Buffers persist
 * between frames, so several tests render once, change something, clear the log and render again
 * to see what is rewritten. Others cover selections, picking through a screen point, and the
 * deferral of drawing while batches collect.
 */
#include "render/entities/ZMPointCloud.h"

#include "engine/core/ZMContext.h"
#include "engine/testing/render/ZMRecordingRenderContext.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderManager.h"
#include "render/entities/ZMCamera.h"
#include "render/entities/tests/ZMPointCloudTestSupport.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

ZMRecordingDriverScript Driver() {
    ZMRecordingDriverScript driver;
    // The driver reports 65535 as its highest vertex index, the most that 16 bits can hold.
    driver.caps3D.MaxIndexValue = 0xFFFF;
    return driver;
}

class CloudRender : public ::testing::Test {
protected:
    // The engine in m_Render is built before the body runs, so the context is ready for the
    // camera. The camera is given no position, and the picking test treats the origin as the eye.
    CloudRender() : m_Render(Driver()) {
        ZMCamera *camera = static_cast<ZMCamera *>(Context().CreateObject(ZMCID_CAMERA, "Eye"));
        m_Render.RenderContext()->AddObject(camera);
        m_Render.RenderContext()->AttachViewpointToCamera(camera);
    }
    ZMTestContext &Context() { return m_Render.Context(); }
    ZMRenderSettings &Settings() { return m_Render.Manager()->GetSettings(); }
    ZMRasterizerCallLog &Log() { return m_Render.Log(); }
    // Points in front of the camera, inside its view.
    ZM3dPointCloud *Cloud(int iCount, BOOL iColors = FALSE) {
        ZM3dPointCloud *cloud = ZMNewTestCloud(Context());
        std::vector<YxVector> points = ZMRandomPoints(iCount, -1.0f, 1.0f);
        // Moves the points from -1 to 1 in depth to between 19 and 21, so the whole cloud lies
        // ahead of the eye.
        for (YxVector &p : points)
            p.z += 20.0f;
        std::vector<ZMDWORD> colors(iCount, 0xFF102030);
        YxVector precision(0, 0, 0);
        EXPECT_TRUE(cloud->CreateFromPoints(iCount, points.data(), nullptr, iColors ? colors.data() : nullptr,
                                            nullptr, precision));
        return cloud;
    }
    void Frame(ZM3dPointCloud *iCloud) {
        iCloud->ModifyMoveableFlags(YX_MOVEABLE_EXTENTSUPTODATE, 0);
        iCloud->Render(m_Render.RenderContext(), 0);
    }
    // The vertex buffers created since the log was cleared, by their capacity.
    std::vector<DWORD> CreatedCapacities() {
        // Looking a buffer up is logged too: the indices are taken first.
        std::vector<DWORD> indices, capacities;
        // Type 4 with a non-zero result is a vertex buffer that was really created. Looking it up
        // inside this loop would add calls to the very list being walked.
        for (const ZMRasterizerCall &call : Log().GetCalls())
            if (call.name == "CreateObject" && call.args[1] == 4 && call.result)
                indices.push_back(call.args[0]);
        for (DWORD index : indices)
            if (ZMVertexBufferDesc *desc = m_Render.Rasterizer()->GetVertexBufferData(index))
                capacities.push_back(desc->MaxVertexCount);
        return capacities;
    }

    ZMRecordingRenderContext m_Render;
};

} // namespace

TEST_F(CloudRender, BuffersHoldAtLeastTheMinimumVertexLimit) {
    // 1000 is below the minimum, so buffers are sized for up to 8192 vertices instead. 30000
    // points then need several buffers, and none may go above that limit.
    Settings().VerticesPerVB = 1000;
    ZM3dPointCloud *cloud = Cloud(30000);
    Frame(cloud);
    const std::vector<DWORD> capacities = CreatedCapacities();
    ASSERT_FALSE(capacities.empty());
    DWORD largest = 0;
    for (DWORD capacity : capacities) {
        EXPECT_LE(capacity, 8192u);
        largest = std::max(largest, capacity);
    }
    EXPECT_GT(largest, 1000u) << "the setting is raised to 8192";
    EXPECT_EQ(Settings().ProfCountPoints, 30000);
    EXPECT_EQ(Settings().ProfCountPointsDrawn, 30000) << "the whole cloud is in view";
}

TEST_F(CloudRender, FivePointsHaveNoCoarsestLevel) {
    ZM3dPointCloud *cloud = Cloud(5);
    // Each level is half the one before, rounded down: 5, 2, 1, 0. A level with no points must not
    // get vertices or a draw call of its own.
    const int lods[4] = {5, 2, 1, 0};
    for (int lod = 0; lod < 4; ++lod)
        EXPECT_EQ(cloud->GetLODPointCount(lod), lods[lod]);
    Frame(cloud);
    EXPECT_EQ(Log().Count("DrawPrimitiveVB"), 1);
    EXPECT_EQ(Settings().ProfCountPointsDrawn, 5);
    // A position is three floats, 12 bytes, so the total is 60. Neither colours nor copies for the
    // coarser levels are counted in it.
    EXPECT_EQ(Settings().ProfMemVideoMem, 5 * 12) << "five positions";
    for (ZMDWORD i = 0; i < cloud->GetVertexBufferCount(); ++i)
        EXPECT_EQ(cloud->GetVBRecord(i).Levels[3].VertexCount, 0);
}

TEST_F(CloudRender, AZeroBudgetFillsTheCoarseLevelAndOneBufferAFrame) {
    // With no time to spend, a frame still has to make progress: it writes one level 0 buffer, so
    // the cloud completes over several frames instead of never.
    Settings().MaxTimeToFillVB = 0.0f;
    Settings().VerticesPerVB = 8192;
    // 40000 points at 8192 per buffer need at least 5 buffers for level 0. Level 3 has 40000 / 8 =
    // 5000 points and fits in one.
    ZM3dPointCloud *cloud = Cloud(40000);
    std::vector<int> locks;
    std::vector<int> drawn;
    // There must be more frames than level 0 buffers, because the checks below also look at the
    // frame after the last buffer was written.
    for (int frame = 0; frame < 12; ++frame) {
        // Cleared each time so that the lock counts belong to a single frame.
        Log().Clear();
        Frame(cloud);
        locks.push_back(Log().Count("LockVertexBuffer"));
        drawn.push_back(Settings().ProfCountPointsDrawn);
    }
    int levelZeroBuffers = 0;
    for (ZMDWORD i = 0; i < cloud->GetVertexBufferCount(); ++i)
        levelZeroBuffers += cloud->GetVBRecord(i).Levels[0].VertexCount > 0;
    ASSERT_GE(levelZeroBuffers, 5);
    EXPECT_EQ(locks[0], 2) << "all of level 3 (one buffer) and one buffer of level 0";
    for (int frame = 1; frame < levelZeroBuffers; ++frame)
        EXPECT_EQ(locks[frame], 1) << "frame " << frame;
    EXPECT_EQ(locks[levelZeroBuffers], 0) << "everything written";
    // More than 5000 because the first frame draws the coarse level and also the level 0 buffer it
    // has just written.
    EXPECT_GT(drawn[0], 5000) << "the coarse level stands in for the buffers not yet written";
    EXPECT_EQ(drawn[levelZeroBuffers], 40000);
}

TEST_F(CloudRender, AHiddenMainCloudDrawsOnlyItsSelections) {
    ZM3dPointCloud *cloud = Cloud(2000);
    CloudSelection *selection = cloud->CreateSelection(XString("Near"), 500);
    const int picked = cloud->SelectSphere(YxSphere(YxVector(0, 0, 20), 0.5f), selection);
    ASSERT_GT(picked, 0);
    cloud->ShowMainCloud(FALSE);
    Frame(cloud);
    ASSERT_EQ(Log().Count("DrawPrimitiveVB"), 1);
    // The single draw must cover exactly the picked points. They do not count as drawn points of
    // the cloud, so that counter stays at 0.
    EXPECT_EQ(Log().Last("DrawPrimitiveVB")->args[3], DWORD(picked));
    EXPECT_EQ(selection->GetVertexBufferCount(), 1);
    EXPECT_EQ(Settings().ProfCountPointsDrawn, 0);
}

// Draw mode 2 draws the selection's mesh once at each entry, at most 10000.
TEST_F(CloudRender, ASelectionInMeshModeDrawsItsMeshAtEachEntry) {
    ZMMesh *mesh = static_cast<ZMMesh *>(Context().CreateObject(ZMCID_MESH, "Marker"));
    mesh->SetVertexCount(3);
    for (int k = 0; k < 3; ++k) {
        const YxVector corner(k == 1 ? 0.1f : 0.0f, k == 2 ? 0.1f : 0.0f, 0.0f);
        mesh->SetVertexPosition(k, &corner);
    }
    mesh->SetFaceCount(1);
    mesh->SetFaceVertexIndex(0, 0, 1, 2);
    ZM3dPointCloud *cloud = Cloud(2000);
    CloudSelection *selection = cloud->CreateSelection(XString("Marked"), 500);
    const int picked = cloud->SelectSphere(YxSphere(YxVector(0, 0, 20), 0.3f), selection);
    ASSERT_GT(picked, 0);
    selection->SetDrawMode(2);
    selection->SetDisplayMesh(mesh);
    // With the main cloud hidden, the draws counted below come from the selection alone.
    cloud->ShowMainCloud(FALSE);
    Frame(cloud);
    EXPECT_EQ(Log().Count("DrawPrimitiveSubVBIB"), picked);
    // Each draw follows the world matrix of its entry, a translation to it.
    std::vector<YxVector> drawnAt;
    // Holds the translation of the latest world matrix, found in its fourth row. A draw uses
    // whichever matrix was set last, so replaying the log in order pairs each draw with its place.
    YxVector current;
    for (const ZMRasterizerCall &call : Log().GetCalls()) {
        if (call.name == "SetTransformMatrix" && call.args[0] == YXTRANSFORM_WORLD)
            current = YxVector(call.matrix[3][0], call.matrix[3][1], call.matrix[3][2]);
        else if (call.name == "DrawPrimitiveSubVBIB")
            drawnAt.push_back(current);
    }
    ASSERT_EQ(drawnAt.size(), size_t(picked));
    for (int i = 0; i < picked; ++i) {
        YxVector world;
        // Entries are kept in the cloud's own space, so they are brought to world space before the
        // comparison. The draws must also follow the order of the entries.
        cloud->Transform(&world, &selection->GetPointPosition(i));
        EXPECT_LT((drawnAt[i] - world).Magnitude(), 1e-4f) << "entry " << i;
    }
}

TEST_F(CloudRender, MaterialColourRewritesTheColoursAndKeepsThePositions) {
    ZM3dPointCloud *cloud = Cloud(100, TRUE);
    Frame(cloud);
    Frame(cloud);
    ASSERT_EQ(cloud->GetVertexBufferCount(), 1u);
    const DWORD buffer = cloud->GetVBRecord(0).Levels[0].VertexBuffer;
    ZMVertexBufferDesc *desc = m_Render.Rasterizer()->GetVertexBufferData(buffer);
    ASSERT_NE(desc, nullptr);
    // 12 bytes of position followed by 4 of colour, which is why the colour is read at offset 12.
    ASSERT_EQ(desc->VertexSize, 16u);
    ZMDWORD colour;
    std::memcpy(&colour, desc->Memory + 12, 4);
    // 5-6-5 keeps the top 5, 6 and 5 bits of red, green and blue. In 0x10, 0x20 and 0x30 the lower
    // bits are already zero, so the mask leaves 0xFF102030 as it was.
    EXPECT_EQ(colour, 0xFF102030u & 0xFFF8FCF8u) << "the 5-6-5 colour expanded";
    // A copy, because the next frame writes into the same memory. The descriptor is used again
    // after that frame, so the buffer has to be rewritten in place, not replaced.
    std::vector<BYTE> positions(desc->Memory, desc->Memory + 12);

    ZMMaterial *material = static_cast<ZMMaterial *>(Context().CreateObject(ZMCID_MATERIAL, "Tint"));
    material->SetDiffuse(YxColor(1.0f, 0.0f, 0.0f, 1.0f));
    cloud->SetGlobalMaterial(material);
    cloud->UseMaterialColor(TRUE);
    Log().Clear();
    Frame(cloud);
    // 100 points give levels of 100, 50, 25 and 12, so level 3 is not empty and has colours of its
    // own to rewrite.
    EXPECT_EQ(Log().Count("LockVertexBuffer"), 2) << "the buffers of levels 0 and 3, once each";
    std::memcpy(&colour, desc->Memory + 12, 4);
    EXPECT_EQ(colour, 0xFFFF0000u);
    EXPECT_EQ(std::vector<BYTE>(desc->Memory, desc->Memory + 12), positions);
}

TEST_F(CloudRender, StatesFollowTheCloudsSettings) {
    ZM3dPointCloud *cloud = Cloud(50);
    cloud->SetClipPlaneCount(2);
    Frame(cloud);
    // Read after the frame, so these are the values left behind. Indexing the map gives 0 for a
    // state that was never set, so a 0 here means off or untouched. The two SetUserClipPlane calls
    // show that the planes were in use during the draw.
    std::map<DWORD, DWORD> states = m_Render.RenderStates();
    EXPECT_EQ(states[137], 0u) << "no lighting without normals";
    EXPECT_EQ(states[136], 1u);
    EXPECT_EQ(states[23], 4u);
    EXPECT_EQ(states[156], 0u) << "no point sprites";
    EXPECT_EQ(states[152], 0u) << "clip planes off again after the draw";
    EXPECT_EQ(Log().Count("SetUserClipPlane"), 2);
}

TEST_F(CloudRender, AScreenPointPicksTheNearestPointOnItsRay) {
    ZM3dPointCloud *cloud = Cloud(300);
    cloud->SetPickingPrecision(0.05f);
    // The projection must be current before points are turned into screen positions, and the pick
    // turns them back into rays with it.
    ASSERT_TRUE(m_Render.RenderContext()->UpdateProjection(TRUE));
    const std::vector<ZMStoredPoint> stored = ZMStoredPoints(cloud);
    CloudSelection *selection = cloud->CreateSelection(XString("Pick"), 10);
    int checked = 0;
    for (size_t i = 0; i < stored.size(); i += 29) {
        YxVector screen;
        m_Render.RenderContext()->Transform(&screen, &stored[i].position);
        ASSERT_EQ(cloud->SelectPoint(m_Render.RenderContext(), Yx2DVector(screen.x, screen.y), selection), 1);
        // The scan: the points within the precision of the ray from the eye
        // through the target, the closest to the eye first. A point about as
        // far from the ray as the precision makes the target ambiguous.
        const YxVector direction = Normalize(stored[i].position);
        int best = -1;
        float nearest = 1e20f;
        bool ambiguous = false;
        for (const ZMStoredPoint &p : stored) {
            // The length of the point's projection on the ray; taking that part away leaves the
            // perpendicular offset. For direction (0, 0, 1) and the point (0.03, 0, 20), along is
            // 20 and the offset 0.03, which is within 0.05.
            const float along =
                p.position.x * direction.x + p.position.y * direction.y + p.position.z * direction.z;
            const YxVector off = p.position - direction * along;
            const float offset = std::sqrt(off.x * off.x + off.y * off.y + off.z * off.z);
            // Offsets between 0.045 and 0.055 could fall either way through rounding, so such a
            // target is skipped rather than judged.
            ambiguous = ambiguous || std::fabs(offset - 0.05f) < 0.005f;
            // The squared distance to the eye. It orders points just as the distance would, so no
            // root is needed.
            const float eye =
                p.position.x * p.position.x + p.position.y * p.position.y + p.position.z * p.position.z;
            if (offset < 0.05f && eye < nearest) {
                nearest = eye;
                best = p.index;
            }
        }
        if (ambiguous)
            continue;
        ++checked;
        EXPECT_EQ(selection->GetPointOriginalIndex(0), best) << "target " << stored[i].index;
    }
    // Step 29 over 300 points tries 11 targets; at least 5 must remain after the ambiguous ones
    // are skipped, or the test would prove little.
    EXPECT_GE(checked, 5);
    EXPECT_EQ(selection->GetLastQuery(), CLOUDQUERY_POINT);
}

TEST_F(CloudRender, WhileBatchesCollectTheCloudWaitsForItsPriorityGroup) {
    ZM3dPointCloud *cloud = Cloud(2000);
    cloud->SetZOrder(3);
    ZM2_3D::ZMRenderContext *context = m_Render.RenderContext();
    ZMRenderBatchList &batches = context->GetBatchList();
    // From here until Draw, rendering the cloud only registers it with a group. The log is cleared
    // after this call so that the counts cover the traversal and the group's draw.
    batches.Begin(context);
    Log().Clear();
    Frame(cloud);
    EXPECT_EQ(Log().Count("DrawPrimitiveVB"), 0) << "nothing drawn during the traversal";
    ASSERT_EQ(batches.GetGroupCount(), 1);
    // The Z order of 3 shows up in the key, 10000 + 3, and the group holds the cloud itself as an
    // object to render later.
    EXPECT_EQ(batches.GetGroup(0)->GetKey(), 10003u);
    ASSERT_EQ(batches.GetGroup(0)->GetDirectObjects().Size(), 1);
    EXPECT_EQ(batches.GetGroup(0)->GetDirectObjects()[0], cloud);
    batches.Draw(context);
    EXPECT_GT(Log().Count("DrawPrimitiveVB"), 0) << "drawn with its group";
}
