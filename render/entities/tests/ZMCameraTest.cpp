/*
 * Exercises plain and target cameras: the projection computed from their settings, roll, state
 * chunks, copies and the link to a target. The setters tried here store a value and clear the
 * up-to-date flag, and ComputeProjectionMatrix then builds a matrix from the stored values, which
 * the tests compare with one made by hand or by YxMatrix. The persistence tests save a camera or
 * write a chunk by hand and load it into a second camera. Setting a target also changes flags on
 * the target entity, so those tests watch both objects.
 */
#include "render/entities/ZMCamera.h"

#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMDependencyContext.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/ZMTestFileLink.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// As the flags of Save it has every bit set, so no part of the state is left out by the mask.
constexpr ZMDWORD kAll = 0xFFFFFFFF;
constexpr float kPi = 3.14159265f;

::testing::AssertionResult SameMatrix(const YxMatrix &iActual, const YxMatrix &iExpected, float iTolerance) {
    // The comparison is written as a negated "within tolerance" because any comparison with a NaN
    // is false: a NaN element fails here, where a plain "greater than" would let it pass. A
    // tolerance of 0 asks for equal values.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!(std::fabs(iActual[r][c] - iExpected[r][c]) <= iTolerance))
                return ::testing::AssertionFailure() << "element " << r << "," << c << ": " << iActual[r][c]
                                                     << " instead of " << iExpected[r][c];
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Near(const YxVector &iActual, const YxVector &iExpected) {
    // Same negated form as in SameMatrix, so a NaN component fails, with a fixed tolerance of 1e-4
    // for each component.
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(iActual[i] - iExpected[i]) <= 1e-4f))
            return ::testing::AssertionFailure()
                   << "component " << i << ": " << iActual[i] << " instead of " << iExpected[i];
    return ::testing::AssertionSuccess();
}

class Cameras : public ::testing::Test {
protected:
    ZMContext &Context() { return m_Engine.Context(); }
    // The cast is unchecked: T has to be the class that iClass stands for, or a base of it.
    template <class T> T *New(ZM_CLASSID iClass, const char *iName) {
        return static_cast<T *>(Context().CreateObject(iClass, iName));
    }
    ZMCamera *NewCamera(const char *iName = "Camera") { return New<ZMCamera>(ZMCID_CAMERA, iName); }
    ZMTargetCamera *NewTargetCamera(const char *iName = "Target Camera") {
        return New<ZMTargetCamera>(ZMCID_TARGETCAMERA, iName);
    }
    ZM3dEntity *NewEntity(const char *iName) { return New<ZM3dEntity>(ZMCID_3DENTITY, iName); }
    static BOOL UpToDate(ZMObject *iObject) { return (iObject->GetObjectFlags() & ZM_OBJECT_UPTODATE) != 0; }
    // A loaded camera that moved once, so that the restored state places it.
    ZMCamera *Loaded(ZMStateChunk *iChunk, ZM_CLASSID iClass = ZMCID_CAMERA) {
        ZMCamera *camera = New<ZMCamera>(iClass, "Loaded");
        camera->SetPosition(1.0f, 0.0f, 0.0f);
        // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and does
        // not compile in a function that returns a pointer.
        EXPECT_EQ(camera->Load(iChunk, nullptr), ZMERR_OK);
        return camera;
    }

    ZMTestRenderEngine m_Engine;
};

} // namespace

TEST_F(Cameras, ANewCameraHasTheDefaultProjection) {
    ZMCamera *camera = NewCamera();
    EXPECT_FLOAT_EQ(camera->GetFov(), 0.5f);
    EXPECT_FLOAT_EQ(camera->GetFrontPlane(), 1.0f);
    EXPECT_FLOAT_EQ(camera->GetBackPlane(), 4000.0f);
    EXPECT_EQ(camera->GetProjectionType(), ZM_PROJECTIONPERSPECTIVE);
    EXPECT_FLOAT_EQ(camera->GetOrthographicZoom(), 1.0f);
    int width = 0, height = 0;
    camera->GetAspectRatio(width, height);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 3);
    // A new camera starts out of date, so its projection is still to be computed.
    EXPECT_FALSE(UpToDate(camera));
    EXPECT_EQ(camera->GetTarget(), nullptr);
    EXPECT_STREQ(ZMTargetCamera::GetDependencies(0, ZM_DEPENDENCIES_COPY), "Target");
}

