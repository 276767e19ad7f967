// The library's record, its declarations in their order, and what its
// blocks share.

#include "blocks/cameras/CamerasLibrary.h"

#include "blocks/cameras/Cameras_internal.h"
#include "blocks/common/BlockLibraries.h"
#include "engine/core/ZMClassRegistry.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMCamera.h"

namespace {

// Describes the camera library to the engine: one plugin record, two enum parameter types and the
// list of block declarations. The record carries InitCallback and ExitCallback, which register and
// remove the types in this table. Two helpers let the blocks find their camera and its target
// entity.
const LibraryType kTypes[] = {
    {"Projection Mode", kEnumType, ZM_PROJECTIONMODE_GUID, "Perspective=1,Orthographic=2"},
    {"Mouse Button", kEnumType, ZM_MOUSEBUTTONTYPE_GUID, "Left=0,Middle=2,Right=1"},
};
// Static storage, because ZMGetPluginInfo hands the record to FillLibraryRecord and a pointer goes
// back to the caller.
ZMPluginInfo g_Info;

} // namespace

namespace Cameras {

int ZMGetPluginInfoCount() {
    return 1;
}

// The index is ignored, as there is only one record; it is filled in again on each call.
ZMPluginInfo *ZMGetPluginInfo(int) {
    return FillLibraryRecord(g_Info, ZM_CAMERASLIBRARY_GUID, "Camera building blocks", "Cameras",
                             ZM_PLUGIN_BEHAVIOR_DLL, InitCallback, ExitCallback);
}

void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations) {
    // A block is registered only if it has a row here; the CAMERAS_BLOCK line in the header merely
    // declares its functions.
    ZMObjectDeclaration *(*const declare[])() = {DollyDeclaration,
                                                 OrthographicZoomDeclaration,
                                                 SetCameraTargetDeclaration,
                                                 SetClippingPlanesDeclaration,
                                                 SetFOVDeclaration,
                                                 SetProjectionDeclaration,
                                                 SetZoomDeclaration,
                                                 CameraColorFilterDeclaration,
                                                 VertigoDeclaration,
                                                 GetCurrentCameraDeclaration,
                                                 SetAsActiveCameraDeclaration,
                                                 CameraOrbitDeclaration,
                                                 KeyboardCameraOrbitDeclaration,
                                                 MouseCameraOrbitDeclaration,
                                                 JoystickCameraOrbitDeclaration,
                                                 GenericCameraOrbitDeclaration};
    for (auto make : declare)
        ZMRegisterBehavior(*oDeclarations, make());
}

ZMERROR InitCallback(ZMContext *iContext) {
    return RegisterLibraryTypes(iContext, kTypes);
}

// Uses the same table as InitCallback, so a type added there is both registered and removed.
ZMERROR ExitCallback(ZMContext *iContext) {
    return UnregisterLibraryTypes(iContext, kTypes);
}

// The cast is checked at run time because a block's target may be some other kind of entity;
// callers have to handle null.
ZMCamera *TargetCamera(ZMBehavior *iBlock) {
    return dynamic_cast<ZMCamera *>(iBlock->GetTarget());
}

ZM3dEntity *CameraTargetOf(ZM3dEntity *iEntity) {
    // The class test must come first, since static_cast checks nothing. Place relies on the null
    // result to orient the entity itself.
    if (!ZMIsChildClassOf(iEntity, ZMCID_TARGETCAMERA))
        return nullptr;
    return static_cast<ZMCamera *>(iEntity)->GetTarget();
}

} // namespace Cameras
