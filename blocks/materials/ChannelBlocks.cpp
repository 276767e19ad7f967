// The blocks that add, remove, activate and set the material channels of a
// mesh, or of a 3D entity's current mesh.

#include "blocks/materials/Materials_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/meshes/ZMMesh.h"

namespace Materials {
namespace {

constexpr const char *kCategory = "Materials-Textures/Channel";
constexpr ZMDWORD kFlags = 0x00040000;

// The blocks here share one "In", one "Out" and the same flags. The order of the parameters sets
// the positions their functions read by, with inputs and outputs counted apart.
ZMERROR MakeChannelPrototype(const char *iName, std::vector<ParameterDescription> iParameters,
                             ZMBEHAVIORFCT iFunction, ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({iName, {"In"}, {"Out"}, std::move(iParameters), kFlags, iFunction}, oPrototype);
}

// On a mesh with three channels this accepts 0, 1 and 2. It also turns away -1, which other blocks
// of this library take as a channel input. The mesh must not be null.
bool IsChannel(ZMMesh *iMesh, int iChannel) {
    return iChannel >= 0 && iChannel < iMesh->GetChannelCount();
}

// Runs the change on the block's mesh: 0xA004 without target, nothing on
// a target that gives no mesh.
template <class Change> int OnChannelMesh(const ZMBehaviorContext &iContext, Change iChange) {
    ZMBehavior *block = iContext.Behavior;
    // Runs before the target is checked, so it takes place on the error return as well.
    PassOn(block);
    if (!block->GetTarget())
        return ZMBR_TARGETERROR;
    // The change gets a mesh that is not null, so the functions below don't test for one. It
    // reports nothing back: a channel out of range changes nothing and the block still returns
    // ZMBR_OK.
    if (ZMMesh *mesh = TargetMesh(block))
        iChange(block, mesh);
    return ZMBR_OK;
}

// The cast narrows whatever object the input holds to a material. A null result matters to
// ZMRemoveChannel, which tests for it.
ZMMaterial *InputMaterial(ZMBehavior *iBlock, int iPosition) {
    return ZMMaterial::Cast(iBlock->GetInputParameterObject(iPosition));
}

int ZMSetChannelSrcBlend(const ZMBehaviorContext &iContext) {
    return OnChannelMesh(iContext, [](ZMBehavior *block, ZMMesh *mesh) {
        // The last argument is the value to fall back on and also sets the type that is read, here
        // int. It agrees with the "0" in the prototype.
        const int channel = ReadInput(block, 0, 0);
        if (IsChannel(mesh, channel))
            mesh->SetChannelSourceBlend(channel, ReadEnum(block, 1, YXBLEND_SRCALPHA));
    });
}

int ZMSetChannelDestBlend(const ZMBehaviorContext &iContext) {
    return OnChannelMesh(iContext, [](ZMBehavior *block, ZMMesh *mesh) {
        const int channel = ReadInput(block, 0, 0);
        // Together with the source default this is ordinary transparency: source * a + destination
        // * (1 - a). With an alpha of 0.25, a quarter of the channel's colour goes over three
        // quarters of what is already there.
        if (IsChannel(mesh, channel))
            mesh->SetChannelDestBlend(channel, ReadEnum(block, 1, YXBLEND_INVSRCALPHA));
    });
}

int ZMSetChannelMaterial(const ZMBehaviorContext &iContext) {
    return OnChannelMesh(iContext, [](ZMBehavior *block, ZMMesh *mesh) {
        const int channel = ReadInput(block, 0, 0);
        // The range check comes first, so the material input is not even read for a channel the
        // mesh does not have.
        if (IsChannel(mesh, channel))
            mesh->SetChannelMaterial(channel, InputMaterial(block, 1));
    });
}

int ZMRemoveChannel(const ZMBehaviorContext &iContext) {
    return OnChannelMesh(iContext, [](ZMBehavior *block, ZMMesh *mesh) {
        // The fallback is -1 here, not 0, because a negative number selects removal by material.
        // On a mesh with two channels, 1 removes that channel and ignores the material, 5 does
        // nothing, and -1 removes the channel of the given material, or nothing if there is none.
        const int channel = ReadInput(block, 0, -1);
        if (channel < 0) {
            if (ZMMaterial *material = InputMaterial(block, 1))
                mesh->RemoveChannel(material);
        } else if (IsChannel(mesh, channel)) {
            // This is the overload that takes a number; the call above picks the one that takes a
            // material.
            mesh->RemoveChannel(channel);
        }
    });
}

int ZMAddChannel(const ZMBehaviorContext &iContext) {
    return OnChannelMesh(iContext, [](ZMBehavior *block, ZMMesh *mesh) {
        // The output receives what AddChannel returns, the number that the "Channel" input of the
        // other blocks expects. If the target gives no mesh this does not run and the output is
        // not written.
        WriteOutput(block, 0, mesh->AddChannel(InputMaterial(block, 0), TRUE));
    });
}

int ZMActivateChannel(const ZMBehaviorContext &iContext) {
    return OnChannelMesh(iContext, [](ZMBehavior *block, ZMMesh *mesh) {
        const int channel = ReadInput(block, 0, 0);
        // The fallback of the "Activate" input is FALSE, as in the prototype, so a block left at
        // its defaults switches channel 0 off.
        if (IsChannel(mesh, channel))
            mesh->ActivateChannel(channel, ReadInput<BOOL>(block, 1, FALSE));
    });
}

// "Source Alpha" is the text form of the YXBLEND_SRCALPHA that ZMSetChannelSrcBlend falls back on.
// Change the two together.
ZMERROR CreateSetChannelSrcBlendPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeChannelPrototype(
        "Set Channel Src Blend",
        {{kInput, "Channel", GUID_INT, "0"}, {kInput, "Blending Mode", GUID_BLENDFACTOR, "Source Alpha"}},
        ZMSetChannelSrcBlend, oPrototype);
}

ZMERROR CreateSetChannelMaterialPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeChannelPrototype("Set Channel Material",
                                {{kInput, "Channel", GUID_INT, "0"}, {kInput, "Material", GUID_MATERIAL}},
                                ZMSetChannelMaterial, oPrototype);
}

