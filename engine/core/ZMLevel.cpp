/*
 * Keeps a level's scenes, render contexts and scene switches working together. The level, current
 * and next scenes are held as ids and looked up again on use, so a destroyed scene reads as null,
 * while the scene list and the render contexts are pointer arrays that have to be purged on
 * deletions. StartPlay and ProcessPendingSceneChange both end in LaunchScene, which stops the old
 * scene, starts the new one and settles the camera. Save and Load mirror each other section by
 * section, so a change in the order of writes needs the same change in the reads.
 */
#include "engine/core/ZMLevel.h"

#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMBehaviorLibraryLink.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMEntityLibraryLink.h"
#include "engine/core/ZMFileLink.h"
#include "engine/core/ZMObjectArrays.h"
#include "engine/core/ZMRenderContext.h"
#include "engine/core/ZMUtilities.h"
#include "engine/persistence/ZMStateChunk.h"

namespace {

constexpr int kLevelPriority = 32000;
constexpr ZM_CLASSID kPlaceClass = 22;
constexpr ZMDWORD kNewSceneReason = 12;
constexpr ZMDWORD kNewSceneMessage = 15;
// Load finds each section by seeking its identifier, so changing a value here makes existing files
// lose that section.
constexpr DWORD kChunkScenes = 0x20000000;
constexpr DWORD kChunkLevelScene = 0x80000000;
constexpr DWORD kChunkInactiveGuids = 0x2000;
constexpr DWORD kChunkInactiveNames = 0x4000;
// LoadInactiveManagers divides the byte size of the GUID section by this to learn how many GUIDs
// it holds.
constexpr int kGuidBytes = 8;
constexpr int kFixedOccupation = 48;

const ZMBehaviorLibraryLink *Link() {
    return ZMGetBehaviorLibraryLink();
}

// False when the behavior library is not linked or offers no IsScript entry, so callers need no
// check of their own.
BOOL IsScript(ZMObject *iBehavior) {
    const ZMBehaviorLibraryLink *link = Link();
    return link && link->IsScript && link->IsScript(iBehavior);
}

} // namespace

ZM_DEFINE_CLASS(ZMLevel, ZMCID_LEVEL, "Level");

void ZMLevel::Register() {
    ZMClassNeedNotificationFrom(m_ClassID, ZMCID_SCENE);
    ZMClassNeedNotificationFrom(m_ClassID, kPlaceClass);
    ZMClassNeedNotificationFrom(m_ClassID, ZMCID_RENDERCONTEXT);
    ZMClassRegisterAssociatedParameter(m_ClassID, ZM_GUID_LEVEL);
    ZMClassRegisterDefaultOptions(m_ClassID, ZM_CLASS_NONAMECHECK);
}

ZMLevel::ZMLevel(ZMContext *iContext, const char *iName) : ZMBeObject(iContext, iName) {
    SetPriority(kLevelPriority);
    CreateLevelScene();
}

ZMLevel::~ZMLevel() {
    if (m_Context && m_Context->GetCurrentLevel() == this)
        m_Context->SetCurrentLevel(nullptr);
}

// Does nothing while the level scene id still finds a scene, so the constructor and Load can both
// call it. When creation fails the ids stay as they were and GetLevelScene keeps returning null.
void ZMLevel::CreateLevelScene() {
    if (!m_Context || SceneOf(m_LevelScene))
        return;
    ZMDWORD options = m_Context->IsCreatingDynamic() ? ZM_CREATION_DYNAMIC : 0;
    ZMObject *created = m_Context->CreateObject(ZMCID_SCENE, GetName(), options);
    if (!ZMIsChildClassOf(created, ZMCID_SCENE))
        return;
    ZMScene *scene = static_cast<ZMScene *>(created);
    // The level becomes an object of its own scene here, which is why StartPlay has to skip it
    // when it walks that scene.
    scene->AddObjectToScene(this, TRUE);
    m_LevelScene = m_CurrentScene = scene->GetID();
}

