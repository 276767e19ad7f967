// The module's record, its declarations in their order, and its types.

#include "blocks/materials/MaterialsLibrary.h"
#include "blocks/materials/Materials_internal.h"

#include "blocks/common/BlockLibraries.h"

#include <initializer_list>

namespace Materials {
namespace {

// Presents the material blocks to the engine as one plug-in module. The plug-in record names the
// init and exit functions, which add and remove the library's parameter types, while
// RegisterBehaviorDeclarations separately registers the blocks. This record is the module's one
// mutable object and is filled in again each time it is asked for.
ZMPluginInfo g_Info;

// Each text lists the names with their values. The mapping options are bits that add up: FlipU
// with Use Ref Orientation is 1 + 4 = 5. kUnregistered picks entries by index, so reordering this
// table changes which types are removed at exit.
const LibraryType kTypes[] = {
    {"Write Mode", kHiddenEnumType, MATERIALS_WRITE_MODE_GUID,
     "Replace=0,Blend=1,Add Saturate=2,Add Unsat.=3"},
    {"", kHiddenFlagsType, MATERIALS_MAPPING_OPTIONS_GUID,
     "FlipU=1,FlipV=2,Use Ref Orientation=4,Reflective Mapping=8"},
    {"Texture Video Format", kEnumType, MATERIALS_TEXTURE_VIDEO_FORMAT_GUID,
     "32 bits ARGB 8888=0,32 bits RGB 888=1,24 bits RGB 888=2,16 bits RGB 565=3,16 bits RGB 555=4,16 bits "
     "ARGB "
     "1555=5,16 bits ARGB 4444=6,8 bits RGB 332=7,8 bits ARGB 2222=8,Compressed DXT1=9,Compressed "
     "DXT3=10,Compressed DXT5=11,V8U8 BumpMap=12,L6V5U5 BumpMap=13,16 Bits R float16=14,32 Bits RG "
     "float16=15,64 Bits RGBA float16=16,32 Bits R float32=17,64 Bits RG float32=18,128 Bits RGBA "
     "float32=19"},
};
// The mapping flags stay registered after the exit.
const LibraryType kUnregistered[] = {kTypes[0], kTypes[2]};

using Declaration = ZMObjectDeclaration *(*)();

} // namespace

// Goes with ZMGetPluginInfo, which ignores its index because there is a single record.
int ZMGetPluginInfoCount() {
    return 1;
}

ZMPluginInfo *ZMGetPluginInfo(int) {
    return FillLibraryRecord(g_Info, ZM_MATERIALSLIBRARY_GUID, "Material building blocks", "Materials",
                             ZM_PLUGIN_BEHAVIOR_DLL, MaterialsPluginInit, MaterialsPluginExit);
}

// The blocks in the library's order, from "Movie Player" to "Set MipMap Texture".
void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations) {
    // Holds function addresses, so listing a block creates nothing yet. A new block has to be
    // added here as well as declared in the internal header, or it is never registered.
    const std::initializer_list<Declaration> declare = {
        MoviePlayerDeclaration,
        TextureScrollerDeclaration,
        TextureSineDeclaration,
        SetCurrentSlotDeclaration,
        SetAmbientDeclaration,
        SetColorKeyDeclaration,
        SetDestBlendDeclaration,
        SetBlendModesDeclaration,
        SetDiffuseDeclaration,
        SetEmissiveDeclaration,
        SetFillModeDeclaration,
        SetLightingModeDeclaration,
        SetMaterialDeclaration,
        SetMaterial3DSpriteDeclaration,
        SetSpecularPowerDeclaration,
        SetPrelitColorDeclaration,
        SetShadeModeDeclaration,
        SetSpecularDeclaration,
        SetSrcBlendDeclaration,
        SetTextureDeclaration,
        SetTextureMagDeclaration,
        SetTextureMinDeclaration,
        SetTransparentDeclaration,
        SetBothSidedDeclaration,
        SetWrapModeDeclaration,
        SetMaterialZBufferDeclaration,
        SetAlphaTestDeclaration,
        ActivateChannelDeclaration,
        AddChannelDeclaration,
        RemoveChannelDeclaration,
        SetChannelDestBlendDeclaration,
        SetChannelMaterialDeclaration,
        SetChannelSrcBlendDeclaration,
        WriteInTextureDeclaration,
        SetMipMapLevelDeclaration,
        ChangeTextureSizeDeclaration,
        ChangeTextureVideoFormatDeclaration,
        EnvironmentMappingDeclaration,
        PlanarMappingDeclaration,
        CylindricalMappingDeclaration,
        SphericalMappingDeclaration,
        ScreenMappingDeclaration,
        CopyMappingDeclaration,
        SetMipMapTextureDeclaration,
    };
    // Each declaration is made just before it is registered, which keeps the registration in list
    // order.
    for (Declaration make : declare)
        ZMRegisterBehavior(*oDeclarations, make());
}

// Registers all of kTypes, while the exit passes the shorter list; the result of the registration
// is handed back as the module's own.
ZMERROR MaterialsPluginInit(ZMContext *iContext) {
    return RegisterLibraryTypes(iContext, kTypes);
}

ZMERROR MaterialsPluginExit(ZMContext *iContext) {
    return UnregisterLibraryTypes(iContext, kUnregistered);
}

} // namespace Materials
