// The library's record, its declarations in their order, the types its
// initialisation registers and the functions of its attributes.

#include "blocks/visuals/VisualsLibrary.h"

#include "blocks/common/BlockLibraries.h"
#include "blocks/visuals/Effects_internal.h"
#include "blocks/visuals/FrameBlocks_internal.h"
#include "blocks/visuals/Visuals_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterTypes.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <cstring>

namespace {

// Types that a name and a value string describe in full. The flag lists use powers of two so that
// choices combine: Position and Size in "SpriteEdition" give 1 + 8 = 9. The group and mesh pair is
// a structure, so InitModule registers it separately.
const LibraryType kTypes[] = {
    {"Text Alignment", kEnumType, ZM_TEXTALIGNMENT_GUID, "Left=1,Right=2,Center=3"},
    {"Curve Rendering", kEnumType, ZM_CURVERENDERING_GUID, "Plane=0,Cross=1,Tube=2,2D=3,Line=4"},
    {"SpriteEdition", kHiddenFlagsType, ZM_SPRITEEDITION_GUID,
     "Position=1,Z Ordering=2,Background=4,Size=8,Pickable=16,Clip To Parent=32,Parent Alignment=64"},
    {"General Time Statistics", kHiddenFlagsType, ZM_GENERALTIMESTATISTICS_GUID,
     "Interface=1,Processing=2,Rendering=4,Parametric Operation=8,Animation Management=16,IK Management=32,"
     "Total Behavior=64,Behavior Execution=128"},
    {"Behavioral Statistics", kHiddenFlagsType, ZM_BEHAVIORALSTATISTICS_GUID,
     "Active Objects Executed=1,Behaviors Executed=2,Building Blocks Executed=4,Links Parsed=8,Links "
     "Delayed=16"},
    {"Renderal Statistics", kHiddenFlagsType, ZM_RENDERALSTATISTICS_GUID,
     "Faces Drawn=1,Lines Drawn=2,Points Drawn=4,Objects Drawn=8,Vertices Processed=16"},
    {"Video Memory Statistics", kHiddenFlagsType, ZM_VIDEOMEMORYSTATISTICS_GUID,
     "Nb Textures=1,Textures Size=2,Nb Sprites=4,Sprites Size=8,Total Video Memory=16,Rendering Buffers=32"},
};
// The exit leaves "Curve Rendering" and "Video Memory Statistics" registered.
const ZMGUID kRemovedTypes[] = {ZM_TEXTALIGNMENT_GUID,         ZM_SPRITEEDITION_GUID,
                                ZM_GENERALTIMESTATISTICS_GUID, ZM_BEHAVIORALSTATISTICS_GUID,
                                ZM_RENDERALSTATISTICS_GUID,    ZM_OBJECTGROUPMESH_GUID};

// Creates the category and also assigns the attributes to it, so both calls must use the same
// text.
constexpr const char *kCategory = "Visuals FX";
// One value for each member of the "Group,Mesh" structure, in that order, parted by a semicolon.
constexpr const char *kGroupMeshDefault = "1;NULL";
// Both bits of YX_MOVEABLE_ZBUFONLY and YX_MOVEABLE_RENDERFIRST.
constexpr ZMDWORD kDepthOnlyFlags = 0x2100000;

// One row for each attribute type. RegisterAttributes reads the whole row, while ExitModule needs
// only the name.
struct AttributeType {
    // Also the key by which the type is removed, so it must not change between registration and
    // exit.
    const char *name;
    // GUID_NONE for an attribute that carries no value and acts only by being set or removed.
    ZMGUID parameterType;
    ZM_CLASSID compatibleClass;
    // Null leaves the default unset; the rows without a parameter type use it.
    const char *defaultValue;
    ZMATTRIBUTECALLBACK callback;
};
// The first two rows carry a group and a mesh and have no callback. The last two carry no value
// and do their work in the callback when they are set or removed. A row added here is registered
// and removed without further code.
const AttributeType kAttributes[] = {
    {"Reflected Object", ZM_OBJECTGROUPMESH_GUID, ZMCID_3DENTITY, kGroupMeshDefault, nullptr},
    {"Planar Shadow Object", ZM_OBJECTGROUPMESH_GUID, ZMCID_3DENTITY, kGroupMeshDefault, nullptr},
    {"ZBuffer Only", GUID_NONE, ZMCID_3DENTITY, nullptr, Visuals::DepthOnlySwitch},
    {Visuals::kReceiverAttribute, GUID_NONE, ZMCID_3DOBJECT, nullptr, Visuals::ReceiverCleanUp},
};

// Adds the hidden bit and keeps the type's other flags. An unknown type is passed over silently,
// so the type must be registered before this call.
void HideType(ZMParameterManager *iTypes, ZMGUID iGuid) {
    if (ZMParameterTypeDesc *desc = iTypes->GetParameterTypeDescriptionByGuid(iGuid))
        desc->m_TypeFlags |= ZM_PARAMETERTYPE_HIDDEN;
}

// The category is added before the loop, because each attribute type is then placed in it by name.
void RegisterAttributes(ZMAttributeManager *iAttributes) {
    iAttributes->AddCategory(kCategory, 0);
    for (const AttributeType &attribute : kAttributes) {
        // The returned number identifies the type in the calls that follow. It is not stored,
        // which is why ExitModule removes the types by name.
        const int type = iAttributes->RegisterAttributeType(
            attribute.name, attribute.parameterType, attribute.compatibleClass, ZM_ATTRIBUTE_PERMANENT);
        iAttributes->SetAttributeCategory(type, kCategory);
        if (attribute.defaultValue)
            iAttributes->SetAttributeDefaultValue(type, attribute.defaultValue);
        // The null argument is passed along with the callback; neither DepthOnlySwitch nor
        // ReceiverCleanUp reads its last parameter.
        if (attribute.callback)
            iAttributes->SetAttributeCallbackFunction(type, attribute.callback, nullptr);
    }
}

// At file scope so that the record outlives the call that fills it. Each call of ZMGetPluginInfo
// fills this same object again.
ZMPluginInfo g_Info;

} // namespace

