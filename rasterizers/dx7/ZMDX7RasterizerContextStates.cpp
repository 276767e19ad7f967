// The DirectX 7 context's lights, material, transforms, clip planes and
// texture-stage states.

#include "rasterizers/common/ZMRasterizer.h"
#include "rasterizers/dx7/ZMDX7Rasterizer.h"
#include "rasterizers/dx7/ZMDX7RasterizerContext.h"

namespace {

// Device texture-stage codes.
constexpr DWORD kOpDisable = 1;
constexpr DWORD kOpSelectArg1 = 2;
constexpr DWORD kOpModulate = 4;
constexpr DWORD kOpAdd = 7;
constexpr DWORD kOpBlendTextureAlpha = 13;
constexpr DWORD kOpDotProduct3 = 24;
constexpr DWORD kArgDiffuse = 0;
constexpr DWORD kArgCurrent = 1;
constexpr DWORD kArgTexture = 2;
constexpr DWORD kArgFactor = 3;
constexpr DWORD kMagPoint = 1;
constexpr DWORD kMagLinear = 2;
// Magnification and minification filters are numbered apart: anisotropic is 5 here and 3 for
// minification, so the two constants cannot stand in for each other.
constexpr DWORD kMagAnisotropic = 5;
constexpr DWORD kMinAnisotropic = 3;
constexpr DWORD kAnisotropy = 2;
// An argument a selecting operation does not read, which is not sent.
constexpr DWORD kUnused = 0xFFFFFFFF;

// The six operation and argument states in the order of a combine preset.
constexpr DWORD kCombineStates[6] = {YXTSS_COLOROP, YXTSS_COLORARG1, YXTSS_COLORARG2,
                                     YXTSS_ALPHAOP, YXTSS_ALPHAARG1, YXTSS_ALPHAARG2};

// Minification and mipmap filters of the engine's filter modes 1 to 6.
constexpr DWORD kMinMipFilters[6][2] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {1, 3}, {2, 3}};

constexpr float kPi = 3.1415927f;

ddraw7::Color ToColor(const float (&iColor)[4]) {
    return ddraw7::Color{iColor[0], iColor[1], iColor[2], iColor[3]};
}

// Attenuations given relative to the range: with g = 1 / (a0 + a1 + a2),
// a0' = g, a1' = g² (2 a2 + a1) / r, a2' = g² a2 / r² + a1'² / g. A sum of 0
// keeps them; a range of 0 counts as 1.
void RelativeAttenuations(ddraw7::Light &ioLight) {
    const float sum = ioLight.attenuation0 + ioLight.attenuation1 + ioLight.attenuation2;
    if (sum == 0.0f)
        return;
    // Attenuations 1, 1, 2 with range 10 give a sum of 4 and g = 0.25. The results are 0.25,
    // 0.0625 × 5 / 10 = 0.03125, and 0.00125 + 0.00390625 = 0.00515625.
    const float range = ioLight.range != 0.0f ? ioLight.range : 1.0f;
    const float g = 1.0f / sum;
    // Kept aside because the fields are overwritten below, while the last line needs the old a2
    // together with the new attenuation1.
    const float a1 = ioLight.attenuation1, a2 = ioLight.attenuation2;
    ioLight.attenuation0 = g;
    ioLight.attenuation1 = g * g * (2.0f * a2 + a1) / range;
    ioLight.attenuation2 = g * g * a2 / (range * range) + ioLight.attenuation1 * ioLight.attenuation1 / g;
}

// Translates the engine's light into the device's structure. A YX_LIGHTPARA light is sent as a
// point light; other types keep their number.
ddraw7::Light DeviceLight(const YxLightParams &iLight) {
    ddraw7::Light light;
    light.type = iLight.Type == YX_LIGHTPARA ? DWORD(YX_LIGHTPOINT) : iLight.Type;
    light.diffuse = ToColor(iLight.Diffuse);
    light.specular = ToColor(iLight.Specular);
    light.ambient = ToColor(iLight.Ambient);
    light.position[0] = iLight.Position.x;
    light.position[1] = iLight.Position.y;
    light.position[2] = iLight.Position.z;
    light.direction[0] = iLight.Direction.x;
    light.direction[1] = iLight.Direction.y;
    light.direction[2] = iLight.Direction.z;
    light.range = iLight.Range;
    light.falloff = iLight.Falloff;
    light.attenuation0 = iLight.Attenuation0;
    light.attenuation1 = iLight.Attenuation1;
    light.attenuation2 = iLight.Attenuation2;
    light.theta = iLight.InnerSpotAngle;
    light.phi = iLight.OuterSpotAngle;
    if (light.type == YX_LIGHTSPOT) {
        // The inner angle is brought below pi first, and the outer one is then raised to at least
        // that. Angles of 3.2 and 3.0 both become 3.14; in the other order the outer angle would
        // be left at 3.2.
        if (light.theta >= kPi)
            light.theta = 3.14f;
        if (light.phi < light.theta)
            light.phi = light.theta;
    }
    // This comes last because it rewrites the three attenuations copied above and needs the range.
    if (iLight.RangeRelativeAttenuation)
        RelativeAttenuations(light);
    return light;
}

