// Starting and stopping a scene on its level's render contexts, applying
// its environment, and merging another scene into it.
#include "engine/core/ZMBehaviorLibraryLink.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMEntityLibraryLink.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMRenderContext.h"
#include "engine/core/ZMScene.h"
#include "engine/persistence/ZMStateChunk.h"
#include "foundation/math/YxColor.h"

namespace {

// Behavior flags a start clears before it sets the activity.
constexpr ZMDWORD kPendingActivity = 0x10C00000;

// The lists hold render contexts only: the level attaches nothing else.
ZMRenderContext *RenderContextAt(const XObjectPointerArray *iRenderContexts, int iPosition) {
    // The cast is unchecked, so an object of another class in the list would be misread as a
    // render context.
    return static_cast<ZMRenderContext *>((*iRenderContexts)[iPosition]);
}

// Sets the suspension state on the contexts in the list; null slots are skipped and a null list
// makes the call a no-op.
void SuspendUpdates(const XObjectPointerArray *iRenderContexts, int iSuspended) {
    for (int i = 0; iRenderContexts && i < iRenderContexts->Size(); ++i)
        if (ZMRenderContext *context = RenderContextAt(iRenderContexts, i))
            context->SetSceneUpdatesSuspended(iSuspended);
}

template <class Call> void ForEachRenderContext(const XObjectPointerArray *iRenderContexts, Call iCall) {
    for (int i = 0; iRenderContexts && i < iRenderContexts->Size(); ++i)
        if (ZMRenderContext *context = RenderContextAt(iRenderContexts, i))
            iCall(context);
}

// The class test comes first because the cast to ZMBeObject is valid only for that class and its
// descendants.
BOOL HasScripts(ZMObject *iObject) {
    return ZMIsChildClassOf(iObject, ZMCID_BEOBJECT) &&
           static_cast<ZMBeObject *>(iObject)->GetScriptCount() > 0;
}

} // namespace

// Brings the scene up in a fixed order: its own scripts, the environment, the members in entry
// order, and the started flag last. With a null list the members still get their reset and
// activity, but none is attached to a render context.
void ZMScene::Start(const XObjectPointerArray *iRenderContexts, ZMDWORD iActivity, ZMDWORD iReset) {
    if (GetScriptCount() > 0)
        ZMLinkAddExecutedObject(m_Context, this);
    // This step can reach render contexts even when the list is null, because ApplyEnvironment
    // then falls back to the level's own.
    if (m_SceneFlags & ZM_SCENE_APPLYENVIRONMENT)
        ApplyEnvironment(iRenderContexts);
    // The two suspension calls must stay paired around the loop; leaving between them would keep
    // the contexts suspended.
    SuspendUpdates(iRenderContexts, 1);
    // By position and id: activating a member may add or remove entries.
    for (int i = 0; i < GetObjectCount(); ++i) {
        // A copy, because a reference into m_Entries could dangle once activating this member
        // inserts or removes entries.
        ZMSceneObjectDesc entry = m_Entries.Begin()[i].value;
        StartEntry(entry, iRenderContexts, iActivity, iReset);
    }
    SuspendUpdates(iRenderContexts, 0);
    m_SceneFlags |= ZM_SCENE_STARTED;
}

