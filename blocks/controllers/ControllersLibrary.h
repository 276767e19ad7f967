#pragma once
// The "Controllers" building-block library: blocks that turn keyboard,
// mouse and joystick input into behavior. The player registers its record
// statically.

#include "engine/behavior/ZMDeclarationRegistry.h"

constexpr ZMGUID ZM_CONTROLLERSLIBRARY_GUID(0x344366E3, 0x35F23B0A);
constexpr ZMGUID ZM_MOUSEEVENT_GUID(0x7ABE0373, 0x1C366A1B);
constexpr ZMGUID ZM_JOYAXIS_GUID(0x1ED64A6A, 0x5A24059A);
constexpr ZMGUID ZM_KEYBOARDSECTION_GUID(0x7A4347DD, 0x59A82CCE);

namespace Controllers {

int ZMGetPluginInfoCount();
ZMPluginInfo *ZMGetPluginInfo(int iIndex);
void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations);
// Register and remove the controller parameter types; 0.
ZMERROR InitCallback(ZMContext *iContext);
ZMERROR ExitCallback(ZMContext *iContext);

} // namespace Controllers
