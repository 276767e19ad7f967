/*
 * Keeps the lists of 3D entities, cameras, lights and 2D entities that one render context draws,
 * and draws a frame from them. AddObject and RemoveObject file objects by class, while a table
 * indexed by object id remembers where each entity sits, so that removal needs no search as long
 * as nothing is listed twice. For the picture, PrepareViewpoint brings the viewpoint and
 * projection in line with the attached camera, and SetupLights fills the light slots. Draw then
 * sets the frame states and runs background sprites, the 3D pass and foreground sprites in that
 * order. Lists, id table and repeat count describe one state and must change together.
 */
#include "render/engine/ZMRenderedScene.h"

#include "engine/core/ZMContext.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "rasterizers/common/ZMRasterizerDriver.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/engine/ZMSceneGraphRootNode.h"
#include "render/entities/ZM2dEntity.h"
#include "render/entities/ZMCamera.h"
#include "render/entities/ZMLight.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace ZM2_3D {

namespace {

// Put on the background material and the viewpoint, which belong to this scene: its destructor
// destroys them.
constexpr ZMDWORD kInternalObjectFlags =
    ZM_OBJECT_INTERFACEOBJ | ZM_OBJECT_PRIVATE | ZM_OBJECT_NOTTOBESAVED | ZM_OBJECT_NOTTOBEDELETED;
// Stands in for a front plane of zero or less, which a perspective projection cannot use. A
// positive value such as 0.05 is kept even though it is smaller.
constexpr float kSmallestNearPlane = 0.1f;
constexpr int kFogNone = 0;
constexpr int kFogLinear = 3;
// The entities drawn by the traversal rebuild their extents.
constexpr ZMDWORD kTraversalFlags = 0xFF;
// The driver can fog per pixel and by range.
constexpr DWORD kPixelAndRangeFog = 0x100100;

// Render states carry a DWORD, so floats travel as their bit pattern: 1.0f becomes 0x3F800000, not
// 1.
DWORD FloatState(float iValue) {
    return std::bit_cast<DWORD>(iValue);
}

// Unlocks the state, sets it and locks it again when asked.
void SetLockedState(ZMRasterizerContext *iRasterizer, DWORD iState, DWORD iValue, BOOL iLock) {
    // The previous frame may have left the state locked, in which case the new value would be
    // ignored.
    iRasterizer->SetRenderStateIgnored(iState, FALSE);
    iRasterizer->SetRenderState(iState, iValue);
    iRasterizer->SetRenderStateIgnored(iState, iLock);
}

// The cast is unchecked, so T must match iClass. On a null context or a failed creation it returns
// null and sets oID to 0.
template <class T> T *CreateInternal(ZMContext *iContext, ZM_CLASSID iClass, const char *iName, ZM_ID &oID) {
    T *object = iContext ? static_cast<T *>(iContext->CreateObject(iClass, iName)) : nullptr;
    oID = object ? object->GetID() : 0;
    if (object)
        object->ModifyObjectFlags(kInternalObjectFlags, 0);
    return object;
}

// Looks the object up by id instead of trusting a stored pointer, so an object that the context no
// longer knows is skipped.
void DestroyInternal(ZMContext *iContext, ZM_ID iID) {
    if (ZMObject *object = iContext ? iContext->GetObject(iID) : nullptr)
        iContext->DestroyObject(object, 0);
}

void RemoveAllChildren(ZM2dEntity *iRoot) {
    if (!iRoot)
        return;
    // Runs from the last child down, so a child that leaves does not shift the ones still to be
    // visited.
    for (int i = iRoot->GetChildrenCount() - 1; i >= 0; --i)
        iRoot->GetChild(i)->LeaveRoot();
}

} // namespace

// A slot of -1 means the entity is not listed. A second push leaves the slot at its existing value
// and raises m_RepeatedEntities, which turns off removal through the table.
inline void ZMRenderedScene::PushEntity(ZMObject *iEntity) {
    int &position = PositionSlot(iEntity->GetID());
    if (position >= 0)
        ++m_RepeatedEntities;
    else
        position = m_Entities.Size();
    // The append comes after the slot is set, because the size before it is the index the entity
    // receives.
    m_Entities.PushBack(iEntity);
}

