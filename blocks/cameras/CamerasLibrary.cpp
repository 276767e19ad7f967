#include "blocks/cameras/CamerasLibrary.h"

#include "blocks/3dtransfo/BlockLibraries.h"

namespace {

const LibraryType kTypes[] = {
    {"Projection Mode", kEnumType, ZM_PROJECTIONMODE_GUID, "Perspective=1,Orthographic=2"},
    {"Mouse Button", kEnumType, ZM_MOUSEBUTTONTYPE_GUID, "Left=0,Middle=2,Right=1"},
};
ZMPluginInfo g_Info;

} // namespace

namespace Cameras {

int ZMGetPluginInfoCount() {
    return 1;
}

ZMPluginInfo *ZMGetPluginInfo(int) {
    return FillLibraryRecord(g_Info, ZM_CAMERASLIBRARY_GUID, "Camera building blocks", "Cameras",
                             ZM_PLUGIN_BEHAVIOR_DLL, InitCallback, ExitCallback);
}

void RegisterBehaviorDeclarations(XObjectDeclarationArray *) {}

ZMERROR InitCallback(ZMContext *iContext) {
    return RegisterLibraryTypes(iContext, kTypes);
}

ZMERROR ExitCallback(ZMContext *iContext) {
    return UnregisterLibraryTypes(iContext, kTypes);
}

} // namespace Cameras