// Id 0, a level without a context, a destroyed object and an id that belongs to another class all
// give null. Callers test the returned scene, not the id.
ZMScene *ZMLevel::SceneOf(ZM_ID iID) const {
    ZMObject *object = iID && m_Context ? m_Context->GetObject(iID) : nullptr;
    return ZMIsChildClassOf(object, ZMCID_SCENE) ? static_cast<ZMScene *>(object) : nullptr;
}

ZMScene *ZMLevel::GetLevelScene() const {
    return SceneOf(m_LevelScene);
}

ZMScene *ZMLevel::GetCurrentScene() const {
    return SceneOf(m_CurrentScene);
}

ZMScene *ZMLevel::GetNextActiveScene() const {
    return SceneOf(m_NextActiveScene);
}

ZMScene *ZMLevel::GetScene(int iIndex) const {
    return static_cast<ZMScene *>(ZMGetObjectAt(m_Scenes, iIndex));
}

ZMERROR ZMLevel::AddScene(ZMScene *iScene) {
    if (!iScene)
        return ZMERR_INVALIDPARAMETER;
    // Comes before the duplicate test: a scene already listed is still given the level, but is
    // neither listed twice nor announced again.
    iScene->AddObjectToScene(this, TRUE);
    if (m_Scenes.IsHere(iScene))
        return ZMERR_OK;
    m_Scenes.PushBack(iScene);
    if (m_Context)
        m_Context->CallUICallback(kNewSceneReason, iScene->GetID(), 0, 0);
    return ZMERR_OK;
}

ZMERROR ZMLevel::RemoveScene(ZMScene *iScene) {
    if (!iScene)
        return ZMERR_INVALIDPARAMETER;
    // The erase doubles as the membership test, so a scene that is not in the list keeps the level
    // among its objects.
    if (!m_Scenes.Erase(iScene))
        return ZMERR_NOTFOUND;
    iScene->RemoveObjectFromScene(this, TRUE);
    return ZMERR_OK;
}

ZMERROR ZMLevel::AddObject(ZMSceneObject *iObject) {
    ZMScene *scene = GetLevelScene();
    if (!ZMIsChildClassOf(iObject, ZMCID_SCENEOBJECT) || ZMIsChildClassOf(iObject, ZMCID_LEVEL))
        return ZMERR_INVALIDPARAMETER;
    // Without a level scene nothing is added and the result is still ZMERR_OK.
    if (scene)
        scene->AddObjectToScene(iObject, TRUE);
    return ZMERR_OK;
}

ZMERROR ZMLevel::RemoveObject(ZMSceneObject *iObject) {
    ZMScene *scene = GetLevelScene();
    if (!ZMIsChildClassOf(iObject, ZMCID_SCENEOBJECT))
        return ZMERR_INVALIDPARAMETER;
    if (scene)
        scene->RemoveObjectFromScene(iObject, TRUE);
    return ZMERR_OK;
}

ZMERROR ZMLevel::RemoveObject(ZM_ID iObject) {
    ZMObject *object = m_Context ? m_Context->GetObject(iObject) : nullptr;
    if (!ZMIsChildClassOf(object, ZMCID_SCENEOBJECT))
        return ZMERR_INVALIDPARAMETER;
    return RemoveObject(static_cast<ZMSceneObject *>(object));
}

ZMRenderContext *ZMLevel::GetRenderContext(int iIndex) const {
    return static_cast<ZMRenderContext *>(ZMGetObjectAt(m_RenderContexts, iIndex));
}

void ZMLevel::AddRenderContext(ZMRenderContext *iRenderContext, BOOL iMain) {
    if (!iRenderContext || m_RenderContexts.IsHere(iRenderContext))
        return;
    ZMDWORD flags = iRenderContext->GetFlags();
    if (!iMain) {
        iRenderContext->SetFlags(flags & ~ZM_RENDERCONTEXT_MAIN);
        // Attach first, then show: ShowSceneIn applies the environment to the contexts in the
        // list, so the new one must already be there.
        m_RenderContexts.PushBack(iRenderContext);
        ShowSceneIn(iRenderContext);
        return;
    }
    // Being first matters beyond order: LaunchScene takes its camera from context 0, and
    // RemoveRenderContext promotes whichever context is then at 0.
    m_RenderContexts.Insert(m_RenderContexts.Begin(), iRenderContext);
    iRenderContext->SetFlags(flags | ZM_RENDERCONTEXT_MAIN);
    if (m_Context)
        m_Context->GetBehaviorContext().MainRenderContext = iRenderContext;
    ShowSceneIn(iRenderContext);
}

