#pragma once
// The module "Materials": one plug-in record, the building blocks that
// change materials, textures, mesh channels and texture coordinates, whose
// initialisation registers the library's parameter types. The player
// registers it statically.

#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/core/ZMPluginManager.h"

constexpr ZMGUID ZM_MATERIALSLIBRARY_GUID(0x4c47773a, 0x108369ae);
constexpr ZMGUID MATERIALS_WRITE_MODE_GUID(0x675e3903, 0x7a06003c);
// The "Options" of "Environment Mapping".
constexpr ZMGUID MATERIALS_MAPPING_OPTIONS_GUID(0x11416cd2, 0x293c701e);
constexpr ZMGUID MATERIALS_TEXTURE_VIDEO_FORMAT_GUID(0x2c1e5d83, 0x37b9284b);

namespace Materials {

int ZMGetPluginInfoCount();
// The one record, for any index.
ZMPluginInfo *ZMGetPluginInfo(int iIndex);
void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations);

// The three parameter types; 0.
ZMERROR MaterialsPluginInit(ZMContext *iContext);
// "Write Mode" and "Texture Video Format"; the mapping flags stay. 0.
ZMERROR MaterialsPluginExit(ZMContext *iContext);

} // namespace Materials
