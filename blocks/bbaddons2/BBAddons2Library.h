#pragma once
// The "BBAddons2" building-block library: six blocks with little in common
// (sphere sliding, mesh merging and nearest vertex, a paused anti-aliased
// picture, the host platform and the system's editor). It registers no type
// of its own. The player registers its record statically.

#include "engine/behavior/ZMDeclarationRegistry.h"

constexpr ZMGUID ZM_BBADDONS2LIBRARY_GUID(0x59ba47e4, 0x544b1d26);

namespace BBAddons2 {

int ZMGetPluginInfoCount();
ZMPluginInfo *ZMGetPluginInfo(int iIndex);
void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations);
// Nothing to set up or undo; 0.
ZMERROR InitModule(ZMContext *iContext);
ZMERROR ExitModule(ZMContext *iContext);

} // namespace BBAddons2
