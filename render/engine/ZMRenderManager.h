#pragma once
// The render engine's manager, one per context ("Render Manager"). It
// starts the rasterizers of the render engine's list and describes every
// driver they offer, keeps the render contexts it made, publishes the
// render settings, owns the default materials, the two 2D roots, the root
// of the scene graph and the table of material effects, and keeps the 3D
// entities that moved during a frame.

#include "engine/core/ZMBaseManager.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMObjectArrays.h"
#include "foundation/containers/XClassArray.h"
#include "foundation/images/YxPixelFormat.h"
#include "rasterizers/common/ZMRasterizerTypes.h"
#include "render/engine/ZMMovedPhases.h"
#include "render/engine/ZMRenderDebug.h"
#include "render/engine/ZMRenderEffects.h"
#include "render/engine/ZMRenderSettings.h"
#include "render/engine/ZMSceneGraphRootNode.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMCallbackRecord.h"

class ZM2dEntity;
class ZM3dEntity;
class ZMFontManagerBase;
class ZMMaterial;
class ZMMesh;
class ZMRasterizer;
class ZMRasterizerDriver;
class ZMTexture;
class ZMVertexBuffer;
class ZMVariableWatcher;
namespace ZM2_3D {
class ZMRenderContext;
}

constexpr ZMGUID ZM_RENDERMANAGER_GUID(0xA213C8D5, 0);

// A rectangle in whole pixels, as windows give them.
struct ZMIntRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

// What the render manager knows of one display driver.
struct ZMDriverDesc {
    // The driver's description-complete word; 0 makes the description be
    // rebuilt when it is asked for.
    BOOL Complete = FALSE;
    int Index = 0;
    XString DriverDesc;
    XString DriverName;
    BOOL Hardware = FALSE;
    XArray<ZMDisplayMode> DisplayModes;
    XClassArray<YxImageDesc> TextureFormats;
    ZM2dCapabilities Caps2D;
    ZM3dCapabilities Caps3D;
    ZMRasterizer *Rasterizer = nullptr;
    // Null for the NULL description.
    ZMRasterizerDriver *Driver = nullptr;
};

// Fills the description from its driver, or as the NULL description
// without one. A driver whose description is not complete leaves a
// description that already has texture formats as it is.
void ZMBuildDriverDescription(ZMDriverDesc &ioDescription);

class ZMRenderManager : public ZMBaseManager {
public:
    // Binds the settings, registers with the context, starts the
    // rasterizers, describes their drivers, creates the default objects and
    // builds the effect table.
    explicit ZMRenderManager(ZMContext *iContext);
    // Unbinds the settings and closes the rasterizers.
    ~ZMRenderManager() override;

    // The foreground root's size, or null without a foreground root.
    ZMStateChunk *SaveData(ZMFile *iFile) override;
    // Gives both roots the saved size.
    ZMERROR LoadData(ZMStateChunk *iChunk, ZMFile *iFile) override;
    ZMERROR PreClearAll() override;
    ZMERROR PreProcess() override;
    ZMERROR PostProcess() override;
    // The temporary render callbacks go.
    ZMERROR OnPause() override;
    // Destroys the 2D roots that still exist.
    ZMERROR OnZMEnd() override;
    ZMERROR SequenceToBeDeleted(ZM_ID *iObjectIds, int iCount) override;
    ZMERROR SequenceDeleted(ZM_ID *iObjectIds, int iCount) override;
    // The objects join (leave) the render contexts of the current level
    // when the scene is its current scene.
    ZMERROR SequenceAddedToScene(ZMScene *iScene, ZM_ID *iObjectIds, int iCount) override;
    ZMERROR SequenceRemovedFromScene(ZMScene *iScene, ZM_ID *iObjectIds, int iCount) override;
    // Every render context rebuilds its projection at its next render.
    ZMERROR PostLoad() override;
    // Empties the debug-draw queues and starts the profiling records again.
    ZMERROR OnReset() override;
    // The queued 3D shapes, then the profiling displays, over the scene.
    ZMERROR OnPostRender(ZMRenderContext *iRenderContext) override;
    // The queued screen shapes and texts, over the sprites.
    ZMERROR OnPostSpriteRender(ZMRenderContext *iRenderContext) override;
    ZMDWORD GetValidFunctionsMask() override { return kFunctionsMask; }
    // The ids of the innermost deletion batch under way, between the
    // managers' two deletion callbacks; FALSE when none is.
    BOOL GetDeletionBatch(const ZM_ID *&oIDs, int &oCount) const;

