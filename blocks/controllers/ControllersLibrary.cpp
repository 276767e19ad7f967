#include "blocks/controllers/ControllersLibrary.h"

#include "blocks/3dtransfo/BlockLibraries.h"

namespace {

const LibraryType kTypes[] = {
    {"Mouse Event", kHiddenFlagsType, ZM_MOUSEEVENT_GUID,
     "Move=1,Left Button Down=2,Left Button Up=4,Right Button Down=8,Right Button Up=16,Middle Button "
     "Down=32,"
     "Middle Button Up=64,Roll Received=128"},
    {"Joy Axis", kHiddenFlagsType, ZM_JOYAXIS_GUID,
     "Axis X=1,Axis Y=2,Axis Z=4,Rotation X=8,Rotation Y=16,Rotation Z=32,Slider 1=64,Slider 2=128,Pov=256"},
    {"Keyboard Section", kFlagsType, ZM_KEYBOARDSECTION_GUID, "NumPad=1,Arrows=2"},
};
ZMPluginInfo g_Info;

} // namespace

namespace Controllers {

int ZMGetPluginInfoCount() {
    return 1;
}

ZMPluginInfo *ZMGetPluginInfo(int) {
    return FillLibraryRecord(g_Info, ZM_CONTROLLERSLIBRARY_GUID, "Controller Building Blocks",
                             "Controller Building Blocks", ZM_PLUGIN_BEHAVIOR_DLL, InitCallback,
                             ExitCallback);
}

void RegisterBehaviorDeclarations(XObjectDeclarationArray *) {}

ZMERROR InitCallback(ZMContext *iContext) {
    return RegisterLibraryTypes(iContext, kTypes);
}

ZMERROR ExitCallback(ZMContext *iContext) {
    return UnregisterLibraryTypes(iContext, kTypes);
}

} // namespace Controllers