TEST_F(Cameras, EverySetterAsksForTheProjectionAgain) {
    ZMCamera *camera = NewCamera();
    // The lambdas capture nothing, so they convert to plain function pointers and fit in the
    // table. A new projection setter needs a row here to be covered.
    const struct {
        const char *name;
        void (*set)(ZMCamera *);
    } setters[] = {
        {"front", [](ZMCamera *c) { c->SetFrontPlane(2.0f); }},
        {"back", [](ZMCamera *c) { c->SetBackPlane(20.0f); }},
        {"fov", [](ZMCamera *c) { c->SetFov(1.0f); }},
        {"projection", [](ZMCamera *c) { c->SetProjectionType(0); }},
        {"zoom", [](ZMCamera *c) { c->SetOrthographicZoom(3.0f); }},
        {"aspect", [](ZMCamera *c) { c->SetAspectRatio(16, 9); }},
    };
    for (const auto &setter : setters) {
        SCOPED_TRACE(setter.name);
        // The flag is raised by hand before each setter. Otherwise it would still be down from the
        // setter before, and one that forgot to clear it would pass.
        camera->ModifyObjectFlags(ZM_OBJECT_UPTODATE, 0);
        setter.set(camera);
        EXPECT_FALSE(UpToDate(camera));
    }
}

TEST_F(Cameras, AFrontPlaneOfZeroOrLessBecomesAHundredth) {
    ZMCamera *camera = NewCamera();
    // Both the border case of exactly zero and a negative distance are tried. A perspective
    // projection with its front plane at 0 has no usable depth, since every point gets the same
    // one.
    for (float front : {0.0f, -3.0f}) {
        camera->SetFrontPlane(front);
        EXPECT_FLOAT_EQ(camera->GetFrontPlane(), 0.01f);
    }
    // A small distance above zero is kept as it is, so the hundredth is a replacement and not a
    // general rounding.
    camera->SetFrontPlane(0.5f);
    EXPECT_FLOAT_EQ(camera->GetFrontPlane(), 0.5f);
}

TEST_F(Cameras, TheOrthographicProjectionScalesByTheZoomAndTheAspect) {
    ZMCamera *camera = NewCamera();
    camera->SetProjectionType(ZM_PROJECTIONORTHOGRAPHIC);
    camera->SetOrthographicZoom(2.0f);
    camera->SetFrontPlane(1.0f);
    camera->SetBackPlane(11.0f);
    YxMatrix expected;
    expected.Clear();
    expected[0][0] = 2.0f;
    // The vertical scale is the zoom times the default aspect of 4:3, so 2 * 4 / 3 or about 2.67,
    // while the horizontal scale is the zoom alone.
    expected[1][1] = 2.0f * 4.0f / 3.0f;
    // Depth is scaled by 1 / (back - front) = 1 / (11 - 1) = 0.1 and moved by -front times that,
    // -0.1. A point at depth 1 then lands on 0 and one at depth 11 on 1.
    expected[2][2] = 0.1f;
    expected[3][2] = -0.1f;
    expected[3][3] = 1.0f;
    YxMatrix matrix;
    matrix.SetIdentity();
    // A stray value where the result must be 0 shows that ComputeProjectionMatrix overwrites the
    // whole matrix it is given, whatever it held before.
    matrix[2][3] = 7.0f;
    camera->ComputeProjectionMatrix(matrix);
    EXPECT_TRUE(SameMatrix(matrix, expected, 1e-6f));
}

