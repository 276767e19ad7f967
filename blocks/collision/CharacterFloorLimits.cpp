// "Character Keep On Floor Limits": puts a character's feet on the floor
// under it and stops it at the floors' limits as a wall would, either by
// pushing it back past its previous position or by clamping it inside the
// rectangle of its floor's mesh.

#include "blocks/collision/CollisionBlocks_internal.h"
#include "blocks/collision/FloorBlocks.h"
#include "blocks/collision/FloorManager.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMContext.h"
#include "render/entities/ZMCharacter.h"
#include "render/meshes/ZMMesh.h"

#include <array>

namespace Collision {

namespace {

// After the blocks that move the character.
constexpr int kLimitsPriority = -32100;
// How far past the previous position a push-back goes, from the current one.
constexpr float kPushBack = 1.5f;
constexpr int kPreviousPosition = 0;

using Corners = std::array<YxVector, 4>;

// The bottom corners of the world box, in the order the limits are tested.
Corners BottomCorners(const YxBbox &iBox) {
    return {YxVector(iBox.Min.x, iBox.Min.y, iBox.Max.z), YxVector(iBox.Max.x, iBox.Min.y, iBox.Max.z),
            YxVector(iBox.Min.x, iBox.Min.y, iBox.Min.z), YxVector(iBox.Max.x, iBox.Min.y, iBox.Min.z)};
}

// The floor a record names, above first; null when it names none that exists.
ZM3dEntity *FloorOf(ZMContext *iContext, const FloorNearestInfo &iNearest, float *oDistance) {
    if (auto *up = dynamic_cast<ZM3dEntity *>(iContext->GetObject(iNearest.m_Up.m_Floor))) {
        *oDistance = iNearest.m_Up.m_Distance;
        return up;
    }
    if (auto *down = dynamic_cast<ZM3dEntity *>(iContext->GetObject(iNearest.m_Down.m_Floor))) {
        *oDistance = iNearest.m_Down.m_Distance;
        return down;
    }
    return nullptr;
}

BOOL WithoutFloor(ZMContext *iContext, FloorManager *iFloors, const YxVector &iCorner) {
    FloorNearestInfo nearest;
    iFloors->GetNearestFloors(iCorner, &nearest);
    float distance = 0;
    return FloorOf(iContext, nearest, &distance) == nullptr;
}

void Place(ZMBehavior *iBlock, ZMCharacter *iCharacter, const YxVector &iPosition, BOOL iRemember) {
    iCharacter->SetPosition(&iPosition, nullptr, FALSE);
    if (iRemember)
        WriteLocal(iBlock, kPreviousPosition, iPosition);
}

// The reference object stands on a floor: the feet go onto it unless a
// corner of the box stands over no floor, which pushes the character back.
void KeepByReference(ZMBehavior *iBlock, ZMCharacter *iCharacter, ZM3dEntity *iReference,
                     FloorManager *iFloors) {
    ZMContext *context = iBlock->GetContext();
    YxVector position, reference;
    iCharacter->GetPosition(&position);
    iReference->GetPosition(&reference);
    FloorNearestInfo nearest;
    if (iFloors->GetNearestFloors(reference, &nearest) == ZMFLOOR_NOFLOOR)
        return;
    float distance = 0;
    if (!FloorOf(context, nearest, &distance)) {
        Place(iBlock, iCharacter, position, TRUE);
        return;
    }
    for (const YxVector &corner : BottomCorners(iCharacter->GetBoundingBox(FALSE))) {
        FloorNearestInfo cornerFloors;
        if (iFloors->GetNearestFloors(corner, &cornerFloors) == ZMFLOOR_NOFLOOR) {
            const YxVector previous = ReadLocal(iBlock, kPreviousPosition, YxVector(0, 0, 0));
            Place(iBlock, iCharacter, position + kPushBack * (previous - position), FALSE);
            return;
        }
    }
    position.y += distance;
    Place(iBlock, iCharacter, position, TRUE);
}

// Each corner beyond a side of the floor mesh's rectangle, over no floor,
// moves the character back inside by its overshoot.
void KeepInRectangle(ZMBehavior *iBlock, ZMCharacter *iCharacter, FloorManager *iFloors) {
    ZMContext *context = iBlock->GetContext();
    const YxBbox box = iCharacter->GetBoundingBox(FALSE);
    const YxVector bottom((box.Max.x + box.Min.x) * 0.5f, box.Min.y, (box.Max.z + box.Min.z) * 0.5f);
    FloorNearestInfo nearest;
    if (iFloors->GetNearestFloors(bottom, &nearest) == ZMFLOOR_NOFLOOR)
        return;
    YxVector position;
    iCharacter->GetPosition(&position);
    float distance = 0;
    ZM3dEntity *floor = FloorOf(context, nearest, &distance);
    if (!floor) {
        Place(iBlock, iCharacter, position, FALSE);
        return;
    }
    YxVector local;
    floor->InverseTransform(&local, &position);
    if (ZMMesh *mesh = floor->GetCurrentMesh()) {
        const YxBbox &limits = mesh->GetLocalBox();
        for (const YxVector &corner : BottomCorners(box)) {
            YxVector k;
            floor->InverseTransform(&k, &corner);
            const struct {
                bool outside;
                float *coordinate;
                float overshoot;
            } sides[] = {{k.x > limits.Max.x, &local.x, k.x - limits.Max.x},
                         {k.x < limits.Min.x, &local.x, k.x - limits.Min.x},
                         {k.z > limits.Max.z, &local.z, k.z - limits.Max.z},
                         {k.z < limits.Min.z, &local.z, k.z - limits.Min.z}};
            for (const auto &side : sides)
                if (side.outside && WithoutFloor(context, iFloors, corner))
                    *side.coordinate -= side.overshoot;
        }
    }
    floor->Transform(&position, &local);
    position.y += distance;
    Place(iBlock, iCharacter, position, FALSE);
}

} // namespace

ZMObjectDeclaration *CharacterKeepOnFloorLimitsDeclaration() {
    ZMObjectDeclaration *declaration = ZMCreateBlockDeclaration(
        {ZMGUID(0, 0), "Zormanel", 0x10000}, "Character Keep On Floor Limits",
        "Keeps a character on the floors and stops it at their limits.", "Characters/Constraint",
        ZMGUID(0x788061fb, 0x249f29a1), ZMCID_CHARACTER, CreateCharacterKeepOnFloorLimitsPrototype);
    declaration->NeedManager(ZM_FLOORMANAGER_GUID);
    return declaration;
}

ZMERROR CreateCharacterKeepOnFloorLimitsPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Character Keep On Floor Limits",
                          {"In"},
                          {"Out"},
                          {{kLocal, nullptr, GUID_VECTOR}},
                          0,
                          CharacterKeepOnFloorLimitsBehavior,
                          CharacterKeepOnFloorLimitsCallback,
                          0xFFFFFFFF,
                          4},
                         oPrototype);
}

int CharacterKeepOnFloorLimitsCallback(const ZMBehaviorContext &iContext) {
    const ZMDWORD message = iContext.CallbackMessage;
    if (message != ZMBEHAVIOR_CALLBACK_ATTACH && message != ZMBEHAVIOR_CALLBACK_LOAD)
        return ZMBR_OK;
    ZMBehavior *block = iContext.Behavior;
    block->SetPriority(kLimitsPriority);
    auto *owner = dynamic_cast<ZM3dEntity *>(block->GetOwner());
    if (!owner)
        return ZMBR_TARGETERROR;
    YxVector position;
    owner->GetPosition(&position);
    WriteLocal(block, kPreviousPosition, position);
    return ZMBR_OK;
}

int CharacterKeepOnFloorLimitsBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    auto *character = dynamic_cast<ZMCharacter *>(block->GetOwner());
    FloorManager *floors = FloorsOf(iContext);
    TakeInput(block, 0);
    if (character && floors) {
        if (ZM3dEntity *reference = character->GetFloorReferenceObject())
            KeepByReference(block, character, reference, floors);
        else
            KeepInRectangle(block, character, floors);
    }
    block->ActivateOutput(0);
    return ZMBR_OK;
}

} // namespace Collision
