// "Edit 2D Entity": the input parameters follow the components chosen in
// its setting, one run of parameters per component, and the behavior sets
// each chosen component of the target from its run.

#include "blocks/visuals/VisualsLibrary.h"
#include "blocks/visuals/Visuals_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM2dEntity.h"

#include <span>

namespace Visuals {
namespace {

// Position of the setting among the block's local parameters.
constexpr int kComponentsSetting = 0;
// Position, Z Ordering and Background.
constexpr int kUnreadableComponents = 7;

// One bit per component, combined in the setting. The values have to agree with those of the
// ZM_SPRITEEDITION_GUID type, since the setting is read as a plain integer and tested against
// them.
enum Component : int {
    kPosition = 1,
    kZOrdering = 2,
    kBackground = 4,
    kSize = 8,
    kPickable = 16,
    kClipToParent = 32,
    kParentAlignment = 64,
};

struct RunParameter {
    const char *name;
    ZMGUID type;
};

// The span only refers to its array and owns nothing, so the arrays must outlive the table; at
// namespace scope they do.
struct ComponentRun {
    Component component;
    std::span<const RunParameter> parameters;
};

constexpr RunParameter kPositionRun[] = {{"Pos X", GUID_FLOAT}, {"Pos Y", GUID_FLOAT}};
constexpr RunParameter kZOrderRun[] = {{"Z Order", GUID_INT}};
constexpr RunParameter kBackgroundRun[] = {{"Background", GUID_BOOL}};
constexpr RunParameter kSizeRun[] = {{"Size X", GUID_FLOAT}, {"Size Y", GUID_FLOAT}};
constexpr RunParameter kPickableRun[] = {{"Pickable", GUID_BOOL}};
constexpr RunParameter kClipRun[] = {{"Clip To Parent", GUID_BOOL}};
constexpr RunParameter kStickRun[] = {{"Stick Left", GUID_BOOL},
                                      {"Stick Right", GUID_BOOL},
                                      {"Stick Top", GUID_BOOL},
                                      {"Stick Bottom", GUID_BOOL}};
// The order of this table is the order of the inputs. RebuildParameters and ZMEdit2DEntity both
// walk it, and a run starts after the lengths of the selected runs before it. With Position and
// Background (1 + 4 = 5), "Pos X" is input 0, "Pos Y" input 1 and "Background" input 2.
constexpr ComponentRun kRuns[] = {
    {kPosition, kPositionRun}, {kZOrdering, kZOrderRun},  {kBackground, kBackgroundRun}, {kSize, kSizeRun},
    {kPickable, kPickableRun}, {kClipToParent, kClipRun}, {kParentAlignment, kStickRun}};
// Matched by index with kStickRun, so both must keep the order left, right, top, bottom.
constexpr ZMDWORD kStickFlags[] = {ZM_2DENTITY_STICKLEFT, ZM_2DENTITY_STICKRIGHT, ZM_2DENTITY_STICKTOP,
                                   ZM_2DENTITY_STICKBOTTOM};

int Components(ZMBehavior *iBlock) {
    return ReadLocal(iBlock, kComponentsSetting, kUnreadableComponents);
}

// Reshapes the inputs in place from the front: existing ones are renamed and retyped, lacking ones
// are created and surplus ones destroyed. Going from the ten default inputs to Size alone (8)
// turns inputs 0 and 1 into "Size X" and "Size Y" and destroys the other eight.
void RebuildParameters(ZMBehavior *iBlock) {
    const int components = Components(iBlock);
    int position = 0;
    for (const ComponentRun &run : kRuns) {
        if (!(components & run.component))
            continue;
        for (const RunParameter &parameter : run.parameters) {
            // Reusing the parameter object keeps it in its place in the block instead of replacing
            // it.
            if (ZMParameterIn *present = iBlock->GetInputParameter(position)) {
                present->SetName(parameter.name);
                present->SetGUID(parameter.type);
            } else {
                iBlock->CreateInputParameter(parameter.name, parameter.type);
            }
            ++position;
        }
    }
    // Removing from the end leaves the positions of the kept inputs unchanged. A removed parameter
    // still exists as an object, so it is destroyed separately.
    while (iBlock->GetInputParameterCount() > position)
        if (ZMParameterIn *left = iBlock->RemoveInputParameter(iBlock->GetInputParameterCount() - 1))
            iBlock->GetContext()->DestroyObject(left);
}

// Goes by the type the first input has now, which need not be the float it was created with. The
// second input is read as the same type, and a type other than float or integer leaves the
// position alone.
void EditPosition(ZMBehavior *iBlock, ZM2dEntity *iEntity, int iPosition, BOOL iHomogeneous) {
    ZMParameterIn *first = iBlock->GetInputParameter(iPosition);
    if (!first)
        return;
    if (first->GetGUID() == GUID_FLOAT) {
        const Yx2DVector at(ReadInput(iBlock, iPosition, 0.0f), ReadInput(iBlock, iPosition + 1, 0.0f));
        iEntity->SetPosition(at, iHomogeneous, FALSE, nullptr);
    } else if (first->GetGUID() == GUID_INT && iHomogeneous) {
        // Integer inputs are not applied to an entity in homogeneous coordinates: the position
        // stays as it is and each such run writes this message.
        iBlock->GetContext()->OutputToConsoleEx(
            "Edit 2D Entity can't stay with 'Integer' for position if coordinates are Homogenous ! (Need to "
            "Drag'N Drop again)");
    } else if (first->GetGUID() == GUID_INT) {
        const Yx2DVector at(float(ReadInput(iBlock, iPosition, 0)),
                            float(ReadInput(iBlock, iPosition + 1, 0)));
        iEntity->SetPosition(at, FALSE, FALSE, nullptr);
    }
}

// Puts each flag in exactly one of the two masks, so a FALSE or unreadable input clears its flag
// instead of leaving it. With left and top TRUE, those two are added while right and bottom are
// removed, in a single ModifyFlags call.
void EditStickFlags(ZMBehavior *iBlock, ZM2dEntity *iEntity, int iPosition) {
    ZMDWORD add = 0, remove = 0;
    for (int i = 0; i < 4; ++i)
        (ReadInput<BOOL>(iBlock, iPosition + i, FALSE) ? add : remove) |= kStickFlags[i];
    iEntity->ModifyFlags(add, remove);
}

// iPosition is the first input of the component's run; the cases reach the rest of the run by
// counting on from it.
void EditComponent(ZMBehavior *iBlock, ZM2dEntity *iEntity, Component iComponent, int iPosition,
                   BOOL iHomogeneous) {
    switch (iComponent) {
    case kPosition:
        EditPosition(iBlock, iEntity, iPosition, iHomogeneous);
        break;
    case kZOrdering:
        iEntity->SetZOrder(ReadInput(iBlock, iPosition, 0));
        break;
    case kBackground:
        iEntity->SetBackground(ReadInput<BOOL>(iBlock, iPosition, FALSE));
        break;
    case kSize: {
        Yx2DVector size;
        // The current size is read first and serves as the fallback, so an unreadable input keeps
        // that axis. Reading and writing use the same coordinate mode, or the kept value would
        // change its meaning.
        iEntity->GetSize(size, iHomogeneous);
        size = Yx2DVector(ReadInput(iBlock, iPosition, size.x), ReadInput(iBlock, iPosition + 1, size.y));
        iEntity->SetSize(size, iHomogeneous, FALSE);
        break;
    }
    case kPickable:
        iEntity->SetPickable(ReadInput<BOOL>(iBlock, iPosition, TRUE));
        break;
    case kClipToParent:
        iEntity->SetClipToParent(ReadInput<BOOL>(iBlock, iPosition, TRUE));
        break;
    case kParentAlignment:
        EditStickFlags(iBlock, iEntity, iPosition);
        break;
    }
}

} // namespace

ZMObjectDeclaration *Edit2DEntityDeclaration() {
    return DeclareBlock({"Edit 2D Entity", ZMGUID(0x7fc54c91, 0x3f486670),
                         "Changes the 2d entity parameters.", "Visuals/2D", ZMCID_2DENTITY,
                         CreateEdit2DEntityPrototype});
}

// The inputs listed here must be the ones RebuildParameters would make for the default setting.
// That is 1 + 2 + 4 + 16 + 32 + 64 = 119, everything but Size, which gives ten inputs in table
// order.
ZMERROR CreateEdit2DEntityPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Edit 2D Entity",
                          {"In"},
                          {"Out"},
                          {{kInput, "Pos X", GUID_FLOAT, "0"},
                           {kInput, "Pos Y", GUID_FLOAT, "0"},
                           {kInput, "Z Order", GUID_INT, "0"},
                           {kInput, "Background", GUID_BOOL, "FALSE"},
                           {kInput, "Pickable", GUID_BOOL, "TRUE"},
                           {kInput, "Clip To Parent", GUID_BOOL, "TRUE"},
                           {kInput, "Stick Left", GUID_BOOL, "FALSE"},
                           {kInput, "Stick Right", GUID_BOOL, "FALSE"},
                           {kInput, "Stick Top", GUID_BOOL, "FALSE"},
                           {kInput, "Stick Bottom", GUID_BOOL, "FALSE"},
                           {kSetting, "Edited Components :", ZM_SPRITEEDITION_GUID,
                            "Position,Z Ordering,Background,Pickable,Clip To Parent,Parent Alignment"}},
                          0x4040000,
                          ZMEdit2DEntity,
                          ZMEdit2DEntityCallback},
                         oPrototype);
}

