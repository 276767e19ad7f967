#pragma once
// The "Cameras" building-block library: blocks that move, aim, zoom and
// switch cameras. The player registers its record statically.

#include "engine/behavior/ZMDeclarationRegistry.h"

constexpr ZMGUID ZM_CAMERASLIBRARY_GUID(0x12D94EBA, 0x47057415);
constexpr ZMGUID ZM_PROJECTIONMODE_GUID(0x1EE22148, 0x602C1CA1);
constexpr ZMGUID ZM_MOUSEBUTTONTYPE_GUID(0x1FF24D5A, 0x122F2C1F);

namespace Cameras {

int ZMGetPluginInfoCount();
ZMPluginInfo *ZMGetPluginInfo(int iIndex);
void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations);
// Register and remove the camera parameter types; 0.
ZMERROR InitCallback(ZMContext *iContext);
ZMERROR ExitCallback(ZMContext *iContext);

} // namespace Cameras