    // Debug shapes drawn at the end of each render until their time (in
    // milliseconds) has run out; a time of 0 draws them once. The colours
    // are ARGB; a null transform is the identity.
    virtual void RegisterAABB(const YxBbox &iBox, DWORD iColor, float iTime = 0.0f,
                              const YxMatrix *iTransform = nullptr);
    virtual void RegisterNormal(const YxRay &iRay, DWORD iColor, float iTime = 0.0f,
                                const YxMatrix *iTransform = nullptr);
    virtual void RegisterPoint(const YxVector &iPoint, DWORD iColor, float iTime = 0.0f,
                               const YxMatrix *iTransform = nullptr);
    virtual void RegisterPlane(const YxPlane &iPlane, const YxVector &iPoint, DWORD iColor,
                               float iTime = 0.0f, const YxMatrix *iTransform = nullptr);
    virtual void RegisterFrustum(const YxFrustum &iFrustum, DWORD iColor, float iTime = 0.0f,
                                 const YxMatrix *iTransform = nullptr);
    virtual void RegisterSphere(const YxSphere &iSphere, DWORD iColor, float iTime = 0.0f,
                                const YxMatrix *iTransform = nullptr, int iSubdivisions = 32);
    virtual void RegisterParabolic(const YxVector &iStart, const YxVector &iSpeed,
                                   const YxVector &iAcceleration, float iDrawingTime, int iSubdivisions,
                                   DWORD iColor, float iTime = 0.0f, const YxMatrix *iTransform = nullptr);
    virtual void RegisterPoint2D(const Yx2DVector &iPoint, DWORD iColor, float iTime = 0.0f);
    virtual void RegisterRectangle(const YxRect &iRect, DWORD iColor, float iTime = 0.0f);
    virtual void RegisterFillRectangle(const YxRect &iRect, DWORD iColor, float iTime = 0.0f);
    // Texts are stacked from the top left corner of the view.
    virtual void RegisterText(const char *iText, DWORD iColor, float iTime = 0.0f);

    // The same shapes drawn at once, stage 0 left without a texture.
    virtual void DrawAABB(ZM2_3D::ZMRenderContext *iContext, const YxBbox &iBox, DWORD iColor,
                          const YxMatrix *iTransform = nullptr);
    virtual void DrawNormal(ZM2_3D::ZMRenderContext *iContext, const YxRay &iRay, DWORD iColor,
                            const YxMatrix *iTransform = nullptr);
    virtual void DrawPoint(ZM2_3D::ZMRenderContext *iContext, const YxVector &iPoint, DWORD iColor,
                           const YxMatrix *iTransform = nullptr);
    virtual void DrawPlane(ZM2_3D::ZMRenderContext *iContext, const YxPlane &iPlane, const YxVector &iPoint,
                           DWORD iColor, const YxMatrix *iTransform = nullptr);
    virtual void DrawFrustum(ZM2_3D::ZMRenderContext *iContext, const YxFrustum &iFrustum, DWORD iColor,
                             const YxMatrix *iTransform = nullptr);
    // Fewer than 2 subdivisions draw nothing.
    virtual void DrawSphere(ZM2_3D::ZMRenderContext *iContext, const YxSphere &iSphere, DWORD iColor,
                            const YxMatrix *iTransform = nullptr, int iSubdivisions = 32);
    virtual void DrawParabolic(ZM2_3D::ZMRenderContext *iContext, const YxVector &iStart,
                               const YxVector &iSpeed, const YxVector &iAcceleration, float iDrawingTime,
                               int iSubdivisions, DWORD iColor, const YxMatrix *iTransform = nullptr);
    virtual void DrawPoint2D(ZM2_3D::ZMRenderContext *iContext, const Yx2DVector &iPoint, DWORD iColor);
    virtual void DrawRectangle(ZM2_3D::ZMRenderContext *iContext, const YxRect &iRect, DWORD iColor);
    virtual void DrawFillRectangle(ZM2_3D::ZMRenderContext *iContext, const YxRect &iRect, DWORD iColor);
    // Through the font manager's debug font, made at the first text; nothing
    // without a font manager or while the font cannot be made.
    virtual void DrawText(ZM2_3D::ZMRenderContext *iContext, const Yx2DVector &iPosition, const char *iText,
                          DWORD iColor);