// An explicit iActivity or iReset wins over the entry; the SCENEDEFAULT values defer to the
// entry's flags. With both at SCENEDEFAULT and an entry flagged RESET and ACTIVATE, the initial
// value is loaded and the object activated; with iReset at RESET it is loaded whatever the entry
// says.
void ZMScene::StartEntry(ZMSceneObjectDesc &ioEntry, const XObjectPointerArray *iRenderContexts,
                         ZMDWORD iActivity, ZMDWORD iReset) {
    // Entries hold ids, so an object that no longer exists resolves to null and is passed over.
    ZMObject *object = m_Context ? m_Context->GetObject(ioEntry.m_Object) : nullptr;
    if (!object)
        return;
    if (ZMIsChildClassOf(object, ZMCID_RENDEROBJECT))
        ForEachRenderContext(iRenderContexts,
                             [object](ZMRenderContext *iContext) { iContext->AddObject(object); });
    BOOL reset = iReset != ZM_SCENEOBJECTRESET_SCENEDEFAULT ? iReset == ZM_SCENEOBJECTRESET_RESET
                                                            : (ioEntry.m_Flags & ZM_SCENEENTRY_RESET) != 0;
    // When neither leave nor activate comes out true the member is deactivated, so a request to
    // deactivate needs no test of its own.
    BOOL leave =
        iActivity == ZM_SCENEOBJECTACTIVITY_DONOTHING ||
        (iActivity == ZM_SCENEOBJECTACTIVITY_SCENEDEFAULT && (ioEntry.m_Flags & ZM_SCENEENTRY_LEAVE));
    BOOL activate =
        iActivity == ZM_SCENEOBJECTACTIVITY_ACTIVATE ||
        (iActivity == ZM_SCENEOBJECTACTIVITY_SCENEDEFAULT && (ioEntry.m_Flags & ZM_SCENEENTRY_ACTIVATE));
    // Loaded before the activity is settled, so that the choice made below has the last word over
    // the restored state.
    if (reset && ioEntry.m_InitialValue)
        object->Load(ioEntry.m_InitialValue, nullptr);
    BOOL behavior = ZMIsChildClassOf(object, ZMCID_BEHAVIOR);
    BOOL active = (ioEntry.m_Flags & ZM_SCENEENTRY_ACTIVE) != 0;
    // A behavior left alone reports its real state, read after any load above; any other object
    // left alone keeps the ACTIVE flag of its entry.
    if (leave && behavior)
        active = (ZMLinkGetBehaviorFlags(object) & ZM_BEHAVIOR_ACTIVE) != 0;
    else if (!leave)
        active = activate;
    // Written through SetObjectFlags because ioEntry is Start's local copy, and a change made to
    // it would be lost.
    SetObjectFlags(object, active ? GetObjectFlags(object) | ZM_SCENEENTRY_ACTIVE
                                  : GetObjectFlags(object) & ~ZM_SCENEENTRY_ACTIVE);
    if (behavior) {
        ZMLinkModifyBehaviorFlags(object, 0, kPendingActivity);
        // A behavior that is left alone is passed no reset, even when its initial value was loaded
        // above.
        ZMLinkActivateBehavior(object, active, leave ? FALSE : reset);
    }
    if (active && HasScripts(object))
        ZMLinkAddExecutedObject(m_Context, object);
}

// Takes the render objects off the contexts. It does not deactivate behaviors or touch the entries
// and the scene flags.
void ZMScene::Stop(const XObjectPointerArray *iRenderContexts, BOOL iSceneChanges) {
    SuspendUpdates(iRenderContexts, 1);
    for (int i = 0; i < GetObjectCount(); ++i) {
        ZMObject *object = GetObject(i);
        if (!ZMIsChildClassOf(object, ZMCID_RENDEROBJECT))
            continue;
        ForEachRenderContext(iRenderContexts,
                             [object](ZMRenderContext *iContext) { iContext->RemoveObject(object); });
        // An exact class comparison, so a class derived from the place class does not match. The
        // direct children of a place are removed with it, whether or not they have entries in this
        // scene.
        if (object->GetClassID() != ZMCID_PLACE)
            continue;
        ZM3dEntity *place = ZMObjectEntity(object);
        for (int c = 0; c < ZMGetEntityChildrenCount(place); ++c)
            if (ZMObject *child = ZMEntityObject(ZMGetEntityChild(place, c)))
                ForEachRenderContext(iRenderContexts,
                                     [child](ZMRenderContext *iContext) { iContext->RemoveObject(child); });
    }
    // With FALSE the contexts are still suspended on return; a later Start on the same contexts
    // lifts that when it finishes.
    if (iSceneChanges)
        SuspendUpdates(iRenderContexts, 0);
}

