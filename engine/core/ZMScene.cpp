/*
 * Keeps a table of members keyed by object id and keeps it in step with a scene bit on each
 * member. Adding an object creates its entry, sets the bit, takes over any activity record the
 * object manager holds for it, and then reports the id to the managers; removing it undoes entry
 * and bit and reports likewise. Reports are sent at once or collected while a sequence is open.
 * Activation runs through SetActivity, which has effects beyond the entry's flag only while this
 * is the behavior context's current scene. Entries own their initial values, so code that drops or
 * copies an entry must free or duplicate the chunk.
 */
#include "engine/core/ZMScene.h"

#include "engine/core/ZMBehaviorLibraryLink.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMDependencyContext.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMObjectManager.h"
#include "engine/core/ZMUtilities.h"
#include "engine/persistence/ZMStateChunk.h"

namespace {

constexpr ZMGUID kParameterType(0x25AE6BD7, 0x7C8F73A2);
constexpr int kScenePriority = 30000;
constexpr int kEntryBuckets = 16;
// Behavior types and flags, and the callback messages scripts receive.
constexpr int kScriptType = 1;
constexpr int kBuildingBlockType = 0;
// Requests put on the behavior itself through ZMLinkModifyBehaviorFlags, apart from the entry's
// flags. SetBehaviorActivity clears the opposing requests whenever it sets one.
constexpr ZMDWORD kActivateNextFrame = 0x10000000;
constexpr ZMDWORD kResetNextFrame = 0x800000;
constexpr ZMDWORD kDeactivateNextFrame = 0x400000;
constexpr ZMDWORD kActivateScript = 16;
constexpr ZMDWORD kDeactivateScript = 17;
// The state an object is saved in when it becomes an initial value.
constexpr ZMDWORD kFullState = 0xFFFFFFFF;

BOOL IsBehavior(const ZMObject *iObject) {
    return ZMIsChildClassOf(iObject, ZMCID_BEHAVIOR);
}

} // namespace

// Entries.

void ZMSceneObjectDesc::Init(ZMObject *iObject) {
    m_Object = iObject ? iObject->GetID() : 0;
    m_InitialValue = nullptr;
    m_Flags = ZM_SCENEENTRY_NEW;
}

// The struct has no destructor, so an entry taken out of the table without this call would leak
// its chunk. The chunk goes first because Init overwrites the pointer.
void ZMSceneObjectDesc::Clear() {
    ZMDeleteStateChunk(m_InitialValue);
    Init(nullptr);
}

// With a 100-byte initial value this gives 124, without one 4.
int ZMSceneObjectDesc::GetMemoryOccupation() const {
    return m_InitialValue ? m_InitialValue->GetDataSize() + 24 : 4;
}

// FALSE also for a null scene, a scene without context and a context without current level.
BOOL ZMIsCurrentLevelScene(const ZMScene *iScene) {
    ZMLevel *level = iScene && iScene->GetContext() ? iScene->GetContext()->GetCurrentLevel() : nullptr;
    return level && level->GetLevelScene() == iScene;
}

ZM_DEFINE_CLASS(ZMScene, ZMCID_SCENE, "Scene");

// Without a context or object manager the index is 0. The scene sets its own bit but makes no
// entry for itself, which is why IsObjectActive has to test for the scene separately.
ZMScene::ZMScene(ZMContext *iContext, const char *iName)
    : ZMBeObject(iContext, iName), m_Entries(kEntryBuckets) {
    ZMObjectManager *objects = iContext ? iContext->GetObjectManager() : nullptr;
    m_SceneIndex = objects ? objects->AllocateSceneIndex() : 0;
    SetPriority(kScenePriority);
    m_Scenes.Set(m_SceneIndex);
}