    // The entity's boxes, sphere and mesh as "ZM2_3D/DisplayObjectInformation"
    // selects them, drawn a little in front of the surfaces they lie on.
    void DrawObjectInformation(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iEntity);
    virtual void DrawVertices(ZM2_3D::ZMRenderContext *iContext, ZMMesh *iMesh, const YxMatrix *iTransform,
                              DWORD iColor);
    virtual void DrawVertexNormals(ZM2_3D::ZMRenderContext *iContext, ZMMesh *iMesh,
                                   const YxMatrix *iTransform, DWORD iColor);
    virtual void DrawFaces(ZM2_3D::ZMRenderContext *iContext, ZMMesh *iMesh, const YxMatrix *iTransform,
                           DWORD iColor);
    virtual void DrawFaceNormals(ZM2_3D::ZMRenderContext *iContext, ZMMesh *iMesh, const YxMatrix *iTransform,
                                 DWORD iColor);
    // Nothing for an object that is not a patch mesh.
    virtual void DrawPatchEdges(ZM2_3D::ZMRenderContext *iContext, ZMObject *iPatchMesh,
                                const YxMatrix *iTransform, DWORD iColor);
    const ZMDebugDrawState &GetDebugDrawState() const { return m_Debug; }

    // Drivers, hardware ones first.
    virtual int GetRenderDriverCount() { return m_DriverCount; }
    // Null outside 0 to count - 1; an incomplete description is rebuilt first.
    virtual ZMDriverDesc *GetRenderDriverDescription(int iIndex);
    // The bit count and masks of "ZM2_3D/TextureVideoFormat".
    virtual void GetDesiredTexturesVideoFormat(YxImageDesc &oFormat);
    // Writes the field only: the variable's watcher is not told.
    virtual void SetDesiredTexturesVideoFormat(const YxImageDesc &iFormat);

    // Render contexts made here, by id; deleted ones stay until the
    // deletion is over.
    virtual ZMRenderContext *GetRenderContext(int iIndex);
    virtual int GetRenderContextCount() { return m_RenderContexts.Size(); }
    // The first context whose window contains the screen point, borders
    // included; null for none.
    virtual ZMRenderContext *GetRenderContextFromPoint(int iX, int iY);
    // Each context of the list renders with its own options.
    virtual void RenderAllContexts();
    // The rectangle is in the window's client coordinates, null for the
    // whole client area. Null when the context cannot be made on the driver.
    virtual ZMRenderContext *CreateRenderContext(YxWindowHandle iWindow, int iDriver = 0,
                                                 const ZMIntRect *iRect = nullptr, BOOL iFullScreen = FALSE,
                                                 int iBpp = 0, int iZBpp = 0, int iStencilBpp = 0,
                                                 int iRefreshRate = 0);
    // -1 for null or a render context not made here (it stays alive).
    virtual ZMERROR DestroyRenderContext(ZMRenderContext *iRenderContext);
    // Forgets the render context without destroying it.
    virtual void RemoveRenderContext(ZMRenderContext *iRenderContext);

