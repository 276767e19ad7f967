// The one-shot keep-on-floor blocks: "Object Keep On Floor" drops or lifts
// an entity once onto the nearest floor under its box, "Character Keep On
// Floor" puts a character's feet onto the floor under them.

#include "blocks/collision/CollisionBlocks_internal.h"
#include "blocks/collision/FloorBlocks.h"
#include "blocks/collision/FloorManager.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMCharacter.h"

namespace Collision {

namespace {

// After the blocks that move the character.
constexpr int kKeepOnFloorPriority = -32100;

// Two blocks share one scheme: probe the floor manager from the bottom of an entity, then add the
// distance it reports to the entity's height. The declaration functions go through one helper and
// name a creation function, which in turn ties the block to its behavior function. The object
// block goes by the direction the probe returns, while the character block goes by which of the
// reported floor objects can be found in the context. When no floor is found, neither block moves
// anything and both still report success.
ZMObjectDeclaration *DeclareKeepOnFloor(const char *iName, ZMGUID iGuid, const char *iDescription,
                                        const char *iCategory, ZM_CLASSID iClass,
                                        ZMPROTOTYPECREATIONFCT iCreate) {
    ZMObjectDeclaration *declaration = ZMCreateBlockDeclaration(
        {ZMGUID(0, 0), "Zormanel", 0x10000}, iName, iDescription, iCategory, iGuid, iClass, iCreate);
    // Both behaviors get their floors from this manager, so the declaration names it as a
    // requirement.
    declaration->NeedManager(ZM_FLOORMANAGER_GUID);
    return declaration;
}

// Centers x and z but keeps the lowest y. A box from (-1, 2, -1) to (3, 6, 5) gives (1, 2, 2).
YxVector BottomCenter(const YxBbox &iBox) {
    return YxVector((iBox.Max.x + iBox.Min.x) * 0.5f, iBox.Min.y, (iBox.Max.z + iBox.Min.z) * 0.5f);
}

} // namespace

// ---------------------------------------------------------------------------
// "Object Keep On Floor"

ZMObjectDeclaration *ObjectKeepOnFloorDeclaration() {
    return DeclareKeepOnFloor("Object Keep On Floor", ZMGUID(0x43617677, 0x7de15e12),
                              "Drops or lifts a 3D entity once onto the nearest floor.",
                              "3D Transformations/Constraint", ZMCID_3DENTITY,
                              CreateObjectKeepOnFloorPrototype);
}

ZMERROR CreateObjectKeepOnFloorPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(
        {"Object Keep On Floor", {"In"}, {"Out"}, {}, kTargetable, ObjectKeepOnFloorBehavior}, oPrototype);
}

int ObjectKeepOnFloorBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM3dEntity *entity = TargetEntity(block);
    // Without a target the block stops here, before PassOn and before any probe.
    if (!entity)
        return ZMBR_TARGETERROR;
    FloorManager *floors = FloorsOf(iContext);
    PassOn(block);
    FloorNearestInfo nearest;
    // A missing floor manager is treated like a probe that found nothing, so the entity stays
    // where it is.
    const int found = floors ? floors->GetNearestFloors(BottomCenter(entity->GetBoundingBox(FALSE)), &nearest)
                             : ZMFLOOR_NOFLOOR;
    // The distance is used as a signed offset in both branches: -2 lowers the entity by 2, and 0.5
    // lifts it by 0.5. Any other result leaves it alone.
    if (found == ZMFLOOR_DOWN)
        entity->Translate(0, nearest.m_Down.m_Distance, 0, nullptr, FALSE);
    else if (found == ZMFLOOR_UP)
        entity->Translate(0, nearest.m_Up.m_Distance, 0, nullptr, FALSE);
    return ZMBR_OK;
}

// ---------------------------------------------------------------------------
// "Character Keep On Floor"

ZMObjectDeclaration *CharacterKeepOnFloorDeclaration() {
    return DeclareKeepOnFloor("Character Keep On Floor", ZMGUID(0xdbac2124, 0x6adcbfa4),
                              "Puts a character onto the floor under its feet.", "Characters/Constraint",
                              ZMCID_CHARACTER, CreateCharacterKeepOnFloorPrototype);
}

ZMERROR CreateCharacterKeepOnFloorPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Character Keep On Floor",
                          {"In"},
                          {"Out"},
                          {},
                          0,
                          CharacterKeepOnFloorBehavior,
                          CharacterKeepOnFloorCallback},
                         oPrototype);
}

// Sets the priority on creation and again after a load or a state read, so a restored block runs
// at the same priority as a new one.
int CharacterKeepOnFloorCallback(const ZMBehaviorContext &iContext) {
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_CREATE:
    case ZMBEHAVIOR_CALLBACK_LOAD:
    case ZMBEHAVIOR_CALLBACK_READSTATE:
        iContext.Behavior->SetPriority(kKeepOnFloorPriority);
        break;
    default:
        break;
    }
    return ZMBR_OK;
}

int CharacterKeepOnFloorBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    auto *character = dynamic_cast<ZMCharacter *>(block->GetOwner());
    FloorManager *floors = FloorsOf(iContext);
    TakeInput(block, 0);
    // With an owner that is not a character, or with no floor manager, the move is skipped but the
    // output below still fires.
    if (character && floors) {
        YxVector probe;
        // The character's floor reference object marks the feet when there is one; otherwise the
        // bottom center of the bounding box stands in for them.
        if (ZM3dEntity *reference = character->GetFloorReferenceObject())
            reference->GetPosition(&probe);
        else
            probe = BottomCenter(character->GetBoundingBox(FALSE));
        FloorNearestInfo nearest;
        if (floors->GetNearestFloors(probe, &nearest) != ZMFLOOR_NOFLOOR) {
            ZMContext *context = iContext.Context;
            YxVector position;
            // The offset measured at the feet is added to the character's own position, so its
            // origin need not be at the feet. With the origin at y = 2 and an offset of 0.5, it
            // ends at 2.5. If neither floor ID resolves, the position is written back unchanged.
            character->GetPosition(&position);
            // An upper floor wins whenever there is one, whichever hit is the nearer.
            if (context->GetObject(nearest.m_Up.m_Floor))
                position.y += nearest.m_Up.m_Distance;
            else if (context->GetObject(nearest.m_Down.m_Floor))
                position.y += nearest.m_Down.m_Distance;
            character->SetPosition(&position, nullptr, FALSE);
        }
    }
    block->ActivateOutput(0);
    return ZMBR_OK;
}

} // namespace Collision