void ZMLevel::ShowSceneIn(ZMRenderContext *iRenderContext) {
    // A current scene that no longer exists falls back to the level scene.
    ZMScene *scene = GetCurrentScene() ? GetCurrentScene() : GetLevelScene();
    if (!scene)
        return;
    for (int i = 0; i < scene->GetObjectCount(); ++i)
        if (ZMObject *object = scene->GetObject(i); object && ZMIsChildClassOf(object, ZMCID_RENDEROBJECT))
            iRenderContext->AddObject(object);
    if (scene->UseEnvironmentSettings())
        scene->ApplyEnvironment(&m_RenderContexts);
}

void ZMLevel::RemoveRenderContext(ZMRenderContext *iRenderContext) {
    if (!iRenderContext || !m_RenderContexts.Erase(iRenderContext))
        return;
    iRenderContext->SetFlags(iRenderContext->GetFlags() & ~ZM_RENDERCONTEXT_MAIN);
    // The context has already left the list, so index 0 is its successor: removing A from A, B
    // hands over to B, and removing the last one leaves null.
    if (m_Context && m_Context->GetPlayerRenderContext() == iRenderContext)
        m_Context->GetBehaviorContext().MainRenderContext = GetRenderContext(0);
}

// Keeping an id means that a scene destroyed before the switch simply cancels it. A later call
// replaces an earlier request, and null withdraws it.
ZMERROR ZMLevel::SetNextActiveScene(ZMScene *iScene, ZMDWORD iActivity, ZMDWORD iReset) {
    m_NextActiveScene = iScene ? iScene->GetID() : 0;
    m_NextActivity = iActivity;
    m_NextReset = iReset;
    return ZMERR_OK;
}

void ZMLevel::ProcessPendingSceneChange() {
    if (ZMScene *next = GetNextActiveScene())
        LaunchScene(next, m_NextActivity, m_NextReset);
}

ZMERROR ZMLevel::LaunchScene(ZMScene *iScene, ZMDWORD iActivity, ZMDWORD iReset) {
    ZMScene *scene = iScene ? iScene : GetLevelScene();
    if (!scene || !m_Context)
        return ZMERR_INVALIDPARAMETER;
    // The camera is noted before the old scene stops, because it is the fallback when the first
    // context has none once the new scene has started.
    ZMRenderContext *first = GetRenderContext(0);
    ZMObject *camera = first ? first->GetAttachedCamera() : nullptr;
    ZMScene *old = GetCurrentScene();
    m_Context->ExecuteManagersPreLaunchScene(old, scene);
    const ZMBehaviorLibraryLink *link = Link();
    if (link && link->ClearExecutedObjects)
        link->ClearExecutedObjects(m_Context);
    // The second argument is false when the same scene is launched again, as StartPlay does with
    // the current scene.
    if (old)
        old->Stop(&m_RenderContexts, old != scene);
    // Both ids change before Start. A SetNextActiveScene call made while the scene starts
    // therefore survives until the next ProcessPendingSceneChange, and code run by Start already
    // sees the new current scene.
    m_NextActiveScene = 0;
    m_CurrentScene = scene->GetID();
    // ClearExecutedObjects has just run, so a level with scripts of its own must be put back
    // before the scene starts.
    if (GetScriptCount() > 0 && link && link->AddExecutedObject)
        link->AddExecutedObject(m_Context, this);
    scene->Start(&m_RenderContexts, iActivity, iReset);
    if (ZMAttributeManager *attributes = m_Context->GetAttributeManager())
        attributes->RebuildSceneLists(scene);
    const ZMEntityLibraryLink *render = ZMGetEntityLibraryLink();
    if (render && render->SceneLaunched)
        render->SceneLaunched(m_Context);
    ZMBehaviorContext &behaviorContext = m_Context->GetBehaviorContext();
    // Set before the callbacks so that they can read both scenes; PreviousScene is null when no
    // scene was current. ZMMessageManager::PostProcess also takes its scene from here to decide
    // which objects are active.
    behaviorContext.CurrentScene = scene;
    behaviorContext.PreviousScene = old;
    m_Context->ExecuteBehaviorCallbacks(kNewSceneMessage);
    // Touches the first context alone, and just when it has no camera by now. The scene's starting
    // camera wins; otherwise the camera noted above returns if it belongs to the new scene;
    // failing both, the context stays without one.
    if (first && !first->GetAttachedCamera()) {
        if (ZMObject *starting = scene->GetStartingCamera())
            first->AttachViewpointToCamera(starting);
        else if (camera && scene->IsObjectHere(camera))
            first->AttachViewpointToCamera(camera);
    }
    m_Context->ExecuteManagersPostLaunchScene(old, scene);
    if (scene->UseEnvironmentSettings())
        scene->ApplyEnvironment(&m_RenderContexts);
    return ZMERR_OK;
}