    // A new vertex buffer object, owned by the manager until destroyed here
    // or the context is cleared.
    virtual ZMVertexBuffer *CreateVertexBuffer();
    // Null and buffers not made here are ignored.
    virtual void DestroyVertexBuffer(ZMVertexBuffer *iBuffer);
    int GetVertexBufferCount() const { return m_VertexBuffers.Size(); }

    // Sets the variable "ZM2_3D/" + name.
    virtual void SetRenderOptions(const char *iName, int iValue);
    // Effect numbers come from material files: an index outside the table
    // gives effect 0.
    virtual const ZMEffectDescription &GetEffectDescription(int iIndex);
    virtual int GetEffectCount() { return m_Effects.Size(); }
    // Appends a copy, whose index becomes the former count; that index.
    virtual int AddEffect(const ZMEffectDescription &iEffect);

    // Frees the device copies of every object of exactly the texture, the
    // sprite and the sprite text classes, unless
    // "ZM2_3D/DisableTexturesFlushing" is set.
    virtual void FlushTextures();
    // A level has started a scene: the images it drew are loaded again
    // as the new scene needs them.
    virtual void OnSceneLaunched() { FlushTextures(); }

    // Through the rasterizer of the first driver description: 0, and TRUE
    // for a release, without drivers.
    DWORD CreateObjectIndex(DWORD iKind);
    BOOL ReleaseObjectIndex(DWORD iIndex, DWORD iKind);
    // TRUE when releasing the index and creating one of the kind would give
    // the same index back (index 0 does, without drivers).
    BOOL WouldRecreateObjectIndex(DWORD iIndex, DWORD iKind);
    // The lowest free bit, taken; 0 when every bit is taken.
    DWORD AllocateRenderContextMask();
    void ReleaseRenderContextMask(DWORD iMask) { m_FreeRenderContextMasks |= iMask; }
    ZMMaterial *GetDefaultMaterial() const { return m_DefaultMaterial; }
    ZMMaterial *GetStencilOnlyMaterial() const { return m_StencilOnlyMaterial; }
    ZMMaterial *GetZBufferOnlyMaterial() const { return m_ZBufferOnlyMaterial; }
    ZMMaterial *GetLineMaterial() const { return m_LineMaterial; }
    ZMMaterial *GetWireframeLayerMaterial() const { return m_WireframeLayerMaterial; }
    // Null once the root is gone.
    ZM2dEntity *Get2dRootFore() const { return LiveRoot(m_2dRootFore, m_2dRootForeID); }
    ZM2dEntity *Get2dRootBack() const { return LiveRoot(m_2dRootBack, m_2dRootBackID); }
    ZMSceneGraphRootNode &GetSceneGraphRoot() { return m_SceneGraphRoot; }
    // Null past the end.
    ZMRasterizerDriver *GetDriver(int iIndex);
    // The first software OpenGL driver, else the first software driver, else 0.
    int FindSoftwareDriver();
    int GetRasterizerCount() const { return m_Rasterizers.Size(); }
    ZMRasterizer *GetRasterizer(int iIndex) const { return m_Rasterizers[iIndex]; }

    ZMRenderSettings &GetSettings() { return m_Settings; }