TEST_F(Cameras, ThePerspectiveProjectionDividesTheAspectAsFloats) {
    ZMCamera *camera = NewCamera();
    camera->SetAspectRatio(16, 9);
    camera->SetFov(0.9f);
    camera->SetFrontPlane(2.0f);
    camera->SetBackPlane(300.0f);
    YxMatrix expected;
    // 16 / 9 in integers would be 1. The float division gives about 1.78, and the tolerance is far
    // too small to hide the difference.
    expected.Perspective(0.9f, 16.0f / 9.0f, 2.0f, 300.0f);
    YxMatrix matrix;
    camera->ComputeProjectionMatrix(matrix);
    EXPECT_TRUE(SameMatrix(matrix, expected, 1e-6f));
}

// An aspect side of 0 or settings that are not numbers would make the
// projection infinite: the camera keeps its last good settings instead.
TEST_F(Cameras, SettingsThatBreakTheProjectionAreIgnored) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct {
        const char *what;
        void (*apply)(ZMCamera *, float, float);
    } cases[] = {
        {"aspect height 0", [](ZMCamera *c, float, float) { c->SetAspectRatio(4, 0); }},
        {"aspect width 0", [](ZMCamera *c, float, float) { c->SetAspectRatio(0, 3); }},
        {"negative aspect", [](ZMCamera *c, float, float) { c->SetAspectRatio(-16, 9); }},
        {"fov", [](ZMCamera *c, float n, float) { c->SetFov(n); }},
        {"front plane", [](ZMCamera *c, float n, float) { c->SetFrontPlane(n); }},
        {"back plane", [](ZMCamera *c, float, float i) { c->SetBackPlane(i); }},
        {"zoom", [](ZMCamera *c, float n, float) { c->SetOrthographicZoom(n); }},
    };
    // Each case runs with both projections because not every setting matters to both: the field of
    // view takes no part in the orthographic matrix, nor the zoom in the perspective one. In the
    // round that ignores a setting, the matrix would stay the same even if the bad value had been
    // stored.
    for (BOOL perspective : {TRUE, FALSE})
        for (const auto &c : cases) {
            SCOPED_TRACE(c.what);
            // A new camera for each case keeps a bad value that slipped through from spoiling the
            // cases after it.
            ZMCamera *camera = NewCamera();
            camera->SetProjectionType(perspective ? ZM_PROJECTIONPERSPECTIVE : ZM_PROJECTIONORTHOGRAPHIC);
            YxMatrix before, after;
            camera->ComputeProjectionMatrix(before);
            c.apply(camera, nan, inf);
            camera->ComputeProjectionMatrix(after);
            // The tolerance is 0: a refused setting leaves the matrix exactly as it was.
            EXPECT_TRUE(SameMatrix(after, before, 0.0f));
        }
    // Load has to refuse bad values just as the setters do, so a chunk is written by hand with
    // values the setters would not have stored.
    ZMStateChunk chunk(ZMCID_CAMERA, nullptr);
    chunk.StartWrite();
    chunk.WriteIdentifier(0xfc00000);
    chunk.WriteInt(ZM_PROJECTIONPERSPECTIVE);
    chunk.WriteFloat(nan);
    chunk.WriteFloat(inf);
    // Both sides of the aspect share this word, the width in the low 16 bits and the height in the
    // high ones. A plain 16 therefore means 16:0.
    chunk.WriteDword(16);
    chunk.WriteFloat(nan);
    chunk.WriteFloat(-inf);
    chunk.CloseChunk();
    // Version 5 selects the layout with all the projection settings in one section. The version is
    // set after the chunk is closed.
    chunk.SetDataVersion(5);
    ZMCamera *loaded = Loaded(&chunk);
    int width = 0, height = 0;
    loaded->GetAspectRatio(width, height);
    EXPECT_EQ(width, 4) << "a stored aspect of 16:0 is not taken";
    EXPECT_EQ(height, 3);
    // The remaining settings are still those of a new camera, so each bad value was dropped on its
    // own and the load as a whole still succeeded.
    EXPECT_FLOAT_EQ(loaded->GetFov(), 0.5f);
    EXPECT_FLOAT_EQ(loaded->GetOrthographicZoom(), 1.0f);
    EXPECT_FLOAT_EQ(loaded->GetFrontPlane(), 1.0f);
    EXPECT_FLOAT_EQ(loaded->GetBackPlane(), 4000.0f);
}

