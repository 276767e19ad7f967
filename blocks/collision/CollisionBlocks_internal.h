#pragma once
// What the collision-manager blocks share besides the common block
// descriptions: their declaration, the managers they find and the unit
// vector that a zero vector cannot spoil.

#include "blocks/collision/CollisionManager.h"
#include "blocks/common/BlockPrototypes.h"

class CollisionManagerImpl;
class FloorManager;

namespace Collision {

using namespace Blocks;

constexpr ZMDWORD kTargetable = 0x40000;

enum NeedsCollisions { kAnyContext, kCollisionManager };

ZMObjectDeclaration *DeclareCollisionBlock(const char *iName, ZMGUID iGuid, const char *iDescription,
                                           const char *iCategory, ZM_CLASSID iClass,
                                           ZMPROTOTYPECREATIONFCT iCreate, ZMDWORD iVersion,
                                           NeedsCollisions iNeeds);

// Null when the context has none.
CollisionManagerImpl *CollisionsOf(const ZMBehaviorContext &iContext);
FloorManager *FloorsOf(const ZMBehaviorContext &iContext);

// The vector scaled to unit length; the fallback for a vector too short to
// have a direction.
YxVector UnitOr(const YxVector &iVector, const YxVector &iFallback);

} // namespace Collision
