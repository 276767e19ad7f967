/*
 * Drives the context through playing, pausing, resetting, frame processing and clearing, and keeps
 * the current level by ID. Two flags carry the state between calls: m_Playing lets Process run,
 * and m_Reseted tells Play to start the level instead of merely resuming. A Reset asked for while
 * m_InsideProcessing is set is only noted, and Process carries it out after its frame. Managers
 * are called at each of these steps, while behaviors run through the behavior library's link.
 * Debug stepping splits a frame into BeginDebugStepping, repeated DebugStepOnce calls and
 * EndDebugStepping.
 */
#include "engine/core/ZMBehaviorIterator.h"
#include "engine/core/ZMBehaviorLibraryLink.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMEntityLibraryLink.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMObjectManager.h"
#include "engine/core/ZMStateObjects.h"
#include "engine/core/ZMTimeManager.h"

namespace {

constexpr ZMDWORD kResetMessage = 9;
constexpr ZM_CLASSID kCharacterClass = 40;
constexpr int kProfileFrameTime = 0;
constexpr int kProfileBehaviorStep = 2;

const ZMBehaviorLibraryLink *Link() {
    return ZMGetBehaviorLibraryLink();
}

// The objects of exactly the class, as a copy: the calls may create or
// destroy objects of it.
XArray<ZM_ID> ObjectsOfClass(const ZMContext &iContext, ZM_CLASSID iClass) {
    const XArray<ZM_ID> *ids = iContext.GetObjectsListByClassID(iClass);
    return ids ? *ids : XArray<ZM_ID>();
}

// The IDs are looked up again one by one, so an object destroyed by an earlier call is skipped,
// and one created meanwhile is not added to the walk. The cast is unchecked: objects of iClass
// must really be of type T.
template <class T, class Call> void ForEachOfClass(ZMContext &iContext, ZM_CLASSID iClass, Call iCall) {
    XArray<ZM_ID> ids = ObjectsOfClass(iContext, iClass);
    for (ZM_ID *id = ids.Begin(); id != ids.End(); ++id)
        if (ZMObject *object = iContext.GetObject(*id))
            iCall(static_cast<T *>(object));
}

} // namespace

ZMLevel *ZMContext::GetCurrentLevel() const {
    // Only the ID is kept, so the level is looked up afresh and not followed through an old
    // pointer; the class test guards the cast.
    ZMObject *level = m_CurrentLevel ? GetObject(m_CurrentLevel) : nullptr;
    return ZMIsChildClassOf(level, ZMCID_LEVEL) ? static_cast<ZMLevel *>(level) : nullptr;
}

void ZMContext::SetCurrentLevel(ZMLevel *iLevel) {
    m_CurrentLevel = iLevel ? iLevel->GetID() : 0;
    m_BehaviorContext.CurrentLevel = iLevel;
}

ZMScene *ZMContext::GetCurrentScene() const {
    ZMLevel *level = GetCurrentLevel();
    return level ? level->GetCurrentScene() : nullptr;
}

void ZMContext::ExecuteBehaviorCallbacks(ZMDWORD iMessage) {
    const ZMBehaviorLibraryLink *link = Link();
    if (!link || !link->GetBehaviorOwner || !link->CallBehaviorCallback)
        return;
    ForEachOfClass<ZMObject>(*this, ZMCID_BEHAVIOR, [&](ZMObject *iBehavior) {
        // Behaviors without an owner get no message.
        if (link->GetBehaviorOwner(iBehavior))
            link->CallBehaviorCallback(iBehavior, iMessage);
    });
}

ZMERROR ZMContext::Play() {
    if (m_Playing || m_InsideProcessing)
        return ZMERR_OK;
    BOOL wasReseted = m_Reseted;
    // Only a start after a reset needs the level; resuming from a pause leaves it null and returns
    // ZMERR_OK.
    ZMLevel *level = wasReseted ? GetCurrentLevel() : nullptr;
    if (level) {
        // Reset marks the level as pending, so a level still carrying that mark is not reset again
        // here.
        if (!level->IsResetPending())
            Reset(FALSE);
        level->StartPlay();
    }
    m_Playing = TRUE;
    ExecuteManagersOnPlay();
    if (level) {
        m_Reseted = FALSE;
        return ZMERR_OK;
    }
    return wasReseted ? ZMERR_NOCURRENTLEVEL : ZMERR_OK;
}

ZMERROR ZMContext::Pause() {
    if (m_Playing && !m_InsideProcessing) {
        // The managers are called while m_Playing is still TRUE.
        ExecuteManagersOnPause();
        m_Playing = FALSE;
    }
    return ZMERR_OK;
}

