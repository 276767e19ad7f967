#include "render/engine/ZMRenderedScene.h"

#include "engine/core/ZMContext.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/entities/ZM2dEntity.h"
#include "render/entities/ZMCamera.h"

namespace ZM2_3D {

namespace {

constexpr ZMDWORD kInternalObjectFlags =
    ZM_OBJECT_INTERFACEOBJ | ZM_OBJECT_PRIVATE | ZM_OBJECT_NOTTOBESAVED | ZM_OBJECT_NOTTOBEDELETED;
constexpr float kSmallestNearPlane = 0.1f;

template <class T> T *CreateInternal(ZMContext *iContext, ZM_CLASSID iClass, const char *iName, ZM_ID &oID) {
    T *object = iContext ? static_cast<T *>(iContext->CreateObject(iClass, iName)) : nullptr;
    oID = object ? object->GetID() : 0;
    if (object)
        object->ModifyObjectFlags(kInternalObjectFlags, 0);
    return object;
}

void DestroyInternal(ZMContext *iContext, ZM_ID iID) {
    if (ZMObject *object = iContext ? iContext->GetObject(iID) : nullptr)
        iContext->DestroyObject(object, 0);
}

void RemoveAllChildren(ZM2dEntity *iRoot) {
    if (!iRoot)
        return;
    for (int i = iRoot->GetChildrenCount() - 1; i >= 0; --i)
        iRoot->GetChild(i)->LeaveRoot();
}

} // namespace

ZMRenderedScene::ZMRenderedScene(ZMRenderContext *iRenderContext)
    : m_RenderContext(iRenderContext), m_Context(iRenderContext->GetContext()) {
    m_BackgroundMaterial =
        CreateInternal<ZMMaterial>(m_Context, ZMCID_MATERIAL, "Background Material", m_BackgroundMaterialID);
    if (m_BackgroundMaterial) {
        const YxColor black(0.0f, 0.0f, 0.0f, 1.0f);
        m_BackgroundMaterial->SetDiffuse(black);
        m_BackgroundMaterial->SetAmbient(black);
        m_BackgroundMaterial->SetSpecular(black);
        m_BackgroundMaterial->SetEmissive(black);
    }
    m_Viewpoint = CreateInternal<ZM3dEntity>(m_Context, ZMCID_3DENTITY, "InternalRenderedSceneViewPoint",
                                             m_ViewpointID);
    if (m_Viewpoint)
        m_Entities.PushBack(m_Viewpoint);
}

ZMRenderedScene::~ZMRenderedScene() {
    DestroyInternal(m_Context, m_ViewpointID);
    DestroyInternal(m_Context, m_BackgroundMaterialID);
}

ZM2dEntity *ZMRenderedScene::RootOf(ZM2dEntity *iEntity) const {
    ZMRenderManager *manager = m_RenderContext->GetRenderManager();
    if (!manager)
        return nullptr;
    return iEntity->IsBackground() ? manager->Get2dRootBack() : manager->Get2dRootFore();
}

void ZMRenderedScene::AddObject(ZMRenderObject *iObject) {
    if (ZMIsChildClassOf(iObject, ZMCID_3DENTITY)) {
        m_Entities.PushBack(iObject);
        if (ZMIsChildClassOf(iObject, ZMCID_CAMERA))
            m_Cameras.PushBack(iObject);
        else if (ZMIsChildClassOf(iObject, ZMCID_LIGHT))
            m_Lights.PushBack(iObject);
    } else if (ZMIsChildClassOf(iObject, ZMCID_2DENTITY)) {
        auto *entity = static_cast<ZM2dEntity *>(iObject);
        m_2dEntities.PushBack(entity);
        ZM2dEntity *root = RootOf(entity);
        if (!entity->GetParent() && root)
            entity->SetParent(root);
    }
}

void ZMRenderedScene::RemoveObject(ZMRenderObject *iObject) {
    if (ZMIsChildClassOf(iObject, ZMCID_3DENTITY)) {
        m_Entities.Erase(iObject);
        m_Cameras.Erase(iObject);
        m_Lights.Erase(iObject);
        if (static_cast<ZMObject *>(m_AttachedCamera) == iObject)
            m_AttachedCamera = nullptr;
    } else if (ZMIsChildClassOf(iObject, ZMCID_2DENTITY)) {
        auto *entity = static_cast<ZM2dEntity *>(iObject);
        m_2dEntities.Erase(entity);
        entity->LeaveRoot();
    }
}

void ZMRenderedScene::Clear() {
    ZMRenderManager *manager = m_RenderContext->GetRenderManager();
    const BOOL clearingAll = m_Context && m_Context->IsInClearAll();
    if (manager && (clearingAll || manager->GetRenderContextCount() == 0)) {
        RemoveAllChildren(manager->Get2dRootBack());
        RemoveAllChildren(manager->Get2dRootFore());
    }
    if (!clearingAll) {
        const ZMDWORD mask = m_RenderContext->GetRenderContextMask();
        for (XObjectPointerArray *list : {&m_Entities, &m_2dEntities})
            for (int i = 0; i < list->Size(); ++i)
                static_cast<ZMRenderObject *>((*list)[i])->ModifyRenderContextMask(0, mask);
    }
    m_2dEntities.Clear();
    m_Entities.Clear();
    m_Cameras.Clear();
    m_Lights.Clear();
    m_AttachedCamera = nullptr;
}

void ZMRenderedScene::ReadCameraSettings() {
    ZMCamera *camera = m_AttachedCamera;
    const float front = camera->GetFrontPlane();
    m_RenderContext->SetProjectionSettings(
        (camera->GetProjectionType() & ZM_PROJECTIONPERSPECTIVE) != 0, camera->GetOrthographicZoom(),
        camera->GetFov(), front <= 0.0f ? kSmallestNearPlane : front, camera->GetBackPlane());
}

void ZMRenderedScene::PrepareViewpoint(DWORD iOptions) {
    for (int i = 0; i < m_Cameras.Size(); ++i) {
        auto *camera = static_cast<ZMCamera *>(m_Cameras[i]);
        if (ZMIsChildClassOf(camera, ZMCID_TARGETCAMERA) && camera->GetTarget()) {
            const YxVector origin(0.0f, 0.0f, 0.0f);
            camera->LookAt(&origin, camera->GetTarget(), FALSE);
        }
    }
    if (!m_AttachedCamera) {
        m_RenderContext->UpdateProjection(FALSE);
        return;
    }
    if (m_Viewpoint)
        m_Viewpoint->SetWorldMatrix(m_AttachedCamera->GetWorldMatrix());
    if (m_AttachedCamera->GetObjectFlags() & ZM_OBJECT_UPTODATE)
        return;
    ReadCameraSettings();
    if (m_RenderContext->EffectiveOptions(iOptions) & ZM_RENDER_USECAMERARATIO)
        UpdateViewport(TRUE, iOptions);
    else
        m_RenderContext->UpdateProjection(TRUE);
    m_AttachedCamera->ModifyObjectFlags(ZM_OBJECT_UPTODATE, 0);
}

void ZMRenderedScene::UpdateViewport(BOOL iForce, DWORD iOptions) {
    iOptions = m_RenderContext->EffectiveOptions(iOptions);
    int ratioWidth = 4;
    int ratioHeight = 3;
    if (m_AttachedCamera)
        m_AttachedCamera->GetAspectRatio(ratioWidth, ratioHeight);
    const int width = m_RenderContext->GetWidth();
    const int height = m_RenderContext->GetHeight();
    YxViewportParams viewport = m_RenderContext->GetViewportParams();
    viewport.X = viewport.Y = 0;
    viewport.Width = width;
    viewport.Height = height;
    if ((iOptions & ZM_RENDER_USECAMERARATIO) && ratioWidth > 0 && ratioHeight > 0 && height > 0) {
        const float window = float(width) / float(height);
        const float camera = float(ratioWidth) / float(ratioHeight);
        if (window > camera)
            viewport.Width = height * ratioWidth / ratioHeight;
        else if (window < camera)
            viewport.Height = width * ratioHeight / ratioWidth;
        viewport.X = int(float(width - viewport.Width) * 0.5f);
        viewport.Y = int(float(height - viewport.Height) * 0.5f);
    }
    const BOOL applies = (m_RenderContext->GetRenderOptions() & ZM_RENDER_USECAMERARATIO) && m_AttachedCamera;
    if (applies && !(m_AttachedCamera->GetFlags() & ZM_3DENTITY_CAMERAIGNOREASPECT)) {
        const YxViewportParams &current = m_RenderContext->GetViewportParams();
        const BOOL changed = current.X != viewport.X || current.Y != viewport.Y ||
                             current.Width != viewport.Width || current.Height != viewport.Height;
        if (changed)
            m_RenderContext->StoreViewport(viewport.X, viewport.Y, viewport.Width, viewport.Height);
        if (changed || iForce)
            m_RenderContext->UpdateProjection(TRUE);
        return;
    }
    if (iForce)
        m_RenderContext->UpdateProjection(TRUE);
}

void ZMRenderedScene::SetupLights(ZMRasterizerContext *iRasterizerContext) {
    for (int slot = 0; slot < m_LightsInUse; ++slot)
        iRasterizerContext->EnableLight(DWORD(slot), FALSE);
    m_LightsInUse = 0;
    iRasterizerContext->SetRenderState(YXRENDERSTATE_AMBIENT, m_AmbientLight);
}

} // namespace ZM2_3D
