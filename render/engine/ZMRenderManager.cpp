/*
 * Sets up what a context needs for rendering and keeps it consistent from frame to frame and
 * through deletions. The constructor binds the settings, starts the rasterizers and creates the
 * default materials and 2D roots; the destructor takes its part down again. In each frame
 * PostProcess() notes how many entities have moved, and the next PreProcess() uses that number to
 * drop the moved list whole or to visit it entry by entry. Several lists hold plain object
 * pointers, so the deletion callbacks and ForgetEntity() must take entities out before they go.
 */
#include "render/engine/ZMRenderManager.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMRenderContext.h"
#include "engine/core/ZMVariableManager.h"
#include "engine/persistence/ZMStateChunk.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMVertexBuffer.h"
#include "render/entities/ZM2dEntity.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>
#include <new>

namespace {

// The manager's chunk: the foreground root's size.
constexpr DWORD kChunkRootSize = 0xA213C8D5;
constexpr ZMDWORD kDefaultObjectFlags = ZM_OBJECT_NOTTOBEDELETED | ZM_OBJECT_NOTTOBELISTEDANDSAVED;

// The cast is not checked: the lists passed here are filled through AddMovedEntity() and
// AddLastFrameEntity(), which accept 3D entities only.
ZM3dEntity *EntityAt(const XObjectPointerArray &iEntities, int iIndex) {
    return static_cast<ZM3dEntity *>(iEntities[iIndex]);
}

} // namespace

ZMRenderManager::ZMRenderManager(ZMContext *iContext)
    : ZMBaseManager(iContext, ZM_RENDERMANAGER_GUID, "Render Manager") {
    ZMBindRenderSettings(m_Context->GetVariableManager(), m_Settings);
    WatchAntialias();
    // Set after the binding, so the field starts at 0 whatever the binding left in it.
    m_Settings.ProfMemTree = 0;
    // The context knows the manager from here on, before the steps below create objects through
    // that same context.
    m_Context->RegisterNewManager(this);
    StartRasterizers();
    DescribeDrivers();
    CreateDefaultObjects();
    BuildEffects();
}

ZMRenderManager::~ZMRenderManager() {
    DeleteVertexBuffers();
    StopWatchingAntialias();
    ZMUnbindRenderSettings(m_Context->GetVariableManager());
    // The descriptions hold pointers to rasterizers and drivers, so they go before the rasterizers
    // are closed.
    m_Drivers.Clear();
    CloseRasterizers();
}

ZMMaterial *ZMRenderManager::CreateDefaultMaterial(const char *iName) {
    ZMMaterial *material = static_cast<ZMMaterial *>(m_Context->CreateObject(ZMCID_MATERIAL, iName));
    if (material)
        material->ModifyObjectFlags(kDefaultObjectFlags, 0);
    return material;
}

ZM2dEntity *ZMRenderManager::CreateRoot(const char *iName, ZM_ID &oID) {
    ZM2dEntity *root = static_cast<ZM2dEntity *>(m_Context->CreateObject(ZMCID_2DENTITY, iName));
    // The id is written on failure too: 0 then stands for no root.
    oID = root ? root->GetID() : 0;
    if (!root)
        return nullptr;
    root->ModifyObjectFlags(kDefaultObjectFlags, 0);
    root->ModifyFlags(0, ZM_2DENTITY_RATIOOFFSET | ZM_2DENTITY_CLIPTOCAMERAVIEW);
    root->Show(ZMHIDE);
    return root;
}

// A root destroyed through the context leaves the pointer behind.
ZM2dEntity *ZMRenderManager::LiveRoot(ZM2dEntity *iRoot, ZM_ID iID) const {
    // The pointer is compared and not followed, so it may be stale. The id must still lead to the
    // same object, otherwise the root counts as gone.
    return iRoot && m_Context->GetObject(iID) == iRoot ? iRoot : nullptr;
}