// Called only while no entity is listed twice: the entry in hand is the
// leaving entity's, and the last one takes its place.
inline BOOL ZMRenderedScene::EraseAtMappedPlace(ZMObject *iEntity) {
    int *entry = PositionEntry(iEntity->GetID());
    // The table entry is believed only if it is in range and the list really holds this entity
    // there. Otherwise FALSE is returned and nothing has changed.
    if (!entry || *entry < 0 || *entry >= m_Entities.Size() || m_Entities[*entry] != iEntity)
        return FALSE;
    const int position = *entry;
    *entry = -1;
    // With A, B, C, D listed, removing B pops D, writes it at index 1 and sets D's slot to 1.
    // Removing D itself just pops it. List order is therefore not preserved.
    ZMObject *last = m_Entities.PopBack();
    if (last != iEntity) {
        m_Entities[position] = last;
        PositionSlot(last->GetID()) = position;
    }
    return TRUE;
}

// The render context is dereferenced at once and must not be null. Either internal object may fail
// to be created, hence the tests here and wherever m_Viewpoint is used with an optional camera.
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
    // The viewpoint is listed as an entity like the ones that come through AddObject.
    if (m_Viewpoint)
        PushEntity(m_Viewpoint);
}

// Uses the saved ids, so an internal object already destroyed along with its context is not
// touched again.
ZMRenderedScene::~ZMRenderedScene() {
    DestroyInternal(m_Context, m_ViewpointID);
    DestroyInternal(m_Context, m_BackgroundMaterialID);
}

// Picks the shared root that DrawSprites later renders for the same layer. Returns null without a
// render manager.
ZM2dEntity *ZMRenderedScene::RootOf(ZM2dEntity *iEntity) const {
    ZMRenderManager *manager = m_RenderContext->GetRenderManager();
    if (!manager)
        return nullptr;
    return iEntity->IsBackground() ? manager->Get2dRootBack() : manager->Get2dRootFore();
}

void ZMRenderedScene::AddObject(ZMRenderObject *iObject) {
    // A null object yields class 0 instead of a dereference.
    AddObject(iObject, iObject ? iObject->GetClassID() : 0);
}

// Takes the class from a caller that already knows it. Cameras and lights are 3D entities too, so
// they end up both in m_Entities and in their own list. Classes that are neither 3D nor 2D
// entities are ignored.
void ZMRenderedScene::AddObject(ZMRenderObject *iObject, ZM_CLASSID iClass) {
    if (ZMClassIsChildOf(iClass, ZMCID_3DENTITY)) {
        PushEntity(iObject);
        // A plain entity, the most common, is neither camera nor light.
        if (iClass == ZMCID_3DENTITY)
            return;
        if (ZMClassIsChildOf(iClass, ZMCID_CAMERA))
            m_Cameras.PushBack(iObject);
        else if (ZMClassIsChildOf(iClass, ZMCID_LIGHT))
            m_Lights.PushBack(iObject);
    } else if (ZMClassIsChildOf(iClass, ZMCID_2DENTITY)) {
        auto *entity = static_cast<ZM2dEntity *>(iObject);
        m_2dEntities.PushBack(entity);
        ZM2dEntity *root = RootOf(entity);
        // An entity with a parent keeps it. One without is hung under the root, since sprites are
        // drawn by walking down from there.
        if (!entity->GetParent() && root)
            entity->SetParent(root);
    }
}

