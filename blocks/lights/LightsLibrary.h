#pragma once
// The "Lights" building-block library: blocks that set a light's
// properties, move its colour along a curve and show a sprite at it. It
// registers no types and has no initialisation or exit. The player
// registers its record statically.

#include "engine/behavior/ZMDeclarationRegistry.h"

constexpr ZMGUID ZM_LIGHTSLIBRARY_GUID(0x3cec69ec, 0x194e1b23);

namespace Lights {

int ZMGetPluginInfoCount();
ZMPluginInfo *ZMGetPluginInfo(int iIndex);
void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations);

} // namespace Lights