ZMERROR ZMContext::Reset(BOOL iUseLevelScene) {
    if (m_InsideProcessing) {
        m_ResetRequested = TRUE;
        return ZMERR_OK;
    }
    ExecuteManagersOnReset();
    m_Playing = FALSE;
    m_Reseted = TRUE;
    ZMLevel *level = GetCurrentLevel();
    // By now the managers have been told of the reset and playing has stopped, even though the
    // call reports the missing level.
    if (!level)
        return ZMERR_NOCURRENTLEVEL;
    m_BehaviorContext.CurrentLevel = level;
    ExecuteBehaviorCallbacks(kResetMessage);
    const ZMEntityLibraryLink *entities = ZMGetEntityLibraryLink();
    if (entities && entities->FlushSecondaryAnimations)
        ForEachOfClass<ZMObject>(*this, kCharacterClass, entities->FlushSecondaryAnimations);
    ForEachOfClass<ZMSynchroObject>(*this, ZMCID_SYNCHRO,
                                    [](ZMSynchroObject *iSynchro) { iSynchro->Reset(); });
    ForEachOfClass<ZMCriticalSectionObject>(*this, ZMCID_CRITICALSECTION,
                                            [](ZMCriticalSectionObject *iSection) { iSection->Reset(); });
    ForEachOfClass<ZMStateObject>(*this, ZMCID_STATE, [](ZMStateObject *iState) { iState->Deactivate(); });
    level->SetResetPending();
    level->LaunchScene(iUseLevelScene ? level->GetLevelScene() : level->GetCurrentScene(),
                       ZM_SCENEOBJECTACTIVITY_SCENEDEFAULT, ZM_SCENEOBJECTRESET_RESET);
    ExecuteManagersOnPostReset();
    return ZMERR_OK;
}

ZMERROR ZMContext::Process() {
    if (!m_Playing || m_InsideProcessing)
        return ZMERR_OK;
    YxTimeProfiler step;
    m_ProfileStats.values[kProfileFrameTime] = m_FrameTimer.Split();
    ExecuteManagersPreProcess();
    if (ZMLevel *level = GetCurrentLevel())
        level->ProcessPendingSceneChange();
    const ZMBehaviorLibraryLink *link = Link();
    // Without a time manager the frame runs with a delta of 0.
    if (link && link->ExecuteBehaviorFrame)
        link->ExecuteBehaviorFrame(this, m_TimeManager ? m_TimeManager->m_LastDeltaTime : 0);
    ExecuteManagersPostProcess();
    m_ProfileStats.values[kProfileBehaviorStep] = step.Current();
    // Tested after the managers' post-process calls, so the frame is complete before the reset
    // calls the managers again.
    if (m_ResetRequested) {
        Reset(FALSE);
        m_ResetRequested = FALSE;
    }
    return ZMERR_OK;
}

ZMERROR ZMContext::BeginDebugStepping(float iDeltaTime) {
    ExecuteManagersPreProcess();
    if (ZMLevel *level = GetCurrentLevel())
        level->ProcessPendingSceneChange();
    const ZMBehaviorLibraryLink *link = Link();
    if (link && link->StartBehaviorStepping)
        link->StartBehaviorStepping(this, iDeltaTime);
    return ZMERR_OK;
}

int ZMContext::DebugStepOnce() {
    const ZMBehaviorLibraryLink *link = Link();
    if (!m_Playing || !link || !link->StepBehaviors)
        return 0;
    return link->StepBehaviors(this);
}

ZMERROR ZMContext::EndDebugStepping() {
    // Outside play, or with no step pending, the managers' post-process calls are left out.
    if (!m_Playing || !m_DebugStepState->m_Pending)
        return ZMERR_PAUSED;
    m_DebugStepState->Reset();
    ExecuteManagersPostProcess();
    return ZMERR_OK;
}

ZMERROR ZMContext::ClearAll() {
    m_RunTimeBehaviorsLoaded = FALSE;
    // The flag covers the managers' pre-clear calls and the deletion, and is lowered before the
    // post-clear calls.
    m_InClearAll = TRUE;
    ExecuteManagersPreClearAll();
    if (m_ObjectManager)
        m_ObjectManager->DeleteAllObjects();
    m_InClearAll = FALSE;
    m_CompositionVersion = m_FileVersions[0];
    SetCurrentLevel(nullptr);
    ExecuteManagersPostClearAll();
    // Activation moves the manager out of the list being walked.
    XArray<ZMBaseManager *> inactive = m_InactiveManagers;
    for (ZMBaseManager **it = inactive.Begin(); it != inactive.End(); ++it)
        ActivateManager(*it, TRUE);
    return ZMERR_OK;
}