// Reverses AddObject for the object's class, including the link to the 2D root.
void ZMRenderedScene::RemoveObject(ZMRenderObject *iObject) {
    if (ZMIsChildClassOf(iObject, ZMCID_3DENTITY)) {
        EraseEntity(iObject);
        m_Cameras.Erase(iObject);
        m_Lights.Erase(iObject);
        // Clears the pointer so that later frames do not read a camera that has left the scene.
        if (static_cast<ZMObject *>(m_AttachedCamera) == iObject)
            m_AttachedCamera = nullptr;
    } else if (ZMIsChildClassOf(iObject, ZMCID_2DENTITY)) {
        auto *entity = static_cast<ZM2dEntity *>(iObject);
        m_2dEntities.Erase(entity);
        entity->LeaveRoot();
    }
}

int &ZMRenderedScene::GrowPositions(ZM_ID iID) {
    const int size = m_EntityPositions.Size();
    // At least doubles the table so that rising ids do not resize it each time: with 100 slots, id
    // 100 gives 200 slots and id 500 gives 501.
    const int wanted = std::max(int(iID) + 1, 2 * size);
    m_EntityPositions.Resize(wanted);
    // New slots must read as "not listed", because 0 would be a valid position. The returned
    // reference holds until the table is next resized.
    for (int i = size; i < wanted; ++i)
        m_EntityPositions[i] = -1;
    return m_EntityPositions[int(iID)];
}

void ZMRenderedScene::EraseEntity(ZMObject *iEntity) {
    if (m_RepeatedEntities > 0) {
        // With repeats the table cannot tell all the places, so the whole list is scanned. Going
        // backwards matters: EraseEntityAt fills the hole with the last entry, which this loop has
        // already checked. Removing X from A, X, B, X leaves A, B.
        for (int i = m_Entities.Size() - 1; i >= 0; --i)
            if (m_Entities[i] == iEntity)
                EraseEntityAt(i);
        return;
    }
    // An entity that is not listed is simply left alone, so the result needs no check.
    EraseAtMappedPlace(iEntity);
}

// Repeats until neither list gives up another copy. The lights are tried once the cameras have
// none left.
void ZMRenderedScene::EraseCameraOrLight(ZMObject *iObject) {
    while (m_Cameras.Erase(iObject) || m_Lights.Erase(iObject))
        ;
}

// Fills the hole with the last entry, so it takes constant time but changes the order.
void ZMRenderedScene::EraseEntityAt(int iPosition) {
    ZMObject *leaving = m_Entities[iPosition];
    ZMObject *last = m_Entities[m_Entities.Size() - 1];
    m_Entities[iPosition] = last;
    m_Entities.PopBack();
    // While repeats exist the slots are not kept up to date. ForgetEntities later clears the table
    // and the repeat count together.
    if (m_RepeatedEntities > 0)
        return;
    if (int *entry = PositionEntry(leaving->GetID()))
        *entry = -1;
    // When the leaving entity is itself the last one, its slot was just set to -1 and must not be
    // written again, or it would still look listed.
    if (last != leaving)
        PositionSlot(last->GetID()) = iPosition;
}

// All three are reset together: a leftover slot would make the next push of that entity count as a
// repeat.
void ZMRenderedScene::ForgetEntities() {
    m_Entities.Clear();
    m_EntityPositions.Clear();
    m_RepeatedEntities = 0;
}

// Scans everything, for when the deleted ids are not known. The backward loop is needed for the
// same reason as in EraseEntity.
void ZMRenderedScene::DropDeletedObjects() {
    for (int i = m_Entities.Size() - 1; i >= 0; --i)
        if (m_Entities[i]->GetObjectFlags() & ZM_OBJECT_TOBEDELETED)
            EraseEntityAt(i);
    for (XObjectPointerArray *list : {&m_Cameras, &m_Lights, &m_2dEntities})
        ZMCheckObjects(*list);
}

