// Textures and materials to scripts. A material's colours come back by
// value from the engine and by reference to scripts, which copy them at
// once; a shader parameter's value is read or written for the size of that
// parameter, only where those bytes are the script's own.

#include "engine/behavior/parameters/ZMParameter.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMTexture.h"
#include "script/bindings/ZSLRenderBindings.h"

namespace {

// GetAmbient yields a temporary, and a reference bound to it here would dangle as soon as this
// function returned. ZSLKeepResult holds the value and gives a reference to what it holds, which
// is good for copying straight away and not for storing. The other three colours work the same
// way.
const YxColor &Ambient(const ZMMaterial *iMaterial) {
    return ZSLKeepResult(iMaterial->GetAmbient());
}
const YxColor &Diffuse(const ZMMaterial *iMaterial) {
    return ZSLKeepResult(iMaterial->GetDiffuse());
}
const YxColor &Specular(const ZMMaterial *iMaterial) {
    return ZSLKeepResult(iMaterial->GetSpecular());
}
const YxColor &Emissive(const ZMMaterial *iMaterial) {
    return ZSLKeepResult(iMaterial->GetEmissive());
}
// The size comes from the parameter itself and not from the script, so both value functions below
// measure the buffer by what the material will really move. A null name skips the lookup, and a
// null or unknown name gives 0.
int ParameterSize(const ZMMaterial *iMaterial, const char *iName) {
    const ZMParameter *parameter = iName ? iMaterial->FindShaderParameter(iName) : nullptr;
    return parameter ? parameter->GetDataSize() : 0;
}
void SetParameterValue(ZMMaterial *iMaterial, char *iName, void *iBuffer) {
    // The check has to come before the engine call. SetShaderParamValue receives a bare pointer
    // with no length, so this is the last place where the buffer can be measured against the
    // parameter. For a parameter of 16 bytes, 16 bytes from iBuffer on are expected.
    ZSLExpectScriptBytes(iBuffer, ParameterSize(iMaterial, iName), "shader parameter value");
    iMaterial->SetShaderParamValue(iName, iBuffer);
}
// The same steps in the other direction: here the buffer is written to, and one shorter than the
// parameter would have the memory behind it overwritten. The size is looked up anew on each call,
// as it depends on the name and on the material's parameters at that moment.
void GetParameterValue(ZMMaterial *iMaterial, char *iName, void *oBuffer) {
    ZSLExpectScriptBytes(oBuffer, ParameterSize(iMaterial, iName), "shader parameter value");
    iMaterial->GetShaderParamValue(iName, oBuffer);
}

} // namespace

// All ten rows bind members of ZMTexture directly, with no wrapper in between, as none of them
// needs its result kept or its buffer checked.
void ZSLManager::RegisterTextureMethods() {
    using T = ZMTexture;
    // The defaults that scripts see are those written in these texts: 32 for bpp, 0 for the slot,
    // -1 for the mipmap count and FALSE for clamping. No assertion counts the rows of this table
    // or of the material table, so a lost row shows up only when a script looks for the method.
    static const ZSLBinding kRows[] = {
        ZSLMethod<&T::Create>("Create", "int", "int width = NODEFAULT", "int height = NODEFAULT",
                              "int bpp = 32", "int slot = 0"),
        ZSLMethod<&T::LoadImage>("LoadImage", "int", "char* FileName = NODEFAULT", "int Slot = 0"),
        ZSLMethod<&T::LoadMovie>("LoadMovie", "int", "char* MovieName"),
        ZSLMethod<&T::FreeVideoMemory>("FreeVideoMemory", "BOOL"),
        ZSLMethod<&T::IsInVideoMemory>("IsInVideoMemory", "BOOL"),
        ZSLMethod<&T::SystemToVideoMemory>("SystemToVideoMemory", "BOOL", "ZMRenderContext* ctx = NODEFAULT",
                                           "BOOL Clamping = FALSE"),
        ZSLMethod<&T::EnsureVideoMemory>("EnsureVideoMemory", "BOOL", "ZMRenderContext* ctx = NODEFAULT",
                                         "BOOL Clamping = FALSE"),
        ZSLMethod<&T::UseMipmap>("UseMipmap", "BOOL", "int MipmapCount = -1"),
        ZSLMethod<&T::GetMipmapCount>("GetMipmapCount", "int"),
        ZSLMethod<&T::VideoToSystemMemory>("VideoToSystemMemory", "BOOL"),
    };
    ZSLRegisterMethods(*this, "ZMTexture", kRows);
}

