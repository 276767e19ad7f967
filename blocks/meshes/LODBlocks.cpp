// The three blocks that drive the level-of-detail manager: the attribute's
// options of an entity, set and read, and the manager's own settings.

#include "blocks/meshes/LODManager.h"
#include "blocks/meshes/MeshesLibrary.h"
#include "blocks/meshes/Meshes_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMClassRegistry.h"
#include "render/entities/ZM3dEntity.h"

namespace Meshes {
namespace {

// The three declarations below share this category, so the blocks are listed together.
constexpr const char *kCategory = "Optimizations/Level Of Detail";
// Given to the two attribute blocks, which work on the entity that TargetEntity finds. "LOD
// Manager Options" passes 0 instead, because it acts on the manager and needs no entity.
constexpr ZMDWORD kTargetable = 0x40000;

// The attribute blocks' flag pins, in order.
constexpr ZMDWORD kFlagPins[] = {LOD_MULTIPLEMESHES, LOD_CHARACTERANIMATION, LOD_PATCHMESH, LOD_ALPHA};
// Also the index of the first fraction pin: flags take pins 0 to 3 and fractions pins 4 to 9. It
// must equal the length of kFlagPins, and a new flag moves every fraction pin along.
constexpr int kFlagCount = 4;
// Sizes both fraction tables, which are read with the same index: entry i of the fallbacks belongs
// to entry i of the fields.
constexpr int kFractionCount = 6;
// What "Set LOD Attribute" keeps for a fraction it cannot read.
constexpr float kFractionFallbacks[kFractionCount] = {0.4f, 0.01f, 1.0f, 0.03f, 0.1f, 0.05f};

// The attribute blocks' fraction pins, in order.
constexpr float LODOptions::*kFractionFields[kFractionCount] = {
    &LODOptions::screenMag, &LODOptions::screenMin,      &LODOptions::facesMag,
    &LODOptions::facesMin,  &LODOptions::screenAlphaMag, &LODOptions::screenAlphaMin};

// The values are pin indices, so their order must follow the inputs of "LOD Manager Options". The
// bits of its "Modify Parameters" mask count the same pins.
enum ManagerInput { kActivate, kGlobalFactor, kBuildNormals };

// Pins are reached by position, not by name: the order here must match kFlagPins followed by
// kFractionFields, and the names in the setting must keep it too, since bit i of the mask stands
// for input i. The defaults are written as percentages, while kFractionFallbacks holds the same
// values as fractions: "40" here is 0.4f there, and "3" is 0.03f.
ZMERROR CreateSetLODAttributePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Set LOD Attribute",
                          {"In"},
                          {"Out"},
                          {{kInput, "Multiple Meshes", GUID_BOOL, "FALSE"},
                           {kInput, "Character Animation", GUID_BOOL, "FALSE"},
                           {kInput, "Patch Mesh", GUID_BOOL, "FALSE"},
                           {kInput, "Alpha", GUID_BOOL, "FALSE"},
                           {kInput, "Screen Mag", GUID_PERCENTAGE, "40"},
                           {kInput, "Screen Min", GUID_PERCENTAGE, "1"},
                           {kInput, "Faces Mag", GUID_PERCENTAGE, "100"},
                           {kInput, "Faces Min", GUID_PERCENTAGE, "3"},
                           {kInput, "Screen Alpha Mag", GUID_PERCENTAGE, "10"},
                           {kInput, "Screen Alpha Min", GUID_PERCENTAGE, "5"},
                           {kSetting, "Modify Parameters", LOD_ATTRIBUTE_SETTINGS_GUID,
                            "Multiple Meshes,Character Animation,Patch Mesh,Alpha,Screen Mag,Screen Min,Face "
                            "Mag,Face Min,Screen "
                            "Alpha Mag,Screen Alpha Min"}},
                          kTargetable,
                          ZMSetLODAttribute,
                          LODBlockSettingsCallback},
                         oPrototype);
}

