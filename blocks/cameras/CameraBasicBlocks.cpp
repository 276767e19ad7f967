// The one-shot blocks that set a camera's lens, projection, clipping,
// target and place on its view axis, and those that switch the camera the
// view looks through. Each reads its camera before passing the activation
// on, except "Orthographic Zoom", which passes it on first.

#include "blocks/cameras/CamerasLibrary.h"
#include "blocks/cameras/Cameras_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMRenderContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMCamera.h"

#include <cmath>

namespace Cameras {

namespace {

// Half the width of 36 mm film.
constexpr float kHalfFilmWidth = 18.0f;
// Blocks saved before this version took their zoom and their target otherwise.
constexpr ZMDWORD kCurrentVersion = 0x20000;
// Compared for equality in SetCameraTargetBehavior, so a block of another version, older or newer,
// changes which entity is the target instead of moving the present one.
constexpr ZMDWORD kTargetMovingVersion = 0x1000;
// "Orthographic" of "Projection Mode"; the camera reads bit 0 of the value.
constexpr int kOrthographic = 2;

// Supplies the category and the defaults shared by the blocks in "Cameras/Basic". "Orthographic
// Zoom" and "Set Camera Target" pass kCurrentVersion, because their behavior functions compare the
// block's version to decide how to read the inputs; a new meaning for an input needs the same
// treatment, or saved blocks would change their effect.
ZMObjectDeclaration *DeclareBasic(const char *iName, ZMGUID iGuid, const char *iDescription,
                                  ZMPROTOTYPECREATIONFCT iCreate, ZM_CLASSID iClass = ZMCID_CAMERA,
                                  ZMDWORD iVersion = 0x10000) {
    return DeclareBlock({iName, iGuid, iDescription, "Cameras/Basic", iClass, iCreate, iVersion});
}

// Gives a block the single input "In" and the single output "Out". The order of iParameters
// matters: the behavior functions read inputs by position, so for "Dolly" the value is input 0 and
// "Hierarchy" is input 1. Reordering a list means changing the numbers in the matching Apply
// function.
ZMERROR MakeOneShot(const char *iName, std::vector<ParameterDescription> iParameters, ZMBEHAVIORFCT iFunction,
                    ZMBehaviorPrototype **oPrototype, ZMDWORD iBehaviorFlags = kTargetable) {
    return MakePrototype({iName, {"In"}, {"Out"}, std::move(iParameters), iBehaviorFlags, iFunction},
                         oPrototype);
}

// The camera's work between reading the camera and passing on, or after
// passing on; 0xA004 without a camera.
template <void (*Work)(ZMBehavior *, ZMCamera *), bool PassOnFirst>
int OnCamera(const ZMBehaviorContext &iContext) {
    // Work and PassOnFirst are template arguments, so each block gets its own instantiation with
    // one fixed order. "Dolly" and "Set Projection" pass on before the work; clipping, field of
    // view and zoom do it after.
    ZMBehavior *block = iContext.Behavior;
    ZMCamera *camera = TargetCamera(block);
    // This return comes before either PassOn call, so a block without a camera does not pass the
    // activation on, whatever its order.
    if (!camera)
        return ZMBR_TARGETERROR;
    if (PassOnFirst)
        PassOn(block);
    Work(block, camera);
    if (!PassOnFirst)
        PassOn(block);
    return ZMBR_OK;
}

// Turns a focal length into the full opening angle: half the film width over the focal length is
// the tangent of half the angle. With 50 mm that is atan(0.36), about 0.346, so the field of view
// is about 0.69 radians or 39.6 degrees; 18 mm gives exactly a right angle. A longer lens gives a
// narrower view.
void ApplyZoom(ZMBehavior *iBlock, ZMCamera *iCamera) {
    iCamera->SetFov(2.0f * std::atan(kHalfFilmWidth / ReadInput(iBlock, 0, 50.0f)));
}

// The fallback is the same mode that the prototype names as its default, so both must change
// together.
void ApplyProjection(ZMBehavior *iBlock, ZMCamera *iCamera) {
    iCamera->SetProjectionType(ReadInput(iBlock, 0, kOrthographic));
}

// Falls back on the camera's present angle, so an input without a value leaves the view as it is.
// The value goes to SetFov unconverted, in radians like the angle that ApplyZoom computes.
void ApplyFov(ZMBehavior *iBlock, ZMCamera *iCamera) {
    iCamera->SetFov(ReadInput(iBlock, 0, iCamera->GetFov()));
}

// Input 0 is the near plane and input 1 the far one. Each falls back on the camera's own plane, so
// one can be set while the other keeps its value.
void ApplyClipping(ZMBehavior *iBlock, ZMCamera *iCamera) {
    iCamera->SetFrontPlane(ReadInput(iBlock, 0, iCamera->GetFrontPlane()));
    iCamera->SetBackPlane(ReadInput(iBlock, 1, iCamera->GetBackPlane()));
}

// Moves along the Z axis of the camera itself, since the camera is also the reference frame of the
// translation; a negative value moves it backward. The field of view is left alone.
void ApplyDolly(ZMBehavior *iBlock, ZMCamera *iCamera) {
    const YxVector move(0, 0, ReadInput(iBlock, 0, 1.0f));
    // The last argument has the opposite sense of "Hierarchy": the default TRUE is passed as
    // FALSE, the value that "Vertigo" and "Camera Orbit" pass directly.
    iCamera->Translate(&move, iCamera, !ReadInput<BOOL>(iBlock, 1, TRUE));
}

} // namespace

// "Dolly"

ZMObjectDeclaration *DollyDeclaration() {
    // Declared for target cameras, like "Set Camera Target", where the other blocks made with
    // DeclareBasic keep its default of plain cameras.
    return DeclareBasic(
        "Dolly", ZMGUID(0xB98B83BB, 0x87787878),
        "Keeps the projection plane at the same position while translating the camera on its Z "
        "local axis.",
        CreateDollyPrototype, ZMCID_TARGETCAMERA);
}

ZMERROR CreateDollyPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeOneShot(
        "Dolly", {{kInput, "Translation Value", GUID_FLOAT, "1.0"}, {kInput, "Hierarchy", GUID_BOOL, "TRUE"}},
        DollyBehavior, oPrototype);
}

