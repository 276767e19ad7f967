#pragma once
// The "WorldEnv" building-block library: the world's environment (sky,
// clouds, fog, ambient light, background). It registers no types and has
// no initialisation or exit. The player registers its record statically.

#include "engine/behavior/ZMDeclarationRegistry.h"

constexpr ZMGUID ZM_WORLDENVLIBRARY_GUID(0x45567f5b, 0x74cd0cc3);

namespace WorldEnv {

int ZMGetPluginInfoCount();
ZMPluginInfo *ZMGetPluginInfo(int iIndex);
void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations);

} // namespace WorldEnv