void ZMLevel::ResetAndActivateScripts(ZMBeObject *iObject) {
    const ZMBehaviorLibraryLink *link = Link();
    if (!link || !link->ActivateBehavior)
        return;
    // The count is read again on each pass, so a script list that changes during activation does
    // not leave the loop with an old limit.
    for (int i = 0; i < iObject->GetScriptCount(); ++i)
        if (ZMObject *script = iObject->GetScript(i); IsScript(script))
            link->ActivateBehavior(script, TRUE, TRUE);
}

void ZMLevel::StartPlay() {
    if (ZMScene *levelScene = GetLevelScene(); levelScene && m_Context) {
        // A copy: activation may create or destroy objects.
        XObjectPointerArray objects;
        levelScene->FillObjectList(&objects, ZMCID_BEOBJECT, TRUE);
        // The level and the scenes are left out because their scripts are started below; here they
        // would be activated twice.
        for (ZMObject **object = objects.Begin(); object != objects.End(); ++object)
            if (*object != this && !ZMIsChildClassOf(*object, ZMCID_SCENE) &&
                m_Context->IsObjectValid(*object))
                ResetAndActivateScripts(static_cast<ZMBeObject *>(*object));
    }
    for (int i = 0; i < m_Scenes.Size(); ++i)
        ResetAndActivateScripts(GetScene(i));
    ResetAndActivateScripts(this);
    // Cleared before the launch, so callbacks run by LaunchScene no longer see a pending reset.
    m_ResetPending = FALSE;
    LaunchScene(GetCurrentScene(), ZM_SCENEOBJECTACTIVITY_SCENEDEFAULT, ZM_SCENEOBJECTRESET_RESET);
}

// The list is built anew on each call. An index from GetPlace holds only while the level scene's
// content stays the same, and a loop over GetPlace collects the places at each step.
XObjectPointerArray ZMLevel::Places() const {
    XObjectPointerArray places;
    if (ZMScene *levelScene = GetLevelScene())
        levelScene->FillObjectList(&places, kPlaceClass, TRUE);
    return places;
}

int ZMLevel::GetPlaceCount() const {
    return Places().Size();
}

ZMObject *ZMLevel::GetPlace(int iIndex) const {
    XObjectPointerArray places = Places();
    return iIndex >= 0 && iIndex < places.Size() ? places[iIndex] : nullptr;
}

BOOL ZMLevel::IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) {
    // The level scene is not an entry of m_Scenes, so it is compared by id.
    if (iClass == ZMCID_SCENE)
        return m_Scenes.IsHere(iObject) || (iObject && iObject->GetID() == m_LevelScene);
    if (iClass == ZMCID_RENDERCONTEXT)
        return m_RenderContexts.IsHere(iObject);
    return ZMBeObject::IsObjectUsed(iObject, iClass);
}

void ZMLevel::CheckPreDeletion() {
    ZMBeObject::CheckPreDeletion();
    // These arrays hold plain pointers, so they are checked before the objects are gone.
    ZMCheckObjects(m_Scenes);
    ZMCheckObjects(m_RenderContexts);
}