// The outputs keep the pin order of "Set LOD Attribute", so both blocks share the same tables.
// Output 0 is the found branch and output 1 the other; ZMGetLODAttribute activates them by these
// numbers.
ZMERROR CreateGetLODAttributePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Get LOD Attribute",
                          {"In"},
                          {"LOD Attribute Found", "LOD Attribute Not Found"},
                          {{kOutput, "Multiple Meshes", GUID_BOOL},
                           {kOutput, "Character Animation", GUID_BOOL},
                           {kOutput, "Patch Mesh", GUID_BOOL},
                           {kOutput, "Alpha", GUID_BOOL},
                           {kOutput, "Screen Mag", GUID_PERCENTAGE},
                           {kOutput, "Screen Min", GUID_PERCENTAGE},
                           {kOutput, "Faces Mag", GUID_PERCENTAGE},
                           {kOutput, "Faces Min", GUID_PERCENTAGE},
                           {kOutput, "Screen Alpha Mag", GUID_PERCENTAGE},
                           {kOutput, "Screen Alpha Min", GUID_PERCENTAGE}},
                          kTargetable,
                          ZMGetLODAttribute},
                         oPrototype);
}

// Inputs and outputs list the same three values in the same order. The inputs are indexed through
// ManagerInput, the outputs by the plain numbers 0 to 2 in ZMLODManagerOptions.
ZMERROR CreateLODManagerOptionsPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"LOD Manager Options",
                          {"In"},
                          {"Out"},
                          {{kInput, "Activate", GUID_BOOL, "TRUE"},
                           {kInput, "Global LOD Factor", GUID_FLOAT, "1"},
                           {kInput, "Build Normals For Progressive Meshes", GUID_BOOL, "FALSE"},
                           {kOutput, "Active", GUID_BOOL},
                           {kOutput, "Global LOD Factor", GUID_FLOAT},
                           {kOutput, "Build Normals For Progressive Meshes", GUID_BOOL},
                           {kSetting, "Modify Parameters", LOD_MANAGER_SETTINGS_GUID,
                            "Activate,Global LOD Factor,Build Normals For Progressive Meshes"}},
                          0,
                          ZMLODManagerOptions,
                          LODBlockSettingsCallback},
                         oPrototype);
}

} // namespace

// Declared for the general object class, since the block reads and changes the manager alone.
ZMObjectDeclaration *LODManagerOptionsDeclaration() {
    return DeclareBlock({"LOD Manager Options", ZMGUID(0x2b557187, 0x02027baf),
                         "Set and Get information about the LOD Manager.", kCategory, ZMCID_BEOBJECT,
                         CreateLODManagerOptionsPrototype});
}

// Declared for 3D entities, the class for which the manager registers the attribute and to which
// the block's target belongs.
ZMObjectDeclaration *SetLODAttributeDeclaration() {
    return DeclareBlock({"Set LOD Attribute", ZMGUID(0x0d360136, 0x63d0633b),
                         "Set the LOD Attribute on an object.", kCategory, ZMCID_3DENTITY,
                         CreateSetLODAttributePrototype});
}

ZMObjectDeclaration *GetLODAttributeDeclaration() {
    return DeclareBlock({"Get LOD Attribute", ZMGUID(0x62bf39fa, 0x53e264c6),
                         "Get the LOD Attribute parameters applied to an object.", kCategory, ZMCID_3DENTITY,
                         CreateGetLODAttributePrototype});
}

// Shared by the two blocks that have a "Modify Parameters" setting. It runs the same code on
// creation and after an edit, so a new block starts with pins that agree with its mask.
int LODBlockSettingsCallback(const ZMBehaviorContext &iContext) {
    const ZMDWORD message = iContext.CallbackMessage;
    if (message != ZMBEHAVIOR_CALLBACK_CREATE && message != ZMBEHAVIOR_CALLBACK_SETTINGSEDITED)
        return ZMBR_OK;
    ZMBehavior *block = iContext.Behavior;
    // The setting is local parameter 0. If it cannot be read, the fallback has every bit set,
    // which leaves all inputs enabled.
    const ZMDWORD mask = ReadLocal<ZMDWORD>(block, 0, 0xFFFFFFFF);
    // Bit i switches input i: a mask of 0x11 on "Set LOD Attribute" enables pins 0 and 4,
    // "Multiple Meshes" and "Screen Mag", and disables the rest. The bound of 32 matters because
    // shifting a 32-bit value by 32 or more is undefined.
    for (int i = 0; i < block->GetInputParameterCount() && i < 32; ++i)
        block->EnableInputParameter(i, (mask >> i) & 1);
    return ZMBR_OK;
}

