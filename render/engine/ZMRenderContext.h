#pragma once
// The render engine's render context: a drawing surface on one window. It
// owns a rasterizer context made by one of the render manager's drivers,
// keeps the projection, the viewport and the render options, and switches
// between windowed and full-screen drawing. The core reaches it through
// its own ZMRenderContext.

#include "engine/core/ZMClassMacros.h"
#include "engine/core/ZMErrors.h"
#include "engine/core/ZMRenderContext.h"
#include "foundation/containers/XClassArray.h"
#include "foundation/containers/XString.h"
#include "foundation/images/YxPixelFormat.h"
#include "foundation/math/YxMatrix.h"
#include "foundation/system/YxProfiler.h"
#include "rasterizers/common/ZMRasterizerTypes.h"
#include "render/engine/ZMRenderBatches.h"
#include "render/engine/ZMRenderedScene.h"
#include "render/engine/ZMVertexBuffer.h"
#include "render/entities/ZMCallbackRecord.h"
#include "render/meshes/YxIntersectionDesc.h"

#include <memory>
#include <unordered_set>
#include <vector>

class ZMRasterizerContext;
class ZMRasterizerDriver;
class ZMRenderManager;
class ZMTexture;

enum ZM_RENDER_FLAGS {
    ZM_RENDER_USECURRENTSETTINGS = 0,
    ZM_RENDER_BACKGROUNDSPRITES = 1,
    ZM_RENDER_FOREGROUNDSPRITES = 2,
    ZM_RENDER_USECAMERARATIO = 8,
    ZM_RENDER_CLEARZ = 16,
    ZM_RENDER_CLEARBACK = 32,
    ZM_RENDER_CLEARSTENCIL = 64,
    ZM_RENDER_DOBACKTOFRONT = 128,
    ZM_RENDER_DEFAULTSETTINGS = 255,
    ZM_RENDER_CLEARVIEWPORT = 256,
    ZM_RENDER_WAITVBL = 512,
    ZM_RENDER_SKIPDRAWSCENE = 1024,
    ZM_RENDER_DONOTUPDATEEXTENTS = 2048,
    ZM_RENDER_SKIP3D = 4096,
    ZM_RENDER_OPTIONSMASK = 65535,
    ZM_RENDER_PLAYERCONTEXT = 0x10000,
};

namespace ZM2_3D {

// The optional manager that draws material effects; no plug-in of this
// program registers one.
constexpr ZMGUID ZM_EFFECTMANAGER_GUID(0xBA495345, 0x5252B45F);

// Bits of the debug render mode's state.
enum ZM_DEBUGRENDER_STATE : DWORD {
    ZM_DEBUGRENDER_ON = 1,
    ZM_DEBUGRENDER_SHOWSTATES = 2,
    ZM_DEBUGRENDER_STEPOBJECT = 4,
    ZM_DEBUGRENDER_STEPBATCH = 8,
    ZM_DEBUGRENDER_TONEXTFRAME = 0x10,
};

// What GetStats copies out: 20 32-bit values, times in milliseconds. Each
// render starts it afresh (but for the shown frame rate and the present and
// clear times, which their steps set), so that between two renders it
// describes the last one.
struct ZMRenderStats {
    // Faces, points, lines and vertices, counted by the rasterizer context.
    ZMRasterizerStats Drawn;
    // Meshes drawn.
    DWORD ObjectsDrawn = 0;
    float FrameRate = 0.0f;
    DWORD CacheHits = 0;
    DWORD CacheMisses = 0;
    float PreRenderCallbackTime = 0.0f;
    float TraversalTime = 0.0f;
    float SortTime = 0.0f;
    // The scene time without callbacks, traversal, sort and sprites.
    float SceneTime = 0.0f;
    // The timings of the parts of the scene, by ZM_STATS_TIMESLOT.
    float BatchTimes[5] = {};
    float CallbackTime = 0.0f;
    float PresentTime = 0.0f;
    float ClearTime = 0.0f;
};
static_assert(sizeof(ZMRenderStats) == 20 * 4);

// The slots of ZMRenderStats::BatchTimes.
enum ZM_STATS_TIMESLOT {
    // The material batches drawn after the traversal.
    ZM_STATS_BATCHTIME = 0,
    // Skins blending their meshes for the draw.
    ZM_STATS_SKINNINGTIME = 1,
    // Both 2D sprite layers.
    ZM_STATS_SPRITETIME = 2,
    // The transparent objects drawn after their sort.
    ZM_STATS_TRANSPARENTTIME = 3,
    // The render callbacks of entities and meshes.
    ZM_STATS_RENDERCALLBACKTIME = 4,
};

// Position, size and bits of a drawing surface.
struct ZMSurfaceSettings {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    int Bpp = 0;
    int ZBpp = 0;
    int StencilBpp = 0;
};

// Something drawn by DrawPrimitiveObject: it draws itself for the entity
// (or none) with the context's transforms.
class ZMPrimitiveObject {
public:
    virtual ~ZMPrimitiveObject() = default;
    virtual int Draw(ZM3dEntity *iEntity, int iValue, ::ZMRenderContext *iRenderContext) = 0;
};

// The screen rectangle an entity covered when it was drawn, for picking.
struct ZMObjectExtents {
    YxRect Rect;
    ZMRenderObject *Object = nullptr;
};

// What one render with ZM_RENDER_DONOTUPDATEEXTENTS drew, for picking: the
// entities drawn, the view rectangle, the options and the camera.
struct ZMRenderRecord {
    XArray<ZMRenderObject *> Objects;
    YxRect ViewRect;
    DWORD Options = 0;
    ZMCamera *Camera = nullptr;
};

class ZMRenderContext : public ::ZMRenderContext {
public:
    ZM_DECLARE_CLASS(ZMRenderContext)
    static const char *GetDependencies(int, int) { return nullptr; }
    static int GetDependenciesCount(int) { return 0; }

