#pragma once
// What one render context draws: the objects attached to it (3D entities,
// among them cameras and lights, and 2D entities), the viewpoint it sees
// from, the camera the viewpoint may follow, the background material, fog
// and ambient light. Its Draw is one scene draw between the rasterizer's
// begin and end of scene: frame states, background sprites, view and
// lights, the callbacks and managers around the 3D part, foreground sprites.

#include "engine/core/ZMErrors.h"
#include "engine/core/ZMObjectArrays.h"
#include "foundation/geometry/YxRect.h"

class ZM3dEntity;
class ZMCamera;
class ZMContext;
class ZMMaterial;
class ZMRasterizerContext;
class ZMRenderObject;

namespace ZM2_3D {

class ZMRenderContext;

// Fog modes of the rasterizer's fog states.
enum YXFOG_MODE : DWORD {
    YXFOG_NONE = 0,
    YXFOG_EXP = 1,
    YXFOG_EXP2 = 2,
    YXFOG_LINEAR = 3,
};

class ZMRenderedScene {
public:
    // Creates the background material and the viewpoint through the context.
    explicit ZMRenderedScene(ZMRenderContext *iRenderContext);
    // Destroys them, when they still exist.
    ~ZMRenderedScene();
    ZMRenderedScene(const ZMRenderedScene &) = delete;
    ZMRenderedScene &operator=(const ZMRenderedScene &) = delete;

    // 3D entities (cameras and lights in their own lists too) and 2D
    // entities; a 2D entity without a parent goes under the render
    // manager's background or foreground root. Other classes are ignored.
    void AddObject(ZMRenderObject *iObject);
    void RemoveObject(ZMRenderObject *iObject);
    // Empties the lists; the entities forget the context unless the engine
    // context is clearing everything. The viewpoint and the material stay.
    void Clear();

    // The viewpoint takes the attached camera's place, and its settings
    // when they changed.
    void PrepareViewpoint(DWORD iOptions);
    // With ZM_RENDER_USECAMERARATIO the viewport keeps the camera's aspect
    // ratio (4:3 without a camera), centred in the surface.
    void UpdateViewport(BOOL iForce, DWORD iOptions);
    // One scene draw; 0.
    ZMERROR Draw(DWORD iOptions);
    // Disables the light slots of the previous frame and sets each light
    // into the next free slot.
    void SetupLights(ZMRasterizerContext *iRasterizer);
    void SetupFrameStates(ZMRasterizerContext *iRasterizer);
    void DrawSprites(DWORD iOptions, BOOL iBackground);
    void SetViewportRect(const YxRect &iRect);

    ZM3dEntity *GetViewpoint() const { return m_Viewpoint; }
    ZMMaterial *GetBackgroundMaterial() const { return m_BackgroundMaterial; }
    ZMCamera *GetAttachedCamera() const { return m_AttachedCamera; }
    void SetAttachedCamera(ZMCamera *iCamera) { m_AttachedCamera = iCamera; }
    const XObjectPointerArray &Get3dEntities() const { return m_3dEntities; }
    const XObjectPointerArray &GetCameras() const { return m_Cameras; }
    const XObjectPointerArray &GetLights() const { return m_Lights; }
    const XObjectPointerArray &Get2dEntities() const { return m_2dEntities; }
    int GetLightsInUse() const { return m_LightsInUse; }

    // The fog mode may become linear at the next frame ("ZM2_3D/ForceLinearFog").
    YXFOG_MODE GetFogMode() const { return m_FogMode; }
    void SetFogMode(YXFOG_MODE iMode) { m_FogMode = iMode; }
    float GetFogStart() const { return m_FogStart; }
    void SetFogStart(float iStart) { m_FogStart = iStart; }
    float GetFogEnd() const { return m_FogEnd; }
    void SetFogEnd(float iEnd) { m_FogEnd = iEnd; }
    float GetFogDensity() const { return m_FogDensity; }
    void SetFogDensity(float iDensity) { m_FogDensity = iDensity; }
    DWORD GetFogColor() const { return m_FogColor; }
    void SetFogColor(DWORD iColor) { m_FogColor = iColor; }
    DWORD GetAmbientLight() const { return m_AmbientLight; }
    void SetAmbientLight(DWORD iColor) { m_AmbientLight = iColor; }

private:
    ZMObject *CreateInternal(ZM_CLASSID iClass, const char *iName, ZM_ID &oID);
    void DestroyInternal(ZM_ID iID);
    void ReadCameraSettings(DWORD iOptions);
    // World identity, the view from the viewpoint, and the lights.
    void SetupViewTransforms();

    ZMRenderContext *m_RenderContext;
    ZMContext *m_Context;
    ZMMaterial *m_BackgroundMaterial = nullptr;
    ZM_ID m_BackgroundMaterialID = 0;
    ZM3dEntity *m_Viewpoint = nullptr;
    ZM_ID m_ViewpointID = 0;
    ZMCamera *m_AttachedCamera = nullptr;
    XObjectPointerArray m_3dEntities;
    XObjectPointerArray m_Cameras;
    XObjectPointerArray m_Lights;
    YXFOG_MODE m_FogMode = YXFOG_NONE;
    float m_FogStart = 1.0f;
    float m_FogEnd = 100.0f;
    float m_FogDensity = 1.0f;
    DWORD m_FogColor = 0;
    DWORD m_AmbientLight = 0xFF0F0F0F;
    int m_LightsInUse = 0;
    XObjectPointerArray m_Reserved;
    XObjectPointerArray m_2dEntities;
};

} // namespace ZM2_3D
