#pragma once
// The module "VideoManager": one plug-in, the video manager. The player
// registers its record statically; each request of the record registers
// the video class first.

#include "engine/core/ZMPluginManager.h"

namespace VideoManager {

int ZMGetPluginInfoCount();
ZMPluginInfo *ZMGetPluginInfo(int iPosition);
// The manager's GUID.
ZMGUID ZMGetManagerGuid();
ZMERROR InitInstance(ZMContext *iContext);
ZMERROR ExitInstance(ZMContext *iContext);

} // namespace VideoManager
