#pragma once
// A material (class ZMCID_MATERIAL): how a surface is drawn. It holds the
// lighting colours, up to four textures, filtering, addressing, blending,
// depth and alpha tests, culling, fill and shade modes and an optional
// effect with its parameter. Every setter stamps the material with the
// render manager's change counter, which batching compares.
//
// Putting the material into a rasterizer context, saving it and shaders
// come with the material's drawing.

#include "engine/core/ZMBeObject.h"
#include "foundation/math/YxColor.h"
#include "rasterizers/common/ZMRasterizerTypes.h"

class ZMParameter;
class ZMTexture;
namespace ZM2_3D {
class ZMRenderContext;
}

enum YX_EFFECT : int {
    YXEFFECT_NONE = 0,
    YXEFFECT_TEXGEN = 1,
    YXEFFECT_TEXGENREF = 2,
    YXEFFECT_BUMPENV = 3,
    YXEFFECT_DP3 = 4,
    YXEFFECT_2TEXTURES = 5,
    YXEFFECT_3TEXTURES = 6,
};

// Specular highlights are on only for a power above this.
constexpr float ZM_MATERIAL_SPECULARPOWERMIN = 0.05f;
constexpr int ZM_MATERIAL_TEXTURECOUNT = 4;

class ZMMaterial : public ZMBeObject {
public:
    ZM_DECLARE_CLASS(ZMMaterial)

    explicit ZMMaterial(ZMContext *iContext = nullptr, const char *iName = nullptr);

    // The behavioral object's chunk inside one of this class.
    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;

    virtual float GetPower() const { return m_Material.SpecularPower; }
    // The specular colour is in use only for a power above 0.05.
    virtual void SetPower(float iPower);
    virtual YxColor GetAmbient() const { return ColorOf(m_Material.Ambient); }
    virtual void SetAmbient(const YxColor &iColor);
    virtual YxColor GetDiffuse() const { return ColorOf(m_Material.Diffuse); }
    virtual void SetDiffuse(const YxColor &iColor);
    // The stored specular colour, in use or not.
    virtual YxColor GetSpecular() const { return m_Specular; }
    virtual void SetSpecular(const YxColor &iColor);
    virtual YxColor GetEmissive() const { return ColorOf(m_Material.Emissive); }
    virtual void SetEmissive(const YxColor &iColor);
    // Null for an index outside 0-3.
    virtual ZMTexture *GetTexture(int iIndex = 0) const;
    // An index outside 0-3 changes nothing.
    virtual void SetTexture(int iIndex, ZMTexture *iTexture);
    virtual void SetTexture(ZMTexture *iTexture) { SetTexture(0, iTexture); }
    virtual void SetTextureBlendMode(YXTEXTURE_BLENDMODE iMode);
    virtual YXTEXTURE_BLENDMODE GetTextureBlendMode() const { return m_TextureBlendMode; }
    virtual void SetTextureMinMode(YXTEXTURE_FILTERMODE iMode);
    virtual YXTEXTURE_FILTERMODE GetTextureMinMode() const { return m_TextureMinMode; }
    virtual void SetTextureMagMode(YXTEXTURE_FILTERMODE iMode);
    virtual YXTEXTURE_FILTERMODE GetTextureMagMode() const { return m_TextureMagMode; }
    virtual void SetTextureAddressMode(YXTEXTURE_ADDRESSMODE iMode);
    virtual YXTEXTURE_ADDRESSMODE GetTextureAddressMode() const { return m_TextureAddressMode; }
    virtual void SetTextureBorderColor(DWORD iColor);
    virtual DWORD GetTextureBorderColor() const { return m_TextureBorderColor; }
    virtual void SetSourceBlend(YXBLEND_MODE iMode);
    // A change tells the render engine that transparencies changed.
    virtual void SetDestBlend(YXBLEND_MODE iMode);
    virtual YXBLEND_MODE GetSourceBlend() const { return m_SourceBlend; }
    virtual YXBLEND_MODE GetDestBlend() const { return m_DestBlend; }
    virtual BOOL IsTwoSided() const { return StateBit(kTwoSided); }
    virtual void SetTwoSided(BOOL iTwoSided);
    virtual BOOL ZWriteEnabled() const { return StateBit(kZWrite); }
    virtual void EnableZWrite(BOOL iEnable = TRUE);
    virtual BOOL AlphaBlendEnabled() const { return StateBit(kAlphaBlend); }
    // A change tells the render engine that transparencies changed.
    virtual void EnableAlphaBlend(BOOL iEnable = TRUE);
    virtual YXCMPFUNC GetZFunc() const { return YXCMPFUNC(StateField(kZFuncShift)); }
    virtual void SetZFunc(YXCMPFUNC iFunction = YXCMP_LESSEQUAL);
    virtual BOOL PerspectiveCorrectionEnabled() const { return StateBit(kPerspective); }
    virtual void EnablePerpectiveCorrection(BOOL iEnable = TRUE);
    virtual void SetFillMode(YXFILL_MODE iMode);
    virtual YXFILL_MODE GetFillMode() const { return m_FillMode; }
    virtual void SetShadeMode(YXSHADE_MODE iMode);
    virtual YXSHADE_MODE GetShadeMode() const { return m_ShadeMode; }
    // Blending on, alpha test off and a destination blend other than zero.
    virtual BOOL IsAlphaTransparent() const;
    virtual BOOL AlphaTestEnabled() const { return StateBit(kAlphaTest); }
    // A change tells the render engine that transparencies changed.
    virtual void EnableAlphaTest(BOOL iEnable = TRUE);
    virtual YXCMPFUNC GetAlphaFunc() const { return YXCMPFUNC(StateField(kAlphaFuncShift)); }
    virtual void SetAlphaFunc(YXCMPFUNC iFunction = YXCMP_ALWAYS);
    virtual BYTE GetAlphaRef() const { return m_AlphaRef; }
    virtual void SetAlphaRef(BYTE iReference = 0);
    // Makes, renames or re-types the effect parameter as the effect's
    // description says; effect 0 destroys it.
    virtual void SetEffect(YX_EFFECT iEffect);
    virtual YX_EFFECT GetEffect() const { return YX_EFFECT(StateField(kEffectShift)); }
    virtual ZMParameter *GetEffectParameter() const { return m_EffectParameter; }
    // The material's colours and render states into the render context's
    // rasterizer context. Textures have no video copies yet: the stage is
    // left without one.
    virtual void SetAsCurrent(ZM2_3D::ZMRenderContext *iRenderContext, BOOL iLit = TRUE,
                              int iTextureStage = 0);

