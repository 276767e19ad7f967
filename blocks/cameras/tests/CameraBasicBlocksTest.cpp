// The one-shot camera blocks, each run once on a camera.

#include "CamerasFixture.h"
#include "blocks/cameras/Cameras_internal.h"
#include "engine/core/ZMBehaviorContext.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZM3dEntity.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using CameraBasicBlocks = CamerasFixture;

// Runs the camera blocks through the fixture: NewBlock makes one by name on a target, Feed and
// FeedObject set its inputs, and ZMRunBlock executes it. The tests then compare the return code,
// the outputs taken with ZMTakeOutputs and the resulting state of the camera. Several cases set an
// older block version to pin behavior that depends on it. The last test uses a fixture with a
// recording render context, since the active camera is read from there.
TEST_F(CameraBasicBlocks, WithoutCameraOnlyOrthographicZoomPassesTheActivationOn) {
    const struct {
        const char *name;
        bool passesOn;
    } cases[] = {
        {"Dolly", false},
        {"Orthographic Zoom", true},
        {"Set Camera Target", false},
        {"Set Clipping Planes", false},
        {"Set FOV", false},
        {"Set Projection", false},
        {"Set Zoom", false},
        {"Set As Active Camera", false},
    };
    // A real entity of the wrong kind, not a missing target, so the blocks get as far as finding
    // that it isn't a camera.
    ZM3dEntity *notACamera = m_Kit.MakeEntity("Entity");
    for (const auto &c : cases) {
        ZMBehavior *block = NewBlock(c.name, notACamera);
        EXPECT_EQ(ZMRunBlock(block), ZMBR_TARGETERROR) << c.name;
        EXPECT_EQ(ZMTakeOutputs(block), c.passesOn ? std::vector<int>{0} : std::vector<int>{}) << c.name;
        // A block that gives up early leaves its input active, while Orthographic Zoom has
        // consumed it although it reports the same error.
        EXPECT_EQ(block->IsInputActive(0), !c.passesOn) << c.name;
    }
}

// The expected angles follow 2 * atan(18 / focal). A focal length of 50 gives 2 * atan(0.36), 18
// gives 2 * atan(1) = pi/2, and 0 gives the limit, pi.
TEST_F(CameraBasicBlocks, TheLensBlocksSetTheFieldOfViewAndTheClippingPlanes) {
    ZMCamera *camera = m_Kit.MakeCamera("Camera");
    const struct {
        float focal;
        float fov;
    } zooms[] = {
        {50, 2 * std::atan(0.36f)}, {18, std::numbers::pi_v<float> / 2}, {0, std::numbers::pi_v<float>}};
    for (const auto &z : zooms) {
        ZMBehavior *zoom = NewBlock("Set Zoom", camera);
        Feed(zoom, 0, z.focal);
        EXPECT_EQ(ZMRunBlock(zoom), ZMBR_OK);
        EXPECT_EQ(ZMTakeOutputs(zoom), std::vector<int>{0});
        EXPECT_NEAR(camera->GetFov(), z.fov, 1e-5f) << z.focal;
    }
    // Checks the reference formula itself against a literal, independently of the block.
    EXPECT_NEAR(2 * std::atan(0.36f), 0.6911f, 1e-4f);

    ZMBehavior *fov = NewBlock("Set FOV", camera);
    Feed(fov, 0, 0.25f);
    ZMRunBlock(fov);
    EXPECT_FLOAT_EQ(camera->GetFov(), 0.25f);

    // Unchecked: the far plane may come before the near one.
    ZMBehavior *clipping = NewBlock("Set Clipping Planes", camera);
    Feed(clipping, 0, 50.0f);
    Feed(clipping, 1, 5.0f);
    ZMRunBlock(clipping);
    EXPECT_FLOAT_EQ(camera->GetFrontPlane(), 50.0f);
    EXPECT_FLOAT_EQ(camera->GetBackPlane(), 5.0f);
}

TEST_F(CameraBasicBlocks, ProjectionAndOrthographicZoomFollowTheBlockVersion) {
    ZMCamera *camera = m_Kit.MakeCamera("Camera");
    ZMBehavior *projection = NewBlock("Set Projection", camera);
    // Nothing is fed before this run, so it shows the parameter's default; feeding 1 then selects
    // Perspective.
    ZMRunBlock(projection);
    EXPECT_EQ(camera->GetProjectionType(), 2) << "the default, Orthographic";
    Feed(projection, 0, 1);
    ZMRunBlock(projection);
    EXPECT_EQ(camera->GetProjectionType(), 1);

    // Version 0x10000 reads the zoom as a percentage, so 100 becomes 1.0, while 0x20000 takes the
    // number as it is. All cases share one camera, and their results differ, so a value left over
    // from the case before can't pass.
    const struct {
        ZMDWORD version;
        float zoom;
        float expected;
    } cases[] = {{0x10000, 100, 1.0f}, {0x20000, 100, 100.0f}, {0x20000, 2.5f, 2.5f}};
    for (const auto &c : cases) {
        ZMBehavior *zoom = NewBlock("Orthographic Zoom", camera);
        zoom->SetVersion(c.version);
        Feed(zoom, 0, c.zoom);
        EXPECT_EQ(ZMRunBlock(zoom), ZMBR_OK);
        EXPECT_FLOAT_EQ(camera->GetOrthographicZoom(), c.expected) << c.version;
    }
}

