#pragma once
// The module "Grids": two plug-in records, the grid building blocks (record
// 0) and the grid manager (record 1), whose initialisation makes the
// manager and registers the "Get Layer By Name" operation and the
// enumerations that the grid blocks and path finding share.

#include "engine/core/ZMPluginManager.h"
#include "render/entities/ZMGridManager.h"

constexpr ZMGUID ZM_GRIDSBLOCKS_GUID(0x2d854713, 0x52771d50);
constexpr ZMGUID ZMOP_GETLAYERBYNAME_GUID(0x470c4e6c, 0x144748b6);
constexpr ZMGUID ZM_GRID_HEURISTIC_GUID(0x72604f23, 0x05fe7f0f);
constexpr ZMGUID ZM_GRID_PATHTYPE_GUID(0x3e7f7035, 0x7835401f);
constexpr ZMGUID ZM_GRID_FOLLOWMODE_GUID(0x083e512e, 0x351c7933);
constexpr ZMGUID ZM_GRID_SQUARETYPE_GUID(0x454d7d88, 0x210e3f33);

namespace Grids {

int ZMGetPluginInfoCount();
// Records 0 and 1; null for any other index.
ZMPluginInfo *ZMGetPluginInfo(int iIndex);
// The grid square blocks, in the order "Fill Layer", "Get Square From 3D
// Pos", "Get Pos From Value", "Set Grid Priority", "Set Square From 3D
// Pos", "Switch If Square", "3D Entity Fill".
void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations);

ZMERROR InitInstance(ZMContext *iContext);
ZMERROR ExitInstance(ZMContext *iContext);

} // namespace Grids
