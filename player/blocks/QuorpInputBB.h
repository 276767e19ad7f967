#pragma once
// The game's module "QuorpInputBB": plug-in 0 is the game input manager,
// plug-ins 1 to 11 its building blocks (controller events and state, quit,
// text files). The player registers it statically with its twelve records.

#include "engine/core/ZMPluginManager.h"

namespace QuorpInputBB {

constexpr int kPluginCount = 12;

// Null past the last record.
ZMPluginInfo *ZMGetPluginInfo(int iIndex);
// Appends the eleven block declarations.
void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations);
// Create and destroy the context's game input manager.
ZMERROR InitInstance(ZMContext *iContext);
ZMERROR ExitInstance(ZMContext *iContext);

} // namespace QuorpInputBB
