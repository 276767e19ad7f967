#pragma once
// The "Character" building-block library: blocks that steer, animate and
// place characters. The player registers its record statically.

#include "engine/behavior/ZMDeclarationRegistry.h"

constexpr ZMGUID ZM_CHARACTERLIBRARY_GUID(0x32DE5087, 0x0CA56355);
constexpr ZMGUID ZM_ANIMATIONTRANSITION_GUID(0x70E63B54, 0x23C4347C);
constexpr ZMGUID ZM_SECONDARYPLAYMODE_GUID(0x0C763303, 0x2B8F4F38);

namespace Character {

int ZMGetPluginInfoCount();
ZMPluginInfo *ZMGetPluginInfo(int iIndex);
void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations);
// Register and remove the character parameter types; 0.
ZMERROR InitCallback(ZMContext *iContext);
ZMERROR ExitCallback(ZMContext *iContext);

} // namespace Character
