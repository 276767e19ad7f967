// The library's record, its declarations in their order, and the types its
// initialisation registers.

#include "blocks/bbaddons/BBAddonsLibrary.h"

#include "blocks/bbaddons/BBAddons_internal.h"
#include "blocks/bbaddons/SystemBlocks_internal.h"
#include "blocks/common/BlockLibraries.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMContext.h"
#include "render/engine/ZMRenderClassIds.h"

namespace {

// Describes the library to the engine and keeps its registered types in step with its lifetime.
// ZMGetPluginInfo fills one static record that names InitModule and ExitModule as the start and
// end functions. InitModule registers what the two constant tables list, and ExitModule walks the
// same tables to remove it, so a row added to a table is covered on both sides.
// RegisterBehaviorDeclarations is a separate path that hands the blocks' declarations to the
// caller's array.
const LibraryType kTypes[] = {
    {"Frame Rate", kEnumType, ZM_FRAMERATE_GUID, "Free=1,Synchronize to Screen=2,Limit=3"},
    {"Behavioral Rate", kEnumType, ZM_BEHAVIORALRATE_GUID, "Linked to Frame Rate=1,Limit=2"},
    {"Rasterizer Api", kEnumType, ZM_RASTERIZERAPI_GUID,
     "Unknown=0,OpenGL=1,DirectX5=2,DirectX7=3,DirectX8=4,DirectX9=5"},
};

// One row holds the arguments of RegisterAttributeType in their order, followed by the function
// that InitModule attaches once the type has its number.
struct AttributeType {
    const char *name;
    ZMGUID parameterType;
    ZM_CLASSID compatibleClass;
    ZMDWORD flags;
    ZMATTRIBUTECALLBACK callback;
};
// The mesh data is a run-time address: never saved (0x8), not copied (0x4).
const AttributeType kAttributes[] = {
    {BBAddons::kCasterAttribute, GUID_NONE, ZMCID_3DOBJECT, ZM_ATTRIBUTE_PERMANENT,
     BBAddons::ZMShadowStencilCasterCallback},
    {BBAddons::kMeshDataAttribute, GUID_POINTER, ZMCID_MESH,
     ZM_ATTRIBUTE_PERMANENT | ZM_ATTRIBUTE_NOTSAVED | 0x4, BBAddons::ZMSSCMeshCallback},
};

// Static storage, because a pointer to the record must stay valid after ZMGetPluginInfo returns.
ZMPluginInfo g_Info;

} // namespace

namespace BBAddons {

int ZMGetPluginInfoCount() {
    return 1;
}

// The index is ignored, since the count is 1. Each call passes the same g_Info to be filled again.
ZMPluginInfo *ZMGetPluginInfo(int) {
    return FillLibraryRecord(g_Info, ZM_BBADDONSLIBRARY_GUID, "Building blocks AddOns 1", "AddOns1",
                             ZM_PLUGIN_BEHAVIOR_DLL, InitModule, ExitModule);
}

void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations) {
    // Function pointers rather than finished declarations: each declaration is made in the loop
    // below just before it is registered, so the order of this list is the order of registration.
    ZMObjectDeclaration *(*const declare[])() = {
        AnimationRecorderDeclaration, CopyBufferToTextureDeclaration,
        SynchroRecorderDeclaration,   SynchroPlayerDeclaration,
        LensFlareDeclaration,         ReplaceRenderingDeclaration,
        CombineTextureDeclaration,    FilterTextureDeclaration,
        WaterTextureDeclaration,      BlendTexturesDeclaration,
        HardwareLevelDeclaration,     VolumetricFogDeclaration,
        ShadowStencilDeclaration,     LightmapDeclaration,
        StaticLightmapDeclaration,    GaugeDeclaration,
        TimeSettingsDeclaration,      GetTextureInfoDeclaration,
        MovieLoadDeclaration,         PixelValueDeclaration,
        OutputToConsoleDeclaration,   SetListenerPropertiesDeclaration,
        CreateDecalDeclaration,       SetMaterialEffectDeclaration,
        ReadConfigDeclaration,        WriteConfigDeclaration};
    for (auto make : declare)
        ZMRegisterBehavior(*oDeclarations, make());
}

ZMERROR InitModule(ZMContext *iContext) {
    ZMAttributeManager *attributes = iContext->GetAttributeManager();
    for (const AttributeType &attribute : kAttributes) {
        // The category and the callback are attached through the number returned here, so
        // registration has to come first.
        const int type = attributes->RegisterAttributeType(attribute.name, attribute.parameterType,
                                                           attribute.compatibleClass, attribute.flags);
        attributes->SetAttributeCategory(type, "Visuals FX");
        attributes->SetAttributeCallbackFunction(type, attribute.callback, nullptr);
    }
    return RegisterLibraryTypes(iContext, kTypes);
}

// The enum of rasterizer interfaces goes too, so that a new context finds
// none of the module's types left over.
ZMERROR ExitModule(ZMContext *iContext) {
    ZMAttributeManager *attributes = iContext->GetAttributeManager();
    // Removal goes by name because InitModule keeps none of the type numbers. The names therefore
    // have to be the ones used at registration, which sharing kAttributes ensures.
    for (const AttributeType &attribute : kAttributes)
        attributes->UnregisterAttributeTypeByName(attribute.name);
    return UnregisterLibraryTypes(iContext, kTypes);
}

} // namespace BBAddons
