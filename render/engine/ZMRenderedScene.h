#pragma once
// What one render context draws: the objects attached to it, the viewpoint
// it sees from, the camera that may drive the viewpoint, the background
// material, fog and ambient light. The render context owns it and reads
// and writes its fog and ambient fields directly. Its Draw is one scene
// draw between the rasterizer's begin and end of scene: frame states,
// background sprites, view and lights, the callbacks and managers around
// the 3D part, foreground sprites.

#include "engine/core/ZMErrors.h"
#include "engine/core/ZMObjectArrays.h"
#include "foundation/containers/XArray.h"
#include "foundation/geometry/YxRect.h"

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
    // The same for an object whose class the caller has read.
    void AddObject(ZMRenderObject *iObject, ZM_CLASSID iClass);
    // The last 3D entity takes the place of one that leaves.
    void RemoveObject(ZMRenderObject *iObject);
    // Drops every object flagged ZM_OBJECT_TOBEDELETED from the lists; with
    // the ids of the batch being deleted, only those are looked for.
    void DropDeletedObjects();
    void DropDeletedObjects(const ZM_ID *iIDs, int iCount);
    // Empties the lists; the viewpoint and the background material stay.
    void Clear();
    // Target cameras and lights look at their targets; the viewpoint takes the
    // attached camera's matrix and, when the camera changed, its settings.
    void PrepareViewpoint(DWORD iOptions);
    // The viewport keeps the camera's aspect ratio when the options ask for
    // it and a camera is attached; the projection is rebuilt as needed.
    void UpdateViewport(BOOL iForce, DWORD iOptions);
    // Disables the light slots of the last frame, sets each attached light
    // that accepts into the next slot, and sets the ambient light.
    void SetupLights(ZMRasterizerContext *iRasterizerContext);
    // One scene draw; 0.
    ZMERROR Draw(DWORD iOptions);
    // Fog ("ZM2_3D/ForceLinearFog" makes the stored mode linear), the
    // switches of the render settings, the fixed states and the shade override.
    void SetupFrameStates(ZMRasterizerContext *iRasterizerContext);
    void DrawSprites(DWORD iOptions, BOOL iBackground);
    // The sorted transparent objects of the scene graph.
    void DrawTransparent(ZMDWORD iFlags);
    // The rasterizer viewport, with its current depth range.
    void SetViewportRect(const YxRect &iRect);
    // The viewpoint takes the plane's axes and sees through the plane's
    // local box as through a window: an off-axis projection.
    void ApplyCameraPlane(ZM3dEntity *iPlane);

    ZM3dEntity *GetViewpoint() const { return m_Viewpoint; }
    ZMMaterial *GetBackgroundMaterial() const { return m_BackgroundMaterial; }
    ZMCamera *GetAttachedCamera() const { return m_AttachedCamera; }
    void SetAttachedCamera(ZMCamera *iCamera) { m_AttachedCamera = iCamera; }
    const XObjectPointerArray &GetEntities() const { return m_Entities; }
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
    inline void PushEntity(ZMObject *iEntity);
    // Every occurrence, each replaced by the last entity.
    void EraseEntity(ZMObject *iEntity);
    // The entity at the place its id maps to, while no entity is listed
    // twice; FALSE when it is not there.
    inline BOOL EraseAtMappedPlace(ZMObject *iEntity);
    void EraseEntityAt(int iPosition);
    // Every occurrence in the camera and light lists.
    void DropCameraOrLight(ZMObject *iObject) {
        if (m_Cameras.Size() > 0 || m_Lights.Size() > 0)
            EraseCameraOrLight(iObject);
    }
    void EraseCameraOrLight(ZMObject *iObject);
    // The entity's entry in m_EntityPositions, null beyond its end.
    int *PositionEntry(ZM_ID iID) {
        return iID < ZM_ID(m_EntityPositions.Size()) ? &m_EntityPositions[int(iID)] : nullptr;
    }
    // The entity's entry, the table grown to hold it.
    int &PositionSlot(ZM_ID iID) {
        if (int *entry = PositionEntry(iID))
            return *entry;
        return GrowPositions(iID);
    }
    int &GrowPositions(ZM_ID iID);
    void ForgetEntities();
    void ReadCameraSettings();

    ZMRenderContext *m_RenderContext;
    ZMContext *m_Context;
    ZMMaterial *m_BackgroundMaterial = nullptr;
    ZM_ID m_BackgroundMaterialID = 0;
    ZM3dEntity *m_Viewpoint = nullptr;
    ZM_ID m_ViewpointID = 0;
    ZMCamera *m_AttachedCamera = nullptr;
    XObjectPointerArray m_Entities;
    // By id, the position of each 3D entity (-1 for none), while none is
    // there twice: ids are dense, so a table of them costs less than a hash.
    XArray<int> m_EntityPositions;
    int m_RepeatedEntities = 0;
    XObjectPointerArray m_Cameras;
    XObjectPointerArray m_Lights;
    XObjectPointerArray m_Reserved;
    XObjectPointerArray m_2dEntities;
};

} // namespace ZM2_3D
