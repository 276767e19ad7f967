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
#include "render/engine/ZMRenderedScene.h"
#include "render/entities/ZMCallbackRecord.h"

#include <memory>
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

// Bits of the debug render mode's state.
enum ZM_DEBUGRENDER_STATE : DWORD {
    ZM_DEBUGRENDER_ON = 1,
    ZM_DEBUGRENDER_SHOWSTATES = 2,
    ZM_DEBUGRENDER_STEPOBJECT = 4,
    ZM_DEBUGRENDER_STEPBATCH = 8,
    ZM_DEBUGRENDER_TONEXTFRAME = 0x10,
};

// What GetStats copies out: 20 32-bit values, times in milliseconds.
struct ZMRenderStats {
    float FrameRate = 0.0f;
    DWORD CacheHits = 0;
    DWORD CacheMisses = 0;
    float PreRenderCallbackTime = 0.0f;
    float TraversalTime = 0.0f;
    float SortTime = 0.0f;
    // The scene time without callbacks, traversal, sort and sprites.
    float SceneTime = 0.0f;
    // The batches' timings, with the sprites' at ZM_STATS_SPRITETIME.
    float BatchTimes[10] = {};
    float CallbackTime = 0.0f;
    float PresentTime = 0.0f;
    float ClearTime = 0.0f;
};
static_assert(sizeof(ZMRenderStats) == 20 * 4);
constexpr int ZM_STATS_SPRITETIME = 6;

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

class ZMRenderContext : public ::ZMRenderContext {
public:
    ZM_DECLARE_CLASS(ZMRenderContext)
    static const char *GetDependencies(int, int) { return nullptr; }
    static int GetDependenciesCount(int) { return 0; }

    explicit ZMRenderContext(ZMContext *iContext, const char *iName = nullptr);
    ~ZMRenderContext() override;

    // The rectangle is in the window's client coordinates; null takes the
    // client area. -18 when a rasterizer context exists already, -14 when
    // the index names no driver or the rasterizer context cannot be made.
    ZMERROR Create(YxWindowHandle iWindow, int iDriver, const YxRect *iRect, BOOL iFullScreen, int iBpp,
                   int iZBpp, int iStencilBpp, int iRefreshRate);
    // Rebuilds the projection from the viewport; FALSE without a rasterizer context.
    BOOL UpdateProjection(BOOL iForce = FALSE);

    // Flags 1 keep the position, 2 the size; a size of 0 takes the client size.
    virtual ZMERROR Resize(int iX, int iY, int iWidth, int iHeight, DWORD iFlags);
    virtual void ResizeToRect(const YxRect &iRect, DWORD iFlags);
    virtual BOOL IsFullScreen() { return m_FullScreen; }
    virtual int GetDriverIndex() { return m_CurrentDriver; }
    virtual YxWindowHandle GetWindowHandle() { return m_Window; }
    void GetWindowRect(YxRect &oRect, BOOL iScreenRelative = FALSE) override;
    int GetWidth() override { return m_CurrentSettings.Width; }
    int GetHeight() override { return m_CurrentSettings.Height; }
    void ScreenToClient(Yx2DVector &ioPoint) override;
    virtual void ClientToScreen(Yx2DVector &ioPoint);
    virtual void SetViewRect(const YxRect &iRect);
    void GetViewRect(YxRect &oRect) override;
    virtual ZMRasterizerContext *GetRasterizerContext() { return m_RasterizerContext; }

    virtual void SetClearBackground(BOOL iOn) { SetOption(ZM_RENDER_CLEARBACK, iOn); }
    virtual BOOL GetClearBackground() { return (m_RenderOptions & ZM_RENDER_CLEARBACK) != 0; }
    virtual void SetClearZBuffer(BOOL iOn) { SetOption(ZM_RENDER_CLEARZ, iOn); }
    virtual BOOL GetClearZBuffer() { return (m_RenderOptions & ZM_RENDER_CLEARZ) != 0; }
    virtual void GetRenderModeOverride(int *oShade, BOOL *oTexturing, BOOL *oWireframe);
    virtual void SetRenderModeOverride(int iShade, BOOL iTexturing, BOOL iWireframe);
    virtual void SetRenderOptions(DWORD iFlags) { m_RenderOptions = iFlags; }
    virtual DWORD GetRenderOptions() { return m_RenderOptions; }
    virtual void ChangeRenderOptions(DWORD iAdd, DWORD iRemove) {
        m_RenderOptions = (m_RenderOptions | iAdd) & ~iRemove;
    }
    virtual void SetExtents(const YxRect &iRect) { m_Extents = iRect; }
    virtual void GetExtents(YxRect &oRect) { oRect = m_Extents; }
    virtual void SetActive(BOOL iActive) { m_Active = iActive; }
    virtual DWORD GetUsedStencilBits() { return m_UsedStencilBits; }
    virtual void UseStencilBits(DWORD iMask) { m_UsedStencilBits |= iMask; }
    // -1 when every bit of the stencil depth is used.
    virtual int GetFreeStencilBit();
    virtual void SetEffectParameters(int iMode, int iA, int iB);

