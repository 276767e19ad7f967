// The blocks that set what a mesh, a 3D entity's current mesh or a 3D
// sprite shows: its material, lighting, prelit colours, wrapping and
// transparency.

#include "blocks/materials/Materials_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "foundation/math/YxColor.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMSprite3D.h"
#include "render/meshes/ZMMesh.h"

namespace Materials {
namespace {

// Runs the blocks that change how a mesh or 3D sprite looks. Each declaration names a function
// that creates the prototype, and the prototype names the function that runs. The run functions
// signal their output first, then resolve the target, then read their inputs and apply them. Most
// reach the mesh through the target entity, "Set Transparent" takes a mesh directly, and sprites
// are handled through their material. They differ in which missing object counts as an error.
constexpr const char *kCategory = "Materials-Textures/Basic";
constexpr ZMDWORD kFlags = 0x00040000;

// Input positions, in the order in which CreateSetTransparentPrototype lists "Set" and "UnSet".
enum TransparentPin { kSet, kUnSet };

ZMMaterial *InputMaterial(ZMBehavior *iBlock, int iPosition) {
    return ZMMaterial::Cast(iBlock->GetInputParameterObject(iPosition));
}

// Shared by the blocks with a single "In" and "Out". "Set Transparent" has two inputs and calls
// MakePrototype itself.
ZMERROR MakeSettingPrototype(const char *iName, std::vector<ParameterDescription> iParameters,
                             ZMBEHAVIORFCT iFunction, ZMBehaviorPrototype **oPrototype,
                             ZMDWORD iPrototypeFlags = 1) {
    return MakePrototype({iName,
                          {"In"},
                          {"Out"},
                          std::move(iParameters),
                          kFlags,
                          iFunction,
                          nullptr,
                          0xFFFFFFFF,
                          iPrototypeFlags},
                         oPrototype);
}

int ZMSetLightingMode(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    // Two failures are told apart: no target at all gives the target error, and a target that
    // yields no mesh gives the parameter error below.
    if (!block->GetTarget())
        return ZMBR_TARGETERROR;
    ZMMesh *mesh = TargetEntityMesh(block);
    if (!mesh)
        return ZMBR_PARAMETERERROR;
    mesh->SetLitMode(ReadEnum(block, 0, YX_PRELITMESH));
    return ZMBR_OK;
}

int ZMSetMaterial(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    ZMObject *target = block->GetTarget();
    if (!target)
        return ZMBR_TARGETERROR;
    ZMMaterial *material = InputMaterial(block, 0);
    // A sprite takes the material directly, and the "Material to replace" input is not consulted
    // for it. A target that is neither a sprite nor an entity with a mesh changes nothing and
    // still returns OK.
    if (ZMSprite3D *sprite = ZMSprite3D::Cast(target)) {
        sprite->SetMaterial(material);
    } else if (ZMMesh *mesh = TargetEntityMesh(block)) {
        // With a second material given, only that one is swapped for the new one; without it, the
        // new material is applied to the mesh as a whole.
        if (ZMMaterial *replaced = InputMaterial(block, 1))
            mesh->ReplaceMaterial(replaced, material);
        else
            mesh->ApplyGlobalMaterial(material);
    }
    return ZMBR_OK;
}

int ZMSetMaterial3DSprite(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    // The cast covers both cases: no target and a target of another kind end in the same error.
    ZMSprite3D *sprite = ZMSprite3D::Cast(block->GetTarget());
    if (!sprite)
        return ZMBR_TARGETERROR;
    sprite->SetMaterial(InputMaterial(block, 0));
    return ZMBR_OK;
}

int ZMSetPrelitColor(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    const YxColor filtering = ReadInput(block, 0, YxColor(1, 1, 1, 0.5f));
    const YxColor additional = ReadInput(block, 1, YxColor(0, 0, 0, 0));
    // Packed once before the loop, since every vertex gets the same two colours.
    const DWORD f = YxColorFromFloats(filtering.r, filtering.g, filtering.b, filtering.a);
    const DWORD a = YxColorFromFloats(additional.r, additional.g, additional.b, additional.a);
    if (ZMSprite3D *sprite = ZMSprite3D::Cast(block->GetTarget())) {
        // For a sprite the colours go to its material as diffuse and specular, so whatever else
        // uses that material changes too. A sprite without a material is left alone and the run
        // still succeeds.
        if (ZMMaterial *material = sprite->GetMaterial()) {
            material->SetDiffuse(YxColor(f));
            material->SetSpecular(YxColor(a));
        }
        return ZMBR_OK;
    }
    ZMMesh *mesh = TargetEntityMesh(block);
    if (!mesh)
        return ZMBR_TARGETERROR;
    // The mesh is switched to prelit as part of the block, so it need not be prelit beforehand.
    // Any vertex colours it had are then overwritten.
    mesh->SetLitMode(YX_PRELITMESH);
    for (int i = 0; i < mesh->GetVertexCount(); ++i) {
        mesh->SetVertexColor(i, f);
        mesh->SetVertexSpecularColor(i, a);
    }
    return ZMBR_OK;
}

int ZMSetTransparent(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Read before the next line clears the input. If both inputs are active, "Set" wins and only
    // it is cleared, so "UnSet" stays active.
    const BOOL set = block->IsInputActive(kSet);
    block->ActivateInput(set ? kSet : kUnSet, FALSE);
    block->ActivateOutput(0);
    // Expects the mesh itself as target, so an entity is not resolved to its current mesh here.
    ZMMesh *mesh = ZMMesh::Cast(block->GetTarget());
    if (!mesh)
        return ZMBR_TARGETERROR;
    mesh->SetTransparent(set);
    return ZMBR_OK;
}

int ZMSetWrapMode(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    if (!block->GetTarget())
        return ZMBR_TARGETERROR;
    // An entity without a current mesh is passed over and the run returns OK, unlike in
    // ZMSetLightingMode, where it is an error.
    if (ZMMesh *mesh = TargetEntityMesh(block))
        mesh->SetWrapMode(ReadEnum(block, 0, YXTEXTURE_WRAPMODE(0)));
    return ZMBR_OK;
}

ZMERROR CreateSetLightingModePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeSettingPrototype("Set Lighting Mode", {{kInput, "Lighting Mode", GUID_LITMODE, "Prelit"}},
                                ZMSetLightingMode, oPrototype);
}

ZMERROR CreateSetMaterialPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeSettingPrototype(
        "Set Material", {{kInput, "Material", GUID_MATERIAL}, {kInput, "Material to replace", GUID_MATERIAL}},
        ZMSetMaterial, oPrototype);
}

