#pragma once
// The sound manager's plug-in: its information record and the functions
// that make and end the manager. The player registers the record statically.

#include "engine/core/ZMPluginManager.h"

constexpr ZMGUID ZM_DIRECTSOUNDPLUGIN_GUID(0x77135393, 0x225c679a);

// The runtime version the sound implementation is chosen by (0x700 and
// above: ZMDirectSoundManager7).
ZMDWORD ZMGetDirectXVersion();
ZMERROR ZMCreateDirectSoundManager(ZMContext *iContext);
ZMERROR ZMDestroyDirectSoundManager(ZMContext *iContext);

namespace SoundManager {

int ZMGetPluginInfoCount();
ZMPluginInfo *ZMGetPluginInfo(int iPosition);

} // namespace SoundManager