// The window is a 4 x 2 box 10 units ahead, shifted by 1 along x.
TEST_F(Cameras, TheWindowAttributeGivesTheFrustumThroughTheWindowsBox) {
    ZMMesh *mesh = New<ZMMesh>(ZMCID_MESH, "Window Mesh");
    mesh->SetVertexCount(2);
    // Two opposite corners are enough, since the frustum comes from the box around the mesh and
    // not from its faces.
    const YxVector corners[] = {{-2.0f, -1.0f, 0.0f}, {2.0f, 1.0f, 0.0f}};
    for (int i = 0; i < 2; ++i)
        mesh->SetVertexPosition(i, &corners[i]);
    ZM3dEntity *window = NewEntity("Window");
    window->SetCurrentMesh(mesh);
    window->SetPosition(1.0f, 0.0f, 10.0f);
    ZMCamera *camera = NewCamera();
    camera->SetFrontPlane(1.0f);
    camera->SetBackPlane(100.0f);

    ZMAttributeManager *attributes = Context().GetAttributeManager();
    // The attribute type is registered with an entity as its parameter and for cameras, and the
    // returned number is what the camera's attribute calls take.
    const int type =
        attributes->RegisterAttributeType(ZM_CAMERA_WINDOWATTRIBUTE, GUID_3DENTITY, ZMCID_CAMERA);
    ASSERT_TRUE(camera->SetAttribute(type));
    ZMParameter *parameter = static_cast<ZMParameter *>(camera->GetAttributeParameter(type));
    ASSERT_NE(parameter, nullptr);
    // The parameter holds the window's ID and not a pointer to it, so the value set must be a
    // ZM_ID of that size.
    const ZM_ID id = window->GetID();
    parameter->SetValue(&id, sizeof(id));

    // The window's edges are divided by its distance of 10 and multiplied by the front plane's
    // distance of 1, which gives the rectangle on the front plane. The shift along x makes it
    // lopsided, so an implementation that used only the window's size would fail. Field of view
    // and aspect take no part.
    YxMatrix expected;
    // left (-2 + 1) / 10, right (2 + 1) / 10, top 1 / 10, bottom -1 / 10.
    expected.PerspectiveRect(-0.1f, 0.3f, 0.1f, -0.1f, 1.0f, 100.0f);
    YxMatrix matrix;
    camera->ComputeProjectionMatrix(matrix);
    EXPECT_TRUE(SameMatrix(matrix, expected, 1e-5f));

    // An ID of 0 names no object. The attribute stays on the camera, which falls back on its own
    // field of view of 0.5 and aspect of 4:3.
    const ZM_ID none = 0;
    parameter->SetValue(&none, sizeof(none));
    camera->ComputeProjectionMatrix(matrix);
    expected.Perspective(0.5f, 4.0f / 3.0f, 1.0f, 100.0f);
    EXPECT_TRUE(SameMatrix(matrix, expected, 1e-5f)) << "without a window, the plain perspective";
}

