#pragma once
// The module "Collision": three plug-in records, the collision manager
// (record 0), the floor manager (record 1) and the library "Collision
// Building Blocks" (record 2), whose initialisation registers the types the
// module's blocks and the nodal paths share. The player registers them
// statically, the declarations with record 2 only.

#include "engine/core/ZMPluginManager.h"

constexpr ZMGUID ZM_COLLISIONBLOCKS_GUID(0x7ee30a69, 0x6c475c56);
constexpr ZMGUID ZM_IMPACTDATA_GUID(0x507f4ca4, 0x548e153c);
constexpr ZMGUID ZM_OBJECTEXTENTS_GUID(0x193e0d51, 0x54625c8a);

namespace Collision {

int ZMGetPluginInfoCount();
// Fills the one record for the index asked; any other index gives the
// record as last filled.
ZMPluginInfo *ZMGetPluginInfo(int iIndex);
// The module's building blocks in their table order (the obstacle, collision, floor and floor limit blocks so
// far).
void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations);

// The precision types and the "Obstacle" structure, then the manager.
ZMERROR InitCollisionManager(ZMContext *iContext);
ZMERROR ExitCollisionManager(ZMContext *iContext);
ZMERROR InitFloorManager(ZMContext *iContext);
ZMERROR ExitFloorManager(ZMContext *iContext);
ZMERROR InitModule(ZMContext *iContext);
ZMERROR ExitModule(ZMContext *iContext);

} // namespace Collision
