#pragma once
// The input manager's plug-in: its information record, the "Keyboard Key"
// parameter type and the mouse operations. The player registers the record
// statically.

#include "engine/core/ZMPluginManager.h"

constexpr ZMGUID ZM_KEYBOARDKEY_GUID(0xFA6E1BDD, 0x62D2ABD7);
constexpr ZMGUID ZMOP_GETMOUSEPOSITION_GUID(0x06EA0201, 0x680E3A62);
constexpr ZMGUID ZMOP_GETMOUSEX_GUID(0x53C51ABE, 0x0EBA68DE);
constexpr ZMGUID ZMOP_GETMOUSEY_GUID(0x27AF3C9F, 0x0DBC4EB3);

namespace DX5Input {

ZMPluginInfo *ZMGetPluginInfo(int iPosition);
ZMERROR InitInstance(ZMContext *iContext);
ZMERROR ExitInstance(ZMContext *iContext);

} // namespace DX5Input