ZMScene::~ZMScene() {
    // Must come before the index is released: a new scene could receive the same index and would
    // then find this scene's former members carrying its bit.
    ClearEntries();
    if (!m_Context)
        return;
    // The behavior context holds plain pointers to scenes, which would dangle after this
    // destructor.
    ZMBehaviorContext &behaviors = m_Context->GetBehaviorContext();
    if (behaviors.CurrentScene == this)
        behaviors.CurrentScene = nullptr;
    if (behaviors.PreviousScene == this)
        behaviors.PreviousScene = nullptr;
    if (ZMObjectManager *objects = m_Context->GetObjectManager())
        objects->ReleaseSceneIndex(m_SceneIndex);
}

// The result points into the table, so a write through it changes the entry itself.
ZMSceneObjectDesc *ZMScene::FindEntry(const ZMObject *iObject) const {
    return iObject ? m_Entries.FindPtr(iObject->GetID()) : nullptr;
}

// Among behaviors only scripts with an owner are accepted; a building block gets null and no scene
// bit. The managers are not told here, that is left to AddObject.
ZMSceneObjectDesc *ZMScene::CreateEntry(ZMSceneObject *iObject) {
    ZMDWORD flags = ZM_SCENEENTRY_NEW;
    if (IsBehavior(iObject)) {
        ZMObject *owner = ZMLinkGetBehaviorOwner(iObject);
        if (ZMLinkGetBehaviorType(iObject) != kScriptType || !owner)
            return nullptr;
        // A script owned by a level joins a scene other than the current level scene with flags
        // 0x01 instead of 0x41: activated, but not reset.
        if (ZMIsChildClassOf(owner, ZMCID_LEVEL) && !ZMIsCurrentLevelScene(this))
            flags &= ~ZM_SCENEENTRY_RESET;
    }
    ZMSceneObjectDesc entry;
    entry.Init(iObject);
    // Init has just written the default flags, so the chosen ones must be assigned after it.
    entry.m_Flags = flags;
    ZMSceneObjectDesc *created = &m_Entries.Insert(iObject->GetID(), entry).it->value;
    iObject->SetSceneBit(this);
    return created;
}

ZMSceneObject *ZMScene::GetObject(int iPosition) const {
    if (iPosition < 0 || iPosition >= GetObjectCount() || !m_Context)
        return nullptr;
    return static_cast<ZMSceneObject *>(m_Context->GetObject(m_Entries.Begin()[iPosition].value.m_Object));
}

// Members are looked up by id because one may already be gone; its initial value is freed all the
// same. The lookup has to precede Clear, which sets the id to 0. No removal is reported to the
// managers.
void ZMScene::ClearEntries() {
    for (EntryTable::Iterator it = m_Entries.Begin(); it != m_Entries.End(); ++it) {
        ZMObject *object = m_Context ? m_Context->GetObject(it->value.m_Object) : nullptr;
        if (ZMIsChildClassOf(object, ZMCID_SCENEOBJECT))
            static_cast<ZMSceneObject *>(object)->ClearSceneBit(this);
        it->value.Clear();
    }
    m_Entries.Clear();
}

// Runs from the last position down, so that a removal can only disturb positions already visited.
// Without a context every entry counts as missing.
void ZMScene::RemoveEntriesOfMissingObjects() {
    for (int i = GetObjectCount() - 1; i >= 0; --i) {
        EntryTable::Iterator it = m_Entries.Begin() + i;
        if (m_Context && m_Context->GetObject(it->value.m_Object))
            continue;
        it->value.Clear();
        m_Entries.Remove(it);
    }
}

// Scripts that already have an entry keep their flags and initial value. New ones go through
// CreateEntry directly, so the managers get no report.
void ZMScene::AddOwnScripts() {
    for (int i = 0; i < GetScriptCount(); ++i) {
        ZMObject *script = GetScript(i);
        if (ZMIsChildClassOf(script, ZMCID_SCENEOBJECT) && !FindEntry(script))
            CreateEntry(static_cast<ZMSceneObject *>(script));
    }
}

// Membership.