// The batch's objects are the flagged ones: the lists of their classes
// lose them. Only 3D entities are listed at the places their ids map to:
// one found there is not typed again.
void ZMRenderedScene::DropDeletedObjects(const ZM_ID *iIDs, int iCount) {
    for (int i = 0; i < iCount; ++i) {
        ZMObject *object = m_Context->GetObject(iIDs[i]);
        // Ids that resolve to nothing, or to an object not marked for deletion, are passed over.
        if (!object || !(object->GetObjectFlags() & ZM_OBJECT_TOBEDELETED))
            continue;
        // The cheap lookup goes first. If it fails, or repeats rule it out, the class decides
        // which lists to search.
        if (m_RepeatedEntities == 0 && EraseAtMappedPlace(object)) {
            DropCameraOrLight(object);
        } else if (ZMIsChildClassOf(object, ZMCID_3DENTITY)) {
            EraseEntity(object);
            DropCameraOrLight(object);
        } else if (ZMIsChildClassOf(object, ZMCID_2DENTITY)) {
            while (m_2dEntities.Erase(object))
                ;
        }
    }
}

// Empties the scene but keeps the internal material and viewpoint objects alive.
void ZMRenderedScene::Clear() {
    ZMRenderManager *manager = m_RenderContext->GetRenderManager();
    const BOOL clearingAll = m_Context && m_Context->IsInClearAll();
    // The 2D roots belong to the manager and are shared between render contexts, so they are
    // emptied when everything is being cleared or no render context remains.
    if (manager && (clearingAll || manager->GetRenderContextCount() == 0)) {
        RemoveAllChildren(manager->Get2dRootBack());
        RemoveAllChildren(manager->Get2dRootFore());
    }
    // Outside a full clear the objects live on, so their attachment to this context is changed
    // while the lists still name them. The lists are emptied afterwards.
    if (!clearingAll) {
        const ZMDWORD mask = m_RenderContext->GetRenderContextMask();
        for (XObjectPointerArray *list : {&m_Entities, &m_2dEntities})
            for (int i = 0; i < list->Size(); ++i)
                m_RenderContext->ChangeAttachment(static_cast<ZMRenderObject *>((*list)[i]), 0, mask);
    }
    m_2dEntities.Clear();
    ForgetEntities();
    m_Cameras.Clear();
    m_Lights.Clear();
    m_AttachedCamera = nullptr;
}

// Requires an attached camera; PrepareViewpoint tests for it before calling.
void ZMRenderedScene::ReadCameraSettings() {
    ZMCamera *camera = m_AttachedCamera;
    const float front = camera->GetFrontPlane();
    m_RenderContext->SetProjectionSettings(
        (camera->GetProjectionType() & ZM_PROJECTIONPERSPECTIVE) != 0, camera->GetOrthographicZoom(),
        camera->GetFov(), front <= 0.0f ? kSmallestNearPlane : front, camera->GetBackPlane());
}

// Target cameras and lights are turned first, so the attached camera has its final orientation
// before its matrix is copied to the viewpoint.
void ZMRenderedScene::PrepareViewpoint(DWORD iOptions) {
    for (int i = 0; i < m_Cameras.Size(); ++i) {
        auto *camera = static_cast<ZMCamera *>(m_Cameras[i]);
        if (ZMIsChildClassOf(camera, ZMCID_TARGETCAMERA) && camera->GetTarget()) {
            // The origin is in the camera's own space (no reference entity is wanted here), so the
            // camera turns towards its target.
            const YxVector origin(0.0f, 0.0f, 0.0f);
            camera->LookAt(&origin, camera->GetTarget(), FALSE);
        }
    }
    for (int i = 0; i < m_Lights.Size(); ++i) {
        auto *light = static_cast<ZMLight *>(m_Lights[i]);
        // A point light shines in all directions, so turning it would change nothing.
        if (ZMIsChildClassOf(light, ZMCID_TARGETLIGHT) && light->GetType() != YX_LIGHTPOINT &&
            light->GetTarget()) {
            const YxVector origin(0.0f, 0.0f, 0.0f);
            light->LookAt(&origin, light->GetTarget(), FALSE);
        }
    }
    if (!m_AttachedCamera) {
        m_RenderContext->UpdateProjection(FALSE);
        return;
    }
    if (m_Viewpoint)
        m_Viewpoint->SetWorldMatrix(m_AttachedCamera->GetWorldMatrix());
    // The flag acts as a cache mark: while it is set, projection settings are not read again. The
    // viewpoint matrix above is copied regardless, as the camera may have moved.
    if (m_AttachedCamera->GetObjectFlags() & ZM_OBJECT_UPTODATE)
        return;
    ReadCameraSettings();
    if (m_RenderContext->EffectiveOptions(iOptions) & ZM_RENDER_USECAMERARATIO)
        UpdateViewport(TRUE, iOptions);
    else
        m_RenderContext->UpdateProjection(TRUE);
    // Set last, once the settings have been read and the projection updated.
    m_AttachedCamera->ModifyObjectFlags(ZM_OBJECT_UPTODATE, 0);
}