// Passes on first, so the activation has left the block by the time the camera moves.
int DollyBehavior(const ZMBehaviorContext &iContext) {
    return OnCamera<ApplyDolly, true>(iContext);
}

// "Orthographic Zoom": passes on before it reads the camera.

ZMObjectDeclaration *OrthographicZoomDeclaration() {
    // The version given here marks blocks whose zoom is a plain factor; OrthographicZoomBehavior
    // scales the value of blocks with a lower version.
    return DeclareBasic("Orthographic Zoom", ZMGUID(0x0A125555, 0x0EEE5488),
                        "Emulates a zoom when the viewing mode is orthographic.",
                        CreateOrthographicZoomPrototype, ZMCID_CAMERA, kCurrentVersion);
}

// The default of 1 is a factor, not a percentage, and agrees with the fallback in
// OrthographicZoomBehavior.
ZMERROR CreateOrthographicZoomPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeOneShot("Orthographic Zoom", {{kInput, "Zoom", GUID_FLOAT, "1"}}, OrthographicZoomBehavior,
                       oPrototype);
}

// Written out instead of using OnCamera, which would return before passing on when there is no
// camera. Here the activation goes on in that case too, and the target error is still returned.
int OrthographicZoomBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    ZMCamera *camera = TargetCamera(block);
    if (!camera)
        return ZMBR_TARGETERROR;
    // A block at kCurrentVersion uses the value as it stands. For an older one it is divided by a
    // hundred, so a saved 100 becomes a zoom of 1 and a saved 250 becomes 2.5.
    float zoom = ReadInput(block, 0, 1.0f);
    // Older blocks gave the zoom in percent.
    if (block->GetVersion() < kCurrentVersion)
        zoom *= 0.01f;
    camera->SetOrthographicZoom(zoom);
    return ZMBR_OK;
}

