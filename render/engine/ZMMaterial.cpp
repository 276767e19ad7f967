/*
 * Stores the settings of a material and marks each setter call with a fresh number from the render
 * manager's change counter. Switches, comparison functions and the effect number share the packed
 * word m_State, while colours, textures and the other modes have their own members; both kinds of
 * setter pass through Touch. Setters that can alter transparency also tell the render manager,
 * comparing with the old value before they overwrite it. Choosing an effect goes one step further
 * and creates, adapts or destroys a parameter object. The manager is looked up at each use, and
 * without one the settings are still stored.
 */
#include "render/engine/ZMMaterial.h"

#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/core/ZMContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderManager.h"

ZM_DEFINE_CLASS(ZMMaterial, ZMCID_MATERIAL, "Material");

void ZMMaterial::Register() {
    // m_Textures holds plain pointers, so the material has to hear of texture deletions to empty
    // its slots in CheckPreDeletion.
    ZMClassNeedNotificationFrom(m_ClassID, ZMCID_TEXTURE);
}

// The stored specular colour starts grey while the one handed to the rasterizer starts black;
// UpdateSpecularInUse brings them together once the power allows it.
ZMMaterial::ZMMaterial(ZMContext *iContext, const char *iName)
    : ZMBeObject(iContext, iName), m_Specular(0.5f, 0.5f, 0.5f, 1.0f),
      m_State(kZWrite | kPerspective | (DWORD(YXCMP_LESSEQUAL) << kZFuncShift) |
              (DWORD(YXCMP_ALWAYS) << kAlphaFuncShift)) {
    StoreColor(m_Material.Diffuse, YxColor(0.7f, 0.7f, 0.7f, 1.0f));
    StoreColor(m_Material.Ambient, YxColor(0.3f, 0.3f, 0.3f, 1.0f));
    StoreColor(m_Material.Specular, YxColor(0.0f, 0.0f, 0.0f, 1.0f));
    StoreColor(m_Material.Emissive, YxColor(0.0f, 0.0f, 0.0f, 1.0f));
}

void ZMMaterial::SetStateBit(DWORD iBit, BOOL iOn) {
    m_State = iOn ? m_State | iBit : m_State & ~iBit;
    Touch();
}

// Replaces one field and leaves its neighbours alone: effect in bits 8-13, depth function in
// 14-18, alpha function in 19-23. Effect 5 gives mask 0x3F00 and stores 0x500. Bits of a value too
// wide for its field are cut off.
void ZMMaterial::SetStateField(int iShift, DWORD iValue) {
    const DWORD mask = (iShift == kEffectShift ? kEffectFieldMask : kFieldMask) << iShift;
    m_State = (m_State & ~mask) | ((iValue << iShift) & mask);
    Touch();
}

// Takes a new stamp even when the setter stored an equal value. Without a render manager the old
// stamp stays.
void ZMMaterial::Touch() {
    if (ZMRenderManager *manager = ZMGetRenderManager(m_Context))
        m_ModificationStamp = manager->NextChangeStamp();
}

void ZMMaterial::TellTransparencyChanged() {
    if (ZMRenderManager *manager = ZMGetRenderManager(m_Context))
        manager->SetTransparencyChanged(TRUE);
}

// Must run after any change of the power or of m_Specular. The comparison is strict, so a power of
// exactly 0.05 still leaves highlights off; m_Specular survives and returns when the power rises.
void ZMMaterial::UpdateSpecularInUse() {
    const YxColor inUse = m_Material.SpecularPower > ZM_MATERIAL_SPECULARPOWERMIN ? m_Specular : YxColor();
    StoreColor(m_Material.Specular, inUse);
}

void ZMMaterial::SetPower(float iPower) {
    m_Material.SpecularPower = iPower;
    UpdateSpecularInUse();
    Touch();
}

void ZMMaterial::SetSpecular(const YxColor &iColor) {
    m_Specular = iColor;
    UpdateSpecularInUse();
    Touch();
}

void ZMMaterial::SetAmbient(const YxColor &iColor) {
    StoreColor(m_Material.Ambient, iColor);
    Touch();
}

void ZMMaterial::SetDiffuse(const YxColor &iColor) {
    StoreColor(m_Material.Diffuse, iColor);
    Touch();
}

void ZMMaterial::SetEmissive(const YxColor &iColor) {
    StoreColor(m_Material.Emissive, iColor);
    Touch();
}

ZMTexture *ZMMaterial::GetTexture(int iIndex) const {
    return iIndex >= 0 && iIndex < ZM_MATERIAL_TEXTURECOUNT ? m_Textures[iIndex] : nullptr;
}

void ZMMaterial::SetTexture(int iIndex, ZMTexture *iTexture) {
    if (iIndex < 0 || iIndex >= ZM_MATERIAL_TEXTURECOUNT)
        return;
    m_Textures[iIndex] = iTexture;
    Touch();
}

void ZMMaterial::SetTextureBlendMode(YXTEXTURE_BLENDMODE iMode) {
    m_TextureBlendMode = iMode;
    Touch();
}

