#include "blocks/characters/CharacterLibrary.h"

#include "blocks/common/BlockLibraries.h"

namespace {

const LibraryType kTypes[] = {
    {"Animation Transition", kEnumType, ZM_ANIMATIONTRANSITION_GUID,
     "Break=1,Warp to start=18,Warp best=34,Warp same pos=258"},
    {"Secondary Animation Play Mode", kEnumType, ZM_SECONDARYPLAYMODE_GUID,
     "Stop=0,Play Once=4,Play Loop=8,Play Loop N=64"},
};
ZMPluginInfo g_Info;

} // namespace

namespace Character {

int ZMGetPluginInfoCount() {
    return 1;
}

ZMPluginInfo *ZMGetPluginInfo(int) {
    return FillLibraryRecord(g_Info, ZM_CHARACTERLIBRARY_GUID, "Character building blocks", "Character",
                             ZM_PLUGIN_BEHAVIOR_DLL, InitCallback, ExitCallback);
}

void RegisterBehaviorDeclarations(XObjectDeclarationArray *) {}

ZMERROR InitCallback(ZMContext *iContext) {
    return RegisterLibraryTypes(iContext, kTypes);
}

ZMERROR ExitCallback(ZMContext *iContext) {
    return UnregisterLibraryTypes(iContext, kTypes);
}

} // namespace Character