    // Entities whose world matrix changed since the previous frame; a 3D
    // entity adds itself at its first move of a frame.
    void AddMovedEntity(ZM3dEntity *iEntity) { m_MovedEntities.PushBack(iEntity); }
    const XObjectPointerArray &GetMovedEntities() const { return m_MovedEntities; }
    // The moved flags are kept lazily. The phase advances at each
    // post-process and pre-process; a listed entity carries the phase its
    // flags were last brought up to date in. The post-process's
    // YX_MOVEABLE_RESERVED2, and a pre-process that drops every entry
    // without visiting it, reach an entity when it next moves or its flags
    // are read (ZM3dEntity::CatchUpMoved), so that a frame whose entities all
    // moved before the post-process touches none of them outside the moves.
    // The pre-process visits the entries when one of them may stay: added
    // after the post-process (the list's size then differs from the one the
    // post-process saw), its YX_MOVEABLE_RESERVED2 cleared, listed twice.
    void VisitMovedEntities() { m_VisitMoved = TRUE; }
    ZMDWORD GetMovedPhase() const { return m_MovedPhase; }
    // The phases the latest post-process and the latest unvisited drop began.
    ZMDWORD GetMovedPostPhase() const { return m_MovedPostPhase; }
    ZMDWORD GetMovedDropPhase() const { return m_MovedDropPhase; }
    // The three together: only the pre-process and the post-process change
    // them, so the entities one move updates read them once.
    ZMMovedPhases GetMovedPhases() const { return {m_MovedPhase, m_MovedPostPhase, m_MovedDropPhase}; }
    // Phases in which nothing happens, up to the last before the phases
    // start again: a run of frames then reaches the restart.
    void SkipMovedPhases(ZMDWORD iCount);
    // Entities that keep the world matrix their frame started with: each
    // pre-process step copies it.
    void AddLastFrameEntity(ZM3dEntity *iEntity);
    void RemoveLastFrameEntity(ZM3dEntity *iEntity);
    // Before the render context's rasterizer context goes: the meshes and
    // textures drop what they kept of it.
    void ForgetRasterizerContext(ZM2_3D::ZMRenderContext *iRenderContext);
    // A rasterizer's event about one of its contexts reaches the managers
    // with the render context that owns it.
    static void RasterizerEvent(ZMRasterizerContext *iContext, DWORD iEvent, void *iManager);

    // An entity going away leaves both lists.
    void ForgetEntity(ZM3dEntity *iEntity);

    // Temporary render callbacks of the callback records: each pre-process
    // step and each pause removes them from their records.
    void AddTemporaryPreCallBack(ZMCallbackRecord *iRecord, ZMCallbackFunction iFunction, void *iArgument);
    void AddTemporaryPostCallBack(ZMCallbackRecord *iRecord, ZMCallbackFunction iFunction, void *iArgument);
    // Drops every registration of the record, which is about to go.
    void RemoveTemporaryCallBacks(ZMCallbackRecord *iRecord);
    int GetTemporaryCallBackCount() const { return m_TemporaryPre.Size() + m_TemporaryPost.Size(); }

    // Materials stamp their changes with this counter.
    DWORD NextChangeStamp() { return ++m_ChangeCounter; }
    // The last stamp given: no material changed after it.
    DWORD GetChangeStamp() const { return m_ChangeCounter; }
    // Set when a material's transparency may have changed; batching re-sorts.
    // Each setting also counts, so that a mesh that last answered at another
    // count knows to look at its materials again, whenever it asks.
    void SetTransparencyChanged(BOOL iChanged) {
        m_TransparencyChanged = iChanged;
        if (iChanged)
            ++m_TransparencyChanges;
    }
    BOOL IsTransparencyChanged() const { return m_TransparencyChanged; }
    DWORD GetTransparencyChangeCount() const { return m_TransparencyChanges; }

private:
    static constexpr ZMDWORD kFunctionsMask = 0x018CC29F;

    // A temporary entry of a callback record.
    struct TemporaryCallBack {
        ZMCallbackRecord *m_Record;
        ZMCallbackFunction m_Function;
        void *m_Argument;
    };

    void RemoveTemporaryCallBacks();
    void TrimMovedEntities();
    void VisitMovedEntries();
    // The phases run up to this one, then start again.
    static constexpr ZMDWORD kLastMovedPhase = 0xFFFFFFFF;
    // The next phase; at the last one every 3D entity of the context is
    // brought up to date and the phases start again.
    ZMDWORD AdvanceMovedPhase();
    void RestartMovedPhases();
    // Debug drawing.
    float FrameDuration() const;
    void DrawQueuedShapes(ZM2_3D::ZMRenderContext *iContext, float iDuration);
    void DrawQueuedScreenShapes(ZM2_3D::ZMRenderContext *iContext, float iDuration);
    BOOL MakeDebugFont(ZMFontManagerBase *iFonts);
    ZMTexture *DebugFontTexture();
    void ComputeProfileComponents(ZM2_3D::ZMRenderContext *iContext, float *oComponents) const;
    void UpdateProfilingBar(ZM2_3D::ZMRenderContext *iContext);
    void UpdateProfilingHistogram(ZM2_3D::ZMRenderContext *iContext);
    void DrawProfilingBar(ZM2_3D::ZMRenderContext *iContext);
    void DrawProfilingHistogram(ZM2_3D::ZMRenderContext *iContext);
    void UpdateLastFrameMatrices();

