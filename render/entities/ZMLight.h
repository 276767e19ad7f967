#pragma once
// Lights (class ZMCID_LIGHT): 3D entities whose world matrix places a
// hardware light (point, spot, directional), kept in the record the
// rasterizers take. Each frame the render context offers every light of its
// list a slot (ApplyToRasterizer). A target light (ZMCID_TARGETLIGHT) also
// names a target entity; it never turns toward it by itself.

#include "foundation/math/YxColor.h"
#include "rasterizers/common/ZMRasterizerTypes.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMTargetedEntity.h"

class ZMRasterizerContext;

// Light flags (the low 8 bits share a stored word with the type).
constexpr ZMDWORD ZM_LIGHT_ACTIVE = 0x100;
constexpr ZMDWORD ZM_LIGHT_SPECULAR = 0x200;

class ZMLight : public ZM3dEntity {
public:
    // The object typed as this class when it is one or derives from it, else null.
    static ZMLight *Cast(ZMObject *iO) {
        return ZMIsChildClassOf(iO, ZMCID_LIGHT) ? static_cast<ZMLight *>(iO) : nullptr;
    }
    ZM_DECLARE_CLASS(ZMLight)
    static const char *GetDependencies(int, int) { return nullptr; }
    static int GetDependenciesCount(int) { return 0; }

    // The attenuations follow "ZM2_3D/DX5LightingModel": constant 1 and
    // linear 0 with it, else 0.5 and 0.02.
    explicit ZMLight(ZMContext *iContext = nullptr, const char *iName = nullptr);
    ~ZMLight() override;

    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    // Also reads the layout of data versions below 5. A type outside point,
    // spot and directional (a stored parallel-point light among them) loads
    // as a point light.
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    int GetMemoryOccupation() override;
    ZMERROR CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) override;

    // No setter checks its value.
    virtual void SetColor(const YxColor &iColor);
    virtual const YxColor &GetColor() const { return m_Color; }
    virtual void SetConstantAttenuation(float iValue) { m_Light.Attenuation0 = iValue; }
    virtual void SetLinearAttenuation(float iValue) { m_Light.Attenuation1 = iValue; }
    virtual void SetQuadraticAttenuation(float iValue) { m_Light.Attenuation2 = iValue; }
    virtual float GetConstantAttenuation() const { return m_Light.Attenuation0; }
    virtual float GetLinearAttenuation() const { return m_Light.Attenuation1; }
    virtual float GetQuadraticAttenuation() const { return m_Light.Attenuation2; }
    virtual YXLIGHT_TYPE GetType() const { return YXLIGHT_TYPE(m_Light.Type); }
    virtual void SetType(YXLIGHT_TYPE iType) { m_Light.Type = DWORD(iType); }
    virtual float GetRange() const { return m_Light.Range; }
    virtual void SetRange(float iRange) { m_Light.Range = iRange; }
    // Cone angles in radians.
    virtual float GetHotSpot() const { return m_Light.InnerSpotAngle; }
    virtual float GetFallOff() const { return m_Light.OuterSpotAngle; }
    virtual void SetHotSpot(float iAngle) { m_Light.InnerSpotAngle = iAngle; }
    virtual void SetFallOff(float iAngle) { m_Light.OuterSpotAngle = iAngle; }
    virtual float GetFallOffShape() const { return m_Light.Falloff; }
    virtual void SetFallOffShape(float iShape) { m_Light.Falloff = iShape; }
    virtual void Active(BOOL iActive);
    virtual BOOL GetActivity() const { return (m_Flags & ZM_LIGHT_ACTIVE) != 0; }
    virtual void SetSpecularFlag(BOOL iSpecular);
    virtual BOOL GetSpecularFlag() const { return (m_Flags & ZM_LIGHT_SPECULAR) != 0; }
    // Null for a plain light.
    virtual ZM3dEntity *GetTarget() const { return nullptr; }
    // Nothing for a plain light.
    virtual void SetTarget(ZM3dEntity *) {}
    virtual float GetLightPower() const { return m_Power; }
    // Multiplies the colours handed to the rasterizer.
    virtual void SetLightPower(float iPower = 1.0f) { m_Power = iPower; }

    // Sets the light into the slot and enables it. FALSE, leaving the slot
    // as it was, for a hidden or inactive light, or for a light that is not
    // directional and whose attenuations sum to almost nothing.
    BOOL ApplyToRasterizer(ZMRasterizerContext *iRasterizer, int iIndex);
    // The record as the rasterizer took it last (colours without the power).
    const YxLightParams &GetLightParams() const { return m_Light; }

private:
    void LoadOlderSettings(ZMStateChunk *iChunk);
    int LightingModel() const;

    // The record's diffuse colour mirrors it.
    YxColor m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    YxLightParams m_Light;
    ZMDWORD m_Flags = ZM_LIGHT_ACTIVE;
    float m_Power = 1.0f;
};

struct ZMTargetLightTraits {
    static constexpr ZM_CLASSID kClassID = ZMCID_TARGETLIGHT;
    static constexpr ZMDWORD kMarker = ZM_3DENTITY_TARGETLIGHT;
    static constexpr DWORD kChunkTarget = 0x80000000;
    static constexpr ZMDWORD kSaveFlags = 0xf0000000;
    // Naming the current target again marks it again.
    static constexpr BOOL kKeepsCurrentTarget = FALSE;
};

// The target is marked ZM_3DENTITY_TARGETLIGHT.
class ZMTargetLight : public ZMTargetedEntity<ZMLight, ZMTargetLightTraits> {
public:
    // The object typed as this class when it is one or derives from it, else null.
    static ZMTargetLight *Cast(ZMObject *iO) {
        return ZMIsChildClassOf(iO, ZMCID_TARGETLIGHT) ? static_cast<ZMTargetLight *>(iO) : nullptr;
    }
    ZM_DECLARE_CLASS(ZMTargetLight)

    explicit ZMTargetLight(ZMContext *iContext = nullptr, const char *iName = nullptr);
};