// The identity bit of a transform type; 0 for the types without one.
DWORD IdentityBit(DWORD iType) {
    // The types from world to projection take the low bits starting at 1, and the eight texture
    // types take 8 to 1024. Texture 2, for example, has 8 << 2 = 32.
    if (iType >= YXTRANSFORM_WORLD && iType <= YXTRANSFORM_PROJECTION)
        return 1u << (iType - YXTRANSFORM_WORLD);
    if (iType >= YXTRANSFORM_TEXTURE0 && iType < YXTRANSFORM_TEXTURE0 + 8)
        return 8u << (iType - YXTRANSFORM_TEXTURE0);
    return 0;
}

} // namespace

BOOL ZMDX7RasterizerContext::SetLight(DWORD iLight, const YxLightParams *iData) {
    ZMEngineLockGuard lock(m_Rasterizer);
    // The base class gets the light before the tests, so it is told even when there is no device
    // to send it to.
    ZMRasterizerContext::SetLight(iLight, iData);
    if (!iData || !m_Device)
        return FALSE;
    return ddraw7::Succeeded(m_Device->SetLight(iLight, DeviceLight(*iData)));
}

BOOL ZMDX7RasterizerContext::EnableLight(DWORD iLight, BOOL iEnable) {
    ZMEngineLockGuard lock(m_Rasterizer);
    return m_Device && ddraw7::Succeeded(m_Device->LightEnable(iLight, iEnable != FALSE));
}

BOOL ZMDX7RasterizerContext::SetMaterial(const YxMaterialParams *iMaterial) {
    ZMEngineLockGuard lock(m_Rasterizer);
    // iMaterial is read only after the base class has accepted it.
    if (!ZMRasterizerContext::SetMaterial(iMaterial) || !m_Device)
        return FALSE;
    const ddraw7::Material material = {ToColor(iMaterial->Diffuse), ToColor(iMaterial->Ambient),
                                       ToColor(iMaterial->Specular), ToColor(iMaterial->Emissive),
                                       iMaterial->SpecularPower};
    return ddraw7::Succeeded(m_Device->SetMaterial(material));
}

// World matrices from YXTRANSFORM_WORLDMATRIX0 up go to the base class alone. Types up to
// projection go to both the base class and the device, and the types between, such as the texture
// transforms, to the device alone.
BOOL ZMDX7RasterizerContext::SetTransformMatrix(DWORD iType, const YxMatrix &iMatrix) {
    ZMEngineLockGuard lock(m_Rasterizer);
    if (!m_Device)
        return FALSE;
    if (iType >= YXTRANSFORM_WORLDMATRIX0)
        return ZMRasterizerContext::SetTransformMatrix(iType, iMatrix);
    if (iType <= YXTRANSFORM_PROJECTION)
        ZMRasterizerContext::SetTransformMatrix(iType, iMatrix);
    const DWORD bit = IdentityBit(iType);
    // Identity is recognised by the address of the shared matrix, not by its values. An equal
    // matrix stored elsewhere is sent like any other and clears the bit.
    if (&iMatrix == &YxMatrix::Identity()) {
        // The device already holds identity for this type. A type without a bit gets no such
        // shortcut and is sent each time.
        if (bit && (m_IdentityBits & bit))
            return TRUE;
        m_IdentityBits |= bit;
    } else {
        m_IdentityBits &= ~bit;
    }
    return ddraw7::Succeeded(m_Device->SetTransform(iType, ZMDX7DeviceMatrix(iMatrix)));
}

BOOL ZMDX7RasterizerContext::SetUserClipPlane(DWORD iPlane, const YxVector4 &iEquation) {
    ZMEngineLockGuard lock(m_Rasterizer);
    const float plane[4] = {iEquation.x, iEquation.y, iEquation.z, iEquation.w};
    return m_Device && ddraw7::Succeeded(m_Device->SetClipPlane(iPlane, plane));
}

