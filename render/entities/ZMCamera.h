#pragma once
// The camera (class ZMCID_CAMERA): a 3D entity that carries a projection,
// perspective with a vertical field of view or orthographic with a zoom,
// between a front and a back plane, for an aspect ratio of two integers.
// Render contexts see from it. This is the part the render context reads;
// persistence, copies and the projection matrix come with the camera's
// own work. Every setter clears ZM_OBJECT_UPTODATE, which tells the render
// contexts to read the settings again.

#include "render/entities/ZM3dEntity.h"

class ZMCamera : public ZM3dEntity {
public:
    ZM_DECLARE_CLASS(ZMCamera)

    explicit ZMCamera(ZMContext *iContext = nullptr, const char *iName = nullptr);

    // The 3D entity's chunk inside one of this class; the settings are not saved yet.
    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;

    virtual float GetFrontPlane() const { return m_FrontPlane; }
    // 0 or less is stored as 0.01.
    virtual void SetFrontPlane(float iFront);
    virtual float GetBackPlane() const { return m_BackPlane; }
    virtual void SetBackPlane(float iBack);
    virtual float GetFov() const { return m_Fov; }
    virtual void SetFov(float iFov);
    // Bit 0 set: perspective.
    virtual int GetProjectionType() const { return m_ProjectionType; }
    virtual void SetProjectionType(int iType);
    virtual float GetOrthographicZoom() const { return m_Zoom; }
    virtual void SetOrthographicZoom(float iZoom);
    virtual void GetAspectRatio(int &oWidth, int &oHeight) const;
    virtual void SetAspectRatio(int iWidth, int iHeight);
    // Null for a plain camera.
    virtual ZM3dEntity *GetTarget() { return nullptr; }

private:
    void Changed() { ModifyObjectFlags(0, ZM_OBJECT_UPTODATE); }

    float m_Fov = 0.5f;
    float m_FrontPlane = 1.0f;
    float m_BackPlane = 4000.0f;
    int m_ProjectionType = 1;
    float m_Zoom = 1.0f;
    int m_AspectWidth = 4;
    int m_AspectHeight = 3;
};