ZMERROR ZMScene::AddObject(ZMSceneObject *iObject) {
    if (!iObject || iObject->GetClassID() == ZMCID_SCENE)
        return ZMERR_INVALIDPARAMETER;
    if (FindEntry(iObject))
        return ZMERR_OK;
    ZMSceneObjectDesc *entry = CreateEntry(iObject);
    if (!entry)
        return ZMERR_INVALIDPARAMETER;
    // Comes before the report, so that managers notified at once find the entry with its final
    // flags and initial value.
    TakeSingleActivity(iObject, entry);
    ReportAdded(iObject->GetID());
    return ZMERR_OK;
}

// Moves the object manager's record for this object, if there is one, into the new entry; without
// a record the entry keeps the flags from CreateEntry.
void ZMScene::TakeSingleActivity(ZMSceneObject *iObject, ZMSceneObjectDesc *iEntry) {
    ZMObjectManager *objects = m_Context ? m_Context->GetObjectManager() : nullptr;
    ZMDWORD record = 0;
    if (!objects || !objects->GetSingleActivity(iObject, record))
        return;
    // The record is used up here, so it does not apply again when the object later joins another
    // scene.
    objects->RemoveSingleActivity(iObject);
    if (record & ZM_SCENEENTRY_TAKESTATE) {
        iEntry->m_InitialValue = ZMSaveObjectState(iObject, kFullState);
        record &= ~ZM_SCENEENTRY_TAKESTATE;
    }
    // ACTIVE is left out so that Activate sees a change and carries it out; SetObjectActivity
    // returns early when the state already matches. For a behavioral object, a record of 0xC9
    // first loses TAKESTATE (0x49), is stored as 0x41, and Activate with reset then brings it to
    // 0x49.
    iEntry->m_Flags = record & ~ZM_SCENEENTRY_ACTIVE;
    if (record & ZM_SCENEENTRY_ACTIVATE)
        Activate(iObject, (record & ZM_SCENEENTRY_RESET) != 0);
    else if (record & ZM_SCENEENTRY_DEACTIVATE)
        DeActivate(iObject);
}

// iDependencies matters only for behavioral objects; others go straight to AddObject, whose result
// is dropped.
void ZMScene::AddObjectToScene(ZMSceneObject *iObject, BOOL iDependencies) {
    if (ZMIsChildClassOf(iObject, ZMCID_BEOBJECT))
        iObject->AddToScene(this, iDependencies);
    else
        AddObject(iObject);
}

void ZMScene::RemoveObjectFromScene(ZMSceneObject *iObject, BOOL iDependencies) {
    if (ZMIsChildClassOf(iObject, ZMCID_BEOBJECT))
        iObject->RemoveFromScene(this, iDependencies);
    else
        RemoveObject(iObject);
}

void ZMScene::RemoveObject(ZMSceneObject *iObject) {
    ZMSceneObjectDesc *entry = FindEntry(iObject);
    if (!entry)
        return;
    // Frees the initial value, which removal from the table would not do. The report comes last,
    // when both entry and bit are gone.
    entry->Clear();
    m_Entries.Remove(iObject->GetID());
    iObject->ClearSceneBit(this);
    ReportRemoved(iObject->GetID());
}

// Asks the member's side of the membership and not the entry table. The const_cast is there
// because IsInScene takes a non-const scene.
BOOL ZMScene::IsObjectHere(ZMObject *iObject) const {
    return ZMIsChildClassOf(iObject, ZMCID_SCENEOBJECT) &&
           static_cast<ZMSceneObject *>(iObject)->IsInScene(const_cast<ZMScene *>(this));
}

ZMDWORD ZMScene::GetObjectFlags(ZMObject *iObject) const {
    const ZMSceneObjectDesc *entry = FindEntry(iObject);
    return entry ? entry->m_Flags : 0;
}

