#pragma once
// Cameras (class ZMCID_CAMERA): 3D entities that carry a projection,
// perspective with a vertical field of view or orthographic with a zoom,
// between a front and a back plane, for an aspect ratio of two integers.
// Render contexts see from them: the world matrix places the view and
// ComputeProjectionMatrix gives the projection. Every setter clears
// ZM_OBJECT_UPTODATE, which tells the render contexts to read the settings
// again. A target camera (ZMCID_TARGETCAMERA) also names a target entity;
// it never turns toward it by itself.

#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMTargetedEntity.h"

// Bit 0 of the projection type.
enum ZM_PROJECTIONTYPE {
    ZM_PROJECTIONORTHOGRAPHIC = 0,
    ZM_PROJECTIONPERSPECTIVE = 1,
};

// The attribute whose object (a 3D entity) gives the window a camera looks
// through: the projection becomes the off-centre frustum through its box.
constexpr const char *ZM_CAMERA_WINDOWATTRIBUTE = "6UjqYm2yz9RwhzNkwu6Ynhp";

class ZMCamera : public ZM3dEntity {
public:
    // The object typed as this class when it is one or derives from it, else null.
    static ZMCamera *Cast(ZMObject *iO) {
        return ZMIsChildClassOf(iO, ZMCID_CAMERA) ? static_cast<ZMCamera *>(iO) : nullptr;
    }
    ZM_DECLARE_CLASS(ZMCamera)
    static const char *GetDependencies(int, int) { return nullptr; }
    static int GetDependenciesCount(int) { return 0; }

    explicit ZMCamera(ZMContext *iContext = nullptr, const char *iName = nullptr);
    ~ZMCamera() override;

    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    // Also reads the layout of data versions below 5.
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    int GetMemoryOccupation() override;
    ZMERROR CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) override;

    virtual float GetFrontPlane() const { return m_FrontPlane; }
    // 0 or less is stored as 0.01.
    virtual void SetFrontPlane(float iFront);
    virtual float GetBackPlane() const { return m_BackPlane; }
    virtual void SetBackPlane(float iBack);
    // The full vertical angle, in radians.
    virtual float GetFov() const { return m_Fov; }
    virtual void SetFov(float iFov);
    // Bit 0 set: perspective.
    virtual int GetProjectionType() const { return m_ProjectionType; }
    virtual void SetProjectionType(int iType);
    virtual void SetOrthographicZoom(float iZoom);
    virtual float GetOrthographicZoom() const { return m_Zoom; }
    virtual void SetAspectRatio(int iWidth, int iHeight);
    virtual void GetAspectRatio(int &oWidth, int &oHeight) const;
    // The aspect height is kept positive by the callers: 0 gives infinities.
    virtual void ComputeProjectionMatrix(YxMatrix &oMatrix);
    // Keeps the view direction and brings the up vector back toward the world's.
    virtual void ResetRoll();
    // Turns about the camera's own view axis; the children follow.
    virtual void Roll(float iAngle);
    // Null for a plain camera.
    virtual ZM3dEntity *GetTarget() const { return nullptr; }
    // Nothing for a plain camera.
    virtual void SetTarget(ZM3dEntity *) {}

private:
    void SettingsChanged() { ModifyObjectFlags(0, ZM_OBJECT_UPTODATE); }
    // The entity the window attribute names, or null.
    ZM3dEntity *WindowEntity();
    void ComputeWindowProjection(YxMatrix &oMatrix, ZM3dEntity *iWindow);
    void LoadOlderSettings(ZMStateChunk *iChunk);

    float m_Fov = 0.5f;
    float m_FrontPlane = 1.0f;
    float m_BackPlane = 4000.0f;
    int m_ProjectionType = ZM_PROJECTIONPERSPECTIVE;
    float m_Zoom = 1.0f;
    int m_AspectWidth = 4;
    int m_AspectHeight = 3;
};

struct ZMTargetCameraTraits {
    static constexpr ZM_CLASSID kClassID = ZMCID_TARGETCAMERA;
    static constexpr ZMDWORD kMarker = ZM_3DENTITY_TARGETCAMERA;
    static constexpr DWORD kChunkTarget = 0x10000000;
    static constexpr ZMDWORD kSaveFlags = 0x70000000;
    // Naming the current target again does nothing.
    static constexpr BOOL kKeepsCurrentTarget = TRUE;
};

// The target is marked ZM_3DENTITY_TARGETCAMERA.
class ZMTargetCamera : public ZMTargetedEntity<ZMCamera, ZMTargetCameraTraits> {
public:
    // The object typed as this class when it is one or derives from it, else null.
    static ZMTargetCamera *Cast(ZMObject *iO) {
        return ZMIsChildClassOf(iO, ZMCID_TARGETCAMERA) ? static_cast<ZMTargetCamera *>(iO) : nullptr;
    }
    ZM_DECLARE_CLASS(ZMTargetCamera)

    explicit ZMTargetCamera(ZMContext *iContext = nullptr, const char *iName = nullptr);
};