void ZMRenderManager::CreateDefaultObjects() {
    m_DefaultMaterial = CreateDefaultMaterial("Default Mat");
    // Source factor 0 and destination factor 1 leave the colour as it was: a source of 0.8 over
    // 0.3 gives 0.8 * 0 + 0.3 * 1 = 0.3. With depth writing off as well, drawing with this
    // material can change the stencil alone.
    if ((m_StencilOnlyMaterial = CreateDefaultMaterial("Stencil Only Mat"))) {
        m_StencilOnlyMaterial->SetShadeMode(YXSHADE_FLAT);
        m_StencilOnlyMaterial->EnableZWrite(FALSE);
        m_StencilOnlyMaterial->EnableAlphaBlend(TRUE);
        m_StencilOnlyMaterial->SetSourceBlend(YXBLEND_ZERO);
        m_StencilOnlyMaterial->SetDestBlend(YXBLEND_ONE);
    }
    // The same blend keeps the colour, but depth writing is not switched off here, as it is for
    // the stencil material.
    if ((m_ZBufferOnlyMaterial = CreateDefaultMaterial("ZBufferOnly Mat"))) {
        m_ZBufferOnlyMaterial->SetShadeMode(YXSHADE_FLAT);
        m_ZBufferOnlyMaterial->EnableAlphaBlend(TRUE);
        m_ZBufferOnlyMaterial->SetSourceBlend(YXBLEND_ZERO);
        m_ZBufferOnlyMaterial->SetDestBlend(YXBLEND_ONE);
    }
    m_LineMaterial = CreateDefaultMaterial("Line Mat");
    if ((m_WireframeLayerMaterial = CreateDefaultMaterial("WireframeLayer Mat"))) {
        m_WireframeLayerMaterial->SetFillMode(YXFILL_WIREFRAME);
        m_WireframeLayerMaterial->SetEmissive(YxColor(1.0f, 1.0f, 1.0f, 1.0f));
    }
    m_2dRootFore = CreateRoot("2DRootFore", m_2dRootForeID);
    m_2dRootBack = CreateRoot("2DRootBack", m_2dRootBackID);
}

// The roots are flagged as not to be saved, so their size travels in the manager's own chunk.
// LoadData() must read the two floats in the order they are written here, x before y.
ZMStateChunk *ZMRenderManager::SaveData(ZMFile *iFile) {
    ZM2dEntity *fore = Get2dRootFore();
    if (!fore)
        return nullptr;
    ZMStateChunk *chunk = ZMCreateStateChunk(ZM_CLASSID(kChunkRootSize), iFile);
    Yx2DVector size;
    fore->GetSize(size);
    chunk->StartWrite();
    chunk->WriteIdentifier(kChunkRootSize);
    chunk->WriteFloat(size.x);
    chunk->WriteFloat(size.y);
    chunk->CloseChunk();
    return chunk;
}

ZMERROR ZMRenderManager::LoadData(ZMStateChunk *iChunk, ZMFile *) {
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    iChunk->StartRead();
    // A chunk without the identifier is no error: the roots keep the size they have.
    if (!iChunk->SeekIdentifier(kChunkRootSize))
        return ZMERR_OK;
    Yx2DVector size;
    size.x = iChunk->ReadFloat();
    size.y = iChunk->ReadFloat();
    // One size was saved, the foreground root's, and it serves both. A root that is gone is passed
    // over.
    for (ZM2dEntity *root : {Get2dRootFore(), Get2dRootBack()})
        if (root)
            root->SetSize(size);
    return ZMERR_OK;
}

ZMERROR ZMRenderManager::PreClearAll() {
    m_SceneGraphRoot.Clear();
    // The entries are dropped without a call to their records, unlike in
    // RemoveTemporaryCallBacks(). The callbacks of 3D entities and meshes are detached further
    // down, in ResetObjectsForEmptyComposition().
    m_TemporaryPre.Clear();
    m_TemporaryPost.Clear();
    for (int i = 0; i < m_RenderContexts.Size(); ++i)
        if (ZMRenderContext *context = GetRenderContext(i)) {
            context->DetachAllObjects();
            context->SetRenderOptions(ZM_RENDER_DEFAULTSETTINGS);
        }
    // Each entity is told while the list still holds it; after Clear() there would be no way to
    // reach them.
    for (int i = 0; i < m_MovedEntities.Size(); ++i)
        EntityAt(m_MovedEntities, i)->LeaveMovedList(*this);
    m_MovedEntities.Clear();
    m_LastFrameEntities.Clear();
    DeleteVertexBuffers();
    ResetObjectsForEmptyComposition();
    return ZMERR_OK;
}