    // Frame rendering. Each returns -18 without a rasterizer context;
    // Render also -19 while the context is not active.
    virtual ZMERROR Render(DWORD iOptions = ZM_RENDER_USECURRENTSETTINGS);
    virtual ZMERROR Clear(DWORD iOptions = ZM_RENDER_USECURRENTSETTINGS, DWORD iStencil = 0);
    virtual ZMERROR DrawScene(DWORD iOptions = ZM_RENDER_USECURRENTSETTINGS);
    virtual ZMERROR BackToFront(DWORD iOptions = ZM_RENDER_USECURRENTSETTINGS);
    // Saves a buffer (YXBUFFER_TYPE) of the rectangle (null: the whole
    // surface) through the image writer of the name's extension: -1 for no
    // name or nothing to copy, -21 when the image cannot be written.
    virtual ZMERROR DumpToFile(const char *iName, const YxRect *iRect, YXBUFFER_TYPE iBuffer);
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
    ZMRenderedScene *GetRenderedScene() const { return m_RenderedScene.get(); }
    ZMCallbackRecord &GetRenderCallBacks() { return m_RenderCallBacks; }
    ZMCallbackRecord &GetTransparentCallBacks() { return m_TransparentCallBacks; }
    ZMCallbackRecord &GetSpriteCallBacks() { return m_SpriteCallBacks; }
    // The entity found through the attached camera's plane attribute during
    // the current Render, or null.
    ZM3dEntity *GetCameraPlane() const { return m_CameraPlane; }
    int GetSceneDrawCount() const { return m_SceneDraws; }
    // The debug render mode (ZM_DEBUGRENDER_STATE bits) and its texts.
    DWORD GetDebugState() const { return m_DebugState; }
    void SetDebugState(DWORD iState) { m_DebugState = iState; }
    // Each object, batch or group drawn in debug mode adds its line; with
    // ZM_DEBUGRENDER_STEPOBJECT the frame is presented and waits again.
    void AddDebugLine(const char *iLine);
    const XString &GetDebugText() const { return m_DebugText; }
    const XString &GetRenderStateText() const { return m_RenderStateText; }
    int GetDebugLineCount() const { return m_DebugLines.Size(); }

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
    float GetFov() const { return m_Fov; }
    float GetZoom() const { return m_Zoom; }
    float GetNearPlane() const { return m_NearPlane; }
    float GetFarPlane() const { return m_FarPlane; }
    const YxMatrix &GetProjection() const { return m_Projection; }
    const YxViewportParams &GetViewportParams() const { return m_Viewport; }
    const ZMSurfaceSettings &GetCurrentSettings() const { return m_CurrentSettings; }
    const ZMSurfaceSettings &GetWindowedSettings() const { return m_WindowedSettings; }
    const YxRect &GetSavedWindowRect() const { return m_SavedWindowRect; }

private:
    friend class ZMRenderedScene;

    void ResetFrameRate();
    void UpdateFrameRate();
    ZM3dEntity *FindCameraPlane();
    ZMERROR DrawStereo(DWORD iOptions);
    void DrawEye(DWORD iOptions, int iEye, const YxMatrix &iEyeMatrix, float iShift);
    void ClearWithBackgroundTexture();
    void DumpScreenOnRequest();
    BOOL Present();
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
    BOOL CreateOnDriver(YxWindowHandle iWindow, BOOL iFullScreen, int iRefreshRate, int iWaitVbl);
    void DestroyRasterizerContext();
    int DriverForSoftware(int iDriver);
    void ReadSettings(ZMSurfaceSettings &oSettings) const;

    int m_EffectMode = 0;
    int m_EffectA = 0;
    int m_EffectB = 0;
    YxWindowHandle m_Window = nullptr;
    YxWindowHandle m_SavedParent = nullptr;
    YxRect m_SavedWindowRect{-1.0f, 0.0f, -1.0f, 0.0f};
    DWORD m_RenderOptions = ZM_RENDER_DEFAULTSETTINGS;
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
    DWORD m_UsedStencilBits = 0;

    // Frame rendering.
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
    ZMTexture *m_CopyTarget = nullptr;
    int m_TargetFace = 0;
    std::unique_ptr<ZMRenderedScene> m_RenderedScene = std::make_unique<ZMRenderedScene>(this);
};

} // namespace ZM2_3D
