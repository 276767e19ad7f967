// The library's record, its declarations in their order, and the light a
// block acts on.

#include "blocks/lights/LightsLibrary.h"

#include "blocks/common/BlockLibraries.h"
#include "blocks/lights/Lights_internal.h"
#include "engine/core/ZMClassRegistry.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMLight.h"

namespace {

// Describes the lights library to the engine and registers its blocks. One static record is filled
// on request and handed out by pointer, so callers share it. Registration runs through a table of
// declaration functions, and TargetLight gives the blocks a checked way to reach their light.
ZMPluginInfo g_Info;

} // namespace

namespace Lights {

int ZMGetPluginInfoCount() {
    return 1;
}

// The index is ignored because there is just one record.
ZMPluginInfo *ZMGetPluginInfo(int) {
    return FillLibraryRecord(g_Info, ZM_LIGHTSLIBRARY_GUID, "Light building blocks", "Lights",
                             ZM_PLUGIN_BEHAVIOR_DLL, nullptr, nullptr);
}

void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations) {
    // Blocks register in table order; a new block needs its entry here.
    ZMObjectDeclaration *(*const declare[])() = {
        SetLightAttenuationDeclaration,  SpotLightPropertiesDeclaration,     SetLightColorDeclaration,
        SetLightRangeDeclaration,        SetLightTargetDeclaration,          SetLightTypeDeclaration,
        SetLinearAttenuationDeclaration, SetQuadraticAttenuationDeclaration, SetSpecularFlagDeclaration,
        LightSpriteDeclaration,          LightColorProgressionDeclaration};
    for (auto make : declare)
        ZMRegisterBehavior(*oDeclarations, make());
}

ZMLight *TargetLight(ZMBehavior *iBlock) {
    ZMObject *target = iBlock->GetTarget();
    return ZMIsChildClassOf(target, ZMCID_LIGHT) ? static_cast<ZMLight *>(target) : nullptr;
}

} // namespace Lights
