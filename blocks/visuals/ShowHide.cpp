// The "Visuals/Show-Hide" blocks: each fires once and switches the
// visibility of its target, of the target's hierarchy or of the mouse cursor.

#include "blocks/visuals/FrameBlocks_internal.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMPluginManager.h"
#include "plugins/managers/InputManager.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM2dEntity.h"
#include "render/entities/ZM3dEntity.h"

namespace Visuals {

namespace {

// Six blocks are described by constant entries, and the functions they run are defined beside
// them. Declare turns an entry into a declaration whose creation function is the CreatePrototype
// instance for that same entry, so one entry feeds both steps. When a target block runs, OnTarget
// passes the activation on and then calls the action given as its template argument, while the
// cursor block goes to the input manager instead. ZMShowHierarchy does the recursive walk for the
// blocks with a "Hierarchy" input. Nothing is remembered between runs.
constexpr const char *kCategory = "Visuals/Show-Hide";
constexpr ZMDWORD kTargetable = 0x40000;

// The common steps of the target blocks: "In" off, "Out" on, then the action on the target.
template <void (*Act)(ZMBehavior *, ZMObject *)> int OnTarget(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // "Out" is switched on before the target is looked up, so the graph goes on even when the
    // block then returns a target error.
    PassOn(block);
    ZMObject *target = block->GetTarget();
    if (!target)
        return ZMBR_TARGETERROR;
    Act(block, target);
    return ZMBR_OK;
}

// Fits the entries without an input parameter, since it reads none. The unnamed block argument is
// there to match the signature OnTarget calls.
template <ZM_OBJECT_SHOWOPTION Option> void ShowObject(ZMBehavior *, ZMObject *iTarget) {
    iTarget->Show(Option);
}

// Reads "Hierarchy" at input position 0, so an entry using this action must have its parameter
// set.
template <ZM_OBJECT_SHOWOPTION Option> void ShowByHierarchy(ZMBehavior *iBlock, ZMObject *iTarget) {
    if (ReadInput<BOOL>(iBlock, 0, FALSE))
        ZMShowHierarchy(iTarget, Option);
    else
        iTarget->Show(Option);
}

int ZMShowMouseCursor(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    // The cast gives null for a missing manager or one of another type. The cursor is then left as
    // it is and the block still returns ZMBR_OK.
    if (auto *input = dynamic_cast<InputManager *>(iContext.Context->GetManagerByGuid(ZM_INPUTMANAGER_GUID)))
        input->ShowCursor(ReadInput<BOOL>(block, 0, FALSE));
    return ZMBR_OK;
}

// The entries are aggregates filled in field order, so a field moved here must be moved in each of
// them. They need static storage because they are passed as reference template arguments.
struct ShowHideBlock {
    const char *name;
    ZMGUID guid;
    const char *description;
    ZM_CLASSID compatibleClass;
    ZMDWORD prototypeFlags;
    ZMDWORD behaviorFlags;
    // The "Hierarchy" or "Show" input parameter, when the block has one.
    const char *parameter;
    ZMBEHAVIORFCT function;
    // Makes Declare name the input manager in the declaration. The target entries leave it out and
    // get false.
    bool needsInput = false;
};

const ShowHideBlock kShowMouseCursor = {"Show Mouse Cursor",
                                        ZMGUID(0x16f6368f, 0x506b60fc),
                                        "Shows or hides the mouse cursor.",
                                        ZMCID_BEOBJECT,
                                        1,
                                        0,
                                        "Show",
                                        ZMShowMouseCursor,
                                        true};
const ShowHideBlock kShow2DEntity = {
    "Show 2D Entity", ZMGUID(0xababa123, 0x123ababa), "Shows a 2D entity.", ZMCID_2DENTITY, 4, kTargetable,
    nullptr,          OnTarget<ShowObject<ZMSHOW>>};
const ShowHideBlock kShow = {
    "Show",      ZMGUID(0xa85a213a, 0xef78d52a),   "Shows an object.", ZMCID_BEOBJECT, 1, kTargetable,
    "Hierarchy", OnTarget<ShowByHierarchy<ZMSHOW>>};
const ShowHideBlock kHide2DEntity = {
    "Hide 2D Entity", ZMGUID(0x13579753, 0x13579753), "Hides a 2D entity.", ZMCID_2DENTITY, 4, kTargetable,
    nullptr,          OnTarget<ShowObject<ZMHIDE>>};
// The hierarchy is covered by the option alone: Show is called once on the target and no children
// are walked here, unlike kHide with "Hierarchy" set to TRUE.
const ShowHideBlock kHideHierarchy = {"Hide Hierarchy",
                                      ZMGUID(0x27447f6b, 0x22aa0c59),
                                      "Hides an entity with its hierarchy.",
                                      ZMCID_BEOBJECT,
                                      1,
                                      kTargetable,
                                      nullptr,
                                      OnTarget<ShowObject<ZMHIERARCHICALHIDE>>};
const ShowHideBlock kHide = {
    "Hide",      ZMGUID(0x31d97d82, 0x78d54d98),   "Hides an object.", ZMCID_BEOBJECT, 1, kTargetable,
    "Hierarchy", OnTarget<ShowByHierarchy<ZMHIDE>>};

// The entry is a template argument rather than a parameter, which leaves each instance with the
// plain signature a declaration can hold as a function pointer.
template <const ShowHideBlock &Block> ZMERROR CreatePrototype(ZMBehaviorPrototype **oPrototype) {
    std::vector<ParameterDescription> parameters;
    if (Block.parameter)
        parameters.push_back({kInput, Block.parameter, GUID_BOOL, "FALSE"});
    return MakePrototype({Block.name,
                          {"In"},
                          {"Out"},
                          parameters,
                          Block.behaviorFlags,
                          Block.function,
                          nullptr,
                          0xFFFFFFFF,
                          Block.prototypeFlags},
                         oPrototype);
}

template <const ShowHideBlock &Block> ZMObjectDeclaration *Declare() {
    const ZMGUID manager = Block.needsInput ? ZM_INPUTMANAGER_GUID : ZMGUID();
    return DeclareBlock({Block.name, Block.guid, Block.description, kCategory, Block.compatibleClass,
                         CreatePrototype<Block>, 0x10000, manager});
}

} // namespace

ZMObjectDeclaration *ShowMouseCursorDeclaration() {
    return Declare<kShowMouseCursor>();
}
ZMObjectDeclaration *Show2DEntityDeclaration() {
    return Declare<kShow2DEntity>();
}
ZMObjectDeclaration *ShowDeclaration() {
    return Declare<kShow>();
}
ZMObjectDeclaration *Hide2DEntityDeclaration() {
    return Declare<kHide2DEntity>();
}
ZMObjectDeclaration *HideHierarchyDeclaration() {
    return Declare<kHideHierarchy>();
}
ZMObjectDeclaration *HideDeclaration() {
    return Declare<kHide>();
}

// Applies the option to the object first, then to its descendants, depth first. A 3D entity is
// followed through its 3D children and a 2D entity through its 2D children; another kind of object
// is only shown or hidden itself. A root with two children that have one child each gets five Show
// calls. Null children are skipped.
void ZMShowHierarchy(ZMObject *iObject, ZM_OBJECT_SHOWOPTION iShow) {
    iObject->Show(iShow);
    if (auto *entity = dynamic_cast<ZM3dEntity *>(iObject)) {
        for (int i = 0; i < entity->GetChildrenCount(); ++i)
            if (ZM3dEntity *child = entity->GetChild(i))
                ZMShowHierarchy(child, iShow);
    } else if (auto *entity2D = dynamic_cast<ZM2dEntity *>(iObject)) {
        for (int i = 0; i < entity2D->GetChildrenCount(); ++i)
            if (ZM2dEntity *child = entity2D->GetChild(i))
                ZMShowHierarchy(child, iShow);
    }
}

} // namespace Visuals