    void StartRasterizers();
    void DescribeDrivers();
    void CreateDefaultObjects();
    ZMMaterial *CreateDefaultMaterial(const char *iName);
    ZM2dEntity *CreateRoot(const char *iName, ZM_ID &oID);
    ZM2dEntity *LiveRoot(ZM2dEntity *iRoot, ZM_ID iID) const;
    void BuildEffects();
    void RegisterEffectTypes();
    void CloseRasterizers();
    void DeleteVertexBuffers();
    // Render contexts, 3D entities and meshes drop what they held for the
    // composition being cleared.
    void ResetObjectsForEmptyComposition();
    void WatchAntialias();
    void StopWatchingAntialias();
    void ForEachContextOf(ZMScene *iScene, ZM_ID *iObjectIds, int iCount, BOOL iAdd);

    XObjectArray m_RenderContexts;
    XArray<ZMRasterizer *> m_Rasterizers;
    XClassArray<ZMDriverDesc> m_Drivers;
    int m_DriverCount = 0;
    ZMMaterial *m_DefaultMaterial = nullptr;
    ZMMaterial *m_StencilOnlyMaterial = nullptr;
    ZMMaterial *m_ZBufferOnlyMaterial = nullptr;
    ZMMaterial *m_LineMaterial = nullptr;
    ZMMaterial *m_WireframeLayerMaterial = nullptr;
    DWORD m_FreeRenderContextMasks = 0xFFFFFFFF;
    ZMSceneGraphRootNode m_SceneGraphRoot;
    XObjectPointerArray m_MovedEntities;
    ZMDWORD m_MovedPhase = 1;
    ZMDWORD m_MovedPostPhase = 0;
    ZMDWORD m_MovedDropPhase = 0;
    // The list's size at the post-process, -1 before it.
    int m_PostedMovedCount = -1;
    BOOL m_VisitMoved = FALSE;
    XObjectPointerArray m_LastFrameEntities;
    // The ids of the deletion batches under way, innermost last: the render
    // contexts look for those objects only in their lists.
    struct DeletionBatch {
        const ZM_ID *ids;
        int count;
    };
    XArray<DeletionBatch> m_DeletionBatches;
    XArray<TemporaryCallBack> m_TemporaryPre;
    XArray<TemporaryCallBack> m_TemporaryPost;
    XArray<ZMVertexBuffer *> m_VertexBuffers;
    // Re-creates the DirectX contexts when "ZM2_3D/Antialias" changes.
    ZMVariableWatcher *m_AntialiasWatcher = nullptr;
    ZMRenderSettings m_Settings;
    ZM2dEntity *m_2dRootFore = nullptr;
    ZM_ID m_2dRootForeID = 0;
    ZM2dEntity *m_2dRootBack = nullptr;
    ZM_ID m_2dRootBackID = 0;
    XClassArray<ZMEffectDescription> m_Effects;
    ZMDebugDrawState m_Debug;
    DWORD m_ChangeCounter = 0;
    BOOL m_TransparencyChanged = FALSE;
    DWORD m_TransparencyChanges = 0;
};

// The context's render manager, or null. Every move of an entity asks for it.
inline ZMRenderManager *ZMGetRenderManager(ZMContext *iContext) {
    return iContext ? static_cast<ZMRenderManager *>(iContext->GetRenderManager()) : nullptr;
}
