// Textures and materials to scripts. A material's colours come back by
// value from the engine and by reference to scripts, which copy them at
// once; a shader parameter's value is read or written for the size of that
// parameter, only where those bytes are the script's own.

#include "engine/behavior/parameters/ZMParameter.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMTexture.h"
#include "script/bindings/ZSLRenderBindings.h"

namespace {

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
int ParameterSize(const ZMMaterial *iMaterial, const char *iName) {
    const ZMParameter *parameter = iName ? iMaterial->FindShaderParameter(iName) : nullptr;
    return parameter ? parameter->GetDataSize() : 0;
}
void SetParameterValue(ZMMaterial *iMaterial, char *iName, void *iBuffer) {
    ZSLExpectScriptBytes(iBuffer, ParameterSize(iMaterial, iName), "shader parameter value");
    iMaterial->SetShaderParamValue(iName, iBuffer);
}
void GetParameterValue(ZMMaterial *iMaterial, char *iName, void *oBuffer) {
    ZSLExpectScriptBytes(oBuffer, ParameterSize(iMaterial, iName), "shader parameter value");
    iMaterial->GetShaderParamValue(iName, oBuffer);
}

} // namespace

void ZSLManager::RegisterTextureMethods() {
    using T = ZMTexture;
    static const ZSLBinding kRows[] = {
        ZSLMethodRow<&T::Create>("Create", "int", "int width = NODEFAULT", "int height = NODEFAULT",
                                 "int bpp = 32", "int slot = 0"),
        ZSLMethodRow<&T::LoadImage>("LoadImage", "int", "char* FileName = NODEFAULT", "int Slot = 0"),
        ZSLMethodRow<&T::LoadMovie>("LoadMovie", "int", "char* MovieName"),
        ZSLMethodRow<&T::FreeVideoMemory>("FreeVideoMemory", "BOOL"),
        ZSLMethodRow<&T::IsInVideoMemory>("IsInVideoMemory", "BOOL"),
        ZSLMethodRow<&T::SystemToVideoMemory>("SystemToVideoMemory", "BOOL",
                                              "ZMRenderContext* ctx = NODEFAULT", "BOOL Clamping = FALSE"),
        ZSLMethodRow<&T::EnsureVideoMemory>("EnsureVideoMemory", "BOOL", "ZMRenderContext* ctx = NODEFAULT",
                                            "BOOL Clamping = FALSE"),
        ZSLMethodRow<&T::UseMipmap>("UseMipmap", "BOOL", "int MipmapCount = -1"),
        ZSLMethodRow<&T::GetMipmapCount>("GetMipmapCount", "int"),
        ZSLMethodRow<&T::VideoToSystemMemory>("VideoToSystemMemory", "BOOL"),
    };
    ZSLRegisterMethods(*this, "ZMTexture", kRows);
}