void ZMRenderManager::ResetObjectsForEmptyComposition() {
    for (ZM_CLASSID c = 0; c < ZMGetClassIdBound(); ++c) {
        const XArray<ZM_ID> *ids = m_Context->GetObjectsListByClassID(c);
        if (!ids || ids->Size() == 0)
            continue;
        // The class is tested once for the whole list instead of once per object. Classes that are
        // none of the three still have their ids walked, without effect.
        const BOOL context = ZMClassIsChildOf(c, ZMCID_RENDERCONTEXT);
        const BOOL entity = ZMClassIsChildOf(c, ZMCID_3DENTITY);
        const BOOL mesh = ZMClassIsChildOf(c, ZMCID_MESH);
        for (int i = 0; i < ids->Size(); ++i) {
            ZMObject *object = m_Context->GetObject((*ids)[i]);
            if (!object)
                continue;
            if (context)
                static_cast<ZM2_3D::ZMRenderContext *>(object)->ResetForEmptyComposition();
            else if (entity)
                static_cast<ZM3dEntity *>(object)->DetachAllCallBacks();
            else if (mesh)
                static_cast<ZMMesh *>(object)->RemoveAllCallbacks();
        }
    }
}

ZMVertexBuffer *ZMRenderManager::CreateVertexBuffer() {
    ZMVertexBuffer *buffer = new (std::nothrow) ZMVertexBuffer(m_Context);
    m_VertexBuffers.PushBack(buffer);
    return buffer;
}

void ZMRenderManager::DestroyVertexBuffer(ZMVertexBuffer *iBuffer) {
    // Leaving the list decides about the delete: a second call with the same pointer finds no
    // entry and frees nothing, and DeleteVertexBuffers() cannot meet the buffer again.
    if (iBuffer && m_VertexBuffers.Erase(iBuffer))
        delete iBuffer;
}

void ZMRenderManager::DeleteVertexBuffers() {
    for (int i = 0; i < m_VertexBuffers.Size(); ++i)
        delete m_VertexBuffers[i];
    m_VertexBuffers.Clear();
}

ZMERROR ZMRenderManager::PreProcess() {
    // The callbacks of the previous frame leave first, then the moved list is trimmed, and last
    // the matrices are copied for the frame about to start.
    RemoveTemporaryCallBacks();
    TrimMovedEntities();
    UpdateLastFrameMatrices();
    return ZMERR_OK;
}

ZMERROR ZMRenderManager::OnPause() {
    RemoveTemporaryCallBacks();
    return ZMERR_OK;
}

void ZMRenderManager::RemoveTemporaryCallBacks() {
    // The record, function and argument given at registration are passed back together, as they
    // identify the entry to remove. The lists are emptied after both loops, since the loops read
    // from them.
    for (int i = 0; i < m_TemporaryPre.Size(); ++i)
        m_TemporaryPre[i].m_Record->RemovePreCallBack(m_TemporaryPre[i].m_Function,
                                                      m_TemporaryPre[i].m_Argument);
    for (int i = 0; i < m_TemporaryPost.Size(); ++i)
        m_TemporaryPost[i].m_Record->RemovePostCallBack(m_TemporaryPost[i].m_Function,
                                                        m_TemporaryPost[i].m_Argument);
    m_TemporaryPre.Clear();
    m_TemporaryPost.Clear();
}

void ZMRenderManager::AddTemporaryPreCallBack(ZMCallbackRecord *iRecord, ZMCallbackFunction iFunction,
                                              void *iArgument) {
    m_TemporaryPre.PushBack(TemporaryCallBack{iRecord, iFunction, iArgument});
}