ZMERROR CreateSetMaterial3DSpritePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeSettingPrototype("Set Material 3DSprite", {{kInput, "Material", GUID_MATERIAL}},
                                ZMSetMaterial3DSprite, oPrototype, 4);
}

ZMERROR CreateSetPrelitColorPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeSettingPrototype("Set Prelit Color",
                                {{kInput, "Filtering Color", GUID_COLOR, "255, 255, 255, 128"},
                                 {kInput, "Additional Color", GUID_COLOR, "0, 0, 0, 0"}},
                                ZMSetPrelitColor, oPrototype);
}

// Has no parameters: the input that is triggered carries the whole choice.
ZMERROR CreateSetTransparentPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Set Transparent", {"Set", "UnSet"}, {"Out"}, {}, kFlags, ZMSetTransparent},
                         oPrototype);
}

ZMERROR CreateSetWrapModePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeSettingPrototype("Set Wrap Mode", {{kInput, "Wrap Mode", GUID_WRAPMODE, "None"}},
                                ZMSetWrapMode, oPrototype);
}

} // namespace

ZMObjectDeclaration *SetLightingModeDeclaration() {
    return DeclareBlock({"Set Lighting Mode", ZMGUID(0x45899665, 0x45211254),
                         "Sets the Lit mode of a mesh (lighting / no lighting).", kCategory, ZMCID_3DENTITY,
                         CreateSetLightingModePrototype});
}

// Declared for 3D entities, yet ZMSetMaterial also has a branch of its own for sprites.
ZMObjectDeclaration *SetMaterialDeclaration() {
    return DeclareBlock({"Set Material", ZMGUID(0x37865d50, 0x2e285fab),
                         "Sets the material of the 3D Entity (or replace an existing one).", kCategory,
                         ZMCID_3DENTITY, CreateSetMaterialPrototype});
}

ZMObjectDeclaration *SetMaterial3DSpriteDeclaration() {
    return DeclareBlock({"Set Material 3DSprite", ZMGUID(0x3ddd6d33, 0xa54d5c48),
                         "Sets the material of the 3D Sprite.", kCategory, ZMCID_SPRITE3D,
                         CreateSetMaterial3DSpritePrototype});
}

ZMObjectDeclaration *SetPrelitColorDeclaration() {
    return DeclareBlock({"Set Prelit Color", ZMGUID(0x60415d44, 0x0d0174ea),
                         "Sets the color of a Prelit 3D Entity ( and Prelit the 3D Entity if it wasn't )",
                         kCategory, ZMCID_3DENTITY, CreateSetPrelitColorPrototype});
}

// Declared for the mesh class, in line with the cast in ZMSetTransparent; the lighting, prelit and
// wrap blocks are declared for 3D entities because they go through the entity's current mesh.
ZMObjectDeclaration *SetTransparentDeclaration() {
    return DeclareBlock({"Set Transparent", ZMGUID(0x2fc37564, 0x299a2c9d),
                         "Puts the Transparent flag to a Mesh (Allow Transparency to be applied with no "
                         "ZBuffer problems)",
                         kCategory, ZMCID_MESH, CreateSetTransparentPrototype});
}

ZMObjectDeclaration *SetWrapModeDeclaration() {
    return DeclareBlock({"Set Wrap Mode", ZMGUID(0x12a5498d, 0x65657512),
                         "Sets the way the texture applied to the mesh will be tiled.", kCategory,
                         ZMCID_3DENTITY, CreateSetWrapModePrototype});
}

} // namespace Materials
