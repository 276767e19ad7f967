#pragma once
// The "Controllers" building-block library: blocks that turn keyboard,
// mouse and joystick input into behavior. The player registers its record
// statically.

#include "engine/behavior/ZMDeclarationRegistry.h"

class ZMMessageManager;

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

// The joystick messages that steer message-driven blocks, in slot order:
// left, right, up, down, then buttons 1 to 6.
constexpr int kJoystickMessageCount = 10;
extern const char *const kJoystickMessageNames[kJoystickMessageCount];
// Registers the ten names by name, so that every block asking gets the
// same types, and writes their types in slot order.
void RegisterJoystickMessages(ZMMessageManager *iMessages, int oTypes[kJoystickMessageCount]);

} // namespace Controllers