// The default text pairs with YXBLEND_INVSRCALPHA in ZMSetChannelDestBlend.
ZMERROR CreateSetChannelDestBlendPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeChannelPrototype("Set Channel Dest Blend",
                                {{kInput, "Channel", GUID_INT, "0"},
                                 {kInput, "Blending Mode", GUID_BLENDFACTOR, "Inverse Source Alpha"}},
                                ZMSetChannelDestBlend, oPrototype);
}

// With "-1" as the default, a new block removes by material until a channel number is given.
ZMERROR CreateRemoveChannelPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeChannelPrototype("Remove Channel",
                                {{kInput, "Channel", GUID_INT, "-1"}, {kInput, "Material", GUID_MATERIAL}},
                                ZMRemoveChannel, oPrototype);
}

// "Channel" is the second entry but the first output, so the function writes it at position 0.
ZMERROR CreateAddChannelPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeChannelPrototype("Add Channel",
                                {{kInput, "Material", GUID_MATERIAL}, {kOutput, "Channel", GUID_INT}},
                                ZMAddChannel, oPrototype);
}

ZMERROR CreateActivateChannelPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeChannelPrototype(
        "Activate Channel", {{kInput, "Channel", GUID_INT, "0"}, {kInput, "Activate", GUID_BOOL, "FALSE"}},
        ZMActivateChannel, oPrototype);
}

} // namespace

// The declarations are visible outside this file, while the prototype makers stay local and are
// reached through the pointer handed over here. The block name is written both here and in the
// prototype.
ZMObjectDeclaration *SetChannelSrcBlendDeclaration() {
    return DeclareBlock({"Set Channel Src Blend", ZMGUID(0x3b9b0e7f, 0xb1316800),
                         "Sets the Source mode when Blending the Material of a specific channel.", kCategory,
                         ZMCID_MESH, CreateSetChannelSrcBlendPrototype});
}

ZMObjectDeclaration *SetChannelMaterialDeclaration() {
    return DeclareBlock({"Set Channel Material", ZMGUID(0x2e0a6b92, 0x366a3f9b),
                         "Sets the Material of a Channel applied to the 3D Entity.", kCategory, ZMCID_MESH,
                         CreateSetChannelMaterialPrototype});
}

ZMObjectDeclaration *SetChannelDestBlendDeclaration() {
    return DeclareBlock({"Set Channel Dest Blend", ZMGUID(0x2f5a0eb9, 0x27067e93),
                         "Sets the dest mode when Blending the Material of a specific channel.", kCategory,
                         ZMCID_MESH, CreateSetChannelDestBlendPrototype});
}

// The declared class is the mesh, but the function asks TargetMesh for it, so a 3D entity as
// target works on its current mesh.
ZMObjectDeclaration *RemoveChannelDeclaration() {
    return DeclareBlock({"Remove Channel", ZMGUID(0x4a462e58, 0x022e369b),
                         "Removes a channel material from the 3D Entity.", kCategory, ZMCID_MESH,
                         CreateRemoveChannelPrototype});
}

ZMObjectDeclaration *AddChannelDeclaration() {
    return DeclareBlock({"Add Channel", ZMGUID(0x89658965, 0x36654789),
                         "Adds a Channel Material to the 3D Entity.", kCategory, ZMCID_MESH,
                         CreateAddChannelPrototype});
}

ZMObjectDeclaration *ActivateChannelDeclaration() {
    return DeclareBlock({"Activate Channel", ZMGUID(0x55566666, 0x66666444),
                         "Activates or Deactivates a specific Channel of the Mesh.", kCategory, ZMCID_MESH,
                         CreateActivateChannelPrototype});
}

} // namespace Materials
