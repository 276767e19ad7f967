// The render context's scene: attached objects, camera, fog and ambient
// light, and the object operations that keep them sound across deletions
// and copies.

#include "engine/core/ZMContext.h"
#include "engine/core/ZMDependencyContext.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/engine/ZMSceneGraphRootNode.h"
#include "render/entities/ZM2dEntity.h"
#include "render/entities/ZMCamera.h"

namespace ZM2_3D {

namespace {

// A checked cast: an object of another class gives null, which RemoveObject ignores and
// IsObjectAttached reports as not attached.
ZMRenderObject *AsRenderObject(ZMObject *iObject) {
    return ZMIsChildClassOf(iObject, ZMCID_RENDEROBJECT) ? static_cast<ZMRenderObject *>(iObject) : nullptr;
}

// One common bit is enough: an object mask of 6 and a context mask of 2 share bit 2, while 4 and 2
// share nothing.
BOOL SharesMask(const ZMRenderObject *iObject, ZMDWORD iMask) {
    return (iObject->GetRenderContextMask() & iMask) != 0;
}

// Accepts null, so that CheckPreDeletion can pass the attached camera without first testing that
// there is one.
BOOL IsBeingDeleted(const ZMObject *iObject) {
    return iObject && (iObject->GetObjectFlags() & ZM_OBJECT_TOBEDELETED);
}

// Appends the direct children without clearing the list or going deeper, so calls for several
// roots can fill one list. A null root adds nothing.
void PushChildIDs(const ZM2dEntity *iRoot, XArray<ZM_ID> &ioIDs) {
    if (!iRoot)
        return;
    for (int i = 0; i < iRoot->GetChildrenCount(); ++i)
        ioIDs.PushBack(iRoot->GetChild(i)->GetID());
}

// Bytes that GetMemoryOccupation counts for an entry of the scene's lists: 10 entities, 2 cameras
// and 3 lights add 15 * 4 = 60.
constexpr int kSceneListEntrySize = 4;

// While the updates are deferred the nodes only keep the masks: the whole
// graph is brought up to date when they resume.
void NodeFollowsMask(const ZM3dEntity *iEntity, BOOL iDeferred) {
    // The node is used without a test, so the entity must have one. Its mask is read from the
    // entity, which therefore has to be updated before this call.
    ZMSceneGraphNode *node = iEntity->GetSceneGraphNode();
    if (iDeferred)
        node->StoreRenderContextMask(iEntity->GetRenderContextMask());
    else
        node->SetRenderContextMask(iEntity->GetRenderContextMask(), FALSE);
}

ZMDWORD TemporaryFlag(BOOL iTemporary) {
    return iTemporary ? ZMDWORD(ZM_CALLBACK_TEMPORARY) : 0;
}

} // namespace

// The class is read once for all the tests.
void ZMRenderContext::AddObject(ZMObject *iObject) {
    if (!iObject)
        return;
    const ZM_CLASSID classId = iObject->GetClassID();
    if (!ZMClassIsChildOf(classId, ZMCID_RENDEROBJECT))
        return;
    auto *object = static_cast<ZMRenderObject *>(iObject);
    const ZMDWORD mask = GetRenderContextMask();
    // An object that is already attached is left alone, which keeps it from being handed to the
    // scene a second time.
    if (SharesMask(object, mask))
        return;
    // The same steps as ChangeAttachment, using the class already read: first the object's mask,
    // then the node that copies it.
    object->ModifyRenderContextMask(mask, 0);
    if (ZMClassIsChildOf(classId, ZMCID_3DENTITY))
        NodeFollowsMask(static_cast<ZM3dEntity *>(object), m_DeferredSceneGraphUpdate);
    m_Scene->AddObject(object, classId);
}

// Adds the entity before its children, depth first. An entity that is already attached does not
// stop the descent, so children added to it later are still picked up. For an object that is not a
// 3D entity, nothing beyond the object itself is added.
void ZMRenderContext::AddObjectWithHierarchy(ZMObject *iObject) {
    AddObject(iObject);
    if (!ZMIsChildClassOf(iObject, ZMCID_3DENTITY))
        return;
    auto *entity = static_cast<ZM3dEntity *>(iObject);
    for (int i = 0; i < entity->GetChildrenCount(); ++i)
        AddObjectWithHierarchy(entity->GetChild(i));
}

// Takes out this one object; its children stay attached. An object that is not attached is
// ignored.
void ZMRenderContext::RemoveObject(ZMObject *iObject) {
    ZMRenderObject *object = AsRenderObject(iObject);
    if (!object || !SharesMask(object, GetRenderContextMask()))
        return;
    // Removes just this context's bits. Bits of other contexts stay, so the object remains
    // attached to them.
    ChangeAttachment(object, 0, GetRenderContextMask());
    if (ZMIsChildClassOf(object, ZMCID_3DENTITY))
        ForgetObjectExtents(object);
    m_Scene->RemoveObject(object);
}

BOOL ZMRenderContext::IsObjectAttached(ZMObject *iObject) {
    ZMRenderObject *object = AsRenderObject(iObject);
    return object && SharesMask(object, GetRenderContextMask());
}

// Returns m_RootIDs, which ListRoot2dObjects also fills. The next call of either method overwrites
// the list, so a caller that needs both must copy the first.
const XArray<ZM_ID> &ZMRenderContext::ListRoot3dObjects() {
    m_RootIDs.Clear();
    if (!m_RenderManager)
        return m_RootIDs;
    ZMSceneGraphNode &root = m_RenderManager->GetSceneGraphRoot();
    // Nodes that carry no entity are skipped, so the list can be shorter than the root's child
    // count.
    for (int i = 0; i < root.GetChildCount(); ++i)
        if (ZM3dEntity *entity = root.GetChild(i)->GetEntity())
            m_RootIDs.PushBack(entity->GetID());
    return m_RootIDs;
}

const XArray<ZM_ID> &ZMRenderContext::ListRoot2dObjects() {
    m_RootIDs.Clear();
    if (m_RenderManager) {
        // Background children come before foreground ones, and a missing root adds nothing.
        PushChildIDs(m_RenderManager->Get2dRootBack(), m_RootIDs);
        PushChildIDs(m_RenderManager->Get2dRootFore(), m_RootIDs);
    }
    return m_RootIDs;
}

ZM2dEntity *ZMRenderContext::Get2dRootEntity(BOOL iBackground) {
    if (!m_RenderManager)
        return nullptr;
    return iBackground ? m_RenderManager->Get2dRootBack() : m_RenderManager->Get2dRootFore();
}

void ZMRenderContext::ChangeAttachment(ZMRenderObject *iObject, ZMDWORD iAdd, ZMDWORD iRemove) {
    // The mask must change before the node is told, since NodeFollowsMask reads it back from the
    // entity.
    iObject->ModifyRenderContextMask(iAdd, iRemove);
    if (ZMIsChildClassOf(iObject, ZMCID_3DENTITY))
        NodeFollowsMask(static_cast<ZM3dEntity *>(iObject), m_DeferredSceneGraphUpdate);
}

// A value other than 0 defers the scene graph updates, and nodes then merely store their masks.
// Passing 0 resumes them and rebuilds the partition from the root, which catches up with those
// stored masks. The rebuild runs for 0 even if nothing was deferred.
void ZMRenderContext::SetVisibilityRefresh(int iValue) {
    m_DeferredSceneGraphUpdate = iValue;
    if (iValue == 0 && m_RenderManager)
        m_RenderManager->GetSceneGraphRoot().RebuildDrawablePartition();
}

// Times the walk through the graph without the rendering done on the way. RenderTraversedEntity
// stops the count around each entity: 2 ms of walking, 5 ms of rendering and 1 ms of walking count
// as 3 ms. The render manager must exist.
void ZMRenderContext::TraverseSceneGraph(ZMDWORD iFlags) {
    m_NodeVisits = 0;
    m_TraversalCycles = 0;
    m_TraversalWatch.Reset();
    m_RenderManager->GetSceneGraphRoot().Traverse(this, iFlags);
    // Adds the last stretch, from the latest reset to the end of the walk. The total is then added
    // to the statistics, so several traversals accumulate.
    m_TraversalCycles += m_TraversalWatch.ElapsedCycles();
    m_Stats.TraversalTime += YxCycleProfiler::ToMilliseconds(m_TraversalCycles);
}

// Banks the walking time before the entity renders and restarts the watch afterwards. Without that
// reset the rendering would be counted as traversal time.
void ZMRenderContext::RenderTraversedEntity(ZM3dEntity *iEntity, ZMDWORD iFlags) {
    m_TraversalCycles += m_TraversalWatch.ElapsedCycles();
    iEntity->Render(this, iFlags);
    m_TraversalWatch.Reset();
}

// The projection maps the part of the view inside the rectangle onto the
// whole of the smaller viewport, so that the image does not move.
void ZMRenderContext::SetClippedViewport(const YxRect &iRect) {
    // The viewport drops fractions while the projection below uses the rectangle as given, so the
    // two agree exactly when the edges are whole numbers. Width and height must not be 0, as both
    // are divisors.
    YxViewportParams viewport = m_RasterizerContext->GetViewport();
    viewport.X = int(iRect.left);
    viewport.Y = int(iRect.top);
    viewport.Width = int(iRect.right - iRect.left);
    viewport.Height = int(iRect.bottom - iRect.top);
    m_RasterizerContext->SetViewport(&viewport);
    const float w = iRect.GetWidth(), h = iRect.GetHeight();
    const YxViewportParams &v = m_Viewport;
    YxMatrix clipped;
    clipped.Clear();
    // For a viewport of 800 by 600 at the origin and the rectangle 0, 0, 400, 300, both scales
    // double, [2][0] becomes -(400 - 800) / 400 = 1 and [2][1] becomes (300 - 600) / 300 = -1. The
    // old centre, 0, 0, then lands on 1, -1, the lower right corner of the smaller viewport, where
    // it was on the screen.
    clipped[0][0] = float(v.Width) * m_Projection[0][0] / w;
    clipped[1][1] = float(v.Height) * m_Projection[1][1] / h;
    clipped[2][0] = -(iRect.right + iRect.left - 2.0f * float(v.X) - float(v.Width)) / w;
    clipped[2][1] = (iRect.bottom + iRect.top - 2.0f * float(v.Y) - float(v.Height)) / h;
    // Depth runs from 0 at the near plane to 1 at the far plane. With planes at 1 and 101 the
    // terms are 1.01 and -1.01: z = 1 gives 0, and z = 101 gives 101 / 101 = 1. The 1 in [2][3]
    // copies z into w for that division. The two planes must differ.
    clipped[2][2] = m_FarPlane / (m_FarPlane - m_NearPlane);
    clipped[2][3] = 1.0f;
    clipped[3][2] = -clipped[2][2] * m_NearPlane;
    m_RasterizerContext->SetTransformMatrix(YXTRANSFORM_PROJECTION, clipped);
}

// Undoes SetClippedViewport, which reads m_Viewport and m_Projection but leaves both unchanged.
// Needs a rasterizer context.
void ZMRenderContext::RestoreViewport() {
    m_RasterizerContext->SetViewport(&m_Viewport);
    m_RasterizerContext->SetTransformMatrix(YXTRANSFORM_PROJECTION, m_Projection);
}

// Drops the pick inputs and the cached device state before the scene is emptied. Without a
// rasterizer context the other two steps still happen.
void ZMRenderContext::DetachAllObjects() {
    ForgetPickInputs();
    if (m_RasterizerContext)
        m_RasterizerContext->InvalidateStateCache();
    m_Scene->Clear();
}

void ZMRenderContext::ResetForEmptyComposition() {
    DetachAllObjects();
    // The stored viewport goes back to the full size of the current settings. The projection is
    // marked invalid with it, since it was made for the earlier viewport.
    StoreViewport(0, 0, m_CurrentSettings.Width, m_CurrentSettings.Height);
    m_ProjectionValid = FALSE;
    if (!m_RasterizerContext)
        return;
    m_RasterizerContext->SetViewport(&m_Viewport);
    m_RasterizerContext->FlushObjects(ZMRASTERIZER_ALLOBJECTS);
}

void ZMRenderContext::RefreshCameraSettings() {
    m_Scene->UpdateViewport(TRUE, 0);
}

void ZMRenderContext::PrepareViewpoint(DWORD iOptions) {
    m_Scene->PrepareViewpoint(iOptions);
}

ZM3dEntity *ZMRenderContext::GetViewpoint() {
    return m_Scene->GetViewpoint();
}

ZMMaterial *ZMRenderContext::GetBackgroundMaterial() {
    return m_Scene->GetBackgroundMaterial();
}

// The box is reset first, so without a render manager or attached roots the caller gets an empty
// box rather than its old contents.
void ZMRenderContext::GetBoundingBox(YxBbox *oBox) {
    if (!oBox)
        return;
    oBox->Reset();
    if (!m_RenderManager)
        return;
    ZMSceneGraphNode &root = m_RenderManager->GetSceneGraphRoot();
    // Looks at the direct children of the root alone. A root entity that is not attached
    // contributes nothing, even if entities below it are attached.
    for (int i = 0; i < root.GetChildCount(); ++i) {
        ZM3dEntity *entity = root.GetChild(i)->GetEntity();
        if (IsObjectAttached(entity))
            oBox->Merge(entity->GetHierarchicalBox());
    }
}

void ZMRenderContext::SetAmbientLight(ZMDWORD iColor) {
    m_Scene->m_AmbientLight = iColor;
}

// Packs the three components with an alpha of 1 into the same single value that the other overload
// stores.
void ZMRenderContext::SetAmbientLight(float iRed, float iGreen, float iBlue) {
    m_Scene->m_AmbientLight = YxColor(iRed, iGreen, iBlue, 1.0f).GetRGBA();
}

ZMDWORD ZMRenderContext::GetAmbientLight() {
    return m_Scene->m_AmbientLight;
}

// The fog setters write to the scene and send nothing to the rasterizer, so a change has no effect
// on the device at the time of the call.
void ZMRenderContext::SetFogMode(int iMode) {
    m_Scene->m_FogMode = iMode;
}

void ZMRenderContext::SetFogStart(float iStart) {
    m_Scene->m_FogStart = iStart;
}

void ZMRenderContext::SetFogEnd(float iEnd) {
    m_Scene->m_FogEnd = iEnd;
}

void ZMRenderContext::SetFogDensity(float iDensity) {
    m_Scene->m_FogDensity = iDensity;
}

void ZMRenderContext::SetFogColor(ZMDWORD iColor) {
    m_Scene->m_FogColor = iColor;
}

int ZMRenderContext::GetFogMode() {
    return m_Scene->m_FogMode;
}

float ZMRenderContext::GetFogStart() {
    return m_Scene->m_FogStart;
}

float ZMRenderContext::GetFogEnd() {
    return m_Scene->m_FogEnd;
}

float ZMRenderContext::GetFogDensity() {
    return m_Scene->m_FogDensity;
}

ZMDWORD ZMRenderContext::GetFogColor() {
    return m_Scene->m_FogColor;
}

void ZMRenderContext::AttachViewpointToCamera(ZMObject *iCamera) {
    if (!ZMIsChildClassOf(iCamera, ZMCID_CAMERA))
        return;
    auto *camera = static_cast<ZMCamera *>(iCamera);
    // The camera no longer counts as up to date once it becomes the attached one.
    camera->ModifyObjectFlags(0, ZM_OBJECT_UPTODATE);
    m_Scene->SetAttachedCamera(camera);
    // The viewpoint takes the camera's place at once instead of waiting for a later update.
    if (ZM3dEntity *viewpoint = m_Scene->GetViewpoint())
        viewpoint->SetWorldMatrix(camera->GetWorldMatrix());
    // Such a camera gets the whole area of the current settings as the stored viewport; with other
    // cameras the viewport is not changed here.
    if (camera->GetFlags() & ZM_3DENTITY_CAMERAIGNOREASPECT)
        StoreViewport(0, 0, m_CurrentSettings.Width, m_CurrentSettings.Height);
}

// Cuts the link alone: the viewpoint is not moved back and the stored viewport is not changed.
void ZMRenderContext::DetachViewpointFromCamera() {
    m_Scene->SetAttachedCamera(nullptr);
}

ZMObject *ZMRenderContext::GetAttachedCamera() {
    return m_Scene->GetAttachedCamera();
}

// The function and its argument together name the callback, so removal has to be given the same
// pair.
void ZMRenderContext::AddPreRenderCallBack(ZMRenderCallBackFunction iFunction, void *iArgument,
                                           BOOL iTemporary) {
    m_RenderCallBacks.AddPreCallBack(iFunction, iArgument, TemporaryFlag(iTemporary), m_RenderManager);
}

void ZMRenderContext::RemovePreRenderCallBack(ZMRenderCallBackFunction iFunction, void *iArgument) {
    m_RenderCallBacks.RemovePreCallBack(iFunction, iArgument);
}

void ZMRenderContext::AddPostRenderCallBack(ZMRenderCallBackFunction iFunction, void *iArgument,
                                            BOOL iTemporary, BOOL iBeforeTransparent) {
    // The flag chooses which of two records holds the callback: the one for the transparent
    // objects or the one for the whole render.
    ZMCallbackRecord &record = iBeforeTransparent ? m_TransparentCallBacks : m_RenderCallBacks;
    record.AddPostCallBack(iFunction, iArgument, TemporaryFlag(iTemporary), m_RenderManager);
}

// The caller does not say which record the callback was added to, so both are searched.
void ZMRenderContext::RemovePostRenderCallBack(ZMRenderCallBackFunction iFunction, void *iArgument) {
    m_TransparentCallBacks.RemovePostCallBack(iFunction, iArgument);
    m_RenderCallBacks.RemovePostCallBack(iFunction, iArgument);
}

void ZMRenderContext::AddPostSpriteRenderCallBack(ZMRenderCallBackFunction iFunction, void *iArgument,
                                                  BOOL iTemporary) {
    m_SpriteCallBacks.AddPostCallBack(iFunction, iArgument, TemporaryFlag(iTemporary), m_RenderManager);
}

void ZMRenderContext::RemovePostSpriteRenderCallBack(ZMRenderCallBackFunction iFunction, void *iArgument) {
    m_SpriteCallBacks.RemovePostCallBack(iFunction, iArgument);
}

// Most deletions come while nothing was picked or recorded for picks.
void ZMRenderContext::CheckPreDeletion() {
    if (m_ObjectExtents.Size() > 0 || !m_RenderRecords.empty())
        ForgetDeletedPickObjects();
    const ZM_ID *ids = nullptr;
    int count = 0;
    // When the manager has the batch of deleted IDs, the scene works from that list; otherwise it
    // has to find the deleted objects itself.
    if (m_RenderManager && m_RenderManager->GetDeletionBatch(ids, count))
        m_Scene->DropDeletedObjects(ids, count);
    else
        m_Scene->DropDeletedObjects();
    // The flags are read from the camera itself, so this has to run while the camera still exists.
    // Clearing the link keeps the scene from holding a pointer to a deleted camera.
    if (IsBeingDeleted(m_Scene->GetAttachedCamera()))
        m_Scene->SetAttachedCamera(nullptr);
}

int ZMRenderContext::GetMemoryOccupation() {
    const int lists =
        m_Scene->GetEntities().Size() + m_Scene->GetCameras().Size() + m_Scene->GetLights().Size();
    // The global ZMRenderContext is the base class of the same name outside ZM2_3D; without the
    // leading colons this call would recurse.
    return ::ZMRenderContext::GetMemoryOccupation() + int(sizeof(*this)) + lists * kSceneListEntrySize +
           m_DrawPrimitive->GetMemoryOccupation() + GetPickInputsMemory();
}

// The class serves just as a filter: for the three accepted classes all three lists are searched,
// whichever was asked for. Other classes answer FALSE without a search.
BOOL ZMRenderContext::IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) {
    if (iClass != ZMCID_LIGHT && iClass != ZMCID_CAMERA && iClass != ZMCID_3DENTITY)
        return FALSE;
    return m_Scene->GetEntities().IsHere(iObject) || m_Scene->GetCameras().IsHere(iObject) ||
           m_Scene->GetLights().IsHere(iObject);
}

ZMERROR ZMRenderContext::PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller) {
    const ZMERROR result = ::ZMRenderContext::PrepareCopyDependencies(iContext, iCaller);
    // A base class error ends the work, and so does a mode other than collecting, for which the
    // base class result is the whole answer.
    if (result != ZMERR_OK || iContext.m_Mode != ZM_DEPENDENCIES_COLLECT)
        return result;
    for (BOOL background : {TRUE, FALSE})
        if (ZM2dEntity *root = Get2dRootEntity(background))
            iContext.AddObject(root->GetID());
    const XObjectPointerArray *lists[] = {&m_Scene->GetEntities(), &m_Scene->GetCameras(),
                                          &m_Scene->GetLights()};
    // No duplicates are filtered here: an object found in two lists is handed to the dependency
    // context twice.
    for (const XObjectPointerArray *list : lists)
        for (int i = 0; i < list->Size(); ++i)
            iContext.AddObject((*list)[i]->GetID());
    if (ZMMaterial *background = m_Scene->GetBackgroundMaterial())
        iContext.AddObject(background->GetID());
    return ZMERR_OK;
}

} // namespace ZM2_3D