void ZSLManager::RegisterMaterialMethods() {
    using M = ZMMaterial;
    static const ZSLBinding kRows[] = {
        ZSLMethodRow<&M::GetPower>("GetPower", "float"),
        ZSLMethodRow<&M::SetPower>("SetPower", "void", "float iPower"),
        ZSLMethodRow<&Ambient>("GetAmbient", "const YxColor&"),
        ZSLMethodRow<&M::SetAmbient>("SetAmbient", "void", "const YxColor& Color"),
        ZSLMethodRow<&Diffuse>("GetDiffuse", "const YxColor&"),
        ZSLMethodRow<&M::SetDiffuse>("SetDiffuse", "void", "const YxColor& Color"),
        ZSLMethodRow<&Specular>("GetSpecular", "const YxColor&"),
        ZSLMethodRow<&M::SetSpecular>("SetSpecular", "void", "const YxColor& Color"),
        ZSLMethodRow<&Emissive>("GetEmissive", "const YxColor&"),
        ZSLMethodRow<&M::SetEmissive>("SetEmissive", "void", "const YxColor& Color"),
        ZSLMethodRow<&M::GetTexture>("GetTexture", "ZMTexture*", "int TexIndex = 0"),
        ZSLMethodRow<ZSLOverload<void(ZMTexture *)>(&M::SetTexture)>("SetTexture", "void", "ZMTexture * Tex"),
        ZSLMethodRow<&M::SetTextureBlendMode>("SetTextureBlendMode", "void", "YXTEXTURE_BLENDMODE iMode"),
        ZSLMethodRow<&M::GetTextureBlendMode>("GetTextureBlendMode", "YXTEXTURE_BLENDMODE"),
        ZSLMethodRow<&M::SetTextureMinMode>("SetTextureMinMode", "void", "YXTEXTURE_FILTERMODE iMode"),
        ZSLMethodRow<&M::GetTextureMinMode>("GetTextureMinMode", "YXTEXTURE_FILTERMODE"),
        ZSLMethodRow<&M::SetTextureMagMode>("SetTextureMagMode", "void", "YXTEXTURE_FILTERMODE iMode"),
        ZSLMethodRow<&M::GetTextureMagMode>("GetTextureMagMode", "YXTEXTURE_FILTERMODE"),
        ZSLMethodRow<&M::SetTextureAddressMode>("SetTextureAddressMode", "void",
                                                "YXTEXTURE_ADDRESSMODE iMode"),
        ZSLMethodRow<&M::GetTextureAddressMode>("GetTextureAddressMode", "YXTEXTURE_ADDRESSMODE"),
        ZSLMethodRow<&M::SetTextureBorderColor>("SetTextureBorderColor", "void", "DWORD iColor"),
        ZSLMethodRow<&M::GetTextureBorderColor>("GetTextureBorderColor", "DWORD"),
        ZSLMethodRow<&M::SetSourceBlend>("SetSourceBlend", "void", "YXBLEND_MODE iMode"),
        ZSLMethodRow<&M::SetDestBlend>("SetDestBlend", "void", "YXBLEND_MODE iMode"),
        ZSLMethodRow<&M::GetSourceBlend>("GetSourceBlend", "YXBLEND_MODE"),
        ZSLMethodRow<&M::GetDestBlend>("GetDestBlend", "YXBLEND_MODE"),
        ZSLMethodRow<&M::IsTwoSided>("IsTwoSided", "BOOL"),
        ZSLMethodRow<&M::SetTwoSided>("SetTwoSided", "void", "BOOL iTwoSided"),
        ZSLMethodRow<&M::ZWriteEnabled>("ZWriteEnabled", "BOOL"),
        ZSLMethodRow<&M::EnableZWrite>("EnableZWrite", "void", "XBOOL ZWrite = TRUE"),
        ZSLMethodRow<&M::AlphaBlendEnabled>("AlphaBlendEnabled", "BOOL"),
        ZSLMethodRow<&M::EnableAlphaBlend>("EnableAlphaBlend", "void", "XBOOL Blend = TRUE"),
        ZSLMethodRow<&M::GetZFunc>("GetZFunc", "YXCMPFUNC"),
        ZSLMethodRow<&M::SetZFunc>("SetZFunc", "void", "YXCMPFUNC ZFunc = YXCMP_LESSEQUAL"),
        ZSLMethodRow<&M::PerspectiveCorrectionEnabled>("PerspectiveCorrectionEnabled", "BOOL"),
        ZSLMethodRow<&M::EnablePerpectiveCorrection>("EnablePerpectiveCorrection", "void",
                                                     "XBOOL Perspective = TRUE"),
        ZSLMethodRow<&M::SetFillMode>("SetFillMode", "void", "YXFILL_MODE iMode"),
        ZSLMethodRow<&M::GetFillMode>("GetFillMode", "YXFILL_MODE"),
        ZSLMethodRow<&M::SetShadeMode>("SetShadeMode", "void", "YXSHADE_MODE iMode"),
        ZSLMethodRow<&M::GetShadeMode>("GetShadeMode", "YXSHADE_MODE"),
        ZSLMethodRow<&M::SetAsCurrent>("SetAsCurrent", "XBOOL", "ZMRenderContext* = NODEFAULT",
                                       "BOOL Lit = TRUE", "int TextureStage = 0"),
        ZSLMethodRow<&M::IsAlphaTransparent>("IsAlphaTransparent", "BOOL"),
        ZSLMethodRow<&M::AlphaTestEnabled>("AlphaTestEnabled", "BOOL"),
        ZSLMethodRow<&M::EnableAlphaTest>("EnableAlphaTest", "void", "XBOOL Enable = TRUE"),
        ZSLMethodRow<&M::GetAlphaFunc>("GetAlphaFunc", "YXCMPFUNC"),
        ZSLMethodRow<&M::SetAlphaFunc>("SetAlphaFunc", "void", "YXCMPFUNC AlphaFunc = YXCMP_ALWAYS"),
        ZSLMethodRow<&M::GetAlphaRef>("GetAlphaRef", "ZMBYTE"),
        ZSLMethodRow<&M::SetAlphaRef>("SetAlphaRef", "void", "ZMBYTE AlphaRef = 0"),
        ZSLMethodRow<ZSLOverload<void(int, ZMTexture *)>(&M::SetTexture)>("SetTexture", "void",
                                                                          "int TexIndex", "ZMTexture * Tex"),
        ZSLMethodRow<&M::GetEffectParameter>("GetEffectParameter", "ZMParameter*"),
        ZSLMethodRow<&M::SetShaderByName>("SetShaderByName", "void", "const char* iName"),
        ZSLMethodRow<&SetParameterValue>("SetShaderParamValue", "void", "char* iParamName", "void* iBuffer"),
        ZSLMethodRow<&M::SetShaderParamObject>("SetShaderParamObject", "BOOL", "const char* iName",
                                               "ZMObject* iObject"),
        ZSLMethodRow<&GetParameterValue>("GetShaderParamValue", "void", "char* iParamName", "void* oBuffer"),
        ZSLMethodRow<&M::GetShaderParamObject>("GetShaderParamObject", "ZMObject*", "const char* iName"),
    };
    ZSLRegisterMethods(*this, "ZMMaterial", kRows);
}