// Most rows bind ZMMaterial members directly. Six go through the functions above, the four colour
// getters and the two that move a shader parameter's value; these take the material as their first
// C++ parameter, and it has no text in the row because it is the object the script calls on.
void ZSLManager::RegisterMaterialMethods() {
    using M = ZMMaterial;
    // SetTexture has two overloads and so two rows, one for the texture alone and one with an
    // index before it. ZSLOverload picks the member by its signature, since &M::SetTexture alone
    // would be ambiguous. The shader parameter rows for objects are bound directly: they pass a
    // typed ZMObject pointer and not raw bytes, so there is no size to check.
    static const ZSLBinding kRows[] = {
        ZSLMethod<&M::GetPower>("GetPower", "float"),
        ZSLMethod<&M::SetPower>("SetPower", "void", "float iPower"),
        ZSLMethod<&Ambient>("GetAmbient", "const YxColor&"),
        ZSLMethod<&M::SetAmbient>("SetAmbient", "void", "const YxColor& Color"),
        ZSLMethod<&Diffuse>("GetDiffuse", "const YxColor&"),
        ZSLMethod<&M::SetDiffuse>("SetDiffuse", "void", "const YxColor& Color"),
        ZSLMethod<&Specular>("GetSpecular", "const YxColor&"),
        ZSLMethod<&M::SetSpecular>("SetSpecular", "void", "const YxColor& Color"),
        ZSLMethod<&Emissive>("GetEmissive", "const YxColor&"),
        ZSLMethod<&M::SetEmissive>("SetEmissive", "void", "const YxColor& Color"),
        ZSLMethod<&M::GetTexture>("GetTexture", "ZMTexture*", "int TexIndex = 0"),
        ZSLMethod<ZSLOverload<void(ZMTexture *)>(&M::SetTexture)>("SetTexture", "void", "ZMTexture * Tex"),
        ZSLMethod<&M::SetTextureBlendMode>("SetTextureBlendMode", "void", "YXTEXTURE_BLENDMODE iMode"),
        ZSLMethod<&M::GetTextureBlendMode>("GetTextureBlendMode", "YXTEXTURE_BLENDMODE"),
        ZSLMethod<&M::SetTextureMinMode>("SetTextureMinMode", "void", "YXTEXTURE_FILTERMODE iMode"),
        ZSLMethod<&M::GetTextureMinMode>("GetTextureMinMode", "YXTEXTURE_FILTERMODE"),
        ZSLMethod<&M::SetTextureMagMode>("SetTextureMagMode", "void", "YXTEXTURE_FILTERMODE iMode"),
        ZSLMethod<&M::GetTextureMagMode>("GetTextureMagMode", "YXTEXTURE_FILTERMODE"),
        ZSLMethod<&M::SetTextureAddressMode>("SetTextureAddressMode", "void", "YXTEXTURE_ADDRESSMODE iMode"),
        ZSLMethod<&M::GetTextureAddressMode>("GetTextureAddressMode", "YXTEXTURE_ADDRESSMODE"),
        ZSLMethod<&M::SetTextureBorderColor>("SetTextureBorderColor", "void", "DWORD iColor"),
        ZSLMethod<&M::GetTextureBorderColor>("GetTextureBorderColor", "DWORD"),
        ZSLMethod<&M::SetSourceBlend>("SetSourceBlend", "void", "YXBLEND_MODE iMode"),
        ZSLMethod<&M::SetDestBlend>("SetDestBlend", "void", "YXBLEND_MODE iMode"),
        ZSLMethod<&M::GetSourceBlend>("GetSourceBlend", "YXBLEND_MODE"),
        ZSLMethod<&M::GetDestBlend>("GetDestBlend", "YXBLEND_MODE"),
        ZSLMethod<&M::IsTwoSided>("IsTwoSided", "BOOL"),
        ZSLMethod<&M::SetTwoSided>("SetTwoSided", "void", "BOOL iTwoSided"),
        ZSLMethod<&M::ZWriteEnabled>("ZWriteEnabled", "BOOL"),
        ZSLMethod<&M::EnableZWrite>("EnableZWrite", "void", "XBOOL ZWrite = TRUE"),
        ZSLMethod<&M::AlphaBlendEnabled>("AlphaBlendEnabled", "BOOL"),
        ZSLMethod<&M::EnableAlphaBlend>("EnableAlphaBlend", "void", "XBOOL Blend = TRUE"),
        ZSLMethod<&M::GetZFunc>("GetZFunc", "YXCMPFUNC"),
        ZSLMethod<&M::SetZFunc>("SetZFunc", "void", "YXCMPFUNC ZFunc = YXCMP_LESSEQUAL"),
        ZSLMethod<&M::PerspectiveCorrectionEnabled>("PerspectiveCorrectionEnabled", "BOOL"),
        ZSLMethod<&M::EnablePerpectiveCorrection>("EnablePerpectiveCorrection", "void",
                                                  "XBOOL Perspective = TRUE"),
        ZSLMethod<&M::SetFillMode>("SetFillMode", "void", "YXFILL_MODE iMode"),
        ZSLMethod<&M::GetFillMode>("GetFillMode", "YXFILL_MODE"),
        ZSLMethod<&M::SetShadeMode>("SetShadeMode", "void", "YXSHADE_MODE iMode"),
        ZSLMethod<&M::GetShadeMode>("GetShadeMode", "YXSHADE_MODE"),
        ZSLMethod<&M::SetAsCurrent>("SetAsCurrent", "XBOOL", "ZMRenderContext* = NODEFAULT",
                                    "BOOL Lit = TRUE", "int TextureStage = 0"),
        ZSLMethod<&M::IsAlphaTransparent>("IsAlphaTransparent", "BOOL"),
        ZSLMethod<&M::AlphaTestEnabled>("AlphaTestEnabled", "BOOL"),
        ZSLMethod<&M::EnableAlphaTest>("EnableAlphaTest", "void", "XBOOL Enable = TRUE"),
        ZSLMethod<&M::GetAlphaFunc>("GetAlphaFunc", "YXCMPFUNC"),
        ZSLMethod<&M::SetAlphaFunc>("SetAlphaFunc", "void", "YXCMPFUNC AlphaFunc = YXCMP_ALWAYS"),
        ZSLMethod<&M::GetAlphaRef>("GetAlphaRef", "ZMBYTE"),
        ZSLMethod<&M::SetAlphaRef>("SetAlphaRef", "void", "ZMBYTE AlphaRef = 0"),
        ZSLMethod<ZSLOverload<void(int, ZMTexture *)>(&M::SetTexture)>("SetTexture", "void", "int TexIndex",
                                                                       "ZMTexture * Tex"),
        ZSLMethod<&M::GetEffectParameter>("GetEffectParameter", "ZMParameter*"),
        ZSLMethod<&M::SetShaderByName>("SetShaderByName", "void", "const char* iName"),
        ZSLMethod<&SetParameterValue>("SetShaderParamValue", "void", "char* iParamName", "void* iBuffer"),
        ZSLMethod<&M::SetShaderParamObject>("SetShaderParamObject", "BOOL", "const char* iName",
                                            "ZMObject* iObject"),
        ZSLMethod<&GetParameterValue>("GetShaderParamValue", "void", "char* iParamName", "void* oBuffer"),
        ZSLMethod<&M::GetShaderParamObject>("GetShaderParamObject", "ZMObject*", "const char* iName"),
    };
    // The class name must match the one used in texts elsewhere, such as a parameter or return
    // type, for scripts to reach these methods on it.
    ZSLRegisterMethods(*this, "ZMMaterial", kRows);
}
