/*
 * Ties one window to a rasterizer context made by a render manager driver, and keeps the surface
 * settings, the viewport and the projection in step with it. Create picks the driver, makes the
 * surface through MakeRasterizerContext and reads back what the rasterizer really gave; Resize
 * falls back on Create when no surface exists yet. Changes to the view mark the projection stale
 * or force UpdateProjection, which sends the matrix and viewport to the rasterizer and resizes the
 * 2D roots. The coordinate conversions read the same stored settings, so they are meaningful once
 * a surface has been made.
 */
#include "render/engine/ZMRenderContext.h"

#include "engine/core/ZMContext.h"
#include "foundation/system/YxOperatingSystem.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "rasterizers/common/ZMRasterizerDriver.h"
#include "render/engine/ZMRenderManager.h"
#include "render/entities/ZM2dEntity.h"

#include <cmath>

namespace ZM2_3D {

namespace {

constexpr DWORD kTransformProjection = 3;
constexpr DWORD kRasterizerCreated = 1;
constexpr DWORD kRasterizerDestroyed = 2;
constexpr int kReservedObjectExtents = 500;

int Round(float iValue) {
    // Rounds to the nearest integer with halves away from zero (2.5 gives 3, -2.5 gives -3), where
    // a plain cast would cut the fraction off.
    return int(std::lround(iValue));
}

} // namespace

ZM_DEFINE_CLASS(ZMRenderContext, ZMCID_RENDERCONTEXT, "Render Context");

// Render contexts drop the render objects that are being deleted.
void ZMRenderContext::Register() {
    ZMClassNeedNotificationFrom(m_ClassID, ZMCID_RENDEROBJECT);
}

// Without a render manager, or when it has no mask left, the context is still built, with mask 0;
// the console message is then the sign of it.
ZMRenderContext::ZMRenderContext(ZMContext *iContext, const char *iName)
    : ::ZMRenderContext(iContext, iName), m_RenderManager(ZMGetRenderManager(iContext)) {
    ModifyObjectFlags(ZM_OBJECT_NOTTOBEDELETED, 0);
    const DWORD mask = m_RenderManager ? m_RenderManager->AllocateRenderContextMask() : 0;
    SetRenderContextMask(mask);
    if (!mask && iContext)
        iContext->OutputToConsole("Error : no more Render Context available", TRUE);
    m_Scene = std::make_unique<ZMRenderedScene>(this);
    m_DrawPrimitive = std::make_unique<ZMDrawPrimitiveStructure>();
    m_ObjectExtents.Reserve(kReservedObjectExtents);
}

// The order matters: the rasterizer context goes while the render manager can still be told, and
// the objects are detached while the scene and this context's mask still exist. The mask is handed
// back last, so that it can go to another context after nothing here uses it.
ZMRenderContext::~ZMRenderContext() {
    DestroyRasterizerContext();
    DetachAllObjects();
    // The callback records are members and die with this object, so the manager has to drop their
    // temporary callbacks first.
    for (ZMCallbackRecord *record : {&m_RenderCallBacks, &m_TransparentCallBacks, &m_SpriteCallBacks})
        if (m_RenderManager)
            m_RenderManager->RemoveTemporaryCallBacks(record);
    m_Scene.reset();
    if (m_RenderManager)
        m_RenderManager->ReleaseRenderContextMask(GetRenderContextMask());
}

// Keeps the index unless the settings force software and the driver is missing or a hardware one;
// then the manager's software driver replaces it. Needs a render manager, which Create checks
// before calling.
int ZMRenderContext::DriverForSoftware(int iDriver) {
    if (!m_RenderManager->GetSettings().ForceSoftware)
        return iDriver;
    ZMRasterizerDriver *driver = m_RenderManager->GetDriver(iDriver);
    return driver && !driver->m_Hardware ? iDriver : m_RenderManager->FindSoftwareDriver();
}

void ZMRenderContext::ReadSettings(ZMSurfaceSettings &oSettings) const {
    const ZMRasterizerContext *raster = m_RasterizerContext;
    // The values are matched by position, so their order must stay that of the fields of
    // ZMSurfaceSettings.
    oSettings = {raster->GetPosX(), raster->GetPosY(), raster->GetWidth(),     raster->GetHeight(),
                 raster->GetBpp(),  raster->GetZBpp(), raster->GetStencilBpp()};
}

ZMERROR ZMRenderContext::Create(YxWindowHandle iWindow, int iDriver, const YxRect *iRect, BOOL iFullScreen,
                                int iBpp, int iZBpp, int iStencilBpp, int iRefreshRate) {
    // These resets come before the checks, so a refused call also puts the frame rate and the
    // stereo parameters back to their starting values.
    ResetFrameRate();
    m_EyeSeparation = 0.4f;
    m_FocalDistance = 100.0f;
    if (m_RasterizerContext)
        return ZMERR_INVALIDRENDERCONTEXT;
    if (!m_RenderManager)
        return ZMERR_CANTCREATERENDERCONTEXT;
    iDriver = DriverForSoftware(iDriver);
    ZMRasterizerDriver *driver = m_RenderManager->GetDriver(iDriver);
    // A context without a driver would be handed out and never draw.
    if (!driver)
        return ZMERR_CANTCREATERENDERCONTEXT;
    // The window and, below, the driver index are stored before the surface is made, so after a
    // failure Resize can try again with the same ones. The index is the one left after
    // DriverForSoftware, not necessarily the one asked for.
    m_Window = iWindow;
    YxRect rect;
    if (iRect)
        rect = YxRect(float(Round(iRect->left)), float(Round(iRect->top)), float(Round(iRect->right)),
                      float(Round(iRect->bottom)));
    else
        YxGetClientRect(iWindow, rect);
    m_CurrentDriver = iDriver;
    if (!iFullScreen)
        m_WindowedDriver = iDriver;
    // While this is set Resize refuses to run, so a size change caused by moving the window, or
    // asked for by a manager told of the new rasterizer context, cannot work on a half-made
    // surface. Each return below has to clear it.
    m_Creating = TRUE;
    m_FullScreen = iFullScreen;
    if (iFullScreen) {
        // The parent is remembered and the window detached from it, so that position 0, 0 in the
        // move below is relative to the screen and not to the parent.
        m_SavedParent = YxGetParent(iWindow);
        YxSetParent(iWindow, nullptr);
        if (!YxMoveWindow(iWindow, 0, 0, int(rect.right), int(rect.bottom), TRUE)) {
            m_Creating = FALSE;
            return ZMERR_INVALIDOPERATION;
        }
    }
    // The viewport is relative to the surface, so it starts at 0, 0 wherever the surface lies. A
    // rectangle from (10, 20) to (650, 500) gives a surface at 10, 20 and a viewport of 640 by 480
    // at the origin.
    m_Viewport.X = m_Viewport.Y = 0;
    m_Viewport.Width = int(rect.right - rect.left);
    m_Viewport.Height = int(rect.bottom - rect.top);
    const ZMRenderSettings &settings = m_RenderManager->GetSettings();
    // A forced wait of 0 or more wins, then a non-zero ForceVBLRate, then 1. With m_ForcedWait at
    // -1 and ForceVBLRate at 0 the result is 1.
    const int wait = m_ForcedWait >= 0 ? m_ForcedWait : settings.ForceVBLRate ? settings.ForceVBLRate : 1;
    const ZMSurfaceSettings surface{int(rect.left), int(rect.top), m_Viewport.Width, m_Viewport.Height,
                                    iBpp,           iZBpp,         iStencilBpp};
    if (!MakeRasterizerContext(driver, surface, iFullScreen, iRefreshRate, wait)) {
        m_FullScreen = FALSE;
        m_Creating = FALSE;
        return ZMERR_CANTCREATERENDERCONTEXT;
    }
    m_Context->ExecuteManagersOnRasterizerEvent(kRasterizerCreated, this);
    m_RasterizerContext->SetRetainedMode(m_RetainedMode);
    // Read back because the rasterizer may have settled on other values than those asked for, such
    // as the -1 bit depths Resize passes.
    ReadSettings(m_CurrentSettings);
    if (!iFullScreen)
        m_WindowedSettings = m_CurrentSettings;
    m_Creating = FALSE;
    // The new rasterizer context has not been given this projection yet; the next UpdateProjection
    // sends it.
    m_ProjectionValid = FALSE;
    m_Active = TRUE;
    ResetDynamicVertices();
    // A context that starts full screen has no windowed position to return to, so the surface just
    // made stands in for it. A 640 by 480 surface at the origin saves (0, 0, 640, 480), which no
    // longer reads as "never saved".
    if (iFullScreen && !WindowRectSaved()) {
        m_WindowedSettings = m_CurrentSettings;
        const ZMSurfaceSettings &w = m_WindowedSettings;
        m_SavedWindowRect = YxRect(float(w.X), float(w.Y), float(w.X + w.Width), float(w.Y + w.Height));
    }
    return ZMERR_OK;
}

BOOL ZMRenderContext::MakeRasterizerContext(ZMRasterizerDriver *iDriver, const ZMSurfaceSettings &iSurface,
                                            BOOL iFullScreen, int iRefreshRate, int iWaitVbl) {
    // Stored before anything can fail, because DestroyRasterizerContext needs the driver to give a
    // half-made context back.
    m_RasterizerDriver = iDriver;
    m_RasterizerContext = iDriver->CreateContext();
    BOOL created = FALSE;
    if (m_RasterizerContext) {
        // The wait and antialias values are set on the object before its Create call, so that they
        // are in place when the surface is made.
        m_RasterizerContext->m_WaitVbl = iWaitVbl;
        m_RasterizerContext->m_Antialias = DWORD(m_RenderManager->GetSettings().Antialias);
        try {
            created = m_RasterizerContext->Create(m_Window, iSurface.X, iSurface.Y, iSurface.Width,
                                                  iSurface.Height, iSurface.Bpp, iFullScreen, iRefreshRate,
                                                  iSurface.ZBpp, iSurface.StencilBpp);
        } catch (...) {
            created = FALSE;
        }
    }
    if (!created)
        DestroyRasterizerContext();
    return created;
}

// Can be called with nothing made: it then just clears the fields. Managers are told before the
// driver destroys the context, while the pointer they can reach through this object is still
// valid.
void ZMRenderContext::DestroyRasterizerContext() {
    if (m_RenderManager && m_RasterizerContext)
        m_RenderManager->ForgetRasterizerContext(this);
    if (m_RasterizerContext && m_RasterizerDriver) {
        m_Context->ExecuteManagersOnRasterizerEvent(kRasterizerDestroyed, this);
        m_RasterizerDriver->DestroyContext(m_RasterizerContext);
    }
    m_RasterizerContext = nullptr;
    m_RasterizerDriver = nullptr;
    m_FullScreen = FALSE;
}

void ZMRenderContext::UpdateRoots() {
    const Yx2DVector size(float(m_CurrentSettings.Width), float(m_CurrentSettings.Height));
    // The roots belong to the render manager and not to this context, so with several contexts the
    // last one to update its projection sets their size.
    for (ZM2dEntity *root : {m_RenderManager->Get2dRootBack(), m_RenderManager->Get2dRootFore()})
        if (root)
            root->SetSize(size);
}

// Callers that change the viewport without clearing m_ProjectionValid must pass iForce, or the
// early return keeps the old matrix. Without a rasterizer context the flag is left as it was.
BOOL ZMRenderContext::UpdateProjection(BOOL iForce) {
    if (!iForce && m_ProjectionValid)
        return TRUE;
    if (!m_RasterizerContext)
        return FALSE;
    const float aspect = float(m_Viewport.Width) / float(m_Viewport.Height);
    if (m_Perspective)
        m_Projection.Perspective(m_Fov, aspect, m_NearPlane, m_FarPlane);
    else
        m_Projection.Orthographic(m_Zoom, aspect, m_NearPlane, m_FarPlane);
    m_RasterizerContext->SetTransformMatrix(kTransformProjection, m_Projection);
    m_RasterizerContext->SetViewport(&m_Viewport);
    m_ProjectionValid = TRUE;
    UpdateRoots();
    return TRUE;
}

ZMERROR ZMRenderContext::Resize(int iX, int iY, int iWidth, int iHeight, DWORD iFlags) {
    if (m_Creating)
        return ZMERR_INVALIDRENDERCONTEXT;
    if (!(iFlags & 2) && (iWidth < 0 || iHeight < 0))
        return ZMERR_INVALIDPARAMETER;
    if (!m_RasterizerContext) {
        const YxRect rect(float(iX), float(iY), float(iX + iWidth), float(iY + iHeight));
        // The result is judged by the pointer checked next. A zero width or height passes a null
        // rectangle, which makes Create take the client area.
        Create(m_Window, m_CurrentDriver, iWidth && iHeight ? &rect : nullptr, FALSE, -1, -1, -1, 0);
        if (!m_RasterizerContext)
            return ZMERR_INVALIDRENDERCONTEXT;
    }
    if (m_FullScreen)
        return ZMERR_ALREADYFULLSCREEN;
    if (!(iFlags & 1)) {
        m_CurrentSettings.X = iX;
        m_CurrentSettings.Y = iY;
    }
    if (!(iFlags & 2)) {
        // One zero is enough to replace both sizes: 300 by 0 takes the whole client size, not a
        // width of 300.
        if (!iWidth || !iHeight) {
            YxRect client;
            YxGetClientRect(m_Window, client);
            iWidth = int(client.GetWidth());
            iHeight = int(client.GetHeight());
        }
        m_CurrentSettings.Width = iWidth;
        m_CurrentSettings.Height = iHeight;
        m_Viewport.X = m_Viewport.Y = 0;
        m_Viewport.Width = iWidth;
        m_Viewport.Height = iHeight;
        m_ProjectionValid = FALSE;
    }
    const BOOL resized = m_RasterizerContext->Resize(iX, iY, iWidth, iHeight, iFlags);
    // The size is the surface's, whatever a window left of it.
    if (resized && !(iFlags & 2)) {
        m_CurrentSettings.Width = m_Viewport.Width = m_RasterizerContext->GetWidth();
        m_CurrentSettings.Height = m_Viewport.Height = m_RasterizerContext->GetHeight();
    }
    UpdateProjection(TRUE);
    // A failed resize is reported only when both sizes are non-zero, so a window with an empty
    // client area, such as a minimized one, is not an error.
    return !resized && iWidth && iHeight ? ZMERR_OUTOFMEMORY : ZMERR_OK;
}

void ZMRenderContext::ResizeToRect(const YxRect &iRect, DWORD iFlags) {
    // The casts cut fractions off, unlike the rounding in Create and SetViewRect: a left edge of
    // 10.9 becomes 10 here and 11 there.
    Resize(int(iRect.left), int(iRect.top), int(iRect.right - iRect.left), int(iRect.bottom - iRect.top),
           iFlags);
}

void ZMRenderContext::GetWindowRect(YxRect &oRect, BOOL iScreenRelative) {
    const ZMSurfaceSettings &s = m_CurrentSettings;
    oRect = YxRect(float(s.X), float(s.Y), float(s.X + s.Width), float(s.Y + s.Height));
    if (!iScreenRelative)
        return;
    YxPoint corners[2] = {{s.X, s.Y}, {s.X + s.Width, s.Y + s.Height}};
    for (YxPoint &corner : corners)
        YxClientToScreen(m_Window, corner);
    oRect = YxRect(float(corners[0].x), float(corners[0].y), float(corners[1].x), float(corners[1].y));
}

void ZMRenderContext::ScreenToClient(Yx2DVector &ioPoint) {
    YxPoint point{Round(ioPoint.x), Round(ioPoint.y)};
    YxScreenToClient(m_Window, point);
    ioPoint = Yx2DVector(float(point.x), float(point.y));
}

void ZMRenderContext::ClientToScreen(Yx2DVector &ioPoint) {
    YxPoint point{Round(ioPoint.x), Round(ioPoint.y)};
    YxClientToScreen(m_Window, point);
    ioPoint = Yx2DVector(float(point.x), float(point.y));
}

void ZMRenderContext::SetViewRect(const YxRect &iRect) {
    m_Viewport.X = Round(iRect.left);
    m_Viewport.Y = Round(iRect.top);
    // The size is rounded by itself, not taken from rounded edges: from 0.4 to 10.6 the width 10.2
    // gives 10, where Create would get 11.
    m_Viewport.Width = Round(iRect.GetWidth());
    m_Viewport.Height = Round(iRect.GetHeight());
    UpdateProjection(TRUE);
}

void ZMRenderContext::GetViewRect(YxRect &oRect) {
    oRect = YxRect(float(m_Viewport.X), float(m_Viewport.Y), float(m_Viewport.X + m_Viewport.Width),
                   float(m_Viewport.Y + m_Viewport.Height));
}

void ZMRenderContext::GetRenderModeOverride(int *oShade, BOOL *oTexturing, BOOL *oWireframe) {
    if (oShade)
        *oShade = m_ShadeOverride;
    if (oTexturing)
        *oTexturing = m_Texturing;
    if (oWireframe)
        *oWireframe = m_Wireframe;
}

void ZMRenderContext::SetRenderModeOverride(int iShade, BOOL iTexturing, BOOL iWireframe) {
    m_ShadeOverride = iShade;
    m_Texturing = iTexturing;
    m_Wireframe = iWireframe;
}

// Finds the lowest bit not in use, without claiming it; the caller does that with UseStencilBits.
// With 8 stencil bits and bits 0 and 1 taken the answer is 2; with none free, or no stencil
// buffer, it is -1.
int ZMRenderContext::GetFreeStencilBit() {
    for (int bit = 0; bit < m_CurrentSettings.StencilBpp && bit < 32; ++bit)
        if (!(m_UsedStencilBits & (1u << bit)))
            return bit;
    return -1;
}

void ZMRenderContext::ScreenToViewpoint(const Yx2DVector &iPoint, YxVector *oPoint, BOOL iScreen) {
    if (!m_RasterizerContext || !oPoint)
        return;
    Yx2DVector point = iPoint;
    if (iScreen)
        ScreenToClient(point);
    const float x = point.x - float(m_CurrentSettings.X);
    const float y = point.y - float(m_CurrentSettings.Y);
    const YxViewportParams &v = m_Viewport;
    // The vertical offset is measured in widths, like the horizontal one;
    // times the aspect ratio it is in the projection's own units.
    const float nx = 2.0f * (x - float(v.X)) / float(v.Width) - 1.0f;
    // In an 800 by 600 viewport at the origin, y = 0 gives 600 / 800 = 0.75, y = 300 gives 0 and y
    // = 600 gives -0.75.
    const float ny = (2.0f * (float(v.Y) - y) + float(v.Height)) / float(v.Width);
    if (!m_Perspective) {
        *oPoint = YxVector(nx / m_Zoom, ny / m_Zoom, m_NearPlane);
        return;
    }
    // Undoes the projection: the off-centre shift in row 2 is taken off, then the scale divided
    // out at the near plane. In the same viewport the top edge is 0.75 * 800 / 600 = 1; with no
    // shift, a near plane of 1 and a vertical scale of 2 it lands at 0.5.
    const YxMatrix &projection = m_RasterizerContext->GetProjectionMatrix();
    const float aspect = float(v.Width) / float(v.Height);
    *oPoint = YxVector((nx - projection[2][0]) * m_NearPlane / projection[0][0],
                       (ny * aspect - projection[2][1]) * m_NearPlane / projection[1][1], m_NearPlane);
}

void ZMRenderContext::SetProjectionSettings(BOOL iPerspective, float iZoom, float iFov, float iNear,
                                            float iFar) {
    m_Perspective = iPerspective;
    m_Zoom = iZoom;
    m_Fov = iFov;
    m_NearPlane = iNear;
    m_FarPlane = iFar;
    m_ProjectionValid = FALSE;
}

// Does not mark the projection stale either, so an unforced UpdateProjection may skip the new
// viewport unless InvalidateProjection is called too.
void ZMRenderContext::StoreViewport(int iX, int iY, int iWidth, int iHeight) {
    m_Viewport.X = iX;
    m_Viewport.Y = iY;
    m_Viewport.Width = iWidth;
    m_Viewport.Height = iHeight;
}

void ZMRenderContext::SetEffectParameters(int iMode, int iA, int iB) {
    m_EffectMode = iMode;
    m_EffectA = iA;
    m_EffectB = iB;
}

} // namespace ZM2_3D