// Fits the largest centred rectangle with the camera's aspect ratio into the window, or takes the
// whole window when the ratio is not asked for. Without a camera the ratio is 4:3.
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
        // A 1920x1080 window with a 4:3 camera is too wide: the width becomes 1080*4/3 = 1440 and
        // X 240. A 600x800 window is too tall: the height becomes 600*3/4 = 450 and Y 175.
        if (window > camera)
            viewport.Width = height * ratioWidth / ratioHeight;
        else if (window < camera)
            viewport.Height = width * ratioHeight / ratioWidth;
        viewport.X = int(float(width - viewport.Width) * 0.5f);
        viewport.Y = int(float(height - viewport.Height) * 0.5f);
    }
    // Storing the result depends on the context's own options, not on iOptions. Otherwise the
    // computed rectangle is dropped and just a forced projection update remains.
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
    // Switches off the slots filled by the previous call, so a light that has since left does not
    // keep shining.
    for (int slot = 0; slot < m_LightsInUse; ++slot)
        iRasterizerContext->EnableLight(DWORD(slot), FALSE);
    m_LightsInUse = 0;
    // m_LightsInUse is both the next free slot and the count. If the second of three lights is not
    // applied, the third takes slot 1 and the count ends at 2, without gaps.
    for (int i = 0; i < m_Lights.Size(); ++i)
        if (static_cast<ZMLight *>(m_Lights[i])->ApplyToRasterizer(iRasterizerContext, m_LightsInUse))
            ++m_LightsInUse;
    iRasterizerContext->SetRenderState(YXRENDERSTATE_AMBIENT, m_AmbientLight);
}

