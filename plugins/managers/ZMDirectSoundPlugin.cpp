// The plug-in's record and the making of its manager.

#include "plugins/managers/ZMDirectSoundPlugin.h"

#include "engine/core/ZMContext.h"
#include "plugins/managers/ZMDirectSoundManager.h"

namespace {

// No runtime to probe here: the platform's mixer gives every service of the
// newest runtime the manager knows.
constexpr ZMDWORD kMixerVersion = 0x801;
constexpr ZMDWORD kVersion7 = 0x700;

ZMPluginInfo g_Info;

} // namespace

ZMDWORD ZMGetDirectXVersion() {
    return kMixerVersion;
}

ZMERROR ZMCreateDirectSoundManager(ZMContext *iContext) {
    if (ZMGetDirectXVersion() < kVersion7)
        new ZMDirectSoundManagerLegacy(iContext);
    else
        new ZMDirectSoundManager7(iContext);
    return ZMERR_OK;
}

ZMERROR ZMDestroyDirectSoundManager(ZMContext *iContext) {
    delete iContext->GetManagerByName("DirectX Sound Manager");
    return ZMERR_OK;
}

namespace SoundManager {

int ZMGetPluginInfoCount() {
    return 1;
}

ZMPluginInfo *ZMGetPluginInfo(int) {
    g_Info = {ZM_DIRECTSOUNDPLUGIN_GUID,  ZMFileExtension(""),
              "DirectX Sound Manager",    "Zormanel",
              "DirectX Sound Manager",    1,
              ZMCreateDirectSoundManager, ZM_PLUGIN_MANAGER_DLL,
              ZMDestroyDirectSoundManager};
    return &g_Info;
}

} // namespace SoundManager