void ZMMaterial::SetTextureMinMode(YXTEXTURE_FILTERMODE iMode) {
    m_TextureMinMode = iMode;
    Touch();
}

void ZMMaterial::SetTextureMagMode(YXTEXTURE_FILTERMODE iMode) {
    m_TextureMagMode = iMode;
    Touch();
}

void ZMMaterial::SetTextureAddressMode(YXTEXTURE_ADDRESSMODE iMode) {
    m_TextureAddressMode = iMode;
    Touch();
}

void ZMMaterial::SetTextureBorderColor(DWORD iColor) {
    m_TextureBorderColor = iColor;
    Touch();
}

void ZMMaterial::SetSourceBlend(YXBLEND_MODE iMode) {
    m_SourceBlend = iMode;
    Touch();
}

void ZMMaterial::SetDestBlend(YXBLEND_MODE iMode) {
    // Has to come before the assignment, which would make the two values equal and hide the
    // change.
    if (iMode != m_DestBlend)
        TellTransparencyChanged();
    m_DestBlend = iMode;
    Touch();
}

void ZMMaterial::SetTwoSided(BOOL iTwoSided) {
    SetStateBit(kTwoSided, iTwoSided);
}

void ZMMaterial::EnableZWrite(BOOL iEnable) {
    SetStateBit(kZWrite, iEnable);
}

void ZMMaterial::EnableAlphaBlend(BOOL iEnable) {
    // The negations reduce both sides to 0 or 1, so passing 2 while blending is already on does
    // not count as a change.
    if (!iEnable != !AlphaBlendEnabled())
        TellTransparencyChanged();
    SetStateBit(kAlphaBlend, iEnable);
}

void ZMMaterial::SetZFunc(YXCMPFUNC iFunction) {
    SetStateField(kZFuncShift, iFunction);
}

void ZMMaterial::EnablePerpectiveCorrection(BOOL iEnable) {
    SetStateBit(kPerspective, iEnable);
}

void ZMMaterial::SetFillMode(YXFILL_MODE iMode) {
    m_FillMode = iMode;
    Touch();
}

void ZMMaterial::SetShadeMode(YXSHADE_MODE iMode) {
    m_ShadeMode = iMode;
    Touch();
}

// Enabling blending alone on a new material still gives FALSE, because the destination blend
// starts as YXBLEND_ZERO.
BOOL ZMMaterial::IsAlphaTransparent() const {
    return AlphaBlendEnabled() && !AlphaTestEnabled() && m_DestBlend != YXBLEND_ZERO;
}

void ZMMaterial::EnableAlphaTest(BOOL iEnable) {
    if (!iEnable != !AlphaTestEnabled())
        TellTransparencyChanged();
    SetStateBit(kAlphaTest, iEnable);
}

void ZMMaterial::SetAlphaFunc(YXCMPFUNC iFunction) {
    SetStateField(kAlphaFuncShift, iFunction);
}

void ZMMaterial::SetAlphaRef(BYTE iReference) {
    m_AlphaRef = iReference;
    Touch();
}

void ZMMaterial::SetEffect(YX_EFFECT iEffect) {
    SetStateField(kEffectShift, iEffect);
    // Reads the effect back from the packed word, so the decision rests on the six bits kept: 64
    // is stored as 0 and destroys the parameter.
    if (GetEffect() == YXEFFECT_NONE) {
        DestroyEffectParameter();
        return;
    }
    if (ZMRenderManager *manager = ZMGetRenderManager(m_Context))
        SetEffectParameter(manager->GetEffectDescription(GetEffect()));
}

// An effect whose description has no parameter type returns early, leaving an existing parameter
// as it was.
void ZMMaterial::SetEffectParameter(const ZMEffectDescription &iEffect) {
    if (iEffect.ParameterType.IsNull() || !m_Context)
        return;
    const char *name = iEffect.ParameterDescription.CStr();
    if (!m_EffectParameter) {
        // The parameter is created dynamic when the material is, so both have the same kind of
        // lifetime.
        const ZMDWORD options = IsDynamic() ? ZM_CREATION_DYNAMIC : 0;
        m_EffectParameter =
            static_cast<ZMParameter *>(m_Context->CreateObject(ZMCID_PARAMETER, name, options));
        if (m_EffectParameter) {
            m_EffectParameter->SetGUID(iEffect.ParameterType);
            m_EffectParameter->SetStringValue(iEffect.ParameterDefault.CStr());
        }
        return;
    }
    m_EffectParameter->SetName(name);
    // The default value is written only when the type changes; between effects sharing a type, the
    // value already set is kept.
    if (m_EffectParameter->GetGUID() != iEffect.ParameterType) {
        m_EffectParameter->SetGUID(iEffect.ParameterType);
        m_EffectParameter->SetStringValue(iEffect.ParameterDefault.CStr());
    }
}

void ZMMaterial::DestroyEffectParameter() {
    if (!m_EffectParameter)
        return;
    if (m_Context)
        m_Context->DestroyObject(m_EffectParameter);
    // Cleared so that the next effect creates a new parameter instead of reaching the destroyed
    // one.
    m_EffectParameter = nullptr;
}
