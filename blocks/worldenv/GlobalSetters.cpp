// The five one-shot setters of the render context's global settings:
// ambient light, background colour, material and image, and fog.

#include "blocks/worldenv/WorldEnv_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMRenderContext.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"

namespace WorldEnv {
namespace {

// Provides five small blocks that each write one global setting of the main render context and
// then pass control on. Each has a declaration that names its prototype creator, a creator that
// lists the parameters, and a function that reads them by position. Without a render context the
// block still passes on and changes nothing. Fog is the exception in shape: it has two functions
// for different stored versions, a load callback that picks one, and a shared ApplyFog that does
// the writing.
constexpr const char *kGlobal = "World Environments/Global";
constexpr const char *kBackground = "World Environments/Background";
// The mode that ZMSetFogV1 puts in place of any non-zero mode it reads.
constexpr int kFogLinear = 3;
// The oldest block's distances were in another unit.
constexpr float kOldFogScale = 2.8f;

// Input positions of the fog block. They must follow the order of the inputs in
// CreateSetFogPrototype, since the values are read by number.
enum FogParameter { kFogMode, kFogStart, kFogEnd, kFogDensity, kFogColor };

// Gives the five blocks their common shape of one "In" and one "Out". The callback stays null for
// a block that does not need to react to messages.
ZMERROR Setter(ZMBehaviorPrototype **oPrototype, const char *iName,
               std::vector<ParameterDescription> iParameters, ZMBEHAVIORFCT iFunction,
               ZMBEHAVIORFCT iCallback = nullptr) {
    return MakePrototype({iName, {"In"}, {"Out"}, std::move(iParameters), 0, iFunction, iCallback},
                         oPrototype);
}

// Null without a main render context, so callers test the result before they write to it.
ZMMaterial *BackgroundOf(const ZMBehaviorContext &iContext) {
    return iContext.MainRenderContext ? iContext.MainRenderContext->GetBackgroundMaterial() : nullptr;
}

// Copies the settings one by one into the background material and leaves that object in place.
// Later changes to the source's settings therefore do not show until the block runs again. The
// texture is handed over by pointer, and just the one in slot 0.
void CopyMaterial(ZMMaterial *oTo, const ZMMaterial &iFrom) {
    oTo->SetPower(iFrom.GetPower());
    oTo->SetAmbient(iFrom.GetAmbient());
    oTo->SetDiffuse(iFrom.GetDiffuse());
    oTo->SetSpecular(iFrom.GetSpecular());
    oTo->SetEmissive(iFrom.GetEmissive());
    oTo->SetTexture(iFrom.GetTexture(0));
    oTo->SetTextureBlendMode(iFrom.GetTextureBlendMode());
    oTo->SetTextureMinMode(iFrom.GetTextureMinMode());
    oTo->SetTextureMagMode(iFrom.GetTextureMagMode());
    oTo->SetTextureAddressMode(iFrom.GetTextureAddressMode());
    oTo->SetTextureBorderColor(iFrom.GetTextureBorderColor());
    oTo->SetSourceBlend(iFrom.GetSourceBlend());
    oTo->SetDestBlend(iFrom.GetDestBlend());
    oTo->SetTwoSided(iFrom.IsTwoSided());
    oTo->SetFillMode(iFrom.GetFillMode());
    oTo->SetShadeMode(iFrom.GetShadeMode());
}

// The three values that the two fog functions prepare differently. Density and colour are treated
// alike and are read in ApplyFog.
struct Fog {
    int mode;
    float start;
    float end;
};

void ApplyFog(const ZMBehaviorContext &iContext, const Fog &iFog) {
    ZMBehavior *block = iContext.Behavior;
    const float density = ReadInput(block, kFogDensity, 1.0f);
    YxColor color = ReadInput(block, kFogColor, YxColor());
    // The colour's own alpha is ignored: whatever the input says, the fog colour is packed with an
    // alpha of 1.
    color.a = 1.0f;
    // Comes before the test for a render context, so the blocks that follow are reached even when
    // there is nothing to set.
    PassOn(block);
    ZMRenderContext *render = iContext.MainRenderContext;
    if (!render)
        return;
    render->SetFogMode(iFog.mode);
    render->SetFogStart(iFog.start);
    render->SetFogEnd(iFog.end);
    render->SetFogDensity(density);
    render->SetFogColor(color.GetRGBA());
}

ZMERROR CreateSetAmbientLightColorPrototype(ZMBehaviorPrototype **oPrototype) {
    return Setter(oPrototype, "Set Ambient Light Color", {{kInput, "Color", GUID_COLOR, "15,15,15,255"}},
                  ZMSetAmbientLightColor);
}

ZMERROR CreateSetBackgroundColorPrototype(ZMBehaviorPrototype **oPrototype) {
    return Setter(oPrototype, "Set Background Color",
                  {{kInput, "Background Color", GUID_COLOR, "128,128,128,255"}}, ZMSetBackgroundColor);
}

// The local parameter's presence matters, not its value: ZMSetFogV1 counts the locals, and a block
// with none is taken for the oldest kind, whose distances get scaled. Taking it out would scale
// the distances of new blocks too.
ZMERROR CreateSetFogPrototype(ZMBehaviorPrototype **oPrototype) {
    return Setter(oPrototype, "Set Fog",
                  {{kInput, "Fog Mode", GUID_FOGMODE, "Linear"},
                   {kInput, "Fog Start", GUID_FLOAT, "30.0"},
                   {kInput, "Fog End", GUID_FLOAT, "100.0"},
                   {kInput, "Fog Density", GUID_FLOAT, "1.0"},
                   {kInput, "Fog Color", GUID_COLOR, "128,128,128,255"},
                   {kLocal, "NewVersion", GUID_INT, "0"}},
                  ZMSetFogV1, ZMSetFogCallback);
}

ZMERROR CreateSetBackgroundMaterialPrototype(ZMBehaviorPrototype **oPrototype) {
    return Setter(oPrototype, "Set Background Material", {{kInput, "Background Material", GUID_MATERIAL}},
                  ZMSetBackgroundMaterial);
}

ZMERROR CreateSetBackgroundImagePrototype(ZMBehaviorPrototype **oPrototype) {
    return Setter(oPrototype, "Set Background Image", {{kInput, "Background Texture", GUID_TEXTURE}},
                  ZMSetBackgroundImage);
}

} // namespace

ZMObjectDeclaration *SetAmbientLightColorDeclaration() {
    return DeclareBlock({"Set Ambient Light Color", ZMGUID(0x136b3f22, 0x0dc12786),
                         "Sets the ambient light color.", kGlobal, ZMCID_BEOBJECT,
                         CreateSetAmbientLightColorPrototype});
}

ZMObjectDeclaration *SetBackgroundColorDeclaration() {
    return DeclareBlock({"Set Background Color", ZMGUID(0xf5faaaaa, 0xfdd5bd00), "Sets a background color.",
                         kBackground, ZMCID_BEOBJECT, CreateSetBackgroundColorPrototype});
}

// The last argument is the version that ZMSetFogCallback compares with. Changing one without the
// other would send loaded blocks to ZMSetFogV1.
ZMObjectDeclaration *SetFogDeclaration() {
    return DeclareBlock({"Set Fog", ZMGUID(0x151aaaaa, 0xffd5bdbc), "Sets the Atmospheric Fog.", kGlobal,
                         ZMCID_BEOBJECT, CreateSetFogPrototype, 0x20000});
}

ZMObjectDeclaration *SetBackgroundMaterialDeclaration() {
    return DeclareBlock({"Set Background Material", ZMGUID(0xddccefec, 0xd010c102),
                         "Sets the Background Material", kBackground, ZMCID_BEOBJECT,
                         CreateSetBackgroundMaterialPrototype});
}

ZMObjectDeclaration *SetBackgroundImageDeclaration() {
    return DeclareBlock({"Set Background Image", ZMGUID(0x1254d1ce, 0x001d0a58), "Places a background image.",
                         kBackground, ZMCID_BEOBJECT, CreateSetBackgroundImagePrototype});
}

// Passes just red, green and blue on. The alpha of the input has no effect.
int ZMSetAmbientLightColor(const ZMBehaviorContext &iContext) {
    const YxColor color = ReadInput(iContext.Behavior, 0, YxColor());
    PassOn(iContext.Behavior);
    if (iContext.MainRenderContext)
        iContext.MainRenderContext->SetAmbientLight(color.r, color.g, color.b);
    return ZMBR_OK;
}

// The background colour is the diffuse colour of the background material, so its texture and other
// settings stay as they are.
int ZMSetBackgroundColor(const ZMBehaviorContext &iContext) {
    PassOn(iContext.Behavior);
    if (ZMMaterial *background = BackgroundOf(iContext))
        background->SetDiffuse(ReadInput(iContext.Behavior, 0, YxColor()));
    return ZMBR_OK;
}

int ZMSetBackgroundMaterial(const ZMBehaviorContext &iContext) {
    PassOn(iContext.Behavior);
    ZMObject *given = iContext.Behavior->GetInputParameterObject(0);
    ZMMaterial *background = BackgroundOf(iContext);
    // An input that holds no material leaves the background as it was.
    if (background && ZMIsChildClassOf(given, ZMCID_MATERIAL))
        CopyMaterial(background, *static_cast<ZMMaterial *>(given));
    return ZMBR_OK;
}

// Unlike the material setter, this one acts on an input without a texture too: it takes the
// present image away by setting a null texture.
int ZMSetBackgroundImage(const ZMBehaviorContext &iContext) {
    PassOn(iContext.Behavior);
    ZMObject *given = iContext.Behavior->GetInputParameterObject(0);
    if (ZMMaterial *background = BackgroundOf(iContext))
        background->SetTexture(ZMIsChildClassOf(given, ZMCID_TEXTURE) ? static_cast<ZMTexture *>(given)
                                                                      : nullptr);
    return ZMBR_OK;
}

// Uses mode and distances just as they are read, unlike ZMSetFogV1.
int ZMSetFog(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ApplyFog(iContext, {ReadInput(block, kFogMode, 0), ReadInput(block, kFogStart, 0.0f),
                        ReadInput(block, kFogEnd, 10.0f)});
    return ZMBR_OK;
}

// Reduces the mode to off or linear: 0 stays 0, and 1, 2 or 3 all become 3.
int ZMSetFogV1(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    Fog fog = {ReadInput(block, kFogMode, 0) != 0 ? kFogLinear : 0, ReadInput(block, kFogStart, 0.0f),
               ReadInput(block, kFogEnd, 10.0f)};
    // No locals means the oldest kind of block. Its start of 30 and end of 100 become 84 and 280,
    // while a block with the local keeps 30 and 100.
    if (block->GetLocalParameterCount() == 0) {
        fog.start *= kOldFogScale;
        fog.end *= kOldFogScale;
    }
    ApplyFog(iContext, fog);
    return ZMBR_OK;
}

// Chooses the function when a block is loaded, by the version stored with it. Versions other than
// 0x20000 get ZMSetFogV1, which then tells the two older kinds apart by their locals.
int ZMSetFogCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_LOAD)
        block->SetFunction(block->GetVersion() == 0x20000 ? ZMSetFog : ZMSetFogV1);
    return ZMBR_OK;
}

} // namespace WorldEnv
