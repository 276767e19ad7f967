// The module's records, its declarations in their order, and its types.

#include "blocks/meshes/MeshesLibrary.h"

#include "blocks/common/BlockLibraries.h"
#include "blocks/meshes/Deformation_internal.h"
#include "blocks/meshes/Editing_internal.h"
#include "blocks/meshes/Morph_internal.h"
#include "blocks/meshes/SkinJoin_internal.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMContext.h"

#include <span>

namespace Meshes {
namespace {

// ZMGetPluginInfo hands out pointers into this array, so it has to outlive the calls.
ZMPluginInfo g_Info[2];

// "RGB Component" must stay first, because MeshesPluginExit unregisters just the first entry. The
// bits of the two hidden types follow the order of the block inputs they enable and are not the
// LODOptionsFlags values: Alpha is 8 here, but LOD_ALPHA is 1.
const LibraryType kTypes[] = {
    {"RGB Component", kEnumType, MESHES_RGB_COMPONENT_GUID, "Red=0,Green=1,Blue=2"},
    {"", kHiddenFlagsType, LOD_MANAGER_SETTINGS_GUID,
     "Activate=1,Global LOD Factor=2,Build Normals For Progressive Meshes=4"},
    {"", kHiddenFlagsType, LOD_ATTRIBUTE_SETTINGS_GUID,
     "Multiple Meshes=1,Character Animation=2,Patch Mesh=4,Alpha=8,Screen Mag=16,Screen Min=32,Face "
     "Mag=64,Face "
     "Min=128,Screen Alpha Mag=256,Screen Alpha Min=512"},
};

} // namespace

int ZMGetPluginInfoCount() {
    // Must agree with the size of g_Info and with the indices ZMGetPluginInfo accepts.
    return 2;
}

ZMPluginInfo *ZMGetPluginInfo(int iIndex) {
    // Both records are filled again on each call, whichever index is asked for, so neither depends
    // on an earlier call.
    FillLibraryRecord(g_Info[0], ZM_MESHESLIBRARY_GUID, "Mesh Modification building blocks",
                      "Mesh Modifications", ZM_PLUGIN_BEHAVIOR_DLL, MeshesPluginInit, MeshesPluginExit);
    FillLibraryRecord(g_Info[1], LOD_MANAGER_GUID, "Level Of Detail Manager", "LOD (Level Of Detail)",
                      ZM_PLUGIN_MANAGER_DLL, CreateLODManager, nullptr);
    // The index is checked before the address is formed, so negative and too large values give
    // null.
    return iIndex == 0 || iIndex == 1 ? &g_Info[iIndex] : nullptr;
}

// The mesh modification blocks come first, then the level-of-detail ones,
// each in its place of the library's order.
void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations) {
    // A table of functions, not of finished declarations: each is called in the loop below, and
    // the table's order is the order of registration. A new block needs an entry here to be
    // registered.
    ZMObjectDeclaration *(*const declare[])() = {
        SetVertexPropertiesDeclaration,
        SetFacePropertiesDeclaration,
        SetVertexCountDeclaration,
        SetFaceCountDeclaration,
        PrecomputeLightingDeclaration,
        BendDeclaration,
        ExplodeDeclaration,
        MeshMorpherDeclaration,
        NoiseDeclaration,
        SineDeformDeclaration,
        MultiMeshMorpherDeclaration,
        SetPatchMeshStepsDeclaration,
        SkinJoinDeclaration,
        StretchDeclaration,
        TaperDeclaration,
        TwistDeclaration,
        TextureDisplaceDeclaration,
        ChangeReferentialDeclaration,
        VertexTranslateDeclaration,
        InvertWindingDeclaration,
        AddMeshDeclaration,
        RemoveMeshDeclaration,
        SelectMeshDeclaration,
        LevelOfDetailDeclaration,
        LODManagerOptionsDeclaration,
        SetLODAttributeDeclaration,
        GetLODAttributeDeclaration,
        SetProgressiveMeshOptionsDeclaration,
    };
    for (auto make : declare)
        ZMRegisterBehavior(*oDeclarations, make());
}

ZMERROR MeshesPluginInit(ZMContext *iContext) {
    return RegisterLibraryTypes(iContext, kTypes);
}

ZMERROR MeshesPluginExit(ZMContext *iContext) {
    // The span covers one element of kTypes, so the two hidden settings types stay registered.
    return UnregisterLibraryTypes(iContext, std::span(kTypes, 1));
}

ZMERROR CreateLODManager(ZMContext *iContext) {
    // The pointer is not kept here, as the context owns the manager from then on. BlockManager
    // asks the context for it each time.
    new LODManager(iContext);
    return ZMERR_OK;
}

LODManager *BlockManager(const ZMBehaviorContext &iContext) {
    return MeshesGetLODManager(iContext.Context);
}

} // namespace Meshes