// A null list means the render contexts of the scene's level; if m_Level does not resolve to a
// level, nothing is applied.
void ZMScene::ApplyEnvironment(const XObjectPointerArray *iRenderContexts) {
    XObjectPointerArray levelContexts;
    if (!iRenderContexts) {
        ZMObject *level = ZMGetObject(m_Level);
        if (!ZMIsChildClassOf(level, ZMCID_LEVEL))
            return;
        for (int i = 0; i < static_cast<ZMLevel *>(level)->GetRenderContextCount(); ++i)
            levelContexts.PushBack(static_cast<ZMLevel *>(level)->GetRenderContext(i));
        // Points at the local array, so the pointer must not outlive this call.
        iRenderContexts = &levelContexts;
    }
    ZMObject *camera = GetStartingCamera();
    ZMObject *texture = GetBackgroundTexture();
    ForEachRenderContext(iRenderContexts, [&](ZMRenderContext *iContext) {
        // Without a starting camera the viewpoint stays where it is, whereas a null background
        // texture is still handed to the material below.
        if (camera)
            iContext->AttachViewpointToCamera(camera);
        if (ZMMaterial *background = iContext->GetBackgroundMaterial()) {
            ZMSetMaterialDiffuse(background, YxColor(m_BackgroundColor));
            ZMSetMaterialTexture(background, texture);
        }
        iContext->SetFogColor(m_FogColor);
        iContext->SetFogMode(m_FogMode);
        iContext->SetFogStart(m_FogStart);
        iContext->SetFogEnd(m_FogEnd);
        iContext->SetFogDensity(m_FogDensity);
        iContext->SetAmbientLight(m_AmbientLightColor);
    });
}

// Takes over the scripts, attributes and entries of iOther, but does not destroy it. A null iOther
// fails before anything changes.
ZMERROR ZMScene::Merge(ZMScene *iOther, ZMObject *iLevel) {
    if (!iOther)
        return ZMERR_INVALIDPARAMETER;
    ZMLevel *current = m_Context ? m_Context->GetCurrentLevel() : nullptr;
    // References to a merged level inside initial values become references to the current one.
    ZMObject *mergedLevel = iLevel && current && current != iLevel ? iLevel : nullptr;
    ZMMoveAllScripts(iOther, this);
    ZMCopyAttributes(iOther, this);
    BeginAddSequence(TRUE);
    for (int i = 0; i < iOther->GetObjectCount(); ++i) {
        ZMSceneObjectDesc &source = iOther->m_Entries.Begin()[i].value;
        ZMSceneObject *object = iOther->GetObject(i);
        // For an object in both scenes this scene's entry wins, and the initial value in iOther's
        // entry stays with iOther.
        if (!object || FindEntry(object))
            continue;
        ZMSceneObjectDesc *entry = CreateEntry(object);
        if (!entry)
            continue;
        entry->m_Flags = source.m_Flags;
        entry->m_InitialValue = source.m_InitialValue;
        // Ownership of the chunk moves with the entry; leaving the pointer here would make two
        // entries hold the same chunk.
        source.m_InitialValue = nullptr;
        if (entry->m_InitialValue && mergedLevel)
            entry->m_InitialValue->RemapObject(mergedLevel->GetID(), current->GetID());
        // A saved state can name the merged scene by id. Without this, a later reset from the
        // initial value would bring that id back.
        if (entry->m_InitialValue)
            entry->m_InitialValue->RemapObject(iOther->GetID(), GetID());
        ReportAdded(object->GetID());
    }
    BeginAddSequence(FALSE);
    // Kept after the loop, which still reads from iOther. Initial values were remapped one by one
    // above.
    if (m_Context)
        ZMReplaceObjectReferences(m_Context, iOther->GetID(), GetID(), ZMCID_OBJECT, TRUE);
    return ZMERR_OK;
}