namespace Visuals {

// Must agree with ZMGetPluginInfo, which ignores its index because there is a single record.
int ZMGetPluginInfoCount() {
    return 1;
}

ZMPluginInfo *ZMGetPluginInfo(int) {
    return FillLibraryRecord(g_Info, ZM_VISUALSLIBRARY_GUID, "Visual building blocks", "Visuals",
                             ZM_PLUGIN_BEHAVIOR_DLL, InitModule, ExitModule);
}

// Calls each declaration function of the table once and registers the result, in the order of the
// table. A new block of this library needs its function added here, or the loop does not register
// it.
void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations) {
    ZMObjectDeclaration *(*const declare[])() = {ChangeSpriteSlotDeclaration,
                                                 DisplayProgressionBarDeclaration,
                                                 Edit2DEntityDeclaration,
                                                 SetColorKey2DDeclaration,
                                                 SetRectanglesDeclaration,
                                                 Set2DParentDeclaration,
                                                 Set2DPositionDeclaration,
                                                 Set2DMaterialDeclaration,
                                                 BlinkDeclaration,
                                                 MakeTransparentDeclaration,
                                                 VertexRenderDeclaration,
                                                 MotionBlurDeclaration,
                                                 GlobalBlurDeclaration,
                                                 PlanarFilterDeclaration,
                                                 SetZBufferDeclaration,
                                                 SetRenderOrderDeclaration,
                                                 SimpleShadowDeclaration,
                                                 SolidTrailDeclaration,
                                                 TextureRenderDeclaration,
                                                 UseZInformationDeclaration,
                                                 PlanarReflectionDeclaration,
                                                 PlanarShadowDeclaration,
                                                 ShadowCasterDeclaration,
                                                 RenderCurveDeclaration,
                                                 MarkSystemDeclaration,
                                                 HideDeclaration,
                                                 HideHierarchyDeclaration,
                                                 Hide2DEntityDeclaration,
                                                 ShowDeclaration,
                                                 Show2DEntityDeclaration,
                                                 ShowObjectInformationDeclaration,
                                                 ShowMouseCursorDeclaration,
                                                 Set3DSpriteModeDeclaration,
                                                 SpriteMoviePlayerDeclaration,
                                                 SpriteMultiAngleDeclaration,
                                                 DisplayScoreDeclaration,
                                                 FPSDeclaration,
                                                 StatisticsDeclaration,
                                                 SetRenderOptionsDeclaration};
    for (auto make : declare)
        ZMRegisterBehavior(*oDeclarations, make());
}