int ZMEdit2DEntity(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMObject *target = block->GetTarget();
    // The class test is what makes the static_cast below valid. On a wrong target the function
    // returns before PassOn, with nothing edited.
    if (!ZMIsChildClassOf(target, ZMCID_2DENTITY))
        return ZMBR_TARGETERROR;
    auto *entity = static_cast<ZM2dEntity *>(target);
    // Read once before the edits, so position and size are handled in the same coordinate mode.
    const BOOL homogeneous = entity->IsHomogeneousCoordinates();
    const int components = Components(block);
    int position = 0;
    for (const ComponentRun &run : kRuns) {
        // An unselected component has no inputs, so it is skipped without moving the position on.
        if (!(components & run.component))
            continue;
        EditComponent(block, entity, run.component, position, homogeneous);
        position += int(run.parameters.size());
    }
    PassOn(block);
    return ZMBR_OK;
}

int ZMEdit2DEntityCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_LOAD:
        // A loaded setting of another type is converted. Its old value is not carried over as
        // component bits; the setting gets 7 instead, and the type is changed first so that the
        // value is written in the new type.
        if (ZMParameterLocal *setting = block->GetLocalParameter(kComponentsSetting);
            setting && setting->GetGUID() != ZM_SPRITEEDITION_GUID) {
            setting->SetGUID(ZM_SPRITEEDITION_GUID);
            WriteLocal(block, kComponentsSetting, kUnreadableComponents);
        }
        break;
    case ZMBEHAVIOR_CALLBACK_SETTINGSEDITED:
        // The inputs have to follow the new selection before the next run, which finds its values
        // by position alone.
        RebuildParameters(block);
        break;
    default:
        break;
    }
    return ZMBR_OK;
}

} // namespace Visuals
