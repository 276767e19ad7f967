/*
 * Tests how render contexts turn client points into view space, how they work with their manager
 * on settings, events and loads, and how they behave on deletion, dependency copying and clearing.
 * The suites are aliases of one recording fixture, so they share its helpers: Create makes a
 * context and m_Log holds the rasterizer calls. Tests that count those calls clear the log once
 * their set-up is done, so that only the step under test is counted. Project maps view space back
 * to client space, which lets the first test check ScreenToViewpoint by a round trip.
 */
#include "engine/core/ZMContext.h"
#include "engine/core/ZMDependencyContext.h"
#include "engine/core/ZMVariableManager.h"
#include "rasterizers/common/ZMRasterizer.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/tests/ZMRenderContextFixture.h"
#include "render/entities/ZM2dEntity.h"

#include <cmath>

using RenderContext = ZM2_3D::ZMRenderContext;
using RenderContextViewpoint = RecordedRenderContextTest;

namespace {

// Where the projection puts a point of view space, in client coordinates.
Yx2DVector Project(const YxMatrix &iProjection, const YxViewportParams &iViewport, const YxVector &iPoint) {
    // The point is a row vector with w taken as 1, so row 3 of the matrix is added unscaled.
    float clip[4];
    for (int c = 0; c < 4; ++c)
        clip[c] = iPoint.x * iProjection[0][c] + iPoint.y * iProjection[1][c] + iPoint.z * iProjection[2][c] +
                  iProjection[3][c];
    const float x = clip[0] / clip[3], y = clip[1] / clip[3];
    // Clip y points up while client y points down, hence 1 - y. With a viewport at 10, 5 of 60 by
    // 40, clip point 0, 0 lands on 40, 25.
    return Yx2DVector(float(iViewport.X) + (x + 1.0f) * 0.5f * float(iViewport.Width),
                      float(iViewport.Y) + (1.0f - y) * 0.5f * float(iViewport.Height));
}

} // namespace

TEST_F(RenderContextViewpoint, PointsOfTheViewportComeBackToThemselvesThroughTheProjection) {
    RenderContext *context = Create();
    ASSERT_NE(context, nullptr);
    // Off the origin and not square, so a dropped offset or a swapped width and height would show
    // in the results.
    context->SetViewRect(YxRect(10.0f, 5.0f, 70.0f, 45.0f));
    const Yx2DVector points[] = {{10.0f, 5.0f}, {70.0f, 45.0f}, {10.0f, 45.0f}, {22.0f, 9.0f}};
    for (BOOL perspective : {TRUE, FALSE}) {
        context->SetPerspective(perspective);
        // Rebuilt after each change of mode, so that the matrix read back below belongs to the
        // mode being tested.
        ASSERT_TRUE(context->UpdateProjection(TRUE));
        YxVector centre;
        // The middle of the view rectangle, (10 + 70) / 2 and (5 + 45) / 2, lies on the view axis
        // in both modes.
        context->ScreenToViewpoint(Yx2DVector(40.0f, 25.0f), &centre);
        EXPECT_NEAR(centre.x, 0.0f, 1e-5f) << perspective;
        EXPECT_NEAR(centre.y, 0.0f, 1e-5f);
        EXPECT_EQ(centre.z, context->GetNearPlane());
        for (const Yx2DVector &point : points) {
            YxVector view;
            context->ScreenToViewpoint(point, &view);
            EXPECT_EQ(view.z, context->GetNearPlane());
            // The near plane point must project back onto the client point it came from, within a
            // thousandth of a pixel for float rounding.
            const Yx2DVector back = Project(context->GetProjection(), context->GetViewportParams(), view);
            EXPECT_NEAR(back.x, point.x, 1e-3f) << perspective << " " << point.x << ", " << point.y;
            EXPECT_NEAR(back.y, point.y, 1e-3f) << perspective << " " << point.x << ", " << point.y;
        }
    }
}

TEST_F(RenderContextViewpoint, ScreenPointsAreTakenIntoTheWindowFirst) {
    RenderContext *context = Create();
    ASSERT_TRUE(context->UpdateProjection(TRUE));
    YxVector fromClient, fromScreen;
    context->ScreenToViewpoint(Yx2DVector(5.0f, 6.0f), &fromClient);
    Yx2DVector screen(5.0f, 6.0f);
    context->ClientToScreen(screen);
    // With the window at the origin both coordinate systems would agree, and the test would pass
    // even if the TRUE argument below had no effect.
    ASSERT_NE(screen.x, 5.0f) << "the window is not at the origin";
    context->ScreenToViewpoint(screen, &fromScreen, TRUE);
    EXPECT_FLOAT_EQ(fromScreen.x, fromClient.x);
    EXPECT_FLOAT_EQ(fromScreen.y, fromClient.y);

    YxVector untouched(7.0f, 7.0f, 7.0f);
    // Without a rasterizer context the output is left as it was, so a caller cannot count on it
    // being written.
    Uncreated()->ScreenToViewpoint(Yx2DVector(1.0f, 1.0f), &untouched);
    EXPECT_EQ(untouched.x, 7.0f) << "nothing without a rasterizer context";
}

