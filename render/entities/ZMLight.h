#pragma once
// The light (class ZMCID_LIGHT): a 3D entity whose world matrix places a
// hardware light, kept in the record the rasterizers take. This is the part
// the render context uses each frame, the hand-over into a light slot;
// colours, attenuations, spots, power, persistence and copies come with the
// light's own work.

#include "rasterizers/common/ZMRasterizerTypes.h"
#include "render/entities/ZM3dEntity.h"

class ZMRasterizerContext;

constexpr ZMDWORD ZM_LIGHT_ACTIVE = 0x100;

class ZMLight : public ZM3dEntity {
public:
    ZM_DECLARE_CLASS(ZMLight)

    explicit ZMLight(ZMContext *iContext = nullptr, const char *iName = nullptr);

    // The 3D entity's chunk inside one of this class; the settings are not saved yet.
    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;

    virtual YXLIGHT_TYPE GetType() const { return YXLIGHT_TYPE(m_Light.Type); }
    virtual void SetType(YXLIGHT_TYPE iType) { m_Light.Type = iType; }
    virtual void Active(BOOL iActive);
    virtual BOOL GetActivity() const { return (m_LightFlags & ZM_LIGHT_ACTIVE) != 0; }
    // Null for a plain light.
    virtual ZM3dEntity *GetTarget() { return nullptr; }

    // Sets the light into the slot and enables it; FALSE, touching nothing,
    // for a hidden or inactive light.
    BOOL ApplyToRasterizer(ZMRasterizerContext *iRasterizer, int iSlot);

private:
    YxLightParams m_Light;
    ZMDWORD m_LightFlags = ZM_LIGHT_ACTIVE;
};
