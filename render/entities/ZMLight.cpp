#include "render/entities/ZMLight.h"

#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMRenderChunks.h"
#include "render/engine/ZMRenderClassIds.h"

ZM_DEFINE_CLASS(ZMLight, ZMCID_LIGHT, "Light");

void ZMLight::Register() {}

ZMStateChunk *ZMLight::Save(ZMFile *iFile, ZMDWORD iFlags) {
    return ZMWrapStateChunk(ZM3dEntity::Save(iFile, iFlags), m_ClassID, iFile, GetClassID() == m_ClassID);
}

ZMLight::ZMLight(ZMContext *iContext, const char *iName) : ZM3dEntity(iContext, iName) {
    m_Light.Diffuse[0] = m_Light.Diffuse[1] = m_Light.Diffuse[2] = m_Light.Diffuse[3] = 1.0f;
    m_Light.Attenuation0 = 1.0f;
}

void ZMLight::Active(BOOL iActive) {
    m_LightFlags = iActive ? m_LightFlags | ZM_LIGHT_ACTIVE : m_LightFlags & ~ZM_LIGHT_ACTIVE;
}

BOOL ZMLight::ApplyToRasterizer(ZMRasterizerContext *iRasterizer, int iSlot) {
    if (!iRasterizer || !IsVisible() || !GetActivity())
        return FALSE;
    const YxMatrix &world = GetWorldMatrix();
    m_Light.Position = YxVector(world[3][0], world[3][1], world[3][2]);
    m_Light.Direction = YxVector(world[2][0], world[2][1], world[2][2]);
    iRasterizer->SetLight(DWORD(iSlot), &m_Light);
    iRasterizer->EnableLight(DWORD(iSlot), TRUE);
    return TRUE;
}
