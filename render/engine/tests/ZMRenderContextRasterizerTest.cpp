/*
 * Checks how a render context hands its work to the rasterizer context beneath it, and which
 * values it keeps for itself. A test takes a context from the fixture, through Create for one with
 * a rasterizer context or Uncreated for one without. It then runs operations and reads either the
 * call log m_Log or the context's own getters. The log keeps growing during a test, so tests that
 * compare exact calls clear it just before the operation they measure.
 */
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/tests/ZMRenderContextFixture.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMLight.h"

#include <functional>
#include <string>

using RenderContext = ZM2_3D::ZMRenderContext;
using RenderContextForwarding = RecordedRenderContextTest;

namespace {

// Sets only the three axis terms, so [3][3] stays 1 and there is no translation: with 2, the point
// (1, 1, 1) becomes (2, 2, 2). Tests recognise the matrix by one diagonal element.
YxMatrix Scaled(float iScale) {
    YxMatrix matrix = YxMatrix::Identity();
    matrix[0][0] = matrix[1][1] = matrix[2][2] = iScale;
    return matrix;
}

// Keeps the arguments of the latest Draw only, so they must be read before the next one. The fixed
// 77 shows whether a caller passed on the result of Draw or answered with something else.
struct CountingObject : ZM2_3D::ZMPrimitiveObject {
    int Draw(ZM3dEntity *iEntity, int iValue, ::ZMRenderContext *iRenderContext) override {
        entity = iEntity;
        value = iValue;
        context = iRenderContext;
        return 77;
    }
    ZM3dEntity *entity = nullptr;
    int value = 0;
    ::ZMRenderContext *context = nullptr;
};

} // namespace

TEST_F(RenderContextForwarding, EachOperationReachesTheRasterizerContextWithItsArguments) {
    RenderContext *context = Create();
    ASSERT_NE(context, nullptr);
    struct Case {
        const char *what;
        std::function<void()> call;
        // The name looked up in the log; a null result from Last means that no such call came.
        const char *received;
        // The matrix itself is not among the logged arguments, so the transform cases are told
        // apart by their index alone.
        std::vector<DWORD> args;
    };
    // The lambdas hold this by reference, so it has to outlive the loop that runs them.
    const YxMatrix matrix = Scaled(2.0f);
    // Arguments may be changed or reordered on the way down: the texture matrix given with 2
    // arrives as 18, a null texture arrives as 0, and SetTextureStageState(5, 2, 1) arrives with
    // the stage first, as {1, 5, 2}.
    const Case cases[] = {
        {"state",
         [&] { context->SetState(YXRENDERSTATE_ZENABLE, 0); },
         "SetRenderState",
         {YXRENDERSTATE_ZENABLE, 0}},
        {"world", [&] { context->SetWorldTransformationMatrix(matrix); }, "SetTransformMatrix", {1}},
        {"view", [&] { context->SetViewTransformationMatrix(matrix); }, "SetTransformMatrix", {2}},
        {"projection",
         [&] { context->SetProjectionTransformationMatrix(matrix); },
         "SetTransformMatrix",
         {3}},
        {"texture matrix", [&] { context->SetTextureMatrix(matrix, 2); }, "SetTransformMatrix", {18}},
        {"untextured stage", [&] { context->SetTexture(nullptr, FALSE, 3); }, "SetTexture", {0, 3}},
        {"stage state", [&] { context->SetTextureStageState(5, 2, 1); }, "SetTextureStageState", {1, 5, 2}},
        {"current", [&] { context->MakeCurrent(); }, "MakeCurrent", {1}},
        {"released", [&] { context->ReleaseCurrent(); }, "MakeCurrent", {0}},
        {"retained", [&] { context->SetRetainedMode(TRUE); }, "SetRetainedMode", {1}},
        {"flush", [&] { context->Flush(); }, "Flush", {}},
        {"restore", [&] { context->RestoreRetainedImage(); }, "RestoreRetainedImage", {}},
    };
    // Several cases wait for the same call name, so the log is cleared for each one. Otherwise a
    // call that never came would be hidden behind the entry of an earlier case.
    for (const Case &c : cases) {
        m_Log.Clear();
        c.call();
        const ZMRasterizerCall *call = m_Log.Last(c.received);
        ASSERT_NE(call, nullptr) << c.what;
        EXPECT_EQ(call->args, c.args) << c.what;
    }
    // The context also keeps its own copy of what it forwards. A state set to 0 and a state never
    // set both read as 0, which is why the fog colour is then given a value other than zero.
    EXPECT_EQ(context->GetWorldTransformationMatrix()[0][0], 2.0f);
    EXPECT_EQ(context->GetProjectionTransformationMatrix()[1][1], 2.0f);
    EXPECT_EQ(context->GetState(YXRENDERSTATE_ZENABLE), 0u);
    EXPECT_EQ(context->GetState(YXRENDERSTATE_FOGCOLOR), 0u) << "never set";
    context->SetState(YXRENDERSTATE_FOGCOLOR, 0xFF00FFu);
    EXPECT_EQ(context->GetState(YXRENDERSTATE_FOGCOLOR), 0xFF00FFu);
}