TEST_F(Cameras, RollTurnsAboutTheViewAxisAndResetRollUndoesIt) {
    ZM3dEntity *parent = NewEntity("Rig");
    // The parent is tilted about x, so that a ResetRoll which straightened the camera against its
    // parent instead of the world would not give the first pose back.
    parent->Rotate(1.0f, 0.0f, 0.0f, 0.3f);
    ZMCamera *camera = NewCamera();
    camera->SetParent(parent, FALSE);
    camera->SetPosition(2.0f, 3.0f, 4.0f);
    const YxVector target(5.0f, 3.0f, 8.0f);
    camera->LookAt(&target);
    YxVector dir, up, right, position;
    camera->GetOrientation(&dir, &up, &right);
    camera->GetPosition(&position);
    // For an upright camera the right axis is the world's up crossed with the view direction. The
    // test stops here if that fails, because ResetRoll can return to the first pose only if that
    // pose had no roll.
    ASSERT_TRUE(Near(right, Normalize(CrossProduct(YxVector(0.0f, 1.0f, 0.0f), dir)))) << "upright";

    camera->Roll(kPi / 2.0f);
    YxVector rolledDir, rolledUp, rolledRight, rolledPosition;
    camera->GetOrientation(&rolledDir, &rolledUp, &rolledRight);
    camera->GetPosition(&rolledPosition);
    EXPECT_TRUE(Near(rolledDir, dir));
    EXPECT_TRUE(Near(rolledPosition, position));
    // Perpendicular up vectors prove a quarter turn but not its sense, so the sign of the angle is
    // not checked.
    EXPECT_NEAR(DotProduct(Normalize(rolledUp), Normalize(up)), 0.0f, 1e-4f) << "a quarter turn";

    camera->ResetRoll();
    YxVector resetDir, resetUp, resetRight;
    camera->GetOrientation(&resetDir, &resetUp, &resetRight);
    // All three axes are compared, normalized so that only their directions count.
    EXPECT_TRUE(Near(Normalize(resetDir), Normalize(dir)));
    EXPECT_TRUE(Near(Normalize(resetUp), Normalize(up)));
    EXPECT_TRUE(Near(Normalize(resetRight), Normalize(right)));
}

TEST_F(Cameras, TheSettingsComeBackFromTheChunk) {
    // Every setting differs from a new camera's default, so a value that Load failed to restore
    // would show as that default.
    ZMCamera *saved = NewCamera("Saved");
    saved->SetProjectionType(ZM_PROJECTIONORTHOGRAPHIC);
    saved->SetFov(1.25f);
    saved->SetOrthographicZoom(3.5f);
    saved->SetAspectRatio(16, 9);
    saved->SetFrontPlane(0.25f);
    saved->SetBackPlane(900.0f);
    saved->SetPosition(7.0f, 8.0f, 9.0f);
    std::unique_ptr<ZMStateChunk> chunk(saved->Save(nullptr, kAll));
    ASSERT_EQ(chunk->GetChunkClassID(), ZMCID_CAMERA);
    ZMCamera *loaded = Loaded(chunk.get());
    EXPECT_EQ(loaded->GetProjectionType(), ZM_PROJECTIONORTHOGRAPHIC);
    EXPECT_FLOAT_EQ(loaded->GetFov(), 1.25f);
    EXPECT_FLOAT_EQ(loaded->GetOrthographicZoom(), 3.5f);
    int width = 0, height = 0;
    loaded->GetAspectRatio(width, height);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 9);
    EXPECT_FLOAT_EQ(loaded->GetFrontPlane(), 0.25f);
    EXPECT_FLOAT_EQ(loaded->GetBackPlane(), 900.0f);
    YxVector position;
    loaded->GetPosition(&position);
    EXPECT_TRUE(Near(position, YxVector(7.0f, 8.0f, 9.0f)));
    // The loaded settings make the camera ask for its projection again, as the setters do.
    EXPECT_FALSE(UpToDate(loaded));

    // 65536 + 5 is 0x10005. Only the low 16 bits fit in the width's half of the word, so 5 comes
    // back, and the lost bit does not spill into the height.
    saved->SetAspectRatio(65536 + 5, 2);
    // The temporary unique_ptr lives until the end of the whole statement, so the chunk is freed
    // only after Loaded has read it.
    loaded = Loaded(std::unique_ptr<ZMStateChunk>(saved->Save(nullptr, kAll)).get());
    loaded->GetAspectRatio(width, height);
    EXPECT_EQ(width, 5) << "16 bits a side";
    EXPECT_EQ(height, 2);
}

