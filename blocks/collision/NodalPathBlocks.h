#pragma once
// The "3D Transformations/Nodal Path" blocks: "Create Nodal Path" owns a
// group's graph and keeps it with the composition, the others update and
// switch it, search it and walk characters along it.

#include "engine/behavior/ZMDeclarationRegistry.h"

class NodalPathGraph;
class ZMBehavior;

namespace Collision {

#define NODAL_PATH_BLOCK(Name)                                                                               \
    ZMObjectDeclaration *Name##Declaration();                                                                \
    ZMERROR Create##Name##Prototype(ZMBehaviorPrototype **oPrototype);
NODAL_PATH_BLOCK(ActivateLink)
NODAL_PATH_BLOCK(ActivateNode)
NODAL_PATH_BLOCK(CreateNodalPath)
NODAL_PATH_BLOCK(EntityFindNodalPath)
NODAL_PATH_BLOCK(FindCurvedNodalPath)
NODAL_PATH_BLOCK(FindPath)
NODAL_PATH_BLOCK(CharacterGoToNode)
NODAL_PATH_BLOCK(UpdateNodalPath)
#undef NODAL_PATH_BLOCK

// The graph of the group of the block's "Nodal Path" input parameter;
// throws "No group given", "Given Group isn't a Network" or "There is no
// Graph attached" when there is none to reach.
NodalPathGraph *ReachGraph(ZMBehavior *iBlock, int iNodalPathInput);

} // namespace Collision