// Only stores the flags: setting ACTIVE this way runs no callback and schedules nothing, unlike
// Activate. An object without entry is ignored.
void ZMScene::SetObjectFlags(ZMObject *iObject, ZMDWORD iFlags) {
    if (ZMSceneObjectDesc *entry = FindEntry(iObject))
        entry->m_Flags = iFlags;
}

// With flags 0x41, adding 0x08 and removing 0x40 gives 0x09. A bit in both iAdd and iRemove ends
// up cleared.
ZMDWORD ZMScene::ModifyObjectFlags(ZMObject *iObject, ZMDWORD iAdd, ZMDWORD iRemove) {
    ZMSceneObjectDesc *entry = FindEntry(iObject);
    if (!entry)
        return 0;
    entry->m_Flags = (entry->m_Flags | iAdd) & ~iRemove;
    return entry->m_Flags;
}

ZMStateChunk *ZMScene::GetObjectInitialValue(ZMObject *iObject) const {
    const ZMSceneObjectDesc *entry = FindEntry(iObject);
    return entry ? entry->m_InitialValue : nullptr;
}

BOOL ZMScene::SetObjectInitialValue(ZMObject *iObject, ZMStateChunk *iValue) {
    ZMSceneObjectDesc *entry = FindEntry(iObject);
    // The chunk is not taken in this case and stays with the caller.
    if (!entry)
        return FALSE;
    // Storing the chunk the entry already holds must not delete it, or the entry would keep a
    // dangling pointer.
    if (entry->m_InitialValue != iValue)
        ZMDeleteStateChunk(entry->m_InitialValue);
    entry->m_InitialValue = iValue;
    return TRUE;
}

BOOL ZMScene::IsObjectActive(ZMObject *iObject) const {
    return iObject == this || (GetObjectFlags(iObject) & ZM_SCENEENTRY_ACTIVE) != 0;
}

// Activity.

BOOL ZMScene::IsCurrentScene() const {
    return m_Context && m_Context->GetBehaviorContext().CurrentScene == this;
}

ZMERROR ZMScene::Activate(ZMSceneObject *iObject, BOOL iReset) {
    return SetActivity(iObject, TRUE, iReset);
}

ZMERROR ZMScene::DeActivate(ZMSceneObject *iObject) {
    return SetActivity(iObject, FALSE, FALSE);
}

ZMERROR ZMScene::SetActivity(ZMSceneObject *iObject, BOOL iActivate, BOOL iReset) {
    // Tested before the entry lookup, so a building block gives 1 whether or not it is a member.
    if (IsBehavior(iObject) && ZMLinkGetBehaviorType(iObject) == kBuildingBlockType)
        return 1;
    ZMSceneObjectDesc *entry = FindEntry(iObject);
    // An object that is no member gives ZMERR_OK although nothing was done.
    if (!entry)
        return ZMERR_OK;
    if (IsBehavior(iObject))
        return SetBehaviorActivity(iObject, entry, iActivate, iReset);
    // Members that are neither behaviors nor behavioral objects keep their flags unchanged and
    // still give ZMERR_OK.
    if (ZMIsChildClassOf(iObject, ZMCID_BEOBJECT))
        SetObjectActivity(static_cast<ZMBeObject *>(iObject), entry, iActivate, iReset);
    return ZMERR_OK;
}

