#include "render/entities/ZMCamera.h"

#include "render/engine/ZMRenderChunks.h"

ZM_DEFINE_CLASS(ZMCamera, ZMCID_CAMERA, "Camera");

void ZMCamera::Register() {}

ZMStateChunk *ZMCamera::Save(ZMFile *iFile, ZMDWORD iFlags) {
    return ZMWrapStateChunk(ZM3dEntity::Save(iFile, iFlags), m_ClassID, iFile, GetClassID() == m_ClassID);
}

ZMCamera::ZMCamera(ZMContext *iContext, const char *iName) : ZM3dEntity(iContext, iName) {}

void ZMCamera::SetProjectionType(int iType) {
    m_ProjectionType = iType;
    SettingsChanged();
}

void ZMCamera::SetOrthographicZoom(float iZoom) {
    m_Zoom = iZoom;
    SettingsChanged();
}

void ZMCamera::SetFov(float iFov) {
    m_Fov = iFov;
    SettingsChanged();
}

void ZMCamera::SetFrontPlane(float iFront) {
    m_FrontPlane = iFront;
    SettingsChanged();
}

void ZMCamera::SetBackPlane(float iBack) {
    m_BackPlane = iBack;
    SettingsChanged();
}

void ZMCamera::GetAspectRatio(int &oWidth, int &oHeight) const {
    oWidth = m_AspectWidth;
    oHeight = m_AspectHeight;
}

void ZMCamera::SetAspectRatio(int iWidth, int iHeight) {
    m_AspectWidth = iWidth;
    m_AspectHeight = iHeight;
    SettingsChanged();
}