void ZMRenderManager::AddTemporaryPostCallBack(ZMCallbackRecord *iRecord, ZMCallbackFunction iFunction,
                                               void *iArgument) {
    m_TemporaryPost.PushBack(TemporaryCallBack{iRecord, iFunction, iArgument});
}

void ZMRenderManager::RemoveTemporaryCallBacks(ZMCallbackRecord *iRecord) {
    for (XArray<TemporaryCallBack> *list : {&m_TemporaryPre, &m_TemporaryPost})
        for (int i = list->Size() - 1; i >= 0; --i)
            if ((*list)[i].m_Record == iRecord)
                list->EraseAt(i);
}

// After a post-process, with no entry that may stay, every entry holds
// YX_MOVEABLE_RESERVED2 and leaves: the entities learn it when next seen.
void ZMRenderManager::TrimMovedEntities() {
    // If the post-process saw 5 entries and there are still 5, with no visit asked for, the list
    // is emptied without touching an entity. A sixth entry added since makes the sizes differ and
    // leads to the visit.
    if (m_PostedMovedCount == m_MovedEntities.Size() && !m_VisitMoved) {
        m_MovedEntities.Resize(0);
        m_MovedDropPhase = AdvanceMovedPhase();
    } else {
        // Cleared before the visit, so a request made during it holds for the next pre-process.
        m_VisitMoved = FALSE;
        VisitMovedEntries();
    }
    // No list has this size, so a pre-process without a post-process before it takes the visit,
    // even when the list is empty.
    m_PostedMovedCount = -1;
}

// One pass from the end (an entity listed twice keeps its first entry):
// the entries that stay are packed at the end, then moved to the front.
void ZMRenderManager::VisitMovedEntries() {
    AdvanceMovedPhase();
    ZMObject **begin = m_MovedEntities.Begin();
    ZMObject **end = m_MovedEntities.End();
    ZMObject **kept = end;
    // With [A, B, A, C], where C and the second A leave, B is written to slot 3 and A to slot 2;
    // the move to the front gives [A, B] and the size becomes 2. The write position never passes
    // below the read position, so no unread entry is overwritten.
    for (ZMObject **it = end; it != begin;) {
        ZM3dEntity *entity = static_cast<ZM3dEntity *>(*--it);
        if (entity->KeepsMovedEntry(*this))
            *--kept = entity;
    }
    XMoveRange(kept, end, begin);
    m_MovedEntities.Resize(int(end - kept));
}

ZMDWORD ZMRenderManager::AdvanceMovedPhase() {
    // Incrementing the last phase would wrap to 0, which would compare as older than all that came
    // before. After a restart this returns 2.
    if (m_MovedPhase == kLastMovedPhase)
        RestartMovedPhases();
    return ++m_MovedPhase;
}

void ZMRenderManager::SkipMovedPhases(ZMDWORD iCount) {
    // The step is cut at the last phase: from 0xFFFFFFFD a count of 10 adds 2. The next
    // AdvanceMovedPhase() then restarts the phases.
    m_MovedPhase += std::min(iCount, kLastMovedPhase - m_MovedPhase);
}

void ZMRenderManager::RestartMovedPhases() {
    for (ZM_CLASSID c = 0; c < ZMGetClassIdBound(); ++c) {
        const XArray<ZM_ID> *ids = m_Context->GetObjectsListByClassID(c);
        if (!ids || !ZMClassIsChildOf(c, ZMCID_3DENTITY))
            continue;
        // The entities are brought up to date before the counters change, since what they still
        // have to learn is expressed in the old phases. This covers all 3D entities of the
        // context, because one outside the moved list may carry an old phase too.
        for (int i = 0; i < ids->Size(); ++i)
            if (ZMObject *object = m_Context->GetObject((*ids)[i]))
                static_cast<ZM3dEntity *>(object)->RestartMovedPhase(*this);
    }
    // The same values a new manager starts with.
    m_MovedPhase = 1;
    m_MovedPostPhase = m_MovedDropPhase = 0;
}

