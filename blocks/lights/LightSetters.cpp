// The nine setters, each changing properties of the light it targets once
// per activation of "In".

#include "blocks/lights/Lights_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMClassRegistry.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMLight.h"

namespace Lights {
namespace {

constexpr const char *kCategory = "Lights/Basic";
constexpr ZMDWORD kTargetable = 0x40000;

// Presets of the values that cannot be read, in radians for the angles.
constexpr float kFallOff = 0.87f;
constexpr float kHotSpot = 0.7f;
// The same value as the "50" in the range setter's prototype.
constexpr float kRange = 50.0f;

using Apply = void (*)(ZMBehavior *iBlock, ZMLight *iLight);

// With iOutputsFirst "Out" fires even without a light.
int RunSetter(const ZMBehaviorContext &iContext, BOOL iOutputsFirst, Apply iApply) {
    // Every setter runs through here: find the light, let iApply read the inputs and change it,
    // then fire "Out". Only the moment at which "Out" fires differs between them.
    ZMBehavior *block = iContext.Behavior;
    if (iOutputsFirst)
        PassOn(block);
    // Without a light iApply is never called, so the setters' functions may use the light
    // unchecked. A setter that fires its output last then returns the error with "Out" silent.
    ZMLight *light = TargetLight(block);
    if (!light)
        return ZMBR_TARGETERROR;
    iApply(block, light);
    // The opposite test to the one above, so a successful run passes on exactly once.
    if (!iOutputsFirst)
        PassOn(block);
    return ZMBR_OK;
}

// Fills in the category and the light class that all nine setters share, leaving name, GUID,
// description and prototype function to the caller.
ZMObjectDeclaration *DeclareSetter(const char *iName, ZMGUID iGuid, const char *iDescription,
                                   ZMPROTOTYPECREATIONFCT iCreate) {
    return DeclareBlock({iName, iGuid, iDescription, kCategory, ZMCID_LIGHT, iCreate});
}

// Builds the prototype shape common to the setters: one "In", one "Out", no callback, and the
// given inputs. The list is taken by value so that it can be moved on without a copy. Two setters
// replace the default of the last argument.
ZMERROR Setter(ZMBehaviorPrototype **oPrototype, const char *iName,
               std::vector<ParameterDescription> iParameters, ZMBEHAVIORFCT iFunction,
               ZMDWORD iPrototypeFlags = 1) {
    return MakePrototype({iName,
                          {"In"},
                          {"Out"},
                          std::move(iParameters),
                          kTargetable,
                          iFunction,
                          nullptr,
                          0xFFFFFFFF,
                          iPrototypeFlags},
                         oPrototype);
}

// In this and the following prototypes, the place of an input in the list is the index that the
// setter's function reads, so reordering one means changing the other.
ZMERROR CreateSetSpecularFlagPrototype(ZMBehaviorPrototype **oPrototype) {
    return Setter(oPrototype, "Set Specular Flag", {{kInput, "Specular Highlight", GUID_BOOL, "TRUE"}},
                  ZMSetSpecularFlag);
}
// Passes 4 as the last argument, as the linear setter does, where the other setters keep the
// default of 1.
ZMERROR CreateSetQuadraticAttenuationPrototype(ZMBehaviorPrototype **oPrototype) {
    return Setter(oPrototype, "Set Quadratic Attenuation",
                  {{kInput, "Quadratic Attenuation", GUID_FLOAT, "0.0"}}, ZMSetQuadraticAttenuation, 4);
}
ZMERROR CreateSetLinearAttenuationPrototype(ZMBehaviorPrototype **oPrototype) {
    return Setter(oPrototype, "Set Linear Attenuation", {{kInput, "Linear Attenuation", GUID_FLOAT, "0.0"}},
                  ZMSetLinearAttenuation, 4);
}
// The default "Spot" agrees with YX_LIGHTSPOT, the fallback used by ZMSetLightType.
ZMERROR CreateSetLightTypePrototype(ZMBehaviorPrototype **oPrototype) {
    return Setter(oPrototype, "Set Light Type", {{kInput, "Light Type", GUID_LIGHTTYPE, "Spot"}},
                  ZMSetLightType);
}
// The only input here without a default text. Until an entity is chosen, the setter finds no
// object and removes the light's target.
ZMERROR CreateSetLightTargetPrototype(ZMBehaviorPrototype **oPrototype) {
    return Setter(oPrototype, "Set Light Target", {{kInput, "Target", GUID_3DENTITY}}, ZMSetLightTarget);
}
ZMERROR CreateSetLightRangePrototype(ZMBehaviorPrototype **oPrototype) {
    return Setter(oPrototype, "Set Light Range", {{kInput, "Range", GUID_FLOAT, "50"}}, ZMSetLightRange);
}
ZMERROR CreateSetLightColorPrototype(ZMBehaviorPrototype **oPrototype) {
    return Setter(oPrototype, "Set Light Color", {{kInput, "Color", GUID_COLOR, "255,255,255,255"}},
                  ZMSetLightColor);
}
// Fall off is input 0, its shape 1 and the hot spot 2. The two angles are written here as text,
// while the function's fallbacks for them are in radians.
ZMERROR CreateSpotLightPropertiesPrototype(ZMBehaviorPrototype **oPrototype) {
    return Setter(oPrototype, "Spot Light Properties",
                  {{kInput, "Fall Off", GUID_ANGLE, "0:50"},
                   {kInput, "Fall Off Shape", GUID_FLOAT, "1"},
                   {kInput, "Hot Spot", GUID_ANGLE, "0:40"}},
                  ZMSpotLightProperties);
}
// These defaults fill the inputs of a new block. They are not the fallbacks of
// ZMSetLightAttenuation, which uses the light's own values when an input cannot be read.
ZMERROR CreateSetLightAttenuationPrototype(ZMBehaviorPrototype **oPrototype) {
    return Setter(oPrototype, "Set Light Attenuation",
                  {{kInput, "Constant Attenuation", GUID_FLOAT, "1.0"},
                   {kInput, "Linear Attenuation", GUID_FLOAT, "0.0"},
                   {kInput, "Quadratic Attenuation", GUID_FLOAT, "0.0"}},
                  ZMSetLightAttenuation);
}

} // namespace

// Each of the nine declarations joins a name and a GUID to its prototype function. The name is
// written again in the prototype, so a renaming has to touch both places, and each GUID must stay
// different from the others.
ZMObjectDeclaration *SetSpecularFlagDeclaration() {
    return DeclareSetter("Set Specular Flag", ZMGUID(0x1ae11f1a, 0x1a1e1f11),
                         "Sets the specular flag of a light.", CreateSetSpecularFlagPrototype);
}
ZMObjectDeclaration *SetQuadraticAttenuationDeclaration() {
    return DeclareSetter("Set Quadratic Attenuation", ZMGUID(0x0a0e0f18, 0x7a01ef09),
                         "Sets the quadratic attenuation of a light.",
                         CreateSetQuadraticAttenuationPrototype);
}
ZMObjectDeclaration *SetLinearAttenuationDeclaration() {
    return DeclareSetter("Set Linear Attenuation", ZMGUID(0x45895551, 0x59486677),
                         "Sets the linear attenuation of a light.", CreateSetLinearAttenuationPrototype);
}
ZMObjectDeclaration *SetLightTypeDeclaration() {
    return DeclareSetter("Set Light Type", ZMGUID(0x32165a2f, 0x70000000), "Sets the type of a light.",
                         CreateSetLightTypePrototype);
}
ZMObjectDeclaration *SetLightTargetDeclaration() {
    return DeclareSetter("Set Light Target", ZMGUID(0x02580258, 0x02580258), "Sets the target of a light.",
                         CreateSetLightTargetPrototype);
}
ZMObjectDeclaration *SetLightRangeDeclaration() {
    return DeclareSetter("Set Light Range", ZMGUID(0x22252552, 0x00200020), "Sets the range of a light.",
                         CreateSetLightRangePrototype);
}
ZMObjectDeclaration *SetLightColorDeclaration() {
    return DeclareSetter("Set Light Color", ZMGUID(0x32115590, 0x78951230), "Sets the color of a light.",
                         CreateSetLightColorPrototype);
}
ZMObjectDeclaration *SpotLightPropertiesDeclaration() {
    return DeclareSetter("Spot Light Properties", ZMGUID(0x01ed010b, 0x01fd010b),
                         "Sets the fall off, fall off shape and hot spot of a spot light.",
                         CreateSpotLightPropertiesPrototype);
}
// The combined form of the two separate attenuation setters. It is the only one of the nine that
// also reaches the constant term.
ZMObjectDeclaration *SetLightAttenuationDeclaration() {
    return DeclareSetter("Set Light Attenuation", ZMGUID(0xd63d004d, 0xd54d8100),
                         "Sets the constant, linear and quadratic attenuations of a light.",
                         CreateSetLightAttenuationPrototype);
}

// TRUE makes "Out" fire before the light is looked up, so the graph goes on even without one. The
// lambda captures nothing, which lets it convert to the plain function pointer Apply, so it must
// get all it needs from its two arguments.
int ZMSetSpecularFlag(const ZMBehaviorContext &iContext) {
    return RunSetter(iContext, TRUE, [](ZMBehavior *iBlock, ZMLight *iLight) {
        iLight->SetSpecularFlag(ReadInput<BOOL>(iBlock, 0, TRUE));
    });
}

// FALSE fires "Out" only after the value is set, and not at all without a light. An input that
// cannot be read sets 0, the same as the prototype's default.
int ZMSetQuadraticAttenuation(const ZMBehaviorContext &iContext) {
    return RunSetter(iContext, FALSE, [](ZMBehavior *iBlock, ZMLight *iLight) {
        iLight->SetQuadraticAttenuation(ReadInput(iBlock, 0, 0.0f));
    });
}

// As in the quadratic setter, an unreadable input sets 0 rather than keeping the light's present
// value.
int ZMSetLinearAttenuation(const ZMBehaviorContext &iContext) {
    return RunSetter(iContext, FALSE, [](ZMBehavior *iBlock, ZMLight *iLight) {
        iLight->SetLinearAttenuation(ReadInput(iBlock, 0, 0.0f));
    });
}

// Fires "Out" first, so a missing light does not stop the graph. The input is read as an int and
// then cast to the light type.
int ZMSetLightType(const ZMBehaviorContext &iContext) {
    return RunSetter(iContext, TRUE, [](ZMBehavior *iBlock, ZMLight *iLight) {
        iLight->SetType(YXLIGHT_TYPE(ReadInput(iBlock, 0, int(YX_LIGHTSPOT))));
    });
}

int ZMSetLightTarget(const ZMBehaviorContext &iContext) {
    return RunSetter(iContext, FALSE, [](ZMBehavior *iBlock, ZMLight *iLight) {
        // Only a plain 3D entity becomes the target; any derived class removes it.
        ZMObject *target = iBlock->GetInputParameterObject(0);
        // An exact comparison of class IDs, not a test for the class and those derived from it. It
        // also makes the cast below valid, and a missing object takes the same path as a derived
        // one: the target is set to null.
        const BOOL plain = target && target->GetClassID() == ZMCID_3DENTITY;
        iLight->SetTarget(plain ? static_cast<ZM3dEntity *>(target) : nullptr);
    });
}

int ZMSetLightRange(const ZMBehaviorContext &iContext) {
    return RunSetter(iContext, FALSE, [](ZMBehavior *iBlock, ZMLight *iLight) {
        iLight->SetRange(ReadInput(iBlock, 0, kRange));
    });
}

int ZMSetLightColor(const ZMBehaviorContext &iContext) {
    return RunSetter(iContext, FALSE, [](ZMBehavior *iBlock, ZMLight *iLight) {
        iLight->SetColor(ReadInput(iBlock, 0, YxColor()));
    });
}

// Each input has its own fallback, so one that cannot be read does not affect the others. With
// only the hot spot unreadable, the fall off and its shape come from the inputs and the hot spot
// becomes 0.7.
int ZMSpotLightProperties(const ZMBehaviorContext &iContext) {
    return RunSetter(iContext, TRUE, [](ZMBehavior *iBlock, ZMLight *iLight) {
        iLight->SetFallOff(ReadInput(iBlock, 0, kFallOff));
        iLight->SetFallOffShape(ReadInput(iBlock, 1, 1.0f));
        iLight->SetHotSpot(ReadInput(iBlock, 2, kHotSpot));
    });
}

// Each fallback is the light's current value, so an unreadable input leaves that term unchanged.
// If only input 1 fails on a light with a linear term of 0.2, it stays 0.2, where the separate
// linear setter would make it 0.
int ZMSetLightAttenuation(const ZMBehaviorContext &iContext) {
    return RunSetter(iContext, FALSE, [](ZMBehavior *iBlock, ZMLight *iLight) {
        iLight->SetConstantAttenuation(ReadInput(iBlock, 0, iLight->GetConstantAttenuation()));
        iLight->SetLinearAttenuation(ReadInput(iBlock, 1, iLight->GetLinearAttenuation()));
        iLight->SetQuadraticAttenuation(ReadInput(iBlock, 2, iLight->GetQuadraticAttenuation()));
    });
}

} // namespace Lights
