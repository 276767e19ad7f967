#include "blocks/cameras/CamerasLibrary.h"

#include "blocks/3dtransfo/LibraryTypes.h"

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
    g_Info = {ZM_CAMERASLIBRARY_GUID,
              ZMFileExtension(""),
              "Camera building blocks",
              "Zormanel",
              "Cameras",
              1,
              InitCallback,
              ZM_PLUGIN_BEHAVIOR_DLL,
              ExitCallback};
    return &g_Info;
}

void RegisterBehaviorDeclarations(XObjectDeclarationArray *) {}

ZMERROR InitCallback(ZMContext *iContext) {
    return RegisterLibraryTypes(iContext, kTypes);
}

ZMERROR ExitCallback(ZMContext *iContext) {
    return UnregisterLibraryTypes(iContext, kTypes);
}

} // namespace Cameras