TEST_F(CameraBasicBlocks, SetCameraTargetTakesOnlyPlainEntitiesAndOldBlocksMoveTheTarget) {
    ZMCamera *camera = MakeTargetCamera("Camera", YxVector(0, 0, -10));
    ZM3dEntity *plain = m_Kit.MakeEntity("Plain", YxVector(1, 2, 3));
    // A 3D object is also a 3D entity by inheritance, which makes it the case that tells an exact
    // class test from a derived one.
    auto *object = static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DOBJECT, "Object"));
    ZMBehavior *block = NewBlock("Set Camera Target", camera);
    FeedObject(block, 0, plain);
    EXPECT_EQ(ZMRunBlock(block), ZMBR_OK);
    EXPECT_EQ(ZMTakeOutputs(block), std::vector<int>{0});
    EXPECT_EQ(camera->GetTarget(), plain);

    ZMBehavior *clearing = NewBlock("Set Camera Target", camera);
    FeedObject(clearing, 0, object);
    ZMRunBlock(clearing);
    EXPECT_EQ(camera->GetTarget(), nullptr) << "a 3D object is no plain 3D entity";
    // The target is set again first; otherwise the null found below could be left over from the
    // previous run.
    camera->SetTarget(plain);
    ZMRunBlock(NewBlock("Set Camera Target", camera));
    EXPECT_EQ(camera->GetTarget(), nullptr) << "no object";

    camera->SetTarget(plain);
    // A block of version 0x1000 keeps the camera's target and moves it to the fed object's
    // position, so the plain entity goes from (1, 2, 3) to (4, 5, 6).
    ZMBehavior *old = NewBlock("Set Camera Target", camera);
    old->SetVersion(0x1000);
    const YxVector there(4, 5, 6);
    object->SetPosition(&there);
    FeedObject(old, 0, object);
    EXPECT_EQ(ZMRunBlock(old), ZMBR_OK);
    EXPECT_EQ(camera->GetTarget(), plain);
    ExpectNear(Position(plain), there);

    // Without an object or a camera target there is nothing to move.
    ZMBehavior *missing = NewBlock("Set Camera Target", camera);
    missing->SetVersion(0x1000);
    EXPECT_EQ(ZMRunBlock(missing), ZMBR_PARAMETERERROR);
    // The old block still has its object, so the missing camera target is the only cause of this
    // error.
    camera->SetTarget(nullptr);
    EXPECT_EQ(ZMRunBlock(old), ZMBR_PARAMETERERROR);
}

TEST_F(CameraBasicBlocks, DollyMovesAlongTheViewAxisWithOrWithoutItsChildren) {
    ZMCamera *camera = MakeTargetCamera("Camera", YxVector(0, 0, 0));
    // The camera is turned to look along +X, so a distance of 2 must show up in x; a move along
    // the world's z axis would fail.
    const YxVector turned(1, 0, 0);
    const YxVector up(0, 1, 0);
    camera->SetOrientation(&turned, &up);
    ZM3dEntity *child = m_Kit.MakeEntity("Child", YxVector(0, 5, 0), camera);
    ZMBehavior *dolly = NewBlock("Dolly", camera);
    Feed(dolly, 0, 2.0f);
    EXPECT_EQ(ZMRunBlock(dolly), ZMBR_OK);
    ExpectNear(Position(camera), YxVector(2, 0, 0));
    ExpectNear(Position(child), YxVector(2, 5, 0));
    // The second run adds another 2 to the camera's x, giving 4, while the child keeps the place
    // it reached in the first run.
    Feed(dolly, 1, BOOL(FALSE));
    ZMRunBlock(dolly);
    ExpectNear(Position(camera), YxVector(4, 0, 0));
    // Hierarchy FALSE leaves the children.
    ExpectNear(Position(child), YxVector(2, 5, 0));
}

// Get Current Camera and Set As Active Camera work through the render context, so this fixture
// asks for one that records.
class CameraMontageBlocks : public CamerasFixture {
protected:
    CameraMontageBlocks() : CamerasFixture(ZMBlockTestRender::Recording) {}
};

TEST_F(CameraMontageBlocks, TheActiveCameraIsSetAndReadThroughTheRenderContext) {
    ZMCamera *first = m_Kit.MakeCamera("First");
    ZMCamera *second = m_Kit.MakeCamera("Second");
    // The same reading block is used throughout. It runs first with no camera attached, and later
    // has to replace its own earlier output.
    ZMBehavior *get = NewBlock("Get Current Camera");
    EXPECT_EQ(ZMRunBlock(get), ZMBR_OK);
    EXPECT_EQ(ZMTakeOutputs(get), std::vector<int>{0});
    EXPECT_EQ(get->GetOutputParameterObject(0), nullptr) << "no camera attached";

    // Two cameras are needed: the second round shows that a new active camera replaces the one
    // already attached.
    for (ZMCamera *camera : {first, second}) {
        ZMBehavior *set = NewBlock("Set As Active Camera", camera);
        EXPECT_EQ(ZMRunBlock(set), ZMBR_OK);
        EXPECT_EQ(ZMTakeOutputs(set), std::vector<int>{0});
        EXPECT_EQ(m_Kit.RenderContext()->GetAttachedCamera(), camera);
        ZMRunBlock(get);
        EXPECT_EQ(get->GetOutputParameterObject(0), camera);
    }
}

} // namespace