// Writes the enabled pins into the entity's own record, adding the attribute first when it is
// missing. The manager is needed even though only the entity changes, because it alone knows the
// attribute's type number.
int ZMSetLODAttribute(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM3dEntity *entity = TargetEntity(block);
    LODManager *manager = BlockManager(iContext);
    if (!entity || !manager)
        return ZMBR_OK;
    PassOn(block);
    LODOptions *options = manager->GetOptions(entity);
    if (!options) {
        // The attribute brings the record with it, so the options have to be fetched again
        // afterwards. They can still be null, for instance when the value is shorter than a
        // record, and then nothing is written.
        entity->SetAttribute(manager->GetAttributeType());
        options = manager->GetOptions(entity);
    }
    if (!options)
        return ZMBR_OK;
    for (int i = 0; i < kFlagCount; ++i) {
        BOOL set = FALSE;
        // Only a pin that was read touches its bit, and only that bit: FALSE on "Alpha" clears
        // LOD_ALPHA and leaves the other three flags as they were.
        if (ReadEnabled<BOOL>(block, i, FALSE, set))
            options->flags = set ? options->flags | kFlagPins[i] : options->flags & ~kFlagPins[i];
    }
    // The fractions are read straight into the record through member pointers: i = 0 takes pin 4
    // into screenMag, i = 5 takes pin 9 into screenAlphaMin.
    for (int i = 0; i < kFractionCount; ++i)
        ReadEnabled(block, kFlagCount + i, kFractionFallbacks[i], options->*kFractionFields[i]);
    return ZMBR_OK;
}

int ZMGetLODAttribute(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM3dEntity *entity = TargetEntity(block);
    LODManager *manager = BlockManager(iContext);
    if (!entity || !manager)
        return ZMBR_OK;
    // The input is switched off by hand here, because the block picks one of two outputs further
    // down.
    block->ActivateInput(0, FALSE);
    LODOptions *options = manager->GetOptions(entity);
    // On this branch the output parameters are not written, so what they hold says nothing about
    // the entity.
    if (!options) {
        block->ActivateOutput(1);
        return ZMBR_OK;
    }
    block->ActivateOutput(0);
    // The comparison turns the masked bit into a plain TRUE or FALSE; the bit itself could be any
    // power of two.
    for (int i = 0; i < kFlagCount; ++i)
        WriteOutput<BOOL>(block, i, (options->flags & kFlagPins[i]) != 0);
    for (int i = 0; i < kFractionCount; ++i)
        WriteOutput(block, kFlagCount + i, options->*kFractionFields[i]);
    return ZMBR_OK;
}

// Sets what its enabled inputs give, then reports the manager's state. With all inputs disabled it
// serves as a pure query.
int ZMLODManagerOptions(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    LODManager *manager = BlockManager(iContext);
    if (!manager)
        return ZMBR_OK;
    PassOn(block);
    BOOL flag = FALSE;
    // SetActive attaches or removes the callbacks of all carrying entities, but only on a real
    // change, so running this block every frame with the same value costs little.
    if (ReadEnabled<BOOL>(block, kActivate, TRUE, flag))
        manager->SetActive(flag);
    float factor = 0;
    if (ReadEnabled(block, kGlobalFactor, 1.0f, factor))
        manager->SetGlobalLODFactor(factor);
    if (ReadEnabled<BOOL>(block, kBuildNormals, FALSE, flag))
        manager->SetBuildNormals(flag);
    // Read back from the manager after the setters, so the outputs show the values now in force,
    // including those whose inputs were skipped.
    WriteOutput<BOOL>(block, 0, manager->IsActive());
    WriteOutput(block, 1, manager->GetGlobalLODFactor());
    WriteOutput<BOOL>(block, 2, manager->GetBuildNormals());
    return ZMBR_OK;
}

} // namespace Meshes