// An uncreated context must answer each of these calls with FALSE, zero or null and still report
// an identity world matrix.
TEST_F(RenderContextForwarding, WithoutARasterizerContextNothingIsDone) {
    RenderContext *context = Uncreated();
    EXPECT_FALSE(context->SetState(YXRENDERSTATE_ZENABLE, 1));
    EXPECT_EQ(context->GetState(YXRENDERSTATE_ZENABLE), 0u);
    EXPECT_FALSE(context->MakeCurrent());
    EXPECT_FALSE(context->Flush());
    EXPECT_EQ(context->GetSurfacesVideoMemoryOccupation(nullptr, nullptr, nullptr, nullptr), 0.0f);
    YxImageDesc image;
    EXPECT_EQ(context->CopyToMemoryBuffer(nullptr, YXBUFFER_BACKBUFFER, image), 0);
    EXPECT_EQ(context->GetRasterizerImplementationData(), nullptr);
    EXPECT_EQ(context->GetWorldTransformationMatrix()[0][0], 1.0f);
    // This call gives no result to look at, so the empty log is the evidence that it did nothing.
    context->SetupViewTransforms();
    EXPECT_EQ(m_Log.Count("SetTransformMatrix"), 0);
}

// The context stores planes 0 to 5. A higher index cannot be read back, yet setting it still
// reaches the rasterizer, so planes 5 and 7 make two calls.
TEST_F(RenderContextForwarding, UserClipPlanesBelowSixAreKept) {
    RenderContext *context = Create();
    const YxVector4 plane(1.0f, 2.0f, 3.0f, 4.0f);
    context->SetUserClipPlane(5, plane);
    YxVector4 back;
    ASSERT_TRUE(context->GetUserClipPlane(5, back));
    EXPECT_EQ(back.z, 3.0f);
    // Plane 0 was never set and is still read with success: the result tells that the index is in
    // range, not that a plane was given.
    ASSERT_TRUE(context->GetUserClipPlane(0, back));
    EXPECT_EQ(back.x, 0.0f) << "planes start at 0";
    EXPECT_FALSE(context->GetUserClipPlane(6, back));
    context->SetUserClipPlane(7, plane);
    EXPECT_EQ(m_Log.Count("SetUserClipPlane"), 2) << "the rasterizer gets every plane";
}

TEST_F(RenderContextForwarding, SetViewportLeavesTheContextsOwnViewport) {
    RenderContext *context = Create();
    // The edges become whole pixels by rounding to the nearest, 2.4 to 2 and 3.6 to 4, and the
    // size comes out as 12.4 - 2.4 = 10 by 23.6 - 3.6 = 20.
    context->SetViewport(YxRect(2.4f, 3.6f, 12.4f, 23.6f));
    const YxViewportParams &raster = context->GetRasterizerContext()->GetViewport();
    EXPECT_EQ(raster.X, 2);
    EXPECT_EQ(raster.Y, 4);
    EXPECT_EQ(raster.Width, 10);
    EXPECT_EQ(raster.Height, 20);
    EXPECT_EQ(context->GetViewportParams().Width, kWidth);
}

TEST_F(RenderContextForwarding, TransformGoesThroughTheEntitysWorldMatrix) {
    RenderContext *context = Create();
    // In a parallel projection depth does not shift a point on the screen, and the untransformed
    // origin at depth 0 needs no division by its depth.
    context->SetPerspective(FALSE);
    ASSERT_TRUE(context->UpdateProjection(TRUE));
    auto *entity = New<ZM3dEntity>(ZMCID_3DENTITY);
    YxMatrix world = YxMatrix::Identity();
    // Row 3 holds the translation, so the entity moves along z only and its origin stays on the
    // view axis.
    world[3][2] = 10.0f;
    entity->SetWorldMatrix(world);
    const YxVector origin(0.0f, 0.0f, 0.0f);
    YxVector screen;
    context->Transform(&screen, &origin, entity);
    EXPECT_FLOAT_EQ(screen.x, kWidth * 0.5f) << "the centre of the view";
    EXPECT_FLOAT_EQ(screen.y, kHeight * 0.5f);
    YxVector fromWorld;
    // Without an entity the point is taken as world coordinates, at depth 0 instead of 10.
    context->Transform(&fromWorld, &origin, nullptr);
    EXPECT_NE(screen.z, fromWorld.z) << "the entity's depth moved the point";
}

TEST_F(RenderContextForwarding, SetupViewTransformsSeesFromTheViewpoint) {
    RenderContext *context = Create();
    YxMatrix place = YxMatrix::Identity();
    // The view matrix is the inverse of the viewpoint's placement, so a viewpoint at x = 5 gives a
    // view translation of -5.
    place[3][0] = 5.0f;
    context->GetViewpoint()->SetWorldMatrix(place);
    context->SetAmbientLight(0xFF102030u);
    context->SetupViewTransforms();
    EXPECT_EQ(context->GetViewTransformationMatrix()[3][0], -5.0f);
    EXPECT_EQ(context->GetWorldTransformationMatrix()[3][0], 0.0f);
    EXPECT_EQ(context->GetState(YXRENDERSTATE_AMBIENT), 0xFF102030u);
}

