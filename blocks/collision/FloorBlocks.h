#pragma once
// The building blocks that reach the floor manager from a composition: the
// "Collisions/Floors" blocks and the character constraint that stops at
// the floors' limits. Each block has its declaration, its prototype and its
// behavior function; none keeps state outside its behavior's parameters.

#include "engine/behavior/ZMDeclarationRegistry.h"

namespace Collision {

#define COLLISION_BLOCK(Name)                                                                                \
    ZMObjectDeclaration *Name##Declaration();                                                                \
    ZMERROR Create##Name##Prototype(ZMBehaviorPrototype **oPrototype);                                       \
    int Name##Behavior(const ZMBehaviorContext &iContext);
COLLISION_BLOCK(DeclareFloors)
COLLISION_BLOCK(FloorManagerSetup)
COLLISION_BLOCK(GetNearestFloors)
COLLISION_BLOCK(FloorSlider)
COLLISION_BLOCK(CharacterKeepOnFloorLimits)
#undef COLLISION_BLOCK

int CharacterKeepOnFloorLimitsCallback(const ZMBehaviorContext &iContext);

} // namespace Collision