// On failure oEquation keeps what the caller had in it.
BOOL ZMDX7RasterizerContext::GetUserClipPlane(DWORD iPlane, YxVector4 &oEquation) {
    ZMEngineLockGuard lock(m_Rasterizer);
    float plane[4] = {};
    if (!m_Device || !ddraw7::Succeeded(m_Device->GetClipPlane(iPlane, plane)))
        return FALSE;
    oEquation.x = plane[0];
    oEquation.y = plane[1];
    oEquation.z = plane[2];
    oEquation.w = plane[3];
    return TRUE;
}

BOOL ZMDX7RasterizerContext::SetTextureStageState(int iStage, DWORD iState, DWORD iValue) {
    // TRUE from the base class ends the call without reaching the device. This is why code that
    // changes the device behind the cache has to call ForgetStageState.
    if (ZMRasterizerContext::SetTextureStageState(iStage, iState, iValue))
        return TRUE;
    // States beyond the known ones are refused before the default case could pass them on.
    if (iState >= DWORD(YXTEXTURESTAGESTATE_COUNT))
        return FALSE;
    ZMEngineLockGuard lock(m_Rasterizer);
    if (!m_Device)
        return FALSE;
    switch (iState) {
    case YXTSS_COLOROP:
        // A colour operation set by hand breaks up the preset that was in force. Forgetting the
        // preset, and at stage 0 the blend mode too, lets a later request for the same value be
        // sent again.
        ForgetStageState(iStage, YXTSS_COMBINEPRESET);
        if (iStage == 0)
            ForgetStageState(iStage, YXTSS_BLENDMODE);
        return SendStageState(iStage, iState, iValue);
    case YXTSS_ADDRESS:
        // One address value stands for both axes. Both cache entries are filled as well, so that a
        // later set of one axis is compared with what the device really has.
        for (DWORD axis : {DWORD(YXTSS_ADDRESSU), DWORD(YXTSS_ADDRESSV)}) {
            m_StageStates[iStage][axis].Value = iValue;
            m_StageStates[iStage][axis].Flags |= ZMSTATE_VALID;
        }
        return SendStageState(iStage, YXTSS_ADDRESSU, iValue) &&
               SendStageState(iStage, YXTSS_ADDRESSV, iValue);
    case YXTSS_MAGFILTER:
        return SetMagnification(iStage, iValue);
    case YXTSS_MINFILTER:
        return SetMinification(iStage, iValue);
    case YXTSS_BLENDMODE:
        return SetBlendMode(iStage, iValue);
    case YXTSS_COMBINEPRESET:
        return SetCombinePreset(iStage, iValue);
    default:
        return SendStageState(iStage, iState, iValue);
    }
}

// Sends without looking at the cache and without testing m_Device, which SetTextureStageState has
// done before it gets here.
BOOL ZMDX7RasterizerContext::SendStageState(int iStage, DWORD iState, DWORD iValue) {
    return ddraw7::Succeeded(m_Device->SetTextureStageState(DWORD(iStage), iState, iValue));
}

BOOL ZMDX7RasterizerContext::SendStageStates(int iStage, const DWORD (&iValues)[6]) {
    BOOL sent = TRUE;
    for (int i = 0; i < 6; ++i)
        if (iValues[i] != kUnused)
            sent = SendStageState(iStage, kCombineStates[i], iValues[i]) && sent;
    return sent;
}

// Clears only the valid flag; the value itself stays readable.
void ZMDX7RasterizerContext::ForgetStageState(int iStage, DWORD iState) {
    m_StageStates[iStage][iState].Flags &= ~DWORD(ZMSTATE_VALID);
}

// Magnification has no mipmap part, so the modes that differ only in their mipmap filter come down
// to point or linear. An unknown mode changes nothing and fails.
BOOL ZMDX7RasterizerContext::SetMagnification(int iStage, DWORD iValue) {
    switch (iValue) {
    case YXTEXTUREFILTER_NEAREST:
    case YXTEXTUREFILTER_MIPNEAREST:
        return SendStageState(iStage, YXTSS_MAGFILTER, kMagPoint);
    case YXTEXTUREFILTER_ANISOTROPIC:
        return SendStageState(iStage, YXTSS_MAXANISOTROPY, kAnisotropy) &&
               SendStageState(iStage, YXTSS_MAGFILTER, kMagAnisotropic);
    case YXTEXTUREFILTER_LINEAR:
    case YXTEXTUREFILTER_MIPLINEAR:
    case YXTEXTUREFILTER_LINEARMIPNEAREST:
    case YXTEXTUREFILTER_LINEARMIPLINEAR:
        return SendStageState(iStage, YXTSS_MAGFILTER, kMagLinear);
    default:
        return FALSE;
    }
}