void ZMLevel::CheckPostDeletion() {
    ZMBeObject::CheckPostDeletion();
    // Ids can be checked after the deletion, since SceneOf looks them up without touching the old
    // object. Once the current scene is cleared to 0, ShowSceneIn and a LaunchScene of the current
    // scene fall back to the level scene.
    for (ZM_ID *id : {&m_LevelScene, &m_CurrentScene, &m_NextActiveScene})
        if (!SceneOf(*id))
            *id = 0;
}

int ZMLevel::GetMemoryOccupation() {
    // Capacity counts reserved slots as well as used ones. With room for 4 scenes and 2 contexts
    // and 8-byte pointers, the lists add 48 bytes to the base and fixed parts.
    return ZMBeObject::GetMemoryOccupation() +
           static_cast<int>((m_Scenes.Capacity() + m_RenderContexts.Capacity()) * sizeof(ZMObject *)) +
           kFixedOccupation;
}

ZMERROR ZMLevel::PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller) {
    ZMERROR result = ZMBeObject::PrepareCopyDependencies(iContext, iCaller);
    // When dependencies are merely being collected, the base class's work is enough and the scenes
    // are not followed.
    if (result != ZMERR_OK || iContext.m_Mode == ZM_DEPENDENCIES_COLLECT)
        return result;
    for (ZMObject **scene = m_Scenes.Begin(); scene != m_Scenes.End(); ++scene)
        (*scene)->PrepareCopyDependencies(iContext, TRUE);
    // Render contexts are left out when saving; the other modes that get this far follow them.
    if (iContext.m_Mode != ZM_DEPENDENCIES_SAVE)
        for (ZMObject **context = m_RenderContexts.Begin(); context != m_RenderContexts.End(); ++context)
            (*context)->PrepareCopyDependencies(iContext, TRUE);
    if (ZMScene *levelScene = GetLevelScene())
        levelScene->PrepareCopyDependencies(iContext, TRUE);
    return ZMERR_OK;
}

void ZMLevel::PreSave(ZMFile *iFile, ZMDWORD iFlags) {
    ZMBeObject::PreSave(iFile, iFlags);
    for (ZMObject **scene = m_Scenes.Begin(); scene != m_Scenes.End(); ++scene)
        ZMFileSaveObject(iFile, *scene, iFlags);
    // The level scene is not handed to the file as the listed scenes are: Save embeds its state as
    // a sub-chunk, so just its own PreSave runs here.
    if (ZMScene *levelScene = GetLevelScene())
        levelScene->PreSave(iFile, iFlags);
}

ZMStateChunk *ZMLevel::Save(ZMFile *iFile, ZMDWORD iFlags) {
    ZMStateChunk *base = ZMBeObject::Save(iFile, iFlags);
    if (!iFile) {
        // The chunk is closed only when the object is exactly this class; a derived class still
        // has data to append and closes it itself.
        if (base && GetClassID() == m_ClassID)
            base->CloseChunk();
        return base;
    }
    ZMStateChunk *chunk = ZMCreateStateChunk(ZMCID_LEVEL, iFile);
    if (!chunk) {
        // The base chunk has not been handed over yet, so it must be freed here or it would leak.
        ZMDeleteStateChunk(base);
        return nullptr;
    }
    chunk->StartWrite();
    chunk->AddChunkAndDelete(base);
    chunk->WriteIdentifier(kChunkScenes);
    const XObjectPointerArray none;
    // Two empty lists fill the first two of the three places that Load reads before it reaches the
    // scenes.
    ZMSaveObjects(none, chunk);
    ZMSaveObjects(none, chunk);
    ZMSaveObjects(m_Scenes, chunk);
    chunk->WriteIdentifier(kChunkLevelScene);
    // The current scene comes before the level scene, the order in which Load reads them.
    chunk->WriteObjectID(m_CurrentScene);
    chunk->WriteObjectID(m_LevelScene);
    ZMStateChunk *levelScene = ZMSaveObjectState(GetLevelScene(), static_cast<ZMDWORD>(-1));
    chunk->WriteSubChunk(levelScene);
    ZMDeleteStateChunk(levelScene);
    SaveInactiveManagers(chunk);
    if (GetClassID() == m_ClassID)
        chunk->CloseChunk();
    return chunk;
}

