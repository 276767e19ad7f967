// The helpers the collision-manager blocks share.

#include "blocks/collision/CollisionBlocks_internal.h"

#include "blocks/collision/CollisionManagerImpl.h"
#include "blocks/collision/FloorManager.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMContext.h"

#include <cmath>

namespace Collision {

// Gives the collision blocks one way to declare themselves, find their managers and normalise
// vectors. DeclareCollisionBlock attaches the collision manager's GUID only for kCollisionManager
// and a default GUID otherwise. When a block runs, its context yields the managers by GUID, and
// the result is cast without a type check.
ZMObjectDeclaration *DeclareCollisionBlock(const char *iName, ZMGUID iGuid, const char *iDescription,
                                           const char *iCategory, ZM_CLASSID iClass,
                                           ZMPROTOTYPECREATIONFCT iCreate, ZMDWORD iVersion,
                                           NeedsCollisions iNeeds) {
    return DeclareBlock({iName, iGuid, iDescription, iCategory, iClass, iCreate, iVersion,
                         iNeeds == kCollisionManager ? ZM_COLLISIONMANAGER_GUID : ZMGUID()});
}

CollisionManagerImpl *CollisionsOf(const ZMBehaviorContext &iContext) {
    // The library's one collision manager is the only one registered by that GUID.
    return static_cast<CollisionManagerImpl *>(iContext.Context->GetManagerByGuid(ZM_COLLISIONMANAGER_GUID));
}

FloorManager *FloorsOf(const ZMBehaviorContext &iContext) {
    return static_cast<FloorManager *>(iContext.Context->GetManagerByGuid(ZM_FLOORMANAGER_GUID));
}

YxVector UnitOr(const YxVector &iVector, const YxVector &iFallback) {
    const float length = Magnitude(iVector);
    // The negated test also catches a NaN length. The second rejects lengths whose inverse
    // overflows a float, such as 1e-39.
    if (!(length > 0) || !std::isfinite(1.0f / length))
        return iFallback;
    return iVector * (1.0f / length);
}

} // namespace Collision