void ZMScene::SetObjectActivity(ZMBeObject *iObject, ZMSceneObjectDesc *iEntry, BOOL iActivate, BOOL iReset) {
    BOOL active = (iEntry->m_Flags & ZM_SCENEENTRY_ACTIVE) != 0;
    // In a scene that is not current only the flag is recorded: no scheduling, no reset, no
    // callback.
    if (!IsCurrentScene()) {
        iEntry->m_Flags =
            iActivate ? iEntry->m_Flags | ZM_SCENEENTRY_ACTIVE : iEntry->m_Flags & ~ZM_SCENEENTRY_ACTIVE;
        return;
    }
    // Comparing the two BOOLs directly works because callers pass only TRUE or FALSE. An object
    // already active is therefore not reset by a second Activate.
    if (active == iActivate)
        return;
    // Only objects with scripts, and characters, are added to or removed from the next frame's
    // objects.
    BOOL executed = iObject->GetScriptCount() > 0 || ZMIsChildClassOf(iObject, ZMCID_CHARACTER);
    if (iActivate) {
        iEntry->m_Flags |= ZM_SCENEENTRY_ACTIVE;
        if (executed)
            ZMLinkAddObjectNextFrame(m_Context, iObject);
        // A reset needs the caller's request, the entry's RESET flag and a stored initial value.
        // It comes before the callback, so that scripts are told of the activation with the state
        // already restored.
        if (iReset && (iEntry->m_Flags & ZM_SCENEENTRY_RESET) && iEntry->m_InitialValue)
            iObject->Load(iEntry->m_InitialValue, nullptr);
        iObject->CallBehaviorCallbackFunction(kActivateScript);
    } else {
        iEntry->m_Flags &= ~ZM_SCENEENTRY_ACTIVE;
        if (executed)
            ZMLinkRemoveObjectNextFrame(m_Context, iObject);
        iObject->CallBehaviorCallbackFunction(kDeactivateScript);
    }
}

ZMERROR ZMScene::SetBehaviorActivity(ZMSceneObject *iBehavior, ZMSceneObjectDesc *iEntry, BOOL iActivate,
                                     BOOL iReset) {
    BOOL active = (iEntry->m_Flags & ZM_SCENEENTRY_ACTIVE) != 0;
    if (!IsCurrentScene()) {
        iEntry->m_Flags =
            iActivate ? iEntry->m_Flags | ZM_SCENEENTRY_ACTIVE : iEntry->m_Flags & ~ZM_SCENEENTRY_ACTIVE;
        return ZMERR_OK;
    }
    if (iActivate) {
        // The owner is scheduled only if it is active in the current scene or is a level;
        // otherwise the script just keeps its request flags.
        ZMObject *owner = ZMLinkGetBehaviorOwner(iBehavior);
        BOOL ownerActive = ZMIsChildClassOf(owner, ZMCID_SCENEOBJECT) &&
                           static_cast<ZMSceneObject *>(owner)->IsActiveInCurrentScene();
        if (ownerActive || ZMIsChildClassOf(owner, ZMCID_LEVEL))
            ZMLinkAddObjectNextFrame(m_Context, owner);
        // Done even when the script is already active, so a repeated Activate can still ask for a
        // reset. Unlike for objects, iReset alone decides and the entry's RESET flag is not
        // consulted.
        ZMLinkModifyBehaviorFlags(iBehavior, kActivateNextFrame | (iReset ? kResetNextFrame : 0),
                                  kDeactivateNextFrame);
        // Callback and flag change happen only on a real change of state.
        if (!active) {
            iEntry->m_Flags |= ZM_SCENEENTRY_ACTIVE;
            ZMLinkCallSubBehaviorsCallback(iBehavior, kActivateScript);
        }
    } else {
        // Also drops a pending activation or reset, so that the last call wins. The owner stays
        // scheduled.
        ZMLinkModifyBehaviorFlags(iBehavior, kDeactivateNextFrame, kActivateNextFrame | kResetNextFrame);
        if (active) {
            iEntry->m_Flags &= ~ZM_SCENEENTRY_ACTIVE;
            ZMLinkCallSubBehaviorsCallback(iBehavior, kDeactivateScript);
        }
    }
    return ZMERR_OK;
}

// Sequences.

void ZMScene::ReportAdded(ZM_ID iObject) {
    // Ids are queued, not pointers, so the list stays valid if an object is deleted before the
    // sequence ends.
    if (m_AddSequenceDepth > 0)
        m_PendingAdded.PushBack(iObject);
    else if (m_Context)
        m_Context->ExecuteManagersSequenceAddedToScene(this, &iObject, 1);
}