// The four identifiers written here are single bits of the 0xfc00000 under which version 5 keeps
// its one section. Load has to look for each by itself and leave alone what has no section, here
// the zoom.
TEST_F(Cameras, ChunksOfEarlierVersionsGiveEachSettingItsOwnSection) {
    ZMStateChunk chunk(ZMCID_CAMERA, nullptr);
    chunk.StartWrite();
    chunk.WriteIdentifier(0x400000);
    chunk.WriteFloat(0.75f);
    chunk.WriteIdentifier(0x800000);
    chunk.WriteInt(0);
    chunk.WriteIdentifier(0x2000000);
    // 70000 does not fit in 16 bits, so it comes back whole only if this version reads each side
    // from its own integer.
    chunk.WriteInt(70000);
    chunk.WriteInt(9);
    chunk.WriteIdentifier(0x4000000);
    chunk.WriteFloat(3.0f);
    chunk.WriteFloat(30.0f);
    chunk.CloseChunk();
    chunk.SetDataVersion(4);
    ZMCamera *loaded = Loaded(&chunk);
    EXPECT_FLOAT_EQ(loaded->GetFov(), 0.75f);
    EXPECT_EQ(loaded->GetProjectionType(), 0);
    EXPECT_FLOAT_EQ(loaded->GetOrthographicZoom(), 1.0f) << "absent: kept";
    int width = 0, height = 0;
    loaded->GetAspectRatio(width, height);
    EXPECT_EQ(width, 70000) << "a whole integer each";
    EXPECT_EQ(height, 9);
    EXPECT_FLOAT_EQ(loaded->GetFrontPlane(), 3.0f);
    EXPECT_FLOAT_EQ(loaded->GetBackPlane(), 30.0f);
    EXPECT_EQ(loaded->Load(nullptr, nullptr), ZMERR_INVALIDPARAMETER);
}

TEST_F(Cameras, ATargetCarriesTheMarkerUntilAnotherTakesItsPlace) {
    ZMTargetCamera *camera = NewTargetCamera();
    ZM3dEntity *first = NewEntity("First");
    ZM3dEntity *second = NewEntity("Second");
    // The frame flag is set beforehand to show that becoming a target replaces it: the check below
    // compares all the flags, not only the marker.
    first->SetFlags(ZM_3DENTITY_FRAME);
    camera->SetTarget(first);
    EXPECT_EQ(camera->GetTarget(), first);
    EXPECT_EQ(first->GetFlags(), ZMDWORD(ZM_3DENTITY_TARGETCAMERA));
    EXPECT_TRUE(camera->IsObjectUsed(first, ZMCID_3DENTITY));
    camera->SetTarget(second);
    EXPECT_EQ(first->GetFlags(), ZMDWORD(ZM_3DENTITY_FRAME));
    EXPECT_EQ(second->GetFlags() & ZM_3DENTITY_TARGETCAMERA, ZMDWORD(ZM_3DENTITY_TARGETCAMERA));
    // Aiming the camera at itself is refused and the earlier target stays, unlike nullptr, which
    // clears it.
    camera->SetTarget(camera);
    EXPECT_EQ(camera->GetTarget(), second) << "never itself";
    camera->SetTarget(nullptr);
    EXPECT_EQ(camera->GetTarget(), nullptr);
    // The second entity never had the frame flag set, yet it has it now. Releasing a target puts
    // the frame flag in place of the marker and does not bring back the earlier flags.
    EXPECT_EQ(second->GetFlags(), ZMDWORD(ZM_3DENTITY_FRAME));

    camera->SetTarget(first);
    // From here on the pointer to the first entity dangles, so the test goes on with the second
    // one.
    Context().DestroyObject(first);
    EXPECT_EQ(camera->GetTarget(), nullptr) << "a deleted target is forgotten";
    camera->SetTarget(second);
    Context().DestroyObject(camera);
    EXPECT_EQ(second->GetFlags(), ZMDWORD(ZM_3DENTITY_FRAME)) << "the camera's end frees its target";
}