    explicit ZMRenderContext(ZMContext *iContext, const char *iName = nullptr);
    ~ZMRenderContext() override;

    // Object operations.
    void PreDelete() override { DetachAllObjects(); }
    // Forgets the objects being deleted.
    void CheckPreDeletion() override;
    int GetMemoryOccupation() override;
    BOOL IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) override;
    ZMERROR PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller = TRUE) override;

    // The rectangle is in the window's client coordinates; null takes the
    // client area. -18 when a rasterizer context exists already, -14 when
    // the index names no driver or the rasterizer context cannot be made.
    ZMERROR Create(YxWindowHandle iWindow, int iDriver, const YxRect *iRect, BOOL iFullScreen, int iBpp,
                   int iZBpp, int iStencilBpp, int iRefreshRate);
    // Rebuilds the projection from the viewport; FALSE without a rasterizer context.
    BOOL UpdateProjection(BOOL iForce = FALSE);

    // Scene.
    void AddObject(ZMObject *iObject) override;
    void AddObjectWithHierarchy(ZMObject *iObject) override;
    void RemoveObject(ZMObject *iObject) override;
    BOOL IsObjectAttached(ZMObject *iObject) override;
    const XArray<ZM_ID> &ListRoot3dObjects() override;
    const XArray<ZM_ID> &ListRoot2dObjects() override;
    ZM2dEntity *Get2dRootEntity(BOOL iBackground) override;
    void DetachAllObjects() override;
    void RefreshCameraSettings() override;
    void PrepareViewpoint(DWORD iOptions) override;
    ZM3dEntity *GetViewpoint() override;
    ZMMaterial *GetBackgroundMaterial() override;
    void GetBoundingBox(YxBbox *oBox) override;
    void SetAmbientLight(ZMDWORD iColor) override;
    void SetAmbientLight(float iRed, float iGreen, float iBlue) override;
    ZMDWORD GetAmbientLight() override;
    void SetFogMode(int iMode) override;
    void SetFogStart(float iStart) override;
    void SetFogEnd(float iEnd) override;
    void SetFogDensity(float iDensity) override;
    void SetFogColor(ZMDWORD iColor) override;
    int GetFogMode() override;
    float GetFogStart() override;
    float GetFogEnd() override;
    float GetFogDensity() override;
    ZMDWORD GetFogColor() override;
    // Only a camera (ZMCID_CAMERA or derived) is attached.
    void AttachViewpointToCamera(ZMObject *iCamera) override;
    void DetachViewpointFromCamera() override;
    ZMObject *GetAttachedCamera() override;
    void SetSceneUpdatesSuspended(int iSuspended) override { SetVisibilityRefresh(iSuspended); }
    ZMRenderedScene *GetRenderedScene() const { return m_Scene.get(); }

    // Callbacks; temporary ones go at the render manager's next pre-process step.
    void AddPreRenderCallBack(ZMRenderCallBackFunction iFunction, void *iArgument,
                              BOOL iTemporary = FALSE) override;
    void RemovePreRenderCallBack(ZMRenderCallBackFunction iFunction, void *iArgument) override;
    void AddPostRenderCallBack(ZMRenderCallBackFunction iFunction, void *iArgument, BOOL iTemporary = FALSE,
                               BOOL iBeforeTransparent = FALSE) override;
    void RemovePostRenderCallBack(ZMRenderCallBackFunction iFunction, void *iArgument) override;
    void AddPostSpriteRenderCallBack(ZMRenderCallBackFunction iFunction, void *iArgument,
                                     BOOL iTemporary = FALSE) override;
    void RemovePostSpriteRenderCallBack(ZMRenderCallBackFunction iFunction, void *iArgument) override;
    ZMCallbackRecord &GetRenderCallBacks() { return m_RenderCallBacks; }
    ZMCallbackRecord &GetTransparentCallBacks() { return m_TransparentCallBacks; }
    ZMCallbackRecord &GetSpriteCallBacks() { return m_SpriteCallBacks; }

    // One-off drawing of vertices the caller writes: room for iCount
    // vertices of the flags, in the rasterizer context's dynamic vertex
    // buffers with ZM_VERTEXDATA_DYNAMIC when the driver has them, else in
    // the draw-primitive structure.
    virtual YxPrimitiveData *GetDrawPrimitiveStructure(DWORD iVertexDataFlags, int iCount);
    // At least iCount 16-bit indices.
    virtual WORD *GetDrawPrimitiveIndices(int iCount);
    // Null indices draw the vertices in order; FALSE without vertices.
    virtual BOOL DrawPrimitive(YXPRIMITIVETYPE iType, WORD *iIndices, int iIndexCount,
                               YxPrimitiveData *iData);
    // More room in the dynamic vertex buffer of the last structure asked
    // for; null without one.
    virtual YxPrimitiveData *LockDynamicVertices(int iCount);
    // FALSE when nothing is locked.
    virtual BOOL UnlockDynamicVertices();
    ZMDrawPrimitiveStructure &GetDrawPrimitive() { return *m_DrawPrimitive; }

    // Forwarded to the rasterizer context; nothing (0, FALSE, null) without one.
    // The point in screen x, y and depth, from the entity's space (world
    // space for null).
    virtual void Transform(YxVector *oDest, const YxVector *iSource, ZM3dEntity *iReference = nullptr);
    virtual BOOL TransformVertices(int iCount, YxTransformData *ioData, ZM3dEntity *iReference = nullptr);
    virtual BOOL SetState(DWORD iState, DWORD iValue);
    // 0 for a state never set.
    virtual DWORD GetState(DWORD iState);
    // Null unbinds the stage.
    virtual BOOL SetTexture(ZMTexture *iTexture, BOOL iClamping = FALSE, int iStage = 0);
    // The material's states on stage 0 and on; null unbinds stage 0.
    virtual BOOL SetCurrentMaterial(ZMMaterial *iMaterial, BOOL iLit = TRUE);
    virtual BOOL SetTextureStageState(int iState, DWORD iValue, int iStage = 0);
    // Each output may be null.
    virtual YX_PIXELFORMAT GetPixelFormat(int *oBpp = nullptr, int *oZBpp = nullptr,
                                          int *oStencilBpp = nullptr);
    virtual void SetWorldTransformationMatrix(const YxMatrix &iMatrix);
    virtual void SetProjectionTransformationMatrix(const YxMatrix &iMatrix);
    virtual void SetViewTransformationMatrix(const YxMatrix &iMatrix);
    // The identity without a rasterizer context.
    virtual const YxMatrix &GetWorldTransformationMatrix();
    virtual const YxMatrix &GetProjectionTransformationMatrix();
    virtual const YxMatrix &GetViewTransformationMatrix();
    virtual void SetTextureMatrix(const YxMatrix &iMatrix, int iStage = 0);
    void SetUserClipPlane(int iIndex, const YxVector4 &iPlane) override;
    BOOL GetUserClipPlane(int iIndex, YxVector4 &oPlane) override;
    // The rasterizer viewport only, with its current depth range.
    virtual void SetViewport(const YxRect &iRect);
    // Null rectangle: the whole surface. Bytes needed or copied.
    // The buffer is one of YXBUFFER_TYPE.
    int CopyToMemoryBuffer(const YxRect *iRect, ZMDWORD iBuffer, YxImageDesc &oImage) override;
    virtual int CopyFromMemoryBuffer(const YxRect *iRect, YXBUFFER_TYPE iBuffer, const YxImageDesc &iImage);
    // Null for an OpenGL driver.
    virtual void *GetRasterizerImplementationData();
    BOOL MakeCurrent() override;
    BOOL ReleaseCurrent() override;
    void SetRetainedMode(BOOL iOn) override;
    void AddDirtyRect(YxRect *iRect) override;
    void RestoreRetainedImage() override;
    // While non-zero, attachments only store the masks on the scene-graph
    // nodes; 0 rebuilds the masks and partitions of the whole graph.
    void SetVisibilityRefresh(int iValue) override;
    int GetVisibilityRefresh() const { return m_DeferredSceneGraphUpdate; }
    // The entity's flags when an entity is given, else the object's result.
    virtual int DrawPrimitiveObject(ZMPrimitiveObject *iObject, int iValue, ZM3dEntity *iReference = nullptr);
    virtual float GetSurfacesVideoMemoryOccupation(int *oTextureCount, int *oSpriteCount,
                                                   float *oTextureBytes, float *oSpriteBytes);
    BOOL Flush() override;
    void SetupViewTransforms() override;
    // At the near plane, through the rasterizer context's projection.
    void ScreenToViewpoint(const Yx2DVector &iPoint, YxVector *oPoint, BOOL iScreen = FALSE) override;

    // -58 when full screen already; a failed switch leaves the context
    // windowed as before and returns the error.
    ZMERROR GoFullScreen(int iWidth, int iHeight, int iBpp, int iDriver, int iRefreshRate) override;
    // 0 while windowed.
    ZMERROR StopFullScreen() override;
    // Re-creates the rasterizer context on another driver that can draw in a
    // window (-1: the current one again); FALSE while full screen, for the
    // current driver, or when the driver refuses, the old driver taking the
    // context back.
    BOOL ChangeDriver(int iDriver) override;

    // Flags 1 keep the position, 2 the size; a size of 0 takes the client size.
    ZMERROR Resize(int iX, int iY, int iWidth, int iHeight, ZMDWORD iFlags) override;
    void ResizeToRect(const YxRect &iRect, ZMDWORD iFlags) override;
    BOOL IsFullScreen() override { return m_FullScreen; }
    int GetDriverIndex() override { return m_CurrentDriver; }
    YxWindowHandle GetWindowHandle() override { return m_Window; }
    void GetWindowRect(YxRect &oRect, BOOL iScreenRelative = FALSE) override;
    int GetWidth() override { return m_CurrentSettings.Width; }
    int GetHeight() override { return m_CurrentSettings.Height; }
    void ScreenToClient(Yx2DVector &ioPoint) override;
    void ClientToScreen(Yx2DVector &ioPoint) override;
    void SetViewRect(const YxRect &iRect) override;
    void GetViewRect(YxRect &oRect) override;
    ZMRasterizerContext *GetRasterizerContext() override { return m_RasterizerContext; }

    void SetClearBackground(BOOL iOn) override { SetOption(ZM_RENDER_CLEARBACK, iOn); }
    BOOL GetClearBackground() override { return (m_RenderOptions & ZM_RENDER_CLEARBACK) != 0; }
    void SetClearZBuffer(BOOL iOn) override { SetOption(ZM_RENDER_CLEARZ, iOn); }
    BOOL GetClearZBuffer() override { return (m_RenderOptions & ZM_RENDER_CLEARZ) != 0; }
    void GetRenderModeOverride(int *oShade, BOOL *oTexturing, BOOL *oWireframe) override;
    // The override's texturing alone, read inline by every material made current.
    BOOL IsTexturingOn() const { return m_Texturing; }
    void SetRenderModeOverride(int iShade, BOOL iTexturing, BOOL iWireframe) override;
    void SetRenderOptions(ZMDWORD iFlags) override { m_RenderOptions = iFlags; }
    ZMDWORD GetRenderOptions() override { return m_RenderOptions; }
    void ChangeRenderOptions(ZMDWORD iAdd, ZMDWORD iRemove) override {
        m_RenderOptions = (m_RenderOptions | iAdd) & ~iRemove;
    }
    void SetExtents(const YxRect &iRect) override { m_Extents = iRect; }
    void GetExtents(YxRect &oRect) override { oRect = m_Extents; }
    void SetActive(BOOL iActive) override { m_Active = iActive; }
    ZMDWORD GetUsedStencilBits() override { return m_UsedStencilBits; }
    void UseStencilBits(ZMDWORD iMask) override { m_UsedStencilBits |= iMask; }
    int GetFreeStencilBit() override;
    void SetEffectParameters(int iMode, int iA, int iB) override;

    // Picking, from what the last renders drew. The point is in the
    // window's client coordinates; the result record may be null.
    ZMRenderObject *Pick(int iX, int iY, YxIntersectionDesc *oResult = nullptr,
                         BOOL iIgnoreUnpickable = FALSE) override;
    ZM2dEntity *Pick2D(const Yx2DVector &iPoint) override;
    // The pickable entities whose extents lie in the rectangle (either way
    // round), with iIntersect only those wholly inside; always 0.
    ZMERROR RectPick(const YxRect &iRect, XObjectPointerArray &oObjects, BOOL iIntersect = TRUE) override;
    // An entity drawn: into the current render record when there is one,
    // else with its screen rectangle into the rendered-objects extents.
    void AddObjectExtents(const YxRect &iRect, ZMRenderObject *iObject);
    const XArray<ZMObjectExtents> &GetObjectExtents() const { return m_ObjectExtents; }
    void ClearObjectExtents() { m_ObjectExtents.Resize(0); }
    // The objects the current render record collects; null when none.
    XArray<ZMRenderObject *> *GetDrawnObjects() const;
    int GetRenderRecordCount() const { return int(m_RenderRecords.size()); }
    // Bytes held by the extents and the render records.
    int GetPickInputsMemory() const;
    const ZMRenderRecord &GetRenderRecord(int iIndex) const { return *m_RenderRecords[iIndex]; }

    // Scene-graph traversal.
    // The nodes the last traversal visited.
    int GetNodeVisits() const { return m_NodeVisits; }
    void CountNodeVisit() { ++m_NodeVisits; }
    int GetEffectMode() const { return m_EffectMode; }
    // The entity draws; its time is kept out of the traversal time.
    void RenderTraversedEntity(ZM3dEntity *iEntity, ZMDWORD iFlags);
    void AddSortTime(float iMilliseconds) { m_Stats.SortTime += iMilliseconds; }
    // A place's clip rectangle: the viewport shrinks to it and the
    // projection keeps the part of the view it shows.
    void SetClippedViewport(const YxRect &iRect);
    // The context's own viewport and projection again.
    void RestoreViewport();
    // From the root, with the flags the scene draw gives its entities.
    void TraverseSceneGraph(ZMDWORD iFlags);

    // Frame rendering. Each returns -18 without a rasterizer context;
    // Render also -19 while the context is not active.
    ZMERROR Render(ZMDWORD iOptions = ZM_RENDER_USECURRENTSETTINGS) override;
    ZMERROR Clear(ZMDWORD iOptions = ZM_RENDER_USECURRENTSETTINGS, ZMDWORD iStencil = 0) override;
    ZMERROR DrawScene(ZMDWORD iOptions = ZM_RENDER_USECURRENTSETTINGS) override;
    ZMERROR BackToFront(ZMDWORD iOptions = ZM_RENDER_USECURRENTSETTINGS) override;
    // Saves a buffer (YXBUFFER_TYPE) of the rectangle (null: the whole
    // surface) through the image writer of the name's extension: -1 for no
    // name or nothing to copy, -18 without a rasterizer context, -21 when
    // the image cannot be written.
    virtual ZMERROR DumpToFile(const char *iName, const YxRect *iRect, YXBUFFER_TYPE iBuffer);
    // Drawing goes into the texture (the face of a cube map) at its size
    // until a null texture brings back the back buffer, the surface's size,
    // viewport and projection. A driver that cannot draw into textures
    // keeps drawing into the back buffer, and each BackToFront copies the
    // frame into the texture instead of presenting it. FALSE without a
    // rasterizer context, with a copy target set already, for a texture
    // that cannot be put in video memory, or when the rasterizer context
    // refuses the texture.
    virtual BOOL SetRenderTarget(ZMTexture *iTexture, int iCubeFace = 0);
    // The texture BackToFront copies the frame into; null when none (or
    // when it was destroyed).
    ZMTexture *GetCopyTarget() const;
    virtual void GetStats(ZMRenderStats *oStats) {
        if (oStats)
            *oStats = m_Stats;
    }
    virtual void SetStereoParameters(float iEyeSeparation, float iFocalDistance) {
        m_EyeSeparation = iEyeSeparation;
        m_FocalDistance = iFocalDistance;
    }
    virtual void GetStereoParameters(float &oEyeSeparation, float &oFocalDistance) {
        oEyeSeparation = m_EyeSeparation;
        oFocalDistance = m_FocalDistance;
    }
    // 0 left, 1 right.
    virtual int GetCurrentEye() { return m_CurrentEye; }
    // 1 draws the right eye only, 2 the left eye only, unless the driver
    // draws in stereo.
    virtual void SetStereoMode(int iMode) { m_StereoMode = iMode; }
    // The entity found through the attached camera's plane attribute during
    // the current Render, or null.
    ZM3dEntity *GetCameraPlane() const { return m_CameraPlane; }
    int GetSceneDrawCount() const { return m_SceneDraws; }
    // The manager of ZM_EFFECTMANAGER_GUID as the last scene draw found it, or null.
    ZMBaseManager *GetEffectManager() const { return m_EffectManager; }
    // The debug render mode (ZM_DEBUGRENDER_STATE bits) and its texts.
    DWORD GetDebugState() const { return m_DebugState; }
    void SetDebugState(DWORD iState) { m_DebugState = iState; }
    // Each object, batch or group drawn in debug mode adds its line; with
    // ZM_DEBUGRENDER_STEPOBJECT the frame is presented and waits again.
    void AddDebugLine(const char *iLine);
    const XString &GetDebugText() const { return m_DebugText; }
    const XString &GetRenderStateText() const { return m_RenderStateText; }
    int GetDebugLineCount() const { return m_DebugLines.Size(); }
    const XString &GetDebugLine(int iIndex) const { return m_DebugLines[iIndex]; }

    // Options that have 0 in their low 16 bits mean the context's own.
    DWORD EffectiveOptions(DWORD iOptions) const {
        return (iOptions & ZM_RENDER_OPTIONSMASK) ? iOptions : m_RenderOptions;
    }
    ZMRenderManager *GetRenderManager() const { return m_RenderManager; }
    BOOL IsActive() const { return m_Active; }
    BOOL IsPerspective() const { return m_Perspective; }
    void SetPerspective(BOOL iOn) {
        m_Perspective = iOn;
        m_ProjectionValid = FALSE;
    }
    // What a camera asks for; the projection is rebuilt at its next update.
    void SetProjectionSettings(BOOL iPerspective, float iZoom, float iFov, float iNear, float iFar);
    // The viewport without rebuilding the projection.
    void StoreViewport(int iX, int iY, int iWidth, int iHeight);
    void InvalidateProjection() { m_ProjectionValid = FALSE; }
    // The composition is being cleared: no object attached, the view on the
    // whole window, every device object flushed.
    void ResetForEmptyComposition();
    float GetFov() const { return m_Fov; }
    float GetZoom() const { return m_Zoom; }
    float GetNearPlane() const { return m_NearPlane; }
    float GetFarPlane() const { return m_FarPlane; }
    const YxMatrix &GetProjection() const { return m_Projection; }
    const YxViewportParams &GetViewportParams() const { return m_Viewport; }
    const ZMSurfaceSettings &GetCurrentSettings() const { return m_CurrentSettings; }
    const ZMSurfaceSettings &GetWindowedSettings() const { return m_WindowedSettings; }
    const YxRect &GetSavedWindowRect() const { return m_SavedWindowRect; }

    // Entity and mesh drawing. While the batch list collects, meshes hand
    // their parts to it instead of drawing.
    ZMRenderBatchList &GetBatchList() { return m_BatchList; }
    BOOL IsBatchingActive() const { return m_BatchingActive; }
    void SetBatchingActive(BOOL iActive) { m_BatchingActive = iActive; }
    BOOL IsDrawingBatches() const { return m_DrawingBatches; }
    void SetDrawingBatches(BOOL iDrawing) { m_DrawingBatches = iDrawing; }
    // While a batch makes its material current, set-ups that depend on the
    // object drawn are kept to be applied again for each object.
    BOOL IsInBatchHeader() const { return m_InBatchHeader; }
    void SetInBatchHeader(BOOL iInHeader) { m_InBatchHeader = iInHeader; }
    void AddDeferredTexGen(ZMMaterial *iMaterial, int iTexGen, ZM3dEntity *iReferential, int iStage);
    void AddDeferredDotProduct(ZMMaterial *iMaterial, int iStage);
    int GetDeferredTexGenCount() const { return int(m_DeferredTexGens.size()); }
    int GetDeferredDotProductCount() const { return int(m_DeferredDotProducts.size()); }
    // Only the first entries of each list stay.
    void KeepDeferredSetups(int iTexGens, int iDotProducts);
    // Each kept set-up, in order, for the world matrix now set.
    void ApplyDeferredSetups();
    // The entity whose mesh is being drawn, null between entity draws.
    ZM3dEntity *GetCurrentEntity() const { return m_CurrentEntity; }
    void SetCurrentEntity(ZM3dEntity *iEntity) { m_CurrentEntity = iEntity; }
    // 0 the normal pass; 1 and 2 the passes drawn with the override material.
    int GetPassMode() const { return m_PassMode; }
    ZMMaterial *GetOverrideMaterial() const { return m_OverrideMaterial; }
    void SetPassMode(int iMode, ZMMaterial *iOverride = nullptr) {
        m_PassMode = iMode;
        m_OverrideMaterial = iOverride;
    }
    // Non-zero (the last of the effect parameters): meshes draw their overlay too.
    int GetOverlayValue() const { return m_EffectB; }
    // Times the render callbacks of entities and meshes.
    YxCycleProfiler &GetCallbackProfiler() { return m_CallbackProfiler; }
    void AddCallbackTime(float iMilliseconds) {
        m_Stats.BatchTimes[ZM_STATS_RENDERCALLBACKTIME] += iMilliseconds;
    }
    float GetCallbackTime() const { return m_Stats.BatchTimes[ZM_STATS_RENDERCALLBACKTIME]; }
    // Times the skins' updates for the draw.
    YxCycleProfiler &GetSkinningProfiler() { return m_SkinningProfiler; }
    void AddSkinningTime(float iMilliseconds) { m_Stats.BatchTimes[ZM_STATS_SKINNINGTIME] += iMilliseconds; }
    float GetSkinningTime() const { return m_Stats.BatchTimes[ZM_STATS_SKINNINGTIME]; }
    // Statistics lines are kept while the debug render mode is on; stepping
    // object by object presents the frame after each.
    BOOL IsCollectingStatistics() const { return (m_DebugState & ZM_DEBUGRENDER_ON) != 0; }
    void AddStatisticsLine(const char *iLine);
    // The extents rectangle grows to take the screen rectangle in.
    void MergeExtents(const YxRect &iRect);
    void CountDrawnObject() { ++m_Stats.ObjectsDrawn; }
    int GetDrawnObjectCount() const { return int(m_Stats.ObjectsDrawn); }