    // The render manager's change counter at the last setter call.
    DWORD GetModificationStamp() const { return m_ModificationStamp; }
    // The colours and power the rasterizer receives.
    const YxMaterialParams &GetMaterialParams() const { return m_Material; }
    DWORD GetPackedState() const { return m_State; }

private:
    // Bits and fields of the packed state word.
    static constexpr DWORD kTwoSided = 0x1;
    static constexpr DWORD kZWrite = 0x2;
    static constexpr DWORD kPerspective = 0x4;
    static constexpr DWORD kAlphaBlend = 0x8;
    static constexpr DWORD kAlphaTest = 0x10;
    static constexpr int kEffectShift = 8;
    static constexpr int kZFuncShift = 14;
    static constexpr int kAlphaFuncShift = 19;

    static YxColor ColorOf(const float iColor[4]) {
        return YxColor(iColor[0], iColor[1], iColor[2], iColor[3]);
    }
    BOOL StateBit(DWORD iBit) const { return (m_State & iBit) != 0; }
    DWORD StateField(int iShift) const;
    void SetStateBit(DWORD iBit, BOOL iOn);
    void SetStateField(int iShift, DWORD iValue);
    void UpdateSpecularInUse();
    void Touch();
    void SetEffectParameter(const struct ZMEffectDescription &iEffect);
    void DestroyEffectParameter();

    ZMTexture *m_Textures[ZM_MATERIAL_TEXTURECOUNT] = {};
    YxMaterialParams m_Material;
    YxColor m_Specular;
    YXTEXTURE_BLENDMODE m_TextureBlendMode = YXTEXTUREBLEND_MODULATEALPHA;
    YXTEXTURE_FILTERMODE m_TextureMinMode = YXTEXTUREFILTER_LINEARMIPLINEAR;
    YXTEXTURE_FILTERMODE m_TextureMagMode = YXTEXTUREFILTER_LINEAR;
    YXBLEND_MODE m_SourceBlend = YXBLEND_ONE;
    YXBLEND_MODE m_DestBlend = YXBLEND_ZERO;
    YXSHADE_MODE m_ShadeMode = YXSHADE_GOURAUD;
    YXFILL_MODE m_FillMode = YXFILL_SOLID;
    YXTEXTURE_ADDRESSMODE m_TextureAddressMode = YXTEXTURE_ADDRESSWRAP;
    DWORD m_TextureBorderColor = 0;
    DWORD m_State;
    BYTE m_AlphaRef = 0;
    ZMParameter *m_EffectParameter = nullptr;
    DWORD m_ModificationStamp = 0;
};
