// The blocks that declare portals between places and drive the portals
// manager's place pass.

#include "blocks/3dtransfo/PortalsManager.h"
#include "blocks/3dtransfo/Transfo3D_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMGroup.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMPlace.h"

namespace Transfo3D {

namespace {

// Marks entities as portals between two places and switches the portals manager on and off. "Set
// Portal" does its work in one activation, directly on the places and the portal entity. "Portal
// Management" stays active across frames and keeps its running state in the manager, not in the
// block: every call hands over the current settings first and then handles the "On" and "Off"
// pins.
constexpr ZMDWORD kFlags = 1;
const char *const kCategory = "Optimizations/Portals";

// Gives null when the input's object is not a place, so the callers test one pointer for both a
// missing and a wrong object.
ZMPlace *InputPlace(ZMBehavior *iBlock, int iPosition) {
    ZMObject *object = iBlock->GetInputParameterObject(iPosition);
    return ZMIsChildClassOf(object, ZMCID_PLACE) ? static_cast<ZMPlace *>(object) : nullptr;
}

} // namespace

// "Set Portal".

ZMObjectDeclaration *SetPortalDeclaration() {
    return DeclareBlock({"Set Portal", ZMGUID(0x465C4732, 0x30996468),
                         "Defines a 3D Entity as a portal between 2 places.", kCategory, ZMCID_3DENTITY,
                         CreateSetPortalPrototype});
}

ZMERROR CreateSetPortalPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Set Portal",
                          {{kInput, "Place 1", GUID_PLACE},
                           {kInput, "Place 2", GUID_PLACE},
                           {kInput, "Auto Fit", GUID_BOOL, "FALSE"}},
                          kFlags,
                          kTargetable,
                          SetPortalBehavior},
                         oPrototype);
}

int SetPortalBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    ZM3dEntity *portal = TargetEntity(block);
    if (!portal)
        return ZMBR_TARGETERROR;
    // Set before the places are checked, so the entity stays flagged as a portal even when the
    // block goes on to return a parameter error.
    portal->SetFlags(portal->GetFlags() | ZM_3DENTITY_PORTAL);
    ZMPlace *first = InputPlace(block, 0);
    ZMPlace *second = InputPlace(block, 1);
    // Catches the same place given twice and also both places missing, since two null pointers are
    // equal.
    if (first == second)
        return ZMBR_PARAMETERERROR;
    // With just one place missing no portal is added, but that alone is no error: the block
    // returns ZMBR_OK unless "Auto Fit" is on.
    if (first && second)
        first->AddPortal(second, portal);
    if (!ReadInput<BOOL>(block, 2, FALSE))
        return ZMBR_OK;
    // Fitting needs both places, as the call below goes through the first one.
    if (!first || !second)
        return ZMBR_PARAMETERERROR;
    YxMatrix fit;
    // The matrix is used only when the fit succeeds; otherwise the portal keeps its placement and
    // the block still returns ZMBR_OK.
    if (first->ComputeBestFitBBox(second, fit))
        portal->SetWorldMatrix(fit, FALSE);
    return ZMBR_OK;
}

// "Portal Management": runs every frame from "On" to "Off", refreshing the
// manager's settings.

ZMObjectDeclaration *PortalManagementDeclaration() {
    return DeclareBlock({"Portal Management", ZMGUID(0x55041717, 0x30817370),
                         "Automatically hide places which can't be see through visible portals.", kCategory,
                         ZMCID_BEOBJECT, CreatePortalManagementPrototype});
}

ZMERROR CreatePortalManagementPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Portal Management",
                          {{kInPin, "On"},
                           {kInPin, "Off"},
                           {kOutPin, "Exit On"},
                           {kOutPin, "Exit Off"},
                           {kInput, "Debug Cameras", GUID_GROUP},
                           {kInput, "Traversal Depth", GUID_INT, "0"},
                           {kInput, "TransPlace Objects", GUID_GROUP},
                           {kOutput, "Current Places", GUID_OBJECTARRAY},
                           {kOutput, "Rendered Places", GUID_OBJECTARRAY},
                           {kOutput, "Rendered TransPlace Objects", GUID_OBJECTARRAY},
                           {kSetting, "Automatically Create Portals", GUID_BOOL}},
                          kFlags,
                          0,
                          PortalManagementBehavior},
                         oPrototype);
}

int PortalManagementBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    auto *manager = static_cast<PortalsManager *>(iContext.Context->GetManagerByGuid(ZM_PORTALSMANAGER_GUID));
    if (!manager)
        return ZMBR_GENERICERROR;
    ZMObject *cameras = block->GetInputParameterObject(0);
    // An object that is not a group becomes null, and that replaces the group handed over in an
    // earlier frame.
    manager->SetDebugCameras(ZMIsChildClassOf(cameras, ZMCID_GROUP) ? static_cast<ZMGroup *>(cameras)
                                                                    : nullptr);
    // None of the three outputs is written in this function; the manager receives the block
    // itself.
    manager->SetBehavior(block);
    manager->SetTraversalDepth(ReadInput<int>(block, 1, 0));
    // Clearing the pin makes this branch run once per "On", so portals are created once and not
    // every frame. They are created before the manager becomes active.
    if (block->IsInputActive(0)) {
        block->ActivateInput(0, FALSE);
        block->ActivateOutput(0);
        if (ReadLocal<BOOL>(block, 0, FALSE))
            manager->AutoCreatePortals();
        manager->SetActive(1);
    }
    // Without "Off" the block asks to run again next frame, which keeps the settings above fresh.
    // If both pins are active in one call, "On" is handled first and "Off" then leaves the manager
    // inactive.
    if (!block->IsInputActive(1))
        return ZMBR_ACTIVATENEXTFRAME;
    block->ActivateInput(1, FALSE);
    block->ActivateOutput(1);
    manager->SetActive(0);
    return ZMBR_OK;
}

} // namespace Transfo3D
