#pragma once
// The module "Meshes": two plug-in records, the mesh building blocks
// (record 0, whose initialisation registers the library's parameter types)
// and the level-of-detail manager (record 1, whose initialisation makes
// it). The player registers both statically.

#include "blocks/meshes/LODManager.h"
#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/core/ZMPluginManager.h"

constexpr ZMGUID ZM_MESHESLIBRARY_GUID(0x68ca037d, 0x6bef5e1a);
constexpr ZMGUID MESHES_RGB_COMPONENT_GUID(0x39d40df7, 0x48433312);
// The "Modify Parameters" settings of "LOD Manager Options" and "Set LOD Attribute".
constexpr ZMGUID LOD_MANAGER_SETTINGS_GUID(0x3c5302cc, 0x2a611067);
constexpr ZMGUID LOD_ATTRIBUTE_SETTINGS_GUID(0x7e4417e1, 0x5d0d45b3);

namespace Meshes {

int ZMGetPluginInfoCount();
// Records 0 and 1; null for any other index.
ZMPluginInfo *ZMGetPluginInfo(int iIndex);
void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations);

// The three parameter types; 0.
ZMERROR MeshesPluginInit(ZMContext *iContext);
// "RGB Component" only; 0.
ZMERROR MeshesPluginExit(ZMContext *iContext);
// The manager, which the context then owns; 0.
ZMERROR CreateLODManager(ZMContext *iContext);

} // namespace Meshes