TEST_F(Cameras, APlainCameraHasNoTarget) {
    ZMCamera *camera = NewCamera();
    ZM3dEntity *entity = NewEntity("Entity");
    // SetTarget can be called on a plain camera, but it neither stores the entity nor marks it.
    camera->SetTarget(entity);
    EXPECT_EQ(camera->GetTarget(), nullptr);
    EXPECT_EQ(entity->GetFlags(), 0u);
}

TEST_F(Cameras, TheTargetComesBackFromTheChunkWithoutTouchingItsFlags) {
    ZMTargetCamera *saved = NewTargetCamera("Saved");
    ZM3dEntity *target = NewEntity("Target");
    saved->SetTarget(target);
    saved->SetFov(0.8f);
    std::unique_ptr<ZMStateChunk> chunk(saved->Save(nullptr, kAll));
    ASSERT_EQ(chunk->GetChunkClassID(), ZMCID_TARGETCAMERA);
    // The marker is wiped after saving. If Load marked the target again, the flags would not be 0
    // at the end.
    target->SetFlags(0);
    ZMCamera *loaded = Loaded(chunk.get(), ZMCID_TARGETCAMERA);
    EXPECT_EQ(loaded->GetTarget(), target);
    EXPECT_FLOAT_EQ(loaded->GetFov(), 0.8f);
    EXPECT_EQ(target->GetFlags(), 0u);
}

TEST_F(Cameras, ACopyPointsToTheSameTargetOrToItsCopy) {
    ZMTargetCamera *camera = NewTargetCamera();
    ZM3dEntity *target = NewEntity("Target");
    camera->SetTarget(target);
    camera->SetFov(1.1f);
    // Nothing has been copied in this dependency context, so CopyFrom finds no copy of the target
    // and keeps the pointer to the original.
    ZMDependencyContext copy(&Context());
    ZMTargetCamera *alone = New<ZMTargetCamera>(ZMCID_TARGETCAMERA, "Alone");
    ASSERT_EQ(alone->CopyFrom(camera, copy), ZMERR_OK);
    EXPECT_EQ(alone->GetTarget(), target);
    EXPECT_FLOAT_EQ(alone->GetFov(), 1.1f);
    EXPECT_FALSE(UpToDate(alone));

    // Copies take the target with the camera by default.
    ZMTargetCamera *cameraCopy = static_cast<ZMTargetCamera *>(Context().CopyObject(camera));
    ASSERT_NE(cameraCopy, nullptr);
    // CopyObject duplicates both objects and then points the camera's copy at the target's copy.
    // The original target here would mean that this last step was missed.
    ZM3dEntity *targetCopy = cameraCopy->GetTarget();
    ASSERT_NE(targetCopy, nullptr);
    EXPECT_NE(targetCopy, target);
}

TEST_F(Cameras, ATargetIsSavedWithItsCamera) {
    ZMTestFileLink link;
    ZMTargetCamera *camera = NewTargetCamera();
    ZM3dEntity *target = NewEntity("Target");
    ZMTestFile file;
    // Without a target there is nothing to add to the file, and the missing pointer must not be
    // passed on as an object.
    camera->PreSave(file.AsFile(), 0);
    EXPECT_TRUE(file.savedObjects.empty());
    camera->SetTarget(target);
    camera->PreSave(file.AsFile(), 0);
    // PreSave lists just the target: the camera itself is not among the objects it adds.
    ASSERT_EQ(file.savedObjects.size(), 1u);
    EXPECT_EQ(file.savedObjects[0], target);
}
