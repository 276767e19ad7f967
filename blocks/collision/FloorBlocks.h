#pragma once
// The "Collisions/Floors" building blocks: the floor manager reached from a
// composition. Each block has its declaration, its prototype and its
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
#undef COLLISION_BLOCK

} // namespace Collision