void ZMRenderManager::UpdateLastFrameMatrices() {
    for (int i = 0; i < m_LastFrameEntities.Size(); ++i)
        EntityAt(m_LastFrameEntities, i)->UpdateLastFrameMatrix();
}

// Every entry gets YX_MOVEABLE_RESERVED2 when next seen.
ZMERROR ZMRenderManager::PostProcess() {
    m_MovedPostPhase = AdvanceMovedPhase();
    m_PostedMovedCount = m_MovedEntities.Size();
    return ZMERR_OK;
}

void ZMRenderManager::AddLastFrameEntity(ZM3dEntity *iEntity) {
    // An entity is listed once however often it is added, so its matrix is copied once in a
    // pre-process.
    m_LastFrameEntities.AddIfNotHere(iEntity);
}

void ZMRenderManager::RemoveLastFrameEntity(ZM3dEntity *iEntity) {
    m_LastFrameEntities.Erase(iEntity);
}

// An entry gone after the post-process must not pass for one added since.
void ZMRenderManager::ForgetEntity(ZM3dEntity *iEntity) {
    // With 5 entries at the post-process, one erased and one added give 5 again, and the size
    // alone would let TrimMovedEntities() drop the new entry. The flag forces the visit, and is
    // set only if an entry was really removed.
    if (m_MovedEntities.Size() > 0 && m_MovedEntities.Erase(iEntity))
        m_VisitMoved = TRUE;
    if (m_LastFrameEntities.Size() > 0)
        m_LastFrameEntities.Erase(iEntity);
}

ZMERROR ZMRenderManager::OnZMEnd() {
    // The roots are looked up by id because the stored pointers may be stale, and their class is
    // checked before they are destroyed.
    for (ZM_ID id : {m_2dRootForeID, m_2dRootBackID}) {
        ZMObject *root = m_Context->GetObject(id);
        if (ZMIsChildClassOf(root, ZMCID_2DENTITY))
            m_Context->DestroyObject(root, 0);
    }
    // From now on Get2dRootFore() and Get2dRootBack() give null, and SaveData() writes no chunk.
    m_2dRootFore = m_2dRootBack = nullptr;
    m_2dRootForeID = m_2dRootBackID = 0;
    return ZMERR_OK;
}

// Most deletions meet empty lists and render contexts that all still exist:
// those are not walked again.
ZMERROR ZMRenderManager::SequenceToBeDeleted(ZM_ID *iIDs, int iCount) {
    // Pushed first, so GetDeletionBatch() already answers during the steps below. The array of ids
    // is not copied: it must stay valid until SequenceDeleted() pops the batch.
    m_DeletionBatches.PushBack({iIDs, iCount});
    if (m_LastFrameEntities.Size() > 0)
        ZMCheckObjects(m_LastFrameEntities);
    // Entries lost here change the size just as in ForgetEntity(), so the next pre-process has to
    // visit the list.
    if (m_MovedEntities.Size() > 0 && ZMCheckObjects(m_MovedEntities))
        m_VisitMoved = TRUE;
    m_SceneGraphRoot.DropDeletedChildren(m_Context, iIDs, iCount);
    if (m_SceneGraphRoot.GetTransparentCount() > 0)
        m_SceneGraphRoot.PurgeTransparent();
    return ZMERR_OK;
}

ZMERROR ZMRenderManager::SequenceDeleted(ZM_ID *, int) {
    // Batches nest, and the last one pushed ends first. A call without a matching batch changes
    // nothing here.
    if (m_DeletionBatches.Size() > 0)
        m_DeletionBatches.PopBack();
    // The first id without an object is enough to have the whole list checked. The loop then ends,
    // because its iterator must not be used on a list that may have changed.
    for (const ZM_ID *id = m_RenderContexts.Begin(); id != m_RenderContexts.End(); ++id)
        if (!m_Context->GetObject(*id)) {
            m_RenderContexts.Check(m_Context);
            break;
        }
    return ZMERR_OK;
}