// Without an entity the result is that of Draw, 77; with one, the result of Draw is dropped and
// the entity's flags are returned. The entity's world matrix is still set in the context after the
// call.
TEST_F(RenderContextForwarding, DrawPrimitiveObjectAnswersTheEntityFlagsWhenGivenOne) {
    RenderContext *context = Create();
    auto *entity = New<ZM3dEntity>(ZMCID_3DENTITY);
    entity->SetWorldMatrix(Scaled(3.0f));
    CountingObject object;
    EXPECT_EQ(context->DrawPrimitiveObject(&object, 9, nullptr), 77);
    EXPECT_EQ(object.context, context);
    EXPECT_EQ(context->DrawPrimitiveObject(&object, 4, entity), int(entity->GetFlags()));
    EXPECT_EQ(object.entity, entity);
    EXPECT_EQ(object.value, 4);
    EXPECT_EQ(context->GetWorldTransformationMatrix()[1][1], 3.0f);
}

TEST_F(RenderContextForwarding, ImplementationDataIsWithheldForOpenGLDrivers) {
    // Ends what the fixture set up before the test body, so that Start can bring up this driver
    // list. Create then picks a driver by its place in the list.
    TearDown();
    Start({Driver("DX", kDirectX), Driver("GL", kOpenGL)});
    RenderContext *directX = Create(0);
    RenderContext *openGL = Create(1);
    ASSERT_NE(directX, nullptr);
    ASSERT_NE(openGL, nullptr);
    m_Log.Clear();
    openGL->GetRasterizerImplementationData();
    EXPECT_EQ(m_Log.Count("GetImplementationData"), 0);
    // The Direct3D context comes second to show that the log does record this call when it is
    // made.
    directX->GetRasterizerImplementationData();
    EXPECT_EQ(m_Log.Count("GetImplementationData"), 1);
}

TEST_F(RenderContextForwarding, PixelFormatReportsTheSurfaceBits) {
    RenderContext *context = Create();
    int bpp = 0, zbpp = 0, stencil = 0;
    context->GetPixelFormat(&bpp, &zbpp, &stencil);
    EXPECT_EQ(bpp, 32);
    EXPECT_EQ(zbpp, 24);
    EXPECT_EQ(stencil, 8);
}

// Slots are given out afresh at each SetupViewTransforms, so a light can change slot when another
// one leaves.
TEST_F(RenderContextForwarding, AttachedLightsTakeTheSlotsInOrderAndLeftOnesAreDisabled) {
    RenderContext *context = Create();
    auto *first = New<ZMLight>(ZMCID_LIGHT);
    auto *second = New<ZMLight>(ZMCID_LIGHT);
    auto *off = New<ZMLight>(ZMCID_LIGHT);
    for (ZMLight *light : {first, second, off}) {
        light->SetType(YX_LIGHTDIREC);
        context->AddObject(light);
    }
    // Switched off after it was attached, so it is still in the scene and is passed over during
    // the setup.
    off->Active(FALSE);
    context->SetupViewTransforms();
    EXPECT_EQ(context->GetRenderedScene()->m_LightsInUse, 2) << "the inactive light takes no slot";
    ASSERT_NE(context->GetRasterizerContext()->GetLight(1), nullptr);
    m_Log.Clear();
    context->RemoveObject(first);
    context->SetupViewTransforms();
    EXPECT_EQ(context->GetRenderedScene()->m_LightsInUse, 1);
    std::vector<std::vector<DWORD>> enables;
    for (const ZMRasterizerCall &call : m_Log.GetCalls())
        if (call.name == "EnableLight")
            enables.push_back(call.args);
    // The whole sequence is compared, so a missing, extra or reordered call fails. At its end slot
    // 0 is on for the light that remains and slot 1 is off.
    EXPECT_EQ(enables, (std::vector<std::vector<DWORD>>{{0, 0}, {1, 0}, {0, 1}}));
}

TEST_F(RenderContextForwarding, NoMaterialOrTextureUnbindsTheStage) {
    RenderContext *context = Create();
    m_Log.Clear();
    context->SetCurrentMaterial(nullptr);
    context->SetTexture(nullptr, FALSE, 2);
    std::vector<std::vector<DWORD>> binds;
    for (const ZMRasterizerCall &call : m_Log.GetCalls())
        if (call.name == "SetTexture")
            binds.push_back(call.args);
    // The texture comes first and the stage second: the null material clears stage 0, the null
    // texture clears the stage it was given.
    EXPECT_EQ(binds, (std::vector<std::vector<DWORD>>{{0, 0}, {0, 2}}));
    auto *material = New<ZMMaterial>(ZMCID_MATERIAL);
    EXPECT_TRUE(context->SetCurrentMaterial(material));
    EXPECT_GT(m_Log.Count("SetMaterial"), 0) << "the material's own states";
}