void ZMScene::ReportRemoved(ZM_ID iObject) {
    if (m_RemoveSequenceDepth > 0)
        m_PendingRemoved.PushBack(iObject);
    else if (m_Context)
        m_Context->ExecuteManagersSequenceRemovedFromScene(this, &iObject, 1);
}

// Sequences nest: begin, begin, end, end takes the depth through 1, 2, 1, 0, and only the last end
// reports. An end without a begin is ignored.
void ZMScene::BeginAddSequence(BOOL iBegin) {
    if (iBegin) {
        if (m_AddSequenceDepth++ == 0)
            m_PendingAdded.Resize(0);
        return;
    }
    if (m_AddSequenceDepth == 0 || --m_AddSequenceDepth > 0)
        return;
    XArray<ZM_ID> added;
    // The list is moved into a local array, so a manager that adds objects or opens a new sequence
    // during the call cannot change the ids being read.
    added.Swap(m_PendingAdded);
    if (added.Size() > 0 && m_Context)
        m_Context->ExecuteManagersSequenceAddedToScene(this, added.Begin(), added.Size());
}

// Works as BeginAddSequence does, but with its own depth and list, so the two kinds of sequence
// can overlap freely.
void ZMScene::BeginRemoveSequence(BOOL iBegin) {
    if (iBegin) {
        if (m_RemoveSequenceDepth++ == 0)
            m_PendingRemoved.Resize(0);
        return;
    }
    if (m_RemoveSequenceDepth == 0 || --m_RemoveSequenceDepth > 0)
        return;
    XArray<ZM_ID> removed;
    removed.Swap(m_PendingRemoved);
    if (removed.Size() > 0 && m_Context)
        m_Context->ExecuteManagersSequenceRemovedFromScene(this, removed.Begin(), removed.Size());
}

// Lists and environment.

const XObjectPointerArray &ZMScene::ComputeObjectList(ZM_CLASSID iClass, BOOL iDerived) {
    m_ComputedList.Resize(0);
    FillObjectList(&m_ComputedList, iClass, iDerived);
    return m_ComputedList;
}

ZMERROR ZMScene::FillObjectList(XObjectPointerArray *oList, ZM_CLASSID iClass, BOOL iDerived) {
    if (!oList)
        return ZMERR_INVALIDPARAMETER;
    for (int i = 0; i < GetObjectCount(); ++i) {
        ZMObject *object = GetObject(i);
        // GetObject gives null for an entry whose object no longer exists; such entries are
        // skipped.
        if (object && (iDerived ? ZMIsChildClassOf(object, iClass) : object->GetClassID() == iClass))
            oList->PushBack(object);
    }
    return ZMERR_OK;
}

ZMERROR ZMScene::SetStartingCamera(ZMObject *iCamera) {
    if (!iCamera) {
        m_StartingCamera = 0;
        return ZMERR_OK;
    }
    if (!FindEntry(iCamera))
        return ZMERR_INVALIDPARAMETER;
    m_StartingCamera = iCamera->GetID();
    return ZMERR_OK;
}

ZMObject *ZMScene::GetStartingCamera() const {
    // The id is resolved at every call, with 0 standing for no camera. CheckPostDeletion takes a
    // null result as the sign to zero the id.
    return m_StartingCamera ? ZMGetObject(m_StartingCamera) : nullptr;
}

ZMObject *ZMScene::GetBackgroundTexture() const {
    return m_BackgroundTexture ? ZMGetObject(m_BackgroundTexture) : nullptr;
}

void ZMScene::SetEnvironmentSettings(BOOL iApply) {
    m_SceneFlags =
        iApply ? m_SceneFlags | ZM_SCENE_APPLYENVIRONMENT : m_SceneFlags & ~ZM_SCENE_APPLYENVIRONMENT;
}

// Deletion, queries and copies.

