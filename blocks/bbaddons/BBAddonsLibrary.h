#pragma once
// The "BBAddons" building-block library: add-on blocks such as stencil
// shadows. Its initialisation registers the attribute types and enums its
// blocks share. The player registers its record statically.

#include "engine/behavior/ZMDeclarationRegistry.h"

constexpr ZMGUID ZM_BBADDONSLIBRARY_GUID(0x42c66d45, 0x4d7c47f6);
constexpr ZMGUID ZM_FRAMERATE_GUID(0x5e4c1dcf, 0x662c4495);
constexpr ZMGUID ZM_BEHAVIORALRATE_GUID(0x677f3843, 0x4e7a3fd0);
constexpr ZMGUID ZM_RASTERIZERAPI_GUID(0x0ebe7d72, 0x04a07b9f);

namespace BBAddons {

int ZMGetPluginInfoCount();
ZMPluginInfo *ZMGetPluginInfo(int iIndex);
void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations);
// Register and remove the attribute types and enums; 0.
ZMERROR InitModule(ZMContext *iContext);
ZMERROR ExitModule(ZMContext *iContext);

} // namespace BBAddons