// The GUIDs of the inactive managers that no registered manager carries,
// then the names of the registered managers that one inactive manager
// shadows, ending with an empty name.
void ZMLevel::SaveInactiveManagers(ZMStateChunk *iChunk) {
    if (!m_Context || m_Context->GetInactiveManagerCount() == 0)
        return;
    // Both sections are written as soon as one manager is inactive, even if neither gets an entry.
    // A GUID section of size 0 is therefore normal, and LoadInactiveManagers goes on to the names.
    iChunk->WriteIdentifier(kChunkInactiveGuids);
    for (int i = 0; i < m_Context->GetInactiveManagerCount(); ++i) {
        ZMGUID guid = m_Context->GetInactiveManager(i)->GetGuid();
        if (!m_Context->GetManagerByGuid(guid))
            iChunk->WriteGuid(guid);
    }
    iChunk->WriteIdentifier(kChunkInactiveNames);
    for (int i = 0; i < m_Context->GetManagerCount(); ++i)
        if (ZMBaseManager *manager = m_Context->GetManager(i);
            manager && m_Context->HasInactiveManagerWithGuid(manager))
            iChunk->WriteString(manager->GetName());
    iChunk->WriteString("");
}

ZMERROR ZMLevel::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    if (!iFile)
        return ZMERR_OK;
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    ZMERROR result = ZMBeObject::Load(iChunk, iFile);
    if (result != ZMERR_OK)
        return result;
    if (iChunk->SeekIdentifier(kChunkScenes)) {
        m_Scenes.Resize(0);
        XArray<ZM_ID> scenes;
        // Each list that can be read replaces the one before, so the last wins: empty, empty, {12,
        // 15} leaves {12, 15}.
        for (int i = 0; i < 3; ++i)
            if (const XArray<ZM_ID> *ids = iChunk->ReadObjectIDArray())
                scenes = *ids;
        // Ids without a scene behind them are dropped and repeats are taken once: {7, 7, 9} with 9
        // missing gives one scene.
        for (ZM_ID *id = scenes.Begin(); id != scenes.End(); ++id)
            if (ZMScene *scene = SceneOf(*id); scene && !m_Scenes.IsHere(scene))
                m_Scenes.PushBack(scene);
    }
    if (iChunk->SeekIdentifier(kChunkLevelScene)) {
        m_CurrentScene = iChunk->ReadObjectID();
        // The saved level scene id is read just to move past it. This level keeps the scene it
        // already has, and the saved state is loaded into that one.
        iChunk->ReadObjectID();
        CreateLevelScene();
        if (ZMStateChunk *levelScene = iChunk->ReadSubChunk()) {
            if (ZMScene *scene = GetLevelScene())
                scene->Load(levelScene, iFile);
            ZMDeleteStateChunk(levelScene);
        }
    }
    LoadInactiveManagers(iChunk);
    return ZMERR_OK;
}

void ZMLevel::LoadInactiveManagers(ZMStateChunk *iChunk) {
    int size = iChunk->SeekIdentifierAndReturnSize(kChunkInactiveGuids);
    // A negative size means no such section. The names are then not looked for either, since
    // SaveInactiveManagers writes both sections or neither.
    if (size < 0 || !m_Context)
        return;
    // A section of 24 bytes holds three GUIDs. Each is read even when no manager carries it, which
    // keeps the position right for the next.
    for (int i = 0; i < size / kGuidBytes; ++i)
        if (ZMBaseManager *manager = m_Context->GetManagerByGuid(iChunk->ReadGuid()))
            m_Context->ActivateManager(manager, FALSE);
    if (!iChunk->SeekIdentifier(kChunkInactiveNames))
        return;
    // Ends at the empty name that closes the list or on a read error, so a truncated chunk cannot
    // keep it looping. Managers named here are switched on, unlike those listed by GUID above.
    for (;;) {
        XString name = iChunk->ReadString();
        if (name.Length() == 0 || iChunk->HasReadError())
            break;
        if (ZMBaseManager *manager = m_Context->GetManagerByName(name.CStr()))
            m_Context->ActivateManager(manager, TRUE);
    }
}