void ZMScene::PreDelete() {
    ZMBeObject::PreDelete();
    // Clears the scene's bit on its members ahead of destruction; the destructor's own
    // ClearEntries then finds an empty table.
    ClearEntries();
}

void ZMScene::CheckPostDeletion() {
    ZMBeObject::CheckPostDeletion();
    // Frees the initial values of deleted members. No scene bit needs clearing, since the objects
    // are gone.
    RemoveEntriesOfMissingObjects();
    if (!GetBackgroundTexture())
        m_BackgroundTexture = 0;
    if (!GetStartingCamera())
        m_StartingCamera = 0;
}

// Each stored initial value adds its data size plus 20, so one of 100 bytes adds 120. Entries
// without one add nothing beyond the table's own size.
int ZMScene::GetMemoryOccupation() {
    int size = ZMBeObject::GetMemoryOccupation() + m_Entries.GetMemoryOccupation(FALSE) + 112;
    for (EntryTable::Iterator it = m_Entries.Begin(); it != m_Entries.End(); ++it)
        if (it->value.m_InitialValue)
            size += it->value.m_InitialValue->GetDataSize() + 20;
    return size;
}

BOOL ZMScene::IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) {
    return FindEntry(iObject) != nullptr || ZMBeObject::IsObjectUsed(iObject, iClass);
}

ZMERROR ZMScene::RemapDependencies(ZMDependencyContext &iContext) {
    ZMERROR result = ZMBeObject::RemapDependencies(iContext);
    if (result != ZMERR_OK)
        return result;
    iContext.RemapID(m_Level);
    return ZMERR_OK;
}

ZMERROR ZMScene::CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) {
    ZMERROR result = ZMBeObject::CopyFrom(iSource, iContext);
    if (result != ZMERR_OK)
        return result;
    if (!ZMIsChildClassOf(iSource, ZMCID_SCENE))
        return ZMERR_INVALIDPARAMETER;
    const ZMScene *source = static_cast<const ZMScene *>(iSource);
    // Drops this scene's own entries first, so that members it had before do not keep its bit.
    ClearEntries();
    // The members keep their side of the membership in step with the entries.
    for (EntryTable::Iterator it = source->m_Entries.Begin(); it != source->m_Entries.End(); ++it) {
        ZMObject *object = m_Context ? m_Context->GetObject(it->key) : nullptr;
        if (!ZMIsChildClassOf(object, ZMCID_SCENEOBJECT))
            continue;
        ZMSceneObjectDesc entry = it->value;
        // The struct copy shares the source's chunk pointer. Without a duplicate both scenes would
        // delete the same chunk.
        entry.m_InitialValue = entry.m_InitialValue ? ZMCopyStateChunk(entry.m_InitialValue) : nullptr;
        m_Entries.Insert(it->key, entry);
        // Sets the bit of this scene's own index, which is not copied from the source. The
        // managers get no report of members gained this way.
        static_cast<ZMSceneObject *>(object)->SetSceneBit(this);
    }
    m_SceneFlags = source->m_SceneFlags;
    m_BackgroundColor = source->m_BackgroundColor;
    m_BackgroundTexture = source->m_BackgroundTexture;
    m_StartingCamera = source->m_StartingCamera;
    m_AmbientLightColor = source->m_AmbientLightColor;
    m_FogColor = source->m_FogColor;
    m_FogMode = source->m_FogMode;
    m_FogStart = source->m_FogStart;
    m_FogEnd = source->m_FogEnd;
    m_FogDensity = source->m_FogDensity;
    return ZMERR_OK;
}

// Class.

void ZMScene::Register() {
    // Entries refer to scene objects by id, so the scene has to hear about them; CheckPostDeletion
    // then drops entries whose object is gone.
    ZMClassNeedNotificationFrom(m_ClassID, ZMCID_SCENEOBJECT);
    ZMClassRegisterAssociatedParameter(m_ClassID, kParameterType);
}