void ZMRenderedScene::SetupFrameStates(ZMRasterizerContext *iRasterizerContext) {
    ZMRasterizerContext *raster = iRasterizerContext;
    const ZMRenderSettings &settings = m_RenderContext->GetRenderManager()->GetSettings();
    // The shade override at the end of this method may have locked fill or shade mode in the last
    // frame.
    for (DWORD state : {YXRENDERSTATE_FILLMODE, YXRENDERSTATE_SHADEMODE, YXRENDERSTATE_FOGENABLE})
        raster->SetRenderStateIgnored(state, FALSE);
    raster->SetRenderState(YXRENDERSTATE_FOGENABLE, m_FogMode != kFogNone);
    if (m_FogMode != kFogNone) {
        if (settings.ForceLinearFog)
            m_FogMode = kFogLinear;
        const ZMRasterizerDriver *driver = raster->GetDriver();
        // Comparing with the full mask requires both capability bits; a plain non-zero test would
        // accept either one.
        const BOOL pixelFog = settings.UsePixelFog && driver &&
                              (driver->m_3DCaps.RasterCaps & kPixelAndRangeFog) == kPixelAndRangeFog;
        // Fog is computed per vertex or per pixel, not both: linear mode 3 gives 0 and 3 with
        // pixel fog, 3 and 0 without.
        raster->SetRenderState(YXRENDERSTATE_FOGVERTEXMODE, pixelFog ? 0 : DWORD(m_FogMode));
        raster->SetRenderState(YXRENDERSTATE_FOGPIXELMODE, pixelFog ? DWORD(m_FogMode) : 0);
        raster->SetRenderState(YXRENDERSTATE_FOGSTART, FloatState(m_FogStart));
        raster->SetRenderState(YXRENDERSTATE_FOGEND, FloatState(m_FogEnd));
        raster->SetRenderState(YXRENDERSTATE_FOGDENSITY, FloatState(m_FogDensity));
        raster->SetRenderState(YXRENDERSTATE_FOGCOLOR, m_FogColor);
    }
    const struct {
        DWORD state;
        int disabled;
    } switches[] = {
        {YXRENDERSTATE_SPECULARENABLE, settings.DisableSpecular},
        {YXRENDERSTATE_DITHERENABLE, settings.DisableDithering},
        {YXRENDERSTATE_TEXTUREPERSPECTIVE, settings.DisablePerspectiveCorrection},
    };
    // The settings say "disabled", so they are inverted: DisableSpecular at 1 writes 0 and locks
    // it, which keeps later state changes in the frame from turning it back on.
    for (const auto &s : switches)
        SetLockedState(raster, s.state, s.disabled ? 0 : 1, s.disabled != 0);
    const DWORD filter = settings.DisableFilter ? YXTEXTUREFILTER_NEAREST : YXTEXTUREFILTER_LINEAR;
    for (DWORD state : {YXTSS_MINFILTER, YXTSS_MAGFILTER}) {
        // The same unlock, set and lock sequence as SetLockedState, for texture stage 0.
        raster->SetTextureStageStateIgnored(0, state, FALSE);
        raster->SetTextureStageState(0, state, filter);
        raster->SetTextureStageStateIgnored(0, state, settings.DisableFilter != 0);
    }
    raster->SetRenderState(YXRENDERSTATE_NORMALIZENORMALS, 1);
    raster->SetRenderState(YXRENDERSTATE_ZENABLE, 1);
    raster->SetRenderState(YXRENDERSTATE_CULLMODE, YXCULL_CCW);
    raster->SetRenderState(YXRENDERSTATE_ZFUNC, YXCMP_LESSEQUAL);
    // 0 forces wireframe and 1 flat shading, locked against later changes. Other values leave both
    // modes free.
    const int shade = m_RenderContext->m_ShadeOverride;
    if (shade == 0)
        SetLockedState(raster, YXRENDERSTATE_FILLMODE, YXFILL_WIREFRAME, TRUE);
    else if (shade == 1)
        SetLockedState(raster, YXRENDERSTATE_SHADEMODE, YXSHADE_FLAT, TRUE);
}

// Starts from the rasterizer's current viewport so that fields other than position and size
// survive. The context's stored viewport is not changed.
void ZMRenderedScene::SetViewportRect(const YxRect &iRect) {
    ZMRasterizerContext *raster = m_RenderContext->m_RasterizerContext;
    YxViewportParams viewport = raster->GetViewport();
    viewport.X = int(std::lround(iRect.left));
    viewport.Y = int(std::lround(iRect.top));
    viewport.Width = int(std::lround(iRect.GetWidth()));
    viewport.Height = int(std::lround(iRect.GetHeight()));
    raster->SetViewport(&viewport);
}

// Draws one sprite layer, if its option is set, and puts back the matrices and viewport that the
// 3D pass relies on.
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
    // Copies, not references, because the next loop overwrites these matrices with identity.
    const YxMatrix world = raster->GetWorldMatrix(), view = raster->GetViewMatrix(),
                   projection = raster->GetProjectionMatrix();
    for (DWORD type : {YXTRANSFORM_WORLD, YXTRANSFORM_VIEW, YXTRANSFORM_PROJECTION})
        raster->SetTransformMatrix(type, YxMatrix::Identity());
    raster->UpdateMatrices(ZMMATRIX_WORLDVIEWPROJECTION | ZMMATRIX_VIEWPROJECTION);
    if (root->GetChildrenCount()) {
        // Sprites are placed in the whole window, while the 3D view may cover just part of it. The
        // view rectangle is restored after the draw.
        SetViewportRect(
            YxRect(0.0f, 0.0f, float(m_RenderContext->GetWidth()), float(m_RenderContext->GetHeight())));
        root->Render(m_RenderContext);
        YxRect viewRect;
        m_RenderContext->GetViewRect(viewRect);
        SetViewportRect(viewRect);
    }
    raster->SetTransformMatrix(YXTRANSFORM_WORLD, world);
    raster->SetTransformMatrix(YXTRANSFORM_VIEW, view);
    raster->SetTransformMatrix(YXTRANSFORM_PROJECTION, projection);
    // Added, not assigned: Draw calls this for the background and again for the foreground.
    m_RenderContext->m_Stats.BatchTimes[ZM_STATS_SPRITETIME] += watch.Current();
}

