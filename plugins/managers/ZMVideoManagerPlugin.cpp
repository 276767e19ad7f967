/*
 * Publishes the video manager as a plug-in: a request for its record registers the video class,
 * InitInstance creates the manager, which hands itself to the context, and ExitInstance finds it
 * there again by GUID and deletes it.
 */
#include "plugins/managers/ZMVideoManagerPlugin.h"

#include "engine/core/ZMContext.h"
#include "plugins/managers/ZMVideoManager.h"

namespace VideoManager {

namespace {

ZMPluginInfo g_Info;

int NoDependencies(int) {
    return 0;
}

// Once: a registration already made stays as it is.
void RegisterVideoClass() {
    // The count comes first, so that the descriptor is read only for an id inside the class table:
    // a count equal to ZMCID_VIDEO means the class is not there yet.
    if (ZMGetClassCount() > ZMCID_VIDEO && ZMGetClassDesc(ZMCID_VIDEO)->m_RegisterFct == ZMVideo::Register)
        return;
    ZMClassRegister(ZMCID_VIDEO, ZMCID_BEOBJECT, ZMVideo::Register, ZMCreateObjectInstance<ZMVideo>,
                    ZMReleaseObjectInstance, ZMVideo::GetClassName, ZMBeObject::GetDependencies,
                    NoDependencies);
    ZMUpdateClassHierarchy();
}

} // namespace

int ZMGetPluginInfoCount() {
    return 1;
}

ZMPluginInfo *ZMGetPluginInfo(int) {
    RegisterVideoClass();
    g_Info = {ZM_VIDEOMANAGER_GUID, ZMFileExtension(""),    "Zormanel Video Manager",
              "Zormanel",           "For ZMVideos support", 0x10000,
              InitInstance,         ZM_PLUGIN_MANAGER_DLL,  ExitInstance};
    return &g_Info;
}

ZMGUID ZMGetManagerGuid() {
    return ZM_VIDEOMANAGER_GUID;
}

ZMERROR InitInstance(ZMContext *iContext) {
    new ZMVideoManager(iContext);
    return ZMERR_OK;
}

ZMERROR ExitInstance(ZMContext *iContext) {
    delete ZMGetVideoManager(iContext);
    return ZMERR_OK;
}

} // namespace VideoManager