// The order matters: the structure type is registered before the attributes, since "Reflected
// Object" and "Planar Shadow Object" name it as their parameter type.
ZMERROR InitModule(ZMContext *iContext) {
    RegisterLibraryTypes(iContext, kTypes);
    ZMParameterManager *types = iContext->GetParameterManager();
    // Names and types pair up by position: Group is a GUID_FILTER and Mesh a GUID_MESH.
    types->RegisterStructureType(ZM_OBJECTGROUPMESH_GUID, "", "Group,Mesh", GUID_FILTER, GUID_MESH);
    // Has to follow the registration, since HideType does nothing for a type it cannot find.
    HideType(types, ZM_OBJECTGROUPMESH_GUID);
    RegisterAttributes(iContext->GetAttributeManager());
    return ZMERR_OK;
}

// Removes types by GUID from kRemovedTypes, which also lists the group and mesh structure that
// kTypes does not hold, then the attributes by the names in the table that registered them.
ZMERROR ExitModule(ZMContext *iContext) {
    ZMParameterManager *types = iContext->GetParameterManager();
    for (ZMGUID guid : kRemovedTypes)
        types->UnregisterParameterType(guid);
    ZMAttributeManager *attributes = iContext->GetAttributeManager();
    for (const AttributeType &attribute : kAttributes)
        attributes->UnregisterAttributeTypeByName(attribute.name);
    return ZMERR_OK;
}

// Runs when "ZBuffer Only" is set on or removed from an object. The class test comes first because
// the static_cast below checks nothing itself.
void DepthOnlySwitch(int, BOOL iSet, ZMBeObject *iObject, void *) {
    if (!iObject || !ZMIsChildClassOf(iObject, ZMCID_3DENTITY))
        return;
    auto *entity = static_cast<ZM3dEntity *>(iObject);
    // The first argument holds the flags to add and the second those to remove, so removing the
    // attribute clears both bits, whoever set them.
    if (iSet)
        entity->ModifyMoveableFlags(kDepthOnlyFlags, 0);
    else
        entity->ModifyMoveableFlags(0, kDepthOnlyFlags);
}

// Acts only on removal: when the attribute is being set, mesh stays null and the function returns.
// Null objects, objects that are not 3D entities and entities without a mesh end the same way.
void ReceiverCleanUp(int, BOOL iSet, ZMBeObject *iObject, void *) {
    auto *entity = dynamic_cast<ZM3dEntity *>(iObject);
    ZMMesh *mesh = entity && !iSet ? entity->GetCurrentMesh() : nullptr;
    if (!mesh)
        return;
    // The index advances only when a channel is kept, because after a removal the next channel
    // moves into slot i. With two matching channels followed by another one, i stays 0 for both
    // removals and then steps to 1, where the count, read again at each pass, is also 1.
    for (int i = 0; i < mesh->GetChannelCount();) {
        ZMMaterial *material = mesh->GetChannelMaterial(i);
        // Channels are recognised by the name of their material alone. The name is tested for null
        // first, since strcmp must not be given a null pointer.
        if (material && material->GetName() && std::strcmp(material->GetName(), kProjectionMaterialName) == 0)
            mesh->RemoveChannel(i);
        else
            ++i;
    }
}

} // namespace Visuals
