#pragma once
// The building blocks that reach the floor manager from a composition: the
// "Collisions/Floors" blocks and the character constraint that stops at
// the floors' limits, the blocks that keep objects and characters on
// floors. Each block has its declaration, its prototype and its
// behavior function; none keeps state outside its behavior's parameters.

#include "engine/behavior/ZMDeclarationRegistry.h"
#include "foundation/math/YxVector.h"

class ZM3dEntity;
class FloorManager;
struct FloorNearestInfo;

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
COLLISION_BLOCK(CharacterKeepOnFloor)
COLLISION_BLOCK(EnhancedCharacterKeepOnFloor)
COLLISION_BLOCK(ObjectKeepOnFloor)
#undef COLLISION_BLOCK

int CharacterKeepOnFloorLimitsCallback(const ZMBehaviorContext &iContext);
int CharacterKeepOnFloorCallback(const ZMBehaviorContext &iContext);
int EnhancedCharacterKeepOnFloorCallback(const ZMBehaviorContext &iContext);
// The entity's world axes in the order the direction (1 "X" to 6 "-Z")
// gives them; null outputs are skipped.
void GetAxesByDirection(ZM3dEntity *iEntity, int iDirection, YxVector *oA, YxVector *oB, YxVector *oC);
// The floors under the four corners, an upper floor chosen only below the
// step height or over nothing; the mask of the corners without floor.
int ProbeRectangleCorners(FloorManager *iFloors, const YxVector *iCorners, FloorNearestInfo *oRecords,
                          int *oResults, float iStepHeight);

// "Object Keep On Floor V2" runs the function of its "Object Extents": the
// bottom centre of the box or its four bottom corners.
ZMObjectDeclaration *ObjectKeepOnFloorV2Declaration();
ZMERROR CreateObjectKeepOnFloorV2Prototype(ZMBehaviorPrototype **oPrototype);
int ObjectKeepOnFloorV2PointBehavior(const ZMBehaviorContext &iContext);
int ObjectKeepOnFloorV2BoxBehavior(const ZMBehaviorContext &iContext);
int ObjectKeepOnFloorV2Callback(const ZMBehaviorContext &iContext);
// The faces of the floor whose rectangles, in the plane the floor's up
// names, overlap the segment's; at most iCapacity.
int CollectCrossedFloorFaces(ZM3dEntity *iFloor, const YxVector &iA, const YxVector &iB, int *oFaces,
                             int iCapacity);
// The squared distance from iB of the segment's nearest crossing with a
// vertical plane through an edge of the face, 10000000 when none counts.
float FindFloorEdgeCrossing(ZM3dEntity *iFloor, const YxVector &iA, const YxVector &iB, int iFace,
                            YxVector *oCrossing, YxVector *oStart, YxVector *oEnd);

} // namespace Collision
