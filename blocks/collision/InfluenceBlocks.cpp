// The blocks that steer an entity around the obstacles by their bounding
// spheres: each obstacle within a multiple of its radius pushes the
// heading away from its barycentre, whatever the distance. "Home on
// Entity" moves its target a fixed step towards a destination; "Avoid
// Obstacles" only hands back the turned direction.

#include "blocks/collision/CollisionBlocks.h"
#include "blocks/collision/CollisionBlocks_internal.h"
#include "blocks/collision/CollisionManagerImpl.h"
#include "blocks/collision/FloorManager.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"

namespace Collision {

namespace {

constexpr const char *kCategory = "Collisions/Influence";
enum { kIn, kLoopIn };

YxVector BaryCenterOf(ZM3dEntity *iEntity) {
    YxVector center(0, 0, 0);
    iEntity->GetBaryCenter(&center);
    return center;
}

YxVector PositionOf(ZM3dEntity *iEntity) {
    YxVector position;
    iEntity->GetPosition(&position);
    return position;
}

// The push of an obstacle whose influence sphere holds the point: the unit
// vector from its barycentre to the point. An obstacle centred on the
// point itself (the steered entity, when it is an obstacle too) gives no
// direction and pushes nothing.
BOOL PushOf(ZM3dEntity *iObstacle, const YxVector &iPoint, float iFactor, YxVector *oPush) {
    const YxVector away = iPoint - BaryCenterOf(iObstacle);
    if (!(Magnitude(away) < iObstacle->GetRadius() * iFactor))
        return FALSE;
    *oPush = UnitOr(away, YxVector(0, 0, 0));
    return SquareMagnitude(*oPush) > 0;
}

// The entity's new heading, keeping its scale. When the heading does not
// turn, the cross product gives no up vector, and the old up and right stay.
void TurnTowards(ZM3dEntity *iEntity, const YxVector &iHeading, const YxVector &iOldDirection) {
    YxVector direction, up, right;
    iEntity->GetOrientation(&direction, &up, &right);
    const YxVector newUp = UnitOr(CrossProduct(iHeading, iOldDirection), YxVector(0, 0, 0));
    if (SquareMagnitude(newUp) > 0) {
        up = newUp;
        right = CrossProduct(newUp, iHeading);
    }
    YxVector scale;
    iEntity->GetScale(&scale, TRUE);
    iEntity->SetOrientation(&iHeading, &up, &right, nullptr, FALSE);
    iEntity->SetScale(&scale, FALSE, TRUE);
}

// The first obstacle whose radius reaches the point; null when none.
ZM3dEntity *ObstacleReached(CollisionManager *iCollisions, const YxVector &iPoint) {
    const int count = iCollisions->GetObstacleCount(FALSE);
    for (int i = 0; i < count; ++i) {
        ZM3dEntity *obstacle = iCollisions->GetObstacle(i, FALSE);
        if (obstacle && obstacle->GetRadius() > Magnitude(iPoint - BaryCenterOf(obstacle)))
            return obstacle;
    }
    return nullptr;
}

// "In" before "Loop In".
void TakeStart(ZMBehavior *iBlock) {
    if (!TakeInput(iBlock, kIn))
        iBlock->ActivateInput(kLoopIn, FALSE);
}

} // namespace

// ---------------------------------------------------------------------------
// "Home on Entity"

ZMObjectDeclaration *HomeOnEntityDeclaration() {
    return DeclareCollisionBlock(
        "Home on Entity", ZMGUID(0x71234f96, 0x34321e45),
        "Moves the 3D entity towards a destination, turning it around the obstacles.", kCategory,
        ZMCID_3DENTITY, CreateHomeOnEntityPrototype, 0x10000, kCollisionManager);
}

ZMERROR CreateHomeOnEntityPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Home on Entity",
                          {"In", "Loop In"},
                          {"Target Reach", "Obstacle Reach", "Loop Out"},
                          {{kInput, "Destination", GUID_3DENTITY},
                           {kInput, "Initial Velocity", GUID_FLOAT, "1"},
                           {kInput, "Inertia (0 to 1)", GUID_FLOAT, "0.5"},
                           {kInput, "Obstacle Influence Factor", GUID_FLOAT, "1.5"},
                           {kOutput, "Object Hit", GUID_3DENTITY}},
                          kTargetable,
                          HomeOnEntityBehavior},
                         oPrototype);
}

int HomeOnEntityBehavior(const ZMBehaviorContext &iContext) {
    enum { kTargetReach, kObstacleReach, kLoopOut };
    enum { kObjectHit };
    ZMBehavior *block = iContext.Behavior;
    TakeStart(block);
    CollisionManagerImpl *collisions = CollisionsOf(iContext);
    if (!collisions) {
        block->ActivateOutput(kLoopOut, FALSE);
        return ZMBR_OK;
    }
    ZM3dEntity *target = TargetEntity(block);
    ZM3dEntity *destination = InputEntity(block, 0);
    if (!target || !destination) {
        block->ActivateOutput(kLoopOut, FALSE);
        return ZMBR_TARGETERROR;
    }
    const float velocity = ReadInput(block, 1, 1.0f);
    const float inertia = ReadInput(block, 2, 0.5f) * 0.1f + 0.9f;
    const float factor = ReadInput(block, 3, 1.5f);

    YxVector direction, up;
    target->GetOrientation(&direction, &up);
    // A target or destination that gives no heading keeps the one it has.
    const YxVector oldDirection = UnitOr(direction, direction);
    const YxVector position = PositionOf(target);
    const YxVector goal = PositionOf(destination);
    YxVector heading = UnitOr(goal - position, oldDirection);
    const int count = collisions->GetObstacleCount(FALSE);
    for (int i = 0; i < count; ++i) {
        ZM3dEntity *obstacle = collisions->GetObstacle(i, FALSE);
        YxVector push;
        if (obstacle && PushOf(obstacle, position, factor, &push))
            heading = UnitOr(heading + push, oldDirection);
    }
    heading = UnitOr(inertia * oldDirection + (1 - inertia) * heading, oldDirection);
    TurnTowards(target, heading, oldDirection);

    // The step follows the direction the target had, not the new heading.
    const YxVector next = position + velocity * oldDirection;
    target->SetPosition(&next, nullptr, FALSE);
    if (destination->GetRadius() > Magnitude(next - goal)) {
        WriteOutput(block, kObjectHit, destination->GetID());
        block->ActivateOutput(kTargetReach);
        return ZMBR_OK;
    }
    if (ZM3dEntity *obstacle = ObstacleReached(collisions, next)) {
        WriteOutput(block, kObjectHit, obstacle->GetID());
        block->ActivateOutput(kObstacleReach);
        return ZMBR_OK;
    }
    block->ActivateOutput(kLoopOut);
    return ZMBR_OK;
}

