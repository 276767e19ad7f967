#pragma once
// The module "ZSL": two plug-ins, the script building blocks (record 0) and
// the script manager (record 1). The player registers both statically.

#include "engine/core/ZMPluginManager.h"

constexpr ZMGUID ZSL_BEHAVIORS_GUID(0x2D6731ED, 0x5B867FA8);

namespace ZSL {

// Record 0 or 1; any other index gives the manager's record.
ZMPluginInfo *ZMGetPluginInfo(int iIndex);
// Registers the parameter type "ZSL Script", then creates the manager; 0xA002,
// with no manager, when the engine's "String" type is missing.
ZMERROR InitInstance(ZMContext *iContext);
ZMERROR ExitInstance(ZMContext *iContext);
// The library's one block, "Run ZSL".
void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations);

} // namespace ZSL