using RenderManagerContexts = RecordedRenderContextTest;

TEST_F(RenderManagerContexts, TheAntialiasSettingRecreatesOnlyDirectXContexts) {
    // The fixture is restarted with two drivers; the index given to Create then picks DX as 0 and
    // GL as 1.
    TearDown();
    Start({Driver("DX", kDirectX), Driver("GL", kOpenGL)});
    RenderContext *directX = Create(0);
    RenderContext *openGL = Create(1);
    ASSERT_NE(directX, nullptr);
    ASSERT_NE(openGL, nullptr);
    // Kept to compare addresses later: the same pointer means that the OpenGL context was not
    // recreated.
    ZMRasterizerContext *glRaster = openGL->GetRasterizerContext();
    m_Log.Clear();
    Context().GetVariableManager()->SetValue("ZM2_3D/Antialias", 4);
    EXPECT_EQ(m_Log.Count("Create"), 1);
    // The rasterizer context is fetched anew, since the change of setting has replaced the one
    // held before.
    EXPECT_EQ(directX->GetRasterizerContext()->m_Antialias, 4u);
    EXPECT_EQ(directX->GetDriverIndex(), 0);
    EXPECT_EQ(openGL->GetRasterizerContext(), glRaster);
    EXPECT_EQ(glRaster->m_Antialias, 0u);
    // The log is not cleared in between, so a count still at 1 means that setting an equal value
    // recreates nothing.
    Context().GetVariableManager()->SetValue("ZM2_3D/Antialias", 4);
    EXPECT_EQ(m_Log.Count("Create"), 1) << "the same value again";
}

TEST_F(RenderManagerContexts, RasterizerEventsReachTheManagersWithTheirRenderContext) {
    ZMManagerCallLog &calls = m_ManagerCalls;
    auto *recorder = new ZMRecordingManager(&Context(), ZMGUID(0xE7, 0xE8), "Events",
                                            ZM_MANAGER_ONRASTERIZEREVENT, &calls);
    Context().RegisterNewManager(recorder);
    RenderContext *context = Create();
    ASSERT_NE(context, nullptr);
    calls.Clear();
    Manager()->GetRasterizer(0)->RaiseEvent(context->GetRasterizerContext(), 7);
    // An event without a rasterizer context has no render context to pass on and reaches no
    // manager, so one call is expected from two events.
    Manager()->GetRasterizer(0)->RaiseEvent(nullptr, 8);
    ASSERT_EQ(calls.GetCalls().size(), 1u);
    EXPECT_EQ(calls.GetCalls()[0].args[0], 7u);
    // The static_cast comes first because the two class types may place the same object at
    // different addresses, and the recorded argument is a bare address.
    EXPECT_EQ(calls.GetCalls()[0].args[1],
              reinterpret_cast<uintptr_t>(static_cast<ZMRenderContext *>(context)));
}

TEST_F(RenderManagerContexts, AContextIsFoundFromAPointOfItsWindowBordersIncluded) {
    RenderContext *context = Create();
    YxRect window;
    YxGetWindowRect(m_Window, window);
    EXPECT_EQ(Manager()->GetRenderContextFromPoint(int(window.left), int(window.top)), context);
    // The right and bottom edges count as inside, unlike in a half-open rectangle; one pixel
    // further right finds nothing.
    EXPECT_EQ(Manager()->GetRenderContextFromPoint(int(window.right), int(window.bottom)), context);
    EXPECT_EQ(Manager()->GetRenderContextFromPoint(int(window.right) + 1, int(window.top)), nullptr);
}

TEST_F(RenderManagerContexts, ALoadMakesEveryContextRebuildItsProjection) {
    RenderContext *context = Create();
    ASSERT_TRUE(context->UpdateProjection(TRUE));
    m_Log.Clear();
    // FALSE rebuilds only a projection that has become invalid, so this call sends no matrix.
    // PostLoad below invalidates it, and the same call then sends one.
    context->UpdateProjection(FALSE);
    EXPECT_EQ(m_Log.Count("SetTransformMatrix"), 0) << "still valid";
    Manager()->PostLoad();
    context->UpdateProjection(FALSE);
    EXPECT_EQ(m_Log.Count("SetTransformMatrix"), 1);
}

