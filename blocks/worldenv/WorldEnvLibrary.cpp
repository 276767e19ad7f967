// The library's record and its declarations in their order.

#include "blocks/worldenv/WorldEnvLibrary.h"

#include "blocks/common/BlockLibraries.h"
#include "blocks/worldenv/WorldEnv_internal.h"

namespace {

// Fills in the library's one plugin record and hands its eight block declarations to the registry.
// The two steps are separate entry points, and the tests pass both together when they list the
// module.
ZMPluginInfo g_Info;

} // namespace

namespace WorldEnv {

int ZMGetPluginInfoCount() {
    return 1;
}

// The index is ignored because the count is 1: a repeated call passes the same static record to be
// filled again.
ZMPluginInfo *ZMGetPluginInfo(int) {
    return FillLibraryRecord(g_Info, ZM_WORLDENVLIBRARY_GUID, "World Environment building blocks",
                             "World Environments", ZM_PLUGIN_BEHAVIOR_DLL, nullptr, nullptr);
}

void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations) {
    // Holds functions, not declarations, so nothing is built until the loop calls each one and
    // registers its result in this order.
    ZMObjectDeclaration *(*const declare[])() = {SetBackgroundImageDeclaration,
                                                 SetBackgroundMaterialDeclaration,
                                                 SkyAroundDeclaration,
                                                 CloudsAroundDeclaration,
                                                 SetFogDeclaration,
                                                 SetBackgroundColorDeclaration,
                                                 SetAmbientLightColorDeclaration,
                                                 SkyAroundCubeMapDeclaration};
    for (auto make : declare)
        ZMRegisterBehavior(*oDeclarations, make());
}

} // namespace WorldEnv