// "Set Camera Target"

ZMObjectDeclaration *SetCameraTargetDeclaration() {
    // Carries kCurrentVersion so that its version differs from kTargetMovingVersion, which selects
    // the old way of working in SetCameraTargetBehavior.
    return DeclareBasic("Set Camera Target", ZMGUID(0x74123741, 0x4563FFFF),
                        "Makes a 3D Entity be the target of a camera.", CreateSetCameraTargetPrototype,
                        ZMCID_TARGETCAMERA, kCurrentVersion);
}

ZMERROR CreateSetCameraTargetPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeOneShot("Set Camera Target", {{kInput, "Target", GUID_3DENTITY}}, SetCameraTargetBehavior,
                       oPrototype);
}

// Works in one of two ways, chosen by the block's version: moving the entity that already is the
// camera's target, or replacing the target. It has its own body rather than an Apply function
// because the first way can fail with a parameter error, which the void Work of OnCamera could not
// report.
int SetCameraTargetBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMCamera *camera = TargetCamera(block);
    if (!camera)
        return ZMBR_TARGETERROR;
    // Comes after the camera check but before the input is examined, so a parameter error below is
    // returned with the activation already passed on.
    PassOn(block);
    // May be null when the input is empty. The old way treats that as an error, the present way as
    // a request to clear the target.
    ZMObject *target = block->GetInputParameterObject(0);
    if (block->GetVersion() == kTargetMovingVersion) {
        // The oldest blocks move the camera's own target instead of changing it.
        ZM3dEntity *entity = dynamic_cast<ZM3dEntity *>(target);
        // The old way needs a target that already exists, since it changes a position and creates
        // nothing. A camera without a target, or an input that is not a 3D entity, ends in an
        // error with nothing moved.
        ZM3dEntity *current = camera->GetTarget();
        if (!entity || !current)
            return ZMBR_PARAMETERERROR;
        YxVector position;
        // Read and written without a reference entity, so both positions are in the same frame
        // even if the two entities have different parents. The position is copied once: the target
        // does not follow the entity afterwards.
        entity->GetPosition(&position);
        current->SetPosition(&position, nullptr, FALSE);
        return ZMBR_OK;
    }
    // Only a plain 3D entity can be a target; anything else clears it.
    const bool plain = target && target->GetClassID() == ZMCID_3DENTITY;
    // The class is compared for equality, not by descent, so an object of a derived class, such as
    // a camera, also clears the target. The old way above accepts those, as its dynamic_cast takes
    // whatever is a ZM3dEntity. The class test is also what justifies the static_cast.
    camera->SetTarget(plain ? static_cast<ZM3dEntity *>(target) : nullptr);
    return ZMBR_OK;
}

// "Set Clipping Planes"

ZMObjectDeclaration *SetClippingPlanesDeclaration() {
    return DeclareBasic("Set Clipping Planes", ZMGUID(0x652316A2, 0x01AA09A9),
                        "Sets the near and the far clipping plane of a camera.",
                        CreateSetClippingPlanesPrototype);
}

ZMERROR CreateSetClippingPlanesPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeOneShot("Set Clipping Planes",
                       {{kInput, "Near Clip", GUID_FLOAT, "0.1"}, {kInput, "Far Clip", GUID_FLOAT, "200"}},
                       SetClippingPlanesBehavior, oPrototype);
}

int SetClippingPlanesBehavior(const ZMBehaviorContext &iContext) {
    return OnCamera<ApplyClipping, false>(iContext);
}

// "Set FOV"

ZMObjectDeclaration *SetFOVDeclaration() {
    return DeclareBasic("Set FOV", ZMGUID(0xAAAACCCC, 0xAAAACCCC), "Sets the Field Of View of the camera",
                        CreateSetFOVPrototype);
}

ZMERROR CreateSetFOVPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeOneShot("Set FOV", {{kInput, "Angle", GUID_ANGLE, "0:50"}}, SetFOVBehavior, oPrototype);
}