using RenderContextObject = RecordedRenderContextTest;

TEST_F(RenderContextObject, UsedObjectsAreTheAttachedEntitiesCamerasAndLights) {
    RenderContext *context = Create();
    ZMCamera *camera = NewCamera();
    ZMCamera *other = NewCamera();
    context->AddObject(camera);
    EXPECT_TRUE(context->IsObjectUsed(camera, ZMCID_CAMERA));
    EXPECT_FALSE(context->IsObjectUsed(other, ZMCID_CAMERA));
    EXPECT_FALSE(context->IsObjectUsed(camera, ZMCID_MATERIAL)) << "asked about another class";
    // PreDelete drops the attachments, after which the camera is neither used nor attached.
    context->PreDelete();
    EXPECT_FALSE(context->IsObjectUsed(camera, ZMCID_CAMERA));
    EXPECT_FALSE(context->IsObjectAttached(camera));
}

TEST_F(RenderContextObject, MemoryGrowsWithTheDrawPrimitiveStructure) {
    RenderContext *context = Create();
    const int before = context->GetMemoryOccupation();
    EXPECT_GT(before, int(sizeof(RenderContext)));
    context->GetDrawPrimitiveStructure(YXVD_POSITIONS, 1000);
    // 1000 positions of 16 bytes each add at least 16000 bytes to the figure.
    EXPECT_GT(context->GetMemoryOccupation(), before + 1000 * 16);
}

TEST_F(RenderContextObject, CollectingDependenciesTakesTheScene) {
    RenderContext *context = Create();
    ZMCamera *camera = NewCamera();
    context->AddObject(camera);
    for (int mode : {int(ZM_DEPENDENCIES_COLLECT), int(ZM_DEPENDENCIES_COPY)}) {
        // A new dependency context for each mode, so that nothing collected in the first pass is
        // still found in the second.
        ZMDependencyContext dependencies(&Context());
        dependencies.m_Mode = mode;
        EXPECT_EQ(context->PrepareCopyDependencies(dependencies), ZMERR_OK);
        const bool collect = mode == ZM_DEPENDENCIES_COLLECT;
        // Copy mode also returns ZMERR_OK but collects none of these objects.
        EXPECT_EQ(bool(dependencies.IsCollected(camera->GetID())), collect) << mode;
        EXPECT_EQ(bool(dependencies.IsCollected(context->GetBackgroundMaterial()->GetID())), collect);
        EXPECT_EQ(bool(dependencies.IsCollected(Manager()->Get2dRootBack()->GetID())), collect);
        EXPECT_EQ(bool(dependencies.IsCollected(context->GetViewpoint()->GetID())), collect);
    }
}

TEST_F(RenderManagerContexts, ClearingTheCompositionResetsEveryContext) {
    RenderContext *listed = Create();
    RenderContext *unlisted = Create();
    // Taken off the manager's list, yet still expected to be reset: clearing must not rely on that
    // list alone.
    Manager()->RemoveRenderContext(unlisted);
    auto *entity = New<ZM3dEntity>(ZMCID_3DENTITY);
    for (RenderContext *context : {listed, unlisted}) {
        context->AddObject(entity);
        context->SetViewRect(YxRect(4.0f, 4.0f, 20.0f, 20.0f));
    }
    listed->SetRenderOptions(ZM_RENDER_SKIP3D);
    m_Log.Clear();
    Manager()->PreClearAll();
    // The entity was added to both contexts, so an empty mask shows that it has left the unlisted
    // one too.
    EXPECT_EQ(entity->GetRenderContextMask(), 0u);
    EXPECT_EQ(listed->GetRenderOptions(), DWORD(ZM_RENDER_DEFAULTSETTINGS));
    for (RenderContext *context : {listed, unlisted}) {
        YxRect view;
        context->GetViewRect(view);
        EXPECT_EQ(view.left, 0.0f);
        EXPECT_EQ(view.right, float(kWidth));
        EXPECT_EQ(context->GetRasterizerContext()->GetViewport().Width, kWidth);
    }
    // One flush for each of the two contexts.
    EXPECT_EQ(m_Log.Count("FlushObjects"), 2);
    EXPECT_EQ(m_Log.Last("FlushObjects")->args[0], DWORD(ZMRASTERIZER_ALLOBJECTS));
}