// Makes the view look through a plane as through a window, with a projection that may be
// off-centre.
void ZMRenderedScene::ApplyCameraPlane(ZM3dEntity *iPlane) {
    ZMRenderContext &rc = *m_RenderContext;
    YxMatrix world = iPlane->GetWorldMatrix();
    // Takes the plane's orientation but keeps the viewpoint's position.
    world[3] = m_Viewpoint->GetWorldMatrix()[3];
    m_Viewpoint->SetWorldMatrix(world);
    if (m_AttachedCamera)
        m_AttachedCamera->SetWorldMatrix(world, TRUE);
    const YxVector position(world[3][0], world[3][1], world[3][2]);
    YxVector eye;
    iPlane->InverseTransform(&eye, &position);
    const YxBbox &box = iPlane->GetBoundingBox(TRUE);
    // Similar triangles bring the plane's box to the near plane. With near 1, an eye 10 away and
    // at x = 1, k is 0.1 and a box from -2 to 2 gives left -0.3 and right 0.1. The eye must not
    // lie in the plane itself.
    const float k = rc.m_NearPlane / std::fabs(eye.z);
    float left = (box.Min.x - eye.x) * k, right = (box.Max.x - eye.x) * k;
    float top = (box.Min.y - eye.y) * k, bottom = (box.Max.y - eye.y) * k;
    if (m_AttachedCamera && m_AttachedCamera->GetProjectionType() == ZM_PROJECTIONPERSPECTIVE) {
        rc.m_Projection.PerspectiveRect(left, right, top, bottom, rc.m_NearPlane, rc.m_FarPlane);
    } else {
        // Half the zoom maps to one unit: zoom 4 halves the extents. This branch also serves when
        // no camera is attached.
        const float scale = 1.0f / (0.5f * rc.m_Zoom);
        left *= scale;
        right *= scale;
        top *= scale;
        bottom *= scale;
        rc.m_Projection.OrthographicRect(left, right, top, bottom, rc.m_NearPlane, rc.m_FarPlane);
    }
    ZMRasterizerContext *raster = rc.m_RasterizerContext;
    raster->SetTransformMatrix(YXTRANSFORM_PROJECTION, rc.m_Projection);
    raster->SetViewport(&rc.m_Viewport);
    rc.UpdateRoots();
}

// The sort is timed apart: what the slot keeps is the drawing.
void ZMRenderedScene::DrawTransparent(ZMDWORD iFlags) {
    ZMRenderStats &stats = m_RenderContext->m_Stats;
    // SortTime is a running total, so the difference gives the sorting done in this call: 5 ms in
    // all with 2 ms of sorting records 3 ms.
    const float sortBefore = stats.SortTime;
    YxTimeProfiler watch;
    m_RenderContext->m_RenderManager->GetSceneGraphRoot().DrawTransparent(m_RenderContext, iFlags);
    stats.BatchTimes[ZM_STATS_TRANSPARENTTIME] +=
        std::max(0.0f, watch.Current() - (stats.SortTime - sortBefore));
}

