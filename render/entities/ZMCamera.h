#pragma once
// The camera (class ZMCID_CAMERA): a 3D entity that a render context's
// viewpoint can follow, with the projection it asks for. This is the part
// the render contexts read so far: the projection settings, the aspect
// ratio and the optional target; saving and loading them come with the
// camera's own work. Every change clears the object flag
// ZM_OBJECT_UPTODATE, which the render context sets again once it has read
// the settings.

#include "render/entities/ZM3dEntity.h"

enum ZM_PROJECTIONTYPE {
    ZM_PROJECTIONPERSPECTIVE = 1,
    ZM_PROJECTIONORTHOGRAPHIC = 2,
};

class ZMCamera : public ZM3dEntity {
public:
    ZM_DECLARE_CLASS(ZMCamera)

    explicit ZMCamera(ZMContext *iContext = nullptr, const char *iName = nullptr);

    // The 3D entity's chunk inside one of this class; the settings are not saved yet.
    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;

    virtual int GetProjectionType() const { return m_ProjectionType; }
    virtual void SetProjectionType(int iType);
    virtual float GetOrthographicZoom() const { return m_Zoom; }
    virtual void SetOrthographicZoom(float iZoom);
    // Radians.
    virtual float GetFov() const { return m_Fov; }
    virtual void SetFov(float iFov);
    virtual float GetFrontPlane() const { return m_FrontPlane; }
    virtual void SetFrontPlane(float iFront);
    virtual float GetBackPlane() const { return m_BackPlane; }
    virtual void SetBackPlane(float iBack);
    // Width to height, as two whole numbers (4:3 at first).
    virtual void GetAspectRatio(int &oWidth, int &oHeight) const;
    virtual void SetAspectRatio(int iWidth, int iHeight);
    // Null for a camera without a target.
    virtual ZM3dEntity *GetTarget() const { return m_Target; }
    virtual void SetTarget(ZM3dEntity *iTarget) { m_Target = iTarget; }

private:
    void SettingsChanged() { ModifyObjectFlags(0, ZM_OBJECT_UPTODATE); }

    int m_ProjectionType = ZM_PROJECTIONPERSPECTIVE;
    float m_Zoom = 1.0f;
    float m_Fov = 0.7853982f;
    float m_FrontPlane = 1.0f;
    float m_BackPlane = 4000.0f;
    int m_AspectWidth = 4;
    int m_AspectHeight = 3;
    ZM3dEntity *m_Target = nullptr;
};
