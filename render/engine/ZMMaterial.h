#pragma once
// A material (class ZMCID_MATERIAL): how a surface is drawn. It holds the
// lighting colours, up to four textures, filtering, addressing, blending,
// depth and alpha tests, culling, fill and shade modes and an optional
// effect with its parameter. Every setter stamps the material with the
// render manager's change counter, which batching compares.
//
// SetAsCurrent turns it into the states of a render context's rasterizer
// context before a draw.

#include "engine/core/ZMBeObject.h"
#include "foundation/math/YxColor.h"
#include "foundation/math/YxMatrix.h"
#include "rasterizers/common/ZMRasterizerTypes.h"
#include "render/engine/ZMRenderClassIds.h"

class ZM3dEntity;
class ZMParameter;
class ZMRasterizerContext;
class ZMShader;
struct ZMShaderRecord;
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
    // The object typed as this class when it is one or derives from it, else null.
    static ZMMaterial *Cast(ZMObject *iO) {
        return ZMIsChildClassOf(iO, ZMCID_MATERIAL) ? static_cast<ZMMaterial *>(iO) : nullptr;
    }
    ZM_DECLARE_CLASS(ZMMaterial)

    explicit ZMMaterial(ZMContext *iContext = nullptr, const char *iName = nullptr);
    // Frees the shader record.
    ~ZMMaterial() override;

    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    // Reads the present and the older layouts; only texture objects are
    // taken as textures.
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    // The effect parameter and the textures are saved first.
    void PreSave(ZMFile *iFile, ZMDWORD iFlags) override;
    // For a texture: TRUE when it is one of the four.
    BOOL IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) override;
    // Textures being deleted leave their slots.
    void CheckPreDeletion() override;
    // With dependencies texture 0 follows.
    void AddToScene(ZMScene *iScene, BOOL iDependencies = TRUE) override;
    ZMERROR RemoveFromScene(ZMScene *iScene, BOOL iDependencies = TRUE) override;
    int GetMemoryOccupation() override;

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

    // Null without a shader. With refresh a usable shader rebuilds the
    // parameters and selects the technique again; an unusable one leaves no
    // technique selected.
    virtual ZMShaderRecord *GetShader(BOOL iRefresh = FALSE);
    // A new shader gets a new record, no technique selected, its
    // parameters built; the same shader changes nothing, null frees the record.
    virtual void SetShader(ZMShader *iShader);
    // Through the shader manager: no shader when it or the name is unknown.
    virtual void SetShaderByName(const char *iName);
    // The first shader parameter of that name: FALSE when there is none.
    virtual BOOL SetShaderParamValue(const char *iName, const void *iBuffer);
    virtual BOOL SetShaderParamObject(const char *iName, ZMObject *iObject);
    virtual BOOL GetShaderParamValue(const char *iName, void *oBuffer);
    virtual ZMObject *GetShaderParamObject(const char *iName);
    // The material takes the record over, freeing the one it had.
    virtual void SetShaderRecord(ZMShaderRecord *iRecord);
    // The record and its parameter objects go.
    virtual void FreeShaderRecord();
    // Colours (when lit), culling, the textures and effect of the stage,
    // depth, alpha and blending states; TRUE even when a texture has no
    // video copy (its stage is then left without one).
    virtual BOOL SetAsCurrent(ZM2_3D::ZMRenderContext *iContext, BOOL iLit = TRUE, int iStage = 0);

    // The effects' set-ups; each returns 2 when it set the stages itself,
    // 1 when it set coordinates and texture matrices, else 0. A TexGen value
    // outside the table changes nothing.
    DWORD ApplyTexGen(ZM2_3D::ZMRenderContext *iContext, int iTexGen, ZM3dEntity *iReferential, int iStage);
    DWORD ApplyCombineEffect(ZM2_3D::ZMRenderContext *iContext, int iStage);
    DWORD ApplyBumpEffect(ZM2_3D::ZMRenderContext *iContext);
    DWORD ApplyDP3Effect(ZM2_3D::ZMRenderContext *iContext, int iStage);

    // The render manager's change counter at the last setter call.
    DWORD GetModificationStamp() const { return m_ModificationStamp; }
    // The colours and power the rasterizer receives.
    const YxMaterialParams &GetMaterialParams() const { return m_Material; }
    DWORD GetPackedState() const { return m_State; }
    // The shader parameter of the name, null without one.
    ZMParameter *FindShaderParameter(const char *iName) const;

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
    static constexpr DWORD kFieldMask = 0x1F;
    static constexpr DWORD kEffectFieldMask = 0x3F;

    static YxColor ColorOf(const float iColor[4]) {
        return YxColor(iColor[0], iColor[1], iColor[2], iColor[3]);
    }
    static void StoreColor(float oColor[4], const YxColor &iColor) {
        oColor[0] = iColor.r;
        oColor[1] = iColor.g;
        oColor[2] = iColor.b;
        oColor[3] = iColor.a;
    }
    void LoadPackedSection(ZMStateChunk *iChunk);
    void LoadOlderSection(ZMStateChunk *iChunk, int iSize);
    static constexpr int kStoredModes = 8;
    void SetStoredModes(const DWORD (&iStored)[kStoredModes]);
    ZMTexture *ReadTexture(ZMStateChunk *iChunk);
    BOOL StateBit(DWORD iBit) const { return (m_State & iBit) != 0; }
    DWORD StateField(int iShift) const {
        return (m_State >> iShift) & (iShift == kEffectShift ? kEffectFieldMask : kFieldMask);
    }
    void SetStateBit(DWORD iBit, BOOL iOn);
    void SetStateField(int iShift, DWORD iValue);
    void UpdateSpecularInUse();
    void Touch();
    void TellTransparencyChanged();
    void SetEffectParameter(const struct ZMEffectDescription &iEffect);
    BOOL SetTextureStages(ZM2_3D::ZMRenderContext *iContext, ZMRasterizerContext *iRaster, int iStage);
    static void ClearTextureStage(ZMRasterizerContext *iRaster, int iStage);
    DWORD ApplyEffect(ZM2_3D::ZMRenderContext *iContext, int iStage);
    DWORD ApplyCustomEffect(ZM2_3D::ZMRenderContext *iContext, int iEffect, int iStage);
    int TexGenParameterValue() const;
    YxMatrix ProjectTexGenMatrix(ZMRasterizerContext *iRaster, ZM3dEntity *iCamera,
                                 ZM3dEntity *iReferential) const;
    // The texture's own SetAsCurrent; clamping only when the material clamps.
    int SetTextureCurrent(ZM2_3D::ZMRenderContext *iContext, int iTexture, int iStage, BOOL iClamp);
    void SetTextureSamplerStates(ZMRasterizerContext *iRaster, int iStage, BOOL iBorder) const;
    void SetAddressStates(ZMRasterizerContext *iRaster, int iStage) const;
    static void SetFloatStageState(ZMRasterizerContext *iRaster, int iStage, DWORD iState, float iValue);
    void DestroyEffectParameter();
    void SaveShaderSection(ZMStateChunk *iChunk);
    void SaveShaderDependencies(ZMFile *iFile, ZMDWORD iFlags);
    void LoadShaderSection(ZMStateChunk *iChunk);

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
    ZMShaderRecord *m_ShaderRecord = nullptr;
    DWORD m_ModificationStamp = 0;
};
