#include "plugins/managers/ZMVideoManagerPlugin.h"

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMContext.h"
#include "plugins/managers/ZMVideoManager.h"

namespace VideoManager {

namespace {

ZMPluginInfo g_Info;

void RegisterVideoType() {
    ZMClassRegisterAssociatedParameter(ZMCID_VIDEO, GUID_VIDEO);
}

int NoDependencies(int) {
    return 0;
}

} // namespace

void RegisterVideoClass() {
    if (ZMGetClassCount() > ZMCID_VIDEO && ZMGetClassDesc(ZMCID_VIDEO)->m_RegisterFct == RegisterVideoType)
        return;
    ZMClassRegister(ZMCID_VIDEO, ZMCID_BEOBJECT, RegisterVideoType, ZMCreateObjectInstance<ZMVideo>,
                    ZMReleaseObjectInstance, ZMVideo::GetClassName, ZMBeObject::GetDependencies,
                    NoDependencies);
    ZMUpdateClassHierarchy();
}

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