BOOL ZMRenderManager::GetDeletionBatch(const ZM_ID *&oIDs, int &oCount) const {
    if (m_DeletionBatches.Size() == 0)
        return FALSE;
    const DeletionBatch &batch = m_DeletionBatches[m_DeletionBatches.Size() - 1];
    oIDs = batch.ids;
    oCount = batch.count;
    return TRUE;
}

void ZMRenderManager::GetDesiredTexturesVideoFormat(YxImageDesc &oFormat) {
    YxPixelFormatToImageDesc(YX_PIXELFORMAT(m_Settings.TextureVideoFormat), oFormat);
}

void ZMRenderManager::SetDesiredTexturesVideoFormat(const YxImageDesc &iFormat) {
    m_Settings.TextureVideoFormat = YxImageDescToPixelFormat(iFormat);
}

ZMRenderContext *ZMRenderManager::GetRenderContext(int iIndex) {
    return static_cast<ZMRenderContext *>(m_RenderContexts.GetObject(m_Context, iIndex));
}

ZMRenderContext *ZMRenderManager::CreateRenderContext(YxWindowHandle iWindow, int iDriver,
                                                      const ZMIntRect *iRect, BOOL iFullScreen, int iBpp,
                                                      int iZBpp, int iStencilBpp, int iRefreshRate) {
    auto *context = static_cast<ZM2_3D::ZMRenderContext *>(m_Context->CreateObject(ZMCID_RENDERCONTEXT));
    if (!context)
        return nullptr;
    YxRect rect;
    // Whole pixels become floats; without a rectangle, null is passed on and the local one stays
    // unused.
    if (iRect)
        rect = YxRect(float(iRect->Left), float(iRect->Top), float(iRect->Right), float(iRect->Bottom));
    if (context->Create(iWindow, iDriver, iRect ? &rect : nullptr, iFullScreen, iBpp, iZBpp, iStencilBpp,
                        iRefreshRate) != ZMERR_OK) {
        // A context that could not be created is destroyed before its id enters the list, so
        // GetRenderContext() never meets it.
        m_Context->DestroyObject(context, 0);
        return nullptr;
    }
    m_RenderContexts.PushBack(context->GetID());
    return context;
}

ZMERROR ZMRenderManager::DestroyRenderContext(ZMRenderContext *iRenderContext) {
    if (!iRenderContext)
        return ZMERR_INVALIDPARAMETER;
    // Done before the list is checked: a context not made here also leaves the current level,
    // although the call then reports an invalid parameter.
    if (ZMLevel *level = m_Context->GetCurrentLevel())
        level->RemoveRenderContext(iRenderContext);
    if (!m_RenderContexts.IsHere(iRenderContext->GetID()))
        return ZMERR_INVALIDPARAMETER;
    // The id is read while the object still exists, so it leaves the list before the object is
    // destroyed.
    m_RenderContexts.Erase(iRenderContext->GetID());
    m_Context->DestroyObject(iRenderContext, 0);
    return ZMERR_OK;
}

void ZMRenderManager::RemoveRenderContext(ZMRenderContext *iRenderContext) {
    if (iRenderContext)
        m_RenderContexts.Erase(iRenderContext->GetID());
}

void ZMRenderManager::SetRenderOptions(const char *iName, int iValue) {
    XString name("ZM2_3D/");
    // "Antialias" becomes "ZM2_3D/Antialias"; a null name leaves the bare prefix.
    name += iName ? iName : "";
    m_Context->GetVariableManager()->SetValue(name.CStr(), iValue);
}

DWORD ZMRenderManager::AllocateRenderContextMask() {
    // A value and its two's complement share just the lowest set bit. With all bits free the mask
    // is 1; with 0xFFFFFFFE free, the complement 1 plus 1 is 2, and so is the mask. With none free
    // the sum wraps to 0 and the result is 0.
    const DWORD mask = m_FreeRenderContextMasks & (~m_FreeRenderContextMasks + 1);
    m_FreeRenderContextMasks &= ~mask;
    return mask;
}
