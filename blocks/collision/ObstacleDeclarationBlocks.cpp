// The blocks that make 3D entities obstacles: by a key text in their names,
// or the block's target alone.

#include "blocks/collision/CollisionBlocks.h"
#include "blocks/collision/CollisionBlocks_internal.h"
#include "blocks/collision/CollisionManagerImpl.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/behavior/parameters/ZMStructHelper.h"
#include "engine/core/ZMContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"

#include <string>

namespace Collision {

namespace {

constexpr const char *kCategory = "Collisions/Obstacle";

// The precision and the hierarchy flag of the "Obstacle" value that feeds
// the input, through the inputs it shares; a box without hierarchy for
// any other source.
void ReadGeometry(ZMParameterIn *iGeometry, int *oPrecision, BOOL *oHierarchy) {
    ZMParameter *source = iGeometry ? iGeometry->GetRealSource() : nullptr;
    if (!source || source->GetGUID() != ZM_OBSTACLE_GUID)
        return;
    ZMStructHelper value(source, TRUE);
    if (ZMParameterOut *precision = value.GetMember(0))
        precision->GetValue(oPrecision, TRUE);
    if (ZMParameterOut *hierarchy = value.GetMember(1))
        hierarchy->GetValue(oHierarchy, TRUE);
}

} // namespace

// ---------------------------------------------------------------------------
// "Declare Obstacles"

ZMObjectDeclaration *DeclareObstaclesDeclaration() {
    return DeclareCollisionBlock(
        "Declare Obstacles", ZMGUID(0x21dc34e8, 0xd512cd89),
        "Declares as obstacles the level's 3D entities whose names contain a key text.", kCategory,
        ZMCID_BEOBJECT, CreateDeclareObstaclesPrototype, 0x10000, kCollisionManager);
}

ZMERROR CreateDeclareObstaclesPrototype(ZMBehaviorPrototype **oPrototype) {
    // The one output bears the input's name.
    return MakePrototype({"Declare Obstacles",
                          {"In"},
                          {"In"},
                          {{kInput, "Key Substring", GUID_STRING, "Obstacle"},
                           {kInput, "Moving", GUID_BOOL, "FALSE"},
                           {kInput, "Geometry", ZM_OBSTACLE_GUID, "BoundingBox;FALSE"}},
                          0,
                          DeclareObstaclesBehavior},
                         oPrototype);
}

int DeclareObstaclesBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    CollisionManagerImpl *collisions = CollisionsOf(iContext);
    // The whole text, however long: a key cut short would match names the
    // composition never meant.
    const auto *text = static_cast<const char *>(block->GetInputParameterReadDataPtr(0));
    const std::string key = text ? text : "";
    const BOOL moving = ReadInput<BOOL>(block, 1, FALSE);
    int precision = ZMCOLLISION_BOX;
    BOOL hierarchy = FALSE;
    ReadGeometry(block->GetInputParameter(2), &precision, &hierarchy);
    if (collisions)
        collisions->AddObstaclesByName(iContext.Context->GetCurrentLevel(), key.c_str(), moving, precision,
                                       hierarchy);
    PassOn(block);
    return ZMBR_OK;
}

// ---------------------------------------------------------------------------
// "Add Obstacle"

ZMObjectDeclaration *AddObstacleDeclaration() {
    return DeclareCollisionBlock("Add Obstacle", ZMGUID(0x321a42c4, 0x006133d5),
                                 "Declares the 3D entity a fixed obstacle tested by its bounding box.",
                                 kCategory, ZMCID_3DENTITY, CreateAddObstaclePrototype, 0x10000,
                                 kCollisionManager);
}

ZMERROR CreateAddObstaclePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(
        {"Add Obstacle", {"In"}, {"Out"}, {}, kTargetable, AddObstacleBehavior, nullptr, 0xFFFFFFFF, 4},
        oPrototype);
}

int AddObstacleBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // The composition goes on whether or not there is a target.
    PassOn(block);
    ZM3dEntity *target = TargetEntity(block);
    if (!target)
        return ZMBR_TARGETERROR;
    if (CollisionManagerImpl *collisions = CollisionsOf(iContext))
        collisions->AddObstacle(target, FALSE, ZMCOLLISION_BOX, FALSE);
    return ZMBR_OK;
}

} // namespace Collision