// The traversal of the scene graph, the batches it collected and the sorted
// transparent objects come between the pre-render and the post-render
// callbacks.
ZMERROR ZMRenderedScene::Draw(DWORD iOptions) {
    ZMRenderContext &rc = *m_RenderContext;
    ZMRenderStats &stats = rc.m_Stats;
    YxTimeProfiler sceneWatch;
    // The sprite slot accumulates, so this start value is needed to isolate the time of this draw.
    const float spritesBefore = stats.BatchTimes[ZM_STATS_SPRITETIME];
    SetupFrameStates(rc.m_RasterizerContext);
    m_Context->ExecuteManagersOnPreSpriteRender(&rc);
    DrawSprites(iOptions, TRUE);
    YxRect view;
    rc.GetViewRect(view);
    SetViewportRect(view);
    YxMatrix cameraMatrix;
    // ApplyCameraPlane may overwrite the camera's matrix, so it is saved here and restored before
    // returning.
    if (m_AttachedCamera)
        cameraMatrix = m_AttachedCamera->GetWorldMatrix();
    float callbackTime = 0.0f;
    if (!(iOptions & ZM_RENDER_SKIP3D)) {
        if (rc.m_CameraPlane && m_Viewpoint)
            ApplyCameraPlane(rc.m_CameraPlane);
        rc.SetupViewTransforms();
        // With a camera plane the projection has already been built by ApplyCameraPlane, and
        // updating it here would replace it.
        if (!rc.m_CameraPlane)
            rc.UpdateProjection(FALSE);
        YxTimeProfiler preRenderWatch;
        rc.m_RenderCallBacks.CallPreCallBacks(&rc, nullptr);
        m_Context->ExecuteManagersOnPreRender(&rc);
        stats.PreRenderCallbackTime = preRenderWatch.Current();
        const ZMDWORD traversalFlags = (iOptions & ZM_RENDER_DONOTUPDATEEXTENTS) ? 0 : kTraversalFlags;
        stats.TraversalTime = 0.0f;
        stats.SortTime = 0.0f;
        // Read once, so Begin and Draw of the batch list stay paired even if a callback changes
        // the setting.
        const BOOL batching = !rc.m_RenderManager->GetSettings().BatchingDisable;
        if (batching)
            rc.m_BatchList.Begin(&rc);
        // Fills the batches opened just before; they are drawn right after, ahead of the
        // transparent objects that must blend over them.
        rc.TraverseSceneGraph(traversalFlags);
        if (batching) {
            rc.m_BatchWatch.Reset();
            rc.m_BatchList.Draw(&rc);
            stats.BatchTimes[ZM_STATS_BATCHTIME] += rc.m_BatchWatch.Current();
        }
        YxTimeProfiler transparentWatch;
        rc.m_TransparentCallBacks.CallPostCallBacks(&rc, nullptr);
        // The transparent callbacks are counted here, before DrawTransparent, so the drawing
        // itself is not taken for callback time.
        callbackTime = stats.PreRenderCallbackTime + transparentWatch.Current();
        DrawTransparent(traversalFlags);
        YxTimeProfiler postRenderWatch;
        rc.m_RenderCallBacks.CallPostCallBacks(&rc, nullptr);
        m_Context->ExecuteManagersOnPostRender(&rc);
        callbackTime += postRenderWatch.Current();
    }
    DrawSprites(iOptions, FALSE);
    YxTimeProfiler spriteCallbackWatch;
    m_Context->ExecuteManagersOnPostSpriteRender(&rc);
    rc.m_SpriteCallBacks.CallPostCallBacks(&rc, nullptr);
    stats.CallbackTime = callbackTime + spriteCallbackWatch.Current();
    const float sprites = stats.BatchTimes[ZM_STATS_SPRITETIME] - spritesBefore;
    // What remains after the parts timed apart: 20 ms in all, less 3 for callbacks, 5 for
    // traversal, 1 for sorting and 2 for sprites, leaves 9.
    stats.SceneTime =
        sceneWatch.Current() - stats.CallbackTime - stats.TraversalTime - stats.SortTime - sprites;
    if (m_AttachedCamera)
        m_AttachedCamera->SetWorldMatrix(cameraMatrix);
    return ZMERR_OK;
}

} // namespace ZM2_3D
