/*
 * Checks the two projection directions, screen point with depth to world point and world point to
 * screen point, against positions worked out from the camera's axes and the view rectangle. The
 * fixture's helpers run each operation with an output that already holds a marker, so an unwritten
 * result can be told from a written one. Screen to world leaves its output alone when no camera is
 * attached, but both directions write zero when there is no render context. A second fixture
 * passes false to the base to reach that last state.
 */
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "foundation/geometry/YxRect.h"
#include "plugins/paramops/ZMOperationGuids.h"
#include "plugins/paramops/tests/ZMParamOpFixture.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZMCamera.h"

#include <cmath>

namespace {

// Starting value of the outputs. No computed point here is expected to hold -77, so finding it
// again means the operation wrote nothing.
constexpr float kKept = -77.0f;

void ExpectVector(const YxVector &iActual, const YxVector &iExpected, const char *iWhat) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(iActual[i], iExpected[i], 1e-4f) << iWhat << " component " << i;
}

class ProjectionOperationsTest : public ParamOpTest {
protected:
    explicit ProjectionOperationsTest(bool iWithRenderContext = true) : ParamOpTest(iWithRenderContext) {}

    YxVector ScreenToWorld(Yx2DVector iPoint, float iDepth) {
        return Run<YxVector>(ZM_OP_TRANSFORM, GUID_VECTOR, GUID_2DVECTOR, Source(GUID_2DVECTOR, iPoint),
                             GUID_FLOAT, Source(GUID_FLOAT, iDepth), YxVector(kKept, kKept, kKept));
    }
    Yx2DVector WorldToScreen(YxVector iPoint, ZM3dEntity *iReference) {
        return Run<Yx2DVector>(ZM_OP_TRANSFORM, GUID_2DVECTOR, GUID_VECTOR, Source(GUID_VECTOR, iPoint),
                               GUID_3DENTITY, IdOf(iReference), Yx2DVector(kKept, kKept));
    }
};

class ProjectionWithoutRenderContextTest : public ProjectionOperationsTest {
protected:
    ProjectionWithoutRenderContextTest() : ProjectionOperationsTest(false) {}
};

TEST_F(ProjectionOperationsTest, ScreenPointsBecomeWorldPointsThroughTheCamera) {
    ExpectVector(ScreenToWorld(Yx2DVector(1, 1), 5), YxVector(kKept, kKept, kKept),
                 "no camera writes nothing");

    auto *camera = Make<ZMCamera>(ZMCID_CAMERA, "Eye");
    camera->SetPosition(1.0f, 2.0f, 3.0f);
    // Moved and turned so that the camera's axes differ from the world's; a result that ignored
    // position or orientation would miss the expected points.
    camera->Rotate(0, 1, 0, 0.3f);
    camera->SetFov(1.0f);
    RenderContext()->AttachViewpointToCamera(camera);
    ASSERT_EQ(RenderContext()->GetAttachedCamera(), camera);
    YxRect view;
    RenderContext()->GetViewRect(view);
    float width = view.right - view.left;
    ASSERT_GT(width, 0.0f);
    YxVector position, dir, up, right;
    camera->GetPosition(&position);
    camera->GetOrientation(&dir, &up, &right);

    // Measured from the rectangle's own edges, since the view need not start at zero.
    Yx2DVector centre(view.left + width * 0.5f, (view.top + view.bottom) * 0.5f);
    ExpectVector(ScreenToWorld(centre, 10), position + dir * 10.0f, "the centre lies on the view axis");

    // A quarter of the width right of the centre and an eighth of it above.
    Yx2DVector point(centre.x + width * 0.25f, centre.y - width * 0.125f);
    // Half of the field of view, 0.5, reaches the side edge, half a width from the centre. A
    // quarter of the width is thus half of 10 * t, about 2.73 units right, and an eighth is a
    // quarter of it, about 1.37 units up. Screen y grows downwards, hence the minus in the point.
    float t = std::tan(0.5f);
    YxVector expected = position + right * (10 * t * 0.5f) + up * (10 * t * 0.25f) + dir * 10.0f;
    ExpectVector(ScreenToWorld(point, 10), expected, "perspective");

    camera->SetProjectionType(ZM_PROJECTIONORTHOGRAPHIC);
    camera->SetOrthographicZoom(2);
    // Depth no longer scales the sideways offset. At zoom 2 the full width spans one world unit,
    // so the fractions of the width are the offsets themselves.
    expected = position + right * 0.25f + up * 0.125f + dir * 10.0f;
    ExpectVector(ScreenToWorld(point, 10), expected, "orthographic");
}

TEST_F(ProjectionOperationsTest, WorldPointsProjectToTheScreen) {
    YxRect view;
    RenderContext()->GetViewRect(view);
    Yx2DVector centre((view.left + view.right) * 0.5f, (view.top + view.bottom) * 0.5f);
    // No camera is attached here, so this relies on the default view looking along +z through the
    // origin.
    Yx2DVector ahead = WorldToScreen(YxVector(0, 0, 10), nullptr);
    EXPECT_NEAR(ahead.x, centre.x, 1e-3f);
    EXPECT_NEAR(ahead.y, centre.y, 1e-3f);

    ZM3dEntity *marker = Make<ZM3dEntity>(ZMCID_3DENTITY, "Marker");
    marker->SetPosition(0.0f, 0.0f, 10.0f);
    Yx2DVector origin = WorldToScreen(YxVector(0, 0, 0), marker);
    EXPECT_NEAR(origin.x, centre.x, 1e-3f) << "the point is in the entity's space";
    Yx2DVector left = WorldToScreen(YxVector(-3, 0, 0), marker);
    Yx2DVector right = WorldToScreen(YxVector(3, 0, 0), marker);
    // Without this check a projection that put both points on the centre would still pass the
    // symmetry test that follows.
    EXPECT_GT(std::fabs(right.x - centre.x), 1.0f);
    EXPECT_NEAR(left.x + right.x, 2 * centre.x, 1e-3f);
    EXPECT_NEAR(left.y, centre.y, 1e-3f);

    ZMParameterOperation *operation =
        NewOperation(ZM_OP_TRANSFORM, GUID_2DVECTOR, GUID_VECTOR, GUID_3DENTITY);
    ZMParameterOperation *probes[2] = {Probe(Of(GUID_VECTOR, 1)), Probe(Of(GUID_3DENTITY, marker->GetID()))};
    PlugProbes(operation, probes[0], probes[1]);
    // Drops runs recorded earlier, so that the list holds just those of the call below.
    ProbeRuns().clear();
    operation->DoOperation();
    EXPECT_EQ(ProbeRuns(), (std::vector<ZMParameterOperation *>{probes[1], probes[0]})) << "the entity first";
}

TEST_F(ProjectionWithoutRenderContextTest, GivesZeroPoints) {
    // Makes sure the null context is really in place; otherwise the zeros below would be tested on
    // the ordinary path.
    ASSERT_EQ(Context().GetPlayerRenderContext(), nullptr);
    ExpectVector(ScreenToWorld(Yx2DVector(10, 10), 5), YxVector(0, 0, 0), "screen to world");
    EXPECT_EQ(WorldToScreen(YxVector(1, 2, 3), nullptr), Yx2DVector(0, 0));
}

} // namespace