BOOL ZMDX7RasterizerContext::SetMinification(int iStage, DWORD iValue) {
    // Tested before the range check, which covers only the modes in the table. The mipmap filter
    // is left as it was.
    if (iValue == YXTEXTUREFILTER_ANISOTROPIC)
        return SendStageState(iStage, YXTSS_MINFILTER, kMinAnisotropic) &&
               SendStageState(iStage, YXTSS_MAXANISOTROPY, kAnisotropy);
    if (iValue < YXTEXTUREFILTER_NEAREST || iValue > YXTEXTUREFILTER_LINEARMIPLINEAR)
        return FALSE;
    // The check above keeps the index between 0 and 5. Mode 5 reads entry 4, {1, 3}: minification
    // filter 1 and mipmap filter 3.
    const DWORD(&filters)[2] = kMinMipFilters[iValue - 1];
    return SendStageState(iStage, YXTSS_MINFILTER, filters[0]) &&
           SendStageState(iStage, YXTSS_MIPFILTER, filters[1]);
}

// The operations and arguments sent here are not cached: a later set of
// one of them reaches the device again.
BOOL ZMDX7RasterizerContext::SetBlendMode(int iStage, DWORD iValue) {
    // The presets below overwrite these states on the device, so their cached values no longer
    // describe it.
    for (DWORD state : kCombineStates)
        ForgetStageState(iStage, state);
    switch (iValue) {
    case YXTEXTUREBLEND_DECAL:
    case YXTEXTUREBLEND_COPY:
        return SendStageStates(iStage,
                               {kOpSelectArg1, kArgTexture, kUnused, kOpSelectArg1, kArgTexture, kUnused});
    case YXTEXTUREBLEND_DECALALPHA:
    case YXTEXTUREBLEND_DECALMASK:
        // The texture's alpha mixes its colour over the current one, while the resulting alpha
        // comes from the diffuse colour alone.
        return SendStageStates(
            iStage, {kOpBlendTextureAlpha, kArgTexture, kArgCurrent, kOpSelectArg1, kArgDiffuse, kUnused});
    case YXTEXTUREBLEND_ADD:
        return SendStageStates(iStage,
                               {kOpAdd, kArgTexture, kArgCurrent, kOpSelectArg1, kArgDiffuse, kUnused});
    case YXTEXTUREBLEND_DOTPRODUCT3:
        // The texture is combined with the constant texture factor, not with the current colour.
        return SendStageStates(
            iStage, {kOpDotProduct3, kArgTexture, kArgFactor, kOpSelectArg1, kArgCurrent, kUnused});
    default:
        // Any value without a case above is treated as modulation: texture times current, for
        // colour and alpha alike.
        return SendStageStates(
            iStage, {kOpModulate, kArgTexture, kArgCurrent, kOpModulate, kArgTexture, kArgCurrent});
    }
}

BOOL ZMDX7RasterizerContext::SetCombinePreset(int iStage, DWORD iValue) {
    // A preset writes the same operations as a blend mode, so the blend mode has to be sent again
    // the next time it is set.
    ForgetStageState(iStage, YXTSS_BLENDMODE);
    if (iValue >= DWORD(ZMDX7_COMBINEPRESETS)) {
        // With the entry still valid, a repeat of the refused preset could be taken for one
        // already in force and reported as a success.
        ForgetStageState(iStage, YXTSS_COMBINEPRESET);
        return FALSE;
    }
    // Preset 0 switches the stage off and needs no entry from the rasterizer.
    if (iValue == 0)
        return SendStageState(iStage, YXTSS_COLOROP, kOpDisable) &&
               SendStageState(iStage, YXTSS_ALPHAOP, kOpDisable);
    const ZMDX7CombinePreset *preset =
        static_cast<ZMDX7Rasterizer *>(m_Rasterizer)->GetCombinePreset(int(iValue));
    if (!preset) {
        ForgetStageState(iStage, YXTSS_COMBINEPRESET);
        return FALSE;
    }
    // The result is ignored here because ValidateDevice then judges the combination as a whole.
    SendStageStates(iStage, {preset->ColorOp, preset->ColorArg1, preset->ColorArg2, preset->AlphaOp,
                             preset->AlphaArg1, preset->AlphaArg2});
    uint32_t passes = 0;
    if (ddraw7::Succeeded(m_Device->ValidateDevice(&passes)))
        return TRUE;
    // The device cannot draw with this combination, so the stage is switched off instead of being
    // left half usable, and the preset is forgotten so that it can be tried again.
    SendStageState(iStage, YXTSS_COLOROP, kOpDisable);
    SendStageState(iStage, YXTSS_ALPHAOP, kOpDisable);
    ForgetStageState(iStage, YXTSS_COMBINEPRESET);
    return FALSE;
}
