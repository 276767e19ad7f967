#include "render/engine/ZMRenderedScene.h"

#include "engine/core/ZMContext.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "rasterizers/common/ZMRasterizerDriver.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/entities/ZM2dEntity.h"
#include "render/entities/ZMCamera.h"
#include "render/entities/ZMLight.h"

#include <bit>
#include <cmath>

namespace ZM2_3D {

namespace {

// Interface object, private, not saved, not deletable by users.
constexpr ZMDWORD kInternalObjectFlags = 0x2023;
// The driver can fog per pixel and by range.
constexpr DWORD kPixelAndRangeFog = 0x100100;
constexpr float kMinimumNearPlane = 0.1f;

DWORD FloatState(float iValue) {
    return std::bit_cast<DWORD>(iValue);
}

// Unlocks the state, sets it and locks it again when asked.
void SetLockedState(ZMRasterizerContext *iRasterizer, DWORD iState, DWORD iValue, BOOL iLock) {
    iRasterizer->SetRenderStateIgnored(iState, FALSE);
    iRasterizer->SetRenderState(iState, iValue);
    iRasterizer->SetRenderStateIgnored(iState, iLock);
}

YxViewportParams WithDepthRange(const YxRect &iRect, const YxViewportParams &iDepth) {
    YxViewportParams viewport = iDepth;
    viewport.X = int(std::lround(iRect.left));
    viewport.Y = int(std::lround(iRect.top));
    viewport.Width = int(std::lround(iRect.GetWidth()));
    viewport.Height = int(std::lround(iRect.GetHeight()));
    return viewport;
}

} // namespace

ZMRenderedScene::ZMRenderedScene(ZMRenderContext *iRenderContext)
    : m_RenderContext(iRenderContext), m_Context(iRenderContext->GetContext()) {
    m_BackgroundMaterial = static_cast<ZMMaterial *>(
        CreateInternal(ZMCID_MATERIAL, "Background Material", m_BackgroundMaterialID));
    if (m_BackgroundMaterial) {
        const YxColor black(0.0f, 0.0f, 0.0f, 1.0f);
        m_BackgroundMaterial->SetDiffuse(black);
        m_BackgroundMaterial->SetAmbient(black);
        m_BackgroundMaterial->SetSpecular(black);
        m_BackgroundMaterial->SetEmissive(black);
    }
    m_Viewpoint = static_cast<ZM3dEntity *>(
        CreateInternal(ZMCID_3DENTITY, "InternalRenderedSceneViewPoint", m_ViewpointID));
    if (m_Viewpoint)
        m_3dEntities.PushBack(m_Viewpoint);
}

ZMRenderedScene::~ZMRenderedScene() {
    DestroyInternal(m_ViewpointID);
    DestroyInternal(m_BackgroundMaterialID);
}

ZMObject *ZMRenderedScene::CreateInternal(ZM_CLASSID iClass, const char *iName, ZM_ID &oID) {
    ZMObject *object = m_Context ? m_Context->CreateObject(iClass, iName) : nullptr;
    oID = object ? object->GetID() : 0;
    if (object)
        object->ModifyObjectFlags(kInternalObjectFlags, 0);
    return object;
}

// The context may have destroyed the object already while clearing.
void ZMRenderedScene::DestroyInternal(ZM_ID iID) {
    ZMObject *object = m_Context && iID ? m_Context->GetObject(iID) : nullptr;
    if (object)
        m_Context->DestroyObject(object, 0);
}

void ZMRenderedScene::AddObject(ZMRenderObject *iObject) {
    if (ZMIsChildClassOf(iObject, ZMCID_3DENTITY)) {
        m_3dEntities.PushBack(iObject);
        if (ZMIsChildClassOf(iObject, ZMCID_CAMERA))
            m_Cameras.PushBack(iObject);
        else if (ZMIsChildClassOf(iObject, ZMCID_LIGHT))
            m_Lights.PushBack(iObject);
        return;
    }
    if (!ZMIsChildClassOf(iObject, ZMCID_2DENTITY))
        return;
    ZM2dEntity *entity = static_cast<ZM2dEntity *>(iObject);
    m_2dEntities.PushBack(entity);
    ZMRenderManager *manager = m_RenderContext->GetRenderManager();
    if (!entity->GetParent() && manager)
        entity->SetParent(entity->IsBackground() ? manager->Get2dRootBack() : manager->Get2dRootFore());
}

void ZMRenderedScene::RemoveObject(ZMRenderObject *iObject) {
    if (ZMIsChildClassOf(iObject, ZMCID_3DENTITY)) {
        m_3dEntities.Erase(iObject);
        m_Cameras.Erase(iObject);
        m_Lights.Erase(iObject);
        if (iObject == m_AttachedCamera)
            m_AttachedCamera = nullptr;
        return;
    }
    if (!ZMIsChildClassOf(iObject, ZMCID_2DENTITY))
        return;
    ZM2dEntity *entity = static_cast<ZM2dEntity *>(iObject);
    m_2dEntities.Erase(entity);
    ZMRenderManager *manager = m_RenderContext->GetRenderManager();
    if (!manager)
        return;
    ZM2dEntity *root = entity->IsBackground() ? manager->Get2dRootBack() : manager->Get2dRootFore();
    if (entity->GetParent() == root)
        entity->SetParent(nullptr);
}

void ZMRenderedScene::Clear() {
    ZMRenderManager *manager = m_RenderContext->GetRenderManager();
    const BOOL clearing = m_Context && m_Context->IsInClearAll();
    if (manager && (clearing || manager->GetRenderContextCount() == 0))
        for (ZM2dEntity *root : {manager->Get2dRootBack(), manager->Get2dRootFore()})
            while (root && root->GetChildrenCount())
                root->GetChild(root->GetChildrenCount() - 1)->SetParent(nullptr);
    if (!clearing) {
        const DWORD bit = m_RenderContext->GetRenderContextMask();
        for (const XObjectPointerArray *list : {&m_2dEntities, &m_3dEntities})
            for (int i = 0; i < list->Size(); ++i)
                static_cast<ZMRenderObject *>((*list)[i])->ModifyRenderContextMask(0, bit);
    }
    m_2dEntities.Clear();
    m_3dEntities.Clear();
    m_Cameras.Clear();
    m_Lights.Clear();
    m_AttachedCamera = nullptr;
}

void ZMRenderedScene::PrepareViewpoint(DWORD iOptions) {
    if (!m_AttachedCamera) {
        m_RenderContext->UpdateProjection(FALSE);
        return;
    }
    if (m_Viewpoint)
        m_Viewpoint->SetWorldMatrix(m_AttachedCamera->GetWorldMatrix());
    if (!(m_AttachedCamera->GetObjectFlags() & ZM_OBJECT_UPTODATE))
        ReadCameraSettings(iOptions);
}

void ZMRenderedScene::ReadCameraSettings(DWORD iOptions) {
    ZMRenderContext &rc = *m_RenderContext;
    ZMCamera *camera = m_AttachedCamera;
    rc.m_Perspective = camera->GetProjectionType() == 1;
    rc.m_Zoom = camera->GetOrthographicZoom();
    rc.m_Fov = camera->GetFov();
    const float front = camera->GetFrontPlane();
    rc.m_NearPlane = front <= 0.0f ? kMinimumNearPlane : front;
    rc.m_FarPlane = camera->GetBackPlane();
    if (rc.EffectiveOptions(iOptions) & ZM_RENDER_USECAMERARATIO)
        UpdateViewport(TRUE, iOptions);
    else
        rc.UpdateProjection(TRUE);
    camera->ModifyObjectFlags(ZM_OBJECT_UPTODATE, 0);
}

void ZMRenderedScene::UpdateViewport(BOOL iForce, DWORD iOptions) {
    ZMRenderContext &rc = *m_RenderContext;
    const DWORD options = rc.EffectiveOptions(iOptions);
    int ratioWidth = 4, ratioHeight = 3;
    if (m_AttachedCamera)
        m_AttachedCamera->GetAspectRatio(ratioWidth, ratioHeight);
    const int width = rc.GetWidth(), height = rc.GetHeight();
    YxViewportParams viewport = rc.m_Viewport;
    viewport.X = viewport.Y = 0;
    viewport.Width = width;
    viewport.Height = height;
    if (options & ZM_RENDER_USECAMERARATIO) {
        const float window = float(width) / float(height);
        const float camera = float(ratioWidth) / float(ratioHeight);
        if (window > camera)
            viewport.Width = height * ratioWidth / ratioHeight;
        else if (window < camera)
            viewport.Height = width * ratioHeight / ratioWidth;
        viewport.X = int(float(width - viewport.Width) * 0.5f);
        viewport.Y = int(float(height - viewport.Height) * 0.5f);
    }
    const BOOL applies = (rc.m_RenderOptions & ZM_RENDER_USECAMERARATIO) && m_AttachedCamera;
    if (applies && !(m_AttachedCamera->GetFlags() & ZM_3DENTITY_CAMERAIGNOREASPECT)) {
        const YxViewportParams &old = rc.m_Viewport;
        const BOOL changed = old.X != viewport.X || old.Y != viewport.Y || old.Width != viewport.Width ||
                             old.Height != viewport.Height;
        if (changed)
            rc.m_Viewport = viewport;
        if (changed || iForce)
            rc.UpdateProjection(TRUE);
        return;
    }
    if (iForce)
        rc.UpdateProjection(TRUE);
}

void ZMRenderedScene::SetupFrameStates(ZMRasterizerContext *iRasterizer) {
    const ZMRenderSettings &settings = m_RenderContext->GetRenderManager()->GetSettings();
    for (DWORD state : {YXRENDERSTATE_FILLMODE, YXRENDERSTATE_SHADEMODE, YXRENDERSTATE_FOGENABLE})
        iRasterizer->SetRenderStateIgnored(state, FALSE);
    iRasterizer->SetRenderState(YXRENDERSTATE_FOGENABLE, m_FogMode != YXFOG_NONE);
    if (m_FogMode != YXFOG_NONE) {
        if (settings.ForceLinearFog)
            m_FogMode = YXFOG_LINEAR;
        const ZMRasterizerDriver *driver = iRasterizer->GetDriver();
        const BOOL pixelFog = settings.UsePixelFog && driver &&
                              (driver->m_3DCaps.RasterCaps & kPixelAndRangeFog) == kPixelAndRangeFog;
        iRasterizer->SetRenderState(YXRENDERSTATE_FOGVERTEXMODE, pixelFog ? 0 : DWORD(m_FogMode));
        iRasterizer->SetRenderState(YXRENDERSTATE_FOGPIXELMODE, pixelFog ? DWORD(m_FogMode) : 0);
        iRasterizer->SetRenderState(YXRENDERSTATE_FOGSTART, FloatState(m_FogStart));
        iRasterizer->SetRenderState(YXRENDERSTATE_FOGEND, FloatState(m_FogEnd));
        iRasterizer->SetRenderState(YXRENDERSTATE_FOGDENSITY, FloatState(m_FogDensity));
        iRasterizer->SetRenderState(YXRENDERSTATE_FOGCOLOR, m_FogColor);
    }
    const struct {
        DWORD state;
        int disabled;
    } switches[] = {
        {YXRENDERSTATE_SPECULARENABLE, settings.DisableSpecular},
        {YXRENDERSTATE_DITHERENABLE, settings.DisableDithering},
        {YXRENDERSTATE_TEXTUREPERSPECTIVE, settings.DisablePerspectiveCorrection},
    };
    for (const auto &s : switches)
        SetLockedState(iRasterizer, s.state, s.disabled ? 0 : 1, s.disabled != 0);
    const DWORD filter = settings.DisableFilter ? YXTEXTUREFILTER_NEAREST : YXTEXTUREFILTER_LINEAR;
    iRasterizer->SetTextureStageState(0, YXTSS_MINFILTER, filter);
    iRasterizer->SetTextureStageState(0, YXTSS_MAGFILTER, filter);
    iRasterizer->SetRenderState(YXRENDERSTATE_NORMALIZENORMALS, 1);
    iRasterizer->SetRenderState(YXRENDERSTATE_ZENABLE, 1);
    iRasterizer->SetRenderState(YXRENDERSTATE_CULLMODE, YXCULL_CCW);
    iRasterizer->SetRenderState(YXRENDERSTATE_ZFUNC, YXCMP_LESSEQUAL);
    const int shade = m_RenderContext->m_ShadeOverride;
    if (shade == 0)
        SetLockedState(iRasterizer, YXRENDERSTATE_FILLMODE, YXFILL_WIREFRAME, TRUE);
    else if (shade == 1)
        SetLockedState(iRasterizer, YXRENDERSTATE_SHADEMODE, YXSHADE_FLAT, TRUE);
}

void ZMRenderedScene::SetupLights(ZMRasterizerContext *iRasterizer) {
    for (int slot = 0; slot < m_LightsInUse; ++slot)
        iRasterizer->EnableLight(DWORD(slot), FALSE);
    int used = 0;
    for (int i = 0; i < m_Lights.Size(); ++i)
        if (static_cast<ZMLight *>(m_Lights[i])->ApplyToRasterizer(iRasterizer, used))
            ++used;
    m_LightsInUse = used;
    iRasterizer->SetRenderState(YXRENDERSTATE_AMBIENT, m_AmbientLight);
}

void ZMRenderedScene::SetViewportRect(const YxRect &iRect) {
    ZMRasterizerContext *raster = m_RenderContext->m_RasterizerContext;
    const YxViewportParams viewport = WithDepthRange(iRect, raster->GetViewport());
    raster->SetViewport(&viewport);
}

void ZMRenderedScene::DrawSprites(DWORD iOptions, BOOL iBackground) {
    ZMRenderManager *manager = m_RenderContext->GetRenderManager();
    ZM2dEntity *root = nullptr;
    if (iBackground && (iOptions & ZM_RENDER_BACKGROUNDSPRITES))
        root = manager->Get2dRootBack();
    else if (!iBackground && (iOptions & ZM_RENDER_FOREGROUNDSPRITES))
        root = manager->Get2dRootFore();
    if (!root)
        return;
    YxTimeProfiler watch;
    ZMRasterizerContext *raster = m_RenderContext->m_RasterizerContext;
    const YxMatrix world = raster->GetWorldMatrix(), view = raster->GetViewMatrix(),
                   projection = raster->GetProjectionMatrix();
    for (DWORD type : {YXTRANSFORM_WORLD, YXTRANSFORM_VIEW, YXTRANSFORM_PROJECTION})
        raster->SetTransformMatrix(type, YxMatrix::Identity());
    raster->UpdateMatrices(ZMMATRIX_WORLDVIEWPROJECTION | ZMMATRIX_VIEWPROJECTION);
    if (root->GetChildrenCount()) {
        const YxRect whole(0.0f, 0.0f, float(m_RenderContext->GetWidth()),
                           float(m_RenderContext->GetHeight()));
        SetViewportRect(whole);
        root->Render(m_RenderContext);
        YxRect view;
        m_RenderContext->GetViewRect(view);
        SetViewportRect(view);
    }
    raster->SetTransformMatrix(YXTRANSFORM_WORLD, world);
    raster->SetTransformMatrix(YXTRANSFORM_VIEW, view);
    raster->SetTransformMatrix(YXTRANSFORM_PROJECTION, projection);
    m_RenderContext->m_Stats.BatchTimes[ZM_STATS_SPRITETIME] += watch.Current();
}

void ZMRenderedScene::SetupViewTransforms() {
    ZMRasterizerContext *raster = m_RenderContext->m_RasterizerContext;
    raster->SetTransformMatrix(YXTRANSFORM_WORLD, YxMatrix::Identity());
    if (m_Viewpoint)
        raster->SetTransformMatrix(YXTRANSFORM_VIEW, m_Viewpoint->GetInverseWorldMatrix());
    SetupLights(raster);
}

ZMERROR ZMRenderedScene::Draw(DWORD iOptions) {
    ZMRenderContext &rc = *m_RenderContext;
    ZMRasterizerContext *raster = rc.m_RasterizerContext;
    YxTimeProfiler sceneWatch;
    const float spritesBefore = rc.m_Stats.BatchTimes[ZM_STATS_SPRITETIME];
    SetupFrameStates(raster);
    m_Context->ExecuteManagersOnPreSpriteRender(&rc);
    DrawSprites(iOptions, TRUE);
    YxRect view;
    rc.GetViewRect(view);
    SetViewportRect(view);
    YxMatrix cameraMatrix;
    if (m_AttachedCamera)
        cameraMatrix = m_AttachedCamera->GetWorldMatrix();
    float callbackTime = 0.0f;
    if (!(iOptions & ZM_RENDER_SKIP3D)) {
        YxTimeProfiler callbackWatch;
        SetupViewTransforms();
        if (!rc.m_CameraPlane)
            rc.UpdateProjection(FALSE);
        YxTimeProfiler preRenderWatch;
        rc.m_RenderCallBacks.CallPreCallBacks(&rc, nullptr);
        m_Context->ExecuteManagersOnPreRender(&rc);
        rc.m_Stats.PreRenderCallbackTime = preRenderWatch.Current();
        rc.m_Stats.TraversalTime = 0.0f;
        callbackWatch.Reset();
        rc.m_TransparentCallBacks.CallPostCallBacks(&rc, nullptr);
        rc.m_RenderCallBacks.CallPostCallBacks(&rc, nullptr);
        m_Context->ExecuteManagersOnPostRender(&rc);
        callbackTime = rc.m_Stats.PreRenderCallbackTime + callbackWatch.Current();
    }
    DrawSprites(iOptions, FALSE);
    YxTimeProfiler spriteCallbackWatch;
    m_Context->ExecuteManagersOnPostSpriteRender(&rc);
    rc.m_SpriteCallBacks.CallPostCallBacks(&rc, nullptr);
    callbackTime += spriteCallbackWatch.Current();
    ZMRenderStats &stats = rc.m_Stats;
    stats.CallbackTime = callbackTime;
    const float sprites = stats.BatchTimes[ZM_STATS_SPRITETIME] - spritesBefore;
    stats.SceneTime = sceneWatch.Current() - callbackTime - stats.TraversalTime - stats.SortTime - sprites;
    if (m_AttachedCamera)
        m_AttachedCamera->SetWorldMatrix(cameraMatrix);
    return ZMERR_OK;
}

} // namespace ZM2_3D
