// The library's two records, its declarations in their order, and what its
// blocks share.

#include "blocks/3dtransfo/Transfo3DLibrary.h"

#include "blocks/3dtransfo/PortalsManager.h"
#include "blocks/3dtransfo/Transfo3D_internal.h"
#include "blocks/common/BlockLibraries.h"
#include "engine/core/ZMContext.h"
#include "render/entities/ZM3dEntity.h"

#include <algorithm>

namespace {

// Sizes the array and is also the count told to the caller. ZMGetPluginInfo fills the entries one
// by one, so a further record needs both a new count and a new call there.
constexpr int kRecordCount = 2;
// Static storage keeps the returned pointers valid after the call. All callers share these
// entries.
ZMPluginInfo g_Info[kRecordCount];

} // namespace

namespace Transfo3D {

int ZMGetPluginInfoCount() {
    return kRecordCount;
}

ZMPluginInfo *ZMGetPluginInfo(int iIndex) {
    // The records are filled again at each call, whichever index is asked for. The blocks' record
    // has no start or end callback; only the manager's record does.
    FillLibraryRecord(g_Info[0], ZM_TRANSFO3DLIBRARY_GUID, "3D Transformation building blocks",
                      "3D Transformations", ZM_PLUGIN_BEHAVIOR_DLL, nullptr, nullptr);
    FillLibraryRecord(g_Info[1], ZM_PORTALSMANAGER_GUID, "Portals Manager", "Portals Manager",
                      ZM_PLUGIN_MANAGER_DLL, InitPortalsManager, ExitPortalsManager);
    return &g_Info[iIndex];
}

void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations) {
    // The order of this table is the order of registration. A new block is registered only once
    // its declaration function is listed here.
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
                                                 BillboardDeclaration,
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
                                                 SetGlobalAnimationStepDeclaration,
                                                 PortalManagementDeclaration,
                                                 SetPortalDeclaration};
    for (auto make : declare)
        ZMRegisterBehavior(*oDeclarations, make());
}

ZMERROR InitPortalsManager(ZMContext *iContext) {
    // The pointer isn't kept. ExitPortalsManager looks the manager up in the context by its GUID,
    // so the constructor, which is given the context, has to register it there.
    new PortalsManager(iContext);
    return ZMERR_OK;
}

ZMERROR ExitPortalsManager(ZMContext *iContext) {
    // Deleting a null pointer does nothing, so a lookup that returns null needs no test.
    delete iContext->GetManagerByGuid(ZM_PORTALSMANAGER_GUID);
    return ZMERR_OK;
}

ZMERROR MakePrototype(const PrototypeDescription &iBlock, ZMBehaviorPrototype **oPrototype,
                      PrototypeFactory iCreate) {
    // Turns a block's single mixed list into the separate lists of Blocks::PrototypeDescription.
    // The three empty braces are the input pins, the output pins and the parameters, which are
    // filled below.
    Blocks::PrototypeDescription block{iBlock.name,    {}, {}, {}, iBlock.behaviorFlags, iBlock.function,
                                       iBlock.callback};
    // Only input pins are looked for. A block that lists nothing but output pins would still get
    // "In" and "Out", with its own outputs after them, so a block with pins of its own must list
    // at least one kInPin.
    const bool pinsListed = std::any_of(iBlock.parameters.begin(), iBlock.parameters.end(),
                                        [](const ParameterDescription &p) { return p.kind == kInPin; });
    if (!pinsListed) {
        block.inputs.push_back("In");
        block.outputs.push_back("Out");
    }
    // The order within each kind is kept, and the blocks' functions address pins and parameters by
    // that order. The parameter kinds are converted by a plain cast, so their values must match
    // those of Blocks::ParameterKind.
    for (const ParameterDescription &p : iBlock.parameters) {
        if (p.kind == kInPin)
            block.inputs.push_back(p.name);
        else if (p.kind == kOutPin)
            block.outputs.push_back(p.name);
        else
            block.parameters.push_back({Blocks::ParameterKind(p.kind), p.name, p.type, p.defaultText});
    }
    // These are a second set of flags, apart from the behaviorFlags passed in the initializer
    // above.
    block.prototypeFlags = iBlock.flags;
    return Blocks::MakePrototype(block, oPrototype, iCreate);
}

// Fixes the category and the target class for the basic blocks, so that they differ only in name,
// GUID, text, creation function and version.
ZMObjectDeclaration *DeclareBasicBlock(const char *iName, ZMGUID iGuid, const char *iDescription,
                                       ZMPROTOTYPECREATIONFCT iCreate, ZMDWORD iVersion) {
    return DeclareBlock(
        {iName, iGuid, iDescription, "3D Transformations/Basic", ZMCID_3DENTITY, iCreate, iVersion});
}

BOOL KeepChildren(ZMBehavior *iBlock, int iHierarchy) {
    // The input and the engine's argument have opposite senses, hence the negation: "Hierarchy"
    // TRUE, also the fallback, gives FALSE for the keep-children argument. iHierarchy is the
    // input's position, which differs from block to block.
    return !ReadInput<BOOL>(iBlock, iHierarchy, TRUE);
}

} // namespace Transfo3D