// ---------------------------------------------------------------------------
// "Avoid Obstacles"

namespace {

// Sets the target down on the floor under (or lifts it onto the floor
// over) the bottom of its box; the upper floor wins whenever there is one.
void KeepOnFloor(ZMContext *iContext, FloorManager *iFloors, ZM3dEntity *iTarget) {
    if (!iFloors)
        return;
    const YxBbox &box = iTarget->GetBoundingBox(FALSE);
    const YxVector bottom((box.Max.x + box.Min.x) * 0.5f, box.Min.y, (box.Max.z + box.Min.z) * 0.5f);
    FloorNearestInfo nearest;
    if (iFloors->GetNearestFloors(bottom, &nearest) == ZMFLOOR_NOFLOOR)
        return;
    YxVector position = PositionOf(iTarget);
    if (iContext->GetObject(nearest.m_Up.m_Floor))
        position.y += nearest.m_Up.m_Distance;
    else if (iContext->GetObject(nearest.m_Down.m_Floor))
        position.y += nearest.m_Down.m_Distance;
    iTarget->SetPosition(&position, nullptr, FALSE);
}

} // namespace

ZMObjectDeclaration *AvoidObstaclesDeclaration() {
    return DeclareCollisionBlock("Avoid Obstacles", ZMGUID(0x39460907, 0x30f329af),
                                 "Turns a direction away from the obstacles near the 3D entity.", kCategory,
                                 ZMCID_3DENTITY, CreateAvoidObstaclesPrototype, 0x20000, kCollisionManager);
}

ZMERROR CreateAvoidObstaclesPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Avoid Obstacles",
                          {"In", "Loop In"},
                          {"Loop Out"},
                          {{kInput, "Direction", GUID_VECTOR, "0,0,1"},
                           {kInput, "Referential", GUID_3DENTITY},
                           {kInput, "Inertia", GUID_FLOAT, "0.5"},
                           {kInput, "Influence Factor", GUID_FLOAT, "2"},
                           {kInput, "Keep On Floor", GUID_BOOL, "TRUE"},
                           {kOutput, "New Direction", GUID_VECTOR}},
                          kTargetable,
                          AvoidObstaclesBehavior,
                          nullptr,
                          0xFFFFFFFF,
                          4},
                         oPrototype);
}

int AvoidObstaclesBehavior(const ZMBehaviorContext &iContext) {
    constexpr int kLoopOut = 0;
    ZMBehavior *block = iContext.Behavior;
    TakeStart(block);
    ZM3dEntity *target = TargetEntity(block);
    if (!target) {
        block->ActivateOutput(kLoopOut);
        return ZMBR_TARGETERROR;
    }
    const YxVector given = ReadInput(block, 0, YxVector(0, 0, 1));
    ZM3dEntity *referential = InputEntity(block, 1);
    YxVector direction = given;
    if (referential)
        referential->TransformVector(&direction, &given);
    direction = UnitOr(direction, direction);
    const float inertia = ReadInput(block, 2, 0.5f);
    const float factor = ReadInput(block, 3, 2.0f);
    const BOOL keepOnFloor = ReadInput<BOOL>(block, 4, TRUE);
    CollisionManagerImpl *collisions = CollisionsOf(iContext);
    if (keepOnFloor)
        KeepOnFloor(iContext.Context, FloorsOf(iContext), target);

    const YxVector center = BaryCenterOf(target);
    YxVector sum(0, 0, 0);
    const int count = collisions ? collisions->GetObstacleCount(FALSE) : 0;
    for (int i = 0; i < count; ++i) {
        ZM3dEntity *obstacle = collisions->GetObstacle(i, FALSE);
        if (!obstacle) {
            block->ActivateOutput(kLoopOut);
            return ZMBR_PARAMETERERROR;
        }
        YxVector push;
        if (!PushOf(obstacle, center, factor, &push))
            continue;
        // On a floor the pushes stay horizontal.
        if (keepOnFloor)
            push.y = 0;
        sum += push;
    }
    sum = UnitOr(sum, YxVector(0, 0, 0));
    YxVector blended = inertia * direction + (1 - inertia) * sum;
    if (referential) {
        const YxVector world = blended;
        referential->InverseTransformVector(&blended, &world);
    }
    // No blend to follow (no inertia and nothing in reach): the direction given.
    const YxVector fallback = UnitOr(given, given);
    WriteOutput(block, 0, UnitOr(blended, fallback));
    block->ActivateOutput(kLoopOut);
    return ZMBR_OK;
}

} // namespace Collision