private:
    // Windows may lie at negative coordinates: only both edges at -1 mean "never saved".
    BOOL WindowRectSaved() const {
        return m_SavedWindowRect.left != -1.0f || m_SavedWindowRect.right != -1.0f;
    }
    friend class ZMRenderedScene;

    void ResetFrameRate();
    void UpdateFrameRate();
    // The statistics of a new render; the rasterizer context counts into them.
    void StartFrameStatistics();
    ZM3dEntity *FindCameraPlane();
    ZMERROR DrawStereo(DWORD iOptions);
    void DrawEye(DWORD iOptions, int iEye, const YxMatrix &iEyeMatrix, float iShift);
    void ClearWithBackgroundTexture(ZMTexture *iTexture);
    void DumpScreenOnRequest();
    BOOL Present();
    // The frame into the copy target, which is dropped when that fails.
    void CopyToTarget(ZMTexture *iTarget);
    BOOL DrawsIntoTexturesByCopying() const;
    BOOL WillRunDebugLoop() const;
    void CaptureDebugFrame();
    void BuildDebugText();
    void ShowDebugText();
    void RunDebugMode();
    void RunDebugLoop();
    BOOL WaitForDebugKey();
    void BuildRenderStateText();
    void SetOption(DWORD iOption, BOOL iOn) { ChangeRenderOptions(iOn ? iOption : 0, iOn ? 0 : iOption); }
    // Both 2D roots take the size of the surface.
    void UpdateRoots();
    // A rasterizer context of the driver on the window; on failure (an
    // exception included) none is left.
    BOOL MakeRasterizerContext(ZMRasterizerDriver *iDriver, const ZMSurfaceSettings &iSurface,
                               BOOL iFullScreen, int iRefreshRate, int iWaitVbl);
    void DestroyRasterizerContext();
    // The surface settings read back, the managers told, the retained mode given.
    void RasterizerContextMade();
    void ResetDynamicVertices();
    // Back in the window as last used windowed, on the windowed driver.
    ZMERROR CreateWindowed();
    void RestoreWindow();
    int DriverForSoftware(int iDriver);
    void ReadSettings(ZMSurfaceSettings &oSettings) const;
    // The object's mask and, for a 3D entity, its node's.
    void ChangeAttachment(ZMRenderObject *iObject, ZMDWORD iAdd, ZMDWORD iRemove);
    void ForgetObjectExtents(ZMRenderObject *iObject);
    // The extents and the render records of the renders before.
    void ForgetPickInputs();
    void ForgetDeletedPickObjects();
    void BeginRenderRecord(DWORD iOptions);
    // The records a pick can no longer reach, or the objects in them, leave.
    void CompactRenderRecords();
    ZMRenderObject *PickInRecords(const Yx2DVector &iPoint, BOOL iIgnoreUnpickable, YxIntersectionDesc &oHit,
                                  BOOL &oHidden);
    ZMRenderObject *PickInExtents(int iX, int iY, BOOL iIgnoreUnpickable, YxIntersectionDesc &oHit);

    int m_EffectMode = 0;
    int m_EffectA = 0;
    int m_EffectB = 0;
    YxWindowHandle m_Window = nullptr;
    YxWindowHandle m_SavedParent = nullptr;
    YxRect m_SavedWindowRect{-1.0f, 0.0f, -1.0f, 0.0f};
    DWORD m_RenderOptions = ZM_RENDER_DEFAULTSETTINGS;
    std::unique_ptr<ZMRenderedScene> m_Scene;
    BOOL m_FullScreen = FALSE;
    BOOL m_Active = FALSE;
    BOOL m_Perspective = TRUE;
    BOOL m_ProjectionValid = FALSE;
    int m_DeferredSceneGraphUpdate = 0;
    BOOL m_RetainedMode = FALSE;
    int m_ForcedWait = -1;
    BOOL m_Creating = FALSE;
    ZMCallbackRecord m_RenderCallBacks;
    ZMCallbackRecord m_TransparentCallBacks;
    ZMCallbackRecord m_SpriteCallBacks;
    ZMRenderManager *m_RenderManager = nullptr;
    ZMRasterizerContext *m_RasterizerContext = nullptr;
    ZMRasterizerDriver *m_RasterizerDriver = nullptr;
    int m_WindowedDriver = 0;
    int m_CurrentDriver = 0;
    int m_ShadeOverride = 2;
    BOOL m_Texturing = TRUE;
    BOOL m_Wireframe = FALSE;
    float m_Fov = 0.7853982f;
    float m_Zoom = 1.0f;
    float m_NearPlane = 1.0f;
    float m_FarPlane = 4000.0f;
    YxMatrix m_Projection;
    YxViewportParams m_Viewport;
    ZMSurfaceSettings m_CurrentSettings;
    ZMSurfaceSettings m_WindowedSettings;
    YxRect m_Extents{1000000.0f, 1000000.0f, -1000000.0f, -1000000.0f};
    float m_EyeSeparation = 0.4f;
    float m_FocalDistance = 100.0f;
    XArray<ZM_ID> m_RootIDs;
    DWORD m_UsedStencilBits = 0;
    YxVector4 m_UserClipPlanes[6] = {};
    std::unique_ptr<ZMDrawPrimitiveStructure> m_DrawPrimitive;
    // The dynamic vertex buffer drawn from, where its locked vertices begin
    // (-1 none), the vertex data flags of the lock and the pending locks.
    DWORD m_DynamicBuffer = 0;
    int m_DynamicStart = -1;
    DWORD m_DynamicFlags = 0;
    int m_DynamicLocks = 0;

    // Frame rendering.
    ZMBaseManager *m_EffectManager = nullptr;
    YxTimeProfiler m_FrameRateWatch;
    int m_FramesSinceUpdate = 0;
    float m_SmoothedFrameRate = 0.0f;
    int m_SceneDraws = 0;
    ZMRenderStats m_Stats;
    int m_DrawDepth = 0;
    DWORD m_DebugState = 0;
    XString m_DebugText;
    XClassArray<XString> m_DebugLines;
    int m_CurrentLine = 0;
    XString m_RenderStateText;
    // The frame under the debug texts, read before it is presented.
    std::vector<BYTE> m_DebugFrame;
    YxImageDesc m_DebugFrameImage;
    int m_CurrentEye = 1;
    int m_StereoMode = 0;
    ZM3dEntity *m_CameraPlane = nullptr;
    // Kept by id: the texture may be destroyed while it is the target.
    ZM_ID m_CopyTarget = 0;
    int m_TargetFace = 0;
    // What drawing into a texture replaced, kept from the first texture on.
    BOOL m_TargetSaved = FALSE;
    YxViewportParams m_SavedViewport;
    YxMatrix m_SavedProjection;

    // Entity and mesh drawing.
    ZMRenderBatchList m_BatchList;
    BOOL m_BatchingActive = FALSE;
    BOOL m_DrawingBatches = FALSE;
    BOOL m_InBatchHeader = FALSE;
    struct DeferredTexGen {
        ZMMaterial *Material;
        int TexGen;
        ZM3dEntity *Referential;
        int Stage;
    };
    struct DeferredDotProduct {
        ZMMaterial *Material;
        int Stage;
    };
    std::vector<DeferredTexGen> m_DeferredTexGens;
    std::vector<DeferredDotProduct> m_DeferredDotProducts;
    ZM3dEntity *m_CurrentEntity = nullptr;
    int m_PassMode = 0;
    ZMMaterial *m_OverrideMaterial = nullptr;
    YxCycleProfiler m_CallbackProfiler;
    YxCycleProfiler m_SkinningProfiler;
    YxCycleProfiler m_BatchWatch;

    // Picking and the traversal.
    XArray<ZMObjectExtents> m_ObjectExtents;
    std::vector<std::unique_ptr<ZMRenderRecord>> m_RenderRecords;
    int m_CurrentRecord = -1;
    // The objects of the last finished record, kept for its reuse.
    std::unordered_set<ZMRenderObject *> m_LastRecordObjects;
    int m_NodeVisits = 0;
    // Restarted after every entity the traversal draws: the processor's counter.
    YxCycleProfiler m_TraversalWatch;
    // The traversal's own cycles, its entities' drawing left out: turned
    // into milliseconds once, when the traversal ends.
    uint64_t m_TraversalCycles = 0;
};

} // namespace ZM2_3D
