// The library's record, its declarations in their order, and what its
// blocks share.

#include "blocks/cameras/CamerasLibrary.h"

#include "blocks/3dtransfo/BlockLibraries.h"
#include "blocks/cameras/Cameras_internal.h"
#include "engine/core/ZMClassRegistry.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMCamera.h"

namespace {

const LibraryType kTypes[] = {
    {"Projection Mode", kEnumType, ZM_PROJECTIONMODE_GUID, "Perspective=1,Orthographic=2"},
    {"Mouse Button", kEnumType, ZM_MOUSEBUTTONTYPE_GUID, "Left=0,Middle=2,Right=1"},
};
ZMPluginInfo g_Info;
const ZMGUID kAuthorGuid(0x5A4F524D, 0x414E454C);
constexpr ZMDWORD kFlags = 1;

} // namespace

namespace Cameras {

int ZMGetPluginInfoCount() {
    return 1;
}

ZMPluginInfo *ZMGetPluginInfo(int) {
    return FillLibraryRecord(g_Info, ZM_CAMERASLIBRARY_GUID, "Camera building blocks", "Cameras",
                             ZM_PLUGIN_BEHAVIOR_DLL, InitCallback, ExitCallback);
}

void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations) {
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

ZMERROR ExitCallback(ZMContext *iContext) {
    return UnregisterLibraryTypes(iContext, kTypes);
}

ZMERROR MakePrototype(const PrototypeDescription &iBlock, ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = ZMCreateBehaviorPrototype(iBlock.name);
    if (!prototype)
        return ZMERR_OUTOFMEMORY;
    for (const char *name : iBlock.inputs)
        prototype->DeclareInput(name);
    for (const char *name : iBlock.outputs)
        prototype->DeclareOutput(name);
    for (const ParameterDescription &p : iBlock.parameters) {
        if (p.kind == kInput)
            prototype->DeclareInParameter(p.name, p.type, p.defaultText);
        else if (p.kind == kOutput)
            prototype->DeclareOutParameter(p.name, p.type, p.defaultText);
        else if (p.kind == kLocal)
            prototype->DeclareLocalParameter(p.name, p.type, p.defaultText);
        else
            prototype->DeclareSetting(p.name, p.type, p.defaultText);
    }
    prototype->SetFlags(kFlags);
    prototype->SetBehaviorFlags(iBlock.behaviorFlags);
    prototype->SetFunction(iBlock.function);
    if (iBlock.callback)
        prototype->SetCallbackFunction(iBlock.callback, iBlock.callbackMask, 0);
    *oPrototype = prototype;
    return ZMERR_OK;
}

ZMObjectDeclaration *Declare(const DeclarationDescription &iBlock) {
    ZMObjectDeclaration *declaration =
        ZMCreateBlockDeclaration({kAuthorGuid, "Zormanel", iBlock.version}, iBlock.name, iBlock.description,
                                 iBlock.category, iBlock.guid, iBlock.compatibleClass, iBlock.create);
    if (iBlock.needsInput)
        declaration->NeedManager(ZM_INPUTMANAGER_GUID);
    return declaration;
}

ZMCamera *TargetCamera(ZMBehavior *iBlock) {
    return dynamic_cast<ZMCamera *>(iBlock->GetTarget());
}

ZM3dEntity *TargetEntity(ZMBehavior *iBlock) {
    return dynamic_cast<ZM3dEntity *>(iBlock->GetTarget());
}

ZM3dEntity *InputEntity(ZMBehavior *iBlock, int iPosition) {
    return dynamic_cast<ZM3dEntity *>(iBlock->GetInputParameterObject(iPosition));
}

ZM3dEntity *CameraTargetOf(ZM3dEntity *iEntity) {
    if (!ZMIsChildClassOf(iEntity, ZMCID_TARGETCAMERA))
        return nullptr;
    return static_cast<ZMCamera *>(iEntity)->GetTarget();
}

void PassOn(ZMBehavior *iBlock) {
    iBlock->ActivateInput(0, FALSE);
    iBlock->ActivateOutput(0);
}

} // namespace Cameras
