#pragma once
// What one render context draws: the objects attached to it, the viewpoint
// it sees from, the camera that may drive the viewpoint, the background
// material, fog and ambient light. The render context owns it and reads
// and writes its fog and ambient fields directly.

#include "engine/core/ZMObjectArrays.h"
#include "foundation/containers/XArray.h"

class ZMCamera;
class ZMContext;
class ZM2dEntity;
class ZM3dEntity;
class ZMMaterial;
class ZMRasterizerContext;
class ZMRenderObject;

namespace ZM2_3D {

class ZMRenderContext;

class ZMRenderedScene {
public:
    // Creates the viewpoint and the background material through the context.
    explicit ZMRenderedScene(ZMRenderContext *iRenderContext);
    // Destroys the viewpoint and the background material when they still exist.
    ~ZMRenderedScene();
    ZMRenderedScene(const ZMRenderedScene &) = delete;
    ZMRenderedScene &operator=(const ZMRenderedScene &) = delete;

    // 3D entities (cameras and lights also in their own lists) and 2D
    // entities; a 2D entity without a parent goes under the 2D root of its
    // layer. Other classes are ignored; nothing checks for duplicates.
    void AddObject(ZMRenderObject *iObject);
    void RemoveObject(ZMRenderObject *iObject);
    // Empties the lists; the viewpoint and the background material stay.
    void Clear();
    // Target cameras look at their targets; the viewpoint takes the
    // attached camera's matrix and, when the camera changed, its settings.
    void PrepareViewpoint(DWORD iOptions);
    // The viewport keeps the camera's aspect ratio when the options ask for
    // it and a camera is attached; the projection is rebuilt as needed.
    void UpdateViewport(BOOL iForce, DWORD iOptions);
    // Disables the light slots of the last frame and sets the ambient light.
    void SetupLights(ZMRasterizerContext *iRasterizerContext);

    ZM3dEntity *GetViewpoint() const { return m_Viewpoint; }
    ZMMaterial *GetBackgroundMaterial() const { return m_BackgroundMaterial; }
    ZMCamera *GetAttachedCamera() const { return m_AttachedCamera; }
    void SetAttachedCamera(ZMCamera *iCamera) { m_AttachedCamera = iCamera; }
    XObjectPointerArray &GetEntities() { return m_Entities; }
    XObjectPointerArray &GetCameras() { return m_Cameras; }
    XObjectPointerArray &GetLights() { return m_Lights; }
    XObjectPointerArray &Get2dEntities() { return m_2dEntities; }

    int m_FogMode = 0;
    float m_FogStart = 1.0f;
    float m_FogEnd = 100.0f;
    float m_FogDensity = 1.0f;
    DWORD m_FogColor = 0;
    DWORD m_AmbientLight = 0xFF0F0F0F;
    // Rasterizer light slots the last frame enabled.
    int m_LightsInUse = 0;

private:
    ZM2dEntity *RootOf(ZM2dEntity *iEntity) const;
    void ReadCameraSettings();

    ZMRenderContext *m_RenderContext;
    ZMContext *m_Context;
    ZMMaterial *m_BackgroundMaterial = nullptr;
    ZM_ID m_BackgroundMaterialID = 0;
    ZM3dEntity *m_Viewpoint = nullptr;
    ZM_ID m_ViewpointID = 0;
    ZMCamera *m_AttachedCamera = nullptr;
    XObjectPointerArray m_Entities;
    XObjectPointerArray m_Cameras;
    XObjectPointerArray m_Lights;
    XObjectPointerArray m_Reserved;
    XObjectPointerArray m_2dEntities;
};

} // namespace ZM2_3D
