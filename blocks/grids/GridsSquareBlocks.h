#pragma once
// The grid square blocks ("Grids/Basic"): they read and write the squares of
// grid layers under 3D positions, branch on them, enumerate them, fill whole
// layers or the squares a 3D entity covers, and set grid priorities.

#include "engine/behavior/ZMDeclarationRegistry.h"

constexpr ZMGUID ZM_FILLLAYER_GUID(0x513344bb, 0x6b943d9f);
constexpr ZMGUID ZM_GETSQUAREFROM3DPOS_GUID(0x00a376e0, 0x326609e6);
constexpr ZMGUID ZM_GETPOSFROMVALUE_GUID(0x670616ad, 0x2a5c54ac);
constexpr ZMGUID ZM_SETGRIDPRIORITY_GUID(0x74412551, 0x6146504c);
constexpr ZMGUID ZM_SETSQUAREFROM3DPOS_GUID(0x73a67252, 0x1d5b39c1);
constexpr ZMGUID ZM_SWITCHIFSQUARE_GUID(0x254074c1, 0x22c0397e);
constexpr ZMGUID ZM_3DENTITYFILL_GUID(0x672f0997, 0x563644cc);

struct ZMBehaviorContext;

namespace Grids {

// Appends the eight declarations of "Grids/Basic", "Layer Slider" among
// them, in the library's order.
void RegisterSquareBlockDeclarations(XObjectDeclarationArray *oDeclarations);

int FillLayerBehavior(const ZMBehaviorContext &iContext);
int GetSquareFrom3DPosBehavior(const ZMBehaviorContext &iContext);
int GetPosFromValueBehavior(const ZMBehaviorContext &iContext);
int SetGridPriorityBehavior(const ZMBehaviorContext &iContext);
int SetSquareFrom3DPosBehavior(const ZMBehaviorContext &iContext);
int SwitchIfSquareBehavior(const ZMBehaviorContext &iContext);
int SwitchIfSquareCallback(const ZMBehaviorContext &iContext);
int EntityFillBehavior(const ZMBehaviorContext &iContext);

} // namespace Grids
