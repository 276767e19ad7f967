// The blocks that set one basic setting of a material each: colours,
// blending, alpha test, filtering, texture, shading and z-buffer.

#include "blocks/materials/Materials_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/core/ZMBehaviorContext.h"
#include "foundation/math/YxColor.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"

namespace Materials {
namespace {

// Builds the blocks whose run writes settings straight onto a target material. A static table
// describes each block by name, GUID, pins and setter function, and the Block enumerators index
// it. Each public function calls Declare, which hands the engine CreatePrototype for the same
// index, which in turn installs RunSetting for it. On a run, RunSetting finds the target material
// and calls the entry's setter, which reads the pins by position. Some setters write a fallback
// for an input that cannot be read, while those built on ReadIfSet leave that setting of the
// material as it was.
constexpr const char *kCategory = "Materials-Textures/Basic";
constexpr ZMDWORD kFlags = 0x00040000;
// Below this version "Set Diffuse" also turned blending on or off by alpha.
constexpr ZMDWORD kDiffuseKeepsBlending = 0x00020000;

using Setting = void (*)(ZMBehavior *iBlock, ZMMaterial *iMaterial);

// Entries are initialised by position, so the order of the fields matters. The last two have
// defaults and most entries stop at the setter; an entry that needs its own version has to spell
// out the prototype flags as well, as "Set Diffuse" does with 1.
struct MaterialBlock {
    const char *name;
    ZMGUID guid;
    const char *description;
    std::vector<ParameterDescription> parameters;
    // Called by RunSetting once the target is known to be a material, so a setter does not test
    // its pointer for null.
    Setting set;
    ZMDWORD prototypeFlags = 1;
    // "Set Diffuse" alone raises this, to 0x00020000, the same number as kDiffuseKeepsBlending. A
    // block at the declared version therefore skips the older blending code in SetDiffuse.
    ZMDWORD version = 0x00010000;
};

YxColor ReadColor(ZMBehavior *iBlock, int iPosition, const YxColor &iFallback) {
    return ReadInput(iBlock, iPosition, iFallback);
}

// The fallback is opaque black, the same colour as the pin's default text: 0,0,0,255 on a scale of
// 255 is 0,0,0,1 in floats. The two are kept in separate places and have to be changed together.
void SetAmbient(ZMBehavior *iBlock, ZMMaterial *iMaterial) {
    iMaterial->SetAmbient(ReadColor(iBlock, 0, YxColor(0, 0, 0, 1)));
}

// Writes the factor only. Whether the material blends at all is left as it is; SetBlendModes has a
// pin for that.
void SetDestBlend(ZMBehavior *iBlock, ZMMaterial *iMaterial) {
    iMaterial->SetDestBlend(ReadEnum(iBlock, 0, YXBLEND_ZERO));
}

// Four independent settings: an input that cannot be read skips its own setter and the others
// still apply.
void SetBlendModes(ZMBehavior *iBlock, ZMMaterial *iMaterial) {
    // Only the starting value handed to the read. It is not applied when the read fails, so it is
    // no fallback.
    BOOL blend = TRUE;
    if (ReadIfSet(iBlock, 0, blend))
        iMaterial->EnableAlphaBlend(blend);
    // One variable serves three reads. If input 1 gives 5 and input 2 then fails, mode still holds
    // 5, but the destination setter sits inside its own test and is skipped, so the old value does
    // not leak into it.
    int mode = 0;
    if (ReadIfSet(iBlock, 1, mode))
        iMaterial->SetSourceBlend(YXBLEND_MODE(mode));
    if (ReadIfSet(iBlock, 2, mode))
        iMaterial->SetDestBlend(YXBLEND_MODE(mode));
    if (ReadIfSet(iBlock, 3, mode))
        iMaterial->SetTextureBlendMode(YXTEXTURE_BLENDMODE(mode));
}

void SetDiffuse(ZMBehavior *iBlock, ZMMaterial *iMaterial) {
    YxColor color = ReadColor(iBlock, 0, YxColor(1, 1, 1, 1));
    // Keeping the alpha is also the fallback. A colour of (1, 0, 0, 0.2) on a material whose
    // diffuse alpha is 0.5 is then written as (1, 0, 0, 0.5), and blending is left alone whatever
    // the block's version.
    if (ReadInput<BOOL>(iBlock, 1, TRUE)) {
        color.a = iMaterial->GetDiffuse().a;
    } else if (iBlock->GetVersion() < kDiffuseKeepsBlending) {
        // For older blocks alpha decides the blending: 0.5 turns it on with the usual mix of half
        // source and half destination, and exactly 1 turns it off. An alpha above 1 matches
        // neither branch and leaves blending as it was.
        if (color.a < 1.0f) {
            iMaterial->EnableAlphaBlend(TRUE);
            iMaterial->SetSourceBlend(YXBLEND_SRCALPHA);
            iMaterial->SetDestBlend(YXBLEND_INVSRCALPHA);
        } else if (color.a == 1.0f) {
            iMaterial->EnableAlphaBlend(FALSE);
        }
    }
    // Comes last because the kept alpha has to be read from the material before this call replaces
    // its diffuse colour.
    iMaterial->SetDiffuse(color);
}

void SetEmissive(ZMBehavior *iBlock, ZMMaterial *iMaterial) {
    iMaterial->SetEmissive(ReadColor(iBlock, 0, YxColor(0, 0, 0, 1)));
}

void SetFillMode(ZMBehavior *iBlock, ZMMaterial *iMaterial) {
    iMaterial->SetFillMode(ReadEnum(iBlock, 0, YXFILL_WIREFRAME));
}

// Writes 0 when the input cannot be read, whereas SetSpecular leaves the material's power alone in
// that case.
void SetSpecularPower(ZMBehavior *iBlock, ZMMaterial *iMaterial) {
    iMaterial->SetPower(ReadInput(iBlock, 0, 0.0f));
}

void SetShadeMode(ZMBehavior *iBlock, ZMMaterial *iMaterial) {
    iMaterial->SetShadeMode(ReadEnum(iBlock, 0, YXSHADE_FLAT));
}

// The colour is written on every run, black if unreadable, but the power only when its input
// reads.
void SetSpecular(ZMBehavior *iBlock, ZMMaterial *iMaterial) {
    iMaterial->SetSpecular(ReadColor(iBlock, 0, YxColor(0, 0, 0, 1)));
    float power = 1.0f;
    if (ReadIfSet(iBlock, 1, power))
        iMaterial->SetPower(power);
}

void SetSrcBlend(ZMBehavior *iBlock, ZMMaterial *iMaterial) {
    iMaterial->SetSourceBlend(ReadEnum(iBlock, 0, YXBLEND_ONE));
}

// An unlinked "Texture" leaves the material's texture: only a source, even
// one that holds no texture, replaces it.
void SetTexture(ZMBehavior *iBlock, ZMMaterial *iMaterial) {
    const ZMParameterIn *texture = iBlock->GetInputParameter(0);
    // The link is tested apart from the object, because a null object alone could not tell an
    // unlinked input from a linked one that holds nothing.
    if (texture && texture->GetRealSource())
        iMaterial->SetTexture(ZMTexture::Cast(iBlock->GetInputParameterObject(0)));
    // Perspective correction and address mode do not depend on the texture input: they are applied
    // even when no texture is linked.
    BOOL perspective = TRUE;
    if (ReadIfSet(iBlock, 1, perspective))
        iMaterial->EnablePerpectiveCorrection(perspective);
    int address = YXTEXTURE_ADDRESSWRAP;
    if (ReadIfSet(iBlock, 2, address))
        iMaterial->SetTextureAddressMode(YXTEXTURE_ADDRESSMODE(address));
}

void SetTextureMag(ZMBehavior *iBlock, ZMMaterial *iMaterial) {
    iMaterial->SetTextureMagMode(ReadEnum(iBlock, 0, YXTEXTUREFILTER_LINEAR));
}

void SetTextureMin(ZMBehavior *iBlock, ZMMaterial *iMaterial) {
    iMaterial->SetTextureMinMode(ReadEnum(iBlock, 0, YXTEXTUREFILTER_LINEAR));
}

// An input that cannot be read counts as TRUE and makes the material two-sided.
void SetBothSided(ZMBehavior *iBlock, ZMMaterial *iMaterial) {
    iMaterial->SetTwoSided(ReadInput<BOOL>(iBlock, 0, TRUE));
}

// Both settings are written on every run, so this block cannot change one and keep the other: an
// unreadable input resets its setting to writing on, or to less-or-equal.
void SetZBuffer(ZMBehavior *iBlock, ZMMaterial *iMaterial) {
    iMaterial->EnableZWrite(ReadInput<BOOL>(iBlock, 0, TRUE));
    iMaterial->SetZFunc(ReadEnum(iBlock, 1, YXCMP_LESSEQUAL));
}

// Like SetBlendModes, changes just the settings whose inputs read, so the function or the
// reference can be altered without touching the enable flag.
void SetAlphaTest(ZMBehavior *iBlock, ZMMaterial *iMaterial) {
    BOOL enable = TRUE;
    if (ReadIfSet(iBlock, 0, enable))
        iMaterial->EnableAlphaTest(enable);
    int function = YXCMP_GREATEREQUAL;
    if (ReadIfSet(iBlock, 1, function))
        iMaterial->SetAlphaFunc(YXCMPFUNC(function));
    int reference = 0;
    // The integer is cut down to a byte: 0 to 255 pass unchanged, and beyond that only the low
    // eight bits remain, so 300 becomes 44.
    if (ReadIfSet(iBlock, 2, reference))
        iMaterial->SetAlphaRef(BYTE(reference));
}

// Each enumerator is the index of its entry in the table inside Describe. A new block needs the
// same position in both lists; inserted in one of them alone, it would pair every later block with
// its neighbour's entry.
enum Block {
    kAmbient,
    kDestBlend,
    kBlendModes,
    kDiffuse,
    kEmissive,
    kFillMode,
    kSpecularPower,
    kShadeMode,
    kSpecular,
    kSrcBlend,
    kTexture,
    kTextureMag,
    kTextureMin,
    kBothSided,
    kZBuffer,
    kAlphaTest,
};

// Does no range check; the callers in this namespace pass the enumerators as template arguments.
const MaterialBlock &Describe(int iBlock) {
    // Built on the first call and kept until the program ends, so the returned references stay
    // valid. Within an entry the order of the pins is a contract with its setter: "Keep Alpha
    // Component" stands second because SetDiffuse reads it at position 1.
    static const MaterialBlock blocks[] = {
        {"Set Ambient",
         ZMGUID(0xaaaaaaaa, 0xaeae1287),
         "Sets the Ambient Color of a Material.",
         {{kInput, "Ambient Color", GUID_COLOR, "0,0,0,255"}},
         SetAmbient},
        {"Set Dest Blend",
         ZMGUID(0x036d1a87, 0xdf0a670c),
         "Sets the Destination Mode when Blending is used on the material of the 3D entity.",
         {{kInput, "Blending Mode", GUID_BLENDFACTOR, "Zero"}},
         SetDestBlend,
         4},
        {"Set Blend Modes",
         ZMGUID(0x2f572a66, 0x6a9a0088),
         "Sets the blend modes of a Material.",
         {{kInput, "Blend", GUID_BOOL, "TRUE"},
          {kInput, "Source Blend", GUID_BLENDFACTOR, "Source Alpha"},
          {kInput, "Destination Blend", GUID_BLENDFACTOR, "Inverse Source Alpha"},
          {kInput, "Texture Blend", GUID_BLENDMODE, "Modulate"}},
         SetBlendModes},
        {"Set Diffuse",
         ZMGUID(0xe1e1e1e1, 0x1e1e1e1e),
         "Sets the Diffuse Color of a Material",
         {{kInput, "Diffuse Color", GUID_COLOR, "255,255,255,255"},
          {kInput, "Keep Alpha Component", GUID_BOOL, "TRUE"}},
         SetDiffuse,
         1,
         0x00020000},
        {"Set Emissive",
         ZMGUID(0xd1d1d1d1, 0x30303030),
         "Sets the Emissive Color of a Material",
         {{kInput, "Emissive Color", GUID_COLOR, "0,0,0,255"}},
         SetEmissive},
        {"Set Fill Mode",
         ZMGUID(0xc5c4c3c2, 0x8c8c8c8c),
         "Sets the fill mode of a Material : 1 = Point, 2 = WireFrame, 3 = Solid.",
         {{kInput, "Fill Mode", GUID_FILLMODE, "WireFrame"}},
         SetFillMode},
        {"Set Specular Power",
         ZMGUID(0x45454545, 0x15151515),
         "Sets the Power value of the Material (specular shape of the reflected light).",
         {{kInput, "Power", GUID_FLOAT, "0.0"}},
         SetSpecularPower,
         4},
        {"Set Shade Mode",
         ZMGUID(0x95195195, 0x98795198),
         "Sets the Shade Mode of a Material",
         {{kInput, "ShadeMode", GUID_SHADEMODE, "Flat"}},
         SetShadeMode},
        {"Set Specular",
         ZMGUID(0x20202020, 0x30303030),
         "Sets the Specular Color of a Material",
         {{kInput, "Specular Color", GUID_COLOR, "0,0,0,255"}, {kInput, "Specular Power", GUID_FLOAT, "1.0"}},
         SetSpecular},
        {"Set Src Blend",
         ZMGUID(0x40234ddc, 0x012da700),
         "Sets the Source mode when Blending the Material.",
         {{kInput, "Blending Mode", GUID_BLENDFACTOR, "One"}},
         SetSrcBlend,
         4},
        {"Set Texture",
         ZMGUID(0xeb123eb5, 0x5be321be),
         "Sets the Texture of a Material.",
         {{kInput, "Texture", GUID_TEXTURE},
          {kInput, "Perspective Correct", GUID_BOOL, "TRUE"},
          {kInput, "Address Mode", GUID_ADDRESSMODE, "Wrap"}},
         SetTexture},
        {"Set Texture Mag",
         ZMGUID(0xda495631, 0xde155488),
         "Sets the Material Filtering Mode when it is magnified.",
         {{kInput, "Mode", GUID_FILTERMODE, "Linear"}},
         SetTextureMag},
        {"Set Texture Min",
         ZMGUID(0x12589321, 0x32587123),
         "Sets the Material Filtering Mode when it is minimized.",
         {{kInput, "Mode", GUID_FILTERMODE, "Linear"}},
         SetTextureMin},
        {"Set Both Sided",
         ZMGUID(0x76319845, 0x48593399),
         "Sets the Material to be rendered even if the face normals doesn't faces the camera.",
         {{kInput, "Both sided", GUID_BOOL, "TRUE"}},
         SetBothSided},
        {"Set Material Z Buffer",
         ZMGUID(0x1144022f, 0x68fd055c),
         "Sets the Z buffer rendering options of the material.",
         {{kInput, "Z Buffer Write", GUID_BOOL, "TRUE"},
          {kInput, "Z Compare Function", GUID_ZFUNC, "Less Equal"}},
         SetZBuffer},
        {"Set Alpha Test",
         ZMGUID(0x1cb5661e, 0x5b5d3fda),
         "Setups the Alpha Test of a Material.",
         {{kInput, "Alpha Test Enable", GUID_BOOL, "TRUE"},
          {kInput, "Alpha Test Function", GUID_ZFUNC, "Greater Equal"},
          {kInput, "Alpha Reference Value", GUID_INT, "0"}},
         SetAlphaTest},
    };
    return blocks[iBlock];
}

// The engine's callback takes just the context, so the block's index travels as a template
// argument and each block gets a function of its own.
template <int I> int RunSetting(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Done before the target is looked up, so it also takes effect on a run that ends in the
    // target error.
    PassOn(block);
    ZMMaterial *material = TargetMaterial(block);
    if (!material)
        return ZMBR_TARGETERROR;
    Describe(I).set(block, material);
    return ZMBR_OK;
}

// All these blocks share one "In", one "Out" and the same behavior flags; the name, pins and
// prototype flags come from the entry. Using one index for both the pins and RunSetting keeps the
// pins matched to the setter that reads them.
template <int I> ZMERROR CreatePrototype(ZMBehaviorPrototype **oPrototype) {
    const MaterialBlock &block = Describe(I);
    return MakePrototype({block.name,
                          {"In"},
                          {"Out"},
                          block.parameters,
                          kFlags,
                          RunSetting<I>,
                          nullptr,
                          0xFFFFFFFF,
                          block.prototypeFlags},
                         oPrototype);
}

// Declares the block for the material class, the same kind TargetMaterial casts the target to.
template <int I> ZMObjectDeclaration *Declare() {
    const MaterialBlock &block = Describe(I);
    return DeclareBlock({block.name, block.guid, block.description, kCategory, ZMCID_MATERIAL,
                         CreatePrototype<I>, block.version});
}

} // namespace

// These named functions are the way in from outside, since the enumerators and templates above are
// local to this file. RegisterBehaviorDeclarations lists them by address.
ZMObjectDeclaration *SetAmbientDeclaration() {
    return Declare<kAmbient>();
}
ZMObjectDeclaration *SetDestBlendDeclaration() {
    return Declare<kDestBlend>();
}
ZMObjectDeclaration *SetBlendModesDeclaration() {
    return Declare<kBlendModes>();
}
ZMObjectDeclaration *SetDiffuseDeclaration() {
    return Declare<kDiffuse>();
}
ZMObjectDeclaration *SetEmissiveDeclaration() {
    return Declare<kEmissive>();
}
ZMObjectDeclaration *SetFillModeDeclaration() {
    return Declare<kFillMode>();
}
ZMObjectDeclaration *SetSpecularPowerDeclaration() {
    return Declare<kSpecularPower>();
}
ZMObjectDeclaration *SetShadeModeDeclaration() {
    return Declare<kShadeMode>();
}
ZMObjectDeclaration *SetSpecularDeclaration() {
    return Declare<kSpecular>();
}
ZMObjectDeclaration *SetSrcBlendDeclaration() {
    return Declare<kSrcBlend>();
}
ZMObjectDeclaration *SetTextureDeclaration() {
    return Declare<kTexture>();
}
ZMObjectDeclaration *SetTextureMagDeclaration() {
    return Declare<kTextureMag>();
}
ZMObjectDeclaration *SetTextureMinDeclaration() {
    return Declare<kTextureMin>();
}
ZMObjectDeclaration *SetBothSidedDeclaration() {
    return Declare<kBothSided>();
}
ZMObjectDeclaration *SetMaterialZBufferDeclaration() {
    return Declare<kZBuffer>();
}
ZMObjectDeclaration *SetAlphaTestDeclaration() {
    return Declare<kAlphaTest>();
}

} // namespace Materials
