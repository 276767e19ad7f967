// The library's record and its declarations in their order.

#include "blocks/bbaddons2/BBAddons2Library.h"

#include "blocks/bbaddons2/BBAddons2_internal.h"
#include "blocks/common/BlockLibraries.h"

namespace {

ZMPluginInfo g_Info;

} // namespace

namespace BBAddons2 {

int ZMGetPluginInfoCount() {
    return 1;
}

// The index is ignored because there is only one record; repeated calls fill the same static
// g_Info again.
ZMPluginInfo *ZMGetPluginInfo(int) {
    return FillLibraryRecord(g_Info, ZM_BBADDONS2LIBRARY_GUID, "Building blocks AddOns 2", "AddOns2",
                             ZM_PLUGIN_BEHAVIOR_DLL, InitModule, ExitModule);
}

void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations) {
    // The loop below calls these makers and registers their results in this order. A new block
    // needs its maker in this list, since its declaration in the internal header alone does not
    // register it here.
    ZMObjectDeclaration *(*const declare[])() = {SphereSliderDeclaration,    GetNearestVertexDeclaration,
                                                 PauseAntiAliasDeclaration,  MergeMeshDeclaration,
                                                 GetHostPlatformDeclaration, EditFileDeclaration};
    for (auto make : declare)
        ZMRegisterBehavior(*oDeclarations, make());
}

ZMERROR InitModule(ZMContext *) {
    return ZMERR_OK;
}

ZMERROR ExitModule(ZMContext *) {
    return ZMERR_OK;
}

} // namespace BBAddons2