int SetFOVBehavior(const ZMBehaviorContext &iContext) {
    return OnCamera<ApplyFov, false>(iContext);
}

// "Set Projection"

ZMObjectDeclaration *SetProjectionDeclaration() {
    return DeclareBasic("Set Projection", ZMGUID(0xE444E666, 0x4EEE6EEE),
                        "Sets the Projection Type of the Camera.", CreateSetProjectionPrototype);
}

ZMERROR CreateSetProjectionPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeOneShot("Set Projection",
                       {{kInput, "Projection Type", ZM_PROJECTIONMODE_GUID, "Orthographic"}},
                       SetProjectionBehavior, oPrototype);
}

int SetProjectionBehavior(const ZMBehaviorContext &iContext) {
    // The mode is set after passing on, unlike the lens and clipping blocks, which finish their
    // work first.
    return OnCamera<ApplyProjection, true>(iContext);
}

// "Set Zoom": a focal length of 0 gives a field of view of pi, unchecked.

ZMObjectDeclaration *SetZoomDeclaration() {
    return DeclareBasic("Set Zoom", ZMGUID(0x40540A0D, 0x000AAAAA),
                        "Sets the Zoom (or Lens) of a perspective camera (millimeter).",
                        CreateSetZoomPrototype);
}

ZMERROR CreateSetZoomPrototype(ZMBehaviorPrototype **oPrototype) {
    // The default here and the 50 mm fallback in ApplyZoom are the same lens and belong together.
    return MakeOneShot("Set Zoom", {{kInput, "Focal Length (mm)", GUID_FLOAT, "50"}}, SetZoomBehavior,
                       oPrototype);
}

int SetZoomBehavior(const ZMBehaviorContext &iContext) {
    return OnCamera<ApplyZoom, false>(iContext);
}

// "Get Current Camera": needs no target.

ZMObjectDeclaration *GetCurrentCameraDeclaration() {
    // Uses DeclareBlock directly, because it belongs to another category and is open to objects
    // that are not cameras: the camera is its result, not its target.
    return DeclareBlock({"Get Current Camera", ZMGUID(0x368F22B1, 0x222957E4),
                         "States the current camera in the active scene.", "Cameras/Montage", ZMCID_BEOBJECT,
                         CreateGetCurrentCameraPrototype});
}

ZMERROR CreateGetCurrentCameraPrototype(ZMBehaviorPrototype **oPrototype) {
    // The flags are 0 instead of the default kTargetable, in keeping with a behavior function that
    // does not ask for a target.
    return MakeOneShot("Get Current Camera", {{kOutput, "Current Camera", GUID_CAMERA}},
                       GetCurrentCameraBehavior, oPrototype, 0);
}

int GetCurrentCameraBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    ZMRenderContext *render = iContext.MainRenderContext;
    // Without a render context the output is set to null rather than left alone, so it does not go
    // on showing the camera of an earlier activation.
    block->SetOutputParameterObject(0, render ? render->GetAttachedCamera() : nullptr);
    return ZMBR_OK;
}

// "Set As Active Camera"

ZMObjectDeclaration *SetAsActiveCameraDeclaration() {
    return DeclareBlock({"Set As Active Camera", ZMGUID(0x368F0AB1, 0x2D8957E4),
                         "Tells the camera to be the active one.", "Cameras/Montage", ZMCID_CAMERA,
                         CreateSetAsActiveCameraPrototype});
}

ZMERROR CreateSetAsActiveCameraPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeOneShot("Set As Active Camera", {}, SetAsActiveCameraBehavior, oPrototype);
}

// Changes the view through the main render context. The camera to look through is the block's
// target, so the block needs no parameters.
int SetAsActiveCameraBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMCamera *camera = TargetCamera(block);
    if (!camera)
        return ZMBR_TARGETERROR;
    PassOn(block);
    // With no render context nothing is attached, yet the block still returns ZMBR_OK and the
    // activation has been passed on.
    if (ZMRenderContext *render = iContext.MainRenderContext)
        render->AttachViewpointToCamera(camera);
    return ZMBR_OK;
}

} // namespace Cameras
