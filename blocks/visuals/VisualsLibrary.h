#pragma once
// The "Visuals" building-block library: shadows, reflections and other
// visual effects. Its initialisation registers the parameter types and the
// attribute types its blocks share. The player registers its record
// statically.

#include "engine/behavior/ZMDeclarationRegistry.h"

constexpr ZMGUID ZM_VISUALSLIBRARY_GUID(0x1a357e90, 0x30f82648);
constexpr ZMGUID ZM_TEXTALIGNMENT_GUID(0x11223faf, 0x1a9315f9);
constexpr ZMGUID ZM_CURVERENDERING_GUID(0x4d236301, 0x5be530bc);
constexpr ZMGUID ZM_SPRITEEDITION_GUID(0x11cb48a5, 0x47e5424b);
constexpr ZMGUID ZM_GENERALTIMESTATISTICS_GUID(0x0fe82e7c, 0x0098173f);
constexpr ZMGUID ZM_BEHAVIORALSTATISTICS_GUID(0x3b542289, 0x2f627abb);
constexpr ZMGUID ZM_RENDERALSTATISTICS_GUID(0x54a578a6, 0x53f144d4);
constexpr ZMGUID ZM_VIDEOMEMORYSTATISTICS_GUID(0x2e296a28, 0x0cea2489);
// The group filter and replacement mesh of "Reflected Object" and "Planar Shadow Object".
constexpr ZMGUID ZM_OBJECTGROUPMESH_GUID(0x7e3745c9, 0x79a84e4a);

namespace Visuals {

int ZMGetPluginInfoCount();
ZMPluginInfo *ZMGetPluginInfo(int iIndex);
void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations);
// Register and remove the parameter and attribute types; 0.
ZMERROR InitModule(ZMContext *iContext);
ZMERROR ExitModule(ZMContext *iContext);

} // namespace Visuals
