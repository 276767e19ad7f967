// The library's two records, its declarations in their order, and what its
// blocks share.

#include "blocks/3dtransfo/Transfo3DLibrary.h"

#include "blocks/3dtransfo/BlockLibraries.h"
#include "blocks/3dtransfo/PortalsManager.h"
#include "blocks/3dtransfo/Transfo3D_internal.h"
#include "engine/core/ZMContext.h"
#include "render/entities/ZM3dEntity.h"

#include <algorithm>

namespace {

const ZMGUID kAuthorGuid(0x5A4F524D, 0x414E454C);
constexpr int kRecordCount = 2;
ZMPluginInfo g_Info[kRecordCount];

} // namespace

namespace Transfo3D {

int ZMGetPluginInfoCount() {
    return kRecordCount;
}

ZMPluginInfo *ZMGetPluginInfo(int iIndex) {
    FillLibraryRecord(g_Info[0], ZM_TRANSFO3DLIBRARY_GUID, "3D Transformation building blocks",
                      "3D Transformations", ZM_PLUGIN_BEHAVIOR_DLL, nullptr, nullptr);
    FillLibraryRecord(g_Info[1], ZM_PORTALSMANAGER_GUID, "Portals Manager", "Portals Manager",
                      ZM_PLUGIN_MANAGER_DLL, InitPortalsManager, ExitPortalsManager);
    return &g_Info[iIndex];
}

void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations) {
    ZMObjectDeclaration *(*const declare[])() = {AddChildDeclaration,
                                                 ScaleDeclaration,
                                                 GetEulerOrientationDeclaration,
                                                 RotateDeclaration,
                                                 RotateAroundDeclaration,
                                                 SetScaleDeclaration,
                                                 SetEulerOrientationDeclaration,
                                                 SetLocalMatrixDeclaration,
                                                 SetOrientationDeclaration,
                                                 SetParentDeclaration,
                                                 SetPositionDeclaration,
                                                 SetQuaternionOrientationDeclaration,
                                                 SetWorldMatrixDeclaration,
                                                 TranslateDeclaration,
                                                 KeepAtConstantDistanceDeclaration,
                                                 LookAtDeclaration,
                                                 LookAtPosDeclaration,
                                                 MimicDeclaration,
                                                 MoveToDeclaration,
                                                 AddControlPointDeclaration,
                                                 GetControlPointPropertiesDeclaration,
                                                 GetCurvePropertiesDeclaration,
                                                 CurveFollowDeclaration,
                                                 RemoveControlPointDeclaration,
                                                 SetControlPointPropertiesDeclaration,
                                                 SetCurvePropertiesDeclaration,
                                                 PositionOnCurveDeclaration,
                                                 PlayAnimation3DEntityDeclaration,
                                                 PlayGlobalAnimationDeclaration,
                                                 SetAnimationStepEntityDeclaration,
                                                 SetGlobalAnimationStepDeclaration};
    for (auto make : declare)
        ZMRegisterBehavior(*oDeclarations, make());
}

ZMERROR InitPortalsManager(ZMContext *iContext) {
    new PortalsManager(iContext);
    return ZMERR_OK;
}

ZMERROR ExitPortalsManager(ZMContext *iContext) {
    delete iContext->GetManagerByGuid(ZM_PORTALSMANAGER_GUID);
    return ZMERR_OK;
}

ZMERROR MakePrototype(const PrototypeDescription &iBlock, ZMBehaviorPrototype **oPrototype,
                      PrototypeFactory iCreate) {
    ZMBehaviorPrototype *prototype = iCreate(iBlock.name);
    if (!prototype)
        return ZMERR_OUTOFMEMORY;
    const bool pinsListed = std::any_of(iBlock.parameters.begin(), iBlock.parameters.end(),
                                        [](const ParameterDescription &p) { return p.kind == kInPin; });
    if (!pinsListed) {
        prototype->DeclareInput("In");
        prototype->DeclareOutput("Out");
    }
    for (const ParameterDescription &p : iBlock.parameters) {
        switch (p.kind) {
        case kInput:
            prototype->DeclareInParameter(p.name, p.type, p.defaultText);
            break;
        case kOutput:
            prototype->DeclareOutParameter(p.name, p.type, p.defaultText);
            break;
        case kLocal:
            prototype->DeclareLocalParameter(p.name, p.type, p.defaultText);
            break;
        case kSetting:
            prototype->DeclareSetting(p.name, p.type, p.defaultText);
            break;
        case kInPin:
            prototype->DeclareInput(p.name);
            break;
        case kOutPin:
            prototype->DeclareOutput(p.name);
            break;
        }
    }
    if (iBlock.flags)
        prototype->SetFlags(iBlock.flags);
    prototype->SetBehaviorFlags(iBlock.behaviorFlags);
    prototype->SetFunction(iBlock.function);
    if (iBlock.callback)
        prototype->SetCallbackFunction(iBlock.callback, 0xFFFFFFFF, 0);
    *oPrototype = prototype;
    return ZMERR_OK;
}

ZMObjectDeclaration *DeclareBlock(const BlockDescription &iBlock) {
    return ZMCreateBlockDeclaration({kAuthorGuid, "Zormanel", iBlock.version}, iBlock.name,
                                    iBlock.description, iBlock.category, iBlock.guid, iBlock.compatibleClass,
                                    iBlock.create);
}

ZMObjectDeclaration *DeclareBasicBlock(const char *iName, ZMGUID iGuid, const char *iDescription,
                                       ZMPROTOTYPECREATIONFCT iCreate, ZMDWORD iVersion) {
    return DeclareBlock(
        {iName, iGuid, iDescription, "3D Transformations/Basic", ZMCID_3DENTITY, iCreate, iVersion});
}

ZM3dEntity *TargetEntity(ZMBehavior *iBlock) {
    return dynamic_cast<ZM3dEntity *>(iBlock->GetTarget());
}

ZM3dEntity *InputEntity(ZMBehavior *iBlock, int iPosition) {
    return dynamic_cast<ZM3dEntity *>(iBlock->GetInputParameterObject(iPosition));
}

BOOL KeepChildren(ZMBehavior *iBlock, int iHierarchy) {
    return !ReadInput<BOOL>(iBlock, iHierarchy, TRUE);
}

void PassOn(ZMBehavior *iBlock) {
    iBlock->ActivateInput(0, FALSE);
    iBlock->ActivateOutput(0);
}

} // namespace Transfo3D
