#pragma once
// The building blocks that reach the collision manager: obstacle
// declaration, intersection tests, collision detection and prevention, and
// the influence of obstacles on a heading. Each block has its declaration,
// its prototype and its behavior function, the detection blocks their
// callbacks too; none keeps state outside its behavior's parameters.

#include "engine/behavior/ZMDeclarationRegistry.h"

namespace Collision {

#define COLLISION_BLOCK(Name)                                                                                \
    ZMObjectDeclaration *Name##Declaration();                                                                \
    ZMERROR Create##Name##Prototype(ZMBehaviorPrototype **oPrototype);                                       \
    int Name##Behavior(const ZMBehaviorContext &iContext);
COLLISION_BLOCK(AddObstacle)
COLLISION_BLOCK(DeclareObstacles)
COLLISION_BLOCK(CharacterPreventFromCollision)
COLLISION_BLOCK(CollisionDetection)
COLLISION_BLOCK(MultiCollisionDetection)
COLLISION_BLOCK(PreventCollision)
COLLISION_BLOCK(TestBoundingBoxYOverlapping)
COLLISION_BLOCK(AvoidObstacles)
COLLISION_BLOCK(HomeOnEntity)
COLLISION_BLOCK(SphereSphereIntersection)
COLLISION_BLOCK(BoxBoxIntersection)
COLLISION_BLOCK(BoxFaceIntersection)
COLLISION_BLOCK(FaceFaceIntersection)
COLLISION_BLOCK(FrustumObjectIntersection)
#undef COLLISION_BLOCK

int CollisionDetectionCallback(const ZMBehaviorContext &iContext);
int MultiCollisionDetectionCallback(const ZMBehaviorContext &iContext);
// What "Multi Collision Detection" saved with its first version runs.
int MultiCollisionDetectionV1Behavior(const ZMBehaviorContext &iContext);

} // namespace Collision
